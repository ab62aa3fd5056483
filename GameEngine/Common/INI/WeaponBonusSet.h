#pragma once
// Weapon bonuses: the multipliers that weapon-bonus conditions (garrisoned, veteran, battle plans...)
// put on a shot's damage, radius, range, rate of fire and pre-attack delay.
//
// A WeaponBonusSet is a 27 x 5 table of factors, one row per condition, every entry 1.0 when made.
// The global data owns the global set (GameData "WeaponBonus" lines); a weapon template owns an
// extra set once its block has a "WeaponBonus" line. The bonuses of all active conditions add their
// percentages: two conditions of 150 % damage give a factor of 2.0, not 2.25.

#include "GameEngine/Common/System/MemoryPoolObject.h"

#include <cstdint>

class INI;

enum WeaponBonusConditionType : int32_t {
    WEAPONBONUSCONDITION_INVALID = -1,
    WEAPONBONUSCONDITION_GARRISONED = 0,
    WEAPONBONUSCONDITION_HORDE,
    WEAPONBONUSCONDITION_CONTINUOUS_FIRE_MEAN,
    WEAPONBONUSCONDITION_CONTINUOUS_FIRE_FAST,
    WEAPONBONUSCONDITION_NATIONALISM,
    WEAPONBONUSCONDITION_PLAYER_UPGRADE,
    WEAPONBONUSCONDITION_DRONE_SPOTTING,
    WEAPONBONUSCONDITION_DEMORALIZED_OBSOLETE,
    WEAPONBONUSCONDITION_ENTHUSIASTIC,
    WEAPONBONUSCONDITION_VETERAN,
    WEAPONBONUSCONDITION_ELITE,
    WEAPONBONUSCONDITION_HERO,
    WEAPONBONUSCONDITION_BATTLEPLAN_BOMBARDMENT,
    WEAPONBONUSCONDITION_BATTLEPLAN_HOLDTHELINE,
    WEAPONBONUSCONDITION_BATTLEPLAN_SEARCHANDDESTROY,
    WEAPONBONUSCONDITION_SUBLIMINAL,
    WEAPONBONUSCONDITION_SOLO_HUMAN_EASY,
    WEAPONBONUSCONDITION_SOLO_HUMAN_NORMAL,
    WEAPONBONUSCONDITION_SOLO_HUMAN_HARD,
    WEAPONBONUSCONDITION_SOLO_AI_EASY,
    WEAPONBONUSCONDITION_SOLO_AI_NORMAL,
    WEAPONBONUSCONDITION_SOLO_AI_HARD,
    WEAPONBONUSCONDITION_TARGET_FAERIE_FIRE,
    WEAPONBONUSCONDITION_FANATICISM,
    WEAPONBONUSCONDITION_FRENZY_ONE,
    WEAPONBONUSCONDITION_FRENZY_TWO,
    WEAPONBONUSCONDITION_FRENZY_THREE,
    WEAPONBONUSCONDITION_COUNT
};

// Bit i of a condition mask is condition i.
using WeaponBonusConditionFlags = uint32_t;

enum WeaponBonusField : int32_t {
    WEAPONBONUSFIELD_DAMAGE = 0,
    WEAPONBONUSFIELD_RADIUS,
    WEAPONBONUSFIELD_RANGE,
    WEAPONBONUSFIELD_RATE_OF_FIRE,
    WEAPONBONUSFIELD_PRE_ATTACK,
    WEAPONBONUSFIELD_COUNT
};

// Names in index order, null-ended; looked up ignoring case.
extern const char* const WeaponBonusConditionNames[WEAPONBONUSCONDITION_COUNT + 1];
extern const char* const WeaponBonusFieldNames[WEAPONBONUSFIELD_COUNT + 1];

// The factors that apply to one shot, each 1.0 without bonus.
class WeaponBonus {
public:
    float getField(WeaponBonusField field) const { return m_field[field]; }
    void setField(WeaponBonusField field, float value) { m_field[field] = value; }
    void clear();

private:
    float m_field[WEAPONBONUSFIELD_COUNT] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
};

class WeaponBonusSet : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(WeaponBonusSet, "WeaponBonusSet")

public:
    WeaponBonusSet(); // every entry 1.0
    WeaponBonusSet(const WeaponBonusSet&) = default;
    WeaponBonusSet& operator=(const WeaponBonusSet&) = default;

    float getEntry(WeaponBonusConditionType condition, WeaponBonusField field) const
    {
        return m_entry[condition][field];
    }
    void setEntry(WeaponBonusConditionType condition, WeaponBonusField field, float factor)
    {
        m_entry[condition][field] = factor;
    }

    // Reads one "WeaponBonus" line: condition name, field name, percent ("150%" or "150"), the names
    // ignoring case. Unknown names and a missing value are ERROR_BAD_INI; the entry changes only when
    // the whole line has read.
    void parseLine(INI& ini);

    // Field parser of a `WeaponBonusSet` member: one line into it (parseLine).
    static void parseWeaponBonusSet(INI& ini, void* instance, void* store, const void* userData);

    // For every condition bit set in `conditions`, from bit 0 upwards, adds (factor - 1) to each
    // field of `bonus`. Bits 27 to 31 name no condition and are ignored.
    void appendBonuses(WeaponBonusConditionFlags conditions, WeaponBonus& bonus) const;

private:
    float m_entry[WEAPONBONUSCONDITION_COUNT][WEAPONBONUSFIELD_COUNT];
};
