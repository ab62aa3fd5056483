#pragma once
// The pair of non-blocking UDP sockets under the datagram transport: IPv4 and, where possible, IPv6
// on the same port. Sources are reported as NetAddress (IPv4-mapped sources as IPv4); replies to an
// IPv6 peer leave from the local address and interface its last datagram arrived at; a hard "address
// not available" error is remembered so the transport can reopen.
//
// Used by one thread at a time (the network update or the lobby). Sockets come from an
// Os::SocketFactory and time from an Os::Clock, so tests script both.

#include "GameEngine/Network/NetAddress.h"
#include "Platform/Os/Clock.h"
#include "Platform/Os/DatagramSocket.h"
#include "Platform/Os/LocalInterfaces.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class UdpSocket {
public:
    static constexpr int SocketBufferBytes = 262'144;
    static constexpr uint32_t OpenRetryMilliseconds = 1000;
    static constexpr uint32_t OpenRetryPauseMilliseconds = 50;
    static constexpr std::size_t ReplyPathEntries = 32;

    explicit UdpSocket(Os::SocketFactory& sockets = Os::systemSocketFactory(), Os::Clock& clock = Os::systemClock());
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Opens the IPv4 socket on (localIPv4 host order, 0 for any; port, 0 for an ephemeral one),
    // retrying for one second while it cannot be bound; then, with `withIPv6`, the IPv6 socket on the
    // same port (IPV6_V6ONLY, packet information on). False, with nothing open, when the IPv4 socket
    // cannot be had; a failing IPv6 socket leaves IPv4 alone open.
    bool open(uint32_t localIPv4, uint16_t port, bool withIPv6);
    // Closes both sockets and forgets the reply paths.
    void close();

    // One datagram: its byte count (> 0) and source; 0 when none is waiting (would-block, a datagram
    // larger than `size`, which is dropped, a connection reset, an empty datagram or cut packet
    // information); -1 after a hard error of the IPv4 socket (addressNotAvailable() tells which).
    int receive(uint8_t* buffer, std::size_t size, NetAddress& from);
    // Bytes sent, or -1 (closed socket of that family, failure, or nothing sent).
    int send(const uint8_t* bytes, std::size_t length, const NetAddress& to);
    // SO_BROADCAST on the IPv4 socket; false when closed or refused.
    bool setBroadcast(bool on);

    bool isOpen() const { return m_ipv4 != nullptr; }
    bool hasIPv6() const { return m_ipv6 != nullptr; }
    // The port both sockets are bound to (the ephemeral one when 0 was asked for).
    uint16_t port() const { return m_port; }
    // The last hard socket error was "address not available".
    bool addressNotAvailable() const { return m_addressNotAvailable; }

private:
    struct ReplyPath {
        NetAddress peer; // port included
        Os::PacketInfo local;
        bool used = false;
    };

    int receiveFrom(Os::DatagramSocket& socket, uint8_t* buffer, std::size_t size, NetAddress& from);
    void rememberReplyPath(const NetAddress& peer, const Os::PacketInfo& local);

    Os::SocketFactory& m_sockets;
    Os::Clock& m_clock;
    std::array<ReplyPath, ReplyPathEntries> m_replyPaths{};
    std::size_t m_nextReplyPath = 0;
    std::unique_ptr<Os::DatagramSocket> m_ipv4;
    std::unique_ptr<Os::DatagramSocket> m_ipv6;
    bool m_packetInfo = false;
    bool m_ipv6First = false; // the socket read first alternates, so neither family starves
    uint16_t m_port = 0;
    bool m_addressNotAvailable = false;
};

// A local IPv4 address (host order) with its on-link prefix length.
struct LocalIPv4Address {
    uint32_t address = 0;
    uint8_t prefixLength = 0;
    bool operator==(const LocalIPv4Address&) const = default;
};

// The addresses of the interfaces that are up and not loopback, in the order the lobby announces
// them: without 0.0.0.0, 127/8, 169.254/16 and repeats; private ones first; a private address on the
// interface that routes to the internet at the very front.
std::vector<LocalIPv4Address> listLocalIPv4Addresses(Os::InterfaceQuery& query = Os::systemInterfaceQuery());
// The ordering step alone, given the addresses in the system's order and the preferred one.
std::vector<LocalIPv4Address> orderLocalIPv4Addresses(const std::vector<LocalIPv4Address>& addresses,
                                                      std::optional<uint32_t> preferred);

// The global IPv6 address (2000::/3) to announce, port 0, or family 0: of interfaces that are up and
// neither loopback nor tunnel, addresses neither tentative, deprecated nor failed; a stable address
// beats a temporary one, then the longer preferred lifetime, then the first.
NetAddress bestGlobalIPv6Address(Os::InterfaceQuery& query = Os::systemInterfaceQuery());

// Resolves a host name to the peer id of its first IPv6 address (IPv6-only lookup: a name with only
// IPv4 addresses does not resolve). False for an empty name or no result.
bool resolveHostToPeerId(std::string_view host, uint32_t& peerId);

// Engine shutdown: stops the port mapper's worker and frees the port mapper, the process-wide peer
// address book and the connections' scratch packet.
void releaseNetworkStatics();
