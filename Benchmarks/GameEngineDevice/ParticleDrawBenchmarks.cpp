// The particle pass of a frame: 100 systems of 512 visible particles each go through doParticles on
// the instanced path (one 24-byte record a particle, one instanced draw a system) and on the
// point-group path (camera-space quads built on the processor), both on the recording render back
// end. The sorting list the blended sprites go to is flushed after each pass, outside the timing. The time ratio is printed after the runs; goal: the instanced path at least 2 x faster (the
// point-group path at least 2 x the instanced path's time). Each frame's recorded device calls are
// dropped after it, as a back end consumes its command stream.

#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/Support/RatioReporter.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameClient/System/ParticleSystem.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DParticleSystemManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/PointGroup.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/SortingRenderer.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Tests/Support/RecordingBackend.h"

namespace {

constexpr int SYSTEM_COUNT = 100;
constexpr int PARTICLES_PER_SYSTEM = 512;

struct World {
    RecordingBackend backend;
    CameraClass* camera = new CameraClass();
    Y3DParticleSystemManager manager;

    explicit World(bool instanced)
    {
        seedRandom(7);
        RenderDevice::Set_Render_Backend(&backend);
        // Without instanced particles in the render core the point group builds its quads itself.
        backend.particleInstancing = instanced;
        PointGroupClass::Init();
        manager.init();
        manager.setInstancingAllowed(instanced);
        ParticleSystemTemplate* shape = manager.newTemplate("BenchSparks");
        shape->particleType = 1;
        shape->shader = PARTICLE_SHADER_ADDITIVE;
        shape->particleName = "BenchSpark.tga";
        for (int s = 0; s < SYSTEM_COUNT; ++s) {
            ParticleSystem* system = manager.createSystem(shape, false);
            for (int i = 0; i < PARTICLES_PER_SYSTEM; ++i) {
                ParticleInfo info;
                info.position = Coord3D{float(i % 32) - 16.0f, float(i / 32) - 8.0f, -50.0f - float(s)};
                info.size = 0.5f;
                info.lifetime = 1000;
                system->createParticle(info, PARTICLE_PRIORITY_CONSTANT, true);
            }
        }
    }
    ~World()
    {
        manager.reset();
        manager.releaseRenderData();
        PointGroupClass::Shutdown();
        // The shared dynamic buffers belong to this back end.
        DynamicVBAccessClass::Deinit();
        DynamicIBAccessClass::Deinit();
        camera->Release_Ref();
        RenderDevice::Set_Render_Backend(nullptr);
    }
    void frame()
    {
        RenderInfoClass info(*camera);
        manager.queueParticleRender();
        manager.doParticles(info);
    }
    // The scene flushes the sorting list after the particle pass; not part of the pass measured.
    void endFrame()
    {
        SortingRendererClass::Flush();
        backend.Clear_Calls();
    }
};

void run(benchmark::State& state, bool instanced)
{
    World world(instanced);
    for (auto _ : state) {
        world.frame();
        state.PauseTiming();
        world.endFrame();
        state.ResumeTiming();
    }
    state.counters["drawn"] = world.manager.onScreenParticleCount();
}

void BM_InstancedParticles(benchmark::State& state)
{
    run(state, true);
}
void BM_PointGroupParticles(benchmark::State& state)
{
    run(state, false);
}
BENCHMARK(BM_InstancedParticles)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PointGroupParticles)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Instanced at most half the point-group path's time.
    reporter.printTimeRatio("BM_InstancedParticles/repeats:5", "BM_PointGroupParticles/repeats:5", 0.5);
    benchmark::Shutdown();
    return 0;
}
