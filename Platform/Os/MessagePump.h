#pragma once
// The main window's message pump: SDL's pending events become window messages (WindowMessages.h)
// and go in order to the window procedure. While a message is dispatched the pump publishes its
// time (the 32-bit millisecond timer of the clock when the event was read); outside dispatching the
// time reads 0. Main thread only, like every SDL call.

#include "Platform/Os/Clock.h"
#include "Platform/Os/InputMethod.h"
#include "Platform/Os/WindowMessages.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

struct SDL_Window;

namespace Os {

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
};

} // namespace Os
