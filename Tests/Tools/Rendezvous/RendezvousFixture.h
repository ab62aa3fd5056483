#pragma once
// A rendezvous server on a fake clock whose datagrams are recorded.

#include "Tests/Support/FakeClock.h"
#include "Tests/Tools/Rendezvous/RendezvousRequests.h"

#include <string>
#include <vector>

namespace Tests {

class RendezvousFixture {
public:
    explicit RendezvousFixture(RendezvousServerConfig config = {})
        : clock(uint64_t(5'000'000) * 1'000'000u),
          server(
              clock, sink, [this](const std::string& line) { log.push_back(line); }, std::move(config))
    {}

    // Delivers a request; gives the datagrams it caused.
    std::vector<SentDatagram> deliver(const std::vector<uint8_t>& bytes, const NetAddress& from)
    {
        const std::size_t before = sink.sent.size();
        server.handleDatagram(bytes.data(), bytes.size(), from);
        return std::vector<SentDatagram>(sink.sent.begin() + std::ptrdiff_t(before), sink.sent.end());
    }
    std::vector<SentDatagram> deliver(const RendezvousMessage& message, const NetAddress& from)
    {
        return deliver(encoded(message), from);
    }

    // The one answer a request gets, decoded; type 0 when there was none or it did not decode.
    RendezvousMessage answer(const RendezvousMessage& request, const NetAddress& from)
    {
        const std::vector<SentDatagram> sent = deliver(request, from);
        RendezvousMessage decoded;
        decoded.type = 0;
        for (const SentDatagram& datagram : sent)
            if (sameAddress(datagram.to, from) &&
                !decodeRendezvousMessage(datagram.bytes.data(), datagram.bytes.size(), decoded))
                decoded.type = 0;
        return decoded;
    }

    void advance(uint32_t milliseconds) { clock.advanceMilliseconds(milliseconds); }

    FakeClock clock;
    RecordingDatagramSink sink;
    std::vector<std::string> log;
    RendezvousServer server;
};

} // namespace Tests
