/*
 * Checks the curve that turns a time fraction into a progress fraction with an eased start and
 * end. One test compares exact values and the borders of the eased parts for chosen fractions; the
 * other walks whole curves in small steps to catch jumps or falls that single points would miss.
 */
#include "GameEngine/GameClient/CameraEase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(CameraEaseTest, CurvesForTheGivenFractions)
{
    struct Point {
        float t;
        float value;
    };
    struct Case {
        float easeIn;
        float easeOut;
        float easeInEnd;
        float easeOutStart;
        std::vector<Point> points;
    };
    // Each row holds the two fractions, the borders they lead to and points on the curve. With
    // 0.25 and 0.25 the steady speed is 1 / (1 - 0.25) = 4/3, so the ease-in covers half of 0.25 x
    // 4/3 = 0.1666667. Fractions of 0.7 and 0.5 overlap: the ease-out keeps its 0.5 and the
    // ease-in gets the rest.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 1.0f, {{0.0f, 0.0f}, {0.3f, 0.3f}, {0.8f, 0.8f}, {1.0f, 1.0f}}}, // linear
        {0.25f,
         0.25f,
         0.25f,
         0.75f,
         {{0.125f, 0.0416667f}, {0.25f, 0.1666667f}, {0.5f, 0.5f}, {0.75f, 0.8333333f}, {0.875f, 0.9583333f}}},
        {0.7f, 0.5f, 0.5f, 0.5f, {{0.25f, 0.125f}, {0.5f, 0.5f}, {0.75f, 0.875f}}}, // the ease-in is cut short
        {1.0f, 0.0f, 1.0f, 1.0f, {{0.5f, 0.25f}, {1.0f, 1.0f}}},                    // t squared
        {0.0f, 1.0f, 0.0f, 0.0f, {{0.0f, 0.0f}, {0.5f, 0.75f}, {1.0f, 1.0f}}},      // 2t - t squared
        {-0.2f, 1.5f, 0.0f, 0.0f, {{0.5f, 0.75f}}},                                 // clamped like (0, 1)
        {0.25f, 0.25f, 0.25f, 0.75f, {{-0.5f, 0.0f}, {1.5f, 1.0f}}},                // t outside 0..1
    };
    for (const Case& row : cases) {
        CameraEase ease;
        ease.setFractions(row.easeIn, row.easeOut);
        EXPECT_FLOAT_EQ(ease.easeInEnd(), row.easeInEnd) << row.easeIn << ", " << row.easeOut;
        EXPECT_FLOAT_EQ(ease.easeOutStart(), row.easeOutStart) << row.easeIn << ", " << row.easeOut;
        for (const Point& point : row.points)
            EXPECT_NEAR(ease.valueAt(point.t), point.value, 1e-6f)
                << "(" << row.easeIn << ", " << row.easeOut << ") at " << point.t;
    }
}

TEST(CameraEaseTest, AFreshCurveIsLinearAndEveryCurveIsContinuousAndRising)
{
    CameraEase fresh;
    EXPECT_FLOAT_EQ(fresh.valueAt(0.4f), 0.4f);
    for (const auto& [easeIn, easeOut] : {std::pair{0.25f, 0.25f}, {0.1f, 0.6f}, {0.5f, 0.0f}, {0.0f, 0.3f}}) {
        CameraEase ease;
        ease.setFractions(easeIn, easeOut);
        float previous = 0.0f;
        for (int step = 1; step <= 1000; ++step) {
            const float value = ease.valueAt(static_cast<float>(step) / 1000.0f);
            ASSERT_GE(value, previous) << easeIn << ", " << easeOut << " at step " << step;
            // The speed is 1 / (1 - (in + out) / 2), which reaches 2 when the eased parts fill the
            // whole time.
            ASSERT_LE(value - previous, 2.0f / 1000.0f + 1e-5f) << "a jump at step " << step; // speed at most 2
            previous = value;
        }
        EXPECT_NEAR(previous, 1.0f, 1e-6f);
    }
}

} // namespace
