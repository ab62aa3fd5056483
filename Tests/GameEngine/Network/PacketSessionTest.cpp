/*
 * Checks how packet sessions seal and open datagrams: the exact wire bytes, the refusals with
 * their statistics, the 64-entry replay window and the life of the keys. The fixture keys a sender
 * and a receiver with mirrored halves, so what seal() produces open() can read, and both helpers
 * advance the counters of those shared sessions. Expected datagrams are rebuilt directly with
 * libsodium, which ties the format to the library and not to the code under test. Refusals mostly
 * go through expectRefused(), which compares whole session snapshots before and after.
 */
#include "GameEngine/Network/PacketSession.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <array>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The five statistics and the replay state of a session, compared as a whole.
struct SessionState {
    // Filled by position in snapshotOf(), so the order here and there must stay the same. A swap
    // of two fields would still compile. Keys and the ready flag are left out and need checks of
    // their own.
    uint64_t sendCounter, highestReceived, receiveWindow, sealed, opened, malformed, forged, replayed;
    bool operator==(const SessionState&) const = default;
};

SessionState snapshotOf(const PacketSession& s)
{
    return {s.sendCounter, s.highestReceived, s.receiveWindow, s.sealedCount,
            s.openedCount, s.malformedCount,  s.forgedCount,   s.replayedCount};
}

std::array<uint8_t, 64> keyPairBytes(uint8_t seed)
{
    // Byte i is seed + 7i modulo 256. Since 7 is odd, the 64 bytes are all different, so the send
    // and receive halves differ and a mix-up between them shows. Seed 3 starts 3, 10, 17.
    std::array<uint8_t, 64> keys;
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = uint8_t(seed + i * 7);
    return keys;
}

// The far side's keys: send and receive halves swapped.
std::array<uint8_t, 64> swapped(const std::array<uint8_t, 64>& keys)
{
    // Applying this twice gives the original keys back.
    std::array<uint8_t, 64> out;
    std::memcpy(out.data(), keys.data() + 32, 32);
    std::memcpy(out.data() + 32, keys.data(), 32);
    return out;
}

Bytes payloadOf(std::size_t size)
{
    // A fixed pattern starting 1, 14, 27, so shifted or missing bytes show up in a comparison.
    Bytes payload(size);
    for (std::size_t i = 0; i < size; ++i)
        payload[i] = uint8_t(i * 13 + 1);
    return payload;
}

class PacketSessionTest : public testing::Test {
protected:
    // sodium_init() returns 1 when the library was already initialised, so only a negative value
    // is a failure.
    static void SetUpTestSuite() { ASSERT_GE(sodium_init(), 0); }

    void SetUp() override
    {
        // GoogleTest builds a new fixture for each test, so the sessions start here without
        // history and the first sealed datagram has counter 1.
        installPacketKeys(sender, keys.data());
        installPacketKeys(receiver, swapped(keys).data());
    }

    Bytes seal(const Bytes& payload)
    {
        // The buffer has exactly the required size. Each call uses up one counter of the shared
        // sender, so the order of calls decides which counter a datagram carries.
        Bytes datagram(payload.size() + SealedOverheadBytes);
        const std::size_t size = sealPacket(sender, payload.data(), payload.size(), datagram);
        EXPECT_EQ(size, datagram.size());
        return datagram;
    }

    // Seals datagrams 1..count and returns them, index i holding counter i + 1.
    std::vector<Bytes> sealMany(std::size_t count, std::size_t payloadSize = 8)
    {
        std::vector<Bytes> datagrams;
        for (std::size_t i = 0; i < count; ++i)
            datagrams.push_back(seal(payloadOf(payloadSize)));
        return datagrams;
    }

    std::ptrdiff_t open(const Bytes& datagram, bool quiet = false)
    {
        // The output is larger than any plaintext the datagram can hold, so a refusal seen through
        // this helper is never due to lack of room. The plaintext stays in out until the next
        // call.
        out.assign(datagram.size() + 8, 0);
        return openPacket(receiver, datagram.data(), datagram.size(), out, quiet);
    }

    const std::array<uint8_t, 64> keys = keyPairBytes(3);
    PacketSession sender, receiver;
    Bytes out;
};

TEST_F(PacketSessionTest, DatagramEqualsHeaderAndXChaCha20Poly1305OfTheCounter)
{
    for (std::size_t size : {0u, 1u, 476u, 1030u}) {
        SCOPED_TRACE(size);
        const Bytes payload = payloadOf(size);
        const Bytes datagram = seal(payload);
        // Read after sealing, because the counter is raised first and the raised value goes into
        // the datagram.
        const uint64_t counter = sender.sendCounter;

        Bytes expected = {'O', 'R', 'V', '1'};
        // The counter is written lowest byte first: 2 becomes 02 followed by seven zero bytes.
        for (int i = 0; i < 8; ++i)
            expected.push_back(uint8_t(counter >> (8 * i)));
        // The 24-byte nonce is the 8 counter bytes as sent, then 16 zeros. It is therefore unique
        // only while a counter is never used twice under one key.
        uint8_t nonce[24] = {};
        std::memcpy(nonce, expected.data() + 4, 8);
        // Growing the vector keeps the 12 header bytes. They are passed as additional data, so the
        // tag covers them although they travel in clear.
        expected.resize(12 + size + 16);
        // The tag goes directly behind the ciphertext. keys.data() points at the first 32 bytes,
        // the half the sender seals with.
        crypto_aead_xchacha20poly1305_ietf_encrypt_detached(expected.data() + 12, expected.data() + 12 + size, nullptr,
                                                            payload.data(), size, expected.data(), 12, nullptr, nonce,
                                                            keys.data());
        EXPECT_EQ(datagram, expected);

        ASSERT_EQ(open(datagram), std::ptrdiff_t(size));
        EXPECT_TRUE(std::equal(payload.begin(), payload.end(), out.begin()));
    }
    EXPECT_EQ(sender.sealedCount, 4u);
    EXPECT_EQ(receiver.openedCount, 4u);
    EXPECT_EQ(receiver.highestReceived, 4u);
}

TEST_F(PacketSessionTest, FirstCounterIsOneAndEmptyPayloadIsTwentyEightBytes)
{
    const Bytes datagram = seal({});
    // 4 marker bytes, 8 counter bytes and a 16-byte tag.
    ASSERT_EQ(datagram.size(), 28u);
    EXPECT_EQ(datagram[4], 1);
    // Zero is a success with an empty payload. Callers have to test for a negative result, not for
    // a positive one.
    EXPECT_EQ(open(datagram), 0);
}

TEST_F(PacketSessionTest, SealRefusesBeforeChangingAnything)
{
    PacketSession unkeyed;
    Bytes buffer(100);
    const Bytes payload = payloadOf(10);
    EXPECT_EQ(sealPacket(unkeyed, payload.data(), payload.size(), buffer), 0u);
    EXPECT_EQ(snapshotOf(unkeyed), SessionState{});

    const SessionState before = snapshotOf(sender);
    // A null payload is refused when its length is not zero.
    EXPECT_EQ(sealPacket(sender, nullptr, 1, buffer), 0u);
    // 10 payload bytes need 38, so 37 is one short. The last line of the test shows that 38 is
    // enough.
    EXPECT_EQ(sealPacket(sender, payload.data(), payload.size(), std::span<uint8_t>(buffer.data(), 37)), 0u);
    EXPECT_EQ(sealPacket(sender, payload.data(), payload.size(), std::span<uint8_t>()), 0u);
    EXPECT_EQ(snapshotOf(sender), before);
    // The buffer still holds its initial zeros, so no partial header was written before the
    // refusal.
    EXPECT_EQ(buffer, Bytes(100, 0));
    EXPECT_EQ(sealPacket(sender, payload.data(), payload.size(), std::span<uint8_t>(buffer.data(), 38)), 38u);
}

TEST_F(PacketSessionTest, CounterRefusesAtTheEndAndNeverWraps)
{
    // One below the maximum, so the next seal takes the last usable counter.
    sender.sendCounter = std::numeric_limits<uint64_t>::max() - 1;
    Bytes buffer(40);
    const Bytes payload = payloadOf(12);
    EXPECT_EQ(sealPacket(sender, payload.data(), payload.size(), buffer), 40u);
    EXPECT_EQ(sender.sendCounter, std::numeric_limits<uint64_t>::max());
    for (int i = 4; i < 12; ++i)
        EXPECT_EQ(buffer[i], 0xFF);
    // Brings the receiver to five below that counter, so opening it is a short step forward.
    receiver.highestReceived = std::numeric_limits<uint64_t>::max() - 5;
    EXPECT_EQ(open(buffer), 12);

    const Bytes sealedBefore = buffer;
    // Wrapping would start the counters over and repeat nonces under the same key. The session
    // instead stops sealing for good until it gets fresh keys, and leaves the buffer and the
    // statistics alone.
    EXPECT_EQ(sealPacket(sender, payload.data(), payload.size(), buffer), 0u);
    EXPECT_EQ(sender.sendCounter, std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(sender.sealedCount, 1u);
    EXPECT_EQ(buffer, sealedBefore);
}

// Each refusal returns -1, keeps the replay state and moves exactly the named statistic (none when
// quiet).
enum class Refusal { Malformed, Replayed, Forged };

void expectRefused(PacketSession& session, const Bytes& datagram, Refusal reason, std::size_t outputSize = 2048)
{
    // The same datagram is offered twice. The second pass gives the same reason only because the
    // first changed nothing, and the loud pass raises the statistic by one per call of this
    // helper.
    for (bool quiet : {true, false}) {
        Bytes out(outputSize);
        SessionState expected = snapshotOf(session);
        // The conditional expression yields a reference to one of three fields, and the increment
        // applies to that field.
        if (!quiet)
            ++(reason == Refusal::Malformed  ? expected.malformed
               : reason == Refusal::Replayed ? expected.replayed
                                             : expected.forged);
        EXPECT_EQ(openPacket(session, datagram.data(), datagram.size(), out, quiet), -1) << "quiet " << quiet;
        EXPECT_EQ(snapshotOf(session), expected) << "quiet " << quiet;
    }
}

TEST_F(PacketSessionTest, MalformedDatagrams)
{
    // Without keys even a well-formed datagram counts as malformed, and it does so in this
    // session, not in the receiver.
    PacketSession unkeyed;
    const Bytes datagram = seal(payloadOf(40));
    expectRefused(unkeyed, datagram, Refusal::Malformed);

    // 28 bytes is the size of an empty payload's datagram, so 27 cannot hold header and tag.
    expectRefused(receiver, Bytes(datagram.begin(), datagram.begin() + 27), Refusal::Malformed);
    Bytes wrongTag = datagram;
    wrongTag[3] = '2';
    expectRefused(receiver, wrongTag, Refusal::Malformed);
    // Larger than the output span holds: refused before anything is written.
    expectRefused(receiver, datagram, Refusal::Malformed, 39);
    Bytes out(100);
    EXPECT_EQ(openPacket(receiver, nullptr, 40, out, false), -1);
    EXPECT_EQ(openPacket(receiver, datagram.data(), datagram.size(), std::span<uint8_t>(), false), -1);
    // One each for the short datagram, the wrong marker and the small output, then two for the
    // null input and the empty output. The quiet attempts are not counted.
    EXPECT_EQ(receiver.malformedCount, 5u);

    // An exactly fitting output opens.
    out.assign(40, 0);
    // The earlier refusals did not use up the counter, so the same datagram still opens.
    EXPECT_EQ(openPacket(receiver, datagram.data(), datagram.size(), out, false), 40);
}

TEST_F(PacketSessionTest, CounterZeroWithAValidTagIsAReplay)
{
    // sealPacket() starts at 1, so a datagram with counter 0 has to be built by hand. Its tag is
    // valid for the receiver, which leaves the counter as the only ground for refusal.
    Bytes datagram = {'O', 'R', 'V', '1', 0, 0, 0, 0, 0, 0, 0, 0};
    const Bytes payload = payloadOf(5);
    const uint8_t nonce[24] = {};
    datagram.resize(12 + 5 + 16);
    crypto_aead_xchacha20poly1305_ietf_encrypt_detached(datagram.data() + 12, datagram.data() + 17, nullptr,
                                                        payload.data(), 5, datagram.data(), 12, nullptr, nonce,
                                                        keys.data());
    expectRefused(receiver, datagram, Refusal::Replayed);
}

TEST_F(PacketSessionTest, EveryTamperedByteIsRefusedWithoutMovingTheWindow)
{
    // The receiver has taken 1..100; datagram 99 is altered one byte at a time.
    const std::vector<Bytes> datagrams = sealMany(100, 40);
    // Opens counters 1 to 98, then 100, leaving 99 as a single gap inside the window. A wrongly
    // recorded tampered copy would close that gap and make the final open fail.
    for (std::size_t i = 0; i < 98; ++i)
        ASSERT_EQ(open(datagrams[i]), 40);
    ASSERT_EQ(open(datagrams[99]), 40);
    const Bytes& original = datagrams[98];
    ASSERT_EQ(original.size(), 68u);

    // Bytes 0 to 3 are the marker, 4 to 11 the counter, 12 to 51 the ciphertext and 52 to 67 the
    // tag. Ciphertext and tag changes keep counter 99, which is unseen, so they get as far as
    // authentication.
    for (std::size_t position = 0; position < original.size(); ++position) {
        SCOPED_TRACE(position);
        Bytes tampered = original;
        tampered[position] ^= 0xFF;
        // In the counter a changed byte gives an unseen counter above 100 (forged) except in the
        // lowest byte: 99 ^ 0xFF = 156 also lies above.
        expectRefused(receiver, tampered, position < 4 ? Refusal::Malformed : Refusal::Forged);
    }
    // A counter forged into the window's seen or expired part is refused for the counter.
    for (uint8_t forgedCounter : {uint8_t(100), uint8_t(50), uint8_t(36)}) {
        Bytes tampered = original;
        tampered[4] = forgedCounter;
        expectRefused(receiver, tampered, Refusal::Replayed);
    }
    // Cuts of 1 to 40 leave 67 to 28 bytes, enough for header and tag, and fail authentication.
    // Cuts of 41 to 45 leave 27 to 23 bytes and fail on length.
    for (std::size_t cut = 1; cut <= 45; ++cut) {
        SCOPED_TRACE(cut);
        const Bytes truncated(original.begin(), original.end() - cut);
        expectRefused(receiver, truncated, truncated.size() < 28 ? Refusal::Malformed : Refusal::Forged);
    }
    // Counter 99 is new to this session, so only the key can be the reason for refusal.
    PacketSession wrongKey;
    installPacketKeys(wrongKey, swapped(keyPairBytes(4)).data());
    expectRefused(wrongKey, original, Refusal::Forged);

    // The untouched datagram still opens once, then it is a replay.
    EXPECT_EQ(open(original), 40);
    expectRefused(receiver, original, Refusal::Replayed);
}

TEST_F(PacketSessionTest, ReplayWindow)
{
    const std::vector<Bytes> datagrams = sealMany(200);
    // Lets the test speak in counters: counter 1 is at index 0.
    const auto counter = [&](std::size_t c) -> const Bytes& { return datagrams[c - 1]; };

    // Reordered within the window: 5, 3, 4, then 3 again.
    EXPECT_GE(open(counter(5)), 0);
    EXPECT_GE(open(counter(3)), 0);
    EXPECT_GE(open(counter(4)), 0);
    expectRefused(receiver, counter(3), Refusal::Replayed);
    // Bit d stands for the counter d below the highest. With 5 as the highest, bits 0, 1 and 2 are
    // 5, 4 and 3.
    EXPECT_EQ(receiver.receiveWindow, 0b111u);

    // At the edge: after 100, 37 (63 back) passes once and 36 (64 back) fails.
    EXPECT_GE(open(counter(100)), 0);
    EXPECT_GE(open(counter(37)), 0);
    // 37 is bit 63, the last one a 64-bit window can hold. It was recorded, so the repeat is
    // refused as seen, while 36 has no bit left and is refused unseen.
    expectRefused(receiver, counter(37), Refusal::Replayed);
    expectRefused(receiver, counter(36), Refusal::Replayed);

    // Beyond it: a jump from 10 to 200 leaves only bit 0.
    PacketSession jumper;
    installPacketKeys(jumper, swapped(keys).data());
    Bytes out(64);
    ASSERT_GE(openPacket(jumper, counter(10).data(), counter(10).size(), out, false), 0);
    ASSERT_GE(openPacket(jumper, counter(200).data(), counter(200).size(), out, false), 0);
    // The jump is 190 places. Shifting a 64-bit value by 64 or more is undefined in C++, so such a
    // distance needs separate handling.
    EXPECT_EQ(jumper.receiveWindow, 1u);
    // This session never took 136, but at 64 behind 200 it can no longer be told from a replay.
    expectRefused(jumper, counter(136), Refusal::Replayed);
    EXPECT_GE(openPacket(jumper, counter(137).data(), counter(137).size(), out, false), 0);
    EXPECT_GE(openPacket(jumper, counter(199).data(), counter(199).size(), out, false), 0);
    // Late arrivals fill their bits and do not move the highest counter back.
    EXPECT_EQ(jumper.highestReceived, 200u);
}

TEST_F(PacketSessionTest, QuietSuccessCountsAndAdvances)
{
    const std::vector<Bytes> datagrams = sealMany(3);
    // Quiet silences only the refusal statistics. Opening counter 3 first leaves bits 1 and 2
    // clear, so 1 and 2 could still arrive.
    EXPECT_EQ(open(datagrams[2], true), 8);
    EXPECT_EQ(receiver.openedCount, 1u);
    EXPECT_EQ(receiver.highestReceived, 3u);
    EXPECT_EQ(receiver.receiveWindow, 1u);
}

TEST_F(PacketSessionTest, SameKeysAgainKeepCountersFreshKeysRestart)
{
    const std::vector<Bytes> datagrams = sealMany(3);
    ASSERT_GE(open(datagrams[0]), 0);
    ASSERT_GE(open(datagrams[1]), 0);

    // Installing the keys already in use must not restart the sender at 1, since that would repeat
    // nonces under the same key.
    installPacketKeys(sender, keys.data());
    installPacketKeys(receiver, swapped(keys).data());
    EXPECT_EQ(sender.sendCounter, 3u);
    EXPECT_EQ(sender.sealedCount, 3u);
    const Bytes next = seal(payloadOf(8));
    EXPECT_EQ(next[4], 4); // no nonce reused
    // The receiver keeps its window too, otherwise old datagrams would open again after a
    // reinstall.
    expectRefused(receiver, datagrams[0], Refusal::Replayed);
    EXPECT_GE(open(next), 0);

    std::array<uint8_t, 64> fresh = keyPairBytes(9);
    installPacketKeys(sender, fresh.data());
    installPacketKeys(receiver, swapped(fresh).data());
    // With new keys the old counters mean nothing, so counters, window and statistics all return
    // to zero.
    EXPECT_EQ(snapshotOf(sender), SessionState{});
    EXPECT_EQ(snapshotOf(receiver), SessionState{});
    EXPECT_EQ(seal(payloadOf(8))[4], 1);
    EXPECT_EQ(std::memcmp(sender.sendKey, fresh.data(), 32), 0);
    wipeSessionKeys(fresh.data());
    EXPECT_EQ(fresh, (std::array<uint8_t, 64>{}));

    // Changing only one half counts as fresh keys.
    std::array<uint8_t, 64> halfChanged = keyPairBytes(9);
    // Byte 63 belongs to the receive half, so a comparison of the send half alone would miss the
    // change. The counter had reached 1 and goes back to 0.
    halfChanged[63] ^= 1;
    installPacketKeys(sender, halfChanged.data());
    EXPECT_EQ(sender.sendCounter, 0u);
}

TEST_F(PacketSessionTest, ResetWipesKeysAndRefuses)
{
    // Gives the session a nonzero counter and statistic, so the reset has something to clear.
    seal(payloadOf(4));
    resetPacketSession(sender);
    EXPECT_FALSE(sender.ready);
    EXPECT_EQ(snapshotOf(sender), SessionState{});
    // The snapshot does not include keys, so their bytes are checked one half at a time.
    EXPECT_EQ(Bytes(sender.sendKey, sender.sendKey + 32), Bytes(32, 0));
    EXPECT_EQ(Bytes(sender.receiveKey, sender.receiveKey + 32), Bytes(32, 0));
    Bytes buffer(64);
    EXPECT_EQ(sealPacket(sender, buffer.data(), 4, buffer), 0u);
}

TEST_F(PacketSessionTest, OpensInPlace)
{
    const Bytes payload = payloadOf(100);
    Bytes datagram = seal(payload);
    // The output begins exactly where the ciphertext does, so each plaintext byte replaces its own
    // encrypted byte.
    const std::ptrdiff_t size =
        openPacket(receiver, datagram.data(), datagram.size(), std::span<uint8_t>(datagram.data() + 12, 100), false);
    ASSERT_EQ(size, 100);
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), datagram.begin() + 12));

    Bytes again = seal(payload);
    // Here the output begins 12 bytes before the ciphertext and overwrites the header. The counter
    // and the additional data must therefore be used before the plaintext lands there.
    ASSERT_EQ(openPacket(receiver, again.data(), again.size(), again, false), 100);
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), again.begin()));
}

} // namespace
