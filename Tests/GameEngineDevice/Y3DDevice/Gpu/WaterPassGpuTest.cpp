// The water render pass on Mesa's CPU renderer under the validation layers, 320 x 240, a fixed
// top-down camera over a black frame.
// - Shore waves: a "Pond" wave from (100, 60) toward (100, 160) with a white wave texture, its clock
//   set by the test. At the end of its stop (2,389 ms) the quad spans y 42..60 at full alpha: a probe
//   on its computed front reads white, one on the dry beach beyond it black. Late in the same cycle
//   (3,400 ms, past the 900 ms fade) the same probe reads black.
// - Vertex water grid: 8 x 8 cells of 10 at (20, 20), height 10, with own white standing-water
//   textures over a grey frame: inside the grid the probe reads white (texture x white colour, the
//   classic shader's alpha), outside grey. Poked, saved, loaded into a fresh water object and saved
//   again, the two saves are byte-equal and the two pictures equal.
// - Sea plane: an opaque sea from (0, 0) under a blue sky shows the reflected sky where the sea is
//   and leaves the grey frame west of it.
// - Reflection: a red ModelWriter tower on the sea under a blue sky shows in the reflection texture
//   (read back) where the mirrored camera puts it; the white moon shows there only at night.
// - Sky box: with DrawSkyBox on the pass draws the sample sky box round the eye; off, nothing.
// Pictures go to gpu-pictures/water-pass-*.png (ORVANE_SHOT_FOLDER of the CTest entry).

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <strings.h>

#include "BaseLib/File.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/WaterSettings.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/ShoreWaves.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterRenderObj.h"
#include "Platform/TexConv/TexConv.h"
#include "Renderer/YY3D2/Common/RenderCore.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/ShaderClass.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/DeviceLayerHarness.h"
#include "Tests/Support/FixedFunctionQuads.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/TargetReadBack.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/ArtWriter/ArtWriter.h"
#include "Tools/ModelWriter/ModelWriter.h"

// Its own namespace: the GPU suites share unity batches.
namespace WaterPassGpu {
namespace {

constexpr int W = GpuTest::DeviceLayerHarness::WIDTH;
constexpr int H = GpuTest::DeviceLayerHarness::HEIGHT;
constexpr const char* WAVE = "wave256.tga";
constexpr const char* MOON = "TSMoonLarg.tga";

// Serves white wave and moon pictures from memory; every other name goes to the factory before it.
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
        if (name != nullptr && (strcasecmp(name, WAVE) == 0 || strcasecmp(name, MOON) == 0))
            return new Tests::MemoryFileClass(bytes, name);
        return previous->Get_File(name);
    }
    void Return_File(FileClass* file) override
    {
        if (dynamic_cast<Tests::MemoryFileClass*>(file) != nullptr)
            delete file;
        else
            previous->Return_File(file);
    }

private:
    std::string bytes;
    FileFactoryClass* installed;
    FileFactoryClass* previous;
};

// Draws what its function draws, as a render object of the scene (the water pass's pieces).
class PassDrawer final : public RenderObjClass {
public:
    explicit PassDrawer(std::function<void(RenderInfoClass&)> draw) : draw(std::move(draw)) {}
    RenderObjClass* Clone() const override { return nullptr; }
    void Render(RenderInfoClass& info) override { draw(info); }
    void Get_Local_Sphere(SphereClass& sphere) const override
    {
        sphere.Center = Vector3(0.0f, 0.0f, 0.0f);
        sphere.Radius = 4000.0f;
    }

private:
    std::function<void(RenderInfoClass&)> draw;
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
        if (scene != nullptr)
            scene->Release_Ref();
        if (camera != nullptr)
            camera->Release_Ref();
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
    Tests::TempFolder folder;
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
    auto* drawer = new PassDrawer([&waves](RenderInfoClass& info) { waves.render(info); });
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

// A beach rising inland (+y) by 0.05 a unit: 0.1 at the wave's back (y 42), 1.0 at its front (y 60).
class SlopedBeach final : public TerrainLogic {
public:
    static float heightAt(float y) { return (y - 40.0f) * 0.05f; }
    float getGroundHeight(float, float y, Coord3D* normal) const override
    {
        if (normal != nullptr)
            *normal = Coord3D{0.0f, 0.0f, 1.0f};
        return heightAt(y);
    }
};

// The waves over that beach, drawn dark grey and writing depth first, seen from 40 above (close
// enough that the waves' small depth bias is worth a tenth of a unit, not the lift itself): a wave
// drawn above the ground lights its front, one under the ground leaves the beach grey there.
TEST_F(WaterPassGpuTest, AWaveFrontLiesAboveASlopedBeach)
{
    WaveFiles files;
    SlopedBeach beach;
    TerrainLogic* previousTerrain = TheTerrainLogic;
    TheTerrainLogic = &beach;
    ShoreWaveManager waves;
    waves.init();
    WaterTracksObj* pond = waves.allocateTrack(0);
    ASSERT_NE(pond, nullptr);
    pond->init(18.0f, 28.0f, {100.0f, 60.0f}, {100.0f, 160.0f}, WAVE, 0);
    auto* drawer = new PassDrawer([&waves](RenderInfoClass& info) {
        auto* core = dynamic_cast<RenderCore*>(RenderDevice::Get_Render_Backend());
        ASSERT_NE(core, nullptr);
        RenderDevice::Set_World_Identity();
        RenderDevice::Apply_Dirty_State();
        const GpuTest::QuadVertex ground[4] = {{0.0f, 0.0f, SlopedBeach::heightAt(0.0f), 0, 0, 1, 0, 0},
                                               {200.0f, 0.0f, SlopedBeach::heightAt(0.0f), 0, 0, 1, 1, 0},
                                               {0.0f, 200.0f, SlopedBeach::heightAt(200.0f), 0, 0, 1, 0, 1},
                                               {200.0f, 200.0f, SlopedBeach::heightAt(200.0f), 0, 0, 1, 1, 1}};
        core->Set_Render_State(7, 1);  // depth test on,
        core->Set_Render_State(14, 1); // depth written,
        core->Set_Render_State(23, 4); // less or equal
        GpuTest::Draw_Flat_Quad(*core, ground, 0xFF404040);
        RenderDevice::Invalidate_Cached_State();
        ShaderClass::Invalidate();
        waves.render(info);
    });
    scene->Add_Render_Object(drawer);
    drawer->Release_Ref();
    Matrix3D placement;
    placement.Set_Translation(Vector3(100.0f, 51.0f, 40.0f));
    camera->Set_Transform(placement);
    const auto [fx, fy] = GpuTest::Pixel_Of(*camera, Vector3(100.0f, 51.0f, SlopedBeach::heightAt(51.0f)));
    pond->time = 2389 - 33; // the front at y 60 as above
    const std::vector<uint8_t> shot = draw("water-pass-wave-on-beach");
    TheTerrainLogic = previousTerrain;
    const auto wave = Tests::Shot_Pixel(shot, W, H, fx, fy);
    std::cout << "wave over the beach at pixel (" << fx << ", " << fy << ") read " << wave.r << " (computed 255)\n";
    EXPECT_TRUE(Tests::Shot_Near(wave, {255, 255, 255}, 12, "the wave front above the beach"));
}

// A solid 32-bit BGRA own texture with its full chain.
std::string solidDds(ArtWriter::Rgba colour)
{
    ArtWriter::DdsDescription description;
    description.width = description.height = 16;
    description.format = TexConv::FORMAT_B8G8R8A8_UNORM;
    description.mipLevels = 0;
    description.levels = {ArtWriter::Fill::Solid(colour)};
    return ArtWriter::Write_Dds(description);
}

TEST_F(WaterPassGpuTest, APokedGridDrawsAndSurvivesSaveAndLoad)
{
    global.waterTexture = 1;
    global.showSoftWaterEdge = false;
    std::filesystem::copy(std::filesystem::current_path() / "shaders", folder.path("shaders"),
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(folder.path("ProjectData/Textures/Wasser"));
    for (const char* name : {"wasser_see.dds", "wasser_fluss.dds"})
        ASSERT_TRUE(ArtWriter::Write_File(folder.path(std::string("ProjectData/Textures/Wasser/") + name),
                                          solidDds({255, 255, 255, 255})));
    for (const char* name : {"wasser_glitzern.dds", "wasser_rauschen.dds"})
        ASSERT_TRUE(ArtWriter::Write_File(folder.path(std::string("ProjectData/Textures/Wasser/") + name),
                                          solidDds({0, 0, 0, 255})));
    LocalFileSystem local(folder.path());
    ArchiveFileSystem archives;
    FileSystem files;
    TheLocalFileSystem = &local;
    TheArchiveFileSystem = &archives;
    TheFileSystem = &files;
    ASSERT_EQ(Tests::loadDefinitions(
                  "WaterSet AFTERNOON\n  DiffuseColor = R:255 G:255 B:255 A:255\n  WaterRepeatCount = 16\nEnd\n"
                  "WaterTransparency\n  StandingWaterTexture = TWWater01.tga\nEnd\n"),
              "");
    const auto makeGrid = [] {
        auto* water = new WaterRenderObjClass();
        water->initWater(0.0f, 0.0f, 0.0f, nullptr, 0);
        water->setGridTransform(0.0f, 20.0f, 20.0f, 10.0f);
        water->setGridHeightClamps(-5.0f, 5.0f);
        water->setGridChangeAttenuationFactors(1.0f, 0.0f, 0.0f, 1.0f);
        water->setGridResolution(8.0f, 8.0f, 10.0f);
        water->enableGrid(true);
        return water;
    };
    WaterRenderObjClass* water = makeGrid();
    TheWaterRenderObject = water;
    auto* drawer = new PassDrawer([&water](RenderInfoClass&) { water->drawGrid(); });
    scene->Add_Render_Object(drawer);
    drawer->Release_Ref();
    const float grey[3] = {0.25f, 0.25f, 0.25f};
    const auto shoot = [&](const std::string& name) {
        std::vector<uint8_t> shot = harness->Draw_And_Read(grey, [&] { YY3D::Render(*scene, *camera); });
        std::cout << "picture: " << Tests::Save_Shot(name, shot, W, H).string() << "\n";
        return shot;
    };
    water->addGridHeight(60.0f, 60.0f, 3.0f);
    water->addGridVelocity(40.0f, 40.0f, 2.0f, 0.0f);
    const std::vector<uint8_t> before = shoot("water-pass-grid");
    const auto [ix, iy] = GpuTest::Pixel_Of(*camera, Vector3(35.0f, 75.0f, 10.0f));
    const auto [ox, oy] = GpuTest::Pixel_Of(*camera, Vector3(150.0f, 150.0f, 0.0f));
    const Tests::ShotColour inside = Tests::Shot_Pixel(before, W, H, ix, iy);
    std::cout << "grid probe (" << ix << ", " << iy << ") read " << inside.r << " (computed 255), outside (" << ox
              << ", " << oy << ") read " << Tests::Shot_Pixel(before, W, H, ox, oy).r << " (computed 63)\n";
    EXPECT_TRUE(Tests::Shot_Near(inside, {255, 255, 255}, 3, "inside the grid"));
    EXPECT_TRUE(Tests::Shot_Near(Tests::Shot_Pixel(before, W, H, ox, oy), {63, 63, 63}, 3, "outside the grid"));

    Tests::RecordingXfer first;
    water->xfer(first);
    water->Release_Ref();
    water = makeGrid();
    TheWaterRenderObject = water;
    Tests::ReplayXfer load(first.bytes());
    water->xfer(load);
    Tests::RecordingXfer second;
    water->xfer(second);
    EXPECT_EQ(second.bytes(), first.bytes());
    const std::vector<uint8_t> after = shoot("water-pass-grid-loaded");
    EXPECT_EQ(after, before) << "the loaded grid draws as the saved one";
    scene->Remove_Render_Object(drawer);
    water->Release_Ref();
    TheWaterRenderObject = nullptr;
    TheFileSystem = nullptr;
    TheArchiveFileSystem = nullptr;
    TheLocalFileSystem = nullptr;
}

// An opaque sea from (0, 0) to (2000, 2000) under a blue sky, over a grey frame: its tiles show the
// reflected sky (the reflection texture times the white vertex colour) where the sea is and leave
// the frame west of x = 0 grey.
TEST_F(WaterPassGpuTest, TheSeaPlaneShowsTheReflectedSkyWhereTheSeaIs)
{
    WaveFiles files;
    ASSERT_EQ(Tests::loadDefinitions("WaterSet AFTERNOON\n  SkyTexture = wave256.tga\n"
                                     "  Vertex00Color = R:0 G:0 B:255\n  Vertex10Color = R:0 G:0 B:255\n"
                                     "  Vertex01Color = R:0 G:0 B:255\n  Vertex11Color = R:0 G:0 B:255\n"
                                     "  TransparentDiffuseColor = R:255 G:255 B:255 A:255\nEnd\n"),
              "");
    auto* water = new WaterRenderObjClass();
    water->initWater(0.0f, 2000.0f, 2000.0f, scene, 2);
    water->setTimeOfDay(2);
    auto* drawer = new PassDrawer([water](RenderInfoClass& info) { water->Render(info); });
    scene->Add_Render_Object(drawer);
    drawer->Release_Ref();
    const float grey[3] = {0.25f, 0.25f, 0.25f};
    // The reflection drawn in a frame of its own before the frame (as the display's wave pre-pass does;
    // first, so the texture holds nothing else yet), then inside the frame.
    for (const bool beforeTheFrame : {true, false}) {
        if (beforeTheFrame)
            water->renderSeaReflection(*camera);
        const std::vector<uint8_t> shot = harness->Draw_And_Read(grey, [&] {
            if (!beforeTheFrame)
                water->renderSeaReflection(*camera);
            YY3D::Render(*scene, *camera);
        });
        const char* name = beforeTheFrame ? "water-pass-sea-prepass" : "water-pass-sea";
        std::cout << "picture: " << Tests::Save_Shot(name, shot, W, H).string() << "\n";
        const auto [sx, sy] = GpuTest::Pixel_Of(*camera, Vector3(100.0f, 100.0f, 0.0f));
        const auto [lx, ly] = GpuTest::Pixel_Of(*camera, Vector3(-10.0f, 100.0f, 0.0f));
        const auto sea = Tests::Shot_Pixel(shot, W, H, sx, sy);
        const auto land = Tests::Shot_Pixel(shot, W, H, lx, ly);
        std::cout << name << ": sea tiles " << water->lastSeaTiles().size() << " (computed 1); sea probe (" << sx
                  << ", " << sy << ") read " << sea.b << " blue (computed 255, the reflected sky), west of the sea ("
                  << lx << ", " << ly << ") read " << land.r << " (computed 63)\n";
        EXPECT_EQ(water->lastSeaTiles().size(), 1u);
        EXPECT_TRUE(Tests::Shot_Near(sea, {0, 0, 255}, 3, "the sea")) << name;
        EXPECT_TRUE(Tests::Shot_Near(land, {63, 63, 63}, 3, "west of the sea")) << name;
    }
    scene->Remove_Render_Object(drawer);
    water->Release_Ref();
}

// A camera 300 units above (150, 550), over the moon, looking straight down, as
// GpuTest::Top_Down_Camera places its own.
CameraClass* moonCamera()
{
    CameraClass* camera = GpuTest::Top_Down_Camera();
    Matrix3D placement;
    placement.Set_Translation(Vector3(150.0f, 550.0f, 300.0f));
    camera->Set_Transform(placement);
    return camera;
}

// The reflection texel (x right, y down) of a world point seen by the camera mirrored in the water
// plane z = 0 over the texture's full viewport.
std::pair<int, int> reflectionTexelOf(const CameraClass& camera, const Vector3& point)
{
    CameraClass mirrored(camera);
    Matrix3D transform = camera.Get_Transform();
    transform.Row[2] = transform.Row[2] * -1.0f;
    mirrored.Set_Transform(transform);
    mirrored.Set_Viewport(Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f));
    Vector3 ndc;
    mirrored.Project(ndc, point);
    constexpr float size = WaterRenderObjClass::REFLECTION_SIZE;
    return {static_cast<int>((ndc.X + 1.0f) * 0.5f * size), static_cast<int>((1.0f - ndc.Y) * 0.5f * size)};
}

// A red tower (a ModelWriter box 16 x 16 x 80) at (90, 550) on a sea under a blue sky, seen from
// above the moon's place (150, 550, 30): the reflection shows the tower at the place the mirrored
// camera gives it, the sky round it, and the white moon only at night.
TEST_F(WaterPassGpuTest, TheReflectionShowsTheMirroredTowerAndTheMoonAtNight)
{
    constexpr uint32_t TOWER_RED = 0xFFFF0000u;
    WaveFiles files;
    RenderObjClass* tower = nullptr;
    {
        Tests::MemoryFileFactoryClass models;
        ModelFileBuilder builder;
        builder.Mesh(
            Glowing_Box_Mesh("TOWER", "Tower", Vector3(0.0f, 0.0f, 40.0f), Vector3(8.0f, 8.0f, 40.0f), TOWER_RED));
        models.Add("tower.y3d", builder.Bytes());
        ASSERT_TRUE(assets->Load_3D_Assets("tower.y3d"));
        tower = assets->Create_Render_Obj("Tower.TOWER");
    }
    ASSERT_NE(tower, nullptr);
    Matrix3D place;
    place.Set_Translation(Vector3(90.0f, 550.0f, 0.0f));
    tower->Set_Transform(place);
    scene->Add_Render_Object(tower);
    std::string sets;
    for (const char* time : {"AFTERNOON", "NIGHT"})
        sets += std::string("WaterSet ") + time +
                "\n  SkyTexture = wave256.tga\n"
                "  Vertex00Color = R:0 G:0 B:255\n  Vertex10Color = R:0 G:0 B:255\n"
                "  Vertex01Color = R:0 G:0 B:255\n  Vertex11Color = R:0 G:0 B:255\nEnd\n";
    ASSERT_EQ(Tests::loadDefinitions(sets), "");
    camera->Release_Ref();
    camera = moonCamera();
    auto* water = new WaterRenderObjClass();
    water->initWater(0.0f, 2000.0f, 2000.0f, scene, 2);
    ASSERT_NE(water->peekMoonTexture(), nullptr);
    const auto [tx, ty] = reflectionTexelOf(*camera, Vector3(90.0f, 550.0f, 80.0f));
    const auto [mx, my] = reflectionTexelOf(*camera, Vector3(150.0f, 550.0f, 30.0f));
    std::cout << "computed: the tower's top at texel (" << tx << ", " << ty << "), the moon at (" << mx << ", " << my
              << ")\n";
    const auto shoot = [&](int32_t timeOfDay, const std::string& name) {
        water->setTimeOfDay(timeOfDay);
        harness->Draw_And_Read(std::array<float, 3>{0.0f, 0.0f, 0.0f}.data(),
                               [&] { water->renderSeaReflection(*camera); });
        std::vector<uint8_t> texels;
        if (TextureClass* target = water->peekReflectionTexture(); target != nullptr)
            texels = GpuTest::Read_Target(*target, WaterRenderObjClass::REFLECTION_SIZE);
        if (!texels.empty())
            std::cout << "picture: " << Tests::Save_Shot(name, texels, 256, 256).string() << "\n";
        return texels;
    };
    constexpr int size = WaterRenderObjClass::REFLECTION_SIZE;
    const std::vector<uint8_t> day = shoot(2, "water-pass-reflection-day");
    ASSERT_EQ(day.size(), std::size_t(size) * size * 4);
    const auto dayTower = Tests::Shot_Pixel(day, size, size, tx, ty);
    const auto dayMoon = Tests::Shot_Pixel(day, size, size, mx, my);
    std::cout << "day: tower read (" << dayTower.r << ", " << dayTower.g << ", " << dayTower.b
              << ") (computed red), moon's place read (" << dayMoon.r << ", " << dayMoon.g << ", " << dayMoon.b
              << ") (computed the blue sky)\n";
    EXPECT_TRUE(Tests::Shot_Near(dayTower, {255, 0, 0}, 8, "the mirrored tower"));
    EXPECT_TRUE(Tests::Shot_Near(dayMoon, {0, 0, 255}, 8, "the sky where the moon stands at night"));

    const std::vector<uint8_t> night = shoot(4, "water-pass-reflection-night");
    ASSERT_EQ(night.size(), day.size());
    const auto nightTower = Tests::Shot_Pixel(night, size, size, tx, ty);
    const auto nightMoon = Tests::Shot_Pixel(night, size, size, mx, my);
    std::cout << "night: tower read (" << nightTower.r << ", " << nightTower.g << ", " << nightTower.b
              << "), moon read (" << nightMoon.r << ", " << nightMoon.g << ", " << nightMoon.b
              << ") (computed white)\n";
    EXPECT_TRUE(Tests::Shot_Near(nightTower, {255, 0, 0}, 8, "the mirrored tower at night"));
    EXPECT_TRUE(Tests::Shot_Near(nightMoon, {255, 255, 255}, 8, "the moon"));
    scene->Remove_Render_Object(tower);
    tower->Release_Ref();
    water->Release_Ref();
}

// With DrawSkyBox on, the water pass draws the sample sky box (its ModelWriter stand-in, a
// sky-blue box of half extent 200 x 4.5 round the eye) over a black frame; with it off the frame
// stays black. Water type 5 draws no surface of its own.
TEST_F(WaterPassGpuTest, DrawSkyBoxDrawsTheSkyBoxRoundTheEye)
{
    {
        Tests::MemoryFileFactoryClass models;
        models.Add("new_skybox.y3d", Sample_Sky_Box_File());
        ASSERT_TRUE(assets->Load_3D_Assets("new_skybox.y3d"));
    }
    camera->Set_Clip_Planes(1.0f, 2000.0f);
    auto* water = new WaterRenderObjClass();
    water->initWater(0.0f, 2000.0f, 2000.0f, scene, 5);
    auto* drawer = new PassDrawer([water](RenderInfoClass& info) { water->Render(info); });
    scene->Add_Render_Object(drawer);
    drawer->Release_Ref();
    global.drawSkyBox = true;
    const std::vector<uint8_t> shown = draw("water-pass-sky-box");
    global.drawSkyBox = false;
    const std::vector<uint8_t> hidden = draw("water-pass-sky-box-off");
    const auto on = Tests::Shot_Pixel(shown, W, H, W / 2, H / 2);
    const auto off = Tests::Shot_Pixel(hidden, W, H, W / 2, H / 2);
    std::cout << "sky box on read (" << on.r << ", " << on.g << ", " << on.b
              << ") (computed (104, 144, 200)), off read (" << off.r << ", " << off.g << ", " << off.b
              << ") (computed black)\n";
    EXPECT_TRUE(Tests::Shot_Near(on, {104, 144, 200}, 3, "the sky box"));
    EXPECT_TRUE(Tests::Shot_Near(off, {0, 0, 0}, 3, "no sky box"));
    scene->Remove_Render_Object(drawer);
    water->Release_Ref();
}

} // namespace
} // namespace WaterPassGpu
