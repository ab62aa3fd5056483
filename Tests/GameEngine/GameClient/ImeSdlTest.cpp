// Typed text and a paste from SDL's events through the pump and the input-method manager into a
// focused text entry, with SDL's dummy video driver and a hidden window.

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/IMEManager.h"
#include "Platform/Os/MessagePump.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/WindowInputDriver.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace ImeSdlTests {

// SDL's video on the dummy driver for the test's lifetime, with one hidden window.
class DummyVideo {
public:
    DummyVideo()
    {
        // SDL picks its video driver while the subsystem starts, so the hint has to come before
        // SDL_InitSubSystem; set afterwards it would not affect this test.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        // SDL_InitSubSystem returns 0 on success. The result is kept so that the destructor quits
        // only what was really started.
        ready = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
        if (ready)
            window = SDL_CreateWindow("ImeSdl", 0, 0, 320, 200, SDL_WINDOW_HIDDEN);
    }
    ~DummyVideo()
    {
        // The window goes before the subsystem it belongs to. The two separate checks also cover a
        // constructor that got only halfway: no video, or video without a window.
        if (window != nullptr)
            SDL_DestroyWindow(window);
        if (ready)
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    // A copy would destroy the same window and quit the subsystem a second time.
    DummyVideo(const DummyVideo&) = delete;
    DummyVideo& operator=(const DummyVideo&) = delete;

    bool ready = false;
    SDL_Window* window = nullptr;
};

void pushText(const char* text, uint32_t windowId)
{
    // The event starts zeroed and the copy stops one byte short of the buffer, so the text stays
    // terminated even when a longer string is cut.
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = windowId;
    std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
    SDL_PushEvent(&event);
}

// Only the scancode and the modifiers are filled in; keysym.sym stays 0, so the code under test
// has to recognise Ctrl+V from those two fields.
void pushKey(uint32_t type, SDL_Scancode scancode, uint16_t modifiers, uint32_t windowId)
{
    SDL_Event event{};
    event.type = type;
    event.key.windowID = windowId;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

TEST(ImeSdl, TypesAndPastesIntoEntry)
{
    DummyVideo video;
    ASSERT_TRUE(video.ready) << SDL_GetError();
    ASSERT_NE(video.window, nullptr) << SDL_GetError();
    const uint32_t windowId = SDL_GetWindowID(video.window);

    Tests::WindowTestWorld world;
    IMEManagerInterface* const saved = TheIMEManager;
    IMEManager ime;
    ime.init();
    TheIMEManager = &ime;

    WinInstanceData data;
    data.m_style = GWS_ENTRY_FIELD;
    TextEntryData record;
    record.maxTextLen = 64;
    GameWindow* entry =
        world.manager.createTextEntry(nullptr, WIN_STATUS_ENABLED, 20, 20, 200, 20, &data, &record, nullptr, false);
    world.manager.setFocus(entry);
    EXPECT_TRUE(ime.isAttachedWindow(entry));

    Tests::FakeClock clock;
    Os::MessagePump pump(clock);
    pump.setWindowProcedure([&ime](const Os::WindowMessage& message) -> int64_t {
        return ime.serviceMessage(message) ? ime.messageResult() : 0;
    });

    // The push functions only queue events. Nothing reaches the manager until pumpPending runs the
    // queue in this order, so the typed text lands before the paste.
    pushText("abc", windowId);
    ASSERT_EQ(SDL_SetClipboardText("x\ty"), 0) << SDL_GetError();
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, KMOD_LCTRL, windowId);
    pushKey(SDL_KEYDOWN, SDL_SCANCODE_V, KMOD_LCTRL, windowId);
    pushKey(SDL_KEYUP, SDL_SCANCODE_V, KMOD_LCTRL, windowId);
    // Ctrl's own release carries no modifiers, because by then the key is no longer held.
    pushKey(SDL_KEYUP, SDL_SCANCODE_LCTRL, 0, windowId);
    pump.pumpPending();

    // "abc" comes from the text event and "x y" from the clipboard, whose tab arrives in the entry
    // as a space.
    EXPECT_EQ(std::u16string(textEntryContents(entry).str()), u"abcx y");
    TheIMEManager = saved;
}

} // namespace ImeSdlTests
