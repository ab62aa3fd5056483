/*
 * Encrypts and authenticates datagrams with one key per direction and refuses those that are
 * malformed, forged or repeated. Installing keys starts a session's counters afresh; sealing then
 * gives each packet the next counter, which travels in the header and forms the nonce, and opening
 * checks it against a sliding window of counters already received. Retired keys are remembered as
 * fingerprints in one list for the whole process, guarded by a mutex. The sessions themselves are
 * not locked, so a caller must not use one from two threads at once.
 */
#include "GameEngine/Network/PacketSession.h"

#include "Platform/Monocypher/Monocypher.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

namespace {

constexpr std::size_t NonceBytes = 24;

// Writes the counter in little-endian order and fills the rest with zeros, so 258 becomes 2, 1, 0
// and so on. The nonce is unique only as long as a counter is not used twice under the same key.
void counterNonce(uint64_t counter, uint8_t nonce[NonceBytes])
{
    for (std::size_t i = 0; i < 8; ++i)
        nonce[i] = uint8_t(counter >> (8 * i));
    std::memset(nonce + 8, 0, NonceBytes - 8);
}

// Reads the byte order that sealPacket writes, independent of the machine's own.
uint64_t readCounter(const uint8_t* bytes)
{
    uint64_t counter = 0;
    for (std::size_t i = 0; i < 8; ++i)
        counter |= uint64_t(bytes[i]) << (8 * i);
    return counter;
}

void count(uint64_t& statistic, bool quiet)
{
    if (!quiet)
        ++statistic;
}

// Fingerprints of retired keys, sorted: BLAKE2b-64 keyed with a fixed label, so the list says
// nothing useful about the keys themselves. A sorted vector grows by whole blocks, so retiring keys
// rarely allocates (a fuzz target that retires keys for every input stays free of leak checks).
struct RetiredKeys {
    std::mutex mutex;
    std::vector<uint64_t> fingerprints;

    // Keeps the list sorted and free of duplicates, which the binary search in contains() relies
    // on. The caller holds the mutex.
    void insert(uint64_t fingerprint)
    {
        const auto at = std::lower_bound(fingerprints.begin(), fingerprints.end(), fingerprint);
        if (at == fingerprints.end() || *at != fingerprint)
            fingerprints.insert(at, fingerprint);
    }
    bool contains(uint64_t fingerprint) const
    {
        return std::binary_search(fingerprints.begin(), fingerprints.end(), fingerprint);
    }
};

RetiredKeys& retiredKeys()
{
    // Never destroyed: a transport held by a static object closes (and retires its keys) during
    // static destruction, in any order with this list.
    static RetiredKeys& retired = *new RetiredKeys;
    return retired;
}

uint64_t keyFingerprint(const uint8_t key[32])
{
    static constexpr char Label[] = "orv.net.retired-key";
    uint8_t digest[8];
    crypto_blake2b_keyed(digest, sizeof(digest), reinterpret_cast<const uint8_t*>(Label), sizeof(Label), key, 32);
    uint64_t value = 0;
    // The number depends on the machine's byte order, which does not matter for comparisons within
    // one process.
    std::memcpy(&value, digest, sizeof(value));
    return value;
}

} // namespace

// Uses crypto_wipe because a plain memset on memory about to be released may be optimised away.
PacketSession::~PacketSession()
{
    crypto_wipe(sendKey, sizeof(sendKey));
    crypto_wipe(receiveKey, sizeof(receiveKey));
}

// Clears the statistics too, so read them before resetting.
void resetPacketSession(PacketSession& session)
{
    crypto_wipe(session.sendKey, sizeof(session.sendKey));
    crypto_wipe(session.receiveKey, sizeof(session.receiveKey));
    session.ready = false;
    session.sendCounter = 0;
    session.highestReceived = 0;
    session.receiveWindow = 0;
    session.sealedCount = 0;
    session.openedCount = 0;
    session.malformedCount = 0;
    session.forgedCount = 0;
    session.replayedCount = 0;
}

// The first 32 bytes are the send key and the last 32 the receive key, so the two ends of a
// connection need the halves in opposite order.
void installPacketKeys(PacketSession& session, const uint8_t keys[64])
{
    // Installing the same keys again must change nothing: a reset would restart the send counter
    // at 1 and repeat nonces under the same key. The single | makes both comparisons run
    // regardless of the first result.
    if (session.ready && (crypto_verify32(session.sendKey, keys) | crypto_verify32(session.receiveKey, keys + 32)) == 0)
        return;
    resetPacketSession(session);
    std::memcpy(session.sendKey, keys, 32);
    std::memcpy(session.receiveKey, keys + 32, 32);
    session.ready = true;
}

// Call this before resetPacketSession, which wipes the keys and clears `ready`; afterwards there
// is nothing left to retire.
void retirePacketKeys(const PacketSession& session)
{
    if (!session.ready)
        return;
    const uint64_t send = keyFingerprint(session.sendKey), receive = keyFingerprint(session.receiveKey);
    RetiredKeys& retired = retiredKeys();
    const std::lock_guard lock(retired.mutex);
    retired.insert(send);
    retired.insert(receive);
}

bool packetKeysRetired(const uint8_t keys[64])
{
    const uint64_t send = keyFingerprint(keys), receive = keyFingerprint(keys + 32);
    RetiredKeys& retired = retiredKeys();
    const std::lock_guard lock(retired.mutex);
    // One retired half is enough to reject the pair, in whichever direction it was used before.
    return retired.contains(send) || retired.contains(receive);
}

void wipeSessionKeys(uint8_t keys[64])
{
    crypto_wipe(keys, 64);
}

// Returns the size of the whole datagram, or 0 when nothing was sealed; a refused call does not
// use up a counter.
std::size_t sealPacket(PacketSession& session, const uint8_t* payload, std::size_t length, std::span<uint8_t> output)
{
    if (!session.ready || output.data() == nullptr || (payload == nullptr && length > 0))
        return 0;
    // The overhead is compared first so that the subtraction cannot wrap below zero.
    if (output.size() < SealedOverheadBytes || output.size() - SealedOverheadBytes < length)
        return 0;
    if (session.sendCounter == std::numeric_limits<uint64_t>::max())
        return 0;

    // Incremented before use, so the first packet carries 1; openPacket refuses 0.
    const uint64_t counter = ++session.sendCounter;
    uint8_t* out = output.data();
    std::memcpy(out, SealedDatagramTag, sizeof(SealedDatagramTag));
    for (std::size_t i = 0; i < 8; ++i)
        out[4 + i] = uint8_t(counter >> (8 * i));
    uint8_t nonce[NonceBytes];
    counterNonce(counter, nonce);
    // The header is authenticated but not encrypted, so changing the counter on the way makes
    // opening fail. The authentication tag follows the ciphertext.
    crypto_aead_lock(out + SealedHeaderBytes, out + SealedHeaderBytes + length, session.sendKey, nonce, out,
                     SealedHeaderBytes, payload, length);
    ++session.sealedCount;
    return length + SealedOverheadBytes;
}

// Returns the payload length, where 0 is a valid empty payload, or -1 on refusal. With `quiet`
// set, refusals are not counted.
std::ptrdiff_t openPacket(PacketSession& session, const uint8_t* bytes, std::size_t length, std::span<uint8_t> output,
                          bool quiet)
{
    if (!session.ready || bytes == nullptr || output.data() == nullptr || length < SealedOverheadBytes ||
        std::memcmp(bytes, SealedDatagramTag, sizeof(SealedDatagramTag)) != 0 ||
        length - SealedOverheadBytes > output.size()) {
        count(session.malformedCount, quiet);
        return -1;
    }

    const uint64_t counter = readCounter(bytes + 4);
    const uint64_t highest = session.highestReceived;
    if (counter == 0) {
        count(session.replayedCount, quiet);
        return -1;
    }
    if (counter <= highest) {
        // Bit n of the window stands for the counter n below the highest: with 100 as the highest,
        // counter 95 is looked up in bit 5. Counters too old for the window are refused, as it
        // cannot tell whether they were seen.
        const uint64_t age = highest - counter;
        if (age >= ReplayWindowSize || (session.receiveWindow >> age & 1) != 0) {
            count(session.replayedCount, quiet);
            return -1;
        }
    }

    // The header and tag are copied out first, and a ciphertext that `output` partly overlaps is
    // moved into place first, so any placement of `output` against `bytes` is safe.
    const std::size_t payloadLength = length - SealedOverheadBytes;
    uint8_t header[SealedHeaderBytes];
    uint8_t tag[SealedTagBytes];
    std::memcpy(header, bytes, SealedHeaderBytes);
    std::memcpy(tag, bytes + SealedHeaderBytes + payloadLength, SealedTagBytes);
    uint8_t* plain = output.data();
    const uint8_t* cipher = bytes + SealedHeaderBytes;
    const auto address = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
    const bool separate = address(plain) + payloadLength <= address(bytes) || address(bytes) + length <= address(plain);
    if (!separate && plain != cipher && payloadLength > 0) {
        std::memmove(plain, cipher, payloadLength);
        cipher = plain;
    }
    uint8_t nonce[NonceBytes];
    counterNonce(counter, nonce);
    // The window moves only after this check succeeds. Otherwise a forged packet with a huge
    // counter would push it forward and genuine packets would be refused as too old.
    if (crypto_aead_unlock(plain, tag, session.receiveKey, nonce, header, SealedHeaderBytes, cipher, payloadLength) !=
        0) {
        count(session.forgedCount, quiet);
        return -1;
    }

    if (counter > highest) {
        const uint64_t shift = counter - highest;
        // Going from 100 to 103 shifts by three, so 100 moves to bit 3 and 103 takes bit 0. A jump
        // of the window's size or more leaves nothing to keep and is handled apart, since shifting
        // by the full width of the type is undefined.
        session.receiveWindow = shift >= ReplayWindowSize ? 0 : session.receiveWindow << shift;
        session.receiveWindow |= 1;
        session.highestReceived = counter;
    } else {
        // A late packet marks its own bit and leaves the highest counter alone, so reordered
        // packets are accepted once each.
        session.receiveWindow |= uint64_t(1) << (highest - counter);
    }
    ++session.openedCount;
    return std::ptrdiff_t(payloadLength);
}
