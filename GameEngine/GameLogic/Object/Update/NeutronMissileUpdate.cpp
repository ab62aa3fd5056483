/*
 * Flies one missile from launch to impact, one step a frame. launchFrom and fireAt only record the
 * launcher, target and exhaust and set the launch state; the next update runs doLaunch, which
 * places and arms the missile, and later updates run doAttack, which steers it and moves it by
 * m_velocity. Around those steps update watches for the point above the target, counts down the
 * straight stretch and reports contact with the ground. handleCollision ends the flight by setting
 * the dead state, in which update runs neither step. Velocity is distance per frame, so it is
 * added to the position without a time factor.
 */
#include "GameEngine/GameLogic/Object/Update/NeutronMissileUpdate.h"

#include "BaseLib/Matrix3D.h"
#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNeighbours.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <algorithm>
#include <cmath>

namespace {
using LogicHelpers::currentFrame;
using LogicHelpers::findObject;

// A zero vector gives 0, so the callers that divide by the result test it first.
float length3(const Coord3D& v)
{
    return GameMath::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
} // namespace

void NeutronMissileUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = NeutronMissileUpdateModuleData;
    // Some parsers convert units: MaxTurnRate is written in degrees a second and SpecialSpeedTime
    // in milliseconds, while doAttack uses them as radians a frame and as frames. A new key needs
    // its row above the null row that ends the table.
    static const FieldParse table[] = {
        {"DistanceToTravelBeforeTurning", &INI::parseReal, nullptr,
         MODULE_DATA_OFFSET(D, distanceToTravelBeforeTurning)},
        {"MaxTurnRate", &INI::parseDegreesPerSecond, nullptr, MODULE_DATA_OFFSET(D, maxTurnRate)},
        {"ForwardDamping", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, forwardDamping)},
        {"RelativeSpeed", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, relativeSpeed)},
        {"TargetFromDirectlyAbove", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, targetFromDirectlyAbove)},
        {"LaunchFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, launchFX)},
        {"IgnitionFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, ignitionFX)},
        {"SpecialSpeedTime", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, specialSpeedTime)},
        {"SpecialSpeedHeight", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, specialSpeedHeight)},
        {"SpecialAccelFactor", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, specialAccelFactor)},
        {"SpecialJitterDistance", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, specialJitterDistance)},
        {"DeliveryDecal", &RadiusDecalTemplate::parseRadiusDecalTemplate, nullptr,
         MODULE_DATA_OFFSET(D, deliveryDecal)},
        {"DeliveryDecalRadius", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, deliveryDecalRadius)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// The distance before turning is copied from the shared module data because update counts it down
// for this missile alone.
NeutronMissileUpdate::NeutronMissileUpdate(Thing* thing, const ModuleData* moduleData)
    : UpdateModule(thing, moduleData), m_stateFrame(currentFrame()),
      m_distanceBeforeTurning(getData().distanceToTravelBeforeTurning)
{
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

// Keeps what doLaunch needs on a later frame: the launcher by id, since it may be gone by then,
// and the slot and barrel that give the launch point. The missile inherits the launcher's
// velocity, or zero when there is no launcher or it has no physics.
void NeutronMissileUpdate::launchFrom(const Object* victim, const Coord3D* target, const Object* launcher,
                                      int32_t weaponSlot, int32_t barrel, const WeaponTemplate* detonationWeapon,
                                      const AsciiString& exhaustName)
{
    m_launcherID = launcher != nullptr ? launcher->getID() : INVALID_ID;
    m_weaponSlot = weaponSlot;
    m_barrel = barrel;
    const PhysicsBehaviorInterface* physics = launcher != nullptr ? physicsOf(*launcher) : nullptr;
    m_velocity = physics != nullptr ? physics->getVelocity() : Coord3D{};
    fireAt(victim, target, detonationWeapon, exhaustName);
}

void NeutronMissileUpdate::fireAt(const Object* victim, const Coord3D* target, const WeaponTemplate*,
                                  const AsciiString& exhaustName)
{
    const Data& data = getData();
    m_exhaustName = exhaustName;
    m_state = NEUTRON_LAUNCH;
    m_stateFrame = currentFrame();
    // The victim's position is copied once, so the missile flies to where the victim stood at this
    // moment and does not follow it. A victim takes precedence over a given point; with neither,
    // the target is the map origin.
    m_targetPosition = victim != nullptr ? *victim->getPosition() : (target != nullptr ? *target : Coord3D{});
    m_intermediatePosition = m_targetPosition;
    // With a target at height 10 and TargetFromDirectlyAbove 300 this point lies at height 310.
    // With 0 it equals the target and is never steered for separately.
    m_intermediatePosition.z += data.targetFromDirectlyAbove;
    const Player* player = getObject()->getControllingPlayer();
    const RadiusDecalOwner owner{player != nullptr ? player->getPlayerIndex() : -1,
                                 player != nullptr ? player->getPlayerColor() : 0};
    data.deliveryDecal.createDecal(m_targetPosition, data.deliveryDecalRadius, player != nullptr ? &owner : nullptr,
                                   m_decal);
}

bool NeutronMissileUpdate::handleCollision(Object* other, const Coord3D*, const Coord3D*)
{
    // Until doLaunch arms it, and whenever it touches its own launcher, the missile ignores the
    // contact. A null other, as used for the ground, counts as a real contact.
    if (!m_armed || (other != nullptr && other->getID() == m_launcherID))
        return true;
    Object* object = getObject();
    m_decal.clear();
    object->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
    // The dead state stops update from steering the missile or testing the ground again, and the
    // status set below keeps it out of further collisions while the object still exists.
    m_state = NEUTRON_DEAD;
    object->tellDrawable(DrawableRequest::SET_HIDDEN, true);
    object->setStatus(objectStatusBit(OBJECT_STATUS_NO_COLLISIONS), true);
    return true;
}

void NeutronMissileUpdate::onDie(const DamageInfo&)
{
    // A death that does not come through handleCollision must remove the target marker too.
    m_decal.clear();
}

void NeutronMissileUpdate::doLaunch()
{
    Object* object = getObject();
    const Data& data = getData();
    const Object* launcher = findObject(m_launcherID);
    // The launch point is computed from the launcher, so a missile whose launcher vanished between
    // the order and this frame cannot be placed and is destroyed. It returns unarmed and still in
    // the launch state; update checks the destroyed status before going on.
    if (launcher == nullptr) {
        m_launcherID = INVALID_ID;
        if (TheGameLogic != nullptr)
            TheGameLogic->destroyObject(object);
        return;
    }
    Matrix3D transform;
    Coord3D position{};
    Weapon::calcProjectileLaunchPosition(launcher, m_weaponSlot, m_barrel, transform, position);
    // A quarter turn about the nose: the second axis becomes the third, the third the negated second.
    for (Vector4& row : transform.Row) {
        // The old second value is saved because the next line overwrites it: a row starting 1, 2,
        // 3 becomes 1, -3, 2.
        const float second = row.Y;
        row.Y = -row.Z;
        row.Z = second;
    }
    transform.Set_Translation(Vector3(position.x, position.y, position.z));
    object->setTransform(transform);
    object->setPosition(position);
    object->tellDrawable(DrawableRequest::SET_HIDDEN, false);
    if (ExperienceTracker* tracker = object->getExperienceTracker())
        tracker->setExperienceSink(m_launcherID);

    const uint32_t now = currentFrame();
    m_launched = true;
    // The flag starts out true, so a missile with no point above its target steers straight for
    // the target. Clearing it here is what sends the missile to the upper point first.
    if (data.targetFromDirectlyAbove != 0.0f)
        m_reachedIntermediate = false;
    if (data.launchFX != nullptr && TheLogicToClient != nullptr)
        TheLogicToClient->playFXListAtObject(data.launchFX, object->getID(), INVALID_ID);
    // Taken before the inherited velocity moves the missile, so the climb curve in doAttack starts
    // from the height of the launch point itself.
    m_heightAtLaunch = object->getPosition()->z;
    m_frameAtLaunch = now;

    const Coord3D& at = *object->getPosition();
    object->setPosition(Coord3D{at.x + m_velocity.x, at.y + m_velocity.y, at.z + m_velocity.z});
    if (data.ignitionFX != nullptr && TheLogicToClient != nullptr)
        TheLogicToClient->playFXListAtObject(data.ignitionFX, object->getID(), INVALID_ID);
    if (!m_exhaustName.isEmpty() && TheLogicToClient != nullptr) {
        // The request captures copies of the id and the name, so it does not depend on this module
        // still existing when it runs.
        const ObjectID id = object->getID();
        const AsciiString exhaust = m_exhaustName;
        TheLogicToClient->push([id, exhaust] {
            if (TheParticleSystemRequestReceiver != nullptr)
                TheParticleSystemRequestReceiver(id, exhaust);
        });
    }
    m_state = NEUTRON_ATTACK;
    m_stateFrame = now;
    // From here handleCollision reacts to contacts, including the ground test that update makes
    // later in this same frame.
    m_armed = true;
}

void NeutronMissileUpdate::doAttack()
{
    Object* object = getObject();
    const Data& data = getData();
    const uint32_t now = currentFrame();
    float speed = data.relativeSpeed;
    // Halving the thrust also halves the speed at which the dive settles.
    if (data.targetFromDirectlyAbove != 0.0f && m_reachedIntermediate)
        speed *= 0.5f;

    Matrix3D transform = *object->getTransformMatrix();
    const Coord3D& position = *object->getPosition();
    // While straight distance remains, the nose keeps its heading and only the velocity changes.
    if (m_distanceBeforeTurning <= 0.0f) {
        const Vector3 axis = transform.Get_X_Vector();
        Coord3D forward{axis.X, axis.Y, axis.Z};
        const Coord3D& goal = m_reachedIntermediate ? m_targetPosition : m_intermediatePosition;
        Coord3D toGoal{goal.x - position.x, goal.y - position.y, goal.z - position.z};
        const float forwardLength = length3(forward);
        const float goalLength = length3(toGoal);
        // A missile exactly on its goal has no direction to turn to, so it keeps its heading
        // instead of dividing by zero.
        if (forwardLength > 0.0f && goalLength > 0.0f) {
            forward = {forward.x / forwardLength, forward.y / forwardLength, forward.z / forwardLength};
            toGoal = {toGoal.x / goalLength, toGoal.y / goalLength, toGoal.z / goalLength};
            // Rounding can push the dot product of two unit vectors slightly past 1, where the arc
            // cosine is undefined.
            const float cosine =
                std::clamp(forward.x * toGoal.x + forward.y * toGoal.y + forward.z * toGoal.z, -1.0f, 1.0f);
            const float angle = GameMath::acos(cosine);
            // An angle smaller than one step is closed at once, which avoids swinging past the
            // goal. At 0.1 radians a frame, an angle of 0.3 shrinks to 0.2 this frame. The default
            // rate of 999 exceeds any possible angle, so it turns at once.
            if (angle < data.maxTurnRate) {
                forward = toGoal;
            } else {
                // Turn by the largest step about the axis perpendicular to both (Rodrigues).
                Coord3D k{forward.y * toGoal.z - forward.z * toGoal.y, forward.z * toGoal.x - forward.x * toGoal.z,
                          forward.x * toGoal.y - forward.y * toGoal.x};
                const float kLength = length3(k);
                // The axis vanishes when the nose points exactly away from the goal; the heading
                // then stays as it is for this frame.
                if (kLength > 0.0f) {
                    k = {k.x / kLength, k.y / kLength, k.z / kLength};
                    const float c = GameMath::cos(data.maxTurnRate);
                    const float s = GameMath::sin(data.maxTurnRate);
                    const Coord3D kxf{k.y * forward.z - k.z * forward.y, k.z * forward.x - k.x * forward.z,
                                      k.x * forward.y - k.y * forward.x};
                    const float kdotf = k.x * forward.x + k.y * forward.y + k.z * forward.z;
                    forward = {forward.x * c + kxf.x * s + k.x * kdotf * (1.0f - c),
                               forward.y * c + kxf.y * s + k.y * kdotf * (1.0f - c),
                               forward.z * c + kxf.z * s + k.z * kdotf * (1.0f - c)};
                }
            }
            transform.Set_From_Direction(Vector3(position.x, position.y, position.z),
                                         Vector3(forward.x, forward.y, forward.z));
        }
    }

    const Vector3 nose = transform.Get_X_Vector();
    Coord3D u{nose.X, nose.Y, nose.Z};
    if (const float noseLength = length3(u); noseLength > 0.0f)
        u = {u.x / noseLength, u.y / noseLength, u.z / noseLength};
    // Thrust acts along the nose and damping takes a share of the current velocity. With a steady
    // nose the speed settles at thrust divided by damping: RelativeSpeed 2 and ForwardDamping 0.1
    // approach 20 a frame. With no damping it keeps growing.
    m_acceleration = {u.x * speed - m_velocity.x * data.forwardDamping,
                      u.y * speed - m_velocity.y * data.forwardDamping,
                      u.z * speed - m_velocity.z * data.forwardDamping};
    m_velocity = {m_velocity.x + m_acceleration.x, m_velocity.y + m_acceleration.y, m_velocity.z + m_acceleration.z};

    if (data.specialSpeedTime != 0 && now <= m_frameAtLaunch + data.specialSpeedTime) {
        const uint32_t t = now - m_frameAtLaunch;
        if (t < data.specialSpeedTime) {
            const float fraction = static_cast<float>(t) / static_cast<float>(data.specialSpeedTime);
            // The floor keeps a small climb even for a factor of zero or less.
            const float shape = std::max(0.01f, data.specialAccelFactor);
            m_velocity.x = 0.0f;
            m_velocity.y = 0.0f;
            // The velocity is set to the gap between the curve and the present height, so the move
            // below lands exactly on the curve. With height 400, factor 1 and a time of 40 frames,
            // frame 20 has fraction 0.5 and lies 100 above the launch height. This replaces the
            // thrust computed above, and the last climbing velocity carries over into free flight.
            m_velocity.z = m_heightAtLaunch + data.specialSpeedHeight * shape * fraction * fraction - position.z;
            if (data.specialJitterDistance > 0.0f) {
                // The shake is the drawable's alone; the draws keep every peer's generator in step.
                (void)getLogicRandomReal(-1.0f, 1.0f, __FILE__, __LINE__);
                (void)getLogicRandomReal(-1.0f, 1.0f, __FILE__, __LINE__);
            }
        }
    }
    // The matrix still holds the position from before the move, so the new position has to be set
    // after it.
    object->setTransform(transform);
    object->setPosition(Coord3D{position.x + m_velocity.x, position.y + m_velocity.y, position.z + m_velocity.z});
}

UpdateSleepTime NeutronMissileUpdate::update()
{
    Object* object = getObject();
    m_decal.update(currentFrame());
    if (!m_reachedIntermediate) {
        const Coord3D& position = *object->getPosition();
        const float dx = position.x - m_intermediatePosition.x;
        const float dy = position.y - m_intermediatePosition.y;
        const float dz = position.z - m_intermediatePosition.z;
        const float radius = object->getGeometryInfo().getBoundingSphereRadius();
        // Squared values are compared, which needs no root: with a radius of 10, a missile 8 away
        // gives 64 against 100 and has arrived.
        if (dx * dx + dy * dy + dz * dz <= radius * radius) {
            m_reachedIntermediate = true;
            // Snapping onto the point puts the missile exactly above the target, so the straight
            // drop set below leads down to it. A speed of 40 becomes a fall of 20 a frame.
            object->setPosition(m_intermediatePosition);
            const float speed = length3(m_velocity);
            m_velocity = {0.0f, 0.0f, -0.5f * speed};
        }
    }
    // Taken after the snap above, so that jump is not counted as distance flown.
    const Coord3D before = *object->getPosition();
    // doLaunch changes m_state to attack; the copy keeps the launch frame's placement from being
    // counted as flight.
    const NeutronMissileState state = m_state;
    if (state == NEUTRON_LAUNCH)
        doLaunch();
    else if (state == NEUTRON_ATTACK)
        doAttack();
    if (object->testStatus(OBJECT_STATUS_DESTROYED))
        return UPDATE_SLEEP_NONE;
    if (state == NEUTRON_ATTACK && m_distanceBeforeTurning > 0.0f) {
        const Coord3D& after = *object->getPosition();
        // The frames of the climb count as well. A distance of 100 flown in steps of 30 goes 70,
        // 40, 10, -20, so turning starts with the fifth attack step.
        m_distanceBeforeTurning -= length3(Coord3D{after.x - before.x, after.y - before.y, after.z - before.z});
    }
    // The current state is tested, not the copy, so a missile that hit something during this
    // update is not reported again.
    if ((m_state == NEUTRON_LAUNCH || m_state == NEUTRON_ATTACK) && TheTerrainLogic != nullptr) {
        Coord3D position = *object->getPosition();
        if (position.z <= TheTerrainLogic->getGroundHeight(position.x, position.y)) {
            const Coord3D down{0.0f, 0.0f, -1.0f};
            object->notifyCollision(nullptr, &position, &down);
        }
    }
    return UPDATE_SLEEP_NONE;
}

void NeutronMissileUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    // The order of these calls is the save format. The state travels as a plain integer and is
    // checked before the cast, so no value outside the enum reaches m_state.
    int32_t state = m_state;
    xfer.xferInt(state);
    if (state < NEUTRON_PRELAUNCH || state > NEUTRON_DEAD)
        throw SAVE_CODE_INVALID_DATA;
    m_state = static_cast<NeutronMissileState>(state);
    xfer.xferCoord3D(m_targetPosition);
    xfer.xferCoord3D(m_intermediatePosition);
    xfer.xferObjectID(m_launcherID);
    xfer.xferInt(m_weaponSlot);
    if (m_weaponSlot < 0 || m_weaponSlot > 2)
        throw SAVE_CODE_INVALID_DATA;
    xfer.xferInt(m_barrel);
    xfer.xferCoord3D(m_acceleration);
    xfer.xferCoord3D(m_velocity);
    xfer.xferUnsignedInt(m_stateFrame);
    xfer.xferBool(m_launched);
    xfer.xferBool(m_armed);
    xfer.xferReal(m_distanceBeforeTurning);
    xfer.xferBool(m_reachedIntermediate);
    // The launch frame and height are saved so that a game loaded in mid-climb continues on the
    // same curve.
    xfer.xferUnsignedInt(m_frameAtLaunch);
    xfer.xferReal(m_heightAtLaunch);
    m_decal.xfer(xfer);
    xfer.xferAsciiString(m_exhaustName);
    // Only loading checks the name. An empty name means no exhaust and passes, as does any name
    // while no particle system lookup is available.
    if (xfer.mode() == XFER_MODE_LOAD && !m_exhaustName.isEmpty())
        if (const DefinitionLookup* systems = definitionLookup(DefinitionKind::PARTICLE_SYSTEM);
            systems != nullptr && systems->findByName(m_exhaustName) == nullptr)
            throw XFER_STATUS_UNKNOWN_NAME;
}
