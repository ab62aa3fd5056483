#pragma once
// The game window as a platform service (SDL underneath). Only the main thread creates, uses and
// destroys windows.

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace Os {

class Window {
public:
    // Creates a window of width × height pixels (hidden when asked). The window is first made with
    // Vulkan support; when the system cannot give that (no usable Vulkan loader or surface support) it
    // is made again without it, so that messages can still be shown. Starts SDL's video subsystem for
    // the window's lifetime. Null with the reason in *error when no window can be made at all.
    static std::unique_ptr<Window> create(const char* title, int width, int height, bool hidden, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdlWindow() const { return window; }
    // Whether the window was made with Vulkan support.
    bool supportsVulkan() const { return vulkan; }
    // Size of the drawable area in pixels.
    void drawableSize(int* width, int* height) const;
    // Whether the window is minimised (nothing of it shows).
    bool isMinimised() const;

private:
    Window(SDL_Window* made, bool withVulkan) : window(made), vulkan(withVulkan) {}
    SDL_Window* window;
    bool vulkan;
};

} // namespace Os
