#pragma once
// AIDockMachine: the inner machine of a unit's dock order (AI_DOCK). It walks the unit through the
// dock's queue: claim an approach slot, wait for clearance (moving up a slot whenever the dock
// allows), drive to the entry and action points, repeat the dock's action while parked, and leave
// through the exit point to the rally point. The dock (the machine's goal object, through its
// DockUpdateInterface) decides about slots, clearance and what one action does.
//
// States DOCK_APPROACH (0) to DOCK_MOVE_TO_RALLY (7). Built here: the machine with its halt (which
// always releases the docker), DOCK_WAIT_FOR_CLEARANCE and DOCK_PROCESS_DOCK, and the unit's
// AIDockState that owns the machine. The six states that drive join with the move-to states; until
// then the unit machine does not define AI_DOCK.
//
// Saves (version byte first): AIDockState version 1 (machine present, the machine, a flag kept as
// loaded); AIDockMachine version 1 (the StateMachine block; the approach slot,
// -1 or more, else SaveCode 6); AIDockWaitForClearanceState version 2 (the wait start; a version-1
// block waits from the current frame); AIDockProcessDockState version 2 (next action frame, drone
// id; a version-1 block acts at once and looks the drone up again).
//
// Logic thread only.

#include "GameEngine/Common/StateMachine/StateMachine.h"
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
