/*
 * Checks the text file of the map cache in both directions: the exact text written for known
 * entries, what the reader accepts, clamps or skips, and how a damaged file is rebuilt. Blocks are
 * read through the definition block table and land in the live MapCache, so a test creates its
 * cache first and calls read afterwards. Lookups ignore case, and keys are written with characters
 * such as the backslash escaped. The last test runs the build mode on copies of the sample maps
 * and compares the result with the committed file.
 */
#include "Tests/GameEngine/Common/MapCache/MapCacheTestSupport.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/Thing/ThingFactory.h"

#include <algorithm>
#include <cstdlib>

namespace {

using namespace Tests;

class MapCacheFileTest : public MapCacheWorld {
protected:
    // Reads a cache file text through the definition block table.
    static std::string read(const std::string& text)
    {
        // No cache is passed in: the blocks go to the MapCache that exists at the time, or to the
        // newest one if there are several. An empty result means that no definition error
        // occurred.
        return loadDefinitions(text, INI_LOAD_NORMAL, "Maps\\MapCache.ini");
    }
};

TEST_F(MapCacheFileTest, KeysAreEscapedAndTheFileHasItsExactForm)
{
    MapCache cache;
    MapCacheEntry entry;
    entry.numPlayers = 2;
    entry.isMultiplayer = true;
    entry.isOfficial = true;
    // This is above the signed 32-bit maximum of 2147483647, so the size has to be stored and
    // printed as unsigned. The low timestamp below is negative to show the opposite for that
    // field.
    entry.fileSize = 4000000000u;
    entry.fileCRC = 77;
    entry.timestampLo = -5;
    entry.timestampHi = 30000000;
    entry.extent.hi = Coord3D{1000, 2000.5f, 0};
    entry.nameLookupTag = AsciiString("MAP:Big Valley");
    // Two decimals are written, so 1.234 becomes 1.23. The waypoints come out sorted by name, with
    // the camera first although it is added second.
    entry.waypoints["Player_1_Start"] = Coord3D{1.234f, 5, 0};
    entry.waypoints["InitialCameraPosition"] = Coord3D{-3, 0, 0};
    entry.techPositions = {Coord3D{7, 8, 0}};
    entry.supplyPositions = {Coord3D{9, 10, 0}, Coord3D{11, 12, 0}};
    cache.store("Maps\\Big Valley\\Big Valley.map", entry);
    cache.store("Maps\\Zed\\Zed.map", MapCacheEntry{});
    cache.store(userKey("Mine\\Mine.map"), MapCacheEntry{}); // not below "Maps"

    // The key is put in lower case and escaped by character code: a backslash becomes _5C, a space
    // _20 and a dot _2E. The lookup tag is escaped too but keeps its case. An entry without
    // positions has no lines for them, while an empty tag still gets its line.
    EXPECT_EQ(cache.fileText("Maps", "Maps\\MapCache.ini"),
              "; FILE: Maps\\MapCache.ini /////////////////////////////////////////////////////////////\r\n"
              "; This INI file is auto-generated - do not modify\r\n"
              "; /////////////////////////////////////////////////////////////////////////////\r\n"
              "\r\n"
              "MapCache maps_5Cbig_20valley_5Cbig_20valley_2Emap\r\n"
              "  fileSize = 4000000000\r\n"
              "  fileCRC = 77\r\n"
              "  timestampLo = -5\r\n"
              "  timestampHi = 30000000\r\n"
              "  isOfficial = yes\r\n"
              "  isMultiplayer = yes\r\n"
              "  numPlayers = 2\r\n"
              "  extentMin = X:0.00 Y:0.00 Z:0.00\r\n"
              "  extentMax = X:1000.00 Y:2000.50 Z:0.00\r\n"
              "  nameLookupTag = MAP_3ABig_20Valley\r\n"
              "  InitialCameraPosition = X:-3.00 Y:0.00 Z:0.00\r\n"
              "  Player_1_Start = X:1.23 Y:5.00 Z:0.00\r\n"
              "  techPosition = X:7.00 Y:8.00 Z:0.00\r\n"
              "  supplyPosition = X:9.00 Y:10.00 Z:0.00\r\n"
              "  supplyPosition = X:11.00 Y:12.00 Z:0.00\r\n"
              "END\r\n"
              "\r\n"
              "\r\n"
              "MapCache maps_5Czed_5Czed_2Emap\r\n"
              "  fileSize = 0\r\n"
              "  fileCRC = 0\r\n"
              "  timestampLo = 0\r\n"
              "  timestampHi = 0\r\n"
              "  isOfficial = no\r\n"
              "  isMultiplayer = no\r\n"
              "  numPlayers = 0\r\n"
              "  extentMin = X:0.00 Y:0.00 Z:0.00\r\n"
              "  extentMax = X:0.00 Y:0.00 Z:0.00\r\n"
              "  nameLookupTag = \r\n"
              "END\r\n"
              "\r\n");
}

TEST_F(MapCacheFileTest, BlocksAreReadBoundedAndOnlyBelowAMapFolder)
{
    MapCache cache;
    // Three of the six blocks are kept. The path that climbs out with "..", the absolute path and
    // the one that turns absolute once _2F is decoded are skipped without an error. An escape may
    // use lower-case hex digits, as _5c shows.
    ASSERT_EQ(read("MapCache maps_5Ctwo_20rivers_5cTwo_20Rivers.map\n"
                   "  isMultiplayer = yes\n  numPlayers = 12\n  fileCRC = 1234\n"
                   "  extentMax = X:100 Y:200 Z:0\n"
                   "  Player_1_Start = X:1 Y:2 Z:3\n  Player_8_Start = X:4 Y:5 Z:6\n"
                   "  supplyPosition = X:10 Y:10 Z:0\n  supplyPosition = X:20 Y:20 Z:0\n"
                   "END\n"
                   "MapCache maps\\solo\\Solo.map\n  numPlayers = -3\n  displayName = H_00i_00\nEnd\n"
                   "MapCache maps\\..\\..\\x.map\n  numPlayers = 2\nEnd\n"
                   "MapCache /etc/x.map\n  numPlayers = 2\nEnd\n"
                   "MapCache _2Fetc_2Fy.map\n  numPlayers = 2\nEnd\n"
                   "MapCache maps\\tag\\tag.map\n  numPlayers = 3\n  nameLookupTag = MAP_3ATag\nEnd\n"),
              "");
    EXPECT_EQ(cache.size(), 3u);
    const MapCacheEntry* rivers = cache.entryForPath("MAPS\\TWO RIVERS\\TWO RIVERS.MAP");
    ASSERT_NE(rivers, nullptr);
    // Without a stored name, the display name is built from the file name in the block's own
    // spelling and the player count, which is cut from 12 to 8.
    EXPECT_EQ(std::u16string(rivers->displayName.str()), u"Two Rivers.map (8)");
    EXPECT_EQ(rivers->numPlayers, 8);
    EXPECT_EQ(rivers->fileCRC, 1234u);
    EXPECT_STREQ(rivers->fileName.str(), "maps\\two rivers\\two rivers.map");
    // The starts follow the player count, not the block: only two of the eight are given there.
    // The camera is present as well, at the origin.
    EXPECT_EQ(rivers->waypoints.size(), 9u); // the camera and eight starts
    EXPECT_EQ(rivers->waypoints.at("Player_8_Start"), (Coord3D{4, 5, 6}));
    EXPECT_EQ(rivers->waypoints.at("InitialCameraPosition"), (Coord3D{0, 0, 0}));
    EXPECT_EQ(rivers->supplyPositions.size(), 2u);

    const MapCacheEntry* solo = cache.entryForPath("maps\\solo\\solo.map");
    ASSERT_NE(solo, nullptr);
    // The display name is escaped as 16-bit characters with the low byte first, so H_00i_00 is
    // "Hi". Below, the player count of -3 is raised to 1.
    EXPECT_EQ(std::u16string(solo->displayName.str()), u"Hi");
    EXPECT_EQ(solo->numPlayers, 1);
    // Without a string table a label stands for its text.
    const MapCacheEntry* tagged = cache.entryForPath("maps\\tag\\tag.map");
    ASSERT_NE(tagged, nullptr);
    EXPECT_EQ(std::u16string(tagged->displayName.str()), u"MAP:Tag (3)");
    EXPECT_STREQ(tagged->nameLookupTag.str(), "MAP:Tag");

    // An unknown field is a definition error.
    EXPECT_NE(read("MapCache maps\\a\\a.map\n  bogus = 1\nEnd\n"), "");
}

TEST_F(MapCacheFileTest, ADamagedUserFileIsRebuiltAndAMissingSystemFileChangesNothing)
{
    writeUserMap("Desert/Desert.map");
    MapCache cache;
    EXPECT_NO_THROW(cache.refresh()); // no "Maps\MapCache.ini" at all
    ASSERT_EQ(cache.size(), 1u);
    const std::string userFile = userDisk(MapCache::CacheFileName);
    const std::string good = fileBytes(userFile);

    // This entry exists in memory only. Its absence after the refresh shows that the damaged file
    // discards everything, not just the user maps.
    cache.store("Maps\\Sys\\Sys.map", MapCacheEntry{});
    // The temporary stream is closed at the end of this statement, so the whole text is on disk
    // before the refresh reads it. The unknown field is what makes the file a definition error.
    std::ofstream(userFile, std::ios::binary) << "MapCache x\r\n  bogus = 1\r\nEND\r\n";
    cache.refresh();
    EXPECT_EQ(cache.entryForPath("maps\\sys\\sys.map"), nullptr); // the whole cache was emptied
    EXPECT_NE(cache.entryForPath(userKey("Desert\\Desert.map")), nullptr);
    EXPECT_EQ(fileBytes(userFile), good);
}

TEST_F(MapCacheFileTest, WrittenEntriesReadBackEqual)
{
    writeUserMap("desert/desert.map", TestMap{.mapName = "", .types = {"Derrick", "Crates"}});
    writeUserMap("solo/solo.map", TestMap{.starts = {1}});
    MapCache cache;
    cache.refresh();
    ASSERT_EQ(cache.size(), 2u);
    const std::string bytes = fileBytes(userDisk(MapCache::CacheFileName));
    // A native path, '/' throughout, in the file's head line and in its keys.
    EXPECT_NE(bytes.find("; FILE: " + userMaps() + "/MapCache.ini "), std::string::npos) << bytes;
    EXPECT_EQ(bytes.find("_5C"), std::string::npos) << "no backslash in a key\n" << bytes;
    // The entries are copied here so that they can be compared with those of the second cache.
    const std::map<std::string, MapCacheEntry> written = cache.entries();

    MapCache again; // the reader of the blocks now
    ASSERT_EQ(read(bytes), "");
    EXPECT_EQ(again.entries(), written);
    // Writing the entries that were read gives the same bytes again, so no value changes on the
    // way through the text.
    EXPECT_EQ(again.fileText(userMaps(), userMaps() + "/" + MapCache::CacheFileName), bytes);
}

TEST_F(MapCacheFileTest, DefaultAndValidMaps)
{
    // The maps are created out of order to show that the default is the first by key. "a" has a
    // single start and serves as the single player default; "b" is the first with more than one.
    writeUserMap("b/b.map", TestMap{.starts = {1, 2}});
    writeUserMap("a/a.map", TestMap{.starts = {1}});
    writeUserMap("c/c.map", TestMap{.starts = {1, 2, 3}});
    // With no cache in existence the default is empty and no map is valid.
    EXPECT_EQ(getDefaultMap(true), AsciiString());
    EXPECT_FALSE(isValidMap(userKey("b\\b.map"), true));
    MapCache cache;
    EXPECT_STREQ(getDefaultMap(true).str(), userKey("b\\b.map").c_str());
    EXPECT_STREQ(getDefaultMap(false).str(), userKey("a\\a.map").c_str());
    // The case of the path does not matter, but the kind does: the same map is refused when a
    // single player map is asked for.
    EXPECT_TRUE(isValidMap(userKey("B\\B.MAP"), true));
    EXPECT_FALSE(isValidMap(userKey("b\\b.map"), false));
    EXPECT_FALSE(isValidMap("", true));
    EXPECT_FALSE(isValidMap("", false));
    EXPECT_TRUE(isUserMap(userKey("b\\b.map")));
    EXPECT_FALSE(isUserMap("maps\\b\\b.map"));
    EXPECT_STREQ(getMapDir().str(), "Maps");
    EXPECT_STREQ(getMapExtension().str(), "map");
}

// The build mode writes "Maps\MapCache.ini" of the system maps, equal to the committed sample file.
TEST_F(MapCacheFileTest, TheBuildModeWritesTheCommittedSampleFile)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    const std::filesystem::path sample =
        std::filesystem::path(source != nullptr ? source : ".") / "SampleData" / "Maps";
    for (const auto& item : std::filesystem::recursive_directory_iterator(sample)) {
        // Only the maps are copied. The committed MapCache.ini stays behind, so the file compared
        // below has to come from the build.
        if (item.path().extension() != ".map")
            continue;
        const std::filesystem::path target =
            root.path() + "/Maps/" + std::filesystem::relative(item.path(), sample).string();
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(item.path(), target);
    }
    // The program builds the file with its object types read: the maps' tech buildings (the
    // derricks) are listed by their kind.
    ThingFactory things;
    ThingFactory* const previousThings = TheThingFactory;
    TheThingFactory = &things;
    // The destructor puts the old factory back even when a failed ASSERT leaves the test early. It
    // is declared after the local factory and so runs before that one is destroyed.
    struct Restore {
        ThingFactory* previous;
        ~Restore() { TheThingFactory = previous; }
    } restore{previousThings};
    // The object type has to be known before the build, since its TECH_BUILDING kind is what lists
    // the derricks as tech positions.
    ASSERT_EQ(loadDefinitionText(definitionBlockTable(),
                                 "Object SampleDerrick\n  KindOf = STRUCTURE TECH_BUILDING\nEnd\n", nullptr,
                                 INI_LOAD_NORMAL, "Object.ini"),
              0u);
    {
        // The inner block ends the life of the building cache before the next one is created.
        MapCache build(true);
        build.refresh();
        EXPECT_GE(build.size(), 4u);
        for (const auto& [key, entry] : build.entries())
            EXPECT_TRUE(entry.isOfficial) << key;
        const std::string written =
            "map cache written: " + root.path("Maps/MapCache.ini") + ", " + std::to_string(build.size()) + " maps";
        const std::vector<std::string> lines = theEngineLog().recentLines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(written) != std::string::npos;
        })) << written;
    }
    EXPECT_EQ(fileBytes(root.path("Maps/MapCache.ini")), fileBytes((sample / "MapCache.ini").string()));

    // The next start reads it back and writes nothing.
    MapCache next;
    next.refresh();
    EXPECT_GE(next.size(), 4u);
    // No user cache file appears, because there are no user maps and the system file was only
    // read.
    EXPECT_FALSE(std::filesystem::exists(userDisk(MapCache::CacheFileName)));
}

} // namespace
