#pragma once
// Line segments, triangles and the collision result they report into.

#include "BaseLib/Matrix3D.h"
#include "BaseLib/Vector3.h"

// Outcome of a collision query; a query only replaces a hit that is nearer than the current one.
struct CollisionResult {
    bool StartBad = false; // the moving volume or segment started inside the other
    float Fraction = 1.0f; // fraction of the move or segment at the hit, 0..1
    Vector3 Normal;        // surface normal at the hit
    int SurfaceType = 0;
    bool ComputeContactPoint = false; // ask for ContactPoint
    Vector3 ContactPoint;
};

// Triangle with its plane normal (three corners, normal as given by the owner).
struct TriClass {
    Vector3 N;
    Vector3 V[3];

    // N = normalised (V1 - V0) x (V2 - V0); zero when the corners are degenerate.
    void Compute_Normal();
};

class LineSegmentClass {
public:
    LineSegmentClass() = default;
    LineSegmentClass(const Vector3& p0, const Vector3& p1) { Set(p0, p1); }

    // Keeps both points and derives difference, length and unit direction (the difference itself
    // when the length is 0).
    void Set(const Vector3& p0, const Vector3& p1);
    // Recomputes difference, direction and length from the stored points; returns the length.
    float Recompute();

    const Vector3& Get_P0() const { return P0; }
    const Vector3& Get_P1() const { return P1; }
    const Vector3& Get_DP() const { return DP; }
    const Vector3& Get_Dir() const { return Dir; }
    float Get_Length() const { return Length; }

    // Both end points by the full transform, difference from them, unit direction rotated, length kept.
    static void Transform(LineSegmentClass& out, const LineSegmentClass& segment, const Matrix3D& m);

    // Closest points of the unbounded lines through the start points along the unit directions.
    // False when the lines are parallel (zero cross product). Each fraction is the distance along its
    // line divided by that segment's length; any output pointer may be null.
    bool Closest_Points(const LineSegmentClass& other, Vector3* pointThis, float* fractionThis, Vector3* pointOther,
                        float* fractionOther) const;
    // Point of the segment nearest to `point`, clamped to the ends.
    Vector3 Nearest_Point(const Vector3& point) const;

    // t = -(n . P0 - n . a) / (n . DP). No hit when n . DP is exactly 0, t is outside 0..1, the point
    // lies outside the triangle, or t is not strictly below result.Fraction. A hit stores t, n and,
    // when asked, P0 + t DP.
    bool Intersect_Triangle(const TriClass& triangle, CollisionResult& result) const;
    // Against an axis-aligned box (centre, half extents); same rules as Collision_Ray_AABox.
    bool Intersect_Box(const Vector3& center, const Vector3& extent, CollisionResult& result) const;

private:
    Vector3 P0;
    Vector3 P1;
    Vector3 DP;
    Vector3 Dir;
    float Length = 0.0f;
};
