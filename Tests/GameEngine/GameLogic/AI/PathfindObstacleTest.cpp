// Obstacle footprints, fences, water reclassification, bridge layers and the wall layer.
#include "Tests/Support/PathfindFixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace Tests;

TEST(PathfindObstacleTest, AOneCellGapBetweenTwoBuildingsIsPinchedAndOpensWhenOneGoes)
{
    PathfindHarness h;
    h.setFlatMap(12, 8);
    h.pathfinder.newMap();
    Object* west = h.place("Hut", 25.0f, 40.0f);
    Object* east = h.place("Hut", 65.0f, 40.0f);
    h.pathfinder.updateObstacleForObject(*west, true);
    h.pathfinder.updateObstacleForObject(*east, true);
    // Each hut covers cells x 1..3 (5..7), y 3..5; the middle of the gap is pinched, and so are
    // the cells between a hut and the map's edge and the corner cell, which lack clear neighbours.
    EXPECT_EQ(h.picture(), "\n"
                           "x...........\n"
                           ".+++.+++....\n"
                           "x###+###+...\n"
                           "x###x###+...\n"
                           "x###+###+...\n"
                           ".+++.+++....\n"
                           "............\n"
                           "............\n");
    EXPECT_EQ(h.pathfinder.cellAt(LAYER_GROUND, 2, 4)->getObstacleID(), west->getID());

    // A unit's reservation on a hut cell survives the hut's removal.
    PathfindCell* reserved = h.pathfinder.cellAt(LAYER_GROUND, 6, 4);
    reserved->setGoalUnit(h.pathfinder.getInfoPool(), ObjectID{99}, 6, 4);
    h.pathfinder.updateObstacleForObject(*east, false);
    EXPECT_EQ(h.picture(), "\n"
                           "x...........\n"
                           ".+++........\n"
                           "x###+.......\n"
                           "x###+.......\n"
                           "x###+.......\n"
                           ".+++........\n"
                           "............\n"
                           "............\n");
    EXPECT_EQ(reserved->getType(), CELL_CLEAR);
    EXPECT_EQ(reserved->getGoalUnitID(), ObjectID{99});
    EXPECT_EQ(reserved->getUnits(), UNITS_GOAL);
    EXPECT_EQ(h.pathfinder.cellAt(LAYER_GROUND, 2, 4)->getObstacleID(), west->getID()) << "only this object's cells clear";
}

TEST(PathfindObstacleTest, NewMapPaintsLiveBuildingsAndADestroyedOneLeavesThroughTheAISlot)
{
    PathfindHarness h;
    h.setFlatMap(12, 8);
    Object* hut = h.place("Hut", 25.0f, 40.0f);
    h.pathfinder.newMap();
    EXPECT_EQ(h.typeAt(2, 4), CELL_OBSTACLE) << h.picture();
    h.logic.logic.destroyObject(hut);
    h.logic.logic.processDestroyList();
    EXPECT_EQ(h.typeAt(2, 4), CELL_CLEAR) << h.picture();
    EXPECT_EQ(h.pathfinder.getInfoPool().freeCount(), PathfindCellInfoPool::POOL_SIZE);
}

TEST(PathfindObstacleTest, CirclesCoverTheirRadiusAndSomeKindsPaintNothing)
{
    PathfindHarness h;
    h.setFlatMap(10, 10);
    h.pathfinder.newMap();
    for (const char* type : {"Mine", "Bomb", "Tower"}) {
        h.pathfinder.updateObstacleForObject(*h.place(type, 50.0f, 50.0f), true);
        EXPECT_EQ(h.pathfinder.cellAt(LAYER_GROUND, 5, 5)->getType(), CELL_CLEAR) << type;
    }
    h.pathfinder.updateObstacleForObject(*h.place("Silo", 50.0f, 50.0f), true);
    // Radius 15 gives 1.9 cells: the cell centres within that of (5, 5).
    EXPECT_EQ(h.picture(), "\n"
                           "..........\n"
                           "..........\n"
                           "....++....\n"
                           "...+##+...\n"
                           "..+####+..\n"
                           "..+####+..\n"
                           "...+##+...\n"
                           "....++....\n"
                           "..........\n"
                           "..........\n");
}

TEST(PathfindObstacleTest, AFenceIsPaintedWithoutAPinchPassAndCrushersPassIt)
{
    PathfindHarness h;
    h.setFlatMap(10, 6);
    h.pathfinder.newMap();
    Object* fence = h.place("Fence", 50.0f, 30.0f);
    h.pathfinder.updateObstacleForObject(*fence, true);
    // Eight points 5 apart from x = 30 at y = 31.
    EXPECT_EQ(h.picture(), "\n"
                           "..........\n"
                           "..........\n"
                           "...####...\n"
                           "..........\n"
                           "..........\n"
                           "..........\n");
    const PathfindCell* cell = h.pathfinder.cellAt(LAYER_GROUND, 4, 3);
    EXPECT_TRUE(cell->isObstacleFence());
    EXPECT_TRUE(h.pathfinder.validMovementPosition(true, 1, cell));
    EXPECT_FALSE(h.pathfinder.validMovementPosition(false, 1, cell));
    h.pathfinder.updateObstacleForObject(*fence, false);
    EXPECT_EQ(h.pathfinder.cellAt(LAYER_GROUND, 4, 3)->getType(), CELL_CLEAR);
}

TEST(PathfindObstacleTest, ALakesCornerCellsAreWaterAndReclassifyingDropsRubbleAndPinchesButKeepsObstacles)
{
    PathfindHarness h;
    h.setMap({"00000000", "00000000", "00000000", "00011000", "00011000", "00000000", "00000000", "00000000"});
    h.logic.terrain.waterLevel = 3.0f; // the ground is 0 except the mound of raw height 10 (6.25)
    h.pathfinder.newMap();
    // Every cell with a corner on the low ground is water; none is left clear.
    EXPECT_EQ(h.picture(), "\n"
                           "~~~~~~~~\n"
                           "~~~~~~~~\n"
                           "~~~~~~~~\n"
                           "~~~~~~~~\n"
                           "~~~.~~~~\n"
                           "~~~~~~~~\n"
                           "~~~~~~~~\n"
                           "~~~~~~~~\n");

    h.logic.terrain.waterLevel = -1.0f;
    h.pathfinder.classifyMap();
    Object* west = h.place("Hut", 25.0f, 40.0f);
    Object* east = h.place("Hut", 65.0f, 40.0f);
    Object* ruin = h.place("Silo", 65.0f, 10.0f);
    static_cast<RecordingBody*>(ruin->getBodyModule())->damageState = BODY_RUBBLE;
    for (Object* object : {west, east, ruin})
        h.pathfinder.updateObstacleForObject(*object, true);
    EXPECT_EQ(h.typeAt(4, 4), CELL_IMPASSABLE) << h.picture();
    EXPECT_EQ(h.typeAt(6, 1), CELL_RUBBLE) << h.picture();
    h.pathfinder.classifyMap();
    EXPECT_EQ(h.typeAt(4, 4), CELL_CLEAR) << h.picture();
    EXPECT_EQ(h.typeAt(6, 1), CELL_CLEAR) << h.picture();
    EXPECT_EQ(h.typeAt(2, 4), CELL_OBSTACLE) << h.picture();
    EXPECT_EQ(h.typeAt(6, 4), CELL_OBSTACLE) << h.picture();
}

TEST(PathfindObstacleTest, BridgesTakeLayersTwoToFourteenAndLaterOnesTheGround)
{
    PathfindHarness h;
    // The layers only keep the bridge as a token here.
    const char tokens[15] = {};
    std::vector<int32_t> layers;
    for (const char& token : tokens)
        layers.push_back(h.pathfinder.addBridge(reinterpret_cast<const Bridge*>(&token)));
    EXPECT_EQ(layers, (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 1, 1}));
    EXPECT_TRUE(h.pathfinder.getLayer(LAYER_WALL).isUnused()) << "no bridge ever takes the wall layer";
}

TEST(PathfindObstacleTest, TheWallListHoldsAtMost127PiecesAndATopsRimIsCliff)
{
    PathfindHarness h;
    h.setFlatMap(20, 20);
    Object* piece = h.place("WallPiece", 100.0f, 100.0f);
    h.pathfinder.addWallPiece(*piece);
    h.pathfinder.newMap();
    // The piece covers x and y 70..130: cells 7..12 have all four corners on top.
    EXPECT_EQ(h.typeAt(6, 9, LAYER_WALL), CELL_BRIDGE_IMPASSABLE);
    EXPECT_EQ(h.typeAt(7, 9, LAYER_WALL), CELL_CLIFF);
    EXPECT_EQ(h.typeAt(12, 9, LAYER_WALL), CELL_CLIFF);
    EXPECT_EQ(h.typeAt(8, 9, LAYER_WALL), CELL_CLEAR);
    EXPECT_EQ(h.typeAt(11, 11, LAYER_WALL), CELL_CLEAR);
    EXPECT_TRUE(h.pathfinder.isPointOnWall({95.0f, 95.0f, 0.0f}));
    EXPECT_FALSE(h.pathfinder.isPointOnWall({75.0f, 95.0f, 0.0f}));
    EXPECT_EQ(h.pathfinder.cellAt(LAYER_WALL, 9, 9)->getLayer(), LAYER_WALL);

    // A destroyed layer is impassable everywhere; repairing it brings the top back.
    int dirtyMarks = 0;
    h.pathfinder.setZonesDirtyHook([&dirtyMarks] { ++dirtyMarks; });
    h.pathfinder.changeBridgeState(LAYER_WALL, false);
    EXPECT_EQ(dirtyMarks, 1);
    EXPECT_EQ(h.typeAt(9, 9, LAYER_WALL), CELL_BRIDGE_IMPASSABLE);
    EXPECT_EQ(h.typeAt(6, 6, LAYER_WALL), CELL_BRIDGE_IMPASSABLE);
    EXPECT_FALSE(h.pathfinder.isPointOnWall({95.0f, 95.0f, 0.0f}));
    h.pathfinder.changeBridgeState(LAYER_WALL, false);
    EXPECT_EQ(dirtyMarks, 1) << "no change, no new zones";
    h.pathfinder.changeBridgeState(LAYER_WALL, true);
    EXPECT_EQ(h.typeAt(9, 9, LAYER_WALL), CELL_CLEAR);
    h.pathfinder.setZonesDirtyHook(nullptr); // the counter goes before the harness

    // Removing the piece as an obstacle takes its top away.
    h.pathfinder.updateObstacleForObject(*piece, false);
    EXPECT_EQ(h.pathfinder.getWallPiece(0), INVALID_ID);
    EXPECT_EQ(h.pathfinder.getWallPieceCount(), 1) << "the count stays";
    EXPECT_FALSE(h.pathfinder.isPointOnWall({95.0f, 95.0f, 0.0f}));
    EXPECT_EQ(h.typeAt(9, 9, LAYER_WALL), CELL_IMPASSABLE);

    for (int i = 0; i < 200; ++i)
        h.pathfinder.addWallPiece(*piece);
    EXPECT_EQ(h.pathfinder.getWallPieceCount(), GridPathfinder::MAX_WALL_PIECES - 1);
    h.pathfinder.removeWallPiece(*piece);
    EXPECT_EQ(h.pathfinder.getWallPieceCount(), GridPathfinder::MAX_WALL_PIECES - 2);
}

TEST(PathfindObstacleTest, RemovingAWallPieceKillsOnlyTheUnitsOnItsTop)
{
    PathfindHarness h;
    h.setFlatMap(30, 20);
    Object* removed = h.place("WallPiece", 100.0f, 100.0f);
    Object* kept = h.place("WallPiece", 200.0f, 100.0f);
    h.pathfinder.addWallPiece(*removed);
    h.pathfinder.addWallPiece(*kept);
    h.pathfinder.newMap();
    Object* onTop = h.place("Climber", 95.0f, 120.0f);
    Object* onOtherTop = h.place("Climber", 200.0f, 100.0f);
    Object* below = h.place("Climber", 100.0f, 100.0f);
    onTop->setLayer(LAYER_WALL);
    onOtherTop->setLayer(LAYER_WALL);

    const auto damageOf = [](const Object* object) {
        return dynamic_cast<RecordingBody*>(object->getBodyModule())->damageTaken;
    };
    h.pathfinder.updateObstacleForObject(*removed, false);
    const std::vector<DamageInfo> fall = damageOf(onTop);
    ASSERT_EQ(fall.size(), 1u);
    EXPECT_EQ(fall[0].in.damageType, DAMAGE_FALLING);
    EXPECT_EQ(fall[0].in.deathType, DEATH_SPLATTED);
    EXPECT_EQ(fall[0].in.amount, 999999.0f);
    EXPECT_EQ(fall[0].in.sourceID, onTop->getID());
    EXPECT_TRUE(damageOf(onOtherTop).empty()) << "another piece's top stays";
    EXPECT_TRUE(damageOf(below).empty()) << "a unit on the ground does not fall";
    EXPECT_TRUE(h.pathfinder.isPointOnWall({200.0f, 100.0f, 0.0f}));
}

} // namespace
