#include "BaseLib/Collision.h"
#include "BaseLib/Frustum.h"

#include <cmath>
#include <utility>

bool intersectPlaneSegment(const Vector3& normal, float distance, const Vector3& start, const Vector3& end,
                           float& fraction)
{
    const float denominator = Vector3::Dot_Product(normal, end - start);
    if (denominator == 0.0f) {
        return false;
    }
    fraction = (distance - Vector3::Dot_Product(normal, start)) / denominator;
    return fraction >= 0.0f && fraction <= 1.0f;
}

Vector3 triangleNormal(const Vector3& p1, const Vector3& p2, const Vector3& p3)
{
    Vector3 n = Vector3::Cross_Product(p2 - p1, p3 - p1);
    n.Normalize();
    return n;
}

void TriClass::Compute_Normal()
{
    N = triangleNormal(V[0], V[1], V[2]);
}

bool PlaneClass::Intersect_Segment(const Vector3& p0, const Vector3& p1, float& t) const
{
    return intersectPlaneSegment(N, D, p0, p1, t);
}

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
            if (points[i][axis] < points[minIndex[axis]][axis])
                minIndex[axis] = i;
            if (points[i][axis] > points[maxIndex[axis]][axis])
                maxIndex[axis] = i;
        }
    }
    int best = 0;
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
            const float newRadius = (radius + distance) * 0.5f;
            // Move toward the point so the far side of the old sphere stays in place.
            center += (points[i] - center) * ((newRadius - radius) / distance);
            radius = newRadius;
        }
    }
    return {center, radius};
}

namespace {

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
bool slabEntry(const Vector3& start, const Vector3& delta, const Vector3& center, const Vector3& extent, float& entry,
               Vector3& normal)
{
    float tEnter = 0.0f;
    float tExit = 1.0f;
    int enterAxis = -1;
    for (int axis = 0; axis < 3; ++axis) {
        const float lo = center[axis] - extent[axis];
        const float hi = center[axis] + extent[axis];
        if (delta[axis] == 0.0f) {
            if (start[axis] < lo || start[axis] > hi) {
                return false;
            }
            continue;
        }
        float t0 = (lo - start[axis]) / delta[axis];
        float t1 = (hi - start[axis]) / delta[axis];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        if (t0 > tEnter) {
            tEnter = t0;
            enterAxis = axis;
        }
        if (t1 < tExit) {
            tExit = t1;
        }
        if (tEnter > tExit) {
            return false;
        }
    }
    if (enterAxis < 0) {
        return false; // starts inside: no entry face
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
    if (insideBox(start, center, extent)) {
        result.StartBad = true;
        return true;
    }
    float fraction = 0.0f;
    Vector3 normal;
    if (!slabEntry(start, delta, center, extent, fraction, normal) || !(fraction < result.Fraction)) {
        return false;
    }
    result.Fraction = fraction;
    result.Normal = toWorld != nullptr ? (*toWorld) * normal : normal;
    if (result.ComputeContactPoint) {
        result.ContactPoint = worldStart + worldDelta * fraction;
    }
    return true;
}

// Separating-axis test of two oriented boxes (basis rows = rotation, so the box axes are columns).
bool orientedOverlap(const Vector3& ca, const Matrix3x3& ra, const Vector3& ea, const Vector3& cb, const Matrix3x3& rb,
                     const Vector3& eb)
{
    Vector3 axesA[3];
    Vector3 axesB[3];
    for (int i = 0; i < 3; ++i) {
        axesA[i].Set(ra[0][i], ra[1][i], ra[2][i]);
        axesB[i].Set(rb[0][i], rb[1][i], rb[2][i]);
    }
    const Vector3 offset = cb - ca;
    auto separated = [&](const Vector3& axis) {
        if (axis.Length2() < 1e-12f) {
            return false; // parallel edges: covered by the face axes
        }
        float radiusA = 0.0f;
        float radiusB = 0.0f;
        for (int i = 0; i < 3; ++i) {
            radiusA += ea[i] * std::fabs(Vector3::Dot_Product(axesA[i], axis));
            radiusB += eb[i] * std::fabs(Vector3::Dot_Product(axesB[i], axis));
        }
        return std::fabs(Vector3::Dot_Product(offset, axis)) > radiusA + radiusB;
    };
    for (int i = 0; i < 3; ++i) {
        if (separated(axesA[i]) || separated(axesB[i])) {
            return false;
        }
    }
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
    return rayBoxLocal(segment.Get_P0(), segment.Get_DP(), box.Center, box.Extent, result, nullptr, segment.Get_P0(),
                       segment.Get_DP());
}

bool Collision_Ray_OBBox(const LineSegmentClass& segment, const OrientedBoxClass& box, CollisionResult& result)
{
    // Into the box's frame: local = Basis^T (p - centre).
    const Matrix3x3 toLocal = box.Basis.Transpose();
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
    if (Collision_Overlap_AABox_AABox(box, other)) {
        result.StartBad = true;
        result.Fraction = 0.0f;
        return true;
    }
    // The moving centre against the static box grown by the moving box's extent.
    float fraction = 0.0f;
    Vector3 normal;
    if (!slabEntry(box.Center, move, other.Center, other.Extent + box.Extent, fraction, normal) ||
        !(fraction < result.Fraction)) {
        return false;
    }
    result.Fraction = fraction;
    result.Normal = normal;
    return true;
}

// ---- Moving boxes against boxes and triangles ------------------------------------------------
//
// Separating-axis tests over time. For a box translating by `move`, the projections onto a fixed
// axis overlap during one interval of the move; the volumes overlap exactly while every candidate
// axis does, so the first contact is the latest entry over the axes, provided it comes before the
// earliest exit. Candidate axes: the face normals of both volumes and the cross products of their
// edge directions.

namespace {

// A box as centre, unit axes (world directions of its local x, y, z) and half extents.
struct BoxShape {
    Vector3 Center;
    Vector3 Axis[3];
    Vector3 Extent;
};

BoxShape shapeOf(const AxisBoxClass& box)
{
    return {box.Center, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}, box.Extent};
}

BoxShape shapeOf(const OrientedBoxClass& box)
{
    // Basis rows map box-local to world, so the local axes are its columns.
    const Matrix3x3& b = box.Basis;
    return {box.Center,
            {{b[0][0], b[1][0], b[2][0]}, {b[0][1], b[1][1], b[2][1]}, {b[0][2], b[1][2], b[2][2]}},
            box.Extent};
}

float projectedRadius(const BoxShape& box, const Vector3& axis)
{
    return box.Extent.X * std::fabs(Vector3::Dot_Product(box.Axis[0], axis)) +
           box.Extent.Y * std::fabs(Vector3::Dot_Product(box.Axis[1], axis)) +
           box.Extent.Z * std::fabs(Vector3::Dot_Product(box.Axis[2], axis));
}

// What a candidate axis is: a face normal of the static volume, a face normal of the moving box, or
// the cross product of moving-box axis I and static edge J.
enum class AxisKind { StaticFace, MovingFace, EdgeEdge };

struct CandidateAxis {
    Vector3 Dir; // unit length
    AxisKind Kind;
    int I;
    int J;
};

// The axes of one sweep; parallel edge pairs (a cross product that is nearly zero relative to the
// lengths of its factors) are left out, the face normals cover them.
class AxisList {
public:
    void Add(const Vector3& axis, float scale2, AxisKind kind, int i, int j)
    {
        const float length2 = axis.Length2();
        if (length2 <= 1e-12f * scale2 || length2 == 0.0f) {
            return;
        }
        Axes[Count++] = {axis / std::sqrt(length2), kind, i, j};
    }
    CandidateAxis Axes[15];
    int Count = 0;
};

struct Interval {
    float Lo;
    float Hi;
};

struct SweepOutcome {
    bool StartInside = false;
    bool Hit = false;
    float Fraction = 0.0f; // time of first contact, 0..1 of the move
    Vector3 Normal;        // unit, from the static volume toward the moving box
    int Axis = -1;         // index of the axis that gave the time of first contact
};

// Sweeps `box` by `move` against a static volume whose projection onto an axis `project` gives.
// The volumes count as inside each other at the start when they overlap strictly on every axis, or
// also when merely touching if `touchingIsInside`. A hit needs the volumes to interpenetrate: a
// graze or a slide along a touching face is not one.
template <typename Projection>
SweepOutcome sweepBox(const BoxShape& box, const Vector3& move, const AxisList& axes, Projection project,
                      bool touchingIsInside)
{
    SweepOutcome outcome;
    bool inside = true;
    bool canHit = true;
    float enter = -HUGE_VALF;
    float exit = HUGE_VALF;
    float enterSign = 0.0f;
    for (int k = 0; k < axes.Count; ++k) {
        const Vector3& axis = axes.Axes[k].Dir;
        const float radius = projectedRadius(box, axis);
        const Interval range = project(axis);
        // The box overlaps the volume on this axis while its projected centre lies in (lo, hi).
        const float lo = range.Lo - radius;
        const float hi = range.Hi + radius;
        const float center = Vector3::Dot_Product(box.Center, axis);
        const bool strictlyIn = center > lo && center < hi;
        if (!(touchingIsInside ? (center >= lo && center <= hi) : strictlyIn)) {
            inside = false;
        }
        const float speed = Vector3::Dot_Product(move, axis);
        if (speed == 0.0f) {
            canHit = canHit && strictlyIn;
            continue;
        }
        float t0 = (lo - center) / speed;
        float t1 = (hi - center) / speed;
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        if (t0 > enter) {
            enter = t0;
            outcome.Axis = k;
            enterSign = speed > 0.0f ? -1.0f : 1.0f; // the contact face opposes the motion
        }
        if (t1 < exit) {
            exit = t1;
        }
    }
    if (inside) {
        outcome.StartInside = true;
        return outcome;
    }
    if (!canHit || outcome.Axis < 0 || !(enter < exit) || !(exit > 0.0f) || enter > 1.0f) {
        return outcome;
    }
    outcome.Hit = true;
    outcome.Fraction = enter < 0.0f ? 0.0f : enter;
    outcome.Normal = axes.Axes[outcome.Axis].Dir * enterSign;
    return outcome;
}

void addBoxBoxAxes(const BoxShape& moving, const BoxShape& other, AxisList& axes)
{
    for (int i = 0; i < 3; ++i) {
        axes.Add(other.Axis[i], 1.0f, AxisKind::StaticFace, i, -1);
        axes.Add(moving.Axis[i], 1.0f, AxisKind::MovingFace, i, -1);
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            axes.Add(Vector3::Cross_Product(moving.Axis[i], other.Axis[j]), 1.0f, AxisKind::EdgeEdge, i, j);
        }
    }
}

bool sweepBoxBox(const BoxShape& moving, const Vector3& move, const BoxShape& other, CollisionResult& result)
{
    AxisList axes;
    addBoxBoxAxes(moving, other, axes);
    const auto project = [&other](const Vector3& axis) {
        const float center = Vector3::Dot_Product(other.Center, axis);
        const float radius = projectedRadius(other, axis);
        return Interval{center - radius, center + radius};
    };
    const SweepOutcome outcome = sweepBox(moving, move, axes, project, true);
    if (outcome.StartInside) {
        result.StartBad = true;
        result.Fraction = 0.0f;
        return true;
    }
    if (!outcome.Hit || !(outcome.Fraction < result.Fraction)) {
        return false;
    }
    result.Fraction = outcome.Fraction;
    result.Normal = outcome.Normal;
    return true;
}

// Candidate axes of a box against a triangle: the triangle's plane, the box faces and the box axes
// crossed with the triangle edges (edge j runs from corner j to corner j + 1).
void addBoxTriangleAxes(const BoxShape& box, const TriClass& triangle, AxisList& axes)
{
    const Vector3 edges[3] = {triangle.V[1] - triangle.V[0], triangle.V[2] - triangle.V[1],
                              triangle.V[0] - triangle.V[2]};
    axes.Add(Vector3::Cross_Product(edges[0], edges[1]), edges[0].Length2() * edges[1].Length2(), AxisKind::StaticFace,
             -1, -1);
    for (int i = 0; i < 3; ++i) {
        axes.Add(box.Axis[i], 1.0f, AxisKind::MovingFace, i, -1);
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            axes.Add(Vector3::Cross_Product(box.Axis[i], edges[j]), edges[j].Length2(), AxisKind::EdgeEdge, i, j);
        }
    }
}

Interval projectTriangle(const TriClass& triangle, const Vector3& axis)
{
    const float a = Vector3::Dot_Product(triangle.V[0], axis);
    const float b = Vector3::Dot_Product(triangle.V[1], axis);
    const float c = Vector3::Dot_Product(triangle.V[2], axis);
    return {std::fmin(a, std::fmin(b, c)), std::fmax(a, std::fmax(b, c))};
}

// Point of the triangle nearest to p (by the regions of the corners, edges and face).
Vector3 closestPointOnTriangle(const Vector3& p, const TriClass& triangle)
{
    const Vector3& a = triangle.V[0];
    const Vector3& b = triangle.V[1];
    const Vector3& c = triangle.V[2];
    const Vector3 ab = b - a;
    const Vector3 ac = c - a;
    const Vector3 ap = p - a;
    const float d1 = Vector3::Dot_Product(ab, ap);
    const float d2 = Vector3::Dot_Product(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) {
        return a;
    }
    const Vector3 bp = p - b;
    const float d3 = Vector3::Dot_Product(ab, bp);
    const float d4 = Vector3::Dot_Product(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) {
        return b;
    }
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
        return a + ab * (d1 / (d1 - d3));
    }
    const Vector3 cp = p - c;
    const float d5 = Vector3::Dot_Product(ab, cp);
    const float d6 = Vector3::Dot_Product(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) {
        return c;
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
        return a + ac * (d2 / (d2 - d6));
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) {
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    const float denominator = va + vb + vc;
    if (denominator == 0.0f) {
        return a; // degenerate triangle whose corners all coincide
    }
    return a + ab * (vb / denominator) + ac * (vc / denominator);
}

// Point of the box deepest along `direction`, leaving axis `skip` (if any) at the centre; an axis
// square to the direction stays at the centre too, so a touching edge or face gives its middle.
Vector3 boxSupport(const BoxShape& box, const Vector3& center, const Vector3& direction, int skip)
{
    Vector3 point = center;
    for (int i = 0; i < 3; ++i) {
        const float along = Vector3::Dot_Product(box.Axis[i], direction);
        if (i == skip || std::fabs(along) < 1e-6f) {
            continue;
        }
        point += box.Axis[i] * (along > 0.0f ? box.Extent[i] : -box.Extent[i]);
    }
    return point;
}

// Corners of the triangle farthest along `direction` (ties averaged: a touching edge gives its middle).
Vector3 triangleSupport(const TriClass& triangle, const Vector3& direction)
{
    float best = -HUGE_VALF;
    for (const Vector3& v : triangle.V) {
        best = std::fmax(best, Vector3::Dot_Product(v, direction));
    }
    const float tolerance = 1e-5f * (1.0f + std::fabs(best));
    Vector3 sum;
    float count = 0.0f;
    for (const Vector3& v : triangle.V) {
        if (Vector3::Dot_Product(v, direction) >= best - tolerance) {
            sum += v;
            count += 1.0f;
        }
    }
    return sum / count;
}

// A point where the box, moved to the time of first contact, touches the triangle.
Vector3 boxTriangleContact(const BoxShape& box, const Vector3& move, const TriClass& triangle,
                           const SweepOutcome& outcome, const CandidateAxis& axis)
{
    const Vector3 center = box.Center + move * outcome.Fraction;
    switch (axis.Kind) {
    case AxisKind::StaticFace:
        // The box's corner, edge or face on the triangle's plane.
        return closestPointOnTriangle(boxSupport(box, center, -outcome.Normal, -1), triangle);
    case AxisKind::MovingFace:
        // A corner or edge of the triangle on a face of the box.
        return triangleSupport(triangle, outcome.Normal);
    case AxisKind::EdgeEdge: {
        const Vector3 edgeMiddle = boxSupport(box, center, -outcome.Normal, axis.I);
        const Vector3 halfEdge = box.Axis[axis.I] * box.Extent[axis.I];
        const LineSegmentClass boxEdge(edgeMiddle - halfEdge, edgeMiddle + halfEdge);
        const LineSegmentClass triangleEdge(triangle.V[axis.J], triangle.V[(axis.J + 1) % 3]);
        Vector3 point;
        if (boxEdge.Closest_Points(triangleEdge, nullptr, nullptr, &point, nullptr)) {
            return point;
        }
        return triangleSupport(triangle, outcome.Normal);
    }
    }
    return center;
}

bool sweepBoxTriangle(const BoxShape& box, const Vector3& move, const TriClass& triangle, bool contactAllowed,
                      CollisionResult& result)
{
    AxisList axes;
    addBoxTriangleAxes(box, triangle, axes);
    const auto project = [&triangle](const Vector3& axis) { return projectTriangle(triangle, axis); };
    const SweepOutcome outcome = sweepBox(box, move, axes, project, false);
    if (outcome.StartInside) {
        result.StartBad = true;
        result.Fraction = 0.0f;
        result.Normal = triangle.N;
        return true;
    }
    if (!outcome.Hit || !(outcome.Fraction <= result.Fraction) || !(outcome.Fraction < 1.0f)) {
        return false;
    }
    if (std::fabs(outcome.Fraction - result.Fraction) > 0.0001f ||
        Vector3::Dot_Product(move, result.Normal) > Vector3::Dot_Product(move, outcome.Normal)) {
        result.Normal = outcome.Normal;
    }
    result.Fraction = outcome.Fraction;
    if (contactAllowed && result.ComputeContactPoint) {
        result.ContactPoint = boxTriangleContact(box, move, triangle, outcome, axes.Axes[outcome.Axis]);
    }
    return true;
}

} // namespace

bool Collision_Sweep_AABox_OBBox(const AxisBoxClass& box, const Vector3& move, const OrientedBoxClass& other,
                                 const Vector3& otherMove, CollisionResult& result)
{
    return sweepBoxBox(shapeOf(box), move - otherMove, shapeOf(other), result);
}

bool Collision_Sweep_OBBox_AABox(const OrientedBoxClass& box, const Vector3& move, const AxisBoxClass& other,
                                 const Vector3& otherMove, CollisionResult& result)
{
    return sweepBoxBox(shapeOf(box), move - otherMove, shapeOf(other), result);
}

bool Collision_Sweep_OBBox_OBBox(const OrientedBoxClass& box, const Vector3& move, const OrientedBoxClass& other,
                                 const Vector3& otherMove, CollisionResult& result)
{
    return sweepBoxBox(shapeOf(box), move - otherMove, shapeOf(other), result);
}

bool Collision_Sweep_AABox_Triangle(const AxisBoxClass& box, const Vector3& move, const TriClass& triangle,
                                    CollisionResult& result)
{
    return sweepBoxTriangle(shapeOf(box), move, triangle, false, result);
}

bool Collision_Sweep_OBBox_Triangle(const OrientedBoxClass& box, const Vector3& move, const TriClass& triangle,
                                    CollisionResult& result)
{
    return sweepBoxTriangle(shapeOf(box), move, triangle, true, result);
}

bool Collision_Overlap_OBBox_Triangle(const OrientedBoxClass& box, const TriClass& triangle)
{
    const BoxShape shape = shapeOf(box);
    AxisList axes;
    addBoxTriangleAxes(shape, triangle, axes);
    for (int k = 0; k < axes.Count; ++k) {
        const Vector3& axis = axes.Axes[k].Dir;
        const Interval range = projectTriangle(triangle, axis);
        const float radius = projectedRadius(shape, axis);
        const float center = Vector3::Dot_Product(shape.Center, axis);
        if (center + radius < range.Lo || center - radius > range.Hi) {
            return false;
        }
    }
    return true;
}
