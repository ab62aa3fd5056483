#pragma once
// What the machine's own network looks like: its interface addresses (IPv4 from getifaddrs, IPv6 from
// rtnetlink with the address flags and lifetimes), the local IPv4 address the system would use
// toward the internet, and the next hop of that route. Table-driven fakes replace the queries in
// tests.

#include "Platform/Os/DatagramSocket.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Os {

struct InterfaceAddress {
    uint32_t interfaceIndex = 0;
    std::string interfaceName;
    SocketFamily family = SocketFamily::IPv4;
    uint8_t address[16] = {}; // network order; IPv4 in the first 4
    uint8_t prefixLength = 0;
    bool up = false; // administratively up and operationally running
    bool loopback = false;
    bool tunnel = false;                     // a tunnel or point-to-point interface without a link layer
    bool temporary = false;                  // IPv6 privacy address with a random suffix
    bool tentative = false;                  // IPv6 duplicate address detection still running
    bool deprecated = false;                 // IPv6 preferred lifetime over
    bool dadFailed = false;                  // IPv6 duplicate address detection failed
    uint32_t preferredLifetime = UINT32_MAX; // seconds; UINT32_MAX is forever
};

class InterfaceQuery {
public:
    virtual ~InterfaceQuery() = default;
    // Every IPv4 address of every interface, in the system's order.
    virtual std::vector<InterfaceAddress> ipv4Addresses() = 0;
    // Every IPv6 address of every interface, with its flags and preferred lifetime.
    virtual std::vector<InterfaceAddress> ipv6Addresses() = 0;
    // The local IPv4 address (network order) of the route to a public address, found by connecting a
    // UDP socket and reading its name: nothing is sent. Empty without a route, or while the loopback
    // guard is on (the connect is refused and counted).
    virtual std::optional<uint32_t> preferredIPv4Source() = 0;
};

// The system's query.
InterfaceQuery& systemInterfaceQuery();

class RouteQuery {
public:
    virtual ~RouteQuery() = default;
    // The next hop (host order) of the route from the local IPv4 address (host order) to a fixed
    // public destination; 0 when the kernel knows no such route or the destination is on the link.
    // An rtnetlink route request: the kernel answers it, nothing goes out on the network.
    virtual uint32_t defaultGatewayFor(uint32_t localAddress) = 0;
};

// The system's route query.
RouteQuery& systemRouteQuery();

} // namespace Os
