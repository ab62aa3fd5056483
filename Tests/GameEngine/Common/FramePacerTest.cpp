#include "GameEngine/Common/FramePacer.h"

#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

namespace {

constexpr uint64_t Ms = 1'000'000;

TEST(FramePacer, StepsPerPassWithClampLimitAndReset)
{
    struct Case {
        int rate;
        int fastForward;
        uint64_t elapsed;
        int steps;
        uint64_t leftOver; // accumulator after the pass
    };
    const uint64_t period45 = 1'000'000'000ull / 45; // 22.2 ms
    const Case cases[] = {
        {45, 1, 0, 0, 0},
        {45, 1, 10 * Ms, 0, 10 * Ms},
        {45, 1, 50 * Ms, 2, 50 * Ms - 2 * period45},
        {45, 1, 89 * Ms, 4, 89 * Ms - 4 * period45},   // exactly four fit: nothing is dropped
        {45, 1, 100 * Ms, 4, 100 * Ms - 4 * period45}, // less than a period left: kept
        {45, 1, 120 * Ms, 4, 0},                       // four steps, still behind: reset
        {45, 1, 10'000 * Ms, 4, 0},                    // a long stall counts as 250 ms
        {45, 2, 80 * Ms, 7, 160 * Ms - 7 * period45},  // fast-forward doubles the time ...
        {45, 2, 100 * Ms, 8, 0},                       // ... and the step limit
        {45, 2, 250 * Ms, 8, 0},
        {1000, 1, 3 * Ms, 3, 0},
        {0, 1, 0, 1, 0}, // a rate below 1: one step per pass
        {-5, 1, 500 * Ms, 1, 0},
    };
    for (const Case& c : cases) {
        Tests::FakeClock clock(1'000 * Ms);
        FramePacer pacer(clock);
        pacer.setLogicRate(c.rate);
        pacer.setFastForwardFactor(c.fastForward);
        clock.advanceNanoseconds(c.elapsed);
        EXPECT_EQ(pacer.beginPass(), c.steps) << c.rate << " fps, " << c.elapsed / Ms << " ms";
        EXPECT_EQ(pacer.accumulatedNanoseconds(), c.leftOver) << c.rate << " fps, " << c.elapsed / Ms << " ms";
    }
}

TEST(FramePacer, AccumulatesAcrossPassesAndBlends)
{
    Tests::FakeClock clock;
    FramePacer pacer(clock);
    pacer.setLogicRate(50); // 20 ms
    clock.advanceMilliseconds(15);
    EXPECT_EQ(pacer.beginPass(), 0);
    EXPECT_FLOAT_EQ(pacer.renderBlend(), 0.75f);
    clock.advanceMilliseconds(10);
    EXPECT_EQ(pacer.beginPass(), 1);
    EXPECT_FLOAT_EQ(pacer.renderBlend(), 0.25f);
    // Behind (a late replay or network): one step at once, whatever the timer says.
    EXPECT_EQ(pacer.beginPass(true), 1);
    EXPECT_EQ(pacer.accumulatedNanoseconds(), 0u);

    pacer.setFixedTimeStep(true);
    EXPECT_EQ(pacer.beginPass(), 1);
    EXPECT_EQ(pacer.beginPass(), 1);
    EXPECT_FLOAT_EQ(pacer.renderBlend(), 1.0f);
    EXPECT_FALSE(pacer.pace());
}

TEST(FramePacer, PacingSleepsAboveTwoMillisecondsElseYields)
{
    Tests::FakeClock clock;
    FramePacer pacer(clock);
    pacer.setLogicRate(100); // 10 ms
    EXPECT_EQ(pacer.beginPass(), 0);
    // 8 sleeps of 1 ms bring 10 ms down to 2 ms; from there each wait only yields (the fake clock
    // stands still on a yield, so the test moves it on).
    for (int wait = 0; wait < 20 && clock.yields() == 0; ++wait)
        ASSERT_TRUE(pacer.pace());
    EXPECT_EQ(clock.sleeps(), std::vector<uint32_t>(8, 1));
    EXPECT_EQ(clock.yields(), 1);
    clock.advanceMicroseconds(1500);
    EXPECT_TRUE(pacer.pace());
    EXPECT_EQ(clock.yields(), 2);
    clock.advanceMicroseconds(500);
    EXPECT_FALSE(pacer.pace());
    EXPECT_EQ(pacer.beginPass(), 1);

    // A render limit paces toward the next render frame when it comes first.
    pacer.setRenderFrameLimit(500); // 2 ms
    pacer.markRenderFrame();
    EXPECT_FALSE(pacer.renderFrameDue());
    EXPECT_TRUE(pacer.pace());
    EXPECT_EQ(clock.yields(), 3);
    clock.advanceMilliseconds(2);
    EXPECT_TRUE(pacer.renderFrameDue());
}

} // namespace
