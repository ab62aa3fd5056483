#pragma once
// AIGroup: a set of objects that receive one order together. Groups are made and ended only by
// TheAI (createGroup, removeGroup, reset, load); the logic's dispatcher gathers a player's selection
// into one for each command message, scripts and computer opponents keep their own.
//
// Every object belongs to at most one group (Object::enterGroup, Object::leaveGroup): joining
// another group takes it out of this one, and the group ends with its last member. Code that keeps a
// group beyond one call therefore holds its id (AI::findGroup) and looks it up before use. While an
// order runs, members it loses leave at once but the group ends only when the order returns.
//
// An order turns into one AI command record per member (the unit's AICommandInterface), walking
// the members in list order unless a sort is stated; members without an AI module are skipped
// unless stated otherwise. Group movement (columns along a shared path, formations, tighten) is in
// AIGroupMovement.cpp.
//
// Save (version 2): id, speed, dirty flag, member ids, the shared path; the members are resolved
// after the load (loadPostProcess) and ids that no longer exist are dropped.
//
// Logic thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/Weapon/WeaponSet.h"
#include "GameEngine/Settings/Snapshot.h"
#include "GameEngine/Settings/XferStatus.h"

#include <cstdint>
#include <vector>

class CommandButton;
class GridPathfinder;
class Object;
class Path;
class Player;
class SimpleObjectIterator;
class PolygonTrigger;
class SpecialPowerTemplate;
class Team;
class UpgradeTemplate;
class Waypoint;

class AIGroup : public MemoryPoolObject, public Snapshot {
    MEMORY_POOL_GLUE_WITH_NAME(AIGroup, "AIGroupPool")
public:
    // The shot count of an attack without limit.
    static constexpr int32_t UNLIMITED_SHOTS = 0x7FFFFFFF;
    static constexpr XferVersion CURRENT_VERSION = 2;
    // The speed of a group without a mobile member.
    static constexpr float NO_SPEED = 1e10f;
    // A loaded member count above this is a bad save.
    static constexpr uint32_t MAX_SAVED_MEMBERS = 100000;

    // Takes the id after TheAI's counter (AI::createGroup and the AI's load make groups).
    explicit AIGroup(uint32_t id);
    // Every member leaves; the shared path goes.
    ~AIGroup() override;
    AIGroup(const AIGroup&) = delete;
    AIGroup& operator=(const AIGroup&) = delete;

    uint32_t getID() const { return m_id; }

    // --- Membership ---
    // Null is ignored, so is an object without AI module that is neither STRUCTURE nor
    // ALWAYS_SELECTABLE. The object is appended and then leaves its old group; an object already
    // here keeps only its new entry at the end.
    void addMember(Object* object);
    // Whether addMember takes the object: it has an AI module or is STRUCTURE or ALWAYS_SELECTABLE.
    static bool mayJoin(const Object& object);
    // False for a non-member. True when the group ended with it (it was the last member).
    bool removeMember(Object* object);
    // Removes every member not controlled by `player`; true when that ended the group.
    bool removeMembersNotControlledBy(const Player* player);
    const std::vector<Object*>& getMembers() const { return m_members; }
    uint32_t getMemberCount() const { return m_memberCount; }
    bool isEmpty() const { return m_members.empty(); }
    Object* getFirstMember() const { return m_members.empty() ? nullptr : m_members.front(); }
    // Every member effectively dead (true when empty).
    bool isDead() const;
    // Every live member with an AI module is idle.
    bool isIdle() const;
    const std::vector<ObjectID>& memberIds();
    // The average position of the members that are not held and have an AI module, else of all
    // members that are not held; false when there are none.
    bool getCenter(Coord3D& centre) const;
    static bool centreOf(const std::vector<Object*>& members, Coord3D& centre);
    // The centre and member count a group of the team's members would have, without forming it: the
    // members keep their own groups.
    static bool getTeamCenter(const Team& team, Coord3D& centre, uint32_t& count);
    // Over the members that are not held and have an AI module: the x/y box and the average
    // position. True when the group is in formation (more than one such member and the first has a
    // formation id).
    bool getMinMaxAndCenter(Coord2D& min, Coord2D& max, Coord3D& centre) const;
    // The slowest mobile member's top speed (recomputed while dirty); NO_SPEED without one.
    float getSpeed();
    void recomputeGroupSpeed();
    bool isDirty() const { return m_dirty; }
    const Path* getSharedPath() const { return m_path; }
    // The first member whose command set holds a button of that command type; null if none.
    Object* findMemberWithCommandType(int32_t commandType) const;
    // The first member with a special-power module for the power of that id; null if none.
    Object* findMemberWithSpecialPower(uint32_t powerId) const;

    // --- Orders of one command per member ---
    void groupAttackTeam(Team* team, int32_t maxShots, CommandSourceType source);
    void groupAttackArea(const PolygonTrigger* area, CommandSourceType source);
    void groupCombatDrop(Object* target, const Coord3D& position, CommandSourceType source);
    void groupDock(Object* dock, CommandSourceType source);
    void groupEnter(Object* container, CommandSourceType source);
    void groupExecuteRailedTransport(CommandSourceType source);
    void groupFollowWaypointPath(const Waypoint* waypoint, CommandSourceType source);
    void groupFollowWaypointPathAsTeam(const Waypoint* waypoint, CommandSourceType source);
    void groupFollowWaypointPathExact(const Waypoint* waypoint, CommandSourceType source);
    void groupFollowWaypointPathAsTeamExact(const Waypoint* waypoint, CommandSourceType source);
    void groupGetHealed(Object* healer, CommandSourceType source);
    void groupGetRepaired(Object* repairer, CommandSourceType source);
    void groupGuardArea(const PolygonTrigger* area, int32_t guardMode, CommandSourceType source);
    void groupGuardObject(Object* target, int32_t guardMode, CommandSourceType source);
    void groupGuardPosition(const Coord3D* position, int32_t guardMode, CommandSourceType source);
    void groupHackInternet(CommandSourceType source);
    void groupHunt(CommandSourceType source);
    void groupRepair(Object* structure, CommandSourceType source);
    void groupResumeConstruction(Object* structure, CommandSourceType source);

    // --- Orders with per-member work ---
    // Able attackers attack-move, the others move.
    void groupAttackMoveToPosition(const Coord3D& position, int32_t maxShots, CommandSourceType source);
    // Nearest member first: passengers allowed to fire, then spawned slaves without free will, then
    // the member itself (never against itself). Nothing for a null target.
    void groupAttackObject(Object* target, bool forced, int32_t maxShots, CommandSourceType source);
    // A null position: every member attacks its own position.
    void groupAttackPosition(const Coord3D* position, int32_t maxShots, CommandSourceType source);
    // Flying transports move to the ground below and evacuate there; structures without AI empty.
    void groupEvacuate(CommandSourceType source);
    // Idle; a player's stealthy unit that may not auto-acquire while stealthed waits its stealth
    // delay plus up to 30 frames before its next mood check.
    void groupIdle(CommandSourceType source);
    // Farthest from the centre first, each 4 bounding radii away from a centre 0.01 lower in x.
    void groupScatter(CommandSourceType source);

    // --- Orders to modules and objects ---
    void groupDoCommandButton(const CommandButton* button, CommandSourceType source);
    void groupDoCommandButtonAtObject(const CommandButton* button, Object* target, CommandSourceType source);
    void groupDoCommandButtonAtPosition(const CommandButton* button, const Coord3D* position, CommandSourceType source);
    // Every member that may use the power (known template, the science of its player, a module for
    // it, the action manager's consent) uses it; its neutral override is cleared.
    void groupDoSpecialPower(uint32_t powerId, uint32_t commandOptions, CommandSourceType source = CMD_FROM_PLAYER);
    void groupDoSpecialPowerAtLocation(uint32_t powerId, const Coord3D& location, float angle,
                                       const Object* objectAtLocation, uint32_t commandOptions,
                                       CommandSourceType source = CMD_FROM_PLAYER);
    void groupDoSpecialPowerAtObject(uint32_t powerId, Object* target, uint32_t commandOptions,
                                     CommandSourceType source = CMD_FROM_PLAYER);
    // Each member's first special-power update module whose destination may be moved now takes it.
    void groupRedirectSpecialPower(const Coord3D& location);
    // Members that may produce it and whose player can pay queue it (an object upgrade only where
    // missing and taking effect; a full queue takes nothing).
    void queueUpgrade(const UpgradeTemplate* upgrade);
    void groupSell();
    void groupCheer();
    void groupToggleOvercharge();
    void groupSetEmoticon(const AsciiString& name, int32_t frames);
    void groupSetMineClearingDetail(bool on);
    // Every member locks the slot; true when at least one did.
    bool setWeaponLockForGroup(int32_t slot, WeaponLockType lock);
    void releaseWeaponLockForGroup(WeaponLockType lock);
    void setAttitude(int32_t attitude);

    // --- Group movement (AIGroupMovement.cpp) ---
    void groupMoveToPosition(const Coord3D& destination, bool addWaypoint, CommandSourceType source);
    bool computeSharedPath(const Coord3D& destination, CommandSourceType source);
    bool moveInfantryColumns(const Coord3D& destination, CommandSourceType source);
    bool moveVehicleColumns(const Coord3D& destination, CommandSourceType source);
    void moveFormation(const Coord3D& destination, CommandSourceType source);
    void groupTightenToPosition(const Coord3D& destination, bool addWaypoint, CommandSourceType source);
    // Makes a formation of a loose group, breaks the formation of a group in one.
    void groupCreateFormation(CommandSourceType source = CMD_FROM_PLAYER);
    // With GroupMovesClampedToMap: keeps the point 10 inside the active (player type 1: largest)
    // boundary.
    static void clampToMap(Coord3D& point, int32_t playerType);
    // The k-th place of a spiral of 70-unit rings around the point (k = 0: the point).
    static void spiralOffset(Coord3D& point, int32_t k);

    // --- Helpers of the orders and the group movement ---
    static bool hasKind(const Object& object, const char* kind);
    // DISABLED_HELD.
    static bool isHeld(const Object& object);
    static float distanceSquared2D(const Coord3D& a, const Coord3D& b);
    // The iterator's objects in the (stable) order asked for.
    static std::vector<Object*> inOrder(SimpleObjectIterator& iterator, IterOrderType order);

    // --- Save ---
    void crc(Xfer& xfer) override;
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;

private:
    friend class AIGroupOrderScope;
    void releaseSharedPath();
    // The members now, for orders that may change the membership while they run.
    std::vector<Object*> snapshotMembers() const { return m_members; }
    // Kind `kind` with the fields `fill` sets to every member with an AI module.
    template <typename Fill>
    void orderEach(AICommandType kind, CommandSourceType source, Fill&& fill);
    // The three steps of the attack orders for one member.
    void attackWithMember(Object& member, Object* target, const Coord3D* position, bool forced, int32_t maxShots,
                          CommandSourceType source);
    void applyStealthDelay(Object& member, CommandSourceType source) const;
    // The shared column procedure of moveInfantryColumns and moveVehicleColumns.
    bool moveColumns(const Coord3D& destination, CommandSourceType source, bool infantry);

    std::vector<Object*> m_members;
    uint32_t m_memberCount = 0;
    float m_speed = 0.0f;
    bool m_dirty = false;
    uint32_t m_id = 0;
    Path* m_path = nullptr;
    std::vector<ObjectID> m_memberIdCache;
    std::vector<ObjectID> m_pendingMemberIds;
    // Orders running on the group; an empty group ends when the last one returns.
    int32_t m_orderDepth = 0;
    bool m_endPending = false; // the last member left while an order ran
    bool m_ending = false;     // being destroyed
};

// Counts an order running on the group; the outermost one ends a group that lost every member
// meanwhile (the group must not vanish under the order's own loop).
class AIGroupOrderScope {
public:
    explicit AIGroupOrderScope(AIGroup& group);
    ~AIGroupOrderScope();
    AIGroupOrderScope(const AIGroupOrderScope&) = delete;
    AIGroupOrderScope& operator=(const AIGroupOrderScope&) = delete;

private:
    AIGroup& m_group;
};

// AI orders and checks for one unit: the unit's command interface, or null without AI module.
AICommandInterface* commandInterfaceOf(const Object& object);
