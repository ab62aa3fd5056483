// The script demo map's game saved at frame 150 and loaded into a fresh game continues to frame
// 300 as the unsaved game: every frame's logic CRC and script engine block are the same.
#include "Tests/GameEngine/GameLogic/ScriptEngine/ScriptDemoGame.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace Tests;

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

    SavedDemo saved;
    std::vector<FrameState> before;
    {
        DemoGame game(true);
        game.runTo(150, before);
        saved = game.save();
    }
    ASSERT_EQ(firstDifference(before, std::vector<FrameState>(unsaved.begin(), unsaved.begin() + 150), 1), 0u);

    for (const bool loadEngine : {true, false}) {
        DemoGame loaded(false);
        loaded.load(saved, loadEngine);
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
