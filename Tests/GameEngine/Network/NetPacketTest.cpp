// Lockstep packets: packing with repeated header fields left out, reading, the stand-alone form and
// splitting.
#include "GameEngine/Network/NetPacket.h"
#include "GameEngine/Network/Transport.h"
#include "Tests/Support/LockstepSamples.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Tests::CommandHandle;
using Tests::standaloneBytes;

Bytes packetBytes(const NetPacket& packet)
{
    return Bytes(packet.getData(), packet.getData() + packet.getLength());
}

// Offers a command with the given relay mask to the packet. False means that it did not fit, in
// which case the packet must stay as it was.
bool add(NetPacket& packet, NetCommandMsg& command, uint8_t relayMask = 0)
{
    NetCommandRef reference(&command);
    reference.setRelayMask(relayMask);
    return packet.addCommand(&reference);
}

// A packet read from raw bytes, as a transport slot would hand them over.
std::unique_ptr<NetCommandList> readPacket(const Bytes& payload)
{
    // The payload has to fit behind the header in the slot, as nothing is checked here. Slot and
    // packet are gone when this returns, so the list must stand on its own.
    TransportSlot slot;
    std::memcpy(slot.datagram + LegacyHeaderBytes, payload.data(), payload.size());
    slot.payloadLength = static_cast<int32_t>(payload.size());
    return NetPacket(slot).getCommandList();
}

// The pointers are borrowed from the list, which has to stay alive while they are used.
std::vector<const NetCommandMsg*> commandsOf(const NetCommandList& list)
{
    std::vector<const NetCommandMsg*> commands;
    for (const NetCommandRef* at = list.getFirstMessage(); at != nullptr; at = at->getNext())
        commands.push_back(at->getCommand());
    return commands;
}

// Here `by` is the player who acknowledges, while `id` and `of` name the command and the player it
// came from.
CommandHandle ack(uint32_t by, uint16_t id, uint8_t of)
{
    CommandHandle command(new NetAckBothCommandMsg);
    command->setPlayerSlot(by);
    static_cast<NetAckCommandMsg&>(*command).setAckedCommandId(id);
    static_cast<NetAckCommandMsg&>(*command).setAckedPlayer(of);
    return command;
}

// The command count is left at 0, which is what makes the frame eligible for the one-byte repeat.
CommandHandle emptyFrame(uint32_t frame, uint16_t id)
{
    CommandHandle command(new NetFrameCommandMsg);
    command->setExecutionFrame(frame);
    command->setCommandId(id);
    return command;
}

// A wrapper of player 0 with `chunk` bytes: 28 + chunk bytes on a fresh packet.
CommandHandle filler(std::size_t chunk)
{
    CommandHandle command(new NetWrapperCommandMsg);
    command->setCommandId(900);
    const Bytes bytes(chunk, 0xEE);
    static_cast<NetWrapperCommandMsg&>(*command).setChunkData(bytes.data(), static_cast<uint32_t>(chunk));
    return command;
}

// The body of a game command without arguments.
const Bytes EMPTY_GAME_BODY = {0, 0, 0, 0, 0};

TEST(NetPacketTest, EveryTypeRoundTripsThroughPacketAndStandaloneForm)
{
    // Walking the format table means that a command type added to it is tested without a new case,
    // provided the sample helper can build one.
    for (const CommandWireFormat& row : commandWireFormats) {
        SCOPED_TRACE(row.commandType);
        CommandHandle sample = Tests::sampleCommand(row.commandType);
        const Bytes expected = standaloneBytes(*sample, 0x5A);

        NetPacket packet;
        ASSERT_TRUE(add(packet, *sample, 0x5A));
        EXPECT_EQ(packet.getNumCommands(), 1);
        std::unique_ptr<NetCommandList> list = readPacket(packetBytes(packet));
        ASSERT_EQ(list->length(), 1);
        const NetCommandRef& read = *list->getFirstMessage();
        const NetCommandMsg& command = *read.getCommand();
        EXPECT_EQ(command.getCommandType(), row.commandType);
        EXPECT_EQ(command.getPlayerSlot(), 5u);
        // A format row lists its header tags as characters: R relay mask, F execution frame, C
        // command id. A tag that is not in the row is not sent, so the reader must give its
        // default: mask 0, frame 0 or id 1.
        const auto carries = [&](char tag) { return std::strchr(row.packetOrder, tag) != nullptr; };
        EXPECT_EQ(read.getRelayMask(), carries('R') ? 0x5A : 0);
        EXPECT_EQ(command.getExecutionFrame(), carries('F') ? sample->getExecutionFrame() : 0u);
        EXPECT_EQ(command.getCommandId(), carries('C') ? 77 : 1);
        // Writing the read command again and comparing the bytes checks the body without naming
        // the fields of each type.
        EXPECT_EQ(standaloneBytes(command, 0x5A), expected);

        std::unique_ptr<NetCommandRef> single = parseSingleCommand(expected.data(), expected.size());
        ASSERT_NE(single, nullptr);
        EXPECT_EQ(single->getCommand()->getCommandType(), row.commandType);
        // The stand-alone form has its own tag order, so the relay mask may be present in one form
        // and absent in the other.
        EXPECT_EQ(single->getRelayMask(), std::strchr(row.standaloneOrder, 'R') != nullptr ? 0x5A : 0);
        EXPECT_EQ(standaloneBytes(*single->getCommand(), 0x5A), expected);
    }
}

TEST(NetPacketTest, RepeatedHeaderFieldsAreLeftOut)
{
    NetPacket packet;
    CommandHandle first = Tests::gameCommand(2, 1), second = Tests::gameCommand(2, 2);
    ASSERT_TRUE(add(packet, *first, 3));
    // T is the type, F the frame, R the relay mask, P the player and C the id; D starts the body.
    // These fields differ from a fresh packet's starting values and are all written, 20 bytes with
    // the body.
    Bytes expected = {'T', 4, 'F', 100, 0, 0, 0, 'R', 3, 'P', 2, 'C', 1, 0, 'D'};
    expected.insert(expected.end(), EMPTY_GAME_BODY.begin(), EMPTY_GAME_BODY.end());
    EXPECT_EQ(packetBytes(packet), expected);
    ASSERT_TRUE(add(packet, *second, 3));
    // The second command shares type, frame, mask and player, and its id 2 is one above the last,
    // which the reader assumes by itself. Only D and the body are added, 6 bytes instead of 20.
    expected.push_back('D');
    expected.insert(expected.end(), EMPTY_GAME_BODY.begin(), EMPTY_GAME_BODY.end());
    EXPECT_EQ(packetBytes(packet), expected);
    std::unique_ptr<NetCommandList> list = readPacket(expected);
    ASSERT_EQ(list->length(), 2);
    EXPECT_EQ(list->getLastMessage()->getCommand()->getCommandId(), 2);
    EXPECT_EQ(list->getLastMessage()->getRelayMask(), 3);
}

TEST(NetPacketTest, RunsOfAcknowledgementsAndEmptyFramesTakeOneByteEach)
{
    NetPacket acks;
    for (uint16_t id : {7, 8, 9})
        ASSERT_TRUE(add(acks, *ack(2, id, 1)));
    // No T or R is written, as a fresh packet starts with this acknowledgement type and mask 0. Z
    // repeats the previous command with the id raised by one, so 8 and 9 cost a byte each.
    EXPECT_EQ(packetBytes(acks), (Bytes{'P', 2, 'D', 7, 0, 1, 'Z', 'Z'}));
    std::unique_ptr<NetCommandList> list = readPacket(packetBytes(acks));
    std::vector<uint16_t> ids;
    for (const NetCommandMsg* command : commandsOf(*list)) {
        EXPECT_EQ(command->getPlayerSlot(), 2u);
        EXPECT_EQ(static_cast<const NetAckCommandMsg*>(command)->getAckedPlayer(), 1);
        // For an acknowledgement the sort number is the acknowledged id, so the list order follows
        // it.
        ids.push_back(command->sortNumber());
    }
    EXPECT_EQ(ids, (std::vector<uint16_t>{7, 8, 9}));

    NetPacket frames;
    for (uint16_t i = 0; i < 3; ++i)
        ASSERT_TRUE(add(frames, *emptyFrame(10 + i, 5 + i)));
    // For empty frames Z raises both the frame and the id: 10 and 5 become 11 and 6, then 12 and
    // 7. Player 0 is the starting value, so there is no P.
    EXPECT_EQ(packetBytes(frames), (Bytes{'T', 3, 'F', 10, 0, 0, 0, 'C', 5, 0, 'D', 0, 0, 'Z', 'Z'}));
    list = readPacket(packetBytes(frames));
    uint32_t frame = 10;
    uint16_t id = 5;
    ASSERT_EQ(list->length(), 3);
    for (const NetCommandMsg* command : commandsOf(*list)) {
        EXPECT_EQ(command->getExecutionFrame(), frame++);
        EXPECT_EQ(command->getCommandId(), id++);
        EXPECT_EQ(static_cast<const NetFrameCommandMsg*>(command)->getCommandCount(), 0);
    }

    // No repeat across the id wrap, nor for another player's command.
    NetPacket wrap;
    ASSERT_TRUE(add(wrap, *ack(2, 65535, 1)));
    ASSERT_TRUE(add(wrap, *ack(2, 0, 1)));
    // 0 follows 65535 in 16 bits, yet a full body is written. The player is unchanged, so P is
    // still left out.
    EXPECT_EQ(packetBytes(wrap), (Bytes{'P', 2, 'D', 0xFF, 0xFF, 1, 'D', 0, 0, 1}));
    NetPacket players;
    ASSERT_TRUE(add(players, *ack(2, 7, 1)));
    // The id rises by one, but a repeat would also repeat player 2, so the new player has to be
    // written.
    ASSERT_TRUE(add(players, *ack(3, 8, 1)));
    list = readPacket(packetBytes(players));
    ASSERT_EQ(list->length(), 2);
    EXPECT_EQ(list->getLastMessage()->getCommand()->getPlayerSlot(), 3u);
}

TEST(NetPacketTest, TheLastByteTakesOnlyARepeat)
{
    // 475 bytes: a filler, then an acknowledgement of player 2.
    NetPacket repeat;
    // The filler takes 28 + 439 = 467 bytes. The acknowledgement then adds 8: type and player at 2
    // each, and D with 3 body bytes. That makes 475, one short of the limit of 476.
    ASSERT_TRUE(add(repeat, *filler(439)));
    ASSERT_TRUE(add(repeat, *ack(2, 7, 1)));
    ASSERT_EQ(repeat.getLength(), 475);
    // Id 20 does not follow 7, so it needs D and a body, 4 bytes where one is left. The keep-alive
    // needs at least a new type.
    EXPECT_FALSE(add(repeat, *ack(2, 20, 1)));
    EXPECT_FALSE(add(repeat, *CommandHandle(new NetKeepAliveCommandMsg)));
    ASSERT_EQ(repeat.getLength(), 475);
    // Id 8 follows 7 and fits as a single repeat byte. The packet is now full, so even the next
    // repeat is refused.
    EXPECT_TRUE(add(repeat, *ack(2, 8, 1)));
    EXPECT_EQ(repeat.getLength(), 476);
    EXPECT_FALSE(add(repeat, *ack(2, 9, 1)));

    // 475 bytes ending in a keep-alive of player 2: a second one of that player and mask fits.
    NetPacket alive;
    // The filler takes 28 + 442 = 470 bytes, and the keep-alive adds 5: type and player at 2 each,
    // and D with no body.
    ASSERT_TRUE(add(alive, *filler(442)));
    CommandHandle keepAlive(new NetKeepAliveCommandMsg);
    keepAlive->setPlayerSlot(2);
    ASSERT_TRUE(add(alive, *keepAlive));
    ASSERT_EQ(alive.getLength(), 475);
    CommandHandle otherPlayer(new NetKeepAliveCommandMsg);
    // Another player or another mask would need its own tag and value, so neither fits into one
    // byte.
    EXPECT_FALSE(add(alive, *otherPlayer));
    EXPECT_FALSE(add(alive, *keepAlive, 1));
    const Bytes before = packetBytes(alive);
    EXPECT_TRUE(add(alive, *keepAlive));
    EXPECT_EQ(alive.getLength(), 476);
    EXPECT_FALSE(add(alive, *keepAlive));
    EXPECT_EQ(alive.getNumCommands(), 3);
    EXPECT_EQ(readPacket(packetBytes(alive))->length(), 3);
    // The accepted command may only append; the bytes already in the packet stay the same.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), alive.getData()));
}

TEST(NetPacketTest, CommandsTooLargeForAPacketSplitIntoChunks)
{
    CommandHandle chat(new NetChatCommandMsg);
    chat->setCommandId(300);
    const std::u16string line(255, u'x');
    static_cast<NetChatCommandMsg&>(*chat).setChatText(UnicodeString(line.c_str()));
    // With a null buffer and size 0 the call only reports the length needed. 255 characters of 2
    // bytes make 510, and 20 bytes go to the rest, so the 530 exceed a packet and split into 444
    // and 86.
    EXPECT_EQ(serialiseCommand(*chat, 0, nullptr, 0), 530u);
    NetPacket packet;
    EXPECT_FALSE(add(packet, *chat));
    EXPECT_EQ(packet.getLength(), 0);
    EXPECT_EQ(splitCommand(NetCommandRef(chat.get())).size(), 2u);

    // A stand-alone form of 1000 bytes: 444, 444 and 112.
    CommandHandle file(new NetFileCommandMsg);
    file->setCommandId(301);
    file->setPlayerSlot(4);
    auto& fileCommand = static_cast<NetFileCommandMsg&>(*file);
    fileCommand.setPortablePath("a");
    Bytes contents(984);
    // The contents vary from byte to byte, so chunks that are swapped or shifted show up in the
    // joined result.
    for (std::size_t i = 0; i < contents.size(); ++i)
        contents[i] = uint8_t(i * 7);
    fileCommand.setFileData(contents.data(), 984);
    NetCommandRef fileRef(file.get());
    fileRef.setRelayMask(0x11);
    const Bytes whole = standaloneBytes(*file, 0x11);
    ASSERT_EQ(whole.size(), 1000u);

    std::vector<std::unique_ptr<NetPacket>> packets = splitCommand(fileRef);
    ASSERT_EQ(packets.size(), 3u);
    Bytes joined;
    std::vector<uint16_t> ids;
    const uint32_t sizes[] = {444, 444, 112};
    for (std::size_t i = 0; i < packets.size(); ++i) {
        std::unique_ptr<NetCommandList> list = packets[i]->getCommandList();
        ASSERT_EQ(list->length(), 1);
        const auto& wrapper = static_cast<const NetWrapperCommandMsg&>(*list->getFirstMessage()->getCommand());
        ASSERT_EQ(wrapper.getCommandType(), NET_COMMAND_WRAPPER);
        EXPECT_EQ(wrapper.getChunkLength(), sizes[i]);
        // Offsets are 0, 444 and 888, and 888 + 112 gives the total of 1000. A full chunk with the
        // 28 bytes around it takes 472 before the player tag, which stays within 476.
        EXPECT_EQ(wrapper.getChunkOffset(), 444 * i);
        EXPECT_EQ(wrapper.getChunkIndex(), i);
        EXPECT_EQ(wrapper.getChunkCount(), 3u);
        EXPECT_EQ(wrapper.getTotalLength(), 1000u);
        EXPECT_EQ(wrapper.getWrappedCommandId(), 301);
        EXPECT_EQ(wrapper.getPlayerSlot(), 4u);
        // Each wrapper has a command id of its own, while all three carry 301 as the id of the
        // command inside.
        ids.push_back(wrapper.getCommandId());
        joined.insert(joined.end(), wrapper.getChunkData(), wrapper.getChunkData() + wrapper.getChunkLength());
    }
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    EXPECT_EQ(joined, whole);
    // The chunks joined in order are the stand-alone form, so the ordinary single command reader
    // restores the command together with its relay mask.
    std::unique_ptr<NetCommandRef> rebuilt = parseSingleCommand(joined.data(), joined.size());
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->getRelayMask(), 0x11);
    EXPECT_EQ(standaloneBytes(*rebuilt->getCommand(), 0x11), whole);

    CommandHandle keepAlive(new NetKeepAliveCommandMsg);
    // A command that fits a packet gives an empty result, not a single chunk, so a caller has to
    // send it the normal way.
    EXPECT_TRUE(splitCommand(NetCommandRef(keepAlive.get())).empty());
}

TEST(NetPacketTest, ReaderKeepsWhatCameBeforeAFault)
{
    Bytes one = {'T', 4, 'F', 100, 0, 0, 0, 'C', 1, 0, 'D'};
    one.insert(one.end(), EMPTY_GAME_BODY.begin(), EMPTY_GAME_BODY.end());
    Bytes another = {'D'};
    another.insert(another.end(), EMPTY_GAME_BODY.begin(), EMPTY_GAME_BODY.end());
    // Places the middle bytes between a complete game command and the tail, so the first command
    // must survive whatever follows. Its result has one command plus those the reader still
    // accepts.
    auto join = [&](Bytes middle, const Bytes& tail) {
        Bytes bytes = one;
        bytes.insert(bytes.end(), middle.begin(), middle.end());
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    const struct {
        const char* what;
        Bytes bytes;
        int commands;
    } cases[] = {
        {"two commands", join({}, another), 2},
        {"ends inside a frame", join({'F', 1, 2}, {}), 1},
        {"leading repeat", {'Z', 'D', 0, 0, 0}, 0},
        {"repeat after a game command", join({'Z'}, another), 1},
        {"body of type 12", join({'T', 12, 'D'}, another), 1},
        {"byte that is no tag", join({'X'}, another), 2},
        {"short body", join({}, Bytes(another.begin(), another.end() - 1)), 1},
    };
    // Most faults end the reading and keep the commands before them. A byte that is no tag is the
    // exception: it is stepped over, and the command after it is still read. A repeat at the very
    // start has nothing to repeat and gives an empty list.
    for (const auto& c : cases)
        EXPECT_EQ(readPacket(c.bytes)->length(), c.commands) << c.what;

    // A payload above 476 bytes gives an empty packet.
    Bytes large = join({}, another);
    // One byte above the limit. The bytes begin with two valid commands, so an empty list shows
    // that the payload was refused as a whole and not read up to a fault.
    large.resize(477, 'X');
    TransportSlot slot;
    std::memcpy(slot.datagram + LegacyHeaderBytes, large.data(), large.size());
    slot.payloadLength = 477;
    slot.peerId = 0x0A000002;
    slot.port = 8088;
    NetPacket packet(slot);
    EXPECT_EQ(packet.getLength(), 0);
    // The count is -1 here, not 0, while the sender's address and port are still taken from the
    // slot.
    EXPECT_EQ(packet.getNumCommands(), -1);
    EXPECT_EQ(packet.getAddress(), 0x0A000002u);
    EXPECT_EQ(packet.getPort(), 8088);
    EXPECT_TRUE(packet.getCommandList()->isEmpty());
}

TEST(NetPacketTest, SingleCommandReader)
{
    // Unlike the packet reader, this one does not step over an unknown byte but refuses the whole
    // command. The length is passed by hand because the text contains zero bytes.
    EXPECT_EQ(parseSingleCommand(reinterpret_cast<const uint8_t*>("XD\0\0\0\0\0"), 7), nullptr);
    // A header that never reaches D has no body and gives no command.
    const Bytes noD = {'T', 9, 'P', 1};
    EXPECT_EQ(parseSingleCommand(noD.data(), noD.size()), nullptr);

    // The resend request's stand-alone form carries no frame.
    CommandHandle resend(new NetFrameResendRequestCommandMsg);
    resend->setExecutionFrame(500);
    resend->setCommandId(9);
    static_cast<NetFrameResendRequestCommandMsg&>(*resend).setResendFrame(480);
    const Bytes bytes = standaloneBytes(*resend, 0);
    std::unique_ptr<NetCommandRef> read = parseSingleCommand(bytes.data(), bytes.size());
    ASSERT_NE(read, nullptr);
    // Frame 500 is lost on the way and reads as 0. The frame to resend, 480, is part of the body
    // and survives.
    EXPECT_EQ(read->getCommand()->getExecutionFrame(), 0u);
    EXPECT_EQ(static_cast<const NetFrameResendRequestCommandMsg*>(read->getCommand())->getResendFrame(), 480u);

    // Paths of up to 259 characters.
    for (int length : {259, 260}) {
        CommandHandle announce(new NetFileAnnounceCommandMsg);
        announce->setCommandId(10);
        static_cast<NetFileAnnounceCommandMsg&>(*announce).setPortablePath(std::string(length, 'p').c_str());
        const Bytes form = standaloneBytes(*announce, 0);
        std::unique_ptr<NetCommandRef> path = parseSingleCommand(form.data(), form.size());
        // The writer still produces a form for 260 characters; it is the reader that refuses it,
        // and the limit must not cut off 259.
        EXPECT_EQ(path != nullptr, length == 259) << length;
    }
}

} // namespace
