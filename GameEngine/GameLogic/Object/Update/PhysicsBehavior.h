#pragma once
// What the logic asks of an object's physics module (the "PhysicsBehavior" module kind): forces
// (driving, plain, shock wave), the turning indicator, velocity and speeds, mass, the stunned state,
// the friction, bounce and fall options and the spin set by creation lists. The physics module implements PhysicsBehaviorInterface; the
// object reaches it through its physics shortcut (Object::getPhysics).
//
// PhysicsBehaviorModuleData holds the physics module's definition parsers; the module's data
// fields come with the module.
//
// Distances in world units, times in logic frames (30 a second), angles in radians. Logic thread.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <cstdint>

class AudioEventRTS;
class DynamicAudioEventRTS;
class Matrix3D;
class INI;
class Object;

class PhysicsBehaviorModuleData : public UpdateModuleData {
public:
    PhysicsBehaviorModuleData();
    static void buildFieldParse(FieldParseChain& chain);
    // A friction given per second, stored per frame (the value x 1/30) as a float.
    static void parseFrictionPerSecond(INI& ini, void* instance, void* store, const void* userData);
    // A fall height, stored as the downward speed a body reaches falling it under the gravity.
    static void parseHeightToSpeed(INI& ini, void* instance, void* store, const void* userData);

    float mass = 1.0f; // a definition with 0 or less is refused: forces are divided by it
    float shockResistance = 0.0f;
    float shockMaxYaw = 0.05f;
    float shockMaxPitch = 0.025f;
    float shockMaxRoll = 0.025f;
    float forwardFriction = 0.15f; // per frame
    float lateralFriction = 0.15f;
    float zFriction = 0.8f;
    float aerodynamicFriction = 0.0f;
    float centerOfMassOffset = 0.0f;
    bool allowBouncing = false;
    bool allowCollideForce = true;
    bool killWhenRestingOnGround = false;
    float minFallSpeedForDamage; // from the default height 40
    float fallHeightDamageFactor = 1.0f;
    float pitchRollYawFactor = 2.0f;
    AsciiString vehicleCrashesIntoBuildingWeapon{"VehicleCrashesIntoBuildingWeapon"};
    AsciiString vehicleCrashesIntoNonBuildingWeapon{"VehicleCrashesIntoNonBuildingWeapon"};
};

class PhysicsBehaviorInterface {
public:
    virtual ~PhysicsBehaviorInterface() = default;

    // Adds `force` as the locomotor's driving force of this frame and keeps the driving-force
    // window open until the current frame + 10.
    virtual void applyDrivingForce(const Coord3D& force) = 0;
    // True while the current frame is before the end of the driving-force window.
    virtual bool isDrivingForceActive() const = 0;
    // Adds force / total mass to the acceleration.
    virtual void applyForce(const Coord3D& force) = 0;
    // Applies `force` scaled by 1 minus the shock resistance (clamped to 0..1), starts tumbling
    // and marks the module as shock-waved.
    virtual void applyShockWave(const Coord3D& force) = 0;
    // -1 turning right, 0 not turning, +1 turning left.
    virtual void setTurning(int32_t turning) = 0;
    // Scales the horizontal velocity down to `maxSpeed` (per frame).
    virtual void clampHorizontalSpeed(float maxSpeed) = 0;

    virtual Coord3D getVelocity() const = 0;
    // Speed along the facing in 2D, and along the model's forward axis in 3D; negative backwards.
    virtual float signedForwardSpeed() const = 0;
    virtual float signedForwardSpeed3D() const = 0;
    virtual float speedMagnitude() const = 0;
    // The module's own mass, and that plus the mass of what the object carries.
    virtual float getMass() const = 0;
    virtual void setMass(float mass) = 0;
    virtual float totalMass() const = 0;
    // While stunned the locomotor does nothing.
    virtual bool isStunned() const = 0;
    // Hands the launcher's motion over to a projectile's physics at launch (added to its velocity).
    virtual void transferVelocityTo(PhysicsBehaviorInterface& other) const = 0;

    // Friction and bounce options, set by the locomotor before it moves the object and by
    // creation lists.
    virtual void setExtraFriction(float friction) = 0;
    virtual void setAllowAirborneFriction(bool allow) = 0;
    virtual void setStickToGround(bool stick) = 0;
    virtual void setExtraBounciness(float bounciness) = 0;
    virtual void setAllowBouncing(bool allow) = 0;
    virtual void setBounceAudio(const AudioEventRTS* sound) = 0;
    // The object falls until it lands.
    virtual void setAllowToFall(bool allow) = 0;
    // The object whose collisions are ignored (a projectile's launcher).
    virtual void setCollisionExemptObject(const Object* object) = 0;
    virtual void setTransformFromAngles(float yaw, float pitch, float roll) = 0;
    // Yaw, roll and pitch rates, radians a frame.
    virtual void setFirstAngularRate(float rate) = 0;
    virtual void setSecondAngularRate(float rate) = 0;
    virtual void setThirdAngularRate(float rate) = 0;

    // Asked by the unit AI: the body flies free of its locomotor (thrown, falling); stop every
    // motion; a falling body falls no faster than -`speed` (speed negative, per frame).
    virtual bool isInFreeFlight() const { return false; }
    virtual void stopMotion() {}
    virtual void limitVerticalSpeed(float speed) { (void)speed; }
    // The turning indicator the locomotor last set (0: not turning).
    virtual int32_t getTurning() const { return 0; }
    // This frame's acceleration, and the object whose geometry the body overlaps in the latest
    // contact pass and in the one before (read by the client's sway of vehicles).
    virtual Coord3D getAcceleration() const { return Coord3D{}; }
    virtual ObjectID getCurrentOverlap() const { return INVALID_ID; }
    virtual ObjectID getPreviousOverlap() const { return INVALID_ID; }
};

// The physics module: forces gathered over a frame are integrated in update phase 1 (before the
// ordinary updates) into velocity and position, with gravity, ground and air friction, the three
// angular rates, ground contact with bouncing, and the driving-force window of the locomotors: for
// 10 frames after a driving force other forces act only across the facing. It sleeps while the
// object rests on the ground and any applied force wakes it for the next frame. It runs under every
// disabled state.
//
// It is also the object's collide module: contacts with other objects push the two apart, crush
// what the object may crush (the front, back or centre of the victim nearest its line of travel),
// crash a falling vehicle onto structures and let infantry board unmanned vehicles. A landing plays
// the bounce sound, tells the collide modules and deals falling damage for a steep fall; the
// free-fall and stunned states end on the ground. The ground under a unit of a carrier's deck is
// raised by the deck height.
//
// Saves: version byte 2, the UpdateModule part, yaw, roll and pitch rates, acceleration, previous
// acceleration, velocity (a version 1 block has one more vector, read and dropped), turning, the
// ignored object, flags, mass, current and previous overlap, the driving-force end frame, extra
// bounciness, extra friction and the speed cache.
class PhysicsBehavior : public UpdateModule, public PhysicsBehaviorInterface, public CollideModuleInterface {
    MODULE_GLUE(PhysicsBehavior, PhysicsBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;
    static constexpr int32_t DRIVING_FORCE_FRAMES = 10;
    enum Flag : uint32_t {
        STICK_TO_GROUND = 0x1,
        ALLOW_BOUNCE = 0x2,
        APPLY_2D_FRICTION_WHEN_AIRBORNE = 0x4,
        HAS_UPDATED = 0x8,
        WAS_AIRBORNE = 0x10,
        ALLOW_COLLIDE_FORCE = 0x20,
        ALLOW_TO_FALL = 0x40,
        IS_ROTATING = 0x80,
        IS_IN_FREEFALL = 0x200,
        UPDATE_IN_PROGRESS = 0x400,
        IS_STUNNED = 0x800,
    };

    PhysicsBehavior(Thing* thing, const ModuleData* moduleData);
    ~PhysicsBehavior() override;
    PhysicsBehavior(const PhysicsBehavior&) = delete;
    PhysicsBehavior& operator=(const PhysicsBehavior&) = delete;

    // --- Module ---
    int32_t getUpdatePhase() const override { return 1; }
    DisabledMaskType getDisabledTypesToProcess() const override { return DISABLEDMASK_ALL; }
    UpdateSleepTime update() override;
    void prefetchForUpdate() const override;
    void prefetchDependentsForUpdate() const override;
    void xfer(Xfer& xfer) override;
    void onObjectCreated() override;
    CollideModuleInterface* getCollide() override { return this; }

    // --- CollideModuleInterface ---
    void onCollide(Object* other, const Coord3D* location, const Coord3D* normal) override;
    bool isCrate() const override { return false; }

    // --- PhysicsBehaviorInterface ---
    void applyDrivingForce(const Coord3D& force) override;
    bool isDrivingForceActive() const override;
    void applyForce(const Coord3D& force) override;
    void applyShockWave(const Coord3D& force) override;
    void setTurning(int32_t turning) override { m_turning = turning; }
    void clampHorizontalSpeed(float maxSpeed) override;
    Coord3D getVelocity() const override { return m_velocity; }
    float signedForwardSpeed() const override;
    float signedForwardSpeed3D() const override;
    float speedMagnitude() const override;
    float getMass() const override { return m_mass; }
    void setMass(float mass) override { m_mass = mass; }
    float totalMass() const override;
    bool isStunned() const override { return (m_flags & IS_STUNNED) != 0; }
    void transferVelocityTo(PhysicsBehaviorInterface& other) const override;
    void setExtraFriction(float friction) override { m_extraFriction = friction; }
    void setAllowAirborneFriction(bool allow) override { setFlag(APPLY_2D_FRICTION_WHEN_AIRBORNE, allow); }
    void setStickToGround(bool stick) override { setFlag(STICK_TO_GROUND, stick); }
    void setExtraBounciness(float bounciness) override { m_extraBounciness = bounciness; }
    void setAllowBouncing(bool allow) override { setFlag(ALLOW_BOUNCE, allow); }
    // A copy of `sound` is played at each landing; none: no sound.
    void setBounceAudio(const AudioEventRTS* sound) override;
    void setAllowToFall(bool allow) override { setFlag(ALLOW_TO_FALL, allow); }
    void setCollisionExemptObject(const Object* object) override;
    void setTransformFromAngles(float yaw, float pitch, float roll) override;
    void setFirstAngularRate(float rate) override;
    void setSecondAngularRate(float rate) override;
    void setThirdAngularRate(float rate) override;
    bool isInFreeFlight() const override { return (m_flags & (ALLOW_TO_FALL | IS_STUNNED)) != 0; }
    void stopMotion() override;
    void limitVerticalSpeed(float speed) override;

    // --- Further operations ---
    // Random yaw, pitch and roll rates from the shock limits (three logic draws); nothing while the
    // object sticks to the ground.
    void applyRandomRotation();
    void addVelocity(const Coord3D& velocity);
    void scaleAngularRates(float factor);
    Coord3D getAcceleration() const override { return m_acceleration; }
    Coord3D getPreviousAcceleration() const { return m_previousAcceleration; }
    int32_t getTurning() const override { return m_turning; }
    uint32_t getFlags() const { return m_flags; }
    float getYawRate() const { return m_yawRate; }
    float getRollRate() const { return m_rollRate; }
    float getPitchRate() const { return m_pitchRate; }
    ObjectID getCurrentOverlap() const override { return m_currentOverlap; }
    ObjectID getPreviousOverlap() const override { return m_previousOverlap; }
    // Set by a parachute container: above the ground the object is disabled by free fall.
    void setFreefall(bool on) { setFlag(IS_IN_FREEFALL, on); }
    void setStunned(bool on) { setFlag(IS_STUNNED, on); }
    // The last object whose collision radius this object entered (not saved).
    ObjectID getLastCollidee() const { return m_lastCollidee; }
    bool hasBounceSound() const { return m_bounceSound != nullptr; }
    // Whether the object this body crushes in the latest contact pass is of the kind: the current
    // overlap, or the previous one once this frame's update has moved it there.
    bool isOverlappingKind(KindOfType kind) const;

private:
    void setFlag(uint32_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
    void noteRotating();
    void wake();
    void applyFriction(Object& object);
    // The upward force of a landing (z 0: none); damps the rates and levels a falling body.
    Coord3D handleBounce(Object& object, Matrix3D& transform, float oldZ, float newZ, float ground);
    UpdateSleepTime calcSleepTime() const;
    // The sound, the collide modules and the falling damage of a landing; `impactSpeed` is the
    // downward speed before the ground stopped it.
    void handleLanding(Object& object, float impactSpeed, const Coord3D& velocity);
    // A stunned body that bounced at x, y dies upside down, or on ground its locomotors cannot cross.
    void killStunnedOnBadGround(Object& object, const Matrix3D& transform, float x, float y);
    // True when the contact is done with (crushed, or this object is the one being crushed).
    bool checkForOverlapCollision(Object& other);
    // Whether the contact with `other` is ignored; an infantry touching an unmanned vehicle boards it.
    bool ignoresContact(Object& object, Object& other);

    float m_yawRate = 0.0f;
    float m_rollRate = 0.0f;
    float m_pitchRate = 0.0f;
    Coord3D m_acceleration{};
    Coord3D m_previousAcceleration{};
    Coord3D m_velocity{};
    int32_t m_turning = 0;
    ObjectID m_ignoreCollisionsWith = INVALID_ID;
    uint32_t m_flags = 0;
    float m_mass = 1.0f;
    ObjectID m_currentOverlap = INVALID_ID;
    ObjectID m_previousOverlap = INVALID_ID;
    uint32_t m_drivingForceEndFrame = 0;
    float m_extraBounciness = 0.0f;
    float m_extraFriction = 0.0f;
    mutable float m_speedCache = 0.0f;             // -1: stale
    DynamicAudioEventRTS* m_bounceSound = nullptr; // owned
    ObjectID m_lastCollidee = INVALID_ID;
    ProjectileUpdateInterface* m_projectile = nullptr;
};

// The object's physics module (its physics shortcut, Object::getPhysics), or null.
PhysicsBehaviorInterface* physicsOf(const Object& object);
