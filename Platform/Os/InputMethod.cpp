/*
 * Turns SDL text events into input-method messages, with m_composing deciding whether an edit
 * starts, continues or ends a composition. The strings are stored before their messages are
 * appended, and the messages carry only flags, so readers fetch the text from this object.
 */
#include "Platform/Os/InputMethod.h"

#include "Platform/Os/Clipboard.h"
#include "Platform/Os/PathEncoding.h"

#include <SDL2/SDL.h>

#include <cstring>

namespace Os {

namespace {

WindowMessage imeMessage(uint32_t window, uint32_t number, int64_t lParam, uint32_t time)
{
    WindowMessage message;
    message.window = window;
    message.message = number;
    message.lParam = lParam;
    message.time = time;
    return message;
}

// The length is capped by the event's array size, so a text that fills the array without a NUL is
// not read past its end.
std::u16string boundedText(const char* utf8, std::size_t capacity)
{
    const std::string_view bytes(utf8, strnlen(utf8, capacity));
    return boundedUtf16(widenPath(bytes), InputMethod::MaxTextUnits);
}

} // namespace

bool InputMethod::translate(const SDL_Event& event, uint32_t time, std::vector<WindowMessage>& out)
{
    if (event.type == SDL_TEXTEDITING) {
        const uint32_t window = event.edit.windowID;
        std::u16string text = boundedText(event.edit.text, sizeof(event.edit.text));
        if (!m_composing) {
            if (text.empty())
                return true; // nothing composed: nothing to say
            m_composing = true;
            m_composition = std::move(text);
            out.push_back(imeMessage(window, WM_IME_STARTCOMPOSITION, 0, time));
            out.push_back(imeMessage(window, WM_IME_COMPOSITION, GCS_COMPSTR, time));
            return true;
        }
        m_composition = std::move(text);
        out.push_back(imeMessage(window, WM_IME_COMPOSITION, GCS_COMPSTR, time));
        // An emptied text ends the composition without touching m_result, which keeps the last
        // commit.
        if (m_composition.empty()) {
            m_composing = false;
            out.push_back(imeMessage(window, WM_IME_ENDCOMPOSITION, 0, time));
        }
        return true;
    }
    // Text that arrives with no composition running returns false and stays with the ordinary
    // event path.
    if (event.type == SDL_TEXTINPUT && m_composing) {
        const uint32_t window = event.text.windowID;
        m_result = boundedText(event.text.text, sizeof(event.text.text));
        // The composition is emptied and closed at commit, so a following empty edit event
        // produces no messages.
        m_composition.clear();
        m_composing = false;
        out.push_back(imeMessage(window, WM_IME_COMPOSITION, GCS_RESULTSTR, time));
        out.push_back(imeMessage(window, WM_IME_ENDCOMPOSITION, 0, time));
        return true;
    }
    return false;
}

} // namespace Os
