#pragma once
// Small records a player embeds or owns: the handicap factors of its build costs and times, the
// mission counters, the combined bonuses of its active battle plans and a kind-of production change.
// Also the kind-of mask transfer by names that the battle plans and the production changes use.
//
// Logic thread only.

#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ProductionPrerequisite.h"
#include "GameEngine/GameLogic/RTS/TeamRelationCache.h"
#include "GameEngine/Settings/Snapshot.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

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
// Pooled: a strategy building owns one and hands it to its player's battle-plan counts.
struct BattlePlanBonuses : public MemoryPoolObject {
    MEMORY_POOL_GLUE(BattlePlanBonuses)
public:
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
    // The bonuses that undo these: the scalars' reciprocals (at least 0.01 in the divisor) and
    // `planOff` for every plan value that is set.
    BattlePlanBonuses inverse(int32_t planOff) const;
    bool operator==(const BattlePlanBonuses& other) const;
};

// A cost change for every production of some kinds, shared by the sources that asked for it.
struct KindOfPercentProductionChange {
    KindOfMaskType kindOf;
    float percent = 0.0f;
    uint32_t references = 0;
};

// A player's relationship overrides toward the sixteen players, by player index (a fixed table: the
// relation of an object to another is asked for every pair of a scan). Iteration is by index. Every
// change marks the table of relations between teams stale, as does every change of the table below.
class PlayerRelationTable {
public:
    PlayerRelationTable() { m_values.fill(ABSENT); }
    // Indices outside 0..15 are ignored.
    void set(int32_t index, int32_t relation)
    {
        if (index < 0 || index >= 16)
            return;
        TeamRelationCache::invalidate();
        if (m_values[static_cast<std::size_t>(index)] == ABSENT)
            ++m_count;
        m_values[static_cast<std::size_t>(index)] = static_cast<int8_t>(relation);
    }
    // The relation toward the player of that index; `fallback` when there is none.
    int32_t get(int32_t index, int32_t fallback) const
    {
        if (index < 0 || index >= 16 || m_values[static_cast<std::size_t>(index)] == ABSENT)
            return fallback;
        return m_values[static_cast<std::size_t>(index)];
    }
    bool empty() const { return m_count == 0; }
    int32_t size() const { return m_count; }
    void clear()
    {
        TeamRelationCache::invalidate();
        *this = PlayerRelationTable();
    }
    template <typename Visit>
    void forEach(Visit&& visit) const
    {
        for (int32_t index = 0; index < 16; ++index)
            if (m_values[static_cast<std::size_t>(index)] != ABSENT)
                visit(index, static_cast<int32_t>(m_values[static_cast<std::size_t>(index)]));
    }

private:
    static constexpr int8_t ABSENT = -1;
    std::array<int8_t, 16> m_values{};
    int32_t m_count = 0;
};

// A player's relationship overrides toward teams, by team id in ascending order (a sorted array:
// lookups touch one block of memory).
class TeamRelationTable {
public:
    void set(uint32_t id, int32_t relation)
    {
        TeamRelationCache::invalidate();
        const auto at = lowerBound(id);
        if (at != m_entries.end() && at->first == id)
            at->second = relation;
        else
            m_entries.insert(at, {id, relation});
    }
    // The relation toward that team; `fallback` when there is none.
    int32_t get(uint32_t id, int32_t fallback) const
    {
        const auto at =
            std::lower_bound(m_entries.begin(), m_entries.end(), id,
                             [](const std::pair<uint32_t, int32_t>& entry, uint32_t key) { return entry.first < key; });
        return at != m_entries.end() && at->first == id ? at->second : fallback;
    }
    // True when there was an entry.
    bool erase(uint32_t id)
    {
        TeamRelationCache::invalidate();
        const auto at = lowerBound(id);
        if (at == m_entries.end() || at->first != id)
            return false;
        m_entries.erase(at);
        return true;
    }
    bool empty() const { return m_entries.empty(); }
    std::size_t size() const { return m_entries.size(); }
    void clear()
    {
        TeamRelationCache::invalidate();
        m_entries.clear();
    }
    const std::vector<std::pair<uint32_t, int32_t>>& entries() const { return m_entries; }

private:
    std::vector<std::pair<uint32_t, int32_t>>::iterator lowerBound(uint32_t id)
    {
        return std::lower_bound(
            m_entries.begin(), m_entries.end(), id,
            [](const std::pair<uint32_t, int32_t>& entry, uint32_t key) { return entry.first < key; });
    }
    std::vector<std::pair<uint32_t, int32_t>> m_entries;
};

// A kind-of mask by names: version byte 1; save: the number of set bits (int32) and the name of each
// (lowest bit first); load: a count and that many names matched without regard to case, a name not
// in the kind-of list throwing XFER_STATUS_READ_FAILED; checksum: the raw mask.
void xferKindOfMaskByNames(Xfer& xfer, KindOfMaskType& mask);
