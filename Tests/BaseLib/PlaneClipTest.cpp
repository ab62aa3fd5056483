// The vector form of the plane clip against the clipper, and the segment crossing it uses.
#include <gtest/gtest.h>

#include <vector>

#include "BaseLib/PolygonClip.h"

namespace {

// Appends without emptying the polygon first, so callers pass a fresh one.
void fill(ClipPolygonClass& polygon, const std::vector<Vector3>& points)
{
    for (const Vector3& point : points)
        polygon.Append(point);
}

TEST(PlaneClipTest, ClipToPlaneKeepsTheInnerSideAndMatchesTheClipper)
{
    // x <= 1 is inside.
    const PlaneClass plane({1.0f, 0.0f, 0.0f}, 1.0f);
    // Points are listed in output order, because the comparison goes index by index. In the
    // square, the edge from x = 0 to x = 2 meets the plane halfway, which puts (1, 0, 0) second.
    const struct Case {
        const char* name;
        std::vector<Vector3> in;
        std::vector<Vector3> out;
    } cases[] = {
        {"triangle inside", {{-1, 0, 0}, {0, 2, 0}, {-2, 1, 0}}, {{-1, 0, 0}, {0, 2, 0}, {-2, 1, 0}}},
        {"triangle outside", {{2, 0, 0}, {3, 0, 0}, {2, 1, 0}}, {}},
        // The square 0..2 cut at x = 1 through its bottom and top edges.
        {"square cut", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}}},
        {"two points", {{0, 0, 0}, {-1, 0, 0}}, {}},
        {"corner on the plane", {{1, 0, 0}, {3, 1, 0}, {1, 2, 0}}, {{1, 0, 0}, {1, 2, 0}}},
    };
    // A result may have fewer than three points: the triangle touching the plane with two corners
    // leaves just those two, while an input of two points leaves none.
    for (const Case& c : cases) {
        ClipPolygonClass polygon;
        fill(polygon, c.in);
        ClipPolygonClass vectorForm;
        vectorForm.Append({9, 9, 9}); // emptied first
        polygon.Clip_To_Plane(plane, vectorForm);
        ClipPolygonClass clipper;
        Clip_Polygon_To_Plane(polygon, plane, clipper);
        // These counts must stop the test on a mismatch, since the loop below indexes both
        // polygons and the expected list.
        ASSERT_EQ(vectorForm.Count(), static_cast<int>(c.out.size())) << c.name;
        ASSERT_EQ(clipper.Count(), vectorForm.Count()) << c.name;
        for (int i = 0; i < vectorForm.Count(); ++i) {
            const Vector3& expected = c.out[static_cast<std::size_t>(i)];
            EXPECT_FLOAT_EQ(vectorForm[i].X, expected.X) << c.name << " " << i;
            EXPECT_FLOAT_EQ(vectorForm[i].Y, expected.Y) << c.name << " " << i;
            EXPECT_FLOAT_EQ(vectorForm[i].Z, expected.Z) << c.name << " " << i;
            // Compared exactly, without a tolerance: both forms have to compute the same crossing.
            EXPECT_EQ(clipper[i].X, vectorForm[i].X) << c.name;
            EXPECT_EQ(clipper[i].Y, vectorForm[i].Y) << c.name;
        }
    }
}

TEST(PlaneClipTest, SegmentCrossingLeavesTUnsetWithoutOne)
{
    const PlaneClass plane({0.0f, 0.0f, 1.0f}, 2.0f);
    const Vector3 a{3.0f, 4.0f, 0.0f};
    // Parallel: false and t untouched, so a caller starting at 0 takes the start point.
    float t = 0.0f;
    EXPECT_FALSE(plane.Compute_Segment_Intersection(a, {5.0f, 4.0f, 0.0f}, t));
    EXPECT_EQ(t, 0.0f);
    // The crossing is at (2 - 0) / (8 - 0) = 0.25 of the way from a.
    EXPECT_TRUE(plane.Compute_Segment_Intersection(a, {3.0f, 4.0f, 8.0f}, t));
    EXPECT_FLOAT_EQ(t, 0.25f);
    // The segment ends at z = 1, short of the plane at z = 2.
    EXPECT_FALSE(plane.Compute_Segment_Intersection(a, {3.0f, 4.0f, 1.0f}, t));
}

} // namespace
