#pragma once
// The states of the AI state machine that move their object over the ground. AIInternalMoveToState
// owns one goal position: it asks the unit's AI module for a path to it, waits for the path, hands
// it to the locomotor, re-plans when the unit is blocked or the goal has moved, plays the move
// sounds, keeps the MOVING, CLIMBING and RAPPELLING model conditions current and succeeds when the
// unit is within its locomotor's CloseEnoughDist of the path's end (and, on the ground, within 40
// units of its last node). The derived states only choose the goal differently:
//  - AIMoveToState (AI_MOVE_TO): the goal object (led when it moves) or the machine's goal position;
//  - AIMoveAndTightenState (AI_MOVE_AND_TIGHTEN): one re-plan, then adjusting once the path came;
//  - AIMoveAwayFromRepulsorsState (AI_MOVE_AWAY_FROM_REPULSORS): a safe path away from a repulsor;
//  - AIMoveOutOfTheWayState (AI_MOVE_OUT_OF_THE_WAY): the end of the path the AI module was given;
//  - AIMoveAndEvacuateState (AI_MOVE_AND_EVACUATE[_AND_EXIT]): evacuates on arrival, machine locked;
//  - AIMoveAndDeleteState (AI_MOVE_AND_DELETE): leaves the map at the goal and is destroyed;
//  - AIPickUpCrateState (AI_PICK_UP_CRATE): asks for its path on its third update;
//  - AIWanderInPlaceState (AI_WANDER_IN_PLACE): random goals around where it started.
//
// Save: every class writes its version byte (1), then its base, then its own fields; the move
// sound handle is not saved, loadPostProcess starts the sound again.
//
// Logic thread only.

#include "GameEngine/Common/StateMachine/StateMachine.h"
#include "GameEngine/Common/System/Coord.h"

#include <cstdint>

class AIUpdate;
class Object;

class AIInternalMoveToState : public State {
    MEMORY_POOL_GLUE(AIInternalMoveToState)
public:
    // Arrival on the ground also needs the unit this close (2D) to the path's last node.
    static constexpr float ARRIVAL_NODE_DISTANCE = 40.0f;
    // Blocked frames after which the state re-plans without being asked.
    static constexpr int32_t BLOCKED_REPLAN_FRAMES = 60;
    // Blocked frames after which MOVING is cleared.
    static constexpr int32_t BLOCKED_STILL_FRAMES = 7;
    // A moved goal re-plans only when the last path is older than this.
    static constexpr uint32_t GOAL_MOVED_REPLAN_FRAMES = 10;

    AIInternalMoveToState(StateMachine* machine, const char* name);

    StateReturnType onEnter() override;
    void onExit(StateExitType status) override;
    StateReturnType update() override;
    // Asks the AI module for a path to the goal; false when no request could be made.
    virtual bool requestNewPath();
    // Adjusting the goal: off while parachuting or when the AI module refuses it.
    bool mayAdjustGoal() const;

    const Coord3D& getGoalPosition() const { return m_goalPosition; }
    void setGoalPosition(const Coord3D& position) { m_goalPosition = position; }
    bool adjustsDestination() const { return m_adjustDestination; }
    void setAdjustsDestination(bool adjust) { m_adjustDestination = adjust; }
    bool isWaitingForPath() const { return m_waitingForPath; }
    int32_t getMoveSoundHandle() const { return m_moveSoundHandle; }

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override { startMoveSound(); }

protected:
    AIUpdate* ownerAI() const;
    // The goal moved away from where it was when the path came (see the source).
    bool goalMoved(const Coord3D& pathGoal) const;
    void startMoveSound();
    void stopMoveSound();

    Coord3D m_goalPosition{};
    int32_t m_goalLayer = 1;
    Coord3D m_pathGoalPosition{};
    int32_t m_moveSoundHandle = 0;
    uint32_t m_pathFrame = 0;
    uint32_t m_blockedReplanFrame = 0;
    bool m_adjustDestination = true;
    bool m_waitingForPath = false;
};

class AIMoveToState : public AIInternalMoveToState {
    MEMORY_POOL_GLUE(AIMoveToState)
public:
    explicit AIMoveToState(StateMachine* machine, const char* name = "AIMoveToState")
        : AIInternalMoveToState(machine, name)
    {}
    StateReturnType onEnter() override;
    StateReturnType update() override;
    void setMayConvert(bool mayConvert) { m_mayConvert = mayConvert; }
    void xfer(Xfer& xfer) override { AIInternalMoveToState::xfer(xfer); }

private:
    // The goal object's position, raised for a projectile mover.
    Coord3D goalObjectPosition(const Object& goal) const;
    bool m_mayConvert = true;
};

class AIMoveAndTightenState : public AIInternalMoveToState {
    MEMORY_POOL_GLUE(AIMoveAndTightenState)
public:
    explicit AIMoveAndTightenState(StateMachine* machine, const char* name = "AIMoveAndTightenState")
        : AIInternalMoveToState(machine, name)
    {}
    StateReturnType onEnter() override;
    StateReturnType update() override;
    bool requestNewPath() override;
    void xfer(Xfer& xfer) override;

protected:
    int32_t m_replanBudget = 0;
    bool m_waitingToEnableAdjust = false;
};

class AIMoveAwayFromRepulsorsState : public AIMoveAndTightenState {
    MEMORY_POOL_GLUE(AIMoveAwayFromRepulsorsState)
public:
    explicit AIMoveAwayFromRepulsorsState(StateMachine* machine)
        : AIMoveAndTightenState(machine, "AIMoveAwayFromRepulsorsState")
    {}
    StateReturnType onEnter() override;
    void onExit(StateExitType status) override;
    StateReturnType update() override;
    bool requestNewPath() override;
};

class AIMoveOutOfTheWayState : public AIInternalMoveToState {
    MEMORY_POOL_GLUE(AIMoveOutOfTheWayState)
public:
    explicit AIMoveOutOfTheWayState(StateMachine* machine) : AIInternalMoveToState(machine, "AIMoveOutOfTheWayState") {}
    StateReturnType onEnter() override;
    void onExit(StateExitType status) override;
    StateReturnType update() override;
    bool requestNewPath() override;
};

class AIMoveAndEvacuateState : public AIInternalMoveToState {
    MEMORY_POOL_GLUE(AIMoveAndEvacuateState)
public:
    explicit AIMoveAndEvacuateState(StateMachine* machine) : AIInternalMoveToState(machine, "AIMoveAndEvacuateState") {}
    StateReturnType onEnter() override;
    void onExit(StateExitType status) override;
    StateReturnType update() override;
    void xfer(Xfer& xfer) override;

private:
    Coord3D m_savedGoalPosition{};
};

class AIMoveAndDeleteState : public AIInternalMoveToState {
    MEMORY_POOL_GLUE(AIMoveAndDeleteState)
public:
    explicit AIMoveAndDeleteState(StateMachine* machine) : AIInternalMoveToState(machine, "AIMoveAndDeleteState") {}
    StateReturnType onEnter() override;
    void onExit(StateExitType status) override;
    StateReturnType update() override;
    void xfer(Xfer& xfer) override;

private:
    bool m_appendFinalPoint = false;
};

class AIPickUpCrateState : public AIInternalMoveToState {
    MEMORY_POOL_GLUE(AIPickUpCrateState)
public:
    static constexpr int32_t START_DELAY = 3;
    explicit AIPickUpCrateState(StateMachine* machine) : AIInternalMoveToState(machine, "AIPickUpCrateState") {}
    StateReturnType onEnter() override;
    StateReturnType update() override;
    void xfer(Xfer& xfer) override;

private:
    int32_t m_startDelay = 0;
};

class AIWanderInPlaceState : public AIInternalMoveToState {
    MEMORY_POOL_GLUE(AIWanderInPlaceState)
public:
    explicit AIWanderInPlaceState(StateMachine* machine) : AIInternalMoveToState(machine, "AIWanderInPlaceState") {}
    StateReturnType onEnter() override;
    StateReturnType update() override;
    void xfer(Xfer& xfer) override;

private:
    void pickGoal();
    Coord3D m_wanderCentre{};
    int32_t m_checkInterval = 0;
    int32_t m_checkCountdown = 0;
};

// Repulsor checks of the wandering states: every (10 + id mod 8) updates a CAN_BE_REPULSED unit
// looks for a repulsor within its vision range; true when one is near.
bool repulsorNear(Object& object, int32_t& countdown, int32_t interval);
// Appends `position` to the end of the path the unit follows, linked as its new last step.
class Path;
void appendToPathEnd(Path& path, const Coord3D& position, int32_t layer);
