#pragma once
// Where a peer connection hands its packets: the datagram transport in a match, a recording stand-in
// in tests.

#include <cstddef>
#include <cstdint>

class PacketSink {
public:
    virtual ~PacketSink() = default;
    // Queues one packet for the peer; false when it was refused (it does not fit or the queue is
    // full).
    virtual bool queuePacket(uint32_t peerId, uint16_t port, const uint8_t* bytes, std::size_t length,
                             bool skipSession) = 0;
};
