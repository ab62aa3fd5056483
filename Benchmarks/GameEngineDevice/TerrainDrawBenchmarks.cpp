// The terrain's per-frame lighting and its tessellation mask, on the recording render back end:
// - a whole terrain frame of a 257 x 257 window over a 300 x 300 map in CPU lighting mode, as the
//   game makes it while the view pans: the camera tracking (the window's height range, the rows
//   and columns that scroll in rebuilt and statically lit), the frame update and the draw, with 20
//   dynamic lights of radius 40 moving over the window, against the same frame with no dynamic
//   light. Goal: at most 8 times.
// - 31 mask updates of a 512 x 512 map with 200 scorch marks where the 31st only hashes the
//   unchanged features, against 31 updates whose 31st restamps the mask (one scorch moved).
//   Goal: at most 0.1.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "Benchmarks/Support/RatioReporter.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTessellationMask.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDynamicLight.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScene.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Tests/Support/RecordingBackend.h"

namespace {

constexpr int32_t SIDE = 300;
constexpr int32_t WINDOW = 257;
constexpr int LIGHTS = 20;

struct LitWorld {
    GlobalData global;
    RecordingBackend backend;
    std::unique_ptr<WorldHeightMap> map = std::make_unique<WorldHeightMap>(SIDE, SIDE, 4);
    RTS3DScene* scene = nullptr;
    HeightMapRenderObjClass* terrain = nullptr;
    CameraClass* camera = nullptr;
    std::vector<Y3DDynamicLight*> lights;
    int frame = 0;

    LitWorld()
    {
        TheWritableGlobalData = &global;
        RenderDevice::Set_Render_Backend(&backend);
        for (int32_t y = 0; y < SIDE; ++y)
            for (int32_t x = 0; x < SIDE; ++x)
                map->setRawHeight(x, y, static_cast<uint8_t>((7 * x + 3 * y) % 256));
        map->setDrawSize(WINDOW, WINDOW);
        scene = new RTS3DScene();
        terrain = new HeightMapRenderObjClass();
        terrain->attachHeightMap(WINDOW, WINDOW, map.get(), nullptr, true);
        scene->Add_Render_Object(terrain);
        camera = new CameraClass();
        Matrix3D placement;
        placement.Set_Translation(Vector3(1280.0f, 1280.0f, 3000.0f));
        camera->Set_Transform(placement);
        camera->Set_View_Plane(Vector2(-0.5f, -0.5f), Vector2(0.5f, 0.5f));
        camera->Set_Clip_Planes(1.0f, 10000.0f);
    }
    ~LitWorld()
    {
        camera->Release_Ref();
        scene->Remove_Render_Object(terrain);
        terrain->Release_Ref();
        scene->Release_Ref();
        RenderDevice::Set_Render_Backend(nullptr);
    }
    void setLights(bool on)
    {
        while (on && static_cast<int>(lights.size()) < LIGHTS) {
            Y3DDynamicLight* light = scene->acquireDynamicLight();
            light->Set_Far_Attenuation_Range(10.0f, 40.0f);
            light->Set_Diffuse(Vector3(1.0f, 0.5f, 0.2f));
            lights.push_back(light);
        }
        for (Y3DDynamicLight* light : lights)
            light->setEnabled(on);
    }
    void drawFrame()
    {
        ++frame;
        // The view pans 20 cells either way and back, so the window scrolls now and then.
        Matrix3D view;
        view.Set_Translation(Vector3(1280.0f + 200.0f * std::sin(0.02f * static_cast<float>(frame)), 1280.0f, 3000.0f));
        camera->Set_Transform(view);
        terrain->trackCamera(camera, nullptr);
        for (size_t i = 0; i < lights.size(); ++i) {
            const float t = 0.05f * static_cast<float>(frame) + static_cast<float>(i);
            Matrix3D placement;
            placement.Set_Translation(
                Vector3(1280.0f + 900.0f * std::cos(t), 1280.0f + 900.0f * std::sin(1.3f * t), 30.0f));
            lights[i]->Set_Transform(placement);
        }
        terrain->On_Frame_Update();
        RenderInfoClass info(*camera);
        terrain->Render(info);
        backend.Clear_Calls();
    }
};

LitWorld& litWorld()
{
    static LitWorld shared;
    return shared;
}

void BM_FrameNoDynamicLight(benchmark::State& state)
{
    LitWorld& w = litWorld();
    w.setLights(false);
    w.drawFrame();
    for (auto _ : state)
        w.drawFrame();
}
BENCHMARK(BM_FrameNoDynamicLight)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FrameTwentyMovingLights(benchmark::State& state)
{
    LitWorld& w = litWorld();
    w.setLights(true);
    for (auto _ : state)
        w.drawFrame();
    state.counters["collected"] = static_cast<double>(w.terrain->collectedLights().size());
    w.setLights(false);
}
BENCHMARK(BM_FrameTwentyMovingLights)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

struct MaskWorld {
    RecordingBackend backend;
    WorldHeightMap map{512, 512, 4};
    TerrainTessellationMask mask;
    std::vector<float> scorches;
    MaskWorld()
    {
        RenderDevice::Set_Render_Backend(&backend);
        for (int i = 0; i < 200; ++i) {
            scorches.push_back(static_cast<float>((i * 97) % 5000));
            scorches.push_back(static_cast<float>((i * 61) % 5000));
            scorches.push_back(20.0f + static_cast<float>(i % 30));
        }
        mask.update(&map, scorches.data(), 200);
    }
    // 31 updates: the last evaluates the features.
    void cycle(bool moved)
    {
        if (moved)
            scorches[0] = scorches[0] > 2500.0f ? 1000.0f : 4000.0f;
        for (int i = 0; i < 31; ++i)
            mask.update(&map, scorches.data(), 200);
        backend.Clear_Calls();
        backend.masksUploaded.clear();
    }
};

MaskWorld& maskWorld()
{
    static MaskWorld shared;
    return shared;
}

void BM_MaskHashOnly(benchmark::State& state)
{
    MaskWorld& w = maskWorld();
    for (auto _ : state)
        w.cycle(false);
}
BENCHMARK(BM_MaskHashOnly)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_MaskRestamp(benchmark::State& state)
{
    MaskWorld& w = maskWorld();
    for (auto _ : state)
        w.cycle(true);
}
BENCHMARK(BM_MaskRestamp)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTimeRatio("BM_FrameTwentyMovingLights/repeats:5", "BM_FrameNoDynamicLight/repeats:5", 8.0);
    reporter.printTimeRatio("BM_MaskHashOnly/repeats:5", "BM_MaskRestamp/repeats:5", 0.1);
    benchmark::Shutdown();
    return 0;
}
