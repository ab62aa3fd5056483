#include "GameEngine/Common/System/GameMath.h"

#include <cmath>

namespace {
constexpr float ANGLE_REDUCE_LIMIT = 1000000.0f;
// Halvings of a Bezier segment before its length is taken as measured; 2^16 pieces are far finer
// than any tolerance the logic asks for.
constexpr int BEZIER_LENGTH_MAX_DEPTH = 16;

float pointDistance(const Coord3D& a, const Coord3D& b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float dz = b.z - a.z;
    return GameMath::sqrt(dx * dx + dy * dy + dz * dz);
}

Coord3D midpoint(const Coord3D& a, const Coord3D& b)
{
    return Coord3D{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}
} // namespace

float normalizeAngle(float angle)
{
    if (!std::isfinite(angle)) {
        return 0.0f;
    }
    if (std::fabs(angle) > ANGLE_REDUCE_LIMIT) {
        angle = std::fmod(angle, TWO_PI); // exact; keeps the sign, |result| < TWO_PI
    }
    while (angle > PI) {
        angle -= TWO_PI;
    }
    while (angle <= -PI) {
        angle += TWO_PI;
    }
    return angle;
}

Coord3D BezierSegment::pointAt(float t) const
{
    // Bernstein form; at t = 0 and t = 1 three weights are exactly 0 and one is exactly 1, so the
    // end points come out unchanged.
    const float s = 1.0f - t;
    const float w0 = s * s * s;
    const float w1 = 3.0f * s * s * t;
    const float w2 = 3.0f * s * t * t;
    const float w3 = t * t * t;
    const Coord3D& p0 = m_points[0];
    const Coord3D& p1 = m_points[1];
    const Coord3D& p2 = m_points[2];
    const Coord3D& p3 = m_points[3];
    return Coord3D{w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y,
                   w0 * p0.z + w1 * p1.z + w2 * p2.z + w3 * p3.z};
}

std::vector<Coord3D> BezierSegment::getSegmentPoints(int count) const
{
    std::vector<Coord3D> points;
    if (count <= 0) {
        return points;
    }
    points.reserve(static_cast<size_t>(count));
    if (count == 1) {
        points.push_back(m_points[0]);
        return points;
    }
    const float last = static_cast<float>(count - 1);
    for (int i = 0; i < count; ++i) {
        points.push_back(pointAt(static_cast<float>(i) / last));
    }
    return points;
}

void BezierSegment::split(BezierSegment& first, BezierSegment& second) const
{
    const Coord3D a = midpoint(m_points[0], m_points[1]);
    const Coord3D b = midpoint(m_points[1], m_points[2]);
    const Coord3D c = midpoint(m_points[2], m_points[3]);
    const Coord3D ab = midpoint(a, b);
    const Coord3D bc = midpoint(b, c);
    const Coord3D middle = midpoint(ab, bc);
    first = BezierSegment(m_points[0], a, ab, middle);
    second = BezierSegment(middle, bc, c, m_points[3]);
}

float BezierSegment::approximateLength(float tolerance, int depth) const
{
    // The curve is never shorter than its chord and never longer than its control polygon.
    const float chord = pointDistance(m_points[0], m_points[3]);
    const float polygon = pointDistance(m_points[0], m_points[1]) + pointDistance(m_points[1], m_points[2]) +
                          pointDistance(m_points[2], m_points[3]);
    if (!std::isfinite(polygon) || polygon - chord <= tolerance || depth >= BEZIER_LENGTH_MAX_DEPTH)
        return (chord + polygon) * 0.5f;
    BezierSegment first;
    BezierSegment second;
    split(first, second);
    // Each half gets half the tolerance, so the sum stays within the whole.
    return first.approximateLength(tolerance * 0.5f, depth + 1) + second.approximateLength(tolerance * 0.5f, depth + 1);
}

float BezierSegment::getApproximateLength(float tolerance) const
{
    if (!(tolerance > 0.0f) || !std::isfinite(tolerance))
        tolerance = 1.0f;
    return approximateLength(tolerance, 0);
}
