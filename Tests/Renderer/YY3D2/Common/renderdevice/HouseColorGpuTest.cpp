// House-colour textures drawn on Mesa's CPU Vulkan renderer through the library front (128 × 96,
// validation layer on): the asset manager's hue texture made as a render-core variant (the core
// recolours while drawing) and one recoloured in its pixels, each point-sampled on a quad, read
// back from the window as the recolour computes them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "Renderer/YY3D2/Common/RenderCoreRecords.h"
#include "Renderer/YY3D2/Common/renderdevice/Render2D.h"
#include "Renderer/YY3D2/Common/renderdevice/Surface.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Tests/Support/CodeMadeTexture.h"
#include "Tests/Support/EngineFrameHarness.h"
#include "Tests/Support/ShotCheck.h"

namespace {

constexpr int WIDTH = 128;
constexpr int HEIGHT = 96;
constexpr int QUAD = 32;
constexpr int TOP = 32;
constexpr int LEFTS[2] = {16, 72}; // render-core variant, pixel path
// A half-saturated red (hue 0, saturation 127/255).
constexpr uint32_t HOUSE = 0xFF8080;
// Texels (x, y) as A8R8G8B8: magenta and dark magenta at half alpha / grey at half alpha, opaque
// green.
constexpr uint32_t TEXELS[2][2] = {{0x80FF00FFu, 0x80800080u}, {0x80808080u, 0xFF00FF00u}};
// What both recolours make of them: the magentas take the house hue at their own value and the
// house saturation, (255, 128, 128) and (128, 64, 64); grey stays grey; green is neither
// translucent nor near magenta and stays.
constexpr uint8_t EXPECTED_RGB[2][2][3] = {{{255, 128, 128}, {128, 64, 64}}, {{128, 128, 128}, {0, 255, 0}}};

TextureClass* Source()
{
    return GpuTest::Make_Code_Texture(2, 2, true, [](uint32_t x, uint32_t y) { return TEXELS[y][x]; });
}

TEST(HouseColorGpuTest, RenderCoreAndPixelRecoloursDrawAsComputed)
{
    GpuTest::Use_Shaders_Beside_Program();
    GpuTest::EngineFrame frame(WIDTH, HEIGHT);
    ASSERT_EQ(frame.Start(), "");
    Render2DClass::Set_Screen_Resolution(RectClass(0, 0, WIDTH, HEIGHT));
    Render2DClass::Enable_Pixel_Bias(false);
    auto* manager = new Y3DAssetManager;

    TextureClass* source = Source();
    source->Set_Name("tqca_gpu.tga");
    TextureClass* textures[2] = {manager->Create_House_Color_Texture(source, HOUSE), Source()};
    ASSERT_NE(textures[0], nullptr);
    ASSERT_NE(textures[0]->Device_Texture(), nullptr);
    EXPECT_EQ(textures[0]->Device_Texture()->houseColour, HOUSE);
    // The pixel path's recolour on the second texture's level 0.
    SurfaceClass* level = textures[1]->Get_Surface_Level(0);
    ASSERT_NE(level, nullptr);
    int32_t pitch = 0;
    auto* bits = static_cast<uint8_t*>(level->Lock(&pitch));
    ASSERT_NE(bits, nullptr);
    Recolor_Pixels_32(bits, pitch, 2, 2, HOUSE);
    level->Unlock();
    level->Release_Ref();

    Render2DClass* renderers[2] = {};
    for (int i = 0; i < 2; ++i) {
        renderers[i] = new Render2DClass();
        renderers[i]->Set_Coordinate_Range(RectClass(0, 0, WIDTH, HEIGHT));
        renderers[i]->Enable_Alpha(false);
        renderers[i]->Set_Texture(textures[i]);
        renderers[i]->Add_Quad(RectClass(float(LEFTS[i]), TOP, float(LEFTS[i] + QUAD), TOP + QUAD),
                               RectClass(0, 0, 1, 1));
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
    Tests::Save_Shot("house-color", actual, WIDTH, HEIGHT);

    std::vector<uint8_t> expected(size_t(WIDTH) * HEIGHT * 4, 0);
    for (size_t i = 3; i < expected.size(); i += 4)
        expected[i] = 255;
    for (int quad = 0; quad < 2; ++quad) {
        for (int y = 0; y < QUAD; ++y) {
            for (int x = 0; x < QUAD; ++x) {
                const uint8_t* rgb = EXPECTED_RGB[y * 2 / QUAD][x * 2 / QUAD];
                uint8_t* pixel = &expected[(size_t(TOP + y) * WIDTH + LEFTS[quad] + x) * 4];
                pixel[0] = rgb[2];
                pixel[1] = rgb[1];
                pixel[2] = rgb[0];
            }
        }
    }
    EXPECT_TRUE(GpuTest::Pixels_Near(actual, expected, WIDTH, HEIGHT, 1, "house-color"));

    for (Render2DClass* renderer : renderers)
        delete renderer;
    for (TextureClass* texture : textures)
        texture->Release_Ref();
    source->Release_Ref();
    delete manager;
}

} // namespace
