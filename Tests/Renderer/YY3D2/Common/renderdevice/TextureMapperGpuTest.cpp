// Texture mappers on Mesa's CPU Vulkan renderer through the library front (128 × 96, validation
// layer on), with textures made in code and point sampling: a grid mapper over a 4 × 4 atlas of 16
// colours shows frames 0, 1 and 2 at sync times 0, 250 and 500 ms, and a linear-offset mapper moves
// a striped texture by half its width after 1000 ms. The pixels read back from the window are
// compared with the colours computed here.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/FVFInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/Render2D.h"
#include "Renderer/YY3D2/Common/renderdevice/Surface.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Tests/Support/CodeMadeTexture.h"
#include "Tests/Support/DynamicQuadVertices.h"
#include "Tests/Support/EngineFrameHarness.h"
#include "Tests/Support/FixedFunctionQuads.h"

namespace {

constexpr int WIDTH = 128;
constexpr int HEIGHT = 96;
constexpr int QUAD = 32;
constexpr int TOP = 32;
constexpr int GRID_LEFT = 16;
constexpr int STRIPE_LEFT = 72;
constexpr int STRIPES = 4;

uint32_t Atlas_Colour(int frame)
{
    return 0xFF000000u | uint32_t(frame * 16) << 16 | uint32_t(255 - frame * 16) << 8 | 0x40u;
}
uint32_t Stripe_Colour(int stripe)
{
    return 0xFF000000u | (stripe & 1 ? 0xFF0000u : 0x0000FFu) | uint32_t(stripe * 60) << 8;
}

// A quad of QUAD pixels at (left, TOP) with texture coordinates 0..uvSize, drawn with the material.
void Draw_Quad(int left, float uvSize, TextureClass* texture, VertexMaterialClass* material)
{
    RenderDevice::Set_Viewport(YY3DViewport{0, 0, uint32_t(WIDTH), uint32_t(HEIGHT), 0.0f, 1.0f});
    RenderDevice::Set_Engine_Texture(0, texture);
    RenderDevice::Set_Material(material);
    RenderDevice::Set_World_Identity();
    RenderDevice::Set_View_Identity();
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_PROJECTION, Matrix4x4());
    const float x0 = float(left) / WIDTH * 2.0f - 1.0f;
    const float x1 = float(left + QUAD) / WIDTH * 2.0f - 1.0f;
    const float y0 = 1.0f - float(TOP) / HEIGHT * 2.0f;
    const float y1 = 1.0f - float(TOP + QUAD) / HEIGHT * 2.0f;
    const float corners[4][4] = {
        {x0, y0, 0.0f, 0.0f}, {x1, y0, uvSize, 0.0f}, {x1, y1, uvSize, uvSize}, {x0, y1, 0.0f, uvSize}};
    RenderDevice::Set_Shader(Render2DClass::Get_Default_Shader());
    ASSERT_TRUE(GpuTest::Draw_Dynamic_Quad(corners, 0xFFFFFFFFu));
}

void Put(std::vector<uint8_t>& image, int x, int y, uint32_t colour)
{
    uint8_t* pixel = &image[(size_t(y) * WIDTH + x) * 4];
    pixel[0] = uint8_t(colour);
    pixel[1] = uint8_t(colour >> 8);
    pixel[2] = uint8_t(colour >> 16);
}

TEST(TextureMapperGpuTest, GridFramesAndMovingStripesDrawAsComputed)
{
    GpuTest::Use_Shaders_Beside_Program();
    GpuTest::EngineFrame frame(WIDTH, HEIGHT);
    ASSERT_EQ(frame.Start(), "");
    YY3D::Sync(0);

    TextureClass* atlas =
        GpuTest::Make_Code_Texture(4, 4, false, [](uint32_t x, uint32_t y) { return Atlas_Colour(int(y * 4 + x)); });
    TextureClass* stripes =
        GpuTest::Make_Code_Texture(STRIPES, 1, false, [](uint32_t x, uint32_t) { return Stripe_Colour(int(x)); });
    auto* gridMaterial = new VertexMaterialClass;
    gridMaterial->Create_Mappers(0x00070000, "FPS=4\nLog2Width=2", nullptr);
    auto* stripeMaterial = new VertexMaterialClass;
    stripeMaterial->Create_Mappers(0x00040000, "UPerSec=0.5", nullptr);
    ASSERT_NE(gridMaterial->Get_Mapper(0), nullptr);
    ASSERT_NE(stripeMaterial->Get_Mapper(0), nullptr);

    const uint32_t times[] = {0, 250, 500, 1000};
    for (uint32_t time : times) {
        YY3D::Sync(time);
        const float black[3] = {0.0f, 0.0f, 0.0f};
        for (int pass = 0; pass < 2; ++pass) {
            ASSERT_EQ(YY3D::Begin_Render(true, true, black, 1.0f), 0);
            // One cell of the atlas fills the quad (texture coordinates 0 to a quarter).
            Draw_Quad(GRID_LEFT, 0.25f, atlas, gridMaterial);
            Draw_Quad(STRIPE_LEFT, 1.0f, stripes, stripeMaterial);
            RenderDevice::Set_Material(nullptr);
            ASSERT_EQ(YY3D::End_Render(true), 0);
        }
        const std::vector<uint8_t> actual = GpuTest::Read_Window(*frame.Window(), WIDTH, HEIGHT);
        ASSERT_EQ(actual.size(), size_t(WIDTH) * HEIGHT * 4);

        std::vector<uint8_t> expected(size_t(WIDTH) * HEIGHT * 4, 0);
        for (size_t i = 3; i < expected.size(); i += 4)
            expected[i] = 255;
        // Frame = time / 250, wrapping after 16.
        const int cell = int(time / 250) % 16;
        // The offset is the fraction of -0.5 per second: 0 at 0, 0.875 at 250, 0.75 at 500, 0.5 at 1000.
        const float offset = float(time) * -0.0005f - std::floor(float(time) * -0.0005f);
        for (int y = 0; y < QUAD; ++y) {
            for (int x = 0; x < QUAD; ++x) {
                Put(expected, GRID_LEFT + x, TOP + y, Atlas_Colour(cell));
                const float u = (float(x) + 0.5f) / QUAD + offset;
                Put(expected, STRIPE_LEFT + x, TOP + y, Stripe_Colour(int(std::floor(u * STRIPES)) % STRIPES));
            }
        }
        EXPECT_TRUE(GpuTest::Pixels_Near(actual, expected, WIDTH, HEIGHT, 1, "texture-mapper-gpu")) << "at " << time;
    }

    gridMaterial->Release_Ref();
    stripeMaterial->Release_Ref();
    atlas->Release_Ref();
    stripes->Release_Ref();
}

} // namespace
