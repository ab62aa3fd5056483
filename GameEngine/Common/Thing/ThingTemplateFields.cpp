// The field tables of "Object" and "ObjectReskin" blocks and the parsers of their own rows.
#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/INI/NamedSet.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/Thing/ModuleData.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"

#include <cstddef>
#include <cstdint>
#include <strings.h>

// Byte offset of a ThingTemplate member for field rows.
#define TT_OFFSET(member) MODULE_DATA_OFFSET(ThingTemplate, member)

namespace {

// The row stores the position of the matching name as a byte and the getter casts it back to the
// enum, so the order must follow RadarPriorityType: UNIT at index 3 is RADAR_PRIORITY_UNIT.
const char* const RadarPriorityNames[] = {"INVALID", "NOT_ON_RADAR", "STRUCTURE", "UNIT", "LOCAL_UNIT_ONLY", nullptr};
// Same order as BuildableStatus; getBuildable casts the stored byte straight to that enum.
const char* const BuildableStatusNames[] = {"Yes", "Ignore_Prerequisites", "No", "Only_By_AI", nullptr};
const char* const BuildCompletionNames[] = {"INVALID", "APPEARS_AT_RALLY_POINT", "PLACED_BY_PLAYER", nullptr};
// The template keeps the bare position here, so a name inserted in the middle would shift the
// numbers of those after it.
const char* const EditorSortingNames[] = {"NONE",          "STRUCTURE",    "INFANTRY", "VEHICLE",  "SHRUBBERY",
                                          "MISC_MAN_MADE", "MISC_NATURAL", "DEBRIS",   "SYSTEM",   "AUDIO",
                                          "TEST",          "FOR_REVIEW",   "ROAD",     "WAYPOINT", nullptr};

// The audio rows in table order with their slots.
struct AudioRow {
    // Token and slot are paired explicitly because the two orders differ: VoiceSelectElite is the
    // seventh row but slot 2.
    const char* token;
    ThingTemplateAudioType slot;
};
// There are 39 rows for 40 slots, since TTAUDIO_voiceNearEnemy has none and so cannot be filled
// from a definition.
const AudioRow AudioRows[] = {
    {"VoiceSelect", TTAUDIO_voiceSelect},
    {"VoiceGroupSelect", TTAUDIO_voiceGroupSelect},
    {"VoiceMove", TTAUDIO_voiceMove},
    {"VoiceAttack", TTAUDIO_voiceAttack},
    {"VoiceEnter", TTAUDIO_voiceEnter},
    {"VoiceFear", TTAUDIO_voiceFear},
    {"VoiceSelectElite", TTAUDIO_voiceSelectElite},
    {"VoiceCreated", TTAUDIO_voiceCreated},
    {"VoiceTaskUnable", TTAUDIO_voiceTaskUnable},
    {"VoiceTaskComplete", TTAUDIO_voiceTaskComplete},
    {"VoiceMeetEnemy", TTAUDIO_voiceMeetEnemy},
    {"VoiceGarrison", TTAUDIO_voiceGarrison},
    {"VoiceDefect", TTAUDIO_voiceDefect},
    {"VoiceAttackSpecial", TTAUDIO_voiceAttackSpecial},
    {"VoiceAttackAir", TTAUDIO_voiceAttackAir},
    {"VoiceGuard", TTAUDIO_voiceGuard},
    {"SoundMoveStart", TTAUDIO_soundMoveStart},
    {"SoundMoveStartDamaged", TTAUDIO_soundMoveStartDamaged},
    {"SoundMoveLoop", TTAUDIO_soundMoveLoop},
    {"SoundMoveLoopDamaged", TTAUDIO_soundMoveLoopDamaged},
    {"SoundDie", TTAUDIO_soundDie},
    {"SoundCrush", TTAUDIO_soundCrush},
    {"SoundAmbient", TTAUDIO_soundAmbient},
    {"SoundAmbientDamaged", TTAUDIO_soundAmbientDamaged},
    {"SoundAmbientReallyDamaged", TTAUDIO_soundAmbientReallyDamaged},
    {"SoundAmbientRubble", TTAUDIO_soundAmbientRubble},
    {"SoundStealthOn", TTAUDIO_soundStealthOn},
    {"SoundStealthOff", TTAUDIO_soundStealthOff},
    {"SoundCreated", TTAUDIO_soundCreated},
    {"SoundOnDamaged", TTAUDIO_soundOnDamaged},
    {"SoundOnReallyDamaged", TTAUDIO_soundOnReallyDamaged},
    {"SoundDieFire", TTAUDIO_soundDieFire},
    {"SoundDieToxin", TTAUDIO_soundDieToxin},
    {"SoundEnter", TTAUDIO_soundEnter},
    {"SoundExit", TTAUDIO_soundExit},
    {"SoundPromotedVeteran", TTAUDIO_soundPromotedVeteran},
    {"SoundPromotedElite", TTAUDIO_soundPromotedElite},
    {"SoundPromotedHero", TTAUDIO_soundPromotedHero},
    {"SoundFallingFromPlane", TTAUDIO_soundFalling},
};
// A new audio row needs this number and OBJECT_ROW_COUNT raised together, because the rows are
// added to the object table one by one.
static_assert(sizeof(AudioRows) / sizeof(AudioRows[0]) == 39);

// Counts the rows with a token; the arrays are one longer for the empty row that ends them.
constexpr int OBJECT_ROW_COUNT = 114;
constexpr int RESKIN_ROW_COUNT = 10;

// User data of the module rows: the kind type, or BODY_ROW_USER_DATA.
const void* moduleRowData(uint32_t value)
{
    // The number travels in the pointer itself and must not be dereferenced; parseModuleRow turns
    // it back.
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(value));
}

ThingTemplate& templateOf(void* instance)
{
    // Valid only for rows of the two template tables. Parsers of nested blocks receive the record
    // or container being filled as their instance.
    return *static_cast<ThingTemplate*>(instance);
}

} // namespace

// The parsers that need the template's private members.
struct ThingTemplateFields {
    static void parseArmorSet(INI& ini, void* instance, void*, const void*)
    {
        ThingTemplate& thing = templateOf(instance);
        // The first ArmorSet block after markModulesInherited drops the inherited sets; the flag
        // is lowered at once, so the following blocks of the same definition add to the list.
        if (thing.m_armorResetPending) {
            thing.m_armorResetPending = false;
            thing.m_armorSets.clear();
        }
        // The offsets count from the start of ArmorTemplateSet, because the nested parse below
        // runs on the local record and not on the template.
        static const FieldParse table[] = {
            {"Conditions", &parseArmorSetFlags, nullptr, static_cast<int32_t>(offsetof(ArmorTemplateSet, conditions))},
            {"Armor", &INI::parseArmorTemplate, nullptr, static_cast<int32_t>(offsetof(ArmorTemplateSet, armor))},
            {"DamageFX", &INI::parseDamageFX, nullptr, static_cast<int32_t>(offsetof(ArmorTemplateSet, damageFX))},
            {nullptr, nullptr, nullptr, 0},
        };
        // The block fills a local record that joins the list only when it has been read in full,
        // so an exception while parsing leaves no half-filled set behind.
        ArmorTemplateSet set;
        ini.parseFields(&set, table);
        thing.m_armorSets.push_back(set);
        // push_back may move the elements that the caches point to, and the new set may also be a
        // better match for a remembered request.
        thing.clearCaches();
    }

    static void parseArmorSetFlags(INI& ini, void*, void* store, const void*)
    {
        // The name parser works on a 64-bit word while the field has 32 bits. Going through a
        // local keeps it from writing over the member next to the field, and the eight flags fit
        // the narrower type.
        uint64_t word = *static_cast<ArmorSetFlags*>(store);
        parseNamedSet(ini, ArmorSetFlagNames, &word, ARMORSET_COUNT);
        *static_cast<ArmorSetFlags*>(store) = static_cast<ArmorSetFlags>(word);
    }

    static void parseWeaponSet(INI& ini, void* instance, void*, const void*)
    {
        ThingTemplate& thing = templateOf(instance);
        // Armour and weapon sets have separate flags, so a definition can replace its weapon sets
        // and still keep the inherited armour sets.
        if (thing.m_weaponResetPending) {
            thing.m_weaponResetPending = false;
            thing.m_weaponSets.clear();
        }
        // The set reads its own block and is given the template as well; copyDefinitionFrom later
        // names a new owner in each copied set.
        WeaponTemplateSet set;
        set.parseWeaponTemplateSet(ini, &thing);
        thing.m_weaponSets.push_back(set);
        // Needed for the same reason as in parseArmorSet, since the weapon cache holds element
        // addresses too.
        thing.clearCaches();
    }

    // Exactly four integers: REGULAR, VETERAN, ELITE, HEROIC.
    static void parseVeterancyInts(INI& ini, void*, void* store, const void*)
    {
        auto& values = *static_cast<std::array<int32_t, LEVEL_COUNT>*>(store);
        // The numbers are collected in a local array and assigned together, so an exception
        // halfway through the line leaves the old values whole.
        std::array<int32_t, LEVEL_COUNT> read{};
        for (int32_t& value : read)
            value = INI::scanIntToken(ini.nextToken());
        values = read;
    }

    static void parsePrerequisites(INI& ini, void* instance, void*, const void*)
    {
        ThingTemplate& thing = templateOf(instance);
        // In override mode the block replaces the list. In other load modes its lines are added to
        // what the template already holds, including prerequisites copied from another definition.
        if (ini.getLoadMode() == INI_LOAD_OVERRIDE)
            thing.m_prerequisites.clear();
        static const FieldParse table[] = {
            {"Object", &parsePrerequisiteUnits, nullptr, 0},
            {"Science", &parsePrerequisiteScience, nullptr, 0},
            {nullptr, nullptr, nullptr, 0},
        };
        // The instance passed on is the vector itself, which is why the two line parsers below
        // cast theirs to a vector and not to a template.
        ini.parseFields(&thing.m_prerequisites, table);
    }

    static void parsePrerequisiteUnits(INI& ini, void* instance, void*, const void*)
    {
        // A line without names is an empty record, always satisfied.
        ProductionPrerequisite prerequisite;
        bool first = true;
        // The names on one line become choices within one record, the flag being false for the
        // first and true for the rest. A line "Object = A B" gives one prerequisite with two
        // choices, while two Object lines give two prerequisites.
        for (const char* name = ini.nextTokenOrNull(); name != nullptr; name = ini.nextTokenOrNull()) {
            prerequisite.addObjectChoice(name, !first);
            first = false;
        }
        static_cast<std::vector<ProductionPrerequisite>*>(instance)->push_back(prerequisite);
    }

    static void parsePrerequisiteScience(INI& ini, void* instance, void*, const void*)
    {
        // Takes one science per line and makes a record of its own for it, so several sciences
        // need several lines.
        ProductionPrerequisite prerequisite;
        prerequisite.addScience(INI::scanScienceToken(ini.nextToken()));
        static_cast<std::vector<ProductionPrerequisite>*>(instance)->push_back(prerequisite);
    }

    static void parseModuleRow(INI& ini, void* instance, void* store, const void* userData)
    {
        const auto value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(userData));
        // The marker is not a module kind and must be tested before the cast below. A body is
        // stored as a behaviour module, with bodyRow telling parseModuleEntry about the
        // difference.
        const bool bodyRow = value == ThingTemplate::BODY_ROW_USER_DATA;
        // store is the module list at the row's offset, so one parser serves the behaviour, draw
        // and client update lists.
        templateOf(instance).parseModuleEntry(ini, *static_cast<ModuleInfo*>(store),
                                              bodyRow ? MODULE_KIND_BEHAVIOR : static_cast<ModuleKindType>(value),
                                              bodyRow);
    }

    // Per-unit maps: every line of the block is "key value"; a key already present keeps its value.
    static void parsePerUnitSounds(INI& ini, void* instance, void*, const void*)
    {
        ThingTemplate& thing = templateOf(instance);
        // The block replaces the whole map, including sounds copied from another definition; an
        // empty block therefore removes them.
        thing.m_perUnitSounds.clear();
        // The single row has no token because the keys are free text. Its parser receives the key
        // of the line through userData.
        static const FieldParse table[] = {{nullptr, &perUnitSoundLine, nullptr, 0}};
        ini.parseFields(&thing.m_perUnitSounds, table);
    }

    static void perUnitSoundLine(INI& ini, void* instance, void*, const void* userData)
    {
        auto& map = *static_cast<std::map<AsciiString, AudioEventRTS>*>(instance);
        // Here userData is the text of the key, unlike in the other rows, where it is fixed data
        // from the table.
        const AsciiString key(static_cast<const char*>(userData));
        // The value token is read before emplace looks at the key, so the line is consumed even
        // when the key is already present.
        map.emplace(key, AudioEventRTS(AsciiString(ini.nextToken())));
    }

    static void parsePerUnitFX(INI& ini, void* instance, void*, const void*)
    {
        ThingTemplate& thing = templateOf(instance);
        // As with the sounds, a block starts from an empty map and does not extend an inherited
        // one.
        thing.m_perUnitFX.clear();
        static const FieldParse table[] = {{nullptr, &perUnitFXLine, nullptr, 0}};
        ini.parseFields(&thing.m_perUnitFX, table);
    }

    static void perUnitFXLine(INI& ini, void* instance, void*, const void* userData)
    {
        auto& map = *static_cast<std::map<AsciiString, const FXList*>*>(instance);
        const AsciiString key(static_cast<const char*>(userData));
        // The effect list is looked up while the line is read and the resulting pointer is stored;
        // resolveNames does not repeat this step.
        map.emplace(key, findDefinition<FXList>(DefinitionKind::FX_LIST, AsciiString(ini.nextToken())));
    }

    static void parseMaxSimultaneous(INI& ini, void* instance, void*, const void*)
    {
        ThingTemplate& thing = templateOf(instance);
        const char* token = ini.nextToken();
        // The keyword matches in any case. It also sets the type's own limit to 0, so an earlier
        // number does not remain behind the flag.
        if (strcasecmp(token, "DeterminedBySuperweaponRestriction") == 0) {
            thing.m_maxSimultaneousBySuperweapon = true;
            thing.m_maxSimultaneousOfType = 0;
            return;
        }
        // The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295 and throws
        // just as 65536 does, while 0 and 65535 pass.
        const auto value = static_cast<uint32_t>(INI::scanIntToken(token));
        if (value > 65535u)
            throw ERROR_BUG;
        thing.m_maxSimultaneousOfType = static_cast<uint16_t>(value);
        // A plain number must lower the flag, or a keyword inherited from a copied definition
        // would go on overriding it in getMaxSimultaneousOfType.
        thing.m_maxSimultaneousBySuperweapon = false;
    }

    static void parseLinkKey(INI& ini, void*, void* store, const void*)
    {
        const char* token = ini.nextToken();
        // The key comes from the global generator, which must therefore exist before a definition
        // with this row is read.
        if (TheNameKeyGenerator == nullptr)
            throw ERROR_BUG;
        *static_cast<NameKeyType*>(store) = TheNameKeyGenerator->nameToKey(token);
    }

    // The locomotor sets belong to the AI module's data: the object needs an AI module before
    // its `Locomotor` lines. The record is still being filled while its template is read.
    static void parseLocomotorSet(INI& ini, void* instance, void*, const void*)
    {
        // Goes through the behaviour list as it stands at this line, so a module added further
        // down in the block is not found.
        const ModuleData* data = templateOf(instance).getAIModuleData();
        if (data == nullptr)
            throw ERROR_BAD_INI;
        const_cast<ModuleData*>(data)->parseLocomotorSetLine(ini);
    }

    static void parseAddModule(INI& ini, void* instance, void*, const void*)
    {
        // AddModule, InheritableModule and OverrideableByLikeKind share this one reader and differ
        // only in the parse mode they pass.
        templateOf(instance).readModuleBlock(ini, MODULEPARSE_ADD_REMOVE_REPLACE);
    }
    static void parseRemoveModule(INI& ini, void* instance, void*, const void*)
    {
        templateOf(instance).removeModule(ini);
    }
    static void parseReplaceModule(INI& ini, void* instance, void*, const void*)
    {
        templateOf(instance).replaceModule(ini);
    }
    static void parseInheritableModule(INI& ini, void* instance, void*, const void*)
    {
        templateOf(instance).readModuleBlock(ini, MODULEPARSE_INHERITABLE);
    }
    static void parseOverrideableByLikeKind(INI& ini, void* instance, void*, const void*)
    {
        templateOf(instance).readModuleBlock(ini, MODULEPARSE_OVERRIDEABLE_BY_LIKE_KIND);
    }

    static const FieldParse* objectTable()
    {
        // Built on the first call and kept from then on, so the returned pointer and the row
        // addresses stay valid. If building throws, the next call tries again.
        static const std::array<FieldParse, OBJECT_ROW_COUNT + 1> table = buildObjectTable();
        return table.data();
    }

    static std::array<FieldParse, OBJECT_ROW_COUNT + 1> buildObjectTable()
    {
        // Value-initialised, so the last element stays an empty row and ends the table without
        // being added.
        std::array<FieldParse, OBJECT_ROW_COUNT + 1> rows{};
        int n = 0;
        const auto add = [&](const char* token, INIFieldParseProc parse, const void* userData, int32_t offset) {
            // Stores without a range check, so OBJECT_ROW_COUNT has to grow together with the rows
            // below.
            rows[static_cast<std::size_t>(n++)] = {token, parse, userData, offset};
        };
        add("DisplayName", &INI::parseLabelText, nullptr, TT_OFFSET(m_displayName));
        add("RadarPriority", &INI::parseNameIndexByte, RadarPriorityNames, TT_OFFSET(m_radarPriority));
        add("TransportSlotCount", &INI::parseByte, nullptr, TT_OFFSET(m_transportSlotCount));
        add("FenceWidth", &INI::parseReal, nullptr, TT_OFFSET(m_fenceWidth));
        add("FenceXOffset", &INI::parseReal, nullptr, TT_OFFSET(m_fenceXOffset));
        add("IsBridge", &INI::parseBool, nullptr, TT_OFFSET(m_isBridge));
        // Rows with offset 0 and a parser from this struct work on the instance and ignore the
        // store, because they touch more than one member.
        add("ArmorSet", &parseArmorSet, nullptr, 0);
        add("WeaponSet", &parseWeaponSet, nullptr, 0);
        add("VisionRange", &INI::parseReal, nullptr, TT_OFFSET(m_visionRange));
        add("ShroudClearingRange", &INI::parseReal, nullptr, TT_OFFSET(m_shroudClearingRange));
        add("ShroudRevealToAllRange", &INI::parseReal, nullptr, TT_OFFSET(m_shroudRevealToAllRange));
        // The definition gives degrees and the member holds radians, so getPlacementViewAngle
        // answers in radians.
        add("PlacementViewAngle", &INI::parseDegreesToRadians, nullptr, TT_OFFSET(m_placementViewAngle));
        add("FactoryExitWidth", &INI::parseReal, nullptr, TT_OFFSET(m_factoryExitWidth));
        add("FactoryExtraBibWidth", &INI::parseReal, nullptr, TT_OFFSET(m_factoryExtraBibWidth));
        // This row and the next two share a parser, which needs each target to be an array of
        // exactly LEVEL_COUNT integers.
        add("SkillPointValue", &parseVeterancyInts, nullptr, TT_OFFSET(m_skillPointValues));
        add("ExperienceValue", &parseVeterancyInts, nullptr, TT_OFFSET(m_experienceValues));
        add("ExperienceRequired", &parseVeterancyInts, nullptr, TT_OFFSET(m_experienceRequired));
        add("IsTrainable", &INI::parseBool, nullptr, TT_OFFSET(m_isTrainable));
        add("EnterGuard", &INI::parseBool, nullptr, TT_OFFSET(m_enterGuard));
        add("HijackGuard", &INI::parseBool, nullptr, TT_OFFSET(m_hijackGuard));
        add("Side", &INI::parseAsciiString, nullptr, TT_OFFSET(m_side));
        add("Prerequisites", &parsePrerequisites, nullptr, 0);
        add("Buildable", &INI::parseNameIndexByte, BuildableStatusNames, TT_OFFSET(m_buildable));
        add("BuildCost", &INI::parseUnsignedShort, nullptr, TT_OFFSET(m_buildCost));
        add("BuildTime", &INI::parseReal, nullptr, TT_OFFSET(m_buildTime));
        add("RefundValue", &INI::parseUnsignedShort, nullptr, TT_OFFSET(m_refundValue));
        add("BuildCompletion", &INI::parseNameIndexByte, BuildCompletionNames, TT_OFFSET(m_buildCompletion));
        add("EnergyProduction", &INI::parseInt, nullptr, TT_OFFSET(m_energyProduction));
        add("EnergyBonus", &INI::parseInt, nullptr, TT_OFFSET(m_energyBonus));
        add("IsForbidden", &INI::parseBool, nullptr, TT_OFFSET(m_isForbidden));
        add("IsPrerequisite", &INI::parseBool, nullptr, TT_OFFSET(m_isPrerequisite));
        add("DisplayColor", &INI::parseColorInt, nullptr, TT_OFFSET(m_displayColor));
        add("EditorSorting", &INI::parseNameIndexByte, EditorSortingNames, TT_OFFSET(m_editorSorting));
        add("KindOf", &KindOfMaskType::parse, nullptr, TT_OFFSET(m_kindOf));
        add("CommandSet", &INI::parseAsciiString, nullptr, TT_OFFSET(m_commandSetString));
        add("BuildVariations", &INI::parseStringList, nullptr, TT_OFFSET(m_buildVariations));
        add("Behavior", &parseModuleRow, moduleRowData(MODULE_KIND_BEHAVIOR), TT_OFFSET(m_behaviorModuleInfo));
        // Same list as the Behavior row; only the user data tells the parser that this is a body.
        add("Body", &parseModuleRow, moduleRowData(ThingTemplate::BODY_ROW_USER_DATA), TT_OFFSET(m_behaviorModuleInfo));
        add("Draw", &parseModuleRow, moduleRowData(MODULE_KIND_DRAW), TT_OFFSET(m_drawModuleInfo));
        add("ClientUpdate", &parseModuleRow, moduleRowData(MODULE_KIND_CLIENT_UPDATE),
            TT_OFFSET(m_clientUpdateModuleInfo));
        add("SelectPortrait", &INI::parseAsciiString, nullptr, TT_OFFSET(m_selectPortraitImageName));
        add("ButtonImage", &INI::parseAsciiString, nullptr, TT_OFFSET(m_buttonImageName));
        static const char* const cameoTokens[] = {"UpgradeCameo1", "UpgradeCameo2", "UpgradeCameo3", "UpgradeCameo4",
                                                  "UpgradeCameo5"};
        // Token i addresses element i of the array, so UpgradeCameo3 lies two strings past the
        // start and is read back with getUpgradeCameoName(2).
        for (int i = 0; i < 5; ++i)
            add(cameoTokens[i], &INI::parseAsciiString, nullptr,
                TT_OFFSET(m_upgradeCameoNames) + i * static_cast<int32_t>(sizeof(AsciiString)));
        // The offset follows the slot number and not the row number: VoiceGuard is the sixteenth
        // audio row but is written to slot 39. The size of one slot is the step between
        // neighbours.
        for (const AudioRow& row : AudioRows)
            add(row.token, &INI::parseDynamicAudioEvent, nullptr,
                TT_OFFSET(m_audio) + row.slot * static_cast<int32_t>(sizeof(ThingTemplateAudioSlot)));
        add("UnitSpecificSounds", &parsePerUnitSounds, nullptr, 0);
        add("UnitSpecificFX", &parsePerUnitFX, nullptr, 0);
        add("Scale", &INI::parseReal, nullptr, TT_OFFSET(m_assetScale));
        addGeometryRows(add);
        add("Shadow", &INI::parseNameFlagsByte, ShadowTypeNames, TT_OFFSET(m_shadowType));
        add("ShadowSizeX", &INI::parseReal, nullptr, TT_OFFSET(m_shadowSizeX));
        add("ShadowSizeY", &INI::parseReal, nullptr, TT_OFFSET(m_shadowSizeY));
        add("ShadowOffsetX", &INI::parseReal, nullptr, TT_OFFSET(m_shadowOffsetX));
        add("ShadowOffsetY", &INI::parseReal, nullptr, TT_OFFSET(m_shadowOffsetY));
        add("ShadowTexture", &INI::parseAsciiString, nullptr, TT_OFFSET(m_shadowTextureName));
        // The definition gives milliseconds and the member holds frames; without this row the
        // value set by the constructor or copied from another definition remains.
        add("OcclusionDelay", &INI::parseMillisecondsToFrames, nullptr, TT_OFFSET(m_occlusionDelay));
        // This row and the next four edit the module lists through methods of the template, so
        // they need no offset.
        add("AddModule", &parseAddModule, nullptr, 0);
        add("RemoveModule", &parseRemoveModule, nullptr, 0);
        add("ReplaceModule", &parseReplaceModule, nullptr, 0);
        add("InheritableModule", &parseInheritableModule, nullptr, 0);
        add("OverrideableByLikeKind", &parseOverrideableByLikeKind, nullptr, 0);
        add("Locomotor", &parseLocomotorSet, nullptr, 0);
        add("InstanceScaleFuzziness", &INI::parseReal, nullptr, TT_OFFSET(m_instanceScaleFuzziness));
        add("StructureRubbleHeight", &INI::parseByte, nullptr, TT_OFFSET(m_structureRubbleHeight));
        add("ThreatValue", &INI::parseUnsignedShort, nullptr, TT_OFFSET(m_threatValue));
        add("MaxSimultaneousOfType", &parseMaxSimultaneous, nullptr, 0);
        add("MaxSimultaneousLinkKey", &parseLinkKey, nullptr, TT_OFFSET(m_maxSimultaneousLinkKey));
        add("CrusherLevel", &INI::parseByte, nullptr, TT_OFFSET(m_crusherLevel));
        add("CrushableLevel", &INI::parseByte, nullptr, TT_OFFSET(m_crushableLevel));
        // Catches a row added or removed without adjusting the constant, at the first request for
        // the table.
        if (n != OBJECT_ROW_COUNT)
            throw ERROR_BUG;
        return rows;
    }

    // A template because the two tables pass lambdas of different types; sharing it keeps their
    // geometry rows alike.
    template <typename Add>
    static void addGeometryRows(const Add& add)
    {
        // All five rows address the whole GeometryInfo, since its parsers take the object and not
        // a single member.
        add("Geometry", &GeometryInfo::parseGeometryType, nullptr, TT_OFFSET(m_geometryInfo));
        add("GeometryMajorRadius", &GeometryInfo::parseGeometryMajorRadius, nullptr, TT_OFFSET(m_geometryInfo));
        add("GeometryMinorRadius", &GeometryInfo::parseGeometryMinorRadius, nullptr, TT_OFFSET(m_geometryInfo));
        add("GeometryHeight", &GeometryInfo::parseGeometryHeight, nullptr, TT_OFFSET(m_geometryInfo));
        add("GeometryIsSmall", &GeometryInfo::parseGeometryIsSmall, nullptr, TT_OFFSET(m_geometryInfo));
    }

    static const FieldParse* reskinTable()
    {
        // The lambda runs once, on the first call. Its ten rows limit what a reskin may change to
        // drawing, geometry, fence and the limit on simultaneous objects; the remaining values
        // come from copyForReskin.
        static const std::array<FieldParse, RESKIN_ROW_COUNT + 1> table = [] {
            std::array<FieldParse, RESKIN_ROW_COUNT + 1> rows{};
            // RESKIN_ROW_COUNT must equal the rows added here: one Draw row, five geometry rows
            // and four more.
            int n = 0;
            const auto add = [&](const char* token, INIFieldParseProc parse, const void* userData, int32_t offset) {
                rows[static_cast<std::size_t>(n++)] = {token, parse, userData, offset};
            };
            add("Draw", &parseModuleRow, moduleRowData(MODULE_KIND_DRAW), TT_OFFSET(m_drawModuleInfo));
            addGeometryRows(add);
            add("FenceWidth", &INI::parseReal, nullptr, TT_OFFSET(m_fenceWidth));
            add("FenceXOffset", &INI::parseReal, nullptr, TT_OFFSET(m_fenceXOffset));
            add("MaxSimultaneousOfType", &parseMaxSimultaneous, nullptr, 0);
            add("MaxSimultaneousLinkKey", &parseLinkKey, nullptr, TT_OFFSET(m_maxSimultaneousLinkKey));
            return rows;
        }();
        return table.data();
    }
};

const FieldParse* ThingTemplate::getFieldParse()
{
    // The tables are built inside the friend struct because their offsets name private members of
    // the template.
    return ThingTemplateFields::objectTable();
}

const FieldParse* ThingTemplate::getReskinFieldParse()
{
    return ThingTemplateFields::reskinTable();
}
