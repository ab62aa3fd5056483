#pragma once
// The main window's message pump: SDL's pending events become window messages (WindowMessages.h)
// and go in order to the window procedure. While a message is dispatched the pump publishes its
// time (the 32-bit millisecond timer of the clock; see InputEventTimes for when); outside
// dispatching the time reads 0. Main thread only, like every SDL call.

#include "Platform/Os/Clock.h"
#include "Platform/Os/InputMethod.h"
#include "Platform/Os/WindowMessages.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

struct SDL_Window;

namespace Os {

// The times of the mouse's messages: when the window system says the press, release or move
// happened, not when the pump read it. SDL reads the window system's queue only when the pump asks,
// once a client frame, so a press and its release read in two slow frames would otherwise lie a
// frame apart however quickly the button went down and up again (and a click tells itself from a
// held button by that time). Every other message keeps the time it was read.
//
// The server's clock is mapped onto ours by the smallest lag seen yet between an event's server
// time and the time it was read: a mapped time is never later than its read, and two mapped times
// lie as far apart as their server times while that lag holds (an event read with a smaller lag
// lies at its read, never before an earlier one).
class InputEventTimes {
public:
    // What a window-system event reported; Other for everything without a mouse time.
    enum class Report { Other, Pressed, Released, Moved };

    // The window-system event read at `readTime`, ahead of the SDL events it gives.
    void noteServerEvent(Report report, uint32_t serverTime, uint32_t readTime);
    // The message time of an SDL event of type `sdlType` read at `readTime`: the mapped server time
    // of the window-system event noted last when that event reported it (a button down or wheel
    // turn from a press, a button up from a release, a motion from a move), for the first such SDL
    // event after it; else `readTime`.
    uint32_t timeOf(uint32_t sdlType, uint32_t readTime);

private:
    Report m_report = Report::Other;
    uint32_t m_time = 0;   // the mapped time of the last noted report
    uint32_t m_lag = 0;    // the smallest read time minus server time seen
    bool m_mapped = false; // m_lag holds
};

// Gets every message; its answer is the message's result (unused by the pump).
using WindowProcedure = std::function<int64_t(const WindowMessage&)>;

class MessagePump {
public:
    explicit MessagePump(Clock& clock) : m_clock(clock) {}

    void setWindowProcedure(WindowProcedure procedure) { m_procedure = std::move(procedure); }
    // The window whose screen position the wheel messages use; null for none.
    void setWindow(SDL_Window* window) { m_window = window; }

    // Queues a message for the next pumpPending, before the events SDL has then.
    void post(const WindowMessage& message) { m_pending.push_back(message); }

    // Reads SDL's pending events (when SDL's event subsystem runs), translates them and dispatches
    // every pending message. Returns how many were dispatched.
    int pumpPending();

    // The first waiting message numbered first..last (SDL's pending events read first), left in the
    // queue; none when no such message waits.
    std::optional<WindowMessage> peek(uint32_t first, uint32_t last);

    // The time of the message being dispatched; 0 outside dispatching.
    uint32_t messageTime() const { return m_messageTime; }

    // The input method whose compositions the pump reports (its strings for the window procedure).
    InputMethod& inputMethod() { return m_inputMethod; }

private:
    void readSdlEvents();

    Clock& m_clock;
    WindowProcedure m_procedure;
    SDL_Window* m_window = nullptr;
    std::deque<WindowMessage> m_pending;
    uint32_t m_messageTime = 0;
    InputMethod m_inputMethod;
    InputEventTimes m_eventTimes;
};

} // namespace Os
