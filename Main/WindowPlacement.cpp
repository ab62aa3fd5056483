/*
 * Turns a monitor choice into a window position: it settles on a display index step by step, then
 * moves the window within that display's bounds.
 */
#include "Main/WindowPlacement.h"

#include <SDL2/SDL.h>

#include <cstdlib>

bool placeWindowOnMonitor(SDL_Window* window, int monitorIndex, const char* setting, bool fullScreen)
{
    if (window == nullptr)
        return false;
    const int monitors = SDL_GetNumVideoDisplays();
    if (monitors <= 0)
        return false;
    int chosen = monitorIndex;
    if (chosen < 0 && setting != nullptr && setting[0] != '\0') {
        char* end = nullptr;
        const long value = std::strtol(setting, &end, 10);
        // With two monitors "1" is taken and "2" ignored; text after the digits is not looked at.
        if (end != setting && value >= 0 && value < monitors)
            chosen = static_cast<int>(value);
    }
    if (chosen < 0 || chosen >= monitors)
        chosen = SDL_GetWindowDisplayIndex(window);
    if (chosen < 0)
        chosen = 0;
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(chosen, &bounds) != 0)
        return false;
    if (fullScreen) {
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
    } else {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window, &width, &height);
        // bounds.x and bounds.y may be non-zero or negative on a multi-monitor desktop, so they
        // are added to the centring offset.
        SDL_SetWindowPosition(window, bounds.x + (bounds.w - width) / 2, bounds.y + (bounds.h - height) / 2);
    }
    return true;
}
