/*
 * Checks when a store of per-frame commands lets a frame run. Commands are filed under their
 * frame, a separate call announces how many to expect, and the readiness query compares the two. A
 * store built with true needs no announcement, since it takes its own count as the expected one.
 * Frames share a fixed ring of 258 records, so the later tests pick frame numbers that meet in one
 * record.
 */
#include "GameEngine/Network/FrameData.h"

#include "Tests/Support/LockstepSamples.h"

#include <gtest/gtest.h>

namespace {

using Tests::gameCommand;

TEST(FrameDataTest, ReadinessComparesStoredWithAnnouncedCommands)
{
    FrameDataManager store(false);
    store.reset();
    for (uint16_t id = 1; id <= 5; ++id)
        store.addNetCommandMsg(gameCommand(1, id, 7).get());
    EXPECT_EQ(store.allCommandsReady(7), FRAMEDATA_NOTREADY) << "nothing announced waits whatever is stored";

    for (uint16_t id = 1; id <= 3; ++id)
        store.addNetCommandMsg(gameCommand(1, id, 3).get());
    store.addNetCommandMsg(gameCommand(1, 2, 3).get()); // a duplicate counts once
    store.setExpectedCount(3, 3);
    EXPECT_EQ(store.getCommandCount(3), 3u);
    EXPECT_EQ(store.allCommandsReady(3), FRAMEDATA_READY);

    // Four stored against three announced cannot be cured by waiting, so the query itself empties
    // the record and forgets the announcement (-1), leaving it ready for a fresh set.
    for (uint16_t id = 1; id <= 4; ++id)
        store.addNetCommandMsg(gameCommand(1, id, 4).get());
    store.setExpectedCount(4, 3);
    EXPECT_EQ(store.allCommandsReady(4), FRAMEDATA_RESEND);
    EXPECT_EQ(store.getExpectedCount(4), -1);
    EXPECT_EQ(store.getCommandCount(4), 0u);
    EXPECT_TRUE(store.getFrameCommandList(4)->isEmpty());

    store.setExpectedCount(5, 0);
    EXPECT_EQ(store.allCommandsReady(5), FRAMEDATA_READY);
    store.setExpectedCount(6, 2);
    store.addNetCommandMsg(gameCommand(1, 9, 6).get());
    EXPECT_EQ(store.allCommandsReady(6), FRAMEDATA_NOTREADY);
}

TEST(FrameDataTest, LocalStoreAnnouncesWhatItHolds)
{
    FrameDataManager local(true);
    local.reset();
    EXPECT_EQ(local.allCommandsReady(10), FRAMEDATA_READY);
    local.addNetCommandMsg(gameCommand(0, 1, 10).get());
    local.addNetCommandMsg(gameCommand(0, 2, 10).get());
    EXPECT_EQ(local.allCommandsReady(10), FRAMEDATA_READY);
    EXPECT_EQ(local.getCommandCount(10), 2u);
    EXPECT_EQ(local.getExpectedCount(10), 2);
}

TEST(FrameDataTest, FramesShareRecordsModuloTheRingAndStartFrameCountsAsEmpty)
{
    // 300 % 258 = 42 and 258 % 258 = 0, so each lookup by the small number finds the command filed
    // under the large one.
    FrameDataManager store(false);
    store.reset();
    store.addNetCommandMsg(gameCommand(1, 1, 300).get());
    EXPECT_EQ(store.getCommandCount(42), 1u);
    store.addNetCommandMsg(gameCommand(1, 2, 258).get());
    EXPECT_EQ(store.getCommandCount(0), 1u);

    store.setStartFrame(500);
    EXPECT_EQ(store.allCommandsReady(499), FRAMEDATA_READY);
    ASSERT_NE(store.getFrameCommandList(499), nullptr);
    EXPECT_TRUE(store.getFrameCommandList(499)->isEmpty());
    EXPECT_EQ(store.allCommandsReady(500), FRAMEDATA_NOTREADY);
}

TEST(FrameDataTest, ZeroFramesWrapsAtTheEndOfTheRing)
{
    FrameDataManager store(false);
    store.reset();
    // Frames 250 to 269 are zeroed. The last lands in record 269 - 258 = 11, so 12 and 249 are the
    // untouched neighbours.
    store.zeroFrames(250, 20);
    for (uint32_t frame = 250; frame < 270; ++frame)
        EXPECT_EQ(store.allCommandsReady(frame), FRAMEDATA_READY) << frame;
    EXPECT_EQ(store.getExpectedCount(11), 0);
    EXPECT_EQ(store.getExpectedCount(12), -1);
    EXPECT_EQ(store.getExpectedCount(249), -1);
}

} // namespace
