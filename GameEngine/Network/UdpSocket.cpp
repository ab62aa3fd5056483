/*
 * Carries datagrams between the caller and an IPv4 and IPv6 socket pair, and ranks this machine's
 * own addresses for announcing to peers. Opening binds IPv4 first, and the port it gets decides
 * the IPv6 one; IPv4 is required, IPv6 optional. Receiving records the local address and interface
 * each IPv6 peer reached, and sending looks that record up, so the two share the reply-path table.
 * The free functions further down keep no state between calls: they filter and order interface
 * addresses, turn a host name into a peer id, and release process-wide network objects at
 * shutdown.
 */
#include "GameEngine/Network/UdpSocket.h"

#include "GameEngine/Network/ByteBuffer.h"
#include "GameEngine/Network/Connection.h"
#include "GameEngine/Network/HostLookup.h"
#include "GameEngine/Network/PeerAddressBook.h"
#include "GameEngine/Network/PortMapper/PortMapper.h"

#include <algorithm>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>

namespace {

// Every family other than IPv4 comes out as IPv6 with 16 bytes copied, so send() checks the family
// before it calls this.
Os::SocketAddress toSocketAddress(const NetAddress& address)
{
    Os::SocketAddress out;
    out.family = address.family == NetFamilyIPv4 ? Os::SocketFamily::IPv4 : Os::SocketFamily::IPv6;
    std::memcpy(out.address, address.address, address.family == NetFamilyIPv4 ? 4 : 16);
    out.port = address.port;
    return out;
}

// An IPv4-mapped IPv6 source comes back with the IPv4 family, so the result's family can differ
// from that of the socket it arrived on.
NetAddress toNetAddress(const Os::SocketAddress& address)
{
    if (address.family == Os::SocketFamily::IPv4)
        return makeIPv4Address(loadIPv4(address.address), address.port);
    return addressFromIPv6Bytes(address.address, address.port);
}

// These errors concern one datagram or an earlier send, not the socket's health, so the caller may
// simply read again later.
bool isQuietReceiveError(int error)
{
    return error == Os::SocketErrorWouldBlock || error == Os::SocketErrorMessageSize ||
           error == Os::SocketErrorConnectionReset;
}

} // namespace

UdpSocket::UdpSocket(Os::SocketFactory& sockets, Os::Clock& clock) : m_sockets(sockets), m_clock(clock) {}

UdpSocket::~UdpSocket()
{
    close();
}

// Reply paths name local addresses and interfaces seen by the old socket, so they go with it. The
// "address not available" flag stays set here; a successful IPv4 bind in open() clears it.
void UdpSocket::close()
{
    m_ipv4.reset();
    m_ipv6.reset();
    m_packetInfo = false;
    m_replyPaths = {};
    m_nextReplyPath = 0;
    m_port = 0;
}

bool UdpSocket::open(uint32_t localIPv4, uint16_t port, bool withIPv6)
{
    close();
    Os::SocketAddress local;
    local.family = Os::SocketFamily::IPv4;
    storeIPv4(localIPv4, local.address);
    local.port = port;

    const uint32_t started = m_clock.multimediaTimeMs();
    std::unique_ptr<Os::DatagramSocket> ipv4;
    // The deadline is checked only after a failed attempt, so at least one is always made. With
    // exact 50 ms pauses and instant failures, attempts run at 0, 50, ... 1000 ms: 21 in all.
    while (true) {
        int error = Os::SocketErrorNone;
        ipv4 = m_sockets.createDatagramSocket(Os::SocketFamily::IPv4, error);
        if (ipv4 && ipv4->bind(local))
            break;
        ipv4.reset();
        if (Os::elapsedMilliseconds(m_clock.multimediaTimeMs(), started) >= OpenRetryMilliseconds)
            return false;
        m_clock.sleepMilliseconds(OpenRetryPauseMilliseconds);
    }
    ipv4->setOption(Os::SocketOption::ReceiveBuffer, SocketBufferBytes);
    ipv4->setOption(Os::SocketOption::SendBuffer, SocketBufferBytes);
    // The member is set only once the bind succeeded, so isOpen() stays false after a failed open.
    m_ipv4 = std::move(ipv4);
    // Asking the socket matters when port 0 was requested: the IPv6 bind below needs the number
    // the system actually chose.
    m_port = m_ipv4->localPort();
    m_addressNotAvailable = false;
    if (!withIPv6)
        return true;

    int error = Os::SocketErrorNone;
    std::unique_ptr<Os::DatagramSocket> ipv6 = m_sockets.createDatagramSocket(Os::SocketFamily::IPv6, error);
    if (!ipv6)
        return true;
    // Must come before the bind: a dual-stack IPv6 socket would also claim the IPv4 side of the
    // port, which the first socket already holds.
    ipv6->setOption(Os::SocketOption::IPv6Only, 1);
    Os::SocketAddress any;
    any.family = Os::SocketFamily::IPv6;
    any.port = m_port;
    // The local pointer closes the unbound socket on return, so m_ipv6 is either null or fully
    // bound.
    if (!ipv6->bind(any))
        return true;
    ipv6->setOption(Os::SocketOption::ReceiveBuffer, SocketBufferBytes);
    ipv6->setOption(Os::SocketOption::SendBuffer, SocketBufferBytes);
    m_packetInfo = ipv6->setOption(Os::SocketOption::ReceivePacketInfo, 1);
    m_ipv6 = std::move(ipv6);
    return true;
}

// Keeps one entry per peer address and port, refreshed in place. The index moves only for a new
// peer, so once 32 are stored the 33rd replaces the oldest inserted one, even if that was
// refreshed a moment ago; that peer's replies then leave by the system's choice of source until it
// is heard again.
void UdpSocket::rememberReplyPath(const NetAddress& peer, const Os::PacketInfo& local)
{
    for (ReplyPath& path : m_replyPaths) {
        if (path.used && sameAddress(path.peer, peer)) {
            path.local = local;
            return;
        }
    }
    m_replyPaths[m_nextReplyPath] = ReplyPath{peer, local, true};
    m_nextReplyPath = (m_nextReplyPath + 1) % ReplyPathEntries;
}

int UdpSocket::receiveFrom(Os::DatagramSocket& socket, uint8_t* buffer, std::size_t size, NetAddress& from)
{
    Os::ReceivedDatagram datagram;
    const int got = socket.receive(buffer, size, datagram);
    if (got < 0) {
        const int error = socket.lastError();
        // Any IPv6 error counts as "nothing waiting", so trouble on the optional socket never
        // makes the caller reopen the pair.
        if (isQuietReceiveError(error) || &socket == m_ipv6.get())
            return 0;
        // Assigned rather than only set: a hard error of another kind clears an earlier "address
        // not available".
        m_addressNotAvailable = error == Os::SocketErrorAddressNotAvailable;
        return -1;
    }
    // With cut control data the packet information cannot be relied on, so the IPv6 datagram is
    // dropped instead of storing a doubtful reply path.
    if (got == 0 || (datagram.controlTruncated && &socket == m_ipv6.get()))
        return 0;
    from = toNetAddress(datagram.source);
    if (datagram.hasPacketInfo && datagram.source.family == Os::SocketFamily::IPv6 && from.family == NetFamilyIPv6)
        rememberReplyPath(from, datagram.packetInfo);
    return got;
}

int UdpSocket::receive(uint8_t* buffer, std::size_t size, NetAddress& from)
{
    if (buffer == nullptr || size == 0)
        return 0;
    Os::DatagramSocket* order[2] = {m_ipv4.get(), m_ipv6.get()};
    if (m_ipv6First)
        std::swap(order[0], order[1]);
    // The turn changes on each valid call, whether or not a datagram was found.
    m_ipv6First = !m_ipv6First;
    int result = 0;
    for (Os::DatagramSocket* socket : order) {
        if (socket == nullptr)
            continue;
        const int got = receiveFrom(*socket, buffer, size, from);
        if (got > 0)
            return got;
        // An IPv4 failure does not end the loop. If IPv6 then delivers a datagram, its size is
        // returned and the error shows only in addressNotAvailable().
        if (got < 0)
            result = -1;
    }
    return result;
}

int UdpSocket::send(const uint8_t* bytes, std::size_t length, const NetAddress& to)
{
    if (bytes == nullptr && length > 0)
        return -1;
    int sent = -1;
    if (to.family == NetFamilyIPv4) {
        if (!m_ipv4)
            return -1;
        sent = m_ipv4->send(bytes, length, toSocketAddress(to), nullptr);
        // Sending only sets the flag and never clears it, so a later successful send cannot hide
        // the need to reopen.
        if (sent < 0 && m_ipv4->lastError() == Os::SocketErrorAddressNotAvailable)
            m_addressNotAvailable = true;
    } else if (to.family == NetFamilyIPv6) {
        if (!m_ipv6)
            return -1;
        const Os::SocketAddress destination = toSocketAddress(to);
        for (const ReplyPath& path : m_replyPaths) {
            if (path.used && sameAddress(path.peer, to)) {
                sent = m_ipv6->send(bytes, length, destination, &path.local);
                break;
            }
        }
        // Covers both a peer without a stored path and a stored path that no longer works, for
        // example after the local address went away; the system then picks the source.
        if (sent < 1)
            sent = m_ipv6->send(bytes, length, destination, nullptr);
    }
    return sent < 1 ? -1 : sent;
}

bool UdpSocket::setBroadcast(bool on)
{
    return m_ipv4 && m_ipv4->setOption(Os::SocketOption::Broadcast, on ? 1 : 0);
}

// Example: public P, private A, private B with B preferred becomes A, B, P after the partition and
// B, A, P after the rotation. A preferred address that is public, or was filtered out, changes
// nothing.
std::vector<LocalIPv4Address> orderLocalIPv4Addresses(const std::vector<LocalIPv4Address>& addresses,
                                                      std::optional<uint32_t> preferred)
{
    std::vector<LocalIPv4Address> kept;
    for (const LocalIPv4Address& entry : addresses) {
        const uint32_t a = entry.address;
        if (a == 0 || (a >> 24) == 127 || (a & 0xFFFF0000u) == 0xA9FE0000u)
            continue;
        // For a repeated address the first entry stays, along with its prefix length.
        if (std::any_of(kept.begin(), kept.end(), [&](const LocalIPv4Address& k) { return k.address == a; }))
            continue;
        kept.push_back(entry);
    }
    std::stable_partition(kept.begin(), kept.end(),
                          [](const LocalIPv4Address& entry) { return isPrivateIPv4(entry.address); });
    if (preferred && isPrivateIPv4(*preferred)) {
        const auto it = std::find_if(kept.begin(), kept.end(),
                                     [&](const LocalIPv4Address& entry) { return entry.address == *preferred; });
        // Rotating one element shifts those before it back by one and keeps their order, which a
        // swap would not.
        if (it != kept.end())
            std::rotate(kept.begin(), it, it + 1);
    }
    return kept;
}

std::vector<LocalIPv4Address> listLocalIPv4Addresses(Os::InterfaceQuery& query)
{
    const std::vector<Os::InterfaceAddress> entries = query.ipv4Addresses();
    // The preferred interface is the one holding the source address of the route to the internet;
    // its first address is the preferred one.
    std::optional<uint32_t> preferredInterface;
    // Without a route, or when no entry holds its source address, no interface is preferred and
    // the list is only filtered and partitioned.
    if (const std::optional<uint32_t> source = query.preferredIPv4Source()) {
        for (const Os::InterfaceAddress& entry : entries) {
            if (std::memcmp(entry.address, &*source, 4) == 0) {
                preferredInterface = entry.interfaceIndex;
                break;
            }
        }
    }
    std::vector<LocalIPv4Address> addresses;
    std::optional<uint32_t> preferred;
    for (const Os::InterfaceAddress& entry : entries) {
        if (entry.family != Os::SocketFamily::IPv4 || !entry.up || entry.loopback)
            continue;
        const uint32_t address = loadIPv4(entry.address);
        addresses.push_back({address, entry.prefixLength});
        if (!preferred && preferredInterface && entry.interfaceIndex == *preferredInterface)
            preferred = address;
    }
    return orderLocalIPv4Addresses(addresses, preferred);
}

NetAddress bestGlobalIPv6Address(Os::InterfaceQuery& query)
{
    NetAddress best;
    // Starting below the lowest score lets the first eligible address win even if it is temporary
    // with a lifetime of 0.
    int bestScore = -1;
    uint32_t bestLifetime = 0;
    for (const Os::InterfaceAddress& entry : query.ipv6Addresses()) {
        if (entry.family != Os::SocketFamily::IPv6 || !entry.up || entry.loopback || entry.tunnel)
            continue;
        if (entry.tentative || entry.deprecated || entry.dadFailed)
            continue;
        // A first byte of 0x20 to 0x3F means the top three bits are 001, which is 2000::/3;
        // link-local (0xFE) and unique local (0xFC, 0xFD) addresses fall outside.
        if (entry.address[0] < 0x20 || entry.address[0] > 0x3F)
            continue;
        const int score = entry.temporary ? 0 : 1;
        // Both comparisons are strict, so a full tie keeps the earlier address. A temporary one
        // with lifetime 9000 loses to a stable one with 100, which in turn loses to a stable one
        // with 200.
        if (score > bestScore || (score == bestScore && entry.preferredLifetime > bestLifetime)) {
            best = addressFromIPv6Bytes(entry.address, 0);
            bestScore = score;
            bestLifetime = entry.preferredLifetime;
        }
    }
    return best;
}

bool resolveHostToPeerId(std::string_view host, uint32_t& peerId)
{
    peerId = 0;
    for (const NetAddress& resolved : lookupHostAddresses(host, NetFamilyIPv6)) {
        // An id of 0 means no usable id, so the search goes on to the next resolved address; if
        // none gives one, the caller is left with 0.
        peerId = PeerAddressBook::instance().idForAddress(resolved);
        if (peerId != 0)
            break;
    }
    return peerId != 0;
}

// Closing a UdpSocket leaves these objects alone, since they belong to the process and not to a
// socket.
void releaseNetworkStatics()
{
    PortMapper::destroyInstance();
    PeerAddressBook::release();
    releaseConnectionScratchPacket();
}
