#pragma once
// Lockstep commands: what the peers of a network game tell each other. One pooled class per command
// type, reference counted with a plain integer (main thread only): a command starts with one
// reference held by its creator, every list reference (NetCommandRef) retains it, and the release
// that takes the count to zero destroys it.
//
// The type numbers are a wire format (NetPacket.h); 12, 13, 22 and 30 are not used. Types 15 and 16
// have no class of their own: they are a bare NetCommandMsg with the type set.

#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Common/System/UnicodeString.h"

#include <cstdint>
#include <memory>
#include <vector>

enum NetCommandType : int32_t {
    NET_COMMAND_NONE = -1,
    NET_COMMAND_ACK_BOTH = 0,
    NET_COMMAND_ACK_STAGE1 = 1,
    NET_COMMAND_ACK_STAGE2 = 2,
    NET_COMMAND_FRAME = 3,
    NET_COMMAND_GAME = 4,
    NET_COMMAND_PLAYER_LEAVE = 5,
    NET_COMMAND_RUN_AHEAD_METRICS = 6,
    NET_COMMAND_RUN_AHEAD = 7,
    NET_COMMAND_DESTROY_PLAYER = 8,
    NET_COMMAND_KEEP_ALIVE = 9,
    NET_COMMAND_DISCONNECT_CHAT = 10,
    NET_COMMAND_CHAT = 11,
    NET_COMMAND_PROGRESS = 14,
    NET_COMMAND_LOAD_COMPLETE = 15,  // the issuer has finished loading
    NET_COMMAND_STOP_LOAD_WAIT = 16, // stop waiting for players who are still loading
    NET_COMMAND_WRAPPER = 17,
    NET_COMMAND_FILE = 18,
    NET_COMMAND_FILE_ANNOUNCE = 19,
    NET_COMMAND_FILE_PROGRESS = 20,
    NET_COMMAND_FRAME_RESEND_REQUEST = 21,
    NET_COMMAND_DISCONNECT_KEEP_ALIVE = 23,
    NET_COMMAND_DISCONNECT_PLAYER = 24,
    NET_COMMAND_PACKET_ROUTER_QUERY = 25,
    NET_COMMAND_PACKET_ROUTER_ACK = 26,
    NET_COMMAND_DISCONNECT_VOTE = 27,
    NET_COMMAND_DISCONNECT_FRAME = 28,
    NET_COMMAND_DISCONNECT_SCREEN_OFF = 29,
    NET_COMMAND_REMOVE_PLAYER_VOTE = 31,
    NET_COMMAND_PLAYER_RETURN = 32,
};

// The next id of the process-wide command counter: it starts at 64000 (first id 64001), wraps from
// 65535 to 0 and is never reset.
uint16_t nextCommandId();

// Types whose commands carry an id: acknowledged by their receivers and resent until acknowledged.
bool needsCommandId(int32_t type);
// Types that go straight to every addressed slot, never through the packet router.
bool bypassesRouter(int32_t type);
// Types kept in the issuing player's frame store for their execution frame.
bool isFrameBound(int32_t type);
// The acknowledgement types 0, 1 and 2.
bool isAckType(int32_t type);

// A before b in the 16-bit serial order of command ids: (b - a) mod 65536 is 1..32767. The ids of
// one list lie far less than 32,768 apart, so the order holds across the wrap from 65535 to 0.
inline bool commandIdBefore(uint16_t a, uint16_t b)
{
    const uint16_t distance = static_cast<uint16_t>(b - a);
    return distance != 0 && distance < 0x8000;
}

class NetCommandMsg : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(NetCommandMsg, "NetCommandMsg")

public:
    // A bare command of type -1; types 15 and 16 set their type afterwards.
    NetCommandMsg() = default;
    NetCommandMsg(const NetCommandMsg&) = delete;
    NetCommandMsg& operator=(const NetCommandMsg&) = delete;

    void retain() { ++m_refCount; }
    // Drops one reference; the release that takes the count to zero (or below) destroys the command.
    void release();
    int32_t getRefCount() const { return m_refCount; }

    // The order among commands of one type and player: the command id; acknowledgements the id they
    // acknowledge.
    virtual uint16_t sortNumber() const { return m_commandId; }
    // A short description for logs; empty but for game commands.
    virtual AsciiString describe() const { return AsciiString(); }

    uint32_t getExecutionFrame() const { return m_executionFrame; }
    void setExecutionFrame(uint32_t frame) { m_executionFrame = frame; }
    uint32_t getPlayerSlot() const { return m_playerSlot; }
    void setPlayerSlot(uint32_t slot) { m_playerSlot = slot; }
    uint16_t getCommandId() const { return m_commandId; }
    void setCommandId(uint16_t id) { m_commandId = id; }
    int32_t getCommandType() const { return m_commandType; }
    void setCommandType(int32_t type) { m_commandType = type; }

    bool needsCommandId() const { return ::needsCommandId(m_commandType); }
    bool bypassesRouter() const { return ::bypassesRouter(m_commandType); }
    bool isFrameBound() const { return ::isFrameBound(m_commandType); }

protected:
    explicit NetCommandMsg(NetCommandType type) : m_commandType(type) {}
    // Only release() destroys a command.
    ~NetCommandMsg() override = default;

private:
    uint32_t m_executionFrame = 0;
    uint32_t m_playerSlot = 0;
    uint16_t m_commandId = 0;
    int32_t m_commandType = NET_COMMAND_NONE;
    int32_t m_refCount = 1;
};

// The fields of the three acknowledgement types: which command, identified by its id and issuer.
class NetAckCommandMsg : public NetCommandMsg {
public:
    uint16_t sortNumber() const override { return m_ackedCommandId; }

    uint16_t getAckedCommandId() const { return m_ackedCommandId; }
    void setAckedCommandId(uint16_t id) { m_ackedCommandId = id; }
    uint8_t getAckedPlayer() const { return m_ackedPlayer; }
    void setAckedPlayer(uint8_t slot) { m_ackedPlayer = slot; }

protected:
    explicit NetAckCommandMsg(NetCommandType type) : NetCommandMsg(type) {}
    // Acknowledges `command`: its id and its issuer. The caller sets the acknowledging slot.
    NetAckCommandMsg(NetCommandType type, const NetCommandMsg& command)
        : NetCommandMsg(type), m_ackedCommandId(command.getCommandId()),
          m_ackedPlayer(static_cast<uint8_t>(command.getPlayerSlot()))
    {}

private:
    uint16_t m_ackedCommandId = 0;
    uint8_t m_ackedPlayer = 0;
};

// Receiver with nothing left to relay: holds the command, and so does every slot it was meant for.
class NetAckBothCommandMsg : public NetAckCommandMsg {
    MEMORY_POOL_GLUE_WITH_NAME(NetAckBothCommandMsg, "NetAckBothCommandMsg")

public:
    NetAckBothCommandMsg() : NetAckCommandMsg(NET_COMMAND_ACK_BOTH) {}
    explicit NetAckBothCommandMsg(const NetCommandMsg& command) : NetAckCommandMsg(NET_COMMAND_ACK_BOTH, command) {}
};

// Receiver that still relays the command: the sender stops resending it.
class NetAckStage1CommandMsg : public NetAckCommandMsg {
    MEMORY_POOL_GLUE_WITH_NAME(NetAckStage1CommandMsg, "NetAckStage1CommandMsg")

public:
    NetAckStage1CommandMsg() : NetAckCommandMsg(NET_COMMAND_ACK_STAGE1) {}
    explicit NetAckStage1CommandMsg(const NetCommandMsg& command) : NetAckCommandMsg(NET_COMMAND_ACK_STAGE1, command) {}
};

// The packet router, once every relayed slot acknowledged: the issuer drops its kept copy.
class NetAckStage2CommandMsg : public NetAckCommandMsg {
    MEMORY_POOL_GLUE_WITH_NAME(NetAckStage2CommandMsg, "NetAckStage2CommandMsg")

public:
    NetAckStage2CommandMsg() : NetAckCommandMsg(NET_COMMAND_ACK_STAGE2) {}
    explicit NetAckStage2CommandMsg(const NetCommandMsg& command) : NetAckCommandMsg(NET_COMMAND_ACK_STAGE2, command) {}
};

// How many commands the issuer sent for the execution frame.
class NetFrameCommandMsg : public NetCommandMsg {
    MEMORY_POOL_GLUE_WITH_NAME(NetFrameCommandMsg, "NetFrameCommandMsg")

public:
    NetFrameCommandMsg() : NetCommandMsg(NET_COMMAND_FRAME) {}

    uint16_t getCommandCount() const { return m_commandCount; }
    void setCommandCount(uint16_t count) { m_commandCount = count; }

private:
    uint16_t m_commandCount = 0;
};

// One GameMessage for the execution frame: its type and its arguments in order.
class NetGameCommandMsg : public NetCommandMsg {
    MEMORY_POOL_GLUE_WITH_NAME(NetGameCommandMsg, "NetGameCommandMsg")

public:
    NetGameCommandMsg() : NetCommandMsg(NET_COMMAND_GAME) {}
    // The message's type and arguments; frame, player and id stay for the sender to set.
    explicit NetGameCommandMsg(const GameMessage& message);
    ~NetGameCommandMsg() override;

    // "Type:" and the message type's name.
    AsciiString describe() const override;

    int32_t getMessageType() const { return m_messageType; }
    void setMessageType(int32_t type) { m_messageType = type; }
    int getArgumentCount() const { return m_argumentCount; }
    const GameMessageArgument* getFirstArgument() const { return m_firstArgument; }

    // Appends one argument; false (nothing added) when the command already holds
    // GameMessage::MAX_ARGUMENTS, which is all a GameMessage can take back.
    bool addArgument(GameMessageArgumentType type, const GameMessageArgumentValue& value);

    // A new GameMessage (the caller owns it) of the command's type and arguments; its player is the
    // one whose side is "player<slot>", -1 when none. Arguments of a type outside 0..10 are skipped.
    GameMessage* toGameMessage() const;

private:
    int32_t m_messageType = 0;
    int m_argumentCount = 0;
    GameMessageArgument* m_firstArgument = nullptr;
    GameMessageArgument* m_lastArgument = nullptr;
};

class NetPlayerLeaveCommandMsg : public NetCommandMsg {
    MEMORY_POOL_GLUE_WITH_NAME(NetPlayerLeaveCommandMsg, "NetPlayerLeaveCommandMsg")

public:
    NetPlayerLeaveCommandMsg() : NetCommandMsg(NET_COMMAND_PLAYER_LEAVE) {}

    uint8_t getLeavingSlot() const { return m_leavingSlot; }
    void setLeavingSlot(uint8_t slot) { m_leavingSlot = slot; }

private:
    uint8_t m_leavingSlot = 0;
};

class NetRunAheadMetricsCommandMsg : public NetCommandMsg {
    MEMORY_POOL_GLUE_WITH_NAME(NetRunAheadMetricsCommandMsg, "NetRunAheadMetricsCommandMsg")

public:
    NetRunAheadMetricsCommandMsg() : NetCommandMsg(NET_COMMAND_RUN_AHEAD_METRICS) {}

    float getAverageLatency() const { return m_averageLatency; } // seconds
    void setAverageLatency(float seconds) { m_averageLatency = seconds; }
    uint32_t getAverageFps() const { return m_averageFps; } // 16 bits on the wire
    void setAverageFps(uint32_t fps) { m_averageFps = fps; }

private:
    float m_averageLatency = 0.0f;
    uint32_t m_averageFps = 0;
};

class NetRunAheadCommandMsg : public NetCommandMsg {
    MEMORY_POOL_GLUE_WITH_NAME(NetRunAheadCommandMsg, "NetRunAheadCommandMsg")

public:
    static constexpr uint16_t INITIAL_RUN_AHEAD = 20;
    static constexpr uint8_t INITIAL_FRAME_RATE = 30;

    NetRunAheadCommandMsg() : NetCommandMsg(NET_COMMAND_RUN_AHEAD) {}

    uint16_t getRunAhead() const { return m_runAhead; } // frames
    void setRunAhead(uint16_t frames) { m_runAhead = frames; }
    uint8_t getFrameRate() const { return m_frameRate; } // frames per second
    void setFrameRate(uint8_t rate) { m_frameRate = rate; }

private:
    uint16_t m_runAhead = INITIAL_RUN_AHEAD;
    uint8_t m_frameRate = INITIAL_FRAME_RATE;
};

class NetDestroyPlayerCommandMsg : public NetCommandMsg {
    MEMORY_POOL_GLUE_WITH_NAME(NetDestroyPlayerCommandMsg, "NetDestroyPlayerCommandMsg")

public:
    NetDestroyPlayerCommandMsg() : NetCommandMsg(NET_COMMAND_DESTROY_PLAYER) {}

    uint32_t getTargetSlot() const { return m_targetSlot; }
    void setTargetSlot(uint32_t slot) { m_targetSlot = slot; }

private:
    uint32_t m_targetSlot = 0;
};

class NetKeepAliveCommandMsg : public NetCommandMsg {
    MEMORY_POOL_GLUE_WITH_NAME(NetKeepAliveCommandMsg, "NetKeepAliveCommandMsg")

public:
    NetKeepAliveCommandMsg() : NetCommandMsg(NET_COMMAND_KEEP_ALIVE) {}
};

// A line of chat: on the disconnect screen (type 10) or in the game (type 11, with its recipients).
class NetDisconnectChatCommandMsg : public NetCommandMsg {
    MEMORY_POOL_GLUE_WITH_NAME(NetDisconnectChatCommandMsg, "NetDisconnectChatCommandMsg")

public:
    NetDisconnectChatCommandMsg() : NetCommandMsg(NET_COMMAND_DISCONNECT_CHAT) {}

    const UnicodeString& getChatText() const { return m_chatText; }
    void setChatText(const UnicodeString& text) { m_chatText = text; }

private:
    UnicodeString m_chatText;
};

class NetChatCommandMsg : public NetCommandMsg {
    MEMORY_POOL_GLUE_WITH_NAME(NetChatCommandMsg, "NetChatCommandMsg")

public:
    NetChatCommandMsg() : NetCommandMsg(NET_COMMAND_CHAT) {}

    const UnicodeString& getChatText() const { return m_chatText; }
    void setChatText(const UnicodeString& text) { m_chatText = text; }
    int32_t getRecipientMask() const { return m_recipientMask; } // bit i: slot i
    void setRecipientMask(int32_t mask) { m_recipientMask = mask; }

private:
    UnicodeString m_chatText;
    int32_t m_recipientMask = 0;
};

class NetProgressCommandMsg : public NetCommandMsg {
    MEMORY_POOL_GLUE_WITH_NAME(NetProgressCommandMsg, "NetProgressCommandMsg")

public:
    NetProgressCommandMsg() : NetCommandMsg(NET_COMMAND_PROGRESS) {}

    uint8_t getPercent() const { return m_percent; }
    void setPercent(uint8_t percent) { m_percent = percent; }

private:
    uint8_t m_percent = 0;
};

// One chunk of a command too large for a packet (its stand-alone form, split by splitCommand).
class NetWrapperCommandMsg : public NetCommandMsg {
    MEMORY_POOL_GLUE_WITH_NAME(NetWrapperCommandMsg, "NetWrapperCommandMsg")

public:
    NetWrapperCommandMsg() : NetCommandMsg(NET_COMMAND_WRAPPER) {}

    const uint8_t* getChunkData() const { return m_chunkData.data(); }
    uint32_t getChunkLength() const { return static_cast<uint32_t>(m_chunkData.size()); }
    // Keeps a copy of exactly `length` bytes in place of the chunk held before.
    void setChunkData(const uint8_t* bytes, uint32_t length) { m_chunkData.assign(bytes, bytes + length); }
    uint32_t getChunkOffset() const { return m_chunkOffset; }
    void setChunkOffset(uint32_t offset) { m_chunkOffset = offset; }
    uint32_t getTotalLength() const { return m_totalLength; }
    void setTotalLength(uint32_t length) { m_totalLength = length; }
    uint32_t getChunkIndex() const { return m_chunkIndex; }
    void setChunkIndex(uint32_t index) { m_chunkIndex = index; }
    uint32_t getChunkCount() const { return m_chunkCount; }
    void setChunkCount(uint32_t count) { m_chunkCount = count; }
    uint16_t getWrappedCommandId() const { return m_wrappedCommandId; }
    void setWrappedCommandId(uint16_t id) { m_wrappedCommandId = id; }

private:
    std::vector<uint8_t> m_chunkData;
    uint32_t m_chunkOffset = 0;
    uint32_t m_totalLength = 0;
    uint32_t m_chunkIndex = 0;
    uint32_t m_chunkCount = 0;
    uint16_t m_wrappedCommandId = 0;
};

// The paths of the file commands are held in portable form (MapPaths.h): setPath converts a real
// path, getPath converts back for this machine. A received path stays as it came until read.
class NetFileCommandMsg : public NetCommandMsg {
    MEMORY_POOL_GLUE_WITH_NAME(NetFileCommandMsg, "NetFileCommandMsg")

public:
    NetFileCommandMsg() : NetCommandMsg(NET_COMMAND_FILE) {}

    AsciiString getPath() const;
    void setPath(const AsciiString& realPath);
    const AsciiString& getPortablePath() const { return m_portablePath; }
    void setPortablePath(const AsciiString& path) { m_portablePath = path; }
    const uint8_t* getFileData() const { return m_fileData.data(); }
    uint32_t getFileLength() const { return static_cast<uint32_t>(m_fileData.size()); }
    // Keeps a copy of exactly `length` bytes in place of the contents held before.
    void setFileData(const uint8_t* bytes, uint32_t length) { m_fileData.assign(bytes, bytes + length); }

private:
    AsciiString m_portablePath;
    std::vector<uint8_t> m_fileData;
};

class NetFileAnnounceCommandMsg : public NetCommandMsg {
    MEMORY_POOL_GLUE_WITH_NAME(NetFileAnnounceCommandMsg, "NetFileAnnounceCommandMsg")

public:
    NetFileAnnounceCommandMsg() : NetCommandMsg(NET_COMMAND_FILE_ANNOUNCE) {}

    AsciiString getPath() const;
    void setPath(const AsciiString& realPath);
    const AsciiString& getPortablePath() const { return m_portablePath; }
    void setPortablePath(const AsciiString& path) { m_portablePath = path; }
    uint16_t getFileId() const { return m_fileId; }
    void setFileId(uint16_t id) { m_fileId = id; }
    uint8_t getRecipientMask() const { return m_recipientMask; }
    void setRecipientMask(uint8_t mask) { m_recipientMask = mask; }

private:
    AsciiString m_portablePath;
    uint16_t m_fileId = 0;
    uint8_t m_recipientMask = 0;
};

class NetFileProgressCommandMsg : public NetCommandMsg {
    MEMORY_POOL_GLUE_WITH_NAME(NetFileProgressCommandMsg, "NetFileProgressCommandMsg")

public:
    NetFileProgressCommandMsg() : NetCommandMsg(NET_COMMAND_FILE_PROGRESS) {}

    uint16_t getFileId() const { return m_fileId; }
    void setFileId(uint16_t id) { m_fileId = id; }
    uint32_t getProgress() const { return m_progress; } // percent
    void setProgress(uint32_t percent) { m_progress = percent; }

private:
    uint16_t m_fileId = 0;
    uint32_t m_progress = 0;
};

// Send again every command from this frame on.
class NetFrameResendRequestCommandMsg : public NetCommandMsg {
    MEMORY_POOL_GLUE_WITH_NAME(NetFrameResendRequestCommandMsg, "NetFrameResendRequestCommandMsg")

public:
    NetFrameResendRequestCommandMsg() : NetCommandMsg(NET_COMMAND_FRAME_RESEND_REQUEST) {}

    uint32_t getResendFrame() const { return m_resendFrame; }
    void setResendFrame(uint32_t frame) { m_resendFrame = frame; }

private:
    uint32_t m_resendFrame = 0;
};

class NetDisconnectKeepAliveCommandMsg : public NetCommandMsg {
    MEMORY_POOL_GLUE_WITH_NAME(NetDisconnectKeepAliveCommandMsg, "NetDisconnectKeepAliveCommandMsg")

public:
    NetDisconnectKeepAliveCommandMsg() : NetCommandMsg(NET_COMMAND_DISCONNECT_KEEP_ALIVE) {}
};

class NetDisconnectPlayerCommandMsg : public NetCommandMsg {
    MEMORY_POOL_GLUE_WITH_NAME(NetDisconnectPlayerCommandMsg, "NetDisconnectPlayerCommandMsg")

public:
    NetDisconnectPlayerCommandMsg() : NetCommandMsg(NET_COMMAND_DISCONNECT_PLAYER) {}

    uint8_t getTargetSlot() const { return m_targetSlot; }
    void setTargetSlot(uint8_t slot) { m_targetSlot = slot; }
    uint32_t getDisconnectFrame() const { return m_disconnectFrame; }
    void setDisconnectFrame(uint32_t frame) { m_disconnectFrame = frame; }

private:
    uint8_t m_targetSlot = 0;
    uint32_t m_disconnectFrame = 0;
};

class NetPacketRouterQueryCommandMsg : public NetCommandMsg {
    MEMORY_POOL_GLUE_WITH_NAME(NetPacketRouterQueryCommandMsg, "NetPacketRouterQueryCommandMsg")

public:
    NetPacketRouterQueryCommandMsg() : NetCommandMsg(NET_COMMAND_PACKET_ROUTER_QUERY) {}
};

class NetPacketRouterAckCommandMsg : public NetCommandMsg {
    MEMORY_POOL_GLUE_WITH_NAME(NetPacketRouterAckCommandMsg, "NetPacketRouterAckCommandMsg")

public:
    NetPacketRouterAckCommandMsg() : NetCommandMsg(NET_COMMAND_PACKET_ROUTER_ACK) {}
};

class NetDisconnectVoteCommandMsg : public NetCommandMsg {
    MEMORY_POOL_GLUE_WITH_NAME(NetDisconnectVoteCommandMsg, "NetDisconnectVoteCommandMsg")

public:
    NetDisconnectVoteCommandMsg() : NetCommandMsg(NET_COMMAND_DISCONNECT_VOTE) {}

    uint8_t getTargetSlot() const { return m_targetSlot; }
    void setTargetSlot(uint8_t slot) { m_targetSlot = slot; }
    uint32_t getVoteFrame() const { return m_voteFrame; }
    void setVoteFrame(uint32_t frame) { m_voteFrame = frame; }

private:
    uint8_t m_targetSlot = 0;
    uint32_t m_voteFrame = 0;
};

// The frame at which the issuer's disconnect screen came up.
class NetDisconnectFrameCommandMsg : public NetCommandMsg {
    MEMORY_POOL_GLUE_WITH_NAME(NetDisconnectFrameCommandMsg, "NetDisconnectFrameCommandMsg")

public:
    NetDisconnectFrameCommandMsg() : NetCommandMsg(NET_COMMAND_DISCONNECT_FRAME) {}

    uint32_t getDisconnectFrame() const { return m_disconnectFrame; }
    void setDisconnectFrame(uint32_t frame) { m_disconnectFrame = frame; }

private:
    uint32_t m_disconnectFrame = 0;
};

// The frame at which the issuer resumes.
class NetDisconnectScreenOffCommandMsg : public NetCommandMsg {
    MEMORY_POOL_GLUE_WITH_NAME(NetDisconnectScreenOffCommandMsg, "NetDisconnectScreenOffCommandMsg")

public:
    NetDisconnectScreenOffCommandMsg() : NetCommandMsg(NET_COMMAND_DISCONNECT_SCREEN_OFF) {}

    uint32_t getResumeFrame() const { return m_resumeFrame; }
    void setResumeFrame(uint32_t frame) { m_resumeFrame = frame; }

private:
    uint32_t m_resumeFrame = 0;
};

class NetRemovePlayerVoteCommandMsg : public NetCommandMsg {
    MEMORY_POOL_GLUE_WITH_NAME(NetRemovePlayerVoteCommandMsg, "NetRemovePlayerVoteCommandMsg")

public:
    NetRemovePlayerVoteCommandMsg() : NetCommandMsg(NET_COMMAND_REMOVE_PLAYER_VOTE) {}

    uint8_t getTargetSlot() const { return m_targetSlot; }
    void setTargetSlot(uint8_t slot) { m_targetSlot = slot; }

private:
    uint8_t m_targetSlot = 0;
};

// A player who left comes back: its slot, frame, port, identity and endpoint.
class NetPlayerReturnCommandMsg : public NetCommandMsg {
    MEMORY_POOL_GLUE_WITH_NAME(NetPlayerReturnCommandMsg, "NetPlayerReturnCommandMsg")

public:
    static constexpr int IDENTITY_BYTES = 32;
    static constexpr int ADDRESS_BYTES = 16;

    NetPlayerReturnCommandMsg() : NetCommandMsg(NET_COMMAND_PLAYER_RETURN) {}

    uint8_t getReturnSlot() const { return m_returnSlot; }
    void setReturnSlot(uint8_t slot) { m_returnSlot = slot; }
    uint32_t getReturnFrame() const { return m_returnFrame; }
    void setReturnFrame(uint32_t frame) { m_returnFrame = frame; }
    uint16_t getReturnPort() const { return m_returnPort; }
    void setReturnPort(uint16_t port) { m_returnPort = port; }
    const uint8_t* getReturnIdentity() const { return m_returnIdentity; }
    // Copies 32 bytes; null gives all zeros.
    void setReturnIdentity(const uint8_t* identity);
    // Family 4 IPv4, 6 IPv6, other values none.
    uint8_t getEndpointFamily() const { return m_endpointFamily; }
    const uint8_t* getEndpointAddress() const { return m_endpointAddress; }
    uint16_t getEndpointPort() const { return m_endpointPort; }
    // Copies 16 address bytes; null gives all zeros.
    void setReturnEndpoint(uint8_t family, const uint8_t* address, uint16_t port);

private:
    uint8_t m_returnSlot = 0;
    uint32_t m_returnFrame = 0;
    uint16_t m_returnPort = 0;
    uint8_t m_returnIdentity[IDENTITY_BYTES] = {};
    uint8_t m_endpointFamily = 0;
    uint8_t m_endpointAddress[ADDRESS_BYTES] = {};
    uint16_t m_endpointPort = 0;
};

// An owning handle of one reference: releases it when it goes.
struct NetCommandReleaser {
    void operator()(NetCommandMsg* command) const { command->release(); }
};
template <typename T = NetCommandMsg>
using NetCommandHandle = std::unique_ptr<T, NetCommandReleaser>;

// A new command of `type` with reference count 1: the type's class, a bare NetCommandMsg for types
// 15 and 16; null for a type without one.
NetCommandMsg* newNetCommandMsg(int32_t type);
