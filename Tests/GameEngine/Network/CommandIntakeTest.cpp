// What the connection manager takes from received datagrams: validity, the sender check, the frame
// window, acknowledgements and duplicates. Datagrams are placed in the manager's transport as if
// they had arrived from a lab peer's address.
#include "GameEngine/Network/ConnectionManager.h"
#include "GameEngine/Network/Transport.h"
#include "Tests/Support/LockstepLab.h"
#include "Tests/Support/LockstepSamples.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Tests;

namespace {

// The cases below place their command frames relative to this one. It is well above zero so that
// Frame - 1, an already executed frame, exists too.
constexpr uint32_t Frame = 100;

// Matches by command id and issuing player together, as ids alone may repeat between players. A
// null connection counts as "not queued", so a caller may ask about a slot the manager has no
// connection to.
bool queuedCommand(const Connection* connection, const NetCommandMsg& command)
{
    return connection != nullptr && connection->getSendQueue().findCommandById(
                                        command.getCommandId(), uint8_t(command.getPlayerSlot())) != nullptr;
}

} // namespace

TEST(CommandIntakeTest, ValidityOfReceivedFields)
{
    ManagedLockstepLab lab(3, {});
    lab.setup();
    struct Case {
        const char* name;
        CommandHandle command;
        bool valid;
    };
    // Builds a run-ahead command from slot 1, a legal issuer, so that only the two numbers passed
    // in can decide the verdict.
    auto runAhead = [](uint16_t frames, uint8_t rate) {
        CommandHandle command(new NetRunAheadCommandMsg);
        auto& r = static_cast<NetRunAheadCommandMsg&>(*command);
        r.setRunAhead(frames);
        r.setFrameRate(rate);
        command->setPlayerSlot(1);
        return command;
    };
    // Issued by slot 1 but naming slot 2 as the one leaving. A player may only announce its own
    // departure, and this mismatch alone makes the command invalid.
    CommandHandle leave(new NetPlayerLeaveCommandMsg);
    leave->setPlayerSlot(1);
    static_cast<NetPlayerLeaveCommandMsg&>(*leave).setLeavingSlot(2);
    CommandHandle ack(new NetAckBothCommandMsg);
    ack->setPlayerSlot(1);
    // Slot 8 is one past the last slot that an eight-bit relay mask can name.
    static_cast<NetAckCommandMsg&>(*ack).setAckedPlayer(8);
    CommandHandle issuer8 = gameCommand(8, 5);
    // The run-ahead rows pin both ends of the accepted range: 6 and 64 pass, 5 and 65 fail. The
    // frame rate row uses a legal run-ahead of 30, so only the zero rate can reject it. The
    // handles are moved into the table and must not be used under their old names afterwards.
    Case cases[] = {
        {"run-ahead 5", runAhead(5, 30), false},
        {"run-ahead 6", runAhead(6, 30), true},
        {"run-ahead 64", runAhead(64, 30), true},
        {"run-ahead 65", runAhead(65, 30), false},
        {"frame rate 0", runAhead(30, 0), false},
        {"leave of another slot", std::move(leave), false},
        {"acknowledgement of player 8", std::move(ack), false},
        {"issuer 8", std::move(issuer8), false},
        {"game command", gameCommand(1, 5), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lab.manager(0).isValidIncomingCommand(*c.command), c.valid) << c.name;
}

TEST(CommandIntakeTest, WhatIsAcknowledgedStoredAndRelayed)
{
    // The sending address and the issuer written in the command are separate fields, because the
    // sender check compares the two.
    struct Case {
        const char* name;
        int to;
        int fromAddress;
        uint32_t issuer;
        uint32_t frame;
        bool acked, stored, relayed;
    };
    // With Frame at 100, a command for frame 99 is acknowledged but not stored, which lets its
    // sender stop resending. One past the window gets no acknowledgement, so it stays with the
    // sender and comes again. A foreign issuer is accepted only from the router's address, and
    // even the router may not deliver a command in the receiver's own name.
    const Case cases[] = {
        {"from its issuer", 0, 1, 1, Frame + 1, true, true, true},
        {"for an executed frame", 0, 1, 1, Frame - 1, true, false, false},
        {"at the end of the window", 0, 1, 1, Frame + ConnectionManager::FRAME_WINDOW_AHEAD, true, true, true},
        {"past the window", 0, 1, 1, Frame + ConnectionManager::FRAME_WINDOW_AHEAD + 1, false, false, false},
        {"foreign issuer from a non-router", 0, 1, 2, Frame + 1, false, false, false},
        {"through the router", 2, 0, 1, Frame + 1, true, true, false},
        {"local issuer through the router", 2, 0, 2, Frame + 1, false, false, false},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh lab: all of them use command id 700, and a repeated id would be
        // taken for a duplicate.
        ManagedLockstepLab lab(3, {});
        lab.setup();
        lab.setFrame(Frame);
        CommandHandle command = gameCommand(c.issuer, 700, c.frame);
        // The router sends a relayed command with the receiver's bit only.
        deliver(lab, c.to, c.fromAddress, *command, c.to == 0 ? 0xFF : uint8_t(1u << c.to));
        ConnectionManager& manager = lab.manager(c.to);
        // The router acknowledges to the issuer itself, any other peer to the router.
        const int ackedTo = manager.isPacketRouter() ? int(c.issuer) : manager.getPacketRouterSlot();
        // The slots 0, 1 and 2 add up to 3, so the third peer is what remains: receiver 0 and
        // issuer 1 give 2. When receiver and issuer are both 2 the result is -1, and slot 0 is
        // used.
        const int other = 3 - c.to - int(c.issuer) < 0 ? 0 : 3 - c.to - int(c.issuer);
        EXPECT_EQ(acknowledged(manager.getConnection(ackedTo), *command), c.acked) << c.name;
        EXPECT_EQ(manager.getFrameStore(int(c.issuer))->getCommandCount(c.frame), c.stored ? 1u : 0u) << c.name;
        EXPECT_EQ(queuedCommand(manager.getConnection(other), *command), c.relayed) << c.name;
    }
}

// The command lies one frame past the window at frame 100 and is the window's last frame at 101.
// The same id is delivered both times, so the refusal must not mark the id as seen, or the resend
// would be dropped as a duplicate.
TEST(CommandIntakeTest, CommandPastTheWindowIsStoredFromItsResend)
{
    ManagedLockstepLab lab(3, {});
    lab.setup();
    lab.setFrame(Frame);
    CommandHandle command = gameCommand(1, 701, Frame + ConnectionManager::FRAME_WINDOW_AHEAD + 1);
    deliver(lab, 0, 1, *command, 0xFF);
    EXPECT_EQ(lab.manager(0).getFrameStore(1)->getCommandCount(command->getExecutionFrame()), 0u);
    lab.setFrame(Frame + 1);
    deliver(lab, 0, 1, *command, 0xFF);
    EXPECT_EQ(lab.manager(0).getFrameStore(1)->getCommandCount(command->getExecutionFrame()), 1u);
}

TEST(CommandIntakeTest, RepeatedIdIsAcknowledgedAgainAndProcessedOnce)
{
    ManagedLockstepLab lab(3, {});
    lab.setup();
    CommandHandle chat(new NetChatCommandMsg);
    chat->setPlayerSlot(1);
    chat->setCommandId(702);
    static_cast<NetChatCommandMsg&>(*chat).setChatText(u"hello");
    static_cast<NetChatCommandMsg&>(*chat).setRecipientMask(0xFF);
    LabHost& host = lab.host(0);
    for (int round = 0; round < 2; ++round) {
        // The relay mask names slots 0 and 2, the receiver and the peer it relays to. The flush
        // after the check sends what this round queued, so the second round does not rest on the
        // first acknowledgement.
        deliver(lab, 0, 1, *chat, 0b101);
        EXPECT_TRUE(acknowledged(lab.manager(0).getConnection(1), *chat)) << "round " << round;
        lab.manager(0).flushConnections();
    }
    const auto shown = std::count_if(host.calls.begin(), host.calls.end(),
                                     [](const std::string& call) { return call.find("hello") != std::string::npos; });
    EXPECT_EQ(shown, 1);
}

// The expected counts are running totals in the queue to slot 1: 2 at first, nothing more for the
// repeat, then 2 frames times 2 slots on top, which makes 6.
TEST(CommandIntakeTest, ResendRequestsAreServedOncePerFrameAndSlot)
{
    ManagedLockstepLab lab(3, {});
    lab.setup();
    lab.setFrame(10);
    auto frameCounts = [&] {
        int count = 0;
        for (NetCommandRef* ref = lab.manager(0).getConnection(1)->getSendQueue().getFirstMessage(); ref != nullptr;
             ref = ref->getNext())
            count += ref->getCommand()->getCommandType() == NET_COMMAND_FRAME ? 1 : 0;
        return count;
    };
    // Frame 9 from slots 0 and 2; the second request in the same frame adds nothing; at frame 11
    // frames 9 and 10 go again (new counts for 9 and 10 from both slots).
    const int queuedAfter[] = {2, 2, 6};
    for (int request = 0; request < 3; ++request) {
        if (request == 2)
            lab.setFrame(11);
        CommandHandle ask(new NetFrameResendRequestCommandMsg);
        ask->setPlayerSlot(1);
        // Every request has its own id, so the second one is held back by the limit per frame and
        // not by the duplicate check.
        ask->setCommandId(uint16_t(800 + request));
        static_cast<NetFrameResendRequestCommandMsg&>(*ask).setResendFrame(9);
        deliver(lab, 0, 1, *ask, 0b001);
        EXPECT_EQ(frameCounts(), queuedAfter[request]) << "request " << request;
    }
}
