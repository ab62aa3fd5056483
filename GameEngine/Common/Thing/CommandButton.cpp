/*
 * Reads "CommandButton" and "CommandSet" blocks into two stores and answers lookups by name. Each
 * store registers a reader for its block type, and the reader hands the block to the store, which
 * picks or creates the target and then lets a field table fill it. Sets hold plain pointers to
 * buttons, so a button has to be read before a set that names it and has to outlive that set.
 * Blocks read in override mode make temporary entries, chained behind a base entry of the same
 * name if there is one; lookups return the end of the chain.
 */
#include "GameEngine/Common/Thing/CommandButton.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/Thing/ThingLogic.h"

#include <algorithm>
#include <cstddef>
#include <strings.h>

// The position of a name is the number stored as the command, so the order has to match the
// GUI_COMMAND constants: "NONE" is 0 and "UNIT_BUILD" is 3. Inserting a name in the middle shifts
// all that follow. The null ends the search.
const char* const GUICommandTypeNames[] = {
    "NONE",
    "DOZER_CONSTRUCT",
    "DOZER_CONSTRUCT_CANCEL",
    "UNIT_BUILD",
    "CANCEL_UNIT_BUILD",
    "PLAYER_UPGRADE",
    "OBJECT_UPGRADE",
    "CANCEL_UPGRADE",
    "ATTACK_MOVE",
    "GUARD",
    "GUARD_WITHOUT_PURSUIT",
    "GUARD_FLYING_UNITS_ONLY",
    "STOP",
    "WAYPOINTS",
    "EXIT_CONTAINER",
    "EVACUATE",
    "EXECUTE_RAILED_TRANSPORT",
    "BEACON_DELETE",
    "SET_RALLY_POINT",
    "SELL",
    "FIRE_WEAPON",
    "SPECIAL_POWER",
    "PURCHASE_SCIENCE",
    "HACK_INTERNET",
    "TOGGLE_OVERCHARGE",
    "COMBATDROP",
    "SWITCH_WEAPON",
    "HIJACK_VEHICLE",
    "CONVERT_TO_CARBOMB",
    "SABOTAGE_BUILDING",
    "PLACE_BEACON",
    "SPECIAL_POWER_FROM_SHORTCUT",
    "SPECIAL_POWER_CONSTRUCT",
    "SPECIAL_POWER_CONSTRUCT_FROM_SHORTCUT",
    "SELECT_ALL_UNITS_OF_TYPE",
    nullptr,
};

// Position counts here too: the placeholders at 3 and 18 hold their places so that the names after
// them keep theirs.
const char* const CommandOptionNames[] = {
    "NEED_TARGET_ENEMY_OBJECT",
    "NEED_TARGET_NEUTRAL_OBJECT",
    "NEED_TARGET_ALLY_OBJECT",
    "unused-reserved",
    "ALLOW_SHRUBBERY_TARGET",
    "NEED_TARGET_POS",
    "NEED_UPGRADE",
    "NEED_SPECIAL_POWER_SCIENCE",
    "OK_FOR_MULTI_SELECT",
    "CONTEXTMODE_COMMAND",
    "CHECK_LIKE",
    "ALLOW_MINE_TARGET",
    "ATTACK_OBJECTS_POSITION",
    "OPTION_ONE",
    "OPTION_TWO",
    "OPTION_THREE",
    "NOT_QUEUEABLE",
    "SINGLE_USE_COMMAND",
    "---DO-NOT-USE---",
    "SCRIPT_ONLY",
    "IGNORES_UNDERPOWERED",
    "USES_MINE_CLEARING_WEAPONSET",
    "CAN_USE_WAYPOINTS",
    "MUST_BE_STOPPED",
    nullptr,
};

const char* const RadiusCursorTypeNames[] = {
    "NONE",
    "ATTACK_DAMAGE_AREA",
    "ATTACK_SCATTER_AREA",
    "ATTACK_CONTINUE_AREA",
    "GUARD_AREA",
    "EMERGENCY_REPAIR",
    "FRIENDLY_SPECIALPOWER",
    "OFFENSIVE_SPECIALPOWER",
    "SUPERWEAPON_SCATTER_AREA",
    "PARTICLECANNON",
    "A10STRIKE",
    "CARPETBOMB",
    "DAISYCUTTER",
    "PARADROP",
    "SPYSATELLITE",
    "SPECTREGUNSHIP",
    "HELIX_NAPALM_BOMB",
    "NUCLEARMISSILE",
    "EMPPULSE",
    "ARTILLERYBARRAGE",
    "NAPALMSTRIKE",
    "CLUSTERMINES",
    "SCUDSTORM",
    "ANTHRAXBOMB",
    "AMBUSH",
    "RADAR",
    "SPYDRONE",
    "FRENZY",
    "CLEARMINES",
    "AMBULANCE",
    nullptr,
};

// Unlike the plain name lists, these rows carry their value beside the name, so their order is
// free; the null name ends the list.
const LookupListRec WeaponSlotTypeNames[] = {{"PRIMARY", 0}, {"SECONDARY", 1}, {"TERTIARY", 2}, {nullptr, 0}};

const LookupListRec CommandButtonBorderNames[] = {
    {"NONE", 0}, {"BUILD", 1}, {"UPGRADE", 2}, {"ACTION", 3}, {"SYSTEM", 4}, {nullptr, 0},
};

namespace {

// "Command name": a kind name in any case; the older name SPECIAL_POWER_FROM_COMMAND_CENTER is the
// shortcut kind.
void parseCommandType(INI& ini, void*, void* store, const void*)
{
    const char* token = ini.nextToken();
    *static_cast<int32_t*>(store) = strcasecmp(token, "SPECIAL_POWER_FROM_COMMAND_CENTER") == 0
                                        ? GUI_COMMAND_SPECIAL_POWER_FROM_SHORTCUT
                                        : INI::lookupNameIndex(token, GUICommandTypeNames);
}

void readCommandButton(INI& ini, void* store)
{
    // The cast is unchecked, so this reader may be registered only with a CommandButtonStore, as
    // that store's constructor does.
    static_cast<CommandButtonStore*>(store)->readCommandButtonBlock(ini);
}

void readCommandSet(INI& ini, void* store)
{
    static_cast<CommandSetStore*>(store)->readCommandSetBlock(ini);
}

// What the slot fields of a "CommandSet" block fill: the set, and the buttons its slots name.
struct CommandSetBlockTarget {
    // Needed because a slot line must both look up a button and write to the set, while a field
    // parser is given a single instance pointer.
    const CommandButtonStore* buttons;
    CommandSet* set;
};

// "<slot field> = <button name>": the button's final override into slot field - 1 (the row's user
// data); a name no button has is ERROR_BAD_INI.
void parseCommandSetSlot(INI& ini, void* instance, void*, const void* slot)
{
    // Works on the block target passed to parseFields and ignores the store pointer, which is why
    // the offsets in the slot table are all 0.
    const auto* target = static_cast<const CommandSetBlockTarget*>(instance);
    const CommandButton* button = target->buttons->findCommandButton(AsciiString(ini.nextToken()));
    if (button == nullptr)
        throw ERROR_BAD_INI;
    target->set->setButton(*static_cast<const int32_t*>(slot), button);
}

const FieldParse* commandSetFieldParse()
{
    // Static because the rows keep pointers to these elements, and the table outlives the call.
    // Field "1" points to 0 and field "18" to 17.
    static constexpr int32_t Slots[CommandSet::SLOT_COUNT] = {0, 1,  2,  3,  4,  5,  6,  7,  8,
                                                              9, 10, 11, 12, 13, 14, 15, 16, 17};
    static const FieldParse table[] = {
        {"1", parseCommandSetSlot, &Slots[0], 0},
        {"2", parseCommandSetSlot, &Slots[1], 0},
        {"3", parseCommandSetSlot, &Slots[2], 0},
        {"4", parseCommandSetSlot, &Slots[3], 0},
        {"5", parseCommandSetSlot, &Slots[4], 0},
        {"6", parseCommandSetSlot, &Slots[5], 0},
        {"7", parseCommandSetSlot, &Slots[6], 0},
        {"8", parseCommandSetSlot, &Slots[7], 0},
        {"9", parseCommandSetSlot, &Slots[8], 0},
        {"10", parseCommandSetSlot, &Slots[9], 0},
        {"11", parseCommandSetSlot, &Slots[10], 0},
        {"12", parseCommandSetSlot, &Slots[11], 0},
        {"13", parseCommandSetSlot, &Slots[12], 0},
        {"14", parseCommandSetSlot, &Slots[13], 0},
        {"15", parseCommandSetSlot, &Slots[14], 0},
        {"16", parseCommandSetSlot, &Slots[15], 0},
        {"17", parseCommandSetSlot, &Slots[16], 0},
        {"18", parseCommandSetSlot, &Slots[17], 0},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

} // namespace

// Offsets count from the start of the definition, not of the CommandButton that holds it, so
// parseFields has to be given the address of definition().
#define FIELD(member) static_cast<int32_t>(offsetof(CommandButtonDefinition, member))

// Each row's parser writes its own kind of value at the given offset, so the parser and the
// member's type have to change together. "ButtonImage" stores only a name; resolveButtonImages
// turns it into an image later.
const FieldParse* CommandButtonDefinition::getFieldParse()
{
    static const FieldParse table[] = {
        {"Command", parseCommandType, nullptr, FIELD(command)},
        {"Options", INI::parseNameFlags, CommandOptionNames, FIELD(options)},
        {"Object", INI::parseThingTemplate, nullptr, FIELD(thingTemplate)},
        {"Upgrade", INI::parseUpgradeTemplate, nullptr, FIELD(upgradeTemplate)},
        {"WeaponSlot", INI::parseNameValue, WeaponSlotTypeNames, FIELD(weaponSlot)},
        {"MaxShotsToFire", INI::parseInt, nullptr, FIELD(maxShotsToFire)},
        {"Science", INI::parseScienceList, nullptr, FIELD(sciences)},
        {"SpecialPower", INI::parseSpecialPowerTemplate, nullptr, FIELD(specialPower)},
        {"TextLabel", INI::parseAsciiString, nullptr, FIELD(textLabel)},
        {"DescriptLabel", INI::parseAsciiString, nullptr, FIELD(descriptLabel)},
        {"PurchasedLabel", INI::parseAsciiString, nullptr, FIELD(purchasedLabel)},
        {"ConflictingLabel", INI::parseAsciiString, nullptr, FIELD(conflictingLabel)},
        {"ButtonImage", INI::parseAsciiString, nullptr, FIELD(buttonImageName)},
        {"CursorName", INI::parseAsciiString, nullptr, FIELD(cursorName)},
        {"InvalidCursorName", INI::parseAsciiString, nullptr, FIELD(invalidCursorName)},
        {"ButtonBorderType", INI::parseNameValue, CommandButtonBorderNames, FIELD(borderType)},
        {"RadiusCursorType", INI::parseNameIndex, RadiusCursorTypeNames, FIELD(radiusCursor)},
        {"UnitSpecificSound", INI::parseAudioEvent, nullptr, FIELD(unitSpecificSound)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

#undef FIELD

CommandButtonStore::CommandButtonStore()
{
    installDefinitionStore(this, {{"CommandButton", &readCommandButton}});
}

CommandButtonStore::~CommandButtonStore()
{
    // Unregistered first, so that no block can be handed to this store while its buttons are being
    // deleted.
    removeDefinitionStore(this, {"CommandButton"});
    for (CommandButton* button : m_buttons)
        delete button; // and its overrides, each through its pool
}

// Returns the head of the override chain, which readCommandButtonBlock needs for appending;
// findCommandButton returns the end of the chain instead.
CommandButton* CommandButtonStore::findBaseCommandButton(const AsciiString& name) const
{
    for (CommandButton* button : m_buttons)
        if (button->getName() == name)
            return button;
    return nullptr;
}

const CommandButton* CommandButtonStore::findCommandButton(const AsciiString& name) const
{
    const CommandButton* button = findBaseCommandButton(name);
    return button != nullptr ? button->finalOverride() : nullptr;
}

// Three cases: a new name makes a base entry, a known name in override mode adds a link to its
// chain, and a known name in another mode is edited in place.
void CommandButtonStore::readCommandButtonBlock(INI& ini)
{
    const AsciiString name = ini.nextToken();
    const bool overriding = ini.getLoadMode() == INI_LOAD_OVERRIDE;
    CommandButton* base = findBaseCommandButton(name);
    CommandButton* target = nullptr;
    if (base == nullptr) {
        target = new CommandButton(name); // from the "CommandButton" pool
        // A button first seen in override mode has no base to fall back to, so the base entry
        // itself is temporary.
        if (overriding)
            target->markAsTemporary();
        m_buttons.insert(m_buttons.begin(), target);
    } else if (overriding) {
        target = new CommandButton(name);
        // Starts from the latest values, so the block needs to name only the fields it changes. If
        // the chain already holds an override, its changes carry over as well.
        target->definition() = static_cast<CommandButton*>(base->lastOverride())->definition();
        target->markAsTemporary();
        base->appendOverride(target);
    } else {
        // No new entry: the block writes over the last link, and fields it does not name keep
        // their values.
        target = static_cast<CommandButton*>(base->lastOverride());
    }
    // The target is already in the store at this point, so an error in a field leaves it there
    // partly filled.
    ini.parseFields(&target->definition(), CommandButtonDefinition::getFieldParse());
}

void CommandButtonStore::removeTemporaryOverrides()
{
    // Works on the whole list, since a temporary entry may be a base as well as a link behind one.
    removeTemporaryEntries(m_buttons);
}

const CommandButton* CommandSet::buttonAt(int32_t slot) const
{
    if (slot < 0 || slot >= SLOT_COUNT)
        return nullptr;
    const CommandButton* button = nullptr;
    // The logic's override for this set name and slot comes before the parsed button. When it
    // answers true, its result counts even if that is null, which leaves the slot empty.
    if (TheThingLogic != nullptr && TheThingLogic->getCommandButtonOverride(m_name, slot, button))
        return button;
    return m_buttons[static_cast<std::size_t>(slot)];
}

CommandSetStore::CommandSetStore(const CommandButtonStore& buttons) : m_buttons(buttons)
{
    installDefinitionStore(this, {{"CommandSet", &readCommandSet}});
}

CommandSetStore::~CommandSetStore()
{
    removeDefinitionStore(this, {"CommandSet"});
    for (CommandSet* set : m_sets)
        delete set; // and its overrides, each through its pool
}

const CommandSet* CommandSetStore::findCommandSet(const AsciiString& name) const
{
    // Only base entries are in the list, so the name is compared once per chain and the chain's
    // end is returned.
    for (const CommandSet* set : m_sets)
        if (set->getName() == name)
            return set->finalOverride();
    return nullptr;
}

void CommandSetStore::readCommandSetBlock(INI& ini)
{
    const AsciiString name = ini.nextToken();
    const bool overriding = ini.getLoadMode() == INI_LOAD_OVERRIDE;
    const auto found =
        std::find_if(m_sets.begin(), m_sets.end(), [&name](const CommandSet* set) { return set->getName() == name; });
    CommandSet* target = nullptr;
    if (found == m_sets.end()) {
        target = new CommandSet(name); // from the "CommandSet" pool
        if (overriding)
            target->markAsTemporary();
        m_sets.insert(m_sets.begin(), target);
    } else if (!overriding) {
        // A set, unlike a button, cannot be reopened outside override mode. The target is still
        // null here, so the code relies on failAtLine not returning.
        ini.failAtLine("command set defined twice");
    } else {
        // Copies the whole current set, so slots the block does not mention keep their buttons: an
        // override naming only "3" replaces slot 2 and leaves the other 17.
        target = new CommandSet(*(*found)->finalOverride());
        target->markAsTemporary();
        (*found)->appendOverride(target);
    }
    CommandSetBlockTarget fields{&m_buttons, target};
    ini.parseFields(&fields, commandSetFieldParse());
}

void CommandSetStore::removeTemporaryOverrides()
{
    removeTemporaryEntries(m_sets);
}

// Turns the image names read from the blocks into image pointers and returns how many were not
// found. The count is per entry, so two buttons naming the same missing image count as 2.
int32_t CommandButtonStore::resolveButtonImages(const std::function<const Image*(const AsciiString&)>& findImage)
{
    int32_t missing = 0;
    // Visits every link of a chain, because each override has its own copy of the definition with
    // its own image name and pointer.
    for (CommandButton* base : m_buttons)
        for (Overridable* link = base; link != nullptr; link = link->getNextOverride()) {
            CommandButtonDefinition& definition = static_cast<CommandButton*>(link)->definition();
            // Either no image was named or an earlier call has dealt with it; the pointer is left
            // as it is.
            if (definition.buttonImageName.isEmpty())
                continue;
            definition.buttonImage = findImage(definition.buttonImageName);
            if (definition.buttonImage == nullptr) {
                ++missing;
                logFormat(LogCategory::Client, LogLevel::Warn, "command button %s: no mapped image \"%s\"",
                          static_cast<CommandButton*>(link)->getName().str(), definition.buttonImageName.str());
            }
            // Cleared even when the image is missing, so a later call neither searches nor warns
            // again for this entry. An override copied afterwards inherits the pointer and gets a
            // name to resolve only if its block has a "ButtonImage" line.
            definition.buttonImageName.clear();
        }
    return missing;
}
