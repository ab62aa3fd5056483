// The fullscreen effect passes on the Vulkan back end (Mesa's CPU renderer under the validation
// layers, virtual X server), read back from the window: the gamma pass, the tone-mapped conversion of
// an HDR scene, a render-scaled view enlarged with the bilinear filter, and bloom. Expected pixels
// come from the formulas stated in the shader files, computed here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "Renderer/YY3D2/Common/EffectSettings.h"
#include "Renderer/YY3D2/Common/FixedFunctionRecords.h"
#include "Renderer/YY3D2/Common/RenderCoreRecords.h"
#include "Renderer/YY3D2/Common/ShaderCache.h"
#include "Renderer/YY3D2/Common/ShaderRecords.h"
#include "Tests/Support/FixedFunctionQuads.h"
#include "Tests/Support/RenderCoreTestDevice.h"
#include "Tests/Support/ShotCheck.h"

namespace {

constexpr int WIDTH = 128;
constexpr int HEIGHT = 96;
constexpr uint32_t TRIANGLE_STRIP = 5;

uint8_t To_Byte(double value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0)); }

// A pixel shader over the fixed-function vertex output that writes `body`'s colour; everything the
// vertex shader writes is consumed (it adds 0 unless absurdly large).
std::string Pixel_Shader(const std::string& body)
{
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

class PostChainGpuTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    GpuTest::Use_Shaders_Beside_Program();
    device = std::make_unique<GpuTest::RenderCoreDevice>(WIDTH, HEIGHT, WIDTH, HEIGHT);
    ASSERT_TRUE(device->Ready()) << device->Failure();
    core().Set_Effect_Settings(&effects);
  }
  void TearDown() override
  {
    if (device && device->Ready()) core().Set_Effect_Settings(nullptr);
    device.reset();
    Reset_Shader_Cache();
  }
  RenderCore& core() { return device->Core(); }

  // Draws a quad over the viewport with a pixel shader of the given body.
  void Draw_With_Shader(const std::string& body)
  {
    CoreVertexDeclaration* declaration = nullptr;
    ASSERT_EQ(core().Create_Vertex_Declaration(GpuTest::QUAD_VERTEX_ELEMENTS, &declaration), YY3D_OK);
    core().Set_Vertex_Declaration(declaration);
    core().Set_Render_State(22, 1); // no culling
    const std::string source = Pixel_Shader(body);
    CorePixelShader* shader = nullptr;
    ASSERT_EQ(core().Create_Pixel_Shader(source.c_str(), static_cast<uint32_t>(source.size()), "test.ps.hlsl", &shader),
              YY3D_OK);
    core().Set_Pixel_Shader(shader);
    const GpuTest::QuadVertex quad[4] = {{-1, 1, 0.5f, 0, 0, -1, 0, 0},
                                         {1, 1, 0.5f, 0, 0, -1, 1, 0},
                                         {-1, -1, 0.5f, 0, 0, -1, 0, 1},
                                         {1, -1, 0.5f, 0, 0, -1, 1, 1}};
    core().Draw_Primitive_User(TRIANGLE_STRIP, 2, quad, sizeof(GpuTest::QuadVertex));
    core().Set_Pixel_Shader(nullptr);
    core().Release_Pixel_Shader(shader);
    core().Set_Vertex_Declaration(nullptr);
    core().Release_Vertex_Declaration(declaration);
  }
  void Set_Viewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
  {
    const YY3DViewport viewport = {x, y, width, height, 0.0f, 1.0f};
    core().Set_Viewport(&viewport);
  }
  // Presents twice (FIFO shows a frame by the next frame's fence) running `frame` before each, and
  // reads the window as B, G, R, A bytes (saved as a picture).
  template <class Frame>
  std::vector<uint8_t> Show(Frame frame)
  {
    for (int i = 0; i < 2; ++i) {
      frame();
      EXPECT_EQ(core().Present(), S_OK);
    }
    const std::vector<uint8_t> pixels = GpuTest::Read_Window(device->Window(), WIDTH, HEIGHT);
    Tests::Save_Test_Shot(pixels, WIDTH, HEIGHT);
    return pixels;
  }
  static int Grey(const std::vector<uint8_t>& pixels, int x, int y) { return pixels[(y * WIDTH + x) * 4 + 1]; }

  std::unique_ptr<GpuTest::RenderCoreDevice> device;
  EffectSettings effects;
};

TEST_F(PostChainGpuTest, GammaTwoFollowsThePostShadersFormulaOverAGreyRamp)
{
  core().Set_Gamma(2.0f, 0.0f, 1.0f, 0.0f, false);
  const std::vector<uint8_t> pixels = Show([&] {
    for (uint32_t column = 0; column < WIDTH; ++column) {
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
      std::cout << "gamma ramp column " << column << ": computed " << expected << ", read back " << read << std::endl;
    }
    EXPECT_NEAR(read, expected, 2) << "column " << column;
  }
}

TEST_F(PostChainGpuTest, AnHdrSceneIsToneMappedAtTheKnee)
{
  effects.flags = EFFECT_HDR;
  effects.sceneFormat = SCENE_FORMAT_RGBA16F;
  effects.hdrKnee = 0.8f;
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
    ASSERT_EQ(core().Reset_Device(), YY3D_OK);
    ASSERT_EQ(core().Get_Scene_Format(), c.sceneFormat);
    const std::vector<uint8_t> pixels = Show([&] {
      core().Clear(true, true, 0xFF000000, 1.0f, 0);
      Draw_With_Shader("  const float value = p.x < 40.0 ? 0.25 : p.x < 80.0 ? 1.0 : 4.0;\n"
                       "  return float4(value.xxx + unused, 1.0);\n");
      if (c.endView) core().End_View(0, 0, WIDTH, HEIGHT);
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

TEST_F(PostChainGpuTest, AHalfScaleViewIsEnlargedWithTheBilinearFormula)
{
  effects.renderScale = 0.5f;
  effects.renderScaleFilter = 0;
  const std::vector<uint8_t> pixels = Show([&] {
    Set_Viewport(0, 0, WIDTH, HEIGHT);
    core().Clear(true, true, 0xFF000000, 1.0f, 0);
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
      const double sx = std::clamp((x + 0.5) / 2.0, 0.5, 63.5) - 0.5;
      const double sy = std::clamp((y + 0.5) / 2.0, 0.5, 47.5) - 0.5;
      const int x0 = static_cast<int>(std::floor(sx));
      const int y0 = static_cast<int>(std::floor(sy));
      const int x1 = std::min(x0 + 1, 63);
      const int y1 = std::min(y0 + 1, 47);
      const double fx = sx - x0;
      const double fy = sy - y0;
      const double value = (board(x0, y0) * (1 - fx) + board(x1, y0) * fx) * (1 - fy) +
                           (board(x0, y1) * (1 - fx) + board(x1, y1) * fx) * fy;
      off += std::abs(Grey(pixels, x, y) - To_Byte(value)) > 3 ? 1 : 0;
    }
  }
  EXPECT_LE(off, static_cast<size_t>(WIDTH * HEIGHT / 50)) << off << " pixels differ by more than 3";
}

TEST_F(PostChainGpuTest, BloomBrightensTheNeighboursOfAWhiteSquareAndFadesWithDistance)
{
  effects.flags = EFFECT_BLOOM;
  const std::vector<uint8_t> pixels = Show([&] {
    Set_Viewport(0, 0, WIDTH, HEIGHT);
    core().Clear(true, true, 0xFF000000, 1.0f, 0);
    Set_Viewport(8, 8, 8, 8);
    core().Clear(true, false, 0xFFFFFFFF, 1.0f, 0);
    Set_Viewport(0, 0, WIDTH, HEIGHT);
    core().End_View(0, 0, WIDTH, HEIGHT);
  });
  ASSERT_EQ(pixels.size(), static_cast<size_t>(WIDTH) * HEIGHT * 4);
  EXPECT_EQ(Grey(pixels, 11, 11), 255);
  EXPECT_GT(Grey(pixels, 18, 11), 0) << "a neighbour brightens";
  EXPECT_GT(Grey(pixels, 11, 18), 0);
  for (int x = 17; x < WIDTH; ++x) {
    EXPECT_LE(Grey(pixels, x, 11), Grey(pixels, x - 1, 11) + 1) << "column " << x << " brightens moving away";
  }
  EXPECT_EQ(Grey(pixels, WIDTH - 1, HEIGHT - 1), 0) << "the opposite corner stays dark";
}

} // namespace
