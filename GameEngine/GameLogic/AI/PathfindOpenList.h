#pragma once
// The path search's open list: records by total cost, lowest first, and in the order they came
// among equal costs. A bucket per cost (the costs are 16 bits) holds its records in a list, and
// two levels of bits say which buckets hold any, so a push, a removal and a pop each take a few
// steps whatever the list's length. Records name their entry by its slot, which they keep in
// PathfindCellInfo::openSlot.
//
// Logic thread only.

#include "GameEngine/GameLogic/AI/PathfindCell.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

class PathfindOpenList {
public:
    // `capacity` entries at most (below NO_SLOT).
    explicit PathfindOpenList(std::size_t capacity);
    PathfindOpenList(const PathfindOpenList&) = delete;
    PathfindOpenList& operator=(const PathfindOpenList&) = delete;

    static constexpr uint16_t NO_SLOT = PathfindCellInfo::NOT_OPEN;

    bool empty() const { return m_count == 0; }
    bool full() const { return m_count >= m_slots.size(); }
    // Adds the record at `cost`, behind every entry of that cost; the list must not be full.
    // Returns the entry's slot.
    uint16_t push(PathfindCellInfo* info, uint16_t cost);
    // The first entry of the lowest cost, or null.
    PathfindCellInfo* best()
    {
        if (m_count == 0)
            return nullptr;
        m_lowest = lowestBucketFrom(m_lowest);
        return m_slots[m_buckets[m_lowest].first].info;
    }
    // Takes out the entry best() names, or null.
    PathfindCellInfo* popBest()
    {
        PathfindCellInfo* info = best();
        if (info != nullptr)
            unlink(m_buckets[m_lowest].first);
        return info;
    }
    // Takes out the entry of `slot` when it holds `info`; false otherwise.
    bool remove(uint16_t slot, const PathfindCellInfo* info)
    {
        if (slot >= m_slotsInUse || m_slots[slot].info != info)
            return false;
        unlink(slot);
        return true;
    }
    // Calls `visit(info)` for every entry (in no particular order).
    template <typename Visit>
    void forEach(Visit&& visit) const
    {
        for (std::size_t slot = 0; slot < m_slotsInUse; ++slot)
            if (m_slots[slot].info != nullptr)
                visit(m_slots[slot].info);
    }
    // Takes out every entry.
    void clear();

private:
    static constexpr std::size_t BUCKETS = 0x10000;
    static constexpr std::size_t WORDS = BUCKETS / 64;
    struct Slot {
        PathfindCellInfo* info = nullptr; // null while the slot is free
        uint16_t previous = NO_SLOT;
        uint16_t next = NO_SLOT; // of a free slot: the next free one
        uint16_t cost = 0;
    };
    struct Bucket {
        uint16_t first = NO_SLOT;
        uint16_t last = NO_SLOT;
    };

    void unlink(uint16_t slot);
    // The lowest bucket at or above `from` that holds entries; there is one.
    uint32_t lowestBucketFrom(uint32_t from) const
    {
        std::size_t word = from / 64;
        if (const uint64_t bits = m_filled[word] & (~uint64_t{0} << (from % 64)); bits != 0)
            return static_cast<uint32_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
        ++word;
        std::size_t group = word / 64;
        uint64_t words = m_filledWords[group] & (~uint64_t{0} << (word % 64));
        while (words == 0)
            words = m_filledWords[++group];
        word = group * 64 + static_cast<std::size_t>(std::countr_zero(words));
        return static_cast<uint32_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(m_filled[word])));
    }

    std::vector<Slot> m_slots;
    uint16_t m_freeSlot = NO_SLOT; // the first of the free slots below m_slotsInUse
    std::size_t m_slotsInUse = 0;  // slots at or past this one were never taken since the last clear
    std::size_t m_count = 0;
    std::vector<Bucket> m_buckets;
    // A bit per bucket that holds entries, and a bit per word of those that has one set.
    std::vector<uint64_t> m_filled;
    std::array<uint64_t, WORDS / 64> m_filledWords{};
    // At or below the lowest bucket that holds entries.
    uint32_t m_lowest = BUCKETS - 1;
};
