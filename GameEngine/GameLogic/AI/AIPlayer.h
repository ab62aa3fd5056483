#pragma once
// AIPlayer: the computer opponent of a mission map (and the base of the skirmish and commander
// opponents). It builds the teams of its player's team prototypes when scripts ask for them or when
// their production condition holds, recruits idle units into them, trains the rest at the player's
// factories and activates the finished teams; at the map start it takes over the placed factories
// and builds the initially built structures of the build list.
//
// Per frame (update): structure step, ready teams, queued teams, team step, upgrades and sciences,
// repair queue. The structure step runs every 60 frames (first after a delay of 2 frames), the team
// step every 150 frames (first choice after a delay of 2 frames); produced units and completed
// structures bring them forward.
//
// A skirmish computer player holds the same class with the skirmish flag set: until its own kind
// exists it keeps the data and the save but does not play (update and newMap do nothing for it).
//
// Save block, version 2: the build-queue count (uint16) and its entries head first; the ready-queue
// count (uint16) and its entries; the owner's index (4 raw bytes, must be the loading player's);
// team and structure readiness (bool each); team delay, structure delay, structure timer, team
// timer, team seconds (int32 each); the last supply source (object id); the last structure frame
// (uint32); the difficulty (4 raw bytes, 0..2); the skill-set choice (int32); the base centre, its
// validity and the base radius; the two structures to repair (8 raw bytes); the repair dozer (object
// id); the repair count (a loaded value outside 0..2 becomes 0); dozer queued and dozer repairing
// (bool each); the repair countdown (int32). Version 2 appends the repair dozer's home (Coord3D), the
// supply check frame (int32) and the attacked supply object (object id); a version 1 block leaves
// them at their construction values. A queue that is not empty before it is loaded, another owner
// or a difficulty outside 0..2 fails the load with XFER_STATUS_BAD_VALUE. An entry whose team no longer exists, or an order whose unit type is
// unknown, is dropped at load with one engine-log line.
//
// Logic thread only; random numbers come only from the logic generator.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Settings/Snapshot.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <list>
#include <memory>
#include <string_view>

class GamePlayer;
class GameTeam;
class Object;
class Path;
class Player;
class SpecialPowerTemplate;
class Team;
class TeamPrototype;
class ThingTemplate;
class BuildListInfo;

// One unit type a queued team still needs: recruited or trained until `numCompleted` reaches
// `numRequired`. `factoryId` is the factory training one of them (0: none).
// Save block, version 1: version byte; unit type name ("" none); factory id; completed, required
// (int32 each); required, resource gatherer (bool each).
class WorkOrder : public ::Snapshot {
public:
    const ThingTemplate* thing = nullptr;
    ObjectID factoryId = INVALID_ID;
    int32_t numCompleted = 0;
    int32_t numRequired = 0;
    bool required = false;
    bool isResourceGatherer = false;

    bool isWaitingToBuild() const;

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}
};

// A team being built or waiting to be activated, with its work orders (required orders first).
// Save block, version 1: version byte; order count (uint16) and the orders; priority build (bool);
// team id (4 raw bytes, 0 none); frame started (uint32); activated, reserved, reinforcement (bool
// each); reinforcement id.
class TeamInQueue : public ::Snapshot {
public:
    TeamInQueue() = default;
    // Leaving the queues for good: the team (when it still has one) is made active.
    ~TeamInQueue() override;
    TeamInQueue(const TeamInQueue&) = delete;
    TeamInQueue& operator=(const TeamInQueue&) = delete;

    std::list<WorkOrder> workOrders;
    GameTeam* team = nullptr;
    uint32_t frameStarted = 0;
    bool priorityBuild = false;
    bool activated = false;
    bool reservedFlag = false;
    bool isReinforcement = false;
    ObjectID reinforcementId = INVALID_ID;

    // Every order has what it needs (true without orders).
    bool areBuildsComplete() const;
    // Some required order still lacks units beyond the one in production.
    bool isMissingRequiredUnits() const;
    bool isAnyInProduction() const;
    // Credits `unit` to the first matching order trained at `factory`; true when one took it.
    bool creditProducedUnit(const Object& factory, const Object& unit);

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}
};

class AIPlayer : public ::Snapshot {
public:
    // Kind 1 of a skirmish is the commander opponent.
    static constexpr int32_t KIND_COMMANDER = 1;
    // Step periods in frames.
    static constexpr int32_t STRUCTURE_STEP_FRAMES = 60;
    static constexpr int32_t TEAM_STEP_FRAMES = 150;
    // A ready team whose members do not go idle is activated this many frames after its entry.
    static constexpr uint32_t READY_TIMEOUT_FRAMES = 1800;

    using TeamQueue = std::list<std::unique_ptr<TeamInQueue>>;

    // `owner` is the player this opponent plays for (null only in tests of the bare record).
    AIPlayer(int32_t ownerIndex, bool skirmish, int32_t kind, int32_t personality, int32_t difficulty,
             GamePlayer* owner = nullptr);
    ~AIPlayer() override;
    AIPlayer(const AIPlayer&) = delete;
    AIPlayer& operator=(const AIPlayer&) = delete;

    bool isSkirmishAI() const { return m_skirmish; }
    int32_t getKind() const { return m_kind; }
    int32_t getPersonality() const { return m_personality; }
    int32_t getDifficulty() const { return m_difficulty; }
    void setDifficulty(int32_t difficulty) { m_difficulty = difficulty; }
    int32_t getSkillsetSelector() const { return m_skillsetSelector; }
    void selectSkillset(int32_t index) { m_skillsetSelector = index; }
    const Coord3D& getBaseCenter() const { return m_baseCenter; }
    bool isBaseCenterValid() const { return m_baseCenterValid; }
    float getBaseRadius() const { return m_baseRadius; }

    virtual void update();
    virtual void newMap();
    virtual void onUnitProduced(Object* factory, Object& unit);
    virtual void onStructureCompleted(Object* builder, Object& structure);
    // Deletes every entry of both queues that builds or holds `team` (the team is going away).
    void removeTeamFromQueues(const GameTeam* team);

    // What the player hands on.
    virtual bool computeSuperweaponTarget(const SpecialPowerTemplate*, Coord3D*, int32_t, float) { return false; }
    virtual bool checkBridges(Object*, Path*) { return false; }
    // The base centre while it is known; `center` is left alone otherwise.
    bool getBaseCenter(Coord3D* center) const
    {
        if (m_baseCenterValid)
            *center = m_baseCenter;
        return m_baseCenterValid;
    }
    // Up to two structures wait for repair; a third, or one already waiting, is not added.
    virtual void repairStructure(ObjectID structure);
    int32_t getStructuresToRepairCount() const { return m_structuresToRepairCount; }
    virtual void buildSpecificAITeam(TeamPrototype* prototype, bool priorityBuild);
    virtual void recruitSpecificAITeam(TeamPrototype* prototype, float radius);
    virtual void buildAIBaseDefense(bool flank);
    virtual void buildAIBaseDefenseStructure(const AsciiString& name, bool flank);
    virtual void buildSpecificAIBuilding(const AsciiString& name);
    void buildBySupplies(int32_t, const AsciiString&) {}
    void buildSpecificBuildingNearestTeam(const AsciiString&, const Team*) {}
    void buildUpgrade(const AsciiString&) {}
    bool calcClosestConstructionZoneLocation(const ThingTemplate*, Coord3D*) { return false; }
    void guardSupplyCenter(Team*, int32_t) {}
    // Seconds between two teams the opponent chooses itself (script: base construction speed).
    void setTeamDelay(int32_t seconds) { m_teamSeconds = seconds; }
    int32_t getTeamDelay() const { return m_teamSeconds; }
    virtual Player* getAIEnemy() { return nullptr; }
    virtual Player* getCurrentAIEnemy() const { return nullptr; }
    bool isSupplySourceAttacked() const { return false; }
    bool isSupplySourceSafe(int32_t) const { return true; }

    // Team building.
    bool isPossibleToBuildTeam(const TeamPrototype& prototype, bool requireIdleFactory, bool& moneyLacking);
    virtual bool isAllowedToBuildTeam(const TeamPrototype& prototype);
    virtual bool selectTeamToBuild();
    virtual bool selectTeamToReinforce(int32_t minimumPriority);
    virtual void checkReadyTeams();
    virtual void checkQueuedTeams();
    void checkTeamProduction();

    // Factories.
    Object* findFactory(const ThingTemplate* thing, bool busyAllowed);
    virtual bool startTraining(WorkOrder& order, bool busyAllowed, const AsciiString& teamName);

    // Map start.
    void computeBaseCenter(Coord3D& center, float& radius);
    Object* buildStructureNow(const ThingTemplate* thing, BuildListInfo& entry);

    const TeamQueue& getTeamBuildQueue() const { return m_teamBuildQueue; }
    const TeamQueue& getTeamReadyQueue() const { return m_teamReadyQueue; }
    bool isTeamBuildReady() const { return m_teamBuildReady; }
    int32_t getTeamTimer() const { return m_teamTimer; }
    int32_t getStructureTimer() const { return m_structureTimer; }

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

protected:
    virtual void doBaseBuilding();
    virtual void doTeamBuilding();
    virtual void doUpgradesAndSkills() {}
    virtual void processBaseBuilding() {}
    virtual void processTeamBuilding();
    void updateRepairQueue() {}
    void queueSupplyTruck() {}

    GamePlayer* owner() const { return m_player; }
    // Whether this opponent plays (the mission opponent with an owner).
    bool plays() const { return m_player != nullptr && !m_skirmish; }

private:
    // Sends the pieces as one line to the script debug output; `debugOnly` lines only while DebugAI
    // is on.
    static void debugMessage(std::initializer_list<std::string_view> pieces, bool debugOnly = false);
    static uint32_t frameNow();
    bool isTeamQueued(const TeamPrototype& prototype) const;
    // The recruit moves into the entry's team; the message names both teams.
    void takeRecruit(Object& recruit, GameTeam& team, const AsciiString& teamName);
    void disband(std::unique_ptr<TeamInQueue> entry);
    void xferQueue(Xfer& xfer, TeamQueue& queue, bool ready);

    GamePlayer* m_player;
    TeamQueue m_teamBuildQueue;
    TeamQueue m_teamReadyQueue;
    int32_t m_ownerIndex;
    bool m_skirmish;
    int32_t m_kind;
    int32_t m_personality;
    bool m_teamBuildReady = false;
    bool m_structureBuildReady = false;
    int32_t m_teamDelay = 2;
    int32_t m_structureDelay = 2;
    int32_t m_teamSeconds = 0;
    int32_t m_structureTimer = 0;
    int32_t m_teamTimer = 0;
    uint32_t m_lastStructureFrame = 0;
    int32_t m_difficulty;
    int32_t m_skillsetSelector = -1;
    Coord3D m_baseCenter{};
    bool m_baseCenterValid = false;
    float m_baseRadius = 0.0f;
    std::array<ObjectID, 2> m_structuresToRepair{};
    ObjectID m_repairDozer = INVALID_ID;
    Coord3D m_repairDozerHome{};
    int32_t m_structuresToRepairCount = 0;
    bool m_dozerQueuedForRepair = false;
    bool m_dozerIsRepairing = false;
    int32_t m_repairCountdown = 0;
    int32_t m_supplyCheckFrame = 0;
    ObjectID m_attackedSupplyObject = INVALID_ID;
    ObjectID m_lastSupplySource = INVALID_ID;
};
