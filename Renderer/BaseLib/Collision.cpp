/*
 * Answers ray, sweep and overlap questions about boxes, and builds plane, triangle and
 * bounding-sphere values. Rays and sweeps come down to one slab test: an oriented box is handled
 * by moving the segment into its frame, a moving box by growing the static one and tracing the
 * centre. Overlaps with an oriented box go through a separating-axis test. Nothing is kept between
 * calls except what the caller carries in CollisionResult, whose Fraction is both input limit and
 * output; passing the same result to several tests keeps the nearest hit.
 */
#include "Renderer/BaseLib/Collision.h"

#include <cmath>
#include <utility>

bool intersectPlaneSegment(const Vector3& normal, float distance, const Vector3& start, const Vector3& end,
                           float& fraction)
{
    const float denominator = Vector3::Dot_Product(normal, end - start);
    // Also true for a segment lying in the plane, which counts as no hit. `fraction` is left
    // untouched here, but is written below even when the answer is false.
    if (denominator == 0.0f) {
        return false;
    }
    // With normal (0,0,1), distance 5 and a segment from z = 2 to z = 8, this is (5 - 2) / 6 =
    // 0.5.
    fraction = (distance - Vector3::Dot_Product(normal, start)) / denominator;
    return fraction >= 0.0f && fraction <= 1.0f;
}

Vector3 triangleNormal(const Vector3& p1, const Vector3& p2, const Vector3& p3)
{
    // The winding sets the side: (0,0,0), (1,0,0), (0,1,0) gives +z, and swapping two points flips
    // it.
    Vector3 n = Vector3::Cross_Product(p2 - p1, p3 - p1);
    n.Normalize();
    return n;
}

// Two passes: a seed sphere from the widest axis pair, then growth for each point outside it. The
// result encloses the points but need not be the smallest such sphere, and it can depend on their
// order.
SphereClass boundingSphereOfPoints(const Vector3* points, int count)
{
    if (count <= 0) {
        return {};
    }
    // Extreme points along each axis; the pair farthest apart seeds the sphere.
    int minIndex[3] = {0, 0, 0};
    int maxIndex[3] = {0, 0, 0};
    for (int i = 1; i < count; ++i) {
        for (int axis = 0; axis < 3; ++axis) {
            if (points[i][axis] < points[minIndex[axis]][axis]) minIndex[axis] = i;
            if (points[i][axis] > points[maxIndex[axis]][axis]) maxIndex[axis] = i;
        }
    }
    int best = 0;
    // Below any squared length, so the first axis is always taken. When all points coincide this
    // becomes 0 and the radius is 0, not the root of a negative number.
    float bestDistance2 = -1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float d2 = (points[maxIndex[axis]] - points[minIndex[axis]]).Length2();
        if (d2 > bestDistance2) {
            bestDistance2 = d2;
            best = axis;
        }
    }
    Vector3 center = (points[minIndex[best]] + points[maxIndex[best]]) * 0.5f;
    float radius = std::sqrt(bestDistance2) * 0.5f;
    for (int i = 0; i < count; ++i) {
        const float distance = (points[i] - center).Length();
        if (distance > radius) {
            // The new sphere spans from the far side of the old one to the point, so it still
            // holds all earlier points. With centre (2,0,0), radius 2 and point (2,3,0), the
            // distance is 3, the radius becomes 2.5 and the centre (2,0.5,0). The distance exceeds
            // a radius of at least 0, so the division is never by zero.
            const float newRadius = (radius + distance) * 0.5f;
            // Move toward the point so the far side of the old sphere stays in place.
            center += (points[i] - center) * ((newRadius - radius) / distance);
            radius = newRadius;
        }
    }
    return {center, radius};
}

namespace {

// The faces count as inside.
bool insideBox(const Vector3& p, const Vector3& center, const Vector3& extent)
{
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(p[axis] - center[axis]) > extent[axis]) {
            return false;
        }
    }
    return true;
}

// Slab test of start + t delta, t in 0..1, against the box. On a hit gives the entry fraction and
// the outward normal of the entry face.
bool slabEntry(const Vector3& start, const Vector3& delta, const Vector3& center, const Vector3& extent,
               float& entry, Vector3& normal)
{
    float tEnter = 0.0f;
    float tExit = 1.0f;
    int enterAxis = -1;
    for (int axis = 0; axis < 3; ++axis) {
        const float lo = center[axis] - extent[axis];
        const float hi = center[axis] + extent[axis];
        // No movement along this axis: the division below would be by zero, so the start alone
        // decides whether the slab can be met.
        if (delta[axis] == 0.0f) {
            if (start[axis] < lo || start[axis] > hi) {
                return false;
            }
            continue;
        }
        // Fractions at which the line crosses the two faces. From x = -3 with delta 4 against a
        // box from -1 to 1, they are 0.5 and 1: entry at 0.5 with normal -x. A negative delta
        // meets `hi` first, hence the swap.
        float t0 = (lo - start[axis]) / delta[axis];
        float t1 = (hi - start[axis]) / delta[axis];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        // Strictly greater, so a face at or behind the start never becomes the entry face, and
        // when two axes tie the lower one gives the normal.
        if (t0 > tEnter) {
            tEnter = t0;
            enterAxis = axis;
        }
        if (t1 < tExit) {
            tExit = t1;
        }
        // Equality passes: a segment that only grazes an edge or corner is a hit. Starting tExit
        // at 1 makes a box beyond the segment's end fail here.
        if (tEnter > tExit) {
            return false;
        }
    }
    if (enterAxis < 0) {
        return false;  // starts inside: no entry face
    }
    entry = tEnter;
    normal = Vector3();
    normal[enterAxis] = delta[enterAxis] > 0.0f ? -1.0f : 1.0f;
    return true;
}

bool rayBoxLocal(const Vector3& start, const Vector3& delta, const Vector3& center, const Vector3& extent,
                 CollisionResult& result, const Matrix3x3* toWorld, const Vector3& worldStart,
                 const Vector3& worldDelta)
{
    // Only StartBad is set; Fraction, Normal and ContactPoint keep their values, so callers must
    // look at StartBad before using them.
    if (insideBox(start, center, extent)) {
        result.StartBad = true;
        return true;
    }
    float fraction = 0.0f;
    Vector3 normal;
    // An equal fraction keeps the earlier hit.
    if (!slabEntry(start, delta, center, extent, fraction, normal) || !(fraction < result.Fraction)) {
        return false;
    }
    result.Fraction = fraction;
    result.Normal = toWorld != nullptr ? (*toWorld) * normal : normal;
    if (result.ComputeContactPoint) {
        // The fraction is the same in the box's frame and in the world, so the world segment gives
        // the contact point without transforming back.
        result.ContactPoint = worldStart + worldDelta * fraction;
    }
    return true;
}

// Separating-axis test of two oriented boxes (basis rows = rotation, so the box axes are columns).
bool orientedOverlap(const Vector3& ca, const Matrix3x3& ra, const Vector3& ea, const Vector3& cb,
                     const Matrix3x3& rb, const Vector3& eb)
{
    Vector3 axesA[3];
    Vector3 axesB[3];
    for (int i = 0; i < 3; ++i) {
        axesA[i].Set(ra[0][i], ra[1][i], ra[2][i]);
        axesB[i].Set(rb[0][i], rb[1][i], rb[2][i]);
    }
    const Vector3 offset = cb - ca;
    auto separated = [&](const Vector3& axis) {
        // The cross product of parallel edges is close to zero, and its direction would be mostly
        // rounding error.
        if (axis.Length2() < 1e-12f) {
            return false;  // parallel edges: covered by the face axes
        }
        float radiusA = 0.0f;
        float radiusB = 0.0f;
        for (int i = 0; i < 3; ++i) {
            radiusA += ea[i] * std::fabs(Vector3::Dot_Product(axesA[i], axis));
            radiusB += eb[i] * std::fabs(Vector3::Dot_Product(axesB[i], axis));
        }
        // The axis need not be unit length, as both sides scale with it. Boxes of extent 1 with
        // centres 3 apart along x give 3 > 1 + 1, so they are separated; at 2 apart they touch and
        // count as overlapping.
        return std::fabs(Vector3::Dot_Product(offset, axis)) > radiusA + radiusB;
    };
    for (int i = 0; i < 3; ++i) {
        if (separated(axesA[i]) || separated(axesB[i])) {
            return false;
        }
    }
    // Two boxes can pass edge to edge with no face axis separating them, so the nine edge pairs
    // are needed before answering true.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (separated(Vector3::Cross_Product(axesA[i], axesB[j]))) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

bool Collision_Ray_AABox(const LineSegmentClass& segment, const AxisBoxClass& box, CollisionResult& result)
{
    return rayBoxLocal(segment.Get_P0(), segment.Get_DP(), box.Center, box.Extent, result, nullptr,
                       segment.Get_P0(), segment.Get_DP());
}

bool Collision_Ray_OBBox(const LineSegmentClass& segment, const OrientedBoxClass& box, CollisionResult& result)
{
    // Into the box's frame: local = Basis^T (p - centre).
    const Matrix3x3 toLocal = box.Basis.Transpose();
    // The centre is subtracted from the point only; the delta is a direction and is just rotated.
    // The box then sits at the origin of its own frame.
    const Vector3 start = toLocal * (segment.Get_P0() - box.Center);
    const Vector3 delta = toLocal * segment.Get_DP();
    return rayBoxLocal(start, delta, Vector3(), box.Extent, result, &box.Basis, segment.Get_P0(), segment.Get_DP());
}

int Collision_Test_AABox_Segment(const Vector3& center, const Vector3& extent, const LineSegmentClass& segment)
{
    const bool startInside = insideBox(segment.Get_P0(), center, extent);
    const bool endInside = insideBox(segment.Get_P1(), center, extent);
    if (startInside && endInside) {
        return 2;
    }
    if (startInside || endInside) {
        return 8;
    }
    float entry = 0.0f;
    Vector3 normal;
    // Both ends are outside here, so a false answer can only mean a miss, not a start inside. A
    // zero-length segment outside the box gives 1.
    return slabEntry(segment.Get_P0(), segment.Get_DP(), center, extent, entry, normal) ? 8 : 1;
}

bool Collision_Overlap_AABox_AABox(const AxisBoxClass& a, const AxisBoxClass& b)
{
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(a.Center[axis] - b.Center[axis]) > a.Extent[axis] + b.Extent[axis]) {
            return false;
        }
    }
    return true;
}

bool Collision_Overlap_AABox_OBBox(const AxisBoxClass& a, const OrientedBoxClass& b)
{
    // Relies on a default-constructed Matrix3x3 being the identity, which makes the first box's
    // axes the world axes.
    return orientedOverlap(a.Center, Matrix3x3(), a.Extent, b.Center, b.Basis, b.Extent);
}

bool Collision_Overlap_OBBox_AABox(const OrientedBoxClass& a, const AxisBoxClass& b)
{
    return Collision_Overlap_AABox_OBBox(b, a);
}

bool Collision_Overlap_OBBox_OBBox(const OrientedBoxClass& a, const OrientedBoxClass& b)
{
    return orientedOverlap(a.Center, a.Basis, a.Extent, b.Center, b.Basis, b.Extent);
}

bool Collision_Sweep_AABox_AABox(const AxisBoxClass& box, const Vector3& move, const AxisBoxClass& other,
                                 CollisionResult& result)
{
    // Has to come before the slab test, which reports no entry for a start inside the grown box.
    // Boxes that merely touch also end here, whichever way the move points.
    if (Collision_Overlap_AABox_AABox(box, other)) {
        result.StartBad = true;
        result.Fraction = 0.0f;
        return true;
    }
    // The moving centre against the static box grown by the moving box's extent.
    float fraction = 0.0f;
    Vector3 normal;
    // A box of extent 1 at x = 0 moving 10 toward one of extent 1 at x = 6 traces its centre
    // against extent 2: the near face is at 4, so the fraction is 0.4, where the leading face
    // reaches x = 5.
    if (!slabEntry(box.Center, move, other.Center, other.Extent + box.Extent, fraction, normal) ||
        !(fraction < result.Fraction)) {
        return false;
    }
    result.Fraction = fraction;
    result.Normal = normal;
    return true;
}
