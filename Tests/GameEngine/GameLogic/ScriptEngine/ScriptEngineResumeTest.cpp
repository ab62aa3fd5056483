// The script demo map's game saved at frame 150 and loaded into a fresh engine continues to frame
// 300 as the unsaved game: every frame's logic CRC and script engine block are the same.
#include "GameEngine/FileSystem/CachedFileInputStream.h"
#include "GameEngine/FileSystem/ChunkFileReader.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/TeamFixture.h"
#include "Tools/MapWriter/SampleMaps.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace Tests;

struct FrameState {
    uint32_t crc;
    std::vector<uint8_t> engineBlock;
    bool operator==(const FrameState&) const = default;
};

// The number of the first frame in which the runs differ, 0 when they agree.
uint32_t firstDifference(const std::vector<FrameState>& run, const std::vector<FrameState>& other, uint32_t firstFrame)
{
    if (run.size() != other.size())
        return UINT32_MAX;
    for (std::size_t i = 0; i < run.size(); ++i)
        if (!(run[i] == other[i]))
            return firstFrame + static_cast<uint32_t>(i);
    return 0;
}

// The map read into the sides list, the players made from it and the engine made; `start` runs the
// new map's start, a loaded game does not.
class DemoGame : public TeamFixture {
public:
    explicit DemoGame(bool start)
    {
        TheGameLogic = &harness.logic;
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
    ~DemoGame() { TheScriptEngine = &harness.scripts; }

    template <typename Snap>
    static std::vector<uint8_t> block(Snap& snapshot)
    {
        SaveMemoryXfer out;
        out.setOptions(XFER_OPTION_NO_POST_PROCESS);
        snapshot.xfer(out);
        return out.bytes();
    }
    template <typename Snap>
    static void load(Snap& snapshot, const std::vector<uint8_t>& bytes)
    {
        LoadMemoryXfer in(bytes);
        in.setOptions(XFER_OPTION_NO_POST_PROCESS);
        snapshot.xfer(in);
        EXPECT_EQ(in.remaining(), 0u) << "the block is read to its end";
    }
    void runTo(uint32_t frame, std::vector<FrameState>& states)
    {
        while (harness.logic.getFrame() < frame) {
            harness.logic.setFrame(harness.logic.getFrame() + 1);
            engine->update();
            states.push_back({harness.logic.getCRC(), block(*engine)});
        }
    }
    int32_t counter(const char* name) const
    {
        const GameScriptEngine::Counter* found = engine->getCounterByName(AsciiString(name));
        return found != nullptr ? found->value : -999;
    }

    std::unique_ptr<GameScriptEngine> engine;
};

TEST(ScriptEngineResume, ScriptDemoContinuesAfterALoad)
{
    std::vector<FrameState> unsaved;
    {
        DemoGame game(true);
        game.runTo(300, unsaved);
        // The demo's scripts ran: three waves sent, the guard checked once a second.
        EXPECT_EQ(game.counter("waves"), 0);
        EXPECT_EQ(game.counter("wavesSent"), 3);
        EXPECT_GT(game.counter("guardChecks"), 5);
    }

    std::vector<uint8_t> engineBlock;
    std::vector<uint8_t> sidesBlock;
    std::vector<FrameState> before;
    {
        DemoGame game(true);
        game.runTo(150, before);
        engineBlock = DemoGame::block(*game.engine);
        sidesBlock = DemoGame::block(game.sides);
    }
    ASSERT_EQ(firstDifference(before, std::vector<FrameState>(unsaved.begin(), unsaved.begin() + 150), 1), 0u);

    for (const bool loadEngine : {true, false}) {
        DemoGame loaded(false);
        DemoGame::load(loaded.sides, sidesBlock);
        if (loadEngine)
            DemoGame::load(*loaded.engine, engineBlock);
        loaded.harness.logic.setFrame(150);
        std::vector<FrameState> after;
        loaded.runTo(300, after);
        const std::vector<FrameState> rest(unsaved.begin() + 150, unsaved.end());
        if (loadEngine) {
            // The demo's fade still runs at frame 150 (a fade that is over would start again).
            EXPECT_EQ(firstDifference(after, rest, 151), 0u);
        } else {
            EXPECT_NE(firstDifference(after, rest, 151), 0u) << "without the engine's block the game goes another way";
        }
    }
}

} // namespace
