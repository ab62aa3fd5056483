// The replay of 2,000 shadow casters of 20 geometries (runs of 100 equal casters, each with its own
// world matrix) into the shadow map on the CPU fake back end, with the instance stream and without it
// (its upload refused), in one run. The counters give the draw calls and CPU time of both and their
// ratios: with the stream the replay is meant to issue at most a twentieth of the draw calls in at
// most half the time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "BaseLib/Matrix4x4.h"
#include "Benchmarks/Renderer/YY3D2/Common/FakeCoreBenchmark.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreRecords.h"
#include "Renderer/YY3D2/Common/ShaderRecords.h"
#include "Tests/Renderer/YY3D2/Common/ShadowCamera.h"
#include "Tests/Support/MemoryFileClass.h"

namespace {

constexpr int GEOMETRIES = 20;
constexpr int RUN = 100;

// Seconds for one replay and the draw calls it issued.
double Replay(RenderCore* core, bool instanced, uint64_t* drawCalls)
{
    FakeGpu::Device& gpu = *FakeGpu::The_Output().Current();
    gpu.calls.clear();
    gpu.failMapByteWidth = instanced ? 0 : SHADOW_INSTANCE_BYTES;
    const auto start = std::chrono::steady_clock::now();
    core->Render_Shadow_Map();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    *drawCalls = gpu.Calls_Named("DrawIndexed").size() + gpu.Calls_Named("DrawIndexedInstanced").size();
    gpu.calls.clear();
    gpu.failMapByteWidth = 0;
    return seconds;
}

void ReplayWithAndWithoutInstances(benchmark::State& state)
{
    Tests::MemoryFileFactoryClass files;
    for (const char* file : {"ffp.vs.hlsl", "ffp.ps.hlsl", "fullscreen.vs.hlsl", "shadow.vs.hlsl", "shadow.ps.hlsl",
                             "shadowmask.ps.hlsl"}) {
        files.Add(std::string("shaders\\sm4\\") + file, "// shader\n");
    }
    FakeDisplayServices display;
    EffectSettings effects;
    effects.flags = EFFECT_SHADOW_MAP;
    RenderCore* core = Start_Fake_Core(state, display, &effects);
    if (core == nullptr)
        return;
    const YY3DVertexElement elements[] = {{0, 0, YY3D_DECLTYPE_FLOAT3, 0, YY3D_DECLUSAGE_POSITION, 0},
                                          {0xFF, 0, YY3D_DECLTYPE_UNUSED, 0, 0, 0}};
    CoreVertexDeclaration* declaration = nullptr;
    core->Create_Vertex_Declaration(elements, &declaration);
    core->Set_Vertex_Declaration(declaration);
    CoreBuffer* vertices = nullptr;
    CoreBuffer* indices = nullptr;
    core->Create_Vertex_Buffer(12 * 4 * GEOMETRIES, 0, 0, 0, &vertices);
    core->Create_Index_Buffer(2 * 6 * GEOMETRIES, 0, 101, 0, &indices);
    core->Set_Vertex_Buffer(0, vertices, 0, 12);
    core->Set_Index_Buffer(indices);

    ShadowLightDesc light = {{-1.0f, -0.5f, 2.0f}, {1.0f, 1.0f, 1.0f}, 0.0f, 20.0f, {}, {}};
    Matrix4x4 view, projection;
    ShadowCamera::Look_At_Origin(0.0f, -300.0f, 400.0f, 1000.0f, &view, &projection);
    core->Set_Transform(2, view);
    core->Set_Transform(3, projection);
    std::memcpy(light.view, &view, 64);
    std::memcpy(light.projection, &projection, 64);
    core->Begin_Shadow_Map(&light);
    Matrix4x4 world;
    for (int geometry = 0; geometry < GEOMETRIES; ++geometry) {
        for (int draw = 0; draw < RUN; ++draw) {
            world[3] = {static_cast<float>(draw), static_cast<float>(geometry), 0, 1};
            core->Set_Transform(256, world);
            core->Draw_Indexed_Primitive(4, geometry * 4, 0, 4, 0, 2);
        }
    }
    if (core->Get_Shadow_State().casterCount != GEOMETRIES * RUN) {
        state.SkipWithError("the casters were not recorded");
        return;
    }

    double plainSeconds = 0, instancedSeconds = 0;
    uint64_t plainCalls = 0, instancedCalls = 0;
    Replay(core, false, &plainCalls); // shaders and layouts are made before measuring
    Replay(core, true, &instancedCalls);
    for (auto _ : state) {
        plainSeconds += Replay(core, false, &plainCalls);
        instancedSeconds += Replay(core, true, &instancedCalls);
    }
    Report_Plain_And_Instanced(state, plainSeconds, instancedSeconds, plainCalls, instancedCalls);

    core->Present();
    core->Set_Vertex_Buffer(0, nullptr, 0, 0);
    core->Set_Index_Buffer(nullptr);
    core->Release_Vertex_Buffer(vertices);
    core->Release_Index_Buffer(indices);
    core->Set_Vertex_Declaration(nullptr);
    core->Release_Vertex_Declaration(declaration);
    Stop_Fake_Core(core);
}
BENCHMARK(ReplayWithAndWithoutInstances)->Unit(benchmark::kMillisecond);

} // namespace
