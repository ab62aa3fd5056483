// The compiled-shader cache and the constant uploads of the fixed-function draws, on the CPU fake back
// end with the real HLSL compiler behind it.
//
// ColdThenCached: the 160 fixed-function vertex permutations compiled with an empty cache folder, then
// again from the cache (preprocess, hash, read, check). The cached pass is meant to be at least five
// times faster; the counters give both times and their ratio.
// ConstantDiscards: 1,000 draws that each change one vertex register, through the constant ring and
// through the plain buffers; the counters give map-discards of constant data per 1,000 draws.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "Renderer/Gpu/Vulkan/VulkanHlslCompiler.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/ShaderCache.h"
#include "Renderer/YY3D2/Common/ShaderRecords.h"
#include "Tests/Support/FakeDisplayServices.h"
#include "Tests/Support/FakeGpu.h"

namespace {

namespace fs = std::filesystem;

fs::path Cache_Root()
{
    return fs::temp_directory_path() / ("orvane-shader-cache-benchmark-" + std::to_string(getpid()));
}

// The render core on the fake back end with the real compiler, the shaders found beside this program
// and the cache in a private folder; null with the reason when something is missing.
RenderCore* Start_Core(FakeDisplayServices& display, const char** failure)
{
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0 || chdir(fs::path(self).parent_path().c_str()) != 0 || !fs::exists("shaders/sm4/ffp.vs.hlsl")) {
        *failure = "the shaders are not beside this program";
        return nullptr;
    }
    char reason[256] = {};
    if (!vkdev::Load_Shader_Compiler(reason, sizeof reason)) {
        *failure = "the shader compiler is not beside this program";
        return nullptr;
    }
    setenv("LOCALAPPDATA", Cache_Root().c_str(), 1);
    FakeGpu::The_Output().Reset();
    RenderCore* core = Get_Render_Core(&FakeGpu::Fake_Back_End_Desc);
    core->Set_Display_Services(&display);
    YY3DPresentParameters parameters = {nullptr, 64, 64, 0, true, 1, 1};
    core->Set_Presentation_Parameters(&parameters);
    if (!core->Create_Device()) {
        *failure = "no fake device";
        return nullptr;
    }
    FakeGpu::Device& gpu = *FakeGpu::The_Output().Current();
    gpu.compilerWorks = true; // shaders and layouts are made
    gpu.realCompile = vkdev::Compile_Hlsl_Shader;
    gpu.realPreprocess = vkdev::Preprocess_Hlsl_Shader;
    gpu.shaderBinaryKind = "spirv";
    return core;
}

// As Start_Core; the benchmark is skipped with the reason when the core cannot start.
RenderCore* Start(FakeDisplayServices& display, benchmark::State& state)
{
    const char* failure = nullptr;
    RenderCore* core = Start_Core(display, &failure);
    if (core == nullptr)
        state.SkipWithError(failure);
    return core;
}

// The device released, the cache folder and the cache's process state gone.
void Stop(RenderCore* core)
{
    core->Release_Device();
    std::error_code ignored;
    fs::remove_all(Cache_Root(), ignored);
    Reset_Shader_Cache();
}

// Every fixed-function vertex permutation, made by a fresh permutation cache; the seconds taken.
double Compile_All(bool* complete)
{
    FixedFunctionShaders shaders;
    const auto start = std::chrono::steady_clock::now();
    for (uint32_t key = 0; key < FFP_VERTEX_KEYS; ++key) {
        if (Is_Fixed_Function_Key(key) &&
            shaders.Vertex_Shader_For_Key(RenderCore::Get_Current_Device(), key) == nullptr) {
            *complete = false;
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ColdThenCached(benchmark::State& state)
{
    FakeDisplayServices display;
    RenderCore* core = Start(display, state);
    if (core == nullptr)
        return;
    double cold = 0, cached = 0;
    bool complete = true;
    for (auto _ : state) {
        std::error_code ignored;
        fs::remove_all(Cache_Root(), ignored);
        Reset_Shader_Cache();
        cold += Compile_All(&complete);
        cached += Compile_All(&complete);
    }
    if (!complete)
        state.SkipWithError("a permutation did not compile");
    const double runs = static_cast<double>(state.iterations());
    state.counters["cold_ms"] = 1000.0 * cold / runs;
    state.counters["cached_ms"] = 1000.0 * cached / runs;
    state.counters["speedup"] = cached > 0 ? cold / cached : 0.0;
    Stop(core);
}
BENCHMARK(ColdThenCached)->Iterations(1)->Unit(benchmark::kMillisecond);

void ConstantDiscards(benchmark::State& state)
{
    FakeDisplayServices display;
    RenderCore* core = Start(display, state);
    if (core == nullptr)
        return;
    const bool ring = state.range(0) != 0;
    FakeGpu::The_Output().Current()->constantOffsets = ring;
    const YY3DVertexElement elements[] = {{0, 0, YY3D_DECLTYPE_FLOAT3, 0, YY3D_DECLUSAGE_POSITION, 0},
                                          {0xFF, 0, YY3D_DECLTYPE_UNUSED, 0, 0, 0}};
    CoreVertexDeclaration* declaration = nullptr;
    core->Create_Vertex_Declaration(elements, &declaration);
    core->Set_Vertex_Declaration(declaration);
    const std::vector<float> vertices(9, 0.0f);
    float value[4] = {};
    uint64_t draws = 0;
    uint64_t ringBefore = 0, plainBefore = 0;
    core->Get_Constant_Discards(&ringBefore, &plainBefore);
    for (auto _ : state) {
        for (int draw = 0; draw < 1000; ++draw) {
            value[0] = static_cast<float>(draw);
            core->Set_Vertex_Shader_Constant(0, value, 1);
            core->Draw_Primitive_User(4, 1, vertices.data(), 12);
        }
        draws += 1000;
        FakeGpu::The_Output().Current()->calls.clear(); // the fake's call record would grow without end
    }
    uint64_t ringAfter = 0, plainAfter = 0;
    core->Get_Constant_Discards(&ringAfter, &plainAfter);
    if (ring && !core->Is_Offset_Path_On())
        state.SkipWithError("the ring was given up");
    state.counters["ring_discards_per_1000"] = 1000.0 * static_cast<double>(ringAfter - ringBefore) / draws;
    state.counters["plain_discards_per_1000"] = 1000.0 * static_cast<double>(plainAfter - plainBefore) / draws;
    core->Set_Vertex_Declaration(nullptr);
    core->Release_Vertex_Declaration(declaration);
    Stop(core);
}
BENCHMARK(ConstantDiscards)->Arg(1)->Arg(0)->ArgNames({"ring"})->Unit(benchmark::kMillisecond);

} // namespace
