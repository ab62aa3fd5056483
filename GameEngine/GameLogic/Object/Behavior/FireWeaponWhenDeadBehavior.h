#pragma once
// FireWeaponWhenDeadBehavior: once its upgrade trigger has fired (at construction with
// StartsActive), fires DeathWeapon at its object's position when the object dies of a death its die
// conditions accept, unless it was still being built or a ConflictsWith upgrade is on the object or
// completed by its player.
//
// NeutronBlastBehavior: when its object dies, kills the infantry within BlastRadius (2D) and every
// passenger of a container there, and turns each vehicle there (drones excepted; cliff jumpers
// die) into an unmanned, idle, unselected hulk of the neutral player. AffectAirborne off spares
// aircraft and airborne objects, AffectAllies off the blast's allies.
//
// Saves: FireWeaponWhenDead: version byte 1, BehaviorModule's part, the mix-in's part (its CRC).
// NeutronBlast: version byte 1 and UpdateModule's part.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"
#include "GameEngine/GameLogic/Object/Upgrade/UpgradeModule.h"

class WeaponTemplate;

class FireWeaponWhenDeadBehaviorModuleData : public BehaviorModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    UpgradeMuxData* getUpgradeMuxData() override { return &upgradeMuxData; }

    bool startsActive = false;
    const WeaponTemplate* deathWeapon = nullptr;
    UpgradeMuxData upgradeMuxData;
    DieMuxData dieMuxData;
};

class FireWeaponWhenDeadBehavior : public BehaviorModule, public UpgradeMux, public DieModuleInterface {
    MODULE_GLUE(FireWeaponWhenDeadBehavior, FireWeaponWhenDeadBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    FireWeaponWhenDeadBehavior(Thing* thing, const ModuleData* moduleData);

    UpgradeModuleInterface* getUpgrade() override { return this; }
    DieModuleInterface* getDie() override { return this; }
    void onDie(const DamageInfo& damage) override;
    // The applied flag alone switches the module on.
    void upgradeImplementation() override {}

    void crc(Xfer& xfer) override { crcUpgradeMux(xfer); }
    void xfer(Xfer& xfer) override;

protected:
    const UpgradeMuxData& upgradeTriggerData() const override { return getData().upgradeMuxData; }
    Object* upgradeMuxObject() const override { return getObject(); }
};

class NeutronBlastBehaviorModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    float blastRadius = 10.0f;
    bool affectAirborne = true;
    bool affectAllies = true;
};

class NeutronBlastBehavior : public UpdateModule, public DieModuleInterface {
    MODULE_GLUE(NeutronBlastBehavior, NeutronBlastBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    // The terrain decal of none.
    static constexpr int32_t NO_TERRAIN_DECAL = 8;

    NeutronBlastBehavior(Thing* thing, const ModuleData* moduleData);

    DieModuleInterface* getDie() override { return this; }
    UpdateSleepTime update() override { return UPDATE_SLEEP_FOREVER; }
    void onDie(const DamageInfo& damage) override;

    void xfer(Xfer& xfer) override { xferVersionAndBase<UpdateModule>(this, xfer); }

private:
    void blast(Object& source, Object& victim) const;
};
