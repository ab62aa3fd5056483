#pragma once
// The shared harness of the game-logic tests: a fresh game logic with the definition and module
// registries it needs, and a recording fake behind every neighbour slot:
//  - players and teams: 16 players with a default team each plus the neutral player, a relationship
//    matrix with per-team overrides, in play / observer / defeated, a local player, completed
//    upgrades, production veterancy levels, and a log of joins and leaves (ThePlayerList);
//  - a partition that records adds, removals and dirty marks, with pluggable structure tops over the
//    ground, answering object queries by scanning every object (ThePartitionManager);
//  - flat terrain with a pluggable height function, water level and destination layer
//    (TheThingTerrain);
//  - an AI with its data block and a pathfinder recording its calls, whose cells are all usable
//    except those listed (TheAI);
//  - a script engine recorder (TheScriptEngine);
//  - a recording client: drawables made and destroyed, and every drawable request and flash the
//    logic queued, after a flush (TheThingClient, TheLogicToClient's target);
//  - an upgrade table for the upgrade names (TheXferServices) and a weapon store that knows every
//    weapon name;
//  - module kinds: every kind the logic builds (logicModuleKindBuilds()), with the kind table's
//    masks as in the program, and the fakes "ScriptedUpdate" (phase, disabled states and sleep results from its data; logs
//    every run in the harness trace), "TestAIUpdate" (an AI update recording attitude, commands, AI orders and
//    destroy notices), "ActiveBody" and "InactiveBody" (a body recording what it is told, with a
//    settable damage state),
//    "TestSpecialPower" (a special-power module serving the template its data names, recording each use and
//    each recharge start) and "TestContain" (a container answering from public fields, holding the passengers a
//    test puts in its list);
//  - players answer hasScience from their set of sciences, and getAIBaseCenter from aiBaseCenter
//    when a test sets one.
// Object types are read from definition texts as the thing tests read them (load()).
//
// Later logic issues grow this harness; the fakes hold plain public fields for tests to set.

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/MemoryPool.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ModuleData.h"
#include "GameEngine/Common/Thing/ModuleFactory.h"
#include "GameEngine/Common/Thing/Thing.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingLogic.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/AI/PathfindCell.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/LogicModuleKinds.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNeighbours.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/RTS/PlayerRecords.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/Scripts.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"
#include "GameEngine/Settings/XferServices.h"
#include "Tests/GameEngine/Common/Thing/ModuleTestSupport.h"
#include "Tests/GameEngine/Common/Thing/ThingTestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace Tests {

// The frame-level calls of the harness's neighbours, in call order ("scripts", "terrain", ...).
std::vector<std::string>& logicCalls();

// --- Players and teams ---

class FakePlayer;

class FakeTeam : public Team {
public:
    FakeTeam(FakePlayer* player, std::string prototypeName) : player(player), prototypeName(std::move(prototypeName)) {}

    Player* getControllingPlayer() const override;
    // Player index + 1.
    uint32_t getTeamID() const override;
    Relationship relationWithTeam(const Team* other) const override;
    bool hasPrototype() const override { return !prototypeName.empty(); }
    AsciiString getPrototypeName() const override { return AsciiString(prototypeName.c_str()); }
    int32_t getPrototypeAttitude() const override { return attitude; }
    Object* getFirstMember() const override { return firstMember; }
    void setFirstMember(Object* object) override { firstMember = object; }
    void setEnteredOrExited() override { ++enteredOrExited; }
    void notifyMemberDied(Object& member) override { deadMembers.push_back(member.getID()); }
    int enteredOrExited = 0;
    std::vector<ObjectID> deadMembers;
    bool isTeamTargetShared() const override { return sharesTarget; }
    Object* getTeamTarget() const override { return teamTarget; }
    void setTeamTarget(const Object* target) override { teamTarget = const_cast<Object*>(target); }
    bool sharesTarget = false;
    Object* teamTarget = nullptr;

    // The members in list order.
    std::vector<Object*> members() const
    {
        std::vector<Object*> list;
        for (Object* member = firstMember; member != nullptr; member = member->getNextTeamMember())
            list.push_back(member);
        return list;
    }

    FakePlayer* player;
    std::string prototypeName;
    int32_t attitude = 0;
    Object* firstMember = nullptr;
    std::map<const Team*, Relationship> overrides; // this team's view of another team
};

// Also the production side of a player (FakeProductionPlayer's fields).
class FakePlayer : public Player, public FakeProductionPlayer {
public:
    explicit FakePlayer(int32_t index) : index(index), team(this, "team" + std::to_string(index)) {}

    int32_t getPlayerIndex() const override { return index; }
    TunnelTracker* getTunnelTracker() const override { return tunnelTracker; }
    void noteGuardOrder() override { ++guardOrders; }
    TunnelTracker* tunnelTracker = nullptr; // not owned
    int guardOrders = 0;
    PlayerType getPlayerType() const override { return type; }
    // The computer opponent's base centre, when `aiBaseCenter` holds one.
    bool getAIBaseCenter(Coord3D* center) const override
    {
        if (aiBaseCenter.has_value() && center != nullptr)
            *center = *aiBaseCenter;
        return aiBaseCenter.has_value();
    }
    std::optional<Coord3D> aiBaseCenter;
    bool isInPlay() const override { return !observer && !defeated; }
    Team* getDefaultTeam() const override { return const_cast<FakeTeam*>(&team); }
    // The default team, then the player's other teams (not owned).
    void forEachTeam(const std::function<void(Team&)>& visit) const override
    {
        visit(const_cast<FakeTeam&>(team));
        for (Team* other : otherTeams)
            visit(*other);
    }
    std::vector<Team*> otherTeams;
    Relationship relationWithTeam(const Team* other) const override;
    const UpgradeMaskType& getCompletedUpgradeMask() const override { return completedUpgrades; }
    int32_t getProductionVeterancyLevel(const AsciiString& name) const override
    {
        const auto found = veterancy.find(name.str());
        return found != veterancy.end() ? found->second : 0;
    }
    Color getPlayerColor() const override { return colour; }
    Color getPlayerNightColor() const override { return nightColour; }
    // Logs the change; a joining building pays its capture bonus to a player other than the neutral one.
    void becomingTeamMember(Object& object, bool joining) override;
    void applyDifficultyBonusesForObject(Object& object, bool apply) override
    {
        difficultyLog.push_back((apply ? "+" : "-") + std::to_string(object.getID()));
    }
    int32_t getBattlePlansActive() const override { return battlePlans; }
    void changeBattlePlanBonuses(Object& object) override { battlePlanObjects.push_back(object.getID()); }
    // Counts the plan (1 to 3) and keeps the bonuses handed over at a change from 0 to 1 and, inverted
    // into `bonuses` as the player does, from 1 to 0; battlePlans follows the sum of the counts.
    void changeBattlePlan(int32_t plan, int32_t delta, BattlePlanBonuses& bonuses) override;
    void addAcademyBattlePlanUsed() override { ++battlePlansChosen; }
    std::array<int32_t, 4> battlePlanCounts{}; // by plan
    std::vector<BattlePlanBonuses> handedBattlePlanBonuses;
    int32_t battlePlansChosen = 0;
    void addMineLikeObject() override { ++mineLikeObjects; }
    bool hasScience(ScienceType science) const override { return sciences.count(science) != 0; }
    void adjustEnergyProduction(int32_t amount) override { energyProduction += amount; }
    void adjustEnergyConsumption(int32_t amount) override { energyConsumption += amount; }
    bool isPlayableSide() const override { return playable; }
    void addObjectLost(const Object& victim) override { lost.push_back(victim.getID()); }
    void addObjectDestroyed(const Object& victim) override { destroyedKills.push_back(victim.getID()); }
    void addSkillPointsForKill(const Object&, const Object& victim) override
    {
        skillPoints += victim.getTemplate()->getSkillPointValue(victim.getVeterancyLevel());
    }
    bool addSkillPoints(int32_t delta) override
    {
        skillPoints += delta;
        return false;
    }
    void doBountyForKill(const Object&, const Object& victim) override { bounties.push_back(victim.getID()); }
    // What the player's messages change.
    UnicodeString getPlayerDisplayName() const override { return displayName; }
    AsciiString getSide() const override { return AsciiString(side.c_str()); }
    bool isObserver() const override { return observer; }
    std::vector<ObjectID> getCurrentSelection() const override { return selection; }
    void setCurrentSelection(const std::vector<ObjectID>& ids) override { selection = ids; }
    bool getHotkeyTeam(int32_t number, std::vector<ObjectID>& ids) const override
    {
        const auto found = hotkeyTeams.find(number);
        if (found == hotkeyTeams.end())
            return false;
        ids = found->second;
        return true;
    }
    void setHotkeyTeam(int32_t number, const std::vector<ObjectID>& ids) override { hotkeyTeams[number] = ids; }
    void addControlGroupUse() override { ++controlGroupUses; }
    void purchaseScience(ScienceType science) override { purchased.push_back(science); }
    void takeOverAssetsOf(Player& other) override { tookOverFrom.push_back(other.getPlayerIndex()); }
    bool getRetaliationMode() const override { return retaliation; }
    void setRetaliationMode(bool on) override { retaliation = on; }
    AsciiString getBeaconTemplateName() const override { return AsciiString(beaconName.c_str()); }
    int32_t countObjectsOfType(const ThingTemplate* thing) const override;
    UnicodeString displayName;
    std::string side;
    std::vector<ObjectID> selection;
    std::map<int32_t, std::vector<ObjectID>> hotkeyTeams;
    int32_t controlGroupUses = 0;
    uint32_t money = 0;
    std::vector<ScienceType> purchased;
    std::vector<int32_t> tookOverFrom;
    bool retaliation = false;
    std::string beaconName;
    AsciiString getPlayerName() const override { return AsciiString(("player" + std::to_string(index)).c_str()); }
    AsciiString getPlayerTemplateName() const override { return AsciiString(faction.c_str()); }
    void markDefeated() override
    {
        defeated = true;
        ++markedDefeated;
    }
    // Match state: the faction ("" none), display name and how often the player was marked out.
    std::string faction = "FactionTest";
    int markedDefeated = 0;
    int32_t energyProduction = 0;
    int32_t energyConsumption = 0;
    // What the announcer asks of the player's power.
    bool sufficientPower = true;
    bool hasSufficientPower() const override { return sufficientPower; }
    // Kill bookkeeping.
    bool playable = true;
    std::vector<ObjectID> lost;
    std::vector<ObjectID> destroyedKills;
    std::vector<ObjectID> bounties;
    int32_t skillPoints = 0;

    int32_t index;
    PlayerType type = PLAYER_HUMAN;
    FakeTeam team;
    bool observer = false;
    bool defeated = false;
    Color colour = 0xFF000000u;
    Color nightColour = 0xFF000000u;
    UpgradeMaskType completedUpgrades;
    std::map<std::string, int32_t> veterancy;
    int32_t battlePlans = 0;
    int32_t mineLikeObjects = 0;
    std::vector<std::string> memberLog;
    std::vector<std::string> difficultyLog;
    std::vector<ObjectID> battlePlanObjects;
    std::set<ScienceType> sciences;
    class FakePlayerList* list = nullptr;
    // Hunting and squad attacks.
    bool allUnitsHunt = false;
    int32_t difficulty = 1;
    bool isAllUnitsHunting() const override { return allUnitsHunt; }
    int32_t getDifficulty() const override { return difficulty; }

    // What the upgrade, creation and income modules give the player.
    void addRadar(bool disableProof) override
    {
        ++radars;
        disableProofRadars += disableProof ? 1 : 0;
    }
    void removeRadar(bool disableProof) override
    {
        --radars;
        disableProofRadars -= disableProof ? 1 : 0;
    }
    bool tryGrantScience(ScienceType science) override
    {
        ++grantAttempts;
        if (grantableSciences.count(science) == 0)
            return false;
        sciences.insert(science);
        return true;
    }
    struct CostChange {
        KindOfMaskType kinds;
        float percent;
        int32_t count;
    };
    void addKindOfProductionCostChange(const KindOfMaskType& kinds, float percent) override
    {
        for (CostChange& change : costChanges)
            if (change.kinds == kinds && change.percent == percent) {
                ++change.count;
                return;
            }
        costChanges.push_back({kinds, percent, 1});
    }
    void removeKindOfProductionCostChange(const KindOfMaskType& kinds, float percent) override
    {
        for (auto change = costChanges.begin(); change != costChanges.end(); ++change)
            if (change->kinds == kinds && change->percent == percent) {
                if (--change->count == 0)
                    costChanges.erase(change);
                return;
            }
    }
    Upgrade* addUpgrade(const UpgradeTemplate* upgrade, int32_t status) override
    {
        if (upgrade != nullptr && status == Upgrade::STATUS_COMPLETE) {
            completedUpgrades |= upgrade->getUpgradeMask();
            upgradesInProduction.erase(upgrade);
        } else if (upgrade != nullptr && status == Upgrade::STATUS_IN_PRODUCTION) {
            upgradesInProduction.insert(upgrade);
        }
        return nullptr;
    }
    uint32_t getMoneyAmount() const override { return money; }
    void addSupplyCenter(ObjectID object) override { supplyCenters.push_back(object); }
    void addSupplyWarehouse(ObjectID object) override { supplyWarehouses.push_back(object); }
    void addAcademyUpgradeGranted(const UpgradeTemplate*) override { ++academyUpgradesGranted; }
    void addMineCleared() override { ++minesCleared; }
    void addAcademySpecialPowerUsed(const SpecialPowerTemplate*) override { ++academySpecialPowersUsed; }
    void addAcademyBuildingCaptured() override { ++academyBuildingsCaptured; }
    void addAcademyCashStolen(uint32_t amount) override { academyCashStolen += amount; }
    int32_t academyBuildingsCaptured = 0;
    uint32_t academyCashStolen = 0;
    // Shared special-power ready frames by power id, as the real player keeps them.
    uint32_t getOrStartSpecialPowerReadyFrame(const SpecialPowerTemplate* power) override
    {
        return sharedReadyFrames.try_emplace(power->getID(), TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0u)
            .first->second;
    }
    void setSpecialPowerReadyFrame(const SpecialPowerTemplate* power, uint32_t frame) override
    {
        sharedReadyFrames[power->getID()] = frame;
    }
    void resetSpecialPowerReadyFrame(const SpecialPowerTemplate* power) override;
    std::map<uint32_t, uint32_t> sharedReadyFrames;
    float getCashBountyPercent() const override { return cashBounty; }
    void setCashBountyPercent(float percent) override { cashBounty = percent; }
    float cashBounty = 0.0f;
    int32_t academySpecialPowersUsed = 0;
    bool isPreorder() const override { return preorder; }
    void addMoneyEarned(uint32_t amount) override { moneyEarned += amount; }
    int32_t radars = 0;
    int32_t disableProofRadars = 0;
    int32_t grantAttempts = 0;
    std::set<ScienceType> grantableSciences;
    std::vector<CostChange> costChanges;
    std::vector<ObjectID> supplyCenters;
    std::vector<ObjectID> supplyWarehouses;
    int32_t academyUpgradesGranted = 0;
    int32_t minesCleared = 0;
    bool preorder = false;
    uint32_t moneyEarned = 0;
    // Salvage crates counted, and the frame a sabotage cut the power until (0: never).
    void addAcademySalvageCollected() override { ++salvageCollected; }
    void sabotagePowerUntil(uint32_t frame) override { powerSabotagedUntil = frame; }
    int32_t salvageCollected = 0;
    uint32_t powerSabotagedUntil = 0;

    // Production: build switches, money taken and refunded (each amount in order), upgrade records
    // by status, money spent and the units the player was told of.
    bool allowsBuildingOf(const ThingTemplate* thing) const override
    {
        static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
        return thing != nullptr && (thing->isKindOf(structure) ? canBuildBase : canBuildUnits);
    }
    uint32_t withdrawMoney(uint32_t amount, bool) override
    {
        const uint32_t taken = std::min(amount, money);
        money -= taken;
        withdrawals.push_back(taken);
        return taken;
    }
    void depositMoney(uint32_t amount, bool) override
    {
        money += amount;
        deposits.push_back(amount);
    }
    bool hasUpgradeComplete(const UpgradeTemplate* upgrade) const override
    {
        return upgrade != nullptr && completedUpgrades.containsAll(upgrade->getUpgradeMask());
    }
    bool hasUpgradeInProduction(const UpgradeTemplate* upgrade) const override
    {
        return upgradesInProduction.count(upgrade) != 0;
    }
    void removeUpgrade(const UpgradeTemplate* upgrade) override { upgradesInProduction.erase(upgrade); }
    void addMoneySpent(uint32_t amount) override { moneySpent += amount; }
    void onUnitProduced(Object*, Object& unit) override { producedUnits.push_back(unit.getID()); }
    bool canBuildUnits = true;
    bool canBuildBase = true;
    std::vector<uint32_t> withdrawals;
    std::vector<uint32_t> deposits;
    std::set<const UpgradeTemplate*> upgradesInProduction;
    uint32_t moneySpent = 0;
    std::vector<ObjectID> producedUnits;
};

class FakePlayerList : public PlayerList {
public:
    static constexpr int32_t PLAYER_COUNT = 16;

    FakePlayerList();

    int32_t getPlayerCount() const override { return PLAYER_COUNT; }
    Player* getNthPlayer(int32_t index) const override;
    Player* getLocalPlayer() const override { return getNthPlayer(localIndex); }
    Player* getNeutralPlayer() const override { return getNthPlayer(neutralIndex); }

    FakePlayer& player(int32_t index) { return *players[static_cast<std::size_t>(index)]; }
    // Player a's relationship to player b (both directions are set separately).
    void setRelation(int32_t a, int32_t b, Relationship relation)
    {
        relations[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = relation;
    }

    std::array<std::unique_ptr<FakePlayer>, PLAYER_COUNT> players;
    std::array<std::array<Relationship, PLAYER_COUNT>, PLAYER_COUNT> relations{};
    int32_t localIndex = 1;
    int32_t neutralIndex = 0;
};

// The default teams of the fake players by id (player index + 1).
class FakeTeamFactory : public TeamFactory {
public:
    explicit FakeTeamFactory(FakePlayerList& players) : m_players(&players) {}
    Team* findTeamByID(uint32_t id) const override;

private:
    FakePlayerList* m_players;
};

// --- Partition, terrain, AI, scripts ---

class RecordingPartitionData : public PartitionData {
public:
    void makeDirty(bool) override;
    int32_t getShroudedStatus(int32_t playerIndex) override
    {
        return shroudedStatus[static_cast<std::size_t>(playerIndex)];
    }
    int dirtyCount = 0;
    std::array<int32_t, 16> shroudedStatus{}; // 0: shroud off
};

// The partition of the tests: every registered object in one list, found by scanning it; the
// four distance modes of the partition; footprints overlap when their bounding circles do. Area
// calls (look, shroud, value, threat) are recorded as text.
class RecordingPartition : public PartitionManager {
public:
    void addObject(Object& object) override;
    void update() override { logicCalls().push_back("partition"); }
    void reset() override { logicCalls().push_back("partition reset"); }
    void removeObject(Object& object) override;

    float distanceBetweenObjects(const Object& a, const Object& b, DistanceCalculationType mode,
                                 Coord3D* delta) const override;
    float distanceFromPositionToObject(const Coord3D& position, const Object& a, const Object& b,
                                       DistanceCalculationType mode, Coord3D* delta) const override;
    float distanceObjectToPosition(const Object& object, const Coord3D& position, DistanceCalculationType mode,
                                   Coord3D* delta) const override;
    SimpleObjectIterator* iterateObjectsNearPosition(const Coord3D& position, float within,
                                                     DistanceCalculationType mode, PartitionFilter* const* filters,
                                                     IterOrderType order) override;
    // The nearest of the objects iterateObjectsNearPosition would find (the first registered on a tie).
    Object* closestObjectToPosition(const Coord3D& position, float radius, DistanceCalculationType mode,
                                    PartitionFilter* const* filters, float* distance, Coord3D* offset) override;
    // The terrain's ground height, or `structureTop` where that answers more.
    float groundOrStructureHeightAt(float x, float y) override;
    std::function<float(float, float)> structureTop;
    // The ground heights sampled every unit along the line where it lies inside the terrain's
    // active boundary; false when no sample does.
    bool terrainExtremesAlongLine(const Coord3D& from, const Coord3D& to, float* lowest, float* highest, Coord2D*,
                                  Coord2D*) override;
    SimpleObjectIterator* iteratePotentialCollisions(const Coord3D& position, const GeometryInfo& geometry,
                                                     float) override;

    void revealAreaForPlayerMask(float x, float y, float r, uint16_t mask) override { area("look", x, y, r, 0, mask); }
    void undoRevealAreaForPlayerMask(float x, float y, float r, uint16_t mask) override
    {
        area("unlook", x, y, r, 0, mask);
    }
    void queueUndoReveal(float x, float y, float r, uint16_t mask) override { area("unlook", x, y, r, 0, mask); }
    void shroudAreaForPlayerMask(float x, float y, float r, uint16_t mask) override
    {
        area("shroud", x, y, r, 0, mask);
    }
    void undoShroudAreaForPlayerMask(float x, float y, float r, uint16_t mask) override
    {
        area("unshroud", x, y, r, 0, mask);
    }
    void addValue(float x, float y, float r, uint32_t value, uint16_t mask) override
    {
        area("value+", x, y, r, value, mask);
    }
    void removeValue(float x, float y, float r, uint32_t value, uint16_t mask) override
    {
        area("value-", x, y, r, value, mask);
    }
    void addThreat(float x, float y, float r, uint32_t value, uint16_t mask) override
    {
        area("threat+", x, y, r, value, mask);
    }
    void removeThreat(float x, float y, float r, uint32_t value, uint16_t mask) override
    {
        area("threat-", x, y, r, value, mask);
    }

    // Terrain line of sight: the ends of every question, answered by `lineOfSightClear`.
    bool isClearLineOfSight(const Object*, const Coord3D& positionA, const Object*,
                            const Coord3D& positionB) const override;
    mutable std::vector<std::pair<Coord3D, Coord3D>> lineOfSightAsked;
    bool lineOfSightClear = true;
    // Free-spot searches: each is recorded and answered by `clearSpot` (unset: no spot is found).
    bool findClearPositionInRings(const Coord3D* centre, const SpotSearchOptions* options, Coord3D* result) override
    {
        spotSearches.push_back(*options);
        return clearSpot ? clearSpot(*centre, *options, *result) : false;
    }
    std::vector<SpotSearchOptions> spotSearches;
    std::function<bool(const Coord3D&, const SpotSearchOptions&, Coord3D&)> clearSpot;
    // Players who explored the whole map, in order.
    void exploreAllCellsForPlayer(int32_t playerIndex) override { exploredBy.push_back(playerIndex); }
    std::vector<int32_t> exploredBy;
    std::vector<ObjectID> added;
    std::vector<ObjectID> removed;
    std::vector<Object*> objects; // in the partition, in order of adding
    // By object: a loaded object changes its id, so the id it was added under may be handed out again.
    std::map<const Object*, std::unique_ptr<RecordingPartitionData>> records;
    std::vector<std::string> areaCalls; // "look x y radius value mask"

    // Object queries: the other objects within `within` of `object` that pass the filters, by the
    // same distances as above.
    SimpleObjectIterator* iterateObjectsNearObject(const Object& object, float within, DistanceCalculationType mode,
                                                   PartitionFilter* const* filters, IterOrderType order) override;
    Object* closestObjectToObject(const Object& object, float within, DistanceCalculationType mode,
                                  PartitionFilter* const* filters, float* distance, Coord3D* offset) override;

private:
    static bool passes(PartitionFilter* const* filters, const Object& object);
    static float radius(const Object& object, DistanceCalculationType mode);
    void area(const char* kind, float x, float y, float r, uint32_t value, uint16_t mask);
};

// Flat ground (or the pluggable height function) on every layer, one water level, a settable
// active boundary; answers both the things' terrain queries and the terrain logic's.
class FlatTerrain : public ThingTerrainInterface, public TerrainLogic {
public:
    float getGroundHeight(float x, float y) const override { return height ? height(x, y) : 0.0f; }
    // Layers other than the ground (1) stand `layerRise` above it.
    float getLayerHeight(float x, float y, int32_t layer) const override
    {
        return getGroundHeight(x, y) + (layer == 1 ? 0.0f : layerRise);
    }
    // The map's extent, when a test gives one.
    void getExtent(Region3D& region) const override
    {
        if (extent)
            region = *extent;
    }
    std::optional<Region3D> extent;
    // The rectangle of all map boundaries, when a test gives one.
    void getLargestExtent(Region3D& region) const override
    {
        if (largestExtent)
            region = *largestExtent;
    }
    std::optional<Region3D> largestExtent;
    // The extent with the border area; the map's extent when a test gives none.
    void getMaximumPathfindExtent(Region3D& region) const override
    {
        if (pathfindExtent)
            region = *pathfindExtent;
        else if (extent)
            region = *extent;
    }
    std::optional<Region3D> pathfindExtent;
    // The terrain type under (x, y), when a test gives one.
    const TerrainType* getTerrainTypeAt(float x, float y) const override
    {
        return terrainType ? terrainType(x, y) : nullptr;
    }
    std::function<const TerrainType*(float, float)> terrainType;
    bool isUnderwater(float x, float y, float* waterZ) const override { return isUnderwater(x, y, waterZ, nullptr); }
    bool isUnderwater(float x, float y, float* waterZ, float* groundZ) const override;
    int32_t chooseLayerAtDestination(const Coord3D&, bool) const override { return destinationLayer; }
    int32_t destinationLayer = 1;
    Region2D getActiveBoundary() const override { return boundary; }
    // The points of `bridgeAttackPoints` for its objects, else the object's position twice.
    void getBridgeAttackPoints(const Object& bridge, Coord3D& first, Coord3D& second) const override;
    std::map<ObjectID, std::pair<Coord3D, Coord3D>> bridgeAttackPoints;
    // Samples the ground every unit along the line.
    bool isClearLineOfSight(const Coord3D& from, const Coord3D& to) const override;
    const std::vector<const PolygonTrigger*>& getPolygonTriggers() const override { return triggers; }
    std::vector<const PolygonTrigger*> triggers;
    void update() override;
    void reset() override;
    using TerrainLogic::alignOnTerrain;
    Matrix3D alignOnTerrain(float angle, const Coord3D& position, bool stickToGround) const override;

    std::function<float(float, float)> height;
    float waterLevel = -1.0e9f;
    float layerRise = 0.0f;
    Region2D boundary{{0.0f, 0.0f}, {1000.0f, 1000.0f}};
};

// A trigger area of whole cells x0..x1 by y0..y1 (bounds included), for the harness terrain's
// `triggers`.
class RectangleTrigger : public PolygonTrigger {
public:
    RectangleTrigger(int32_t x0, int32_t y0, int32_t x1, int32_t y1) : x0(x0), y0(y0), x1(x1), y1(y1) {}
    bool pointInTrigger(int32_t x, int32_t y) const override { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    int32_t x0, y0, x1, y1;
};

class RecordingPathfinder : public Pathfinder {
public:
    void addWallPiece(Object& object) override;
    void removeWallPiece(Object& object) override;
    void updateObjectCells(Object& object, const Coord3D&) override;
    void removeObjectCells(Object& object) override;
    void updateObstacleForObject(Object& object, bool add) override;
    // Every cell is usable except those listed (cell = floor(position / 10) on any layer).
    bool isCellUsableForSurfaces(int32_t, const Locomotor&, const Coord3D& position) override;
    std::set<std::pair<int32_t, int32_t>> unusableCells;
    // With `answersCells`, every ground cell is clear unless `cellTypes` gives its type; without,
    // there are no cells.
    PathfindCell* cellAt(int32_t layer, int32_t x, int32_t y) override
    {
        if (!answersCells || layer != 1)
            return nullptr;
        const auto found = cellTypes.find({x, y});
        cell.setType(found != cellTypes.end() ? found->second : CELL_CLEAR);
        return &cell;
    }
    bool answersCells = false;
    std::map<std::pair<int32_t, int32_t>, PathfindCellType> cellTypes;
    PathfindCell cell;
    // The reachability answer for locomotor sets (rally points).
    bool isGoalReachable(const LocomotorSet&, const Coord3D&, const Coord3D&) override { return goalsReachable; }
    using Pathfinder::isGoalReachable;
    bool goalsReachable = true;
    // Moves the point by `attackPositionShift`.
    bool adjustToAttackPosition(const Object& object, const Object*, const Coord3D&, const Weapon&,
                                Coord3D& point) override;
    Coord3D attackPositionShift{0.0f, 0.0f, 0.0f};
    std::vector<std::string> calls;
};

class FakeAI : public AI {
public:
    // Obstacles do not block attacks unless a test says so.
    FakeAI() { data.attackUsesLineOfSight = false; }

    const AIData& getAiData() const override { return data; }
    Pathfinder* getPathfinder() override { return installedPathfinder != nullptr ? installedPathfinder : &pathfinder; }
    void update() override;
    void reset() override;
    void writeStatistics(uint32_t frame) override;
    AIData data;
    RecordingPathfinder pathfinder;
    // A pathfinder answered instead of the recording one (a test's own grid).
    Pathfinder* installedPathfinder = nullptr;
};

class RecordingScriptEngine : public ScriptEngine {
public:
    void markObjectsChanged() override { ++changeCount; }
    void notifyOfObjectDestruction(Object& object) override;
    bool getObjectsShouldReceiveDifficultyBonus() const override { return difficultyBonus; }
    Breeze getBreeze() const override { return breeze; }
    void update() override;
    void reset() override;
    bool isHeldByDebugWindow() const override { return heldByDebugWindow; }
    bool isTimeFrozen() const override { return timeFrozen; }
    bool holdsTimeForCameraMove() const override { return cameraHoldsTime; }
    void continueFromDebugWindow() override;
    void appendDebugMessage(const char* text) override { debugMessages.push_back(text); }
    const AttackPriorityInfo* getDefaultAttackPrioritySet() const override { return defaultPrioritySet; }
    // What teams run: scripts found by name (not owned), subroutine calls with the team's id,
    // evaluations by script name (answering `conditionsHold`) and executed action lists.
    Script* findScript(const AsciiString& name) override
    {
        const auto found = scriptsByName.find(name.str());
        return found != scriptsByName.end() ? found->second : nullptr;
    }
    void callSubroutine(const AsciiString& name, Team* team) override
    {
        subroutineCalls.push_back(std::string(name.str()) + "@" +
                                  std::to_string(team != nullptr ? team->getTeamID() : 0));
    }
    bool evaluateConditions(Script& script, Team*, Player*) override
    {
        evaluatedScripts.push_back(script.name.str());
        return conditionsHold;
    }
    void executeActions(ScriptAction* actions, Team* team) override
    {
        executedActions.push_back({actions, team != nullptr ? team->getTeamID() : 0});
    }
    // Completed special powers: player index and creator id.
    void notifyOfTriggeredSpecialPower(int32_t playerIndex, const AsciiString& powerName, ObjectID object) override
    {
        triggeredSpecialPowers.push_back(std::string(powerName.str()) + " " + std::to_string(playerIndex) + " " +
                                         std::to_string(object));
    }
    std::vector<std::string> triggeredSpecialPowers;
    void recordCompletedSpecialPower(int32_t playerIndex, const SpecialPowerTemplate*, ObjectID creator) override
    {
        completedSpecialPowers.push_back({playerIndex, creator});
    }
    void recordScienceGained(int32_t playerIndex, ScienceType science) override
    {
        sciencesGained.push_back({playerIndex, science});
    }
    std::vector<std::pair<int32_t, ObjectID>> completedSpecialPowers;
    std::vector<std::pair<int32_t, ScienceType>> sciencesGained;
    std::map<std::string, Script*> scriptsByName;
    std::vector<std::string> subroutineCalls;
    std::vector<std::string> evaluatedScripts;
    bool conditionsHold = false;
    std::vector<std::pair<ScriptAction*, uint32_t>> executedActions;
    const AttackPriorityInfo* defaultPrioritySet = nullptr;
    std::vector<std::string> debugMessages;
    bool heldByDebugWindow = false;
    bool timeFrozen = false;
    bool cameraHoldsTime = false;
    int changeCount = 0;
    std::vector<const Object*> destroyed;     // the object's id is already 0 here
    std::function<void(Object&)> onDestroyed; // called from the object's destructor
    bool difficultyBonus = false;
    Breeze breeze; // what getBreeze answers
};

// --- Client ---

// What a drawable of the recording client was told.
struct RecordingDrawable {
    DrawableID id = INVALID_DRAWABLE_ID;
    const ThingTemplate* thing = nullptr;
    ObjectID object = INVALID_ID;
    std::vector<DrawableRequest> requests;
    int flashes = 0;
    std::vector<std::optional<RGBColor>> flashColours; // none: the drawable's own colour
    std::vector<std::string> subObjects;               // "show NAME" / "hide NAME" in the order asked
    std::vector<int32_t> terrainDecals;                // every terrain decal type set
    // The other looks in the order asked: "supply BOXES FULL", "colour COLOUR", "pulse KIND",
    // "sparks COUNT", "fade in|out FRAMES", "hide with CONTAINER", "hand over FROM>TO".
    std::vector<std::string> looks;
    std::vector<DebrisDrawSettings> debris;
    // What scripts asked of it: "flash RRGGBB COUNT", "emoticon NAME FRAMES", "ambient on|off".
    std::vector<std::string> scriptLooks;
};

class RecordingClient : public LogicToClientTarget, public ThingClientInterface, public TacticalViewTarget {
public:
    // --- ThingClientInterface ---
    Drawable* createDrawable(const ThingTemplate* thing, uint32_t) override;
    void destroyDrawable(Drawable* drawable) override;

    RecordingDrawable* find(DrawableID id) const;
    static RecordingDrawable* fromHandle(Drawable* drawable) { return reinterpret_cast<RecordingDrawable*>(drawable); }
    static Drawable* toHandle(RecordingDrawable* drawable) { return reinterpret_cast<Drawable*>(drawable); }

    // --- LogicToClientTarget ---
    DrawableID drawableId(const Drawable& drawable) const override
    {
        return reinterpret_cast<const RecordingDrawable*>(&drawable)->id;
    }
    Drawable* findDrawable(DrawableID id) const override;
    Drawable* findDrawableOfObject(ObjectID id) const override;
    ObjectID objectId(const Object& object) const override { return object.getID(); }
    Object* findObject(ObjectID id) const override;
    bool tacticalViewExists() const override { return hasTacticalView; }
    bool hasTacticalView = false;
    bool inGameUIExists() const override { return hasInGameUI; }
    ShroudTarget* displayShroud() override { return nullptr; }
    ShroudTarget* radarShroud() override { return nullptr; }
    void replayCamera(const Coord3D&, float, float, float, int32_t, const ICoord2D&) override {}
    void flashDrawableAsSelected(Drawable& drawable, const RGBColor* colour) override;
    void showEmoticon(Drawable& drawable, const AsciiString& name, int32_t frames, uint32_t) override
    {
        fromHandle(&drawable)->scriptLooks.push_back(std::string("emoticon ") + name.str() + " " +
                                                     std::to_string(frames));
    }
    void evaSetShouldPlay(int32_t announcerEvent) override { announcements.push_back(announcerEvent); }
    void evaSetEnabled(bool) override {}
    void controlBarMarkUIDirty() override { ++controlBarDirty; }
    // The interface's selection: `selected`, first selected object first.
    bool controlBarShowsObject(ObjectID object, ObjectID container) const override
    {
        return !selected.empty() && (selected.front() == object || (selected.size() == 1 && container != INVALID_ID &&
                                                                    selected.front() == container));
    }
    std::vector<ObjectID> selected;
    void controlBarSwitchToPlayerTemplate(const AsciiString& name) override
    {
        interfaceCalls.push_back(std::string("controlBarLook ") + name.str());
    }
    // "gun place|face|firing|still|remove <building> <slot>".
    void garrisonGun(const GarrisonGunRequest& request) override
    {
        static const char* const kinds[] = {"place", "face", "firing", "remove"};
        const char* kind =
            request.kind == GarrisonGunRequest::FIRING && !request.firing ? "still" : kinds[request.kind];
        interfaceCalls.push_back(std::string("gun ") + kind + " " + std::to_string(request.building) + " " +
                                 std::to_string(request.slot));
    }
    void uiMessage(const UnicodeString& text, uint32_t) override { uiMessages.push_back(text); }
    void uiMilitarySubtitle(const AsciiString& label, int32_t ms, uint32_t) override
    {
        subtitles.push_back(std::string(label.str()) + " " + std::to_string(ms));
    }
    void uiFloatingText(const UnicodeString& text, const Coord3D&, Color, uint32_t) override
    {
        floatingTexts.push_back(text);
    }
    std::vector<UnicodeString> floatingTexts;
    void uiAddWorldAnimation(const Anim2DTemplate* animation, const Coord3D& position, int32_t options, float duration,
                             float rise, uint32_t) override;
    // The animations of `knownAnimations` stand for themselves: the handle is the name kept there.
    const Anim2DTemplate* findAnim2DTemplate(const AsciiString& name) const override;
    void uiAddNamedTimer(const AsciiString&, const UnicodeString&, bool) override {}
    void uiRemoveNamedTimer(const AsciiString&) override {}
    void uiShowNamedTimerDisplay(bool) override {}
    // The public timers shown: "add"/"remove", the player's index and the object's id.
    void uiAddSuperweapon(int32_t player, const AsciiString&, ObjectID object, const SpecialPowerTemplate*) override
    {
        superweaponCalls.push_back("add " + std::to_string(player) + " " + std::to_string(object));
    }
    void uiRemoveSuperweapon(int32_t player, const AsciiString&, ObjectID object, const SpecialPowerTemplate*) override
    {
        superweaponCalls.push_back("remove " + std::to_string(player) + " " + std::to_string(object));
    }
    std::vector<std::string> superweaponCalls;
    void uiSetSuperweaponDisplayEnabledByScript(bool) override {}
    void uiSetObjectSuperweaponHiddenByScript(ObjectID, bool) override {}
    // The build assistant's looks: "highlight <id> <border>", "props", "deselect <id>".
    void terrainHighlightFoundation(ObjectID object, float border) override
    {
        buildLooks.push_back("highlight " + std::to_string(object) + " " + std::to_string(static_cast<int>(border)));
    }
    void terrainRemovePropsInFootprint(const ThingTemplate*, const Coord3D&, float) override
    {
        buildLooks.push_back("props");
    }
    void uiDeselectObject(ObjectID object) override { buildLooks.push_back("deselect " + std::to_string(object)); }
    std::vector<std::string> buildLooks;
    void uiAddIdleWorker(Object& object) override
    {
        idleWorkerCalls.push_back("add " + std::to_string(object.getID()));
    }
    void uiRemoveIdleWorker(ObjectID object, int32_t playerIndex) override
    {
        idleWorkerCalls.push_back("remove " + std::to_string(object) + " " + std::to_string(playerIndex));
    }
    std::vector<std::string> idleWorkerCalls;
    void uiSetDisplayedMaxWarning(bool) override {}
    void uiObjectChangedPlayer(ObjectID object, int32_t oldIndex, int32_t newIndex) override;
    void playFXListAtObject(const FXList* fx, ObjectID object, ObjectID second) override;
    void playFXListAtPosition(const FXList* fx, const Coord3D& position) override
    {
        positionEffects.emplace_back(fx, position);
    }
    void placeScorchMark(const Coord3D& position, float size, int32_t) override
    {
        scorchMarks.emplace_back(position, size);
    }
    std::vector<std::pair<Coord3D, float>> scorchMarks;
    void drawableFireWeapon(Drawable& drawable, const WeaponFireEffect& effect) override;
    void setupLaserBeam(const LaserBeamRequest& beam) override;
    void radarTryUnderAttackEvent(ObjectID object) override;
    void radarTryEvent(int32_t kind, const Coord3D& position) override;
    void radarAddEvent(int32_t kind, const Coord3D& position, float seconds) override
    {
        radarAddedEvents.push_back({kind, position, seconds});
    }
    void radarQueueTerrainRefresh() override { ++radarTerrainRefreshes; }
    int radarTerrainRefreshes = 0;
    void radarReportInfiltration(ObjectID object) override { radarInfiltrations.push_back(object); }
    std::vector<ObjectID> radarInfiltrations;
    struct AddedRadarEvent {
        int32_t kind;
        Coord3D position;
        float seconds;
    };
    std::vector<AddedRadarEvent> radarAddedEvents;
    void radarUntrackObject(ObjectID object) override;
    void radarForceOn() override;
    void refreshFakeStructureDecals() override;
    void populateDiplomacyPlayerList() override;
    void setInGameChatType(int32_t recipients) override;
    // The match-end interface calls in order.
    std::vector<std::string> interfaceCalls;
    void noteRequest(std::string request)
    {
        interfaceRequests.push_back(std::move(request));
        interfaceRequestThreads.push_back(std::this_thread::get_id());
    }
    // The selection, beacon, popup, pause and window requests in order, with the thread each ran
    // on: "select ID", "deselect ID", "deselect all", "hide beacon ID", "caption ID TEXT", "clear
    // popup", "pause", "resume", "close windows", "loading background LAYOUT", "message box TITLE
    // TEXT"; and every client frame set.
    void uiSelectDrawableOf(ObjectID object) override { noteRequest("select " + std::to_string(object)); }
    void uiDeselectDrawableOf(ObjectID object) override { noteRequest("deselect " + std::to_string(object)); }
    void uiDeselectAllDrawables() override { noteRequest("deselect all"); }
    void uiHideBeacon(ObjectID beacon) override { noteRequest("hide beacon " + std::to_string(beacon)); }
    void uiSetBeaconCaption(ObjectID beacon, const UnicodeString& text) override
    {
        AsciiString caption;
        caption.setFromUnicode(text);
        noteRequest("caption " + std::to_string(beacon) + " " + caption.str());
    }
    void uiClearPopupMessage() override { noteRequest("clear popup"); }
    void uiSetGamePaused(bool paused) override { noteRequest(paused ? "pause" : "resume"); }
    void uiCloseGameWindows() override { noteRequest("close windows"); }
    void uiShowLoadingBackground(const AsciiString& layout) override
    {
        noteRequest(std::string("loading background ") + layout.str());
    }
    void uiMessageBoxOk(const AsciiString& title, const AsciiString& text, const std::string& detail) override
    {
        noteRequest(std::string("message box ") + title.str() + " " + text.str() +
                    (detail.empty() ? "" : ": " + detail));
    }
    void setClientFrame(uint32_t frame) override { clientFrames.push_back(frame); }
    // Scripts' requests, noted the same way: "load window FILE" (the window answered is a token
    // naming the file), "destroy window FILE", "disable input", "enable input", "fps limit N",
    // "infantry lighting X"; view requests are kept whole (and noted as "view KIND").
    GameWindow* uiLoadWindowFile(const AsciiString& file) override
    {
        noteRequest(std::string("load window ") + file.str());
        loadedWindows.emplace_back(file.str());
        return reinterpret_cast<GameWindow*>(loadedWindows.size());
    }
    void uiDestroyWindow(GameWindow* window) override
    {
        const auto index = reinterpret_cast<std::size_t>(window);
        noteRequest("destroy window " +
                    (index >= 1 && index <= loadedWindows.size() ? loadedWindows[index - 1] : std::string("?")));
    }
    void uiDisableInput() override { noteRequest("disable input"); }
    void uiEnableInput() override { noteRequest("enable input"); }
    void setFramesPerSecondLimit(int32_t limit) override { noteRequest("fps limit " + std::to_string(limit)); }
    void setInfantryLightingOverride(float value) override
    {
        noteRequest("infantry lighting " + std::to_string(value));
    }
    void viewRequest(const ViewRequest& request) override
    {
        noteRequest("view " + std::to_string(static_cast<int>(request.kind)));
        viewRequests.push_back(request);
    }
    // --- Scripts' view and screen requests, noted as "NAME ARGS" (numbers as %g, positions as
    // three numbers) in the same list. The view answers its filters as set here: a refused filter
    // or mode leaves the filter in force unchanged.
    // `view` (when set) stands for the tactical view instead of this recording.
    TacticalViewTarget* tacticalView() override { return !hasTacticalView ? nullptr : view != nullptr ? view : this; }
    TacticalViewTarget* view = nullptr;
    std::vector<Coord3D> selectedDrawablePositions() const override { return selectedPositions; }
    std::vector<Coord3D> selectedPositions;
    static std::string numbers(std::initializer_list<double> values)
    {
        std::string text;
        for (double value : values) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, " %g", value);
            text += buffer;
        }
        return text;
    }
    void note(const char* name, std::initializer_list<double> values) { noteRequest(name + numbers(values)); }
    void moveCameraTo(const Coord3D& at, int32_t ms, int32_t shutter, bool orient, float in, float out) override
    {
        note("moveCameraTo", {at.x, at.y, at.z, double(ms), double(shutter), double(orient), in, out});
    }
    void moveCameraAlongWaypointPath(const Waypoint* first, int32_t ms, int32_t shutter, bool orient, float in,
                                     float out) override
    {
        noteRequest(std::string("moveCameraAlongWaypointPath ") + first->getName().str() +
                    numbers({double(ms), double(shutter), double(orient), in, out}));
    }
    void resetCamera(const Coord3D& at, int32_t ms, float in, float out) override
    {
        note("resetCamera", {at.x, at.y, at.z, double(ms), in, out});
    }
    void rotateCamera(float turns, int32_t ms, float in, float out) override
    {
        note("rotateCamera", {turns, double(ms), in, out});
    }
    void rotateCameraTowardObject(ObjectID object, int32_t ms, int32_t hold, float in, float out) override
    {
        note("rotateCameraTowardObject", {double(object), double(ms), double(hold), in, out});
    }
    void rotateCameraTowardPosition(const Coord3D& at, int32_t ms, float in, float out, bool reverse) override
    {
        note("rotateCameraTowardPosition", {at.x, at.y, at.z, double(ms), in, out, double(reverse)});
    }
    void zoomCamera(float zoom, int32_t ms, float in, float out) override
    {
        note("zoomCamera", {zoom, double(ms), in, out});
    }
    void pitchCamera(float pitch, int32_t ms, float in, float out) override
    {
        note("pitchCamera", {pitch, double(ms), in, out});
    }
    void cameraModLookToward(const Coord3D& at) override { note("cameraModLookToward", {at.x, at.y, at.z}); }
    void cameraModFinalLookToward(const Coord3D& at) override { note("cameraModFinalLookToward", {at.x, at.y, at.z}); }
    void cameraModFinalMoveTo(const Coord3D& at) override { note("cameraModFinalMoveTo", {at.x, at.y, at.z}); }
    void cameraModFinalZoom(float zoom, float in, float out) override { note("cameraModFinalZoom", {zoom, in, out}); }
    void cameraModFinalPitch(float pitch, float in, float out) override
    {
        note("cameraModFinalPitch", {pitch, in, out});
    }
    void setDefaultView(float pitch, float angle, float height) override
    {
        note("setDefaultView", {pitch, angle, height});
    }
    void setCameraLock(ObjectID object) override { note("setCameraLock", {double(object)}); }
    void snapToCameraLock() override { note("snapToCameraLock", {}); }
    void setSnapMode(int32_t mode, float play) override { note("setSnapMode", {double(mode), play}); }
    Coord3D position() const override { return viewPosition; }
    Coord3D viewPosition{};
    void shakeAt(const Coord3D& at, int32_t intensity) override
    {
        note("shakeAt", {at.x, at.y, at.z, double(intensity)});
    }
    void lookAt(const Coord3D& at) override { note("lookAt", {at.x, at.y, at.z}); }
    void scrollBy(float dx, float dy) override { note("scrollBy", {dx, dy}); }
    int32_t viewFilter() const override { return filterInForce; }
    bool setViewFilter(int32_t filter) override
    {
        note("setViewFilter", {double(filter)});
        const bool accepted = filter != 2 || acceptsMotionBlur;
        if (accepted)
            filterInForce = filter;
        return accepted;
    }
    bool setViewFilterMode(int32_t mode) override
    {
        note("setViewFilterMode", {double(mode)});
        return acceptsFilterModes;
    }
    void setViewFilterPos(const Coord3D& at) override { note("setViewFilterPos", {at.x, at.y, at.z}); }
    void setFadeParameters(int32_t frames, int32_t direction) override
    {
        note("setFadeParameters", {double(frames), double(direction)});
    }
    void setGuardBandBias(float width, float height) override { note("setGuardBandBias", {width, height}); }
    void cameraDisableSlaveMode() override { note("cameraDisableSlaveMode", {}); }
    int32_t filterInForce = 0;
    bool acceptsMotionBlur = true;
    bool acceptsFilterModes = true;
    // The rest of the scripts' screen requests.
    void uiShowCommandBar(bool shown) override { noteRequest(shown ? "show command bar" : "hide command bar"); }
    void displayEnableLetterBox(bool on) override { noteRequest(on ? "letterbox on" : "letterbox off"); }
    void displayCinematicText(const UnicodeString& text, const AsciiString& font, int32_t size, bool bold,
                              int32_t frames) override
    {
        AsciiString plain;
        plain.setFromUnicode(text);
        noteRequest(std::string("cinematic ") + plain.str() + " font " + font.str() + " " + std::to_string(size) +
                    (bold ? " bold " : " plain ") + std::to_string(frames));
    }
    void uiShowPopupMessage(const AsciiString& label, int32_t x, int32_t y, int32_t width, bool pause) override
    {
        noteRequest(std::string("popup ") + label.str() +
                    numbers({double(x), double(y), double(width), double(pause)}));
    }
    void controlBarFlashButton(const AsciiString& button, int32_t count) override
    {
        noteRequest(std::string("flash button ") + button.str() + " " + std::to_string(count));
    }
    void terrainOversize(int32_t steps) override { noteRequest("oversize " + std::to_string(steps)); }
    void setWeatherVisible(bool visible) override { noteRequest(visible ? "weather on" : "weather off"); }
    void drawableFlash(Drawable& drawable, Color colour, int32_t count) override
    {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "flash %06X %d", static_cast<unsigned>(colour), count);
        fromHandle(&drawable)->scriptLooks.push_back(buffer);
    }
    void radarSetHiddenByScript(bool hidden) override { noteRequest(hidden ? "radar hidden" : "radar shown"); }
    void radarSetForcedByScript(bool forced) override { noteRequest(forced ? "radar forced" : "radar normal"); }
    void displayPlayMovie(const AsciiString& movie) override { noteRequest(std::string("movie ") + movie.str()); }
    void uiPlayMovieInRadar(const AsciiString& movie) override
    {
        noteRequest(std::string("radar movie ") + movie.str());
    }
    void drawableSetAmbientSoundEnabled(Drawable& drawable, bool enabled) override
    {
        fromHandle(&drawable)->scriptLooks.push_back(enabled ? "ambient on" : "ambient off");
    }
    void drawableSetAmbientSoundEnabledByScript(Drawable& drawable, bool enabled) override
    {
        fromHandle(&drawable)->scriptLooks.push_back(enabled ? "script ambient on" : "script ambient off");
    }
    std::vector<std::string> subtitles; // "LABEL MILLISECONDS"
    std::vector<std::string> loadedWindows;
    std::vector<ViewRequest> viewRequests;
    std::vector<std::string> interfaceRequests;
    std::vector<std::thread::id> interfaceRequestThreads;
    std::vector<uint32_t> clientFrames;
    // What the logic reads of the client.
    bool moviePlaying() const override { return playingMovie; }
    bool radarSoundsSilenced() const override { return silencedRadarSounds; }
    int32_t observedPlayerIndex() const override { return observedPlayer; }
    bool playingMovie = false;
    bool silencedRadarSounds = false;
    int32_t observedPlayer = -1;
    void drawableRequest(Drawable& drawable, const DrawableRequest& request) override;
    void drawableShowSubObjects(Drawable& drawable, const std::vector<AsciiString>& show,
                                const std::vector<AsciiString>& hide) override;
    void drawableSetTerrainDecal(Drawable& drawable, int32_t decalType) override
    {
        fromHandle(&drawable)->terrainDecals.push_back(decalType);
    }
    void drawableNotifySupplyLevel(Drawable& drawable, int32_t boxes, int32_t full) override
    {
        fromHandle(&drawable)->looks.push_back("supply " + std::to_string(boxes) + " " + std::to_string(full));
    }
    void drawableSetModelColour(Drawable& drawable, Color colour) override
    {
        fromHandle(&drawable)->looks.push_back("colour " + std::to_string(colour));
    }
    void drawableShowEMPPulseLook(Drawable& drawable, const EMPPulseLook& look) override
    {
        fromHandle(&drawable)->looks.push_back("pulse " + std::to_string(look.kind));
    }
    void drawableAddEMPSparks(Drawable& drawable, const EMPSparks& sparks) override
    {
        fromHandle(&drawable)->looks.push_back("sparks " + std::to_string(sparks.count));
    }
    void drawableSetDebrisLook(Drawable& drawable, const DebrisDrawSettings& settings) override
    {
        fromHandle(&drawable)->debris.push_back(settings);
    }
    void drawableFade(Drawable& drawable, bool fadeIn, uint32_t frames) override
    {
        fromHandle(&drawable)->looks.push_back(std::string(fadeIn ? "fade in " : "fade out ") + std::to_string(frames));
    }
    void drawableHideWithContainer(Drawable& drawable, ObjectID container) override
    {
        fromHandle(&drawable)->looks.push_back("hide with " + std::to_string(container));
    }
    void drawableHandOverSelection(Drawable& from, ObjectID fromId, ObjectID to, bool) override
    {
        fromHandle(&from)->looks.push_back("hand over " + std::to_string(fromId) + ">" + std::to_string(to));
    }

    std::map<DrawableID, std::unique_ptr<RecordingDrawable>> drawables;
    std::vector<DrawableID> destroyed;
    std::vector<std::string> playerChanges; // "object:old>new"
    std::vector<UnicodeString> uiMessages;
    bool hasInGameUI = false;
    int controlBarDirty = 0;
    // Combat effects, radar and announcer notices.
    struct PlayedEffect {
        const FXList* fx;
        ObjectID object;
        ObjectID second;
    };
    std::vector<int32_t> announcements;
    std::vector<PlayedEffect> effects;
    std::vector<std::pair<const FXList*, Coord3D>> positionEffects;
    std::vector<std::pair<ObjectID, WeaponFireEffect>> fireEffects; // firing object, effect
    std::vector<LaserBeamRequest> laserBeams;
    std::vector<ObjectID> radarAlerts;
    std::vector<std::pair<int32_t, Coord3D>> radarEvents;
    std::vector<ObjectID> radarUntracked;
    // World animations shown, by name.
    struct WorldAnimation {
        std::string name;
        Coord3D position;
        int32_t options;
        float duration;
        float rise;
    };
    std::set<std::string> knownAnimations;
    std::vector<WorldAnimation> worldAnimations;

private:
    uint32_t m_nextId = 0;
};

// --- Upgrades and weapons ---

class FakeXferServices : public XferServices {
public:
    const char* const* kindOfNames() const override;
    void forEachUpgradeTemplate(
        const std::function<void(const AsciiString&, const UpgradeMaskType&)>& visit) const override;
    bool findUpgradeMask(const AsciiString& name, UpgradeMaskType& mask) const override;
    AsciiString userDataFolder() const override { return userData; }
    // What userDataFolder answers (a disk path with its trailing separator); empty: none.
    AsciiString userData;
    // The post-load queue until the game state keeps it: loads queue here, runPostProcess empties it
    // in queue order.
    void addPostProcessSnapshot(Snapshot& snapshot) override;
    void runPostProcess();
    std::vector<Snapshot*> postProcessQueue;

    // Adds an upgrade with its own bit.
    UpgradeMaskType addUpgrade(const std::string& name);

    std::map<std::string, UpgradeMaskType> upgrades;
};

// Answers every weapon name with a weapon of that name and default values, so weapon sets that
// name a weapon have one.
class AnyWeaponLookup : public DefinitionLookup {
public:
    const void* findByName(const AsciiString& name) const override;

private:
    mutable std::map<std::string, std::unique_ptr<WeaponTemplate>> m_weapons;
};

// --- Module kinds ---

// One run of a scripted update module.
struct UpdateRun {
    uint32_t frame;
    ObjectID object;
    std::string tag;
    bool operator==(const UpdateRun&) const = default;
};

class ScriptedUpdateData : public ModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    int32_t phase = UpdateModule::PHASE_NORMAL;
    int32_t sleep = UPDATE_SLEEP_NONE;
    int32_t randomSleepMax = 0; // above 0: each run sleeps a logic random 1 .. max frames
    uint32_t disabledTypes = DISABLEDMASK_NONE;
};

class ScriptedUpdate : public UpdateModule {
    MODULE_GLUE(ScriptedUpdate, ScriptedUpdateData)
public:
    ScriptedUpdate(Thing* thing, const ModuleData* data) : UpdateModule(thing, data) { m_phase = scriptData().phase; }

    UpdateSleepTime update() override;
    int32_t getUpdatePhase() const override { return m_phase; }
    DisabledMaskType getDisabledTypesToProcess() const override { return scriptData().disabledTypes; }

    const ScriptedUpdateData& scriptData() const { return getData(); }

    // Test controls: the answers of the next runs (used in order before the data's sleep), the phase
    // the class answers from now on, and work done during a run.
    std::vector<UpdateSleepTime> nextSleeps;
    int32_t m_phase = UpdateModule::PHASE_NORMAL;
    std::function<void(ScriptedUpdate&)> onRun;
};

class TestAIUpdateData : public ModuleData {
public:
    bool isAiModuleData() const override;
    static void buildFieldParse(FieldParseChain& chain) { ModuleData::buildFieldParse(chain); }
};

class TestAIUpdate : public UpdateModule, public AIUpdateInterface, public AICommandInterface {
    MODULE_GLUE(TestAIUpdate, TestAIUpdateData)
public:
    TestAIUpdate(Thing* thing, const ModuleData* data) : UpdateModule(thing, data) {}

    AIUpdateInterface* getAIUpdate() override { return this; }
    int32_t getUpdatePhase() const override { return 0; }
    UpdateSleepTime update() override { return UPDATE_SLEEP_FOREVER; }

    void onObjectBeingDestroyed() override;
    void destroyPath() override;
    void setAttitude(int32_t value) override { attitude = value; }
    int32_t getAttitude() const override { return attitude; }
    uint32_t getMoodFlags() const override { return moodFlags; }
    void setRecruitable(bool value) override { recruitable = value; }
    void aiIdle(CommandSourceType source) override;
    void retargetReplacedObject(ObjectID oldId, ObjectID newId) override;

    ObjectID getIgnoredObstacleID() const override { return ignoredObstacle; }
    // Turret 0 when `hasTurret`: the angle and pitch the test sets.
    bool getTurretAngleAndPitch(int32_t turret, float* angle, float* pitch) const override
    {
        const bool known = hasTurret && turret == 0;
        if (angle != nullptr)
            *angle = known ? turretAngle : 0.0f;
        if (pitch != nullptr)
            *pitch = known ? turretPitch : 0.0f;
        return known;
    }
    // Turret 0 carries weapon slot `turretSlot` when `hasTurret`.
    int32_t getWhichTurretForWeaponSlot(int32_t slot, float* angle, float* pitch) const override
    {
        const bool carried = hasTurret && slot == turretSlot;
        if (angle != nullptr)
            *angle = carried ? turretAngle : 0.0f;
        if (pitch != nullptr)
            *pitch = carried ? turretPitch : 0.0f;
        return carried ? 0 : -1;
    }
    bool hasTurret = false;
    int32_t turretSlot = -1;
    float turretAngle = 0.0f;
    float turretPitch = 0.0f;
    Object* getAttackTargetObject() const override
    {
        return TheGameLogic != nullptr && attackTarget != INVALID_ID ? TheGameLogic->findObjectByID(attackTarget)
                                                                     : nullptr;
    }
    ObjectID attackTarget = INVALID_ID;
    bool landsAtDestination() const override { return lands; }
    void dispatchCommand(const AICommandRecord& command) override;
    ICoord2D getReservedGoalCell() const override { return reservedGoalCell; }
    void setReservedGoalCell(const ICoord2D& cell) override { reservedGoalCell = cell; }
    ICoord2D getReservedPositionCell() const override { return reservedPositionCell; }
    void setReservedPositionCell(const ICoord2D& cell) override { reservedPositionCell = cell; }
    bool isDoingGroundMovement() const override { return groundMovement; }
    bool isMovingAway() const override { return movingAway; }
    bool isBusyOrMoving() const override { return busyOrMoving; }
    bool isIdle() const override { return idle; }
    bool isAttacking() const override { return attacking; }
    bool isBusy() const override { return busy; }
    void computeQueuedPath() override;
    // Runs when the pathfinder's queue serves the unit.
    std::function<void()> onComputeQueuedPath;
    const Locomotor* getCurLocomotor() const override { return curLocomotor; }
    std::vector<AICommandRecord> commands;
    // Runs after a command was recorded (a test may react the way a unit would).
    std::function<void(const AICommandRecord&)> onCommand;
    int32_t attitude = -99;
    uint32_t moodFlags = 0;
    bool recruitable = false;
    ObjectID ignoredObstacle = INVALID_ID;
    bool lands = false;
    ICoord2D reservedGoalCell{-1, -1};
    ICoord2D reservedPositionCell{-1, -1};
    bool groundMovement = true;
    bool movingAway = false;
    bool busyOrMoving = false;
    bool idle = true;
    bool attacking = false;
    bool busy = false;
    const Locomotor* curLocomotor = nullptr;
    std::vector<std::string> log;
    // A supply truck's interface (none unless a test sets one) and the answer to passengers.
    const SupplyTruckAIInterface* getSupplyTruckInterface() const override { return supplyTruck; }
    int32_t getPassengerExitStatus(const Object*) const override { return passengerExitStatus; }
    const SupplyTruckAIInterface* supplyTruck = nullptr;
    int32_t passengerExitStatus = 0;
    // A jet's interface (none unless a test sets one) and the airfield routine flag.
    const JetAIUpdateInterface* getJetAIUpdateInterface() const override { return jet; }
    bool isInAirfieldSequence() const override { return inAirfieldSequence; }
    JetAIUpdateInterface* jet = nullptr;
    bool inAirfieldSequence = false;
};

class RecordingBody : public BehaviorModule, public BodyModuleInterface {
    MODULE_GLUE_WITH_NAMES(RecordingBody, ModuleData, "ActiveBody", "RecordingBody")
public:
    RecordingBody(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}

    BodyModuleInterface* getBody() override { return this; }
    // Records every request; only subdual damage counts (a negative amount heals it).
    void attemptDamage(DamageInfo& damage) override;
    void attemptHealing(DamageInfo&) override {}
    const DamageInfo* getLastDamageInfo() const override { return lastDamage.has_value() ? &*lastDamage : nullptr; }
    uint32_t getLastDamageFrame() const override { return lastDamageFrame; }
    ObjectID getLastAttackerId() const override { return lastAttacker; }
    void clearLastAttacker() override { lastAttacker = INVALID_ID; }
    std::optional<DamageInfo> lastDamage;
    uint32_t lastDamageFrame = 0;
    ObjectID lastAttacker = INVALID_ID;
    uint32_t getSubdualHealRate() const override { return subdualHealRate; }
    float getSubdualHealAmount() const override { return subdualHealAmount; }
    bool hasAnySubdualDamage() const override { return subdualDamage > 0.0f; }
    uint32_t subdualHealRate = 0;
    float subdualHealAmount = 0.0f;
    float subdualDamage = 0.0f;
    void setArmorSetFlag(int32_t flag) override { armorFlags |= 1u << flag; }
    void clearArmorSetFlag(int32_t flag) override { armorFlags &= ~(1u << flag); }
    bool testArmorSetFlag(int32_t flag) const override { return (armorFlags >> flag) & 1u; }
    void onVeterancyLevelChanged(int32_t, int32_t, bool) override {}
    uint32_t armorFlags = 0;
    float getHealth() const override { return health; }
    float getMaxHealth() const override { return maxHealth; }
    void setMaxHealth(float value, MaxHealthChangeType) override { maxHealth = value; }
    void applyDamageScalar(float scalar) override { damageScalar *= scalar; }
    float getDamageScalar() const override { return damageScalar; }
    float damageScalar = 1.0f;
    void setInitialHealthPercent(int32_t percent) override { initialHealthPercent = percent; }
    void setIndestructible(bool value) override { indestructible = value; }
    bool isIndestructible() const override { return indestructible; }
    BodyDamageType getDamageState() const override { return damageState; }
    // A body without armor: the amount as requested.
    float estimateDamage(const DamageInfo& damage) const override { return damage.in.amount; }

    BodyDamageType damageState = BODY_PRISTINE;
    // Every damage request, in order.
    std::vector<DamageInfo> damageTaken;
    float health = 100.0f;
    float maxHealth = 100.0f;
    int32_t initialHealthPercent = -1;
    bool indestructible = false;
};

// The same body as "InactiveBody".
class RecordingInactiveBody : public RecordingBody {
    MODULE_GLUE_WITH_NAMES(RecordingInactiveBody, ModuleData, "InactiveBody", "RecordingInactiveBody")
public:
    using RecordingBody::RecordingBody;
};

// A special-power module serving the template its data names ("SpecialPowerTemplate"); it is always
// ready and does nothing.
class TestSpecialPowerData : public ModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    const SpecialPowerTemplate* power = nullptr;
};

class TestSpecialPower : public BehaviorModule, public SpecialPowerModuleInterface {
    MODULE_GLUE(TestSpecialPower, TestSpecialPowerData)
public:
    TestSpecialPower(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}

    SpecialPowerModuleInterface* getSpecialPower() override { return this; }
    bool isModuleForPower(const SpecialPowerTemplate* power) const override;
    const SpecialPowerTemplate* getSpecialPowerTemplate() const override { return getData().power; }
    void pauseCountdown(bool) override {}
    float getPercentReady() const override { return percentReady; }
    bool doSpecialPower(uint32_t options) override;
    bool doSpecialPowerAtObject(Object* target, uint32_t options) override;
    bool doSpecialPowerAtLocation(const Coord3D* position, float facing, uint32_t options) override;

    bool doSpecialPowerUsingWaypoints(const Waypoint* path, uint32_t options) override;
    // Recharges started by the object's creation (SpecialPowerCreate).
    void onSpecialPowerCreation() override { ++creations; }
    int creations = 0;
    float percentReady = 1.0f; // what getPercentReady answers
    // The recharge's end as the module keeps it (0 unless set).
    uint32_t getReadyFrame() const override { return readyFrame; }
    void setReadyFrame(uint32_t frame) override { readyFrame = frame; }
    uint32_t readyFrame = 0;

    // Every use asked of the module: the options, the target object, position or path, the facing.
    struct Use {
        uint32_t options;
        Object* target;
        std::optional<Coord3D> position;
        float facing;
        const Waypoint* path = nullptr;
    };
    std::vector<Use> uses;
};

// A container ("TestContain") whose answers are public fields; its passengers are the objects a
// test puts in `contained` (and marks with Object::friend_setContainedBy).
class TestContain : public BehaviorModule, public ContainModuleInterface {
    MODULE_GLUE(TestContain, ModuleData)
public:
    TestContain(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}

    ContainModuleInterface* getContain() override { return this; }
    uint32_t getContainCount() const override { return static_cast<uint32_t>(contained.size()); }
    bool isGarrisonable() const override { return garrisonable; }
    bool isEnclosingContainerFor(const Object*) const override { return enclosing; }
    bool isKickOutOnCapture() const override { return false; }
    bool isSpecialOverlordStyleContainer() const override { return false; }
    ExitInterface* getContainExitInterface() override { return exitInterface; }
    // The exit the container answers (none unless a test sets one).
    ExitInterface* exitInterface = nullptr;
    void containReactToTransformChange() override {}
    const std::list<Object*>* getContainedItemsList() const override { return &contained; }
    int32_t getContainMax() const override { return containMax; }
    bool showsContentsInInterface() const override { return shownOnControlBar; }
    void removeFromContain(Object*, bool) override {}
    void removeAllContained(bool) override {}
    bool isWeaponBonusPassedToPassengers() const override { return passesWeaponBonus; }
    bool isPassengerAllowedToFire(ObjectID) const override { return passengersMayFire; }
    void setPassengerAllowedToFire(bool allowed) override { passengersMayFire = allowed; }
    bool isImmuneToClearBuildingAttacks() const override { return immuneToClearing; }
    const Player* getApparentControllingPlayer(const Player*) const override { return apparentPlayer; }
    bool getFiringPositionForTarget(const Coord3D&, Coord3D& position) const override;
    Object* getRiderObject() const override { return rider; }

    bool garrisonable = false;
    int32_t containMax = 0;
    bool shownOnControlBar = false;
    bool enclosing = false;
    bool passesWeaponBonus = false;
    bool passengersMayFire = false;
    bool immuneToClearing = false;
    const Player* apparentPlayer = nullptr; // null: shows no player
    bool hasFiringPosition = false;
    Coord3D firingPosition{0.0f, 0.0f, 0.0f};
    std::list<Object*> contained;
    Object* rider = nullptr; // the riding object the container names

    // The unit AI's orders as text: "exit <source>", "exit instantly <source>", "reveal", "drop <x> <y>".
    void orderAllPassengersToExit(CommandSourceType source, bool instantly) override;
    void revealStealthedPassengers() override;
    void dropAllPassengers(Object*, const Coord3D& position, CommandSourceType) override;
    std::vector<std::string> orders;

    // Every wish noted, in order: (object id, wish).
    void noteEntryOrExitWish(const Object* object, int32_t wish) override;
    std::vector<std::pair<ObjectID, int32_t>> wishes;
};

// --- The harness ---

// Saves every slot the harness fills and puts the old values back when the harness goes (it is the
// harness's first member, so it restores after every fake is gone).
class LogicSlotGuard {
public:
    LogicSlotGuard();
    ~LogicSlotGuard();
    LogicSlotGuard(const LogicSlotGuard&) = delete;
    LogicSlotGuard& operator=(const LogicSlotGuard&) = delete;

private:
    ModuleFactory* m_modules;
    ThingFactory* m_things;
    PlayerList* m_players;
    TeamFactory* m_teams;
    PartitionManager* m_partition;
    ThingTerrainInterface* m_terrain;
    TerrainLogic* m_terrainLogic;
    AI* m_ai;
    ScriptEngine* m_scripts;
    ThingClientInterface* m_client;
    LogicToClient* m_queue;
    XferServices* m_xferServices;
    GameLogic* m_logic;
    ThingLogicInterface* m_thingLogic;
};

// Registers the program's draw kinds on a logic-only registry: their blocks are read past, and no
// draw can be built of them.
void registerSkippedDrawKinds(ModuleFactory& modules);

class LogicTestHarness {
public:
    LogicTestHarness();
    ~LogicTestHarness();
    LogicTestHarness(const LogicTestHarness&) = delete;
    LogicTestHarness& operator=(const LogicTestHarness&) = delete;

    // Reads object types from a definition text; fails the test on an error.
    void load(const std::string& text);
    const ThingTemplate* thing(const char* name) const;
    // An object of the named type through ThingFactory::createObject (null team: neutral).
    Object* create(const char* name, Team* team = nullptr, uint64_t statusBits = 0);
    // Phase 3 and the destroy phase of one frame, then the next frame.
    void runFrame();
    uint32_t frame() const { return logic.getFrame(); }
    // Every parent's key in the wake-up heap is at most its children's and every module knows its
    // place.
    bool sleepyHeapIsValid() const;

    static std::vector<UpdateRun>& trace();

    LogicSlotGuard slots;
    FakePlayerList players;
    FakeTeamFactory teams{players};
    RecordingPartition partition;
    FlatTerrain terrain;
    FakeAI ai;
    RecordingScriptEngine scripts;
    RecordingClient client;
    FakeXferServices upgrades;
    AnyWeaponLookup weapons;
    // The logic's own module kinds, as the program registers them, and the fakes below.
    ModuleFactory modules{logicModuleKindBuilds()};
    std::unique_ptr<ThingFactory> things;
    LogicToClient queue{&client};
    GameLogic logic;
};

} // namespace Tests
