// Roads drawn by the terrain render object on Mesa's CPU renderer under the validation layers, 320 x
// 240, a fixed top-down camera over flat ground, CPU terrain lighting (static vertex colours): a road
// 40 wide along world y = 100 whose texture is solid yellow. Probes on its centre line read the
// texture times the static light; probes 2 units beyond its edge read the lit ground.
// Pictures go to gpu-pictures/roads-*.png (ORVANE_SHOT_FOLDER of the CTest entry).

#include <gtest/gtest.h>

#include <cctype>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/TerrainRoads.h"
#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DRoadBuffer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"
#include "Renderer/BaseLib/File.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/Support/DeviceLayerHarness.h"
#include "Tests/Support/FixedFunctionQuads.h"
#include "Tests/Support/MapFixtures.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/ShotCheck.h"
#include "Tools/ArtWriter/ArtWriter.h"
#include "Tools/MapWriter/MapWriter.h"

// A named namespace: the GPU suites share unity batches.
namespace RoadsGpu {

constexpr int SHOT_WIDTH = GpuTest::DeviceLayerHarness::WIDTH;
constexpr int SHOT_HEIGHT = GpuTest::DeviceLayerHarness::HEIGHT;
constexpr int32_t SIDE = 40;
constexpr int32_t BORDER = 4;
constexpr uint8_t GROUND = 20;
constexpr float AMBIENT = 0.2f;
constexpr float DIFFUSE = 0.6f;
constexpr float ROAD_WIDTH = 40.0f;
const char* const TEXTURE = "RoadStripe.tga";
constexpr int YELLOW[3] = {0xE0, 0xC0, 0x40};

// Serves the road texture from memory (the asset manager asks for it in lower case) and hands every
// other name on.
class RoadArtFiles : public FileFactoryClass {
public:
  explicit RoadArtFiles(std::string texture)
      : bytes(std::move(texture)), installed(TheFileFactory), previous(&Current_File_Factory())
  {
    TheFileFactory = this;
  }
  ~RoadArtFiles() override { TheFileFactory = installed; }
  RoadArtFiles(const RoadArtFiles&) = delete;
  RoadArtFiles& operator=(const RoadArtFiles&) = delete;
  FileClass* Get_File(const char* name) override
  {
    if (name != nullptr) {
      std::string asked(name);
      for (char& c : asked) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (asked.size() >= 14 && asked.compare(asked.size() - 14, 14, "roadstripe.tga") == 0)
        return new Tests::MemoryFileClass(bytes, name);
    }
    return previous->Get_File(name);
  }
  void Return_File(FileClass* file) override
  {
    if (dynamic_cast<Tests::MemoryFileClass*>(file) != nullptr) delete file;
    else previous->Return_File(file);
  }
  std::string bytes;

private:
  FileFactoryClass* installed;
  FileFactoryClass* previous;
};

TEST(RoadsBridgesGpuTest, ARoadShowsItsTextureTimesTheStaticLightAndNothingBeyondItsEdge)
{
  ArtWriter::TgaDescription art;
  art.width = art.height = 16;
  art.fill = ArtWriter::Fill::Solid({YELLOW[0], YELLOW[1], YELLOW[2], 255});
  RoadArtFiles files(ArtWriter::Write_Tga(art));
  GpuTest::Use_Shaders_Beside_Program();
  auto assets = std::make_unique<Y3DAssetManager>();
  GpuTest::DeviceLayerHarness harness;
  ASSERT_EQ(harness.Start(), "");
  GlobalData global;
  GlobalData* const previousGlobal = TheWritableGlobalData;
  TheWritableGlobalData = &global;
  global.currentTerrainLighting[0].ambient = {AMBIENT, AMBIENT, AMBIENT};
  global.currentTerrainLighting[0].diffuse = {DIFFUSE, DIFFUSE, DIFFUSE};
  global.currentTerrainLighting[0].lightPos = {0.0f, 0.0f, -1.0f};
  for (int i = 1; i < 3; ++i) global.currentTerrainLighting[i] = TerrainLighting{};
  global.numberGlobalLights = 1;
  global.cpuTerrainLights = true;
  TerrainRoadCollection roads;
  TerrainRoadCollection* const previousRoads = TheTerrainRoads;
  TheTerrainRoads = &roads;
  TerrainRoadType* lane = roads.newRoad("Lane");
  lane->texture = TEXTURE;
  lane->roadWidth = ROAD_WIDTH;
  lane->roadWidthInTexture = 1.0f;
  {
    Tests::MapReadScope scope;
    MapWriter writer;
    writer.setHeights(SIDE, SIDE, BORDER, std::vector<uint8_t>(static_cast<size_t>(SIDE * SIDE), GROUND));
    writer.addObject({"Lane", {40.0f, 100.0f, 0.0f}, 0.0f, MapObject::FILE_FLAG_ROAD_POINT1, {}});
    writer.addObject({"Lane", {160.0f, 100.0f, 0.0f}, 0.0f, MapObject::FILE_FLAG_ROAD_POINT2, {}});
    const std::string bytes = writer.write();
    const auto logic = Tests::readMap(bytes);
    ASSERT_NE(logic, nullptr);
    CachedFileInputStream stream;
    ASSERT_TRUE(stream.openBytes(bytes));
    WorldHeightMap map(stream, *logic);
    ASSERT_FALSE(map.loadFailed()) << map.loadError();
    map.setDrawSize(SIDE, SIDE);
    Y3DShaderManager::init();
    auto* terrain = new HeightMapRenderObjClass();
    terrain->attachHeightMap(SIDE, SIDE, &map, nullptr, true);
    ASSERT_NE(terrain->peekRoadBuffer(), nullptr);
    ASSERT_EQ(terrain->peekRoadBuffer()->segments().size(), 1u);
    auto* scene = new SimpleSceneClass();
    scene->Add_Render_Object(terrain);
    auto* camera = new CameraClass();
    Matrix3D placement;
    placement.Set_Translation(Vector3(100.0f, 100.0f, 300.0f));
    camera->Set_Transform(placement);
    camera->Set_View_Plane(Vector2(-0.4f, -0.3f), Vector2(0.4f, 0.3f));
    camera->Set_Clip_Planes(1.0f, 1000.0f);
    const float clear[3] = {0.0f, 0.0f, 0.25f};
    const std::vector<uint8_t> shot = harness.Draw_And_Read(clear, [&] { YY3D::Render(*scene, *camera); });
    ASSERT_EQ(shot.size(), static_cast<size_t>(SHOT_WIDTH) * SHOT_HEIGHT * 4);
    std::cout << "road picture: " << Tests::Save_Shot("roads-straight", shot, SHOT_WIDTH, SHOT_HEIGHT).string() << std::endl;

    const float z = GROUND * 0.625f;
    const auto pixel = [&](float x, float y) {
      Vector3 ndc;
      camera->Project(ndc, Vector3(x, y, z));
      return Tests::Shot_Pixel(shot, SHOT_WIDTH, SHOT_HEIGHT, static_cast<int>((ndc.X + 1.0f) * 0.5f * SHOT_WIDTH),
                               static_cast<int>((1.0f - ndc.Y) * 0.5f * SHOT_HEIGHT));
    };
    // Flat ground: 255 x (ambient + diffuse).
    const int light = static_cast<int>((AMBIENT + DIFFUSE) * 255.0f);
    const Tests::ShotColour road{YELLOW[0] * light / 255, YELLOW[1] * light / 255, YELLOW[2] * light / 255};
    const Tests::ShotColour ground{light, light, light};
    for (const float x : {60.0f, 100.0f, 140.0f}) {
      const Tests::ShotColour read = pixel(x, 100.0f);
      std::cout << "centre line at x " << x << ": read (" << read.r << ", " << read.g << ", " << read.b << "), computed ("
                << road.r << ", " << road.g << ", " << road.b << ")" << std::endl;
      EXPECT_TRUE(Tests::Shot_Near(read, road, 6, "centre line at x " + std::to_string(x)));
    }
    for (const float y : {100.0f - ROAD_WIDTH / 2.0f - 2.0f, 100.0f + ROAD_WIDTH / 2.0f + 2.0f}) {
      const Tests::ShotColour read = pixel(100.0f, y);
      std::cout << "beyond the edge at y " << y << ": read (" << read.r << ", " << read.g << ", " << read.b
                << "), ground (" << ground.r << ", " << ground.g << ", " << ground.b << ")" << std::endl;
      EXPECT_TRUE(Tests::Shot_Near(read, ground, 6, "beyond the edge at y " + std::to_string(y)));
    }
    camera->Release_Ref();
    scene->Remove_Render_Object(terrain);
    terrain->attachHeightMap(0, 0, nullptr, nullptr, false);
    terrain->Release_Ref();
    scene->Release_Ref();
    Y3DShaderManager::shutdown();
  }
  TheTerrainRoads = previousRoads;
  TheWritableGlobalData = previousGlobal;
  assets.reset();
}

} // namespace RoadsGpu
