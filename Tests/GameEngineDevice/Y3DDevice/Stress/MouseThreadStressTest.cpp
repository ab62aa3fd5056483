// The device mouse's cursor thread under load: the main thread changes cursors and redraw modes and
// draws while the thread animates a hardware cursor; run under ThreadSanitizer (label "tsan").

#include "GameEngineDevice/Y3DDevice/GameClient/Y3DMouse.h"

#include "Tests/Support/FakeClock.h"
#include "Tests/Support/FakeCursorDevice.h"
#include "Tests/Support/MouseIniText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace Tests;

namespace {

const char* const StressIni = "Mouse\n  CursorMode = 3\nEnd\n"
                              "MouseCursor Arrow\n  Texture = Arrow\n  Frames = 3\n  FPS = 200\nEnd\n"
                              "MouseCursor Move\n  Texture = Spin\n  Frames = 5\n  FPS = 500\nEnd\n";

TEST(MouseThreadStressTest, CursorAndModeChangesRaceTheCursorThread)
{
    auto record = std::make_shared<FakeCursorDevice::Record>();
    FakeClock clock;
    Y3DMouse mouse(std::make_unique<FakeCursorDevice>(record));
    mouse.setClock(&clock);
    MouseIniText ini(StressIni);
    mouse.readMouseIni(&ini);
    ASSERT_EQ(ini.error, "");
    mouse.init();
    ASSERT_TRUE(mouse.threadRunning());

    const int32_t arrow = Mouse::cursorIndexOf("Arrow");
    const int32_t move = Mouse::cursorIndexOf("Move");
    // Two seconds of changes, longer on a busy machine until there were enough rounds and the thread
    // has posted at least once, but never beyond half a minute.
    const auto start = std::chrono::steady_clock::now();
    const auto until = start + std::chrono::seconds(2);
    const auto limit = start + std::chrono::seconds(30);
    int round = 0;
    auto goOn = [&] {
        const auto now = std::chrono::steady_clock::now();
        return now < limit && (now < until || round <= 100 || record->posts.load() == 0);
    };
    while (goOn()) {
        ++round;
        clock.advanceMilliseconds(3);
        mouse.setCursor(round % 2 == 0 ? arrow : move);
        mouse.draw();
        if (round % 50 == 0) {
            // Away from the hardware cursor and back: the thread stops and starts again.
            mouse.setRedrawMode(round % 100 == 0 ? Y3DMouse::RM_IMAGE : Y3DMouse::RM_SYSTEM);
            mouse.draw();
            mouse.setRedrawMode(Y3DMouse::RM_HARDWARE);
            EXPECT_TRUE(mouse.threadRunning());
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_GT(round, 100);
    EXPECT_GT(record->posts.load(), 0) << "the thread animated the cursor";
    const std::thread::id main = std::this_thread::get_id();
    std::lock_guard guard(record->lock);
    for (const FakeCursorDevice::Call& call : record->calls)
        ASSERT_EQ(call.thread, main) << call.what;
}

} // namespace
