// The device view's ground pick: 50 calls of screenToTerrain over 40 pixels it has seen before
// (answered by its cache, which keeps at most 40 pixels untrimmed: a rotation over more distinct
// pixels drops the oldest ten before each look and never hits) against 50 ray casts of the same
// pixels into a height field (the pick ray and the terrain
// object's ray test, as screenToTerrain does without the cache). The terrain stand-in walks the ray
// over a 128 x 128-cell height field in steps of a quarter cell, about the work of the terrain
// render object's narrowed cell search. The time ratio is printed after the runs; goal: the cached
// path at least 10 x faster.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "BaseLib/LineSeg.h"
#include "Benchmarks/Support/RatioReporter.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DView.h"
#include "Renderer/YY3D2/Common/renderdevice/CollisionQueries.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Tests/GameEngineDevice/Y3DDevice/SceneFixture.h"

namespace {

constexpr int PIXELS = 50;
constexpr int DISTINCT_PIXELS = 40;

// Rolling ground of 128 x 128 cells of 10 units; a ray hits where it first dips under it.
class HeightFieldObject : public RenderObjClass {
public:
    RenderObjClass* Clone() const override { return new HeightFieldObject(); }
    void Render(RenderInfoClass&) override {}
    bool Cast_Ray(RayCollisionQuery& query) override
    {
        const Vector3 start = query.Ray.Get_P0();
        const Vector3 move = query.Ray.Get_DP();
        const float length = query.Ray.Get_Length();
        const int steps = static_cast<int>(length / 2.5f) + 1;
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            const Vector3 at = start + move * t;
            if (at.Z <= heightAt(at.X, at.Y)) {
                if (t >= query.Result->Fraction)
                    return false;
                query.Result->Fraction = t;
                return true;
            }
        }
        return false;
    }
    HeightFieldObject()
    {
        for (int i = 0; i < CELLS; ++i)
            for (int j = 0; j < CELLS; ++j)
                heights[i][j] =
                    20.0f + 15.0f * std::sin(static_cast<float>(i) * 0.3f) * std::cos(static_cast<float>(j) * 0.2f);
    }
    float heightAt(float x, float y) const
    {
        const float cx = std::clamp(x / 10.0f, 0.0f, 127.0f);
        const float cy = std::clamp(y / 10.0f, 0.0f, 127.0f);
        const int ix = std::min(static_cast<int>(cx), 126);
        const int iy = std::min(static_cast<int>(cy), 126);
        const float fx = cx - static_cast<float>(ix);
        const float fy = cy - static_cast<float>(iy);
        const auto h = [this](int i, int j) { return heights[i][j]; };
        const float low = h(ix, iy) + (h(ix + 1, iy) - h(ix, iy)) * fx;
        const float high = h(ix, iy + 1) + (h(ix + 1, iy + 1) - h(ix, iy + 1)) * fx;
        return low + (high - low) * fy;
    }

    static constexpr int CELLS = 128;

protected:
    ~HeightFieldObject() override = default;

private:
    float heights[CELLS][CELLS];
};

struct PickWorld {
    Tests::SceneDataScope scope;
    HeightFieldObject* terrain = new HeightFieldObject();
    Y3DView view;
    PixelPoint pixels[PIXELS];

    PickWorld()
    {
        scope.data->cameraPitch = 37.5f;
        scope.data->cameraHeight = 310.0f;
        view.setTerrainObject(terrain);
        view.init();
        view.setWidth(800);
        view.setHeight(600);
        view.updatePivotHeight();
        view.lookAt({640.0f, 640.0f, 0.0f});
        for (int i = 0; i < PIXELS; ++i)
            pixels[i] = {40 + (i % DISTINCT_PIXELS % 10) * 75, 40 + (i % DISTINCT_PIXELS / 10) * 140};
    }
    ~PickWorld() { terrain->Release_Ref(); }
};

void BM_CachedGroundPicks(benchmark::State& state)
{
    PickWorld world;
    Coord3D ground;
    for (const PixelPoint& pixel : world.pixels)
        world.view.screenToTerrain(&pixel, &ground);
    for (auto _ : state)
        for (const PixelPoint& pixel : world.pixels) {
            world.view.screenToTerrain(&pixel, &ground);
            benchmark::DoNotOptimize(ground);
        }
    state.counters["picks"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * PIXELS, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CachedGroundPicks)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_UncachedGroundRays(benchmark::State& state)
{
    PickWorld world;
    int hits = 0;
    for (auto _ : state)
        for (const PixelPoint& pixel : world.pixels) {
            Vector3 start;
            Vector3 end;
            world.view.getPickRay(pixel, start, end);
            CollisionResult result;
            RayCollisionQuery query(LineSegmentClass(start, end), &result);
            hits += world.terrain->Cast_Ray(query) ? 1 : 0;
            benchmark::DoNotOptimize(result.Fraction);
        }
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.counters["picks"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * PIXELS, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UncachedGroundRays)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRateRatio("BM_CachedGroundPicks/repeats:5", "BM_UncachedGroundRays/repeats:5", "picks", 10.0);
    benchmark::Shutdown();
    return 0;
}
