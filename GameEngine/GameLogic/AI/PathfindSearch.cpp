// GridPathfinder: the cell search every path query runs. Integer costs (10 straight, 14 diagonal,
// with turn, cliff, ally and off-route penalties), an open list by (total cost, push order), a
// linked closed list, and records taken from the fixed pool only while the search needs them. From
// every expanded cell a straight run toward the goal costs 5 per cell, so the search follows clear
// lines first. A unit that stands where it cannot move tunnels: it searches by cost alone through
// impassable cells until it reaches a passable one.

#include "GameEngine/GameLogic/AI/GridPathfinder.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorSet.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

namespace {

// Costs are stored in 16 bits, so this is the highest one a record can hold.
constexpr uint32_t MAX_COST = 0xFFFF;

// Sums are made in 64 bits and clamped here. 65530 + 14 becomes 65535; a plain cast would wrap it
// to 8 and make the worst cell look like the best.
uint16_t saturate(int64_t cost)
{
    return static_cast<uint16_t>(std::clamp<int64_t>(cost, 0, MAX_COST));
}

// Height at the cell's low corner, not its centre. Without terrain every height is 0, so a
// downhill-only mover finds no neighbour too high.
float cornerHeight(int32_t x, int32_t y)
{
    return TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(static_cast<float>(x) * PATHFIND_CELL_SIZE,
                                                                         static_cast<float>(y) * PATHFIND_CELL_SIZE)
                                      : 0.0f;
}

// The unit AI's flag that its unit is stepping aside for another (false without AI).
bool isMovingAway(const Object* object)
{
    const AIUpdateInterface* ai = object != nullptr ? object->getAI() : nullptr;
    return ai != nullptr && ai->isMovingAway();
}

} // namespace

PathfindMover PathfindMover::of(const LocomotorSet& set)
{
    return {set.getValidSurfaces(), set.isDownhillOnly()};
}

// --- Costs ---

uint16_t GridPathfinder::costTo(const PathfindCellInfo& cell, const PathfindCellInfo* parent, bool nearCliff)
{
    // A cell without a parent starts the search and costs nothing.
    if (parent == nullptr)
        return 0;
    int64_t cost = parent->costSoFar;
    cost += cell.x == parent->x || cell.y == parent->y ? CELL_COST_ORTHOGONAL : CELL_COST_DIAGONAL;
    if (nearCliff)
        cost += CELL_COST_DIAGONAL;
    // A change of direction costs extra, judged by the dot product of the last two steps: 4 for a
    // slight turn, 8 for a right angle, 16 for a sharper one. From a parent at 100 reached by
    // (1,0), a step (1,1) costs 100 + 14 + 4 = 118. After a change of layer the earlier step is
    // (0,0), which gives a dot product of 0 and so adds 8.
    if (const PathfindCellInfo* grand = parent->parent) {
        const int32_t ux = parent->x - grand->x;
        const int32_t uy = parent->y - grand->y;
        const int32_t vx = cell.x - parent->x;
        const int32_t vy = cell.y - parent->y;
        if (ux != vx || uy != vy) {
            const int32_t dot = ux * vx + uy * vy;
            cost += dot > 0 ? 4 : dot == 0 ? 8 : 16;
        }
    }
    return saturate(cost);
}

// Straight distance at 10 per cell, rounded to the nearest integer: 3 by 4 cells give 50, 1 by 1
// gives 14. A missing cell gets 100000, more than any stored cost can reach.
int32_t GridPathfinder::straightCost(const PathfindCellInfo* cell, const PathfindCellInfo& goal)
{
    if (cell == nullptr)
        return 100000;
    const double dx = cell->x - goal.x;
    const double dy = cell->y - goal.y;
    return static_cast<int32_t>(std::floor(10.0 * std::sqrt(dx * dx + dy * dy) + 0.5));
}

// --- Open and closed lists ---

void GridPathfinder::sizeListedCells()
{
    // One bit per cell, rounded up to whole groups of 64: 100 cells need 2 words.
    m_listedCells.assign((m_map.size() + 63) / 64, 0);
    m_lineClearCosts.assign(m_map.size(), 0);
}

// Makes all remembered line results stale without visiting the cells. The generation stays within
// 31 bits because lineMemo holds it doubled plus one bit, and it skips 0 so that a zeroed memo
// matches no generation.
void GridPathfinder::nextSearchGeneration()
{
    m_searchGeneration = (m_searchGeneration + 1) & 0x7FFFFFFF;
    if (m_searchGeneration == 0)
        m_searchGeneration = 1;
    // The stamp has far fewer values than the generation. Before it starts again at 1 the costs
    // are wiped, or words noted under the earlier stamp 1 would pass as current.
    if (++m_lineClearStamp == 0x8000) {
        std::fill(m_lineClearCosts.begin(), m_lineClearCosts.end(), 0);
        m_lineClearStamp = 1;
    }
}

// Empties both lists without giving any record back to the pool, so the previous search must have
// gone through cleanOpenAndClosedLists first. The start's null parent is what later ends the walk
// in buildPathFromParents.
void GridPathfinder::startOpenList(PathfindCellInfo* start, int32_t totalCost)
{
    start->parent = nullptr;
    start->costSoFar = 0;
    start->totalCost = saturate(totalCost);
    m_openList.clear();
    m_closedList = nullptr;
    putOnOpenList(start);
}

// totalCost must be final before this call, since the list orders by the value pushed. The record
// must also be off the closed list: clearing its links while it is still chained there would cut
// off the cells behind it.
void GridPathfinder::putOnOpenList(PathfindCellInfo* info)
{
    info->nextOpen = nullptr;
    info->prevOpen = nullptr;
    info->closed = false;
    info->open = true;
    noteListed(info);
    // A cost noted for line runs may not match the record any more. examineLineCell notes the new
    // one after it has listed the cell.
    forgetLineClear(info);
    info->openSlot = PathfindCellInfo::NOT_OPEN;
    if (m_openList.full())
        return; // a full list drops the cell: it is never expanded
    info->openSlot = m_openList.push(info, info->totalCost);
}

void GridPathfinder::removeFromOpenList(PathfindCellInfo* info)
{
    m_openList.remove(info->openSlot, info);
    info->openSlot = PathfindCellInfo::NOT_OPEN;
    info->open = false;
    info->nextOpen = nullptr;
    info->prevOpen = nullptr;
    // In all the list methods noteListed follows the change of the flags, so that the listed bits
    // agree with them.
    noteListed(info);
}

// The record returned is on neither list. Until the caller puts it on the closed list,
// cleanOpenAndClosedLists would not find it to release.
PathfindCellInfo* GridPathfinder::popBestOpen()
{
    PathfindCellInfo* best = m_openList.popBest();
    if (best == nullptr)
        return nullptr;
    best->openSlot = PathfindCellInfo::NOT_OPEN;
    best->open = false;
    best->nextOpen = nullptr;
    best->prevOpen = nullptr;
    noteListed(best);
    return best;
}

// The closed list is chained through nextOpen and prevOpen, newest first. Adding a record twice
// would link it to itself, hence the early return.
void GridPathfinder::putOnClosedList(PathfindCellInfo* info)
{
    if (info->closed)
        return;
    info->closed = true;
    noteListed(info);
    info->prevOpen = nullptr;
    info->nextOpen = m_closedList;
    if (m_closedList != nullptr)
        m_closedList->prevOpen = info;
    m_closedList = info;
}

void GridPathfinder::removeFromClosedList(PathfindCellInfo* info)
{
    if (info->closed) {
        if (info->prevOpen != nullptr)
            info->prevOpen->nextOpen = info->nextOpen;
        else if (m_closedList == info)
            m_closedList = info->nextOpen;
        if (info->nextOpen != nullptr)
            info->nextOpen->prevOpen = info->prevOpen;
    }
    info->closed = false;
    info->nextOpen = nullptr;
    info->prevOpen = nullptr;
    noteListed(info);
}

// Ends a search: each record on either list is unmarked and released, and their number is charged
// to the frame. With 300 open and 1200 closed cells, m_cellsThisFrame grows by 1500, which
// processPathfindQueue compares with its budget before the next request.
void GridPathfinder::cleanOpenAndClosedLists()
{
    int32_t count = 0;
    m_openList.forEach([&](PathfindCellInfo* info) {
        info->open = false;
        info->openSlot = PathfindCellInfo::NOT_OPEN;
        info->nextOpen = nullptr;
        info->prevOpen = nullptr;
        noteListed(info);
        info->cell->releaseInfo(m_pool);
        ++count;
    });
    m_openList.clear();
    for (PathfindCellInfo* info = m_closedList; info != nullptr;) {
        // The successor is read first, because the link is cleared and the record released before
        // the loop moves on.
        PathfindCellInfo* next = info->nextOpen;
        info->closed = false;
        info->nextOpen = nullptr;
        info->prevOpen = nullptr;
        noteListed(info);
        info->cell->releaseInfo(m_pool);
        ++count;
        info = next;
    }
    m_closedList = nullptr;
    m_cellsThisFrame += count;
    m_statistics.cellsExamined += count;
    nextSearchGeneration();
}

// --- Expansion ---

bool GridPathfinder::examineLineCell(PathfindCell* previous, PathfindCell* cell, int32_t x, int32_t y,
                                     PathfindCell* goal, const PathfindMover& mover, bool isHuman, bool isCrusher,
                                     bool centerInCell, int32_t radius, const Object* object)
{
    // The result true stops the run and false lets it go on. A null previous cell marks the start
    // of the run, which passes without a test.
    if (m_isTunneling)
        return true;
    if (previous == nullptr)
        return false;
    const bool sameLayer = previous->getLayer() == cell->getLayer();
    PathfindCellInfo* info = cell->getInfo(m_pool);
    bool blocked;
    // A verdict is reused within its generation: in generation 7 a memo of 14 means clear and 15
    // blocked. It counts only when both cells share a layer, because the movement check uses the
    // previous cell's layer.
    if (sameLayer && info != nullptr && info->lineMemo / 2 == m_searchGeneration) {
        blocked = (info->lineMemo & 1) != 0;
    } else {
        // A line is stricter than the neighbour expansion. Near-cliff cells, cliffs and disabled
        // zone blocks stop it here, while examineNeighboringCells merely charges more for them;
        // below, a single ally in the footprint stops it too.
        blocked = !validMovementPosition(isCrusher, mover.surfaces, cell) ||
                  (cell->getLayer() == LAYER_GROUND && !m_zones.isBlockEnabled(x, y)) || cell->isNearCliff() ||
                  (isHuman && !insideActiveExtent(x, y)) || cell->getType() == CELL_CLIFF;
        if (!blocked) {
            MovementCheck check{.cellX = x,
                                .cellY = y,
                                .layer = previous->getLayer(),
                                .radius = radius,
                                .centerInCell = centerInCell,
                                .surfaces = mover.surfaces};
            blocked = object != nullptr && !footprintHoldsNoUnits(check.layer, x, y, radius, centerInCell) &&
                      (!checkForMovement(object, check) || check.alliesFound > 0 || check.blocked);
        }
        // A blocked cell without a record gets none just to hold the verdict, so a later run tests
        // it again.
        if (sameLayer && info != nullptr)
            info->lineMemo = m_searchGeneration * 2 + (blocked ? 1 : 0);
    }
    if (blocked)
        return true;
    if (info == nullptr) {
        // An exhausted pool ends the run just as an obstacle does.
        if (!cell->allocateInfo(m_pool, x, y))
            return true;
        info = cell->getInfo(m_pool);
    }
    info->lineMemo = m_searchGeneration * 2;
    info->passesAllies = false;
    const PathfindCellInfo* from = previous->getInfo(m_pool);
    const uint16_t cost = saturate(static_cast<int64_t>(from->costSoFar) + 5);
    // A listed cell, even a closed one, is listed anew only when this run is strictly cheaper.
    // Otherwise it keeps its cost and parent, and the run still goes on through it.
    if (!(info->open || info->closed) || cost < info->costSoFar) {
        info->costSoFar = cost;
        info->parent = previous->getInfo(m_pool);
        info->totalCost = saturate(static_cast<int64_t>(cost) + estimate(*info, *goal->getInfo(m_pool)));
        removeFromLists(info);
        putOnOpenList(info);
    }
    // Has to follow putOnOpenList, which forgets the noted cost.
    noteLineClear(info);
    return false;
}

// Walks from the expanded cell to the goal until a cell stops the run, making each improved cell
// the child of the one before it. Runs on a layer, without a map or with an end outside the extent
// take the general iterator; the others step directly through the grid.
void GridPathfinder::runLineTowardGoal(PathfindCell* parentCell, PathfindCell* goalCell, const PathfindMover& mover,
                                       bool isHuman, bool isCrusher, bool centerInCell, int32_t radius,
                                       const Object* object)
{
    m_statistics.lineRuns += 1.0;
    const PathfindCellInfo* parent = parentCell->getInfo(m_pool);
    const PathfindCellInfo* goal = goalCell->getInfo(m_pool);
    const ICoord2D from{parent->x, parent->y};
    const ICoord2D to{goal->x, goal->y};
    const int32_t layer = parentCell->getLayer();
    // Counted here and added to the statistics once the run ends.
    int64_t steps = 0;
    const auto examine = [&](PathfindCell* previous, PathfindCell* cell, int32_t x, int32_t y) -> int32_t {
        ++steps;
        if (examineLineCell(previous, cell, x, y, goalCell, mover, isHuman, isCrusher, centerInCell, radius, object)) {
            m_statistics.lineAborts += 1.0;
            return 1;
        }
        return 0;
    };
    if ((layer >= LAYER_TOP && layer <= LAYER_LAST) || m_map.empty() || !insideExtent(from.x, from.y) ||
        !insideExtent(to.x, to.y)) {
        iterateCellsAlongLine(from, to, layer, examine);
        m_statistics.lineSteps += static_cast<double>(steps);
        return;
    }
    // A ground run: every cell is a ground cell of the grid, on the ground layer. Most of them were
    // found clear by an earlier run of this generation and are listed at no more than this run
    // offers (the previous cell's cost plus 5): examineLineCell would change nothing there, and
    // the cell's line-clear cost says so without a look at its record. Those are passed in a loop
    // of their own; the others are examined.
    ensureListedCells();
    const uint32_t clearStamp = lineClearWord(0);
    LineWalk walk(from, to, m_columnHeight);
    std::size_t index = walk.index();
    // The first cell is the parent's own, which examineLineCell passes (no run starts while tunneling).
    ++steps;
    for (;;) {
        // The most the next cell may cost to be passed (none while this cell has no record).
        const PathfindCellInfo* info = m_map[index].getInfo(m_pool);
        // With the current cell at 20, a next cell noted at 25 is passed and raises the limit to
        // 30. One noted at 31 is examined, since this run can reach it for 30. The -1 lets nothing
        // pass, as noted costs are not negative.
        int32_t passAtMost = info != nullptr ? info->costSoFar + 5 : -1;
        std::size_t passed = index;
        bool more;
        while ((more = walk.next())) {
            ++steps;
            index = walk.index();
            const uint32_t word = m_lineClearCosts[index];
            const auto cost = static_cast<int32_t>(word & 0xFFFFu);
            if ((word & ~0xFFFFu) != clearStamp || cost > passAtMost)
                break;
            passAtMost = cost + 5;
            passed = index;
        }
        if (!more)
            break;
        // The last cell passed becomes the parent on offer. When the examination succeeds, the
        // outer loop reads the cost from the cell's record again, as it may just have been
        // lowered.
        if (examineLineCell(&m_map[passed], &m_map[index], walk.x(), walk.y(), goalCell, mover, isHuman, isCrusher,
                            centerInCell, radius, object)) {
            m_statistics.lineAborts += 1.0;
            break;
        }
    }
    m_statistics.lineSteps += static_cast<double>(steps);
}

// Expands one cell and returns how many neighbours it listed. The run toward the goal comes first:
// a neighbour it has listed at 5 counts as listed below and is not priced again as an ordinary
// step.
int32_t GridPathfinder::examineNeighboringCells(PathfindCell* parentCell, PathfindCell* goalCell,
                                                const PathfindMover& mover, bool isHuman, bool centerInCell,
                                                int32_t radius, const PathfindCell* startCell, const Object* object,
                                                int32_t attackDistance)
{
    static const KindOfType dozer = KindOfMaskType::bitOf("DOZER");
    static const KindOfType vehicle = KindOfMaskType::bitOf("VEHICLE");
    const bool movingAway = isMovingAway(object);
    const bool isCrusher = object != nullptr && object->getCrusherLevel() > 0;
    PathfindCellInfo* parent = parentCell->getInfo(m_pool);
    const PathfindCellInfo* goal = goalCell != nullptr ? goalCell->getInfo(m_pool) : nullptr;
    const int32_t layer = parentCell->getLayer();

    // The line test knows nothing of slopes, so a downhill-only mover does without it. While
    // tunneling it would stop at the first cell.
    if (attackDistance == 0 && !m_isTunneling && !mover.downhillOnly && goalCell != nullptr) {
        LineOfSightKey key;
        key.object = object;
        key.objectID = object != nullptr ? object->getID() : INVALID_ID;
        key.radius = radius;
        key.centerInCell = centerInCell;
        key.isHuman = isHuman;
        key.isCrusher = isCrusher;
        key.surfaces = mover.surfaces;
        key.ignoreObstacleID = m_ignoreObstacleID;
        key.activeExtent = m_activeExtent;
        // Remembered line verdicts hold only for one combination of unit, size, surfaces, ignored
        // obstacle and active extent. Any difference starts a new generation, so that one unit's
        // clear cells are not taken over by another.
        if (!(key == m_lineKey)) {
            m_lineKey = key;
            nextSearchGeneration();
        }
        runLineTowardGoal(parentCell, goalCell, mover, isHuman, isCrusher, centerInCell, radius, object);
    }

    static constexpr int32_t DELTAS[8][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    // Set for the straight neighbours as they are looked at, and read by the diagonals after them.
    // One skipped as already listed stays false.
    bool passable[8] = {};
    int32_t taken = 0;
    const float parentHeight = mover.downhillOnly ? cornerHeight(parent->x, parent->y) : 0.0f;
    // On the ground away from the extent's edge every neighbour is a ground cell of the grid: it is
    // read straight from the grid, and whether it is listed from the listed bits.
    const bool groundInside = (layer < LAYER_TOP || layer > LAYER_LAST) && !m_map.empty() &&
                              parent->x > m_extent.lo.x && parent->y > m_extent.lo.y && parent->x < m_extent.hi.x &&
                              parent->y < m_extent.hi.y;
    const std::ptrdiff_t column = m_columnHeight;
    const std::ptrdiff_t parentIndex = groundInside ? parent->x * column + parent->y : 0;
    // The neighbours still to look at (bit i for DELTAS[i]): inside, those not listed, read from
    // the listed bits of the three columns; elsewhere all, each asked below.
    uint32_t unlisted = 0xFF;
    if (groundInside) {
        ensureListedCells();
        // Each column's cells at y - 1, y, y + 1 in bits 0, 1, 2.
        const uint32_t left = listedColumnRun(static_cast<std::size_t>(parentIndex - column - 1));
        const uint32_t middle = listedColumnRun(static_cast<std::size_t>(parentIndex - 1));
        const uint32_t right = listedColumnRun(static_cast<std::size_t>(parentIndex + column - 1));
        // Moves the column bits into the order of DELTAS. If only the neighbour at (-1,1) is
        // listed, the left column's bit 2 becomes bit 5 and unlisted is 0xDF.
        const uint32_t listed = (right >> 1 & 1) | (middle >> 2 & 1) << 1 | (left >> 1 & 1) << 2 | (middle & 1) << 3 |
                                (right >> 2 & 1) << 4 | (left >> 2 & 1) << 5 | (left & 1) << 6 | (right & 1) << 7;
        unlisted = ~listed & 0xFF;
    }
    // Takes the lowest set bit each time, so the four straight neighbours come before the
    // diagonals that depend on them.
    for (uint32_t rest = unlisted; rest != 0; rest &= rest - 1) {
        const auto i = static_cast<int32_t>(std::countr_zero(rest));
        const int32_t nx = parent->x + DELTAS[i][0];
        const int32_t ny = parent->y + DELTAS[i][1];
        PathfindCell* cell;
        if (groundInside) {
            cell = &m_map[static_cast<std::size_t>(parentIndex + DELTAS[i][0] * column + DELTAS[i][1])];
        } else {
            if (!insideExtent(nx, ny))
                continue;
            cell = layerOrGroundCell(layer, nx, ny);
            if (cell == nullptr)
                continue;
            if (const PathfindCellInfo* info = cell->getInfo(m_pool); info != nullptr && (info->open || info->closed))
                continue;
        }
        if (isHuman && !insideActiveExtent(nx, ny))
            continue;
        const bool offBlock = cell->getLayer() == LAYER_GROUND && !m_zones.isBlockEnabled(nx, ny);
        // A diagonal needs at least one of the two straight neighbours beside it: number 4, (1,1),
        // looks at 0 and 1, and number 7, (1,-1), at 3 and 0.
        if (i >= 4 && !passable[i - 4] && !passable[(i - 3) % 4])
            continue;
        if (mover.downhillOnly && cornerHeight(nx, ny) > parentHeight)
            continue;
        const bool valid = validMovementPosition(isCrusher, mover.surfaces, cell);
        bool entered = valid;
        if (!valid) {
            const Object* obstacle = cell->getType() == CELL_OBSTACLE && TheGameLogic != nullptr
                                         ? TheGameLogic->findObjectByID(cell->getObstacleID(m_pool))
                                         : nullptr;
            // A dozer may enter an obstacle that does not belong to an enemy. The cell still pays
            // the obstacle surcharge below, and it opens no diagonal because passable is not set
            // for it.
            if (object != nullptr && object->hasKindOf(dozer) && obstacle != nullptr &&
                object->getRelationshipTo(obstacle) != ENEMIES) {
                entered = true;
            } else if (!m_isTunneling) {
                continue;
            } else {
                passable[i] = true;
            }
        } else {
            passable[i] = true;
        }
        MovementCheck check{.cellX = nx,
                            .cellY = ny,
                            .layer = layer,
                            .radius = radius,
                            .centerInCell = centerInCell,
                            .surfaces = mover.surfaces};
        // Without an object, or on a footprint without units, the test passes and reports nothing:
        // the check keeps its defaults.
        if (object != nullptr && !footprintHoldsNoUnits(layer, nx, ny, radius, centerInCell) &&
            (!checkForMovement(object, check) || check.blocked)) {
            if (!m_isTunneling)
                continue;
        } else if (entered && !cell->isNearCliff()) {
            // Tunneling ends at the first neighbour the unit can really occupy away from cliffs.
            // The change takes effect in the middle of the loop: this cell already gets its
            // distance guess, and impassable neighbours after it are skipped again.
            m_isTunneling = false;
        }
        // With the pool empty, the neighbours listed so far stay and the rest are not tried.
        if (!cell->allocateInfo(m_pool, nx, ny))
            return taken;
        ++taken;
        PathfindCellInfo* info = cell->getInfo(m_pool);
        int64_t cost = costTo(*info, parent, cell->isNearCliff());
        // Allies passing through count only within 9 cells of the start in both directions.
        if (check.allyMovingThrough && std::abs(nx - startCell->getInfo(m_pool)->x) < 10 &&
            std::abs(ny - startCell->getInfo(m_pool)->y) < 10)
            cost += 42;
        if (cell->getType() == CELL_CLIFF && !cell->isNearCliff()) {
            if (std::fabs(cornerHeight(nx, ny) - cornerHeight(parent->x, parent->y)) < 10.0f)
                cost += 98;
        } else if (cell->isNearCliff()) {
            // Comes on top of the 14 that costTo adds near a cliff, so a straight step there costs
            // 10 + 14 + 10 = 34 before turns.
            cost += 10;
        }
        info->passesAllies = false;
        if (check.alliesFound > 0) {
            cost += 42;
            // buildPathFromParents turns this mark into the path's blocked-by-allies flag. A unit
            // that is itself stepping aside pays the cost but leaves no mark.
            if (!movingAway)
                info->passesAllies = true;
        }
        int64_t guess = 0;
        if (goal != nullptr) {
            if (attackDistance > 0) {
                const double dx = nx - goal->x;
                const double dy = ny - goal->y;
                // An attacker need not reach the goal itself, so half the attack distance comes
                // off the guess, down to 0 at most. At 30 by 40 cells and an attack distance of
                // 200 the guess is 500 - 100 = 400.
                guess = std::max<int64_t>(0, static_cast<int64_t>(10.0 * std::sqrt(dx * dx + dy * dy)) -
                                                 attackDistance / 2);
                if (check.goalReserved)
                    guess += object != nullptr && object->hasKindOf(vehicle) ? 30 : 10;
            } else {
                guess = estimate(*info, *goal);
            }
        }
        // As much as 100 straight steps: the search leaves the enabled blocks only when staying
        // inside costs more.
        if (offBlock)
            cost += 1000;
        if (cell->getType() == CELL_OBSTACLE)
            cost += 1000;
        if (m_isTunneling && !valid)
            cost += 100;
        info->costSoFar = saturate(cost);
        info->parent = parent;
        // Without the guess, tunneling spreads evenly by cost and not toward the goal.
        info->totalCost = saturate(static_cast<int64_t>(info->costSoFar) + (m_isTunneling ? 0 : guess));
        removeFromLists(info);
        putOnOpenList(info);
    }
    return taken;
}

// Carries the search between layers: the cell at the same coordinates on the connected layer is
// opened with the same costs and this cell as its parent, so the change itself is free. A cell
// already listed is left as it is. The cell passed in must have its record.
void GridPathfinder::openConnectedLayerCell(PathfindCell* cell)
{
    const int32_t connect = cell->getConnectLayer();
    if (connect == 0)
        return;
    const PathfindCellInfo* from = cell->getInfo(m_pool);
    PathfindCell* other = layerOrGroundCell(connect, from->x, from->y);
    if (other == nullptr || other == cell)
        return;
    if (const PathfindCellInfo* info = other->getInfo(m_pool); info != nullptr && (info->open || info->closed))
        return;
    if (!other->allocateInfo(m_pool, from->x, from->y))
        return;
    PathfindCellInfo* info = other->getInfo(m_pool);
    info->parent = cell->getInfo(m_pool);
    info->costSoFar = from->costSoFar;
    info->totalCost = from->totalCost;
    putOnOpenList(info);
}

// --- Building the path ---

void GridPathfinder::buildPathFromParents(Path& path, const Coord3D& from, PathfindCell* goal, bool centerInCell)
{
    PathfindCellInfo* info = goal->getInfo(m_pool);
    const bool goalHasParent = info->parent != nullptr;
    PathfindCellInfo* previous = nullptr;
    while (info->parent != nullptr) {
        const PathfindCell* cell = info->cell;
        // Enables the zone blocks along the found path, so later searches treat its cells as on
        // route.
        m_zones.setBlockEnabled(info->x, info->y, true);
        // Two records at the same coordinates are a change of layer. They share one path node,
        // which takes the layer that is not the ground.
        if (previous != nullptr && previous->x == info->x && previous->y == info->y) {
            path.getFirstNode()->setLayer(cell->getLayer() == LAYER_GROUND ? previous->cell->getLayer()
                                                                           : cell->getLayer());
        } else {
            const Coord3D pos = cellPosition(info->x, info->y, centerInCell, cell->getLayer());
            PathNode* after = path.getFirstNode();
            path.prependNode(pos, cell->getLayer());
            PathNode* node = path.getFirstNode();
            node->setCanOptimize(true);
            if (previous != nullptr) {
                // The walk goes from goal to start, so previous is the next cell of the path. For
                // ground A, cliffs B and C and ground D, the nodes at A and D are kept from being
                // optimized away, which pins both ends of the cliff stretch.
                const bool cliff = cell->getType() == CELL_CLIFF;
                const bool previousCliff = previous->cell->getType() == CELL_CLIFF;
                if (cliff && !previousCliff && after != nullptr)
                    after->setCanOptimize(false);
                if (!cliff && previousCliff)
                    node->setCanOptimize(false);
            }
            if (info->passesAllies)
                path.setBlockedByAllies(true);
        }
        // The chain is taken apart during the walk, so a path can be built from it only once.
        if (previous != nullptr)
            previous->parent = nullptr;
        previous = info;
        info = info->parent;
    }
    m_zones.setBlockEnabled(info->x, info->y, true);
    // The start cell gets a node of its own only when it is also the goal. Otherwise the path
    // leads from the unit's exact position straight to the next cell, not by way of the start
    // cell's centre.
    if (!goalHasParent)
        path.prependNode(cellPosition(info->x, info->y, centerInCell, info->cell->getLayer()), info->cell->getLayer());
    const PathNode* first = path.getFirstNode();
    if (first == nullptr || first->getPosition().x != from.x || first->getPosition().y != from.y)
        path.prependNode(from, info->cell->getLayer());
}

Path* GridPathfinder::buildActualPath(const Object* object, uint32_t surfaces, const Coord3D& from, PathfindCell* goal,
                                      bool centerInCell, bool blocked)
{
    Path* path = new Path;
    // If the goal lies near a cliff and its parent does not, the path ends one cell earlier. It
    // steps back once and no further.
    const PathfindCellInfo* info = goal->getInfo(m_pool);
    if (goal->isNearCliff() && info->parent != nullptr && !info->parent->cell->isNearCliff())
        goal = info->parent->cell;
    buildPathFromParents(*path, from, goal, centerInCell);
    // Optimizing comes last because it works on the finished nodes and the marks set on them. The
    // path returned belongs to the caller.
    path->optimize(*this, object, surfaces, blocked);
    return path;
}

// Drops the lists without releasing their records to the pool. The per-cell arrays are left empty
// and need their size again before the next ground run. Stamp and generation can restart at 1
// because sizeListedCells fills the line-clear costs with zeros.
void GridPathfinder::resetSearchState()
{
    m_openList.clear();
    m_listedCells.clear();
    m_lineClearCosts.clear();
    m_lineClearStamp = 1;
    m_closedList = nullptr;
    m_isTunneling = false;
    m_searchGeneration = 1;
    m_lineKey = LineOfSightKey{};
    m_cellsThisFrame = 0;
    m_statistics = PathfindStatistics{};
    m_failureHistory.fill(FailureRecord{});
    delete m_debugPath;
    m_debugPath = nullptr;
    m_zones.reset();
    // Until processPathfindQueue reads a boundary from the terrain, the whole map counts as
    // active.
    m_activeExtent = m_extent;
}
