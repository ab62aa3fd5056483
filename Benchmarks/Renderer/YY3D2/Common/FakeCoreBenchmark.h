#pragma once
// What the render core's draw benchmarks share: the core started on the CPU fake back end with its
// fake compiler, and the counters that compare a plain path with an instanced one.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Tests/Support/FakeDisplayServices.h"
#include "Tests/Support/FakeGpu.h"

// The render core on a fresh fake back end at 64 × 64, shaders made by the fake compiler; null (the
// benchmark skipped with the reason) when the device cannot be made.
inline RenderCore* Start_Fake_Core(benchmark::State& state, FakeDisplayServices& display,
                                   const EffectSettings* effects = nullptr)
{
    FakeGpu::The_Output().Reset();
    RenderCore* core = Get_Render_Core(&FakeGpu::Fake_Back_End_Desc);
    core->Set_Display_Services(&display);
    core->Set_Effect_Settings(effects);
    YY3DPresentParameters parameters = {nullptr, 64, 64, 0, true, 1, 1};
    core->Set_Presentation_Parameters(&parameters);
    if (!core->Create_Device()) {
        state.SkipWithError("no fake device");
        return nullptr;
    }
    FakeGpu::The_Output().Current()->compilerWorks = true;
    return core;
}

// Milliseconds per iteration and draw calls of both paths, and the instanced path's ratios to the plain one.
inline void Report_Plain_And_Instanced(benchmark::State& state, double plainSeconds, double instancedSeconds,
                                       uint64_t plainCalls, uint64_t instancedCalls)
{
    const double runs = static_cast<double>(state.iterations());
    state.counters["plain_ms"] = 1000.0 * plainSeconds / runs;
    state.counters["instanced_ms"] = 1000.0 * instancedSeconds / runs;
    state.counters["plain_draw_calls"] = static_cast<double>(plainCalls);
    state.counters["instanced_draw_calls"] = static_cast<double>(instancedCalls);
    state.counters["draw_call_ratio"] = static_cast<double>(instancedCalls) / static_cast<double>(plainCalls);
    state.counters["time_ratio"] = instancedSeconds / plainSeconds;
}

// Releases what Start_Fake_Core made.
inline void Stop_Fake_Core(RenderCore* core)
{
    core->Release_Device();
    core->Set_Effect_Settings(nullptr);
    core->Set_Display_Services(nullptr);
    FakeGpu::The_Output().Reset();
}
