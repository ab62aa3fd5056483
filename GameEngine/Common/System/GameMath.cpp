#include "GameEngine/Common/System/GameMath.h"

#include <cmath>

namespace {
constexpr float ANGLE_REDUCE_LIMIT = 1000000.0f;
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
    return Coord3D{w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x,
                   w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y,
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
