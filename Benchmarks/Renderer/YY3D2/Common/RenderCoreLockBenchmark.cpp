// Lock, write and unlock of a 16 × 16 rectangle in a 512 × 512 texture level on the CPU fake back
// end: a level held in CPU memory (uploads the rectangle) against the staging path (maps the staging
// level and copies the whole level back at unlock). The CPU-copy path is meant to be at least ten
// times faster.
#include <benchmark/benchmark.h>

#include <cstring>

#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreRecords.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Tests/Support/FakeDisplayServices.h"
#include "Tests/Support/FakeGpu.h"

namespace {

constexpr uint32_t LEVEL_SIZE = 512;
const RECT RECTANGLE = {240, 240, 256, 256};

// usage 1 (render target) keeps the level on the staging path; 0 lets it move to CPU memory.
void Lock_Write_Unlock(benchmark::State& state, uint32_t usage)
{
    FakeGpu::The_Output().Reset();
    FakeDisplayServices display;
    RenderCore* core = Get_Render_Core(&FakeGpu::Fake_Back_End_Desc);
    core->Set_Display_Services(&display);
    YY3DPresentParameters parameters = {nullptr, 64, 64, 0, true, 1, 1};
    core->Set_Presentation_Parameters(&parameters);
    if (!core->Create_Device()) {
        state.SkipWithError("no fake device");
        return;
    }
    CoreTexture* texture = nullptr;
    if (core->Create_Texture(LEVEL_SIZE, LEVEL_SIZE, 1, usage, YY3D_FMT_A8R8G8B8, 0, &texture) != YY3D_OK) {
        state.SkipWithError("no texture");
        return;
    }
    YY3DLockedRect locked = {};
    for (int warm = 0; warm < 2; ++warm) { // the second write lock moves a level to CPU memory
        core->Lock_Texture_Level(texture, 0, &locked, nullptr, 0);
        core->Unlock_Texture_Level(texture, 0);
    }
    uint32_t value = 0;
    for (auto _ : state) {
        if (core->Lock_Texture_Level(texture, 0, &locked, &RECTANGLE, 0) != YY3D_OK) {
            state.SkipWithError("lock refused");
            break;
        }
        for (uint32_t row = 0; row < 16; ++row) {
            uint32_t* pixels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + row * locked.pitch);
            for (uint32_t column = 0; column < 16; ++column)
                pixels[column] = ++value;
        }
        core->Unlock_Texture_Level(texture, 0);
        FakeGpu::The_Output().Current()->calls.clear(); // the fake's call log is not what is measured
        benchmark::ClobberMemory();
    }
    state.counters["cpu_copy"] = (texture->copyLevels & 1) != 0 ? 1 : 0;
    core->Release_Texture(texture);
    core->Release_Device();
    core->Set_Display_Services(nullptr);
    FakeGpu::The_Output().Reset();
}

void BM_LockCpuCopyLevel(benchmark::State& state)
{
    Lock_Write_Unlock(state, 0);
}
BENCHMARK(BM_LockCpuCopyLevel);

void BM_LockStagingLevel(benchmark::State& state)
{
    Lock_Write_Unlock(state, 1);
}
BENCHMARK(BM_LockStagingLevel);

} // namespace
