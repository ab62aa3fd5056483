#pragma once
// The library front started on the render core over the CPU fake GPU (64 × 64), with a surface file
// loader that records the names it is asked for and loads nothing; helpers make and read surfaces.
// Every GPU object must be gone at the end of each test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Renderer/Gpu/GpuBackEnd.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/RenderCoreRecords.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/Support/FakeGpuLibraryFront.h"

namespace fake_gpu_device {

// Names the surface file loader was asked for.
inline std::vector<std::string> loadedNames;

class FakeGpuDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        front.Bind();
        loadedNames.clear();
        RenderDevice::Set_Surface_File_Loader([](const char* name, uint32_t, bool) -> CoreSurface* {
            loadedNames.emplace_back(name);
            return nullptr;
        });
    }

    void TearDown() override
    {
        front.Release();
        RenderDevice::Set_Surface_File_Loader(nullptr);
        EXPECT_EQ(FakeGpu::Live_Objects(), 0) << "GPU objects left behind";
    }

    void Start() { ASSERT_TRUE(front.Start(64, 64)); }

    // Presents a frame on a removed device; the next frame resets it, which makes a new device, and
    // is skipped. Answers the new device's generation (0 when a step went otherwise).
    static uint32_t Lose_And_Reset_Device()
    {
        const uint32_t generation = FakeGpu::The_Output().Current()->Generation();
        FakeGpu::The_Output().presentResult = DXGI_ERROR_DEVICE_REMOVED;
        const float black[3] = {0.0f, 0.0f, 0.0f};
        EXPECT_EQ(YY3D::Begin_Render(false, false, black), 0);
        YY3D::End_Render(true);
        FakeGpu::The_Output().presentResult = S_OK;
        EXPECT_EQ(YY3D::Begin_Render(false, false, black), YY3D::FRAME_SKIPPED);
        const uint32_t newGeneration = FakeGpu::The_Output().Current()->Generation();
        return newGeneration != generation ? newGeneration : 0;
    }

    // A system-memory A8R8G8B8 surface whose texel (x, y) is Pattern(x, y).
    static CoreSurface* Pattern_Surface(uint32_t width, uint32_t height)
    {
        CoreSurface* surface = RenderDevice::Create_Image_Surface_Engine(width, height, 2);
        if (surface == nullptr)
            return nullptr;
        YY3DLockedRect locked = {};
        EXPECT_EQ(RenderDevice::Lock_Surface(surface, &locked, nullptr, 0), YY3D_OK);
        for (uint32_t y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch);
            for (uint32_t x = 0; x < width; ++x)
                row[x] = Pattern(x, y);
        }
        EXPECT_EQ(RenderDevice::Unlock_Surface(surface), YY3D_OK);
        return surface;
    }
    static uint32_t Pattern(uint32_t x, uint32_t y) { return 0xFF000000u | (x * 16u) << 8 | y * 16u; }

    // Texel (x, y) of a surface.
    static uint32_t Texel(CoreSurface* surface, uint32_t x, uint32_t y)
    {
        YY3DLockedRect locked = {};
        if (RenderDevice::Lock_Surface(surface, &locked, nullptr, YY3D_LOCK_READONLY) != YY3D_OK)
            return 0xDEADBEEF;
        uint32_t texel = 0;
        std::memcpy(&texel, static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch + x * 4, 4);
        RenderDevice::Unlock_Surface(surface);
        return texel;
    }
    static uint32_t Level_Texel(CoreTexture* texture, uint32_t level, uint32_t x, uint32_t y)
    {
        CoreSurface* surface = nullptr;
        if (RenderDevice::Get_Surface_Level(texture, level, &surface) != YY3D_OK)
            return 0xDEADBEEF;
        const uint32_t texel = Texel(surface, x, y);
        RenderDevice::Release_Surface(surface);
        return texel;
    }

    FakeGpuLibraryFront front;
};

} // namespace fake_gpu_device

using fake_gpu_device::FakeGpuDevice;
