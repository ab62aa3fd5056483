/*
 * Drives the campaign difficulty box, the single player menu and the message of the day through
 * their loaded layouts, with clicks and keys. A radio button sets the pending choice, and OK
 * stores it as a setting, hands it to the campaign manager and leads to a new game message, while
 * Cancel drops the campaign. The tests share the fixture's shell, window manager, settings file
 * and campaign state, so a loop must undo what its last pass left. Closed windows and queued
 * messages show up only after an update or a tick, which is why one stands before many of the
 * checks.
 */
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"
#include "GameEngine/Settings/SettingsStore.h"
#include "Tests/GameEngine/GameClient/Menus/MainMenuFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Opens the box directly, without going through a menu button, and prepares the settings file it
// reads.
class DifficultySelectTest : public Tests::MainMenuFixture {
protected:
    // The box as its owner makes it: the layout loaded, its Init run.
    WindowLayout* openBox()
    {
        WindowLayout* box = TheWindowManager->loadLayout(AsciiString("Menus/DifficultySelect.wnd"));
        EXPECT_NE(box, nullptr);
        // The EXPECT above does not stop the function, so a failed load must be kept from the Init
        // call. The caller then gets the null and asserts on it.
        if (box != nullptr)
            box->runInit(nullptr);
        return box;
    }
    // False for a missing window as well as for an unselected one, so a wrong radio name fails the
    // EXPECT_TRUE that uses it.
    bool checked(const char* radio)
    {
        const GameWindow* window = find((std::string("DifficultySelect.wnd:") + radio).c_str());
        return window != nullptr && (window->getState() & WIN_STATE_SELECTED) != 0;
    }
    // The settings file as the user left it before the run.
    void storeDifficultyText(const char* value)
    {
        // Drops the store with the values it holds, so that the next access takes them from the
        // file written here.
        SettingsStore::destroyInstance();
        std::ofstream(settings.settingsPath(), std::ios::binary) << "[General]\nCampaignDifficulty = " << value << "\n";
    }
};

TEST_F(DifficultySelectTest, EachChoiceIsStoredAndStartsTheCampaign)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    open();
    struct Case {
        const char* radio;
        int stored;
    };
    for (const Case& c : {Case{"RadioButtonEasy", 0}, Case{"RadioButtonMedium", 1}, Case{"RadioButtonHard", 2}}) {
        SCOPED_TRACE(c.radio);
        // Set anew in each pass, so every choice starts from the same campaign.
        campaigns.setCampaign("USA");
        WindowLayout* box = openBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(TheWindowManager->getTopModal(), find("DifficultySelect.wnd:DifficultySelectParent"));
        EXPECT_EQ(click((std::string("DifficultySelect.wnd:") + c.radio).c_str()), 1);
        // The click on the radio button alone changes the choice; OK has not been pressed yet.
        EXPECT_EQ(difficultySelectChoice(), c.stored);
        EXPECT_EQ(click("DifficultySelect.wnd:ButtonOk"), 1);
        update();
        EXPECT_EQ(find("DifficultySelect.wnd:DifficultySelectParent"), nullptr) << "the box is gone";
        EXPECT_EQ(TheWindowManager->getTopModal(), nullptr);
        // The fallback -1 is none of the expected values, so a setting that was not stored fails
        // even for easy, which is 0.
        EXPECT_EQ(getSettingInt("General.CampaignDifficulty", -1), c.stored);
        EXPECT_EQ(campaigns.difficulty(), c.stored);
        tick();
        // The whole list is compared, so a second message would fail too. The middle number is the
        // difficulty: medium gives "MSG_NEW_GAME 0 1 0".
        EXPECT_EQ(appended(), Lines{"MSG_NEW_GAME 0 " + std::to_string(c.stored) + " 0"});
        EXPECT_STREQ(globals.pendingMapName.str(), "Maps\\Duel\\Duel.map");
        // Starting the campaign used up this menu's run, so its state is reset and the main menu
        // opened again for the next choice.
        resetMainMenuRun();
        shell.popImmediate();
        open();
    }
}

TEST_F(DifficultySelectTest, TheStoredValueIsClampedElseTheScriptEnginesIsTaken)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    struct Case {
        const char* stored; // null: no value
        int scriptDifficulty;
        const char* preselected;
        int chosen;
    };
    // The stored 7 is cut to 2 and -1 raised to 0, both against a script difficulty of 1, so
    // taking the wrong source would show. Without a stored value the script's 2 and 0 come through
    // unchanged.
    for (const Case& c : {Case{"7", 1, "RadioButtonHard", 2}, Case{"-1", 1, "RadioButtonEasy", 0},
                          Case{nullptr, 2, "RadioButtonHard", 2}, Case{nullptr, 0, "RadioButtonEasy", 0}}) {
        SCOPED_TRACE(c.stored != nullptr ? c.stored : "none");
        if (c.stored != nullptr)
            storeDifficultyText(c.stored);
        else {
            // The passes before this one wrote a value. Both the store in memory and the file must
            // go, or that value would be found again.
            SettingsStore::destroyInstance();
            std::filesystem::remove(settings.settingsPath());
        }
        scripts.difficulty = c.scriptDifficulty;
        WindowLayout* box = openBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(checked(c.preselected));
        EXPECT_EQ(difficultySelectChoice(), c.chosen);
        // Closes the box, so the next pass does not open a second one over it.
        EXPECT_EQ(click("DifficultySelect.wnd:ButtonCancel"), 1);
        update();
    }
}

TEST_F(DifficultySelectTest, CancelLeavesTheCampaign)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    // Campaign, mission, points and difficulty are all moved off their starting values, so that
    // the reset by Cancel can be seen: 12 points become 0 and difficulty 2 becomes 1.
    campaigns.setCampaign("USA");
    campaigns.gotoNextMission();
    campaigns.setRankPoints(12);
    campaigns.setDifficulty(2);
    ASSERT_NE(openBox(), nullptr);
    EXPECT_EQ(click("DifficultySelect.wnd:ButtonCancel"), 1);
    update();
    EXPECT_EQ(campaigns.currentCampaign(), nullptr);
    EXPECT_EQ(campaigns.rankPoints(), 0);
    EXPECT_EQ(campaigns.difficulty(), 1);
    EXPECT_EQ(TheWindowManager->getTopModal(), nullptr);
    EXPECT_EQ(find("DifficultySelect.wnd:DifficultySelectParent"), nullptr);
    EXPECT_TRUE(appended().empty());
}

TEST_F(DifficultySelectTest, SinglePlayerNewPushesTheMapSelectionAndEscPopsOnce)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    // A map selection layout of a single parent window is enough here, since only its place on the
    // shell's stack is checked.
    write("Menus/MapSelectMenu.wnd",
          "FILE_VERSION = 2;\nSTARTLAYOUTBLOCK\nENDLAYOUTBLOCK\n" +
              window("USER", rect(0, 0, 800, 600), "  NAME = \"MapSelectMenu.wnd:Parent\";\n  STATUS = ENABLED;\n"));
    globals.shellAnimation = false; // the buttons stay where the layout puts them
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Esc" : "New");
        // The first pass ends with three screens on the stack; the second must start from none for
        // its counts to hold.
        while (shell.getScreenCount() > 0)
            shell.popImmediate();
        update(); // the windows of the screens popped are freed
        resetMainMenuRun();
        open();
        shell.pushScreen(AsciiString("Menus/SinglePlayerMenu.wnd"));
        tick();
        ASSERT_EQ(shell.getScreenCount(), 2) << "the main menu left first";
        ASSERT_NE(find("SinglePlayerMenu.wnd:SinglePlayerMenuParent"), nullptr);
        if (escape) {
            EXPECT_EQ(key(1, false), 1);
            EXPECT_EQ(key(1, true), 1) << "the release presses Back";
            // The screen is already on its way out after the first release. A second Esc that
            // still counted would pop the main menu as well and leave 0 screens instead of 1.
            EXPECT_EQ(key(1, false), 0) << "the leaving screen lets Esc pass";
            EXPECT_EQ(key(1, true), 0);
            tick();
            tick();
            ASSERT_EQ(shell.getScreenCount(), 1) << "popped once";
            EXPECT_STREQ(shell.top()->getFilename().str(), "Menus/MainMenu.wnd");
        } else {
            EXPECT_EQ(click("SinglePlayerMenu.wnd:ButtonNew"), 1);
            // Back is clicked while the screen is already leaving for New. Its result is not
            // checked; what counts is that the map selection still comes third and nothing is
            // popped.
            click("SinglePlayerMenu.wnd:ButtonBack");
            tick();
            ASSERT_EQ(shell.getScreenCount(), 3);
            EXPECT_STREQ(shell.top()->getFilename().str(), "Menus/MapSelectMenu.wnd");
        }
    }
}

TEST_F(DifficultySelectTest, TheMessageOfTheDayClosesWithItsButton)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    WindowLayout* motd = TheWindowManager->loadLayout(AsciiString("Menus/MOTD.wnd"));
    ASSERT_NE(motd, nullptr);
    // Shown first, so that the hidden state checked after the click is the button's work.
    motd->setHidden(false);
    GameWindow* window = find("MOTD.wnd:MOTDParent");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(click("MOTD.wnd:CloseMOTD"), 1);
    EXPECT_TRUE(window->isHidden());
    // The button only hides the window. The test loaded the layout itself, so it destroys the
    // windows and then deletes the layout that holds them.
    motd->destroyWindows();
    delete motd;
}

} // namespace
