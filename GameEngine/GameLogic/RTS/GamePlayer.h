#pragma once
// GamePlayer: one side of a match (a human, a computer opponent or the neutral side) as the player
// list holds it for the whole run. A match re-initialises it: initFromTemplate resets it to a
// faction (or to the neutral state), init sets it up from a side of the sides list. It owns the
// side's money and power, its radar counts, its upgrades, its relationship overrides toward players
// and teams, its computer opponent, its tunnel network, its ten hotkey squads and the selection, its
// score keeper and the records its save carries for the progression still to come.
//
// Logic thread only.

#include "GameEngine/Common/INI/Money.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/ProductionPrerequisite.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h"
#include "GameEngine/GameLogic/AI/Squad.h"
#include "GameEngine/GameLogic/RTS/AcademyStats.h"
#include "GameEngine/GameLogic/RTS/Energy.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/RTS/PlayerRecords.h"
#include "GameEngine/GameLogic/RTS/ScoreKeeper.h"
#include "GameEngine/Settings/Snapshot.h"

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

enum CommandSourceType : int32_t;
class AIGroup;
class Drawable;
class AIPlayer;
class BuildListInfo;
class ResourceGatheringManager;
class SideEntry;
class Squad;
class Upgrade;
class UpgradeTemplate;
class NameKeyDictionary;
class TeamPrototype;
class PlayerTemplate;
class GamePlayerList;

class GamePlayer final : public Player, public ProductionPlayer, public EnergyOwner, public ::Snapshot {
public:
    // Test-aid flag bits.
    static constexpr uint32_t TEST_AID_FROZEN_MONEY = 1;
    static constexpr uint32_t TEST_AID_UNLIMITED_POWER = 2;
    static constexpr uint8_t SAVE_VERSION = 11;

    GamePlayer(GamePlayerList& list, int32_t index);
    ~GamePlayer() override;
    GamePlayer(const GamePlayer&) = delete;
    GamePlayer& operator=(const GamePlayer&) = delete;

    // --- Set-up ---
    // Resets the player for a new match with that faction, or with null to the neutral state.
    void initFromTemplate(const PlayerTemplate* faction);
    // Sets the player up from a side of the sides list (the faction, names, type, colours, money).
    void init(const NameKeyDictionary& side);
    // Human (0) or computer (1); the opponent's kind, personality and difficulty.
    void setPlayerType(PlayerType type, bool skirmish, int32_t opponentKind = 0, int32_t personality = 0);
    // Replaces the computer opponent (null: none); for tests that stand in their own opponent.
    void installComputerOpponent(std::unique_ptr<AIPlayer> opponent);
    // The team "team" + the player name, found or made by the team factory (null without one).
    void setDefaultTeam();
    // Takes over (and deletes any earlier) build list.
    void setBuildList(BuildListInfo* list);
    BuildListInfo* getBuildList() const { return m_buildList; }
    void becomeLocalPlayer(bool yes);
    // Every member of `that` but its beacons joins this player's default team; its money follows.
    void transferAssetsFromThat(Player& that);
    void setTestAidFlags(uint32_t mask, bool on);
    uint32_t getTestAidFlags() const override { return m_testAidFlags; }
    void setCashBountyPercent(float percent) override { m_cashBountyPercent = percent; }
    float getCashBountyPercent() const override { return m_cashBountyPercent; }

    // --- Queries ---
    const PlayerTemplate* getPlayerTemplate() const { return m_template; }
    NameKeyType getPlayerNameKey() const { return m_playerNameKey; }
    bool isLocalPlayer() const;
    // The opponent's own answers; false and 0 without one.
    bool isSkirmishAIPlayer() const override;
    int32_t getOpponentKind() const;
    int32_t getPersonality() const;
    AIPlayer* getComputerOpponent() const { return m_computerOpponent.get(); }
    ResourceGatheringManager* getResourceGatheringManager() const { return m_resourceGatheringManager.get(); }
    const Handicap& getHandicapRecord() const { return m_handicap; }
    ScoreKeeper& getScoreKeeper() { return m_scoreKeeper; }
    bool getListInScoreScreen() const { return m_listInScoreScreen; }
    void setListInScoreScreen(bool on) { m_listInScoreScreen = on; }
    float getSkillPointsModifier() const { return m_skillPointsModifier; }
    uint32_t getAttackedFrame() const { return m_attackedFrame; }
    bool getAttackedBy(int32_t playerIndex) const;
    void setAttackedBy(int32_t attackerIndex, uint32_t frame) override;
    // The upgrade record of the template, made at the head of the list when missing.
    Upgrade& findOrAddUpgrade(const UpgradeTemplate& upgrade);
    const std::list<std::unique_ptr<Upgrade>>& getUpgrades() const { return m_upgrades; }
    // The combined battle-plan bonuses (null while no plan is active); a null record removes them.
    const BattlePlanBonuses* getBattlePlanBonuses() const { return m_battlePlanBonuses.get(); }
    void setBattlePlanBonuses(const BattlePlanBonuses* bonuses);
    std::vector<KindOfPercentProductionChange>& kindOfProductionChanges() { return m_kindOfProductionChanges; }
    std::vector<std::pair<uint32_t, uint32_t>>& specialPowerReadyFrames() { return m_specialPowerReadyFrames; }
    int32_t getMultiplayerStartIndex() const { return m_multiplayerStartIndex; }
    bool isPlayerDead() const { return m_isDefeated; }
    bool isPreorder() const override { return m_isPreorder; }
    Money& getMoney() { return m_money; }
    const Money& getMoney() const { return m_money; }
    Energy& getEnergy() { return m_energy; }
    const Energy& getEnergy() const { return m_energy; }

    // --- Radar ---
    void addRadar(bool disableProof) override;
    void removeRadar(bool disableProof) override;
    bool hasRadar() const override;
    bool isRadarDisabled() const { return m_radarDisabled; }
    // How often the radar went on or off line with a sound (the sound itself is the client's).
    int32_t radarNotices() const { return m_radarNotices; }

    // --- Relationships ---
    void setPlayerRelationship(const Player* other, Relationship relation);
    void setTeamRelationship(const Team* team, Relationship relation);
    // False when there are no team overrides; a null team empties them.
    bool removeTeamRelationship(const Team* team);

    // --- Player ---
    int32_t getPlayerIndex() const override { return m_index; }
    PlayerType getPlayerType() const override { return m_playerType; }
    bool isInPlay() const override { return !m_isObserver && !m_isDefeated; }
    bool isComputerPlayer() const override { return m_playerType == PLAYER_COMPUTER; }
    Team* getDefaultTeam() const override { return m_defaultTeam; }
    Relationship relationWithTeam(const Team* team) const override;
    const UpgradeMaskType& getCompletedUpgradeMask() const override { return m_upgradesCompleted; }
    int32_t getProductionVeterancyLevel(const AsciiString& templateName) const override;
    Color getPlayerColor() const override { return m_color; }
    Color getPlayerNightColor() const override { return m_nightColor; }
    void becomingTeamMember(Object& object, bool joining) override;
    void applyDifficultyBonusesForObject(Object& object, bool apply) override;
    int32_t getBattlePlansActive() const override
    {
        return m_bombardmentPlanCount + m_holdTheLinePlanCount + m_searchAndDestroyPlanCount;
    }
    void addMineLikeObject() override {}
    // The player's own combined battle-plan bonuses applied to the object (nothing without).
    void changeBattlePlanBonuses(Object& object) override;
    bool hasScience(ScienceType science) const override;
    void adjustEnergyProduction(int32_t amount) override { m_energy.adjustProduction(amount); }
    void adjustEnergyConsumption(int32_t amount) override { m_energy.adjustConsumption(amount); }
    bool isPlayableSide() const override;
    void addObjectLost(const Object& victim) override { m_scoreKeeper.addObjectLost(victim); }
    void addObjectDestroyed(const Object& victim) override { m_scoreKeeper.addObjectDestroyed(victim); }
    // Nothing for a victim under construction; else its type's skill-point value at its level.
    void addSkillPointsForKill(const Object& killer, const Object& victim) override;
    void addMoneyEarned(uint32_t amount) override { m_scoreKeeper.addMoneyEarned(static_cast<int32_t>(amount)); }
    uint32_t getMoneyAmount() const override { return m_money.countMoney(); }
    bool isLocalBuyer() const override { return isLocalPlayer(); }
    void doBountyForKill(const Object& killer, const Object& victim) override;
    UnicodeString getPlayerDisplayName() const override { return m_displayName; }
    AsciiString getSide() const override { return m_side; }
    bool isObserver() const override { return m_isObserver; }
    // With `playSound`, a deposit (a withdrawal that takes something) queues the money sound.
    void depositMoney(uint32_t amount, bool playSound) override;
    uint32_t withdrawMoney(uint32_t amount, bool playSound) override;
    void addMoneySpent(uint32_t amount) override { m_scoreKeeper.addMoneySpent(static_cast<int32_t>(amount)); }
    void takeOverAssetsOf(Player& other) override { transferAssetsFromThat(other); }
    void markDefeated() override;
    bool getRetaliationMode() const override { return m_retaliationMode; }
    void setRetaliationMode(bool on) override { m_retaliationMode = on; }
    AsciiString getBeaconTemplateName() const override;
    int32_t countObjectsOfType(const ThingTemplate* thing) const override;
    AsciiString getPlayerName() const override { return m_playerName; }
    AsciiString getPlayerTemplateName() const override;
    TunnelTracker* getTunnelTracker() const override { return m_tunnelTracker.get(); }
    bool isAllUnitsHunting() const override { return m_unitsShouldHunt; }
    // The opponent's difficulty; the script engine's global difficulty (1 without an engine) without one.
    int32_t getDifficulty() const override;

    // --- Handed on to the computer opponent (GamePlayerOrders.cpp); defaults without one ---
    bool computeSuperweaponTarget(const SpecialPowerTemplate* power, Coord3D* position, int32_t playerIndex,
                                  float radius) override;
    bool checkBridges(Object* unit, const Waypoint* path) override;
    bool getAIBaseCenter(Coord3D* center) const override;
    void repairStructure(ObjectID structure) override;
    void buildSpecificAITeam(TeamPrototype* prototype);
    void recruitSpecificAITeam(TeamPrototype* prototype, float radius);
    void buildAIBaseDefense(bool flank);
    void buildAIBaseDefenseStructure(const AsciiString& name, bool flank);
    void buildSpecificAIBuilding(const AsciiString& name);
    void buildBySupplies(int32_t minimumCash, const AsciiString& name);
    void buildSpecificBuildingNearestTeam(const AsciiString& name, const Team* team);
    void buildUpgrade(const AsciiString& name);
    bool calcClosestConstructionZoneLocation(const ThingTemplate* thing, Coord3D* position);
    void guardSupplyCenter(Team* team, int32_t minimumCash);
    void setTeamDelay(int32_t delay);
    void selectSkillset(int32_t skillset);
    Player* getAIEnemy();
    Player* getCurrentAIEnemy() const;
    bool isSupplySourceAttacked() const;
    bool isSupplySourceSafe(int32_t minimumCash) const;
    void newMap();

    // --- Production ---
    float getProductionCostChangePercent(const AsciiString& templateName) const override;
    float getProductionTimeChangePercent(const AsciiString& templateName) const override;
    float getProductionCostChangeBasedOnKindOf(const KindOfMaskType& kindOf) const override;
    void countObjectsOfTypes(int32_t n, const ThingTemplate* const* templates, bool skipDead, int32_t* counts,
                             bool skipUnderConstruction) const override;
    float getHandicap(HandicapType type, const ThingTemplate& thing) const override
    {
        return m_handicap.getHandicap(type, thing);
    }
    float getEnergySupplyRatio() const override { return m_energy.getEnergySupplyRatio(); }
    bool hasSufficientPower() const override { return m_energy.hasSufficientPower(); }

    // --- Energy owner ---
    int32_t energyOwnerIndex() const override { return m_index; }
    // Brown-out: the radar goes off line (unless a radar works without power) and the POWERED
    // members are disabled; recovery undoes both.
    void onPowerBrownOutChange(bool brownOut) override;
    // The energy's sabotage end frame, then the brown-out at once.
    void sabotagePowerUntil(uint32_t frame) override;

    // Once per logic frame: the computer opponent's update, the generic scripts of every team of
    // the player's prototypes, then a sabotage that ended re-evaluates the power.
    void update();

    // --- Team prototypes (GamePlayerTeams.cpp) ---
    // The prototypes the player owns, in the order they joined (the factory owns them).
    void addTeamPrototype(TeamPrototype* prototype);
    void removeTeamPrototype(const TeamPrototype* prototype);
    // Every team of every prototype, in list order, evaluates its generic scripts.
    void runTeamGenericScripts();
    const std::vector<TeamPrototype*>& getTeamPrototypes() const { return m_teamPrototypes; }
    // The teams of every prototype the player owns; the default team alone without prototypes.
    void forEachTeam(const std::function<void(Team&)>& visit) const override;
    // A team going away is no longer the default team.
    void forgetTeam(const Team* team);

    // --- Members, orders, squads and selection (GamePlayerOrders.cpp) ---
    // Queries over every member of every team of the player's prototypes.
    int32_t countBuildings() const;
    int32_t countObjects(const KindOfMaskType& required, const KindOfMaskType& forbidden) const;
    bool hasAnyPrerequisiteObject() const;
    bool hasAnyBuildings(const KindOfMaskType& kinds) const;
    Object* findAnyObjectOfType(const ThingTemplate* thing) const;
    Object* findClosestObjectMatching(const Object* object, const KindOfMaskType& required,
                                      const KindOfMaskType& forbidden) const;
    Object* findNaturalCommandCenter() const;
    void healAllObjects();
    // Build-list entries at the list's head: the object's own, and a priority entry built once.
    void addBuildListEntryForObject(const Object& object);
    void addToPriorityBuildList(const AsciiString& templateName, const Coord3D& position, float angle);
    // Orders to every member.
    void setUnitsShouldHunt(bool hunt, CommandSourceType source);
    void evacuateAllStructures(CommandSourceType source);
    void idleAllUnits(bool idle);
    // Each member with an AI gets one order: to enter the nearest structure that admits it and has
    // room left after the members already sent there.
    void garrisonAllUnits(CommandSourceType source);
    void sellEverything();
    void setObjectsOfTypeEnabled(const AsciiString& typeName, bool enable);
    // The ten hotkey squads (null outside 0..9) and the current selection. Numbers outside 0..9
    // and ids of no live object change nothing.
    static constexpr int32_t HOTKEY_SQUAD_COUNT = 10;
    Squad* getHotkeySquad(int32_t number) const;
    int32_t getSquadNumberForObject(const Object& object) const;
    void createHotkeySquad(int32_t number, const std::vector<ObjectID>& ids);
    void selectHotkeySquad(int32_t number);
    void addHotkeySquadToSelection(int32_t number);
    void setCurrentSelection(AIGroup* group);
    void addAIGroupToCurrentSelection(AIGroup* group);
    // Drops the ids of objects that are gone, then adds the selectable members to the group.
    void getCurrentSelectionAsAIGroup(AIGroup* group);
    Squad* getSelectionSquad() const { return m_currentSelection.get(); }
    // The logic frame of the last change of the selection (0 before any); the selection comes
    // from the command stream, so every peer keeps the same.
    uint32_t getSelectionChangeFrame() const { return m_selectionChangeFrame; }
    int32_t getControlGroupUses() const { return static_cast<int32_t>(m_academyStats.getHotkeySelections()); }
    // The squads of a new match: all empty.
    void resetSquads();
    void markSelectionChanged();
    std::vector<ObjectID> getCurrentSelection() const override;
    void setCurrentSelection(const std::vector<ObjectID>& ids) override;
    bool getHotkeyTeam(int32_t number, std::vector<ObjectID>& ids) const override;
    void setHotkeyTeam(int32_t number, const std::vector<ObjectID>& ids) override;
    void addControlGroupUse() override { m_academyStats.recordHotkeySelection(); }

    // --- Progression (GamePlayerProgression.cpp) ---
    // Sciences: availability 0 available, 1 disabled, 2 hidden.
    bool isScienceDisabled(ScienceType science) const;
    bool isScienceHidden(ScienceType science) const;
    // False when already owned; tells the members' special powers that need it and the scripts.
    bool grantScience(ScienceType science);
    bool tryGrantScience(ScienceType science) override;
    bool canPurchaseScience(ScienceType science) const;
    void purchaseScience(ScienceType science) override;
    void setScienceAvailability(ScienceType science, int32_t state);
    // 0, 1 or 2 for "Available", "Disabled", "Hidden" (any case); -1 for any other name.
    static int32_t scienceAvailabilityFromName(const AsciiString& name);
    // Adds, never below 0.
    void addSciencePurchasePoints(int32_t delta);
    const ScienceVec& getSciences() const { return m_sciences; }
    int32_t getSciencePurchasePoints() const { return m_sciencePurchasePoints; }
    // Skill points and rank levels (1 upward, capped by the rank store and the map's limit).
    bool addSkillPoints(int32_t delta) override;
    bool setRankLevel(int32_t level);
    void resetRank();
    void setSkillPointsModifier(float modifier) { m_skillPointsModifier = modifier; }
    int32_t getRankLevel() const { return m_rankLevel; }
    int32_t getSkillPoints() const { return m_skillPoints; }
    int32_t getSkillPointsForNextRank() const { return m_skillPointsForNextRank; }
    // Level-up announcements requested so far (the announcer itself is the client's).
    int32_t levelUpAnnouncements() const { return m_levelUpAnnouncements; }
    // Upgrades: status 1 in production, 2 complete.
    Upgrade* addUpgrade(const UpgradeTemplate* upgrade, int32_t status) override;
    void removeUpgrade(const UpgradeTemplate* upgrade) override;
    bool hasUpgradeComplete(const UpgradeTemplate* upgrade) const override;
    bool hasUpgradeComplete(const UpgradeMaskType& mask) const;
    bool hasUpgradeInProduction(const UpgradeTemplate* upgrade) const override;
    // Kind-of cost changes: equal entries share one with a reference count.
    void addKindOfProductionCostChange(const KindOfMaskType& kinds, float percent) override;
    void removeKindOfProductionCostChange(const KindOfMaskType& kinds, float percent) override;
    // Build legality.
    bool allowedToBuild(const ThingTemplate* thing) const;
    bool allowsBuildingOf(const ThingTemplate* thing) const override { return allowedToBuild(thing); }
    bool canBuild(const ThingTemplate* thing) const override;
    bool canBuildMoreOfType(const ThingTemplate* thing) const override;
    bool canAfford(const ThingTemplate* thing) const;
    void setCanBuildUnits(bool on) { m_canBuildUnits = on; }
    void setCanBuildBase(bool on) { m_canBuildBase = on; }
    bool getCanBuildUnits() const { return m_canBuildUnits; }
    bool getCanBuildBase() const { return m_canBuildBase; }
    // Battle plans: 1 bombardment, 2 hold the line, 3 search and destroy (others do nothing).
    // `bonuses` is inverted in place when the plan's count drops to 0.
    void changeBattlePlan(int32_t plan, int32_t delta, BattlePlanBonuses& bonuses) override;
    void applyBattlePlanBonuses(const BattlePlanBonuses& bonuses);
    void applyBattlePlanBonusesForObject(Object& object, const BattlePlanBonuses& bonuses) const;
    // Shared special-power recharge, by the power's final override.
    uint32_t getOrStartSpecialPowerReadyFrame(const SpecialPowerTemplate* power) override;
    void addSpecialPowerReadyFrame(const SpecialPowerTemplate* power, uint32_t frame);
    void setSpecialPowerReadyFrame(const SpecialPowerTemplate* power, uint32_t frame) override;
    void resetSpecialPowerReadyFrame(const SpecialPowerTemplate* power) override;
    // Shortcut queries over the living members (not under construction or sold).
    Object* findMostReadyShortcutSpecialPowerOfType(int32_t type) const;
    bool hasAnyShortcutSpecialPower() const { return findMostReadyShortcutSpecialPowerOfType(0) != nullptr; }
    int32_t countReadyShortcutSpecialPowersOfType(int32_t type) const;
    Object* findMostReadyShortcutWeaponForThing(const ThingTemplate* thing, int32_t& percent) const;
    // Construction and production notices.
    void onStructureCompleted(Object* builder, Object& structure, bool isRebuild) override;
    void onUnitProduced(Object* factory, Object& unit) override;
    // The resource gathering learns the dock.
    void addSupplyCenter(ObjectID object) override;
    void addSupplyWarehouse(ObjectID object) override;
    void logBuildOrder(Object* builder, Object* object) const override;
    void removeObjectBuiltFromScore(Object& object) { m_scoreKeeper.removeObjectBuilt(object); }

    // --- Academy statistics: the hooks the modules call fill them ---
    AcademyStats& getAcademyStats() { return m_academyStats; }
    const AcademyStats& getAcademyStats() const { return m_academyStats; }
    void addAcademyBattlePlanUsed() override { m_academyStats.recordBattlePlanPicked(); }
    void noteGuardOrder() override { m_academyStats.recordGuardAbilityUse(); }
    void addAcademyUpgradeGranted(const UpgradeTemplate* upgrade) override
    {
        m_academyStats.noteUpgradeResearched(upgrade, true);
    }
    void addAcademyUpgradeResearched(const UpgradeTemplate* upgrade) override
    {
        m_academyStats.noteUpgradeResearched(upgrade, false);
    }
    void addAcademySpecialPowerUsed(const SpecialPowerTemplate* power) override
    {
        m_academyStats.noteSpecialPowerUsed(power);
    }
    void addAcademySalvageCollected() override { m_academyStats.recordSalvagePickedUp(); }
    void addAcademyBuildingCaptured() override { m_academyStats.recordStructureCaptured(); }
    // Kept on the neutral player, which receives the vehicles.
    void addPilotKilled() override { m_academyStats.recordVehicleMadeUnmanned(); }
    void addMineCleared() override { m_academyStats.recordMineCleared(); }
    void addGarrisonKilled() override { m_academyStats.recordOccupantKilledByClearing(); }
    void addAcademyGarrisonEntered() override { m_academyStats.recordStructureGarrisoned(); }
    void addAcademyTunnelUse() override { m_academyStats.recordTunnelNetworkUse(); }
    void addAcademyDisguiseUsed() override { m_academyStats.recordDisguiseUsed(); }
    void addAcademyFirestormCreated() override { m_academyStats.recordFirestormCreated(); }
    void applyStagedInterfaceNotes() override { m_academyStats.applyStagedNotes(); }

    // --- Snapshot ---
    // Whether battle-plan bonuses exist (then their seven values), the skill points and the purchase
    // points.
    void crc(Xfer& xfer) override;
    // Save block version 11 (versions 1 to 10 load with the defaults of the fields they lack; the
    // academy statistics of version 11 are reset for older files). A load
    // runs on a player set up by init for the same map: a presence flag of the opponent, the
    // resource gathering manager or the tunnel network that disagrees with the player, an upgrade or
    // team prototype (by id in the team factory) that does not exist, a default team id naming no team, a player index outside
    // 0..15 or a relationship outside 0..2 in the overrides, a squad count other than 10 and
    // production changes or ready frames already present all fail with SaveCode 6.
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    void playMoneySound(bool deposit) const;
    bool radarSoundsAllowed() const;
    void noteRadarSound() { ++m_radarNotices; }
    // The source side's script list, duplicated for this player's start position (qualifier, old and
    // new player name), replaces the script list of this player's own side; the source keeps its list
    // for the next player of that side.
    // A player index outside the sides throws ERROR_TEMPLATE_MISSING (0xDEAD0003).
    void takeSkirmishScripts(SideEntry& source, const AsciiString& templateName, const AsciiString& newName);
    // The object's radar entry removed and added again (the radar tells the new colour).
    static void refreshRadarEntry(const Object& object);
    // A disguised object's colour as this player, now the local one, sees it.
    void showDisguiseToLocalPlayer(const Object& object) const;
    void xferRelationOverrides(Xfer& xfer);
    // Every live member of every team of the player.
    std::vector<Object*> members() const;
    // Control-bar refreshes of the local player's view after a progression change.
    void noteRankChanged(bool pointsChanged) const;
    void markControlBarDirtyIfLocal() const;

    GamePlayerList& m_list;
    const int32_t m_index;
    const PlayerTemplate* m_template = nullptr;
    UnicodeString m_displayName;
    AsciiString m_playerName;
    NameKeyType m_playerNameKey = NAMEKEY_INVALID;
    AsciiString m_side;
    AsciiString m_baseSide;
    PlayerType m_playerType = PLAYER_COMPUTER;
    Money m_money;
    Energy m_energy;
    AcademyStats m_academyStats;
    int32_t m_radarCount = 0;
    int32_t m_disableProofRadarCount = 0;
    bool m_radarDisabled = false;
    int32_t m_radarNotices = 0;
    UpgradeMaskType m_upgradesCompleted;
    BuildListInfo* m_buildList = nullptr; // owned
    Color m_color = 0xFFFFFFFFu;
    Color m_nightColor = 0xFFFFFFFFu;
    std::map<NameKeyType, float> m_productionCostChanges;
    std::map<NameKeyType, float> m_productionTimeChanges;
    std::map<NameKeyType, int32_t> m_productionVeterancyLevels;
    std::unique_ptr<AIPlayer> m_computerOpponent;
    int32_t m_multiplayerStartIndex = 0;
    std::unique_ptr<ResourceGatheringManager> m_resourceGatheringManager;
    std::unique_ptr<TunnelTracker> m_tunnelTracker;
    Team* m_defaultTeam = nullptr;
    std::vector<TeamPrototype*> m_teamPrototypes;
    std::array<std::unique_ptr<Squad>, HOTKEY_SQUAD_COUNT> m_hotkeySquads;
    std::unique_ptr<Squad> m_currentSelection;
    ScienceVec m_sciences;
    ScienceVec m_disabledSciences;
    ScienceVec m_hiddenSciences;
    int32_t m_rankLevel = 0;
    int32_t m_skillPoints = 0;
    int32_t m_sciencePurchasePoints = 0;
    uint32_t m_selectionChangeFrame = 0;
    int32_t m_skillPointsForNextRank = 0;
    int32_t m_skillPointsForCurrentRank = 0;
    UnicodeString m_generalName;
    Handicap m_handicap;
    MissionStats m_missionStats;
    // Newest first.
    std::list<std::unique_ptr<Upgrade>> m_upgrades;
    UpgradeMaskType m_upgradesInProduction;
    int32_t m_bombardmentPlanCount = 0;
    int32_t m_holdTheLinePlanCount = 0;
    int32_t m_searchAndDestroyPlanCount = 0;
    std::unique_ptr<BattlePlanBonuses> m_battlePlanBonuses;
    bool m_canBuildUnits = true;
    bool m_canBuildBase = true;
    float m_skillPointsModifier = 1.0f;
    bool m_listInScoreScreen = true;
    uint32_t m_attackedFrame = 0;
    ScoreKeeper m_scoreKeeper;
    std::vector<KindOfPercentProductionChange> m_kindOfProductionChanges;
    // Special-power template id and the frame its shared recharge ends.
    std::vector<std::pair<uint32_t, uint32_t>> m_specialPowerReadyFrames;
    // Overrides, ordered so saves and checksums repeat: by player index and by team id.
    PlayerRelationTable m_playerRelations;
    TeamRelationTable m_teamRelations;
    bool m_isObserver = false;
    bool m_isPreorder = false;
    bool m_unitsShouldHunt = false;
    std::array<uint8_t, 16> m_attackedBy{};
    float m_cashBountyPercent = 0.0f;
    uint32_t m_testAidFlags = 0;
    bool m_isDefeated = false;
    bool m_retaliationMode = false;
    int32_t m_levelUpAnnouncements = 0;
};

// The rules' player of a match player: the player list's player at its index when that is this
// player; null for none, without a player list, and for a list without players of its own.
GamePlayer* gamePlayerOf(Player* player);
const GamePlayer* gamePlayerOf(const Player* player);
