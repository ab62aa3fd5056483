#pragma once
// GamePlayer: one side of a match (a human, a computer opponent or the neutral side) as the player
// list holds it for the whole run. A match re-initialises it: initFromTemplate resets it to a
// faction (or to the neutral state), init sets it up from a side of the sides list. It owns the
// side's money and power, its radar counts, its relationship overrides toward players and teams and
// its tunnel network.
//
// Logic thread only.

#include "GameEngine/Common/INI/Money.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/ProductionPrerequisite.h"
#include "GameEngine/GameLogic/AI/Squad.h"
#include "GameEngine/GameLogic/RTS/Energy.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/Settings/Snapshot.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class AIGroup;
enum CommandSourceType : int32_t;
class BuildListInfo;
class NameKeyDictionary;
class TeamPrototype;
class PlayerTemplate;
class GamePlayerList;

class GamePlayer final : public Player, public ProductionPlayer, public EnergyOwner, public ::Snapshot {
public:
    // Test-aid flag bits.
    static constexpr uint32_t TEST_AID_FROZEN_MONEY = 1;
    static constexpr uint32_t TEST_AID_UNLIMITED_POWER = 2;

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
    void setCashBountyPercent(float percent) { m_cashBountyPercent = percent; }

    // --- Queries ---
    const PlayerTemplate* getPlayerTemplate() const { return m_template; }
    NameKeyType getPlayerNameKey() const { return m_playerNameKey; }
    bool isLocalPlayer() const;
    bool isSkirmishAIPlayer() const { return m_playerType == PLAYER_COMPUTER && m_skirmishOpponent; }
    int32_t getOpponentKind() const { return m_opponentKind; }
    int32_t getPersonality() const { return m_personality; }
    int32_t getMultiplayerStartIndex() const { return m_multiplayerStartIndex; }
    bool isPlayerDead() const { return m_isDefeated; }
    bool isPreorder() const { return m_isPreorder; }
    Money& getMoney() { return m_money; }
    const Money& getMoney() const { return m_money; }
    Energy& getEnergy() { return m_energy; }
    const Energy& getEnergy() const { return m_energy; }

    // --- Radar ---
    void addRadar(bool disableProof);
    void removeRadar(bool disableProof);
    bool hasRadar() const;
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
    void applyDifficultyBonusesForObject(Object&, bool) override {}
    int32_t getBattlePlansActive() const override { return 0; }
    void addMineLikeObject() override {}
    void changeBattlePlanBonuses(Object&) override {}
    bool hasScience(ScienceType) const override { return false; }
    void adjustEnergyProduction(int32_t amount) override { m_energy.adjustProduction(amount); }
    void adjustEnergyConsumption(int32_t amount) override { m_energy.adjustConsumption(amount); }
    bool isPlayableSide() const override;
    void addObjectLost(const Object&) override {}
    void addObjectDestroyed(const Object&) override {}
    void addSkillPointsForKill(const Object&, const Object&) override {}
    void doBountyForKill(const Object& killer, const Object& victim) override;
    UnicodeString getPlayerDisplayName() const override { return m_displayName; }
    AsciiString getSide() const override { return m_side; }
    bool isObserver() const override { return m_isObserver; }
    void depositMoney(uint32_t amount, bool playSound) override;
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
    int32_t getDifficulty() const override { return m_difficulty; }

    // --- Production ---
    float getProductionCostChangePercent(const AsciiString& templateName) const override;
    float getProductionTimeChangePercent(const AsciiString& templateName) const override;
    float getProductionCostChangeBasedOnKindOf(const KindOfMaskType&) const override { return 1.0f; }
    float getHandicap(HandicapType, const ThingTemplate&) const override { return 1.0f; }
    float getEnergySupplyRatio() const override { return m_energy.getEnergySupplyRatio(); }

    // --- Energy owner ---
    int32_t energyOwnerIndex() const override { return m_index; }
    // Brown-out: the radar goes off line (unless a radar works without power) and the POWERED
    // members are disabled; recovery undoes both.
    void onPowerBrownOutChange(bool brownOut) override;

    // Once per logic frame: a sabotage that ended re-evaluates the power.
    void update();

    // --- Team prototypes (GamePlayerTeams.cpp) ---
    // The prototypes the player owns, in the order they joined (the factory owns them).
    void addTeamPrototype(TeamPrototype* prototype);
    void removeTeamPrototype(const TeamPrototype* prototype);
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
    void setUnitsVisionSpied(bool spied, const KindOfMaskType& kinds, int32_t byPlayerIndex);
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
    int32_t getControlGroupUses() const { return m_controlGroupUses; }
    // The squads of a new match: all empty.
    void resetSquads();
    std::vector<ObjectID> getCurrentSelection() const override;
    void setCurrentSelection(const std::vector<ObjectID>& ids) override;
    bool getHotkeyTeam(int32_t number, std::vector<ObjectID>& ids) const override;
    void setHotkeyTeam(int32_t number, const std::vector<ObjectID>& ids) override;
    void addControlGroupUse() override { ++m_controlGroupUses; }

    // --- Snapshot ---
    // Whether battle-plan bonuses exist (false here), the skill points and the purchase points.
    void crc(Xfer& xfer) override;
    // The checksum fields, money and power; loading is refused (the full block is still to come).
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    bool radarSoundsAllowed() const;
    void noteRadarSound() { ++m_radarNotices; }
    // Every live member of every team of the player.
    std::vector<Object*> members() const;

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
    bool m_skirmishOpponent = false;
    int32_t m_opponentKind = 0;
    int32_t m_personality = 0;
    int32_t m_difficulty = 1;
    int32_t m_multiplayerStartIndex = 0;
    std::unique_ptr<TunnelTracker> m_tunnelTracker;
    Team* m_defaultTeam = nullptr;
    std::vector<TeamPrototype*> m_teamPrototypes;
    std::array<std::unique_ptr<Squad>, HOTKEY_SQUAD_COUNT> m_hotkeySquads;
    std::unique_ptr<Squad> m_currentSelection;
    int32_t m_controlGroupUses = 0;
    int32_t m_skillPoints = 0;
    int32_t m_sciencePurchasePoints = 0;
    // Overrides, ordered so saves and checksums repeat: by player index and by team id.
    std::map<int32_t, Relationship> m_playerRelations;
    std::map<uint32_t, Relationship> m_teamRelations;
    bool m_isObserver = false;
    bool m_isPreorder = false;
    bool m_unitsShouldHunt = false;
    std::array<uint8_t, 16> m_attackedBy{};
    float m_cashBountyPercent = 0.0f;
    uint32_t m_testAidFlags = 0;
    bool m_isDefeated = false;
    bool m_retaliationMode = false;
};
