#pragma once
// AIUpdate: the unit AI module (module kind and pool "AIUpdateInterface"), the base of the unit-kind
// AI modules. It owns the unit's AIStateMachine (made in onObjectCreated), its locomotor set, the
// targets of its orders, the queued waypoints and the unit's attitude and mood timer. Orders arrive
// through AICommandInterface::dispatchCommand and are turned into states by the command handlers.
//
// Frame update: the machine's result clamped to 1..UPDATE_SLEEP_FOREVER, the stop request and path
// retry frame, then, once the unit is dying (markAsDead), the machine is cleared, set to AI_DEAD and
// locked for good; the movement step may shorten the sleep; a waypoint reached during the update
// makes it run again next frame.
//
// Save (version 6; the checksum uses the version 4 layout, without the speed caps, block counters,
// moving flags, guard mode, path-position index and group columns): see xfer. Loaded counts and
// enumerations are checked; a value out of range is SaveCode 6 (SAVE_CODE_INVALID_DATA).
//
// Logic thread only.

#include "GameEngine/Common/StateMachine/StateMachine.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/Thing/Module.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorSet.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdateModuleData.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include <cstdint>
#include <vector>

class AIGroup;
class AIStateMachine;
class AttackPriorityInfo;
class CommandButton;
class Path;
class PolygonTrigger;
class StateMachine;
class TurretAI;

enum GuardTargetKind : int32_t {
    GUARD_TARGET_POSITION = 0,
    GUARD_TARGET_OBJECT = 1,
    GUARD_TARGET_AREA = 2,
    GUARD_TARGET_NONE = 3,
};

enum LocomotorGoalType : int32_t {
    LOCOMOTOR_GOAL_NONE = 0,
    LOCOMOTOR_GOAL_PATH = 1,
    LOCOMOTOR_GOAL_POSITION = 2,
    LOCOMOTOR_GOAL_ANGLE = 3,
};

// Bits of AIUpdate::getMoodActionFlags.
enum MoodActionFlags : uint32_t {
    MOOD_ACTION_ACT_NORMALLY = 0x01,
    MOOD_ACTION_IGNORE_ATTACKS = 0x02,
    MOOD_ACTION_IGNORE_MOVE_TARGETS = 0x04,
    MOOD_ACTION_LIMITED_PURSUIT = 0x08,
    MOOD_ACTION_NO_ATTACK = 0x10,
    MOOD_ACTION_PASSIVE = 0x20,
    MOOD_ACTION_ALERT = 0x40,
    MOOD_ACTION_AGGRESSIVE = 0x80,
};

class AIUpdate : public UpdateModule, public AIUpdateInterface, public AICommandInterface {
    MODULE_GLUE_WITH_NAMES(AIUpdate, AIUpdateModuleData, "AIUpdateInterface", "AIUpdateInterface")
public:
    static constexpr uint8_t CURRENT_VERSION = 6;
    // The save layout the checksum uses: without the fields added in versions 5 and 6.
    static constexpr uint8_t CRC_VERSION = 4;
    static constexpr int32_t MAX_WAYPOINTS = 16;
    // Initial previous and current waypoint ids.
    static constexpr uint32_t NO_WAYPOINT_ID = 16435934;
    static constexpr uint32_t NO_COMPLETED_WAYPOINT_ID = 2147483647;
    static constexpr float NO_SPEED_LIMIT = 999999.0f;
    // Frame limits of the temporary states the handlers start.
    static constexpr int32_t AI_MOVE_TEMPORARY_FRAMES = 600;
    static constexpr int32_t FOLLOW_EXIT_PATH_FRAMES = 300;

    AIUpdate(Thing* thing, const ModuleData* moduleData);
    ~AIUpdate() override;

    // --- Module ---
    AIUpdateInterface* getAIUpdate() override { return this; }
    AIUpdate* getUnitAI() override { return this; }
    void onObjectCreated() override;
    int32_t getUpdatePhase() const override { return 0; }
    DisabledMaskType getDisabledTypesToProcess() const override;
    UpdateSleepTime update() override;
    void prefetchForUpdate() const override;
    void prefetchDependentsForUpdate() const override;

    // --- Orders ---
    void dispatchCommand(const AICommandRecord& command) override;
    virtual bool mayTakeCommand(const AICommandRecord& command) const;
    CommandSourceType getLastCommandSource() const { return m_lastCommandSource; }
    void setLastCommandSource(CommandSourceType source) { m_lastCommandSource = source; }
    // The machine's goal position, clamped half a partition cell inside the terrain's extent for a
    // player's order; other sources are not clamped. Null passes on.
    void setGoalPositionClipped(const Coord3D* position, CommandSourceType source);

    // --- The state machine ---
    AIStateMachine* getStateMachine() const { return m_stateMachine; }
    // The current state's id; INVALID_STATE_ID without machine or state.
    uint32_t currentStateId() const;
    bool isIdle() const override;
    bool isAttacking() const override;
    bool isBusy() const override;
    // The dying unit's next update puts its machine into AI_DEAD for good.
    void markAsDead();
    bool isDead() const { return m_isDead; }
    // Runs the module in the next frame when it would sleep longer and is not inside its update.
    void wakeUpNow() override;
    // The machine's lock is lifted for the change and put back as it was.
    void forceGoalObject(const Object* object);
    // The positions become the goal path, run as AI_FOLLOW_EXIT_PATH in front for at most 300 frames.
    void followExitProductionPath(const std::vector<Coord3D>& positions);

    // Takes over the orders of the first other team member with an AI that is not held: its
    // position when it idles, else its goal and state.
    virtual void joinTeamMateOrders();
    // The weapon bonus conditions HORDE, NATIONALISM and FANATICISM from the horde modules and the
    // player's upgrades "Upgrade_Nationalism" and "Upgrade_Fanaticism".
    void evaluateMoraleBonus();

    // --- Moods and attitude ---
    void setAttitude(int32_t attitude) override { m_attitude = attitude; }
    int32_t getAttitude() const override { return m_attitude; }
    uint32_t getMoodFlags() const override;
    uint32_t getMoodActionFlags(int32_t situation) const;
    // An object to attack, or null (see the mood rules in the source).
    Object* getNextMoodTarget(bool honourTimer, bool idleCheck);
    // Next check = now + the AI data's ForceIdleMSEC, randomised on the next use.
    void resetMoodTimer();
    void setNextMoodCheckFrame(uint32_t frame);
    void wakeMoodCheckIfIdle();
    uint32_t getNextMoodCheckFrame() const { return m_nextMoodCheckFrame; }
    bool isMoodCheckRandomised() const { return m_randomizeNextMoodCheck; }

    // --- Victim ---
    // With null, the previous victim's AI hears that it is no longer attacked.
    void setCurrentVictim(const Object* victim);
    ObjectID getCurrentVictimID() const { return m_currentVictimID; }
    Object* getAttackTargetObject() const override;

    // --- Guard ---
    GuardTargetKind getGuardTargetKind() const { return m_guardTargetKind; }
    GuardTargetKind getNextGuardTargetKind() const { return m_nextGuardTargetKind; }
    // The next kind becomes the kind; the next kind becomes GUARD_TARGET_NONE.
    void advanceGuardTargetKind();
    const Coord3D& getGuardPosition() const { return m_guardPosition; }
    ObjectID getGuardObject() const { return m_guardObjectID; }
    const PolygonTrigger* getGuardArea() const { return m_guardArea; }
    int32_t getGuardMode() const { return m_guardMode; }

    // --- Waypoint queue (the player's shift-queued moves) ---
    // False (nothing queued) when the queue already holds MAX_WAYPOINTS positions.
    bool queueWaypoint(const Coord3D& position);
    void clearWaypointQueue();
    void executeWaypointQueue();
    int32_t getWaypointQueueCount() const { return m_waypointCount; }
    const Coord3D& getQueuedWaypoint(int32_t index) const { return m_waypointQueue[index]; }
    bool isWaypointQueueRunning() const { return m_executingWaypointQueue; }

    // --- Locomotors ---
    // SET_NORMAL means SET_NORMAL_UPGRADED while the upgraded flag is set. False (nothing changes)
    // when the module data has no such set. Unit kinds may choose another set than the one asked for.
    virtual bool chooseLocomotorSet(LocomotorSetType set);
    void setUpgradedLocomotor(bool upgraded);
    LocomotorSetType getCurrentLocomotorSetType() const { return m_locomotors.currentType; }
    const LocomotorSet& getLocomotorSet() const { return m_locomotors.set; }
    const Locomotor* getCurLocomotor() const override { return m_locomotors.current; }
    Locomotor* getCurrentLocomotor() const { return m_locomotors.current; }
    // On: sets whichever of PRECISE_Z_POS, ULTRA_ACCURATE and ALLOW_INVALID_POSITION `flags` names
    // on the current locomotor (other bits are ignored); off: clears every bit of `flags`. Nothing
    // happens without a current locomotor.
    void setLocomotorFlags(uint32_t flags, bool on);
    void setLocomotorGoalPath();
    void setLocomotorGoalPosition(const Coord3D& position);
    void setLocomotorGoalAngle(float angle);
    void clearLocomotorGoal();
    // Leaves the unit without a steering goal (unit kinds that must keep moving steer on instead).
    virtual void stopSteering() { clearLocomotorGoal(); }
    LocomotorGoalType getLocomotorGoalType() const { return m_locomotorGoalType; }
    const Coord3D& getLocomotorGoalData() const { return m_locomotorGoalData; }
    // The movement step of the frame; without the movement layer the module asks for no wake-up.
    virtual UpdateSleepTime doLocomotor();

    // --- Stop and path flags ---
    void requestStop();
    void markMovementStarted();
    bool isMoving() const { return m_isMoving; }

    // --- The object code's AI interface ---
    void retargetReplacedObject(ObjectID oldId, ObjectID newId) override;
    // The unit's cell reservations go with it.
    void onObjectBeingDestroyed() override;
    void destroyPath() override;
    void setRecruitable(bool recruitable) override { m_isRecruitable = recruitable; }
    bool isRecruitable() const { return m_isRecruitable; }
    void aiIdle(CommandSourceType source) override { issueCommandType5(source); }
    ObjectID getIgnoredObstacleID() const override { return m_ignoreObstacleID; }
    // Aircraft and hovercraft: the current locomotor hovers or flies on wings.
    bool landsAtDestination() const override;
    ICoord2D getReservedGoalCell() const override { return m_reservedGoalCell; }
    void setReservedGoalCell(const ICoord2D& cell) override { m_reservedGoalCell = cell; }
    ICoord2D getReservedPositionCell() const override { return m_reservedPositionCell; }
    void setReservedPositionCell(const ICoord2D& cell) override { m_reservedPositionCell = cell; }
    bool isMovingAway() const override { return m_movingAway; }
    bool isBusyOrMoving() const override;

    // The crate a computer player's unit is to collect (given when its kill leaves one behind).
    void setCrateToCollect(ObjectID crate) { m_crateID = crate; }
    ObjectID getCrateToCollect() const { return m_crateID; }

    // The mark of a unit an assault transport counts among its team (kept for the unit's own
    // queries; nothing decides by it, so it is not saved).
    void setIsInAssaultTeam(bool member) { m_inAssaultTeam = member; }
    bool isInAssaultTeam() const { return m_inAssaultTeam; }

    // The group column layout (high 16 bits: column at the destination, low: along the path).
    void setGroupColumns(int32_t columns) { m_groupColumns = columns; }
    int32_t getGroupColumns() const { return m_groupColumns; }

    // --- Save ---
    void crc(Xfer& xfer) override;
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;
    // The start of a unit-kind module's transfer: its own version byte (`currentVersion`), then this
    // module's part, its checksum layout when `forChecksum`. Returns the version read or written.
    XferVersion xferVersionAndAIPart(Xfer& xfer, uint8_t currentVersion, bool forChecksum);

    // --- Turrets and attacks (AIUpdateTurrets.cpp) ---
    // Turret 0 (`Turret`) or 1 (`AltTurret`); an absent turret gives the neutral answer.
    TurretAI* getTurretAI(int32_t index) const;
    bool getTurretRotAndPitch(int32_t index, float* angle, float* pitch) const;
    bool getTurretAngleAndPitch(int32_t index, float* angle, float* pitch) const override
    {
        return getTurretRotAndPitch(index, angle, pitch);
    }
    float getTurretTurnRate(int32_t index) const;
    // The first turret controlling the current weapon's slot, or -1.
    int32_t turretForCurrentWeapon() const;
    int32_t getWhichTurretForWeaponSlot(int32_t slot, float* angle, float* pitch) const override;
    bool isTurretEnabled(int32_t index) const override;
    void setTurretEnabled(int32_t index, bool enabled);
    bool isTurretInNaturalPosition(int32_t index) const;
    bool isWeaponSlotOnTurretAndAimingAtTarget(int32_t slot, const Object* victim) const override;
    void recenterTurret(int32_t index);
    void setTurretTargetObject(int32_t index, Object* object, bool forced);
    void setTurretTargetPosition(int32_t index, const Coord3D* position);
    int32_t getRecordedTurret() const { return m_recordedTurret; }
    void setRecordedTurret(int32_t index) { m_recordedTurret = index; }
    const AttackPriorityInfo* getAttackPriorityInfo() const { return m_attackPriorityInfo; }
    // The set the unit's target searches score by (null: by nearness); not owned.
    void setAttackPriorityInfo(const AttackPriorityInfo* info) { m_attackPriorityInfo = info; }
    // Hooks of the unit kinds: another unit started (or stopped) targeting this one; whether this
    // unit asks its attackers to hold fire; the attack lost its target.
    virtual void notifyTargetedBy(const Object* attacker, bool targeted) {}
    virtual bool asksAttackersToHoldFire() const { return false; }
    virtual void onAttackTargetLost() {}

private:
    void createTurrets();
    void destroyTurrets();
    // The turrets' updates; the smallest of `sleep` and their sleeps.
    int32_t updateTurrets(int32_t sleep);
    void xferTurrets(Xfer& xfer);
    TurretAI* m_turrets[2] = {};

protected:
    // The machine of the unit; unit-kind modules make their own derived machine.
    virtual AIStateMachine* makeStateMachine();

    // Command handlers (a handler that does nothing is a hook for the unit-kind modules).
    virtual void moveToPositionCommand(const Coord3D& position, CommandSourceType source);
    virtual void moveToObjectCommand(Object* object, CommandSourceType source);
    virtual void moveToPositionAndEvacuateCommand(const Coord3D& position, CommandSourceType source);
    virtual void moveToPositionEvacuateAndExitCommand(const Coord3D& position, CommandSourceType source);
    virtual void idleCommand(CommandSourceType source);
    virtual void tightenToPositionCommand(const Coord3D& position, CommandSourceType source);
    // Kinds 6, 7, 46 and 47: the state to enter comes with the call.
    virtual void followWaypointPathCommand(const Waypoint* waypoint, uint32_t stateId, CommandSourceType source);
    virtual void followPositionListCommand(const std::vector<Coord3D>& positions, Object* ignoreObject, bool exitPath,
                                           CommandSourceType source);
    virtual void addWaypointCommand(const Coord3D& position, CommandSourceType source);
    virtual void attackObjectCommand(Object* victim, int32_t maxShots, bool forced, CommandSourceType source);
    virtual void guardRetaliateCommand(Object* victim, const Coord3D& position, int32_t maxShots,
                                       CommandSourceType source);
    virtual void attackTeamCommand(Team* team, int32_t maxShots, CommandSourceType source);
    virtual void attackPositionCommand(const Coord3D& position, int32_t maxShots, CommandSourceType source);
    virtual void attackMoveToPositionCommand(const Coord3D& position, int32_t maxShots, CommandSourceType source);
    virtual void attackFollowWaypointPathCommand(const Waypoint* waypoint, int32_t maxShots, bool asTeam,
                                                 CommandSourceType source);
    virtual void huntCommand(CommandSourceType source);
    virtual void dockCommand(Object* dock, CommandSourceType source);
    virtual void guardPositionCommand(const Coord3D& position, int32_t mode, CommandSourceType source);
    virtual void guardObjectCommand(Object* object, int32_t mode, CommandSourceType source);
    virtual void guardAreaCommand(const PolygonTrigger* area, int32_t mode, CommandSourceType source);
    virtual void guardTunnelNetworkCommand(int32_t mode, CommandSourceType source);
    virtual void attackAreaCommand(const PolygonTrigger* area, CommandSourceType source);
    virtual void faceObjectCommand(Object* object, CommandSourceType source);
    virtual void facePositionCommand(const Coord3D& position, CommandSourceType source);
    virtual void wanderCommand(const Waypoint* waypoint, CommandSourceType source);
    virtual void wanderInPlaceCommand(CommandSourceType source);
    virtual void panicCommand(const Waypoint* waypoint, CommandSourceType source);
    virtual void busyCommand(CommandSourceType source);
    // Steps aside for `other` (AIUpdateMoveAway.cpp); unit kinds that never step aside answer false.
    virtual void moveOutOfTheWayCommand(Object* other, CommandSourceType source);
    virtual bool acceptsMoveOutOfTheWay() const { return true; }
    // The orders of containers, builders, transports and command buttons. Repair, resume
    // construction, railed transport and button-at-position orders do nothing here (unit-kind
    // modules act on them).
    virtual void repairCommand(Object* structure, CommandSourceType source) {}
    virtual void resumeConstructionCommand(Object* structure, CommandSourceType source) {}
    virtual void getHealedCommand(Object* healer, CommandSourceType source);
    virtual void getRepairedCommand(Object* repairer, CommandSourceType source);
    virtual void enterCommand(Object* container, CommandSourceType source);
    // Without `container`, the one the unit is in.
    virtual void exitCommand(Object* container, bool instantly, CommandSourceType source);
    virtual void evacuateCommand(int32_t revealStealthed, bool instantly, CommandSourceType source);
    virtual void executeRailedTransportCommand(CommandSourceType source) {}
    virtual void goProneCommand(const DamageInfo& damage, CommandSourceType source);
    virtual void hackInternetCommand(CommandSourceType source);
    virtual void rappelIntoCommand(Object* target, const Coord3D& position, CommandSourceType source);
    virtual void combatDropCommand(Object* target, const Coord3D& position, CommandSourceType source);
    virtual void commandButtonCommand(const CommandButton* button, CommandSourceType source);
    virtual void commandButtonPositionCommand(const CommandButton* button, const Coord3D& position,
                                              CommandSourceType source)
    {}
    virtual void commandButtonObjectCommand(const CommandButton* button, Object* object, CommandSourceType source);

private:
    // The common steps of the handlers: record the source and enter the state; before that, clear
    // the machine and set the clipped goal position, the goal object or the goal waypoint (the first
    // two also unblock the unit).
    void startState(StateID state, CommandSourceType source);
    void startPositionOrder(const Coord3D& position, StateID state, CommandSourceType source);
    void startObjectOrder(const Object* object, StateID state, CommandSourceType source);
    void startWaypointOrder(const Waypoint* waypoint, StateID state, CommandSourceType source);
    bool isMobileUnit() const;
    bool isProjectile() const;
    void unblock();
    // The record's integer as the current weapon's shot limit.
    void applyShotLimit(int32_t maxShots) const;
    // The next guard target kind, or the kind itself while none is set.
    void noteGuardTargetKind(GuardTargetKind kind);
    // The surfaces of the pathfinding cell under the object (ground and air off the map).
    LocomotorSurfaceTypeMask cellSurfaces() const;
    // The whole transfer; `writtenVersion` is the version byte written (6, or 4 for the checksum).
    void xferBody(Xfer& xfer, uint8_t writtenVersion);

    AIStateMachine* m_stateMachine = nullptr;

    // What the update of every frame reads, together in the first two cache lines of the module's
    // own fields (an idle unit's frame then reads few of its lines).
    LocomotorChoice m_locomotors;
    const Waypoint* m_completedWaypoint = nullptr;
    LocomotorGoalType m_locomotorGoalType = LOCOMOTOR_GOAL_NONE;
    uint32_t m_pathRetryFrame = 0;
    int32_t m_blockedFrames = 0;
    int32_t m_blockedInARow = 0;
    int32_t m_unblockedInARow = 0;
    float m_speedCap = NO_SPEED_LIMIT;
    bool m_isBlocked = false;
    bool m_stopSnapping = false;
    bool m_stopRequested = false;
    bool m_isDead = false;
    bool m_insideUpdate = false;
    // Read only while the unit drives.
    float m_smoothedSpeedCap = NO_SPEED_LIMIT;
    float m_desiredSpeed = NO_SPEED_LIMIT;

    // Orders
    CommandSourceType m_lastCommandSource = CMD_FROM_AI;
    ObjectID m_currentVictimID = INVALID_ID;
    const AttackPriorityInfo* m_attackPriorityInfo = nullptr;

    // Guard
    GuardTargetKind m_guardTargetKind = GUARD_TARGET_NONE;
    GuardTargetKind m_nextGuardTargetKind = GUARD_TARGET_NONE;
    int32_t m_guardMode = 0;
    Coord3D m_guardPosition{};
    ObjectID m_guardObjectID = INVALID_ID;
    const PolygonTrigger* m_guardArea = nullptr;

    // Waypoints
    Coord3D m_waypointQueue[MAX_WAYPOINTS]{};
    int32_t m_waypointCount = 0;
    int32_t m_waypointIndex = 0;
    bool m_executingWaypointQueue = false;
    uint32_t m_priorWaypointID = NO_WAYPOINT_ID;
    uint32_t m_currentWaypointID = NO_WAYPOINT_ID;

    // Paths
    Path* m_path = nullptr;
    bool m_waitingForPath = false;
    ObjectID m_pathGoalObjectID = INVALID_ID;
    Coord3D m_requestedDestination{};
    Coord3D m_unnamedPosition{};
    ObjectID m_ignoreObstacleID = INVALID_ID;
    float m_pathLookAhead = 0.0f;
    ICoord2D m_reservedGoalCell{-1, -1};
    ICoord2D m_reservedPositionCell{-1, -1};
    uint32_t m_ignoreCollisionsUntil = 0;
    Coord3D m_stopPosition{};
    bool m_isAttackPath = false;
    bool m_pathReservesGoal = false;
    bool m_isClosestPath = false;
    bool m_isSafePath = false;
    bool m_movingAway = false;
    ObjectID m_repulsorID = INVALID_ID;
    ObjectID m_previousRepulsorID = INVALID_ID;
    ObjectID m_movedAsideFor = INVALID_ID;
    ObjectID m_movedAsideForBefore = INVALID_ID;
    uint32_t m_unnamedWord = 0;
    uint32_t m_lastPathFrame = 0;

    // Movement
    // A save older than version 4 names the set to choose again after loading.
    LocomotorSetType m_reloadLocomotorSet = LOCOMOTORSET_INVALID;
    Coord3D m_locomotorGoalData{};
    bool m_isBlockedAndStuck = false;
    bool m_closestApproach = false;
    bool m_unnamedApproachFlag = false;

    // Turrets
    int32_t m_recordedTurret = -1;

    // Mood
    int32_t m_attitude = ATTITUDE_NORMAL;
    uint32_t m_nextMoodCheckFrame = 0;
    bool m_randomizeNextMoodCheck = false;

    int32_t m_groupColumns = 0;
    ObjectID m_crateID = INVALID_ID;
    int32_t m_pathPositionIndex = -1;

    // Flags
    bool m_isMoving = false;
    bool m_isRecruitable = true;
    bool m_inAssaultTeam = false;

    // ---------------------------------------------------------------------------------------------
    // Orders held while a state updates an inner machine with this module's machine locked (the
    // guard states): an order the locked machine would drop is kept instead and runs, in the order
    // given, once the holder lifts the lock. Held orders never outlive the holder's update.
public:
    void holdCommandsWhileLocked() { ++m_commandHolds; }
    // Ends one hold; the last one runs the held orders (`run` false drops them). True when an order ran.
    bool releaseHeldCommands(bool run = true);

private:
    int32_t m_commandHolds = 0;
    std::vector<AICommandRecord> m_heldCommands;

    // ---------------------------------------------------------------------------------------------
    // Movement (AIUpdateMovement.cpp): path requests and their scheduling, the queued computation,
    // the movement step with its speed caps and stop snapping, and who yields when two units bump.
public:
    // Frames a request waits when the last computation is less than PATH_REQUEST_SPACING frames back.
    static constexpr uint32_t PATH_REQUEST_SPACING = 3;
    static constexpr uint32_t PATH_RETRY_FRAMES = 60;
    static constexpr uint32_t PLAIN_PATH_RETRY_FRAMES = 30;
    static constexpr int32_t MAX_WAYPOINT_PATH_NODES = 1025;
    // More blocked frames in a row than this make the deadlock fix re-plan.
    static constexpr int32_t DEADLOCK_BLOCKED_FRAMES = 90;

    // The object's group, null for none (AIGroup.cpp). The group keeps this link current (it is
    // cleared when the object leaves or the group ends), so it is safe whenever asked; a group can
    // end with any membership change elsewhere, so callers ask at each use and keep nothing.
    AIGroup* getGroup() const;
    // The object's formation id; 0 when it is not in formation.
    uint32_t getFormationID() const;

    void requestClosestPath(const Coord3D& destination);
    void requestAttackPath(ObjectID victim, const Coord3D& destination);
    void requestPath(const Coord3D& destination, bool reserveGoalCells);
    void requestSafePath(ObjectID repulsor);
    void computeQueuedPath() override;
    bool computePath(const Coord3D& destination);
    bool computeAircraftPath(const Coord3D& destination);
    bool computeAttackPath(const Object* victim, const Coord3D* destination);
    void setPath(Path* path);
    Path* getPath() const { return m_path; }
    bool isWaitingForPath() const { return m_waitingForPath; }
    bool isAttackPath() const { return m_isAttackPath; }
    void buildPathFromWaypoints(const Waypoint* first, const Coord2D& offset);
    bool isPositionReachable(const Coord3D* position) const;
    bool mayZonesConnect(const Coord3D& position) const;
    bool hasLocomotorForSurface(LocomotorSurfaceTypeMask surface) const;
    bool isDoingGroundMovement() const override;
    virtual bool usesRemainingPathDistance() const;
    bool isHoverOrWingsLocomotor() const;
    float getLocomotorDistanceToGoal();
    // True when this unit passes through `other` (for the physics caller).
    virtual bool processCollision(Object* other);
    bool blockedBy(const Object* other) const;
    bool hasPriorityOver(const Object* other) const;
    bool isNotAlignedWithPath();
    void setObstacleToIgnore(const Object* object);
    // Steps aside for `other` (the handler of the move-out-of-the-way order joins it here).
    virtual void stepAsideFor(Object* other);
    // Whether the unit may be told to step aside (unit kinds that hold their place answer false).
    virtual bool mayStepAside() const { return true; }

    bool isBlocked() const { return m_isBlockedAndStuck; }
    void setBlockedNeedsNewPath(bool blocked) { m_isBlockedAndStuck = blocked; }
    int32_t getBlockedFrames() const { return m_blockedFrames; }
    void setBlockedFrameCount(int32_t frames) { m_blockedFrames = frames; }
    int32_t getBlockedInARow() const { return m_blockedInARow; }
    void noteBlockedThisFrame() { m_isBlocked = true; }
    bool isBlockedThisFrame() const { return m_isBlocked; }
    float getSpeedCap() const { return m_speedCap; }
    void setMovingAway(bool movingAway) { m_movingAway = movingAway; }
    float getDesiredSpeed() const { return m_desiredSpeed; }
    void setDesiredSpeed(float speed) { m_desiredSpeed = speed; }
    float getPathLookAhead() const { return m_pathLookAhead; }
    void setPathLookAhead(float distance) { m_pathLookAhead = distance; }
    uint32_t getLastPathFrame() const { return m_lastPathFrame; }
    uint32_t getPathRetryFrame() const { return m_pathRetryFrame; }
    uint32_t getIgnoreCollisionsUntil() const { return m_ignoreCollisionsUntil; }
    // Being blocked by other units is not reacted to before `frame`.
    void setIgnoreCollisionsUntil(uint32_t frame) { m_ignoreCollisionsUntil = frame; }
    bool isClosestApproach() const { return m_closestApproach; }
    void setPathPositionIndex(int32_t index) { m_pathPositionIndex = index; }
    int32_t getPathPositionIndex() const { return m_pathPositionIndex; }
    void setStopPosition(const Coord3D& position) { m_stopPosition = position; }
    void setStopSnapping(bool snapping) { m_stopSnapping = snapping; }
    bool isStopSnapping() const { return m_stopSnapping; }
    void setWaypointIDs(uint32_t prior, uint32_t current)
    {
        m_priorWaypointID = prior;
        m_currentWaypointID = current;
    }
    void setCompletedWaypoint(const Waypoint* waypoint) { m_completedWaypoint = waypoint; }
    // Forgets how far the unit got along a waypoint path: no completed, prior or current waypoint.
    void resetPathProgress()
    {
        m_completedWaypoint = nullptr;
        m_priorWaypointID = NO_WAYPOINT_ID;
        m_currentWaypointID = NO_WAYPOINT_ID;
    }
    const Waypoint* getCompletedWaypoint() const { return m_completedWaypoint; }
    ObjectID getMovedAsideFor() const { return m_movedAsideFor; }
    void clearMovedAsideFor()
    {
        m_movedAsideFor = INVALID_ID;
        m_movedAsideForBefore = INVALID_ID;
    }
    // Whether destination adjusting is allowed at all (unit kinds that land precisely answer false).
    virtual bool mayAdjustDestination() const { return true; }
    // The steering point of the current path (false without path or locomotor).
    bool steeringPoint(Coord3D& point, float* distanceAlong);
    // The same point left uncached (false also without a pathfinder).
    bool peekSteeringPoint(Coord3D& point) const override;

private:
    // Queues the unit now, or sets the retry frame `retryFrames` ahead when the last computation is
    // too recent; a full queue sets the retry frame too.
    void schedulePathRequest(uint32_t retryFrames);
    // At the retry frame: queue the unit (a full queue moves the retry frame on).
    void retryPathRequest();
    void clearBlockedState();
    void reserveGoalAtPathEnd();
    bool isDeadlockFixActive() const;
};

// The object's AI update module, or null (objects with the object code's fake AI answer null too).
AIUpdate* aiUpdateOf(const Object* object);
