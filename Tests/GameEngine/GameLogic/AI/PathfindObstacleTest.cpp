// Obstacle footprints, fences, water reclassification, bridge layers with their deck grids and the
// wall layer.
#include "GameEngine/GameLogic/Map/Bridge.h"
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
    EXPECT_EQ(h.pathfinder.cellAt(LAYER_GROUND, 2, 4)->getObstacleID(h.pathfinder.getInfoPool()), west->getID());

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
    EXPECT_EQ(reserved->getGoalUnitID(h.pathfinder.getInfoPool()), ObjectID{99});
    EXPECT_EQ(reserved->getUnits(), UNITS_GOAL);
    EXPECT_EQ(h.pathfinder.cellAt(LAYER_GROUND, 2, 4)->getObstacleID(h.pathfinder.getInfoPool()), west->getID())
        << "only this object's cells clear";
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
    EXPECT_TRUE(cell->isObstacleFence(h.pathfinder.getInfoPool()));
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

// A road deck at z 20 from (40, 70) to (160, 70), 40 wide (y 50..90), over a river bed (raw 0)
// between banks at 12.5.
class BridgeDeckGrid : public ::testing::Test {
protected:
    BridgeDeckGrid()
    {
        h.setMap(std::vector<std::string>(14, "222222000000002222222"));
        BridgeInfo deck;
        deck.from = {40.0f, 70.0f, 20.0f};
        deck.to = {160.0f, 70.0f, 20.0f};
        deck.bridgeWidth = 40.0f;
        deck.fromLeft = {40.0f, 90.0f, 20.0f};
        deck.fromRight = {40.0f, 50.0f, 20.0f};
        deck.toLeft = {160.0f, 90.0f, 20.0f};
        deck.toRight = {160.0f, 50.0f, 20.0f};
        h.logic.terrain.addBridgeToLogic(deck, nullptr, "WoodBridge");
        h.pathfinder.newMap();
    }
    ~BridgeDeckGrid() override { h.logic.terrain.reset(); }
    // The layer's cells as text, top row first: types as in the ground picture, '=' for a layer
    // cell that connects to the ground.
    std::string deckPicture()
    {
        static constexpr char symbols[] = ".~^r#bx";
        const PathfindLayer& layer = h.pathfinder.getLayer(2);
        std::string text = "\n";
        for (int32_t y = layer.getLowY() + layer.getHeight() - 1; y >= layer.getLowY(); --y) {
            for (int32_t x = layer.getLowX(); x < layer.getLowX() + layer.getWidth(); ++x) {
                const PathfindCell* cell = h.pathfinder.getLayer(2).getRawCell(x, y);
                text += cell->getConnectLayer() == LAYER_GROUND ? '=' : symbols[cell->getType()];
            }
            text += '\n';
        }
        return text + h.picture();
    }
    int32_t groundConnect(int32_t x, int32_t y) { return h.pathfinder.cellAt(LAYER_GROUND, x, y)->getConnectLayer(); }

    PathfindHarness h;
};

TEST_F(BridgeDeckGrid, DeckCellsFollowTheCornersRailingsAndEnds)
{
    PathfindLayer& layer = h.pathfinder.getLayer(2);
    ASSERT_EQ(h.logic.terrain.getFirstBridge()->getLayer(), 2);
    // The bounds widened by a cell: x 3..16, y 4..9.
    EXPECT_EQ(layer.getLowX(), 3);
    EXPECT_EQ(layer.getLowY(), 4);
    EXPECT_EQ(layer.getWidth(), 14);
    EXPECT_EQ(layer.getHeight(), 6);
    EXPECT_EQ(layer.getStartCell(), (ICoord2D{3, 7}));
    EXPECT_EQ(layer.getEndCell(), (ICoord2D{16, 7}));
    struct Case {
        int32_t x, y;
        PathfindCellType type;
        int32_t connect;
    };
    const Case cases[] = {
        {9, 6, CELL_CLEAR, 0},             // all four corners on the deck
        {9, 9, CELL_BRIDGE_IMPASSABLE, 0}, // the left railing
        {9, 4, CELL_BRIDGE_IMPASSABLE, 0}, // the right railing
        {4, 6, CELL_CLEAR, 0},             // on the start line
        {3, 6, CELL_CLEAR, LAYER_GROUND},  // on the approach: connects to the ground
        {16, 8, CELL_CLEAR, LAYER_GROUND}, // the far approach
        {3, 4, CELL_BRIDGE_IMPASSABLE, 0}, // one corner on the deck, under the railing line
    };
    for (const Case& c : cases) {
        EXPECT_EQ(h.typeAt(c.x, c.y, 2), c.type) << c.x << "," << c.y << deckPicture();
        EXPECT_EQ(layer.getRawCell(c.x, c.y)->getConnectLayer(), c.connect) << c.x << "," << c.y;
        EXPECT_EQ(layer.getRawCell(c.x, c.y)->getLayer(), 2);
    }
    // The approach cells connect both ways; cellAt finds the deck where it has a cell.
    EXPECT_EQ(groundConnect(3, 6), 2);
    EXPECT_EQ(groundConnect(16, 5), 2);
    EXPECT_EQ(groundConnect(9, 6), 0);
    EXPECT_EQ(h.pathfinder.cellAt(2, 9, 6), layer.getRawCell(9, 6));
    // The ground under the deck: closed on the banks (less than 10 below the deck), open in the
    // river bed 20 below it and beyond the deck.
    EXPECT_EQ(h.typeAt(4, 6), CELL_BRIDGE_IMPASSABLE) << deckPicture();
    EXPECT_EQ(h.typeAt(9, 6), CELL_CLEAR) << deckPicture();
    EXPECT_EQ(h.typeAt(3, 6), CELL_CLEAR) << "a connecting end keeps the ground open" << deckPicture();
    EXPECT_EQ(h.typeAt(1, 12), CELL_CLEAR);
}

TEST_F(BridgeDeckGrid, ADestroyedDeckIsImpassableAndLetsGoOfTheGround)
{
    int dirtyMarks = 0;
    h.pathfinder.setZonesDirtyHook([&dirtyMarks] { ++dirtyMarks; });
    h.pathfinder.changeBridgeState(2, false);
    EXPECT_EQ(dirtyMarks, 1);
    const PathfindLayer& layer = h.pathfinder.getLayer(2);
    for (int32_t x = layer.getLowX(); x < layer.getLowX() + layer.getWidth(); ++x)
        for (int32_t y = layer.getLowY(); y < layer.getLowY() + layer.getHeight(); ++y)
            ASSERT_EQ(h.typeAt(x, y, 2), CELL_BRIDGE_IMPASSABLE) << x << "," << y << deckPicture();
    EXPECT_EQ(groundConnect(3, 6), 0);
    EXPECT_EQ(groundConnect(16, 6), 0);
    h.pathfinder.changeBridgeState(2, true);
    EXPECT_EQ(h.typeAt(9, 6, 2), CELL_CLEAR);
    EXPECT_EQ(groundConnect(3, 6), 2);
    h.pathfinder.setZonesDirtyHook(nullptr);

    // A deleted bridge's layer stays taken and closed; later classifications never read the
    // record again.
    h.logic.terrain.deleteBridge(h.logic.terrain.getFirstBridge());
    EXPECT_FALSE(h.pathfinder.getLayer(2).isUnused());
    EXPECT_EQ(h.pathfinder.getLayer(2).getBridge(), nullptr);
    h.pathfinder.classifyMap();
    EXPECT_EQ(h.typeAt(9, 6, 2), CELL_BRIDGE_IMPASSABLE);
    EXPECT_EQ(groundConnect(3, 6), 0);
}

TEST_F(BridgeDeckGrid, AUnitStaysOnTheDeckLayerOnlyWhileItStandsOnTheDeck)
{
    struct Case {
        Coord3D position;
        int32_t layer;
        int32_t expected;
    };
    const Case cases[] = {
        {{100.0f, 70.0f, 20.0f}, 2, 2},             // on the deck
        {{100.0f, 70.0f, 0.0f}, 2, LAYER_GROUND},   // in the river bed below it
        {{100.0f, 120.0f, 20.0f}, 2, LAYER_GROUND}, // beside it
        {{36.0f, 70.0f, 20.0f}, 2, 2},              // its square on the end line
        {{100.0f, 70.0f, 20.0f}, LAYER_GROUND, LAYER_GROUND},
        {{100.0f, 70.0f, 20.0f}, 3, LAYER_GROUND}, // a layer without a bridge
    };
    for (const Case& c : cases) {
        Object* trooper = h.place("Trooper", c.position.x, c.position.y);
        trooper->setPosition(c.position);
        trooper->setLayer(c.layer == LAYER_GROUND ? 2 : c.layer);
        h.pathfinder.updateLayer(*trooper, c.layer);
        EXPECT_EQ(trooper->getLayer(), c.expected) << c.position.x << "," << c.position.y << "," << c.position.z;
    }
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
