#pragma once
// AIDockMachine: the inner machine of a unit's dock order (AI_DOCK). It walks the unit through the
// dock's queue: claim an approach slot, wait for clearance (moving up a slot whenever the dock
// allows), drive to the entry and action points, repeat the dock's action while parked, and leave
// through the exit point to the rally point. The dock (the machine's goal object, through its
// DockUpdateInterface) decides about slots, clearance and what one action does.
//
// States DOCK_APPROACH (0) to DOCK_MOVE_TO_RALLY (7); the six that drive are move-to states whose
// goal the dock names. Every way out of the approach, wait, advance, entry and dock states either
// tells the dock that a step was reached or releases the docker, and halting the machine (the dock
// state's exit, a new order) always releases it. DOCK_MOVE_TO_DOCK locks the machine; the exits
// of it, of DOCK_PROCESS_DOCK and of DOCK_MOVE_TO_EXIT unlock it.
//
// Saves (version byte first): AIDockState version 1 (machine present, the machine, a flag kept as
// loaded); AIDockMachine version 1 (the StateMachine block; the approach slot,
// -1 or more, else SaveCode 6); AIDockWaitForClearanceState version 2 (the wait start; a version-1
// block waits from the current frame); AIDockProcessDockState version 2 (next action frame, drone
// id; a version-1 block acts at once and looks the drone up again); AIDockApproachState version 2
// (from version 2 the move-to data); the other driving states exactly the move-to data.
//
// Logic thread only.

#include "GameEngine/Common/StateMachine/StateMachine.h"
#include "GameEngine/GameLogic/AI/AIMoveStates.h"
#include "GameEngine/GameLogic/AI/InnerMachineOwner.h"

#include <cstdint>

class DockUpdateInterface;

enum DockStateType : StateID {
    DOCK_APPROACH = 0,
    DOCK_WAIT_FOR_CLEARANCE = 1,
    DOCK_ADVANCE_POSITION = 2,
    DOCK_MOVE_TO_ENTRY = 3,
    DOCK_MOVE_TO_DOCK = 4,
    DOCK_PROCESS_DOCK = 5,
    DOCK_MOVE_TO_EXIT = 6,
    DOCK_MOVE_TO_RALLY = 7,
};

class AIDockMachine : public StateMachine {
    MEMORY_POOL_GLUE_WITH_NAME(AIDockMachine, "AIDockMachinePool")
public:
    static constexpr uint8_t SAVE_VERSION = 1;

    explicit AIDockMachine(Object* owner);
    // The current state exits here, while its machine is still a dock machine to it.
    ~AIDockMachine() override;

    // Tells the dock (while it lives with its dock interface) to release the docker, then halts:
    // the machine is locked and its current state dropped without its exit.
    void halt() override;

    // The dock while it lives, and its dock interface; null when either is missing.
    Object* dock() const { return resolveGoalObject(); }
    DockUpdateInterface* dockInterface() const;

    int32_t getApproachSlot() const { return m_approachSlot; }
    void setApproachSlot(int32_t slot) { m_approachSlot = slot; }

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    // The index of the approach slot the unit holds; -1 for none.
    int32_t m_approachSlot = -1;
};

// DOCK_APPROACH: claims an approach slot at an accepting dock (refused: failure, which ends the
// order) and drives to it; the queue drives around the dock. Arrival is noted at the dock.
class AIDockApproachState : public AIInternalMoveToState {
    MEMORY_POOL_GLUE(AIDockApproachState)
public:
    static constexpr uint8_t SAVE_VERSION = 2;

    explicit AIDockApproachState(StateMachine* machine) : AIInternalMoveToState(machine, "AIDockApproachState") {}

    StateReturnType onEnter() override;
    StateReturnType update() override;
    void onExit(StateExitType status) override;

    void xfer(Xfer& xfer) override;

protected:
    // The slot to drive to; false when the dock gives none.
    virtual bool takeSlot(DockUpdateInterface& dock, Object& unit);
};

// DOCK_ADVANCE_POSITION: as DOCK_APPROACH with the slot ahead (advanceApproachPosition).
class AIDockAdvancePositionState : public AIDockApproachState {
    MEMORY_POOL_GLUE(AIDockAdvancePositionState)
public:
    explicit AIDockAdvancePositionState(StateMachine* machine) : AIDockApproachState(machine) {}

    void xfer(Xfer& xfer) override { AIInternalMoveToState::xfer(xfer); }

protected:
    bool takeSlot(DockUpdateInterface& dock, Object& unit) override;
};

// DOCK_MOVE_TO_ENTRY: drives to the dock's entry point; the unit gives up its approach slot.
class AIDockMoveToEntryState : public AIInternalMoveToState {
    MEMORY_POOL_GLUE(AIDockMoveToEntryState)
public:
    explicit AIDockMoveToEntryState(StateMachine* machine) : AIInternalMoveToState(machine, "AIDockMoveToEntryState") {}

    StateReturnType onEnter() override;
    StateReturnType update() override;
    void onExit(StateExitType status) override;
};

// DOCK_MOVE_TO_DOCK: drives to the action point with the machine locked.
class AIDockMoveToDockState : public AIInternalMoveToState {
    MEMORY_POOL_GLUE(AIDockMoveToDockState)
public:
    explicit AIDockMoveToDockState(StateMachine* machine) : AIInternalMoveToState(machine, "AIDockMoveToDockState") {}

    StateReturnType onEnter() override;
    StateReturnType update() override;
    void onExit(StateExitType status) override;
};

// DOCK_MOVE_TO_EXIT: drives to the exit point; a unit that started to leave always leaves.
class AIDockMoveToExitState : public AIInternalMoveToState {
    MEMORY_POOL_GLUE(AIDockMoveToExitState)
public:
    explicit AIDockMoveToExitState(StateMachine* machine) : AIInternalMoveToState(machine, "AIDockMoveToExitState") {}

    StateReturnType onEnter() override;
    StateReturnType update() override;
    void onExit(StateExitType status) override;
};

// DOCK_MOVE_TO_RALLY: drives to the rally point of a dock that sends its dockers there; without one
// the order ends at the exit point.
class AIDockMoveToRallyState : public AIInternalMoveToState {
    MEMORY_POOL_GLUE(AIDockMoveToRallyState)
public:
    explicit AIDockMoveToRallyState(StateMachine* machine) : AIInternalMoveToState(machine, "AIDockMoveToRallyState") {}

    StateReturnType onEnter() override;
};

// DOCK_WAIT_FOR_CLEARANCE: waits at the approach slot until the dock lets the unit in (success, to
// DOCK_MOVE_TO_ENTRY) for at most MAX_WAIT_FRAMES frames (failure). While it waits, a dock that
// lets the unit move up a slot moves the machine to DOCK_ADVANCE_POSITION, whose arrival comes
// back here with a new wait. A dock that stops accepting releases the unit and fails.
class AIDockWaitForClearanceState : public State {
    MEMORY_POOL_GLUE(AIDockWaitForClearanceState)
public:
    static constexpr uint8_t SAVE_VERSION = 2;
    static constexpr uint32_t MAX_WAIT_FRAMES = 900;

    explicit AIDockWaitForClearanceState(StateMachine* machine) : State(machine, "AIDockWaitForClearanceState") {}

    StateReturnType onEnter() override;
    StateReturnType update() override;
    void onExit(StateExitType status) override;

    uint32_t getWaitStartFrame() const { return m_waitStartFrame; }

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    uint32_t m_waitStartFrame = 0;
};

// DOCK_PROCESS_DOCK: repeats the dock's action while the unit is parked at the action point: a
// supply truck once per its action delay for the dock, other units at every update. The unit's own
// drone (the first DRONE of its player produced by it, looked up again once it is gone) is passed
// to every action. The dock's answer false, or a dock that stops accepting, succeeds (to
// DOCK_MOVE_TO_EXIT). The exit unlocks the machine.
class AIDockProcessDockState : public State {
    MEMORY_POOL_GLUE(AIDockProcessDockState)
public:
    static constexpr uint8_t SAVE_VERSION = 2;

    explicit AIDockProcessDockState(StateMachine* machine) : State(machine, "AIDockProcessDockState") {}

    StateReturnType onEnter() override;
    StateReturnType update() override;
    void onExit(StateExitType status) override;

    uint32_t getNextActionFrame() const { return m_nextActionFrame; }
    ObjectID getDroneID() const { return m_droneId; }

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    void scheduleNextAction();
    Object* findDrone();

    uint32_t m_nextActionFrame = 0;
    ObjectID m_droneId = INVALID_ID;
};

// AI_DOCK: runs the dock machine for the unit (the AI state machine's goal object is the dock). While
// it runs, the unit's AI ignores the dock as an obstacle from the start and processes no collisions
// with other units; leaving the state, for whatever reason, halts the dock machine, which releases
// the unit at the dock. The inner machine's sleep counts as continue: the dock state never sleeps.
class AIDockState : public State {
    MEMORY_POOL_GLUE(AIDockState)
public:
    static constexpr uint8_t SAVE_VERSION = 1;

    explicit AIDockState(StateMachine* machine) : State(machine, "AIDockState") {}

    StateReturnType onEnter() override;
    StateReturnType update() override;
    void onExit(StateExitType status) override;
    // The dock machine's current state's answer; true while that machine has no current state.
    bool isAttack() const override;

    AIDockMachine* getDockMachine() const { return m_dockMachine.get(); }

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    InnerMachineOwner<AIDockMachine> m_dockMachine;
    // Saved and loaded; nothing sets it.
    bool m_keptFlag = false;
};
