/*
 * Answers display questions and manages colour cursors through SDL. Modes come from display 0, and
 * the primary monitor's size goes through the same lookup as a window's monitor. A cursor is
 * created from raw pixels, shown or hidden, and at last given back to destroyCursor(), which frees
 * its SDL objects.
 */
#include "Platform/Os/Display.h"

#include <SDL2/SDL.h>

#include "Platform/Os/Window.h"

namespace Os {

namespace {

struct SdlCursor final : CursorImage {
    SdlCursor(SDL_Cursor* made, SDL_Surface* surface) : cursor(made), pixels(surface) {}
    SDL_Cursor* cursor;
    SDL_Surface* pixels; // freed with the cursor
};

class SdlDisplayServices final : public DisplayServices {
public:
    bool displayMode(uint32_t index, DisplayMode* mode) override
    {
        if (mode == nullptr || SDL_WasInit(SDL_INIT_VIDEO) == 0)
            return false;
        // SDL gives a negative count on failure. It is tested before the cast, which would turn -1
        // into 4294967295 and let nearly any index through.
        const int count = SDL_GetNumDisplayModes(0);
        if (count < 0 || index >= static_cast<uint32_t>(count))
            return false;
        SDL_DisplayMode sdl = {};
        if (SDL_GetDisplayMode(0, static_cast<int>(index), &sdl) != 0)
            return false;
        mode->width = sdl.w > 0 ? static_cast<uint32_t>(sdl.w) : 0;
        mode->height = sdl.h > 0 ? static_cast<uint32_t>(sdl.h) : 0;
        // A format with 24 colour bits stored in 4 bytes, such as XRGB8888, is reported as 32.
        // Packed 24-bit and 16-bit formats keep their own figure.
        mode->bitsPerPixel = SDL_BITSPERPIXEL(sdl.format) == 24 && SDL_BYTESPERPIXEL(sdl.format) == 4
                                 ? 32
                                 : SDL_BITSPERPIXEL(sdl.format);
        mode->refreshRate = sdl.refresh_rate > 0 ? static_cast<uint32_t>(sdl.refresh_rate) : 0;
        return true;
    }

    bool primaryMonitorSize(int* width, int* height) override
    {
        if (width == nullptr || height == nullptr || SDL_WasInit(SDL_INIT_VIDEO) == 0)
            return false;
        return monitorSizeOfWindow(nullptr, *width, *height);
    }

    bool clientSize(Window* window, int* width, int* height) override
    {
        if (window == nullptr || width == nullptr || height == nullptr)
            return false;
        window->drawableSize(width, height);
        return *width > 0 && *height > 0;
    }

    CursorImage* createColourCursor(const uint8_t* bgra, uint32_t pitch, uint32_t width, uint32_t height, int hotX,
                                    int hotY) override
    {
        // The upper bound also keeps the casts to int in range.
        if (bgra == nullptr || width == 0 || height == 0 || width > 4096 || height > 4096)
            return nullptr;
        // B, G, R, A bytes in memory are SDL's ARGB8888 on a little-endian machine.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(width), static_cast<int>(height), 32,
                                                              SDL_PIXELFORMAT_ARGB8888);
        if (surface == nullptr)
            return nullptr;
        // Copied row by row because the source pitch and the surface's pitch may differ. `bgra`
        // must hold `height` rows, `pitch` bytes apart, with at least width * 4 readable bytes in
        // each.
        for (uint32_t row = 0; row < height; ++row) {
            SDL_memcpy(static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(row) * surface->pitch,
                       bgra + static_cast<size_t>(row) * pitch, static_cast<size_t>(width) * 4);
        }
        SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotX, hotY);
        if (cursor == nullptr) {
            SDL_FreeSurface(surface);
            return nullptr;
        }
        return new SdlCursor(cursor, surface);
    }

    // Accepts null. Any other pointer must come from createColourCursor(), since the cast is
    // unchecked, and must not be used afterwards.
    void destroyCursor(CursorImage* cursor) override
    {
        auto* made = static_cast<SdlCursor*>(cursor);
        if (made == nullptr)
            return;
        // If this cursor is the current one, SDL's default takes its place before it is freed.
        if (SDL_GetCursor() == made->cursor)
            SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(made->cursor);
        SDL_FreeSurface(made->pixels);
        delete made;
    }

    void showCursor(CursorImage* cursor) override
    {
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
            return;
        if (cursor != nullptr) {
            SDL_SetCursor(static_cast<SdlCursor*>(cursor)->cursor);
            SDL_ShowCursor(SDL_ENABLE);
        } else {
            SDL_ShowCursor(SDL_DISABLE);
        }
    }
};

} // namespace

DisplayServices& systemDisplayServices()
{
    static SdlDisplayServices services;
    return services;
}

// A null window, or one whose display SDL cannot tell, falls back to display 0. `width` and
// `height` are written only on success.
bool monitorSizeOfWindow(SDL_Window* window, int& width, int& height)
{
    int index = window != nullptr ? SDL_GetWindowDisplayIndex(window) : -1;
    if (index < 0)
        index = 0;
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(index, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0)
        return false;
    width = bounds.w;
    height = bounds.h;
    return true;
}

} // namespace Os
