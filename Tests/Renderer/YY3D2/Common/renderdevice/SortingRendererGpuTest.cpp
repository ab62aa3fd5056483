// Sorted translucent quads on Mesa's CPU Vulkan renderer through the library front (128 × 96,
// validation layer on): red, green and blue quads of alpha 0.5 in sorting buffers at view depths 30,
// 20 and 10, queued in the order 20, 10, 30, blend over black when the frame ends. The pixel where all
// three overlap is read back from the window and compared with the back-to-front composite computed
// here, which must differ from the composite in queuing order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "Renderer/YY3D2/Common/renderdevice/FVFInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/SortingRenderer.h"
#include "Tests/Support/DynamicQuadVertices.h"
#include "Tests/Support/EngineFrameHarness.h"
#include "Tests/Support/FixedFunctionQuads.h"

namespace {

constexpr int WIDTH = 128;
constexpr int HEIGHT = 96;
// Depth compare less-or-equal without depth writes, colour writes, source-alpha blending over
// one-minus-source-alpha, the vertex colour as it stands, no culling and no texturing.
constexpr uint32_t ALPHA_SHADER = 0x3u | ShaderClass::COLOR_WRITE | (5u << ShaderClass::DST_BLEND_SHIFT) |
                                  (1u << ShaderClass::PRIMARY_GRADIENT_SHIFT) | (2u << ShaderClass::SRC_BLEND_SHIFT);

struct Quad {
    int left;
    float depth;
    uint32_t colour;
};

// Queues a quad of 64 × 48 pixels at (left, 24) through the device layer's sorted draw, its
// vertices at z 0 in sorting buffers and its world transform moving it to view depth `depth`.
void Queue_Quad(const Quad& quad)
{
    const float x0 = float(quad.left) / WIDTH * 2.0f - 1.0f;
    const float x1 = float(quad.left + 64) / WIDTH * 2.0f - 1.0f;
    const float y0 = 1.0f - 24.0f / HEIGHT * 2.0f;
    const float y1 = 1.0f - 72.0f / HEIGHT * 2.0f;
    const float corners[4][4] = {{x0, y0, 0, 0}, {x1, y0, 0, 0}, {x1, y1, 0, 0}, {x0, y1, 0, 0}};
    DynamicVBAccessClass vertices(BUFFER_TYPE_DYNAMIC_SORTING, DYNAMIC_FVF_TYPE, 4);
    {
        DynamicVBLockClass lock(&vertices);
        uint8_t* out = lock.Get_Formatted_Vertex_Array();
        ASSERT_NE(out, nullptr);
        GpuTest::Write_Quad_Vertices(out, vertices.FVF_Info(), corners, quad.colour);
    }
    DynamicIBAccessClass indices(BUFFER_TYPE_DYNAMIC_SORTING, 6);
    {
        DynamicIBLockClass lock(&indices);
        uint16_t* out = lock.Get_Index_Array();
        ASSERT_NE(out, nullptr);
        const uint16_t triangles[6] = {0, 3, 1, 1, 3, 2};
        std::memcpy(out, triangles, sizeof triangles);
    }
    Matrix4x4 world;
    world[2][3] = -quad.depth;
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_WORLD, world);
    RenderDevice::Set_Dynamic_Vertex_Buffer(vertices);
    RenderDevice::Set_Dynamic_Index_Buffer(indices, 0);
    RenderDevice::Set_Shader(ShaderClass(ALPHA_SHADER));
    RenderDevice::Draw_Sorted_Triangles(BUFFER_TYPE_DYNAMIC_SORTING, 0, 2, 0, 4);
}

// Source-alpha blending of the quads' colours (alpha 0.5) over black, in the order given.
void Composite(const Quad* quads, const int* order, double out[3])
{
    out[0] = out[1] = out[2] = 0.0;
    for (int i = 0; i < 3; ++i) {
        const uint32_t colour = quads[order[i]].colour;
        const double source[3] = {double((colour >> 16) & 0xFF), double((colour >> 8) & 0xFF), double(colour & 0xFF)};
        for (int c = 0; c < 3; ++c)
            out[c] = source[c] * 0.5 + out[c] * 0.5;
    }
}

TEST(SortingRendererGpuTest, TranslucentQuadsBlendBackToFront)
{
    GpuTest::Use_Shaders_Beside_Program();
    DeviceLayerHooks hooks;
    Install_Sorting_Hooks(hooks);
    RenderDevice::Set_Device_Layer_Hooks(hooks);
    {
        GpuTest::EngineFrame frame(WIDTH, HEIGHT);
        ASSERT_EQ(frame.Start(), "");

        // Red at 30, green at 20, blue at 10 (alpha 0x80), queued 20, 10, 30.
        const Quad quads[3] = {{16, 30.0f, 0x80FF0000u}, {32, 20.0f, 0x8000FF00u}, {48, 10.0f, 0x800000FFu}};
        const int queued[3] = {1, 2, 0};
        const float black[3] = {0.0f, 0.0f, 0.0f};
        for (int pass = 0; pass < 2; ++pass) {
            ASSERT_EQ(YY3D::Begin_Render(true, true, black, 1.0f), 0);
            RenderDevice::Set_Viewport(YY3DViewport{0, 0, uint32_t(WIDTH), uint32_t(HEIGHT), 0.0f, 1.0f});
            RenderDevice::Set_Material(nullptr);
            RenderDevice::Set_View_Identity();
            // Clip z = -view z / 100, so the depths land at 0.1 to 0.3.
            Matrix4x4 projection;
            projection[2][2] = -0.01f;
            RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_PROJECTION, projection);
            for (int index : queued)
                Queue_Quad(quads[index]);
            ASSERT_EQ(YY3D::End_Render(true), 0);
        }
        const std::vector<uint8_t> pixels = GpuTest::Read_Window(*frame.Window(), WIDTH, HEIGHT);
        ASSERT_EQ(pixels.size(), size_t(WIDTH) * HEIGHT * 4);

        const int backToFront[3] = {0, 1, 2};
        double expected[3];
        double inQueueOrder[3];
        Composite(quads, backToFront, expected);
        Composite(quads, queued, inQueueOrder);
        const uint8_t* pixel = &pixels[(size_t(48) * WIDTH + 64) * 4];
        const double actual[3] = {double(pixel[2]), double(pixel[1]), double(pixel[0])};
        std::cout << "triple overlap computed (R, G, B): (" << expected[0] << ", " << expected[1] << ", " << expected[2]
                  << "), read back: (" << actual[0] << ", " << actual[1] << ", " << actual[2] << ")" << std::endl;
        double queueDifference = 0.0;
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(actual[c], expected[c], 2.0) << "channel " << c;
            queueDifference = std::max(queueDifference, std::fabs(inQueueOrder[c] - expected[c]));
        }
        EXPECT_GT(queueDifference, 2.0);
    }
    RenderDevice::Set_Sorted_Triangles_Hook(nullptr);
    RenderDevice::Set_Device_Layer_Hooks({});
}

} // namespace
