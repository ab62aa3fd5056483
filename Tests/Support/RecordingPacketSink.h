#pragma once
// A packet sink that keeps every packet a connection hands it, and can refuse them.

#include "GameEngine/Network/LegacyDatagram.h"
#include "GameEngine/Network/NetPacket.h"
#include "GameEngine/Network/PacketSink.h"
#include "GameEngine/Network/Transport.h"

#include <cstring>
#include <memory>
#include <vector>

namespace Tests {

class RecordingPacketSink final : public PacketSink {
public:
    struct Packet {
        uint32_t peerId = 0;
        uint16_t port = 0;
        std::vector<uint8_t> bytes;
    };

    bool queuePacket(uint32_t peerId, uint16_t port, const uint8_t* bytes, std::size_t length, bool) override
    {
        packets.push_back({peerId, port, std::vector<uint8_t>(bytes, bytes + length)});
        return !refuse;
    }

    // The commands of one packet, read back as a receiver would.
    static std::unique_ptr<NetCommandList> commandsOf(const Packet& packet)
    {
        TransportSlot slot;
        std::memcpy(slot.datagram + LegacyHeaderBytes, packet.bytes.data(), packet.bytes.size());
        slot.payloadLength = int32_t(packet.bytes.size());
        return NetPacket(slot).getCommandList();
    }

    // The command ids of every packet from `first` on, in order.
    std::vector<uint16_t> sentIds(std::size_t first = 0) const
    {
        std::vector<uint16_t> ids;
        for (std::size_t i = first; i < packets.size(); ++i) {
            const std::unique_ptr<NetCommandList> list = commandsOf(packets[i]);
            for (const NetCommandRef* ref = list->getFirstMessage(); ref != nullptr; ref = ref->getNext())
                ids.push_back(ref->getCommand()->getCommandId());
        }
        return ids;
    }

    std::vector<Packet> packets;
    bool refuse = false;
};

} // namespace Tests
