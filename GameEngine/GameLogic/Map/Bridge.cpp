/*
 * Answers geometric questions about one bridge deck: whether a point is on it, how high it is
 * there, and whether a rectangle meets its railings, end lines or approaches. The constructor
 * copies the record and derives a bounding box that isPointOnBridge uses as a quick reject before
 * two triangle tests. The rectangle tests build shifted copies of the deck's edges from the four
 * corners and hand them to the line clipper in whole units. Height comes from a plane through
 * three corners, so toRight has no say in it.
 */
#include "GameEngine/GameLogic/Map/Bridge.h"

#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/RegionClip.h"

#include <algorithm>
#include <cmath>

namespace {

Coord3D minus(const Coord3D& a, const Coord3D& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// The 3D unit vector from `a` to `b`; zero when they coincide.
Coord3D unitFromTo(const Coord3D& a, const Coord3D& b)
{
    const Coord3D v = minus(b, a);
    const float length = GameMath::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0f)
        return {};
    return {v.x / length, v.y / length, v.z / length};
}

// z of the 2D cross product (b - a) x (p - a).
float side(const Coord3D& a, const Coord3D& b, const Coord3D& p)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Accepts both windings: the point is inside unless it lies left of one edge and right of another.
// With a (0, 20), b (0, 0), c (100, 20) and p (10, 10) the sides are 200, 800 and 1000, so it is
// inside. A zero means on the edge's line and counts for neither sign, which keeps edges inside.
bool inTriangle(const Coord3D& a, const Coord3D& b, const Coord3D& c, const Coord3D& p)
{
    const float s1 = side(a, b, p);
    const float s2 = side(b, c, p);
    const float s3 = side(c, a, p);
    const bool anyNegative = s1 < 0.0f || s2 < 0.0f || s3 < 0.0f;
    const bool anyPositive = s1 > 0.0f || s2 > 0.0f || s3 > 0.0f;
    return !(anyNegative && anyPositive);
}

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2. A plain cast would round
// toward zero and shift lines on the negative side.
int32_t nearest(float v)
{
    return static_cast<int32_t>(std::floor(v + 0.5f));
}

// Whether any part of the segment (x, y only) lies in the rectangle, edges included. Coordinates
// go to whole units, the precision of the clipper.
bool touches(float x1, float y1, float x2, float y2, const Region2D& rect)
{
    const IRegion2D region{{nearest(rect.lo.x), nearest(rect.lo.y)}, {nearest(rect.hi.x), nearest(rect.hi.y)}};
    ICoord2D out1;
    ICoord2D out2;
    return clipLineToRegion({nearest(x1), nearest(y1)}, {nearest(x2), nearest(y2)}, out1, out2, region);
}

// The segment from a + offset to b + offset touches the rectangle.
bool touchesMoved(const Coord3D& a, const Coord3D& b, float ox, float oy, const Region2D& rect)
{
    return touches(a.x + ox, a.y + oy, b.x + ox, b.y + oy, rect);
}

} // namespace

Bridge::Bridge(const BridgeInfo& info, const AsciiString& templateName) : m_templateName(templateName), m_info(info)
{
    // The copied record may carry another state; its object IDs and other fields stay as passed.
    m_info.curDamageState = 0;
    computeBounds();
}

// Runs from the constructor, so corners changed later through getInfo() do not move the bounds.
void Bridge::computeBounds()
{
    const Coord3D* corners[] = {&m_info.fromLeft, &m_info.fromRight, &m_info.toLeft, &m_info.toRight};
    m_bounds.lo = m_bounds.hi = {corners[0]->x, corners[0]->y};
    for (const Coord3D* c : corners) {
        m_bounds.lo.x = std::min(m_bounds.lo.x, c->x);
        m_bounds.lo.y = std::min(m_bounds.lo.y, c->y);
        m_bounds.hi.x = std::max(m_bounds.hi.x, c->x);
        m_bounds.hi.y = std::max(m_bounds.hi.y, c->y);
    }
}

bool Bridge::isPointOnBridge(const Coord3D& p) const
{
    if (p.x < m_bounds.lo.x || p.y < m_bounds.lo.y || p.x > m_bounds.hi.x || p.y > m_bounds.hi.y)
        return false;
    // The triangles share the diagonal fromRight to toLeft and together cover the deck; a point on
    // the diagonal passes both.
    return inTriangle(m_info.fromLeft, m_info.fromRight, m_info.toLeft, p) ||
           inTriangle(m_info.fromRight, m_info.toLeft, m_info.toRight, p);
}

float Bridge::getDeckHeight(const Coord3D& p, Coord3D* normal) const
{
    const Coord3D& a = m_info.fromLeft;
    const Coord3D u = minus(m_info.fromRight, a);
    const Coord3D v = minus(m_info.toLeft, a);
    // Cross product of the two deck edges that leave fromLeft.
    Coord3D n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const float length = GameMath::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // A zero n.z also covers a deck plane standing upright, where the division below has no
    // answer.
    if (length == 0.0f || n.z == 0.0f) {
        if (normal != nullptr)
            *normal = {0.0f, 0.0f, 1.0f};
        return a.z;
    }
    // Turning the normal upward leaves the height unchanged, since n.x / n.z and n.y / n.z keep
    // their values.
    if (n.z < 0.0f)
        n = {-n.x, -n.y, -n.z};
    if (normal != nullptr)
        *normal = {n.x / length, n.y / length, n.z / length};
    // Solves n . (p - a) = 0 for z. With a (0, 20, 10), fromRight (0, 0, 10) and toLeft (100, 20,
    // 30), n is (-400, 0, 2000), so x = 50 gives 10 + 20000 / 2000 = 20.
    return a.z - (n.x * (p.x - a.x) + n.y * (p.y - a.y)) / n.z;
}

bool Bridge::isRectOnSide(const Region2D& rect) const
{
    // Points from left to right, hence the minus for the left railing. Coinciding corners give a
    // zero vector, and the deck's own sides are tested.
    const Coord3D n = unitFromTo(m_info.fromLeft, m_info.fromRight);
    for (const float distance : {5.1f, 10.2f}) {
        if (touchesMoved(m_info.fromLeft, m_info.toLeft, -distance * n.x, -distance * n.y, rect))
            return true;
        if (touchesMoved(m_info.fromRight, m_info.toRight, distance * n.x, distance * n.y, rect))
            return true;
    }
    return false;
}

bool Bridge::isRectOnEndLine(const Region2D& rect) const
{
    const Coord3D n = unitFromTo(m_info.fromLeft, m_info.fromRight);
    const float nx = 10.0f * n.x;
    const float ny = 10.0f * n.y;
    return touches(m_info.fromLeft.x + nx, m_info.fromLeft.y + ny, m_info.fromRight.x - nx, m_info.fromRight.y - ny,
                   rect) ||
           touches(m_info.toLeft.x + nx, m_info.toLeft.y + ny, m_info.toRight.x - nx, m_info.toRight.y - ny, rect);
}

bool Bridge::isRectOnApproach(const Region2D& rect) const
{
    const Coord3D n = unitFromTo(m_info.fromLeft, m_info.fromRight);
    const Coord3D d = unitFromTo(m_info.from, m_info.to);
    const float nx = 10.0f * n.x;
    const float ny = 10.0f * n.y;
    // Moves the start line back and the end line forward along the deck, away from it at both
    // ends.
    const float dx = 5.0f * d.x;
    const float dy = 5.0f * d.y;
    return touches(m_info.fromLeft.x + nx - dx, m_info.fromLeft.y + ny - dy, m_info.fromRight.x - nx - dx,
                   m_info.fromRight.y - ny - dy, rect) ||
           touches(m_info.toLeft.x + nx + dx, m_info.toLeft.y + ny + dy, m_info.toRight.x - nx + dx,
                   m_info.toRight.y - ny + dy, rect);
}
