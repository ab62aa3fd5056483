// The cave system: one tunnel tracker per cave index, the index-change rule, reset, and the save
// block with the trackers' own blocks and their post-load step.
#include "GameEngine/GameLogic/System/CaveSystem.h"
#include "GameEngine/GameLogic/RTS/TunnelTracker.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/LogicFixtures.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

namespace {

using namespace Tests;

// Drives one cave system through registration, passenger changes, saving and loading, with real
// game objects from the logic harness as tunnels and passengers. A save runs the system's xfer
// into memory, and the load tests feed those bytes to a second, empty system. Loading happens in
// two stages: xfer reads the block and queues each tracker, then the harness's post-process run
// turns saved passengers back into object pointers. Tests that check passengers after a load
// therefore have to run that queue first.
class CaveSystemTest : public ::testing::Test {
protected:
    CaveSystemTest() { harness.load(logicObjectTypes()); }

    std::vector<uint8_t> save()
    {
        SaveMemoryXfer out;
        caves.xfer(out);
        return out.bytes();
    }

    LogicTestHarness harness;
    // Declared after the harness, so it is destroyed first, while the harness that created its
    // passengers still exists.
    CaveSystem caves;
};

TEST_F(CaveSystemTest, RegisteringGrowsTheArrayWithEmptyEntriesAndKeepsATracker)
{
    ASSERT_TRUE(caves.addCaveIndex(3));
    // Entries run from 0 to the highest registered index, so index 3 alone gives four of them.
    EXPECT_EQ(caves.getEntryCount(), 4u);
    for (int32_t index : {0, 1, 2})
        EXPECT_EQ(caves.trackerForCaveIndex(index), nullptr) << index;
    TunnelTracker* three = caves.trackerForCaveIndex(3);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->getContainCount(), 0);
    ASSERT_TRUE(caves.addCaveIndex(3));
    EXPECT_EQ(caves.getEntryCount(), 4u);
    // Registering an index again succeeds but keeps the same tracker, so pointers to it and its
    // contents stay good.
    EXPECT_EQ(caves.trackerForCaveIndex(3), three);
    // Out-of-range indices are refused and looked up as absent.
    for (int32_t index : {-1, 65535, 70000}) {
        EXPECT_FALSE(caves.addCaveIndex(index)) << index;
        EXPECT_EQ(caves.trackerForCaveIndex(index), nullptr) << index;
    }
    EXPECT_EQ(caves.getEntryCount(), 4u);
    EXPECT_TRUE(caves.addCaveIndex(CaveSystem::MAX_CAVE_INDEX));
    // The highest index is 65534, which makes 65535 entries, the largest count the save block's
    // 16-bit field can hold. That is why 65535 was refused above.
    EXPECT_EQ(caves.getEntryCount(), 65535u);

    caves.reset();
    for (int32_t index : {0, 3, 100})
        EXPECT_EQ(caves.trackerForCaveIndex(index), nullptr) << index;
}

TEST_F(CaveSystemTest, AnIndexChangeWaitsUntilBothNetworksAreEmpty)
{
    Object* unit = harness.create("Bush");
    caves.addCaveIndex(1);
    // An index without a tracker counts as an empty network, so it doesn't block the change.
    EXPECT_TRUE(caves.canChangeCaveIndex(1, 2)) << "2 never registered";
    caves.trackerForCaveIndex(1)->addPassenger(*unit);
    EXPECT_FALSE(caves.canChangeCaveIndex(1, 2)) << "1 occupied";
    caves.trackerForCaveIndex(1)->removePassenger(*unit);
    caves.addCaveIndex(2);
    EXPECT_TRUE(caves.canChangeCaveIndex(1, 2));
    caves.trackerForCaveIndex(2)->addPassenger(*unit);
    // Index 1 is empty again here, so the refusal comes from the target's passenger alone: both
    // sides are checked.
    EXPECT_FALSE(caves.canChangeCaveIndex(1, 2)) << "2 occupied";
    EXPECT_TRUE(caves.canChangeCaveIndex(-5, 9)) << "absent indices are empty networks";
}

TEST_F(CaveSystemTest, TwoTrackersSaveAsVersionOneCountTwoAndTwoSnapshots)
{
    Object* tunnel = harness.create("Bush");
    Object* first = harness.create("Bush");
    Object* second = harness.create("Bush");
    caves.addCaveIndex(1);
    TunnelTracker* network = caves.trackerForCaveIndex(1);
    network->addTunnel(*tunnel);
    // Added in the reverse of their creation order, so the checks after the load can tell a kept
    // order from one sorted by ID.
    network->addPassenger(*second);
    network->addPassenger(*first);

    const std::vector<uint8_t> bytes = save();
    // version 1, count 2 (16 bits); entry 0 (no tracker) as an empty tracker: version 2, id list
    // (version 1, count 0), passenger count 0, tunnel count 0, no shared target (id 0, frame 0);
    // then entry 1 opens with its version.
    const std::vector<uint8_t> head = {1, 2, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(head.size())), head);

    CaveSystem loaded;
    LoadMemoryXfer in(bytes);
    loaded.xfer(in);
    EXPECT_EQ(in.remaining(), 0u);
    ASSERT_EQ(loaded.getEntryCount(), 2u);
    // Entry 0 had no tracker when saved but was written as an empty one, so it comes back with a
    // real tracker instead of null.
    ASSERT_NE(loaded.trackerForCaveIndex(0), nullptr);
    EXPECT_EQ(harness.upgrades.postProcessQueue.size(), 2u);
    // Emptied so that the comparison below sees only the removals made by the post-load step.
    harness.partition.removed.clear();
    harness.upgrades.runPostProcess();
    const TunnelTracker* restored = loaded.trackerForCaveIndex(1);
    EXPECT_EQ(restored->getPassengers(), (std::vector<Object*>{second, first}));
    EXPECT_EQ(restored->getContainCount(), 2);
    EXPECT_EQ(restored->getTunnelIds(), (ObjectIDList{tunnel->getID()}));
    EXPECT_EQ(restored->getTunnelCount(), 1u);
    EXPECT_EQ(harness.partition.removed, (std::vector<ObjectID>{second->getID(), first->getID()}));

    SaveMemoryXfer again;
    loaded.xfer(again);
    // The null entry 0 has become an empty tracker, yet both forms write the same bytes.
    EXPECT_EQ(again.bytes(), bytes);

    // A second load into the filled system is refused.
    LoadMemoryXfer twice(bytes);
    EXPECT_EQ(thrownSaveCode([&] { loaded.xfer(twice); }), SAVE_CODE_INVALID_DATA);
}

TEST_F(CaveSystemTest, APassengerThatNoLongerExistsFailsThePostLoadStep)
{
    Object* gone = harness.create("Bush");
    caves.addCaveIndex(0);
    caves.trackerForCaveIndex(0)->addPassenger(*gone);
    const std::vector<uint8_t> bytes = save();
    // The saved bytes already name the passenger, so the live tracker can let go of it before the
    // object is destroyed.
    caves.reset();
    harness.logic.destroyObject(gone);
    harness.logic.processDestroyList();

    CaveSystem loaded;
    LoadMemoryXfer in(bytes);
    // Reading succeeds even though the passenger is gone; its absence only shows when the queued
    // post-load step looks it up.
    loaded.xfer(in);
    EXPECT_EQ(thrownSaveCode([&] { harness.upgrades.runPostProcess(); }), SAVE_CODE_INVALID_DATA);
}

} // namespace
