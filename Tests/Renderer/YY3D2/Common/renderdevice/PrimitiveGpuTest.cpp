// Boxes, rings, spheres and 3D lines on Mesa's CPU Vulkan renderer through the library front
// (128 x 96, validation layer on), read back from the window. A projection maps camera units to 40
// pixels around the picture's centre (64, 48), y up, so every probe is computed here from the
// object's place. Each picture is saved as gpu-pictures/primitive-*.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <vector>

#include "BaseLib/Matrix4x4.h"
#include "Renderer/YY3D2/Common/renderdevice/BoxRenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/Line3D.h"
#include "Renderer/YY3D2/Common/renderdevice/PrimitiveDrawing.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/RingRenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/SortingRenderer.h"
#include "Renderer/YY3D2/Common/renderdevice/SphereRenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/Support/EngineFrameHarness.h"
#include "Tests/Support/ShotCheck.h"

namespace {

// Draws one primitive per test on a real device and compares pixels read back from the window with
// values worked out by hand. The fixture fills the device layer hooks before a test starts its
// EngineFrame, since starting the device runs them. A test then builds its object, places it ten
// units in front of the camera and hands Frame a callback that renders it. Frame returns the
// window's bytes, which the test probes through Pixel_X and Pixel_Y; these must agree with
// Projection, as all three share the constants below.
constexpr int WIDTH = 128;
constexpr int HEIGHT = 96;
constexpr float PIXELS_PER_UNIT = 40.0f;
constexpr float CENTRE_X = 64.0f;
constexpr float CENTRE_Y = 48.0f;
// Source blend one with the destination field left at 0 lets the object's colour replace the
// background unmixed, which the colour probes rely on.
constexpr uint32_t OPAQUE_SHADER = ShaderClass::PASS_ALWAYS | ShaderClass::COLOR_WRITE |
                                   (1u << ShaderClass::PRIMARY_GRADIENT_SHIFT) |
                                   (ShaderClass::SRCBLEND_ONE << ShaderClass::SRC_BLEND_SHIFT);

// Maps a camera-space point to clip space without perspective. The x scale is 80 / 128 = 0.625, so
// x = 1 lands 0.625 x 64 = 40 pixels right of the centre. The offsets are 0 because the chosen
// centre is the middle of the window.
Matrix4x4 Projection()
{
    Matrix4x4 projection;
    projection[0] = {2.0f * PIXELS_PER_UNIT / WIDTH, 0, 0, 2.0f * CENTRE_X / WIDTH - 1.0f};
    projection[1] = {0, 2.0f * PIXELS_PER_UNIT / HEIGHT, 0, 1.0f - 2.0f * CENTRE_Y / HEIGHT};
    // Depth grows with distance down -z: the objects at z -10 get 0.1, and z from 0 to -100 fills
    // the range 0 to 1.
    projection[2] = {0, 0, -0.01f, 0};
    // A constant w of 1 means that distance does not change an object's size on screen.
    projection[3] = {0, 0, 0, 1};
    return projection;
}

// The pixel of a camera-space point.
int Pixel_X(float x)
{
    // For example x = 0.75 gives 64 + 30 = column 94. No check is made that the result lies in the
    // window.
    return int(std::floor(CENTRE_X + x * PIXELS_PER_UNIT));
}
// Rows count downward while camera y points up, hence the subtraction: y = 0.75 gives 48 - 30 =
// row 18.
int Pixel_Y(float y)
{
    return int(std::floor(CENTRE_Y - y * PIXELS_PER_UNIT));
}

class PrimitiveGpuTest : public ::testing::Test {
protected:
    // Runs before the test body, so the table is complete by the time the body starts the device.
    void SetUp() override
    {
        GpuTest::Use_Shaders_Beside_Program();
        DeviceLayerHooks hooks;
        Install_Sorting_Hooks(hooks);
        VertexMaterialClass::Install_Hooks(hooks);
        // The box test depends on this pair: its check that the box class is initialised holds
        // only if the device start calls the first entry.
        hooks.initBoxRenderObjects = Init_Box_Render_Objects;
        hooks.shutdownBoxRenderObjects = Shutdown_Box_Render_Objects;
        RenderDevice::Set_Device_Layer_Hooks(hooks);
    }
    // Resets static state that would otherwise leak into the next test. The EngineFrame is a local
    // of the test body and is destroyed before this runs, so the hooks are still installed while
    // it shuts down.
    void TearDown() override
    {
        YY3D::Set_Collision_Box_Display_Mask(0);
        RenderDevice::Set_Sorted_Triangles_Hook(nullptr);
        RenderDevice::Set_Device_Layer_Hooks({});
    }

    // Two frames over black (the second is read back) with `draw` inside; the picture saved.
    std::vector<uint8_t> Frame(GpuTest::EngineFrame& frame, const char* name,
                               const std::function<void(RenderInfoClass&)>& draw)
    {
        CameraClass camera;
        RenderInfoClass info(camera);
        const float black[3] = {0.0f, 0.0f, 0.0f};
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(YY3D::Begin_Render(true, true, black, 1.0f), 0);
            // The viewport and the transforms are set inside the loop, after Begin_Render, so both
            // frames are drawn from the same state.
            RenderDevice::Set_Viewport(YY3DViewport{0, 0, uint32_t(WIDTH), uint32_t(HEIGHT), 0.0f, 1.0f});
            RenderDevice::Set_View_Identity();
            RenderDevice::Set_World_Identity();
            RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_PROJECTION, Projection());
            draw(info);
            // Triangles that the callback left with the sorter are drawn here, so this has to come
            // before End_Render.
            SortingRendererClass::Flush();
            EXPECT_EQ(YY3D::End_Render(true), 0);
        }
        std::vector<uint8_t> pixels = GpuTest::Read_Window(*frame.Window(), WIDTH, HEIGHT);
        // Four bytes per pixel, 49152 in all. An ASSERT cannot be used in a function that returns
        // a value, so a wrong size is reported and the run goes on.
        EXPECT_EQ(pixels.size(), size_t(WIDTH) * HEIGHT * 4);
        Tests::Save_Shot(name, pixels, WIDTH, HEIGHT);
        return pixels;
    }

    // Replaces the object's whole transform with a plain translation, so an earlier rotation would
    // be lost.
    static void Place(RenderObjClass& object, const Vector3& position)
    {
        Matrix3D placed;
        placed.Set_Translation(position);
        object.Set_Transform(placed);
    }

    static void Print(const char* what, int x, int y, const Tests::ShotColour& read)
    {
        std::cout << what << ": pixel (" << x << ", " << y << ") read (" << read.r << ", " << read.g << ", " << read.b
                  << ")" << std::endl;
    }
};

TEST_F(PrimitiveGpuTest, ACameraFacingRingShowsItsChannelColourBetweenItsRadii)
{
    GpuTest::EngineFrame frame(WIDTH, HEIGHT);
    ASSERT_EQ(frame.Start(), "");
    // Zeroed first, so fields not set below are 0. The copied name length of 5 takes in the
    // terminating null.
    RingRecord record = {};
    std::memcpy(record.Name, "Ring", 5);
    record.Attributes = RingRecord::CAMERA_ALIGNED;
    record.Duration = 1.0f;
    // The record's own colour is white. If the colour channel were ignored, the band would read
    // white instead of the red and blue mix.
    record.Colour[0] = record.Colour[1] = record.Colour[2] = 1.0f;
    record.Alpha = 1.0f;
    record.InnerScale[0] = record.InnerScale[1] = record.OuterScale[0] = record.OuterScale[1] = 1.0f;
    record.InnerRadius[0] = record.InnerRadius[1] = 0.5f;
    record.OuterRadius[0] = record.OuterRadius[1] = 1.0f;
    RingChannels channels;
    // Red at time 0 and blue at time 1, so a quarter of the way through the colour is (0.75, 0,
    // 0.25).
    channels.Colour.Add_Key(Vector3(1.0f, 0.0f, 0.0f), 0.0f);
    channels.Colour.Add_Key(Vector3(0.0f, 0.0f, 1.0f), 1.0f);
    auto* ring = new RingRenderObjClass(record, channels);
    Place(*ring, Vector3(0.0f, 0.0f, -10.0f));
    ring->Set_Shader_Word(OPAQUE_SHADER);
    ring->Set_Hidden(false);
    // Two syncs to the same time leave no step pending, so the first Sync(1250) in the callback
    // counts as exactly 250 ms.
    YY3D::Sync(1000);
    YY3D::Sync(1000);
    // The first frame advances the time by 250 ms of the 1 s pass, the second by nothing.
    const std::vector<uint8_t> pixels = Frame(frame, "primitive-ring", [&](RenderInfoClass& info) {
        YY3D::Sync(1250);
        ring->Render(info);
    });
    EXPECT_FLOAT_EQ(ring->Get_Animation_Time(), 0.25f);
    // Computed channel value at 0.25: (0.75, 0, 0.25).
    const int red = int(0.75f * 255.0f);
    // The expected bytes are truncated, 191 for red and 63 for blue; the tolerance of 2 absorbs
    // the rounding.
    const int blue = int(0.25f * 255.0f);
    const Tests::ShotColour inside = Tests::Shot_Pixel(pixels, WIDTH, HEIGHT, Pixel_X(0.25f), Pixel_Y(0.0f));
    Print("radius 0.25", Pixel_X(0.25f), Pixel_Y(0.0f), inside);
    EXPECT_EQ(inside.r + inside.g + inside.b, 0) << "the background inside the inner radius";
    // Probes right, above and left at radius 0.75, the middle of the band: pixels (94, 48), (64,
    // 18) and (34, 48).
    for (const Vector3& at : {Vector3(0.75f, 0.0f, 0.0f), Vector3(0.0f, 0.75f, 0.0f), Vector3(-0.75f, 0.0f, 0.0f)}) {
        const Tests::ShotColour band = Tests::Shot_Pixel(pixels, WIDTH, HEIGHT, Pixel_X(at.X), Pixel_Y(at.Y));
        Print("radius 0.75", Pixel_X(at.X), Pixel_Y(at.Y), band);
        EXPECT_NEAR(band.r, red, 2);
        EXPECT_NEAR(band.g, 0, 2);
        EXPECT_NEAR(band.b, blue, 2);
    }
    const Tests::ShotColour outside = Tests::Shot_Pixel(pixels, WIDTH, HEIGHT, Pixel_X(1.25f), Pixel_Y(0.0f));
    EXPECT_EQ(outside.r + outside.g + outside.b, 0) << "beyond the outer radius";
    ring->Release_Ref();
}

TEST_F(PrimitiveGpuTest, ABoxOfOpacityAQuarterOverBlack)
{
    GpuTest::EngineFrame frame(WIDTH, HEIGHT);
    ASSERT_EQ(frame.Start(), "");
    // Asserted before a box is made, so a hook that did not run is reported as such and not as a
    // black picture.
    ASSERT_TRUE(BoxRenderObjClass::Is_Initialized()) << "started with the device";
    BoxRecord record = {};
    std::memcpy(record.Name, "Box", 4);
    record.Colour[0] = 255;
    // The third colour component stays 0 from the zeroed record, which is why blue is expected to
    // be 0.
    record.Colour[1] = 102;
    record.Extent[0] = record.Extent[1] = record.Extent[2] = 0.5f;
    auto* box = new AABoxRenderObjClass(record);
    Place(*box, Vector3(0.0f, 0.0f, -10.0f));
    // This mask is global and not a property of the box, so TearDown sets it back to 0.
    YY3D::Set_Collision_Box_Display_Mask(1);
    const std::vector<uint8_t> pixels =
        Frame(frame, "primitive-box", [&](RenderInfoClass& info) { box->Render(info); });
    const Tests::ShotColour middle = Tests::Shot_Pixel(pixels, WIDTH, HEIGHT, Pixel_X(0.0f), Pixel_Y(0.0f));
    Print("box centre", Pixel_X(0.0f), Pixel_Y(0.0f), middle);
    // Colour x 0.25 over black: alpha byte 63 of 255.
    EXPECT_NEAR(middle.r, int(255 * 63 / 255.0f), 1);
    // Gives 25 here and 63 for red. Opacity 0.25 x 255 = 63.75 is cut to 63 before the blend.
    EXPECT_NEAR(middle.g, int(102 * 63 / 255.0f), 1);
    EXPECT_NEAR(middle.b, 0, 1);
    // Column 96, outside the box, whose extent of 0.5 reaches column 84 at most.
    const Tests::ShotColour beside = Tests::Shot_Pixel(pixels, WIDTH, HEIGHT, Pixel_X(0.8f), Pixel_Y(0.0f));
    EXPECT_EQ(beside.r + beside.g + beside.b, 0);
    box->Release_Ref();
}

TEST_F(PrimitiveGpuTest, ASpheresAlphaFollowsItsAlphaVector)
{
    GpuTest::EngineFrame frame(WIDTH, HEIGHT);
    ASSERT_EQ(frame.Start(), "");
    SphereRecord record = {};
    std::memcpy(record.Name, "Dome", 5);
    record.Attributes = SphereRecord::ALPHA_VECTOR;
    record.Extent[0] = record.Extent[1] = record.Extent[2] = 1.0f;
    record.Colour[0] = record.Colour[1] = record.Colour[2] = 1.0f;
    record.Alpha = 1.0f;
    record.Scale[0] = record.Scale[1] = record.Scale[2] = 1.0f;
    record.AlphaVector[3] = 1.0f; // the x axis
    record.AlphaVector[4] = 1.0f;
    auto* sphere = new SphereRenderObjClass(record, SphereChannels{});
    Place(*sphere, Vector3(0.0f, 0.0f, -10.0f));
    // White blended over black reads back as roughly 255 times the alpha, so the red byte alone
    // measures the fade. The CULL bits are cleared so that the facing of the triangles plays no
    // part.
    sphere->Set_Shader_Word(PRIMITIVE_TRANSLUCENT_WORD & ~ShaderClass::CULL);
    const std::vector<uint8_t> pixels =
        Frame(frame, "primitive-sphere", [&](RenderInfoClass& info) { sphere->Render(info); });
    // Along x the fade grows from the centre (normal across the axis) to the rim (along it); along y
    // it stays opaque.
    int previous = 1000;
    for (float x : {0.0f, 0.4f, 0.7f, 0.9f}) {
        const Tests::ShotColour read = Tests::Shot_Pixel(pixels, WIDTH, HEIGHT, Pixel_X(x), Pixel_Y(0.05f));
        Print("along x", Pixel_X(x), Pixel_Y(0.05f), read);
        // Strictly less, so a fade that stalls between two probes fails too. The starting value of
        // 1000 is above any byte, which lets the first probe pass.
        EXPECT_LT(read.r, previous) << x;
        previous = read.r;
    }
    const Tests::ShotColour centre = Tests::Shot_Pixel(pixels, WIDTH, HEIGHT, Pixel_X(0.0f), Pixel_Y(0.05f));
    // Almost as far from the centre as the outermost x probe, but across the axis. A fade that
    // depended on the distance alone would darken it as well.
    const Tests::ShotColour top = Tests::Shot_Pixel(pixels, WIDTH, HEIGHT, Pixel_X(0.05f), Pixel_Y(0.85f));
    Print("along y", Pixel_X(0.05f), Pixel_Y(0.85f), top);
    EXPECT_GT(centre.r, 200);
    EXPECT_GT(top.r, 150) << "across the axis the sphere stays opaque";
    sphere->Release_Ref();
}

TEST_F(PrimitiveGpuTest, ALinesPixelsLieOnItsProjectedSegment)
{
    GpuTest::EngineFrame frame(WIDTH, HEIGHT);
    ASSERT_EQ(frame.Start(), "");
    const Vector3 start(-1.0f, -0.5f, -10.0f);
    const Vector3 end(1.0f, 0.5f, -10.0f);
    // Width 0.1 is 4 pixels, and the colour is pure green, so the green byte alone tells line from
    // background.
    auto* line = new Line3DClass(start, end, 0.1f, 0.0f, 1.0f, 0.0f);
    const std::vector<uint8_t> pixels =
        Frame(frame, "primitive-line", [&](RenderInfoClass& info) { line->Render(info); });
    int lit = 0;
    int away = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            const Tests::ShotColour read = Tests::Shot_Pixel(pixels, WIDTH, HEIGHT, x, y);
            if (read.g == 0)
                continue;
            ++lit;
            // Distance of the pixel centre from the projected segment, in pixels.
            const float px = (float(x) + 0.5f - CENTRE_X) / PIXELS_PER_UNIT;
            // Inverts Pixel_X and Pixel_Y, with half a pixel added to reach the pixel's centre.
            const float py = (CENTRE_Y - float(y) - 0.5f) / PIXELS_PER_UNIT;
            const float dx = end.X - start.X;
            const float dy = end.Y - start.Y;
            // The position of the nearest point along the segment, clamped to 0..1 so that a pixel
            // past an end is measured to that end and not to the endless line.
            const float t = std::clamp(((px - start.X) * dx + (py - start.Y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
            const float distance = std::hypot(px - (start.X + t * dx), py - (start.Y + t * dy)) * PIXELS_PER_UNIT;
            // The limit is 2 x 1.5 + 1 = 4 pixels: the half width, half as much again, and one
            // pixel for rasterisation.
            if (distance > 0.05f * PIXELS_PER_UNIT * 1.5f + 1.0f)
                ++away;
        }
    std::cout << "line: " << lit << " lit pixels, " << away << " away from the segment" << std::endl;
    // The full line would cover about 89 x 4 = 356 pixels, so this lower bound only catches a
    // picture that is nearly empty. The distance check alone would pass on a black one.
    EXPECT_GT(lit, 40) << "about 89 pixels long, 4 wide";
    EXPECT_EQ(away, 0);
    // The segment's midpoint is the origin. This pixel's centre lies about 0.7 pixels from the
    // line, well within its half width of 2.
    const Tests::ShotColour middle = Tests::Shot_Pixel(pixels, WIDTH, HEIGHT, Pixel_X(0.0f), Pixel_Y(0.0f));
    EXPECT_EQ(middle.g, 255);
    line->Release_Ref();
}

} // namespace
