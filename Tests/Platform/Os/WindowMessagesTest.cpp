#include "Platform/Os/WindowMessages.h"
#include "Platform/Os/MessagePump.h"

#include "Tests/Support/FakeClock.h"
#include "Tests/Support/ServerInputEvents.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

using namespace Os;

SDL_Event keyEvent(uint32_t type, SDL_Scancode scancode, uint16_t modifiers = 0, uint8_t repeat = 0)
{
    SDL_Event event{};
    event.type = type;
    event.key.windowID = 7;
    event.key.repeat = repeat;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = modifiers;
    return event;
}

TEST(WindowMessages, KeysCarryVirtualKeyAndKeyData)
{
    struct Case {
        SDL_Event event;
        uint32_t message;
        uint64_t virtualKey;
        int64_t keyData;
    };
    const Case cases[] = {
        {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A), WM_KEYDOWN, 'A', 0x001E0001},
        {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, 0, 1), WM_KEYDOWN, 'A', 0x401E0001},              // repeat
        {keyEvent(SDL_KEYUP, SDL_SCANCODE_A), WM_KEYUP, 'A', static_cast<int64_t>(0xC01E0001u)}, // release
        {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_LEFT), WM_KEYDOWN, 0x25, 0x014B0001},                // extended
        {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_LALT), WM_SYSKEYDOWN, 0x73, 0x203E0001},    // Alt held
        {keyEvent(SDL_KEYUP, SDL_SCANCODE_F10), WM_SYSKEYUP, 0x79, static_cast<int64_t>(0xC0440001u)},
        {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_X, KMOD_LALT | KMOD_LCTRL), WM_KEYDOWN, 'X', 0x202D0001},
        {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER), WM_KEYDOWN, 0x0D, 0x011C0001},
        {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_RCTRL), WM_KEYDOWN, 0x11, 0x011D0001},
    };
    for (const Case& c : cases) {
        const auto messages = translateEvent(c.event, TranslationContext{0, 0, 1234});
        // Enter's press is followed by its character (below).
        ASSERT_EQ(messages.size(), c.virtualKey == 0x0D ? 2u : 1u) << c.event.key.keysym.scancode;
        EXPECT_EQ(messages[0].message, c.message) << c.event.key.keysym.scancode;
        EXPECT_EQ(messages[0].wParam, c.virtualKey) << c.event.key.keysym.scancode;
        EXPECT_EQ(messages[0].lParam, c.keyData) << std::hex << c.event.key.keysym.scancode;
        EXPECT_EQ(messages[0].time, 1234u);
        EXPECT_EQ(messages[0].window, 7u);
    }
    EXPECT_TRUE(translateEvent(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_MUTE), {}).empty());
}

// SDL types no text for control keys: the press is followed by the character Windows would give.
TEST(WindowMessages, ControlKeysTypeTheirCharacters)
{
    struct Case {
        SDL_Event event;
        uint64_t character; // 0: no character follows
    };
    const Case cases[] = {
        {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE), 8},
        {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_TAB), 9},
        {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN), 13},
        {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), 27},
        {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_V, KMOD_RCTRL), 22},
        {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, 0, 1), 8}, // each repeat types again
        {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_V), 0},               // plain V types through SDL's text
        {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_V, KMOD_LCTRL | KMOD_LALT), 0},
        {keyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN), 0},
    };
    for (const Case& c : cases) {
        const auto messages = translateEvent(c.event, TranslationContext{0, 0, 99});
        ASSERT_EQ(messages.size(), c.character != 0 ? 2u : 1u) << c.event.key.keysym.scancode;
        if (c.character == 0)
            continue;
        EXPECT_EQ(messages[1].message, WM_CHAR);
        EXPECT_EQ(messages[1].wParam, c.character);
        EXPECT_EQ(messages[1].lParam, messages[0].lParam);
        EXPECT_EQ(messages[1].window, 7u);
    }
}

TEST(WindowMessages, MouseButtonsWheelAndCharacters)
{
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_RIGHT;
    button.button.clicks = 2;
    button.button.x = -3;
    button.button.y = 40;
    auto messages = translateEvent(button, {});
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, WM_SETCURSOR);
    EXPECT_EQ(messages[0].lParam, makeLParam(HTCLIENT, WM_RBUTTONDBLCLK));
    EXPECT_EQ(messages[1].message, WM_RBUTTONDBLCLK);
    EXPECT_EQ(lowWordSigned(messages[1].lParam), -3);
    EXPECT_EQ(highWordSigned(messages[1].lParam), 40);
    button.type = SDL_MOUSEBUTTONUP;
    button.button.button = SDL_BUTTON_MIDDLE;
    messages = translateEvent(button, {});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, WM_MBUTTONUP);

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 10;
    motion.motion.y = 20;
    motion.motion.state = SDL_BUTTON_LMASK | SDL_BUTTON_MMASK;
    messages = translateEvent(motion, {});
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].message, WM_MOUSEMOVE);
    EXPECT_EQ(messages[1].wParam, MK_LBUTTON | MK_MBUTTON);

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -2;
    wheel.wheel.x = 1;
    messages = translateEvent(wheel, TranslationContext{100, 200, 0});
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, WM_MOUSEWHEEL);
    EXPECT_EQ(static_cast<int16_t>(messages[0].wParam >> 16), -240);
    EXPECT_EQ(messages[1].message, WM_MOUSEHWHEEL);
    EXPECT_EQ(static_cast<int16_t>(messages[1].wParam >> 16), 120);
    EXPECT_GE(lowWordSigned(messages[0].lParam), 100); // screen coordinates

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "a\xc3\xa4\xf0\x9f\x99\x82"); // a, ä, one character beyond 16 bits
    messages = translateEvent(text, {});
    std::vector<uint64_t> units;
    for (const WindowMessage& m : messages) {
        EXPECT_EQ(m.message, WM_CHAR);
        units.push_back(m.wParam);
    }
    EXPECT_EQ(units, (std::vector<uint64_t>{'a', 0xE4, 0xD83D, 0xDE42}));
}

TEST(WindowMessages, FocusActivationAndClose)
{
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    std::vector<uint32_t> numbers;
    for (const WindowMessage& m : translateEvent(focus, {}))
        numbers.push_back(m.message);
    EXPECT_EQ(numbers, (std::vector<uint32_t>{WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS}));
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    const auto lost = translateEvent(focus, {});
    ASSERT_EQ(lost.size(), 3u);
    EXPECT_EQ(lost[1].message, WM_ACTIVATEAPP);
    EXPECT_EQ(lost[1].wParam, 0u);
    EXPECT_EQ(lost[2].message, WM_KILLFOCUS);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(translateEvent(quit, {}).at(0).message, WM_CLOSE);
    SDL_Event keymap{};
    keymap.type = SDL_KEYMAPCHANGED;
    EXPECT_EQ(translateEvent(keymap, {}).at(0).message, WM_INPUTLANGCHANGE);
}

TEST(MessagePump, DispatchesInOrderAndPublishesTheMessageTimeOnlyWhileDispatching)
{
    Tests::FakeClock clock;
    MessagePump pump(clock);
    std::vector<std::pair<uint32_t, uint32_t>> seen; // message, time seen during dispatch
    pump.setWindowProcedure([&](const WindowMessage& message) {
        seen.emplace_back(message.message, pump.messageTime());
        return 0;
    });
    pump.post(WindowMessage{0, WM_KEYDOWN, 'A', 0, 500});
    pump.post(WindowMessage{0, WM_KEYUP, 'A', 0, 520});
    EXPECT_EQ(pump.messageTime(), 0u);
    EXPECT_EQ(pump.pumpPending(), 2);
    EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, uint32_t>>{{WM_KEYDOWN, 500}, {WM_KEYUP, 520}}));
    EXPECT_EQ(pump.messageTime(), 0u);
    EXPECT_EQ(pump.pumpPending(), 0);
}

// SDL reads the window system's queue only when the pump asks, once a client frame: the mouse's
// messages carry the time the server gave the event, on the pump's clock, so a right button held
// 150 ms across a slow frame stays 150 ms and still counts as a click.
TEST(MessagePump, MouseMessagesCarryTheServersEventTimeOnThePumpsClock)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    Tests::FakeClock clock;
    MessagePump pump(clock);
    uint32_t seenTime = 0;
    uint32_t seen = 0;
    pump.setWindowProcedure([&](const WindowMessage& message) {
        if (message.message != WM_SETCURSOR) {
            seen = message.message;
            seenTime = message.time;
        }
        return 0;
    });
    pump.pumpPending();
    enum Report { NONE, PRESS, RELEASE, MOTION, SENT_PRESS };
    struct Step {
        uint32_t readTime;
        Report report;       // the server's report ahead of the SDL event
        uint32_t serverTime; // after the server's 0xFFFFFFC0, 64 ms short of its wrap
        uint32_t sdlType;
        uint32_t message;
        uint32_t time;
    };
    const Step steps[] = {
        // A frame read at 10,000: a key, then the move and the press the server saw 10 ms apart.
        {10'000, NONE, 0, SDL_KEYDOWN, WM_KEYDOWN, 10'000},
        {10'000, MOTION, 0, SDL_MOUSEMOTION, WM_MOUSEMOVE, 10'000},
        {10'000, PRESS, 10, SDL_MOUSEBUTTONDOWN, WM_RBUTTONDOWN, 10'000},
        // A slow frame read at 10,400: the release 150 ms after the press, past the server's wrap.
        {10'400, RELEASE, 160, SDL_MOUSEBUTTONUP, WM_RBUTTONUP, 10'150},
        // A press another client sent and one without a report keep the read time.
        {10'400, SENT_PRESS, 200, SDL_MOUSEBUTTONDOWN, WM_RBUTTONDOWN, 10'400},
        {10'400, NONE, 0, SDL_MOUSEBUTTONDOWN, WM_RBUTTONDOWN, 10'400},
        // A wheel turn takes its press's time; a move that is no press does not.
        {10'400, PRESS, 300, SDL_MOUSEWHEEL, WM_MOUSEWHEEL, 10'290},
        {10'400, PRESS, 310, SDL_MOUSEMOTION, WM_MOUSEMOVE, 10'400},
        // A move read 4 ms after the server saw it, the smallest lag yet, lies at its read.
        {10'420, MOTION, 480, SDL_MOUSEMOTION, WM_MOUSEMOVE, 10'420},
    };
    for (const Step& step : steps) {
        const uint32_t server = 0xFFFFFFC0u + step.serverTime;
        switch (step.report) {
        case NONE: break;
        case PRESS: Tests::pushServerInput(Tests::ServerInput::Press, server); break;
        case RELEASE: Tests::pushServerInput(Tests::ServerInput::Release, server); break;
        case MOTION: Tests::pushServerInput(Tests::ServerInput::Motion, server); break;
        case SENT_PRESS: Tests::pushServerInput(Tests::ServerInput::Press, server, true); break;
        }
        SDL_Event event{};
        event.type = step.sdlType;
        if (step.sdlType == SDL_KEYDOWN)
            event.key.keysym.scancode = SDL_SCANCODE_A;
        else if (step.sdlType == SDL_MOUSEWHEEL)
            event.wheel.y = 1;
        else if (step.sdlType != SDL_MOUSEMOTION)
            event.button.button = SDL_BUTTON_RIGHT;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        clock.setMultimediaTimeMs(step.readTime);
        seen = 0;
        pump.pumpPending();
        EXPECT_EQ(seen, step.message) << step.readTime << " " << step.serverTime;
        EXPECT_EQ(seenTime, step.time) << step.readTime << " " << step.serverTime;
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

} // namespace
