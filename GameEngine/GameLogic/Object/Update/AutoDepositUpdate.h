#pragma once
// AutoDepositUpdate: pays the owner of a finished building DepositAmount every DepositTiming, plus
// the boost of the first UpgradedBoost pair whose upgrade the owner has completed; a player taking
// the building over gets InitialCaptureBonus once (armed at the first payment time after creation).
// Neutral and unfinished buildings pay nothing, but their timer runs. With ActualMoney off the
// floating text shows and the money stays.
//
// Saves: version byte 2, UpdateModule's part, the next payment frame, the capture-bonus-pending
// flag, then (version 2) the started flag.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <vector>

class Player;

struct UpgradeBoostPair {
    AsciiString upgradeName;
    int32_t boost = 0;
};

class AutoDepositUpdateModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    // "UpgradeType:<upgrade> Boost:<amount>"; each line adds a pair. Any other shape is ERROR_BAD_INI.
    static void parseUpgradeBoost(INI& ini, void* instance, void* store, const void* userData);

    uint32_t depositFrames = 0;
    int32_t depositAmount = 0;
    int32_t initialCaptureBonus = 0;
    bool actualMoney = true;
    std::vector<UpgradeBoostPair> upgradeBoost;
};

class AutoDepositUpdate : public UpdateModule {
    MODULE_GLUE(AutoDepositUpdate, AutoDepositUpdateModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;

    AutoDepositUpdate(Thing* thing, const ModuleData* moduleData);

    // The player model's call when a player other than the neutral one takes the building over.
    void awardCaptureBonus(Player* player);
    // The same for the object's module, when it has one.
    static void giveCaptureBonus(Object& object, Player& player);
    uint32_t getNextDepositFrame() const { return m_depositOnFrame; }
    bool isCaptureBonusPending() const { return m_awardInitialCaptureBonus; }

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

private:
    int32_t boostFor(const Player& player) const;
    // "GUI:AddCash" with the sum, above the building (with the structure offset when asked).
    void showCash(int32_t amount, const Player& player, bool structureOffset) const;

    uint32_t m_depositOnFrame = 0;
    bool m_awardInitialCaptureBonus = false;
    bool m_initialized = false;
};
