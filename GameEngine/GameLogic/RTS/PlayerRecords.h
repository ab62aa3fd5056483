#pragma once
// Small records a player embeds or owns: the handicap factors of its build costs and times, the
// mission counters, the combined bonuses of its active battle plans and a kind-of production change.
// Also the kind-of mask transfer by names that the battle plans and the production changes use.
//
// Logic thread only.

#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ProductionPrerequisite.h"
#include "GameEngine/Settings/Snapshot.h"

#include <array>
#include <cstdint>

class NameKeyDictionary;
class ThingTemplate;
class Xfer;

// Factors of a player's build costs and times: one for structures, one for everything else. Not
// saved: a loaded game reads them again from its sides.
class Handicap {
public:
    Handicap() { init(); }
    // Every factor 1.0.
    void init() { m_values.fill(1.0f); }
    // The keys "HANDICAP_BUILDCOST_GENERIC" .. "HANDICAP_BUILDTIME_BUILDINGS" that the entry holds
    // replace their factors; the others stay.
    void readFromDict(const NameKeyDictionary& entry);
    // The factor of that type for the thing (a STRUCTURE reads the buildings' factor).
    float getHandicap(HandicapType type, const ThingTemplate& thing) const;
    float value(HandicapType type, bool buildings) const { return m_values[index(type, buildings)]; }

private:
    static std::size_t index(HandicapType type, bool buildings)
    {
        return static_cast<std::size_t>(type) * 2 + (buildings ? 1 : 0);
    }
    std::array<float, 4> m_values{};
};

// Per-player mission counters; no operation counts them yet. Save block version 1: the first table
// (64 raw bytes), the first counter, the second table (64 raw bytes), the second counter.
class MissionStats : public ::Snapshot {
public:
    void init() { *this = MissionStats(); }
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    std::array<uint32_t, 16> m_firstTable{};
    uint32_t m_firstCount = 0;
    std::array<uint32_t, 16> m_secondTable{};
    uint32_t m_secondCount = 0;
};

// The combined bonuses of a player's active battle plans.
struct BattlePlanBonuses {
    float armorScalar = 1.0f;
    int32_t bombardment = 0;
    int32_t searchAndDestroy = 0;
    int32_t holdTheLine = 0;
    float sightRangeScalar = 1.0f;
    KindOfMaskType validKindOf;
    KindOfMaskType invalidKindOf;

    // In the order of the player's save and checksum: armour, sight, the three plan values, the two
    // masks by names.
    void xferValues(Xfer& xfer);
    bool operator==(const BattlePlanBonuses&) const = default;
};

// A cost change for every production of some kinds, shared by the sources that asked for it.
struct KindOfPercentProductionChange {
    KindOfMaskType kindOf;
    float percent = 0.0f;
    uint32_t references = 0;
};

// A kind-of mask by names: version byte 1; save: the number of set bits (int32) and the name of each
// (lowest bit first); load: a count and that many names matched without regard to case, a name not
// in the kind-of list throwing XFER_STATUS_READ_FAILED; checksum: the raw mask.
void xferKindOfMaskByNames(Xfer& xfer, KindOfMaskType& mask);
