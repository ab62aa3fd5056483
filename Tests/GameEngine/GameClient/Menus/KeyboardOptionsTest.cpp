// The keyboard options screen over a key map of three bindings: the categories and commands, the
// command's description and key, and the combination the entry composes from modifier and
// character messages (the harness's texts are their labels, so a prefix reads "KEYBOARD:Ctrl+").

#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameClient/Menus/KeyboardOptionsMenu.h"
#include "GameEngine/GameClient/MetaMap.h"
#include "Tests/Support/ShellHarness.h"

#include <gtest/gtest.h>

namespace {

using Tests::narrowText;
using Lines = std::vector<std::string>;

constexpr WindowMsgData Press = 2;
constexpr WindowMsgData Release = 1;

class KeyboardOptionsTest : public Tests::ShellHarness {
protected:
    KeyboardOptionsTest() : m_savedMap(TheMetaMap)
    {
        TheMetaMap = &keys;
        bind(MSG_META_SELECT_ALL, META_CATEGORY_SELECTION, u"Select All", u"Selects every unit", 31);
        bind(MSG_META_STOP, META_CATEGORY_CONTROL, u"Stop", u"Halts the selection", 30);
        bind(MSG_META_SCATTER, META_CATEGORY_CONTROL, u"Scatter", u"Spreads the selection", 48);
    }
    ~KeyboardOptionsTest() override
    {
        while (shell.getScreenCount() > 0)
            shell.popImmediate();
        update();
        TheMetaMap = m_savedMap;
    }
    void bind(int32_t message, int32_t category, const char16_t* name, const char16_t* description, int32_t key)
    {
        MetaMapRec* rec = keys.getMetaMapRec(message);
        rec->category = category;
        rec->displayName = UnicodeString(name);
        rec->description = UnicodeString(description);
        rec->key = key;
    }
    void open()
    {
        shell.pushScreen(AsciiString("Menus/KeyboardOptionsMenu.wnd"));
        ASSERT_NE(entry(), nullptr);
    }
    GameWindow* window(const char* part) { return find((std::string("KeyboardOptionsMenu.wnd:") + part).c_str()); }
    GameWindow* entry() { return window("TextEntryAssignHotkey"); }
    std::string typed() { return narrowText(textEntryContents(entry())); }
    std::string shown(const char* part) { return narrowText(staticTextContents(window(part))); }
    void keyIn(uint32_t scan, WindowMsgData state)
    {
        TheWindowManager->sendInputMessage(entry(), WMSG_KEY, scan, state);
    }
    void character(char16_t unit) { TheWindowManager->sendInputMessage(entry(), WMSG_IME_CHAR, unit, 0); }
    void chooseCommand(int row)
    {
        listBoxSelect(window("ListBoxCommandList"), row);
        TheWindowManager->sendSystemMessage(window("ParentKeyboardOptionsMenu"), WMSG_LISTBOX_SELECTED,
                                            pointerParameter(window("ListBoxCommandList")),
                                            static_cast<WindowMsgData>(row));
    }
    Lines commands()
    {
        Lines rows;
        GameWindow* list = window("ListBoxCommandList");
        for (int row = 0; row < listBoxEntryCount(list); ++row)
            rows.push_back(narrowText(listBoxTextAt(list, row, 0)));
        return rows;
    }

    MetaMap keys;

private:
    MetaMap* m_savedMap;
};

TEST_F(KeyboardOptionsTest, ACommandShowsItsDescriptionAndKeyAndAnotherCategoryEmptiesTheEntry)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    open();
    GameWindow* categories = window("ComboBoxCategoryList");
    ASSERT_EQ(comboBoxEntryCount(categories), 8);
    EXPECT_EQ(comboBoxSelection(categories), 0);
    EXPECT_EQ(commands(), (Lines{"Scatter", "Stop"})) << "the control category in key map order";
    EXPECT_FALSE(entry()->isEnabledBit());

    chooseCommand(1);
    EXPECT_EQ(shown("StaticTextDescription"), "Halts the selection");
    EXPECT_EQ(shown("StaticTextCurrentHotkey"), "KEY_A");
    EXPECT_TRUE(entry()->isEnabledBit());
    character(u'Q');
    EXPECT_EQ(typed(), "Q");

    comboBoxSelect(categories, 3, true);
    EXPECT_EQ(commands(), (Lines{"Select All"}));
    EXPECT_EQ(typed(), "");
    EXPECT_FALSE(entry()->isEnabledBit());
    EXPECT_EQ(shown("StaticTextDescription"), "GUI:NULL");
    EXPECT_EQ(shown("StaticTextCurrentHotkey"), "GUI:NULL");

    // Assign and Back leave the key map as it was.
    click("KeyboardOptionsMenu.wnd:ButtonAssign");
    EXPECT_EQ(keys.getMetaMapRec(MSG_META_STOP)->key, 30);
    key(1, false);
    key(1, true);
    update();
    EXPECT_EQ(shell.getScreenCount(), 0) << "Esc is Back";
}

TEST_F(KeyboardOptionsTest, TheEntryComposesModifierPrefixesAndOneKey)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    open();
    chooseCommand(0);
    // Ctrl and Shift held, then A: both prefixes in their order and the key; B replaces A.
    keyIn(29, Press);
    keyIn(42, Press);
    EXPECT_EQ(typed(), "KEYBOARD:Ctrl+KEYBOARD:Shift+");
    character(u'A');
    EXPECT_EQ(typed(), "KEYBOARD:Ctrl+KEYBOARD:Shift+A");
    character(u'B');
    EXPECT_EQ(typed(), "KEYBOARD:Ctrl+KEYBOARD:Shift+B");

    // Backspace empties the entry and forgets the modifiers: a character stands alone.
    keyIn(14, Press);
    EXPECT_EQ(typed(), "");
    character(u'C');
    EXPECT_EQ(typed(), "C");
    keyIn(211, Press);
    EXPECT_EQ(typed(), "") << "Delete removes the last character";

    // Alt, then Ctrl held; Ctrl released before a key: the Alt prefix alone. Shift held before Ctrl
    // still reads Ctrl first.
    keyIn(56, Press);
    keyIn(29, Press);
    EXPECT_EQ(typed(), "KEYBOARD:Alt+KEYBOARD:Ctrl+");
    keyIn(29, Release);
    EXPECT_EQ(typed(), "KEYBOARD:Alt+");
    keyIn(56, Release);
    EXPECT_EQ(typed(), "");
    keyIn(54, Press);
    keyIn(29, Press);
    EXPECT_EQ(typed(), "KEYBOARD:Ctrl+KEYBOARD:Shift+");

    // With Ctrl held the keyboard types no character for a letter: the key's press gives it.
    keyIn(30, Press);
    EXPECT_EQ(typed(), "KEYBOARD:Ctrl+KEYBOARD:Shift+A");
    keyIn(2, Press);
    EXPECT_EQ(typed(), "KEYBOARD:Ctrl+KEYBOARD:Shift+1") << "a digit replaces the letter";

    // A finished combination (a key, then a release): the next modifier starts anew.
    character(u'Z');
    keyIn(29, Release);
    keyIn(56, Press);
    EXPECT_EQ(typed(), "KEYBOARD:Alt+");
    // Esc and the function keys reach the screen.
    EXPECT_EQ(TheWindowManager->sendInputMessage(entry(), WMSG_KEY, 1, Press), MSG_IGNORED);
    EXPECT_EQ(TheWindowManager->sendInputMessage(entry(), WMSG_KEY, 59, Press), MSG_IGNORED);
    EXPECT_EQ(TheWindowManager->sendInputMessage(entry(), WMSG_KEY, 15, Press), MSG_HANDLED) << "Tab is claimed";
}

// The options screen over a screen (as over the main menu or a game, not on the shell's stack):
// Keyboard Options opens the keyboard screen over it and hides it; Back closes the keyboard screen
// and shows the options screen again, the shell's stack untouched throughout.
TEST_F(KeyboardOptionsTest, OverAnOptionsScreenOffTheShellsStackBackShowsItAgain)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    shell.pushScreen(AsciiString("Menus/BlankWindow.wnd"));
    update();
    WindowLayout* options = shell.getOptionsLayout(true);
    ASSERT_NE(options, nullptr);
    options->setHidden(false);
    const int32_t screens = shell.getScreenCount();
    openKeyboardOptions(options);
    ASSERT_NE(entry(), nullptr) << "the keyboard screen is up";
    EXPECT_FALSE(window("ParentKeyboardOptionsMenu")->isHidden());
    EXPECT_TRUE(options->isHidden());
    EXPECT_EQ(shell.getScreenCount(), screens) << "not pushed on the shell's stack";
    click("KeyboardOptionsMenu.wnd:ButtonBack");
    update();
    EXPECT_EQ(entry(), nullptr) << "Back closed the keyboard screen";
    EXPECT_FALSE(options->isHidden()) << "the options screen shows again";
    EXPECT_EQ(shell.getScreenCount(), screens);
    shell.destroyOptionsLayout();
}

} // namespace
