// The fixed-function emulation on the Vulkan back end (Mesa's CPU renderer, virtual X server): the
// render core's own shaders draw a lit, textured, fogged quad, alpha-tested and house-coloured
// textures, and a user pixel shader reads the world matrix as the C++ side laid it out. Expected
// pixels are computed here from the light, material, texture and fog values.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "BaseLib/Matrix4x4.h"
#include "GameEngine/Common/INI/EffectSettings.h"
#include "Renderer/YY3D2/Common/FixedFunctionRecords.h"
#include "Renderer/YY3D2/Common/RenderCoreRecords.h"
#include "Renderer/YY3D2/Common/ShaderCache.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Tests/Support/FixedFunctionQuads.h"
#include "Tests/Support/RenderCoreTestDevice.h"
#include "Tests/Support/ShotCheck.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t TRIANGLE_STRIP = 5;
constexpr uint32_t CLEAR_COLOUR = 0xFF202020;

using Vertex = GpuTest::QuadVertex;
constexpr const YY3DVertexElement* LIT_TEXTURED = GpuTest::QUAD_VERTEX_ELEMENTS;

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

uint8_t To_Byte(float value)
{
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

class FixedFunctionGpuTest : public ::testing::Test {
protected:
    void SetUp() override { GpuTest::Use_Shaders_Beside_Program(); }
    void TearDown() override { Reset_Shader_Cache(); }

    // A texture from ARGB texels, rows one after the other.
    static CoreTexture* Texture(RenderCore& core, uint32_t width, uint32_t height, const std::vector<uint32_t>& texels)
    {
        CoreTexture* texture = nullptr;
        EXPECT_EQ(core.Create_Texture(width, height, 1, 0, YY3D_FMT_A8R8G8B8, 0, &texture), YY3D_OK);
        if (texture == nullptr)
            return nullptr;
        YY3DLockedRect locked = {};
        EXPECT_EQ(core.Lock_Texture_Level(texture, 0, &locked, nullptr, 0), YY3D_OK);
        for (uint32_t y = 0; y < height; ++y) {
            std::memcpy(static_cast<uint8_t*>(locked.bits) + y * locked.pitch, &texels[y * width], width * 4);
        }
        EXPECT_EQ(core.Unlock_Texture_Level(texture, 0), YY3D_OK);
        return texture;
    }

    // The frame as B, G, R, A bytes (saved as a picture).
    static std::vector<uint8_t> Read_Frame(RenderCore& core, uint32_t width, uint32_t height)
    {
        CoreSurface* surface = nullptr;
        EXPECT_EQ(core.Read_Back_Buffer(0, &surface), YY3D_OK);
        if (surface == nullptr)
            return {};
        YY3DLockedRect locked = {};
        std::vector<uint8_t> pixels;
        if (core.Lock_Surface(surface, &locked, nullptr, YY3D_LOCK_READONLY) == YY3D_OK) {
            for (uint32_t y = 0; y < height; ++y) {
                const uint8_t* row = static_cast<const uint8_t*>(locked.bits) + y * locked.pitch;
                pixels.insert(pixels.end(), row, row + width * 4);
            }
            core.Unlock_Surface(surface);
        }
        core.Release_Surface(surface);
        Tests::Save_Test_Shot(pixels, static_cast<int>(width), static_cast<int>(height));
        return pixels;
    }

    // The states every case starts from: no culling, identity transforms, a full-screen quad at depth z.
    void Prepare(RenderCore& core)
    {
        ASSERT_EQ(core.Create_Vertex_Declaration(LIT_TEXTURED, &declaration), YY3D_OK);
        core.Set_Vertex_Declaration(declaration);
        core.Set_Render_State(22, 1); // no culling
        core.Clear(true, true, CLEAR_COLOUR, 1.0f, 0);
    }
    void Draw_Quad(RenderCore& core, float z, float extent = 1.0f)
    {
        const Vertex quad[4] = {{-extent, extent, z, 0, 0, -1, 0, 0},
                                {extent, extent, z, 0, 0, -1, 1, 0},
                                {-extent, -extent, z, 0, 0, -1, 0, 1},
                                {extent, -extent, z, 0, 0, -1, 1, 1}};
        core.Draw_Primitive_User(TRIANGLE_STRIP, 2, quad, sizeof(Vertex));
    }
    void Finish(RenderCore& core)
    {
        core.Set_Vertex_Declaration(nullptr);
        core.Release_Vertex_Declaration(declaration);
        declaration = nullptr;
    }

    // A lit, textured quad in linear fog, its centre checked against the colour computed here; with a
    // normal map (ARGB, one texel) paired with the quad's texture, whose normal in the quad's frame
    // (u along x, v along -y, the vertex normal) faces the light by `facing`.
    void Draw_Lit_Quad(RenderCore& core, const char* path, uint32_t normalTexel = 0, float facing = 0.8f);

    CoreVertexDeclaration* declaration = nullptr;
};

TEST_F(FixedFunctionGpuTest, ALitTexturedQuadWithFogMatchesTheComputedColour)
{
    GpuTest::RenderCoreDevice device(64, 64, 64, 64);
    ASSERT_TRUE(device.Ready()) << device.Failure();
    RenderCore& core = device.Core();
    ASSERT_NO_FATAL_FAILURE(Draw_Lit_Quad(core, "constant ring"));
    EXPECT_TRUE(core.Is_Offset_Path_On());

    // The compiled shaders went to the cache folder under LOCALAPPDATA.
    size_t cached = 0;
    for (const auto& entry : fs::recursive_directory_iterator(GpuTest::Shader_Cache_Root())) {
        cached += entry.path().extension() == ".cso" ? 1 : 0;
    }
    std::cout << "shader cache: " << cached << " .cso files under " << GpuTest::Shader_Cache_Root().string()
              << std::endl;
    EXPECT_GE(cached, 2u);
}

TEST_F(FixedFunctionGpuTest, TheLitQuadIsTheSameThroughThePlainConstantBuffers)
{
    GpuTest::RenderCoreDevice device(64, 64, 64, 64);
    ASSERT_TRUE(device.Ready()) << device.Failure();
    RenderCore& core = device.Core();
    core.Set_Constant_Offsets_Allowed(false);
    ASSERT_NO_FATAL_FAILURE(Draw_Lit_Quad(core, "plain buffers"));
    EXPECT_FALSE(core.Is_Offset_Path_On());
    core.Set_Constant_Offsets_Allowed(true);
}

void FixedFunctionGpuTest::Draw_Lit_Quad(RenderCore& core, const char* path, uint32_t normalTexel, float facing)
{
    Prepare(core);

    // The depth of the quad (5) sits half-way between fog start and end; z / 100 keeps it in the
    // depth range.
    Matrix4x4 projection;
    projection[2][2] = 0.01f;
    core.Set_Transform(3, projection);
    const float texel[3] = {200.0f / 255, 150.0f / 255, 100.0f / 255};
    CoreTexture* texture = Texture(core, 2, 2, std::vector<uint32_t>(4, 0xFFC89664));
    core.Set_Texture(0, texture);
    CoreTexture* normalMap = normalTexel != 0 ? Texture(core, 2, 2, std::vector<uint32_t>(4, normalTexel)) : nullptr;
    core.Set_Normal_Map(texture, normalMap);

    YY3DMaterial material = {};
    material.diffuse = {1.0f, 0.5f, 0.25f, 1.0f};
    material.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    core.Set_Material(&material);
    core.Set_Render_State(141, 0);          // colours from the material
    core.Set_Render_State(139, 0xFF202020); // ambient 32 / 255
    YY3DLight light = {};
    light.type = YY3D_LIGHT_DIRECTIONAL;
    light.diffuse = {0.9f, 0.9f, 0.9f, 1.0f};
    light.direction = {0.6f, 0.0f, 0.8f};
    core.Set_Light(0, &light);
    core.Set_Render_State(28, 1);
    core.Set_Render_State(34, 0xFF0000FF); // blue fog
    core.Set_Render_State(36, Bits(0.0f));
    core.Set_Render_State(37, Bits(10.0f));
    Draw_Quad(core, 5.0f);

    // Lit: ambient + n·L × light × material (n = (0, 0, -1), L = -(0.6, 0, 0.8)); modulated by the
    // texel; fog factor (10 - 5) / (10 - 0) = 0.5 towards blue.
    const float ambientLevel = 32.0f / 255.0f;
    const float diffuse[3] = {1.0f, 0.5f, 0.25f};
    const float fog[3] = {0.0f, 0.0f, 1.0f};
    float expected[3];
    for (int c = 0; c < 3; ++c) {
        const float lit = std::min(1.0f, ambientLevel + facing * 0.9f * diffuse[c]);
        expected[c] = 0.5f * fog[c] + 0.5f * lit * texel[c];
    }
    const std::vector<uint8_t> frame = Read_Frame(core, 64, 64);
    ASSERT_EQ(frame.size(), 64u * 64 * 4);
    const uint8_t* centre = &frame[(32 * 64 + 32) * 4];
    std::cout << "lit quad centre (" << path << "): computed (" << int(To_Byte(expected[0])) << ", "
              << int(To_Byte(expected[1])) << ", " << int(To_Byte(expected[2])) << "), read back (" << int(centre[2])
              << ", " << int(centre[1]) << ", " << int(centre[0]) << ")" << std::endl;
    EXPECT_NEAR(centre[2], To_Byte(expected[0]), 2);
    EXPECT_NEAR(centre[1], To_Byte(expected[1]), 2);
    EXPECT_NEAR(centre[0], To_Byte(expected[2]), 2);

    core.Set_Texture(0, nullptr);
    core.Set_Normal_Map(nullptr, nullptr);
    if (normalMap != nullptr)
        core.Release_Texture(normalMap);
    core.Release_Texture(texture);
    Finish(core);
}

TEST_F(FixedFunctionGpuTest, LitPerPixelTheQuadIsTheSameAndANormalMapTurnsItsNormal)
{
    GpuTest::RenderCoreDevice device(64, 64, 64, 64);
    ASSERT_TRUE(device.Ready()) << device.Failure();
    RenderCore& core = device.Core();
    EffectSettings effects;
    effects.flags = EFFECT_MODEL_LIGHT;
    core.Set_Effect_Settings(&effects);
    ASSERT_NO_FATAL_FAILURE(Draw_Lit_Quad(core, "per pixel"));
    // (128, 128, 255) is the vertex normal itself; (51, 128, 230) is (-0.6, 0, 0.8) in the quad's frame,
    // which in the world is -(0.6, 0, 0.8): it faces the light straight on.
    ASSERT_NO_FATAL_FAILURE(Draw_Lit_Quad(core, "per pixel, flat normal map", 0xFF8080FF, 0.8f));
    ASSERT_NO_FATAL_FAILURE(Draw_Lit_Quad(core, "per pixel, turned normal map", 0xFF3380E6, 1.0f));
    core.Set_Effect_Settings(nullptr);
}

// A floor facing the viewer, one world unit per pixel (x from -64 to 64 left to right, y from 48 to
// -48 top to bottom, z = 0), drawn as a grid with a vertex every GRID pixels.
constexpr int LIGHT_WIDTH = 128;
constexpr int LIGHT_HEIGHT = 96;
constexpr int GRID = 4;

struct LightTerms {
    float position[3];
    float direction[3];
    float range;
    float attenuation[3];
    float theta, phi, falloff; // full cone angles in radians; no cone when phi is 0
};

// The fixed-function light term at a floor point (normal (0, 0, -1)): the attenuation
// 1 / (a0 + a1 d + a2 d²) up to the range, times the cone factor of a spot (0 outside phi / 2, 1
// inside theta / 2, ((cos α − cos(φ/2)) / (cos(θ/2) − cos(φ/2)))^falloff between), times n · L.
double Light_Term(const LightTerms& light, double x, double y)
{
    const double offset[3] = {light.position[0] - x, light.position[1] - y, light.position[2]};
    const double distance = std::sqrt(offset[0] * offset[0] + offset[1] * offset[1] + offset[2] * offset[2]);
    if (distance > light.range)
        return 0.0;
    double strength =
        1.0 / (light.attenuation[0] + light.attenuation[1] * distance + light.attenuation[2] * distance * distance);
    if (light.phi > 0.0f) {
        const double length =
            std::sqrt(light.direction[0] * light.direction[0] + light.direction[1] * light.direction[1] +
                      light.direction[2] * light.direction[2]);
        double rho = 0.0;
        for (int k = 0; k < 3; ++k)
            rho -= offset[k] / distance * light.direction[k] / length;
        const double outer = std::cos(light.phi / 2.0);
        const double inner = std::cos(light.theta / 2.0);
        if (rho <= outer)
            return 0.0;
        if (rho < inner)
            strength *= std::pow((rho - outer) / (inner - outer), light.falloff);
    }
    const double facing = -offset[2] / distance; // n · L with n = (0, 0, -1)
    return facing > 0.0 ? strength * facing : 0.0;
}

TEST_F(FixedFunctionGpuTest, PointAndSpotLightsFollowTheirFalloffAndConePerVertexAndPerPixel)
{
    // The point light lights red only, the spot light green only, so each channel checks one light.
    const LightTerms point = {{-32, 0, -16}, {0, 0, 0}, 40.0f, {1.0f, 0.05f, 0.0f}, 0.0f, 0.0f, 0.0f};
    const LightTerms spot = {{32, 0, -20},           {0, 0, 1}, 100.0f, {1.0f, 0.0f, 0.0f}, 2.0f * std::atan(0.5f),
                             2.0f * std::atan(1.0f), 1.0f};
    const float pointColour[3] = {1.0f, 0.0f, 0.0f};
    const float spotColour[3] = {0.0f, 0.8f, 0.0f};
    auto lit = [&](double x, double y, int channel) {
        return std::min(1.0,
                        Light_Term(point, x, y) * pointColour[channel] + Light_Term(spot, x, y) * spotColour[channel]);
    };
    auto world_x = [](double px) { return px - LIGHT_WIDTH / 2.0; };
    auto world_y = [](double py) { return LIGHT_HEIGHT / 2.0 - py; };

    // Cells of GRID × GRID pixels, each two triangles: (top left, top right, bottom left) and
    // (top right, bottom right, bottom left).
    std::vector<Vertex> grid;
    for (int cy = 0; cy < LIGHT_HEIGHT; cy += GRID) {
        for (int cx = 0; cx < LIGHT_WIDTH; cx += GRID) {
            auto corner = [&](int px, int py) {
                return Vertex{float(world_x(px)), float(world_y(py)), 0.0f, 0, 0, -1, 0, 0};
            };
            const Vertex a = corner(cx, cy), b = corner(cx + GRID, cy), c = corner(cx, cy + GRID),
                         d = corner(cx + GRID, cy + GRID);
            grid.insert(grid.end(), {a, b, c, b, d, c});
        }
    }
    // What Gouraud shading gives at a pixel's centre: the light at the corners of its triangle,
    // interpolated.
    auto per_vertex = [&](int px, int py, int channel) {
        const double u = std::fmod(px + 0.5, GRID) / GRID;
        const double v = std::fmod(py + 0.5, GRID) / GRID;
        const double left = world_x(px + 0.5 - u * GRID), top = world_y(py + 0.5 - v * GRID);
        const double a = lit(left, top, channel), b = lit(left + GRID, top, channel);
        const double c = lit(left, top - GRID, channel), d = lit(left + GRID, top - GRID, channel);
        return u + v <= 1.0 ? a + u * (b - a) + v * (c - a) : d + (1.0 - u) * (c - d) + (1.0 - v) * (b - d);
    };

    const struct {
        const char* name;
        int x, y;
    } probes[] = {{"under the point light", 32, 47},         {"20 from the point light", 52, 47},
                  {"beyond the point light's range", 32, 7}, {"on the spot's axis", 96, 47},
                  {"between the spot's cones", 96, 32},      {"outside the spot's cone", 121, 47}};
    for (const bool perPixel : {false, true}) {
        SCOPED_TRACE(perPixel ? "per pixel" : "per vertex");
        GpuTest::RenderCoreDevice device(LIGHT_WIDTH, LIGHT_HEIGHT, LIGHT_WIDTH, LIGHT_HEIGHT);
        ASSERT_TRUE(device.Ready()) << device.Failure();
        RenderCore& core = device.Core();
        EffectSettings effects;
        effects.flags = perPixel ? EFFECT_MODEL_LIGHT : 0u;
        core.Set_Effect_Settings(&effects);
        Prepare(core);
        core.Clear(true, true, 0xFF000000, 1.0f, 0);
        Matrix4x4 projection;
        projection[0][0] = 2.0f / LIGHT_WIDTH;
        projection[1][1] = 2.0f / LIGHT_HEIGHT;
        projection[2][2] = 0.01f;
        projection[3][2] = 0.5f;
        core.Set_Transform(3, projection);
        YY3DMaterial material = {};
        material.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        core.Set_Material(&material);
        core.Set_Render_State(141, 0); // colours from the material
        const LightTerms* terms[2] = {&point, &spot};
        const float* colours[2] = {pointColour, spotColour};
        for (uint32_t i = 0; i < 2; ++i) {
            YY3DLight light = {};
            light.type = i == 0 ? YY3D_LIGHT_POINT : YY3D_LIGHT_SPOT;
            light.diffuse = {colours[i][0], colours[i][1], colours[i][2], 1.0f};
            light.position = {terms[i]->position[0], terms[i]->position[1], terms[i]->position[2]};
            light.direction = {terms[i]->direction[0], terms[i]->direction[1], terms[i]->direction[2]};
            light.range = terms[i]->range;
            light.attenuation0 = terms[i]->attenuation[0];
            light.attenuation1 = terms[i]->attenuation[1];
            light.attenuation2 = terms[i]->attenuation[2];
            light.theta = terms[i]->theta;
            light.phi = terms[i]->phi;
            light.falloff = terms[i]->falloff;
            core.Set_Light(i, &light);
        }
        core.Draw_Primitive_User(4, static_cast<uint32_t>(grid.size() / 3), grid.data(), sizeof(Vertex));

        const std::vector<uint8_t> frame = Read_Frame(core, LIGHT_WIDTH, LIGHT_HEIGHT);
        ASSERT_EQ(frame.size(), size_t(LIGHT_WIDTH) * LIGHT_HEIGHT * 4);
        for (const auto& probe : probes) {
            const uint8_t* pixel = &frame[(size_t(probe.y) * LIGHT_WIDTH + probe.x) * 4];
            const double cx = world_x(probe.x + 0.5), cy = world_y(probe.y + 0.5);
            const int red = To_Byte(float(perPixel ? lit(cx, cy, 0) : per_vertex(probe.x, probe.y, 0)));
            const int green = To_Byte(float(perPixel ? lit(cx, cy, 1) : per_vertex(probe.x, probe.y, 1)));
            std::cout << (perPixel ? "per pixel, " : "per vertex, ") << probe.name << ": computed (" << red << ", "
                      << green << "), read back (" << int(pixel[2]) << ", " << int(pixel[1]) << ")" << std::endl;
            EXPECT_NEAR(pixel[2], red, 2) << probe.name;
            EXPECT_NEAR(pixel[1], green, 2) << probe.name;
            EXPECT_NEAR(pixel[0], 0, 2) << probe.name;
        }
        Finish(core);
        core.Set_Effect_Settings(nullptr);
    }
}

TEST_F(FixedFunctionGpuTest, ASoftParticleFadesWhereItNearsTheSceneDepth)
{
    // Under a perspective projection (near 1, far 4000) a grey floor lies at view depth 100 on the
    // left and 130 on the right; a white particle at depth 95 over both fades by its alpha with
    // saturate((scene depth - its depth) / 12) (the fade distance's default).
    GpuTest::RenderCoreDevice device(LIGHT_WIDTH, LIGHT_HEIGHT, LIGHT_WIDTH, LIGHT_HEIGHT);
    ASSERT_TRUE(device.Ready()) << device.Failure();
    RenderCore& core = device.Core();
    EffectSettings effects;
    effects.flags = EFFECT_SOFT_PARTICLES;
    core.Set_Effect_Settings(&effects);
    core.Clear(true, true, 0xFF000000, 1.0f, 0);
    Matrix4x4 projection;
    projection[2][2] = 4000.0f / 3999.0f;
    projection[2][3] = 1.0f;
    projection[3][2] = -4000.0f / 3999.0f;
    projection[3][3] = 0.0f;
    core.Set_Transform(3, projection);
    // A quad over the screen columns from left to right (-1 to 1) at a view depth.
    auto at_depth = [](float left, float right, float z) {
        return std::array<Vertex, 4>{Vertex{left * z, z, z, 0, 0, -1, 0, 0}, Vertex{right * z, z, z, 0, 0, -1, 1, 0},
                                     Vertex{left * z, -z, z, 0, 0, -1, 0, 1}, Vertex{right * z, -z, z, 0, 0, -1, 1, 1}};
    };
    ASSERT_NO_FATAL_FAILURE(GpuTest::Draw_Flat_Quad(core, at_depth(-1.0f, 0.0f, 100.0f).data(), 0xFF333333));
    ASSERT_NO_FATAL_FAILURE(GpuTest::Draw_Flat_Quad(core, at_depth(0.0f, 1.0f, 130.0f).data(), 0xFF333333));
    core.Finish_Scene_Effects();
    core.Set_Soft_Draw(true);
    core.Set_Render_State(27, 1); // blending: source alpha, inverse source alpha
    core.Set_Render_State(19, 5);
    core.Set_Render_State(20, 6);
    core.Set_Render_State(14, 0); // no depth writes
    ASSERT_NO_FATAL_FAILURE(GpuTest::Draw_Flat_Quad(core, at_depth(-1.0f, 1.0f, 95.0f).data(), 0xFFFFFFFF));
    core.Set_Soft_Draw(false);

    const std::vector<uint8_t> frame = Read_Frame(core, LIGHT_WIDTH, LIGHT_HEIGHT);
    ASSERT_EQ(frame.size(), size_t(LIGHT_WIDTH) * LIGHT_HEIGHT * 4);
    const struct {
        const char* name;
        int x;
        double sceneDepth;
    } probes[] = {{"5 in front of the near floor", 32, 100.0}, {"35 in front of the far floor", 96, 130.0}};
    for (const auto& probe : probes) {
        const double alpha = std::clamp((probe.sceneDepth - 95.0) / 12.0, 0.0, 1.0);
        const int expected = To_Byte(float(alpha * 1.0 + (1.0 - alpha) * 0x33 / 255.0));
        const int read = frame[(size_t(LIGHT_HEIGHT / 2) * LIGHT_WIDTH + probe.x) * 4 + 1];
        std::cout << "soft particle, " << probe.name << ": computed " << expected << ", read back " << read
                  << std::endl;
        EXPECT_NEAR(read, expected, 2) << probe.name;
    }
    core.Set_Effect_Settings(nullptr);
}

TEST_F(FixedFunctionGpuTest, AlphaToCoverageAtFourSamplesCoversByHowFarAlphaLiesAboveTheReference)
{
    // Alpha rises by 2 / 255 a column: the columns below the reference 128 / 255 cover no sample, the
    // column at it half the samples, those above all four (coverage = saturate((a - ref) / fwidth(a)
    // + 0.5) of the samples, rounded).
    GpuTest::RenderCoreDevice device(128, 8, 128, 8, 4);
    ASSERT_TRUE(device.Ready()) << device.Failure();
    RenderCore& core = device.Core();
    ASSERT_EQ(core.Get_Sample_Count(), 4u);
    EffectSettings effects;
    effects.flags = EFFECT_ALPHA_COVERAGE;
    core.Set_Effect_Settings(&effects);
    Prepare(core);
    std::vector<uint32_t> ramp(128);
    for (uint32_t x = 0; x < 128; ++x)
        ramp[x] = (2 * x) << 24 | 0x00FFFFFF;
    CoreTexture* texture = Texture(core, 128, 1, ramp);
    core.Set_Texture(0, texture);
    core.Set_Render_State(137, 0); // unlit: white vertices times the texel
    core.Set_Render_State(15, 1);
    core.Set_Render_State(24, 0x80);
    core.Set_Render_State(25, 7); // greater or equal
    Draw_Quad(core, 0.5f);

    const std::vector<uint8_t> frame = Read_Frame(core, 128, 8);
    ASSERT_EQ(frame.size(), 128u * 8 * 4);
    for (const int x : {40, 62, 63, 64, 65, 66, 100}) {
        const double covered = std::clamp((2.0 * x - 128.0) / 2.0 + 0.5, 0.0, 1.0);
        const double share = std::round(covered * 4.0) / 4.0;
        const int expected = To_Byte(float(share * 1.0 + (1.0 - share) * 0x20 / 255.0));
        const int read = frame[(4 * 128 + size_t(x)) * 4 + 1];
        std::cout << "alpha to coverage, column " << x << ": computed " << expected << ", read back " << read
                  << std::endl;
        EXPECT_NEAR(read, expected, 2) << "column " << x;
    }
    core.Set_Texture(0, nullptr);
    core.Release_Texture(texture);
    Finish(core);
    core.Set_Effect_Settings(nullptr);
}

TEST_F(FixedFunctionGpuTest, AlphaTestKeepsTheColumnsAtOrAboveTheReference)
{
    GpuTest::RenderCoreDevice device(256, 8, 256, 8);
    ASSERT_TRUE(device.Ready()) << device.Failure();
    RenderCore& core = device.Core();
    Prepare(core);
    std::vector<uint32_t> ramp(256);
    for (uint32_t x = 0; x < 256; ++x)
        ramp[x] = x << 24 | 0x00FFFFFF;
    CoreTexture* texture = Texture(core, 256, 1, ramp);
    core.Set_Texture(0, texture);
    core.Set_Render_State(137, 0); // unlit: white vertices times the texel
    core.Set_Render_State(15, 1);
    core.Set_Render_State(24, 0x60);
    core.Set_Render_State(25, 7); // greater or equal
    Draw_Quad(core, 0.5f);

    const std::vector<uint8_t> frame = Read_Frame(core, 256, 8);
    ASSERT_EQ(frame.size(), 256u * 8 * 4);
    std::vector<uint32_t> wrong;
    for (uint32_t x = 0; x < 256; ++x) {
        const uint8_t* pixel = &frame[(4 * 256 + x) * 4];
        const uint8_t expected = x >= 0x60 ? 255 : 0x20;
        if (std::abs(pixel[0] - expected) > 2 || std::abs(pixel[2] - expected) > 2)
            wrong.push_back(x);
    }
    EXPECT_EQ(wrong, std::vector<uint32_t>{}) << "columns drawn or not against alpha >= 96";
    core.Set_Texture(0, nullptr);
    core.Release_Texture(texture);
    Finish(core);
}

// The recolouring rule of ffp.ps.hlsl: a texel within 30 degrees of magenta with saturation 0.25 or
// more takes the house colour's hue and saturation at its own brightness.
void House_Colour(const float texel[3], float hue, float saturation, float out[3])
{
    const float high = std::max({texel[0], texel[1], texel[2]});
    const float low = std::min({texel[0], texel[1], texel[2]});
    std::copy(texel, texel + 3, out);
    if (high <= 0.0f || (high - low) / high < 0.25f)
        return;
    const float range = high - low;
    float h = high == texel[0]   ? (texel[1] - texel[2]) / range
              : high == texel[1] ? (texel[2] - texel[0]) / range + 2.0f
                                 : (texel[0] - texel[1]) / range + 4.0f;
    h *= 60.0f;
    if (h < 0.0f)
        h += 360.0f;
    if (std::fabs(h - 300.0f) > 30.0f)
        return;
    const float sector = hue / 60.0f;
    const float rgb[3] = {std::clamp(std::fabs(sector - 3.0f) - 1.0f, 0.0f, 1.0f),
                          std::clamp(2.0f - std::fabs(sector - 2.0f), 0.0f, 1.0f),
                          std::clamp(2.0f - std::fabs(sector - 4.0f), 0.0f, 1.0f)};
    for (int c = 0; c < 3; ++c)
        out[c] = high * (1.0f + (rgb[c] - 1.0f) * saturation);
}

TEST_F(FixedFunctionGpuTest, HouseColourRecoloursTheMarkedTexels)
{
    GpuTest::RenderCoreDevice device(64, 64, 64, 64);
    ASSERT_TRUE(device.Ready()) << device.Failure();
    RenderCore& core = device.Core();
    Prepare(core);
    // Left texel: a magenta marker (200, 40, 180); right: green, never recoloured.
    CoreTexture* texture = Texture(core, 2, 1, {0xFFC828B4, 0xFF28C828});
    CoreTexture* variant = core.Create_Texture_Variant(texture, 0x0000FF);
    ASSERT_NE(variant, nullptr);
    core.Set_Texture(0, variant);
    core.Set_Render_State(137, 0);
    Draw_Quad(core, 0.5f);

    const float marker[3] = {200.0f / 255, 40.0f / 255, 180.0f / 255};
    float recoloured[3];
    House_Colour(marker, 240.0f, 1.0f, recoloured); // house colour (0, 0, 255)
    const std::vector<uint8_t> frame = Read_Frame(core, 64, 64);
    ASSERT_EQ(frame.size(), 64u * 64 * 4);
    const uint8_t* left = &frame[(32 * 64 + 16) * 4];
    const uint8_t* right = &frame[(32 * 64 + 48) * 4];
    EXPECT_NEAR(left[2], To_Byte(recoloured[0]), 2);
    EXPECT_NEAR(left[1], To_Byte(recoloured[1]), 2);
    EXPECT_NEAR(left[0], To_Byte(recoloured[2]), 2);
    EXPECT_NEAR(right[2], 40, 2);
    EXPECT_NEAR(right[1], 200, 2);
    EXPECT_NEAR(right[0], 40, 2);
    core.Set_Texture(0, nullptr);
    core.Release_Texture(variant);
    core.Release_Texture(texture);
    Finish(core);
}

TEST_F(FixedFunctionGpuTest, AShaderReadsTheWorldMatrixAsTheCoreLaidItOut)
{
    GpuTest::RenderCoreDevice device(64, 64, 64, 64);
    ASSERT_TRUE(device.Ready()) << device.Failure();
    RenderCore& core = device.Core();
    Prepare(core);
    // Element (3, 1) to red and its mirror (1, 3) to green: a transposed upload swaps them.
    // It takes everything the fixed-function vertex shader writes, into blue, which is not checked.
    const std::string source = "cbuffer FixedFunction : register(b1) { row_major float4x4 world; };\n"
                               "struct PixelInput {\n"
                               "  float4 position : SV_Position; float4 diffuse : COLOR0; float4 specular : COLOR1;\n"
                               "  float4 stage0 : TEXCOORD0; float4 stage1 : TEXCOORD1; float4 stage2 : TEXCOORD2;\n"
                               "  float4 stage3 : TEXCOORD3; float fog : FOG;\n"
                               "};\n"
                               "float4 main(PixelInput input) : SV_Target\n"
                               "{\n"
                               "  float4 sum = input.diffuse + input.specular + input.stage0 + input.stage1 +\n"
                               "               input.stage2 + input.stage3 + input.fog;\n"
                               "  return float4(world[3][1], world[1][3], frac(dot(sum, 1.0)), 1.0);\n"
                               "}\n";
    CorePixelShader* shader = nullptr;
    ASSERT_EQ(
        core.Create_Pixel_Shader(source.c_str(), static_cast<uint32_t>(source.size()), "orientation.ps.hlsl", &shader),
        YY3D_OK);
    core.Set_Pixel_Shader(shader);
    Matrix4x4 world;
    world[3][1] = 0.25f; // moves the quad up by a quarter; it is drawn twice the screen's size
    core.Set_Transform(256, world);
    Draw_Quad(core, 0.5f, 2.0f);

    const std::vector<uint8_t> frame = Read_Frame(core, 64, 64);
    ASSERT_EQ(frame.size(), 64u * 64 * 4);
    const uint8_t* centre = &frame[(32 * 64 + 32) * 4];
    EXPECT_NEAR(centre[2], To_Byte(0.25f), 2);
    EXPECT_NEAR(centre[1], 0, 2);
    core.Set_Pixel_Shader(nullptr);
    core.Release_Pixel_Shader(shader);
    Finish(core);
}

} // namespace
