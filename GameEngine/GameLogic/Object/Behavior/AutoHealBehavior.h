#pragma once
// AutoHealBehavior: heals at a fixed interval, once its upgrade trigger has fired (at creation with
// StartsActive):
//  - self healing (Radius 0): its own object while it is below full health; with a
//    StartHealingDelay, every damage postpones the next heal by that delay;
//  - area healing: every ally within Radius (2D, centre to centre) through the sole-healer claim of
//    Object, so two healers never heal the same object in one interval; SingleBurst heals once and
//    shows the global heal animation above each object healed;
//  - player-wide healing (AffectsWholePlayer): every object of the controlling player inside the
//    active boundary.
// Healed objects must be below full health, have one kind of KindOf and none of ForbiddenKindOf.
// HealingDelay is also the length of the sole-healer claim; its default (0xFFFFFFFF) is an interval
// that never ends: such a module heals once when it starts (on the next frame) and then sleeps for
// good. Frame sums saturate instead of wrapping.
//
// revokeActivation takes the trigger back (the object became unmanned): no healing until the
// trigger fires again. haltHealing ends healing for good (a mine whose creator died).
//
// It runs while its object is held and under no other disabled state. The standing particle system
// and the heal pulses are client state, asked for through closures on TheLogicToClient (one particle
// group per module); their ids take no part in a logic decision, the CRC or the save.
//
// Saves: version byte 1, UpdateModule's part, the mix-in's part, the standing system id (4 bytes,
// written 0, read and dropped), the next heal frame, halted. The CRC is the mix-in's part.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"
#include "GameEngine/GameLogic/Object/Upgrade/UpgradeModule.h"

class AutoHealBehaviorModuleData : public UpdateModuleData {
public:
    // The HealingDelay of a definition that sets none: no heal ever.
    static constexpr uint32_t HEALING_DELAY_NEVER = 0xFFFFFFFFu;

    AutoHealBehaviorModuleData();
    static void buildFieldParse(FieldParseChain& chain);
    UpgradeMuxData* getUpgradeMuxData() override { return &upgradeMuxData; }

    UpgradeMuxData upgradeMuxData;
    bool startsActive = false;
    bool singleBurst = false;
    int32_t healingAmount = 0;
    uint32_t healingDelay = HEALING_DELAY_NEVER; // frames
    uint32_t startHealingDelay = 0;              // frames
    float radius = 0.0f;
    KindOfMaskType kindOf; // every kind
    KindOfMaskType forbiddenKindOf;
    AsciiString radiusParticleSystemName;
    AsciiString unitHealPulseParticleSystemName;
    bool affectsWholePlayer = false;
    bool skipSelfForHealing = false;
};

class AutoHealBehavior : public UpdateModule, public UpgradeMux, public DamageModuleInterface {
    MODULE_GLUE(AutoHealBehavior, AutoHealBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    // The next heal frame haltHealing leaves.
    static constexpr uint32_t HALTED_HEAL_FRAME = 0x3FFFFFFFu;

    AutoHealBehavior(Thing* thing, const ModuleData* moduleData);

    UpgradeModuleInterface* getUpgrade() override { return this; }
    DamageModuleInterface* getDamage() override { return this; }
    DisabledMaskType getDisabledTypesToProcess() const override { return 1u << DISABLED_HELD; }

    UpdateSleepTime update() override;
    void onDamage(const DamageInfo* damage) override;
    void onHealing(const DamageInfo*) override {}
    void onBodyDamageStateChange(const DamageInfo*, BodyDamageType, BodyDamageType) override {}
    void upgradeImplementation() override;
    void onDelete() override;

    // Takes the trigger back: no healing until it fires again.
    void revokeActivation();
    // Ends healing for good.
    void haltHealing();
    bool isHalted() const { return m_halted; }
    uint32_t getNextHealFrame() const { return m_nextHealFrame; }

    void crc(Xfer& xfer) override { crcUpgradeMux(xfer); }
    void xfer(Xfer& xfer) override;

protected:
    const UpgradeMuxData& upgradeTriggerData() const override { return getData().upgradeMuxData; }
    Object* upgradeMuxObject() const override { return getObject(); }

private:
    // Whether the object passes the kind and health tests (and is not the healer when it skips
    // itself).
    bool wantsHealing(const Object& healer, const Object& candidate) const;
    void healObject(Object& healer, Object& target);
    // After an area heal with SingleBurst: the global heal animation above the object.
    void showHealedAnimation(const Object& target) const;
    // HealingDelay as a sleep time (forever for the never value and beyond the sleep range).
    UpdateSleepTime healingDelaySleep() const;
    uint32_t particleGroup() const { return static_cast<uint32_t>(getModuleTagNameKey()) << 2; }

    uint32_t m_nextHealFrame = 0;
    bool m_halted = false;
};
