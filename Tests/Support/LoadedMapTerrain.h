#pragma once
// A map written by MapWriter, read by a height-field terrain logic that stands in for the harness's
// terrain while the scope lives: file systems over a temporary folder, recording ghosts, a
// pathfinder that gives each bridge deck a layer of its own, and a recording terrain client. The
// harness's terrain and AI come back when the scope ends (its objects go first).

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/TempFolder.h"
#include "Tests/Support/TerrainFakes.h"
#include "Tools/MapWriter/MapWriter.h"

#include <gtest/gtest.h>

#include <memory>

namespace Tests {

class LoadedMapTerrain {
public:
    LoadedMapTerrain(LogicTestHarness& harness, const MapWriter& map) : m_harness(harness)
    {
        m_local = std::make_unique<LocalFileSystem>(m_folder.path());
        TheLocalFileSystem = m_local.get();
        TheArchiveFileSystem = &m_archives;
        TheFileSystem = &m_fileSystem;
        TheTerrainLogic = &terrain;
        TheThingTerrain = &terrain;
        TheGhostObjectManager = &m_ghosts;
        TheAI = &ai;
        terrain.setClient(&client);
        EXPECT_TRUE(map.writeFile(m_folder.path("test.map")));
        EXPECT_TRUE(terrain.loadMap("test.map", false));
        terrain.newMap(false);
    }
    ~LoadedMapTerrain()
    {
        m_harness.logic.reset();
        terrain.setClient(nullptr);
        TheAI = &m_harness.ai;
        TheTerrainLogic = &m_harness.terrain;
        TheThingTerrain = &m_harness.terrain;
        TheGhostObjectManager = nullptr;
        TheFileSystem = nullptr;
        TheArchiveFileSystem = nullptr;
        TheLocalFileSystem = nullptr;
    }
    LoadedMapTerrain(const LoadedMapTerrain&) = delete;
    LoadedMapTerrain& operator=(const LoadedMapTerrain&) = delete;

    WallAI ai;
    RecordingTerrainClient client;
    DamageRecordingTerrain terrain;

private:
    LogicTestHarness& m_harness;
    TempFolder m_folder;
    std::unique_ptr<LocalFileSystem> m_local;
    ArchiveFileSystem m_archives;
    FileSystem m_fileSystem;
    RecordingGhosts m_ghosts;
};

} // namespace Tests
