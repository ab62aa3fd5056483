/*
 * Checks the book that translates between network addresses and 32-bit peer ids. An IPv4 address
 * is its own id, while an IPv6 address gets a virtual id computed by virtualIdOf() and remembered
 * in a table so it can be turned back. Routes, kept per id and local port, take precedence in both
 * directions: resolve() goes from id to address and idForSource() from address to id. Both tables
 * hold 256 entries and give up the oldest. The book is a process-wide instance, so the fixture
 * releases it after each test.
 */
#include "GameEngine/Network/PeerAddressBook.h"

#include <gtest/gtest.h>

#include <cstring>
#include <unordered_map>

namespace {

// Distinct IPv6 addresses whose lower eight bytes are spread by a multiplication, so the search for a
// virtual-id collision below ends after some tens of thousands of addresses.
NetAddress ipv6WithLowBytes(uint64_t n, uint16_t port = 0)
{
    uint8_t bytes[16] = {0x20, 0x01, 0x0D, 0xB8};
    // The multiplier is odd, so different n give different products modulo 2^64 and no address
    // repeats.
    const uint64_t low = n * 0x9E3779B97F4A7C15ull;
    std::memcpy(bytes + 8, &low, 8);
    return addressFromIPv6Bytes(bytes, port);
}

class PeerAddressBookTest : public testing::Test {
protected:
    // The reference below is bound when the fixture is built. After release() the book has to be
    // fetched through instance() again.
    void TearDown() override { PeerAddressBook::release(); }
    PeerAddressBook& book = PeerAddressBook::instance();
};

TEST_F(PeerAddressBookTest, IdsOfAddresses)
{
    const NetAddress v4 = makeIPv4Address(0x7F000003, 4000);
    EXPECT_EQ(book.idForAddress(v4), 0x7F000003u);
    // An empty address maps to 0, the value that stands for no id.
    EXPECT_EQ(book.idForAddress(NetAddress{}), 0u);
    EXPECT_EQ(book.virtualCount(), 0u);

    const NetAddress v6 = ipv6WithLowBytes(7, 9000);
    const uint32_t id = book.idForAddress(v6);
    EXPECT_TRUE(isVirtualPeerId(id));
    // Asking again returns the same id and adds no second entry.
    EXPECT_EQ(book.idForAddress(v6), id);
    EXPECT_EQ(book.virtualCount(), 1u);
    const std::optional<NetAddress> back = book.addressOfId(id);
    ASSERT_TRUE(back.has_value());
    // The id covers the address only, so port 9000 is not recovered.
    EXPECT_EQ(back->port, 0);
    EXPECT_EQ(std::memcmp(back->address, v6.address, 16), 0);
    EXPECT_FALSE(book.addressOfId(id + 1).has_value());
}

TEST_F(PeerAddressBookTest, ResolvePrefersTheRoutePort)
{
    const uint16_t localPort = 5000;
    // The route has the same address as the id, so only the port, 1234 against 999, tells which
    // source answered.
    book.setRoute(0x0A000001, localPort, makeIPv4Address(0x0A000001, 1234));
    const std::optional<NetAddress> routed = book.resolve(0x0A000001, localPort, 999);
    ASSERT_TRUE(routed.has_value());
    EXPECT_EQ(routed->port, 1234);

    // Another local port has no route: the id's own address with the given port.
    const std::optional<NetAddress> direct = book.resolve(0x0A000001, 6000, 999);
    ASSERT_TRUE(direct.has_value());
    EXPECT_EQ(ipv4Value(*direct), 0x0A000001u);
    EXPECT_EQ(direct->port, 999);

    // This id has neither a route nor a known address, so there is nothing to fall back on.
    EXPECT_FALSE(book.resolve(0xF1234567, localPort, 999).has_value());
}

TEST_F(PeerAddressBookTest, RoutesDropTheOldestAndChangeInPlace)
{
    for (uint32_t i = 0; i < 256; ++i)
        book.setRoute(0xF0000000 + i, 1, makeIPv4Address(0x0A000000 + i, 100));
    // Setting a route again changes it in place: it stays the oldest.
    book.setRoute(0xF0000000, 1, makeIPv4Address(0x0B000000, 200));
    EXPECT_EQ(book.routeCount(), 256u);
    EXPECT_EQ(book.resolve(0xF0000000, 1, 0)->port, 200);

    // The 257th route pushes out the oldest. Age counts from the first setting, so the route
    // changed a moment ago is the one to go.
    book.setRoute(0xF0001000, 1, makeIPv4Address(0x0C000000, 300));
    EXPECT_EQ(book.routeCount(), 256u);
    EXPECT_FALSE(book.resolve(0xF0000000, 1, 0).has_value()); // the first one went
    EXPECT_EQ(book.resolve(0xF0000001, 1, 0)->port, 100);
    EXPECT_EQ(book.resolve(0xF0001000, 1, 0)->port, 300);
}

TEST_F(PeerAddressBookTest, SourcesPreferRoutes)
{
    const NetAddress moved = makeIPv4Address(0x0A000009, 7777);
    EXPECT_EQ(book.idForSource(moved, 1), 0x0A000009u);
    book.setRoute(0xF0000042, 1, moved);
    EXPECT_EQ(book.idForSource(moved, 1), 0xF0000042u);
    EXPECT_EQ(book.idForSource(moved, 2), 0x0A000009u); // routes are per local port
    // A route matches a source by address and port together, so the same host on port 7778 gets
    // its plain IPv4 id.
    NetAddress otherPort = moved;
    otherPort.port = 7778;
    EXPECT_EQ(book.idForSource(otherPort, 1), 0x0A000009u);

    book.copyRoutes(1, 2);
    EXPECT_EQ(book.idForSource(moved, 2), 0xF0000042u);
    const std::size_t routes = book.routeCount();
    // Copying a port's routes onto itself must not add duplicates.
    book.copyRoutes(2, 2);
    EXPECT_EQ(book.routeCount(), routes);
}

TEST_F(PeerAddressBookTest, HashCollisionNeverAliasesAPeer)
{
    // Birthday search for two IPv6 addresses with the same virtual id.
    std::unordered_map<uint32_t, uint64_t> seen;
    uint64_t first = 0, second = 0;
    for (uint64_t low = 1;; ++low) {
        // emplace() does not replace an existing entry. On a collision it hands back the earlier
        // one, whose value is the first n.
        const auto [it, added] = seen.emplace(virtualIdOf(ipv6WithLowBytes(low)), low);
        if (!added) {
            first = it->second;
            second = low;
            break;
        }
    }
    const uint32_t id = book.idForAddress(ipv6WithLowBytes(first));
    EXPECT_NE(id, 0u);
    // The first address keeps the id. The second is refused with 0, so traffic for one peer is
    // never credited to the other.
    EXPECT_EQ(book.idForAddress(ipv6WithLowBytes(second)), 0u);
    EXPECT_EQ(book.idForSource(ipv6WithLowBytes(second, 5), 1), 0u);
    EXPECT_EQ(book.idForAddress(ipv6WithLowBytes(first)), id);
}

TEST_F(PeerAddressBookTest, VirtualTableKeeps256)
{
    const uint32_t firstId = book.idForAddress(ipv6WithLowBytes(0x10000));
    // Adds 256 more addresses, 257 in all, so the first one is dropped.
    for (uint32_t i = 1; i <= 256; ++i)
        book.idForAddress(ipv6WithLowBytes(0x10000 + i));
    EXPECT_EQ(book.virtualCount(), 256u);
    EXPECT_FALSE(book.addressOfId(firstId).has_value());
}

TEST_F(PeerAddressBookTest, ReleaseStartsAnEmptyBook)
{
    book.setRoute(1, 1, makeIPv4Address(1, 1));
    PeerAddressBook::release();
    EXPECT_EQ(PeerAddressBook::instance().routeCount(), 0u);
}

} // namespace
