// The standing-water geometry of one 50 x 50-cell lake quad (4,000 units a side) drawn with three
// feather layers against the same quad without feathering: per layer the vertices (bilinear
// positions, ripple and texture coordinates) and the cell indices. The time ratio is printed after
// the runs; goal: feathered at most 4 x the plain quad.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "Benchmarks/Support/RatioReporter.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterAreas.h"

namespace {

const WaterAreas::Quad LAKE{
    {{4000.0f, 4000.0f, 10.0f}, {4000.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 10.0f}, {0.0f, 4000.0f, 10.0f}}};

void buildLake(benchmark::State& state, int32_t featherWater)
{
    int32_t nU = 0, nV = 0;
    WaterAreas::standingWaterCells(LAKE, nU, nV);
    float phase = 0.0f;
    for (auto _ : state) {
        const int32_t layers = WaterAreas::featherLayers(featherWater);
        for (const WaterAreas::Quad& quad : WaterAreas::featherStack(LAKE, layers)) {
            const auto vertices = WaterAreas::standingWaterVertices(quad, nU, nV, 0x506070u, 0xC0u, layers, phase);
            const auto indices = WaterAreas::standingWaterIndices(nU, nV);
            benchmark::DoNotOptimize(vertices.data());
            benchmark::DoNotOptimize(indices.data());
        }
        phase += 0.002f;
    }
    state.counters["cells"] = static_cast<double>(nU * nV);
}

void BM_LakeFeathered(benchmark::State& state)
{
    buildLake(state, 3);
}
BENCHMARK(BM_LakeFeathered)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LakePlain(benchmark::State& state)
{
    buildLake(state, 0);
}
BENCHMARK(BM_LakePlain)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTimeRatio("BM_LakeFeathered/repeats:5", "BM_LakePlain/repeats:5", 4.0);
    benchmark::Shutdown();
    return 0;
}
