/*
 * Turns network commands into packet bytes and back. A command is written as one-letter tags with
 * header values, then 'D' and a body; the commandWireFormats table gives each type its tag orders
 * and its body writer and reader. addCommand() leaves out header values that the reader can infer
 * and shrinks some successors to a single 'Z', so getCommandList() has to track the same running
 * state from the packet's first byte. serialiseCommand() and parseSingleCommand() use a form that
 * stands on its own, and splitCommand() cuts that form into wrapper packets.
 */
#include "GameEngine/Network/NetPacket.h"

#include "GameEngine/Network/GameMessageParser.h"
#include "GameEngine/Network/Transport.h"

#include <algorithm>
#include <cstring>

namespace {

// ---- Bodies, one writer and one reader per row.

// A new T filled by `read`, or null (the command released) when `read` fails.
template <typename T, typename Read>
NetCommandMsg* readCommandBody(Read read)
{
    // The handle owns the new command while `read` runs, so a failed read cannot leak it; on
    // success release() passes that ownership to the caller.
    NetCommandHandle<T> command(new T);
    return read(*command) ? command.release() : nullptr;
}

void putChatText(CommandWriter& writer, const UnicodeString& text)
{
    // The count travels in one byte, so longer text is cut: of 300 UTF-16 units the first 255 are
    // sent.
    const int count = std::min(text.getLength(), 255);
    writer.putU8(static_cast<uint8_t>(count));
    for (int i = 0; i < count; ++i)
        writer.putU16(static_cast<uint16_t>(text.str()[i]));
}

bool getChatText(CommandReader& reader, UnicodeString& text)
{
    uint8_t count = 0;
    if (!reader.getU8(count))
        return false;
    // A one-byte count cannot exceed 255, so this array holds any text that can arrive without a
    // further check.
    char16_t units[255];
    for (int i = 0; i < count; ++i) {
        uint16_t unit = 0;
        if (!reader.getU16(unit))
            return false;
        units[i] = static_cast<char16_t>(unit);
    }
    text.set(units, count);
    return true;
}

void putPath(CommandWriter& writer, const AsciiString& path)
{
    // No length is sent. The zero byte is the only mark of the path's end, and the reader stops at
    // the first one it meets.
    writer.putBytes(path.str(), static_cast<std::size_t>(path.getLength()));
    writer.putU8(0);
}

bool getPath(CommandReader& reader, AsciiString& path)
{
    char characters[NetPacket::MAX_PATH_CHARACTERS];
    for (int count = 0;; ++count) {
        uint8_t character = 0;
        if (!reader.getU8(character))
            return false;
        if (character == 0) {
            path.set(characters, count);
            return true;
        }
        // Tested after the zero check, so a path of exactly MAX_PATH_CHARACTERS characters is
        // still accepted, while one character more is refused before it could be stored past the
        // array.
        if (count == NetPacket::MAX_PATH_CHARACTERS)
            return false;
        characters[count] = static_cast<char>(character);
    }
}

// A u32 length and that many bytes, read only when all of them are there.
bool getByteBlock(CommandReader& reader, uint32_t length, std::vector<uint8_t>& bytes)
{
    // The caller has already read `length` from the packet. It is compared with the bytes left
    // before resize(), so a false length of four billion allocates nothing.
    if (reader.remaining() < length)
        return false;
    bytes.resize(length);
    return reader.getBytes(bytes.data(), length);
}

void writeAckBody(CommandWriter& writer, const NetCommandMsg& command)
{
    // The cast is unchecked, here as in the other body writers. They are chosen through
    // getCommandType(), so a command's type number and its class must agree.
    const auto& ack = static_cast<const NetAckCommandMsg&>(command);
    writer.putU16(ack.getAckedCommandId());
    writer.putU8(ack.getAckedPlayer());
}

template <typename T>
NetCommandMsg* readAckBody(CommandReader& reader)
{
    // T decides which acknowledgement class is created. The fields are the same for all three
    // acknowledgement rows, and the type number is filled in later by applyHeaderState().
    return readCommandBody<T>([&](T& ack) {
        uint16_t id = 0;
        uint8_t player = 0;
        if (!reader.getU16(id) || !reader.getU8(player))
            return false;
        ack.setAckedCommandId(id);
        ack.setAckedPlayer(player);
        return true;
    });
}

void writeFrameBody(CommandWriter& writer, const NetCommandMsg& command)
{
    // An empty frame command can often do without this body altogether; repeatsPrevious() has the
    // conditions.
    writer.putU16(static_cast<const NetFrameCommandMsg&>(command).getCommandCount());
}

NetCommandMsg* readFrameBody(CommandReader& reader)
{
    return readCommandBody<NetFrameCommandMsg>([&](NetFrameCommandMsg& frame) {
        uint16_t count = 0;
        if (!reader.getU16(count))
            return false;
        frame.setCommandCount(count);
        return true;
    });
}

void writePlayerLeaveBody(CommandWriter& writer, const NetCommandMsg& command)
{
    writer.putU8(static_cast<const NetPlayerLeaveCommandMsg&>(command).getLeavingSlot());
}

NetCommandMsg* readPlayerLeaveBody(CommandReader& reader)
{
    return readCommandBody<NetPlayerLeaveCommandMsg>([&](NetPlayerLeaveCommandMsg& leave) {
        uint8_t slot = 0;
        if (!reader.getU8(slot))
            return false;
        leave.setLeavingSlot(slot);
        return true;
    });
}

void writeRunAheadMetricsBody(CommandWriter& writer, const NetCommandMsg& command)
{
    const auto& metrics = static_cast<const NetRunAheadMetricsCommandMsg&>(command);
    writer.putReal(metrics.getAverageLatency());
    // The rate goes out as 16 bits here but as 8 bits in the run-ahead command, so the two bodies
    // cannot share a reader.
    writer.putU16(static_cast<uint16_t>(metrics.getAverageFps()));
}

NetCommandMsg* readRunAheadMetricsBody(CommandReader& reader)
{
    return readCommandBody<NetRunAheadMetricsCommandMsg>([&](NetRunAheadMetricsCommandMsg& metrics) {
        float latency = 0;
        uint16_t fps = 0;
        if (!reader.getReal(latency) || !reader.getU16(fps))
            return false;
        metrics.setAverageLatency(latency);
        metrics.setAverageFps(fps);
        return true;
    });
}

void writeRunAheadBody(CommandWriter& writer, const NetCommandMsg& command)
{
    const auto& runAhead = static_cast<const NetRunAheadCommandMsg&>(command);
    writer.putU16(runAhead.getRunAhead());
    writer.putU8(runAhead.getFrameRate());
}

NetCommandMsg* readRunAheadBody(CommandReader& reader)
{
    return readCommandBody<NetRunAheadCommandMsg>([&](NetRunAheadCommandMsg& runAhead) {
        uint16_t frames = 0;
        uint8_t rate = 0;
        if (!reader.getU16(frames) || !reader.getU8(rate))
            return false;
        runAhead.setRunAhead(frames);
        runAhead.setFrameRate(rate);
        return true;
    });
}

void writeDestroyPlayerBody(CommandWriter& writer, const NetCommandMsg& command)
{
    // The slot takes four bytes here and one byte in the leave, vote and disconnect bodies. Bodies
    // carry no overall length, so a reader of another width would misread everything after it in
    // the packet.
    writer.putU32(static_cast<const NetDestroyPlayerCommandMsg&>(command).getTargetSlot());
}

NetCommandMsg* readDestroyPlayerBody(CommandReader& reader)
{
    return readCommandBody<NetDestroyPlayerCommandMsg>([&](NetDestroyPlayerCommandMsg& destroy) {
        uint32_t slot = 0;
        if (!reader.getU32(slot))
            return false;
        destroy.setTargetSlot(slot);
        return true;
    });
}

// Serves commands that their header values describe fully. The 'D' tag is still written, because
// it is what makes the reader create the command.
void writeEmptyBody(CommandWriter&, const NetCommandMsg&) {}

template <typename T>
NetCommandMsg* readEmptyBody(CommandReader&)
{
    // Nothing is read, so this cannot fail for lack of bytes, and decoding goes on right after the
    // 'D'.
    return new T;
}

template <int32_t TYPE>
NetCommandMsg* readBareBody(CommandReader&)
{
    // The object is picked from the type number, for rows that name no class of their own.
    return newNetCommandMsg(TYPE);
}

void writeDisconnectChatBody(CommandWriter& writer, const NetCommandMsg& command)
{
    putChatText(writer, static_cast<const NetDisconnectChatCommandMsg&>(command).getChatText());
}

NetCommandMsg* readDisconnectChatBody(CommandReader& reader)
{
    return readCommandBody<NetDisconnectChatCommandMsg>([&](NetDisconnectChatCommandMsg& chat) {
        UnicodeString text;
        if (!getChatText(reader, text))
            return false;
        chat.setChatText(text);
        return true;
    });
}

void writeChatBody(CommandWriter& writer, const NetCommandMsg& command)
{
    const auto& chat = static_cast<const NetChatCommandMsg&>(command);
    putChatText(writer, chat.getChatText());
    // The signed mask keeps its bits on the way through uint32_t: -1 goes out as 0xFFFFFFFF, and
    // the reader's cast gives -1 again.
    writer.putU32(static_cast<uint32_t>(chat.getRecipientMask()));
}

NetCommandMsg* readChatBody(CommandReader& reader)
{
    return readCommandBody<NetChatCommandMsg>([&](NetChatCommandMsg& chat) {
        UnicodeString text;
        uint32_t mask = 0;
        if (!getChatText(reader, text) || !reader.getU32(mask))
            return false;
        chat.setChatText(text);
        chat.setRecipientMask(static_cast<int32_t>(mask));
        return true;
    });
}

void writeProgressBody(CommandWriter& writer, const NetCommandMsg& command)
{
    writer.putU8(static_cast<const NetProgressCommandMsg&>(command).getPercent());
}

NetCommandMsg* readProgressBody(CommandReader& reader)
{
    return readCommandBody<NetProgressCommandMsg>([&](NetProgressCommandMsg& progress) {
        uint8_t percent = 0;
        if (!reader.getU8(percent))
            return false;
        progress.setPercent(percent);
        return true;
    });
}

void writeWrapperBody(CommandWriter& writer, const NetCommandMsg& command)
{
    const auto& wrapper = static_cast<const NetWrapperCommandMsg&>(command);
    // The fields before the data take 2 + 5 × 4 = 22 bytes whatever the chunk holds.
    // wrapperChunkSize() measures them by serialising an empty wrapper, so a field added here
    // shrinks the chunks without further changes.
    writer.putU16(wrapper.getWrappedCommandId());
    writer.putU32(wrapper.getChunkIndex());
    writer.putU32(wrapper.getChunkCount());
    writer.putU32(wrapper.getTotalLength());
    writer.putU32(wrapper.getChunkLength());
    writer.putU32(wrapper.getChunkOffset());
    writer.putBytes(wrapper.getChunkData(), wrapper.getChunkLength());
}

NetCommandMsg* readWrapperBody(CommandReader& reader)
{
    return readCommandBody<NetWrapperCommandMsg>([&](NetWrapperCommandMsg& wrapper) {
        uint16_t wrappedId = 0;
        uint32_t index = 0, count = 0, total = 0, length = 0, offset = 0;
        std::vector<uint8_t> chunk;
        // This checks only that the bytes are there. Whether index, count, total and offset fit
        // together is decided by NetCommandWrapperList when it stores the chunk.
        if (!reader.getU16(wrappedId) || !reader.getU32(index) || !reader.getU32(count) || !reader.getU32(total) ||
            !reader.getU32(length) || !reader.getU32(offset) || !getByteBlock(reader, length, chunk))
            return false;
        wrapper.setWrappedCommandId(wrappedId);
        wrapper.setChunkIndex(index);
        wrapper.setChunkCount(count);
        wrapper.setTotalLength(total);
        wrapper.setChunkOffset(offset);
        wrapper.setChunkData(chunk.data(), length);
        return true;
    });
}

void writeFileBody(CommandWriter& writer, const NetCommandMsg& command)
{
    const auto& file = static_cast<const NetFileCommandMsg&>(command);
    putPath(writer, file.getPortablePath());
    writer.putU32(file.getFileLength());
    writer.putBytes(file.getFileData(), file.getFileLength());
}

NetCommandMsg* readFileBody(CommandReader& reader)
{
    return readCommandBody<NetFileCommandMsg>([&](NetFileCommandMsg& file) {
        AsciiString path;
        uint32_t length = 0;
        std::vector<uint8_t> contents;
        // The || chain runs left to right, so `length` is filled before getByteBlock() uses it.
        // Reordering the terms would change the wire format or read with a length of 0.
        if (!getPath(reader, path) || !reader.getU32(length) || !getByteBlock(reader, length, contents))
            return false;
        file.setPortablePath(path);
        file.setFileData(contents.data(), length);
        return true;
    });
}

void writeFileAnnounceBody(CommandWriter& writer, const NetCommandMsg& command)
{
    const auto& announce = static_cast<const NetFileAnnounceCommandMsg&>(command);
    putPath(writer, announce.getPortablePath());
    writer.putU16(announce.getFileId());
    writer.putU8(announce.getRecipientMask());
}

NetCommandMsg* readFileAnnounceBody(CommandReader& reader)
{
    return readCommandBody<NetFileAnnounceCommandMsg>([&](NetFileAnnounceCommandMsg& announce) {
        AsciiString path;
        uint16_t id = 0;
        uint8_t mask = 0;
        if (!getPath(reader, path) || !reader.getU16(id) || !reader.getU8(mask))
            return false;
        announce.setPortablePath(path);
        announce.setFileId(id);
        announce.setRecipientMask(mask);
        return true;
    });
}

void writeFileProgressBody(CommandWriter& writer, const NetCommandMsg& command)
{
    const auto& progress = static_cast<const NetFileProgressCommandMsg&>(command);
    writer.putU16(progress.getFileId());
    writer.putU32(progress.getProgress());
}

NetCommandMsg* readFileProgressBody(CommandReader& reader)
{
    return readCommandBody<NetFileProgressCommandMsg>([&](NetFileProgressCommandMsg& progress) {
        uint16_t id = 0;
        uint32_t percent = 0;
        if (!reader.getU16(id) || !reader.getU32(percent))
            return false;
        progress.setFileId(id);
        progress.setProgress(percent);
        return true;
    });
}

// The bodies that are one u32 frame: resend request, disconnect frame, screen off.
template <typename T, uint32_t (T::*GET)() const, void (T::*SET)(uint32_t)>
void writeFrameNumberBody(CommandWriter& writer, const NetCommandMsg& command)
{
    // GET is a template argument, so each instantiation is an ordinary function that the table can
    // hold by pointer.
    writer.putU32((static_cast<const T&>(command).*GET)());
}

template <typename T, uint32_t (T::*GET)() const, void (T::*SET)(uint32_t)>
NetCommandMsg* readFrameNumberBody(CommandReader& reader)
{
    return readCommandBody<T>([&](T& command) {
        uint32_t frame = 0;
        if (!reader.getU32(frame))
            return false;
        (command.*SET)(frame);
        return true;
    });
}

// The bodies that are a u8 slot and a u32 frame: disconnect player, disconnect vote.
template <typename T, uint32_t (T::*GET)() const, void (T::*SET)(uint32_t)>
void writeSlotFrameBody(CommandWriter& writer, const NetCommandMsg& command)
{
    const auto& typed = static_cast<const T&>(command);
    // Both commands name their slot accessor getTargetSlot(); just the frame accessor differs,
    // which is why it alone is a parameter.
    writer.putU8(typed.getTargetSlot());
    writer.putU32((typed.*GET)());
}

template <typename T, uint32_t (T::*GET)() const, void (T::*SET)(uint32_t)>
NetCommandMsg* readSlotFrameBody(CommandReader& reader)
{
    return readCommandBody<T>([&](T& command) {
        uint8_t slot = 0;
        uint32_t frame = 0;
        if (!reader.getU8(slot) || !reader.getU32(frame))
            return false;
        command.setTargetSlot(slot);
        (command.*SET)(frame);
        return true;
    });
}

void writeRemovePlayerVoteBody(CommandWriter& writer, const NetCommandMsg& command)
{
    writer.putU8(static_cast<const NetRemovePlayerVoteCommandMsg&>(command).getTargetSlot());
}

NetCommandMsg* readRemovePlayerVoteBody(CommandReader& reader)
{
    return readCommandBody<NetRemovePlayerVoteCommandMsg>([&](NetRemovePlayerVoteCommandMsg& vote) {
        uint8_t slot = 0;
        if (!reader.getU8(slot))
            return false;
        vote.setTargetSlot(slot);
        return true;
    });
}

void writePlayerReturnBody(CommandWriter& writer, const NetCommandMsg& command)
{
    const auto& player = static_cast<const NetPlayerReturnCommandMsg&>(command);
    // Every field has a fixed size: 1 + 4 + 2 + 1 + 2 = 10 bytes plus the identity and the
    // address. The address fills ADDRESS_BYTES whatever the endpoint family, so the port after it
    // stays at a fixed offset.
    writer.putU8(player.getReturnSlot());
    writer.putU32(player.getReturnFrame());
    writer.putU16(player.getReturnPort());
    writer.putBytes(player.getReturnIdentity(), NetPlayerReturnCommandMsg::IDENTITY_BYTES);
    writer.putU8(player.getEndpointFamily());
    writer.putBytes(player.getEndpointAddress(), NetPlayerReturnCommandMsg::ADDRESS_BYTES);
    writer.putU16(player.getEndpointPort());
}

NetCommandMsg* readPlayerReturnBody(CommandReader& reader)
{
    return readCommandBody<NetPlayerReturnCommandMsg>([&](NetPlayerReturnCommandMsg& player) {
        uint8_t slot = 0, family = 0;
        uint32_t frame = 0;
        uint16_t port = 0, endpointPort = 0;
        // Sized by the same constants as the writer uses, and read with sizeof, so a changed
        // constant moves both sides together.
        uint8_t identity[NetPlayerReturnCommandMsg::IDENTITY_BYTES];
        uint8_t address[NetPlayerReturnCommandMsg::ADDRESS_BYTES];
        if (!reader.getU8(slot) || !reader.getU32(frame) || !reader.getU16(port) ||
            !reader.getBytes(identity, sizeof(identity)) || !reader.getU8(family) ||
            !reader.getBytes(address, sizeof(address)) || !reader.getU16(endpointPort))
            return false;
        player.setReturnSlot(slot);
        player.setReturnFrame(frame);
        player.setReturnPort(port);
        player.setReturnIdentity(identity);
        player.setReturnEndpoint(family, address, endpointPort);
        return true;
    });
}

// ---- Header state.

// The header state of a packet reader (or of a stand-alone reader, which starts at type 4, id 0).
struct PacketHeaderState {
    uint8_t type = 0;
    uint8_t relayMask = 0;
    uint8_t player = 0;
    uint32_t frame = 0;
    // These starting values must mirror the m_last fields as reset() leaves them. The writer
    // remembers the last id and the reader the next expected one, hence 1 here against 0 there: a
    // first command from player 0 with id 1 is written with neither 'P' nor 'C', and still decodes
    // with the right player and id.
    uint16_t commandId = 1;
};

// The two failures are kept apart because the readers treat them differently: getCommandList()
// steps over an unknown tag byte, while parseSingleCommand() refuses the input. Both stop when a
// value is cut short.
enum class HeaderTagResult { VALUE_READ, TRUNCATED, NOT_A_VALUE_TAG };

// Reads the value of a header tag ('T', 'F', 'R', 'P', 'C') into the state.
HeaderTagResult readHeaderTag(uint8_t tag, CommandReader& reader, PacketHeaderState& state)
{
    // The caller has already consumed the tag byte, and an unknown tag consumes nothing more.
    switch (tag) {
    case 'T': return reader.getU8(state.type) ? HeaderTagResult::VALUE_READ : HeaderTagResult::TRUNCATED;
    case 'R': return reader.getU8(state.relayMask) ? HeaderTagResult::VALUE_READ : HeaderTagResult::TRUNCATED;
    case 'P': return reader.getU8(state.player) ? HeaderTagResult::VALUE_READ : HeaderTagResult::TRUNCATED;
    case 'F': return reader.getU32(state.frame) ? HeaderTagResult::VALUE_READ : HeaderTagResult::TRUNCATED;
    case 'C': return reader.getU16(state.commandId) ? HeaderTagResult::VALUE_READ : HeaderTagResult::TRUNCATED;
    default: return HeaderTagResult::NOT_A_VALUE_TAG;
    }
}

// Gives a decoded command the header state's frame, player, type and id.
void applyHeaderState(NetCommandMsg& command, const PacketHeaderState& state)
{
    // All four fields are set, even those for which the command's row has no tag. An
    // acknowledgement carries only 'T' and 'P', so within a packet it gets the frame last seen and
    // the next expected id.
    command.setExecutionFrame(state.frame);
    command.setPlayerSlot(state.player);
    command.setCommandType(state.type);
    command.setCommandId(state.commandId);
}

// The repeat form of an acknowledgement or an empty frame command: the value after the previous.
bool repeatsPrevious(const NetCommandMsg& previous, const NetCommandMsg& command)
{
    // The caller must have checked that both commands have the same type, since the casts of
    // `previous` below rely on it.
    if (previous.getPlayerSlot() != command.getPlayerSlot())
        return false;
    if (isAckType(command.getCommandType())) {
        const auto& last = static_cast<const NetAckCommandMsg&>(previous);
        const auto& ack = static_cast<const NetAckCommandMsg&>(command);
        // Widened so that the sum cannot wrap: after 7, an 8 is a repeat, but after 65535 a 0 is
        // not and is written in full.
        return uint32_t(ack.getAckedCommandId()) == uint32_t(last.getAckedCommandId()) + 1 &&
               ack.getAckedPlayer() == last.getAckedPlayer();
    }
    if (command.getCommandType() == NET_COMMAND_FRAME) {
        // The repeat byte has no room for a count, so the new command must be empty; the previous
        // one may have any count. Frame and id must both go up by exactly one, because the reader
        // derives both.
        return static_cast<const NetFrameCommandMsg&>(command).getCommandCount() == 0 &&
               uint64_t(command.getExecutionFrame()) == uint64_t(previous.getExecutionFrame()) + 1 &&
               uint32_t(command.getCommandId()) == uint32_t(previous.getCommandId()) + 1;
    }
    return false;
}

} // namespace

// A row ties a type number to the class its functions cast to or create, so a wrong pairing is not
// caught by the compiler. In each order 'P' stands before 'C'. The two orders are equal except for
// resend request, disconnect frame and screen off, where just one of them has 'F'. A new row needs
// a higher CommandWireFormatCount; a count above the number of rows would leave zeroed rows with
// null functions.
const CommandWireFormat commandWireFormats[CommandWireFormatCount] = {
    {NET_COMMAND_ACK_BOTH, "TP", "TP", writeAckBody, readAckBody<NetAckBothCommandMsg>},
    {NET_COMMAND_ACK_STAGE1, "TP", "TP", writeAckBody, readAckBody<NetAckStage1CommandMsg>},
    {NET_COMMAND_ACK_STAGE2, "TP", "TP", writeAckBody, readAckBody<NetAckStage2CommandMsg>},
    {NET_COMMAND_FRAME, "TFRPC", "TFRPC", writeFrameBody, readFrameBody},
    {NET_COMMAND_GAME, "TFRPC", "TFRPC", writeGameCommandBody, readGameCommandBody},
    {NET_COMMAND_PLAYER_LEAVE, "TRFPC", "TRFPC", writePlayerLeaveBody, readPlayerLeaveBody},
    {NET_COMMAND_RUN_AHEAD_METRICS, "TRPC", "TRPC", writeRunAheadMetricsBody, readRunAheadMetricsBody},
    {NET_COMMAND_RUN_AHEAD, "TRFPC", "TRFPC", writeRunAheadBody, readRunAheadBody},
    {NET_COMMAND_DESTROY_PLAYER, "TRFPC", "TRFPC", writeDestroyPlayerBody, readDestroyPlayerBody},
    {NET_COMMAND_KEEP_ALIVE, "TRP", "TRP", writeEmptyBody, readEmptyBody<NetKeepAliveCommandMsg>},
    {NET_COMMAND_DISCONNECT_CHAT, "TRP", "TRP", writeDisconnectChatBody, readDisconnectChatBody},
    {NET_COMMAND_CHAT, "TFRPC", "TFRPC", writeChatBody, readChatBody},
    {NET_COMMAND_PROGRESS, "TRP", "TRP", writeProgressBody, readProgressBody},
    {NET_COMMAND_LOAD_COMPLETE, "TRPC", "TRPC", writeEmptyBody, readBareBody<NET_COMMAND_LOAD_COMPLETE>},
    {NET_COMMAND_STOP_LOAD_WAIT, "TRPC", "TRPC", writeEmptyBody, readBareBody<NET_COMMAND_STOP_LOAD_WAIT>},
    {NET_COMMAND_WRAPPER, "TRPC", "TRPC", writeWrapperBody, readWrapperBody},
    {NET_COMMAND_FILE, "TRPC", "TRPC", writeFileBody, readFileBody},
    {NET_COMMAND_FILE_ANNOUNCE, "TRPC", "TRPC", writeFileAnnounceBody, readFileAnnounceBody},
    {NET_COMMAND_FILE_PROGRESS, "TRPC", "TRPC", writeFileProgressBody, readFileProgressBody},
    {NET_COMMAND_FRAME_RESEND_REQUEST, "TFRPC", "TRPC",
     writeFrameNumberBody<NetFrameResendRequestCommandMsg, &NetFrameResendRequestCommandMsg::getResendFrame,
                          &NetFrameResendRequestCommandMsg::setResendFrame>,
     readFrameNumberBody<NetFrameResendRequestCommandMsg, &NetFrameResendRequestCommandMsg::getResendFrame,
                         &NetFrameResendRequestCommandMsg::setResendFrame>},
    {NET_COMMAND_DISCONNECT_KEEP_ALIVE, "TRP", "TRP", writeEmptyBody, readEmptyBody<NetDisconnectKeepAliveCommandMsg>},
    {NET_COMMAND_DISCONNECT_PLAYER, "TRPC", "TRPC",
     writeSlotFrameBody<NetDisconnectPlayerCommandMsg, &NetDisconnectPlayerCommandMsg::getDisconnectFrame,
                        &NetDisconnectPlayerCommandMsg::setDisconnectFrame>,
     readSlotFrameBody<NetDisconnectPlayerCommandMsg, &NetDisconnectPlayerCommandMsg::getDisconnectFrame,
                       &NetDisconnectPlayerCommandMsg::setDisconnectFrame>},
    {NET_COMMAND_PACKET_ROUTER_QUERY, "TRP", "TRP", writeEmptyBody, readEmptyBody<NetPacketRouterQueryCommandMsg>},
    {NET_COMMAND_PACKET_ROUTER_ACK, "TRP", "TRP", writeEmptyBody, readEmptyBody<NetPacketRouterAckCommandMsg>},
    {NET_COMMAND_DISCONNECT_VOTE, "TRPC", "TRPC",
     writeSlotFrameBody<NetDisconnectVoteCommandMsg, &NetDisconnectVoteCommandMsg::getVoteFrame,
                        &NetDisconnectVoteCommandMsg::setVoteFrame>,
     readSlotFrameBody<NetDisconnectVoteCommandMsg, &NetDisconnectVoteCommandMsg::getVoteFrame,
                       &NetDisconnectVoteCommandMsg::setVoteFrame>},
    {NET_COMMAND_DISCONNECT_FRAME, "TFRPC", "TRPC",
     writeFrameNumberBody<NetDisconnectFrameCommandMsg, &NetDisconnectFrameCommandMsg::getDisconnectFrame,
                          &NetDisconnectFrameCommandMsg::setDisconnectFrame>,
     readFrameNumberBody<NetDisconnectFrameCommandMsg, &NetDisconnectFrameCommandMsg::getDisconnectFrame,
                         &NetDisconnectFrameCommandMsg::setDisconnectFrame>},
    {NET_COMMAND_DISCONNECT_SCREEN_OFF, "TFRPC", "TRPC",
     writeFrameNumberBody<NetDisconnectScreenOffCommandMsg, &NetDisconnectScreenOffCommandMsg::getResumeFrame,
                          &NetDisconnectScreenOffCommandMsg::setResumeFrame>,
     readFrameNumberBody<NetDisconnectScreenOffCommandMsg, &NetDisconnectScreenOffCommandMsg::getResumeFrame,
                         &NetDisconnectScreenOffCommandMsg::setResumeFrame>},
    {NET_COMMAND_REMOVE_PLAYER_VOTE, "TRFPC", "TRFPC", writeRemovePlayerVoteBody, readRemovePlayerVoteBody},
    {NET_COMMAND_PLAYER_RETURN, "TRFPC", "TRFPC", writePlayerReturnBody, readPlayerReturnBody},
};

const CommandWireFormat* findCommandWireFormat(int32_t type)
{
    // Null means that the type has no wire form. Callers must test for it: adding skips such a
    // command, serialising returns 0 and decoding stops.
    for (const CommandWireFormat& row : commandWireFormats) {
        if (row.commandType == type)
            return &row;
    }
    return nullptr;
}

NetPacket::NetPacket(const TransportSlot& slot)
{
    // A length outside 1 to MAX_LENGTH copies nothing, which keeps memcpy within m_data. The
    // sender's address and port are taken over either way.
    const int32_t length = slot.payloadLength;
    if (length > 0 && length <= MAX_LENGTH) {
        std::memcpy(m_data, slot.datagram + LegacyHeaderBytes, static_cast<std::size_t>(length));
        m_length = length;
    }
    m_address = slot.peerId;
    m_port = slot.port;
    // The commands of a received packet are not counted, and -1 tells this apart from the 0 that
    // reset() sets. getCommandList() is const and does not fill the count in.
    m_numCommands = -1;
}

NetPacket::~NetPacket()
{
    // The packet owns this reference, which addCommand() allocates; deleting null is harmless.
    delete m_lastCommand;
}

void NetPacket::reset()
{
    delete m_lastCommand;
    // Needed after the delete, or the destructor or the next addCommand() would use a dangling
    // pointer.
    m_lastCommand = nullptr;
    m_length = 0;
    m_address = 0;
    m_port = 0;
    m_numCommands = 0;
    // These fields go back to the values that a reader assumes at the start of a packet. If one
    // kept its old value, the next command could omit a tag that the reader needs.
    m_lastFrame = 0;
    m_lastCommandId = 0;
    m_lastPlayer = 0;
    m_lastType = 0;
    m_lastRelayMask = 0;
    m_data[0] = 0;
}

bool NetPacket::addCommand(const NetCommandRef* reference)
{
    // True also stands for nothing to add, here and for a type without a wire form below. False
    // means only that the packet has no room, so the caller can put the command in another one.
    if (reference == nullptr)
        return true;
    NetCommandMsg& command = *reference->getCommand();
    const CommandWireFormat* row = findCommandWireFormat(command.getCommandType());
    if (row == nullptr)
        return true;
    const uint8_t relayMask = reference->getRelayMask();
    const std::size_t free = static_cast<std::size_t>(MAX_LENGTH - m_length);

    // The repeat form is tried first. It needs the same relay mask as well as the same type,
    // because a 'Z' carries neither and the reader reuses its current values.
    const NetCommandMsg* previous = m_lastCommand != nullptr ? m_lastCommand->getCommand() : nullptr;
    if (previous != nullptr && m_lastCommand->getRelayMask() == relayMask &&
        previous->getCommandType() == command.getCommandType() && repeatsPrevious(*previous, command)) {
        if (free == 0)
            return false;
        m_data[m_length++] = 'Z';
        if (command.getCommandType() == NET_COMMAND_FRAME) {
            // The reader raises its frame and id when it meets the 'Z', so the writer's state has
            // to follow. Acknowledgements change neither.
            m_lastCommandId = command.getCommandId();
            ++m_lastFrame;
        }
    } else {
        // The body is written to a scratch buffer first, since its length decides whether the
        // command fits. The writer goes on counting past its capacity, so an oversized body yields
        // a length above `free` and is refused below before anything is copied from this array.
        uint8_t body[MAX_LENGTH];
        CommandWriter bodyWriter(body, sizeof(body));
        row->writeBody(bodyWriter, command);
        const std::size_t bodyLength = bodyWriter.length();

        const uint8_t type = static_cast<uint8_t>(command.getCommandType());
        const uint8_t player = static_cast<uint8_t>(command.getPlayerSlot());
        // Taken once, before any field changes. The 'P' step below updates m_lastPlayer ahead of
        // the 'C' step, so comparing again there would miss the change and drop a 'C' that the
        // cost had counted.
        const bool playerChanged = m_lastPlayer != player;
        auto tagApplies = [&](char tag) {
            switch (tag) {
            case 'T': return m_lastType != type;
            case 'R': return m_lastRelayMask != relayMask;
            case 'P': return playerChanged;
            case 'F': return m_lastFrame != command.getExecutionFrame();
            // The id is left out only when it is one above the last and the player is the same: id
            // 6 after 5 needs no tag. After 65535 the sum is 65536, so id 0 is written out.
            case 'C': return uint32_t(m_lastCommandId) + 1 != command.getCommandId() || playerChanged;
            default: return false;
            }
        };
        std::size_t cost = 0;
        for (const char* tag = row->packetOrder; *tag != '\0'; ++tag) {
            // One byte for the tag plus its value: four bytes for 'F', two for 'C', one for the
            // others. A frame command for which all five tags apply costs 2 + 5 + 2 + 2 + 3 = 14,
            // and with 'D' and its two-byte body 17.
            if (tagApplies(*tag))
                cost += *tag == 'F' ? 5 : *tag == 'C' ? 3 : 2;
        }
        // Decided before any m_last field or packet byte is touched, so a refused command leaves
        // the packet as it was and the caller can still send it.
        if (cost + 1 + bodyLength > free)
            return false;

        CommandWriter writer(m_data + m_length, free);
        for (const char* tag = row->packetOrder; *tag != '\0'; ++tag) {
            const bool applies = tagApplies(*tag);
            if (applies)
                writer.putU8(static_cast<uint8_t>(*tag));
            switch (*tag) {
            case 'T':
                if (applies)
                    writer.putU8(m_lastType = type);
                break;
            case 'R':
                if (applies)
                    writer.putU8(m_lastRelayMask = relayMask);
                break;
            case 'P':
                if (applies)
                    writer.putU8(m_lastPlayer = player);
                break;
            case 'F':
                if (applies)
                    writer.putU32(m_lastFrame = command.getExecutionFrame());
                break;
            case 'C':
                if (applies)
                    writer.putU16(command.getCommandId());
                // Updated even without a tag, because the reader moves on by one in that case too.
                // Rows without 'C' leave the last id alone.
                m_lastCommandId = command.getCommandId();
                break;
            default: break;
            }
        }
        writer.putU8('D');
        writer.putBytes(body, bodyLength);
        m_length += static_cast<int>(writer.length());
    }

    ++m_numCommands;
    delete m_lastCommand;
    // Kept for the next call, which compares its command with this one. The old reference can go
    // only now, after repeatsPrevious() has used it.
    m_lastCommand = new NetCommandRef(&command);
    m_lastCommand->setRelayMask(relayMask);
    return true;
}

std::unique_ptr<NetCommandList> NetPacket::getCommandList() const
{
    auto list = std::make_unique<NetCommandList>();
    // State starts afresh on each call, so decoding twice gives the same commands. Malformed input
    // ends the loop, and the commands decoded up to there are still returned.
    PacketHeaderState state;
    // The command decoded last, which a 'Z' repeats; kept alive here even when the list refused it.
    NetCommandHandle<> previous;
    std::size_t position = 0;
    const std::size_t length = static_cast<std::size_t>(std::max(m_length, 0));
    // The reader advances the same `position` that the loop uses for tags, so after a body or a
    // value the loop goes on at the next unread byte.
    CommandReader reader(m_data, length, position);

    while (position < length) {
        const uint8_t tag = m_data[position++];
        NetCommandMsg* decoded = nullptr;
        if (tag == 'D') {
            // The type comes from the latest 'T', not from the body. Bodies carry no overall
            // length, so one that is unknown or cut short cannot be skipped and decoding has to
            // end.
            const CommandWireFormat* row = findCommandWireFormat(state.type);
            if (row == nullptr || (decoded = row->readBody(reader)) == nullptr)
                break;
        } else if (tag == 'Z') {
            // A repeat needs something to repeat, so a 'Z' ahead of the first 'D' ends decoding.
            if (previous == nullptr)
                break;
            if (state.type == NET_COMMAND_FRAME) {
                // No count is set, since the writer uses 'Z' only for empty frame commands. The
                // frame is raised here, while the id was already moved on after the previous
                // command.
                decoded = new NetFrameCommandMsg;
                ++state.frame;
            } else if (isAckType(state.type)) {
                // A 'T' may have changed the type since the last command. Without this test the
                // cast below could treat another class as an acknowledgement.
                if (previous->getCommandType() != state.type)
                    break;
                const auto& last = static_cast<const NetAckCommandMsg&>(*previous);
                auto* ack = static_cast<NetAckCommandMsg*>(newNetCommandMsg(state.type));
                ack->setAckedCommandId(static_cast<uint16_t>(last.getAckedCommandId() + 1));
                ack->setAckedPlayer(last.getAckedPlayer());
                decoded = ack;
            } else {
                break;
            }
        } else {
            // An unknown tag falls through to `continue`: that one byte is skipped and the next is
            // taken as a tag.
            if (readHeaderTag(tag, reader, state) == HeaderTagResult::TRUNCATED)
                break;
            continue;
        }

        applyHeaderState(*decoded, state);
        if (NetCommandRef* added = list->addMessage(decoded))
            added->setRelayMask(state.relayMask);
        // Mirrors the writer's 'C' step, which makes the next id the default. needsCommandId() has
        // to agree with the rows that have a 'C', or the two sides drift apart and later ids
        // without a tag come out wrong.
        if (decoded->needsCommandId())
            state.commandId = static_cast<uint16_t>(decoded->getCommandId() + 1);
        // Takes over the reference from creating the command and lets go of the one before. It
        // comes last because `decoded` is still used above.
        previous.reset(decoded);
    }
    return list;
}

std::size_t serialiseCommand(const NetCommandMsg& command, uint8_t relayMask, uint8_t* buffer, std::size_t capacity)
{
    const CommandWireFormat* row = findCommandWireFormat(command.getCommandType());
    if (row == nullptr)
        return 0;
    // With too little room the return value is still the full length needed, which splitCommand()
    // uses to measure with a null buffer. A caller with a real buffer must compare the result with
    // its capacity.
    CommandWriter writer(buffer, capacity);
    for (const char* tag = row->standaloneOrder; *tag != '\0'; ++tag) {
        // Each tag of the row is written, whatever its value, because a stand-alone command has no
        // earlier one to infer from.
        writer.putU8(static_cast<uint8_t>(*tag));
        switch (*tag) {
        case 'T': writer.putU8(static_cast<uint8_t>(command.getCommandType())); break;
        case 'R': writer.putU8(relayMask); break;
        case 'P': writer.putU8(static_cast<uint8_t>(command.getPlayerSlot())); break;
        case 'F': writer.putU32(command.getExecutionFrame()); break;
        case 'C': writer.putU16(command.getCommandId()); break;
        default: break;
        }
    }
    writer.putU8('D');
    row->writeBody(writer, command);
    return writer.length();
}

std::unique_ptr<NetCommandRef> parseSingleCommand(const uint8_t* bytes, std::size_t length)
{
    PacketHeaderState state;
    // These defaults differ from those of a packet and apply to any value whose tag is absent:
    // without a 'T' the body is read as a game command, and without a 'C' the id is 0.
    state.type = NET_COMMAND_GAME;
    state.commandId = 0;
    std::size_t position = 0;
    CommandReader reader(bytes, length, position);
    while (position < length) {
        const uint8_t tag = bytes[position++];
        if (tag == 'D') {
            // The first body ends the parse, and bytes after it are not looked at. An unknown type
            // or a body cut short gives null.
            const CommandWireFormat* row = findCommandWireFormat(state.type);
            NetCommandMsg* decoded = row != nullptr ? row->readBody(reader) : nullptr;
            if (decoded == nullptr)
                return nullptr;
            applyHeaderState(*decoded, state);
            auto reference = std::make_unique<NetCommandRef>(decoded);
            reference->setRelayMask(state.relayMask);
            // The new reference holds the command by now, so the count from its creation is given
            // up here. Doing this before the reference exists could destroy the command.
            decoded->release();
            return reference;
        }
        // Stricter than a packet: an unknown tag refuses the input, and so does 'Z', as there is
        // nothing to repeat.
        if (readHeaderTag(tag, reader, state) != HeaderTagResult::VALUE_READ)
            return nullptr;
    }
    return nullptr;
}

std::size_t wrapperChunkSize()
{
    static const std::size_t size = [] {
        NetWrapperCommandMsg empty;
        // An empty wrapper costs 2 + 2 + 2 + 3 = 9 bytes of tags and values, one for 'D' and 22
        // for the fixed body fields, 32 in all. The rest of MAX_LENGTH is left for data, so a full
        // chunk fits even when all its tags are written. Worked out once, on the first call.
        return NetPacket::MAX_LENGTH - serialiseCommand(empty, 0, nullptr, 0);
    }();
    return size;
}

std::vector<std::unique_ptr<NetPacket>> splitCommand(const NetCommandRef& reference)
{
    std::vector<std::unique_ptr<NetPacket>> packets;
    const NetCommandMsg& command = *reference.getCommand();
    // Chunks are gathered by the id of the wrapped command, so a command without one cannot be
    // split and the result is empty.
    if (!command.needsCommandId())
        return packets;
    // The first pass only measures, the second fills a buffer of exactly that size. The relay mask
    // is part of these bytes, so the wrapped command brings its own. A type without a wire form
    // gives 0 and thus no packets.
    const std::size_t total = serialiseCommand(command, reference.getRelayMask(), nullptr, 0);
    std::vector<uint8_t> standalone(total, 0);
    serialiseCommand(command, reference.getRelayMask(), standalone.data(), standalone.size());

    const std::size_t chunkSize = wrapperChunkSize();
    // Rounds up: with a total of 1000 and a chunk size of 400 this is 1399 / 400 = 3, with offsets
    // 0, 400 and 800 and a last chunk of 200 bytes. The receiving list accepts no other geometry.
    const std::size_t chunkCount = (total + chunkSize - 1) / chunkSize;
    for (std::size_t i = 0; i < chunkCount; ++i) {
        const std::size_t offset = i * chunkSize;
        const std::size_t end = std::min(total, offset + chunkSize);
        NetCommandHandle<NetWrapperCommandMsg> wrapper(new NetWrapperCommandMsg);
        // Each wrapper gets an id of its own, while the id shared by all chunks is the wrapped one
        // set below. Player and frame are copied from the wrapped command.
        wrapper->setCommandId(nextCommandId());
        wrapper->setPlayerSlot(command.getPlayerSlot());
        wrapper->setExecutionFrame(command.getExecutionFrame());
        wrapper->setChunkIndex(static_cast<uint32_t>(i));
        wrapper->setChunkCount(static_cast<uint32_t>(chunkCount));
        wrapper->setChunkOffset(static_cast<uint32_t>(offset));
        wrapper->setChunkData(standalone.data() + offset, static_cast<uint32_t>(end - offset));
        wrapper->setTotalLength(static_cast<uint32_t>(total));
        wrapper->setWrappedCommandId(command.getCommandId());
        auto packet = std::make_unique<NetPacket>();
        const NetCommandRef chunk(wrapper.get());
        // The result needs no test: the packet is new and the chunk is at most wrapperChunkSize()
        // bytes, so it fits. The packet makes its own reference to the wrapper, as `chunk` and the
        // handle end with this pass of the loop.
        packet->addCommand(&chunk);
        packets.push_back(std::move(packet));
    }
    return packets;
}
