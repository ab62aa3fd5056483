// The rendezvous server's handler over arbitrary datagrams from a few sources on a fake clock: no
// crash, no datagram it sends longer than the one that caused it, and tables within their bounds.
#include "Fuzz/Tools/Rendezvous/RendezvousServerFuzzer.h"
#include "Fuzz/Support/FuzzCheck.h"
#include "Tests/Support/FakeClock.h"
#include "Tools/Rendezvous/RendezvousServer.h"

#include <cstddef>
#include <cstdint>

namespace {

using Fuzz::check;

class LengthCheckingSink final : public DatagramSink {
public:
    void sendDatagram(const uint8_t*, std::size_t length, const NetAddress&) override { check(length <= limit); }
    std::size_t limit = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Tests::FakeClock clock(uint64_t(1'000'000) * 1'000'000u);
    LengthCheckingSink sink;
    RendezvousServerConfig config;
    config.servers = {"rv1.example.net", "192.0.2.7:8091"};
    RendezvousServer server(
        clock, sink, [](const std::string&) {}, config);

    std::size_t at = 0;
    while (at + 4 <= size) {
        const uint8_t source = data[at];
        clock.advanceMilliseconds(uint64_t(data[at + 1]) * 300);
        const std::size_t length = std::min<std::size_t>(data[at + 2] | std::size_t(data[at + 3]) << 8, size - at - 4);
        at += 4;
        const NetAddress from = makeIPv4Address(0x0A000001u + (source & 7u), (source & 8u) ? 40'001 : 40'000);
        sink.limit = length;
        server.handleDatagram(data + at, length, from);
        at += length;
        if ((source & 0x80u) != 0)
            server.update();
        check(server.registrationCount() <= RendezvousServerConfig::MaxRegistrations);
        check(server.relayGroupCount() <= RendezvousServerConfig::MaxRelayGroups);
    }
    return 0;
}
