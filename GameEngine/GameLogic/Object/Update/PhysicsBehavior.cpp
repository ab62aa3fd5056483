/*
 * Moves a game object frame by frame from the forces put on it, and handles its landings,
 * collisions and the crushing of what it rolls over. Forces from other code, friction and contacts
 * gather in m_acceleration between steps; update() adds gravity and friction, turns the sum into
 * velocity and position, settles the body on the ground and then clears it. A bounce is applied
 * after that clearing, so it acts in the next step. Contacts come in through onCollide(), which
 * records overlaps that update() ages and calcSleepTime() reads. A body at rest sleeps for good
 * until wake() schedules it again, so code that adds a force or a spin has to go through the
 * methods that call it.
 */
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"

#include "BaseLib/Matrix3D.h"
#include "GameEngine/Common/Audio/DynamicAudioEventRTS.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ThingGlobals.h"
#include "GameEngine/GameLogic/AI/PathfindLayerEnum.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>

namespace {

// Without game logic the frame is 0, so with m_drivingForceEndFrame at 0 no driving force counts
// as active.
uint32_t physicsNow()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

float physicsClamp(float value, float low, float high)
{
    return std::min(high, std::max(low, value));
}

// Components this small are rest: they end the integration instead of creeping for ever.
constexpr float PHYSICS_REST = 0.001f;

// Speed gained by falling from the height, the square root of 2 * g * h. With a gravity of -1 per
// frame squared and a height of 8 this gives 4. The absolute value allows for gravity being
// negative.
float fallSpeedForHeight(float height)
{
    return GameMath::sqrt(std::fabs(2.0f * globalGravity() * height));
}

// Reads one float field of the global data through a member pointer, or gives the fallback while
// no global data exists.
float physicsGlobal(float GlobalDataValues::*field, float fallback)
{
    return TheWritableGlobalData != nullptr ? TheWritableGlobalData->*field : fallback;
}

// A lookup by name; callers keep the result in a function-local static so that it runs once for
// each condition and not in each step.
int physicsCondition(const char* name)
{
    return ModelConditionFlags::bitOf(name);
}

// Clears a model condition only when it is set: most bodies never carry the landing conditions.
void physicsClearCondition(Object& object, int bit)
{
    if (object.getModelConditionFlags().test(bit))
        object.clearModelConditionState(bit);
}

// The kinds the module asks about, looked up once.
struct PhysicsKinds {
    KindOfType projectile = KindOfMaskType::bitOf("PROJECTILE");
    KindOfType infantry = KindOfMaskType::bitOf("INFANTRY");
    KindOfType immobile = KindOfMaskType::bitOf("IMMOBILE");
    KindOfType vehicle = KindOfMaskType::bitOf("VEHICLE");
    KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
};

// Built on first call, so the name lookups do not run during static initialisation.
const PhysicsKinds& physicsKinds()
{
    static const PhysicsKinds kinds;
    return kinds;
}

float physicsDistanceSquared2D(const Coord3D& a, const Coord3D& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The type and death are those of Damage.h. The source may be the victim itself, as it is for a
// fall.
void physicsDamage(Object& victim, const Object& source, int32_t type, int32_t death, float amount)
{
    DamageInfo damage;
    damage.in.sourceID = source.getID();
    damage.in.damageType = type;
    damage.in.deathType = death;
    damage.in.amount = amount;
    victim.attemptDamage(damage);
}

constexpr uint32_t KNOWN_FLAGS = 0xEFF; // every flag but the unused 0x100

// Line distances of two crush candidates within this count as a tie.
constexpr float CRUSH_TIE = 0.15f;

} // namespace

// --- Data ---

PhysicsBehaviorModuleData::PhysicsBehaviorModuleData() : minFallSpeedForDamage(fallSpeedForHeight(40.0f)) {}

void PhysicsBehaviorModuleData::parseFrictionPerSecond(INI& ini, void* instance, void* store, const void* userData)
{
    // A friction per second is a rate like any other: x 1/30.
    INI::parsePerSecond(ini, instance, store, userData);
}

// The data file gives a height but the stored value is a speed, so a landing can compare it
// directly with the impact speed. The gravity of the moment of parsing is baked in; a later change
// of gravity does not move the threshold.
void PhysicsBehaviorModuleData::parseHeightToSpeed(INI& ini, void*, void* store, const void*)
{
    *static_cast<float*>(store) = fallSpeedForHeight(INI::scanRealToken(ini.nextToken()));
}

// The base class's fields go in first. The table is static because the chain is handed a pointer
// to it, and the row of nulls ends it.
void PhysicsBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = PhysicsBehaviorModuleData;
    static const FieldParse table[] = {
        {"Mass", &INI::parsePositiveReal, nullptr, MODULE_DATA_OFFSET(D, mass)},
        {"ShockResistance", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, shockResistance)},
        {"ShockMaxYaw", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, shockMaxYaw)},
        {"ShockMaxPitch", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, shockMaxPitch)},
        {"ShockMaxRoll", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, shockMaxRoll)},
        {"ForwardFriction", &parseFrictionPerSecond, nullptr, MODULE_DATA_OFFSET(D, forwardFriction)},
        {"LateralFriction", &parseFrictionPerSecond, nullptr, MODULE_DATA_OFFSET(D, lateralFriction)},
        {"ZFriction", &parseFrictionPerSecond, nullptr, MODULE_DATA_OFFSET(D, zFriction)},
        {"AerodynamicFriction", &parseFrictionPerSecond, nullptr, MODULE_DATA_OFFSET(D, aerodynamicFriction)},
        {"CenterOfMassOffset", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, centerOfMassOffset)},
        {"AllowBouncing", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, allowBouncing)},
        {"AllowCollideForce", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, allowCollideForce)},
        {"KillWhenRestingOnGround", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(D, killWhenRestingOnGround)},
        {"MinFallHeightForDamage", &parseHeightToSpeed, nullptr, MODULE_DATA_OFFSET(D, minFallSpeedForDamage)},
        {"FallHeightDamageFactor", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, fallHeightDamageFactor)},
        {"PitchRollYawFactor", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, pitchRollYawFactor)},
        {"VehicleCrashesIntoBuildingWeaponTemplate", &INI::parseAsciiString, nullptr,
         MODULE_DATA_OFFSET(D, vehicleCrashesIntoBuildingWeapon)},
        {"VehicleCrashesIntoNonBuildingWeaponTemplate", &INI::parseAsciiString, nullptr,
         MODULE_DATA_OFFSET(D, vehicleCrashesIntoNonBuildingWeapon)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// --- Module ---

PhysicsBehavior::PhysicsBehavior(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    const Data& data = getData();
    // The mass is copied from the shared data because it is state of this one body: it is saved
    // and loaded with the object.
    m_mass = data.mass;
    setFlag(ALLOW_BOUNCE, data.allowBouncing);
    setFlag(ALLOW_COLLIDE_FORCE, data.allowCollideForce);
    // The first step has to run even for a body at rest, since it sets WAS_AIRBORNE and
    // HAS_UPDATED.
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

PhysicsBehavior::~PhysicsBehavior()
{
    delete m_bounceSound;
}

// Caches the first projectile interface among the object's modules. onCollide() offers contacts to
// it first, and handleLanding() spares a body that has one from fall damage. For an object that is
// not of the projectile kind the pointer stays null, whatever its modules offer.
void PhysicsBehavior::onObjectCreated()
{
    m_projectile = nullptr;
    if (!getObject()->hasKindOf(physicsKinds().projectile))
        return;
    for (BehaviorModule* module : getObject()->getModules())
        if (ProjectileUpdateInterface* projectile = module->getProjectileUpdate()) {
            m_projectile = projectile;
            return;
        }
}

// This module owns m_bounceSound. Null frees it and silences landings; a further sound overwrites
// the event in place, without a new allocation.
void PhysicsBehavior::setBounceAudio(const AudioEventRTS* sound)
{
    if (sound == nullptr) {
        delete m_bounceSound;
        m_bounceSound = nullptr;
        return;
    }
    if (m_bounceSound == nullptr)
        m_bounceSound = new DynamicAudioEventRTS(*sound);
    else
        m_bounceSound->m_event = *sound;
}

// During update() the request is dropped, because the value update() returns sets the next wake
// frame anyway. Without this test the friction and bounce forces applied inside the step would
// reschedule the module in the middle of its own update.
void PhysicsBehavior::wake()
{
    if ((m_flags & UPDATE_IN_PROGRESS) == 0)
        setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

// update() and calcSleepTime() look at the flag and not at the rates, so each change of a rate has
// to be followed by this call. A missed one leaves a spin that is not shown, or a body that cannot
// sleep.
void PhysicsBehavior::noteRotating()
{
    setFlag(IS_ROTATING, m_yawRate != 0.0f || m_rollRate != 0.0f || m_pitchRate != 0.0f);
}

bool PhysicsBehavior::isDrivingForceActive() const
{
    return physicsNow() < m_drivingForceEndFrame;
}

// Adds force divided by total mass to the acceleration of the next integration; several forces in
// one frame add up.
void PhysicsBehavior::applyForce(const Coord3D& force)
{
    // One NaN would spread through velocity into position, where update() destroys the object, so
    // such a force is dropped whole.
    if (std::isnan(force.x) || std::isnan(force.y) || std::isnan(force.z))
        return;
    Coord3D applied = force;
    if (isDrivingForceActive()) {
        // A driving locomotor owns the motion along the facing: only the part across it acts.
        const Coord3D* facing = getObject()->facingDirection2D();
        // The part of the force along the left-hand normal of the facing. Facing (1, 0) with force
        // (3, 4) gives 4, so the applied force is (0, 4): the 3 along the facing is discarded. The
        // vertical part passes unchanged.
        const float across = -force.x * facing->y + force.y * facing->x;
        applied.x = -facing->y * across;
        applied.y = facing->x * across;
    }
    const float mass = totalMass();
    // A mass of zero or less counts as 1, which avoids a division by zero.
    const float inverse = mass > 0.0f ? 1.0f / mass : 1.0f;
    m_acceleration.x += applied.x * inverse;
    m_acceleration.y += applied.y * inverse;
    m_acceleration.z += applied.z * inverse;
    wake();
}

// The end frame is set to 0 first so that applyForce() does not strip the forward part from the
// driving force itself. Afterwards the window opens again for DRIVING_FORCE_FRAMES, during which
// other forces act only across the facing and forward friction is off.
void PhysicsBehavior::applyDrivingForce(const Coord3D& force)
{
    m_drivingForceEndFrame = 0;
    applyForce(force);
    m_drivingForceEndFrame = physicsNow() + DRIVING_FORCE_FRAMES;
}

void PhysicsBehavior::applyShockWave(const Coord3D& force)
{
    // The share of the push that gets through: a resistance of 0.25 keeps 0.75 of it, and 1 or
    // more keeps nothing. The spin and the stun below follow whatever the resistance.
    const float keep = 1.0f - physicsClamp(getData().shockResistance, 0.0f, 1.0f);
    applyForce({force.x * keep, force.y * keep, force.z * keep});
    applyRandomRotation();
    setFlag(IS_STUNNED, true);
}

// Adds a random spin on each axis. The draws come from the logic random numbers in the order yaw,
// pitch, roll; another order would give different spins from the same sequence.
void PhysicsBehavior::applyRandomRotation()
{
    // A body that sticks to the ground gets no spin and is not made to bounce.
    if ((m_flags & STICK_TO_GROUND) != 0)
        return;
    const Data& data = getData();
    // A thrown body may bounce even if its data forbids it. handleBounce() clears the flag again
    // once a contact gives no more push.
    setFlag(ALLOW_BOUNCE, true);
    m_yawRate += data.shockMaxYaw * static_cast<float>(getLogicRandomInt(-1, 1, __FILE__, __LINE__));
    m_pitchRate += data.shockMaxPitch * static_cast<float>(getLogicRandomInt(-1, 1, __FILE__, __LINE__));
    m_rollRate += data.shockMaxRoll * static_cast<float>(getLogicRandomInt(-1, 1, __FILE__, __LINE__));
    noteRotating();
    wake();
}

void PhysicsBehavior::addVelocity(const Coord3D& velocity)
{
    m_velocity.x += velocity.x;
    m_velocity.y += velocity.y;
    m_velocity.z += velocity.z;
    // -1 marks the cached speed as stale; speedMagnitude() recomputes it on demand. Code that
    // writes m_velocity has to reset this as well.
    m_speedCache = -1.0f;
}

// Adds this velocity to the other's and leaves this body's own unchanged. Another implementation
// of the interface is left as it was.
void PhysicsBehavior::transferVelocityTo(PhysicsBehaviorInterface& other) const
{
    if (auto* physics = dynamic_cast<PhysicsBehavior*>(&other))
        physics->addVelocity(m_velocity);
}

void PhysicsBehavior::scaleAngularRates(float factor)
{
    m_yawRate *= factor;
    m_rollRate *= factor;
    m_pitchRate *= factor;
    noteRotating();
}

void PhysicsBehavior::setFirstAngularRate(float rate)
{
    m_yawRate = rate;
    noteRotating();
}

void PhysicsBehavior::setSecondAngularRate(float rate)
{
    m_rollRate = rate;
    noteRotating();
}

void PhysicsBehavior::setThirdAngularRate(float rate)
{
    m_pitchRate = rate;
    noteRotating();
}

// Keeps the id and not the pointer, so nothing dangles when the object is destroyed.
// ignoresContact() checks the id on both sides, so setting it on one of two physics bodies is
// enough.
void PhysicsBehavior::setCollisionExemptObject(const Object* object)
{
    m_ignoreCollisionsWith = object != nullptr ? object->getID() : INVALID_ID;
}

// Builds the orientation afresh at the current position: yaw about the vertical, then pitch and
// roll about the already turned axes. Swapping the rotations gives a different attitude for the
// same angles.
void PhysicsBehavior::setTransformFromAngles(float yaw, float pitch, float roll)
{
    Object* object = getObject();
    const Coord3D* position = object->getPosition();
    Matrix3D transform;
    transform.Set_Z_Rotation(yaw, {position->x, position->y, position->z});
    transform.Rotate_Y(pitch);
    transform.Rotate_X(-roll);
    object->setTransform(transform);
}

void PhysicsBehavior::clampHorizontalSpeed(float maxSpeed)
{
    // A limit this small means stop; returning here also keeps the division below away from tiny
    // values.
    if (maxSpeed < PHYSICS_REST) {
        if (m_velocity.x != 0.0f || m_velocity.y != 0.0f)
            m_speedCache = -1.0f;
        m_velocity.x = 0.0f;
        m_velocity.y = 0.0f;
        return;
    }
    const float speedSquared = m_velocity.x * m_velocity.x + m_velocity.y * m_velocity.y;
    if (speedSquared <= maxSpeed * maxSpeed)
        return;
    // Shortens the vector and keeps its direction. Velocity (3, 4) with a limit of 2.5 has speed 5
    // and scale 0.5, giving (1.5, 2).
    const float scale = maxSpeed / GameMath::sqrt(speedSquared);
    m_velocity.x *= scale;
    m_velocity.y *= scale;
    m_speedCache = -1.0f;
}

// The sign of the limit picks the direction it caps: -2 turns a fall of -5 into -2 but leaves -1
// and any rise alone, while +2 caps rising only. A limit near 0 stops vertical motion.
void PhysicsBehavior::limitVerticalSpeed(float speed)
{
    if (std::fabs(speed) < PHYSICS_REST)
        m_velocity.z = 0.0f;
    else if (speed < 0.0f && m_velocity.z < speed)
        m_velocity.z = speed;
    else if (speed > 0.0f && m_velocity.z > speed)
        m_velocity.z = speed;
    m_speedCache = -1.0f;
}

void PhysicsBehavior::stopMotion()
{
    m_acceleration = {};
    m_previousAcceleration = {};
    m_velocity = {};
    // The speed is known to be 0 here, so the cache is filled instead of marked stale.
    m_speedCache = 0.0f;
    m_yawRate = m_rollRate = m_pitchRate = 0.0f;
    setFlag(IS_ROTATING, false);
    // With motion and spin gone the body may be able to sleep; calcSleepTime() still keeps it
    // awake for reasons such as height above the ground or an overlap.
    setWakeFrame(getObject(), calcSleepTime());
}

// Passengers and cargo count, so a loaded body answers less to the same force and takes more
// damage from a fall.
float PhysicsBehavior::totalMass() const
{
    const ContainModuleInterface* contain = getObject()->getContain();
    return m_mass + (contain != nullptr ? contain->getContainedItemsMass() : 0.0f);
}

float PhysicsBehavior::speedMagnitude() const
{
    if (m_speedCache == -1.0f)
        m_speedCache =
            GameMath::sqrt(m_velocity.x * m_velocity.x + m_velocity.y * m_velocity.y + m_velocity.z * m_velocity.z);
    return m_speedCache;
}

// Returns the full horizontal speed, signed by whether the body moves with or against its facing,
// and not the part along the facing. Velocity (3, 4) facing (1, 0) gives 5; facing (-1, 0) gives
// -5.
float PhysicsBehavior::signedForwardSpeed() const
{
    const Coord3D* facing = getObject()->facingDirection2D();
    const float along = m_velocity.x * facing->x + m_velocity.y * facing->y;
    const float speed = GameMath::sqrt(m_velocity.x * m_velocity.x + m_velocity.y * m_velocity.y);
    return along < 0.0f ? -speed : speed;
}

float PhysicsBehavior::signedForwardSpeed3D() const
{
    Coord3D forward;
    getObject()->unitDirectionVector3D(forward);
    const Coord3D projected{m_velocity.x * forward.x, m_velocity.y * forward.y, m_velocity.z * forward.z};
    const float speed =
        GameMath::sqrt(projected.x * projected.x + projected.y * projected.y + projected.z * projected.z);
    return projected.x + projected.y + projected.z < 0.0f ? -speed : speed;
}

// Runs inside update() after gravity is added and before the velocity changes, so it brakes the
// velocity of the previous step. Airborne bodies get one drag on all axes; others get separate
// sideways and forward friction.
void PhysicsBehavior::applyFriction(Object& object)
{
    const Data& data = getData();
    bool taxiing = false;
    // An aircraft taxiing on a raised deck is high above the terrain but rolls on wheels, so it
    // gets ground friction and not air drag.
    if (object.testStatus(OBJECT_STATUS_DECK_HEIGHT_OFFSET))
        if (const auto* ai = dynamic_cast<const AIUpdate*>(object.getAI()))
            taxiing = ai->getCurrentLocomotorSetType() == LOCOMOTORSET_TAXIING;
    if ((m_flags & APPLY_2D_FRICTION_WHEN_AIRBORNE) == 0 && object.isSignificantlyAirborne() && !taxiing) {
        const float f = physicsClamp(data.aerodynamicFriction + m_extraFriction, 0.0f, 0.99f);
        // Written straight to the acceleration, so mass plays no part and the filter for driving
        // forces in applyForce() is bypassed.
        m_acceleration.x -= f * m_velocity.x;
        m_acceleration.y -= f * m_velocity.y;
        m_acceleration.z -= f * m_velocity.z;
        scaleAngularRates(1.0f - f);
        return;
    }
    scaleAngularRates(0.85f);
    if (m_velocity.x == 0.0f && m_velocity.y == 0.0f)
        return;
    const Coord3D* facing = object.facingDirection2D();
    const float c = facing->x;
    const float s = facing->y;
    const float mass = totalMass();
    // Speed towards the left of the facing, negative to the right. The force below points against
    // it.
    const float lateralSpeed = m_velocity.y * c - m_velocity.x * s;
    // The factor is multiplied by the mass because applyForce() divides by it again. Facing (1,
    // 0), velocity (2, 1) and a lateral friction of 0.5 give a sideways acceleration of -0.5 for a
    // body of any positive mass.
    const float kl = physicsClamp(data.lateralFriction + m_extraFriction, 0.01f, 0.99f) * mass;
    Coord3D force{kl * lateralSpeed * s, -kl * lateralSpeed * c, 0.0f};
    // Under a driving force the locomotor controls the forward speed, so no forward friction is
    // worked out; applyForce() would discard it too.
    if (!isDrivingForceActive()) {
        const float forwardSpeed = m_velocity.x * c + m_velocity.y * s;
        const float kf = physicsClamp(data.forwardFriction + m_extraFriction, 0.01f, 0.99f) * mass;
        force.x -= kf * forwardSpeed * c;
        force.y -= kf * forwardSpeed * s;
    }
    applyForce(force);
}

// Returns the upward push for a body that has reached the ground, or zero, and levels the
// transform if it was falling. update() applies the push after clearing the acceleration.
Coord3D PhysicsBehavior::handleBounce(Object& object, Matrix3D& transform, float oldZ, float newZ, float ground)
{
    if ((m_flags & ALLOW_BOUNCE) == 0 || ground < newZ)
        return {};
    float stiffness = 0.0f;
    // Only a fall that began above the ground in this step bounces. At -4 with a stiffness of 0.5
    // the result is 2, which applyForce() turns into an acceleration of 2 whatever the positive
    // mass.
    if (oldZ > ground && m_velocity.z < 0.0f)
        stiffness = std::fabs(m_velocity.z) *
                    physicsClamp(TheWritableGlobalData != nullptr ? TheWritableGlobalData->groundStiffness : 0.5f,
                                 0.01f, 0.99f);
    const Coord3D force{0.0f, 0.0f, totalMass() * stiffness};
    scaleAngularRates(0.7f);
    if (m_velocity.z < 0.0f) {
        const float yaw = object.getOrientation();
        const bool upright = transform.Get_Z_Vector().Z >= 0.0f;
        const Vector3 position = transform.Get_Translation();
        // Drops pitch and roll but keeps the yaw. A body that lands upside down is laid flat on
        // its back, so that killStunnedOnBadGround() can still tell.
        transform.Set_Z_Rotation(yaw, position);
        if (!upright)
            transform.Rotate_X(PI);
    }
    // Contact without push means the bouncing is over. Clearing the flag stops further bounce
    // handling for a body that lies still.
    if (force.z == 0.0f)
        setFlag(ALLOW_BOUNCE, false);
    return force;
}

// One frame of motion: integrate, rotate, settle on the ground, then deal with landing and choose
// the next wake time. The order matters, since the landing needs the velocity from before the
// ground corrects it.
UpdateSleepTime PhysicsBehavior::update()
{
    Object& object = *getObject();
    const Data& data = getData();
    setFlag(UPDATE_IN_PROGRESS, true);
    // On the first step there is no earlier state, so it is read from the current height: a body
    // created in the air can land, while one created on the ground does not report a landing.
    if ((m_flags & HAS_UPDATED) == 0)
        setFlag(WAS_AIRBORNE, object.cachedHeightAboveTerrain() > 0.0f);
    // Taken before gravity and friction are added, so it holds just the forces gathered since the
    // last step.
    m_previousAcceleration = m_acceleration;

    Coord3D bounceForce{};
    Coord3D impactVelocity = m_velocity;
    // A held body does not move, but its gathered acceleration is still cleared below, so forces
    // put on it meanwhile do not build up and fling it on release.
    if (!object.isDisabledByType(DISABLED_HELD)) {
        Matrix3D transform = *object.getTransformMatrix();
        m_acceleration.z += globalGravity();
        applyFriction(object);

        m_velocity.x += m_acceleration.x;
        m_velocity.y += m_acceleration.y;
        m_velocity.z += m_acceleration.z;
        for (float* component : {&m_velocity.x, &m_velocity.y, &m_velocity.z})
            if (std::fabs(*component) < PHYSICS_REST)
                *component = 0.0f;
        m_speedCache = -1.0f;

        Vector3 position = transform.Get_Translation();
        const float oldZ = position.Z;
        // While braking, physics leaves the horizontal position alone though the velocity is still
        // integrated. A braking projectile is not moved vertically either.
        if (object.testStatus(OBJECT_STATUS_IS_BRAKING)) {
            if (!object.hasKindOf(physicsKinds().projectile))
                position.Z += m_velocity.z;
        } else {
            position.X += m_velocity.x;
            position.Y += m_velocity.y;
            position.Z += m_velocity.z;
        }
        // A position that is not a number cannot be used for terrain lookups, so the object is
        // destroyed and the rest of this step goes on at its old position.
        if (std::isnan(position.X) || std::isnan(position.Y) || std::isnan(position.Z)) {
            if (TheGameLogic != nullptr)
                TheGameLogic->destroyObject(&object);
            position = transform.Get_Translation();
        }

        // The stun ends when the body has slowed below 0.5 on each axis or is no longer clearly in
        // the air.
        if ((m_flags & IS_STUNNED) != 0 &&
            ((std::fabs(m_velocity.x) < 0.5f && std::fabs(m_velocity.y) < 0.5f && std::fabs(m_velocity.z) < 0.5f) ||
             !object.isSignificantlyAirborne())) {
            setFlag(IS_STUNNED, false);
            static const int stunned = physicsCondition("STUNNED");
            physicsClearCondition(object, stunned);
        }

        if ((m_flags & IS_ROTATING) != 0) {
            const float factor = data.pitchRollYawFactor;
            const float yaw = factor * m_yawRate;
            const float roll = factor * m_rollRate;
            float pitch = factor * m_pitchRate;
            if (data.centerOfMassOffset != 0.0f) {
                const Vector3 forward = transform.Get_X_Vector();
                const float elevation =
                    GameMath::atan2(forward.Z, GameMath::sqrt(forward.X * forward.X + forward.Y * forward.Y));
                // Fades the pitching as the nose nears the vertical. With a positive offset the
                // factor is the cosine of the elevation: 1 when level, 0.5 at 60 degrees, 0
                // straight up or down. A negative offset gives the same size with the opposite
                // sign, so the body tips the other way.
                pitch *= GameMath::sin(data.centerOfMassOffset > 0.0f ? PI / 2.0f - elevation : elevation - PI / 2.0f);
            }
            transform.Rotate_X(roll);
            transform.Rotate_Y(pitch);
            transform.Rotate_Z(yaw);
        }

        // The height of the object's own layer, so that a body on a bridge rests on the bridge and
        // not on the ground beneath it.
        float ground = TheTerrainLogic != nullptr
                           ? TheTerrainLogic->getLayerHeight(position.X, position.Y, object.getLayer())
                           : 0.0f;
        if (object.testStatus(OBJECT_STATUS_DECK_HEIGHT_OFFSET))
            ground += object.getCarrierDeckHeight();
        // Has to come before the velocity is corrected below, because the strength of the bounce
        // depends on the full fall speed.
        bounceForce = handleBounce(object, transform, oldZ, position.Z, ground);
        const bool bounced = bounceForce.z > 0.0f;
        // Checked while the transform still shows whether the body landed on its back; the
        // levelling further down wipes that out.
        if (bounced && (m_flags & IS_STUNNED) != 0)
            killStunnedOnBadGround(object, transform, position.X, position.Y);
        // Keeps the fall speed for handleLanding(), as the next block cuts the vertical velocity
        // down.
        impactVelocity = m_velocity;
        if (ground >= position.Z) {
            // Reduces the fall to the distance really covered. From height 1 at -3 the body would
            // end at -2, so -3 + 2 leaves -1, the one unit it fell. A body already resting on
            // level ground ends at 0, which lets it sleep.
            m_velocity.z = std::min(0.0f, m_velocity.z + ground - position.Z);
            m_speedCache = -1.0f;
            position.Z = ground;
            // Ground contact uses up the permission to fall, so a body with STICK_TO_GROUND is
            // held to the terrain again from the next step.
            setFlag(ALLOW_TO_FALL, false);
            if ((m_flags & IS_STUNNED) != 0) {
                static const int flailing = physicsCondition("STUNNED_FLAILING");
                static const int stunned = physicsCondition("STUNNED");
                physicsClearCondition(object, flailing);
                object.setModelConditionState(stunned);
            }
        } else if ((m_flags & IS_IN_FREEFALL) != 0) {
            static const int freefall = physicsCondition("FREEFALL");
            object.setDisabled(DISABLED_FREEFALL);
            object.setModelConditionState(freefall);
        } else if ((m_flags & STICK_TO_GROUND) != 0 && (m_flags & ALLOW_TO_FALL) == 0) {
            position.Z = ground;
        }
        if (bounced) {
            // A bounce levels the body: only its yaw is kept.
            transform.Set_Z_Rotation(object.getOrientation(), position);
        }
        transform.Set_Translation(position);
        object.setTransform(transform);
    }

    // The gathered forces are spent. The bounce is applied after this line, since clearing later
    // would erase it.
    m_acceleration = {};
    // Overlaps are kept for two steps: the ended frame's becomes the previous one, and contacts
    // fill in the new one. checkForOverlapCollision() uses the pair to tell a new overlap from a
    // continuing one.
    m_previousOverlap = m_currentOverlap;
    m_currentOverlap = INVALID_ID;
    if (bounceForce.z > 0.0f && (m_flags & ALLOW_BOUNCE) != 0)
        applyForce(bounceForce);

    const bool onGround = object.cachedHeightAboveTerrain() <= 0.0f;
    if (onGround) {
        // Only the change from air to ground is a landing; a body that stays down does not land
        // again in each step.
        if ((m_flags & WAS_AIRBORNE) != 0)
            handleLanding(object, -impactVelocity.z, impactVelocity);
        setFlag(IS_IN_FREEFALL, false);
        if (object.isDisabledByType(DISABLED_FREEFALL))
            object.clearDisabled(DISABLED_FREEFALL);
        static const int freefall = physicsCondition("FREEFALL");
        physicsClearCondition(object, freefall);
    }
    if (data.killWhenRestingOnGround && onGround && std::fabs(m_velocity.x) < 0.01f &&
        std::fabs(m_velocity.y) < 0.01f && std::fabs(m_velocity.z) < 0.01f) {
        static const KindOfType drone = KindOfMaskType::bitOf("DRONE");
        // A drone at rest is spared unless it is already dead or has lost its operator.
        if (!object.hasKindOf(drone) || object.isEffectivelyDead() || object.isDisabledByType(DISABLED_UNMANNED))
            object.kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
    }
    setFlag(WAS_AIRBORNE, !onGround);
    setFlag(HAS_UPDATED, true);
    setFlag(UPDATE_IN_PROGRESS, false);
    return calcSleepTime();
}

// Hints for the processor cache only; leaving them out changes speed and not results. The same
// holds for the method below.
void PhysicsBehavior::prefetchForUpdate() const
{
    // The module's fields after the line the scheduler fetched, and what the step reads of the object.
    __builtin_prefetch(&m_acceleration);
    __builtin_prefetch(&m_speedCache);
    if (const Object* object = getObject())
        object->prefetchForPhysicsStep();
}

void PhysicsBehavior::prefetchDependentsForUpdate() const
{
    // What the move reaches through the object: its partition entry and its AI, which keeps the
    // unit's pathfinder cells.
    const Object* object = getObject();
    if (object == nullptr)
        return;
    if (const PartitionData* entry = object->friend_getPartitionData())
        __builtin_prefetch(entry);
    if (const AIUpdateInterface* ai = object->getAI())
        __builtin_prefetch(ai);
}

// Runs once for each touchdown: sound, collision report, then fall damage. impactSpeed is positive
// for a falling body.
void PhysicsBehavior::handleLanding(Object& object, float impactSpeed, const Coord3D& velocity)
{
    if (m_bounceSound != nullptr && TheLogicAudioQueue != nullptr) {
        AudioEventRTS event(m_bounceSound->m_event);
        event.attachToObject(object.getID());
        TheLogicAudioQueue->addAudioEvent(event);
    }
    const Coord3D normal{0.0f, 0.0f, -1.0f};
    // A null object in the report means that nothing but the ground was hit.
    object.notifyCollision(nullptr, object.getPosition(), &normal);
    const Data& data = getData();
    const float excess = impactSpeed - data.minFallSpeedForDamage;
    // Projectiles take no damage from a fall; a body below the speed threshold or already
    // destroyed is done here as well.
    if (excess <= 0.0f || m_projectile != nullptr || object.testStatus(OBJECT_STATUS_DESTROYED))
        return;
    // A body thrown sideways skids out its fall; only a steep fall hurts.
    for (float component : {velocity.x, velocity.y})
        if (std::fabs(component) > 0.01f && std::fabs(velocity.z / component) < 3.0f)
            return;
    // Grows with the speed above the threshold: mass 10, impact speed 5, threshold 3 and factor 1
    // give 20. The body is its own source of damage.
    physicsDamage(object, object, DAMAGE_FALLING, DEATH_SPLATTED, totalMass() * excess * data.fallHeightDamageFactor);
    if (object.isEffectivelyDead()) {
        static const int splatted = physicsCondition("SPLATTED");
        object.setModelConditionState(splatted);
    }
}

// Called for a stunned body that has just bounced. It dies lying on its back, or on a cliff or in
// water that none of its locomotors can handle; without an AIUpdate only the first applies.
void PhysicsBehavior::killStunnedOnBadGround(Object& object, const Matrix3D& transform, float x, float y)
{
    bool dies = transform.Get_Z_Vector().Z < 0.0f;
    const auto* ai = dynamic_cast<const AIUpdate*>(object.getAI());
    if (!dies && ai != nullptr && TheTerrainLogic != nullptr) {
        float water = 0.0f;
        float ground = 0.0f;
        dies = (TheTerrainLogic->isCliffCell(x, y) && !ai->hasLocomotorForSurface(LOCOMOTORSURFACE_CLIFF)) ||
               (TheTerrainLogic->isUnderwater(x, y, &water, &ground) &&
                !ai->hasLocomotorForSurface(LOCOMOTORSURFACE_WATER));
    }
    if (dies)
        object.kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
}

// True means the contact has no further effect. It is more than a query: it also lets a pilot take
// over an unmanned vehicle, so it should run once for each contact and not be used as a plain
// test.
bool PhysicsBehavior::ignoresContact(Object& object, Object& other)
{
    if (object.getContainedBy() == &other || other.getContainedBy() == &object)
        return true;
    if (object.testStatus(OBJECT_STATUS_PARACHUTING) && other.testStatus(OBJECT_STATUS_PARACHUTING))
        return true;
    if (object.getAI() != nullptr && object.getAI()->getIgnoredObstacleID() == other.getID()) {
        if (object.hasKindOf(physicsKinds().infantry) && other.isDisabledByType(DISABLED_UNMANNED)) {
            // The pilot climbs in: the vehicle is manned again, for the pilot's side and name.
            other.clearDisabled(DISABLED_UNMANNED);
            other.setCaptured(true);
            // Team and name are taken from the pilot before it is destroyed below.
            other.defect(object.getTeam(), 0);
            other.setName(object.getName());
            if (TheGameLogic != nullptr)
                TheGameLogic->destroyObject(&object);
        }
        return true;
    }
    if (other.getAI() != nullptr && other.getAI()->getIgnoredObstacleID() == object.getID())
        return true;
    if (other.getID() == m_ignoreCollisionsWith)
        return true;
    // If the other has no physics of this class, just immobile things such as obstacles still
    // count as contacts; anything else is passed through.
    if (const auto* otherPhysics = dynamic_cast<const PhysicsBehavior*>(other.getPhysics())) {
        if (otherPhysics->m_ignoreCollisionsWith == object.getID())
            return true;
    } else if (!other.hasKindOf(physicsKinds().immobile)) {
        return true;
    }
    return false;
}

// Tries the special cases in order: projectile, ground, ignored pairs, crushing, AI. What is left
// gets a push, a slide or a crash. Each early return means the contact is fully dealt with.
void PhysicsBehavior::onCollide(Object* other, const Coord3D* location, const Coord3D* normal)
{
    Object& object = *getObject();
    if (m_projectile != nullptr && m_projectile->handleCollision(other, location, normal))
        return;
    if (other == nullptr) {
        // The ground has been hit. A carried body hands the contact on to its container.
        if (Object* container = object.getContainedBy())
            container->notifyCollision(nullptr, location, normal);
        return;
    }
    if (ignoresContact(object, *other))
        return;
    if (checkForOverlapCollision(*other))
        return;
    const bool immobile = other->hasKindOf(physicsKinds().immobile);
    const bool parachuting = object.testStatus(OBJECT_STATUS_PARACHUTING);
    // The AI may decide that the unit passes through. It is not asked for a dead or parachuting
    // body against an immobile object, which must be stopped physically.
    if (auto* ai = dynamic_cast<AIUpdate*>(object.getAI()))
        if (!((object.isEffectivelyDead() || parachuting) && immobile) && ai->processCollision(other))
            return; // the unit passes through

    Coord3D here;
    Coord3D there;
    object.getGeometryInfo().centerPosition(*object.getPosition(), here);
    other->getGeometryInfo().centerPosition(*other->getPosition(), there);
    Coord3D d{there.x - here.x, there.y - here.y, there.z - here.z};
    float radius = 0.0f;
    float reach = 0.0f;
    // In the air the bounding spheres are compared in three dimensions; on the ground the circles
    // in two, so a difference in height between centres does not weaken the push.
    if (object.cachedHeightAboveTerrain() > 0.0f) {
        radius = object.getGeometryInfo().getBoundingSphereRadius();
        reach = radius + other->getGeometryInfo().getBoundingSphereRadius();
    } else {
        d.z = 0.0f;
        radius = object.getGeometryInfo().getBoundingCircleRadius();
        reach = radius + other->getGeometryInfo().getBoundingCircleRadius();
    }
    const float lengthSquared = d.x * d.x + d.y * d.y + d.z * d.z;
    if (lengthSquared > reach * reach)
        return;
    // Recorded before the test of the flag, so the last contact is known even for bodies that take
    // no collision force.
    m_lastCollidee = other->getID();
    if ((m_flags & ALLOW_COLLIDE_FORCE) == 0)
        return;
    const float length = GameMath::sqrt(lengthSquared);
    // At least 1, so that centres lying on or near each other do not cause a division by zero or a
    // huge push.
    const float dist = std::max(1.0f, length);

    if (!immobile || object.testStatus(OBJECT_STATUS_DESTROYED)) {
        // The push equals the depth of the overlap, up to 5, away from the other. A reach of 10 at
        // distance 8 gives a force of 2. It is not scaled by mass, so heavy bodies give way less.
        const float push = -std::min(5.0f, reach - length) / dist;
        applyForce({d.x * push, d.y * push, d.z * push});
        return;
    }
    if (parachuting) {
        // The parachute slides off the obstacle sideways.
        Object* outer = &object;
        // Climbs to the outermost container, since that is the object to be moved; the body inside
        // is carried along by it.
        while (outer->getContainedBy() != nullptr)
            outer = outer->getContainedBy();
        // Each contact moves it sideways by at most a tenth of this body's radius, and the fall
        // speed is kept so that it goes on sinking.
        const float step = 0.1f * radius / dist;
        Coord3D moved = *outer->getPosition();
        moved.x -= d.x * step;
        moved.y -= d.y * step;
        outer->setPosition(moved);
        if (auto* outerPhysics = dynamic_cast<PhysicsBehavior*>(outer->getPhysics())) {
            outerPhysics->m_velocity.x = 0.0f;
            outerPhysics->m_velocity.y = 0.0f;
            outerPhysics->m_speedCache = -1.0f;
        }
        return;
    }
    // Read before the velocity is cleared below. The lower bound gives even a still body a small
    // push out of the obstacle.
    const float speed = std::max(1.0f / 150.0f, speedMagnitude());
    // The obstacle's centre is lower, which can only hold in the air because d.z is 0 on the
    // ground, and the body is above rubble height: it has come down on top of it.
    if (d.z < 0.0f && object.getPosition()->z >= physicsGlobal(&GlobalDataValues::defaultStructureRubbleHeight, 1.0f)) {
        const bool vehicle = object.hasKindOf(physicsKinds().vehicle);
        const Data& data = getData();
        // Hitting a structure from above destroys the body, after a vehicle's crash weapon has
        // fired. On other immobile objects a vehicle fires its other weapon and then bounces off
        // like the rest.
        if (other->hasKindOf(physicsKinds().structure)) {
            if (vehicle && TheWeaponStore != nullptr)
                TheWeaponStore->createAndFireTemporaryWeapon(
                    TheWeaponStore->findWeaponTemplate(data.vehicleCrashesIntoBuildingWeapon), &object,
                    *object.getPosition());
            if (TheGameLogic != nullptr)
                TheGameLogic->destroyObject(&object);
            return;
        }
        if (vehicle && TheWeaponStore != nullptr)
            TheWeaponStore->createAndFireTemporaryWeapon(
                TheWeaponStore->findWeaponTemplate(data.vehicleCrashesIntoNonBuildingWeapon), &object,
                *object.getPosition());
    }
    m_velocity = {};
    m_speedCache = -1.0f;
    const float stiffness = physicsClamp(physicsGlobal(&GlobalDataValues::structureStiffness, 0.5f), 0.01f, 0.99f);
    // The body is thrown back at a share of its speed: 4 with a stiffness of 0.5 gives an
    // acceleration of 2 away from the obstacle once the centres are at least 1 apart.
    const float push = -totalMass() * speed * stiffness / dist;
    applyForce({d.x * push, d.y * push, d.z * push});
}

// True means the contact belongs to crushing and must cause no push. A nearly still body, or a
// pair where both or neither can crush the other, is left to the ordinary collision.
bool PhysicsBehavior::checkForOverlapCollision(Object& other)
{
    Object& object = *getObject();
    if (std::fabs(m_velocity.x) < 0.01f && std::fabs(m_velocity.y) < 0.01f && std::fabs(m_velocity.z) < 0.01f)
        return false;
    const bool crushes = object.canCrushTarget(&other, 0);
    const bool crushed = other.canCrushTarget(&object, 0);
    if (crushes == crushed)
        return false;
    if (!crushes)
        return true; // the other rolls over this one; its own contact does the crushing
    m_currentOverlap = other.getID();
    // Crush damage of amount 0 is sent when an overlap begins and not again while it lasts. The
    // killing blow comes at the end, once the crusher has rolled past the target point.
    if (other.getID() != m_previousOverlap)
        physicsDamage(other, object, DAMAGE_CRUSH, DEATH_CRUSHED, 0.0f);
    if (other.testStatus(OBJECT_STATUS_DESTROYED))
        return true;
    const BodyModuleInterface* body = other.getBodyModule();
    const bool frontCrushed = body != nullptr && body->isFrontCrushed();
    const bool backCrushed = body != nullptr && body->isBackCrushed();
    if (frontCrushed && backCrushed)
        return true;

    // The victim has three crush points: its centre and one on each side along its facing, half
    // the major radius away. A major radius of 10 puts them 5 in front and 5 behind.
    const float e = 0.5f * other.getGeometryInfo().getMajorRadius();
    const Coord3D& victim = *other.getPosition();
    const Coord3D& u = *other.facingDirection2D();
    const Coord3D candidates[3] = {{victim.x + e * u.x, victim.y + e * u.y, 0.0f},
                                   {victim.x - e * u.x, victim.y - e * u.y, 0.0f},
                                   {victim.x, victim.y, 0.0f}};
    // These values index candidates, line, reach and rivals, so the four must keep the same order.
    enum { FRONT, BACK, CENTRE };
    const Coord3D& crusher = *object.getPosition();
    const Coord3D& facing = *object.facingDirection2D();
    int target = CENTRE;
    // With one end already crushed the other end is the target, whatever the crusher's path.
    if (frontCrushed) {
        target = BACK;
    } else if (backCrushed) {
        target = FRONT;
    } else {
        float line[3];
        float reach[3];
        for (int i = 0; i < 3; ++i) {
            const float dx = candidates[i].x - crusher.x;
            const float dy = candidates[i].y - crusher.y;
            // Distance of the point from the line along the crusher's facing; 0 means it would
            // roll right over it. reach holds the squared distance from the crusher itself.
            line[i] = std::fabs(dx * facing.y - dy * facing.x);
            reach[i] = physicsDistanceSquared2D(candidates[i], crusher);
        }
        const int smallest = line[FRONT] <= line[BACK] && line[FRONT] <= line[CENTRE] ? FRONT
                             : line[BACK] <= line[CENTRE]                             ? BACK
                                                                                      : CENTRE;
        // The rivals a near-equal line distance brings in, in the order they are tried; on equal
        // distances from the crusher the rival wins.
        static const int rivals[3][2] = {{CENTRE, BACK}, {CENTRE, FRONT}, {FRONT, BACK}};
        target = smallest;
        // The first rival within the tie range settles it. With line distances of 0.05 for the
        // front and 0.10 for the centre, the centre is a rival and the nearer of the two to the
        // crusher wins; the back is then not looked at.
        for (int rival : rivals[smallest])
            if (std::fabs(line[rival] - line[smallest]) < CRUSH_TIE) {
                target = reach[smallest] < reach[rival] ? smallest : rival;
                break;
            }
    }
    const Coord3D p{candidates[target].x - crusher.x, candidates[target].y - crusher.y, 0.0f};
    // A negative product means the crusher's centre has passed the point. The second test limits
    // this to 1.5 * e, as 2.25 is 1.5 squared: with e = 5 the point may be less than 7.5 behind.
    if (p.x * facing.x + p.y * facing.y < 0.0f && p.x * p.x + p.y * p.y < 2.25f * e * e)
        physicsDamage(other, object, DAMAGE_CRUSH, DEATH_CRUSHED, 999999.0f);
    return true;
}

// Sleeps for good only when nothing is left to do: no motion, spin or driving force, on the ground
// layer, at ground height and without overlaps. A remembered overlap keeps the module awake
// because update() is what clears it. A body that has not had its first step stays awake too.
UpdateSleepTime PhysicsBehavior::calcSleepTime() const
{
    const Object* object = getObject();
    const bool moving = m_velocity.x != 0.0f || m_velocity.y != 0.0f || m_velocity.z != 0.0f ||
                        m_acceleration.x != 0.0f || m_acceleration.y != 0.0f || m_acceleration.z != 0.0f;
    if (moving || (m_flags & IS_ROTATING) != 0 || isDrivingForceActive() || object->getLayer() != LAYER_GROUND ||
        object->cachedHeightAboveTerrain() > 0.0f || m_currentOverlap != INVALID_ID || m_previousOverlap != INVALID_ID)
        return UPDATE_SLEEP_NONE;
    return (m_flags & HAS_UPDATED) != 0 ? UPDATE_SLEEP_FOREVER : UPDATE_SLEEP_NONE;
}

bool PhysicsBehavior::isOverlappingKind(KindOfType kind) const
{
    if (TheGameLogic == nullptr)
        return false;
    // Falls back to the previous overlap, since update() moves the current one there and a new
    // contact may not have been reported yet.
    const ObjectID id = m_currentOverlap != INVALID_ID ? m_currentOverlap : m_previousOverlap;
    const Object* other = id != INVALID_ID ? TheGameLogic->findObjectByID(id) : nullptr;
    return other != nullptr && other->hasKindOf(kind);
}

// The order and the types of these calls are the save format, the same for saving and loading; a
// new field needs a new version and a test of it. The bounce sound, the projectile pointer and the
// last collidee are not written here.
void PhysicsBehavior::xfer(Xfer& xfer)
{
    const XferVersion version = xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferReal(m_yawRate);
    xfer.xferReal(m_rollRate);
    xfer.xferReal(m_pitchRate);
    xfer.xferCoord3D(m_acceleration);
    xfer.xferCoord3D(m_previousAcceleration);
    xfer.xferCoord3D(m_velocity);
    // Version 1 holds one more vector at this place. It is read and thrown away so that the fields
    // after it stay aligned.
    if (version < 2) {
        Coord3D dropped{};
        xfer.xferCoord3D(dropped);
    }
    xfer.xferInt(m_turning);
    if (m_turning < -1 || m_turning > 1)
        throw SAVE_CODE_INVALID_DATA;
    xfer.xferObjectID(m_ignoreCollisionsWith);
    xfer.xferUnsignedInt(m_flags);
    // A flag outside the known set means a damaged save, and loading stops. A newly added flag has
    // to be put into KNOWN_FLAGS, or saves that carry it are refused.
    if ((m_flags & ~KNOWN_FLAGS) != 0)
        throw SAVE_CODE_INVALID_DATA;
    xfer.xferReal(m_mass);
    xfer.xferObjectID(m_currentOverlap);
    xfer.xferObjectID(m_previousOverlap);
    xfer.xferUnsignedInt(m_drivingForceEndFrame);
    xfer.xferReal(m_extraBounciness);
    xfer.xferReal(m_extraFriction);
    xfer.xferReal(m_speedCache);
}

PhysicsBehaviorInterface* physicsOf(const Object& object)
{
    return object.getPhysicsInterface();
}
