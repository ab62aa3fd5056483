// Particles on Mesa's CPU Vulkan renderer through the device layer (128 × 96, validation layer on):
// 1,000 camera-facing particles on a 40 × 25 grid, each a 2 × 2-pixel square coloured by its index,
// under a camera that maps world units to pixels. The window is read back and compared with the same
// squares drawn here; at most 1 % of the pixels may differ. Drawn once in one call and once from an
// uploaded range. Then 12 quads of one geometry with their own world matrices drawn between the
// instancing brackets must give the picture drawn without them, as one instanced draw.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "BaseLib/Matrix4x4.h"
#include "Renderer/YY3D2/Common/renderdevice/FVFInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Tests/Support/DynamicQuadVertices.h"
#include "Tests/Support/EngineFrameHarness.h"
#include "Tests/Support/FixedFunctionQuads.h"

namespace {

constexpr int WIDTH = 128;
constexpr int HEIGHT = 96;
constexpr int COLUMNS = 40;
constexpr int ROWS = 25;
constexpr int COUNT = COLUMNS * ROWS;
// Always passing the depth test, colour writes, source one over destination zero, the vertex colour.
constexpr uint32_t OPAQUE_SHADER = ShaderClass::PASS_ALWAYS | ShaderClass::COLOR_WRITE |
                                   (1u << ShaderClass::PRIMARY_GRADIENT_SHIFT) |
                                   (ShaderClass::SRCBLEND_ONE << ShaderClass::SRC_BLEND_SHIFT);

struct Record {
    float position[3];
    float size;
    uint32_t colour; // A8R8G8B8
    uint8_t values[4];
};
static_assert(sizeof(Record) == 24);

uint32_t Colour_Of(int index)
{
    return 0xFF000000u | uint32_t((index * 37) % 200 + 55) << 16 | uint32_t((index * 11) % 200 + 55) << 8 |
           uint32_t((index * 5) % 200 + 55);
}

// Centre of particle i in pixels: a 3-pixel grid starting at (4, 4).
void Centre_Of(int index, int* x, int* y)
{
    *x = 4 + 3 * (index % COLUMNS);
    *y = 4 + 3 * (index / COLUMNS);
}

std::vector<Record> Grid()
{
    std::vector<Record> records(COUNT);
    for (int i = 0; i < COUNT; ++i) {
        int x = 0, y = 0;
        Centre_Of(i, &x, &y);
        records[i] = {{float(x), float(y), 0.0f}, 1.0f, Colour_Of(i), {0, 0, 0, 0}};
    }
    return records;
}

// The squares drawn on the CPU over black, as B, G, R, A bytes.
std::vector<uint8_t> Reference()
{
    std::vector<uint8_t> pixels(size_t(WIDTH) * HEIGHT * 4, 0);
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    for (int i = 0; i < COUNT; ++i) {
        int x = 0, y = 0;
        Centre_Of(i, &x, &y);
        const uint32_t colour = Colour_Of(i);
        for (int py = y - 1; py <= y; ++py) {
            for (int px = x - 1; px <= x; ++px) {
                uint8_t* pixel = &pixels[(size_t(py) * WIDTH + px) * 4];
                pixel[0] = uint8_t(colour);
                pixel[1] = uint8_t(colour >> 8);
                pixel[2] = uint8_t(colour >> 16);
            }
        }
    }
    return pixels;
}

size_t Pixels_Off(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected)
{
    size_t off = 0;
    for (size_t i = 0; i + 3 < expected.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            if (std::abs(int(actual[i + c]) - int(expected[i + c])) > 2) {
                ++off;
                break;
            }
        }
    }
    return off;
}

// Orientation 0 has the corners (-1, -1), (1, -1), (1, 1), (-1, 1); no turn.
void Set_Tables()
{
    std::vector<ParticleTables> tableA(512, ParticleTables{{0, 0, 0, 0}});
    std::vector<ParticleTables> tableB(256, ParticleTables{{1, 0, 0, 1}});
    for (int orientation = 0; orientation < 256; ++orientation) {
        tableA[orientation * 2] = {{-1, -1, 1, -1}};
        tableA[orientation * 2 + 1] = {{1, 1, -1, 1}};
    }
    RenderDevice::Set_Particle_Tables(tableA.data(), tableB.data());
}

// One frame: black, the camera mapping world x, y to pixels, then the draw.
template <class Draw>
void Frame(Draw draw)
{
    const float black[3] = {0.0f, 0.0f, 0.0f};
    ASSERT_EQ(YY3D::Begin_Render(true, true, black, 1.0f), 0);
    RenderDevice::Set_Viewport(YY3DViewport{0, 0, uint32_t(WIDTH), uint32_t(HEIGHT), 0.0f, 1.0f});
    RenderDevice::Set_Material(nullptr);
    RenderDevice::Set_View_Identity();
    Matrix4x4 projection;
    projection[0] = {2.0f / WIDTH, 0, 0, -1};
    projection[1] = {0, -2.0f / HEIGHT, 0, 1};
    projection[2] = {0, 0, 1, 0};
    projection[3] = {0, 0, 0, 1};
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_PROJECTION, projection);
    Matrix4x4 world;
    RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_WORLD, world);
    RenderDevice::Set_Shader(ShaderClass(OPAQUE_SHADER));
    RenderDevice::Set_Texture(0, nullptr);
    draw();
    ASSERT_EQ(YY3D::End_Render(true), 0);
}

TEST(ParticlesGpuTest, AGridOfParticlesMatchesTheSquaresDrawnOnTheCpu)
{
    GpuTest::Use_Shaders_Beside_Program();
    GpuTest::EngineFrame frame(WIDTH, HEIGHT);
    ASSERT_EQ(frame.Start(), "");
    Set_Tables();
    ASSERT_TRUE(RenderDevice::Can_Instance_Particles());
    const std::vector<Record> records = Grid();
    ParticleDrawData parameters = {};
    parameters.soft = 1; // camera facing
    const std::vector<uint8_t> expected = Reference();

    for (int pass = 0; pass < 2; ++pass) {
        Frame(
            [&] { RenderDevice::Draw_Particles(reinterpret_cast<const float*>(records.data()), COUNT, &parameters); });
    }
    std::vector<uint8_t> pixels = GpuTest::Read_Window(*frame.Window(), WIDTH, HEIGHT);
    ASSERT_EQ(pixels.size(), expected.size());
    size_t off = Pixels_Off(pixels, expected);
    std::cout << "one draw: " << off << " of " << WIDTH * HEIGHT << " pixels differ from the CPU reference"
              << std::endl;
    EXPECT_LE(off, size_t(WIDTH * HEIGHT / 100));

    for (int pass = 0; pass < 2; ++pass) {
        Frame([&] {
            ASSERT_TRUE(
                RenderDevice::Upload_Particles(reinterpret_cast<const ParticleDrawData*>(records.data()), COUNT));
            RenderDevice::Draw_Particle_Range(0, COUNT / 2, &parameters);
            RenderDevice::Draw_Particle_Range(COUNT / 2, COUNT - COUNT / 2, &parameters);
        });
    }
    pixels = GpuTest::Read_Window(*frame.Window(), WIDTH, HEIGHT);
    off = Pixels_Off(pixels, expected);
    std::cout << "uploaded range: " << off << " of " << WIDTH * HEIGHT << " pixels differ from the CPU reference"
              << std::endl;
    EXPECT_LE(off, size_t(WIDTH * HEIGHT / 100));
}

// Twelve 8 × 8-pixel quads of one geometry, each moved by its world matrix.
void Draw_Quads(bool instanced)
{
    DynamicVBAccessClass vertices(BUFFER_TYPE_DYNAMIC_DEVICE, DYNAMIC_FVF_TYPE, 4);
    {
        DynamicVBLockClass lock(&vertices);
        uint8_t* out = lock.Get_Formatted_Vertex_Array();
        ASSERT_NE(out, nullptr);
        const float corners[4][4] = {{0, 0, 0, 0}, {8, 0, 0, 0}, {8, 8, 0, 0}, {0, 8, 0, 0}};
        GpuTest::Write_Quad_Vertices(out, vertices.FVF_Info(), corners, 0xFF40C080u);
    }
    DynamicIBAccessClass indices(BUFFER_TYPE_DYNAMIC_DEVICE, 6);
    {
        DynamicIBLockClass lock(&indices);
        uint16_t* out = lock.Get_Index_Array();
        ASSERT_NE(out, nullptr);
        const uint16_t triangles[6] = {0, 3, 1, 1, 3, 2};
        std::memcpy(out, triangles, sizeof triangles);
    }
    RenderDevice::Set_Dynamic_Vertex_Buffer(vertices);
    RenderDevice::Set_Dynamic_Index_Buffer(indices, 0);
    if (instanced)
        RenderDevice::Begin_Instancing();
    for (int quad = 0; quad < 12; ++quad) {
        Matrix4x4 world;
        world[0][3] = float(4 + 10 * (quad % 6));
        world[1][3] = float(10 + 20 * (quad / 6));
        RenderDevice::Set_Transform_4x4(RenderDevice::TRANSFORM_WORLD, world);
        RenderDevice::Draw_Triangles(0, 2, 0, 4);
    }
    if (instanced)
        RenderDevice::End_Instancing();
}

TEST(ParticlesGpuTest, InstancedQuadsMatchTheQuadsDrawnOneByOne)
{
    GpuTest::Use_Shaders_Beside_Program();
    GpuTest::EngineFrame frame(WIDTH, HEIGHT);
    ASSERT_EQ(frame.Start(), "");
    std::vector<uint8_t> pictures[2];
    for (int instanced = 0; instanced < 2; ++instanced) {
        for (int pass = 0; pass < 2; ++pass)
            Frame([&] { Draw_Quads(instanced != 0); });
        pictures[instanced] = GpuTest::Read_Window(*frame.Window(), WIDTH, HEIGHT);
    }
    ASSERT_EQ(pictures[0].size(), size_t(WIDTH) * HEIGHT * 4);
    const size_t off = Pixels_Off(pictures[1], pictures[0]);
    size_t lit = 0;
    for (size_t i = 0; i < pictures[0].size(); i += 4)
        lit += pictures[0][i + 1] != 0;
    char statistics[2048] = {};
    RenderDevice::Get_Frame_Statistics_Text(statistics, sizeof statistics);
    std::cout << "instanced quads: " << off << " pixels differ from the quads drawn one by one (" << lit
              << " lit); statistics:" << statistics << std::endl;
    EXPECT_EQ(lit, size_t(12 * 64));
    EXPECT_LE(off, size_t(1));
    EXPECT_NE(std::strstr(statistics, " meshinstanzen zeichnungen"), nullptr);
}

} // namespace
