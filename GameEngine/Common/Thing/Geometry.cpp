/*
 * Keeps a shape's type, dimensions and two bounding radii in step, and answers height, footprint,
 * bounds, random point and pitch queries from them. The setter, the field parsers and the resizing
 * methods end in calcBoundingRadii, which derives both radii again and reports them to a
 * process-wide maximum; xfer restores the radii directly and reports them itself. Queries branch
 * on the type: sphere and cylinder share a circular footprint of the major radius, while a box
 * uses major and minor as half extents.
 */
#include "GameEngine/Common/Thing/Geometry.h"

#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

// parseGeometryType casts a name's index straight to GeometryType, so this order must match the
// enum; the null ends the list.
const char* const GeometryNames[] = {"SPHERE", "CYLINDER", "BOX", nullptr};

namespace {

// Never lowered: at least every bounding radius any shape holds or has held.
std::atomic<float> largestRadius{0.0f};

void noteRadius(float radius)
{
    float known = largestRadius.load(std::memory_order_relaxed);
    // A failed exchange reloads known, so the test runs again against the newer value: with known
    // 10 and radius 20, another thread storing 25 first ends the loop and 25 stays. Relaxed order
    // is enough because no other data is published through this number.
    while (radius > known && !largestRadius.compare_exchange_weak(known, radius, std::memory_order_relaxed)) {
    }
}

} // namespace

float GeometryInfo::largestBoundingRadius()
{
    return largestRadius.load(std::memory_order_relaxed);
}

void GeometryInfo::noteBoundingRadii() const
{
    noteRadius(m_boundingCircleRadius);
    noteRadius(m_boundingSphereRadius);
}

GeometryInfo::GeometryInfo(GeometryType type, bool isSmall, float height, float majorRadius, float minorRadius)
{
    set(type, isSmall, height, majorRadius, minorRadius);
}

void GeometryInfo::set(GeometryType type, bool isSmall, float height, float majorRadius, float minorRadius)
{
    m_type = type;
    m_isSmall = isSmall;
    switch (type) {
    case GEOMETRY_SPHERE:
        // The height and minor arguments are ignored here: height 50, major 10, minor 3 is stored
        // as 10, 10, 10.
        m_height = majorRadius;
        m_majorRadius = majorRadius;
        m_minorRadius = majorRadius;
        break;
    case GEOMETRY_CYLINDER:
        m_height = height;
        m_majorRadius = majorRadius;
        m_minorRadius = majorRadius;
        break;
    case GEOMETRY_BOX:
        m_height = height;
        m_majorRadius = majorRadius;
        m_minorRadius = minorRadius;
        break;
    }
    calcBoundingRadii();
}

void GeometryInfo::calcBoundingRadii()
{
    switch (m_type) {
    case GEOMETRY_SPHERE:
        m_boundingCircleRadius = m_majorRadius;
        m_boundingSphereRadius = m_majorRadius;
        break;
    case GEOMETRY_CYLINDER:
        m_boundingCircleRadius = m_majorRadius;
        m_boundingSphereRadius = std::max(m_majorRadius, m_height * 0.5f);
        break;
    case GEOMETRY_BOX: {
        // Half extents 30 and 40 give a circle radius of 50, the distance to a footprint corner; a
        // height of 240 adds 120 vertically, for a sphere radius of 130.
        m_boundingCircleRadius = std::sqrt(m_majorRadius * m_majorRadius + m_minorRadius * m_minorRadius);
        const double halfHeight = m_height * 0.5;
        const double major = m_majorRadius;
        const double minor = m_minorRadius;
        m_boundingSphereRadius = static_cast<float>(std::sqrt(halfHeight * halfHeight + major * major + minor * minor));
        break;
    }
    }
    noteBoundingRadii();
}

void GeometryInfo::setMaxHeightAbovePosition(float height)
{
    // A sphere reaches its radius above its position, so changing that reach also changes its
    // footprint; the other shapes change only in height.
    if (m_type == GEOMETRY_SPHERE)
        m_majorRadius = height;
    else
        m_height = height;
    calcBoundingRadii();
}

void GeometryInfo::expandFootprint(float delta)
{
    m_majorRadius += delta;
    m_minorRadius += delta;
    calcBoundingRadii();
}

float GeometryInfo::getMaxHeightAbovePosition() const
{
    return m_type == GEOMETRY_SPHERE ? m_majorRadius : m_height;
}

float GeometryInfo::getMaxHeightBelowPosition() const
{
    return m_type == GEOMETRY_SPHERE ? m_majorRadius : 0.0f;
}

// A sphere's position is its centre, while a cylinder or box stands on its position: height 20
// puts the centre 10 above it.
float GeometryInfo::getZDeltaToCenterPosition() const
{
    return m_type == GEOMETRY_SPHERE ? 0.0f : m_height * 0.5f;
}

float GeometryInfo::centerPosition(const Coord3D& position, Coord3D& center) const
{
    center = position;
    center.z += getZDeltaToCenterPosition();
    return center.z;
}

float GeometryInfo::footprintArea() const
{
    // The radii are half extents, hence the factor 4: major 10 and minor 5 cover 20 by 10, an area
    // of 200.
    if (m_type == GEOMETRY_BOX)
        return 4.0f * m_majorRadius * m_minorRadius;
    return PI * m_boundingCircleRadius * m_boundingCircleRadius;
}

bool GeometryInfo::isPointInFootprint(const Coord3D& center, const Coord3D& point) const
{
    const float dx = point.x - center.x;
    const float dy = point.y - center.y;
    if (m_type == GEOMETRY_BOX)
        return std::fabs(dx) <= m_majorRadius && std::fabs(dy) <= m_minorRadius;
    return std::sqrt(dx * dx + dy * dy) <= m_majorRadius;
}

// Moves x and y only; z keeps its value. A point already inside stays where it is.
void GeometryInfo::clipPointToFootprint(const Coord3D& center, Coord3D& point) const
{
    if (m_type == GEOMETRY_BOX) {
        // std::clamp needs its low bound not above its high one, so a box must not have negative
        // radii here.
        point.x = std::clamp(point.x, center.x - m_majorRadius, center.x + m_majorRadius);
        point.y = std::clamp(point.y, center.y - m_minorRadius, center.y + m_minorRadius);
        return;
    }
    const float dx = point.x - center.x;
    const float dy = point.y - center.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    // With a radius of zero or more, passing this test means distance is above zero, so the
    // division is defined. Radius 10 and an offset of (30, 40) give distance 50 and scale 0.2,
    // moving the point to (6, 8) from the centre.
    if (distance > m_majorRadius) {
        const float scale = m_majorRadius / distance;
        point.x = center.x + dx * scale;
        point.y = center.y + dy * scale;
    }
}

void GeometryInfo::get2DBounds(const Coord3D& position, float angle, Region2D& bounds) const
{
    if (m_type != GEOMETRY_BOX) {
        bounds.lo = {position.x - m_majorRadius, position.y - m_majorRadius};
        bounds.hi = {position.x + m_majorRadius, position.y + m_majorRadius};
        return;
    }
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // The two half axes turned by the angle, in radians; their sums and differences are the four
    // corners. Major 10 and minor 5 at a quarter turn reach about 5 along x and 10 along y.
    const float majorX = m_majorRadius * c;
    const float majorY = m_majorRadius * s;
    const float minorX = -m_minorRadius * s;
    const float minorY = m_minorRadius * c;
    const float cornersX[4] = {majorX + minorX, majorX - minorX, -majorX + minorX, -majorX - minorX};
    const float cornersY[4] = {majorY + minorY, majorY - minorY, -majorY + minorY, -majorY - minorY};
    bounds.lo = {position.x + *std::min_element(cornersX, cornersX + 4),
                 position.y + *std::min_element(cornersY, cornersY + 4)};
    bounds.hi = {position.x + *std::max_element(cornersX, cornersX + 4),
                 position.y + *std::max_element(cornersY, cornersY + 4)};
}

void GeometryInfo::randomPointInside(Coord3D& offset) const
{
    offset.z = 0.0f;
    if (m_type == GEOMETRY_BOX) {
        offset.x = getLogicRandomReal(-m_majorRadius, m_majorRadius);
        offset.y = getLogicRandomReal(-m_minorRadius, m_minorRadius);
        return;
    }
    // Draws from the enclosing square and rejects points outside the circle, which keeps the
    // spread even over the disc. The number of random draws therefore varies per call, about 1.27
    // pairs on average.
    do {
        offset.x = getLogicRandomReal(-m_majorRadius, m_majorRadius);
        offset.y = getLogicRandomReal(-m_majorRadius, m_majorRadius);
    } while (offset.x * offset.x + offset.y * offset.y > m_majorRadius * m_majorRadius);
}

void GeometryInfo::randomPointOnPerimeter(Coord3D& offset) const
{
    if (m_type != GEOMETRY_BOX) {
        offset.x = 0.0f;
        offset.y = 0.0f;
        return;
    }
    offset.z = 0.0f;
    // The first draw picks a pair of opposite sides, the second a place along them and the third
    // which of the two. Each pair gets half the picks whatever its length.
    if (getLogicRandomReal(0.0f, 1.0f) < 0.5f) {
        offset.x = getLogicRandomReal(-m_majorRadius, m_majorRadius);
        offset.y = getLogicRandomReal(0.0f, 1.0f) < 0.5f ? -m_minorRadius : m_minorRadius;
    } else {
        offset.y = getLogicRandomReal(-m_minorRadius, m_minorRadius);
        offset.x = getLogicRandomReal(0.0f, 1.0f) < 0.5f ? -m_majorRadius : m_majorRadius;
    }
}

// Pitches are in radians, from this shape's centre to the other's bottom and top, over the
// horizontal distance between the two positions rather than between their edges.
void GeometryInfo::calcPitches(const Coord3D& ownPosition, const GeometryInfo& other, const Coord3D& otherPosition,
                               float& lowestPitch, float& highestPitch) const
{
    const float ownCenterZ = ownPosition.z + (m_type == GEOMETRY_SPHERE ? 0.0f : m_height * 0.5f);
    const float dx = otherPosition.x - ownPosition.x;
    const float dy = otherPosition.y - ownPosition.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    const bool otherIsSphere = other.m_type == GEOMETRY_SPHERE;
    const float top = otherPosition.z + (otherIsSphere ? other.m_majorRadius : other.m_height);
    const float bottom = otherPosition.z - (otherIsSphere ? other.m_majorRadius : 0.0f);
    // atan2 also copes with a distance of zero, giving a quarter turn up or down. From a centre at
    // height 10, a top at 30 and a bottom at 0, 20 away, give about 0.79 and -0.46.
    highestPitch = std::atan2(top - ownCenterZ, distance);
    lowestPitch = std::atan2(bottom - ownCenterZ, distance);
}

void GeometryInfo::xfer(Xfer& xfer)
{
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    // The enum goes through an int32_t because xferInt works on an integer variable; writing it
    // back afterwards serves loading and leaves the type unchanged on saving.
    int32_t type = m_type;
    xfer.xferInt(type);
    m_type = static_cast<GeometryType>(type);
    xfer.xferBool(m_isSmall);
    xfer.xferReal(m_height);
    xfer.xferReal(m_majorRadius);
    xfer.xferReal(m_minorRadius);
    xfer.xferReal(m_boundingCircleRadius);
    xfer.xferReal(m_boundingSphereRadius);
    // The radii were not recalculated here, so without this call a loaded shape could exceed
    // largestBoundingRadius.
    noteBoundingRadii();
}

void GeometryInfo::parseGeometryType(INI& ini, void*, void* store, const void*)
{
    auto* geometry = static_cast<GeometryInfo*>(store);
    geometry->m_type = static_cast<GeometryType>(INI::lookupNameIndex(ini.nextToken(), GeometryNames));
    // Fields can arrive in any order, so each parser recalculates with what is known so far. Radii
    // from a half-read shape also count towards the maximum, which may end up above the final
    // shape's own.
    geometry->calcBoundingRadii();
}

void GeometryInfo::parseGeometryIsSmall(INI& ini, void*, void* store, const void*)
{
    auto* geometry = static_cast<GeometryInfo*>(store);
    geometry->m_isSmall = INI::scanBoolToken(ini.nextToken());
    geometry->calcBoundingRadii();
}

void GeometryInfo::parseGeometryHeight(INI& ini, void*, void* store, const void*)
{
    static_cast<GeometryInfo*>(store)->readReal(ini, &GeometryInfo::m_height);
}

void GeometryInfo::parseGeometryMajorRadius(INI& ini, void*, void* store, const void*)
{
    static_cast<GeometryInfo*>(store)->readReal(ini, &GeometryInfo::m_majorRadius);
}

void GeometryInfo::parseGeometryMinorRadius(INI& ini, void*, void* store, const void*)
{
    static_cast<GeometryInfo*>(store)->readReal(ini, &GeometryInfo::m_minorRadius);
}

// Shared by the three dimension parsers, with the member pointer choosing the target. Unlike set,
// it does not copy the major radius into the other dimensions of a sphere or cylinder.
void GeometryInfo::readReal(INI& ini, float GeometryInfo::*field)
{
    this->*field = INI::scanRealToken(ini.nextToken());
    calcBoundingRadii();
}
