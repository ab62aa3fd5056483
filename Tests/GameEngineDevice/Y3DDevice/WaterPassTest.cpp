// The water render pass on the recording backend: shore waves (the ".wak" reading and the track
// clocks), the vertex water grid (cells, pokes, vertices, save block) and the sea plane's tiles.
#include "BaseLib/Boxes.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/WaterSettings.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/BigSource.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/Settings/XferStatus.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/ShoreWaves.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/WaterRenderObj.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DTerrainVisual.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/DeviceCaps.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/GameEngine/FileSystem/ArchiveBuilders.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/RecordingBackend.h"
#include "Tests/Support/ScriptedEditInput.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/MapWriter/MapWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <set>

namespace {

// Runs the water code against a recording backend instead of a graphics device, so drawing is
// judged by the calls recorded. The base fixture puts its own global data and backend in place
// before a test creates water objects and takes them away after it. The shore wave tests drive a
// track manager through loading, clock steps, edit keys and saving. The grid tests poke cells,
// then read them back directly, as vertices or as saved bytes. The last group works on the sea
// plane, its reflection and the sky box names. Several tests set further global pointers
// themselves and must clear them before their local objects go out of scope.
std::vector<uint8_t> bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

// A terrain logic that knows only the name of its map.
class NamedTerrain : public TerrainLogic {
public:
    void name(const char* map) { TerrainLogic::loadMap(map, true); }
};

// Shared base of the tests. The global data and the backend are process-wide, so each test gets
// fresh ones and the previous global data is put back afterwards.
class WaterPassFixture : public ::testing::Test {
protected:
    WaterPassFixture() : m_previousGlobal(TheWritableGlobalData)
    {
        TheWritableGlobalData = &global;
        RenderDevice::Set_Render_Backend(&backend);
    }
    ~WaterPassFixture() override
    {
        // The order matters: the water objects go first and the shared buffers next, both while
        // the backend is still set. Only then is the backend taken away.
        for (WaterRenderObjClass* object : waters)
            object->Release_Ref();
        // The shared dynamic buffers belong to this backend.
        DynamicVBAccessClass::Deinit();
        DynamicIBAccessClass::Deinit();
        RenderDevice::Set_Render_Backend(nullptr);
        TheWritableGlobalData = m_previousGlobal;
    }
    // The new object's first reference belongs to the fixture, which gives it up in its
    // destructor, so tests must not release what they get here. The extent is passed for both
    // sides of the plane, and type 2 is the sea.
    WaterRenderObjClass& makeWater(int32_t type = 0, float extent = 0.0f)
    {
        auto* water = new WaterRenderObjClass();
        water->initWater(0.0f, extent, extent, nullptr, type);
        waters.push_back(water);
        return *water;
    }

    GlobalData global;
    // Filled before the constructor body replaces the global pointer, so it holds the value from
    // before the test.
    GlobalData* m_previousGlobal;
    RecordingBackend backend;
    std::vector<WaterRenderObjClass*> waters;
};

// ---- shore waves ----

class ShoreWaveTest : public WaterPassFixture {
protected:
    // Fills the pool of 2000 tracks that the tests count against. Every track taken from it must
    // come back when tracks are cleared or retired.
    ShoreWaveTest() { waves.init(); }
    ShoreWaveManager waves;
};

TEST_F(ShoreWaveTest, AnOceanRecordMakesTwoMirroredTracksAndLoadingTwiceMakesNoMore)
{
    // A record is 20 bytes, four floats for the start and end points and a four-byte type. The
    // record count follows as the last four bytes of the file.
    const std::string file = writeShoreWaves({{100.0f, 50.0f, 100.0f, 150.0f, 1}, {0.0f, 0.0f, 10.0f, 0.0f, 0}});
    EXPECT_EQ(file.size(), 20u * 2u + 4u);
    const std::vector<uint8_t> bytes = bytesOf(file);
    // The result counts records, not tracks: the ocean record makes two tracks and the pond record
    // one, so two records give three active tracks.
    EXPECT_EQ(waves.loadTracks(bytes.data(), bytes.size()), 2);
    ASSERT_EQ(waves.activeCount(), 3);
    EXPECT_EQ(waves.freeCount(), 2000 - 3);
    std::vector<const WaterTracksObj*> ocean;
    for (const WaterTracksObj* t = waves.firstActive(); t != nullptr; t = t->next)
        if (t->type == 1)
            ocean.push_back(t);
    ASSERT_EQ(ocean.size(), 2u);
    // Grouped by type: the two ocean tracks stand side by side.
    EXPECT_EQ(ocean[0]->next, ocean[1]);
    // The order within the pair is left open, so the tracks are told apart by their time offset,
    // which is 0 for the first wave.
    const WaterTracksObj* first = ocean[0]->timeOffset == 0 ? ocean[0] : ocean[1];
    const WaterTracksObj* second = first == ocean[0] ? ocean[1] : ocean[0];
    EXPECT_EQ(second->timeOffset, 6267);
    EXPECT_EQ(second->time - first->time, 6267);
    EXPECT_EQ(first->mirrored, 1.0f);
    EXPECT_EQ(second->mirrored, 0.0f);
    // Records whose tracks are already active are skipped, so a second load returns 0 and takes
    // nothing from the pool.
    EXPECT_EQ(waves.loadTracks(bytes.data(), bytes.size()), 0);
    EXPECT_EQ(waves.activeCount(), 3);
    // Only first waves are written back.
    EXPECT_EQ(waves.saveTracks().size(), file.size());
    waves.clearTracks();
    EXPECT_EQ(waves.freeCount(), 2000);
}

TEST_F(ShoreWaveTest, OutsideInputIsBoundedAndBadRecordsAreDropped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto withCount = [](std::string file, int32_t count) {
        // Overwrites only the trailing count and leaves the records alone, so the count can
        // disagree with the file's real length.
        std::memcpy(file.data() + file.size() - 4, &count, 4);
        return file;
    };
    const std::string two = writeShoreWaves({{0, 0, 0, 10, 0}, {50, 0, 50, 10, 0}});
    const struct {
        std::string file;
        int32_t tracks;
        const char* what;
    } cases[] = {
        {withCount(two, 1000), 2, "a count beyond the file reads what is there"},
        {withCount(two, -5), 0, "a negative count"},
        {writeShoreWaves({{0, 0, 0, 10, 7}, {50, 0, 50, 10, 0}}), 1, "type 7"},
        {writeShoreWaves({{0, 0, 0, 10, -1}}), 0, "type -1"},
        {writeShoreWaves({{nan, 0, 0, 10, 0}, {0, 0, inf, 10, 0}, {5, 5, 5, 15, 0}}), 1, "non-finite points"},
        {std::string("\x01\x00\x00", 3), 0, "shorter than the count"},
    };
    for (const auto& c : cases) {
        // Without this, tracks of the case before would add to the count or make equal records
        // look like duplicates.
        waves.clearTracks();
        const std::vector<uint8_t> bytes = bytesOf(c.file);
        waves.loadTracks(bytes.data(), bytes.size());
        EXPECT_EQ(waves.activeCount(), c.tracks) << c.what;
    }
}

TEST_F(ShoreWaveTest, NamesAndTheSourceCheck)
{
    // The four-character ending is exchanged and the folder is kept. A name too short to carry a
    // full ".map" ending gives an empty name.
    EXPECT_EQ(ShoreWaveManager::trackFileName("a.map"), "a.wak");
    EXPECT_EQ(ShoreWaveManager::trackFileName("Maps\\Lake\\Lake.map"), "Maps\\Lake\\Lake.wak");
    EXPECT_TRUE(ShoreWaveManager::trackFileName("abc").isEmpty());
    EXPECT_TRUE(ShoreWaveManager::trackFileName("").isEmpty());

    Tests::TempFolder folder;
    LocalFileSystem local(folder.path());
    ArchiveFileSystem archives;
    FileSystem files;
    NamedTerrain terrain;
    // loadTracksForMap takes no arguments: it finds the map's name and the files through these
    // globals, so all four must be set before it is called.
    TheLocalFileSystem = &local;
    TheArchiveFileSystem = &archives;
    TheFileSystem = &files;
    TheTerrainLogic = &terrain;
    const std::string wak = writeShoreWaves({{0, 0, 0, 10, 0}});
    const auto mount = [&archives](const char* name, std::vector<std::pair<std::string, std::string>> entries) {
        archives.mountSource(Engine::Vfs::BigSource::mount(
                                 name, std::make_shared<Engine::Vfs::MemoryByteSource>(Tests::makeBig(entries))),
                             MountGroup::BaseArchive);
    };
    // The first map has its .wak in the same archive. The second has its .wak only in the other
    // archive, so the file can be found but must not be used.
    mount("MapsA.big",
          {{"Maps\\Same\\Same.map", "map"}, {"Maps\\Same\\Same.wak", wak}, {"Maps\\Apart\\Apart.map", "map"}});
    mount("MapsB.big", {{"Maps\\Apart\\Apart.wak", wak}});
    terrain.name("Maps\\Same\\Same.map");
    waves.loadTracksForMap();
    EXPECT_EQ(waves.activeCount(), 1);
    waves.clearTracks();
    terrain.name("Maps\\Apart\\Apart.map");
    waves.loadTracksForMap();
    EXPECT_EQ(waves.activeCount(), 0) << "a .wak of another archive";
    // A loose map with a loose .wak beside it.
    folder.writeFile("Maps/Loose.map", "map");
    folder.writeFile("Maps/Loose.wak", wak);
    terrain.name("Maps\\Loose.map");
    waves.loadTracksForMap();
    EXPECT_EQ(waves.activeCount(), 1);
    // The objects behind these pointers are locals of this test, so the pointers are cleared
    // before they are destroyed.
    TheTerrainLogic = nullptr;
    TheFileSystem = nullptr;
    TheArchiveFileSystem = nullptr;
    TheLocalFileSystem = nullptr;
}

TEST_F(ShoreWaveTest, APondTrackApproachesStopsAndStartsItsCycleAgain)
{
    WaterTracksObj* pond = waves.allocateTrack(0);
    ASSERT_NE(pond, nullptr);
    pond->init(18.0f, 28.0f, {0.0f, 0.0f}, {0.0f, 100.0f}, "other.tga", 0);
    // A speed of 18 means 0.018 units per clock unit. In 389 clock units the wave covers about 7
    // units, from y = -25 to about -18.
    EXPECT_EQ(static_cast<int32_t>(std::lround(pond->approachTime)), 389);
    EXPECT_FLOAT_EQ(pond->stopTime, 2000.0f);
    EXPECT_EQ(pond->cycleLength, 4388);
    // Launched 25 units behind the start, toward +y; the front is the whole width at landing.
    pond->time = 0;
    WaterTracksObj::Quad quad = pond->currentQuad();
    EXPECT_FLOAT_EQ(quad.alpha, 0.0f);
    EXPECT_FLOAT_EQ(quad.corners[2].Y, -25.0f);
    pond->time = 389;
    quad = pond->currentQuad();
    EXPECT_NEAR(quad.corners[2].Y, -25.0f + 0.018f * 389.0f, 1e-3f);
    EXPECT_NEAR(quad.corners[3].X - quad.corners[2].X, 28.0f, 1e-3f);
    pond->time = 4388;
    // Asking for the quad is also what wraps the clock: a time that has reached the cycle length
    // is set back to 0 here, so the call has to come before the check.
    pond->currentQuad();
    EXPECT_EQ(pond->time, 0);
}

TEST_F(ShoreWaveTest, TheFrameStepCarriesItsRemainderAndNeedsTheSoftEdge)
{
    // A full frame is 33 clock units, so half a frame is 16.5. The step is a whole number, and the
    // lost half is kept in the manager for the next call.
    EXPECT_EQ(waves.frameStep(0.5f), 16);
    EXPECT_EQ(waves.frameStep(0.5f), 17); // 16.5 + 0.5 carried
    WaterTracksObj* pond = waves.allocateTrack(0);
    pond->init(18.0f, 28.0f, {0.0f, 0.0f}, {0.0f, 100.0f}, "other.tga", 0);
    CameraClass camera;
    RenderInfoClass info(camera);
    global.showSoftWaterEdge = false;
    waves.render(info);
    // With the soft edge off, render returns before it moves the clocks. The waves stand still and
    // do not merely go undrawn.
    EXPECT_EQ(pond->time, 0);
    global.showSoftWaterEdge = true;
    waves.render(info);
    EXPECT_GT(pond->time, 0);
    // One frame may move the clock by 33, plus one more if a carried remainder fills up.
    EXPECT_LE(pond->time, 34);
    // A cleared active flag sends the track to the pool at the next step.
    pond->active = false;
    waves.advance(33);
    EXPECT_EQ(waves.activeCount(), 0);
}

// Windows virtual-key codes, the form in which the edit mode asks for keys.
constexpr uint32_t F5 = 0x74, F6 = 0x75, F7 = 0x76, F8 = 0x77, INSERT = 0x2D, DELETE_KEY = 0x2E;

TEST_F(ShoreWaveTest, EditModeKeysActOncePerPressAndPlaceAWaveAcrossTheDrawnLine)
{
    Tests::ScriptedEditInput input;
    waves.setEditInput(&input);
    input.frame(waves, {F8});
    EXPECT_TRUE(input.messages.empty()) << "keys other than F5 wait for the mode";
    input.frame(waves, {F5});
    input.frame(waves, {F5}); // held: once
    EXPECT_EQ(input.messages, (std::vector<std::string>{"Entering Water Track Edit Mode", "Wave Type: Ocean"}));
    input.messages.clear();
    // Pressed, held, released, pressed again: only the change from up to down counts, so four
    // frames give two loads.
    for (const auto& keys : {std::set<uint32_t>{F8}, {F8}, {}, {F8}})
        input.frame(waves, keys);
    EXPECT_EQ(input.messages, (std::vector<std::string>{"Loaded Tracks", "Loaded Tracks"}));
    input.messages.clear();
    // Start at (100, 100); the preview line shows only within the front width (55), then the end.
    input.cursorX = 100;
    input.cursorY = 100;
    input.frame(waves, {F6});
    // Drops what the first frame may have drawn, so that the checks see only the lines of the
    // frames after it.
    input.lines.clear();
    input.cursorX = 200;
    input.frame(waves, {});
    // The cursor is 100 units from the start, beyond the width of 55. At x = 140 the distance is
    // 40 and one line appears.
    EXPECT_TRUE(input.lines.empty());
    input.cursorX = 140;
    input.frame(waves, {});
    EXPECT_EQ(input.lines, (std::vector<uint32_t>{0xFFCCCCFFu}));
    input.frame(waves, {F6});
    EXPECT_EQ(input.messages, (std::vector<std::string>{"Added Start", "Added End"}));
    ASSERT_EQ(waves.activeCount(), 2); // an ocean wave and its second
    // The drawn line is the wave's front, not its path. From (100, 100) to (140, 100) the middle
    // is (120, 100), and the wave heads one unit across the line, to (120, 101).
    const WaterTracksObj* placed = waves.firstActive();
    EXPECT_EQ(placed->start.X, 120.0f);
    EXPECT_EQ(placed->start.Y, 100.0f);
    EXPECT_EQ(placed->end.X, 120.0f);
    EXPECT_EQ(placed->end.Y, 101.0f);
    // One press removes both tracks of the ocean pair, since the second wave has no life of its
    // own in the editor.
    input.frame(waves, {DELETE_KEY});
    EXPECT_EQ(waves.activeCount(), 0);
    input.frame(waves, {INSERT});
    EXPECT_EQ(waves.editWaveType(), 2);
    EXPECT_EQ(input.messages.back(), "Wave Type: Close Ocean");
}

TEST_F(ShoreWaveTest, WithoutTheSoftWaterEdgeNeitherWavesNorTheEditModeRun)
{
    Tests::ScriptedEditInput input;
    waves.setEditInput(&input);
    global.editWaterTracks = true;
    global.showSoftWaterEdge = false;
    CameraClass camera;
    RenderInfoClass info(camera);
    // The key stays down over both renders. The first must not even read it, or the second would
    // take it for a held key and the mode would not start.
    input.down = {F5};
    waves.render(info);
    EXPECT_FALSE(waves.isEditing());
    global.showSoftWaterEdge = true;
    waves.render(info);
    EXPECT_TRUE(waves.isEditing());
}

TEST_F(ShoreWaveTest, SavesStayInsideTheProgramAndUserFoldersAndReportWhatHappened)
{
    namespace fs = std::filesystem;
    Tests::TempFolder folder;
    const fs::path user = fs::path(folder.path()) / "user";
    const fs::path other = fs::path(folder.path()) / "other";
    fs::create_directories(user / "Maps");
    fs::create_directories(other);
    // A path through this link starts with the user folder's name but ends up outside it, so
    // comparing names alone would let it pass.
    fs::create_directory_symlink(other, user / "Maps" / "Linked");
    const std::vector<std::string> folders = {user.string()};
    const struct {
        std::string name;
        bool allowed;
    } cases[] = {
        {(user / "Maps" / "a.wak").string(), true},
        {(other / "a.wak").string(), false},
        {(user / "Maps" / "Linked" / "a.wak").string(), false},
        {(user / "Maps" / ".." / ".." / "other" / "a.wak").string(), false},
        {"Maps\\..\\..\\a.wak", false},
    };
    for (const auto& c : cases) {
        std::string reason;
        const std::string path = ShoreWaveManager::savePathFor(AsciiString(c.name.c_str()), folders, &reason);
        EXPECT_EQ(!path.empty(), c.allowed) << c.name;
        // An allowed name gives a path and no reason, a refused one an empty path and a reason.
        // Callers can rely on exactly one of them being filled.
        EXPECT_EQ(reason.empty(), c.allowed) << c.name;
    }

    // Through F7: a map in the user data folder saves, one through the link does not.
    GlobalDataEnvironment environment;
    environment.documentsFolder = folder.path("documents");
    GlobalData withFolders(environment);
    // The save key looks up the user folder through the global data, so this copy with its own
    // documents folder takes over until the end of the test.
    TheWritableGlobalData = &withFolders;
    const fs::path maps = fs::path(withFolders.getUserDataFolder()) / "Maps";
    fs::create_directories(maps);
    fs::create_directory_symlink(other, maps / "Linked");
    NamedTerrain terrain;
    TheTerrainLogic = &terrain;
    Tests::ScriptedEditInput input;
    waves.setEditInput(&input);
    input.frame(waves, {F5});
    WaterTracksObj* pond = waves.allocateTrack(0);
    pond->init(18.0f, 28.0f, {1.0f, 2.0f}, {1.0f, 30.0f}, "other.tga", 0);
    input.messages.clear();
    terrain.name((maps / "Linked" / "Lake.map").string().c_str());
    input.frame(waves, {F7});
    ASSERT_EQ(input.messages.size(), 1u);
    // rfind with position 0 looks only at the beginning, so this checks the start of the message
    // and leaves the rest free.
    EXPECT_EQ(input.messages[0].rfind("Tracks Not Saved: the file lies outside", 0), 0u) << input.messages[0];
    EXPECT_FALSE(fs::exists(other / "Lake.wak"));
    terrain.name((maps / "Lake.map").string().c_str());
    // A frame without keys, so that the next F7 counts as a new press.
    input.frame(waves, {});
    input.frame(waves, {F7});
    EXPECT_EQ(input.messages.back(), "Saved Tracks");
    // One pond record of 20 bytes and the four-byte count.
    EXPECT_EQ(fs::file_size(maps / "Lake.wak"), 24u);
    TheTerrainLogic = nullptr;
    TheWritableGlobalData = &global;
}

// ---- the vertex water grid ----

class WaterGridTest : public WaterPassFixture {
protected:
    // The grid reads its settings through this global. The destructor clears it before the base
    // fixture releases the water objects, so these must be able to go without settings.
    WaterGridTest() { TheWaterSettings = &settings; }
    ~WaterGridTest() override { TheWaterSettings = nullptr; }
    WaterSettings settings;
};

TEST_F(WaterGridTest, TheDefaultGridAndWherePokesReach)
{
    WaterRenderObjClass& grid = makeWater();
    grid.setGridTransform(0.0f, 0.0f, 0.0f, 0.0f);
    grid.setGridChangeAttenuationFactors(1.0f, 0.0f, 0.0f, 1.0f);
    grid.setGridHeightClamps(0.0f, 12.0f);
    grid.enableGrid(true);
    // The default grid has 128 x 128 cells. Drawing needs 129 points a side, and the mesh keeps
    // one more on every side as a border, which makes 131.
    EXPECT_EQ(grid.meshPointCount(), 131 * 131);
    EXPECT_EQ(grid.gridVertices().size(), 129u * 129u);
    EXPECT_EQ(grid.getGridCellSize(), 10.0f);
    // 0.5 cells beyond the last poked cell (127): nothing.
    grid.addGridVelocity(1275.0f, 500.0f, 3.0f, 20.0f);
    EXPECT_FALSE(grid.isGridTouched());
    EXPECT_FALSE(grid.isMeshChanged());
    // At the last cell: the cells up to W and H move.
    grid.addGridVelocity(1270.0f, 1270.0f, 3.0f, 20.0f);
    EXPECT_TRUE(grid.isGridTouched());
    EXPECT_TRUE(grid.isMeshChanged());
    // Turns a grid position into a mesh index. The + 1 on row and column steps over the border, so
    // cell (0, 0) is mesh point 132.
    const auto cell = [&grid](int32_t column, int32_t row) { return grid.meshPoint((row + 1) * 131 + column + 1); };
    EXPECT_EQ(cell(128, 128)->velocity, 3.0f);
    // The poke lands on cell 127 with a range of one cell, so 126 to 128 move and 125 does not.
    // The covered area is a square: the diagonal neighbour (128, 128) gets the full velocity as
    // well.
    EXPECT_EQ(cell(126, 126)->velocity, 3.0f);
    EXPECT_EQ(cell(125, 126)->velocity, 0.0f);
    EXPECT_EQ(cell(128, 128)->restHeight, 20);
    // Attenuation (1, 0, 0): every covered cell rises by the amount, up to the high clamp.
    grid.addGridHeight(500.0f, 500.0f, 5.0f);
    EXPECT_EQ(cell(50, 50)->height, 5.0f);
    EXPECT_EQ(cell(51, 49)->height, 5.0f);
    grid.addGridHeight(500.0f, 500.0f, 5.0f);
    grid.addGridHeight(500.0f, 500.0f, 5.0f);
    // The third poke would bring the cell to 15, and the high clamp of 12 set above holds it
    // there.
    EXPECT_EQ(cell(50, 50)->height, 12.0f);
    // A disabled grid takes no velocity; a grid without cells no height.
    grid.enableGrid(false);
    grid.addGridVelocity(100.0f, 100.0f, 3.0f, 20.0f);
    EXPECT_EQ(cell(10, 10)->velocity, 0.0f);
    // Made without initWater and never enabled, so it has no mesh at all. It is not in the
    // fixture's list and has to be released here.
    WaterRenderObjClass* bare = new WaterRenderObjClass();
    bare->addGridHeight(100.0f, 100.0f, 5.0f);
    EXPECT_EQ(bare->meshPointCount(), 0);
    bare->Release_Ref();
}

TEST_F(WaterGridTest, ScriptResolutionsAreClampedAndARepeatOfZeroDrawsAsOne)
{
    WaterRenderObjClass& grid = makeWater();
    grid.enableGrid(true);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Counts are cut to whole numbers and kept within 1 to 254, and NaN becomes 1. A cell size
    // that is negative or NaN falls back to 5. At the upper limit 255 x 255 = 65025 vertices are
    // drawn, which a 16-bit index can still reach.
    const struct {
        float x, y, size;
        int32_t cellsX, cellsY;
        float cellSize;
    } cases[] = {
        {-4.0f, 3.9f, 5.0f, 1, 3, 5.0f},
        {1.0e9f, 300.0f, -2.0f, 254, 254, 5.0f},
        {nan, 12.0f, nan, 1, 12, 5.0f},
        {64.0f, 32.0f, 20.0f, 64, 32, 20.0f},
    };
    for (const auto& c : cases) {
        grid.setGridResolution(c.x, c.y, c.size);
        EXPECT_EQ(grid.getGridCellsX(), c.cellsX) << c.x;
        EXPECT_EQ(grid.getGridCellsY(), c.cellsY) << c.y;
        EXPECT_EQ(grid.getGridCellSize(), c.cellSize) << c.size;
        EXPECT_EQ(grid.meshPointCount(), (c.cellsX + 3) * (c.cellsY + 3));
        EXPECT_TRUE(grid.isGridEnabled());
    }
    ASSERT_EQ(
        Tests::loadDefinitions("WaterSet AFTERNOON\n  DiffuseColor = R:1 G:2 B:3 A:32\n  WaterRepeatCount = 0\nEnd\n"
                               "WaterSet NIGHT\n  DiffuseColor = R:1 G:2 B:3 A:16\n  WaterRepeatCount = 128\nEnd\n"),
        "");
    WaterRenderObjClass& drawn = makeWater();
    drawn.enableGrid(true);
    drawn.setTimeOfDay(TIME_OF_DAY_AFTERNOON);
    const std::vector<WaterRenderObjClass::GridVertex> day = drawn.gridVertices();
    EXPECT_EQ(day[0].diffuse, 0x00010203u);
    // A repeat count of 0 used as it stands could give infinite or undefined texture coordinates,
    // so every vertex is checked.
    for (const auto& v : day)
        ASSERT_TRUE(std::isfinite(v.u) && std::isfinite(v.v) && std::isfinite(v.v2));
    // Repeat 1: g = 1/128 x 0.2, so u of column 1 is 0.0015625.
    EXPECT_FLOAT_EQ(day[1].u, 0.2f / 128.0f);
    drawn.setTimeOfDay(TIME_OF_DAY_NIGHT);
    EXPECT_EQ(drawn.gridVertices()[0].diffuse, 0xF0010203u);
    // The repeat count of 128 cancels the 128 in the divisor, which leaves 0.2 for column 1, 128
    // times the afternoon value.
    EXPECT_FLOAT_EQ(drawn.gridVertices()[1].u, 0.2f);
}

TEST_F(WaterGridTest, MovingCellsSurviveSaveAndLoadAndSettleOn)
{
    global.gravity = -0.5f;
    WaterRenderObjClass& grid = makeWater();
    grid.setGridChangeAttenuationFactors(1.0f, 0.0f, 0.0f, 2.0f);
    grid.setGridResolution(16.0f, 8.0f, 10.0f);
    grid.enableGrid(true);
    grid.addGridVelocity(50.0f, 40.0f, 6.0f, 9.0f);
    // One step after the poke, so the saved cells carry both a height and a velocity in motion.
    grid.updateAnimation(1);
    Tests::RecordingXfer first;
    grid.xfer(first);
    // A version byte, a byte telling whether cells follow, width and height of four bytes each,
    // then ten bytes for each mesh point. The border is saved too: (16 + 3) x (8 + 3) points.
    EXPECT_EQ(first.bytes().size(), 1u + 1u + 8u + 19u * 11u * 10u);
    EXPECT_EQ(first.bytes()[0], 2);
    EXPECT_EQ(first.bytes()[1], 1);

    WaterRenderObjClass& loaded = makeWater();
    // The block does not resize the grid, so the size has to match before loading.
    loaded.setGridResolution(16.0f, 8.0f, 10.0f);
    loaded.enableGrid(true);
    Tests::ReplayXfer in(first.bytes());
    loaded.xfer(in);
    // Loading marks the mesh as changed. Otherwise updateAnimation would have nothing to do and
    // the loaded waves would freeze.
    EXPECT_TRUE(loaded.isMeshChanged());
    Tests::RecordingXfer second;
    loaded.xfer(second);
    EXPECT_EQ(second.bytes(), first.bytes());
    // The upper bound ends the loop even if the cells never come to rest, and the check after it
    // then fails instead of hanging.
    for (uint32_t frame = 2; frame < 400 && loaded.isMeshChanged(); ++frame)
        loaded.updateAnimation(frame);
    EXPECT_FALSE(loaded.isMeshChanged());

    // Version 1: W and H, then the live grid's cells.
    std::vector<uint8_t> one(first.bytes());
    // The older block has no byte telling whether cells follow, so byte 1 is taken out and the
    // version set to 1.
    one.erase(one.begin() + 1);
    one[0] = 1;
    Tests::ReplayXfer old(one);
    EXPECT_NO_THROW(loaded.xfer(old));

    // A different size, a different "has cells", or cells beyond the bytes: refused.
    std::vector<uint8_t> wide(first.bytes());
    // Byte 2 is the lowest byte of the width, so the block now claims 17 cells where the grid has
    // 16.
    wide[2] = 17;
    std::vector<uint8_t> noCells(first.bytes());
    noCells[1] = 0;
    std::vector<uint8_t> cut(first.bytes().begin(), first.bytes().end() - 1);
    for (const auto& bytes : {wide, noCells, cut}) {
        Tests::ReplayXfer bad(bytes);
        try {
            // Refusal comes as a thrown status, and all three damaged blocks must give the same
            // one. A load that returns normally is a failure.
            loaded.xfer(bad);
            ADD_FAILURE() << "loaded";
        } catch (XferStatus status) {
            EXPECT_EQ(status, XFER_STATUS_BAD_VALUE);
        }
    }
}

// ---- the sea plane ----

using WaterPassTest = WaterPassFixture;

TEST_F(WaterPassTest, ASeaSeenWholeIsTiledIn560UnitColumnsAndAHugeOneIsCapped)
{
    WaterRenderObjClass& sea = makeWater(2, 2000.0f);
    CameraClass camera;
    // High above the sea's middle, looking straight down, wide enough to see all of it.
    camera.Set_Transform(Matrix3D(Vector4(1, 0, 0, 1000), Vector4(0, 1, 0, 1000), Vector4(0, 0, 1, 3000)));
    camera.Set_View_Plane(1.6f, 1.6f);
    camera.Set_Clip_Planes(1.0f, 10000.0f);
    AxisBoxClass box;
    ASSERT_TRUE(sea.clipSeaPlane(camera, &box));
    EXPECT_NEAR(box.Center.X, 1000.0f, 0.5f);
    // The extent is half the box's size, so 1000 around the centre covers the whole sea from 0 to
    // 2000.
    EXPECT_NEAR(box.Extent.X, 1000.0f, 0.5f);
    std::set<int32_t> columns;
    for (const WaterRenderObjClass::SeaTile& tile :
         WaterRenderObjClass::seaTiles(box.Center.X, box.Center.Y, box.Extent.X, box.Extent.Y))
        columns.insert(560 * tile.column);
    // Tiles start at multiples of 560. Three would end at 1680, so a fourth is needed to reach
    // 2000, and it runs on to 2240.
    EXPECT_EQ(columns, (std::set<int32_t>{0, 560, 1120, 1680}));
    // Looking away from the sea: nothing.
    camera.Set_Transform(Matrix3D(Vector4(1, 0, 0, 1000), Vector4(0, -1, 0, 1000), Vector4(0, 0, -1, 3000)));
    EXPECT_FALSE(sea.clipSeaPlane(camera, nullptr));
    // A box 20 million units wide would need more than 35000 columns alone. The cap keeps the list
    // at 4096 tiles.
    EXPECT_EQ(WaterRenderObjClass::seaTiles(0.0f, 0.0f, 1.0e7f, 1.0e7f).size(), 4096u);
}

TEST_F(WaterPassTest, TheSkyBoxSwitchAndWaterTypeFiveLeaveTheShoreWaves)
{
    WaterSettings settings;
    TheWaterSettings = &settings;
    for (int32_t type : {0, 5}) {
        WaterRenderObjClass& object = makeWater(type);
        ASSERT_NE(object.getShoreWaves(), nullptr);
        WaterTracksObj* pond = object.getShoreWaves()->allocateTrack(0);
        pond->init(18.0f, 28.0f, {0.0f, 0.0f}, {0.0f, 100.0f}, "other.tga", 0);
        CameraClass camera;
        RenderInfoClass info(camera);
        global.drawSkyBox = false;
        // The recorded calls pile up over both rounds of the loop, so each round compares with its
        // own starting count.
        const std::size_t before = backend.Calls_Of(46).size();
        object.Render(info);
        EXPECT_EQ(backend.Calls_Of(46).size(), before + 1) << "the shore wave alone, type " << type;
        EXPECT_GT(pond->time, 0);
    }
    TheWaterSettings = nullptr;
}

TEST_F(WaterPassTest, TheReflectionShowsTheSkyAndAtNightTheMoon)
{
    // The format table is shared by the whole process, so the test puts it back with Reset at its
    // end.
    Device_Caps::Set_Format_Support(YY3D_FORMAT_A8R8G8B8, true);
    WaterRenderObjClass& sea = makeWater(2, 2000.0f);
    CameraClass camera;
    camera.Set_Transform(Matrix3D(Vector4(1, 0, 0, 1000), Vector4(0, 1, 0, 1000), Vector4(0, 0, 1, 300)));
    // A copy, since the reflection pass changes the camera itself and has to restore it.
    const Matrix3D before = camera.Get_Transform();
    for (const int32_t timeOfDay : {1, 2, 3, 4}) {
        sea.setTimeOfDay(timeOfDay);
        const std::size_t draws = backend.Calls_Of(46).size();
        // Time of day 4 is the night, the one value that adds a second draw.
        sea.renderSeaReflection(camera);
        // The sky quad, and the moon's at night (no scene to draw here).
        EXPECT_EQ(backend.Calls_Of(46).size() - draws, timeOfDay == 4 ? 2u : 1u) << timeOfDay;
        // The flag is shared by all water objects. If it stayed set, later normal drawing would be
        // taken for the reflection.
        EXPECT_FALSE(WaterRenderObjClass::isReflectionPass());
    }
    ASSERT_NE(sea.peekReflectionTexture(), nullptr);
    // The last column of row 2 is the camera's height, the value that mirroring at the water level
    // would change from 300.
    EXPECT_EQ(camera.Get_Transform().Row[2].W, before.Row[2].W) << "the camera is given back";
    Device_Caps::Reset();
}

// The display's wave pre-pass reflects the sea only when a map is loaded and the sea is in view.
TEST_F(WaterPassTest, TheWavePrePassReflectsASeaInViewOfALoadedMap)
{
    Device_Caps::Set_Format_Support(YY3D_FORMAT_A8R8G8B8, true);
    WaterRenderObjClass& sea = makeWater(2, 2000.0f);
    WaterRenderObjClass& lake = makeWater(0, 2000.0f);
    CameraClass above; // straight down onto the sea's middle
    above.Set_Transform(Matrix3D(Vector4(1, 0, 0, 1000), Vector4(0, 1, 0, 1000), Vector4(0, 0, 1, 300)));
    CameraClass away; // far east of the sea
    away.Set_Transform(Matrix3D(Vector4(1, 0, 0, 90000), Vector4(0, 1, 0, 1000), Vector4(0, 0, 1, 300)));
    // Tells from the number of recorded draws whether the pre-pass did anything, since
    // preRenderWave itself gives no answer.
    const auto reflects = [&](WaterRenderObjClass& water, CameraClass& camera) {
        const std::size_t draws = backend.Calls_Of(46).size();
        water.preRenderWave(camera);
        return backend.Calls_Of(46).size() != draws;
    };
    EXPECT_FALSE(reflects(sea, above)) << "no terrain";
    // The terrain is not handed to the water object. The pre-pass finds it through shared state,
    // so creating it is enough to change what the next calls see.
    auto* terrain = new HeightMapRenderObjClass();
    EXPECT_FALSE(reflects(sea, above)) << "a terrain without a map";
    WorldHeightMap map(8, 8, 2);
    terrain->attachHeightMap(8, 8, &map, nullptr, true);
    EXPECT_TRUE(reflects(sea, above));
    EXPECT_FALSE(reflects(sea, away)) << "the sea out of view";
    // The lake has the sea's size and the same camera, so only its type can be the reason that
    // nothing is drawn.
    EXPECT_FALSE(reflects(lake, above)) << "only the sea reflects";
    terrain->Release_Ref();
    Device_Caps::Reset();
}

TEST_F(WaterPassTest, AMapsOwnSkyBoxNamesReachTheVisualOnlyThroughTheQueue)
{
    WaterSettings settings;
    TheWaterSettings = &settings;
    ASSERT_EQ(Tests::loadDefinitions("WaterTransparency\n  SkyboxTextureN = day.tga\nEnd\n"), "");
    LogicToClient queue;
    TheLogicToClient = &queue;
    Y3DTerrainVisual visual;
    // The setting has to be loaded before this call, as init takes the initial names from it.
    visual.init();
    NamedTerrain terrain;
    terrain.setClient(&visual);
    terrain.requestMapSkyboxTextures();
    queue.flush();
    EXPECT_TRUE(visual.currentSkyboxTexture(0).isEmpty()) << "no map override: nothing asked";
    // Loaded as an override, the way a map's own settings come in. This is what makes the next
    // request put names into the queue.
    ASSERT_EQ(Tests::loadDefinitions("WaterTransparency\n  SkyboxTextureN = night.tga\nEnd\n", INI_LOAD_OVERRIDE), "");
    terrain.requestMapSkyboxTextures();
    EXPECT_TRUE(visual.currentSkyboxTexture(0).isEmpty()) << "not before the queue runs";
    queue.flush();
    EXPECT_EQ(visual.currentSkyboxTexture(0), "night.tga");
    // The map's name replaces only the current one. The initial name stays as it was at init.
    EXPECT_EQ(visual.initialSkyboxTexture(0), "day.tga");
    // The map named only the first texture. The request still sends the whole set, so the other
    // slots arrive with the setting's default names.
    EXPECT_EQ(visual.currentSkyboxTexture(1), "TSMorningE.tga");
    TheLogicToClient = nullptr;
    TheWaterSettings = nullptr;
}

} // namespace
