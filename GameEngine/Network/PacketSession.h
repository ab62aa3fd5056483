#pragma once
// Sealed datagrams between two peers that share keys: XChaCha20-Poly1305 under a per-direction key,
// with a 64-bit counter that makes every datagram's nonce unique and a 64-counter replay window.
//
// Datagram "ORV1" (integers little-endian), n + 28 bytes:
//   0  4  "ORV1"
//   4  8  counter, never 0
//   12 n  ciphertext of the n-byte payload
//   12+n 16 Poly1305 tag
// The 12 header bytes are the associated data; the nonce is the counter (8 bytes little-endian)
// followed by 16 zero bytes.
//
// No locking and no allocation: a session belongs to the transport slot of its peer, and sealing and
// opening on one session must not run concurrently.

#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr std::size_t SealedHeaderBytes = 12;
inline constexpr std::size_t SealedTagBytes = 16;
inline constexpr std::size_t SealedOverheadBytes = SealedHeaderBytes + SealedTagBytes; // 28
inline constexpr std::size_t ReplayWindowSize = 64;
inline constexpr uint8_t SealedDatagramTag[4] = {'O', 'R', 'V', '1'};

struct PacketSession {
    uint8_t sendKey[32] = {};     // seals with it; secret
    uint8_t receiveKey[32] = {};  // opens with it; secret
    bool ready = false;           // keys installed
    uint64_t sendCounter = 0;     // counter of the last datagram sealed; 0 before the first
    uint64_t highestReceived = 0; // highest counter accepted; 0 before the first
    uint64_t receiveWindow = 0;   // bit i: counter highestReceived - i was accepted
    uint64_t sealedCount = 0;
    uint64_t openedCount = 0;
    uint64_t malformedCount = 0; // refused before the counter was looked at
    uint64_t forgedCount = 0;    // authentication failed
    uint64_t replayedCount = 0;  // refused for the counter

    PacketSession() = default;
    PacketSession(const PacketSession&) = delete;
    PacketSession& operator=(const PacketSession&) = delete;
    ~PacketSession(); // wipes the keys
};

// Wipes both keys, clears `ready` and all seven counters.
void resetPacketSession(PacketSession& session);

// Installs a packet key pair (send key, then receive key, as deriveSessionKeys makes it). Fresh keys
// start a new counter space: the first datagram sealed carries 1 and the window is empty. Keys equal
// to the installed ones (compared in constant time) change nothing, so counters and window go on:
// restarting them under the same keys would reuse nonces and accept captured datagrams again.
void installPacketKeys(PacketSession& session, const uint8_t keys[64]);

// Keys that were in use and dropped are retired for the rest of the process: installing them again
// would restart their counters, so a datagram would be sealed twice under one (key, nonce) and a
// captured one accepted again. retirePacketKeys records a fingerprint of each key of a ready session
// (a 64-bit keyed hash; the keys themselves are not kept); packetKeysRetired tells whether either key
// of a packet key pair was retired. Thread-safe: the lobby's and the game's transports share it.
void retirePacketKeys(const PacketSession& session);
bool packetKeysRetired(const uint8_t keys[64]);

// Overwrites a send and receive key pair with zeros (the caller's copy after installing).
void wipeSessionKeys(uint8_t keys[64]);

// Seals `length` payload bytes into `output`; returns length + 28, or 0 with nothing changed when the
// session has no keys, the counter space is used up (2^64 - 1 sealed: install new keys), the payload
// is null with a non-zero length, or `output` is shorter than length + 28. The payload may lie at
// output.data() + 12 (sealing in place) but must not overlap `output` otherwise.
std::size_t sealPacket(PacketSession& session, const uint8_t* payload, std::size_t length, std::span<uint8_t> output);

// Opens a received datagram into `output`; returns the payload length (length - 28, possibly 0) or -1.
// Refusals, each counted in exactly one statistic unless `quiet` is set:
//   malformed: no keys, null bytes, under 28 bytes, not "ORV1", or a payload longer than `output`;
//   replayed:  counter 0, older than the window, or already accepted;
//   forged:    the tag does not match (the content of `output` is then unspecified).
// A refusal leaves the counter state and window untouched; the window moves only after
// authentication. `output` may overlap `bytes` in any way (opening in place included).
std::ptrdiff_t openPacket(PacketSession& session, const uint8_t* bytes, std::size_t length, std::span<uint8_t> output,
                          bool quiet);
