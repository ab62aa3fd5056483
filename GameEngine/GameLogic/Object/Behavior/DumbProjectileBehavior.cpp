/*
 * Turns a shot into a list of points and moves the object to the next one at each update.
 * launchFrom() records the shot and places the projectile, then fireAt() fixes the end point and
 * speed and has calcFlightPath() build the list. update() walks it with m_currentPoint and may
 * rebuild it for a moving victim, which works because the number of points stays the same. A
 * flight ends in detonate(), except after a garrison hit or when no path can be built at launch;
 * the object is then destroyed outright. Launcher and victim are held as IDs because either may go
 * first.
 */
#include "GameEngine/GameLogic/Object/Behavior/DumbProjectileBehavior.h"

#include "BaseLib/Matrix3D.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/AI/PathfindLayerEnum.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <algorithm>
#include <cmath>

namespace {
using LogicHelpers::currentFrame;
using LogicHelpers::findObject;

// Tumbling projectiles spin at up to this many radians a frame about each axis.
constexpr float TUMBLE_RATE = 1.0f / PI;
// A victim closer than this (squared) to the end point does not move it.
constexpr float FOLLOW_MIN_DISTANCE_SQUARED = 0.1f;
// The arc's length is measured to within this.
constexpr float ARC_LENGTH_TOLERANCE = 1.0f;
// A projectile passing under its bridge is put this far above the deck.
constexpr float BRIDGE_DETONATION_LIFT = 2.0f;
// The height from which the bridge over a point is looked for.
constexpr float HIGH_ABOVE = 9999.0f;

// Shots aim at the centre of an object's geometry, not at its position.
Coord3D geometryCentre(const Object& object)
{
    Coord3D centre;
    object.getGeometryInfo().centerPosition(*object.getPosition(), centre);
    return centre;
}
} // namespace

void DumbProjectileBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = DumbProjectileBehaviorModuleData;
    // Times are stored in frames, percentages as fractions and FlightPathAdjustDistPerSecond as a
    // distance per frame, so the flight code uses them without conversion.
    static const FieldParse table[] = {
        {"MaxLifespan", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, maxLifespan)},
        {"TumbleRandomly", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, tumbleRandomly)},
        {"DetonateCallsKill", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, detonateCallsKill)},
        {"OrientToFlightPath", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, orientToFlightPath)},
        {"FirstHeight", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, firstHeight)},
        {"SecondHeight", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, secondHeight)},
        {"FirstPercentIndent", &INI::parsePercentToReal, nullptr, MODULE_DATA_OFFSET(D, firstPercentIndent)},
        {"SecondPercentIndent", &INI::parsePercentToReal, nullptr, MODULE_DATA_OFFSET(D, secondPercentIndent)},
        {"GarrisonHitKillRequiredKindOf", &KindOfMaskType::parse, nullptr,
         MODULE_DATA_OFFSET(D, garrisonHitKillRequiredKindOf)},
        {"GarrisonHitKillForbiddenKindOf", &KindOfMaskType::parse, nullptr,
         MODULE_DATA_OFFSET(D, garrisonHitKillForbiddenKindOf)},
        {"GarrisonHitKillCount", &INI::parseUnsignedInt, nullptr, MODULE_DATA_OFFSET(D, garrisonHitKillCount)},
        {"GarrisonHitKillFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, garrisonHitKillFX)},
        {"FlightPathAdjustDistPerSecond", &INI::parsePerSecond, nullptr,
         MODULE_DATA_OFFSET(D, flightPathAdjustDistPerFrame)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

DumbProjectileBehavior::DumbProjectileBehavior(Thing* thing, const ModuleData* moduleData)
    : UpdateModule(thing, moduleData)
{
    // The module is awake from the start. Until a path exists the list is empty, and an update
    // would detonate the projectile at once, so launchFrom() or fireAt() has to come before the
    // first update.
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

void DumbProjectileBehavior::launchFrom(const Object* victim, const Coord3D* target, const Object* launcher,
                                        int32_t weaponSlot, int32_t barrel, const WeaponTemplate* detonationWeapon,
                                        const AsciiString& exhaustName)
{
    m_launcherID = launcher != nullptr ? launcher->getID() : INVALID_ID;
    // Copied now because the flags are needed at detonation, when the launcher may have changed or
    // be gone.
    m_launcherBonusFlags = launcher != nullptr ? launcher->getWeaponBonusCondition() : 0;
    m_victimID = victim != nullptr ? victim->getID() : INVALID_ID;
    m_detonationWeapon = detonationWeapon;
    // The lifespan is set only on this route. A projectile started through fireAt() alone keeps
    // its end frame, and the initial 0 means no limit to update().
    m_lifespanEndFrame = currentFrame() + getData().maxLifespan;
    // Has to come before fireAt(), which takes the object's current position as the start of the
    // arc and measures the distance for a scaled speed from the object.
    if (launcher != nullptr)
        Weapon::positionProjectileForLaunch(getObject(), launcher, weaponSlot, barrel);
    fireAt(victim, target, detonationWeapon, exhaustName);
}

void DumbProjectileBehavior::fireAt(const Object* victim, const Coord3D* target, const WeaponTemplate* detonationWeapon,
                                    const AsciiString&)
{
    Object* object = getObject();
    m_detonationWeapon = detonationWeapon;
    m_victimID = victim != nullptr ? victim->getID() : INVALID_ID;
    // A victim wins over a target position; with neither, the shot ends where it starts.
    const Coord3D end =
        victim != nullptr ? geometryCentre(*victim) : (target != nullptr ? *target : *object->getPosition());

    m_flightSpeed = detonationWeapon != nullptr ? detonationWeapon->getWeaponSpeed() : 0.0f;
    // The speed rises linearly with distance, from the minimum speed at the minimum range to the
    // full speed at the attack range. With a minimum of 50, a range of 250 and speeds of 10 to 30,
    // a target at 150 is halfway, so the speed is 0.5 * 20 + 10 = 20.
    if (detonationWeapon != nullptr && detonationWeapon->isScaleWeaponSpeed()) {
        const float distance = LogicHelpers::distance2D(geometryCentre(*object), end);
        const float minimum = std::max(0.0f, detonationWeapon->getMinimumAttackRangeValue() - ATTACK_RANGE_FUDGE);
        const float span = detonationWeapon->getAttackRangeValue() - minimum;
        // A weapon whose range is no wider than its minimum keeps its plain speed.
        if (span > 0.0f)
            m_flightSpeed = (distance - minimum) / span *
                                (detonationWeapon->getWeaponSpeed() - detonationWeapon->getMinWeaponSpeed()) +
                            detonationWeapon->getMinWeaponSpeed();
    }

    if (getData().tumbleRandomly)
        if (PhysicsBehaviorInterface* physics = physicsOf(*object)) {
            // Each call takes the next logic random number, so the order of the three draws
            // decides which axis gets which value.
            physics->setThirdAngularRate(getLogicRandomReal(-TUMBLE_RATE, TUMBLE_RATE, __FILE__, __LINE__));
            physics->setFirstAngularRate(getLogicRandomReal(-TUMBLE_RATE, TUMBLE_RATE, __FILE__, __LINE__));
            physics->setSecondAngularRate(getLogicRandomReal(-TUMBLE_RATE, TUMBLE_RATE, __FILE__, __LINE__));
        }

    m_startPosition = *object->getPosition();
    m_endPosition = end;
    // calcFlightPath() reads the start, end and speed from the members, so they must all be set by
    // now. A shot without a path is removed without detonating.
    if (!calcFlightPath(true)) {
        if (TheGameLogic != nullptr)
            TheGameLogic->destroyObject(object);
        return;
    }
    m_currentPoint = 0;
}

bool DumbProjectileBehavior::calcFlightPath(bool newCount)
{
    // Cleared first so that a failure leaves an empty list, which update() treats as a finished
    // flight.
    m_flightPath.clear();
    float highest = 0.0f;
    if (ThePartitionManager == nullptr || !ThePartitionManager->terrainExtremesAlongLine(
                                              m_startPosition, m_endPosition, nullptr, &highest, nullptr, nullptr))
        return false;

    const Data& data = getData();
    const float length = LogicHelpers::distance3D(m_startPosition, m_endPosition);
    // A shot at its own position has no direction: both controls stand over the start.
    const float ux = length > 0.0f ? (m_endPosition.x - m_startPosition.x) / length : 0.0f;
    const float uy = length > 0.0f ? (m_endPosition.y - m_startPosition.y) / length : 0.0f;
    const float top = std::max({highest, m_startPosition.z, m_endPosition.z});
    // The length cancels out, so the indent is simply a fraction of the way in x and y: from x =
    // 100 to x = 400 an indent of 0.3 puts the control point at 190. Its height starts from the
    // highest of the three values: terrain 20, start 5 and end 30 with a FirstHeight of 100 give
    // 130.
    const Coord3D first{m_startPosition.x + length * data.firstPercentIndent * ux,
                        m_startPosition.y + length * data.firstPercentIndent * uy, top + data.firstHeight};
    const Coord3D second{m_startPosition.x + length * data.secondPercentIndent * ux,
                         m_startPosition.y + length * data.secondPercentIndent * uy, top + data.secondHeight};
    const BezierSegment arc(m_startPosition, first, second, m_endPosition);

    // Only a new shot gets a new count. Keeping it on a rebuild leaves m_currentPoint a valid
    // index and the remaining flight time unchanged, even though the arc's length differs.
    if (newCount) {
        const float arcLength = arc.getApproximateLength(ARC_LENGTH_TOLERANCE);
        const float points = m_flightSpeed > 0.0f ? std::ceil(arcLength / m_flightSpeed) : INFINITY;
        // A length of 500 at speed 30 gives ceil(16.67) = 17 points. The negated comparison sends
        // infinity and NaN to the maximum as well, so the cast sees only values that fit an
        // int32_t. A length of 0 is raised to 1 point.
        m_pointCount = !(points < static_cast<float>(MAX_FLIGHT_PATH_POINTS))
                           ? MAX_FLIGHT_PATH_POINTS
                           : std::max(1, static_cast<int32_t>(points));
    }
    m_flightPath = arc.getSegmentPoints(m_pointCount);
    return true;
}

UpdateSleepTime DumbProjectileBehavior::update()
{
    Object* object = getObject();
    const Data& data = getData();
    if (m_lifespanEndFrame != 0 && currentFrame() >= m_lifespanEndFrame) {
        detonate();
        return UPDATE_SLEEP_NONE;
    }
    // The last point is reached in one update and the detonation follows in the next: with 17
    // points, the 18th update detonates.
    if (m_currentPoint >= static_cast<int32_t>(m_flightPath.size())) {
        detonate();
        return UPDATE_SLEEP_NONE;
    }

    // When the victim no longer exists, the end point stays where it last was and the shot flies
    // on to it.
    if (m_victimID != INVALID_ID && data.flightPathAdjustDistPerFrame > 0.0f)
        if (const Object* victim = findObject(m_victimID)) {
            const Coord3D aim = geometryCentre(*victim);
            const Coord3D delta{aim.x - m_endPosition.x, aim.y - m_endPosition.y, aim.z - m_endPosition.z};
            const float squared = delta.x * delta.x + delta.y * delta.y + delta.z * delta.z;
            // Besides saving a rebuild for tiny moves, the threshold keeps the distance below from
            // being 0 when it is divided by.
            if (squared > FOLLOW_MIN_DISTANCE_SQUARED) {
                const float distance = GameMath::sqrt(squared);
                // The share of the gap closed this frame. With the victim's centre 12 away and a
                // limit of 3 it is 0.25; at 2 away it is 1, so the end point lands on the centre
                // without overshooting.
                const float step = std::min(distance, data.flightPathAdjustDistPerFrame) / distance;
                m_endPosition.x += delta.x * step;
                m_endPosition.y += delta.y * step;
                m_endPosition.z += delta.z * step;
                if (!calcFlightPath(false)) {
                    detonate();
                    return UPDATE_SLEEP_NONE;
                }
            }
        }

    // This reference points into m_flightPath, so it is taken after the rebuild above, which
    // replaces the contents.
    const Coord3D& point = m_flightPath[static_cast<size_t>(m_currentPoint)];
    // The nose follows the line from the previous point to this one. The first point has no
    // predecessor and looks towards the second, hence the need for two points. Tumbling
    // projectiles are left out because a transform set here would overwrite their spin.
    if (data.orientToFlightPath && !data.tumbleRandomly && m_flightPath.size() > 1) {
        const Coord3D& from =
            m_currentPoint > 0 ? m_flightPath[static_cast<size_t>(m_currentPoint - 1)] : m_flightPath[0];
        const Coord3D& to = m_currentPoint > 0 ? point : m_flightPath[1];
        Matrix3D transform;
        transform.Set_From_Direction(Vector3(point.x, point.y, point.z),
                                     Vector3(to.x - from.x, to.y - from.y, to.z - from.z));
        object->setTransform(transform);
    }
    object->setPosition(point);

    // Read before setLayer(), because the bridge test needs the layer from before this move.
    const int32_t oldLayer = object->getLayer();
    const int32_t newLayer = TheTerrainLogic != nullptr ? TheTerrainLogic->chooseLayerAtDestination(point, false)
                                                        : static_cast<int32_t>(LAYER_GROUND);
    object->setLayer(newLayer);
    // Dropping from a bridge layer to the ground can mean two things. If a look from high above
    // still finds the same bridge over this point, the projectile has gone through the deck; if
    // not, it has passed the bridge's edge and flies on.
    if (oldLayer != LAYER_GROUND && newLayer == LAYER_GROUND && TheTerrainLogic != nullptr &&
        TheTerrainLogic->chooseLayerAtDestination(Coord3D{point.x, point.y, HIGH_ABOVE}, false) == oldLayer) {
        // Flying over a bridge it now passes under: it hits the deck.
        object->setPosition(Coord3D{
            point.x, point.y, TheTerrainLogic->getLayerHeight(point.x, point.y, oldLayer) + BRIDGE_DETONATION_LIFT});
        detonate();
        return UPDATE_SLEEP_NONE;
    }
    ++m_currentPoint;
    return UPDATE_SLEEP_NONE;
}

void DumbProjectileBehavior::detonate()
{
    // Updates and collisions can both lead here again while the object still exists; the flag lets
    // the weapon go off once only.
    if (m_detonated)
        return;
    Object* object = getObject();
    if (m_detonationWeapon != nullptr && TheWeaponStore != nullptr)
        TheWeaponStore->handleProjectileDetonation(m_detonationWeapon, object, *object->getPosition(),
                                                   m_launcherBonusFlags, true);
    // Two ways to end the object. With DetonateCallsKill, or without a weapon, it takes
    // unresistable damage equal to its full health and so goes through the damage system;
    // otherwise it is removed directly and takes no damage.
    if (m_detonationWeapon == nullptr || getData().detonateCallsKill) {
        DamageInfo damage;
        damage.in.damageType = DAMAGE_UNRESISTABLE;
        damage.in.deathType = DEATH_DETONATED;
        damage.in.amount = object->getBodyModule() != nullptr ? object->getBodyModule()->getMaxHealth() : 0.0f;
        object->attemptDamage(damage);
    } else if (TheGameLogic != nullptr) {
        TheGameLogic->destroyObject(object);
    }
    object->tellDrawable(DrawableRequest::SET_HIDDEN, true);
    m_detonated = true;
}

bool DumbProjectileBehavior::killGarrisoned(Object& building)
{
    // The launcher is looked up at the moment of the hit. If it has gone, the occupants still die
    // but no kill is credited.
    const Data& data = getData();
    return killGarrisonedOccupants(building, findObject(m_launcherID), data.garrisonHitKillCount,
                                   data.garrisonHitKillRequiredKindOf, data.garrisonHitKillForbiddenKindOf);
}

bool DumbProjectileBehavior::killGarrisonedOccupants(Object& building, Object* launcher, uint32_t count,
                                                     const KindOfMaskType& required, const KindOfMaskType& forbidden)
{
    ContainModuleInterface* contain = building.getContain();
    if (contain == nullptr || contain->getContainCount() == 0 || !contain->isGarrisonable() ||
        contain->isImmuneToClearBuildingAttacks())
        return false;
    const std::list<Object*>* occupants = contain->getContainedItemsList();
    if (occupants == nullptr)
        return false;
    uint32_t killed = 0;
    // A death may take the occupant out of the list: walk a copy.
    const std::vector<Object*> walk(occupants->begin(), occupants->end());
    // Occupants that are dead or do not match are passed over without using up the count: with a
    // count of 2 and the first of five already dead, the second and third die if they match.
    for (Object* occupant : walk) {
        if (killed >= count)
            break;
        if (occupant->isEffectivelyDead() || !occupant->matchesKindOfMasks(required, forbidden))
            continue;
        // Credit is given before kill(), while the occupant has not yet died.
        if (launcher != nullptr)
            launcher->awardKillCredit(occupant);
        occupant->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
        ++killed;
    }
    return killed > 0;
}

bool DumbProjectileBehavior::handleCollision(Object* other, const Coord3D*, const Coord3D*)
{
    Object* object = getObject();
    // When the weapon rejects the contact nothing changes, and the projectile keeps flying its
    // path.
    if (other != nullptr && m_detonationWeapon != nullptr &&
        !m_detonationWeapon->shouldProjectileCollideWith(findObject(m_launcherID), object, other, m_victimID))
        return true;
    // Counts as a garrison hit only if someone was killed; an empty building or one with no
    // matching occupants gets the ordinary detonation below. After a garrison hit the projectile
    // is destroyed without detonate(), so its weapon does not go off.
    if (other != nullptr && getData().garrisonHitKillCount > 0 && killGarrisoned(*other)) {
        if (getData().garrisonHitKillFX != nullptr && TheLogicToClient != nullptr)
            TheLogicToClient->playFXListAtPosition(getData().garrisonHitKillFX, *other->getPosition());
        if (Player* player = object->getControllingPlayer())
            player->addGarrisonKilled();
        if (TheGameLogic != nullptr)
            TheGameLogic->destroyObject(object);
        return true;
    }
    detonate();
    // Keeps the spent projectile from colliding again for as long as the object remains.
    object->setStatus(objectStatusBit(OBJECT_STATUS_NO_COLLISIONS), true);
    return true;
}

void DumbProjectileBehavior::xfer(Xfer& xfer)
{
    const XferVersion version = xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferObjectID(m_launcherID);
    xfer.xferObjectID(m_victimID);
    xfer.xferInt(m_pointCount);
    xfer.xferReal(m_flightSpeed);
    xfer.xferCoord3D(m_startPosition);
    xfer.xferCoord3D(m_endPosition);
    // A template pointer means nothing in another session, so the name is stored and looked up
    // again on load.
    AsciiString weaponName = m_detonationWeapon != nullptr ? m_detonationWeapon->getName() : AsciiString();
    xfer.xferAsciiString(weaponName);
    if (xfer.mode() == XFER_MODE_LOAD) {
        m_detonationWeapon = nullptr;
        if (!weaponName.isEmpty()) {
            m_detonationWeapon = TheWeaponStore != nullptr ? TheWeaponStore->findWeaponTemplate(weaponName) : nullptr;
            if (m_detonationWeapon == nullptr)
                throw XFER_STATUS_UNKNOWN_NAME;
        }
        // Checked here because the count later sets how many points the arc is rebuilt with.
        if (m_pointCount < 0 || m_pointCount > MAX_FLIGHT_PATH_POINTS)
            throw XFER_STATUS_BAD_VALUE;
        // A version 1 block holds none of these values, so they get their defaults first; a
        // version 2 block then overwrites the ones it saved.
        m_flightPath.clear();
        m_currentPoint = 0;
        m_launcherBonusFlags = 0;
        m_detonated = false;
        m_rebuildPathOnLoad = false;
    }
    xfer.xferUnsignedInt(m_lifespanEndFrame);
    if (version >= 2) {
        xfer.xferInt(m_currentPoint);
        xfer.xferUnsignedInt(m_launcherBonusFlags);
        xfer.xferBool(m_detonated);
        if (xfer.mode() == XFER_MODE_LOAD) {
            // An index equal to the count is valid: it is the state after the last point was
            // reached and before the update that detonates.
            if (m_currentPoint < 0 || m_currentPoint > m_pointCount)
                throw XFER_STATUS_BAD_VALUE;
            m_rebuildPathOnLoad = true;
        }
    }
}

// Rebuilding with the loaded count keeps the loaded m_currentPoint at the same place on the arc.
// If the path cannot be built, the list stays empty and the next update detonates the projectile.
void DumbProjectileBehavior::loadPostProcess()
{
    // A block that kept the flight's position gets its arc back (the ends and the point count give
    // the same points); an older one flies none and detonates at its first update.
    if (m_rebuildPathOnLoad && !calcFlightPath(false))
        m_flightPath.clear();
    m_rebuildPathOnLoad = false;
}
