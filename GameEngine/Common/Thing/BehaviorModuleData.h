#pragma once
// The base data classes of the behaviour modules. Kinds whose data has nothing beyond these use
// them directly (DestroyDie and KeepObjectDie: DieModuleData; ArmorUpgrade and the other plain
// upgrades: UpgradeModuleData; BridgeScaffoldBehavior, ProjectileStreamUpdate: UpdateModuleData;
// BoneFXDamage: DamageModuleData; SquishCollide: CollideModuleData); the others derive from them.
// Update, damage and collide data have no fields, so their blocks accept no field line.

#include "GameEngine/Common/Thing/DieMux.h"
#include "GameEngine/Common/Thing/ModuleData.h"
#include "GameEngine/Common/Thing/UpgradeMux.h"

class BehaviorModuleData : public ModuleData {};

class UpdateModuleData : public BehaviorModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
};

class DamageModuleData : public BehaviorModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
};

class CollideModuleData : public BehaviorModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
};

// The die conditions alone.
class DieModuleData : public BehaviorModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    const DieMuxData& getDieMuxData() const { return m_dieMuxData; }

private:
    DieMuxData m_dieMuxData;
};

// The upgrade-trigger data alone.
class UpgradeModuleData : public BehaviorModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    const UpgradeMuxData& getUpgradeMux() const { return m_upgradeMuxData; }
    UpgradeMuxData* getUpgradeMuxData() override { return &m_upgradeMuxData; }

private:
    UpgradeMuxData m_upgradeMuxData;
};
