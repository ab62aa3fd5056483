/*
 * Drives the quit menu from Esc through a button to the answer in its confirmation box, and checks
 * what reaches the game. startGame() sets up a match and choose() plays the clicks. The results
 * are read from the appended messages, the recorder's log and the interface's quitting flag.
 * Reading the messages also empties their list, so each check sees only what came after the one
 * before.
 */
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameClient/Menus/QuitMenu.h"
#include "GameEngine/GameLogic/System/GameState.h"
#include "Tests/Support/ShellHarness.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class QuitMenuFlowTest : public Tests::ShellHarness {
protected:
    // A match as the new-game message starts it: mode, difficulty, rank points.
    void startGame(int32_t mode, int32_t difficulty = 1, int32_t rankPoints = 0)
    {
        logic.prepareNewGame(mode, difficulty, rankPoints);
        // Throws away the messages of the start itself, so that a test sees only those its own
        // clicks cause.
        appended();
    }
    // Esc (the in-game command), then the button, then Yes in the confirmation box.
    void choose(const char* button, const char* yes)
    {
        toggleQuitMenu();
        // An ASSERT in this helper ends only the helper. The failure is recorded, but the calling
        // test goes on with its own checks.
        ASSERT_TRUE(isQuitMenuVisible());
        ASSERT_EQ(click(button), 1) << button;
        ASSERT_EQ(click(yes), 1) << yes;
        // Destroyed windows are let go in the update, so tests can look for leftovers right after
        // choose().
        update();
    }
};

TEST_F(QuitMenuFlowTest, ExitInALanGameSelfDestructsThenClearsTheGame)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    startGame(1);
    // The arguments are slot and team. Slot 1 on another team means a rival is left, which makes
    // the exit count as a self-destruct.
    gameInfo.occupy(0, 0);
    gameInfo.occupy(1, 1);
    choose("QuitNoSave.wnd:ButtonExit", "QuitMessageBox.wnd:ButtonYes");
    const Lines lines = appended();
    for (const std::string& line : lines)
        std::cout << "appended: " << line << "\n";
    // The order matters: the self-destruct must be sent while the game data still exists.
    EXPECT_EQ(lines, (Lines{"MSG_SELF_DESTRUCT true", "MSG_CLEAR_GAME_DATA"}));
    EXPECT_TRUE(ui.quitting) << "the interface is leaving";
    EXPECT_FALSE(isQuitMenuVisible());
    EXPECT_EQ(find("QuitNoSave.wnd:QuitMenuParent"), nullptr) << "the menu is destroyed";
    EXPECT_EQ(world.manager.getWindowList(), nullptr) << "and so is the box";

    // Every other occupied slot on the local team: no self-destruct.
    gameInfo.occupy(1, 0);
    choose("QuitNoSave.wnd:ButtonExit", "QuitMessageBox.wnd:ButtonYes");
    EXPECT_EQ(appended(), (Lines{"MSG_CLEAR_GAME_DATA"}));
}

TEST_F(QuitMenuFlowTest, ExitOutsideNetworkGamesResumesTheGame)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    startGame(2);
    choose("QuitMenu.wnd:ButtonExit", "QuitMessageBox.wnd:ButtonYes");
    EXPECT_EQ(appended(), (Lines{"MSG_CLEAR_GAME_DATA"}));
    EXPECT_FALSE(logic.isGamePaused());
    EXPECT_TRUE(ui.quitting);
}

TEST_F(QuitMenuFlowTest, NoForgetsTheBoxAndKeepsTheMenu)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    startGame(0);
    choose("QuitMenu.wnd:ButtonExit", "QuitMessageBox.wnd:ButtonNo");
    EXPECT_TRUE(appended().empty());
    EXPECT_TRUE(isQuitMenuVisible());
    EXPECT_FALSE(ui.quitting);
    // The toggle closes the menu rather than opening it, so the No answer really left it open.
    toggleQuitMenu();
    EXPECT_FALSE(isQuitMenuVisible());
}

TEST_F(QuitMenuFlowTest, RestartOfASavedGameStartsTheSavesMapWithTheGamesSettings)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    GameState saves;
    // A map path inside the save folder marks the game as a loaded one. Restarting must not use
    // that file but the original map recorded in the save's info.
    globals.pendingMapName = AsciiString((std::string(saves.saveFolder().str()) + "00000003.map").c_str());
    startGame(0, 2, 7);
    saves.info().pristineMapPath = AsciiString("Maps\\Alpine\\Alpine.map");
    // Any seed but 0 will do, so that the 0 expected after the restart can only come from the
    // restart.
    seedRandom(12345);
    choose("QuitMenu.wnd:ButtonRestart", "MessageBox.wnd:ButtonYes");
    EXPECT_EQ(appended(), (Lines{"MSG_NEW_GAME 0 2 7 45"})) << "mode, difficulty, rank points, logic rate";
    EXPECT_STREQ(globals.pendingMapName.str(), "Maps\\Alpine\\Alpine.map");
    EXPECT_EQ(getRandomSeed(), 0u);
    EXPECT_EQ(logic.getGameMode(), 6) << "the old game ended";
    EXPECT_EQ(recorder.log, (Lines{"stop recording"}));
    EXPECT_TRUE(ui.quitting);
}

TEST_F(QuitMenuFlowTest, RestartOfAReplayPlaysItAgain)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    startGame(3);
    recorder.replayFile = AsciiString("Last.rep");
    choose("QuitNoSave.wnd:ButtonRestart", "MessageBox.wnd:ButtonYes");
    // A replay restarts through the recorder, with the file it was already playing.
    EXPECT_EQ(recorder.log, (Lines{"playback Last.rep"}));
    EXPECT_TRUE(appended().empty()) << "no new-game message";
}

TEST_F(QuitMenuFlowTest, SurrenderSelfDestructsUnlessTheLocalPlayerHasWon)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    startGame(1);
    // In a LAN game the restart button serves as Surrender. Unlike Exit, it does not clear the
    // game data.
    choose("QuitNoSave.wnd:ButtonRestart", "MessageBox.wnd:ButtonYes");
    EXPECT_EQ(appended(), (Lines{"MSG_SELF_DESTRUCT true"}));
    EXPECT_TRUE(ui.quitting);

    // Won after the box opened: the surrender appends nothing.
    ui.quitting = false;
    toggleQuitMenu();
    ASSERT_EQ(click("QuitNoSave.wnd:ButtonRestart"), 1);
    // The win arrives between the opening of the box and the Yes, so the condition has to be
    // tested at the answer and not only when the button is enabled.
    victory.won = true;
    ASSERT_EQ(click("MessageBox.wnd:ButtonYes"), 1);
    EXPECT_TRUE(appended().empty());
    EXPECT_FALSE(ui.quitting);
}

} // namespace
