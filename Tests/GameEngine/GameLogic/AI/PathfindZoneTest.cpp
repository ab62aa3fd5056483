// Zones and reachability: water, cliff and fence joins, the movers that see one zone, the
// recalculation schedule, the block-level search, the zone block's save and its size limit.
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/PathfindFixtures.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace Tests;

// Short names for the surface bits, which the tests combine with | to describe what a mover can
// cross.
constexpr uint32_t GROUND = LOCOMOTORSURFACE_GROUND;
constexpr uint32_t WATER = LOCOMOTORSURFACE_WATER;
constexpr uint32_t CLIFF = LOCOMOTORSURFACE_CLIFF;
constexpr uint32_t AIR = LOCOMOTORSURFACE_AIR;

// Gives the raw zone stored in the cell. Two cells that a mover can travel between may carry
// different raw zones, so most tests pass the value through effectiveZone() before comparing. The
// cell must lie on the map, as the pointer is not checked.
uint16_t zoneAt(GridPathfinder& pathfinder, int32_t x, int32_t y)
{
    return pathfinder.cellAt(LAYER_GROUND, x, y)->getZone();
}

TEST(PathfindZoneTest, AWaterChannelJoinsTheWaterZoneButNotTheGroundZone)
{
    PathfindHarness h;
    h.setFlatMap(30, 20);
    // One column of cell corners under water at x = 150: cells 14 and 15 become water.
    h.logic.terrain.height = [](float x, float) { return std::fabs(x - 150.0f) < 1.0f ? -5.0f : 0.0f; };
    h.logic.terrain.waterLevel = -1.0f;
    // Called after the height function and water level are set, because the cell types and zones
    // are derived from them here.
    h.pathfinder.newMap();
    ASSERT_EQ(h.typeAt(14, 7), CELL_WATER) << h.picture();
    ASSERT_EQ(h.typeAt(13, 7), CELL_CLEAR) << h.picture();
    PathfindZoneManager& zones = h.pathfinder.getZoneManager();
    // The two sample cells lie on opposite banks. The channel runs the full height of the map, so
    // no dry way joins them.
    const uint16_t west = zoneAt(h.pathfinder, 3, 3);
    const uint16_t east = zoneAt(h.pathfinder, 25, 15);
    EXPECT_NE(zones.effectiveZone(GROUND, false, west), zones.effectiveZone(GROUND, false, east));
    EXPECT_EQ(zones.effectiveZone(GROUND | WATER, false, west), zones.effectiveZone(GROUND | WATER, false, east));
    EXPECT_TRUE(h.pathfinder.isGoalReachable(PathfindMover{GROUND | WATER, false}, at(3, 3), at(25, 15)));
    EXPECT_FALSE(h.pathfinder.isGoalReachable(PathfindMover{GROUND, false}, at(3, 3), at(25, 15)));
    EXPECT_FALSE(h.pathfinder.zonesMayConnect(PathfindMover{GROUND, false}, at(3, 3), at(25, 15)));
    // A mover that can use all three surfaces, or fly, gets zone 1 for every raw zone tried, that
    // of the water cell included, so zones do not divide the map for it.
    for (const uint32_t everywhere : {GROUND | WATER | CLIFF, AIR}) {
        EXPECT_EQ(zones.effectiveZone(everywhere, false, west), 1);
        EXPECT_EQ(zones.effectiveZone(everywhere, false, zoneAt(h.pathfinder, 14, 7)), 1);
    }
}

TEST(PathfindZoneTest, AGoalOnACliffCellIsNeverReachable)
{
    PathfindHarness h;
    // The jump in height from 0 to 9 between two columns is what produces the cliff cells.
    h.setMap({"0000099999", "0000099999", "0000099999", "0000099999", "0000099999", "0000099999"});
    h.pathfinder.newMap();
    ICoord2D cliff{-1, -1};
    // The first cliff cell in row 2 is looked up, so the test does not depend on which side of the
    // height step gets the type.
    for (int32_t x = 0; x < 10 && cliff.x < 0; ++x)
        if (h.typeAt(x, 2) == CELL_CLIFF)
            cliff = {x, 2};
    ASSERT_GE(cliff.x, 0) << h.picture();
    // Each of these movers may use cliffs or fly, so the refusal comes from the goal's own cell
    // and not from the surfaces the mover lacks.
    for (const uint32_t surfaces : {GROUND | CLIFF, GROUND | WATER | CLIFF, AIR})
        EXPECT_FALSE(h.pathfinder.isGoalReachable(PathfindMover{surfaces, false}, at(0, 2), at(cliff.x, cliff.y)))
            << surfaces;
}

TEST(PathfindZoneTest, AFenceSplitsTheGroundZoneButNotTheCrusherZone)
{
    PathfindHarness h;
    h.setFlatMap(12, 4);
    // The top row is water, so the fence below it closes the ground off.
    h.logic.terrain.height = [](float, float y) { return y > 35.0f ? -5.0f : 0.0f; };
    h.logic.terrain.waterLevel = -1.0f;
    // The quarter turn makes the fence run along y in cell column 5. Rows 0 and 2 are checked
    // below because a gap at either end would join the two sides again.
    h.place("Fence", 55.0f, 20.0f, static_cast<float>(M_PI / 2));
    h.pathfinder.newMap();
    ASSERT_EQ(h.typeAt(5, 0), CELL_OBSTACLE) << h.picture();
    ASSERT_EQ(h.typeAt(5, 2), CELL_OBSTACLE) << h.picture();
    const PathfindZoneManager& zones = h.pathfinder.getZoneManager();
    const uint16_t west = zoneAt(h.pathfinder, 2, 1);
    const uint16_t east = zoneAt(h.pathfinder, 9, 1);
    EXPECT_NE(zones.effectiveZone(GROUND, false, west), zones.effectiveZone(GROUND, false, east)) << h.picture();
    // The flag set to true stands for a mover that can crush the fence, so both sides count as one
    // zone for it.
    EXPECT_EQ(zones.effectiveZone(GROUND, true, west), zones.effectiveZone(GROUND, true, east));
    EXPECT_EQ(zones.zoneIgnoringObstacles(west), zones.zoneIgnoringObstacles(east));
}

TEST(PathfindZoneTest, ZonesAreRecalculatedAtTheEarliestScheduledFrame)
{
    PathfindHarness h;
    h.setFlatMap(10, 10);
    h.pathfinder.newMap();
    const PathfindZoneManager& zones = h.pathfinder.getZoneManager();
    EXPECT_EQ(zones.getZoneRecomputeFrame(), PathfindZoneManager::NO_RECOMPUTE);
    h.pathfinder.changeBridgeState(2, false);
    EXPECT_EQ(zones.getZoneRecomputeFrame(), 2u) << "before frame 2";
    // The pending frame 2 has to be out of the way before the next change. Since the earliest
    // frame wins, a leftover 2 would hide the destroyed + 300 expected below.
    h.pathfinder.calculateZones();
    for (int i = 0; i < 5; ++i)
        h.logic.runFrame();
    const uint32_t destroyed = h.logic.frame();
    h.pathfinder.changeBridgeState(2, true);
    EXPECT_EQ(zones.getZoneRecomputeFrame(), destroyed + 300);
    for (int i = 0; i < 100; ++i)
        h.logic.runFrame();
    // The pending recalculation is still 200 frames away at this point, and a change to another
    // bridge must not put it off.
    h.pathfinder.changeBridgeState(3, false);
    EXPECT_EQ(zones.getZoneRecomputeFrame(), destroyed + 300) << "the earlier frame stays";
}

TEST(PathfindZoneTest, ObstacleChangesFillTheClearedZonesFromTheirNeighbours)
{
    PathfindHarness h;
    h.setFlatMap(30, 30);
    Object* hut = h.place("Hut", 150.0f, 150.0f);
    h.pathfinder.newMap();
    // Taken from a corner of the same ten-cell block (10 to 19) that holds the hut. The loop below
    // compares raw zones over that whole block, with no call to calculateZones() in between.
    const uint16_t around = zoneAt(h.pathfinder, 10, 10);
    ASSERT_EQ(h.typeAt(14, 14), CELL_OBSTACLE) << h.picture();
    h.pathfinder.updateObstacleForObject(*hut, false);
    ASSERT_EQ(h.typeAt(14, 14), CELL_CLEAR) << h.picture();
    for (int32_t x = 10; x < 20; ++x)
        for (int32_t y = 10; y < 20; ++y)
            EXPECT_EQ(zoneAt(h.pathfinder, x, y), around) << x << "," << y << h.picture();
}

TEST(PathfindZoneTest, ABlockSearchInsideOneBlockFinishesAtItsFirstNode)
{
    PathfindHarness h;
    h.setFlatMap(40, 40);
    h.pathfinder.newMap();
    PathfindZoneManager& zones = h.pathfinder.getZoneManager();
    // With all blocks disabled first, any block found enabled afterwards was enabled by this
    // search.
    zones.disableAllBlocks();
    // Both ends fall in the block of cells 10 to 19 on each axis, so there is no block border to
    // cross.
    Path* path = h.pathfinder.findHierarchicalPath(true, GROUND, at(11, 12), at(18, 17), false, false);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(h.pathfinder.getStatistics().kinds[PATHFIND_QUERY_HIERARCHICAL].cells, 1.0) << "only the start node";
    EXPECT_TRUE(zones.isBlockEnabled(15, 15));
    delete path;

    // Across the map the route enables a corridor of blocks, not the far corners.
    zones.disableAllBlocks();
    path = h.pathfinder.findHierarchicalPath(true, GROUND, at(2, 2), at(37, 3), false, false);
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(zones.isBlockEnabled(35, 3));
    EXPECT_TRUE(zones.isBlockEnabled(22, 3));
    EXPECT_FALSE(zones.isBlockEnabled(35, 35));
    delete path;
    EXPECT_EQ(h.pathfinder.getInfoPool().freeCount(), PathfindCellInfoPool::POOL_SIZE);
}

TEST(PathfindZoneTest, ABlockSearchLeavesTheGridAndThePoolAsItFoundThem)
{
    // Around a wall: the search marks the edge cells it steps from without taking records for them.
    // Run again, the same search takes the same route after examining as many cells.
    PathfindHarness h;
    h.setFlatMap(60, 40);
    h.pathfinder.newMap();
    // The wall fills rows 0 to 33 of 40, so the way round leads through rows 34 to 39.
    for (int32_t y = 0; y < 34; ++y)
        h.pathfinder.cellAt(LAYER_GROUND, 30, y)->setType(CELL_IMPASSABLE);
    // The wall was written into the cells after newMap() had built the zones, so they are rebuilt
    // for the block search to see it.
    h.pathfinder.calculateZones();
    // The statistic keeps adding up over searches, so the cost of one search is the difference
    // around it. Blocks are disabled again each time so that both runs start alike, and the path
    // is deleted before the pool is counted.
    const auto search = [&h](std::vector<ICoord2D>& route) {
        const double before = h.pathfinder.getStatistics().cellsExamined;
        h.pathfinder.getZoneManager().disableAllBlocks();
        Path* path = h.pathfinder.findHierarchicalPath(false, GROUND, at(5, 5), at(55, 5), false, false);
        for (const PathNode* node = path != nullptr ? path->getFirstNode() : nullptr; node != nullptr;
             node = node->getNext())
            route.push_back({cellCoordinate(node->getPosition().x), cellCoordinate(node->getPosition().y)});
        delete path;
        return h.pathfinder.getStatistics().cellsExamined - before;
    };
    std::vector<ICoord2D> first;
    std::vector<ICoord2D> second;
    const double examined = search(first);
    // Guards the comparison below, which two empty routes would also pass.
    ASSERT_GT(first.size(), 4u) << h.picture();
    EXPECT_EQ(search(second), examined);
    EXPECT_EQ(second, first);
    EXPECT_EQ(h.pathfinder.getInfoPool().freeCount(), PathfindCellInfoPool::POOL_SIZE);
}

TEST(PathfindZoneTest, ABlockSearchCrossesABridgeAtTheBridgesOwnLength)
{
    // A river (x 24..25) with a ford at its south end and a bridge far north; start and goal face
    // each other nearer the ford. The far end of the bridge costs the near end's own cost plus the
    // deck's length, so once the search finds the bridge it takes it.
    PathfindHarness h;
    h.setFlatMap(50, 30);
    h.pathfinder.newMap();
    // Rows 0 to 2 stay open as the ford. From row 13 the ford is 11 rows away and the bridge at
    // row 27 is 14.
    for (int32_t y = 3; y < 30; ++y)
        for (int32_t x = 24; x <= 25; ++x)
            h.pathfinder.cellAt(LAYER_GROUND, x, y)->setType(CELL_IMPASSABLE);
    // The address of this byte serves as the bridge's identity and must not be dereferenced as a
    // Bridge. It has to stay alive while the layer holds it.
    const char token = 0;
    PathfindLayer& deck = h.pathfinder.getLayer(2);
    ASSERT_TRUE(deck.setBridge(reinterpret_cast<const Bridge*>(&token), 2));
    deck.setEnds({22, 27}, {27, 27});
    // The zones are rebuilt after both the river and the deck's ends are set, so that the bridge
    // counts as a link between the banks.
    h.pathfinder.calculateZones();
    PathfindZoneManager& zones = h.pathfinder.getZoneManager();
    zones.disableAllBlocks();
    Path* path = h.pathfinder.findHierarchicalPath(false, GROUND, at(2, 13), at(47, 13), false, false);
    ASSERT_NE(path, nullptr) << h.picture();
    // Cell (27, 27) is the deck's far end, a place that a route over the ford has no reason to
    // visit.
    bool crossedBridge = false;
    for (const PathNode* node = path->getFirstNode(); node != nullptr; node = node->getNext())
        crossedBridge |= cellCoordinate(node->getPosition().x) == 27 && cellCoordinate(node->getPosition().y) == 27;
    EXPECT_TRUE(crossedBridge);
    delete path;
    // The layer is cleared by hand because the harness outlives the byte whose address the layer
    // was given.
    deck.reset(h.pathfinder.getInfoPool());
}

TEST(PathfindZoneTest, TheZoneBlockSavesAndRefusesAnotherGridSize)
{
    PathfindHarness h;
    h.setFlatMap(20, 20);
    h.place("Hut", 100.0f, 100.0f);
    h.pathfinder.newMap();
    RecordingXfer save;
    h.pathfinder.xferZones(save);
    // The saved bytes are loaded into the same pathfinder and saved again. Equal bytes show that
    // loading restores all that saving writes.
    ReplayXfer load(save.bytes());
    h.pathfinder.xferZones(load);
    RecordingXfer again;
    h.pathfinder.xferZones(again);
    EXPECT_EQ(again.bytes(), save.bytes());

    PathfindHarness other;
    other.setFlatMap(30, 20);
    other.pathfinder.newMap();
    const uint16_t before = other.pathfinder.getZoneManager().getZoneCount();
    ReplayXfer wrongSize(save.bytes());
    try {
        other.pathfinder.xferZones(wrongSize);
        ADD_FAILURE() << "a zone block of another grid size loaded";
    } catch (SaveCode code) {
        EXPECT_EQ(code, SAVE_CODE_INVALID_DATA);
    }
    EXPECT_EQ(other.pathfinder.getZoneManager().getZoneCount(), before) << "a failed load changes nothing";

    // A zone count above the arrays' capacity is refused too.
    std::vector<uint8_t> bytes = save.bytes();
    // The block starts with the zone count. Read low byte first, these two bytes give 0x3FFF, or
    // 16383.
    bytes[0] = 0xFF;
    bytes[1] = 0x3F;
    ReplayXfer tooMany(bytes);
    EXPECT_THROW(h.pathfinder.xferZones(tooMany), SaveCode);
}

TEST(PathfindZoneTest, AMapWithMoreZonesThanACellCanNameIsRefused)
{
    PathfindHarness h;
    h.setFlatMap(130, 130);
    h.pathfinder.newMap();
    // A checkerboard of clear and water cells: every cell is a zone of its own.
    for (int32_t x = 0; x < 130; ++x)
        for (int32_t y = 0; y < 130; ++y)
            h.pathfinder.cellAt(LAYER_GROUND, x, y)->setType((x + y) % 2 == 0 ? CELL_CLEAR : CELL_WATER);
    // Read before the failing call. The same value afterwards shows that the count is refused
    // before new zones are written to this cell.
    const uint16_t zone = zoneAt(h.pathfinder, 7, 7);
    EXPECT_EQ(thrownErrorCode([&] { h.pathfinder.calculateZones(); }), ERROR_CORRUPT_FILE);
    EXPECT_EQ(zoneAt(h.pathfinder, 7, 7), zone) << "the cells keep their zones";
}

} // namespace
