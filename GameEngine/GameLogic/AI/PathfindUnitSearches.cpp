// GridPathfinder: the searches beside the standard queries. A route to a firing position, a wide
// route for a group, a short route off other units' paths, straight aircraft routes with detours
// around the structures they fly around, and the spiral search for a cell within weapon range.

#include "GameEngine/GameLogic/AI/GridPathfinder.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorSet.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The four straight steps come first, then the diagonals. Diagonal i lies between straight steps i
// - 4 and (i - 3) % 4: entry 7, (1, -1), lies between entries 3 and 0. The corner test in
// findGroundPath depends on this order.
constexpr int32_t DELTAS[8][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};

using LogicHelpers::findObject;

// Left squared to save the root, so limits must be squared as well: 25 stands for 5 units.
float squaredDistance2D(const Coord3D& a, const Coord3D& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Whether the segment a-b touches the square centre +/- half (edges included).
bool segmentCrossesSquare(const Coord3D& a, const Coord3D& b, const Coord3D& centre, float half)
{
    // Clips the segment's parameter range 0..1 against the square, one axis at a time; what
    // remains between enter and leave lies inside. From (0,0) to (10,0) with centre (5,0) and half
    // 2, the x axis leaves 0.3..0.7 and the y axis removes nothing, so the segment touches.
    float enter = 0.0f;
    float leave = 1.0f;
    const float delta[2] = {b.x - a.x, b.y - a.y};
    const float start[2] = {a.x, a.y};
    const float lo[2] = {centre.x - half, centre.y - half};
    const float hi[2] = {centre.x + half, centre.y + half};
    for (int32_t axis = 0; axis < 2; ++axis) {
        // No movement along this axis: dividing would fail, so the start alone decides. A segment
        // of length zero takes this branch on both axes and becomes a point test.
        if (delta[axis] == 0.0f) {
            if (start[axis] < lo[axis] || start[axis] > hi[axis])
                return false;
            continue;
        }
        float t0 = (lo[axis] - start[axis]) / delta[axis];
        float t1 = (hi[axis] - start[axis]) / delta[axis];
        // A segment running in the negative direction meets the high edge first.
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    return true;
}

// A null path crosses nothing, which lets callers pass an absent second path. A path of a single
// node has no segment and gives false too. The plain next links are followed, not the optimized
// ones.
bool pathCrossesSquare(const Path* path, const Coord3D& centre, float half)
{
    if (path == nullptr)
        return false;
    for (const PathNode* node = path->getFirstNode(); node != nullptr && node->getNext() != nullptr;
         node = node->getNext())
        if (segmentCrossesSquare(node->getPosition(), node->getNext()->getPosition(), centre, half))
            return true;
    return false;
}

// `point` moved to `distance` from `centre` along centre -> point (toward `fallback` when the two
// coincide).
Coord3D pushOut(const Coord3D& centre, const Coord3D& point, const Coord3D& fallback, float distance)
{
    float dx = point.x - centre.x;
    float dy = point.y - centre.y;
    if (dx == 0.0f && dy == 0.0f) {
        dx = fallback.x - centre.x;
        dy = fallback.y - centre.y;
    }
    const float length = GameMath::sqrt(dx * dx + dy * dy);
    // Point and fallback both lie on the centre, so there is no direction to push in and the point
    // comes back unchanged.
    if (length == 0.0f)
        return point;
    Coord3D moved = point;
    // Centre (0,0), point (3,4) and distance 10 give length 5 and the result (6,8); the height
    // stays that of the point.
    moved.x = centre.x + dx / length * distance;
    moved.y = centre.y + dy / length * distance;
    return moved;
}

bool isPathAround(const Object& object)
{
    // Static, so the name is looked up on the first call and not again for each object tested.
    static const KindOfType pathAround = KindOfMaskType::bitOf("AIRCRAFT_PATH_AROUND");
    return object.hasKindOf(pathAround);
}

} // namespace

// --- Attack path ---

Path* GridPathfinder::findAttackPath(const Object* object, const LocomotorSet& locomotorSet, const Coord3D& from,
                                     const Object* victim, const Coord3D& victimPosition, const Weapon* weapon)
{
    return findAttackPath(object, PathfindMover::of(locomotorSet), from, victim, victimPosition, weapon);
}

// Finds a way to a place from which the weapon reaches the victim. A few steps straight ahead are
// tried first; failing that, a best-first search runs from the unit's cell and ends at the first
// popped cell that is in range, free to stand on and, for a ground victim, has a clear view. Null
// means that no such place was found or a precondition failed.
Path* GridPathfinder::findAttackPath(const Object* object, const PathfindMover& mover, const Coord3D& from,
                                     const Object* victim, const Coord3D& victimPosition, const Weapon* weapon)
{
    static const KindOfType vehicle = KindOfMaskType::bitOf("VEHICLE");
    PathfindTimingScope scope(m_statistics, PATHFIND_QUERY_ATTACK);
    m_isTunneling = false;
    if (!m_mapReady || object == nullptr || weapon == nullptr)
        return nullptr;
    const PathfindFootprint footprint = footprintOf(object);
    const bool isHuman = isHumanMover(object);
    const bool isCrusher = object->getCrusherLevel() > 0;
    const Coord3D& position = *object->getPosition();
    const int32_t layer = object->getLayer();
    const auto reaches = [&](const Coord3D& at) {
        return weapon->isWithinRangeOfObject(object, at, victim, &victimPosition);
    };

    // Straight toward the victim, every 5 units, while the ground lets the unit stand there.
    float dirX = victimPosition.x - position.x;
    float dirY = victimPosition.y - position.y;
    const float length = GameMath::sqrt(dirX * dirX + dirY * dirY);
    if (length > 0.0f) {
        dirX = dirX / length * PATHFIND_CELL_SIZE;
        dirY = dirY / length * PATHFIND_CELL_SIZE;
    }
    // The steps are half cells, so the last one, i = 9, lies 4.5 cells ahead. If unit and victim
    // share the same x and y, the direction is zero and each step tests the unit's own position.
    for (int32_t i = 1; i <= 9; ++i) {
        Coord3D point = position;
        point.x += dirX * static_cast<float>(i) / 2.0f;
        point.y += dirY * static_cast<float>(i) / 2.0f;
        ICoord2D at;
        worldToCell(point, &at);
        const PathfindCell* cell = layerOrGroundCell(layer, at.x, at.y);
        // Leaves the loop instead of trying the next step, because a point beyond a bad one could
        // not be reached in a straight line.
        if (cell == nullptr || !validMovementPosition(isCrusher, mover.surfaces, cell) ||
            !checkDestination(object, at.x, at.y, cell->getLayer(), footprint.radius, footprint.centerInCell))
            break;
        if (reaches(point) && !isAttackViewBlockedByObstacle(*object, point, victim, victimPosition)) {
            Path* path = new Path;
            path->appendNode(position, layer);
            path->appendNode(point, layer);
            // This two-node path is put together by hand, so its optimized link has to be set here
            // too.
            path->getFirstNode()->setNextOptimized(path->getLastNode());
            keepDebugPathCopy(path);
            return path;
        }
    }

    // The hierarchical route is wanted for its effect on the zone blocks, not for itself, and is
    // deleted at once. Without a route all blocks are enabled again, as the cell search would
    // otherwise be left with disabled ones.
    m_zones.disableAllBlocks();
    if (Path* route = hierarchicalPathForBlocks(isHuman, mover, from, victimPosition, isCrusher))
        delete route;
    else
        m_zones.enableAllBlocks();
    // Drops whatever the hierarchical search left in the flag before the cell search starts.
    m_isTunneling = false;

    const int32_t range = static_cast<int32_t>(weapon->getAttackDistance(object, victim));
    // An even footprint stands on a cell corner: half a cell on is the centre of its own cell.
    Coord3D reference = position;
    if (!footprint.centerInCell) {
        reference.x += PATHFIND_CELL_SIZE / 2.0f;
        reference.y += PATHFIND_CELL_SIZE / 2.0f;
    }
    ICoord2D startAt;
    worldToCell(reference, &startAt);
    PathfindCell* start = cellAt(layer, startAt.x, startAt.y);
    ICoord2D goalAt;
    worldToCell(victimPosition, &goalAt);
    // The goal cell is taken from the ground layer, whatever layer the unit is on. It guides the
    // estimates; the search need not arrive there.
    PathfindCell* goal = cellAt(LAYER_GROUND, goalAt.x, goalAt.y);
    if (start == nullptr || goal == nullptr || object->getAI() == nullptr)
        return nullptr;
    // Also called when just one of the two records could be allocated, so releaseInfo has to cope
    // with a cell that has none.
    const auto release = [&] {
        start->releaseInfo(m_pool);
        goal->releaseInfo(m_pool);
        m_isTunneling = false;
    };
    if (!start->allocateInfo(m_pool, startAt.x, startAt.y) || !goal->allocateInfo(m_pool, goalAt.x, goalAt.y)) {
        release();
        return nullptr;
    }
    // An attack on a bare position, without a victim object, counts as a ground attack. For an
    // airborne victim the view test in the search is skipped.
    const bool groundVictim = victim == nullptr || !victim->isSignificantlyAirborne();
    PathfindCellInfo* startInfo = start->getInfo(m_pool);
    startOpenList(startInfo, estimate(*startInfo, *goal->getInfo(m_pool)));
    int32_t taken = 0;
    Path* path = nullptr;
    while (path == nullptr && !m_openList.empty()) {
        PathfindCellInfo* info = popBestOpen();
        PathfindCell* cell = info->cell;
        const Coord3D at = cellPosition(info->x, info->y, footprint.centerInCell, cell->getLayer());
        if (reaches(at) &&
            checkDestination(object, info->x, info->y, cell->getLayer(), footprint.radius, footprint.centerInCell)) {
            const bool blocked = groundVictim && isAttackViewBlockedByObstacle(*object, at, victim, victimPosition);
            // The place must be a real move: not the start cell and at least 5 units from the
            // reference point. A cell that is in range but fails here is expanded like the others,
            // since a better one may lie behind it.
            if (cell != start && squaredDistance2D(at, reference) >= 25.0f && !blocked) {
                // The popped record goes onto the closed list on this exit as well, so that the
                // cleanup after the loop finds it there.
                putOnClosedList(info);
                PathfindCell* target = cell;
                if (object->hasKindOf(vehicle))
                    target = stopShortOfCrowding(object, footprint, mover, info);
                path = buildActualPath(object, mover.surfaces, position, target, footprint.centerInCell, false);
                break;
            }
        }
        putOnClosedList(info);
        // Past the limit no further cells are opened, but those already open are still popped and
        // tested, so a firing position among them is not lost. One expansion may carry the count
        // over the limit.
        if (taken >= ATTACK_PATH_RECORD_LIMIT)
            continue;
        openConnectedLayerCell(cell);
        taken += examineNeighboringCells(cell, goal, mover, isHuman, footprint.centerInCell, footprint.radius, start,
                                         object, range + 30);
    }
    release();
    cleanOpenAndClosedLists();
    return path;
}

// Walks the parent links from the end back toward the start and keeps the last crowded cell it
// meets, which is the one nearest the start. The result is the cell before that one. On a route S
// A B C D with B and D crowded, the walk ends with B and returns A. If nothing is crowded, or the
// crowded cell has no parent, the original end stays.
PathfindCell* GridPathfinder::stopShortOfCrowding(const Object* object, const PathfindFootprint& footprint,
                                                  const PathfindMover& mover, PathfindCellInfo* end)
{
    PathfindCellInfo* crowded = nullptr;
    int32_t walked = 0;
    for (PathfindCellInfo* info = end; info != nullptr && walked < CROWDING_WALK_CELLS; info = info->parent, ++walked) {
        // One cell until a crowded cell was met, then the whole footprint.
        MovementCheck check{.cellX = info->x,
                            .cellY = info->y,
                            .layer = info->cell->getLayer(),
                            .radius = crowded != nullptr ? footprint.radius : 0,
                            .centerInCell = crowded != nullptr ? footprint.centerInCell : true,
                            .considerTransient = false,
                            .surfaces = mover.surfaces};
        // checkForMovement must run first, because it fills the fields of `check` that are read
        // here and in the next condition.
        bool isCrowded = !checkForMovement(object, check) || check.blocked;
        // Allies or a reserved goal do not count as crowding when the unit standing in the cell
        // has an AI that is idle. If no such unit is found, or it has no AI, the cell counts as
        // crowded.
        if (!isCrowded && (check.alliesFound > 0 || check.goalReserved)) {
            const Object* standing = findObject(info->cell->getPosUnitID(m_pool));
            const AIUpdateInterface* ai = standing != nullptr ? standing->getAI() : nullptr;
            isCrowded = ai == nullptr || !ai->isIdle();
        }
        // Overwritten without leaving the loop, so that crowding nearer the start replaces
        // crowding nearer the end.
        if (isCrowded)
            crowded = info;
    }
    if (crowded == nullptr || crowded->parent == nullptr)
        return end->cell;
    return crowded->parent->cell;
}

// --- Ground path for groups ---

Path* GridPathfinder::findGroundPath(const Coord3D& fromIn, const Coord3D& toIn, int32_t width, bool isCrusher)
{
    // Searches cell by cell for a route that favours `width` clear cells. The goal must offer the
    // full width or is moved to a nearby cell that does; along the way narrower cells are allowed
    // but cost more. The finished path is then optimised for the same width.
    PathfindTimingScope scope(m_statistics, PATHFIND_QUERY_GROUND);
    m_isTunneling = false;
    // A target at exactly x = 0 and y = 0 is taken as no target.
    if ((toIn.x == 0.0f && toIn.y == 0.0f) || !m_mapReady)
        return nullptr;
    // A width below one cell would accept only blocked cells as clear.
    width = std::max(width, 1);
    // The same narrowing of zone blocks as in findAttackPath: the route is discarded and its
    // effect on the blocks is kept.
    m_zones.disableAllBlocks();
    if (Path* route = findHierarchicalPath(true, SURFACE_GROUND, fromIn, toIn, false, false))
        delete route;
    else
        m_zones.enableAllBlocks();
    m_isTunneling = false;
    Coord3D from = fromIn;
    Coord3D to = toIn;
    clipToMap(&from, &to);

    const int32_t goalLayer = layerClosestTo(to);
    ICoord2D goalAt;
    worldToCell(to, &goalAt);
    // The extent is tested first, so clearanceAt is not asked about cells off the map.
    const auto clear = [&](int32_t x, int32_t y) {
        return insideExtent(x, y) && clearanceAt(isCrusher, x, y, goalLayer, width) == width;
    };
    if (!clear(goalAt.x, goalAt.y)) {
        bool found = false;
        // Each distance tries eight compass points, not the whole ring: around (10,10) at i = 2 it
        // tests (12,10), (12,12), (10,12) and so on, but not (12,11). The smallest distance wins,
        // and within it the first entry of the list.
        for (int32_t i = 1; i <= GROUND_GOAL_SEARCH_CELLS && !found; ++i) {
            const ICoord2D around[8] = {{goalAt.x + i, goalAt.y}, {goalAt.x + i, goalAt.y + i},
                                        {goalAt.x, goalAt.y + i}, {goalAt.x - i, goalAt.y + i},
                                        {goalAt.x - i, goalAt.y}, {goalAt.x - i, goalAt.y - i},
                                        {goalAt.x, goalAt.y - i}, {goalAt.x + i, goalAt.y - i}};
            for (const ICoord2D& candidate : around)
                if (clear(candidate.x, candidate.y)) {
                    goalAt = candidate;
                    found = true;
                    break;
                }
        }
        if (!found)
            return nullptr;
    }
    PathfindCell* goal = cellAt(goalLayer, goalAt.x, goalAt.y);
    ICoord2D startAt;
    worldToCell(from, &startAt);
    PathfindCell* start = cellAt(layerClosestTo(from), startAt.x, startAt.y);
    if (goal == nullptr || start == nullptr)
        return nullptr;
    const auto release = [&] {
        goal->releaseInfo(m_pool);
        start->releaseInfo(m_pool);
        m_isTunneling = false;
    };
    // Start and goal in different effective ground zones end the call here, before a search is
    // spent on them. The zone test comes last, so this exit has records to release.
    if (!goal->allocateInfo(m_pool, goalAt.x, goalAt.y) || !start->allocateInfo(m_pool, startAt.x, startAt.y) ||
        m_zones.effectiveZone(SURFACE_GROUND, false, start->getZone()) !=
            m_zones.effectiveZone(SURFACE_GROUND, false, goal->getZone())) {
        release();
        return nullptr;
    }
    PathfindCellInfo* goalInfo = goal->getInfo(m_pool);
    PathfindCellInfo* startInfo = start->getInfo(m_pool);
    startOpenList(startInfo, estimate(*startInfo, *goalInfo));
    // Gives a record its cost and parent and moves it to the open list. The record may already be
    // open or closed when a cheaper way turns up, hence the removal first. The costs must be set
    // before the insertion. They are held to 16 bits: a cost of 70000 is stored as 65535 instead
    // of wrapping round to 4464.
    const auto open = [&](PathfindCellInfo* info, PathfindCellInfo* parent, int64_t cost) {
        info->costSoFar = static_cast<uint16_t>(std::clamp<int64_t>(cost, 0, 0xFFFF));
        info->parent = parent;
        info->totalCost = static_cast<uint16_t>(std::clamp<int64_t>(cost + estimate(*info, *goalInfo), 0, 0xFFFF));
        removeFromLists(info);
        putOnOpenList(info);
    };
    Path* path = nullptr;
    while (path == nullptr && !m_openList.empty()) {
        PathfindCellInfo* info = popBestOpen();
        PathfindCell* cell = info->cell;
        // The goal ends the search when it is popped, not when it is first opened, so a cheaper
        // way to it found in between is still used.
        if (cell == goal) {
            putOnClosedList(info);
            path = new Path;
            buildPathFromParents(*path, from, goal, false);
            path->optimizeGroundPath(*this, isCrusher, width);
            break;
        }
        putOnClosedList(info);
        openConnectedLayerCell(cell);
        const int32_t layer = cell->getLayer();
        // A straight run toward the goal through cells that keep the width clear.
        iterateCellsAlongLine(ICoord2D{info->x, info->y}, goalAt, layer,
                              [&](PathfindCell* previous, PathfindCell* next, int32_t x, int32_t y) -> int32_t {
                                  // Without a previous cell there is no parent to take a cost
                                  // from; returning 0 lets the walk go on, anything else stops it.
                                  if (previous == nullptr)
                                      return 0;
                                  // A cell already open or closed has a cost and a parent of its
                                  // own, which the run must not overwrite.
                                  if (const PathfindCellInfo* known = next->getInfo(m_pool);
                                      known != nullptr && (known->open || known->closed))
                                      return 1;
                                  if (clearanceAt(isCrusher, x, y, layer, width) != width ||
                                      !next->allocateInfo(m_pool, x, y))
                                      return 1;
                                  PathfindCellInfo* from = previous->getInfo(m_pool);
                                  // Each cell of the run costs a flat 5 more than the one before
                                  // and has it as parent: from 40 the run goes 45, 50, 55. The
                                  // previous cell has a record, because the walk stops as soon as
                                  // an allocation fails.
                                  open(next->getInfo(m_pool), from, from->costSoFar + 5);
                                  return 0;
                              });

        // Filled by the straight neighbours in the first four rounds and read by the diagonals in
        // the last four.
        bool passable[8] = {};
        for (int32_t i = 0; i < 8; ++i) {
            const int32_t nx = info->x + DELTAS[i][0];
            const int32_t ny = info->y + DELTAS[i][1];
            PathfindCell* neighbour = layerOrGroundCell(layer, nx, ny);
            if (neighbour == nullptr)
                continue;
            // A ground neighbour is skipped when its own block and the blocks 3 cells away on all
            // four diagonals are disabled. This leaves a margin of 3 cells around the enabled
            // blocks.
            if (neighbour->getLayer() == LAYER_GROUND && !m_zones.isBlockEnabled(nx, ny) &&
                !m_zones.isBlockEnabled(nx + 3, ny + 3) && !m_zones.isBlockEnabled(nx - 3, ny + 3) &&
                !m_zones.isBlockEnabled(nx + 3, ny - 3) && !m_zones.isBlockEnabled(nx - 3, ny - 3))
                continue;
            int64_t penalty = 0;
            // The goal is exempt from the corner, terrain and clearance tests, since its clearance
            // was settled before the search.
            if (neighbour != goal) {
                // A diagonal is refused when both straight cells beside it are impassable; one
                // passable cell is enough. For i = 4, step (1,1), these are the cells at (1,0) and
                // (0,1).
                if (i >= 4 && !passable[i - 4] && !passable[(i - 3) % 4])
                    continue;
                if (neighbour->getType() != CELL_CLEAR || neighbour->isNearCliff())
                    continue;
                passable[i] = true;
                const int32_t clearance = clearanceAt(isCrusher, nx, ny, layer, width);
                // Each missing cell of width adds 6 to the cost: width 4 with clearance 2 adds 12.
                // The cell stays usable, so a narrow gap is taken when the way round is dearer.
                if (clearance < width)
                    penalty = static_cast<int64_t>(static_cast<float>(width - clearance) * 10.0f * 0.6f);
            } else {
                passable[i] = true;
            }
            const PathfindCellInfo* listed = neighbour->getInfo(m_pool);
            // Read before allocateInfo, as it tells whether costSoFar comes from this search. For
            // a new record that value means nothing and must not be compared.
            const bool known = listed != nullptr && (listed->open || listed->closed);
            // With no record to be had, the remaining neighbours are dropped, but the search goes
            // on with the cells already open.
            if (!neighbour->allocateInfo(m_pool, nx, ny))
                break;
            PathfindCellInfo* next = neighbour->getInfo(m_pool);
            const int64_t cost = static_cast<int64_t>(costTo(*next, info, neighbour->isNearCliff())) + penalty;
            // An equal cost is not enough to replace the parent. A cheaper one reopens the cell
            // even if it was closed.
            if (known && cost >= next->costSoFar)
                continue;
            open(next, info, cost);
        }
    }
    // The path must be built by now, because the parent links it is made from live in the records
    // given back here.
    release();
    cleanOpenAndClosedLists();
    return path;
}

// --- Stepping aside ---

Path* GridPathfinder::findMoveAwayPath(const Object* object, const LocomotorSet& locomotorSet, const Object* other,
                                       const Path* path, const Path* secondPath)
{
    return findMoveAwayPath(object, PathfindMover::of(locomotorSet), other, path, secondPath);
}

Path* GridPathfinder::findMoveAwayPath(const Object* object, const PathfindMover& mover, const Object* other,
                                       const Path* path, const Path* secondPath)
{
    // Spreads out from the unit without a goal, so cells are popped by the cost of reaching them.
    // The first one that keeps clear of both paths and is free to stand on ends the search, which
    // makes it a short step aside.
    PathfindTimingScope scope(m_statistics, PATHFIND_QUERY_MOVE_AWAY);
    m_isTunneling = false;
    if (!m_mapReady || object == nullptr)
        return nullptr;
    const PathfindFootprint otherFootprint = footprintOf(other);
    const PathfindFootprint footprint = footprintOf(object);
    const bool isHuman = isHumanMover(object);
    const bool isCrusher = object->getCrusherLevel() > 0;
    // With no destination there is no hierarchical route to narrow the search by, so all blocks
    // take part.
    m_zones.enableAllBlocks();
    const Coord3D& position = *object->getPosition();
    const int32_t startX = footprint.centerInCell ? cellCoordinate(position.x) : cellCoordinate(position.x + 10.0f);
    const int32_t startY = cellCoordinate(position.y);
    ICoord2D startAt;
    worldToCell(position, &startAt);
    PathfindCell* start = cellAt(object->getLayer(), startAt.x, startAt.y);
    if (start == nullptr || !start->allocateInfo(m_pool, startX, startY))
        return nullptr;
    MovementCheck startCheck{.cellX = startAt.x,
                             .cellY = startAt.y,
                             .layer = start->getLayer(),
                             .radius = footprint.radius,
                             .centerInCell = footprint.centerInCell,
                             .surfaces = mover.surfaces};
    // Set when the unit stands where its surfaces or the movement check would not let it, and
    // cleared again before the method returns.
    if (!validMovementPosition(isCrusher, mover.surfaces, start) || !checkForMovement(object, startCheck) ||
        startCheck.blocked)
        m_isTunneling = true;
    // Half the side of the square around a candidate that no segment of either path may touch.
    const float half = 10.0f * static_cast<float>(footprint.radius) - 2.5f +
                       10.0f * static_cast<float>(otherFootprint.radius) + (footprint.centerInCell ? 5.0f : 0.0f) +
                       (otherFootprint.centerInCell ? 5.0f : 0.0f);

    startOpenList(start->getInfo(m_pool));
    Path* result = nullptr;
    while (result == nullptr && !m_openList.empty()) {
        PathfindCellInfo* info = popBestOpen();
        PathfindCell* cell = info->cell;
        const Coord3D at = cellPosition(info->x, info->y, footprint.centerInCell, cell->getLayer());
        putOnClosedList(info);
        // Two centred footprints of radius 1 give half = 10 - 2.5 + 10 + 5 + 5 = 27.5 units. Cells
        // that fail are still expanded below, since the way out may lead along the other unit's
        // path.
        if (cell != start && !pathCrossesSquare(path, at, half) && !pathCrossesSquare(secondPath, at, half) &&
            checkDestination(object, info->x, info->y, cell->getLayer(), footprint.radius, footprint.centerInCell)) {
            result = buildActualPath(object, mover.surfaces, position, cell, footprint.centerInCell, false);
            break;
        }
        openConnectedLayerCell(cell);
        examineNeighboringCells(cell, nullptr, mover, isHuman, footprint.centerInCell, footprint.radius, start, object,
                                0);
    }
    start->releaseInfo(m_pool);
    cleanOpenAndClosedLists();
    m_isTunneling = false;
    return result;
}

// --- Aircraft ---

Path* GridPathfinder::getAircraftPath(const Object* object, const Coord3D& goal)
{
    // Starts with the straight line from the unit to the target and inserts three points for each
    // structure found in the way. The result is not null; without an object it runs from the goal
    // to the goal.
    Coord3D target = goal;
    const Coord3D from = object != nullptr ? *object->getPosition() : goal;
    const AIUpdateInterface* ai = object != nullptr ? object->getAI() : nullptr;
    const Locomotor* locomotor = ai != nullptr ? ai->getCurLocomotor() : nullptr;
    // Winged aircraft get their goal moved clear of structures with a margin of 100 units; others
    // keep the goal as given.
    if (locomotor != nullptr && locomotor->getAppearance() == LOCO_WINGS)
        target = moveGoalOutOfStructure(from, target, 100.0f);

    Path* path = new Path;
    path->appendNode(from, LAYER_GROUND);
    path->appendNode(target, LAYER_GROUND);
    ObjectID previous = INVALID_ID;
    PathNode* node = path->getFirstNode();
    // The limit counts examined segments, with or without a detour, and so bounds the work when
    // detours lead to new structures.
    for (int32_t segment = 0; segment < AIRCRAFT_DETOUR_SEGMENTS && node != nullptr && node->getNext() != nullptr;
         ++segment) {
        Coord3D detour[3];
        if (!detourAroundStructure(node->getPosition(), node->getNext()->getPosition(), previous, detour)) {
            node = node->getNext();
            continue;
        }
        PathNode* after = node;
        for (const Coord3D& point : detour) {
            PathNode* inserted = new PathNode;
            inserted->setPosition(point);
            inserted->setLayer(LAYER_GROUND);
            after->insertAfter(inserted);
            after = inserted;
        }
        // Goes on with the stretch from the last detour point to the old end. A-B becomes A, d0,
        // d1, d2, B and the next segment examined is d2-B; the legs between the inserted points
        // are not examined again.
        node = after;
    }
    // Each optimized link leads to the direct successor, so no detour point is skipped when the
    // path is followed along these links.
    for (PathNode* link = path->getFirstNode(); link != nullptr; link = link->getNext())
        link->setNextOptimized(link->getNext());
    path->markOptimized();
    keepDebugPathCopy(path);
    return path;
}

Coord3D GridPathfinder::moveGoalOutOfStructure(const Coord3D& from, const Coord3D& goal, float distance)
{
    if (ThePartitionManager == nullptr)
        return goal;
    // The results come sorted from near to far, so the first match is the closest. The iterator
    // belongs to this method and is deleted after the loop.
    const auto closestAround = [&](const Coord3D& at, const Object* skip) -> const Object* {
        PartitionFilter* noFilters[] = {nullptr};
        SimpleObjectIterator* found = ThePartitionManager->iterateObjectsNearPosition(
            at, distance, FROM_BOUNDINGSPHERE_2D, noFilters, ITER_SORTED_NEAR_TO_FAR);
        const Object* closest = nullptr;
        if (found != nullptr) {
            for (Object* candidate = found->first(); candidate != nullptr; candidate = found->next())
                if (candidate != skip && isPathAround(*candidate)) {
                    closest = candidate;
                    break;
                }
            delete found;
        }
        return closest;
    };
    const Object* structure = closestAround(goal, nullptr);
    if (structure == nullptr)
        return goal;
    // Measured from the obstacle's centre: a bounding radius of 30 and a distance of 100 put the
    // point 150 units away.
    const auto around = [&](const Object& obstacle, const Coord3D& point) {
        return offsetAroundObstacle(from, point, obstacle,
                                    obstacle.getGeometryInfo().getBoundingCircleRadius() + 20.0f + distance);
    };
    Coord3D moved = around(*structure, goal);
    // The moved goal may have landed beside a neighbouring structure, so it is moved once more.
    // The first structure is left out of this look, and the second result is not tested again.
    if (const Object* next = closestAround(moved, structure))
        moved = around(*next, moved);
    return moved;
}

// Gives the point at `distance` from the obstacle's centre, at a right angle to the line from ->
// through, on the side where the line passes. From (0,0) through (100,0) with the obstacle at
// (50,10) and distance 40, side is 1000, the normal turns to (0,-100) and the result is (50,-30).
Coord3D GridPathfinder::offsetAroundObstacle(const Coord3D& from, const Coord3D& through, const Object& obstacle,
                                             float distance)
{
    const Coord3D& centre = *obstacle.getPosition();
    float dx = through.x - from.x;
    float dy = through.y - from.y;
    float length = GameMath::sqrt(dx * dx + dy * dy);
    float perpX;
    float perpY;
    if (length == 0.0f) {
        // No line: away from the obstacle toward the start.
        perpX = from.x - centre.x;
        perpY = from.y - centre.y;
        length = GameMath::sqrt(perpX * perpX + perpY * perpY);
        // Start, through point and centre all coincide in x and y, so no direction is left.
        if (length == 0.0f)
            return centre;
    } else {
        // The left normal, turned round when the obstacle lies on the left of the line.
        perpX = -dy;
        perpY = dx;
        const float side = dx * (centre.y - from.y) - dy * (centre.x - from.x);
        // Exactly zero means that the line runs through the centre; the left normal is then kept.
        if (side > 0.0f) {
            perpX = -perpX;
            perpY = -perpY;
        }
    }
    // The normal has the same length as the vector it came from, so dividing by `length` makes it
    // a unit vector. The height is the obstacle's.
    return {centre.x + perpX / length * distance, centre.y + perpY / length * distance, centre.z};
}

bool GridPathfinder::detourAroundStructure(const Coord3D& startIn, const Coord3D& endIn, ObjectID& previous,
                                           Coord3D detour[3])
{
    if (!m_mapReady)
        return false;
    // Copies, so pushing an end point out of a structure does not move the caller's path nodes.
    Coord3D start = startIn;
    Coord3D end = endIn;
    for (int32_t walk = 0; walk < 2; ++walk) {
        const Object* structure = nullptr;
        iterateCellsAlongLine(start, end, LAYER_GROUND,
                              [&](PathfindCell*, PathfindCell* cell, int32_t, int32_t) -> int32_t {
                                  // The structure of the last detour is passed over; its circle is
                                  // where the new segment starts, and it would otherwise be found
                                  // again.
                                  if (cell->getType() != CELL_OBSTACLE || cell->getObstacleID(m_pool) == previous)
                                      return 0;
                                  const Object* obstacle = findObject(cell->getObstacleID(m_pool));
                                  if (obstacle == nullptr || !isPathAround(*obstacle))
                                      return 0;
                                  structure = obstacle;
                                  return 1;
                              });
        if (structure == nullptr)
            return false;
        const Coord3D& centre = *structure->getPosition();
        const float clearance = structure->getGeometryInfo().getBoundingCircleRadius() + 20.0f;
        // Detour points lie on the clearance circle itself. The 2 percent of slack keeps rounding
        // from counting them as inside: radius 80 gives clearance 100, and inside begins below 98.
        const float inside = 0.98f * clearance;
        if (squaredDistance2D(end, centre) < inside * inside) {
            // The changed segment may meet a different structure, so the cells are walked again.
            // If the end has to be pushed out in the second walk too, the method gives up and
            // returns false.
            end = pushOut(centre, end, start, clearance);
            continue;
        }
        if (squaredDistance2D(start, centre) < inside * inside)
            start = pushOut(centre, start, end, clearance);
        // Written when a detour is made and left alone otherwise, so the caller's next call knows
        // which structure to pass over.
        previous = structure->getID();
        // The middle point comes first, because the outer two are built from it: one beside the
        // leg from the start to the middle, the other beside the leg from the middle to the end.
        detour[1] = offsetAroundObstacle(start, end, *structure, clearance);
        detour[0] = offsetAroundObstacle(start, detour[1], *structure, clearance);
        detour[2] = offsetAroundObstacle(detour[1], end, *structure, clearance);
        return true;
    }
    return false;
}

// --- Weapon range ---

bool GridPathfinder::adjustToAttackRange(const Object& object, const Object* victim, const Coord3D& victimPosition,
                                         const Weapon& weapon, Coord3D& position)
{
    if (!m_mapReady)
        return false;
    const PathfindFootprint footprint = footprintOf(&object);
    const ICoord2D centre = footprintCentre(footprint, position);
    // A position off the map is refused here instead of being used as the centre of a search.
    if (!insideExtent(centre.x, centre.y))
        return false;
    // Takes the first cell the spiral offers that can be stood on and is in weapon range.
    // `position` is written on success alone, so after false the caller still has its old value.
    return spiralSearch(centre, [&](int32_t x, int32_t y) {
        // The spiral can run over the map edge even from a centre inside it; such cells are passed
        // over and the search goes on.
        if (!insideExtent(x, y) ||
            !checkDestination(&object, x, y, LAYER_GROUND, footprint.radius, footprint.centerInCell))
            return false;
        const Coord3D at = cellPosition(x, y, footprint.centerInCell, LAYER_GROUND);
        if (!weapon.isWithinRangeOfObject(&object, at, victim, &victimPosition))
            return false;
        position = at;
        return true;
    });
}
