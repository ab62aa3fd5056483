// The dam-break wave: its front, its path along "WaveGuide1", what it hits and its save.

#include "GameEngine/GameLogic/Object/Update/WaveGuideUpdate.h"
#include "GameEngine/Common/INI/TerrainRoads.h"
#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Map/Bridge.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/GameEngine/Common/Thing/ModuleTestSupport.h"
#include "Tests/Support/LoadedMapTerrain.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/TerrainFakes.h"
#include "Tests/Support/ThrownErrorCode.h"
#include "Tools/MapWriter/SampleMaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using Tests::DamageTestHarness;

// The extra fields come after the standard ones, so a field repeated there replaces the first
// value: "LinearWaveSpacing = 0" wins over the 10 above it. Each line needs its own newline, as
// the block's End follows directly.
std::string waveType(const char* fields)
{
    return std::string("Object Wave\n  KindOf = WAVEGUIDE\n  Behavior = WaveGuideUpdate ModuleTag_Wave\n"
                       "    YSize = 100\n    LinearWaveSpacing = 10\n    PreferredHeight = 10\n    DamageRadius = 8\n"
                       "    DamageAmount = 30\n    RandomSplashSound = Splash\n") +
           fields +
           "  End\nEnd\n"
           "Object Victim\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n";
}

// Whether the object has left the game (or is about to).
bool objectRemoved(const DamageTestHarness& harness, ObjectID id)
{
    // Takes an id rather than a pointer, because the object may be gone altogether. One that is
    // destroyed but not yet taken out of the game is still found, so its status is checked too.
    const Object* found = harness.logic.findObjectByID(id);
    return found == nullptr || found->testStatus(OBJECT_STATUS_DESTROYED);
}

// A wave without a map: the terrain has only the waypoints and bridges a test adds. These are
// added before start, because the wave looks for its path once it is let go.
struct WaveWorld {
    explicit WaveWorld(const char* fields = "")
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(waveType(fields));
        harness.terrain.setClient(&terrainClient);
    }
    // The recorder is declared after the harness and so is destroyed before it. Detaching it here
    // keeps the terrain from holding a pointer to a dead object.
    ~WaveWorld() { harness.terrain.setClient(nullptr); }
    Waypoint* addWaypoint(int32_t id, const char* name, float x, float y)
    {
        // Builds the same kind of object a map would supply, so the terrain reads id and name from
        // its properties. The id must be unique, since the new waypoint is fetched back by it.
        NameKeyDictionary properties;
        properties.setInt(TheNameKeyGenerator->nameToKey("waypointID"), id);
        properties.setAsciiString(TheNameKeyGenerator->nameToKey("waypointName"), AsciiString(name));
        MapObject object({x, y, 0.0f}, AsciiString("*Waypoints/Waypoint"), 0.0f, 0, properties, nullptr);
        harness.terrain.addWaypoint(object);
        return harness.terrain.getWaypointByID(id);
    }
    // The wave at the origin, enabled after its first update disabled it.
    void start()
    {
        wave = harness.place("Wave", -1, {});
        // The id is kept beside the pointer because it can still be looked up after the wave has
        // been removed.
        waveId = wave->getID();
        module = DamageTestHarness::module<WaveGuideUpdate>(wave);
        harness.runFrame();
        harness.runFrame();
        // A fatal check needs a function that returns void, which is one reason this is a separate
        // step and not part of the constructor.
        ASSERT_TRUE(wave->isDisabledByType(DISABLED_DEFAULT)) << "the wave waits for a dam to break";
        // Lifts the same kind of disabling the update put on, as a breaking dam would. The front
        // is built in the frames that follow, not here.
        wave->clearDisabled(DISABLED_DEFAULT);
    }
    bool waveRemoved() const { return objectRemoved(harness, waveId); }
    void run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            harness.runFrame();
        // Calls to the client, such as the water pushes, wait in the queue, so the recorder is
        // complete only after this.
        harness.queue.flush();
    }
    DamageTestHarness harness;
    Tests::RecordingTerrainClient terrainClient;
    Object* wave = nullptr;
    ObjectID waveId = INVALID_ID;
    WaveGuideUpdate* module = nullptr;
};

TEST(WaveGuideUpdateTest, TheFrontSpansYSizeBentBackAndAWaveWithoutAPathStands)
{
    struct Case {
        const char* fields;
        int32_t points;
        float firstX;
        float firstY;
        float lastY;
    };
    // A YSize of 100 at a spacing of 10 gives 10 points from -50 to -50 + 9 * 10 = 40, so the far
    // edge at 50 gets none. Bending moves the outer point back in x and leaves y alone. With a
    // spacing of 0 the count stops at its limit of 64 and every point stays at -50.
    const Case cases[] = {
        {"", 10, 0.0f, -50.0f, 40.0f},
        {"    WaveBendMagnitude = 100\n", 10, -25.0f, -50.0f, 40.0f},
        {"    LinearWaveSpacing = 0\n", 64, 0.0f, -50.0f, -50.0f}, // 64 copies of one point
    };
    for (const Case& c : cases) {
        WaveWorld world(c.fields);
        world.start();
        const Coord3D before = *world.wave->getPosition();
        world.run(5);
        ASSERT_TRUE(world.module->isFrontBuilt()) << c.fields;
        // Must hold before the points are read, as the last index below is taken from the expected
        // count.
        ASSERT_EQ(world.module->getPointCount(), c.points) << c.fields;
        EXPECT_FLOAT_EQ(world.module->getFrontPoint(0).x, c.firstX) << c.fields;
        EXPECT_FLOAT_EQ(world.module->getFrontPoint(0).y, c.firstY) << c.fields;
        EXPECT_FLOAT_EQ(world.module->getFrontPoint(c.points - 1).y, c.lastY) << c.fields;
        ASSERT_FALSE(world.waveRemoved()) << "no path: the wave stands";
        EXPECT_FLOAT_EQ(world.wave->getPosition()->x, before.x);
        // At least one push for each point is required, not an exact number, because the wave goes
        // on pushing in each frame it runs.
        EXPECT_GE(world.terrainClient.waterPushes.size(), static_cast<size_t>(c.points))
            << "every point pushes the water";
    }
}

TEST(WaveGuideUpdateTest, APathThatBranchesOrStopsAtOnceRemovesTheWaveAndACycleEndsWhereItCloses)
{
    {
        // The first waypoint has two links, so there is no single way to go on, and the wave is
        // removed instead of picking one.
        WaveWorld world;
        Waypoint* first = world.addWaypoint(1, "WaveGuide1", 100, 100);
        first->addLink(world.addWaypoint(2, "A", 300, 100));
        first->addLink(world.addWaypoint(3, "B", 300, 300));
        world.start();
        world.run(3);
        EXPECT_TRUE(world.waveRemoved()) << "a branching waypoint";
    }
    {
        WaveWorld world;
        world.addWaypoint(1, "WaveGuide1", 100, 100);
        world.start();
        world.run(3);
        EXPECT_TRUE(world.waveRemoved()) << "a first waypoint without a link";
    }
    {
        // The links run 1, 2, 3 and back to 1. Following them stops before a waypoint already
        // visited, so the end is the third one at (900, 500) and the search doesn't loop forever.
        WaveWorld world;
        Waypoint* first = world.addWaypoint(1, "WaveGuide1", 600, 200);
        Waypoint* second = world.addWaypoint(2, "A", 900, 200);
        Waypoint* third = world.addWaypoint(3, "B", 900, 500);
        first->addLink(second);
        second->addLink(third);
        third->addLink(first); // back to the start
        world.start();
        world.run(3);
        // The module belongs to the wave, so it may be read only while the wave still exists.
        ASSERT_FALSE(world.waveRemoved());
        EXPECT_FLOAT_EQ(world.module->getPathEnd().x, 900.0f) << "the last waypoint before the path closes";
        EXPECT_FLOAT_EQ(world.module->getPathEnd().y, 500.0f);
        // From (600, 200) to (900, 200) is straight along x, which is an angle of 0.
        EXPECT_FLOAT_EQ(world.wave->getOrientation(), 0.0f) << "facing from the first waypoint to the second";
    }
}

TEST(WaveGuideUpdateTest, AnObjectIsHitOnceAndAboveTheWaterOnlyWhenItIsABridge)
{
    WaveWorld world;
    world.harness.loadDefinitions(
        "Object HighBridge\n  KindOf = BRIDGE\n"
        "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n");
    world.start();
    // The front point at the wave's middle lies at the origin offset; the hit test reads the
    // world position as a vector, so objects toward the map's origin from a point are hit.
    Object* low = world.harness.place("Victim", 0, {-3.0f, 0.0f, 0.0f});
    Object* high = world.harness.place("Victim", 0, {-3.0f, 10.0f, 50.0f});
    Object* bridge = world.harness.place("HighBridge", 0, {-3.0f, 20.0f, 50.0f});
    world.run(3);
    // 100 - 30 = 70. The wave runs for several frames, and a second hit would leave 40; the WET
    // status marks an object that has had its hit.
    EXPECT_FLOAT_EQ(low->getBodyModule()->getHealth(), 70.0f) << "hit once, then wet";
    EXPECT_TRUE(low->testStatus(OBJECT_STATUS_WET));
    EXPECT_TRUE(low->getModelConditionFlags().test(ModelConditionFlags::bitOf("FLOODED")));
    EXPECT_FLOAT_EQ(high->getBodyModule()->getHealth(), 100.0f) << "above the wave";
    EXPECT_FLOAT_EQ(bridge->getBodyModule()->getHealth(), 70.0f) << "a bridge is hit at any height";
}

TEST(WaveGuideUpdateTest, ABridgeTheWaveHitsIsWashedAwayWithItsTerrainBridge)
{
    WaveWorld world("    BridgeParticle = BridgeSpray\n");
    // With 1000 health a hit of 30 can't destroy the bridge by damage alone, so its end must come
    // from being washed away. WaterWaveBridge is the type the wreck is made from.
    world.harness.loadDefinitions(
        "Object GenericBridge\n  KindOf = BRIDGE\n"
        "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1000\n    InitialHealth = 1000\n  End\nEnd\n"
        "Object WaterWaveBridge\nEnd\n");
    // A deck at 20, above the wave's height, along y through a point just before the wave's middle.
    const Coord3D middle = DamageTestHarness::at({-5.0f, 0.0f, 20.0f});
    // The bridge runs from y - 50 to y + 50, so its direction is +y, the PI / 2 expected of the
    // wreck. The corners lie 10 to each side of the centre line, matching the width of 20.
    BridgeInfo info;
    info.from = {middle.x, middle.y - 50.0f, 20.0f};
    info.to = {middle.x, middle.y + 50.0f, 20.0f};
    info.bridgeWidth = 20.0f;
    info.fromLeft = {middle.x - 10.0f, info.from.y, 20.0f};
    info.fromRight = {middle.x + 10.0f, info.from.y, 20.0f};
    info.toLeft = {middle.x - 10.0f, info.to.y, 20.0f};
    info.toRight = {middle.x + 10.0f, info.to.y, 20.0f};
    world.harness.terrain.addBridgeToLogic(info, nullptr, "WoodBridge");
    ASSERT_NE(world.harness.terrain.getFirstBridge(), nullptr);
    // The id is copied now, because the terrain bridge that holds it is gone after the run.
    const ObjectID bridgeObject = world.harness.terrain.getFirstBridge()->getInfo().bridgeObjectID;
    ASSERT_NE(bridgeObject, INVALID_ID);

    world.start();
    world.run(3);
    EXPECT_EQ(world.harness.terrain.getFirstBridge(), nullptr) << "the terrain bridge is gone";
    const Object* span = world.harness.logic.findObjectByID(bridgeObject);
    EXPECT_TRUE(span == nullptr || span->testStatus(OBJECT_STATUS_DESTROYED)) << "and its object with it";
    const Object* debris = nullptr;
    // The wreck is a new object whose id isn't reported, so it is searched for by its type name.
    for (Object* object = world.harness.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
        if (object->getTemplate()->getName() == "WaterWaveBridge")
            debris = object;
    ASSERT_NE(debris, nullptr) << "the washed-away bridge's wreck";
    EXPECT_FLOAT_EQ(debris->getPosition()->x, middle.x);
    EXPECT_NEAR(debris->getOrientation(), PI / 2.0f, 1e-5f)
        << "lying along the bridge, from its from end to its to end";
}

// --- On the dam map ---

const char* const DAM_TYPES =
    "Object DamWave\n  KindOf = WAVEGUIDE\n  Behavior = WaveGuideUpdate ModuleTag_Wave\n"
    "    YSize = 60\n    LinearWaveSpacing = 10\n    WaveBendMagnitude = 200\n    PreferredHeight = 5\n"
    "    DamageRadius = 15\n    DamageAmount = 50\n    WaterVelocity = 30\n  End\nEnd\n"
    "Object GenericBridge\n  KindOf = BRIDGE\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1000\n    InitialHealth = 1000\n  End\nEnd\n"
    "Object WaterWaveBridge\nEnd\n"
    "Object DamWall\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = DamDie ModuleTag_Dam\n  End\nEnd\n";

// The dam map's terrain with its road bridge type listed, and the map's wave object, let go by
// the dam's death.
struct DamWorld {
    // Members are initialized in the order they are declared: the old roads pointer is saved
    // before readTypes replaces it, and the types are read before the map is loaded, which needs
    // the bridge type and the object definitions.
    explicit DamWorld(SampleMaps::DamPath path)
        : previousRoads(TheTerrainRoads), typesRead(readTypes()), map(harness, SampleMaps::damBreak(path))
    {
        wave = harness.create("DamWave");
        waveId = wave->getID();
        // The wave is set 320 up the river from the path's end at y 40, before its first update.
        wave->setPosition({200.0f, 360.0f, 0.0f});
        module = DamageTestHarness::module<WaveGuideUpdate>(wave);
        harness.runFrame();
        harness.runFrame();
        // Fatal checks can't be used in a constructor, so these are plain expectations.
        EXPECT_TRUE(wave->isDisabledByType(DISABLED_DEFAULT)) << "the wave waits for the dam";
        // Killing the wall runs its DamDie module, which enables the waiting wave. This is the
        // real way the wave is let go; WaveWorld only imitates it.
        harness.create("DamWall")->kill(); // the dam breaks
        EXPECT_FALSE(wave->isDisabled());
    }
    ~DamWorld()
    {
        // The objects are cleared while the map's terrain and the road types still exist. The
        // global pointer is then put back, because the collection it points to is a member and
        // dies with this world.
        harness.logic.reset();
        TheTerrainRoads = previousRoads;
    }
    // Returns a value only so that it can run as a member's initializer, between the harness and
    // the map.
    bool readTypes()
    {
        TheTerrainRoads = &roads;
        roads.newBridge("WoodBridge");
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(DAM_TYPES);
        return true;
    }
    bool waveRemoved() const { return objectRemoved(harness, waveId); }

    TerrainRoadCollection roads;
    TerrainRoadCollection* previousRoads;
    DamageTestHarness harness;
    // Has to stay declared between harness and map, since its place here decides when readTypes
    // runs.
    bool typesRead;
    Tests::LoadedMapTerrain map;
    Object* wave = nullptr;
    ObjectID waveId = INVALID_ID;
    WaveGuideUpdate* module = nullptr;
};

TEST(WaveGuideUpdateTest, TheDamMapsWaveWashesTheBridgeAwayAndEndsAtThePathsEnd)
{
    DamWorld world(SampleMaps::DamPath::RIVER);
    ASSERT_NE(world.map.terrain.getFirstBridge(), nullptr) << "the map's road bridge";
    world.harness.runFrame();
    ASSERT_TRUE(world.module->isFrontBuilt());
    EXPECT_NEAR(world.wave->getOrientation(), -PI / 2.0f, 1e-5f) << "facing down the river, to the second waypoint";
    EXPECT_FLOAT_EQ(world.module->getPathEnd().y, 40.0f);
    // Loading the map may already have caused refreshes, so the later check counts from here.
    const int refreshesBefore = world.harness.client.radarTerrainRefreshes;
    // Down the river 10 a frame, as its locomotor would carry it.
    int frames = 0;
    // The limit of 40 frames ends the loop if the wave isn't removed. From y 360 at 10 a frame, it
    // is at 360 - 220 = 140 after 22 steps, exactly 100 from the path's end at 40.
    for (; frames < 40 && !world.waveRemoved(); ++frames) {
        Coord3D position = *world.wave->getPosition();
        // The wave's type here has no locomotor, so the test moves it by hand before each frame.
        position.y -= 10.0f;
        world.wave->setPosition(position);
        world.harness.runFrame();
        // The last position checked is y 290, where the front reaches down to 290 - 15 = 275,
        // still short of the bridge.
        if (position.y > 280.0f) { // the bridge at 260 still out of the front's reach of 15
            EXPECT_NE(world.map.terrain.getFirstBridge(), nullptr) << "standing until the front reaches it";
        }
    }
    world.harness.queue.flush();
    EXPECT_TRUE(world.waveRemoved()) << "within 100 of the path's end";
    EXPECT_EQ(frames, 22) << "removed on reaching y 140";
    EXPECT_EQ(world.map.terrain.getFirstBridge(), nullptr) << "the bridge was washed away";
    EXPECT_EQ(world.harness.client.radarTerrainRefreshes, refreshesBefore + 1) << "the radar redraws the terrain";
    ASSERT_FALSE(world.map.client.waterPushes.empty());
    EXPECT_FLOAT_EQ(world.map.client.waterPushes.front()[2], 1.0f) << "30 a second is 1 a frame";
    // The water is pushed at the type's PreferredHeight of 5.
    EXPECT_FLOAT_EQ(world.map.client.waterPushes.front()[3], 5.0f);
}

TEST(WaveGuideUpdateTest, TheDamMapsBranchingPathRemovesTheWaveAndItsCyclicPathEndsBeforeClosing)
{
    {
        // The inner scope destroys this world before the next is built. Both replace the global
        // road types and put the old ones back, so their lifetimes shouldn't overlap.
        DamWorld world(SampleMaps::DamPath::BRANCHING);
        world.harness.runFrame();
        EXPECT_TRUE(world.waveRemoved());
    }
    DamWorld world(SampleMaps::DamPath::CYCLIC);
    world.harness.runFrame();
    ASSERT_FALSE(world.waveRemoved());
    EXPECT_FLOAT_EQ(world.module->getPathEnd().y, 40.0f) << "the last waypoint before the path comes back";
}

TEST(WaveGuideUpdateTest, ASplashFrequencyOf100NeverPlaysTheSplash)
{
    // At 100 no splash is heard at all. At 0 a splash comes at every opportunity, every 16 frames,
    // so 60 frames hold at least three: 60 / 16 is 3.75.
    for (int32_t frequency : {100, 0}) {
        const std::string fields = "    RandomSplashSoundFrequency = " + std::to_string(frequency) + "\n";
        WaveWorld world(fields.c_str());
        world.start();
        world.run(60);
        const std::vector<std::string>& played = world.harness.audio.played;
        // Counts the splash by name, so other sounds the wave may play don't matter.
        const auto splashes = std::count(played.begin(), played.end(), "Splash");
        if (frequency == 100)
            EXPECT_EQ(splashes, 0);
        else
            EXPECT_GE(splashes, 3) << "every 16 frames";
    }
}

TEST(WaveGuideUpdateTest, TheSaveRoundTripsAndRefusesAPointCountOutsideTheFront)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = waveType("");
    bench.typeName = "Wave";
    bench.moduleTag = "ModuleTag_Wave";
    bench.setup = [](DamageTestHarness& harness, Object& wave) {
        wave.setPosition(DamageTestHarness::ORIGIN); // away from the unset path end at the map's corner
        harness.runFrame();
        harness.runFrame();
        wave.clearDisabled(DISABLED_DEFAULT);
    };
    Tests::checkSaveRoundTrip(bench);

    // The refusal is tested on a wave that has run and built its front, separate from the bench
    // above.
    WaveWorld world;
    world.start();
    world.run(3);
    // After the point count: the last splash-sound frame and the path end.
    for (int32_t count : {-1, 65}) {
        std::vector<uint8_t> bytes = Tests::savedBytes(*world.module);
        // The count is found from the end of the data: 4 bytes for itself, 4 for the last
        // splash-sound frame and 12 for the three coordinates of the path end make 20. A field
        // added after the count would shift this offset.
        std::memcpy(bytes.data() + bytes.size() - 20, &count, sizeof(count));
        // -1 and 65 lie just outside the range of 0 to 64 points, so they catch a limit that is
        // off by one as well as a missing check.
        EXPECT_EQ(Tests::thrownSaveCode([&] { Tests::loadBytes(*world.module, bytes); }), SAVE_CODE_INVALID_DATA)
            << count;
    }
}

} // namespace
