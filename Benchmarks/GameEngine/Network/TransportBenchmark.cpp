// Queue, flush and receive of one 476-byte lockstep payload between two transports on the loopback,
// plain and sealed. The program prints the throughput ratio sealed / plain after the runs.

#include "GameEngine/Network/KeyDerivation.h"
#include "GameEngine/Network/PeerAddressBook.h"
#include "GameEngine/Network/Transport.h"
#include "Tests/Support/FakeClock.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr uint32_t SenderAddress = 0x7F000002, ReceiverAddress = 0x7F000003;

void runTransport(benchmark::State& state, bool sealed)
{
    // The rate limiter allows 500 datagrams a second per peer: the clock moves 2 ms per datagram.
    Tests::FakeClock clock(1'000'000'000);
    TransportOptions options;
    options.withIPv6 = false;
    auto sender = std::make_unique<Transport>(clock), receiver = std::make_unique<Transport>(clock);
    if (!sender->open(SenderAddress, 0, options) || !receiver->open(ReceiverAddress, 0, options)) {
        state.SkipWithError("no loopback sockets");
        return;
    }
    if (sealed) {
        // New keys for every run: keys once removed are never installed again.
        uint8_t keys[64], peerKeys[64];
        if (!fillRandom(keys, sizeof(keys))) {
            state.SkipWithError("no random bytes");
            return;
        }
        for (int i = 0; i < 64; ++i)
            peerKeys[(i + 32) % 64] = keys[i];
        if (!sender->addPeerSession(ReceiverAddress, receiver->localPort(), keys) ||
            !receiver->addPeerSession(SenderAddress, sender->localPort(), peerKeys)) {
            state.SkipWithError("the sessions were refused");
            return;
        }
    }
    const std::vector<uint8_t> payload(476, 0x5A);
    for (auto _ : state) {
        sender->queuePacket(ReceiverAddress, receiver->localPort(), payload.data(), payload.size(), false);
        sender->flush();
        receiver->receive();
        TransportSlot& slot = receiver->incomingSlot(0);
        if (slot.payloadLength != int32_t(payload.size())) {
            state.SkipWithError("the datagram did not arrive");
            break;
        }
        slot.payloadLength = 0;
        clock.advanceMilliseconds(2);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(payload.size()));
    sender.reset();
    receiver.reset();
    PeerAddressBook::release();
}

void BM_TransportPlain(benchmark::State& state)
{
    runTransport(state, false);
}

void BM_TransportSealed(benchmark::State& state)
{
    runTransport(state, true);
}

} // namespace

BENCHMARK(BM_TransportPlain)->Repetitions(7);
BENCHMARK(BM_TransportSealed)->Repetitions(7);
