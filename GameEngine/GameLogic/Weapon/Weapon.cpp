/*
 * Runs one weapon of an object: its clip, its shot and reload waits, its barrels, and the tests of
 * whether a target can be reached. Waits are stored as absolute logic frames and compared with
 * now(), so a wait ends by being asked about, not by a per-frame update. The public fire methods
 * lead into fireWeaponInternal, which checks waits and ammunition, picks barrel and scatter point,
 * passes the shot to the template and then books it or starts a reload. Attack ranges and reload
 * times go through computeBonus. In a set with shared reload time, a weapon's next-shot frame is
 * handed to the whole set.
 */
#include "GameEngine/GameLogic/Weapon/Weapon.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/BoneSource.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/ProjectileSupportUpdates.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/Weapon/WeaponSet.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <strings.h>

namespace {

// Pitch limits from -PI to PI or wider count as no limit at all.
constexpr float FULL_PITCH = PI;
// A weapon whose minimum range exceeds this backs off from a victim that is too close.
constexpr float BACK_OFF_MINIMUM_RANGE = 10.0f;

// How many launch bones the object's model has for the weapon slot in its current state; 0 without any.
int32_t barrelCountOf(const Object* source, int32_t slot)
{
    if (source == nullptr || TheBoneSource == nullptr)
        return 0;
    return TheBoneSource->getBarrelCount(*source->getTemplate(), source->getModelConditionFlags(), slot);
}

} // namespace

Weapon::Weapon(const WeaponTemplate* weapon, int32_t slot) : m_template(weapon), m_slot(slot)
{
    if (m_template != nullptr) {
        // Counted from the frame in which the weapon is made.
        m_suspendFXFrame = now() + m_template->getSuspendFXDelay();
        m_numShotsForCurBarrel = m_template->getShotsPerBarrel();
        // Worked out once, so that isWithinTargetPitch can skip the geometry for weapons without a
        // real limit.
        m_pitchLimited = m_template->getMinTargetPitch() > -FULL_PITCH || m_template->getMaxTargetPitch() < FULL_PITCH;
    }
}

Weapon::~Weapon() = default;

uint32_t Weapon::now()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

// Null means that the weapon reloads on its own.
WeaponSet* Weapon::sharingSet(const Object* source)
{
    if (source == nullptr)
        return nullptr;
    // Callers hold the source as const, but a shared reload has to write to its weapon set.
    WeaponSet* set = const_cast<Object*>(source)->getWeaponSet();
    return set != nullptr && set->isSharedReloadTime() ? set : nullptr;
}

// Not a plain getter: once the wait is over it stores the settled status.
WeaponStatus Weapon::getStatus()
{
    const uint32_t frame = now();
    // A running pre-attack hides the stored status, whatever that is.
    if (frame < m_whenPreAttackFinished)
        return PRE_ATTACK;
    // If firing is allowed from frame 120, frame 119 still gives the stored waiting status; frame
    // 120 gives READY_TO_FIRE, or OUT_OF_AMMO with an empty clip.
    if (frame >= m_whenWeCanFireAgain)
        m_status = m_ammoInClip == 0 ? OUT_OF_AMMO : READY_TO_FIRE;
    return m_status;
}

// The condition bits of the caller, the source and perhaps its container are joined first; then
// the global set and the template's own set each add their bonuses for the same bits.
WeaponBonus Weapon::computeBonus(const Object* source, WeaponBonusConditionFlags extra) const
{
    WeaponBonus bonus;
    WeaponBonusConditionFlags conditions = extra;
    if (source != nullptr) {
        conditions |= source->getWeaponBonusCondition();
        const Object* container = source->getContainedBy();
        // A passenger gets its container's conditions only if the container passes them on.
        if (container != nullptr && container->getContain() != nullptr &&
            container->getContain()->isWeaponBonusPassedToPassengers())
            conditions |= container->getWeaponBonusCondition();
    }
    if (TheWritableGlobalData != nullptr)
        TheWritableGlobalData->weaponBonusSet.appendBonuses(conditions, bonus);
    if (m_template != nullptr && m_template->getExtraBonus() != nullptr)
        m_template->getExtraBonus()->appendBonuses(conditions, bonus);
    return bonus;
}

// The weapon must have a template: it is read unchecked here and in the two methods below.
float Weapon::getAttackRange(const Object* source) const
{
    return m_template->getAttackRange(computeBonus(source, 0));
}

uint32_t Weapon::getClipReloadTime(const Object* source) const
{
    return m_template->getClipReloadTime(computeBonus(source, 0));
}

float Weapon::getPrimaryDamageRadius(const Object* source) const
{
    return m_template->getPrimaryDamageRadius(computeBonus(source, 0));
}

float Weapon::getAttackDistance(const Object* source, const Object* victim) const
{
    // The range plus both radii, so a distance between centres: range 100 with radii 10 and 15
    // gives 125.
    float distance = getAttackRange(source) + source->getGeometryInfo().getBoundingCircleRadius();
    if (victim != nullptr)
        distance += victim->getGeometryInfo().getBoundingCircleRadius();
    return distance;
}

// Meant for a range test, not as the nearest distance: the first attack point is taken as soon as
// it is in range, even if the second is closer. Otherwise the second one's distance is returned,
// in range or not. Needs the terrain logic.
float Weapon::distanceSquaredToBridge(const Object* source, const Coord3D& sourcePosition, const Object& bridge) const
{
    Coord3D first{};
    Coord3D second{};
    TheTerrainLogic->getBridgeAttackPoints(bridge, first, second);
    const float radius = source->getGeometryInfo().getBoundingCircleRadius();
    const float range = getAttackRange(source);
    const float toFirst =
        partitionDistanceSquared(sourcePosition, radius, first, 0.0f, FROM_BOUNDINGSPHERE_2D, nullptr);
    if (toFirst <= range * range)
        return toFirst;
    return partitionDistanceSquared(sourcePosition, radius, second, 0.0f, FROM_BOUNDINGSPHERE_2D, nullptr);
}

bool Weapon::isVictimInRange(const Object* source, const Object* victim) const
{
    if (m_template == nullptr || source == nullptr || victim == nullptr || ThePartitionManager == nullptr)
        return false;
    static const KindOfType bridge = KindOfMaskType::bitOf("BRIDGE");
    const float distanceSquared =
        victim->hasKindOf(bridge) && TheTerrainLogic != nullptr
            ? distanceSquaredToBridge(source, *source->getPosition(), *victim)
            : ThePartitionManager->distanceBetweenObjects(*source, *victim, FROM_BOUNDINGSPHERE_2D);
    const float minimum = m_template->getMinimumAttackRange();
    const float range = getAttackRange(source);
    // Squares are compared to save the root: with a minimum of 20 and a range of 100, values from
    // 400 to 10000 pass.
    if (distanceSquared < minimum * minimum || distanceSquared > range * range)
        return false;
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    // Against a structure a contact weapon needs more than the distance: the victim must be among
    // the objects that the source may be colliding with.
    if (m_template->isContactWeapon() && victim->hasKindOf(structure)) {
        SimpleObjectIterator* touching =
            ThePartitionManager->iteratePotentialCollisions(*source->getPosition(), source->getGeometryInfo(), 0.0f);
        bool touches = false;
        // The loop ends through its condition rather than by returning, so that the iterator is
        // deleted on each path.
        for (Object* other = touching->first(); other != nullptr && !touches; other = touching->next())
            touches = other == victim;
        // The iterator belongs to the caller.
        delete touching;
        return touches;
    }
    return true;
}

bool Weapon::isPositionInRange(const Object* source, const Coord3D& position) const
{
    if (m_template == nullptr || source == nullptr || ThePartitionManager == nullptr)
        return false;
    const float distanceSquared =
        ThePartitionManager->distanceObjectToPosition(*source, position, FROM_BOUNDINGSPHERE_2D);
    const float minimum = m_template->getMinimumAttackRange();
    const float range = getAttackRange(source);
    return distanceSquared >= minimum * minimum && distanceSquared <= range * range;
}

bool Weapon::isTooClose(const Object* source, const Object* victim) const
{
    if (m_template == nullptr || source == nullptr || victim == nullptr || ThePartitionManager == nullptr)
        return false;
    const float minimum = m_template->getMinimumAttackRange();
    // Without a minimum range nothing can be too close, so the distance need not be measured.
    if (minimum == 0.0f)
        return false;
    return ThePartitionManager->distanceBetweenObjects(*source, *victim, FROM_BOUNDINGSPHERE_2D) < minimum * minimum;
}

// Answers true whenever there is nothing to restrict: no template, a contact weapon, no real pitch
// limit, or a missing object.
bool Weapon::isWithinTargetPitch(const Object* source, const Object* victim) const
{
    if (m_template == nullptr || m_template->isContactWeapon() || !m_pitchLimited || source == nullptr ||
        victim == nullptr)
        return true;
    // A height difference below 10 counts as level and passes, even if the limits leave out level
    // fire.
    if (std::fabs(victim->getPosition()->z - source->getPosition()->z) < 10.0f)
        return true;
    float lowest = 0.0f;
    float highest = 0.0f;
    source->getGeometryInfo().calcPitches(*source->getPosition(), victim->getGeometryInfo(), *victim->getPosition(),
                                          lowest, highest);
    const float minPitch = m_template->getMinTargetPitch();
    const float maxPitch = m_template->getMaxTargetPitch();
    // True when the victim's span of angles overlaps the allowed one. With limits -0.2 to 0.5, a
    // span of 0.4 to 0.9 passes by its lower end and -0.5 to 0.8 by enclosing the limits, while
    // 0.6 to 0.9 fails.
    return (lowest >= minPitch && lowest <= maxPitch) || (highest >= minPitch && highest <= maxPitch) ||
           (lowest <= minPitch && highest >= maxPitch);
}

// Measures as if the source stood at sourcePosition. A victim takes precedence over a target
// point; with neither, the result is false and distanceSquared keeps its old value.
bool Weapon::distanceSquaredFrom(const Object* source, const Coord3D& sourcePosition, const Object* victim,
                                 const Coord3D* target, bool measureBridges, float& distanceSquared) const
{
    if (m_template == nullptr || source == nullptr || ThePartitionManager == nullptr)
        return false;
    static const KindOfType bridge = KindOfMaskType::bitOf("BRIDGE");
    // Bridges are measured by their attack points only on request; otherwise they are treated like
    // any other object.
    if (victim != nullptr && measureBridges && victim->hasKindOf(bridge) && TheTerrainLogic != nullptr)
        distanceSquared = distanceSquaredToBridge(source, sourcePosition, *victim);
    else if (victim != nullptr)
        distanceSquared =
            ThePartitionManager->distanceFromPositionToObject(sourcePosition, *source, *victim, FROM_BOUNDINGSPHERE_2D);
    else if (target != nullptr)
        distanceSquared = partitionDistanceSquared(sourcePosition, source->getGeometryInfo().getBoundingCircleRadius(),
                                                   *target, 0.0f, FROM_BOUNDINGSPHERE_2D, nullptr);
    else
        return false;
    return true;
}

bool Weapon::isWithinRangeOfObject(const Object* source, const Coord3D& goal, const Object* victim,
                                   const Coord3D* target) const
{
    float distanceSquared = 0.0f;
    if (!distanceSquaredFrom(source, goal, victim, target, true, distanceSquared))
        return false;
    // A weapon without a minimum range has no near limit (the margin alone would refuse a victim
    // it already touches).
    const float minimum = m_template->getMinimumAttackRange();
    if (minimum > 0.0f && distanceSquared < (minimum + ATTACK_RANGE_FUDGE) * (minimum + ATTACK_RANGE_FUDGE))
        return false;
    // The far limit is drawn in by the same margin by which the near limit was pushed out.
    const float range = getAttackRange(source) - ATTACK_RANGE_FUDGE;
    return range * range >= distanceSquared;
}

// Unlike isWithinRangeOfObject, this test uses the exact limits without a margin and measures a
// bridge as a plain object.
bool Weapon::isGoalPositionWithinAttackRange(const Object* source, const Coord3D& sourcePosition, const Object* victim,
                                             const Coord3D* target) const
{
    float distanceSquared = 0.0f;
    if (!distanceSquaredFrom(source, sourcePosition, victim, target, false, distanceSquared))
        return false;
    const float minimum = m_template->getMinimumAttackRange();
    const float range = getAttackRange(source);
    return distanceSquared >= minimum * minimum && distanceSquared <= range * range;
}

bool Weapon::isClearGoalFiringLineOfSightTerrain(const Object* source, const Coord3D& goal, const Object* victim) const
{
    if (victim == nullptr)
        return false;
    // The line ends at the centre of the victim's shape, not at its position.
    Coord3D center{};
    victim->getGeometryInfo().centerPosition(*victim->getPosition(), center);
    return isClearGoalFiringLineOfSightTerrain(source, goal, center);
}

bool Weapon::isClearGoalFiringLineOfSightTerrain(const Object* source, const Coord3D& goal, const Coord3D& target) const
{
    // Without terrain nothing can block the line.
    if (source == nullptr || TheTerrainLogic == nullptr)
        return true;
    Coord3D from = goal;
    // Starts at the top of the source's shape, as if it already stood at the goal.
    from.z += source->getGeometryInfo().getMaxHeightAbovePosition();
    return TheTerrainLogic->isClearLineOfSight(from, target);
}

namespace {

// Turns x and y and leaves z alone; a quarter turn makes (0, 1) out of (1, 0).
void rotateInPlane(Coord3D& direction, float angle)
{
    if (angle == 0.0f)
        return;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Both results are computed before either is stored, because y needs the old x.
    const float x = direction.x * c - direction.y * s;
    const float y = direction.x * s + direction.y * c;
    direction.x = x;
    direction.y = y;
}

} // namespace

// The result does not tell whether a point was found: true means only that the source is
// practically on the target and can stay where it is. False comes with a computed point, but also
// with missing input, where the point stays at the origin.
bool Weapon::computeApproachTarget(const Object* source, const Object* victim, const Coord3D* target, float angleOffset,
                                   Coord3D& point) const
{
    point = Coord3D{0.0f, 0.0f, 0.0f};
    if (m_template == nullptr || source == nullptr || ThePartitionManager == nullptr ||
        (victim == nullptr && target == nullptr))
        return false;

    // The direction from the target to the source, and the gap between them.
    Coord3D direction{};
    Coord3D aim{};
    float distanceSquared = 0.0f;
    if (victim != nullptr) {
        aim = *victim->getPosition();
        distanceSquared =
            ThePartitionManager->distanceBetweenObjects(*victim, *source, FROM_BOUNDINGSPHERE_2D, &direction);
    } else {
        aim = *target;
        distanceSquared =
            ThePartitionManager->distanceObjectToPosition(*source, aim, FROM_BOUNDINGSPHERE_2D, &direction);
        // This call measures from the source to the position, the victim's call from the victim to
        // the source; the sign change makes both directions lead away from the target.
        direction = Coord3D{-direction.x, -direction.y, -direction.z};
    }
    const float distance = std::sqrt(distanceSquared);
    const float minimum = m_template->getMinimumAttackRange();

    // A minimum range of 10 or less never causes a retreat.
    if (minimum > BACK_OFF_MINIMUM_RANGE && distance < minimum) {
        // Too close for a weapon with a real minimum range: back off to the middle of the band.
        const Coord3D& from = *source->getPosition();
        direction = Coord3D{from.x - aim.x, from.y - aim.y, 0.0f};
        const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
        // If both stand on the same spot, the direction stays zero instead of being divided by
        // zero.
        if (length > 0.0f) {
            direction.x /= length;
            direction.y /= length;
        }
        if (source->getHeightAboveTerrain() > 0.0f) {
            // An aircraft heading at its target passes over it rather than turning back.
            float difference = std::atan2(aim.y - from.y, aim.x - from.x) - source->getOrientation();
            if (difference > PI)
                difference -= TWO_PI;
            else if (difference < -PI)
                difference += TWO_PI;
            // Less than a quarter turn off counts as heading at the target, and the point moves to
            // its far side.
            if (std::fabs(difference) < PI / 2.0f)
                direction = Coord3D{-direction.x, -direction.y, 0.0f};
        }
        rotateInPlane(direction, angleOffset);
        // Half way between minimum and full range, measured from the edges: range 200, minimum 100
        // and radii 10 and 15 give 150 + 25 = 175 from the aim.
        float reach = (getAttackRange(source) + minimum) / 2.0f + source->getGeometryInfo().getBoundingCircleRadius();
        if (victim != nullptr)
            reach += victim->getGeometryInfo().getBoundingCircleRadius();
        point = Coord3D{aim.x + direction.x * reach, aim.y + direction.y * reach, aim.z};
        if (TheTerrainLogic != nullptr) {
            constexpr float INSET = 10.0f;
            const Region2D boundary = TheTerrainLogic->getActiveBoundary();
            // std::clamp needs a lower bound no greater than the upper one. On a boundary from 0
            // to 15 the inset upper bound would be 5, so the inner max raises it to 10 and both
            // bounds meet there.
            point.x =
                std::clamp(point.x, boundary.lo.x + INSET, std::max(boundary.lo.x + INSET, boundary.hi.x - INSET));
            point.y =
                std::clamp(point.y, boundary.lo.y + INSET, std::max(boundary.lo.y + INSET, boundary.hi.y - INSET));
        }
        return false;
    }

    // Comes before the division by length below, since a gap this small gives no usable direction.
    if (distance < 0.001f) {
        point = *source->getPosition();
        return true;
    }
    // A contact weapon has to reach the target itself, so neither the angle offset nor the range
    // applies.
    if (m_template->isContactWeapon()) {
        point = aim;
        return false;
    }

    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (length > 0.0f)
        direction = Coord3D{direction.x / length, direction.y / length, direction.z / length};
    rotateInPlane(direction, angleOffset);
    // Stopping at nine tenths of the range leaves some slack: a range of 200 gives a point 180
    // from the aim.
    const float reach = getAttackRange(source) * 0.9f;
    point = Coord3D{aim.x + direction.x * reach, aim.y + direction.y * reach, aim.z + direction.z * reach};
    // The pathfinder may move the point, but only for a source whose AI lets its attack position
    // be adjusted.
    if (source->getAI() != nullptr && source->getAI()->isAttackPositionAdjustedByPathfinder() && TheAI != nullptr &&
        TheAI->getPathfinder() != nullptr)
        TheAI->getPathfinder()->adjustToAttackPosition(*source, victim, aim, *this, point);
    return false;
}

bool Weapon::fireWeapon(Object* source, Object* victim, ObjectID* projectileId)
{
    return fireWeaponInternal(source, victim, nullptr, false, false, 0, projectileId, true);
}

bool Weapon::fireWeaponAtPosition(Object* source, const Coord3D& position, ObjectID* projectileId)
{
    return fireWeaponInternal(source, nullptr, &position, false, false, 0, projectileId, true);
}

Object* Weapon::fireAtPositionReturningProjectile(Object* source, const Coord3D& position)
{
    // Stays INVALID_ID when the shot is refused or launches no projectile, and the caller then
    // gets null.
    ObjectID projectile = INVALID_ID;
    fireWeaponInternal(source, nullptr, &position, false, true, 0, &projectile, true);
    return projectile != INVALID_ID && TheGameLogic != nullptr ? TheGameLogic->findObjectByID(projectile) : nullptr;
}

// True means that the shot emptied the clip and an automatic reload has begun. An ordinary shot, a
// refused one and the last round of a clip without automatic reload all give false, so the result
// cannot be used to tell whether a shot was fired.
bool Weapon::fireWeaponInternal(Object* source, Object* victim, const Coord3D* position, bool isProjectileDetonation,
                                bool ignoreRanges, WeaponBonusConditionFlags extraBonus, ObjectID* projectileId,
                                bool inflictDamage)
{
    // Set before any early return, so a refused shot cannot leave an old id with the caller.
    if (projectileId != nullptr)
        *projectileId = INVALID_ID;
    if (m_template == nullptr)
        return false;
    // Units of the shooter's type around it that can help attack the victim with it.
    if (victim != nullptr && source != nullptr && m_template->getRequestAssistRange() > 0.0f)
        AssistedTargetingUpdate::requestAssistance(*source, *victim, m_template->getRequestAssistRange());
    // Like the request for assistance, this comes before the checks of wait and ammunition, so it
    // also happens when no shot follows.
    if (m_template->isLeechRangeWeapon())
        m_leechWeaponRangeActive = true;
    // Disarming branches off here and does not pass the waiting and ammunition checks below.
    if (m_template->getDamageType() == WEAPON_DAMAGE_DISARM)
        return fireDisarmShot(source, victim, extraBonus);

    const WeaponBonus bonus = computeBonus(source, extraBonus);
    // A rate-of-fire factor of 0 or less (additive bonuses can get there) cannot time the next
    // shot: such a weapon does not fire.
    if (!WeaponTemplate::isRateOfFirePositive(bonus))
        return false;

    const uint32_t frame = now();
    if (frame < m_whenPreAttackFinished)
        return false;
    // Settles the status as getStatus does, so firing does not depend on someone having asked for
    // it first.
    if (frame >= m_whenWeCanFireAgain)
        m_status = m_ammoInClip == 0 ? OUT_OF_AMMO : READY_TO_FIRE;
    if (m_status != READY_TO_FIRE || m_ammoInClip == 0)
        return false;

    // Barrels: the slot's launch bones in the source's current model state; a source without any
    // fires every shot from barrel 0, as one barrel.
    const int32_t barrelCount = std::max(1, barrelCountOf(source, m_slot));
    // Reached after the last barrel has had its shots, and also when a new model state has fewer
    // launch bones. With two barrels, barrel 2 becomes 0 again.
    if (m_curBarrel >= barrelCount) {
        m_curBarrel = 0;
        m_numShotsForCurBarrel = m_template->getShotsPerBarrel();
    }

    // A deploying shot of an assault transport sends its passengers against the victim.
    if (m_template->getDamageType() == WEAPON_DAMAGE_DEPLOY && source != nullptr && source->getAI() != nullptr)
        if (AssaultTransportAIInterface* assault = source->getAI()->getAssaultTransportAIInterface())
            assault->beginAssault(victim);
    Coord3D target{};
    if (victim != nullptr)
        target = *victim->getPosition();
    else if (position != nullptr)
        target = *position;
    if (!m_scatterTargetsUnused.empty()) {
        // The pick is a position in the list of unused entries; the value found there is the index
        // into the template's scatter targets.
        const int pick = getLogicRandomInt(0, static_cast<int>(m_scatterTargetsUnused.size()) - 1, __FILE__, __LINE__);
        const int32_t index = m_scatterTargetsUnused[static_cast<std::size_t>(pick)];
        const Coord2D& offset = m_template->getScatterTargets()[static_cast<std::size_t>(index)];
        // The offset is scaled before it is added: an offset of (1, 0) with a scalar of 20 moves
        // the target by 20 along x.
        target.x += offset.x * m_template->getScatterTargetScalar();
        target.y += offset.y * m_template->getScatterTargetScalar();
        // The height is looked up only now, since it must match the shifted x and y.
        target.z = TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(target.x, target.y) : target.z;
        // The last entry fills the gap, so removal moves nothing else: picking position 0 of {0,
        // 1, 2} leaves {2, 1}. The order is free to change because the pick is random, and no
        // entry comes up twice before a refill.
        m_scatterTargetsUnused[static_cast<std::size_t>(pick)] = m_scatterTargetsUnused.back();
        m_scatterTargetsUnused.pop_back();
        // The shot now goes for the scattered point, so the victim must not be passed on.
        victim = nullptr;
    }
    // The template gets either a victim or a point, never both.
    m_template->fireWeaponTemplate(source, m_slot, m_curBarrel, victim, victim != nullptr ? nullptr : &target, bonus,
                                   isProjectileDetonation, ignoreRanges, this, projectileId, inflictDamage);

    // Cannot wrap below zero, as an empty clip was refused above.
    --m_ammoInClip;
    // A loaded count may already be the lowest one: it stays there instead of wrapping around.
    if (m_maxShotCount > std::numeric_limits<int32_t>::min())
        --m_maxShotCount;
    if (m_numShotsForCurBarrel > std::numeric_limits<int32_t>::min())
        --m_numShotsForCurBarrel;
    m_lastFireFrame = frame;
    // With two shots per barrel, barrel 0 fires the first and second shot and barrel 1 the third.
    // The index may now be one past the last barrel; the next shot sets it back.
    if (m_numShotsForCurBarrel < 1) {
        ++m_curBarrel;
        m_numShotsForCurBarrel = m_template->getShotsPerBarrel();
    }

    if (m_ammoInClip == 0) {
        if (m_template->getReloadType() == AUTO_RELOAD) {
            // Uses the bonus of this shot, extra conditions included.
            reloadWithBonus(source, bonus, false);
            return true;
        }
        m_status = OUT_OF_AMMO;
        // Nothing ends this wait by itself: a reload or setClipPercentFull has to set a new frame.
        m_whenWeCanFireAgain = NEVER;
        return false;
    }

    m_status = BETWEEN_FIRING_SHOTS;
    // Also marks the start of the pause between two shots, from which getPercentReadyToFire
    // measures its progress.
    m_whenLastReloadStarted = frame;
    m_whenWeCanFireAgain = frame + m_template->getDelayBetweenShots(bonus);
    // With a shared reload time the other weapons of the set have to wait for this shot too.
    if (WeaponSet* set = sharingSet(source))
        set->setNextShotForAll(m_whenWeCanFireAgain, BETWEEN_FIRING_SHOTS);
    return false;
}

// Clears the victim, then counts the shot and reloads an empty clip if the template does so
// automatically. As in fireWeaponInternal, true reports the start of a reload.
bool Weapon::fireDisarmShot(Object* source, Object* victim, WeaponBonusConditionFlags extraBonus)
{
    if (source != nullptr && victim != nullptr)
        clearMineOrTrap(*source, *victim);
    if (m_maxShotCount > std::numeric_limits<int32_t>::min())
        --m_maxShotCount;
    // The clip may be empty here, and the unsigned count would wrap around.
    if (m_ammoInClip > 0)
        --m_ammoInClip;
    if (m_ammoInClip == 0 && m_template->getReloadType() == AUTO_RELOAD) {
        reloadWithBonus(source, computeBonus(source, extraBonus), false);
        return true;
    }
    return false;
}

// A victim with a land mine module is disarmed through it; booby traps, demo traps and mines
// without such a module are destroyed. Any other victim is left as it is, without effects or
// credit.
void Weapon::clearMineOrTrap(Object& source, Object& victim) const
{
    const FXList* fx = m_template->findFireFX(source.getVeterancyLevel());
    auto playFX = [&] {
        if (fx != nullptr && TheLogicToClient != nullptr)
            TheLogicToClient->playFXListAtObject(fx, victim.getID(), INVALID_ID);
    };
    LandMineInterface* landMine = nullptr;
    // The first module that offers the interface is used. If none does, the last assignment leaves
    // the pointer null, and the checks below rely on that.
    for (BehaviorModule* module : victim.getModules())
        if ((landMine = module->getLandMine()) != nullptr)
            break;
    if (landMine != nullptr) {
        playFX();
        landMine->disarm();
    }
    static const KindOfType boobyTrap = KindOfMaskType::bitOf("BOOBY_TRAP");
    static const KindOfType demoTrap = KindOfMaskType::bitOf("DEMOTRAP");
    static const KindOfType mine = KindOfMaskType::bitOf("MINE");
    bool cleared = landMine != nullptr;
    // A mine that has just been disarmed through its module is not destroyed here as well, unless
    // it is also one of the traps.
    if (victim.hasKindOf(boobyTrap) || victim.hasKindOf(demoTrap) || (victim.hasKindOf(mine) && landMine == nullptr)) {
        playFX();
        if (TheGameLogic != nullptr)
            TheGameLogic->destroyObject(&victim);
        cleared = true;
    }
    // One credit for each victim, even if both ways applied to it.
    if (cleared)
        if (Player* player = source.getControllingPlayer())
            player->addMineCleared();
}

void Weapon::preFireWeapon(const Object* source, const Object* victim)
{
    if (m_template == nullptr)
        return;
    const int32_t prefire = m_template->getPrefireType();
    // Only a full clip is preceded by the delay: with a clip of 10, the first round waits and the
    // shot with 9 left does not.
    if (prefire == PREFIRE_PER_CLIP && m_template->getClipSize() > 0 &&
        m_ammoInClip < static_cast<uint32_t>(m_template->getClipSize()))
        return;
    // Once a shot has been fired at this victim, the attack goes on without another delay.
    if (prefire == PREFIRE_PER_ATTACK && source != nullptr && victim != nullptr &&
        source->getConsecutiveShotsFiredAtTarget(victim) > 0)
        return;
    const WeaponBonus bonus = computeBonus(source, 0);
    const float scaled =
        static_cast<float>(m_template->getPreAttackDelay()) * bonus.getField(WEAPONBONUSFIELD_PRE_ATTACK);
    // Fractions are dropped, so a delay of 15 with a factor of 0.5 lasts 7 frames. Zero and
    // negative products become 0, because a negative float must not be converted to an unsigned
    // number.
    const uint32_t delay = scaled > 0.0f ? static_cast<uint32_t>(scaled) : 0;
    // Without a delay the status and the old end frame stay untouched.
    if (delay > 0) {
        m_status = PRE_ATTACK;
        m_whenPreAttackFinished = now() + delay;
        if (m_template->isLeechRangeWeapon())
            m_leechWeaponRangeActive = true;
    }
}

// Lists the indices of the template's scatter targets, not the offsets: three targets give 0, 1,
// 2. Without a template the list stays empty.
void Weapon::refillScatterTargets()
{
    m_scatterTargetsUnused.clear();
    const std::size_t count = m_template != nullptr ? m_template->getScatterTargets().size() : 0;
    for (std::size_t index = 0; index < count; ++index)
        m_scatterTargetsUnused.push_back(static_cast<int32_t>(index));
}

void Weapon::reloadWithBonus(const Object* source, const WeaponBonus& bonus, bool instant)
{
    if (m_template == nullptr)
        return;
    WeaponSet* set = sharingSet(source);
    const int32_t clipSize = m_template->getClipSize();
    // A full clip needs no reload, except in a shared set, where the other weapons must still be
    // given the wait.
    if (clipSize > 0 && m_ammoInClip == static_cast<uint32_t>(clipSize) && set == nullptr)
        return;
    // The rounds are in the clip at once; only the status and the frame below hold back the next
    // shot. A clip size of 0 or less stands for unlimited ammunition.
    m_ammoInClip = clipSize > 0 ? static_cast<uint32_t>(clipSize) : UNLIMITED_AMMO;
    m_status = RELOADING_CLIP;
    // An instant reload ends in the current frame, so the next getStatus already reports
    // READY_TO_FIRE.
    const uint32_t delay = instant ? 0 : m_template->getClipReloadTime(bonus);
    m_whenLastReloadStarted = now();
    // Stops at NEVER instead of wrapping: at frame 100, a delay of NEVER - 100 or more would
    // otherwise give a small frame number and end the wait at once.
    m_whenWeCanFireAgain = delay >= NEVER - m_whenLastReloadStarted ? NEVER : m_whenLastReloadStarted + delay;
    if (set != nullptr)
        set->setNextShotForAll(m_whenWeCanFireAgain, RELOADING_CLIP);
    refillScatterTargets();
}

void Weapon::loadAmmoNow(const Object* source)
{
    reloadWithBonus(source, computeBonus(source, 0), true);
}

void Weapon::reloadAmmo(const Object* source)
{
    reloadWithBonus(source, computeBonus(source, 0), false);
}

void Weapon::setClipPercentFull(float fraction, bool allowReduction)
{
    // A clip size of 0 has no share that could be filled.
    if (m_template == nullptr || m_template->getClipSize() == 0)
        return;
    // Rounds down: half of a clip of 5 is 2 rounds.
    const float scaled = std::floor(static_cast<float>(m_template->getClipSize()) * fraction);
    const uint32_t ammo = scaled > 0.0f ? static_cast<uint32_t>(scaled) : 0;
    // Without allowReduction the clip can only gain rounds. An equal count returns here and leaves
    // a running wait as it is.
    if (!(ammo > m_ammoInClip || (allowReduction && ammo < m_ammoInClip)))
        return;
    m_ammoInClip = ammo;
    m_whenLastReloadStarted = now();
    // The wait ends in this frame, so the weapon is ready at once, or out of ammunition if the new
    // count is 0.
    m_whenWeCanFireAgain = m_whenLastReloadStarted;
    refillScatterTargets();
}

void Weapon::transferNextShotStatsFrom(const Weapon& other)
{
    m_whenWeCanFireAgain = other.m_whenWeCanFireAgain;
    m_whenLastReloadStarted = other.m_whenLastReloadStarted;
    const uint32_t frame = now();
    if (frame < other.m_whenPreAttackFinished) {
        m_status = PRE_ATTACK;
    } else {
        m_status = other.m_status;
        // The other weapon's stored status may be out of date, so it is settled here from its
        // frame and its clip, as getStatus would do.
        if (frame >= other.m_whenWeCanFireAgain)
            m_status = other.m_ammoInClip == 0 ? OUT_OF_AMMO : READY_TO_FIRE;
    }
}

// Starts the current wait anew with the changed bonus, if the global data asks for it; frames
// already waited are not credited. A weapon that is not in such a wait is left alone.
void Weapon::onWeaponBonusChange(const Object* source)
{
    if (m_template == nullptr || TheWritableGlobalData == nullptr || !TheWritableGlobalData->weaponBonusRestartsReload)
        return;
    const WeaponBonus bonus = computeBonus(source, 0);
    uint32_t time = 0;
    // Both branches take the time without any bonus, because scaleByRateOfFire applies the new one
    // afterwards.
    if (m_status == RELOADING_CLIP)
        time = m_template->getClipReloadTimeValue();
    else if (m_status == BETWEEN_FIRING_SHOTS)
        time = m_template->getMinDelayBetweenShots() == m_template->getMaxDelayBetweenShots()
                   ? m_template->getMinDelayBetweenShots()
                   : static_cast<uint32_t>(getLogicRandomInt(static_cast<int>(m_template->getMinDelayBetweenShots()),
                                                             static_cast<int>(m_template->getMaxDelayBetweenShots()),
                                                             __FILE__, __LINE__));
    else
        return;
    const uint32_t delay = WeaponTemplate::scaleByRateOfFire(time, bonus);
    m_whenLastReloadStarted = now();
    // Capped at NEVER for the same reason as in reloadWithBonus.
    m_whenWeCanFireAgain = delay >= NEVER - m_whenLastReloadStarted ? NEVER : m_whenLastReloadStarted + delay;
    if (WeaponSet* set = sharingSet(source))
        set->setNextShotForAll(m_whenWeCanFireAgain, RELOADING_CLIP);
}

float Weapon::getPercentReadyToFire() const
{
    const uint32_t frame = now();
    if (frame < m_whenPreAttackFinished)
        return 0.0f;
    switch (m_status) {
    case BETWEEN_FIRING_SHOTS:
    case RELOADING_CLIP:
        // Started at frame 100 and due at 140, frame 110 gives 10 / 40 = 0.25. The second
        // condition keeps the divisor above zero.
        if (frame < m_whenWeCanFireAgain && m_whenWeCanFireAgain > m_whenLastReloadStarted)
            return static_cast<float>(frame - m_whenLastReloadStarted) /
                   static_cast<float>(m_whenWeCanFireAgain - m_whenLastReloadStarted);
        return 1.0f;
    case READY_TO_FIRE: return 1.0f;
    case PRE_ATTACK: return 1.0f; // the pre-attack has ended
    case OUT_OF_AMMO:
    default: return 0.0f;
    }
}

// Deploying and disarming count as damage although the damage values are not looked at, hacking
// never does, and any other type needs a primary or secondary damage above 0.
bool Weapon::isDamageWeapon() const
{
    if (m_template == nullptr)
        return false;
    switch (m_template->getDamageType()) {
    case WEAPON_DAMAGE_DEPLOY:
    case WEAPON_DAMAGE_DISARM: return true;
    case WEAPON_DAMAGE_HACK: return false;
    default: return m_template->getPrimaryDamageValue() > 0.0f || m_template->getSecondaryDamageValue() > 0.0f;
    }
}

// The fields and their order make up the checksum, so a change in either changes the result.
// m_status is not among them; getStatus rewrites it when asked, so its stored value depends on who
// has asked.
void Weapon::crc(Xfer& xfer)
{
    AsciiString name = m_template != nullptr ? m_template->getName() : AsciiString("None");
    xfer.xferAsciiString(name);
    xfer.xferInt(m_slot);
    xfer.xferUnsignedInt(m_ammoInClip);
    xfer.xferUnsignedInt(m_whenWeCanFireAgain);
    xfer.xferUnsignedInt(m_whenPreAttackFinished);
    xfer.xferUnsignedInt(m_whenLastReloadStarted);
    xfer.xferUnsignedInt(m_lastFireFrame);
    xfer.xferObjectID(m_projectileStreamID);
    // A fixed placeholder that takes part as an id of its own.
    ObjectID unused = INVALID_ID;
    xfer.xferObjectID(unused);
    xfer.xferInt(m_maxShotCount);
    xfer.xferInt(m_curBarrel);
    xfer.xferInt(m_numShotsForCurBarrel);
    for (int32_t index : m_scatterTargetsUnused)
        xfer.xferInt(index);
    xfer.xferBool(m_pitchLimited);
    xfer.xferBool(m_leechWeaponRangeActive);
}

// The same sequence of calls writes and reads, so its order is the save format. A new field needs
// a higher version and a branch for older saves.
void Weapon::xfer(Xfer& xfer)
{
    constexpr XferVersion CURRENT_VERSION = 3;
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);

    AsciiString name = m_template != nullptr ? m_template->getName() : AsciiString("None");
    xfer.xferAsciiString(name);
    // A version 1 save contains the name, but the weapon keeps the template it already has.
    if (xfer.mode() == XFER_MODE_LOAD && version >= 2) {
        if (strcasecmp(name.str(), "None") == 0) {
            m_template = nullptr;
        } else {
            const WeaponTemplate* found =
                TheWeaponStore != nullptr ? TheWeaponStore->findWeaponTemplate(name) : nullptr;
            // Without its template the weapon could not go on, so an unknown name ends the load.
            if (found == nullptr)
                throw ERROR_BAD_INI;
            m_template = found;
        }
    }

    xfer.xferInt(m_slot);
    int32_t status = m_status;
    xfer.xferInt(status);
    if (xfer.mode() == XFER_MODE_LOAD) {
        // Checked before the cast, so that no number outside the enumeration becomes a status;
        // slots run from 0 to 2.
        if (m_slot < 0 || m_slot > 2 || status < READY_TO_FIRE || status > PRE_ATTACK)
            throw XFER_STATUS_BAD_VALUE;
        m_status = static_cast<WeaponStatus>(status);
    }
    xfer.xferUnsignedInt(m_ammoInClip);
    xfer.xferUnsignedInt(m_whenWeCanFireAgain);
    xfer.xferUnsignedInt(m_whenPreAttackFinished);
    xfer.xferUnsignedInt(m_whenLastReloadStarted);
    xfer.xferUnsignedInt(m_lastFireFrame);
    // Saving uses the current version and takes this branch; older saves lack the field and get 0.
    if (version >= 3)
        xfer.xferUnsignedInt(m_suspendFXFrame);
    else
        m_suspendFXFrame = 0;
    xfer.xferObjectID(m_projectileStreamID);
    ObjectID unused = INVALID_ID; // an id kept in the layout; written as 0, ignored on load
    xfer.xferObjectID(unused);
    xfer.xferInt(m_maxShotCount);
    xfer.xferInt(m_curBarrel);
    xfer.xferInt(m_numShotsForCurBarrel);

    uint16_t count = static_cast<uint16_t>(m_scatterTargetsUnused.size());
    xfer.xferUnsignedShort(count);
    if (xfer.mode() == XFER_MODE_LOAD) {
        // A save from before a change of the definitions can name scatter entries that no longer
        // exist: refused rather than read past the template's list when firing.
        const std::size_t available = m_template != nullptr ? m_template->getScatterTargets().size() : 0;
        // Read into a list of its own, so a refused index leaves the weapon's present list
        // unchanged.
        std::vector<int32_t> loaded(count);
        for (int32_t& index : loaded) {
            xfer.xferInt(index);
            if (index < 0 || static_cast<std::size_t>(index) >= available)
                throw XFER_STATUS_BAD_VALUE;
        }
        m_scatterTargetsUnused = std::move(loaded);
    } else {
        for (int32_t& index : m_scatterTargetsUnused)
            xfer.xferInt(index);
    }
    xfer.xferBool(m_pitchLimited);
    xfer.xferBool(m_leechWeaponRangeActive);
}

// Looks for the projectile stream's object and forgets the id if it does not exist, so the weapon
// does not keep a reference to nothing.
void Weapon::loadPostProcess()
{
    if (m_projectileStreamID != INVALID_ID &&
        (TheGameLogic == nullptr || TheGameLogic->findObjectByID(m_projectileStreamID) == nullptr))
        m_projectileStreamID = INVALID_ID;
}
