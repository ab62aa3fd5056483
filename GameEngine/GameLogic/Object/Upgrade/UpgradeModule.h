#pragma once
// UpgradeMux: the trigger of every upgrade-capable module. It decides from the module data's
// trigger data (UpgradeMuxData) whether the module fires for a set of upgrades, fires it at most once
// until one of its trigger upgrades is removed, plays the data's effect, removes the upgrades the
// data names and then runs the module's effect, upgradeImplementation. The carrying module gives it
// its trigger data and its object; the mix-in answers the upgrade interface for it.
//
// UpgradeModule: the base of the upgrade kinds, a behaviour module that answers the upgrade query
// and nothing else. Kinds without fields use UpgradeModuleData itself.
//
// Saves (every kind): the kind's version byte, version byte 1, BehaviorModule's part, then the
// mix-in's part: version byte 1 and the applied flag. The CRC is the mix-in's part alone. After a
// load nothing is tested again: the applied flag comes from the save.
//
// Logic thread only.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"

class UpgradeMux : public UpgradeModuleInterface {
public:
    static constexpr uint8_t MUX_VERSION = 1;

    bool hasApplied() const override { return m_applied; }
    bool tryApply(const UpgradeMaskType& keyMask) override;
    bool wouldApply(const UpgradeMaskType& keyMask) const override;
    bool rearmOnRemoval(const UpgradeMaskType& removedMask) override;
    bool isSubObjectsKind() override { return false; }
    void reapplyIfApplied() override;
    bool meetsTriggerConditions(const UpgradeMaskType& keyMask) const override;

    // The carrier's answers from its trigger data.
    void getTriggerMasks(UpgradeMaskType& activation, UpgradeMaskType& conflicting) const override;
    void playUpgradeFX() override;
    bool requiresAllTriggers() const override { return upgradeTriggerData().requiresAllTriggers(); }
    void removeNamedUpgrades() override;

    // Fires without a trigger test: effect, removals, the module's effect, then applied.
    void forceApply();
    // A trigger name equal to `name` ignoring case; false before the trigger data is resolved.
    bool isTriggeredByName(const AsciiString& name) const { return upgradeTriggerData().isTriggeredBy(name); }
    // A ConflictsWith upgrade is on the object or completed by its controlling player.
    bool conflictIsPresent() const;

    void crcUpgradeMux(Xfer& xfer) { xferUpgradeMux(xfer); }
    void xferUpgradeMux(Xfer& xfer);
    void loadPostProcessUpgradeMux() {}

protected:
    UpgradeMux() = default;
    ~UpgradeMux() override = default;

    virtual const UpgradeMuxData& upgradeTriggerData() const = 0;
    virtual Object* upgradeMuxObject() const = 0;
    void setUpgradeApplied(bool applied) { m_applied = applied; }

private:
    // Steps 5 to 7 of the trigger test: the conflict and the trigger upgrades present.
    bool triggersMet(const UpgradeMaskType& keyMask, const UpgradeMaskType& activation,
                     const UpgradeMaskType& conflicting) const;

    bool m_applied = false;
};

class UpgradeModule : public BehaviorModule, public UpgradeMux {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    UpgradeModuleInterface* getUpgrade() override { return this; }

    void crc(Xfer& xfer) override { crcUpgradeMux(xfer); }
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override { loadPostProcessUpgradeMux(); }

protected:
    UpgradeModule(Thing* thing, const ModuleData* moduleData) : BehaviorModule(thing, moduleData) {}

    const UpgradeMuxData& upgradeTriggerData() const override
    {
        return static_cast<const UpgradeModuleData&>(*getModuleData()).getUpgradeMux();
    }
    Object* upgradeMuxObject() const override { return getObject(); }
};

// The kinds whose data is UpgradeModuleData alone: they save exactly UpgradeModule's block under
// their own version byte.
#define PLAIN_UPGRADE_KIND(ClassName)                                                               \
    class ClassName : public UpgradeModule {                                                        \
        MODULE_GLUE(ClassName, UpgradeModuleData)                                                   \
    public:                                                                                         \
        static constexpr uint8_t CURRENT_VERSION = 1;                                               \
        ClassName(Thing* thing, const ModuleData* moduleData) : UpgradeModule(thing, moduleData) {} \
        void upgradeImplementation() override;                                                      \
        void xfer(Xfer& xfer) override { xferVersionAndBase<UpgradeModule>(this, xfer); }           \
    };
