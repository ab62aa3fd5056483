/*
 * Turns host names into addresses through the system resolver, which can block the calling thread.
 * The list lookup serves the IPv4 helper, which in turn serves the function that also takes dotted
 * addresses; failures come back as an empty list, no value or 0.
 */
#include "GameEngine/Network/HostLookup.h"

#include <netdb.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>

std::vector<NetAddress> lookupHostAddresses(std::string_view host, uint8_t family)
{
    std::vector<NetAddress> addresses;
    if (host.empty() || (family != NetFamilyIPv4 && family != NetFamilyIPv6))
        return addresses;
    addrinfo hints{};
    hints.ai_family = family == NetFamilyIPv4 ? AF_INET : AF_INET6;
    // Without a socket type the resolver may list each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    // The resolver needs a terminated string, which a string_view does not promise.
    if (getaddrinfo(std::string(host).c_str(), nullptr, &hints, &results) != 0)
        return addresses;
    for (const addrinfo* result = results; result != nullptr; result = result->ai_next) {
        if (result->ai_family == AF_INET && family == NetFamilyIPv4 &&
            result->ai_addrlen >= socklen_t(sizeof(sockaddr_in))) {
            const auto* address = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
            addresses.push_back(makeIPv4Address(ntohl(address->sin_addr.s_addr), 0));
        } else if (result->ai_family == AF_INET6 && family == NetFamilyIPv6 &&
                   result->ai_addrlen >= socklen_t(sizeof(sockaddr_in6))) {
            const auto* address = reinterpret_cast<const sockaddr_in6*>(result->ai_addr);
            addresses.push_back(addressFromIPv6Bytes(address->sin6_addr.s6_addr, 0));
        }
    }
    freeaddrinfo(results);
    return addresses;
}

std::optional<uint32_t> resolveHostIPv4(std::string_view host)
{
    const std::vector<NetAddress> found = lookupHostAddresses(host, NetFamilyIPv4);
    // Only the first result counts, and an address of 0 is treated as not found because
    // resolveHostAddress returns 0 for failure.
    if (found.empty() || ipv4Value(found.front()) == 0)
        return std::nullopt;
    return ipv4Value(found.front());
}

uint32_t resolveHostAddress(std::string_view host)
{
    if (host.empty())
        return 0;
    // Text that starts with a digit is only parsed, never looked up; a port other than 0 makes it
    // fail.
    if (host.front() >= '0' && host.front() <= '9') {
        const std::optional<NetAddress> dotted = parseNetAddress(host);
        if (!dotted || dotted->family != NetFamilyIPv4 || dotted->port != 0)
            return 0;
        return ipv4Value(*dotted);
    }
    return resolveHostIPv4(host).value_or(0);
}
