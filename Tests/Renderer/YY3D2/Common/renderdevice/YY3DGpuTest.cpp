// The first frame through the library front on the Vulkan back end (Mesa's CPU renderer, virtual X
// server): start-up without a configured back end finds no Direct3D 11 adapter on this system and
// runs Vulkan; a frame cleared to blue reaches the whole window. The effect settings given to the
// device layer are the ones the render core reads.
#include <gtest/gtest.h>

#include <iostream>

#include "GameEngine/Common/INI/EffectSettings.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Tests/Support/EngineFrameHarness.h"

namespace {

// Effect settings handed to the device layer for one test; the defaults again afterwards.
class DeviceLayerEffects {
public:
    explicit DeviceLayerEffects(const EffectSettings& settings) { RenderDevice::Set_Effect_Settings(settings); }
    ~DeviceLayerEffects() { RenderDevice::Set_Effect_Settings(EffectSettings{}); }
    DeviceLayerEffects(const DeviceLayerEffects&) = delete;
    DeviceLayerEffects& operator=(const DeviceLayerEffects&) = delete;
};

RenderCore& Bound_Core()
{
    return *static_cast<RenderCore*>(RenderDevice::Get_Render_Backend());
}

TEST(YY3DGpu, TheFirstClearedFrameReachesTheWindow)
{
    GpuTest::EngineFrame frame(128, 96);
    const std::string failure = frame.Start();
    ASSERT_EQ(failure, "");
    EXPECT_EQ(RenderDevice::Get_Back_End_Name(), "vulkan");
    EXPECT_TRUE(YY3D::Is_Initted());
    EXPECT_TRUE(frame.Is_Solid(frame.Clear_And_Read(0.0f, 0.0f, 1.0f), 255, 0, 0, "yy3d_gpu-first-frame"));
    EXPECT_GE(YY3D::Get_Frame_Count(), 2u);

    // The missing texture made with the device: half-transparent magenta in its first and last level.
    CoreTexture* missing = RenderDevice::Get_Missing_Texture();
    ASSERT_NE(missing, nullptr);
    RenderBackend& core = *RenderDevice::Get_Render_Backend();
    const uint32_t levels = core.Get_Level_Count(missing);
    EXPECT_EQ(levels, 8u);
    for (uint32_t level : {0u, levels - 1}) {
        YY3DLockedRect locked = {};
        ASSERT_EQ(core.Lock_Texture_Level(missing, level, &locked, nullptr, 0x10), YY3D_OK) << level;
        const uint32_t texel = *static_cast<const uint32_t*>(locked.bits);
        std::cout << "missing texture level " << level << ": 0x" << std::hex << texel << std::dec << std::endl;
        EXPECT_EQ(texel, 0x7FFF00FFu) << level;
        core.Unlock_Texture_Level(missing, level);
    }
    core.Release_Texture(missing);
}

TEST(YY3DGpu, RenderScaleAndGpuTimingOfTheDeviceLayerReachTheCore)
{
    EffectSettings settings;
    settings.renderScale = 1.5f;
    settings.gpuTiming = 1;
    DeviceLayerEffects effects(settings);
    GpuTest::EngineFrame frame(128, 96);
    ASSERT_EQ(frame.Start(), "");
    EXPECT_EQ(Bound_Core().Get_Scene_Width(), 192u);
    EXPECT_EQ(Bound_Core().Get_Scene_Height(), 144u);
    EXPECT_TRUE(Bound_Core().Needs_Gpu_Timing());
    EXPECT_TRUE(frame.Is_Solid(frame.Clear_And_Read(0.0f, 1.0f, 0.0f), 0, 255, 0, "yy3d_gpu-render-scale"));
}

TEST(YY3DGpu, SceneFormatSettingsStillPresentTheClearedFrame)
{
    for (int32_t format : {SCENE_FORMAT_RGBA16F, SCENE_FORMAT_RGBA16, SCENE_FORMAT_R11G11B10}) {
        EffectSettings settings;
        settings.sceneFormat = format;
        DeviceLayerEffects effects(settings);
        GpuTest::EngineFrame frame(128, 96);
        ASSERT_EQ(frame.Start(), "") << format;
        const std::string name = "yy3d_gpu-scene-format-" + std::to_string(format);
        EXPECT_TRUE(frame.Is_Solid(frame.Clear_And_Read(1.0f, 0.0f, 0.0f), 0, 0, 255, name)) << format;
    }
}

} // namespace
