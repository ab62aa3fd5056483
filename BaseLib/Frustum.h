#pragma once
// View frustum: six planes with outward normals and the eight corner points, for culling.

#include "BaseLib/Matrix3D.h"
#include "BaseLib/Vector2.h"
#include "BaseLib/Vector3.h"

// Plane N . p = D; with an outward normal, N . p - D > 0 is outside.
class PlaneClass {
public:
    Vector3 N{0.0f, 0.0f, 1.0f};
    float D = 0.0f;

    PlaneClass() = default;
    PlaneClass(const Vector3& normal, float distance) : N(normal), D(distance) {}
    // Plane through three points, normal (b - a) x (c - a) normalised.
    PlaneClass(const Vector3& a, const Vector3& b, const Vector3& c);

    float Distance_To(const Vector3& p) const { return Vector3::Dot_Product(N, p) - D; }

    // t = (D - N . p0) / (N . (p1 - p0)). False when the denominator is exactly 0 (t untouched);
    // otherwise t is written and the answer is whether it lies within 0..1.
    bool Intersect_Segment(const Vector3& p0, const Vector3& p1, float& t) const;
    // The same crossing for the segment from A to B (the clipper's name).
    bool Compute_Segment_Intersection(const Vector3& a, const Vector3& b, float& t) const
    {
        return Intersect_Segment(a, b, t);
    }
};

// Results of the frustum tests.
enum FrustumTestResult {
    FRUSTUM_OUTSIDE = 1,
    FRUSTUM_INSIDE = 2,
    FRUSTUM_OVERLAP = 8,
};

class FrustumClass {
public:
    enum { NEAR_PLANE = 0, FAR_PLANE, LEFT_PLANE, RIGHT_PLANE, BOTTOM_PLANE, TOP_PLANE, PLANE_COUNT };

    PlaneClass Planes[PLANE_COUNT];
    // Corner i: near (i < 4) or far, x at the view-plane max when bit 0 is set, y when bit 1 is set.
    Vector3 Corners[8];

    // `camera` is the camera's world transform (it looks along its local -Z). The view plane spans
    // `viewPlaneMin` .. `viewPlaneMax` at distance 1. `zNear` and `zFar` are negative distances along
    // the view direction; both positive are negated first.
    void Init(const Matrix3D& camera, const Vector2& viewPlaneMin, const Vector2& viewPlaneMax, float zNear,
              float zFar);
};

// Axis-aligned box (centre, half extents) against the frustum: 1 outside one of the planes,
// 2 inside all, 8 overlapping.
int testBoxAgainstFrustum(const FrustumClass& frustum, const Vector3& center, const Vector3& extent);
// Sphere against the frustum, same answers.
int testSphereAgainstFrustum(const FrustumClass& frustum, const Vector3& center, float radius);
// Point against the frustum: 1 when more than 1e-6 outside any plane, 2 when more than 1e-6 inside
// all of them, 8 otherwise (on a plane).
int Frustum_Test_Point(const FrustumClass& frustum, float x, float y, float z);
