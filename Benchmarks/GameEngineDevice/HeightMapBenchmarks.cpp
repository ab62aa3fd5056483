// The terrain's vertex blocks on the recording render back end, GPU lighting mode, a 512 x 512-cell
// map of heights (7x + 3y) mod 256 seen through the standard 257 x 257 window (64 blocks):
// - a full-window rebuild serially (no job workers) against the same rebuild spread over three job
//   workers; before the runs both fills are compared byte by byte (the program stops when they
//   differ). Goal: parallel at most 0.6 of serial.
// - the rows a 2-cell scroll rewrites (the two new rows and the one next to them, across the window)
//   against the serial full rebuild. Goal: at most 0.1.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "Benchmarks/Support/RatioReporter.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/JobSystem.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Tests/Support/RecordingBackend.h"

namespace {

constexpr int32_t SIDE = 512;
constexpr int32_t WINDOW = 257;

struct BlockWorld {
    RecordingBackend backend;
    std::unique_ptr<WorldHeightMap> map = std::make_unique<WorldHeightMap>(SIDE, SIDE, 4);
    JobSystem serial{0};
    JobSystem workers{3};
    HeightMapRenderObjClass* terrain = nullptr;

    BlockWorld()
    {
        RenderDevice::Set_Render_Backend(&backend);
        for (int32_t y = 0; y < SIDE; ++y)
            for (int32_t x = 0; x < SIDE; ++x)
                map->setRawHeight(x, y, static_cast<uint8_t>((7 * x + 3 * y) % 256));
        map->setDrawSize(WINDOW, WINDOW);
        terrain = new HeightMapRenderObjClass();
        terrain->attachHeightMap(WINDOW, WINDOW, map.get(), nullptr, true);
        terrain->setGpuLightingWanted(true);
    }
    ~BlockWorld()
    {
        terrain->Release_Ref();
        TheJobSystem = nullptr;
        RenderDevice::Set_Render_Backend(nullptr);
    }
    void rebuild(JobSystem& jobs)
    {
        TheJobSystem = &jobs;
        terrain->updateBlock(0, 0, WINDOW - 1, WINDOW - 1, map.get(), nullptr);
    }
    std::vector<uint8_t> bytes() const
    {
        std::vector<uint8_t> all;
        for (int32_t b = 0; b < terrain->getBlockCount(); ++b) {
            const auto* first = reinterpret_cast<const uint8_t*>(terrain->blockVertices(b));
            all.insert(all.end(), first, first + sizeof(TerrainVertex) * HeightMapRenderObjClass::BLOCK_VERTICES);
        }
        return all;
    }
};

BlockWorld& world()
{
    static BlockWorld shared;
    return shared;
}

void BM_FullRebuildSerial(benchmark::State& state)
{
    BlockWorld& w = world();
    for (auto _ : state)
        w.rebuild(w.serial);
}
BENCHMARK(BM_FullRebuildSerial)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FullRebuildParallel(benchmark::State& state)
{
    BlockWorld& w = world();
    for (auto _ : state)
        w.rebuild(w.workers);
}
BENCHMARK(BM_FullRebuildParallel)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_TwoCellScroll(benchmark::State& state)
{
    BlockWorld& w = world();
    TheJobSystem = &w.serial;
    int32_t row = 0;
    for (auto _ : state) {
        w.terrain->updateBlock(0, row, WINDOW - 1, row + 3, w.map.get(), nullptr);
        row = (row + 2) % (WINDOW - 4);
    }
}
BENCHMARK(BM_TwoCellScroll)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

bool fillsAgree()
{
    BlockWorld& w = world();
    w.rebuild(w.serial);
    const std::vector<uint8_t> serial = w.bytes();
    std::memset(const_cast<TerrainVertex*>(w.terrain->blockVertices(0)), 0, sizeof(TerrainVertex) * 16);
    w.rebuild(w.workers);
    if (w.terrain->parallelFillCount() != 1 || w.bytes() != serial)
        return false;
    std::printf("fills: %d blocks, %zu bytes, serial and parallel identical\n", w.terrain->getBlockCount(),
                serial.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!fillsAgree()) {
        std::fprintf(stderr, "the parallel fill differs from the serial one\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTimeRatio("BM_FullRebuildParallel/repeats:5", "BM_FullRebuildSerial/repeats:5", 0.6);
    reporter.printTimeRatio("BM_TwoCellScroll/repeats:5", "BM_FullRebuildSerial/repeats:5", 0.1);
    benchmark::Shutdown();
    return 0;
}
