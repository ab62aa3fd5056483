// Derivations against a recomputation with libsodium from the documented byte layouts. The label
// texts are spelled out here on purpose: a changed label breaks play with every other build.
#include "GameEngine/Network/KeyDerivation.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Key = std::array<uint8_t, 32>;

// Each label is hashed ahead of its inputs. Packet keys and join keys both start from the same
// kind of shared secret, and the label is what keeps their results apart.
constexpr char PacketKeysText[] = "orv.net.packet-keys.v1";
constexpr char IdentityText[] = "orv.net.identity";
constexpr char JoinText[] = "orv.net.join";
constexpr char RelayTokenText[] = "orv.net.relay-token";

// BLAKE2b over the concatenated parts, computed by libsodium.
Bytes referenceHash(std::size_t size, std::initializer_list<Bytes> parts, const Bytes& key = {})
{
    // The parts run together without separators, so the hash does not show where one ends and the
    // next begins. Fixed-size parts need no more than that; the variable session context gets its
    // length hashed in front. BLAKE2b also mixes the output size into its start state, so a
    // 16-byte result is not the first half of a 32-byte one and `size` has to match exactly.
    crypto_generichash_state state;
    crypto_generichash_init(&state, key.empty() ? nullptr : key.data(), key.size(), size);
    for (const Bytes& part : parts)
        crypto_generichash_update(&state, part.data(), part.size());
    Bytes out(size);
    crypto_generichash_final(&state, out.data(), size);
    return out;
}

// A label with its terminating zero byte, as it is hashed.
Bytes label(const char* text)
{
    // The + 1 takes in the terminator, so no label can be the beginning of another one.
    return Bytes(text, text + std::strlen(text) + 1);
}

Bytes bytesOf(const uint8_t* data, std::size_t size)
{
    return Bytes(data, data + size);
}

Bytes littleEndian64(uint64_t value)
{
    // Built by shifts, so the layout does not depend on the machine's byte order: 6 becomes 06
    // followed by seven zero bytes.
    Bytes out(8);
    for (int i = 0; i < 8; ++i)
        out[i] = uint8_t(value >> (8 * i));
    return out;
}

Bytes referenceShared(const KeyPair& own, const uint8_t* peerPublic)
{
    // This is the raw X25519 result, which is the same from either side. It is never used as a key
    // directly, only as one hashed part.
    Bytes shared(32);
    EXPECT_EQ(0, crypto_scalarmult(shared.data(), own.secretKey, peerPublic));
    return shared;
}

KeyPair makePair()
{
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns one.
    KeyPair pair;
    EXPECT_TRUE(generateKeyPair(&pair));
    return pair;
}

class KeyDerivationTest : public testing::Test {
protected:
    // Runs before the first fixture is built, so libsodium is ready when the pairs below are made.
    // sodium_init returns 1 if it was already initialised, hence >= 0.
    static void SetUpTestSuite() { ASSERT_GE(sodium_init(), 0); }

    // googletest builds a new fixture for each test, so the pairs differ between tests and runs.
    // Expected values therefore have to be recomputed and cannot be written down as constants.
    KeyPair a = makePair();
    KeyPair b = makePair();
    const uint8_t zeroKey[32] = {};
};

TEST_F(KeyDerivationTest, KeyPairAndRandomBytes)
{
    uint8_t expected[32];
    ASSERT_EQ(0, crypto_scalarmult_base(expected, a.secretKey));
    EXPECT_EQ(bytesOf(a.publicKey, 32), bytesOf(expected, 32));
    EXPECT_NE(bytesOf(a.secretKey, 32), bytesOf(b.secretKey, 32));
    EXPECT_FALSE(generateKeyPair(nullptr));

    // A null buffer is accepted only when no bytes are asked for.
    EXPECT_TRUE(fillRandom(nullptr, 0));
    EXPECT_FALSE(fillRandom(nullptr, 1));
    Bytes buffer(64, 0);
    EXPECT_TRUE(fillRandom(buffer.data(), buffer.size()));
    EXPECT_NE(buffer, Bytes(64, 0));
}

TEST_F(KeyDerivationTest, SessionKeysEqualTheHashLayoutAndSwapBetweenSides)
{
    // The six context bytes are opaque to the derivation. Both sides must pass the same ones, and
    // their count appears as littleEndian64(6) in the expected hashes.
    const uint8_t context[6] = {0x78, 0x56, 0x34, 0x12, 2, 5};
    uint8_t keysA[64], keysB[64];
    ASSERT_TRUE(deriveSessionKeys(a, b.publicKey, context, sizeof(context), keysA));
    ASSERT_TRUE(deriveSessionKeys(b, a.publicKey, context, sizeof(context), keysB));

    const Bytes shared = referenceShared(a, b.publicKey);
    const Bytes ctx(context, context + sizeof(context));
    // The first half of the output is the sending key, with the own public key hashed before the
    // peer's. The receiving key reverses the two, so what a sends with is what b receives with,
    // and neither side needs to be told which role it has.
    const Bytes send = referenceHash(32, {label(PacketKeysText), shared, bytesOf(a.publicKey, 32),
                                          bytesOf(b.publicKey, 32), littleEndian64(6), ctx});
    const Bytes receive = referenceHash(32, {label(PacketKeysText), shared, bytesOf(b.publicKey, 32),
                                             bytesOf(a.publicKey, 32), littleEndian64(6), ctx});
    EXPECT_EQ(bytesOf(keysA, 32), send);
    EXPECT_EQ(bytesOf(keysA + 32, 32), receive);
    EXPECT_EQ(bytesOf(keysA, 32), bytesOf(keysB + 32, 32));
    EXPECT_EQ(bytesOf(keysA + 32, 32), bytesOf(keysB, 32));

    // Another context matches no half on either side.
    const uint8_t otherContext[6] = {0x78, 0x56, 0x34, 0x12, 2, 6};
    uint8_t otherA[64];
    ASSERT_TRUE(deriveSessionKeys(a, b.publicKey, otherContext, sizeof(otherContext), otherA));
    // Only the last context byte differs, 5 against 6, and the length is the same. Comparing with
    // all four halves also rules out a match with the directions swapped.
    for (const uint8_t* half : {keysA, keysA + 32, keysB, keysB + 32}) {
        EXPECT_NE(bytesOf(otherA, 32), bytesOf(half, 32));
        EXPECT_NE(bytesOf(otherA + 32, 32), bytesOf(half, 32));
    }
}

TEST_F(KeyDerivationTest, EmptyContextStillHashesItsLength)
{
    uint8_t keys[64], keysNull[64];
    // With no context, eight zero bytes of length are still hashed. A null pointer of length 0
    // must give the same keys as a real pointer of length 0.
    ASSERT_TRUE(deriveSessionKeys(a, b.publicKey, zeroKey, 0, keys));
    ASSERT_TRUE(deriveSessionKeys(a, b.publicKey, nullptr, 0, keysNull));
    const Bytes expected = referenceHash(32, {label(PacketKeysText), referenceShared(a, b.publicKey),
                                              bytesOf(a.publicKey, 32), bytesOf(b.publicKey, 32), littleEndian64(0)});
    EXPECT_EQ(bytesOf(keys, 32), expected);
    EXPECT_EQ(bytesOf(keysNull, 64), bytesOf(keys, 64));

    uint8_t refused[64];
    // The 0xAA fill proves that a refused call clears all 64 bytes itself, so a caller who ignores
    // the result holds no stale key material.
    std::memset(refused, 0xAA, sizeof(refused));
    EXPECT_FALSE(deriveSessionKeys(a, b.publicKey, nullptr, 1, refused));
    EXPECT_EQ(bytesOf(refused, 64), Bytes(64, 0));
}

TEST_F(KeyDerivationTest, LowOrderPeerKeyDerivesNothing)
{
    // The two kinds of output fail differently. The fixed key buffers are overwritten with zeros,
    // while the vectors for the box and the opened text keep what they held, because the key
    // derivation fails before either is touched.
    uint8_t sessionKeys[64], joinKey[32];
    std::memset(sessionKeys, 0xAA, sizeof(sessionKeys));
    std::memset(joinKey, 0xAA, sizeof(joinKey));
    EXPECT_FALSE(deriveSessionKeys(a, zeroKey, nullptr, 0, sessionKeys));
    EXPECT_EQ(bytesOf(sessionKeys, 64), Bytes(64, 0));
    EXPECT_FALSE(deriveJoinKey(a, zeroKey, a.publicKey, zeroKey, joinKey));
    EXPECT_EQ(bytesOf(joinKey, 32), Bytes(32, 0));

    const uint8_t nonce[8] = {1};
    const Bytes plain = {1, 2, 3};
    Bytes box = {9, 9}, opened = {7};
    EXPECT_FALSE(sealJoinBox(a, zeroKey, nonce, plain.data(), plain.size(), box));
    EXPECT_EQ(box, (Bytes{9, 9}));
    const Bytes someBox(20, 1);
    EXPECT_FALSE(openJoinBox(a, zeroKey, nonce, someBox.data(), someBox.size(), opened));
    EXPECT_EQ(opened, Bytes{7});
}

TEST_F(KeyDerivationTest, IdentityEqualsTheHashLayoutAndStaysInRange)
{
    // The 4-byte digest is read with its first byte highest, then folded into the range. The
    // largest remainder is 0xEFFFFFF, which gives 0xFEFFFFFF; a digest of 0xF0000001 leaves 1 and
    // gives 0xF0000001.
    const Bytes digest = referenceHash(4, {label(IdentityText), bytesOf(a.publicKey, 32)});
    const uint32_t v = uint32_t(digest[0]) << 24 | uint32_t(digest[1]) << 16 | uint32_t(digest[2]) << 8 | digest[3];
    EXPECT_EQ(peerIdentityFromKey(a.publicKey), 0xF0000000u + v % 0xF000000u);

    // Any 32 bytes will do here, since the identity is only a hash of them. The loop checks the
    // bounds, not the values.
    uint8_t key[32];
    for (int i = 0; i < 10000; ++i) {
        ASSERT_TRUE(fillRandom(key, sizeof(key)));
        const uint32_t identity = peerIdentityFromKey(key);
        ASSERT_GE(identity, 0xF0000000u);
        ASSERT_LE(identity, 0xFEFFFFFFu);
    }
}

// The join code of a value, recomputed from the 5-byte digest.
std::string referenceJoinCode(const uint8_t* value)
{
    // Five bytes are 40 bits, exactly eight characters of five bits each, so nothing is padded.
    // Unlike the other hashes, this one has no label.
    const Bytes digest = referenceHash(5, {bytesOf(value, 32)});
    uint64_t bits = 0;
    for (uint8_t byte : digest)
        bits = bits << 8 | byte;
    std::string code;
    for (int group = 0; group < 8; ++group) {
        if (group == 4)
            code += '-';
        // Group 0 takes the top five bits (shift 35) and group 7 the lowest (shift 0). The
        // alphabet leaves out I, L, O and U, so 17 is H but 18 is J.
        code += "0123456789ABCDEFGHJKMNPQRSTVWXYZ"[(bits >> (35 - 5 * group)) & 31];
    }
    return code;
}

TEST_F(KeyDerivationTest, JoinCodeEqualsTheHashLayout)
{
    for (int i = 0; i < 20; ++i) {
        const KeyPair host = makePair();
        // Eight characters, the hyphen and the terminator. The 'x' fill makes sure the terminator
        // was written by formatJoinCode.
        char code[10];
        std::memset(code, 'x', sizeof(code));
        formatJoinCode(host.publicKey, code);
        EXPECT_EQ(std::string(code), referenceJoinCode(host.publicKey));
        EXPECT_TRUE(matchJoinCode(code, host.publicKey));
        EXPECT_TRUE(isJoinCodeForm(code));
    }
}

// A value whose code holds both a 1 and a 0, so the I/L/O readings can be typed.
Key keyWithOneAndZeroInCode(std::string& code)
{
    Key value{};
    // Counts up in the first four bytes instead of drawing random values, so a failure can be
    // repeated with the same code.
    for (uint32_t i = 0;; ++i) {
        std::memcpy(value.data(), &i, sizeof(i));
        code = referenceJoinCode(value.data());
        if (code.find('1') != std::string::npos && code.find('0') != std::string::npos)
            return value;
    }
}

TEST_F(KeyDerivationTest, TypedJoinCodesMatchInTheirVariants)
{
    std::string code;
    const Key value = keyWithOneAndZeroInCode(code);
    // Index 4 is the hyphen, so this joins the two halves without it.
    const std::string bare = code.substr(0, 4) + code.substr(5);
    std::string lower = code;
    for (char& c : lower)
        c = char(std::tolower(c));
    std::string hyphens;
    for (char c : bare)
        hyphens += std::string(1, c) + "-";
    std::string letters = code, lettersL = code;
    for (std::size_t i = 0; i < code.size(); ++i) {
        if (code[i] == '1') {
            letters[i] = 'I';
            lettersL[i] = 'l';
        } else if (code[i] == '0') {
            letters[i] = 'o';
            lettersL[i] = 'O';
        }
    }
    // Still a well-formed code, so it can only be refused because its value differs.
    std::string changed = code;
    changed[0] = changed[0] == 'A' ? 'B' : 'A';

    struct Case {
        std::string typed;
        bool matches;
    };
    // Case, spaces and hyphens do not matter wherever they stand, but the number of characters
    // does. The code with its last character doubled shows that extra input is refused rather than
    // cut off.
    const Case cases[] = {
        {code, true},
        {lower, true},
        {bare, true},
        {code.substr(0, 4) + " " + code.substr(5), true},
        {hyphens, true},
        {" " + code + " ", true},
        {letters, true},
        {lettersL, true},
        {code.substr(0, 8), false},  // last character missing
        {code + code.back(), false}, // one character more
        {changed, false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(matchJoinCode(c.typed.c_str(), value.data()), c.matches);
    }
    EXPECT_FALSE(matchJoinCode(nullptr, value.data()));
}

TEST(JoinCodeForm, EightCharactersOfTheAlphabet)
{
    struct Case {
        const char* typed;
        bool valid;
    };
    // No value is involved, only the form. "ilo0-1zzz" passes because i and l read as 1 and o as
    // 0, whereas u has no reading and an underscore is not a separator.
    for (const Case& c :
         {Case{"abcd-efgh", true}, Case{"ABCDEFGH", true}, Case{"ilo0-1zzz", true}, Case{"a b c d e f g h", true},
          Case{"abcd-efgu", false}, Case{"U", false}, Case{"abcd-efguabcd", false}, Case{"abcd-efg", false},
          Case{"abcd-efghj", false}, Case{"abcd_efgh", false}, Case{"", false}, Case{nullptr, false}}) {
        SCOPED_TRACE(c.typed ? c.typed : "(null)");
        EXPECT_EQ(isJoinCodeForm(c.typed), c.valid);
    }
}

TEST_F(KeyDerivationTest, JoinBoxEqualsTheKeyLayoutAndOpensOnTheOtherSide)
{
    // a joins b: both sides hash joiner then host.
    uint8_t keyA[32], keyB[32];
    // The last two keys are in a fixed order, joiner then host, whichever side calls. Both sides
    // therefore get one common key, unlike the session keys with their two directions.
    ASSERT_TRUE(deriveJoinKey(a, b.publicKey, a.publicKey, b.publicKey, keyA));
    ASSERT_TRUE(deriveJoinKey(b, a.publicKey, a.publicKey, b.publicKey, keyB));
    const Bytes expectedKey = referenceHash(
        32, {label(JoinText), referenceShared(a, b.publicKey), bytesOf(a.publicKey, 32), bytesOf(b.publicKey, 32)});
    EXPECT_EQ(bytesOf(keyA, 32), expectedKey);
    EXPECT_EQ(bytesOf(keyB, 32), expectedKey);

    const uint8_t nonce[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The zero byte in the text shows that the length counts and not a terminator.
    const Bytes plain = {'j', 'o', 'i', 'n', 0, 255};
    Bytes box;
    ASSERT_TRUE(sealJoinBox(a, b.publicKey, nonce, plain.data(), plain.size(), box));
    // The cipher takes a 24-byte nonce. The 8 given bytes come first and the other 16 are zero.
    uint8_t fullNonce[24] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The 16-byte tag stands in front of the ciphertext, so these 6 bytes of text make a box of
    // 22.
    Bytes expected(16 + plain.size());
    crypto_aead_xchacha20poly1305_ietf_encrypt_detached(expected.data() + 16, expected.data(), nullptr, plain.data(),
                                                        plain.size(), nullptr, 0, nullptr, fullNonce,
                                                        expectedKey.data());
    EXPECT_EQ(box, expected);

    Bytes opened;
    ASSERT_TRUE(openJoinBox(b, a.publicKey, nonce, box.data(), box.size(), opened));
    EXPECT_EQ(opened, plain);

    // A wrong tag empties the output; another nonce fails too.
    box[0] ^= 1;
    opened = {5, 5};
    EXPECT_FALSE(openJoinBox(b, a.publicKey, nonce, box.data(), box.size(), opened));
    EXPECT_TRUE(opened.empty());
    // Flipping the same bit again restores the box, so the next failure comes from the nonce
    // alone.
    box[0] ^= 1;
    const uint8_t otherNonce[8] = {1, 2, 3, 4, 5, 6, 7, 9};
    EXPECT_FALSE(openJoinBox(b, a.publicKey, otherNonce, box.data(), box.size(), opened));
}

TEST_F(KeyDerivationTest, JoinBoxSizes)
{
    const uint8_t nonce[8] = {};
    Bytes box;
    // An empty text is allowed, even as a null pointer, and its box is just the tag.
    ASSERT_TRUE(sealJoinBox(a, b.publicKey, nonce, nullptr, 0, box));
    ASSERT_EQ(box.size(), 16u);
    Bytes opened = {1};
    EXPECT_TRUE(openJoinBox(b, a.publicKey, nonce, box.data(), box.size(), opened));
    EXPECT_TRUE(opened.empty());

    opened = {1};
    // 15 bytes cannot hold a tag, and a null box has no bytes to read. Both are refused before the
    // output is touched, whereas a box that fails its tag check empties it.
    EXPECT_FALSE(openJoinBox(b, a.publicKey, nonce, box.data(), 15, opened));
    EXPECT_FALSE(openJoinBox(b, a.publicKey, nonce, nullptr, 16, opened));
    EXPECT_EQ(opened, Bytes{1}); // untouched
    EXPECT_FALSE(sealJoinBox(a, b.publicKey, nonce, nullptr, 1, box));
}

TEST_F(KeyDerivationTest, AddressTagEqualsKeyedHashOfTheLayout)
{
    Bytes key(32);
    ASSERT_TRUE(fillRandom(key.data(), key.size()));
    const uint8_t nonce[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    WireAddress address = makeIPv4WireAddress(0xC0A8010A, 0xBEEF);
    address.address[12] = 0x55; // every one of the 16 address bytes is hashed
    const uint64_t gameId = 0x1122334455667788ull;

    uint8_t tag[16];
    addressTag(key.data(), gameId, a.publicKey, nonce, address, tag);
    // Written out byte by byte: 8 for the game id, 32 for the public key, 8 for the nonce, 1 for
    // the kind, 16 for the address and 2 for the port make 67. The port goes low byte first, so
    // 0xBEEF is EF BE. Here the secret enters as the BLAKE2b key and not as part of the message.
    const Bytes message = [&] {
        Bytes m = littleEndian64(gameId);
        m.insert(m.end(), a.publicKey, a.publicKey + 32);
        m.insert(m.end(), nonce, nonce + 8);
        m.push_back(address.kind);
        m.insert(m.end(), address.address, address.address + 16);
        m.push_back(0xEF);
        m.push_back(0xBE);
        return m;
    }();
    ASSERT_EQ(message.size(), 67u);
    EXPECT_EQ(bytesOf(tag, 16), referenceHash(16, {message}, key));

    uint8_t same[16], moved[16];
    addressTag(key.data(), gameId, a.publicKey, nonce, address, same);
    EXPECT_TRUE(tagsEqual(tag, same));
    // One changed port bit must give another tag, which ties the tag to the exact address and
    // port.
    address.port ^= 1;
    addressTag(key.data(), gameId, a.publicKey, nonce, address, moved);
    EXPECT_FALSE(tagsEqual(tag, moved));
    // Changes one byte at a time and puts it back, so a comparison that skipped any of the 16
    // positions would fail at that index.
    for (int i = 0; i < 16; ++i) {
        same[i] ^= 0x80;
        EXPECT_FALSE(tagsEqual(tag, same)) << i;
        same[i] ^= 0x80;
    }
}

TEST(RelayToken, EqualsTheHashOfLabelAndSecret)
{
    const uint8_t secret[16] = {0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    uint8_t token[16];
    // The token depends on nothing but the label and the secret, so everyone who holds the secret
    // computes the same one. It is hashed at a size of 16, not cut from a longer digest.
    deriveRelayToken(secret, token);
    EXPECT_EQ(bytesOf(token, 16), referenceHash(16, {label(RelayTokenText), bytesOf(secret, 16)}));
}

} // namespace
