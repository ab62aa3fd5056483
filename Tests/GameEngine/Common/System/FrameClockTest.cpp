/*
 * Checks the frame time scale, the 32-bit millisecond time and the steady microsecond time against
 * a fake clock, so every elapsed time is exact. The clock and the fixed-step source are
 * process-wide settings: the fixture installs the fake before each test and resets both
 * afterwards. The scale is the time since the previous updateFrameTimeScale divided by 33 ms, so a
 * test calls it once to set the starting point before it measures.
 */
#include "GameEngine/Common/System/FrameClock.h"

#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

namespace {

// The source is a plain function pointer and cannot capture, so its switch lives here and TearDown
// must turn it off again for the next test.
bool fixedTimeStepOn = false;
bool fixedTimeStep()
{
    return fixedTimeStepOn;
}

class FrameClockTest : public ::testing::Test {
protected:
    void SetUp() override { setEngineClock(&m_clock); }
    void TearDown() override
    {
        setEngineClock(nullptr);
        setFixedTimeStepSource(nullptr);
        fixedTimeStepOn = false;
    }

    Tests::FakeClock m_clock{5'000'000'000};
};

TEST_F(FrameClockTest, FrameTimeScale)
{
    EXPECT_EQ(getFrameTimeScale(), 1.0f);
    m_clock.advanceMilliseconds(500);
    updateFrameTimeScale();
    EXPECT_EQ(getFrameTimeScale(), 1.0f) << "first call";

    struct Step {
        uint64_t elapsedMs;
        float expected;
    };
    const Step steps[] = {
        {33, 1.0f},
        {66, 2.0f},
        {16, 16.0f / 33.0f},
        {0, 0.0f},
        {250, 250.0f / 33.0f},
        {251, 250.0f / 33.0f},
        {100000, 250.0f / 33.0f}, // clamped to 250 ms
        {10, 10.0f / 33.0f},      // measured from the previous call, not from the clamp
    };
    for (const Step& step : steps) {
        m_clock.advanceMilliseconds(step.elapsedMs);
        updateFrameTimeScale();
        EXPECT_FLOAT_EQ(getFrameTimeScale(), step.expected) << step.elapsedMs;
    }

    // A new clock starts over.
    Tests::FakeClock other(0);
    setEngineClock(&other);
    updateFrameTimeScale();
    EXPECT_EQ(getFrameTimeScale(), 1.0f);
}

TEST_F(FrameClockTest, MillisecondsWrapAt32Bits)
{
    m_clock.setMultimediaTimeMs(0xFFFFFFF0u);
    EXPECT_EQ(currentTimeMs(), 0xFFFFFFF0u);
    updateFrameTimeScale();
    // 0xFFFFFFF0 + 0x20 is 0x100000010, which keeps only 0x10 in 32 bits; the unsigned difference
    // still gives 0x20, so the scale below is 32 / 33.
    m_clock.advanceMilliseconds(0x20); // past the wrap
    const uint32_t now = currentTimeMs();
    EXPECT_EQ(now, 0x10u);
    EXPECT_EQ(Os::elapsedMilliseconds(now, 0xFFFFFFF0u), 0x20u);
    updateFrameTimeScale();
    EXPECT_FLOAT_EQ(getFrameTimeScale(), 32.0f / 33.0f);
}

TEST_F(FrameClockTest, FixedTimeStepUsesTheSyntheticClock)
{
    setFixedTimeStepSource(&fixedTimeStep);
    const uint32_t real = currentTimeMs();
    EXPECT_EQ(real, 5000u) << "option off: the multimedia timer";

    fixedTimeStepOn = true;
    const uint32_t synthetic = currentTimeMs();
    updateFrameTimeScale();
    for (int update = 0; update < 3; ++update) {
        m_clock.advanceMilliseconds(400); // real time does not count
        advanceFixedTimeStepClock(33);
        updateFrameTimeScale();
        EXPECT_EQ(getFrameTimeScale(), 1.0f);
    }
    // Three steps of 33 ms give 99, although the real clock moved 1200 ms; with the option off,
    // that real time shows again as 5000 + 1200.
    EXPECT_EQ(currentTimeMs() - synthetic, 99u);

    fixedTimeStepOn = false;
    EXPECT_EQ(currentTimeMs(), 6200u);
}

TEST_F(FrameClockTest, SteadyTimeCountsFromTheFirstCall)
{
    EXPECT_EQ(steadyMicroseconds(), 0u);
    m_clock.advanceMicroseconds(1234);
    EXPECT_EQ(steadyMicroseconds(), 1234u);
    EXPECT_EQ(monotonicNanoseconds(), 5'001'234'000u);
    m_clock.advanceMilliseconds(0x100000000ull); // longer than the 32-bit millisecond range
    EXPECT_EQ(steadyMicroseconds(), 1234u + 0x100000000ull * 1000u);
}

} // namespace
