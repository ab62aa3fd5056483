#include "Main/Win32GameEngine.h"

Win32GameEngine::Win32GameEngine(SDL_Window* window) : GameEngine(nullptr), m_pump(clock())
{
    m_pump.setWindow(window);
    m_pump.setWindowProcedure([this](const Os::WindowMessage& message) { return mainWindowProc(message); });
}

Win32GameEngine::~Win32GameEngine() = default;

void Win32GameEngine::pumpWindowMessages()
{
    m_pump.pumpPending();
}

int64_t Win32GameEngine::mainWindowProc(const Os::WindowMessage& message)
{
    // The input-method manager, keyboard, mouse and audio manager take their messages here once
    // they exist; until then the messages only keep the engine's own state.
    switch (message.message) {
    case Os::WM_ACTIVATEAPP:
        m_active = message.wParam != 0;
        return 0;
    case Os::WM_SETCURSOR:
        return 1;
    case Os::WM_CLOSE:
        setQuitting(true);
        return 0;
    case Os::WM_KEYDOWN:
    case Os::WM_KEYUP:
    case Os::WM_SYSKEYDOWN:
    case Os::WM_SYSKEYUP:
    case Os::WM_MOUSEMOVE:
    case Os::WM_LBUTTONDOWN:
    case Os::WM_LBUTTONUP:
    case Os::WM_LBUTTONDBLCLK:
    case Os::WM_RBUTTONDOWN:
    case Os::WM_RBUTTONUP:
    case Os::WM_RBUTTONDBLCLK:
    case Os::WM_MBUTTONDOWN:
    case Os::WM_MBUTTONUP:
    case Os::WM_MBUTTONDBLCLK:
    case Os::WM_MOUSEWHEEL:
    case Os::WM_MOUSEHWHEEL:
        return 0;
    default:
        return 0;
    }
}
