// The render-mode read of a map: blend tiles, cliff infos, edge classes, lights and the draw window.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "Tests/Support/MapFixtures.h"
#include "Tools/MapWriter/ChunkFileWriter.h"
#include "Tools/MapWriter/MapWriter.h"
#include "Tools/MapWriter/SampleMaps.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace Tests;

// A global data of its own for the test.
class GlobalDataScope {
public:
    // The old pointer is saved in the initializer list, before the body replaces it.
    GlobalDataScope() : m_previous(TheWritableGlobalData) { TheWritableGlobalData = &data; }
    // Runs also when a failed ASSERT leaves the test early, so later tests don't get a pointer to
    // dead data.
    ~GlobalDataScope() { TheWritableGlobalData = m_previous; }
    // A copy would put the old pointer back when it is destroyed, while the first scope is still
    // in use.
    GlobalDataScope(const GlobalDataScope&) = delete;
    GlobalDataScope& operator=(const GlobalDataScope&) = delete;
    GlobalData data;

private:
    GlobalData* m_previous;
};

// The render map is built on the logic map and uses its heights. Members are destroyed in reverse
// order, so `logic`, declared first, outlives `render`; keep this order.
struct RenderRead {
    std::unique_ptr<WorldHeightMap> logic;
    std::unique_ptr<WorldHeightMap> render;
};

// Reads `logicBytes` in logic mode, then `renderBytes` (the same file unless given) in render mode.
RenderRead readBoth(const std::string& logicBytes, const std::string& renderBytes = {},
                    WorldHeightMapRenderView view = WorldHeightMapRenderView())
{
    RenderRead read;
    read.logic = readMap(logicBytes);
    CachedFileInputStream stream;
    // EXPECT and not ASSERT, since ASSERT returns without a value and can't be used in a function
    // that returns one.
    EXPECT_TRUE(stream.openBytes(renderBytes.empty() ? logicBytes : renderBytes));
    // Needs the finished logic map. Returning `read` moves the pointers and not the maps, so what
    // `render` refers to stays in place.
    read.render = std::make_unique<WorldHeightMap>(stream, *read.logic, view);
    return read;
}

// A flat width x height map of no border in hand-written chunks: `chunks` writes them.
std::string chunkMap(const std::function<void(ChunkFileWriter&)>& chunks)
{
    ChunkFileWriter out;
    chunks(out);
    return out.finish();
}

// Writes a height chunk; the border field exists from version 3 on. `heights` may be shorter than
// the map, as {0, 16} for 4 x 4: the cells after it are 0.
void writeHeights(ChunkFileWriter& out, int32_t width, int32_t height, uint16_t version = 3,
                  const std::vector<uint8_t>& heights = {})
{
    out.openChunk("HeightMapData", version);
    out.writeInt(width);
    out.writeInt(height);
    if (version >= 3)
        out.writeInt(0);
    out.writeInt(width * height);
    std::vector<uint8_t> bytes = heights;
    // Makes the data match the count written above, by padding a short list with 0 or cutting a
    // long one.
    bytes.resize(static_cast<std::size_t>(width * height), 0);
    out.writeBytes(bytes.data(), bytes.size());
    out.closeChunk();
}

// "BlendTileData" fields after the cell arrays and cliff bits, as a test varies them.
struct BlendTail {
    // The count includes tile 0, which has no record in the file: 1 means no records, and 2 means
    // that `blended` must write one.
    int32_t blendedTiles = 1;
    // Counted in the same way: with 1, no cliff info record follows.
    int32_t cliffInfos = 1;
    std::vector<WorldHeightMap::TextureClass> classes;
    std::function<void(ChunkFileWriter&)> blended; // writes blended tiles 1 .. count - 1
    int32_t extraBytes = 0;                        // written after the known layout
};

// A "BlendTileData" chunk of `version`: tile indices `tiles` (0 for the rest), other arrays 0, and
// `cliffRowBytes` zero bytes per row of cliff bits (none before v7).
void writeBlends(ChunkFileWriter& out, uint16_t version, int32_t width, int32_t height, int32_t cliffRowBytes,
                 const std::vector<uint16_t>& tiles = {}, const BlendTail& tail = {})
{
    const int32_t cells = width * height;
    out.openChunk("BlendTileData", version);
    out.writeInt(cells);
    // Versions 1 to 4 have two arrays, version 5 three, and version 6 and later four.
    const int arrays = 2 + (version >= 6 ? 1 : 0) + (version >= 5 ? 1 : 0);
    // `tiles` goes into the first array; the others, and the cells past its end, get 0.
    for (int a = 0; a < arrays; ++a)
        for (int32_t i = 0; i < cells; ++i)
            out.writeShort(a == 0 && static_cast<std::size_t>(i) < tiles.size() ? tiles[static_cast<std::size_t>(i)]
                                                                                : 0);
    if (version >= 7)
        for (int32_t i = 0; i < cliffRowBytes * height; ++i)
            out.writeByte(0);
    out.writeInt(16); // bitmap tiles
    out.writeInt(tail.blendedTiles);
    if (version >= 5)
        out.writeInt(tail.cliffInfos);
    // The classes come after all the counts, so a reader that is off by some bytes in the cliff
    // bits gets wrong numbers and names here.
    out.writeInt(static_cast<int32_t>(tail.classes.size()));
    for (const WorldHeightMap::TextureClass& c : tail.classes) {
        out.writeInt(c.firstTile);
        out.writeInt(c.tileCount);
        out.writeInt(c.width);
        out.writeInt(-1);
        out.writeAsciiString(c.name.str());
    }
    if (version >= 4) {
        out.writeInt(0);
        out.writeInt(0);
    }
    // The records come last in the known layout. Their number isn't checked against
    // `blendedTiles`, so the caller has to keep the two in step.
    if (tail.blended)
        tail.blended(out);
    // Written before the chunk is closed, so these bytes count as part of it.
    for (int32_t i = 0; i < tail.extraBytes; ++i)
        out.writeByte(0);
    out.closeChunk();
}

// Rows of cliff bits are rounded up as version 8 does it: width 300 gives 307 / 8 = 38 bytes.
// Version 7 would want 301 / 8 = 37, so this helper suits version 8 and above.
std::string simpleMap(int32_t width, int32_t height, uint16_t blendVersion = 8, const BlendTail& tail = {})
{
    return chunkMap([&](ChunkFileWriter& out) {
        writeHeights(out, width, height);
        writeBlends(out, blendVersion, width, height, (width + 7) / 8, {}, tail);
    });
}

TEST(RenderMapChunkTest, ChunkOrderCopiesAndSizeAgainstTheLogicMap)
{
    MapReadScope scope;
    // The logic read gets this whole map in every case, and the faulty bytes go to the render read
    // alone.
    const std::string logic = simpleMap(8, 8);
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"blends first", chunkMap([](ChunkFileWriter& out) {
             writeBlends(out, 8, 8, 8, 1);
             writeHeights(out, 8, 8);
         }),
         "\"BlendTileData\" before \"HeightMapData\""},
        {"second heights", chunkMap([](ChunkFileWriter& out) {
             writeHeights(out, 8, 8);
             writeHeights(out, 8, 8);
             writeBlends(out, 8, 8, 8, 1);
         }),
         "a second \"HeightMapData\" chunk"},
        {"second blends", chunkMap([](ChunkFileWriter& out) {
             writeHeights(out, 8, 8);
             writeBlends(out, 8, 8, 8, 1);
             writeBlends(out, 8, 8, 8, 1);
         }),
         "a second \"BlendTileData\" chunk"},
        {"no blends", chunkMap([](ChunkFileWriter& out) { writeHeights(out, 8, 8); }),
         "the map has no \"BlendTileData\" chunk"},
        {"other size", simpleMap(16, 8),
         "the map is 16 x 8 (border 0) with 128 height bytes, the logic map 8 x 8 (border 0) with 64"},
    };
    for (const auto& c : cases) {
        const RenderRead read = readBoth(logic, c.bytes);
        // With the logic map known to be good, the failure below belongs to the render read.
        ASSERT_FALSE(read.logic->loadFailed()) << c.name;
        EXPECT_TRUE(read.render->loadFailed()) << c.name;
        EXPECT_EQ(read.render->loadError(), c.reason) << c.name;
    }
}

// Version 7 stored (width + 1) / 8 cliff bytes per row, version 8 (width + 7) / 8: a reader that
// used the wrong count misreads every field after the bits.
TEST(RenderMapChunkTest, CliffRowBytesOfVersionsSevenAndEight)
{
    MapReadScope scope;
    const struct {
        int32_t width;
        int32_t v7Bytes;
        int32_t v8Bytes;
    } cases[] = {{8, 1, 1}, {9, 1, 2}, {11, 1, 2}, {14, 1, 2}, {15, 2, 2}, {16, 2, 2}};
    // Width 9 tells the versions apart: (9 + 1) / 8 = 1 byte against (9 + 7) / 8 = 2. At widths 8,
    // 15 and 16 both formulas agree.
    for (const auto& c : cases)
        for (const auto& [chunkVersion, storedBytes] : {std::pair<uint16_t, int32_t>{7, c.v7Bytes}, {8, c.v8Bytes}}) {
            const uint16_t version = chunkVersion; // named copies: lambdas cannot capture bindings
            const int32_t rowBytes = storedBytes;
            BlendTail tail;
            // The class serves as a witness: its name comes out whole only when the reader has
            // skipped the right number of cliff bytes.
            tail.classes = {{0, 4, 2, AsciiString("Meadow")}};
            const std::string bytes = chunkMap([&](ChunkFileWriter& out) {
                writeHeights(out, c.width, 4);
                writeBlends(out, version, c.width, 4, rowBytes, {}, tail);
            });
            const RenderRead read = readBoth(bytes);
            ASSERT_FALSE(read.render->loadFailed()) << c.width << " v" << version << ": " << read.render->loadError();
            ASSERT_EQ(read.render->getTextureClasses().size(), 1u) << c.width << " v" << version;
            EXPECT_EQ(read.render->getTextureClasses()[0].name, AsciiString("Meadow"));
        }
}

TEST(RenderMapChunkTest, CliffsByCornersBeforeVersionSeven)
{
    MapReadScope scope;
    // Version 6 stores no cliff bits, so the state comes from the heights of the cell's corners. A
    // difference of 16 height steps makes a cliff, 15 does not.
    for (const auto& [cornerHeight, cliff] : {std::pair<uint8_t, bool>{16, true}, {15, false}}) {
        const uint8_t corner = cornerHeight;
        const std::string bytes = chunkMap([corner](ChunkFileWriter& out) {
            // Heights of (0, 0) and (1, 0); the rest are 0, so cell (0, 0) has one raised corner.
            writeHeights(out, 4, 4, 3, {0, corner});
            writeBlends(out, 6, 4, 4, 0);
        });
        const RenderRead read = readBoth(bytes);
        ASSERT_FALSE(read.render->loadFailed()) << read.render->loadError();
        EXPECT_EQ(read.render->getCliffState(0, 0), cliff) << int(corner);
    }
}

TEST(RenderMapChunkTest, VersionOneIsCompactedAndBadIndicesBecomeZero)
{
    MapReadScope scope;
    // Version 1: 9 x 9 stored, 5 x 5 kept; array cell (1, 1) of the kept map is stored cell (2, 2).
    std::vector<uint16_t> tiles(81, 0);
    // Row 2, column 2 of the stored 9 x 9 cells is index 20; the value is 4 x 7 + 1 = 29. Every
    // second row and column is kept, so the cell arrives at (1, 1).
    tiles[2 * 9 + 2] = 4 * 7 + 1;
    const std::string halved = chunkMap([&](ChunkFileWriter& out) {
        writeHeights(out, 9, 9, 1);
        writeBlends(out, 1, 9, 9, 0, tiles);
    });
    const RenderRead read = readBoth(halved);
    ASSERT_FALSE(read.render->loadFailed()) << read.render->loadError();
    EXPECT_EQ(read.render->getXExtent(), 5);
    EXPECT_EQ(read.render->getYExtent(), 5);
    EXPECT_EQ(read.render->getTileIndex(1, 1), 29);
    EXPECT_EQ(read.render->getBlendedTileCount(), 1);

    // 4095 is the highest index that is kept. The two above it become 0, and the map still loads.
    std::vector<uint16_t> bad = {4095, 4096, 0xFFFF};
    const std::string indices = chunkMap([&](ChunkFileWriter& out) {
        writeHeights(out, 4, 4);
        writeBlends(out, 8, 4, 4, 1, bad);
    });
    const RenderRead second = readBoth(indices);
    ASSERT_FALSE(second.render->loadFailed()) << second.render->loadError();
    EXPECT_EQ(second.render->getTileIndex(0, 0), 4095);
    EXPECT_EQ(second.render->getTileIndex(1, 0), 0);
    EXPECT_EQ(second.render->getTileIndex(2, 0), 0);
}

TEST(RenderMapChunkTest, BlendedTileCountsMarkersAndClassRanges)
{
    MapReadScope scope;
    // Returns a writer for one blended tile record, which ends with `marker`. Its first field is
    // the blend index, 4 x 3 + 2 = 14, and its six flag bytes make `inverted` read back as 1.
    const auto blended = [](int32_t marker) {
        return [marker](ChunkFileWriter& out) {
            out.writeInt(4 * 3 + 2);
            for (const uint8_t byte : {1, 0, 0, 0, 1, 0})
                out.writeByte(byte);
            out.writeInt(-1);
            out.writeInt(marker);
        };
    };
    BlendTail good;
    good.blendedTiles = 2;
    good.blended = blended(0x7ADA0000);
    const RenderRead read = readBoth(simpleMap(4, 4, 8, good));
    ASSERT_FALSE(read.render->loadFailed()) << read.render->loadError();
    EXPECT_EQ(read.render->getBlendedTile(1).blendIndex, 14);
    EXPECT_EQ(read.render->getBlendedTile(1).inverted, 1);

    // Differs from `good` in the marker alone, by 1, so the error can't have another cause.
    BlendTail unmarked = good;
    unmarked.blended = blended(0x7ADA0001);
    EXPECT_EQ(readBoth(simpleMap(4, 4, 8, good), simpleMap(4, 4, 8, unmarked)).render->loadError(),
              "blended tile 1 lacks its end marker");
    // No records are written for this count, and the error names the count: it is refused before
    // the reader goes looking for 16192 tiles.
    BlendTail tooMany;
    tooMany.blendedTiles = 16193;
    EXPECT_EQ(readBoth(simpleMap(4, 4), simpleMap(4, 4, 8, tooMany)).render->loadError(),
              "blended tile count 16193 above 16192");

    // first tile + width x width above 1,024: an empty class; exactly 1,024 is kept.
    BlendTail classes;
    // 1000 + 5 x 5 = 1025 is over the limit, 1020 + 2 x 2 = 1024 just reaches it. The emptied
    // class keeps its place in the list, so the second one stays at index 1.
    classes.classes = {{1000, 4, 5, AsciiString("Wide")}, {1020, 4, 2, AsciiString("Last")}};
    const RenderRead ranged = readBoth(simpleMap(4, 4, 8, classes));
    ASSERT_FALSE(ranged.render->loadFailed()) << ranged.render->loadError();
    const auto& c = ranged.render->getTextureClasses();
    EXPECT_EQ((std::array<int32_t, 3>{c[0].firstTile, c[0].tileCount, c[0].width}), (std::array<int32_t, 3>{0, 0, 0}));
    EXPECT_EQ((std::array<int32_t, 3>{c[1].firstTile, c[1].tileCount, c[1].width}),
              (std::array<int32_t, 3>{1020, 4, 2}));
}

// A version above the highest known is read like it only when that uses exactly its bytes.
TEST(RenderMapChunkTest, AFutureVersionMustReadExactly)
{
    MapReadScope scope;
    const std::string logic = simpleMap(4, 4);
    // Version 9 with the bytes of version 8 is accepted.
    EXPECT_FALSE(readBoth(logic, simpleMap(4, 4, 9)).render->loadFailed());
    BlendTail longer;
    longer.extraBytes = 4;
    EXPECT_EQ(readBoth(logic, simpleMap(4, 4, 9, longer)).render->loadError(),
              "\"BlendTileData\" version 9 does not read as version 8");
    // The same four spare bytes do no harm in version 8: the exact fit is asked of unknown
    // versions, not of known ones.
    EXPECT_FALSE(readBoth(logic, simpleMap(4, 4, 8, longer)).render->loadFailed());
}

TEST(RenderMapChunkTest, GlobalLightingVersionOneSetsLightOneAndClearsTheRest)
{
    MapReadScope scope;
    GlobalDataScope global;
    // Every light starts at 0.5, so the checks below can tell a cleared light from one that was
    // not touched. Times of day run from 1 to 4; index 0 isn't used here.
    for (int time = 1; time <= 4; ++time)
        for (int light = 0; light < 3; ++light)
            global.data.terrainLighting[time][light].ambient = {0.5f, 0.5f, 0.5f};
    MapWriter::Lights terrain{};
    MapWriter::Lights objects{};
    for (int time = 1; time <= 4; ++time) {
        // The red value differs for each time, so mixed-up times would show. Time 2 gives 0.2,
        // which the current lights must have at the end.
        terrain[time][0] = {{0.1f * time, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {1.0f, 2.0f, -3.0f}};
        objects[time][0] = {{0.7f, 0.8f, 0.9f}, {0.25f, 0.5f, 0.75f}, {-1.0f, 0.0f, -2.0f}};
        terrain[time][1] = objects[time][1] = terrain[time][0]; // not in version 1
    }
    MapWriter map;
    map.setHeights(4, 4, 0, std::vector<uint8_t>(16, 0));
    map.setGlobalLighting(1, 2);
    map.setLights(terrain, objects);
    map.setShadowColour(0x7F102030);
    const RenderRead read = readBoth(map.write());
    ASSERT_FALSE(read.render->loadFailed()) << read.render->loadError();
    // The ambient colour of a cleared light is compared with this default. Its position is checked
    // apart from it, as (0, 0, -1): a cleared light points straight down.
    const TerrainLighting dark{};
    for (int time = 1; time <= 4; ++time) {
        EXPECT_FLOAT_EQ(global.data.terrainLighting[time][0].ambient.red, 0.1f * time);
        EXPECT_EQ(global.data.terrainLighting[time][0].lightPos, (Coord3D{1.0f, 2.0f, -3.0f}));
        EXPECT_EQ(global.data.terrainObjectsLighting[time][0].diffuse, (RGBColor{0.25f, 0.5f, 0.75f}));
        for (int light = 1; light < 3; ++light) {
            EXPECT_EQ(global.data.terrainLighting[time][light].ambient, dark.ambient) << time << light;
            EXPECT_EQ(global.data.terrainLighting[time][light].lightPos, (Coord3D{0.0f, 0.0f, -1.0f}));
            EXPECT_EQ(global.data.terrainObjectsLighting[time][light].lightPos, (Coord3D{0.0f, 0.0f, -1.0f}));
        }
    }
    EXPECT_TRUE(read.render->hasShadowColor());
    EXPECT_EQ(read.render->getShadowColor(), 0x7F102030u);
    // The current lights follow the map's lights of the logic read's time of day (afternoon).
    EXPECT_FLOAT_EQ(global.data.currentTerrainLighting[0].ambient.red, 0.2f);
}

TEST(RenderMapChunkTest, DrawSizeAndDrawOffset)
{
    // 257 is the least size these views give: halving the first value leaves it there, and 1.8
    // against 1.2 raises it to 289. Both are a multiple of 32 plus 1, as is the 65 of stretched
    // terrain.
    EXPECT_EQ(WorldHeightMap::defaultDrawSize(1.8f, 1.2f), 289);
    EXPECT_EQ(WorldHeightMap::defaultDrawSize(1.0f, 1.0f), 257);
    EXPECT_EQ(WorldHeightMap::defaultDrawSize(0.5f, 1.0f), 257);

    MapReadScope scope;
    GlobalDataScope global;
    // Wider than the draw window of 289, so the window has 300 - 289 = 11 cells to move.
    const std::string bytes = simpleMap(300, 300);
    const RenderRead wide = readBoth(bytes, {}, {1.8f, 1.2f});
    ASSERT_FALSE(wide.render->loadFailed()) << wide.render->loadError();
    EXPECT_EQ(wide.render->getDrawWidth(), 289);
    // Both values are brought into range: 500 becomes 11 and -3 becomes 0. The call answers true
    // because the origin moved.
    EXPECT_TRUE(wide.render->setDrawOffset(500, -3));
    EXPECT_EQ(wide.render->getDrawOriginX(), 11);
    EXPECT_EQ(wide.render->getDrawOriginY(), 0);
    // The origin is already (11, 0), so nothing changes and the answer is false.
    EXPECT_FALSE(wide.render->setDrawOffset(11, 0));

    // Has to be set before the read, which settles the draw size while the map is built.
    global.data.stretchTerrain = true;
    const RenderRead stretched = readBoth(bytes);
    EXPECT_EQ(stretched.render->getDrawWidth(), 65);
    EXPECT_EQ(stretched.render->getDrawHeight(), 65);
    global.data.stretchTerrain = false;
    // A map smaller than the default window is drawn whole, and the window takes its size.
    const RenderRead small = readBoth(simpleMap(40, 30));
    EXPECT_EQ(small.render->getDrawWidth(), 40);
    EXPECT_EQ(small.render->getDrawHeight(), 30);
}

// The render map reads the logic map's height bytes: a change through either is seen by both.
TEST(RenderMapChunkTest, HeightsAreTheLogicMaps)
{
    MapReadScope scope;
    const RenderRead read = readBoth(simpleMap(8, 8));
    ASSERT_FALSE(read.render->loadFailed()) << read.render->loadError();
    // Changed after the render map was built, so a copy taken during its read would still hold 0.
    read.logic->setRawHeight(3, 4, 77);
    EXPECT_EQ(read.render->getHeight(3, 4), 77);
    // Compares addresses: both maps give out the same object, not equal contents.
    EXPECT_EQ(&read.render->getHeights(), &read.logic->getHeights());
}

// The sample map RidgeLake in render mode: its three classes, the shingle's blends along two
// edges and the afternoon lights of the default game data.
TEST(RenderMapChunkTest, RidgeLakeRenderRead)
{
    MapReadScope scope;
    GlobalDataScope global;
    const RenderRead read = readBoth(SampleMaps::ridgeLake().write());
    ASSERT_FALSE(read.render->loadFailed()) << read.render->loadError();
    const WorldHeightMap& map = *read.render;
    ASSERT_EQ(map.getTextureClasses().size(), 3u);
    EXPECT_EQ(map.getTextureClasses()[2].name, AsciiString("SampleShingle"));
    // Tile 0 is counted as well, so the map has three real blended tiles, 1 to 3.
    EXPECT_EQ(map.getBlendedTileCount(), 4);
    // The cell getters count from the corner of the stored array, which includes the border, so
    // map positions are shifted by it.
    const int32_t border = map.getBorderSize();
    EXPECT_EQ(map.getBlendTileIndex(border + 10, border), 1);
    EXPECT_EQ(map.getBlendTileIndex(border, border + 10), 2);
    // One column before the blended edge; index 0 means the cell has no blend.
    EXPECT_EQ(map.getBlendTileIndex(border + 9, border), 0);
    EXPECT_EQ(map.getBlendedTile(1).blendIndex, 32);
    EXPECT_EQ(map.getBlendedTile(2).vert, 1);
    // The two three-way cells east of the ridge: the scree's blend and the shingle's as their third.
    for (int32_t y : {border + 8, border + 9}) {
        EXPECT_EQ(map.getBlendTileIndex(border + 20, y), 3);
        // Tile 2 is also used at (border, border + 10): cells refer to blended tiles by index and
        // can share one.
        EXPECT_EQ(map.getExtraBlendTileIndex(border + 20, y), 2);
    }
    EXPECT_EQ(map.getExtraBlendTileIndex(border + 20, border + 10), 0);
    EXPECT_EQ(map.getBlendedTile(3).blendIndex, 16);
    EXPECT_EQ(global.data.timeOfDay, TIME_OF_DAY_AFTERNOON);
    // Colours are written as parts of 255, here 200, and come back as fractions.
    EXPECT_FLOAT_EQ(global.data.terrainLighting[TIME_OF_DAY_AFTERNOON][0].diffuse.red, 200 / 255.0f);
    EXPECT_FLOAT_EQ(global.data.terrainObjectsLighting[TIME_OF_DAY_AFTERNOON][0].ambient.blue, 110 / 255.0f);
    // The morning lights read as cleared, with the position a light has when the map gives none.
    EXPECT_EQ(global.data.terrainLighting[TIME_OF_DAY_MORNING][0].lightPos, (Coord3D{0.0f, 0.0f, -1.0f}));
    // Takes world coordinates and not cell indices, so no border is added.
    EXPECT_EQ(map.getTerrainNameAt(5.0f, 5.0f), AsciiString("SampleShingle"));
}

} // namespace
