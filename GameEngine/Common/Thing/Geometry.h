#pragma once
// GeometryInfo: the simple extent shape of an object type and of each object: a sphere, a vertical
// cylinder or a box, with a height and two radii, and two derived radii (a bounding circle in the
// ground plane and a bounding sphere). World units; angles in radians.
//
// Position convention: an object's position is the centre of the footprint at the bottom of
// cylinders and boxes, and the centre of spheres. Footprint tests treat boxes as aligned with the
// world axes (the object's angle is ignored).
//
// Random points draw from the logic generator: simulation only.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Settings/Snapshot.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <cstdint>

class INI;

enum GeometryType : int32_t {
    GEOMETRY_SPHERE = 0,
    GEOMETRY_CYLINDER = 1,
    GEOMETRY_BOX = 2,
};

// "SPHERE", "CYLINDER", "BOX", null.
extern const char* const GeometryNames[];

class GeometryInfo : public Snapshot {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    GeometryInfo() { calcBoundingRadii(); }
    GeometryInfo(GeometryType type, bool isSmall, float height, float majorRadius, float minorRadius);

    // A sphere takes the major radius as height and both radii; a cylinder the height and the major
    // radius for both radii; a box all three; another shape value sets only shape and flag.
    void set(GeometryType type, bool isSmall, float height, float majorRadius, float minorRadius);
    void calcBoundingRadii();

    // A sphere's radius, or the height of a cylinder or box, becomes `height`.
    void setMaxHeightAbovePosition(float height);
    // Adds `delta` to both radii.
    void expandFootprint(float delta);

    GeometryType getGeomType() const { return m_type; }
    bool getIsSmall() const { return m_isSmall; }
    float getHeight() const { return m_height; }
    float getMajorRadius() const { return m_majorRadius; }
    float getMinorRadius() const { return m_minorRadius; }
    float getBoundingCircleRadius() const { return m_boundingCircleRadius; }
    float getBoundingSphereRadius() const { return m_boundingSphereRadius; }
    // At least every bounding radius (circle or sphere) that any shape of the program holds: a
    // search may pass over what lies farther than its reach plus this without reading its shape.
    static float largestBoundingRadius();

    float getMaxHeightAbovePosition() const;
    float getMaxHeightBelowPosition() const;
    float getZDeltaToCenterPosition() const;
    // The position raised to the shape's centre; answers the centre's z.
    float centerPosition(const Coord3D& position, Coord3D& center) const;
    float footprintArea() const;

    bool isPointInFootprint(const Coord3D& center, const Coord3D& point) const;
    void clipPointToFootprint(const Coord3D& center, Coord3D& point) const;
    // The axis-aligned rectangle holding the shape turned by `angle` at `position`.
    void get2DBounds(const Coord3D& position, float angle, Region2D& bounds) const;

    // Offsets from the position with z = 0 (randomPointOnPerimeter leaves z alone for round shapes).
    void randomPointInside(Coord3D& offset) const;
    void randomPointOnPerimeter(Coord3D& offset) const;

    // Lowest and highest pitch from this shape's centre at `ownPosition` to the other shape.
    void calcPitches(const Coord3D& ownPosition, const GeometryInfo& other, const Coord3D& otherPosition,
                     float& lowestPitch, float& highestPitch) const;

    void crc(Xfer&) override {}
    // Version 1: shape, is small, height, major, minor, bounding circle, bounding sphere.
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

    // Field parsers of the object type's rows; each recomputes the derived radii. `store` is the
    // GeometryInfo.
    static void parseGeometryType(INI& ini, void* instance, void* store, const void* userData);
    static void parseGeometryIsSmall(INI& ini, void* instance, void* store, const void* userData);
    static void parseGeometryHeight(INI& ini, void* instance, void* store, const void* userData);
    static void parseGeometryMajorRadius(INI& ini, void* instance, void* store, const void* userData);
    static void parseGeometryMinorRadius(INI& ini, void* instance, void* store, const void* userData);

private:
    // Every change of the two bounding radii ends here.
    void noteBoundingRadii() const;
    // Reads one real into `field` and recomputes the derived radii.
    void readReal(INI& ini, float GeometryInfo::*field);

    GeometryType m_type = GEOMETRY_SPHERE;
    bool m_isSmall = false;
    float m_height = 1.0f;
    float m_majorRadius = 1.0f;
    float m_minorRadius = 1.0f;
    float m_boundingCircleRadius = 0.0f;
    float m_boundingSphereRadius = 0.0f;
};
