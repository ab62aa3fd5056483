/*
 * Builds seeds for the lockstep network fuzzers and hands each one, with its target and name, to
 * the caller's SeedWriter, which decides where it goes. One pass over the command wire formats
 * covers each type as a packet, a standalone command and a bare body; hand-made packets, split
 * commands and return snapshots follow. Some later seeds reuse the steady packet, the chat command
 * and the snapshot built earlier, so the order of the steps affects the bytes.
 */
#include "Fuzz/CorpusWriter/LockstepSeeds.h"

#include "GameEngine/Network/NetPacket.h"
#include "GameEngine/Network/ReturnSnapshot.h"
#include "Tests/Support/LockstepSamples.h"

#include <string>

namespace {

std::string packetText(const NetPacket& packet)
{
    // The length is passed explicitly because packet data may contain zero bytes, which would end
    // a plain C string early.
    return std::string(reinterpret_cast<const char*>(packet.getData()), static_cast<std::size_t>(packet.getLength()));
}

void addWithMask(NetPacket& packet, NetCommandMsg& command, uint8_t relayMask)
{
    NetCommandRef reference(&command);
    reference.setRelayMask(relayMask);
    packet.addCommand(&reference);
}

} // namespace

void lockstepSeeds(const SeedWriter& seed)
{
    for (int row = 0; row < CommandWireFormatCount; ++row) {
        const int32_t type = commandWireFormats[row].commandType;
        const Tests::CommandHandle command = Tests::sampleCommand(type);
        const std::string name = "type-" + std::to_string(type);

        NetPacket packet;
        addWithMask(packet, *command, 0x06);
        seed("LockstepPacketFuzzer", name, packetText(packet));

        const std::vector<uint8_t> form = Tests::standaloneBytes(*command, 0x06);
        // A zero byte leads the standalone form, while the bare bodies below start at 0x80, so the
        // top bit of the first byte tells the two kinds apart.
        seed("SingleCommandFuzzer", name, std::string(1, '\0') + std::string(form.begin(), form.end()));

        // The first pass has no buffer and only measures; the second writes into a string of
        // exactly that length. Both passes must therefore see the same, unchanged command.
        CommandWriter measure(nullptr, 0);
        commandWireFormats[row].writeBody(measure, *command);
        std::string body(measure.length(), '\0');
        CommandWriter writer(reinterpret_cast<uint8_t*>(body.data()), body.size());
        commandWireFormats[row].writeBody(writer, *command);
        // The low seven bits carry the table row, not the command type: row 3 gives 0x83. This
        // holds for rows up to 127.
        seed("SingleCommandFuzzer", "body-" + name, std::string(1, char(0x80 + row)) + body);
    }

    // Steady state: game commands of one player and frame, a run of empty frame commands and one of
    // acknowledgements, each after the first one byte or a bare body.
    NetPacket steady;
    for (uint16_t i = 0; i < 3; ++i) {
        Tests::CommandHandle game = Tests::sampleCommand(NET_COMMAND_GAME, uint16_t(10 + i));
        addWithMask(steady, *game, 0x0E);
    }
    for (uint16_t i = 0; i < 4; ++i) {
        Tests::CommandHandle frame(new NetFrameCommandMsg);
        frame->setExecutionFrame(200 + i);
        frame->setCommandId(uint16_t(20 + i));
        frame->setPlayerSlot(1);
        addWithMask(steady, *frame, 0x0E);
    }
    for (uint16_t i = 0; i < 4; ++i) {
        Tests::CommandHandle ack(new NetAckBothCommandMsg);
        ack->setPlayerSlot(1);
        // The ids run across the 16-bit wrap: 65534, 65535, 0, 1.
        static_cast<NetAckCommandMsg&>(*ack).setAckedCommandId(uint16_t(65534 + i));
        static_cast<NetAckCommandMsg&>(*ack).setAckedPlayer(3);
        addWithMask(steady, *ack, 0x0E);
    }
    seed("LockstepPacketFuzzer", "steady-state", packetText(steady));

    // The chunks of a chat line too long for one packet.
    Tests::CommandHandle chat = Tests::sampleCommand(NET_COMMAND_CHAT);
    const std::u16string line(255, u'w');
    static_cast<NetChatCommandMsg&>(*chat).setChatText(UnicodeString(line.c_str()));
    int chunk = 0;
    for (const auto& packet : splitCommand(NetCommandRef(chat.get())))
        seed("LockstepPacketFuzzer", "chat-chunk-" + std::to_string(chunk++), packetText(*packet));

    // The router's intake: the first byte picks the sender (1: slot 1) and the logic frame (0).
    NetPacket fromSlot1;
    Tests::CommandHandle game = Tests::gameCommand(1, 40, 12);
    addWithMask(fromSlot1, *game, 0xFF);
    Tests::CommandHandle count(new NetFrameCommandMsg);
    count->setPlayerSlot(1);
    count->setCommandId(41);
    count->setExecutionFrame(12);
    // The count of 1 matches the single game command added above.
    static_cast<NetFrameCommandMsg&>(*count).setCommandCount(1);
    addWithMask(fromSlot1, *count, 0xFF);
    Tests::CommandHandle request(new NetFrameResendRequestCommandMsg);
    request->setPlayerSlot(1);
    request->setCommandId(42);
    addWithMask(fromSlot1, *request, 0x01);
    seed("ConnectionIntakeFuzzer", "slot1-frame", std::string(1, '\x01') + packetText(fromSlot1));
    // The steady packet is reused behind sender byte 2, though its frame and acknowledgement
    // commands name slot 1.
    seed("ConnectionIntakeFuzzer", "slot2-steady", std::string(1, '\x02') + packetText(steady));
    int intakeChunk = 0;
    for (const auto& packet : splitCommand(NetCommandRef(chat.get())))
        seed("ConnectionIntakeFuzzer", "chat-chunk-" + std::to_string(intakeChunk++),
             std::string(1, '\x01') + packetText(*packet));

    // Runs of datagrams from slot 1: the chunks of the chat line, and of a game command with 255
    // arguments, each chunk behind its 16-bit length.
    auto lengthPrefixed = [](const NetPacket& packet) {
        const auto length = static_cast<std::size_t>(packet.getLength());
        // Low byte first: a length of 300 (0x012C) becomes 2C 01. The prefix marks where one chunk
        // ends and the next begins in the run.
        return std::string{char(length & 0xFF), char(length >> 8)} + packetText(packet);
    };
    Tests::CommandHandle large = Tests::gameCommand(1, 60, 12);
    auto& largeGame = static_cast<NetGameCommandMsg&>(*large);
    for (int i = 0; i < 255; ++i) {
        // Each location is 12 bytes, so the 255 arguments hold 3060 bytes of coordinates, which
        // forces a split.
        const float where[3] = {float(i), float(2 * i), 0.0f};
        largeGame.addArgument(ARG_LOCATION, GameMessageArgumentValue::of(where, sizeof(where)));
    }
    // Set only now, since the same chat command already supplied the chunk seeds above and an
    // earlier change would reach them too.
    chat->setPlayerSlot(1);
    for (NetCommandMsg* split : {chat.get(), large.get()}) {
        NetCommandRef whole(split);
        whole.setRelayMask(0x05);
        std::string run(1, '\x01');
        for (const auto& packet : splitCommand(whole))
            run += lengthPrefixed(*packet);
        seed("SplitIntakeFuzzer", split->getCommandType() == NET_COMMAND_CHAT ? "chat-run" : "locations-run", run);
    }

    // Return snapshots: a three-player match at frame 600, and the same with slot 2 dropped out (its
    // return window open since frame 420) and slot 1 the router.
    ReturnSnapshot snapshot;
    snapshot.frame = 600;
    // One bit per slot: 0x07 is slots 0, 1 and 2. Candidate entries without a player hold 255.
    snapshot.connectedMask = 0x07;
    snapshot.packetRouter = 0;
    snapshot.routerCandidates = {0, 1, 2, 255, 255, 255, 255, 255};
    snapshot.runAhead = 30;
    snapshot.frameRate = 30;
    std::string bytes(ReturnSnapshot::BYTES, '\0');
    snapshot.toBytes(reinterpret_cast<uint8_t*>(bytes.data()));
    seed("ReturnSnapshotFuzzer", "three-players", bytes);
    // Fields not set again keep their values, so frame 600 still applies and the window has been
    // open for 600 - 420 = 180 frames.
    snapshot.connectedMask = 0x03;
    snapshot.streamSlotMask = 0x01;
    snapshot.packetRouter = 1;
    snapshot.routerCandidates = {1, 0, 255, 255, 255, 255, 255, 255};
    snapshot.windowStarts[2] = 420;
    snapshot.toBytes(reinterpret_cast<uint8_t*>(bytes.data()));
    seed("ReturnSnapshotFuzzer", "window-open", bytes);
}
