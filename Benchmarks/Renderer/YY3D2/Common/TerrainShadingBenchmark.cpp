// The terrain height field handed over every frame: a 1024 × 1024 field sent again unchanged (one
// comparison with the stored copy) against the same field with its last byte changed (copy, lowest
// height and the 16-bit height texture made again), in the same run, on the CPU fake back end. Goal:
// the unchanged call at least 10 times faster than the rebuild ("speedup" counter).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <vector>

#include "Benchmarks/Renderer/YY3D2/Common/FakeCoreBenchmark.h"

namespace {

constexpr uint32_t SIDE = 1024;

void HeightFieldUnchangedAgainstRebuilt(benchmark::State& state)
{
    FakeDisplayServices display;
    RenderCore* core = Start_Fake_Core(state, display);
    if (core == nullptr)
        return;
    std::vector<uint8_t> field(size_t(SIDE) * SIDE);
    for (size_t i = 0; i < field.size(); ++i)
        field[i] = static_cast<uint8_t>(i * 7 % 251);
    core->Set_Terrain_Height_Field(field.data(), SIDE, SIDE, 2, 10.0f, 0.625f);
    core->Update_Terrain_Height_Texture();
    using Clock = std::chrono::steady_clock;
    double unchanged = 0.0;
    double rebuilt = 0.0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        core->Set_Terrain_Height_Field(field.data(), SIDE, SIDE, 2, 10.0f, 0.625f);
        core->Update_Terrain_Height_Texture();
        unchanged += std::chrono::duration<double>(Clock::now() - start).count();

        field.back() = static_cast<uint8_t>(field.back() + 1);
        start = Clock::now();
        core->Set_Terrain_Height_Field(field.data(), SIDE, SIDE, 2, 10.0f, 0.625f);
        core->Update_Terrain_Height_Texture();
        rebuilt += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["unchanged_us"] = 1e6 * unchanged / runs;
    state.counters["rebuilt_us"] = 1e6 * rebuilt / runs;
    state.counters["speedup"] = rebuilt / unchanged;
    std::cout << "height field 1024 x 1024: unchanged " << 1e6 * unchanged / runs << " us, rebuilt "
              << 1e6 * rebuilt / runs << " us, ratio " << rebuilt / unchanged << " (goal: at least 10)" << std::endl;
    Stop_Fake_Core(core);
}
BENCHMARK(HeightFieldUnchangedAgainstRebuilt)->Unit(benchmark::kMicrosecond);

} // namespace
