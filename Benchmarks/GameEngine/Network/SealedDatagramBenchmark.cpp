// Seal and open of one datagram through a PacketSession, against libsodium's detached
// XChaCha20-Poly1305 encrypt and decrypt with the same header, nonce layout, associated data and
// buffers. After the runs the program prints, per payload size, the throughput ratio
// session / raw (the goal is at least 0.90), and the transport's sealed / plain ratio
// (TransportBenchmark.cpp), and the lockstep packing ratios (LockstepBenchmark.cpp). Each benchmark
// runs seven times; the ratios compare the fastest runs.

#include "GameEngine/Network/PacketSession.h"
#include "Platform/Os/DatagramSocket.h"

#include <benchmark/benchmark.h>
#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Best of seven: on a loaded machine the fastest run is the one least disturbed by other work.
constexpr int Repetitions = 7;

std::vector<uint8_t> keyBytes(uint8_t seed)
{
    std::vector<uint8_t> keys(64);
    for (std::size_t i = 0; i < keys.size(); ++i)
        keys[i] = uint8_t(seed + i * 7);
    return keys;
}

void BM_SealOpenPacketSession(benchmark::State& state)
{
    const std::size_t size = std::size_t(state.range(0));
    const std::vector<uint8_t> keys = keyBytes(1);
    std::vector<uint8_t> peerKeys(keys.begin() + 32, keys.end());
    peerKeys.insert(peerKeys.end(), keys.begin(), keys.begin() + 32);
    PacketSession sender, receiver;
    installPacketKeys(sender, keys.data());
    installPacketKeys(receiver, peerKeys.data());

    std::vector<uint8_t> payload(size, 0x5A), datagram(size + SealedOverheadBytes), opened(size);
    for (auto _ : state) {
        const std::size_t sealed = sealPacket(sender, payload.data(), size, datagram);
        const std::ptrdiff_t length = openPacket(receiver, datagram.data(), sealed, opened, false);
        if (length != std::ptrdiff_t(size)) {
            state.SkipWithError("session refused its own datagram");
            break;
        }
        benchmark::DoNotOptimize(opened.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void BM_SealOpenRawAead(benchmark::State& state)
{
    const std::size_t size = std::size_t(state.range(0));
    const std::vector<uint8_t> keys = keyBytes(1);
    std::vector<uint8_t> payload(size, 0x5A), datagram(size + SealedOverheadBytes), opened(size);
    uint64_t counter = 0;
    for (auto _ : state) {
        ++counter;
        uint8_t nonce[24] = {};
        std::memcpy(datagram.data(), "ORV1", 4);
        for (int i = 0; i < 8; ++i)
            datagram[4 + i] = nonce[i] = uint8_t(counter >> (8 * i));
        crypto_aead_xchacha20poly1305_ietf_encrypt_detached(datagram.data() + 12, datagram.data() + 12 + size, nullptr,
                                                            payload.data(), size, datagram.data(), 12, nullptr, nonce,
                                                            keys.data());
        if (crypto_aead_xchacha20poly1305_ietf_decrypt_detached(opened.data(), nullptr, datagram.data() + 12, size,
                                                                datagram.data() + 12 + size, datagram.data(), 12, nonce,
                                                                keys.data()) != 0) {
            state.SkipWithError("decryption failed");
            break;
        }
        benchmark::DoNotOptimize(opened.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

// Collects the time per iteration of every run and prints the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.run_name.function_name][run.run_name.args.empty() ? -1 : std::stoi(run.run_name.args)]
                    .push_back(run.GetAdjustedRealTime());
        }
    }

    void printRatios() const
    {
        printRatio("BM_SealOpenPacketSession", "BM_SealOpenRawAead", "Seal+open throughput ratio session/raw");
        printRatio("BM_TransportSealed", "BM_TransportPlain", "Transport throughput ratio sealed/plain");
        const char* const lockstepKinds[] = {"30 game commands", "200 empty frame commands", "150 acknowledgements"};
        for (int kind = 0; kind < 3; ++kind)
            printOneRatio(
                "BM_LockstepPackRead", "BM_LockstepMemcpy", kind,
                (std::string("Lockstep pack+read / memcpy throughput ratio, ") + lockstepKinds[kind]).c_str());
        printOneRatio("BM_LockstepAddWithHint", "BM_LockstepAddWithoutHint", -1,
                      "Command list addMessage speed-up with the insertion hint");
    }

private:
    // Per argument: throughput is bytes over time, so measured / baseline throughput is baseline
    // time / measured time.
    void printRatio(const char* measured, const char* baseline, const char* label) const
    {
        const auto measuredRuns = m_times.find(measured);
        if (measuredRuns == m_times.end())
            return;
        for (const auto& entry : measuredRuns->second) {
            const int argument = entry.first;
            const double value = ratio(measured, baseline, argument);
            if (value < 0)
                continue;
            if (argument >= 0)
                std::printf("%s at %d bytes: %.3f\n", label, argument, value);
            else
                std::printf("%s: %.3f\n", label, value);
        }
    }

    // One argument (-1: none) of a pair.
    void printOneRatio(const char* measured, const char* baseline, int argument, const char* label) const
    {
        const double value = ratio(measured, baseline, argument);
        if (value >= 0)
            std::printf("%s: %.3g\n", label, value);
    }

    // Baseline time / measured time of the fastest runs; -1 when a side has no run.
    double ratio(const char* measured, const char* baseline, int argument) const
    {
        const auto measuredRuns = m_times.find(measured);
        const auto baselineRuns = m_times.find(baseline);
        if (measuredRuns == m_times.end() || baselineRuns == m_times.end())
            return -1;
        const auto mine = measuredRuns->second.find(argument);
        const auto other = baselineRuns->second.find(argument);
        if (mine == measuredRuns->second.end() || other == baselineRuns->second.end())
            return -1;
        return fastest(other->second) / fastest(mine->second);
    }

    static double fastest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

    std::map<std::string, std::map<int, std::vector<double>>> m_times;
};

} // namespace

BENCHMARK(BM_SealOpenPacketSession)->Arg(64)->Arg(476)->Arg(1030)->Repetitions(Repetitions);
BENCHMARK(BM_SealOpenRawAead)->Arg(64)->Arg(476)->Arg(1030)->Repetitions(Repetitions);

int main(int argc, char** argv)
{
    Os::setLoopbackOnly(true); // the transport benchmark talks to itself on 127.0.0.x only
    if (sodium_init() < 0)
        return 1;
    // Repetitions of all benchmarks run interleaved in random order, so a change of machine load
    // during the run falls on both sides of every ratio alike.
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    argc = count;
    argv = arguments.data();
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
