#pragma once
// The legacy datagram that carries lockstep packets and lobby payloads:
//   0  4  checksum, u32 little-endian: a rotate-and-add sum over bytes 4 to the end
//   4  2  magic, u16 little-endian
//   6  n  payload, 1 to 1024 bytes
// then scrambled word by word: each whole 32-bit word j (read little-endian) is stored big-endian
// after an XOR with a key that depends only on j; the last (n + 6) mod 4 bytes stay as they are.
// The constants are part of the protocol: every peer must use the same values.

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t LegacyHeaderBytes = 6;
inline constexpr std::size_t MaxLegacyPayloadBytes = 1024;
inline constexpr std::size_t MaxLegacyDatagramBytes = LegacyHeaderBytes + MaxLegacyPayloadBytes;

namespace LegacyProtocol {
inline constexpr uint16_t Magic = 0x7A3C;
inline constexpr uint32_t ChecksumStart = 0x2F6B1C93u;
inline constexpr unsigned ChecksumRotation = 5;
inline constexpr uint32_t KeyFactor = 0x9E3779B1u; // key(j) = KeyFactor * j + KeyOffset (mod 2^32)
inline constexpr uint32_t KeyOffset = 0x5BD1E995u;
} // namespace LegacyProtocol

// The checksum over `length` bytes.
uint32_t legacyChecksum(const uint8_t* bytes, std::size_t length);

// Builds the scrambled datagram of a payload of 1 to 1024 bytes into `out` (room for length + 6);
// returns length + 6, or 0 for a payload outside that range.
std::size_t encodeLegacyDatagram(const uint8_t* payload, std::size_t length, uint8_t* out);

// Unscrambles a received datagram in place and checks it: more than 6 and at most 1030 bytes, the
// checksum and the magic. True when it is a legacy datagram (the payload is at offset 6).
bool decodeLegacyDatagram(uint8_t* bytes, std::size_t length);
