#include "GameEngine/Network/ConnectionManager.h"
#include "GameEngine/Network/ReturnFeed.h"
#include "Tests/Support/NetworkLab.h"

#include <gtest/gtest.h>

namespace {

using Tests::ManagedLockstepLab;
using Tests::NetworkLab;

// A feed that holds a set number of frames and appends nothing.
struct CountingFeed final : ReturnFeed {
    uint32_t availableFrames() override { return available; }
    void appendFrames(uint32_t frame, CommandList&, ConnectionManager&) override { appendedUpTo = frame; }
    uint32_t available = 0;
    uint32_t appendedUpTo = 0;
};

ReturnSnapshot snapshotAt(uint32_t frame, uint16_t runAhead)
{
    ReturnSnapshot snapshot;
    snapshot.frame = frame;
    snapshot.connectedMask = 0b111;
    snapshot.packetRouter = 0;
    snapshot.routerCandidates = {0, 1, 2, 255, 255, 255, 255, 255};
    snapshot.runAhead = runAhead;
    snapshot.frameRate = 30;
    return snapshot;
}

TEST(StreamedFramesTest, ASnapshotCandidateOf255LeavesTheEntryEmpty)
{
    ManagedLockstepLab lab(3, {});
    lab.setup();
    ReturnSnapshot snapshot = snapshotAt(50, 30);
    snapshot.routerCandidates = {1, 255, 0, 255, 255, 255, 255, 255};
    snapshot.packetRouter = 1;
    lab.manager(2).applySnapshot(snapshot);
    EXPECT_EQ(lab.manager(2).getPacketRouterCandidate(0), 1);
    EXPECT_EQ(lab.manager(2).getPacketRouterCandidate(1), -1);
    EXPECT_EQ(lab.manager(2).getPacketRouterCandidate(2), 0);
    EXPECT_EQ(lab.manager(2).getPacketRouterSlot(), 1);
}

TEST(StreamedFramesTest, OnlyTheFirstSnapshotOfTheStartFrameWithARunAheadOf6To64IsApplied)
{
    NetworkLab lab(3, {});
    Network& network = lab.network(2);
    CountingFeed feed;
    network.beginStream(&feed);
    network.setStreamStart(100, 10, 0);
    EXPECT_EQ(network.getStreamStartFrame(), 100u);
    network.applyStreamSnapshot(snapshotAt(101, 20)); // another frame
    EXPECT_EQ(network.getRunAhead(), 30);
    network.applyStreamSnapshot(snapshotAt(100, 65));
    EXPECT_EQ(network.getRunAhead(), 30);
    network.applyStreamSnapshot(snapshotAt(100, 20));
    EXPECT_EQ(network.getRunAhead(), 20);
    network.applyStreamSnapshot(snapshotAt(100, 25)); // a second one
    EXPECT_EQ(network.getRunAhead(), 20);
    EXPECT_TRUE(network.isSlotInStream(2));
}

TEST(StreamedFramesTest, AFeedAheadRunsUnpacedUntilWithinEightFrames)
{
    NetworkLab lab(3, {});
    CountingFeed feed;
    feed.available = 20;
    lab.network(2).beginStream(&feed);
    // No time passes: the frames the feed is more than 8 ahead of run (0 to 11), then only what the
    // frame clock allows from its first reading (frames 12 and 13: it starts at the current time).
    for (int i = 0; i < 40; ++i)
        lab.updatePeer(2);
    EXPECT_EQ(lab.host(2).frame, 14u);
    EXPECT_FALSE(lab.network(2).isStreamBufferAhead());
    EXPECT_EQ(feed.appendedUpTo, 13u);
}

TEST(StreamedFramesTest, AFeedThatCannotBeReadMakesNothingReady)
{
    NetworkLab lab(3, {});
    CountingFeed feed;
    lab.network(2).beginStream(&feed);
    for (int i = 0; i < 20; ++i) {
        lab.lab.clock().advanceMilliseconds(50);
        lab.updatePeer(2);
    }
    EXPECT_EQ(lab.host(2).frame, 0u);
    EXPECT_TRUE(lab.network(2).isStreaming());
}

TEST(StreamedFramesTest, AtTheStartFrameWithTheSnapshotAppliedPlayGoesLive)
{
    NetworkLab lab(3, {});
    Network& network = lab.network(2);
    CountingFeed feed;
    feed.available = 100;
    network.beginStream(&feed);
    network.setStreamStart(5, 10, 0);
    for (int i = 0; i < 200 && lab.host(2).frame < 5; ++i) {
        lab.lab.clock().advanceMilliseconds(50);
        lab.updatePeer(2);
    }
    ASSERT_EQ(lab.host(2).frame, 5u);
    lab.updatePeer(2);
    EXPECT_EQ(network.getState(), Network::Streaming); // no snapshot yet: frame 5 waits
    network.applyStreamSnapshot(snapshotAt(5, 30));
    lab.updatePeer(2);
    EXPECT_EQ(network.getState(), Network::Running);
    EXPECT_FALSE(network.isStreaming());
}

} // namespace
