#pragma once
// Scripted sockets: tests queue what receive() answers (datagrams, bytes or error codes), make
// binds, connects or sends fail with a chosen code, and read back what was sent. A readiness wait
// with nothing to read hands its time to `idleWait` (a fake clock advances by it) and times out.

#include "Platform/Os/DatagramSocket.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tests {

class FakeDatagramSocket final : public Os::DatagramSocket {
public:
    struct Incoming {
        std::vector<uint8_t> bytes;
        Os::ReceivedDatagram from;
        int error = Os::SocketErrorNone; // answered as -1 with this code instead of a datagram
    };
    struct Sent {
        std::vector<uint8_t> bytes;
        Os::SocketAddress to;
        bool withPacketInfo = false;
    };

    explicit FakeDatagramSocket(Os::SocketFamily family) : family(family) {}

    bool bind(const Os::SocketAddress& local) override
    {
        if (bindError != Os::SocketErrorNone)
            return fail(bindError);
        if (refusedPort != 0 && local.port == refusedPort)
            return fail(Os::SocketErrorAddressInUse);
        boundPort = local.port != 0 ? local.port : 50000;
        return true;
    }
    bool setOption(Os::SocketOption option, int value) override
    {
        options.push_back({option, value});
        return true;
    }
    uint16_t localPort() const override { return boundPort; }
    int receive(uint8_t* buffer, std::size_t size, Os::ReceivedDatagram& from) override
    {
        if (incoming.empty())
            return failWith(Os::SocketErrorWouldBlock);
        Incoming next = std::move(incoming.front());
        incoming.pop_front();
        if (next.error != Os::SocketErrorNone)
            return failWith(next.error);
        if (next.bytes.size() > size)
            return failWith(Os::SocketErrorMessageSize);
        if (!next.bytes.empty())
            std::memcpy(buffer, next.bytes.data(), next.bytes.size());
        from = next.from;
        return int(next.bytes.size());
    }
    int send(const uint8_t* bytes, std::size_t length, const Os::SocketAddress& to,
             const Os::PacketInfo* packetInfo) override
    {
        if (sendError != Os::SocketErrorNone)
            return failWith(sendError);
        sent.push_back({std::vector<uint8_t>(bytes, bytes + length), to, packetInfo != nullptr});
        if (onSend)
            onSend(*this, sent.back());
        return int(length);
    }
    int lastError() const override { return error; }
    Os::SocketReadiness waitReady(Os::SocketWait direction, uint32_t milliseconds) override
    {
        if (direction == Os::SocketWait::Writable || !incoming.empty())
            return Os::SocketReadiness::Ready;
        if (idleWait)
            idleWait(milliseconds);
        return Os::SocketReadiness::TimedOut;
    }

    // Queues an IPv4 datagram from a.b.c.d:port given as a host-order value.
    void queueFromIPv4(std::vector<uint8_t> bytes, uint32_t source, uint16_t port)
    {
        Incoming next;
        next.bytes = std::move(bytes);
        next.from.source.family = Os::SocketFamily::IPv4;
        next.from.source.address[0] = uint8_t(source >> 24);
        next.from.source.address[1] = uint8_t(source >> 16);
        next.from.source.address[2] = uint8_t(source >> 8);
        next.from.source.address[3] = uint8_t(source);
        next.from.source.port = port;
        incoming.push_back(std::move(next));
    }
    // Queues an IPv6 datagram from [address]:port.
    void queueFromIPv6(std::vector<uint8_t> bytes, const uint8_t (&source)[16], uint16_t port)
    {
        Incoming next;
        next.bytes = std::move(bytes);
        next.from.source.family = Os::SocketFamily::IPv6;
        std::memcpy(next.from.source.address, source, 16);
        next.from.source.port = port;
        incoming.push_back(std::move(next));
    }
    void queueError(int code)
    {
        Incoming next;
        next.error = code;
        incoming.push_back(std::move(next));
    }

    const Os::SocketFamily family;
    std::deque<Incoming> incoming;
    std::vector<Sent> sent;
    std::vector<std::pair<Os::SocketOption, int>> options;
    int bindError = Os::SocketErrorNone;
    uint16_t refusedPort = 0; // a bind to this port fails as in use
    int sendError = Os::SocketErrorNone;
    uint16_t boundPort = 0;
    int error = Os::SocketErrorNone;
    std::function<void(uint32_t milliseconds)> idleWait;          // a wait found nothing to read
    std::function<void(FakeDatagramSocket&, const Sent&)> onSend; // answers a request as it goes out

private:
    bool fail(int code)
    {
        error = code;
        return false;
    }
    int failWith(int code)
    {
        error = code;
        return -1;
    }
};

// A stream socket whose connect, pending error and incoming bytes are scripted; it records what
// was sent. Once `incoming` is empty it reads as closed when `closed` is set, else as would-block.
class FakeStreamSocket final : public Os::StreamSocket {
public:
    bool bind(const Os::SocketAddress&) override
    {
        if (bindError != Os::SocketErrorNone)
            return fail(bindError);
        return true;
    }
    uint16_t localPort() const override { return 50001; }
    Os::SocketReadiness waitReady(Os::SocketWait direction, uint32_t milliseconds) override
    {
        if (direction == Os::SocketWait::Writable || !incoming.empty() || closed)
            return Os::SocketReadiness::Ready;
        if (idleWait)
            idleWait(milliseconds);
        return Os::SocketReadiness::TimedOut;
    }
    int lastError() const override { return error; }
    bool connect(const Os::SocketAddress& to) override
    {
        connectedTo = to;
        if (connectError != Os::SocketErrorNone)
            return fail(connectError);
        return true;
    }
    int pendingError() override { return pendingErrorCode; }
    int send(const uint8_t* bytes, std::size_t length) override
    {
        if (sendError != Os::SocketErrorNone) {
            fail(sendError);
            return -1;
        }
        sent.append(reinterpret_cast<const char*>(bytes), length);
        return int(length);
    }
    int receive(uint8_t* buffer, std::size_t size) override
    {
        if (incoming.empty()) {
            if (closed)
                return 0;
            fail(Os::SocketErrorWouldBlock);
            return -1;
        }
        std::string& next = incoming.front();
        const std::size_t count = std::min(size, next.size());
        std::memcpy(buffer, next.data(), count);
        next.erase(0, count);
        if (next.empty())
            incoming.pop_front();
        return int(count);
    }

    std::deque<std::string> incoming; // pieces handed out in order, one receive at most per piece
    bool closed = false;
    std::string sent;
    Os::SocketAddress connectedTo;
    int bindError = Os::SocketErrorNone;
    int connectError = Os::SocketErrorNone;
    int pendingErrorCode = Os::SocketErrorNone;
    int sendError = Os::SocketErrorNone;
    int error = Os::SocketErrorNone;
    std::function<void(uint32_t milliseconds)> idleWait;

private:
    bool fail(int code)
    {
        error = code;
        return false;
    }
};

// Hands out fake sockets and keeps a pointer to each (valid while its owner keeps it). `prepare`
// scripts each new datagram socket before it is handed out.
class FakeSocketFactory final : public Os::SocketFactory {
public:
    std::unique_ptr<Os::DatagramSocket> createDatagramSocket(Os::SocketFamily family, int& error) override
    {
        if (family == Os::SocketFamily::IPv6 && !ipv6Available) {
            error = Os::SocketErrorFamilyNotSupported;
            return nullptr;
        }
        error = Os::SocketErrorNone;
        auto socket = std::make_unique<FakeDatagramSocket>(family);
        socket->bindError = nextBindError;
        socket->refusedPort = refusedPort;
        created.push_back(socket.get());
        if (prepare)
            prepare(*socket);
        return socket;
    }

    std::unique_ptr<Os::StreamSocket> createStreamSocket(Os::SocketFamily, int& error) override
    {
        if (nextStreams.empty()) {
            error = Os::SocketErrorNoBuffers;
            return nullptr;
        }
        error = Os::SocketErrorNone;
        std::unique_ptr<FakeStreamSocket> socket = std::move(nextStreams.front());
        nextStreams.pop_front();
        return socket;
    }

    std::function<void(FakeDatagramSocket&)> prepare;
    std::deque<std::unique_ptr<FakeStreamSocket>> nextStreams; // handed out in order; none left: no socket
    bool ipv6Available = true;
    int nextBindError = Os::SocketErrorNone;
    uint16_t refusedPort = 0;
    std::vector<FakeDatagramSocket*> created;
};

} // namespace Tests
