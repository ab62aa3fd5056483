/*
 * Plays the main menu as a player would and checks what comes out of it: transition groups in
 * transitions.log, script events in scripts.uiEvents, the messages that appended() returns,
 * message boxes and the screen count. The tests press or hover buttons through the fixture and
 * then call tick(), because much of what a press starts is carried out by a later update.
 * transitions.done tells the menu whether a transition is still running, so a test can hold an
 * action back and then let it go. The menu remembers its earlier visits, so a test that wants
 * another first visit calls resetMainMenuRun() and pops the screen before it opens the menu again.
 */
#include "GameEngine/Common/Campaign/ChallengeValdors.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/Menus/MessageBoxes.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"
#include "GameEngine/Settings/SettingsStore.h"
#include "Tests/GameEngine/GameClient/Menus/MainMenuFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class MainMenuRevealTest : public Tests::MainMenuFixture {};

TEST_F(MainMenuRevealTest, MouseMovesBeyondTwentyPixelsFromTheFirstPosition)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    open();
    EXPECT_TRUE(logged("back FadeWholeScreen")) << "the first visit fades the screen in";
    // A static text draws its own string, not the window text.
    EXPECT_EQ(std::u16string(staticTextContents(find("MainMenu.wnd:LabelVersion")).str()).rfind(u"Orvane ", 0), 0u)
        << "the version label shows the program's version";
    // If this were recorded as the first position, the move to (100, 100) would be 100 pixels away
    // and would reveal the menu one line further down.
    EXPECT_EQ(mouseAt(0, 0), MSG_IGNORED) << "(0, 0) is no position";
    EXPECT_EQ(mouseAt(100, 100), MSG_IGNORED) << "the first position is only recorded";
    // Both moves lie exactly 20 pixels from (100, 100) on each axis, so 20 itself does not reveal.
    // The straight-line distance is about 28, which shows that the axes are compared separately.
    // From the first move to the second it is 40 on each axis, so the distance counts from the
    // first position and not from the last one.
    EXPECT_EQ(mouseAt(120, 80), MSG_IGNORED);
    EXPECT_EQ(mouseAt(80, 120), MSG_IGNORED);
    // An update on its own must not reveal the menu either, as long as globals.fixedTimeStep is
    // not set.
    tick();
    EXPECT_FALSE(revealed());
    // Nothing to click before the reveal: the default menu's buttons come with its flash.
    for (const char* button : {"ButtonSinglePlayer", "ButtonMultiplayer", "ButtonLoadReplay", "ButtonOptions",
                               "ButtonCredits", "ButtonKelvar", "ButtonExit"})
        EXPECT_TRUE(find((std::string("MainMenu.wnd:") + button).c_str())->isHidden()) << button;
    // 21 pixels on x alone are enough, with y unchanged.
    EXPECT_EQ(mouseAt(121, 100), MSG_HANDLED);
    EXPECT_TRUE(revealed());
    EXPECT_FALSE(find("MainMenu.wnd:ButtonSinglePlayer")->isHidden()) << "no flash group here: shown at once";
    EXPECT_TRUE(logged("queue MainMenuDefaultMenu"));
    EXPECT_FALSE(find("MainMenu.wnd:MapBorder2")->isHidden());
    EXPECT_EQ(mouseAt(500, 500), MSG_IGNORED) << "after the reveal the callback lets everything pass";

    // Another visit in the same run waits for nothing.
    transitions.log.clear();
    // Init runs again on the open layout without resetMainMenuRun(), so the state of the first
    // visit still holds. The log was emptied before it, since the fade of that first visit would
    // otherwise still be found.
    MainMenuInit(shell.top(), nullptr);
    EXPECT_FALSE(logged("back FadeWholeScreen"));
    EXPECT_FALSE(find("MainMenu.wnd:MainMenuRuler")->isHidden());
}

TEST_F(MainMenuRevealTest, AKeyOrAnAutomatedRunReveals)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    open();
    EXPECT_EQ(mouseAt(300, 300), MSG_IGNORED);
    // 20 pixels back on each axis is still within the limit, so the reveal below can come from the
    // key alone.
    EXPECT_EQ(mouseAt(280, 280), MSG_IGNORED);
    EXPECT_EQ(key(0x1E, false), 1) << "the key goes to the parent, which has the focus";
    EXPECT_TRUE(revealed());

    // Without the reset the next open() would count as a later visit, which does not wait for a
    // reveal. The log has to go as well: revealed() searches all of it and would find the start
    // line that the key caused.
    resetMainMenuRun();
    transitions.log.clear();
    shell.popImmediate();
    globals.fixedTimeStep = true;
    open();
    EXPECT_FALSE(revealed());
    tick();
    EXPECT_TRUE(revealed()) << "-fixedTimeStep reveals with the first update";
}

class MainMenuTest : public Tests::MainMenuFixture {
protected:
    // Opens the menu, reveals it with a key and lets one more update run. The log and the script
    // events are emptied at the end, so that a test can compare the complete lists with what its
    // own presses caused.
    void openRevealed()
    {
        open();
        tick();
        key(0x1E, false);
        tick();
        transitions.log.clear();
        scripts.uiEvents.clear();
    }
};

TEST_F(MainMenuTest, FactionPulsesWaitForTheRunningTransition)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    openRevealed();
    press("MainMenu.wnd:ButtonSinglePlayer");
    EXPECT_TRUE(logged("queue MainMenuSinglePlayerMenu"));
    // What the groups would do: the default menu's buttons go, the single-player menu's come.
    for (const char* name : {"ButtonSinglePlayer", "ButtonMultiplayer", "ButtonLoadReplay", "ButtonOptions",
                             "ButtonCredits", "ButtonKelvar", "ButtonExit"})
        find((std::string("MainMenu.wnd:") + name).c_str())->hide(true);
    for (const char* name : {"ButtonTRAINING", "ButtonChallenge", "ButtonUSA", "ButtonZUV", "ButtonChina",
                             "ButtonSkirmish", "ButtonSingleBack"})
        find((std::string("MainMenu.wnd:") + name).c_str())->hide(false);
    // From here the menu sees a transition as still running. The log is emptied after the press,
    // so that a pulse sent too early would be the one entry in it.
    transitions.done = false;
    transitions.log.clear();
    hover("MainMenu.wnd:ButtonUSA"); // the mouse itself: the layout's buttons track it
    tick();
    EXPECT_TRUE(transitions.log.empty()) << "the pulse waits while the transition runs";
    transitions.done = true;
    tick();
    // The whole log is compared, so the pulse must be queued exactly once, and by the first update
    // after the transition has ended.
    EXPECT_EQ(transitions.log, Lines{"queue MainMenuFactionUS"});

    // Leaving the button before the transition ends cancels the pulse.
    press("MainMenu.wnd:ButtonSingleBack");
    transitions.done = false;
    transitions.log.clear();
    // Entering and leaving both happen before any update. Two updates follow the end of the
    // transition, so a pulse that came one update late would be noticed too.
    hoverMessage("MainMenu.wnd:ButtonChina", true);
    hoverMessage("MainMenu.wnd:ButtonChina", false);
    transitions.done = true;
    tick();
    tick();
    EXPECT_TRUE(transitions.log.empty());

    // Without a transition the group starts and plays back at once.
    hoverMessage("MainMenu.wnd:ButtonZUV", true);
    // No tick stands between the two messages and the check: with no transition running, both log
    // lines come straight from the hover messages. The log needs no clearing, as it was just found
    // empty.
    hoverMessage("MainMenu.wnd:ButtonZUV", false);
    EXPECT_EQ(transitions.log, (Lines{"queue MainMenuFactionZUV", "back MainMenuFactionZUV"}));
}

TEST_F(MainMenuTest, HoverOfTheNamedButtonsSignalsScriptEvents)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    openRevealed();
    // The buttons need not be visible. hoverMessage() hands the message straight to
    // MainMenuSystem, so it is enough that find() knows the window, even though the multiplayer
    // choices have not been opened.
    for (const char* name : {"Online", "Network", "Options", "Exit"}) {
        const std::string button = std::string("MainMenu.wnd:Button") + name;
        EXPECT_EQ(hoverMessage(button.c_str(), true), MSG_HANDLED);
        hoverMessage(button.c_str(), false);
    }
    EXPECT_EQ(scripts.uiEvents, (Lines{"ShellMainMenuOnlineHighlighted", "ShellMainMenuOnlineUnhighlighted",
                                       "ShellMainMenuNetworkHighlighted", "ShellMainMenuNetworkUnhighlighted",
                                       "ShellMainMenuOptionsHighlighted", "ShellMainMenuOptionsUnhighlighted",
                                       "ShellMainMenuExitHighlighted", "ShellMainMenuExitUnhighlighted"}));
}

TEST_F(MainMenuTest, ChallengeThenBackThenAFactionStartsTheCampaign)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    openRevealed();
    press("MainMenu.wnd:ButtonSinglePlayer");
    tick();
    press("MainMenu.wnd:ButtonChallenge");
    tick();
    // Back has to undo the choice of Challenge. If that choice were still in force, Medium would
    // lead to the challenge screen instead of starting the USA campaign.
    press("MainMenu.wnd:ButtonDiffBack");
    EXPECT_TRUE(logged("back MainMenuDifficultyMenuTrainingBack"));
    tick();
    press("MainMenu.wnd:ButtonUSA");
    tick();
    press("MainMenu.wnd:ButtonMedium");
    tick();
    EXPECT_EQ(shell.getScreenCount(), 1) << "no challenge screen was pushed";
    // The second number is the difficulty: Medium gives 1 here, while Easy gives 0 in the training
    // test.
    EXPECT_EQ(appended(), (Lines{"MSG_NEW_GAME 0 1 0"}));
    // The fallback of -1 differs from the expected 1, so a setting that was never stored fails the
    // check.
    EXPECT_EQ(getSettingInt("General.CampaignDifficulty", -1), 1);
    EXPECT_EQ(scripts.difficulty, 1);
}

TEST_F(MainMenuTest, TheChallengeDifficultyGoesToThePersonaStoreAndOpensTheChallengeMenu)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    // Nothing hands this object to the menu, yet the chosen difficulty must arrive in it, so it
    // has to exist before ButtonHard is pressed.
    ChallengeValdors personas;
    openRevealed();
    press("MainMenu.wnd:ButtonSinglePlayer");
    tick();
    press("MainMenu.wnd:ButtonChallenge");
    tick();
    press("MainMenu.wnd:ButtonHard");
    // Read before any tick: the press itself stores the difficulty, and the updates after it bring
    // up the challenge menu.
    EXPECT_EQ(personas.difficulty(), 2);
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_NE(find("ChallengeMenu.wnd:ParentChallengeMenu"), nullptr);
    EXPECT_TRUE(appended().empty()) << "no game starts before a persona is played";
}

TEST_F(MainMenuTest, ExitQuitsAtOnceInAWindowAndAsksInFullScreen)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    openRevealed();
    press("MainMenu.wnd:ButtonExit");
    update();
    EXPECT_TRUE(appended().empty()) << "no game runs: nothing to clear";
    EXPECT_EQ(scripts.uiEvents, Lines{"ShellMainMenuExitPushed"});
    EXPECT_EQ(find("QuitMessageBox.wnd:MessageBoxParent"), nullptr) << "no question";

    resetMainMenuRun();
    shell.popImmediate();
    open();
    // Gives the menu a running shell game to clear, which the first part of the test did not have.
    // The window mode is unchanged, so Exit still asks no question.
    logic.prepareNewGame(GAME_SHELL, 1, 0);
    // Called to drop what has been appended so far, so that the next call returns what the press
    // adds.
    appended();
    press("MainMenu.wnd:ButtonExit");
    EXPECT_EQ(appended(), Lines{"MSG_CLEAR_GAME_DATA"}) << "the shell map's game is cleared";

    resetMainMenuRun();
    shell.popImmediate();
    globals.windowed = false;
    open();
    // The two exits above each signalled the same event, so the list is emptied to show that this
    // press adds nothing until Yes is clicked.
    scripts.uiEvents.clear();
    press("MainMenu.wnd:ButtonExit");
    EXPECT_EQ(boxText("QuitMessageBox.wnd"), "GUI:QuitPopupMessage");
    EXPECT_TRUE(scripts.uiEvents.empty()) << "nothing quits before Yes";
    EXPECT_EQ(click("QuitMessageBox.wnd:ButtonYes"), 1);
    EXPECT_EQ(scripts.uiEvents, Lines{"ShellMainMenuExitPushed"});
}

TEST_F(MainMenuTest, HardwareHintOnceThenModProblemsOnTheNextUpdate)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    // The fixture's hint reports 2 cores and 4 threads, which fill the first two places. Keys
    // without a text here show up in the box as the key itself.
    text.texts["ORV:HardwareHintCpu"] = "cores %d threads %d of %d";
    text.texts["ORV:ModProblemOtherGame"] = "for game %d %s";
    // One problem of each kind from 0 to 5, with 10 + kind as its game number. The detail "%n%s"
    // looks like a format but must appear unchanged: kind 1 gives "Mod1: for game 11 %s (%n%s)",
    // where the number alone is filled in. Kind 2 has an empty detail and so gets no brackets.
    for (int kind = 0; kind < 6; ++kind)
        archives.addModProblem(ModProblem{AsciiString(("Mod" + std::to_string(kind)).c_str()), kind, 10 + kind,
                                          AsciiString(kind == 2 ? "" : "%n%s")});
    hintFlagged = true;
    open();
    tick();
    EXPECT_EQ(boxText(), "ORV:HardwareHintText\ncores 2 threads 4 of 4\n\nORV:HardwareHintOnce");
    EXPECT_FALSE(hintFlagged) << "the engine's flag is cleared";
    EXPECT_TRUE(getHardwareHintShown()) << "shown once per user";
    EXPECT_EQ(click("MessageBox.wnd:ButtonOk"), 1);
    // Lets the closed box go away. The mod problems wait for the menu's next update, so no box is
    // open in between.
    update();
    EXPECT_EQ(boxText(), "");
    tick();
    const std::string problems = boxText();
    std::cout << problems << "\n";
    EXPECT_EQ(problems, "ORV:ModProblemsText\n"
                        "Mod0: ORV:ModProblemMissing (%n%s)\n"
                        "Mod1: for game 11 %s (%n%s)\n"
                        "Mod2: ORV:ModProblemUnreadable\n"
                        "Mod3: ORV:ModProblemPartial (%n%s)\n"
                        "Mod4: ORV:ModProblemPackage (%n%s)\n"
                        "Mod5: ORV:ModProblemManifest (%n%s)");
    EXPECT_EQ(click("MessageBox.wnd:ButtonOk"), 1);
    update();
    tick();
    EXPECT_EQ(boxText(), "") << "each shows once per run";
}

TEST_F(MainMenuTest, NoPopupWithoutProblemsOrInAutomatedRuns)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    open();
    tick();
    EXPECT_EQ(find("MessageBox.wnd:MessageBoxParent"), nullptr) << "an empty problem list shows nothing";

    archives.addModProblem(ModProblem{AsciiString("Mod"), ModProblem::MISSING, 1, AsciiString()});
    hintFlagged = true;
    // Each setting is tried alone: run 0 has runnerMode with quitAfterFrame at 0, run 1 has
    // quitAfterFrame at 30 with runnerMode off.
    for (int run = 0; run < 2; ++run) {
        resetMainMenuRun();
        shell.popImmediate();
        globals.runnerMode = run == 0;
        globals.quitAfterFrame = run == 1 ? 30 : 0;
        open();
        tick();
        // The hint and the mod problems come with different updates, so one tick could miss the
        // second box. The hint flag must also survive, which leaves the hint for an ordinary run.
        tick();
        EXPECT_EQ(find("MessageBox.wnd:MessageBoxParent"), nullptr) << "run " << run;
        EXPECT_TRUE(hintFlagged);
    }
}

TEST_F(MainMenuTest, AMissingMapEditorIsReported)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    openRevealed();
    press("MainMenu.wnd:ButtonKelvar");
    EXPECT_EQ(boxText(), "GUI:KelvarLoadFailed");
    EXPECT_EQ(shell.getScreenCount(), 1);
}

// A button whose screen (or campaign) the game data lacks: a box names what is missing, and the main
// menu stays for the next choice.
TEST_F(MainMenuTest, ButtonsWhoseScreensAreMissingSayWhatIsMissing)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    struct Case {
        std::vector<const char*> buttons;
        const char* missing;
    };
    // The buttons of a case are pressed in order, from the default menu down to the one whose
    // target is missing.
    const Case cases[] = {
        {{"ButtonMultiplayer", "ButtonNetwork"}, "Window/Menus/LanLobbyMenu.wnd"},
        {{"ButtonLoadReplay", "ButtonLoadGame"}, "Window/Menus/SaveLoad.wnd"},
        {{"ButtonCredits"}, "Window/Menus/CreditsMenu.wnd"},
        {{"ButtonOptions"}, "Window/Menus/OptionsMenu.wnd"},
        {{"ButtonSinglePlayer", "ButtonZUV", "ButtonEasy"}, "Data/INI/Campaign.ini: Campaign ZUV"},
    };
    for (const Case& c : cases) {
        // Done in each round before the menu opens. Removing a file that is already gone is no
        // error, so the later rounds pass through here unharmed.
        for (const char* file : {"LanLobbyMenu.wnd", "SaveLoad.wnd", "CreditsMenu.wnd", "OptionsMenu.wnd"})
            std::filesystem::remove(folder.path(std::string("Window/Menus/") + file));
        // Empties the shell completely, so that the screen count of 1 below speaks for this case
        // alone.
        while (shell.getScreenCount() > 0)
            shell.popImmediate();
        resetMainMenuRun();
        openRevealed();
        for (const char* button : c.buttons) {
            press((std::string("MainMenu.wnd:") + button).c_str());
            for (int i = 0; i < 3; ++i)
                tick();
        }
        // Searches for the key and the name together instead of comparing the whole text, so the
        // box may say more around them.
        EXPECT_NE(boxText().find(std::string("ORV:FileMissing\n") + c.missing), std::string::npos)
            << c.missing << ": " << boxText();
        EXPECT_EQ(shell.getScreenCount(), 1) << c.missing;
        EXPECT_FALSE(find("MainMenu.wnd:MainMenuParent")->isHidden()) << c.missing;
        EXPECT_TRUE(appended().empty()) << c.missing << ": no game starts";
        if (std::string(c.missing).ends_with("OptionsMenu.wnd")) {
            EXPECT_FALSE(find("MainMenu.wnd:MapBorder2")->isHidden()) << "the menu's border stays";
        }
        // An ASSERT, because a box left open would give the next case the wrong text to read.
        ASSERT_EQ(click("MessageBox.wnd:ButtonOk"), 1) << c.missing;
        update();
    }
}

TEST_F(MainMenuTest, ALayoutWithoutBordersAndSaveButtonsStillWorks)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    // Replaces the project's layout with a parent and two buttons. The callbacks keep their names,
    // so the same menu code runs while windows such as MapBorder2 are absent.
    write("Menus/MainMenu.wnd",
          "FILE_VERSION = 2;\nSTARTLAYOUTBLOCK\n  LAYOUTINIT = MainMenuInit;\n  LAYOUTUPDATE = MainMenuUpdate;\n"
          "  LAYOUTSHUTDOWN = MainMenuShutdown;\nENDLAYOUTBLOCK\n" +
              window("USER", rect(0, 0, 800, 600),
                     "  NAME = \"MainMenu.wnd:MainMenuParent\";\n  STATUS = ENABLED;\n"
                     "  SYSTEMCALLBACK = \"MainMenuSystem\";\n  INPUTCALLBACK = \"MainMenuInput\";\nCHILD\n" +
                         window("PUSHBUTTON", rect(300, 250, 500, 290),
                                "  NAME = \"MainMenu.wnd:ButtonSinglePlayer\";\n  STATUS = ENABLED;\n") +
                         window("PUSHBUTTON", rect(300, 310, 500, 350),
                                "  NAME = \"MainMenu.wnd:ButtonOptions\";\n  STATUS = ENABLED;\n") +
                         "ENDALLCHILDREN\n"));
    globals.fixedTimeStep = true;
    open();
    tick();
    EXPECT_FALSE(revealed()) << "the update's reveal needs MapBorder2";
    EXPECT_EQ(key(0x1E, false), 1);
    EXPECT_TRUE(revealed());
    // The remaining calls carry no expectations. They pass by getting through the menu's handling,
    // the overlay restore and an update although the windows these may look for do not exist.
    press("MainMenu.wnd:ButtonSinglePlayer");
    tick();
    press("MainMenu.wnd:ButtonOptions");
    restoreMainMenuOverlays();
    tick();
}

TEST_F(MainMenuTest, ResolutionCancelRevertsOnlyWhenTheDisplayTakesThePreviousMode)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    openRevealed();
    display.refuseModes = true;
    // The first mode is the one Cancel goes back to, the second is the new one that the box names.
    showResolutionConfirmation(MainMenuDisplayMode{1024, 768, 32, true}, MainMenuDisplayMode{1280, 1024, 32, true});
    EXPECT_EQ(boxText(), "GUI:Resolution: 1280x1024\n");
    EXPECT_EQ(click("MessageBox.wnd:ButtonCancel"), 1);
    update();
    // The previous mode was requested but refused, so nothing may be stored: a stored resolution
    // would not match what the display shows.
    EXPECT_EQ(display.modeRequests, Lines{"1024x768"});
    EXPECT_FALSE(SettingsStore::instance().getStoredValue("Display.Resolution").has_value());
    EXPECT_EQ(find("MessageBox.wnd:MessageBoxParent"), nullptr) << "the box only closes";
    ASSERT_NE(find("MainMenu.wnd:MainMenuParent"), nullptr) << "the menu stays";

    display.refuseModes = false;
    showResolutionConfirmation(MainMenuDisplayMode{1024, 768, 32, true}, MainMenuDisplayMode{1280, 1024, 32, true});
    EXPECT_EQ(click("MessageBox.wnd:ButtonCancel"), 1);
    update();
    // Once the display accepts the mode, the setting, the globals and the display must all agree
    // on 1024 by 768. The setting holds the two numbers with a space between them.
    EXPECT_EQ(SettingsStore::instance().getStoredValue("Display.Resolution").value_or(""), "1024 768");
    EXPECT_EQ(globals.xResolution, 1024);
    EXPECT_EQ(globals.yResolution, 768);
    EXPECT_EQ(display.width(), 1024u);
    ASSERT_EQ(shell.getScreenCount(), 1);
    EXPECT_STREQ(shell.top()->getFilename().str(), "Menus/MainMenu.wnd") << "the main menu is pushed again";
}

class MainMenuCampaignStartTest : public Tests::MainMenuFixture {
protected:
    // The reveal, Single Player, USA and Medium, then the updates until the game starts.
    Lines startTheUsaCampaign()
    {
        return startCampaign("MainMenu.wnd:ButtonUSA", "MainMenu.wnd:ButtonMedium", "Maps\\Duel\\Duel.map");
    }
    // The same with the campaign button, the difficulty button and the first mission's map.
    Lines startCampaign(const char* campaignButton, const char* difficultyButton, const char* firstMap)
    {
        // Walks the whole way from opening the menu to the start and returns the messages of the
        // last step. It checks on the way that the press sets the map at once, while the new game
        // message is held back until the transitions are done.
        open();
        tick();
        key(0x1E, false);
        tick();
        press("MainMenu.wnd:ButtonSinglePlayer");
        tick();
        press(campaignButton);
        tick();
        // A seed other than 0, so that a caller finding 0 afterwards knows that the start of the
        // campaign has reset it.
        seedRandom(99);
        press(difficultyButton);
        EXPECT_STREQ(globals.pendingMapName.str(), firstMap) << "the pending map is set with the choice";
        // Set after the press and before the update, so that this update finds the choice already
        // made but the transition still running.
        transitions.done = false;
        tick();
        EXPECT_TRUE(appended().empty()) << "the game waits for the transitions";
        transitions.done = true;
        tick();
        return appended();
    }
};

TEST_F(MainMenuCampaignStartTest, MediumOnUsaStartsTheFirstMission)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    // Points other than 0 are needed to show that they are left out: the last number of the
    // message is still 0.
    campaigns.setRankPoints(7);
    const Lines lines = startTheUsaCampaign();
    for (const std::string& line : lines)
        std::cout << "appended: " << line << "\n";
    std::cout << "pending map: " << globals.pendingMapName.str() << "\n";
    EXPECT_EQ(lines, Lines{"MSG_NEW_GAME 0 1 0"}) << "the expansion build carries no rank points";
    EXPECT_STREQ(globals.pendingMapName.str(), "Maps\\Duel\\Duel.map");
    EXPECT_EQ(getRandomSeed(), 0u);
    EXPECT_EQ(campaigns.difficulty(), 1);
    EXPECT_TRUE(logged("queue FadeWholeScreen"));
    // The screen leaves once the shell and the transitions are done.
    EXPECT_TRUE(find("MainMenu.wnd:MainMenuParent")->isHidden());

    EXPECT_EQ(campaignStartRankArgument(false, 7), 7) << "the base game carries them";
    EXPECT_EQ(campaignStartRankArgument(true, 7), 0);
}

TEST_F(MainMenuCampaignStartTest, EasyOnTrainingStartsTheSampleTrainingMission)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    EXPECT_EQ(
        startCampaign("MainMenu.wnd:ButtonTRAINING", "MainMenu.wnd:ButtonEasy", "Maps\\Training01\\Training01.map"),
        Lines{"MSG_NEW_GAME 0 0 0"});
    EXPECT_EQ(campaigns.difficulty(), 0);
    // Stops the test here if there is no mission, since the next line reads through the pointer.
    ASSERT_NE(campaigns.currentMission(), nullptr);
    EXPECT_STREQ(campaigns.currentMission()->m_name.str(), "training01");
}

TEST_F(MainMenuCampaignStartTest, TheShellMapsGameEndsFirst)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    globals.shellMapOn = true;
    // The shell game is already running when the menu opens. The messages so far are dropped, so
    // the list compared below belongs to the campaign start.
    logic.prepareNewGame(GAME_SHELL, 1, 0);
    appended();
    // MSG_NEW_GAME stands alone. Exit ends a shell game by appending MSG_CLEAR_GAME_DATA, but here
    // no such message appears and the mode already reads GAME_NONE.
    EXPECT_EQ(startTheUsaCampaign(), Lines{"MSG_NEW_GAME 0 1 0"});
    EXPECT_EQ(logic.getGameMode(), GAME_NONE) << "the shell map's game ended";
}

} // namespace
