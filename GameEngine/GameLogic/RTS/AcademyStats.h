#pragma once
// AcademyStats: counters and flags about how one player played the match, from which the score
// screen draws one training hint ("ACADEMY:..." game-text labels) for the local player. Every
// GamePlayer owns one; its modules, production and money reach it through the player's hooks.
//
// The statistics never enter the CRC and no rule reads them. The advice draws from the client
// random generator (never the logic one). The counters the interface bumps on the main thread
// (drag selections, double-click orders) are staged and applied at the start of the next logic
// step; everything else runs on the logic thread.

#include "GameEngine/Common/INI/Money.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/Settings/Snapshot.h"

#include <atomic>
#include <cstdint>

class CommandSet;
class GamePlayer;
class Object;
class SpecialPowerTemplate;
class ThingTemplate;
class UpgradeTemplate;

// The score screen's advice: two line breaks and then the chosen hint's text.
struct AcademyAdviceInfo {
    UnicodeString text;
    int32_t tipCount = 0;
};

class AcademyStats final : public ::Snapshot, public MoneyDepositListener {
public:
    static constexpr uint8_t SAVE_VERSION = 1;
    // The update's period in logic frames.
    static constexpr uint32_t UPDATE_INTERVAL = 30;
    // Used when the dozer's command set offers no supply centre.
    static constexpr uint32_t DEFAULT_SUPPLY_CENTER_COST = 1000;

    AcademyStats() = default;
    AcademyStats(const AcademyStats&) = delete;
    AcademyStats& operator=(const AcademyStats&) = delete;

    // Resets every statistic for `player` (kept for the statistics' life). Without a game logic only
    // the player is kept and the statistics stay off.
    void init(GamePlayer* player);
    // Once per logic frame; does its work every UPDATE_INTERVAL frames.
    void update();
    // An object the player got: a structure a worker finished, a unit out of a production queue, and
    // (at the first update) every member. `builder` may be null.
    void recordProduction(const Object& object, const Object* builder);
    // Money::deposit of the player's money.
    void noteDeposit() override;
    void noteUpgradeResearched(const UpgradeTemplate* upgrade, bool granted);
    void noteSpecialPowerUsed(const SpecialPowerTemplate* power);

    // Counted directly by the rest of the game.
    void recordStructureCaptured() { ++m_structuresCaptured; }
    void recordStructureGarrisoned() { ++m_structuresGarrisoned; }
    void recordTunnelNetworkUse() { ++m_tunnelNetworkUses; }
    void recordBattlePlanPicked() { m_pickedBattlePlan = true; }
    void recordGuardAbilityUse() { ++m_guardAbilityUses; }
    void recordSalvagePickedUp() { ++m_salvagePickedUp; }
    void recordDisguiseUsed() { ++m_disguisesUsed; }
    void recordFirestormCreated() { ++m_firestormsCreated; }
    void recordMineCleared() { ++m_minesCleared; }
    void recordOccupantKilledByClearing() { ++m_occupantsKilledByClearing; }
    void recordVehicleMadeUnmanned() { ++m_vehiclesMadeUnmanned; }
    void recordVehicleRecovered() { ++m_vehiclesRecovered; }
    void recordMineHint() { ++m_mineHintCount; }
    void recordHotkeySelection() { ++m_hotkeySelections; }
    void recordPurchasePointsSpent(uint32_t points) { m_purchasePointsSpent += points; }

    // Main thread (the interface): staged until applyStagedNotes.
    void noteDragSelection() { m_stagedDragSelections.fetch_add(1, std::memory_order_relaxed); }
    void noteDoubleClickOrder() { m_stagedDoubleClickOrders.fetch_add(1, std::memory_order_relaxed); }
    // Logic thread, at the start of a logic step (and before a save).
    void applyStagedNotes();

    // False for an unsupported side or a null `info`; else one hint of the first tier that has any,
    // chosen with equal probability. Brings the income, production and power gaps up to the current
    // frame first.
    bool calculateAcademyAdvice(AcademyAdviceInfo* info);

    // Read by tests and the score screen.
    bool isUnsupportedSide() const { return m_unsupportedSide; }
    uint32_t getSupplyCenterCost() const { return m_supplyCenterCost; }
    const ThingTemplate* getSupplyCenterTemplate() const { return m_supplyCenterTemplate; }
    const ThingTemplate* getCommandCenterTemplate() const { return m_commandCenterTemplate; }
    bool couldNotAffordSupplyCenter() const { return m_couldNotAffordSupplyCenter; }
    uint32_t getSupplyCentersBuilt() const { return m_supplyCentersBuilt; }
    bool getResearchedRadarUpgrade() const { return m_researchedRadarUpgrade; }
    uint32_t getDozersBuilt() const { return m_dozersBuilt; }
    uint32_t getStructuresCaptured() const { return m_structuresCaptured; }
    uint32_t getPurchasePointsSpent() const { return m_purchasePointsSpent; }
    uint32_t getSuperweaponsUsed() const { return m_superweaponsUsed; }
    uint32_t getStructuresGarrisoned() const { return m_structuresGarrisoned; }
    uint32_t getLongestProductionGap() const { return m_longestProductionGap; }
    uint32_t getLastProductionFrame() const { return m_lastProductionFrame; }
    uint32_t getDragSelections() const { return m_dragSelections; }
    uint32_t getUpgradesResearched() const { return m_upgradesResearched; }
    uint32_t getLongestLowPowerTime() const { return m_longestLowPowerTime; }
    uint32_t getGatherersBuilt() const { return m_gatherersBuilt; }
    uint32_t getHeroesBuilt() const { return m_heroesBuilt; }
    bool getHasStrategyCenter() const { return m_hasStrategyCenter; }
    bool getPickedBattlePlan() const { return m_pickedBattlePlan; }
    uint32_t getTunnelNetworkUses() const { return m_tunnelNetworkUses; }
    bool getHasTunnelNetwork() const { return m_hasTunnelNetwork; }
    uint32_t getHotkeySelections() const { return m_hotkeySelections; }
    uint32_t getSecondaryIncomeBuildings() const { return m_secondaryIncomeBuildings; }
    uint32_t getOccupantsKilledByClearing() const { return m_occupantsKilledByClearing; }
    uint32_t getSalvagePickedUp() const { return m_salvagePickedUp; }
    uint32_t getGuardAbilityUses() const { return m_guardAbilityUses; }
    uint32_t getDoubleClickOrders() const { return m_doubleClickOrders; }
    bool getBuiltBarracksEarly() const { return m_builtBarracksEarly; }
    bool getBuiltWarFactoryEarly() const { return m_builtWarFactoryEarly; }
    bool getBuiltAdvancedTechEarly() const { return m_builtAdvancedTechEarly; }
    uint32_t getLastDepositFrame() const { return m_lastDepositFrame; }
    uint32_t getLongestIncomeGap() const { return m_longestIncomeGap; }
    uint32_t getMineHintCount() const { return m_mineHintCount; }
    uint32_t getMinesCleared() const { return m_minesCleared; }
    uint32_t getVehiclesRecovered() const { return m_vehiclesRecovered; }
    uint32_t getVehiclesMadeUnmanned() const { return m_vehiclesMadeUnmanned; }
    uint32_t getDisguisersBuilt() const { return m_disguisersBuilt; }
    uint32_t getDisguisesUsed() const { return m_disguisesUsed; }
    uint32_t getFirestormsCreated() const { return m_firestormsCreated; }

    // --- Snapshot: nothing enters the CRC ---
    void crc(Xfer& xfer) override { (void)xfer; }
    // Version 1, then every saved field in declaration order (booleans 1 byte, the rest unsigned
    // 32-bit).
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    // The first DOZER member's command set, and the supply- and command-centre types its buttons
    // build.
    void findDozerCommandSet();

    GamePlayer* m_player = nullptr;
    uint32_t m_nextUpdateFrame = 0;
    bool m_firstUpdate = false;
    const CommandSet* m_dozerCommandSet = nullptr;
    bool m_unsupportedSide = true;
    const ThingTemplate* m_commandCenterTemplate = nullptr;
    bool m_couldNotAffordSupplyCenter = false;
    uint32_t m_supplyCentersBuilt = 0;
    const ThingTemplate* m_supplyCenterTemplate = nullptr;
    uint32_t m_supplyCenterCost = DEFAULT_SUPPLY_CENTER_COST;
    bool m_researchedRadarUpgrade = false;
    uint32_t m_dozersBuilt = 0;
    uint32_t m_structuresCaptured = 0;
    uint32_t m_purchasePointsSpent = 0;
    uint32_t m_superweaponsUsed = 0;
    uint32_t m_structuresGarrisoned = 0;
    uint32_t m_longestProductionGap = 0;
    uint32_t m_lastProductionFrame = 0;
    uint32_t m_dragSelections = 0;
    uint32_t m_upgradesResearched = 0;
    uint32_t m_longestLowPowerTime = 0;
    uint32_t m_lowPowerStartFrame = 0;
    bool m_hadSufficientPower = false;
    uint32_t m_gatherersBuilt = 0;
    uint32_t m_heroesBuilt = 0;
    bool m_hasStrategyCenter = false;
    bool m_pickedBattlePlan = false;
    uint32_t m_tunnelNetworkUses = 0;
    bool m_hasTunnelNetwork = false;
    uint32_t m_hotkeySelections = 0;
    uint32_t m_secondaryIncomeBuildings = 0;
    uint32_t m_occupantsKilledByClearing = 0;
    uint32_t m_salvagePickedUp = 0;
    uint32_t m_guardAbilityUses = 0;
    uint32_t m_doubleClickOrders = 0;
    bool m_builtBarracksEarly = false;
    bool m_builtWarFactoryEarly = false;
    bool m_builtAdvancedTechEarly = false;
    uint32_t m_lastDepositFrame = 0;
    uint32_t m_longestIncomeGap = 0;
    uint32_t m_mineHintCount = 0;
    uint32_t m_minesCleared = 0;
    uint32_t m_vehiclesRecovered = 0;
    uint32_t m_vehiclesMadeUnmanned = 0;
    uint32_t m_disguisersBuilt = 0;
    uint32_t m_disguisesUsed = 0;
    uint32_t m_firestormsCreated = 0;

    std::atomic<uint32_t> m_stagedDragSelections{0};
    std::atomic<uint32_t> m_stagedDoubleClickOrders{0};
};
