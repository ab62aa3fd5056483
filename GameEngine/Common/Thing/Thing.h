#pragma once
// Thing: the common base of the logic's Object and the client's Drawable: its object type, a 3x4
// transform with the position and facing angle kept beside it, cached derived values (the unit
// direction and two heights above the ground) and the kind-of tests. Every change of the transform
// goes through the four setters, which keep the caches consistent and then tell the subclass the
// old transform, position and angle (reactToTransformChange).
//
// Thing has no pool of its own: getObjectMemoryPool on it is ERROR_BUG; Object and Drawable have
// their own. Distances in world units, angles in radians, heights above the ground in world units.
//
// ThingTerrainInterface: what a thing asks of the terrain, reached through TheThingTerrain. While
// no terrain exists the ground is at height 0, there is no water and slopes are flat.

#include "BaseLib/Matrix3D.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Common/Thing/KindOfMask.h"

#include <cstdint>

class Drawable;
class Object;
class ThingTemplate;

class ThingTerrainInterface {
public:
    virtual ~ThingTerrainInterface() = default;
    // Height of the ground at (x, y).
    virtual float getGroundHeight(float x, float y) const = 0;
    // True when water stands above the ground at (x, y); `waterZ` (may be null) receives its height.
    virtual bool isUnderwater(float x, float y, float* waterZ) const = 0;
    // A transform at `position` turned by `angle` whose z axis follows the ground normal; with
    // `stickToGround` the position is put on the ground.
    virtual Matrix3D alignOnTerrain(float angle, const Coord3D& position, bool stickToGround) const = 0;
};

class Thing : public MemoryPoolObject {
public:
    // Cache flag bits.
    static constexpr uint32_t VALID_DIRVECTOR = 0x01;
    static constexpr uint32_t VALID_ALTITUDE_TERRAIN = 0x02;
    static constexpr uint32_t VALID_ALTITUDE_SEAWATER = 0x04;

    // The base template given at construction (null for a bare thing).
    const ThingTemplate* getTemplate() const { return m_template; }
    // The last link of the template's override chain: every query of template fields goes here.
    const ThingTemplate* resolvedTemplate() const;

    const Coord3D* getPosition() const { return &m_position; }
    float getOrientation() const { return m_angle; }
    const Matrix3D* getTransformMatrix() const { return &m_transform; }

    void setPosition(const Coord3D& position);
    void setPositionZ(float z);
    void setFacingAngle(float angle);
    void setTransform(const Matrix3D& transform);
    // The transform with the facing it was made with. The facing setTransform derives from the
    // matrix can differ from that one in its last bit, so a save restores both as they were.
    void setTransform(const Matrix3D& transform, float angle);

    float cachedHeightAboveTerrain() const;
    float heightAboveTerrainOrWater() const;
    // Higher above the terrain than -9 x the global gravity.
    bool isSignificantlyAirborne() const;
    // (cos angle, sin angle, 0).
    const Coord3D* facingDirection2D() const;
    void facingDirection2D(Coord3D& direction) const;
    // The transform's x axis normalised; (0, 0, 0) for a zero axis.
    void unitDirectionVector3D(Coord3D& direction) const;
    // `outTransform` = transform x `localTransform`; `outPosition` = `localPosition` moved into the
    // world. Either pair may be null.
    void transformToWorld(const Coord3D* localPosition, const Matrix3D* localTransform, Coord3D* outPosition,
                          Matrix3D* outTransform) const;
    // Nothing when either is null.
    void transformPoint(const Coord3D* localPoint, Coord3D* outPoint) const;

    // Kind-of tests of the resolved template; a bit outside 0 to 115 throws std::out_of_range.
    bool hasKindOf(KindOfType bit) const;
    bool hasAnyKindOf(const KindOfMaskType& kinds) const;
    bool matchesKindOfMasks(const KindOfMaskType& required, const KindOfMaskType& forbidden) const;

    // The Object this thing is, or null; Object answers itself.
    virtual const Object* asObject() const { return nullptr; }
    virtual Object* asObject() { return nullptr; }
    // The Drawable this thing is, or null; Drawable answers itself.
    virtual const Drawable* asDrawable() const { return nullptr; }
    virtual Drawable* asDrawable() { return nullptr; }

protected:
    Thing() = default;
    explicit Thing(const ThingTemplate* thingTemplate) : m_template(thingTemplate) {}

    // Position z minus the ground height below it; Object refines it.
    virtual float calculateHeightAboveTerrain() const;
    // Called last by every setter with the values before the change. Object and Drawable update
    // what depends on their placement.
    virtual void reactToTransformChange(const Matrix3D* oldTransform, const Coord3D* oldPosition, float oldAngle);

private:
    bool sticksToTerrainSlope() const;

    const ThingTemplate* m_template = nullptr;
    Matrix3D m_transform;
    Coord3D m_position;
    float m_angle = 0.0f;
    mutable Coord3D m_cachedDirVector;
    mutable float m_cachedAltitudeAboveTerrain = 0.0f;
    mutable float m_cachedAltitudeAboveTerrainOrWater = 0.0f;
    mutable uint32_t m_cacheFlags = 0;
};
