// Seal and open of one datagram through a PacketSession, against libsodium's detached
// XChaCha20-Poly1305 encrypt and decrypt with the same header, nonce layout, associated data and
// buffers. After the runs the program prints, per payload size, the throughput ratio
// session / raw (the goal is at least 0.90). Each pair runs three times; the ratio uses the medians.

#include "GameEngine/Network/PacketSession.h"

#include <benchmark/benchmark.h>
#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int Repetitions = 3;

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
                                                                datagram.data() + 12 + size, datagram.data(), 12,
                                                                nonce, keys.data()) != 0) {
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
                m_times[run.run_name.function_name][std::stoi(run.run_name.args)].push_back(run.GetAdjustedRealTime());
        }
    }

    void printRatios() const
    {
        const auto session = m_times.find("BM_SealOpenPacketSession");
        const auto raw = m_times.find("BM_SealOpenRawAead");
        if (session == m_times.end() || raw == m_times.end())
            return;
        for (const auto& [size, times] : session->second) {
            const auto baseline = raw->second.find(size);
            if (baseline == raw->second.end())
                continue;
            // Throughput is bytes over time, so session / raw throughput = raw time / session time.
            const double ratio = median(baseline->second) / median(times);
            std::printf("Seal+open throughput ratio session/raw at %d bytes: %.3f%s\n", size, ratio,
                        ratio >= 0.90 ? "" : "  (below the 0.90 goal)");
        }
    }

private:
    static double median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }

    std::map<std::string, std::map<int, std::vector<double>>> m_times;
};

} // namespace

BENCHMARK(BM_SealOpenPacketSession)->Arg(64)->Arg(476)->Arg(1030)->Repetitions(Repetitions);
BENCHMARK(BM_SealOpenRawAead)->Arg(64)->Arg(476)->Arg(1030)->Repetitions(Repetitions);

int main(int argc, char** argv)
{
    if (sodium_init() < 0)
        return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
