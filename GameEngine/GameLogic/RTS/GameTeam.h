#pragma once
// Teams of a match: the record a map's team dictionary gives (TeamTemplateInfo), the prototype
// made from it (TeamPrototype: owner, id, its teams and its private script copies) and the team
// instance (GameTeam: members threaded through the objects' team links, event scripts, relationship
// overrides, a shared target). The team factory (GameTeamFactory.h) owns the prototypes; each
// prototype owns its teams.
//
// Save formats:
//   TeamTemplateInfo, version 1: version byte; production priority (int32).
//   TeamPrototype, version 2: version byte; owner player index (int32, 0..15); attack priority set
//     name; production condition unavailable (bool); template info; team count (uint16); per team
//     its id (4 raw bytes) and the team. A loaded id names an existing team, reuses a singleton's
//     team, or makes (and activates) a new team; the list is then put in saved order.
//   GameTeam, version 2: version byte; id (4 raw bytes, must equal the team's); member count
//     (uint16) and member ids; state; 7 bools (entered or exited, active, created, checks enemy
//     sighted, sees enemy, saw enemy, was idle); destroyed threshold count and member count
//     (int32); current waypoint id (uint32, 0 none); generic slot count (uint16, must be 16) and 16
//     bools; recruitability overridden, recruitable; target object id; team overrides; player
//     overrides; version 2 on: created deferred.
//   Relationship overrides, version 1: version byte; pair count (uint16); per pair the key (team id
//     or player index, 4 bytes) and the relationship (4 raw bytes, 0..2).
// Loading checks owners, team ids, counts, waypoint ids, member ids and relationships and throws
// SAVE_CODE_INVALID_DATA for what the game cannot hold.
//
// Logic thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/RTS/TeamRelationCache.h"
#include "GameEngine/Settings/Snapshot.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class AIGroup;
class GamePlayer;
class GameTeam;
class GameTeamFactory;
class NameKeyDictionary;
class PolygonTrigger;
class Script;

// The overrides a team keeps toward other teams (by team id, never 0) or players (by index 0..15),
// ordered by key so saves repeat.
class TeamRelationMap : public MemoryPoolObject, public ::Snapshot {
    MEMORY_POOL_GLUE_WITH_NAME(TeamRelationMap, "TeamRelationMapPool")
public:
    // `maxKey` bounds the keys a load accepts (0 is never accepted for team ids; -1 never for
    // players); `minKey` is the smallest.
    TeamRelationMap(int64_t minKey, int64_t maxKey) : m_minKey(minKey), m_maxKey(maxKey) {}
    std::map<int64_t, Relationship> relations;

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    int64_t m_minKey;
    int64_t m_maxKey;
};

// What a map's team dictionary says about a team.
class TeamTemplateInfo : public ::Snapshot {
public:
    static constexpr int32_t MAX_UNIT_TYPES = 7;
    static constexpr int32_t MAX_GENERIC_SCRIPTS = 16;

    struct UnitEntry {
        int32_t minUnits = 0;
        int32_t maxUnits = 0;
        AsciiString unitThingName;
    };

    TeamTemplateInfo() = default;
    // Reads the dictionary (missing keys give 0, false or ""); the home waypoint is the last one of
    // the terrain logic's list with the "teamHome" name.
    explicit TeamTemplateInfo(const NameKeyDictionary& dict);

    std::array<UnitEntry, MAX_UNIT_TYPES> unitsInfo;
    int32_t numUnitsInfo = 0;
    Coord3D homeLocation;
    bool hasHomeLocation = false;
    AsciiString scriptOnCreate;
    AsciiString scriptOnIdle;
    int32_t initialIdleFrames = 0;
    AsciiString scriptOnEnemySighted;
    AsciiString scriptOnAllClear;
    AsciiString scriptOnUnitDestroyed;
    AsciiString scriptOnDestroyed;
    float destroyedThreshold = 0.0f;
    bool isAIRecruitable = false;
    bool isBaseDefense = false;
    bool isPerimeterDefense = false;
    bool automaticallyReinforce = false;
    bool transportsReturn = false;
    bool avoidThreats = false;
    bool attackCommonTarget = false;
    int32_t maxInstances = 0;
    int32_t productionPriority = 0;
    int32_t productionPrioritySuccessIncrease = 0;
    int32_t productionPriorityFailureDecrease = 0;
    int32_t initialTeamAttitude = 0;
    AsciiString transportUnitType;
    AsciiString startReinforceWaypoint;
    bool teamStartsFull = false;
    bool transportsExit = false;
    int32_t veterancy = 0;
    AsciiString productionCondition;
    bool executeActions = false;
    std::array<AsciiString, MAX_GENERIC_SCRIPTS> teamGenericScripts;

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}
};

class TeamPrototype : public MemoryPoolObject, public ::Snapshot {
    MEMORY_POOL_GLUE_WITH_NAME(TeamPrototype, "TeamPrototypePool")
public:
    static constexpr uint32_t TEAM_SINGLETON = 0x01;

    // Registers itself in the factory under the name, joins the owner's prototype list and reads
    // the template info.
    TeamPrototype(GameTeamFactory& factory, const AsciiString& name, GamePlayer* owner, bool singleton,
                  const NameKeyDictionary& dict, uint32_t id);
    // Deletes its teams, leaves its owner and the factory's name map, frees its script copies.
    ~TeamPrototype() override;
    TeamPrototype(const TeamPrototype&) = delete;
    TeamPrototype& operator=(const TeamPrototype&) = delete;

    uint32_t getID() const { return m_id; }
    const AsciiString& getName() const { return m_name; }
    GamePlayer* getControllingPlayer() const { return m_owner; }
    // Leaves the old owner's list and joins the new owner's; null keeps the owner.
    void setControllingPlayer(GamePlayer* owner);
    // The owner is going away (the players may end before the team factory): the prototype keeps
    // no owner.
    void ownerGone()
    {
        m_owner = nullptr;
        TeamRelationCache::invalidate();
    }
    bool isSingleton() const { return (m_flags & TEAM_SINGLETON) != 0; }
    const TeamTemplateInfo& getTemplateInfo() const { return m_info; }
    TeamTemplateInfo& getTemplateInfo() { return m_info; }
    GameTeamFactory& getFactory() const { return m_factory; }
    const AsciiString& getAttackPrioritySetName() const { return m_attackPrioritySetName; }
    void setAttackPrioritySetName(const AsciiString& name) { m_attackPrioritySetName = name; }
    bool isProductionConditionUnavailable() const { return m_productionConditionUnavailable; }

    // The teams, newest first.
    GameTeam* getFirstTeam() const { return m_firstTeam; }
    // Whether the team is in this prototype's list.
    bool hasTeam(const GameTeam* team) const;
    void linkTeamAtFront(GameTeam& team);
    void unlinkTeam(GameTeam& team);

    // The computer opponent's test whether the team may be built now.
    bool evaluateProductionCondition();
    // The per-frame state update of every team, then the empty-team sweep.
    void updateTeams();
    int32_t countTeams() const;
    void countObjectsOfTypes(int32_t count, const ThingTemplate* const* templates, bool skipDead, int32_t* counts,
                             bool skipUnderConstruction) const;
    int32_t countBuildings() const;
    int32_t countObjectsByKindOf(const KindOfMaskType& required, const KindOfMaskType& forbidden) const;
    bool hasAnyBuildings(const KindOfMaskType& kinds) const;
    bool hasAnyUnits() const;
    bool hasAnyUnitsExceptStructures() const;
    bool hasAnyPrerequisiteObject() const;
    void healAllObjects();
    void forEachMember(const std::function<void(Object&)>& visit) const;
    void increaseProductionPriority() { m_info.productionPriority += m_info.productionPrioritySuccessIncrease; }
    void decreaseProductionPriority() { m_info.productionPriority -= m_info.productionPriorityFailureDecrease; }
    // Drops the team's id from every team's overrides; null empties them.
    void removeOverridesToTeam(const Team* team);
    // The 16 generic scripts, copied on the first call.
    Script* getGenericScript(int32_t slot);

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    void deleteScripts();

    GameTeamFactory& m_factory;
    GamePlayer* m_owner;
    uint32_t m_id;
    AsciiString m_name;
    NameKeyType m_nameKey;
    uint32_t m_flags;
    bool m_productionConditionUnavailable = false;
    Script* m_productionConditionScript = nullptr;
    bool m_genericScriptsLoaded = false;
    std::array<Script*, TeamTemplateInfo::MAX_GENERIC_SCRIPTS> m_genericScripts{};
    TeamTemplateInfo m_info;
    AsciiString m_attackPrioritySetName;
    GameTeam* m_firstTeam = nullptr;
};

class GameTeam final : public Team, public MemoryPoolObject, public ::Snapshot {
    MEMORY_POOL_GLUE_WITH_NAME(GameTeam, "TeamPool")
public:
    // Inactive, without members, at the front of the prototype's list.
    GameTeam(TeamPrototype& prototype, uint32_t id);
    // Tells the script engine and the players, releases every member, leaves the prototype's list.
    ~GameTeam() override;
    GameTeam(const GameTeam&) = delete;
    GameTeam& operator=(const GameTeam&) = delete;

    // --- Team ---
    uint32_t getTeamID() const override { return m_id; }
    Player* getControllingPlayer() const override;
    Relationship relationWithTeam(const Team* other) const override;
    // The relation worked out through the overrides, without the table of relations between teams.
    Relationship computeRelationWithTeam(const Team* other) const;
    bool hasPrototype() const override { return true; }
    AsciiString getPrototypeName() const override;
    int32_t getPrototypeAttitude() const override;
    Object* getFirstMember() const override { return m_firstMember; }
    void setFirstMember(Object* object) override { m_firstMember = object; }
    void setEnteredOrExited() override { m_enteredOrExited = true; }
    void notifyMemberDied(Object& member) override;
    bool isTeamTargetShared() const override;
    Object* getTeamTarget() const override { return getTargetObject(); }
    void setTeamTarget(const Object* target) override { setTargetObject(target); }

    // --- Identity and lifetime ---
    TeamPrototype& getPrototype() const { return m_prototype; }
    GamePlayer* getOwner() const;
    GameTeam* getNextTeam() const { return m_nextTeam; }
    GameTeam* getPrevTeam() const { return m_prevTeam; }
    void friend_setLinks(GameTeam* prev, GameTeam* next)
    {
        m_prevTeam = prev;
        m_nextTeam = next;
    }
    void friend_setTeamID(uint32_t id) { m_id = id; }
    // An inactive team becomes active with its on-create processing due.
    void setActive();
    bool isActive() const { return m_active; }
    bool isCreated() const { return m_created; }
    const AsciiString& getState() const { return m_state; }
    void setState(const AsciiString& state) { m_state = state; }
    bool getEnteredOrExited() const { return m_enteredOrExited; }
    bool isSeeingEnemy() const { return m_seeEnemy; }
    int32_t getDestroyedThresholdCount() const { return m_destroyThreshold; }

    // --- Queries ---
    bool hasAnyUnits() const;
    bool hasAnyUnitsExceptStructures() const;
    bool isIdle() const;
    // Null for an empty team.
    const Coord3D* firstMemberPosition() const;
    void countObjectsOfTypes(int32_t count, const ThingTemplate* const* templates, bool skipDead, int32_t* counts,
                             bool skipUnderConstruction) const;
    // The shared target; an object that is gone, hidden, dead, contained or an aircraft is forgotten.
    Object* getTargetObject() const;
    bool isEntirelyInsideArea(const PolygonTrigger* area, uint32_t surfaces) const;
    bool isInsideAreaPartially(const PolygonTrigger* area, uint32_t surfaces) const;
    bool didAllEnterArea(const PolygonTrigger* area, uint32_t surfaces) const;
    bool didAllExitArea(const PolygonTrigger* area, uint32_t surfaces) const;
    bool didAnyEnterArea(const PolygonTrigger* area, uint32_t surfaces) const;
    bool didAnyExitArea(const PolygonTrigger* area, uint32_t surfaces) const;
    // The object of the owner's other teams to take into this team (see the computer opponent).
    Object* findRecruitCandidate(const ThingTemplate* wanted, const Coord3D& position, float maxDistance) const;
    // The recruitability a script set (overridden) or the template's.
    bool isRecruitable() const;
    void setRecruitable(bool recruitable)
    {
        m_isRecruitabilitySet = true;
        m_isRecruitable = recruitable;
    }

    // --- Changes ---
    // Only a computer owner above the lowest difficulty shares targets; null always clears.
    void setTargetObject(const Object* target);
    void setOverrideTeamRelationship(uint32_t teamID, Relationship relation);
    bool removeOverrideTeamRelationship(uint32_t teamID);
    void setOverridePlayerRelationship(int32_t playerIndex, Relationship relation);
    bool removeOverridePlayerRelationship(int32_t playerIndex);
    void setControllingPlayer(GamePlayer* player);
    void setAttackPrioritySetName(const AsciiString& name) { m_prototype.setAttackPrioritySetName(name); }
    void transferMembersTo(GameTeam* other);
    void iterateMembers(const std::function<void(Object&)>& visit) const;
    void addMembersToGroup(AIGroup* group) const;
    void damageMembers(float amount);
    void killTeam();
    void deleteTeam(bool ignoreDead);
    void evacuateContainers();
    // The per-frame update after the scripts: on-create, enemy sighted / all clear, destroyed
    // threshold, idle.
    void updateState();
    void runGenericScripts();

    // --- Snapshot ---
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    // Puts the members in saved order; only this team's own members are accepted.
    void loadPostProcess() override;

private:
    void runSubroutine(const AsciiString& name);
    // Members that are not effectively dead (and, for the area tests, pass the surface mask).
    bool passesSurfaces(const Object& member, uint32_t surfaces) const;

    TeamPrototype& m_prototype;
    uint32_t m_id;
    Object* m_firstMember = nullptr;
    GameTeam* m_prevTeam = nullptr;
    GameTeam* m_nextTeam = nullptr;
    AsciiString m_state;
    bool m_enteredOrExited = false;
    bool m_active = false;
    bool m_created = false;
    bool m_checkEnemySighted = false;
    bool m_seeEnemy = false;
    bool m_prevSeeEnemy = false;
    bool m_wasIdle = false;
    int32_t m_destroyThreshold = 0;
    int32_t m_curUnits = 0;
    std::array<bool, TeamTemplateInfo::MAX_GENERIC_SCRIPTS> m_shouldAttemptGenericScript{};
    bool m_isRecruitabilitySet = false;
    bool m_isRecruitable = false;
    ObjectID m_commonAttackTarget = INVALID_ID;
    TeamRelationMap* m_teamRelations;
    TeamRelationMap* m_playerRelations;
    bool m_createdDeferred = false;
    std::vector<ObjectID> m_xferMemberIDs;
};

// Adds the members from `first` on (through the team links) to the count of the first of the
// `count` types each is the same type as; dead members and members under construction as asked.
void countTeamMembersOfTypes(const Object* first, int32_t count, const ThingTemplate* const* templates, bool skipDead,
                             int32_t* counts, bool skipUnderConstruction);
