/*
 * Flies a projectile from launch to removal as a chain of flight states. Launching gives it a
 * push, a goal and the launched state; each frame, update runs the step of the current state,
 * which sets only the locomotor's limits, the goal or the next state, and then lets AIUpdate do
 * the moving. Contacts arrive separately through handleCollision and count only once the missile
 * is armed at ignition. Detonating fires the weapon's effect and hides the missile, but the object
 * stays until the kill-self state has run its delay. The tracking flag decides throughout whether
 * the goal is a living object, whose loss ends the flight, or a fixed point.
 */
#include "GameEngine/GameLogic/Object/Update/MissileAIUpdate.h"

#include "BaseLib/Matrix3D.h"
#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/PathfindLayerEnum.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Behavior/DumbProjectileBehavior.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNeighbours.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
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

// A point shot is flown at this far above its point.
constexpr float POINT_TARGET_LIFT = 10.0f;
// A ground contact counts only within this height above the goal or this 3D distance of it.
constexpr float GROUND_HIT_HEIGHT = 10.0f;
constexpr float GROUND_HIT_DISTANCE = 30.0f;
// A missile that drops through a bridge deck is put this far above the deck.
constexpr float BRIDGE_DETONATION_LIFT = 2.0f;
// Probing the layers from this height finds the topmost one at a place, whatever the missile's own
// height is.
constexpr float HIGH_ABOVE = 9999.0f;

float squared2D(const Coord3D& a, const Coord3D& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

Coord3D centreOf(const Object& object)
{
    Coord3D centre;
    object.getGeometryInfo().centerPosition(*object.getPosition(), centre);
    return centre;
}
} // namespace

MissileAIUpdateModuleData::MissileAIUpdateModuleData() = default;

void MissileAIUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    AIUpdateModuleData::buildFieldParse(chain);
    using D = MissileAIUpdateModuleData;
    // Times are stored in frames and the initial velocity in distance per frame, so the steps
    // below can use them without conversion.
    static const FieldParse table[] = {
        {"TryToFollowTarget", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, tryToFollowTarget)},
        {"FuelLifetime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, fuelLifetime)},
        {"IgnitionDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, ignitionDelay)},
        {"InitialVelocity", &INI::parsePerSecond, nullptr, MODULE_DATA_OFFSET(D, initialVelocity)},
        {"DistanceToTravelBeforeTurning", &INI::parseReal, nullptr,
         MODULE_DATA_OFFSET(D, distanceToTravelBeforeTurning)},
        {"DistanceToTargetBeforeDiving", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, distanceToTargetBeforeDiving)},
        {"DistanceToTargetForLock", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, distanceToTargetForLock)},
        {"IgnitionFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, ignitionFX)},
        {"UseWeaponSpeed", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, useWeaponSpeed)},
        {"DetonateOnNoFuel", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, detonateOnNoFuel)},
        {"DistanceScatterWhenJammed", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, distanceScatterWhenJammed)},
        {"GarrisonHitKillRequiredKindOf", &KindOfMaskType::parse, nullptr,
         MODULE_DATA_OFFSET(D, garrisonHitKillRequiredKindOf)},
        {"GarrisonHitKillForbiddenKindOf", &KindOfMaskType::parse, nullptr,
         MODULE_DATA_OFFSET(D, garrisonHitKillForbiddenKindOf)},
        {"GarrisonHitKillCount", &INI::parseUnsignedInt, nullptr, MODULE_DATA_OFFSET(D, garrisonHitKillCount)},
        {"GarrisonHitKillFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, garrisonHitKillFX)},
        {"DetonateCallsKill", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, detonateCallsKill)},
        {"KillSelfDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, killSelfDelay)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

MissileAIUpdate::MissileAIUpdate(Thing* thing, const ModuleData* moduleData)
    : AIUpdate(thing, moduleData), m_stateFrame(currentFrame()),
      m_straightDistanceLeft(getData().distanceToTravelBeforeTurning)
{
    m_previousPosition = *getObject()->getPosition();
}

MissileAIUpdate::~MissileAIUpdate() = default;

void MissileAIUpdate::onDelete()
{
    // The trail outlives its missile: the client lets it burn out.
    m_exhaustLit = false;
    AIUpdate::onDelete();
}

bool MissileAIUpdate::processCollision(Object*)
{
    return false;
}

// --- Orders and goals ---

void MissileAIUpdate::orderMoveTo(const Coord3D& position)
{
    commandMoveToPosition(position, CMD_FROM_AI);
}

// If the object no longer exists, no order is given and the missile keeps the one it had.
void MissileAIUpdate::orderMoveToObject(ObjectID id)
{
    if (Object* object = findObject(id))
        commandMoveToObject(object, CMD_FROM_AI);
}

// Null can mean a point shot or a target that is gone. Callers therefore test m_tracking as well
// before they treat null as a lost target.
Object* MissileAIUpdate::goalObject() const
{
    return getStateMachine() != nullptr ? getStateMachine()->resolveGoalObject() : nullptr;
}

Coord3D MissileAIUpdate::goalPosition() const
{
    return getStateMachine() != nullptr ? *getStateMachine()->getGoalPosition() : m_targetPoint;
}

// Entering the current state again does not restart m_stateFrame. A second detonate while the
// missile is already killing itself thus cannot prolong the delay before it is removed.
void MissileAIUpdate::switchToState(MissileFlightState state)
{
    if (state == m_state)
        return;
    m_state = state;
    m_stateFrame = currentFrame();
}

// An acceleration of 0 lets the missile coast, and a turn rate of 0 keeps it from steering. The
// state steps call this before AIUpdate::update, so the new limits already apply to the same
// frame's movement.
void MissileAIUpdate::setCaps(float acceleration, float turnRate)
{
    if (Locomotor* locomotor = getCurrentLocomotor()) {
        locomotor->setMaxAcceleration(acceleration);
        locomotor->setMaxTurnRate(turnRate);
    }
}

// --- Launch ---

void MissileAIUpdate::launchFrom(const Object* victim, const Coord3D* target, const Object* launcher,
                                 int32_t weaponSlot, int32_t barrel, const WeaponTemplate* detonationWeapon,
                                 const AsciiString& exhaustName)
{
    m_launcherID = launcher != nullptr ? launcher->getID() : INVALID_ID;
    m_detonationWeapon = detonationWeapon;
    // The bonus conditions are copied at launch because the launcher may be gone when the missile
    // detonates.
    m_launcherBonusConditions = launcher != nullptr ? static_cast<uint32_t>(launcher->getWeaponBonusCondition()) : 0u;
    if (launcher == nullptr) {
        if (TheGameLogic != nullptr)
            TheGameLogic->destroyObject(getObject());
        return;
    }
    // The missile must be in place at the barrel first: fireAt takes its start point and direction
    // from the object's transform.
    Weapon::positionProjectileForLaunch(getObject(), launcher, weaponSlot, barrel);
    fireAt(victim, target, detonationWeapon, exhaustName);
}

void MissileAIUpdate::fireAt(const Object* victim, const Coord3D* target, const WeaponTemplate* detonationWeapon,
                             const AsciiString& exhaustName)
{
    Object* object = getObject();
    const Data& data = getData();
    m_detonationWeapon = detonationWeapon;
    m_exhaustName = exhaustName;

    float speed = data.initialVelocity;
    // With the weapon's speed in use, the acceleration limit equals the top speed, so the
    // locomotor may reach full speed within one frame. m_thrustCap keeps that value because
    // setCaps overwrites the locomotor's acceleration limit in every state. Otherwise m_thrustCap
    // is left as it was.
    if (data.useWeaponSpeed && detonationWeapon != nullptr) {
        speed = detonationWeapon->getWeaponSpeed();
        if (Locomotor* locomotor = getCurrentLocomotor()) {
            locomotor->setMaxSpeed(speed);
            locomotor->setMaxAcceleration(speed);
        }
        m_thrustCap = speed;
    }

    const Coord3D& at = *object->getPosition();
    // With neither a victim nor a target the aim point is the missile's own position. The height
    // difference is then 0 and the launch direction stays as it is.
    const Coord3D aimPoint = victim != nullptr ? *victim->getPosition() : (target != nullptr ? *target : at);
    const Vector3 axis = object->getTransformMatrix()->Get_X_Vector();
    Coord3D direction{axis.X, axis.Y, axis.Z};
    const auto normalise = [](Coord3D& v) {
        const float length = GameMath::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        if (length > 0.0f)
            v = {v.x / length, v.y / length, v.z / length};
    };
    normalise(direction);
    const float dz = aimPoint.z - at.z;
    if (dz > 0.0f) {
        const float horizontal = GameMath::sqrt(squared2D(aimPoint, at));
        // The climb added is twice the slope to the target. For a level missile and a target 100
        // away and 50 higher, 2 * 50 / 100 adds 1, so (1, 0, 0) becomes (1, 0, 1) and the missile
        // leaves at 45 degrees. The lower bound of 1 prevents a division by zero when the target
        // is straight overhead. Targets below get no correction.
        direction.z += 2.0f * dz / std::max(1.0f, horizontal);
        normalise(direction);
    }
    if (speed > 0.0f)
        if (PhysicsBehaviorInterface* physics = physicsOf(*object)) {
            // Multiplying by the mass makes the launch speed the same for light and heavy
            // missiles.
            const float mass = physics->getMass();
            physics->applyDrivingForce(
                {direction.x * mass * speed, direction.y * mass * speed, direction.z * mass * speed});
        }
    Matrix3D transform = *object->getTransformMatrix();
    transform.Set_From_Direction(Vector3(at.x, at.y, at.z), Vector3(direction.x, direction.y, direction.z));
    object->setTransform(transform);

    switchToState(MISSILE_LAUNCHED);
    // Set here as well because switchToState does nothing when the missile is already in the
    // launched state, and the ignition delay must count from this launch.
    m_stateFrame = currentFrame();
    m_tracking = false;
    AIStateMachine* machine = getStateMachine();
    // Only a missile that follows its target records a victim id. Without TryToFollowTarget a
    // victim merely supplies a position when no target point is given, and the missile then
    // ignores where the victim moves.
    if (victim != nullptr && data.tryToFollowTarget) {
        if (machine != nullptr)
            machine->setGoalPosition(victim->getPosition());
        orderMoveToObject(victim->getID());
        m_targetPoint = *victim->getPosition();
        m_tracking = true;
        m_victimID = victim->getID();
    } else {
        m_targetPoint = target != nullptr ? *target : aimPoint;
        Coord3D goal = m_targetPoint;
        // Only the ordered goal is raised, not m_targetPoint. A shot at a point of height 0 flies
        // toward height 10 until it locks; poweredStep then orders it to the unraised point.
        if (data.distanceToTargetForLock > 0.0f)
            goal.z += POINT_TARGET_LIFT;
        orderMoveTo(goal);
        m_victimID = INVALID_ID;
    }
    setCurrentVictim(victim);
    m_previousPosition = *object->getPosition();
}

void MissileAIUpdate::setDecoyDelay(uint32_t frames)
{
    m_diversionFrame = currentFrame() + frames;
}

// --- Exhaust (client side only) ---

void MissileAIUpdate::requestExhaust()
{
    if (m_exhaustName.isEmpty() || TheLogicToClient == nullptr)
        return;
    // The request runs later on the client, when this missile may no longer exist, so it carries
    // copies of the id and the name instead of a pointer to the module.
    const ObjectID id = getObject()->getID();
    const AsciiString exhaust = m_exhaustName;
    TheLogicToClient->push([id, exhaust] {
        if (TheParticleSystemRequestReceiver != nullptr)
            TheParticleSystemRequestReceiver(id, exhaust);
    });
    m_exhaustLit = true;
}

void MissileAIUpdate::endExhaust()
{
    // The flag limits the destroy request to one for each lit trail, although poweredStep calls
    // this every frame once the fuel is spent.
    if (!m_exhaustLit)
        return;
    m_exhaustLit = false;
    if (TheLogicToClient != nullptr)
        TheLogicToClient->destroyAttachedParticleSystems(getObject()->getID());
}

// --- Frame ---

UpdateSleepTime MissileAIUpdate::update()
{
    Object* object = getObject();
    const Data& data = getData();
    const uint32_t now = currentFrame();

    // The previous position is not refreshed while the missile coasts before ignition. The first
    // measurement afterwards therefore spans the whole way from the launch point, and the coasted
    // stretch counts toward the straight distance too. The comparison relies on the order of the
    // state values.
    if (m_straightDistanceLeft > 0.0f && m_state > MISSILE_LAUNCHED) {
        const Coord3D& at = *object->getPosition();
        m_straightDistanceLeft -= LogicHelpers::distance3D(at, m_previousPosition);
        m_previousPosition = at;
    }

    // A frame of 0 means that no diversion is planned, and clearing it makes this happen once. The
    // missile counts as diverted even if the victim offers no decoy: it then keeps its goal, but
    // detonate treats it differently. Only the victim's first countermeasures module is asked.
    if (m_diversionFrame != 0 && now >= m_diversionFrame) {
        m_diversionFrame = 0;
        m_diverted = true;
        if (Object* victim = findObject(m_victimID))
            for (BehaviorModule* module : victim->getModules())
                if (CountermeasuresBehaviorInterface* countermeasures = module->getCountermeasures()) {
                    if (Object* decoy = findObject(countermeasures->calcCountermeasureToDivertTo(*object))) {
                        if (AIStateMachine* machine = getStateMachine())
                            machine->setGoalPosition(decoy->getPosition());
                        orderMoveToObject(decoy->getID());
                        m_targetPoint = *decoy->getPosition();
                        m_tracking = true;
                        m_victimID = decoy->getID();
                    }
                    break;
                }
    }

    // Below height 0 the missile is removed without detonating.
    if (object->getPosition()->z < 0.0f) {
        if (TheGameLogic != nullptr)
            TheGameLogic->destroyObject(object);
        return UPDATE_SLEEP_FOREVER;
    }

    switch (m_state) {
    case MISSILE_LAUNCHED:
        setCaps(0.0f, 0.0f);
        // Until the delay has passed the missile coasts on its launch push. A delay of 0 ignites
        // it in its first update, and the fall through to ignition means that no frame is lost
        // between the two states.
        if (now - m_stateFrame < data.ignitionDelay)
            break;
        switchToState(MISSILE_IGNITION);
        [[fallthrough]];
    case MISSILE_IGNITION:
        setCaps(m_thrustCap, 0.0f);
        if (data.ignitionFX != nullptr && TheLogicToClient != nullptr)
            TheLogicToClient->playFXListAtObject(data.ignitionFX, object->getID(), INVALID_ID);
        requestExhaust();
        // From here on contacts count. Before ignition handleCollision ignores them, so a missile
        // still leaving its launcher does not go off against it.
        m_armed = true;
        // A lifetime of 0 stands for fuel that does not run out. Otherwise the fuel counts from
        // ignition, not from launch.
        m_fuelEndFrame = data.fuelLifetime == 0 ? ENDLESS_FUEL_FRAME : now + data.fuelLifetime;
        switchToState(MISSILE_DUMB);
        break;
    case MISSILE_DUMB: poweredStep(false); break;
    case MISSILE_ATTACK: poweredStep(true); break;
    case MISSILE_LOCKED: lockedStep(); break;
    case MISSILE_KILL_SELF:
        // The delay counts from the frame in which the missile detonated or gave up.
        // DetonateCallsKill chooses between a regular death and a plain removal.
        if (now - m_stateFrame >= data.killSelfDelay && m_detonationWeapon != nullptr) {
            if (data.detonateCallsKill)
                object->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
            else if (TheGameLogic != nullptr)
                TheGameLogic->destroyObject(object);
            switchToState(MISSILE_DEAD);
        }
        break;
    default: setCaps(0.0f, 0.0f); break;
    }

    (void)AIUpdate::update();
    // The state step or the movement may have destroyed the missile, and it must not go on to
    // detonate at a bridge below.
    if (object->testStatus(OBJECT_STATUS_DESTROYED))
        return UPDATE_SLEEP_NONE;

    if (TheTerrainLogic != nullptr) {
        const Coord3D at = *object->getPosition();
        const int32_t oldLayer = object->getLayer();
        const int32_t newLayer = TheTerrainLogic->chooseLayerAtDestination(at, false);
        object->setLayer(newLayer);
        // Going from a bridge layer to the ground can mean passing through the deck or leaving it
        // sideways. The probe from high above tells them apart: if the topmost layer here is still
        // the old one, the deck is overhead and the missile went through it.
        if (m_armed && oldLayer != LAYER_GROUND && newLayer == LAYER_GROUND &&
            TheTerrainLogic->chooseLayerAtDestination(Coord3D{at.x, at.y, HIGH_ABOVE}, false) == oldLayer) {
            // The missile is moved before it detonates because detonate uses its current position.
            // With a deck at height 40 the blast happens at 42, on top of the bridge instead of
            // beneath it.
            object->setPosition(
                {at.x, at.y, TheTerrainLogic->getLayerHeight(at.x, at.y, oldLayer) + BRIDGE_DETONATION_LIFT});
            detonate();
        }
    }
    return UPDATE_SLEEP_NONE;
}

void MissileAIUpdate::poweredStep(bool turning)
{
    Object* object = getObject();
    const Data& data = getData();
    const uint32_t now = currentFrame();
    // Without DetonateOnNoFuel an empty missile is not finished: it coasts on without thrust or
    // steering, and the checks below still run, so it can still lock or lose its target.
    if (now >= m_fuelEndFrame) {
        if (data.detonateOnNoFuel) {
            detonate();
            return;
        }
        setCaps(0.0f, 0.0f);
        endExhaust();
    } else {
        setCaps(m_thrustCap, turning ? UNLIMITED_TURN_RATE : 0.0f);
    }

    // The distance is measured between centres on the ground plane, so height does not delay the
    // lock. A lock distance of 0 turns locking off.
    if (float lock = data.distanceToTargetForLock; lock > 0.0f) {
        const Object* goal = m_tracking ? goalObject() : nullptr;
        const Coord3D here = centreOf(*object);
        const float squared = goal != nullptr ? squared2D(here, centreOf(*goal)) : squared2D(here, goalPosition());
        // A point shot locks at half the distance. With a setting of 100, a tracking missile locks
        // within 100 of its goal and a point shot within 50.
        if (!m_tracking)
            lock *= 0.5f;
        if (squared < lock * lock) {
            if (!m_tracking)
                orderMoveTo(m_targetPoint);
            switchToState(MISSILE_LOCKED);
            return;
        }
    }

    // A locomotor with a preferred height would hold the missile up there. Close to the goal it is
    // told to use the goal's exact height instead, which starts the dive. Nothing here turns this
    // off again.
    if (Locomotor* locomotor = getCurrentLocomotor())
        if (locomotor->getPreferredHeight() > 0.0f &&
            squared2D(centreOf(*object), goalPosition()) <
                data.distanceToTargetBeforeDiving * data.distanceToTargetBeforeDiving)
            locomotor->setUsePreciseZPos(true);

    // The limits for this frame were already set above, so a missile that was flying straight
    // starts turning in its next update.
    if (m_straightDistanceLeft <= 0.0f && m_state != MISSILE_ATTACK)
        switchToState(MISSILE_ATTACK);

    // A tracking missile whose target has vanished gives up without detonating. Ending the fuel
    // now marks its thrust as over. It stays armed, so a contact during the kill-self delay can
    // still set it off.
    if (m_tracking && goalObject() == nullptr) {
        m_fuelEndFrame = now;
        switchToState(MISSILE_KILL_SELF);
    }
}

// Final approach. Unlike poweredStep, running out of fuel ends the flight here in either case,
// with a detonation or without one.
void MissileAIUpdate::lockedStep()
{
    Object* object = getObject();
    const uint32_t now = currentFrame();
    if (now >= m_fuelEndFrame) {
        if (getData().detonateOnNoFuel)
            detonate();
        else
            switchToState(MISSILE_KILL_SELF);
        return;
    }
    object->setStatus(objectStatusBit(OBJECT_STATUS_IS_BRAKING), true);
    setCaps(m_thrustCap, UNLIMITED_TURN_RATE);
    // Being idle means that the last move order is finished. For a point shot that is the arrival,
    // so it detonates where it is; a target object may have moved on in the meantime and needs the
    // distance check.
    if (isIdle()) {
        if (Object* goal = goalObject()) {
            const Locomotor* locomotor = getCurLocomotor();
            const BodyDamageType damage =
                object->getBodyModule() != nullptr ? object->getBodyModule()->getDamageState() : BODY_PRISTINE;
            const float reach = locomotor != nullptr ? locomotor->getMaxSpeedForCondition(damage) : 1.0f;
            const float distance =
                ThePartitionManager != nullptr
                    ? ThePartitionManager->distanceBetweenObjects(*object, *goal, FROM_BOUNDINGSPHERE_3D)
                    : LogicHelpers::distance3D(*object->getPosition(), *goal->getPosition());
            // The reach is what the missile can cover in one frame at its present damage state.
            // With a reach of 20, a target 15 away is hit by placing the missile on it, so it
            // cannot overshoot; at 25 it gets a new move order.
            if (distance * distance < reach * reach) {
                object->setPosition(*goal->getPosition());
                detonate();
            } else {
                orderMoveToObject(goal->getID());
            }
        } else {
            detonate();
        }
    }
    // The state is tested again because the code above may already have detonated the missile.
    // Only one that is still locked and has lost its target gives up without a blast.
    if (m_tracking && goalObject() == nullptr && m_state == MISSILE_LOCKED) {
        m_fuelEndFrame = now;
        switchToState(MISSILE_KILL_SELF);
    }
}

// --- Detonation and contacts ---

void MissileAIUpdate::selfDamage(int32_t deathType)
{
    Object* object = getObject();
    DamageInfo damage;
    damage.in.damageType = DAMAGE_UNRESISTABLE;
    damage.in.deathType = deathType;
    // Unresistable damage equal to the maximum health is enough to kill from any health, and the
    // death type tells the death handling that this was a detonation.
    damage.in.amount = object->getBodyModule() != nullptr ? object->getBodyModule()->getMaxHealth() : 0.0f;
    object->attemptDamage(damage);
}

// Works from the missile's current position, so callers that need the blast elsewhere move it
// first. A diverted missile still sets off its weapon, but passes false as the last argument;
// without a weapon it takes no self-damage. Switching to the kill-self state starts the delay
// after which update removes the hidden object.
void MissileAIUpdate::detonate()
{
    Object* object = getObject();
    if (m_detonationWeapon != nullptr) {
        if (TheWeaponStore != nullptr)
            TheWeaponStore->handleProjectileDetonation(
                m_detonationWeapon, object, *object->getPosition(),
                static_cast<WeaponBonusConditionFlags>(m_launcherBonusConditions), !m_diverted);
        if (m_detonationWeapon->isMissileCallsOnDie())
            selfDamage(DEATH_DETONATED);
    } else if (!m_diverted) {
        selfDamage(DEATH_DETONATED);
    }
    object->tellDrawable(DrawableRequest::SET_HIDDEN, true);
    switchToState(MISSILE_KILL_SELF);
    object->setStatus(objectStatusBit(OBJECT_STATUS_KILLING_SELF), true);
}

bool MissileAIUpdate::killGarrisoned(Object& building)
{
    const Data& data = getData();
    // The launcher is looked up by id at the moment of the hit, so it may be null if it died while
    // the missile was in flight.
    return DumbProjectileBehavior::killGarrisonedOccupants(
        building, findObject(m_launcherID), data.garrisonHitKillCount, data.garrisonHitKillRequiredKindOf,
        data.garrisonHitKillForbiddenKindOf);
}

bool MissileAIUpdate::handleCollision(Object* other, const Coord3D*, const Coord3D*)
{
    if (!m_armed)
        return true;
    Object* object = getObject();
    const Data& data = getData();
    if (other != nullptr) {
        // The weapon decides which objects the missile may hit. It also receives the victim id,
        // which is invalid for point shots and jammed missiles; a refused contact lets the missile
        // fly on.
        if (m_detonationWeapon != nullptr &&
            !m_detonationWeapon->shouldProjectileCollideWith(findObject(m_launcherID), object, other, m_victimID))
            return true;
        // When occupants are killed, the missile is spent on them: it is removed without
        // detonating. Otherwise the contact goes on to the ordinary detonation below.
        if (data.garrisonHitKillCount > 0 && killGarrisoned(*other)) {
            if (data.garrisonHitKillFX != nullptr && TheLogicToClient != nullptr)
                TheLogicToClient->playFXListAtPosition(data.garrisonHitKillFX, *other->getPosition());
            if (TheGameLogic != nullptr)
                TheGameLogic->destroyObject(object);
            return true;
        }
    } else {
        const Coord3D goal = goalPosition();
        const Coord3D& at = *object->getPosition();
        // A null object means ground contact. It is ignored only if both limits are exceeded:
        // touching a slope 25 above the goal and 60 away lets the missile continue, while touching
        // ground 5 above the goal detonates it at any distance.
        if (at.z - goal.z > GROUND_HIT_HEIGHT && LogicHelpers::distance3D(at, goal) > GROUND_HIT_DISTANCE)
            return true;
    }
    detonate();
    // The object remains during the kill-self delay, and further contacts must not detonate it
    // again.
    object->setStatus(objectStatusBit(OBJECT_STATUS_NO_COLLISIONS), true);
    return true;
}

// Sends the missile to a random point around its goal and makes it a point shot. The flight state,
// the fuel and the armed flag stay as they are, so it still flies on and detonates. It takes
// effect only once.
void MissileAIUpdate::jam()
{
    if (m_jammed)
        return;
    Object* object = getObject();
    object->setModelConditionState(ModelConditionFlags::bitOf("JAMMED"));
    const Object* goal = m_tracking ? goalObject() : nullptr;
    Coord3D point = goal != nullptr ? *goal->getPosition() : goalPosition();
    // A negative scatter gives the same range as its magnitude: the bounds are ordered first.
    const int32_t scatter = static_cast<int32_t>(getData().distanceScatterWhenJammed);
    const int32_t low = std::min(-scatter, scatter), high = std::max(-scatter, scatter);
    // Each axis is drawn separately in whole units, so the points fill a square: a scatter of 75.9
    // is cut to 75 and gives offsets from -75 to 75. The order of the two draws, x before y, is
    // part of the logic's random sequence and must stay the same.
    point.x += static_cast<float>(getLogicRandomInt(low, high, __FILE__, __LINE__));
    point.y += static_cast<float>(getLogicRandomInt(low, high, __FILE__, __LINE__));
    point.z =
        TheTerrainLogic != nullptr
            ? TheTerrainLogic->getLayerHeight(point.x, point.y, TheTerrainLogic->chooseLayerAtDestination(point, false))
            : 0.0f;
    // The goal object and m_tracking are cleared so that the lost-target checks do not end the
    // flight. With the victim id gone, a diversion planned earlier finds nobody to ask for a
    // decoy.
    if (AIStateMachine* machine = getStateMachine())
        machine->setGoalObject(nullptr);
    orderMoveTo(point);
    m_tracking = false;
    m_targetPoint = point;
    m_victimID = INVALID_ID;
    m_jammed = true;
}

// --- Save ---

void MissileAIUpdate::crc(Xfer& xfer)
{
    xferBody(xfer, true);
}

void MissileAIUpdate::xfer(Xfer& xfer)
{
    xferBody(xfer, false);
}

// The order of the transfers is the save format, so new fields go at the end behind a higher
// version. Fields that an older save lacks keep the values they already have.
void MissileAIUpdate::xferBody(Xfer& xfer, bool forChecksum)
{
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    const XferVersion version = xferVersionAndAIPart(xfer, CURRENT_VERSION, forChecksum);
    if (version >= 2)
        xfer.xferCoord3D(m_targetPoint);
    int32_t state = m_state;
    xfer.xferUser(&state, sizeof(state));
    // The number is checked before it becomes a state, so a damaged save cannot put the missile
    // into a state that update does not know.
    if (loading && (state < MISSILE_PRELAUNCH || state > MISSILE_KILL_SELF))
        throw XFER_STATUS_BAD_VALUE;
    m_state = static_cast<MissileFlightState>(state);
    xfer.xferUnsignedInt(m_stateFrame);
    xfer.xferUnsignedInt(m_reserved);
    xfer.xferObjectID(m_launcherID);
    xfer.xferObjectID(m_victimID);
    xfer.xferBool(m_armed);
    xfer.xferUnsignedInt(m_fuelEndFrame);
    xfer.xferReal(m_straightDistanceLeft);
    xfer.xferReal(m_thrustCap);
    // The weapon is saved by name because a pointer means nothing in another session. An empty
    // name stands for no weapon, while a name that the store cannot find makes loading fail.
    AsciiString weaponName = m_detonationWeapon != nullptr ? m_detonationWeapon->getName() : AsciiString();
    xfer.xferAsciiString(weaponName);
    if (loading) {
        m_detonationWeapon = nullptr;
        if (!weaponName.isEmpty()) {
            m_detonationWeapon = TheWeaponStore != nullptr ? TheWeaponStore->findWeaponTemplate(weaponName) : nullptr;
            if (m_detonationWeapon == nullptr)
                throw XFER_STATUS_UNKNOWN_NAME;
        }
    }
    xfer.xferAsciiString(m_exhaustName);
    // The trail's name is checked only when particle system definitions are available; without
    // them it is accepted as it stands.
    if (loading && !m_exhaustName.isEmpty())
        if (const DefinitionLookup* systems = definitionLookup(DefinitionKind::PARTICLE_SYSTEM);
            systems != nullptr && systems->findByName(m_exhaustName) == nullptr)
            throw XFER_STATUS_UNKNOWN_NAME;
    xfer.xferBool(m_tracking);
    if (version >= 3)
        xfer.xferCoord3D(m_previousPosition);
    if (version >= 4) {
        xfer.xferUnsignedInt(m_launcherBonusConditions);
        // The particle-system id word: client handles never enter a save or the checksum.
        uint32_t exhaustSystem = 0;
        xfer.xferUser(&exhaustSystem, sizeof(exhaustSystem));
    }
    if (version >= 5) {
        xfer.xferUnsignedInt(m_diversionFrame);
        xfer.xferBool(m_diverted);
    }
    if (version >= 6)
        xfer.xferBool(m_jammed);
    if (loading)
        m_exhaustLit = false;
}

void MissileAIUpdate::loadPostProcess()
{
    AIUpdate::loadPostProcess();
    // A missile still under thrust gets its trail back from the client.
    const bool powered = m_state == MISSILE_DUMB || m_state == MISSILE_ATTACK || m_state == MISSILE_LOCKED;
    // The same fuel limit at which poweredStep ends the trail applies here, so a missile that was
    // coasting when saved does not light up again.
    if (powered && currentFrame() < m_fuelEndFrame)
        requestExhaust();
}
