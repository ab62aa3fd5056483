#pragma once
// The cryptographic primitives of the network layer, under Monocypher 4's names and contracts:
// XChaCha20-Poly1305 with associated data and a detached tag, BLAKE2b (unkeyed and keyed, digests of
// 1 to 64 bytes, one-shot and incremental), X25519, constant-time comparison and wipe. The output
// is byte-identical to Monocypher's; libsodium and libb2 compute it.
//
// Differences callers may see:
// - crypto_x25519 writes 32 zero bytes for a peer key of low order (Monocypher's result for such a
//   key), so callers keep testing the shared secret for all zeros.
// - crypto_aead_unlock zero-fills the plain text when the tag does not match.
// - A digest length outside 1..64 or a key longer than 64 bytes is a caller fault: the functions
//   abort rather than hash something else.
//
// All functions are thread-safe; the library initialises itself once on first use.

#include <cstddef>
#include <cstdint>

extern "C" {

// Authenticated encryption. `cipher_text` may equal `plain_text` (in place); other overlaps are not
// allowed. `ad` may be null when `ad_size` is 0.
void crypto_aead_lock(uint8_t* cipher_text, uint8_t mac[16], const uint8_t key[32], const uint8_t nonce[24],
                      const uint8_t* ad, size_t ad_size, const uint8_t* plain_text, size_t text_size);
// 0 when the tag matches (plain text written), -1 otherwise (plain text zero-filled).
int crypto_aead_unlock(uint8_t* plain_text, const uint8_t mac[16], const uint8_t key[32], const uint8_t nonce[24],
                       const uint8_t* ad, size_t ad_size, const uint8_t* cipher_text, size_t text_size);

// Incremental BLAKE2b. The state is opaque; crypto_blake2b_final wipes it.
typedef struct {
    alignas(16) uint8_t state[384];
    size_t hash_size;
} crypto_blake2b_ctx;

void crypto_blake2b(uint8_t* hash, size_t hash_size, const uint8_t* message, size_t message_size);
void crypto_blake2b_keyed(uint8_t* hash, size_t hash_size, const uint8_t* key, size_t key_size, const uint8_t* message,
                          size_t message_size);
void crypto_blake2b_init(crypto_blake2b_ctx* ctx, size_t hash_size);
void crypto_blake2b_keyed_init(crypto_blake2b_ctx* ctx, size_t hash_size, const uint8_t* key, size_t key_size);
void crypto_blake2b_update(crypto_blake2b_ctx* ctx, const uint8_t* message, size_t message_size);
void crypto_blake2b_final(crypto_blake2b_ctx* ctx, uint8_t* hash);

// X25519 shared secret (raw, not hashed) and public key; secret keys are clamped as the curve
// prescribes.
void crypto_x25519(uint8_t raw_shared_secret[32], const uint8_t your_secret_key[32],
                   const uint8_t their_public_key[32]);
void crypto_x25519_public_key(uint8_t public_key[32], const uint8_t secret_key[32]);

// Constant time: 0 when equal, -1 otherwise.
int crypto_verify16(const uint8_t a[16], const uint8_t b[16]);
int crypto_verify32(const uint8_t a[32], const uint8_t b[32]);

// Overwrites `size` bytes with zeros in a way the compiler cannot remove.
void crypto_wipe(void* secret, size_t size);

} // extern "C"
