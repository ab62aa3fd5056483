// The particle pass on Mesa's CPU renderer under the validation layers: additive particles drawn
// instanced and through the point group, a heat-haze smudge over a black and white frame, and the
// snow grid around a top-down camera. Each read-back is saved as PNG; the probes are printed.

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "GameEngine/Common/INI/WeatherSetting.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DParticleSystemManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DSmudgeManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DSnowManager.h"
#include "Renderer/YY3D2/Common/renderdevice/EngineTextures.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/SortingRenderer.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/GameEngineDevice/Y3DDevice/SceneFixture.h"
#include "Tests/Support/DeviceLayerHarness.h"
#include "Tests/Support/DynamicQuadVertices.h"
#include "Tests/Support/ParticleFixtures.h"

using namespace Tests;

namespace {

// The fixed probe pixels further down, such as (240, 120) and (300, 20), are chosen for the
// harness's size and do not scale with it.
constexpr int W = GpuTest::DeviceLayerHarness::WIDTH;
constexpr int H = GpuTest::DeviceLayerHarness::HEIGHT;

class ParticleDrawGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(harness.Start(), "");
        // The point group's tables are static and may already exist; ownTables records whether
        // this fixture made them, so TearDown() shuts down only what SetUp() started.
        if (!PointGroupClass::Is_Initialized()) {
            PointGroupClass::Init();
            ownTables = true;
        }
        // Weather settings are global. They are deleted before and after each test so that the
        // snow test's definition does not reach another test.
        WeatherSetting::deleteAll();
    }
    void TearDown() override
    {
        WeatherSetting::deleteAll();
        if (ownTables)
            PointGroupClass::Shutdown();
    }

    // As a member, the harness outlives TearDown(), so the tables are shut down while the device
    // still exists.
    GpuTest::DeviceLayerHarness harness;
    bool ownTables = false;
};

// Ten additive particles of (0.5, 0.25, 0) over black, along the middle row of the view.
std::vector<uint8_t> drawParticles(GpuTest::DeviceLayerHarness& harness, bool instanced,
                                   std::vector<std::pair<int, int>>& centres)
{
    BasicParticleWorld<Y3DParticleSystemManager> world;
    world.define(
        "Glow",
        "  Shader = ADDITIVE\n  Color1 = R:128 G:64 B:0 0\n  Type = PARTICLE\n  BurstCount = 10 10\n  Alpha1 = 1 1 0\n  Size = 1 1\n");
    ParticleSystem* system = world.create("Glow");
    world.step();
    std::vector<ParticleState>& states = system->mutableStates();
    // EXPECT instead of ASSERT, because the fatal form returns without a value and cannot stand in
    // a function that returns a picture.
    EXPECT_EQ(states.size(), 10u);
    // Both calls of the test pass the same vector, which would otherwise hold each centre twice.
    centres.clear();
    for (size_t i = 0; i < states.size(); ++i) {
        ParticleState& s = states[i];
        // The x positions run from -0.8 to -0.8 + 9 * 0.175 = 0.775. The spacing is well above the
        // size of 0.04, so no two particles overlap; with additive blending an overlap would add
        // up to a brighter colour than the test expects.
        s.position = Coord3D{-0.8f + 0.175f * static_cast<float>(i), 0.0f, 0.0f};
        s.velocity = Coord3D{};
        s.size = 0.04f;
        s.color[0] = 0.5f, s.color[1] = 0.25f, s.color[2] = 0.0f;
        s.alpha = 1.0f;
        s.angleZ = 0.0f;
        centres.push_back(GpuTest::Pixel_Of(harness.Camera(), Vector3(s.position.x, s.position.y, s.position.z)));
    }
    world.manager.setInstancingAllowed(instanced);
    const float black[3] = {0.0f, 0.0f, 0.0f};
    std::vector<uint8_t> shot = harness.Draw_And_Read(black, [&] {
        harness.Camera().Apply();
        RenderInfoClass info(harness.Camera());
        world.manager.queueParticleRender();
        world.manager.doParticles(info);
        // Blended sprites wait in the sorting list, which the scene flushes after the particle pass.
        SortingRendererClass::Flush();
    });
    EXPECT_EQ(world.manager.onScreenParticleCount(), 10);
    // Batches exist exactly when the instanced path ran. Without this check two pictures drawn by
    // the same path would agree and prove nothing.
    EXPECT_EQ(world.manager.batches().empty(), !instanced);
    // The picture is already in CPU memory, so the particles and their render data can go before
    // the world is destroyed.
    world.manager.reset();
    world.manager.releaseRenderData();
    return shot;
}

TEST_F(ParticleDrawGpuTest, AdditiveParticlesShowTheirColourOnBothPaths)
{
    std::vector<std::pair<int, int>> centres;
    const std::vector<uint8_t> instanced = drawParticles(harness, true, centres);
    const std::vector<uint8_t> pointGroup = drawParticles(harness, false, centres);
    for (const auto& [x, y] : centres) {
        // Over black, 0.5 * 255 and 0.25 * 255 round to 128 and 64; the tolerance of 3 leaves room
        // for blending and filtering.
        EXPECT_TRUE(Shot_Near(Shot_Pixel(instanced, W, H, x, y), {128, 64, 0}, 3,
                              "instanced particle at " + std::to_string(x) + ", " + std::to_string(y)));
        EXPECT_TRUE(Shot_Near(Shot_Pixel(pointGroup, W, H, x, y), {128, 64, 0}, 3,
                              "point-group particle at " + std::to_string(x) + ", " + std::to_string(y)));
    }
    // Far above the middle row, where no particle reaches, so the clear colour must come back
    // exactly.
    EXPECT_TRUE(Shot_Near(Shot_Pixel(instanced, W, H, 10, 10), {0, 0, 0}, 0, "away from the particles"));
    // 0.2 % of the pixels may differ by more than 2.
    EXPECT_TRUE(Shot_Matches(pointGroup, instanced, W, H, 2, static_cast<size_t>(W * H / 500), "particle-paths"));
}

TEST_F(ParticleDrawGpuTest, ASmudgeShowsTheDisplacedFrameAtItsCentre)
{
    Y3DShaderManager::init();
    ASSERT_TRUE(Y3DShaderManager::hasRenderTarget());
    // Renders one complete frame with a fresh smudge manager and returns the window's picture. The
    // two calls differ only in the offset, so a difference at the smudge's centre comes from the
    // displacement.
    auto frameWithSmudge = [&](float offsetX, int32_t& support) {
        Y3DSmudgeManager smudges;
        smudges.init();
        const float black[3] = {0.0f, 0.0f, 0.0f};
        std::vector<uint8_t> shot = harness.Draw_And_Read(black, [&] {
            harness.Camera().Apply();
            // A fatal assertion in here leaves only this callback, not the test, so the code after
            // the drawing still runs.
            ASSERT_TRUE(Y3DShaderManager::beginRenderToTexture());
            RenderDevice::Clear(true, true, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0);
            RenderDevice::Set_World_Identity();
            RenderDevice::Set_Engine_Texture(0, nullptr);
            RenderDevice::Set_Material(
                VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY));
            RenderDevice::Set_Shader(ShaderClass(ShaderClass::OPAQUE_DEFAULT & ~ShaderClass::CULL));
            // Each corner is x, y, u, v. The white quad starts at x = 0, which leaves the left
            // half black and puts a sharp edge through the middle.
            const float right[4][4] = {
                {0.0f, 1.0f, 0, 0}, {1.0f, 1.0f, 1, 0}, {1.0f, -1.0f, 1, 1}, {0.0f, -1.0f, 0, 1}};
            GpuTest::Draw_Dynamic_Quad(right, 0xFFFFFFFFu);
            Smudge* smudge = smudges.addSmudgeSet()->addSmudge();
            // The centre lies 0.04 left of the edge, on black. Without an offset it shows black;
            // with an offset of 0.5 it takes its colour from the white side.
            smudge->position = Vector3(-0.04f, 0.0f, 0.0f);
            smudge->size = 0.2f;
            smudge->offset = Vector2(offsetX, 0.0f);
            smudge->opacity = 1.0f;
            RenderInfoClass info(harness.Camera());
            smudges.render(info);
            smudges.reset();
            // Ends drawing into the texture before it is sampled below. The smudge has to be drawn
            // by now to be part of it.
            TextureClass* frame = Y3DShaderManager::endRenderToTexture();
            ASSERT_NE(frame, nullptr);
            // The frame onto the window, texel for pixel.
            RenderDevice::Set_World_Identity();
            // World, view and projection are all replaced, since the camera applied earlier would
            // otherwise move the quad whose corners at -1 and 1 are to meet the window's edges.
            RenderDevice::Set_View_Identity();
            RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_PROJECTION, Matrix4x4());
            // The depth comparison bits are cleared before PASS_ALWAYS is put in, as OR alone
            // would mix the two modes. The quad then covers the window whatever the depth buffer
            // holds.
            RenderDevice::Set_Shader(
                ShaderClass(((ShaderClass::OPAQUE_DEFAULT & ~ShaderClass::CULL & ~ShaderClass::DEPTH_COMPARE_MASK) |
                             ShaderClass::PASS_ALWAYS | ShaderClass::TEXTURING)));
            RenderDevice::Set_Engine_Texture(0, frame);
            // The texture may be larger than the window, and only the part that was drawn is
            // wanted: a texture 512 wide would give 320 / 512 = 0.625.
            const float us = static_cast<float>(W) / static_cast<float>(frame->Get_Width());
            const float vs = static_cast<float>(H) / static_cast<float>(frame->Get_Height());
            const float whole[4][4] = {{-1, 1, 0, 0}, {1, 1, us, 0}, {1, -1, us, vs}, {-1, -1, 0, vs}};
            GpuTest::Draw_Dynamic_Quad(whole, 0xFFFFFFFFu);
            // Unbinds the frame so that the next call does not draw into a texture still set for
            // reading.
            RenderDevice::Set_Engine_Texture(0, nullptr);
        });
        support = smudges.getHardwareSupport();
        return shot;
    };
    int32_t support = 0;
    const std::vector<uint8_t> displaced = frameWithSmudge(0.5f, support);
    EXPECT_EQ(support, SmudgeManager::SUPPORT_PRESENT);
    const std::vector<uint8_t> still = frameWithSmudge(0.0f, support);
    // Both pictures are already read back, so the render target is no longer needed.
    Y3DShaderManager::shutdown();
    const auto [cx, cy] = GpuTest::Pixel_Of(harness.Camera(), Vector3(-0.04f, 0.0f, 0.0f));
    const ShotColour shifted = Shot_Pixel(displaced, W, H, cx, cy);
    const ShotColour plain = Shot_Pixel(still, W, H, cx, cy);
    EXPECT_TRUE(Shot_Near(shifted, {255, 255, 255}, 24, "smudge centre with x offset 0.5"));
    EXPECT_TRUE(Shot_Near(plain, {0, 0, 0}, 24, "smudge centre with offset 0"));
    // Inside the white quad and away from the smudge, so it must be pure white even in the
    // displaced picture.
    EXPECT_TRUE(Shot_Near(Shot_Pixel(displaced, W, H, 240, 120), {255, 255, 255}, 0, "the white half"));
}

// Opens the base's phase table, stored row by row, so that a test can choose the height of single
// flakes.
class PhasedSnow : public Y3DSnowManager {
public:
    void setPhase(int column, int row, float value) { m_phaseTable[size_t(row * PHASE_TABLE_EDGE + column)] = value; }
};

TEST_F(ParticleDrawGpuTest, EachFlakeShowsAtItsPhaseHeight)
{
    // A density of 0.1 puts flakes 10 units apart, and a box of 20 then holds two per axis, the 2
    // x 2 cells set below. An amplitude of 0 removes the sideways sway, so x and y stay on the
    // grid.
    ASSERT_EQ(loadDefinitions("Weather\n  SnowEnabled = Yes\n  SnowBoxDimensions = 20\n  SnowBoxDensity = 0.1\n"
                              "  SnowAmplitude = 0\n  SnowQuadSize = 1\nEnd\n"),
              "");
    PhasedSnow snow;
    snow.init();
    // Cells 9 and 10 both ways around a camera at (100, 100, 300): heights 18, 17, 16 and 12 below
    // the box top at 310, so 8, 7, 6 and 2 units below the camera.
    struct Flake {
        int i, j;
        float phase;
    } const flakes[] = {{9, 9, 18.0f}, {10, 9, 17.0f}, {9, 10, 16.0f}, {10, 10, 12.0f}};
    // Cell indices are shifted by 32 and wrapped into 0 .. 63 to find their table entry: cell 9
    // uses entry 41, cell 10 entry 42.
    for (const Flake& f : flakes)
        snow.setPhase((f.i + 32) & 63, (f.j + 32) & 63, f.phase);
    Held<CameraClass> camera(new CameraClass());
    Matrix3D placement;
    placement.Set_Translation(Vector3(100.0f, 100.0f, 300.0f));
    camera->Set_Transform(placement);
    // Half extents of 2 and 1.5 at distance 1 match the 4:3 picture. Flake (9, 9) lies 10 to the
    // left at depth 8, so 10 / 8 = 1.25 of 2, which lands 100 pixels left of the middle, at column
    // 60.
    camera->Set_View_Plane(Vector2(-2.0f, -1.5f), Vector2(2.0f, 1.5f));
    // The nearest flake is 2 units below the camera, so the near plane at 1 does not cut it off.
    camera->Set_Clip_Planes(1.0f, 1000.0f);
    const float black[3] = {0.0f, 0.0f, 0.0f};
    const std::vector<uint8_t> shot = harness.Draw_And_Read(black, [&] {
        camera->Apply();
        RenderInfoClass info(*camera);
        snow.render(info);
    });
    EXPECT_EQ(snow.lastFlakeCount(), 4u);
    for (const Flake& f : flakes) {
        // The box top at 310 less the phase: 18 gives a height of 292, 8 below the camera. A wrong
        // height moves each flake that is off the view axis to another pixel.
        const Vector3 at(10.0f * f.i, 10.0f * f.j, 310.0f - f.phase);
        const auto [x, y] = GpuTest::Pixel_Of(*camera, at);
        // Averages a small patch around the projected centre; with a tolerance of 1 the whole
        // patch has to be white, not just one pixel.
        EXPECT_TRUE(Shot_Near(Shot_Mean(shot, W, H, x - 1, y - 1, x + 2, y + 2), {255, 255, 255}, 1,
                              "flake " + std::to_string(f.i) + ", " + std::to_string(f.j) + " at " + std::to_string(x) +
                                  ", " + std::to_string(y)));
    }
    EXPECT_TRUE(Shot_Near(Shot_Pixel(shot, W, H, 300, 20), {0, 0, 0}, 0, "between the flakes"));
}

} // namespace
