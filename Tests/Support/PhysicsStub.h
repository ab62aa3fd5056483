#pragma once
// A physics module interface that answers every question with a resting, weightless body and
// ignores every setting; test physics modules derive from it and override what they record.

#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"

namespace Tests {

class PhysicsStub : public PhysicsBehaviorInterface {
public:
    void applyDrivingForce(const Coord3D&) override {}
    bool isDrivingForceActive() const override { return false; }
    void applyForce(const Coord3D&) override {}
    void applyShockWave(const Coord3D&) override {}
    void setTurning(int32_t) override {}
    void clampHorizontalSpeed(float) override {}
    Coord3D getVelocity() const override { return velocity; }
    float signedForwardSpeed() const override { return 0.0f; }
    float signedForwardSpeed3D() const override { return 0.0f; }
    float speedMagnitude() const override { return 0.0f; }
    float getMass() const override { return 0.0f; }
    void setMass(float) override {}
    float totalMass() const override { return getMass(); }
    bool isStunned() const override { return false; }
    void transferVelocityTo(PhysicsBehaviorInterface&) const override {}
    void setExtraFriction(float) override {}
    void setAllowAirborneFriction(bool) override {}
    void setStickToGround(bool) override {}
    void setExtraBounciness(float) override {}
    void setAllowBouncing(bool) override {}
    void setBounceAudio(const AudioEventRTS*) override {}
    void setAllowToFall(bool) override {}
    void setCollisionExemptObject(const Object*) override {}
    void setTransformFromAngles(float, float, float) override {}
    void setFirstAngularRate(float) override {}
    void setSecondAngularRate(float) override {}
    void setThirdAngularRate(float) override {}

    // What getVelocity answers.
    Coord3D velocity{};
};

} // namespace Tests
