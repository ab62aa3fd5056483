#pragma once
// Lockstep packets: at most 476 bytes of tagged commands, the payload of one legacy datagram.
//
// The stream is a run of one-byte tags with their values: 'T' type (u8), 'F' execution frame (u32),
// 'R' relay mask (u8), 'P' player slot (u8), 'C' command id (u16) set the header state, which carries
// over from command to command; 'D' and a body ends one command built from the header state; 'Z'
// ends one that repeats the previous one with the next value (an empty frame command for the next
// frame, an acknowledgement of the next id). Both ends start a packet at type 0, frame 0, mask 0,
// player 0; the writer's last id is 0 and the reader expects id 1. Each type's row in
// commandWireFormats names the header tags written for it, in order, and its body.
//
// The stand-alone form of one command (serialiseCommand) writes every header tag of its row in full
// and then 'D' and the body; chunks of commands too large for a packet carry it (splitCommand).
//
// Main thread only.

#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Network/CommandCursor.h"
#include "GameEngine/Network/NetCommandList.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct TransportSlot;

// One command type on the wire: the header tags before its 'D' in a packet and in the stand-alone
// form, and its body. A reader returns a new command (reference count 1) or null, releasing what it
// built.
struct CommandWireFormat {
    int32_t commandType;
    const char* packetOrder;
    const char* standaloneOrder;
    void (*writeBody)(CommandWriter& writer, const NetCommandMsg& command);
    NetCommandMsg* (*readBody)(CommandReader& reader);
};

inline constexpr int CommandWireFormatCount = 29;
extern const CommandWireFormat commandWireFormats[CommandWireFormatCount];

// The row of a type; null for types without one (12, 13, 22, 30 and all others).
const CommandWireFormat* findCommandWireFormat(int32_t type);

class NetPacket : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(NetPacket, "NetPacket")

public:
    static constexpr int MAX_LENGTH = 476;
    // Longest path a file command may carry, without its terminating zero.
    static constexpr int MAX_PATH_CHARACTERS = 259;

    NetPacket() = default;
    // The payload of a received slot with its peer id and port; a payload above MAX_LENGTH gives an
    // empty packet.
    explicit NetPacket(const TransportSlot& slot);
    ~NetPacket() override;
    NetPacket(const NetPacket&) = delete;
    NetPacket& operator=(const NetPacket&) = delete;

    // Empty, no destination, header state zero.
    void reset();
    void setDestination(uint32_t address, uint16_t port)
    {
        m_address = address;
        m_port = port;
    }

    const uint8_t* getData() const { return m_data; }
    int getLength() const { return m_length; }
    uint32_t getAddress() const { return m_address; }
    uint16_t getPort() const { return m_port; }
    // Commands added; -1 in a packet built from a received slot.
    int getNumCommands() const { return m_numCommands; }

    // Adds the command with the reference's relay mask, leaving out the header fields that repeat.
    // True when added (or when there is nothing to add: a null reference, a type without a row);
    // false, with the packet unchanged, when it does not fit.
    bool addCommand(const NetCommandRef* reference);

    // The commands of the packet, in list order. Reading stops at a truncated value, a type without
    // a row, a body that does not read or a 'Z' that repeats nothing; the commands before stay.
    // Bytes that are no tag are skipped.
    std::unique_ptr<NetCommandList> getCommandList() const;

private:
    uint8_t m_data[MAX_LENGTH] = {};
    int m_length = 0;
    uint32_t m_address = 0;
    int m_numCommands = 0;
    NetCommandRef* m_lastCommand = nullptr;
    uint32_t m_lastFrame = 0;
    uint16_t m_port = 0;
    uint16_t m_lastCommandId = 0;
    uint8_t m_lastPlayer = 0;
    uint8_t m_lastType = 0;
    uint8_t m_lastRelayMask = 0;
};

// The stand-alone form of a command with a relay mask; writes as much as fits into the buffer (may
// be null) and returns the whole length, 0 for a type without a row.
std::size_t serialiseCommand(const NetCommandMsg& command, uint8_t relayMask, uint8_t* buffer, std::size_t capacity);

// The first command of a stand-alone form (header state starting at type 4, all else 0), with the
// relay mask it carries; null when a value is missing, a tag is unknown or 'Z', the type has no row,
// the body does not read, or no 'D' comes.
std::unique_ptr<NetCommandRef> parseSingleCommand(const uint8_t* bytes, std::size_t length);

// Bytes of the stand-alone form one wrapper chunk carries (all but the last chunk carry exactly this).
std::size_t wrapperChunkSize();

// One packet per wrapper chunk of the command's stand-alone form, each chunk with a new id; no
// packets for a command of a type without ids.
std::vector<std::unique_ptr<NetPacket>> splitCommand(const NetCommandRef& reference);
