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

#include "GameEngine/Common/System/Coord.h"

#include <cstdint>

class AudioEventRTS;
class INI;
class Object;

class PhysicsBehaviorModuleData {
public:
    // A friction given per second, stored per frame (the value x 1/30) as a float.
    static void parseFrictionPerSecond(INI& ini, void* instance, void* store, const void* userData);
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
};

// The object's physics module (its physics shortcut, Object::getPhysics), or null.
PhysicsBehaviorInterface* physicsOf(const Object& object);
