#pragma once
// The crates a unit picks up for a reward (each on the crate base, CrateCollide.h):
//  - HealCrateCollide: every object of the picker's player is healed completely.
//  - MoneyCrateCollide: MoneyProvided plus the boost of the first UpgradedBoost line (file order)
//    whose upgrade the picker's player has completed, deposited to that player and counted as
//    money earned.
//  - ShroudCrateCollide: the picker's player explores the whole map once.
//  - UnitCrateCollide: UnitCount objects of UnitName for the picker's player around the picker; a
//    name that names no type gives nothing and the crate stays.
//  - VeterancyCrateCollide: levels for the picker (EffectRange 0) or for every object of its player
//    within EffectRange; with AddsOwnerVeterancy the crate object's own level is the count. A crate
//    object with an AI (a pilot) gives them only to the unit it is heading for; with IsPilot it
//    serves only its own player's units and its script name moves to the picker.
//  - SalvageCrateCollide: for SALVAGER pickers, the first of: armor upgrade (twice), weapon upgrade
//    (twice, WeaponChance), one level (LevelChance), money in [MinMoney, MaxMoney]. MoneyChance is
//    read and kept; nothing consults it.
//
// Saves: version byte 1, then CrateCollide's part; nothing else. Logic thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/GameLogic/Object/Collide/CrateCollide.h"

#include <cstdint>
#include <vector>

class UpgradeTemplate;

class HealCrateCollide : public CrateCollide {
    MODULE_GLUE(HealCrateCollide, CrateCollideModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    HealCrateCollide(Thing* thing, const ModuleData* moduleData) : CrateCollide(thing, moduleData) {}
    bool applyCrate(Object* picker) override;
    void xfer(Xfer& xfer) override { xferVersionAndBase<CrateCollide>(this, xfer); }
};

class MoneyCrateCollideModuleData : public CrateCollideModuleData {
public:
    struct UpgradedBoost {
        AsciiString upgradeName;
        int32_t boost = 0;
    };
    static void buildFieldParse(FieldParseChain& chain);
    // "UpgradeType <upgrade> Boost <amount>" (blanks, '=' or ':' between); each line appends.
    static void parseUpgradedBoost(INI& ini, void* instance, void* store, const void* userData);

    uint32_t moneyProvided = 0;
    std::vector<UpgradedBoost> upgradedBoosts;
};

class MoneyCrateCollide : public CrateCollide {
    MODULE_GLUE(MoneyCrateCollide, MoneyCrateCollideModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    MoneyCrateCollide(Thing* thing, const ModuleData* moduleData) : CrateCollide(thing, moduleData) {}
    bool applyCrate(Object* picker) override;
    // The boost the player's completed upgrades give (0 for none or without a player).
    int32_t upgradeBoostFor(const Player* player) const;
    void xfer(Xfer& xfer) override { xferVersionAndBase<CrateCollide>(this, xfer); }
};

class ShroudCrateCollide : public CrateCollide {
    MODULE_GLUE(ShroudCrateCollide, CrateCollideModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    ShroudCrateCollide(Thing* thing, const ModuleData* moduleData) : CrateCollide(thing, moduleData) {}
    bool applyCrate(Object* picker) override;
    void xfer(Xfer& xfer) override { xferVersionAndBase<CrateCollide>(this, xfer); }
};

class UnitCrateCollideModuleData : public CrateCollideModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    uint32_t unitCount = 0;
    AsciiString unitName;
};

class UnitCrateCollide : public CrateCollide {
    MODULE_GLUE(UnitCrateCollide, UnitCrateCollideModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    // The ring search around the picker.
    static constexpr float PLACEMENT_RADIUS = 20.0f;
    UnitCrateCollide(Thing* thing, const ModuleData* moduleData) : CrateCollide(thing, moduleData) {}
    bool applyCrate(Object* picker) override;
    void xfer(Xfer& xfer) override { xferVersionAndBase<CrateCollide>(this, xfer); }
};

class VeterancyCrateCollideModuleData : public CrateCollideModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    uint32_t effectRange = 0; // world units; 0: the picker alone
    bool addsOwnerVeterancy = false;
    bool isPilot = false;
};

class VeterancyCrateCollide : public CrateCollide {
    MODULE_GLUE(VeterancyCrateCollide, VeterancyCrateCollideModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    VeterancyCrateCollide(Thing* thing, const ModuleData* moduleData) : CrateCollide(thing, moduleData) {}
    bool mayPickUp(const Object* picker) const override;
    bool applyCrate(Object* picker) override;
    void xfer(Xfer& xfer) override { xferVersionAndBase<CrateCollide>(this, xfer); }

private:
    // 1, or the crate object's own level with AddsOwnerVeterancy (0: nothing to give).
    int32_t levelsToGain() const;
};

class SalvageCrateCollideModuleData : public CrateCollideModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    float weaponChance = 1.0f;
    float levelChance = 0.25f;
    float moneyChance = 0.75f; // read and kept; not consulted
    int32_t minMoney = 25;
    int32_t maxMoney = 75;
};

class SalvageCrateCollide : public CrateCollide {
    MODULE_GLUE(SalvageCrateCollide, SalvageCrateCollideModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    SalvageCrateCollide(Thing* thing, const ModuleData* moduleData) : CrateCollide(thing, moduleData) {}
    bool isSalvagerCollide() const override { return true; }
    bool mayPickUp(const Object* picker) const override;
    bool applyCrate(Object* picker) override;
    void xfer(Xfer& xfer) override { xferVersionAndBase<CrateCollide>(this, xfer); }

private:
    bool upgradeArmor(Object& picker) const;
    bool upgradeWeapon(Object& picker) const;
    bool gainLevel(Object& picker) const;
    void giveMoney(Object& picker) const;
};
