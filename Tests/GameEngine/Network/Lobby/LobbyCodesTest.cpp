/*
 * Checks the text and wire forms a lobby uses for game ids, join codes, nonces, addresses and
 * connect strings. Tests feed fixed or seeded input to free functions and compare the result with
 * literals or with a second computation, such as a direct libsodium hash. The tests are
 * independent of one another, and the address table is an array owned by its test, so no call
 * order reaches across them.
 */
#include "GameEngine/Network/Lobby/LobbyCodes.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>
#include <random>

namespace {

// Results differ in the last octet and the port alone, so two calls with equal arguments stand for
// the same address.
WireAddress ipv4Wire(uint8_t last, uint16_t port)
{
    WireAddress wire;
    wire.kind = WireAddressKindIPv4;
    wire.address[0] = 192;
    wire.address[1] = 168;
    wire.address[3] = last;
    wire.port = port;
    return wire;
}

} // namespace

TEST(LobbyCodesTest, GameIdTextIsSixteenHexDigits)
{
    // The shift binds before the OR: the high half becomes 00000001 and the low half 0000000A,
    // which shows zero padding in both halves and upper-case digits.
    EXPECT_EQ(gameIdText(uint64_t{1} << 32 | 10), UnicodeString(u"000000010000000A"));
    EXPECT_EQ(gameIdText(0xFEDCBA9876543210u), UnicodeString(u"FEDCBA9876543210"));
}

TEST(LobbyCodesTest, JoinKeyIsTheJoinCodeDigest)
{
    // sodium_init returns 0 the first time and 1 when already initialised, so both count as
    // success; -1 is failure.
    ASSERT_GE(sodium_init(), 0);
    // The fixed seed makes a failing index i repeatable.
    std::mt19937 random(14);
    for (int i = 0; i < 1000; ++i) {
        uint8_t key[KeyBytes];
        for (uint8_t& byte : key)
            byte = static_cast<uint8_t>(random());
        uint8_t digest[JoinKeyBytes];
        crypto_generichash(digest, sizeof digest, key, sizeof key, nullptr, 0);
        uint8_t joinKey[JoinKeyBytes];
        joinKeyOfKey(key, joinKey);
        ASSERT_EQ(std::memcmp(joinKey, digest, JoinKeyBytes), 0) << i;

        char code[JoinCodeLength + 1];
        formatJoinCode(key, code);
        const std::string compact = compactJoinCode(key);
        // The code has four characters, a separator at index 4 and four more from index 5; the
        // compact form drops the separator.
        ASSERT_EQ(compact, std::string(code, 4) + std::string(code + 5, 4));
    }
}

TEST(LobbyCodesTest, NonceNeedsTheRandomSource)
{
    // The 77 is a marker: a failing source must leave the caller's value untouched.
    uint32_t nonce = 77;
    EXPECT_FALSE(newNonce(nonce, [](void*, std::size_t) { return false; }));
    EXPECT_EQ(nonce, 77u);

    // Zero values are drawn again.
    static int calls = 0;
    // A static keeps its value when the test is repeated in one process, hence the reset.
    calls = 0;
    ASSERT_TRUE(newNonce(nonce, [](void* buffer, std::size_t count) {
        // The first two draws give 0 and the third 0x1234, so three calls are expected.
        const uint32_t value = ++calls < 3 ? 0 : 0x1234u;
        std::memcpy(buffer, &value, count);
        return true;
    }));
    EXPECT_EQ(nonce, 0x1234u);
    EXPECT_EQ(calls, 3);
    ASSERT_TRUE(newNonce(nonce));
    EXPECT_NE(nonce, 0u);
}

TEST(LobbyCodesTest, WireAndNetAddressesConvert)
{
    const NetAddress v4 = makeIPv4Address(0xC0A80107, 8086);
    const WireAddress wire = wireFromNetAddress(v4);
    EXPECT_EQ(wire.kind, WireAddressKindIPv4);
    EXPECT_EQ(wire.address[0], 192);
    EXPECT_EQ(wire.address[3], 7);
    EXPECT_TRUE(sameAddress(netAddressFromWire(wire), v4));

    const std::optional<NetAddress> v6 = parseNetAddress("[2001:db8::1]:7000");
    ASSERT_TRUE(v6.has_value());
    EXPECT_EQ(wireFromNetAddress(*v6).kind, WireAddressKindIPv6);
    EXPECT_TRUE(sameAddress(netAddressFromWire(wireFromNetAddress(*v6)), *v6));

    WireAddress odd;
    // A kind that is neither IPv4 nor IPv6 loses its port as well: 9 becomes 0.
    odd.kind = 5;
    odd.port = 9;
    EXPECT_EQ(netAddressFromWire(odd).family, NetFamilyNone);
    EXPECT_EQ(netAddressFromWire(odd).port, 0);
    EXPECT_EQ(wireFromNetAddress(NetAddress{}).kind, WireAddressKindNone);
}

TEST(LobbyCodesTest, CandidateAddressTableKeepsThreeDistinctAddresses)
{
    WireAddressList table{};
    EXPECT_TRUE(addCandidateAddress(table, ipv4Wire(1, 100)));
    EXPECT_FALSE(addCandidateAddress(table, ipv4Wire(1, 100))); // already there
    EXPECT_TRUE(addCandidateAddress(table, ipv4Wire(1, 101)));  // another port is another address
    EXPECT_TRUE(addCandidateAddress(table, ipv4Wire(3, 100)));
    EXPECT_TRUE(addCandidateAddress(table, ipv4Wire(4, 100))); // full: replaces the third
    EXPECT_EQ(table[0].port, 100);
    EXPECT_EQ(table[1].port, 101);
    EXPECT_EQ(table[2].address[3], 4);

    // The table is full here, so an entry wrongly accepted below would show as a changed slot.
    const WireAddressList before = table;
    EXPECT_FALSE(addCandidateAddress(table, ipv4Wire(5, 0)));
    WireAddress noFamily = ipv4Wire(6, 100);
    noFamily.kind = WireAddressKindNone;
    EXPECT_FALSE(addCandidateAddress(table, noFamily));
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(std::memcmp(&table[i], &before[i], sizeof(WireAddress)), 0) << i;
}

TEST(LobbyCodesTest, ConnectTextNamesTheServerOnce)
{
    uint8_t key[KeyBytes] = {};
    key[0] = 42;
    const std::string join = compactJoinCode(key);
    // Port 7000 or 9000 stays in the text and 8090 is left out; a bare IPv6 address gains
    // brackets.
    EXPECT_EQ(connectTextOf("[2001:db8::1]:7000", "AB12", key), "AB12-" + join + "@[2001:db8::1]:7000");
    EXPECT_EQ(connectTextOf("2001:db8::1", "AB12", key), "AB12-" + join + "@[2001:db8::1]");
    EXPECT_EQ(connectTextOf("rv.example.net", "AB12", key), "AB12-" + join + "@rv.example.net");
    EXPECT_EQ(connectTextOf("10.0.0.1:8090", "AB12", key), "AB12-" + join + "@10.0.0.1");
    EXPECT_EQ(connectTextOf("10.0.0.1:9000", "AB12", key), "AB12-" + join + "@10.0.0.1:9000");
}
