// The save/load screen over a save folder of files written by the game state's own writer: the
// full-screen variant from the shell and the popup the quit menu opens over a game.

#include "GameEngine/Common/GameEngine.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/Menus/SaveLoadMenu.h"
#include "GameEngine/GameLogic/System/GameState.h"
#include "Tests/GameEngine/GameClient/Menus/ScoreScreenFixture.h"
#include "Tests/GameEngine/GameLogic/System/SaveGameFixture.h"
#include "Tests/Support/FakeClock.h"

#include <iostream>

namespace {

using Lines = std::vector<std::string>;

using Tests::narrowText;

// Runs the save/load screen against a real game state that writes and reads save files, with fakes
// for the clock, the notices and the engine. The fixture puts its own engine and game state into
// the globals and restores the old ones at the end. A test writes its saves first, then opens
// either the full screen or the popup. That choice sets the window-name prefix the other helpers
// depend on, so they work only after one of the two has been opened. Results are read from the
// list rows, the panels, the save files and the description held by the game state.
UnicodeString wideText(const std::string& text)
{
    const std::u16string wide(text.begin(), text.end());
    return UnicodeString(wide.c_str(), static_cast<int>(wide.size()));
}

// Stands in for the global engine, so a test can tell how many resets a load or a failed load
// caused. It still resets the game logic, because the tests check the game mode afterwards.
class CountingEngine final : public GameEngine {
public:
    // What the engine's reset does to the game logic, counted.
    void reset() override
    {
        ++resets;
        if (TheGameLogic != nullptr)
            TheGameLogic->reset();
    }
    int resets = 0;
};

class SaveLoadFlowTest : public Tests::ScoreScreenFixture {
protected:
    // The old pointers are taken in the initializer list, before the body overwrites the globals.
    SaveLoadFlowTest() : m_savedEngine(TheGameEngine), m_savedState(TheGameState)
    {
        TheGameEngine = &engine;
        TheGameState = &state;
        // The game state registers itself as a block, so its own information, such as the
        // description, is written to the save and read back on load.
        state.addBlock(AsciiString("CHUNK_GameState"), &state);
        state.setNotices(&notices);
        state.setClock(&clock);
        // This is the checksum of the running game. It equals writeSave's default, so a save
        // counts as different only when a test passes another value.
        userGlobals.setGameDataCRC(0x1234);
    }
    ~SaveLoadFlowTest() override
    {
        // The screens close while the test's engine and game state are still in the globals; the
        // old ones come back only afterwards.
        while (shell.getScreenCount() > 0)
            shell.popImmediate();
        update();
        TheGameState = m_savedState;
        TheGameEngine = m_savedEngine;
    }

    // A save written now by the game state, at the given minute of one day (later minutes list first).
    void writeSave(const char* file, const char* description, int minute, const char* mods = "",
                   uint32_t dataCRC = 0x1234)
    {
        clock.setLocalTime(Os::LocalTime{2026, 5, 6, 2, 12, static_cast<uint16_t>(minute), 0, 0});
        // The mod list and checksum apply only while the file is being written and are put back
        // below. That way a save can differ from the running game.
        archives.setMountedModList(AsciiString(mods));
        userGlobals.setGameDataCRC(dataCRC);
        ASSERT_EQ(state.saveGame(AsciiString(file), wideText(description), SAVE_FILE_TYPE_NORMAL), SAVE_CODE_OK);
        archives.setMountedModList(AsciiString());
        userGlobals.setGameDataCRC(0x1234);
    }
    void openFullScreen()
    {
        // Has to be set before list() is used, since every window lookup puts it in front of the
        // name.
        m_prefix = "SaveLoad.wnd:";
        shell.pushScreen(AsciiString("Menus/SaveLoad.wnd"));
        ASSERT_NE(list(), nullptr);
        window("SaveLoadMenu")->hide(false); // what the screen's fade does
    }
    // A skirmish runs, the shell is set aside; Esc and the quit menu's Save/Load open the popup.
    void openPopupFromQuitMenu()
    {
        // The game has to be running before the popup opens, as loading inside a game asks for
        // confirmation while the shell's screen does not.
        logic.prepareNewGame(GAME_SKIRMISH, 1, 0);
        shell.setAsideShell();
        toggleQuitMenu();
        ASSERT_TRUE(isQuitMenuVisible());
        m_prefix = "PopupSaveLoad.wnd:";
        ASSERT_EQ(click("QuitMenu.wnd:ButtonSaveLoad"), 1);
        ASSERT_NE(list(), nullptr);
        ASSERT_FALSE(shell.getSaveLoadMenuLayout()->isHidden());
    }
    std::string name(const char* window) const { return m_prefix + window; }
    GameWindow* list() { return find(name("ListboxGames").c_str()); }
    GameWindow* window(const char* part) { return find(name(part).c_str()); }
    // A missing window counts as not shown. Only the window's own hidden flag is read, not those
    // of its parents.
    bool shown(const char* part)
    {
        GameWindow* found = window(part);
        return found != nullptr && !found->isHidden();
    }
    bool enabled(const char* part) { return window(part)->isEnabledBit(); }
    // Sends the button's message straight to the screen. Unlike click(), it does not prove that
    // the mouse can reach the button, which is why some steps use click() instead.
    void press(const char* part)
    {
        GameWindow* button = window(part);
        ASSERT_NE(button, nullptr) << part;
        TheWindowManager->sendSystemMessage(window("SaveLoadMenu"), WMSG_SELECTED, pointerParameter(button),
                                            static_cast<WindowMsgData>(button->getId()));
    }
    void select(int row)
    {
        // Selecting the row and telling the screen are two steps; the message lets the screen
        // adjust its buttons to the chosen row.
        listBoxSelect(list(), row);
        TheWindowManager->sendSystemMessage(window("SaveLoadMenu"), WMSG_LISTBOX_SELECTED, pointerParameter(list()),
                                            static_cast<WindowMsgData>(row));
    }
    // Turns each row into one line such as "First | 12:09 | date -> 00000000.sav", so the texts
    // and the file behind the row are compared together.
    Lines rows()
    {
        Lines lines;
        for (int row = 0; row < listBoxEntryCount(list()); ++row) {
            std::string line;
            for (int column = 0; column < 3; ++column)
                line += (column > 0 ? " | " : "") + narrowText(listBoxTextAt(list(), row, column));
            // A row without a save is the one for a new save and is written as "(new)".
            const SaveGameEntry* save = saveOfRow(list(), row);
            line += save != nullptr ? std::string(" -> ") + save->fileName.str() : std::string(" -> (new)");
            lines.push_back(line);
        }
        return lines;
    }
    std::string boxText(const char* part)
    {
        return narrowText(staticTextContents(find((std::string("MessageBox.wnd:") + part).c_str())));
    }
    bool boxShown() { return find("MessageBox.wnd:MessageBoxParent") != nullptr; }
    void answerBox(const char* button)
    {
        ASSERT_TRUE(boxShown());
        EXPECT_EQ(click((std::string("MessageBox.wnd:") + button).c_str()), 1);
        update();
    }
    // Writing a save sets this description as well as loading one, so after several writeSave
    // calls it holds the last one written until a load succeeds.
    std::string loadedDescription() { return narrowText(state.info().description); }
    std::string savePath(const char* file) { return state.savePath(AsciiString(file)).str(); }
    bool saveExists(const char* file) { return Os::fileExists(savePath(file)); }

    GameState state;
    Tests::RecordingNotices notices;
    Tests::FakeClock clock;
    CountingEngine engine;

private:
    // Either "SaveLoad.wnd:" or "PopupSaveLoad.wnd:", depending on which variant was opened.
    std::string m_prefix;
    GameEngine* m_savedEngine;
    GameState* m_savedState;
};

TEST_F(SaveLoadFlowTest, TheShellListsLoadsOnlyAndAsksAboutOtherModsBeforeLoading)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    text.texts["ORV:SaveMods"] = "saved [%s] running [%s]";
    text.texts["ORV:ModsNoneShort"] = "none";
    // Written with minutes 1, 3 and 2, so the expected order 3, 2, 1 follows neither the file
    // names nor the order of writing.
    writeSave("00000000.sav", "Oldest", 1);
    writeSave("00000001.sav", "Modded", 3, "Reef@1");
    writeSave("00000002.sav", "Middle", 2);
    openFullScreen();
    const Lines listed = rows();
    for (const std::string& line : listed)
        std::cout << "row: " << line << "\n";
    ASSERT_EQ(listed.size(), 3u) << "load only: no new-save row";
    // The date column is compared with its own text, so its format is left open.
    EXPECT_EQ(listed[0], "Modded | 12:03 | " + narrowText(listBoxTextAt(list(), 0, 2)) + " -> 00000001.sav");
    EXPECT_EQ(listed[1].substr(0, 6), "Middle");
    EXPECT_EQ(listed[2].substr(0, 6), "Oldest");
    EXPECT_FALSE(enabled("ButtonSave"));
    EXPECT_TRUE(enabled("ButtonLoad"));

    // Another mod list: the save's list first; No leaves the screen and nothing is loaded.
    select(0);
    press("ButtonLoad");
    EXPECT_EQ(boxText("StaticTextTitle"), "ORV:SaveModsTitle");
    // "Reef@1" is shown as "Reef 1", and the empty list of the running game as "none".
    EXPECT_EQ(boxText("StaticTextMessage"), "saved [Reef 1] running [none]");
    answerBox("ButtonNo");
    EXPECT_EQ(loadedDescription(), "Middle") << "the last save written, nothing loaded";
    EXPECT_EQ(logic.getGameMode(), GAME_NONE);
    EXPECT_TRUE(shell.isShellActive());
    EXPECT_FALSE(shell.top()->isHidden()) << "the screen stays";

    // Yes loads it: the shell is set aside and the game logic prepared before the game state loads.
    press("ButtonLoad");
    answerBox("ButtonYes");
    std::cout << "game state loaded: " << loadedDescription() << " (" << state.saveList().size() << " saves listed)\n";
    EXPECT_EQ(loadedDescription(), "Modded");
    EXPECT_FALSE(shell.isShellActive());
    EXPECT_EQ(logic.getGameMode(), GAME_SINGLE_PLAYER);
    EXPECT_EQ(engine.resets, 1) << "the load's own";
    EXPECT_NE(std::find(transitions.log.begin(), transitions.log.end(), "stop MainMenuLoadReplayMenu"),
              transitions.log.end());
    EXPECT_NE(std::find(transitions.log.begin(), transitions.log.end(), "stop MainMenuLoadReplayMenuBack"),
              transitions.log.end());
}

TEST_F(SaveLoadFlowTest, TheDataCheckSkipsSavesWithoutAChecksumAndAFailedLoadReturnsToTheShell)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    // The two saves carry checksums 0 and 0x9999 while the game runs with 0x1234. Minute 3 puts
    // none.sav on row 0 and other.sav on row 1.
    writeSave("none.sav", "NoCheck", 3, "", 0);
    writeSave("other.sav", "OtherData", 2, "", 0x9999);
    openFullScreen();
    select(1);
    press("ButtonLoad");
    EXPECT_EQ(boxText("StaticTextTitle"), "ORV:SaveDataTitle");
    EXPECT_EQ(boxText("StaticTextMessage"), "ORV:SaveData");
    answerBox("ButtonNo");

    select(0);
    press("ButtonLoad");
    EXPECT_FALSE(boxShown()) << "data checksum 0: not checked";
    EXPECT_EQ(loadedDescription(), "NoCheck");

    // The file goes before its load: the game ends without the score screen, the engine resets and
    // the shell comes back with the screen's Init run again.
    shell.bringBackShell(true);
    select(1);
    // The file is removed after the list was filled, so the row still names it and the load fails
    // only when it tries to read it.
    Os::removeFile(savePath("other.sav"));
    // The successful load above has already reset the engine, so only the difference from here on
    // is checked.
    const int resets = engine.resets;
    press("ButtonLoad");
    answerBox("ButtonYes");
    EXPECT_EQ(logic.getGameMode(), GAME_NONE);
    EXPECT_EQ(engine.resets - resets, 2) << "the end of the game's and the screen's";
    EXPECT_TRUE(shell.isShellActive());
    // The list was read again on return, so the removed save is gone from it.
    EXPECT_EQ(rows(), (Lines{"NoCheck | 12:03 | " + narrowText(listBoxTextAt(list(), 0, 2)) + " -> none.sav"}));
}

TEST_F(SaveLoadFlowTest, EscOnTheDeleteConfirmationClosesItAndLeavesTheScreen)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    writeSave("keep.sav", "Keep", 2);
    writeSave("gone.sav", "Gone", 3);
    openFullScreen();
    // Row 0 is "Gone", the later of the two saves.
    select(0);
    press("ButtonDelete");
    EXPECT_TRUE(shown("DeleteConfirmParent"));
    // The list behind the panel is disabled while the question is open and enabled again once it
    // is answered.
    EXPECT_FALSE(enabled("ListboxGames"));
    press("ButtonDeleteConfirm");
    EXPECT_FALSE(saveExists("gone.sav"));
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_FALSE(shown("DeleteConfirmParent"));
    EXPECT_TRUE(enabled("ListboxGames"));

    // Pressed without a new select(), so the refilled list must already offer the remaining save.
    press("ButtonDelete");
    ASSERT_TRUE(shown("DeleteConfirmParent"));
    const int32_t screens = shell.getScreenCount();
    // Esc is sent as a pair of key events. It closes the panel without deleting and also acts as
    // Back, but the screen is popped only on the next tick.
    key(1, false);
    key(1, true);
    EXPECT_FALSE(shown("DeleteConfirmParent"));
    EXPECT_TRUE(enabled("ListboxGames"));
    EXPECT_TRUE(enabled("MenuButtonFrame"));
    EXPECT_TRUE(saveExists("keep.sav"));
    tick();
    EXPECT_LT(shell.getScreenCount(), screens) << "Back popped the screen";
}

TEST_F(SaveLoadFlowTest, ThePopupSavesNewAndOverwrittenGamesAndComesBackToTheQuitMenu)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    writeSave("00000000.sav", "First", 1);
    // The map's file name without folder and extension, "Desert", is what the description is
    // prefilled with.
    userGlobals.mapName = "Maps\\Desert\\Desert.map";
    openPopupFromQuitMenu();
    Lines listed = rows();
    // One row for a new save plus the one existing save.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], "GUI:NewSaveGame |  |  -> (new)");
    Color colour = 0;
    listBoxTextAndColorAt(list(), &colour, 0, 0);
    EXPECT_EQ(colour, 0xFFC8C8FFu);
    EXPECT_FALSE(enabled("ButtonLoad")) << "the new-save row";
    EXPECT_FALSE(enabled("ButtonDelete"));
    EXPECT_TRUE(enabled("ButtonSave"));

    // A new save: the description is prefilled with the map's name, the typed one is kept as text.
    // (Clicked: the buttons in the button frame and in the panels reach the screen.)
    ASSERT_EQ(click(name("ButtonSave").c_str()), 1);
    ASSERT_TRUE(shown("SaveDescParent"));
    EXPECT_EQ(narrowText(textEntryContents(window("EntryDesc"))), "Desert");
    // The text holds path characters and a format sign. It must show up unchanged in the list and
    // have no influence on the file name.
    textEntryPut(window("EntryDesc"), UnicodeString(u"..\\%s typed"));
    clock.setLocalTime(Os::LocalTime{2026, 5, 6, 2, 12, 5, 0, 0});
    ASSERT_EQ(click(name("ButtonSaveDescConfirm").c_str()), 1);
    EXPECT_TRUE(shell.getSaveLoadMenuLayout()->isHidden()) << "saving closes the popup first";
    // 00000000.sav is taken, so the next number is used.
    EXPECT_TRUE(saveExists("00000001.sav")) << "the game state's numbered name";
    EXPECT_TRUE(notices.boxes.empty());

    // The quit menu is still there; its Save/Load runs Init again on the kept layout.
    EXPECT_TRUE(isQuitMenuVisible());
    WindowLayout* kept = shell.getSaveLoadMenuLayout();
    ASSERT_EQ(click("QuitMenu.wnd:ButtonSaveLoad"), 1);
    EXPECT_EQ(shell.getSaveLoadMenuLayout(), kept);
    listed = rows();
    ASSERT_EQ(listed.size(), 3u);
    // The first 14 characters are the description and its separator; the last 12 are the file
    // name. Minute 5 places this save above "First" at minute 1.
    EXPECT_EQ(listed[1].substr(0, 14), "..\\%s typed | ");
    EXPECT_EQ(listed[1].substr(listed[1].size() - 12), "00000001.sav");

    // Onto an existing row: asked through the overwrite panel; the file and description stay.
    select(2);
    // Row 2 holds a real save, so loading is possible here, unlike on the new-save row.
    EXPECT_TRUE(enabled("ButtonLoad"));
    press("ButtonSave");
    EXPECT_TRUE(shown("OverwriteConfirmParent"));
    EXPECT_FALSE(shown("SaveDescParent"));
    EXPECT_FALSE(enabled("MenuButtonFrame"));
    // Minute 9 makes "First" the newest save, so after the overwrite it moves from row 2 to row 1.
    // The count stays at 3 because no file is added.
    clock.setLocalTime(Os::LocalTime{2026, 5, 6, 2, 12, 9, 0, 0});
    press("ButtonOverwriteConfirm");
    EXPECT_FALSE(shown("OverwriteConfirmParent"));
    ASSERT_EQ(click("QuitMenu.wnd:ButtonSaveLoad"), 1);
    listed = rows();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[1], "First | 12:09 | " + narrowText(listBoxTextAt(list(), 1, 2)) + " -> 00000000.sav");

    // Loading in a game asks first; No leaves the game alone.
    select(1);
    press("ButtonLoad");
    EXPECT_TRUE(shown("LoadConfirmParent"));
    press("ButtonLoadCancel");
    EXPECT_FALSE(shown("LoadConfirmParent"));
    EXPECT_EQ(logic.getGameMode(), GAME_SKIRMISH);
    // Cancelling kept the row selected, so Load can be pressed again without choosing it anew.
    press("ButtonLoad");
    press("ButtonLoadConfirm");
    EXPECT_EQ(loadedDescription(), "First");
    EXPECT_EQ(find("QuitMenu.wnd:QuitMenuParent"), nullptr) << "the quit menu's layouts are removed";

    // Back on a popup opened again shows the quit menu beneath.
    toggleQuitMenu();
    ASSERT_EQ(click("QuitMenu.wnd:ButtonSaveLoad"), 1);
    press("ButtonBack");
    EXPECT_TRUE(shell.getSaveLoadMenuLayout()->isHidden());
    EXPECT_EQ(click("QuitMenu.wnd:ButtonReturn"), 1) << "the quit menu takes clicks again";
    EXPECT_FALSE(isQuitMenuVisible());
}

TEST_F(SaveLoadFlowTest, ANewSaveIsDescribedByTheMapsFileNameOrTheCampaignAndMissionNumber)
{
    // Covers a path with folder and extension, a name with neither, a one-letter name with the
    // extension, and a name shorter than ".map" itself.
    for (const auto& [map, shown] : {std::pair{"Maps\\Desert\\Desert.map", "Desert"}, std::pair{"Plain", "Plain"},
                                     std::pair{"a.map", "a"}, std::pair{"abc", "abc"}}) {
        userGlobals.mapName = map;
        EXPECT_EQ(narrowText(defaultSaveDescription()), shown) << map;
    }
    Campaign* campaign = campaigns.newCampaign(AsciiString("Tide"));
    campaign->m_campaignNameLabel = "CAMPAIGN:Tide";
    for (const char* mission : {"One", "Two", "Three"})
        campaign->newMission(AsciiString(mission));
    campaign->m_firstMission = "one";
    // The mission is found although its case differs from "Three". As the third mission added it
    // gives the 3 in the expected text.
    campaigns.setCampaignAndMission(AsciiString("Tide"), AsciiString("three"));
    text.texts["CAMPAIGN:Tide"] = "Tide %s";
    EXPECT_EQ(narrowText(defaultSaveDescription()), "Tide %s 3") << "the campaign's name is never the format";
}

} // namespace
