// GridPathfinder: the path queries built on the cell search, their statistics and the debug copy
// of the last path.

#include "GameEngine/GameLogic/AI/GridPathfinder.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorSet.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

using LogicHelpers::currentFrame;

// Failures of one object toward one goal cell within this many frames count as repeated.
constexpr uint32_t REPEATED_FAILURE_FRAMES = 300;

} // namespace

// Searches the map cells for four kinds of route: to an exact goal, to a goal or the best place
// near it, back onto an existing path, and away from two threats. The queries share one pattern:
// take records from m_pool, pop the best open cell, close it and open its neighbours until the
// query's own end test holds. A coarse block search can first limit the blocks used. Lists,
// records and m_isTunneling are shared members, so a path is built from the parent links before
// cleaning, and one cell search ends before the next starts.
int32_t GridPathfinder::layerClosestTo(const Coord3D& pos)
{
    return TheTerrainLogic != nullptr ? TheTerrainLogic->layerClosestToHeight(pos) : LAYER_GROUND;
}

// A null object, or one without a controlling player, counts as human. The block search keeps
// human movers inside the active extent, so this answer changes which cells a route may cross.
bool GridPathfinder::isHumanMover(const Object* object)
{
    const Player* player = object != nullptr ? object->getControllingPlayer() : nullptr;
    return player == nullptr || !player->isComputerPlayer();
}

Path* GridPathfinder::findPath(const Object* object, const LocomotorSet& locomotorSet, const Coord3D& from,
                               const Coord3D& to)
{
    return findPath(object, PathfindMover::of(locomotorSet), from, to);
}

// Works in three stages: a zone check refuses hopeless goals without a search, a block search
// picks the blocks worth entering, and internalFindPath searches the cells. The caller owns the
// returned path.
Path* GridPathfinder::findPath(const Object* object, const PathfindMover& mover, const Coord3D& from, const Coord3D& to)
{
    PathfindTimingScope scope(m_statistics, PATHFIND_QUERY_PATH);
    if (!isGoalReachable(mover, from, to)) {
        m_isTunneling = false;
        return nullptr;
    }
    // With the blocks disabled, findHierarchicalPath enables some again while it builds its route.
    // That side effect is all this query needs, so the route is deleted at once. Without a route
    // every block is enabled, so that the cell search is not confined.
    m_zones.disableAllBlocks();
    if (Path* route = findHierarchicalPath(isHumanMover(object), mover.surfaces, from, to, false, false))
        delete route;
    else
        m_zones.enableAllBlocks();
    Path* path = internalFindPath(object, mover, from, to);
    m_isTunneling = false;
    return path;
}

// Searches for the exact goal cell and nothing near it. Goals where the footprint does not fit, or
// whose zone differs from the start's, are refused before the loop, since a search for them could
// only run through cells until the open list is empty.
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
    // Cells are 10 units wide, so this shifts the goal by half a cell for a footprint not centred
    // in one. An x of 37 becomes 42 and falls in cell 4, while 33 becomes 38 and stays in cell 3.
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
    // Start and goal take their records by hand, so exits that skip the list cleaning must give
    // them back here. It also runs after a failed allocation, when a cell may have no record.
    const auto release = [&] {
        goal->releaseInfo(m_pool);
        start->releaseInfo(m_pool);
        m_isTunneling = false;
    };
    if (!goal->allocateInfo(m_pool, goalX, goalY) || !start->allocateInfo(m_pool, startAt.x, startAt.y)) {
        release();
        return nullptr;
    }
    // A start inside an obstacle turns tunneling on now, which relaxes the zone comparison below.
    // A start merely unfit for the mover's surfaces turns it on after that comparison, so its
    // zones are still compared strictly.
    m_isTunneling = start->getType() == CELL_OBSTACLE;
    uint16_t zoneFrom = m_zones.effectiveZone(mover.surfaces, isCrusher, start->getZone());
    uint16_t zoneTo = m_zones.effectiveZone(mover.surfaces, isCrusher, goal->getZone());
    // On the wall layer an effective zone of 0 ends the query here; two zeros would pass as equal
    // in the later comparison.
    if ((start->getLayer() == LAYER_WALL && zoneFrom == 0) || (goal->getLayer() == LAYER_WALL && zoneTo == 0)) {
        release();
        return nullptr;
    }
    // A goal in the ignored obstacle, or a start inside an obstacle, may differ in zone just
    // because of that obstacle. Both zones are therefore mapped past obstacles and merged again
    // for the mover's surfaces.
    if ((m_ignoreObstacleID != INVALID_ID && goal->getObstacleID(m_pool) == m_ignoreObstacleID) || m_isTunneling) {
        zoneFrom = m_zones.effectiveZone(mover.surfaces, isCrusher, m_zones.zoneIgnoringObstacles(zoneFrom));
        zoneTo = m_zones.effectiveZone(mover.surfaces, isCrusher, m_zones.zoneIgnoringObstacles(zoneTo));
    }
    if (zoneFrom != zoneTo || !validMovementPosition(isCrusher, mover.surfaces, goal)) {
        release();
        return nullptr;
    }
    if (!validMovementPosition(isCrusher, mover.surfaces, start))
        m_isTunneling = true;

    PathfindCellInfo* startInfo = start->getInfo(m_pool);
    startOpenList(startInfo, estimate(*startInfo, *goal->getInfo(m_pool)));
    while (!m_openList.empty()) {
        PathfindCellInfo* info = popBestOpen();
        PathfindCell* cell = info->cell;
        // The path is built first because it follows parent links through records that the next
        // two calls give back. The popped goal is on no list, so release() has to return its
        // record.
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

    // Counts only searches that ran out of open cells, not the early refusals. A changed
    // failureCount means the pool refused a record meanwhile, so the shortage may be the cause.
    ++m_statistics.pathFailures;
    if (m_pool.failureCount() != failedTakesAtStart) {
        ++m_statistics.failuresWhileEmpty;
        m_statistics.freeAtEmptyFailureSum += freeAtStart;
    }
    if (object != nullptr) {
        // The low bits of the ID choose the slot, which needs FAILURE_HISTORY to be a power of
        // two. With 64 slots, for example, IDs 5 and 69 would share slot 5, and the stored
        // objectID tells them apart.
        FailureRecord& last = m_failureHistory[object->getID() & (FAILURE_HISTORY - 1)];
        const uint32_t now = currentFrame();
        // The record is rewritten on each failure, so the window slides: failures at frames 1000,
        // 1300 and 1600 give two repeats, while 1000 and 1301 give none.
        if (last.objectID == object->getID() && last.x == goalX && last.y == goalY &&
            now - last.frame <= REPEATED_FAILURE_FRAMES)
            ++m_statistics.repeatedFailures;
        last = {object->getID(), goalX, goalY, now};
    }
    release();
    cleanOpenAndClosedLists();
    return nullptr;
}

Path* GridPathfinder::findClosestPath(const Object* object, const LocomotorSet& locomotorSet, const Coord3D& from,
                                      Coord3D& to, bool blocked, float costWeight)
{
    return findClosestPath(object, PathfindMover::of(locomotorSet), from, to, blocked, costWeight);
}

// Heads for the goal but remembers the best place to stand met on the way, and settles for it when
// the goal cannot be reached or occupied. Only then is `to` rewritten. Differing zones do not
// refuse the request, as a goal in another zone can still have a nearest reachable cell.
Path* GridPathfinder::findClosestPath(const Object* object, const PathfindMover& mover, const Coord3D& fromIn,
                                      Coord3D& to, bool blocked, float costWeight)
{
    static const KindOfType airfield = KindOfMaskType::bitOf("FS_AIRFIELD");
    PathfindTimingScope scope(m_statistics, PATHFIND_QUERY_CLOSEST);
    m_isTunneling = false;
    if (mover.surfaces == 0 || !m_mapReady || object == nullptr)
        return nullptr;
    const AIUpdateInterface* ai = object->getAI();
    const bool movingAway = ai != nullptr && ai->isMovingAway();
    const PathfindFootprint footprint = footprintOf(object);
    const bool isHuman = isHumanMover(object);
    const bool isCrusher = object->getCrusherLevel() > 0;
    Coord3D from = fromIn;
    Coord3D goalPos = to;
    if (!footprint.centerInCell) {
        goalPos.x += 5.0f;
        goalPos.y += 5.0f;
    }
    clipToMap(&from, &goalPos);
    ICoord2D goalAt;
    worldToCell(goalPos, &goalAt);
    PathfindCell* goal = cellAt(layerClosestTo(goalPos), goalAt.x, goalAt.y);
    if (goal == nullptr ||
        (goal->getLayer() == LAYER_WALL && m_zones.effectiveZone(mover.surfaces, isCrusher, goal->getZone()) == 0))
        return nullptr;

    // True when the goal lies in the footprint of the ignored obstacle. If the ignored object's
    // ground cell carries the ID of an airfield that also holds the goal, m_ignoreObstacleID is
    // switched to the airfield, and later tests of that member see the new ID.
    bool goalInsideIgnored = false;
    if (m_ignoreObstacleID != INVALID_ID && TheGameLogic != nullptr)
        if (const Object* ignored = TheGameLogic->findObjectByID(m_ignoreObstacleID)) {
            const PathfindCell* ignoredCell = cellAtClampedPosition(LAYER_GROUND, *ignored->getPosition());
            const ObjectID obstacle = goal->getObstacleID(m_pool);
            if (obstacle != INVALID_ID && ignoredCell != nullptr && ignoredCell->getObstacleID(m_pool) == obstacle) {
                const Object* holder = TheGameLogic->findObjectByID(obstacle);
                if (holder != nullptr && holder->hasKindOf(airfield)) {
                    m_ignoreObstacleID = obstacle;
                    goalInsideIgnored = true;
                } else {
                    goalInsideIgnored = obstacle == m_ignoreObstacleID;
                }
            }
        }

    ICoord2D startAt;
    worldToCell(from, &startAt);
    PathfindCell* start = cellAt(object->getLayer(), startAt.x, startAt.y);
    if (start == nullptr)
        return nullptr;
    if (!validMovementPosition(isCrusher, mover.surfaces, start))
        m_isTunneling = true;
    MovementCheck startCheck{.cellX = startAt.x,
                             .cellY = startAt.y,
                             .layer = start->getLayer(),
                             .radius = footprint.radius,
                             .centerInCell = footprint.centerInCell,
                             .considerTransient = blocked,
                             .surfaces = mover.surfaces};
    if (!checkForMovement(object, startCheck) || startCheck.blocked)
        m_isTunneling = true;
    // Kept in a local because findHierarchicalPath clears the member, and because the loop needs
    // to know how the search began as well as its present state.
    const bool startedTunneling = m_isTunneling;
    bool blockRoute = false;
    if (m_isTunneling) {
        m_zones.enableAllBlocks();
    } else {
        m_zones.disableAllBlocks();
        if (Path* route = findHierarchicalPath(isHuman, mover.surfaces, from, goalPos, false, true)) {
            delete route;
            blockRoute = true;
        } else {
            m_zones.enableAllBlocks();
        }
    }
    m_isTunneling = startedTunneling; // the block search ends with tunneling off

    const auto release = [&] {
        goal->releaseInfo(m_pool);
        start->releaseInfo(m_pool);
        m_isTunneling = false;
    };
    if (!goal->allocateInfo(m_pool, goalAt.x, goalAt.y) || !start->allocateInfo(m_pool, startAt.x, startAt.y)) {
        release();
        return nullptr;
    }
    PathfindCellInfo* goalInfo = goal->getInfo(m_pool);
    PathfindCellInfo* startInfo = start->getInfo(m_pool);
    startOpenList(startInfo, estimate(*startInfo, *goalInfo));

    float closestDistance = std::numeric_limits<float>::max();
    float bestScore = std::numeric_limits<float>::max();
    PathfindCellInfo* best = nullptr;
    bool goalBlocked = false;
    int32_t taken = 0;
    Path* path = nullptr;
    while (path == nullptr && !m_openList.empty()) {
        PathfindCellInfo* info = popBestOpen();
        PathfindCell* cell = info->cell;
        if (cell == goal) {
            // The goal needs no destination check if it lies in the ignored obstacle, if no
            // fallback is known yet, or if the object is moving away. A refused goal stops the
            // spreading: cells already open are still popped and scored, but no new ones are
            // opened, so the loop runs out.
            if (goalInsideIgnored || best == nullptr || movingAway ||
                checkDestination(object, goalAt.x, goalAt.y, goal->getLayer(), footprint.radius,
                                 footprint.centerInCell)) {
                putOnClosedList(info);
                path = buildActualPath(object, mover.surfaces, from, goal, footprint.centerInCell, blocked);
                break;
            }
            goalBlocked = true;
            continue;
        }
        putOnClosedList(info);
        const float dx = static_cast<float>(info->x - goalInfo->x);
        const float dy = static_cast<float>(info->y - goalInfo->y);
        const float distance = dx * dx + dy * dy;
        if (!m_isTunneling &&
            checkDestination(object, info->x, info->y, cell->getLayer(), footprint.radius, footprint.centerInCell) &&
            (!startedTunneling || validMovementPosition(isCrusher, mover.surfaces, cell))) {
            const float cost = static_cast<float>(info->costSoFar);
            // Lower is better. With costWeight 1, a cell at cost 50 and 5 cells from the goal
            // scores about 25 + 25 = 50 and beats one at cost 100 and 3 cells away, with 100 + 9 =
            // 109.
            const float score = cost * cost * 0.010000001f * costWeight + distance;
            closestDistance = std::min(closestDistance, distance);
            if (score < bestScore) {
                bestScore = score;
                best = info;
            }
        }
        // Distances are in squared cells, so 1000 is a little under 32 cells. While no standing
        // place nearer than that is known, a search limited to a block route may spread regardless
        // of distance, up to the cap on cells taken.
        const bool widen = closestDistance >= 1000.0f && taken <= 2000 && blockRoute;
        // The factor 4 on squares means twice the distance: with a place found 10 cells from the
        // goal, cells more than 20 away are not expanded. Before the first find the product
        // overflows to infinity, so no cell is held back.
        if (!goalBlocked && (distance <= 4.0f * closestDistance || widen)) {
            openConnectedLayerCell(cell);
            taken += examineNeighboringCells(cell, goal, mover, isHuman, footprint.centerInCell, footprint.radius,
                                             start, object, 0);
        }
    }
    // Cell 12 gives 125, its centre; z stays as given. This must precede the cleaning, because
    // best and its parents still have their records on the closed list.
    if (path == nullptr && best != nullptr) {
        to.x = static_cast<float>(best->x) * 10.0f + 5.0f;
        to.y = static_cast<float>(best->y) * 10.0f + 5.0f;
        path = buildActualPath(object, mover.surfaces, from, best->cell, footprint.centerInCell, blocked);
    }
    release();
    cleanOpenAndClosedLists();
    return path;
}

// Leads the object back onto a path it already has. The unobstructed end part of that path is
// collected, then a search without a goal spreads from the object until it pops a cell holding one
// of those nodes. The result is a new path; the old one is left unchanged.
Path* GridPathfinder::patchPath(const Object* object, const PathfindMover& mover, const Path& path, bool blocked)
{
    PathfindTimingScope scope(m_statistics, PATHFIND_QUERY_PATCH);
    m_isTunneling = false;
    if (object == nullptr || path.getFirstNode() == nullptr || !m_mapReady || object->getAI() == nullptr)
        return nullptr;
    const PathfindFootprint footprint = footprintOf(object);
    const bool isHuman = isHumanMover(object);
    const Coord3D& position = *object->getPosition();
    const int32_t startX = footprint.centerInCell ? cellCoordinate(position.x) : cellCoordinate(position.x + 10.0f);
    const int32_t startY = cellCoordinate(position.y);
    ICoord2D startAt;
    worldToCell(position, &startAt);
    PathfindCell* start = cellAt(object->getLayer(), startAt.x, startAt.y);
    if (start == nullptr || !start->allocateInfo(m_pool, startX, startY))
        return nullptr;

    // The clear tail of the path, walked back from its last node.
    std::vector<const PathNode*> clear;
    const PathNode* closest = nullptr;
    float closestDistance = std::numeric_limits<float>::max();
    // Stopping at the first obstructed node keeps `clear` an unbroken run to the path's end, so
    // the nodes after a joined one have passed the check too. An ally found counts as an
    // obstruction.
    for (const PathNode* node = path.getLastNode(); node != nullptr; node = node->getPrevious()) {
        const int32_t x = cellCoordinate(node->getPosition().x);
        const int32_t y = cellCoordinate(node->getPosition().y);
        // Limits transient obstructions to the object's surroundings. From cell (20, 20) the node
        // at (22, 18) is near, the one at (23, 20) is not.
        const bool nearStart = std::abs(x - startX) <= 2 && std::abs(y - startY) <= 2;
        MovementCheck check{.cellX = x,
                            .cellY = y,
                            .layer = node->getLayer(),
                            .radius = footprint.radius,
                            .centerInCell = footprint.centerInCell,
                            .considerTransient = blocked && nearStart,
                            .surfaces = mover.surfaces};
        if (!checkForMovement(object, check) || check.alliesFound > 0 || check.blocked)
            break;
        clear.push_back(node);
        const float dx = node->getPosition().x - position.x;
        const float dy = node->getPosition().y - position.y;
        if (dx * dx + dy * dy < closestDistance) {
            closestDistance = dx * dx + dy * dy;
            closest = node;
        }
    }
    PathfindCell* goal = closest != nullptr ? cellAtClampedPosition(LAYER_GROUND, closest->getPosition()) : nullptr;
    const auto release = [&] {
        start->releaseInfo(m_pool);
        if (goal != nullptr)
            goal->releaseInfo(m_pool);
        m_isTunneling = false;
    };
    if (goal == nullptr || !goal->allocateInfo(m_pool, cellCoordinate(closest->getPosition().x),
                                               cellCoordinate(closest->getPosition().y))) {
        release();
        return nullptr;
    }
    PathfindCellInfo* startInfo = start->getInfo(m_pool);
    startOpenList(startInfo);
    int32_t taken = 0;
    Path* patched = nullptr;
    while (patched == nullptr && !m_openList.empty()) {
        PathfindCellInfo* info = popBestOpen();
        const Coord3D at = cellPosition(info->x, info->y, footprint.centerInCell, info->cell->getLayer());
        // The comparison is exact, so a node can be joined only if it sits precisely where
        // cellPosition puts this footprint in the popped cell.
        const auto joins = std::find_if(clear.begin(), clear.end(), [&](const PathNode* node) {
            return node->getPosition().x == at.x && node->getPosition().y == at.y;
        });
        putOnClosedList(info);
        if (joins != clear.end()) {
            patched = new Path;
            // The parent links supply the way up to the joined cell, and copying resumes at the
            // node after it, so the meeting point is not entered twice.
            buildPathFromParents(*patched, position, info->cell, footprint.centerInCell);
            for (const PathNode* node = (*joins)->getNext(); node != nullptr; node = node->getNext())
                patched->appendNode(node->getPosition(), node->getLayer());
            patched->optimize(*this, object, mover.surfaces, blocked);
            break;
        }
        // Past the cap no more cells are opened, but those still open are popped and tested, so a
        // late join remains possible.
        if (taken < 2000) {
            openConnectedLayerCell(info->cell);
            taken += examineNeighboringCells(info->cell, nullptr, mover, isHuman, footprint.centerInCell,
                                             footprint.radius, start, object, 0);
        }
    }
    release();
    cleanOpenAndClosedLists();
    return patched;
}

// Spreads from the object until a cell is farther than safeDistance from both threats and passes
// checkDestination. Lesser places are tried once more than 2000 cells were taken, or when the open
// list is about to run out.
Path* GridPathfinder::findSafePath(const Object* object, const PathfindMover& mover, const Coord3D& threatA,
                                   const Coord3D& threatB, float safeDistance)
{
    PathfindTimingScope scope(m_statistics, PATHFIND_QUERY_SAFE);
    m_isTunneling = false;
    if (!m_mapReady || object == nullptr || object->getAI() == nullptr)
        return nullptr;
    m_zones.enableAllBlocks();
    const PathfindFootprint footprint = footprintOf(object);
    const bool isHuman = isHumanMover(object);
    const Coord3D& position = *object->getPosition();
    ICoord2D startAt;
    worldToCell(position, &startAt);
    PathfindCell* start = cellAt(object->getLayer(), startAt.x, startAt.y);
    if (start == nullptr || !start->allocateInfo(m_pool, startAt.x, startAt.y))
        return nullptr;
    PathfindCellInfo* startInfo = start->getInfo(m_pool);
    startOpenList(startInfo);
    // Distances are compared squared. With safeDistance 100 the limit is 10000; a cell 80 units
    // from one threat and 150 from the other counts with the nearer, 6400, and falls short.
    const float safe = safeDistance * safeDistance;
    const auto squared = [](const Coord3D& a, const Coord3D& b) {
        const float dx = a.x - b.x;
        const float dy = a.y - b.y;
        return dx * dx + dy * dy;
    };
    float best = 0.0f;
    int32_t taken = 0;
    Path* path = nullptr;
    while (path == nullptr && !m_openList.empty()) {
        PathfindCellInfo* info = popBestOpen();
        const Coord3D at = cellPosition(info->x, info->y, footprint.centerInCell, info->cell->getLayer());
        const float nearest = std::min(squared(at, threatA), squared(at, threatB));
        // The popped cell was the last one open. The start is also alone on the list, but with
        // taken still 0 it is not treated as a last resort.
        const bool ranDry = m_openList.empty() && taken > 0;
        bool candidate;
        // best is the squared distance to beat. Up to the cap a better cell just raises it; after
        // that, beating it is enough to be a candidate. With best at 6000, a cell at 6400 is
        // passed over before the cap and tried after it.
        if (nearest > best && taken <= 2000) {
            best = nearest;
            candidate = nearest > safe || ranDry;
        } else {
            candidate = nearest > best || nearest > safe || ranDry;
        }
        if (candidate) {
            if (checkDestination(object, info->x, info->y, info->cell->getLayer(), footprint.radius,
                                 footprint.centerInCell)) {
                putOnClosedList(info);
                path = buildActualPath(object, mover.surfaces, position, info->cell, footprint.centerInCell, false);
                break;
            }
            best = nearest;
        }
        putOnClosedList(info);
        openConnectedLayerCell(info->cell);
        taken += examineNeighboringCells(info->cell, nullptr, mover, isHuman, footprint.centerInCell, footprint.radius,
                                         start, object, 0);
    }
    start->releaseInfo(m_pool);
    cleanOpenAndClosedLists();
    m_isTunneling = false;
    return path;
}

// Replaces the copy held in m_debugPath, following getNextOptimized so that just the optimized
// nodes are kept. Without debugAI or a path the previous copy stays.
void GridPathfinder::keepDebugPathCopy(const Path* path)
{
    if (TheWritableGlobalData == nullptr || TheWritableGlobalData->debugAI == 0 || path == nullptr)
        return;
    delete m_debugPath;
    m_debugPath = new Path;
    for (const PathNode* node = path->getFirstNode(); node != nullptr; node = node->getNextOptimized())
        m_debugPath->appendNode(node->getPosition(), node->getLayer());
}

// One buffer serves both texts, because emplace_back copies it into a string before it is
// overwritten. An empty queue text adds no line.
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
