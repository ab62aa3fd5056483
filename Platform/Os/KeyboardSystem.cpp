/*
 * Answers key questions from SDL's current state and message questions from the pump, so a key can
 * already read as held while its message still waits.
 */
#include "Platform/Os/KeyboardSystem.h"

#include "Platform/Os/MessagePump.h"

#include <SDL2/SDL.h>

namespace Os {

bool SdlKeyboardSystem::isKeyDown(uint32_t virtualKey) const
{
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    // SDL reports left and right modifiers separately; the side-neutral virtual keys accept either
    // one.
    const auto held = [&](SDL_Scancode code) { return keys != nullptr && code < count && keys[code] != 0; };
    switch (virtualKey) {
    case VK_LSHIFT: return held(SDL_SCANCODE_LSHIFT);
    case VK_RSHIFT: return held(SDL_SCANCODE_RSHIFT);
    case VK_SHIFT: return held(SDL_SCANCODE_LSHIFT) || held(SDL_SCANCODE_RSHIFT);
    case VK_CONTROL: return held(SDL_SCANCODE_LCTRL) || held(SDL_SCANCODE_RCTRL);
    case VK_MENU: return held(SDL_SCANCODE_LALT) || held(SDL_SCANCODE_RALT);
    default: break;
    }
    // The mapping runs only from scancode to virtual key, so the held keys are searched for one
    // that maps to the requested key.
    for (int code = 0; code < count; ++code)
        if (keys[code] != 0 && virtualKeyOfScancode(code) == virtualKey)
            return true;
    return false;
}

bool SdlKeyboardSystem::isCapsLockOn() const
{
    return (SDL_GetModState() & KMOD_CAPS) != 0;
}

std::optional<WindowMessage> SdlKeyboardSystem::peekMessage(uint32_t first, uint32_t last)
{
    if (m_pump == nullptr)
        return std::nullopt;
    return m_pump->peek(first, last);
}

} // namespace Os
