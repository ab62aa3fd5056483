// The replay menu and the replay-save popup over a replay folder of headers written by the recorder's
// writer.

#include "GameEngine/GameClient/Menus/ReplayMenu.h"
#include "GameEngine/Common/GameSetup/GameInfoText.h"
#include "GameEngine/Common/GameSetup/SkirmishGameInfo.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameLogic/Recorder/ReplayRecorder.h"
#include "Tests/GameEngine/GameClient/Menus/ScoreScreenFixture.h"
#include "Tests/Support/FakeClock.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Drives the replay menu and the replay-save popup with window messages over real files, then
// checks list rows, message boxes and the files on disk. The first fixture points the recorder,
// the clock and the home folder at its own objects and puts them back at the end; the second
// builds on it and reaches the popup through the score screen. Tests write their replay files
// before opening a screen, because the list is filled from the folder. Some actions finish only on
// a later tick(), so the checks before and after a tick are part of what is tested.
std::string replayNarrow(const UnicodeString& text)
{
    std::string out;
    // Each character is cut to its low byte, so this suits only ASCII text. A null string gives an
    // empty result.
    for (const char16_t* c = text.str(); c != nullptr && *c != 0; ++c)
        out.push_back(static_cast<char>(*c));
    return out;
}

// The recorder and the clock are members whose addresses go into globals, so the destructor has to
// take them out again before the members die.
class ReplayMenuTest : public Tests::ScoreScreenFixture {
protected:
    ReplayMenuTest()
    {
        TheRecorder = &replays;
        replays.setProcessId(4242);
        // The desktop of the copies lies in the test's own folder.
        const char* home = std::getenv("HOME");
        // The value is copied because the pointer from getenv may stop being valid once setenv
        // changes the variable.
        m_savedHome = home != nullptr ? home : "";
        std::filesystem::create_directories(documents.path("home/Desktop"));
        ::setenv("HOME", documents.path("home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", documents.path("home/.config").c_str(), 1);
        setEngineClock(&clock);
        std::filesystem::create_directories(folder());
        // This one setup goes into every header that writeReplay writes. The map has no entry in
        // the map cache, so the list shows its path in lower case.
        skirmish.setMap(AsciiString("Maps\\Ridge\\Ridge.map"));
        skirmish.slotAt(0)->setState(SLOT_PLAYER, UnicodeString(u"Ann"), 0x0100007F);
        skirmish.slotAt(1)->setState(SLOT_MED_AI);
    }
    ~ReplayMenuTest() override
    {
        // The screens are closed while the test's recorder and clock are still installed, since
        // closing them may use both.
        while (shell.getScreenCount() > 0)
            shell.popImmediate();
        update();
        setEngineClock(nullptr);
        ::setenv("HOME", m_savedHome.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        // Ends a playback that a test left running, before the global goes back to the base
        // fixture's recorder.
        replays.reset();
        TheRecorder = &recorder;
    }

    std::string folder() const { return userGlobals.getUserDataFolder() + "Replays/"; }
    // A replay header with the program's checks (or others) and the mods given.
    void writeReplay(const std::string& name, bool otherBuild = false, const char* mods = "")
    {
        std::FILE* file = std::fopen((folder() + name).c_str(), "wb");
        // A failed ASSERT returns from this helper only, not from the test that called it.
        ASSERT_NE(file, nullptr);
        ReplayHeaderFront front;
        front.replayName = UnicodeString(u"game");
        // The 14 and the 5 are the hour and minute that the list shows as "14:05".
        front.startDate = {2026, 12, 3, 30, 14, 5, 9, 0};
        front.versionText = UnicodeString(u"1.04");
        // Adding 1 makes the program checksum differ while the data checksum still matches, so
        // this one mismatch is what turns the row grey.
        front.programCRC = userGlobals.getProgramCRC() + (otherBuild ? 1u : 0u);
        front.gameDataCRC = userGlobals.getGameDataCRC();
        writeReplayHeaderFront(file, front);
        // The shared setup keeps its mod list between calls, so it is set each time, even to
        // empty. Otherwise "Plain.rep" would inherit "Reef@1" from the replay written before it.
        skirmish.setModList(AsciiString(mods));
        // Both parts go to the same open file one after the other, so the front has to be written
        // first.
        writeReplayHeaderRest(file, formatGameInfoText(&skirmish), 0, {1, GAME_SKIRMISH, 0, 30});
        std::fclose(file);
    }
    void openMenu()
    {
        shell.pushScreen(AsciiString("Menus/ReplayMenu.wnd"));
        ASSERT_NE(list(), nullptr);
    }
    GameWindow* list() { return find("ReplayMenu.wnd:ListboxReplayFiles"); }
    void pressIn(const char* parentName, const char* name)
    {
        GameWindow* button = find(name);
        ASSERT_NE(button, nullptr) << name;
        // The parent gets the message a clicked button would send it, with the button and its id.
        // No mouse input is involved, so this does not show that the button can be reached by a
        // click.
        TheWindowManager->sendSystemMessage(find(parentName), WMSG_SELECTED, pointerParameter(button),
                                            static_cast<WindowMsgData>(button->getId()));
    }
    void pressMenu(const char* name)
    {
        pressIn("ReplayMenu.wnd:ParentReplayMenu", (std::string("ReplayMenu.wnd:") + name).c_str());
    }
    std::string cell(int row, int column) { return replayNarrow(listBoxTextAt(list(), row, column)); }
    std::string boxText(const char* part)
    {
        return replayNarrow(staticTextContents(find((std::string("MessageBox.wnd:") + part).c_str())));
    }
    // A box counts as shown while its window exists; the hidden flag is not looked at.
    bool boxShown() { return find("MessageBox.wnd:MessageBoxParent") != nullptr; }
    void answerBox(const char* button)
    {
        // Requires an open box. The click goes through the window itself, and the update
        // afterwards lets the closed box disappear before the next boxShown().
        ASSERT_TRUE(boxShown());
        EXPECT_EQ(click((std::string("MessageBox.wnd:") + button).c_str()), 1);
        update();
    }
    void select(int row) { listBoxSelect(list(), row); }

    ReplayRecorder replays;
    MapCache maps;
    SkirmishGameInfo skirmish;
    Tests::FakeClock clock;

private:
    std::string m_savedHome;
};

TEST_F(ReplayMenuTest, TheLastReplayRowAddressesTheLastReplayFile)
{
    ASSERT_TRUE(sourcesFound);
    writeReplay("00000000.rep");
    writeReplay("Alpha.rep");
    // A file named like the last-replay text is still its own file.
    writeReplay("GUI_LastReplay.rep");
    openMenu();
    ASSERT_EQ(listBoxEntryCount(list()), 3);
    // A label with no entry in text.texts comes back as its own key, which is why the expected
    // texts here are keys.
    EXPECT_EQ(cell(0, 0), "GUI:LastReplay");
    EXPECT_EQ(cell(0, 1), "14:05");
    EXPECT_EQ(cell(0, 2), "1.04");
    EXPECT_EQ(cell(0, 3), "maps\\ridge\\ridge.map") << "no cache entry: the setup's path";
    EXPECT_EQ(cell(1, 0), "Alpha");
    // The file belongs to the row and is not rebuilt from the visible text: row 0 shows
    // "GUI:LastReplay" yet gives 00000000.rep, and row 2 keeps its own similar name.
    EXPECT_EQ(replayNarrow(replayFileOfRow(list(), 0)), "00000000.rep");
    EXPECT_EQ(replayNarrow(replayFileOfRow(list(), 2)), "GUI_LastReplay.rep");

    // Copy: to the desktop, one update after Yes.
    select(0);
    pressMenu("ButtonCopyReplay");
    EXPECT_EQ(boxText("StaticTextTitle"), "GUI:CopyReplay");
    answerBox("ButtonYes");
    // The update inside answerBox has already run here, so the copy is still waiting for the tick
    // below.
    EXPECT_FALSE(std::filesystem::exists(documents.path("home/Desktop/00000000.rep")));
    tick();
    EXPECT_TRUE(std::filesystem::exists(documents.path("home/Desktop/00000000.rep")));

    // Load: the last replay's file starts at once.
    pressMenu("ButtonLoadReplay");
    EXPECT_FALSE(boxShown());
    EXPECT_EQ(std::string(replays.getPlaybackFileName().str()), "00000000.rep");
    EXPECT_TRUE(find("ReplayMenu.wnd:ParentReplayMenu")->isHidden());
    // Stops the playback, so the delete below starts with an idle recorder.
    replays.reset();

    // Delete: the file goes, the list is filled again.
    select(0);
    pressMenu("ButtonDeleteReplay");
    EXPECT_EQ(boxText("StaticTextTitle"), "GUI:DeleteFile");
    answerBox("ButtonYes");
    tick();
    EXPECT_FALSE(std::filesystem::exists(folder() + "00000000.rep"));
    EXPECT_TRUE(std::filesystem::exists(folder() + "Alpha.rep"));
    EXPECT_EQ(listBoxEntryCount(list()), 2);
}

TEST_F(ReplayMenuTest, OtherBuildsAreGreyAndAskFirstButADoubleClickStartsAtOnce)
{
    ASSERT_TRUE(sourcesFound);
    writeReplay("Old.rep", true);
    writeReplay("Same.rep");
    openMenu();
    Color colour = 0;
    // "Old" sorts before "Same", so row 0 is the replay with the other checksum and row 1 the
    // matching one.
    listBoxTextAndColorAt(list(), &colour, 0, 0);
    EXPECT_EQ(colour, 0xFF808080u);
    listBoxTextAndColorAt(list(), &colour, 1, 0);
    EXPECT_EQ(colour, 0xFFFFFFFFu);

    select(0);
    pressMenu("ButtonLoadReplay");
    EXPECT_EQ(boxText("StaticTextTitle"), "GUI:OlderReplayVersionTitle");
    EXPECT_EQ(boxText("StaticTextMessage"), "GUI:OlderReplayVersion");
    EXPECT_TRUE(replays.getPlaybackFileName().isEmpty());
    answerBox("ButtonOk");
    EXPECT_EQ(std::string(replays.getPlaybackFileName().str()), "Old.rep") << "Ok loads it anyway";
    // Ends the first playback, so the name found below must come from the double-click.
    replays.reset();

    // Row 0 is still selected. The same file that made the button ask now starts without a box.
    TheWindowManager->sendSystemMessage(find("ReplayMenu.wnd:ParentReplayMenu"), WMSG_LISTBOX_DOUBLE_CLICKED,
                                        pointerParameter(list()), 0);
    EXPECT_FALSE(boxShown());
    EXPECT_EQ(std::string(replays.getPlaybackFileName().str()), "Old.rep");
}

TEST_F(ReplayMenuTest, TheModCheckComesFirstAndNamesTheReplaysListFirst)
{
    ASSERT_TRUE(sourcesFound);
    text.texts["ORV:ReplayMods"] = "replay [%s] loaded [%s]";
    text.texts["ORV:ModsNoneShort"] = "none";
    archives.setMountedModList(AsciiString("Tide@2"));
    // This replay differs in both build and mods, so two questions would be possible. Seeing the
    // mod box shows which check comes first.
    writeReplay("Modded.rep", true, "Reef@1");
    writeReplay("Plain.rep");
    openMenu();
    select(0);
    pressMenu("ButtonLoadReplay");
    EXPECT_EQ(boxText("StaticTextTitle"), "ORV:ReplayModsTitle") << "the other build is not asked about";
    EXPECT_EQ(boxText("StaticTextMessage"), "replay [Reef 1] loaded [Tide 2]");
    answerBox("ButtonCancel");
    EXPECT_TRUE(replays.getPlaybackFileName().isEmpty());
    EXPECT_FALSE(find("ReplayMenu.wnd:ParentReplayMenu")->isHidden()) << "Cancel keeps the menu";

    select(1);
    pressMenu("ButtonLoadReplay");
    // The check works in both directions: a replay without mods also asks when mods are loaded,
    // and its empty list is shown as "none".
    EXPECT_EQ(boxText("StaticTextMessage"), "replay [none] loaded [Tide 2]");
}

TEST_F(ReplayMenuTest, NoSelectionAndAFailedDelete)
{
    ASSERT_TRUE(sourcesFound);
    writeReplay("Gone.rep");
    openMenu();
    // Row -1 clears the selection, so each of the three buttons has no file to act on.
    select(-1);
    for (const char* button : {"ButtonLoadReplay", "ButtonCopyReplay", "ButtonDeleteReplay"}) {
        pressMenu(button);
        EXPECT_EQ(boxText("StaticTextTitle"), "GUI:NoFileSelected") << button;
        EXPECT_EQ(boxText("StaticTextMessage"), "GUI:PleaseSelectAFile") << button;
        answerBox("ButtonOk");
    }
    select(0);
    pressMenu("ButtonDeleteReplay");
    answerBox("ButtonYes");
    std::filesystem::remove(folder() + "Gone.rep"); // gone before the delete runs
    tick();
    // The failure is reported with the system's own error text, and the list is read again even
    // though nothing was deleted.
    EXPECT_EQ(boxText("StaticTextTitle"), "GUI:Error");
    EXPECT_EQ(boxText("StaticTextMessage"), "No such file or directory");
    EXPECT_EQ(listBoxEntryCount(list()), 0) << "the list is filled again";
}

// ---- the replay-save popup ----

class PopupReplayTest : public ReplayMenuTest {
protected:
    void openPopup()
    {
        // The game mode, sides and players have to exist before open(), as the score screen is
        // built from them. The popup is then opened by the score screen's own button.
        logic.setGameMode(GAME_SKIRMISH);
        addSide("", "", false);
        addSide("player0", "FactionAmerica", true, "", "", true);
        makePlayers();
        open();
        press("ScoreScreen.wnd:ButtonSaveReplay");
        ASSERT_NE(entry(), nullptr);
        ASSERT_FALSE(shell.getPopupReplayLayout()->isHidden());
    }
    GameWindow* entry() { return find("PopupReplay.wnd:TextEntryReplayName"); }
    GameWindow* games() { return find("PopupReplay.wnd:ListboxGames"); }
    void type(const char* name)
    {
        std::u16string wide(name, name + std::char_traits<char>::length(name));
        textEntryPut(entry(), UnicodeString(wide.c_str()));
        // The popup is told about the new text explicitly, so that it decides again whether Save
        // is enabled.
        TheWindowManager->sendSystemMessage(find("PopupReplay.wnd:PopupReplayMenu"), WMSG_ENTRY_CHANGED,
                                            pointerParameter(entry()), 0);
    }
    bool saveEnabled() { return find("PopupReplay.wnd:ButtonSave")->isEnabledBit(); }
    void save() { pressIn("PopupReplay.wnd:PopupReplayMenu", "PopupReplay.wnd:ButtonSave"); }
    std::string bytesOf(const std::string& path)
    {
        // A file that can't be opened gives an empty string, so two missing files would compare as
        // equal. Binary mode keeps the bytes unchanged.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(PopupReplayTest, SavesACopyAndClosesASecondLater)
{
    ASSERT_TRUE(sourcesFound);
    writeReplay("00000000.rep");
    // Written with the other checksum so that its bytes differ from the last replay's; without
    // that, the comparisons before and after the overwrite would prove nothing.
    writeReplay("Kept.rep", true);
    openPopup();
    EXPECT_FALSE(saveEnabled());
    EXPECT_FALSE(find("ScoreScreen.wnd:ButtonOk")->isEnabledBit()) << "the score screen is locked";

    // The last replay's own row: saving onto itself does nothing.
    TheWindowManager->sendSystemMessage(find("PopupReplay.wnd:PopupReplayMenu"), WMSG_LISTBOX_SELECTED,
                                        pointerParameter(games()), 0);
    // The entry takes the row's visible label, not the file name 00000000.
    EXPECT_EQ(replayNarrow(textEntryContents(entry())), "GUI:LastReplay");
    EXPECT_TRUE(saveEnabled());
    save();
    EXPECT_TRUE(find("PopupReplay.wnd:PopupReplaySaved")->isHidden());

    // Names that would leave the folder keep Save disabled.
    for (const char* name : {"..\\x", "a/b", "c:d", "..", "."}) {
        type(name);
        EXPECT_FALSE(saveEnabled()) << name;
    }

    // An existing name asks first; Ok replaces it.
    type("Kept");
    EXPECT_TRUE(saveEnabled());
    save();
    EXPECT_EQ(boxText("StaticTextMessage"), "GUI:OverwriteReplay");
    // Until the question is answered the old file must be untouched.
    EXPECT_NE(bytesOf(folder() + "Kept.rep"), bytesOf(folder() + "00000000.rep"));
    answerBox("ButtonOk");
    EXPECT_EQ(bytesOf(folder() + "Kept.rep"), bytesOf(folder() + "00000000.rep"));
    EXPECT_FALSE(find("PopupReplay.wnd:PopupReplaySaved")->isHidden());

    // The notice and the popup go 1000 ms after the save, run by the score screen's update.
    clock.advanceMilliseconds(999);
    tick();
    EXPECT_FALSE(shell.getPopupReplayLayout()->isHidden());
    clock.advanceMilliseconds(1);
    tick();
    EXPECT_TRUE(shell.getPopupReplayLayout()->isHidden());
    // Closing the popup also unlocks the score screen that opening it had locked.
    EXPECT_TRUE(find("ScoreScreen.wnd:ButtonOk")->isEnabledBit());
}

TEST_F(PopupReplayTest, ANewNameIsWrittenAtOnce)
{
    ASSERT_TRUE(sourcesFound);
    writeReplay("00000000.rep");
    openPopup();
    type("Fresh");
    // Finishing the text entry saves just as the Save button does, and a name not yet in the
    // folder brings up no question.
    TheWindowManager->sendSystemMessage(find("PopupReplay.wnd:PopupReplayMenu"), WMSG_ENTRY_DONE,
                                        pointerParameter(entry()), 0);
    EXPECT_FALSE(boxShown());
    EXPECT_EQ(bytesOf(folder() + "Fresh.rep"), bytesOf(folder() + "00000000.rep"));
    EXPECT_EQ(listBoxEntryCount(games()), 2) << "the list shows the new file";
}

} // namespace
