// A skirmish on the sample map with two sides, started as the game starts one (the real sides list,
// player list and team factory), saved and loaded: it continues with the unsaved run's checksums and
// its player list and team factory save again to the same bytes.

#include "Tests/Support/MatchSave.h"
#include "Tests/Support/SampleSkirmish.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace Tests;

TEST(TeamsResume, SavedSkirmishContinuesWithTheSameCRCs)
{
    constexpr uint32_t SAVE_FRAME = 30;
    constexpr uint32_t LAST_FRAME = 120;
    std::vector<uint8_t> teamBytes;
    std::vector<uint8_t> playerBytes;
    std::vector<uint8_t> logicBytes;
    std::vector<SampleSkirmish::FrameState> uninterrupted;
    {
        SampleSkirmish game;
        game.start(false);
        // The neutral player, the two slots' players and the replay observer.
        ASSERT_EQ(game.players.getPlayerCount(), 4);
        EXPECT_FALSE(game.players.playerAt(1)->isComputerPlayer());
        EXPECT_TRUE(game.players.playerAt(2)->isSkirmishAIPlayer());
        // Objects whose state changes every frame, on both players' default teams.
        for (int i = 0; i < 2; ++i)
            game.harness.create("Ticker", game.players.playerAt(1)->getDefaultTeam());
        game.harness.create("Clock", game.players.playerAt(2)->getDefaultTeam());
        game.runTo(SAVE_FRAME);
        teamBytes = game.teamBlock();
        playerBytes = game.playerBlock();
        logicBytes = saveMatch(game.harness.logic);
        game.runTo(LAST_FRAME, &uninterrupted);
    }
    SampleSkirmish game;
    game.start(true);
    LoadMemoryXfer teamsIn(teamBytes);
    teamsIn.xferSnapshot(&game.teams);
    LoadMemoryXfer playersIn(playerBytes);
    playersIn.xferSnapshot(&game.players);
    loadMatch(game.harness, logicBytes);
    EXPECT_EQ(game.teamBlock(), teamBytes);
    EXPECT_EQ(game.playerBlock(), playerBytes);
    std::vector<SampleSkirmish::FrameState> resumed;
    game.runTo(LAST_FRAME, &resumed);
    ASSERT_EQ(resumed.size(), uninterrupted.size());
    for (std::size_t i = 0; i < resumed.size(); ++i)
        ASSERT_TRUE(resumed[i] == uninterrupted[i]) << "frame " << SAVE_FRAME + 1 + i;
}

} // namespace
