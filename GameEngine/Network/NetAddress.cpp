/*
 * Turns address text into NetAddress values and back, and sorts addresses into loopback, private
 * and public. parseNetEndpoint tries parseNetAddress first and falls back to a host name;
 * parseNetAddress picks the IPv6 or the dotted IPv4 route by brackets and colons, and parseDigits
 * reads the numbers for both. IPv6 results pass through addressFromIPv6Bytes, so an IPv4-mapped
 * address ends up in one form only. The functions share no mutable state and need no order of
 * calls; a failed parse comes back as an empty optional or an endpoint of kind 0.
 */
#include "GameEngine/Network/NetAddress.h"

#include "GameEngine/Network/ByteBuffer.h"
#include "GameEngine/Network/KeyDerivation.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t MaxAddressText = 64;
constexpr std::size_t MaxHostName = 253;
constexpr std::size_t MaxHostLabel = 63;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// 1 to `maxDigits` digits of `base` and nothing else (no sign, no blanks).
std::optional<uint32_t> parseDigits(std::string_view text, std::size_t maxDigits, int base)
{
    uint32_t value = 0;
    // The length cap also rules out overflow: 5 decimal digits reach 99999 at most and 4 hex
    // digits 0xFFFF, both well inside 32 bits.
    if (text.empty() || text.size() > maxDigits)
        return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars stops at the first character it can't use, so the end test is what refuses "12x".
    // It reads a minus sign only for signed types, so "-1" fails too.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// 1 to 5 digits, 1 to 65535.
std::optional<uint16_t> parsePort(std::string_view text)
{
    const std::optional<uint32_t> value = parseDigits(text, 5, 10);
    if (!value || *value < 1 || *value > 65535)
        return std::nullopt;
    return uint16_t(*value);
}

// Exactly four dot-separated parts of 1 to 3 decimal digits, each at most 255.
std::optional<uint32_t> parseDottedIPv4(std::string_view text)
{
    uint32_t result = 0;
    for (int part = 0; part < 4; ++part) {
        // The last part takes all the remaining text instead of seeking a dot, so in "1.2.3.4.5"
        // it is "4.5" and parseDigits refuses it.
        const std::size_t dot = part < 3 ? text.find('.') : text.size();
        if (dot == std::string_view::npos)
            return std::nullopt;
        const std::optional<uint32_t> value = parseDigits(text.substr(0, dot), 3, 10);
        if (!value || *value > 255)
            return std::nullopt;
        result = result << 8 | *value;
        text.remove_prefix(part < 3 ? dot + 1 : dot);
    }
    return result;
}

// Colon-separated groups of one side of an elision (or of a whole address) into 16-bit values; a
// dotted IPv4 is accepted only as the last group when `tailAllowed`, and gives two values.
bool parseGroups(std::string_view text, bool tailAllowed, std::vector<uint16_t>& groups)
{
    // An empty side is legal because "::1" has nothing before its elision; for a whole address the
    // count of 8 in parseIPv6Text refuses it.
    if (text.empty())
        return true;
    while (true) {
        const std::size_t colon = text.find(':');
        const std::string_view group = text.substr(0, colon);
        const bool last = colon == std::string_view::npos;
        if (group.find('.') != std::string_view::npos) {
            // The dotted part fills the final 32 bits, so nothing may follow it, and before an
            // elision it can't be final.
            if (!last || !tailAllowed)
                return false;
            const std::optional<uint32_t> ipv4 = parseDottedIPv4(group);
            if (!ipv4)
                return false;
            groups.push_back(uint16_t(*ipv4 >> 16));
            groups.push_back(uint16_t(*ipv4));
            return true;
        }
        const std::optional<uint32_t> value = parseDigits(group, 4, 16);
        if (!value)
            return false;
        groups.push_back(uint16_t(*value));
        if (last)
            return true;
        text.remove_prefix(colon + 1);
    }
}

std::optional<NetAddress> addressFromIPv6Text(std::string_view text, uint16_t port)
{
    const std::optional<std::array<uint8_t, 16>> bytes = parseIPv6Text(text);
    if (!bytes)
        return std::nullopt;
    return addressFromIPv6Bytes(bytes->data(), port);
}

// The host part of an endpoint: labels of letters, digits and hyphens, 1 to 63 characters, no
// hyphen at either end; 1 to 253 characters in all; not digits and dots only. One trailing dot is
// allowed.
bool isValidHostName(std::string_view host)
{
    if (!host.empty() && host.back() == '.')
        host.remove_suffix(1);
    if (host.empty() || host.size() > MaxHostName)
        return false;
    if (std::all_of(host.begin(), host.end(), [](char c) { return isDigit(c) || c == '.'; }))
        return false;
    while (true) {
        const std::size_t dot = host.find('.');
        const std::string_view label = host.substr(0, dot);
        if (label.empty() || label.size() > MaxHostLabel || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label) {
            if (!(isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'))
                return false;
        }
        if (dot == std::string_view::npos)
            return true;
        host.remove_prefix(dot + 1);
    }
}

} // namespace

bool sameAddress(const NetAddress& a, const NetAddress& b)
{
    if (a.family != b.family || a.port != b.port)
        return false;
    const std::size_t compared = a.family == NetFamilyNone ? 0 : a.family == NetFamilyIPv4 ? 4 : 16;
    return std::memcmp(a.address, b.address, compared) == 0;
}

NetAddress makeIPv4Address(uint32_t hostOrderAddress, uint16_t port)
{
    NetAddress address;
    address.family = NetFamilyIPv4;
    storeIPv4(hostOrderAddress, address.address);
    address.port = port;
    return address;
}

// Bytes 0 to 9 zero and bytes 10 and 11 0xFF mark a mapped address, whose last four bytes are the
// IPv4 value. Without the conversion one peer could be held in two families, and sameAddress would
// call them different.
NetAddress addressFromIPv6Bytes(const uint8_t bytes[16], uint16_t port)
{
    static constexpr uint8_t mappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (std::memcmp(bytes, mappedPrefix, sizeof(mappedPrefix)) == 0) {
        return makeIPv4Address(loadIPv4(bytes + 12), port);
    }
    NetAddress address;
    address.family = NetFamilyIPv6;
    std::memcpy(address.address, bytes, 16);
    address.port = port;
    return address;
}

uint32_t ipv4Value(const NetAddress& address)
{
    if (address.family != NetFamilyIPv4)
        return 0;
    return loadIPv4(address.address);
}

bool isLoopback(const NetAddress& address)
{
    static constexpr uint8_t loopback6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    if (address.family == NetFamilyIPv4)
        return address.address[0] == 127;
    return address.family == NetFamilyIPv6 && std::memcmp(address.address, loopback6, 16) == 0;
}

// The port takes no part, so peers behind one address get the same id, and two IPv6 addresses can
// hash to the same one.
uint32_t virtualIdOf(const NetAddress& address)
{
    if (address.family == NetFamilyIPv4)
        return ipv4Value(address);
    if (address.family != NetFamilyIPv6)
        return 0;
    uint32_t hash = 0x811C9DC5u;
    for (uint8_t byte : address.address) {
        hash ^= byte;
        hash *= 16777619u;
    }
    return FirstPeerIdentity + hash % PeerIdentityCount;
}

std::optional<std::array<uint8_t, 16>> parseIPv6Text(std::string_view text)
{
    std::vector<uint16_t> head, tail;
    const std::size_t elision = text.find("::");
    if (elision == std::string_view::npos) {
        if (!parseGroups(text, true, head) || head.size() != 8)
            return std::nullopt;
    } else {
        // Searching from one character further on also catches ":::", where the second pair
        // overlaps the first.
        if (text.find("::", elision + 1) != std::string_view::npos)
            return std::nullopt;
        const std::string_view after = text.substr(elision + 2);
        // With at most 7 written groups the elision stands for at least one zero group; the limit
        // also keeps the byte indexes below inside the array.
        if (!parseGroups(text.substr(0, elision), false, head) || !parseGroups(after, true, tail) ||
            head.size() + tail.size() > 7)
            return std::nullopt;
    }
    std::array<uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < head.size(); ++i) {
        bytes[2 * i] = uint8_t(head[i] >> 8);
        bytes[2 * i + 1] = uint8_t(head[i]);
    }
    // The tail is right-aligned and the gap stays zero from the initialiser. "1::2:3" has one head
    // and two tail groups, so tailStart is 6: the head fills bytes 0 and 1, the tail bytes 12 to
    // 15. With no elision the tail is empty and the loop does nothing.
    const std::size_t tailStart = 8 - tail.size();
    for (std::size_t i = 0; i < tail.size(); ++i) {
        bytes[2 * (tailStart + i)] = uint8_t(tail[i] >> 8);
        bytes[2 * (tailStart + i) + 1] = uint8_t(tail[i]);
    }
    return bytes;
}

std::optional<NetAddress> parseNetAddress(std::string_view text)
{
    text = trimBlanks(text);
    if (text.empty() || text.size() > MaxAddressText)
        return std::nullopt;
    // In "[::1]:80" close is 4, so rest is ":80" and the inner text is the 3 characters "::1".
    // Text after the bracket must be a colon and a valid port.
    if (text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        const std::string_view rest = text.substr(close + 1);
        uint16_t port = 0;
        if (!rest.empty()) {
            const std::optional<uint16_t> parsed = rest.front() == ':' ? parsePort(rest.substr(1)) : std::nullopt;
            if (!parsed)
                return std::nullopt;
            port = *parsed;
        }
        return addressFromIPv6Text(text.substr(1, close - 1), port);
    }
    // The colon count decides the form, since a port on IPv6 needs brackets: "::1:80" is an
    // address ending in group 0x80, not ::1 with port 80.
    const std::size_t colons = std::size_t(std::count(text.begin(), text.end(), ':'));
    if (colons >= 2)
        return addressFromIPv6Text(text, 0);
    uint16_t port = 0;
    if (colons == 1) {
        const std::size_t colon = text.find(':');
        const std::optional<uint16_t> parsed = parsePort(text.substr(colon + 1));
        if (!parsed)
            return std::nullopt;
        port = *parsed;
        text = text.substr(0, colon);
    }
    const std::optional<uint32_t> ipv4 = parseDottedIPv4(text);
    if (!ipv4)
        return std::nullopt;
    return makeIPv4Address(*ipv4, port);
}

NetEndpoint parseNetEndpoint(std::string_view text)
{
    text = trimBlanks(text);
    NetEndpoint endpoint;
    // The address reading goes first so that dotted IPv4 isn't judged as a host name. A name
    // longer than the 64 characters parseNetAddress takes merely fails there and goes on below.
    if (const std::optional<NetAddress> address = parseNetAddress(text)) {
        endpoint.kind = NetEndpointAddress;
        endpoint.address = *address;
        endpoint.port = address->port;
        return endpoint;
    }
    const std::size_t bracket = text.find('[');
    if (bracket != std::string_view::npos && bracket != 0)
        return {};
    std::string_view host = text;
    uint16_t port = 0;
    const std::size_t colon = text.find(':');
    if (colon != std::string_view::npos) {
        if (text.find(':', colon + 1) != std::string_view::npos)
            return {};
        const std::optional<uint16_t> parsed = parsePort(text.substr(colon + 1));
        if (!parsed)
            return {};
        port = *parsed;
        host = text.substr(0, colon);
    }
    if (!isValidHostName(host))
        return {};
    endpoint.kind = NetEndpointHostName;
    endpoint.hostName = std::string(host);
    endpoint.port = port;
    return endpoint;
}

std::string formatIPv4(uint32_t hostOrderAddress)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", hostOrderAddress >> 24, (hostOrderAddress >> 16) & 0xFF,
                  (hostOrderAddress >> 8) & 0xFF, hostOrderAddress & 0xFF);
    return text;
}

std::string formatNetAddress(const NetAddress& address, bool withPort)
{
    const bool showPort = withPort && address.port != 0;
    if (address.family == NetFamilyIPv4) {
        std::string text = formatIPv4(ipv4Value(address));
        if (showPort)
            text += ":" + std::to_string(address.port);
        return text;
    }
    if (address.family != NetFamilyIPv6)
        return {};

    uint16_t groups[8];
    for (int i = 0; i < 8; ++i)
        groups[i] = uint16_t(address.address[2 * i] << 8 | address.address[2 * i + 1]);
    // The longest run of two or more zero groups; the first of equally long runs.
    int bestStart = -1, bestLength = 1;
    // bestLength starts at 1 so that a lone zero group is written as 0.
    for (int i = 0; i < 8;) {
        if (groups[i] != 0) {
            ++i;
            continue;
        }
        int end = i;
        while (end < 8 && groups[end] == 0)
            ++end;
        if (end - i > bestLength) {
            bestStart = i;
            bestLength = end - i;
        }
        i = end;
    }
    std::string text;
    char group[8];
    for (int i = 0; i < 8; ++i) {
        // The loop's own ++i completes the skip. Groups 1 0 0 2 0 0 3 4 have equal runs at 1 and
        // 4; the first wins and the text is "1::2:0:0:3:4".
        if (i == bestStart) {
            text += "::";
            i += bestLength - 1;
            continue;
        }
        // After "::" the colon is already there; another would make ":::", which parseIPv6Text
        // refuses.
        if (!text.empty() && text.back() != ':')
            text += ':';
        std::snprintf(group, sizeof(group), "%x", groups[i]);
        text += group;
    }
    if (showPort)
        return "[" + text + "]:" + std::to_string(address.port);
    return text;
}

bool isPrivateIPv4(uint32_t a)
{
    return (a >> 24) == 10 || (a & 0xFFF00000u) == 0xAC100000u || (a & 0xFFFF0000u) == 0xC0A80000u ||
           (a & 0xFFC00000u) == 0x64400000u || (a & 0xFFFF0000u) == 0xA9FE0000u;
}

bool isPublicIPv4(uint32_t a)
{
    // Loopback needs its own test because isPrivateIPv4 leaves it out; the upper bound drops
    // multicast and everything above it, the broadcast address included.
    return a != 0 && !isPrivateIPv4(a) && (a & 0xFFFFFF00u) != 0xC0000000u && (a >> 24) != 127 && a < 0xE0000000u;
}
