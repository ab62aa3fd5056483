// A code-made 2 × 2 texture drawn through TextureClass::Apply on Mesa's CPU Vulkan renderer through
// the library front (128 × 96, validation layer on): two quads whose texture coordinates run from 0
// to 2, one texture clamped and one wrapped, point-sampled, match the pixels computed here.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/Render2D.h"
#include "Renderer/YY3D2/Common/renderdevice/Surface.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Tests/Support/CodeMadeTexture.h"
#include "Tests/Support/EngineFrameHarness.h"
#include "Tests/Support/FixedFunctionQuads.h"

namespace {

constexpr int WIDTH = 128;
constexpr int HEIGHT = 96;
constexpr int QUAD = 32;
constexpr int TOP = 32;
constexpr int LEFTS[2] = {16, 72}; // clamped, wrapped
// Texels (x, y) of the texture as A8R8G8B8: red, green / blue, white.
constexpr uint32_t TEXELS[2][2] = {{0xFFFF0000u, 0xFF00FF00u}, {0xFF0000FFu, 0xFFFFFFFFu}};

TextureClass* Two_By_Two(bool clamp)
{
    return GpuTest::Make_Code_Texture(2, 2, clamp, [](uint32_t x, uint32_t y) { return TEXELS[y][x]; });
}

// The texel index a pixel centre samples along one axis of a quad whose coordinates run 0 to 2.
int Texel_Index(int pixel, bool clamp)
{
    // Coordinates 0 to 2 over the quad's pixels: a pixel centre at (pixel + 0.5) / QUAD × 2 texture
    // widths, of two texels each.
    const int texel = (2 * pixel + 1) * 2 / QUAD;
    return clamp ? std::min(texel, 1) : texel % 2;
}

TEST(TextureGpuTest, ClampAndWrapDrawAsComputed)
{
    GpuTest::Use_Shaders_Beside_Program();
    GpuTest::EngineFrame frame(WIDTH, HEIGHT);
    ASSERT_EQ(frame.Start(), "");
    Render2DClass::Set_Screen_Resolution(RectClass(0, 0, WIDTH, HEIGHT));
    Render2DClass::Enable_Pixel_Bias(false);

    Render2DClass* renderers[2] = {};
    TextureClass* textures[2] = {};
    for (int i = 0; i < 2; ++i) {
        textures[i] = Two_By_Two(i == 0);
        renderers[i] = new Render2DClass();
        renderers[i]->Set_Coordinate_Range(RectClass(0, 0, WIDTH, HEIGHT));
        renderers[i]->Enable_Alpha(false);
        renderers[i]->Set_Texture(textures[i]);
        renderers[i]->Add_Quad(RectClass(float(LEFTS[i]), TOP, float(LEFTS[i] + QUAD), TOP + QUAD),
                               RectClass(0, 0, 2, 2));
    }
    const float black[3] = {0.0f, 0.0f, 0.0f};
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(YY3D::Begin_Render(true, true, black, 1.0f), 0);
        for (Render2DClass* renderer : renderers)
            renderer->Render();
        ASSERT_EQ(YY3D::End_Render(true), 0);
    }
    const std::vector<uint8_t> actual = GpuTest::Read_Window(*frame.Window(), WIDTH, HEIGHT);
    ASSERT_EQ(actual.size(), size_t(WIDTH) * HEIGHT * 4);

    std::vector<uint8_t> expected(size_t(WIDTH) * HEIGHT * 4, 0);
    for (size_t i = 3; i < expected.size(); i += 4)
        expected[i] = 255;
    for (int i = 0; i < 2; ++i) {
        for (int y = 0; y < QUAD; ++y) {
            for (int x = 0; x < QUAD; ++x) {
                const uint32_t texel = TEXELS[Texel_Index(y, i == 0)][Texel_Index(x, i == 0)];
                uint8_t* pixel = &expected[(size_t(TOP + y) * WIDTH + LEFTS[i] + x) * 4];
                pixel[0] = uint8_t(texel);
                pixel[1] = uint8_t(texel >> 8);
                pixel[2] = uint8_t(texel >> 16);
            }
        }
    }
    EXPECT_TRUE(GpuTest::Pixels_Near(actual, expected, WIDTH, HEIGHT, 0, "texture-gpu"));

    for (Render2DClass* renderer : renderers)
        delete renderer;
    for (TextureClass* texture : textures)
        texture->Release_Ref();
}

} // namespace
