#pragma once
// SupplyWarehouseCripplingBehavior: closes the warehouse's dock while the warehouse is really
// damaged (crippled) and reopens it when the warehouse leaves that state, healed or reduced to
// rubble. Each hit postpones self-repair by SelfHealSupression; then the warehouse heals
// SelfHealAmount every SelfHealDelay until it is at full health. Asleep until the first hit.
//
// Saves: version byte 1, UpdateModule's part, the end of the suppression, the next self-repair
// frame.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

class SupplyWarehouseCripplingBehaviorModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    uint32_t selfHealSupression = 0; // frames
    uint32_t selfHealDelay = 0;      // frames
    float selfHealAmount = 0.0f;
};

class SupplyWarehouseCripplingBehavior : public UpdateModule, public DamageModuleInterface {
    MODULE_GLUE(SupplyWarehouseCripplingBehavior, SupplyWarehouseCripplingBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    SupplyWarehouseCripplingBehavior(Thing* thing, const ModuleData* moduleData);

    DamageModuleInterface* getDamage() override { return this; }
    void onDamage(const DamageInfo* damage) override;
    void onHealing(const DamageInfo* damage) override { (void)damage; }
    void onBodyDamageStateChange(const DamageInfo* damage, BodyDamageType oldState, BodyDamageType newState) override;

    virtual void resetSelfHealSuppression();
    virtual void crippleDock();
    virtual void uncrippleDock();
    uint32_t getHealingSuppressedUntil() const { return m_healingSuppressedUntil; }

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

private:
    void setDockCrippled(bool crippled);

    uint32_t m_healingSuppressedUntil = 0;
    uint32_t m_nextHealingFrame = 0;
};
