// GridPathfinder: zone answers (can a mover get there at all, which broken bridge would join two
// places) and the block-level search that picks the 10 x 10 blocks a cell search may use freely.

#include "GameEngine/GameLogic/AI/GridPathfinder.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorSet.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"
#include "GameEngine/GameLogic/Map/Bridge.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <bit>
#include <limits>

// Answers reachability questions from zone numbers without a cell search, and plans coarse routes
// from block to block. The zone questions compare what m_zones gives for the mover's surfaces at
// both ends, with mappings that look past obstacles. findHierarchicalPath steps across block edges
// or over layers, and buildHierarchicalPathInto turns the parent links into a path and enables
// blocks around its start. Edge cells crossed without a record get a mark and a held place in
// m_pool, so a search ends with clearMarkedEdgeCells as well as the list cleaning. Zones have to
// be calculated or loaded beforehand.
void GridPathfinder::calculateZones()
{
    m_zones.calculateZones(*this);
}

// After a load the zone of each map cell is checked against the loaded zone count, so the cells
// must have their zones before this runs. With a count of 40, zone 39 passes and 40 throws; zone 0
// passes even if the count is 0.
void GridPathfinder::xferZones(Xfer& xfer)
{
    m_zones.xfer(xfer);
    if (xfer.mode() != XFER_MODE_LOAD)
        return;
    for (const PathfindCell& cell : m_map)
        if (cell.getZone() >= m_zones.getZoneCount() && cell.getZone() != 0)
            throw SAVE_CODE_INVALID_DATA;
}

bool GridPathfinder::reachabilityCells(const Coord3D& from, const Coord3D& to, PathfindCell** start,
                                       PathfindCell** goal)
{
    *start = cellAtClampedPosition(layerClosestTo(from), from);
    *goal = cellAtClampedPosition(layerClosestTo(to), to);
    return *start != nullptr && *goal != nullptr;
}

bool GridPathfinder::isGoalReachable(const LocomotorSet& locomotorSet, const Coord3D& from, const Coord3D& to)
{
    return isGoalReachable(PathfindMover::of(locomotorSet), from, to);
}

// Compares zones instead of searching, so a true answer is a permission to search and no promise
// of a path. The mover is treated as a non-crusher throughout. Cliff goals and goal cells unfit
// for the mover's surfaces are refused first.
bool GridPathfinder::isGoalReachable(const PathfindMover& mover, const Coord3D& from, const Coord3D& to)
{
    if (!validMovementPosition(false, mover.surfaces, cellAtWorld(layerClosestTo(to), to)))
        return false;
    PathfindCell* start = nullptr;
    PathfindCell* goal = nullptr;
    if (!reachabilityCells(from, to, &start, &goal) || goal->getType() == CELL_CLIFF)
        return false;
    const uint16_t zoneFrom = m_zones.effectiveZone(mover.surfaces, false, start->getZone());
    // Effective zone 0 inside an obstacle says nothing about where the mover could come out, so
    // the answer is left to the cell search.
    if (start->getType() == CELL_OBSTACLE && zoneFrom == 0)
        return true;
    const uint16_t zoneTo = m_zones.effectiveZone(mover.surfaces, false, goal->getZone());
    if (start->getType() != CELL_OBSTACLE && goal->getType() != CELL_OBSTACLE)
        return zoneFrom == zoneTo;
    // The mapping past obstacles is applied before and after the merge for the mover's surfaces,
    // as the merged zone may have a mapping of its own. Both ends start again from their raw cell
    // zones.
    const auto ignoringObstacles = [&](uint16_t zone) {
        return m_zones.zoneIgnoringObstacles(
            m_zones.effectiveZone(mover.surfaces, false, m_zones.zoneIgnoringObstacles(zone)));
    };
    return ignoringObstacles(start->getZone()) == ignoringObstacles(goal->getZone());
}

// A more lenient test than isGoalReachable: an effective zone of 0 at either end counts as a
// possible connection, obstacles are looked past in each comparison, and the goal cell is not
// tested against the mover's surfaces. Only a missing cell, a cliff goal or two clearly different
// zones give false.
bool GridPathfinder::zonesMayConnect(const PathfindMover& mover, const Coord3D& from, const Coord3D& to)
{
    PathfindCell* start = nullptr;
    PathfindCell* goal = nullptr;
    if (!reachabilityCells(from, to, &start, &goal) || goal->getType() == CELL_CLIFF)
        return false;
    if (m_zones.effectiveZone(mover.surfaces, false, start->getZone()) == 0 ||
        m_zones.effectiveZone(mover.surfaces, false, goal->getZone()) == 0)
        return true;
    const auto ignoringObstacles = [&](uint16_t zone) {
        return m_zones.zoneIgnoringObstacles(
            m_zones.effectiveZone(mover.surfaces, false, m_zones.zoneIgnoringObstacles(zone)));
    };
    const uint16_t zoneFrom = ignoringObstacles(start->getZone());
    return zoneFrom == ignoringObstacles(goal->getZone()) || zoneFrom == 0;
}

// Looks for a destroyed bridge whose layer would join the zones of the two places. False means
// that the zones already match, that no such bridge exists or that an end has no cell; bridgeID is
// then INVALID_ID. With several candidates the lowest layer number wins, not the nearest bridge.
bool GridPathfinder::findBrokenBridge(const PathfindMover& mover, const Coord3D& from, const Coord3D& to,
                                      ObjectID* bridgeID)
{
    *bridgeID = INVALID_ID;
    PathfindCell* start = nullptr;
    PathfindCell* goal = nullptr;
    if (!reachabilityCells(from, to, &start, &goal))
        return false;
    const auto mapped = [&](uint16_t zone) {
        return m_zones.effectiveZone(mover.surfaces, false,
                                     m_zones.zoneIgnoringObstacles(m_zones.effectiveZone(mover.surfaces, false, zone)));
    };
    const uint16_t zoneFrom = mapped(start->getZone());
    const uint16_t zoneTo = mapped(goal->getZone());
    if (zoneFrom == zoneTo)
        return false;
    for (int32_t l = 0; l < LAYER_COUNT; ++l) {
        const PathfindLayer& layer = m_layers[static_cast<std::size_t>(l)];
        if (!layer.isDestroyed() || layer.getBridge() == nullptr)
            continue;
        if (layer.connectsZones(*this, m_zones, mover.surfaces, zoneFrom, zoneTo)) {
            *bridgeID = layer.getBridge()->getInfo().bridgeObjectID;
            return true;
        }
    }
    return false;
}

// --- Block-level search ---

namespace {

// The bits of one edge's cells in the edge facts' masks, shifted down to bit 0.
constexpr uint64_t EDGE_SLOTS = (uint64_t{1} << PathfindZoneBlock::CELLS_PER_EDGE) - 1;

} // namespace

// Only hints to the processor, so results do not depend on it. It is called for the next best node
// while the current one is being worked on, which gives the memory time to arrive. The ranges are
// clamped to the extent because they index m_map and m_listedCells.
void GridPathfinder::prefetchBlockOf(const PathfindCellInfo* node, bool isCrusher)
{
    const PathfindZoneBlock* block = m_zones.blockAt(node->x, node->y);
    if (block == nullptr)
        return;
    block->prefetch(isCrusher);
    __builtin_prefetch(node->cell);
    // The edge cells and the cells across: on the west and east edges (and across them) a column
    // of twelve cells, elsewhere the two cells of a column at the south and at the north edge.
    const int32_t size = PathfindZoneManager::BLOCK_SIZE;
    const int32_t x0 = node->x / size * size;
    const int32_t y0 = node->y / size * size;
    const int32_t ylo = std::max(y0 - 1, m_extent.lo.y);
    const int32_t yhi = std::min(y0 + size, m_extent.hi.y);
    const std::ptrdiff_t column = m_columnHeight;
    for (int32_t x = std::max(x0 - 1, m_extent.lo.x); x <= std::min(x0 + size, m_extent.hi.x); ++x) {
        const PathfindCell* cells = &m_map[static_cast<std::size_t>(x * column)];
        // For x0 = 30 and size 10 the loop runs over columns 29 to 40. Columns 29, 30, 39 and 40
        // hold the west and east edges and the cells across them; those between matter only at
        // their two ends.
        if (x <= x0 || x >= x0 + size - 1) {
            for (int32_t y = ylo; y < yhi; y += 8)
                __builtin_prefetch(cells + y);
        } else {
            __builtin_prefetch(cells + ylo);
            __builtin_prefetch(cells + std::min(y0 + size - 1, yhi));
        }
        __builtin_prefetch(cells + yhi);
        // One word holds 64 cells, and the column's run of at most twelve crosses no more than one
        // word boundary, so the words of its first and last cell cover it.
        __builtin_prefetch(&m_listedCells[static_cast<std::size_t>(x * column + ylo) / 64]);
        __builtin_prefetch(&m_listedCells[static_cast<std::size_t>(x * column + yhi) / 64]);
    }
}

Path* GridPathfinder::hierarchicalPathForBlocks(bool isHuman, const PathfindMover& mover, const Coord3D& from,
                                                const Coord3D& to, bool isCrusher)
{
    return findHierarchicalPath(isHuman, mover.surfaces, from, to, isCrusher, true);
}

// Writes the route into `path`, then enables the blocks within 10 cells of its first node, so that
// the cell search has room around the start. With blocks of 10, a first node at x 25 enables
// columns 1 to 3. The lower bound is clamped at 0, as x 0 would otherwise give column -1.
void GridPathfinder::buildHierarchicalPathInto(Path& path, const Coord3D& from, PathfindCell* goal)
{
    buildPathFromParents(path, from, goal, true);
    const PathNode* first = path.getFirstNode();
    const int32_t fx = cellCoordinate(first->getPosition().x);
    const int32_t fy = cellCoordinate(first->getPosition().y);
    const int32_t size = PathfindZoneManager::BLOCK_SIZE;
    for (int32_t bx = (std::max(fx - 10, 0)) / size; bx <= std::max(fx + 10, 0) / size; ++bx)
        for (int32_t by = (std::max(fy - 10, 0)) / size; by <= std::max(fy + 10, 0) / size; ++by)
            m_zones.setBlockEnabled(bx * size, by * size, true);
}

// Takes one step over a block edge: the edge cell is closed and the cell across opened with `from`
// as its parent, so the edge cell does not appear in the parent chain. The caller makes sure
// beforehand that neither cell is listed.
void GridPathfinder::examineBlockEdgeCell(ICoord2D edgeAt, ICoord2D acrossAt, uint16_t acrossZone,
                                          PathfindCellInfo* from, PathfindCell* goal,
                                          std::vector<uint16_t>& reachedZones)
{
    PathfindCell* edge = groundCell(edgeAt.x, edgeAt.y);
    PathfindCell* across = groundCell(acrossAt.x, acrossAt.y);
    if (PathfindCellInfo* edgeInfo = edge->getInfo(m_pool)) {
        putOnClosedList(edgeInfo);
    } else {
        // No record is taken here: a place in the pool is held and the cell's bit set, which is
        // enough for isListedAt to report it as reached. Index 130 is bit 2 of word 2. If no place
        // can be held, the step is dropped.
        if (!m_pool.hold())
            return;
        const std::size_t index = static_cast<std::size_t>(edgeAt.x) * static_cast<std::size_t>(m_columnHeight) +
                                  static_cast<std::size_t>(edgeAt.y);
        m_listedCells[index / 64] |= uint64_t{1} << (index % 64);
        m_markedEdgeCells.push_back(static_cast<uint32_t>(index));
    }
    if (!across->allocateInfo(m_pool, acrossAt.x, acrossAt.y))
        return;
    PathfindCellInfo* info = across->getInfo(m_pool);
    int32_t cost = straightCost(info, *from);
    // A crossing near a cliff costs 20 more and does not enter its zone in reachedZones. Later
    // cells of the same edge may therefore still open a crossing into that zone away from the
    // cliff.
    if (edge->isNearCliff() || across->isNearCliff())
        cost += 20;
    else
        reachedZones.push_back(acrossZone);
    // Costs are stored in 16 bits. Without the clamp a sum of 65540 would wrap to 4 and make a
    // distant cell look like the best one.
    info->costSoFar = static_cast<uint16_t>(std::min<int32_t>(from->costSoFar + cost, 0xFFFF));
    info->totalCost =
        static_cast<uint16_t>(std::min<int32_t>(info->costSoFar + straightCost(info, *goal->getInfo(m_pool)), 0xFFFF));
    info->parent = from;
    putOnOpenList(info);
}

// Gives a record to a cell that may only be marked. The held place is given back first to make
// room in the pool for the record, and the counter keeps clearMarkedEdgeCells from giving back the
// same place again.
bool GridPathfinder::allocateMarkedOrInfo(PathfindCell* cell, int32_t x, int32_t y)
{
    if (cell->getInfo(m_pool) == nullptr && cell->getLayer() == LAYER_GROUND &&
        isListedAt(static_cast<std::size_t>(x) * static_cast<std::size_t>(m_columnHeight) +
                   static_cast<std::size_t>(y))) {
        m_pool.releaseHeld(1);
        ++m_markedCellsWithRecords;
    }
    return cell->allocateInfo(m_pool, x, y);
}

void GridPathfinder::clearMarkedEdgeCells()
{
    // Every mark's bit goes (a marked cell that took a record since has it on a list, whose
    // cleaning clears the bit too); the cells are not read. Those with records are counted and
    // their places given back with the records.
    for (const uint32_t index : m_markedEdgeCells)
        m_listedCells[index / 64] &= ~(uint64_t{1} << (index % 64));
    // Marks that never got a record. With 12 marks, 2 of which took records since, 10 places are
    // given back and 10 cells added to the counts.
    const auto count = static_cast<int32_t>(m_markedEdgeCells.size()) - m_markedCellsWithRecords;
    m_markedEdgeCells.clear();
    m_markedCellsWithRecords = 0;
    m_pool.releaseHeld(count);
    m_cellsThisFrame += count;
    m_statistics.cellsExamined += count;
}

// Searches over blocks: a node is one cell standing for its zone within its block, and steps lead
// over block edges or layers. Its results are the returned path, owned by the caller, and the
// blocks enabled in m_zones. It turns m_isTunneling off, so a caller that still needs the flag has
// to save it. With allowClosest, a search that runs dry returns the route to the node nearest the
// goal.
Path* GridPathfinder::findHierarchicalPath(bool isHuman, uint32_t surfaces, const Coord3D& fromIn, const Coord3D& toIn,
                                           bool isCrusher, bool allowClosest)
{
    PathfindTimingScope scope(m_statistics, PATHFIND_QUERY_HIERARCHICAL);
    if ((toIn.x == 0.0f && toIn.y == 0.0f) || !m_mapReady)
        return nullptr;
    Coord3D from = fromIn;
    Coord3D to = toIn;
    clipToMap(&from, &to);
    m_isTunneling = false;
    ICoord2D goalAt;
    ICoord2D startAt;
    worldToCell(to, &goalAt);
    worldToCell(from, &startAt);
    PathfindCell* goal = cellAt(layerClosestTo(to), goalAt.x, goalAt.y);
    PathfindCell* start = cellAt(layerClosestTo(from), startAt.x, startAt.y);
    if (goal == nullptr || start == nullptr)
        return nullptr;
    const auto release = [&] {
        goal->releaseInfo(m_pool);
        start->releaseInfo(m_pool);
    };
    if (!goal->allocateInfo(m_pool, goalAt.x, goalAt.y) || !start->allocateInfo(m_pool, startAt.x, startAt.y)) {
        release();
        return nullptr;
    }
    // Differing zones end the query even with allowClosest. The closest node is thus a fallback
    // just for ends in the same zone that the block steps fail to join.
    if (m_zones.effectiveZone(surfaces, false, start->getZone()) !=
        m_zones.effectiveZone(surfaces, false, goal->getZone())) {
        release();
        return nullptr;
    }
    PathfindCellInfo* startInfo = start->getInfo(m_pool);
    PathfindCellInfo* goalInfo = goal->getInfo(m_pool);
    startInfo->parent = nullptr;
    startInfo->costSoFar = 0;
    startInfo->totalCost = static_cast<uint16_t>(std::min(estimate(*startInfo, *goalInfo), 0xFFFF));
    const bool goalOnGround = goal->getLayer() == LAYER_GROUND;
    const uint16_t goalZone =
        goalOnGround ? m_zones.blockZone(surfaces, isCrusher, goalAt.x, goalAt.y, *this) : goal->getZone();
    const PathfindZoneBlock* goalBlock = m_zones.blockAt(goalAt.x, goalAt.y);

    // The key zone of a node: its zone inside its block on the ground, its cell zone on a layer.
    const auto keyZone = [&](const PathfindCellInfo* node) {
        return node->cell->getLayer() == LAYER_GROUND ? m_zones.blockZone(surfaces, isCrusher, node->x, node->y, *this)
                                                      : node->cell->getZone();
    };

    m_openList.clear();
    m_closedList = nullptr;
    bool startedOnLayer = false;
    // From a layer the search begins at both of its ground ends, each with start as parent. If
    // either end has no cell, start is opened like a ground node. Should both ends share a cell,
    // the second finds it open and is skipped.
    if (start->getLayer() != LAYER_GROUND) {
        const PathfindLayer& layer = m_layers[static_cast<std::size_t>(start->getLayer())];
        PathfindCell* first = layerOrGroundCell(LAYER_GROUND, layer.getStartCell().x, layer.getStartCell().y);
        PathfindCell* second = layerOrGroundCell(LAYER_GROUND, layer.getEndCell().x, layer.getEndCell().y);
        if (first != nullptr && second != nullptr) {
            startedOnLayer = true;
            putOnClosedList(startInfo);
            for (const ICoord2D end : {layer.getStartCell(), layer.getEndCell()}) {
                PathfindCell* cell = layerOrGroundCell(LAYER_GROUND, end.x, end.y);
                if (!cell->allocateInfo(m_pool, end.x, end.y))
                    continue;
                PathfindCellInfo* info = cell->getInfo(m_pool);
                if (info->open || info->closed)
                    continue;
                info->parent = startInfo;
                info->costSoFar = static_cast<uint16_t>(std::min(straightCost(info, *startInfo), 0xFFFF));
                info->totalCost = static_cast<uint16_t>(std::min(straightCost(info, *goalInfo), 0xFFFF));
                putOnOpenList(info);
            }
        }
    }
    if (!startedOnLayer)
        startOpenList(startInfo, startInfo->totalCost);

    const auto finish = [&](PathfindCellInfo* node) {
        putOnClosedList(node); // a popped node leaves the search with the closed list
        // Hooks the goal behind the last node so that the parent links run from goal to start.
        // Done for the goal itself, it would make the record its own parent and following the
        // links would not end.
        if (node != goalInfo)
            goalInfo->parent = node;
        Path* path = new Path;
        buildHierarchicalPathInto(*path, from, goal);
        return path;
    };
    Path* result = nullptr;
    PathfindCellInfo* closest = nullptr;
    int64_t closestDistance = std::numeric_limits<int64_t>::max();
    const int32_t size = PathfindZoneManager::BLOCK_SIZE;
    // A plain ground mover sees a cell's zone inside its block as the table has it.
    const bool plainGround = surfaces == LOCOMOTORSURFACE_GROUND;
    std::vector<uint16_t> reachedZones;
    // Edge cells and the cells across lie on the grid: their listed bits are read by grid index.
    ensureListedCells();
    const std::ptrdiff_t column = m_columnHeight;
    while (result == nullptr && !m_openList.empty()) {
        PathfindCellInfo* node = popBestOpen();
        if (const PathfindCellInfo* next = m_openList.best())
            prefetchBlockOf(next, isCrusher);
        const uint16_t zone = keyZone(node);
        const PathfindZoneBlock* block = m_zones.blockAt(node->x, node->y);
        // On the ground the block must match as well as the zone, since the zone compared is the
        // one inside a block. A node in the goal's block but in another zone of it, say behind a
        // wall, goes on searching. For a goal on a layer the zone alone decides.
        if (zone == goalZone && (!goalOnGround || block == goalBlock)) {
            result = finish(node);
            break;
        }
        if (block != nullptr && block->touchesLayer()) {
            for (int32_t l = 0; l < LAYER_COUNT && result == nullptr; ++l) {
                const PathfindLayer& layer = m_layers[static_cast<std::size_t>(l)];
                if (layer.isUnused() || layer.isDestroyed())
                    continue;
                const ICoord2D ends[2] = {layer.getStartCell(), layer.getEndCell()};
                for (int32_t e = 0; e < 2; ++e) {
                    const ICoord2D near = ends[e];
                    const ICoord2D far = ends[1 - e];
                    if (near.x < 0 || near.y < 0 || m_zones.blockAt(near.x, near.y) != block)
                        continue;
                    PathfindCell* nearCell = layerOrGroundCell(LAYER_GROUND, near.x, near.y);
                    PathfindCell* farCell = layerOrGroundCell(LAYER_GROUND, far.x, far.y);
                    if (nearCell == nullptr || farCell == nullptr ||
                        m_zones.blockZone(surfaces, isCrusher, near.x, near.y, *this) != zone)
                        continue;
                    // The goal's zone is the layer's own, so reaching this end is enough and the
                    // far end need not be opened.
                    if (layer.getZone() == goalZone) {
                        result = finish(node);
                        break;
                    }
                    // The far end is a ground cell of the grid: it is listed when its bit says so
                    // (a marked edge cell has no record).
                    if (isListedAt(static_cast<std::size_t>(far.x * column + far.y)))
                        continue;
                    if (!allocateMarkedOrInfo(nearCell, near.x, near.y))
                        continue;
                    PathfindCellInfo* nearInfo = nearCell->getInfo(m_pool);
                    // The near end becomes the link between the node and the far end. It may
                    // already be on a list, so it is taken off before it is closed. If it is the
                    // node itself, it must not become its own parent.
                    if (nearInfo != node) {
                        nearInfo->parent = node;
                        removeFromLists(nearInfo);
                        putOnClosedList(nearInfo);
                    }
                    if (!farCell->allocateInfo(m_pool, far.x, far.y))
                        continue;
                    PathfindCellInfo* farInfo = farCell->getInfo(m_pool);
                    farInfo->parent = nearInfo;
                    farInfo->costSoFar =
                        static_cast<uint16_t>(std::min(straightCost(farInfo, *nearInfo) + nearInfo->costSoFar, 0xFFFF));
                    farInfo->totalCost =
                        static_cast<uint16_t>(std::min(farInfo->costSoFar + straightCost(farInfo, *goalInfo), 0xFFFF));
                    putOnOpenList(farInfo);
                }
            }
            if (result != nullptr)
                break;
        }
        const int64_t dx = node->x - goalInfo->x;
        const int64_t dy = node->y - goalInfo->y;
        // Used for allowClosest. The strict comparison keeps the first popped of equally near
        // nodes.
        if (dx * dx + dy * dy < closestDistance) {
            closestDistance = dx * dx + dy * dy;
            closest = node;
        }
        putOnClosedList(node);
        // The four edges of the node's block, each cell from the middle outward. A cell already reached
        // in the node's zone ends its edge. Otherwise a cell in the node's zone whose neighbour
        // across the edge lies in a zone the mover joins (and not yet reached from this edge) is
        // closed and the neighbour opened. The zone facts come from the block's table and the
        // reached state from the list bits, so cells are read only for the steps taken.
        const int32_t bx = node->x / size;
        const int32_t by = node->y / size;
        // The order has to match edgeDirection and edgeCellAt: lower x, higher x, lower y, higher
        // y. Block (0, 0) of a larger map has just the second and fourth.
        const bool edgeExists[PathfindZoneBlock::EDGE_COUNT] = {bx > 0, bx + 1 < m_zones.getBlocksX(), by > 0,
                                                                by + 1 < m_zones.getBlocksY()};
        const PathfindEdgeFacts::Case& facts = m_zones.edgeCells(bx, by, isCrusher, *this);
        // Steps from edge cell `slot` (at `at`, grid index `index`) of the node's zone to the cell
        // across unless that one is listed or its zone was reached from this edge already.
        const auto stepAcross = [&](int32_t slot, ICoord2D at, std::ptrdiff_t index, int32_t e) {
            const ICoord2D direction = PathfindZoneManager::edgeDirection(e);
            if (isListedAt(static_cast<std::size_t>(index + direction.x * column + direction.y)))
                return;
            const uint16_t acrossZone = facts.acrossZone[static_cast<std::size_t>(slot)];
            if (std::find(reachedZones.begin(), reachedZones.end(), acrossZone) != reachedZones.end())
                return;
            examineBlockEdgeCell(at, ICoord2D{at.x + direction.x, at.y + direction.y}, acrossZone, node, goal,
                                 reachedZones);
        };
        // Applies the rule of the loop further down with bit masks instead of slot by slot, so a
        // change to one of them has to be made in the other too.
        if (plainGround && facts.hasZoneMasks()) {
            // Only the cells of the node's zone count, and of those only the ones up to the last
            // that steps across: the others can merely end the edge. A node outside every zone
            // steps nowhere.
            const uint64_t inZone = zone != 0 ? facts.cellsInZone(zone) : 0;
            const uint64_t stepping = inZone & facts.steps;
            for (int32_t e = 0; e < PathfindZoneBlock::EDGE_COUNT; ++e) {
                const int32_t first = e * PathfindZoneBlock::CELLS_PER_EDGE;
                const uint64_t edgeSteps = stepping >> first & EDGE_SLOTS;
                if (!edgeExists[e] || edgeSteps == 0)
                    continue;
                reachedZones.clear();
                // For edgeSteps 0b10100 the bit width is 5, last is 4, and the mask (2 << 4) - 1 =
                // 31 keeps slots 0 to 4. Clearing the lowest bit each turn visits them in
                // ascending order, like the plain loop.
                const int32_t last = std::bit_width(edgeSteps) - 1;
                for (uint64_t cells = (inZone >> first) & ((uint64_t{2} << last) - 1); cells != 0; cells &= cells - 1) {
                    const int32_t k = std::countr_zero(cells);
                    const ICoord2D at = PathfindZoneManager::edgeCellAt(bx, by, e, k);
                    const std::ptrdiff_t index = at.x * column + at.y;
                    // Tested before the step conditions, so a listed cell of the node's zone ends
                    // the edge even when it cannot step across or lies outside the active extent.
                    if (isListedAt(static_cast<std::size_t>(index)))
                        break;
                    if ((edgeSteps >> k & 1) == 0 || (isHuman && !insideActiveExtent(at.x, at.y)))
                        continue;
                    stepAcross(first + k, at, index, e);
                }
            }
            continue;
        }
        for (int32_t e = 0; e < PathfindZoneBlock::EDGE_COUNT; ++e) {
            if (!edgeExists[e])
                continue;
            reachedZones.clear();
            for (int32_t k = 0; k < PathfindZoneBlock::CELLS_PER_EDGE; ++k) {
                const int32_t slot = e * PathfindZoneBlock::CELLS_PER_EDGE + k;
                const uint16_t blockZone = facts.blockZone[static_cast<std::size_t>(slot)];
                // A plain ground mover's cell of another zone neither ends the edge nor is stepped from.
                if (!facts.isPresent(slot) || (plainGround && blockZone != zone))
                    continue;
                const ICoord2D at = PathfindZoneManager::edgeCellAt(bx, by, e, k);
                const std::ptrdiff_t index = at.x * column + at.y;
                const bool listed = isListedAt(static_cast<std::size_t>(index));
                // blockZone is asked only for listed cells, which spares the lookup for the rest.
                // A plain ground mover needs no lookup, since the test above has already matched
                // the table's zone.
                if (listed &&
                    (plainGround ? blockZone : m_zones.blockZone(surfaces, isCrusher, at.x, at.y, *this)) == zone)
                    break;
                if (isHuman && !insideActiveExtent(at.x, at.y))
                    continue;
                if (listed || zone == 0 || blockZone != zone || !facts.stepsAcross(slot))
                    continue;
                stepAcross(slot, at, index, e);
            }
        }
    }
    // Runs only after the open list is empty, so the closest node is known for the whole search
    // and not just for its beginning.
    if (result == nullptr && allowClosest && closest != nullptr)
        result = finish(closest);
    // The route has been built by now, so the records it was read from can go. Marks and lists are
    // cleared separately, because a marked cell without a record is on no list.
    release();
    clearMarkedEdgeCells();
    cleanOpenAndClosedLists();
    m_isTunneling = false;
    return result;
}
