// Roads and bridges drawn by the terrain render object on Mesa's CPU renderer under the validation
// layers, 320 x 240, a fixed top-down camera over flat ground, CPU terrain lighting (static vertex
// colours) with the light straight above. Roads: a crossing of two roads 40 wide along world
// y = 100 and x = 100, their texture yellow with a red centre stripe; probes on a straight
// segment's centre line read the stripe times the static light, probes 2 units beyond its edge the
// lit ground, and the crossing's centre is road. Bridges: a sectional bridge model between two
// points 130 apart; probes along its axis read its texture, probes 5 pixels beyond its ends the
// ground, and after the logic reports it broken the broken texture.
// Pictures go to gpu-pictures/roads-*.png and bridges-*.png (ORVANE_SHOT_FOLDER of the CTest entry).

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BaseLib/File.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/TerrainRoads.h"
#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DBridgeBuffer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DRoadBuffer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DShaderManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/Support/DeviceLayerHarness.h"
#include "Tests/Support/FixedFunctionQuads.h"
#include "Tests/Support/MapFixtures.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/OverheadTerrainLight.h"
#include "Tests/Support/ShotCheck.h"
#include "Tools/ArtWriter/ArtWriter.h"
#include "Tools/MapWriter/MapWriter.h"
#include "Tools/ModelWriter/ModelWriter.h"

// A named namespace: the GPU suites share unity batches.
namespace RoadsGpu {

constexpr int SHOT_WIDTH = GpuTest::DeviceLayerHarness::WIDTH;
constexpr int SHOT_HEIGHT = GpuTest::DeviceLayerHarness::HEIGHT;
constexpr int32_t SIDE = 40;
constexpr int32_t BORDER = 4;
constexpr uint8_t GROUND = 20;
constexpr float GROUND_Z = GROUND * 0.625f;
constexpr float AMBIENT = 0.2f;
constexpr float DIFFUSE = 0.6f;
constexpr float ROAD_WIDTH = 40.0f;
constexpr int YELLOW[3] = {0xE0, 0xC0, 0x40};
constexpr int RED[3] = {0xD0, 0x30, 0x30};
constexpr int WOOD[3] = {0xC0, 0x80, 0x40};
constexpr int CHARRED[3] = {0x40, 0x60, 0xC0};

// Serves the test's textures and models from memory by the end of the name asked for (the asset
// manager asks in lower case, with or without a folder) and hands every other name on.
class ArtFiles : public FileFactoryClass {
public:
    explicit ArtFiles(std::map<std::string, std::string> files)
        : files(std::move(files)), installed(TheFileFactory), previous(&Current_File_Factory())
    {
        TheFileFactory = this;
    }
    ~ArtFiles() override { TheFileFactory = installed; }
    ArtFiles(const ArtFiles&) = delete;
    ArtFiles& operator=(const ArtFiles&) = delete;
    FileClass* Get_File(const char* name) override
    {
        if (name != nullptr) {
            std::string asked(name);
            for (char& c : asked)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            for (const auto& [end, bytes] : files)
                if (asked.size() >= end.size() && asked.compare(asked.size() - end.size(), end.size(), end) == 0 &&
                    (asked.size() == end.size() || asked[asked.size() - end.size() - 1] == '/' ||
                     asked[asked.size() - end.size() - 1] == '\\'))
                    return new Tests::MemoryFileClass(bytes, name);
        }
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
    std::map<std::string, std::string> files;
    FileFactoryClass* installed;
    FileFactoryClass* previous;
};

std::string tga(const ArtWriter::Fill& fill)
{
    ArtWriter::TgaDescription art;
    art.width = art.height = 16;
    art.fill = fill;
    return ArtWriter::Write_Tga(art);
}

// The device, the light straight above (ground 255 x (ambient + diffuse)), and the collections the
// buffers read; `draw` builds the map from the writer and draws it from above.
class TerrainShots {
public:
    explicit TerrainShots(std::map<std::string, std::string> art) : files(std::move(art))
    {
        GpuTest::Use_Shaders_Beside_Program();
        assets = std::make_unique<Y3DAssetManager>();
        assets->Set_Load_On_Demand(true);
        started = harness.Start();
        TheWritableGlobalData = &global;
        Tests::lightTerrainFromAbove(global, AMBIENT, DIFFUSE);
        global.cpuTerrainLights = true;
        TheTerrainRoads = &roads;
    }
    ~TerrainShots()
    {
        TheTerrainRoads = previousRoads;
        TheWritableGlobalData = previousGlobal;
        assets.reset();
    }
    TerrainShots(const TerrainShots&) = delete;
    TerrainShots& operator=(const TerrainShots&) = delete;

    // Reads the map, attaches it and runs `check(terrain, draw)`, where draw() renders one picture.
    void withTerrain(
        MapWriter& writer,
        const std::function<void(HeightMapRenderObjClass&, const std::function<std::vector<uint8_t>()>&)>& check)
    {
        Tests::MapReadScope scope;
        writer.setHeights(SIDE, SIDE, BORDER, std::vector<uint8_t>(static_cast<size_t>(SIDE * SIDE), GROUND));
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
        auto* scene = new SimpleSceneClass();
        scene->Add_Render_Object(terrain);
        Matrix3D placement;
        placement.Set_Translation(Vector3(100.0f, 100.0f, 300.0f));
        camera->Set_Transform(placement);
        camera->Set_View_Plane(Vector2(-0.4f, -0.3f), Vector2(0.4f, 0.3f));
        camera->Set_Clip_Planes(1.0f, 1000.0f);
        check(*terrain, [&] {
            const float clear[3] = {0.0f, 0.0f, 0.25f};
            std::vector<uint8_t> shot = harness.Draw_And_Read(clear, [&] { YY3D::Render(*scene, *camera); });
            EXPECT_EQ(shot.size(), static_cast<size_t>(SHOT_WIDTH) * SHOT_HEIGHT * 4);
            return shot;
        });
        scene->Remove_Render_Object(terrain);
        terrain->attachHeightMap(0, 0, nullptr, nullptr, false);
        terrain->Release_Ref();
        scene->Release_Ref();
        Y3DShaderManager::shutdown();
    }
    // The screen pixel of a world point.
    std::pair<int, int> screen(float x, float y, float z) const
    {
        Vector3 ndc;
        camera->Project(ndc, Vector3(x, y, z));
        return {static_cast<int>((ndc.X + 1.0f) * 0.5f * SHOT_WIDTH),
                static_cast<int>((1.0f - ndc.Y) * 0.5f * SHOT_HEIGHT)};
    }
    static Tests::ShotColour lit(const int colour[3])
    {
        return {colour[0] * LIGHT / 255, colour[1] * LIGHT / 255, colour[2] * LIGHT / 255};
    }
    // Prints the probe beside its computed colour and checks it within 6.
    static void probe(const std::vector<uint8_t>& shot, std::pair<int, int> at, const Tests::ShotColour& computed,
                      const std::string& what)
    {
        const Tests::ShotColour read = Tests::Shot_Pixel(shot, SHOT_WIDTH, SHOT_HEIGHT, at.first, at.second);
        std::cout << what << " (pixel " << at.first << ", " << at.second << "): read (" << read.r << ", " << read.g
                  << ", " << read.b << "), computed (" << computed.r << ", " << computed.g << ", " << computed.b << ")"
                  << std::endl;
        EXPECT_TRUE(Tests::Shot_Near(read, computed, 6, what));
    }

    static constexpr int LIGHT = static_cast<int>((AMBIENT + DIFFUSE) * 255.0f);
    static constexpr int WHITE[3] = {255, 255, 255};
    ArtFiles files;
    std::unique_ptr<Y3DAssetManager> assets;
    GpuTest::DeviceLayerHarness harness;
    std::string started;
    GlobalData global;
    GlobalData* const previousGlobal = TheWritableGlobalData;
    TerrainRoadCollection roads;
    TerrainRoadCollection* const previousRoads = TheTerrainRoads;
    CameraClass* camera = new CameraClass();
    struct CameraRelease {
        CameraClass*& camera;
        ~CameraRelease() { camera->Release_Ref(); }
    } cameraRelease{camera};
};

TEST(RoadsBridgesGpuTest, ARoadShowsItsStripeTimesTheStaticLightAndTheCrossingIsRoad)
{
    // Rows 2 and 3 of 16 hold the stripe: a straight segment's centre line samples v = 0.166.
    TerrainShots shots({{"roadstripe.tga", tga(ArtWriter::Fill::Stripe({YELLOW[0], YELLOW[1], YELLOW[2], 255},
                                                                       {RED[0], RED[1], RED[2], 255}, 2, 2))}});
    ASSERT_EQ(shots.started, "");
    TerrainRoadType* lane = shots.roads.newRoad("Lane");
    lane->texture = "RoadStripe.tga";
    lane->roadWidth = ROAD_WIDTH;
    lane->roadWidthInTexture = 1.0f;
    MapWriter writer;
    const auto road = [&writer](float x1, float y1, float x2, float y2) {
        writer.addObject({"Lane", {x1, y1, 0.0f}, 0.0f, MapObject::FILE_FLAG_ROAD_POINT1, {}});
        writer.addObject({"Lane", {x2, y2, 0.0f}, 0.0f, MapObject::FILE_FLAG_ROAD_POINT2, {}});
    };
    // Four arms meeting at (100, 100).
    road(0.0f, 100.0f, 100.0f, 100.0f);
    road(100.0f, 100.0f, 200.0f, 100.0f);
    road(100.0f, 30.0f, 100.0f, 100.0f);
    road(100.0f, 100.0f, 100.0f, 170.0f);
    shots.withTerrain(writer, [&](HeightMapRenderObjClass& terrain, const auto& draw) {
        ASSERT_NE(terrain.peekRoadBuffer(), nullptr);
        const auto& segments = terrain.peekRoadBuffer()->segments();
        EXPECT_EQ(std::count_if(segments.begin(), segments.end(),
                                [](const Y3DRoadBuffer::Segment& s) { return s.kind == Y3DRoadBuffer::KIND_FOUR_WAY; }),
                  1);
        const std::vector<uint8_t> shot = draw();
        std::cout << "road picture: " << Tests::Save_Shot("roads-crossing", shot, SHOT_WIDTH, SHOT_HEIGHT).string()
                  << std::endl;
        for (const float x : {30.0f, 50.0f, 150.0f, 170.0f})
            TerrainShots::probe(shot, shots.screen(x, 100.0f, GROUND_Z), TerrainShots::lit(RED),
                                "centre line at x " + std::to_string(x));
        for (const float y : {100.0f - ROAD_WIDTH / 2.0f - 2.0f, 100.0f + ROAD_WIDTH / 2.0f + 2.0f})
            TerrainShots::probe(shot, shots.screen(40.0f, y, GROUND_Z), TerrainShots::lit(TerrainShots::WHITE),
                                "beyond the edge at y " + std::to_string(y));
        // The crossing piece takes its own part of the texture: yellow or red, never the ground.
        const auto centre = shots.screen(100.0f, 100.0f, GROUND_Z);
        const Tests::ShotColour read = Tests::Shot_Pixel(shot, SHOT_WIDTH, SHOT_HEIGHT, centre.first, centre.second);
        std::cout << "crossing centre: read (" << read.r << ", " << read.g << ", " << read.b << ")" << std::endl;
        EXPECT_TRUE(Tests::Shot_Near(read, TerrainShots::lit(YELLOW), 6, "crossing centre") ||
                    Tests::Shot_Near(read, TerrainShots::lit(RED), 6, "crossing centre"));
    });
}

TEST(RoadsBridgesGpuTest, ABridgeShowsItsTextureAlongItsAxisAndItsBrokenTextureOnceBroken)
{
    TerrainShots shots({{"deck.y3d", Bridge_Model_File("Deck")},
                        {"deckbroken.y3d", Bridge_Model_File("DeckBroken")},
                        {"wood.tga", tga(ArtWriter::Fill::Solid({WOOD[0], WOOD[1], WOOD[2], 255}))},
                        {"charred.tga", tga(ArtWriter::Fill::Solid({CHARRED[0], CHARRED[1], CHARRED[2], 255}))}});
    ASSERT_EQ(shots.started, "");
    TerrainRoadType* type = shots.roads.newBridge("GpuBridge");
    type->bridgeModelName = "Deck";
    type->texture = "Wood.tga";
    type->bridgeModelNameBroken = "DeckBroken";
    type->textureBroken = "Charred.tga";
    // The logic's bridge for render index 0, which the draw follows.
    TerrainLogic logic;
    TerrainLogic* const previousLogic = TheTerrainLogic;
    TheTerrainLogic = &logic;
    MapWriter writer;
    writer.addRoadBridge("GpuBridge", 35.0f, 100.0f, 165.0f, 100.0f);
    shots.withTerrain(writer, [&](HeightMapRenderObjClass& terrain, const auto& draw) {
        Y3DBridgeBuffer* buffer = terrain.peekBridgeBuffer();
        ASSERT_NE(buffer, nullptr);
        ASSERT_EQ(buffer->bridgeCount(), 1);
        const Y3DBridgeBuffer::Record& record = buffer->record(0);
        logic.addBridgeToLogic(bridgeGeometry(record.model, record.start, record.end, 0), nullptr, "GpuBridge");
        // The deck's top: the points 0.25 above the ground, the boxes 2 high.
        const float top = GROUND_Z + 0.25f + 2.0f;
        const auto check = [&](const char* name, const int colour[3]) {
            const std::vector<uint8_t> shot = draw();
            std::cout << "bridge picture: " << Tests::Save_Shot(name, shot, SHOT_WIDTH, SHOT_HEIGHT).string()
                      << std::endl;
            for (const float x : {40.0f, 70.0f, 100.0f, 130.0f, 160.0f})
                TerrainShots::probe(shot, shots.screen(x, 100.0f, top), TerrainShots::lit(colour),
                                    std::string(name) + " axis at x " + std::to_string(x));
            auto before = shots.screen(35.0f, 100.0f, top);
            auto after = shots.screen(165.0f, 100.0f, top);
            before.first -= 5;
            after.first += 5;
            TerrainShots::probe(shot, before, TerrainShots::lit(TerrainShots::WHITE),
                                std::string(name) + " 5 pixels before");
            TerrainShots::probe(shot, after, TerrainShots::lit(TerrainShots::WHITE),
                                std::string(name) + " 5 pixels beyond");
        };
        check("bridges-intact", WOOD);
        EXPECT_EQ(record.spans, 3);
        logic.getFirstBridge()->getInfo().curDamageState = 3;
        check("bridges-broken", CHARRED);
        EXPECT_EQ(record.damageState, 3);
    });
    TheTerrainLogic = previousLogic;
}

} // namespace RoadsGpu
