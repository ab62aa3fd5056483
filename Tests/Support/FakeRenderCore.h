#pragma once
// A test fixture with the render core bound to the CPU fake back end: started per test at a chosen
// size, released afterwards with a check that no fake GPU object was left behind.
#include <gtest/gtest.h>

#include <vector>

#include "GameEngine/Common/INI/EffectSettings.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Tests/Support/FakeDisplayServices.h"
#include "Tests/Support/FakeGpu.h"

class FakeRenderCoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeGpu::The_Output().Reset();
        core = Get_Render_Core(&FakeGpu::Fake_Back_End_Desc);
        core->Set_Display_Services(&display);
        core->Set_Effect_Settings(&effects);
    }
    void TearDown() override
    {
        core->Release_Device();
        core->Set_Display_Services(nullptr);
        core->Set_Effect_Settings(nullptr);
        core->Set_Capability_Sink(nullptr);
        FakeGpu::The_Output().Reset();
        EXPECT_EQ(FakeGpu::Live_Objects(), 0) << "GPU objects left behind";
    }

    bool Start(int width, int height, uint32_t samples = 1)
    {
        YY3DPresentParameters parameters = {nullptr, width, height, 0, true, samples, 1};
        core->Set_Presentation_Parameters(&parameters);
        return core->Create_Device();
    }
    static FakeGpu::Output& Output() { return FakeGpu::The_Output(); }
    static FakeGpu::Device& Gpu() { return *FakeGpu::The_Output().Current(); }
    // The last texture made with the given bind flags.
    static const GPU_TEXTURE2D_DESC* Last_Texture_Bound(uint32_t bindFlags)
    {
        const std::vector<GPU_TEXTURE2D_DESC>& made = Gpu().createdTextures;
        for (auto it = made.rbegin(); it != made.rend(); ++it) {
            if ((it->BindFlags & bindFlags) == bindFlags)
                return &*it;
        }
        return nullptr;
    }

    RenderCore* core = nullptr;
    FakeDisplayServices display;
    EffectSettings effects;
};
