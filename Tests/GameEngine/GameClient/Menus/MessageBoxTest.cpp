/*
 * Opens message boxes from the project's own layouts and checks button callbacks, which buttons
 * show and where, the answer to a focus message, and the resizing of a box to its text. Each test
 * opens a box with one of the show functions, clicks or inspects its windows by name, and calls
 * update() before it checks that the window list is empty. Callbacks leave their traces in two
 * variables at namespace level, which the fixture clears before every test. Window names repeat
 * from box to box, so a test destroys or closes one box before it looks up the parts of the next.
 */
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/Menus/MessageBoxes.h"
#include "Tests/Support/ShellHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The callbacks capture nothing, so they have no access to the fixture and report through these
// two variables instead.
std::vector<std::string> pressed;
GameWindow* boxSeenByCallback = nullptr;

UnicodeString wide(const std::string& text)
{
    UnicodeString result;
    result.setFromAscii(AsciiString(text.c_str()));
    return result;
}

// The sample box: the parent at 200,200 (400 x 200), title 20,10 (360 x 30), message 20,50
// (360 x 70, Arial 10), Ok and Yes at 30,140, No at 150,140, Cancel at 270,140 (100 x 30 each).
class MessageBoxTest : public Tests::ShellHarness {
protected:
    MessageBoxTest()
    {
        // These variables outlive the fixture object, which is built anew for each test; an "ok"
        // left by one test would spoil the next test's comparison.
        pressed.clear();
        boxSeenByCallback = nullptr;
    }
    static ICoord2D placeOf(const GameWindow* window)
    {
        ICoord2D place{0, 0};
        window->getPosition(&place.x, &place.y);
        return place;
    }
    // Reaches windows of MessageBox.wnd alone. The quit box comes from QuitMessageBox.wnd, so its
    // windows need their full name.
    GameWindow* part(const char* name) { return find((std::string("MessageBox.wnd:") + name).c_str()); }
};

TEST_F(MessageBoxTest, PressedButtonRunsItsCallbackBeforeTheBoxGoes)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    GameWindow* box = showOkMessageBox(wide("Title"), wide("Text"), [] {
        pressed.push_back("ok");
        // The lookup has to happen inside the callback: once click() has returned, the parent can
        // no longer be found.
        boxSeenByCallback = findMenuWindow(nullptr, "MessageBox.wnd:MessageBoxParent");
    });
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(click("MessageBox.wnd:ButtonOk"), 1);
    EXPECT_EQ(pressed, std::vector<std::string>{"ok"});
    EXPECT_EQ(boxSeenByCallback, box) << "the callback runs while the box still stands";
    EXPECT_EQ(find("MessageBox.wnd:MessageBoxParent"), nullptr) << "then the box is destroyed";
    update();
    EXPECT_EQ(world.manager.getWindowList(), nullptr);

    // Without a callback for the pressed button the box just closes.
    ASSERT_NE(showOkCancelMessageBox(
                  wide("Title"), wide("Text"), [] { pressed.push_back("ok"); }, nullptr),
              nullptr);
    // Cancel got a null callback, so the press must close the box without a call. The count stays
    // at 1, which is the "ok" of the first box.
    EXPECT_EQ(click("MessageBox.wnd:ButtonCancel"), 1);
    update();
    EXPECT_EQ(world.manager.getWindowList(), nullptr);
    EXPECT_EQ(pressed.size(), 1u);
}

TEST_F(MessageBoxTest, CallbackThatDestroysItsBoxOrOpensAnotherLeavesNothingDangling)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    showYesNoMessageBox(
        wide("Title"), wide("Text"),
        [] {
            // The callback destroys its own box while the click on that box is still being
            // handled, then opens another whose windows have the same names. Whatever runs after
            // the callback must neither touch the first box again nor close the second one in its
            // place.
            TheWindowManager->winDestroy(findMenuWindow(nullptr, "MessageBox.wnd:MessageBoxParent"));
            showOkMessageBox(UnicodeString(), UnicodeString(), [] { pressed.push_back("second ok"); });
        },
        nullptr);
    EXPECT_EQ(click("MessageBox.wnd:ButtonYes"), 1);
    update();
    ASSERT_NE(find("MessageBox.wnd:ButtonOk"), nullptr) << "the second box stands";
    EXPECT_EQ(click("MessageBox.wnd:ButtonOk"), 1);
    update();
    EXPECT_EQ(pressed, std::vector<std::string>{"second ok"});
    EXPECT_EQ(world.manager.getWindowList(), nullptr);
}

TEST_F(MessageBoxTest, MasksShowTheirButtonsInTheirPlaces)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    // show is a plain function pointer, so the lambdas in the table must not capture anything.
    // Entries in shown pair the button's name with its x, such as "ButtonOk 30".
    struct Case {
        const char* name;
        GameWindow* (*show)();
        std::vector<std::string> shown; // name at x
    };
    // The layout has No at 150, but the Yes/No case expects 270: without Cancel in the box, No
    // moves to Cancel's place at the right end.
    const std::vector<Case> cases = {
        {"mask 8", [] { return showOkMessageBox(UnicodeString(), UnicodeString(), nullptr); }, {"ButtonOk 30"}},
        {"mask 12",
         [] { return showOkCancelMessageBox(UnicodeString(), UnicodeString(), nullptr, nullptr); },
         {"ButtonOk 30", "ButtonCancel 270"}},
        {"mask 3",
         [] { return showYesNoMessageBox(UnicodeString(), UnicodeString(), nullptr, nullptr); },
         {"ButtonYes 30", "ButtonNo 270"}},
    };
    for (const Case& c : cases) {
        GameWindow* box = c.show();
        ASSERT_NE(box, nullptr) << c.name;
        std::vector<std::string> shown;
        // The buttons are visited in this fixed order and the vectors are compared in order, so
        // the expected lists above must name their buttons in the same order.
        for (const char* name : {"ButtonOk", "ButtonYes", "ButtonNo", "ButtonCancel"})
            if (!part(name)->isHidden())
                shown.push_back(std::string(name) + " " + std::to_string(placeOf(part(name)).x));
        EXPECT_EQ(shown, c.shown) << c.name;
        // The box goes before the next case opens, so that part() finds the windows of the new box
        // and not those of the old one.
        world.manager.winDestroy(box);
        update();
    }
    // No and Cancel both in the mask keep their own places.
    ASSERT_NE(world.manager.showMessageBoxText(-1, -1, -1, -1, MSG_BOX_NO | MSG_BOX_CANCEL, UnicodeString(),
                                               UnicodeString(), nullptr, nullptr, nullptr, nullptr),
              nullptr);
    // Cancel holds the place at 270 here, so No stays at 150, unlike in the Yes/No case above.
    EXPECT_EQ(placeOf(part("ButtonNo")).x, 150);
    EXPECT_EQ(placeOf(part("ButtonCancel")).x, 270);

    // The quit box is its own layout with its own callback.
    GameWindow* quit = showQuitYesNoMessageBox(
        UnicodeString(), UnicodeString(), [] { pressed.push_back("yes"); }, nullptr);
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(click("QuitMessageBox.wnd:ButtonYes"), 1);
    EXPECT_EQ(pressed, std::vector<std::string>{"yes"});
}

TEST_F(MessageBoxTest, BoxAnswersTheInputFocus)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    GameWindow* box = showOkMessageBox(UnicodeString(), UnicodeString(), nullptr);
    ASSERT_NE(box, nullptr);
    bool accepted = false;
    // The return value is the same whether the focus comes or goes. The real answer is written
    // through the pointer in the last parameter: false for 0, true for 1.
    EXPECT_EQ(MessageBoxSystem(box, WMSG_INPUT_FOCUS, 0, pointerParameter(&accepted)), MSG_HANDLED);
    EXPECT_FALSE(accepted) << "losing the focus";
    EXPECT_EQ(MessageBoxSystem(box, WMSG_INPUT_FOCUS, 1, pointerParameter(&accepted)), MSG_HANDLED);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(MessageBoxSystem(box, WMSG_GADGET_ENTERING, 0, 0), MSG_IGNORED);
}

TEST_F(MessageBoxTest, FitGrowsTheBoxForTallTextAndMovesTheButtonsDown)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    // 600 characters of 6 pixels wrapped at 360 - 10 = 350: 11 lines of the 12-point font (12 px)
    // = 132, plus an eighth (16) = 148, 78 more than the 70 of the layout.
    GameWindow* box = showOkCancelMessageBox(wide("Title"), wide(std::string(600, 'x')), nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    // Both values are taken before the fit because the expectations are relative to them: 148 - 70
    // = 78, so the 200 high box becomes 278 and the buttons go from y 140 to 218.
    const int32_t boxHeight = box->getHeight();
    const ICoord2D okBefore = placeOf(part("ButtonOk"));
    fitMessageBoxToText(box);
    GameWindow* message = part("StaticTextMessage");
    EXPECT_EQ(message->getHeight(), 148);
    EXPECT_EQ(message->getFont()->pointSize, 12) << "the message takes the 12-point face";
    EXPECT_FALSE(message->getFont()->bold);
    EXPECT_EQ(part("StaticTextTitle")->getFont()->pointSize, 16) << "the title takes the Ok button's font";
    EXPECT_EQ(box->getHeight(), boxHeight + 78);
    EXPECT_EQ(placeOf(part("ButtonOk")).y, okBefore.y + 78);
    EXPECT_EQ(placeOf(part("ButtonCancel")).y, okBefore.y + 78);
    EXPECT_EQ(placeOf(part("StaticTextTitle")).y, 10) << "windows above the message stay";
    // Ok and Cancel (100 wide) centred under the 360-wide title at 20 with a gap of 25:
    // 20 + (360 - 25 - 200) / 2 = 87.
    EXPECT_EQ(placeOf(part("ButtonOk")).x, 87);
    // One button width and one gap to the right of Ok: 87 + 100 + 25 = 212.
    EXPECT_EQ(placeOf(part("ButtonCancel")).x, 212);
}

TEST_F(MessageBoxTest, FitGivesOneLineThreeFontHeightsAndNeedsTheMessage)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    GameWindow* box = showOkMessageBox(wide("Title"), wide("One line"), nullptr);
    ASSERT_NE(box, nullptr);
    const int32_t boxHeight = box->getHeight();
    fitMessageBoxToText(box);
    // A single line would need just 12 px, but the height does not go below three lines, 3 * 12 =
    // 36. That is 34 less than the 70 of the layout, so the box shrinks to 166 and the button
    // moves up from 140 to 106.
    EXPECT_EQ(part("StaticTextMessage")->getHeight(), 36) << "three lines of 12 px";
    EXPECT_EQ(box->getHeight(), boxHeight - 34);
    EXPECT_EQ(placeOf(part("ButtonOk")), (ICoord2D{150, 106})) << "one button centred: 20 + (360 - 100) / 2";
    world.manager.winDestroy(box);
    update();

    // Without the message window nothing changes.
    box = showOkMessageBox(wide("Title"), wide("One line"), nullptr);
    // The message window is taken out of an open box, so the fit has no text to measure. It must
    // then leave the box and the button as they are; boxHeight still serves because both boxes
    // come from the same layout.
    world.manager.winDestroy(part("StaticTextMessage"));
    const ICoord2D okBefore = placeOf(part("ButtonOk"));
    fitMessageBoxToText(box);
    EXPECT_EQ(box->getHeight(), boxHeight);
    EXPECT_EQ(placeOf(part("ButtonOk")), okBefore);
}

} // namespace
