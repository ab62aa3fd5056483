// The map's water areas on Mesa's CPU renderer under the validation layers, 320 x 240, the fixed
// top-down camera, no terrain: the lake of the ridge-lake sample map and the river of the
// bridge-river map.
// - Classic look: own lake and river textures of solid white, glitter and noise black, so a probe
//   of the water reads the lit colour: (ambient + light) x 255 per channel (DiffuseColor white).
// - Quality look with the seven own quality textures: the water is drawn by the quality shader
//   over the scene copy; with one quality texture unreadable the set-up leaves the extended
//   registers out and the water is still drawn.
// - Shroud: over flat ground at 0 with its shroud fogged west of x 40, the classic lake's fogged
//   part reads the lit colour times the fog texel (FogAlpha 127 in 5, 6 and 5 bits), in the same
//   pass; the clear part the lit colour.
// Pictures go to gpu-pictures/water-areas-*.png (ORVANE_SHOT_FOLDER of the CTest entry).

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/WaterSettings.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterRenderObj.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterTextures.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DShroud.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"
#include "Platform/TexConv/TexConv.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/DeviceLayerHarness.h"
#include "Tests/Support/FixedFunctionQuads.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/ArtWriter/ArtWriter.h"
#include "Tools/MapWriter/SampleMaps.h"

// Its own namespace: the GPU suites share unity batches.
namespace WaterAreasGpu {
namespace {

constexpr int W = GpuTest::DeviceLayerHarness::WIDTH;
constexpr int H = GpuTest::DeviceLayerHarness::HEIGHT;

// A solid 32-bit BGRA own texture with its full chain.
std::string solid(ArtWriter::Rgba colour)
{
    ArtWriter::DdsDescription description;
    description.width = description.height = 16;
    description.format = TexConv::FORMAT_B8G8R8A8_UNORM;
    description.mipLevels = 0;
    description.levels = {ArtWriter::Fill::Solid(colour)};
    return ArtWriter::Write_Dds(description);
}

// Draws the water areas as the water render pass does.
class AreaDrawer final : public RenderObjClass {
public:
    explicit AreaDrawer(WaterRenderObjClass* water) : water(water) {}
    RenderObjClass* Clone() const override { return nullptr; }
    void Render(RenderInfoClass&) override { water->drawPolygonAreas(); }
    void Get_Local_Sphere(SphereClass& sphere) const override
    {
        sphere.Center = Vector3(0.0f, 0.0f, 0.0f);
        sphere.Radius = 4000.0f;
    }

private:
    WaterRenderObjClass* water;
};

void addTriggers(const MapWriter& map)
{
    for (const MapWriter::Trigger& from : map.triggers()) {
        if (!from.water)
            continue;
        auto* trigger = new PolygonTrigger(static_cast<int32_t>(from.points.size()));
        trigger->setWaterArea(true);
        trigger->setRiver(from.river);
        trigger->setRiverStart(from.riverStart);
        for (const ICoord3D& p : from.points)
            trigger->addPoint(p);
        PolygonTrigger::addPolygonTrigger(trigger);
    }
}

class WaterAreaGpuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GpuTest::Use_Shaders_Beside_Program();
        harness = std::make_unique<GpuTest::DeviceLayerHarness>();
        ASSERT_EQ(harness->Start(), "");
        previousGlobal = TheWritableGlobalData;
        TheWritableGlobalData = &global;
        global.waterTexture = 1;
        for (TerrainLighting& light : global.currentTerrainLighting)
            light = TerrainLighting{};
        global.numberGlobalLights = 1;
        global.currentTerrainLighting[0].ambient = {0.1f, 0.2f, 0.3f};
        global.currentTerrainLighting[0].diffuse = {0.5f, 0.4f, 0.2f};
        global.currentTerrainLighting[0].lightPos = {0.0f, 0.0f, -1.0f};
        // The shaders beside the program and this test's own water textures.
        std::filesystem::copy(std::filesystem::current_path() / "shaders", folder.path("shaders"),
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(folder.path("ProjectData/Textures/Wasser"));
        for (const auto& [name, bytes] : ArtWriter::Water_Textures())
            writeOwn(name, bytes);
        writeOwn("wasser_see.dds", solid({255, 255, 255, 255}));
        writeOwn("wasser_fluss.dds", solid({255, 255, 255, 255}));
        writeOwn("wasser_flusskante.dds", solid({255, 255, 255, 255}));
        writeOwn("wasser_glitzern.dds", solid({0, 0, 0, 255}));
        writeOwn("wasser_rauschen.dds", solid({0, 0, 0, 255}));
        local = std::make_unique<LocalFileSystem>(folder.path());
        TheLocalFileSystem = local.get();
        TheArchiveFileSystem = &archives;
        TheFileSystem = &files;
        ASSERT_EQ(Tests::loadDefinitions("WaterSet AFTERNOON\n  DiffuseColor = R:255 G:255 B:255 A:255\nEnd\n"
                                         "WaterTransparency\n  StandingWaterTexture = TWWater01.tga\nEnd\n"),
                  "");
        camera = GpuTest::Top_Down_Camera();
        scene = new SimpleSceneClass();
        addTriggers(SampleMaps::ridgeLake());
        addTriggers(SampleMaps::bridgeRiver());
    }
    void TearDown() override
    {
        if (water != nullptr)
            water->Release_Ref();
        if (terrain != nullptr) {
            TheTerrainRenderObject = nullptr;
            scene->Remove_Render_Object(terrain);
            terrain->attachHeightMap(0, 0, nullptr, nullptr, false);
            terrain->Release_Ref();
        }
        if (scene != nullptr)
            scene->Release_Ref();
        if (camera != nullptr)
            camera->Release_Ref();
        PolygonTrigger::deleteTriggers();
        resetSetting("Detail.WaterQuality");
        TheFileSystem = nullptr;
        TheArchiveFileSystem = nullptr;
        TheLocalFileSystem = nullptr;
        TheWritableGlobalData = previousGlobal;
        harness.reset();
        YY3D::Sync(0);
    }
    void writeOwn(const std::string& name, const std::string& bytes)
    {
        ASSERT_TRUE(ArtWriter::Write_File(folder.path("ProjectData/Textures/Wasser/" + name), bytes));
    }
    void makeWater()
    {
        water = new WaterRenderObjClass();
        TheWaterRenderObject = water;
        water->initWater(0.0f, 0.0f, 0.0f, nullptr, 0);
        auto* drawer = new AreaDrawer(water);
        scene->Add_Render_Object(drawer);
        drawer->Release_Ref();
    }
    std::vector<uint8_t> draw(const std::string& name)
    {
        const float grey[3] = {0.25f, 0.25f, 0.25f};
        std::vector<uint8_t> shot = harness->Draw_And_Read(grey, [&] { YY3D::Render(*scene, *camera); });
        std::cout << "picture: " << Tests::Save_Shot(name, shot, W, H).string() << "\n";
        return shot;
    }
    Tests::ShotColour probe(const std::vector<uint8_t>& shot, float x, float y, float z)
    {
        const auto [px, py] = GpuTest::Pixel_Of(*camera, Vector3(x, y, z));
        return Tests::Shot_Pixel(shot, W, H, px, py);
    }

    GlobalData global;
    GlobalData* previousGlobal = nullptr;
    WaterSettings settings;
    Tests::TempFolder folder;
    std::unique_ptr<LocalFileSystem> local;
    ArchiveFileSystem archives;
    FileSystem files;
    std::unique_ptr<GpuTest::DeviceLayerHarness> harness;
    CameraClass* camera = nullptr;
    SimpleSceneClass* scene = nullptr;
    WaterRenderObjClass* water = nullptr;
    std::unique_ptr<WorldHeightMap> map;
    HeightMapRenderObjClass* terrain = nullptr;
};

TEST_F(WaterAreaGpuTest, ClassicLakeAndRiverShowTheLitColour)
{
    global.showSoftWaterEdge = false; // plain alpha blending: an opaque area shows its own colour
    makeWater();
    const std::vector<uint8_t> shot = draw("water-areas-classic");
    EXPECT_TRUE(water->isRiverDrawn());
    // (ambient + 1 x diffuse of the downward light) x 255, truncated.
    const Tests::ShotColour lit{static_cast<int>((0.1f + 0.5f) * 255.0f), static_cast<int>((0.2f + 0.4f) * 255.0f),
                                static_cast<int>((0.3f + 0.2f) * 255.0f)};
    const struct {
        float x, y, z;
        const char* what;
    } probes[] = {{40.0f, 40.0f, 10.0f, "the lake's middle"},
                  {20.0f, 60.0f, 10.0f, "the lake's west"},
                  {200.0f, 100.0f, 5.0f, "the river"}};
    for (const auto& p : probes) {
        const Tests::ShotColour read = probe(shot, p.x, p.y, p.z);
        std::cout << p.what << ": read (" << read.r << ", " << read.g << ", " << read.b << "), computed (" << lit.r
                  << ", " << lit.g << ", " << lit.b << ")\n";
        EXPECT_TRUE(Tests::Shot_Near(read, lit, 3, p.what));
    }
    // Dry ground between them keeps the clear colour.
    EXPECT_TRUE(Tests::Shot_Near(probe(shot, 120.0f, 40.0f, 0.0f), {63, 63, 63}, 3, "between lake and river"));
}

TEST_F(WaterAreaGpuTest, QualityLookDrawsTheLakeWithTheOwnTextures)
{
    setSettingInt("Detail.WaterQuality", 2);
    makeWater();
    ASSERT_TRUE(isQualityWaterAvailable());
    const std::vector<uint8_t> shot = draw("water-areas-quality");
    EXPECT_TRUE(water->isRefractionValid());
    const Tests::ShotColour lake = probe(shot, 40.0f, 40.0f, 10.0f);
    std::cout << "quality lake: (" << lake.r << ", " << lake.g << ", " << lake.b << ")\n";
    EXPECT_FALSE(Tests::Shot_Near(lake, {63, 63, 63}, 3, "the lake is drawn"));

    // One quality texture unreadable: no extended set-up, the water still drawn.
    water->releaseQualityTextures();
    writeOwn("wind.dds", std::string(128, '\0'));
    const std::vector<uint8_t> without = draw("water-areas-quality-without-wind");
    EXPECT_FALSE(water->areQualityStagesBound());
    const Tests::ShotColour plain = probe(without, 40.0f, 40.0f, 10.0f);
    std::cout << "quality lake without the extended set-up: (" << plain.r << ", " << plain.g << ", " << plain.b
              << ")\n";
    EXPECT_FALSE(Tests::Shot_Near(plain, {63, 63, 63}, 3, "the lake is drawn"));
}

TEST_F(WaterAreaGpuTest, TheShroudDarkensTheFoggedWaterInTheSamePass)
{
    Y3DShaderManager::init();
    global.showSoftWaterEdge = false;
    global.shroudColor = {1.0f, 1.0f, 1.0f};
    global.fogAlpha = 127;
    global.clearAlpha = 255;
    global.shroudAlpha = 0;
    constexpr int32_t SIDE = 40;
    constexpr int32_t BORDER = 4;
    map = std::make_unique<WorldHeightMap>(SIDE, SIDE, BORDER);
    for (int32_t y = 0; y < SIDE; ++y)
        for (int32_t x = 0; x < SIDE; ++x)
            map->setRawHeight(x, y, 0);
    map->setDrawSize(SIDE, SIDE);
    terrain = new HeightMapRenderObjClass();
    terrain->attachHeightMap(SIDE, SIDE, map.get(), nullptr, true);
    scene->Add_Render_Object(terrain);
    TheTerrainRenderObject = terrain;
    Y3DShroud& shroud = *terrain->getShroud();
    // Shroud cell (x, y) covers world [10 x, 10 x + 10).
    for (int32_t y = 0; y < shroud.getCellsY(); ++y)
        for (int32_t x = 0; x < shroud.getCellsX(); ++x)
            shroud.setShroudLevel(x, y, x < 4 ? global.fogAlpha : global.clearAlpha);
    makeWater();
    const float grey[3] = {0.25f, 0.25f, 0.25f};
    const std::vector<uint8_t> shot = harness->Draw_And_Read(grey, [&] {
        shroud.render(camera);
        YY3D::Render(*scene, *camera);
    });
    std::cout << "picture: " << Tests::Save_Shot("water-areas-shroud", shot, W, H).string() << "\n";
    const int lit[3] = {static_cast<int>((0.1f + 0.5f) * 255.0f), static_cast<int>((0.2f + 0.4f) * 255.0f),
                        static_cast<int>((0.3f + 0.2f) * 255.0f)};
    const int fog = 127;
    const int texel[3] = {(fog >> 3) * 255 / 31, (fog >> 2) * 255 / 63, (fog >> 3) * 255 / 31};
    const Tests::ShotColour fogged{lit[0] * texel[0] / 255, lit[1] * texel[1] / 255, lit[2] * texel[2] / 255};
    const Tests::ShotColour read = probe(shot, 20.0f, 40.0f, 10.0f);
    std::cout << "fogged lake: read (" << read.r << ", " << read.g << ", " << read.b << "), computed (" << fogged.r
              << ", " << fogged.g << ", " << fogged.b << ")\n";
    EXPECT_TRUE(Tests::Shot_Near(read, fogged, 3, "the fogged lake (20, 40)"));
    EXPECT_TRUE(
        Tests::Shot_Near(probe(shot, 60.0f, 40.0f, 10.0f), {lit[0], lit[1], lit[2]}, 3, "the clear lake (60, 40)"));
    // The river's shroud is a second multiply pass; its cells are clear.
    EXPECT_TRUE(
        Tests::Shot_Near(probe(shot, 200.0f, 100.0f, 5.0f), {lit[0], lit[1], lit[2]}, 3, "the clear river (200, 100)"));
    Y3DShaderManager::shutdown();
}

} // namespace
} // namespace WaterAreasGpu
