/*
 * Keeps a segment together with its difference, length and unit direction, and answers
 * nearest-point and collision queries from them. Set and Recompute derive these values from the
 * end points, while Transform carries them over to a new segment. A triangle hit lowers the
 * Fraction of the result passed in, so one result handed to many triangles in turn ends up with
 * the nearest hit.
 */
#include "BaseLib/LineSeg.h"

#include "BaseLib/Boxes.h"
#include "BaseLib/Collision.h"

#include <algorithm>

void LineSegmentClass::Set(const Vector3& p0, const Vector3& p1)
{
    P0 = p0;
    P1 = p1;
    Recompute();
}

float LineSegmentClass::Recompute()
{
    DP = P1 - P0;
    Length = DP.Length();
    Dir = Length > 0.0f ? DP / Length : DP;
    return Length;
}

void LineSegmentClass::Transform(LineSegmentClass& out, const LineSegmentClass& segment, const Matrix3D& m)
{
    // Length and direction are read before out is written, so out may be the same object as
    // segment. The kept length fits the new points only when m preserves lengths.
    const float length = segment.Length;
    const Vector3 dir = m.Rotate_Vector(segment.Dir);
    out.P0 = m.Transform_Vector(segment.P0);
    out.P1 = m.Transform_Vector(segment.P1);
    out.DP = out.P1 - out.P0;
    out.Dir = dir;
    out.Length = length;
}

bool LineSegmentClass::Closest_Points(const LineSegmentClass& other, Vector3* pointThis, float* fractionThis,
                                      Vector3* pointOther, float* fractionOther) const
{
    const Vector3& d1 = Dir;
    const Vector3& d2 = other.Dir;
    // A zero-length segment has a zero Dir and stops here too, ahead of the divisions by Length.
    if (Vector3::Cross_Product(d1, d2).Length2() == 0.0f) {
        return false;
    }
    const Vector3 w0 = P0 - other.P0;
    const float a = Vector3::Dot_Product(d1, d1);
    const float b = Vector3::Dot_Product(d1, d2);
    const float c = Vector3::Dot_Product(d2, d2);
    const float d = Vector3::Dot_Product(d1, w0);
    const float e = Vector3::Dot_Product(d2, w0);
    const float denominator = a * c - b * b;
    // For nearly parallel lines this difference can round to 0 although the cross product did not.
    if (denominator == 0.0f) {
        return false;
    }
    // A line along x from the origin and one along y from (3, -2, 1) give d = -3, e = 2, so s = 3
    // and t = 2: the points (3, 0, 0) and (3, 0, 1).
    const float s = (b * e - c * d) / denominator; // distance along this line (unit direction)
    const float t = (a * e - b * d) / denominator;
    if (pointThis != nullptr) {
        *pointThis = P0 + d1 * s;
    }
    if (pointOther != nullptr) {
        *pointOther = other.P0 + d2 * t;
    }
    if (fractionThis != nullptr) {
        *fractionThis = s / Length;
    }
    if (fractionOther != nullptr) {
        *fractionOther = t / other.Length;
    }
    return true;
}

Vector3 LineSegmentClass::Nearest_Point(const Vector3& point) const
{
    const float length2 = DP.Length2();
    if (length2 == 0.0f) {
        return P0;
    }
    // From (0, 0, 0) to (10, 0, 0), the point (4, 3, 0) gives 40 / 100 = 0.4; a point behind the
    // start is held at 0.
    const float t = std::clamp(Vector3::Dot_Product(point - P0, DP) / length2, 0.0f, 1.0f);
    return P0 + DP * t;
}

bool LineSegmentClass::Intersect_Triangle(const TriClass& triangle, CollisionResult& result) const
{
    const Vector3& n = triangle.N;
    const float denominator = Vector3::Dot_Product(n, DP);
    if (denominator == 0.0f) {
        return false;
    }
    const float t = -(Vector3::Dot_Product(n, P0) - Vector3::Dot_Product(n, triangle.V[0])) / denominator;
    // The negated compare also rejects a NaN t, and on a tie the earlier hit stays.
    if (t < 0.0f || t > 1.0f || !(t < result.Fraction)) {
        return false;
    }
    const Vector3 point = P0 + DP * t;
    // Inside when the point lies on the same side of all three edges (either winding).
    int positive = 0;
    int negative = 0;
    for (int i = 0; i < 3; ++i) {
        const Vector3& a = triangle.V[i];
        const Vector3& b = triangle.V[(i + 1) % 3];
        const float side = Vector3::Dot_Product(Vector3::Cross_Product(b - a, point - a), n);
        positive += side > 0.0f;
        negative += side < 0.0f;
    }
    // A side of 0 counts for neither sign, so a point exactly on an edge or corner is still a hit.
    if (positive > 0 && negative > 0) {
        return false;
    }
    result.Fraction = t;
    result.Normal = n;
    if (result.ComputeContactPoint) {
        result.ContactPoint = point;
    }
    return true;
}

bool LineSegmentClass::Intersect_Box(const Vector3& center, const Vector3& extent, CollisionResult& result) const
{
    return Collision_Ray_AABox(*this, AxisBoxClass(center, extent), result);
}
