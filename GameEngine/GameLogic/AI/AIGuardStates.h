#pragma once
// The inner machines of the three guard orders and the parts they share:
//  - AIGuardMachine (AI_GUARD): keeps a unit near a position, an object or a trigger area, scans for
//    enemies every GuardEnemyScanRate frames (findGuardTarget) and strikes back at attackers.
//  - AIGuardRetaliateMachine (AI_GUARD_RETALIATE): strikes back around a fixed post and ends by
//    itself once nothing is left within the inner range (findRetaliateTarget).
//  - AITNGuardMachine (AI_GUARD_TUNNEL_NETWORK): waits inside the player's tunnel network and comes
//    out of the tunnel nearest to a threat (findTunnelTarget, closestTunnel); the network's
//    TunnelTracker shares one target among its guards.
// All three number their states GUARD_INNER (5000) to GUARD_ATTACK_AGGRESSOR (5005): inner (attack
// within the inner range), idle (scan), outer (chase), return (back to the post), crate (passes on
// at once) and attack-aggressor (strike back). The inner, outer and aggressor states run an
// AIAttackState of their own on the guard machine (whose goal object is the target) with their exit
// conditions. The unit's states that own the machines (AIGuardState, AIGuardRetaliateState,
// AITunnelNetworkGuardState) run as AI_GUARD, AI_GUARD_RETALIATE and AI_GUARD_TUNNEL_NETWORK.
//
// Units that guard by entering (EnterGuard) do not attack: the inner state of the guard and the
// retaliate machines runs an AIEnterState of its own into the target instead. The tunnel guard's
// return state is an AIEnterState aimed at the tunnel nearest the unit.
//
// The guard and tunnel guard states lock the unit's AI state machine while their inner machine
// updates (no state change from inside); the retaliate state does not. An order the unit gets
// meanwhile (an inner state ordering its own unit) is held by the AI module and runs once the lock
// is lifted, ending the guard order in its favour. All three end their run
// when a jet has no ammunition left (the tunnel guard: any unit), and their inner machines are
// owned through InnerMachineOwner, so an inner state that ends the composite state from within
// never frees the machine it runs in.
//
// Exit conditions (AttackExitConditionsInterface) tell a guard's attack when to stop:
// ExitConditions (flags EXIT_IF_OUTSIDE_RADIUS, EXIT_IF_CHASE_TIME_UP, EXIT_IF_NO_TARGET around a
// centre), GuardRetaliateExitConditions (the same, and the attacker itself must stay within its
// inner range of the centre) and TunnelNetworkExitConditions (a chase time only).
//
// Guard ranges come from AI::adjustedVisionRange: the inner range with VISION_GUARD,
// VISION_ATTITUDE and VISION_GUARD_INNER, the outer range with VISION_GUARD and VISION_ATTITUDE.
//
// Saves (version byte first): AIGuardMachine version 2 (the StateMachine block, guarded object id,
// target id, guard position, the guard area's name, empty for none; an unknown name loads as no
// area); AIGuardRetaliateMachine and AITNGuardMachine version 2 (the StateMachine block, target
// id, guard position); a version-1 machine block holds only its own fields. The guard mode is not
// saved: a loaded machine takes it from its unit's AI module, and a mode outside 0..2 is SaveCode 6.
// AIGuardIdleState version 2 (next scan frame; from version 2 the guarded object's last seen
// position); the other idle states version 1 (next scan frame). AIGuardState, AIGuardRetaliateState
// and AITunnelNetworkGuardState version 1 (machine present, the machine). The inner, outer and
// aggressor states save their version byte 1 only and, when current, are entered again after
// loading (a fresh attack or enter). The guard and retaliate return states version 2 (next scan
// frame; from version 2 the move-to data, without which a loaded guard would drive to the map's
// origin). AITNGuardReturnState version 2 (the AIEnterState form, next scan frame); version 1 (the
// move-to data, the tunnel's id, next scan frame) loads with no wish announced to the tunnel, the
// machine's goal object (saved with the machine) still naming it. The crate state the
// AIPickUpCrateState form.
//
// Logic thread only.

#include "GameEngine/Common/StateMachine/StateMachine.h"
#include "GameEngine/GameLogic/AI/AIAttackStates.h"
#include "GameEngine/GameLogic/AI/AIEnterExitStates.h"
#include "GameEngine/GameLogic/AI/AIMoveStates.h"
#include "GameEngine/GameLogic/AI/AttackExitConditions.h"
#include "GameEngine/GameLogic/AI/InnerMachineOwner.h"

#include <cstdint>
#include <memory>

class Player;
class PolygonTrigger;

enum GuardMode : int32_t {
    GUARD_MODE_NORMAL = 0,
    GUARD_MODE_WITHOUT_PURSUIT = 1,   // never chases beyond the inner range
    GUARD_MODE_FLYING_UNITS_ONLY = 2, // scans accept only objects on an air locomotor
};

enum GuardStateType : StateID {
    GUARD_INNER = 5000,
    GUARD_IDLE = 5001,
    GUARD_OUTER = 5002,
    GUARD_RETURN = 5003,
    GUARD_PICK_UP_CRATE = 5004,
    GUARD_ATTACK_AGGRESSOR = 5005,
};

// The unit's guard ranges (0 without TheAI).
float guardInnerRange(const Object& unit);
float guardOuterRange(const Object& unit);

// The transition condition of the guard states that strike back: the owner's last attacker (the
// mark is cleared whenever there is one) is a live enemy that the unit, able to attack now, may
// attack (attack kind 0, from the AI).
bool attackedByAttackableEnemy(State* state, void* userData);
// As attackedByAttackableEnemy without asking whether the unit can attack now (a unit inside a
// tunnel cannot).
bool tunnelGuardAttackedByEnemy(State* state, void* userData);

// --- Exit conditions ---

class ExitConditions : public AttackExitConditionsInterface {
public:
    static constexpr int32_t EXIT_IF_OUTSIDE_RADIUS = 1;
    static constexpr int32_t EXIT_IF_CHASE_TIME_UP = 2;
    static constexpr int32_t EXIT_IF_NO_TARGET = 4;
    static constexpr int32_t EXIT_ALL = 7;

    // Target alive: the chase time is up (flag 2), or it stands outside the circle in the map plane
    // (flag 1). Target gone: flag 4.
    bool attackShouldEnd(const StateMachine& attackMachine) const override;

    int32_t flags = 0;
    Coord3D centre{};
    float radiusSquared = 0.0f;
    uint32_t chaseEndFrame = 0;
};

class GuardRetaliateExitConditions : public ExitConditions {
public:
    // As ExitConditions; a target inside the circle still ends the attack (flag 1) once the
    // attacking unit itself is farther from the centre than its inner range.
    bool attackShouldEnd(const StateMachine& attackMachine) const override;
};

class TunnelNetworkExitConditions : public AttackExitConditionsInterface {
public:
    // At or past the chase end frame, whatever the target does.
    bool attackShouldEnd(const StateMachine& attackMachine) const override;

    uint32_t chaseEndFrame = 0;
};

// --- States that fight ---

// What the states that attack share: their exit conditions, the attack state they own while the
// fight lasts (an AIAttackState on the guard machine, whose goal object becomes the target), or
// the enter state of an enter guard's inner state, their end on exit, and their save.
template <typename Conditions>
class AIGuardAttackingState : public State {
public:
    // `clearsTeamTarget`: leaving the state also clears the shared target of the unit's team.
    AIGuardAttackingState(StateMachine* machine, const char* name, bool clearsTeamTarget)
        : State(machine, name), m_clearsTeamTarget(clearsTeamTarget)
    {}

    // The attack's update, else the enter state's; success without either.
    StateReturnType update() override;
    // Ends the attack or the entry (its exit with the same status) and deletes it.
    void onExit(StateExitType status) override;

    AIAttackState* getAttackState() const { return m_attack.get(); }
    AIEnterState* getEnterState() const { return m_enter.get(); }
    const Conditions& getExitConditions() const { return m_exitConditions; }

    void crc(Xfer&) override {}
    // Version 2: the exit conditions, then the attack (its follow flag and snapshot) and the enter
    // state when there are any. Version 1 holds nothing else.
    void xfer(Xfer& xfer) override;
    // A current state loaded from version 1 is entered again, which starts a fresh attack; one
    // loaded from version 2 goes on with the saved attack.
    void loadPostProcess() override;

protected:
    // Attacks `target`, which becomes the guard machine's goal object, with these exit conditions:
    // the attack's enter result, an attack that ends at once counting as success.
    StateReturnType startAttack(Object& target, bool follow);
    // Enters `target`, which becomes the guard machine's goal object: STATE_CONTINUE while the
    // entry goes on, else STATE_SUCCESS.
    StateReturnType startEnter(Object& target);

    Conditions m_exitConditions;
    std::unique_ptr<AIAttackState> m_attack;
    std::unique_ptr<AIEnterState> m_enter;

private:
    bool m_clearsTeamTarget = false;
    // The last load read the attack and enter states (version 2).
    bool m_loadedFight = false;
};

// --- AIGuardMachine ---

class AIGuardMachine : public StateMachine {
    MEMORY_POOL_GLUE_WITH_NAME(AIGuardMachine, "AIGuardMachinePool")
public:
    static constexpr uint8_t SAVE_VERSION = 2;

    explicit AIGuardMachine(Object* owner);

    // The scan: true with the target in targetId.
    bool findGuardTarget();
    // The guarded object while it lives; else null.
    Object* guardedObject() const;
    // The guarded object's position while it lives, else the guard position.
    Coord3D guardPoint() const;

    ObjectID getGuardedObjectID() const { return m_guardedObjectId; }
    void setGuardedObjectID(ObjectID id) { m_guardedObjectId = id; }
    const PolygonTrigger* getGuardArea() const { return m_guardArea; }
    void setGuardArea(const PolygonTrigger* area) { m_guardArea = area; }
    const Coord3D& getGuardPosition() const { return m_guardPosition; }
    void setGuardPosition(const Coord3D& position) { m_guardPosition = position; }
    ObjectID getTargetID() const { return m_targetId; }
    void setTargetID(ObjectID id) { m_targetId = id; }
    int32_t getGuardMode() const { return m_guardMode; }
    void setGuardMode(int32_t mode) { m_guardMode = mode; }

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    ObjectID m_guardedObjectId = INVALID_ID;
    const PolygonTrigger* m_guardArea = nullptr;
    Coord3D m_guardPosition{};
    ObjectID m_targetId = INVALID_ID;
    int32_t m_guardMode = GUARD_MODE_NORMAL;
};

// GUARD_IDLE: scans every GuardEnemyScanRate frames (the first after a random part of it); a
// target succeeds (to GUARD_INNER); a guarded object that moved more than 20 on either axis since
// it was last seen fails (to GUARD_RETURN); otherwise it sleeps until the next scan.
class AIGuardIdleState : public IdleScanState<> {
    MEMORY_POOL_GLUE(AIGuardIdleState)
public:
    static constexpr uint8_t SAVE_VERSION = 2;
    // Squared distance on one axis beyond which a guarded object counts as moved.
    static constexpr float MOVED_SQUARED = 400.0f;

    explicit AIGuardIdleState(StateMachine* machine) : IdleScanState(machine, "AIGuardIdleState") {}

    StateReturnType onEnter() override;
    StateReturnType update() override;
    bool isGuardIdle() const override { return true; }

    const Coord3D& getLastSeenPosition() const { return m_lastSeenPosition; }

    void xfer(Xfer& xfer) override;

private:
    Coord3D m_lastSeenPosition{};
};

// The guard machine's fights: the exit centre follows the guarded object while it lives; leaving
// clears the shared target of the unit's team. Their attack answers isAttack.
class AIGuardFightState : public AIGuardAttackingState<ExitConditions> {
public:
    AIGuardFightState(StateMachine* machine, const char* name) : AIGuardAttackingState(machine, name, true) {}

    StateReturnType update() override;
    bool isAttack() const override { return m_attack != nullptr && m_attack->isAttack(); }
};

// GUARD_INNER: attacks the target within the inner range of the guard point; an enter guard enters
// it (no target: success).
class AIGuardInnerState : public AIGuardFightState {
    MEMORY_POOL_GLUE(AIGuardInnerState)
public:
    explicit AIGuardInnerState(StateMachine* machine) : AIGuardFightState(machine, "AIGuardInner") {}
    StateReturnType onEnter() override;
};

// GUARD_ATTACK_AGGRESSOR: attacks the source of the last damage (following it) within the inner
// range for at most GuardChaseUnitsDuration frames.
class AIGuardAttackAggressorState : public AIGuardFightState {
    MEMORY_POOL_GLUE(AIGuardAttackAggressorState)
public:
    explicit AIGuardAttackAggressorState(StateMachine* machine)
        : AIGuardFightState(machine, "AIGuardAttackAggressorState")
    {}
    StateReturnType onEnter() override;
};

// GUARD_OUTER: chases the target within the outer range (the area's radius when larger) for
// GuardChaseUnitsDuration frames, refreshed while the target is within the inner range of the
// centre; never in GUARD_MODE_WITHOUT_PURSUIT.
class AIGuardOuterState : public AIGuardAttackingState<ExitConditions> {
    MEMORY_POOL_GLUE(AIGuardOuterState)
public:
    explicit AIGuardOuterState(StateMachine* machine) : AIGuardAttackingState(machine, "AIGuardOuter", false) {}
    StateReturnType onEnter() override;
    StateReturnType update() override;
    bool isAttack() const override { return m_attack != nullptr && m_attack->isAttack(); }
};

// What the guard and retaliate return states share: the drive back to the post (moved to a nearby
// usable cell for ground movers) and a scan every GuardEnemyReturnScanRate frames (the first after a
// random part of it); a target fails the state (to GUARD_INNER), arrival succeeds (to GUARD_IDLE).
// Save version 2: next scan frame, then (from version 2) the move-to data.
class AIGuardReturnStateBase : public AIInternalMoveToState {
public:
    static constexpr uint8_t SAVE_VERSION = 2;

    AIGuardReturnStateBase(StateMachine* machine, const char* name) : AIInternalMoveToState(machine, name) {}

    StateReturnType onEnter() override;
    StateReturnType update() override;

    uint32_t getNextScanFrame() const { return m_nextScanFrame; }

    void xfer(Xfer& xfer) override;

protected:
    virtual Coord3D post() const = 0;
    virtual bool scan() = 0;

private:
    uint32_t m_nextScanFrame = 0;
};

// GUARD_RETURN: back to the guard point, or the area's centre.
class AIGuardReturnState : public AIGuardReturnStateBase {
    MEMORY_POOL_GLUE(AIGuardReturnState)
public:
    explicit AIGuardReturnState(StateMachine* machine) : AIGuardReturnStateBase(machine, "AIGuardReturn") {}

protected:
    Coord3D post() const override;
    bool scan() override;
};

// GUARD_PICK_UP_CRATE of every guard machine: no crate is remembered for a guard, so it passes on
// at once, also when loaded as the current state (the AIPickUpCrateState save form).
class AIGuardPickUpCrateState : public AIPickUpCrateState {
    MEMORY_POOL_GLUE(AIGuardPickUpCrateState)
public:
    explicit AIGuardPickUpCrateState(StateMachine* machine) : AIPickUpCrateState(machine) {}
    StateReturnType onEnter() override { return STATE_SUCCESS; }
    StateReturnType update() override { return STATE_SUCCESS; }
};

// --- AIGuardRetaliateMachine ---

class AIGuardRetaliateMachine : public StateMachine {
    MEMORY_POOL_GLUE_WITH_NAME(AIGuardRetaliateMachine, "AIGuardRetaliateMachinePool")
public:
    static constexpr uint8_t SAVE_VERSION = 2;

    explicit AIGuardRetaliateMachine(Object* owner);

    // The scan around the guard position within the inner range (buildings only when worth
    // fighting): true with the target in targetId.
    bool findRetaliateTarget();

    const Coord3D& getGuardPosition() const { return m_guardPosition; }
    void setGuardPosition(const Coord3D& position) { m_guardPosition = position; }
    ObjectID getTargetID() const { return m_targetId; }
    void setTargetID(ObjectID id) { m_targetId = id; }

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    Coord3D m_guardPosition{};
    ObjectID m_targetId = INVALID_ID;
};

// GUARD_IDLE of the retaliate machine: one scan after a random part of GuardEnemyScanRate; a hit
// succeeds (to GUARD_INNER), a miss fails, which ends the machine with success.
class AIGuardRetaliateIdleState : public IdleScanState<> {
    MEMORY_POOL_GLUE(AIGuardRetaliateIdleState)
public:
    explicit AIGuardRetaliateIdleState(StateMachine* machine) : IdleScanState(machine, "AIGuardRetaliateIdleState") {}

    StateReturnType onEnter() override;
    StateReturnType update() override;

    // Version 1: next scan frame.
    void xfer(Xfer& xfer) override;
};

// The retaliate machine's fights (centre: the post). The aggressor state strikes at the target or
// else the source of the last damage (healing and vanished sources start nothing) within outer +
// inner range for GuardChaseUnitsDuration frames; leaving clears the team's shared target.
class AIGuardRetaliateAttackAggressorState : public AIGuardAttackingState<GuardRetaliateExitConditions> {
    MEMORY_POOL_GLUE(AIGuardRetaliateAttackAggressorState)
public:
    explicit AIGuardRetaliateAttackAggressorState(StateMachine* machine)
        : AIGuardAttackingState(machine, "AIGuardRetaliateAttackAggressorState", true)
    {}
    StateReturnType onEnter() override;
};

// GUARD_INNER: attacks the target within 1.5 x the inner range while the unit itself stays within
// its inner range of the post, or enters it (an enter guard); leaving clears the team's shared
// target.
class AIGuardRetaliateInnerState : public AIGuardAttackingState<GuardRetaliateExitConditions> {
    MEMORY_POOL_GLUE(AIGuardRetaliateInnerState)
public:
    explicit AIGuardRetaliateInnerState(StateMachine* machine)
        : AIGuardAttackingState(machine, "AIGuardRetaliateInner", true)
    {}
    StateReturnType onEnter() override;
};

// GUARD_OUTER: chases within 0.67 x (outer + inner range) of the post for GuardChaseUnitsDuration
// frames, refreshed while the target is within the inner range of the post.
class AIGuardRetaliateOuterState : public AIGuardAttackingState<GuardRetaliateExitConditions> {
    MEMORY_POOL_GLUE(AIGuardRetaliateOuterState)
public:
    explicit AIGuardRetaliateOuterState(StateMachine* machine)
        : AIGuardAttackingState(machine, "AIGuardRetaliateOuter", false)
    {}
    StateReturnType onEnter() override;
    StateReturnType update() override;
};

// GUARD_RETURN: back to the post.
class AIGuardRetaliateReturnState : public AIGuardReturnStateBase {
    MEMORY_POOL_GLUE(AIGuardRetaliateReturnState)
public:
    explicit AIGuardRetaliateReturnState(StateMachine* machine)
        : AIGuardReturnStateBase(machine, "AIGuardRetaliateReturn")
    {}

protected:
    Coord3D post() const override;
    bool scan() override;
};

// --- AITNGuardMachine ---

// The tunnel of the player's network nearest (in the map plane) to the position, walking the
// network's tunnel ids in order (ids of no object skipped, the earlier tunnel kept on a tie); null
// without a network or a live tunnel.
Object* closestTunnel(const Player* player, const Coord3D& position);

class AITNGuardMachine : public StateMachine {
    MEMORY_POOL_GLUE_WITH_NAME(AITNGuardMachine, "AITNGuardMachinePool")
public:
    static constexpr uint8_t SAVE_VERSION = 2;

    explicit AITNGuardMachine(Object* owner);

    // The team's shared target; else the network's shared target; else the first tunnel whose own
    // AI aims at an enemy, or whose last damage with effect less than GuardEnemyScanRate frames ago
    // came from an enemy the unit could strike back at (that source becomes the team's and the
    // network's shared target). True with the target in targetId.
    bool findTunnelTarget();

    const Coord3D& getGuardPosition() const { return m_guardPosition; }
    void setGuardPosition(const Coord3D& position) { m_guardPosition = position; }
    ObjectID getTargetID() const { return m_targetId; }
    void setTargetID(ObjectID id) { m_targetId = id; }
    int32_t getGuardMode() const { return m_guardMode; }
    void setGuardMode(int32_t mode) { m_guardMode = mode; }

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    Coord3D m_guardPosition{};
    ObjectID m_targetId = INVALID_ID;
    int32_t m_guardMode = GUARD_MODE_NORMAL;
};

// GUARD_IDLE of the tunnel machine: scans every GuardEnemyScanRate frames with the AI machine's goal
// object cleared. No target: a unit outside any container whose player has a tunnel fails (back
// into the network), else it sleeps. A target: a unit outside succeeds (to GUARD_INNER); a unit
// inside is released through the tunnel nearest the target unless that exit is blocked (the next
// scan finds it outside); no such tunnel or exit fails.
class AITNGuardIdleState : public IdleScanState<> {
    MEMORY_POOL_GLUE(AITNGuardIdleState)
public:
    explicit AITNGuardIdleState(StateMachine* machine) : IdleScanState(machine, "AITNGuardIdleState") {}

    StateReturnType onEnter() override;
    StateReturnType update() override;

    // Version 1: next scan frame.
    void xfer(Xfer& xfer) override;
};

// GUARD_RETURN of the tunnel machine: enters the tunnel nearest the unit (none: failure; a unit
// already inside succeeds). A shared target of the team, or else of the network, fails it (to
// GUARD_INNER); any end of the entry counts as success (to GUARD_IDLE).
class AITNGuardReturnState : public AIEnterState {
    MEMORY_POOL_GLUE(AITNGuardReturnState)
public:
    static constexpr uint8_t SAVE_VERSION = 2;

    explicit AITNGuardReturnState(StateMachine* machine) : AIEnterState(machine) {}
    StateReturnType onEnter() override;
    StateReturnType update() override;

    uint32_t getNextScanFrame() const { return m_nextScanFrame; }

    void xfer(Xfer& xfer) override;

private:
    uint32_t m_nextScanFrame = 0;
};

// GUARD_INNER: fights the target for GuardChaseUnitsDuration frames wherever it goes; a killed
// target is replaced by the team's or the network's shared target (the chase time starts again),
// and a team target other than the one fought is taken up, the fought one shared with the network.
class AITNGuardInnerState : public AIGuardAttackingState<TunnelNetworkExitConditions> {
    MEMORY_POOL_GLUE(AITNGuardInnerState)
public:
    explicit AITNGuardInnerState(StateMachine* machine) : AIGuardAttackingState(machine, "AITNGuardInner", false) {}
    StateReturnType onEnter() override;
    StateReturnType update() override;
};

// GUARD_OUTER: fights on for GuardChaseUnitsDuration frames (never in GUARD_MODE_WITHOUT_PURSUIT);
// a lost target is replaced by the team's shared target when the team shares one.
class AITNGuardOuterState : public AIGuardAttackingState<TunnelNetworkExitConditions> {
    MEMORY_POOL_GLUE(AITNGuardOuterState)
public:
    explicit AITNGuardOuterState(StateMachine* machine) : AIGuardAttackingState(machine, "AITNGuardOuter", false) {}
    StateReturnType onEnter() override;
    StateReturnType update() override;
};

// GUARD_ATTACK_AGGRESSOR: attacks the source of the last damage (following it), shares it with the
// network while firing at it; leaving clears the team's shared target.
class AITNGuardAttackAggressorState : public AIGuardAttackingState<TunnelNetworkExitConditions> {
    MEMORY_POOL_GLUE(AITNGuardAttackAggressorState)
public:
    explicit AITNGuardAttackAggressorState(StateMachine* machine)
        : AIGuardAttackingState(machine, "AITNGuardAttackAggressorState", true)
    {}
    StateReturnType onEnter() override;
    StateReturnType update() override;
};

// --- The unit's guard states ---

// What the unit's three guard states share: the owned inner machine, deleted on exit (which also
// advances the AI module's guard kind), the attack answer of its current state, and the save.
template <typename Machine>
class AIGuardOwnerState : public State {
public:
    AIGuardOwnerState(StateMachine* machine, const char* name) : State(machine, name) {}

    void onExit(StateExitType status) override;
    // The inner machine's current state's answer; true while it has none.
    bool isAttack() const override;

    Machine* getGuardMachine() const { return m_machine.get(); }

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

protected:
    // The inner machine's update with the unit's machine locked; orders the unit gets meanwhile are
    // held and run once the lock is lifted (the guard order then ends: STATE_CONTINUE, the machine
    // has moved on).
    StateReturnType updateHoldingOrders();

    InnerMachineOwner<Machine> m_machine;
};

// AI_GUARD: copies the AI module's guard parameters (position, guarded object, area, mode) into a
// new guard machine, starts it, counts the guard order in the player's statistics and sends the
// machine to GUARD_RETURN.
class AIGuardState : public AIGuardOwnerState<AIGuardMachine> {
    MEMORY_POOL_GLUE(AIGuardState)
public:
    explicit AIGuardState(StateMachine* machine) : AIGuardOwnerState(machine, "AIGuardState") {}

    StateReturnType onEnter() override;
    StateReturnType update() override;
    bool isGuardIdle() const override;
};

// AI_GUARD_RETALIATE: guards the AI state machine's goal position, striking first at its goal object
// (the aggressor); ends with success once nothing is left within the inner range of the post.
class AIGuardRetaliateState : public AIGuardOwnerState<AIGuardRetaliateMachine> {
    MEMORY_POOL_GLUE(AIGuardRetaliateState)
public:
    explicit AIGuardRetaliateState(StateMachine* machine) : AIGuardOwnerState(machine, "AIGuardRetaliateState") {}

    StateReturnType onEnter() override;
    StateReturnType update() override;
};

// AI_GUARD_TUNNEL_NETWORK: guards from inside the player's tunnel network with the AI module's guard
// position and mode; never ends by itself.
class AITunnelNetworkGuardState : public AIGuardOwnerState<AITNGuardMachine> {
    MEMORY_POOL_GLUE(AITunnelNetworkGuardState)
public:
    explicit AITunnelNetworkGuardState(StateMachine* machine) : AIGuardOwnerState(machine, "AITunnelNetworkGuardState")
    {}

    StateReturnType onEnter() override;
    StateReturnType update() override;
};
