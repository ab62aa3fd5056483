// A particle emitter on Mesa's CPU Vulkan renderer through the library front (128 × 96, validation
// layer on), read back from the window. Rate 10, burst 1, no randomness, velocity (0, 1, 0) per
// second, point quads of size 0.1 turning from red to blue over their 1 s life; frames of 50 ms from
// sync time 0 to 1000 ms. A projection maps camera units to 40 pixels, so each particle's square is
// computed here from its birth time: position emitter + (0, age, 0) s/1000, colour red-to-blue by
// age. The picture is saved as gpu-pictures/emitter.png.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "BaseLib/Matrix4x4.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/ParticleEmitter.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Tests/Support/EngineFrameHarness.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/ShotCheck.h"

namespace {

constexpr int WIDTH = 128;
constexpr int HEIGHT = 96;
// Scale of the picture: 100 ms of travel at 1 unit per second is 0.1 units, or 4 pixels, so the
// centres of particles born one after another lie 4 rows apart.
constexpr float PIXELS_PER_UNIT = 40.0f;
// Passes whatever the depth buffer holds and takes the source colour at full weight, with the
// vertex gradient supplying the colour. The test compares read-back pixels with computed colours,
// so a setting that mixed in the background or dropped the gradient would shift them.
constexpr uint32_t OPAQUE_SHADER = ShaderClass::PASS_ALWAYS | ShaderClass::COLOR_WRITE |
                                   (1u << ShaderClass::PRIMARY_GRADIENT_SHIFT) |
                                   (ShaderClass::SRCBLEND_ONE << ShaderClass::SRC_BLEND_SHIFT);
// The emitter's pixel: camera (0, 0) lands on (64, 20).
constexpr float ORIGIN_X = 64.0f;
// Particles move down the picture from here. The oldest one checked is 900 ms old and sits at row
// 20 + 36 = 56, well inside the 96 rows.
constexpr float ORIGIN_Y = 20.0f;

// Orthographic: the last row keeps w at 1, so size and position on screen don't depend on depth.
Matrix4x4 Projection()
{
    Matrix4x4 projection;
    // Scale 2 × 40 / 128 = 0.625 per unit and offset 2 × 64 / 128 - 1 = 0, so camera x = 0 lands
    // on column 64.
    projection[0] = {2.0f * PIXELS_PER_UNIT / WIDTH, 0, 0, 2.0f * ORIGIN_X / WIDTH - 1.0f};
    // The negative scale makes camera +y run down the picture, in the direction of growing row
    // numbers. Camera y = 0 gives 1 - 40 / 96 = 0.583, which is row (1 - 0.583) / 2 × 96 = 20; y =
    // 1 gives -0.25, which is row 60.
    projection[1] = {0, -2.0f * PIXELS_PER_UNIT / HEIGHT, 0, 1.0f - 2.0f * ORIGIN_Y / HEIGHT};
    // The emitter stands at z = -10, which gives depth 0.1, inside the viewport's range of 0 to 1.
    // Geometry at positive z would get a negative depth and be clipped.
    projection[2] = {0, 0, -0.01f, 0};
    projection[3] = {0, 0, 0, 1};
    return projection;
}

TEST(EmitterGpuTest, ParticlesAppearWhereAndInTheColourTheirAgeGives)
{
    GpuTest::Use_Shaders_Beside_Program();
    DeviceLayerHooks hooks;
    // The sorting and point group parts both fill the same table, which is then handed over once,
    // before the frame starts.
    Install_Sorting_Hooks(hooks);
    PointGroupClass::Install_Hooks(hooks);
    RenderDevice::Set_Device_Layer_Hooks(hooks);
    {
        // The inner block ends the frame's life before the hooks are taken away at the end of the
        // test.
        GpuTest::EngineFrame frame(WIDTH, HEIGHT);
        ASSERT_EQ(frame.Start(), "");

        // One colour key at the end of the 1 s life: the colour runs in a straight line from the
        // red start value to blue. Opacity and size have no keys and stay at their start values.
        float keyTimes[1] = {1.0f};
        Vector3 blue[1] = {{0.0f, 0.0f, 1.0f}};
        ParticleEmitterClass::BufferSettings settings;
        settings.colour = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 1, keyTimes, blue};
        settings.opacity = {1.0f, 0.0f, 0, nullptr, nullptr};
        settings.size = {0.1f, 0.0f, 0, nullptr, nullptr};
        settings.lifetime = 1.0f;
        settings.shader = ShaderClass(OPAQUE_SHADER);
        settings.renderMode = ParticleBufferClass::RENDER_POINT_QUADS;
        auto* emitter =
            new ParticleEmitterClass(10.0f, 1, nullptr, Vector3(0.0f, 1.0f, 0.0f), nullptr, 0.0f, 0.0f, settings);
        Matrix3D placed;
        placed.Set_Translation(Vector3(0.0f, 0.0f, -10.0f));
        emitter->Set_Transform(placed);
        // The sync time is set to 0 before the emitter starts, so the birth times checked below
        // count from 0.
        YY3D::Sync(0);
        emitter->Start();
        // Twenty steps. Stopping at 1000 fixes the ages used below at 1000 - birth; the oldest
        // particle is then 900 ms old, short of its 1000 ms life, so none has expired when the
        // count is taken.
        for (uint32_t now = 50; now <= 1000; now += 50) {
            YY3D::Sync(now);
            emitter->Emit();
        }
        ParticleBufferClass* buffer = emitter->Peek_Buffer();
        CameraClass camera;
        RenderInfoClass info(camera);
        const float black[3] = {0.0f, 0.0f, 0.0f};
        // Both passes draw the same picture, because no Sync comes between them and the ages stay
        // as they are.
        for (int pass = 0; pass < 2; ++pass) {
            ASSERT_EQ(YY3D::Begin_Render(true, true, black, 1.0f), 0);
            RenderDevice::Set_Viewport(YY3DViewport{0, 0, uint32_t(WIDTH), uint32_t(HEIGHT), 0.0f, 1.0f});
            // With view and world at identity, the particles' world coordinates are camera
            // coordinates, which is what the computed rows assume.
            RenderDevice::Set_View_Identity();
            RenderDevice::Set_World_Identity();
            RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_PROJECTION, Projection());
            // The buffer is drawn directly; neither it nor the emitter is put in a scene in this
            // test.
            buffer->Render(info);
            ASSERT_EQ(YY3D::End_Render(true), 0);
        }
        const std::vector<uint8_t> pixels = GpuTest::Read_Window(*frame.Window(), WIDTH, HEIGHT);
        // Four bytes a pixel, 128 × 96 × 4 = 49152 in all. A short read must stop the test here,
        // before pixels are looked up by position.
        ASSERT_EQ(pixels.size(), size_t(WIDTH) * HEIGHT * 4);
        Tests::Save_Shot("emitter", pixels, WIDTH, HEIGHT);

        // An emission once more than 100 ms have gathered: births at 100, 200, ... 900 ms (the 50 ms
        // frames carry the rest over; at 1000 ms exactly 100 ms have gathered, not more).
        ASSERT_EQ(buffer->Get_Particle_Count(), 9u);
        for (uint32_t birth = 100; birth <= 900; birth += 100) {
            const float age = float(1000 - birth);
            // For the birth at 100 ms: age 900, so 900 × 0.001 × 40 = 36 pixels below row 20, at
            // row 56. The birth at 900 ms gives row 24.
            const float y = ORIGIN_Y + age * 0.001f * PIXELS_PER_UNIT;
            // Cut to a whole number, not rounded: at age 900 red is 25.5, taken as 25, and blue
            // 229.5, taken as 229. The tolerance of 2 below covers this and the renderer's own
            // rounding.
            const int expectedRed = int((1.0f - age / 1000.0f) * 255.0f);
            const int expectedBlue = int(age / 1000.0f * 255.0f);
            const Tests::ShotColour probe = Tests::Shot_Pixel(pixels, WIDTH, HEIGHT, int(ORIGIN_X), int(std::floor(y)));
            std::cout << "particle born at " << birth << " ms: pixel (" << int(ORIGIN_X) << ", " << int(std::floor(y))
                      << ") read (" << probe.r << ", " << probe.g << ", " << probe.b << "), computed (" << expectedRed
                      << ", 0, " << expectedBlue << ")" << std::endl;
            EXPECT_NEAR(probe.r, expectedRed, 2) << "born at " << birth;
            EXPECT_NEAR(probe.g, 0, 2) << "born at " << birth;
            EXPECT_NEAR(probe.b, expectedBlue, 2) << "born at " << birth;
        }
        // Beside the column nothing is drawn.
        const Tests::ShotColour beside = Tests::Shot_Pixel(pixels, WIDTH, HEIGHT, int(ORIGIN_X) + 8, 30);
        EXPECT_EQ(beside.r + beside.g + beside.b, 0);
        // Given back while the frame still runs, so that whatever the emitter holds on the device
        // can go before the device does.
        emitter->Release_Ref();
    }
    // The hooks are set through static calls and outlast this test's frame; left in place they
    // would reach the tests that run after it.
    RenderDevice::Set_Sorted_Triangles_Hook(nullptr);
    RenderDevice::Set_Device_Layer_Hooks({});
}

TEST(EmitterGpuTest, TheSampleEmitterLoadsAndDraws)
{
    GpuTest::Use_Shaders_Beside_Program();
    std::ifstream in(std::string(ORVANE_SAMPLE_DATA) + "/Art/Y3D/SampleSparks.y3d", std::ios::binary);
    // Stops here when the sample can't be opened, rather than handing the loader an empty file.
    ASSERT_TRUE(in.good());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    {
        // Declared before the frame and therefore destroyed after it.
        Y3DAssetManager manager;
        // Starts from the hooks already in place and adds the sorting ones, so those set by others
        // are kept.
        DeviceLayerHooks hooks = RenderDevice::Get_Device_Layer_Hooks();
        Install_Sorting_Hooks(hooks);
        RenderDevice::Set_Device_Layer_Hooks(hooks);
        GpuTest::EngineFrame frame(WIDTH, HEIGHT);
        ASSERT_EQ(frame.Start(), "");
        Tests::MemoryFileClass file(bytes.str(), "SampleSparks.y3d");
        ASSERT_TRUE(manager.Load_Asset_File(file));
        RenderObjClass* object = manager.Create_Render_Obj("SampleSparks");
        ASSERT_NE(object, nullptr);
        // The class id has to be checked first: the static_cast below does no check of its own.
        ASSERT_EQ(object->Get_Class_Id(), RenderObjClass::CLASS_ID_PARTICLE_EMITTER);
        auto* emitter = static_cast<ParticleEmitterClass*>(object);
        Matrix3D placed;
        placed.Set_Translation(Vector3(0.0f, 0.0f, -10.0f));
        emitter->Set_Transform(placed);
        YY3D::Sync(0);
        emitter->Start();
        for (uint32_t now = 50; now <= 600; now += 50) {
            YY3D::Sync(now);
            emitter->Emit();
        }
        CameraClass camera;
        RenderInfoClass info(camera);
        const float black[3] = {0.0f, 0.0f, 0.0f};
        for (int pass = 0; pass < 2; ++pass) {
            ASSERT_EQ(YY3D::Begin_Render(true, true, black, 1.0f), 0);
            RenderDevice::Set_Viewport(YY3DViewport{0, 0, uint32_t(WIDTH), uint32_t(HEIGHT), 0.0f, 1.0f});
            RenderDevice::Set_View_Identity();
            RenderDevice::Set_World_Identity();
            RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_PROJECTION, Projection());
            emitter->Peek_Buffer()->Render(info);
            ASSERT_EQ(YY3D::End_Render(true), 0);
        }
        const std::vector<uint8_t> pixels = GpuTest::Read_Window(*frame.Window(), WIDTH, HEIGHT);
        Tests::Save_Shot("emitter-sample", pixels, WIDTH, HEIGHT);
        int lit = 0;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                const Tests::ShotColour p = Tests::Shot_Pixel(pixels, WIDTH, HEIGHT, x, y);
                // The sum of the three channels must pass 30, so almost black pixels don't count:
                // (10, 10, 10) is not lit, (11, 10, 10) is.
                if (p.r + p.g + p.b > 30)
                    ++lit;
            }
        std::cout << emitter->Peek_Buffer()->Get_Particle_Count() << " particles, " << lit << " pixels lit"
                  << std::endl;
        EXPECT_GT(emitter->Peek_Buffer()->Get_Particle_Count(), 0u);
        EXPECT_GT(lit, 0) << "at least one particle drawn";
        // The emitter pointer is the same object under another type, so one release settles the
        // one reference held here.
        object->Release_Ref();
    }
    RenderDevice::Set_Sorted_Triangles_Hook(nullptr);
    RenderDevice::Set_Device_Layer_Hooks({});
}

} // namespace
