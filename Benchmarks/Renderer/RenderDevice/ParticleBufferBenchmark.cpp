// 16,384 particles aged over 100 frames with eight keys in each of the colour, opacity and size
// lists: the key index walking down from particle to particle against a binary search per particle
// (goal: the walking index at least 2 times faster); after the run the program prints the ratio.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/Support/RatioReporter.h"
#include "Renderer/YY3D2/Common/renderdevice/ParticleBuffer.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

namespace {

constexpr uint32_t PARTICLES = 16384;
constexpr uint32_t FRAMES = 100;
constexpr uint32_t KEYS = 8;

void Update(benchmark::State& state, bool binary)
{
    std::vector<float> times(KEYS);
    std::vector<float> values(KEYS);
    std::vector<Vector3> colours(KEYS);
    for (uint32_t k = 0; k < KEYS; ++k) {
        times[k] = 0.5f * float(k + 1);
        values[k] = float(k % 3) * 0.25f + 0.1f;
        colours[k] = Vector3(values[k], 1.0f - values[k], 0.5f);
    }
    const ColourKeyList colour{{1, 1, 1}, {0.1f, 0.1f, 0.1f}, KEYS, times.data(), colours.data()};
    const ScalarKeyList scalar{1.0f, 0.1f, KEYS, times.data(), values.data()};
    const ScalarKeyList none{0.0f, 0.0f, 0, nullptr, nullptr};
    auto* buffer = new ParticleBufferClass(nullptr, PARTICLES, colour, scalar, scalar, none, 0.0f, none, none,
                                           Vector3(), 5.0f, 0.0f, nullptr, ShaderClass(0x8441B), false, 0, 0, nullptr);
    // Births spread over the lifetime so that every key is in use.
    YY3D::Sync(10000);
    for (uint32_t i = 0; i < PARTICLES; ++i)
        buffer->Add_New_Particle()->BirthTime = 10000 - (PARTICLES - i) * 4800 / PARTICLES;
    YY3D::Sync(10001);
    buffer->Update_Kinematics();
    ParticleBufferClass::Set_Binary_Key_Search(binary);
    for (auto _ : state) {
        // The key evaluation of 100 frames (the particles age 1 ms a frame; none dies meanwhile).
        for (uint32_t frame = 0; frame < FRAMES; ++frame) {
            YY3D::Sync(10001 + frame);
            buffer->Update_Visuals();
        }
        benchmark::DoNotOptimize(buffer->Peek_Sizes()->Get_Array());
    }
    ParticleBufferClass::Set_Binary_Key_Search(false);
    state.SetItemsProcessed(state.iterations() * PARTICLES * FRAMES);
    buffer->Release_Ref();
}

void BM_WalkingKeyIndex(benchmark::State& state)
{
    Update(state, false);
}
void BM_BinaryKeySearch(benchmark::State& state)
{
    Update(state, true);
}

BENCHMARK(BM_WalkingKeyIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryKeySearch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(argc, argv, [](const RatioReporter& reporter) {
        reporter.printTimeRatio("BM_WalkingKeyIndex", "BM_BinaryKeySearch", 0.5);
    });
}
