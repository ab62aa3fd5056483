/*
 * Mouse, key, focus and lifetime rules of the window manager are tested by playing input through a
 * driver. The driver watches chosen windows under a label: uses lists the messages a window takes,
 * takesFocus lets it accept the focus, and the calls it hears are kept as lines of text. Tests
 * compare those lines together with the manager's own state, such as the drag, capture, modal and
 * focus windows. The last test plays a longer session over a three-level tree and compares its
 * whole trace with a stored file.
 */
#include "GameEngine/GameClient/KeyDefs.h"
#include "Tests/Support/FileText.h"
#include "Tests/Support/WindowInputDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using Tests::WindowInputDriver;
using Tests::WindowTestWorld;

class WindowRoutingTest : public ::testing::Test {
protected:
    WindowTestWorld world;
    // The driver is built on the world's manager, so world must stay declared above it.
    WindowInputDriver driver{world.manager};
    GameWindowManager& manager = world.manager;
};

TEST_F(WindowRoutingTest, AClickOutsideEveryWindowGoesToTheModalWindow)
{
    GameWindow* other = world.window(nullptr, 0, 0, 50, 50);
    GameWindow* modal = world.window(nullptr, 100, 100, 50, 50);
    // This window would take the press if it were asked, so its empty trace shows that it never
    // was.
    driver.watch(other, "Other").uses = {WMSG_LEFT_DOWN};
    driver.watch(modal, "Modal");
    ASSERT_EQ(manager.setModal(modal), 0);

    driver.moveTo(300, 300);
    driver.leftDown();
    EXPECT_EQ(driver.linesOf("Modal"), (std::vector<std::string>{"input Modal WMSG_MOUSE_POSITION 300,300",
                                                                 "input Modal WMSG_MOUSE_ENTERING 300,300",
                                                                 "input Modal WMSG_LEFT_DOWN 300,300"}));
    // Over the other window the modal window still takes the input.
    driver.moveTo(10, 10);
    driver.leftDown();
    EXPECT_TRUE(driver.linesOf("Other").empty());
}

TEST_F(WindowRoutingTest, ReleasingOverADisabledChildOfTheDraggedWindowPlaysTheRefusal)
{
    GameWindow* panel = world.window(nullptr, 0, 0, 100, 100);
    // A status of 0 leaves out the enabled bit, so the child is disabled.
    GameWindow* disabled = world.window(panel, 10, 10, 20, 20, 0);
    driver.watch(panel, "Panel").uses = {WMSG_LEFT_DOWN, WMSG_LEFT_UP, WMSG_LEFT_DRAG};
    driver.watch(disabled, "Disabled");

    driver.moveTo(60, 60);
    driver.leftDown();
    // The panel used the press and so becomes the drag window.
    EXPECT_EQ(manager.getDragWindow(), panel);
    driver.moveTo(15, 15);
    // Dragging over the disabled child is silent; the refusal is played at the release.
    EXPECT_TRUE(world.audio.played.empty());
    driver.leftUp();

    EXPECT_EQ(world.audio.played, (std::vector<std::string>{"GUIClickDisabled"}));
    // The release still goes to the drag window, although the pointer is over its child, and then
    // ends the drag.
    EXPECT_EQ(driver.linesOf("Panel").back(), "input Panel WMSG_LEFT_UP 15,15");
    EXPECT_TRUE(driver.linesOf("Disabled").empty());
    EXPECT_EQ(manager.getDragWindow(), nullptr);
}

TEST_F(WindowRoutingTest, ADraggedWindowStaysInsideItsParentAndTheDisplay)
{
    struct Case {
        const char* what;
        bool child;
        // Positions are relative to the parent, or to the display for a top-level window.
        int32_t x, y, width, height;
        int32_t dx, dy;
        int32_t expectX, expectY;
    };
    // The limits follow from the sizes: 10 - 50 stops at 0, 10 + 500 at 200 - 20 = 180. The
    // top-level cases stop at 800 - 100 = 700 across and 600 - 50 = 550 down.
    const Case cases[] = {
        {"child at x 10 dragged by -50", true, 10, 10, 20, 20, -50, 0, 0, 10},
        {"child dragged past its parent's right edge", true, 10, 10, 20, 20, 500, 0, 180, 10},
        {"top-level window at the display's right edge", false, 700, 100, 100, 50, 50, 0, 700, 100},
        {"top-level window dragged past the bottom", false, 100, 500, 100, 50, 0, 90, 100, 550},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameWindow* parent = c.child ? world.window(nullptr, 100, 100, 200, 200) : nullptr;
        GameWindow* window =
            world.window(parent, c.x, c.y, c.width, c.height, WIN_STATUS_ENABLED | WIN_STATUS_DRAGABLE);
        // The window has to use the press, or no drag would begin.
        driver.watch(window, "Dragged").uses = {WMSG_LEFT_DOWN};
        int32_t screenX = 0, screenY = 0;
        // The mouse works in screen coordinates: a child at 10,10 in a parent at 100,100 is
        // grabbed from 110,110.
        window->getScreenPosition(&screenX, &screenY);
        driver.moveTo(screenX + 5, screenY + 5);
        driver.leftDown();
        // The pointer keeps its 5 pixel grip, so the window is asked to move by exactly dx and dy.
        driver.moveTo(screenX + 5 + c.dx, screenY + 5 + c.dy);
        driver.leftUp();
        int32_t x = 0, y = 0;
        window->getPosition(&x, &y);
        EXPECT_EQ(x, c.expectX);
        EXPECT_EQ(y, c.expectY);
        // The next case must not meet windows left over from this one.
        manager.destroyAllWindows();
    }
}

TEST_F(WindowRoutingTest, AClickElsewhereClosesThePopupOnceAndAClickInsideDoesNot)
{
    GameWindow* other = world.window(nullptr, 300, 0, 50, 50);
    GameWindow* combo = world.window(nullptr, 0, 0, 100, 100);
    GameWindow* list = world.window(combo, 0, 20, 100, 80);
    driver.watch(other, "Other").uses = {WMSG_LEFT_DOWN, WMSG_LEFT_UP};
    driver.watch(combo, "Combo");
    driver.watch(list, "List").uses = {WMSG_LEFT_DOWN, WMSG_LEFT_UP};
    manager.setPopupOwner(combo);

    // The click lands in the list, a child of the popup owner, and so counts as inside.
    driver.click(50, 50);
    EXPECT_EQ(manager.getPopupOwner(), combo);
    driver.clearTrace();
    driver.click(310, 10);
    // A second click outside shows that the closing message is not sent again.
    driver.click(320, 10);
    std::vector<std::string> closed;
    for (const std::string& line : driver.linesOf("Combo"))
        if (line.find("WMSG_POPUP_CLOSED") != std::string::npos)
            closed.push_back(line);
    EXPECT_EQ(closed, (std::vector<std::string>{"system Combo WMSG_POPUP_CLOSED"}));
    EXPECT_EQ(manager.getPopupOwner(), nullptr);
}

TEST_F(WindowRoutingTest, AWindowDestroyedByItsOwnInputStaysUntilTheNextUpdateAndHearsNothing)
{
    GameWindow* window = world.window(nullptr, 0, 0, 100, 100);
    // The reference is taken while the window is alive, to be resolved after its destruction has
    // begun.
    const WindowRef ref = manager.refOf(window);
    auto& watched = driver.watch(window, "Doomed");
    watched.uses = {WMSG_LEFT_DOWN};
    // The window destroys itself while its own input callback is still running.
    watched.hook = [this](GameWindow* self, uint32_t message) {
        if (message == WMSG_LEFT_DOWN)
            manager.winDestroy(self);
    };

    driver.moveTo(10, 10);
    driver.leftDown();
    // The reference stops resolving at once, although the window itself waits in the queue until
    // the next update.
    EXPECT_EQ(manager.resolve(ref), nullptr);
    EXPECT_EQ(manager.queuedWindowCount(), 1);
    const size_t heard = driver.linesOf("Doomed").size();
    driver.moveTo(20, 20);
    driver.leftUp();
    // The window still exists here, so its pointer may be passed; a direct message is answered
    // with 0 and does not reach it.
    EXPECT_EQ(manager.sendInputMessage(window, WMSG_LEFT_DOWN, 0, 0), 0);
    EXPECT_EQ(driver.linesOf("Doomed").size(), heard);

    manager.update();
    // WMSG_DESTROY comes with the update and is the last thing the window hears.
    EXPECT_EQ(driver.linesOf("Doomed").back(), "system Doomed WMSG_DESTROY");
    EXPECT_EQ(manager.queuedWindowCount(), 0);
    EXPECT_EQ(manager.getWindowList(), nullptr);
}

TEST_F(WindowRoutingTest, WindowsUnderDestructionTakeNoChildren)
{
    GameWindow* parent = world.window(nullptr, 0, 0, 100, 100);
    manager.winDestroy(parent);
    // The parent is still queued, but making a child in it already gives null.
    EXPECT_EQ(world.window(parent, 0, 0, 10, 10), nullptr);
}

TEST_F(WindowRoutingTest, FocusRefusedByTheWindowAndEveryAncestorLeavesNone)
{
    GameWindow* root = world.window(nullptr, 0, 0, 100, 100);
    GameWindow* child = world.window(root, 0, 0, 50, 50);
    driver.watch(root, "Root");
    driver.watch(child, "Child");
    manager.setFocus(child);
    EXPECT_EQ(manager.getFocus(), nullptr);
    // The offer climbs from the child to its parent. Neither watched window takes the focus, so
    // both are asked once and nobody ends up with it.
    EXPECT_EQ(driver.trace(),
              (std::vector<std::string>{"system Child WMSG_INPUT_FOCUS 1", "system Root WMSG_INPUT_FOCUS 1"}));
}

TEST_F(WindowRoutingTest, TheFocusWindowHiddenAndShownGetsFocusBackWhenNothingTookIt)
{
    GameWindow* root = world.window(nullptr, 0, 0, 100, 100);
    GameWindow* entry = world.window(root, 0, 0, 50, 20);
    GameWindow* other = world.window(nullptr, 200, 0, 50, 20);
    driver.watch(entry, "Entry").takesFocus = true;
    driver.watch(other, "Other").takesFocus = true;

    manager.setFocus(entry);
    // Hiding an ancestor is enough to take the focus from the entry.
    root->hide(true);
    EXPECT_EQ(manager.getFocus(), nullptr);
    root->hide(false);
    EXPECT_EQ(manager.getFocus(), entry);

    root->hide(true);
    // Now another window takes the focus in the meantime, so showing the root must not take it
    // back.
    manager.setFocus(other);
    root->hide(false);
    EXPECT_EQ(manager.getFocus(), other);
}

TEST_F(WindowRoutingTest, HidingTheCaptureWindowReleasesCapture)
{
    GameWindow* window = world.window(nullptr, 0, 0, 100, 100);
    GameWindow* later = world.window(nullptr, 0, 0, 10, 10);
    ASSERT_EQ(manager.setCapture(window), 0);
    // A capture that is held is not handed over: the second request gets -4 and the first window
    // keeps it.
    EXPECT_EQ(manager.setCapture(later), -4);
    EXPECT_EQ(manager.getCapture(), window);
    window->hide(true);
    EXPECT_EQ(manager.getCapture(), nullptr);
}

TEST_F(WindowRoutingTest, ModalWindowsAreTopLevelAndStack)
{
    GameWindow* root = world.window(nullptr, 0, 0, 100, 100);
    GameWindow* child = world.window(root, 0, 0, 50, 50);
    EXPECT_EQ(manager.setModal(child), -3);
    EXPECT_EQ(manager.setModal(nullptr), -2);
    ASSERT_EQ(manager.setModal(root), 0);
    ASSERT_EQ(manager.setModal(root), 0);
    // The same window was made modal twice, so one unset leaves it on top, the second clears it
    // and a third finds nothing and answers -1.
    EXPECT_EQ(manager.unsetModal(root), 0);
    EXPECT_EQ(manager.getTopModal(), root);
    EXPECT_EQ(manager.unsetModal(root), 0);
    EXPECT_EQ(manager.unsetModal(root), -1);
    // A window made while a modal window is up goes below it.
    ASSERT_EQ(manager.setModal(root), 0);
    // Normally a new top-level window becomes the head of the list; here the modal one keeps that
    // place.
    GameWindow* below = world.window(nullptr, 0, 0, 10, 10);
    EXPECT_EQ(manager.getWindowList(), root);
    EXPECT_EQ(root->getNext(), below);
}

TEST_F(WindowRoutingTest, GetWindowByIdSearchesTheStartsLaterSiblings)
{
    GameWindow* second = world.window(nullptr, 0, 0, 10, 10);
    GameWindow* grandchild = world.window(world.window(second, 0, 0, 5, 5), 0, 0, 2, 2);
    GameWindow* first = world.window(nullptr, 0, 0, 10, 10); // the new head
    grandchild->setId(77);
    first->setId(5);
    ASSERT_EQ(first->getNext(), second);
    // The search goes on from first to its next sibling and finds the window two levels below it.
    EXPECT_EQ(manager.getWindowById(first, 77), grandchild);
    // first stands before second in the list, and the search does not go back.
    EXPECT_EQ(manager.getWindowById(second, 5), nullptr);
}

TEST_F(WindowRoutingTest, ADisabledTopLevelWindowTakesNoClicksButItsChildrenShowTooltips)
{
    GameWindow* root = world.window(nullptr, 0, 0, 100, 100, 0);
    GameWindow* child = world.window(root, 10, 10, 30, 30);
    driver.watch(root, "Root");
    driver.watch(child, "Child");
    child->setTooltipText(UnicodeString(u"Hint"));
    child->getInstanceData()->m_tooltipDelay = 250;

    // The child is enabled itself, but its disabled root keeps the click from both of them.
    EXPECT_EQ(driver.click(20, 20), 0);
    EXPECT_TRUE(driver.linesOf("Root").empty());
    EXPECT_TRUE(driver.linesOf("Child").empty());
    EXPECT_EQ(world.mouse.shown, (std::vector<std::string>{"Hint 250", "Hint 250", "Hint 250"}));
}

TEST_F(WindowRoutingTest, TheTabListWrapsAndStopsWhileAModalWindowIsUp)
{
    GameWindow* first = world.window(nullptr, 0, 0, 10, 10);
    GameWindow* second = world.window(nullptr, 20, 0, 10, 10);
    GameWindow* outside = world.window(nullptr, 40, 0, 10, 10);
    for (GameWindow* window : {first, second, outside})
        driver.watch(window, "W").takesFocus = true;
    std::vector<GameWindow*> list{first, second};
    manager.setTabList(list);
    // setTabList takes the entries out of the vector it is given, so the caller's list is empty
    // afterwards.
    EXPECT_TRUE(list.empty());

    manager.focusNextInTabList(second);
    EXPECT_EQ(manager.getFocus(), first);
    manager.focusPrevInTabList(first);
    EXPECT_EQ(manager.getFocus(), second);
    // A window that is not in the list starts from the beginning: next leads to the first entry.
    manager.focusNextInTabList(outside);
    EXPECT_EQ(manager.getFocus(), first);
    manager.setModal(outside);
    // Without the modal window the focus would move on to second.
    manager.focusNextInTabList(first);
    EXPECT_EQ(manager.getFocus(), first);
}

// A scripted session over a three-level tree: hover, press and drag, release, keys with focus, a
// right click that rises to the root and a wheel turn.
TEST(WindowRouting, ThreeLevelTreeTrace)
{
    WindowTestWorld world;
    WindowInputDriver driver(world.manager);
    GameWindow* root = world.window(nullptr, 0, 0, 200, 200);
    GameWindow* panel = world.window(root, 20, 20, 100, 100);
    GameWindow* button = world.window(panel, 10, 10, 40, 20);
    GameWindow* side = world.window(root, 150, 0, 50, 50, 0); // disabled
    driver.watch(root, "Root").uses = {WMSG_RIGHT_DOWN, WMSG_WHEEL_UP};
    driver.watch(panel, "Panel").uses = {WMSG_KEY};
    auto& pressed = driver.watch(button, "Button");
    pressed.uses = {WMSG_LEFT_DOWN, WMSG_LEFT_UP, WMSG_LEFT_DRAG};
    pressed.takesFocus = true;
    driver.watch(side, "Side");

    driver.note("hover down the tree");
    // The three points go one level deeper each time: 5,5 is on the root alone, 25,25 in the
    // panel, and 40,40 on the button, which spans 30 to 70 by 30 to 50 on the screen.
    driver.moveTo(5, 5);
    driver.moveTo(25, 25);
    driver.moveTo(40, 40);
    driver.note("press, drag off the button, release");
    driver.leftDown();
    // 90,90 is off the button but still inside the panel, so the release happens away from the
    // pressed window.
    driver.moveTo(90, 90);
    driver.leftUp();
    // This point is on the disabled side window.
    driver.moveTo(160, 10);
    driver.note("keys to the focus window and its parents");
    world.manager.setFocus(button);
    // The button has the focus but does not list WMSG_KEY among its uses; its parent, the panel,
    // does.
    driver.key(KEY_A, KEY_BIT_DOWN);
    driver.key(KEY_NONE, KEY_BIT_DOWN);
    driver.note("right click and wheel rise to the root");
    // Here the pointer is over the panel, which uses neither the right button nor the wheel; the
    // root takes both.
    driver.moveTo(100, 100);
    driver.rightDown();
    driver.rightUp();
    driver.wheelUp();
    driver.note("focus moves away");
    world.manager.setFocus(nullptr);

    // Without the variable the path starts at the working directory.
    const char* root_dir = std::getenv("ORVANE_SOURCE_DIR");
    const std::string path = std::string(root_dir != nullptr ? root_dir : ".") +
                             "/Tests/Fixtures/GameEngine/GameClient/ThreeLevelTree.trace";
    // The temporary stream is closed at the end of the statement, so the new file is complete
    // before it is read below. In that mode the comparison is made with the trace just written.
    if (std::getenv("ORVANE_WRITE_GOLDEN_TRACES") != nullptr)
        std::ofstream(path, std::ios::binary) << driver.traceText();
    const std::string expected = Tests::readFileText(path);
    // An empty text also stops the test here, so an empty file cannot pass for a stored trace.
    ASSERT_FALSE(expected.empty()) << "no golden trace at " << path;
    EXPECT_EQ(driver.traceText(), expected) << "regenerate with ORVANE_WRITE_GOLDEN_TRACES=1 and review the change";
}

} // namespace
