#pragma once
// OverchargeBehavior: a power plant running above its rating. While active, the controlling player
// gets the type's EnergyBonus, the plant's rods are out and the plant loses
// HealthPercentToDrainPerSecond of its maximum health a second (one thirtieth each frame, as PENALTY
// damage from itself); below NotAllowedWhenHealthBelowPercent of its maximum it switches itself off
// and tells its player when that is the local one.
//
// The bonus is a PlayerContribution: a delete withdraws what is held, a capture moves it, the
// disabled state withdraws it until the plant works again, so every path leaves the player the
// bonus of the plants really overcharging for it.
//
// Saves: version byte 2, UpdateModule's part, the active flag, then (version 2) the contribution
// record. A version 1 block takes the bonus as held by the controlling player when active (suspended
// while disabled). The player's power is not saved, so after every load the bonus held is given to
// its player again, once.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/PlayerContribution.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

class OverchargeBehaviorModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    float healthPercentToDrainPerSecond = 0.0f;
    float notAllowedWhenHealthBelowPercent = 0.0f;
};

class OverchargeBehavior : public UpdateModule,
                           public DamageModuleInterface,
                           public OverchargeBehaviorInterface,
                           public PlayerContribution {
    MODULE_GLUE(OverchargeBehavior, OverchargeBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;
    // The radar event shown when the plant switches itself off, and for how long.
    static constexpr int32_t EXHAUSTED_RADAR_EVENT = 4;
    static constexpr float EXHAUSTED_RADAR_SECONDS = 4.0f;

    OverchargeBehavior(Thing* thing, const ModuleData* moduleData);

    DamageModuleInterface* getDamage() override { return this; }
    OverchargeBehaviorInterface* getOvercharge() override { return this; }

    void onDamage(const DamageInfo*) override {}
    void onHealing(const DamageInfo*) override {}
    void onBodyDamageStateChange(const DamageInfo*, BodyDamageType, BodyDamageType) override {}

    void toggle() override { enable(!m_active); }
    void enable(bool on) override;
    bool isOverchargeActive() const override { return m_active; }

    UpdateSleepTime update() override;
    void onDelete() override;
    void onCapture(Player* oldOwner, Player* newOwner) override;
    void onDisabledEdge(bool becomingDisabled) override;

    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;

protected:
    void contribute(Player& player, bool adding) override;

private:
    void extendRods(bool extend);

    bool m_active = false;
};
