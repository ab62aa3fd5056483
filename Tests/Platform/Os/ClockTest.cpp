/*
 * Checks arithmetic on a 32-bit millisecond timer that wraps to 0 after 0xFFFFFFFF, then the
 * readings a fake clock derives from its nanosecond count, and last the system clock with a real
 * sleep.
 */
#include "Platform/Os/Clock.h"
#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Clock, MillisecondTimerArithmeticAcrossTheWrap)
{
    struct Case {
        std::uint32_t earlier, later, elapsed;
        bool reached; // later at or past earlier as a deadline
    };
    // The elapsed time is later minus earlier modulo 2^32, so 0x10 - 0xFFFFFFF0 gives 0x20. A
    // deadline counts as reached while that difference is below 0x80000000.
    const Case cases[] = {
        {100, 250, 150, true},
        {250, 250, 0, true},
        {0xFFFFFFF0u, 0x10u, 0x20u, true}, // wrapped between the readings
        {0xFFFFFFFFu, 0u, 1u, true},
        {0x10u, 0xFFFFFFF0u, 0xFFFFFFE0u, false}, // deadline 32 ms ahead across the wrap is not reached
        {0u, 0x7FFFFFFFu, 0x7FFFFFFFu, true},     // largest span that still compares right
        {0u, 0x80000000u, 0x80000000u, false},    // half the range apart reads as "before"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.earlier << " -> " << c.later);
        EXPECT_EQ(Os::elapsedMilliseconds(c.later, c.earlier), c.elapsed);
        EXPECT_EQ(Os::millisecondsReached(c.later, c.earlier), c.reached);
    }
}

TEST(Clock, DerivedReadingsFollowTheNanosecondClockAndTheTimerWraps)
{
    Tests::FakeClock clock;
    // Two milliseconds short of the wrap: sleeping 5 passes 0xFFFFFFFF and 0, and ends at 3.
    clock.setMultimediaTimeMs(0xFFFFFFFEu);
    const std::uint32_t before = clock.multimediaTimeMs();
    const std::uint64_t microsBefore = clock.steadyMicroseconds();
    clock.sleepMilliseconds(5);
    EXPECT_EQ(clock.multimediaTimeMs(), 3u);
    EXPECT_EQ(Os::elapsedMilliseconds(clock.multimediaTimeMs(), before), 5u);
    EXPECT_EQ(clock.steadyMicroseconds() - microsBefore, 5'000u);
    // At a frequency of 1,000,000,000 one tick is one nanosecond, so the two readings match.
    EXPECT_EQ(clock.performanceCounter(), static_cast<std::int64_t>(clock.monotonicNanoseconds()));
    EXPECT_EQ(Os::Clock::performanceFrequency(), 1'000'000'000);
}

TEST(Clock, SystemClockIsMonotonicAndSleepsAtLeastTheTimeAsked)
{
    Os::Clock& clock = Os::systemClock();
    const std::uint64_t start = clock.monotonicNanoseconds();
    clock.sleepMilliseconds(0);
    clock.yieldThread();
    clock.sleepMilliseconds(3);
    const std::uint64_t end = clock.monotonicNanoseconds();
    // Only a lower bound is checked, since the scheduler may wake the thread late.
    EXPECT_GE(end - start, 3'000'000u);
    EXPECT_GE(clock.steadyMicroseconds(), end / 1000);
}

} // namespace
