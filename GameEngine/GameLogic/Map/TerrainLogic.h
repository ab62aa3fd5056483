#pragma once
// TerrainLogic: what the object code asks of the map's terrain (TheTerrainLogic): heights per path
// layer, water, and the active boundary. A null slot means no map is loaded: objects are never
// outside the boundary.
//
// Logic thread only.

#include "GameEngine/Common/System/GameType.h"

#include <cstdint>
#include <vector>

class Object;

// A polygon trigger area of the map.
class PolygonTrigger {
public:
    virtual ~PolygonTrigger() = default;
    // Whole world units.
    virtual bool pointInTrigger(int32_t x, int32_t y) const = 0;
};

class TerrainLogic {
public:
    virtual ~TerrainLogic() = default;

    virtual float getGroundHeight(float x, float y) const = 0;
    // The height of a path layer (1 ground, a bridge, 15 wall) at (x, y).
    virtual float getLayerHeight(float x, float y, int32_t layer) const = 0;
    // True when water covers the ground at (x, y); the heights go to the outputs (may be null).
    virtual bool isUnderwater(float x, float y, float* waterZ, float* groundZ) const = 0;
    // The path layer for a destination point: the ground (1), the wall layer (15) near wall height,
    // or a bridge layer whose deck covers the point.
    virtual int32_t chooseLayerAtDestination(const Coord3D& point) const = 0;
    // The rectangle of the active map area, world units.
    virtual Region2D getActiveBoundary() const = 0;
    // The two points at which a BRIDGE object is attacked: the deck's end points, each moved half
    // the deck width inward; both the object's position when no bridge matches.
    virtual void getBridgeAttackPoints(const Object& bridge, Coord3D& first, Coord3D& second) const = 0;
    // Whether no terrain rises above the straight line between the two points.
    virtual bool isClearLineOfSight(const Coord3D& from, const Coord3D& to) const = 0;

    // The map's polygon triggers, in map order.
    virtual const std::vector<const PolygonTrigger*>& getPolygonTriggers() const = 0;
    // The logic frame's terrain phase, and the reset between matches.
    virtual void update() = 0;
    virtual void reset() = 0;
};
