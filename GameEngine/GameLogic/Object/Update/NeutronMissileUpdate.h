#pragma once
// NeutronMissileUpdate: a superweapon missile. Hidden until its launcher fires it, it appears at the
// launcher's launch point turned a quarter about its nose, climbs along a fixed curve for
// SpecialSpeedTime (the curve is the height at launch plus SpecialSpeedHeight x max(0.01,
// SpecialAccelFactor) x F^2 at the fraction F of that time), flies straight for
// DistanceToTravelBeforeTurning, then turns by at most MaxTurnRate a frame toward its goal: the point
// TargetFromDirectlyAbove over the target first (when that is set, then it dives at half speed), else
// the target. It explodes on the first armed contact other than its launcher or when it reaches the
// ground. A delivery decal marks the target for the launching player until the missile dies.
//
// The climb's sideways jitter only shakes the drawable; its two random draws a frame are taken
// whether or not a drawable shows it.
//
// Saves: version byte 1, UpdateModule's part, state, target and intermediate positions, launcher,
// weapon slot, barrel, acceleration, velocity, state frame, launched, armed, distance before
// turning, reached intermediate, frame and height at launch, the decal, the exhaust's name (a name no
// particle system has, while the particle systems are known, is refused as XFER_STATUS_UNKNOWN_NAME).

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameClient/System/RadiusDecal.h"
#include "GameEngine/GameClient/System/RadiusDecalTemplate.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <cstdint>

class FXList;

enum NeutronMissileState : int32_t {
    NEUTRON_PRELAUNCH = 0,
    NEUTRON_LAUNCH = 1,
    NEUTRON_ATTACK = 2,
    NEUTRON_DEAD = 3,
};

class NeutronMissileUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    float distanceToTravelBeforeTurning = 0.0f;
    float maxTurnRate = 999.0f; // radians a frame
    float forwardDamping = 0.0f;
    float relativeSpeed = 1.0f;
    float targetFromDirectlyAbove = 0.0f;
    const FXList* launchFX = nullptr;
    const FXList* ignitionFX = nullptr;
    uint32_t specialSpeedTime = 0; // frames
    float specialSpeedHeight = 0.0f;
    float specialAccelFactor = 1.0f;
    float specialJitterDistance = 0.0f;
    RadiusDecalTemplate deliveryDecal;
    float deliveryDecalRadius = 0.0f;
};

class NeutronMissileUpdate : public UpdateModule, public DieModuleInterface, public ProjectileUpdateInterface {
    MODULE_GLUE(NeutronMissileUpdate, NeutronMissileUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    NeutronMissileUpdate(Thing* thing, const ModuleData* moduleData);

    DieModuleInterface* getDie() override { return this; }
    ProjectileUpdateInterface* getProjectileUpdate() override { return this; }

    // --- ProjectileUpdateInterface ---
    void launchFrom(const Object* victim, const Coord3D* target, const Object* launcher, int32_t weaponSlot,
                    int32_t barrel, const WeaponTemplate* detonationWeapon, const AsciiString& exhaustName) override;
    void fireAt(const Object* victim, const Coord3D* target, const WeaponTemplate* detonationWeapon,
                const AsciiString& exhaustName) override;
    bool isArmed() const override { return m_armed; }
    ObjectID getLauncherId() const override { return m_launcherID; }
    bool handleCollision(Object* other, const Coord3D* location, const Coord3D* normal) override;

    // --- DieModuleInterface ---
    void onDie(const DamageInfo& damage) override;

    virtual Coord3D getVelocity() const { return m_velocity; }
    NeutronMissileState getState() const { return m_state; }
    const Coord3D& getTargetPosition() const { return m_targetPosition; }
    const Coord3D& getIntermediatePosition() const { return m_intermediatePosition; }
    const RadiusDecal& getDecal() const { return m_decal; }

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

private:
    void doLaunch();
    void doAttack();

    NeutronMissileState m_state = NEUTRON_PRELAUNCH;
    Coord3D m_targetPosition{};
    Coord3D m_intermediatePosition{};
    ObjectID m_launcherID = INVALID_ID;
    int32_t m_weaponSlot = 0;
    int32_t m_barrel = 0;
    Coord3D m_acceleration{};
    Coord3D m_velocity{};
    uint32_t m_stateFrame = 0;
    bool m_launched = false;
    bool m_armed = false;
    float m_distanceBeforeTurning = 0.0f;
    bool m_reachedIntermediate = true;
    uint32_t m_frameAtLaunch = 0;
    float m_heightAtLaunch = 0.0f;
    RadiusDecal m_decal;
    AsciiString m_exhaustName;
};
