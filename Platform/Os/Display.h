#pragma once
// Display services: the display modes and the rectangle of the primary monitor, the client size of a
// window, and the colour mouse cursor. The render core reaches them through DisplayServices so tests
// can script them (a fake lives in Tests/Support); the system implementation sits on SDL.
//
// Main thread only, like every window service.

#include <cstdint>

struct SDL_Window;

namespace Os {

class Window;

struct DisplayMode {
    uint32_t width;
    uint32_t height;
    uint32_t bitsPerPixel;
    uint32_t refreshRate; // Hz, 0 when unknown
};

// A cursor made by createColourCursor; each implementation keeps its own kind.
struct CursorImage {
    virtual ~CursorImage() = default;
};

class DisplayServices {
public:
    virtual ~DisplayServices() = default;
    // Mode number index of the primary display; false when the display has no such mode.
    virtual bool displayMode(uint32_t index, DisplayMode* mode) = 0;
    // Width and height of the primary monitor's rectangle; false when it cannot be read or is empty.
    virtual bool primaryMonitorSize(int* width, int* height) = 0;
    // Drawable size of the window in pixels; false for a null window or an empty size.
    virtual bool clientSize(Window* window, int* width, int* height) = 0;
    // A cursor from width × height pixels of B, G, R, A bytes (rows pitch bytes apart) with its hot spot;
    // null when the system cannot make one.
    virtual CursorImage* createColourCursor(const uint8_t* bgra, uint32_t pitch, uint32_t width, uint32_t height,
                                            int hotX, int hotY) = 0;
    virtual void destroyCursor(CursorImage* cursor) = 0;
    // Shows the cursor image (null: no cursor is shown).
    virtual void showCursor(CursorImage* cursor) = 0;
};

// The SDL implementation, living for the whole process.
DisplayServices& systemDisplayServices();

// Size of the monitor holding the window (the primary one for a null window or a window on none);
// false when the monitor cannot be asked or its size is empty.
bool monitorSizeOfWindow(SDL_Window* window, int& width, int& height);

} // namespace Os
