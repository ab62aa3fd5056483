#pragma once
// Non-blocking UDP and TCP sockets with the Windows-shaped error codes the network layer reacts to,
// the local destination of received IPv6 datagrams (IPV6_PKTINFO), replies sent from a chosen local
// address, and a readiness wait on one socket. Sockets are made by a SocketFactory: the system's
// here, a scripted fake in tests.
//
// Loopback guard: while it is on, a send or connect to anything outside 127.0.0.0/8 and ::1 fails
// with SocketErrorNetworkUnreachable and is counted. Network test programs turn it on first thing.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Os {

// Error codes in the Windows Sockets numbering.
inline constexpr int SocketErrorNone = 0;
inline constexpr int SocketErrorAccess = 10013;
inline constexpr int SocketErrorInvalid = 10022;
inline constexpr int SocketErrorWouldBlock = 10035;
inline constexpr int SocketErrorMessageSize = 10040; // a datagram larger than the buffer: dropped
inline constexpr int SocketErrorFamilyNotSupported = 10047;
inline constexpr int SocketErrorAddressInUse = 10048;
inline constexpr int SocketErrorAddressNotAvailable = 10049;
inline constexpr int SocketErrorNetworkUnreachable = 10051;
inline constexpr int SocketErrorConnectionReset = 10054; // the peer's port answered "unreachable"
inline constexpr int SocketErrorNoBuffers = 10055;
inline constexpr int SocketErrorTimedOut = 10060;
inline constexpr int SocketErrorConnectionRefused = 10061; // a stream connect nobody accepted

// The Windows Sockets code of a Linux errno value.
int socketErrorFromErrno(int error);

enum class SocketFamily : uint8_t { IPv4 = 4, IPv6 = 6 };

// An IPv4 (first 4 bytes) or IPv6 address in network order with a host-order port.
struct SocketAddress {
    SocketFamily family = SocketFamily::IPv4;
    uint8_t address[16] = {};
    uint16_t port = 0;
    uint32_t scopeId = 0; // IPv6 interface of a link-local address
};

// The local end a datagram arrived at (IPv6 sockets with packet information on).
struct PacketInfo {
    uint8_t localAddress[16] = {};
    uint32_t interfaceIndex = 0;
};

struct ReceivedDatagram {
    SocketAddress source;
    bool hasPacketInfo = false;
    PacketInfo packetInfo;
    bool controlTruncated = false; // MSG_CTRUNC: the packet information was cut
};

enum class SocketOption : uint8_t {
    ReceiveBuffer,      // SO_RCVBUF, bytes
    SendBuffer,         // SO_SNDBUF, bytes
    Broadcast,          // SO_BROADCAST, IPv4
    IPv6Only,           // IPV6_V6ONLY
    ReceivePacketInfo,  // IPV6_RECVPKTINFO
    MulticastInterface, // IP_MULTICAST_IF: the IPv4 address (host order, as the int's bits) multicasts leave from
    MulticastTimeToLive // IP_MULTICAST_TTL, hops
};

enum class SocketWait : uint8_t { Readable, Writable };
enum class SocketReadiness : uint8_t {
    Ready,    // readable (or writable) now; a pending error also counts, the next call reports it
    TimedOut, // nothing within the time
    Failed    // the wait itself failed, or only an error condition is set
};

// What every socket kind has.
class Socket {
public:
    virtual ~Socket() = default;

    // Binds to the local address and port (port 0: an ephemeral one) and makes the socket
    // non-blocking. False with lastError() on failure.
    virtual bool bind(const SocketAddress& local) = 0;
    // The bound local port; 0 before binding.
    virtual uint16_t localPort() const = 0;
    // Waits at most `milliseconds` for the socket to become readable or writable.
    virtual SocketReadiness waitReady(SocketWait direction, uint32_t milliseconds) = 0;
    // Windows Sockets code of the last failed call.
    virtual int lastError() const = 0;
};

class DatagramSocket : public Socket {
public:
    virtual bool setOption(SocketOption option, int value) = 0;
    // One datagram: its byte count (0 for an empty datagram), or -1 with lastError() (would-block
    // when none is waiting; message-size when it was larger than `size`, and it is dropped).
    virtual int receive(uint8_t* buffer, std::size_t size, ReceivedDatagram& from) = 0;
    // Sends one datagram, from `from` when given (IPv6); bytes sent or -1 with lastError().
    virtual int send(const uint8_t* bytes, std::size_t length, const SocketAddress& to, const PacketInfo* from) = 0;
};

// A TCP connection, non-blocking once bound.
class StreamSocket : public Socket {
public:
    // Starts the connection. True when it is made at once; false with lastError(): would-block while
    // it is under way (wait until writable, then read pendingError()), any other code when it failed.
    virtual bool connect(const SocketAddress& to) = 0;
    // The outcome of a connect under way: SocketErrorNone once connected, else its error (a failed
    // query gives its own error).
    virtual int pendingError() = 0;
    // Bytes sent (possibly fewer than `length`), or -1 with lastError() (would-block when full).
    virtual int send(const uint8_t* bytes, std::size_t length) = 0;
    // Bytes received, 0 when the other end closed, or -1 with lastError() (would-block when none).
    virtual int receive(uint8_t* buffer, std::size_t size) = 0;
};

class SocketFactory {
public:
    virtual ~SocketFactory() = default;
    // A new datagram socket, or null with the error in `error`.
    virtual std::unique_ptr<DatagramSocket> createDatagramSocket(SocketFamily family, int& error) = 0;
    // A new stream socket, or null with the error in `error`.
    virtual std::unique_ptr<StreamSocket> createStreamSocket(SocketFamily family, int& error) = 0;
};

// The system's sockets.
SocketFactory& systemSocketFactory();

// The loopback guard (process-wide; off by default).
void setLoopbackOnly(bool on);
bool loopbackOnly();
// Sends and connects the guard refused.
uint64_t loopbackGuardRefusals();
// True when the guard lets traffic to this address pass.
bool guardAllows(const SocketAddress& to);
// Counts a send or connect the guard refused (for callers outside the socket class).
void countGuardRefusal();

} // namespace Os
