/*
 * Checks the quit menu's own behaviour: which layout and texts each game mode gets, when the game
 * pauses, when the menu refuses to open, and how it lives beside the options screen and its
 * confirmation boxes. The tests set a game mode and the state of the harness's doubles, call
 * toggleQuitMenu() as Esc does, and look at the windows by name. The menu keeps its state outside
 * the fixture, so opening and closing have to be followed in order. Loaded layouts survive a close
 * and go only with destroyQuitMenu().
 */
#include "GameEngine/GameClient/Menus/QuitMenu.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "Tests/Support/ShellHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// At namespace scope so that the query lambda can read it without a capture.
bool disconnectShown = false;

class QuitMenuTest : public Tests::ShellHarness {
protected:
    // GoogleTest builds a new fixture for each test, but the flag outlives them, so it is cleared
    // here.
    QuitMenuTest() { disconnectShown = false; }
    // Sets the mode only, without the new-game steps. The numbers used below are 0 single player,
    // 1 LAN, 2 skirmish and 3 replay.
    void startGame(int32_t mode) { logic.setGameMode(mode); }
    static std::string ascii(const UnicodeString& text)
    {
        std::string narrow;
        // Each character is cut to one byte, which is right only for ASCII such as the text labels
        // compared here.
        for (int i = 0; i < text.getLength(); ++i)
            narrow += static_cast<char>(text.getCharAt(i));
        return narrow;
    }
    std::string textOf(const char* name)
    {
        GameWindow* window = find(name);
        return window != nullptr ? ascii(window->getText()) : "<none>";
    }
    bool shown(const char* parent)
    {
        GameWindow* window = find(parent);
        // A window that was never loaded and one that is hidden both count as not shown. Tests
        // that need to tell them apart use find().
        return window != nullptr && !window->isHidden();
    }
};

TEST_F(QuitMenuTest, ModesPickTheLayoutTextsAndPause)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    // A replay: the no-save layout, its restart text kept, the game paused.
    startGame(3);
    toggleQuitMenu();
    EXPECT_TRUE(isQuitMenuVisible());
    EXPECT_TRUE(ui.quitMenuVisible);
    EXPECT_TRUE(shown("QuitNoSave.wnd:QuitMenuParent"));
    EXPECT_EQ(find("QuitMenu.wnd:QuitMenuParent"), nullptr) << "the full layout is not loaded";
    // The transition is stopped before it is queued, so one still running from an earlier close
    // cannot mix with the new one. Closing plays it backwards.
    EXPECT_EQ(transitions.log, (std::vector<std::string>{"stop QuitNoSave", "queue QuitNoSave"}));
    EXPECT_EQ(textOf("QuitNoSave.wnd:ButtonRestart"), "GUI:RestartReplay");
    EXPECT_TRUE(logic.isGamePaused());
    toggleQuitMenu();
    EXPECT_FALSE(isQuitMenuVisible());
    EXPECT_FALSE(ui.quitMenuVisible);
    EXPECT_FALSE(logic.isGamePaused()) << "resumed outside network games";
    EXPECT_EQ(transitions.log.back(), "back QuitNoSave");

    // Single player: the full layout with the mission texts, paused; the interface's windows close.
    startGame(0);
    // Forgets the calls of the replay part, so the comparison below sees only this opening.
    ui.calls.clear();
    toggleQuitMenu();
    EXPECT_TRUE(shown("QuitMenu.wnd:QuitMenuParent"));
    EXPECT_EQ(textOf("QuitMenu.wnd:ButtonRestart"), "GUI:RestartMission");
    EXPECT_EQ(textOf("QuitMenu.wnd:ButtonExit"), "GUI:ExitMission");
    EXPECT_TRUE(logic.isGamePaused());
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"hideDiplomacy", "closeChat"}));
    toggleQuitMenu();

    // Skirmish: the full layout, the restart text kept, paused.
    startGame(2);
    toggleQuitMenu();
    // The skirmish sets no restart text of its own. The full layout stayed loaded since the
    // single-player part, so its label is still there.
    EXPECT_EQ(textOf("QuitMenu.wnd:ButtonRestart"), "GUI:RestartMission") << "left from the single-player game";
    EXPECT_TRUE(logic.isGamePaused());
    toggleQuitMenu();
}

TEST_F(QuitMenuTest, LanGameOffersSurrenderUntilTheLocalPlayerIsOutOrHasWon)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    startGame(1);
    struct Case {
        bool out, won, enabled;
    };
    // The button is enabled only while the player is neither out nor a winner. Either one alone
    // disables it, but the Surrender text stays.
    for (const Case c : {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}}) {
        victory.out = c.out;
        victory.won = c.won;
        // The state is read each time the menu opens, so it is set first and the menu is closed
        // again at the end of the pass.
        toggleQuitMenu();
        GameWindow* restart = find("QuitNoSave.wnd:ButtonRestart");
        ASSERT_NE(restart, nullptr);
        EXPECT_EQ(textOf("QuitNoSave.wnd:ButtonRestart"), "GUI:Surrender");
        EXPECT_EQ(restart->isEnabledBit(), c.enabled) << "out " << c.out << " won " << c.won;
        EXPECT_FALSE(logic.isGamePaused()) << "a network game never pauses";
        toggleQuitMenu();
    }
}

TEST_F(QuitMenuTest, ToggleIsRefusedWhileAMovieAGameStartTheCountdownOrTheDisconnectScreen)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    startGame(0);
    // The menu asks this function each time, so changing the flag later in the loop is enough.
    setDisconnectScreenQuery([] { return disconnectShown; });
    struct Case {
        const char* name;
        bool* flag;
    };
    bool starting = false;
    // Each case points at the one flag that blocks the menu, and the loop raises it and lowers it
    // again. Exactly one reason is active per pass, so none can hide behind another.
    for (const Case c : {Case{"movie", &display.moviePlaying}, Case{"game start", &starting},
                         Case{"countdown", &scripts.countdownRunning}, Case{"disconnect screen", &disconnectShown}}) {
        *c.flag = true;
        // The loading state is set by a call and not through a flag, so the local is passed on
        // here. It is false in all passes but its own.
        logic.setLoadingGame(starting);
        toggleQuitMenu();
        EXPECT_FALSE(isQuitMenuVisible()) << c.name;
        // A refusal must come before the layout is loaded, not just leave the menu hidden.
        EXPECT_EQ(find("QuitMenu.wnd:QuitMenuParent"), nullptr) << c.name;
        *c.flag = false;
        logic.setLoadingGame(false);
    }
    // With all four reasons gone the same call works, so the refusals above came from the flags.
    toggleQuitMenu();
    EXPECT_TRUE(isQuitMenuVisible());
}

TEST_F(QuitMenuTest, InputSwitchedOffDisablesSaveLoadAndOptions)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    startGame(0);
    // The two buttons are set on every opening. The second round shows that they are enabled again
    // when input returns.
    ui.inputEnabled = false;
    toggleQuitMenu();
    EXPECT_FALSE(find("QuitMenu.wnd:ButtonSaveLoad")->isEnabledBit());
    EXPECT_FALSE(find("QuitMenu.wnd:ButtonOptions")->isEnabledBit());
    toggleQuitMenu();
    ui.inputEnabled = true;
    toggleQuitMenu();
    EXPECT_TRUE(find("QuitMenu.wnd:ButtonSaveLoad")->isEnabledBit());
    EXPECT_TRUE(find("QuitMenu.wnd:ButtonOptions")->isEnabledBit());
}

// The options screen's back button as that screen answers it: the screen goes, the menu returns.
WindowMsgHandledType optionsBack(GameWindow*, uint32_t message, WindowMsgData data1, WindowMsgData)
{
    // Messages other than a button press are passed over, so the default handling still gets them.
    if (message != WMSG_SELECTED)
        return MSG_IGNORED;
    // For this message the first data word carries the pressed button's window.
    const GameWindow* button = parameterPointer<GameWindow>(data1);
    if (button != nullptr && button->getId() == menuKey("OptionsMenu.wnd:ButtonBack")) {
        // The options screen goes first, then the menu is told to come back. Other buttons are
        // reported as handled with nothing done.
        TheShell->destroyOptionsLayout();
        restoreQuitMenuAfterOptions();
    }
    return MSG_HANDLED;
}

TEST_F(QuitMenuTest, EscClosesTheOptionsScreenFirstThenTheMenu)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    startGame(0);
    toggleQuitMenu();
    EXPECT_EQ(click("QuitMenu.wnd:ButtonOptions"), 1);
    ASSERT_NE(shell.getOptionsLayout(false), nullptr);
    // Puts the small handler above in place of the screen's own, so the test depends only on the
    // Back button and not on the rest of the options code.
    find("OptionsMenu.wnd:OptionsMenuParent")->setSystemFunction(optionsBack);
    EXPECT_FALSE(shown("QuitMenu.wnd:QuitMenuParent")) << "hidden while the options screen is up";

    // While the options screen is up, Esc acts as its Back button and leads to the handler above.
    // The menu counts as visible all along, so this toggle must not close it.
    toggleQuitMenu(); // Esc
    update();
    EXPECT_EQ(shell.getOptionsLayout(false), nullptr) << "the options screen closed";
    EXPECT_TRUE(isQuitMenuVisible());
    EXPECT_TRUE(shown("QuitMenu.wnd:QuitMenuParent")) << "the menu is back";

    toggleQuitMenu(); // Esc again
    EXPECT_FALSE(isQuitMenuVisible());
}

// Options whose layout the game data lacks: a box names the missing file, the menu stays, and Esc
// goes on closing and opening it (the game paused while it shows); Exit then leaves the game.
TEST_F(QuitMenuTest, OptionsWithoutTheirLayoutLeaveTheMenuAsItWas)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    // Removed before the menu asks for the screen, so the load fails at the click.
    std::filesystem::remove(folder.path("Window/Menus/OptionsMenu.wnd"));
    startGame(2);
    toggleQuitMenu();
    // The click still counts as handled although no screen comes of it.
    EXPECT_EQ(click("QuitMenu.wnd:ButtonOptions"), 1);
    EXPECT_EQ(shell.getOptionsLayout(false), nullptr);
    const std::string message = ascii(staticTextContents(find("MessageBox.wnd:StaticTextMessage")));
    EXPECT_NE(message.find("Window/Menus/OptionsMenu.wnd"), std::string::npos) << message;
    EXPECT_TRUE(shown("QuitMenu.wnd:QuitMenuParent")) << "the menu stays";
    EXPECT_EQ(click("MessageBox.wnd:ButtonOk"), 1);
    update();

    toggleQuitMenu(); // Esc
    EXPECT_FALSE(isQuitMenuVisible());
    // The failed opening must not leave the menu thinking that an options screen is up, or this
    // Esc would go to that screen and the game would stay paused.
    EXPECT_FALSE(logic.isGamePaused());
    toggleQuitMenu(); // Esc
    EXPECT_TRUE(isQuitMenuVisible());
    EXPECT_TRUE(shown("QuitMenu.wnd:QuitMenuParent"));
    EXPECT_TRUE(logic.isGamePaused());

    EXPECT_EQ(click("QuitMenu.wnd:ButtonExit"), 1);
    EXPECT_EQ(click("QuitMessageBox.wnd:ButtonYes"), 1);
    update();
    EXPECT_EQ(appended(), std::vector<std::string>{"MSG_CLEAR_GAME_DATA"})
        << "Exit ends the game (the score screen follows)";
}

// An options screen that closes without showing the menu again: the next Esc shows the menu.
TEST_F(QuitMenuTest, EscShowsTheMenuAgainAfterTheOptionsScreenWent)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    startGame(0);
    toggleQuitMenu();
    EXPECT_EQ(click("QuitMenu.wnd:ButtonOptions"), 1);
    ASSERT_NE(shell.getOptionsLayout(false), nullptr);
    // The screen is destroyed behind the menu's back, so nobody calls
    // restoreQuitMenuAfterOptions() and the menu stays hidden while still counting as open.
    shell.destroyOptionsLayout();
    update();
    // A plain toggle would close the menu the player cannot see. With the options screen gone and
    // the menu hidden, it shows the menu instead and keeps the game paused.
    toggleQuitMenu(); // Esc
    EXPECT_TRUE(isQuitMenuVisible());
    EXPECT_TRUE(shown("QuitMenu.wnd:QuitMenuParent"));
    EXPECT_TRUE(logic.isGamePaused());
    toggleQuitMenu();
    EXPECT_FALSE(isQuitMenuVisible());
}

TEST_F(QuitMenuTest, ReturnClosesAndAToggleAfterDestroyLoadsTheLayoutsAgain)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    startGame(0);
    toggleQuitMenu();
    EXPECT_EQ(click("QuitMenu.wnd:ButtonReturn"), 1);
    EXPECT_FALSE(isQuitMenuVisible());

    toggleQuitMenu();
    EXPECT_EQ(click("QuitMenu.wnd:ButtonExit"), 1);
    ASSERT_NE(find("QuitMessageBox.wnd:MessageBoxParent"), nullptr) << "the exit confirmation";
    // This destroys the menu while its box is open. The box is a separate window and stays, so the
    // test destroys it by hand below.
    destroyQuitMenu();
    update(); // the freed windows are gone (the sanitizers see any later use)
    EXPECT_EQ(find("QuitMenu.wnd:QuitMenuParent"), nullptr);
    EXPECT_FALSE(isQuitMenuVisible());
    world.manager.winDestroy(find("QuitMessageBox.wnd:MessageBoxParent"));
    update();

    toggleQuitMenu();
    EXPECT_TRUE(isQuitMenuVisible());
    EXPECT_TRUE(shown("QuitMenu.wnd:QuitMenuParent")) << "loaded again";
    // The windows are new, so the mission text has to be set again. A menu that remembered it as
    // done would show the layout's own text.
    EXPECT_EQ(textOf("QuitMenu.wnd:ButtonRestart"), "GUI:RestartMission");
    toggleQuitMenu();
    // Closes and opens once more: the menu must not hold on to the destroyed box or bring it back.
    toggleQuitMenu();
    EXPECT_EQ(find("QuitMessageBox.wnd:MessageBoxParent"), nullptr);
}

TEST_F(QuitMenuTest, HidingTheMenuClosesItsConfirmationBox)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    startGame(0);
    toggleQuitMenu();
    EXPECT_EQ(click("QuitMenu.wnd:ButtonRestart"), 1);
    ASSERT_NE(find("MessageBox.wnd:MessageBoxParent"), nullptr);
    // Closes the menu directly and not by Esc. The box has to go too, since a later Yes would act
    // for a menu that is no longer there.
    hideQuitMenu();
    update();
    EXPECT_EQ(find("MessageBox.wnd:MessageBoxParent"), nullptr);
    EXPECT_FALSE(isQuitMenuVisible());
    EXPECT_FALSE(logic.isGamePaused());
}

TEST_F(QuitMenuTest, TheInterfacesHideAndToggleReachTheMenu)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    ClientInGameUI client;
    // Puts the real interface in place of the harness's double, as its own functions are under
    // test here.
    TheInGameUI = &client;
    startGame(0);
    ASSERT_NE(quitMenuHooks().toggle, nullptr);
    // The hook is what the interface uses to reach the menu, so both must agree on whether it is
    // visible.
    quitMenuHooks().toggle();
    EXPECT_TRUE(client.isQuitMenuVisible());
    EXPECT_TRUE(logic.isGamePaused());
    client.hideQuitMenu(); // what a game end does
    EXPECT_FALSE(isQuitMenuVisible());
    EXPECT_FALSE(client.isQuitMenuVisible());
    EXPECT_FALSE(logic.isGamePaused());
    // The single-player menu runs the transition group QuitFull, where the no-save layout runs
    // QuitNoSave.
    EXPECT_EQ(transitions.log.back(), "back QuitFull");
    // client dies at the end of this body, before the fixture is torn down. The global has to
    // point at the double again by then.
    TheInGameUI = &ui;
}

} // namespace
