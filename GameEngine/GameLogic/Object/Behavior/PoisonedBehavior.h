#pragma once
// PoisonedBehavior: a POISON hit lingers. Its damage (after armor) becomes the tick amount and its
// death type the ticks' death type; every PoisonDamageInterval frames the object takes the tick
// amount as UNRESISTABLE damage shown as poison, until PoisonDuration frames after the last poison
// hit. A new hit restarts the duration but leaves a tick already due sooner where it is. Healing
// ends the poison at once. The drawable shows the poisoned tint meanwhile. Runs under every
// disabled state.
//
// Saves: version byte 2, UpdateModule's part, next tick frame, poison end frame, tick amount, and
// (version 2) the death type as 4 bytes; a version 1 block keeps POISONED.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

class PoisonedBehaviorModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    uint32_t poisonDamageInterval = 0; // frames
    uint32_t poisonDuration = 0;       // frames
};

class PoisonedBehavior : public UpdateModule, public DamageModuleInterface {
    MODULE_GLUE(PoisonedBehavior, PoisonedBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;

    PoisonedBehavior(Thing* thing, const ModuleData* moduleData);

    DamageModuleInterface* getDamage() override { return this; }
    DisabledMaskType getDisabledTypesToProcess() const override { return DISABLEDMASK_ALL; }

    UpdateSleepTime update() override;
    void onDamage(const DamageInfo* damage) override { startPoisonedEffects(*damage); }
    void onHealing(const DamageInfo* damage) override;
    void onBodyDamageStateChange(const DamageInfo*, BodyDamageType, BodyDamageType) override {}

    bool isPoisoned() const { return m_poisonEndFrame != 0; }
    uint32_t getNextTickFrame() const { return m_nextTickFrame; }

    void xfer(Xfer& xfer) override;

protected:
    void startPoisonedEffects(const DamageInfo& damage);
    void stopPoisonedEffects();

private:
    // Until the nearer of the next tick and the end (at least 1); forever when not poisoned or the
    // poison ends now.
    UpdateSleepTime sleepTime() const;

    uint32_t m_nextTickFrame = 0;
    uint32_t m_poisonEndFrame = 0;
    float m_tickAmount = 0.0f;
    int32_t m_deathType = DEATH_POISONED;
};
