// Terrain shading and tessellation on the Vulkan back end (Mesa's CPU renderer under the validation
// layers, virtual X server), read back from the window: a flat 16 × 16-cell grid drawn in the terrain
// pass with the terrain's own pixel shader. Tessellated with the probe on, the probe's colour covers
// the grid and the statistics query counts the domain-shader points; untessellated, the base colour
// shows; with solid detail files and class 1 everywhere, the detail formula of terrain.ps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "BaseLib/Matrix4x4.h"
#include "GameEngine/Common/INI/EffectSettings.h"
#include "Renderer/YY3D2/Common/FixedFunctionRecords.h"
#include "Renderer/YY3D2/Common/RenderCoreRecords.h"
#include "Renderer/YY3D2/Common/RenderCoreState.h"
#include "Renderer/YY3D2/Common/ShaderCache.h"
#include "Renderer/YY3D2/Common/ShaderRecords.h"
#include "Renderer/YY3D2/Common/TerrainRecords.h"
#include "Tests/Renderer/YY3D2/Common/ShadowCamera.h"
#include "Tests/Support/FixedFunctionQuads.h"
#include "Tests/Support/RenderCoreTestDevice.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/ArtWriter/ArtWriter.h"

namespace {

// Draws a flat grid through a real device and judges the picture by single pixels read back from
// the window. SetUp creates the device, the camera, the vertex declaration and the terrain shader;
// a test then chooses effect flags and supplies class heights or a detail table, and Show runs
// whole frames and returns the last picture with the frame statistics. The core works with the
// fixture's own settings, so a test may change them after SetUp. TearDown must detach and release
// everything before the device goes, because the core is reached through it.
constexpr int WIDTH = 128;
constexpr int HEIGHT = 96;
constexpr uint32_t TRIANGLE_LIST = 4;
constexpr int CELLS = 16;
constexpr float CELL = 10.0f;
constexpr float HALF = CELLS * CELL / 2.0f;  // the grid spans -80..80
constexpr uint32_t BORDER = 8;               // so that map cell = x / 10 + 8 runs 0..16
constexpr uint8_t BASE[3] = {100, 120, 140}; // red, green, blue of the vertices
constexpr ArtWriter::Rgba DETAIL_A = {200, 60, 30, 255};
constexpr uint32_t ENGINE_A8R8G8B8 = 21;

// The layout has to match the declaration below: position at byte 0, colour at 12, texture
// coordinates at 16, 24 bytes in all.
struct Vertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
const YY3DVertexElement POSITION_COLOUR_UV[] = {{0, 0, YY3D_DECLTYPE_FLOAT3, 0, YY3D_DECLUSAGE_POSITION, 0},
                                                {0, 12, YY3D_DECLTYPE_COLOUR, 0, YY3D_DECLUSAGE_COLOUR, 0},
                                                {0, 16, YY3D_DECLTYPE_FLOAT2, 0, YY3D_DECLUSAGE_TEXCOORD, 0},
                                                {0xFF, 0, YY3D_DECLTYPE_UNUSED, 0, 0, 0}};

// The grid as a triangle list, two triangles per cell, atlas coordinates inside the table's cells.
std::vector<Vertex> Grid()
{
    // Packed as alpha, red, green, blue: 100, 120, 140 becomes 0xFF64788C.
    const uint32_t colour = 0xFF000000u | uint32_t{BASE[0]} << 16 | uint32_t{BASE[1]} << 8 | BASE[2];
    std::vector<Vertex> vertices;
    // Corners are computed from their indices, so neighbouring cells get exactly the same
    // positions and leave no gaps. Corner 0, 0 is at -80, -80 with coordinates 0.05; corner 16, 16
    // is at 80, 80 with 0.85.
    auto corner = [&](int i, int j) {
        const float x = -HALF + CELL * static_cast<float>(i);
        const float y = -HALF + CELL * static_cast<float>(j);
        return Vertex{x, y, 0.0f, colour, 0.05f + 0.05f * static_cast<float>(i), 0.05f + 0.05f * static_cast<float>(j)};
    };
    for (int j = 0; j < CELLS; ++j) {
        for (int i = 0; i < CELLS; ++i) {
            // Both triangles share the diagonal from 0, 0 to 1, 1. Six vertices for each of 256
            // cells make 1536.
            for (const auto& [di, dj] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}}) {
                vertices.push_back(corner(i + di, j + dj));
            }
        }
    }
    return vertices;
}

std::string Layer_File(ArtWriter::Rgba colour)
{
    ArtWriter::DdsDescription description;
    description.width = description.height = 4;
    description.format = 28; // R8G8B8A8
    // One solid colour gives the same sample wherever and however the layer is filtered, so the
    // expected pixel can be calculated.
    description.levels = {ArtWriter::Fill::Solid(colour)};
    return ArtWriter::Write_Dds(description);
}

class TerrainShadingGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GpuTest::Use_Shaders_Beside_Program();
        device = std::make_unique<GpuTest::RenderCoreDevice>(WIDTH, HEIGHT, WIDTH, HEIGHT);
        // A failure here skips the test body but still runs TearDown, which is why that checks the
        // device before it touches the core.
        ASSERT_TRUE(device->Ready()) << device->Failure();
        core().Set_Effect_Settings(&effects);
        core().Set_Terrain_Data_Folder(data.path());
        ShadowCamera::Look_At_Origin(0.0f, -60.0f, 200.0f, 1000.0f, &view, &projection);
        ASSERT_EQ(core().Create_Vertex_Declaration(POSITION_COLOUR_UV, &declaration), YY3D_OK);
        std::ifstream file("shaders/sm4/terrain.ps.hlsl", std::ios::binary);
        const std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // A missing file would give an empty string; stopping here names the cause before the
        // shader creation fails on it.
        ASSERT_FALSE(source.empty());
        ASSERT_EQ(core().Create_Pixel_Shader(source.c_str(), static_cast<uint32_t>(source.size()), "terrain.ps.hlsl",
                                             &terrainShader),
                  YY3D_OK);
        // One height for each corner of the 16 × 16 cells, all zero, to agree with the flat grid;
        // Show passes the same 17 × 17.
        heights.assign(17 * 17, 0);
    }
    void TearDown() override
    {
        if (device && device->Ready()) {
            // The class set points at members of this fixture, so it is switched off before its
            // texture is released.
            core().Set_Tessellation_Classes(&classes, false);
            // Shader and declaration are unbound first, so that neither is still current when it
            // is released.
            core().Set_Pixel_Shader(nullptr);
            core().Set_Vertex_Declaration(nullptr);
            if (terrainShader != nullptr)
                core().Release_Pixel_Shader(terrainShader);
            if (classTexture != nullptr)
                core().Release_Texture(classTexture);
            if (declaration != nullptr)
                core().Release_Vertex_Declaration(declaration);
            core().Set_Terrain_Data_Folder("");
            core().Set_Effect_Settings(nullptr);
        }
        // Only after the releases above, since core() goes through the device.
        device.reset();
        Reset_Shader_Cache();
    }
    RenderCore& core() { return device->Core(); }

    // The class set: class heights of 16 × 16 texels, full height in the 4 × 4 centre texels.
    void Set_Raised_Centre()
    {
        ASSERT_EQ(core().Create_Texture(4, 4, 1, 0, ENGINE_A8R8G8B8, 0, &classTexture), YY3D_OK);
        classRecord.texture = classTexture;
        classHeights.assign(16 * 16 * 4, 0);
        // Four bytes a texel, of which only the first is set: texel 6, 6 starts at (6 × 16 + 6) ×
        // 4 = 408.
        for (int y = 6; y < 10; ++y) {
            for (int x = 6; x < 10; ++x)
                classHeights[(y * 16 + x) * 4] = 255;
        }
        classes = {};
        classes.texture = &classRecord;
        classes.scaleU = 1.0f / 64.0f;
        classes.scaleV = 32.0f / 256.0f;
        classes.classCount = 2;
        // Both classes get the same values, so it makes no difference to the result which of them
        // a cell uses. The loop has to cover classCount.
        for (int i = 0; i < 2; ++i) {
            classes.classes[i][0] = 0.0f;
            classes.classes[i][1] = 0.0f;
            classes.classes[i][2] = 0.25f;
            classes.classes[i][3] = 1.0f;
        }
        // This points into the fixture's vector, which must not be resized while the set is in
        // use.
        classes.heights = classHeights.data();
        classes.width = 16;
        classes.height = 16;
        core().Set_Tessellation_Classes(&classes, true);
    }
    // Frames of the grid in the terrain pass; the window read after the last.
    std::vector<uint8_t> Show(bool tessellate, int frames, std::string* statistics)
    {
        const std::vector<Vertex> grid = Grid();
        // Every frame sets its whole state again, so a second call of Show with other arguments
        // does not depend on what the first one left.
        for (int frame = 0; frame < frames; ++frame) {
            core().Clear(true, true, 0xFF000000, 1.0f, 0);
            core().Set_Transform(2, view);
            core().Set_Transform(3, projection);
            core().Set_Transform(256, Matrix4x4());
            core().Set_Vertex_Declaration(declaration);
            core().Set_Render_State(22, 1);  // no culling
            core().Set_Render_State(137, 0); // no lighting: the vertex colours
            core().Set_Render_State(7, 1);
            core().Set_Render_State(14, 1);
            // The border places the map under the grid: x = -80 falls on map cell 0 and x = 80 on
            // cell 16.
            core().Set_Terrain_Height_Field(heights.data(), 17, 17, BORDER, CELL, 0.625f);
            core().Set_Pixel_Shader(terrainShader);
            // The pass and tessellation switches apply to the draws that follow, so they are set
            // before the loop and taken back before the end of the scene.
            core().Set_Terrain_Pass(true);
            core().Set_Terrain_Tessellation(tessellate);
            // Drawn in pieces of 128 triangles (the user-vertex buffer takes at most 256 KiB a draw).
            for (size_t first = 0; first < grid.size(); first += 384) {
                // Each draw reads 384 vertices without a check, so the grid's size must be a
                // multiple of that; 1536 gives four draws. Another value of CELLS could break
                // this.
                core().Draw_Primitive_User(TRIANGLE_LIST, 128, grid.data() + first, sizeof(Vertex));
            }
            core().Set_Terrain_Tessellation(false);
            core().Set_Terrain_Pass(false);
            core().Set_Pixel_Shader(nullptr);
            core().Finish_Scene_Effects();
            EXPECT_EQ(core().Present(), S_OK);
        }
        char text[4096];
        // Read after the last Present, so the text covers finished frames.
        core().Get_Frame_Statistics_Text(text, sizeof text);
        if (statistics != nullptr)
            *statistics = text;
        std::cout << "statistics:" << text << std::endl;
        return GpuTest::Read_Window(device->Window(), WIDTH, HEIGHT);
    }
    static const uint8_t* Pixel(const std::vector<uint8_t>& picture, int x, int y)
    {
        // Rows follow each other without padding: pixel 64, 48 starts at byte (48 × 128 + 64) × 4
        // = 24832. The caller keeps x and y inside the window.
        return picture.data() + (static_cast<size_t>(y) * WIDTH + x) * 4; // B, G, R, A
    }
    static std::string Colour_Text(const uint8_t* bgra)
    {
        // The bytes are reversed to print red first, the order in which the tests state their
        // colours.
        return std::to_string(bgra[2]) + ", " + std::to_string(bgra[1]) + ", " + std::to_string(bgra[0]);
    }
    // Pixels well inside the grid's picture (the flat grid spans the middle of the window).
    static std::vector<std::pair<int, int>> Inside_Points()
    {
        return {{WIDTH / 2, HEIGHT / 2},
                {WIDTH / 2 - 16, HEIGHT / 2},
                {WIDTH / 2 + 16, HEIGHT / 2 + 8},
                {WIDTH / 2, HEIGHT / 2 + 20}};
    }
    static bool Near(const uint8_t* bgra, int r, int g, int b, int tolerance)
    {
        // The tolerance applies to each channel and includes its limit, so 0 asks for an exact
        // match. Alpha is ignored.
        return std::abs(bgra[2] - r) <= tolerance && std::abs(bgra[1] - g) <= tolerance &&
               std::abs(bgra[0] - b) <= tolerance;
    }

    std::unique_ptr<GpuTest::RenderCoreDevice> device;
    EffectSettings effects;
    Tests::TempFolder data;
    Matrix4x4 view;
    Matrix4x4 projection;
    CoreVertexDeclaration* declaration = nullptr;
    CorePixelShader* terrainShader = nullptr;
    CoreTexture* classTexture = nullptr;
    TerrainTextureRecord classRecord;
    TessellationClassSet classes = {};
    std::vector<uint8_t> classHeights;
    std::vector<uint8_t> heights;
};

TEST_F(TerrainShadingGpuTest, TheProbeCoversTheTessellatedGridAndTheBaseColourShowsWithoutTessellation)
{
    effects.flags = EFFECT_TERRAIN_TESS;
    effects.terrainTessProbe = 1;
    effects.terrainTessPixels = 2.0f;
    effects.tessellation = 1.0f;
    Set_Raised_Centre();

    std::string statistics;
    const std::vector<uint8_t> probe = Show(true, 4, &statistics);
    Tests::Save_Shot("terrain-shading-probe", probe, WIDTH, HEIGHT);
    for (const auto& [x, y] : Inside_Points()) {
        // The probe writes a constant colour, so no rounding is allowed for.
        EXPECT_TRUE(Near(Pixel(probe, x, y), 0, 255, 0, 0))
            << x << ", " << y << ": " << Colour_Text(Pixel(probe, x, y));
    }
    // Show itself clears to black, so red in the corner can only come from the probe.
    EXPECT_TRUE(Near(Pixel(probe, 1, 1), 255, 0, 0, 0)) << "the probe's red clear colour outside the grid";
    std::cout << "probe colour at the grid's centre: " << Colour_Text(Pixel(probe, WIDTH / 2, HEIGHT / 2)) << std::endl;

    ASSERT_NE(statistics.find(" tessellation zeichnungen"), std::string::npos) << statistics;
    const EffectCounters& counters = core().Get_Effect_Counters();
    const double points = counters.tessPoints;
    const double measured = counters.tessMeasured;
    // Also guards the division below, as the counter is the divisor.
    ASSERT_GT(measured, 0.0) << statistics;
    // The points are a sum over all measured passes, so they are divided by the passes and then by
    // the 512 triangles of the grid.
    const double perTriangle = points / measured / (CELLS * CELLS * 2);
    std::cout << "domain-shader invocations per measured pass: " << points / measured << ", per triangle "
              << perTriangle << std::endl;
    // An undivided triangle needs three domain points, one for each corner; more than three on
    // average shows that triangles were really split.
    EXPECT_GT(perTriangle, 3.0) << statistics;

    // The flag, the probe and the class set all stay on; only the switch in the pass changes, so
    // that alone must bring back the vertex colour.
    const std::vector<uint8_t> base = Show(false, 2, nullptr);
    Tests::Save_Shot("terrain-shading-base", base, WIDTH, HEIGHT);
    for (const auto& [x, y] : Inside_Points()) {
        EXPECT_TRUE(Near(Pixel(base, x, y), BASE[0], BASE[1], BASE[2], 1))
            << x << ", " << y << ": " << Colour_Text(Pixel(base, x, y));
    }
    std::cout << "base colour at the grid's centre: " << Colour_Text(Pixel(base, WIDTH / 2, HEIGHT / 2)) << std::endl;
}

TEST_F(TerrainShadingGpuTest, SolidDetailFilesGiveTheDetailFormulaAtTheCentre)
{
    data.writeFile("ProjectData/Textures/BodenDetail/detail_a.dds", Layer_File(DETAIL_A));
    // The second layer has a clearly different colour, so a pixel that mixed it in or used it
    // instead would miss the expected value.
    data.writeFile("ProjectData/Textures/BodenDetail/detail_b.dds", Layer_File({20, 220, 90, 255}));
    TerrainDetailTable table = {};
    table.atlasWidth = table.atlasHeight = 2048.0f;
    // 28 tiles of 72 texels fill 2016 of the 2048, and the grid's largest coordinate, 0.85, is
    // texel 1741, so every vertex falls inside the table.
    table.tilePitch = 72.0f;
    table.tileSize = 64.0f;
    table.columns = 28;
    table.rows = 28;
    // Class 1 in every cell means that the result does not depend on which cell the centre pixel
    // falls in.
    for (uint32_t i = 0; i < TERRAIN_DETAIL_CELLS; ++i) {
        table.classWords[i] = 1;
        table.averageColours[i] = 0xFF808080u;
    }
    core().Set_Terrain_Detail_Grid(&table);
    effects.flags = EFFECT_TERRAIN_DETAIL;
    effects.terrainDetail = 1.0f;

    const std::vector<uint8_t> picture = Show(false, 2, nullptr);
    Tests::Save_Shot("terrain-shading-detail", picture, WIDTH, HEIGHT);
    // colour × lerp(1, 2 × detail, 0.5 × strength × weight) with strength and weight 1: colour × (0.5 + detail).
    const uint8_t detail[3] = {DETAIL_A.r, DETAIL_A.g, DETAIL_A.b};
    int expected[3];
    for (int k = 0; k < 3; ++k) {
        // Red is 100 × (0.5 + 200 / 255) = 128, green 120 × (0.5 + 60 / 255) = 88 and blue 140 ×
        // (0.5 + 30 / 255) = 86; the limit of 255 is not reached with these colours.
        expected[k] = static_cast<int>(std::lround(std::min(255.0, BASE[k] * (0.5 + detail[k] / 255.0))));
    }
    const uint8_t* centre = Pixel(picture, WIDTH / 2, HEIGHT / 2);
    std::cout << "detail colour at the grid's centre: " << Colour_Text(centre) << " (formula " << expected[0] << ", "
              << expected[1] << ", " << expected[2] << ")" << std::endl;
    EXPECT_TRUE(Near(centre, expected[0], expected[1], expected[2], 3)) << Colour_Text(centre);
    // Without detail the pixel would stay at 100, 120, 140, which is 28, 32 and 54 away from the
    // formula, so this catches a layer that was never applied.
    EXPECT_FALSE(Near(centre, BASE[0], BASE[1], BASE[2], 10)) << "the detail changed the colour";
}

} // namespace
