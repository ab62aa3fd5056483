#pragma once
// The input-method stand-in over SDL's text editing: SDL composes text itself and reports the
// composition (SDL_TEXTEDITING) and the committed text (SDL_TEXTINPUT). While a composition runs
// they become the input-method messages the window procedure expects:
// - the first non-empty SDL_TEXTEDITING: WM_IME_STARTCOMPOSITION, then WM_IME_COMPOSITION with
//   GCS_COMPSTR; each later change: WM_IME_COMPOSITION with GCS_COMPSTR;
// - the commit (SDL_TEXTINPUT while composing): WM_IME_COMPOSITION with GCS_RESULTSTR, then
//   WM_IME_ENDCOMPOSITION; an emptied composition (cancelled): GCS_COMPSTR with the empty string,
//   then WM_IME_ENDCOMPOSITION.
// The strings are answered as the input method holds them when a message is dispatched, at most
// MaxTextUnits units each, never ending inside a surrogate pair. SDL gives no candidate lists:
// there are none on this platform. Main thread only.

#include "Platform/Os/WindowMessages.h"

#include <cstddef>
#include <string>
#include <vector>

union SDL_Event;

namespace Os {

class InputMethod {
public:
    static constexpr std::size_t MaxTextUnits = 2048;

    // The messages of a text event while composing, appended to `out`; false for an event left to
    // translateEvent (text typed without a composition, every other event).
    bool translate(const SDL_Event& event, uint32_t time, std::vector<WindowMessage>& out);

    bool isComposing() const { return m_composing; }
    const std::u16string& compositionText() const { return m_composition; }
    const std::u16string& resultText() const { return m_result; }

private:
    bool m_composing = false;
    std::u16string m_composition;
    std::u16string m_result;
};

} // namespace Os
