#include "GameEngine/Network/DisconnectManager.h"
#include "GameEngine/Network/ConnectionManager.h"
#include "GameEngine/Network/NetCommandMsg.h"
#include "Tests/Support/NetworkLab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using Tests::ManagedLockstepLab;
using Tests::NetworkLab;

uint32_t now(NetworkLab& lab)
{
    return lab.lab.clock().multimediaTimeMs();
}

DisconnectManager& disconnectOf(NetworkLab& lab, int slot)
{
    return *lab.network(slot).getConnectionManager()->getDisconnectManager();
}

// Runs the lab until every peer passed the frame, then stops the `stalled` peers. Returns the time of
// the first update at which peer `watch` saw its last frame (the standstill's start).
uint32_t stallAfter(NetworkLab& lab, uint32_t frame, uint32_t stalled, int watch)
{
    for (int i = 0; i < 20'000 && lab.host(watch).frame < frame; ++i)
        lab.step(10);
    lab.paused = stalled;
    uint32_t seen = lab.host(watch).frame;
    uint32_t since = now(lab);
    for (int i = 0; i < 3'000; ++i) {
        const uint32_t before = lab.host(watch).frame;
        lab.step(1);
        if (before != seen) {
            seen = before;
            since = now(lab);
        }
    }
    return since;
}

// Steps 1 ms at a time until the condition holds; the time it first held, or 0.
template <typename Condition>
uint32_t stepUntil(NetworkLab& lab, uint32_t limitMs, Condition condition)
{
    for (uint32_t i = 0; i < limitMs; ++i) {
        lab.step(1);
        if (condition())
            return now(lab);
    }
    return 0;
}

TEST(DisconnectManagerTest, AStalledPlayerBringsUpTheScreenThenIsReportedAndDropped)
{
    NetworkLab lab(2, {});
    lab.host(0).settings.disconnectScreenNotifyTime = 1'000'000; // only the time-out reports here
    const uint32_t since = stallAfter(lab, 40, 0b10, 0);
    Tests::LabHost& host = lab.host(0);
    ASSERT_FALSE(Tests::hasCall(host, "menu show"));
    const uint32_t shown = stepUntil(lab, 10'000, [&] { return Tests::hasCall(host, "menu show"); });
    EXPECT_EQ(shown - since, 5001u); // more than 5000 ms of standstill, not 5000
    DisconnectManager& manager = disconnectOf(lab, 0);
    EXPECT_FALSE(manager.isScreenOff());
    EXPECT_EQ(manager.getLastKeepAliveTime(), int64_t(shown));

    // Keep-alives: the first at once, then whenever more than 500 ms have passed.
    int64_t last = manager.getLastKeepAliveTime();
    for (int sent = 0; sent < 4;) {
        lab.step(1);
        if (manager.getLastKeepAliveTime() != last) {
            EXPECT_EQ(manager.getLastKeepAliveTime() - last, 501);
            last = manager.getLastKeepAliveTime();
            ++sent;
        }
    }

    // A third of the 60 s time-out left: the local disconnect frame goes out.
    const uint32_t frame = host.frame;
    const uint32_t reported = stepUntil(lab, 60'000, [&] { return manager.hasDisconnectFrame(0); });
    EXPECT_EQ(reported - shown, 40'001u);
    EXPECT_EQ(manager.getDisconnectFrame(0), frame);
    EXPECT_TRUE(lab.network(0).isPlayerConnected(1));

    const uint32_t dropped = stepUntil(lab, 30'000, [&] { return !lab.network(0).isPlayerConnected(1); });
    EXPECT_EQ(dropped - shown, 60'001u);
    EXPECT_TRUE(Tests::hasCall(host, "replay disconnect 1"));
    EXPECT_EQ(lab.network(0).getDisconnectCounterB(), 1);
    // The frame is complete without the dropped player: play goes on and the screen goes.
    stepUntil(lab, 2'000, [&] { return host.frame > frame + 5; });
    EXPECT_GT(host.frame, frame + 5);
    EXPECT_TRUE(manager.isScreenOff());
    EXPECT_TRUE(Tests::hasCall(host, "menu hide"));
    EXPECT_EQ(lab.network(0).getDisconnectStallFrame(), 1);
}

TEST(DisconnectManagerTest, AScreenUpLongerThanTheNotifyTimeSendsTheLocalFrame)
{
    NetworkLab lab(2, {});
    stallAfter(lab, 40, 0b10, 0);
    DisconnectManager& manager = disconnectOf(lab, 0);
    const uint32_t shown = stepUntil(lab, 10'000, [&] { return !manager.isScreenOff(); });
    const uint32_t reported = stepUntil(lab, 20'000, [&] { return manager.hasDisconnectFrame(0); });
    EXPECT_EQ(reported - shown, 15'001u);
}

TEST(DisconnectManagerTest, TheStalledOneOfThreeIsVotedOutByBothOthersAtTheCurrentFrame)
{
    NetworkLab lab(3, {});
    stallAfter(lab, 40, 0b100, 0);
    stepUntil(lab, 10'000, [&] { return !disconnectOf(lab, 0).isScreenOff() && !disconnectOf(lab, 1).isScreenOff(); });
    const uint32_t frame = lab.host(0).frame;
    ASSERT_EQ(lab.host(1).frame, frame);

    lab.network(0).voteForPlayerDisconnect(2);
    lab.step(50);
    lab.step(50);
    EXPECT_TRUE(lab.network(0).isPlayerConnected(2));
    EXPECT_TRUE(lab.network(1).isPlayerConnected(2));
    EXPECT_EQ(disconnectOf(lab, 1).countVotes(2), 1);

    lab.network(1).voteForPlayerDisconnect(2);
    // Both drop it at the frame they stood at, which then runs in the same update.
    uint32_t droppedAt[2] = {0, 0};
    stepUntil(lab, 2'000, [&] {
        for (int p = 0; p < 2; ++p)
            if (droppedAt[p] == 0 && !lab.network(p).isPlayerConnected(2))
                droppedAt[p] = lab.host(p).frame;
        return droppedAt[0] != 0 && droppedAt[1] != 0;
    });
    EXPECT_EQ(droppedAt[0], frame + 1);
    EXPECT_EQ(droppedAt[1], frame + 1);
    EXPECT_TRUE(Tests::hasCall(lab.host(1), "replay disconnect 2"));
}

// ---- The connection managers alone: frames set by hand ----------------------------------------------

// Four managers; the last one's player is gone (its manager never updates). Every other one stands
// at `frame`.
struct StalledLab {
    explicit StalledLab(uint32_t frame, int peers = 4) : lab(peers, {}), players(peers - 1)
    {
        lab.setup();
        lab.setFrame(frame);
    }
    void step(uint32_t milliseconds)
    {
        lab.lab.clock().advanceMilliseconds(milliseconds);
        for (int i = 0; i < players; ++i)
            lab.manager(i).update(true);
    }
    // Steps 10 ms at a time (every player keeps hearing the others).
    void advance(uint32_t milliseconds)
    {
        for (uint32_t t = 0; t < milliseconds; t += 10)
            step(10);
    }
    // Steps 10 ms at a time while the condition does not hold, for at most `limitMs`.
    template <typename Condition>
    bool runUntil(uint32_t limitMs, Condition condition)
    {
        for (uint32_t t = 0; t < limitMs; t += 10) {
            if (condition())
                return true;
            step(10);
        }
        return condition();
    }
    DisconnectManager& disconnect(int slot) { return *lab.manager(slot).getDisconnectManager(); }
    bool connected(int peer, int slot) { return lab.manager(peer).isPlayerConnected(slot); }

    ManagedLockstepLab lab;
    int players;
};

TEST(DisconnectManagerTest, PlayersAtDifferentFramesDropNobodyUntilTheOneBehindCatchesUp)
{
    StalledLab lab(100, 3);
    lab.lab.setFrame(100);
    lab.lab.host(1).frame = 97;
    ASSERT_TRUE(lab.runUntil(30'000, [&] { return lab.disconnect(0).hasDisconnectFrame(1); }));
    EXPECT_EQ(lab.disconnect(0).getDisconnectFrame(1), 97u);
    // Peer 0 got further: it resends what it holds from frame 97 on to peer 1.
    int resentCounts = 0;
    for (NetCommandRef* ref = lab.lab.manager(0).getConnection(1)->getSendQueue().getFirstMessage(); ref != nullptr;
         ref = ref->getNext())
        if (ref->getCommand()->getCommandType() == NET_COMMAND_FRAME && ref->getCommand()->getExecutionFrame() >= 97)
            ++resentCounts;
    EXPECT_GT(resentCounts, 0);

    // Both have timed out the stalled player, but they disagree on the frame: nobody is dropped.
    lab.advance(61'000);
    EXPECT_TRUE(lab.connected(0, 2));
    EXPECT_TRUE(lab.connected(1, 2));

    // The one behind runs its frames (resuming at 97), stands at 100 and reports again.
    lab.disconnect(1).frameReady(97);
    lab.lab.host(1).frame = 100;
    ASSERT_TRUE(lab.runUntil(40'000, [&] { return !lab.connected(0, 2) && !lab.connected(1, 2); }));
    EXPECT_EQ(lab.disconnect(0).getDropCount(), 1);
    EXPECT_EQ(lab.disconnect(1).getDropCount(), 1);
    EXPECT_TRUE(lab.lab.host(1).calls.end() !=
                std::find(lab.lab.host(1).calls.begin(), lab.lab.host(1).calls.end(), "replay disconnect 2"));
}

TEST(DisconnectManagerTest, OnlyTheFirstRouterCandidateInTheGameSendsTheDrop)
{
    StalledLab lab(100);
    // Peer 1 times out the stalled player first; peer 0, the router, acts once it does too.
    lab.lab.host(0).settings.playerTimeoutTime = 90'000;
    ASSERT_TRUE(lab.runUntil(
        80'000, [&] { return !lab.disconnect(1).isScreenOff() && lab.disconnect(1).hasDisconnectFrame(0); }));
    lab.advance(60'000);
    EXPECT_TRUE(lab.connected(1, 3)); // peer 1 wants it gone but does not act
    EXPECT_EQ(lab.disconnect(1).getDropCount(), 0);
    ASSERT_TRUE(lab.runUntil(40'000, [&] { return !lab.connected(0, 3); }));
    ASSERT_TRUE(lab.runUntil(2'000, [&] { return !lab.connected(1, 3) && !lab.connected(2, 3); }));
}

TEST(DisconnectManagerTest, OnlyVotesOfTheCurrentFrameCountAndALaterResumeWithdrawsThem)
{
    StalledLab lab(100);
    ASSERT_TRUE(lab.runUntil(10'000, [&] { return !lab.disconnect(0).isScreenOff(); }));
    DisconnectManager& first = lab.disconnect(0);
    const uint32_t frame = 100;
    // A vote of an earlier frame does not count; the voter's later resume frame withdraws a vote.
    NetDisconnectVoteCommandMsg stale;
    stale.setPlayerSlot(1);
    stale.setTargetSlot(2);
    stale.setVoteFrame(frame - 1);
    first.processDisconnectCommand(stale);
    EXPECT_EQ(first.countVotes(2), 0);
    NetDisconnectVoteCommandMsg current;
    current.setPlayerSlot(1);
    current.setTargetSlot(2);
    current.setVoteFrame(frame);
    first.processDisconnectCommand(current);
    EXPECT_EQ(first.countVotes(2), 1);
    NetDisconnectScreenOffCommandMsg resumed;
    resumed.setPlayerSlot(1);
    resumed.setResumeFrame(frame);
    first.processDisconnectCommand(resumed);
    EXPECT_EQ(first.countVotes(2), 0);
}

struct DropCase {
    const char* name;
    int issuer;
    int target;
    bool inDisconnectMode;
    int frameOffset;
    bool dropped;
};

TEST(DisconnectManagerTest, ADropCommandIsObeyedOnlyFromTheActingPeerAtTheFrameEveryoneStandsAt)
{
    const DropCase cases[] = {
        {"acting peer at the frame", 0, 3, true, 0, true},  {"non-acting peer", 2, 3, true, 0, false},
        {"outside disconnect mode", 0, 3, false, 0, false}, {"another frame", 0, 3, true, -1, false},
        {"the local slot", 0, 1, true, 0, false},
    };
    for (const DropCase& c : cases) {
        StalledLab lab(100);
        if (c.inDisconnectMode) {
            ASSERT_TRUE(lab.runUntil(10'000, [&] { return !lab.disconnect(1).isScreenOff(); })) << c.name;
        }
        NetDisconnectPlayerCommandMsg drop;
        drop.setPlayerSlot(uint32_t(c.issuer));
        drop.setCommandId(nextCommandId());
        drop.setTargetSlot(uint8_t(c.target));
        drop.setDisconnectFrame(uint32_t(100 + c.frameOffset));
        ASSERT_TRUE(Tests::deliver(lab.lab, 1, c.issuer, drop, 0x02)) << c.name;
        EXPECT_EQ(!lab.connected(1, c.target), c.dropped) << c.name;
    }
}

TEST(DisconnectManagerTest, APlayerWhoDropsItselfIsDroppedByEveryPeerAtOneFrameOnceTheScreenIsUp)
{
    StalledLab lab(100);
    NetDisconnectPlayerCommandMsg quit;
    quit.setPlayerSlot(3);
    quit.setCommandId(nextCommandId());
    quit.setTargetSlot(3);
    for (int peer = 0; peer < 3; ++peer) {
        ASSERT_TRUE(Tests::deliver(lab.lab, peer, 3, quit, 0xFF));
        EXPECT_TRUE(lab.connected(peer, 3)) << "not at once on peer " << peer;
    }
    ASSERT_TRUE(lab.runUntil(10'000, [&] { return !lab.disconnect(0).isScreenOff(); }));
    ASSERT_TRUE(
        lab.runUntil(3'000, [&] { return !lab.connected(0, 3) && !lab.connected(1, 3) && !lab.connected(2, 3); }));
    for (int peer = 0; peer < 3; ++peer) {
        EXPECT_EQ(lab.lab.host(peer).frame, 100u);
        EXPECT_EQ(lab.disconnect(peer).getDropCount(), 1) << peer;
    }
}

// The frame of a drop is agreed while a player's missing commands may still arrive: that player stays
// at the agreed frame until the drop comes, so it never plays the departed player's next commands.
TEST(DisconnectManagerTest, APlayerWhoseFrameBecomesReadyWaitsAtTheAgreedFrameForTheDropOfAQuitter)
{
    StalledLab lab(100);
    NetDisconnectPlayerCommandMsg quit;
    quit.setPlayerSlot(3);
    quit.setCommandId(nextCommandId());
    quit.setTargetSlot(3);
    // The acting peer (0) has not heard the goodbye yet; the other two have.
    for (int peer = 1; peer < 3; ++peer)
        ASSERT_TRUE(Tests::deliver(lab.lab, peer, 3, quit, 0xFF));
    ASSERT_TRUE(lab.runUntil(30'000, [&] {
        return !lab.disconnect(1).isScreenOff() && lab.disconnect(1).hasDisconnectFrame(0) &&
               lab.disconnect(1).hasDisconnectFrame(2);
    }));
    ASSERT_TRUE(lab.connected(1, 3));
    lab.disconnect(1).frameReady(100);
    EXPECT_FALSE(lab.disconnect(1).isScreenOff());

    ASSERT_TRUE(Tests::deliver(lab.lab, 0, 3, quit, 0xFF));
    ASSERT_TRUE(
        lab.runUntil(3'000, [&] { return !lab.connected(0, 3) && !lab.connected(1, 3) && !lab.connected(2, 3); }));
    EXPECT_EQ(lab.disconnect(1).getDropCount(), 1);
    EXPECT_EQ(lab.lab.host(1).frame, 100u);
    // With the quitter gone, the ready frame takes the screen down.
    lab.disconnect(1).frameReady(100);
    EXPECT_TRUE(lab.disconnect(1).isScreenOff());
}

TEST(DisconnectManagerTest, AQuittingPlayersGoodbyeLeavesEvenRightAfterAPacket)
{
    StalledLab lab(100);
    ConnectionManager& quitter = lab.lab.manager(3);
    quitter.setFrameGrouping(1000);
    quitter.sendNew(new NetKeepAliveCommandMsg(), quitter.allButLocalMask(), true);
    quitter.flushConnections(); // the next regular pass is due only a second later
    quitter.disconnectLocalPlayer();
    ASSERT_TRUE(lab.runUntil(10'000, [&] { return !lab.disconnect(0).isScreenOff(); }));
    EXPECT_TRUE(
        lab.runUntil(3'000, [&] { return !lab.connected(0, 3) && !lab.connected(1, 3) && !lab.connected(2, 3); }));
}

TEST(DisconnectManagerTest, AnUnaskedRouterAnswerIsIgnored)
{
    StalledLab lab(100);
    NetPacketRouterAckCommandMsg answer;
    answer.setPlayerSlot(0);
    answer.setCommandId(nextCommandId());
    ASSERT_TRUE(Tests::deliver(lab.lab, 1, 0, answer, 0x02));
    EXPECT_TRUE(lab.disconnect(1).isScreenOff());
    EXPECT_TRUE(lab.lab.manager(1).getPendingCommands().getFirstMessage() == nullptr);
}

} // namespace
