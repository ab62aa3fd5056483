/*
 * Reports SDL's cached mouse position, after checking that video is up and a window has mouse
 * focus.
 */
#include "Platform/Os/CursorState.h"

#include <SDL2/SDL.h>

namespace Os {

bool cursorPosition(int32_t& x, int32_t& y)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetMouseFocus() == nullptr)
        return false;
    int sx = 0;
    int sy = 0;
    SDL_GetMouseState(&sx, &sy);
    x = sx;
    y = sy;
    return true;
}

} // namespace Os
