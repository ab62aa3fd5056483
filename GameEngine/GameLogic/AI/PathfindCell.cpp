/*
 * Keeps the extra records that grid cells borrow and the transitions that decide when a cell takes
 * one or gives it back. A cell stores only a handle, which the pool turns into a record.
 * Obstacles, goal, position and pinned units and the search share one record per cell, so each
 * setter first drops its own claim and then calls releaseInfo, which returns the record once no
 * other claim is left. Changes between holding units and holding none are also reported to the
 * pool's bit map, which has to agree with the unit state in the cells.
 */
#include "GameEngine/GameLogic/AI/PathfindCell.h"

#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"

#include <algorithm>
#include <bit>
#include <functional>

PathfindCellInfoPool::PathfindCellInfoPool() : m_records(POOL_SIZE), m_freeBits((POOL_SIZE + 63) / 64)
{
    // The taken flag starts out true, so this first call clears the records as well as building
    // the free bits and the count.
    releaseAll();
}

void PathfindUnitCells::serve(const PathfindCell* cells, std::size_t count, int32_t columnHeight)
{
    m_cells = cells;
    m_cellCount = cells != nullptr && columnHeight > 0 ? count : 0;
    m_columnHeight = m_cellCount > 0 ? columnHeight : 0;
    // The eight extra bytes let anyAround load a whole word from the last cell's byte. With 100
    // cells there are 13 + 8 = 21 bytes, and a load for cell 99 covers bytes 12 to 19.
    m_bits.assign((m_cellCount + 7) / 8 + sizeof(uint64_t), 0);
    for (std::size_t i = 0; i < m_cellCount; ++i)
        if (cells[i].getUnits() != UNITS_NONE)
            m_bits[i >> 3] = static_cast<uint8_t>(m_bits[i >> 3] | (1u << (i & 7)));
}

void PathfindUnitCells::note(const PathfindCell* cell, bool holds)
{
    // The cell may belong to another array, and std::less gives a total order even for unrelated
    // pointers, which the built-in comparison does not promise.
    const std::less<const PathfindCell*> before;
    if (m_cellCount == 0 || before(cell, m_cells) || !before(cell, m_cells + m_cellCount))
        return;
    const std::size_t i = static_cast<std::size_t>(cell - m_cells);
    const uint8_t bit = static_cast<uint8_t>(1u << (i & 7));
    m_bits[i >> 3] = static_cast<uint8_t>(holds ? m_bits[i >> 3] | bit : m_bits[i >> 3] & ~bit);
}

void PathfindCellInfoPool::releaseAll()
{
    if (m_takenSinceReleaseAll) {
        for (uint32_t handle = 1; handle <= POOL_SIZE; ++handle)
            clear(*record(handle), nullptr, 0, 0);
        for (PathfindCellInfo& info : m_reserve)
            clear(info, nullptr, 0, 0);
        m_takenSinceReleaseAll = false;
    }
    std::fill(m_freeBits.begin(), m_freeBits.end(), ~uint64_t{0});
    // 30,000 records fill 468 words and 48 bits of one more. The unused high bits must stay clear,
    // or allocate would hand out an index past the last record.
    if (POOL_SIZE % 64 != 0)
        m_freeBits.back() = (uint64_t{1} << (POOL_SIZE % 64)) - 1;
    m_lowestFreeWord = 0;
    m_freeCount = POOL_SIZE;
    m_freeReserve.clear();
    // Reserve records are kept for reuse, not freed. With three of them the stack holds 30001 to
    // 30003, and 30003 is taken first.
    for (std::size_t i = 0; i < m_reserve.size(); ++i)
        m_freeReserve.push_back(static_cast<uint32_t>(POOL_SIZE + 1 + i));
    m_reserveInUse = 0;
}

void PathfindCellInfoPool::clear(PathfindCellInfo& info, PathfindCell* cell, int32_t x, int32_t y)
{
    // The assignment below resets everything, so the bits that belong to the record are carried
    // across it.
    const uint16_t kept = info.keptFlags;
    info = PathfindCellInfo{};
    info.keptFlags = kept;
    info.cell = cell;
    // Cells exist only inside the grid, whose sides are at most 2,048 cells.
    info.x = static_cast<int16_t>(x);
    info.y = static_cast<int16_t>(y);
}

uint32_t PathfindCellInfoPool::take(uint32_t handle, PathfindCell* cell, int32_t x, int32_t y)
{
    PathfindCellInfo* info = record(handle);
    clear(*info, cell, x, y);
    // Has to follow clear, which leaves the record marked free.
    info->free = false;
    m_takenSinceReleaseAll = true;
    return handle;
}

uint32_t PathfindCellInfoPool::allocate(PathfindCell* cell, int32_t x, int32_t y)
{
    if (m_freeCount == 0) {
        ++m_failures;
        return 0;
    }
    --m_freeCount;
    // The search ends because the count is above zero only while a free bit exists: held places
    // lower the count but leave their bits set.
    while (m_freeBits[m_lowestFreeWord] == 0)
        ++m_lowestFreeWord;
    uint64_t& word = m_freeBits[m_lowestFreeWord];
    // If word 2 has bit 5 as its lowest set bit, the index is 2 * 64 + 5 = 133 and the handle 134,
    // since handle 0 means none.
    const auto index = static_cast<uint32_t>(m_lowestFreeWord * 64 + static_cast<std::size_t>(std::countr_zero(word)));
    word &= word - 1;
    // The next take is most likely the record after this one: its line is on its way before it is
    // asked for.
    if (index + 1 < static_cast<uint32_t>(POOL_SIZE))
        __builtin_prefetch(&m_records[index + 1], 1);
    return take(index + 1, cell, x, y);
}

bool PathfindCellInfoPool::hold()
{
    if (m_freeCount == 0) {
        ++m_failures;
        return false;
    }
    --m_freeCount;
    return true;
}

void PathfindCellInfoPool::releaseHeld(int32_t count)
{
    m_freeCount += count;
}

uint32_t PathfindCellInfoPool::allocateForObstacle(PathfindCell* cell, int32_t x, int32_t y)
{
    // Falling through to the reserve still adds to the failure count, because allocate counts
    // before it returns 0.
    if (const uint32_t handle = allocate(cell, x, y))
        return handle;
    if (m_freeReserve.empty()) {
        // A deque grown at its end leaves its elements in place, so record pointers obtained
        // earlier stay valid.
        m_reserve.emplace_back();
        m_freeReserve.push_back(static_cast<uint32_t>(POOL_SIZE + m_reserve.size()));
    }
    ++m_reserveInUse;
    const uint32_t handle = m_freeReserve.back();
    m_freeReserve.pop_back();
    return take(handle, cell, x, y);
}

void PathfindCellInfoPool::release(uint32_t handle)
{
    PathfindCellInfo* info = record(handle);
    // A second release of the same handle stops here and cannot raise the free count twice.
    if (info == nullptr || info->free)
        return;
    // A record is cleared when it is taken again; here it is only marked free.
    info->free = true;
    info->cell = nullptr;
    if (handle > POOL_SIZE) {
        m_freeReserve.push_back(handle);
        --m_reserveInUse;
        return;
    }
    const std::size_t word = (handle - 1) / 64;
    m_freeBits[word] |= uint64_t{1} << ((handle - 1) % 64);
    // The marker may only move down here; otherwise allocate, which scans upward, would pass over
    // the freed bit.
    m_lowestFreeWord = std::min(m_lowestFreeWord, word);
    ++m_freeCount;
}

void PathfindCell::setType(PathfindCellType type)
{
    setTypeNibble((m_typeAndUnits & OBSTACLE_HELD) != 0 ? CELL_OBSTACLE : type);
}

void PathfindCell::reset(PathfindCellInfoPool& pool)
{
    // The state is overwritten below without setUnits, so the unit bit has to be dropped here
    // while the old state can still be read.
    if (getUnits() != UNITS_NONE)
        pool.unitCells().note(this, false);
    m_typeAndUnits = CELL_CLEAR;
    m_flags = 0;
    m_layers = 0x10;
    if (m_info != 0) {
        pool.release(m_info);
        m_info = 0;
    }
}

void PathfindCell::releaseInfo(PathfindCellInfoPool& pool)
{
    if (m_info == 0 || getType() == CELL_OBSTACLE || getUnits() != UNITS_NONE || isPinned() ||
        getInfo(pool)->inSearchList())
        return;
    pool.release(m_info);
    m_info = 0;
}

bool PathfindCell::setObstacle(PathfindCellInfoPool& pool, const Object& object, bool isFence, int32_t x, int32_t y)
{
    if (getType() != CELL_CLEAR && getType() != CELL_IMPASSABLE)
        return false;
    const BodyModuleInterface* body = object.getBodyModule();
    if (body != nullptr && body->getDamageState() == BODY_RUBBLE) {
        setTypeNibble(CELL_RUBBLE);
        // The cell may already have a record for a unit or a search; it then survives releaseInfo
        // and only loses its obstacle id.
        if (m_info != 0) {
            getInfo(pool)->obstacleID = INVALID_ID;
            setObstacleHeld(false);
            releaseInfo(pool);
        }
        return true;
    }
    setTypeNibble(CELL_OBSTACLE);
    // A record already borrowed for a unit or search is shared. The reserve guarantees a handle,
    // so the result needs no null test.
    if (m_info == 0)
        m_info = pool.allocateForObstacle(this, x, y);
    static const KindOfType seeThrough = KindOfMaskType::bitOf("CAN_SEE_THROUGH_STRUCTURE");
    PathfindCellInfo* info = getInfo(pool);
    info->obstacleID = object.getID();
    setObstacleHeld(object.getID() != INVALID_ID);
    info->obstacleIsFence = isFence;
    info->obstacleCanSeeThrough = object.hasKindOf(seeThrough);
    return true;
}

bool PathfindCell::removeObstacle(PathfindCellInfoPool& pool, ObjectID id)
{
    // Rubble stores no obstacle id, so it is cleared whatever id is passed.
    if (getType() == CELL_RUBBLE) {
        setTypeNibble(CELL_CLEAR);
        return true;
    }
    PathfindCellInfo* info = getInfo(pool);
    if (info == nullptr || info->obstacleID != id)
        return false;
    info->obstacleID = INVALID_ID;
    setObstacleHeld(false);
    info->obstacleIsFence = false;
    info->obstacleCanSeeThrough = false;
    // The type must leave CELL_OBSTACLE before releaseInfo, which keeps the record of an obstacle
    // cell.
    setTypeNibble(CELL_CLEAR);
    releaseInfo(pool);
    return true;
}

void PathfindCell::setGoalUnit(PathfindCellInfoPool& pool, ObjectID id, int32_t x, int32_t y)
{
    if (id != INVALID_ID) {
        if (!ensureInfo(pool, x, y))
            return;
        PathfindCellInfo* info = getInfo(pool);
        info->goalUnitID = id;
        // With goal 7, a present unit 7 gives UNITS_GOAL_AND_PRESENT, a present unit 9
        // UNITS_GOAL_OTHER_PRESENT.
        if (info->posUnitID == id)
            setUnits(pool, UNITS_GOAL_AND_PRESENT);
        else if (info->posUnitID != INVALID_ID)
            setUnits(pool, UNITS_GOAL_OTHER_PRESENT);
        else
            setUnits(pool, UNITS_GOAL);
        return;
    }
    PathfindCellInfo* info = getInfo(pool);
    if (info == nullptr)
        return;
    info->goalUnitID = INVALID_ID;
    if (info->posUnitID != INVALID_ID) {
        setUnits(pool, UNITS_PRESENT);
    } else {
        // Units must be none first, since releaseInfo keeps the record of a cell that holds any.
        setUnits(pool, UNITS_NONE);
        releaseInfo(pool);
    }
}

void PathfindCell::setPosUnit(PathfindCellInfoPool& pool, ObjectID id, int32_t x, int32_t y)
{
    if (id != INVALID_ID) {
        if (const PathfindCellInfo* known = getInfo(pool);
            known != nullptr && known->goalUnitID != INVALID_ID && known->goalUnitID == known->posUnitID)
            return; // an object stands on its own goal here
        if (!ensureInfo(pool, x, y))
            return;
        PathfindCellInfo* info = getInfo(pool);
        info->posUnitID = id;
        if (info->goalUnitID == id)
            setUnits(pool, UNITS_GOAL_AND_PRESENT);
        else if (info->goalUnitID != INVALID_ID)
            setUnits(pool, UNITS_GOAL_OTHER_PRESENT);
        else
            setUnits(pool, UNITS_PRESENT);
        return;
    }
    PathfindCellInfo* info = getInfo(pool);
    if (info == nullptr)
        return;
    info->posUnitID = INVALID_ID;
    if (info->goalUnitID != INVALID_ID) {
        setUnits(pool, UNITS_GOAL);
    } else {
        setUnits(pool, UNITS_NONE);
        releaseInfo(pool);
    }
}

void PathfindCell::setPinnedUnit(PathfindCellInfoPool& pool, ObjectID id, int32_t x, int32_t y)
{
    if (id != INVALID_ID) {
        if (!ensureInfo(pool, x, y))
            return;
        getInfo(pool)->pinnedUnitID = id;
        m_flags = static_cast<uint16_t>(m_flags | CELL_FLAG_PINNED);
        return;
    }
    // Cleared before releaseInfo, which refuses a pinned cell.
    m_flags = static_cast<uint16_t>(m_flags & ~CELL_FLAG_PINNED);
    PathfindCellInfo* info = getInfo(pool);
    if (info == nullptr)
        return;
    info->pinnedUnitID = INVALID_ID;
    releaseInfo(pool);
}
