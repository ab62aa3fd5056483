/*
 * Decides whether two placed shapes overlap and, on a hit, where they meet. The two collide
 * functions run a vertical test first, then placedGeometriesTouch picks a routine by the pair of
 * kinds: two spheres in space, a sphere's slice against an outline, or two flat outlines. The
 * contact may be null throughout and is written only on a hit. Its normal points from the first
 * shape toward the second, or is zero, so a routine run with the pair swapped needs its normal
 * turned round afterwards. No state is kept between calls.
 */
#include "GameEngine/GameLogic/Partition/PartitionGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// A shape seen from above: centre (z kept for the contact), radii along and across its facing.
struct FlatShape {
    Coord3D position;
    float major;
    float minor;
    float angle;
};

FlatShape flatOf(const PlacedGeometry& placed)
{
    return {placed.position, placed.geometry.getMajorRadius(), placed.geometry.getMinorRadius(), placed.angle};
}

Coord3D normalised2D(float dx, float dy)
{
    const float length = std::sqrt(dx * dx + dy * dy);
    // Shared centres have no direction; the zero vector is returned instead of dividing by zero.
    if (length == 0.0f)
        return {0.0f, 0.0f, 0.0f};
    return {dx / length, dy / length, 0.0f};
}

void negateNormal(CollisionContact* contact)
{
    if (contact != nullptr)
        contact->normal = {-contact->normal.x, -contact->normal.y, -contact->normal.z};
}

bool circleTest(const FlatShape& a, const FlatShape& b, CollisionContact* contact)
{
    const float dx = b.position.x - a.position.x;
    const float dy = b.position.y - a.position.y;
    const float reach = a.major + b.major;
    // Comparing squares saves the root on a miss. Circles that just touch count as a hit.
    if (reach * reach < dx * dx + dy * dy)
        return false;
    if (contact != nullptr) {
        contact->normal = normalised2D(dx, dy);
        // The point on the rim of `a` facing `b`. Radius 3 at the origin against radius 2 at (4,
        // 0): 25 is not below 16, the normal is (1, 0, 0) and the location's x is 3. With shared
        // centres it is the centre of `a`.
        contact->location = {a.position.x + a.major * contact->normal.x, a.position.y + a.major * contact->normal.y,
                             a.position.z};
    }
    return true;
}

void rectangleCorners(const FlatShape& shape, Coord2D corners[4])
{
    const float c = std::cos(shape.angle);
    const float s = std::sin(shape.angle);
    // Radii are half extents, turned by the facing in radians. Major 10, minor 4 and angle 0 at
    // the origin give (10, 4), (10, -4), (-10, -4) and (-10, 4).
    const float alongX = shape.major * c, alongY = shape.major * s;
    const float acrossX = -shape.minor * s, acrossY = shape.minor * c;
    const float x = shape.position.x, y = shape.position.y;
    corners[0] = {x + alongX + acrossX, y + alongY + acrossY};
    corners[1] = {x + alongX - acrossX, y + alongY - acrossY};
    corners[2] = {x - alongX - acrossX, y - alongY - acrossY};
    corners[3] = {x - alongX + acrossX, y - alongY + acrossY};
}

bool insideRectangle(const FlatShape& shape, const Coord2D& point)
{
    const float dx = point.x - shape.position.x;
    const float dy = point.y - shape.position.y;
    // Turning the offset back by the facing lets the radii be compared axis by axis. With major
    // 10, minor 2 and a facing of 90 degrees, the offset (0, 8) becomes local (8, 0) and lies
    // inside. Points on an edge count as inside.
    const float c = std::cos(-shape.angle);
    const float s = std::sin(-shape.angle);
    const float localX = dx * c - dy * s;
    const float localY = dx * s + dy * c;
    return std::fabs(localX) <= shape.major && std::fabs(localY) <= shape.minor;
}

bool boxBoxTest(const FlatShape& a, const FlatShape& b, CollisionContact* contact)
{
    Coord2D cornersA[4], cornersB[4];
    rectangleCorners(a, cornersA);
    rectangleCorners(b, cornersB);
    int count = 0;
    float sumX = 0.0f, sumY = 0.0f;
    // Collects the corners of one box that lie in the other; their mean becomes the contact point.
    // Two unturned squares of radius 10 at x = 0 and x = 15 yield corners at x = 10 and x = 5, two
    // of each, so the contact lies at x = 30 / 4 = 7.5.
    const auto gather = [&](const Coord2D* corners, const FlatShape& other) {
        for (int i = 0; i < 4; ++i)
            if (insideRectangle(other, corners[i])) {
                ++count;
                sumX += corners[i].x;
                sumY += corners[i].y;
            }
    };
    gather(cornersA, b);
    gather(cornersB, a);
    // Also keeps the mean below from dividing by zero.
    if (count < 1)
        return false;
    if (contact != nullptr) {
        contact->location = {sumX / static_cast<float>(count), sumY / static_cast<float>(count),
                             (a.position.z + b.position.z) / 2.0f};
        contact->normal = normalised2D(b.position.x - a.position.x, b.position.y - a.position.y);
    }
    return true;
}

// The circle taken as a square of its radius turned by its own facing; the box goes first.
bool boxCircleTest(const FlatShape& box, const FlatShape& circle, bool circleFirst, CollisionContact* contact)
{
    const FlatShape square{circle.position, circle.major, circle.major, circle.angle};
    if (!boxBoxTest(box, square, contact))
        return false;
    // The box test's normal runs from box to circle; a caller whose first shape is the circle
    // needs the opposite.
    if (circleFirst)
        negateNormal(contact);
    return true;
}

// The 2D test of an extruded pair (A cylinder or box, B cylinder or box), A first.
bool extrudedPairTest(GeometryType kindA, const FlatShape& a, GeometryType kindB, const FlatShape& b,
                      CollisionContact* contact)
{
    if (kindA == GEOMETRY_CYLINDER && kindB == GEOMETRY_CYLINDER)
        return circleTest(a, b, contact);
    if (kindA == GEOMETRY_CYLINDER)
        return boxCircleTest(b, a, true, contact);
    // Whatever is not a cylinder is treated as a box from here on, so spheres must have been
    // sorted out before the call.
    if (kindB == GEOMETRY_CYLINDER)
        return boxCircleTest(a, b, false, contact);
    return boxBoxTest(a, b, contact);
}

bool sphereSphere(const PlacedGeometry& a, const PlacedGeometry& b, CollisionContact* contact)
{
    const float rA = a.geometry.getMajorRadius();
    const float rB = b.geometry.getMajorRadius();
    const float dx = b.position.x - a.position.x, dy = b.position.y - a.position.y, dz = b.position.z - a.position.z;
    const float squared = dx * dx + dy * dy + dz * dz;
    if ((rA + rB) * (rA + rB) < squared)
        return false;
    if (contact != nullptr) {
        const float length = std::sqrt(squared);
        // Spheres with one centre hit with a zero normal, which puts the location at that centre.
        contact->normal = length == 0.0f ? Coord3D{0.0f, 0.0f, 0.0f} : Coord3D{dx / length, dy / length, dz / length};
        contact->location = {a.position.x + rA * contact->normal.x, a.position.y + rA * contact->normal.y,
                             a.position.z + rA * contact->normal.z};
    }
    return true;
}

// Heights play no part in the hit: two boxes far above one another still match if their outlines
// do. The vertical test has to come from the caller.
bool extrudedPair(const PlacedGeometry& a, const PlacedGeometry& b, CollisionContact* contact)
{
    const FlatShape flatA = flatOf(a), flatB = flatOf(b);
    const float smallest = std::min({flatA.major, flatA.minor, flatB.major, flatB.minor});
    const float dx = b.position.x - a.position.x, dy = b.position.y - a.position.y;
    bool hit;
    // Centres closer than the smallest radius are a hit outright. The corner test would miss two
    // squares of radius 10 on one centre with one turned 45 degrees: each corner lies 14.1 out
    // along the other's axis, beyond 10.
    if (std::sqrt(dx * dx + dy * dy) < smallest) {
        hit = true;
        if (contact != nullptr)
            *contact = CollisionContact{{a.position.x, a.position.y, 0.0f}, {0.0f, 0.0f, 0.0f}};
    } else {
        hit = extrudedPairTest(a.geometry.getGeomType(), flatA, b.geometry.getGeomType(), flatB, contact);
    }
    if (hit && contact != nullptr) {
        // The contact height is midway between the lower shape's top and the upper one's position.
        // A shape at 0 with height 10 and one at 6 give (0 + 6 + 10) / 2 = 8. At equal heights `b`
        // counts as the lower.
        const PlacedGeometry& lower = a.position.z < b.position.z ? a : b;
        contact->location.z = (a.position.z + b.position.z + lower.geometry.getMaxHeightAbovePosition()) / 2.0f;
    }
    return hit;
}

// Sphere A against cylinder or box B: the 2D test on A's full circle when A's centre lies within
// B's height, on its slice at B's bottom or top when only part of it reaches in.
bool sphereVsExtruded(const PlacedGeometry& a, const PlacedGeometry& b, CollisionContact* contact)
{
    const float r = a.geometry.getMajorRadius();
    const float zA = a.position.z, zB = b.position.z;
    const float topB = zB + b.geometry.getMaxHeightAbovePosition();
    FlatShape circle = flatOf(a);
    circle.minor = circle.major;
    if (zB <= zA && zA <= topB) {
        // the full circle at A's height
    } else if (zA < zB && zB <= zA + r) {
        // The slice's radius by Pythagoras: a sphere of radius 5 whose centre is 3 below the
        // bottom cuts it in a circle of radius 4. The branch condition keeps the root's argument
        // from going negative.
        circle.major = circle.minor = std::sqrt(r * r - (zB - zA) * (zB - zA));
        circle.position.z = zB;
    } else if (zA > topB && topB >= zA - r) {
        circle.major = circle.minor = std::sqrt(r * r - (topB - zA) * (topB - zA));
        circle.position.z = topB;
    } else {
        return false;
    }
    const FlatShape flatB = flatOf(b);
    const bool hit = b.geometry.getGeomType() == GEOMETRY_CYLINDER ? circleTest(circle, flatB, contact)
                                                                   : boxCircleTest(flatB, circle, true, contact);
    // The box test leaves the mean of both positions' heights here; the height of the slice
    // replaces it.
    if (hit && contact != nullptr)
        contact->location.z = circle.position.z;
    return hit;
}

bool knownShape(GeometryType kind)
{
    return kind == GEOMETRY_SPHERE || kind == GEOMETRY_CYLINDER || kind == GEOMETRY_BOX;
}

} // namespace

float placedGeometriesReach(const GeometryInfo& a, const GeometryInfo& b)
{
    const bool boxes = a.getGeomType() == GEOMETRY_BOX || b.getGeomType() == GEOMETRY_BOX;
    const auto reach = [boxes](const GeometryInfo& shape) {
        if (shape.getGeomType() == GEOMETRY_BOX)
            return shape.getBoundingCircleRadius();
        const float radius = std::fabs(shape.getMajorRadius());
        // One box in the pair widens the round shape too, since it is then tested as a square. A
        // cylinder of radius 10 counts 14.14 beside a box, but 10 beside another cylinder.
        return boxes ? radius * 1.4142136f : radius;
    };
    return reach(a) + reach(b) + 1.0f;
}

bool placedGeometriesTouch(const PlacedGeometry& a, const PlacedGeometry& b, CollisionContact* contact)
{
    const GeometryType kindA = a.geometry.getGeomType();
    const GeometryType kindB = b.geometry.getGeomType();
    if (!knownShape(kindA) || !knownShape(kindB))
        return false;
    if (kindA == GEOMETRY_SPHERE && kindB == GEOMETRY_SPHERE)
        return sphereSphere(a, b, contact);
    if (kindA == GEOMETRY_SPHERE)
        return sphereVsExtruded(a, b, contact);
    if (kindB == GEOMETRY_SPHERE) {
        // The sphere must go first, so the pair is swapped and the normal turned back to run from
        // `a` to `b`. The location needs no change.
        if (!sphereVsExtruded(b, a, contact))
            return false;
        negateNormal(contact);
        return true;
    }
    return extrudedPair(a, b, contact);
}

bool placedGeometriesCollideWithDepth(const PlacedGeometry& a, const PlacedGeometry& b, CollisionContact* contact)
{
    const float topA = a.position.z + a.geometry.getMaxHeightAbovePosition();
    const float bottomA = a.position.z - a.geometry.getMaxHeightBelowPosition();
    const float topB = b.position.z + b.geometry.getMaxHeightAbovePosition();
    const float bottomB = b.position.z - b.geometry.getMaxHeightBelowPosition();
    // Spans that just touch pass. Written as a negated "overlaps", so a NaN height is refused
    // rather than let through.
    if (!(topA >= bottomB && bottomA <= topB))
        return false;
    return placedGeometriesTouch(a, b, contact);
}

bool placedGeometriesCollide(const PlacedGeometry& a, const PlacedGeometry& b, CollisionContact* contact)
{
    // Stricter than the depth test for a sphere above a box: with radius 5 at height 12 over a box
    // from 0 to 10, its underside at 7 would pass there, but its position at 12 is above 10 and
    // fails here.
    if (!(b.position.z <= a.position.z + a.geometry.getMaxHeightAbovePosition() &&
          a.position.z <= b.position.z + b.geometry.getMaxHeightAbovePosition()))
        return false;
    return placedGeometriesTouch(a, b, contact);
}
