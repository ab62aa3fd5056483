#pragma once
// The map cache tests' world: a game root (the local file system's root, holding "Maps") and a
// documents folder (the user data folder's parent) in temporary folders, global data over them, a
// thing factory with a TECH_BUILDING type "Derrick" and a SUPPLY_SOURCE_ON_PREVIEW type "Crates",
// and maps written by the map writer.

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "Platform/Os/PathLookup.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/GameEngine/Common/Thing/ThingTestSupport.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/MapWriter/MapWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Tests {

// What a test map holds.
struct TestMap {
    int32_t width = 20;
    int32_t height = 20;
    int32_t border = 2;
    std::vector<int> starts{1, 2};    // the numbers n of the "Player_n_Start" waypoints
    bool camera = true;               // an "InitialCameraPosition" waypoint
    std::string mapName{};            // the "mapName" world property; empty: none
    std::vector<std::string> types{}; // objects, one per type name
    int32_t boundaries = 1;
};

inline std::string testMapBytes(const TestMap& spec)
{
    MapWriter map;
    map.setHeights(spec.width, spec.height, spec.border,
                   std::vector<uint8_t>(static_cast<std::size_t>(spec.width * spec.height), 0));
    map.setBoundaries(std::vector<ICoord2D>(static_cast<std::size_t>(spec.boundaries), ICoord2D{10, 10}));
    if (!spec.mapName.empty())
        map.setWorldInfo({ChunkDictionaryEntry::string("mapName", spec.mapName)});
    if (spec.camera)
        map.addWaypoint({"InitialCameraPosition", 50.5f, 60.25f, {}, false});
    for (int n : spec.starts)
        map.addWaypoint({"Player_" + std::to_string(n) + "_Start", 10.0f * static_cast<float>(n), 20.0f, {}, false});
    float x = 100.0f;
    for (const std::string& type : spec.types)
        map.addObject({type, {x += 10.0f, 30.5f, 0.0f}, 0.0f, 0, {}});
    return map.write();
}

class MapCacheWorld : public ThingTestBase {
protected:
    MapCacheWorld()
    {
        m_local = std::make_unique<LocalFileSystem>(root.path());
        m_previousLocal = TheLocalFileSystem;
        m_previousFiles = TheFileSystem;
        TheLocalFileSystem = m_local.get();
        TheFileSystem = &m_files;
        EXPECT_EQ(load("Object Derrick\n  KindOf = STRUCTURE TECH_BUILDING\nEnd\n"
                       "Object Crates\n  KindOf = SUPPLY_SOURCE_ON_PREVIEW\nEnd\n"),
                  0u);
    }
    ~MapCacheWorld() override
    {
        TheFileSystem = m_previousFiles;
        TheLocalFileSystem = m_previousLocal;
    }

    // The user map folder as the cache names it.
    std::string userMaps() const { return getUserMapDir().str(); }
    // The disk path of a file below the user map folder (relative with '/').
    std::string userDisk(const std::string& relative) const { return Os::diskPath(userMaps()) + "/" + relative; }
    // Writes a user map; the disk path.
    std::string writeUserMap(const std::string& relative, const TestMap& spec = {})
    {
        const std::string path = userDisk(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << testMapBytes(spec);
        return path;
    }
    // The cache key of a user map (relative given with '\'): a native path, '/' throughout, in
    // lower case.
    std::string userKey(const std::string& relative) const
    {
        std::string key = userMaps() + "/" + relative;
        for (char& c : key)
            c = c == '\\' ? '/' : Os::asciiLower(c);
        return key;
    }
    static std::string fileBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    static void setFileTime(const std::string& path, std::filesystem::file_time_type time)
    {
        std::filesystem::last_write_time(path, time);
    }

    TempFolder root;
    TempFolder documents;
    GlobalData global{testEnvironment(documents.path())};

private:
    std::unique_ptr<LocalFileSystem> m_local;
    FileSystem m_files;
    LocalFileSystem* m_previousLocal = nullptr;
    FileSystem* m_previousFiles = nullptr;
};

} // namespace Tests
