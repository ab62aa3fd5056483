#pragma once
// The render core on the Vulkan back end in a 128 × 96 window with effect settings of the test's own,
// the shaders beside the program and their compiled forms in a cache folder of the process's own; the
// window's middle row read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "GameEngine/Common/INI/EffectSettings.h"
#include "Renderer/YY3D2/Common/ShaderCache.h"
#include "Tests/Support/FixedFunctionQuads.h"
#include "Tests/Support/RenderCoreTestDevice.h"

class EffectGpuTest : public ::testing::Test {
protected:
    static constexpr int WIDTH = 128;
    static constexpr int HEIGHT = 96;

    void SetUp() override
    {
        GpuTest::Use_Shaders_Beside_Program();
        device = std::make_unique<GpuTest::RenderCoreDevice>(WIDTH, HEIGHT, WIDTH, HEIGHT);
        ASSERT_TRUE(device->Ready()) << device->Failure();
        core().Set_Effect_Settings(&effects);
    }
    void TearDown() override
    {
        if (device && device->Ready())
            core().Set_Effect_Settings(nullptr);
        device.reset();
        Reset_Shader_Cache();
    }
    RenderCore& core() { return device->Core(); }
    // The green byte of each column along the middle row of the window; empty when it cannot be read.
    std::vector<int> Middle_Row()
    {
        const std::vector<uint8_t> pixels = GpuTest::Read_Window(device->Window(), WIDTH, HEIGHT);
        std::vector<int> row;
        if (pixels.size() != static_cast<size_t>(WIDTH) * HEIGHT * 4)
            return row;
        for (int x = 0; x < WIDTH; ++x)
            row.push_back(pixels[((HEIGHT / 2) * WIDTH + x) * 4 + 1]);
        return row;
    }

    std::unique_ptr<GpuTest::RenderCoreDevice> device;
    EffectSettings effects;
};
