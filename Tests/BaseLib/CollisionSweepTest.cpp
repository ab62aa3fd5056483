#include "BaseLib/Collision.h"
#include "Tests/BaseLib/VectorExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using Tests::PI;
const float ROOT2 = std::sqrt(2.0f);

// Floor triangle in the plane z = 0 around the origin.
TriClass floorTriangle()
{
    TriClass triangle;
    triangle.V[0].Set(-10.0f, -10.0f, 0.0f);
    triangle.V[1].Set(10.0f, -10.0f, 0.0f);
    triangle.V[2].Set(0.0f, 10.0f, 0.0f);
    triangle.N.Set(0.0f, 0.0f, 1.0f);
    return triangle;
}

TriClass makeTriangle(const Vector3& a, const Vector3& b, const Vector3& c)
{
    TriClass triangle;
    triangle.V[0] = a;
    triangle.V[1] = b;
    triangle.V[2] = c;
    triangle.N = triangleNormal(a, b, c);
    return triangle;
}

Matrix3x3 rotation(float aboutX, float aboutY, float aboutZ)
{
    Matrix3D m;
    m.Rotate_Z(aboutZ);
    m.Rotate_Y(aboutY);
    m.Rotate_X(aboutX);
    return m.Get_Rotation();
}

using Tests::expectNear;

} // namespace

TEST(CollisionSweepTest, AxisBoxAgainstTriangle)
{
    // Unit half-extent box against the floor; fractions worked out by hand.
    const struct {
        const char* name;
        Vector3 center;
        Vector3 move;
        bool changed;
        bool startBad;
        float fraction;
        Vector3 normal;
    } cases[] = {
        {"falls onto the floor", {0, 0, 5}, {0, 0, -8}, true, false, 0.5f, {0, 0, 1}},
        {"slanting fall", {0, 0, 5}, {4, 0, -8}, true, false, 0.5f, {0, 0, 1}},
        {"from below: back face", {0, 0, -5}, {0, 0, 8}, true, false, 0.5f, {0, 0, -1}},
        {"touching, pushed in", {0, 0, 1}, {0, 0, -1}, true, false, 0.0f, {0, 0, 1}},
        {"beside the triangle", {30, 0, 5}, {0, 0, -8}, false, false, 1.0f, {}},
        {"stops short", {0, 0, 5}, {0, 0, -2}, false, false, 1.0f, {}},
        {"reaches it only at the end", {0, 0, 5}, {0, 0, -4}, false, false, 1.0f, {}},
        {"touching, moving away", {0, 0, 1}, {0, 0, 5}, false, false, 1.0f, {}},
        {"touching, sliding along", {0, 0, 1}, {3, 0, 0}, false, false, 1.0f, {}},
        {"penetrating at the start", {0, 0, 0.5f}, {0, 0, 3}, true, true, 0.0f, {0, 0, 1}},
        {"penetrating, standing still", {5, -5, 0}, {0, 0, 0}, true, true, 0.0f, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        CollisionResult result;
        result.ComputeContactPoint = true;
        result.ContactPoint.Set(7, 7, 7);
        EXPECT_EQ(Collision_Sweep_AABox_Triangle(AxisBoxClass(c.center, {1, 1, 1}), c.move, floorTriangle(), result),
                  c.changed)
            << c.name;
        EXPECT_EQ(result.StartBad, c.startBad) << c.name;
        EXPECT_NEAR(result.Fraction, c.fraction, 1e-6f) << c.name;
        EXPECT_EQ(result.Normal, c.normal) << c.name;
        EXPECT_EQ(result.ContactPoint, Vector3(7, 7, 7)) << c.name; // never written by the axis-aligned sweep
    }
}

TEST(CollisionSweepTest, TriangleSweepsAcceptEqualFractionsAndBreakNormalTies)
{
    const AxisBoxClass box({0, 0, 5}, {1, 1, 1});
    const Vector3 down(0, 0, -8);
    const Vector3 slant(4, 0, -8);
    // The hit is at 0.5 with normal (0, 0, 1) in every case.
    const struct {
        const char* name;
        Vector3 move;
        float oldFraction;
        Vector3 oldNormal;
        bool changed;
        Vector3 normal;
    } cases[] = {
        {"later than the current hit", down, 0.4f, {1, 0, 0}, false, {1, 0, 0}},
        {"equal fraction is taken", down, 0.5f, {0, 0, 1}, true, {0, 0, 1}},
        {"clearly nearer: new normal", slant, 0.6f, {-0.6f, 0, 0.8f}, true, {0, 0, 1}},
        {"near tie, new face opposes the move more", down, 0.50005f, {0, 0.6f, 0.8f}, true, {0, 0, 1}},
        {"near tie, old face opposes the move more", slant, 0.50005f, {-0.6f, 0, 0.8f}, true, {-0.6f, 0, 0.8f}},
    };
    for (const auto& c : cases) {
        CollisionResult result;
        result.Fraction = c.oldFraction;
        result.Normal = c.oldNormal;
        EXPECT_EQ(Collision_Sweep_AABox_Triangle(box, c.move, floorTriangle(), result), c.changed) << c.name;
        EXPECT_FLOAT_EQ(result.Fraction, c.changed ? 0.5f : c.oldFraction) << c.name;
        EXPECT_EQ(result.Normal, c.normal) << c.name;
    }
}

TEST(CollisionSweepTest, OrientedBoxAgainstTriangleGivesContactPoints)
{
    // Turned about z: still a flat bottom, which lands with its centre under the box.
    {
        CollisionResult result;
        result.ComputeContactPoint = true;
        const OrientedBoxClass box({1, 2, 5}, {1, 1, 1}, rotation(0, 0, PI / 4));
        ASSERT_TRUE(Collision_Sweep_OBBox_Triangle(box, {0, 0, -8}, floorTriangle(), result));
        EXPECT_NEAR(result.Fraction, 0.5f, 1e-6f);
        expectNear(result.Normal, {0, 0, 1});
        expectNear(result.ContactPoint, {1, 2, 0});
    }
    // Turned 45 degrees about x: an edge along x is lowest, sqrt 2 below the centre.
    {
        CollisionResult result;
        result.ComputeContactPoint = true;
        const OrientedBoxClass box({1, 2, 5}, {1, 1, 1}, rotation(PI / 4, 0, 0));
        ASSERT_TRUE(Collision_Sweep_OBBox_Triangle(box, {0, 0, -8}, floorTriangle(), result));
        EXPECT_NEAR(result.Fraction, (5.0f - ROOT2) / 8.0f, 1e-6f);
        expectNear(result.ContactPoint, {1, 2, 0});
    }
    // Edge against edge: a vertical box edge (box turned about z) runs into the triangle's rim
    // x = 0; only the cross product of the two edges separates them until then.
    {
        CollisionResult result;
        result.ComputeContactPoint = true;
        const TriClass triangle = makeTriangle({0, -10, 0}, {0, 10, 0}, {-10, 0, 0});
        const OrientedBoxClass box({5, 0, 0}, {1, 1, 1}, rotation(0, 0, PI / 4));
        ASSERT_TRUE(Collision_Sweep_OBBox_Triangle(box, {-8, 0, 0}, triangle, result));
        EXPECT_FALSE(result.StartBad);
        EXPECT_NEAR(result.Fraction, (5.0f - ROOT2) / 8.0f, 1e-6f);
        expectNear(result.Normal, {1, 0, 0});
        expectNear(result.ContactPoint, {0, 0, 0});
    }
    // Started inside: triangle normal, no contact point.
    {
        CollisionResult result;
        result.ComputeContactPoint = true;
        const OrientedBoxClass box({0, 0, 0.5f}, {1, 1, 1}, rotation(0.3f, 0.2f, 0.1f));
        ASSERT_TRUE(Collision_Sweep_OBBox_Triangle(box, {0, 0, 1}, floorTriangle(), result));
        EXPECT_TRUE(result.StartBad);
        EXPECT_EQ(result.Fraction, 0.0f);
        EXPECT_EQ(result.Normal, Vector3(0, 0, 1));
        EXPECT_EQ(result.ContactPoint, Vector3());
    }
}

TEST(CollisionSweepTest, OrientedBoxOverlapsTriangleBySeparatingAxes)
{
    const TriClass corner = makeTriangle({0, 0, 0}, {4, 0, 0}, {0, 4, 0}); // hypotenuse x + y = 4
    const Matrix3x3 none;
    const Matrix3x3 diamond = rotation(0, 0, PI / 4);
    const struct {
        const char* name;
        Vector3 center;
        Vector3 extent;
        Matrix3x3 basis;
        TriClass triangle;
        bool overlap;
    } cases[] = {
        {"above the plane", {1, 1, 2}, {1, 1, 1}, none, corner, false},
        {"resting on the plane", {1, 1, 1}, {1, 1, 1}, none, corner, true},
        {"through the plane", {1, 1, 0.5f}, {1, 1, 1}, none, corner, true},
        {"past a box face", {5.5f, 1, 0}, {1, 1, 1}, none, corner, false},
        // Only the in-plane normal of the hypotenuse (box z crossed with that edge) separates these.
        {"past the hypotenuse", {2.9f, 2.9f, 0}, {0.5f, 0.5f, 0.5f}, none, corner, false},
        {"over the hypotenuse", {2.4f, 2.4f, 0}, {0.5f, 0.5f, 0.5f}, none, corner, true},
        // The box's bounds overlap the triangle; only the turned box face separates them.
        {"past a turned face",
         {0, 0, 0},
         {1, 1, 1},
         diamond,
         makeTriangle({1.2f, 0.5f, 0}, {3, 0.5f, 0}, {3, 3, 0}),
         false},
        {"turned box corner inside",
         {0, 0, 0},
         {1, 1, 1},
         diamond,
         makeTriangle({1, -0.5f, 0}, {3, -0.5f, 0}, {3, 3, 0}),
         true},
        {"degenerate triangle (a segment) through the box",
         {0, 0, 0},
         {1, 1, 1},
         diamond,
         makeTriangle({-3, 0, 0}, {3, 0, 0}, {0, 0, 0}),
         true},
        {"degenerate triangle beside the box",
         {0, 0, 0},
         {1, 1, 1},
         diamond,
         makeTriangle({-3, 3, 0}, {3, 3, 0}, {0, 3, 0}),
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Collision_Overlap_OBBox_Triangle(OrientedBoxClass(c.center, c.extent, c.basis), c.triangle),
                  c.overlap)
            << c.name;
    }
}

TEST(CollisionSweepTest, BoxesAgainstOrientedBoxes)
{
    // Static diamond: unit box turned 45 degrees about z, corners at x = +-sqrt 2.
    const OrientedBoxClass diamond({0, 0, 0}, {1, 1, 1}, rotation(0, 0, PI / 4));
    const AxisBoxClass unit({0, 0, 0}, {1, 1, 1});
    const Vector3 still;
    const float faceOnCorner = (4.0f - ROOT2) / 8.0f; // flat face x = -4 reaches x = -sqrt 2
    {
        CollisionResult result;
        ASSERT_TRUE(
            Collision_Sweep_AABox_OBBox(AxisBoxClass({-5, 0, 0}, {1, 1, 1}), {8, 0, 0}, diamond, still, result));
        EXPECT_NEAR(result.Fraction, faceOnCorner, 1e-6f);
        expectNear(result.Normal, {-1, 0, 0});
        // Both moving toward each other: only the relative motion counts.
        CollisionResult relative;
        ASSERT_TRUE(
            Collision_Sweep_AABox_OBBox(AxisBoxClass({-5, 0, 0}, {1, 1, 1}), {4, 0, 0}, diamond, {-4, 0, 0}, relative));
        EXPECT_NEAR(relative.Fraction, faceOnCorner, 1e-6f);
        // A hit no nearer than the current one leaves the result alone.
        CollisionResult nearer;
        nearer.Fraction = 0.2f;
        EXPECT_FALSE(
            Collision_Sweep_AABox_OBBox(AxisBoxClass({-5, 0, 0}, {1, 1, 1}), {8, 0, 0}, diamond, still, nearer));
        EXPECT_EQ(nearer.Fraction, 0.2f);
        // Passing beside it.
        CollisionResult miss;
        EXPECT_FALSE(Collision_Sweep_AABox_OBBox(AxisBoxClass({-5, 3, 0}, {1, 1, 1}), {8, 0, 0}, diamond, still, miss));
        EXPECT_EQ(miss.Fraction, 1.0f);
    }
    {
        // The diamond moving into the resting box: its corner meets the face x = -1.
        CollisionResult result;
        const OrientedBoxClass moving({-5, 0, 0}, {1, 1, 1}, rotation(0, 0, PI / 4));
        ASSERT_TRUE(Collision_Sweep_OBBox_AABox(moving, {8, 0, 0}, unit, still, result));
        EXPECT_NEAR(result.Fraction, faceOnCorner, 1e-6f);
        expectNear(result.Normal, {-1, 0, 0});
    }
    {
        // A long box turned a quarter about z (x extent 1 in the world) against the diamond.
        CollisionResult result;
        const OrientedBoxClass moving({-5, 0, 0}, {2, 1, 1}, rotation(0, 0, PI / 2));
        ASSERT_TRUE(Collision_Sweep_OBBox_OBBox(moving, {8, 0, 0}, diamond, still, result));
        EXPECT_NEAR(result.Fraction, faceOnCorner, 1e-6f);
        expectNear(result.Normal, {-1, 0, 0});
        CollisionResult tooShort;
        EXPECT_FALSE(Collision_Sweep_OBBox_OBBox(moving, {2, 0, 0}, diamond, still, tooShort));
    }
    {
        // Overlapping (or touching) at the start.
        CollisionResult inside;
        EXPECT_TRUE(Collision_Sweep_OBBox_OBBox(diamond, {1, 0, 0}, diamond, still, inside));
        EXPECT_TRUE(inside.StartBad);
        EXPECT_EQ(inside.Fraction, 0.0f);
        CollisionResult touching;
        EXPECT_TRUE(Collision_Sweep_OBBox_AABox(OrientedBoxClass({2, 0, 0}, {1, 1, 1}, Matrix3x3()), {1, 0, 0}, unit,
                                                still, touching));
        EXPECT_TRUE(touching.StartBad);
    }
}
