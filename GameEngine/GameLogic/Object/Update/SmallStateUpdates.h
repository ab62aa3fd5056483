#pragma once
// Small update modules that keep a model condition or a slow effect in step with the object.
//  - EnemyNearUpdate: ENEMYNEAR while the AI's closest-enemy search (with line of sight) finds an
//    enemy within the object's vision range. It searches once every ScanDelayTime frames (default
//    30; the first search after a logic random 0..ScanDelayTime frames), so the condition changes
//    at most once per scan.
//  - AnimationSteeringUpdate: CENTER_TO_LEFT / CENTER_TO_RIGHT while the physics turns the object,
//    then LEFT_TO_CENTER / RIGHT_TO_CENTER until it runs straight; a new condition holds for at least
//    MinTransitionTime frames, and straightening out allows a new turn at once.
//  - BaseRegenerateUpdate: heals a structure by its maximum health x BaseRegenHealthPercentPerSecond
//    x 3 / 30 every 3 frames, starting BaseRegenDelay frames after its last damage (each damage
//    pushes the start back); it waits while under construction, stops when sold or at full health,
//    and keeps healing while underpowered.
//  - RadiusDecalUpdate: a throbbing ground decal for the object (the target circle of an attack a
//    creation list orders), optionally only while the object has IS_ATTACKING: the first update
//    without it removes the decal and sleeps. Asleep until a decal is made.
// Only BaseRegenerateUpdate runs while its object is disabled.
//
// Saves (each version 1, after UpdateModule's part): EnemyNear the scan countdown and the flag;
// RadiusDecal the decal's part (nothing: a loaded decal is empty until a new one is made) and its
// kill flag; AnimationSteering and BaseRegenerate nothing more.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameClient/System/RadiusDecal.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNeighbours.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <cstdint>

class EnemyNearUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    uint32_t scanDelayTime = 30; // frames
};

class EnemyNearUpdate : public UpdateModule {
    MODULE_GLUE(EnemyNearUpdate, EnemyNearUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    EnemyNearUpdate(Thing* thing, const ModuleData* moduleData);
    UpdateSleepTime update() override;
    bool isEnemyNear() const { return m_enemyNear; }
    void xfer(Xfer& xfer) override;

private:
    uint32_t m_scanCountdown = 0;
    bool m_enemyNear = false;
};

class AnimationSteeringUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    uint32_t minTransitionTime = 0; // frames
};

class AnimationSteeringUpdate : public UpdateModule {
    MODULE_GLUE(AnimationSteeringUpdate, AnimationSteeringUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    AnimationSteeringUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData) {}
    UpdateSleepTime update() override;
    // -1 none, else the steering model condition held now.
    int32_t getCurrentCondition() const { return m_current; }
    void xfer(Xfer& xfer) override { xferVersionAndBase<UpdateModule>(this, xfer); }

private:
    int32_t m_current = -1;
    uint32_t m_nextChangeFrame = 0;
};

class RadiusDecalUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
};

class RadiusDecalUpdate : public UpdateModule, public RadiusDecalUpdateInterface {
    MODULE_GLUE(RadiusDecalUpdate, RadiusDecalUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    RadiusDecalUpdate(Thing* thing, const ModuleData* moduleData);
    // Replaces the decal by one of `decal` at `position` for the object's controlling player and
    // wakes the module next frame; sleeps when none could be made (no player, texture or radius).
    void createRadiusDecal(const RadiusDecalTemplate& decal, float radius, const Coord3D& position) override;
    void killWhenNoLongerAttacking(bool kill) override { m_killWhenNoLongerAttacking = kill; }
    UpdateSleepTime update() override;
    const RadiusDecal& getDecal() const { return m_decal; }
    void xfer(Xfer& xfer) override;

private:
    RadiusDecal m_decal;
    bool m_killWhenNoLongerAttacking = false;
};

class BaseRegenerateUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
};

class BaseRegenerateUpdate : public UpdateModule, public DamageModuleInterface {
    MODULE_GLUE(BaseRegenerateUpdate, BaseRegenerateUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    static constexpr UpdateSleepTime HEAL_INTERVAL = 3;

    BaseRegenerateUpdate(Thing* thing, const ModuleData* moduleData);
    DamageModuleInterface* getDamage() override { return this; }
    DisabledMaskType getDisabledTypesToProcess() const override { return 1u << DISABLED_UNDERPOWERED; }
    UpdateSleepTime update() override;
    void onDamage(const DamageInfo* damage) override;
    void onHealing(const DamageInfo*) override {}
    void onBodyDamageStateChange(const DamageInfo*, BodyDamageType, BodyDamageType) override {}
    void xfer(Xfer& xfer) override { xferVersionAndBase<UpdateModule>(this, xfer); }
};
