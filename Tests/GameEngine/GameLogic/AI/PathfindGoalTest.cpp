// Goal and position reservations, goal adjustment (spiral order, reachability, group destinations),
// the requests that ask allies to step aside, and the plain path cost.
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "Tests/Support/PathfindFixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using namespace Tests;

// GoogleTest builds a new fixture, and so a new harness, for each test. Reservations and pool
// records therefore never carry over from one test to the next, which is what lets tests compare
// the pool's free count with fixed numbers.
class PathfindGoals : public ::testing::Test {
protected:
    void makeMap(int32_t width, int32_t height)
    {
        // The size is set before newMap so that the pathfinder starts from the new map. Tests that
        // depend on zones call calculateZones themselves, after the last cell type has been
        // painted.
        h.setFlatMap(width, height);
        h.pathfinder.newMap();
    }
    PathfindCell* cell(int32_t x, int32_t y) { return h.pathfinder.cellAt(LAYER_GROUND, x, y); }
    // The cells whose goal id is `id`, x outer.
    std::vector<ICoord2D> goalCells(ObjectID id)
    {
        // The vector comparisons in the tests depend on order, so expected lists must also run
        // through x first and y within x. The extent is inclusive at both ends, hence the <= in
        // the loops.
        std::vector<ICoord2D> cells;
        const IRegion2D& extent = h.pathfinder.getExtent();
        for (int32_t x = extent.lo.x; x <= extent.hi.x; ++x)
            for (int32_t y = extent.lo.y; y <= extent.hi.y; ++y)
                if (cell(x, y)->getGoalUnitID(h.pathfinder.getInfoPool()) == id)
                    cells.push_back({x, y});
        return cells;
    }
    // Both corners are included, so a wall with x0 equal to x1 is one cell thick. Only the cell
    // type changes here; zones calculated earlier do not follow until calculateZones runs again.
    void wall(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        for (int32_t x = x0; x <= x1; ++x)
            for (int32_t y = y0; y <= y1; ++y)
                cell(x, y)->setType(CELL_IMPASSABLE);
    }

    PathfindHarness h;
};

TEST_F(PathfindGoals, EvenFootprintsReserveAroundTheNearestCorner)
{
    makeMap(10, 10);
    Object* tank = h.place("Buggy", 50.0f, 50.0f, 0.0f, h.teamOf(1));
    tank->setGeometryInfo(GeometryInfo(GEOMETRY_CYLINDER, false, 4.0f, 7.5f, 7.5f));
    // Radius 1 without a centre cell means two cells each way, from the reserved cell minus 1 up
    // to the reserved cell itself. The changed geometry is what gives the unit this footprint, so
    // these two checks guard the cell lists below.
    ASSERT_EQ(GridPathfinder::footprintOf(tank).radius, 1);
    ASSERT_FALSE(GridPathfinder::footprintOf(tank).centerInCell);

    // 14 is nearer to the corner at 10 than to the one at 20, so the reserved cell is (1, 1) and
    // the footprint covers 0..1 on both axes. With 16 the nearest corner is at 20, which shifts
    // the footprint to 1..2.
    h.pathfinder.reserveGoalCells(*tank, {14.0f, 14.0f, 0.0f}, LAYER_GROUND);
    EXPECT_EQ(goalCells(tank->getID()), (std::vector<ICoord2D>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    EXPECT_EQ(aiOf(tank)->reservedGoalCell, (ICoord2D{1, 1}));
    h.pathfinder.reserveGoalCells(*tank, {16.0f, 16.0f, 0.0f}, LAYER_GROUND);
    EXPECT_EQ(goalCells(tank->getID()), (std::vector<ICoord2D>{{1, 1}, {1, 2}, {2, 1}, {2, 2}}))
        << "the old reservation is removed first";
    Coord3D position;
    ASSERT_TRUE(h.pathfinder.goalCellPosition(*tank, position));
    // For an even footprint the goal position belongs to the corner, not to a cell centre: cell 2
    // starts at 20 and the result lies half a unit past that, where the centre would be 25.
    EXPECT_EQ(position.x, 20.5f);

    h.pathfinder.removeUnitReservations(*tank);
    EXPECT_TRUE(goalCells(tank->getID()).empty());
    EXPECT_FALSE(h.pathfinder.goalCellPosition(*tank, position));
    // The full count also covers the record taken for the unit's position when it was placed, so
    // both kinds of reservation must have been given back.
    EXPECT_EQ(h.pathfinder.getInfoPool().freeCount(), PathfindCellInfoPool::POOL_SIZE);
}

TEST_F(PathfindGoals, RemovingAGoalClearsOnlyTheUnitsOwnCells)
{
    makeMap(10, 10);
    Object* trooper = h.place("Trooper", 55.0f, 55.0f, 0.0f, h.teamOf(1));
    Object* other = h.place("Trooper", 15.0f, 15.0f, 0.0f, h.teamOf(1));
    h.pathfinder.reserveGoalCells(*trooper, at(5, 5), LAYER_GROUND);
    EXPECT_EQ(goalCells(trooper->getID()), (std::vector<ICoord2D>{{5, 5}}));
    // Stale cells of the unit inside the 3 x 3 square, one outside it, and another unit's cell.
    PathfindCellInfoPool& pool = h.pathfinder.getInfoPool();
    // Writing the ids straight into the cells leaves reservedGoalCell at (5, 5), so the removal
    // knows nothing of these extra cells and can only find them by scanning.
    cell(4, 4)->setGoalUnit(pool, trooper->getID(), 4, 4);
    cell(6, 6)->setGoalUnit(pool, trooper->getID(), 6, 6);
    cell(7, 5)->setGoalUnit(pool, trooper->getID(), 7, 5);
    cell(4, 5)->setGoalUnit(pool, other->getID(), 4, 5);
    // The scan is centred on (5, 5) and covers 4..6 on both axes. (7, 5) is two columns away and
    // stays, while (4, 5) is inside but stays because its id belongs to the other unit.
    h.pathfinder.removeGoalReservation(*trooper);
    EXPECT_EQ(goalCells(trooper->getID()), (std::vector<ICoord2D>{{7, 5}}));
    EXPECT_EQ(goalCells(other->getID()), (std::vector<ICoord2D>{{4, 5}}));
}

TEST_F(PathfindGoals, PositionReservationsFollowGroundMovementOnly)
{
    makeMap(10, 10);
    Object* trooper = h.place("Trooper", 25.0f, 25.0f, 0.0f, h.teamOf(1));
    h.pathfinder.updateObjectCells(*trooper, at(2, 2));
    EXPECT_EQ(cell(2, 2)->getPosUnitID(h.pathfinder.getInfoPool()), trooper->getID());
    EXPECT_EQ(cell(2, 2)->getUnits(), UNITS_PRESENT);
    // The goal is reserved one cell ahead of the unit. When the unit then arrives, the same cell
    // carries both marks, and the cell it left must drop back to none.
    h.pathfinder.reserveGoalCells(*trooper, at(3, 2), LAYER_GROUND);
    h.pathfinder.updateObjectCells(*trooper, at(3, 2));
    EXPECT_EQ(cell(2, 2)->getUnits(), UNITS_NONE);
    EXPECT_EQ(cell(3, 2)->getUnits(), UNITS_GOAL_AND_PRESENT);

    aiOf(trooper)->groundMovement = false;
    // The update names (4, 2), but without ground movement the old position is dropped and no new
    // one is taken. The goal on (3, 2) is a separate reservation and lasts until the next
    // reserveGoalCells.
    h.pathfinder.updateObjectCells(*trooper, at(4, 2));
    EXPECT_EQ(cell(3, 2)->getPosUnitID(h.pathfinder.getInfoPool()), INVALID_ID)
        << "a unit that leaves the ground keeps no position";
    // (-1, -1) is the mark for holding no reservation.
    EXPECT_EQ(aiOf(trooper)->reservedPositionCell, (ICoord2D{-1, -1}));

    // A flying unit that lands where it stops pins its goal instead.
    aiOf(trooper)->lands = true;
    h.pathfinder.reserveGoalCells(*trooper, at(7, 7), LAYER_GROUND);
    EXPECT_TRUE(cell(7, 7)->isPinned());
    EXPECT_EQ(cell(7, 7)->getPinnedUnitID(h.pathfinder.getInfoPool()), trooper->getID());
    // Pinning the new cell still releases the earlier ordinary goal, so a unit that changes from
    // one kind to the other leaves nothing behind.
    EXPECT_EQ(cell(3, 2)->getGoalUnitID(h.pathfinder.getInfoPool()), INVALID_ID);
    h.pathfinder.removeUnitReservations(*trooper);
    EXPECT_FALSE(cell(7, 7)->isPinned());
    EXPECT_EQ(h.pathfinder.getInfoPool().freeCount(), PathfindCellInfoPool::POOL_SIZE);
}

// A loaded unit that is not moving on the ground now (held in a doorway, say) gets the position
// reservation it was saved with, where a move to that cell would drop it.
TEST_F(PathfindGoals, ALoadedUnitGetsItsSavedPositionBackWhateverItDoes)
{
    makeMap(10, 10);
    Object* trooper = h.place("Trooper", 55.0f, 55.0f, 0.0f, h.teamOf(1));
    aiOf(trooper)->groundMovement = false;
    // The cell is given directly instead of through updateObjectCells, which would drop the
    // position of a unit whose groundMovement is false.
    h.pathfinder.restorePositionReservation(*trooper, {5, 5});
    EXPECT_EQ(cell(5, 5)->getPosUnitID(h.pathfinder.getInfoPool()), trooper->getID());
    EXPECT_EQ(cell(5, 5)->getUnits(), UNITS_PRESENT);
    EXPECT_EQ(aiOf(trooper)->reservedPositionCell, (ICoord2D{5, 5}));
    // The restored reservation is an ordinary one: it is recorded in reservedPositionCell, and the
    // usual removal clears it.
    h.pathfinder.removeUnitReservations(*trooper);
    EXPECT_EQ(cell(5, 5)->getUnits(), UNITS_NONE);
}

TEST_F(PathfindGoals, ReservedCellsFarOffTheMapPaintNothing)
{
    // A unit may name any cell after a refused load; removing its reservations must still end.
    makeMap(10, 10);
    Object* tank = h.place("Buggy", 50.0f, 50.0f, 0.0f, h.teamOf(1));
    tank->setGeometryInfo(GeometryInfo(GEOMETRY_CYLINDER, false, 4.0f, 7.5f, 7.5f));
    // This gives back the position taken when the unit was placed. The loop below overwrites
    // reservedPositionCell, after which that cell could no longer be found and its record would be
    // missing from the final count.
    h.pathfinder.removeUnitReservations(*tank);
    // The largest int32_t is the hard case for a footprint loop: a counter compared with <=
    // against it can never pass it, and adding to it overflows. The three cells put it on x, on y
    // and on both.
    const int32_t far = std::numeric_limits<int32_t>::max();
    for (const ICoord2D cell : {ICoord2D{far, 3}, ICoord2D{3, far}, ICoord2D{far, far}}) {
        aiOf(tank)->reservedPositionCell = cell;
        aiOf(tank)->reservedGoalCell = cell;
        h.pathfinder.removeUnitReservations(*tank);
        // The reservation mark is reset even though no cell on the map was touched.
        EXPECT_EQ(aiOf(tank)->reservedPositionCell, (ICoord2D{-1, -1}));
    }
    EXPECT_EQ(h.pathfinder.getInfoPool().freeCount(), PathfindCellInfoPool::POOL_SIZE);
}

TEST_F(PathfindGoals, TheSecondTankTakesTheFirstFreeCellInSpiralOrder)
{
    makeMap(40, 40);
    h.pathfinder.calculateZones();
    Object* first = h.place("Buggy", 55.0f, 55.0f, 0.0f, h.teamOf(1));
    Object* second = h.place("Buggy", 55.0f, 65.0f, 0.0f, h.teamOf(1));
    const Coord3D goal = at(20, 20);
    // The goal cell itself is now taken, so the search for the second tank has to leave the centre
    // in every row below.
    h.pathfinder.reserveGoalCells(*first, goal, LAYER_GROUND);

    // Each row blocks the cells listed with the first tank's goal and expects the cell chosen.
    struct Case {
        // Marks stay on the map from row to row, so each list has to contain the one before it.
        // Read in sequence, the rows trace the spiral: (21, 20), (21, 21), (20, 21), (19, 21),
        // (19, 20), (19, 19), (20, 19).
        std::vector<ICoord2D> taken;
        ICoord2D expected;
    };
    const Case cases[] = {
        {{}, {21, 20}},
        {{{21, 20}}, {21, 21}},
        {{{21, 20}, {21, 21}, {20, 21}}, {19, 21}},
        {{{21, 20}, {21, 21}, {20, 21}, {19, 21}, {19, 20}, {19, 19}}, {20, 19}},
    };
    PathfindCellInfoPool& pool = h.pathfinder.getInfoPool();
    for (const Case& c : cases) {
        for (const ICoord2D& t : c.taken)
            cell(t.x, t.y)->setGoalUnit(pool, first->getID(), t.x, t.y);
        Coord3D adjusted = goal;
        ASSERT_TRUE(h.pathfinder.adjustGoalNearby(*second, GROUND_MOVER, adjusted, nullptr));
        EXPECT_EQ(adjusted.x, at(c.expected.x, c.expected.y).x) << c.taken.size();
        EXPECT_EQ(adjusted.y, at(c.expected.x, c.expected.y).y) << c.taken.size();
    }

    // Ten rings are searched: the last cell of the tenth is found, a cell of the eleventh is not.
    for (int32_t x = 9; x <= 31; ++x)
        for (int32_t y = 9; y <= 31; ++y)
            cell(x, y)->setGoalUnit(pool, first->getID(), x, y);
    // INVALID_ID frees the cell again. (10, 10) is now the only free cell in the square 9..31, and
    // it lies 10 cells from the goal on both axes.
    cell(10, 10)->setGoalUnit(pool, INVALID_ID, 10, 10);
    Coord3D adjusted = goal;
    ASSERT_TRUE(h.pathfinder.adjustGoalNearby(*second, GROUND_MOVER, adjusted, nullptr));
    EXPECT_EQ(adjusted.x, at(10, 10).x);
    // The cell has to be taken again first, or the search would still succeed on ring ten. The
    // cell freed next, (31, 20), is 31 - 20 = 11 columns away, one ring too far.
    cell(10, 10)->setGoalUnit(pool, first->getID(), 10, 10);
    cell(31, 20)->setGoalUnit(pool, INVALID_ID, 31, 20);
    adjusted = goal;
    EXPECT_FALSE(h.pathfinder.adjustGoalNearby(*second, GROUND_MOVER, adjusted, nullptr));
    EXPECT_EQ(adjusted.x, goal.x) << "a refused adjustment leaves the goal";
}

TEST_F(PathfindGoals, AGoalInAnUnreachableAreaMovesToAReachableCell)
{
    makeMap(30, 30);
    // A closed ring around (20..24, 10..14); the goal lies inside, the unit outside.
    for (int32_t x = 19; x <= 25; ++x)
        for (int32_t y = 9; y <= 15; ++y)
            if (x == 19 || x == 25 || y == 9 || y == 15)
                cell(x, y)->setType(CELL_IMPASSABLE);
    // Zones are calculated after the ring is painted; calculated earlier, they would not separate
    // its inside from the rest of the map.
    h.pathfinder.calculateZones();
    Object* tank = h.place("Buggy", 55.0f, 55.0f, 0.0f, h.teamOf(1));
    Coord3D goal = at(22, 12);
    ASSERT_TRUE(h.pathfinder.adjustGoalNearby(*tank, GROUND_MOVER, goal, nullptr));
    EXPECT_EQ(goal.x, at(22, 12).x) << "the goal's own area counts while the goal is unreachable";

    // With the goal's cell taken, a candidate must be reachable from the goal or from the unit.
    h.pathfinder.reserveGoalCells(*h.place("Buggy", 225.0f, 125.0f, 0.0f, h.teamOf(1)), at(22, 12), LAYER_GROUND);
    goal = at(24, 12);
    ASSERT_TRUE(h.pathfinder.adjustGoalNearby(*tank, GROUND_MOVER, goal, nullptr));
    EXPECT_TRUE(h.pathfinder.isGoalReachable(GROUND_MOVER, at(24, 12), goal));
    EXPECT_EQ(goal.x, at(24, 13).x);

    // A goal on the ring itself (neither reachable nor a destination) moves into the ring's inside
    // only when that is reachable from the goal: the ring cell belongs to no zone the unit has.
    goal = at(19, 5);
    ASSERT_TRUE(h.pathfinder.adjustGoalNearby(*tank, GROUND_MOVER, goal, nullptr));
    EXPECT_TRUE(h.pathfinder.isGoalReachable(GROUND_MOVER, *tank->getPosition(), goal));
}

TEST_F(PathfindGoals, AGroupDestinationRejectsCostlyCandidatesAndFallsBack)
{
    makeMap(30, 30);
    // The group destination sits inside a closed ring, so no candidate has a cheap route from it.
    for (int32_t x = 2; x <= 8; ++x)
        for (int32_t y = 2; y <= 8; ++y)
            if (x == 2 || x == 8 || y == 2 || y == 8)
                cell(x, y)->setType(CELL_IMPASSABLE);
    h.pathfinder.calculateZones();
    Object* tank = h.place("Buggy", 255.0f, 255.0f, 0.0f, h.teamOf(1));
    const Coord3D destination = at(5, 5);
    // This confirms the setup: the ring closes (5, 5) off, so a route from the destination to the
    // goal has no cost at all, and the group check must refuse it.
    EXPECT_EQ(h.pathfinder.checkPathCost(tank, GROUND_MOVER, destination, at(15, 15)), GridPathfinder::NO_PATH_COST);

    Coord3D goal = at(15, 15);
    ASSERT_TRUE(h.pathfinder.adjustGoalNearby(*tank, GROUND_MOVER, goal, &destination));
    EXPECT_EQ(goal.x, at(15, 15).x) << "every candidate was refused, so the goal is adjusted without the destination";
    EXPECT_EQ(goal.y, at(15, 15).y);

    // In the open the candidate slides along the line toward the destination.
    const Coord3D open = at(25, 15);
    goal = at(15, 15);
    // Nothing lies between (15, 15) and (25, 15), so the candidate slides ten cells along row 15
    // and ends on the destination itself.
    ASSERT_TRUE(h.pathfinder.adjustGoalNearby(*tank, GROUND_MOVER, goal, &open));
    EXPECT_EQ(goal.y, at(25, 15).y);
    EXPECT_EQ(goal.x, at(25, 15).x);
    // The cost searches made during the adjustment must hand back their records. The adjustment
    // itself reserves no goal; it only changes the coordinate passed in.
    EXPECT_EQ(h.pathfinder.getInfoPool().freeCount(), PathfindCellInfoPool::POOL_SIZE - 1)
        << "only the unit's position reservation keeps a record";
}

TEST_F(PathfindGoals, PathCostCountsStepsAndTurns)
{
    makeMap(30, 30);
    Object* tank = h.place("Buggy", 55.0f, 55.0f, 0.0f, h.teamOf(1));
    struct Case {
        ICoord2D from;
        ICoord2D to;
        // From (5, 5) to (10, 7) is 5 across and 2 up: two diagonals and three straight steps, 28
        // + 30, plus 4 for a single turn, 62 in all. Mixing the steps would add turns. The first
        // step is free of turn cost, since three diagonals to (8, 8) cost exactly 42.
        int32_t cost;
    };
    // Straight 10, diagonal 14; a 45-degree turn adds 4.
    const Case cases[] = {
        {{5, 5}, {5, 5}, 0}, {{5, 5}, {10, 5}, 50}, {{5, 5}, {8, 8}, 42}, {{5, 5}, {10, 7}, 2 * 14 + 3 * 10 + 4}};
    for (const Case& c : cases)
        EXPECT_EQ(h.pathfinder.checkPathCost(tank, GROUND_MOVER, at(c.from.x, c.from.y), at(c.to.x, c.to.y)), c.cost)
            << c.to.x << "," << c.to.y;
    // Without a unit there is no cost, even for a neighbouring cell that a tank would reach for
    // 10.
    EXPECT_EQ(h.pathfinder.checkPathCost(nullptr, GROUND_MOVER, at(5, 5), at(6, 5)), GridPathfinder::NO_PATH_COST);
    EXPECT_EQ(h.pathfinder.getInfoPool().freeCount(), PathfindCellInfoPool::POOL_SIZE - 1)
        << "only the unit's position reservation keeps a record";
}

class MoveAside : public PathfindGoals {
protected:
    Object* standingAlly(int32_t x, int32_t y, int32_t player = 1)
    {
        Object* ally = h.place("Buggy", at(x, y).x, at(x, y).y, 0.0f, h.teamOf(player));
        // Requests find units through the cells they occupy, so the ally's position has to be
        // recorded on its cell.
        h.pathfinder.updateObjectCells(*ally, at(x, y));
        return ally;
    }
    static int32_t moveOrders(Object* unit)
    {
        int32_t count = 0;
        for (const AICommandRecord& command : aiOf(unit)->commands) {
            // The source is checked for each command the unit received, while only requests to
            // move out of the way are counted.
            EXPECT_EQ(command.source, CMD_FROM_AI);
            count += command.command == AICMD_MOVE_OUT_OF_THE_WAY ? 1 : 0;
        }
        return count;
    }
};

TEST_F(MoveAside, AHarvesterAsksIdleAlliesOnItsPathOnce)
{
    makeMap(20, 10);
    Object* harvester = h.place("Harvester", at(1, 5).x, at(1, 5).y, 0.0f, h.teamOf(1));
    std::vector<Object*> idle{standingAlly(4, 5), standingAlly(8, 5), standingAlly(12, 5)};
    Object* attacking = standingAlly(10, 5);
    aiOf(attacking)->attacking = true;
    Object* moving = standingAlly(6, 5);
    aiOf(moving)->busyOrMoving = true;
    Object* enemy = standingAlly(14, 5, 2);
    std::vector<ObjectID> askedInOrder;
    // The callback captures unit by value, because the loop variable is gone by the time a command
    // arrives. The shared list is captured by reference, so it records the order across all six
    // units.
    for (Object* unit : {idle[0], idle[1], idle[2], attacking, moving, enemy})
        aiOf(unit)->onCommand = [&askedInOrder, unit](const AICommandRecord&) {
            askedInOrder.push_back(unit->getID());
        };

    Path path;
    for (int32_t x = 1; x <= 16; ++x)
        path.appendNode(at(x, 5), LAYER_GROUND);
    // The harvester's path has a node on each cell from 1 to 16, so it meets all six units. Only
    // the three idle allies may be asked; attacking, moving and belonging to another player each
    // rule a unit out.
    ASSERT_TRUE(h.pathfinder.moveAlliesAwayFromPath(*harvester, path));
    for (Object* unit : idle) {
        EXPECT_EQ(moveOrders(unit), 1);
        EXPECT_EQ(aiOf(unit)->commands.front().object, harvester);
    }
    EXPECT_EQ(moveOrders(attacking), 0);
    EXPECT_EQ(moveOrders(moving), 0);
    EXPECT_EQ(moveOrders(enemy), 0);
    EXPECT_EQ(askedInOrder, (std::vector<ObjectID>{idle[2]->getID(), idle[1]->getID(), idle[0]->getID()}))
        << "allies are asked from the last node back";

    // A plain vehicle whose path is not blocked by allies asks nobody.
    Object* buggy = h.place("Buggy", at(1, 6).x, at(1, 6).y, 0.0f, h.teamOf(1));
    // The path is the same one the harvester used with success. The count of 1 on the next line
    // shows that the refused call sent no further order.
    EXPECT_FALSE(h.pathfinder.moveAlliesAwayFromPath(*buggy, path));
    EXPECT_EQ(moveOrders(idle[0]), 1);

    // moveAlliesOffLine asks an attacking ally too; only the busy state keeps it.
    h.pathfinder.moveAlliesOffLine(*buggy, at(16, 6));
    // Only the cell reservation moves to row 6; the object's own position is left alone. The first
    // call ran along row 6 while this ally still held a cell in row 5, so the single order counted
    // below comes from the second call.
    h.pathfinder.updateObjectCells(*attacking, at(10, 6));
    h.pathfinder.moveAlliesOffLine(*buggy, at(16, 6));
    EXPECT_EQ(moveOrders(attacking), 1);
}

TEST_F(MoveAside, ChainsOfMoveRequestsStopAfterTwoLevels)
{
    makeMap(20, 10);
    Object* harvester = h.place("Harvester", at(1, 5).x, at(1, 5).y, 0.0f, h.teamOf(1));
    Object* ally = standingAlly(5, 5);
    Path path;
    path.appendNode(at(1, 5), LAYER_GROUND);
    path.appendNode(at(5, 5), LAYER_GROUND);
    // The asked unit at once asks the harvester's way again, as a unit on its own route would.
    std::vector<bool> answers;
    std::vector<int32_t> depths;
    // Each order triggers another request from inside the first one, so only the depth limit ends
    // the recursion.
    aiOf(ally)->onCommand = [&](const AICommandRecord&) {
        depths.push_back(h.pathfinder.getMoveAsideDepth());
        answers.push_back(h.pathfinder.moveAlliesAwayFromPath(*harvester, path));
    };
    ASSERT_TRUE(h.pathfinder.moveAlliesAwayFromPath(*harvester, path));
    // The outer call delivers its order at depth 1 and the nested one at depth 2. The third call
    // is refused before it sends an order, so no depth of 3 is recorded.
    EXPECT_EQ(depths, (std::vector<int32_t>{1, 2}));
    // Answers are stored as the calls return, innermost first: the refused third call gives false,
    // then the second call, which did reach the ally, gives true.
    EXPECT_EQ(answers, (std::vector<bool>{false, true})) << "the third level is refused";
    // The depth has to return to zero, or later requests would start part of the way to the limit.
    EXPECT_EQ(h.pathfinder.getMoveAsideDepth(), 0);
}

TEST_F(PathfindGoals, SnapsAndAttackGoals)
{
    makeMap(20, 20);
    h.pathfinder.calculateZones();
    Object* tank = h.place("Buggy", 25.0f, 25.0f, 0.0f, h.teamOf(1));
    Object* other = h.place("Buggy", 125.0f, 125.0f, 0.0f, h.teamOf(1));
    Coord3D goal{57.0f, 58.0f, 0.0f};
    // Cells are 10 wide, so 57 falls in cell 5 and snaps to its centre at 55.
    h.pathfinder.snapToCellCentre(*tank, goal);
    EXPECT_EQ(goal.x, 55.0f);
    h.pathfinder.reserveGoalCells(*other, at(5, 5), LAYER_GROUND);
    goal = {57.0f, 58.0f, 0.0f};
    // The point lies in cell (5, 5), which the other tank has just reserved. The scan therefore
    // covers 4..6 on both axes and stops at its first corner.
    h.pathfinder.snapGoalToFreeCell(*tank, goal);
    EXPECT_EQ(goal.x, at(4, 4).x) << "the first free cell of the 3 x 3 square, x outer";
    EXPECT_EQ(goal.y, at(4, 4).y);

    // An attack goal inside a wall moves to a cell of the unit's own zone.
    wall(10, 0, 10, 19);
    // The wall fills column 10 over the whole height of the map, and the zones must be calculated
    // again before the two sides count as separate.
    h.pathfinder.calculateZones();
    goal = at(10, 7);
    ASSERT_TRUE(h.pathfinder.adjustGoalForAttack(*tank, GROUND_MOVER, goal));
    // (9, 7) and (11, 7) are equally close to the wall cell, but the unit stands at (2, 2), so
    // only the left one shares its zone.
    EXPECT_EQ(goal.x, at(9, 7).x);
    goal = at(15, 7);
    // The call runs before goal.x is read, so the comparison sees the adjusted goal. The goal
    // starts beyond the wall, which begins at x = 100, and must end below that value.
    EXPECT_FALSE(h.pathfinder.adjustGoalForAttack(*tank, GROUND_MOVER, goal) && goal.x > 100.0f);
    EXPECT_LT(goal.x, 100.0f) << "the goal ends on the unit's side of the wall";
}

} // namespace
