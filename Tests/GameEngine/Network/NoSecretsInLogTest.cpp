// With every log category at its most verbose, derivations and a batch of refused datagrams leave no
// key byte sequence in the engine log, in hex of either case.
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Network/KeyDerivation.h"
#include "GameEngine/Network/PacketSession.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Every 8-byte run of the secret as hex, lower and upper case.
std::vector<std::string> hexRuns(const uint8_t* secret, std::size_t size)
{
    // A secret of n bytes gives n - 7 starting offsets with two spellings each, so 32 bytes yield
    // 50 strings of 16 digits. A secret shorter than 8 bytes yields none and would pass the scan
    // unnoticed.
    std::vector<std::string> runs;
    for (std::size_t start = 0; start + 8 <= size; ++start) {
        for (const char* format : {"%02x", "%02X"}) {
            std::string run;
            for (std::size_t i = start; i < start + 8; ++i) {
                // Two digits and the terminating null that snprintf writes.
                char hex[3];
                std::snprintf(hex, sizeof(hex), format, secret[i]);
                run += hex;
            }
            runs.push_back(run);
        }
    }
    return runs;
}

TEST(NetworkSecrets, NeverReachTheLog)
{
    // The levels are raised before the first key exists, so messages from generation and
    // derivation are captured too.
    EngineLog& log = theEngineLog();
    log.setGlobalLevel(LogLevel::Trace);
    for (std::size_t category = 0; category < LogCategoryCount; ++category)
        log.setCategoryLevel(LogCategory(category), LogLevel::Trace);
    // Guarantees at least one line, so the later check for an empty log fails only if capturing
    // itself does not work.
    log.write(LogCategory::Net, LogLevel::Info, "secret scan starts");

    KeyPair host, joiner;
    ASSERT_TRUE(generateKeyPair(&host));
    ASSERT_TRUE(generateKeyPair(&joiner));
    const uint8_t zero[32] = {};
    uint8_t sessionKeys[64], peerKeys[64], joinKey[32], refusedKeys[64], token[16], tag[16];
    const uint8_t context[14] = {'c', 't', 'x'};
    // Both ends derive with the same context bytes. The two results are scanned separately, and
    // they also key the two sessions below.
    ASSERT_TRUE(deriveSessionKeys(host, joiner.publicKey, context, sizeof(context), sessionKeys));
    ASSERT_TRUE(deriveSessionKeys(joiner, host.publicKey, context, sizeof(context), peerKeys));
    // The refused derivation writes to its own buffer, which keeps sessionKeys intact for the
    // packets that follow.
    EXPECT_FALSE(deriveSessionKeys(host, zero, context, sizeof(context), refusedKeys));
    ASSERT_TRUE(deriveJoinKey(joiner, host.publicKey, joiner.publicKey, host.publicKey, joinKey));
    const uint8_t relaySecret[16] = {0x5E, 0xC2, 0xE7, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99};
    deriveRelayToken(relaySecret, token);
    addressTag(sessionKeys, 42, joiner.publicKey, relaySecret, makeIPv4WireAddress(0x7F000001, 9), tag);
    const uint8_t nonce[8] = {3};
    Bytes box, opened;
    const Bytes request = {'h', 'i'};
    ASSERT_TRUE(sealJoinBox(joiner, host.publicKey, nonce, request.data(), request.size(), box));
    ASSERT_TRUE(openJoinBox(host, joiner.publicKey, nonce, box.data(), box.size(), opened));
    // One flipped bit makes the box fail to open, which runs the refusal path with real keys
    // loaded.
    box[0] ^= 1;
    EXPECT_FALSE(openJoinBox(host, joiner.publicKey, nonce, box.data(), box.size(), opened));
    char code[10];
    formatJoinCode(host.publicKey, code);
    EXPECT_TRUE(matchJoinCode(code, host.publicKey));
    (void)peerIdentityFromKey(host.publicKey);

    PacketSession sender, receiver;
    installPacketKeys(sender, sessionKeys);
    installPacketKeys(receiver, peerKeys);
    Bytes datagram(64), out(64);
    const Bytes payload(20, 0x41);
    const std::size_t size = sealPacket(sender, payload.data(), payload.size(), datagram);
    // 20 payload bytes plus 28 bytes of header and tag.
    ASSERT_EQ(size, 48u);
    datagram.resize(size);
    ASSERT_EQ(openPacket(receiver, datagram.data(), datagram.size(), out, false), 20);
    // The buffer was cut to 48 bytes first, so each round alters a byte that was really sealed.
    // Passing false for quiet keeps these refusals from being silenced.
    for (std::size_t i = 0; i < datagram.size(); ++i) {
        Bytes tampered = datagram;
        tampered[i] ^= 0x10;
        EXPECT_EQ(openPacket(receiver, tampered.data(), tampered.size(), out, false), -1);
    }
    EXPECT_EQ(openPacket(receiver, datagram.data(), datagram.size(), out, false), -1);

    // Taken after the last key operation, so the scan covers the success and the refusal paths.
    const std::vector<std::string> lines = log.recentLines();
    ASSERT_FALSE(lines.empty());
    std::vector<std::string> runs;
    struct Secret {
        const uint8_t* bytes;
        std::size_t size;
    };
    // The sizes are spelled out because the pointers carry none. Together the six secrets give 396
    // strings: 150 from the three 32-byte keys, 228 from the two 64-byte pairs and 18 from the
    // relay secret.
    for (const Secret& secret : {Secret{host.secretKey, 32}, Secret{joiner.secretKey, 32}, Secret{sessionKeys, 64},
                                 Secret{peerKeys, 64}, Secret{joinKey, 32}, Secret{relaySecret, 16}}) {
        const std::vector<std::string> more = hexRuns(secret.bytes, secret.size);
        runs.insert(runs.end(), more.begin(), more.end());
    }
    for (const std::string& line : lines) {
        for (const std::string& run : runs)
            ASSERT_EQ(line.find(run), std::string::npos) << line;
    }
    // The log is reached through a global accessor, so Trace would otherwise stay in force after
    // this test.
    log.setGlobalLevel(LogLevel::Info);
    for (std::size_t category = 0; category < LogCategoryCount; ++category)
        log.setCategoryLevel(LogCategory(category), LogLevel::Info);
}

} // namespace
