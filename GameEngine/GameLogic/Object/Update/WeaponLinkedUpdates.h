#pragma once
// Update modules that use weapons outside the unit's own weapon set:
//  - FireWeaponUpdate fires a weapon of its own at the object's own position whenever it is ready,
//    after InitialDelay and, with ExclusiveWeaponDelay, once the object's own weapons have been
//    silent that long.
//  - FireOCLAfterWeaponCooldownUpdate watches one weapon slot; when a burst of at least
//    MinShotsToCreateOCL consecutive shots ends (the weapon cooled down, or the slot stopped being
//    the current one) it runs OCL with a lifetime that grows with the burst's length, capped at
//    OCLLifetimeMaxCap. Its upgrade-trigger data only gates it; it never applies as an upgrade.
//  - WeaponBonusUpdate grants BonusConditionType for BonusDuration frames to the matching allies
//    within BonusRange and to what they carry, every BonusDelay frames.
//  - PointDefenseLaserUpdate scans for enemy projectiles and aircraft (primary kinds before
//    secondary ones, nearest first, in range before out of range) and shoots its target with a
//    temporary weapon of WeaponTemplate; a target that leaves the range or dies is dropped and the
//    next scan comes 0 to 3 frames later.
//
// Saves (version byte first, then UpdateModule's part):
//  - FireWeaponUpdate, version 2: the weapon's own save when there is a weapon, then (version 2) the
//    initial-delay end frame;
//  - FireOCLAfterWeaponCooldownUpdate, version 1: the upgrade trigger's part, valid, consecutive
//    shots, burst start frame;
//  - WeaponBonusUpdate, version 1: nothing more;
//  - PointDefenseLaserUpdate, version 1: target, in range, scan and shot countdowns.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"
#include "GameEngine/GameLogic/Object/Upgrade/UpgradeModule.h"

#include <cstdint>

class Object;
class ObjectCreationList;
class Weapon;
class WeaponTemplate;

class FireWeaponUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    const WeaponTemplate* weapon = nullptr;
    uint32_t initialDelay = 0;         // frames
    uint32_t exclusiveWeaponDelay = 0; // frames
};

class FireWeaponUpdate : public UpdateModule {
    MODULE_GLUE(FireWeaponUpdate, FireWeaponUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;

    FireWeaponUpdate(Thing* thing, const ModuleData* moduleData);
    ~FireWeaponUpdate() override;

    const Weapon* getWeapon() const { return m_weapon; }
    uint32_t getInitialDelayEndFrame() const { return m_initialDelayEndFrame; }

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

private:
    Weapon* m_weapon = nullptr; // owned
    uint32_t m_initialDelayEndFrame = 0;
};

class FireOCLAfterWeaponCooldownUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    UpgradeMuxData* getUpgradeMuxData() override { return &upgradeMuxData; }

    UpgradeMuxData upgradeMuxData;
    int32_t weaponSlot = 0;
    const ObjectCreationList* ocl = nullptr;
    uint32_t minShotsToCreateOCL = 1;
    uint32_t oclLifetimePerSecond = 1000; // milliseconds of life per second of firing
    uint32_t oclLifetimeMaxCap = 1000;    // frames
};

class FireOCLAfterWeaponCooldownUpdate : public UpdateModule, public UpgradeMux {
    MODULE_GLUE(FireOCLAfterWeaponCooldownUpdate, FireOCLAfterWeaponCooldownUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    FireOCLAfterWeaponCooldownUpdate(Thing* thing, const ModuleData* moduleData);

    // The lifetime given to the objects of a burst of `frames` frames.
    uint32_t lifetimeForBurst(uint32_t frames) const;
    bool isValid() const { return m_valid; }
    uint32_t getConsecutiveShots() const { return m_consecutiveShots; }

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

protected:
    const UpgradeMuxData& upgradeTriggerData() const override { return getData().upgradeMuxData; }
    Object* upgradeMuxObject() const override { return getObject(); }

private:
    void createOCL();

    bool m_valid = false;
    uint32_t m_consecutiveShots = 0;
    uint32_t m_burstStartFrame = 0;
};

class WeaponBonusUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    KindOfMaskType requiredAffectKindOf;
    KindOfMaskType forbiddenAffectKindOf;
    uint32_t bonusDuration = 0; // frames
    uint32_t bonusDelay = 0;    // frames
    float bonusRange = 0.0f;
    int32_t bonusConditionType = -1; // none
};

class WeaponBonusUpdate : public UpdateModule {
    MODULE_GLUE(WeaponBonusUpdate, WeaponBonusUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    WeaponBonusUpdate(Thing* thing, const ModuleData* moduleData);

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override { xferVersionAndBase<UpdateModule>(this, xfer); }
};

class PointDefenseLaserUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    const WeaponTemplate* weaponTemplate = nullptr;
    KindOfMaskType primaryTargetTypes;
    KindOfMaskType secondaryTargetTypes;
    uint32_t scanRate = 0; // frames
    float scanRange = 0.0f;
    float predictTargetVelocityFactor = 0.0f;
};

class PointDefenseLaserUpdate : public UpdateModule {
    MODULE_GLUE(PointDefenseLaserUpdate, PointDefenseLaserUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    // The largest wait before the scan after a target was dropped.
    static constexpr int32_t MAX_RESCAN_DELAY = 3;

    PointDefenseLaserUpdate(Thing* thing, const ModuleData* moduleData);

    ObjectID getTarget() const { return m_targetID; }
    bool isInRange() const { return m_inRange; }
    int32_t getScanCountdown() const { return m_scanCountdown; }

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

private:
    // Chooses the target; false when nothing qualifies.
    bool scan();
    // Drops the target; the next scan comes 0 to MAX_RESCAN_DELAY frames later (at once for 0).
    void dropTarget();

    ObjectID m_targetID = INVALID_ID;
    bool m_inRange = false;
    int32_t m_scanCountdown = 0;
    int32_t m_shotCountdown = 0;
};
