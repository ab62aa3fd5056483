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
class Waypoint;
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
    // Credits `unit` to the first matching order trained at `factory`; the order that took it, or
    // null.
    WorkOrder* creditProducedUnit(const Object& factory, const Object& unit);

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
    // A new supply centre's own first truck is trained after all when it has not come by then.
    static constexpr uint32_t FIRST_TRUCK_WAIT_FRAMES = 300;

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
    // The best target of `power` against the enemy player (out `position`, z on the ground): a coarse
    // scan of the enemy's structure area in a drawn order, then a fine average around the best point.
    // True when the fine score is 0 or more.
    virtual bool computeSuperweaponTarget(const SpecialPowerTemplate* power, Coord3D* position, int32_t enemyIndex,
                                          float weaponRadius);
    // The value of the enemy's members within `radius` (at least 40) of the point, nearer counting
    // more; a sneak attack (`notSneakAttack` false) counts defences and combat units against it.
    int32_t scoreSuperweaponTarget(int32_t enemyIndex, const Coord3D& point, float radius, bool notSneakAttack) const;
    // The (x, y) rectangle of the player's structures (without conservative buildings when asked);
    // all zero without any.
    static Region2D structureBounds(int32_t playerIndex, bool withoutConservative);
    // The centre of that rectangle (with conservative buildings).
    static Coord3D structureCentre(int32_t playerIndex);
    // The unit vector from `from` to `to` in the plane; a zero vector stays zero.
    static Coord3D planeDirection(const Coord3D& from, const Coord3D& to);
    virtual bool checkBridges(Object*, const Waypoint*) { return false; }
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
    // Adds a priority entry for the type next to the best supply source holding `minimum` (a cash
    // generator on the base's side of it, others on the side away from the enemy).
    virtual void buildBySupplies(int32_t minimum, const AsciiString& name);
    // Adds a priority entry for the type at the team's first member (or the nearest legal place).
    virtual void buildSpecificBuildingNearestTeam(const AsciiString& name, const Team* team);
    // Queues a player upgrade at the first standing structure of the build list that offers it.
    virtual void buildUpgrade(const AsciiString& name);
    // Moves `position` to the nearest legal place of the type; (0, 0, 0) and false without one.
    virtual bool calcClosestConstructionZoneLocation(const ThingTemplate* thing, Coord3D* position);
    // Sends the team to guard the supply object last attacked, else the best supply source.
    virtual void guardSupplyCenter(Team* team, int32_t minimum);
    // Seconds between two teams the opponent chooses itself (script: base construction speed).
    virtual void setTeamDelay(int32_t seconds) { m_teamSeconds = seconds; }
    int32_t getTeamDelay() const { return m_teamSeconds; }
    virtual Player* getAIEnemy() { return nullptr; }
    virtual Player* getCurrentAIEnemy() const { return nullptr; }
    // True when one of the player's supply objects took damage in the last 10 frames; asks at most
    // once per 10 frames.
    bool isSupplySourceAttacked();
    // No enemy within the safe radius of the best supply source (true without a source); no enemy
    // within the safe radius of a planned structure of the type at `position`.
    bool isSupplySourceSafe(int32_t minimum);
    bool isLocationSafe(const Coord3D& position, const ThingTemplate* thing) const;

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

    // Base building.
    Object* buildStructureWithDozer(const ThingTemplate* thing, BuildListInfo& entry);
    // The dozer to send to `position`: the nearest idle one, else the first busy one; queues a dozer
    // when the player has none that could be sent.
    Object* findDozer(const Coord3D& position);
    void queueDozer();
    // The square-ring search around `position` for the first legal place of the type (rings below
    // `limit`); `position` becomes it. `checks` (when given) counts the legality checks made.
    bool findPlacement(const ThingTemplate* thing, Coord3D& position, float angle, float limit, const Object* builder,
                       bool skirmishSpacing, int32_t* checks = nullptr) const;
    const std::array<ObjectID, 2>& getStructuresToRepair() const { return m_structuresToRepair; }
    ObjectID getRepairDozer() const { return m_repairDozer; }
    bool isDozerQueuedForRepair() const { return m_dozerQueuedForRepair; }
    int32_t getStructureDelay() const { return m_structureDelay; }

    // Supplies.
    // Makes the entry a supply centre when the structure has a supply centre dock, wanting the
    // side's gatherer count for the difficulty + 1.
    void setSupplyGatherers(BuildListInfo& entry, Object& structure);
    // The nearest supply source holding at least `minimum` (halved while above 100); null without.
    Object* findSupplySource(int32_t minimum);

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
    virtual void doUpgradesAndSkills();
    virtual void processBaseBuilding();
    virtual void processTeamBuilding();
    void updateRepairQueue();
    void queueSupplyTruck();

    GamePlayer* owner() const { return m_player; }
    // Whether this opponent plays: the mission opponent with an owner (the skirmish opponent's own
    // class answers for itself; a bare skirmish record of a kind not built yet does not play).
    virtual bool plays() const { return m_player != nullptr && !m_skirmish; }

    // Sends the pieces as one line to the script debug output; `debugOnly` lines only while DebugAI
    // is on.
    static void debugMessage(std::initializer_list<std::string_view> pieces, bool debugOnly = false);
    static uint32_t frameNow();
    // The type of that name, or null (also for an empty name); the object of that id, or null.
    static const ThingTemplate* findThing(const AsciiString& name);
    static Object* findObject(ObjectID id);
    // One frame off a step timer or delay. A loaded value may be anything: the lowest stays as it is.
    static int32_t countDown(int32_t& frames);
    // The legality check without placement marks (the opponent must not touch a human's preview).
    int32_t checkPlacement(const Coord3D& position, const ThingTemplate* thing, float angle, uint32_t options,
                           const Object* builder) const;
    // The structure step's bookkeeping after `started` was begun for `entry`: rebuilds, readiness,
    // the pacing delay and the last structure frame.
    void noteStructureStarted(BuildListInfo& entry, const Object& started);
    // The entry's own standing structure, or null: a lost one is forgotten (a rebuild hole standing
    // for it becomes the entry's object) and so is one another player took, both stamped `now` + 1.
    Object* checkEntryObject(BuildListInfo& entry, uint32_t now);
    // The builder (when there is one) resumes building the structure.
    static void resumeConstruction(Object* builder, Object& structure);
    // An entry without object whose structure was lost waits RebuildDelayTimeSeconds from its
    // timestamp; once over, the timestamp is cleared.
    bool isWaitingForRebuild(BuildListInfo& entry, uint32_t now) const;
    // Builds the initially built entries from `first` on at once; the others get one more rebuild.
    void buildInitialEntries(BuildListInfo* first);
    // A first structure or team delay as the opponent kind wants it (the mission opponent's as it is).
    virtual void capFirstDelay(int32_t& delay) const {}
    // Frames between two team steps.
    virtual int32_t teamStepFrames() const { return TEAM_STEP_FRAMES; }

private:
    // The player may build units while the opponent orders a service unit; the former flag comes
    // back on every way out (object creation may throw).
    class CanBuildUnitsForced {
    public:
        explicit CanBuildUnitsForced(GamePlayer& player);
        ~CanBuildUnitsForced();
        CanBuildUnitsForced(const CanBuildUnitsForced&) = delete;
        CanBuildUnitsForced& operator=(const CanBuildUnitsForced&) = delete;

    private:
        GamePlayer& m_player;
        bool m_former;
    };

    bool isTeamQueued(const TeamPrototype& prototype) const;
    // The recruit moves into the entry's team; the message names both teams.
    void takeRecruit(Object& recruit, GameTeam& team, const AsciiString& teamName);
    void disband(std::unique_ptr<TeamInQueue> entry);
    // What completing a structure for an entry gives it: properties, cleared construction bits,
    // upgrade modules, name, object script and the supply set-up.
    void completeStructure(BuildListInfo& entry, Object& structure);
    // Queues one unit of the first type of `kind` that a factory of the player can make, at the head
    // of the build queue for the default team; null when no factory takes it.
    WorkOrder* queueServiceUnit(const char* kind, bool busyAllowed, bool resourceGatherer, const char* what,
                                Object** factory);
    // A produced supply truck: its gatherer flag follows the order; a resource gatherer goes to the
    // first supply centre short of trucks. True when it was sent to one.
    bool takeProducedTruck(Object& unit, bool resourceGatherer);
    // The first of the player's supply objects damaged in the last 10 frames (null without).
    Object* findAttackedSupplyObject() const;
    void xferQueue(Xfer& xfer, TeamQueue& queue, bool ready);

protected:
    // The working state the skirmish opponent's replaced steps share.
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
