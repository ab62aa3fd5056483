#pragma once
// Command buttons: one named thing the player can do from the command bar, read from the
// "CommandButton" blocks of "Data\INI\Default\CommandButton.ini", "Data\INI\CommandButton.ini" and
// a map's own definitions. A button read in override mode becomes an override of the button of
// that name (Overridable); CommandButtonStore::removeTemporaryOverrides drops those again.
// CommandButtonStore owns the buttons and reads the blocks while it exists (installBlockReader).
//
// Command buttons are logic data: the logic, the AI and the script engine look them up by name.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/Thing/Overridable.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <array>
#include <cstdint>
#include <vector>

class INI;
class Image;
class Object;
struct Coord3D;
enum CommandSourceType : int32_t;
class ThingTemplate;
class UpgradeTemplate;
class SpecialPowerTemplate;

// Command kinds (the Command field); GUICommandTypeNames in this order.
enum GUICommandType : int32_t {
    GUI_COMMAND_NONE = 0,
    GUI_COMMAND_DOZER_CONSTRUCT = 1,
    GUI_COMMAND_UNIT_BUILD = 3,
    GUI_COMMAND_PLAYER_UPGRADE = 5,
    GUI_COMMAND_OBJECT_UPGRADE = 6,
    GUI_COMMAND_ATTACK_MOVE = 8,
    GUI_COMMAND_STOP = 12,
    GUI_COMMAND_SELL = 19,
    GUI_COMMAND_FIRE_WEAPON = 20,
    GUI_COMMAND_SPECIAL_POWER = 21,
    GUI_COMMAND_HACK_INTERNET = 23,
    GUI_COMMAND_COMBATDROP = 25,
    GUI_COMMAND_SWITCH_WEAPON = 26,
    GUI_COMMAND_HIJACK_VEHICLE = 27,
    GUI_COMMAND_CONVERT_TO_CARBOMB = 28,
    GUI_COMMAND_SABOTAGE_BUILDING = 29,
    GUI_COMMAND_SPECIAL_POWER_FROM_SHORTCUT = 31,
    GUI_COMMAND_COUNT = 35,
};
extern const char* const GUICommandTypeNames[];
// Option bit names (bit n is 2^n); the Options field.
extern const char* const CommandOptionNames[];
// The option bits the logic reads.
enum CommandOption : uint32_t {
    NEED_TARGET_ENEMY_OBJECT = 1u << 0,
    NEED_TARGET_NEUTRAL_OBJECT = 1u << 1,
    NEED_TARGET_ALLY_OBJECT = 1u << 2,
    NEED_TARGET_POS = 1u << 5,
    ATTACK_OBJECTS_POSITION = 1u << 12,
    // "---DO-NOT-USE---": added to the options a button hands to a special power.
    COMMAND_OPTION_DO_NOT_USE = 1u << 18,
    CAN_USE_WAYPOINTS = 1u << 22,
};
constexpr uint32_t NEED_TARGET_OBJECT_OPTIONS = NEED_TARGET_ENEMY_OBJECT | NEED_TARGET_NEUTRAL_OBJECT | NEED_TARGET_ALLY_OBJECT;
// Radius cursor kinds (index 0..29).
extern const char* const RadiusCursorTypeNames[];
extern const LookupListRec WeaponSlotTypeNames[];
extern const LookupListRec CommandButtonBorderNames[];

constexpr int32_t COMMAND_BUTTON_MAX_SHOTS_DEFAULT = 0x7FFFFFFF;

// What a "CommandButton" block sets; an override copies all of it.
struct CommandButtonDefinition {
    int32_t command = GUI_COMMAND_NONE;
    uint32_t options = 0;
    const ThingTemplate* thingTemplate = nullptr;
    const UpgradeTemplate* upgradeTemplate = nullptr;
    const SpecialPowerTemplate* specialPower = nullptr;
    int32_t radiusCursor = 0;
    AsciiString cursorName;
    AsciiString invalidCursorName;
    AsciiString textLabel;
    AsciiString descriptLabel;
    AsciiString purchasedLabel;
    AsciiString conflictingLabel;
    int32_t weaponSlot = 0; // PRIMARY
    int32_t maxShotsToFire = COMMAND_BUTTON_MAX_SHOTS_DEFAULT;
    ScienceVec sciences;
    int32_t borderType = 0; // NONE
    AsciiString buttonImageName; // emptied once resolved into buttonImage
    // The sound units play when the command is given; no event name for none.
    AudioEventRTS unitSpecificSound;
    const Image* buttonImage = nullptr;
    int32_t flashCount = 0;

    // The 18 rows of a "CommandButton" block over a CommandButtonDefinition.
    static const FieldParse* getFieldParse();
};

class CommandButton : public Overridable {
    MEMORY_POOL_GLUE_WITH_NAME(CommandButton, "CommandButton")

public:
    explicit CommandButton(const AsciiString& name) : m_name(name) {}

    const AsciiString& getName() const { return m_name; }
    CommandButtonDefinition& definition() { return m_definition; }
    const CommandButtonDefinition& definition() const { return m_definition; }
    // The final override of this button.
    const CommandButton* finalOverride() const { return static_cast<const CommandButton*>(lastOverride()); }

    // Whether the target options admit `target` for `source`: an enemy needs
    // NEED_TARGET_ENEMY_OBJECT, a neutral NEED_TARGET_NEUTRAL_OBJECT, an ally NEED_TARGET_ALLY_OBJECT;
    // false when either is missing. `ObjectType` answers getRelationshipTo(const ObjectType*) with 0
    // for enemies, 1 neutral and 2 allies; a template so that the definitions stay below the game
    // logic's objects.
    template <typename ObjectType>
    bool isValidObjectTarget(const ObjectType* source, const ObjectType* target) const
    {
        if (source == nullptr || target == nullptr)
            return false;
        const auto relationship = static_cast<int32_t>(source->getRelationshipTo(target));
        return relationship >= 0 && relationship < 3 && (m_definition.options & (1u << relationship)) != 0;
    }

    // Whether `source` may use this button now, on `target` and/or at `position` (either may be
    // null), for the command source: an upgrade button needs a production queue with nothing in it
    // and an upgrade the source is affected by and lacks; otherwise the action manager decides on
    // the button's special power (ready now) at the target object when the button needs one, else
    // at the position (the target's when none is given) when it needs one, else without a target.
    // Built with the action manager in the game logic: only logic code calls it.
    bool isValidToUseOn(const Object* source, const Object* target, const Coord3D* position,
                        CommandSourceType commandSource) const;

private:
    AsciiString m_name;
    CommandButtonDefinition m_definition;
};

// A command set: the buttons of the command bar's 18 slots for the objects that name it (the
// "CommandSet" blocks, which the control bar reads and owns). Readers of a slot apply the game
// logic's slot overrides before the button defined here.
class CommandSet {
public:
    static constexpr int32_t SLOT_COUNT = 18;

    explicit CommandSet(const AsciiString& name) : m_name(name) {}

    const AsciiString& getName() const { return m_name; }
    // The button defined for the slot; null for an empty slot or a slot outside 0..17.
    const CommandButton* definedButtonAt(int32_t slot) const
    {
        return slot >= 0 && slot < SLOT_COUNT ? m_buttons[static_cast<std::size_t>(slot)] : nullptr;
    }
    // Nothing for a slot outside 0..17.
    void setButton(int32_t slot, const CommandButton* button)
    {
        if (slot >= 0 && slot < SLOT_COUNT)
            m_buttons[static_cast<std::size_t>(slot)] = button;
    }

private:
    AsciiString m_name;
    std::array<const CommandButton*, SLOT_COUNT> m_buttons{};
};

class CommandButtonStore {
public:
    // Installs itself as the reader of "CommandButton" blocks.
    CommandButtonStore();
    ~CommandButtonStore();
    CommandButtonStore(const CommandButtonStore&) = delete;
    CommandButtonStore& operator=(const CommandButtonStore&) = delete;

    // The final override of the button of that exact name; null when none.
    const CommandButton* findCommandButton(const AsciiString& name) const;
    // The base button of that exact name (the head of its override chain); null when none.
    CommandButton* findBaseCommandButton(const AsciiString& name) const;
    std::size_t getButtonCount() const { return m_buttons.size(); }

    // "CommandButton <name>": a new name makes a new button (an override in override mode); in
    // override mode an existing name gets a new override copied from its final override; otherwise
    // the existing button receives the fields again.
    void readCommandButtonBlock(INI& ini);

    // Drops every button and override made in override mode.
    void removeTemporaryOverrides();

private:
    std::vector<CommandButton*> m_buttons; // base buttons, newest first; owned (each owns its overrides)
};
