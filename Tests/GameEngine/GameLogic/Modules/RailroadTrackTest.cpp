// Trains on waypoint tracks: a looping track wraps and never ends, an open one swallows its train
// from the back, station stops with the whistle and holds, the carriage list, trains meeting, walks
// that never return to the anchor, and the clickety-clack once per waypoint.

#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/RailroadGuideAIUpdate.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/WaypointFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Tests::DamageTestHarness;

// Returns the definition of one car. The fields go inside the rail behavior, so each must end with
// its own newline; the two End lines after them close the behavior and the object. The radius of
// 10 sets the spacing that the carriage test relies on.
std::string carType(const char* name, const std::string& fields)
{
    return std::string("Object ") + name +
           "\n  KindOf = VEHICLE\n  Geometry = SPHERE\n  GeometryMajorRadius = 10\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
           "  Behavior = RailroadBehavior ModuleTag_Rail\n" +
           fields + "  End\nEnd\n";
}

// Defines a locomotive and its carriage. The list holds names parted by single spaces, and each
// becomes one CarriageTemplateName line: the default asks for two carriages, an empty string for
// none.
std::string trainTypes(const std::string& locomotiveFields, const std::string& carriageList = "Carriage Carriage")
{
    std::string list;
    // For "Carriage Carriage" the words are cut at 0 to 8 and 9 to 17, then start becomes 18 and
    // the loop ends. An empty list skips it altogether.
    for (size_t start = 0; start < carriageList.size();) {
        size_t end = carriageList.find(' ', start);
        // The last word has no space after it. Left as npos, end + 1 would wrap to 0 and the loop
        // would start over without end.
        if (end == std::string::npos)
            end = carriageList.size();
        list += "    CarriageTemplateName = " + carriageList.substr(start, end - start) + "\n";
        start = end + 1;
    }
    // The two types get different clack sounds, so their clacks can be counted apart.
    return carType("Locomotive",
                   "    IsLocomotive = Yes\n    ClicketyClackSound = LocoClack\n    WhistleSound = Whistle\n" + list +
                       locomotiveFields) +
           carType("Carriage", "    ClicketyClackSound = CarClack\n");
}

struct TrackWorld {
    // The module kinds must be known before the types that use them are loaded.
    explicit TrackWorld(const std::string& types)
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(types);
    }
    Waypoint* waypoint(int32_t id, const char* name, float x, float y)
    {
        return Tests::addNamedWaypoint(harness.terrain, id, name, {x, y, 0.0f});
    }
    // Waypoints linked in order; `loop` links the last back to the first.
    void chain(const std::vector<std::pair<const char*, Coord2D>>& points, bool loop)
    {
        // Ids follow the order of the points, from 1, and tests look waypoints up by them. A
        // second chain in the same world would hand out the same ids again.
        std::vector<Waypoint*> made;
        for (const auto& [name, at] : points)
            made.push_back(waypoint(static_cast<int32_t>(made.size()) + 1, name, at.x, at.y));
        // Written as i + 1 < size so that an empty list does not wrap below zero.
        for (size_t i = 0; i + 1 < made.size(); ++i)
            made[i]->addLink(made[i + 1]);
        // Needs at least one point when loop is set.
        if (loop)
            made.back()->addLink(made.front());
    }
    // The square loop 100..500 (length 1600), with a station at its third corner.
    void squareLoop(const char* third = "Loop3")
    {
        // The corner stays at (500, 500) whatever its name; a test passes another name to turn it
        // into a station.
        chain({{"Loop1", {100, 100}}, {"Loop2", {500, 100}}, {third, {500, 500}}, {"Loop4", {100, 500}}}, true);
    }
    Object* locomotive(float x = 100.0f, float y = 100.0f)
    {
        // Each call makes its locomotive the one that engine() and cars() follow. A test with
        // several trains must keep its own pointers to the earlier ones.
        Object* object = harness.create("Locomotive", harness.players.player(0).getDefaultTeam());
        object->setPosition({x, y, 0.0f});
        locomotiveId = object->getID();
        return object;
    }
    static RailroadBehavior* rail(const Object* object) { return DamageTestHarness::module<RailroadBehavior>(object); }
    // Looked up by ID at each call, so it needs the locomotive to be still in the world.
    RailroadBehavior* engine() const { return rail(harness.logic.findObjectByID(locomotiveId)); }
    // The cars of the train, the locomotive first (as they exist now).
    std::vector<Object*> cars() const
    {
        std::vector<Object*> found;
        // Follows the next-car IDs until one finds no object, so a destroyed car ends the list and
        // whatever was behind it is not counted.
        for (const Object* at = harness.logic.findObjectByID(locomotiveId); at != nullptr;) {
            found.push_back(const_cast<Object*>(at));
            const RailroadBehavior* module = rail(at);
            at = module != nullptr ? harness.logic.findObjectByID(module->getNextCarID()) : nullptr;
        }
        return found;
    }
    void run(int frames)
    {
        // Destroyed objects are cleared after each frame, so a failed lookup tells in which frame
        // a car went.
        for (int frame = 0; frame < frames; ++frame) {
            harness.runFrame();
            harness.logic.processDestroyList();
        }
    }
    long count(const char* sound) const
    {
        // Counts since the world was made, not since the last call.
        return std::count(harness.audio.played.begin(), harness.audio.played.end(), std::string(sound));
    }
    DamageTestHarness harness;
    ObjectID locomotiveId = INVALID_ID;
};

TEST(RailroadTrackTest, ALoopingTrackWrapsAndNeverEnds)
{
    TrackWorld world(trainTypes(""));
    world.squareLoop();
    world.locomotive();
    // Two frames are enough for the locomotive to build its track and make its carriages.
    world.run(2);
    ASSERT_EQ(world.cars().size(), 3u) << "two carriages made behind the locomotive";
    const RailroadTrack& track = *world.engine()->getTrack();
    EXPECT_TRUE(track.looping);
    // Four sides of 400.
    EXPECT_FLOAT_EQ(track.length, 1600.0f);
    bool wrapped = false;
    float last = 0.0f;
    // A lap of 1600 at 4 a frame takes 400 frames, so 700 leave time for getting up to speed.
    for (int frame = 0; frame < 700; ++frame) {
        world.run(1);
        const std::vector<Object*> cars = world.cars();
        // Stops the test at once if a car is lost, since the loop below would then check fewer
        // cars without a word.
        ASSERT_EQ(cars.size(), 3u) << frame;
        for (const Object* car : cars) {
            const RailroadBehavior* rail = TrackWorld::rail(car);
            // This is the difference between the two kinds of track: a car on a loop never counts
            // as past the end, wherever it is.
            EXPECT_FALSE(rail->isPastEnd()) << frame;
            // The front point lies on the square: a distance behind the start wraps to its end.
            const Coord3D& point = rail->getFrontConductor().point;
            const bool onEdge = std::fabs(point.x - 100.0f) < 0.1f || std::fabs(point.x - 500.0f) < 0.1f ||
                                std::fabs(point.y - 100.0f) < 0.1f || std::fabs(point.y - 500.0f) < 0.1f;
            EXPECT_TRUE(onEdge) << frame << ": " << point.x << ", " << point.y;
        }
        const float distance = world.engine()->getFrontConductor().distance;
        // The distance grows while the train runs forward, so a smaller value than in the last
        // frame means it passed the start again. Once set, the flag stays set.
        wrapped = wrapped || distance < last;
        last = distance;
    }
    EXPECT_TRUE(wrapped) << "a full lap at up to 4 a frame";
}

TEST(RailroadTrackTest, AnOpenTrackSwallowsTheTrainFromTheBack)
{
    TrackWorld world(trainTypes(""));
    world.chain({{"Line1", {100, 100}}, {"Line2", {400, 100}}, {"Line3", {700, 100}}}, false);
    world.locomotive();
    world.run(2);
    std::vector<Object*> cars = world.cars();
    ASSERT_EQ(cars.size(), 3u);
    // IDs are kept because the objects themselves are about to go, and a pointer to a removed car
    // must not be used.
    std::vector<ObjectID> ids;
    for (const Object* car : cars)
        ids.push_back(car->getID());
    std::vector<ObjectID> removalOrder;
    // Stops as soon as all three are gone; the 1500 frames just keep a stuck train from running
    // on.
    for (int frame = 0; frame < 1500 && removalOrder.size() < ids.size(); ++frame) {
        world.run(1);
        for (ObjectID id : ids)
            if (world.harness.logic.findObjectByID(id) == nullptr &&
                std::find(removalOrder.begin(), removalOrder.end(), id) == removalOrder.end())
                removalOrder.push_back(id);
    }
    // Cars lost in the same frame would be noted front first, so this order also proves that they
    // went in separate frames, the last carriage first.
    EXPECT_EQ(removalOrder, (std::vector<ObjectID>{ids[2], ids[1], ids[0]}));
}

TEST(RailroadTrackTest, AStationStopWhistlesAtAQuarterAndHoldsWhileHeld)
{
    // 5000 ms is 150 frames. The empty list leaves the locomotive alone, so no carriage plays a
    // part in the stop.
    TrackWorld world(trainTypes("    WaitAtStationTime = 5000\n", ""));
    world.squareLoop("Loop3Station");
    world.locomotive();
    int whistleAt = -1;
    for (int frame = 0; frame < 2000 && whistleAt < 0; ++frame) {
        world.run(1);
        // Takes the wait still left in the very frame the whistle is first heard, which is why the
        // world runs one frame at a time: 150 / 4 rounds down to 37.
        if (world.count("Whistle") > 0)
            whistleAt = world.engine()->getWaitFrames();
    }
    EXPECT_EQ(whistleAt, 37) << "150 frames / 4";
    world.engine()->setHeldAtStation(true);
    // Far longer than the 37 frames that were left, so what keeps the train waiting by now is the
    // hold.
    world.run(300);
    EXPECT_EQ(world.engine()->getStationState(), STATION_WAITING) << "held";
    world.engine()->setHeldAtStation(false);
    // The wait itself is long over, so one frame after the release is enough to set off.
    world.run(1);
    EXPECT_EQ(world.engine()->getStationState(), RAILS_RUNNING);
}

TEST(RailroadTrackTest, ACarriageStandingBehindIsTakenOnlyWithACarriageList)
{
    // The same scene twice, each in a new world: what differs is whether the locomotive asks for a
    // carriage.
    for (const char* list : {"", "Carriage"}) {
        TrackWorld world(trainTypes("", list));
        world.squareLoop();
        world.locomotive(130.0f, 100.0f);
        Object* standing = world.harness.create("Carriage", world.harness.players.player(0).getDefaultTeam());
        standing->setPosition({110.0f, 100.0f, 0.0f}); // two radii behind the locomotive
        world.run(30);
        const bool taken = *list != '\0';
        // A train of 2 could also come from a carriage newly made, so the ID check below is the
        // one that shows this carriage was taken.
        EXPECT_EQ(world.cars().size(), taken ? 2u : 1u) << list;
        EXPECT_EQ(TrackWorld::rail(standing)->isAttachedToTrain(), taken) << list;
        EXPECT_EQ(TrackWorld::rail(standing)->getTrack() != nullptr, taken) << list;
        if (taken)
            EXPECT_EQ(world.engine()->getNextCarID(), standing->getID()) << "collected, not made";
        else
            EXPECT_EQ(standing->getPosition()->x, 110.0f) << "left alone";
    }
}

TEST(RailroadTrackTest, TrainsMeeting)
{
    TrackWorld world(trainTypes("", "Carriage"));
    world.squareLoop();
    // Kept because the next call makes the second train the one the world follows.
    Object* first = world.locomotive(100.0f, 100.0f);
    world.run(3);
    Object* second = world.locomotive(300.0f, 500.0f);
    world.run(3);
    // Reached through the first locomotive, as engine() now means the second.
    Object* carriage = world.harness.logic.findObjectByID(TrackWorld::rail(first)->getNextCarID());
    ASSERT_NE(carriage, nullptr);
    // The collisions below are called by hand, so the test first makes sure that the car hit takes
    // part in them.
    ASSERT_TRUE(TrackWorld::rail(second)->isRailroadCollide());
    EXPECT_FALSE(TrackWorld::rail(carriage)->hasStarted());

    // A carriage that is pulled does nothing to a live car it touches.
    TrackWorld::rail(carriage)->onCollide(second, second->getPosition(), second->getPosition());
    // Neither car may die here, though the same call with a running carriage kills both further
    // down.
    EXPECT_FALSE(second->isEffectivelyDead());
    EXPECT_FALSE(carriage->isEffectivelyDead());

    // Left behind, it coasts on its own after three frames: then it dies with what it hits.
    world.harness.logic.destroyObject(first);
    // Six frames cover the three of waiting with some to spare. The pointer to the first
    // locomotive must not be used from here on.
    world.run(6);
    ASSERT_TRUE(TrackWorld::rail(carriage)->hasStarted());
    Object* third = world.locomotive(500.0f, 300.0f);
    world.run(3);
    ASSERT_TRUE(TrackWorld::rail(third)->isRailroadCollide());
    TrackWorld::rail(carriage)->onCollide(third, third->getPosition(), third->getPosition());
    EXPECT_TRUE(third->isEffectivelyDead());
    // The carriage dies as well, unlike the locomotive in the last part.
    EXPECT_TRUE(carriage->isEffectivelyDead());

    // A locomotive destroys the car it meets and runs on.
    Object* fourth = world.locomotive(100.0f, 300.0f);
    world.run(3);
    TrackWorld::rail(second)->onCollide(fourth, fourth->getPosition(), fourth->getPosition());
    EXPECT_TRUE(fourth->isEffectivelyDead());
    EXPECT_FALSE(second->isEffectivelyDead());
}

TEST(RailroadTrackTest, WalksThatNeverReturnToTheAnchorAndEmptyLoopsBuildFiniteTracks)
{
    {
        // 1 -> 2 -> 3 -> 2: the walk stops where it meets itself.
        TrackWorld world(trainTypes("", ""));
        world.chain({{"A", {100, 100}}, {"B", {300, 100}}, {"C", {300, 300}}}, false);
        // Adds the way back to the second waypoint, which is not the anchor the walk began at.
        world.harness.terrain.getWaypointByID(3)->addLink(world.harness.terrain.getWaypointByID(2));
        world.locomotive();
        world.run(2);
        ASSERT_NE(world.engine()->getTrack(), nullptr);
        // A track loops when the walk comes back to its anchor; meeting itself elsewhere leaves it
        // open.
        EXPECT_FALSE(world.engine()->getTrack()->looping);
        EXPECT_EQ(world.engine()->getTrack()->points.size(), 3u);
        // 200 from A to B and 200 from B to C. The link back to B adds no length and no fourth
        // point.
        EXPECT_FLOAT_EQ(world.engine()->getTrack()->length, 400.0f);
    }
    {
        // Two waypoints on one spot linked both ways: a loop without length is no track.
        TrackWorld world(trainTypes("", ""));
        // The links do close on the anchor here, so it is the length of 0 that rules the track
        // out.
        world.chain({{"A", {100, 100}}, {"B", {100, 100}}}, true);
        world.locomotive();
        world.run(5);
        EXPECT_EQ(world.engine()->getTrack(), nullptr);
        // Without a track the locomotive stays where it was put.
        EXPECT_EQ(world.cars().front()->getPosition()->x, 100.0f);
    }
}

TEST(RailroadTrackTest, ACarriageClacksOncePerWaypointPassed)
{
    TrackWorld world(trainTypes("", "Carriage"));
    world.squareLoop();
    world.locomotive();
    // At up to 4 a frame 200 frames cover at most 800, past one corner and short of a lap, where
    // the distance would start again from 0.
    world.run(200);
    const float travelled = world.engine()->getFrontConductor().distance;
    ASSERT_GT(travelled, 400.0f) << "past the second waypoint at least";
    ASSERT_LT(travelled, 1500.0f) << "not yet round the loop";
    const long clacks = world.count("CarClack");
    // Corners passed by the carriage (one segment of 400 each), plus the one it started on.
    EXPECT_GE(clacks, 1);
    // For a distance of 700, for example, 700 / 400 is cut to 1, which allows 3 clacks. A clack
    // repeated in each frame near a waypoint would go far beyond that.
    EXPECT_LE(clacks, static_cast<long>(travelled / 400.0f) + 2);
    EXPECT_EQ(clacks, world.count("LocoClack")) << "the carriage clacks like the locomotive";
}

} // namespace
