// The GPU as the oracle of the block decoders: BC1, BC3 and BC7 textures made by the art writer, and
// a texture of BC7 blocks of every mode, drawn point-sampled texel for pixel on quads by the render
// core on the Vulkan back end (Mesa's CPU renderer, virtual X server, validation layer) and read back
// from the window, match the texture conversion library's decoding within 2 per channel.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/TexConv/DdsContainer.h"
#include "Platform/TexConv/TexConv.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Tests/Support/FixedFunctionQuads.h"
#include "Tests/Support/RenderCoreTestDevice.h"
#include "Tools/ArtWriter/ArtWriter.h"

namespace {

namespace fs = std::filesystem;

constexpr int WIDTH = 128;
constexpr int HEIGHT = 96;
constexpr uint32_t SIZE = 32; // texels of each texture side, drawn one texel per pixel
constexpr uint32_t TRIANGLE_STRIP = 5;

// One texture: its device format and its level-0 blocks, packed row after row.
struct BlockTexture {
    const char* name;
    uint32_t deviceFormat;
    uint32_t gpuFormat;
    std::vector<uint8_t> blocks;
};

BlockTexture From_Art_Writer(const char* name, uint32_t deviceFormat, uint32_t gpuFormat, const ArtWriter::Fill& fill)
{
    ArtWriter::DdsDescription description;
    description.width = description.height = SIZE;
    description.format = gpuFormat;
    description.levels = {fill};
    const std::string file = ArtWriter::Write_Dds(description);
    TexConv::DdsContainer dds;
    std::string reason;
    EXPECT_TRUE(TexConv::Parse_Dds_Container(reinterpret_cast<const uint8_t*>(file.data()), file.size(), dds, &reason))
        << reason;
    const TexConv::DdsLevel& level = dds.levels.at(0);
    return {name, deviceFormat, gpuFormat,
            std::vector<uint8_t>(file.begin() + std::ptrdiff_t(level.offset),
                                 file.begin() + std::ptrdiff_t(level.offset + level.size))};
}

// BC7 blocks of every mode in turn, the other bits from a fixed generator.
BlockTexture Every_Bc7_Mode()
{
    std::vector<uint8_t> blocks((SIZE / 4) * (SIZE / 4) * 16);
    uint32_t state = 0x2545F491u;
    for (size_t i = 0; i < blocks.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        blocks[i] = uint8_t(state >> 24);
    }
    for (size_t block = 0; block * 16 < blocks.size(); ++block) {
        const uint32_t mode = uint32_t(block % 8);
        uint8_t& first = blocks[block * 16];
        first = uint8_t((first & ~((2u << mode) - 1)) | (1u << mode));
    }
    return {"every BC7 mode", YY3D_FMT_BC7, TexConv::FORMAT_BC7_UNORM, blocks};
}

class TexConvGpuTest : public ::testing::Test {
protected:
    void SetUp() override { GpuTest::Use_Shaders_Beside_Program(); }
    void TearDown() override { Reset_Shader_Cache(); }

    static CoreTexture* Upload(RenderCore& core, const BlockTexture& texture)
    {
        CoreTexture* made = nullptr;
        EXPECT_EQ(core.Create_Texture(SIZE, SIZE, 1, 0, texture.deviceFormat, 0, &made), YY3D_OK) << texture.name;
        if (made == nullptr)
            return nullptr;
        YY3DLockedRect locked = {};
        EXPECT_EQ(core.Lock_Texture_Level(made, 0, &locked, nullptr, 0), YY3D_OK);
        const size_t rowBytes = texture.blocks.size() / (SIZE / 4);
        for (size_t row = 0; row < SIZE / 4; ++row) {
            std::memcpy(static_cast<uint8_t*>(locked.bits) + row * size_t(locked.pitch),
                        &texture.blocks[row * rowBytes], rowBytes);
        }
        EXPECT_EQ(core.Unlock_Texture_Level(made, 0), YY3D_OK);
        return made;
    }

    // The quad covering pixels [left, left + SIZE) × [top, top + SIZE), texel (0, 0) at its top left.
    static void Draw_Quad(RenderCore& core, int left, int top)
    {
        const auto x = [](int pixel) { return float(pixel) / (WIDTH / 2.0f) - 1.0f; };
        const auto y = [](int pixel) { return 1.0f - float(pixel) / (HEIGHT / 2.0f); };
        const int right = left + int(SIZE);
        const int bottom = top + int(SIZE);
        const GpuTest::QuadVertex quad[4] = {{x(left), y(top), 0.5f, 0, 0, -1, 0, 0},
                                             {x(right), y(top), 0.5f, 0, 0, -1, 1, 0},
                                             {x(left), y(bottom), 0.5f, 0, 0, -1, 0, 1},
                                             {x(right), y(bottom), 0.5f, 0, 0, -1, 1, 1}};
        core.Draw_Primitive_User(TRIANGLE_STRIP, 2, quad, sizeof(GpuTest::QuadVertex));
    }
};

TEST_F(TexConvGpuTest, BlockTexturesDrawAsTheLibraryDecodesThem)
{
    const std::vector<BlockTexture> textures = {
        From_Art_Writer("BC1", YY3D_FMT_DXT1, TexConv::FORMAT_BC1_UNORM,
                        ArtWriter::Fill::Ramp({250, 10, 30, 255}, {20, 240, 200, 255})),
        From_Art_Writer("BC3", YY3D_FMT_DXT5, TexConv::FORMAT_BC3_UNORM,
                        ArtWriter::Fill::Checker({200, 40, 90, 255}, {30, 160, 220, 70}, 3)),
        From_Art_Writer("BC7", YY3D_FMT_BC7, TexConv::FORMAT_BC7_UNORM,
                        ArtWriter::Fill::Ramp({5, 90, 250, 255}, {240, 200, 10, 128})),
        Every_Bc7_Mode(),
    };
    constexpr int TOP = 32;

    GpuTest::RenderCoreDevice device(WIDTH, HEIGHT, WIDTH, HEIGHT);
    ASSERT_TRUE(device.Ready()) << device.Failure();
    RenderCore& core = device.Core();
    CoreVertexDeclaration* declaration = nullptr;
    ASSERT_EQ(core.Create_Vertex_Declaration(GpuTest::QUAD_VERTEX_ELEMENTS, &declaration), YY3D_OK);
    std::vector<CoreTexture*> uploaded;
    for (const BlockTexture& texture : textures)
        uploaded.push_back(Upload(core, texture));

    // FIFO shows an image by the time the next frame's fence was waited for: two frames.
    for (int frame = 0; frame < 2; ++frame) {
        core.Clear(true, true, 0xFF000000u, 1.0f, 0);
        core.Set_Vertex_Declaration(declaration);
        core.Set_Render_State(22, 1);    // no culling
        core.Set_Render_State(137, 0);   // unlit: white vertices times the texel
        core.Set_Sampler_State(0, 5, 1); // point magnification
        core.Set_Sampler_State(0, 6, 1); // point minification
        core.Set_Sampler_State(0, 7, 0); // no mip filter
        for (size_t i = 0; i < uploaded.size(); ++i) {
            core.Set_Texture(0, uploaded[i]);
            Draw_Quad(core, int(i * SIZE), TOP);
        }
        core.Set_Texture(0, nullptr);
        ASSERT_EQ(core.Present(), S_OK);
    }
    const std::vector<uint8_t> window = GpuTest::Read_Window(device.Window(), WIDTH, HEIGHT);
    ASSERT_EQ(window.size(), size_t(WIDTH) * HEIGHT * 4);

    for (size_t i = 0; i < textures.size(); ++i) {
        const BlockTexture& texture = textures[i];
        const TexConv::Image image{SIZE,
                                   SIZE,
                                   texture.gpuFormat,
                                   texture.blocks.size() / (SIZE / 4),
                                   texture.blocks.size(),
                                   const_cast<uint8_t*>(texture.blocks.data())};
        TexConv::ScratchImage decoded;
        ASSERT_EQ(TexConv::Decompress(image, TexConv::FORMAT_B8G8R8A8_UNORM, decoded), S_OK);
        // The window holds B, G, R (and 255): compare the colour channels of the quad.
        std::vector<uint8_t> actual;
        std::vector<uint8_t> expected;
        for (uint32_t y = 0; y < SIZE; ++y) {
            const uint8_t* shown = &window[(size_t(TOP + y) * WIDTH + i * SIZE) * 4];
            const uint8_t* made = decoded.GetPixels() + size_t(y) * SIZE * 4;
            for (uint32_t x = 0; x < SIZE; ++x) {
                actual.insert(actual.end(), {shown[x * 4], shown[x * 4 + 1], shown[x * 4 + 2], 255});
                expected.insert(expected.end(), {made[x * 4], made[x * 4 + 1], made[x * 4 + 2], 255});
            }
        }
        EXPECT_TRUE(GpuTest::Pixels_Near_Allowing(actual, expected, SIZE, SIZE, 2, 0,
                                                  std::string("texconv-gpu-") + std::to_string(i)))
            << texture.name;
    }

    core.Set_Vertex_Declaration(nullptr);
    core.Release_Vertex_Declaration(declaration);
    for (CoreTexture* texture : uploaded)
        core.Release_Texture(texture);
}

} // namespace
