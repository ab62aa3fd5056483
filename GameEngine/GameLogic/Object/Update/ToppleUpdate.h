#pragma once
// ToppleUpdate: a tall object (a tree, a pole) falls over as one rigid piece. Started by
// Object::topple or by a crusher of level 2 or more driving into it, it picks its fall direction
// (optionally forced to its left or right), turns to fall across its facing, tilts with a growing
// angular speed until it lies nearly flat (1.521709 radians), bounces back with a fraction of its
// speed until the bounce dies out, then rests; it may die then, set its rubble upright at its fallen
// tip and kill the stump it left where it stood.
//
// Saves: version byte 1, the UpdateModule part, angular velocity and acceleration, the fall
// direction, the state (0 upright, 1 falling, 2 down), the tilt so far, the yaw step and the yaw
// frames left, a reserved byte, the options and the stump.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <cstdint>

class FXList;
class Object;

class ToppleUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    const FXList* toppleFX = nullptr;
    const FXList* bounceFX = nullptr;
    AsciiString stumpName;
    bool killWhenStartToppling = false;
    bool killWhenFinishedToppling = true;
    bool killStumpWhenToppled = false;
    bool toppleLeftOrRightOnly = false;
    bool reorientToppledRubble = false;
    float initialVelocityPercent = 0.20f;
    float initialAccelPercent = 0.01f;
    float bounceVelocityPercent = 0.30f;
};

class ToppleUpdate : public UpdateModule, public CollideModuleInterface {
    MODULE_GLUE(ToppleUpdate, ToppleUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    // The tilt at which a falling object hits the ground.
    static constexpr float FALLEN_ANGLE = 1.521709f;
    enum ToppleState : int32_t { TOPPLE_UPRIGHT = 0, TOPPLE_FALLING = 1, TOPPLE_DOWN = 2 };
    enum Option : uint32_t { TOPPLE_OPTIONS_NO_BOUNCE = 0x1, TOPPLE_OPTIONS_NO_FX = 0x2 };

    ToppleUpdate(Thing* thing, const ModuleData* moduleData);

    // Starts the fall toward `direction` (horizontal) with `speed`; nothing for an effectively dead
    // object.
    void startTopple(const Coord3D& direction, float speed, uint32_t options);
    bool isAbleToBeToppled() const { return m_state == TOPPLE_UPRIGHT; }

    ToppleState getState() const { return m_state; }
    float getAngularVelocity() const { return m_angularVelocity; }
    float getAccumulatedAngle() const { return m_accumulatedAngle; }
    int32_t getYawFrames() const { return m_yawFrames; }
    Coord3D getDirection() const { return m_direction; }
    ObjectID getStump() const { return m_stump; }

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;
    CollideModuleInterface* getCollide() override { return this; }

    // --- CollideModuleInterface ---
    void onCollide(Object* other, const Coord3D* location, const Coord3D* normal) override;
    bool isCrate() const override { return false; }

private:
    void finishTopple(Object& object);

    float m_angularVelocity = 0.0f;
    float m_angularAcceleration = 0.0f;
    Coord3D m_direction{};
    ToppleState m_state = TOPPLE_UPRIGHT;
    float m_accumulatedAngle = 0.0f;
    float m_yawStep = 0.0f;
    int32_t m_yawFrames = 0;
    bool m_reserved = false;
    uint32_t m_options = 0;
    ObjectID m_stump = INVALID_ID;
};
