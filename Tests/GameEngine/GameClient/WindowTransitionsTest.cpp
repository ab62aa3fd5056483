/*
 * Plays groups of window transitions frame by frame and checks the stage each has reached, what is
 * drawn, which sounds are played and whether the window is hidden. One definition text fills the
 * handler; a test then starts a group by name, calls update() once per frame and looks at the
 * windows, the recorded draws or the group itself. Each test gets a fresh world, string manager
 * and handler from the fixture. Frame counts carry most of the checks: a flash lasts 8 frames,
 * counted from the FrameDelay of its window.
 */
#include "GameEngine/GameClient/GUI/WindowTransitions.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"
#include "Tests/Support/MeasuredDisplayStrings.h"
#include "Tests/Support/WindowInputDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// First, Second and Third are created by the fixture, Text and Score by the tests that need them,
// and Nowhere by nobody, which is what the Missing group is for. Pair writes its style once in
// capitals and once in small letters, so both spellings have to be accepted. Changing the
// FrameDelay of 10 shifts the expected stages and the end frame 18 in the tests below.
constexpr const char* Groups = R"(
WindowTransition Pair
  Window
    WinName = Test.wnd:First
    Style = FLASH
  End
  Window
    WinName = Test.wnd:Second
    Style = flash
    FrameDelay = 10
  End
End
WindowTransition Other
  Window
    WinName = Test.wnd:Third
    Style = WINFADE
  End
End
WindowTransition Once
  FireOnce = Yes
  Window
    WinName = Test.wnd:Third
    Style = FLASH
  End
End
WindowTransition Typing
  Window
    WinName = Test.wnd:Text
    Style = TYPETEXT
  End
End
WindowTransition Count
  Window
    WinName = Test.wnd:Score
    Style = COUNTUP
  End
End
WindowTransition ButtonIn
  Window
    WinName = Test.wnd:First
    Style = BUTTONFLASH
  End
End
WindowTransition Missing
  Window
    WinName = Test.wnd:Nowhere
    Style = WINSCALEUP
  End
End
)";

class WindowTransitionsTest : public ::testing::Test {
protected:
    WindowTransitionsTest()
    {
        // The handler is a member, so it already exists when the constructor's body reads the
        // definitions that the tests later look up in it.
        EXPECT_EQ(Tests::loadDefinitions(Groups, INI_LOAD_NORMAL, "WindowTransitions.ini"), "");
        // All three windows share one rectangle, which the expected draw values are worked out
        // from.
        for (const char* name : {"First", "Second", "Third"})
            named(world.window(nullptr, 100, 50, 60, 20), name);
    }
    // The body runs before any member is destroyed. That matters because strings goes before
    // world, so the windows have to be gone while their string manager is still there.
    ~WindowTransitionsTest() override
    {
        // The windows' strings go back to the manager that made them.
        world.manager.destroyAllWindows();
        world.manager.update();
    }

    // Gives a window both its decorated name and the id made from the same name, so that a
    // definition's WinName and find() lead to the same window.
    GameWindow* named(GameWindow* window, const std::string& shortName)
    {
        const std::string name = "Test.wnd:" + shortName;
        window->getInstanceData()->m_decoratedNameString = AsciiString(name.c_str());
        window->setId(static_cast<int32_t>(world.keys.nameToKey(name.c_str())));
        return window;
    }
    // Only works for windows that went through named(), because the lookup uses the key of the
    // full "Test.wnd:" name as the id.
    GameWindow* find(const char* shortName)
    {
        return world.manager.getWindowById(
            nullptr, static_cast<int32_t>(world.keys.nameToKey((std::string("Test.wnd:") + shortName).c_str())));
    }
    // The text is set before the window is returned, since the typing and counting transitions
    // take their length from the text present when their group starts.
    GameWindow* staticText(const char* shortName, const char16_t* text)
    {
        WinInstanceData data;
        data.m_style = GWS_STATIC_TEXT;
        StaticTextData record;
        GameWindow* window = world.manager.createStaticText(nullptr, WIN_STATUS_ENABLED, 10, 10, 200, 30, &data,
                                                            &record, nullptr, false);
        setGadgetText(window, UnicodeString(text));
        return named(window, shortName);
    }
    // The group must be one that was loaded, as the result of findGroup is used directly; an index
    // past the group's windows makes at() throw.
    Transition& transition(const char* group, std::size_t index)
    {
        return *handler.findGroup(AsciiString(group))->windows.at(index)->transition;
    }
    // Counts over everything played since the fixture was built, so a test that starts several
    // groups gets their sum.
    int count(const std::string& sound) const
    {
        return static_cast<int>(std::count(world.audio.played.begin(), world.audio.played.end(), sound));
    }

    Tests::WindowTestWorld world;
    Tests::MeasuredDisplayStringManager strings; // outlives the transitions' strings
    GameWindowTransitionsHandler handler;
};

// First runs on frames 1 to 8 and Second, delayed by 10, on frames 11 to 18. The stage is -1
// before a flash begins and again on its last frame, so each shows stages 1 to 7 only.
TEST_F(WindowTransitionsTest, TwoFlashesRunOnTheirOwnFramesWithTheStageColours)
{
    handler.startGroup(AsciiString("pair"), false); // any case
    Transition& first = transition("Pair", 0);
    Transition& second = transition("Pair", 1);
    EXPECT_TRUE(find("First")->isHidden()) << "init leaves the state of a finished backward play";
    EXPECT_EQ(first.frameLength(), 8);

    std::vector<int> firstStages, secondStages;
    for (int frame = 1; frame <= 18; ++frame) {
        handler.update();
        firstStages.push_back(first.stage());
        secondStages.push_back(second.stage());
        // On frame 8 the first flash is over and its window visible, but the group is not done,
        // because Second has not even begun.
        if (frame == 8) {
            EXPECT_TRUE(first.isFinished());
            EXPECT_FALSE(find("First")->isHidden());
            EXPECT_FALSE(handler.allDone());
        }
    }
    EXPECT_EQ(firstStages, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(secondStages, (std::vector<int>{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 2, 3, 4, 5, 6, 7, -1}));
    EXPECT_TRUE(handler.allDone());
    EXPECT_FALSE(find("Second")->isHidden());
    // One sound for each of the two flashes, not one for each frame.
    EXPECT_EQ(count("GUIBoarderFadeIn"), 2);

    // The drawn colours of stages 1 and 5: outline then fill over (x + 1, y + 1, w - 2, h).
    handler.startGroup(AsciiString("Pair"), true);
    struct Row {
        int updates;
        uint32_t outline;
        uint32_t fill;
    };
    // The update counts add up: 1 update reaches stage 1 and 4 more reach stage 5. Between the two
    // rows only the top byte of each colour changes.
    for (const Row& row : {Row{1, 0x64FFFFFFu, 0x21FFFFFFu}, Row{4, 0xFAFFFFFFu, 0x32FFFFFFu}}) {
        for (int i = 0; i < row.updates; ++i)
            handler.update();
        // Draws pile up in the recorder, so they are cleared to leave just those of this stage.
        // Two remain, both from First, as Second is still waiting for its delay at frames 1 and 5.
        world.display.draws.clear();
        handler.draw();
        ASSERT_EQ(world.display.draws.size(), 2u);
        EXPECT_EQ(world.display.draws[0].operation, "drawOpenRect");
        // From the window at 100, 50 with size 60 by 20: 100 + 1, 50 + 1, 60 - 2 and the unchanged
        // height 20.
        EXPECT_EQ(world.display.draws[0].values, (std::vector<int32_t>{101, 51, 58, 20}));
        EXPECT_EQ(world.display.draws[0].colours.at(0), row.outline);
        EXPECT_EQ(world.display.draws[1].operation, "drawFillRect");
        EXPECT_EQ(world.display.draws[1].colours.at(0), row.fill);
    }
}

// A button flashing in is hidden under the outline stages only: from the frame that draws its
// picture on (4) it is shown and takes a click. Played backwards it hides from frame 14 down.
TEST_F(WindowTransitionsTest, AButtonFlashingInIsShownFromTheFrameThatDrawsIt)
{
    handler.startGroup(AsciiString("ButtonIn"), false);
    std::vector<int> hidden;
    for (int frame = 1; frame <= 17; ++frame) {
        handler.update();
        hidden.push_back(find("First")->isHidden() ? 1 : 0);
    }
    EXPECT_EQ(hidden, (std::vector<int>{1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The forward play stopped after update 17, so the first backward update lands on frame 16 and
    // the loop's counter names the frame being looked at.
    handler.playGroupBackwards(AsciiString("ButtonIn"));
    hidden.clear();
    for (int frame = 16; frame >= 12; --frame) {
        handler.update();
        hidden.push_back(find("First")->isHidden() ? 1 : 0);
    }
    // Frames 16 and 15 still show the button; 14, 13 and 12 hide it. The limit differs from the
    // forward one, where frames 4 to 14 are all shown.
    EXPECT_EQ(hidden, (std::vector<int>{0, 0, 1, 1, 1}));
}

// Nine updates stop in the gap between the flashes: First ended at frame 8 and Second starts after
// 10. The backward play does not continue from 9 but jumps to the end of the whole group.
TEST_F(WindowTransitionsTest, PlayingBackwardsHalfwayRestartsFromTheEndFrame)
{
    handler.startGroup(AsciiString("Pair"), false);
    for (int i = 0; i < 9; ++i)
        handler.update();
    TransitionGroup* pair = handler.findGroup(AsciiString("Pair"));
    ASSERT_EQ(pair->currentFrame, 9);
    handler.playGroupBackwards(AsciiString("Pair"));
    EXPECT_EQ(pair->direction, -1);
    EXPECT_EQ(pair->currentFrame, 18) << "the later window's start 10 plus its 8 frames";
    EXPECT_EQ(handler.currentGroup(), pair);
}

// Starting Other while Pair is running makes Other wait as the pending group. Pair stays current
// until its backward play is over, and only then does the handler move on.
TEST_F(WindowTransitionsTest, AStartWhileAGroupPlaysForwardReversesItFirst)
{
    handler.startGroup(AsciiString("Pair"), false);
    for (int i = 0; i < 3; ++i)
        handler.update();
    TransitionGroup* pair = handler.findGroup(AsciiString("Pair"));
    TransitionGroup* other = handler.findGroup(AsciiString("Other"));
    handler.startGroup(AsciiString("Other"), false);
    EXPECT_EQ(pair->direction, -1);
    EXPECT_EQ(handler.currentGroup(), pair);
    EXPECT_EQ(handler.pendingGroup(), other);
    EXPECT_TRUE(find("Third")->isHidden()) << "the pending group's windows take their start state at once";

    int updates = 0;
    // The limit of 40 keeps a handler that never switches from looping for ever; the check after
    // the loop then fails instead.
    while (handler.currentGroup() == pair && updates < 40) {
        handler.update();
        ++updates;
    }
    EXPECT_EQ(handler.currentGroup(), other);
    EXPECT_TRUE(find("First")->isHidden()) << "the reversed flash ended hidden";
    EXPECT_EQ(other->currentFrame, 0) << "the next group starts at its first frame";
}

// Eight updates are exactly one flash. A group without FireOnce stays current after it has
// finished, as the Missing group shows further down, while this one is let go and leaves its
// window visible.
TEST_F(WindowTransitionsTest, AFireOnceGroupGoesAfterItsLastFrameAndItsWindowsKeepTheirState)
{
    handler.startGroup(AsciiString("Once"), false);
    for (int i = 0; i < 8; ++i)
        handler.update();
    EXPECT_EQ(handler.currentGroup(), nullptr);
    EXPECT_TRUE(handler.allDone());
    EXPECT_FALSE(find("Third")->isHidden());
}

TEST_F(WindowTransitionsTest, TypedTextAppearsACharacterAFrame)
{
    staticText("Text", u"Hello world!"); // 12 characters
    handler.startGroup(AsciiString("Typing"), false);
    Transition& typing = transition("Typing", 0);
    EXPECT_EQ(typing.frameLength(), 12);
    // Has to be fetched after startGroup, because the static text made a string of its own earlier
    // and the newest one is wanted.
    const DisplayString* typed = strings.firstString(); // the transition's own string, made last
    for (int frame = 1; frame <= 11; ++frame) {
        handler.update();
        EXPECT_EQ(typed->getTextLength(), frame) << "frame " << frame;
        // While typing, the window stays hidden and the growing text lives in the transition's own
        // string. The window appears on frame 12, together with the complete text.
        EXPECT_TRUE(find("Text")->isHidden());
    }
    handler.update();
    EXPECT_TRUE(typing.isFinished());
    EXPECT_FALSE(find("Text")->isHidden());
    EXPECT_EQ(typed->getText(), UnicodeString(u"Hello world!"));
    // Frames 1 to 11 each play the typing sound; the twelfth, which finishes the text, is silent.
    EXPECT_EQ(count("GUITypeText"), 11);
}

// 2500 is counted in 25 steps of 100: the start writes 0, frame 1 shows 100, frame 24 shows 2400
// and frame 25 the final text. Unlike typing, counting writes into the window's own text, so the
// test reads it from there.
TEST_F(WindowTransitionsTest, CountUpStepsToTheFinalText)
{
    GameWindow* score = staticText("Score", u"2500");
    const auto text = [score] { return staticTextContents(score); };
    handler.startGroup(AsciiString("Count"), false);
    EXPECT_EQ(transition("Count", 0).frameLength(), 25);
    EXPECT_EQ(text(), UnicodeString(u"0"));
    for (int frame = 1; frame <= 24; ++frame) {
        handler.update();
        EXPECT_EQ(text(), UnicodeString().format(u"%d", frame * 100)) << "frame " << frame;
    }
    handler.update();
    EXPECT_EQ(text(), UnicodeString(u"2500"));
    EXPECT_TRUE(transition("Count", 0).isFinished());

    // A number too small to count shows at once.
    setGadgetText(score, UnicodeString(u"75"));
    // The length is worked out anew at each start. 75 is less than one step of 100, which gives 0
    // frames, and the group is done before any update.
    handler.startGroup(AsciiString("Count"), true);
    EXPECT_EQ(transition("Count", 0).frameLength(), 0);
    EXPECT_TRUE(handler.allDone());
    EXPECT_EQ(text(), UnicodeString(u"75"));
    EXPECT_FALSE(score->isHidden());
}

// A transition without a window counts as finished, so it can't hold up its group.
TEST_F(WindowTransitionsTest, MissingOrDestroyedWindowsFinishUntouched)
{
    handler.startGroup(AsciiString("Missing"), false);
    EXPECT_TRUE(handler.allDone());
    handler.update();
    EXPECT_EQ(handler.currentGroup(), handler.findGroup(AsciiString("Missing")));

    // A window destroyed while its flash plays ends the flash.
    handler.startGroup(AsciiString("Once"), true);
    handler.update();
    world.manager.winDestroy(find("Third"));
    // Runs before the handler's next update, so that the flash meets a window whose destruction
    // has been carried through.
    world.manager.update();
    handler.update();
    EXPECT_TRUE(handler.allDone());
    world.display.draws.clear();
    handler.draw();
    EXPECT_TRUE(world.display.draws.empty());

    // Names no group has change nothing.
    TransitionGroup* current = handler.currentGroup();
    handler.startGroup(AsciiString("NoSuchGroup"), true);
    handler.playGroupBackwards(AsciiString("NoSuchGroup"));
    handler.stopGroup(AsciiString("NoSuchGroup"), true);
    EXPECT_EQ(handler.currentGroup(), current);
}

TEST_F(WindowTransitionsTest, DefinitionsAreCheckedWhenRead)
{
    const char* name = "Data\\INI\\WindowTransitions.ini";
    // Reads through INI directly, because the test needs the exception itself, with its error code
    // and message.
    INI ini(definitionBlockTable());
    try {
        ini.loadOpenFile(Tests::memoryFile("WindowTransition Bad\n  Window\n    WinName = Test.wnd:First\n"
                                           "    Style = SPARKLE\n  End\nEnd\n",
                                           name),
                         name, INI_LOAD_NORMAL, nullptr);
        // Reached only when no exception was thrown; without it an accepted style would let the
        // test pass unnoticed.
        ADD_FAILURE() << "an unknown style was accepted";
    } catch (const INIException& error) {
        EXPECT_EQ(error.code(), ERROR_BAD_INI);
        EXPECT_NE(std::string(error.getMessage()).find("WindowTransitions.ini"), std::string::npos);
    }

    EXPECT_EQ(Tests::loadDefinitions("WindowTransition Late\n  Window\n    WinName = Test.wnd:First\n"
                                     "    FrameDelay = -4\n  End\nEnd\n"),
              "");
    // The delay of -4 was raised to 0, so a transition can't be set to start before its group
    // does.
    EXPECT_EQ(handler.findGroup(AsciiString("late"))->windows.at(0)->frameDelay, 0);
}

} // namespace
