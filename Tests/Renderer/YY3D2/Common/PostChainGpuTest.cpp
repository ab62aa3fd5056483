// The fullscreen effect passes on the Vulkan back end (Mesa's CPU renderer under the validation
// layers, virtual X server), read back from the window: the gamma pass, the tone-mapped conversion of
// an HDR scene, a render-scaled view enlarged with the bilinear filter, and bloom. Expected pixels
// come from the formulas stated in the shader files, computed here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "BaseLib/Matrix4x4.h"
#include "GameEngine/Common/INI/EffectSettings.h"
#include "Renderer/YY3D2/Common/EffectPasses.h"
#include "Renderer/YY3D2/Common/FixedFunctionRecords.h"
#include "Renderer/YY3D2/Common/RenderCoreRecords.h"
#include "Renderer/YY3D2/Common/ShaderCache.h"
#include "Renderer/YY3D2/Common/ShaderRecords.h"
#include "Tests/Support/FixedFunctionQuads.h"
#include "Tests/Support/RenderCoreTestDevice.h"
#include "Tests/Support/ShotCheck.h"

namespace {

// Probe positions and the edges of the test pictures below are written as plain pixel numbers for
// this size, so changing it means redoing them.
constexpr int WIDTH = 128;
constexpr int HEIGHT = 96;
constexpr uint32_t TRIANGLE_STRIP = 5;

uint8_t To_Byte(double value)
{
    // Clamps before rounding to the nearest level: 0.25 gives 63.75 and so 64, while 4.0 saturates
    // at 255.
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

// A pixel shader over the fixed-function vertex output that writes `body`'s colour; everything the
// vertex shader writes is consumed (it adds 0 unless absurdly large).
std::string Pixel_Shader(const std::string& body)
{
    // The body is pasted inside main: it can use p, the pixel position with centres at .5, and
    // unused, and it must return the colour itself. Adding unused to that colour is what keeps the
    // inputs from being optimised away.
    return "struct PixelInput {\n"
           "  float4 position : SV_Position; float4 diffuse : COLOR0; float4 specular : COLOR1;\n"
           "  float4 stage0 : TEXCOORD0; float4 stage1 : TEXCOORD1; float4 stage2 : TEXCOORD2;\n"
           "  float4 stage3 : TEXCOORD3; float fog : FOG;\n"
           "};\n"
           "float4 main(PixelInput input) : SV_Target\n"
           "{\n"
           "  const float4 sum = input.diffuse + input.specular + input.stage0 + input.stage1 + input.stage2 +\n"
           "                     input.stage3 + input.fog;\n"
           "  const float unused = step(1e30, abs(dot(sum, 1.0)));\n"
           "  const float2 p = input.position.xy;\n" +
           body + "}\n";
}

// Each test sets the effect settings, draws a frame through Show, and compares pixels of the
// window with values computed on the CPU. The core works on the fixture's own settings object, so
// a test changes that object directly.
class PostChainGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the device is made, so that the device finds the shader files from its
        // start.
        GpuTest::Use_Shaders_Beside_Program();
        device = std::make_unique<GpuTest::RenderCoreDevice>(WIDTH, HEIGHT, WIDTH, HEIGHT);
        // A failure here skips the test body, but TearDown still runs, which is why it checks the
        // device again.
        ASSERT_TRUE(device->Ready()) << device->Failure();
        core().Set_Effect_Settings(&effects);
    }
    void TearDown() override
    {
        // The settings belong to the fixture, so the core lets go of them before the device is
        // destroyed. The shader cache is emptied last, once no device uses it.
        if (device && device->Ready())
            core().Set_Effect_Settings(nullptr);
        device.reset();
        Reset_Shader_Cache();
    }
    RenderCore& core() { return device->Core(); }

    // Draws a quad over the viewport with a pixel shader of the given body; with a view depth, the quad
    // lies at that depth under the perspective projection of Set_Perspective.
    void Draw_With_Shader(const std::string& body, float viewDepth = 0.0f)
    {
        CoreVertexDeclaration* declaration = nullptr;
        // A failed ASSERT leaves this helper only, not the calling test, which then fails on its
        // pixels as well.
        ASSERT_EQ(core().Create_Vertex_Declaration(GpuTest::QUAD_VERTEX_ELEMENTS, &declaration), YY3D_OK);
        core().Set_Vertex_Declaration(declaration);
        core().Set_Render_State(22, 1); // no culling
        const std::string source = Pixel_Shader(body);
        CorePixelShader* shader = nullptr;
        ASSERT_EQ(
            core().Create_Pixel_Shader(source.c_str(), static_cast<uint32_t>(source.size()), "test.ps.hlsl", &shader),
            YY3D_OK);
        core().Set_Pixel_Shader(shader);
        // Under Set_Perspective x and y are divided by the view depth, so corners at 1.1 times
        // that depth land at 1.1 and the quad covers the viewport with a margin. At depth 1450
        // they lie at 1595, and 1595 / 1450 = 1.1. Without a depth the corners at 1 just fill the
        // viewport when no transform moves them.
        const float e = viewDepth > 0.0f ? 1.1f * viewDepth : 1.0f;
        const float z = viewDepth > 0.0f ? viewDepth : 0.5f;
        const GpuTest::QuadVertex quad[4] = {{-e, e, z, 0, 0, -1, 0, 0},
                                             {e, e, z, 0, 0, -1, 1, 0},
                                             {-e, -e, z, 0, 0, -1, 0, 1},
                                             {e, -e, z, 0, 0, -1, 1, 1}};
        core().Draw_Primitive_User(TRIANGLE_STRIP, 2, quad, sizeof(GpuTest::QuadVertex));
        // Shader and declaration are unbound before their release, so the core is not left with
        // either of them bound.
        core().Set_Pixel_Shader(nullptr);
        core().Release_Pixel_Shader(shader);
        core().Set_Vertex_Declaration(nullptr);
        core().Release_Vertex_Declaration(declaration);
    }
    // A perspective projection (row vectors) with x and y unscaled, near 1 and far 4000: a point at
    // view depth z lands at depth NEAR_FAR_A + NEAR_FAR_B / z.
    void Set_Perspective()
    {
        Matrix4x4 projection;
        // For a row vector this gives z' = z * A + B and w = z, so the depth after the division is
        // A + B / z.
        projection[2][2] = NEAR_FAR_A;
        projection[2][3] = 1.0f;
        projection[3][2] = NEAR_FAR_B;
        projection[3][3] = 0.0f;
        core().Set_Transform(3, projection);
    }
    // View depth 1 maps to 0 and view depth 4000 to 1. Most of the range is spent close to the
    // viewer: depth 1450 already lands at about 0.9996.
    static constexpr float NEAR_FAR_A = 4000.0f / 3999.0f;
    static constexpr float NEAR_FAR_B = -4000.0f / 3999.0f;

    void Set_Viewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
    {
        const YY3DViewport viewport = {x, y, width, height, 0.0f, 1.0f};
        core().Set_Viewport(&viewport);
    }
    // Presents twice (FIFO shows a frame by the next frame's fence) running `frame` before each, and
    // reads the window as B, G, R, A bytes.
    template <class Frame>
    std::vector<uint8_t> Show(Frame frame)
    {
        // The frame runs twice, so it must set up all it needs and leave nothing behind that
        // changes its second run.
        for (int i = 0; i < 2; ++i) {
            frame();
            // EXPECT, because ASSERT cannot be used in a function that returns a value.
            EXPECT_EQ(core().Present(), S_OK);
        }
        return GpuTest::Read_Window(device->Window(), WIDTH, HEIGHT);
    }
    // Reads the green byte, which stands for the whole pixel as long as the picture is grey. There
    // is no bounds check, so callers first assert the size of the buffer.
    static int Grey(const std::vector<uint8_t>& pixels, int x, int y) { return pixels[(y * WIDTH + x) * 4 + 1]; }

    std::unique_ptr<GpuTest::RenderCoreDevice> device;
    EffectSettings effects;
};

TEST_F(PostChainGpuTest, GammaTwoFollowsThePostShadersFormulaOverAGreyRamp)
{
    core().Set_Gamma(2.0f, 0.0f, 1.0f, 0.0f, false);
    const std::vector<uint8_t> pixels = Show([&] {
        for (uint32_t column = 0; column < WIDTH; ++column) {
            // A clear is confined to the viewport, so a viewport one pixel wide paints one column.
            // The greys run from 0 to 254 in steps of 2.
            Set_Viewport(column, 0, 1, HEIGHT);
            const uint32_t grey = column * 2;
            core().Clear(true, true, 0xFF000000 | grey << 16 | grey << 8 | grey, 1.0f, 0);
        }
        Set_Viewport(0, 0, WIDTH, HEIGHT);
    });
    ASSERT_EQ(pixels.size(), static_cast<size_t>(WIDTH) * HEIGHT * 4);
    for (int column = 0; column < WIDTH; ++column) {
        // post.ps.hlsl, DO_GAMMA: saturate(c) ^ (1 / gamma), brightness 0, contrast 1, no curve.
        const int expected = To_Byte(std::pow(column * 2 / 255.0, 0.5));
        const int read = Grey(pixels, column, HEIGHT / 2);
        if (column % 32 == 0 || column == WIDTH - 1) {
            std::cout << "gamma ramp column " << column << ": computed " << expected << ", read back " << read
                      << std::endl;
        }
        EXPECT_NEAR(read, expected, 2) << "column " << column;
    }
}

TEST_F(PostChainGpuTest, AnHdrSceneIsToneMappedAtTheKnee)
{
    effects.flags = EFFECT_HDR;
    effects.sceneFormat = SCENE_FORMAT_RGBA16F;
    effects.hdrKnee = 0.8f;
    // The settings are written first, because the reset is what recreates the scene in the new
    // format.
    ASSERT_EQ(core().Reset_Device(), YY3D_OK);
    ASSERT_EQ(core().Get_Scene_Format(), 10u);
    const std::vector<uint8_t> pixels = Show([&] {
        core().Clear(true, true, 0xFF000000, 1.0f, 0);
        Draw_With_Shader("  const float value = p.x < 40.0 ? 0.25 : p.x < 80.0 ? 1.0 : 4.0;\n"
                         "  return float4(value.xxx + unused, 1.0);\n");
        core().End_View(0, 0, WIDTH, HEIGHT);
    });
    ASSERT_EQ(pixels.size(), static_cast<size_t>(WIDTH) * HEIGHT * 4);
    // sceneconvert.ps.hlsl, TONEMAP: x up to the knee k, above it k + (1 - k)(1 - exp(-(x - k) / (1 - k))).
    auto tone = [](double x) { return x <= 0.8 ? x : 0.8 + 0.2 * (1.0 - std::exp(-(x - 0.8) / 0.2)); };
    const struct {
        int x;
        double value;
    } probes[] = {{20, 0.25}, {60, 1.0}, {110, 4.0}};
    for (const auto& probe : probes) {
        const int expected = To_Byte(tone(probe.value));
        std::cout << "tone map of " << probe.value << ": computed " << expected << ", read back "
                  << Grey(pixels, probe.x, HEIGHT / 2) << std::endl;
        EXPECT_NEAR(Grey(pixels, probe.x, HEIGHT / 2), expected, 2) << probe.value;
    }
}

TEST_F(PostChainGpuTest, SceneFormatsOtherThanTheDisplaysArePresentedConverted)
{
    // Three bands of 0.25, 1 and 4 drawn into the scene; present converts without tone mapping (values
    // above 1 saturate), the end of a view with HDR on tone-maps at the knee.
    auto tone = [](double x) { return x <= 0.8 ? x : 0.8 + 0.2 * (1.0 - std::exp(-(x - 0.8) / 0.2)); };
    auto plain = [](double x) { return std::min(x, 1.0); };
    // The middle probe tells the two conversions apart: 1.0 reads 255 when it is just saturated
    // and 236 when tone-mapped. The probes at 0.25 and 4.0 give 64 and 255 either way. The two HDR
    // rows differ only in whether the view is ended.
    const struct {
        const char* name;
        int32_t setting;
        bool hdr;
        uint32_t sceneFormat;
        bool endView;
        double (*expected)(double);
    } cases[] = {{"rgba16", SCENE_FORMAT_RGBA16, false, 11, false, plain},
                 {"hdr r11g11b10 through present", SCENE_FORMAT_BGRA8, true, 26, false, plain},
                 {"hdr r11g11b10 through the end of the view", SCENE_FORMAT_BGRA8, true, 26, true, tone}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        effects.flags = c.hdr ? EFFECT_HDR : 0u;
        effects.sceneFormat = c.setting;
        effects.hdrKnee = 0.8f;
        // Needed in every row, since each one may change the scene format.
        ASSERT_EQ(core().Reset_Device(), YY3D_OK);
        ASSERT_EQ(core().Get_Scene_Format(), c.sceneFormat);
        const std::vector<uint8_t> pixels = Show([&] {
            core().Clear(true, true, 0xFF000000, 1.0f, 0);
            Draw_With_Shader("  const float value = p.x < 40.0 ? 0.25 : p.x < 80.0 ? 1.0 : 4.0;\n"
                             "  return float4(value.xxx + unused, 1.0);\n");
            if (c.endView)
                core().End_View(0, 0, WIDTH, HEIGHT);
        });
        ASSERT_EQ(pixels.size(), static_cast<size_t>(WIDTH) * HEIGHT * 4);
        const struct {
            int x;
            double value;
        } probes[] = {{20, 0.25}, {60, 1.0}, {110, 4.0}};
        for (const auto& probe : probes) {
            const int expected = To_Byte(c.expected(probe.value));
            std::cout << c.name << ", " << probe.value << ": computed " << expected << ", read back "
                      << Grey(pixels, probe.x, HEIGHT / 2) << std::endl;
            EXPECT_NEAR(Grey(pixels, probe.x, HEIGHT / 2), expected, 2) << probe.value;
        }
    }
}

// The picture the post passes run over: a diagonal staircase of grey 0.2 and 0.8, a brown patch and
// a red square, one colour per pixel.
const char* const POST_PATTERN =
    "  const float2 q = floor(p);\n"
    "  float3 c = q.x + q.y < 112.0 ? 0.2 : 0.8;\n"
    "  if (q.x >= 8.0 && q.x < 40.0 && q.y >= 8.0 && q.y < 40.0) c = float3(0.6, 0.3, 0.2);\n"
    "  if (q.x >= 88.0 && q.x < 104.0 && q.y >= 56.0 && q.y < 72.0) c = float3(1.0, 0.0, 0.0);\n"
    "  return float4(c + unused, 1.0);\n";

// Components run from 0 to 1 but are not clamped here, so sums may pass 1 until To_Byte cuts them.
struct Rgb {
    double r, g, b;
    Rgb operator+(const Rgb& o) const { return {r + o.r, g + o.g, b + o.b}; }
    Rgb operator*(double k) const { return {r * k, g * k, b * k}; }
};

// The pattern as the scene holds it (bytes), clamped at the picture's edges.
Rgb Pattern(int x, int y)
{
    // Clamping to the last column and row lets the filters below ask for neighbours outside the
    // picture. The shapes must stay the same as in POST_PATTERN, or each expected pixel goes
    // wrong.
    x = std::clamp(x, 0, 127);
    y = std::clamp(y, 0, 95);
    double r = x + y < 112 ? 0.2 : 0.8, g = r, b = r;
    if (x >= 8 && x < 40 && y >= 8 && y < 40)
        r = 0.6, g = 0.3, b = 0.2;
    if (x >= 88 && x < 104 && y >= 56 && y < 72)
        r = 1.0, g = 0.0, b = 0.0;
    // Rounds to the 8-bit level the scene stores, as the passes read that and not the exact value.
    // 0.2, 0.6 and 0.8 are whole levels (51, 153, 204); 0.3 falls between 76 and 77.
    auto stored = [](double v) { return std::lround(v * 255.0) / 255.0; };
    return {stored(r), stored(g), stored(b)};
}

// Bilinear sampling with clamping, at a position in pixels (pixel centres at .5).
Rgb Sample(double px, double py)
{
    // Subtracting half a pixel turns positions into indices: 10.5 reads pixel 10 alone, 11.0 mixes
    // pixels 10 and 11 equally. floor, unlike a plain cast, also keeps the weights within 0 to 1
    // left of the first centre, where the index becomes -1.
    const double sx = px - 0.5, sy = py - 0.5;
    const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
    const double fx = sx - x0, fy = sy - y0;
    return (Pattern(x0, y0) * (1 - fx) + Pattern(x0 + 1, y0) * fx) * (1 - fy) +
           (Pattern(x0, y0 + 1) * (1 - fx) + Pattern(x0 + 1, y0 + 1) * fx) * fy;
}

double Luma(const Rgb& c)
{
    // The weights add up to 1, so a grey keeps its own value.
    return c.r * 0.299 + c.g * 0.587 + c.b * 0.114;
}

// post.ps.hlsl's stages for one pixel, as its comments and code state them.
Rgb Smooth_Edges(int x, int y)
{
    const double cx = x + 0.5, cy = y + 0.5;
    const Rgb centre = Pattern(x, y);
    const double nw = Luma(Pattern(x - 1, y - 1)), ne = Luma(Pattern(x + 1, y - 1));
    const double sw = Luma(Pattern(x - 1, y + 1)), se = Luma(Pattern(x + 1, y + 1));
    const double m = Luma(centre);
    const double lowest = std::min({m, nw, ne, sw, se}), highest = std::max({m, nw, ne, sw, se});
    // This direction runs along the edge, not across it. At (60, 51) only the lower right
    // neighbour is 0.8, so dx is 0.6 and dy is -0.6, which follows the diagonal staircase.
    double dx = -((nw + ne) - (sw + se)), dy = (nw + sw) - (ne + se);
    // Keeps the divisor above zero where the area is flat or the edge is exactly horizontal or
    // vertical; the clamp below then limits the step to 8 pixels.
    const double reduce = std::max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
    const double scale = 1.0 / (std::min(std::fabs(dx), std::fabs(dy)) + reduce);
    dx = std::clamp(dx * scale, -8.0, 8.0);
    dy = std::clamp(dy * scale, -8.0, 8.0);
    const Rgb nearer = (Sample(cx - dx / 6, cy - dy / 6) + Sample(cx + dx / 6, cy + dy / 6)) * 0.5;
    // The four samples end up with a weight of one quarter each.
    const Rgb wide =
        nearer * 0.5 + (Sample(cx - dx * 0.5, cy - dy * 0.5) + Sample(cx + dx * 0.5, cy + dy * 0.5)) * 0.25;
    // A brightness outside the range of the neighbourhood means the wide samples reached past the
    // edge into something else, so the nearer pair is used instead.
    return Luma(wide) < lowest || Luma(wide) > highest ? nearer : wide;
}

Rgb Sharpen(int x, int y, double strength)
{
    const Rgb c = Pattern(x, y), n = Pattern(x, y - 1), s = Pattern(x, y + 1), w = Pattern(x - 1, y),
              e = Pattern(x + 1, y);
    // Takes a pointer to member, so red, green and blue are each sharpened by their own
    // neighbours.
    auto channel = [&](double Rgb::*k) {
        const double lowest = std::min({c.*k, n.*k, s.*k, w.*k, e.*k});
        const double highest = std::max({c.*k, n.*k, s.*k, w.*k, e.*k});
        // The amount shrinks as a channel nears 0 or 1, and a neighbour at either limit switches
        // sharpening off for it. The floor of 1e-4 avoids dividing by zero on black.
        const double amount =
            std::sqrt(std::clamp(std::min(lowest, 1.0 - highest) / std::max(highest, 1e-4), 0.0, 1.0));
        // The weight reaches -0.2 at most, so the divisor below stays at 0.2 or more. At (60, 51)
        // with strength 0 the amount is 0.5 and the weight -0.0625, giving (0.2 - 0.0625 * 2.0) /
        // 0.75 = 0.1: the dark side of the edge gets darker.
        const double weight = -amount * (0.125 + (0.2 - 0.125) * std::clamp(strength, 0.0, 1.0));
        return std::clamp((c.*k + weight * (n.*k + s.*k + w.*k + e.*k)) / (1.0 + 4.0 * weight), 0.0, 1.0);
    };
    return {channel(&Rgb::r), channel(&Rgb::g), channel(&Rgb::b)};
}

Rgb Grade(const Rgb& c, double saturation, double curve, double lift)
{
    const double luma = Luma(c);
    auto channel = [&](double v) {
        // A saturation of 0 leaves the grey of the pixel and 1 leaves its colour. Above 1 a weak
        // channel can drop below zero, hence the max.
        double graded = std::max(luma + (v - luma) * saturation, 0.0);
        const double clamped = std::clamp(graded, 0.0, 1.0);
        // This term is zero at 0, 0.5 and 1. A positive curve darkens below the middle and
        // brightens above it: 0.25 moves by -0.094 times the curve.
        graded += curve * clamped * (1.0 - clamped) * (2.0 * clamped - 1.0);
        // Maps 0 to lift and keeps 1 at 1.
        return graded * (1.0 - lift) + lift;
    };
    return {channel(c.r), channel(c.g), channel(c.b)};
}

TEST_F(PostChainGpuTest, EachPostPassFollowsItsShadersFormula)
{
    constexpr float DEPTH = 1450.0f; // view depth of the pattern
    // The one point light of the lights pass: view-space centre, radius and colour.
    const PointLightRecord light = {0.0f, 0.0f, 1400.0f, 200.0f, 0.0f, 0.8f, 0.0f};
    auto ndc_position = [&](int x, int y) {
        const double nx = (x + 0.5) / WIDTH * 2.0 - 1.0, ny = 1.0 - (y + 0.5) / HEIGHT * 2.0;
        // Multiplying by the depth undoes the perspective division, so the result is a view-space
        // point that can be measured against the light. y is flipped because rows count downwards.
        return std::array<double, 3>{nx * DEPTH, ny * DEPTH, DEPTH};
    };
    // word labels the pass in the output and picks out the heat case below, flags turns the pass
    // on, and tolerance is in 8-bit levels. expected is a std::function because some of the
    // lambdas capture the settings and the light.
    const struct Case {
        uint32_t word;
        uint32_t flags;
        std::vector<std::array<int, 2>> probes;
        std::function<Rgb(int, int)> expected;
        int tolerance;
    } cases[] = {
        {1, EFFECT_FXAA, {{60, 51}, {61, 51}, {30, 81}, {20, 20}}, Smooth_Edges, 3},
        {2,
         EFFECT_SHARPEN,
         {{60, 51}, {61, 51}, {7, 20}, {70, 70}},
         [&](int x, int y) { return Sharpen(x, y, effects.sharpen); },
         2},
        {4,
         EFFECT_COLOR_GRADE,
         {{20, 20}, {60, 51}, {61, 51}, {95, 63}},
         [&](int x, int y) {
             return Grade(Pattern(x, y), effects.colourGrade0, effects.colourGrade1, effects.colourGrade2);
         },
         2},
        {8,
         EFFECT_HAZE,
         {{20, 20}, {60, 51}, {95, 63}},
         [&](int x, int y) {
             // The ramp starts at view depth 500 and is full at 2400. The pattern at 1450 lies
             // exactly halfway, so half of effects.haze is mixed in.
             const double haze = effects.haze * std::clamp((DEPTH - 500.0) / 1900.0, 0.0, 1.0);
             return Pattern(x, y) * (1.0 - haze) + Rgb{0.70, 0.74, 0.80} * haze;
         },
         2},
        {16, EFFECT_HEAT, {{20, 20}, {60, 51}, {10, 90}}, Pattern, 1},
        {32,
         EFFECT_LIGHTS,
         {{64, 48}, {66, 50}, {70, 48}, {90, 48}},
         [&](int x, int y) {
             const std::array<double, 3> at = ndc_position(x, y);
             const double distance =
                 std::sqrt((at[0] - light.x) * (at[0] - light.x) + (at[1] - light.y) * (at[1] - light.y) +
                           (at[2] - light.z) * (at[2] - light.z));
             // Pixel (64, 48) is about 53 units from the light and gets a falloff of 0.73. Pixel
             // (90, 48) is over 600 units away, beyond the radius of 200, so it must show the
             // plain pattern.
             const double falloff = std::clamp(1.0 - distance / light.radius, 0.0, 1.0);
             const Rgb glow = Rgb{light.red, light.green, light.blue} * (falloff * falloff * effects.lights * 0.25);
             return Pattern(x, y) + glow;
         },
         2},
        // Half an 8-bit step of noise moves no pixel by more than one level.
        {64, EFFECT_DEBAND, {{20, 20}, {60, 51}, {61, 51}, {95, 63}}, Pattern, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("pass word " + std::to_string(c.word));
        // One flag at a time, so each picture shows a single pass and its formula is not mixed
        // with another.
        effects.flags = c.flags;
        const std::vector<uint8_t> pixels = Show([&] {
            Set_Viewport(0, 0, WIDTH, HEIGHT);
            Set_Perspective();
            core().Set_Point_Lights(&light, 1);
            core().Clear(true, true, 0xFF000000, 1.0f, 0);
            // Drawn at a real view depth because the haze and light formulas depend on it. The
            // scene effects are finished after the drawing and before the view ends.
            Draw_With_Shader(POST_PATTERN, DEPTH);
            core().Finish_Scene_Effects();
            core().End_View(0, 0, WIDTH, HEIGHT);
        });
        ASSERT_EQ(pixels.size(), static_cast<size_t>(WIDTH) * HEIGHT * 4);
        for (const auto& [x, y] : c.probes) {
            const Rgb expected = c.expected(x, y);
            const uint8_t* pixel = &pixels[(static_cast<size_t>(y) * WIDTH + x) * 4];
            std::cout << "word " << c.word << " at (" << x << ", " << y << "): computed (" << int(To_Byte(expected.r))
                      << ", " << int(To_Byte(expected.g)) << ", " << int(To_Byte(expected.b)) << "), read back ("
                      << int(pixel[2]) << ", " << int(pixel[1]) << ", " << int(pixel[0]) << ")" << std::endl;
            // The window is read as B, G, R, A, so red is byte 2 and blue byte 0.
            EXPECT_NEAR(pixel[2], To_Byte(expected.r), c.tolerance) << x << ", " << y;
            EXPECT_NEAR(pixel[1], To_Byte(expected.g), c.tolerance) << x << ", " << y;
            EXPECT_NEAR(pixel[0], To_Byte(expected.b), c.tolerance) << x << ", " << y;
        }
        if (c.word == 16) {
            // Where the red square heats the picture, it moves: the square's edge no longer matches the scene.
            int moved = 0;
            // Covers the red square with a margin of 6 pixels on each side. The pattern around the
            // square is an even 0.8 here, so a changed red byte can only come from the square's
            // edge having moved. The size of the shift is not predicted, just that there is one.
            for (int y = 50; y < 78; ++y) {
                for (int x = 82; x < 110; ++x) {
                    const Rgb scene = Pattern(x, y);
                    moved +=
                        std::abs(pixels[(static_cast<size_t>(y) * WIDTH + x) * 4 + 2] - To_Byte(scene.r)) > 2 ? 1 : 0;
                }
            }
            std::cout << "heat: " << moved << " pixels round the red square moved" << std::endl;
            EXPECT_GT(moved, 0);
        }
    }
}

TEST_F(PostChainGpuTest, AHalfScaleViewIsEnlargedWithTheBilinearFormula)
{
    effects.renderScale = 0.5f;
    effects.renderScaleFilter = 0;
    const std::vector<uint8_t> pixels = Show([&] {
        Set_Viewport(0, 0, WIDTH, HEIGHT);
        core().Clear(true, true, 0xFF000000, 1.0f, 0);
        // From here until End_View drawing goes to the half-size view, so p counts its pixels:
        // squares of 8 there become 16 in the window.
        core().Begin_View(0, 0, WIDTH, HEIGHT);
        Draw_With_Shader("  const uint2 square = uint2(p) / 8;\n"
                         "  return float4(((square.x + square.y) & 1).xxx + unused, 1.0);\n");
        core().End_View(0, 0, WIDTH, HEIGHT);
    });
    ASSERT_EQ(pixels.size(), static_cast<size_t>(WIDTH) * HEIGHT * 4);
    // upscale.ps.hlsl, UPSCALE_FILTER 0, over the half-size board of 64 × 48.
    auto board = [](int x, int y) { return ((x / 8 + y / 8) & 1) != 0 ? 1.0 : 0.0; };
    size_t off = 0;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            // Window column 0 maps to 0.25 and is clamped to the first centre, so it shows board
            // column 0 alone. Column 1 maps to 0.75 and takes a quarter of board column 1.
            const double sx = std::clamp((x + 0.5) / 2.0, 0.5, 63.5) - 0.5;
            const double sy = std::clamp((y + 0.5) / 2.0, 0.5, 47.5) - 0.5;
            const int x0 = static_cast<int>(std::floor(sx));
            const int y0 = static_cast<int>(std::floor(sy));
            // At the right edge the index is 63 with a fraction of 0, so the repeated column adds
            // nothing; the min keeps the index on the board.
            const int x1 = std::min(x0 + 1, 63);
            const int y1 = std::min(y0 + 1, 47);
            const double fx = sx - x0;
            const double fy = sy - y0;
            const double value = (board(x0, y0) * (1 - fx) + board(x1, y0) * fx) * (1 - fy) +
                                 (board(x0, y1) * (1 - fx) + board(x1, y1) * fx) * fy;
            off += std::abs(Grey(pixels, x, y) - To_Byte(value)) > 3 ? 1 : 0;
        }
    }
    // Allows 245 of the 12288 pixels to be off. Copying the nearest pixel would miss far more: the
    // 14 columns blended at the vertical edges alone hold 1344 pixels.
    EXPECT_LE(off, static_cast<size_t>(WIDTH * HEIGHT / 50)) << off << " pixels differ by more than 3";
}

TEST_F(PostChainGpuTest, BloomBrightensTheNeighboursOfAWhiteSquareAndFadesWithDistance)
{
    effects.flags = EFFECT_BLOOM;
    const std::vector<uint8_t> pixels = Show([&] {
        Set_Viewport(0, 0, WIDTH, HEIGHT);
        core().Clear(true, true, 0xFF000000, 1.0f, 0);
        // The small viewport confines the second clear to pixels 8 to 15 in both directions, which
        // paints the white square. The full viewport is restored before the view ends.
        Set_Viewport(8, 8, 8, 8);
        core().Clear(true, false, 0xFFFFFFFF, 1.0f, 0);
        Set_Viewport(0, 0, WIDTH, HEIGHT);
        core().End_View(0, 0, WIDTH, HEIGHT);
    });
    ASSERT_EQ(pixels.size(), static_cast<size_t>(WIDTH) * HEIGHT * 4);
    EXPECT_EQ(Grey(pixels, 11, 11), 255);
    // Column 18 is the third one to the right of the square, black before bloom.
    EXPECT_GT(Grey(pixels, 18, 11), 0) << "a neighbour brightens";
    EXPECT_GT(Grey(pixels, 11, 18), 0);
    // Starts at 17 so that both columns compared lie outside the square. The extra level leaves
    // room for rounding.
    for (int x = 17; x < WIDTH; ++x) {
        EXPECT_LE(Grey(pixels, x, 11), Grey(pixels, x - 1, 11) + 1) << "column " << x << " brightens moving away";
    }
    EXPECT_EQ(Grey(pixels, WIDTH - 1, HEIGHT - 1), 0) << "the opposite corner stays dark";
}

} // namespace
