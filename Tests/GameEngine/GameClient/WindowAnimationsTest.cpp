/*
 * Windows are given animations through addWindow, update moves them along, and the tests read back
 * their positions against a fake engine clock on a 1920 by 1080 world. The slides of kind 1
 * advance with each update call, while the timed slide of kind 7 follows the clock, so some tests
 * loop over updates and others advance the time. A third argument of true puts a window on the
 * wait list, which isWaitListAnimating reports on. The last test reaches the same animations
 * through Shell and its global setting.
 */
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/GameClient/GUI/AnimateWindowManager.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/WindowInputDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class WindowAnimationsTest : public ::testing::Test {
protected:
    WindowAnimationsTest() : world(1920, 1080)
    {
        // Tests begin at 10,000 ms unless they set another time.
        clock.setMultimediaTimeMs(10'000);
        setEngineClock(&clock);
    }
    // The body runs before the members are destroyed, so the engine lets go of the clock while it
    // still exists.
    ~WindowAnimationsTest() override { setEngineClock(nullptr); }

    int32_t x(const GameWindow* window) const
    {
        int32_t px = 0, py = 0;
        window->getPosition(&px, &py);
        return px;
    }
    int32_t y(const GameWindow* window) const
    {
        int32_t px = 0, py = 0;
        window->getPosition(&px, &py);
        return py;
    }

    Tests::FakeClock clock;
    Tests::WindowTestWorld world;
    AnimateWindowManager animations;
};

TEST_F(WindowAnimationsTest, ASlideFromTheRightSlowsDownAndLandsOnItsPlace)
{
    GameWindow* window = world.window(nullptr, 100, 40, 200, 50);
    animations.addWindow(window, 1, true, 500);
    // The start lies one display width to the right: 100 + 1920 = 2020.
    EXPECT_EQ(x(window), 100 + 1920);
    std::vector<int32_t> steps;
    int32_t last = x(window);
    // The limit of 200 ends the loop if the slide never finishes, and the check after it then
    // fails.
    for (int update = 0; update < 200 && animations.isWaitListAnimating(); ++update) {
        animations.update();
        // Updates that leave the window where it was are not recorded, so the list holds real
        // moves, positive to the left.
        if (x(window) != last)
            steps.push_back(last - x(window));
        last = x(window);
    }
    EXPECT_FALSE(animations.isWaitListAnimating());
    EXPECT_EQ(x(window), 100);
    EXPECT_EQ(y(window), 40);
    // 40 a step until within 80, then slower and slower, the last steps of one pixel.
    const std::vector<int32_t> slowing(steps.begin() + 46, steps.begin() + 54);
    // 46 steps of 40 cover 1840 of the 1920 pixels and leave 80. The next eight add up to 74, and
    // the last 6 pixels go one at a time.
    EXPECT_EQ(std::vector<int32_t>(steps.begin(), steps.begin() + 46), std::vector<int32_t>(46, 40));
    EXPECT_EQ(slowing, (std::vector<int32_t>{26, 17, 12, 8, 5, 3, 2, 1}));
    for (std::size_t i = 54; i < steps.size(); ++i)
        EXPECT_EQ(steps[i], 1);
}

TEST_F(WindowAnimationsTest, ReversedWaitListLeavesLastInFirstOut)
{
    GameWindow* windows[3] = {world.window(nullptr, 10, 10, 50, 50), world.window(nullptr, 10, 70, 50, 50),
                              world.window(nullptr, 10, 130, 50, 50)};
    const uint32_t delays[3] = {0, 100, 200};
    for (int i = 0; i < 3; ++i)
        animations.addWindow(windows[i], 1, true, 500, delays[i]);
    // 300 ms is past the longest delay, so all three windows have had their start time.
    clock.advanceMilliseconds(300);
    animations.finishAll(); // every window on its place
    for (GameWindow* window : windows)
        EXPECT_EQ(x(window), 10);

    // Delays now count back from the longest one: 200 - 200 = 0 and 200 - 100 = 100. A delay of 0
    // stays 0 and does not become 200.
    animations.playBackwards();
    animations.update();
    EXPECT_GT(x(windows[0]), 10) << "no delay: leaves at once";
    EXPECT_EQ(x(windows[1]), 10) << "delay 100: leaves 100 ms later";
    EXPECT_GT(x(windows[2]), 10) << "the last in is the first out";
    // At 99 ms the middle window must still stand still; one more millisecond releases it.
    clock.advanceMilliseconds(99);
    animations.update();
    EXPECT_EQ(x(windows[1]), 10);
    clock.advanceMilliseconds(1);
    animations.update();
    EXPECT_GT(x(windows[1]), 10);
}

TEST_F(WindowAnimationsTest, TheTimedSlideFollowsTheClockAcrossItsWrap)
{
    // The second start is 100 ms before a 32-bit clock wraps: 250 ms later it reads 150, yet the
    // elapsed time must still come out as 250.
    for (const uint32_t start : {10'000u, 0xFFFFFFFFu - 99u}) {
        clock.setMultimediaTimeMs(start);
        AnimateWindowManager timed;
        GameWindow* window = world.window(nullptr, 0, 400, 100, 100);
        timed.addWindow(window, 7, true, 500);
        // The window moves vertically, but its start offset is the display's width of 1920, not
        // its height.
        EXPECT_EQ(y(window), 400 + 1920);
        clock.advanceMilliseconds(250);
        timed.update();
        // 250 of 500 ms is half the time and half the way: 400 + 960 = 1360.
        EXPECT_EQ(y(window), 400 + 1920 / 2) << "start " << start;
        clock.advanceMilliseconds(250);
        timed.update();
        EXPECT_EQ(y(window), 400);
        timed.update();
        EXPECT_FALSE(timed.isWaitListAnimating());
    }
}

TEST_F(WindowAnimationsTest, TheWaitListAnimatesUntilItsLastWindowArrives)
{
    GameWindow* waited = world.window(nullptr, 100, 100, 50, 50);
    GameWindow* plain = world.window(nullptr, 100, 200, 50, 50);
    // With false this window stays off the wait list, so its arrival has no part in the answers
    // below.
    animations.addWindow(plain, 3, false, 500); // from the left
    animations.addWindow(waited, 1, true, 500, 1'000);
    // The clock stands still here, so a hundred updates bring the undelayed window home but cannot
    // use up the other one's delay.
    for (int update = 0; update < 100; ++update)
        animations.update();
    EXPECT_EQ(x(plain), 100);
    EXPECT_TRUE(animations.isWaitListAnimating()) << "its window waits for its start time";
    clock.advanceMilliseconds(1'000);
    for (int update = 0; update < 100; ++update)
        animations.update();
    EXPECT_FALSE(animations.isWaitListAnimating());
}

TEST_F(WindowAnimationsTest, ASpiralWindsInAtFiveUnitsAnUpdate)
{
    // The spiral starts half a display width out, so the width must be set before the window is
    // added: 1024 / 2 = 512.
    world.display.setWidth(1024);
    GameWindow* window = world.window(nullptr, 300, 200, 100, 60);
    animations.addWindow(window, 6, true, 500);
    EXPECT_EQ(x(window), 300 + 512);
    int moves = 0;
    for (; moves < 96; ++moves) {
        animations.update();
        ASSERT_TRUE(animations.isWaitListAnimating()) << "update " << moves;
    }
    // The 96th update drew radius 37: the window is about that far from its place.
    const int32_t dx = x(window) - 300;
    const int32_t dy = y(window) - 200;
    // The first update draws radius 512 and the 96th 512 - 95 * 5 = 37. Positions are whole
    // pixels, so the tolerance is one pixel of radius: 38 * 38 - 37 * 37 = 75.
    EXPECT_NEAR(dx * dx + dy * dy, 37 * 37, 2 * 37 + 1);
    // The next radius would be 32; instead of winding on to zero, the window goes straight to its
    // place.
    animations.update();
    EXPECT_EQ(x(window), 300);
    EXPECT_EQ(y(window), 200);
    EXPECT_FALSE(animations.isWaitListAnimating());
}

TEST_F(WindowAnimationsTest, UnknownKindsNoWindowAndDestroyedWindowsChangeNothing)
{
    GameWindow* window = world.window(nullptr, 5, 5, 10, 10);
    animations.addWindow(window, 9, true, 500);
    animations.addWindow(window, 0, true, 500);
    animations.addWindow(nullptr, 1, true, 500);
    EXPECT_EQ(animations.entryCount(), 0u);
    EXPECT_FALSE(animations.isWaitListAnimating());
    EXPECT_EQ(x(window), 5);

    animations.addWindow(window, 4, true, 500);
    world.manager.winDestroy(window);
    // winDestroy only queues the window; this update finishes the destruction, so the animation's
    // next update meets a window that is gone.
    world.manager.update();
    animations.update();
    EXPECT_FALSE(animations.isWaitListAnimating()) << "a destroyed window's animation is done";
}

TEST_F(WindowAnimationsTest, TheShellPlacesWindowsAtOnceWithAnimationsOff)
{
    GlobalData* saved = TheWritableGlobalData;
    GlobalData global;
    TheWritableGlobalData = &global;
    {
        // The inner scope ends the shell while the global data it works with is still in place.
        Shell shell;
        GameWindow* window = world.window(nullptr, 50, 60, 10, 10);
        global.shellAnimation = false; // -noShellAnim
        shell.registerWithAnimateManager(window, 1, true);
        EXPECT_EQ(x(window), 50);
        EXPECT_TRUE(shell.isTransitionDone());

        global.shellAnimation = true;
        shell.registerWithAnimateManager(window, 1, true);
        EXPECT_EQ(x(window), 50 + 1920);
        EXPECT_FALSE(shell.isTransitionDone());
    }
    // The checks above are EXPECTs, so a failing one still gets here; an ASSERT would return and
    // leave the global pointing at a dead local.
    TheWritableGlobalData = saved;
}

} // namespace
