#include "Platform/Os/MessagePump.h"

#include <SDL2/SDL.h>

namespace Os {

void MessagePump::readSdlEvents()
{
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
        return;
    TranslationContext context;
    if (m_window != nullptr)
        SDL_GetWindowPosition(m_window, &context.windowScreenX, &context.windowScreenY);
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        context.time = m_clock.multimediaTimeMs();
        std::vector<WindowMessage> composed;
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
        const WindowMessage message = m_pending.front();
        m_pending.pop_front();
        struct TimeScope {
            uint32_t& time;
            ~TimeScope() { time = 0; } // also when the procedure throws
        } scope{m_messageTime};
        m_messageTime = message.time;
        if (m_procedure)
            m_procedure(message);
        ++dispatched;
    }
    return dispatched;
}

} // namespace Os
