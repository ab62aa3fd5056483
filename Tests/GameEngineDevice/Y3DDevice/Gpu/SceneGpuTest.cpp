// The device layer's screen passes on Mesa's CPU renderer under the validation layers, read back
// and compared with values computed here: the status circle's fade quads and the black-and-white
// screen filter. Every case saves its read-back as PNG and prints each probe beside its value.

#include <gtest/gtest.h>

#include <cmath>

#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScene.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DStatusCircle.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Tests/GameEngineDevice/Y3DDevice/SceneFixture.h"
#include "Tests/Support/DeviceLayerHarness.h"

using namespace Tests;

namespace {

constexpr int W = GpuTest::DeviceLayerHarness::WIDTH;
constexpr int H = GpuTest::DeviceLayerHarness::HEIGHT;

// A rectangle in window pixels drawn through the render device (opaque, untextured, depth
// less-or-equal with write, not culled), white unless given a colour and depth. Forced shown unless
// it is to go through the scene's visibility sort (its sphere, at the origin, is in view).
class ScreenRectangle : public RenderObjClass {
public:
  ScreenRectangle(float x0, float y0, float x1, float y1, uint32_t colour = 0xFFFFFFFFu, float depth = 0.5f,
                  bool forcedShown = true)
      : x0(x0), y0(y0), x1(x1), y1(y1), colour(colour), depth(depth)
  {
    Set_Forced_Shown(forcedShown);
  }
  RenderObjClass* Clone() const override { return new ScreenRectangle(x0, y0, x1, y1, colour, depth); }
  void Render(RenderInfoClass&) override
  {
    struct Vertex {
      float x, y, z;
      uint32_t colour;
    };
    const Vertex quad[4] = {{x0, y1, depth, colour}, {x0, y0, depth, colour}, {x1, y1, depth, colour}, {x1, y0, depth, colour}};
    RenderDevice::Set_Material(VertexMaterialClass::Get_Preset(VertexMaterialClass::PRESET_DIFFUSE_COLOUR_ARRAY));
    RenderDevice::Set_Shader(ShaderClass(ShaderClass::OPAQUE_DEFAULT & ~ShaderClass::CULL));
    RenderDevice::Set_Engine_Texture(0, nullptr);
    RenderDevice::Apply_Dirty_State();
    RenderDevice::Draw_Screen_Quad(quad, sizeof(Vertex), 0x42);
  }

protected:
  ~ScreenRectangle() override = default;

private:
  float x0, y0, x1, y1;
  uint32_t colour;
  float depth;
};

class SceneGpuTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_EQ(harness.Start(), "");
    scope.logic.setGameMode(GAME_SKIRMISH);
    scope.data->showTeamDot = false;
  }
  void TearDown() override { Y3DStatusCircle::setFade(0, 0.0f); }

  SceneDataScope scope;
  GpuTest::DeviceLayerHarness harness;
};

TEST_F(SceneGpuTest, FadeQuadsSubtractMultiplyOrScaleAUniformFrame)
{
  struct Case {
    int32_t kind;
    int expected;
    const char* what;
  };
  // Fade value 0.5: v = 127. Kind 4: 200 x 127 / 255; kind 3: two passes of dst x 2v / 255 ... summed
  // as src x dst + dst x src; kind 1: 200 - 127 (the fade shader's ONE/ONE, reversed).
  const float v = 127.0f / 255.0f;
  const Case cases[] = {
      {4, static_cast<int>(std::lround(200.0f * v)), "kind 4 multiplies by the value"},
      {3, static_cast<int>(std::lround(std::min(255.0f, 2.0f * 200.0f * v))), "kind 3 multiplies by about 2 x value"},
      {1, 200 - 127, "kind 1 subtracts the value"},
  };
  Held<RTS2DScene> scene(new RTS2DScene());
  const float grey[3] = {200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f};
  for (const Case& c : cases) {
    Y3DStatusCircle::setFade(c.kind, 0.5f);
    const std::vector<uint8_t> shot = harness.Draw_And_Read(grey, [&] { YY3D::Render(*scene, harness.Camera()); });
    EXPECT_EQ(scene->peekStatusCircle()->drawnParts(), Y3DStatusCircle::DREW_FADE);
    EXPECT_TRUE(Shot_Near(Shot_Mean(shot, W, H, 140, 100, 180, 140), {c.expected, c.expected, c.expected}, 3, c.what));
    EXPECT_TRUE(Shot_Near(Shot_Pixel(shot, W, H, 2, 2), {c.expected, c.expected, c.expected}, 3,
                          std::string(c.what) + ", corner"));
  }
}

TEST_F(SceneGpuTest, TheBlackAndWhiteFilterMixesTowardsTheMaskedLuminance)
{
  Y3DShaderManager::init();
  ASSERT_NE(Y3DShaderManager::peekFilter(Y3DShaderManager::FT_BW), nullptr) << "render target and monochrome shader";
  Y3DShaderManager::blackAndWhiteFade = {0, 0, 0, 1.0f};
  // (200, 100, 50): luminance 0.3 x 200 + 0.59 x 100 + 0.11 x 50 = 124.5.
  const int luminance = static_cast<int>(0.3f * 200.0f + 0.59f * 100.0f + 0.11f * 50.0f);
  struct Case {
    int32_t mode;
    ShotColour expected;
  };
  const Case cases[] = {{1, {luminance, luminance, luminance}}, {2, {luminance, 0, 0}}, {3, {0, luminance, 0}}};
  const float black[3] = {0.0f, 0.0f, 0.0f};
  for (const Case& c : cases) {
    const std::vector<uint8_t> shot = harness.Draw_And_Read(black, [&] {
      bool skip = false;
      int32_t passMode = 0;
      ASSERT_TRUE(Y3DShaderManager::filterPreRender(Y3DShaderManager::FT_BW, skip, passMode));
      RenderDevice::Clear(true, true, 200.0f / 255.0f, 100.0f / 255.0f, 50.0f / 255.0f, 1.0f, 1.0f, 0);
      const float delta[2] = {0.0f, 0.0f};
      bool extra = false;
      EXPECT_TRUE(Y3DShaderManager::filterPostRender(Y3DShaderManager::FT_BW, c.mode, delta, extra));
    });
    EXPECT_TRUE(Shot_Near(Shot_Mean(shot, W, H, 140, 100, 180, 140), c.expected, 3,
                          "black and white mode " + std::to_string(c.mode)));
  }
  Y3DShaderManager::shutdown();
}

TEST_F(SceneGpuTest, WireFrameModeOneDrawsOnlyTheEdgesOverTheDepthPrePass)
{
  Held<RTS3DScene> scene(new RTS3DScene());
  auto* rectangle = new ScreenRectangle(40.0f, 40.0f, 280.0f, 200.0f);
  scene->Add_Render_Object(rectangle);
  rectangle->Release_Ref();
  scene->Set_Extra_Pass_Polygon_Mode(SceneClass::EXTRA_PASS_LINE);
  const float black[3] = {0.0f, 0.0f, 0.0f};
  const std::vector<uint8_t> shot = harness.Draw_And_Read(black, [&] { YY3D::Render(*scene, harness.Camera()); });
  // Inside the rectangle and away from both diagonals: the clear colour (the first pass writes no
  // colour); the left edge column holds white.
  EXPECT_TRUE(Shot_Near(Shot_Pixel(shot, W, H, 160, 150), {0, 0, 0}, 3, "inside the rectangle"));
  EXPECT_TRUE(Shot_Near(Shot_Pixel(shot, W, H, 100, 120), {0, 0, 0}, 3, "inside the rectangle, left half"));
  const ShotColour edge = Shot_Mean(shot, W, H, 39, 60, 42, 180);
  EXPECT_GT(edge.r, 60) << "the left edge is drawn";
  std::cout << "left edge mean (" << edge.r << ", " << edge.g << ", " << edge.b << ")" << std::endl;
}

TEST_F(SceneGpuTest, AUnitHiddenBehindABuildingShowsAsItsPlayersSilhouette)
{
  ASSERT_TRUE(RenderDevice::Has_Stencil_Buffer());
  Held<FactScene> scene(new FactScene());
  // The building (grey 128) is nearer than the unit (red), which reaches out to its right.
  auto* building = new ScreenRectangle(60.0f, 60.0f, 200.0f, 180.0f, 0xFF808080u, 0.3f, false);
  auto* unit = new ScreenRectangle(120.0f, 90.0f, 260.0f, 150.0f, 0xFFFF0000u, 0.6f, false);
  SceneObjectFacts buildingFacts;
  buildingFacts.hasDrawable = buildingFacts.hasObject = buildingFacts.structure = true;
  buildingFacts.playerIndex = 1;
  SceneObjectFacts unitFacts;
  unitFacts.hasDrawable = unitFacts.hasObject = unitFacts.scoreKind = true;
  unitFacts.playerIndex = 0;
  unitFacts.playerColor = 0xFF0000u;
  DrawableRenderInfo buildingInfo, unitInfo;
  building->Set_User_Data(&buildingInfo);
  unit->Set_User_Data(&unitInfo);
  scene->facts[building] = buildingFacts;
  scene->facts[unit] = unitFacts;
  scene->Add_Render_Object(unit);
  scene->Add_Render_Object(building);
  unit->Release_Ref();
  building->Release_Ref();

  const float black[3] = {0.0f, 0.0f, 0.0f};
  const std::vector<uint8_t> shot = harness.Draw_And_Read(black, [&] { YY3D::Render(*scene, harness.Camera()); });
  ASSERT_EQ(scene->lastCodedBuckets().size(), 1u) << "the red player's unit was sorted as hidden-capable";
  // Red at half value (luminance scale 0.5): hsv (0, 1, 0.5) -> (127.5, 0, 0), blended at alpha 127.
  const float a = 127.0f / 255.0f;
  const int hiddenRed = static_cast<int>(std::lround(128.0f * (1.0f - a) + 127.5f * a));
  const int hiddenGrey = static_cast<int>(std::lround(128.0f * (1.0f - a)));
  EXPECT_TRUE(Shot_Near(Shot_Mean(shot, W, H, 140, 100, 180, 140), {hiddenRed, hiddenGrey, hiddenGrey}, 3,
                        "unit behind the building"));
  EXPECT_TRUE(Shot_Near(Shot_Mean(shot, W, H, 220, 100, 250, 140), {255, 0, 0}, 3, "unit in the open"));
  EXPECT_TRUE(Shot_Near(Shot_Mean(shot, W, H, 70, 70, 110, 170), {128, 128, 128}, 3, "building without the unit"));
}

} // namespace
