// The partition's shroud, shroudedness, ghosts, threat and value.
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/PartitionTestSupport.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace Tests;

// Drives the partition grid through what a player may see and what the grid remembers: looks and
// shrouds on cells, the changes queued for the client, ghosts standing in for fogged buildings,
// snapshots, and the threat and value maps. Changes to the shroud, threat and value take a mask
// with one bit per player, so 0x0002 is player 1, while the reads take a plain player index. Looks
// are undone with the same position, radius and mask they were made with, and objects are filed by
// an update of the grid before their shroudedness is checked.
constexpr uint16_t PLAYER_1 = 0x0002;

// Takes a player index, not a mask, and visits the whole grid, so a test can catch cells cleared
// outside the area it meant to reveal.
int clearCells(const CellPartitionManager& grid, int32_t player)
{
    int count = 0;
    for (int32_t row = 0; row < grid.getCellCountY(); ++row)
        for (int32_t column = 0; column < grid.getCellCountX(); ++column)
            count += grid.shroudStatusAtCellXY(player, column, row) == CELL_STATUS_CLEAR ? 1 : 0;
    return count;
}

TEST(PartitionShroudTest, LookAndShroudSequences)
{
    enum Step { LOOK, UNLOOK, SHROUD, UNSHROUD };
    struct Case {
        const char* what;
        std::vector<std::pair<Step, int32_t>> steps; // step, then the cell's status
    };
    // Looks and shrouds are tracked apart. A shroud laid under a look leaves the cell clear, but
    // when the look ends the cell drops to shrouded instead of fogged, and undoing the shroud does
    // not bring the fog back. In the last row the early undo must leave no debt, or the look after
    // it would not clear the cell.
    const Case cases[] = {
        {"look then undo: fogged", {{LOOK, CELL_STATUS_CLEAR}, {UNLOOK, CELL_STATUS_FOGGED}}},
        {"shroud under a look waits for the last looker",
         {{LOOK, CELL_STATUS_CLEAR},
          {SHROUD, CELL_STATUS_CLEAR},
          {UNLOOK, CELL_STATUS_SHROUDED},
          {UNSHROUD, CELL_STATUS_SHROUDED}}},
        {"shroud on fog", {{LOOK, CELL_STATUS_CLEAR}, {UNLOOK, CELL_STATUS_FOGGED}, {SHROUD, CELL_STATUS_SHROUDED}}},
        {"an unbalanced undo is ignored",
         {{UNLOOK, CELL_STATUS_SHROUDED}, {LOOK, CELL_STATUS_CLEAR}, {UNLOOK, CELL_STATUS_FOGGED}}},
    };
    for (const Case& row : cases) {
        // A new grid for each row, since looks and exploration left by one sequence would change
        // the next.
        PartitionFixture fixture;
        CellPartitionManager& grid = fixture.grid;
        int index = 0;
        for (const auto& [step, status] : row.steps) {
            switch (step) {
            case LOOK: grid.revealAreaForPlayerMask(55, 55, 5, PLAYER_1); break;
            case UNLOOK: grid.undoRevealAreaForPlayerMask(55, 55, 5, PLAYER_1); break;
            case SHROUD: grid.shroudAreaForPlayerMask(55, 55, 5, PLAYER_1); break;
            case UNSHROUD: grid.undoShroudAreaForPlayerMask(55, 55, 5, PLAYER_1); break;
            }
            EXPECT_EQ(grid.shroudStatusAtCell(1, {55, 55, 0}), status) << row.what << ", step " << index;
            // Player 2 is not in the mask, so no step may touch its view of the same cell.
            EXPECT_EQ(grid.shroudStatusAtCell(2, {55, 55, 0}), CELL_STATUS_SHROUDED) << "another player";
            ++index;
        }
    }
}

TEST(PartitionShroudTest, DiscsAndWholeMap)
{
    PartitionFixture fixture; // cells of 10, 40 x 40
    CellPartitionManager& grid = fixture.grid;
    grid.revealAreaForPlayerMask(205, 205, 10.0f, PLAYER_1);
    // A radius of one cell covers three cells and not five: the centre column reaches one row up
    // and down, while the side columns stay out.
    EXPECT_EQ(clearCells(grid, 1), 3);
    for (int32_t row : {19, 20, 21})
        EXPECT_EQ(grid.shroudStatusAtCellXY(1, 20, row), CELL_STATUS_CLEAR);
    grid.revealAreaForPlayerMask(105, 105, 20.0f, 0x0004);
    // Player 2's wider disc is counted apart from player 1's.
    EXPECT_EQ(clearCells(grid, 2), 21);
    // Radii beyond the map reach every cell once.
    grid.revealAreaForPlayerMask(200, 200, 1.0e30f, 0x0008);
    EXPECT_EQ(clearCells(grid, 3), 1600);

    // Exploring lifts shrouded cells to fogged but leaves a cell with a looker clear.
    grid.exploreAllCellsForPlayer(1);
    EXPECT_EQ(grid.shroudStatusAtCellXY(1, 20, 20), CELL_STATUS_CLEAR);
    EXPECT_EQ(grid.shroudStatusAtCellXY(1, 0, 0), CELL_STATUS_FOGGED);
    // The reverse also respects lookers: the fogged corner falls back to shrouded, while (20, 20)
    // stays clear under the look that still stands.
    grid.shroudAllCellsForPlayer(1);
    EXPECT_EQ(grid.shroudStatusAtCellXY(1, 0, 0), CELL_STATUS_SHROUDED);
    EXPECT_EQ(grid.shroudStatusAtCellXY(1, 20, 20), CELL_STATUS_CLEAR);
    // A player index or a column outside the grid reads as shrouded; with 40 columns the last
    // valid one is 39.
    EXPECT_EQ(grid.shroudStatusAtCellXY(-1, 20, 20), CELL_STATUS_SHROUDED);
    EXPECT_EQ(grid.shroudStatusAtCellXY(1, 40, 20), CELL_STATUS_SHROUDED);

    // The four cells around a point: all clear, or a mix.
    EXPECT_EQ(grid.shroudednessAtPoint(3, {200, 200, 0}), SHROUDEDNESS_CLEAR);
    // x = 200 is the border between columns 19 and 20, and player 1 has only column 20 clear,
    // hence the mix.
    EXPECT_EQ(grid.shroudednessAtPoint(1, {200, 205, 0}), SHROUDEDNESS_PARTIAL);
    EXPECT_EQ(grid.shroudednessAtPoint(1, {5, 5, 0}), SHROUDEDNESS_SHROUDED);
}

TEST(PartitionShroudTest, OnlyTheLocalPlayersChangesReachTheClient)
{
    PartitionFixture fixture;
    fixture.harness.players.localIndex = 1;
    // Empties the queue first, so that what is counted below comes from this reveal alone.
    fixture.harness.queue.flush();
    fixture.grid.revealAreaForPlayerMask(55, 55, 5, 0x0006);
    const auto& changes = fixture.harness.queue.pendingShroudChanges();
    // The mask names players 1 and 2 and each gets three cells, but only the local player's three
    // are queued. The assertion stops the test before the indexing below could run past the end.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].x, 5);
    EXPECT_EQ(changes[0].y, 6);
    EXPECT_EQ(changes[0].status, CELL_STATUS_CLEAR);

    // A full refresh: every cell in index order, after the request to clear.
    fixture.harness.queue.flush();
    fixture.grid.refreshShroudDisplay();
    ASSERT_EQ(fixture.harness.queue.pendingShroudChanges().size(), 1600u);
    EXPECT_EQ(fixture.harness.queue.pendingShroudChanges()[1].x, 1);
    // The index is x + y * 40, so cell (5, 5) is entry 205; it is still clear from the reveal
    // above.
    EXPECT_EQ(fixture.harness.queue.pendingShroudChanges()[5 + 5 * 40].status, CELL_STATUS_CLEAR);
    EXPECT_EQ(fixture.harness.queue.pendingShroudChanges()[0].status, CELL_STATUS_SHROUDED);
}

TEST(PartitionShroudTest, UndoneLooksLingerForTheirFrames)
{
    PartitionFixture fixture;
    fixture.harness.logic.setFrame(100);
    fixture.grid.revealAreaForPlayerMask(55, 55, 5, PLAYER_1);
    fixture.grid.queueUndoReveal(55, 55, 5, PLAYER_1); // due at 160
    // The due frame itself still keeps the look; it is dropped by the first update after it, at
    // 161.
    fixture.harness.logic.setFrame(160);
    fixture.grid.update();
    EXPECT_EQ(fixture.grid.shroudStatusAtCell(1, {55, 55, 0}), CELL_STATUS_CLEAR);
    fixture.harness.logic.setFrame(161);
    fixture.grid.update();
    EXPECT_EQ(fixture.grid.shroudStatusAtCell(1, {55, 55, 0}), CELL_STATUS_FOGGED);
    // The entry leaves the queue once carried out, so the look cannot be undone twice.
    EXPECT_EQ(fixture.grid.getPendingUndoRevealCount(), 0u);
}

TEST(PartitionShroudTest, ShroudednessAndGhosts)
{
    PartitionFixture fixture;
    CellPartitionManager& grid = fixture.grid;
    // Player 2 is an enemy of the neutral player, whose objects these are; player 3 is neutral to it.
    fixture.harness.players.setRelation(2, fixture.harness.players.neutralIndex, ENEMIES);
    Object* seen = fixture.place("Depot", 105, 105);
    Object* unseen = fixture.place("Depot", 305, 305);
    Object* unit = fixture.place("Post", 125, 105);
    Object* mine = fixture.place("Mine", 145, 105);
    Object* plain = fixture.place("Plain", 165, 105);
    // The cast is unchecked and relies on the objects being filed in a CellPartitionManager, whose
    // entries are CellPartitionData.
    const auto entry = [](Object* object) {
        return static_cast<CellPartitionData*>(object->friend_getPartitionData());
    };
    EXPECT_EQ(entry(plain)->getGhostObject(), nullptr); // drawn by the default draw module
    ASSERT_NE(entry(seen)->getGhostObject(), nullptr);
    EXPECT_EQ(entry(unit)->getGhostObject(), nullptr);
    EXPECT_EQ(entry(seen)->getShroudedness(2), SHROUDEDNESS_UNSET); // before the first update
    grid.update();

    // Players 2 and 3 look. The disc takes in the first depot, the post and the mine, but not the
    // depot at 305, which stays never seen.
    grid.revealAreaForPlayerMask(125, 105, 30, 0x000C);
    // These reads matter beyond the check: they let each entry note that player 2 saw it clear,
    // which the fogged cases below build on.
    for (Object* object : {seen, unit, mine})
        EXPECT_EQ(entry(object)->getShroudedness(2), SHROUDEDNESS_CLEAR);
    // After the undo and the exploring, the cells under all these objects are fogged for both
    // players, so the differences in the table come from the objects and the players, not from the
    // cells.
    grid.undoRevealAreaForPlayerMask(125, 105, 30, 0x000C);
    grid.exploreAllCellsForPlayer(2);
    grid.exploreAllCellsForPlayer(3);
    struct Case {
        const char* what;
        Object* object;
        int32_t player;
        int32_t shroudedness;
    };
    const Case cases[] = {
        {"a building seen before", seen, 2, SHROUDEDNESS_FOGGED},
        {"a building never seen", unseen, 2, SHROUDEDNESS_SHROUDED},
        {"a building never seen, by a neutral player", unseen, 3, SHROUDEDNESS_FOGGED},
        {"a unit without ghost", unit, 2, SHROUDEDNESS_FOGGED},
        {"a mine seen before", mine, 2, SHROUDEDNESS_SHROUDED},
    };
    for (const Case& row : cases) {
        EXPECT_EQ(entry(row.object)->getShroudedness(row.player), row.shroudedness) << row.what;
        // The logic reads the cells alone: fogged whatever the display makes of it.
        EXPECT_EQ(entry(row.object)->getShroudedStatus(row.player), SHROUDEDNESS_FOGGED) << row.what;
    }
    auto* ghost = static_cast<RecordingGhost*>(entry(seen)->getGhostObject());
    // One capture although the fogged state was read, and none for player 3, whose view of this
    // building was not asked for.
    EXPECT_EQ(ghost->calls, (std::vector<std::string>{"capture 2"}));
    // A fogged picture is released when its entry turns shrouded though its cells are fogged (a
    // mine is never kept in fog).
    auto* mineGhost = static_cast<RecordingGhost*>(entry(mine)->getGhostObject());
    ASSERT_NE(mineGhost, nullptr);
    // The mine does not reach a fogged state by itself, so the earlier state is set by hand. The
    // invalidation then makes the next read work the state out again and notice the change.
    entry(mine)->setPreviousShroudedness(2, SHROUDEDNESS_FOGGED);
    entry(mine)->invalidateShroudedness(2);
    EXPECT_EQ(entry(mine)->getShroudedness(2), SHROUDEDNESS_SHROUDED);
    ASSERT_FALSE(mineGhost->calls.empty());
    EXPECT_EQ(mineGhost->calls.back(), "release 2");

    // Destroyed while fogged for a player who saw it: the entry goes to the ghost.
    const std::size_t entries = [&] {
        std::size_t n = 0;
        for (CellPartitionData* e = grid.getFirstData(); e != nullptr; e = e->getNext())
            ++n;
        return n;
    }();
    // Fetched before the destruction, because afterwards the building can no longer be asked for
    // its entry.
    CellPartitionData* handed = entry(seen);
    TheGameLogic->destroyObject(seen);
    TheGameLogic->destroyObject(unseen);
    fixture.harness.runFrame();
    EXPECT_EQ(handed->getObject(), nullptr);
    // The ghost's entry still covers the cells, yet no query hands out the destroyed building.
    std::unique_ptr<SimpleObjectIterator> atBuilding(
        grid.iterateObjectsNearPosition({105.0f, 105.0f, 0.0f}, 3.0f, FROM_CENTER_2D, nullptr, ITER_FASTEST));
    EXPECT_EQ(atBuilding->first(), nullptr);
    EXPECT_EQ(ghost->calls.back(), "owner none");
    EXPECT_EQ(fixture.ghosts.destroyed.size(), 1u); // only the unseen one's ghost
    std::size_t left = 0;
    for (CellPartitionData* e = grid.getFirstData(); e != nullptr; e = e->getNext())
        ++left;
    // Two buildings are gone but only one entry is: the seen one's entry lives on with its ghost.
    EXPECT_EQ(left, entries - 1);
    // The handed-over entry keeps covering the building's place from the ghost's shape.
    handed->makeDirty(true);
    grid.update();
    // The object is gone, so coverage above zero can only come from the shape the ghost holds.
    EXPECT_GT(handed->getCoverageInUse(), 0);
    grid.unregisterGhostObject(ghost);
    EXPECT_EQ(ghost->friend_getPartitionData(), nullptr);
}

TEST(PartitionShroudTest, GhostRegistrationAndSave)
{
    PartitionFixture fixture;
    RecordingGhost ghost(nullptr);
    fixture.grid.registerGhostObject(&ghost);
    CellPartitionData* first = fixture.grid.getFirstData();
    fixture.grid.registerGhostObject(&ghost);
    // Registering the same ghost twice adds nothing: the head of the list is the same entry and
    // has no successor.
    EXPECT_EQ(fixture.grid.getFirstData(), first);
    EXPECT_EQ(first->getNext(), nullptr);
    fixture.grid.unregisterGhostObject(&ghost);
    EXPECT_EQ(fixture.grid.getFirstData(), nullptr);

    // Save -> load of a ghost with its parent; a parent id naming no object is refused.
    Object* depot = fixture.place("Depot", 105, 105);
    RecordingGhost saved(depot);
    RecordingXfer out;
    saved.xfer(out);
    // Starts without a parent, so the parent, position and shape checked below must come from the
    // stream.
    RecordingGhost loaded(nullptr);
    ReplayXfer in(out.bytes());
    loaded.xfer(in);
    EXPECT_EQ(loaded.getParentObject(), depot);
    EXPECT_EQ(loaded.getPosition().x, 105.0f);
    EXPECT_EQ(loaded.getGeometryType(), GEOMETRY_BOX);

    // A copy of the stream that just loaded, so the changed id is the only reason for the refusal.
    std::vector<uint8_t> bytes = out.bytes();
    bytes[1] = 0x77; // the parent id
    EXPECT_EQ(thrownErrorCode([&] {
                  ReplayXfer bad(bytes);
                  loaded.xfer(bad);
              }),
              ERROR_BAD_INI);
}

TEST(PartitionShroudTest, SnapshotsCarryExplorationAcrossABoundaryChange)
{
    PartitionFixture fixture; // 40 x 40 cells
    CellPartitionManager& grid = fixture.grid;
    grid.revealAreaForPlayerMask(55, 55, 5, PLAYER_1);
    grid.undoRevealAreaForPlayerMask(55, 55, 5, PLAYER_1); // fogged column around (5, 5)
    grid.revealAreaForPlayerMask(155, 155, 5, PLAYER_1);   // clear column around (15, 15)
    ShroudSnapshot snapshot;
    grid.takeShroudSnapshot(snapshot, true);
    // Both calls fill the same snapshot: the flag picks the explored part (true) or the currently
    // clear part (false), and the second call must leave the first part intact.
    grid.takeShroudSnapshot(snapshot, false);

    fixture.terrain.boundary = {{0.0f, 0.0f}, {200.0f, 300.0f}};
    // Rebuilding gives 20 x 30 cells with everything shrouded. The snapshot was taken 40 cells
    // wide, so it has to be applied by column and row; reusing its flat index would land on other
    // cells.
    grid.initGrid(10.0f);
    ASSERT_EQ(grid.getCellCountX(), 20);
    grid.applyShroudSnapshot(snapshot, false);
    EXPECT_EQ(grid.shroudStatusAtCellXY(1, 15, 15), CELL_STATUS_CLEAR);
    // Only the clear part has been applied so far, so the explored column is still missing.
    EXPECT_EQ(grid.shroudStatusAtCellXY(1, 5, 5), CELL_STATUS_SHROUDED);
    grid.applyShroudSnapshot(snapshot, true);
    EXPECT_EQ(grid.shroudStatusAtCellXY(1, 5, 5), CELL_STATUS_FOGGED);
    EXPECT_EQ(grid.shroudStatusAtCellXY(1, 5, 7), CELL_STATUS_SHROUDED);
    // Applying the explored part neither adds clear cells nor takes any away.
    EXPECT_EQ(clearCells(grid, 1), 3);
}

TEST(PartitionShroudTest, ThreatAndValueSearches)
{
    PartitionFixture fixture;
    CellPartitionManager& grid = fixture.grid;
    grid.addThreat(55, 55, 20, 100, 0x0001);
    const PartitionCell* centre = grid.getCellAt(5, 5);
    EXPECT_EQ(centre->threat(0), 100);
    // The radius of 20 is 2 cells, and the share falls by a third per cell: one cell off keeps 2/3
    // of 100, cut to 66. The diagonal (4, 4) is 1.414 cells off and keeps 52.
    EXPECT_EQ(grid.getCellAt(6, 5)->threat(0), 66);
    EXPECT_EQ(grid.getCellAt(4, 4)->threat(0), 52);
    EXPECT_EQ(centre->threat(16), 0);

    Coord3D out{-1, -1, -1};
    EXPECT_TRUE(grid.findGreatestThreatOrValueCell(0, 1, 0, &out));
    // The answer is the cell's lower corner, 5 * 10, and not its centre.
    EXPECT_EQ(out.x, 50.0f);
    EXPECT_TRUE(grid.findGreatestThreatOrValueCell(0, 1, 1, &out)); // no value anywhere: the first cell
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_FALSE(grid.findGreatestThreatOrValueCell(0, 0, 0, &out)); // no player in the mask

    // Breadth-first from the corner (also from far outside it): (4, 4) is the first cell above 50.
    for (const Coord3D start : {Coord3D{0, 0, 0}, Coord3D{-1.0e9f, -1.0e9f, 0}}) {
        // Reset for each start, so a result left from the round before cannot pass.
        out = {-1, -1, -1};
        EXPECT_TRUE(grid.findNearestThreatOrValueCell(0, 1, 0, &start, 50, true, &out));
        EXPECT_EQ(out.x, 40.0f);
        EXPECT_EQ(out.y, 40.0f);
    }
    // Taking threat back needs the same position, radius and amount as adding it, so that each
    // cell loses exactly the share it got.
    grid.removeThreat(55, 55, 20, 100, 0x0001);
    EXPECT_EQ(centre->threat(0), 0);
    const Coord3D corner{0, 0, 0};
    // With all threat gone no cell is above 0, so even the lowest threshold finds nothing.
    EXPECT_FALSE(grid.findNearestThreatOrValueCell(0, 1, 0, &corner, 0, true, &out));
}

// A disc of 101 cells (the radius clamped to the grid of 100 x 100): the share falls by a 102nd a
// cell, 1 - 5/102 at 5 cells off and 1 - 50/102 at 50.
TEST(PartitionShroudTest, AWideDiscsValueFallsOffByItsRadius)
{
    PartitionFixture wide(4.0f);
    wide.grid.addValue(202, 202, 1.0e6f, 1000, 0x0002);
    EXPECT_EQ(wide.grid.getCellAt(50, 50)->value(1), 1000);
    // 3 columns and 4 rows off make 5 cells, and 1000 * (1 - 5/102) = 950.98 is cut to 950.
    EXPECT_EQ(wide.grid.getCellAt(53, 54)->value(1), 950);
    // 49 cells off on this side and 50 on the other, hence 519 against 509.
    EXPECT_EQ(wide.grid.getCellAt(99, 50)->value(1), 519);
    EXPECT_EQ(wide.grid.getCellAt(0, 50)->value(1), 509);
    wide.grid.removeValue(202, 202, 1.0e6f, 1000, 0x0002);
    // The removal clamps the radius the same way, so even the far edge returns to zero.
    EXPECT_EQ(wide.grid.getCellAt(0, 50)->value(1), 0);
}

} // namespace
