// Polygon clipping against a plane, the plane's segment crossing and the triangle normal.
#include <gtest/gtest.h>

#include <cstring>

#include "BaseLib/Collision.h"
#include "BaseLib/PolygonClip.h"

namespace {

// Clips the polygon of `points`; the result in `out`.
void Clip(std::initializer_list<Vector3> points, const PlaneClass& plane, ClipPolygonClass& out)
{
    ClipPolygonClass polygon;
    for (const Vector3& point : points)
        polygon.Add(point);
    Clip_Polygon_To_Plane(polygon, plane, out);
}

TEST(PolygonClipTest, TriangleCrossingPlaneKeepsTheNearSideWithBothCrossingPoints)
{
    // The plane x = 1 with its normal +x: the part with x <= 1 stays.
    const PlaneClass plane({1.0f, 0.0f, 0.0f}, 1.0f);
    ClipPolygonClass out;
    Clip({{0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}}, plane, out);
    ASSERT_EQ(out.Count(), 4);
    // The kept corner, the crossing on edge 0-1, the crossing on edge 1-2, the kept corner 2.
    const Vector3 expected[4] = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, 2.0f, 0.0f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(out[i].X, expected[i].X) << i;
        EXPECT_FLOAT_EQ(out[i].Y, expected[i].Y) << i;
        EXPECT_FLOAT_EQ(out[i].Z, expected[i].Z) << i;
    }

    // Wholly outside: nothing; wholly inside: the polygon as it was.
    Clip({{2, 0, 0}, {3, 0, 0}, {2, 1, 0}}, plane, out);
    EXPECT_EQ(out.Count(), 0);
    Clip({{-2, 0, 0}, {0, 0, 0}, {-1, 1, 0}}, plane, out);
    EXPECT_EQ(out.Count(), 3);
    // A corner on the plane is kept once, not doubled by a crossing point.
    Clip({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, plane, out);
    EXPECT_EQ(out.Count(), 3);
}

TEST(PolygonClipTest, FewerThanThreePointsGiveNothing)
{
    const PlaneClass plane({1.0f, 0.0f, 0.0f}, 1.0f);
    ClipPolygonClass out;
    out.Add({9, 9, 9});
    Clip({{0, 0, 0}, {-1, 0, 0}}, plane, out);
    EXPECT_EQ(out.Count(), 0);
    Clip({}, plane, out);
    EXPECT_EQ(out.Count(), 0);
}

TEST(PolygonClipTest, SegmentCrossingIsFalseWhenParallelAndWritesTOtherwise)
{
    const PlaneClass plane({0.0f, 0.0f, 1.0f}, 2.0f);
    float t = -7.0f;
    EXPECT_FALSE(plane.Intersect_Segment({0, 0, 0}, {1, 0, 0}, t));
    EXPECT_EQ(t, -7.0f);
    // (2 - 0) / 4.
    EXPECT_TRUE(plane.Intersect_Segment({0, 0, 0}, {0, 0, 4}, t));
    EXPECT_FLOAT_EQ(t, 0.5f);
    // Beyond the end: false, t still written.
    EXPECT_FALSE(plane.Intersect_Segment({0, 0, 0}, {0, 0, 1}, t));
    EXPECT_FLOAT_EQ(t, 2.0f);
}

TEST(PolygonClipTest, ComputeNormalEqualsTriangleNormalBitForBit)
{
    const Vector3 corners[][3] = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                  {{0.3f, -1.7f, 2.2f}, {5.1f, 0.25f, -3.3f}, {-0.9f, 4.4f, 1.05f}},
                                  {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}}};
    for (const auto& c : corners) {
        TriClass triangle;
        triangle.V[0] = c[0];
        triangle.V[1] = c[1];
        triangle.V[2] = c[2];
        triangle.Compute_Normal();
        const Vector3 expected = triangleNormal(c[0], c[1], c[2]);
        EXPECT_EQ(std::memcmp(&triangle.N, &expected, sizeof expected), 0);
    }
}

} // namespace
