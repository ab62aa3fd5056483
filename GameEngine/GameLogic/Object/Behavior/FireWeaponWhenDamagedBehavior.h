#pragma once
// FireWeaponWhenDamagedBehavior: once its upgrade trigger has fired (at construction with
// StartsActive), a hit of one of DamageTypes that deals at least DamageAmount after armor fires the
// reaction weapon of the body's damage state at the object's own position, when that weapon is
// ready (a reloading weapon lets the hit pass unanswered); and every frame the continuous weapon of
// the damage state fires whenever it is ready. Each of the eight weapons is made, loaded, from its
// template at construction.
//
// Saves: version byte 1, UpdateModule's part, the mix-in's part, then per weapon (reaction pristine
// to rubble, then continuous) a present flag and the weapon's own save. A present flag that does
// not match the data is refused.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"
#include "GameEngine/GameLogic/Object/Upgrade/UpgradeModule.h"

#include <array>
#include <memory>

class Weapon;
class WeaponTemplate;

class FireWeaponWhenDamagedBehaviorModuleData : public UpdateModuleData {
public:
    static constexpr int STATE_COUNT = 4; // pristine, damaged, really damaged, rubble

    static void buildFieldParse(FieldParseChain& chain);
    UpgradeMuxData* getUpgradeMuxData() override { return &upgradeMuxData; }

    UpgradeMuxData upgradeMuxData;
    bool startsActive = false;
    std::array<const WeaponTemplate*, STATE_COUNT> reactionWeapons{};
    std::array<const WeaponTemplate*, STATE_COUNT> continuousWeapons{};
    uint64_t damageTypes = (uint64_t{1} << DAMAGE_TYPE_COUNT) - 1; // every type
    float damageAmount = 0.0f;
};

class FireWeaponWhenDamagedBehavior : public UpdateModule, public UpgradeMux, public DamageModuleInterface {
    MODULE_GLUE(FireWeaponWhenDamagedBehavior, FireWeaponWhenDamagedBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    static constexpr int WEAPON_COUNT = 2 * FireWeaponWhenDamagedBehaviorModuleData::STATE_COUNT;

    FireWeaponWhenDamagedBehavior(Thing* thing, const ModuleData* moduleData);
    ~FireWeaponWhenDamagedBehavior() override;

    UpgradeModuleInterface* getUpgrade() override { return this; }
    DamageModuleInterface* getDamage() override { return this; }

    UpdateSleepTime update() override;
    void onDamage(const DamageInfo* damage) override;
    void onHealing(const DamageInfo*) override {}
    void onBodyDamageStateChange(const DamageInfo*, BodyDamageType, BodyDamageType) override {}
    void upgradeImplementation() override { setWakeFrame(getObject(), UPDATE_SLEEP_NONE); }

    void crc(Xfer& xfer) override { crcUpgradeMux(xfer); }
    void xfer(Xfer& xfer) override;

protected:
    const UpgradeMuxData& upgradeTriggerData() const override { return getData().upgradeMuxData; }
    Object* upgradeMuxObject() const override { return getObject(); }

private:
    // The weapon of the body's damage state among the reaction (0) or continuous (1) weapons.
    Weapon* weaponForState(int group) const;
    void fireIfReady(Weapon* weapon);

    std::array<Weapon*, WEAPON_COUNT> m_weapons{};
};
