// The terrain logic over a map written by the map writer: heights and layers, waypoints and their
// links, water, the active boundary, shaping and the save.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/TerrainRoads.h"
#include "GameEngine/Common/INI/TerrainType.h"
#include "GameEngine/Common/Map/HeightFieldQueries.h"
#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/LogicFixtures.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/TempFolder.h"
#include "Tests/Support/TerrainFakes.h"
#include "Tests/Support/ThrownErrorCode.h"
#include "Tools/MapWriter/SampleMaps.h"

#include <gtest/gtest.h>

#include "Tests/Support/EngineLogLines.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace {

using namespace Tests;

class TerrainLogicTest : public ::testing::Test {
protected:
    TerrainLogicTest()
    {
        harness.load(logicObjectTypes());
        m_local = std::make_unique<LocalFileSystem>(folder.path());
        TheLocalFileSystem = m_local.get();
        TheArchiveFileSystem = &m_archives;
        TheFileSystem = &m_fileSystem;
        // Both pointers name the same object, so code that asks for the ground through
        // TheThingTerrain sees the map loaded by the test.
        TheTerrainLogic = &terrain;
        TheThingTerrain = &terrain;
        TheAI = &ai;
        ThePartitionManager = &partition;
        TheGhostObjectManager = &ghosts;
        // Kept before the pointer is redirected, because the destructor has to put this value
        // back.
        m_previousGlobal = TheWritableGlobalData;
        TheWritableGlobalData = &global;
        terrain.setClient(&client);
        // The step list is reached through a free function and outlives the fixture, so steps of
        // an earlier test would still be in it.
        boundarySteps().clear();
    }
    ~TerrainLogicTest() override
    {
        // The objects go while this fixture's partition and terrain still exist.
        harness.logic.reset();
        // The pointers go back to the harness's own members. The harness is declared first and so
        // destroyed last, when this fixture's partition, AI and terrain are already gone.
        ThePartitionManager = &harness.partition;
        TheAI = &harness.ai;
        TheTerrainLogic = &harness.terrain;
        TheThingTerrain = &harness.terrain;
        TheGhostObjectManager = nullptr;
        TheWritableGlobalData = m_previousGlobal;
        TheFileSystem = nullptr;
        TheArchiveFileSystem = nullptr;
        TheLocalFileSystem = nullptr;
    }

    // Takes a map through the whole start: file, load, newMap, then delivery of the queued client
    // calls. A failed ASSERT here returns from this helper only; the calling test carries on with
    // whatever was loaded.
    void load(const MapWriter& map, const char* name = "test.map")
    {
        ASSERT_TRUE(map.writeFile(folder.path(name)));
        ASSERT_TRUE(terrain.loadMap(name, false));
        terrain.newMap(false);
        // Without the flush the calls made during the load would still wait in the queue and
        // client.calls would lack them.
        harness.queue.flush();
    }
    // A fresh read of the map, then the saved block.
    void reloadWithSave(const char* name, const std::vector<uint8_t>& bytes)
    {
        // Drops the state left by the previous load, so what is found afterwards comes from the
        // map file or from the saved block.
        terrain.reset();
        ASSERT_TRUE(terrain.loadMap(name, true));
        // An exception from reading the block leaves through this helper, which lets callers wrap
        // it in thrownSaveCode.
        ReplayXfer load(bytes);
        terrain.xfer(load);
    }
    // Needs a loaded map, since the object's z is the ground height at the given point.
    Object* createAt(float x, float y)
    {
        Object* object = harness.create("Tank");
        object->setPosition({x, y, terrain.getGroundHeight(x, y)});
        return object;
    }

    // First member, so it is built before and destroyed after the others; the destructor hands the
    // globals back to its parts.
    LogicTestHarness harness;
    // One per test, so settings changed by a test, such as the time of day or the water grid list,
    // do not reach the next one.
    GlobalData global;
    GlobalData* m_previousGlobal = nullptr;
    TempFolder folder;
    std::unique_ptr<LocalFileSystem> m_local;
    ArchiveFileSystem m_archives;
    FileSystem m_fileSystem;
    WallAI ai;
    BoundaryRecordingPartition partition;
    RecordingGhosts ghosts;
    RecordingTerrainClient client;
    DamageRecordingTerrain terrain;
};

// Covers the extents, the order of the client calls of one load, and the height queries, which
// must agree with the free height field functions.
TEST_F(TerrainLogicTest, LoadsTheSampleMapAndTellsTheClientOnlyThroughTheQueue)
{
    load(SampleMaps::ridgeLake());
    Region3D extent;
    terrain.getExtent(extent);
    EXPECT_EQ(extent.hi.x, 400.0f);
    EXPECT_EQ(extent.lo.z, 0.0f);
    EXPECT_EQ(extent.hi.z, 100.0f); // raw 160
    terrain.getMaximumPathfindExtent(extent);
    // The pathfinding extent reaches 40 units, four cells of 10, past the playable area on each
    // side: -40 to 440 around 0 to 400.
    EXPECT_EQ(extent.lo.x, -40.0f);
    EXPECT_EQ(extent.hi.x, 440.0f);
    EXPECT_EQ(client.calls, (std::vector<std::string>{"load test.map", "timeOfDay 2", "newMap", "gridOff"}));
    // Heights, cliffs and sight are the logic height field's.
    const WorldHeightMap* map = terrain.getHeightMap();
    Coord3D a, b;
    EXPECT_EQ(terrain.getGroundHeight(185.0f, 300.0f, &a), heightAndNormalAt(map, 185.0f, 300.0f, &b));
    EXPECT_EQ(terrain.getGroundHeight(185.0f, 300.0f), 100.0f);
    EXPECT_TRUE(terrain.isCliffCell(175.0f, 300.0f));
    // The ridge at x 185 is 100 high and the line runs across it at z 15, so it is blocked.
    EXPECT_FALSE(terrain.isClearLineOfSight({100.0f, 300.0f, 15.0f}, {300.0f, 300.0f, 15.0f}));
    EXPECT_EQ(TheThingTerrain->getGroundHeight(185.0f, 300.0f), 100.0f);
}

TEST_F(TerrainLogicTest, WaypointsLinksAndPathLookups)
{
    load(SampleMaps::ridgeLake());
    std::vector<std::string> names;
    // The list runs newest first: of six waypoints Beta1, with id 4, is third from the head, and
    // Alpha1 comes last.
    for (const Waypoint* w = terrain.getFirstWaypoint(); w != nullptr; w = w->getNext())
        names.push_back(w->getName().str());
    EXPECT_EQ(names,
              (std::vector<std::string>{"Player_2_Start", "Player_1_Start", "Beta1", "Alpha3", "Alpha2", "Alpha1"}));
    const Waypoint* alpha3 = terrain.getWaypointByName("Alpha3");
    const Waypoint* beta1 = terrain.getWaypointByID(4);
    ASSERT_NE(beta1, nullptr);
    EXPECT_EQ(beta1->getName(), "Beta1");
    EXPECT_EQ(alpha3->getLocation()->z, 12.5f); // on the ground (raw 20)
    EXPECT_TRUE(beta1->isLinkedTo(alpha3));
    EXPECT_TRUE(alpha3->isLinkedTo(beta1)); // Beta1 is bidirectional
    EXPECT_FALSE(terrain.getWaypointByName("Alpha2")->isLinkedTo(terrain.getWaypointByName("Alpha1")));
    // This lookup finds the path label in lower case, while isPurposeOfPath below accepts "Beta"
    // and refuses "beta". The two do not share one comparison rule.
    EXPECT_EQ(terrain.getClosestWaypointOnPath({290.0f, 300.0f, 0.0f}, "beta"), beta1);
    EXPECT_EQ(terrain.getClosestWaypointOnPath({0.0f, 0.0f, 0.0f}, ""), nullptr);
    EXPECT_TRUE(terrain.isPurposeOfPath(alpha3, "Beta"));
    EXPECT_FALSE(terrain.isPurposeOfPath(alpha3, "beta"));
}

// Builds one bidirectional waypoint with more links than it can hold, then damages the link count
// in the file. Both parts depend on the order in which links are added, since links are resolved
// in that order and the first eight win.
TEST_F(TerrainLogicTest, LinkRulesAndDamagedLinkCounts)
{
    MapWriter map = SampleMaps::flat64();
    const int32_t a = map.addWaypoint({"Twin", 10.0f, 10.0f, {}, true});
    const int32_t b = map.addWaypoint({"Twin", 20.0f, 10.0f, {}, false});
    std::vector<int32_t> targets;
    // With b these nine make ten wanted targets for waypoint a, two more than its eight slots.
    for (int i = 0; i < 9; ++i)
        targets.push_back(map.addWaypoint({"T" + std::to_string(i), 30.0f + i, 10.0f, {}, false}));
    map.addLink(b, a);  // b links to a
    map.addLink(a, b);  // a is bidirectional, but b already links to a: no second reverse link
    map.addLink(a, b);  // duplicate pair
    map.addLink(a, a);  // self link
    map.addLink(a, 99); // unknown
    for (int32_t target : targets)
        map.addLink(a, target); // the 8th link of a fills it; the rest are dropped
    load(map);
    const Waypoint* first = terrain.getWaypointByID(a);
    const Waypoint* second = terrain.getWaypointByID(b);
    // Two waypoints share the name; the lookup returns the one added last, which fits a list that
    // puts new entries at its head.
    EXPECT_EQ(terrain.getWaypointByName("Twin"), second); // the later map object
    // One link to b plus targets 0 to 6 make eight. The duplicate, the self link and the unknown
    // id 99 took no slot.
    EXPECT_EQ(first->getNumLinks(), 8);
    EXPECT_EQ(first->getLink(0), second);
    // The single link is the one to a that b was given directly; handling a's own link to b added
    // no second one.
    EXPECT_EQ(second->getNumLinks(), 1);
    EXPECT_EQ(terrain.getWaypointByID(targets[6])->getNumLinks(), 1); // reverse of a's 8th link
    // A ninth link is dropped, but the reverse link of a bidirectional waypoint is still made.
    EXPECT_EQ(terrain.getWaypointByID(targets[7])->getNumLinks(), 1);

    // One count is negative and the other is larger than the data behind it; both must be refused,
    // not read.
    for (const int32_t count : {-1, 1000}) {
        terrain.reset();
        MapWriter base = SampleMaps::flat64();
        std::string bytes = base.write();
        // Replace the link chunk's count (the file's last 4 bytes, no links) by a damaged one.
        const uint32_t value = static_cast<uint32_t>(count);
        // The count is stored low byte first: 1000 is 0x3E8 and becomes E8 03 00 00, while -1
        // becomes four FF bytes.
        for (int i = 0; i < 4; ++i)
            bytes[bytes.size() - 4 + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
        {
            // The inner scope closes the stream, so the bytes are on disk before loadMap opens the
            // file.
            std::ofstream file(folder.path("bad.map"), std::ios::binary);
            file << bytes;
        }
        EXPECT_EQ(thrownErrorCode([&] { terrain.loadMap("bad.map", true); }), ERROR_CORRUPT_FILE) << count;
    }
}

// Callers have two kinds of failure to handle: a file that is not there makes loadMap return
// false, a file with bad content makes it throw ERROR_CORRUPT_FILE.
TEST_F(TerrainLogicTest, DamagedMapsAreRefusedAndMissingFilesAnswerFalse)
{
    EXPECT_FALSE(terrain.loadMap("missing.map", false));
    EXPECT_FALSE(terrain.loadMap("", false));
    MapWriter map = SampleMaps::flat64();
    // The map is 64 cells wide, so a boundary of 65 reaches one cell past it.
    map.setBoundaries({{65, 64}});
    ASSERT_TRUE(map.writeFile(folder.path("wide.map")));
    EXPECT_EQ(thrownErrorCode([&] { terrain.loadMap("wide.map", false); }), ERROR_CORRUPT_FILE);
}

// Two rules choose the wall layer. Nearness takes it from more than half the wall height above the
// ground, a destination takes it only from the wall's top upward.
TEST_F(TerrainLogicTest, WallLayerIsTestedOnlyAboveHalfTheWallHeight)
{
    load(SampleMaps::flat64()); // ground 12.5
    // Half of 30 is 15, so over ground at 12.5 the nearness limit is z 27.5. The comparison is
    // strict: 27.5 is still ground and 27.6 is wall.
    ai.pathfinder.wallHeight = 30.0f;
    ai.pathfinder.onWall = [](const Coord3D& p) { return p.x < 100.0f; };
    EXPECT_EQ(terrain.layerClosestToHeight({50.0f, 50.0f, 27.5f}), LAYER_GROUND); // exactly 15 above
    EXPECT_EQ(terrain.layerClosestToHeight({50.0f, 50.0f, 27.6f}), LAYER_WALL);
    EXPECT_EQ(terrain.layerClosestToHeight({150.0f, 50.0f, 27.6f}), LAYER_GROUND);
    EXPECT_EQ(terrain.chooseLayerAtDestination({50.0f, 50.0f, 29.0f}, false), LAYER_GROUND); // below the top
    EXPECT_EQ(terrain.chooseLayerAtDestination({50.0f, 50.0f, 30.0f}, false), LAYER_WALL);
    EXPECT_EQ(terrain.getLayerHeight(50.0f, 50.0f, LAYER_WALL), 30.0f);
    // Off the wall the height falls back to the ground. The last argument of the next call
    // switches that test off, and the wall's height comes back for a point that is not on it.
    EXPECT_EQ(terrain.getLayerHeight(150.0f, 50.0f, LAYER_WALL), 12.5f);
    EXPECT_EQ(terrain.getLayerHeight(150.0f, 50.0f, LAYER_WALL, nullptr, false), 30.0f);
    Matrix3D transform;
    // At z 29 a destination would be the ground, as shown above. The wall result here follows the
    // nearness rule, since 29 is more than 15 above the ground.
    EXPECT_EQ(terrain.alignOnTerrain(0.0f, {50.0f, 50.0f, 29.0f}, true, transform), LAYER_WALL);
    EXPECT_EQ(transform[2].W, 32.5f); // wall top + 2.5
}

// Four water squares with sides of 100 units. "First" and "Second" cover the same ground at the
// same level, "Below" lies under zero and "Dry" lies under the ground. Tests use the ids 1 and 4
// to recognise "First" and "Dry" again after a reload.
MapWriter waterMap()
{
    MapWriter map = SampleMaps::flat64(); // ground 12.5
    const auto square = [](const char* name, int32_t id, int32_t z, int32_t x0) {
        MapWriter::Trigger t;
        t.name = name;
        t.id = id;
        t.water = true;
        t.points = {{x0, 0, z}, {x0 + 100, 0, z}, {x0 + 100, 100, z}, {x0, 100, z}};
        return t;
    };
    map.addTrigger(square("First", 1, 20, 0));
    map.addTrigger(square("Second", 2, 20, 0));
    map.addTrigger(square("Below", 3, -5, 200));
    map.addTrigger(square("Dry", 4, 5, 400));
    return map;
}

// Shows how overlapping areas are ranked, and that isUnderwater reports the heights it found even
// when its answer is false.
TEST_F(TerrainLogicTest, WaterHandlesLevelsAndUnderwaterTests)
{
    load(waterMap());
    const WaterHandle* second = terrain.getWaterHandleByName("Second");
    EXPECT_EQ(terrain.getWaterHandle(50.0f, 50.0f), second);   // equal levels: the later area
    EXPECT_EQ(terrain.getWaterHandle(250.0f, 50.0f), nullptr); // a level below 0 is never taken
    float water = -1.0f, ground = -1.0f;
    EXPECT_TRUE(terrain.isUnderwater(50.0f, 50.0f, &water, &ground));
    EXPECT_EQ(water, 20.0f);
    EXPECT_EQ(ground, 12.5f);
    // Set back to an impossible value, so the 5 read below must have been written by the call that
    // returned false.
    water = -1.0f;
    EXPECT_FALSE(terrain.isUnderwater(450.0f, 50.0f, &water, &ground)); // 5 under ground 12.5
    EXPECT_EQ(water, 5.0f);
    // No square reaches x 600, so there is no water to compare with the ground.
    EXPECT_FALSE(terrain.isUnderwater(600.0f, 50.0f, &water, &ground));
    // The grid has a fixed name and one shared handle that does not belong to a trigger area. On
    // this map, where no grid is switched on, its height is 0.
    EXPECT_EQ(terrain.getWaterHandleByName("Water Grid"), TerrainLogic::waterGridHandle());
    EXPECT_EQ(terrain.getWaterHeight(TerrainLogic::waterGridHandle()), 0.0f);
    EXPECT_EQ(terrain.getTriggerAreaByName("Dry")->getID(), 4);
}

// Three calls separate the two effects of setWaterHeight: new path classification happens on a
// change or when forced, damage happens only on a change.
TEST_F(TerrainLogicTest, ForcedSameLevelReclassifiesButNeverDamages)
{
    load(waterMap());
    Object* swimmer = createAt(50.0f, 50.0f);
    const WaterHandle* second = terrain.getWaterHandleByName("Second");
    // The level is already 20, so only the force flag makes the pathfinder classify again; the 50
    // points of damage are not dealt.
    terrain.setWaterHeight(second, 20.0f, 50.0f, true);
    EXPECT_EQ(ai.pathfinder.classifications, 1);
    EXPECT_TRUE(terrain.damage.empty());
    terrain.setWaterHeight(second, 20.0f, 50.0f, false);
    EXPECT_EQ(ai.pathfinder.classifications, 1); // unchanged, not forced
    terrain.setWaterHeight(second, 30.9f, 50.0f, false);
    // 30.9 is stored as 30 because a water level holds whole units, so a caller cannot expect to
    // read back the exact value it set.
    EXPECT_EQ(terrain.getWaterHeight(second), 30.0f); // whole units
    EXPECT_EQ(ai.pathfinder.classifications, 2);
    // An entry gives the object's id, the damage amount and the logic frame. The frame is 0 as the
    // test never advances it.
    EXPECT_EQ(terrain.damage, (std::vector<std::string>{std::to_string(swimmer->getID()) + " 50 @0"}));
    // The rising water reaches the body as sourceless WATER damage.
    const auto& taken = dynamic_cast<RecordingBody*>(swimmer->getBodyModule())->damageTaken;
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].in.damageType, DAMAGE_WATER);
    EXPECT_EQ(taken[0].in.deathType, DEATH_NORMAL);
    EXPECT_EQ(taken[0].in.sourceID, INVALID_ID);
    EXPECT_EQ(taken[0].in.amount, 50.0f);
}

// Runs a short change frame by frame across a whole second, frame 30, to tell the regular damage
// from that of the last step.
TEST_F(TerrainLogicTest, TimedChangeDamagesOnSecondFramesAndForcesItsLastStep)
{
    load(waterMap());
    Object* swimmer = createAt(50.0f, 50.0f);
    const WaterHandle* second = terrain.getWaterHandleByName("Second");
    // The level goes from 20 to 23, a rise of 3 spread over 3 frames.
    terrain.changeWaterHeightOverTime(second, 23.0f, 0.1f, 7.0f); // 1 per frame, 3 frames
    ASSERT_EQ(terrain.getNumWaterChanges(), 1);
    std::vector<float> heights;
    // Starts at 29 so that the steps fall on 29, 30 and 31. Frame 32 follows the end of the change
    // and must do nothing.
    for (uint32_t frame = 29; frame <= 32; ++frame) {
        harness.logic.setFrame(frame);
        terrain.update();
        heights.push_back(terrain.getWaterHeight(second));
    }
    EXPECT_EQ(heights, (std::vector<float>{21.0f, 22.0f, 23.0f, 23.0f}));
    const std::string id = std::to_string(swimmer->getID());
    // Frame 29 deals nothing, frame 30 is a whole second at 30 frames per second, and frame 31
    // deals its damage because it is the last step.
    EXPECT_EQ(terrain.damage, (std::vector<std::string>{id + " 7 @30", id + " 7 @31"}));
    // One classification for each of the three height steps, none for frame 32.
    EXPECT_EQ(ai.pathfinder.classifications, 3);
    EXPECT_EQ(terrain.getNumWaterChanges(), 0);

    terrain.changeWaterHeightOverTime(second, 10.0f, 0.0f, 0.0f); // no time: at once
    EXPECT_EQ(terrain.getWaterHeight(second), 10.0f);
    EXPECT_EQ(terrain.getNumWaterChanges(), 0);
    // Alternates between two handles 70 times. A new request replaces the one still pending for
    // the same handle, so the list does not grow with the number of calls.
    for (int i = 0; i < 70; ++i)
        terrain.changeWaterHeightOverTime(i % 2 == 0 ? second : terrain.getWaterHandleByName("First"), 50.0f, 1.0f,
                                          0.0f);
    EXPECT_EQ(terrain.getNumWaterChanges(), 2); // one per handle
}

// Refused indices must leave no trace at all, while an accepted one runs the full sequence of
// steps around the partition's change of size.
TEST_F(TerrainLogicTest, BoundaryChangesOnlyForAValidNewBoundary)
{
    MapWriter map = SampleMaps::flat64();
    // The second boundary is 32 by 40 cells of 10 units, so it ends at x 320: the object at 100
    // stays inside, the one at 500 falls outside.
    map.setBoundaries({{64, 64}, {32, 40}});
    load(map);
    Object* inside = createAt(100.0f, 100.0f);
    Object* outside = createAt(500.0f, 100.0f);
    // Placing the objects and loading the map may have left calls and steps behind; all three
    // records are emptied so that only the boundary change is seen.
    harness.queue.flush();
    client.calls.clear();
    boundarySteps().clear();
    // 0 is the boundary already active; -1 and 2 lie outside the list of two.
    for (int32_t index : {0, -1, 2})
        terrain.setActiveBoundary(index);
    EXPECT_TRUE(boundarySteps().empty());
    EXPECT_EQ(terrain.getActiveBoundaryIndex(), 0);

    terrain.setActiveBoundary(1);
    const std::string a = std::to_string(inside->getID());
    const std::string b = std::to_string(outside->getID());
    // The order matters. The shroud is stored and the objects leave before the partition takes its
    // new extent; they are added again only afterwards, and what was stored is put back around
    // that. Ghosts stay suppressed while objects are being added.
    EXPECT_EQ(boundarySteps(),
              (std::vector<std::string>{"store shroud", "ghosts release", "remove " + b, "remove " + a,
                                        "partition extent 320", "restore shroud", "ghosts suppress", "add " + b,
                                        "add " + a, "restore shroud after", "ghosts restore", "ghosts allow"}));
    // The off-map mark follows the new boundary, though neither object has moved.
    EXPECT_FALSE(inside->isOffMap());
    EXPECT_TRUE(outside->isOffMap());
    // The camera is told through the queue like every other client call tested here, so the record
    // is read after a flush.
    harness.queue.flush();
    EXPECT_EQ(client.calls, (std::vector<std::string>{"camera"}));
}

// Digs a crater into flat ground, then flattens a site across its rim. The flattening depends on
// the heights the crater left, so the two calls cannot change places.
TEST_F(TerrainLogicTest, CraterAndFlatteningOnlyLowerTheGround)
{
    MapWriter map;
    const int32_t side = 40;
    // 40 by 40 samples, all raw 100, with a border of 4 cells around the playable part. One raw
    // unit is 0.625 world units high.
    map.setHeights(side, side, 4, std::vector<uint8_t>(side * side, 100));
    load(map);
    client.calls.clear();
    Object* bomb = createAt(100.0f, 100.0f);
    bomb->setGeometryInfo(GeometryInfo(GEOMETRY_SPHERE, false, 10.0f, 20.0f, 20.0f));
    terrain.createCraterInTerrain(*bomb);
    // The depth equals the radius of 20 at the centre and shrinks by one raw unit per unit of
    // distance: 80 at the centre, 90 at 10 units, unchanged from 20 units on.
    EXPECT_EQ(terrain.getGroundHeight(100.0f, 100.0f), 80.0f * 0.625f);
    EXPECT_EQ(terrain.getGroundHeight(110.0f, 100.0f), 90.0f * 0.625f);
    EXPECT_EQ(terrain.getGroundHeight(130.0f, 100.0f), 100.0f * 0.625f);
    harness.queue.flush();
    // The first lowered cell is the one at world (90, 90), array index 9 + 4 = 13 on both axes.
    // Its distance from the centre is 14.1, and 80 + 14.1 is stored as 94.
    EXPECT_EQ(client.calls.front(), "lower 13 13 94"); // array cells include the border

    // A building over the crater's rim: its nine grid points average raw 93.1; the rim comes down
    // to 93, the crater's floor is never raised.
    Object* building = createAt(110.0f, 100.0f);
    // A radius of 15 takes in the 3 by 3 block of points around the centre, since its corners are
    // 14.1 away.
    building->setGeometryInfo(GeometryInfo(GEOMETRY_CYLINDER, false, 10.0f, 15.0f, 15.0f));
    // The nine raw heights are 90, 80, 90, then 94, 90, 94, then three times 100. They add up to
    // 838, and 838 / 9 is cut to 93.
    terrain.flattenTerrain(*building);
    EXPECT_EQ(terrain.getGroundHeight(100.0f, 100.0f), 80.0f * 0.625f);
    EXPECT_EQ(terrain.getGroundHeight(110.0f, 100.0f), 90.0f * 0.625f);
    EXPECT_EQ(terrain.getGroundHeight(120.0f, 100.0f), 93.0f * 0.625f);
    EXPECT_EQ(terrain.getGroundHeight(130.0f, 100.0f), 93.0f * 0.625f); // a neighbour of the rim
    EXPECT_EQ(terrain.getGroundHeight(140.0f, 100.0f), 100.0f * 0.625f);
}

// Saves two unfinished changes, restores them over a fresh map and then feeds in blocks with
// single bytes altered.
TEST_F(TerrainLogicTest, SaveKeepsPendingWaterChangesAndRefusesUnknownTriggers)
{
    load(waterMap());
    terrain.changeWaterHeightOverTime(terrain.getWaterHandleByName("First"), 40.0f, 2.0f, 3.0f);
    terrain.changeWaterHeightOverTime(terrain.getWaterHandleByName("Dry"), 0.0f, 1.0f, 0.0f);
    RecordingXfer save;
    terrain.xfer(save);
    // Copies of the pending changes, since the reload clears the terrain's own list before the
    // comparison.
    std::vector<WaterChange> saved(2);
    for (int i = 0; i < 2; ++i)
        saved[static_cast<std::size_t>(i)] = terrain.getWaterChange(i);

    const auto freshLoad = [&](const std::vector<uint8_t>& bytes) { reloadWithSave("test.map", bytes); };
    freshLoad(save.bytes());
    ASSERT_EQ(terrain.getNumWaterChanges(), 2);
    for (int i = 0; i < 2; ++i) {
        const WaterChange& change = terrain.getWaterChange(i);
        // Compared by trigger id, which is what the block stores for a handle; a pointer from
        // before the reload would say nothing.
        EXPECT_EQ(change.waterHandle->polygon->getID(), i == 0 ? 1 : 4); // "First", "Dry"
        EXPECT_EQ(change.changePerFrame, saved[static_cast<std::size_t>(i)].changePerFrame);
        EXPECT_EQ(change.damageAmount, saved[static_cast<std::size_t>(i)].damageAmount);
    }
    RecordingXfer again;
    terrain.xfer(again);
    // Saving the restored state must give the same bytes, so a field lost or altered on the way in
    // would show up here.
    EXPECT_EQ(again.bytes(), save.bytes());

    std::vector<uint8_t> unknown = save.bytes();
    unknown[10] = 77; // the first change's trigger id (after two versions, boundary and count)
    EXPECT_EQ(thrownSaveCode([&] { freshLoad(unknown); }), SAVE_CODE_INVALID_DATA);
    std::vector<uint8_t> tooMany = save.bytes();
    // Byte 6 is the low byte of the count, behind two version bytes and a four-byte boundary
    // index. The count goes from 2 to 65.
    tooMany[6] = 65;
    EXPECT_EQ(thrownSaveCode([&] { freshLoad(tooMany); }), SAVE_CODE_INVALID_DATA);
}

} // namespace

namespace {

// The block ends with a four-byte cell count and one byte per height cell. Heights changed in play
// must come back from it, and a count that differs from the map's is refused.
TEST_F(TerrainLogicTest, SavedHeightsFollowCratersAndMustMatchTheMap)
{
    MapWriter map;
    map.setHeights(20, 20, 2, std::vector<uint8_t>(400, 100));
    load(map, "crater.map");
    Object* bomb = createAt(50.0f, 50.0f);
    bomb->setGeometryInfo(GeometryInfo(GEOMETRY_SPHERE, false, 10.0f, 20.0f, 20.0f));
    terrain.createCraterInTerrain(*bomb);
    RecordingXfer save;
    terrain.xfer(save);
    // A copy, because the reload replaces the height data it came from.
    const std::vector<uint8_t> cratered = terrain.getHeightMap()->getHeights();

    const auto freshLoad = [&](const std::vector<uint8_t>& bytes) { reloadWithSave("crater.map", bytes); };
    freshLoad(save.bytes());
    EXPECT_EQ(terrain.getHeightMap()->getHeights(), cratered);
    EXPECT_EQ(terrain.getGroundHeight(50.0f, 50.0f), 80.0f * 0.625f);

    // A block of the previous version: version byte 1 and no heights.
    std::vector<uint8_t> older(save.bytes().begin(), save.bytes().end() - 4 - 400);
    // With version 1 the reader expects no heights, so the ground keeps raw 100 as written in the
    // map file and the crater is gone.
    older[0] = 1;
    freshLoad(older);
    EXPECT_EQ(terrain.getGroundHeight(50.0f, 50.0f), 100.0f * 0.625f);

    std::vector<uint8_t> shortCount = save.bytes();
    // The count 400 is 0x0190 and 399 is 0x018F, stored low byte first. Its four bytes stand
    // directly before the 400 heights.
    shortCount[save.bytes().size() - 400 - 4] = 0x8F; // 399 cells
    shortCount[save.bytes().size() - 400 - 3] = 0x01;
    EXPECT_EQ(thrownSaveCode([&] { freshLoad(shortCount); }), SAVE_CODE_INVALID_DATA);
}

} // namespace

namespace {

// A map with a "WaveGuide1" waypoint switches on the water grid its name is listed for: a surface
// at the grid's placed height, whose timed changes save under the grid's own id.
TEST_F(TerrainLogicTest, WaterGridOfAListedMapIsALogicSurface)
{
    // The map's setting is found by name, not by position: this one stands in the second slot.
    WaterGridSetting& grid = global.vertexWater[1];
    // The map is loaded as "grid.map", so neither the folder nor the case of the listed name takes
    // part in the match.
    grid.availableMaps = "Maps\\Grid.map";
    grid.zPosition = 30.0f;
    grid.xGridCells = 10;
    grid.yGridCells = 10;
    // Ten cells of 10 units give a surface 100 units long on each side, so x 50 is under the grid
    // and x 150 is beyond it.
    grid.gridSize = 10.0f;
    MapWriter map = SampleMaps::flat64(); // ground 12.5
    map.addWaypoint({"WaveGuide1", 10.0f, 10.0f, {}, false});
    load(map, "grid.map");
    EXPECT_TRUE(terrain.isWaterGridEnabled());
    EXPECT_EQ(client.calls.back(), "gridOn");
    // The client learns the grid's height before the grid is switched on.
    EXPECT_EQ(client.calls[client.calls.size() - 2], "waterGrid 30");
    float water = 0.0f;
    EXPECT_TRUE(terrain.isUnderwater(50.0f, 50.0f, &water, nullptr));
    EXPECT_EQ(water, 30.0f);
    EXPECT_EQ(terrain.getWaterHandle(50.0f, 50.0f), TerrainLogic::waterGridHandle());
    EXPECT_FALSE(terrain.isUnderwater(150.0f, 50.0f, nullptr, nullptr));

    // Left unfinished on purpose: no update runs, so the change is still pending when it is saved.
    terrain.changeWaterHeightOverTime(TerrainLogic::waterGridHandle(), 0.0f, 1.0f, 0.0f);
    RecordingXfer save;
    terrain.xfer(save);
    reloadWithSave("grid.map", save.bytes());
    // reloadWithSave stops after the block is read. Starting the map afterwards, as a loaded game
    // does, must not drop the restored change.
    terrain.newMap(true);
    ASSERT_EQ(terrain.getNumWaterChanges(), 1);
    // The grid's handle is shared and not tied to a trigger, so here the pointer itself can be
    // compared.
    EXPECT_EQ(terrain.getWaterChange(0).waterHandle, TerrainLogic::waterGridHandle());
}

// --- Bridges over the "bridge-river" map: a road deck at z 20 from x 150 to 250 across y 180..220
// (the river bed is at 0, the banks at 12.5), and the landmark "StoneSpan" with its towers.

class BridgeTest : public TerrainLogicTest {
public:
    // The test behaviours are registered before the definitions are read, since the definitions
    // refer to them by name.
    BridgeTest()
    {
        registerBridgeTestModules(harness.modules);
        // "GenericBridge" is the type that gives a road bridge its object; without it such a
        // bridge is built but has none. The landmark and its tower carry sizes because deck and
        // tower positions are worked out from them.
        harness.load("Object GenericBridge\n"
                     "  KindOf = BRIDGE\n"
                     "  Body = ActiveBody ModuleTag_Body\n  End\n"
                     "  Behavior = TestBridgeBehavior ModuleTag_Bridge\n  End\n"
                     "End\n"
                     "Object StoneSpan\n"
                     "  KindOf = BRIDGE LANDMARK_BRIDGE\n"
                     "  Geometry = BOX\n  GeometryMajorRadius = 50\n  GeometryMinorRadius = 20\n"
                     "  Body = ActiveBody ModuleTag_Body\n  End\n"
                     "  Behavior = TestBridgeBehavior ModuleTag_Bridge\n  End\n"
                     "End\n"
                     "Object StoneTower\n"
                     "  KindOf = BRIDGE_TOWER\n"
                     "  Geometry = CYLINDER\n  GeometryMajorRadius = 8\n"
                     "  Body = ActiveBody ModuleTag_Body\n  End\n"
                     "  Behavior = TestBridgeTowerBehavior ModuleTag_Tower\n  End\n"
                     "End\n");
        // The map has a road bridge of its own, but no road collection lists its type at this
        // point. The tests therefore start without bridges, and the first one they add gets layer
        // 2.
        load(SampleMaps::bridgeRiver());
    }

    // A flat deck going east, 100 long and 40 wide, centred on y. Facing that way the left side
    // has the larger y. It is static and public because a test outside this fixture uses it too.
    static BridgeInfo roadDeck(float y)
    {
        BridgeInfo info;
        info.from = {150.0f, y, 20.0f};
        info.to = {250.0f, y, 20.0f};
        info.bridgeWidth = 40.0f;
        info.fromLeft = {150.0f, y + 20.0f, 20.0f};
        info.fromRight = {150.0f, y - 20.0f, 20.0f};
        info.toLeft = {250.0f, y + 20.0f, 20.0f};
        info.toRight = {250.0f, y - 20.0f, 20.0f};
        return info;
    }
    // Both height and layer are set by hand, which lets a test place a unit above, on or under a
    // deck without moving it there.
    Object* unitAt(float x, float y, float z, int32_t layer)
    {
        Object* unit = harness.create("Tank");
        unit->setPosition({x, y, z});
        unit->setLayer(layer);
        return unit;
    }
    // A bridge holds its object by id, so this gives null once the object is gone or if there
    // never was one.
    Object* bridgeObject(const Bridge& bridge) { return harness.logic.findObjectByID(bridge.getInfo().bridgeObjectID); }
    static RecordingBody& body(Object& object) { return *dynamic_cast<RecordingBody*>(object.getBodyModule()); }
};

// Two bridges show how layers and the list are ordered; the rest checks queries against the deck
// from x 150 to 250 at z 20.
TEST_F(BridgeTest, RoadBridgeGetsItsObjectLayerAndDeck)
{
    terrain.addBridgeToLogic(roadDeck(200.0f), nullptr, "WoodBridge");
    terrain.addBridgeToLogic(roadDeck(100.0f), nullptr, "WoodBridge");
    const Bridge* second = terrain.getFirstBridge();
    const Bridge* first = second->getNext();
    // Bridge layers count up from 2 in the order of adding, while the list holds the newest bridge
    // first.
    EXPECT_EQ(first->getLayer(), 2);
    EXPECT_EQ(second->getLayer(), 3);
    EXPECT_EQ(first->getTemplateName(), AsciiString("WoodBridge"));
    Object* object = bridgeObject(*first);
    ASSERT_NE(object, nullptr);
    // The object stands in the middle of the deck: halfway between x 150 and 250.
    EXPECT_EQ(*object->getPosition(), (Coord3D{200.0f, 200.0f, 20.0f}));
    EXPECT_EQ(object->getOrientation(), 0.0f);

    // Layers: 5 below the deck is the deck by nearness but never a destination.
    EXPECT_EQ(terrain.layerClosestToHeight({200.0f, 200.0f, 15.0f}), 2);
    EXPECT_EQ(terrain.chooseLayerAtDestination({200.0f, 200.0f, 15.0f}, false), LAYER_GROUND);
    EXPECT_EQ(terrain.chooseLayerAtDestination({200.0f, 200.0f, 21.0f}, false), 2);
    EXPECT_EQ(terrain.getLayerHeight(200.0f, 200.0f, 2), 20.0f);
    EXPECT_EQ(terrain.getLayerHeight(200.0f, 250.0f, 2), 0.0f);     // off the deck: the river bed
    // The z of 0 lies far below the deck, so only x and y decide here.
    EXPECT_EQ(terrain.findBridgeAt({250.0f, 220.0f, 0.0f}), first); // corners belong to the deck
    EXPECT_EQ(terrain.findBridgeAt({250.1f, 200.0f, 0.0f}), nullptr);

    Coord3D a, b;
    terrain.getBridgeAttackPoints(*object, a, b);
    // Each point lies on the centre line, 20 units in from its end: 150 + 20 and 250 - 20.
    EXPECT_EQ(a, (Coord3D{170.0f, 200.0f, 20.0f}));
    EXPECT_EQ(b, (Coord3D{230.0f, 200.0f, 20.0f}));
    Object* tank = unitAt(10.0f, 10.0f, 12.5f, LAYER_GROUND);
    // For an object that is not a bridge both points are its own position.
    terrain.getBridgeAttackPoints(*tank, a, b);
    EXPECT_EQ(a, *tank->getPosition());
    EXPECT_EQ(b, *tank->getPosition());

    Coord3D crossing;
    // The segment drops straight from 120 to -80 and meets the deck at z 20, halfway along.
    terrain.findBridgeCrossedBySegment({200.0f, 190.0f, 120.0f}, {200.0f, 190.0f, -80.0f}, crossing);
    EXPECT_EQ(crossing, (Coord3D{200.0f, 190.0f, 20.0f}));
}

TEST_F(BridgeTest, UnitsInteractWithinTenUnitsOfTheDeckOrOnItsEndLines)
{
    terrain.addBridgeToLogic(roadDeck(200.0f), nullptr, "WoodBridge");
    struct Case {
        Coord3D position;
        bool layer;
        bool end;
    };
    // The outcomes need a unit that reaches at least 4 but less than 10 units from its centre:
    // from x 146 it must touch the line at 150, from 140 it must not.
    const Case cases[] = {
        {{200.0f, 200.0f, 30.0f}, true, false},   // 10 above
        {{200.0f, 200.0f, 10.0f}, true, false},   // 10 below
        {{200.0f, 200.0f, 30.01f}, false, false}, // 10.01 above
        {{146.0f, 200.0f, 20.0f}, true, true},    // off the deck, its square on the start line
        {{253.0f, 200.0f, 20.0f}, true, true},    // and on the end line
        {{140.0f, 200.0f, 20.0f}, false, false},  // too far out
        {{150.0f, 222.0f, 20.0f}, false, false},  // beside the end line's shortened part
    };
    for (const Case& c : cases) {
        Object* unit = unitAt(c.position.x, c.position.y, c.position.z, 2);
        EXPECT_EQ(terrain.objectInteractsWithBridgeLayer(*unit, 2, true), c.layer)
            << c.position.x << " " << c.position.z;
        EXPECT_EQ(terrain.objectInteractsWithBridgeEnd(*unit, 2), c.end) << c.position.x << " " << c.position.z;
        // The deck's rule holds for its own layer alone: the ground is not a bridge layer, and no
        // bridge owns layer 3.
        EXPECT_FALSE(terrain.objectInteractsWithBridgeLayer(*unit, LAYER_GROUND, true));
        EXPECT_FALSE(terrain.objectInteractsWithBridgeLayer(*unit, 3, true));
    }
}

// Damage states are polled: the test sets the state on the body and updateBridgeDamageStates
// compares it with the last one seen. Only the step into rubble closes the layer and kills.
TEST_F(BridgeTest, RubbleClosesTheLayerAndKillsWhatStandsOnItsDeckAndEnds)
{
    terrain.addBridgeToLogic(roadDeck(200.0f), nullptr, "WoodBridge");
    Object* bridge = bridgeObject(*terrain.getFirstBridge());
    Object* onDeck = unitAt(200.0f, 200.0f, 20.0f, 2);
    Object* onEnd = unitAt(146.0f, 200.0f, 20.0f, 2);
    // Directly below the deck but on the ground layer, 20 units down, so the fall does not concern
    // it.
    Object* under = unitAt(200.0f, 200.0f, 0.0f, LAYER_GROUND);
    // 10.01 above the deck, just past the limit of 10, so it survives although its layer is the
    // bridge's.
    Object* above = unitAt(200.0f, 200.0f, 30.01f, 2);

    body(*bridge).damageState = BODY_REALLYDAMAGED;
    terrain.updateBridgeDamageStates();
    EXPECT_FALSE(terrain.bridgeJustBroke(bridge));
    EXPECT_FALSE(terrain.bridgeJustRepaired(bridge));
    // A worse state that is not rubble sets the general change flag, but counts neither as broken
    // nor as repaired.
    EXPECT_TRUE(terrain.bridgeDamageStatesChanged());

    body(*bridge).damageState = BODY_RUBBLE;
    terrain.updateBridgeDamageStates();
    EXPECT_TRUE(terrain.bridgeJustBroke(bridge));
    EXPECT_EQ(ai.pathfinder.bridgeCalls, std::vector<std::string>{"close 2"});
    for (Object* fallen : {onDeck, onEnd}) {
        ASSERT_EQ(body(*fallen).damageTaken.size(), 1u);
        // The victim is named as the source of its own damage, so the kill is not credited to the
        // bridge.
        const DamageInfoInput& hit = body(*fallen).damageTaken[0].in;
        EXPECT_EQ(hit.damageType, DAMAGE_FALLING);
        EXPECT_EQ(hit.deathType, DEATH_SPLATTED);
        EXPECT_EQ(hit.amount, 1000000.0f);
        EXPECT_EQ(hit.sourceID, fallen->getID());
    }
    EXPECT_TRUE(body(*under).damageTaken.empty());
    EXPECT_TRUE(body(*above).damageTaken.empty());
    // A broken deck is no destination and no layer to stand on.
    EXPECT_EQ(terrain.chooseLayerAtDestination({200.0f, 200.0f, 21.0f}, true), LAYER_GROUND);
    EXPECT_FALSE(terrain.objectInteractsWithBridgeLayer(*onDeck, 2, true));

    // The two flags end at different times: update clears the general change flag, while the
    // broken flag lasts until the next comparison of states.
    terrain.update();
    EXPECT_FALSE(terrain.bridgeDamageStatesChanged());
    terrain.updateBridgeDamageStates(); // no change: the flag of the break is cleared
    EXPECT_FALSE(terrain.bridgeJustBroke(bridge));
}

// Both passes break and repair the same bridge; they differ only in whether its scaffold still
// stands at the moment of repair.
TEST_F(BridgeTest, ABridgeBackFromRubbleOpensItsLayerOnlyWithoutItsScaffold)
{
    for (const bool scaffold : {true, false}) {
        terrain.reset();
        // Resetting the terrain does not empty the fake pathfinder, so its bridges and calls are
        // cleared here; otherwise the second pass would also see those of the first.
        ai.pathfinder.bridges.clear();
        ai.pathfinder.bridgeCalls.clear();
        terrain.addBridgeToLogic(roadDeck(200.0f), nullptr, "WoodBridge");
        Object* bridge = bridgeObject(*terrain.getFirstBridge());
        body(*bridge).damageState = BODY_RUBBLE;
        terrain.updateBridgeDamageStates();
        dynamic_cast<TestBridgeBehavior*>(bridge->findBridgeBehaviorInterface())->scaffold = scaffold;
        // Any state better than rubble is enough; the bridge does not have to be pristine to count
        // as repaired.
        body(*bridge).damageState = BODY_DAMAGED;
        terrain.updateBridgeDamageStates();
        EXPECT_TRUE(terrain.bridgeJustRepaired(bridge));
        // With the scaffold up the bridge is reported as repaired, yet its layer stays closed.
        const std::vector<std::string> expected =
            scaffold ? std::vector<std::string>{"close 2"} : std::vector<std::string>{"close 2", "open 2"};
        EXPECT_EQ(ai.pathfinder.bridgeCalls, expected) << scaffold;
    }
}

// After a load, bridges are matched against the objects that exist. One without an object leaves
// the list and its layer is closed.
TEST_F(BridgeTest, ABridgeWhoseObjectIsGoneIsDeletedAfterALoad)
{
    terrain.addBridgeToLogic(roadDeck(200.0f), nullptr, "WoodBridge");
    terrain.addBridgeToLogic(roadDeck(100.0f), nullptr, "WoodBridge");
    // The newest bridge, on layer 3. The next one in the list is the older bridge on layer 2,
    // which loses its object.
    Bridge* kept = terrain.getFirstBridge();
    harness.logic.destroyObject(bridgeObject(*kept->getNext()));
    // destroyObject only marks the object; it is gone from the logic once the destroy list has
    // been worked off.
    harness.logic.processDestroyList();
    terrain.loadPostProcess();
    EXPECT_EQ(terrain.getFirstBridge(), kept);
    EXPECT_EQ(kept->getNext(), nullptr);
    EXPECT_EQ(ai.pathfinder.bridgeCalls, std::vector<std::string>{"close 2"});
}

// The plain fixture does not define "GenericBridge", so the bridge gets a layer and a deck but no
// object, and each step must cope with the missing id.
TEST_F(TerrainLogicTest, ARoadBridgeWithoutTheGenericTypeHasNoObjectAndGoesAfterALoad)
{
    load(SampleMaps::bridgeRiver());
    terrain.addBridgeToLogic(BridgeTest::roadDeck(200.0f), nullptr, "WoodBridge");
    const Bridge* bridge = terrain.getFirstBridge();
    EXPECT_EQ(bridge->getInfo().bridgeObjectID, INVALID_ID);
    EXPECT_EQ(bridge->getLayer(), 2);
    terrain.updateBridgeDamageStates();
    // Without a body to ask, the state stays as it was at the start and the bridge cannot break.
    EXPECT_EQ(bridge->getInfo().curDamageState, BODY_PRISTINE);
    EXPECT_FALSE(terrain.bridgeJustBroke(nullptr));
    terrain.loadPostProcess();
    EXPECT_EQ(terrain.getFirstBridge(), nullptr);
    EXPECT_EQ(ai.pathfinder.bridgeCalls, std::vector<std::string>{"close 2"});
}

// The road collection listing one bridge type while it exists.
class ListedBridgeType {
public:
    // The former pointer is saved in the initializer list, before the body redirects it; the
    // destructor puts it back.
    ListedBridgeType(const char* name, float scale) : m_previous(TheTerrainRoads)
    {
        TheTerrainRoads = &m_roads;
        m_roads.newBridge(name)->bridgeScale = scale;
    }
    ~ListedBridgeType() { TheTerrainRoads = m_previous; }
    // The global points at this object's own member and each destructor restores it, so a second
    // copy would upset both.
    ListedBridgeType(const ListedBridgeType&) = delete;
    ListedBridgeType& operator=(const ListedBridgeType&) = delete;

private:
    TerrainRoadCollection m_roads;
    TerrainRoadCollection* m_previous;
};

// Every peer builds the map's road bridge from the map alone: no terrain client takes part.
TEST_F(BridgeTest, TheMapsRoadBridgeIsBuiltFromItsPointsWithoutADisplay)
{
    const ListedBridgeType wood("WoodBridge", 2.0f);
    // The fixture has already loaded the map without a known bridge type. Loading it again, now
    // that the type is listed, is what builds the bridge.
    terrain.reset();
    ai.pathfinder.bridges.clear();
    // Must come before the load, as the point is that the bridge is built with no client present.
    terrain.setClient(nullptr);
    load(SampleMaps::bridgeRiver());
    terrain.setClient(&client);

    const Bridge* bridge = terrain.getFirstBridge();
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->getNext(), nullptr);
    EXPECT_EQ(bridge->getTemplateName(), AsciiString("WoodBridge"));
    EXPECT_EQ(bridge->getLayer(), 2);
    const BridgeInfo& info = bridge->getInfo();
    // Both points a quarter unit above the banks (12.5); the deck 40 model units wide times the
    // type's scale, its left side to the left of the way from the first point to the second.
    EXPECT_EQ(info.from, (Coord3D{140.0f, 100.0f, 12.75f}));
    EXPECT_EQ(info.to, (Coord3D{260.0f, 100.0f, 12.75f}));
    // 40 model units times the scale of 2. Half of that, 40, lies on each side of the centre line
    // at y 100, which gives the corners at 140 and 60.
    EXPECT_EQ(info.bridgeWidth, 80.0f);
    EXPECT_EQ(info.fromLeft, (Coord3D{140.0f, 140.0f, 12.75f}));
    EXPECT_EQ(info.fromRight, (Coord3D{140.0f, 60.0f, 12.75f}));
    EXPECT_EQ(info.toLeft, (Coord3D{260.0f, 140.0f, 12.75f}));
    EXPECT_EQ(info.toRight, (Coord3D{260.0f, 60.0f, 12.75f}));
    EXPECT_EQ(info.bridgeIndex, 0);
    Object* object = bridgeObject(*bridge);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(*object->getPosition(), (Coord3D{200.0f, 100.0f, 12.75f}));
    EXPECT_EQ(terrain.getLayerHeight(200.0f, 100.0f, 2), 12.75f) << "the deck over the river bed";
    // y 139 is one unit inside the wide deck's edge at 140.
    EXPECT_EQ(terrain.findBridgeAt({200.0f, 139.0f, 0.0f}), bridge);
}

// The deck comes from the bridge type's model when the program's source answers, else it is the
// stand-in 40 model units wide, with one log line.
TEST_F(BridgeTest, TheDeckComesFromTheModelSourceOrTheStandIn)
{
    // A model source that can be told to decline, so both branches are tested with the same map
    // and bridge type.
    struct NarrowDecks : BridgeGeometrySource {
        bool answer = true;
        bool bridgeGeometry(const AsciiString&, const Coord3D& start, const Coord3D& end,
                            BridgeInfo& info) const override
        {
            // The model's cross section runs from -5 to 15 and is scaled by 2, giving a width of
            // 40 that is not centred: the left edge is 30 from the line at y 130, the right edge
            // 10 from it at y 90.
            if (answer)
                info = roadBridgeDeck(start, end, -5.0f, 15.0f, 2.0f);
            return answer;
        }
    } decks;
    const ListedBridgeType wood("WoodBridge", 2.0f);
    const BridgeGeometrySource* const previous = TheBridgeGeometrySource;
    TheBridgeGeometrySource = &decks;
    const char* const standIn =
        "Bridge type \"WoodBridge\" has no model with a left end piece; its deck is 40 model units wide";
    for (const bool answer : {true, false}) {
        // The log keeps lines from earlier passes and tests, so only the difference in the count
        // is checked.
        const size_t before = Log_Lines_Containing(standIn);
        decks.answer = answer;
        terrain.reset();
        ai.pathfinder.bridges.clear();
        load(SampleMaps::bridgeRiver());
        ASSERT_NE(terrain.getFirstBridge(), nullptr);
        const BridgeInfo& info = terrain.getFirstBridge()->getInfo();
        EXPECT_EQ(info.bridgeWidth, answer ? 40.0f : 80.0f);
        EXPECT_EQ(info.fromLeft, answer ? (Coord3D{140.0f, 130.0f, 12.75f}) : (Coord3D{140.0f, 140.0f, 12.75f}));
        EXPECT_EQ(info.toRight, answer ? (Coord3D{260.0f, 90.0f, 12.75f}) : (Coord3D{260.0f, 60.0f, 12.75f}));
        EXPECT_EQ(info.bridgeIndex, 0);
        EXPECT_EQ(Log_Lines_Containing(standIn), before + (answer ? 0u : 1u));
    }
    // The source lives on this test's stack, so the global must not point at it after the return.
    TheBridgeGeometrySource = previous;
}

// Pairing happens when the map is read, the check for a listed type when bridges are built. The
// test looks at both stages by loading the same file as a query and then for play.
TEST_F(TerrainLogicTest, OnlyAListedTypesPairOfBridgePointsMakesARoadBridge)
{
    const ListedBridgeType wood("WoodBridge", 1.0f);
    MapWriter map = SampleMaps::flat64();
    map.addRoadBridge("WoodBridge", 100.0f, 100.0f, 100.0f, 200.0f);
    map.addRoadBridge("NoSuchBridge", 300.0f, 100.0f, 300.0f, 200.0f);
    // A start point whose next object is not an end point pairs with nothing.
    map.addObject({"WoodBridge", {500.0f, 100.0f, 0.0f}, 0.0f, MapObject::FILE_FLAG_BRIDGE_POINT1, {}});
    // The object in between breaks the pair: an end point counts only when it directly follows its
    // start.
    map.addObject({"Tank", {500.0f, 150.0f, 0.0f}, 0.0f, 0, {}});
    map.addObject({"WoodBridge", {500.0f, 200.0f, 0.0f}, 0.0f, MapObject::FILE_FLAG_BRIDGE_POINT2, {}});
    ASSERT_TRUE(map.writeFile(folder.path("points.map")));

    ASSERT_TRUE(terrain.loadMap("points.map", true));
    // The two adjacent pairs, the one of an unlisted type included; the interrupted pair is
    // missing already at this stage.
    ASSERT_EQ(terrain.getHeightMap()->getRoadBridges().size(), 2u);
    EXPECT_EQ(terrain.getHeightMap()->getRoadBridges()[1].typeName, AsciiString("NoSuchBridge"));
    EXPECT_EQ(terrain.getFirstBridge(), nullptr) << "a map query builds no bridges";

    terrain.reset();
    ASSERT_TRUE(terrain.loadMap("points.map", false));
    const Bridge* bridge = terrain.getFirstBridge();
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->getNext(), nullptr);
    // Going north, the left side lies to the west.
    EXPECT_EQ(bridge->getInfo().fromLeft, (Coord3D{80.0f, 100.0f, 12.75f}));
    // At scale 1 the deck is 40 wide, so its sides lie 20 west and east of x 100: 80 and 120.
    EXPECT_EQ(bridge->getInfo().toRight, (Coord3D{120.0f, 200.0f, 12.75f}));
}

// A landmark is an object placed on the map, so here the deck comes from the object's geometry and
// not from a pair of points.
TEST_F(BridgeTest, LandmarkBridgeSpansItsGeometryAndRaisesItsTowers)
{
    TerrainRoadCollection roads;
    TerrainRoadCollection* previousRoads = TheTerrainRoads;
    TheTerrainRoads = &roads;
    // The towers are looked up under the landmark's own type name, so this entry has to be called
    // "StoneSpan" too.
    TerrainRoadType* type = roads.newBridge("StoneSpan");
    // The second tower's type does not exist: it is skipped and the radius of the first kept.
    type->towerObjectName[0] = "StoneTower";
    type->towerObjectName[1] = "NoSuchTower";
    type->towerObjectName[2] = "StoneTower";
    type->towerObjectName[3] = "StoneTower";
    Object* span = harness.create("StoneSpan");
    span->setPosition({200.0f, 300.0f, 12.5f});
    // Set before the bridge is added, because the towers take over this property when they are
    // made.
    body(*span).indestructible = true;
    terrain.addLandmarkBridgeToLogic(*span);
    TheTerrainRoads = previousRoads;

    const BridgeInfo& info = terrain.getFirstBridge()->getInfo();
    EXPECT_EQ(terrain.getFirstBridge()->getTemplateName(), AsciiString("StoneSpan"));
    EXPECT_EQ(info.bridgeWidth, 40.0f);
    // The box reaches 50 along and 20 across from (200, 300), so the deck runs from x 150 to 250
    // and y 280 to 320.
    EXPECT_EQ(info.fromLeft, (Coord3D{150.0f, 320.0f, 12.5f}));
    EXPECT_EQ(info.toRight, (Coord3D{250.0f, 280.0f, 12.5f}));
    EXPECT_EQ(info.from, (Coord3D{150.0f, 300.0f, 12.5f}));
    EXPECT_EQ(info.bridgeObjectID, span->getID());
    // A skipped tower leaves its slot invalid and does not move the later ones up, so an index
    // keeps standing for the same corner.
    EXPECT_EQ(info.towerObjectID[1], INVALID_ID);
    const auto* behavior = dynamic_cast<const TestBridgeBehavior*>(span->findBridgeBehaviorInterface());
    // Each tower stands outside its corner by its own radius of 8: 320 + 8 = 328 and 280 - 8 =
    // 272. Those at the start end face back along the bridge's axis (PI), those at the far end
    // face forward (0).
    const struct {
        int32_t index;
        Coord3D position;
        float facing;
    } towers[] = {
        {0, {150.0f, 328.0f, 12.5f}, PI}, {2, {250.0f, 328.0f, 12.5f}, 0.0f}, {3, {250.0f, 272.0f, 12.5f}, 0.0f}};
    for (const auto& expected : towers) {
        Object* tower = harness.logic.findObjectByID(info.towerObjectID[expected.index]);
        ASSERT_NE(tower, nullptr) << expected.index;
        EXPECT_EQ(*tower->getPosition(), expected.position) << expected.index;
        EXPECT_NEAR(tower->getOrientation(), expected.facing, 1e-5f) << expected.index;
        EXPECT_EQ(tower->getTeam(), span->getTeam());
        EXPECT_TRUE(body(*tower).indestructible);
        const auto* towerBehavior = dynamic_cast<const TestBridgeTowerBehavior*>(tower->findBridgeTowerInterface());
        // The link runs both ways by id: the tower knows its bridge and corner, and the bridge
        // knows the tower at each index.
        EXPECT_EQ(towerBehavior->bridgeID, span->getID());
        EXPECT_EQ(towerBehavior->towerType, expected.index);
        EXPECT_EQ(behavior->towers[expected.index], tower->getID());
    }
}

} // namespace

namespace {

// Engine-log lines written after this is made (the log keeps only its recent lines, so a marker
// line sets the start).
class LogSince {
public:
    // The marker is written on construction, so it must be made before the action whose lines are
    // wanted, and its text must differ from that of other recent lines.
    explicit LogSince(std::string marker) : m_marker(std::move(marker))
    {
        logText(LogCategory::Logic, LogLevel::Info, m_marker);
    }
    // The later lines that hold `text`.
    std::vector<std::string> linesWith(const std::string& text) const
    {
        const std::vector<std::string> recent = theEngineLog().recentLines();
        std::vector<std::string> found;
        // Walks from the newest line back to the marker, which is itself left out. If the marker
        // has already dropped out of the log, all the lines still kept are searched.
        for (auto line = recent.rbegin(); line != recent.rend() && line->find(m_marker) == std::string::npos; ++line)
            if (line->find(text) != std::string::npos)
                found.insert(found.begin(), *line);
        return found;
    }

private:
    std::string m_marker;
};

// The sample map's texture classes name the sample data's terrain types. The answers are the logic's
// own, the same with a terrain client (a window) and without one; the map load logs its time of day
// and the cells that restrict construction in one line.
TEST_F(TerrainLogicTest, TerrainTypesComeFromTheMapsTextureClasses)
{
    // The sample definitions are read from the source tree, so the test needs this variable and
    // fails at once without it.
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    TerrainTypeCollection types;
    // Creating the collection is enough to register it; the definitions loaded next go into it.
    ASSERT_EQ(TheTerrainTypes, &types);
    for (const char* file : {"Default/Terrain.ini", "Terrain.ini"})
        ASSERT_EQ(loadDefinitions(readFileText(std::string(source) + "/SampleData/Data/INI/" + file)), "") << file;
    const TerrainType* meadow = types.findTerrain("SampleMeadow");
    const TerrainType* scree = types.findTerrain("SampleScree");
    ASSERT_NE(scree, nullptr);
    ASSERT_TRUE(scree->getRestrictConstruction());

    // The same checks run with and without a client, since terrain types must not depend on a
    // display.
    for (const bool window : {true, false}) {
        terrain.reset();
        terrain.setClient(window ? &client : nullptr);
        // The pass is part of the marker (window 1, then window 0), so the second search stops at
        // its own load.
        const LogSince log("-- ridge load, window " + std::to_string(window));
        ASSERT_TRUE(SampleMaps::ridgeLake().writeFile(folder.path("ridge.map")));
        ASSERT_TRUE(terrain.loadMap("ridge.map", false));
        EXPECT_EQ(terrain.getTerrainTypeAt(185.0f, 300.0f), scree) << window;  // the ridge: 2 x 44 cells
        EXPECT_EQ(terrain.getTerrainTypeAt(185.0f, 175.0f), meadow) << window; // its gap
        EXPECT_EQ(terrain.getTerrainTypeAt(50.0f, 50.0f), types.findTerrain("SampleShingle")) << window;
        // Both coordinates are far off the map and are moved to its nearest cells, so the answer
        // is a type and not null.
        EXPECT_EQ(terrain.getTerrainTypeAt(-1000.0f, 1e9f), meadow) << window; // clamped into the map
        const std::vector<std::string> mapLines = log.linesWith("time of day");
        ASSERT_EQ(mapLines.size(), 1u) << window;
        // The ridge is the part made of the restricting type: 2 x 44 = 88 cells.
        EXPECT_NE(mapLines[0].find("time of day 2, 88 cells restrict construction"), std::string::npos) << mapLines[0];
    }
    // The last pass left the terrain without a client.
    terrain.setClient(&client);
}

// A time of day outside 1..4 leaves the current one and is logged once.
TEST_F(TerrainLogicTest, AnOddTimeOfDayIsLoggedOnceAndIgnored)
{
    // Set before the load, so the check below can tell a kept value from one written by the map.
    global.timeOfDay = TIME_OF_DAY_EVENING;
    MapWriter odd = SampleMaps::flat64();
    odd.setGlobalLighting(2, 99);
    const LogSince log("-- odd time of day");
    load(odd, "odd.map");
    EXPECT_EQ(global.timeOfDay, TIME_OF_DAY_EVENING);
    // One line is expected for the entire load, newMap included.
    const std::vector<std::string> lines = log.linesWith(" 99 ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("time of day 99 is not 1 to 4"), std::string::npos) << lines[0];
}

} // namespace
