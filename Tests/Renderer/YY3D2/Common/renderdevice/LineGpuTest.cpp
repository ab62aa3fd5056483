// Point groups and segmented lines on Mesa's CPU Vulkan renderer through the library front (128 × 96,
// validation layer on), read back from the window. A projection maps camera x, y to pixels, so the
// expected pictures are computed here: three point-group quads (red 8, green 16 and blue 32 pixels
// wide) drawn once through the vertex path and once through the sprite path must appear as squares
// at their centres with their sizes, and agree with each other; a segmented line seen from the side
// must be as thick as its edge rays put it, 2 h L / sqrt(L^2 + h^2). Pictures go to gpu-pictures/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "BaseLib/Matrix4x4.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/PointGroup.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/SegmentedLine.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/SortingRenderer.h"
#include "Tests/Support/EngineFrameHarness.h"
#include "Tests/Support/ShotCheck.h"

namespace {

constexpr int WIDTH = 128;
constexpr int HEIGHT = 96;
// Always passing the depth test, colour writes, source one over destination zero, the vertex colour.
constexpr uint32_t OPAQUE_SHADER = ShaderClass::PASS_ALWAYS | ShaderClass::COLOR_WRITE |
                                   (1u << ShaderClass::PRIMARY_GRADIENT_SHIFT) |
                                   (ShaderClass::SRCBLEND_ONE << ShaderClass::SRC_BLEND_SHIFT);

struct Square {
    float x;
    float y;
    float size;
    Vector4 colour;
    Tests::ShotColour expected;
};
const Square SQUARES[3] = {{20.0f, 30.0f, 8.0f, {1, 0, 0, 1}, {255, 0, 0}},
                           {50.0f, 40.0f, 16.0f, {0, 1, 0, 1}, {0, 255, 0}},
                           {96.0f, 56.0f, 32.0f, {0, 0, 1, 1}, {0, 0, 255}}};

// Camera x, y to pixels with (originX, originY) at camera (0, 0), parallel along z; camera z -10
// lands at depth 0.1.
Matrix4x4 Pixel_Projection(float originX, float originY)
{
    Matrix4x4 projection;
    projection[0] = {2.0f / WIDTH, 0, 0, 2.0f * originX / WIDTH - 1.0f};
    projection[1] = {0, -2.0f / HEIGHT, 0, 1.0f - 2.0f * originY / HEIGHT};
    projection[2] = {0, 0, -0.01f, 0};
    projection[3] = {0, 0, 0, 1};
    return projection;
}

template <class Draw>
void Frame(const Matrix4x4& projection, Draw draw)
{
    const float black[3] = {0.0f, 0.0f, 0.0f};
    ASSERT_EQ(YY3D::Begin_Render(true, true, black, 1.0f), 0);
    RenderDevice::Set_Viewport(YY3DViewport{0, 0, uint32_t(WIDTH), uint32_t(HEIGHT), 0.0f, 1.0f});
    RenderDevice::Set_View_Identity();
    RenderDevice::Set_World_Identity();
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_PROJECTION, projection);
    draw();
    ASSERT_EQ(YY3D::End_Render(true), 0);
}

// The bounding box (x0, y0 inclusive; x1, y1 exclusive) of the pixels within 2 of the colour.
struct Box {
    int x0 = WIDTH, y0 = HEIGHT, x1 = 0, y1 = 0;
};
Box Box_Of(const std::vector<uint8_t>& pixels, const Tests::ShotColour& colour)
{
    Box box;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            const Tests::ShotColour p = Tests::Shot_Pixel(pixels, WIDTH, HEIGHT, x, y);
            if (std::abs(p.r - colour.r) > 2 || std::abs(p.g - colour.g) > 2 || std::abs(p.b - colour.b) > 2)
                continue;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x + 1);
            box.y1 = std::max(box.y1, y + 1);
        }
    }
    return box;
}

// Draws the three squares through the point group; `frames` forces the vertex path.
void Draw_Squares(bool frames)
{
    std::vector<Vector3> positions;
    auto* p = new ShareBufferClass<Vector3>(3);
    auto* c = new ShareBufferClass<Vector4>(3);
    auto* s = new ShareBufferClass<float>(3);
    auto* f = frames ? new ShareBufferClass<uint8_t>(3) : nullptr;
    for (int i = 0; i < 3; ++i) {
        // The camera is 10 units from the points; the projection puts them on their pixels.
        p->Get_Array()[i] = Vector3(SQUARES[i].x, SQUARES[i].y, -10.0f);
        c->Get_Array()[i] = SQUARES[i].colour;
        s->Get_Array()[i] = SQUARES[i].size;
    }
    PointGroupClass group;
    group.Set_Shader(ShaderClass(OPAQUE_SHADER));
    group.Set_Point_Mode(PointGroupClass::POINT_MODE_QUADS);
    group.Set_Flag(PointGroupClass::POINT_FLAG_WORLD_SPACE, true);
    group.Set_Billboard(true);
    group.Set_Arrays(p, c, nullptr, s, nullptr, f, -1);
    for (RefCountClass* buffer : std::initializer_list<RefCountClass*>{p, c, s, f})
        if (buffer != nullptr)
            buffer->Release_Ref();
    group.Render();
}

TEST(LineGpuTest, PointGroupQuadsAppearAsSquaresOnBothPaths)
{
    GpuTest::Use_Shaders_Beside_Program();
    DeviceLayerHooks hooks;
    Install_Sorting_Hooks(hooks);
    PointGroupClass::Install_Hooks(hooks);
    RenderDevice::Set_Device_Layer_Hooks(hooks);
    {
        GpuTest::EngineFrame frame(WIDTH, HEIGHT);
        ASSERT_EQ(frame.Start(), "");
        ASSERT_TRUE(PointGroupClass::Is_Initialized()) << "built by the device layer's entry";
        const Matrix4x4 projection = Pixel_Projection(0.0f, 0.0f);

        std::vector<uint8_t> pictures[2];
        for (int path = 0; path < 2; ++path) {
            const bool vertexPath = path == 0;
            for (int pass = 0; pass < 2; ++pass)
                Frame(projection, [&] { Draw_Squares(vertexPath); });
            pictures[path] = GpuTest::Read_Window(*frame.Window(), WIDTH, HEIGHT);
            ASSERT_EQ(pictures[path].size(), size_t(WIDTH) * HEIGHT * 4);
            Tests::Save_Shot(vertexPath ? "line-points-vertex" : "line-points-sprite", pictures[path], WIDTH, HEIGHT);
            if (!vertexPath) {
                EXPECT_TRUE(RenderDevice::Can_Instance_Particles()) << "the sprite tables were taken";
            }
            for (const Square& square : SQUARES) {
                const Box box = Box_Of(pictures[path], square.expected);
                const float half = square.size / 2.0f;
                std::cout << (vertexPath ? "vertex" : "sprite") << " path, " << square.size << "-pixel square: x "
                          << box.x0 << ".." << box.x1 << ", y " << box.y0 << ".." << box.y1 << " (computed "
                          << square.x - half << ".." << square.x + half << ", " << square.y - half << ".."
                          << square.y + half << ")" << std::endl;
                EXPECT_NEAR(box.x0, square.x - half, 1.0);
                EXPECT_NEAR(box.x1, square.x + half, 1.0);
                EXPECT_NEAR(box.y0, square.y - half, 1.0);
                EXPECT_NEAR(box.y1, square.y + half, 1.0);
            }
        }
        size_t differing = 0;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                const Tests::ShotColour a = Tests::Shot_Pixel(pictures[0], WIDTH, HEIGHT, x, y);
                const Tests::ShotColour b = Tests::Shot_Pixel(pictures[1], WIDTH, HEIGHT, x, y);
                if (std::abs(a.r - b.r) > 2 || std::abs(a.g - b.g) > 2 || std::abs(a.b - b.b) > 2)
                    ++differing;
            }
        // At most one differing pixel per edge pixel of the three squares.
        const size_t edges = size_t(4 * (8 + 16 + 32));
        std::cout << differing << " pixels differ between the vertex and the sprite path (edges: " << edges << ")"
                  << std::endl;
        EXPECT_LE(differing, edges);
    }
    RenderDevice::Set_Sorted_Triangles_Hook(nullptr);
    RenderDevice::Set_Device_Layer_Hooks({});
}

TEST(LineGpuTest, SideOnSegmentedLineHasItsProjectedThickness)
{
    GpuTest::Use_Shaders_Beside_Program();
    DeviceLayerHooks hooks;
    Install_Sorting_Hooks(hooks);
    PointGroupClass::Install_Hooks(hooks);
    RenderDevice::Set_Device_Layer_Hooks(hooks);
    {
        GpuTest::EngineFrame frame(WIDTH, HEIGHT);
        ASSERT_EQ(frame.Start(), "");
        // Each edge vertex lies h L / sqrt(L^2 + h^2) from its point, on the ray from the eye; the
        // projection here is parallel, so the vertex's offset across the view is h L^2 / (L^2 + h^2).
        // With the line far from the eye (L = 10 h) the two agree within 0.05 pixels.
        const float L = 40.0f;
        const float h = 4.0f;
        // Camera (0, 0) on pixel (64, 48): the line runs across the view at y 0, 40 units ahead.
        const Matrix4x4 projection = Pixel_Projection(64.0f, 48.0f);
        auto* line = new SegmentedLineClass();
        const Vector3 points[3] = {{-50.0f, 0.0f, -L}, {0.0f, 0.0f, -L}, {50.0f, 0.0f, -L}};
        line->Set_Points(3, points);
        line->Set_Width(2.0f * h);
        line->Set_Color(Vector3(1.0f, 1.0f, 0.0f));
        line->Set_Shader(ShaderClass(OPAQUE_SHADER));
        CameraClass camera;
        RenderInfoClass info(camera);
        for (int pass = 0; pass < 2; ++pass)
            Frame(projection, [&] { line->Render(info); });
        line->Release_Ref();
        const std::vector<uint8_t> pixels = GpuTest::Read_Window(*frame.Window(), WIDTH, HEIGHT);
        ASSERT_EQ(pixels.size(), size_t(WIDTH) * HEIGHT * 4);
        Tests::Save_Shot("line-segmented", pixels, WIDTH, HEIGHT);

        const double expected = 2.0 * h * L / std::sqrt(L * L + h * h);
        for (int x : {30, 64, 100}) {
            int thickness = 0;
            for (int y = 0; y < HEIGHT; ++y) {
                const Tests::ShotColour p = Tests::Shot_Pixel(pixels, WIDTH, HEIGHT, x, y);
                if (p.r > 128 && p.g > 128 && p.b < 64)
                    ++thickness;
            }
            std::cout << "column " << x << ": " << thickness << " pixels thick (computed " << expected << ")"
                      << std::endl;
            EXPECT_NEAR(double(thickness), expected, 1.0) << "column " << x;
        }
    }
    RenderDevice::Set_Sorted_Triangles_Hook(nullptr);
    RenderDevice::Set_Device_Layer_Hooks({});
}

} // namespace
