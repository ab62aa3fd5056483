#pragma once
// Sending one rendezvous message to a server: nothing without an open transport or to an address
// that is neither IPv4 nor IPv6; with `padTo` the message is padded so its datagram reaches that
// size (servers answer no longer than the request, so requests whose answers are long are padded).

#include "GameEngine/Network/NetAddress.h"
#include "GameEngine/Network/RendezvousCodec.h"

#include <cstddef>
#include <cstdint>

class Transport;

// The kinds of "ORT" rendezvous messages.
namespace RendezvousKind {
inline constexpr uint8_t AddressRequest = 1;
inline constexpr uint8_t AddressAnswer = 2;
inline constexpr uint8_t Registration = 3;
inline constexpr uint8_t RegistrationAnswer = 4;
inline constexpr uint8_t Unregistration = 5;
inline constexpr uint8_t LookupRequest = 6;
inline constexpr uint8_t LookupAnswer = 7;
inline constexpr uint8_t OpeningRequest = 8;
inline constexpr uint8_t ListRequest = 9;
inline constexpr uint8_t ListAnswer = 10;
inline constexpr uint8_t ServerListRequest = 11;
inline constexpr uint8_t ServerListAnswer = 12;
inline constexpr uint8_t RelayRequest = 13;
inline constexpr uint8_t RelayAnswer = 14;
inline constexpr uint8_t RelayKeepAlive = 15;
inline constexpr uint8_t RelayKeepAliveAnswer = 16;
inline constexpr uint8_t Refusal = 17;
} // namespace RendezvousKind

bool sendRendezvous(Transport* transport, RendezvousMessage message, const NetAddress& to, std::size_t padTo);
