/*
 * Checks frustum classification, segment casts, closest points, overlaps, sweeps and bounding
 * spheres on shapes simple enough to work out by hand. The classification functions answer 1 for
 * outside, 2 for inside and 8 for crossing or touching a boundary. Casts and sweeps report through
 * a CollisionResult whose Fraction is the share of the path covered before contact. That result is
 * also an input, because a hit already stored in it limits which later hits are accepted, so
 * unrelated casts each start with a fresh one.
 */
#include "BaseLib/Collision.h"
#include "BaseLib/Frustum.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

// Camera at the origin looking down -Z, 90 degree view, near 1, far 100.
FrustumClass makeFrustum(float zNear = -1.0f, float zFar = -100.0f)
{
    FrustumClass frustum;
    // View corners at plus and minus 1 make the half-width equal to the distance, so the side
    // planes lie where |x| = -z. The default distances are negative because the camera looks down
    // -Z.
    frustum.Init(Matrix3D(), {-1.0f, -1.0f}, {1.0f, 1.0f}, zNear, zFar);
    return frustum;
}

} // namespace

TEST(FrustumTest, BoxSphereAndPointClassification)
{
    const FrustumClass frustum = makeFrustum();
    const Vector3 half(0.5f, 0.5f, 0.5f);
    // The right plane passes through x = 10 at z = -10, so the last box is centred on it and
    // crosses. The box at x = 20 is about 7.07 units from that plane, (20 - 10) / sqrt(2), far
    // beyond its own reach. The sphere's radius equals the box's half size, and each row expects
    // the same answer for both.
    const struct {
        Vector3 center;
        int expected;
    } boxes[] = {
        {{0.0f, 0.0f, 0.0f}, 1},    // unit box at the eye: in front of the near plane
        {{0.0f, 0.0f, -10.0f}, 2},  // between near and far
        {{0.0f, 0.0f, -1.0f}, 8},   // crossing the near plane
        {{0.0f, 0.0f, -100.0f}, 8}, // crossing the far plane
        {{20.0f, 0.0f, -10.0f}, 1}, // beside the view
        {{10.0f, 0.0f, -10.0f}, 8}, // on the right plane
    };
    for (const auto& box : boxes) {
        EXPECT_EQ(testBoxAgainstFrustum(frustum, box.center, half), box.expected)
            << box.center.X << "," << box.center.Z;
        EXPECT_EQ(testSphereAgainstFrustum(frustum, box.center, 0.5f), box.expected)
            << box.center.X << "," << box.center.Z;
    }

    // Both distances positive are read as distances in front of the camera.
    const FrustumClass positive = makeFrustum(1.0f, 100.0f);
    EXPECT_EQ(testBoxAgainstFrustum(positive, {0.0f, 0.0f, -10.0f}, half), 2);
    // Equal corners show that 1 and 100 were turned into the same planes as -1 and -100.
    EXPECT_EQ(positive.Corners[0], frustum.Corners[0]);

    EXPECT_EQ(Frustum_Test_Point(frustum, 0.0f, 0.0f, -5.0f), 2);
    EXPECT_EQ(Frustum_Test_Point(frustum, 0.0f, 0.0f, -1.0f), 8); // on the near plane
    EXPECT_EQ(Frustum_Test_Point(frustum, 0.0f, 0.0f, 1.0f), 1);

    // A moved camera moves the frustum: looking along +x from (50, 0, 0).
    Matrix3D camera;
    Matrix3D::Look_At(camera, {50.0f, 0.0f, 0.0f}, {60.0f, 0.0f, 0.0f}, 0.0f);
    FrustumClass turned;
    turned.Init(camera, {-1.0f, -1.0f}, {1.0f, 1.0f}, -1.0f, -100.0f);
    // This box is 10 units ahead of the moved camera, and the next one is 10 units behind it.
    EXPECT_EQ(testBoxAgainstFrustum(turned, {60.0f, 0.0f, 0.0f}, half), 2);
    EXPECT_EQ(testBoxAgainstFrustum(turned, {40.0f, 0.0f, 0.0f}, half), 1);
}

TEST(CollisionTest, SegmentsAgainstBoxesAndTriangles)
{
    const AxisBoxClass box({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    // The box spans -1 to 1 on each axis. The first segment meets the face at x = -1 after 2 of
    // its 4 units, giving 0.5. The second, from x = -5, meets it after 4 of 8, also 0.5, so it
    // ties with the stored fraction and is refused.
    CollisionResult result;
    // Set before the cast, as the contact point is requested through this flag.
    result.ComputeContactPoint = true;
    const LineSegmentClass hit({-3.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    ASSERT_TRUE(Collision_Ray_AABox(hit, box, result));
    EXPECT_FLOAT_EQ(result.Fraction, 0.5f);
    EXPECT_EQ(result.Normal, Vector3(-1.0f, 0.0f, 0.0f));
    EXPECT_EQ(result.ContactPoint, Vector3(-1.0f, 0.0f, 0.0f));
    // A farther hit does not replace a nearer one.
    EXPECT_FALSE(Collision_Ray_AABox(LineSegmentClass({-5.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}), box, result));
    // A new result keeps the 0.5 stored above from limiting this cast. The segment starts at the
    // box's centre, which is reported as a hit with StartBad set.
    CollisionResult inside;
    EXPECT_TRUE(Collision_Ray_AABox(LineSegmentClass({0.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}), box, inside));
    EXPECT_TRUE(inside.StartBad);

    // Rotated box: the same hit, normal back in world space.
    Matrix3D turn;
    turn.Rotate_Z(std::numbers::pi_v<float> / 2.0f);
    // The quarter turn puts the half size of 2 along world x, so the near face is at x = -2. The
    // segment reaches it after 1 of 4 units, a fraction of 0.25. The tolerances below absorb
    // rounding in the rotation.
    OrientedBoxClass oriented({0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 1.0f}, turn.Get_Rotation());
    CollisionResult orientedResult;
    ASSERT_TRUE(Collision_Ray_OBBox(hit, oriented, orientedResult));
    EXPECT_NEAR(orientedResult.Fraction, 0.25f, 1e-6f); // the long side now lies along x
    EXPECT_NEAR(orientedResult.Normal.X, -1.0f, 1e-6f);

    EXPECT_EQ(Collision_Test_AABox_Segment(box.Center, box.Extent, LineSegmentClass({0, 0, 0}, {0.5f, 0, 0})), 2);
    EXPECT_EQ(Collision_Test_AABox_Segment(box.Center, box.Extent, hit), 8);
    // At y = 2 the segment passes above the box, whose top is at y = 1.
    EXPECT_EQ(Collision_Test_AABox_Segment(box.Center, box.Extent, LineSegmentClass({-3, 2, 0}, {3, 2, 0})), 1);

    // Triangle hits need a strictly smaller fraction than the current one.
    TriClass triangle;
    triangle.V[0].Set(0.0f, 0.0f, 0.0f);
    triangle.V[1].Set(2.0f, 0.0f, 0.0f);
    triangle.V[2].Set(0.0f, 2.0f, 0.0f);
    // The normal depends on the corners, so they are set first. Their order gives the cross
    // product (2,0,0) x (0,2,0) = (0,0,4), which points along +z at unit length.
    triangle.N = triangleNormal(triangle.V[0], triangle.V[1], triangle.V[2]);
    EXPECT_EQ(triangle.N, Vector3(0.0f, 0.0f, 1.0f));
    const LineSegmentClass down({0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, -1.0f});
    CollisionResult triangleResult;
    ASSERT_TRUE(down.Intersect_Triangle(triangle, triangleResult));
    EXPECT_FLOAT_EQ(triangleResult.Fraction, 0.5f);
    EXPECT_FALSE(down.Intersect_Triangle(triangle, triangleResult)); // same fraction: not nearer
    // Both casts below fail on geometry alone, since this result holds no earlier hit. The first
    // crosses the plane at (3, 3), outside the triangle, and the second stays at z = 1 and never
    // reaches the plane.
    CollisionResult miss;
    EXPECT_FALSE(LineSegmentClass({3.0f, 3.0f, 1.0f}, {3.0f, 3.0f, -1.0f}).Intersect_Triangle(triangle, miss));
    EXPECT_FALSE(LineSegmentClass({0.5f, 0.5f, 1.0f}, {1.5f, 0.5f, 1.0f}).Intersect_Triangle(triangle, miss));

    float fraction = 0.0f;
    // Height falls from 1 to -3, so the plane at 0 is met after 1 of 4 units. The next segment
    // runs parallel to the plane and has no crossing.
    EXPECT_TRUE(intersectPlaneSegment({0, 0, 1}, 0.0f, {0, 0, 1}, {0, 0, -3}, fraction));
    EXPECT_FLOAT_EQ(fraction, 0.25f);
    EXPECT_FALSE(intersectPlaneSegment({0, 0, 1}, 0.0f, {0, 0, 1}, {1, 0, 1}, fraction));
}

TEST(CollisionTest, LinesBoxesAndSpheres)
{
    const LineSegmentClass a({0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f});
    const LineSegmentClass b({2.0f, -1.0f, 0.0f}, {2.0f, 1.0f, 0.0f});
    Vector3 onA;
    float fractionA = 0.0f, fractionB = 0.0f;
    // Outputs that are not wanted may be passed as null.
    ASSERT_TRUE(a.Closest_Points(b, &onA, &fractionA, nullptr, &fractionB));
    EXPECT_EQ(onA, Vector3(2.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(fractionA, 0.5f);
    EXPECT_FLOAT_EQ(fractionB, 0.5f);
    // Parallel lines have no single closest pair, so the call reports failure.
    EXPECT_FALSE(a.Closest_Points(LineSegmentClass({0, 1, 0}, {1, 1, 0}), nullptr, nullptr, nullptr, nullptr));
    // The projection falls at x = -3, before the start of the segment, and is clamped to the start
    // point.
    EXPECT_EQ(a.Nearest_Point({-3.0f, 1.0f, 0.0f}), Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(a.Nearest_Point({1.0f, 5.0f, 0.0f}), Vector3(1.0f, 0.0f, 0.0f));
    const LineSegmentClass point({1, 1, 1}, {1, 1, 1});
    EXPECT_EQ(point.Get_Dir(), Vector3()); // zero length keeps the difference

    const AxisBoxClass box({0, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(Collision_Overlap_AABox_AABox(box, AxisBoxClass({2, 0, 0}, {1, 1, 1}))); // touching
    EXPECT_FALSE(Collision_Overlap_AABox_AABox(box, AxisBoxClass({2.1f, 0, 0}, {1, 1, 1})));
    Matrix3D turn;
    turn.Rotate_Z(std::numbers::pi_v<float> / 4.0f);
    const OrientedBoxClass diamond({2.3f, 0, 0}, {1, 1, 1}, turn.Get_Rotation()); // corner reaches x = 0.886
    EXPECT_TRUE(Collision_Overlap_AABox_OBBox(box, diamond));
    EXPECT_TRUE(Collision_Overlap_OBBox_AABox(diamond, box));
    // The turned box reaches sqrt(2), about 1.414, towards the other one. From 2.5 that ends at x
    // = 1.086, just short of the face at 1.
    const OrientedBoxClass far({2.5f, 0, 0}, {1, 1, 1}, turn.Get_Rotation());
    EXPECT_FALSE(Collision_Overlap_OBBox_AABox(far, box));
    EXPECT_TRUE(Collision_Overlap_OBBox_OBBox(diamond, far));

    CollisionResult sweep;
    // Two half sizes of 1 touch when the centres are 2 apart, so the moving box stops at x = -2
    // after 3 of its 6 units.
    ASSERT_TRUE(Collision_Sweep_AABox_AABox(AxisBoxClass({-5, 0, 0}, {1, 1, 1}), {6, 0, 0}, box, sweep));
    EXPECT_FLOAT_EQ(sweep.Fraction, 0.5f);
    EXPECT_EQ(sweep.Normal, Vector3(-1, 0, 0));
    CollisionResult startInside;
    EXPECT_TRUE(Collision_Sweep_AABox_AABox(box, {1, 0, 0}, box, startInside));
    EXPECT_TRUE(startInside.StartBad);
    EXPECT_EQ(startInside.Fraction, 0.0f);

    const Vector3 points[] = {{-1, 0, 0}, {1, 0, 0}, {0, 0.5f, 0}, {0, 0, 3}};
    // Only containment is checked, with a little room for rounding; the sphere need not be the
    // smallest one.
    const SphereClass sphere = boundingSphereOfPoints(points, 4);
    for (const Vector3& p : points) {
        EXPECT_LE((p - sphere.Center).Length(), sphere.Radius + 1e-5f);
    }
}
