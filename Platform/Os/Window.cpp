/*
 * Creates and destroys SDL windows, with one start of SDL's video subsystem held per window:
 * create takes it, and the failure path or the destructor gives it back. The Vulkan flag settled
 * at creation later selects how drawableSize measures.
 */
#include "Platform/Os/Window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_vulkan.h>

namespace Os {

std::unique_ptr<Window> Window::create(const char* title, int width, int height, bool hidden, std::string* error)
{
    // SDL counts these starts, so each success needs one matching SDL_QuitSubSystem.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error)
            *error = SDL_GetError();
        return nullptr;
    }
    const uint32_t flags = (hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN) | SDL_WINDOW_ALLOW_HIGHDPI;
    bool vulkan = true;
    SDL_Window* made = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        flags | SDL_WINDOW_VULKAN);
    if (made == nullptr) {
        vulkan = false;
        made = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    }
    if (made == nullptr) {
        // Copied before the subsystem is quit, which could change SDL's last error. It describes
        // the second attempt.
        if (error)
            *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::unique_ptr<Window>(new Window(made, vulkan));
}

Window::~Window()
{
    // The window goes first, while the video subsystem it belongs to is still running.
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::isMinimised() const
{
    return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
}

void Window::drawableSize(int* width, int* height) const
{
    if (vulkan) {
        SDL_Vulkan_GetDrawableSize(window, width, height);
    } else {
        SDL_GetWindowSize(window, width, height);
    }
}

} // namespace Os
