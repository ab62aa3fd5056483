// The connection manager on the in-memory lab: the router star, acknowledgements, router changes,
// spectators, frame readiness and session keys.
#include "GameEngine/Network/ConnectionManager.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "Tests/Support/LockstepLab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

using namespace Tests;

namespace {

// Steps only the listed peers: the others neither receive nor send.
void stepPeers(ManagedLockstepLab& lab, std::initializer_list<int> slots, int times = 1)
{
    // The clock is shared, so time also passes for the peers left out. Peers update in the order
    // listed: with {0, 1}, what slot 1 sends in one round reaches slot 0 in the next at the
    // earliest, which is why the tests run several rounds.
    for (int t = 0; t < times; ++t) {
        lab.lab.clock().advanceMilliseconds(10);
        for (int slot : slots)
            lab.manager(slot).update(true);
    }
}

// Leaves slot, id and frame unset. A caller that bypasses sendGameCommand and fills a frame store
// directly has to set them itself.
NetGameCommandMsg* newGameCommand()
{
    auto* command = new NetGameCommandMsg();
    command->setMessageType(1001);
    return command;
}

// The queued command of `type`, or null.
const NetCommandMsg* queued(const Connection* connection, int32_t type)
{
    if (connection == nullptr)
        return nullptr;
    for (NetCommandRef* ref = connection->getSendQueue().getFirstMessage(); ref != nullptr; ref = ref->getNext())
        if (ref->getCommand()->getCommandType() == type)
            return ref->getCommand();
    return nullptr;
}

} // namespace

TEST(ConnectionManagerTest, TwoPlayersRouteThroughTheLowerSlot)
{
    ManagedLockstepLab lab(2, {});
    lab.setup();
    EXPECT_EQ(lab.manager(1).getPacketRouterSlot(), 0);
    EXPECT_TRUE(lab.manager(0).isPacketRouter());
    lab.manager(1).sendGameCommand(newGameCommand(), 10);
    // The issuer keeps its command here until the router reports it complete. With two players
    // there is nobody to relay to, so the router's own receipt is enough.
    EXPECT_EQ(lab.manager(1).getPendingCommands().length(), 1);
    lab.step(10);
    lab.step(10);
    lab.step(10);
    EXPECT_EQ(lab.manager(0).getFrameStore(1)->getCommandCount(10), 1u);
    EXPECT_EQ(lab.manager(1).getFrameStore(1)->getCommandCount(10), 1u);
    EXPECT_TRUE(lab.manager(1).getPendingCommands().isEmpty());
}

TEST(ConnectionManagerTest, RouterRelaysAndCompletesOnceEveryTargetAcknowledged)
{
    ManagedLockstepLab lab(3, {});
    lab.setup();
    lab.manager(1).sendGameCommand(newGameCommand(), 10);
    // Slot 2 stays silent: the router relays, acknowledges stage 1, and keeps waiting for slot 2.
    stepPeers(lab, {0, 1}, 3);
    EXPECT_EQ(lab.manager(0).getFrameStore(1)->getCommandCount(10), 1u);
    // The entry stays until slot 2, the only relay target, has acknowledged.
    EXPECT_EQ(lab.manager(0).getRelayedCommands().length(), 1);
    // After stage 1 the command has left the send queue but is still pending. The issuer needs
    // that copy to send it again should the router leave before everyone has it.
    EXPECT_EQ(lab.manager(1).getPendingCommands().length(), 1);
    EXPECT_EQ(queued(lab.manager(1).getConnection(0), NET_COMMAND_GAME), nullptr)
        << "stage 1 stops the issuer's resends";

    // Slot 2 now receives the relayed command and acknowledges it; the router then clears its
    // entry and sends stage 2, which clears the issuer's pending list.
    stepPeers(lab, {0, 1, 2}, 3);
    EXPECT_EQ(lab.manager(2).getFrameStore(1)->getCommandCount(10), 1u);
    EXPECT_TRUE(lab.manager(0).getRelayedCommands().isEmpty());
    EXPECT_TRUE(lab.manager(1).getPendingCommands().isEmpty());
}

TEST(ConnectionManagerTest, RelayTargetThatLeavesStillLetsStageTwoGo)
{
    ManagedLockstepLab lab(3, {});
    lab.setup();
    lab.manager(1).sendGameCommand(newGameCommand(), 10);
    stepPeers(lab, {0, 1}, 3);
    ASSERT_EQ(lab.manager(0).getRelayedCommands().length(), 1);
    // Removing slot 2 takes away the last acknowledgement the router was waiting for, so the relay
    // entry goes at once, with no update in between. The rounds that follow only carry stage 2 to
    // the issuer.
    EXPECT_EQ(lab.manager(0).removePlayer(2), ConnectionManager::REMOVED);
    EXPECT_TRUE(lab.manager(0).getRelayedCommands().isEmpty());
    stepPeers(lab, {0, 1}, 3);
    EXPECT_TRUE(lab.manager(1).getPendingCommands().isEmpty());
}

TEST(ConnectionManagerTest, RouterLeavingHandsOverAndResendsPendingCommands)
{
    ManagedLockstepLab lab(3, {});
    lab.setup();
    ConnectionManager& issuer = lab.manager(1);
    // The order of succession goes up by slot: 1 follows 0, and -1 after slot 2 says that no one
    // is left.
    EXPECT_EQ(issuer.getNextPacketRouterSlot(0), 1);
    EXPECT_EQ(issuer.getNextPacketRouterSlot(2), -1);
    EXPECT_EQ(issuer.getPacketRouterCandidate(8), 8);
    issuer.sendGameCommand(newGameCommand(), 10);
    ASSERT_EQ(issuer.getPendingCommands().length(), 1);

    // No update has run since the command was issued, so the old router never received it, and
    // only the pending list can bring it back. Both remaining peers have to process the leave, or
    // they would disagree about who the router is.
    EXPECT_EQ(issuer.processPlayerLeave(0), ConnectionManager::ROUTER_CHANGED);
    EXPECT_EQ(lab.manager(2).processPlayerLeave(0), ConnectionManager::ROUTER_CHANGED);
    EXPECT_EQ(issuer.getPacketRouterSlot(), 1);
    EXPECT_EQ(issuer.getNextPacketRouterSlot(2), -1);
    const NetCommandMsg* resent = queued(issuer.getConnection(2), NET_COMMAND_GAME);
    ASSERT_NE(resent, nullptr) << "the pending command goes again, now straight to slot 2";
    stepPeers(lab, {1, 2}, 3);
    EXPECT_EQ(lab.manager(2).getFrameStore(1)->getCommandCount(10), 1u);
}

TEST(ConnectionManagerTest, SpectatorsAreNotWaitedForAndDroppedWhenTooFarBehind)
{
    // The two frames enclose the limit for a run-ahead of 30: a spectator that has reported
    // nothing is still kept at frame 125 and dropped at 126.
    for (const auto& [frame, removed] : {std::pair{125u, false}, std::pair{126u, true}}) {
        ManagedLockstepLab lab(3, {}, 0b100);
        lab.setup();
        ConnectionManager& router = lab.manager(0);
        EXPECT_EQ(router.getSpectatorMask(), 0b100);
        // Only slot 1 gets a count for frame 3. The frame is ready all the same, because slot 2 is
        // in the spectator mask.
        router.getFrameStore(1)->setExpectedCount(3, 0);
        EXPECT_TRUE(router.allCommandsReady(3, false)) << "the spectator's frame 3 was never announced";
        router.setRunAhead(30);
        lab.setFrame(frame);
        router.update(true);
        EXPECT_EQ(router.isPlayerConnected(2), !removed) << "frame " << frame;
    }
}

// Four commands against an announced count of three cannot be put right by waiting, so the frame
// is emptied and requested again. This has to happen with and without look-ahead.
TEST(ConnectionManagerTest, TooManyCommandsClearTheFrameAndAskForIt)
{
    for (const bool lookAhead : {false, true}) {
        ManagedLockstepLab lab(3, {});
        lab.setup();
        ConnectionManager& router = lab.manager(0);
        FrameDataManager& store = *router.getFrameStore(1);
        store.setExpectedCount(5, 3);
        // Distinct ids make sure that all four are counted and none is taken for a repeat.
        for (uint16_t id = 1; id <= 4; ++id) {
            auto* command = newGameCommand();
            command->setPlayerSlot(1);
            command->setCommandId(id);
            command->setExecutionFrame(5);
            store.addNetCommandMsg(command);
            // Gives up the creator's reference; the store holds its own.
            command->release();
        }
        // Slot 2 is complete with zero commands, so slot 1 alone keeps the frame from being ready.
        router.getFrameStore(2)->setExpectedCount(5, 0);
        EXPECT_FALSE(router.allCommandsReady(5, lookAhead));
        const NetCommandMsg* request = queued(router.getConnection(1), NET_COMMAND_FRAME_RESEND_REQUEST);
        ASSERT_NE(request, nullptr);
        EXPECT_EQ(static_cast<const NetFrameResendRequestCommandMsg*>(request)->getResendFrame(), 5u);
        EXPECT_EQ(store.getCommandCount(5), 0u);
        // A count of -1 means "not announced". Slot 2 had a valid count of 0 and loses it too, so
        // the frame cannot pass on old numbers while it is being refilled.
        EXPECT_EQ(router.getFrameStore(2)->getExpectedCount(5), -1) << "every remote store refills the frame";
    }
}

TEST(ConnectionManagerTest, MissingKeysForOneRemoteSlotAreNamed)
{
    ManagedLockstepLab lab(3, {});
    // The key has to go before setup, which is where the keys are looked up and the message is
    // logged.
    lab.host(0).slots[2].pairKey.reset();
    lab.setup();
    const std::vector<std::string> lines = theEngineLog().recentLines();
    const bool named = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("No session keys for the slots 2:") != std::string::npos;
    });
    EXPECT_TRUE(named);
}

// Progress, the end of loading and a timed-out start reach every peer through the router once, the
// sender's own game included: the game start waits for every player's "loaded".
TEST(ConnectionManagerTest, LoadReportsReachEveryPeerThroughTheRouter)
{
    ManagedLockstepLab lab(3, {});
    lab.setup();
    lab.manager(1).sendLoadProgress(40);
    lab.manager(1).sendLoadComplete();
    lab.manager(2).sendLoadComplete();
    lab.manager(2).sendTimeOutGameStart();
    stepPeers(lab, {0, 1, 2}, 4);
    for (int peer = 0; peer < 3; ++peer) {
        const std::vector<std::string>& calls = lab.host(peer).calls;
        for (const char* call : {"progress 1 40", "loaded 1", "loaded 2", "stop load wait"})
            EXPECT_EQ(std::count(calls.begin(), calls.end(), call), 1) << "peer " << peer << ": " << call;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "loaded 0"), 0) << "peer " << peer;
    }
    EXPECT_TRUE(lab.manager(1).getPendingCommands().isEmpty());
}
