#pragma once
// The script demo map's game over the team fixture: the map read into the sides list, the players
// made from it, and the script engine with the real condition evaluator and action executor.

#include "GameEngine/FileSystem/CachedFileInputStream.h"
#include "GameEngine/FileSystem/ChunkFileReader.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActions.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptConditions.h"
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
    bool operator==(const FrameState&) const = default;
};

// The map read into the sides list, the players made from it and the engine made; `start` runs the
// new map's start, a loaded game does not.
class DemoGame : public TeamFixture {
public:
    explicit DemoGame(bool start)
    {
        TheGameLogic = &harness.logic;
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
        ChunkFileReader file(stream);
        sides.registerParsers(file);
        EXPECT_TRUE(file.parse());
        sides.finishMapRead(AsciiString("Maps\\ScriptDemo\\ScriptDemo.map"));
        players.newGame();
        if (start)
            engine->newMap();
    }
    ~DemoGame()
    {
        TheScriptEngine = &harness.scripts;
        TheScriptConditions = m_savedConditions;
        TheScriptActions = m_savedActions;
    }

    void runTo(uint32_t frame, std::vector<FrameState>& states)
    {
        while (harness.logic.getFrame() < frame) {
            harness.logic.setFrame(harness.logic.getFrame() + 1);
            engine->update();
            states.push_back({harness.logic.getCRC(), saveBlock(*engine)});
        }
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
    ScriptConditionsInterface* m_savedConditions = nullptr;
    ScriptActionsInterface* m_savedActions = nullptr;
};

} // namespace Tests
