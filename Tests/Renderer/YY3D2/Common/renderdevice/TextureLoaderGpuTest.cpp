// A DDS file through the texture loader, drawn on Mesa's CPU Vulkan renderer through the library
// front (128 × 96, validation layer on): its levels have distinct solid colours, quads of 64 down to
// 4 pixels with point mip filtering show each level's colour at their centres; with reduction 2 the
// 64-pixel quad shows the file's level 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/Render2D.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/TextureLoader.h"
#include "Tests/Support/EngineFrameHarness.h"
#include "Tests/Support/FixedFunctionQuads.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/ArtWriter/ArtWriter.h"

namespace {

constexpr int WIDTH = 128;
constexpr int HEIGHT = 96;
// Colours exact in 5-6-5, one per level of the 64 × 64 file.
const ArtWriter::Rgba COLOURS[7] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},    {255, 255, 0, 255},
                                    {255, 0, 255, 255}, {0, 255, 255, 255}, {255, 255, 255, 255}};

// The centre pixels of quads of 64, 32, 16, 8 and 4 pixels drawn with the texture.
std::vector<uint32_t> Draw(GpuTest::EngineFrame& frame, const std::string& path, int reduction)
{
    // The reduction must be set before the texture is made, because the constructor already loads
    // the file through the installed hooks.
    YY3D::Set_Texture_Reduction(reduction, 1);
    auto* texture = new TextureClass(path.c_str(), path.c_str(), 0, 0, true, true);
    EXPECT_TRUE(texture->Is_Ready());
    TextureFilterSettingsClass& filter = texture->Get_Filter();
    // Point filtering in all three settings makes a quad show one texel of one level. Blending
    // between levels would mix their colours and break the exact comparison.
    filter.MinFilter = 1;
    filter.MagFilter = 1;
    filter.MipFilter = 1;
    auto* renderer = new Render2DClass();
    renderer->Set_Coordinate_Range(RectClass(0, 0, WIDTH, HEIGHT));
    renderer->Enable_Alpha(false);
    renderer->Set_Texture(texture);
    // Each quad halves the one before and shows the whole 64-texel texture, so quad i draws level
    // i at one texel to a pixel. The positions leave gaps between the quads and stay inside the
    // 128 × 96 window.
    const int sizes[5] = {64, 32, 16, 8, 4};
    const int lefts[5] = {0, 66, 100, 118, 68};
    const int tops[5] = {0, 0, 0, 0, 40};
    for (int i = 0; i < 5; ++i) {
        renderer->Add_Quad(
            RectClass(float(lefts[i]), float(tops[i]), float(lefts[i] + sizes[i]), float(tops[i] + sizes[i])),
            RectClass(0, 0, 1, 1));
    }
    const float black[3] = {0.0f, 0.0f, 0.0f};
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(YY3D::Begin_Render(true, true, black, 1.0f), 0);
        renderer->Render();
        EXPECT_EQ(YY3D::End_Render(true), 0);
    }
    std::vector<uint32_t> centres;
    std::vector<uint8_t> pixels = GpuTest::Read_Window(*frame.Window(), WIDTH, HEIGHT);
    for (int i = 0; i < 5; ++i) {
        // This is the byte offset of the quad's centre pixel, at four bytes a pixel. The window's
        // bytes run blue, green, red, and are put together as 0xRRGGBB.
        const size_t at = (size_t(tops[i] + sizes[i] / 2) * WIDTH + size_t(lefts[i] + sizes[i] / 2)) * 4;
        // A read that came back too short gives 0 here. No entry of COLOURS is black, so the
        // comparison then fails without reading past the buffer.
        centres.push_back(
            at + 2 < pixels.size() ? uint32_t(pixels[at + 2]) << 16 | uint32_t(pixels[at + 1]) << 8 | pixels[at] : 0);
    }
    delete renderer;
    texture->Release_Ref();
    return centres;
}

uint32_t Rgb(const ArtWriter::Rgba& c)
{
    return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

TEST(TextureLoaderGpuTest, EachLevelShowsItsColour)
{
    GpuTest::Use_Shaders_Beside_Program();
    GpuTest::EngineFrame frame(WIDTH, HEIGHT);
    ASSERT_EQ(frame.Start(), "");
    Render2DClass::Set_Screen_Resolution(RectClass(0, 0, WIDTH, HEIGHT));
    Render2DClass::Enable_Pixel_Bias(false);
    TextureLoaderHooks hooks;
    hooks.requestForeground = TextureLoader::Request_Foreground_Load;
    hooks.requestBackground = TextureLoader::Request_Background_Load;
    hooks.forgetTask = TextureLoader::Forget_Task;
    // The constructor in Draw requests its load through these hooks. With none installed it would
    // ask for nothing and the texture would not be ready.
    TextureClass::Set_Loader_Hooks(hooks);

    ArtWriter::DdsDescription description;
    description.width = 64;
    description.height = 64;
    description.format = 71;
    description.mipLevels = 0;
    // The list is emptied first so that fill i belongs to level i. The seven colours cover 64 × 64
    // down to 1 × 1.
    description.levels.clear();
    for (const ArtWriter::Rgba& colour : COLOURS)
        description.levels.push_back(ArtWriter::Fill::Solid(colour));
    const std::string path = Tests::Process_Temp_Folder().path("texture-loader-gpu-levels.dds");
    ASSERT_TRUE(ArtWriter::Write_File(path, ArtWriter::Write_Dds(description)));

    const std::vector<uint32_t> full = Draw(frame, path, 0);
    // The smallest quad is 4 pixels, which is level 4, so the last two colours are not drawn.
    for (int level = 0; level < 5; ++level)
        EXPECT_EQ(full[size_t(level)], Rgb(COLOURS[level])) << "level " << level;
    const std::vector<uint32_t> reduced = Draw(frame, path, 2);
    // A reduction of 2 leaves out the 64 and 32 texel levels. The 16-texel level is then the
    // largest and is stretched over the 64-pixel quad in blue.
    EXPECT_EQ(reduced[0], Rgb(COLOURS[2]));

    // Reduction, hooks and queues are static and outlast this test. The hooks are removed before
    // the loader stops, so no texture can send it a new request.
    YY3D::Set_Texture_Reduction(0, 1);
    TextureClass::Set_Loader_Hooks({});
    TextureLoader::Stop();
    TextureLoader::Free_Queues();
}

} // namespace
