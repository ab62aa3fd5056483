// The single-cell tests: footprints, surfaces per cell type, movement and destination checks,
// clearance, and the stepped line walk with the line tests.
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorSet.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorStore.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"
#include "Tests/Support/PathfindFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Tests;

// Every test gets its own instance, so units, cell types and obstacles set in one test don't reach
// the next. World positions map to cells at ten units each: the centre of cell n lies at 10n + 5,
// which is why a unit placed at 55 is marked on cell 5.
class PathfindCellQuery : public ::testing::Test {
protected:
    PathfindCellQuery()
    {
        h.setFlatMap(10, 10);
        // The grid is made after the map is set. A test that changes the map's size has to repeat
        // both calls in this order, as the 30 by 30 pass further down does.
        h.pathfinder.newMap();
    }
    PathfindCell* cell(int32_t x, int32_t y) { return h.pathfinder.cellAt(LAYER_GROUND, x, y); }
    // `unit` stands on cell (x, y) with its goal there.
    void standOn(const Object& unit, int32_t x, int32_t y, bool goalToo = true)
    {
        // A unit with goal and position on the same cell counts as standing there. With goalToo
        // false only the position is marked, which the checks treat as a unit on its way through.
        if (goalToo)
            cell(x, y)->setGoalUnit(h.pathfinder.getInfoPool(), unit.getID(), x, y);
        cell(x, y)->setPosUnit(h.pathfinder.getInfoPool(), unit.getID(), x, y);
    }
    // Because centerInCell is set, a radius r covers 2r + 1 cells a side: radius 1 at (8, 8) spans
    // 7..9 in both directions. The check also carries results back (blocked, alliesFound,
    // goalReserved), so the tests build a new one for most queries.
    MovementCheck checkAt(int32_t x, int32_t y, int32_t radius = 0)
    {
        MovementCheck check;
        check.cellX = x;
        check.cellY = y;
        check.radius = radius;
        check.centerInCell = true;
        return check;
    }

    PathfindHarness h;
};

TEST_F(PathfindCellQuery, FootprintsFollowTheBoundingDiameter)
{
    struct Case {
        float diameter;
        int32_t radius;
        bool centred;
        int32_t cells;
    };
    // An uncentred footprint is 2 * radius cells wide, a centred one a cell wider: 10.5 takes
    // radius 1 uncentred, so 2 cells, and 30 takes radius 1 centred, so 3. Growth ends at radius 2
    // centred: 60 and 200 both give 5 cells, so a very large unit is tested with a footprint
    // smaller than its body.
    const Case cases[] = {{5.0f, 0, true, 1},   {10.5f, 1, false, 2}, {19.9f, 1, false, 2}, {30.0f, 1, true, 3},
                          {40.0f, 2, false, 4}, {60.0f, 2, true, 5},  {200.0f, 2, true, 5}};
    Object* object = h.place("Trooper", 50.0f, 50.0f);
    for (const Case& c : cases) {
        // The geometry takes radii, hence the halved diameter. The same object is reshaped in each
        // round, so the footprint has to come from its current geometry.
        object->setGeometryInfo(GeometryInfo(GEOMETRY_CYLINDER, false, 5.0f, c.diameter / 2.0f, c.diameter / 2.0f));
        const PathfindFootprint footprint = GridPathfinder::footprintOf(object);
        EXPECT_EQ(footprint.radius, c.radius) << c.diameter;
        EXPECT_EQ(footprint.centerInCell, c.centred) << c.diameter;
        EXPECT_EQ(2 * footprint.radius + (footprint.centerInCell ? 1 : 0), c.cells) << c.diameter;
    }
    // Queries without a unit are allowed and use the smallest radius.
    EXPECT_EQ(GridPathfinder::footprintOf(nullptr).radius, 0);
}

TEST_F(PathfindCellQuery, SurfacesPerCellTypeAndUsableCells)
{
    // Masks indexed by the numeric cell type, so reordering the cell types breaks this table. Bit
    // 8, which the line test below passes for air, is in each entry except the last, whose mask is
    // empty.
    const uint32_t expected[] = {9, 10, 12, 24, 8, 8, 8, 0};
    for (int32_t type = 0; type < 8; ++type)
        EXPECT_EQ(GridPathfinder::surfacesForCellType(type), expected[type]) << type;

    LocomotorStore store;
    std::string message;
    // Loading must succeed before the templates are looked up, or the locomotors below would be
    // built on missing ones. The parser's message is printed on failure.
    ASSERT_EQ(loadDefinitionText(definitionBlockTable(),
                                 "Locomotor Wheels\n  Surfaces = GROUND\n  Speed = 30\nEnd\n"
                                 "Locomotor Hull\n  Surfaces = WATER\n  Speed = 30\nEnd\n",
                                 &message, INI_LOAD_NORMAL, "Locomotor.ini"),
              ErrorCode{})
        << message;
    const LocomotorTemplate* wheels = store.findTemplate(TheNameKeyGenerator->nameToKey("Wheels"));
    const LocomotorTemplate* hull = store.findTemplate(TheNameKeyGenerator->nameToKey("Hull"));
    const Locomotor boat(hull);
    cell(1, 1)->setType(CELL_CLIFF);
    h.pathfinder.updateObstacleForObject(*h.place("Hut", 55.0f, 55.0f), true);
    cell(8, 8)->setType(CELL_IMPASSABLE);
    // The boat has only the water surface, so it is refused on the cliff and on open ground.
    EXPECT_FALSE(h.pathfinder.isCellUsableForSurfaces(LAYER_GROUND, boat, {15.0f, 15.0f, 0.0f}));
    EXPECT_FALSE(h.pathfinder.isCellUsableForSurfaces(LAYER_GROUND, boat, {25.0f, 25.0f, 0.0f}));
    // The hut's cell and the impassable cell are both accepted, although the boat's only surface
    // is water. A true answer here therefore doesn't mean that the locomotor's surfaces match the
    // cell; obstacles have to be tested separately.
    EXPECT_TRUE(h.pathfinder.isCellUsableForSurfaces(LAYER_GROUND, boat, {55.0f, 55.0f, 0.0f})) << h.picture();
    EXPECT_TRUE(h.pathfinder.isCellUsableForSurfaces(LAYER_GROUND, boat, {85.0f, 85.0f, 0.0f}));
    EXPECT_FALSE(h.pathfinder.isCellUsableForSurfaces(LAYER_GROUND, boat, {-5.0f, 5.0f, 0.0f})) << "off the map";

    LocomotorSet set;
    // The hull goes in first, so finding the wheels on open ground shows that the choice depends
    // on the cell's surfaces and not simply on the first entry.
    set.addLocomotor(hull);
    set.addLocomotor(wheels);
    const Locomotor* chosen = h.pathfinder.chooseLocomotorForCell(LAYER_GROUND, set, {25.0f, 25.0f, 0.0f});
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->getTemplate(), wheels);
    // Neither water nor ground fits the cliff cell, and the answer is then null. Callers have to
    // handle that.
    EXPECT_EQ(h.pathfinder.chooseLocomotorForCell(LAYER_GROUND, set, {15.0f, 15.0f, 0.0f}), nullptr);
}

TEST_F(PathfindCellQuery, FootprintsPastTheEdgeFailBothChecks)
{
    Object* mover = h.place("Buggy", 5.0f, 5.0f);
    // Radius 1 around (0, 0) needs cells -1..1 and so leaves the map; around (1, 1) it needs 0..2
    // and just fits. One cell past the edge is enough to fail the whole footprint.
    MovementCheck check = checkAt(0, 0, 1);
    EXPECT_FALSE(h.pathfinder.checkForMovement(mover, check));
    EXPECT_FALSE(h.pathfinder.checkDestination(mover, 0, 0, LAYER_GROUND, 1, true));
    check = checkAt(1, 1, 1);
    EXPECT_TRUE(h.pathfinder.checkForMovement(mover, check));
    EXPECT_TRUE(h.pathfinder.checkDestination(mover, 1, 1, LAYER_GROUND, 1, true));
}

TEST_F(PathfindCellQuery, MovementChecksOfStandingUnits)
{
    // Two answers have to be told apart in this test: the return value says whether the cell can
    // be considered at all, while blocked marks a cell that is held by an enemy though the check
    // itself succeeds.
    Object* trooper = h.place("Trooper", 5.0f, 5.0f, 0.0f, h.teamOf(1));
    Object* enemyTrooper = h.place("Trooper", 55.0f, 55.0f, 0.0f, h.teamOf(2));
    standOn(*enemyTrooper, 5, 5);
    MovementCheck check = checkAt(5, 5);
    EXPECT_TRUE(h.pathfinder.checkForMovement(trooper, check));
    EXPECT_FALSE(check.blocked) << "infantry never blocks infantry";

    Object* cart = h.place("Cart", 5.0f, 5.0f, 0.0f, h.teamOf(1));
    check = checkAt(5, 5);
    EXPECT_TRUE(h.pathfinder.checkForMovement(cart, check));
    EXPECT_TRUE(check.blocked) << "a cart can neither pass nor crush a standing enemy";

    // The buggy meets the same kind of cart twice. As an enemy the cart can be crushed and doesn't
    // matter; as an ally it makes the check fail outright, since it has no AI that could move it
    // aside.
    Object* buggy = h.place("Buggy", 5.0f, 5.0f, 0.0f, h.teamOf(1));
    Object* enemyCart = h.place("Cart", 25.0f, 25.0f, 0.0f, h.teamOf(2));
    standOn(*enemyCart, 2, 2);
    check = checkAt(2, 2);
    EXPECT_TRUE(h.pathfinder.checkForMovement(buggy, check));
    EXPECT_FALSE(check.blocked) << "a crushable enemy does not block a crusher";

    Object* friendlyCart = h.place("Cart", 75.0f, 75.0f, 0.0f, h.teamOf(1));
    standOn(*friendlyCart, 7, 7);
    check = checkAt(7, 7);
    EXPECT_FALSE(h.pathfinder.checkForMovement(buggy, check)) << "an ally without AI cannot be asked to move";

    // This ally does have an AI, so it is only counted in alliesFound and the check succeeds.
    Object* friendlyBuggy = h.place("Buggy", 35.0f, 75.0f, 0.0f, h.teamOf(1));
    standOn(*friendlyBuggy, 3, 7);
    check = checkAt(3, 7);
    EXPECT_TRUE(h.pathfinder.checkForMovement(buggy, check));
    EXPECT_EQ(check.alliesFound, 1);
    EXPECT_FALSE(check.goalReserved);

    // A unit only passing through counts when transient units are considered.
    Object* passer = h.place("Buggy", 35.0f, 35.0f, 0.0f, h.teamOf(2));
    standOn(*passer, 3, 3, false);
    check = checkAt(3, 3);
    EXPECT_TRUE(h.pathfinder.checkForMovement(buggy, check));
    EXPECT_FALSE(check.blocked);
    // Same unit, same cell: only this flag turns the passing enemy into a blocker.
    check.considerTransient = true;
    EXPECT_TRUE(h.pathfinder.checkForMovement(buggy, check));
    EXPECT_TRUE(check.blocked);
}

TEST_F(PathfindCellQuery, MovementChecksSeeAUnitOnAnyCellAndForgetItWhenItLeaves)
{
    // A footprint is known free from the grid's bits of cells that hold units: a unit on either side
    // of a byte's or a column's edge, on a grid made anew, is seen, and once it left its cells are free.
    Object* cart = h.place("Cart", 5.0f, 5.0f, 0.0f, h.teamOf(1));
    Object* enemy = h.place("Trooper", 55.0f, 55.0f, 0.0f, h.teamOf(2));
    // The cart is the prober because it can neither pass nor crush an enemy trooper, so blocked
    // reports whether the unit was seen. The return value stays true throughout, as an enemy sets
    // the flag without failing the check.
    const auto blockedAt = [&](int32_t x, int32_t y, int32_t radius) {
        MovementCheck check = checkAt(x, y, radius);
        EXPECT_TRUE(h.pathfinder.checkForMovement(cart, check));
        return check.blocked;
    };
    struct Case {
        int32_t unitX, unitY, checkX, checkY, radius;
        bool blocked;
    };
    // Unit cell, checked cell, radius, expected answer. With the unit at (7, 7), a check at (8, 8)
    // misses it at radius 0 but covers 7..9 at radius 1 and finds it. With the unit at (8, 8),
    // radius 1 at (6, 6) covers 5..7 and stops one cell short.
    const Case cases[] = {{7, 7, 7, 7, 0, true}, {7, 7, 8, 8, 0, false}, {7, 7, 8, 8, 1, true},  {8, 0, 7, 1, 1, true},
                          {0, 8, 1, 7, 1, true}, {9, 9, 9, 9, 0, true},  {8, 8, 6, 6, 1, false}, {8, 8, 8, 7, 1, true}};
    // Sixteen cells are two whole bytes of bits, so the cases meet the same kind of edge again
    // further in: 7 and 8 become 23 and 24.
    for (const int32_t offset : {0, 16}) {
        if (offset > 0) {
            // The shifted cases reach cell 25, which the 10 by 10 map doesn't have. Remaking the
            // grid also shows that the occupancy bits are sized and cleared with it.
            h.setFlatMap(30, 30);
            h.pathfinder.newMap();
        }
        for (const Case& c : cases) {
            const int32_t x = c.unitX + offset;
            const int32_t y = c.unitY + offset;
            standOn(*enemy, x, y);
            EXPECT_EQ(blockedAt(c.checkX + offset, c.checkY + offset, c.radius), c.blocked)
                << "unit at " << x << ", " << y << "; check at " << c.checkX + offset << ", " << c.checkY + offset;
            // standOn marked both goal and position, so both are taken back. A mark left behind
            // would also spoil the next case, since the one enemy is moved through all of them.
            cell(x, y)->setGoalUnit(h.pathfinder.getInfoPool(), INVALID_ID, x, y);
            cell(x, y)->setPosUnit(h.pathfinder.getInfoPool(), INVALID_ID, x, y);
            EXPECT_FALSE(blockedAt(x, y, 0)) << "after it left " << x << ", " << y;
        }
    }
}

TEST_F(PathfindCellQuery, DestinationsRefuseObstaclesAndAlliedGoalsButNotPassers)
{
    Object* buggy = h.place("Buggy", 5.0f, 5.0f, 0.0f, h.teamOf(1));
    Object* ally = h.place("Buggy", 15.0f, 15.0f, 0.0f, h.teamOf(1));
    // Position without goal: the ally will move on, so its cell may still be chosen as a
    // destination. Its goal on (2, 2) below is a claim and refuses the cell.
    standOn(*ally, 1, 1, false);
    EXPECT_TRUE(h.pathfinder.checkDestination(buggy, 1, 1, LAYER_GROUND, 0, true)) << "only passing through";
    cell(2, 2)->setGoalUnit(h.pathfinder.getInfoPool(), ally->getID(), 2, 2);
    EXPECT_FALSE(h.pathfinder.checkDestination(buggy, 2, 2, LAYER_GROUND, 0, true));
    // A pinned landing spot binds only units that land: a ground unit may end its move there.
    cell(3, 3)->setPinnedUnit(h.pathfinder.getInfoPool(), ally->getID(), 3, 3);
    EXPECT_TRUE(h.pathfinder.checkDestination(buggy, 3, 3, LAYER_GROUND, 0, true));
    // The cast relies on the harness giving buggies a TestAIUpdate. Once the buggy lands, the
    // ally's pin on (3, 3) counts against it.
    static_cast<TestAIUpdate*>(buggy->getAI())->lands = true;
    EXPECT_FALSE(h.pathfinder.checkDestination(buggy, 3, 3, LAYER_GROUND, 0, true));
    // The pin belongs to this unit, so landing there is allowed: a pin keeps out other landing
    // units, not its owner.
    static_cast<TestAIUpdate*>(ally->getAI())->lands = true;
    EXPECT_TRUE(h.pathfinder.checkDestination(ally, 3, 3, LAYER_GROUND, 0, true));
    // Back to a ground unit, so that the hut alone decides the checks that follow.
    static_cast<TestAIUpdate*>(buggy->getAI())->lands = false;

    Object* hut = h.place("Hut", 65.0f, 65.0f);
    h.pathfinder.updateObstacleForObject(*hut, true);
    EXPECT_FALSE(h.pathfinder.checkDestination(buggy, 6, 6, LAYER_GROUND, 0, true));
    // The AI names one obstacle to ignore by its ID, which lets a unit end its move inside that
    // structure.
    static_cast<TestAIUpdate*>(buggy->getAI())->ignoredObstacle = hut->getID();
    EXPECT_TRUE(h.pathfinder.checkDestination(buggy, 6, 6, LAYER_GROUND, 0, true)) << "its own structure";
}

TEST_F(PathfindCellQuery, ClearanceShrinksByTwoUntilTheBoxIsClear)
{
    h.pathfinder.updateObstacleForObject(*h.place("Hut", 25.0f, 45.0f), true); // cells x 1..3, y 3..5
    // Sizes are tried from the requested one downwards. At (5, 5) a box of 4 would touch the hut,
    // whose last column is 3, but 2 fits. At (4, 4), right beside it, only the cell itself is
    // left, and (2, 4) lies inside the hut and gives 0.
    EXPECT_EQ(h.pathfinder.clearanceAt(false, 7, 5, LAYER_GROUND, 4), 4);
    EXPECT_EQ(h.pathfinder.clearanceAt(false, 5, 5, LAYER_GROUND, 4), 2) << h.picture();
    EXPECT_EQ(h.pathfinder.clearanceAt(false, 4, 4, LAYER_GROUND, 4), 1);
    EXPECT_EQ(h.pathfinder.clearanceAt(false, 2, 4, LAYER_GROUND, 4), 0);
    // No smaller size is settled for here: cell (0, 0) isn't under the hut, yet the answer is 0
    // and not 1.
    EXPECT_EQ(h.pathfinder.clearanceAt(false, 0, 0, LAYER_GROUND, 4), 0) << "past the edge";
}

TEST_F(PathfindCellQuery, ClippingToTheMapMovesOnlyTheEndsOutside)
{
    const IRegion2D& extent = h.pathfinder.getExtent();
    // The low corner of the last column, not its far side, so an end clipped on the right lands at
    // right + 0.5.
    const float right = static_cast<float>(extent.hi.x) * 10.0f;
    struct Case {
        Coord3D from, to;
        Coord3D clippedFrom, clippedTo;
    };
    // A moved end is snapped on both axes, not only on the one that was outside: in the second
    // case y goes from 27 to cell 2, whose corner is 20, plus 0.5 makes 20.5. An end that was
    // already inside keeps its exact position, even when the other one moves.
    const Case cases[] = {
        // Inside: nothing moves, not even to a cell corner.
        {{17.3f, 25.0f, 4.0f}, {35.0f, 44.9f, 6.0f}, {17.3f, 25.0f, 4.0f}, {35.0f, 44.9f, 6.0f}},
        // Across: both ends move to the corner of the edge cell plus half a unit; z stays.
        {{-25.0f, 27.0f, 4.0f}, {right + 35.0f, 27.0f, 6.0f}, {0.5f, 20.5f, 4.0f}, {right + 0.5f, 20.5f, 6.0f}},
        // One end outside below the map.
        {{33.0f, 47.0f, 0.0f}, {33.0f, -40.0f, 0.0f}, {33.0f, 47.0f, 0.0f}, {30.5f, 0.5f, 0.0f}},
        // Nothing inside: both stay.
        {{-30.0f, -30.0f, 0.0f}, {-10.0f, 50.0f, 0.0f}, {-30.0f, -30.0f, 0.0f}, {-10.0f, 50.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        // The ends are clipped in place through pointers, so the test works on copies and can
        // still print the original line.
        Coord3D from = c.from;
        Coord3D to = c.to;
        h.pathfinder.clipToMap(&from, &to);
        EXPECT_EQ(from, c.clippedFrom) << c.from.x << "," << c.from.y;
        EXPECT_EQ(to, c.clippedTo) << c.to.x << "," << c.to.y;
    }
}

TEST_F(PathfindCellQuery, TheSteppedLineVisitsEachCellAfterItsPredecessor)
{
    std::vector<ICoord2D> visited;
    std::vector<const PathfindCell*> previous;
    h.pathfinder.iterateCellsAlongLine(ICoord2D{0, 0}, ICoord2D{5, 2}, LAYER_GROUND,
                                       [&](PathfindCell* before, PathfindCell*, int32_t x, int32_t y) {
                                           visited.push_back({x, y});
                                           previous.push_back(before);
                                           return 0;
                                       });
    // The list can be rederived with a running error: start at 2 (half of 5, rounded down) and add
    // 2 per column; at 5 or more, subtract 5 and step sideways. After (1, 0) it is 6, giving (1,
    // 1) and leaving 1. A sideways step is a visit of its own, so neighbours in the list share an
    // edge: 1 + 5 + 2 = 8 cells.
    const std::vector<ICoord2D> expected{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {3, 1}, {3, 2}, {4, 2}, {5, 2}};
    ASSERT_EQ(visited, expected);
    // The first cell has no predecessor, so a callback that compares both cells must expect null
    // here.
    EXPECT_EQ(previous[0], nullptr);
    for (std::size_t i = 1; i < visited.size(); ++i)
        EXPECT_EQ(previous[i], cell(visited[i - 1].x, visited[i - 1].y)) << i;
    // A non-zero answer ends the walk.
    int32_t calls = 0;
    // The callback's value is handed through as the result, so callers can tell from a non-zero
    // answer that the walk was cut short, and why.
    EXPECT_EQ(h.pathfinder.iterateCellsAlongLine(
                  ICoord2D{0, 0}, ICoord2D{5, 2}, LAYER_GROUND,
                  [&](PathfindCell*, PathfindCell*, int32_t, int32_t) { return ++calls == 3 ? 7 : 0; }),
              7);
    EXPECT_EQ(calls, 3);
    // A line whose error reaches the step count again on its last cell ends there: the sideways
    // step after it would lead past the end, (2, 2) here.
    visited.clear();
    h.pathfinder.iterateCellsAlongLine(ICoord2D{0, 0}, ICoord2D{2, 1}, LAYER_GROUND,
                                       [&](PathfindCell*, PathfindCell*, int32_t x, int32_t y) {
                                           visited.push_back({x, y});
                                           return 0;
                                       });
    // The error starts at 1 and reaches 2 at once, so the sideways step to (0, 1) comes before the
    // first column step. It reaches 2 again on (2, 1), where the walk is already finished.
    EXPECT_EQ(visited, (std::vector<ICoord2D>{{0, 0}, {0, 1}, {1, 1}, {2, 1}}));
}

TEST_F(PathfindCellQuery, TheLineAnswersWhichCellsItsWalkVisitsWithoutWalking)
{
    // Every line between two cells of the map against every cell of the map.
    const IRegion2D extent = h.pathfinder.getExtent();
    // Guards against a map so small that the loops below would prove next to nothing.
    ASSERT_GE(extent.hi.x - extent.lo.x, 5);
    int32_t mismatches = 0;
    // Both directions of each line are covered, which matters because the error starts at the
    // first end and the reverse walk may visit other cells.
    for (int32_t x0 = extent.lo.x; x0 <= extent.hi.x; ++x0)
        for (int32_t y0 = extent.lo.y; y0 <= extent.hi.y; ++y0)
            for (int32_t x1 = extent.lo.x; x1 <= extent.hi.x; ++x1)
                for (int32_t y1 = extent.lo.y; y1 <= extent.hi.y; ++y1) {
                    const ICoord2D from{x0, y0};
                    const ICoord2D to{x1, y1};
                    std::vector<ICoord2D> visited;
                    h.pathfinder.iterateCellsAlongLine(from, to, LAYER_GROUND,
                                                       [&](PathfindCell*, PathfindCell*, int32_t x, int32_t y) {
                                                           visited.push_back({x, y});
                                                           return 0;
                                                       });
                    // The range goes one cell beyond the map on each side, so the direct answer
                    // must also be no for cells just outside.
                    for (int32_t x = extent.lo.x - 1; x <= extent.hi.x + 1; ++x)
                        for (int32_t y = extent.lo.y - 1; y <= extent.hi.y + 1; ++y) {
                            const bool walked =
                                std::find(visited.begin(), visited.end(), ICoord2D{x, y}) != visited.end();
                            // The counter rises only on a mismatch, and only the first five are
                            // printed; the total is still checked at the end.
                            if (GridPathfinder::lineVisitsCell(from, to, ICoord2D{x, y}) != walked && ++mismatches <= 5)
                                ADD_FAILURE() << "(" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << "): cell ("
                                              << x << ", " << y << ") walked " << walked;
                        }
                }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(PathfindCellQuery, LinesArePassableUntilAnObstacleOrACliffEdgeCrossesThem)
{
    Object* buggy = h.place("Buggy", 5.0f, 5.0f, 0.0f, h.teamOf(1));
    const Coord3D from{5.0f, 45.0f, 0.0f};
    const Coord3D to{95.0f, 45.0f, 0.0f};
    EXPECT_TRUE(h.pathfinder.isLinePassable(buggy, 1, LAYER_GROUND, from, to, 0, true, false, false));
    // The ends are drawn in to 15 and 85 because a box of width 2 around the line's first cell,
    // column 0, would reach over the edge, as the next check shows.
    EXPECT_TRUE(h.pathfinder.isLineClearForWidth(false, {15.0f, 45.0f, 0.0f}, LAYER_GROUND, {85.0f, 45.0f, 0.0f}, 2));
    EXPECT_FALSE(h.pathfinder.isLineClearForWidth(false, from, LAYER_GROUND, to, 2)) << "the box leaves the map";
    h.pathfinder.updateObstacleForObject(*h.place("Silo", 50.0f, 80.0f), true); // cells y 6..9
    // Row 4 stays open: the silo starts at row 6 and its marked ring lies in row 5.
    EXPECT_TRUE(h.pathfinder.isLinePassable(buggy, 1, LAYER_GROUND, from, to, 0, true, false, false)) << h.picture();
    EXPECT_FALSE(h.pathfinder.isLineClearForWidth(false, {15.0f, 65.0f, 0.0f}, LAYER_GROUND, {85.0f, 65.0f, 0.0f}, 2));
    EXPECT_FALSE(h.pathfinder.isLinePassable(buggy, 1, LAYER_GROUND, {5.0f, 55.0f, 0.0f}, {95.0f, 55.0f, 0.0f}, 0, true,
                                             false, false))
        << "the marked ring beside the silo";
    // The same line as before, with only the last argument changed: it lets the line cross the
    // marked ring. It doesn't open the structure's own cells, as row 7 shows next.
    EXPECT_TRUE(h.pathfinder.isLinePassable(buggy, 1, LAYER_GROUND, {5.0f, 55.0f, 0.0f}, {95.0f, 55.0f, 0.0f}, 0, true,
                                            false, true));
    EXPECT_FALSE(h.pathfinder.isLinePassable(buggy, 1, LAYER_GROUND, {5.0f, 75.0f, 0.0f}, {95.0f, 75.0f, 0.0f}, 0, true,
                                             false, true));
    // Surface mask 8 in place of 1 is the only difference from the refused line above.
    EXPECT_TRUE(h.pathfinder.isLinePassable(buggy, 8, LAYER_GROUND, {5.0f, 75.0f, 0.0f}, {95.0f, 75.0f, 0.0f}, 0, true,
                                            false, true))
        << "air passes obstacles";
}

TEST_F(PathfindCellQuery, TheLineTestMemoAnswersEveryLineAsTheWalkDoes)
{
    // Blocked cells in runs and alone, so that lines pass beside known blockers and their neighbours.
    for (const ICoord2D at :
         {ICoord2D{3, 2}, ICoord2D{4, 2}, ICoord2D{4, 3}, ICoord2D{7, 6}, ICoord2D{2, 7}, ICoord2D{3, 8}})
        cell(at.x, at.y)->setType(CELL_IMPASSABLE);
    Object* buggy = h.place("Buggy", 5.0f, 5.0f, 0.0f, h.teamOf(1));
    const IRegion2D extent = h.pathfinder.getExtent();
    std::vector<ICoord2D> cells;
    for (int32_t x = extent.lo.x; x <= extent.hi.x; ++x)
        for (int32_t y = extent.lo.y; y <= extent.hi.y; ++y)
            cells.push_back({x, y});
    // Lines are asked with and without a unit, since the memo has to agree with the walk in both
    // cases.
    for (const Object* object : {static_cast<const Object*>(nullptr), static_cast<const Object*>(buggy)}) {
        const auto passable = [&](ICoord2D from, ICoord2D to) {
            return h.pathfinder.isLinePassable(object, 1, LAYER_GROUND, from, to, 0, true, false, false);
        };
        // The reference answers have to be gathered before the memo scope below exists; otherwise
        // the memo would be compared with itself.
        std::vector<bool> walked;
        for (const ICoord2D from : cells)
            for (const ICoord2D to : cells)
                walked.push_back(passable(from, to));
        // As smoothing asks them: per anchor, the candidates from the farthest back to the nearest.
        int32_t mismatches = 0;
        // The scope lasts until the end of this round of the loop, so the next round again starts
        // by walking without a memo. It has to be a named variable: a temporary would be gone at
        // the end of its statement.
        const GridPathfinder::LineTestMemoScope memo(h.pathfinder);
        for (std::size_t from = 0; from < cells.size(); ++from)
            for (std::size_t to = cells.size(); to-- > 0;)
                if (passable(cells[from], cells[to]) != walked[from * cells.size() + to] && ++mismatches <= 5)
                    ADD_FAILURE() << "(" << cells[from].x << ", " << cells[from].y << ") to (" << cells[to].x << ", "
                                  << cells[to].y << ") with" << (object != nullptr ? "" : "out") << " a unit"
                                  << h.picture();
        EXPECT_EQ(mismatches, 0);
    }
}

TEST_F(PathfindCellQuery, ObstaclesHideAVictimUnlessTheyBelongToTheFight)
{
    Object* gunner = h.place("Gunner", 15.0f, 45.0f);
    Object* trooper = h.place("Trooper", 15.0f, 55.0f);
    Object* target = h.place("Trooper", 75.0f, 45.0f);
    // Three cells a side around (45, 45), so it covers the straight line along row 4 from the
    // gunner to the target.
    Object* hut = h.place("Hut", 45.0f, 45.0f);
    h.pathfinder.updateObstacleForObject(*hut, true);
    GridPathfinder& pf = h.pathfinder;

    EXPECT_FALSE(pf.isObjectViewBlockedByObstacle(gunner, target)) << "line of sight is off in the AI data";
    // The setting is read at the time of the question, so the same call now gives the opposite
    // answer.
    h.logic.ai.data.attackUsesLineOfSight = true;
    EXPECT_TRUE(pf.isObjectViewBlockedByObstacle(gunner, target));
    // The positional form takes no victim and answers from the two positions, here with the same
    // result.
    EXPECT_TRUE(pf.isAttackViewBlockedByObstacle(*gunner, *gunner->getPosition(), nullptr, *target->getPosition()));
    EXPECT_FALSE(pf.isObjectViewBlockedByObstacle(trooper, target)) << "a unit that needs no line of sight";
    EXPECT_FALSE(pf.isObjectViewBlockedByObstacle(gunner, hut)) << "the victim itself";
    EXPECT_FALSE(pf.isObjectViewBlockedByObstacle(gunner, nullptr));
    EXPECT_FALSE(pf.isObjectViewBlockedByObstacle(nullptr, target));
    EXPECT_TRUE(h.logic.partition.lineOfSightAsked.empty()) << "without a weapon the terrain is not asked";

    // A victim standing in the structure's own cells is seen.
    target->setPosition({45.0f, 45.0f, 0.0f});
    // Reaching the victim's own structure must not count as hiding it, or a unit inside an
    // obstacle's cells could never be attacked.
    EXPECT_FALSE(pf.isObjectViewBlockedByObstacle(gunner, target));
    // A victim high in the air is never hidden.
    target->setPosition({75.0f, 45.0f, 500.0f});
    EXPECT_FALSE(pf.isObjectViewBlockedByObstacle(gunner, target));
    target->setPosition({75.0f, 45.0f, 0.0f});

    // A structure that can be seen through hides nothing.
    pf.updateObstacleForObject(*hut, false);
    pf.updateObstacleForObject(*h.place("Lattice", 45.0f, 45.0f), true);
    EXPECT_FALSE(pf.isObjectViewBlockedByObstacle(gunner, target));
}

TEST_F(PathfindCellQuery, AnArmedMobileAttackerAsksTheTerrainFromItsCentreHeight)
{
    h.logic.ai.data.attackUsesLineOfSight = true;
    Object* rifleman = h.place("Rifleman", 15.0f, 45.0f);
    Object* emplacement = h.place("Emplacement", 15.0f, 25.0f);
    Object* gunner = h.place("Gunner", 15.0f, 65.0f);
    Object* target = h.place("Trooper", 75.0f, 45.0f);
    // Both weapons are asserted so that the emplacement's silence at the end can only come from
    // its being immobile, not from a missing weapon.
    ASSERT_NE(rifleman->getCurrentWeapon(), nullptr);
    ASSERT_NE(emplacement->getCurrentWeapon(), nullptr);
    GridPathfinder& pf = h.pathfinder;
    // A reference to the live record of questions, so each later call shows up in it without
    // fetching it again.
    auto& asked = h.logic.partition.lineOfSightAsked;

    // No obstacle stands between them: only the terrain can hide the target.
    EXPECT_FALSE(pf.isObjectViewBlockedByObstacle(rifleman, target));
    // The size is asserted because the next lines read the first entry.
    ASSERT_EQ(asked.size(), 1u);
    // The attacker stands at z = 0, so the eye is at half its height, 3; the victim's end is at
    // its geometry centre, 2. Asking from ground to ground would let small rises hide a target.
    EXPECT_EQ(asked[0].first, (Coord3D{15.0f, 45.0f, 3.0f})) << "the attacker's position raised by half its height";
    EXPECT_EQ(asked[0].second, (Coord3D{75.0f, 45.0f, 2.0f})) << "the victim's geometry centre";
    // The partition now reports each line as hidden. With no obstacle on the grid, the answer can
    // only come from the terrain.
    h.logic.partition.lineOfSightClear = false;
    EXPECT_TRUE(pf.isObjectViewBlockedByObstacle(rifleman, target)) << "a hill in the way";
    EXPECT_TRUE(pf.isAttackViewBlockedByObstacle(*rifleman, *rifleman->getPosition(), nullptr, {75.0f, 45.0f, 7.0f}));
    EXPECT_EQ(asked.back().second, (Coord3D{75.0f, 45.0f, 7.0f})) << "without a victim: the position itself";

    // An immobile attacker and one without a weapon never ask the terrain.
    asked.clear();
    EXPECT_FALSE(pf.isObjectViewBlockedByObstacle(emplacement, target));
    EXPECT_FALSE(pf.isObjectViewBlockedByObstacle(gunner, target));
    EXPECT_TRUE(asked.empty());
}

} // namespace
