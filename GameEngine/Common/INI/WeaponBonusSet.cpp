/*
 * Turns text lines into a table of bonus factors and sums the rows of the active conditions into
 * one shot's factors. parseLine looks both names up to find row and column and overwrites that
 * entry, so a repeated line replaces the earlier one; appendBonuses only reads the table.
 */
#include "GameEngine/Common/INI/WeaponBonusSet.h"

#include "GameEngine/Common/INI/INI.h"

// A name's position is its table row and its bit in a condition mask, so the order must match
// WeaponBonusConditionType.
const char* const WeaponBonusConditionNames[WEAPONBONUSCONDITION_COUNT + 1] = {
    "GARRISONED",
    "HORDE",
    "CONTINUOUS_FIRE_MEAN",
    "CONTINUOUS_FIRE_FAST",
    "NATIONALISM",
    "PLAYER_UPGRADE",
    "DRONE_SPOTTING",
    "DEMORALIZED_OBSOLETE",
    "ENTHUSIASTIC",
    "VETERAN",
    "ELITE",
    "HERO",
    "BATTLEPLAN_BOMBARDMENT",
    "BATTLEPLAN_HOLDTHELINE",
    "BATTLEPLAN_SEARCHANDDESTROY",
    "SUBLIMINAL",
    "SOLO_HUMAN_EASY",
    "SOLO_HUMAN_NORMAL",
    "SOLO_HUMAN_HARD",
    "SOLO_AI_EASY",
    "SOLO_AI_NORMAL",
    "SOLO_AI_HARD",
    "TARGET_FAERIE_FIRE",
    "FANATICISM",
    "FRENZY_ONE",
    "FRENZY_TWO",
    "FRENZY_THREE",
    nullptr,
};

const char* const WeaponBonusFieldNames[WEAPONBONUSFIELD_COUNT + 1] = {
    "DAMAGE", "RADIUS", "RANGE", "RATE_OF_FIRE", "PRE_ATTACK", nullptr,
};

// Resets to 1.0 and not 0, because appendBonuses adds only a factor's difference from 1.
void WeaponBonus::clear()
{
    for (float& value : m_field)
        value = 1.0f;
}

WeaponBonusSet::WeaponBonusSet()
{
    for (auto& row : m_entry)
        for (float& value : row)
            value = 1.0f;
}

void WeaponBonusSet::parseLine(INI& ini)
{
    const int32_t condition = INI::lookupNameIndex(ini.nextToken(), WeaponBonusConditionNames);
    const int32_t field = INI::lookupNameIndex(ini.nextToken(), WeaponBonusFieldNames);
    const float factor = INI::scanPercentToken(ini.nextToken(ini.percentSeparators()));
    m_entry[condition][field] = factor;
}

void WeaponBonusSet::parseWeaponBonusSet(INI& ini, void* /*instance*/, void* store, const void* /*userData*/)
{
    static_cast<WeaponBonusSet*>(store)->parseLine(ini);
}

void WeaponBonusSet::appendBonuses(WeaponBonusConditionFlags conditions, WeaponBonus& bonus) const
{
    for (int condition = 0; condition < WEAPONBONUSCONDITION_COUNT; ++condition) {
        if ((conditions & (1u << condition)) == 0)
            continue;
        for (int field = 0; field < WEAPONBONUSFIELD_COUNT; ++field) {
            const auto which = static_cast<WeaponBonusField>(field);
            // Starting from 1.0, factors 1.25 and 0.5 give 1.25 and then 0.75; an entry left at
            // 1.0 adds nothing.
            bonus.setField(which, bonus.getField(which) + m_entry[condition][field] - 1.0f);
        }
    }
}
