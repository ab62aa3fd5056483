#pragma once
// FlammableUpdate: flame damage (FLAME and PARTICLE_BEAM) adds up against FlameDamageLimit; a quiet
// time of FlameDamageExpiration frames forgets it. When the limit is used up the object catches
// fire: status AFLAME, the body's fire systems on, model condition AFLAME, the burning sound
// attached to it through the logic audio queue, its FireSpreadUpdate spreading; it damages itself
// every AflameDamageDelay frames, turns BURNED (status and SMOLDERING) BurnedDelay frames after
// ignition, and goes out after AflameDuration frames, burnt out (never again) when BURNED, else
// ready to catch fire again. A zero delay switches its step off; an AflameDuration of 0 never ends.
// The module sleeps until its next planned frame (forever at construction).
//
// FireSpreadUpdate: while its object is AFLAME it runs OCLEmbers at the object and sets the nearest
// object within SpreadTryRange (centres in space) that could still catch fire alight, every logic
// random MinSpreadDelay to MaxSpreadDelay frames (at least 1).
//
// Saves: FlammableUpdate version byte 1, UpdateModule's part, the flammability status (4 bytes,
// 0 to 2, else XFER_STATUS_BAD_VALUE), aflame end, burned and damage frames, flame damage left, last
// flame damage frame; the sound handle is not saved (a loaded burning object is silent until it
// ignites again). FireSpreadUpdate: version byte 1, UpdateModule's part.
//
// Logic thread only.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

class ObjectCreationList;

enum FlammabilityStatusType : int32_t {
    FLAMMABILITY_NORMAL = 0,
    FLAMMABILITY_AFLAME = 1,
    FLAMMABILITY_BURNED = 2,
};

class FlammableUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    uint32_t burnedDelay = 0;       // frames; 0: never burned
    uint32_t aflameDuration = 0;    // frames
    uint32_t aflameDamageDelay = 0; // frames; 0: no self damage
    int32_t aflameDamageAmount = 0;
    AudioEventRTS burningSound;
    float flameDamageLimit = 20.0f;
    uint32_t flameDamageExpiration = 60; // frames
};

class FlammableUpdate : public UpdateModule, public DamageModuleInterface, public FlammableUpdateInterface {
    MODULE_GLUE(FlammableUpdate, FlammableUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    FlammableUpdate(Thing* thing, const ModuleData* moduleData);

    DamageModuleInterface* getDamage() override { return this; }
    void onDamage(const DamageInfo* damage) override;
    void onHealing(const DamageInfo* damage) override { (void)damage; }
    void onBodyDamageStateChange(const DamageInfo* damage, BodyDamageType oldState, BodyDamageType newState) override
    {
        (void)damage;
        (void)oldState;
        (void)newState;
    }

    bool wouldIgnite() const override { return m_status == FLAMMABILITY_NORMAL; }
    // Sets the object on fire; nothing unless its flammability is normal.
    void tryToIgnite();
    FlammabilityStatusType getFlammabilityStatus() const { return m_status; }
    float getFlameDamageLeft() const { return m_flameDamageLeft; }

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

private:
    // Frames until the nearest of the planned frames that lie ahead; forever when the fire has no
    // end ahead.
    UpdateSleepTime calcSleepTime() const;
    void stopBurningSound();

    FlammabilityStatusType m_status = FLAMMABILITY_NORMAL;
    uint32_t m_aflameEndFrame = 0;
    uint32_t m_burnedFrame = 0;
    uint32_t m_damageFrame = 0;
    AudioHandle m_burningSoundHandle = 0; // not saved
    float m_flameDamageLeft = 0.0f;
    uint32_t m_lastFlameDamageFrame = 0;
};

class FireSpreadUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    const ObjectCreationList* oclEmbers = nullptr;
    uint32_t minSpreadDelay = 0; // frames
    uint32_t maxSpreadDelay = 0;
    float spreadTryRange = 0.0f; // 0: never spreads to neighbours
};

class FireSpreadUpdate : public UpdateModule {
    MODULE_GLUE(FireSpreadUpdate, FireSpreadUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    FireSpreadUpdate(Thing* thing, const ModuleData* moduleData);

    // While the object is AFLAME: wakes the module after a spread delay.
    void startFireSpreading();
    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override { xferVersionAndBase<UpdateModule>(this, xfer); }

private:
    UpdateSleepTime spreadDelay() const;
};
