/*
 * Asks the display services for modes and the monitor size before and after SDL's video subsystem
 * starts, and compares the answers with what SDL reports for display 0.
 */
#include "Platform/Os/Display.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(DisplayServices, ModesAndMonitorComeFromTheVideoDriver)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Os::DisplayServices& display = Os::systemDisplayServices();
    Os::DisplayMode mode = {};
    int width = 0;
    int height = 0;
    // Holds only while the video subsystem is down, so it must precede the SDL_InitSubSystem call.
    EXPECT_FALSE(display.displayMode(0, &mode)) << "no modes without the video subsystem";
    EXPECT_FALSE(display.primaryMonitorSize(&width, &height));

    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Rect bounds;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
    ASSERT_TRUE(display.primaryMonitorSize(&width, &height));
    EXPECT_EQ(width, bounds.w);
    EXPECT_EQ(height, bounds.h);
    const int count = SDL_GetNumDisplayModes(0);
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(display.displayMode(static_cast<uint32_t>(i), &mode)) << i;
        EXPECT_GT(mode.width, 0u);
    }
    // Valid mode indices run from 0 to count - 1, so count is the first one refused.
    EXPECT_FALSE(display.displayMode(static_cast<uint32_t>(count), &mode));
    EXPECT_FALSE(display.clientSize(nullptr, &width, &height));
    EXPECT_EQ(display.createColourCursor(nullptr, 0, 1, 1, 0, 0), nullptr);
    // A null cursor must be accepted without a crash.
    display.showCursor(nullptr);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
