// GridPathfinder: the path queries built on the cell search, their statistics and the debug copy
// of the last path.

#include "GameEngine/GameLogic/AI/GridPathfinder.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/LocomotorSet.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <algorithm>

namespace {

uint32_t currentFrame()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

// Failures of one object toward one goal cell within this many frames count as repeated.
constexpr uint32_t REPEATED_FAILURE_FRAMES = 300;

} // namespace

int32_t GridPathfinder::layerClosestTo(const Coord3D& pos)
{
    return TheTerrainLogic != nullptr ? TheTerrainLogic->layerClosestToHeight(pos) : LAYER_GROUND;
}

bool GridPathfinder::isHumanMover(const Object* object)
{
    const Player* player = object != nullptr ? object->getControllingPlayer() : nullptr;
    return player == nullptr || !player->isComputerPlayer();
}

Path* GridPathfinder::findPath(const Object* object, const LocomotorSet& locomotorSet, const Coord3D& from, const Coord3D& to)
{
    return findPath(object, PathfindMover::of(locomotorSet), from, to);
}

Path* GridPathfinder::findPath(const Object* object, const PathfindMover& mover, const Coord3D& from, const Coord3D& to)
{
    PathfindTimingScope scope(m_statistics, PATHFIND_QUERY_PATH);
    if (!isGoalReachable(mover, from, to)) {
        m_isTunneling = false;
        return nullptr;
    }
    m_zones.disableAllBlocks();
    if (Path* route = findHierarchicalPath(isHumanMover(object), mover.surfaces, from, to, false, false))
        delete route;
    else
        m_zones.enableAllBlocks();
    Path* path = internalFindPath(object, mover, from, to);
    m_isTunneling = false;
    return path;
}

Path* GridPathfinder::internalFindPath(const Object* object, const PathfindMover& mover, const Coord3D& fromIn,
                                       const Coord3D& toIn)
{
    const uint32_t freeAtStart = static_cast<uint32_t>(m_pool.freeCount());
    const int32_t failedTakesAtStart = m_pool.failureCount();
    m_statistics.smallestFreeAtStart = std::min(m_statistics.smallestFreeAtStart, freeAtStart);
    m_statistics.freeAtStartSum += freeAtStart;
    ++m_statistics.freeAtStartCount;
    const PathfindFootprint footprint = footprintOf(object);
    const bool isHuman = isHumanMover(object);
    const bool isCrusher = object != nullptr && object->getCrusherLevel() > 0;
    m_isTunneling = false;
    if ((toIn.x == 0.0f && toIn.y == 0.0f) || !m_mapReady)
        return nullptr;
    Coord3D from = fromIn;
    Coord3D to = toIn;
    clipToMap(&from, &to);
    if (!footprint.centerInCell) {
        to.x += 5.0f;
        to.y += 5.0f;
    }
    const int32_t goalLayer = layerClosestTo(to);
    const int32_t goalX = cellCoordinate(to.x);
    const int32_t goalY = cellCoordinate(to.y);
    PathfindCell* goal = cellAt(goalLayer, goalX, goalY);
    if (goal == nullptr || !checkDestination(object, goalX, goalY, goalLayer, footprint.radius, footprint.centerInCell))
        return nullptr;
    ICoord2D startAt;
    worldToCell(from, &startAt);
    PathfindCell* start = cellAt(object != nullptr ? object->getLayer() : LAYER_GROUND, startAt.x, startAt.y);
    if (start == nullptr)
        return nullptr;
    const auto release = [&] {
        goal->releaseInfo(m_pool);
        start->releaseInfo(m_pool);
        m_isTunneling = false;
    };
    if (!goal->allocateInfo(m_pool, goalX, goalY) || !start->allocateInfo(m_pool, startAt.x, startAt.y)) {
        release();
        return nullptr;
    }
    m_isTunneling = start->getType() == CELL_OBSTACLE;
    uint16_t zoneFrom = m_zones.effectiveZone(mover.surfaces, isCrusher, start->getZone());
    uint16_t zoneTo = m_zones.effectiveZone(mover.surfaces, isCrusher, goal->getZone());
    if ((start->getLayer() == LAYER_WALL && zoneFrom == 0) || (goal->getLayer() == LAYER_WALL && zoneTo == 0)) {
        release();
        return nullptr;
    }
    if ((m_ignoreObstacleID != INVALID_ID && goal->getObstacleID() == m_ignoreObstacleID) || m_isTunneling) {
        zoneFrom = m_zones.effectiveZone(mover.surfaces, isCrusher, m_zones.zoneIgnoringObstacles(zoneFrom));
        zoneTo = m_zones.effectiveZone(mover.surfaces, isCrusher, m_zones.zoneIgnoringObstacles(zoneTo));
    }
    if (zoneFrom != zoneTo || !validMovementPosition(isCrusher, mover.surfaces, goal)) {
        release();
        return nullptr;
    }
    if (!validMovementPosition(isCrusher, mover.surfaces, start))
        m_isTunneling = true;

    PathfindCellInfo* startInfo = start->getInfo();
    startInfo->parent = nullptr;
    startInfo->costSoFar = 0;
    startInfo->totalCost = static_cast<uint16_t>(std::min(estimate(*startInfo, *goal->getInfo()), 0xFFFF));
    startOpenList(startInfo);
    while (!m_openList.empty()) {
        PathfindCellInfo* info = popBestOpen();
        PathfindCell* cell = info->cell;
        if (cell == goal) {
            Path* path = buildActualPath(object, mover.surfaces, from, goal, footprint.centerInCell, false);
            release();
            cleanOpenAndClosedLists();
            return path;
        }
        putOnClosedList(info);
        openConnectedLayerCell(cell);
        examineNeighboringCells(cell, goal, mover, isHuman, footprint.centerInCell, footprint.radius, start, object, 0);
    }

    ++m_statistics.pathFailures;
    if (m_pool.failureCount() != failedTakesAtStart) {
        ++m_statistics.failuresWhileEmpty;
        m_statistics.freeAtEmptyFailureSum += freeAtStart;
    }
    if (object != nullptr) {
        FailureRecord& last = m_failureHistory[object->getID() & (FAILURE_HISTORY - 1)];
        const uint32_t now = currentFrame();
        if (last.objectID == object->getID() && last.x == goalX && last.y == goalY && now - last.frame <= REPEATED_FAILURE_FRAMES)
            ++m_statistics.repeatedFailures;
        last = {object->getID(), goalX, goalY, now};
    }
    release();
    cleanOpenAndClosedLists();
    return nullptr;
}

void GridPathfinder::keepDebugPathCopy(const Path* path)
{
    if (TheWritableGlobalData == nullptr || TheWritableGlobalData->debugAI == 0 || path == nullptr)
        return;
    delete m_debugPath;
    m_debugPath = new Path;
    for (const PathNode* node = path->getFirstNode(); node != nullptr; node = node->getNextOptimized())
        m_debugPath->appendNode(node->getPosition(), node->getLayer());
}

std::vector<std::string> GridPathfinder::statisticsLines() const
{
    char buffer[2048];
    std::vector<std::string> lines;
    m_statistics.formatKindStatistics(buffer, sizeof(buffer), static_cast<uint32_t>(m_pool.failureCount()));
    lines.emplace_back(buffer);
    m_statistics.formatQueueStatistics(buffer, sizeof(buffer));
    if (buffer[0] != '\0')
        lines.emplace_back(buffer);
    return lines;
}
