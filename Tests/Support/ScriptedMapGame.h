#pragma once
// The script side of a game played on a map written by MapWriter: the real team factory, sides list,
// script engine, conditions and actions fill their slots while it exists and the old values come
// back when it goes; readMap parses the map's sides, teams and scripts into the sides list. The
// owner calls end() with its harness before the harness goes, so the objects leave before the teams.

#include "GameEngine/FileSystem/CachedFileInputStream.h"
#include "GameEngine/FileSystem/ChunkFileReader.h"
#include "GameEngine/GameLogic/RTS/GameTeamFactory.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActions.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptConditions.h"
#include "GameEngine/GameLogic/ScriptEngine/SidesList.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tools/MapWriter/MapWriter.h"

#include <gtest/gtest.h>

#include <memory>

namespace Tests {

class ScriptedMapGame {
public:
    ScriptedMapGame() : m_saved{TheTeamFactory, TheSidesList, TheScriptEngine, TheScriptConditions, TheScriptActions}
    {
        TheTeamFactory = &teams;
        TheSidesList = &sides;
        TheScriptConditions = &conditions;
        TheScriptActions = &actions;
        engine = std::make_unique<GameScriptEngine>();
        engine->init();
        TheScriptEngine = engine.get();
        sides.init();
    }
    ~ScriptedMapGame()
    {
        TheTeamFactory = m_saved.teams;
        TheSidesList = m_saved.sides;
        if (engine != nullptr)
            TheScriptEngine = m_saved.engine;
        TheScriptConditions = m_saved.conditions;
        TheScriptActions = m_saved.actions;
    }
    ScriptedMapGame(const ScriptedMapGame&) = delete;
    ScriptedMapGame& operator=(const ScriptedMapGame&) = delete;

    // The sides list read from the map's bytes, finished as a map load under `path` finishes it.
    void readMap(const MapWriter& map, const char* path)
    {
        CachedFileInputStream stream;
        EXPECT_TRUE(stream.openBytes(map.write()));
        ChunkFileReader file(stream);
        sides.registerParsers(file);
        EXPECT_TRUE(file.parse());
        sides.finishMapRead(AsciiString(path));
    }
    // The harness's objects go, then the teams; the harness's own script engine takes the slot back.
    void end(LogicTestHarness& logic)
    {
        logic.logic.reset();
        teams.clear();
        TheScriptEngine = &logic.scripts;
        engine.reset();
    }

    GameTeamFactory teams;
    SidesList sides;
    ScriptConditions conditions;
    ScriptActions actions;
    std::unique_ptr<GameScriptEngine> engine;

private:
    struct Saved {
        TeamFactory* teams;
        SidesList* sides;
        ScriptEngine* engine;
        ScriptConditionsInterface* conditions;
        ScriptActionsInterface* actions;
    } m_saved;
};

} // namespace Tests
