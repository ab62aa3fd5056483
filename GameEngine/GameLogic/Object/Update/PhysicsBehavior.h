#pragma once
// What the movement code asks of an object's physics module (the "PhysicsBehavior" module kind):
// the driving force and its window, the turning indicator, velocity and speeds, mass, the stunned
// state and the friction options. The physics module implements PhysicsBehaviorInterface; the
// object reaches it through its physics shortcut (Object::getPhysics).
//
// PhysicsBehaviorModuleData holds the physics module's definition parsers; the module's data
// fields come with the module.
//
// Distances in world units, times in logic frames (30 a second), angles in radians. Logic thread.

#include "GameEngine/Common/System/Coord.h"

#include <cstdint>

class INI;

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
    // -1 turning right, 0 not turning, +1 turning left.
    virtual void setTurning(int32_t turning) = 0;
    // Scales the horizontal velocity down to `maxSpeed` (per frame).
    virtual void clampHorizontalSpeed(float maxSpeed) = 0;

    virtual Coord3D getVelocity() const = 0;
    // Speed along the facing in 2D, and along the model's forward axis in 3D; negative backwards.
    virtual float signedForwardSpeed() const = 0;
    virtual float signedForwardSpeed3D() const = 0;
    virtual float speedMagnitude() const = 0;
    // The module's mass plus the mass of what the object carries.
    virtual float totalMass() const = 0;
    // While stunned the locomotor does nothing.
    virtual bool isStunned() const = 0;

    // Friction options handed over by the locomotor before it moves the object.
    virtual void setExtraFriction(float friction) = 0;
    virtual void setAllowAirborneFriction(bool allow) = 0;
    virtual void setStickToGround(bool stick) = 0;
};
