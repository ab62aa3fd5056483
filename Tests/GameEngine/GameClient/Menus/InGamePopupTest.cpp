// The small popups over a running game: the script's popup message, the extended message box, the
// promotion window's callbacks and the clean-up of pasted text.

#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/Menus/InGamePopups.h"
#include "Tests/Support/ShellHarness.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// Puts a real ClientInGameUI behind TheInGameUI for the length of a test and drives the small
// in-game windows through it. Tests press keys and buttons through the harness or send window
// messages directly, then read the result back from the windows, the logic's pause state and the
// harness's list of appended messages. Windows that close are looked up again after update(),
// which lets the pending closing finish. The popup and promotion tests load layouts from the
// source directory, while the message box is built from text in the test itself.
class InGamePopupTest : public Tests::ShellHarness {
protected:
    // Members are constructed before this body runs, so the global points at a live client.
    InGamePopupTest() { TheInGameUI = &client; }
    ~InGamePopupTest() override
    {
        // A test may end with its popup still open, as the first one does. This body runs before
        // client and the harness base are destroyed, so the popup goes while both still exist.
        client.clearPopupMessage();
        TheInGameUI = &ui;
    }
    GameWindow* popupParent() { return find("InGamePopupMessage.wnd:InGamePopupMessageParent"); }

    ClientInGameUI client;
};

TEST_F(InGamePopupTest, ALongPopupGrowsDownwardAndEnterClosesItLocallyOnlyWhenPaused)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    logic.prepareNewGame(GAME_SKIRMISH, 1, 0);
    std::u16string longText;
    // Forty words of five characters make 200 characters, far too many for one line of a popup 300
    // wide.
    for (int i = 0; i < 40; ++i)
        longText += u"word ";
    text.texts["SCRIPT:Long"] = std::string(longText.begin(), longText.end());
    client.showPopupMessage(AsciiString("SCRIPT:Long"), 10, 20, 300, 0xFF00FF00u, true, false);
    GameWindow* parent = popupParent();
    ASSERT_NE(parent, nullptr);
    GameWindow* message = find("InGamePopupMessage.wnd:StaticTextMessage");
    GameWindow* ok = find("InGamePopupMessage.wnd:ButtonOk");

    DisplayString* measure = TheDisplayStringManager->newDisplayString();
    measure->setFont(message->getFont());
    // The expected height is measured with the message's own font and the popup's width less 14,
    // so 286 here. A different wrap width would break the lines elsewhere and give another height.
    measure->setWordWrap(300 - 14);
    measure->setText(UnicodeString(longText.c_str()));
    int32_t wrapped = 0;
    measure->getSize(nullptr, &wrapped);
    TheDisplayStringManager->freeDisplayString(measure);
    ASSERT_GT(wrapped, 2 * message->getFont()->height) << "several lines";
    // The 13 is the 11 between the text height and the button's top, checked below, plus 2 left
    // under the button.
    EXPECT_EQ(parent->getHeight(), wrapped + ok->getHeight() + 13);
    EXPECT_EQ(parent->getWidth(), 300);
    int32_t x = 0, y = 0;
    parent->getScreenPosition(&x, &y);
    // The 10 and 20 passed in are not pixels: they come out as 80 and 120, which is 10 percent of
    // 800 and 20 percent of 600.
    EXPECT_EQ(x, 80);
    EXPECT_EQ(y, 120);
    ok->getPosition(&x, &y);
    EXPECT_EQ(x, 300 - ok->getWidth() - 2);
    EXPECT_EQ(y, wrapped + 11);
    EXPECT_EQ(message->getEnabledTextColor(), 0xFF00FF00u);
    EXPECT_EQ(std::u16string(staticTextContents(message).str()), longText);
    EXPECT_EQ(TheWindowManager->getTopModal(), parent) << "a pausing popup is modal";
    EXPECT_TRUE(logic.isGamePaused());

    // Another key reaches the game; Enter closes at once while paused.
    EXPECT_EQ(key(30, false), 0);
    // The second argument is false for the press and true for the release, and update() then lets
    // the closing take effect.
    key(28, false);
    key(28, true);
    update();
    EXPECT_EQ(client.popupMessageData(), nullptr);
    EXPECT_FALSE(logic.isGamePaused());
    EXPECT_EQ(TheWindowManager->getTopModal(), nullptr);
    // Nothing was appended, so the paused popup was cleared directly and not by way of the stream
    // used below.
    EXPECT_TRUE(appended().empty());

    // Not paused: Ok goes through the message stream, so every logic clears it on the same frame.
    client.showPopupMessage(AsciiString("SCRIPT:Long"), 0, 0, 200, 0xFFFFFFFFu, false, false);
    ASSERT_EQ(click("InGamePopupMessage.wnd:ButtonOk"), 1);
    EXPECT_EQ(appended(), (Lines{"MSG_CLEAR_INGAME_POPUP_MESSAGE"}));
    // The click has only queued the message. Nothing carries it out in this test, so the popup's
    // data is still there.
    EXPECT_NE(client.popupMessageData(), nullptr);
}

bool keepTheBox(void* user)
{
    // The user pointer is the test's call counter, handed over in the callbacks structure.
    ++*static_cast<int*>(user);
    return true;
}

bool closeTheBox(void* user)
{
    ++*static_cast<int*>(user);
    return false;
}

TEST_F(InGamePopupTest, AnExtendedBoxStaysOpenWhenItsCallbackSaysSo)
{
    const std::string button = "  STATUS = ENABLED;\n";
    GameWindow* box = load(file(window(
        "USER", rect(200, 200, 600, 400),
        "  NAME = \"MessageBox.wnd:ExtendedParent\";\n  STATUS = ENABLED;\n"
        "  SYSTEMCALLBACK = \"ExtendedMessageBoxSystem\";\n  CHILD\n" +
            window("PUSHBUTTON", rect(220, 350, 300, 380), "  NAME = \"MessageBox.wnd:ButtonYes\";\n" + button) +
            window("PUSHBUTTON", rect(320, 350, 400, 380), "  NAME = \"MessageBox.wnd:ButtonNo\";\n" + button) +
            window("PUSHBUTTON", rect(420, 350, 500, 380), "  NAME = \"MessageBox.wnd:ButtonCancel\";\n" + button),
        "  ENDALLCHILDREN\nEND\n")));
    ASSERT_NE(box, nullptr);
    int calls = 0;
    // The first two entries answer Yes and No, and the empty ones leave Cancel without a callback.
    // The last is the pointer passed to whichever callback runs.
    box->setUserData(new ExtendedMessageBoxCallbacks{keepTheBox, closeTheBox, nullptr, nullptr, &calls});
    ASSERT_EQ(click("MessageBox.wnd:ButtonYes"), 1);
    update();
    EXPECT_EQ(calls, 1);
    ASSERT_NE(find("MessageBox.wnd:ExtendedParent"), nullptr) << "Yes answered true";
    ASSERT_EQ(click("MessageBox.wnd:ButtonCancel"), 1) << "no callback: the box goes";
    update();
    EXPECT_EQ(find("MessageBox.wnd:ExtendedParent"), nullptr);
    // Still 1 from Yes: Cancel closed the box without calling anything.
    EXPECT_EQ(calls, 1);
}

// Counts the requests to hide and leaves the window up, so one loaded layout can serve the whole
// sequence of checks.
class PromotionBar final : public ControlBar {
public:
    void hidePromotionWindow() override { ++hides; }
    int hides = 0;
};

TEST_F(InGamePopupTest, ThePromotionWindowClosesOnEscAndItsExitButtonOnly)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    PromotionBar bar;
    ControlBar* saved = TheControlBar;
    TheControlBar = &bar;
    WindowLayout* layout = TheWindowManager->loadLayout(AsciiString("ValdorsExpPoints.wnd"));
    ASSERT_NE(layout, nullptr);
    GameWindow* parent = find("ValdorsExpPoints.wnd:GenExpParent");
    // Sends the parent the message a pressed button would send, with the button as the first
    // parameter and its id as the second.
    const auto press = [&](const char* name) {
        GameWindow* button = find(name);
        return TheWindowManager->sendSystemMessage(parent, WMSG_SELECTED, pointerParameter(button),
                                                   static_cast<WindowMsgData>(button->getId()));
    };
    EXPECT_EQ(press("ValdorsExpPoints.wnd:ButtonRank1Number0"), MSG_HANDLED);
    EXPECT_EQ(bar.hides, 0) << "a purchase button is the bar's click";
    EXPECT_EQ(press("ValdorsExpPoints.wnd:ButtonExit"), MSG_HANDLED);
    EXPECT_EQ(bar.hides, 1);
    // Key 1 is Esc and state 2 is a press, with no release needed.
    EXPECT_EQ(ValdorsExpPointsInput(parent, WMSG_KEY, 1, 2), MSG_HANDLED);
    EXPECT_EQ(bar.hides, 2) << "Esc, on the press already";
    EXPECT_EQ(ValdorsExpPointsInput(parent, WMSG_KEY, 30, 2), MSG_HANDLED) << "every input is the window's";
    EXPECT_EQ(bar.hides, 2);
    // The harness's ui keeps a list of the calls made to it, so it stands in for client during
    // this one check.
    TheInGameUI = &ui;
    EXPECT_EQ(ValdorsExpPointsInput(parent, WMSG_MOUSE_ENTERING, 0, 0), MSG_HANDLED);
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"clearMouseOverHint"})) << "the mouse came onto the window";
    EXPECT_EQ(bar.hides, 2);
    TheInGameUI = &client;
    // Starts as true, so the check passes only if the callback itself writes the refusal.
    bool accepted = true;
    ValdorsExpPointsSystem(parent, WMSG_INPUT_FOCUS, 1, pointerParameter(&accepted));
    EXPECT_FALSE(accepted) << "the focus stays with the game";
    layout->destroyWindows();
    delete layout;
    TheControlBar = saved;
}

TEST_F(InGamePopupTest, APasteKeepsTheFirstLineWithTabsAsSpaces)
{
    // In the second pair the text is cut at the line break, the control character is dropped and
    // the outer spaces are trimmed, leaving "xy". A leading line break makes the first line empty,
    // so nothing of "first" is kept.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"a\tb\nzzz", u"a b"}, {u"  x\x01y \r\nz", u"xy"}, {u"\nfirst", u""}, {u"plain", u"plain"}};
    for (const auto& [pasted, kept] : cases)
        EXPECT_EQ(std::u16string(firstLineForPaste(UnicodeString(pasted)).str()), std::u16string(kept));
}

} // namespace
