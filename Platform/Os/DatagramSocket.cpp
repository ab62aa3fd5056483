/*
 * Wraps Linux UDP and TCP sockets behind the header's interfaces. The factory opens a descriptor
 * and hands it to a socket object, which owns it from then on; bind() makes it non-blocking and
 * learns its port. Addresses cross to and from the kernel through toSockaddr() and fromSockaddr(),
 * and errno values go through one of two tables, the stream table falling back on the general one.
 * A socket call that fails with false or -1 keeps the translated code in m_lastError. Datagram
 * sends and stream connects ask the process-wide loopback guard first and count its refusals.
 */
#include "Platform/Os/DatagramSocket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Os {

namespace {

// Shared by all sockets of the process; atomic so that threads can switch the guard and count
// refusals without a lock.
std::atomic<bool> g_loopbackOnly{false};
std::atomic<uint64_t> g_guardRefusals{0};

// Returns the length that goes with the family, which the system calls need beside the pointer.
// Only the port changes byte order, since the address bytes are already in network order. A family
// other than IPv4 is written as IPv6.
socklen_t toSockaddr(const SocketAddress& address, sockaddr_storage& out)
{
    std::memset(&out, 0, sizeof(out));
    if (address.family == SocketFamily::IPv4) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&out);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(address.port);
        std::memcpy(&v4->sin_addr, address.address, 4);
        return sizeof(sockaddr_in);
    }
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&out);
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(address.port);
    std::memcpy(&v6->sin6_addr, address.address, 16);
    v6->sin6_scope_id = address.scopeId;
    return sizeof(sockaddr_in6);
}

// Clears `out` first, so a false return leaves a default address and no stale one. The length is
// checked against the family's structure before its fields are read, because the kernel may have
// filled in less.
bool fromSockaddr(const sockaddr_storage& in, socklen_t length, SocketAddress& out)
{
    out = SocketAddress{};
    if (in.ss_family == AF_INET && length >= socklen_t(sizeof(sockaddr_in))) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&in);
        out.family = SocketFamily::IPv4;
        std::memcpy(out.address, &v4->sin_addr, 4);
        out.port = ntohs(v4->sin_port);
        return true;
    }
    if (in.ss_family == AF_INET6 && length >= socklen_t(sizeof(sockaddr_in6))) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&in);
        out.family = SocketFamily::IPv6;
        std::memcpy(out.address, &v6->sin6_addr, 16);
        out.port = ntohs(v6->sin6_port);
        out.scopeId = v6->sin6_scope_id;
        return true;
    }
    return false;
}

// The parts every system socket shares: the descriptor, binding, the readiness wait, the last error.
template <typename Interface>
class SystemSocket : public Interface {
public:
    // Takes ownership of an open descriptor. The destructor closes it, and copying is deleted
    // because two owners would close the same number twice.
    explicit SystemSocket(int fd) : m_fd(fd) {}
    ~SystemSocket() override { ::close(m_fd); }
    SystemSocket(const SystemSocket&) = delete;
    SystemSocket& operator=(const SystemSocket&) = delete;

    bool bind(const SocketAddress& local) override
    {
        sockaddr_storage address;
        const socklen_t length = toSockaddr(local, address);
        if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), length) != 0)
            return failed();
        // The current flags are read first so that O_NONBLOCK is added to them and does not
        // replace them. Until this step succeeds the socket still blocks.
        const int flags = ::fcntl(m_fd, F_GETFL, 0);
        if (flags < 0 || ::fcntl(m_fd, F_SETFL, flags | O_NONBLOCK) != 0)
            return failed();
        sockaddr_storage bound;
        socklen_t boundLength = sizeof(bound);
        SocketAddress boundAddress;
        // Asks the kernel for the bound address, because a request for port 0 gets its real number
        // only from the bind.
        if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&bound), &boundLength) != 0 ||
            !fromSockaddr(bound, boundLength, boundAddress))
            return failed();
        m_localPort = boundAddress.port;
        return true;
    }

    uint16_t localPort() const override { return m_localPort; }

    // poll rather than select: descriptors above FD_SETSIZE stay safe.
    SocketReadiness waitReady(SocketWait direction, uint32_t milliseconds) override
    {
        const short wanted = direction == SocketWait::Readable ? POLLIN : POLLOUT;
        pollfd entry{m_fd, wanted, 0};
        // poll takes a signed timeout, and a negative one waits without end. 3,000,000,000 ms
        // would turn negative in the cast, so it is cut to INT32_MAX.
        const int timeout = milliseconds > uint32_t(INT32_MAX) ? INT32_MAX : int(milliseconds);
        const int result = ::poll(&entry, 1, timeout);
        if (result < 0) {
            // A signal ends the wait early and is reported as a time-out, so TimedOut can come
            // before the full time has passed. lastError() stays as it was.
            if (errno == EINTR)
                return SocketReadiness::TimedOut;
            failed();
            return SocketReadiness::Failed;
        }
        if (result == 0)
            return SocketReadiness::TimedOut;
        // The wanted bit is tested before any error bit: a socket that is both readable and in
        // error counts as ready, and the next call on it reports the error.
        if ((entry.revents & wanted) != 0)
            return SocketReadiness::Ready;
        // A closed peer reads as readable (receive then gives 0); anything else is an error alone.
        if (direction == SocketWait::Readable && (entry.revents & POLLHUP) != 0)
            return SocketReadiness::Ready;
        return SocketReadiness::Failed;
    }

    int lastError() const override { return m_lastError; }

protected:
    // Reads errno, so it must run straight after the failed call, before anything else can
    // overwrite it. Returning false lets the bool methods end with `return failed();`.
    bool failed() { return failedWith(socketErrorFromErrno(errno)); }
    bool failedWith(int code)
    {
        m_lastError = code;
        return false;
    }

    const int m_fd;
    uint16_t m_localPort = 0;
    int m_lastError = SocketErrorNone;
};

class SystemDatagramSocket final : public SystemSocket<DatagramSocket> {
public:
    SystemDatagramSocket(int fd, SocketFamily family) : SystemSocket(fd), m_family(family) {}

    // The switch picks a level and a name for the shared setsockopt call at the end, which passes
    // `value` as a plain int. MulticastInterface makes its own call because the kernel expects an
    // address structure there.
    bool setOption(SocketOption option, int value) override
    {
        int level = SOL_SOCKET, name = 0;
        switch (option) {
        case SocketOption::ReceiveBuffer: name = SO_RCVBUF; break;
        case SocketOption::SendBuffer: name = SO_SNDBUF; break;
        case SocketOption::Broadcast: name = SO_BROADCAST; break;
        case SocketOption::IPv6Only:
            level = IPPROTO_IPV6;
            name = IPV6_V6ONLY;
            break;
        case SocketOption::ReceivePacketInfo:
            level = IPPROTO_IPV6;
            name = IPV6_RECVPKTINFO;
            break;
        case SocketOption::MulticastInterface: {
            in_addr address{};
            // The int's bits hold the address in host order: 0x7F000001 becomes the bytes 127, 0,
            // 0, 1.
            address.s_addr = htonl(uint32_t(value));
            if (::setsockopt(m_fd, IPPROTO_IP, IP_MULTICAST_IF, &address, sizeof(address)) != 0)
                return failed();
            return true;
        }
        case SocketOption::MulticastTimeToLive:
            level = IPPROTO_IP;
            name = IP_MULTICAST_TTL;
            break;
        }
        if (::setsockopt(m_fd, level, name, &value, sizeof(value)) != 0)
            return failed();
        return true;
    }

    int receive(uint8_t* buffer, std::size_t size, ReceivedDatagram& from) override
    {
        from = ReceivedDatagram{};
        sockaddr_storage source;
        iovec data{buffer, size};
        // Room for one packet information record with its header and padding, aligned because the
        // CMSG macros read headers in place. Control data that does not fit is cut off and shows
        // as MSG_CTRUNC.
        alignas(cmsghdr) uint8_t control[CMSG_SPACE(sizeof(in6_pktinfo))];
        msghdr message{};
        message.msg_name = &source;
        // The kernel reads this as the buffer's size and overwrites it with the length of the
        // source address, which fromSockaddr() checks below.
        message.msg_namelen = sizeof(source);
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof(control);
        const ssize_t got = ::recvmsg(m_fd, &message, 0);
        if (got < 0) {
            failed();
            return -1;
        }
        // Linux hands over the first `size` bytes of a larger datagram; Windows drops it.
        if ((message.msg_flags & MSG_TRUNC) != 0) {
            // Set directly and not through failed(): recvmsg succeeded here, so errno says nothing
            // about this datagram.
            m_lastError = SocketErrorMessageSize;
            return -1;
        }
        fromSockaddr(source, message.msg_namelen, from.source);
        from.controlTruncated = (message.msg_flags & MSG_CTRUNC) != 0;
        // Packet information arrives when ReceivePacketInfo was switched on. Without such a record
        // hasPacketInfo stays false and packetInfo stays zeroed.
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level == IPPROTO_IPV6 && header->cmsg_type == IPV6_PKTINFO &&
                header->cmsg_len >= CMSG_LEN(sizeof(in6_pktinfo))) {
                in6_pktinfo info;
                // Copied out because the payload after a control header need not be aligned for
                // in6_pktinfo.
                std::memcpy(&info, CMSG_DATA(header), sizeof(info));
                std::memcpy(from.packetInfo.localAddress, &info.ipi6_addr, 16);
                from.packetInfo.interfaceIndex = info.ipi6_ifindex;
                from.hasPacketInfo = true;
            }
        }
        return int(got);
    }

    int send(const uint8_t* bytes, std::size_t length, const SocketAddress& to, const PacketInfo* from) override
    {
        // The guard is asked before any system call, so a refused datagram never reaches the
        // kernel.
        if (!guardAllows(to)) {
            g_guardRefusals.fetch_add(1);
            m_lastError = SocketErrorNetworkUnreachable;
            return -1;
        }
        sockaddr_storage destination;
        iovec data{const_cast<uint8_t*>(bytes), length};
        msghdr message{};
        message.msg_name = &destination;
        message.msg_namelen = toSockaddr(to, destination);
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        alignas(cmsghdr) uint8_t control[CMSG_SPACE(sizeof(in6_pktinfo))] = {};
        // On an IPv4 socket `from` is ignored and the kernel chooses the source address.
        if (from != nullptr && m_family == SocketFamily::IPv6) {
            // The buffer and its length must be set before CMSG_FIRSTHDR, which works from them
            // and gives null when the length is too small for a header.
            message.msg_control = control;
            message.msg_controllen = sizeof(control);
            cmsghdr* header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = IPPROTO_IPV6;
            header->cmsg_type = IPV6_PKTINFO;
            header->cmsg_len = CMSG_LEN(sizeof(in6_pktinfo));
            in6_pktinfo info{};
            std::memcpy(&info.ipi6_addr, from->localAddress, 16);
            info.ipi6_ifindex = from->interfaceIndex;
            std::memcpy(CMSG_DATA(header), &info, sizeof(info));
        }
        const ssize_t sent = ::sendmsg(m_fd, &message, MSG_NOSIGNAL);
        if (sent < 0) {
            failed();
            return -1;
        }
        return int(sent);
    }

private:
    SocketFamily m_family;
};

// The Windows Sockets code of a stream socket's errno: a refused connect is "connection refused"
// here, where a datagram socket reads the same errno as a reset.
int streamErrorFromErrno(int error)
{
    switch (error) {
    // A non-blocking connect that has started but not finished gives EINPROGRESS; callers see it
    // as would-block and go on to wait for writability.
    case EINPROGRESS: return SocketErrorWouldBlock;
    case ECONNREFUSED: return SocketErrorConnectionRefused;
    case ETIMEDOUT: return SocketErrorTimedOut;
    case ECONNRESET:
    case EPIPE: return SocketErrorConnectionReset;
    default: return socketErrorFromErrno(error);
    }
}

class SystemStreamSocket final : public SystemSocket<StreamSocket> {
public:
    using SystemSocket::SystemSocket;

    // Needs an earlier bind() to be non-blocking; on an unbound socket the call waits for the
    // connection to succeed or fail.
    bool connect(const SocketAddress& to) override
    {
        if (!guardAllows(to)) {
            g_guardRefusals.fetch_add(1);
            return failedWith(SocketErrorNetworkUnreachable);
        }
        sockaddr_storage destination;
        const socklen_t length = toSockaddr(to, destination);
        if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&destination), length) == 0)
            return true;
        return failedWith(streamErrorFromErrno(errno));
    }

    // Reading SO_ERROR also clears it, so a second call can give SocketErrorNone after a failed
    // connect: keep the first answer. The result is returned alone and does not change
    // lastError().
    int pendingError() override
    {
        int error = 0;
        socklen_t length = sizeof(error);
        if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
        return error == 0 ? SocketErrorNone : streamErrorFromErrno(error);
    }

    int send(const uint8_t* bytes, std::size_t length) override
    {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which ends the process by default. With it the call fails with EPIPE, reported as a
        // connection reset.
        const ssize_t sent = ::send(m_fd, bytes, length, MSG_NOSIGNAL);
        if (sent < 0) {
            failedWith(streamErrorFromErrno(errno));
            return -1;
        }
        return int(sent);
    }

    int receive(uint8_t* buffer, std::size_t size) override
    {
        const ssize_t got = ::recv(m_fd, buffer, size, 0);
        if (got < 0) {
            failedWith(streamErrorFromErrno(errno));
            return -1;
        }
        return int(got);
    }
};

// A new socket descriptor of the family and type, or -1 with the error in `error`.
int openDescriptor(SocketFamily family, int type, int& error)
{
    // SOCK_CLOEXEC keeps the descriptor out of programs started with exec, where a leftover copy
    // would hold the port open.
    const int fd = ::socket(family == SocketFamily::IPv4 ? AF_INET : AF_INET6, type | SOCK_CLOEXEC, 0);
    error = fd < 0 ? socketErrorFromErrno(errno) : SocketErrorNone;
    return fd;
}

class SystemSocketFactory final : public SocketFactory {
public:
    std::unique_ptr<DatagramSocket> createDatagramSocket(SocketFamily family, int& error) override
    {
        const int fd = openDescriptor(family, SOCK_DGRAM, error);
        return fd < 0 ? nullptr : std::make_unique<SystemDatagramSocket>(fd, family);
    }

    std::unique_ptr<StreamSocket> createStreamSocket(SocketFamily family, int& error) override
    {
        const int fd = openDescriptor(family, SOCK_STREAM, error);
        return fd < 0 ? nullptr : std::make_unique<SystemStreamSocket>(fd);
    }
};

} // namespace

// Used for datagram sockets and the steps all sockets share. Linux reports an unreachable UDP port
// as ECONNREFUSED where Windows reports a reset, hence that pairing. Any errno not listed becomes
// SocketErrorInvalid, so a new case is needed before callers can tell it apart.
int socketErrorFromErrno(int error)
{
    switch (error) {
    case 0: return SocketErrorNone;
    case EAGAIN: return SocketErrorWouldBlock;
    case EMSGSIZE: return SocketErrorMessageSize;
    case ECONNREFUSED: return SocketErrorConnectionReset;
    case EADDRNOTAVAIL: return SocketErrorAddressNotAvailable;
    case EADDRINUSE: return SocketErrorAddressInUse;
    case EAFNOSUPPORT: return SocketErrorFamilyNotSupported;
    case ENETUNREACH:
    case EHOSTUNREACH: return SocketErrorNetworkUnreachable;
    case EACCES:
    case EPERM: return SocketErrorAccess;
    case ENOBUFS:
    case ENOMEM: return SocketErrorNoBuffers;
    default: return SocketErrorInvalid;
    }
}

SocketFactory& systemSocketFactory()
{
    static SystemSocketFactory factory;
    return factory;
}

void setLoopbackOnly(bool on)
{
    // The flag is read at each datagram send and each connect, so a change also applies to sockets
    // that are already open.
    g_loopbackOnly.store(on);
}

bool loopbackOnly()
{
    return g_loopbackOnly.load();
}

uint64_t loopbackGuardRefusals()
{
    return g_guardRefusals.load();
}

bool guardAllows(const SocketAddress& to)
{
    if (!g_loopbackOnly.load())
        return true;
    if (to.family == SocketFamily::IPv4)
        return to.address[0] == 127;
    static constexpr uint8_t loopback6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    static constexpr uint8_t mappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    return std::memcmp(to.address, loopback6, 16) == 0 ||
           (std::memcmp(to.address, mappedPrefix, 12) == 0 && to.address[12] == 127);
}

void countGuardRefusal()
{
    g_guardRefusals.fetch_add(1);
}

} // namespace Os
