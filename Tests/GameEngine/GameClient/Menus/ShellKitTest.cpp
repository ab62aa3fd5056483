/*
 * Runs the menu helpers on small window trees built by hand and on the harness's globals,
 * transitions and game logic. named() gives each window the id that findMenuWindow() looks for,
 * and recordSelected(), set as a parent's system function, writes what reaches it into the
 * file-wide list `selected`. The fixture's constructor empties that list, so no case sees
 * another's entries. The later cases set the harness's state first, call a helper and then check
 * the layout, the appended messages or the random seed.
 */
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "Tests/Support/ShellHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> selected;

// The entry written is "<id read through the data1 pointer> <data2>", so a button with id 7 gives
// "7 7" when both parameters name it. Messages other than WMSG_SELECTED leave the list alone.
WindowMsgHandledType recordSelected(GameWindow*, uint32_t message, WindowMsgData data1, WindowMsgData data2)
{
    if (message != WMSG_SELECTED)
        return MSG_IGNORED;
    const GameWindow* button = parameterPointer<GameWindow>(data1);
    selected.push_back(std::to_string(button != nullptr ? button->getId() : 0) + " " + std::to_string(data2));
    return MSG_HANDLED;
}

class ShellKitTest : public Tests::ShellHarness {
protected:
    // googletest builds a new fixture object for each case, while the list lives as long as the
    // program.
    ShellKitTest() { selected.clear(); }
    GameWindow* named(GameWindow* parent, const char* name)
    {
        GameWindow* window = world.window(parent, 0, 0, 10, 10);
        window->setId(menuKey(name));
        return window;
    }
};

TEST_F(ShellKitTest, LookupIsUnderTheParentOrAmongTheTopWindows)
{
    GameWindow* first = named(nullptr, "A.wnd:Parent");
    GameWindow* child = named(first, "A.wnd:Button");
    GameWindow* grandChild = named(child, "A.wnd:Deep");
    GameWindow* other = named(nullptr, "B.wnd:Parent");
    GameWindow* otherChild = named(other, "B.wnd:Button");

    EXPECT_EQ(findMenuWindow(first, "A.wnd:Button"), child);
    EXPECT_EQ(findMenuWindow(first, "A.wnd:Deep"), grandChild);
    EXPECT_EQ(findMenuWindow(first, "A.wnd:Parent"), first) << "the parent itself";
    EXPECT_EQ(findMenuWindow(first, "B.wnd:Button"), nullptr) << "not in another top window";
    EXPECT_EQ(findMenuWindow(other, "A.wnd:Button"), nullptr);
    EXPECT_EQ(findMenuWindow(nullptr, "B.wnd:Button"), otherChild) << "no parent: every top window";
    EXPECT_EQ(findMenuWindow(nullptr, "A.wnd:Missing"), nullptr);
    EXPECT_EQ(findMenuWindow(child, "A.wnd:Missing"), nullptr);
}

TEST_F(ShellKitTest, EscIsAPressOfTheBackButton)
{
    GameWindow* parent = named(nullptr, "A.wnd:Parent");
    GameWindow* back = named(parent, "A.wnd:ButtonBack");
    parent->setSystemFunction(recordSelected);
    // Both parameters of the sent message must name the button: data1 as a pointer to the window,
    // data2 as its id.
    const std::string expected = std::to_string(back->getId()) + " " + std::to_string(back->getId());

    EXPECT_EQ(escapeAsBackButton(parent, "A.wnd:ButtonBack", WMSG_KEY, 1, 0), MSG_HANDLED) << "the press";
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(escapeAsBackButton(parent, "A.wnd:ButtonBack", WMSG_KEY, 1, 1), MSG_HANDLED) << "the release";
    EXPECT_EQ(selected, std::vector<std::string>{expected});
    EXPECT_EQ(escapeAsBackButton(parent, "A.wnd:ButtonBack", WMSG_KEY, 0x101, 1), MSG_HANDLED)
        << "only the low byte is the key";
    EXPECT_EQ(escapeAsBackButton(parent, "A.wnd:ButtonBack", WMSG_KEY, 28, 1), MSG_IGNORED) << "another key";
    EXPECT_EQ(escapeAsBackButton(parent, "A.wnd:ButtonBack", WMSG_MOUSE_POSITION, 1, 1), MSG_IGNORED);
    // One entry from key 1 and one from 0x101, whose low byte is 1 too; key 28 and the mouse
    // message added none.
    EXPECT_EQ(selected.size(), 2u);

    bool accepted = false;
    answerInputFocus(0, pointerParameter(&accepted));
    EXPECT_FALSE(accepted);
    answerInputFocus(1, pointerParameter(&accepted));
    EXPECT_TRUE(accepted);
    answerInputFocus(1, 0); // no flag to write: nothing
}

TEST_F(ShellKitTest, LeavingWaitsForTheTransitionsUnlessImmediate)
{
    ASSERT_TRUE(sourcesFound) << "ORVANE_SOURCE_DIR is not set";
    WindowLayout* layout = world.manager.loadLayout(AsciiString("Menus/BlankWindow.wnd"));
    ASSERT_NE(layout, nullptr);
    globals.shellAnimation = false; // the shell then waits for the transitions alone
    ScreenLeaving leaving;
    const bool immediately = true;
    leaving.shutdown(layout, &immediately);
    EXPECT_TRUE(layout->isHidden());
    EXPECT_FALSE(leaving.isPending());

    layout->setHidden(false);
    const bool later = false;
    // With `done` false the layout must stay shown through an update; the first update() after it
    // turns true hides it and ends the wait.
    transitions.done = false;
    leaving.shutdown(layout, &later);
    EXPECT_TRUE(leaving.isPending());
    leaving.update(layout);
    EXPECT_FALSE(layout->isHidden()) << "the transitions still run";
    transitions.done = true;
    leaving.update(layout);
    EXPECT_TRUE(layout->isHidden());
    EXPECT_FALSE(leaving.isPending());
    layout->destroyWindows();
    delete layout;
}

TEST_F(ShellKitTest, GameStartEndsARunningGameAndSeedsWithZero)
{
    for (const int32_t mode : {6, 2}) {
        logic.setGameMode(mode);
        // Seeded with something other than 0, so that the zero read back below must come from the
        // start.
        seedRandom(99);
        startShellGame(AsciiString("Maps\\Start\\Start.map"), false, {2, 1, 0, 30});
        EXPECT_STREQ(globals.pendingMapName.str(), "Maps\\Start\\Start.map");
        // The four start values come out in the order given, and each pass expects one message
        // alone.
        EXPECT_EQ(appended(), std::vector<std::string>{"MSG_NEW_GAME 2 1 0 30"});
        EXPECT_EQ(getRandomSeed(), 0u);
        EXPECT_EQ(logic.getGameMode(), 6) << "a set-up game ended; none stays none";
    }
}

} // namespace
