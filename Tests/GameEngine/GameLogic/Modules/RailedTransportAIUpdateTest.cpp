// The railed transport's AI on a real grid: the numbered paths it finds, the run and unload orders
// it refuses, its first trip to the nearest path end, and the checks of its save.

#include "GameEngine/GameLogic/Object/Update/RailedTransportAIUpdate.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/MovementHarness.h"
#include "Tests/Support/SnapshotFile.h"
#include "Tests/Support/ThrownErrorCode.h"
#include "Tests/Support/WaypointFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Tests::DamageTestHarness;
using Tests::MovementHarness;

// The transport's dock, reduced to what the AI asks of it.
class TestRailedDock : public BehaviorModule, public DockUpdateInterface, public RailedTransportDockUpdateInterface {
    // The same name is used for the pool row, the registered module kind and the Behavior line in
    // the fixture; the four must agree.
    MODULE_GLUE_WITH_NAMES(TestRailedDock, ModuleData, "TestRailedDock", "TestRailedDock")
public:
    TestRailedDock(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
    // Both getters hand out this one object, so the tests see in its fields what the AI does
    // through either interface.
    DockUpdateInterface* getDockUpdate() override { return this; }
    RailedTransportDockUpdateInterface* getRailedTransportDockUpdate() override { return this; }
    bool isDockOpen() const override { return open; }
    void setDockOpen(bool value) override { open = value; }
    bool isLoadingOrUnloading() const override { return loading; }
    // Counts the requests instead of unloading, so a test can tell an order let through from one
    // refused.
    void unloadAllPassengers() override { ++unloads; }
    void unloadSinglePassenger() override {}
    // Starts open, so a dock found closed was closed by the AI.
    bool open = true;
    // Set by a test to make the dock look busy.
    bool loading = false;
    int unloads = 0;
};

class RailedTransportAITest : public ::testing::Test {
protected:
    // Registers the module kinds before loading the type that names them, then lays out the map
    // and its paths. A fresh world is built for each test.
    RailedTransportAITest()
    {
        // The registry outlives the fixture, so the row is added just once however many tests run.
        if (!theMemoryPoolRegistry().hasPoolSizeRow("TestRailedDock"))
            theMemoryPoolRegistry().addPoolSizeRow("TestRailedDock", 16, 16);
        m.h.logic.modules.registerModuleKind(&TestRailedDock::createInstance, &createModuleDataOf<ModuleData>,
                                             MODULE_KIND_BEHAVIOR, "TestRailedDock", MODULE_IFACE_UPDATE);
        Tests::useLogicModuleKind(m.h.logic.modules, "RailedTransportAIUpdate");
        // The prefix Train is what ties the AI to the waypoints below, named TrainStart01,
        // TrainEnd01 and so on.
        m.h.logic.load("Object Shuttle\n  KindOf = VEHICLE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 4\n"
                       "  GeometryHeight = 4\n  Body = ActiveBody ModuleTag_Body\n  End\n"
                       "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
                       "  Behavior = RailedTransportAIUpdate ModuleTag_AI\n    PathPrefixName = Train\n  End\n"
                       "  Behavior = TestRailedDock ModuleTag_Dock\n  End\n"
                       "  Locomotor = SET_NORMAL Tracks\nEnd\n");
        m.setFlatMap(60, 60);
        // Paths 01, 02 and 04; 03 lacks its end.
        path(1, {100, 100}, {400, 100});
        path(2, {400, 120}, {400, 400});
        // Its id 5 stays clear of the ids 10n and 10n + 1 that path() gives out. The gap at 03
        // must not end the search, since 04 is still expected to be found.
        waypoint(5, "TrainStart03", {400, 420});
        path(4, {380, 400}, {100, 400});
    }
    void waypoint(int32_t id, const char* name, Coord2D at)
    {
        Tests::addNamedWaypoint(m.h.terrain, id, name, {at.x, at.y, 0.0f});
    }
    // Path n: start waypoint id 10n, end 10n + 1, linked.
    void path(int32_t number, Coord2D start, Coord2D end)
    {
        // The longest name, TrainStart with two digits, takes 13 bytes with its terminator. The
        // digits are padded, so path 1 is written 01.
        char startName[32], endName[32];
        std::snprintf(startName, sizeof(startName), "TrainStart%02d", number);
        std::snprintf(endName, sizeof(endName), "TrainEnd%02d", number);
        waypoint(10 * number, startName, start);
        waypoint(10 * number + 1, endName, end);
        m.h.terrain.getWaypointByID(10 * number)->addLink(m.h.terrain.getWaypointByID(10 * number + 1));
    }
    RailedTransportAIUpdate& shuttle(float x, float y)
    {
        AIUpdate& ai = m.place("Shuttle", x, y);
        // A new object's modules first update in the frame after the one that made it.
        m.step();
        // The harness hands back the base AI type. The cast holds because Shuttle's definition
        // names RailedTransportAIUpdate as its AI.
        return *dynamic_cast<RailedTransportAIUpdate*>(&ai);
    }
    static TestRailedDock& dock(RailedTransportAIUpdate& ai)
    {
        return *DamageTestHarness::module<TestRailedDock>(ai.getObject());
    }
    static void order(RailedTransportAIUpdate& ai, AICommandType kind)
    {
        // Sent as the player's own order, and handled at once: the tests read its effect without
        // running a frame.
        ai.dispatchCommand(AICommandRecord(kind, CMD_FROM_PLAYER));
    }
    // Runs until the shuttle has arrived; false when it has not within `frames`.
    bool arrive(RailedTransportAIUpdate& ai, int frames = 600)
    {
        // Steps before it looks, so a shuttle that was not travelling also gives true, after one
        // frame. A caller that means a real trip first checks that it is in transit.
        for (int frame = 0; frame < frames; ++frame) {
            m.step();
            if (!ai.isInTransit())
                return true;
        }
        return false;
    }
    MovementHarness m;
};

TEST_F(RailedTransportAITest, PathsWithBothEndsAreFoundAndRunInTurn)
{
    // The nearest path end is path 01's at (400, 100), about 14 units away, so the first trip is
    // short.
    RailedTransportAIUpdate& ai = shuttle(390.0f, 110.0f);
    m.step();
    ASSERT_EQ(ai.getPathCount(), 3);
    // Indices count the paths found, not their numbers: 01, 02 and 04 become 0, 1 and 2, and index
    // 2 starts at waypoint 40.
    EXPECT_EQ(ai.getPathStart(2), 40u) << "path 04 is the third";
    ASSERT_TRUE(arrive(ai));
    std::vector<uint32_t> starts;
    for (int run = 0; run < 4; ++run) {
        order(ai, AICMD_EXECUTE_RAILED_TRANSPORT);
        // Read right after the order, which has already moved on to the next path.
        starts.push_back(ai.getPathStart(ai.getCurrentPath()));
        EXPECT_TRUE(ai.isInTransit());
        EXPECT_FALSE(dock(ai).open) << "closed while travelling";
        ASSERT_TRUE(arrive(ai)) << run;
        EXPECT_TRUE(dock(ai).open);
    }
    // The first trip ended at path 01's end, so the runs go on from path 02.
    EXPECT_EQ(starts, (std::vector<uint32_t>{20u, 40u, 10u, 20u}));
}

TEST_F(RailedTransportAITest, RunsWhileLoadingAndUnloadingInTransitAreRefused)
{
    RailedTransportAIUpdate& ai = shuttle(390.0f, 110.0f);
    m.step();
    ASSERT_TRUE(arrive(ai));
    // Kept to show that a refused run does not advance the path either, which checking for transit
    // alone would miss.
    const int32_t before = ai.getCurrentPath();
    dock(ai).loading = true;
    order(ai, AICMD_EXECUTE_RAILED_TRANSPORT);
    EXPECT_EQ(ai.getCurrentPath(), before);
    EXPECT_FALSE(ai.isInTransit());
    order(ai, AICMD_EVACUATE);
    EXPECT_EQ(dock(ai).unloads, 0) << "the dock is busy";

    // With the dock free the same run order is accepted, so the busy dock was the reason for the
    // refusal.
    dock(ai).loading = false;
    order(ai, AICMD_EXECUTE_RAILED_TRANSPORT);
    ASSERT_TRUE(ai.isInTransit());
    order(ai, AICMD_EVACUATE);
    EXPECT_EQ(dock(ai).unloads, 0) << "in transit";
    ASSERT_TRUE(arrive(ai));
    // At rest with a free dock the order passes, and the count of 1 also shows that the two
    // refused ones were not kept for later.
    order(ai, AICMD_EVACUATE);
    EXPECT_EQ(dock(ai).unloads, 1);
    // A player's move order is dropped.
    m.order(ai, 300.0f, 300.0f);
    EXPECT_TRUE(ai.isIdle());
}

TEST_F(RailedTransportAITest, TheFirstTripGoesToTheNearestPathEnd)
{
    // Path 04's start at (380, 400) is nearer, 40 units against about 45, so this also shows that
    // starts are left out of the choice.
    RailedTransportAIUpdate& ai = shuttle(380.0f, 360.0f); // nearest: path 02's end at (400, 400)
    m.step();
    // Index 1 is path 02.
    EXPECT_EQ(ai.getCurrentPath(), 1);
    EXPECT_TRUE(ai.isInTransit());
    EXPECT_FALSE(dock(ai).open);
    ASSERT_TRUE(arrive(ai));
    const Coord3D& at = *ai.getObject()->getPosition();
    // Measures the real position, since the end of transit alone would not prove that it moved; 5
    // units of slack allow for where it stops.
    EXPECT_LE(std::hypot(at.x - 400.0f, at.y - 400.0f), 5.0f) << "it drove there";
    EXPECT_TRUE(dock(ai).open);
}

TEST_F(RailedTransportAITest, ASaveWithTooManyPathsIsRefusedAndAStrayCurrentPathIsDropped)
{
    RailedTransportAIUpdate& ai = shuttle(390.0f, 110.0f);
    m.step();
    ASSERT_EQ(ai.getPathCount(), 3);
    const std::vector<uint8_t> saved = Tests::savedBytes(ai);
    // From the end: paths resolved (1 byte), current path (4), three pairs (24), the count (4).
    const size_t countAt = saved.size() - 1 - 4 - 24 - 4;
    // Reads the count back at the computed offset before anything is patched. If the saved layout
    // changes, the check for 3 fails here instead of the patches landing on other fields. The 24
    // bytes are three pairs of 4-byte waypoint ids.
    int32_t count = 0;
    // Copied as bytes because the offset need not be aligned for an int32_t.
    std::memcpy(&count, &saved[countAt], 4);
    ASSERT_EQ(count, 3);

    std::vector<uint8_t> tooMany = saved;
    const int32_t thirtyThree = 33;
    std::memcpy(&tooMany[countAt], &thirtyThree, 4);
    EXPECT_EQ(Tests::thrownXferStatus([&] { Tests::loadBytes(ai, tooMany); }), XFER_STATUS_BAD_VALUE);

    // Starts again from the good bytes, so the current path is the one thing wrong.
    std::vector<uint8_t> stray = saved;
    // With three paths the valid indices are 0 to 2.
    const int32_t seven = 7;
    // The last byte is the resolved flag, so the current path fills the four bytes before it.
    std::memcpy(&stray[saved.size() - 5], &seven, 4);
    Tests::loadBytes(ai, stray);
    // Unlike the bad count, this does not fail the load: the index falls back to -1, no path, and
    // the three paths are kept.
    EXPECT_EQ(ai.getCurrentPath(), -1);
    EXPECT_EQ(ai.getPathCount(), 3);
}

} // namespace
