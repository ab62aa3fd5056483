/*
 * Implements the crypto_ functions for authenticated encryption, BLAKE2b hashing, X25519,
 * comparison and wiping on top of libsodium and libb2. The encryption and X25519 functions first
 * pass through ensureSodium, while hashing runs on libb2 and keeps its state inside the caller's
 * crypto_blake2b_ctx. A hash goes through init, any number of updates and one final, and the
 * one-shot functions run that same sequence on a local context. Bad hash sizes and refused hash
 * steps end the process through misuse, whereas a failed unlock is returned to the caller.
 */
#include "Platform/Monocypher/Monocypher.h"

#include <blake2.h>
#include <sodium.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// stateOf places libb2's state in the context's raw bytes, so a library build with a larger or
// more strictly aligned state has to stop the build here instead of overrunning the array.
static_assert(sizeof(blake2b_state) <= sizeof(crypto_blake2b_ctx::state), "BLAKE2b state does not fit the context");
static_assert(alignof(blake2b_state) <= alignof(crypto_blake2b_ctx), "BLAKE2b state needs a stricter alignment");
// The array sizes in the function signatures are plain numbers; these checks tie them to
// libsodium's constants.
static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == 32 && crypto_aead_xchacha20poly1305_ietf_NPUBBYTES == 24 &&
              crypto_aead_xchacha20poly1305_ietf_ABYTES == 16);
static_assert(crypto_scalarmult_BYTES == 32 && crypto_scalarmult_SCALARBYTES == 32);

namespace {

// libsodium chooses its fastest implementations in sodium_init; the primitives give the same bytes
// either way. Thread-safe through the function-local static.
void ensureSodium()
{
    static const bool ready = [] {
        // sodium_init returns 1 when the library is already initialised, so only a negative result
        // counts as failure.
        if (sodium_init() < 0) {
            std::fputs("crypto: libsodium failed to initialise\n", stderr);
            std::abort();
        }
        return true;
    }();
    (void)ready;
}

// A caller fault that would otherwise hash or encrypt something else than asked.
[[noreturn]] void misuse(const char* what)
{
    std::fprintf(stderr, "crypto: %s\n", what);
    std::abort();
}

blake2b_state* stateOf(crypto_blake2b_ctx* ctx)
{
    return reinterpret_cast<blake2b_state*>(ctx->state);
}

// Runs before libb2 sees the sizes. Digest lengths 1 and 64 pass, 0 and 65 abort; a key size of 0
// is valid and means unkeyed hashing.
void checkSizes(size_t hash_size, size_t key_size)
{
    if (hash_size < 1 || hash_size > BLAKE2B_OUTBYTES)
        misuse("BLAKE2b digest length outside 1..64");
    if (key_size > BLAKE2B_KEYBYTES)
        misuse("BLAKE2b key longer than 64 bytes");
}

} // namespace

extern "C" {

void crypto_aead_lock(uint8_t* cipher_text, uint8_t mac[16], const uint8_t key[32], const uint8_t nonce[24],
                      const uint8_t* ad, size_t ad_size, const uint8_t* plain_text, size_t text_size)
{
    ensureSodium();
    // The first nullptr declines the tag length, which is fixed at 16; the second is the secret
    // nonce, which this construction does not use.
    crypto_aead_xchacha20poly1305_ietf_encrypt_detached(cipher_text, mac, nullptr, plain_text, text_size, ad, ad_size,
                                                        nullptr, nonce, key);
}

int crypto_aead_unlock(uint8_t* plain_text, const uint8_t mac[16], const uint8_t key[32], const uint8_t nonce[24],
                       const uint8_t* ad, size_t ad_size, const uint8_t* cipher_text, size_t text_size)
{
    ensureSodium();
    if (crypto_aead_xchacha20poly1305_ietf_decrypt_detached(plain_text, nullptr, cipher_text, text_size, mac, ad,
                                                            ad_size, nonce, key) != 0) {
        // Callers get zeros and no unverified text. The size test keeps memset from being called
        // for an empty message, whose pointer may be null.
        if (text_size > 0)
            std::memset(plain_text, 0, text_size);
        return -1;
    }
    return 0;
}

void crypto_blake2b_keyed_init(crypto_blake2b_ctx* ctx, size_t hash_size, const uint8_t* key, size_t key_size)
{
    checkSizes(hash_size, key_size);
    // A key size of 0 takes the plain initialisation, which lets crypto_blake2b_init and
    // crypto_blake2b share this path with a null key.
    const int result =
        key_size > 0 ? blake2b_init_key(stateOf(ctx), hash_size, key, key_size) : blake2b_init(stateOf(ctx), hash_size);
    if (result != 0)
        misuse("BLAKE2b initialisation refused");
    // Kept because crypto_blake2b_final takes no length: it reads from here how many bytes to
    // write to hash.
    ctx->hash_size = hash_size;
}

void crypto_blake2b_init(crypto_blake2b_ctx* ctx, size_t hash_size)
{
    crypto_blake2b_keyed_init(ctx, hash_size, nullptr, 0);
}

void crypto_blake2b_update(crypto_blake2b_ctx* ctx, const uint8_t* message, size_t message_size)
{
    // An empty piece leaves the hash unchanged, so message may be null when its size is 0.
    if (message_size == 0)
        return;
    if (blake2b_update(stateOf(ctx), message, message_size) != 0)
        misuse("BLAKE2b update refused");
}

void crypto_blake2b_final(crypto_blake2b_ctx* ctx, uint8_t* hash)
{
    if (blake2b_final(stateOf(ctx), hash, ctx->hash_size) != 0)
        misuse("BLAKE2b final refused");
    // Clears hash_size along with the state, so the context needs a new init before it is used
    // again.
    crypto_wipe(ctx, sizeof(*ctx));
}

void crypto_blake2b_keyed(uint8_t* hash, size_t hash_size, const uint8_t* key, size_t key_size, const uint8_t* message,
                          size_t message_size)
{
    crypto_blake2b_ctx ctx;
    crypto_blake2b_keyed_init(&ctx, hash_size, key, key_size);
    crypto_blake2b_update(&ctx, message, message_size);
    crypto_blake2b_final(&ctx, hash);
}

void crypto_blake2b(uint8_t* hash, size_t hash_size, const uint8_t* message, size_t message_size)
{
    crypto_blake2b_keyed(hash, hash_size, nullptr, 0, message, message_size);
}

void crypto_x25519(uint8_t raw_shared_secret[32], const uint8_t your_secret_key[32], const uint8_t their_public_key[32])
{
    ensureSodium();
    // libsodium refuses a low-order peer key and may leave the output unwritten; Monocypher's result
    // for such a key is all zeros, which is what callers test for.
    if (crypto_scalarmult(raw_shared_secret, your_secret_key, their_public_key) != 0)
        sodium_memzero(raw_shared_secret, 32);
}

void crypto_x25519_public_key(uint8_t public_key[32], const uint8_t secret_key[32])
{
    ensureSodium();
    // Follows the same convention as crypto_x25519: a refusal shows up as an all-zero result,
    // since there is no return code.
    if (crypto_scalarmult_base(public_key, secret_key) != 0)
        sodium_memzero(public_key, 32);
}

int crypto_verify16(const uint8_t a[16], const uint8_t b[16])
{
    return crypto_verify_16(a, b);
}

int crypto_verify32(const uint8_t a[32], const uint8_t b[32])
{
    return crypto_verify_32(a, b);
}

void crypto_wipe(void* secret, size_t size)
{
    // With size 0 the pointer is not used at all.
    if (size > 0)
        sodium_memzero(secret, size);
}

} // extern "C"
