// The device terrain visual over a map the terrain logic loaded: one height field with the logic,
// the logic's requests through the queue, raw heights, map lights and scorches, the sky box names,
// the save block, a map that cannot be opened, bibs and the shadow colour of the map.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/Geometry.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/Settings/XferStatus.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DShadowManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTracks.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterRenderObj.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DTerrainVisual.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScene.h"
#include "Renderer/YY3D2/Common/renderdevice/Light.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Tests/Support/LogicFixtures.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/RecordingBackend.h"
#include "Tests/Support/TempFolder.h"
#include "Tests/Support/TerrainFakes.h"
#include "Tools/MapWriter/SampleMaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using namespace Tests;

// Shared setup for the tests below: it points the engine's global singletons at its own members,
// creates a scene and a visual, and makes that visual the client of the terrain logic. A test then
// changes the logic and checks the visual, flushing the harness queue where a request has to cross
// from one to the other.
class TerrainVisualTest : public ::testing::Test {
protected:
    TerrainVisualTest()
    {
        // The object types go in before the singletons are redirected, and the three file systems
        // are in place before any map is read. The visual comes last because its init runs with
        // the scene, the global data and the render backend already set.
        harness.load(logicObjectTypes());
        m_local = std::make_unique<LocalFileSystem>(folder.path());
        TheLocalFileSystem = m_local.get();
        TheArchiveFileSystem = &m_archives;
        TheFileSystem = &m_fileSystem;
        TheTerrainLogic = &terrain;
        TheThingTerrain = &terrain;
        TheAI = &ai;
        ThePartitionManager = &partition;
        TheGhostObjectManager = &ghosts;
        m_previousGlobal = TheWritableGlobalData;
        TheWritableGlobalData = &global;
        // Installed before the scene and the visual exist, so device work done while they are
        // built has a backend to go to.
        RenderDevice::Set_Render_Backend(&backend);
        scene = new RTS3DScene();
        visual = std::make_unique<Y3DTerrainVisual>();
        visual->setScene(scene);
        visual->init();
        TheTerrainVisual = visual.get();
        terrain.setClient(visual.get());
    }
    ~TerrainVisualTest() override
    {
        // Teardown runs against the setup. The logic lets go of its client before the visual is
        // destroyed, and the scene's reference is released after the visual that was given the
        // scene is gone.
        terrain.setClient(nullptr);
        TheTerrainVisual = nullptr;
        visual.reset();
        scene->Release_Ref();
        // The logic is destroyed while the globals still name this fixture's terrain, AI and
        // partition, the ones it ran with. The harness's own are put back afterwards, because the
        // harness is the first member and therefore outlives the others: a global left on a
        // fixture member would dangle while the harness is destroyed.
        harness.logic.reset();
        ThePartitionManager = &harness.partition;
        TheAI = &harness.ai;
        TheTerrainLogic = &harness.terrain;
        TheThingTerrain = &harness.terrain;
        TheGhostObjectManager = nullptr;
        RenderDevice::Set_Render_Backend(nullptr);
        TheWritableGlobalData = m_previousGlobal;
        TheFileSystem = nullptr;
        TheArchiveFileSystem = nullptr;
        TheLocalFileSystem = nullptr;
    }

    // The logic reads the map and queues the visual's load, which runs with the queue.
    void load(const MapWriter& map, const char* name = "test.map")
    {
        // A failed ASSERT in this helper returns from the helper alone; the test that called it
        // carries on. The map is written into the folder that the local file system is rooted at,
        // so the bare name is enough for the logic to find it.
        ASSERT_TRUE(map.writeFile(folder.path(name)));
        ASSERT_TRUE(terrain.loadMap(name, false));
        terrain.newMap(false);
        // Without this flush getHeightMap() would still answer null, since loadMap() replaces the
        // logic's field at once and leaves the visual's part in the queue.
        harness.queue.flush();
        ASSERT_NE(visual->getHeightMap(), nullptr);
    }
    HeightMapRenderObjClass& object() { return *visual->getTerrainRenderObject(); }
    std::vector<uint8_t> save()
    {
        SaveMemoryXfer out;
        visual->xfer(out);
        return out.bytes();
    }

    // Declaration order matters here: members are destroyed from the last to the first, so the
    // harness goes after everything that was plugged into it.
    LogicTestHarness harness;
    GlobalData global;
    GlobalData* m_previousGlobal = nullptr;
    TempFolder folder;
    std::unique_ptr<LocalFileSystem> m_local;
    ArchiveFileSystem m_archives;
    FileSystem m_fileSystem;
    WallAI ai;
    BoundaryRecordingPartition partition;
    RecordingGhosts ghosts;
    DamageRecordingTerrain terrain;
    RecordingBackend backend;
    // Reference counted, hence a raw pointer: the fixture holds the reference from new and gives
    // it up with Release_Ref() in the destructor.
    RTS3DScene* scene = nullptr;
    std::unique_ptr<Y3DTerrainVisual> visual;
};

TEST_F(TerrainVisualTest, HeightsAndNormalsAreTheLogicsBeforeAndAfterACrater)
{
    load(SampleMaps::ridgeLake());
    EXPECT_EQ(TheTerrainRenderObject, &object());
    std::mt19937 random(189);
    // The range starts below 0, so points west and south of the world's origin are compared as
    // well as points on the map.
    std::uniform_real_distribution<float> across(-60.0f, 460.0f);
    // The comparison is exact, with no tolerance: the drawn ground has to give the same float as
    // the logic, not a close one. The generator is captured by reference, so the second call goes
    // on with new points instead of repeating the first 10,000.
    const auto compare = [&] {
        for (int n = 0; n < 10000; ++n) {
            const float x = across(random);
            const float y = across(random);
            Coord3D logicNormal;
            Coord3D drawnNormal;
            const float logic = terrain.getGroundHeight(x, y, &logicNormal);
            ASSERT_EQ(object().heightAndNormalAt(x, y, &drawnNormal), logic) << x << " " << y;
            ASSERT_EQ(drawnNormal.x, logicNormal.x);
            ASSERT_EQ(drawnNormal.y, logicNormal.y);
            ASSERT_EQ(drawnNormal.z, logicNormal.z);
        }
    };
    compare();
    const float before = terrain.getGroundHeight(100.0f, 100.0f);
    object().clearFullUpdatePending();
    Object* bomb = harness.create("Tank");
    bomb->setPosition({100.0f, 100.0f, before});
    bomb->setGeometryInfo(GeometryInfo(GEOMETRY_SPHERE, false, 10.0f, 30.0f, 30.0f));
    terrain.createCraterInTerrain(*bomb);
    // Guards the rest of the test: if the crater lowered nothing, the second comparison would pass
    // without showing anything.
    ASSERT_LT(terrain.getGroundHeight(100.0f, 100.0f), before);
    // The lowered samples reach the visual only with the queue.
    EXPECT_FALSE(object().isAreaPending());
    harness.queue.flush();
    ASSERT_TRUE(object().isAreaPending());
    // The queued rectangle holds the crater's centre cell.
    const int32_t cell = 10 + visual->getHeightMap()->getBorderSize();
    // World 100 is cell 10, and the border is added because the pending area counts array samples,
    // border included. The area's lo is inside it and its hi is just outside, hence <= on one side
    // and < on the other.
    const IRegion2D& area = object().pendingArea();
    EXPECT_TRUE(area.lo.x <= cell && cell < area.hi.x && area.lo.y <= cell && cell < area.hi.y);
    compare();
    EXPECT_EQ(object().heightAndNormalAt(100.0f, 100.0f, nullptr), terrain.getGroundHeight(100.0f, 100.0f));
}

TEST_F(TerrainVisualTest, RawHeightsReadTheOneFieldAndOnlyALowerOneRedraws)
{
    MapWriter map;
    map.setHeights(12, 12, 2, std::vector<uint8_t>(144, 40));
    load(map);
    // The 12 x 12 samples include a border of 2, so valid cells run from -2 to 9. Cell (9, 9) is
    // sample (11, 11), the last one; cell (10, 9) would need column 12 and reads 0, as does any
    // other cell outside.
    const struct {
        ICoord2D cell;
        int32_t height;
    } reads[] = {{{0, 0}, 40}, {{-2, -2}, 40}, {{-3, 0}, 0}, {{10, 9}, 0}, {{9, 9}, 40}, {{0, 12}, 0}};
    for (const auto& r : reads)
        EXPECT_EQ(visual->getRawMapHeight(&r.cell), r.height) << r.cell.x << " " << r.cell.y;
    const ICoord2D cell{3, 3};
    // The field holds 40, so these are an equal height, one just above and one far above. None is
    // lower, so none may mark an area for redrawing.
    for (const int32_t height : {40, 41, 200}) {
        visual->setRawMapHeight(&cell, height);
        EXPECT_FALSE(object().isAreaPending()) << height;
    }
    visual->setRawMapHeight(&cell, 10);
    // Array cell (5, 5), grown by 2.
    ASSERT_TRUE(object().isAreaPending());
    // The cell (3, 3) plus the border of 2 is sample (5, 5). Growing by 2 gives 5 - 2 = 3 for lo
    // and 5 + 2 + 1 = 8 for hi, which is exclusive.
    EXPECT_EQ(object().pendingArea(), (IRegion2D{{3, 3}, {8, 8}}));
    // The visual never writes the logic's heights.
    EXPECT_EQ(visual->getRawMapHeight(&cell), 40);
}

TEST_F(TerrainVisualTest, MapLightsBelowZeroSitAboveTheGroundAndMapScorchesAreAdded)
{
    MapWriter map;
    map.setHeights(12, 12, 2, std::vector<uint8_t>(144, 32)); // ground at 20
    const auto light = [](float z, int32_t diffuse) {
        MapWriter::Object object;
        object.typeName = "Light";
        object.position = {30.0f, 40.0f, z};
        object.properties = {ChunkDictionaryEntry::real("lightHeightAboveTerrain", 7.0f),
                             ChunkDictionaryEntry::integer("lightAmbientColor", 0x000000),
                             ChunkDictionaryEntry::integer("lightDiffuseColor", diffuse),
                             ChunkDictionaryEntry::real("lightInnerRadius", 5.0f),
                             ChunkDictionaryEntry::real("lightOuterRadius", 50.0f)};
        return object;
    };
    // The two lights differ in the sign of z, which selects the placement, and in colour, so that
    // the red component tells them apart later.
    map.addObject(light(-1.0f, 0xFF0000));
    map.addObject(light(0.0f, 0x00FF00));
    MapWriter::Object scorch;
    scorch.typeName = "Scorch";
    scorch.position = {50.0f, 60.0f, 0.0f};
    scorch.properties = {ChunkDictionaryEntry::integer("scorchType", 4),
                         ChunkDictionaryEntry::real("objectRadius", 12.0f)};
    map.addObject(scorch);
    load(map);
    std::vector<std::pair<float, float>> lights; // z, red diffuse
    SceneIterator* it = scene->createLightIterator();
    for (it->First(); !it->Is_Done(); it->Next()) {
        const auto* l = static_cast<const LightClass*>(it->Current_Item());
        lights.emplace_back(l->Get_Transform().Get_Translation().Z, l->Get_Diffuse().X);
        float start = 0.0f;
        float end = 0.0f;
        l->Get_Far_Attenuation_Range(start, end);
        EXPECT_EQ(start, 5.0f);
        EXPECT_EQ(end, 50.0f);
    }
    scene->destroyLightIterator(it);
    // Sorting by z makes the check independent of the order in which the scene hands out its
    // lights.
    std::sort(lights.begin(), lights.end());
    // The light at z -1 ends at ground 20 plus its 7 above terrain, 27, with red 0xFF read as 1.0.
    // The light at z 0 is not below zero, so it stays at 0 even though the ground there is at 20;
    // its green colour has red 0.
    EXPECT_EQ(lights, (std::vector<std::pair<float, float>>{{0.0f, 0.0f}, {27.0f, 1.0f}}));
    ASSERT_EQ(object().getScorchCount(), 1);
    EXPECT_EQ(object().getScorch(0).type, 4);
    EXPECT_EQ(object().getScorch(0).radius, 12.0f);
    EXPECT_EQ(object().Peek_Scene(), scene);
}

TEST_F(TerrainVisualTest, ReplacingTheSkyBoxTwiceKeepsTheFirstNamesForTheReset)
{
    const AsciiString morning[5] = {"MN.tga", "ME.tga", "MS.tga", "MW.tga", "MT.tga"};
    const AsciiString dusk[5] = {"DN.tga", "DE.tga", "DS.tga", "DW.tga", "DT.tga"};
    const AsciiString night[5] = {"NN.tga", "NE.tga", "NS.tga", "NW.tga", "NT.tga"};
    // Returns the addresses of the caller's strings, not copies, so the name arrays have to
    // outlive the calls that use them.
    const auto pointers = [](const AsciiString(&names)[5]) {
        std::array<const AsciiString*, 5> out{};
        for (int i = 0; i < 5; ++i)
            out[static_cast<std::size_t>(i)] = &names[i];
        return out;
    };
    auto a = pointers(morning);
    auto b = pointers(dusk);
    auto c = pointers(night);
    visual->replaceSkyboxTextures(a.data(), b.data());
    // Here dusk is passed as the old set. It must not take the place of morning as the initial
    // set, or reset() would bring back dusk.
    visual->replaceSkyboxTextures(b.data(), c.data());
    EXPECT_EQ(visual->currentSkyboxTexture(2), "NS.tga");
    EXPECT_EQ(visual->initialSkyboxTexture(2), "MS.tga");
    visual->reset();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(visual->currentSkyboxTexture(i), morning[i]) << i;
}

TEST_F(TerrainVisualTest, TheSaveBlockReadsWhatItsVersionHolds)
{
    MapWriter map;
    map.setHeights(8, 8, 1, std::vector<uint8_t>(64, 12));
    load(map);
    const std::vector<uint8_t> full = save();
    // Version 4, base version 1, the flag, 64 cells, 64 bytes, the render object's version 2 with
    // the tree buffer's block (version 1, no trees) and the prop buffer's (version 1), then the
    // water's grid block (version 2, no cells, 128 x 128).
    constexpr std::size_t renderObject = 1u + 5u + 1u;
    constexpr std::size_t water = 1u + 1u + 4u + 4u;
    // The sum is 71 bytes up to the last height, 7 for the render object and 10 for the water, 88
    // in all. The checks below count back from the end, so the render object's version is byte 71
    // and the water's is byte 78.
    ASSERT_EQ(full.size(), 1u + 1u + 1u + 4u + 64u + renderObject + water);
    EXPECT_EQ(full[0], 4);
    EXPECT_EQ(full[1], 1);
    EXPECT_EQ(full[3], 64);
    EXPECT_EQ(full[7], 12);
    EXPECT_EQ(full[full.size() - water - renderObject], 2);
    EXPECT_EQ(full[full.size() - water - 1], 1);
    EXPECT_EQ(full[full.size() - water], 2);
    EXPECT_EQ(full[full.size() - water + 1], 0);
    const std::vector<uint8_t> three(full.begin(), full.end() - water);
    // Cuts the 7-byte render object block off and puts a lone version byte of 1 in its place, a
    // block with nothing after its version.
    std::vector<uint8_t> olderObject(three.begin(), three.end() - renderObject);
    olderObject.push_back(1);
    const struct {
        std::vector<uint8_t> bytes;
        uint8_t version;
        const char* what;
    } valid[] = {
        {{1, 1, 0}, 1, "version 1: nothing after the flag"},
        {std::vector<uint8_t>(three.begin(), three.end() - renderObject), 2,
         "version 2: the heights, no render object"},
        {olderObject, 3, "version 3 with the render object's version 1"},
        {three, 3, "version 3"},
        {full, 4, "version 4"},
    };
    for (auto v : valid) {
        // The longer blocks are slices of a version 4 save and still say 4 in their first byte. It
        // is set to the version under test so that the loader reads as much as the slice holds.
        v.bytes[0] = v.version;
        // Cleared before each load, so a pending full update afterwards can come from that load
        // alone. Version 1 carries no heights and must leave it clear.
        object().clearFullUpdatePending();
        LoadMemoryXfer in(v.bytes);
        EXPECT_NO_THROW(visual->xfer(in)) << v.what;
        EXPECT_EQ(object().isFullUpdatePending(), v.bytes[0] >= 2) << v.what;
    }
    // A flag other than the running one, a count beyond the bytes, and a negative count.
    std::vector<uint8_t> flag = full;
    flag[2] = 1;
    std::vector<uint8_t> beyond = full;
    // The count is stored low byte first from byte 3. Changing 64 to 200 asks for 200 heights when
    // just 81 bytes follow the count.
    beyond[3] = 200;
    std::vector<uint8_t> negative = full;
    // Byte 6 is the high byte of the count, so 0x80 sets its sign bit.
    negative[6] = 0x80;
    for (const auto& bytes : {flag, beyond, negative}) {
        LoadMemoryXfer in(bytes);
        // Caught by hand because the value of the thrown status matters, not just that something
        // was thrown.
        try {
            visual->xfer(in);
            ADD_FAILURE() << "loaded";
        } catch (XferStatus status) {
            EXPECT_EQ(status, XFER_STATUS_BAD_VALUE);
        }
    }
    // The heights stay the logic's.
    const ICoord2D cell{0, 0};
    EXPECT_EQ(visual->getRawMapHeight(&cell), 12);
}

TEST_F(TerrainVisualTest, AMapThatCannotBeOpenedAnswersFalseAndTheNextLoadWorks)
{
    EXPECT_FALSE(visual->load(AsciiString("")));
    EXPECT_FALSE(visual->load(AsciiString("missing.map")));
    EXPECT_NE(visual->getTerrainRenderObject(), nullptr);
    load(SampleMaps::flat64());
    EXPECT_EQ(object().getMap(), visual->getHeightMap());
    EXPECT_EQ(visual->getMapName(), "test.map");
    Coord3D hit;
    // A vertical line through flat ground, from well above to below zero, so the hit's z is the
    // ground height itself: raw 20 x 0.625 = 12.5.
    const Coord3D from{100.0f, 100.0f, 200.0f};
    const Coord3D to{100.0f, 100.0f, -10.0f};
    ASSERT_TRUE(visual->intersectTerrain(&from, &to, &hit));
    EXPECT_NEAR(hit.z, 20 * 0.625f, 1e-4f);
}

TEST_F(TerrainVisualTest, UntilTheVisualReadsTheLogicsNewMapNothingReadsTheOldHeights)
{
    load(SampleMaps::flat64(), "first.map");
    // Gives fillScorchBuffers() something to draw, so that the zero fills checked later come from
    // the missing height map and not from an empty scorch list.
    object().addScorch(Vector3(100.0f, 100.0f, 12.5f), 10.0f, 0);
    MapWriter second;
    second.setHeights(12, 12, 2, std::vector<uint8_t>(144, 60));
    ASSERT_TRUE(second.writeFile(folder.path("second.map")));
    // The logic has replaced its height field; the visual's load is still queued.
    ASSERT_TRUE(terrain.loadMap("second.map", false));
    const ICoord2D cell{1, 1};
    EXPECT_EQ(visual->getHeightMap(), nullptr);
    EXPECT_EQ(visual->getRawMapHeight(&cell), 0);
    object().fillScorchBuffers();
    EXPECT_EQ(object().getScorchFills(), 0);
    // The render object already answers from the logic's new field: 60 x 0.625 = 37.5, where the
    // first map had 12.5.
    EXPECT_EQ(object().heightAndNormalAt(15.0f, 15.0f, nullptr), 60 * 0.625f);
    harness.queue.flush();
    ASSERT_NE(visual->getHeightMap(), nullptr);
    EXPECT_EQ(visual->getRawMapHeight(&cell), 60);
}

TEST_F(TerrainVisualTest, ExplosionScorchesReachTheRenderObjectThroughTheClient)
{
    load(SampleMaps::flat64());
    GameClient client;
    const Coord3D at{120.0f, 80.0f, 12.5f};
    client.addScorchMark(&at, 15.0f, 3);
    // No queue flush is needed: a scorch mark reaches the render object within the call.
    ASSERT_EQ(object().getScorchCount(), 1);
    EXPECT_EQ(object().getScorch(0).location.X, 120.0f);
    EXPECT_EQ(object().getScorch(0).type, 3);
}

TEST_F(TerrainVisualTest, AMapsShadowColourLastsIntoLaterMaps)
{
    EXPECT_EQ(visual->getShadowManager()->getShadowColor(), 0x7FA0A0A0u);
    MapWriter lit;
    lit.setHeights(8, 8, 1, std::vector<uint8_t>(64, 0));
    lit.setGlobalLighting(3, 2);
    lit.setShadowColour(0x7F806040);
    load(lit, "lit.map");
    const uint32_t colour = visual->getShadowManager()->getShadowColor();
    ASSERT_TRUE(visual->getHeightMap()->hasShadowColor());
    EXPECT_EQ(colour, 0x7F806040u);
    // This map is written without a shadow colour, so loading it has to leave the manager's value
    // as the lit map set it, not return it to the default.
    MapWriter plain;
    plain.setHeights(8, 8, 1, std::vector<uint8_t>(64, 0));
    load(plain, "plain.map");
    EXPECT_EQ(visual->getShadowManager()->getShadowColor(), colour);
}

TEST(TerrainVisualBib, TheBibSpansTheFootprintTheExitAndTheExtraWidth)
{
    const GeometryInfo box(GEOMETRY_BOX, false, 10.0f, 30.0f, 20.0f);
    const auto corners = Y3DTerrainVisual::bibCorners(box, 10.0f, 2.0f, 3.0f);
    // The box reaches 30 along x and 20 along y, and the last two arguments add 2 + 3 = 5 on all
    // sides. The exit length of 10 extends the positive x side alone: -30 - 5 = -35, but 30 + 10 +
    // 5 = 45. In y the result is 20 + 5 = 25 either way.
    EXPECT_EQ(corners[0].X, -35.0f);
    EXPECT_EQ(corners[0].Y, -25.0f);
    EXPECT_EQ(corners[1].X, 45.0f);
    EXPECT_EQ(corners[2].Y, 25.0f);
    EXPECT_EQ(corners[3].X, -35.0f);
    EXPECT_EQ(corners[3].Z, 0.0f);
    // Other shapes use the major radius both ways.
    const GeometryInfo round(GEOMETRY_CYLINDER, false, 10.0f, 30.0f, 20.0f);
    EXPECT_EQ(Y3DTerrainVisual::bibCorners(round, 10.0f, 2.0f, 3.0f)[2].Y, 35.0f);
}

// The water object and the tracks manager come with the visual; the map's lake gets its shoreline.
TEST_F(TerrainVisualTest, TheWaterAndTracksComeWithTheVisualAndTheLakeGetsAShoreline)
{
    WaterRenderObjClass* water = visual->getWaterRenderObject();
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(TheWaterRenderObject, water);
    EXPECT_EQ(water->Peek_Scene(), scene); // WaterType 0 is drawn
    ASSERT_NE(visual->getTracksManager(), nullptr);
    EXPECT_EQ(TheTerrainTracksManager, visual->getTracksManager());

    // The lake (water at 10 from world 0 to 80, ground raw 0 up to corner 7, 12.5 beyond): the
    // east column and the north row of its cells, 13 tiles, each with a wet and a dry corner; the
    // cells on the area's own west and south edges read no water there.
    load(SampleMaps::ridgeLake());
    const auto& tiles = object().getShorelineTiles();
    // An east column and a north row of 8 cells share one corner cell, which makes 15. The row's
    // cell on the west edge and the column's cell on the south edge drop out, leaving 13.
    EXPECT_EQ(tiles.size(), 13u);
    for (const auto& tile : tiles) {
        const float* d = tile.depth;
        EXPECT_TRUE(*std::max_element(d, d + 4) > 0.0f && *std::min_element(d, d + 4) < 0.0f) << tile.cell;
    }

    water->allocateMesh(10);
    // A raised point shows whether reset() flattens the mesh; the point is fetched again
    // afterwards, since reset() must keep the mesh itself.
    water->meshPoint(0)->height = 30.0f;
    visual->reset();
    EXPECT_EQ(water->meshPoint(0)->height, 0.0f);

    // Destroyed inside the test to see that the visual clears the water and tracks globals itself.
    // TheTerrainVisual was set by the fixture, so it is cleared by hand. The fixture's own reset
    // of the pointer later finds it empty and does nothing.
    visual.reset();
    TheTerrainVisual = nullptr;
    EXPECT_EQ(TheWaterRenderObject, nullptr);
    EXPECT_EQ(TheTerrainTracksManager, nullptr);
}

} // namespace
