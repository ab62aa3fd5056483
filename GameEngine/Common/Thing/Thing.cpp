/*
 * Keeps a thing's matrix, position and angle together and answers queries about its height,
 * direction and kinds. Each setter saves the old placement, writes the new one, drops or adjusts
 * cached values and ends in reactToTransformChange, so the hook already sees the new state. Things
 * that stick to slopes take their matrix from the terrain's alignment. Heights and the 2D
 * direction are computed on the first query after their bit in m_cacheFlags is cleared, which
 * const methods can do because those fields are mutable.
 */
#include "GameEngine/Common/Thing/Thing.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/Thing/ThingGlobals.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"

#include <cmath>

namespace {

Vector3 toVector(const Coord3D& c)
{
    return {c.x, c.y, c.z};
}

Coord3D toCoord(const Vector3& v)
{
    return {v.X, v.Y, v.Z};
}

} // namespace

const ThingTemplate* Thing::resolvedTemplate() const
{
    return m_template != nullptr ? m_template->getFinalOverride() : nullptr;
}

bool Thing::sticksToTerrainSlope() const
{
    // Looked up by name once, on the first call, and kept for later ones.
    static const KindOfType stick = KindOfMaskType::bitOf("STICK_TO_TERRAIN_SLOPE");
    const ThingTemplate* thing = resolvedTemplate();
    // The terrain test is part of the answer: once this is true, the setters dereference
    // TheThingTerrain without a check of their own.
    return thing != nullptr && thing->isKindOf(stick) && TheThingTerrain != nullptr;
}

void Thing::setPosition(const Coord3D& position)
{
    if (sticksToTerrainSlope()) {
        // setTransform reads position and angle back from the aligned matrix, clears the caches
        // and calls the hook itself, hence the early return.
        setTransform(TheThingTerrain->alignOnTerrain(m_angle, position, true));
        return;
    }
    const Matrix3D oldTransform = m_transform;
    const Coord3D oldPosition = m_position;
    m_transform.Set_Translation(toVector(position));
    m_position = position;
    // Both heights depend on x and y, so they are dropped; the direction depends on the angle
    // alone and stays valid.
    m_cacheFlags &= ~(VALID_ALTITUDE_TERRAIN | VALID_ALTITUDE_SEAWATER);
    reactToTransformChange(&oldTransform, &oldPosition, m_angle);
}

void Thing::setPositionZ(float z)
{
    if (sticksToTerrainSlope()) {
        setTransform(TheThingTerrain->alignOnTerrain(m_angle, {m_position.x, m_position.y, z}, true));
        return;
    }
    const Matrix3D oldTransform = m_transform;
    const Coord3D oldPosition = m_position;
    const float delta = z - m_position.z;
    m_transform[2].W = z;
    m_position.z = z;
    // Ground and water below an unchanged x and y stay put, so a valid height shifts by as much as
    // z: when z goes from 10 to 15, a cached 4 becomes 9. An invalid height is left for the next
    // query to compute.
    if ((m_cacheFlags & VALID_ALTITUDE_TERRAIN) != 0)
        m_cachedAltitudeAboveTerrain += delta;
    if ((m_cacheFlags & VALID_ALTITUDE_SEAWATER) != 0)
        m_cachedAltitudeAboveTerrainOrWater += delta;
    reactToTransformChange(&oldTransform, &oldPosition, m_angle);
}

void Thing::setFacingAngle(float angle)
{
    const Matrix3D oldTransform = m_transform;
    const Coord3D oldPosition = m_position;
    const float oldAngle = m_angle;
    const Coord3D point = toCoord(m_transform.Get_Translation());
    if (sticksToTerrainSlope())
        m_transform = TheThingTerrain->alignOnTerrain(angle, point, true);
    else
        m_transform.Set_Z_Rotation(angle, toVector(point));
    // The matrix above is built from the angle as given; only the stored angle is normalised.
    m_angle = normalizeAngle(angle);
    m_position = point;
    m_cacheFlags &= ~VALID_DIRVECTOR;
    reactToTransformChange(&oldTransform, &oldPosition, oldAngle);
}

void Thing::setTransform(const Matrix3D& transform)
{
    setTransform(transform, transform.Get_Z_Rotation());
}

void Thing::setTransform(const Matrix3D& transform, float angle)
{
    const Matrix3D oldTransform = m_transform;
    const Coord3D oldPosition = m_position;
    const float oldAngle = m_angle;
    m_transform = transform;
    m_position = toCoord(transform.Get_Translation());
    m_angle = angle;
    m_cacheFlags = 0;
    reactToTransformChange(&oldTransform, &oldPosition, oldAngle);
}

float Thing::calculateHeightAboveTerrain() const
{
    const float ground =
        TheThingTerrain != nullptr ? TheThingTerrain->getGroundHeight(m_position.x, m_position.y) : 0.0f;
    return m_position.z - ground;
}

void Thing::reactToTransformChange(const Matrix3D*, const Coord3D*, float) {}

float Thing::cachedHeightAboveTerrain() const
{
    if ((m_cacheFlags & VALID_ALTITUDE_TERRAIN) == 0) {
        // A virtual call, so a subclass's own way of measuring is what gets cached.
        m_cachedAltitudeAboveTerrain = calculateHeightAboveTerrain();
        m_cacheFlags |= VALID_ALTITUDE_TERRAIN;
    }
    return m_cachedAltitudeAboveTerrain;
}

float Thing::heightAboveTerrainOrWater() const
{
    if ((m_cacheFlags & VALID_ALTITUDE_SEAWATER) == 0) {
        float waterZ = 0.0f;
        // Over water the height counts from the surface: z 12 with water at 10 gives 2, even if
        // the ground lies at 3. Elsewhere the terrain height is reused, which fills that cache as
        // well.
        if (TheThingTerrain != nullptr && TheThingTerrain->isUnderwater(m_position.x, m_position.y, &waterZ))
            m_cachedAltitudeAboveTerrainOrWater = m_position.z - waterZ;
        else
            m_cachedAltitudeAboveTerrainOrWater = cachedHeightAboveTerrain();
        m_cacheFlags |= VALID_ALTITUDE_SEAWATER;
    }
    return m_cachedAltitudeAboveTerrainOrWater;
}

bool Thing::isSignificantlyAirborne() const
{
    // Gravity is negative when it pulls down, so the product is a positive threshold: a gravity of
    // -1 asks for more than 9 units.
    return cachedHeightAboveTerrain() > -9.0f * globalGravity();
}

// The pointer leads to the cache inside this thing, so its contents change when the direction is
// recomputed after a turn. The overload below copies the value out for callers that keep it.
const Coord3D* Thing::facingDirection2D() const
{
    if ((m_cacheFlags & VALID_DIRVECTOR) == 0) {
        m_cachedDirVector = {std::cos(m_angle), std::sin(m_angle), 0.0f};
        m_cacheFlags |= VALID_DIRVECTOR;
    }
    return &m_cachedDirVector;
}

void Thing::facingDirection2D(Coord3D& direction) const
{
    direction = *facingDirection2D();
}

void Thing::unitDirectionVector3D(Coord3D& direction) const
{
    const Vector3 axis = m_transform.Get_X_Vector();
    const float length = std::sqrt(axis.X * axis.X + axis.Y * axis.Y + axis.Z * axis.Z);
    // Guards the divisions below, which would give NaN for a zero axis. An axis of (0, 3, 4) has
    // length 5 and gives (0, 0.6, 0.8).
    if (length == 0.0f) {
        direction = {0.0f, 0.0f, 0.0f};
        return;
    }
    direction = {axis.X / length, axis.Y / length, axis.Z / length};
}

void Thing::transformToWorld(const Coord3D* localPosition, const Matrix3D* localTransform, Coord3D* outPosition,
                             Matrix3D* outTransform) const
{
    if (outTransform != nullptr && localTransform != nullptr)
        Matrix3D::Multiply(m_transform, *localTransform, *outTransform);
    if (outPosition != nullptr && localPosition != nullptr)
        *outPosition = toCoord(m_transform.Transform_Vector(toVector(*localPosition)));
}

void Thing::transformPoint(const Coord3D* localPoint, Coord3D* outPoint) const
{
    if (localPoint == nullptr || outPoint == nullptr)
        return;
    *outPoint = toCoord(m_transform.Transform_Vector(toVector(*localPoint)));
}

bool Thing::hasKindOf(KindOfType bit) const
{
    const ThingTemplate* thing = resolvedTemplate();
    if (thing == nullptr) {
        // The result is dropped; the call is there to throw for a bad bit, so a thing without a
        // template rejects it too.
        KindOfMaskType().test(bit); // range check
        return false;
    }
    return thing->isKindOf(bit);
}

bool Thing::hasAnyKindOf(const KindOfMaskType& kinds) const
{
    const ThingTemplate* thing = resolvedTemplate();
    return thing != nullptr && thing->getKindOf().anyIntersectionWith(kinds);
}

bool Thing::matchesKindOfMasks(const KindOfMaskType& required, const KindOfMaskType& forbidden) const
{
    const ThingTemplate* thing = resolvedTemplate();
    // Without a template the mask is empty, so nothing is forbidden and the match succeeds only
    // when nothing is required.
    const KindOfMaskType own = thing != nullptr ? thing->getKindOf() : KindOfMaskType();
    return !own.anyIntersectionWith(forbidden) && own.containsAll(required);
}
