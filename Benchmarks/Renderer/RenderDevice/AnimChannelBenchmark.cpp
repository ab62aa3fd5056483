// Animation channels played over 1,000 frames. 200 adaptive-delta channels played forward through
// their cache, against decoding every frame from the initial values (the same channels asked for
// frame 0 between frames); and 200 time-coded channels of 100 keys looked up forward through their
// cached key, against a plain binary search of the same keys. The forward play is meant to be at
// least 5 times faster than decoding from zero, the cached lookup no slower than the search.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <vector>

#include "BaseLib/ChunkIO.h"
#include "Benchmarks/Support/RatioReporter.h"
#include "Renderer/YY3D2/Common/renderdevice/AnimChannel.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tools/ModelWriter/ModelWriter.h"

namespace {

constexpr int CHANNELS = 200;
constexpr int FRAMES = 1000;
constexpr int KEYS = 100;

template <typename Channel>
std::unique_ptr<Channel> Load_Channel(const std::string& record)
{
    ModelFileBuilder builder;
    builder.Raw_Chunk(0x282, record);
    Tests::MemoryFileClass file(builder.Bytes(), "channel");
    file.Open(FileClass::READ);
    ChunkReaderClass reader(&file);
    auto channel = std::make_unique<Channel>();
    if (!reader.Next_Chunk() || !channel->Load(reader))
        return nullptr;
    return channel;
}

std::vector<std::unique_ptr<AdaptiveDeltaMotionChannelClass>> Delta_Channels()
{
    std::vector<std::unique_ptr<AdaptiveDeltaMotionChannelClass>> channels;
    for (int c = 0; c < CHANNELS; ++c) {
        std::vector<std::vector<float>> values;
        for (int f = 0; f < FRAMES; ++f)
            values.push_back({0.01f * float((f * (c + 3)) % 97)});
        channels.push_back(Load_Channel<AdaptiveDeltaMotionChannelClass>(
            Adaptive_Delta_Channel_Record(Encode_Adaptive_Delta(0, 0, values, 0.01f, 8))));
    }
    return channels;
}

TimeCodedChannelDef Keys_Of(int c)
{
    TimeCodedChannelDef channel{0, 1, 0, {}};
    for (int k = 0; k < KEYS; ++k)
        channel.Keys.push_back({uint32_t(k * FRAMES / KEYS + c % 7), {float(k)}});
    return channel;
}

void BM_AdaptiveDeltaForward(benchmark::State& state)
{
    auto channels = Delta_Channels();
    float sum = 0.0f;
    for (auto _ : state) {
        for (auto& channel : channels)
            channel->Decode_Value(0, 0);
        for (int f = 0; f < FRAMES; ++f)
            for (auto& channel : channels)
                sum += channel->Get_Scalar(float(f) + 0.5f);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * CHANNELS * FRAMES);
}
BENCHMARK(BM_AdaptiveDeltaForward)->Unit(benchmark::kMillisecond);

void BM_AdaptiveDeltaFromZero(benchmark::State& state)
{
    auto channels = Delta_Channels();
    float sum = 0.0f;
    for (auto _ : state) {
        for (int f = 0; f < FRAMES; ++f) {
            for (auto& channel : channels) {
                // Frame 0 first: the frame after it is decoded from the initial values.
                channel->Decode_Value(0, 0);
                const float v = channel->Decode_Value(uint32_t(f) + 2, 0);
                sum += v + (channel->Decode_Value(uint32_t(f) + 3, 0) - v) * 0.5f;
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * CHANNELS * FRAMES);
}
BENCHMARK(BM_AdaptiveDeltaFromZero)->Unit(benchmark::kMillisecond);

void BM_TimeCodedCachedLookups(benchmark::State& state)
{
    std::vector<std::unique_ptr<TimeCodedMotionChannelClass>> channels;
    for (int c = 0; c < CHANNELS; ++c)
        channels.push_back(Load_Channel<TimeCodedMotionChannelClass>(Time_Coded_Channel_Record(Keys_Of(c))));
    float sum = 0.0f, out[4];
    for (auto _ : state) {
        for (int f = 0; f < FRAMES; ++f) {
            for (auto& channel : channels) {
                channel->Get_Vector(float(f) + 0.5f, out);
                sum += out[0];
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * CHANNELS * FRAMES);
}
BENCHMARK(BM_TimeCodedCachedLookups)->Unit(benchmark::kMillisecond);

// Baseline: the same keys in the channel's layout ({time code, value} words), found by a plain
// binary search on every lookup and interpolated, behind a call as the channel's query is.
struct SearchedKeys {
    std::vector<uint32_t> words;
    size_t keys = 0;
};

[[gnu::noinline]] void Search_Vector(const SearchedKeys& keys, float frame, float* out)
{
    const auto time = [&](size_t k) { return keys.words[2 * k] & TIME_CODE_FRAME; };
    const auto value = [&](size_t k) { return std::bit_cast<float>(keys.words[2 * k + 1]); };
    const uint32_t n = uint32_t(std::max(frame, 0.0f));
    size_t lo = 0, hi = keys.keys;
    while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        if (n < time(mid))
            hi = mid;
        else
            lo = mid;
    }
    if (lo + 1 >= keys.keys || time(lo + 1) == time(lo)) {
        out[0] = value(lo);
        return;
    }
    const float share = (frame - float(time(lo))) / float(time(lo + 1) - time(lo));
    out[0] = value(lo) + share * (value(lo + 1) - value(lo));
}

void BM_TimeCodedBinarySearch(benchmark::State& state)
{
    std::vector<SearchedKeys> channels(CHANNELS);
    for (int c = 0; c < CHANNELS; ++c) {
        for (const TimeCodedKeyDef& key : Keys_Of(c).Keys) {
            channels[size_t(c)].words.push_back(key.TimeCode);
            channels[size_t(c)].words.push_back(std::bit_cast<uint32_t>(key.Values[0]));
            ++channels[size_t(c)].keys;
        }
    }
    float sum = 0.0f, out[4];
    for (auto _ : state) {
        for (int f = 0; f < FRAMES; ++f) {
            for (const SearchedKeys& keys : channels) {
                Search_Vector(keys, float(f) + 0.5f, out);
                sum += out[0];
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * CHANNELS * FRAMES);
}
BENCHMARK(BM_TimeCodedBinarySearch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(argc, argv, [](const RatioReporter& reporter) {
        reporter.printTimeRatio("BM_AdaptiveDeltaForward", "BM_AdaptiveDeltaFromZero", 0.2);
        reporter.printTimeRatio("BM_TimeCodedCachedLookups", "BM_TimeCodedBinarySearch", 1.0);
    });
}
