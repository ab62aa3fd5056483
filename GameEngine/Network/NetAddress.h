#pragma once
// Addresses of peers: the NetAddress value, its text forms, the endpoint text players type, and the
// IPv4 range tests the local interfaces and the port mapper use.
//
// The parsers are the engine's own on purpose: the system's inet_pton/inet_addr accept other forms
// (octal leading zeros, "10.1", zone suffixes) that peers and typed text must not depend on.
// Parsing never throws; invalid text gives failure or endpoint kind 0.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr uint8_t NetFamilyNone = 0;
inline constexpr uint8_t NetFamilyIPv4 = 1;
inline constexpr uint8_t NetFamilyIPv6 = 2;

// Family, 16 address bytes in network order (IPv4 uses the first 4, the rest stay zero), a zero
// filler and the port in host order (0: no port). An IPv4-mapped IPv6 address is always held as
// IPv4: every constructor and parser here converts it.
struct NetAddress {
    uint8_t family = NetFamilyNone;
    uint8_t address[16] = {};
    uint8_t filler = 0;
    uint16_t port = 0;
};

// Equal family and port, and equal address bytes (4 for IPv4, 16 for IPv6, none for family 0).
bool sameAddress(const NetAddress& a, const NetAddress& b);
// IPv4 from a host-order value (192.168.0.1 is 0xC0A80001).
NetAddress makeIPv4Address(uint32_t hostOrderAddress, uint16_t port);
// IPv4 for IPv4-mapped bytes (::ffff:a.b.c.d), else IPv6.
NetAddress addressFromIPv6Bytes(const uint8_t bytes[16], uint16_t port);
// The host-order value of an IPv4 address; 0 for any other family.
uint32_t ipv4Value(const NetAddress& address);
// 127.0.0.0/8 or ::1.
bool isLoopback(const NetAddress& address);
// IPv4: its value. IPv6: 0xF0000000 + (FNV-1a of the 16 bytes mod 0xF000000). Family 0: 0.
uint32_t virtualIdOf(const NetAddress& address);

// RFC 4291 text: eight groups of 1 to 4 hex digits, one "::" elision, an optional dotted IPv4 tail
// after at most six groups; no zone suffix.
std::optional<std::array<uint8_t, 16>> parseIPv6Text(std::string_view text);
// "a.b.c.d", "a.b.c.d:port", IPv6 text, or "[IPv6]" / "[IPv6]:port"; blanks around are ignored; at
// most 64 characters. Ports are 1 to 65535. Leading zeros of IPv4 parts read as decimal.
std::optional<NetAddress> parseNetAddress(std::string_view text);

inline constexpr uint8_t NetEndpointInvalid = 0;
inline constexpr uint8_t NetEndpointAddress = 1;
inline constexpr uint8_t NetEndpointHostName = 2;

// Typed endpoint text: an address (kind 1) or a host name (kind 2), each with an optional port.
struct NetEndpoint {
    uint8_t kind = NetEndpointInvalid;
    NetAddress address;   // kind 1 only
    std::string hostName; // kind 2 only, as typed (a trailing dot kept)
    uint16_t port = 0;    // 0 when none or invalid
};
NetEndpoint parseNetEndpoint(std::string_view text);

// "a.b.c.d" or RFC 5952 IPv6 text (lower case, the longest run of two or more zero groups, the first
// of equal runs, as "::"). With `withPort` and a port: "a.b.c.d:port" or "[IPv6]:port". Family 0
// gives an empty text.
std::string formatNetAddress(const NetAddress& address, bool withPort);

// Host-order IPv4 values (first octet in the most significant byte).
std::string formatIPv4(uint32_t hostOrderAddress);
// 10/8, 172.16/12, 192.168/16, 100.64/10 (shared address space), 169.254/16.
bool isPrivateIPv4(uint32_t hostOrderAddress);
// Not 0, not private, not 192.0.0/24, not 127/8, below 224.0.0.0.
bool isPublicIPv4(uint32_t hostOrderAddress);
