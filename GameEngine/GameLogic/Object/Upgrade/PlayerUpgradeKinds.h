#pragma once
// The upgrade kinds that give something to the player controlling their object: a science, a
// radar, the type's power bonus, or a production cost change for a class of things.
//
// The radar, the power bonus and the cost change belong to the player only while the object exists
// and is that player's: each module records the contribution it holds (PlayerContribution), so a
// module re-armed by the removal of its trigger and fired again gives nothing twice, a capture moves
// what is held, and a delete withdraws exactly what is held. The radar and the power bonus are
// also withdrawn while the object is disabled and come back when it works again (for the player
// controlling it then); the cost change ignores the disabled states.
//
// Saves: GrantScienceUpgrade saves UpgradeModule's block under version byte 1; the three others
// save version byte 2, UpgradeModule's block, then the contribution record. A version 1 block has
// no record: the contribution is taken as held by the controlling player when the module is applied
// and the object works (suspended when it is disabled). The player's save keeps radars and cost
// changes but not its power, which its objects give back on a load: so after any load the power
// bonus held is given to its player again, once.

#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/Object/PlayerContribution.h"
#include "GameEngine/GameLogic/Object/Upgrade/UpgradeModule.h"

class GrantScienceUpgradeModuleData : public UpgradeModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    AsciiString grantScience;
};

// Grants GrantScience to the controlling player when it is grantable; nothing is taken back.
class GrantScienceUpgrade : public UpgradeModule {
    MODULE_GLUE(GrantScienceUpgrade, GrantScienceUpgradeModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    GrantScienceUpgrade(Thing* thing, const ModuleData* moduleData) : UpgradeModule(thing, moduleData) {}
    void upgradeImplementation() override;
    void xfer(Xfer& xfer) override { xferVersionAndBase<UpgradeModule>(this, xfer); }

private:
    ScienceType m_science = -1; // looked up on first use; not saved
};

// The part the three kinds with a contribution share: delete, capture, disabled edges and the save.
class ContributingUpgrade : public UpgradeModule, public PlayerContribution {
public:
    // The kinds' version: 2 adds the contribution record.
    static constexpr uint8_t KIND_VERSION = 2;

    void upgradeImplementation() override;
    void onDelete() override;
    void onCapture(Player* oldOwner, Player* newOwner) override;
    void onDisabledEdge(bool becomingDisabled) override;
    void loadPostProcess() override;

protected:
    ContributingUpgrade(Thing* thing, const ModuleData* moduleData, bool followsDisabledState)
        : UpgradeModule(thing, moduleData), m_followsDisabledState(followsDisabledState)
    {}
    // After a load, once the record is known: what the player's own save does not bring back.
    virtual void restoreAfterLoad() {}
    // The part after UpgradeModule's block, by the kind's version read.
    void xferContributionPart(Xfer& xfer, XferVersion version);

private:
    bool m_followsDisabledState;
};

class RadarUpgradeModuleData : public UpgradeModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    bool disableProof = false;
};

// One more radar for the player (one that works unpowered when DisableProof); the object's
// "RadarUpdate" extends its dish.
class RadarUpgrade : public ContributingUpgrade {
    MODULE_GLUE(RadarUpgrade, RadarUpgradeModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = KIND_VERSION;
    RadarUpgrade(Thing* thing, const ModuleData* moduleData) : ContributingUpgrade(thing, moduleData, true) {}
    void upgradeImplementation() override;
    void xfer(Xfer& xfer) override { xferContributionPart(xfer, xferVersionAndBase<UpgradeModule>(this, xfer)); }

protected:
    void contribute(Player& player, bool adding) override;
};

// The type's EnergyBonus for the player; the object's power-plant modules extend their rods.
class PowerPlantUpgrade : public ContributingUpgrade {
    MODULE_GLUE(PowerPlantUpgrade, UpgradeModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = KIND_VERSION;
    PowerPlantUpgrade(Thing* thing, const ModuleData* moduleData) : ContributingUpgrade(thing, moduleData, true) {}
    void upgradeImplementation() override;
    void xfer(Xfer& xfer) override { xferContributionPart(xfer, xferVersionAndBase<UpgradeModule>(this, xfer)); }

protected:
    void contribute(Player& player, bool adding) override;
    void restoreAfterLoad() override;
};

class CostModifierUpgradeModuleData : public UpgradeModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    KindOfMaskType effectKindOf;
    float percentage = 0.0f; // written as a percent
};

// A production cost change of Percentage for the things of EffectKindOf.
class CostModifierUpgrade : public ContributingUpgrade {
    MODULE_GLUE(CostModifierUpgrade, CostModifierUpgradeModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = KIND_VERSION;
    CostModifierUpgrade(Thing* thing, const ModuleData* moduleData) : ContributingUpgrade(thing, moduleData, false) {}
    void xfer(Xfer& xfer) override { xferContributionPart(xfer, xferVersionAndBase<UpgradeModule>(this, xfer)); }

protected:
    void contribute(Player& player, bool adding) override;
};
