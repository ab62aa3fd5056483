/*
 * Drives one connection by hand, with a fake clock for the time and a sink that records packets
 * instead of sending them. A test queues commands, moves the clock and runs a single update, then
 * reads the packets in the sink or what is left in the queue. The update's result is the number of
 * packets it handed to the sink, refused ones included. Nothing is sent between updates, so the
 * times in the tests are exact to the millisecond.
 */
#include "GameEngine/Network/Connection.h"

#include "GameEngine/Network/NetPacket.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LockstepSamples.h"
#include "Tests/Support/RecordingPacketSink.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using Tests::CommandHandle;

class ConnectionTest : public ::testing::Test {
protected:
    // The clock is set first, so the connection starts at 10,000 ms. Transport and user are given
    // after init; the resend test repeats the same three calls to start over.
    ConnectionTest()
    {
        clock.setMultimediaTimeMs(10'000);
        connection.init();
        connection.setTransport(&sink);
        connection.setUser(new User(u"peer", 0x7F000002, 8088));
    }

    // Runs exactly one update at the given time and returns its packet count.
    int passAt(uint32_t milliseconds)
    {
        clock.setMultimediaTimeMs(milliseconds);
        return connection.update();
    }

    static CommandHandle keepAlive()
    {
        CommandHandle command(newNetCommandMsg(NET_COMMAND_KEEP_ALIVE));
        command->setPlayerSlot(1);
        return command;
    }

    Tests::FakeClock clock;
    Tests::RecordingPacketSink sink;
    // Declared last because it is built on the clock, and because members are destroyed in reverse
    // order: clock and sink outlive the connection.
    Connection connection{clock};
};

// A keep-alive is not acknowledged, so it must not wait in the queue. If it stayed, the pass at
// 20,000 would send it again.
TEST_F(ConnectionTest, KeepAliveLeavesTheQueueWithThePassThatSentIt)
{
    EXPECT_TRUE(connection.sendNetCommandMsg(keepAlive().get(), 0));
    EXPECT_EQ(passAt(10'050), 1);
    ASSERT_EQ(sink.packets.size(), 1u);
    EXPECT_EQ(sink.packets[0].peerId, 0x7F000002u);
    EXPECT_EQ(sink.packets[0].port, 8088);
    EXPECT_TRUE(connection.isQueueEmpty());
    EXPECT_EQ(passAt(20'000), 0);
}

TEST_F(ConnectionTest, GameCommandGoesAgainOnlyAfterMoreThanTheResendTimeout)
{
    // The second start is 1024 ms before the wrap, so start + 2001 is 977. Only an unsigned 32-bit
    // subtraction still gives 2001 ms elapsed there.
    for (const uint32_t start : {10'000u, 0xFFFFFC00u}) { // the second run crosses the 2^32 ms wrap
        SCOPED_TRACE(start);
        connection.init();
        connection.setTransport(&sink);
        connection.setUser(new User(u"peer", 0x7F000002, 8088));
        sink.packets.clear();
        EXPECT_TRUE(connection.sendNetCommandMsg(Tests::gameCommand(1, 500).get(), 0xFF));
        EXPECT_EQ(passAt(start), 1);
        EXPECT_EQ(passAt(start + 1000), 0);
        // Exactly 2000 ms is not enough; the command goes again from 2001.
        EXPECT_EQ(passAt(start + 2000), 0);
        EXPECT_EQ(passAt(start + 2001), 1);
        EXPECT_EQ(sink.sentIds(), (std::vector<uint16_t>{500, 500}));
        // The stored time is the wrapped 32-bit value widened to 64 bits, so it is 977 in the
        // second run.
        EXPECT_EQ(connection.getSendQueue().getFirstMessage()->getLastSentTime(), int64_t(uint32_t(start + 2001)));
        EXPECT_FALSE(connection.isQueueEmpty());
    }
}

TEST_F(ConnectionTest, PassWithinTheSendIntervalSendsNothing)
{
    connection.setSendInterval(50);
    connection.sendNetCommandMsg(keepAlive().get(), 0);
    EXPECT_EQ(passAt(10'100), 1);
    connection.sendNetCommandMsg(keepAlive().get(), 0);
    // The interval counts from the pass at 10,100: 49 ms is too early, while exactly 50 is enough,
    // unlike the resend timeout, which must be exceeded.
    EXPECT_EQ(passAt(10'149), 0);
    EXPECT_EQ(passAt(10'150), 1);
}

// An acknowledgement goes at the next update whatever the interval, alone: the keep-alive queued
// with it and the interval counted from the last full pass wait as before.
TEST_F(ConnectionTest, AcknowledgementsGoWithinTheSendIntervalWithoutTheOtherCommands)
{
    connection.setSendInterval(50);
    connection.sendNetCommandMsg(keepAlive().get(), 0);
    EXPECT_EQ(passAt(10'100), 1);
    connection.sendNetCommandMsg(keepAlive().get(), 0);
    const CommandHandle acked = Tests::gameCommand(2, 41);
    CommandHandle ack(new NetAckBothCommandMsg(*acked));
    ack->setPlayerSlot(1);
    connection.sendNetCommandMsg(ack.get(), 0);
    // Only 10 ms after the full pass, so the interval is still running and the acknowledgement
    // alone may go.
    EXPECT_EQ(passAt(10'110), 1);
    ASSERT_EQ(sink.packets.size(), 2u);
    const std::unique_ptr<NetCommandList> commands = Tests::RecordingPacketSink::commandsOf(sink.packets[1]);
    ASSERT_NE(commands->getFirstMessage(), nullptr);
    EXPECT_EQ(commands->getFirstMessage()->getCommand()->getCommandType(), NET_COMMAND_ACK_BOTH);
    EXPECT_EQ(commands->getFirstMessage()->getNext(), nullptr);
    EXPECT_EQ(passAt(10'120), 0); // nothing more until the interval is over
    // Counted from 10,100. Had the acknowledgement's pass restarted the interval, the keep-alive
    // would wait until 10,160.
    EXPECT_EQ(passAt(10'150), 1); // the keep-alive
}

TEST_F(ConnectionTest, QuittingConnectionSendsForThirtySecondsThenDropsItsQueue)
{
    connection.sendNetCommandMsg(Tests::gameCommand(1, 7).get(), 0xFF);
    // Quitting starts at 10,000 ms. What is already queued still goes out, but new commands are
    // refused, so id 8 is never sent.
    connection.setQuitting();
    EXPECT_FALSE(connection.sendNetCommandMsg(Tests::gameCommand(1, 8).get(), 0xFF));
    EXPECT_EQ(passAt(10'001), 1);
    // Also long past the resend timeout, which is why id 7 goes a second time here. One
    // millisecond later the queue is dropped without another send.
    EXPECT_EQ(passAt(40'000), 1); // 30 s after quitting, not more: still resending
    EXPECT_FALSE(connection.isQueueEmpty());
    EXPECT_EQ(passAt(40'001), 0);
    EXPECT_TRUE(connection.isQueueEmpty());
    EXPECT_EQ(sink.sentIds(), (std::vector<uint16_t>{7, 7}));
}

TEST_F(ConnectionTest, AcknowledgementsTakeOnlyQueuedCommandsOutAndOnlyForStagesBothAndOne)
{
    connection.sendNetCommandMsg(Tests::gameCommand(3, 40).get(), 0xFF);
    auto ackOf = [](int32_t type, uint16_t id, uint8_t player) {
        CommandHandle ack(newNetCommandMsg(type));
        static_cast<NetAckCommandMsg&>(*ack).setAckedCommandId(id);
        static_cast<NetAckCommandMsg&>(*ack).setAckedPlayer(player);
        return ack;
    };
    // The first acknowledgement has the wrong id, the second the wrong player, and the third the
    // right command but stage 2, which concerns the issuer's pending list and not this queue.
    EXPECT_EQ(connection.processAck(*ackOf(NET_COMMAND_ACK_BOTH, 41, 3)), nullptr);
    EXPECT_EQ(connection.processAck(*ackOf(NET_COMMAND_ACK_BOTH, 40, 2)), nullptr);
    EXPECT_EQ(connection.processAck(*ackOf(NET_COMMAND_ACK_STAGE2, 40, 3)), nullptr);
    EXPECT_FALSE(connection.isQueueEmpty());
    // The caller receives the queue entry itself, with its relay mask, so it can see where the
    // command still has to go.
    const std::unique_ptr<NetCommandRef> acked = connection.processAck(*ackOf(NET_COMMAND_ACK_STAGE1, 40, 3));
    ASSERT_NE(acked, nullptr);
    EXPECT_EQ(acked->getCommand()->getCommandId(), 40);
    EXPECT_EQ(acked->getRelayMask(), 0xFF);
    EXPECT_TRUE(connection.isQueueEmpty());
    EXPECT_EQ(connection.processAck(*ackOf(NET_COMMAND_ACK_BOTH, 40, 3)), nullptr);
}

TEST_F(ConnectionTest, CommandTooLargeForAPacketIsQueuedAsChunksWithTheSameRelayMask)
{
    CommandHandle big(newNetCommandMsg(NET_COMMAND_FILE));
    big->setPlayerSlot(2);
    big->setCommandId(nextCommandId());
    big->setExecutionFrame(77);
    auto& file = static_cast<NetFileCommandMsg&>(*big);
    file.setPortablePath(AsciiString("maps/big.map"));
    // The file command is measured while it has no data, and the data fills it up to 1000 bytes:
    // an empty size of 60 would give 940 data bytes. The path must be set before this, since its
    // length is part of the measured size.
    const std::vector<uint8_t> data(1000 - serialiseCommand(*big, 0x0C, nullptr, 0), 0x5A);
    file.setFileData(data.data(), uint32_t(data.size()));
    ASSERT_EQ(serialiseCommand(*big, 0x0C, nullptr, 0), 1000u);

    EXPECT_TRUE(connection.sendNetCommandMsg(big.get(), 0x0C));
    std::vector<uint16_t> ids;
    for (const NetCommandRef* ref = connection.getSendQueue().getFirstMessage(); ref != nullptr; ref = ref->getNext()) {
        const NetCommandMsg& chunk = *ref->getCommand();
        EXPECT_EQ(chunk.getCommandType(), NET_COMMAND_WRAPPER);
        EXPECT_EQ(chunk.getPlayerSlot(), 2u);
        EXPECT_EQ(chunk.getExecutionFrame(), 77u);
        EXPECT_EQ(ref->getRelayMask(), 0x0C);
        EXPECT_EQ(static_cast<const NetWrapperCommandMsg&>(chunk).getWrappedCommandId(), big->getCommandId());
        EXPECT_NE(chunk.getCommandId(), big->getCommandId());
        ids.push_back(chunk.getCommandId());
    }
    ASSERT_EQ(ids.size(), 3u);
    // Chunks are acknowledged by id and player like any other command, so a shared id would let
    // one acknowledgement remove the wrong chunk.
    EXPECT_TRUE(ids[0] != ids[1] && ids[1] != ids[2] && ids[0] != ids[2]);
}

TEST_F(ConnectionTest, CommandsOfARefusedPacketWaitForTheirResendTimeout)
{
    // More commands than one packet can hold, so that some are still unsent after the refused
    // packet.
    for (uint16_t id = 1; id <= 200; ++id)
        connection.sendNetCommandMsg(Tests::gameCommand(1, id).get(), 0xFF);
    sink.refuse = true;
    EXPECT_EQ(passAt(10'001), 1); // the refusal ends the pass
    const std::vector<uint16_t> refused = sink.sentIds();
    ASSERT_FALSE(refused.empty());
    ASSERT_LT(refused.size(), 200u);

    sink.refuse = false;
    EXPECT_GT(passAt(10'002), 0);
    // Packet 0 is the refused one; reading from packet 1 shows that sending goes on with the next
    // command instead of starting over.
    EXPECT_EQ(sink.sentIds(1).front(), uint16_t(refused.back() + 1)) << "the refused packet's commands count as sent";

    auto sentSince = [this](std::size_t first) {
        const std::vector<uint16_t> ids = sink.sentIds(first);
        return std::set<uint16_t>(ids.begin(), ids.end());
    };
    const std::set<uint16_t> refusedIds(refused.begin(), refused.end());
    std::size_t before = sink.packets.size();
    // The refused commands were tried at 10,001, exactly 2000 ms ago, so none may go yet.
    passAt(12'001);
    for (uint16_t id : sentSince(before))
        EXPECT_EQ(refusedIds.count(id), 0u) << id << " went again within 2000 ms";
    before = sink.packets.size();
    EXPECT_GT(passAt(12'002), 0);
    // At 12,002 the refused commands are 2001 ms old, while the rest, sent at 10,002, are at
    // exactly 2000 and still wait. The two sets must therefore be equal.
    EXPECT_EQ(sentSince(before), refusedIds);
}

TEST_F(ConnectionTest, QueueRefusesCommandsBeyondItsLimitUntilItDrains)
{
    for (int i = 0; i < Connection::MAX_QUEUED_COMMANDS; ++i)
        ASSERT_TRUE(connection.sendNetCommandMsg(Tests::gameCommand(1, uint16_t(i + 1)).get(), 0xFF));
    EXPECT_FALSE(connection.sendNetCommandMsg(Tests::gameCommand(1, 5000).get(), 0xFF));
    // The connection's own count and the length of the list must agree, and the refused command
    // must change neither.
    EXPECT_EQ(connection.queuedCount(), Connection::MAX_QUEUED_COMMANDS);
    EXPECT_EQ(connection.getSendQueue().length(), Connection::MAX_QUEUED_COMMANDS);

    // Every queued command is from player 1, so keeping only player 2's empties the queue. The
    // count has to fall with it, or the next command would still be refused.
    connection.keepOnlyCommandsFrom(2);
    EXPECT_TRUE(connection.isQueueEmpty());
    EXPECT_TRUE(connection.sendNetCommandMsg(Tests::gameCommand(1, 5000).get(), 0xFF));
}

} // namespace
