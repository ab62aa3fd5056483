/*
 * Places a hidden 200 by 100 window through placeWindowOnMonitor and checks its position against
 * the bounds SDL itself reports for display 0.
 */
#include "Main/WindowPlacement.h"
#include "Platform/Os/Display.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(WindowPlacement, CentresOnTheChosenMonitorAndReportsItsSize)
{
    // SDL picks its driver when the video subsystem starts, so this must come first. The dummy
    // driver needs no display server.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("t", 0, 0, 200, 100, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Rect bounds;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);

    int width = 0;
    int height = 0;
    EXPECT_TRUE(Os::monitorSizeOfWindow(window, width, height));
    EXPECT_EQ(width, bounds.w);
    EXPECT_EQ(height, bounds.h);

    // Index 5 names no monitor: the setting's monitor 0 is used.
    EXPECT_TRUE(placeWindowOnMonitor(window, 5, "0", false));
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    // On a monitor 1000 wide at x 0, this expects (1000 - 200) / 2 = 400.
    EXPECT_EQ(x, bounds.x + (bounds.w - 200) / 2);
    EXPECT_EQ(y, bounds.y + (bounds.h - 100) / 2);
    // With true as the last argument, the window goes to the monitor's left edge.
    EXPECT_TRUE(placeWindowOnMonitor(window, 0, nullptr, true));
    SDL_GetWindowPosition(window, &x, &y);
    EXPECT_EQ(x, bounds.x);
    EXPECT_FALSE(placeWindowOnMonitor(nullptr, 0, nullptr, true));

    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
