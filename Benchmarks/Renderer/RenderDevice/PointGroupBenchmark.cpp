// Point-group vertex generation and ribbon tessellation. Quads for 100,000 points through the
// specialised loops against one generic loop that tests every case for every point (goal: the
// specialised loops at least 2 times faster), and a 1,000-point line drawn with subdivision level 3
// against the same line unsubdivided, on a recording render core; after the run the program prints
// the ratio and the time per input point of each line.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Benchmarks/Support/RatioReporter.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/LineRenderers.h"
#include "Renderer/YY3D2/Common/renderdevice/PointGroup.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Tests/Support/RecordingBackend.h"

namespace {

constexpr int32_t POINT_COUNT = 100000;
constexpr int32_t LINE_POINTS = 1000;

struct PointData {
    std::vector<Vector3> positions;
    std::vector<float> sizes;
    std::vector<uint8_t> orientations;
    PointData()
    {
        // A fixed seed and unsigned arithmetic that wraps at 32 bits give the same points in every
        // run.
        uint32_t seed = 777;
        for (int32_t i = 0; i < POINT_COUNT; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // The top four bits give 0 to 15, so z runs from -10 down to -25. The top three bits
            // below give sizes from 0.5 to 7.5, and bits 8 to 15 give an orientation from 0 to
            // 255.
            positions.emplace_back(float(i % 300), float(i / 300), -10.0f - float(seed >> 28));
            sizes.push_back(0.5f + float(seed >> 29));
            orientations.push_back(uint8_t(seed >> 8));
        }
    }
};

// Built on the first call and then shared, so both quad benchmarks read identical input. Generate
// calls it before its timed loop, which keeps the construction out of the measurement.
const PointData& Points()
{
    static const PointData data;
    return data;
}

// perPoint = true selects the generic loop and false the specialised ones; everything else is the
// same for both.
void Generate(benchmark::State& state, bool perPoint)
{
    RecordingBackend backend;
    RenderDevice::Set_Render_Backend(&backend);
    PointGroupClass::Init();
    PointGroupClass group;
    group.Set_Point_Mode(PointGroupClass::POINT_MODE_QUADS);
    group.Set_Billboard(true);
    // Holds bare pointers into the shared static data, which outlives the group.
    PointGroupClass::PointArrays points;
    points.positions = Points().positions.data();
    points.sizes = Points().sizes.data();
    points.orientations = Points().orientations.data();
    points.count = points.positionCount = POINT_COUNT;
    const Matrix4x4 view;
    for (auto _ : state) {
        const PointGroupClass::GeneratedVertices vertices = group.Update_Arrays(points, view, perPoint);
        benchmark::DoNotOptimize(vertices.positions);
        // Makes the compiler treat the generated vertices as read, so it can't drop the writes
        // that are being measured.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * POINT_COUNT);
    PointGroupClass::Shutdown();
    RenderDevice::Set_Render_Backend(nullptr);
}

void BM_QuadsSpecialised(benchmark::State& state)
{
    Generate(state, false);
}
void BM_QuadsPerPoint(benchmark::State& state)
{
    Generate(state, true);
}

void Draw_Line(benchmark::State& state, uint32_t level)
{
    RecordingBackend backend;
    RenderDevice::Set_Render_Backend(&backend);
    std::vector<Vector3> points;
    // A shallow zigzag: x grows by 0.1 a point up to 99.9, while y climbs from 0 to 0.3 and drops
    // back every seven points.
    for (int32_t i = 0; i < LINE_POINTS; ++i)
        points.emplace_back(float(i) * 0.1f, float(i % 7) * 0.05f, -30.0f);
    LineStripRendererClass line;
    line.Set_Shader(ShaderClass(0x0008441B));
    line.Set_Width(0.2f);
    line.Set_Noise_Amplitude(0.05f);
    line.Set_Subdivision_Level(level);
    CameraClass camera;
    RenderInfoClass info(camera);
    const SphereClass sphere(Vector3(0.0f, 0.0f, -30.0f), 60.0f);
    for (auto _ : state) {
        // Both dynamic buffers are reset before each drawing, so that one pass does not carry on
        // from where the last one stopped.
        DynamicVBAccessClass::Reset(true);
        DynamicIBAccessClass::Reset(true);
        line.Render(info, Matrix3D(), LINE_POINTS, points.data(), sphere);
        backend.Clear_Calls();
    }
    // Counts input points, not the points subdivision adds, so the two lines can be compared
    // directly.
    state.SetItemsProcessed(state.iterations() * LINE_POINTS);
    // The dynamic buffers are given up while the backend is still installed.
    DynamicVBAccessClass::Deinit();
    DynamicIBAccessClass::Deinit();
    RenderDevice::Set_Render_Backend(nullptr);
}

void BM_LineSubdivided(benchmark::State& state)
{
    Draw_Line(state, 3);
}
void BM_LinePlain(benchmark::State& state)
{
    Draw_Line(state, 0);
}

// The unit matters for the lines: main prints their times as microseconds without converting them.
BENCHMARK(BM_QuadsSpecialised)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuadsPerPoint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineSubdivided)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinePlain)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(argc, argv, [](const RatioReporter& reporter) {
        reporter.printTimeRatio("BM_QuadsSpecialised", "BM_QuadsPerPoint", 0.5);
        for (const char* name : {"BM_LineSubdivided", "BM_LinePlain"}) {
            const double time = reporter.realTime(name);
            // A time of zero means no result to print. Otherwise 2,000 us for the 1,000 points
            // prints as 2.000 us per point.
            if (time > 0.0)
                std::printf("%s: %.3f us per input point\n", name, time / LINE_POINTS);
        }
    });
}
