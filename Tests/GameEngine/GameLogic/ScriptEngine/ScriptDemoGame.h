#pragma once
// The script demo map's game over the team fixture: the map read into the sides list, its
// waypoints and trigger areas, the players made from it, and the script engine with the real
// condition evaluator and action executor.

#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/FileSystem/CachedFileInputStream.h"
#include "GameEngine/FileSystem/ChunkFileReader.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActions.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptConditions.h"
#include "Tests/Support/MatchSave.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/TeamFixture.h"
#include "Tools/MapWriter/SampleMaps.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Tests {

// A snapshot's block as a save writes it, and a block loaded into a snapshot (read to its end).
template <typename Snap>
std::vector<uint8_t> saveBlock(Snap& snapshot)
{
    SaveMemoryXfer out;
    out.setOptions(XFER_OPTION_NO_POST_PROCESS);
    snapshot.xfer(out);
    return out.bytes();
}
template <typename Snap>
void loadBlock(Snap& snapshot, const std::vector<uint8_t>& bytes)
{
    LoadMemoryXfer in(bytes);
    in.setOptions(XFER_OPTION_NO_POST_PROCESS);
    snapshot.xfer(in);
    EXPECT_EQ(in.remaining(), 0u) << "the block is read to its end";
}

struct FrameState {
    uint32_t crc;
    std::vector<uint8_t> engineBlock;
    float pond; // the height of the water area "Pond"
    bool operator==(const FrameState&) const = default;
};

// A saved game's blocks: the sides, teams and players, the logic (objects and trigger areas), the
// terrain (water changes under way) and the script engine.
struct SavedDemo {
    std::vector<uint8_t> sides, teams, players, logic, terrain, engine;
};

// The map read into the sides list, the terrain's waypoints and the trigger list, the players made
// from it and the engine made; `start` runs the new map's start, a loaded game does not.
class DemoGame : public TeamFixture {
public:
    explicit DemoGame(bool start)
    {
        TheGameLogic = &harness.logic;
        harness.load("Object SampleRover\n  KindOf = VEHICLE SELECTABLE\nEnd\n"); // the scout's type
        m_savedConditions = TheScriptConditions;
        m_savedActions = TheScriptActions;
        TheScriptConditions = &conditions;
        TheScriptActions = &actions;
        // The engine exists before a map is read (its reset empties the sides' scripts).
        engine = std::make_unique<GameScriptEngine>();
        engine->init();
        TheScriptEngine = engine.get();
        sides.init(); // the templates the map's scripts are read with
        CachedFileInputStream stream;
        const std::string map = SampleMaps::scriptDemo().write();
        EXPECT_TRUE(stream.openBytes(map));
        const WorldHeightMap read(stream, [this](ChunkFileReader& file) { sides.registerParsers(file); });
        EXPECT_FALSE(read.loadFailed()) << read.loadError();
        sides.finishMapRead(AsciiString("Maps\\ScriptDemo\\ScriptDemo.map"));
        for (const MapObject* object = MapObject::getFirstMapObject(); object != nullptr; object = object->getNext())
            if (object->isWaypoint())
                harness.terrain.addWaypoint(*object);
        players.newGame();
        if (start)
            engine->newMap();
    }
    ~DemoGame()
    {
        TheScriptEngine = &harness.scripts;
        TheScriptConditions = m_savedConditions;
        TheScriptActions = m_savedActions;
        MapObject::deleteMapObjects();
        PolygonTrigger::deleteTriggers();
    }

    // One frame: the scripts, then the terrain's water changes.
    void step()
    {
        harness.logic.setFrame(harness.logic.getFrame() + 1);
        engine->update();
        harness.terrain.TerrainLogic::update();
    }
    void runTo(uint32_t frame, std::vector<FrameState>& states)
    {
        while (harness.logic.getFrame() < frame) {
            step();
            states.push_back({harness.logic.getCRC(), saveBlock(*engine), pondHeight()});
        }
    }
    float pondHeight() const
    {
        return harness.terrain.getWaterHeight(harness.terrain.getWaterHandleByName(AsciiString("Pond")));
    }

    SavedDemo save()
    {
        SavedDemo saved;
        saved.sides = saveBlock(sides);
        saved.teams = snapshotBytes(teams);
        saved.players = snapshotBytes(players);
        saved.logic = saveMatch(harness.logic);
        saved.terrain = snapshotBytes(static_cast<TerrainLogic&>(harness.terrain));
        saved.engine = saveBlock(*engine);
        return saved;
    }
    // Loads every block in the order they were saved; without `withEngine` the engine keeps its
    // state of a fresh map.
    void load(const SavedDemo& saved, bool withEngine = true)
    {
        loadBlock(sides, saved.sides);
        loadSnapshot(teams, saved.teams);
        loadSnapshot(players, saved.players);
        loadMatch(harness, saved.logic);
        loadSnapshot(static_cast<TerrainLogic&>(harness.terrain), saved.terrain);
        if (withEngine)
            loadBlock(*engine, saved.engine);
    }
    int32_t counter(const char* name) const
    {
        const GameScriptEngine::Counter* found = engine->getCounterByName(AsciiString(name));
        return found != nullptr ? found->value : -999;
    }

    ScriptConditions conditions;
    ScriptActions actions;
    std::unique_ptr<GameScriptEngine> engine;

private:
    static void loadSnapshot(Snapshot& snapshot, const std::vector<uint8_t>& bytes)
    {
        EXPECT_EQ(loadSnapshotBytes(snapshot, bytes), 0u) << "the block is read to its end";
    }

    ScriptConditionsInterface* m_savedConditions = nullptr;
    ScriptActionsInterface* m_savedActions = nullptr;
};

} // namespace Tests
