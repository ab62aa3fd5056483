// The logic frame of 1,000 horde infantry standing in clusters of ten, for 300 logic frames, against
// the same units without the horde module; the mean frame of each and their ratio are printed, a
// record of what the horde decisions cost (no goal). Headless, on the module bench's harness;
// ORVANE_MODULE_BENCH_FRAMES shortens it.
#include "Benchmarks/GameEngine/GameLogic/AI/FrameTimes.h"
#include "Benchmarks/GameEngine/GameLogic/Modules/ModuleBenchWorld.h"
#include "Tests/Support/ModuleBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr int32_t UNITS = 1000;
constexpr int32_t CLUSTER = 10;

std::string hordeTypes(bool horde)
{
    return std::string("Object Trooper\n  KindOf = INFANTRY\n"
                       "  Geometry = CYLINDER\n  GeometryMajorRadius = 1\n  GeometryHeight = 2\n"
                       "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n") +
           (horde ? "  Behavior = HordeUpdate ModuleTag_Horde\n    Count = 5\n    Radius = 12\n    KindOf = INFANTRY\n"
                    "    UpdateRate = 1000\n  End\n"
                  : "") +
           "End\n";
}

FrameTimes runWorld(bool horde, uint32_t frames)
{
    FrameTimes times;
    Tests::DamageTestHarness harness;
    Tests::useLogicModuleKinds(harness.modules);
    harness.loadDefinitions(hordeTypes(horde));
    // Clusters 60 apart on a 10 x 10 grid; in a cluster the troopers stand 3 apart in a row.
    for (int32_t i = 0; i < UNITS; ++i) {
        const int32_t cluster = i / CLUSTER;
        harness.place("Trooper", 1,
                      {60.0f * static_cast<float>(cluster % 10) + 3.0f * static_cast<float>(i % CLUSTER),
                       60.0f * static_cast<float>(cluster / 10), 0.0f});
    }
    for (uint32_t frame = 0; frame < frames; ++frame)
        times.time([&] { harness.runFrame(); });
    return times;
}

void BM_HordeWorldFrame(benchmark::State& state)
{
    const uint32_t frames = moduleBenchFrames();
    for (auto _ : state) {
        const FrameTimes withHorde = runWorld(true, frames);
        const FrameTimes baseline = runWorld(false, frames);
        const double ratio = baseline.mean() > 0.0 ? withHorde.mean() / baseline.mean() : 0.0;
        state.counters["mean_frame_ms"] = withHorde.mean();
        state.counters["baseline_mean_frame_ms"] = baseline.mean();
        state.counters["horde_ratio"] = ratio;
        std::printf("%d horde infantry in clusters of %d, %u frames: mean frame %.3f ms, worst %.3f ms\n", UNITS,
                    CLUSTER, frames, withHorde.mean(), withHorde.worst);
        std::printf("the same units without the horde module: mean frame %.3f ms; horde ratio %.2f\n", baseline.mean(),
                    ratio);
    }
}

} // namespace

BENCHMARK(BM_HordeWorldFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
