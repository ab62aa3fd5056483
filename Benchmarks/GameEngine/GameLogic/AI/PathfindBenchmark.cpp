// The pathfinder grid's set-up for a new map (grid, classification, 500 building footprints) and a
// reclassification (what a water-level change costs inside one logic frame), on 512 x 512 and
// 1024 x 1024 cells. "frame_share" is the time per run as a share of the 16.7 ms logic frame.
#include "Tests/Support/PathfindFixtures.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int BUILDING_COUNT = 500;
constexpr double FRAME_SECONDS = 1.0 / 60.0;

struct BenchMap {
    explicit BenchMap(int32_t side) : field(side, side, 0)
    {
        h.pathfinder.setHeightMap(&field);
        // Buildings on a regular lattice across the map.
        const int32_t perRow = 25;
        const float step = static_cast<float>(side) * 10.0f / static_cast<float>(perRow + 1);
        for (int i = 0; i < BUILDING_COUNT; ++i)
            h.place(i % 2 == 0 ? "Hut" : "Silo", step * static_cast<float>(i % perRow + 1),
                    step * static_cast<float>(i / perRow + 1));
    }
    Tests::PathfindHarness h;
    WorldHeightMap field;
};

void setFrameShare(benchmark::State& state)
{
    state.counters["frame_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * FRAME_SECONDS,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_NewMap(benchmark::State& state)
{
    BenchMap map(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        map.h.pathfinder.reset();
        state.ResumeTiming();
        map.h.pathfinder.newMap();
    }
    setFrameShare(state);
}
BENCHMARK(BM_NewMap)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_ClassifyMap(benchmark::State& state)
{
    BenchMap map(static_cast<int32_t>(state.range(0)));
    map.h.pathfinder.newMap();
    for (auto _ : state)
        map.h.pathfinder.classifyMap();
    setFrameShare(state);
}
BENCHMARK(BM_ClassifyMap)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

} // namespace
