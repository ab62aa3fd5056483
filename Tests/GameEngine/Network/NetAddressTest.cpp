/*
 * Tests the text and value handling of network addresses: parsing and formatting of IPv4 and IPv6,
 * address ranges, endpoints that may be host names, and the 32-bit ids derived from addresses.
 * Most tests walk a table of inputs, with the text as trace so that a failure names its row.
 * Accepted forms sit next to near misses, which pins down where each limit lies. Formatting is
 * also checked by parsing its output again and comparing the addresses.
 */
#include "GameEngine/Network/NetAddress.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Builds an IPv6 address for the other tests. Text that does not parse fails the test and yields
// the all-zero address, so the caller can go on; the temporary array lives until the call has
// returned.
NetAddress ipv6(std::string_view text, uint16_t port = 0)
{
    const std::optional<std::array<uint8_t, 16>> bytes = parseIPv6Text(text);
    EXPECT_TRUE(bytes.has_value()) << text;
    return addressFromIPv6Bytes(bytes ? bytes->data() : std::array<uint8_t, 16>{}.data(), port);
}

TEST(NetAddress, IPv4Ranges)
{
    struct Case {
        uint32_t address;
        bool privateRange;
        bool publicRange;
    };
    const Case cases[] = {
        {0x64400001, true, false},  // 100.64.0.1, shared address space
        {0x647FFFFF, true, false},  // 100.127.255.255
        {0x64800000, false, true},  // 100.128.0.0
        {0x0A000001, true, false},  // 10.0.0.1
        {0xAC1F0001, true, false},  // 172.31.0.1
        {0xAC200001, false, true},  // 172.32.0.1
        {0xC0A80101, true, false},  // 192.168.1.1
        {0xA9FE0101, true, false},  // 169.254.1.1
        {0xC0000005, false, false}, // 192.0.0.5
        {0xC0000101, false, true},  // 192.0.1.1
        {0x7F000001, false, false}, // 127.0.0.1
        {0xE0000001, false, false}, // 224.0.0.1
        {0xFFFFFFFF, false, false}, {0, false, false}, {0x08080808, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(formatIPv4(c.address));
        EXPECT_EQ(isPrivateIPv4(c.address), c.privateRange);
        EXPECT_EQ(isPublicIPv4(c.address), c.publicRange);
    }
    EXPECT_EQ(formatIPv4(0xC0A8010A), "192.168.1.10");
}

// An octet has one to three decimal digits, and leading zeros do not make it octal: "001.010" ends
// in 1.10, or 0x010A. Blanks around the text are ignored. A port must be 1 to 65535, and port 0 in
// the result means that none was given, which is why ":0" is refused.
TEST(NetAddress, ParseIPv4WithAndWithoutPort)
{
    struct Case {
        const char* text;
        bool parses;
        uint32_t value;
        uint16_t port;
    };
    const Case cases[] = {
        {"192.168.001.010", true, 0xC0A8010A, 0},
        {"  10.0.0.1:65535\t", true, 0x0A000001, 65535},
        {"10.0.0.1:1", true, 0x0A000001, 1},
        {"10.0.1", false, 0, 0},
        {"10.0.0.1.5", false, 0, 0},
        {"10.0.0.256", false, 0, 0},
        {"10.0.0.1:0", false, 0, 0},
        {"10.0.0.1:65536", false, 0, 0},
        {"10.0.0.1:", false, 0, 0},
        {"10.0.0.1:123456", false, 0, 0},
        {"10.0.0.0001", false, 0, 0},
        {"10..0.1", false, 0, 0},
        {"10.0.0.1x", false, 0, 0},
        {"", false, 0, 0},
        {"   ", false, 0, 0},
        {"1.1.1.1:00080000000000000000000000000000000000000000000000000000000000", false, 0, 0}, // over 64
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<NetAddress> address = parseNetAddress(c.text);
        // An assertion rather than an expectation, so that a wrong verdict ends the test before
        // the value checks.
        ASSERT_EQ(address.has_value(), c.parses);
        if (address) {
            EXPECT_EQ(address->family, NetFamilyIPv4);
            EXPECT_EQ(ipv4Value(*address), c.value);
            EXPECT_EQ(address->port, c.port);
        }
    }
}

TEST(NetAddress, MappedIPv6IsIPv4)
{
    // The last 32 bits may be dotted or in hex groups: a00:1 is 0x0A00 and 0x0001, thus 10.0.0.1.
    // The result is an IPv4 address, so it compares equal to one parsed from dotted text.
    for (const char* text : {"::ffff:10.0.0.1", "::FFFF:a00:1", "[::ffff:10.0.0.1]:80"}) {
        SCOPED_TRACE(text);
        const std::optional<NetAddress> address = parseNetAddress(text);
        ASSERT_TRUE(address.has_value());
        EXPECT_EQ(address->family, NetFamilyIPv4);
        EXPECT_EQ(ipv4Value(*address), 0x0A000001u);
        EXPECT_EQ(address->port, text[0] == '[' ? 80 : 0);
        // An IPv4 value fills only the first four bytes; no trace of the mapped prefix may stay in
        // the others.
        for (int i = 4; i < 16; ++i)
            EXPECT_EQ(address->address[i], 0);
    }
}

// An address has eight groups, and "::" may appear once and must stand for at least one of them,
// so seven groups with "::" parse but eight do not. A dotted tail counts as two groups and must
// come last: six groups, "::" and a dotted tail leave nothing for "::" to fill. Zone suffixes such
// as %eth0 are refused.
TEST(NetAddress, IPv6TextForms)
{
    struct Case {
        const char* text;
        bool parses;
    };
    const Case cases[] = {
        {"::", true},
        {"1:2:3:4:5:6:7:8", true},
        {"1:2:3:4:5:6:7:8:9", false},
        {"1::2::3", false},
        {":1:2:3:4:5:6:7", false},
        {"1:2:3:4:5:6:7:", false},
        {"1::", true},
        {"::1", true},
        {"1:2:3:4:5:6:7::", true},
        {"1:2:3:4:5:6:7:8::", false},
        {"12345::1", false},
        {"1:2:3:4:5:6:1.2.3.4", true},
        {"1:2:3:4:5:6:7:1.2.3.4", false},
        {"::1.2.3.4", true},
        {"1.2.3.4::", false},
        {"1:2:3:4:5:6::1.2.3.4", false},
        {"fe80::1%eth0", false},
        {":::", false},
        {"g::1", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseIPv6Text(c.text).has_value(), c.parses);
    }
    const std::array<uint8_t, 16> expected = {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 1, 2, 3, 4};
    EXPECT_EQ(parseIPv6Text("1:2:3:4:5:6:1.2.3.4"), expected);
    // Groups are hexadecimal in either case, so the final 12 is byte 0x12, and the gap is filled
    // with zeros.
    const std::array<uint8_t, 16> ends = {0xAB, 0xCD, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x12};
    EXPECT_EQ(parseIPv6Text("ABcd::12"), ends);
}

TEST(NetAddress, BracketsAndPorts)
{
    const std::optional<NetAddress> bracketed = parseNetAddress("[fe80::1]");
    ASSERT_TRUE(bracketed.has_value());
    EXPECT_EQ(bracketed->family, NetFamilyIPv6);
    EXPECT_EQ(bracketed->port, 0);
    const std::optional<NetAddress> withPort = parseNetAddress("[fe80::1]:8088");
    ASSERT_TRUE(withPort.has_value());
    EXPECT_EQ(withPort->port, 8088);
    // Brackets must be closed and be followed by nothing or by a colon and a port. They are for
    // IPv6 text only, so a dotted IPv4 address inside them is refused.
    for (const char* refused : {"[fe80::1]:", "[fe80::1]x", "[fe80::1] :80", "[fe80::1", "[10.0.0.1]:80"})
        EXPECT_FALSE(parseNetAddress(refused).has_value()) << refused;

    // Without brackets the last group is part of the address, never a port.
    const std::optional<NetAddress> noPort = parseNetAddress("fe80::1:80");
    ASSERT_TRUE(noPort.has_value());
    EXPECT_EQ(noPort->port, 0);
    EXPECT_EQ(noPort->address[14], 0x00);
    // The last group is read as hex 0x0080, not as decimal 80.
    EXPECT_EQ(noPort->address[15], 0x80);
}

TEST(NetAddress, FormatsRfc5952)
{
    struct Case {
        const char* text;
        const char* formatted;
    };
    // The longest run of zero groups becomes "::", the first one on a tie, and a single zero group
    // is written out. In 1:0:0:2:0:0:0:3 the run of three wins over the run of two, giving
    // 1:0:0:2::3. Letters come out in lower case without leading zeros.
    const Case cases[] = {
        {"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},
        {"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1"},
        {"0:0:0:0:0:0:0:1", "::1"},
        {"::", "::"},
        {"1:0:0:2:0:0:0:3", "1:0:0:2::3"},
        {"FE80:0000::00AB", "fe80::ab"},
        {"1:2:3:4:5:6:7:0", "1:2:3:4:5:6:7:0"},
        {"1:0:0:0:0:0:0:0", "1::"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const NetAddress address = ipv6(c.text);
        EXPECT_EQ(formatNetAddress(address, true), c.formatted);
        // Both sides have port 0, so this comparison, which includes the port, tests the address
        // bytes.
        EXPECT_TRUE(sameAddress(*parseNetAddress(c.formatted), address));
    }
    // Brackets appear only when a port is written, as the port could otherwise be taken for
    // another group. Port 0 is left out even when ports are asked for, and an address without a
    // family gives empty text.
    EXPECT_EQ(formatNetAddress(ipv6("2001:db8::1", 443), true), "[2001:db8::1]:443");
    EXPECT_EQ(formatNetAddress(ipv6("2001:db8::1", 443), false), "2001:db8::1");
    EXPECT_EQ(formatNetAddress(makeIPv4Address(0x7F000001, 80), true), "127.0.0.1:80");
    EXPECT_EQ(formatNetAddress(makeIPv4Address(0x7F000001, 0), true), "127.0.0.1");
    EXPECT_EQ(formatNetAddress(NetAddress{}, true), "");
}

TEST(NetAddress, Endpoints)
{
    const NetEndpoint host = parseNetEndpoint("  play.example.org:8088 ");
    EXPECT_EQ(host.kind, NetEndpointHostName);
    EXPECT_EQ(host.hostName, "play.example.org");
    EXPECT_EQ(host.port, 8088);
    // A host name is only split from its port, not resolved, so the address stays empty.
    EXPECT_EQ(host.address.family, NetFamilyNone);

    const NetEndpoint dotted = parseNetEndpoint("host-1.lan.");
    EXPECT_EQ(dotted.kind, NetEndpointHostName);
    EXPECT_EQ(dotted.hostName, "host-1.lan.");

    const NetEndpoint address = parseNetEndpoint("[::1]:9");
    EXPECT_EQ(address.kind, NetEndpointAddress);
    EXPECT_TRUE(isLoopback(address.address));
    EXPECT_EQ(address.port, 9);

    const std::string label64(64, 'a');
    for (const std::string& refused :
         {std::string("-host.lan:80"), std::string("host-.lan:80"), std::string("host..lan:80"),
          std::string("host:80:81"), std::string("1.2.3:80"), std::string("999.1.1.1"), label64 + ".lan:80",
          std::string("."), std::string("host.lan:0"), std::string("ho_st:80"), std::string("host[1]:80"),
          std::string("")}) {
        SCOPED_TRACE(refused);
        const NetEndpoint endpoint = parseNetEndpoint(refused);
        EXPECT_EQ(endpoint.kind, NetEndpointInvalid);
        // A refused endpoint keeps nothing from the text, even where the port part was valid, as
        // in "-host.lan:80".
        EXPECT_EQ(endpoint.port, 0);
        EXPECT_TRUE(endpoint.hostName.empty());
    }
    EXPECT_EQ(parseNetEndpoint(std::string(63, 'a') + ".lan").kind, NetEndpointHostName);
}

TEST(NetAddress, ValuesAndVirtualIds)
{
    const NetAddress v4 = makeIPv4Address(0x7F000002, 5);
    EXPECT_TRUE(isLoopback(v4));
    // An IPv4 address is its own id, and an address without a family has id 0.
    EXPECT_EQ(virtualIdOf(v4), 0x7F000002u);
    EXPECT_EQ(virtualIdOf(NetAddress{}), 0u);
    EXPECT_FALSE(isLoopback(ipv6("::2")));

    // FNV-1a of the 16 bytes, reduced into the virtual range.
    const NetAddress v6 = ipv6("2001:db8::7");
    uint32_t hash = 0x811C9DC5u;
    for (uint8_t byte : v6.address)
        hash = (hash ^ byte) * 16777619u;
    // The remainder is below 0xF000000, so ids run from 0xF0000000 to 0xFEFFFFFF and never reach 0
    // or the broadcast value 0xFFFFFFFF. The port is not hashed. The multiplication above relies
    // on unsigned wrap at 32 bits.
    EXPECT_EQ(virtualIdOf(v6), 0xF0000000u + hash % 0xF000000u);

    NetAddress a = v4, b = v4;
    // Bytes that the family does not use must not affect equality, while the port does.
    b.address[8] = 1; // beyond the IPv4 bytes
    EXPECT_TRUE(sameAddress(a, b));
    b.port = 6;
    EXPECT_FALSE(sameAddress(a, b));
}

} // namespace
