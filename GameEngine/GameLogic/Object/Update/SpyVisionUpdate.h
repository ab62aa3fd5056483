#pragma once
// SpyVisionUpdate: while its vision is on, the objects of the chosen kinds (SpyOnKindof, every kind
// by default) of each player its owner regards as an enemy share their vision with the owner. The
// vision comes on through the special power for a time (activateSpyVision; 0 = until switched off),
// through its upgrade trigger (NeedsUpgrade, for SelfPoweredDuration frames or for good), or by
// itself (SelfPowered: on for SelfPoweredDuration frames, off for SelfPoweredInterval). It goes off
// at its end frame, when the object is disabled or sabotaged (setDisabledUntil), when the object is
// deleted, and moves to the new owner on capture. Switching on for a player whose vision is already
// on, or off for one whose vision is off, changes no spy count. Asleep until one of these wakes it;
// it does not run while its object is disabled.
//
// Saves: version byte 3, UpdateModule's part, the end frame, the vision flag, then (from 2) the
// restart flag and the disabled-until frame, then (from 3) the upgrade trigger's applied flag and the
// players the vision is on for. An older block leaves the applied flag unset and takes the vision as
// on for the controlling player when its flag is set.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/UpgradeMux.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"
#include "GameEngine/GameLogic/Object/Upgrade/UpgradeModule.h"

#include <cstdint>

class Player;

class SpyVisionUpdateModuleData : public UpdateModuleData {
public:
    SpyVisionUpdateModuleData();
    static void buildFieldParse(FieldParseChain& chain);

    UpgradeMuxData upgradeMuxData;
    bool needsUpgrade = false;
    bool selfPowered = false;
    uint32_t selfPoweredDuration = 0; // frames; 0 = until switched off
    uint32_t selfPoweredInterval = 0; // frames
    KindOfMaskType spyOnKindOf;
};

class SpyVisionUpdate : public UpdateModule, public UpgradeMux {
    MODULE_GLUE(SpyVisionUpdate, SpyVisionUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 3;
    static constexpr uint32_t NEVER = 0xFFFFFFFFu;

    SpyVisionUpdate(Thing* thing, const ModuleData* moduleData);

    UpgradeModuleInterface* getUpgrade() override { return this; }
    SpyVisionUpdate* getSpyVisionUpdate() override { return this; }

    // Switches the vision on or off for `player` (nothing for null or without a player list).
    void setSpyVision(Player* player, bool on);
    // The special power: on for `frames` frames, 0 = until switched off.
    void activateSpyVision(uint32_t frames);
    // Sabotage and disabled periods: off until `frame`, then the module runs again.
    void setDisabledUntil(uint32_t frame);

    bool isVisionOn() const { return m_visionOn; }
    uint32_t getDeactivateFrame() const { return m_deactivateFrame; }

    UpdateSleepTime update() override;
    void onDisabledEdge(bool becomingDisabled) override;
    void onCapture(Player* oldOwner, Player* newOwner) override;
    void onDelete() override;
    void upgradeImplementation() override;

    void xfer(Xfer& xfer) override;

protected:
    const UpgradeMuxData& upgradeTriggerData() const override { return getData().upgradeMuxData; }
    Object* upgradeMuxObject() const override { return getObject(); }

private:
    Player* controllingPlayer() const;
    // On for the data's duration from now (or for good) and the wake after it.
    void switchOnForDuration();

    uint32_t m_deactivateFrame = 0;
    uint32_t m_disabledUntil = 0;
    bool m_visionOn = false;
    bool m_restartPending = false;
    uint16_t m_spiedFor = 0; // bit per player index the vision is on for
};
