// 10,000 indexed draws of 100 geometries (runs of 100 equal draws, each with its own world matrix)
// on the CPU fake back end, drawn one by one and between the instancing brackets, in one run. The
// counters give the draw calls and CPU time of both and their ratios: the instanced path is meant to
// issue at most a twentieth of the draw calls in at most half the time.
#include <benchmark/benchmark.h>

#include <chrono>

#include "BaseLib/Matrix4x4.h"
#include "Benchmarks/Renderer/YY3D2/Common/FakeCoreBenchmark.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreRecords.h"
#include "Renderer/YY3D2/Common/ShaderRecords.h"
#include "Tests/Support/MemoryFileClass.h"

namespace {

constexpr int GEOMETRIES = 100;
constexpr int RUN = 100;

// Seconds for one frame of the draws and the draw calls it issued.
double Frame(RenderCore* core, bool instanced, uint64_t* drawCalls)
{
    FakeGpu::Device& gpu = *FakeGpu::The_Output().Current();
    gpu.calls.clear();
    Matrix4x4 world;
    const auto start = std::chrono::steady_clock::now();
    if (instanced)
        core->Begin_Instancing();
    for (int geometry = 0; geometry < GEOMETRIES; ++geometry) {
        for (int draw = 0; draw < RUN; ++draw) {
            world[3] = {static_cast<float>(draw), static_cast<float>(geometry), 0, 1};
            core->Set_Transform(256, world);
            core->Draw_Indexed_Primitive(4, geometry * 4, 0, 4, 0, 2);
        }
    }
    if (instanced)
        core->End_Instancing();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    *drawCalls = gpu.Calls_Named("DrawIndexed").size() + gpu.Calls_Named("DrawIndexedInstanced").size();
    gpu.calls.clear();
    return seconds;
}

void PlainAgainstInstanced(benchmark::State& state)
{
    Tests::MemoryFileFactoryClass files;
    files.Add("shaders\\sm4\\ffp.vs.hlsl", "// vertices\n");
    files.Add("shaders\\sm4\\ffp.ps.hlsl", "// pixels\n");
    FakeDisplayServices display;
    RenderCore* core = Start_Fake_Core(state, display);
    if (core == nullptr)
        return;
    const YY3DVertexElement elements[] = {{0, 0, YY3D_DECLTYPE_FLOAT3, 0, YY3D_DECLUSAGE_POSITION, 0},
                                          {0xFF, 0, YY3D_DECLTYPE_UNUSED, 0, 0, 0}};
    CoreVertexDeclaration* declaration = nullptr;
    core->Create_Vertex_Declaration(elements, &declaration);
    core->Set_Vertex_Declaration(declaration);

    double plainSeconds = 0, instancedSeconds = 0;
    uint64_t plainCalls = 0, instancedCalls = 0;
    Frame(core, false, &plainCalls); // shaders, layouts and state objects are made before measuring
    Frame(core, true, &instancedCalls);
    for (auto _ : state) {
        plainSeconds += Frame(core, false, &plainCalls);
        instancedSeconds += Frame(core, true, &instancedCalls);
    }
    Report_Plain_And_Instanced(state, plainSeconds, instancedSeconds, plainCalls, instancedCalls);

    core->Set_Vertex_Declaration(nullptr);
    core->Release_Vertex_Declaration(declaration);
    Stop_Fake_Core(core);
}
BENCHMARK(PlainAgainstInstanced)->Unit(benchmark::kMillisecond);

} // namespace
