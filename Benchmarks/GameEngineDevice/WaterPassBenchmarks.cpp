// The sea plane of a 20,000-unit sea seen from a game camera: the frustum clip and the tiles of the
// visible part drawn (on the recording render back end) against drawing all 1,296 tiles of the sea
// unclipped; goal: clipped at most 0.25 x unclipped. And the time step of 2,000 shore-wave tracks
// against an empty step, with the time per track printed.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "BaseLib/Matrix4x4.h"
#include "Benchmarks/Support/RatioReporter.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/ShoreWaves.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterRenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Tests/Support/RecordingBackend.h"

namespace {

constexpr float SEA = 20000.0f;

// The constructor body installs the backend and the global data before it makes the water object,
// so creation and initWater run with both in place. The backend and global members are declared
// above the pointer and outlive the destructor body.
struct SeaScene {
    SeaScene()
    {
        RenderDevice::Set_Render_Backend(&backend);
        TheWritableGlobalData = &global;
        water = new WaterRenderObjClass();
        water->initWater(0.0f, SEA, SEA, nullptr, 2);
        // A game camera 400 units up, tilted toward +y over the middle of the sea.
        const float c = 0.8f, s = 0.6f;
        // The rows give a camera at (10000, 9000, 400) turned about the x axis; 0.8 and 0.6 keep
        // the rotation at unit length, as 0.64 + 0.36 = 1. It looks along (0, 0.6, -0.8), so the
        // middle of the view meets height 0 after 400 / 0.8 = 500 units, at y = 9300.
        camera.Set_Transform(Matrix3D(Vector4(1, 0, 0, 10000), Vector4(0, c, -s, 9000), Vector4(0, s, c, 400)));
        camera.Set_View_Plane(0.9f);
        camera.Set_Clip_Planes(1.0f, 6000.0f);
    }
    ~SeaScene()
    {
        // The water object goes first, while the backend and the global data are still set. The
        // two global pointers are then cleared before the members they point to are destroyed.
        water->Release_Ref();
        TheWritableGlobalData = nullptr;
        RenderDevice::Set_Render_Backend(nullptr);
    }
    RecordingBackend backend;
    GlobalData global;
    WaterRenderObjClass* water = nullptr;
    CameraClass camera;
};

void BM_SeaClippedAndTiled(benchmark::State& state)
{
    SeaScene scene;
    RenderInfoClass info(scene.camera);
    for (auto _ : state) {
        scene.water->drawSeaPlane(info);
        // Without this the list of recorded calls would grow with every iteration. The unclipped
        // benchmark clears it inside its loop too, so both sides pay for it.
        scene.backend.calls.clear();
    }
    // Read after the loop: the camera stands still, so the last draw's tiles stand for those of
    // each iteration.
    state.counters["tiles"] = static_cast<double>(scene.water->lastSeaTiles().size());
}
BENCHMARK(BM_SeaClippedAndTiled)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SeaAllTilesUnclipped(benchmark::State& state)
{
    SeaScene scene;
    // The tile list and the view-projection matrix are made once, before the timing; the loop pays
    // only for the placement, constants and draw of each tile.
    const auto tiles = WaterRenderObjClass::seaTiles(SEA / 2.0f, SEA / 2.0f, SEA / 2.0f, SEA / 2.0f);
    const Matrix4x4 viewProjection =
        scene.camera.Get_Device_Projection_Matrix() * Matrix4x4(scene.camera.Get_View_Matrix());
    for (auto _ : state) {
        for (const WaterRenderObjClass::SeaTile& tile : tiles) {
            // The placement applies first and the view-projection second. The result goes up as
            // four constants from register 2, before the draw that is to use it.
            const Matrix4x4 clip = viewProjection * WaterRenderObjClass::seaTilePlacement(tile);
            RenderDevice::Set_Vertex_Shader_Constants(2, &clip[0].X, 4);
            RenderDevice::Draw_Strip(0, 444, 0, 225);
        }
        scene.backend.calls.clear();
    }
    state.counters["tiles"] = static_cast<double>(tiles.size());
}
BENCHMARK(BM_SeaAllTilesUnclipped)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// With tracks at 0 the same loop runs over a manager that was given no tracks, which shows the
// fixed cost of a step.
void stepTracks(benchmark::State& state, int32_t tracks)
{
    RecordingBackend backend;
    RenderDevice::Set_Render_Backend(&backend);
    {
        // The inner scope destroys the manager and its tracks before the backend is taken away
        // below.
        ShoreWaveManager waves;
        waves.init();
        // The five wave types take turns, so 2,000 requests ask for 400 of each. A request that
        // gets no track is passed over, and the "tracks" counter shows how many are active after
        // the run.
        for (int32_t i = 0; i < tracks; ++i)
            if (WaterTracksObj* track = waves.allocateTrack(i % 5); track != nullptr)
                track->init(SHORE_WAVE_TYPES[i % 5].stopDistance, SHORE_WAVE_TYPES[i % 5].frontWidth,
                            {static_cast<float>(i), 0.0f}, {static_cast<float>(i), 100.0f}, "other.tga", 0);
        for (auto _ : state) {
            waves.advance(waves.frameStep(1.0f));
            benchmark::DoNotOptimize(waves.firstActive());
        }
        state.counters["tracks"] = static_cast<double>(waves.activeCount());
        // The inverted rate is time divided by (tracks x iterations): a step of 20 microseconds
        // over 2,000 tracks reads as 10 ns. Zero tracks would have no meaningful inverse, so the
        // empty run leaves the counter out.
        if (tracks > 0)
            state.counters["per track"] =
                benchmark::Counter(static_cast<double>(tracks),
                                   benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
    RenderDevice::Set_Render_Backend(nullptr);
}

void BM_ShoreWaveStep2000(benchmark::State& state)
{
    stepTracks(state, 2000);
}
BENCHMARK(BM_ShoreWaveStep2000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ShoreWaveStepEmpty(benchmark::State& state)
{
    stepTracks(state, 0);
}
BENCHMARK(BM_ShoreWaveStepEmpty)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered ones with the suffix that Repetitions(5) adds; a change
    // of the repetitions has to be made here as well.
    reporter.printTimeRatio("BM_SeaClippedAndTiled/repeats:5", "BM_SeaAllTilesUnclipped/repeats:5", 0.25);
    benchmark::Shutdown();
    return 0;
}
