/*
 * Checks which of a machine's own addresses are offered to other players, and in what order. A
 * fake interface query supplies tables of addresses, so the IPv4 ordering and the choice of one
 * global IPv6 address give the same result on any machine. Only the last test asks the real
 * system.
 */
#include "GameEngine/Network/UdpSocket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A table-driven interface query.
class FakeInterfaceQuery final : public Os::InterfaceQuery {
public:
    std::vector<Os::InterfaceAddress> ipv4Addresses() override { return ipv4; }
    std::vector<Os::InterfaceAddress> ipv6Addresses() override { return ipv6; }
    std::optional<uint32_t> preferredIPv4Source() override { return preferredSource; }

    void addIPv4(uint32_t index, uint32_t address, bool up = true, bool loopback = false)
    {
        Os::InterfaceAddress entry;
        entry.interfaceIndex = index;
        entry.family = Os::SocketFamily::IPv4;
        // Addresses are kept in network order. Splitting the number by shifts gives the same bytes
        // whatever the machine's own byte order.
        const uint8_t bytes[4] = {uint8_t(address >> 24), uint8_t(address >> 16), uint8_t(address >> 8),
                                  uint8_t(address)};
        std::memcpy(entry.address, bytes, 4);
        entry.prefixLength = 24;
        entry.up = up;
        entry.loopback = loopback;
        ipv4.push_back(entry);
    }
    // The preferred source as the system reports it: network order in memory.
    void preferSource(uint32_t address)
    {
        const uint8_t bytes[4] = {uint8_t(address >> 24), uint8_t(address >> 16), uint8_t(address >> 8),
                                  uint8_t(address)};
        uint32_t value;
        std::memcpy(&value, bytes, 4);
        preferredSource = value;
    }
    // Returns the stored entry so that a test can set further flags on it. The reference is only
    // good until the next addIPv6, which may move the vector's contents.
    Os::InterfaceAddress& addIPv6(uint8_t first, uint8_t last)
    {
        Os::InterfaceAddress entry;
        entry.interfaceIndex = 2;
        entry.family = Os::SocketFamily::IPv6;
        entry.address[0] = first;
        entry.address[1] = 0x01;
        entry.address[15] = last;
        entry.up = true;
        ipv6.push_back(entry);
        return ipv6.back();
    }

    std::vector<Os::InterfaceAddress> ipv4, ipv6;
    std::optional<uint32_t> preferredSource;
};

std::vector<uint32_t> addressesOf(const std::vector<LocalIPv4Address>& list)
{
    std::vector<uint32_t> out;
    for (const LocalIPv4Address& entry : list)
        out.push_back(entry.address);
    return out;
}

constexpr uint32_t Home = 0xC0A80105;   // 192.168.1.5
constexpr uint32_t Office = 0x0A000002; // 10.0.0.2
constexpr uint32_t Public = 0xCB007107; // 203.0.113.7

TEST(LocalIPv4Addresses, PrivateFirstThenThePreferredPrivateAtTheFront)
{
    const std::vector<LocalIPv4Address> system = {{Home, 24}, {Office, 8}, {Public, 24}};
    struct Case {
        std::optional<uint32_t> preferred;
        std::vector<uint32_t> order;
    };
    // A preferred private address moves to the front, but a public one stays behind the private
    // ones even when preferred.
    const Case cases[] = {
        {Office, {Office, Home, Public}},
        {Public, {Home, Office, Public}},
        {std::nullopt, {Home, Office, Public}},
        {Home, {Home, Office, Public}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(addressesOf(orderLocalIPv4Addresses(system, c.preferred)), c.order);
}

TEST(LocalIPv4Addresses, DropsLinkLocalLoopbackRepeatsAndDownInterfaces)
{
    FakeInterfaceQuery query;
    query.addIPv4(1, 0x7F000001, true, true); // lo
    query.addIPv4(2, Public);
    query.addIPv4(2, 0xA9FE0101); // 169.254.1.1
    query.addIPv4(3, Home);
    query.addIPv4(3, 0x7F000005); // 127/8 on another interface
    query.addIPv4(4, Home);       // reported twice
    query.addIPv4(5, 0xC0A80909, false);
    query.addIPv4(6, 0);
    query.addIPv4(7, Office);
    query.addIPv4(7, 0x0A000003);
    // The route to the internet leaves from 10.0.0.3: its interface's first address is preferred.
    query.preferSource(0x0A000003);
    const std::vector<LocalIPv4Address> list = listLocalIPv4Addresses(query);
    EXPECT_EQ(addressesOf(list), (std::vector<uint32_t>{Office, Home, 0x0A000003, Public}));
    EXPECT_EQ(list[0].prefixLength, 24);
}

TEST(GlobalIPv6Address, StableBeatsTemporaryAndOnlyUsableAddressesCount)
{
    FakeInterfaceQuery query;
    EXPECT_EQ(bestGlobalIPv6Address(query).family, NetFamilyNone);

    // Each of these entries has one flaw that rules it out. The last byte serves as a label, so
    // the checks can tell which entry was chosen.
    query.addIPv6(0xFE, 1).address[1] = 0x80; // link-local
    query.addIPv6(0x20, 2).tunnel = true;
    query.addIPv6(0x20, 3).tentative = true;
    query.addIPv6(0x20, 4).deprecated = true;
    query.addIPv6(0x20, 5).dadFailed = true;
    query.addIPv6(0x20, 6).up = false;
    query.addIPv6(0x40, 7); // outside 2000::/3
    Os::InterfaceAddress& temporary = query.addIPv6(0x20, 8);
    temporary.temporary = true;
    temporary.preferredLifetime = 90'000;
    // A temporary address is still accepted when nothing stable is usable.
    EXPECT_EQ(bestGlobalIPv6Address(query).address[15], 8);

    // Being stable outweighs lifetime: 3,600 beats the temporary address's 90,000. Among stable
    // ones the longer lifetime wins, so entry 10 replaces 9. Its first byte, 0x3F, is the highest
    // within 2000::/3.
    query.addIPv6(0x2A, 9).preferredLifetime = 3'600; // stable, shorter lifetime
    query.addIPv6(0x3F, 10).preferredLifetime = 7'200;
    query.addIPv6(0x20, 11).preferredLifetime = 7'200; // equal lifetime: the first found stays
    const NetAddress best = bestGlobalIPv6Address(query);
    EXPECT_EQ(best.family, NetFamilyIPv6);
    EXPECT_EQ(best.address[15], 10);
    EXPECT_EQ(best.port, 0);
}

TEST(LocalInterfaces, SystemQueryFindsTheLoopback)
{
    bool ipv4Loopback = false;
    for (const Os::InterfaceAddress& entry : Os::systemInterfaceQuery().ipv4Addresses())
        ipv4Loopback = ipv4Loopback || (entry.loopback && entry.address[0] == 127 && entry.prefixLength == 8);
    EXPECT_TRUE(ipv4Loopback);
    for (const Os::InterfaceAddress& entry : Os::systemInterfaceQuery().ipv6Addresses()) {
        // Checked only if the system reports such an entry, so a machine without IPv6 passes,
        // whereas the IPv4 loopback above is required.
        if (entry.address[15] == 1 && entry.loopback) {
            EXPECT_EQ(entry.prefixLength, 128);
        }
    }
}

} // namespace
