/*
 * Reads faction definitions into a list of templates and answers lookups by key, index or name. A
 * block arrives at readPlayerTemplateBlock through the reader that the store's constructor
 * installs; the method finds or makes a record, and the field table sends each named field to a
 * general parser or to one of the template's own. Keys come from TheNameKeyGenerator, which must
 * therefore exist before a block is read. Key lookups treat a general's sub-faction as its main
 * faction, while lookups by name or index do not.
 */
#include "GameEngine/Common/RTS/PlayerTemplate.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace {

void readPlayerTemplate(INI& ini, void* store)
{
    // The reader is a plain function that gets the store as void*, so this cast must name the type
    // the constructor registered.
    static_cast<PlayerTemplateStore*>(store)->readPlayerTemplateBlock(ini);
}

// <thing> <percent>: the percent as a fraction under the thing's key.
void parsePercentChange(INI& ini, std::map<NameKeyType, float>& changes)
{
    const NameKeyType thing = TheNameKeyGenerator->nameToKey(ini.nextToken());
    float percent = 0.0f;
    if (std::sscanf(ini.nextToken(), "%f", &percent) != 1)
        throw ERROR_BAD_INI;
    // A token of 25 stores 0.25. A second line for the same thing replaces the first value rather
    // than adding to it, and a token that does not start with a number throws before the map is
    // touched.
    changes[thing] = percent / 100.0f;
}

// A general's sub-faction is searched as its main faction. By name: the key generator may be
// replaced between games of a test run, so keys are not kept.
NameKeyType mainFactionKey(NameKeyType key)
{
    static const char* const mainFactions[] = {"FactionAmerica", "FactionChina", "FactionZUV"};
    static const char* const subFactions[] = {"ChooseAGeneral", "TankCommand",    "SpecialForces", "AirForce",
                                              "RedArmy",        "SpecialWeapons", "SecretPolice",  "TerrorCell",
                                              "BiowarCommand",  "WarlordCommand"};
    // Each main faction owns its own four sub-faction suffixes of the list above.
    static const int firstSuffix[][4] = {{0, 1, 2, 3}, {0, 4, 5, 6}, {0, 7, 8, 9}};
    // Row 1 holds suffixes 0, 4, 5 and 6, so FactionChinaRedArmy gives the key of FactionChina,
    // while FactionChinaAirForce matches no pair and keeps its own key. The comparison is
    // case-sensitive, and a main faction's own name also falls through unchanged.
    const std::string name = TheNameKeyGenerator->keyToName(key).str();
    for (int faction = 0; faction < 3; ++faction)
        for (const int suffix : firstSuffix[faction])
            if (name == std::string(mainFactions[faction]) + subFactions[suffix])
                return TheNameKeyGenerator->nameToKey(mainFactions[faction]);
    return key;
}

} // namespace

AsciiString PlayerTemplate::getName() const
{
    return TheNameKeyGenerator != nullptr ? TheNameKeyGenerator->keyToName(m_nameKey) : AsciiString();
}

Color PlayerTemplate::getPreferredColorARGB() const
{
    // A fraction of 0.5 gives 127.5, cut to 127 (0x7F). The mask keeps a value outside 0 to 1 from
    // spilling into the neighbouring channels: 2.0 gives 510 (0x1FE), which leaves 0xFE.
    const auto channel = [](float value) {
        return static_cast<uint32_t>(static_cast<int32_t>(value * 255.0f)) & 0xFFu;
    };
    return 0xFF000000u | channel(m_preferredColor.red) << 16 | channel(m_preferredColor.green) << 8 |
           channel(m_preferredColor.blue);
}

AsciiString PlayerTemplate::getStartingUnit(int32_t index) const
{
    // The sign is tested before the cast, since -1 as std::size_t would be a huge index.
    return index >= 0 && index < STARTING_UNITS ? m_startingUnits[static_cast<std::size_t>(index)] : AsciiString();
}

const AsciiString& PlayerTemplate::getPurchaseScienceCommandSet(int32_t rank) const
{
    // The method returns a reference, so the empty answer for ranks other than 1, 3 and 8 needs an
    // object that outlives the call.
    static const AsciiString none;
    switch (rank) {
    case 1: return m_purchaseScienceCommandSetRank1;
    case 3: return m_purchaseScienceCommandSetRank3;
    case 8: return m_purchaseScienceCommandSetRank8;
    default: return none;
    }
}

void PlayerTemplate::parseProductionCostChange(INI& ini, void* instance, void*, const void*)
{
    // Gets the whole template rather than one member, because a block may hold many such lines and
    // each sets a single map entry.
    parsePercentChange(ini, static_cast<PlayerTemplate*>(instance)->m_productionCostChanges);
}

void PlayerTemplate::parseProductionTimeChange(INI& ini, void* instance, void*, const void*)
{
    parsePercentChange(ini, static_cast<PlayerTemplate*>(instance)->m_productionTimeChanges);
}

void PlayerTemplate::parseProductionVeterancyLevel(INI& ini, void* instance, void*, const void*)
{
    // The position in this list is the stored level, so ELITE gives 2, and reordering the names
    // would change the levels that definitions produce. The null ends the list for the lookup.
    static const char* const levels[] = {"REGULAR", "VETERAN", "ELITE", "HEROIC", nullptr};
    const NameKeyType thing = TheNameKeyGenerator->nameToKey(ini.nextToken());
    static_cast<PlayerTemplate*>(instance)->m_productionVeterancyLevels[thing] =
        INI::lookupNameIndex(ini.nextToken(), levels);
}

void PlayerTemplate::parseStartMoney(INI& ini, void* instance, void*, const void*)
{
    static_cast<PlayerTemplate*>(instance)->m_startMoney = static_cast<uint32_t>(INI::scanIntToken(ini.nextToken()));
}

const FieldParse* PlayerTemplate::getFieldParse()
{
// The template has no base class and no virtual function, so offsetof gives its members' places as
// for a plain struct (it is not standard-layout by the letter of the rule only).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define FIELD(member) static_cast<int32_t>(offsetof(PlayerTemplate, member))
// UNIT(3) becomes the row StartingUnit3 at the offset of m_startingUnits plus three times
// sizeof(AsciiString), as std::array keeps its elements side by side. A row numbered
// STARTING_UNITS or higher would point past the array.
#define UNIT(n)                                                                   \
    {                                                                             \
        "StartingUnit" #n, INI::parseAsciiString, nullptr,                        \
            FIELD(m_startingUnits) + n* static_cast<int32_t>(sizeof(AsciiString)) \
    }
    // Each offset must belong to a member of the type its parser writes, as nothing in the table
    // checks the match. Rows with offset 0 use the template's own parsers, which cast the instance
    // pointer to PlayerTemplate and choose the member themselves. The null row marks the end.
    static const FieldParse fields[] = {
        {"Side", INI::parseAsciiString, nullptr, FIELD(m_side)},
        {"BaseSide", INI::parseAsciiString, nullptr, FIELD(m_baseSide)},
        {"PlayableSide", INI::parseBool, nullptr, FIELD(m_playableSide)},
        {"DisplayName", INI::parseLabelText, nullptr, FIELD(m_displayName)},
        {"StartMoney", parseStartMoney, nullptr, 0},
        {"PreferredColor", INI::parseColorReal, nullptr, FIELD(m_preferredColor)},
        {"StartingBuilding", INI::parseAsciiString, nullptr, FIELD(m_startingBuilding)},
        UNIT(0),
        UNIT(1),
        UNIT(2),
        UNIT(3),
        UNIT(4),
        UNIT(5),
        UNIT(6),
        UNIT(7),
        UNIT(8),
        UNIT(9),
        {"ProductionCostChange", parseProductionCostChange, nullptr, 0},
        {"ProductionTimeChange", parseProductionTimeChange, nullptr, 0},
        {"ProductionVeterancyLevel", parseProductionVeterancyLevel, nullptr, 0},
        {"IntrinsicSciences", INI::parseScienceList, nullptr, FIELD(m_intrinsicSciences)},
        {"PurchaseScienceCommandSetRank1", INI::parseAsciiString, nullptr, FIELD(m_purchaseScienceCommandSetRank1)},
        {"PurchaseScienceCommandSetRank3", INI::parseAsciiString, nullptr, FIELD(m_purchaseScienceCommandSetRank3)},
        {"PurchaseScienceCommandSetRank8", INI::parseAsciiString, nullptr, FIELD(m_purchaseScienceCommandSetRank8)},
        {"SpecialPowerShortcutCommandSet", INI::parseAsciiString, nullptr, FIELD(m_specialPowerShortcutCommandSet)},
        {"SpecialPowerShortcutWinName", INI::parseAsciiString, nullptr, FIELD(m_specialPowerShortcutWinName)},
        {"SpecialPowerShortcutButtonCount", INI::parseInt, nullptr, FIELD(m_specialPowerShortcutButtonCount)},
        {"IsObserver", INI::parseBool, nullptr, FIELD(m_isObserver)},
        {"OldFaction", INI::parseBool, nullptr, FIELD(m_oldFaction)},
        {"IntrinsicSciencePurchasePoints", INI::parseInt, nullptr, FIELD(m_intrinsicSciencePurchasePoints)},
        {"ScoreScreenImage", INI::parseAsciiString, nullptr, FIELD(m_scoreScreenImage)},
        {"LoadScreenImage", INI::parseAsciiString, nullptr, FIELD(m_loadScreenImage)},
        {"LoadScreenMusic", INI::parseAsciiString, nullptr, FIELD(m_loadScreenMusic)},
        {"ScoreScreenMusic", INI::parseAsciiString, nullptr, FIELD(m_scoreScreenMusic)},
        {"HeadWaterMark", INI::parseAsciiString, nullptr, FIELD(m_headWaterMark)},
        {"FlagWaterMark", INI::parseAsciiString, nullptr, FIELD(m_flagWaterMark)},
        {"EnabledImage", INI::parseAsciiString, nullptr, FIELD(m_enabledImage)},
        {"SideIconImage", INI::parseAsciiString, nullptr, FIELD(m_sideIconImage)},
        {"GeneralImage", INI::parseAsciiString, nullptr, FIELD(m_generalImage)},
        {"BeaconName", INI::parseAsciiString, nullptr, FIELD(m_beaconName)},
        {"ArmyTooltip", INI::parseAsciiString, nullptr, FIELD(m_armyTooltip)},
        {"Features", INI::parseAsciiString, nullptr, FIELD(m_features)},
        {"MedallionRegular", INI::parseAsciiString, nullptr, FIELD(m_medallionRegular)},
        {"MedallionHilite", INI::parseAsciiString, nullptr, FIELD(m_medallionHilite)},
        {"MedallionSelect", INI::parseAsciiString, nullptr, FIELD(m_medallionSelect)},
        {nullptr, nullptr, nullptr, 0},
    };
#undef UNIT
#undef FIELD
#pragma GCC diagnostic pop
    return fields;
}

PlayerTemplateStore::PlayerTemplateStore()
{
    installDefinitionStore(ThePlayerTemplateStore, SlotRule::ALWAYS, this, {{"PlayerTemplate", &readPlayerTemplate}});
    installPlayerTemplateQuery(this);
}

PlayerTemplateStore::~PlayerTemplateStore()
{
    // Undoes the constructor's two steps in reverse order while the records still exist;
    // m_templates is destroyed after this body.
    removePlayerTemplateQuery(this);
    removeDefinitionStore(ThePlayerTemplateStore, this, "PlayerTemplate");
}

void PlayerTemplateStore::init()
{
    // Destroys the records, so a pointer got earlier from findTemplate or templateAt is dead
    // afterwards.
    m_templates.clear();
}

PlayerTemplate* PlayerTemplateStore::findMutable(NameKeyType key) const
{
    // findTemplate and block reading both come through here, so a block for a sub-faction edits
    // the main faction's record when that is found.
    const NameKeyType searched = mainFactionKey(key);
    for (const auto& entry : m_templates)
        if (entry->m_nameKey == searched)
            return entry.get();
    return nullptr;
}

const PlayerTemplate* PlayerTemplateStore::findTemplate(NameKeyType key) const
{
    return findMutable(key);
}

const PlayerTemplate* PlayerTemplateStore::templateAt(int32_t index) const
{
    return index >= 0 && index < templateCount() ? m_templates[static_cast<std::size_t>(index)].get() : nullptr;
}

int32_t PlayerTemplateStore::indexOfName(const AsciiString& name) const
{
    // Compares the name text as it stands, so a sub-faction's name is not searched as its main
    // faction's here.
    for (int32_t i = 0; i < templateCount(); ++i)
        if (m_templates[static_cast<std::size_t>(i)]->getName().compareNoCase(name.str()) == 0)
            return i;
    return -1;
}

UnicodeString PlayerTemplateStore::playerTemplateDisplayName(int index) const
{
    const PlayerTemplate* found = templateAt(index);
    if (found == nullptr)
        return UnicodeString();
    if (!found->getDisplayName().isEmpty())
        return found->getDisplayName();
    // A faction without a display name is still named where a player sees it: by its side.
    UnicodeString side;
    side.setFromAscii(found->getSide());
    return side;
}

void PlayerTemplateStore::readPlayerTemplateBlock(INI& ini)
{
    const NameKeyType key = TheNameKeyGenerator->nameToKey(ini.nextToken());
    PlayerTemplate* record = findMutable(key);
    if (record != nullptr) {
        // A later definition of the name (or a sub-faction after its main faction) changes only the
        // fields it names.
        ini.parseFields(record, PlayerTemplate::getFieldParse());
        record->m_nameKey = key;
        return;
    }
    // The new record joins the list only after its fields are parsed, so a block that throws adds
    // no half-read faction. An existing record is parsed in place instead, so fields read before
    // an error stay changed.
    auto made = std::make_unique<PlayerTemplate>();
    ini.parseFields(made.get(), PlayerTemplate::getFieldParse());
    made->m_nameKey = key;
    m_templates.push_back(std::move(made));
}
