// Every facade function against libsodium's own computation of the same primitive: the outputs must
// be byte-identical, since peers built on other implementations read them.
#include "Platform/Monocypher/Monocypher.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// Repeatable filler: byte i is seed + 31 * i modulo 256, so seed 1 gives 1, 32, 63 and so on.
// Because 31 is odd, the values repeat only after 256 bytes.
std::vector<uint8_t> patternBytes(std::size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(seed + i * 31);
    return bytes;
}

class MonocypherTest : public testing::Test {
protected:
    // sodium_init returns 0 at first and 1 when it has already run, so only a negative result is a
    // failure. It has to come before the other libsodium calls in the suite.
    static void SetUpTestSuite() { ASSERT_GE(sodium_init(), 0); }
};

TEST_F(MonocypherTest, AeadLockEqualsXChaCha20Poly1305AndUnlocks)
{
    const std::vector<uint8_t> key = patternBytes(32, 1), nonce = patternBytes(24, 2), ad = patternBytes(12, 3);
    // Covers empty and one-byte texts, then two that end in a partial 64-byte ChaCha20 block: 476
    // is 7 * 64 + 28 and 1030 is 16 * 64 + 6.
    for (std::size_t size : {0u, 1u, 476u, 1030u}) {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> plain = patternBytes(size, 4);
        // The spare byte gives data() something to point at when size is 0. It stays zero in both
        // vectors, so comparing them whole also catches a write one byte past the text.
        std::vector<uint8_t> cipher(size + 1), expected(size + 1);
        uint8_t mac[16], expectedMac[16];
        crypto_aead_lock(cipher.data(), mac, key.data(), nonce.data(), ad.data(), ad.size(), plain.data(), size);
        // libsodium takes the nonce and key last. The null arguments are the optional tag length
        // output and a secret nonce this construction does not use.
        crypto_aead_xchacha20poly1305_ietf_encrypt_detached(expected.data(), expectedMac, nullptr, plain.data(), size,
                                                            ad.data(), ad.size(), nullptr, nonce.data(), key.data());
        EXPECT_EQ(cipher, expected);
        EXPECT_EQ(0, std::memcmp(mac, expectedMac, 16));

        std::vector<uint8_t> opened(size + 1);
        ASSERT_EQ(0, crypto_aead_unlock(opened.data(), mac, key.data(), nonce.data(), ad.data(), ad.size(),
                                        cipher.data(), size));
        // opened is one byte longer than the text, so only the plaintext's own length is compared.
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), opened.begin()));

        // In place, as the sealed datagrams use it.
        std::vector<uint8_t> inPlace = plain;
        // Appends the same zero byte that expected carries at its end; without it the vectors
        // would differ in size.
        inPlace.resize(size + 1);
        crypto_aead_lock(inPlace.data(), mac, key.data(), nonce.data(), ad.data(), ad.size(), inPlace.data(), size);
        EXPECT_EQ(inPlace, expected);
    }
}

TEST_F(MonocypherTest, AeadUnlockRefusesAChangedTagAdOrTextAndZeroFills)
{
    const std::vector<uint8_t> key = patternBytes(32, 1), nonce = patternBytes(24, 2), plain = patternBytes(40, 4);
    std::vector<uint8_t> ad = patternBytes(12, 3), cipher(40);
    uint8_t mac[16];
    crypto_aead_lock(cipher.data(), mac, key.data(), nonce.data(), ad.data(), ad.size(), plain.data(), plain.size());

    struct Case {
        const char* name;
        uint8_t* byte;
    };
    // Each case points into the live tag, associated data or ciphertext. One bit is flipped before
    // the unlock and flipped back after it, so the next case starts from valid input again.
    for (const Case& change : {Case{"tag", &mac[15]}, Case{"ad", &ad[0]}, Case{"text", &cipher[20]}}) {
        SCOPED_TRACE(change.name);
        *change.byte ^= 0x01;
        // Prefilled with a non-zero value, so the zeros expected below can only have been written
        // by the failing unlock.
        std::vector<uint8_t> out(40, 0xAA);
        EXPECT_EQ(-1, crypto_aead_unlock(out.data(), mac, key.data(), nonce.data(), ad.data(), ad.size(), cipher.data(),
                                         cipher.size()));
        EXPECT_EQ(out, std::vector<uint8_t>(40, 0));
        *change.byte ^= 0x01;
    }
}

TEST_F(MonocypherTest, Blake2bEqualsGenericHashAtEveryLength)
{
    // crypto_generichash computes every length from 1 to 64 (its documented minimum is 16).
    const std::vector<uint8_t> message = patternBytes(300, 5), key = patternBytes(64, 6);
    // BLAKE2b mixes the output length into its starting state, so a short hash is not the front of
    // a longer one and each length needs its own comparison.
    for (std::size_t size = 1; size <= 64; ++size) {
        SCOPED_TRACE(size);
        // Both arrays start as zeros and are compared over all 64 bytes, so a write beyond the
        // requested size shows up as well.
        std::array<uint8_t, 64> hash{}, expected{};
        crypto_blake2b(hash.data(), size, message.data(), message.size());
        ASSERT_EQ(0, crypto_generichash(expected.data(), size, message.data(), message.size(), nullptr, 0));
        EXPECT_EQ(hash, expected);

        for (std::size_t keySize : {std::size_t(16), std::size_t(32), std::size_t(64)}) {
            crypto_blake2b_keyed(hash.data(), size, key.data(), keySize, message.data(), message.size());
            ASSERT_EQ(0,
                      crypto_generichash(expected.data(), size, message.data(), message.size(), key.data(), keySize));
            EXPECT_EQ(hash, expected) << "key of " << keySize;
        }
    }
}

TEST_F(MonocypherTest, IncrementalBlake2bEqualsOneShotAcrossBlockBoundaries)
{
    const std::vector<uint8_t> message = patternBytes(400, 7), key = patternBytes(32, 8);
    // BLAKE2b works on 128-byte blocks, so the cuts fall just before, on and just after a block
    // edge. Cuts 0 and 400 make one of the two updates empty.
    for (std::size_t cut : {0u, 1u, 127u, 128u, 129u, 256u, 400u}) {
        SCOPED_TRACE(cut);
        uint8_t hash[32], expected[32];
        crypto_blake2b_ctx ctx;
        crypto_blake2b_keyed_init(&ctx, 32, key.data(), key.size());
        crypto_blake2b_update(&ctx, message.data(), cut);
        crypto_blake2b_update(&ctx, message.data() + cut, message.size() - cut);
        crypto_blake2b_final(&ctx, hash);
        ASSERT_EQ(0, crypto_generichash(expected, 32, message.data(), message.size(), key.data(), key.size()));
        EXPECT_EQ(0, std::memcmp(hash, expected, 32));

        // The same context is started afresh, now without a key and with a 4-byte output. Only the
        // first 4 bytes of hash are compared, as the rest still belongs to the 32-byte result.
        crypto_blake2b_init(&ctx, 4);
        crypto_blake2b_update(&ctx, message.data(), cut);
        crypto_blake2b_update(&ctx, message.data() + cut, message.size() - cut);
        crypto_blake2b_final(&ctx, hash);
        ASSERT_EQ(0, crypto_generichash(expected, 4, message.data(), message.size(), nullptr, 0));
        EXPECT_EQ(0, std::memcmp(hash, expected, 4));
    }
}

TEST_F(MonocypherTest, X25519EqualsScalarMultAndAgrees)
{
    const std::vector<uint8_t> secretA = patternBytes(32, 9), secretB = patternBytes(32, 10);
    uint8_t publicA[32], publicB[32], expected[32];
    // X25519 clamps the secret scalar itself, so arbitrary pattern bytes serve as secret keys.
    crypto_x25519_public_key(publicA, secretA.data());
    crypto_x25519_public_key(publicB, secretB.data());
    ASSERT_EQ(0, crypto_scalarmult_base(expected, secretA.data()));
    EXPECT_EQ(0, std::memcmp(publicA, expected, 32));

    uint8_t sharedA[32], sharedB[32];
    // Each side combines its own secret with the other's public key, and both must reach the same
    // shared value.
    crypto_x25519(sharedA, secretA.data(), publicB);
    crypto_x25519(sharedB, secretB.data(), publicA);
    ASSERT_EQ(0, crypto_scalarmult(expected, secretA.data(), publicB));
    EXPECT_EQ(0, std::memcmp(sharedA, expected, 32));
    EXPECT_EQ(0, std::memcmp(sharedA, sharedB, 32));
}

TEST_F(MonocypherTest, X25519WithALowOrderKeyWritesZeros)
{
    // The zero point and the point of order 2 (u = 1): libsodium refuses both.
    const std::vector<uint8_t> secret = patternBytes(32, 11);
    // Coordinates are little-endian, so a first byte of 1 followed by zeros encodes u = 1.
    const uint8_t zero[32] = {}, one[32] = {1};
    for (const uint8_t* peer : {+zero, +one}) {
        uint8_t shared[32];
        // As the buffer starts non-zero, a call that returned without writing the result would
        // fail the check.
        std::memset(shared, 0xAA, sizeof(shared));
        crypto_x25519(shared, secret.data(), peer);
        EXPECT_EQ(std::vector<uint8_t>(shared, shared + 32), std::vector<uint8_t>(32, 0));
    }
}

TEST_F(MonocypherTest, VerifyComparesEveryByteAndWipeClears)
{
    std::vector<uint8_t> a = patternBytes(32, 12), b = a;
    EXPECT_EQ(0, crypto_verify16(a.data(), b.data()));
    EXPECT_EQ(0, crypto_verify32(a.data(), b.data()));
    // Exactly one byte differs per round. Bytes 16 to 31 lie outside what crypto_verify16 reads,
    // so at i = 20 it still returns 0 while crypto_verify32 returns -1.
    for (std::size_t i = 0; i < 32; ++i) {
        b[i] ^= 0x80;
        EXPECT_EQ(i < 16 ? -1 : 0, crypto_verify16(a.data(), b.data())) << i;
        EXPECT_EQ(-1, crypto_verify32(a.data(), b.data())) << i;
        b[i] ^= 0x80;
    }
    crypto_wipe(a.data(), a.size());
    EXPECT_EQ(a, std::vector<uint8_t>(32, 0));
    // A null pointer with length 0 must be accepted as nothing to wipe.
    crypto_wipe(nullptr, 0);
}

} // namespace
