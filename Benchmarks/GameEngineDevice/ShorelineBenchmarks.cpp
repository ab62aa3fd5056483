// The shoreline rebuild of a 256 x 256-corner map with a round lake (water at 10 over a bowl that
// rises from raw 0 at the centre to raw 40 at radius 90 cells) against a loop that only runs the
// per-cell corner test (the four water and ground heights and the tile decision) over the same
// cells. The rebuild adds the tile records, the order and the index. The time ratio is printed
// after the runs; goal: the rebuild at most 3 x the corner test.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "Benchmarks/Support/RatioReporter.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"

namespace {

constexpr int32_t SIDE = 256;
constexpr int32_t BORDER = 4;

struct Lake {
    GlobalData global;
    std::unique_ptr<WorldHeightMap> map = std::make_unique<WorldHeightMap>(SIDE, SIDE, BORDER);
    HeightMapRenderObjClass* terrain = nullptr;

    Lake()
    {
        TheWritableGlobalData = &global;
        for (int32_t y = 0; y < SIDE; ++y)
            for (int32_t x = 0; x < SIDE; ++x) {
                const double r = std::hypot(x - SIDE / 2, y - SIDE / 2);
                map->setRawHeight(x, y, static_cast<uint8_t>(std::clamp(r * 40.0 / 90.0, 0.0, 255.0)));
            }
        // The lake's water area: an octagon round the bowl, z 10.
        auto* area = new PolygonTrigger(8);
        area->setWaterArea(true);
        const int32_t c = (SIDE / 2 - BORDER) * 10;
        for (int k = 0; k < 8; ++k) {
            const double a = k * 3.14159265358979 / 4.0;
            area->addPoint(
                {c + static_cast<int32_t>(1100.0 * std::cos(a)), c + static_cast<int32_t>(1100.0 * std::sin(a)), 10});
        }
        PolygonTrigger::addPolygonTrigger(area);
        terrain = new HeightMapRenderObjClass();
        terrain->attachHeightMap(SIDE, SIDE, map.get(), nullptr, false);
    }
    ~Lake()
    {
        terrain->Release_Ref();
        PolygonTrigger::deleteTriggers();
        TheWritableGlobalData = nullptr;
    }
};

Lake& lake()
{
    static Lake shared;
    return shared;
}

void BM_RebuildShoreline(benchmark::State& state)
{
    Lake& l = lake();
    for (auto _ : state) {
        l.terrain->rebuildShorelineTiles(0, 0, SIDE, SIDE, *l.map);
        benchmark::DoNotOptimize(l.terrain->getShorelineTiles().data());
    }
    state.counters["tiles"] = static_cast<double>(l.terrain->getShorelineTiles().size());
}
BENCHMARK(BM_RebuildShoreline)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CornerTestOnly(benchmark::State& state)
{
    Lake& l = lake();
    const float scale = l.terrain->shorelineDepthScale();
    for (auto _ : state) {
        int32_t tiles = 0;
        for (int32_t y = 0; y < SIDE - 1; ++y)
            for (int32_t x = 0; x < SIDE - 1; ++x)
                tiles += BaseHeightMapRenderObjClass::shorelineCellTest(x, y, BORDER, *l.map, scale, nullptr) ? 1 : 0;
        benchmark::DoNotOptimize(tiles);
    }
}
BENCHMARK(BM_CornerTestOnly)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Lake& l = lake();
    l.terrain->rebuildShorelineTiles(0, 0, SIDE, SIDE, *l.map);
    std::printf("shoreline: %zu tiles on a %d x %d map\n", l.terrain->getShorelineTiles().size(), SIDE, SIDE);
    if (l.terrain->getShorelineTiles().empty()) {
        std::fprintf(stderr, "the lake has no shoreline\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTimeRatio("BM_RebuildShoreline/repeats:5", "BM_CornerTestOnly/repeats:5", 3.0);
    benchmark::Shutdown();
    return 0;
}
