#pragma once
// Key agreement and everything derived from it: X25519 key pairs, the two packet keys of a peer
// pair, the 28-bit peer identity, the typed join code, the encrypted join box, the host's address
// tag and the relay token; and the system random bytes they start from.
//
// Secret material (secret keys, shared secrets, derived keys and every stack copy) is wiped as soon
// as it is no longer needed, on failure paths too. Nothing here logs. All functions work on their
// arguments only and may run on any thread.

#include "GameEngine/Network/ByteBuffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr std::size_t KeyBytes = 32;           // X25519 keys, shared secrets, packet keys
inline constexpr std::size_t PacketKeyPairBytes = 64; // send key, then receive key
inline constexpr std::size_t JoinBoxTagBytes = 16;    // Poly1305 tag in front of a join box
inline constexpr std::size_t JoinBoxNonceBytes = 8;   // caller's random part of a join box nonce
inline constexpr std::size_t AddressTagBytes = 16;
inline constexpr std::size_t RelaySecretBytes = 16;
inline constexpr std::size_t RelayTokenBytes = 16;
inline constexpr std::size_t JoinCodeLength = 9; // "XXXX-XXXX", without the terminating zero

// Peer identities lie in [0xF0000000, 0xFEFFFFFF], the range of the address book's virtual ids.
inline constexpr uint32_t FirstPeerIdentity = 0xF0000000u;
inline constexpr uint32_t PeerIdentityCount = 0x0F000000u;

// An X25519 key pair: the secret key followed by its public key. Wiped when destroyed.
struct KeyPair {
    uint8_t secretKey[KeyBytes] = {};
    uint8_t publicKey[KeyBytes] = {};

    KeyPair() = default;
    KeyPair(const KeyPair&) = default;
    KeyPair& operator=(const KeyPair&) = default;
    ~KeyPair();
};
static_assert(sizeof(KeyPair) == 64);

// Fills `count` bytes from the system's secure generator. True also for a count of 0 (even with a
// null buffer); false for a null buffer with a non-zero count or when the generator fails.
bool fillRandom(void* buffer, std::size_t count);

// A fresh secret key and its public key. False (both halves wiped) when no random bytes are
// available or `pair` is null.
bool generateKeyPair(KeyPair* pair);

// The packet key pair shared with a peer: bytes 0..31 this side's send key, 32..63 its receive key.
// The peer, calling with this side's public key and the same context, gets the halves swapped.
// False, with `out` wiped, for a low-order peer key (all-zero shared secret) or a null context with a
// non-zero length.
bool deriveSessionKeys(const KeyPair& own, const uint8_t peerPublicKey[KeyBytes], const uint8_t* context,
                       std::size_t contextLength, uint8_t out[PacketKeyPairBytes]);

// The context of the packet keys between two player slots of one game: the game setup's 32-bit seed
// (little-endian), then the lower and the higher slot index. The seed makes the keys of every game
// new even where players keep their key pairs, so a pair's keys are never installed twice.
inline constexpr std::size_t PairKeyContextBytes = 6;
void pairKeyContext(uint32_t setupSeed, int slotA, int slotB, uint8_t out[PairKeyContextBytes]);

// One packet key: BLAKE2b-256 over the packet-keys label, the shared secret, the two public keys in
// the order given, the context length (u64 little-endian) and the context.
void derivePacketKeys(const uint8_t shared[KeyBytes], const uint8_t firstPublicKey[KeyBytes],
                      const uint8_t secondPublicKey[KeyBytes], const uint8_t* context, std::size_t contextLength,
                      uint8_t out[KeyBytes]);

// The peer identity of a public key, in [FirstPeerIdentity, FirstPeerIdentity + PeerIdentityCount).
uint32_t peerIdentityFromKey(const uint8_t publicKey[KeyBytes]);

// The join code of a 32-byte value (the host's public key): "XXXX-XXXX" in the alphabet
// "0123456789ABCDEFGHJKMNPQRSTVWXYZ", zero-terminated in `out`.
void formatJoinCode(const uint8_t value[KeyBytes], char out[JoinCodeLength + 1]);
// True when the typed text is the value's code. Spaces and hyphens anywhere are skipped, lower case
// reads as upper case, I and L as 1, O as 0. Null gives false.
bool matchJoinCode(const char* text, const uint8_t value[KeyBytes]);
// True when the typed text, read as matchJoinCode reads it, is eight characters of the alphabet.
bool isJoinCodeForm(const char* text);

// The key of the join box between a joiner (sender) and a host (recipient); both sides pass the same
// sender and recipient. False, with `out` wiped, for a low-order peer key.
bool deriveJoinKey(const KeyPair& own, const uint8_t peerPublicKey[KeyBytes], const uint8_t senderPublicKey[KeyBytes],
                   const uint8_t recipientPublicKey[KeyBytes], uint8_t out[KeyBytes]);

// Encrypts a join request for the host: `out` becomes the 16-byte tag followed by the ciphertext.
// The nonce is the caller's 8 random bytes followed by 16 zero bytes: a fresh random value for every
// box. False (and `out` untouched) for a null plaintext with a non-zero length or a low-order key.
bool sealJoinBox(const KeyPair& own, const uint8_t recipientPublicKey[KeyBytes], const uint8_t nonce[JoinBoxNonceBytes],
                 const uint8_t* plaintext, std::size_t length, std::vector<uint8_t>& out);
// Opens a join box from `senderPublicKey`. False with `out` untouched for a null box, a box shorter
// than 16 bytes or a low-order key; false with `out` emptied when the tag is wrong.
bool openJoinBox(const KeyPair& own, const uint8_t senderPublicKey[KeyBytes], const uint8_t nonce[JoinBoxNonceBytes],
                 const uint8_t* box, std::size_t length, std::vector<uint8_t>& out);

// The host's proof that a joiner receives at `address`: keyed BLAKE2b-128 over the game id (u64
// little-endian), the joiner's public key, its nonce, and the address (kind, 16 bytes, port u16
// little-endian).
void addressTag(const uint8_t key[KeyBytes], uint64_t gameId, const uint8_t publicKey[KeyBytes],
                const uint8_t nonce[JoinBoxNonceBytes], const WireAddress& address, uint8_t out[AddressTagBytes]);
// Constant-time comparison of two address tags.
bool tagsEqual(const uint8_t a[AddressTagBytes], const uint8_t b[AddressTagBytes]);

// The relay token of a relay secret: BLAKE2b-128 over the relay-token label and the secret.
void deriveRelayToken(const uint8_t secret[RelaySecretBytes], uint8_t out[RelayTokenBytes]);
