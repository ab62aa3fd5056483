#include "GameEngine/GameLogic/AI/PathfindCell.h"

#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/Object/ModuleInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"

PathfindCellInfoPool::PathfindCellInfoPool() : m_records(POOL_SIZE)
{
    m_free.reserve(POOL_SIZE);
    releaseAll();
}

void PathfindCellInfoPool::releaseAll()
{
    // The first record is taken first.
    m_free.clear();
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it) {
        clear(*it, nullptr, 0, 0);
        m_free.push_back(&*it);
    }
    m_freeCount = POOL_SIZE;
    m_freeReserve.clear();
    for (PathfindCellInfo& info : m_reserve) {
        clear(info, nullptr, 0, 0);
        m_freeReserve.push_back(&info);
    }
    m_reserveInUse = 0;
}

void PathfindCellInfoPool::clear(PathfindCellInfo& info, PathfindCell* cell, int32_t x, int32_t y)
{
    const uint16_t kept = info.keptFlags;
    info = PathfindCellInfo{};
    info.keptFlags = kept & 0x3FF;
    info.cell = cell;
    // Cells exist only inside the grid, whose sides are at most 2,048 cells.
    info.x = static_cast<int16_t>(x);
    info.y = static_cast<int16_t>(y);
}

PathfindCellInfo* PathfindCellInfoPool::take(std::vector<PathfindCellInfo*>& free, PathfindCell* cell, int32_t x, int32_t y)
{
    PathfindCellInfo* info = free.back();
    free.pop_back();
    if (!free.empty()) {
        // The next take writes the whole record: its line is on its way before it is asked for.
        __builtin_prefetch(free.back(), 1);
    }
    clear(*info, cell, x, y);
    info->free = false;
    return info;
}

PathfindCellInfo* PathfindCellInfoPool::allocate(PathfindCell* cell, int32_t x, int32_t y)
{
    if (m_free.empty()) {
        ++m_failures;
        return nullptr;
    }
    --m_freeCount;
    return take(m_free, cell, x, y);
}

PathfindCellInfo* PathfindCellInfoPool::allocateForObstacle(PathfindCell* cell, int32_t x, int32_t y)
{
    if (PathfindCellInfo* info = allocate(cell, x, y))
        return info;
    if (m_freeReserve.empty()) {
        m_reserve.emplace_back();
        m_freeReserve.push_back(&m_reserve.back());
    }
    ++m_reserveInUse;
    return take(m_freeReserve, cell, x, y);
}

void PathfindCellInfoPool::release(PathfindCellInfo* info)
{
    if (info == nullptr || info->free)
        return;
    // A record is cleared when it is taken again; here it only goes back on its free stack.
    info->free = true;
    info->cell = nullptr;
    if (indexOf(info) < 0) {
        m_freeReserve.push_back(info);
        --m_reserveInUse;
        return;
    }
    m_free.push_back(info);
    ++m_freeCount;
}

void PathfindCell::setType(PathfindCellType type)
{
    setTypeNibble(getObstacleID() != INVALID_ID ? CELL_OBSTACLE : type);
}

void PathfindCell::reset(PathfindCellInfoPool& pool)
{
    m_typeAndUnits = CELL_CLEAR;
    m_flags = 0;
    m_layers = 0x10;
    if (m_info != nullptr) {
        pool.release(m_info);
        m_info = nullptr;
    }
}

void PathfindCell::releaseInfo(PathfindCellInfoPool& pool)
{
    if (m_info == nullptr || getType() == CELL_OBSTACLE || getUnits() != UNITS_NONE || isPinned() ||
        m_info->inSearchList())
        return;
    pool.release(m_info);
    m_info = nullptr;
}

bool PathfindCell::ensureInfo(PathfindCellInfoPool& pool, int32_t x, int32_t y)
{
    if (m_info == nullptr)
        m_info = pool.allocate(this, x, y);
    return m_info != nullptr;
}

bool PathfindCell::setObstacle(PathfindCellInfoPool& pool, const Object& object, bool isFence, int32_t x, int32_t y)
{
    if (getType() != CELL_CLEAR && getType() != CELL_IMPASSABLE)
        return false;
    const BodyModuleInterface* body = object.getBodyModule();
    if (body != nullptr && body->getDamageState() == BODY_RUBBLE) {
        setTypeNibble(CELL_RUBBLE);
        if (m_info != nullptr) {
            m_info->obstacleID = INVALID_ID;
            releaseInfo(pool);
        }
        return true;
    }
    setTypeNibble(CELL_OBSTACLE);
    if (m_info == nullptr)
        m_info = pool.allocateForObstacle(this, x, y);
    static const KindOfType seeThrough = KindOfMaskType::bitOf("CAN_SEE_THROUGH_STRUCTURE");
    m_info->obstacleID = object.getID();
    m_info->obstacleIsFence = isFence;
    m_info->obstacleCanSeeThrough = object.hasKindOf(seeThrough);
    return true;
}

bool PathfindCell::removeObstacle(PathfindCellInfoPool& pool, ObjectID id)
{
    if (getType() == CELL_RUBBLE) {
        setTypeNibble(CELL_CLEAR);
        return true;
    }
    if (m_info == nullptr || m_info->obstacleID != id)
        return false;
    m_info->obstacleID = INVALID_ID;
    m_info->obstacleIsFence = false;
    m_info->obstacleCanSeeThrough = false;
    setTypeNibble(CELL_CLEAR);
    releaseInfo(pool);
    return true;
}

void PathfindCell::setGoalUnit(PathfindCellInfoPool& pool, ObjectID id, int32_t x, int32_t y)
{
    if (id != INVALID_ID) {
        if (!ensureInfo(pool, x, y))
            return;
        m_info->goalUnitID = id;
        if (m_info->posUnitID == id)
            setUnits(UNITS_GOAL_AND_PRESENT);
        else if (m_info->posUnitID != INVALID_ID)
            setUnits(UNITS_GOAL_OTHER_PRESENT);
        else
            setUnits(UNITS_GOAL);
        return;
    }
    if (m_info == nullptr)
        return;
    m_info->goalUnitID = INVALID_ID;
    if (m_info->posUnitID != INVALID_ID) {
        setUnits(UNITS_PRESENT);
    } else {
        setUnits(UNITS_NONE);
        releaseInfo(pool);
    }
}

void PathfindCell::setPosUnit(PathfindCellInfoPool& pool, ObjectID id, int32_t x, int32_t y)
{
    if (id != INVALID_ID) {
        if (m_info != nullptr && m_info->goalUnitID != INVALID_ID && m_info->goalUnitID == m_info->posUnitID)
            return; // an object stands on its own goal here
        if (!ensureInfo(pool, x, y))
            return;
        m_info->posUnitID = id;
        if (m_info->goalUnitID == id)
            setUnits(UNITS_GOAL_AND_PRESENT);
        else if (m_info->goalUnitID != INVALID_ID)
            setUnits(UNITS_GOAL_OTHER_PRESENT);
        else
            setUnits(UNITS_PRESENT);
        return;
    }
    if (m_info == nullptr)
        return;
    m_info->posUnitID = INVALID_ID;
    if (m_info->goalUnitID != INVALID_ID) {
        setUnits(UNITS_GOAL);
    } else {
        setUnits(UNITS_NONE);
        releaseInfo(pool);
    }
}

void PathfindCell::setPinnedUnit(PathfindCellInfoPool& pool, ObjectID id, int32_t x, int32_t y)
{
    if (id != INVALID_ID) {
        if (!ensureInfo(pool, x, y))
            return;
        m_info->pinnedUnitID = id;
        m_flags = static_cast<uint16_t>(m_flags | CELL_FLAG_PINNED);
        return;
    }
    m_flags = static_cast<uint16_t>(m_flags & ~CELL_FLAG_PINNED);
    if (m_info == nullptr)
        return;
    m_info->pinnedUnitID = INVALID_ID;
    releaseInfo(pool);
}
