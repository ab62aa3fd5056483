/*
 * Reads the host name and turns the interface list of systemInterfaceQuery into pairs of text and
 * number.
 */
#include "Platform/Os/HostInfo.h"

#include "Platform/Os/LocalInterfaces.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <climits>

namespace Os {

std::string hostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    // The last byte of the zeroed array is kept from the call, so the name is always terminated.
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

std::vector<std::pair<std::string, uint32_t>> localIPv4Addresses()
{
    std::vector<std::pair<std::string, uint32_t>> addresses;
    for (const InterfaceAddress& entry : systemInterfaceQuery().ipv4Addresses()) {
        char text[INET_ADDRSTRLEN] = {};
        if (::inet_ntop(AF_INET, entry.address, text, sizeof text) != nullptr) {
            // The first byte becomes the highest: bytes 127, 0, 0, 1 give 0x7F000001.
            const uint32_t value = uint32_t(entry.address[0]) << 24 | uint32_t(entry.address[1]) << 16 |
                                   uint32_t(entry.address[2]) << 8 | entry.address[3];
            addresses.emplace_back(text, value);
        }
    }
    return addresses;
}

} // namespace Os
