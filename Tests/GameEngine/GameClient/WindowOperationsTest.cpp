/*
 * Single operations on windows and their manager are called directly, and their answers and
 * effects compared with fixed values. No input is routed and nothing is drawn. Each test gets a
 * fresh world; most build a window or two in it, while the checks of blocked input, character
 * classes and colours need no window at all.
 */
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindow.h"
#include "Tests/Support/WindowInputDriver.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

using Tests::WindowTestWorld;

class WindowOperationsTest : public ::testing::Test {
protected:
    WindowTestWorld world;
    // A reference into world, which therefore has to be declared first.
    GameWindowManager& manager = world.manager;
};

TEST_F(WindowOperationsTest, LookIndexNineAndMissingOutPointersAnswerMinusThree)
{
    GameWindow* window = world.window(nullptr, 0, 0, 10, 10);
    EXPECT_EQ(window->setEnabledColor(8, 0xFF112233u), 0);
    // There are nine look slots, 0 to 8, so 9 is the first index refused; slot 8 must keep its
    // colour.
    EXPECT_EQ(window->setEnabledColor(9, 0xFF445566u), -3);
    EXPECT_EQ(window->setHiliteImage(9, nullptr), -3);
    EXPECT_EQ(window->getInstanceData()->m_enabledDrawData[8].color, 0xFF112233u);
    int32_t width = 123;
    // One null pointer refuses the whole call before anything is written, so width keeps its 123.
    EXPECT_EQ(window->getSize(&width, nullptr), -3);
    EXPECT_EQ(width, 123);
}

TEST_F(WindowOperationsTest, EnablingAParentEnablesADescendantDisabledOnItsOwn)
{
    GameWindow* root = world.window(nullptr, 0, 0, 100, 100);
    GameWindow* child = world.window(root, 0, 0, 50, 50);
    GameWindow* grandchild = world.window(child, 0, 0, 10, 10);
    grandchild->enable(false);
    EXPECT_FALSE(manager.isEnabled(grandchild));
    // Enabling goes down the whole subtree and overwrites the grandchild's own setting; nothing
    // remembers that it was disabled separately.
    root->enable(true);
    EXPECT_TRUE(grandchild->isEnabledBit());
    EXPECT_TRUE(manager.isEnabled(grandchild));
}

TEST_F(WindowOperationsTest, BlockInputLetsKeysAndMovesPassAndSwallowsClicks)
{
    struct Case {
        uint32_t message;
        WindowMsgHandledType answer;
    };
    const Case cases[] = {{WMSG_KEY, 0},     {WMSG_MOUSE_POSITION, 0}, {WMSG_LEFT_DOWN, 1},
                          {WMSG_LEFT_UP, 1}, {WMSG_RIGHT_DOWN, 1},     {WMSG_WHEEL_UP, 1}};
    // An answer of 1 means the message was used up, 0 that it goes on. The window may be null
    // here.
    for (const Case& c : cases)
        EXPECT_EQ(GameWinBlockInput(nullptr, c.message, 0, 0), c.answer) << c.message;
}

TEST_F(WindowOperationsTest, NoDrawCallbackInstallsTheDeviceDefaultDraw)
{
    GameWindow* window = world.window(nullptr, 0, 0, 10, 10);
    EXPECT_EQ(window->getDrawFunction(), &Y3DGameWinDefaultDraw);
    // Another callback is set first, so that null has to bring the default back and not just leave
    // it in place.
    window->setDrawFunction(Y3DNoDraw);
    window->setDrawFunction(nullptr);
    EXPECT_EQ(window->getDrawFunction(), &Y3DGameWinDefaultDraw);
    window->setInputFunction(nullptr);
    EXPECT_EQ(window->getInputFunction(), &GameWinDefaultInput);
}

TEST_F(WindowOperationsTest, CharacterClassesIgnoreTheProcessLocale)
{
    // The text is copied because a later setlocale call may overwrite what the returned pointer
    // refers to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    // An accented e counts as a letter even under the "C" locale, while the Arabic-Indic three
    // below is not taken as a digit.
    EXPECT_TRUE(manager.isAlphaNumeric(u'\u00E9'));
    EXPECT_FALSE(manager.isDigit(u'\u0663'));
    EXPECT_TRUE(manager.isDigit(u'7'));
    EXPECT_FALSE(manager.isAscii(u'\u00E9'));
    std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(WindowOperationsTest, SeeThroughAndNoInputWindowsDoNotCoverTheWorld)
{
    // The four windows stand apart, so each point below falls on exactly one and tests its status
    // alone.
    world.window(nullptr, 0, 0, 100, 100, WIN_STATUS_ENABLED | WIN_STATUS_SEE_THRU);
    world.window(nullptr, 200, 0, 100, 100, WIN_STATUS_ENABLED | WIN_STATUS_NO_INPUT);
    world.window(nullptr, 400, 0, 100, 100, WIN_STATUS_ENABLED);
    world.window(nullptr, 600, 0, 100, 100, WIN_STATUS_ENABLED | WIN_STATUS_HIDDEN);
    EXPECT_FALSE(manager.coversWorldAt(ICoord2D{50, 50}));
    EXPECT_FALSE(manager.coversWorldAt(ICoord2D{250, 50}));
    EXPECT_TRUE(manager.coversWorldAt(ICoord2D{450, 50}));
    EXPECT_FALSE(manager.coversWorldAt(ICoord2D{650, 50}));
}

TEST_F(WindowOperationsTest, InstanceDataWithEmptyTextKeepsTheWindowsText)
{
    GameWindow* window = world.window(nullptr, 0, 0, 10, 10);
    window->setText(UnicodeString(u"Kept"));
    DisplayString* own = window->getInstanceData()->getTextDisplayString();
    WinInstanceData data;
    data.m_style = GWS_PUSH_BUTTON;
    data.m_id = 42;
    window->setInstanceData(&data);
    // The same string object must survive, not just equal text; the id is still taken over from
    // the new data.
    EXPECT_EQ(window->getInstanceData()->getTextDisplayString(), own);
    EXPECT_EQ(window->getText(), UnicodeString(u"Kept"));
    EXPECT_EQ(window->getId(), 42);
}

TEST_F(WindowOperationsTest, ColourHelpers)
{
    // Half of each colour part: 200 to 100, 100 to 50, 50 to 25. The alpha 0x80 is kept.
    // Percentages of 90 and 0 change nothing.
    EXPECT_EQ(darkenColor(0x80C86432u, 50), 0x80643219u);
    EXPECT_EQ(darkenColor(0x80C86432u, 90), 0x80C86432u);
    EXPECT_EQ(darkenColor(0x80C86432u, 0), 0x80C86432u);
    EXPECT_EQ(manager.makeColor(1, 2, 3, 4), 0x04010203u);
    // x goes in the low 16 bits and y in the high ones: 300 is 0x012C and 20 is 0x0014.
    EXPECT_EQ(packPosition(300, 20), static_cast<WindowMsgData>(0x0014012Cu));
}

} // namespace
