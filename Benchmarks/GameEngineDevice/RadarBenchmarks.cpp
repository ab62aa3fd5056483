// The radar's terrain picture of a 256 x 256-cell map (2,560 world units a side: hills, a lake over
// a quarter of it) against a loop that only classifies the same 16,384 radar points (bridge and
// water queries of the terrain logic). The time ratio is printed after the runs; goal: building the
// picture at most 3 x the classification alone.

#include <benchmark/benchmark.h>

#include <cmath>

#include "Benchmarks/Support/RatioReporter.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DRadar.h"

namespace {

constexpr float MAP_SIZE = 2560.0f;

class HillsAndLake final : public TerrainLogic {
public:
    float getGroundHeight(float x, float y, Coord3D* normal) const override
    {
        if (normal != nullptr)
            *normal = Coord3D{0.0f, 0.0f, 1.0f};
        return 40.0f + 30.0f * std::sin(x * 0.01f) * std::cos(y * 0.013f);
    }
    bool isUnderwater(float x, float y, float* waterZ, float* groundZ) const override
    {
        const float ground = getGroundHeight(x, y, nullptr);
        if (groundZ != nullptr)
            *groundZ = ground;
        const bool lake = x > MAP_SIZE * 0.5f && y > MAP_SIZE * 0.5f;
        if (waterZ != nullptr)
            *waterZ = lake ? 60.0f : 0.0f;
        return lake && ground < 60.0f;
    }
    void getExtent(Region3D& extent) const override
    {
        extent = Region3D{{0.0f, 0.0f, 0.0f}, {MAP_SIZE, MAP_SIZE, 100.0f}};
    }
};

HillsAndLake& terrain()
{
    static HillsAndLake map;
    return map;
}

void BM_RadarTerrainTexture(benchmark::State& state)
{
    Y3DRadar radar;
    radar.newMap(&terrain());
    for (auto _ : state) {
        radar.buildTerrainTexture(&terrain());
        benchmark::DoNotOptimize(radar.terrainPicture().data());
    }
    state.counters["texels"] = static_cast<double>(Y3DRadar::TEXTURE_SIZE * Y3DRadar::TEXTURE_SIZE);
}
BENCHMARK(BM_RadarTerrainTexture)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ClassifyRadarPoints(benchmark::State& state)
{
    const float cell = MAP_SIZE / static_cast<float>(Y3DRadar::TEXTURE_SIZE);
    for (auto _ : state) {
        int32_t kinds = 0;
        for (int32_t y = 0; y < Y3DRadar::TEXTURE_SIZE; ++y)
            for (int32_t x = 0; x < Y3DRadar::TEXTURE_SIZE; ++x) {
                const Coord3D point{static_cast<float>(x) * cell, static_cast<float>(y) * cell, 0.0f};
                float water = 0.0f;
                if (terrain().findBridgeAt(point) != nullptr)
                    kinds += 2;
                else if (terrain().isUnderwater(point.x, point.y, &water, nullptr))
                    kinds += 1;
            }
        benchmark::DoNotOptimize(kinds);
    }
}
BENCHMARK(BM_ClassifyRadarPoints)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(argc, argv, [](const RatioReporter& reporter) {
        reporter.printTimeRatio("BM_RadarTerrainTexture/repeats:5", "BM_ClassifyRadarPoints/repeats:5", 3.0);
    });
}
