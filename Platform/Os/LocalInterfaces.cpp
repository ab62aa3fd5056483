/*
 * Reads the machine's IPv4 and IPv6 addresses and its route toward a public address from
 * getifaddrs, /sys and rtnetlink. readLinks gathers the state of each interface and, on request,
 * the IPv4 addresses; readIPv6Addresses joins that state by interface index to the kernel's
 * address dump. routeGateway asks for a single route, and the preferred source comes from
 * connecting a UDP socket. Two stateless classes put these helpers behind the header's interfaces,
 * and each socket is opened and closed within one call. Failures show as empty or shortened lists,
 * 0 or an empty optional.
 */
#include "Platform/Os/LocalInterfaces.h"

#include <arpa/inet.h>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <map>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Os {

namespace {

// Any globally routed address serves: the connect only picks a route.
constexpr uint32_t PublicProbeAddress = 0x08080808; // 8.8.8.8, host order
constexpr uint16_t PublicProbePort = 53;

// What all addresses of one interface have in common, so it is looked up once and copied into each
// of them.
struct LinkState {
    uint32_t index = 0;
    bool up = false;
    bool loopback = false;
    bool tunnel = false;
};

// ARPHRD_* of an interface from /sys; -1 when unknown.
int linkType(const std::string& name)
{
    std::ifstream file("/sys/class/net/" + name + "/type");
    int type = -1;
    file >> type;
    // A failed parse may store 0 in `type`, so the stream's state decides and not the value.
    return file ? type : -1;
}

// Types not listed count as tunnels when they are point-to-point, such as a PPP link. Ethernet is
// excepted because it has a link layer even when flagged so. An unknown type (-1) is judged by the
// flag alone.
bool isTunnelType(int type, unsigned flags)
{
    switch (type) {
    case ARPHRD_TUNNEL:
    case ARPHRD_TUNNEL6:
    case ARPHRD_SIT:
    case ARPHRD_IPGRE:
    case ARPHRD_NONE: // tun devices and other layer-3 tunnels
        return true;
    default: return (flags & IFF_POINTOPOINT) != 0 && type != ARPHRD_ETHER;
    }
}

// Interface states by name, and the IPv4 addresses, from getifaddrs.
std::map<std::string, LinkState> readLinks(std::vector<InterfaceAddress>* ipv4)
{
    std::map<std::string, LinkState> links;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return links;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_name == nullptr)
            continue;
        // getifaddrs lists an interface once per address, so a name can come up repeatedly. Only
        // its first entry pays for the index and /sys lookups.
        auto [it, added] = links.try_emplace(entry->ifa_name);
        LinkState& link = it->second;
        if (added) {
            link.index = if_nametoindex(entry->ifa_name);
            link.up = (entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_RUNNING) != 0;
            link.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
            link.tunnel = isTunnelType(linkType(entry->ifa_name), entry->ifa_flags);
        }
        // Tested only after the link is recorded: interfaces without an IPv4 address must still be
        // in the map, since readIPv6Addresses takes their state from it.
        if (ipv4 == nullptr || entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        InterfaceAddress address;
        address.interfaceIndex = link.index;
        address.interfaceName = entry->ifa_name;
        address.family = SocketFamily::IPv4;
        std::memcpy(address.address, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, 4);
        if (entry->ifa_netmask != nullptr) {
            const uint32_t mask = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr);
            address.prefixLength = uint8_t(std::popcount(mask));
        }
        address.up = link.up;
        address.loopback = link.loopback;
        address.tunnel = link.tunnel;
        ipv4->push_back(address);
    }
    freeifaddrs(list);
    return links;
}

// The IPv6 addresses with their flags and lifetimes from an RTM_GETADDR dump.
std::vector<InterfaceAddress> readIPv6Addresses()
{
    std::vector<InterfaceAddress> addresses;
    const std::map<std::string, LinkState> links = readLinks(nullptr);
    // The kernel's address messages name an interface by index only, so the map is turned round
    // for the lookup below.
    std::map<uint32_t, std::pair<std::string, LinkState>> byIndex;
    for (const auto& [name, link] : links)
        byIndex[link.index] = {name, link};

    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0)
        return addresses;
    struct {
        nlmsghdr header;
        ifaddrmsg body;
    } request{};
    request.header.nlmsg_len = sizeof(request);
    request.header.nlmsg_type = RTM_GETADDR;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.body.ifa_family = AF_INET6;
    if (::send(fd, &request, sizeof(request), 0) < 0) {
        ::close(fd);
        return addresses;
    }
    alignas(nlmsghdr) char buffer[16384];
    bool done = false;
    // A dump can span several datagrams, so reading goes on until the kernel marks its end or
    // reports an error. A failed recv also ends it, and the addresses gathered so far are
    // returned.
    while (!done) {
        const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
        if (got <= 0)
            break;
        for (std::size_t position = 0; position + sizeof(nlmsghdr) <= std::size_t(got);) {
            auto* header = reinterpret_cast<nlmsghdr*>(buffer + position);
            // Checked before the message's body is touched. A length below the header size could
            // otherwise keep `position` from advancing, and one beyond the received bytes would
            // read stale buffer contents.
            if (header->nlmsg_len < sizeof(nlmsghdr) || header->nlmsg_len > std::size_t(got) - position)
                break;
            // Messages start at 4-byte boundaries: a length of 73 moves on by 76. Advancing here
            // lets the `continue`s below skip a message without repeating it.
            position += NLMSG_ALIGN(header->nlmsg_len);
            if (header->nlmsg_type == NLMSG_DONE || header->nlmsg_type == NLMSG_ERROR) {
                done = true;
                break;
            }
            if (header->nlmsg_type != RTM_NEWADDR)
                continue;
            const auto* body = static_cast<const ifaddrmsg*>(NLMSG_DATA(header));
            if (body->ifa_family != AF_INET6)
                continue;
            InterfaceAddress address;
            address.family = SocketFamily::IPv6;
            address.interfaceIndex = body->ifa_index;
            address.prefixLength = body->ifa_prefixlen;
            // The header field holds only the low 8 flag bits. An IFA_FLAGS attribute carries all
            // 32 and replaces this value when present.
            uint32_t flags = body->ifa_flags;
            bool hasAddress = false;
            // RTA_NEXT subtracts each attribute's size from this, and RTA_OK ends the walk when
            // too little is left; hence a signed variable.
            int attributesLength = int(IFA_PAYLOAD(header));
            for (auto* attribute = IFA_RTA(body); RTA_OK(attribute, attributesLength);
                 attribute = RTA_NEXT(attribute, attributesLength)) {
                if (attribute->rta_type == IFA_ADDRESS && RTA_PAYLOAD(attribute) >= 16) {
                    std::memcpy(address.address, RTA_DATA(attribute), 16);
                    hasAddress = true;
                } else if (attribute->rta_type == IFA_FLAGS && RTA_PAYLOAD(attribute) >= 4) {
                    std::memcpy(&flags, RTA_DATA(attribute), 4);
                } else if (attribute->rta_type == IFA_CACHEINFO && RTA_PAYLOAD(attribute) >= sizeof(ifa_cacheinfo)) {
                    ifa_cacheinfo info;
                    std::memcpy(&info, RTA_DATA(attribute), sizeof(info));
                    // Without this attribute the lifetime keeps its default, forever.
                    address.preferredLifetime = info.ifa_prefered;
                }
            }
            if (!hasAddress)
                continue;
            address.temporary = (flags & IFA_F_TEMPORARY) != 0;
            address.tentative = (flags & IFA_F_TENTATIVE) != 0;
            address.deprecated = (flags & IFA_F_DEPRECATED) != 0;
            address.dadFailed = (flags & IFA_F_DADFAILED) != 0;
            // The links were read before the dump, so an interface that appeared in between is not
            // found. Its address is still reported, with an empty name and the link flags false.
            const auto link = byIndex.find(address.interfaceIndex);
            if (link != byIndex.end()) {
                address.interfaceName = link->second.first;
                address.up = link->second.second.up;
                address.loopback = link->second.second.loopback;
                address.tunnel = link->second.second.tunnel;
            }
            addresses.push_back(address);
        }
    }
    ::close(fd);
    return addresses;
}

// The gateway attribute of the kernel's answer to RTM_GETROUTE for `destination` from `source`
// (both network order); 0 without one.
uint32_t routeGateway(uint32_t destination, uint32_t source)
{
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0)
        return 0;
    struct {
        nlmsghdr header;
        rtmsg body;
        // Room for the two attributes added below, RTA_SPACE(4) = 8 bytes each. Another attribute
        // needs a larger array, as addAttribute does not check.
        alignas(NLMSG_ALIGNTO) char attributes[2 * RTA_SPACE(4)];
    } request{};
    // Counts only the header and body at first, 16 + 12 = 28 bytes; addAttribute writes at this
    // length and raises it, to 36 with the destination and 44 with the source as well.
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtmsg));
    request.header.nlmsg_type = RTM_GETROUTE;
    // Without NLM_F_DUMP this asks for one route instead of the table, which is why a single recv
    // below is enough.
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.header.nlmsg_seq = 1;
    request.body.rtm_family = AF_INET;
    request.body.rtm_dst_len = 32;
    // The prefix length must agree with the attributes: 32 bits when a source follows, 0 when the
    // kernel may choose it.
    request.body.rtm_src_len = source != 0 ? 32 : 0;
    auto addAttribute = [&](unsigned short type, uint32_t value) {
        auto* attribute =
            reinterpret_cast<rtattr*>(reinterpret_cast<char*>(&request) + NLMSG_ALIGN(request.header.nlmsg_len));
        attribute->rta_type = type;
        attribute->rta_len = RTA_LENGTH(4);
        std::memcpy(RTA_DATA(attribute), &value, 4);
        request.header.nlmsg_len = NLMSG_ALIGN(request.header.nlmsg_len) + RTA_SPACE(4);
    };
    addAttribute(RTA_DST, destination);
    if (source != 0)
        addAttribute(RTA_SRC, source);

    uint32_t gateway = 0;
    alignas(nlmsghdr) char buffer[4096];
    if (::send(fd, &request, request.header.nlmsg_len, 0) >= 0) {
        const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
        auto* header = reinterpret_cast<nlmsghdr*>(buffer);
        // The received size is tested first, since the header's fields mean nothing before that.
        // An error reply has another type and leaves the gateway 0.
        if (got >= ssize_t(sizeof(nlmsghdr)) && header->nlmsg_len >= NLMSG_LENGTH(sizeof(rtmsg)) &&
            header->nlmsg_len <= std::size_t(got) && header->nlmsg_type == RTM_NEWROUTE) {
            const auto* body = static_cast<const rtmsg*>(NLMSG_DATA(header));
            int attributesLength = int(RTM_PAYLOAD(header));
            for (auto* attribute = RTM_RTA(body); RTA_OK(attribute, attributesLength);
                 attribute = RTA_NEXT(attribute, attributesLength)) {
                // A route to a destination on the link has no such attribute, so 0 stands for that
                // too.
                if (attribute->rta_type == RTA_GATEWAY && RTA_PAYLOAD(attribute) >= 4)
                    std::memcpy(&gateway, RTA_DATA(attribute), 4);
            }
        }
    }
    ::close(fd);
    return gateway;
}

class SystemRouteQuery final : public RouteQuery {
public:
    uint32_t defaultGatewayFor(uint32_t localAddress) override
    {
        // Host order outside, network order inside. 0 is the same in both, so "no gateway"
        // survives the conversion, and a local address of 0 leaves the source open.
        return ntohl(routeGateway(htonl(PublicProbeAddress), htonl(localAddress)));
    }
};

class SystemInterfaceQuery final : public InterfaceQuery {
public:
    std::vector<InterfaceAddress> ipv4Addresses() override
    {
        std::vector<InterfaceAddress> addresses;
        // Only the address list matters here; the returned link map is dropped.
        readLinks(&addresses);
        return addresses;
    }

    std::vector<InterfaceAddress> ipv6Addresses() override { return readIPv6Addresses(); }

    std::optional<uint32_t> preferredIPv4Source() override
    {
        SocketAddress probe;
        probe.family = SocketFamily::IPv4;
        const uint32_t network = htonl(PublicProbeAddress);
        std::memcpy(probe.address, &network, 4);
        // Asked before a socket exists, so a refusal leaves nothing to close.
        if (!guardAllows(probe)) {
            countGuardRefusal();
            return std::nullopt;
        }
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return std::nullopt;
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(PublicProbePort);
        target.sin_addr.s_addr = network;
        sockaddr_in local{};
        socklen_t localLength = sizeof(local);
        std::optional<uint32_t> source;
        // Connecting a datagram socket makes the kernel choose a route and bind the local address,
        // which getsockname then reads. Any failure, or an address still 0, leaves `source` empty.
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) == 0 && local.sin_addr.s_addr != 0)
            source = local.sin_addr.s_addr;
        ::close(fd);
        return source;
    }
};

} // namespace

InterfaceQuery& systemInterfaceQuery()
{
    // Built on the first call and kept until the program ends; callers share it and must not
    // delete it.
    static SystemInterfaceQuery query;
    return query;
}

RouteQuery& systemRouteQuery()
{
    static SystemRouteQuery query;
    return query;
}

} // namespace Os
