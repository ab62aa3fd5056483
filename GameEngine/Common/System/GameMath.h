#pragma once
// Math helpers shared by the logic and the client. Logic code calls them, so every operation here
// runs in a fixed order of float operations and gives the same bits on every peer.

#include "GameEngine/Common/System/Coord.h"

#include <cmath>
#include <vector>

constexpr float PI = 3.14159265358979323846f;
constexpr float TWO_PI = 6.28318530717958647692f;
constexpr float HALF_PI = PI / 2.0f;

// The maths of the simulation: every rule computation calls these, so the implementation can be
// replaced by one that gives the same bits on every platform in one place.
namespace GameMath {
inline float sin(float x)
{
    return std::sin(x);
}
inline float cos(float x)
{
    return std::cos(x);
}
inline float tan(float x)
{
    return std::tan(x);
}
inline float asin(float x)
{
    return std::asin(x);
}
inline float acos(float x)
{
    return std::acos(x);
}
inline float atan2(float y, float x)
{
    return std::atan2(y, x);
}
inline float sqrt(float x)
{
    return std::sqrt(x);
}
inline float pow(float x, float y)
{
    return std::pow(x, y);
}
} // namespace GameMath

// Maps an angle in radians into (-PI, PI]. NaN and infinities give 0; a magnitude above 1,000,000
// is first reduced with fmod by TWO_PI, then TWO_PI is added or subtracted until the value is in
// range (a few steps at most after the reduction).
float normalizeAngle(float angle);

// Cubic Bezier segment: start, first control, second control, end.
class BezierSegment {
public:
    BezierSegment() = default;
    BezierSegment(const Coord3D& start, const Coord3D& firstControl, const Coord3D& secondControl, const Coord3D& end)
        : m_points{start, firstControl, secondControl, end}
    {}

    // count points evenly spaced in the curve parameter; the first is exactly the start and the
    // last exactly the end. count 1 gives the start alone; count <= 0 gives none.
    std::vector<Coord3D> getSegmentPoints(int count) const;
    // The length of the curve, within `tolerance` of the true length: halves of the segment are
    // measured until their chord and their control polygon differ by at most the tolerance. A
    // tolerance of 0 or less, or a non-finite one, is taken as 1.
    float getApproximateLength(float tolerance) const;

private:
    // The point at curve parameter t (0 = start, 1 = end).
    Coord3D pointAt(float t) const;
    // The two halves at t = 1/2 (de Casteljau).
    void split(BezierSegment& first, BezierSegment& second) const;
    float approximateLength(float tolerance, int depth) const;

    Coord3D m_points[4];
};
