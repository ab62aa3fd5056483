/*
 * Keeps the entries in a fixed array of slots, linked by index into one list per cost, with freed
 * slots chained for reuse. Push and unlink must keep the lists, both bit levels and the count in
 * step, since best() finds its bucket from the bits alone.
 */
#include "GameEngine/GameLogic/AI/PathfindOpenList.h"

#include <algorithm>

PathfindOpenList::PathfindOpenList(std::size_t capacity)
    : m_slots(std::min<std::size_t>(capacity, NO_SLOT)), m_buckets(BUCKETS), m_filled(WORDS, 0)
{}

uint16_t PathfindOpenList::push(PathfindCellInfo* info, uint16_t cost)
{
    uint16_t slot;
    if (m_freeSlot != NO_SLOT) {
        slot = m_freeSlot;
        m_freeSlot = m_slots[slot].next;
    } else {
        slot = static_cast<uint16_t>(m_slotsInUse++);
    }
    Bucket& bucket = m_buckets[cost];
    m_slots[slot] = {info, bucket.last, NO_SLOT, cost};
    if (bucket.last != NO_SLOT) {
        m_slots[bucket.last].next = slot;
    } else {
        bucket.first = slot;
        // Cost 4500 sets bit 20 of m_filled[70], then bit 6 of m_filledWords[1].
        m_filled[cost / 64] |= uint64_t{1} << (cost % 64);
        m_filledWords[cost / 4096] |= uint64_t{1} << (cost / 64 % 64);
    }
    bucket.last = slot;
    // Only pushes lower this bound; unlink leaves it, as best() searches upward from it.
    m_lowest = std::min<uint32_t>(m_lowest, cost);
    ++m_count;
    return slot;
}

void PathfindOpenList::unlink(uint16_t slot)
{
    Slot& entry = m_slots[slot];
    Bucket& bucket = m_buckets[entry.cost];
    if (entry.previous != NO_SLOT)
        m_slots[entry.previous].next = entry.next;
    else
        bucket.first = entry.next;
    if (entry.next != NO_SLOT)
        m_slots[entry.next].previous = entry.previous;
    else
        bucket.last = entry.previous;
    if (bucket.first == NO_SLOT) {
        uint64_t& word = m_filled[entry.cost / 64];
        word &= ~(uint64_t{1} << (entry.cost % 64));
        // The upper bit goes only when no other bucket in the word holds entries.
        if (word == 0)
            m_filledWords[entry.cost / 4096] &= ~(uint64_t{1} << (entry.cost / 64 % 64));
    }
    // The null info makes remove() and forEach() pass over the slot.
    entry = Slot{};
    entry.next = m_freeSlot;
    m_freeSlot = slot;
    --m_count;
}

void PathfindOpenList::clear()
{
    // Visits only slots taken since the last clear, not all 65536 buckets.
    for (std::size_t slot = 0; slot < m_slotsInUse; ++slot) {
        Slot& entry = m_slots[slot];
        if (entry.info != nullptr)
            m_buckets[entry.cost] = Bucket{};
        entry = Slot{};
    }
    // Each step drops the lowest set bit, so only nonzero words are visited.
    for (std::size_t group = 0; group < m_filledWords.size(); ++group)
        for (uint64_t words = m_filledWords[group]; words != 0; words &= words - 1)
            m_filled[group * 64 + static_cast<std::size_t>(std::countr_zero(words))] = 0;
    m_filledWords.fill(0);
    m_freeSlot = NO_SLOT;
    m_slotsInUse = 0;
    m_count = 0;
    m_lowest = BUCKETS - 1;
}
