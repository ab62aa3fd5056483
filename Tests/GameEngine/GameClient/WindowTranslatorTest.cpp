// The window translator: raw input goes to the windows first; what a window used is destroyed,
// and the interface's input switch, the placement anchor and the movie rules decide the rest.

#include "GameEngine/GameClient/Input/WindowTranslator.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/KeyDefs.h"
#include "Tests/Support/WindowInputDriver.h"

#include <gtest/gtest.h>

namespace WindowTranslatorTests {

// The interface's switches the translator reads.
class SwitchInterface : public InGameUI {
public:
    bool getInputEnabled() const override { return inputEnabled; }
    void setInputEnabled(bool enabled) override { inputEnabled = enabled; }
    void hideDiplomacy() override {}
    void closeChat() override {}
    void hideQuitMenu() override {}
    bool isPlacementAnchored() const override { return anchored; }
    bool inputEnabled = true;
    bool anchored = false;
};

// A display playing a movie until it is stopped.
class MovieDisplay : public Tests::RecordingDisplay {
public:
    bool isMoviePlaying() const override { return playing; }
    void stopMovie() override { playing = false; }
    bool playing = true;
};

// Puts a button at 100, 100 with size 50 by 20 into a fresh window world and replaces the global
// interface by one whose switches the tests can set. A message at 110, 110 hits the button, one at
// 400, 400 hits no window.
struct WindowTranslatorFixture : ::testing::Test {
    // The old interface is stored in the initializer list, before the body overwrites the global
    // pointer.
    WindowTranslatorFixture() : driver(world.manager), savedInterface(TheInGameUI)
    {
        TheInGameUI = &interface;
        button = world.window(nullptr, 100, 100, 50, 20);
        // The button uses the left press and release and nothing else. Without this list a click
        // on it would count as unused and the verdicts expected below would change.
        driver.watch(button, "Button").uses = {WMSG_LEFT_DOWN, WMSG_LEFT_UP};
    }
    // The pointer is put back before the members go, so it does not outlast the interface it
    // points to.
    ~WindowTranslatorFixture() override { TheInGameUI = savedInterface; }

    // The verdict on a mouse message at (x, y); the message is destroyed afterwards.
    TranslatorVerdict mouse(int32_t type, int32_t x, int32_t y)
    {
        GameMessage* message = new GameMessage(type);
        // Arguments are read by position, so the pixel has to be pushed first and the two integers
        // after it.
        message->pushPixel(ICoord2D{x, y});
        message->pushInteger(0);
        message->pushInteger(0);
        const TranslatorVerdict verdict = translator.translate(*message);
        // The verdict is only returned, not acted on. The message therefore still belongs to this
        // function, even after VERDICT_DESTROY.
        delete message;
        return verdict;
    }
    // Works like mouse(), but a key message carries its key code first and the key state second.
    TranslatorVerdict key(int32_t type, int32_t code, int32_t state)
    {
        GameMessage* message = new GameMessage(type);
        message->pushInteger(code);
        message->pushInteger(state);
        const TranslatorVerdict verdict = translator.translate(*message);
        delete message;
        return verdict;
    }

    // Has to stay above driver, whose constructor takes this world's window manager.
    Tests::WindowTestWorld world;
    Tests::WindowInputDriver driver;
    SwitchInterface interface;
    InGameUI* savedInterface;
    GameWindow* button = nullptr;
    WindowTranslator translator;
};

// The same two messages are sent on the button and beside it, so only the position can account for
// the different verdicts.
TEST_F(WindowTranslatorFixture, AClickAWindowUsesIsDestroyedAndOneBesideItKept)
{
    EXPECT_EQ(mouse(MSG_RAW_MOUSE_LEFT_BUTTON_DOWN, 110, 110), VERDICT_DESTROY);
    EXPECT_EQ(mouse(MSG_RAW_MOUSE_LEFT_BUTTON_UP, 110, 110), VERDICT_DESTROY);
    EXPECT_EQ(mouse(MSG_RAW_MOUSE_LEFT_BUTTON_DOWN, 400, 400), VERDICT_KEEP);
    EXPECT_EQ(mouse(MSG_RAW_MOUSE_LEFT_BUTTON_UP, 400, 400), VERDICT_KEEP);
    // (No move came before the press: the button hears of the pointer first.)
    const std::vector<std::string> lines = driver.linesOf("Button");
    // Stops the test here if lines are missing, since the next two checks index into the list.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "input Button WMSG_MOUSE_ENTERING 110,110");
    EXPECT_EQ(lines[1], "input Button WMSG_LEFT_DOWN 110,110");
}

// The messages go to 400, 400, where no window could use them, so the destroy verdict comes from
// the switch alone. Keys are held back too, and the same key press is kept once the switch is on
// again.
TEST_F(WindowTranslatorFixture, WithInputDisabledRawMouseMessagesAreDestroyed)
{
    interface.inputEnabled = false;
    EXPECT_EQ(mouse(MSG_RAW_MOUSE_POSITION, 400, 400), VERDICT_DESTROY);
    EXPECT_EQ(mouse(MSG_RAW_MOUSE_RIGHT_BUTTON_DOWN, 400, 400), VERDICT_DESTROY);
    EXPECT_EQ(key(MSG_RAW_KEY_DOWN, KEY_A, KEY_BIT_DOWN), VERDICT_DESTROY);
    interface.inputEnabled = true;
    EXPECT_EQ(key(MSG_RAW_KEY_DOWN, KEY_A, KEY_BIT_DOWN), VERDICT_KEEP);
}

// The button would use this release, yet with an anchored placement it is kept for whoever comes
// after the windows. The exception covers the release only: a press at the same place still goes
// to the button and is destroyed.
TEST_F(WindowTranslatorFixture, ALeftReleaseIsKeptWhileAPlacementIsAnchored)
{
    interface.anchored = true;
    EXPECT_EQ(mouse(MSG_RAW_MOUSE_LEFT_BUTTON_UP, 110, 110), VERDICT_KEEP);
    EXPECT_EQ(mouse(MSG_RAW_MOUSE_LEFT_BUTTON_DOWN, 110, 110), VERDICT_DESTROY);
}

// Three things must come together for Esc to stop the movie: a movie is playing, afterIntro is set
// and the key is released. Each of the first two steps lacks one of them and leaves the movie
// running.
TEST_F(WindowTranslatorFixture, EscStopsAMovieOnlyAfterTheLogoMovie)
{
    MovieDisplay display;
    Display* savedDisplay = TheDisplay;
    TheDisplay = &display;
    GlobalData data{GlobalDataEnvironment{}};
    data.afterIntro = false;
    EXPECT_EQ(key(MSG_RAW_KEY_UP, KEY_ESC, KEY_BIT_UP), VERDICT_KEEP);
    EXPECT_TRUE(display.playing);
    data.afterIntro = true;
    EXPECT_EQ(key(MSG_RAW_KEY_DOWN, KEY_ESC, KEY_BIT_DOWN), VERDICT_KEEP);
    EXPECT_TRUE(display.playing);
    EXPECT_EQ(key(MSG_RAW_KEY_UP, KEY_ESC, KEY_BIT_UP), VERDICT_DESTROY);
    EXPECT_FALSE(display.playing);
    // The local display ends with this test, so the global pointer must go back first. The checks
    // above are all EXPECTs, which do not leave the function early and so always let this line
    // run.
    TheDisplay = savedDisplay;
}

// Uses no fixture, so there is no window world and no button to take the press, and the message is
// kept.
TEST(WindowTranslatorTest, WithoutNeighboursNothingIsUsed)
{
    WindowTranslator translator;
    GameMessage* message = new GameMessage(MSG_RAW_MOUSE_LEFT_BUTTON_DOWN);
    message->pushPixel(ICoord2D{1, 1});
    EXPECT_EQ(translator.translate(*message), VERDICT_KEEP);
    delete message;
    GameMessage* wheel = new GameMessage(MSG_RAW_MOUSE_WHEEL);
    wheel->pushPixel(ICoord2D{1, 1});
    wheel->pushInteger(-2);
    // A negative wheel count, here -2, turns into the wheel-down message. The function is static,
    // so the check needs no translator state.
    EXPECT_EQ(WindowTranslator::toWindowInput(*wheel), uint32_t{WMSG_WHEEL_DOWN});
    delete wheel;
}

} // namespace WindowTranslatorTests
