/*
 * Turns SDL's events into window messages and hands them in order to the window procedure, with
 * mouse times taken from the X server where it gives them. readSdlEvents drains SDL into
 * m_pending: a window-system event only leaves its time in m_eventTimes, and the SDL event that
 * follows from it picks that time up. peek and pumpPending both read this way first and share the
 * queue, so a peeked message is still dispatched later.
 */
#include "Platform/Os/MessagePump.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace Os {

namespace {

struct ServerEvent {
    InputEventTimes::Report report = InputEventTimes::Report::Other;
    uint32_t time = 0;
};

// What an X event that SDL passes on reports, with its server time. Events another client sent
// carry a time of its choosing and report nothing.
ServerEvent serverEventOf(const SDL_SysWMmsg* message)
{
    using Report = InputEventTimes::Report;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (message != nullptr && message->subsystem == SDL_SYSWM_X11) {
        const XEvent& event = message->msg.x11.event;
        if (event.xany.send_event)
            return {};
        switch (event.type) {
        case ButtonPress: return {Report::Pressed, static_cast<uint32_t>(event.xbutton.time)};
        case ButtonRelease: return {Report::Released, static_cast<uint32_t>(event.xbutton.time)};
        case MotionNotify: return {Report::Moved, static_cast<uint32_t>(event.xmotion.time)};
        default: return {};
        }
    }
#else
    (void)message;
#endif
    return {};
}

} // namespace

void InputEventTimes::noteServerEvent(Report report, uint32_t serverTime, uint32_t readTime)
{
    // Stored for Other too, so an unrelated event in between cancels a report nobody has used.
    m_report = report;
    if (report == Report::Other)
        return;
    const uint32_t lag = readTime - serverTime;
    // Unsigned subtraction and the signed comparison keep this right when a clock wraps. Server
    // 1000 read at 5000 gives lag 4000 and time 5000; server 1100 read at 5130 has lag 4030, so
    // 4000 stays and the time is 5100.
    if (!m_mapped || static_cast<int32_t>(lag - m_lag) < 0)
        m_lag = lag;
    m_time = serverTime + m_lag;
    m_mapped = true;
}

uint32_t InputEventTimes::timeOf(uint32_t sdlType, uint32_t readTime)
{
    Report wanted = Report::Other;
    switch (sdlType) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEWHEEL: wanted = Report::Pressed; break;
    case SDL_MOUSEBUTTONUP: wanted = Report::Released; break;
    case SDL_MOUSEMOTION: wanted = Report::Moved; break;
    default: return readTime;
    }
    if (m_report != wanted)
        return readTime;
    // Used up: a second SDL event without a new report gets its read time.
    m_report = Report::Other;
    return m_time;
}

void MessagePump::readSdlEvents()
{
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return;
    // The window system's own events carry the mouse's times (SDL's event loop starts with them off).
    if (SDL_EventState(SDL_SYSWMEVENT, SDL_QUERY) != SDL_ENABLE)
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    TranslationContext context;
    if (m_window != nullptr)
        SDL_GetWindowPosition(m_window, &context.windowScreenX, &context.windowScreenY);
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        const uint32_t read = m_clock.multimediaTimeMs();
        if (event.type == SDL_SYSWMEVENT) {
            const ServerEvent server = serverEventOf(event.syswm.msg);
            m_eventTimes.noteServerEvent(server.report, server.time, read);
            continue;
        }
        context.time = m_eventTimes.timeOf(event.type, read);
        std::vector<WindowMessage> composed;
        // The input method comes first; an event it takes does not reach translateEvent, even if
        // it composed no message.
        if (m_inputMethod.translate(event, context.time, composed)) {
            m_pending.insert(m_pending.end(), composed.begin(), composed.end());
            continue;
        }
        for (const WindowMessage& message : translateEvent(event, context))
            m_pending.push_back(message);
    }
}

std::optional<WindowMessage> MessagePump::peek(uint32_t first, uint32_t last)
{
    readSdlEvents();
    for (const WindowMessage& message : m_pending)
        if (message.message >= first && message.message <= last)
            return message;
    return std::nullopt;
}

int MessagePump::pumpPending()
{
    readSdlEvents();
    int dispatched = 0;
    while (!m_pending.empty()) {
        // Copied and removed before the call, so the procedure may post: a message it adds is
        // dispatched in this same loop and counted.
        const WindowMessage message = m_pending.front();
        m_pending.pop_front();
        struct TimeScope {
            uint32_t& time;
            ~TimeScope() { time = 0; } // also when the procedure throws
        } scope{m_messageTime};
        m_messageTime = message.time;
        // Without a procedure the messages are still removed and counted.
        if (m_procedure)
            m_procedure(message);
        ++dispatched;
    }
    return dispatched;
}

} // namespace Os
