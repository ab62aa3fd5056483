/*
 * Builds a view frustum as eight world-space corners and six planes, then classifies boxes,
 * spheres and points against it. The tests read only the planes and rely on their normals pointing
 * outward, which Init arranges. Boxes and spheres share one loop and differ only in the radius
 * they present to each plane, while points have a loop of their own with a small tolerance.
 */
#include "BaseLib/Frustum.h"

#include <cmath>

PlaneClass::PlaneClass(const Vector3& a, const Vector3& b, const Vector3& c)
{
    N = Vector3::Cross_Product(b - a, c - a);
    N.Normalize();
    D = Vector3::Dot_Product(N, a);
}

void FrustumClass::Init(const Matrix3D& camera, const Vector2& viewPlaneMin, const Vector2& viewPlaneMax, float zNear,
                        float zFar)
{
    if (zNear > 0.0f && zFar > 0.0f) {
        zNear = -zNear;
        zFar = -zFar;
    }
    for (int i = 0; i < 8; ++i) {
        const float z = i < 4 ? zNear : zFar;
        const float x = (i & 1) ? viewPlaneMax.X : viewPlaneMin.X;
        const float y = (i & 2) ? viewPlaneMax.Y : viewPlaneMin.Y;
        // z is negative by now, so -z is the depth that scales the window at distance 1: x = 0.5
        // at z = -10 lands at 5.
        Corners[i] = camera.Transform_Vector({x * -z, y * -z, z});
    }
    const Vector3* c = Corners;
    Planes[NEAR_PLANE] = PlaneClass(c[0], c[1], c[2]);
    Planes[FAR_PLANE] = PlaneClass(c[4], c[5], c[6]);
    Planes[LEFT_PLANE] = PlaneClass(c[0], c[2], c[4]);
    Planes[RIGHT_PLANE] = PlaneClass(c[1], c[3], c[5]);
    Planes[BOTTOM_PLANE] = PlaneClass(c[0], c[1], c[4]);
    Planes[TOP_PLANE] = PlaneClass(c[2], c[3], c[6]);

    // Point every normal away from the frustum's centre, whatever the winding above.
    Vector3 centre;
    for (const Vector3& corner : Corners) {
        centre += corner;
    }
    centre *= 1.0f / 8.0f;
    for (PlaneClass& plane : Planes) {
        // A positive distance means the normal faces inward. N and D change sign together so the
        // plane itself stays put: (0, 0, 1) with D = -5 becomes (0, 0, -1) with D = 5.
        if (plane.Distance_To(centre) > 0.0f) {
            plane.N = -plane.N;
            plane.D = -plane.D;
        }
    }
}

namespace {

// Classifies a volume of "radius" r(plane) around `center`.
template <typename RadiusFn>
int classify(const FrustumClass& frustum, const Vector3& center, RadiusFn radiusFor)
{
    bool overlapping = false;
    for (const PlaneClass& plane : frustum.Planes) {
        const float distance = plane.Distance_To(center);
        const float radius = radiusFor(plane);
        // One plane with the volume wholly beyond it settles the answer. A volume that misses the
        // frustum near an edge without being beyond a single plane is reported as overlapping.
        if (distance > radius) {
            return FRUSTUM_OUTSIDE;
        }
        if (distance > -radius) {
            overlapping = true;
        }
    }
    return overlapping ? FRUSTUM_OVERLAP : FRUSTUM_INSIDE;
}

} // namespace

int testBoxAgainstFrustum(const FrustumClass& frustum, const Vector3& center, const Vector3& extent)
{
    return classify(frustum, center, [&](const PlaneClass& plane) {
        // Half the box's width along the normal: N = (0.6, 0.8, 0) and extent (1, 2, 3) give 0.6 +
        // 1.6 = 2.2.
        return std::fabs(plane.N.X) * extent.X + std::fabs(plane.N.Y) * extent.Y + std::fabs(plane.N.Z) * extent.Z;
    });
}

int testSphereAgainstFrustum(const FrustumClass& frustum, const Vector3& center, float radius)
{
    return classify(frustum, center, [radius](const PlaneClass&) { return radius; });
}

int Frustum_Test_Point(const FrustumClass& frustum, float x, float y, float z)
{
    constexpr float EPSILON = 1e-6f;
    const Vector3 p(x, y, z);
    bool inside = true;
    for (const PlaneClass& plane : frustum.Planes) {
        const float distance = plane.Distance_To(p);
        if (distance > EPSILON) {
            return FRUSTUM_OUTSIDE;
        }
        // No early return here, because a later plane can still put the point outside.
        if (distance >= -EPSILON) {
            inside = false;
        }
    }
    return inside ? FRUSTUM_INSIDE : FRUSTUM_OVERLAP;
}
