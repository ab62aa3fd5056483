#pragma once
// DieMuxData: the die conditions that die-capable module data embed, deciding which deaths start
// the module. Its field table (fieldParseTable) is chained by the owning data class's builder at the
// position of this member:
//   DeathTypes       death types that trigger the module; ALL, NONE, +name, -name; default all
//   VeterancyLevels  veterancy levels of the dying object that trigger it; same rules; default all
//   ExemptStatus     object status bits any of which keep the module quiet; default none
//   RequiredStatus   object status bits all of which the object must have; default none
// Death type d is bit (d - 1) mod 32 of its mask (NORMAL is bit 31), veterancy levels likewise;
// status bit i is the object status name at index i.

#include "GameEngine/Common/INI/FieldParse.h"

#include <cstdint>

class INI;

class DieMuxData {
public:
    static constexpr uint32_t ALL_DEATH_TYPES = 0xFFFFFFFFu;
    static constexpr uint32_t ALL_VETERANCY_LEVELS = 0xFFFFFFFFu;

    DieMuxData() = default;

    // The die-condition rows, with offsets inside this class.
    static const FieldParse* fieldParseTable();

    uint32_t getDeathTypes() const { return m_deathTypes; }
    uint32_t getVeterancyLevels() const { return m_veterancyLevels; }
    uint64_t getExemptStatus() const { return m_exemptStatus; }
    uint64_t getRequiredStatus() const { return m_requiredStatus; }

private:
    uint32_t m_deathTypes = ALL_DEATH_TYPES;
    uint32_t m_veterancyLevels = ALL_VETERANCY_LEVELS;
    uint64_t m_exemptStatus = 0;
    uint64_t m_requiredStatus = 0;
};
