/*
 * Clips a segment by giving each end a code of the sides it lies beyond, then moving the outside
 * ends onto the region's edges. The point tests and the scaling are separate calculations that
 * share no state with it.
 */
#include "GameEngine/Common/System/RegionClip.h"

#include <cstdint>

namespace {

// One bit per side, so codes combine: a zero OR means both ends are inside, and a nonzero AND
// means both lie beyond the same side.
enum : uint32_t { LEFT = 1, RIGHT = 2, BELOW = 4, ABOVE = 8 };

uint32_t outsideCode(const ICoord2D& p, const IRegion2D& region)
{
    uint32_t code = 0;
    if (p.x < region.lo.x)
        code |= LEFT;
    else if (p.x > region.hi.x)
        code |= RIGHT;
    if (p.y < region.lo.y)
        code |= BELOW;
    else if (p.y > region.hi.y)
        code |= ABOVE;
    return code;
}

// Moves `p` along the line to `other` onto the region's edges it lies beyond: first the
// horizontal edge, then, when still outside, the vertical one. False when the move would divide
// by zero. The products are taken in 64 bits so that far points cannot overflow.
bool moveInside(ICoord2D& p, const ICoord2D& other, const IRegion2D& region)
{
    const uint32_t code = outsideCode(p, region);
    if ((code & (BELOW | ABOVE)) != 0) {
        const int32_t edge = (code & BELOW) != 0 ? region.lo.y : region.hi.y;
        if (other.y == p.y)
            return false;
        // Multiplying before dividing keeps the fraction until the end, where it is cut toward
        // zero. From (0, -10) toward (30, 10) with the edge at y = 0, x grows by 30 * 10 / 20 =
        // 15. p.y must change last, as the formula needs its old value.
        p.x += static_cast<int32_t>(static_cast<int64_t>(other.x - p.x) * (edge - p.y) / (other.y - p.y));
        p.y = edge;
    }
    // Tests x afresh instead of using the code, because the move above may have changed it.
    if (p.x < region.lo.x || p.x > region.hi.x) {
        const int32_t edge = p.x < region.lo.x ? region.lo.x : region.hi.x;
        if (other.x == p.x)
            return false;
        p.y += static_cast<int32_t>(static_cast<int64_t>(other.y - p.y) * (edge - p.x) / (other.x - p.x));
        p.x = edge;
    }
    return true;
}

} // namespace

bool clipLineToRegion(const ICoord2D& p1, const ICoord2D& p2, ICoord2D& out1, ICoord2D& out2, const IRegion2D& region)
{
    const uint32_t code1 = outsideCode(p1, region);
    const uint32_t code2 = outsideCode(p2, region);
    out1 = p1;
    out2 = p2;
    if ((code1 | code2) == 0)
        return true;
    if ((code1 & code2) != 0)
        return false;
    if (code1 != 0 && !moveInside(out1, p2, region))
        return false;
    if (code2 != 0 && !moveInside(out2, out1, region))
        return false;
    // A line can pass a corner without its ends sharing a side. With a region from 0 to 10 on both
    // axes, (-6, 5) to (5, 16) moves both ends to (0, 11), still above, and is rejected here.
    return outsideCode(out1, region) == 0 && outsideCode(out2, region) == 0;
}

bool pointInPolygon(const Coord3D& point, const Coord3D* corners, int count)
{
    constexpr double FAR = 1000000.0;
    const double rx = FAR - point.x;
    const double ry = FAR - point.y;
    int crossings = 0;
    for (int i = 0; i < count; ++i) {
        const Coord3D& a = corners[i];
        // The remainder joins the last corner to the first. With a count of 0 the loop never runs
        // and the result is false.
        const Coord3D& b = corners[(i + 1) % count];
        const double ex = static_cast<double>(b.x) - a.x;
        const double ey = static_cast<double>(b.y) - a.y;
        // Cross product of the two directions; it is also 0 for an edge of no length, which is
        // skipped too.
        const double denominator = rx * ey - ry * ex;
        if (denominator == 0.0)
            continue; // parallel to the test segment
        const double ax = static_cast<double>(a.x) - point.x;
        const double ay = static_cast<double>(a.y) - point.y;
        const double t = (ax * ey - ay * ex) / denominator; // along the test segment
        const double u = (ax * ry - ay * rx) / denominator; // along the edge
        if (t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0)
            ++crossings;
    }
    return (crossings & 1) != 0;
}

bool pointInRegion(const Coord2D& point, const Coord2D& low, const Coord2D& high)
{
    return low.x <= point.x && point.x <= high.x && low.y <= point.y && point.y <= high.y;
}

void scaleRegionAboutCentre(Coord2D& low, Coord2D& high, float factor)
{
    // Both amounts are taken before a side moves, as they depend on the old size. For 10 to 20
    // with factor 1.5 the amount is 2.5, giving 7.5 to 22.5.
    const float halfX = (high.x - low.x) * (factor - 1.0f) * 0.5f;
    const float halfY = (high.y - low.y) * (factor - 1.0f) * 0.5f;
    low.x -= halfX;
    low.y -= halfY;
    high.x += halfX;
    high.y += halfY;
}
