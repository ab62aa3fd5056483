// The terrain atlas of a 257 x 257 map with three classes and a ridge steep enough to stretch
// coordinates: building and filling it, and getUVData over every cell against copying the same
// coordinate bytes from a table (goal: at most 4 x the copy).
#include "Benchmarks/Support/RatioReporter.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainAtlas.h"
#include "Tests/Support/MapFixtures.h"
#include "Tools/MapWriter/MapWriter.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// The benchmarks share one AtlasScene, a map written to bytes in memory and read back twice, once
// as the logic map and once as the render map built on it. scene() creates it on first use, ahead
// of the timed loops. One benchmark times making and filling the atlas; the other two write the
// same layout of eight floats per cell, one through getUVData and one by copying, and main
// compares their times by name.
constexpr int32_t SIDE = 257;

struct AtlasScene {
    AtlasScene()
    {
        TheWritableGlobalData = &global;
        global.adjustCliffTextures = true;
        std::vector<uint8_t> heights(static_cast<std::size_t>(SIDE) * SIDE);
        // The heights climb by 7 per column and wrap at 200, which makes the cliffs: in row 0, x =
        // 28 gives 196 and x = 29 gives 203 % 200 = 3. Values stay below 200, so they fit a byte.
        for (int32_t y = 0; y < SIDE; ++y)
            for (int32_t x = 0; x < SIDE; ++x)
                heights[static_cast<std::size_t>(y) * SIDE + x] = static_cast<uint8_t>((x * 7 + (y % 16) * 11) % 200);
        MapWriter writer;
        writer.setHeights(SIDE, SIDE, 0, heights);
        for (const char* name : {"Meadow", "Shingle", "Scree"})
            writer.setTextureClass(writer.addTextureClass(name), 0, 0, 0, 0);
        // Integer division puts the band limits at 257 / 3 = 85 and 514 / 3 = 171; the shared
        // limit of 85 leaves no gap between the two bands.
        writer.setTextureClass(1, 0, 0, SIDE, SIDE / 3);
        writer.setTextureClass(2, 0, SIDE / 3, SIDE, 2 * SIDE / 3);
        const std::string bytes = writer.write();
        logic = Tests::readMap(bytes);
        CachedFileInputStream stream;
        stream.openBytes(bytes);
        // The render map takes the logic map by reference, so logic is read first. It is also
        // declared first, and so outlives render.
        render = std::make_unique<WorldHeightMap>(stream, *logic);
        for (std::size_t t = 0; t < 12; ++t)
            tiles[t] = std::make_unique<TileData>(64);
    }
    ~AtlasScene() { TheWritableGlobalData = nullptr; }
    GlobalData global;
    Tests::MapReadScope scope;
    std::unique_ptr<WorldHeightMap> logic;
    std::unique_ptr<WorldHeightMap> render;
    TileTable tiles;
    TileTable edges;
};

AtlasScene& scene()
{
    static AtlasScene s;
    return s;
}

void BM_BuildAtlas(benchmark::State& state)
{
    AtlasScene& s = scene();
    for (auto _ : state) {
        TerrainAtlas atlas(*s.render, s.tiles, s.edges);
        std::vector<uint8_t> image = atlas.fillAtlas();
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_BuildAtlas)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_GetUVData(benchmark::State& state)
{
    AtlasScene& s = scene();
    const TerrainAtlas atlas(*s.render, s.tiles, s.edges);
    std::vector<float> out(static_cast<std::size_t>(SIDE) * SIDE * 8);
    // Reset in each pass, so the counter shows the cells of one pass for which getUVData returned
    // true, not a sum over the iterations.
    int32_t stretched = 0;
    for (auto _ : state) {
        stretched = 0;
        float* p = out.data();
        for (int32_t y = 0; y < SIDE; ++y)
            for (int32_t x = 0; x < SIDE; ++x, p += 8)
                stretched += atlas.getUVData(x, y, p, p + 4, false) ? 1 : 0;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["flipped"] = stretched;
}
BENCHMARK(BM_GetUVData)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The same bytes per cell, copied from a table filled once.
void BM_CopyUVBaseline(benchmark::State& state)
{
    AtlasScene& s = scene();
    const TerrainAtlas atlas(*s.render, s.tiles, s.edges);
    std::vector<float> table(static_cast<std::size_t>(SIDE) * SIDE * 8);
    for (int32_t y = 0; y < SIDE; ++y)
        for (int32_t x = 0; x < SIDE; ++x) {
            // The same place that the running pointer reaches in BM_GetUVData: cell (2, 1) starts
            // at float (257 + 2) * 8 = 2072.
            float* p = &table[(static_cast<std::size_t>(y) * SIDE + x) * 8];
            atlas.getUVData(x, y, p, p + 4, false);
        }
    std::vector<float> out(table.size());
    for (auto _ : state) {
        for (std::size_t cell = 0; cell < table.size(); cell += 8) {
            // This barrier in each cell keeps the compiler from joining the 32-byte copies into
            // one block copy, which would not be comparable with a call per cell.
            benchmark::DoNotOptimize(&table[cell]);
            std::memcpy(&out[cell], &table[cell], 8 * sizeof(float));
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_CopyUVBaseline)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(argc, argv, [](const RatioReporter& reporter) {
        // The /repeats:9 suffix comes from Repetitions(9) and must change with it.
        reporter.printTimeRatio("BM_GetUVData/repeats:9", "BM_CopyUVBaseline/repeats:9", 4.0);
    });
}
