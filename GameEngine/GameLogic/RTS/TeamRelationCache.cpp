// The flat table of relations between teams.

#include "GameEngine/GameLogic/RTS/TeamRelationCache.h"

#include "GameEngine/GameLogic/RTS/GameTeam.h"

#include <algorithm>
#include <vector>

namespace {

// Owns the memory that the raw pointers in s_table refer to. Resizing cells or rowGenerations may
// move that memory, so enroll sets both pointers again right after it does so.
struct RelationCacheStore {
    std::vector<const GameTeam*> teams; // by slot; null for a free slot
    std::vector<int32_t> freeSlots;
    std::vector<int8_t> cells;
    std::vector<uint32_t> rowGenerations;
};

RelationCacheStore& relationCacheStore()
{
    // Never destroyed: teams of objects that outlive the statics give their slots back too.
    static RelationCacheStore* const store = new RelationCacheStore();
    return *store;
}

} // namespace

int32_t TeamRelationCache::enroll(const GameTeam& team)
{
    RelationCacheStore& store = relationCacheStore();
    int32_t slot = 0;
    if (!store.freeSlots.empty()) {
        // The lowest free slot, so that slots stay dense.
        const auto lowest = std::min_element(store.freeSlots.begin(), store.freeSlots.end());
        slot = *lowest;
        store.freeSlots.erase(lowest);
        store.teams[static_cast<std::size_t>(slot)] = &team;
    } else {
        slot = static_cast<int32_t>(store.teams.size());
        store.teams.push_back(&team);
    }
    // The stride starts at 64 and doubles: the 65th slot makes it 128, with 128 * 128 = 16384
    // cells. A new stride moves the cells of every row but the first, so nothing is carried over.
    // The zeroed row stamps differ from the current generation, which is never 0 at a lookup, so
    // each row is filled again when first read.
    if (store.teams.size() > s_table.stride) {
        s_table.stride = std::max<std::size_t>(64, s_table.stride * 2);
        store.cells.assign(s_table.stride * s_table.stride, static_cast<int8_t>(NEUTRAL));
        store.rowGenerations.assign(s_table.stride, 0);
        s_table.cells = store.cells.data();
        s_table.rowGenerations = store.rowGenerations.data();
    }
    invalidate();
    return slot;
}

void TeamRelationCache::leave(int32_t slot)
{
    RelationCacheStore& store = relationCacheStore();
    if (slot < 0 || static_cast<std::size_t>(slot) >= store.teams.size() ||
        store.teams[static_cast<std::size_t>(slot)] == nullptr)
        return;
    // The entry is nulled, not erased, because the other teams keep their slot numbers. The null
    // also makes a second leave of this slot return early, so it cannot enter freeSlots twice.
    store.teams[static_cast<std::size_t>(slot)] = nullptr;
    store.freeSlots.push_back(slot);
    invalidate();
}

void TeamRelationCache::fillRow(int32_t row)
{
    const RelationCacheStore& store = relationCacheStore();
    const GameTeam* from = store.teams[static_cast<std::size_t>(row)];
    int8_t* cells = s_table.cells + static_cast<std::size_t>(row) * s_table.stride;
    for (std::size_t column = 0; column < store.teams.size(); ++column)
        if (const GameTeam* to = store.teams[column]; to != nullptr && from != nullptr)
            cells[column] = static_cast<int8_t>(from->computeRelationWithTeam(to));
    s_table.rowGenerations[row] = s_table.generation;
}

void TeamRelationCache::restartGenerations()
{
    // After the counter wraps, an old stamp could equal a new generation and pass off a stale row
    // as current. Stamps of 0 with a restart at 1 rule that out.
    std::fill(s_table.rowGenerations, s_table.rowGenerations + s_table.stride, 0u);
    s_table.generation = 1;
}
