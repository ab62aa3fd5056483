// The terrain's vertex blocks: their layout, the fill and its rebuilds, the window that follows the
// camera, and the device-independent terrain visual base.
#include "BaseLib/Matrix3D.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/JobSystem.h"
#include "GameEngine/GameClient/TerrainVisual.h"
#include "GameEngine/Settings/XferStatus.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/HeightMap.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"
#include "Tests/Support/MapFixtures.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/RecordingBackend.h"
#include "Tools/MapWriter/SampleMaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The terrain object with every updateBlock rectangle recorded.
class LoggingTerrain final : public HeightMapRenderObjClass {
public:
    // The call is logged before it is forwarded, so updates also holds calls made with a null map.
    // Because the method is virtual, rebuilds that start inside updatePartialRegion and
    // trackCamera land here too; the qualified call to the base then does the real fill.
    void updateBlock(int32_t x0, int32_t y0, int32_t x1, int32_t y1, WorldHeightMap* map,
                     SceneIterator* lights) override
    {
        updates.push_back({{x0, y0}, {x1, y1}});
        HeightMapRenderObjClass::updateBlock(x0, y0, x1, y1, map, lights);
    }
    // The upper bounds are exclusive, so {{0, 0}, {256, 256}} counts 65,536 cells. The max with 0
    // keeps an empty or inverted rectangle from lowering the sum, and cells covered by two
    // rectangles count twice.
    int64_t cellsUpdated() const
    {
        int64_t cells = 0;
        for (const IRegion2D& r : updates)
            cells += static_cast<int64_t>(std::max(0, r.hi.x - r.lo.x)) * std::max(0, r.hi.y - r.lo.y);
        return cells;
    }
    // Rectangles in call order, in window cells rather than map cells. bind() and track() empty
    // the list; a test that calls updateBlock or updatePartialRegion directly has to clear it
    // itself where older entries would matter.
    std::vector<IRegion2D> updates;
};

// One fixture serves three suite names through the aliases below. It puts its own global data and
// a recording backend in place of the real ones, builds one terrain and one camera, and leaves the
// map to each test, which must call makeMap or readSample before bind.
class TerrainBlocksFixture : public ::testing::Test {
protected:
    // The initialiser list saves both global pointers before the body replaces the first. The
    // global data and backend are installed before the terrain is created, so that its
    // construction already sees them. TheJobSystem is only saved here; a test that needs one
    // installs it.
    TerrainBlocksFixture() : m_previousGlobal(TheWritableGlobalData), m_previousJobs(TheJobSystem)
    {
        TheWritableGlobalData = &global;
        RenderDevice::Set_Render_Backend(&backend);
        terrain = new LoggingTerrain();
        camera = new CameraClass();
        camera->Set_View_Plane(Vector2(-0.5f, -0.375f), Vector2(0.5f, 0.375f));
        camera->Set_Clip_Planes(1.0f, 2000.0f);
    }
    // Camera and terrain are released while the recording backend is still installed. The members
    // are destroyed after this body, so the map, which the terrain was given as a raw pointer,
    // outlives the fixture's reference to the terrain, and the backend is uninstalled before it is
    // destroyed.
    ~TerrainBlocksFixture() override
    {
        camera->Release_Ref();
        terrain->Release_Ref();
        RenderDevice::Set_Render_Backend(nullptr);
        TheWritableGlobalData = m_previousGlobal;
        TheJobSystem = m_previousJobs;
    }
    // An empty field of `side` x `side` cells, border 4, heights from `height`.
    template <typename Height>
    void makeMap(int32_t side, Height height)
    {
        // With border 4 and 10 units a cell, map column n lies at world x = (n - 4) * 10; the
        // position checks below rely on this.
        map = std::make_unique<WorldHeightMap>(side, side, 4);
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
                map->setRawHeight(x, y, static_cast<uint8_t>(height(x, y)));
    }
    // Level ground at raw height 20, which is 20 * 0.625 = 12.5 world units.
    void makeMap(int32_t side)
    {
        makeMap(side, [](int32_t, int32_t) { return 20; });
    }
    // A sample map read in logic mode.
    void readSample(const MapWriter& writer)
    {
        map = Tests::readMap(writer.write());
        // An ASSERT leaves only the function it stands in and needs a void return type, so the map
        // is stored in the fixture instead of being returned.
        ASSERT_NE(map, nullptr);
        ASSERT_FALSE(map->loadFailed()) << map->loadError();
    }
    // Binds the map with its standard window (at most the map's size).
    void bind(int32_t drawSize = 257)
    {
        // The size is set on the map first and then read back, because the map may grant less than
        // was asked: a 72-cell map asked for 257 gives a 72 x 72 window. The list is cleared last
        // so that tests don't see the fill of the attach, but the full rebuild which the attach
        // queues stays pending until the first track().
        map->setDrawSize(drawSize, drawSize);
        terrain->attachHeightMap(map->getDrawWidth(), map->getDrawHeight(), map.get(), nullptr, true);
        terrain->updates.clear();
    }
    // A camera 400 units above world (x, y), looking straight down, or toward `target` when given.
    void placeCamera(float x, float y, float z = 400.0f)
    {
        Matrix3D transform;
        transform.Set_Translation(Vector3(x, y, z));
        camera->Set_Transform(transform);
    }
    void aimCamera(const Vector3& eye, const Vector3& target)
    {
        Matrix3D transform;
        Matrix3D::Look_At(transform, eye, target, 0.0f);
        camera->Set_Transform(transform);
    }
    // Clearing first makes updates hold the rebuilds of this one camera step alone, which is what
    // the size checks and cellsUpdated() count on.
    void track()
    {
        terrain->updates.clear();
        terrain->trackCamera(camera, nullptr);
    }
    // Reads the terrain's own copy of the vertices: 32 bytes for each of 4,096 vertices, so
    // 131,072 bytes a block, with the blocks in index order. deviceBytes() uses the same layout,
    // so the two results can be compared directly.
    std::vector<uint8_t> blockBytes() const
    {
        std::vector<uint8_t> bytes;
        for (int32_t b = 0; b < terrain->getBlockCount(); ++b) {
            const auto* first = reinterpret_cast<const uint8_t*>(terrain->blockVertices(b));
            bytes.insert(bytes.end(), first, first + 32 * 4096);
        }
        return bytes;
    }
    std::vector<uint8_t> deviceBytes() const
    {
        std::vector<uint8_t> bytes;
        for (int32_t b = 0; b < terrain->getBlockCount(); ++b) {
            // The lock lasts to the end of the loop body, so the bytes are copied out before the
            // buffer is unlocked and the next block is locked.
            VertexBufferLockClass lock(terrain->peekBlockVertexBuffer(b), 0, 4096);
            const auto* first = static_cast<const uint8_t*>(lock.Get_Data());
            bytes.insert(bytes.end(), first, first + 32 * 4096);
        }
        return bytes;
    }
    // The vertices of window cell (c, r).
    const TerrainVertex* cellVertices(int32_t c, int32_t r) const
    {
        // Blocks are 32 x 32 cells in row order, with four vertices to a cell. Cell (35, 12) of an
        // 8-block-wide window is in block 1, at vertex 4 * (12 * 32 + 3) = 1548. The arguments are
        // cells of the ring, so after a scroll they are not offsets from the window's start.
        const int32_t block = (r / 32) * terrain->getBlocksX() + c / 32;
        return terrain->blockVertices(block) + 4 * ((r % 32) * 32 + c % 32);
    }

    Tests::MapReadScope reading;
    GlobalData global;
    GlobalData* m_previousGlobal;
    JobSystem* m_previousJobs;
    RecordingBackend backend;
    std::unique_ptr<WorldHeightMap> map;
    // Reference counted: the fixture holds the first reference and gives it back with Release_Ref
    // instead of delete.
    LoggingTerrain* terrain = nullptr;
    CameraClass* camera = nullptr;
};

using HeightMapLayoutTest = TerrainBlocksFixture;
using HeightMapRebuildTest = TerrainBlocksFixture;
using Tests::LoadMemoryXfer;
using Tests::SaveMemoryXfer;
using TerrainWindowTest = TerrainBlocksFixture;

TEST_F(HeightMapLayoutTest, BlocksIndexPatternAndCellCorners)
{
    // A window of n corners has n - 1 cells, split into blocks of 32 and rounded up: 257 gives 256
    // / 32 = 8, 33 gives exactly 1, 34 spills one cell into a second block, and 2 is a single
    // cell.
    const struct {
        int32_t side;
        int32_t blocks;
    } sizes[] = {{257, 8}, {33, 1}, {34, 2}, {2, 1}};
    for (const auto& s : sizes) {
        makeMap(s.side);
        // Cleared for each size so that the count below covers this bind alone. It expects one
        // vertex buffer of 131,072 bytes for each block, 64 for the 257 window.
        backend.bufferCreations.clear();
        bind(s.side);
        EXPECT_EQ(terrain->getBlocksX(), s.blocks) << s.side;
        EXPECT_EQ(terrain->getBlocksY(), s.blocks) << s.side;
        EXPECT_EQ(terrain->getBlockCount(), s.blocks * s.blocks) << s.side;
        int vertexBuffers = 0;
        for (const auto& c : backend.bufferCreations)
            if (!c.index && c.size == 4096u * 32u)
                ++vertexBuffers;
        EXPECT_EQ(vertexBuffers, s.blocks * s.blocks) << s.side;
    }

    // The shared index pattern: v, v + 2, v + 3, v, v + 1, v + 2 for each of the 1,024 quads.
    IndexBufferLockClass lock(terrain->peekBlockIndexBuffer(), 0);
    const uint16_t* indices = lock.Get_Index_Array();
    ASSERT_NE(indices, nullptr);
    const uint16_t first[12] = {0, 2, 3, 0, 1, 2, 4, 6, 7, 4, 5, 6};
    EXPECT_EQ(std::memcmp(indices, first, sizeof(first)), 0);
    const uint16_t last[6] = {4092, 4094, 4095, 4092, 4093, 4094};
    // The last of the 1,024 quads starts at index 1023 * 6 = 6138 and at vertex 1023 * 4 = 4092.
    EXPECT_EQ(std::memcmp(indices + 6138, last, sizeof(last)), 0);
}

TEST_F(HeightMapLayoutTest, CornerOrderFlippedCellsAndTheRingMapping)
{
    // The modulus keeps heights within a byte, and the different weights of x and y make a swap of
    // the two axes show in the z check.
    makeMap(300, [](int32_t x, int32_t y) { return (x + 2 * y) % 200; });
    map->setFlipState(45, 33, true);
    map->setDrawSize(257, 257);
    // Flip state and offset are set before the attach, because the attach fills the vertices from
    // them.
    map->setDrawOffset(10, 20);
    terrain->attachHeightMap(257, 257, map.get(), nullptr, true);
    // Window cell (35, 13) is map cell (45, 33): border 4, so its corner 0 is at (410, 290).
    const TerrainVertex* plain = cellVertices(35, 12);
    EXPECT_EQ(plain[0].x, 410.0f);
    EXPECT_EQ(plain[0].y, 280.0f);
    // Corner 0 of window cell (35, 12) is map cell (45, 32): 45 + 64 = 109, and 109 * 0.625 =
    // 68.125.
    EXPECT_EQ(plain[0].z, ((45 + 2 * 32) % 200) * 0.625f);
    EXPECT_EQ(plain[1].x, 420.0f);
    EXPECT_EQ(plain[2].y, 290.0f);
    EXPECT_EQ(plain[3].x, 410.0f);
    EXPECT_EQ(plain[3].y, 290.0f);
    // The flipped cell stores corners 1, 2, 3, 0: triangles (v, v+2, v+3) and (v, v+1, v+2) then
    // share the diagonal from corner 1 (420, 290) to corner 3 (410, 300).
    const TerrainVertex* flipped = cellVertices(35, 13);
    const float expected[4][2] = {{420.0f, 290.0f}, {420.0f, 300.0f}, {410.0f, 300.0f}, {410.0f, 290.0f}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(flipped[k].x, expected[k][0]) << k;
        EXPECT_EQ(flipped[k].y, expected[k][1]) << k;
    }
    // Window column c of the ring shows map column startX + ((c - ringOffsetX) mod 256).
    EXPECT_EQ(terrain->mapColumnOf(0), 10);
    // The 256 cell columns show map columns 10 to 265. The right-hand corners of the last one need
    // column 266, which is why a window of 256 cells is 257 wide.
    EXPECT_EQ(terrain->mapColumnOf(255), 265);
}

TEST_F(HeightMapLayoutTest, CpuLightTakesTheNearestEdgeSampleAtTheMapEdge)
{
    global.cpuTerrainLights = true;
    global.numberGlobalLights = 1;
    // With no ambient part and a white diffuse colour, the three colour channels are equal and
    // hold the diffuse term alone, so checking the lowest byte is enough.
    global.currentTerrainLighting[0].ambient = {0.0f, 0.0f, 0.0f};
    global.currentTerrainLighting[0].diffuse = {1.0f, 1.0f, 1.0f};
    // The light travels along (0.6, 0, -0.8).
    global.currentTerrainLighting[0].lightPos = {0.6f, 0.0f, -0.8f};
    // A slope rising 4 bytes (2.5 units) per column.
    makeMap(40, [](int32_t x, int32_t) { return 4 * x; });
    // The steepest raw height is 4 * 39 = 156, which fits a byte. A 40-wide window over a 40-wide
    // map puts the window's last corner column on the map's last column.
    bind(40);
    ASSERT_FALSE(terrain->isGpuLighting());
    // Corner 1 of window cell 38 is map column 39, the last: its neighbours are 38 and (nearest
    // edge sample) 39 again, so dzdx = 2.5 and the normal is (-50, 0, 400) / 403.1: lit 0.868.
    // Inside, dzdx = 5: normal (-100, 0, 400) / 412.3, lit 0.922.
    EXPECT_EQ(cellVertices(38, 5)[1].diffuse & 0xFFu, 221u);
    // The light's reverse is (-0.6, 0, 0.8), so the inner corner gets (60 + 320) / 412.3 = 0.922,
    // times 255 about 235. The edge corner gets (30 + 320) / 403.1 = 0.868, or 221.
    EXPECT_EQ(cellVertices(20, 5)[1].diffuse & 0xFFu, 235u);
}

TEST_F(HeightMapRebuildTest, OnlyAFullWindowUpdateTakesTheWantedLightingMode)
{
    makeMap(100);
    bind(100);
    EXPECT_FALSE(terrain->isGpuLighting());
    terrain->setGpuLightingWanted(true);
    // The window has 99 x 99 cells. This update and the next cover all of them between them, yet
    // each misses one column, so neither may switch the mode: a partial switch would leave both
    // kinds of vertex colour in one window.
    terrain->updateBlock(0, 0, 98, 99, map.get(), nullptr);
    terrain->updateBlock(1, 0, 99, 99, map.get(), nullptr);
    EXPECT_FALSE(terrain->isGpuLighting());
    terrain->updateBlock(0, 0, 99, 99, map.get(), nullptr);
    EXPECT_TRUE(terrain->isGpuLighting());
    // Under GPU lighting the vertex colour is a constant white with zero alpha in place of a
    // computed light value.
    EXPECT_EQ(cellVertices(3, 3)[0].diffuse, 0x00FFFFFFu);
    terrain->setGpuLightingWanted(false);
    // Turning the wish off has no effect at a partial update either; the mode in use stays until
    // the next full one.
    terrain->updateBlock(0, 0, 50, 99, map.get(), nullptr);
    EXPECT_TRUE(terrain->isGpuLighting());
}

TEST_F(HeightMapRebuildTest, ParallelFillWritesTheSameBytesAndCpuLightingStaysSerial)
{
    makeMap(300, [](int32_t x, int32_t y) { return (7 * x + 3 * y) % 256; });
    // One flipped cell makes the comparison cover the rotated corner order as well.
    map->setFlipState(40, 40, true);
    bind(257);
    terrain->setGpuLightingWanted(true);
    // A job system with no workers gives the serial reference, and the parallel counter stays at
    // 0.
    JobSystem serial(0);
    TheJobSystem = &serial;
    terrain->updateBlock(0, 0, 256, 256, map.get(), nullptr);
    EXPECT_EQ(terrain->parallelFillCount(), 0);
    const std::vector<uint8_t> serialCopies = blockBytes();
    const std::vector<uint8_t> serialDevice = deviceBytes();
    EXPECT_EQ(serialCopies, serialDevice);

    // Scramble, then the same update on three workers (in verify mode, which compares again).
    terrain->updateBlock(0, 0, 256, 256, nullptr, nullptr);
    // Filling from a window shifted by one cell leaves wrong bytes in every block. Without this, a
    // block that the parallel fill skipped would still hold the serial result and pass the
    // comparison.
    map->setDrawOffset(1, 1);
    terrain->updateBlock(0, 0, 256, 256, map.get(), nullptr);
    map->setDrawOffset(0, 0);
    JobSystem workers(3, true);
    TheJobSystem = &workers;
    backend.locks.clear();
    terrain->updateBlock(0, 0, 256, 256, map.get(), nullptr);
    EXPECT_EQ(terrain->parallelFillCount(), 1);
    EXPECT_EQ(workers.mismatchesReported(), 0u);
    // One lock for each of the 8 x 8 blocks. This is checked before deviceBytes(), which locks the
    // same buffers itself.
    EXPECT_EQ(backend.locks.size(), 64u);
    EXPECT_EQ(blockBytes(), serialCopies);
    EXPECT_EQ(deviceBytes(), serialDevice);

    // CPU lighting never takes the parallel path.
    terrain->setGpuLightingWanted(false);
    // A full window again, as only that takes up the wanted CPU mode; the counter staying at 1
    // shows that the fill was serial.
    terrain->updateBlock(0, 0, 256, 256, map.get(), nullptr);
    EXPECT_FALSE(terrain->isGpuLighting());
    EXPECT_EQ(terrain->parallelFillCount(), 1);
    // The pointer refers to a local object that is destroyed before the fixture's destructor runs,
    // so it is cleared while that object still exists.
    TheJobSystem = nullptr;
}

TEST_F(HeightMapRebuildTest, RebuildAreaOutsideTheWindowDoesNothingAndWrapsSplitInTwo)
{
    makeMap(512);
    bind(257);
    backend.locks.clear();
    // With the start at (0, 0) the window covers map cells 0 to 255. This area misses it in x and
    // the next one in y, so no block is touched or even locked.
    terrain->updatePartialRegion(IRegion2D{{300, 10}, {310, 20}}, map.get(), nullptr);
    terrain->updatePartialRegion(IRegion2D{{10, 258}, {20, 270}}, map.get(), nullptr);
    EXPECT_TRUE(terrain->updates.empty());
    EXPECT_TRUE(backend.locks.empty());
    terrain->updatePartialRegion(IRegion2D{{10, 10}, {20, 12}}, map.get(), nullptr);
    ASSERT_EQ(terrain->updates.size(), 1u);
    EXPECT_EQ(terrain->updates[0], (IRegion2D{{10, 10}, {20, 12}}));

    // Scroll the ring by 10 rows at a time (camera straight down, moving in y) until it is about
    // to wrap, then rebuild the window's first 10 map rows.
    float cameraY = 1240.0f;
    placeCamera(1280.0f, cameraY);
    track();
    // A step of 100 units moves the window by 10 rows. The loop ends once a strip of 10 rows would
    // pass the ring's end (247 + 10 > 256); the limit of 250 stops it short of the largest
    // possible start, 512 - 257 = 255.
    for (int step = 0; step < 40 && terrain->getRingOffsetY() < 247 && map->getDrawOriginY() < 250; ++step) {
        cameraY += 100.0f;
        placeCamera(1280.0f, cameraY);
        track();
    }
    ASSERT_GT(terrain->getRingOffsetY(), 246);
    const int32_t ring = terrain->getRingOffsetY();
    const int32_t y0 = map->getDrawOriginY();
    terrain->updates.clear();
    terrain->updatePartialRegion(IRegion2D{{30, y0}, {40, y0 + 10}}, map.get(), nullptr);
    ASSERT_EQ(terrain->updates.size(), 2u);
    // The window's first map row sits at ring row ring. With ring = 250, the 10 rows become ring
    // rows 250 to 255 and 0 to 3. A split area is rebuilt over the full width, not just for
    // columns 30 to 40.
    EXPECT_EQ(terrain->updates[0], (IRegion2D{{0, ring}, {256, 256}}));
    EXPECT_EQ(terrain->updates[1], (IRegion2D{{0, 0}, {256, ring + 10 - 256}}));
    // Continues the walk across the wrap: with ring = 250, r = 6 reads ring row 0. Column 0 can be
    // read although the area began at column 30, because the rebuild spans the whole width.
    for (int32_t r = 0; r < 10; ++r)
        EXPECT_EQ(cellVertices(0, (ring + r) % 256)[0].y, static_cast<float>(y0 + r - 4) * 10.0f) << r;
}

TEST_F(HeightMapRebuildTest, ThreeWayCellsAreListedOnceAndRelistedOnlyForAreasInTheWindow)
{
    MapWriter writer;
    writer.setHeights(300, 300, 4, std::vector<uint8_t>(300 * 300, 20));
    const int32_t tile = writer.addBlendedTile(WorldHeightMap::BlendedTile{});
    writer.setExtraBlend(10, 10, tile);
    writer.setExtraBlend(290, 20, tile);
    writer.setExtraBlend(20, 290, tile);
    const std::string bytes = writer.write();
    // The same bytes are read twice: first as the logic map, then as a render map built on top of
    // it. readSample() would give the logic reading alone.
    std::unique_ptr<WorldHeightMap> logic = Tests::readMap(bytes);
    ASSERT_NE(logic, nullptr);
    CachedFileInputStream stream;
    ASSERT_TRUE(stream.openBytes(bytes));
    map = std::make_unique<WorldHeightMap>(stream, *logic);
    ASSERT_FALSE(map->loadFailed()) << map->loadError();
    bind(257);
    // Keys (y << 16) | x, rows outer.
    const uint32_t a = (10u << 16) | 10u;
    const uint32_t b = (20u << 16) | 290u;
    const uint32_t c = (290u << 16) | 20u;
    // The list covers the whole map, not the window: b (column 290) and c (row 290) lie outside
    // the 257 window and are still listed.
    EXPECT_EQ(terrain->threeWayCells(), (std::vector<uint32_t>{a, b, c}));
    EXPECT_EQ(terrain->threeWayBlendCount(false), 3);
    EXPECT_EQ(terrain->threeWayCapacity(), 2048);
    // Outside the window (columns 257 on): nothing, not even the list.
    terrain->updatePartialRegion(IRegion2D{{280, 15}, {295, 25}}, map.get(), nullptr);
    EXPECT_TRUE(terrain->updates.empty());
    EXPECT_EQ(terrain->threeWayCells(), (std::vector<uint32_t>{a, b, c}));
    // Inside: the area's cells leave the list and come back at its end.
    terrain->updatePartialRegion(IRegion2D{{5, 5}, {15, 15}}, map.get(), nullptr);
    EXPECT_EQ(terrain->updates.size(), 1u);
    // The new order shows that a was removed and then appended; a rebuild that only appended would
    // list it twice.
    EXPECT_EQ(terrain->threeWayCells(), (std::vector<uint32_t>{b, c, a}));
}

TEST_F(HeightMapRebuildTest, ChangedAreasQueueTheirGrownUnion)
{
    makeMap(100);
    bind(100);
    terrain->heightsChanged(IRegion2D{{10, 10}, {11, 11}});
    // An area grows by 2 cells on each side, so (10, 10) to (11, 11) becomes (8, 8) to (13, 13).
    // The second call grows to (28, 0) to (34, 5), and the pending area becomes the box around
    // both.
    EXPECT_EQ(terrain->pendingArea(), (IRegion2D{{8, 8}, {13, 13}}));
    terrain->heightsChanged(IRegion2D{{30, 2}, {32, 3}});
    ASSERT_TRUE(terrain->isAreaPending());
    EXPECT_EQ(terrain->pendingArea(), (IRegion2D{{8, 0}, {34, 13}}));
}

TEST_F(HeightMapRebuildTest, EnlargeDrawAreaGrowsWithinTheMapAndRestores)
{
    makeMap(512);
    bind(257);
    map->setDrawOffset(100, 120);
    // Amounts 1 to 4 widen the window by 32 cells each: 4 gives 257 + 128 = 385, and the start
    // moves back by half of that, 100 - 64 = 36. The 0, 5 and -1 rows return to 257 and the old
    // start, so sizes don't add up from step to step.
    const struct {
        int32_t amount;
        int32_t size;
        int32_t startX;
        int32_t startY;
    } steps[] = {{4, 385, 36, 56}, {0, 257, 100, 120}, {2, 321, 68, 88}, {5, 257, 100, 120}, {-1, 257, 100, 120}};
    for (const auto& s : steps) {
        terrain->oversizeTerrain(s.amount);
        EXPECT_EQ(map->getDrawWidth(), s.size) << s.amount;
        EXPECT_EQ(map->getDrawHeight(), s.size) << s.amount;
        EXPECT_EQ(terrain->getDrawWidth(), s.size) << s.amount;
        EXPECT_EQ(map->getDrawOriginX(), s.startX) << s.amount;
        EXPECT_EQ(map->getDrawOriginY(), s.startY) << s.amount;
        EXPECT_TRUE(terrain->isFullUpdatePending()) << s.amount;
    }
    // A 300-cell map stops at its own size.
    makeMap(300);
    bind(257);
    terrain->oversizeTerrain(4);
    // 385 is cut to the map's 300. Its 299 cells need 10 blocks, and a window as large as the map
    // can only start at 0.
    EXPECT_EQ(map->getDrawWidth(), 300);
    EXPECT_EQ(terrain->getBlocksX(), 10);
    EXPECT_EQ(map->getDrawOriginX(), 0);
}

TEST_F(TerrainWindowTest, AMapInsideTheWindowRunsOnlyTheQueuedRebuilds)
{
    readSample(SampleMaps::flat64());
    bind(257);
    ASSERT_EQ(terrain->getDrawWidth(), 72);
    placeCamera(100.0f, 100.0f);
    track();
    // The pending full rebuild of the bind.
    ASSERT_EQ(terrain->updates.size(), 1u);
    EXPECT_EQ(terrain->updates[0], (IRegion2D{{0, 0}, {71, 71}}));
    terrain->heightsChanged(IRegion2D{{20, 20}, {21, 21}});
    placeCamera(500.0f, 300.0f);
    track();
    ASSERT_EQ(terrain->updates.size(), 1u);
    // The changed area grown by 2 cells, and nothing else: the camera's move adds no rebuild,
    // since a window as large as the map cannot scroll.
    EXPECT_EQ(terrain->updates[0], (IRegion2D{{18, 18}, {23, 23}}));
    placeCamera(50.0f, 600.0f);
    track();
    EXPECT_TRUE(terrain->updates.empty());
    EXPECT_EQ(map->getDrawOriginX(), 0);
}

TEST_F(TerrainWindowTest, JumpsRowAndColumnScrollsAndTheMapEdge)
{
    // Level ground, so that a camera move of n x 10 units moves the seen cells by exactly n.
    makeMap(512);
    bind(257);
    // One update may scroll just one axis, so several at the same spot let both settle. track()
    // clears the list each time, so the empty list below means that the last one had nothing left
    // to do.
    for (int n = 0; n < 3; ++n) {
        placeCamera(2000.0f, 2000.0f);
        track();
    }
    EXPECT_TRUE(terrain->updates.empty());
    const int32_t x = map->getDrawOriginX();
    const int32_t y = map->getDrawOriginY();
    const int32_t ringX = terrain->getRingOffsetX();
    const int32_t ringY = terrain->getRingOffsetY();
    ASSERT_GT(x, 16);
    ASSERT_GT(y, 16);

    // dy 2 and dx 5: the rows now, the columns at the next update.
    placeCamera(2050.0f, 2020.0f);
    track();
    EXPECT_EQ(map->getDrawOriginY(), y + 2);
    EXPECT_EQ(map->getDrawOriginX(), x);
    EXPECT_EQ(terrain->getRingOffsetY(), (ringY + 2) % 256);
    // Set after the row scroll, so that the next update turns to the columns, even with an unmoved
    // camera.
    EXPECT_TRUE(terrain->isAlternateAxis());
    ASSERT_FALSE(terrain->updates.empty());
    for (const IRegion2D& r : terrain->updates)
        EXPECT_TRUE(r.lo.x == 0 && r.hi.x == 256) << "rows only";
    track();
    EXPECT_EQ(map->getDrawOriginX(), x + 5);
    EXPECT_EQ(terrain->getRingOffsetX(), (ringX + 5) % 256);
    ASSERT_FALSE(terrain->updates.empty());
    for (const IRegion2D& r : terrain->updates)
        EXPECT_TRUE(r.lo.y == 0 && r.hi.y == 256) << "columns only";
    // Small moves cost nothing.
    placeCamera(2070.0f, 2030.0f);
    // Two columns and one row are too little for a scroll, but they are not lost: the window keeps
    // its start, and the next move is measured from there, giving 2250 - 2050 = 200 units, or 20
    // columns.
    track();
    EXPECT_TRUE(terrain->updates.empty());

    // dx 20 with dy 2: both at once.
    placeCamera(2250.0f, 2040.0f);
    track();
    EXPECT_EQ(map->getDrawOriginX(), x + 25);
    EXPECT_EQ(map->getDrawOriginY(), y + 4);
    EXPECT_EQ(terrain->updates.size(), 2u);

    // A jump of more than half the window: everything, both offsets back to 0.
    placeCamera(4600.0f, 2040.0f);
    track();
    // The camera is 235 columns further on, beyond the 128 that make up half the window. The start
    // is cut off at 255, the last one that keeps 257 columns inside the map.
    EXPECT_EQ(map->getDrawOriginX(), 512 - 257);
    EXPECT_EQ(terrain->getRingOffsetX(), 0);
    EXPECT_EQ(terrain->getRingOffsetY(), 0);
    ASSERT_EQ(terrain->updates.size(), 1u);
    EXPECT_EQ(terrain->updates[0], (IRegion2D{{0, 0}, {256, 256}}));

    // At the map's edge the start cannot move: nothing is rebuilt.
    placeCamera(5000.0f, 2040.0f);
    track();
    EXPECT_TRUE(terrain->updates.empty());
}

TEST_F(TerrainWindowTest, AWrapOfTheRingRewritesTheNewRowsInTwoUpdates)
{
    readSample(SampleMaps::big512());
    bind(257);
    float cameraY = 1300.0f;
    placeCamera(1300.0f, cameraY);
    // Two updates: the first runs the pending full rebuild, and the second leaves the window
    // settled before the steps in y begin.
    track();
    track();
    bool wrapped = false;
    for (int step = 0; step < 40 && !wrapped; ++step) {
        const int32_t before = map->getDrawOriginY();
        cameraY += 90.0f;
        placeCamera(1300.0f, cameraY);
        track();
        const int32_t d = map->getDrawOriginY() - before;
        // A scroll in one direction gives one rectangle unless its rows pass the ring's end, so
        // two of them mark the wrap. A step of 90 units is 9 rows.
        if (terrain->updates.size() != 2u)
            continue;
        wrapped = true;
        EXPECT_EQ(d, 9);
        std::set<int32_t> rows;
        for (const IRegion2D& r : terrain->updates)
            for (int32_t w = r.lo.y; w < r.hi.y; ++w)
                rows.insert(terrain->mapRowOf(w));
        // Rows are compared as map rows: the 9 newest must be among the rewritten ones. More rows
        // than these may be rewritten, so the check asks for inclusion, not equality.
        for (int32_t m = map->getDrawOriginY() + 256 - d; m < map->getDrawOriginY() + 256; ++m)
            EXPECT_TRUE(rows.count(m)) << m;
        // The vertices of a new row hold that row's positions.
        const int32_t newest = map->getDrawOriginY() + 255;
        for (int32_t w = 0; w < 256; ++w)
            if (terrain->mapRowOf(w) == newest) {
                EXPECT_EQ(cellVertices(7, w)[0].y, static_cast<float>(newest - 4) * 10.0f);
            }
    }
    EXPECT_TRUE(wrapped);
}

TEST_F(TerrainWindowTest, AFullRebuildBeatsAQueuedRectangle)
{
    readSample(SampleMaps::big512());
    bind(257);
    placeCamera(1000.0f, 1000.0f);
    // Both kinds of request are queued before one update. The full rebuild covers the rectangle,
    // so a single updateBlock call must clear both.
    terrain->heightsChanged(IRegion2D{{20, 20}, {21, 21}});
    terrain->invalidateAll();
    track();
    ASSERT_EQ(terrain->updates.size(), 1u);
    EXPECT_EQ(terrain->updates[0], (IRegion2D{{0, 0}, {256, 256}}));
    EXPECT_FALSE(terrain->isAreaPending());
    EXPECT_FALSE(terrain->isFullUpdatePending());
}

TEST_F(TerrainWindowTest, ACameraAtTheHorizonGivesAFiniteClampedWindow)
{
    readSample(SampleMaps::big512());
    bind(257);
    track();
    // From an eye at height 300 these look level, upward, straight up, and level towards negative
    // coordinates, so the view's rays need not meet the ground at all. The start must still end up
    // between 0 and 255.
    const Vector3 targets[] = {{3000.0f, 1000.0f, 300.0f},
                               {3000.0f, 1000.0f, 900.0f},
                               {1000.0f, 1000.0f, 5000.0f},
                               {-4000.0f, -4000.0f, 300.0f}};
    for (const Vector3& target : targets) {
        aimCamera(Vector3(1000.0f, 1000.0f, 300.0f), target);
        track();
        EXPECT_GE(map->getDrawOriginX(), 0);
        EXPECT_LE(map->getDrawOriginX(), 512 - 257);
        EXPECT_GE(map->getDrawOriginY(), 0);
        EXPECT_LE(map->getDrawOriginY(), 512 - 257);
        EXPECT_LE(terrain->visibleBox().hi.x, 512);
    }
}

TEST_F(TerrainWindowTest, ALongDiagonalPathFollowsTheCheckedTable)
{
    readSample(SampleMaps::big512());
    bind(257);
    struct Move {
        int32_t startX, startY, ringX, ringY;
        int64_t cells;
        bool operator==(const Move&) const = default;
    };
    std::vector<Move> moves;
    std::ostringstream table;
    table << "move startX startY ringX ringY cells\n";
    for (int n = 0; n < 24; ++n) {
        // Eye and target both move 120 units a step in x and y, which is 12 cells on each axis.
        const float t = 1300.0f + 120.0f * static_cast<float>(n);
        aimCamera(Vector3(t, t - 300.0f, 420.0f), Vector3(t, t, 0.0f));
        track();
        const Move m{map->getDrawOriginX(), map->getDrawOriginY(), terrain->getRingOffsetX(), terrain->getRingOffsetY(),
                     terrain->cellsUpdated()};
        moves.push_back(m);
        table << n << ' ' << m.startX << ' ' << m.startY << ' ' << m.ringX << ' ' << m.ringY << ' ' << m.cells << '\n';
    }
    // Printed on every run, so that after a deliberate change to the scrolling the observed rows
    // are at hand to compare with the expected ones.
    std::printf("%s", table.str().c_str());
    // (start x, start y, ring x, ring y, cells rewritten): the bind's full rebuild first, then
    // row and column scrolls taking turns, and nothing once the window reaches the map's corner.
    const std::vector<Move> expected = {
        {0, 0, 0, 0, 65536},         // move 0
        {0, 21, 0, 21, 5632},        // move 1
        {31, 34, 31, 34, 12032},     // move 2
        {31, 46, 31, 46, 3328},      // move 3
        {55, 58, 55, 58, 9984},      // move 4
        {55, 70, 55, 70, 3328},      // move 5
        {78, 81, 78, 81, 9472},      // move 6
        {78, 94, 78, 94, 3584},      // move 7
        {102, 106, 102, 106, 9984},  // move 8
        {102, 117, 102, 117, 3072},  // move 9
        {126, 130, 126, 130, 10240}, // move 10
        {126, 142, 126, 142, 3328},  // move 11
        {150, 154, 150, 154, 9984},  // move 12
        {150, 166, 150, 166, 3328},  // move 13
        {174, 178, 174, 178, 9984},  // move 14
        {174, 189, 174, 189, 3072},  // move 15
        {194, 202, 194, 202, 9216},  // move 16
        {211, 214, 211, 214, 8192},  // move 17
        {211, 226, 211, 226, 3328},  // move 18
        {235, 238, 235, 238, 9984},  // move 19
        {235, 250, 235, 250, 3328},  // move 20
        {255, 255, 255, 255, 7168},  // move 21
        {255, 255, 255, 255, 0},     // move 22
        {255, 255, 255, 255, 0},     // move 23
    };
    EXPECT_EQ(moves.size(), expected.size());
    // The shorter length limits the loop, so a wrong number of moves is reported above without
    // reading past either list. In the table, move 1 scrolls 21 rows but rewrites 5632 / 256 = 22.
    for (std::size_t i = 0; i < std::min(moves.size(), expected.size()); ++i)
        EXPECT_TRUE(moves[i] == expected[i]) << "move " << i;
}

// The device-independent base.
class BaseOnlyVisual final : public TerrainVisual {};

TEST(TerrainVisualBaseTest, LoadKeepsNamesAndTheSaveIsOneVersionByte)
{
    BaseOnlyVisual visual;
    EXPECT_TRUE(visual.load("Maps\\Alpine.map"));
    // An empty name is refused and leaves the earlier one in place, as the next check shows.
    EXPECT_FALSE(visual.load(""));
    EXPECT_EQ(std::string(visual.getMapName().str()), "Maps\\Alpine.map");
    EXPECT_EQ(visual.getHeightMap(), nullptr);
    EXPECT_EQ(visual.getSecondaryHeightMap(), nullptr);
    visual.reset();
    EXPECT_TRUE(visual.getMapName().isEmpty());

    SaveMemoryXfer out;
    visual.xfer(out);
    EXPECT_EQ(out.bytes(), std::vector<uint8_t>{1});
    LoadMemoryXfer in(std::vector<uint8_t>{1});
    EXPECT_NO_THROW(visual.xfer(in));
    LoadMemoryXfer later(std::vector<uint8_t>{2});
    // A try block is used because EXPECT_THROW would check just the type of the exception, while
    // the test also needs its value. ADD_FAILURE covers the case that nothing is thrown.
    try {
        visual.xfer(later);
        ADD_FAILURE() << "version 2 loaded";
    } catch (XferStatus status) {
        EXPECT_EQ(status, XFER_STATUS_VERSION_TOO_NEW);
    }
}

} // namespace
