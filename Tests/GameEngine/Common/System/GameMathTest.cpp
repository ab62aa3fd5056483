#include "GameEngine/Common/System/GameMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Exact results: logic code calls normalizeAngle, so every peer must get these bits.
TEST(GameMath, NormalizeAngle)
{
    struct Case {
        float angle;
        float expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {inf, 0.0f},
        {-inf, 0.0f},
        {0.0f, 0.0f},
        {PI, PI},  // the upper end is included
        {-PI, PI}, // the lower end is not
        {TWO_PI, 0.0f},
        {3.0f * PI, 0x1.921fb4p+1f}, // one step below PI after the subtraction
        {-3.0f * PI, -0x1.921fb4p+1f},
        {1e7f, 0x1.36f244p+1f}, // reduced with fmod first
        {-1e7f, -0x1.36f244p+1f},
        {1e6f, 0x1.5c7e74p+1f}, // not above the limit: stepped down, no fmod
        {-1e6f, -0x1.5c7e74p+1f},
    };
    for (const Case& c : cases) {
        const float result = normalizeAngle(c.angle);
        EXPECT_EQ(result, c.expected) << c.angle;
        EXPECT_TRUE(result > -PI && result <= PI) << c.angle;
    }
}

TEST(GameMath, BezierSegmentPoints)
{
    const Coord3D start{1.5f, -2.25f, 10.1f};
    const Coord3D end{-7.3f, 4.9f, 0.3f};
    const BezierSegment segment(start, Coord3D{100.0f, 50.0f, 20.0f}, Coord3D{-40.0f, 9.0f, 33.0f}, end);

    for (int count : {2, 3, 7, 100}) {
        const std::vector<Coord3D> points = segment.getSegmentPoints(count);
        ASSERT_EQ(points.size(), static_cast<size_t>(count));
        EXPECT_EQ(points.front(), start) << count;
        EXPECT_EQ(points.back(), end) << count;
    }
    EXPECT_TRUE(segment.getSegmentPoints(0).empty());
    EXPECT_TRUE(segment.getSegmentPoints(-3).empty());
    const std::vector<Coord3D> one = segment.getSegmentPoints(1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], start);

    // Evenly spaced in the parameter: a straight segment with evenly placed controls gives evenly
    // spaced points.
    const BezierSegment line(Coord3D{0, 0, 0}, Coord3D{1, 0, 0}, Coord3D{2, 0, 0}, Coord3D{3, 0, 0});
    const std::vector<Coord3D> points = line.getSegmentPoints(4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(points[i].x, static_cast<float>(i), 1e-6f);
    }
    // The middle of a curve is the Bezier midpoint (p0 + 3 p1 + 3 p2 + p3) / 8.
    const BezierSegment arch(Coord3D{0, 0, 0}, Coord3D{0, 0, 8}, Coord3D{8, 0, 8}, Coord3D{8, 0, 0});
    const Coord3D middle = arch.getSegmentPoints(3)[1];
    EXPECT_FLOAT_EQ(middle.x, 4.0f);
    EXPECT_FLOAT_EQ(middle.z, 6.0f);
}

} // namespace
