#pragma once
// What every shell screen does the same way: windows found by the name key of "<file>.wnd:<name>",
// the answer to the input focus, Esc as a press of the back button, leaving a screen (at once, or
// after its transitions and window animations), window animation registration and the start of a
// game from the shell. Main thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"

#include <cstdint>
#include <functional>
#include <initializer_list>

class WindowLayout;

// The name key of a full window name such as "MainMenu.wnd:ButtonExit" (0 without a generator).
int32_t menuKey(const char* fullName);
// The window of that name: the parent itself or a window below it; with no parent, among all top
// windows and their children. None when it does not exist.
GameWindow* findMenuWindow(GameWindow* parent, const char* fullName);
// The same by the name key.
GameWindow* findMenuWindowById(GameWindow* parent, int32_t id);

// The game text of a label (empty without game text).
UnicodeString menuText(const char* label);
// Takes a text entry's text and empties the entry (empty without an entry).
UnicodeString takeEntryText(GameWindow* entry);
// The id of the control window a window message names in argument 1 (0 without one).
int32_t controlWindowId(WindowMsgData window);
// True when the message's argument 1 names `window` (false for none).
bool isControlWindow(WindowMsgData data1, const GameWindow* window);

// WMSG_INPUT_FOCUS: when the window gains the focus (argument 1 is 1), writes 1 into the byte
// argument 2 points to.
void answerInputFocus(WindowMsgData gaining, WindowMsgData accepted);

// The messages every screen's system callback claims the same way: WMSG_CREATE and WMSG_DESTROY,
// and WMSG_INPUT_FOCUS, which is answered (answerInputFocus). True when `message` is one of them.
bool claimScreenMessage(uint32_t message, WindowMsgData data1, WindowMsgData data2);

// WMSG_KEY with Esc (key code 1) is claimed; its release sends WMSG_SELECTED with the back button
// and its id to `parent`. Answers MSG_IGNORED for every other message and key.
WindowMsgHandledType escapeAsBackButton(GameWindow* parent, const char* backButtonName, uint32_t message,
                                        WindowMsgData key, WindowMsgData state);

// A screen's way out. shutdown: with the immediately flag the layout hides and the shell hears at
// once that the screen is done; otherwise the shell's window animations play backwards and the
// leave is pending. update: once the pending screen's shell transition and every window transition
// are done, the layout hides and the shell hears the screen is done.
class ScreenLeaving {
public:
    void shutdown(WindowLayout* layout, const void* userData);
    void update(WindowLayout* layout);
    bool isPending() const { return m_pending; }
    void clear() { m_pending = false; }
    // The leave is pending without a Shutdown (a screen that starts a game leaves by itself).
    void setPending() { m_pending = true; }

private:
    bool m_pending = false;
};

// The Shutdown callback's immediately flag (the byte its user data points to; none: false).
bool shutdownImmediately(const void* userData);

// Registers the window with the shell's window animations (kind 1..8, 500 ms); only has an effect
// while window animations are on.
void registerMenuAnimation(GameWindow* window, int32_t kind, bool mustFinish, uint32_t delayMs = 0);

// Starts a game from the shell: the map becomes the pending map, a game that is still set up ends
// (showing the score screen when asked), `afterEnd` runs (when given), MSG_NEW_GAME carries the
// integers, the random generators are seeded with 0.
void startShellGame(const AsciiString& mapName, bool showScoreScreen, std::initializer_list<int32_t> newGameIntegers,
                    const std::function<void()>& afterEnd = nullptr);
