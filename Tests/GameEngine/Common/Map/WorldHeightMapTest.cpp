// The logic read of a map file and the height-field queries on it.
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/TerrainType.h"
#include "GameEngine/Common/Map/HeightFieldQueries.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/MapFixtures.h"
#include "Tools/MapWriter/ChunkFileWriter.h"
#include "Tools/MapWriter/SampleMaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

namespace {

using namespace Tests;

// A 6 x 6 field with a border of 1: array cell (2, 2) is world [10, 20) x [10, 20); its corners are
// 0, 16 (x + 1), 32 (y + 1) and 80; every other sample is 0.
MapWriter sixBySix()
{
    // Sample (x, y) sits at index y * 6 + x, so 2 * 6 + 3 = 15 is sample (3, 2). With the border
    // of 1, world 0 starts at array column 1, which is why world 10 falls in array cell 2.
    std::vector<uint8_t> heights(36, 0);
    heights[2 * 6 + 3] = 16;
    heights[3 * 6 + 2] = 32;
    heights[3 * 6 + 3] = 80;
    heights[4 * 6 + 5] = 48; // array cell (5, 4): only reached clamped
    MapWriter map;
    map.setHeights(6, 6, 1, heights);
    return map;
}

// An inner cell is split along the diagonal from its corner (x, y) to (x + 1, y + 1), and each
// triangle interpolates its own three corners. In the outer cells the height is a single sample
// times 0.625 and the normal points straight up.
TEST(WorldHeightMapTest, HeightsOfBothTrianglesAndTheClampedBorder)
{
    MapReadScope scope;
    const auto map = readMap(sixBySix().write());
    ASSERT_FALSE(map->loadFailed()) << map->loadError();
    struct Case {
        float x, y, height;
        bool upright;
    };
    // World (45, 35) divides by 10 to cell (4, 3), and the border of 1 makes that array (5, 4).
    // Array cell (4, 3) already counts as an outer one: a central difference at its right corner,
    // column 5, would need column 6, which a width of 6 does not have.
    const Case cases[] = {
        {17.0f, 12.0f, 15.0f, false}, // below the diagonal: (16 + 64 x 0.2 - 0.3 x 16) x 0.625
        {12.0f, 17.0f, 20.0f, false}, // above it: (32 - 32 x 0.3 + 0.2 x 48) x 0.625
        {10.0f, 10.0f, 0.0f, false},  // the cell's own corner
        {-5.0f, 17.0f, 0.0f, true},   // array column 0: plain byte
        {45.0f, 35.0f, 30.0f, true},  // beyond the last column: clamped to (5, 4), 48 x 0.625
        {35.0f, 25.0f, 0.0f, true},   // second last column: plain byte of (4, 3)
    };
    for (const Case& c : cases) {
        // The start value has a length of about 15.6 and does not point up, so a call that left
        // the normal untouched would fail either check below.
        Coord3D normal{9.0f, 9.0f, 9.0f};
        EXPECT_FLOAT_EQ(heightAndNormalAt(map.get(), c.x, c.y, &normal), c.height) << c.x << ", " << c.y;
        if (c.upright)
            EXPECT_EQ(normal, (Coord3D{0.0f, 0.0f, 1.0f})) << c.x << ", " << c.y;
        else
            EXPECT_NEAR(std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z), 1.0f, 1e-6f);
    }
    Coord3D normal;
    // EXPECT_FLOAT_EQ fails when either side is NaN, so the comparison also shows that the NaN
    // does not reach the height. Both calls may share one normal because only the heights are
    // compared.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FLOAT_EQ(heightAndNormalAt(map.get(), nan, 17.0f, &normal),
                    heightAndNormalAt(map.get(), 0.0f, 17.0f, &normal))
        << "a NaN coordinate (a damaged save's) counts as 0";
    // A null map gives height 0 and still fills in the upright normal.
    EXPECT_EQ(heightAndNormalAt(nullptr, 1.0f, 1.0f, &normal), 0.0f);
    EXPECT_EQ(normal, (Coord3D{0.0f, 0.0f, 1.0f}));
}

// The ramp rises by 8 per column and is the same in every row, so the slope along x is known
// exactly and the slope along y has to be 0. The largest sample is 8 x 7 = 56, which fits a byte.
TEST(WorldHeightMapTest, NormalComesFromCentralDifferences)
{
    MapReadScope scope;
    std::vector<uint8_t> ramp(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ramp[static_cast<std::size_t>(y * 8 + x)] = static_cast<uint8_t>(8 * x);
    MapWriter writer;
    writer.setHeights(8, 8, 1, ramp);
    const auto map = readMap(writer.write());
    // World (23, 27) divides to (2.3, 2.7), and the border of 1 makes it array (3.3, 3.7). The
    // height is then 24 + 8 x 0.3 = 26.4 steps, or 16.5 after the factor 0.625.
    Coord3D normal;
    // Array cell (3, 3), 8 per sample along x: slope 16 over two samples → (-512, 0, 1024).
    EXPECT_FLOAT_EQ(heightAndNormalAt(map.get(), 23.0f, 27.0f, &normal), (24.0f + 8.0f * 0.3f) * 0.625f);
    // Two cells span 20 world units, which is 20 / 0.625 = 32 height steps. The cross product of
    // (32, 0, 16) and (0, 32, 0) is (-512, 0, 1024), and its unit vector is about (-0.447, 0,
    // 0.894).
    EXPECT_NEAR(normal.x, -512.0f / std::sqrt(512.0f * 512.0f + 1024.0f * 1024.0f), 1e-6f);
    EXPECT_EQ(normal.y, 0.0f);
    EXPECT_NEAR(normal.z, 1024.0f / std::sqrt(512.0f * 512.0f + 1024.0f * 1024.0f), 1e-6f);
}

TEST(WorldHeightMapTest, SampleMapReadsBackWithItsObjectsTriggersAndStoredCliffs)
{
    MapReadScope scope;
    MapWriter writer = SampleMaps::ridgeLake();
    writer.setCliff(10, 10, true); // level ground: only the stored bit makes it a cliff
    const auto map = readMap(writer.write());
    ASSERT_FALSE(map->loadFailed()) << map->loadError();
    EXPECT_EQ(map->getXExtent(), 48);
    EXPECT_EQ(map->getBorderSize(), 4);
    // The boundary is the extent less the border on both sides: 48 - 2 x 4 = 40.
    ASSERT_EQ(map->getAllBoundaries().size(), 1u);
    EXPECT_EQ(map->getAllBoundaries()[0], (ICoord2D{40, 40}));

    EXPECT_TRUE(map->getCliffState(10, 10));
    EXPECT_TRUE(mapCliffStateAt(map.get(), 60.0f, 60.0f)); // array (10, 10)
    // A world position becomes a cell by dividing by 10 and adding the border of 4: x = 175 is
    // column 21, y = 300 is row 34 and y = 175 is row 21. The ridge stands at the first row and is
    // open at the second.
    EXPECT_FALSE(mapCliffStateAt(map.get(), 100.0f, 300.0f));
    EXPECT_TRUE(mapCliffStateAt(map.get(), 175.0f, 300.0f));  // the ridge's slope
    EXPECT_FALSE(mapCliffStateAt(map.get(), 175.0f, 175.0f)); // in its gap

    int waypoints = 0;
    // The read leaves the objects in a list reached through MapObject itself, not through the map,
    // so the check walks that chain.
    for (const MapObject* object = MapObject::getFirstMapObject(); object != nullptr; object = object->getNext())
        waypoints += object->isWaypoint() ? 1 : 0;
    EXPECT_EQ(waypoints, 6); // four linked, two start spots
    const MapObject* first = MapObject::getFirstMapObject();
    EXPECT_EQ(first->getWaypointName(), "Alpha1");
    EXPECT_EQ(first->getWaypointID(), 1);

    // The triggers form a chain of their own in the same way. The water handle sets the lake apart
    // from the plain area "WestBank", which returns null.
    const PolygonTrigger* lake = PolygonTrigger::getFirstPolygonTrigger();
    ASSERT_NE(lake, nullptr);
    EXPECT_EQ(lake->getTriggerName(), "Lake");
    EXPECT_NE(lake->getWaterHandle(), nullptr);
    EXPECT_EQ(lake->getNext()->getTriggerName(), "WestBank");
    EXPECT_EQ(lake->getNext()->getWaterHandle(), nullptr);
}

// The ridge crosses the line at y = 300 and leaves a gap at y = 175, so the same height of 15 is
// blocked on one line and clear on the other. At 200 the line passes over any ground, since the
// highest possible sample is 255 x 0.625 = 159.375.
TEST(WorldHeightMapTest, LineOfSightOverTheRidgeAndThroughItsGap)
{
    MapReadScope scope;
    const auto map = readMap(SampleMaps::ridgeLake().write());
    const Coord3D west{100.0f, 300.0f, 15.0f};
    const Coord3D east{300.0f, 300.0f, 15.0f};
    EXPECT_FALSE(isLineOfSightClear(map.get(), west, east));
    EXPECT_TRUE(isLineOfSightClear(map.get(), {100.0f, 175.0f, 15.0f}, {300.0f, 175.0f, 15.0f}));
    EXPECT_TRUE(isLineOfSightClear(map.get(), {100.0f, 300.0f, 200.0f}, {300.0f, 300.0f, 200.0f}));
    // Both ends divide to column 18 and, with the border of 4, lie in array column 22. A line that
    // stays within one cell is clear even at height 0.
    EXPECT_TRUE(isLineOfSightClear(map.get(), {181.0f, 300.0f, 0.0f}, {189.0f, 300.0f, 0.0f})); // one cell
    // Without a map the answer is false, so a missing map reads as a blocked view.
    EXPECT_FALSE(isLineOfSightClear(nullptr, west, east));
}

// A map with hand-made chunks, for what the writer never writes.
struct RawMap {
    // Chunks land here in the order of the calls, and a test ends by handing out.finish() to
    // readMap. Tests also write to it directly for chunks that the helpers below do not cover.
    ChunkFileWriter out;
    // dataSize is the length the chunk announces and bytes is the number of samples that really
    // follow, so a test can make the two disagree. The border is written from version 3 on and the
    // boundaries from version 4 on; for older versions those arguments have no effect.
    void heights(uint16_t version, int32_t width, int32_t height, int32_t border, std::vector<ICoord2D> boundaries,
                 int32_t dataSize, int32_t bytes)
    {
        out.openChunk("HeightMapData", version);
        out.writeInt(width);
        out.writeInt(height);
        if (version >= 3)
            out.writeInt(border);
        if (version >= 4) {
            out.writeInt(static_cast<int32_t>(boundaries.size()));
            for (const ICoord2D& b : boundaries) {
                out.writeInt(b.x);
                out.writeInt(b.y);
            }
        }
        out.writeInt(dataSize);
        // Each sample holds its own index modulo 256, so a height read back tells which stored
        // sample it came from: in a 5 x 3 field, sample (2, 2) is 12.
        for (int32_t i = 0; i < bytes; ++i)
            out.writeByte(static_cast<uint8_t>(i));
        out.closeChunk();
    }
    // A class owns the tiles from first to first + count - 1: {4, 4, 2} covers tiles 4 to 7, a
    // square two tiles wide.
    struct Class {
        int32_t first, count, width;
        std::string name;
    };
    // The counts and the texture-class table that follow the cliff bits (no blended tiles, edge
    // classes or cliff infos).
    void tileTable(uint16_t version, std::vector<Class> classes, int32_t blended = 1, int32_t cliffInfos = 1,
                   std::optional<int32_t> classCount = std::nullopt)
    {
        out.writeInt(0);
        // A count of 1 goes with no stored entry, here and for the cliff infos, so 2 announces one
        // entry that never follows.
        out.writeInt(blended);
        // This count exists from version 5 on. Writing it for an older version would shift every
        // later field by four bytes.
        if (version >= 5)
            out.writeInt(cliffInfos);
        // classCount replaces only the announced number. The loop still writes the classes it was
        // given, so a test can announce too many or a negative number of them.
        out.writeInt(classCount.value_or(static_cast<int32_t>(classes.size())));
        for (const Class& c : classes) {
            out.writeInt(c.first);
            out.writeInt(c.count);
            out.writeInt(c.width);
            out.writeInt(-1);
            out.writeAsciiString(c.name);
        }
        out.writeInt(0);
        out.writeInt(0);
    }
    // A version 8 "BlendTileData" of `tiles` (one tile index per cell), no cliffs, then the table.
    void blendTiles(int32_t width, const std::vector<uint16_t>& tiles, std::vector<Class> classes, int32_t blended = 1,
                    int32_t cliffInfos = 1, std::optional<int32_t> classCount = std::nullopt)
    {
        // The number of tiles has to be a multiple of width, because the cliff rows are counted as
        // cells / width. For 4 cells of width 2 that is 2 rows of (2 + 7) / 8 = 1 byte.
        const int32_t cells = static_cast<int32_t>(tiles.size());
        out.openChunk("BlendTileData", 8);
        out.writeInt(cells);
        for (uint16_t tile : tiles)
            out.writeShort(tile);
        // Three more index arrays, one short per cell each, follow the tile indices; all their
        // entries are 0.
        for (int32_t i = 0; i < cells * 3; ++i)
            out.writeShort(0);
        for (int32_t i = 0; i < (width + 7) / 8 * (cells / width); ++i)
            out.writeByte(0);
        tileTable(8, std::move(classes), blended, cliffInfos, classCount);
        out.closeChunk();
    }
};

// Each case breaks one rule of the height chunk and expects a message that names the offending
// values. The oversized maps announce and store matching data, so the size alone can be the reason
// for the failure.
TEST(WorldHeightMapTest, DamagedHeightDataFailsTheLoadWithItsReason)
{
    MapReadScope scope;
    struct Case {
        const char* name;
        int32_t width, height, border;
        std::vector<ICoord2D> boundaries;
        int32_t dataSize;
        const char* reason;
    };
    // A 6 x 6 map with a border of 1 leaves 4 x 4, so the boundary 4 x 5 is one row too tall. In
    // the last case 15 bytes are both announced and stored, so the fault is the mismatch with 4 x
    // 4 = 16 and not a lack of bytes.
    const Case cases[] = {
        {"zero width", 0, 4, 0, {{4, 4}}, 0, "map size 0 x 4"},
        {"too wide", 4097, 1, 0, {{1, 1}}, 4097, "map size 4097 x 1 outside 1 .. 4096"},
        {"too tall", 1, 4097, 0, {{1, 1}}, 4097, "map size 1 x 4097"},
        {"negative border", 4, 4, -1, {{4, 4}}, 16, "border -1"},
        {"zero boundary", 4, 4, 0, {{0, 4}}, 16, "boundary 0 x 4"},
        {"negative boundary", 4, 4, 0, {{4, -2}}, 16, "boundary 4 x -2"},
        {"boundary beyond the map", 6, 6, 1, {{4, 5}}, 36, "boundary 4 x 5 is empty or larger"},
        {"no boundary", 4, 4, 0, {}, 16, "boundary count 0"},
        {"data size not width x height", 4, 4, 0, {{4, 4}}, 15, "height data size 15"},
    };
    for (const Case& c : cases) {
        RawMap raw;
        raw.heights(4, c.width, c.height, c.border, c.boundaries, c.dataSize, std::max(c.dataSize, 0));
        const auto map = readMap(raw.out.finish());
        EXPECT_TRUE(map->loadFailed()) << c.name;
        EXPECT_NE(map->loadError().find(c.reason), std::string::npos) << c.name << ": " << map->loadError();
    }
    // The limit is inclusive: the shape of the "too wide" case with one column fewer loads.
    RawMap widest;
    widest.heights(4, 4096, 1, 0, {{4096, 1}}, 4096, 4096);
    EXPECT_FALSE(readMap(widest.out.finish())->loadFailed());

    // A map one cell too wide and tall is refused from its header even with all of its height bytes
    // present, before its heights are read or any room is made for them.
    RawMap tooLarge;
    tooLarge.heights(4, 4097, 4097, 0, {{4097, 4097}}, 4097 * 4097, 4097 * 4097);
    const auto refused = readMap(tooLarge.out.finish());
    EXPECT_TRUE(refused->loadFailed());
    EXPECT_NE(refused->loadError().find("map size 4097 x 4097 outside 1 .. 4096"), std::string::npos)
        << refused->loadError();
    EXPECT_TRUE(refused->getHeights().empty());

    RawMap shortData;
    // The announced 16 suits a 4 x 4 map, but only 12 bytes follow, so the size also has to be
    // checked against what the chunk holds.
    shortData.heights(4, 4, 4, 0, {{4, 4}}, 16, 12);
    EXPECT_NE(readMap(shortData.out.finish())->loadError().find("height data size 16"), std::string::npos);

    RawMap twice;
    // Both chunks are valid on their own. Only the repetition fails, so a later chunk cannot
    // replace heights that were already read.
    twice.heights(4, 2, 2, 0, {{2, 2}}, 4, 4);
    twice.heights(4, 2, 2, 0, {{2, 2}}, 4, 4);
    EXPECT_EQ(readMap(twice.out.finish())->loadError(), "a second \"HeightMapData\" chunk");

    RawMap blendFirst;
    // This chunk stops after its cell count. The expected message is about the order, so the order
    // has to be checked before the contents are read.
    blendFirst.out.openChunk("BlendTileData", 8);
    blendFirst.out.writeInt(4);
    blendFirst.out.closeChunk();
    blendFirst.heights(4, 2, 2, 0, {{2, 2}}, 4, 4);
    EXPECT_EQ(readMap(blendFirst.out.finish())->loadError(), "\"BlendTileData\" before \"HeightMapData\"");

    EXPECT_EQ(readMap(RawMap().out.finish())->loadError(), "the map has no \"HeightMapData\" chunk");
}

// The read keeps the even columns and rows of a version 1 map: 5 x 3 becomes (5 + 1) / 2 = 3 by (3
// + 1) / 2 = 2. Heights and tile indices have to be thinned alike, or the terrain types would no
// longer match the ground below them.
TEST(WorldHeightMapTest, VersionOneKeepsEverySecondSampleAndComputesCliffs)
{
    MapReadScope scope;
    RawMap raw;
    // 5 x 3 stored samples 0, 1, 2 ...: the halved map is 3 x 2 of samples 0, 2, 4, 10, 12, 14.
    raw.heights(1, 5, 3, 0, {}, 15, 15);
    // An index divided by 4 is the tile number: 4 * 4 = 16 is tile 4, the first of "Kept", and 8 *
    // 4 = 32 is tile 8, the first of "Dropped". Stored cell 12 is column 2, row 2 and stays; cell
    // 13 is column 3 and goes.
    raw.out.openChunk("BlendTileData", 1);
    // This counts the stored cells, 5 x 3, not the 6 that remain.
    raw.out.writeInt(15);
    // Tile indices: stored cell 12 (kept as cell (1, 1)) is in the class "Kept", stored cell 13
    // (dropped) in "Dropped"; the blend indices are all 0.
    for (int i = 0; i < 15; ++i)
        raw.out.writeShort(i == 12 ? 4 * 4 : i == 13 ? 8 * 4 : 0);
    for (int i = 0; i < 15; ++i)
        raw.out.writeShort(0);
    // In version 1 the table follows the two index arrays directly, with no cliff bytes between
    // them, so the cliff bits have to be computed from the heights.
    raw.tileTable(1, {{0, 4, 2, "Base"}, {4, 4, 2, "Kept"}, {8, 4, 2, "Dropped"}});
    raw.out.closeChunk();
    // The definitions load into this collection, so it has to exist before loadDefinitions runs
    // and stay alive while the terrain types are used.
    TerrainTypeCollection types;
    ASSERT_EQ(loadDefinitions("Terrain Base\nEnd\nTerrain Kept\nEnd\nTerrain Dropped\nEnd\n"), "");
    const auto map = readMap(raw.out.finish());
    ASSERT_FALSE(map->loadFailed()) << map->loadError();
    ASSERT_EQ(map->getXExtent(), 3);
    ASSERT_EQ(map->getYExtent(), 2);
    EXPECT_EQ(map->getHeights(), (std::vector<uint8_t>{0, 2, 4, 10, 12, 14}));
    // The names are gathered row by row, so position 4 is cell (1, 1), the one expected to be
    // "Kept".
    std::vector<std::string> names;
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            names.push_back(map->getTerrainType(x, y)->getName().str());
    EXPECT_EQ(names, (std::vector<std::string>{"Base", "Base", "Base", "Base", "Kept", "Base"}));
    // Corners 0, 2, 10, 12 differ by 12 x 0.625 = 7.5: no cliff; 2, 4, 12, 14 likewise.
    EXPECT_TRUE(map->hasCliffBits());
    EXPECT_FALSE(map->getCliffState(0, 0));
}

// Version 7 writes the cliff bytes 00 04 and version 8 writes 00 00 04 00. Reading version 8 with
// one byte per row would take the second 00 for row 1 and lose the cliff.
TEST(WorldHeightMapTest, VersionSevenCliffRowsAreOneByteShorter)
{
    MapReadScope scope;
    // Width 9: version 7 stores (9 + 1) / 8 = 1 byte per row, version 8 stores 2.
    for (const uint16_t version : {uint16_t(7), uint16_t(8)}) {
        RawMap raw;
        raw.heights(4, 9, 2, 0, {{9, 2}}, 18, 18);
        raw.out.openChunk("BlendTileData", version);
        raw.out.writeInt(18);
        for (int i = 0; i < 18 * 4; ++i)
            raw.out.writeShort(0);
        const int rowBytes = version == 7 ? 1 : 2;
        // 0x04 is bit 2, counted from the lowest, in the first byte of row 1, which makes it cell
        // (2, 1). Row 0 stays clear so that a mix-up of the rows shows.
        for (int row = 0; row < 2; ++row)
            for (int b = 0; b < rowBytes; ++b)
                raw.out.writeByte(row == 1 && b == 0 ? 0x04 : 0x00);
        raw.tileTable(version, {});
        raw.out.closeChunk();
        const auto map = readMap(raw.out.finish());
        ASSERT_FALSE(map->loadFailed()) << map->loadError();
        EXPECT_TRUE(map->getCliffState(2, 1)) << version;
        EXPECT_FALSE(map->getCliffState(2, 0)) << version;
    }
}

TEST(WorldHeightMapTest, ObjectsOutsideTheHeightRangeAreSkippedAndFlagsFollowPropertyTypes)
{
    MapReadScope scope;
    MapWriter writer = SampleMaps::flat64();
    // A z of 1593.75 is still kept, while 0.01 more is dropped. The angle of 7 is more than a full
    // turn and comes back as 7 - 2 pi, about 0.717.
    writer.addObject({"Kept", {1.0f, 2.0f, 1593.75f}, 7.0f, 0, {}});
    writer.addObject({"TooHigh", {1.0f, 2.0f, 1593.76f}, 0.0f, 0, {}});
    writer.addObject({"TooLow", {1.0f, 2.0f, -1000.01f}, 0.0f, 0, {}});
    // A property sets its flag only when it has the expected type. The waypoint ID as a string and
    // the light height as an integer leave the flags at 0; the light height as a real and the
    // scorch type as an integer set theirs.
    writer.addObject({"StringWaypoint", {}, 0.0f, 0, {ChunkDictionaryEntry::string("waypointID", "1")}});
    writer.addObject({"IntLight", {}, 0.0f, 0, {ChunkDictionaryEntry::integer("lightHeightAboveTerrain", 5)}});
    writer.addObject({"RealLight", {}, 0.0f, 0, {ChunkDictionaryEntry::real("lightHeightAboveTerrain", 5.0f)}});
    writer.addObject({"Scorch", {}, 0.0f, 0, {ChunkDictionaryEntry::integer("scorchType", 2)}});
    const auto map = readMap(writer.write());
    ASSERT_FALSE(map->loadFailed()) << map->loadError();
    std::vector<std::string> names;
    std::vector<uint32_t> flags;
    for (const MapObject* object = MapObject::getFirstMapObject(); object != nullptr; object = object->getNext()) {
        names.push_back(object->getName().str());
        flags.push_back(object->getRuntimeFlags());
    }
    // The remaining objects keep the order of the file, and the two skipped ones do not fail the
    // load.
    EXPECT_EQ(names, (std::vector<std::string>{"Kept", "StringWaypoint", "IntLight", "RealLight", "Scorch"}));
    EXPECT_EQ(flags, (std::vector<uint32_t>{0, 0, 0, MapObject::FLAG_LIGHT, MapObject::FLAG_SCORCH}));
    EXPECT_NEAR(MapObject::getFirstMapObject()->getAngle(), 7.0f - TWO_PI, 1e-6f);
}

TEST(WorldHeightMapTest, AVersionOneObjectGetsTheDefaultPropertiesAndNoHeight)
{
    MapReadScope scope;
    RawMap raw;
    raw.heights(4, 2, 2, 0, {{2, 2}}, 4, 4);
    raw.out.openChunk("ObjectsList", 1);
    // The object is a chunk inside the list chunk, so it has to be closed first. Its data ends
    // with the name and no properties follow, so those checked below have to come from the reader.
    raw.out.openChunk("Object", 1);
    // The 99 stands in the place of z, to show that the value is passed over and the height stays
    // 0.
    for (float v : {5.0f, 6.0f, 99.0f, 0.0f})
        raw.out.writeReal(v);
    raw.out.writeInt(0);
    raw.out.writeAsciiString("Old");
    raw.out.closeChunk();
    raw.out.closeChunk();
    const auto map = readMap(raw.out.finish());
    ASSERT_FALSE(map->loadFailed()) << map->loadError();
    const MapObject* object = MapObject::getFirstMapObject();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getLocation()->z, 0.0f); // z is not taken before version 3
    EXPECT_EQ(object->getProperties()->getInt(scope.key("objectInitialHealth")), 100);
    EXPECT_TRUE(object->getProperties()->getBool(scope.key("objectPowered")));
}

} // namespace

namespace {

// The time of day of every "GlobalLighting" version reaches the global data with the map read,
// before any map object is created; a value outside 1..4 leaves it as it was.
TEST(WorldHeightMapTest, GlobalLightingSetsTheTimeOfDay)
{
    MapReadScope scope;
    GlobalData global;
    // The global pointer is borrowed for a local object and put back at the end. The checks in
    // between are EXPECTs because a failing ASSERT would return early and leave the pointer on a
    // dead object.
    GlobalData* previous = TheWritableGlobalData;
    TheWritableGlobalData = &global;
    for (const uint16_t version : {uint16_t(1), uint16_t(2), uint16_t(3)}) {
        // The reset makes each version prove itself; otherwise the afternoon set by the previous
        // pass would satisfy the check.
        global.timeOfDay = TIME_OF_DAY_MORNING;
        MapWriter writer = SampleMaps::flat64();
        writer.setGlobalLighting(version, TIME_OF_DAY_AFTERNOON);
        EXPECT_FALSE(readMap(writer.write())->loadFailed());
        EXPECT_EQ(global.timeOfDay, TIME_OF_DAY_AFTERNOON) << version;
    }
    MapWriter odd = SampleMaps::flat64();
    // There is no reset before this read, so the afternoon left by the loop has to survive the
    // value 99. The load itself still succeeds.
    odd.setGlobalLighting(3, 99);
    EXPECT_FALSE(readMap(odd.write())->loadFailed());
    EXPECT_EQ(global.timeOfDay, TIME_OF_DAY_AFTERNOON);
    TheWritableGlobalData = previous;
}

// The sample data's maps are what the writer makes now (scripts/write-sample-maps.sh rewrites them).
TEST(SampleMapsTest, SampleDataMapsAreUpToDate)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    // This has to be an ASSERT, because building a std::string from a null pointer is undefined.
    ASSERT_NE(source, nullptr);
    // The file is read in binary mode so that line ends are compared as stored. A file that cannot
    // be opened gives an empty string and shows up as a difference.
    const auto stored = [source](const std::string& path) {
        std::ifstream file(std::string(source) + "/SampleData/" + path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    };
    // The first name selects the map in SampleMaps; the second is both its folder and its file
    // name, so "ridge-lake" is compared with Maps/RidgeLake/RidgeLake.map.
    const std::pair<const char*, const char*> maps[] = {{"flat64", "Flat64"},
                                                        {"ridge-lake", "RidgeLake"},
                                                        {"two-sides", "TwoSides"},
                                                        {"script-demo", "ScriptDemo"},
                                                        {"duel", "Duel"},
                                                        {"quad", "Quad"},
                                                        {"training01", "Training01"},
                                                        {"training02", "Training02"}};
    for (const auto& [name, folder] : maps)
        EXPECT_EQ(stored(std::string("Maps/") + folder + "/" + folder + ".map"), SampleMaps::sampleMap(name).write())
            << name;
    EXPECT_EQ(stored("Data/Scripts/SkirmishScripts.scb"), SampleMaps::skirmishScripts());
    EXPECT_EQ(stored("Data/Scripts/MultiplayerScripts.scb"), SampleMaps::multiplayerScripts());
}

} // namespace

namespace {

using namespace Tests;

// Two texture classes: "GrassLight" names a terrain type that restricts construction, "Sand" names
// none and falls back to the default terrain.
TEST(WorldHeightMapTest, TextureClassesGiveEachCellItsTerrainType)
{
    MapReadScope scope;
    TerrainTypeCollection types;
    ASSERT_EQ(loadDefinitions("Terrain DefaultTerrain\n  Class = SAND\nEnd\n"
                              "Terrain GrassLight\n  RestrictConstruction = Yes\nEnd\n"),
              "");
    MapWriter writer;
    writer.setHeights(10, 8, 1, std::vector<uint8_t>(80, 20));
    writer.addTextureClass("GrassLight");
    // The end of the range is exclusive: "Sand" takes columns 6 to 9 in rows 0 to 7, and the other
    // cells keep the first class, "GrassLight".
    writer.setTextureClass(writer.addTextureClass("Sand"), 6, 0, 10, 8);
    const auto map = readMap(writer.write());
    ASSERT_FALSE(map->loadFailed()) << map->loadError();
    ASSERT_EQ(map->getTextureClasses().size(), 2u);
    EXPECT_EQ(map->getTextureClasses()[1].name, "Sand");
    const TerrainType* grass = types.findTerrain("GrassLight");
    const TerrainType* fallback = types.findTerrain("DefaultTerrain");
    EXPECT_EQ(map->getTerrainType(0, 0), grass);
    EXPECT_EQ(map->getTerrainType(5, 7), grass);
    EXPECT_EQ(map->getTerrainType(6, 0), fallback);
    EXPECT_EQ(map->getTerrainType(9, 7), fallback);
    EXPECT_EQ(map->getTerrainType(10, 0), fallback); // outside
    // Columns 0 to 5 in all 8 rows are restricted, which makes 48 cells with the border cells
    // included.
    EXPECT_EQ(map->countRestrictedCells(), 6 * 8);
}

// Counts and tile indices from the file are bounded before use: a count over its limit fails the
// load with its reason, a class outside the tile table is empty, and an invalid tile index is tile 0.
TEST(WorldHeightMapTest, TextureClassTableIsBoundedBeforeUse)
{
    MapReadScope scope;
    TerrainTypeCollection types;
    ASSERT_EQ(loadDefinitions("Terrain DefaultTerrain\nEnd\nTerrain First\nEnd\nTerrain Far\nEnd\n"), "");
    // Divided by 4 these are tile 0, tile 1,000, an invalid index and tile 1,023, the last tile of
    // the table.
    const std::vector<uint16_t> tiles = {0, 4 * 1000, 0xFFFF, 4 * 1023 + 3};
    struct Case {
        const char* name;
        int32_t blended, cliffInfos;
        std::optional<int32_t> classCount;
        const char* reason;
    };
    // The first three counts are one above their limits. The case with 3 classes is within the
    // limit but announces one more than the two that are stored.
    const Case cases[] = {
        {"blended", 16193, 1, std::nullopt, "blended tile count 16193 above 16192"},
        {"cliff infos", 1, 32385, std::nullopt, "cliff info count 32385 above 32384"},
        {"too many classes", 1, 1, 257, "texture class count 257 outside 0 .. 256"},
        {"negative classes", 1, 1, -2, "texture class count -2"},
        {"more classes than bytes", 1, 1, 3, "texture class count 3"},
        // Read past the classes by the logic too, so no map starts that only the renderer refuses.
        {"a blended tile announced, none stored", 2, 1, std::nullopt, "damaged chunk data in \"BlendTileData\""},
        {"a cliff info announced, none stored", 1, 2, std::nullopt, "damaged chunk data in \"BlendTileData\""},
    };
    for (const Case& c : cases) {
        RawMap raw;
        raw.heights(4, 2, 2, 0, {{2, 2}}, 4, 4);
        raw.blendTiles(2, tiles, {{0, 4, 2, "First"}, {1000, 30, 2, "Far"}}, c.blended, c.cliffInfos, c.classCount);
        const auto map = readMap(raw.out.finish());
        EXPECT_TRUE(map->loadFailed()) << c.name;
        EXPECT_NE(map->loadError().find(c.reason), std::string::npos) << c.name << ": " << map->loadError();
    }
    RawMap raw;
    raw.heights(4, 2, 2, 0, {{2, 2}}, 4, 4);
    // "Far" reaches past tile 1,023 and is emptied; a second class of tile 0 loses to the first.
    raw.blendTiles(2, tiles, {{0, 4, 2, "First"}, {1000, 30, 2, "Far"}, {0, 1, 1, "Far"}});
    const auto map = readMap(raw.out.finish());
    ASSERT_FALSE(map->loadFailed()) << map->loadError();
    // The class is emptied but keeps its place in the list. Had it only been cut at the end of the
    // table, tiles 1,000 and 1,023 would still belong to it instead of falling back to the default
    // terrain.
    EXPECT_EQ(map->getTextureClasses()[1].tileCount, 0);
    const TerrainType* first = types.findTerrain("First");
    EXPECT_EQ(map->getTerrainType(0, 0), first);
    EXPECT_EQ(map->getTerrainType(1, 0), types.findTerrain("DefaultTerrain")); // tile 1,000: no class
    EXPECT_EQ(map->getTerrainType(0, 1), first);                               // 0xFFFF reads as tile 0
    EXPECT_EQ(map->getTerrainType(1, 1), types.findTerrain("DefaultTerrain")); // tile 1,023
}

} // namespace
