#include "GameEngine/Common/System/Watchdog.h"

#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Hang {
    Watchdog::Subject subject;
    uint32_t silentMs;
    bool operator==(const Hang&) const = default;
};

class WatchdogTest : public ::testing::Test {
protected:
    Tests::FakeClock clock;
    std::vector<Hang> hangs;
    bool debugger = false;
    Watchdog watchdog{clock,
                      [this](Watchdog::Subject subject, uint32_t silent) {
                          hangs.push_back({subject, silent});
                      },
                      [this] { return debugger; }};
};

TEST_F(WatchdogTest, ReportsASilenceLongerThanTheLimitOnceUntilTheNextBeat)
{
    EXPECT_EQ(watchdog.poll(), 0); // nothing is watched before its first beat
    watchdog.beat(Watchdog::MainThreadSubject);
    clock.advanceMilliseconds(Watchdog::LimitMs);
    EXPECT_EQ(watchdog.poll(), 0); // exactly the limit is not a hang
    clock.advanceMilliseconds(1);
    EXPECT_EQ(watchdog.poll(), 1);
    clock.advanceMilliseconds(Watchdog::PollMs);
    EXPECT_EQ(watchdog.poll(), 0); // reported once
    EXPECT_EQ(hangs, (std::vector<Hang>{{Watchdog::MainThreadSubject, Watchdog::LimitMs + 1}}));

    watchdog.beat(Watchdog::MainThreadSubject);
    clock.advanceMilliseconds(Watchdog::LimitMs + 5);
    EXPECT_EQ(watchdog.poll(), 1); // a new silence is a new hang
}

TEST_F(WatchdogTest, SuspensionsNestAndTheLastResumeReArmsWithAFreshBeat)
{
    watchdog.beat(Watchdog::MainThreadSubject);
    watchdog.beat(Watchdog::SimulationThreadSubject);
    watchdog.suspend(Watchdog::MainThreadSubject);
    watchdog.suspend(Watchdog::MainThreadSubject);
    watchdog.suspend(Watchdog::SimulationThreadSubject);

    clock.advanceMilliseconds(60'000); // a long load: neither subject is watched
    EXPECT_EQ(watchdog.poll(), 0);

    watchdog.resume(Watchdog::MainThreadSubject); // inner resume: still suspended
    EXPECT_TRUE(watchdog.isSuspended(Watchdog::MainThreadSubject));
    clock.advanceMilliseconds(60'000);
    EXPECT_EQ(watchdog.poll(), 0);

    watchdog.resume(Watchdog::MainThreadSubject); // last resume: fresh beat now
    watchdog.resume(Watchdog::SimulationThreadSubject);
    watchdog.resume(Watchdog::SimulationThreadSubject); // unmatched resume: ignored
    EXPECT_FALSE(watchdog.isSuspended(Watchdog::MainThreadSubject));
    clock.advanceMilliseconds(Watchdog::LimitMs);
    EXPECT_EQ(watchdog.poll(), 0);
    clock.advanceMilliseconds(1);
    EXPECT_EQ(watchdog.poll(), 2);

    // The unmatched resume left no credit: one suspend suspends again.
    watchdog.beat(Watchdog::SimulationThreadSubject);
    watchdog.suspend(Watchdog::SimulationThreadSubject);
    EXPECT_TRUE(watchdog.isSuspended(Watchdog::SimulationThreadSubject));
}

TEST_F(WatchdogTest, TheLastResumeKeepsAnUnwatchedSubjectUnwatched)
{
    // Never beaten (the simulation subject while the steps run on the main thread), and beaten then
    // rested (between two steps): a start's suspension and resume leave both unwatched.
    watchdog.suspend(Watchdog::SimulationThreadSubject);
    watchdog.resume(Watchdog::SimulationThreadSubject);
    watchdog.beat(Watchdog::MainThreadSubject);
    watchdog.rest(Watchdog::MainThreadSubject);
    watchdog.suspend(Watchdog::MainThreadSubject);
    watchdog.resume(Watchdog::MainThreadSubject);
    clock.advanceMilliseconds(3 * Watchdog::LimitMs);
    EXPECT_EQ(watchdog.poll(), 0);

    // A beat during the suspension counts: watched again from the resume.
    watchdog.suspend(Watchdog::SimulationThreadSubject);
    watchdog.beat(Watchdog::SimulationThreadSubject);
    clock.advanceMilliseconds(2 * Watchdog::LimitMs);
    watchdog.resume(Watchdog::SimulationThreadSubject);
    clock.advanceMilliseconds(Watchdog::LimitMs + 1);
    EXPECT_EQ(watchdog.poll(), 1);
    EXPECT_EQ(hangs, (std::vector<Hang>{{Watchdog::SimulationThreadSubject, Watchdog::LimitMs + 1}}));
}

TEST_F(WatchdogTest, NoReportWhileADebuggerIsAttachedAndAcrossTheTimerWrap)
{
    clock.setMultimediaTimeMs(0xFFFFF000u); // 4,096 ms before the 32-bit wrap
    watchdog.beat(Watchdog::MainThreadSubject);
    clock.advanceMilliseconds(8'000);
    EXPECT_EQ(watchdog.poll(), 0);
    clock.advanceMilliseconds(3'000);
    debugger = true;
    EXPECT_EQ(watchdog.poll(), 0);
    EXPECT_TRUE(hangs.empty());

    debugger = false;
    watchdog.beat(Watchdog::MainThreadSubject);
    clock.advanceMilliseconds(Watchdog::LimitMs + 1);
    EXPECT_EQ(watchdog.poll(), 1);
}

TEST(WatchdogThread, PollsOnItsOwnThreadUntilStopped)
{
    Os::SystemClock clock;
    int hangs = 0;
    Watchdog watchdog(
        clock, [&](Watchdog::Subject, uint32_t) { ++hangs; }, [] { return false; });
    watchdog.start();
    watchdog.beat(Watchdog::MainThreadSubject);
    clock.sleepMilliseconds(Watchdog::PollMs + 50);
    watchdog.stop();
    EXPECT_EQ(hangs, 0);
}

} // namespace
