// The screen filters' rules: motion-blur modes, the fades of black and white and the cross-fade's
// mask scale.

#include <gtest/gtest.h>

#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScreenFilters.h"

namespace {

// Calls the screen filters' setup, stepping and arithmetic directly, with no render device or
// fixture. The motion-blur filter keeps its state between setup calls, so the order of modes
// matters there. The fades keep theirs in a Fade record that each step updates, while the
// cross-fade and black-and-white helpers are checked on their results for given arguments.
TEST(ScreenFilterTest, MotionBlurSetupFollowsItsMode)
{
    struct Case {
        int32_t mode;
        int32_t maximum;
        int32_t amount;
        bool decreasing;
        bool additive;
        bool jump;
    };
    // Maximum -1: the mode leaves the maximum alone (checked after mode 20 set it to 6).
    const Case cases[] = {
        {14, 30, 0, false, false, false}, {20, 6, 0, false, false, false}, {9, 6, 60, true, false, false},
        {11, 6, 60, true, true, false},   {7, 6, 0, false, true, true},    {10, 6, 0, false, true, false},
        {6, 6, 0, false, false, true},    {8, 6, 0, false, false, false},
    };
    ScreenMotionBlurFilter filter;
    // One filter serves all rows: it reads 30 after mode 14, mode 20 makes it 6, and the later
    // rows still read 6. The flags must not linger either: mode 7 sets jump and mode 10 after it
    // reads false.
    for (const Case& c : cases) {
        EXPECT_TRUE(filter.setup(c.mode));
        EXPECT_EQ(filter.maximumLength(), c.maximum) << "mode " << c.mode;
        EXPECT_EQ(filter.amount(), c.amount) << "mode " << c.mode;
        EXPECT_EQ(filter.isDecreasing(), c.decreasing) << "mode " << c.mode;
        EXPECT_EQ(filter.isAdditive(), c.additive) << "mode " << c.mode;
        EXPECT_EQ(filter.isJump(), c.jump) << "mode " << c.mode;
    }
    // The loop ends on mode 8 with amount 0, so mode 9 first supplies the 60 that mode 12 must
    // keep.
    filter.setup(9);
    filter.setup(12);
    EXPECT_EQ(filter.amount(), 60) << "mode 12 continues with the amount it finds";
}

TEST(ScreenFilterTest, FadesCountTheirFramesAndAZeroFrameFadeEndsAtItsFirstStep)
{
    // Four frames, fading in: each step adds a quarter. The fourth reaches 1, returns true and
    // sets the direction to 0, which marks the fade as ended.
    Y3DShaderManager::Fade in{4, 1, 0, 0.0f};
    const float expected[] = {0.25f, 0.5f, 0.75f};
    for (float amount : expected) {
        EXPECT_FALSE(ScreenFade::step(in, false));
        EXPECT_FLOAT_EQ(in.amount, amount);
    }
    EXPECT_TRUE(ScreenFade::step(in, false));
    EXPECT_FLOAT_EQ(in.amount, 1.0f);
    EXPECT_EQ(in.direction, 0);

    Y3DShaderManager::Fade out{4, -1, 0, 1.0f};
    EXPECT_FALSE(ScreenFade::step(out, true)) << "paused: the counter stands";
    EXPECT_FLOAT_EQ(out.amount, 1.0f);
    EXPECT_FALSE(ScreenFade::step(out, false));
    EXPECT_FLOAT_EQ(out.amount, 0.75f);

    for (int32_t direction : {1, -1}) {
        // Starting at 0.5, which is neither end value, shows that the single step writes the final
        // amount itself, with no division by the zero frame count.
        Y3DShaderManager::Fade instant{0, direction, 0, 0.5f};
        EXPECT_TRUE(ScreenFade::step(instant, false)) << "direction " << direction;
        EXPECT_FLOAT_EQ(instant.amount, direction > 0 ? 1.0f : 0.0f);
        EXPECT_EQ(instant.direction, 0);
        EXPECT_EQ(instant.counter, 0);
    }
}

TEST(ScreenFilterTest, AFullCrossFadeGivesTheMaskScaleZero)
{
    EXPECT_EQ(ScreenCrossFadeMask::maskScale(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(ScreenCrossFadeMask::maskScale(0.0f), 1.0f / 3200.0f);
    float transform[4][4];
    // Columns 0 and 1 are zero in the translation row too, so no constant offset is left in u or
    // v.
    ScreenCrossFadeMask::maskTransform(transform, nullptr, 1.0f);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(transform[row][0], 0.0f) << "every u is 0, row " << row;
        EXPECT_EQ(transform[row][1], 0.0f) << "every v is 0, row " << row;
    }
    EXPECT_FLOAT_EQ(ScreenCrossFadeMask::maskCoordinateScale(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(ScreenCrossFadeMask::maskCoordinateScale(1.0f), 50.0f) << "x = 0 is taken as 0.01";
}

TEST(ScreenFilterTest, TheBlackAndWhiteColourMaskFollowsItsMode)
{
    struct Case {
        int32_t mode;
        float mask[4];
    };
    const Case cases[] = {{1, {1, 1, 1, 1}}, {2, {1, 0, 0, 1}}, {3, {0, 1, 0, 1}}};
    for (const Case& c : cases) {
        float mask[4];
        // The array is uninitialised, so colorMask has to write all four components; the fourth is
        // 1 in all three modes.
        ScreenBWFilter::colorMask(c.mode, mask);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(mask[i], c.mask[i]) << "mode " << c.mode << " component " << i;
    }
}

} // namespace
