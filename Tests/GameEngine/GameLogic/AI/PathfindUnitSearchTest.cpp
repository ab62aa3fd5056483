// The searches beside the standard path queries: the route to a firing position (straight probe,
// search, vehicles stopping short of crowded cells), the group route's goal clearance, stepping off
// other units' paths, aircraft detours around structures, and the spiral search for a cell within
// weapon range.
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "Tests/GameEngine/Common/Thing/ModuleTestSupport.h"
#include "Tests/Support/PathfindFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Tests;

// A null path gives an empty list, so a failed query shows up as a wrong node count and not as a
// crash. The walk follows getNext(), so nodes that the optimized links would skip are included.
std::vector<Coord3D> nodesOf(const Path* path)
{
    std::vector<Coord3D> nodes;
    for (const PathNode* node = path != nullptr ? path->getFirstNode() : nullptr; node != nullptr;
         node = node->getNext())
        nodes.push_back(node->getPosition());
    return nodes;
}

// Height is left out, so a node's z cannot disturb the checks against a structure's radius.
float distance2D(const Coord3D& a, const Coord3D& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Each test gets a fresh fixture and has to call makeMap() before it places units or touches
// cells, because the grid has no size until then. Cells are 10 units wide, so the Cannon's range
// of 40 spans four of them.
class UnitSearches : public ::testing::Test {
protected:
    UnitSearches()
    {
        std::string message;
        // Cannon is defined first because Tank's WeaponSet in the object text below refers to it
        // by name. A parse error prints the loader's message.
        EXPECT_EQ(loadDefinitionText(definitionBlockTable(),
                                     "Weapon Cannon\n  PrimaryDamage = 10\n  AttackRange = 40\nEnd\n", &message,
                                     INI_LOAD_NORMAL, "Weapon.ini"),
                  ErrorCode{})
            << message;
        // Hangar and Shelter have the same shape and size and differ in AIRCRAFT_PATH_AROUND
        // alone, so a different flight path between them can come from nothing but that flag.
        h.logic.load("Object Tank\n"
                     "  KindOf = VEHICLE\n"
                     "  Geometry = CYLINDER\n  GeometryMajorRadius = 4\n  GeometryHeight = 4\n"
                     "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Cannon\n  End\n"
                     "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
                     "End\n"
                     "Object Hangar\n"
                     "  KindOf = STRUCTURE IMMOBILE AIRCRAFT_PATH_AROUND\n"
                     "  Geometry = CYLINDER\n  GeometryMajorRadius = 20\n  GeometryHeight = 10\n"
                     "End\n"
                     "Object Shelter\n"
                     "  KindOf = STRUCTURE IMMOBILE\n"
                     "  Geometry = CYLINDER\n  GeometryMajorRadius = 20\n  GeometryHeight = 10\n"
                     "End\n");
    }
    ~UnitSearches() override
    {
        // Members are destroyed in reverse order, which would take the store away while the
        // harness still holds armed objects. Dropping the game logic first lets the objects go
        // while their weapon definitions still exist.
        h.logic.logic.reset();
        store.reset();
    }
    void makeMap(int32_t width, int32_t height)
    {
        // The terrain has to be in place before newMap(), which builds the grid from it.
        h.setFlatMap(width, height);
        h.pathfinder.newMap();
    }
    PathfindCell* cell(int32_t x, int32_t y) { return h.pathfinder.cellAt(LAYER_GROUND, x, y); }
    void wall(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        // Both corners are included, and a high corner below the low one marks nothing. The types
        // are written straight into the cells without a call to calculateZones().
        for (int32_t x = x0; x <= x1; ++x)
            for (int32_t y = y0; y <= y1; ++y)
                cell(x, y)->setType(CELL_IMPASSABLE);
    }
    Object* tank(int32_t x, int32_t y)
    {
        Object* object = h.place("Tank", at(x, y).x, at(x, y).y, 0.0f, h.teamOf(1));
        // The tests dereference this weapon, so a Tank that lost its WeaponSet is reported here
        // first.
        EXPECT_NE(object->getCurrentWeapon(), nullptr);
        return object;
    }
    // A unit standing on its own goal at the cell.
    Object* parked(int32_t x, int32_t y)
    {
        Object* unit = h.place("Buggy", at(x, y).x, at(x, y).y, 0.0f, h.teamOf(1));
        // The two calls record different things: the first claims the cell as the unit's goal, the
        // second enters the unit at the place where it stands. Searches can then meet it both as a
        // goal and as an occupant.
        h.pathfinder.reserveGoalCells(*unit, at(x, y), LAYER_GROUND);
        h.pathfinder.updateObjectCells(*unit, at(x, y));
        return unit;
    }
    // Cells examined by attack queries. It stays at 0 when the straight probe settles the query
    // without a search.
    float attackCells() const { return h.pathfinder.getStatistics().kinds[PATHFIND_QUERY_ATTACK].cells; }

    PathfindHarness h;
    // After the harness: its weapon lookup gives way to the store's.
    std::unique_ptr<WeaponStore> store = std::make_unique<WeaponStore>();
};

// --- Attack path ---

TEST_F(UnitSearches, AttackPathInRangeWithAClearLineIsTheProbeAlone)
{
    makeMap(40, 10);
    Object* shooter = tank(5, 5);
    const Weapon* cannon = shooter->getCurrentWeapon();
    const Coord3D victim = at(10, 5); // 50 units away: in range after one probe step
    // The target is a bare position, so the victim object is null here and in the range checks
    // below. The caller owns the returned path.
    std::unique_ptr<Path> path(
        h.pathfinder.findAttackPath(shooter, GROUND_MOVER, *shooter->getPosition(), nullptr, victim, cannon));
    ASSERT_NE(path, nullptr);
    const std::vector<Coord3D> nodes = nodesOf(path.get());
    ASSERT_EQ(nodes.size(), 2u);
    // The first probe point in range: a multiple of 5 units on, and the point before it out of range.
    const float step = nodes[1].x - shooter->getPosition()->x;
    EXPECT_EQ(std::fmod(step, 5.0f), 0.0f);
    // Shooter and victim share row 5, so a probe along the line between them must not change y.
    EXPECT_EQ(nodes[1].y, shooter->getPosition()->y);
    EXPECT_TRUE(cannon->isWithinRangeOfObject(shooter, nodes[1], nullptr, &victim));
    Coord3D before = nodes[1];
    before.x -= 5.0f;
    // A step of exactly 5 puts the point before at the shooter's own position, where the probe
    // started, so that case passes without a range check.
    EXPECT_TRUE(step == 5.0f || !cannon->isWithinRangeOfObject(shooter, before, nullptr, &victim));
    EXPECT_EQ(path->getFirstNode()->getNextOptimized(), path->getLastNode());
    EXPECT_EQ(attackCells(), 0.0f) << "no cell search ran";
    EXPECT_FALSE(h.pathfinder.isTunneling());
}

TEST_F(UnitSearches, AttackPathSearchesAroundAWallIntoRange)
{
    makeMap(40, 20);
    wall(12, 0, 12, 14); // the straight line is blocked; the way round leads over row 15+
    Object* shooter = tank(5, 5);
    const Weapon* cannon = shooter->getCurrentWeapon();
    const Coord3D victim = at(25, 5);
    // The count is taken after the shooter is placed, so the later comparison covers the query
    // alone, whatever records were in use before it.
    const int32_t freeBefore = h.pathfinder.getInfoPool().freeCount();
    std::unique_ptr<Path> path(
        h.pathfinder.findAttackPath(shooter, GROUND_MOVER, *shooter->getPosition(), nullptr, victim, cannon));
    ASSERT_NE(path, nullptr) << h.picture();
    const Coord3D end = path->getLastNode()->getPosition();
    EXPECT_TRUE(cannon->isWithinRangeOfObject(shooter, end, nullptr, &victim)) << end.x << "," << end.y;
    // This checks the cells under the nodes, not the cells that the segments between them cross.
    for (const Coord3D& node : nodesOf(path.get()))
        EXPECT_NE(cell(cellCoordinate(node.x), cellCoordinate(node.y))->getType(), CELL_IMPASSABLE);
    EXPECT_GT(attackCells(), 0.0f);
    EXPECT_EQ(h.pathfinder.getInfoPool().freeCount(), freeBefore) << "every record returned";

    EXPECT_EQ(h.pathfinder.findAttackPath(shooter, GROUND_MOVER, *shooter->getPosition(), nullptr, victim, nullptr),
              nullptr)
        << "no weapon, no firing position";
}

TEST_F(UnitSearches, VehiclesStopShortOfBusyUnitsNearTheFiringPosition)
{
    // A corridor one cell wide along row 1; the firing positions start near cell 41.
    makeMap(50, 3);
    // With rows 0 and 2 walled off on a map three rows high, there is no way round the ally at
    // cell 35. The shooter has to stop before it or pass through its cell.
    wall(0, 0, 49, 0);
    wall(0, 2, 49, 2);
    Object* shooter = tank(2, 1);
    Object* ally = parked(35, 1);
    const Coord3D victim = at(45, 1);
    struct Case {
        bool allyIdle;
        bool stopsShort;
    };
    // Both cases run in the same world, and the ally's idle flag is the one input that changes
    // between them.
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        aiOf(ally)->idle = c.allyIdle;
        std::unique_ptr<Path> path(h.pathfinder.findAttackPath(shooter, GROUND_MOVER, *shooter->getPosition(), nullptr,
                                                               victim, shooter->getCurrentWeapon()));
        ASSERT_NE(path, nullptr) << c.allyIdle;
        // The corridor is a single row, so the x cell alone tells where the path ends. The ally
        // stands at 35, so a short stop ends at 34, while 40 or more means the path went past it.
        const int32_t endCell = cellCoordinate(path->getLastNode()->getPosition().x);
        if (c.stopsShort)
            EXPECT_EQ(endCell, 34) << "the cell before the busy unit";
        else
            EXPECT_GE(endCell, 40) << "an idle ally does not crowd the way";
    }
}

// --- Group ground path ---

TEST_F(UnitSearches, GroundPathGoalMovesToTheFirstClearPointWithinSevenCells)
{
    makeMap(40, 40);
    const Coord3D from = at(2, 2);
    struct Case {
        const char* what;
        IRegion2D blocked;
        bool found;
        ICoord2D end;
    };
    // The cases block ever larger areas around the goal (20, 20) and so pin the order in which
    // offsets are tried. The first has its high corner below its low one, so wall() marks nothing.
    // The last covers 12 to 28, which is 8 cells each way and so more than the 7 that are
    // searched.
    const Case cases[] = {
        {"clear goal", {{0, 0}, {-1, -1}}, true, {20, 20}},
        {"+x blocked too: the diagonal (+1, +1) comes next", {{20, 20}, {21, 20}}, true, {21, 21}},
        {"the ring at distance 1 blocked: (+2, 0)", {{19, 19}, {21, 21}}, true, {22, 20}},
        {"nothing clear within 7 cells", {{12, 12}, {28, 28}}, false, {}},
    };
    for (const Case& c : cases) {
        // The grid is built again for each case, before that case's wall goes up.
        h.pathfinder.newMap();
        wall(c.blocked.lo.x, c.blocked.lo.y, c.blocked.hi.x, c.blocked.hi.y);
        std::unique_ptr<Path> path(h.pathfinder.findGroundPath(from, at(20, 20), 1, false));
        // An assertion, since the checks below are skipped for a null path and a wrongly missing
        // one would otherwise pass unnoticed.
        ASSERT_EQ(path != nullptr, c.found) << c.what;
        if (path) {
            const Coord3D end = path->getLastNode()->getPosition();
            EXPECT_EQ(cellCoordinate(end.x), c.end.x) << c.what;
            EXPECT_EQ(cellCoordinate(end.y), c.end.y) << c.what;
            for (const Coord3D& node : nodesOf(path.get()))
                EXPECT_EQ(cell(cellCoordinate(node.x), cellCoordinate(node.y))->getType(), CELL_CLEAR) << c.what;
        }
        // No units are placed in this test, so the pool must be completely full again, after a
        // failed search as well.
        EXPECT_EQ(h.pathfinder.getInfoPool().freeCount(), PathfindCellInfoPool::POOL_SIZE) << c.what;
    }
    EXPECT_EQ(h.pathfinder.findGroundPath(from, {0.0f, 0.0f, 0.0f}, 1, false), nullptr) << "a goal at (0, 0)";
}

// --- Stepping aside ---

TEST_F(UnitSearches, MoveAwayPathLeavesBothPathsByBothFootprints)
{
    makeMap(40, 40);
    // The mover stands on cell (10, 10), where the two hand-built paths cross, so it is in the way
    // of both.
    Object* mover = h.place("Buggy", at(10, 10).x, at(10, 10).y, 0.0f, h.teamOf(1));
    Object* small = h.place("Buggy", at(1, 10).x, at(1, 10).y, 0.0f, h.teamOf(1));
    Object* wide = h.place("Buggy", at(1, 10).x, at(1, 10).y, 0.0f, h.teamOf(1));
    wide->setGeometryInfo(GeometryInfo(GEOMETRY_CYLINDER, false, 4.0f, 7.5f, 7.5f)); // a 2 x 2 footprint
    Path along;
    along.appendNode(at(1, 10), LAYER_GROUND);
    along.appendNode(at(39, 10), LAYER_GROUND);
    Path across;
    across.appendNode(at(10, 1), LAYER_GROUND);
    across.appendNode(at(10, 39), LAYER_GROUND);
    struct Case {
        const char* what;
        const Object* other;
        const Path* second;
        int32_t rows;    // cells between the end and row 10 at least
        int32_t columns; // cells between the end and column 10 at least
    };
    const Case cases[] = {
        {"one-cell units: the next row", small, nullptr, 1, 0},
        {"a wider unit pushes one row further", wide, nullptr, 2, 0},
        {"off both paths", small, &across, 1, 1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Path> path(h.pathfinder.findMoveAwayPath(mover, GROUND_MOVER, c.other, &along, c.second));
        ASSERT_NE(path, nullptr) << c.what;
        const Coord3D end = path->getLastNode()->getPosition();
        const int32_t rows = std::abs(cellCoordinate(end.y) - 10);
        const int32_t columns = std::abs(cellCoordinate(end.x) - 10);
        EXPECT_GE(rows, c.rows) << c.what;
        EXPECT_GE(columns, c.columns) << c.what;
        // Together with the lower bounds this keeps the result close. For the wider unit the end
        // must be at least 2 rows off, and rows plus columns may come to 3 at most.
        EXPECT_LE(rows + columns, c.rows + c.columns + 1) << c.what << ": the nearest such cell";
    }
    std::unique_ptr<Path> free(h.pathfinder.findMoveAwayPath(mover, GROUND_MOVER, nullptr, nullptr, nullptr));
    ASSERT_NE(free, nullptr);
    // The cell is packed into one number as x * 100 + y, which is unambiguous because y stays
    // below 40. The start (10, 10) gives 1010.
    EXPECT_NE(cellCoordinate(free->getLastNode()->getPosition().x) * 100 +
                  cellCoordinate(free->getLastNode()->getPosition().y),
              1010)
        << "never the start cell";
    EXPECT_EQ(h.pathfinder.findMoveAwayPath(nullptr, GROUND_MOVER, small, &along, nullptr), nullptr);
}

// --- Aircraft ---

TEST_F(UnitSearches, AircraftPathsDetourAroundMarkedStructuresOnly)
{
    makeMap(60, 30);
    struct Case {
        const char* type;
        std::size_t nodes;
    };
    // Five nodes are the start, three points around the structure and the goal. Two are the start
    // and the goal alone, a straight flight over the unmarked Shelter.
    for (const Case c : {Case{"Hangar", 5u}, Case{"Shelter", 2u}}) {
        h.pathfinder.newMap();
        Object* structure = h.place(c.type, 300.0f, 150.0f);
        h.pathfinder.updateObstacleForObject(*structure, true);
        Object* plane = h.place("Buggy", 50.0f, 152.0f, 0.0f, h.teamOf(1));
        // The line from (50, 152) to (550, 148) has its midpoint at (300, 150), so it runs through
        // the centre of the structure.
        const Coord3D goal{550.0f, 148.0f, 0.0f};
        std::unique_ptr<Path> path(h.pathfinder.getAircraftPath(plane, goal));
        ASSERT_NE(path, nullptr);
        const std::vector<Coord3D> nodes = nodesOf(path.get());
        ASSERT_EQ(nodes.size(), c.nodes) << c.type;
        EXPECT_EQ(nodes.front().x, 50.0f);
        EXPECT_EQ(nodes.back().x, goal.x);
        EXPECT_TRUE(path->isOptimized());
        // The optimized links must match the plain ones node by node. A link that skipped a detour
        // point would lead the aircraft back across the structure.
        for (const PathNode* node = path->getFirstNode(); node != nullptr; node = node->getNext())
            EXPECT_EQ(node->getNextOptimized(), node->getNext());
        if (nodes.size() == 5u) {
            // Around the structure at its radius + 20, all on one side, in flight order.
            for (std::size_t i = 1; i <= 3; ++i)
                EXPECT_NEAR(distance2D(nodes[i], *structure->getPosition()), 40.0f, 0.01f) << i;
            EXPECT_LT(nodes[1].x, nodes[2].x);
            EXPECT_LT(nodes[2].x, nodes[3].x);
            // The product is positive only when the first and third detour points both lie above
            // or both lie below the centre line y = 150.
            EXPECT_TRUE((nodes[1].y - 150.0f) * (nodes[3].y - 150.0f) > 0.0f) << "one side";
        }
        // The structure has to be gone before the next case puts another on the same spot, or a
        // leftover Hangar could bend the path expected to be straight. A frame is run after the
        // call to let the removal take effect.
        h.logic.logic.destroyObject(structure);
        h.logic.runFrame();
    }
}

TEST_F(UnitSearches, GoalsInsideMarkedStructuresMoveOutAcrossTheApproach)
{
    makeMap(60, 30);
    Object* hangar = h.place("Hangar", 300.0f, 150.0f);
    const Coord3D from{50.0f, 150.0f, 0.0f};
    // The goal lies 5 units from the hangar's centre, well inside its radius of 20. The expected
    // distance adds that radius, a margin of 20 and the 100 passed here, so the goal ends up near
    // (300, 290).
    const Coord3D moved = h.pathfinder.moveGoalOutOfStructure(from, {300.0f, 155.0f, 0.0f}, 100.0f);
    EXPECT_NEAR(distance2D(moved, *hangar->getPosition()), 20.0f + 20.0f + 100.0f, 0.01f);
    EXPECT_NEAR(moved.x, 300.0f, 3.0f) << "sideways to the approach";
    EXPECT_GT(moved.y, 150.0f) << "on the goal's side of the structure, away from it";
    // This goal is 200 units from the hangar's centre, beyond even the 140 used above, so it must
    // come back unchanged.
    const Coord3D far{500.0f, 150.0f, 0.0f};
    const Coord3D kept = h.pathfinder.moveGoalOutOfStructure(from, far, 100.0f);
    EXPECT_EQ(kept.x, far.x);
    EXPECT_EQ(kept.y, far.y);
}

// --- Weapon range ---

TEST_F(UnitSearches, AttackRangeAdjustmentTakesTheFirstFreeCellInRange)
{
    makeMap(40, 40);
    Object* shooter = tank(2, 2);
    const Weapon& cannon = *shooter->getCurrentWeapon();
    const Coord3D victim = at(20, 20);
    // The first query goes through the Pathfinder base class, the later ones straight to the grid
    // pathfinder.
    Pathfinder& hook = h.pathfinder;

    // The last argument is both input and result: it carries the wanted position in and the
    // adjusted one out. Cell 21 is one cell from the victim, 10 units against a range of 40.
    Coord3D inRange = at(21, 20);
    EXPECT_TRUE(hook.adjustToAttackPosition(*shooter, nullptr, victim, cannon, inRange));
    EXPECT_EQ(inRange.x, at(21, 20).x) << "the centre cell itself";

    parked(21, 20); // the centre is someone's goal: the spiral's first step (+x) follows
    Coord3D taken = at(21, 20);
    EXPECT_TRUE(h.pathfinder.adjustToAttackRange(*shooter, nullptr, victim, cannon, taken));
    EXPECT_EQ(cellCoordinate(taken.x), 22);
    EXPECT_EQ(cellCoordinate(taken.y), 20);

    // Ten rings from cell 35 reach back to cell 25, which is still 5 cells from the victim on both
    // axes, about 70 units against a range of 40.
    Coord3D tooFar = at(35, 35); // more than ten rings from any cell in range
    EXPECT_FALSE(h.pathfinder.adjustToAttackRange(*shooter, nullptr, victim, cannon, tooFar));
    EXPECT_EQ(tooFar.x, at(35, 35).x) << "unchanged";
    // An x of -50 lies west of the map, so the search starts from a position that has no cell.
    Coord3D outside{-50.0f, 5.0f, 0.0f};
    EXPECT_FALSE(h.pathfinder.adjustToAttackRange(*shooter, nullptr, victim, cannon, outside));
}

} // namespace
