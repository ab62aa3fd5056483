/*
 * Turns "SpecialPower" blocks into templates and finds them again by name, id or index. The
 * constructor registers the store with the definition reader, whose blocks then reach
 * readSpecialPowerBlock through a plain function. That method parses into a local definition
 * filled with starting values, then stores it as a new base template or as the newest override of
 * an existing one. Lookups return the base template, whose getters read its last override. Entries
 * made while a map loads are marked temporary, and reset works from those marks.
 */
#include "GameEngine/Common/RTS/SpecialPower.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"

#include <cstddef>

// A name's position is the number stored for the "Enum" field, so moving a name changes the type
// it reads as; a new one goes just before the null.
const char* const SpecialPowerTypeNames[] = {
    "SPECIAL_INVALID",
    "SPECIAL_DAISY_CUTTER",
    "SPECIAL_PARADROP_AMERICA",
    "SPECIAL_CARPET_BOMB",
    "SPECIAL_CLUSTER_MINES",
    "SPECIAL_EMP_PULSE",
    "SPECIAL_NAPALM_STRIKE",
    "SPECIAL_CASH_HACK",
    "SPECIAL_NEUTRON_MISSILE",
    "SPECIAL_SPY_SATELLITE",
    "SPECIAL_DEFECTOR",
    "SPECIAL_TERROR_CELL",
    "SPECIAL_AMBUSH",
    "SPECIAL_BLACK_MARKET_NUKE",
    "SPECIAL_ANTHRAX_BOMB",
    "SPECIAL_SCUD_STORM",
    "SPECIAL_DEMORALIZE_OBSOLETE",
    "SPECIAL_CRATE_DROP",
    "SPECIAL_A10_THUNDERBOLT_STRIKE",
    "SPECIAL_DETONATE_DIRTY_NUKE",
    "SPECIAL_ARTILLERY_BARRAGE",
    "SPECIAL_MISSILE_DEFENDER_LASER_GUIDED_MISSILES",
    "SPECIAL_REMOTE_CHARGES",
    "SPECIAL_TIMED_CHARGES",
    "SPECIAL_HELIX_NAPALM_BOMB",
    "SPECIAL_HACKER_DISABLE_BUILDING",
    "SPECIAL_TANKHUNTER_TNT_ATTACK",
    "SPECIAL_BLACKLOTUS_CAPTURE_BUILDING",
    "SPECIAL_BLACKLOTUS_DISABLE_VEHICLE_HACK",
    "SPECIAL_BLACKLOTUS_STEAL_CASH_HACK",
    "SPECIAL_INFANTRY_CAPTURE_BUILDING",
    "SPECIAL_RADAR_VAN_SCAN",
    "SPECIAL_SPY_DRONE",
    "SPECIAL_DISGUISE_AS_VEHICLE",
    "SPECIAL_BOOBY_TRAP",
    "SPECIAL_REPAIR_VEHICLES",
    "SPECIAL_PARTICLE_UPLINK_CANNON",
    "SPECIAL_CASH_BOUNTY",
    "SPECIAL_CHANGE_BATTLE_PLANS",
    "SPECIAL_CIA_INTELLIGENCE",
    "SPECIAL_CLEANUP_AREA",
    "SPECIAL_LAUNCH_BAIKONUR_ROCKET",
    "SPECIAL_SPECTRE_GUNSHIP",
    "SPECIAL_GPS_SCRAMBLER",
    "SPECIAL_FRENZY",
    "SPECIAL_SNEAK_ATTACK",
    "SPECIAL_CHINA_CARPET_BOMB",
    "EARLY_SPECIAL_CHINA_CARPET_BOMB",
    "SPECIAL_LEAFLET_DROP",
    "EARLY_SPECIAL_LEAFLET_DROP",
    "EARLY_SPECIAL_FRENZY",
    "SPECIAL_COMMUNICATIONS_DOWNLOAD",
    "EARLY_SPECIAL_REPAIR_VEHICLES",
    "SPECIAL_TANK_PARADROP",
    "SUPW_SPECIAL_PARTICLE_UPLINK_CANNON",
    "AIRF_SPECIAL_DAISY_CUTTER",
    "NUKE_SPECIAL_CLUSTER_MINES",
    "NUKE_SPECIAL_NEUTRON_MISSILE",
    "AIRF_SPECIAL_A10_THUNDERBOLT_STRIKE",
    "AIRF_SPECIAL_SPECTRE_GUNSHIP",
    "INFA_SPECIAL_PARADROP_AMERICA",
    "SLTH_SPECIAL_GPS_SCRAMBLER",
    "AIRF_SPECIAL_CARPET_BOMB",
    "SUPR_SPECIAL_CRUISE_MISSILE",
    "LAZR_SPECIAL_PARTICLE_UPLINK_CANNON",
    "SUPW_SPECIAL_NEUTRON_MISSILE",
    "SPECIAL_BATTLESHIP_BOMBARDMENT",
    nullptr,
};
// The extra one is the closing null. This catches a missing or surplus name, but not two names
// that changed places.
static_assert(sizeof(SpecialPowerTypeNames) / sizeof(SpecialPowerTypeNames[0]) == SPECIALPOWER_COUNT + 1);

const char* const AcademyClassificationTypeNames[] = {"ACT_NONE", "ACT_UPGRADE_RADAR", "ACT_SUPERPOWER", nullptr};

namespace {

// Offsets count from the start of SpecialPowerDefinition, so parseFields must be given a
// definition and not the template that holds it.
#define POWER_FIELD(member) static_cast<int32_t>(offsetof(SpecialPowerDefinition, member))

// The third column is the name list for parseNameIndex. The id and name have no row, so a block
// can't set them; readSpecialPowerBlock does.
const FieldParse SpecialPowerFields[] = {
    {"ReloadTime", INI::parseMillisecondsToFrames, nullptr, POWER_FIELD(reloadTime)},
    {"RequiredScience", INI::parseScience, nullptr, POWER_FIELD(requiredScience)},
    {"InitiateSound", INI::parseAudioEvent, nullptr, POWER_FIELD(initiateSound)},
    {"InitiateAtLocationSound", INI::parseAudioEvent, nullptr, POWER_FIELD(initiateAtLocationSound)},
    {"PublicTimer", INI::parseBool, nullptr, POWER_FIELD(publicTimer)},
    {"Enum", INI::parseNameIndex, SpecialPowerTypeNames, POWER_FIELD(type)},
    {"DetectionTime", INI::parseMillisecondsToFrames, nullptr, POWER_FIELD(detectionTime)},
    {"SharedSyncedTimer", INI::parseBool, nullptr, POWER_FIELD(sharedSyncedTimer)},
    {"ViewObjectDuration", INI::parseMillisecondsToFrames, nullptr, POWER_FIELD(viewObjectDuration)},
    {"ViewObjectRange", INI::parseReal, nullptr, POWER_FIELD(viewObjectRange)},
    {"RadiusCursorRadius", INI::parseReal, nullptr, POWER_FIELD(radiusCursorRadius)},
    {"ShortcutPower", INI::parseBool, nullptr, POWER_FIELD(shortcutPower)},
    {"AcademyClassify", INI::parseNameIndex, AcademyClassificationTypeNames, POWER_FIELD(academyClassify)},
    {nullptr, nullptr, nullptr, 0},
};

#undef POWER_FIELD

// An ordinary entry of the store: templates read before it start from the member defaults instead,
// for example a detection time of 300 frames.
constexpr const char* DefaultTemplateName = "DefaultSpecialPower";

void readSpecialPower(INI& ini, void* store)
{
    static_cast<SpecialPowerStore*>(store)->readSpecialPowerBlock(ini);
}

} // namespace

const FieldParse* SpecialPowerDefinition::getFieldParse()
{
    return SpecialPowerFields;
}

SpecialPowerStore::SpecialPowerStore()
{
    installDefinitionStore(TheSpecialPowerStore, SlotRule::ALWAYS, this, {{"SpecialPower", &readSpecialPower}},
                           DefinitionKind::SPECIAL_POWER, this);
}

SpecialPowerStore::~SpecialPowerStore()
{
    // Unregistered first, so that no lookup can reach a template the loop below has deleted.
    removeDefinitionStore(TheSpecialPowerStore, this, "SpecialPower", DefinitionKind::SPECIAL_POWER, this);
    for (SpecialPowerTemplate* power : m_templates)
        delete power; // and its overrides, each through its pool
}

void SpecialPowerStore::reset()
{
    removeTemporaryEntries(m_templates);
}

// An override starts as a copy of the entry, name included, so the name read through the last
// override is still the base's own.
SpecialPowerTemplate* SpecialPowerStore::findBaseTemplate(const AsciiString& name) const
{
    for (SpecialPowerTemplate* power : m_templates)
        if (power->getName() == name)
            return power;
    return nullptr;
}

const SpecialPowerTemplate* SpecialPowerStore::findTemplate(const AsciiString& name) const
{
    return findBaseTemplate(name);
}

// Ids are counted up from 1, so 0, the id of a definition not yet stored, finds nothing.
const SpecialPowerTemplate* SpecialPowerStore::findTemplateById(uint32_t id) const
{
    for (const SpecialPowerTemplate* power : m_templates)
        if (power->getID() == id)
            return power;
    return nullptr;
}

const SpecialPowerTemplate* SpecialPowerStore::templateAt(int32_t index) const
{
    if (index < 0 || index >= templateCount())
        return nullptr;
    return m_templates[static_cast<std::size_t>(index)];
}

const void* SpecialPowerStore::findByName(const AsciiString& name) const
{
    return findTemplate(name);
}

void SpecialPowerStore::readSpecialPowerBlock(INI& ini)
{
    const AsciiString name = ini.nextToken();
    SpecialPowerTemplate* existing = findBaseTemplate(name);
    const bool overriding = ini.getLoadMode() == INI_LOAD_OVERRIDE;
    if (existing != nullptr && !overriding)
        throw ERROR_BAD_INI; // a special power may be defined once

    // The block is read aside, so a block that fails leaves the store (and the ids) as they were.
    SpecialPowerDefinition definition;
    // A second override starts from the first, so a block changes just the fields it names.
    if (existing != nullptr) {
        definition = existing->finalOverride()->definition(); // the id and name included
    } else if (const SpecialPowerTemplate* defaults = findBaseTemplate(AsciiString(DefaultTemplateName))) {
        definition = defaults->definition();
    }
    ini.parseFields(&definition, SpecialPowerDefinition::getFieldParse());
    // The number is taken only once parsing has succeeded: with a last id of 4, a block that
    // throws uses none and the next new template gets 5. Both values also replace those copied
    // from the default template.
    if (existing == nullptr) {
        definition.id = ++m_lastId;
        definition.name = name;
    }

    auto* power = new SpecialPowerTemplate; // from the "SpecialPowerTemplate" pool
    power->definition() = std::move(definition);
    // Has to cover both branches below, since a map's new templates and its overrides must both go
    // at reset.
    if (overriding)
        power->markAsTemporary();
    // An override hangs on its base and isn't listed itself, so it changes neither the template
    // count nor any index.
    if (existing != nullptr)
        existing->appendOverride(power);
    else
        m_templates.push_back(power);
}
