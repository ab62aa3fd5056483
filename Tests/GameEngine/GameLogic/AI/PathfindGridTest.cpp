// The pathfinder's grid: the cell record and its info pool, the grid's size and lookups,
// terrain classification, obstacle footprints, fences and the wall layer.
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/PathfindFixtures.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace Tests;

// Exercises the pathfinder's cells and the shared pool their info records come from, then the grid
// built over them. A cell takes a record when it gets a goal, a position, a pin or an obstacle,
// and returns it when nothing is left to hold, so the tests watch the pool's free count alongside
// the cell's state. The grid tests set a height map first and call newMap afterwards, because the
// extent and the terrain types are worked out there.
TEST(PathfindCellTest, ReservationsFollowTheUnitsStates)
{
    PathfindCellInfoPool pool;
    PathfindCell cell;
    cell.setGoalUnit(pool, ObjectID{7}, 1, 2);
    EXPECT_EQ(cell.getUnits(), UNITS_GOAL);
    cell.setPosUnit(pool, ObjectID{8}, 1, 2);
    EXPECT_EQ(cell.getUnits(), UNITS_GOAL_OTHER_PRESENT);
    // Unit 8 has to leave before unit 7 can be recorded as present. Once the goal and position ids
    // are both 7, the state turns from "other present" into "goal and present".
    cell.setPosUnit(pool, INVALID_ID, 1, 2);
    cell.setPosUnit(pool, ObjectID{7}, 1, 2);
    EXPECT_EQ(cell.getUnits(), UNITS_GOAL_AND_PRESENT);
    // An object standing on its own goal keeps the cell: another presence changes nothing.
    cell.setPosUnit(pool, ObjectID{9}, 1, 2);
    EXPECT_EQ(cell.getPosUnitID(pool), ObjectID{7});
    cell.setGoalUnit(pool, INVALID_ID, 1, 2);
    EXPECT_EQ(cell.getUnits(), UNITS_PRESENT);
    cell.setPosUnit(pool, INVALID_ID, 1, 2);
    EXPECT_EQ(cell.getUnits(), UNITS_NONE);
    EXPECT_EQ(cell.getInfo(pool), nullptr) << "an empty cell gives its record back";
    EXPECT_EQ(pool.freeCount(), PathfindCellInfoPool::POOL_SIZE);

    // A pin alone is enough to hold a record, and clearing it with INVALID_ID gives the record
    // back just as the last reservation did.
    cell.setPinnedUnit(pool, ObjectID{4}, 1, 2);
    EXPECT_TRUE(cell.isPinned());
    cell.setPinnedUnit(pool, INVALID_ID, 1, 2);
    EXPECT_FALSE(cell.isPinned());
    EXPECT_EQ(cell.getInfo(pool), nullptr);
}

TEST(PathfindCellTest, AnExhaustedPoolFailsReservationsButNeverObstacles)
{
    PathfindHarness h;
    PathfindCellInfoPool& pool = h.pathfinder.getInfoPool();
    // The two cells beyond the pool's size have no record left for them: one tries a reservation,
    // the other an obstacle.
    std::vector<PathfindCell> cells(PathfindCellInfoPool::POOL_SIZE + 2);
    for (int32_t i = 0; i < PathfindCellInfoPool::POOL_SIZE; ++i)
        cells[static_cast<std::size_t>(i)].setGoalUnit(pool, ObjectID{1}, i, 0);
    EXPECT_EQ(pool.freeCount(), 0);

    PathfindCell& late = cells[PathfindCellInfoPool::POOL_SIZE];
    // A reservation that finds the pool empty leaves the cell as it was and only raises the
    // failure count, so a caller has to read the cell to learn that it did not take.
    late.setGoalUnit(pool, ObjectID{2}, 0, 0);
    EXPECT_EQ(late.getUnits(), UNITS_NONE);
    EXPECT_EQ(pool.failureCount(), 1);

    Object* hut = h.place("Hut", 50.0f, 50.0f);
    PathfindCell& blocked = cells[PathfindCellInfoPool::POOL_SIZE + 1];
    ASSERT_TRUE(blocked.setObstacle(pool, *hut, false, 0, 0));
    EXPECT_EQ(blocked.getObstacleID(pool), hut->getID()) << "the obstacle is recorded past the pool";
    // The obstacle's record comes from a separate reserve, which is counted apart from freeCount
    // and drops back to 0 once the obstacle is removed.
    EXPECT_EQ(pool.reserveInUse(), 1);
    // Painting terrain over an obstacle has no effect on its type, so a caller must remove the
    // obstacle first; the same kind of call works after removeObstacle below.
    blocked.setType(CELL_CLEAR);
    EXPECT_EQ(blocked.getType(), CELL_OBSTACLE) << "a painted obstacle keeps its type";
    EXPECT_TRUE(blocked.removeObstacle(pool, hut->getID()));
    EXPECT_EQ(blocked.getType(), CELL_CLEAR);
    EXPECT_EQ(pool.reserveInUse(), 0);
    blocked.setType(CELL_IMPASSABLE);
    EXPECT_EQ(blocked.getType(), CELL_IMPASSABLE) << "a removed obstacle no longer holds the type";
    for (PathfindCell& cell : cells)
        cell.reset(pool);
}

TEST(PathfindCellTest, AHeldPlaceCountsAsARecordInUse)
{
    PathfindHarness h;
    PathfindCellInfoPool& pool = h.pathfinder.getInfoPool();
    std::vector<PathfindCell> cells(PathfindCellInfoPool::POOL_SIZE);
    // The loop stops one short, leaving exactly one free record for hold() to claim.
    for (int32_t i = 0; i + 1 < PathfindCellInfoPool::POOL_SIZE; ++i)
        cells[static_cast<std::size_t>(i)].setGoalUnit(pool, ObjectID{1}, i, 0);
    // Holding sets a place aside without tying it to a cell. The free count still falls from 1 to
    // 0, so the next taker is refused.
    ASSERT_TRUE(pool.hold());
    EXPECT_EQ(pool.freeCount(), 0);
    PathfindCell& last = cells.back();
    last.setGoalUnit(pool, ObjectID{2}, 0, 0);
    EXPECT_EQ(last.getUnits(), UNITS_NONE) << "the held place is not handed out";
    EXPECT_FALSE(pool.hold());
    // The two failures are the refused goal on the last cell and the refused second hold.
    EXPECT_EQ(pool.failureCount(), 2) << "a refused hold is a failed take";
    pool.releaseHeld(1);
    last.setGoalUnit(pool, ObjectID{2}, 0, 0);
    EXPECT_EQ(last.getUnits(), UNITS_GOAL);
    for (PathfindCell& cell : cells)
        cell.reset(pool);
    // The count is full again only because the held place was released as well as the cells reset;
    // a hold left open would keep it one short.
    EXPECT_EQ(pool.freeCount(), PathfindCellInfoPool::POOL_SIZE);
}

TEST(PathfindCellTest, CellCoordinatesSaturate)
{
    // Cells are 10 units wide and the division rounds down: -0.5 gives -0.05 and so cell -1, where
    // truncation would give 0 and pull points just off the map onto its edge.
    EXPECT_EQ(cellCoordinate(-0.5f), -1);
    EXPECT_EQ(cellCoordinate(19.99f), 1);
    // Results are limited to 2^30 either way, since converting an oversized float to an integer is
    // undefined in C++. NaN compares false with everything and ends at the lower limit.
    EXPECT_EQ(cellCoordinate(1.0e30f), 1073741824);
    EXPECT_EQ(cellCoordinate(-1.0e30f), -1073741824);
    EXPECT_EQ(cellCoordinate(std::numeric_limits<float>::quiet_NaN()), -1073741824);
}

TEST(PathfindGridTest, TheGridFollowsTheMapBoundaryAndLookupsClamp)
{
    PathfindHarness h;
    h.setFlatMap(8, 6);
    h.pathfinder.newMap();
    EXPECT_TRUE(h.pathfinder.isMapReady());
    // The upper corner is inclusive, so 8 by 6 cells end at (7, 5), and (8, 5) is already outside.
    EXPECT_EQ(h.pathfinder.getExtent(), (IRegion2D{{0, 0}, {7, 5}}));
    EXPECT_NE(h.pathfinder.cellAt(LAYER_GROUND, 7, 5), nullptr);
    EXPECT_EQ(h.pathfinder.cellAt(LAYER_GROUND, 8, 5), nullptr);
    EXPECT_EQ(h.pathfinder.cellAtWorld(LAYER_GROUND, {-0.1f, 5.0f, 0.0f}), nullptr);
    // A layer without a grid answers the ground cell.
    EXPECT_EQ(h.pathfinder.cellAt(5, 3, 3), h.pathfinder.cellAt(LAYER_GROUND, 3, 3));
    ICoord2D cell;
    // The return value tells whether the point had to be clamped. Here 95 gives column 9, cut to
    // 7, and -20 gives row -2, raised to 0. A point inside the map returns false with its own
    // cell.
    EXPECT_TRUE(h.pathfinder.worldToCell({95.0f, -20.0f, 0.0f}, &cell));
    EXPECT_EQ(cell, (ICoord2D{7, 0}));
    EXPECT_FALSE(h.pathfinder.worldToCell({15.0f, 25.0f, 0.0f}, &cell));
    EXPECT_EQ(cell, (ICoord2D{1, 2}));
    EXPECT_EQ(h.pathfinder.deepCellDump().size(), static_cast<std::size_t>(8 * 6 * 9));
    // The deep dump reaches the pathfinder through the engine's slot: nine ints per ground cell,
    // column by column.
    RecordingXfer dump;
    ASSERT_EQ(TheAI->getPathfinder(), &h.pathfinder);
    TheAI->getPathfinder()->xferCellDump(dump);
    ASSERT_EQ(dump.bytes().size(), static_cast<std::size_t>(8 * 6 * 9 * 4));
    std::vector<int32_t> values(dump.bytes().size() / 4);
    std::memcpy(values.data(), dump.bytes().data(), dump.bytes().size());
    EXPECT_EQ(values, h.pathfinder.deepCellDump());
    // Ints 9 and 10 open the second cell's group and read (0, 1): y advances before x.
    EXPECT_EQ((std::vector<int32_t>(values.begin() + 9, values.begin() + 11)), (std::vector<int32_t>{0, 1}));
}

TEST(PathfindGridTest, AGridPastTheCapFailsTheLoad)
{
    PathfindHarness h;
    // One side is a single cell over the cap while the other stays small, so that side alone
    // causes the refusal.
    WorldHeightMap huge(GridPathfinder::MAX_GRID_SIDE + 1, 4, 0);
    h.pathfinder.setHeightMap(&huge);
    EXPECT_EQ(thrownErrorCode([&] { h.pathfinder.newMap(); }), ERROR_CORRUPT_FILE);
    // After the throw the map does not count as ready, so a failed load cannot pass for a usable
    // grid.
    EXPECT_FALSE(h.pathfinder.isMapReady());
}

TEST(PathfindGridTest, APlateauGrowsACliffRingAndMarksTheNextRing)
{
    PathfindHarness h;
    h.setMap({"000000000000", "000000000000", "000000000000", "000000000000", "0000AAAA0000", "0000AAAA0000",
              "0000AAAA0000", "0000AAAA0000", "000000000000", "000000000000", "000000000000", "000000000000"});
    // Traced along one axis, the raw ring at 3 and 7 grows outward to 2 and 8 and inward to 4 and
    // 6. That leaves (5, 5) as the one top cell that is marked but not cliff, and puts the outer
    // marks at 1 and 9.
    h.pathfinder.newMap();
    // Raw cliff bits ring the plateau's edge cells (x, y = 3..7); growth turns the next ring and
    // the top's clear cells into cliff, and the cells beside the grown cliffs carry the mark.
    EXPECT_EQ(h.picture(), "\n"
                           "............\n"
                           "............\n"
                           ".+++++++++..\n"
                           ".+^^^^^^^+..\n"
                           ".+^^^^^^^+..\n"
                           ".+^^^^^^^+..\n"
                           ".+^^^+^^^+..\n"
                           ".+^^^^^^^+..\n"
                           ".+^^^^^^^+..\n"
                           ".+^^^^^^^+..\n"
                           ".+++++++++..\n"
                           "............\n");
}
} // namespace
