/*
 * Drives a stack of menu screens through pushes, pops, updates and resets, and checks the order in
 * which the screens' callbacks run. Small layout files name the callbacks, the fixture binds those
 * names to its own functions, and these append lines such as "init A" to a shared list. A push or
 * pop over a shown screen first asks that screen to shut down and goes on once shutdownComplete()
 * is called. The finishExits flag decides whether the callback makes that call itself or leaves it
 * to the test.
 */
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/GameClient/GUI/FunctionLexicon.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LayoutFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Screens "Menus/<name>.wnd" whose init, update and shutdown callbacks note what they were asked.
// A screen's shutdown pops at once when told to; otherwise it waits for the test (a playing exit),
// unless `finishExits` is set.
class ShellTest : public Tests::WindowLayoutTest {
protected:
    ShellTest() : m_savedLexicon(TheFunctionLexicon)
    {
        // Set before a screen can be loaded, because the static callbacks reach the fixture
        // through it.
        self() = this;
        lexicon.init();
        lexicon.bind(FunctionLexicon::TABLE_WIN_LAYOUT_INIT, "MainMenuInit", init);
        lexicon.bind(FunctionLexicon::TABLE_WIN_LAYOUT_UPDATE, "MainMenuUpdate", update);
        lexicon.bind(FunctionLexicon::TABLE_WIN_LAYOUT_SHUTDOWN, "MainMenuShutdown", shutdown);
        TheFunctionLexicon = &lexicon;
        setEngineClock(&clock);
        // The three layouts share the callback names bound above and differ in their file and
        // window names, which is how the recorded calls tell the screens apart.
        for (const char* name : {"A", "B", "C"})
            write(
                std::string("Menus/") + name + ".wnd",
                "FILE_VERSION = 2;\nSTARTLAYOUTBLOCK\n  LAYOUTINIT = MainMenuInit;\n  LAYOUTUPDATE = MainMenuUpdate;\n"
                "  LAYOUTSHUTDOWN = MainMenuShutdown;\nENDLAYOUTBLOCK\n" +
                    window("USER", rect(0, 0, 800, 600), std::string("  NAME = \"") + name + ".wnd:Parent\";\n"));
    }
    ~ShellTest() override
    {
        // Comes first: resetting shuts down the screens still on the stack, and their callbacks
        // need self(), the lexicon and the clock.
        shell.reset();
        setEngineClock(nullptr);
        TheFunctionLexicon = m_savedLexicon;
        self() = nullptr;
    }

    // The callbacks are plain functions that receive a layout and a data pointer, so the running
    // fixture is kept in a static.
    static ShellTest*& self()
    {
        static ShellTest* current = nullptr;
        return current;
    }
    static std::string nameOf(WindowLayout* layout)
    {
        std::string name = layout->getFilename().str();
        // The prefix has 6 characters and the extension 4, hence size minus 10. The path must have
        // this form.
        return name.substr(6, name.size() - 10); // "Menus/X.wnd" -> "X"
    }
    static void init(WindowLayout* layout, void*) { self()->calls.push_back("init " + nameOf(layout)); }
    static void update(WindowLayout* layout, void*) { self()->calls.push_back("update " + nameOf(layout)); }
    static void shutdown(WindowLayout* layout, void* popImmediate)
    {
        const bool now = popImmediate != nullptr && *static_cast<bool*>(popImmediate);
        self()->calls.push_back("shutdown " + nameOf(layout) + (now ? " now" : ""));
        // In an immediate pop the shell removes the screen by itself, so the callback must not
        // report completion.
        if (now)
            return;
        // Reports back from inside the callback, so the push or pop that asked for the shutdown
        // finishes within the same call.
        if (self()->finishExits)
            self()->shell.shutdownComplete(layout);
    }
    std::vector<std::string> takeCalls() { return std::exchange(calls, {}); }
    std::string topName() const { return shell.top() != nullptr ? nameOf(shell.top()) : "none"; }

    FunctionLexicon lexicon;
    Tests::FakeClock clock;
    Shell shell;
    std::vector<std::string> calls;
    bool finishExits = true;

private:
    FunctionLexicon* m_savedLexicon;
};

// Screen A is shut down when B covers it but stays on the stack, which is why the count is 2 after
// the push completes.
TEST_F(ShellTest, PushWaitsForTheShownTopScreenButNotForAHiddenOne)
{
    shell.pushScreen(AsciiString("Menus/A.wnd"));
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"init A"}));

    finishExits = false;
    shell.pushScreen(AsciiString("Menus/B.wnd"));
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"shutdown A"}));
    EXPECT_EQ(topName(), "A") << "the push waits for the exit";
    shell.shutdownComplete(shell.top());
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"init B"}));
    EXPECT_EQ(shell.getScreenCount(), 2);

    // The exits are still left to the test, so C appearing at once shows that a hidden top screen
    // is not waited for.
    shell.top()->setHidden(true);
    shell.pushScreen(AsciiString("Menus/C.wnd"));
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"init C"})) << "a hidden top screen is not shut down";
    EXPECT_EQ(shell.getScreenCount(), 3);
}

// A popped screen stays on the stack until its exit is reported, hence the count of 3. The
// uncovered screen then has its init run again. The immediate pop does both steps in one call,
// although finishExits is false.
TEST_F(ShellTest, PopWaitsForShutdownCompleteAndImmediatePopInitsTheNewTop)
{
    shell.pushScreen(AsciiString("Menus/A.wnd"));
    shell.pushScreen(AsciiString("Menus/B.wnd"));
    shell.pushScreen(AsciiString("Menus/C.wnd"));
    takeCalls();

    finishExits = false;
    shell.popScreen();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"shutdown C"}));
    EXPECT_EQ(shell.getScreenCount(), 3);
    shell.shutdownComplete(shell.top());
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"init B"}));
    EXPECT_EQ(topName(), "B");

    shell.popImmediate();
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"shutdown B now", "init A"}));
    EXPECT_EQ(topName(), "A");
}

TEST_F(ShellTest, SeventeenthPushIsIgnoredAndMissingFilesLeaveTheStack)
{
    for (int i = 0; i < 17; ++i)
        shell.pushScreen(AsciiString("Menus/A.wnd"));
    EXPECT_EQ(shell.getScreenCount(), 16);
    // Makes room by going from 16 to 15, so that the next push fails because of its file and not
    // because the stack is full.
    shell.popImmediate();
    shell.pushScreen(AsciiString("Menus/Missing.wnd"));
    EXPECT_EQ(shell.getScreenCount(), 15);
    shell.pushScreen(AsciiString(""));
    EXPECT_EQ(shell.getScreenCount(), 15);
}

// The top screen is shut down before the new file is tried. When loading fails, A gets its init
// again, or it would stay on the stack in its closed state.
TEST_F(ShellTest, AScreenThatCannotBeLoadedBringsBackTheOneThatLeft)
{
    shell.pushScreen(AsciiString("Menus/A.wnd"));
    takeCalls();
    shell.pushScreen(AsciiString("Menus/Missing.wnd"));
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"shutdown A", "init A"}));
    EXPECT_EQ(topName(), "A");
    EXPECT_EQ(shell.getScreenCount(), 1);
}

TEST_F(ShellTest, UpdatesRunAboutThirtyTimesASecondWhateverTheFrameRate)
{
    shell.pushScreen(AsciiString("Menus/A.wnd"));
    for (const int frameMs : {1, 5, 16, 33}) {
        SCOPED_TRACE(frameMs);
        // Drops the earlier calls, the init among them, so that the size of the list is the number
        // of updates.
        takeCalls();
        for (int elapsed = 0; elapsed < 3000; elapsed += frameMs) {
            clock.advanceMilliseconds(static_cast<uint64_t>(frameMs));
            shell.update();
        }
        const auto updates = static_cast<int>(takeCalls().size());
        // Three seconds must give 72 to 93 updates. With 1 ms frames 3000 calls are thinned out to
        // that range, while 33 ms frames make just 91 calls, so nearly every one has to update.
        EXPECT_GE(updates, 3 * 24);
        EXPECT_LE(updates, 3 * 31);
    }
}

TEST_F(ShellTest, ResetEndsWithAScreenThatNeverPopsItself)
{
    finishExits = false;
    shell.pushScreen(AsciiString("Menus/A.wnd"));
    shell.pushScreen(AsciiString("Menus/B.wnd"));
    // Finishes the exit of A that the push of B waits for; without it B would not be on the stack.
    shell.shutdownComplete(shell.top());
    takeCalls();
    shell.reset();
    EXPECT_EQ(shell.getScreenCount(), 0);
    // Popping B as its own completion would, the new top's init runs before it is shut down too.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"shutdown B", "init A", "shutdown A"}));
}

} // namespace
