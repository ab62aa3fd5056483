/*
 * Checks what happens to a player's slot after a drop: a return window opens, then the slot is
 * destroyed on expiry or given to a returning program. Some tests run whole networks in
 * NetworkLab, others drive single ConnectionManagers through ManagedLockstepLab at a chosen frame.
 * The usual path is removePlayer(), openReturnWindow(), then a return command that names the slot,
 * the new identity and the first frame the player takes part in again. The later tests follow the
 * admission into the frame store, the replay queue, the transport sessions and the packet keys.
 */
#include "GameEngine/Network/ConnectionManager.h"
#include "GameEngine/Network/KeyDerivation.h"
#include "GameEngine/Network/NetCommandMsg.h"
#include "Tests/Support/NetworkLab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <utility>

namespace {

using Tests::ManagedLockstepLab;
using Tests::NetworkLab;

// Runs the lab with the peers of `stalled` gone until peer 0 has dropped `slot`.
void dropByTimeOut(NetworkLab& lab, uint32_t stalled, int slot)
{
    // A bit mask with one bit per peer, so 0b10 stops peer 1. The mask is left set, and the peer
    // stays away after this helper returns.
    lab.paused = stalled;
    // The limit keeps a drop that never happens from hanging the test. The assertion below then
    // reports it.
    for (int i = 0; i < 80'000 && lab.network(0).isPlayerConnected(slot); ++i)
        lab.step(1);
    ASSERT_FALSE(lab.network(0).isPlayerConnected(slot));
}

// Counts, per peer, the self-destruct messages of a player in the released lists.
struct SelfDestructs {
    explicit SelfDestructs(NetworkLab& lab, int player)
    {
        // The handler stores this, so the counter must stay where it was built and outlive the
        // lab's last step. It also occupies the lab's onFrame slot, so a second counter would
        // replace the first.
        lab.onFrame = [this, player](int slot, uint32_t, CommandList& commands) {
            for (const GameMessage* m = commands.getFirstMessage(); m != nullptr; m = m->next())
                if (m->getType() == MSG_SELF_DESTRUCT && m->getPlayerIndex() == player)
                    ++counts[std::size_t(slot)];
        };
    }
    std::array<int, 8> counts{};
};

void stepFor(NetworkLab& lab, uint32_t milliseconds)
{
    // Moves in steps of 10, so a duration that is no multiple of 10 is rounded up.
    for (uint32_t t = 0; t < milliseconds; t += 10)
        lab.step(10);
}

TEST(ReturnWindowTest, ADroppedPlayerIsDestroyedAtOnceOnlyWithoutAWindow)
{
    struct Case {
        uint32_t windowSeconds;
        bool window;
        int destroys;
    };
    // A window of 60 seconds holds the destruction back, and a length of 0 means no window and one
    // destruction at once.
    for (const Case c : {Case{60, true, 0}, Case{0, false, 1}}) {
        NetworkLab lab(2, {});
        lab.network(0).setReturnWindow(c.windowSeconds);
        SelfDestructs destroyed(lab, 1);
        lab.runTo(40);
        dropByTimeOut(lab, 0b10, 1);
        // Five seconds is long enough for an immediate destruction to reach the released lists,
        // and far too short for the 60-second window to run out.
        stepFor(lab, 5'000);
        EXPECT_EQ(lab.network(0).getConnectionManager()->hasReturnWindow(1), c.window) << c.windowSeconds;
        EXPECT_EQ(destroyed.counts[0], c.destroys) << c.windowSeconds;
    }
}

TEST(ReturnWindowTest, ASlotThatLeftOnItsOwnGetsNoWindow)
{
    ManagedLockstepLab lab(4, {});
    lab.setup();
    ConnectionManager& manager = lab.manager(0);
    // Slot 2 leaves by its own decision and slot 3 is merely removed. Both are then offered a
    // window, and the difference alone decides who gets one.
    manager.processPlayerLeave(2);
    manager.removePlayer(3);
    manager.openReturnWindow(2);
    manager.openReturnWindow(3);
    manager.openReturnWindow(0); // the local slot
    EXPECT_FALSE(manager.hasReturnWindow(2));
    EXPECT_TRUE(manager.hasReturnWindow(3));
    EXPECT_FALSE(manager.hasReturnWindow(0));
}

TEST(ReturnWindowTest, TheRouterDestroysAnExpiredWindowOnce)
{
    NetworkLab lab(2, {});
    lab.network(0).setReturnWindow(2); // 60 frames
    SelfDestructs destroyed(lab, 1);
    lab.runTo(40);
    dropByTimeOut(lab, 0b10, 1);
    const uint32_t start = lab.network(0).getConnectionManager()->getReturnWindowStart(1);
    // A start of 0 would mean that no window was opened, and the target frame below would be
    // meaningless.
    ASSERT_NE(start, 0u);
    // Runs 200 frames past the expiry. That leaves time for the message to be released, and would
    // expose a destruction repeated on later frames.
    lab.runTo(start + 60 + 200);
    EXPECT_EQ(destroyed.counts[0], 1);
    EXPECT_FALSE(lab.network(0).getConnectionManager()->hasReturnWindow(1));
}

// ---- Returns -------------------------------------------------------------------------------------

constexpr std::array<uint8_t, 32> NewIdentity = {7,  7,  7,  7,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                                 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};

// A running three-player match on real networks in which slot 2 dropped out and has a window.
struct ReturnLab {
    ReturnLab() : lab(3, {})
    {
        // Reaches a running match before the drop, so run-ahead and execution frame have real
        // values.
        lab.runTo(40);
        ConnectionManager& manager = *lab.network(0).getConnectionManager();
        // Only peer 0 drops the slot here. The other peers still count slot 2 as connected, so a
        // test that needs their view must remove it there as well.
        manager.removePlayer(2);
        manager.openReturnWindow(2);
    }
    Network& host() { return lab.network(0); }
    NetworkLab lab;
};

TEST(PlayerReturnTest, TheReturnFrameAndReplayCountFollowTheRunAhead)
{
    struct Case {
        uint16_t runAhead;
        uint32_t outCount;
    };
    // The return frame lies the run-ahead plus 45 frames after the execution frame: 75 frames for
    // a run-ahead of 30 and 105 for 60. The replay count reaches 0 at a run-ahead of 44.
    for (const Case c : {Case{30, 42}, Case{44, 0}, Case{60, 0}}) {
        ReturnLab lab;
        NetRunAheadCommandMsg decision;
        decision.setRunAhead(c.runAhead);
        decision.setFrameRate(30);
        // Applies the run-ahead the way a match does, through a frame command. The execution frame
        // is read afterwards because it depends on this value.
        lab.host().processFrameCommand(decision);
        const uint32_t execution = lab.host().getExecutionFrame();
        // A value none of the cases expects, so a count of 0 proves that the call wrote it.
        uint32_t outCount = 99;
        const uint32_t returnFrame = lab.host().sendPlayerReturn(2, NewIdentity.data(), 8088, {}, outCount);
        EXPECT_EQ(returnFrame, execution + c.runAhead + 45) << c.runAhead;
        EXPECT_EQ(outCount, c.outCount) << c.runAhead;
    }
}

TEST(PlayerReturnTest, AReturnMustBeSentTheRunAheadAnd105FramesBeforeTheWindowEnds)
{
    ReturnLab lab;
    lab.host().setReturnWindow(60);
    // 60 seconds at 30 frames per second are 1800 frames.
    const uint32_t end = lab.host().getConnectionManager()->getReturnWindowStart(2) + 1800;
    // The execution frame is the logic frame + run-ahead (30) here.
    lab.lab.host(0).frame = end - 30 - 30 - 106;
    // The execution frame is end - 136. Adding the run-ahead of 30 and the 105 frames gives end -
    // 1, the last frame that still fits.
    EXPECT_TRUE(lab.host().canPlayerReturn(2));
    lab.lab.host(0).frame += 1;
    // One frame later the sum equals the end itself, which is too late.
    EXPECT_FALSE(lab.host().canPlayerReturn(2));
    EXPECT_FALSE(lab.host().canPlayerReturn(1)); // connected
}

TEST(PlayerReturnTest, ASecondReturnWaitsForTheFirstsReturnFrame)
{
    ReturnLab lab;
    uint32_t outCount = 0;
    const uint32_t first = lab.host().sendPlayerReturn(2, NewIdentity.data(), 8088, {}, outCount);
    ASSERT_NE(first, 0u);
    // The result 0 means refused. The first return is still pending because its return frame has
    // not been passed.
    EXPECT_EQ(lab.host().sendPlayerReturn(2, NewIdentity.data(), 8088, {}, outCount), 0u);
    EXPECT_EQ(lab.host().sendPlayerReturn(2, nullptr, 8088, {}, outCount), 0u);
    // Sets the clock just beyond the first return frame, which makes room for another attempt.
    lab.lab.host(0).frame = first + 1;
    EXPECT_NE(lab.host().sendPlayerReturn(2, NewIdentity.data(), 8088, {}, outCount), 0u);
    // Another peer's return would be ignored everywhere: it is refused.
    ConnectionManager& other = *lab.lab.network(1).getConnectionManager();
    other.removePlayer(2);
    other.openReturnWindow(2);
    // Shows that peer 1 sees an open window with enough time left, so the refusal below comes from
    // who is sending and not from the window.
    ASSERT_TRUE(lab.lab.network(1).canPlayerReturn(2));
    EXPECT_EQ(lab.lab.network(1).sendPlayerReturn(2, NewIdentity.data(), 8088, {}, outCount), 0u);
}

// A return of the slot under NewIdentity, reachable at 127.0.0.9:8090.
NetCommandHandle<NetPlayerReturnCommandMsg> returnCommand(int issuer, uint8_t slot, uint32_t returnFrame,
                                                          const uint8_t* identity = NewIdentity.data())
{
    // The handle takes the newly created command, and the tests pass it on by reference while the
    // handle lives.
    NetCommandHandle<NetPlayerReturnCommandMsg> command(new NetPlayerReturnCommandMsg());
    // The issuer is the peer that announces the return, and the return slot is the seat being
    // refilled. The tests vary them separately.
    command->setPlayerSlot(uint32_t(issuer));
    command->setReturnSlot(slot);
    command->setReturnFrame(returnFrame);
    command->setReturnPort(8090);
    command->setReturnIdentity(identity);
    // An IPv4 address fills the first four of the 16 bytes, and the 4 passed below tells which
    // form is used.
    const uint8_t address[16] = {127, 0, 0, 9};
    command->setReturnEndpoint(4, address, 8090);
    return command;
}

TEST(PlayerReturnTest, OnlyTheHostsReturnBeforeItsReturnFrameIsExecuted)
{
    struct Case {
        const char* name;
        int issuer;
        uint32_t returnFrameOffset; // from the current frame
        bool admitted;
    };
    // Each refused case differs from the accepted one in a single value: the issuer, or an offset
    // of 0 in place of 10 frames.
    for (const Case c : {Case{"from the host", 0, 10, true}, Case{"from slot 2", 2, 10, false},
                         Case{"at its return frame", 0, 0, false}}) {
        ReturnLab lab;
        lab.host().processFrameCommand(*returnCommand(c.issuer, 2, lab.lab.host(0).frame + c.returnFrameOffset));
        // Connection and stream membership must change together. A slot with only one of them
        // would be waited for but not served, or the reverse.
        EXPECT_EQ(lab.host().isPlayerConnected(2), c.admitted) << c.name;
        EXPECT_EQ(lab.host().isSlotInStream(2), c.admitted) << c.name;
    }
}

TEST(PlayerReturnTest, TheNewStoreIsReadyBelowTheReturnFrame)
{
    ManagedLockstepLab lab(3, {});
    lab.setup();
    lab.setFrame(990);
    ConnectionManager& manager = lab.manager(1);
    manager.removePlayer(2);
    manager.openReturnWindow(2);
    ASSERT_TRUE(manager.admitReturningPlayer(*returnCommand(0, 2, 1000), 1010));
    // The player sent nothing for the frames it was away, so those below 1000 count as complete
    // and do not hold up the match. From 1000 on its commands are required again.
    EXPECT_EQ(manager.getFrameStore(2)->allCommandsReady(999), FRAMEDATA_READY);
    EXPECT_EQ(manager.getFrameStore(2)->allCommandsReady(1000), FRAMEDATA_NOTREADY);
    // Admission closes the window, so the slot cannot expire and be destroyed while the player is
    // back.
    EXPECT_FALSE(manager.hasReturnWindow(2));
    EXPECT_EQ(manager.getPacketRouterCandidate(2), 2); // the returning player is the last candidate
    // Admitted once: a second return finds the slot taken.
    EXPECT_FALSE(manager.admitReturningPlayer(*returnCommand(0, 2, 1000), 1010));
}

TEST(PlayerReturnTest, TheRoutersReplaySkipsUnknownCountsAndUnannouncedLocalFrames)
{
    ManagedLockstepLab lab(3, {});
    lab.setup();
    lab.setFrame(990);
    ConnectionManager& router = lab.manager(0);
    router.removePlayer(2);
    router.openReturnWindow(2);
    FrameDataManager& other = *router.getFrameStore(1);
    // Slot 1 has known counts for 1000 and 1002 and a gap at 1001. The replay must leave the gap
    // out and not invent a count.
    other.setExpectedCount(1000, 0);
    other.setExpectedCount(1002, 0);
    // The second argument limits the router's own frames: with 1001 the replay holds its frames
    // 1000 and 1001 and no later one.
    ASSERT_TRUE(router.admitReturningPlayer(*returnCommand(0, 2, 1000), 1001));
    // A set makes the check independent of the order in the send queue.
    std::set<std::pair<uint32_t, uint32_t>> counts; // (issuer, frame)
    for (NetCommandRef* ref = router.getConnection(2)->getSendQueue().getFirstMessage(); ref != nullptr;
         ref = ref->getNext())
        if (ref->getCommand()->getCommandType() == NET_COMMAND_FRAME)
            counts.insert({ref->getCommand()->getPlayerSlot(), ref->getCommand()->getExecutionFrame()});
    const std::set<std::pair<uint32_t, uint32_t>> expected = {{0, 1000}, {0, 1001}, {1, 1000}, {1, 1002}};
    EXPECT_EQ(counts, expected);
}

TEST(PlayerReturnTest, CommandsFromASlotAwaitingReturnAreDropped)
{
    ManagedLockstepLab lab(3, {});
    lab.setup();
    ConnectionManager& manager = lab.manager(1);
    manager.removePlayer(2);
    manager.openReturnWindow(2);
    ASSERT_TRUE(manager.isAwaitingReturn(2));
    // The chat names slot 2 as its author but arrives from peer 0, so the drop has to follow the
    // author and not the connection it came through.
    NetChatCommandMsg chat;
    chat.setPlayerSlot(2);
    chat.setCommandId(nextCommandId());
    chat.setChatText(UnicodeString(u"back"));
    chat.setRecipientMask(0xFF);
    // Delivery itself succeeds, so the missing acknowledgement below is caused by the manager's
    // decision and not by a lost packet.
    ASSERT_TRUE(Tests::deliver(lab, 1, 0, chat, 0x02)); // through the router
    EXPECT_FALSE(Tests::acknowledged(manager.getConnection(0), chat));
}

TEST(PlayerReturnTest, AReturnUnderANewIdentityReplacesTheOldSession)
{
    ManagedLockstepLab lab(3, {});
    lab.setup();
    lab.setFrame(990);
    ConnectionManager& manager = lab.manager(0);
    Transport& transport = *manager.getTransport();
    // Read before the removal, while the lab still knows the slot under its old identity.
    const uint32_t oldPeer = lab.lab.peer(2).address;
    ASSERT_TRUE(transport.hasPeerSession(oldPeer));
    manager.removePlayer(2);
    manager.openReturnWindow(2);
    // The lobby agreed new keys with the returning identity (a removed session's keys are never
    // installed again).
    lab.host(0).slots[2].pairKey->fill(0x5C);
    ASSERT_TRUE(manager.admitReturningPlayer(*returnCommand(0, 2, 1000), 1000));
    // Sessions are found by an id computed from the public key, so a new key means a new session
    // entry even for the same slot.
    const uint32_t newPeer = peerIdentityFromKey(NewIdentity.data());
    EXPECT_FALSE(transport.hasPeerSession(oldPeer));
    EXPECT_TRUE(transport.hasPeerSession(newPeer));
    // The connection must point to the new id, otherwise packets for the slot would look for the
    // session that was just removed.
    EXPECT_EQ(manager.getConnection(2)->getUser()->getAddress(), newPeer);
    EXPECT_EQ(manager.getConnection(2)->getUser()->getPort(), 8090);
}

// Every peer, not only the one that admits the player, seals with the returning program: the keys
// of the seat come from the return's new public key, never from the old program's.
TEST(PlayerReturnTest, EveryPeerAgreesTheSeatsKeysFromTheReturningProgramsNewKey)
{
    ManagedLockstepLab lab(3, {});
    lab.setup();
    lab.setFrame(990);
    // A real pair is needed because the test also derives the returning side's keys, which takes
    // the secret half. NewIdentity is only a public value.
    KeyPair returning;
    ASSERT_TRUE(generateKeyPair(&returning));
    const uint32_t newPeer = peerIdentityFromKey(returning.publicKey);
    for (const int peer : {0, 1}) { // the router and the other member
        ConnectionManager& manager = lab.manager(peer);
        manager.removePlayer(2);
        manager.openReturnWindow(2);
        ASSERT_TRUE(manager.admitReturningPlayer(*returnCommand(0, 2, 1000, returning.publicKey), 1000)) << peer;
        // What the returning program agrees with this peer from its own new key pair.
        uint8_t context[PairKeyContextBytes];
        // Seed, returning slot and peer slot go into the context. Both sides must build identical
        // bytes, or they derive different keys.
        pairKeyContext(uint32_t(lab.host(peer).game.getSeed()), 2, peer, context);
        uint8_t theirs[PacketKeyPairBytes];
        ASSERT_TRUE(deriveSessionKeys(returning, lab.lab.peer(peer).keys.publicKey, context, sizeof(context), theirs));
        const PeerSessionSlot* session = manager.getTransport()->findPeerSession(newPeer);
        ASSERT_NE(session, nullptr) << peer;
        ASSERT_TRUE(session->session.ready) << peer;
        // The halves cross over: the second 32 bytes are what the returning program receives with,
        // so this peer must send with them, and the first 32 bytes the other way round.
        EXPECT_TRUE(std::equal(theirs + 32, theirs + 64, session->session.sendKey))
            << "peer " << peer << " seals for the new program";
        EXPECT_TRUE(std::equal(theirs, theirs + 32, session->session.receiveKey))
            << "peer " << peer << " opens the new program's packets";
        // Clears the derived copy before the next peer's round.
        wipeSessionKeys(theirs);
    }
}

} // namespace
