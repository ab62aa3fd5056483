/*
 * Derives the network layer's keys, identities, codes and tags from X25519 key pairs and BLAKE2b
 * hashes. Session keys and join keys both start at computeSharedSecret, which refuses an all-zero
 * result, and then pass through labelledHash, whose label separates one purpose from another.
 * sealJoinBox and openJoinBox get their key from deriveJoinKey and their nonce from joinBoxNonce,
 * so both ends arrive at the same values. A join code is never decoded: matchJoinCode formats the
 * expected code again and compares characters.
 */
#include "GameEngine/Network/KeyDerivation.h"

#include "GameEngine/Network/KeyLabels.h"
#include "Platform/Monocypher/Monocypher.h"
#include "Platform/Os/SecureRandom.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <span>

namespace {

// One character for each 5-bit value. I, L and O are absent, so normaliseJoinCode can read them as
// digits without making two codes collide.
constexpr char JoinCodeAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
// Eight characters of 5 bits hold exactly the 40 bits of the five digest bytes; the two counts
// must change together.
constexpr std::size_t JoinCodeCharacters = 8;
constexpr std::size_t JoinCodeDigestBytes = 5;
constexpr std::size_t IdentityDigestBytes = 4;

// BLAKE2b of `size` bytes over a purpose label (with its terminating zero) and the parts in order.
template <std::size_t LabelSize>
void labelledHash(uint8_t* out, std::size_t size, const char (&label)[LabelSize],
                  std::initializer_list<std::span<const uint8_t>> parts)
{
    crypto_blake2b_ctx ctx;
    // The output size is part of BLAKE2b's starting state, so a 4-byte hash is not the beginning
    // of a 32-byte hash of the same input.
    crypto_blake2b_init(&ctx, size);
    crypto_blake2b_update(&ctx, reinterpret_cast<const uint8_t*>(label), LabelSize);
    // No lengths are hashed between the parts, so a part of variable size needs its length as a
    // part of its own, as in derivePacketKeys.
    for (std::span<const uint8_t> part : parts)
        crypto_blake2b_update(&ctx, part.data(), part.size());
    crypto_blake2b_final(&ctx, out);
}

std::span<const uint8_t> key(const uint8_t* bytes)
{
    return {bytes, KeyBytes};
}

// X25519 of the own secret key and the peer's public key into `shared`. False, with `shared` wiped,
// when the result is all zero (a peer key of low order), compared in constant time.
bool computeSharedSecret(const KeyPair& own, const uint8_t peerPublicKey[KeyBytes], uint8_t shared[KeyBytes])
{
    static constexpr uint8_t zeros[KeyBytes] = {};
    crypto_x25519(shared, own.secretKey, peerPublicKey);
    // crypto_verify32 returns 0 for equal blocks, so this branch handles the all-zero secret.
    if (crypto_verify32(shared, zeros) == 0) {
        crypto_wipe(shared, KeyBytes);
        return false;
    }
    return true;
}

// The 24-byte nonce of a join box: the caller's 8 bytes, then 16 zero bytes.
void joinBoxNonce(const uint8_t nonce[JoinBoxNonceBytes], uint8_t out[24])
{
    std::memcpy(out, nonce, JoinBoxNonceBytes);
    std::memset(out + JoinBoxNonceBytes, 0, 24 - JoinBoxNonceBytes);
}

// Reads typed text as a join code: spaces and hyphens skipped, letters upper case, I and L as 1, O as
// 0. Stores up to eight characters and returns how many there were (capped at nine, "too many").
std::size_t normaliseJoinCode(const char* text, char out[JoinCodeCharacters])
{
    std::size_t count = 0;
    // Stops after the ninth counted character, which is not stored, so `out` cannot overflow on
    // long text. "o1il-2345" gives "01112345" and a count of 8.
    for (const char* c = text; *c != '\0' && count <= JoinCodeCharacters; ++c) {
        char ch = *c;
        if (ch == ' ' || ch == '-')
            continue;
        // Comes before the substitutions so that a typed i, l or o reaches them as well.
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
        if (ch == 'I' || ch == 'L')
            ch = '1';
        else if (ch == 'O')
            ch = '0';
        if (count < JoinCodeCharacters)
            out[count] = ch;
        ++count;
    }
    return count;
}

} // namespace

KeyPair::~KeyPair()
{
    // A plain memset just before the object's lifetime ends could be optimised away; crypto_wipe
    // is made not to be.
    crypto_wipe(this, sizeof(*this));
}

bool fillRandom(void* buffer, std::size_t count)
{
    if (count == 0)
        return true;
    if (buffer == nullptr)
        return false;
    return Os::secureRandomBytes(buffer, count);
}

bool generateKeyPair(KeyPair* pair)
{
    if (pair == nullptr)
        return false;
    if (!fillRandom(pair->secretKey, KeyBytes)) {
        crypto_wipe(pair, sizeof(*pair));
        return false;
    }
    crypto_x25519_public_key(pair->publicKey, pair->secretKey);
    return true;
}

void derivePacketKeys(const uint8_t shared[KeyBytes], const uint8_t firstPublicKey[KeyBytes],
                      const uint8_t secondPublicKey[KeyBytes], const uint8_t* context, std::size_t contextLength,
                      uint8_t out[KeyBytes])
{
    // Written byte by byte, least significant first, so that peers of different byte order hash
    // the same input.
    uint8_t lengthBytes[8];
    for (std::size_t i = 0; i < sizeof(lengthBytes); ++i)
        lengthBytes[i] = uint8_t(uint64_t(contextLength) >> (8 * i));
    labelledHash(out, KeyBytes, PacketKeysLabel,
                 {key(shared), key(firstPublicKey), key(secondPublicKey), lengthBytes, {context, contextLength}});
}

void pairKeyContext(uint32_t setupSeed, int slotA, int slotB, uint8_t out[PairKeyContextBytes])
{
    for (std::size_t i = 0; i < 4; ++i)
        out[i] = uint8_t(setupSeed >> (8 * i));
    // Ordering the slots gives both peers the same context: 5 and 2 become the bytes 2, 5 from
    // either side. Each slot is cut to one byte, so only 0 to 255 stay distinct.
    out[4] = uint8_t(std::min(slotA, slotB));
    out[5] = uint8_t(std::max(slotA, slotB));
}

bool deriveSessionKeys(const KeyPair& own, const uint8_t peerPublicKey[KeyBytes], const uint8_t* context,
                       std::size_t contextLength, uint8_t out[PacketKeyPairBytes])
{
    uint8_t shared[KeyBytes];
    // `shared` needs no wipe here: it is either still unfilled or already wiped by
    // computeSharedSecret.
    if ((context == nullptr && contextLength > 0) || !computeSharedSecret(own, peerPublicKey, shared)) {
        crypto_wipe(out, PacketKeyPairBytes);
        return false;
    }
    // The two calls differ only in the order of the public keys. On the peer's side own and peer
    // trade places, so its second key equals this first one.
    derivePacketKeys(shared, own.publicKey, peerPublicKey, context, contextLength, out);
    derivePacketKeys(shared, peerPublicKey, own.publicKey, context, contextLength, out + KeyBytes);
    crypto_wipe(shared, sizeof(shared));
    return true;
}

uint32_t peerIdentityFromKey(const uint8_t publicKey[KeyBytes])
{
    uint8_t digest[IdentityDigestBytes];
    labelledHash(digest, sizeof(digest), IdentityLabel, {key(publicKey)});
    const uint32_t value = uint32_t(digest[0]) << 24 | uint32_t(digest[1]) << 16 | uint32_t(digest[2]) << 8 | digest[3];
    // The remainder folds the 32-bit digest into the range: 0xFFFFFFFF leaves 0x00FFFFFF and gives
    // 0xF0FFFFFF. Two keys can share an identity.
    return FirstPeerIdentity + value % PeerIdentityCount;
}

void formatJoinCode(const uint8_t value[KeyBytes], char out[JoinCodeLength + 1])
{
    uint8_t digest[JoinCodeDigestBytes];
    crypto_blake2b(digest, sizeof(digest), value, KeyBytes);
    uint64_t bits = 0;
    for (uint8_t byte : digest)
        bits = bits << 8 | byte;
    std::size_t length = 0;
    for (std::size_t group = 0; group < JoinCodeCharacters; ++group) {
        if (group == JoinCodeCharacters / 2)
            out[length++] = '-';
        // Takes 5 bits at a time from the top, shifting by 35 for the first group and by 0 for the
        // last. Digest bytes 08 42 10 84 21 hold the value 1 in every group and give "1111-1111".
        out[length++] = JoinCodeAlphabet[(bits >> (35 - 5 * group)) & 0x1F];
    }
    out[length] = '\0';
}

bool matchJoinCode(const char* text, const uint8_t value[KeyBytes])
{
    if (text == nullptr)
        return false;
    char typed[JoinCodeCharacters];
    // Only a count of eight means that `typed` is completely filled; with fewer characters its
    // tail is uninitialised.
    if (normaliseJoinCode(text, typed) != JoinCodeCharacters)
        return false;
    char code[JoinCodeLength + 1];
    formatJoinCode(value, code);
    // Advances only past characters other than the hyphen, of which the code has eight, so it
    // stays inside `typed`.
    std::size_t next = 0;
    for (char expected : std::string_view(code)) {
        if (expected == '-')
            continue;
        if (typed[next++] != expected)
            return false;
    }
    return true;
}

bool isJoinCodeForm(const char* text)
{
    if (text == nullptr)
        return false;
    char typed[JoinCodeCharacters];
    if (normaliseJoinCode(text, typed) != JoinCodeCharacters)
        return false;
    for (char ch : typed) {
        // strchr also finds the terminating zero of the alphabet, so a zero character has to be
        // refused separately. Characters that normaliseJoinCode passes through, such as U or
        // punctuation, fail here.
        if (ch == '\0' || std::strchr(JoinCodeAlphabet, ch) == nullptr)
            return false;
    }
    return true;
}

bool deriveJoinKey(const KeyPair& own, const uint8_t peerPublicKey[KeyBytes], const uint8_t senderPublicKey[KeyBytes],
                   const uint8_t recipientPublicKey[KeyBytes], uint8_t out[KeyBytes])
{
    uint8_t shared[KeyBytes];
    if (!computeSharedSecret(own, peerPublicKey, shared)) {
        crypto_wipe(out, KeyBytes);
        return false;
    }
    // Own and peer differ between the two sides, sender and recipient do not; hashing the latter
    // pair gives both sides one key.
    labelledHash(out, KeyBytes, JoinLabel, {key(shared), key(senderPublicKey), key(recipientPublicKey)});
    crypto_wipe(shared, sizeof(shared));
    return true;
}

bool sealJoinBox(const KeyPair& own, const uint8_t recipientPublicKey[KeyBytes], const uint8_t nonce[JoinBoxNonceBytes],
                 const uint8_t* plaintext, std::size_t length, std::vector<uint8_t>& out)
{
    if (plaintext == nullptr && length > 0)
        return false;
    // The key is the same for every box between two key pairs, so only the nonce separates their
    // key streams.
    uint8_t key[KeyBytes];
    if (!deriveJoinKey(own, recipientPublicKey, own.publicKey, recipientPublicKey, key))
        return false;
    uint8_t fullNonce[24];
    joinBoxNonce(nonce, fullNonce);
    // The resize may move the storage, so `plaintext` must not point into `out`.
    out.resize(length + JoinBoxTagBytes);
    crypto_aead_lock(out.data() + JoinBoxTagBytes, out.data(), key, fullNonce, nullptr, 0, plaintext, length);
    crypto_wipe(key, sizeof(key));
    return true;
}

bool openJoinBox(const KeyPair& own, const uint8_t senderPublicKey[KeyBytes], const uint8_t nonce[JoinBoxNonceBytes],
                 const uint8_t* box, std::size_t length, std::vector<uint8_t>& out)
{
    if (box == nullptr || length < JoinBoxTagBytes)
        return false;
    uint8_t key[KeyBytes];
    if (!deriveJoinKey(own, senderPublicKey, senderPublicKey, own.publicKey, key))
        return false;
    uint8_t fullNonce[24];
    joinBoxNonce(nonce, fullNonce);
    // A box of exactly 16 bytes is an empty message whose tag is still checked. Success then
    // leaves `out` empty too, so only the return value tells the outcome.
    const std::size_t plainLength = length - JoinBoxTagBytes;
    out.resize(plainLength);
    const int result =
        crypto_aead_unlock(out.data(), box, key, fullNonce, nullptr, 0, box + JoinBoxTagBytes, plainLength);
    crypto_wipe(key, sizeof(key));
    if (result != 0) {
        out.clear();
        return false;
    }
    return true;
}

void addressTag(const uint8_t key[KeyBytes], uint64_t gameId, const uint8_t publicKey[KeyBytes],
                const uint8_t nonce[JoinBoxNonceBytes], const WireAddress& address, uint8_t out[AddressTagBytes])
{
    // Every field has a fixed size, 8 + 32 + 8 + 1 + 16 + 2 = 67 bytes, so the message is
    // unambiguous without lengths.
    uint8_t message[8 + KeyBytes + JoinBoxNonceBytes + 1 + 16 + 2];
    ByteWriter writer(message, sizeof(message));
    writer.putU64(gameId);
    writer.putBytes(publicKey, KeyBytes);
    writer.putBytes(nonce, JoinBoxNonceBytes);
    writer.putU8(address.kind);
    writer.putBytes(address.address, sizeof(address.address));
    writer.putU16(address.port);
    crypto_blake2b_keyed(out, AddressTagBytes, key, KeyBytes, message, writer.length());
}

bool tagsEqual(const uint8_t a[AddressTagBytes], const uint8_t b[AddressTagBytes])
{
    // crypto_verify16 reads 16 bytes from each side, which ties it to the value of
    // AddressTagBytes.
    return crypto_verify16(a, b) == 0;
}

void deriveRelayToken(const uint8_t secret[RelaySecretBytes], uint8_t out[RelayTokenBytes])
{
    labelledHash(out, RelayTokenBytes, RelayTokenLabel, {{secret, RelaySecretBytes}});
}
