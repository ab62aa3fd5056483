#include "GameEngine/Network/ConnectionManager.h"
#include "Tests/Support/LockstepSamples.h"
#include "Tests/Support/NetworkLab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int32_t LabOrder = MSG_BEGIN_NETWORK_MESSAGES + 1;
constexpr uint32_t FrameMs = 34; // a little over one frame time at 30 frames a second

// Runs lab steps until every peer's logic reached `frame` (at most `limit` steps).
bool runUntil(Tests::NetworkLab& lab, uint32_t frame, int limit = 5000)
{
    for (int i = 0; i < limit; ++i) {
        bool all = true;
        for (int p = 0; p < lab.peerCount(); ++p)
            all = all && lab.host(p).frame >= frame;
        if (all)
            return true;
        lab.step(FrameMs);
    }
    return false;
}

std::vector<std::string> describe(const CommandList& commands)
{
    std::vector<std::string> out;
    for (const GameMessage* m = commands.getFirstMessage(); m != nullptr; m = m->next())
        out.push_back(std::to_string(m->getType()) + "/" + std::to_string(m->getPlayerIndex()));
    return out;
}

TEST(NetworkStateTest, FreshNetworkHasEarlyFramesReadyAndSendsFirstCommandsToFrame31)
{
    Tests::NetworkLab lab(2, {});
    for (int p = 0; p < 2; ++p) {
        ConnectionManager& manager = *lab.network(p).getConnectionManager();
        for (int slot = 0; slot < 2; ++slot) {
            for (uint32_t f = 1; f <= 29; ++f) {
                EXPECT_EQ(manager.getFrameStore(slot)->allCommandsReady(f), FRAMEDATA_READY)
                    << p << " " << slot << " " << f;
                EXPECT_EQ(manager.getFrameStore(slot)->getCommandCount(f), 0u);
            }
            if (slot != p) { // not announced by the other peer yet
                EXPECT_EQ(manager.getFrameStore(slot)->allCommandsReady(30), FRAMEDATA_NOTREADY);
            }
        }
        EXPECT_EQ(lab.network(p).getState(), Network::Idle);
        EXPECT_EQ(lab.network(p).getRunAhead(), 30);
        EXPECT_EQ(lab.network(p).getFrameRate(), 30);
    }
    ASSERT_TRUE(runUntil(lab, 1));
    lab.queue(1, LabOrder).pushInteger(7); // slot 1: the router adds its run-ahead decisions to its own frames
    lab.step(FrameMs);
    EXPECT_EQ(lab.network(1).getState(), Network::Running);
    EXPECT_EQ(lab.network(1).getConnectionManager()->getFrameStore(1)->getCommandCount(31), 1u);
    // No peer has a client putting a frame tick into its list, and the frames still flow.
    ASSERT_TRUE(runUntil(lab, 45));
}

TEST(NetworkStateTest, IdleFramesArePacedAndWaitForNobodyAndFrameZeroNeverRuns)
{
    Tests::NetworkLab lab(2, {});
    Network& network = lab.network(0);
    auto* early = new NetGameCommandMsg();
    early->setMessageType(LabOrder);
    early->setPlayerSlot(0);
    early->setExecutionFrame(0);
    network.getConnectionManager()->getFrameStore(0)->addNetCommandMsg(early);
    early->release();
    std::vector<std::string> ran;
    lab.onFrame = [&ran](int, uint32_t frame, CommandList& commands) {
        for (const std::string& line : describe(commands))
            ran.push_back(std::to_string(frame) + ":" + line);
    };

    // Peer 1 never runs. The first release restarts the stalled clock at now, so the frame after it
    // may go at the same instant; the one after that waits a frame time.
    lab.updatePeer(0);
    EXPECT_EQ(lab.host(0).frame, 1u);
    EXPECT_EQ(network.getState(), Network::Idle);
    lab.updatePeer(0);
    EXPECT_EQ(network.getState(), Network::Running);
    EXPECT_EQ(lab.host(0).frame, 2u);
    lab.updatePeer(0);
    EXPECT_FALSE(network.isFrameDataReady());
    EXPECT_EQ(lab.host(0).frame, 2u);
    lab.lab.clock().advanceMilliseconds(FrameMs);
    lab.updatePeer(0);
    EXPECT_EQ(lab.host(0).frame, 3u);
    EXPECT_TRUE(ran.empty()) << ran.front();
}

TEST(NetworkStateTest, ExecutionFrameNeverMovesBackWhenTheRunAheadDrops)
{
    Tests::NetworkLab lab(2, {});
    ASSERT_TRUE(runUntil(lab, 2));
    Network& network = lab.network(0);
    Tests::LabHost& host = lab.host(0);
    host.frame = 10;
    EXPECT_EQ(network.getExecutionFrame(), 40u);
    NetRunAheadCommandMsg lower;
    lower.setRunAhead(20);
    lower.setFrameRate(30);
    network.processFrameCommand(lower);
    EXPECT_EQ(network.getRunAhead(), 20);
    for (const auto& [frame, expected] : std::vector<std::pair<uint32_t, uint32_t>>{{10, 40}, {20, 40}, {21, 41}}) {
        host.frame = frame;
        EXPECT_EQ(network.getExecutionFrame(), expected) << frame;
    }
}

TEST(NetworkStateTest, LeavingSendsTheLeaveAfterTheExecutionFrameAndClosesOnceDrained)
{
    Tests::NetworkLab lab(2, {});
    ASSERT_TRUE(runUntil(lab, 5));
    Network& leaver = lab.network(0);
    ConnectionManager& manager = *leaver.getConnectionManager();
    const uint32_t e = leaver.getExecutionFrame(); // what the next update hands out
    lab.queue(0, MSG_CLEAR_GAME_DATA);
    lab.updatePeer(0);
    ASSERT_EQ(leaver.getState(), Network::Leaving);
    EXPECT_EQ(manager.getFrameStore(0)->getCommandCount(e + 1), 1u); // the leave
    EXPECT_EQ(manager.getFrameStore(0)->getCommandCount(e), 0u);

    // A network message while leaving is destroyed, never sent.
    lab.queue(0, LabOrder);
    lab.step(FrameMs);
    EXPECT_TRUE(lab.host(0).commands.isEmpty());
    for (uint32_t f = e - 2; f <= e + 2; ++f)
        EXPECT_EQ(manager.getFrameStore(0)->getCommandCount(f), f == e + 1 ? 1u : 0u) << f;

    // The other peer hears both announcements.
    for (int i = 0; i < 100 && lab.network(1).getConnectionManager()->getFrameStore(0)->getExpectedCount(e + 1) < 0;
         ++i)
        lab.step(FrameMs);
    EXPECT_EQ(lab.network(1).getConnectionManager()->getFrameStore(0)->getExpectedCount(e), 0);
    EXPECT_EQ(lab.network(1).getConnectionManager()->getFrameStore(0)->getExpectedCount(e + 1), 1);

    // Left only when the leave executes; ready in Left even when nothing is released.
    bool sawLeft = false;
    for (int i = 0; i < 2000 && leaver.getState() != Network::Closed; ++i) {
        lab.step(FrameMs);
        if (leaver.getState() == Network::Left) {
            if (!sawLeft) {
                EXPECT_EQ(lab.host(0).frame, e + 2); // frame e + 1 ran with the leave in it
            }
            sawLeft = true;
            EXPECT_TRUE(leaver.isFrameDataReady());
        } else if (leaver.getState() == Network::Leaving) {
            EXPECT_LE(lab.host(0).frame, e + 1);
        }
    }
    EXPECT_TRUE(sawLeft);
    EXPECT_EQ(leaver.getState(), Network::Closed);
    EXPECT_TRUE(leaver.hasLeftGame());
    EXPECT_FALSE(lab.network(1).isPlayerConnected(0));
    // The other peer runs on alone.
    const uint32_t before = lab.host(1).frame;
    for (int i = 0; i < 60; ++i)
        lab.step(FrameMs);
    EXPECT_GT(lab.host(1).frame, before + 30);
}

// The router leaves while orders it relays between the two others are still unacknowledged (what it
// sends them is lost until it ran its leave): the others still get those orders and play on, well
// before a silent router's time-out.
TEST(NetworkStateTest, ALeavingRouterStillDeliversWhatItRelaysAndTheOthersPlayOn)
{
    Tests::NetworkLab lab(3, {});
    ASSERT_TRUE(runUntil(lab, 5));
    const uint32_t leave = lab.network(0).getExecutionFrame() + 1;
    lab.queue(0, MSG_CLEAR_GAME_DATA);
    for (int i = 0;
         i < 200 && (lab.network(1).getExecutionFrame() < leave || lab.network(2).getExecutionFrame() < leave); ++i)
        lab.step(FrameMs);
    for (int p = 1; p <= 2; ++p) {
        ASSERT_EQ(lab.network(p).getExecutionFrame(), leave) << p;
        lab.lab.setCut(0, p, true);
        lab.queue(p, LabOrder).pushInteger(p);
    }
    for (int i = 0; i < 500 && lab.network(0).getState() != Network::Left; ++i)
        lab.step(FrameMs);
    ASSERT_EQ(lab.network(0).getState(), Network::Left);
    // An order sent to the router after it left still reaches the other peer.
    std::vector<std::vector<std::string>> handedOver(3);
    lab.onFrame = [&](int slot, uint32_t frame, CommandList& commands) {
        for (const std::string& order : describe(commands))
            if (frame >= leave)
                handedOver[std::size_t(slot)].push_back(std::to_string(frame) + " " + order);
    };
    lab.lab.setCut(0, 1, false);
    lab.queue(1, LabOrder).pushInteger(11);
    for (int i = 0; i < 5; ++i)
        lab.step(FrameMs);
    lab.lab.setCut(0, 2, false);
    for (int i = 0; i < 150; ++i)
        lab.step(FrameMs);
    for (int p = 1; p <= 2; ++p) {
        EXPECT_GT(lab.host(p).frame, leave + 30) << p;
        EXPECT_FALSE(lab.network(p).isPlayerConnected(0)) << p;
        EXPECT_EQ(handedOver[std::size_t(p)], handedOver[1]) << p;
    }
    // The three orders and, at the leave's frame, the leaver's self-destruct.
    EXPECT_EQ(handedOver[1].size(), 4u);
    const std::string destruct = std::to_string(leave) + " " + std::to_string(int32_t(MSG_SELF_DESTRUCT)) + "/0";
    EXPECT_NE(std::find(handedOver[1].begin(), handedOver[1].end(), destruct), handedOver[1].end());
}

TEST(NetworkStateTest, HandOverIsInSlotOrderAndSkipsWhatIsNotAnOrder)
{
    Tests::NetworkLab lab(3, {});
    ASSERT_TRUE(runUntil(lab, 2));
    for (int p = 2; p >= 0; --p)
        lab.queue(p, LabOrder);
    // A peer sending game commands of types outside the order range.
    ConnectionManager& peer1 = *lab.network(1).getConnectionManager();
    for (const int32_t type : {int32_t(MSG_CLEAR_GAME_DATA), int32_t(5000)}) {
        auto* command = new NetGameCommandMsg();
        command->setMessageType(type);
        peer1.sendGameCommand(command, lab.network(1).getExecutionFrame());
    }
    const uint32_t target = lab.network(0).getExecutionFrame();
    std::vector<std::vector<std::string>> released(3);
    lab.onFrame = [&](int slot, uint32_t frame, CommandList& commands) {
        if (frame + 1 >= target && frame <= target + 1) {
            for (const std::string& line : describe(commands))
                released[std::size_t(slot)].push_back(line);
        }
    };
    ASSERT_TRUE(runUntil(lab, target + 3));
    const std::string order = std::to_string(LabOrder);
    const std::vector<std::string> expected{order + "/0", order + "/1", order + "/2"};
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(released[std::size_t(p)], expected) << p;
}

// A player who leaves is out on the peer that stays, at the frame of his leave, even when his own
// surrender never reached it: the stayer's side is then the only one left and wins.
TEST(NetworkStateTest, APlayerWhoLeavesSelfDestructsOnThePeerThatStays)
{
    Tests::NetworkLab lab(2, {});
    ASSERT_TRUE(runUntil(lab, 5));
    const uint32_t leave = lab.network(0).getExecutionFrame() + 1;
    std::vector<std::pair<int, uint32_t>> destructs; // (peer, frame) of player 0's self-destructs
    lab.onFrame = [&](int slot, uint32_t frame, CommandList& commands) {
        for (const GameMessage* m = commands.getFirstMessage(); m != nullptr; m = m->next())
            if (m->getType() == MSG_SELF_DESTRUCT && m->getPlayerIndex() == 0) {
                destructs.emplace_back(slot, frame);
                EXPECT_TRUE(m->booleanAt(0)); // an ally would take over what he leaves
            }
    };
    lab.queue(0, MSG_CLEAR_GAME_DATA);
    for (int i = 0; i < 2000 && (lab.network(0).getState() != Network::Closed || lab.host(1).frame < leave + 30); ++i)
        lab.step(FrameMs);
    ASSERT_FALSE(lab.network(1).isPlayerConnected(0));
    const std::vector<std::pair<int, uint32_t>> expected{{1, leave}};
    EXPECT_EQ(destructs, expected);
}

TEST(NetworkStateTest, DestroyForAConnectedSlotIsIgnored)
{
    Tests::NetworkLab lab(2, {});
    ASSERT_TRUE(runUntil(lab, 2));
    NetDestroyPlayerCommandMsg destroy;
    for (const auto& [slot, posted] : std::vector<std::pair<uint32_t, bool>>{{1, false}, {9, false}, {5, true}}) {
        lab.host(0).commands.reset();
        destroy.setTargetSlot(slot);
        lab.network(0).processFrameCommand(destroy);
        const GameMessage* message = lab.host(0).commands.getFirstMessage();
        ASSERT_EQ(message != nullptr, posted) << slot;
        if (posted) {
            EXPECT_EQ(message->getType(), MSG_SELF_DESTRUCT);
            EXPECT_EQ(message->getPlayerIndex(), int32_t(slot));
        }
    }
}

TEST(NetworkStateTest, WithoutAConnectionManagerQueriesAnswerDefaults)
{
    Tests::FakeLockstepHost host;
    const std::unique_ptr<Network> network = makeNetwork(host);
    EXPECT_EQ(network->getPacketRouterSlot(), 8);
    EXPECT_EQ(network->getLocalPlayerSlot(), 49);
    EXPECT_EQ(network->getNumPlayers(), -1);
    EXPECT_EQ(network->getSlotAverageFPS(0), -1);
    EXPECT_TRUE(network->getPlayerName(0).isEmpty());
    EXPECT_FALSE(network->isPlayerConnected(0));
    EXPECT_EQ(network->getIncomingBytesPerSecond(), 0.0f);
    EXPECT_EQ(network->getRejectedPacketsPerSecond(), 0.0f);
    EXPECT_EQ(network->getOutgoingPacketsPerSecond(), 0.0f);
    network->sendChat(UnicodeString(u"hello"), 0xFF);
    network->quitGame();
    EXPECT_TRUE(network->hasLeftGame());
}

} // namespace
