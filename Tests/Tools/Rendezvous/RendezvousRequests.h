/*
 * Each request builder fills a RendezvousMessage with a fixed type and request id, so a test
 * supplies only what it varies. encoded() then turns the message into bytes to send, while
 * relayDatagram() makes the one kind of input that is raw bytes from the start. Sixteen-byte
 * secrets are given as a single repeated byte. A relay group request carries digests of the
 * tickets and a keep-alive the ticket itself, so the same ticket byte in both makes them match.
 */
#pragma once
// The requests a lobby sends a rendezvous server, built with plain values, and a sink that records
// what the server sends (tests, the fuzz target and its seeds).

#include "GameEngine/Network/KeyDerivation.h"
#include "Tools/Rendezvous/RendezvousServer.h"

#include <string>
#include <vector>

namespace Tests {

struct SentDatagram {
    std::vector<uint8_t> bytes;
    NetAddress to;
};

class RecordingDatagramSink final : public DatagramSink {
public:
    // Copies the bytes, so a recorded datagram stays valid after the caller reuses its buffer.
    void sendDatagram(const uint8_t* bytes, std::size_t length, const NetAddress& to) override
    {
        sent.push_back({std::vector<uint8_t>(bytes, bytes + length), to});
    }
    std::vector<SentDatagram> sent;
};

inline NetAddress sourceAddress(uint32_t n, uint16_t port = 40'000)
{
    return makeIPv4Address(0x0A000000u + n, port);
}

inline std::array<uint8_t, 16> filledBytes(uint8_t value)
{
    std::array<uint8_t, 16> bytes;
    bytes.fill(value);
    return bytes;
}

inline std::array<uint8_t, 16> ticketDigest(uint8_t ticketByte)
{
    const std::array<uint8_t, 16> ticket = filledBytes(ticketByte);
    std::array<uint8_t, 16> digest{};
    deriveRelayToken(ticket.data(), digest.data());
    return digest;
}

// The title is also used as the host name, so a long title lengthens a list entry twice over.
inline RendezvousMessage registrationRequest(const std::string& code, uint8_t tokenByte, bool listed = true,
                                             const std::string& title = "Evening game", bool overGame = false)
{
    RendezvousMessage message;
    message.type = 3;
    message.requestId = 0x3000;
    message.protocolVersion = RendezvousProtocolVersion;
    message.code = code;
    message.secret = filledBytes(tokenByte);
    message.flag = overGame;
    message.publicFlag = listed;
    message.listing.title = title;
    message.listing.hostName = title;
    message.listing.map = "maps/river crossing/river crossing.map";
    message.listing.tag = "ABCD2345";
    message.listing.humanPlayers = 1;
    message.listing.openSlots = 3;
    // List 0 belongs to the lobby transport and list 1 to the game transport. Only entry 0 is
    // filled here; in its answers the server puts the address it saw at entry 1.
    message.addressLists[0][0] = makeIPv4WireAddress(0xC0A80002u, 8088);
    message.addressLists[1][0] = makeIPv4WireAddress(0xC0A80002u, 8086);
    return message;
}

inline RendezvousMessage lookupRequest(const std::string& code)
{
    RendezvousMessage message;
    message.type = 6;
    message.requestId = 0x6000;
    message.protocolVersion = RendezvousProtocolVersion;
    message.code = code;
    message.addressLists[0][0] = makeIPv4WireAddress(0xC0A80107u, 8088);
    message.addressLists[1][0] = makeIPv4WireAddress(0xC0A80107u, 8086);
    // Padded once the other fields are set, since the size depends on them. The server sends
    // nothing longer than the request, so a bare lookup would leave too little room for the host's
    // addresses.
    padRendezvousMessage(message, 256);
    return message;
}

inline RendezvousMessage paddedRequest(uint8_t type, std::size_t size)
{
    RendezvousMessage message;
    message.type = type;
    message.requestId = 0x100u * type;
    padRendezvousMessage(message, size);
    return message;
}

struct RelayPlace {
    uint32_t peerId;
    uint8_t ticketByte;
};

inline RendezvousMessage relayRequest(const std::string& code, uint8_t tokenByte, uint64_t group,
                                      const std::vector<RelayPlace>& places)
{
    RendezvousMessage message;
    message.type = 13;
    message.requestId = 0xD000;
    message.code = code;
    message.secret = filledBytes(tokenByte);
    message.relayGroupId = group;
    // The server is handed digests here; the ticket itself first appears in the member's
    // keep-alive.
    for (const RelayPlace& place : places)
        message.relayTokens.push_back({place.peerId, ticketDigest(place.ticketByte)});
    return message;
}

inline RendezvousMessage keepAliveRequest(uint64_t group, uint32_t peerId, uint8_t ticketByte)
{
    RendezvousMessage message;
    message.type = 15;
    message.requestId = 0xF000;
    message.relayGroupId = group;
    message.relayPeerId = peerId;
    message.relaySecret = filledBytes(ticketByte);
    return message;
}

// Empty when the message does not encode.
inline std::vector<uint8_t> encoded(const RendezvousMessage& message)
{
    std::vector<uint8_t> bytes(MaxRendezvousMessageBytes);
    // The buffer starts at the largest message size and shrinks to the length written.
    bytes.resize(encodeRendezvousMessage(message, bytes.data(), bytes.size()));
    return bytes;
}

inline std::vector<uint8_t> relayDatagram(uint64_t group, uint32_t sender, uint32_t recipient, std::size_t payload = 60)
{
    // The header overwrites the front of the buffer, leaving exactly `payload` bytes of 0x5A
    // behind it.
    std::vector<uint8_t> bytes(RelayHeaderBytes + payload, 0x5A);
    encodeRelayHeader(RelayHeader{group, sender, recipient}, bytes.data());
    return bytes;
}

} // namespace Tests
