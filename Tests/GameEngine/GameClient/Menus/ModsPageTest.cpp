// The options screen's mods page over the project's layout (its windows as templates) and a mods
// folder of the test's own: the list from "Mods.Active" and the folder, moving and switching mods,
// what Accept records, the pages of rows, the mods the command line forces, and the texts the page
// and the other screens show.

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetCheckBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/Menus/OptionsMenu.h"
#include "GameEngine/GameClient/Menus/OptionsModsPage.h"
#include "GameEngine/Settings/SettingsStore.h"
#include "Tests/GameEngine/GameClient/Menus/RecordedChanges.h"
#include "Tests/GameEngine/Settings/SettingsTestSupport.h"
#include "Tests/Support/ShellHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Tests {
namespace {

// Gives the page a user data folder inside a temporary folder, so the mods a test sees are those
// it made with addMod(). Most tests prepare folders and settings, then call build() and read the
// page back through rows() and description().
class ModsPageTest : public ShellHarness {
protected:
    // data is built from home.path(), so home must stay declared before data: members are
    // constructed in the order of their declaration.
    ModsPageTest() : data(environment(home.path()))
    {
        TheWritableGlobalData = &data;
        // The two formats take their arguments in this order: mods listed, then mods switched on.
        // Labels without an entry here come back as the label itself, which is why the tests
        // compare with names such as "ORV:ModsNone".
        text.texts["ORV:ModsSummary"] = "%d listed, %d on";
        text.texts["ORV:ModsAuthor"] = "By %s";
        recordedChanges().clear();
    }
    ~ModsPageTest() override
    {
        // The page lets go of its windows before the layout destroys them. The global pointer goes
        // back last, because data is destroyed before the base class destructor runs and must not
        // be pointed to by then.
        resetModsPage();
        // Null when a test stopped before build(), or when it used the shell's options layout,
        // which is not this fixture's to delete.
        if (layout != nullptr) {
            layout->destroyWindows();
            delete layout;
        }
        update();
        TheWritableGlobalData = &globals;
    }
    static GlobalDataEnvironment environment(const std::string& folder)
    {
        GlobalDataEnvironment made;
        made.documentsFolder = folder;
        return made;
    }

    // A mod folder with its mod.txt.
    void addMod(const std::string& name, const std::string& manifest = "")
    {
        const std::filesystem::path folder = std::filesystem::path(data.getUserDataFolder()) / "Mods" / name;
        std::filesystem::create_directories(folder);
        // With an empty manifest no mod.txt is written. The folder is still a mod, listed under
        // its folder name: "b" shows as "b".
        if (!manifest.empty())
            std::ofstream(folder / "mod.txt") << manifest;
    }
    // The tests add their mod folders and set "Mods.Active" before this call, since the page is
    // filled as part of it.
    void build()
    {
        layout = world.manager.loadLayout(AsciiString("Menus/OptionsMenu.wnd"));
        ASSERT_NE(layout, nullptr);
        place();
    }
    // The page on the options layout's windows.
    void place()
    {
        ModsPageLayout where;
        where.parent = w("OptionsMenuParent");
        where.left = 20;
        where.right = 620;
        where.top = 50;
        where.bottom = 460;
        where.gap = 2;
        where.rowHeight = 22;
        where.headerHeight = 20;
        where.checkTemplate = w("Check3DShadows");
        where.labelTemplate = w("ResolutionLabel");
        where.headerTemplate = w("StaticTextTitle");
        where.buttonTemplate = w("ButtonDefaults");
        // The callback counts the created windows by kind. The array has three entries, so kind
        // must be 0, 1 or 2; kind 1 is the header.
        buildModsPage(where, [this](GameWindow*, int32_t kind) { ++kinds[kind]; });
        refreshModsPage();
    }
    GameWindow* w(const std::string& name) { return find(("OptionsMenu.wnd:" + name).c_str()); }
    // A window that does not exist counts as not shown, so callers can ask for any row number.
    bool shown(const std::string& name) { return w(name) != nullptr && !w(name)->isHidden(); }
    // The shown rows: "name+" checked, "name-" not, "!" locked, then the state text in brackets.
    std::vector<std::string> rows()
    {
        std::vector<std::string> out;
        // Stops at the first row that is missing or hidden. The numbers belong to places on the
        // page, not to mods, so every page starts again at CheckMod0.
        for (int i = 0; shown("CheckMod" + std::to_string(i)); ++i) {
            GameWindow* check = w("CheckMod" + std::to_string(i));
            // A disabled, unchecked mod of the other game reads "old-! (ORV:ModsStateOtherGame)":
            // mark, lock, then state.
            std::string row = asciiText(check->getText()) + (checkBoxIsChecked(check) ? "+" : "-");
            if (!check->isEnabledBit())
                row += "!";
            const std::string state = asciiText(staticTextContents(w("StateMod" + std::to_string(i))));
            if (!state.empty())
                row += " (" + state + ")";
            out.push_back(row);
        }
        return out;
    }
    // The result tells the caller what to do: 1 for a press the page dealt with, 2 for Back, 0 for
    // a window that is not the page's.
    int32_t press(const std::string& name) { return handleModsPageButton(w(name)); }
    std::string description() { return asciiText(staticTextContents(w("DescriptionMod"))); }

    TempFolder home;
    GlobalData data;
    SettingsFixture settings;
    WindowLayout* layout = nullptr;
    int kinds[3] = {0, 0, 0};
};

TEST_F(ModsPageTest, AnEmptyFolderAndNoActiveModsShowNoRows)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    build();
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(shown("CheckMod0"));
    EXPECT_FALSE(shown("ButtonModsPrevious"));
    EXPECT_FALSE(shown("ButtonModsNext"));
    EXPECT_EQ(description(), "ORV:ModsNone");
    EXPECT_EQ(asciiText(modsSummaryText()), "0 listed, 0 on");
    EXPECT_EQ(kinds[1], 1) << "one header";
    recordModsChange(recordChange);
    EXPECT_TRUE(recordedChanges().empty());
}

TEST_F(ModsPageTest, ActiveModsComeFirstInTheirOrderAndMovingRecordsTheNewOrder)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    addMod("a", "name = Alpha\nversion = 1.2\nauthor = Ann\ndescription = First\n");
    addMod("b");
    addMod("c", "name = Gamma\n");
    // The stored order wins over the folder's: b, then a, then c, which is not active and so
    // follows unchecked.
    ASSERT_TRUE(SettingsStore::instance().setValue("Mods.Active", "b;a"));
    build();
    EXPECT_EQ(rows(), (std::vector<std::string>{"b+", "Alpha 1.2+", "Gamma-"}));
    EXPECT_EQ(asciiText(modsSummaryText()), "3 listed, 2 on");
    EXPECT_EQ(description(), "ORV:ModsHint");
    EXPECT_EQ(press("CheckMod1"), 1) << "a row's check box selects it";
    EXPECT_EQ(description(), "First\nBy Ann") << "the author on its own last line";
    // Up on row 1 swaps it with row 0. The rows show display names, but the recorded value below
    // holds folder names: "a;b", not "Alpha 1.2;b".
    EXPECT_EQ(press("ButtonModUp1"), 1);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Alpha 1.2+", "b+", "Gamma-"}));
    // The ends of the list have nowhere to go: the first row cannot move up, nor the last one
    // down.
    EXPECT_FALSE(w("ButtonModUp0")->isEnabledBit());
    EXPECT_FALSE(w("ButtonModDown2")->isEnabledBit());
    recordModsChange(recordChange);
    EXPECT_EQ(recordedChanges(), std::vector<std::string>{"Mods.Active = a;b"});
    recordModsChange(recordChange);
    EXPECT_EQ(recordedChanges().size(), 1u) << "recorded once";

    // Every mod switched off: the key goes back to its default.
    checkBoxMark(w("CheckMod0"), false);
    checkBoxMark(w("CheckMod1"), false);
    recordModsChange(recordChange);
    EXPECT_EQ(recordedChanges(), (std::vector<std::string>{"Mods.Active = a;b", "Mods.Active reset"}));
}

TEST_F(ModsPageTest, OtherGameAndMissingModsAndAnUnchangedList)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    addMod("a");
    addMod("old", "game = base\n"); // this test program is the expansion build
    addMod("odd", "colour = blue\n");
    // One name for each case: "old" has a folder but is for the other game, "gone" has no folder,
    // "a" is in order. "odd" is not in the stored list and comes last, its manifest marked for the
    // line it cannot use.
    ASSERT_TRUE(SettingsStore::instance().setValue("Mods.Active", "old;gone;a"));
    build();
    EXPECT_EQ(rows(), (std::vector<std::string>{"old-! (ORV:ModsStateOtherGame)", "gone+ (ORV:ModsStateMissing)", "a+",
                                                "odd- (ORV:ModsStateManifest)"}));
    // The checked rows give "gone;a" while the stored text is "old;gone;a". That difference alone
    // must not count as a change, or merely opening and accepting the screen would drop "old" from
    // the setting.
    recordModsChange(recordChange);
    EXPECT_TRUE(recordedChanges().empty()) << "nothing changed, though the stored text names a mod of the other game";
}

TEST_F(ModsPageTest, NextTurnsAWholePageAndTheLastPageStaysInTheList)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    // Names run from "moda" to "modl", so the letter tells the index: "modd" is 3 and "modj" is 9.
    for (int i = 0; i < 12; ++i)
        addMod("mod" + std::string(1, static_cast<char>('a' + i)));
    build();
    ASSERT_EQ(rows().size(), 9u) << "nine rows fit";
    EXPECT_TRUE(shown("ButtonModsNext"));
    EXPECT_FALSE(w("ButtonModsPrevious")->isEnabledBit());
    EXPECT_EQ(press("ButtonModsNext"), 1);
    EXPECT_EQ(rows(), (std::vector<std::string>{"modj-", "modk-", "modl-"}));
    EXPECT_FALSE(w("ButtonModsNext")->isEnabledBit());
    // The handler is called directly, so it runs although the button is disabled. The first row
    // then falls back to 12 - 9 = 3, which is "modd", and a full page shows.
    EXPECT_EQ(press("ButtonModsNext"), 1);
    ASSERT_FALSE(rows().empty());
    EXPECT_EQ(rows().front(), "modd-") << "the last page keeps its first row inside the list";
    // A whole page back from row 3 would start before the list, so the page stops at its first
    // mod.
    EXPECT_EQ(press("ButtonModsPrevious"), 1);
    EXPECT_EQ(rows().front(), "moda-");
    EXPECT_EQ(press("ButtonModsBack"), 2);
    // Accept belongs to the options screen; the 0 leaves the press to it.
    EXPECT_EQ(handleModsPageButton(w("ButtonAccept")), 0);
}

TEST_F(ModsPageTest, ModsFromTheCommandLineAreShownLockedAndNeverRecorded)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    addMod("a");
    // The value holds a folder prefix, a trailing backslash and a semicolon; the rows show the
    // bare names x and y. The mod "a" in the folder is not listed, since the command line decides
    // the whole list.
    ASSERT_TRUE(SettingsStore::instance().applyCommandLineOverride("Mods.Active", "Mods\\x\\;y", nullptr));
    build();
    EXPECT_EQ(rows(), (std::vector<std::string>{"x+!", "y+!"}));
    EXPECT_EQ(description(), "ORV:ModsForced");
    EXPECT_FALSE(w("ButtonModsFolder")->isEnabledBit());
    // The second row could move up in an ordinary list; here the forced order locks it.
    EXPECT_FALSE(w("ButtonModUp1")->isEnabledBit());
    recordModsChange(recordChange);
    EXPECT_TRUE(recordedChanges().empty());
}

TEST_F(ModsPageTest, AcceptOnTheOptionsScreenWritesTheListAndAsksForARestart)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    addMod("a");
    addMod("b");
    ASSERT_TRUE(SettingsStore::instance().setValue("Mods.Active", "b;a"));
    // Taken after "b;a" is stored, so that the accepted "a;b" differs from the values at the start
    // and the restart message is due.
    SettingsStore::instance().rememberStartValues();
    logic.setGameMode(GAME_SHELL);
    WindowLayout* options = shell.getOptionsLayout(true);
    ASSERT_NE(options, nullptr);
    options->runInit();
    // The page goes on the windows of the shell's layout, so place() is called without build(),
    // which would load a second layout with the same window names.
    place();
    EXPECT_EQ(press("ButtonModDown0"), 1);
    GameWindow* accept = w("ButtonAccept");
    // Sends the parent the message of a pressed button, with the button and its id, so the
    // screen's own Accept handling runs and not just the page's.
    TheWindowManager->sendSystemMessage(w("OptionsMenuParent"), WMSG_SELECTED, pointerParameter(accept),
                                        static_cast<WindowMsgData>(accept->getId()));
    EXPECT_EQ(SettingsStore::instance().getStoredValue("Mods.Active").value_or(""), "a;b");
    GameWindow* box = find("MessageBox.wnd:StaticTextMessage");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(asciiText(staticTextContents(box)), "ORV:OptionsRestart") << "the mods are mounted at the next start";
    // The argument false asks for the layout without creating one. Accept has closed the options
    // screen while the message box stands.
    EXPECT_EQ(shell.getOptionsLayout(false), nullptr);
}

TEST_F(ModsPageTest, ModTextsAreArgumentsNeverFormats)
{
    // Mod authors may write percent signs. Both texts must come out unchanged, with "By %s" as the
    // one format that is applied.
    EXPECT_EQ(asciiText(modDescriptionText(AsciiString("Uses %s and %d"), AsciiString("%n%s"))),
              "Uses %s and %d\nBy %n%s");
    // Without a description there is no empty first line before the author.
    EXPECT_EQ(asciiText(modDescriptionText(AsciiString(""), AsciiString("Ann"))), "By Ann");
    // The "@" between name and version becomes a space, and each comma gets a space after it. An
    // empty list shows a label of its own.
    EXPECT_EQ(asciiText(modsDisplayText(AsciiString("a@1.0,b"))), "a 1.0, b");
    EXPECT_EQ(asciiText(modsDisplayText(AsciiString(""))), "ORV:ModsNoneShort");
}

} // namespace
} // namespace Tests
