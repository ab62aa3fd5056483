#pragma once
// A rendezvous server as the lobby tests see it: a plain transport on port 8090 of the switch that
// hands over every "ORT" message it received (with its source and size) and sends what a test
// writes. Also one transport of the local machine that sends and keeps nothing else.

#include "GameEngine/Network/RendezvousCodec.h"
#include "GameEngine/Network/Transport.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LockstepLab.h"

#include <memory>
#include <stdexcept>
#include <vector>

namespace Tests {

// Servers of the tests: 127.0.10.1, 127.0.10.2, ...
inline constexpr uint32_t RendezvousServerBase = 0x7F000A00u;

struct ReceivedRendezvous {
    RendezvousMessage message;
    NetAddress from;
    std::size_t length = 0;
};

class FakeRendezvousPort {
public:
    FakeRendezvousPort(FakeClock& clock, DatagramSwitch& net, uint32_t address, uint16_t port = 8090)
        : address(makeIPv4Address(address, port)), m_transport(std::make_unique<Transport>(clock, net))
    {
        TransportOptions options;
        options.withIPv6 = false;
        if (!m_transport->open(address, port, options))
            throw std::runtime_error("rendezvous port could not bind");
        m_transport->setPlainAllowed(true);
    }

    std::vector<ReceivedRendezvous> take()
    {
        std::vector<ReceivedRendezvous> taken;
        m_transport->receive();
        RawDatagram datagram;
        while (m_transport->popRawDatagram(datagram)) {
            ReceivedRendezvous received;
            received.from = datagram.source;
            received.length = std::size_t(datagram.length);
            if (decodeRendezvousMessage(datagram.bytes, received.length, received.message))
                taken.push_back(received);
        }
        return taken;
    }
    // The raw datagrams (lobby messages too), for counting.
    std::vector<RawDatagram> takeRaw()
    {
        std::vector<RawDatagram> taken;
        m_transport->receive();
        RawDatagram datagram;
        while (m_transport->popRawDatagram(datagram))
            taken.push_back(datagram);
        return taken;
    }
    bool send(const RendezvousMessage& message, const NetAddress& to)
    {
        uint8_t bytes[MaxRendezvousMessageBytes];
        const std::size_t length = encodeRendezvousMessage(message, bytes, sizeof bytes);
        return length != 0 && m_transport->sendRaw(to, bytes, length);
    }
    Transport& transport() { return *m_transport; }

    const NetAddress address;

private:
    std::unique_ptr<Transport> m_transport;
};

} // namespace Tests
