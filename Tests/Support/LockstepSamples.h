/*
 * Builds network commands with fixed field values and turns commands into bytes, so that two of
 * them can be compared as byte vectors. One builder gives a bare game command for a chosen player,
 * id and frame; the other starts from a type, lets newNetCommandMsg create the message, fills the
 * header and then the body in one switch. The functions share no state, and the same arguments
 * give the same field values.
 */
#pragma once
// Lockstep commands for tests, benchmarks and fuzz seeds: one sample of every type with its header
// fields and every body field set to a value of its own, and a comparison through the stand-alone
// form (which carries every body field).

#include "GameEngine/Network/NetPacket.h"

#include <cstdint>
#include <vector>

namespace Tests {

using CommandHandle = NetCommandHandle<>;

// A game command without arguments.
inline CommandHandle gameCommand(uint32_t player, uint16_t id, uint32_t frame = 100)
{
    CommandHandle command(new NetGameCommandMsg);
    command->setPlayerSlot(player);
    command->setCommandId(id);
    command->setExecutionFrame(frame);
    return command;
}

// The type picks both the class newNetCommandMsg creates and the static_cast in the switch, so the
// two must stay in step: a cast to a class the message does not have is undefined behaviour. A new
// type with body fields needs its own case here.
inline CommandHandle sampleCommand(int32_t type, uint16_t commandId = 77)
{
    CommandHandle command(newNetCommandMsg(type));
    command->setPlayerSlot(5);
    // A type that needs no command id gets 0 for both frame and id, and the commandId argument is
    // ignored. Otherwise the default gives frame 1234 and id 77.
    command->setExecutionFrame(needsCommandId(type) ? 1234 : 0);
    command->setCommandId(needsCommandId(type) ? commandId : 0);
    switch (type) {
    case NET_COMMAND_ACK_BOTH:
    case NET_COMMAND_ACK_STAGE1:
    case NET_COMMAND_ACK_STAGE2: {
        auto& ack = static_cast<NetAckCommandMsg&>(*command);
        // Both values differ from the header's slot 5 and default id 77, so a mix-up of
        // acknowledged and own fields shows.
        ack.setAckedCommandId(4321);
        ack.setAckedPlayer(6);
        break;
    }
    case NET_COMMAND_FRAME: static_cast<NetFrameCommandMsg&>(*command).setCommandCount(9); break;
    case NET_COMMAND_GAME: {
        auto& game = static_cast<NetGameCommandMsg&>(*command);
        game.setMessageType(MSG_SELF_DESTRUCT);
        const int32_t integer = -17;
        const float location[3] = {1.5f, -2.25f, 300.0f};
        const uint8_t yes = 1;
        const int32_t region[4] = {1, 2, 30, 40};
        const char16_t wide = u'\u00e9';
        // Each size has to match its source: 4 bytes for the integer, 12 for three floats, 1 for
        // the flag, 16 for four integers and 2 for one char16_t.
        game.addArgument(ARG_INTEGER, GameMessageArgumentValue::of(&integer, 4));
        game.addArgument(ARG_LOCATION, GameMessageArgumentValue::of(location, 12));
        game.addArgument(ARG_BOOLEAN, GameMessageArgumentValue::of(&yes, 1));
        game.addArgument(ARG_PIXEL_REGION, GameMessageArgumentValue::of(region, 16));
        game.addArgument(ARG_WIDE_CHAR, GameMessageArgumentValue::of(&wide, 2));
        break;
    }
    case NET_COMMAND_PLAYER_LEAVE: static_cast<NetPlayerLeaveCommandMsg&>(*command).setLeavingSlot(3); break;
    case NET_COMMAND_RUN_AHEAD_METRICS: {
        auto& metrics = static_cast<NetRunAheadMetricsCommandMsg&>(*command);
        metrics.setAverageLatency(0.125f);
        metrics.setAverageFps(29);
        break;
    }
    case NET_COMMAND_RUN_AHEAD: {
        auto& runAhead = static_cast<NetRunAheadCommandMsg&>(*command);
        runAhead.setRunAhead(33);
        runAhead.setFrameRate(45);
        break;
    }
    case NET_COMMAND_DESTROY_PLAYER: static_cast<NetDestroyPlayerCommandMsg&>(*command).setTargetSlot(7); break;
    case NET_COMMAND_DISCONNECT_CHAT:
        static_cast<NetDisconnectChatCommandMsg&>(*command).setChatText(UnicodeString(u"wait for me"));
        break;
    case NET_COMMAND_CHAT: {
        auto& chat = static_cast<NetChatCommandMsg&>(*command);
        chat.setChatText(UnicodeString(u"gg \u00fc"));
        chat.setRecipientMask(0x0A);
        break;
    }
    case NET_COMMAND_PROGRESS: static_cast<NetProgressCommandMsg&>(*command).setPercent(42); break;
    case NET_COMMAND_WRAPPER: {
        auto& wrapper = static_cast<NetWrapperCommandMsg&>(*command);
        const uint8_t chunk[5] = {9, 8, 7, 6, 5};
        wrapper.setChunkData(chunk, 5);
        // The numbers agree with each other: 900 bytes cut every 444 make chunks of 444, 444 and
        // 12, so index 1 of 3 starts at 444. The payload itself is just five bytes.
        wrapper.setChunkOffset(444);
        wrapper.setTotalLength(900);
        wrapper.setChunkIndex(1);
        wrapper.setChunkCount(3);
        wrapper.setWrappedCommandId(1000);
        break;
    }
    case NET_COMMAND_FILE: {
        auto& file = static_cast<NetFileCommandMsg&>(*command);
        const uint8_t contents[4] = {'C', 'k', 'M', 'p'};
        file.setPortablePath("maps\\river\\river.map");
        file.setFileData(contents, 4);
        break;
    }
    case NET_COMMAND_FILE_ANNOUNCE: {
        auto& announce = static_cast<NetFileAnnounceCommandMsg&>(*command);
        announce.setPortablePath("maps\\river\\river.tga");
        announce.setFileId(12);
        announce.setRecipientMask(0x06);
        break;
    }
    case NET_COMMAND_FILE_PROGRESS: {
        auto& progress = static_cast<NetFileProgressCommandMsg&>(*command);
        progress.setFileId(12);
        progress.setProgress(55);
        break;
    }
    case NET_COMMAND_FRAME_RESEND_REQUEST:
        static_cast<NetFrameResendRequestCommandMsg&>(*command).setResendFrame(1200);
        break;
    case NET_COMMAND_DISCONNECT_PLAYER: {
        auto& disconnect = static_cast<NetDisconnectPlayerCommandMsg&>(*command);
        disconnect.setTargetSlot(2);
        disconnect.setDisconnectFrame(1300);
        break;
    }
    case NET_COMMAND_DISCONNECT_VOTE: {
        auto& vote = static_cast<NetDisconnectVoteCommandMsg&>(*command);
        vote.setTargetSlot(4);
        vote.setVoteFrame(1310);
        break;
    }
    case NET_COMMAND_DISCONNECT_FRAME:
        static_cast<NetDisconnectFrameCommandMsg&>(*command).setDisconnectFrame(1320);
        break;
    case NET_COMMAND_DISCONNECT_SCREEN_OFF:
        static_cast<NetDisconnectScreenOffCommandMsg&>(*command).setResumeFrame(1330);
        break;
    case NET_COMMAND_REMOVE_PLAYER_VOTE: static_cast<NetRemovePlayerVoteCommandMsg&>(*command).setTargetSlot(1); break;
    case NET_COMMAND_PLAYER_RETURN: {
        auto& player = static_cast<NetPlayerReturnCommandMsg&>(*command);
        uint8_t identity[32];
        uint8_t address[16];
        // The identity runs from 0xA0 to 0xBF and the address from 0x20 to 0x2F, so a shifted or
        // swapped byte changes the result.
        for (int i = 0; i < 32; ++i)
            identity[i] = uint8_t(0xA0 + i);
        for (int i = 0; i < 16; ++i)
            address[i] = uint8_t(0x20 + i);
        player.setReturnSlot(3);
        player.setReturnFrame(1400);
        player.setReturnPort(8088);
        player.setReturnIdentity(identity);
        player.setReturnEndpoint(6, address, 8089);
        break;
    }
    // A type without a case keeps just the header fields set above.
    default: break;
    }
    return command;
}

// The stand-alone form of a command with a relay mask.
inline std::vector<uint8_t> standaloneBytes(const NetCommandMsg& command, uint8_t relayMask)
{
    // The call with a null buffer yields the length that sizes the vector, and the second call
    // fills it. Both need the same command and mask, or the length may not fit. The parentheses
    // matter, since braces would make the length an element.
    std::vector<uint8_t> bytes(serialiseCommand(command, relayMask, nullptr, 0));
    serialiseCommand(command, relayMask, bytes.data(), bytes.size());
    return bytes;
}

} // namespace Tests
