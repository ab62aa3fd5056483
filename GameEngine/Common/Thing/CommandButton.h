#pragma once
// Command buttons: one named thing the player can do from the command bar, read from the
// "CommandButton" blocks of "Data\INI\Default\CommandButton.ini", "Data\INI\CommandButton.ini" and
// a map's own definitions. A button read in override mode becomes an override of the button of
// that name (Overridable); CommandButtonStore::removeTemporaryOverrides drops those again.
// CommandButtonStore owns the buttons and reads the blocks while it exists (installBlockReader).
//
// Command buttons and sets are logic data: the logic, the AI and the script engine look them up by
// name, with or without a window, through the slots TheCommandButtonStore and TheCommandSetStore.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/Thing/Overridable.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <array>
#include <cstdint>
#include <functional>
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
    GUI_COMMAND_EXIT_CONTAINER = 14,
    GUI_COMMAND_SELL = 19,
    GUI_COMMAND_FIRE_WEAPON = 20,
    GUI_COMMAND_SPECIAL_POWER = 21,
    GUI_COMMAND_PURCHASE_SCIENCE = 22,
    GUI_COMMAND_HACK_INTERNET = 23,
    GUI_COMMAND_COMBATDROP = 25,
    GUI_COMMAND_SWITCH_WEAPON = 26,
    GUI_COMMAND_HIJACK_VEHICLE = 27,
    GUI_COMMAND_CONVERT_TO_CARBOMB = 28,
    GUI_COMMAND_SABOTAGE_BUILDING = 29,
    GUI_COMMAND_SPECIAL_POWER_FROM_SHORTCUT = 31,
    GUI_COMMAND_SELECT_ALL_UNITS_OF_TYPE = 34,
    GUI_COMMAND_COUNT = 35,
};
extern const char* const GUICommandTypeNames[];
// Option bit names (bit n is 2^n); the Options field.
extern const char* const CommandOptionNames[];
// The option bits the logic and the command bar read.
enum CommandOption : uint32_t {
    NEED_TARGET_ENEMY_OBJECT = 1u << 0,
    NEED_TARGET_NEUTRAL_OBJECT = 1u << 1,
    NEED_TARGET_ALLY_OBJECT = 1u << 2,
    ALLOW_SHRUBBERY_TARGET = 1u << 4,
    NEED_TARGET_POS = 1u << 5,
    NEED_UPGRADE = 1u << 6,
    NEED_SPECIAL_POWER_SCIENCE = 1u << 7,
    OK_FOR_MULTI_SELECT = 1u << 8,
    CONTEXTMODE_COMMAND = 1u << 9,
    CHECK_LIKE = 1u << 10,
    ALLOW_MINE_TARGET = 1u << 11,
    ATTACK_OBJECTS_POSITION = 1u << 12,
    OPTION_ONE = 1u << 13,
    OPTION_TWO = 1u << 14,
    OPTION_THREE = 1u << 15,
    NOT_QUEUEABLE = 1u << 16,
    SINGLE_USE_COMMAND = 1u << 17,
    // "---DO-NOT-USE---": added to the options a button hands to a special power.
    COMMAND_OPTION_DO_NOT_USE = 1u << 18,
    SCRIPT_ONLY = 1u << 19,
    IGNORES_UNDERPOWERED = 1u << 20,
    USES_MINE_CLEARING_WEAPONSET = 1u << 21,
    CAN_USE_WAYPOINTS = 1u << 22,
    MUST_BE_STOPPED = 1u << 23,
};
constexpr uint32_t NEED_TARGET_OBJECT_OPTIONS =
    NEED_TARGET_ENEMY_OBJECT | NEED_TARGET_NEUTRAL_OBJECT | NEED_TARGET_ALLY_OBJECT;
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
    int32_t borderType = 0;      // NONE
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

    // A context command: the button waits for a target chosen with the cursor (CONTEXTMODE_COMMAND).
    bool isContextCommand() const { return (m_definition.options & CONTEXTMODE_COMMAND) != 0; }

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
        return admitsRelationship(static_cast<int32_t>(source->getRelationshipTo(target)));
    }
    // The same test from a player to the team of `target`: `PlayerType` answers
    // relationWithTeam(target->getTeam()).
    template <typename PlayerType, typename ObjectType>
    requires requires(const PlayerType* player, const ObjectType* target)
    {
        player->relationWithTeam(target->getTeam());
    }
    bool isValidRelationshipTarget(const PlayerType* player, const ObjectType* target) const
    {
        if (player == nullptr || target == nullptr)
            return false;
        return admitsRelationship(static_cast<int32_t>(player->relationWithTeam(target->getTeam())));
    }
    // The same test from `source` to the object of a drawable (`DrawableType` answers getObject());
    // false for a missing source, a missing drawable and a drawable without an object.
    template <typename ObjectType, typename DrawableType>
    requires requires(const DrawableType* drawable) { drawable->getObject(); }
    bool isValidRelationshipTarget(const ObjectType* source, const DrawableType* target) const
    {
        if (source == nullptr || target == nullptr)
            return false;
        return isValidObjectTarget(source, static_cast<const ObjectType*>(target->getObject()));
    }

    // Shows `other`'s look on this button (the command bar and the shortcut bar): its
    // ConflictingLabel (with `useConflictingLabel`) or TextLabel becomes this button's text label and
    // its DescriptLabel this button's description, each only when the source label is not empty and
    // differs; copyImageFrom takes the resolved image when it differs. With `markDirty`, a change
    // marks the command bar dirty. Nothing for a null `other`. Built in the client (ControlBar.cpp).
    void copyLabelsFrom(const CommandButton* other, bool useConflictingLabel, bool markDirty);
    void copyImageFrom(const CommandButton* other, bool markDirty);

    // Whether `source` may use this button now, on `target` and/or at `position` (either may be
    // null), for the command source: an upgrade button needs a production queue with nothing in it
    // and an upgrade the source is affected by and lacks; otherwise the action manager decides on
    // the button's special power (ready now) at the target object when the button needs one, else
    // at the position (the target's when none is given) when it needs one, else without a target.
    // Built with the action manager in the game logic: only logic code calls it.
    bool isValidToUseOn(const Object* source, const Object* target, const Coord3D* position,
                        CommandSourceType commandSource) const;
    // Whether the button can be used by `object` now (the script engine asks): the object's module
    // of the button's special power is 100 % ready; else, for an upgrade button, the object is
    // affected by the upgrade and lacks it; else false. Built in the game logic.
    bool isReadyFor(const Object* object) const;

private:
    // Relationship 0 (enemies), 1 (neutral) or 2 (allies) against option bits 0..2.
    bool admitsRelationship(int32_t relationship) const
    {
        return relationship >= 0 && relationship < 3 && (m_definition.options & (1u << relationship)) != 0;
    }

    AsciiString m_name;
    CommandButtonDefinition m_definition;
};

// A command set: the buttons of the command bar's 18 slots for the objects that name it (the
// "CommandSet" blocks, which CommandSetStore reads and owns). A set read in override mode becomes an
// override of the set of that name (Overridable), dropped again by the store's reset.
class CommandSet : public Overridable {
    MEMORY_POOL_GLUE_WITH_NAME(CommandSet, "CommandSet")

public:
    static constexpr int32_t SLOT_COUNT = 18;

    explicit CommandSet(const AsciiString& name) : m_name(name) {}
    // The name and the 18 slots; the copy starts a chain of its own and is not temporary.
    CommandSet(const CommandSet& other) : Overridable(), m_name(other.m_name), m_buttons(other.m_buttons) {}

    const AsciiString& getName() const { return m_name; }
    // The final override of this set.
    const CommandSet* finalOverride() const { return static_cast<const CommandSet*>(lastOverride()); }

    // The button the slot shows: null for a slot outside 0..17; else the game logic's slot override
    // of this set's name when it has one (which may be null: the slot is empty), else the button
    // defined for the slot. Every reader of a set's slots asks this.
    const CommandButton* buttonAt(int32_t slot) const;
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

    // After the start-up files: every button's ButtonImage name (and its overrides') is looked up
    // once through `findImage` into buttonImage and then emptied; a name that finds nothing leaves
    // the button without an image and is logged once. Answers how many names found nothing.
    int32_t resolveButtonImages(const std::function<const Image*(const AsciiString&)>& findImage);

private:
    std::vector<CommandButton*> m_buttons; // base buttons, newest first; owned (each owns its overrides)
};

// The command sets: reads the "CommandSet" blocks of "Data\INI\CommandSet.ini" and of a map's own
// definitions while it exists (installBlockReader), resolving slot buttons through `buttons`, which
// must outlive it. Owns the sets and their overrides.
class CommandSetStore {
public:
    explicit CommandSetStore(const CommandButtonStore& buttons);
    ~CommandSetStore();
    CommandSetStore(const CommandSetStore&) = delete;
    CommandSetStore& operator=(const CommandSetStore&) = delete;

    // The final override of the set of that exact name; null when none.
    const CommandSet* findCommandSet(const AsciiString& name) const;
    std::size_t getSetCount() const { return m_sets.size(); }

    // "CommandSet <name>" with the fields "1".."18", each naming a button (its final override) for
    // slot field - 1. A name already defined is 0xDEAD0006 outside override mode; in override mode
    // it gets an override copied from the set in effect. A new name makes a new set (temporary in
    // override mode). A slot naming no button is 0xDEAD0006.
    void readCommandSetBlock(INI& ini);

    // Drops every set and override made in override mode.
    void removeTemporaryOverrides();

private:
    const CommandButtonStore& m_buttons;
    std::vector<CommandSet*> m_sets; // base sets, newest first; owned (each owns its overrides)
};
