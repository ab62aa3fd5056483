#pragma once
// The port mapper's first way to forward IPv4 ports: NAT-PMP (RFC 6886) over UDP to the gateway's
// port 5351. It asks for the external address, then maps each UDP port on its own number for the
// lease; when one port fails, the mappings made so far are deleted again (a mapping request with
// external port 0 and lifetime 0 deletes). Runs on the port mapper's worker; logs through its log.
// All multi-byte fields on the wire are big-endian.

#include "GameEngine/Network/PortMapper/HttpClient.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class PortMapper;

inline constexpr std::size_t NatPmpAddressRequestBytes = 2;
inline constexpr std::size_t NatPmpMapRequestBytes = 12;
inline constexpr std::size_t NatPmpMaxAnswerBytes = 64;
inline constexpr uint8_t NatPmpOpcodeExternalAddress = 128;
inline constexpr uint8_t NatPmpOpcodeMapUdp = 129;
inline constexpr uint8_t NatPmpOpcodeMapTcp = 130;
inline constexpr uint32_t NatPmpFirstRetryMs = 250;
inline constexpr uint32_t NatPmpRollBackTimeoutMs = 250;

// A parsed answer; fields the answer does not carry are 0.
struct NatPmpResponse {
    uint8_t opcode = 0;
    uint16_t resultCode = 0;
    uint32_t epochSeconds = 0;
    uint32_t externalAddress = 0; // host order
    uint16_t internalPort = 0;
    uint16_t mappedExternalPort = 0;
    uint32_t lifetimeSeconds = 0;
};

// Writes the external address request (version 0, opcode 0); returns 2.
std::size_t buildExternalAddressRequest(uint8_t* out);
// Writes the UDP mapping request; returns 12.
std::size_t buildMapRequest(uint8_t* out, uint16_t internalPort, uint16_t suggestedExternalPort,
                            uint32_t lifetimeSeconds);
// False for fewer than 8 bytes, a version other than 0, an opcode other than 128 to 130, or an
// answer too short for its opcode with result 0 (a short one with another result reads as the
// 8-byte header alone).
bool parseNatPmpResponse(const uint8_t* bytes, std::size_t length, NatPmpResponse& response);

// Sends the request to gateway:port (host order) at 0, 250, 750, 1750 ms ... (the interval doubles)
// until an acceptable answer arrives, the time-out passes or the stop flag is set. Skipped: datagrams
// from another address or port, unreadable ones, another opcode than `expectedOpcode`, and mapping
// answers with result 0 for another internal port than `internalPort`. True with `response` filled
// when an answer was accepted.
bool natPmpExchange(Os::DatagramSocket& socket, const Os::Clock& clock, uint32_t gateway, uint16_t port,
                    const uint8_t* request, std::size_t length, uint8_t expectedOpcode, uint16_t internalPort,
                    NatPmpResponse& response, uint32_t timeoutMs, const std::atomic<bool>& stop);

// Maps every port of the mapper's settings on its own number for `leaseSeconds`; true when all are.
// Publishes the external address (result 0), the refusal's result code and that a router answered.
bool natPmpForward(PortMapper& mapper, uint32_t leaseSeconds);
