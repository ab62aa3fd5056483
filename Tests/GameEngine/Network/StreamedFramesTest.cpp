/*
 * Puts a Network into streaming and checks when it plays frames, when it waits and when it goes
 * live. The tests work on slot 2 of a three-peer lab. A stream is set up in a fixed order:
 * beginStream hands over the ReturnFeed, setStreamStart names the frame where live play begins,
 * and applyStreamSnapshot delivers the state for that frame. Peer updates then pull frames from
 * the feed until the start frame is reached. The short tests take one rule at a time with a feed
 * that only counts. The long one drops a real peer, lets it return and feeds it the frames
 * recorded at slot 0.
 */
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Network/ConnectionManager.h"
#include "GameEngine/Network/KeyDerivation.h"
#include "GameEngine/Network/PeerAddressBook.h"
#include "GameEngine/Network/ReturnFeed.h"
#include "Tests/Support/NetworkLab.h"

#include "GameEngine/Common/System/EngineLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Tests::ManagedLockstepLab;
using Tests::NetworkLab;

// A feed that holds a set number of frames and appends nothing.
struct CountingFeed final : ReturnFeed {
    uint32_t availableFrames() override { return available; }
    void appendFrames(uint32_t frame, CommandList&, ConnectionManager&) override { appendedUpTo = frame; }
    uint32_t available = 0;
    // Holds the frame of the latest call, not the highest one. It is 0 before the first call as
    // well as after a call for frame 0.
    uint32_t appendedUpTo = 0;
};

// Builds a snapshot that fits a lab of three: mask 0b111 has slots 0 to 2 connected, slot 0 is the
// router, and the unused candidate entries are 255. Tests vary the frame and the run-ahead, the
// two values a snapshot is accepted or refused by.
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
    // The gap sits in the middle on purpose. Entry 1 must read back as -1 while entry 2 still
    // gives slot 0, so later candidates do not move up to fill an empty place. The router is set
    // to slot 1 to differ from the helper's slot 0.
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
    // The frame is right this time, but 65 is one above the highest run-ahead taken. The value
    // stays at the 30 it had before any snapshot.
    network.applyStreamSnapshot(snapshotAt(100, 65));
    EXPECT_EQ(network.getRunAhead(), 30);
    // The two refused snapshots have not used up the single one a stream takes, so this one still
    // goes in.
    network.applyStreamSnapshot(snapshotAt(100, 20));
    EXPECT_EQ(network.getRunAhead(), 20);
    // Frame and run-ahead would both pass here. The snapshot applied before it is the one thing
    // that holds it off.
    network.applyStreamSnapshot(snapshotAt(100, 25)); // a second one
    EXPECT_EQ(network.getRunAhead(), 20);
    EXPECT_TRUE(network.isSlotInStream(2));
}

TEST(StreamedFramesTest, AStartWhoseFramesWouldWrapIsRefused)
{
    NetworkLab lab(3, {});
    Network& network = lab.network(2);
    CountingFeed feed;
    network.beginStream(&feed);
    // 0xFFFFFFFB plus 4 announced frames gives 0xFFFFFFFF, the largest 32-bit number. The call
    // leaves the start frame at 0.
    network.setStreamStart(0xFFFFFFFBu, 4, 0); // the announced frames would reach the last frame number
    EXPECT_EQ(network.getStreamStartFrame(), 0u);
    // 0xFFFFFFF0 plus 4 gives 0xFFFFFFF4, which fits. The earlier refusal does not block a later
    // valid start.
    network.setStreamStart(0xFFFFFFF0u, 4, 0);
    EXPECT_EQ(network.getStreamStartFrame(), 0xFFFFFFF0u);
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
    // The host's frame is the next one to play: 14 means that frames 0 to 13 have run, which
    // matches the last frame asked of the feed. The loop has 40 updates, so it is the pacing that
    // stops the count and not the end of the loop.
    EXPECT_EQ(lab.host(2).frame, 14u);
    // The feed holds 20 frames and 14 have run. The 6 left are within the margin of 8.
    EXPECT_FALSE(lab.network(2).isStreamBufferAhead());
    EXPECT_EQ(feed.appendedUpTo, 13u);
}

TEST(StreamedFramesTest, AFeedThatCannotBeReadMakesNothingReady)
{
    NetworkLab lab(3, {});
    CountingFeed feed;
    lab.network(2).beginStream(&feed);
    // The clock moves a full second here, unlike in the pacing test, so the frame clock is not
    // what keeps the peer at frame 0. The feed still reports 0 available frames.
    for (int i = 0; i < 20; ++i) {
        lab.lab.clock().advanceMilliseconds(50);
        lab.updatePeer(2);
    }
    EXPECT_EQ(lab.host(2).frame, 0u);
    // An empty feed makes the stream wait. It does not end it.
    EXPECT_TRUE(lab.network(2).isStreaming());
}

TEST(StreamedFramesTest, AtTheStartFrameWithTheSnapshotAppliedPlayGoesLive)
{
    NetworkLab lab(3, {});
    Network& network = lab.network(2);
    CountingFeed feed;
    // Far more frames than the start frame needs, so the halt at frame 5 cannot come from a feed
    // that ran dry.
    feed.available = 100;
    network.beginStream(&feed);
    network.setStreamStart(5, 10, 0);
    for (int i = 0; i < 200 && lab.host(2).frame < 5; ++i) {
        lab.lab.clock().advanceMilliseconds(50);
        lab.updatePeer(2);
    }
    ASSERT_EQ(lab.host(2).frame, 5u);
    // One more update at the start frame shows that reaching it is not enough to leave the
    // Streaming state.
    lab.updatePeer(2);
    EXPECT_EQ(network.getState(), Network::Streaming); // no snapshot yet: frame 5 waits
    network.applyStreamSnapshot(snapshotAt(5, 30));
    lab.updatePeer(2);
    EXPECT_EQ(network.getState(), Network::Running);
    EXPECT_FALSE(network.isStreaming());
}

} // namespace

namespace {

// The type of the orders the lab queues. Each carries one integer, which is what onFrame reads
// back with integerAt(0).
constexpr int32_t CatchUpOrderType = MSG_BEGIN_NETWORK_MESSAGES + 1;

// What the router handed over, frame by frame: the running record a returning peer is fed from.
struct RouterRecord final : ReturnFeed {
    // Copies the values out of a command instead of pointing at it, so the record does not depend
    // on how long the command list lives. The player index is kept so that the rebuilt message
    // belongs to the player who gave the order.
    struct Message {
        int32_t type;
        int32_t player;
        int32_t value;
    };
    // The entry at index n is frame n, so the size is also the count of frames ready: 600 entries
    // are frames 0 to 599.
    uint32_t availableFrames() override { return uint32_t(frames.size()); }
    void appendFrames(uint32_t frame, CommandList& commands, ConnectionManager&) override
    {
        // The cursor moves forward and hands over each frame once. After a call for frame 3, a
        // call for frame 5 adds frames 4 and 5, and a repeated call for 5 adds nothing. A frame
        // that is not recorded yet ends the loop and is left for a later call.
        for (; next <= frame && next < frames.size(); ++next)
            for (const Message& m : frames[next]) {
                auto* message = new GameMessage(m.type, m.player);
                message->pushInteger(m.value);
                commands.pushBack(message);
            }
    }
    std::vector<std::vector<Message>> frames;
    uint32_t next = 0;
};

} // namespace

// Runs a whole absence: play, drop, new keys, return, catching up, live play. Slot 0 is the source
// of the record, slot 2 the peer that leaves and returns, and slot 1 a peer that stayed and serves
// as a second comparison at the end.
TEST(StreamedFramesTest, APeerReturning600FramesBehindStreamsToTheStartFrameAndPlaysOnEqual)
{
    NetworkLab lab(3, {});
    for (int p = 0; p < 3; ++p) {
        lab.host(p).settings.disconnectTime = 1000;
        lab.host(p).settings.playerTimeoutTime = 6000;
        lab.host(p).settings.disconnectScreenNotifyTime = 2000;
    }
    RouterRecord record;
    std::vector<std::vector<std::string>> logs(3);
    // Runs for each slot's frames. Slot 0 opens a record entry before looking at the commands, so
    // a frame without any still takes its index. The log lines have the form "frame player value",
    // which the comparison at the end relies on.
    lab.onFrame = [&](int slot, uint32_t frame, CommandList& commands) {
        if (slot == 0)
            record.frames.emplace_back();
        for (const GameMessage* m = commands.getFirstMessage(); m != nullptr; m = m->next()) {
            if (slot == 0)
                record.frames.back().push_back({m->getType(), m->getPlayerIndex(), m->integerAt(0)});
            logs[std::size_t(slot)].push_back(std::to_string(frame) + " " + std::to_string(m->getPlayerIndex()) + " " +
                                              std::to_string(m->integerAt(0)));
        }
    };
    uint32_t lastOrder[3] = {0, 0, 0};
    // Gives each peer its own rhythm of orders. Slot 0 orders at frames 5, 10 and so on, slot 1 at
    // 7 and 12, slot 2 at 4 and 9. The value names its origin: slot 1 at frame 7 sends 71. A host
    // can stay at one frame for several steps, so lastOrder keeps it from ordering twice there.
    const auto orders = [&] {
        for (int p = 0; p < 3; ++p) {
            const uint32_t frame = lab.host(p).frame;
            if ((lab.paused & (1u << p)) == 0 && frame > 2 && frame != lastOrder[p] &&
                (frame * 7 + uint32_t(p)) % 5 == 0) {
                lastOrder[p] = frame;
                lab.queue(p, CatchUpOrderType).pushInteger(int32_t(frame * 10 + uint32_t(p)));
            }
        }
    };
    const auto stepWithOrders = [&](uint32_t ms) {
        orders();
        lab.step(ms);
    };

    // Slot 2 vanishes at frame 50 and is dropped with a return window; the others play on.
    for (int i = 0; i < 20'000 && lab.host(0).frame < 50; ++i)
        stepWithOrders(10);
    // Bit 2 stands for slot 2. The same mask makes orders() skip the slot, so nothing is queued
    // for a peer that is away.
    lab.paused = 0b100;
    // The step limit of 20,000 ends the loop if the others stay stuck waiting for slot 2. The
    // checks after it then report the failure.
    for (int i = 0; i < 20'000 && lab.host(0).frame < 535; ++i)
        stepWithOrders(10);
    ASSERT_FALSE(lab.network(0).isPlayerConnected(2));
    ASSERT_TRUE(lab.network(0).getConnectionManager()->hasReturnWindow(2));

    // The player comes back with a new key pair: the setups agree new session keys with it.
    KeyPair returning;
    ASSERT_TRUE(generateKeyPair(&returning));
    const uint32_t setupSeed = uint32_t(lab.host(0).game.getSeed());
    // Each pair of peers derives its keys from both ends: with its own key pair, the other's
    // public key, and its own slot first in the context. Slots 0 and 1 keep their key pairs and
    // the keys between them, since only the returning peer's pair is new.
    for (int p = 0; p < 2; ++p) {
        uint8_t context[PairKeyContextBytes];
        uint8_t keys[PacketKeyPairBytes];
        pairKeyContext(setupSeed, p, 2, context);
        ASSERT_TRUE(deriveSessionKeys(lab.lab.peer(p).keys, returning.publicKey, context, sizeof(context), keys));
        lab.host(p).game.setPairKey(2, keys);
        // The keys go into the game info and into the host's slot entry, so that the two agree.
        // The returning network is set up from the game info further down.
        std::memcpy(lab.host(p).slots[2].pairKey->data(), keys, PacketKeyPairBytes);
        pairKeyContext(setupSeed, 2, p, context);
        ASSERT_TRUE(deriveSessionKeys(returning, lab.lab.peer(p).keys.publicKey, context, sizeof(context), keys));
        lab.host(2).game.setPairKey(p, keys);
        std::memcpy(lab.host(2).slots[p].pairKey->data(), keys, PacketKeyPairBytes);
    }
    ReturnEndpoint endpoint;
    endpoint.family = 4;
    endpoint.address = {127, 0, 0, 3};
    endpoint.port = Tests::LabPeer::Port;
    uint32_t outCount = 0;
    // The frame and outCount go unchanged into setStreamStart below, so the returning peer works
    // with the start its host announced. A frame of 0 counts as a failed return here.
    const uint32_t returnFrame =
        lab.network(0).sendPlayerReturn(2, returning.publicKey, Tests::LabPeer::Port, endpoint, outCount);
    ASSERT_NE(returnFrame, 0u);

    // The returning peer starts again from frame 0 and follows the router's record to the start frame.
    lab.networks[2].reset();
    std::unique_ptr<Transport> transport = lab.lab.openTransport(lab.lab.peer(2).address);
    ASSERT_NE(transport, nullptr);
    // Play is repeated from the beginning. Without clearing the log too, the first 50 or so frames
    // would stand in it twice and the final comparison would fail.
    lab.host(2).frame = 0;
    logs[2].clear();
    std::unique_ptr<Network> rejoined = makeNetwork(lab.host(2));
    rejoined->setLockstepEvents(lab.events[2].get());
    rejoined->init();
    rejoined->setLocalAddress(lab.lab.peer(2).address, Tests::LabPeer::Port);
    // release() gives the pointer away, so the unique_ptr does not delete a transport the network
    // goes on using.
    rejoined->attachTransport(transport.release());
    rejoined->setupFromGameInfo(&lab.host(2).game);
    lab.networks[2] = std::move(rejoined);
    // Taken from the lab, because rejoined is null after the move.
    Network& newcomer = lab.network(2);
    newcomer.beginStream(&record);
    newcomer.setStreamStart(returnFrame, outCount, 0);
    // It talks (its announced frames reach the others) but plays nothing until it has its snapshot.
    uint8_t bytes[ReturnSnapshot::BYTES];
    // Slot 2 is still paused, so the step does not play its frames and liteUpdate keeps its
    // traffic going. Two things must come true: slot 0 is 14 frames past the start, and its
    // snapshot for slot 2 can be fetched.
    for (int i = 0; i < 20'000 && (lab.host(0).frame < returnFrame + 14 || !lab.network(0).getReturnSnapshot(2, bytes));
         ++i) {
        stepWithOrders(10);
        newcomer.liteUpdate();
    }
    ASSERT_TRUE(lab.network(0).getReturnSnapshot(2, bytes));
    newcomer.applyStreamSnapshot(ReturnSnapshot::fromBytes(bytes));
    // Slot 2 still stands at frame 0, so this is simply the frame slot 0 has reached.
    const uint32_t behind = lab.host(0).frame - lab.host(2).frame;
    EXPECT_GE(behind, 600u);

    // Catching up, the engine steps back to back for 50 ms slices: with 5 ms a logic step, 10 steps an
    // update beside its own, so 600 frames take at most 60 updates.
    lab.paused = 0;
    lab.logicStepMs = 5;
    int updates = 0;
    // The limit of 700 is far above the 60 updates expected. A slow catch-up therefore ends the
    // loop and shows up as a number in the check, not as a hang.
    for (; updates < 700 && !(newcomer.getState() == Network::Running && lab.host(2).frame > returnFrame); ++updates)
        stepWithOrders(1);
    lab.logicStepMs = 0;
    std::printf("streamed %u frames, live at frame %u after %d updates, %.0f frames a second\n", returnFrame,
                lab.host(2).frame, updates, double(newcomer.getStreamedFramesPerSecond()));
    EXPECT_LE(updates, 60);
    EXPECT_EQ(newcomer.getState(), Network::Running);

    // The engine log tells the episode in order: the stall, the drop, the return and the stream.
    const std::vector<std::string> lines = theEngineLog().recentLines();
    std::vector<std::size_t> at;
    for (const std::string& text :
         {std::string("Network: disconnect screen up at frame "), std::string("waiting for slots 2"),
          std::string("Network: slot 2 dropped at frame "), std::string("Network: disconnect screen down at frame "),
          std::string("Network: slot 2 admitted back at frame "),
          "Network: streamed frames 0 to " + std::to_string(returnFrame)}) {
        // Looks from the start of the log for each text, so the position is that of its first
        // match. Two texts may match the same line: equal positions still count as sorted.
        const auto found = std::find_if(lines.begin(), lines.end(),
                                        [&](const std::string& line) { return line.find(text) != std::string::npos; });
        ASSERT_NE(found, lines.end()) << text;
        at.push_back(std::size_t(found - lines.begin()));
    }
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
    EXPECT_NE(lines[at[2]].find(": timed out"), std::string::npos) << lines[at[2]];
    EXPECT_NE(lines[at[5]].find("live at frame " + std::to_string(returnFrame)), std::string::npos) << lines[at[5]];
    // 11 steps of 5 ms an update, less the updates themselves: well above 150 frames a second.
    EXPECT_GT(newcomer.getStreamedFramesPerSecond(), 150.0f);

    // All three play on and hand over the same commands.
    for (int i = 0; i < 300; ++i)
        stepWithOrders(10);
    // The peers can be some frames apart when the loop ends. Frames from the slowest one's current
    // frame on are left out, as not all three need have played them.
    const uint32_t common = std::min({lab.host(0).frame, lab.host(1).frame, lab.host(2).frame});
    EXPECT_GT(common, returnFrame + 30);
    const auto upTo = [&](int p) {
        std::vector<std::string> lines;
        // stoul stops at the first space, so "7 1 71" compares as frame 7.
        for (const std::string& line : logs[std::size_t(p)])
            if (std::stoul(line) < common)
                lines.push_back(line);
        return lines;
    };
    EXPECT_EQ(upTo(1), upTo(0));
    EXPECT_EQ(upTo(2), upTo(0));
    PeerAddressBook::release(); // the returning identity's route is this test's
}
