#pragma once
// GridPathfinder: the pathfinder's map side and its cell tests. A grid of 10 x 10 world-unit cells
// over the whole map for the ground, plus one grid per bridge layer and one for the wall tops;
// terrain classification from the height field's cliff bits and the terrain logic's water;
// obstacle footprints of structures and fences; the wall-piece list; and the single-cell and
// line tests that path queries and goal adjustment ask.
//
// Cell (i, j) covers world x in [10i, 10i + 10) and y in [10j, 10j + 10). The grid size comes from
// the map's boundaries and is capped at MAX_GRID_SIDE cells per side: newMap throws
// ERROR_CORRUPT_FILE for a larger map.
//
// Reads TheTerrainLogic (water, layer heights), TheGameLogic (objects) and TheAI (wall height).
// Logic thread only; deterministic (fixed walk orders, no hash containers).

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/PathfindCell.h"
#include "GameEngine/GameLogic/AI/PathfindLayer.h"
#include "GameEngine/GameLogic/AI/PathfindOpenList.h"
#include "GameEngine/GameLogic/AI/PathfindStatistics.h"
#include "GameEngine/GameLogic/AI/PathfindZoneManager.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class LocomotorSet;
class Path;
class WorldHeightMap;

// The in/out record of GridPathfinder::checkForMovement.
struct MovementCheck {
    int32_t cellX = 0;
    int32_t cellY = 0;
    int32_t layer = LAYER_GROUND;
    int32_t radius = 0;
    bool centerInCell = true;
    bool considerTransient = false;
    uint32_t surfaces = 0;
    // Outputs.
    int32_t alliesFound = 0;
    bool blocked = false; // by a unit that can be neither passed nor crushed
    bool allyMovingThrough = false;
    bool goalReserved = false;
};

// An object's footprint in cells: radius and whether it is centred on a cell.
struct PathfindFootprint {
    int32_t radius = 0;
    bool centerInCell = true;
};

// What a search needs of a locomotor set: the surfaces it moves on and whether it only goes downhill.
struct PathfindMover {
    uint32_t surfaces = 0;
    bool downhillOnly = false;
    static PathfindMover of(const LocomotorSet& set);
};

class GridPathfinder final : public Pathfinder {
public:
    static constexpr int32_t MAX_GRID_SIDE = 2048;
    static constexpr int32_t MAX_WALL_PIECES = 128;

    GridPathfinder();
    ~GridPathfinder() override;
    GridPathfinder(const GridPathfinder&) = delete;
    GridPathfinder& operator=(const GridPathfinder&) = delete;
    // The AI subsystem's pathfinder when it is a grid pathfinder; null otherwise or without the AI.
    static GridPathfinder* installed();

    // The height field whose boundaries size the grid and whose cliff bits classify it (null: no map).
    void setHeightMap(const WorldHeightMap* heightMap) { m_heightMap = heightMap; }
    // Called whenever the pathfinder needs the zones numbered again (the zone manager fills it).
    void setZonesDirtyHook(std::function<void()> hook) { m_zonesDirty = std::move(hook); }

    // --- Map side ---
    void newMap();
    void reset();
    void classifyMap() override;
    bool isMapReady() const { return m_mapReady; }
    // Inclusive cell extent.
    const IRegion2D& getExtent() const { return m_extent; }

    PathfindCell* cellAt(int32_t layer, int32_t x, int32_t y) override { return layerOrGroundCell(layer, x, y); }
    PathfindCell* cellAtWorld(int32_t layer, const Coord3D& pos);
    // The cell of pos clamped into the extent; true when a coordinate was clamped.
    bool worldToCell(const Coord3D& pos, ICoord2D* cell) const;

    void updateObstacleForObject(Object& object, bool add) override;
    // A new layer for the bridge: the first free of 2..15, else LAYER_GROUND.
    int32_t addBridge(const Bridge* bridge) override;
    void changeBridgeState(int32_t layer, bool repaired) override;
    void removeBridge(const Bridge* bridge) override;
    PathfindLayer& getLayer(int32_t layer) { return m_layers[static_cast<std::size_t>(layer)]; }
    // Keeps the object on `layer` while it stands on that layer's deck (or wall top), else puts it
    // on the ground.
    void updateLayer(Object& object, int32_t layer) override;

    void addWallPiece(Object& object) override;
    void removeWallPiece(Object& object) override;
    int32_t getWallPieceCount() const { return m_numWallPieces; }
    ObjectID getWallPiece(int32_t index) const { return m_wallPieces[static_cast<std::size_t>(index)]; }
    float getWallHeight() const override { return m_wallHeight; }
    bool isPointOnWall(const Coord3D& pos) const override;

    // The object's position reservation follows it to the cells at `position` (PathfindGoals.cpp);
    // removeObjectCells drops it (around a layer change).
    void updateObjectCells(Object& object, const Coord3D& position) override;
    void removeObjectCells(Object& object) override;
    void restorePositionReservation(Object& object, const ICoord2D& cell) override;

    PathfindCellInfoPool& getInfoPool() { return m_pool; }
    void setIgnoreObstacleID(ObjectID id) { m_ignoreObstacleID = id; }

    // Nine ints per ground cell, x outer: x, y, goal, position, pinned and obstacle ids, type,
    // units, zone.
    std::vector<int32_t> deepCellDump() const;
    // The same values fed to the transfer one int at a time.
    void xferCellDump(Xfer& xfer) override;
    // The ground grid as text, top row first: types as ". ~ ^ r # b x", '+' near-cliff clear cells.
    std::string describeGround() const;

    // --- Cell tests ---
    static PathfindFootprint footprintOf(const Object* object);
    // Locomotor surface bits.
    static constexpr uint32_t SURFACE_GROUND = 1;
    static constexpr uint32_t SURFACE_WATER = 2;
    static constexpr uint32_t SURFACE_CLIFF = 4;
    static constexpr uint32_t SURFACE_AIR = 8;
    static constexpr uint32_t SURFACE_RUBBLE = 16;
    static constexpr uint32_t surfacesForCellType(int32_t type)
    {
        switch (type) {
        case CELL_CLEAR: return SURFACE_GROUND | SURFACE_AIR;
        case CELL_WATER: return SURFACE_WATER | SURFACE_AIR;
        case CELL_CLIFF: return SURFACE_CLIFF | SURFACE_AIR;
        case CELL_RUBBLE: return SURFACE_AIR | SURFACE_RUBBLE;
        case CELL_OBSTACLE:
        case CELL_BRIDGE_IMPASSABLE:
        case CELL_IMPASSABLE: return SURFACE_AIR;
        default: return 0;
        }
    }
    Coord3D cellPosition(int32_t x, int32_t y, bool centerInCell, int32_t layer) const;
    PathfindCell* cellAtClampedPosition(int32_t layer, const Coord3D& pos);
    // Clips the segment between the cells of from and to to the map extent; an end whose cell
    // changed moves to that cell's corner plus half a unit. Both stay when nothing is inside.
    void clipToMap(Coord3D* from, Coord3D* to) const;
    bool validMovementPosition(bool isCrusher, uint32_t surfaces, const PathfindCell* cell) const
    {
        if (cell == nullptr)
            return false;
        // The cell's own type answers most cells; the two exceptions need its record.
        const PathfindCellType type = cell->getType();
        if ((surfaces & surfacesForCellType(type)) != 0)
            return true;
        if (m_ignoreObstacleID != INVALID_ID && type == CELL_OBSTACLE &&
            cell->getObstacleID(m_pool) == m_ignoreObstacleID)
            return true;
        return isCrusher && cell->isObstacleFence(m_pool);
    }
    bool isCellUsableForSurfaces(int32_t layer, const Locomotor& locomotor, const Coord3D& position) override;
    Locomotor* chooseLocomotorForCell(int32_t layer, const LocomotorSet& set, const Coord3D& position);
    bool checkForMovement(const Object* object, MovementCheck& check);
    bool checkDestination(const Object* object, int32_t x, int32_t y, int32_t layer, int32_t radius, bool centerInCell);
    int32_t clearanceAt(bool isCrusher, int32_t x, int32_t y, int32_t layer, int32_t width);

    // The cells of a stepped line, one at a time: a major step's cell, then (when the error
    // carries) the sideways step's cell before the next major step. After the last cell the
    // sideways step would leave the line: that cell is not walked.
    // With a column height, the walk also keeps the cell's index in a column-major grid of it.
    class LineWalk {
    public:
        LineWalk(ICoord2D from, ICoord2D to, int32_t columnHeight = 0)
            : m_x(from.x), m_y(from.y), m_xMajor(std::abs(to.x - from.x) >= std::abs(to.y - from.y)),
              m_steps(m_xMajor ? std::abs(to.x - from.x) : std::abs(to.y - from.y)),
              m_minor(m_xMajor ? std::abs(to.y - from.y) : std::abs(to.x - from.x)), m_stepX(to.x > from.x   ? 1
                                                                                             : to.x < from.x ? -1
                                                                                                             : 0),
              m_stepY(to.y > from.y   ? 1
                      : to.y < from.y ? -1
                                      : 0),
              m_error(m_steps / 2), m_index(static_cast<std::ptrdiff_t>(from.x) * columnHeight + from.y),
              m_strideX(static_cast<std::ptrdiff_t>(m_stepX) * columnHeight)
        {}
        int32_t x() const { return m_x; }
        int32_t y() const { return m_y; }
        std::size_t index() const { return static_cast<std::size_t>(m_index); }
        // To the next cell; false past the last.
        bool next()
        {
            if (!m_sideways) {
                m_error += m_minor;
                if (m_error >= m_steps && m_steps > 0) {
                    if (m_xMajor)
                        stepY();
                    else
                        stepX();
                    m_error -= m_steps;
                    if (m_step < m_steps) {
                        m_sideways = true;
                        return true;
                    }
                }
            }
            m_sideways = false;
            if (m_xMajor)
                stepX();
            else
                stepY();
            return ++m_step <= m_steps;
        }

    private:
        void stepX()
        {
            m_x += m_stepX;
            m_index += m_strideX;
        }
        void stepY()
        {
            m_y += m_stepY;
            m_index += m_stepY;
        }

        int32_t m_x;
        int32_t m_y;
        bool m_xMajor;
        int32_t m_steps;
        int32_t m_minor;
        int32_t m_stepX;
        int32_t m_stepY;
        int32_t m_error;
        std::ptrdiff_t m_index;
        std::ptrdiff_t m_strideX;
        int32_t m_step = 0;
        bool m_sideways = false;
    };
    // Calls `callback(previous cell or null, cell, x, y)` per cell of the LineWalk (int32_t answer);
    // a non-zero answer ends the walk and is returned. The walk stops with 0 at the extent's edge.
    template <typename Callback>
    int32_t iterateCellsAlongLine(ICoord2D from, ICoord2D to, int32_t layer, Callback&& callback)
    {
        // A ground line between two cells of the extent stays inside it (in the box of its ends):
        // its cells are read straight from the grid.
        const bool groundInside = (layer < LAYER_TOP || layer > LAYER_LAST) && !m_map.empty() &&
                                  insideExtent(from.x, from.y) && insideExtent(to.x, to.y);
        LineWalk walk(from, to, m_columnHeight);
        PathfindCell* previous = nullptr;
        do {
            const int32_t x = walk.x();
            const int32_t y = walk.y();
            PathfindCell* cell;
            if (groundInside) {
                cell = &m_map[walk.index()];
            } else {
                if (!insideExtent(x, y))
                    return 0;
                cell = layerOrGroundCell(layer, x, y);
            }
            if (const int32_t answer = callback(previous, cell, x, y); answer != 0)
                return answer;
            previous = cell;
        } while (walk.next());
        return 0;
    }
    // Whether the stepped line from `from` to `to` visits `cell` (the walk above inside the extent),
    // answered without walking: at major step i the walk stands m(i) = (steps / 2 + i * minor) / steps
    // cells along the minor axis, and a sideways step visits m(i + 1) before the next major step.
    static bool lineVisitsCell(ICoord2D from, ICoord2D to, ICoord2D cell)
    {
        const int32_t dx = to.x - from.x;
        const int32_t dy = to.y - from.y;
        const bool xMajor = std::abs(dx) >= std::abs(dy);
        const int32_t steps = xMajor ? std::abs(dx) : std::abs(dy);
        const int32_t minor = xMajor ? std::abs(dy) : std::abs(dx);
        // Offsets counted in the walk's own directions: a cell behind an axis's start is negative.
        const int32_t offsetX = dx >= 0 ? cell.x - from.x : from.x - cell.x;
        const int32_t offsetY = dy >= 0 ? cell.y - from.y : from.y - cell.y;
        const int32_t along = xMajor ? offsetX : offsetY;
        const int32_t across = xMajor ? offsetY : offsetX;
        if (along < 0 || along > steps || across < 0 || across > minor)
            return false;
        if (steps == 0)
            return true;
        // across == m(along) when 0 <= rest < steps; across == m(along + 1) when -minor <= rest < steps - minor.
        const int32_t rest = steps / 2 + along * minor - across * steps;
        return rest < steps && rest >= (along < steps ? -minor : 0);
    }
    template <typename Callback>
    int32_t iterateCellsAlongLine(const Coord3D& from, const Coord3D& to, int32_t layer, Callback&& callback)
    {
        ICoord2D a;
        ICoord2D b;
        worldToCell(from, &a);
        worldToCell(to, &b);
        return iterateCellsAlongLine(a, b, layer, std::forward<Callback>(callback));
    }

    bool isLinePassable(const Object* object, uint32_t surfaces, int32_t layer, const Coord3D& from, const Coord3D& to,
                        int32_t radius, bool centerInCell, bool considerTransient, bool allowNearCliff);
    // The same between the cells of the two ends (as worldToCell gives them). Smoothing asks it
    // thousands of times a path and a known blocker refuses nearly every line, so that answer is
    // given here, inside the caller's loop, and only a line that needs its walk calls out.
    [[gnu::always_inline]] bool isLinePassable(const Object* object, uint32_t surfaces, int32_t layer,
                                               ICoord2D fromCell, ICoord2D toCell, int32_t radius, bool centerInCell,
                                               bool considerTransient, bool allowNearCliff)
    {
        const bool memo =
            lineTestMemoHolds(layer, {object, surfaces, radius, centerInCell, considerTransient, allowNearCliff});
        if (memo && lineMeetsKnownBlocker(fromCell, toCell))
            return false;
        return walkLineTest(object, surfaces, layer, fromCell, toCell, radius, centerInCell, considerTransient,
                            allowNearCliff, memo);
    }
    // While one exists, isLinePassable keeps its answer per ground cell for the inputs of its first
    // call and answers later calls with the same inputs from it. For one smoothing pass: nothing on
    // the grid may change while it lives. Scopes do not nest.
    class LineTestMemoScope {
    public:
        explicit LineTestMemoScope(GridPathfinder& pathfinder);
        ~LineTestMemoScope();
        LineTestMemoScope(const LineTestMemoScope&) = delete;
        LineTestMemoScope& operator=(const LineTestMemoScope&) = delete;

    private:
        GridPathfinder& m_pathfinder;
    };
    bool isLineClearForWidth(bool isCrusher, const Coord3D& from, int32_t layer, const Coord3D& to, int32_t width);
    // Whether terrain or an obstacle hides the victim (or victimPos without one) from an attacker
    // that needs line of sight; always false while the AI data leaves line of sight off.
    bool isAttackViewBlockedByObstacle(const Object& attacker, const Coord3D& attackerPos, const Object* victim,
                                       const Coord3D& victimPos);
    // The same between two objects; false when either is missing or the victim is in the air.
    bool isObjectViewBlockedByObstacle(const Object* attacker, const Object* victim) override;

    // --- Path search (PathfindSearch.cpp) ---
    static constexpr uint16_t CELL_COST_ORTHOGONAL = 10;
    static constexpr uint16_t CELL_COST_DIAGONAL = 14;
    static constexpr int32_t OPEN_LIST_SIZE = PathfindCellInfoPool::POOL_SIZE;
    // Step cost from `parent` (with its own parent for the turn) to `cell`; 0 without parent.
    static uint16_t costTo(const PathfindCellInfo& cell, const PathfindCellInfo* parent, bool nearCliff);
    static int32_t estimate(const PathfindCellInfo& cell, const PathfindCellInfo& goal)
    {
        const int32_t dx = std::abs(cell.x - goal.x);
        const int32_t dy = std::abs(cell.y - goal.y);
        return 10 * std::max(dx, dy) + 5 * std::min(dx, dy);
    }
    static int32_t straightCost(const PathfindCellInfo* cell, const PathfindCellInfo& goal);
    // Opens the neighbours of `parent` (and the straight line toward `goal`); returns the records
    // taken. attackDistance > 0 estimates toward a point within that distance of the goal.
    int32_t examineNeighboringCells(PathfindCell* parent, PathfindCell* goal, const PathfindMover& mover, bool isHuman,
                                    bool centerInCell, int32_t radius, const PathfindCell* start, const Object* object,
                                    int32_t attackDistance);
    // A layer change at the cell's coordinates, free of cost.
    void openConnectedLayerCell(PathfindCell* cell);
    void buildPathFromParents(Path& path, const Coord3D& from, PathfindCell* goal, bool centerInCell);
    Path* buildActualPath(const Object* object, uint32_t surfaces, const Coord3D& from, PathfindCell* goal,
                          bool centerInCell, bool blocked);
    // Ends a search: every open and closed record goes back unless its cell still needs it.
    void cleanOpenAndClosedLists();
    // The open list: lowest total cost first; ties pop in the order they were put on.
    // A new search: the start alone on the open list, without parent, at cost 0 and the given total.
    void startOpenList(PathfindCellInfo* start, int32_t totalCost = 0);
    void putOnOpenList(PathfindCellInfo* info);
    PathfindCellInfo* popBestOpen();
    void removeFromOpenList(PathfindCellInfo* info);
    void putOnClosedList(PathfindCellInfo* info);
    void removeFromClosedList(PathfindCellInfo* info);
    // Out of whichever list holds the record.
    void removeFromLists(PathfindCellInfo* info)
    {
        if (info->closed)
            removeFromClosedList(info);
        else if (info->open)
            removeFromOpenList(info);
    }
    bool isOpenListEmpty() const { return m_openList.empty(); }
    bool isTunneling() const { return m_isTunneling; }

    // --- Zones and reachability (PathfindReachability.cpp) ---
    PathfindZoneManager& getZoneManager() { return m_zones; }
    using Pathfinder::isGoalReachable;
    bool isGoalReachable(const LocomotorSet& locomotorSet, const Coord3D& from, const Coord3D& to) override;
    bool isGoalReachable(const PathfindMover& mover, const Coord3D& from, const Coord3D& to);
    bool zonesMayConnect(const PathfindMover& mover, const Coord3D& from, const Coord3D& to);
    // The broken bridge whose repair would join the two points' zones.
    bool findBrokenBridge(const PathfindMover& mover, const Coord3D& from, const Coord3D& to, ObjectID* bridgeID);
    // The block-level search; its route enables the blocks that the cell search may use freely.
    Path* findHierarchicalPath(bool isHuman, uint32_t surfaces, const Coord3D& from, const Coord3D& to, bool isCrusher,
                               bool allowClosest);
    Path* hierarchicalPathForBlocks(bool isHuman, const PathfindMover& mover, const Coord3D& from, const Coord3D& to,
                                    bool isCrusher);
    // The grid's zones numbered again (a map with too many zones throws ERROR_CORRUPT_FILE).
    void calculateZones();
    // The zone block of a save: after loading, every ground cell's zone must be below the count.
    void xferZones(Xfer& xfer);

    // --- Queries (PathfindQueries.cpp) ---
    Path* findPath(const Object* object, const LocomotorSet& locomotorSet, const Coord3D& from, const Coord3D& to);
    Path* findPath(const Object* object, const PathfindMover& mover, const Coord3D& from, const Coord3D& to);
    Path* internalFindPath(const Object* object, const PathfindMover& mover, const Coord3D& from, const Coord3D& to);
    // A path to the goal, or, when the goal cannot be reached, to the reachable cell with the least
    // squared cell distance to it plus 0.01 x cost^2 x costWeight; `to` becomes that cell's centre.
    // `blocked` also counts moving units in the way.
    Path* findClosestPath(const Object* object, const LocomotorSet& locomotorSet, const Coord3D& from, Coord3D& to,
                          bool blocked, float costWeight);
    Path* findClosestPath(const Object* object, const PathfindMover& mover, const Coord3D& from, Coord3D& to,
                          bool blocked, float costWeight);
    // A new path that leaves the object's position and joins `path` at the first node of its clear
    // tail; none when no node of the tail is clear.
    Path* patchPath(const Object* object, const PathfindMover& mover, const Path& path, bool blocked);
    // A path to a cell more than safeDistance from both threats (or the farthest one found).
    Path* findSafePath(const Object* object, const PathfindMover& mover, const Coord3D& threatA, const Coord3D& threatB,
                       float safeDistance);
    // The terrain's layer closest to the point's height (the ground without terrain logic).
    static int32_t layerClosestTo(const Coord3D& pos);
    // Whether `object` counts as a human player's unit (only the active area of the map is searched).
    static bool isHumanMover(const Object* object);
    PathfindStatistics& getStatistics() { return m_statistics; }
    const PathfindStatistics& getStatistics() const { return m_statistics; }
    // The two statistics lines of the end of a run ("PFADSUCHE_ARTEN ...", "PFADSUCHE ..." or "").
    std::vector<std::string> statisticsLines() const override;
    // The copy of the last path found, kept while DebugAI is on (null otherwise).
    void keepDebugPathCopy(const Path* path);
    const Path* getDebugPath() const override { return m_debugPath; }
    // The searchable area for human players (the active boundary), in cells.
    void setActiveExtent(const IRegion2D& extent) { m_activeExtent = extent; }

    // --- Reservations and goal adjustment (PathfindGoals.cpp) ---
    // Tested cells of the square spiral, checked after each complete round (ten rounds at most).
    static constexpr int32_t SPIRAL_BUDGET = 400;
    // Calls `test` on `centre`, then round by round on the square spiral around it (legs +x, +y,
    // -x, -y); stops at the first cell the test accepts and answers true.
    static bool spiralSearch(ICoord2D centre, const std::function<bool(int32_t x, int32_t y)>& test);
    // The centre cell of a footprint at `pos`: odd footprints floor(v / 10), even floor(v / 10 + 0.5).
    static ICoord2D footprintCentre(const PathfindFootprint& footprint, const Coord3D& pos);
    // The centre cell of a goal for adjustment, clamped into the map extent.
    ICoord2D goalCentre(const PathfindFootprint& footprint, const Coord3D& pos) const;
    void reserveGoalCells(Object& object, const Coord3D& position, int32_t layer) override;
    void reservePinnedGoalCells(Object& object, const Coord3D& position);
    void removeGoalReservation(Object& object);
    void removePositionReservation(Object& object);
    // Position, then goal.
    void removeUnitReservations(Object& object) override;
    // Moves `goal` to the nearest cell (centre, then spiral) where the object fits and that it can
    // reach; with a group destination a candidate must also be cheap to reach from it, and without
    // any acceptable candidate the adjustment is tried again without the destination. False (goal
    // unchanged) when no cell is acceptable.
    bool adjustGoalNearby(Object& object, const LocomotorSet& locomotorSet, Coord3D& goal,
                          const Coord3D* groupDestination) override;
    bool adjustGoalNearby(Object& object, const PathfindMover& mover, Coord3D& goal, const Coord3D* groupDestination);
    bool checkGoalCandidate(Object& object, const PathfindMover& mover, bool isHuman, int32_t x, int32_t y,
                            int32_t layer, const PathfindFootprint& footprint, Coord3D& goal,
                            const Coord3D* groupDestination);
    // Moves `candidate` along the line toward `destination` to the last cell that still passes as a goal.
    void slideGoalTowards(Object& object, const PathfindMover& mover, Coord3D& candidate, const Coord3D& destination);
    // A goal cell in the object's own zone where it fits; goal holds the last candidate of the
    // right zone when none fits.
    bool adjustGoalForAttack(Object& object, const PathfindMover& mover, Coord3D& goal);
    // A landing spot inside the largest boundary: no water, cliff or impassable cell, and no goal
    // reserved by anyone.
    bool adjustToLandingDestination(Object& object, Coord3D& position);
    // The goal's own cell when the object fits there, else the first fitting cell around it.
    void snapGoalToFreeCell(Object& object, Coord3D& goal);
    void snapToCellCentre(const Object& object, Coord3D& position) const override;
    // The position of the object's reserved goal cell; false (out = 0) without one.
    bool goalCellPosition(const Object& object, Coord3D& out) const override;
    // Asks idle allies standing on the path's cells (last node first) to step aside; nested calls
    // stop after two levels (false).
    bool moveAlliesAwayFromPath(Object& object, const Path& path) override;
    // Asks idle allies on the straight line to the goal to step aside.
    void moveAlliesOffLine(Object& object, const Coord3D& goal);
    int32_t getMoveAsideDepth() const { return m_moveAsideDepth; }

    // --- Path cost (PathfindGoals.cpp) ---
    static constexpr int32_t NO_PATH_COST = 0x7FFF0000;
    static constexpr int32_t PATH_COST_RECORD_LIMIT = 500;
    // The cost of the cheapest route by cell types alone; NO_PATH_COST without one, 0 with no map.
    int32_t checkPathCost(const Object* object, const PathfindMover& mover, const Coord3D& from, const Coord3D& to);

    // --- Request queue (PathfindRequestQueue.cpp) ---
    static constexpr int32_t PATHFIND_QUEUE_LENGTH = 512;
    static constexpr int32_t PATHFIND_CELLS_PER_FRAME = 5000;
    // Queues the object for a path: true when it waits (already or now); false when the ring is
    // full (counted in the statistics), and the unit must ask again later.
    bool queueForPath(ObjectID id);
    // Once per logic frame: recomputes the zones when due (and nothing else that frame), else
    // refreshes the active extent and lets queued units compute their paths while fewer than
    // PATHFIND_CELLS_PER_FRAME cells were searched this frame.
    void processPathfindQueue() override;
    int32_t queueLength() const { return (m_queueTail - m_queueHead + PATHFIND_QUEUE_LENGTH) % PATHFIND_QUEUE_LENGTH; }
    int32_t getCellsThisFrame() const { return m_cellsThisFrame; }

    // --- Save and CRC (PathfindSave.cpp) ---
    // Version 4: queue, cell extent, ground-cell zones, layer zones, the zone manager's block and
    // the reservation records. A bad save (another extent, a value out of range) is SaveCode 6.
    void xferPathfinder(Xfer& xfer) override;
    void crcPathfinder(Xfer& xfer) override;
    // After a whole game has loaded: the cells' reservations become the loaded records.
    void restoreReservations() override;

    // --- Searches for particular unit orders (PathfindUnitSearches.cpp) ---
    static constexpr int32_t ATTACK_PATH_RECORD_LIMIT = 2500;
    static constexpr int32_t CROWDING_WALK_CELLS = 12;
    static constexpr int32_t GROUND_GOAL_SEARCH_CELLS = 7;
    static constexpr int32_t AIRCRAFT_DETOUR_SEGMENTS = 20;
    // A path to a cell from which `weapon` reaches the victim (or victimPosition without one). A
    // straight probe every 5 units toward the victim comes first; a vehicle stops short of
    // crowded cells on the way. None without object or weapon.
    Path* findAttackPath(const Object* object, const LocomotorSet& locomotorSet, const Coord3D& from,
                         const Object* victim, const Coord3D& victimPosition, const Weapon* weapon);
    Path* findAttackPath(const Object* object, const PathfindMover& mover, const Coord3D& from, const Object* victim,
                         const Coord3D& victimPosition, const Weapon* weapon);
    // A ground route that keeps `width` cells clear (group moves). A goal without that clearance
    // moves to the first of eight points at 1..7 cells that has it; none otherwise.
    Path* findGroundPath(const Coord3D& from, const Coord3D& to, int32_t width, bool isCrusher);
    // The nearest cell where the object fits off both paths (either may be null), as a path.
    Path* findMoveAwayPath(const Object* object, const LocomotorSet& locomotorSet, const Object* other,
                           const Path* path, const Path* secondPath) override;
    Path* findMoveAwayPath(const Object* object, const PathfindMover& mover, const Object* other, const Path* path,
                           const Path* secondPath);
    // A straight flight to the goal with three-node detours around AIRCRAFT_PATH_AROUND structures on
    // its first 20 legs; a winged flyer's goal is first moved out of such a structure.
    Path* getAircraftPath(const Object* object, const Coord3D& goal);
    // The goal moved around the closest AIRCRAFT_PATH_AROUND structure within `distance` of it (and
    // once more around the next one that is then closest); unchanged without one.
    Coord3D moveGoalOutOfStructure(const Coord3D& from, const Coord3D& goal, float distance);
    // The obstacle's centre moved `distance` across the line from -> through, away from the side
    // the obstacle lies on.
    static Coord3D offsetAroundObstacle(const Coord3D& from, const Coord3D& through, const Object& obstacle,
                                        float distance);
    // Three points around the first AIRCRAFT_PATH_AROUND structure on the ground line from start to
    // end other than `previous` (which becomes the structure found); false when there is none.
    bool detourAroundStructure(const Coord3D& start, const Coord3D& end, ObjectID& previous, Coord3D detour[3]);
    // The centre cell of `position`, then the spiral: the first ground cell where the object fits and
    // from which `weapon` reaches the victim (or victimPosition). False (position unchanged) for none.
    bool adjustToAttackRange(const Object& object, const Object* victim, const Coord3D& victimPosition,
                             const Weapon& weapon, Coord3D& position);
    bool adjustToAttackPosition(const Object& object, const Object* victim, const Coord3D& target, const Weapon& weapon,
                                Coord3D& point) override
    {
        return adjustToAttackRange(object, victim, target, weapon, point);
    }

private:
    struct ReservationRecord {
        int32_t layer = LAYER_GROUND;
        int32_t x = 0;
        int32_t y = 0;
        ObjectID goal = INVALID_ID;
        ObjectID position = INVALID_ID;
        ObjectID pinned = INVALID_ID;
        int32_t units = UNITS_NONE;
        void xfer(Xfer& xfer);
    };
    std::vector<ReservationRecord> m_loadedReservations;
    bool m_restoreReservations = false;

    // Sets or clears (id 0) the goal / position id of the footprint cells around `centre`.
    // The cells from centre - below to centre + above on both axes that lie on the map, worked out in
    // 64 bits (a reserved cell read from a save can lie anywhere); lo > hi when none does.
    IRegion2D squareOnMap(ICoord2D centre, int32_t below, int32_t above) const;
    void paintFootprint(const PathfindFootprint& footprint, ICoord2D centre, int32_t layer, bool useLayer,
                        bool useGround, bool position, ObjectID id, ObjectID onlyWhere);
    // Whether the object, on `layer` other than the ground, stands at an end of that layer's bridge.
    static bool atBridgeEnd(const Object& object, int32_t layer);
    // Moves the object's position reservation to the footprint about `centre`.
    void reservePositionCell(Object& object, const ICoord2D& centre);
    // An ally at `cell` that may be asked to step aside gets the order.
    bool askToMoveAside(Object& object, const Object* unit, bool checkAttack);
    // The end of an attack route for a vehicle: walking back from `end` up to CROWDING_WALK_CELLS
    // cells, the cell before the crowded cell nearest the start, or `end` when none is crowded.
    PathfindCell* stopShortOfCrowding(const Object* object, const PathfindFootprint& footprint,
                                      const PathfindMover& mover, PathfindCellInfo* end);

    int32_t m_moveAsideDepth = 0;
    std::array<ObjectID, PATHFIND_QUEUE_LENGTH> m_queue{};
    int32_t m_queueHead = 0;
    int32_t m_queueTail = 0;

    bool insideActiveExtent(int32_t x, int32_t y) const
    {
        return x >= m_activeExtent.lo.x && y >= m_activeExtent.lo.y && x <= m_activeExtent.hi.x &&
               y <= m_activeExtent.hi.y;
    }
    // One cell of the straight line-of-sight run; true when it ends the run.
    bool examineLineCell(PathfindCell* previous, PathfindCell* cell, int32_t x, int32_t y, PathfindCell* goal,
                         const PathfindMover& mover, bool isHuman, bool isCrusher, bool centerInCell, int32_t radius,
                         const Object* object);
    // The straight run from the parent's cell toward the goal's (not while tunneling): each cell
    // examined by examineLineCell until one ends the run.
    void runLineTowardGoal(PathfindCell* parentCell, PathfindCell* goalCell, const PathfindMover& mover, bool isHuman,
                           bool isCrusher, bool centerInCell, int32_t radius, const Object* object);
    void buildHierarchicalPathInto(Path& path, const Coord3D& from, PathfindCell* goal);
    // Starts fetching what the block-level search reads when it pops `node`: the node's cell, its
    // block's facts, the edge cells and the cells across, and their listed bits. Issued for the
    // open list's best node while the node before it is worked, so the reads of cold blocks overlap.
    void prefetchBlockOf(const PathfindCellInfo* node, bool isCrusher);
    // Zone answers shared by the reachability queries: the start and goal cells of two points.
    bool reachabilityCells(const Coord3D& from, const Coord3D& to, PathfindCell** start, PathfindCell** goal);
    // The edge cell at `edgeAt` is closed and the cell across (whose zone inside its block is
    // acrossZone) opened as a step of the block-level search from `from`. An edge cell without a
    // record is only ever asked whether it is listed: it is marked listed with a place held in the
    // pool instead of a record (see m_markedEdgeCells).
    void examineBlockEdgeCell(ICoord2D edgeAt, ICoord2D acrossAt, uint16_t acrossZone, PathfindCellInfo* from,
                              PathfindCell* goal, std::vector<uint16_t>& reachedZones);
    // A ground cell that the block-level search marked listed takes a record: its held place goes
    // back to the pool first. False when the pool refuses.
    bool allocateMarkedOrInfo(PathfindCell* cell, int32_t x, int32_t y);
    // Clears the marks of the block-level search and counts the marked cells as examined, as their
    // records would have been; before the lists are cleaned.
    void clearMarkedEdgeCells();
    // Whether the record of the ground cell at grid index `index` is on the open or the closed list
    // (a bit per ground cell that the list operations keep, so the answer needs no look at the
    // cell). The bits must fit the grid: ensureListedCells first.
    bool isListedAt(std::size_t index) const { return (m_listedCells[index / 64] >> (index % 64) & 1) != 0; }
    // The listed bits of the three ground cells from grid index `first` up, in bits 0 to 2; the
    // three lie on the grid.
    uint32_t listedColumnRun(std::size_t first) const
    {
        const std::size_t word = first / 64;
        const std::size_t bit = first % 64;
        uint64_t bits = m_listedCells[word] >> bit;
        if (bit > 61)
            bits |= m_listedCells[word + 1] << (64 - bit);
        return static_cast<uint32_t>(bits & 7);
    }
    // The listed bits and the line-clear costs sized (and cleared) for the grid unless they fit it
    // already.
    void ensureListedCells()
    {
        if (m_lineClearCosts.size() != m_map.size())
            sizeListedCells();
    }
    // The listed bits and the line-clear costs cleared for the grid's size.
    void sizeListedCells();
    // The grid index of a ground cell; the grid's size for any other cell (a layer's).
    std::size_t groundIndexOf(const PathfindCell* cell) const
    {
        const auto base = reinterpret_cast<std::uintptr_t>(m_map.data());
        const auto at = reinterpret_cast<std::uintptr_t>(cell);
        if (at < base || (at - base) / sizeof(PathfindCell) >= m_map.size())
            return m_map.size();
        return (at - base) / sizeof(PathfindCell);
    }
    // Keeps the ground cell's listed bits (of m_listedCells and of its line-clear word) in step
    // with its record (layer cells have none).
    void noteListed(const PathfindCellInfo* info)
    {
        const std::size_t index = groundIndexOf(info->cell);
        if (index == m_map.size())
            return;
        ensureListedCells();
        const uint64_t bit = uint64_t{1} << (index % 64);
        if (info->open || info->closed) {
            m_listedCells[index / 64] |= bit;
            m_lineClearCosts[index] |= LINE_CLEAR_LISTED;
        } else {
            m_listedCells[index / 64] &= ~bit;
            m_lineClearCosts[index] &= ~LINE_CLEAR_LISTED;
        }
    }
    // A line run found the listed ground cell clear (its memo says so) and took its allies mark:
    // its cost is noted for the later runs of this line generation (layer cells are not).
    void noteLineClear(const PathfindCellInfo* info)
    {
        const std::size_t index = groundIndexOf(info->cell);
        if (index != m_map.size())
            m_lineClearCosts[index] = lineClearWord(info->costSoFar);
    }
    // The record goes onto the open list, whatever its cost and allies mark now are: the ground
    // cell's line-clear cost lapses.
    void forgetLineClear(const PathfindCellInfo* info)
    {
        const std::size_t index = groundIndexOf(info->cell);
        if (index != m_map.size())
            m_lineClearCosts[index] = 0;
    }
    static constexpr uint32_t LINE_CLEAR_LISTED = 0x10000;
    uint32_t lineClearWord(uint16_t cost) const
    {
        return static_cast<uint32_t>(m_lineClearStamp) << 17 | LINE_CLEAR_LISTED | cost;
    }
    // A new line-of-sight generation: every memo and line-clear cost of the last one lapses.
    void nextSearchGeneration();
    void resetSearchState();

    // What the line-of-sight memo depends on: a change starts a new generation.
    struct LineOfSightKey {
        const Object* object = nullptr;
        ObjectID objectID = INVALID_ID;
        int32_t radius = 0;
        bool centerInCell = false;
        bool isHuman = false;
        bool isCrusher = false;
        uint32_t surfaces = 0;
        ObjectID ignoreObstacleID = INVALID_ID;
        IRegion2D activeExtent{{0, 0}, {-1, -1}};
        bool operator==(const LineOfSightKey& other) const
        {
            return object == other.object && objectID == other.objectID && radius == other.radius &&
                   centerInCell == other.centerInCell && isHuman == other.isHuman && isCrusher == other.isCrusher &&
                   surfaces == other.surfaces && ignoreObstacleID == other.ignoreObstacleID &&
                   activeExtent.lo == other.activeExtent.lo && activeExtent.hi == other.activeExtent.hi;
        }
    };
    struct FailureRecord {
        ObjectID objectID = INVALID_ID;
        int32_t x = 0;
        int32_t y = 0;
        uint32_t frame = 0;
    };
    static constexpr std::size_t FAILURE_HISTORY = 1024;

    // The inputs of isLinePassable that its per-cell memo holds for.
    struct LineTestKey {
        const Object* object = nullptr;
        uint32_t surfaces = 0;
        int32_t radius = 0;
        bool centerInCell = false;
        bool considerTransient = false;
        bool allowNearCliff = false;
        bool operator==(const LineTestKey&) const = default;
    };
    // Whether the memo answers a line test on `layer` with these inputs (the first test of a
    // scope sets them). Only on the ground: there a cell's answer does not depend on the cell
    // before it, so a memo may keep it.
    bool lineTestMemoHolds(int32_t layer, const LineTestKey& key)
    {
        if (!m_lineTestMemoOn || layer != LAYER_GROUND)
            return false;
        if (!m_lineTestKeySet) {
            m_lineTestKey = key;
            m_lineTestKeySet = true;
        }
        return key == m_lineTestKey;
    }
    // Both ends lie inside the extent, so the walk visits every cell of the line: one that is known
    // to block refuses it. The latest blockers come first, they lie nearest this line, and a blocker
    // that refuses a line becomes the latest.
    bool lineMeetsKnownBlocker(ICoord2D fromCell, ICoord2D toCell)
    {
        const std::size_t known = std::min(m_lineTestBlockerCount, LINE_TEST_BLOCKERS);
        const std::size_t latest = (m_lineTestBlockerCount - 1) % LINE_TEST_BLOCKERS;
        for (std::size_t i = 1; i <= known; ++i) {
            const std::size_t slot = (m_lineTestBlockerCount - i) % LINE_TEST_BLOCKERS;
            if (lineVisitsCell(fromCell, toCell, m_lineTestBlockers[slot])) {
                std::swap(m_lineTestBlockers[slot], m_lineTestBlockers[latest]);
                return true;
            }
        }
        return false;
    }
    // Whether the footprint of `radius` at cell (x, y) lies on the ground inside the map and no cell
    // of it holds units (checkForMovement passes it then, finding nothing); false when unsure.
    bool footprintHoldsNoUnits(int32_t layer, int32_t x, int32_t y, int32_t radius, bool centerInCell) const
    {
        const int32_t span = radius - 1 + (centerInCell ? 1 : 0);
        if ((layer >= LAYER_TOP && layer <= LAYER_LAST) || m_map.empty() || !insideExtent(x - radius, y - radius) ||
            !insideExtent(x + span, y + span))
            return false;
        const PathfindUnitCells& units = m_pool.unitCells();
        const PathfindUnitCells::Box box = units.box(radius, radius + span + 1, radius + span + 1);
        return box.readable &&
               !units.anyAround(box, static_cast<std::size_t>(x) * static_cast<std::size_t>(m_columnHeight) +
                                         static_cast<std::size_t>(y));
    }
    // The walk of isLinePassable; with `memo` every cell's answer is kept and a blocker noted.
    bool walkLineTest(const Object* object, uint32_t surfaces, int32_t layer, ICoord2D fromCell, ICoord2D toCell,
                      int32_t radius, bool centerInCell, bool considerTransient, bool allowNearCliff, bool memo);
    bool m_lineTestMemoOn = false;
    bool m_lineTestKeySet = false;
    LineTestKey m_lineTestKey;
    // One bit per ground cell (grid order): answered, and blocked.
    std::vector<uint64_t> m_lineTestKnown;
    std::vector<uint64_t> m_lineTestBlocked;
    // The words of m_lineTestKnown that hold a bit: the next scope clears only these.
    std::vector<uint32_t> m_lineTestKnownWords;
    // The last cells the memo found blocked: a line through one of them is refused without a walk.
    static constexpr std::size_t LINE_TEST_BLOCKERS = 16;
    std::array<ICoord2D, LINE_TEST_BLOCKERS> m_lineTestBlockers{};
    std::size_t m_lineTestBlockerCount = 0;

    PathfindOpenList m_openList{static_cast<std::size_t>(OPEN_LIST_SIZE)};
    // One bit per ground cell (grid order): its record is open or closed.
    std::vector<uint64_t> m_listedCells;
    // One word per ground cell (grid order): lineClearWord(cost) while the cell is listed at that
    // cost, a line run of this generation found it clear and it has no allies mark (so a run that
    // offers no less passes it without a change), anything else otherwise. A record's cost and
    // mark change only before it goes onto the open list, which clears the word; a record taken
    // off the open list to be closed keeps it. Sized with the listed bits; the stamp (15 bits)
    // changes with the generation, and the words are cleared when it wraps.
    std::vector<uint32_t> m_lineClearCosts;
    uint16_t m_lineClearStamp = 1;
    // The grid indices of the edge cells the block-level search marked listed without a record;
    // each holds a pool place until the search ends, so the pool runs out where it would have.
    std::vector<uint32_t> m_markedEdgeCells;
    // Marked cells that took a record since (their places went back to the pool then).
    int32_t m_markedCellsWithRecords = 0;
    PathfindCellInfo* m_closedList = nullptr;
    bool m_isTunneling = false;
    uint32_t m_searchGeneration = 1;
    LineOfSightKey m_lineKey;
    int32_t m_cellsThisFrame = 0;
    IRegion2D m_activeExtent{{0, 0}, {-1, -1}};
    PathfindZoneManager m_zones;
    PathfindStatistics m_statistics;
    std::array<FailureRecord, FAILURE_HISTORY> m_failureHistory{};
    Path* m_debugPath = nullptr;

    PathfindCell* groundCell(int32_t x, int32_t y)
    {
        if (!insideExtent(x, y) || m_map.empty())
            return nullptr;
        return &m_map[static_cast<std::size_t>(x) * static_cast<std::size_t>(m_columnHeight) +
                      static_cast<std::size_t>(y)];
    }
    const PathfindCell* groundCell(int32_t x, int32_t y) const
    {
        return const_cast<GridPathfinder*>(this)->groundCell(x, y);
    }
    // The layer's cell where it has one, else the ground cell; null outside the extent. cellAt
    // without the virtual call, for the search's inner loops.
    PathfindCell* layerOrGroundCell(int32_t layer, int32_t x, int32_t y)
    {
        if (!insideExtent(x, y))
            return nullptr;
        if (layer >= LAYER_TOP && layer <= LAYER_LAST)
            if (PathfindCell* cell = m_layers[static_cast<std::size_t>(layer)].getCell(x, y))
                return cell;
        return groundCell(x, y);
    }
    bool insideExtent(int32_t x, int32_t y) const
    {
        return x >= m_extent.lo.x && y >= m_extent.lo.y && x <= m_extent.hi.x && y <= m_extent.hi.y;
    }
    void markNearCliff();
    // A new layer grid over world bounds widened by a cell, clamped to the map extent.
    void allocateLayerGrid(PathfindLayer& layer, const Region2D& bounds);
    void buildBridgeGrid(PathfindLayer& layer);
    void classifyBridgeLayer(PathfindLayer& layer);
    void buildWallGrid();
    void classifyWallLayer();
    void markDestroyedLayer(PathfindLayer& layer);
    // Units standing on the wall top inside the piece fall to their death.
    void killUnitsOnWallPiece(const Object& piece);
    void paintObstacleFootprint(Object& object, bool add);
    void paintFence(Object& object, bool add);
    void pinchPass(IRegion2D region, bool removing);
    void markZonesDirty();

    PathfindCellInfoPool m_pool;
    std::vector<PathfindCell> m_map; // column-major: x * column height + y
    int32_t m_columnHeight = 0;
    IRegion2D m_extent{{0, 0}, {-1, -1}};
    bool m_mapReady = false;
    std::array<PathfindLayer, LAYER_COUNT> m_layers;
    std::array<ObjectID, MAX_WALL_PIECES> m_wallPieces{};
    int32_t m_numWallPieces = 0;
    float m_wallHeight = 0.0f;
    ObjectID m_ignoreObstacleID = INVALID_ID;
    const WorldHeightMap* m_heightMap = nullptr;
    std::function<void()> m_zonesDirty;
};
