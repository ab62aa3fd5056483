// The soft water edge and the tread tracks on Mesa's CPU renderer under the validation layers, 320 x
// 240, a fixed top-down camera.
// - Shoreline: a beach rising 0.625 units per cell in x under water at 10, TransparentWaterDepth 6
//   and TransparentWaterMinOpacity 0.5 (depth scale 3). The destination alpha, read back through the
//   render core, at the tiles' corners equals min(255 x depth fraction, 127) and never falls from
//   the shore toward deep water.
// - Tracks: a white tread texture and full lighting over a black frame; 20 edges fed 10 apart over
//   flat ground with the renderer clock set by the test: the newest edges read 255, an edge half
//   the fade delay old 127, the first edge 0.
// Pictures go to gpu-pictures/water-tracks-*.png (ORVANE_SHOT_FOLDER of the CTest entry).

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <strings.h>

#include "BaseLib/File.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/WaterSettings.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTracks.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/Surface.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/DeviceLayerHarness.h"
#include "Tests/Support/FixedFunctionQuads.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tools/ArtWriter/ArtWriter.h"

// Its own namespace: the GPU suites share unity batches.
namespace WaterTracksGpu {
namespace {

constexpr int W = GpuTest::DeviceLayerHarness::WIDTH;
constexpr int H = GpuTest::DeviceLayerHarness::HEIGHT;
constexpr int32_t SIDE = 40;
constexpr int32_t BORDER = 4;
constexpr const char* TREAD = "WaterTracksTread.tga";

// Serves the white tread picture from memory; every other name goes to the factory before it.
class TreadFiles final : public FileFactoryClass {
public:
    TreadFiles() : installed(TheFileFactory), previous(&Current_File_Factory())
    {
        ArtWriter::TgaDescription white;
        white.fill = ArtWriter::Fill::Solid({255, 255, 255, 255});
        bytes = ArtWriter::Write_Tga(white);
        TheFileFactory = this;
    }
    ~TreadFiles() override { TheFileFactory = installed; }
    FileClass* Get_File(const char* name) override
    {
        // The texture table keys names in lower case.
        if (name != nullptr && strcasecmp(name, TREAD) == 0)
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

// Draws the tracks after the scene's tracks have counted their edges (the terrain does it in its
// Render; here there is no terrain).
class TrackDrawer final : public RenderObjClass {
public:
    RenderObjClass* Clone() const override { return nullptr; }
    void Render(RenderInfoClass&) override
    {
        if (TheTerrainTracksManager != nullptr)
            TheTerrainTracksManager->drawTracks();
    }
    // Over the whole map, so the scene never culls it.
    void Get_Local_Sphere(SphereClass& sphere) const override
    {
        sphere.Center = Vector3(0.0f, 0.0f, 0.0f);
        sphere.Radius = 4000.0f;
    }
};

class WaterTracksGpuTest : public ::testing::Test {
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
        tracks.reset();
        if (terrain != nullptr) {
            scene->Remove_Render_Object(terrain);
            terrain->attachHeightMap(0, 0, nullptr, nullptr, false);
            terrain->Release_Ref();
        }
        if (scene != nullptr)
            scene->Release_Ref();
        if (camera != nullptr)
            camera->Release_Ref();
        PolygonTrigger::deleteTriggers();
        TheWritableGlobalData = previousGlobal;
        harness.reset();
        assets.reset();
        YY3D::Sync(0);
    }
    std::pair<int, int> pixelOf(float x, float y, float z) { return GpuTest::Pixel_Of(*camera, Vector3(x, y, z)); }
    // The frame's colours (window read-back) and its alpha bytes (the render core's read-back).
    std::vector<uint8_t> draw(const std::string& name, std::vector<uint8_t>* alpha)
    {
        const float black[3] = {0.0f, 0.0f, 0.0f};
        std::vector<uint8_t> shot = harness->Draw_And_Read(black, [&] { YY3D::Render(*scene, *camera); });
        std::cout << "picture: " << Tests::Save_Shot(name, shot, W, H).string() << "\n";
        if (alpha != nullptr) {
            alpha->assign(static_cast<size_t>(W) * H, 0);
            SurfaceClass* frame = RenderDevice::Get_Frame_Surface(0);
            EXPECT_NE(frame, nullptr) << "the render core's read-back of the frame";
            if (frame != nullptr) {
                int32_t pitch = 0;
                if (const auto* bits = static_cast<const uint8_t*>(frame->Lock(&pitch)); bits != nullptr) {
                    std::vector<uint8_t> grey(static_cast<size_t>(W) * H * 4, 255);
                    for (int y = 0; y < H; ++y)
                        for (int x = 0; x < W; ++x) {
                            const uint8_t a = bits[static_cast<ptrdiff_t>(y) * pitch + 4 * x + 3];
                            (*alpha)[static_cast<size_t>(y) * W + x] = a;
                            std::fill_n(&grey[(static_cast<size_t>(y) * W + x) * 4], 3, a);
                        }
                    frame->Unlock();
                    std::cout << "picture: " << Tests::Save_Shot(name + "-alpha", grey, W, H).string() << "\n";
                }
                frame->Release_Ref();
            }
        }
        return shot;
    }

    GlobalData global;
    GlobalData* previousGlobal = nullptr;
    WaterSettings water;
    std::unique_ptr<Y3DAssetManager> assets;
    std::unique_ptr<GpuTest::DeviceLayerHarness> harness;
    std::unique_ptr<WorldHeightMap> map;
    std::unique_ptr<TerrainTracksRenderObjClassSystem> tracks;
    CameraClass* camera = nullptr;
    SimpleSceneClass* scene = nullptr;
    HeightMapRenderObjClass* terrain = nullptr;
};

TEST_F(WaterTracksGpuTest, ShorelineAlphaFollowsTheDepthRampAcrossTheBeach)
{
    ASSERT_EQ(Tests::loadDefinitions(
                  "WaterTransparency\n  TransparentWaterDepth = 6\n  TransparentWaterMinOpacity = 0.5\nEnd\n"),
              "");
    // Ground raw x (0.625 per cell) rising east; the lake's water area at 10 covers the map.
    map = std::make_unique<WorldHeightMap>(SIDE, SIDE, BORDER);
    for (int32_t y = 0; y < SIDE; ++y)
        for (int32_t x = 0; x < SIDE; ++x)
            map->setRawHeight(x, y, static_cast<uint8_t>(x));
    map->setDrawSize(SIDE, SIDE);
    auto* lake = new PolygonTrigger(4);
    lake->setWaterArea(true);
    for (const ICoord3D& p :
         {ICoord3D{-100, -100, 10}, ICoord3D{1000, -100, 10}, ICoord3D{1000, 1000, 10}, ICoord3D{-100, 1000, 10}})
        lake->addPoint(p);
    PolygonTrigger::addPolygonTrigger(lake);
    terrain = new HeightMapRenderObjClass();
    terrain->attachHeightMap(SIDE, SIDE, map.get(), nullptr, true);
    scene->Add_Render_Object(terrain);
    ASSERT_FALSE(terrain->getShorelineTiles().empty());

    std::vector<uint8_t> alpha;
    draw("water-tracks-shoreline", &alpha);
    EXPECT_GT(terrain->getShorelineTilesDrawn(), 0);
    // Corners of array columns 11..15 (the tiles run from 11, where the depth first drops below 3, to
    // 15, the last wet corner), on row 20.
    std::cout << "alpha profile across the beach (array column: read, computed)\n";
    int previous = -1;
    for (int32_t x = 15; x >= 12; --x) {
        const float depth = 10.0f - 0.625f * static_cast<float>(x);
        const int computed = std::min(static_cast<int>(255.0f * depth / 3.0f), 127);
        const auto [px, py] = pixelOf(static_cast<float>(x - BORDER) * 10.0f,
                                      static_cast<float>(20 - BORDER) * 10.0f + 5.0f, 0.625f * static_cast<float>(x));
        const int read = alpha[static_cast<size_t>(py) * W + px];
        std::cout << "  column " << x << " pixel (" << px << ", " << py << "): read " << read << ", computed "
                  << computed << "\n";
        EXPECT_NEAR(read, computed, 3) << "column " << x;
        // From the shore toward deep water the alpha never falls.
        EXPECT_GE(read, previous - 3) << "column " << x;
        previous = read;
    }
}

TEST_F(WaterTracksGpuTest, TrackEdgesFadeByAgeOverABlackFrame)
{
    TreadFiles files;
    global.makeTrackMarks = true;
    global.maxTerrainTracks = 2;
    global.maxTankTrackFadeDelay = 20000;
    for (TerrainLighting& light : global.currentTerrainLighting)
        light = TerrainLighting{};
    global.currentTerrainLighting[0].ambient = {1.0f, 1.0f, 1.0f};
    global.currentTerrainLighting[0].diffuse = {1.0f, 1.0f, 1.0f};
    tracks = std::make_unique<TerrainTracksRenderObjClassSystem>();
    tracks->init(scene);
    TerrainTracksRenderObjClass* track = tracks->bindTrack(nullptr, 10.0f, TREAD);
    ASSERT_NE(track, nullptr);
    auto* drawer = new TrackDrawer();
    scene->Add_Render_Object(drawer);
    drawer->Release_Ref();
    // Points at x 0, 10, ..., 200 along y 100: edges 1..20. Edges 6..14 are half the fade delay old
    // at the drawing time, 15..20 new, 1..5 older still.
    constexpr uint32_t NOW = 40000;
    for (int i = 0; i <= 20; ++i) {
        const uint32_t age = i <= 5 ? 15000u : i <= 14 ? 10000u : 0u;
        YY3D::Sync(NOW - age);
        track->addTrackPoint(10.0f * static_cast<float>(i), 100.0f);
    }
    ASSERT_EQ(track->edgesInUse(), 20);
    YY3D::Sync(NOW);
    tracks->updateFading();
    const std::vector<uint8_t> shot = draw("water-tracks-tread", nullptr);
    EXPECT_EQ(tracks->lastDrawCalls(), 1);
    EXPECT_EQ(tracks->lastVerticesWritten(), 40);
    const struct {
        float x;
        int computed;
        const char* what;
    } probes[] = {
        {180.0f, 255, "edge 18 (new)"},
        {195.0f, 255, "between edges 19 and 20 (new)"},
        {100.0f, 127, "edge 10 (half the fade delay old)"},
        {12.0f, 0, "beside the first edge"},
    };
    for (const auto& probe : probes) {
        const auto [px, py] = pixelOf(probe.x, 100.0f, 2.0f);
        EXPECT_TRUE(Tests::Shot_Near(
            Tests::Shot_Pixel(shot, W, H, px, py), {probe.computed, probe.computed, probe.computed}, 3,
            std::string(probe.what) + " at pixel (" + std::to_string(px) + ", " + std::to_string(py) + ")"));
    }
}

} // namespace
} // namespace WaterTracksGpu
