/*
 * Checks what a cache refresh derives from a map's header: player count, display name, extent,
 * positions and file facts. The tests write maps with known contents, call `refresh` and look the
 * entries up by key, so the expected numbers follow from the `TestMap` fields. The checksum and
 * damage tests bypass the cache and call the free functions on bytes or files directly.
 */
#include "Tests/GameEngine/Common/MapCache/MapCacheTestSupport.h"

namespace {

using namespace Tests;

class MapCacheHeaderTest : public MapCacheWorld {};

TEST_F(MapCacheHeaderTest, EntriesFromTheHeader)
{
    struct Case {
        const char* name;
        const char* folder; // the map's folder and base name
        TestMap map;
        bool taken;
        int32_t players;
        const char16_t* displayName;
        std::size_t waypoints; // the camera and the start waypoints copied
    };
    // Players are counted from start 1 up to the first gap, so starts 1 and 3 give 1 player and,
    // with the camera, 2 waypoints. With no start the count is still 1. The " (n)" suffix appears
    // from 2 players on. A width of 10 with border 5 leaves 10 - 2 * 5 = 0 playable cells, which
    // refuses the map. The limit of 1,024 boundaries is inclusive.
    const Case cases[] = {
        {"starts 1 and 3", "Gap", TestMap{.starts = {1, 3}}, true, 1, u"Gap.map", 2},
        {"no start", "None", TestMap{.starts = {}}, true, 1, u"None.map", 1},
        {"four starts, no name", "Big Valley", TestMap{.starts = {1, 2, 3, 4}}, true, 4, u"Big Valley.map (4)", 5},
        {"named map", "Named", TestMap{.mapName = "MAP:Named"}, true, 2, u"MAP:Named (2)", 3},
        {"width 10, border 5", "Narrow", TestMap{.width = 10, .border = 5}, false, 0, u"", 0},
        {"height 10, border 5", "Flat", TestMap{.height = 10, .border = 5}, false, 0, u"", 0},
        {"1,024 boundaries", "Fenced", TestMap{.boundaries = 1024}, true, 2, u"Fenced.map (2)", 3},
        {"1,025 boundaries", "Overfenced", TestMap{.boundaries = 1025}, false, 0, u"", 0},
    };
    for (const Case& c : cases)
        writeUserMap(std::string(c.folder) + "/" + c.folder + ".map", c.map);
    MapCache cache;
    // One refresh meets all eight maps, so a refused map must neither throw nor keep the others
    // out.
    EXPECT_NO_THROW(cache.refresh());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = c.folder;
        const MapCacheEntry* entry = cache.entryForPath(userKey(base + "\\" + base + ".map"));
        // A mismatch ends the test here, before a null entry could be read below.
        ASSERT_EQ(entry != nullptr, c.taken);
        if (entry == nullptr)
            continue;
        EXPECT_EQ(entry->numPlayers, c.players);
        EXPECT_EQ(entry->isMultiplayer, c.players >= 2);
        EXPECT_EQ(std::u16string(entry->displayName.str()), c.displayName);
        EXPECT_EQ(entry->waypoints.size(), c.waypoints);
    }
}

TEST_F(MapCacheHeaderTest, PositionsExtentAndFileFacts)
{
    const std::string path = writeUserMap("Oil/Oil.map", TestMap{.width = 30,
                                                                 .height = 24,
                                                                 .border = 3,
                                                                 .mapName = "MAP:Oil",
                                                                 .types = {"Derrick", "Crates", "Unknown", "Crates"}});
    MapCache cache;
    cache.refresh();
    const MapCacheEntry* entry = cache.entryForPath(userKey("Oil\\Oil.map"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->extent.lo, (Coord3D{0, 0, 0}));
    // The border comes off both sides and a cell is 10 units: (30 - 2 * 3) * 10 = 240, (24 - 2 *
    // 3) * 10 = 180.
    EXPECT_EQ(entry->extent.hi, (Coord3D{240, 180, 0}));
    // Objects stand 10 apart in list order: Derrick 110, Crates 120, Unknown 130, Crates 140. The
    // undefined type adds no position and does not stop the rest.
    EXPECT_EQ(entry->techPositions, (std::vector<Coord3D>{{110.0f, 30.5f, 0.0f}}));
    EXPECT_EQ(entry->supplyPositions, (std::vector<Coord3D>{{120.0f, 30.5f, 0.0f}, {140.0f, 30.5f, 0.0f}}));
    EXPECT_EQ(entry->waypoints.at("InitialCameraPosition"), (Coord3D{50.5f, 60.25f, 0.0f}));
    EXPECT_EQ(entry->waypoints.at("Player_2_Start"), (Coord3D{20.0f, 20.0f, 0.0f}));
    EXPECT_STREQ(entry->nameLookupTag.str(), "MAP:Oil");
    EXPECT_EQ(entry->fileSize, std::filesystem::file_size(path));
    EXPECT_EQ(entry->fileCRC, mapBytesChecksum(fileBytes(path)));
    FileInfo info;
    ASSERT_TRUE(TheFileSystem->getFileInfo(path, info));
    EXPECT_EQ(entry->timestampLo, static_cast<int32_t>(info.timestampLow));
    EXPECT_EQ(entry->timestampHi, static_cast<int32_t>(info.timestampHigh));
}

TEST_F(MapCacheHeaderTest, Checksums)
{
    // Doubling the running value and adding the next byte gives 97, then 97 * 2 + 98 = 292, then
    // 292 * 2 + 99 = 683 = 0x2AB.
    EXPECT_EQ(mapBytesChecksum("abc"), 0x000002ABu);
    EXPECT_EQ(mapBytesChecksum(""), 0u);
    root.writeFile("abc.bin", "abc");
    root.writeFile("empty.bin", "");
    EXPECT_EQ(mapFileChecksum("abc.bin"), 0x000002ABu);
    EXPECT_EQ(mapFileChecksum("empty.bin"), 0u);
    EXPECT_EQ(mapFileChecksum("missing.bin"), 0u);
    // Across the 4,096-byte blocks the value runs on.
    const std::string big(10000, '\x9C');
    // 10,000 bytes make two full blocks and a last one of 1,808.
    root.writeFile("big.bin", big);
    EXPECT_EQ(mapFileChecksum("big.bin"), mapBytesChecksum(big));
}

TEST_F(MapCacheHeaderTest, DamagedFilesAreLeftOut)
{
    MapHeader header;
    EXPECT_FALSE(readMapHeaderBytes("", header));
    EXPECT_FALSE(readMapHeaderBytes("CkMp\1\0\0\0", header));
    std::string cut = testMapBytes({});
    cut.resize(cut.size() / 2);
    EXPECT_FALSE(readMapHeaderBytes(cut, header));
    // The same map uncut is accepted, so the refusal above comes from the cut.
    EXPECT_TRUE(readMapHeaderBytes(testMapBytes({}), header));
    // The header keeps the full width, border included.
    EXPECT_EQ(header.width, 20);
}

} // namespace
