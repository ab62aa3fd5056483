// The keyboard: key codes of key messages, the queue, the frame's key list with modifiers and
// repeat, the raw key messages, and the character table from the presets and the layout.

#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/Input/Win32Keyboard.h"
#include "Platform/Os/Clock.h"
#include "Platform/Os/MessagePump.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace KeyboardTests {

// A message stream the test empties.
struct ClearableStream : MessageStream {
    using GameMessageList::destroyAllMessages;
};

// Scripted key states, Caps Lock, waiting messages and layout.
class FakeKeyboardSystem : public Os::KeyboardSystem {
public:
    bool isKeyDown(uint32_t virtualKey) const override
    {
        return virtualKey == Os::VK_LSHIFT ? leftShiftDown : virtualKey == Os::VK_RSHIFT ? rightShiftDown : false;
    }
    bool isCapsLockOn() const override { return capsLock; }
    std::optional<Os::WindowMessage> peekMessage(uint32_t first, uint32_t last) override
    {
        for (const Os::WindowMessage& message : waiting)
            if (message.message >= first && message.message <= last)
                return message;
        return std::nullopt;
    }
    Os::KeyboardLayoutNames activeLayoutNames() const override { return layout; }

    bool leftShiftDown = false;
    bool rightShiftDown = false;
    bool capsLock = false;
    std::deque<Os::WindowMessage> waiting;
    Os::KeyboardLayoutNames layout;
};

// A key message with the scan code and extended flag in its key data.
Os::WindowMessage keyMessage(uint32_t number, uint32_t scan, bool extended = false, uint32_t time = 0)
{
    const bool release = number == Os::WM_KEYUP || number == Os::WM_SYSKEYUP;
    int64_t data = 1 | (int64_t{scan} << 16);
    if (extended)
        data |= int64_t{1} << 24;
    if (release)
        data |= (int64_t{1} << 30) | (int64_t{1} << 31);
    Os::WindowMessage message;
    message.message = number;
    message.lParam = data;
    message.time = time;
    return message;
}
Os::WindowMessage press(uint32_t scan, bool extended = false, uint32_t time = 0)
{
    return keyMessage(Os::WM_KEYDOWN, scan, extended, time);
}
Os::WindowMessage release(uint32_t scan, bool extended = false)
{
    return keyMessage(Os::WM_KEYUP, scan, extended);
}

// The key list of the frame as "key:state" (state in hexadecimal).
std::vector<std::string> listOf(const Keyboard& keyboard)
{
    std::vector<std::string> entries;
    char text[32];
    for (const KeyEvent* event = keyboard.keyList(); event->key != KEY_NONE; ++event) {
        std::snprintf(text, sizeof text, "%d:%04x", event->key, event->state);
        entries.emplace_back(text);
    }
    return entries;
}

struct KeyboardFixture : ::testing::Test {
    KeyboardFixture() : saved(TheMessageStream) { TheMessageStream = &stream; }
    ~KeyboardFixture() override
    {
        stream.destroyAllMessages();
        TheMessageStream = saved;
    }
    // One client frame: update and posting; answers the frame's list.
    std::vector<std::string> frame(Win32Keyboard& keyboard)
    {
        keyboard.update();
        keyboard.postRawMessages();
        return listOf(keyboard);
    }
    // The raw key messages posted so far, as "DOWN 30 0002", then cleared.
    std::vector<std::string> takePosted()
    {
        std::vector<std::string> lines;
        char text[48];
        for (GameMessage* message = stream.getFirstMessage(); message != nullptr; message = message->next()) {
            std::snprintf(text, sizeof text, "%s %d %04x", message->getType() == MSG_RAW_KEY_DOWN ? "DOWN" : "UP",
                          message->integerAt(0), message->integerAt(1));
            lines.emplace_back(text);
        }
        stream.destroyAllMessages();
        return lines;
    }

    MessageStream* saved;
    ClearableStream stream;
    FakeKeyboardSystem system;
};

using Strings = std::vector<std::string>;

TEST(KeyboardTest, KeyCodesOfKeyMessages)
{
    struct Case {
        uint32_t scan;
        bool extended;
        int code;
    };
    const Case cases[] = {
        {0x1D, true, 157}, {0x38, true, 184},  {0x45, true, 69}, {0x45, false, 197}, {0x46, true, 197},
        {0x46, false, 70}, {0x54, false, 183}, {0x2A, true, 0},  {0x36, true, 0},    {0x7F, true, 0},
        {0x1E, false, 30}, {0x53, true, 211},  {0x80, false, 0}, {0x2A, false, 42},
    };
    for (const Case& c : cases) {
        const Os::WindowMessage message = press(c.scan, c.extended);
        EXPECT_EQ(Win32Keyboard::keyCodeOf(0, message.lParam), c.code) << std::hex << c.scan << " " << c.extended;
    }
    // Without a scan code the virtual key gives it: VK_DELETE is extended 0x53.
    EXPECT_EQ(Win32Keyboard::keyCodeOf(0x2E, 0), 211);
}

TEST_F(KeyboardFixture, AltGrQueuesOnlyRightAlt)
{
    Win32Keyboard keyboard(system);
    const Os::WindowMessage rightAlt = keyMessage(Os::WM_SYSKEYDOWN, 0x38, true, 500);
    system.waiting.push_back(rightAlt);
    keyboard.onKeyMessage(press(0x1D, false, 500));
    system.waiting.clear();
    keyboard.onKeyMessage(rightAlt);
    EXPECT_EQ(frame(keyboard), (Strings{"184:0082"}));
    // A left Ctrl whose next key message comes later is a key of its own.
    system.waiting.push_back(keyMessage(Os::WM_SYSKEYDOWN, 0x38, true, 501));
    keyboard.onKeyMessage(press(0x1D, false, 500));
    EXPECT_EQ(frame(keyboard), (Strings{"29:0086"}));
}

TEST_F(KeyboardFixture, OneReleaseOfBothShiftsClearsBoth)
{
    Win32Keyboard keyboard(system);
    keyboard.onKeyMessage(press(0x2A));
    keyboard.onKeyMessage(press(0x36));
    frame(keyboard);
    EXPECT_EQ(keyboard.modifiers(), KEY_BIT_LSHIFT | KEY_BIT_RSHIFT);
    keyboard.onKeyMessage(release(0x36)); // the system reads both released
    EXPECT_EQ(frame(keyboard), (Strings{"54:0001", "42:0001"}));
    EXPECT_EQ(keyboard.modifiers(), 0);
    // A still held Shift stays.
    keyboard.onKeyMessage(press(0x2A));
    keyboard.onKeyMessage(press(0x36));
    system.leftShiftDown = true;
    keyboard.onKeyMessage(release(0x36));
    frame(keyboard);
    EXPECT_EQ(keyboard.modifiers(), KEY_BIT_LSHIFT);
}

TEST_F(KeyboardFixture, LonePrintScreenReleaseGivesPressAndRelease)
{
    Win32Keyboard keyboard(system);
    keyboard.onKeyMessage(release(0x37, true));
    EXPECT_EQ(frame(keyboard), (Strings{"183:0002", "183:0001"}));
    EXPECT_EQ(takePosted(), (Strings{"DOWN 183 0002", "UP 183 0001"}));
    // A release of any other key that is not held is ignored, and so is the system's own repeat.
    keyboard.onKeyMessage(release(0x1E));
    keyboard.onKeyMessage(press(0x1E));
    Os::WindowMessage systemRepeat = press(0x1E);
    systemRepeat.lParam |= int64_t{1} << 30;
    keyboard.onKeyMessage(systemRepeat);
    EXPECT_EQ(frame(keyboard), (Strings{"30:0002"}));
}

TEST_F(KeyboardFixture, HeldKeysRepeatOneAtATime)
{
    Win32Keyboard keyboard(system);
    keyboard.onKeyMessage(press(0x1E));               // A, 30
    EXPECT_EQ(frame(keyboard), (Strings{"30:0002"})); // update 1
    takePosted();
    // Held for 10 updates: no repeat (B, 48, pressed meanwhile).
    for (int update = 2; update <= 11; ++update) {
        if (update == 5)
            keyboard.onKeyMessage(press(0x30));
        frame(keyboard);
    }
    EXPECT_EQ(takePosted(), (Strings{"DOWN 48 0002"}));
    // The 11th update after the press repeats A, then every update does.
    EXPECT_EQ(frame(keyboard), (Strings{"30:0102"})); // 12
    EXPECT_EQ(takePosted(), (Strings{"DOWN 30 0102"}));
    for (int update = 13; update <= 20; ++update)
        EXPECT_EQ(frame(keyboard), (Strings{"30:0102"})) << update;
    // A's release: B repeats from the 11th update after A's last repeat (update 20).
    keyboard.onKeyMessage(release(0x1E));
    EXPECT_EQ(frame(keyboard), (Strings{"30:0001"})); // 21
    for (int update = 22; update <= 30; ++update)
        EXPECT_EQ(frame(keyboard), Strings{}) << update;
    EXPECT_EQ(frame(keyboard), (Strings{"48:0102"})); // 31
}

TEST_F(KeyboardFixture, OfTwoKeysPressedTogetherTheLowerCodeRepeats)
{
    Win32Keyboard keyboard(system);
    keyboard.onKeyMessage(press(0x30)); // 48
    keyboard.onKeyMessage(press(0x1E)); // 30
    for (int update = 1; update <= 11; ++update)
        frame(keyboard);
    EXPECT_EQ(frame(keyboard), (Strings{"30:0102"}));
    EXPECT_EQ(frame(keyboard), (Strings{"30:0102"}));
}

TEST_F(KeyboardFixture, CapsLockOnAtStartMarksEveryStateAndTurnsOffAtThePress)
{
    system.capsLock = true;
    Win32Keyboard keyboard(system);
    keyboard.onKeyMessage(press(0x1E));
    keyboard.onKeyMessage(release(0x1E));
    EXPECT_EQ(frame(keyboard), (Strings{"30:0202", "30:0201"}));
    keyboard.onKeyMessage(press(0x3A));
    EXPECT_EQ(frame(keyboard), (Strings{"58:0002"}));
    keyboard.onKeyMessage(release(0x3A));
    EXPECT_EQ(frame(keyboard), (Strings{"58:0001"}));
    EXPECT_EQ(keyboard.modifiers(), 0);
    // Clearing the key state reads Caps Lock again.
    keyboard.clearKeyState();
    EXPECT_EQ(keyboard.modifiers(), KEY_BIT_CAPSLOCK);
}

TEST_F(KeyboardFixture, A257thQueuedEventIsDroppedAndTheListHoldsAllWithTheRepeat)
{
    Win32Keyboard keyboard(system);
    keyboard.onKeyMessage(press(0x10)); // Q, 16, held
    for (int update = 1; update <= 11; ++update)
        frame(keyboard);
    for (int pair = 0; pair < 127; ++pair) {
        keyboard.onKeyMessage(press(0x1E));
        keyboard.onKeyMessage(release(0x1E));
    }
    keyboard.onKeyMessage(press(0x1E));
    keyboard.onKeyMessage(release(0x1E)); // the 256th waiting event
    EXPECT_EQ(keyboard.queuedCount(), 256);
    keyboard.onKeyMessage(press(0x30)); // the 257th: dropped
    EXPECT_EQ(keyboard.queuedCount(), 256);
    const Strings list = frame(keyboard);
    ASSERT_EQ(list.size(), 257u);
    EXPECT_EQ(list[255], "30:0001");
    EXPECT_EQ(list[256], "16:0102");
    EXPECT_EQ(keyboard.keyList()[257].key, KEY_NONE);
    EXPECT_EQ(takePosted().size(), 1u + 257u);
}

TEST_F(KeyboardFixture, FocusChangeReleasesEveryHeldKey)
{
    Win32Keyboard keyboard(system);
    keyboard.onKeyMessage(press(0x1D));
    keyboard.onKeyMessage(press(0x1E));
    frame(keyboard);
    keyboard.clearKeyState();
    keyboard.releaseAllKeys();
    EXPECT_EQ(keyboard.modifiers(), 0);
    EXPECT_EQ(frame(keyboard), (Strings{"29:0001", "30:0001"}));
}

TEST_F(KeyboardFixture, PresetsAndLayoutFillTheCharacterTable)
{
    system.layout = {"us", ""};
    Win32Keyboard keyboard(system);
    keyboard.init();
    EXPECT_EQ(keyboard.characterOf(16, 0), 'q');
    EXPECT_EQ(keyboard.characterOf(3, 1), '@');
    EXPECT_EQ(keyboard.characterOf(3, 2), 0);
    EXPECT_EQ(keyboard.characterOf(211, 0), 0x08); // preset only
    EXPECT_EQ(keyboard.characterOf(16, 3), 0);
    EXPECT_EQ(keyboard.secondShiftKey(), 0);
    std::vector<uint16_t> us;
    for (int key = 2; key <= 53; ++key)
        us.push_back(keyboard.characterOf(static_cast<uint8_t>(key), 0));

    system.layout = {"fr", ""};
    keyboard.fillCharacterTable();
    EXPECT_EQ(keyboard.characterOf(16, 0), 'a');
    EXPECT_EQ(keyboard.characterOf(3, 0), 0xE9);
    EXPECT_EQ(keyboard.characterOf(3, 1), '2');
    EXPECT_EQ(keyboard.characterOf(3, 2), '~');
    EXPECT_EQ(keyboard.characterOf(26, 0), '^'); // a dead key gives its spacing character
    EXPECT_EQ(keyboard.secondShiftKey(), 184);
    int changed = 0;
    for (int key = 2; key <= 53; ++key)
        changed += keyboard.characterOf(static_cast<uint8_t>(key), 0) != us[static_cast<std::size_t>(key - 2)];
    EXPECT_GE(changed, 20);

    // Swiss and Canadian layouts are French only in their French variant.
    EXPECT_TRUE(Os::isFrenchLayout({"ch", "fr"}));
    EXPECT_FALSE(Os::isFrenchLayout({"ch", ""}));
    EXPECT_TRUE(Os::isFrenchLayout({"be", ""}));
    EXPECT_FALSE(Os::isFrenchLayout({"de", ""}));
}

// An SDL key event read by the real pump reaches the stream as a raw key message.
TEST(KeyboardPump, SdlKeyReachesStream)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    ClearableStream stream;
    MessageStream* saved = TheMessageStream;
    TheMessageStream = &stream;
    {
        Os::SystemClock clock;
        Os::MessagePump pump(clock);
        Os::SdlKeyboardSystem system(&pump);
        Win32Keyboard keyboard(system);
        pump.setWindowProcedure([](const Os::WindowMessage& message) -> int64_t {
            if (TheWin32Keyboard != nullptr && (message.message == Os::WM_KEYDOWN || message.message == Os::WM_KEYUP))
                TheWin32Keyboard->onKeyMessage(message);
            return 0;
        });
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.scancode = SDL_SCANCODE_A;
        event.key.keysym.sym = SDLK_a;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        pump.pumpPending();
        keyboard.update();
        keyboard.postRawMessages();
        GameMessage* message = stream.getFirstMessage();
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->getType(), MSG_RAW_KEY_DOWN);
        EXPECT_EQ(message->integerAt(0), 30);
        EXPECT_EQ(message->integerAt(1), 0x0002);
        EXPECT_EQ(message->next(), nullptr);
    }
    stream.destroyAllMessages();
    TheMessageStream = saved;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

} // namespace KeyboardTests
