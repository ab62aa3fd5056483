// The water render pass on Mesa's CPU renderer under the validation layers, 320 x 240, a fixed
// top-down camera over a black frame.
// - Shore waves: a "Pond" wave from (100, 60) toward (100, 160) with a white wave texture, its clock
//   set by the test. At the end of its stop (2,389 ms) the quad spans y 42..60 at full alpha: a probe
//   on its computed front reads white, one on the dry beach beyond it black. Late in the same cycle
//   (3,400 ms, past the 900 ms fade) the same probe reads black.
// Pictures go to gpu-pictures/water-pass-*.png (ORVANE_SHOT_FOLDER of the CTest entry).

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <strings.h>

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/WaterSettings.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/ShoreWaves.h"
#include "Renderer/BaseLib/File.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/Support/DeviceLayerHarness.h"
#include "Tests/Support/FixedFunctionQuads.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tools/ArtWriter/ArtWriter.h"

// Its own namespace: the GPU suites share unity batches.
namespace WaterPassGpu {
namespace {

constexpr int W = GpuTest::DeviceLayerHarness::WIDTH;
constexpr int H = GpuTest::DeviceLayerHarness::HEIGHT;
constexpr const char* WAVE = "wave256.tga";

// Serves a white wave picture from memory; every other name goes to the factory before it.
class WaveFiles final : public FileFactoryClass {
public:
  WaveFiles() : installed(TheFileFactory), previous(&Current_File_Factory())
  {
    ArtWriter::TgaDescription white;
    white.fill = ArtWriter::Fill::Solid({255, 255, 255, 255});
    bytes = ArtWriter::Write_Tga(white);
    TheFileFactory = this;
  }
  ~WaveFiles() override { TheFileFactory = installed; }
  FileClass* Get_File(const char* name) override
  {
    if (name != nullptr && strcasecmp(name, WAVE) == 0) return new Tests::MemoryFileClass(bytes, name);
    return previous->Get_File(name);
  }
  void Return_File(FileClass* file) override
  {
    if (dynamic_cast<Tests::MemoryFileClass*>(file) != nullptr) delete file;
    else previous->Return_File(file);
  }

private:
  std::string bytes;
  FileFactoryClass* installed;
  FileFactoryClass* previous;
};

// Draws the shore waves as the water object's render pass does last.
class WaveDrawer final : public RenderObjClass {
public:
  explicit WaveDrawer(ShoreWaveManager& waves) : waves(waves) {}
  RenderObjClass* Clone() const override { return nullptr; }
  void Render(RenderInfoClass& info) override { waves.render(info); }
  void Get_Local_Sphere(SphereClass& sphere) const override
  {
    sphere.Center = Vector3(0.0f, 0.0f, 0.0f);
    sphere.Radius = 4000.0f;
  }

private:
  ShoreWaveManager& waves;
};

class WaterPassGpuTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    GpuTest::Use_Shaders_Beside_Program();
    assets = std::make_unique<Y3DAssetManager>();
    harness = std::make_unique<GpuTest::DeviceLayerHarness>();
    ASSERT_EQ(harness->Start(), "");
    previousGlobal = TheWritableGlobalData;
    TheWritableGlobalData = &global;
    camera = GpuTest::Top_Down_Camera();
    scene = new SimpleSceneClass();
  }
  void TearDown() override
  {
    if (scene != nullptr) scene->Release_Ref();
    if (camera != nullptr) camera->Release_Ref();
    TheWritableGlobalData = previousGlobal;
    harness.reset();
    assets.reset();
  }
  std::vector<uint8_t> draw(const std::string& name)
  {
    const float black[3] = {0.0f, 0.0f, 0.0f};
    std::vector<uint8_t> shot = harness->Draw_And_Read(black, [&] { YY3D::Render(*scene, *camera); });
    std::cout << "picture: " << Tests::Save_Shot(name, shot, W, H).string() << "\n";
    return shot;
  }

  GlobalData global;
  GlobalData* previousGlobal = nullptr;
  WaterSettings water;
  std::unique_ptr<Y3DAssetManager> assets;
  std::unique_ptr<GpuTest::DeviceLayerHarness> harness;
  CameraClass* camera = nullptr;
  SimpleSceneClass* scene = nullptr;
};

TEST_F(WaterPassGpuTest, AWaveFrontIsBrighterThanTheDryBeachAndFadesLaterInItsCycle)
{
  WaveFiles files;
  ShoreWaveManager waves;
  waves.init();
  WaterTracksObj* pond = waves.allocateTrack(0);
  ASSERT_NE(pond, nullptr);
  pond->init(18.0f, 28.0f, {100.0f, 60.0f}, {100.0f, 160.0f}, WAVE, 0);
  ASSERT_NE(pond->texture, nullptr);
  auto* drawer = new WaveDrawer(waves);
  scene->Add_Render_Object(drawer);
  drawer->Release_Ref();
  // The front at the end of the stop: launch 35 + 0.018 x 389 + 18 = 60; the back at 42.
  const float frontY = 35.0f + 0.018f * (25.0f - 18.0f) / 0.018f + 18.0f;
  const auto [fx, fy] = GpuTest::Pixel_Of(*camera, Vector3(100.0f, 51.0f, 1.5f));
  const auto [dx, dy] = GpuTest::Pixel_Of(*camera, Vector3(100.0f, 80.0f, 1.5f));
  std::cout << "computed front y " << frontY << ", back y 42; probe on the wave at pixel (" << fx << ", " << fy
            << "), on the dry beach at (" << dx << ", " << dy << ")\n";

  pond->time = 2389 - 33; // one frame step before the end of the stop
  std::vector<uint8_t> shot = draw("water-pass-wave-front");
  const auto wave = Tests::Shot_Pixel(shot, W, H, fx, fy);
  const auto beach = Tests::Shot_Pixel(shot, W, H, dx, dy);
  std::cout << "wave front read " << wave.r << " (computed 255), dry beach read " << beach.r << " (computed 0)\n";
  EXPECT_TRUE(Tests::Shot_Near(wave, {255, 255, 255}, 12, "the wave front"));
  EXPECT_TRUE(Tests::Shot_Near(beach, {0, 0, 0}, 3, "the dry beach"));

  pond->time = 3400;
  shot = draw("water-pass-wave-faded");
  const auto faded = Tests::Shot_Pixel(shot, W, H, fx, fy);
  std::cout << "faded wave read " << faded.r << " (computed 0)\n";
  EXPECT_TRUE(Tests::Shot_Near(faded, {0, 0, 0}, 3, "the faded wave"));
}

} // namespace
} // namespace WaterPassGpu
