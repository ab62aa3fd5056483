// The terrain render object's ray cast: 1,000 pick rays (from a camera height of 300 down through
// random ground points of a 128 x 128-cell rolling height field) through Cast_Ray, which narrows the
// search to the cells and height range the ray passes, against the same rays tested against every
// triangle of the field in the same row-then-column order. Before the runs both answers are compared
// ray by ray (the benchmark stops when one differs). The time ratio is printed after the runs;
// goal: Cast_Ray at least 20 x faster.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "Benchmarks/Support/RatioReporter.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "Tests/Support/TerrainRayBruteForce.h"

namespace {

constexpr int RAYS = 1000;
constexpr int32_t SIDE = 128;

struct RayWorld {
    std::unique_ptr<WorldHeightMap> map = std::make_unique<WorldHeightMap>(SIDE, SIDE, 4);
    HeightMapRenderObjClass* terrain = new HeightMapRenderObjClass();
    std::vector<LineSegmentClass> rays;

    RayWorld()
    {
        for (int32_t j = 0; j < SIDE; ++j)
            for (int32_t i = 0; i < SIDE; ++i)
                map->setRawHeight(i, j, static_cast<uint8_t>(60.0 + 50.0 * std::sin(i * 0.21) * std::cos(j * 0.17)));
        terrain->attachHeightMap(SIDE, SIDE, map.get(), nullptr, true);
        std::mt19937 random(189);
        std::uniform_real_distribution<float> ground(0.0f, (SIDE - 8) * 10.0f);
        std::uniform_real_distribution<float> offset(-400.0f, 400.0f);
        for (int n = 0; n < RAYS; ++n) {
            const Vector3 target(ground(random), ground(random), 0.0f);
            const Vector3 eye(target.X + offset(random) * 0.5f, target.Y - 300.0f, 300.0f);
            // Long enough to reach below the lowest ground, as a pick ray does.
            rays.emplace_back(eye, eye + (target - eye) * 1.2f);
        }
    }
    ~RayWorld() { terrain->Release_Ref(); }
};

RayWorld& world()
{
    static RayWorld shared;
    return shared;
}

void BM_TerrainCastRay(benchmark::State& state)
{
    RayWorld& w = world();
    int hits = 0;
    for (auto _ : state)
        for (const LineSegmentClass& ray : w.rays) {
            CollisionResult result;
            RayCollisionQuery query(ray, &result);
            hits += w.terrain->Cast_Ray(query) ? 1 : 0;
            benchmark::DoNotOptimize(result.Fraction);
        }
    state.counters["rays"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * RAYS, benchmark::Counter::kIsRate);
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TerrainCastRay)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_BruteForceTriangles(benchmark::State& state)
{
    RayWorld& w = world();
    int hits = 0;
    for (auto _ : state)
        for (const LineSegmentClass& ray : w.rays) {
            CollisionResult result;
            hits += Tests::bruteForceTerrainRay(*w.map, ray, result) ? 1 : 0;
            benchmark::DoNotOptimize(result.Fraction);
        }
    state.counters["rays"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * RAYS, benchmark::Counter::kIsRate);
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BruteForceTriangles)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Both ways give the same first hit for every ray.
bool answersAgree()
{
    RayWorld& w = world();
    int hits = 0;
    for (const LineSegmentClass& ray : w.rays) {
        CollisionResult fast;
        RayCollisionQuery query(ray, &fast);
        CollisionResult slow;
        const bool a = w.terrain->Cast_Ray(query);
        const bool b = Tests::bruteForceTerrainRay(*w.map, ray, slow);
        if (a != b || (a && std::fabs(fast.Fraction - slow.Fraction) > 1e-5f))
            return false;
        hits += a ? 1 : 0;
    }
    std::printf("answers: %d rays, %d hits, every one equal to the brute-force loop\n", RAYS, hits);
    return hits > RAYS / 2;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!answersAgree()) {
        std::fprintf(stderr, "Cast_Ray and the brute-force loop disagree\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRateRatio("BM_TerrainCastRay/repeats:5", "BM_BruteForceTriangles/iterations:2/repeats:3", "rays",
                            20.0);
    benchmark::Shutdown();
    return 0;
}
