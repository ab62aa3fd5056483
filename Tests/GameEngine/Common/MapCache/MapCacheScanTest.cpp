#include "Tests/GameEngine/Common/MapCache/MapCacheTestSupport.h"

namespace {

using namespace Tests;
using namespace std::chrono_literals;

class MapCacheScanTest : public MapCacheWorld {};

TEST_F(MapCacheScanTest, OnlyAMapInAFolderOfItsOwnNameIsTaken)
{
    writeUserMap("Desert/Desert.map");
    writeUserMap("Desert/Other.map");
    writeUserMap("Loose.map");
    MapCache cache;
    cache.refresh();
    EXPECT_NE(cache.entryForPath(userKey("Desert\\Desert.map")), nullptr);
    EXPECT_EQ(cache.entryForPath(userKey("Desert\\Other.map")), nullptr);
    EXPECT_EQ(cache.entryForPath(userKey("Loose.map")), nullptr);
    EXPECT_EQ(cache.size(), 1u);
    const MapCacheEntry* entry = cache.entryForPath(userKey("desert\\desert.map"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->fileName.str(), userKey("desert\\desert.map"));
    EXPECT_FALSE(entry->isOfficial);
    EXPECT_TRUE(std::filesystem::exists(userDisk(MapCache::CacheFileName)));
}

// A map is read again when its size or its time changes, and while its checksum is unknown; never
// otherwise.
TEST_F(MapCacheScanTest, AMapIsReadAgainOnlyWhenChanged)
{
    const std::string path = writeUserMap("Desert/Desert.map", TestMap{.starts = {1, 2}});
    MapCache cache;
    cache.refresh();
    const std::string key = userKey("Desert\\Desert.map");
    ASSERT_NE(cache.entryForPath(key), nullptr);
    EXPECT_EQ(cache.entryForPath(key)->numPlayers, 2);

    // An edit of the same size and time goes unseen: "Player_2_Start" becomes "Player_3_Start", so
    // the two players would become one.
    const auto time = std::filesystem::last_write_time(path);
    std::string edited = fileBytes(path);
    const std::size_t at = edited.find("Player_2_Start");
    ASSERT_NE(at, std::string::npos);
    edited[at + 7] = '3';
    std::ofstream(path, std::ios::binary) << edited;
    setFileTime(path, time);
    cache.refresh();
    EXPECT_EQ(cache.entryForPath(key)->numPlayers, 2);

    // A new time alone: read again.
    setFileTime(path, time + 10s);
    cache.refresh();
    EXPECT_EQ(cache.entryForPath(key)->numPlayers, 1);

    // A new size: read again.
    writeUserMap("Desert/Desert.map", TestMap{.starts = {1, 2, 3}});
    setFileTime(path, time + 10s);
    cache.refresh();
    EXPECT_EQ(cache.entryForPath(key)->numPlayers, 3);

    // A checksum of 0 is unknown: read again although size and time match.
    std::filesystem::remove(userDisk(MapCache::CacheFileName));
    MapCacheEntry unknown = *cache.entryForPath(key);
    unknown.fileCRC = 0;
    unknown.numPlayers = 7;
    cache.store(key, unknown);
    cache.refresh();
    EXPECT_EQ(cache.entryForPath(key)->numPlayers, 3);
    EXPECT_NE(cache.entryForPath(key)->fileCRC, 0u);
}

TEST_F(MapCacheScanTest, ADeletedMapIsRemovedAndOnlyAChangeRewritesTheFile)
{
    writeUserMap("Desert/Desert.map");
    const std::string gone = writeUserMap("Gone/Gone.map");
    MapCache cache;
    cache.refresh();
    ASSERT_EQ(cache.size(), 2u);
    const std::string cacheFile = userDisk(MapCache::CacheFileName);
    const auto old = std::filesystem::file_time_type::clock::now() - 1h;

    // Nothing changed: nothing written.
    setFileTime(cacheFile, old);
    cache.refresh();
    EXPECT_EQ(std::filesystem::last_write_time(cacheFile), old);

    std::filesystem::remove(gone);
    cache.refresh();
    EXPECT_EQ(cache.entryForPath(userKey("Gone\\Gone.map")), nullptr);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_NE(std::filesystem::last_write_time(cacheFile), old);
    EXPECT_EQ(fileBytes(cacheFile).find("gone"), std::string::npos);
    EXPECT_NE(fileBytes(cacheFile).find("desert"), std::string::npos);
}

} // namespace
