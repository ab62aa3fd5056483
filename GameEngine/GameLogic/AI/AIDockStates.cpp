/*
 * Steers a unit through a dock from the approach queue to the rally point. AIDockState lives in
 * the unit's own state machine, builds an AIDockMachine with the dock as its goal object and
 * updates it until it ends. The inner states find dock and unit again through that machine on each
 * call, so a destroyed dock shows up as null. They ask the dock for positions and permission, and
 * report arrival or release back to it. The approach slot kept in the machine links the approach,
 * wait and advance states, and the machine's goal must be set before its first state is entered.
 */
#include "GameEngine/GameLogic/AI/AIDockStates.h"

#include "GameEngine/Common/StateMachine/StateMachineLogic.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

namespace {

using LogicHelpers::now;

// The cast is unchecked, so this may only be given states that AIDockMachine's constructor
// created. AIDockState itself runs in the outer machine and must not be passed here.
AIDockMachine& dockMachineOf(const State& state)
{
    return *static_cast<AIDockMachine*>(state.getMachine());
}

// The transition of the waiting unit: the dock lets it move up one slot.
bool mayMoveUp(State* state, void*)
{
    // Asks about the slot stored by the last takeSlot(), so the answer depends on that record
    // matching the place the unit holds in the queue.
    const AIDockMachine& machine = dockMachineOf(*state);
    const DockUpdateInterface* dock = machine.dockInterface();
    const Object* unit = machine.getOwner();
    return dock != nullptr && unit != nullptr && dock->isClearToAdvance(*unit, machine.getApproachSlot());
}

// The dock and the unit of a state of the dock machine; null when either is missing.
struct DockAndUnit {
    DockUpdateInterface* dock = nullptr;
    Object* unit = nullptr;
    explicit operator bool() const { return dock != nullptr && unit != nullptr; }
};

DockAndUnit dockAndUnit(const State& state)
{
    // Both pointers are looked up for this one call and are not kept between updates, because dock
    // or unit may be gone by the next one.
    const AIDockMachine& machine = dockMachineOf(state);
    return {machine.dockInterface(), machine.getOwner()};
}

// The unit's AI module ignores the dock (null: nothing) as an obstacle in its path searches.
void ignoreAsObstacle(const State& state, const Object* dock)
{
    if (AIUpdate* ai = aiUpdateOf(state.getMachineOwner()))
        ai->setObstacleToIgnore(dock);
}

// The bookkeeping of a driving state's exit: a normal exit at an accepting dock notes the step
// reached, anything else releases the docker.
void noteOrRelease(const State& state, StateExitType status, void (DockUpdateInterface::*note)(Object&))
{
    // The member pointer picks the step to report: onApproachReached, onEnter or onDock. Without a
    // dock or unit there is nobody to tell, and the caller still has to run its base exit.
    const DockAndUnit found = dockAndUnit(state);
    if (!found)
        return;
    // The dock is asked again because it may have closed during the drive. A normal exit at a dock
    // that closed meanwhile therefore ends in cancelDock, not in the step being noted.
    if (status == EXIT_NORMAL && found.dock->isDockOpen())
        (found.dock->*note)(*found.unit);
    else
        found.dock->cancelDock(*found.unit);
}

// The refusal of a closed dock on entering a driving state: the docker is released.
bool refusedByClosedDock(const DockAndUnit& found)
{
    // Callers test the pair first and rely on || stopping there, since found.dock is used
    // unchecked. The release happens here, so a caller only has to return STATE_FAILURE.
    if (found.dock->isDockOpen())
        return false;
    found.dock->cancelDock(*found.unit);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// AIDockMachine

AIDockMachine::AIDockMachine(Object* owner) : StateMachine(owner, "AIDockMachine")
{
    // Static, so the table outlives the constructor call that hands it to defineState. No count is
    // passed with it; the null entry marks its end.
    static const StateConditionInfo moveUp[] = {
        {&mayMoveUp, DOCK_ADVANCE_POSITION, nullptr},
        {nullptr, INVALID_STATE_ID, nullptr},
    };
    // In id order; DOCK_APPROACH is the default state.
    defineState(DOCK_APPROACH, new AIDockApproachState(this), DOCK_WAIT_FOR_CLEARANCE, EXIT_MACHINE_WITH_FAILURE);
    // The first target is taken on success, the second on failure. Up to this point of the queue a
    // failure ends the whole machine, as the unit has not yet driven into the dock.
    defineState(DOCK_WAIT_FOR_CLEARANCE, new AIDockWaitForClearanceState(this), DOCK_MOVE_TO_ENTRY,
                EXIT_MACHINE_WITH_FAILURE, moveUp);
    defineState(DOCK_ADVANCE_POSITION, new AIDockAdvancePositionState(this), DOCK_WAIT_FOR_CLEARANCE,
                EXIT_MACHINE_WITH_FAILURE);
    // From the entry onwards a failure leads to the exit point instead of ending the machine, so a
    // unit already at or inside the dock still drives out of it.
    defineState(DOCK_MOVE_TO_ENTRY, new AIDockMoveToEntryState(this), DOCK_MOVE_TO_DOCK, DOCK_MOVE_TO_EXIT);
    defineState(DOCK_MOVE_TO_DOCK, new AIDockMoveToDockState(this), DOCK_PROCESS_DOCK, DOCK_MOVE_TO_EXIT);
    // Both results lead to the exit, so it makes no difference to the route whether the action
    // ended or the dock vanished.
    defineState(DOCK_PROCESS_DOCK, new AIDockProcessDockState(this), DOCK_MOVE_TO_EXIT, DOCK_MOVE_TO_EXIT);
    defineState(DOCK_MOVE_TO_EXIT, new AIDockMoveToExitState(this), DOCK_MOVE_TO_RALLY, EXIT_MACHINE_WITH_FAILURE);
    defineState(DOCK_MOVE_TO_RALLY, new AIDockMoveToRallyState(this), EXIT_MACHINE_WITH_SUCCESS,
                EXIT_MACHINE_WITH_FAILURE);
}

AIDockMachine::~AIDockMachine()
{
    // The machine may still be locked by DOCK_MOVE_TO_DOCK, so it is unlocked before clear() is
    // called. Leaving this to the base destructor would be too late: the exiting state casts its
    // machine to AIDockMachine, and that part would already be destroyed.
    unlock();
    clear();
}

DockUpdateInterface* AIDockMachine::dockInterface() const
{
    // Null covers two cases, a dock object that is gone and one without a dock module. Callers
    // that need only the object use dock() instead.
    const Object* object = dock();
    return object != nullptr ? object->findDockUpdate() : nullptr;
}

void AIDockMachine::halt()
{
    // Must come before the base halt, which drops the current state without its onExit. The
    // release in noteOrRelease() would then not run, and the dock would go on counting this unit.
    if (DockUpdateInterface* dockUpdate = dockInterface())
        if (getOwner() != nullptr)
            dockUpdate->cancelDock(*getOwner());
    StateMachine::halt();
}

void AIDockMachine::xfer(Xfer& xfer)
{
    // The same calls serve saving and loading, so their order is the layout of the block: version,
    // base machine, slot. On loading, the version variable receives the stored number.
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);
    StateMachine::xfer(xfer);
    xfer.xferInt(m_approachSlot);
    // Checked on loading only. A stored -1 passes as "no slot", while -2 is rejected before a
    // state can hand it to the dock.
    if (xfer.mode() == XFER_MODE_LOAD && m_approachSlot < -1)
        throw SAVE_CODE_INVALID_DATA;
}

// ---------------------------------------------------------------------------------------------
// The driving states

bool AIDockApproachState::takeSlot(DockUpdateInterface& dock, Object& unit)
{
    // The slot goes in as a local copy and comes back with whatever the dock left in it, even when
    // the dock refuses. For example, if a unit with slot -1 is given slot 2, the machine stores 2
    // and mayMoveUp() later asks about 2.
    AIDockMachine& machine = dockMachineOf(*this);
    int32_t slot = machine.getApproachSlot();
    const bool taken = dock.reserveApproachPosition(unit, m_goalPosition, slot);
    machine.setApproachSlot(slot);
    return taken;
}

// The only step that differs from the approach. Entering, updating and exiting are inherited, so
// arrival at the new slot is again reported through onApproachReached.
bool AIDockAdvancePositionState::takeSlot(DockUpdateInterface& dock, Object& unit)
{
    AIDockMachine& machine = dockMachineOf(*this);
    int32_t slot = machine.getApproachSlot();
    const bool taken = dock.advanceApproachPosition(unit, m_goalPosition, slot);
    machine.setApproachSlot(slot);
    return taken;
}

StateReturnType AIDockApproachState::onEnter()
{
    const DockAndUnit found = dockAndUnit(*this);
    if (!found || refusedByClosedDock(found))
        return STATE_FAILURE;
    // Starts the goal at the unit's own position, so it is a real point even if the dock leaves it
    // unwritten. The other states that ask the dock for a point do the same.
    m_goalPosition = *found.unit->getPosition();
    // Has to precede the base onEnter, which starts the drive to the m_goalPosition set in here.
    if (!takeSlot(*found.dock, *found.unit))
        return STATE_FAILURE;
    // Takes back the exemption AIDockState::onEnter gave the dock before it started this machine.
    ignoreAsObstacle(*this, nullptr); // the queue drives around the dock
    return AIInternalMoveToState::onEnter();
}

StateReturnType AIDockApproachState::update()
{
    // Only the dock's existence is checked while driving. A dock that closes on the way is dealt
    // with in onExit, where noteOrRelease() releases the unit.
    return dockMachineOf(*this).dock() != nullptr ? AIInternalMoveToState::update() : STATE_FAILURE;
}

void AIDockApproachState::onExit(StateExitType status)
{
    noteOrRelease(*this, status, &DockUpdateInterface::onApproachReached);
    AIInternalMoveToState::onExit(status);
}

void AIDockApproachState::xfer(Xfer& xfer)
{
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);
    // A version 1 block holds nothing after its version byte, so reading move data from it would
    // consume bytes of whatever follows. Saving uses version 2 and does write the data.
    if (version >= 2)
        AIInternalMoveToState::xfer(xfer);
}

StateReturnType AIDockMoveToEntryState::onEnter()
{
    const DockAndUnit found = dockAndUnit(*this);
    if (!found || refusedByClosedDock(found))
        return STATE_FAILURE;
    // A pass-through dock is driven into, so its own footprint must not block the path. For other
    // docks the setting made by the approach stays.
    if (found.dock->isAllowPassthroughType())
        ignoreAsObstacle(*this, dockMachineOf(*this).dock());
    m_goalPosition = *found.unit->getPosition();
    found.dock->getEnterPosition(*found.unit, m_goalPosition);
    // Clears the machine's record only; the dock learns of the entry when this state exits.
    dockMachineOf(*this).setApproachSlot(-1);
    return AIInternalMoveToState::onEnter();
}

StateReturnType AIDockMoveToEntryState::update()
{
    return dockMachineOf(*this).dock() != nullptr ? AIInternalMoveToState::update() : STATE_FAILURE;
}

void AIDockMoveToEntryState::onExit(StateExitType status)
{
    // Names the dock's onEnter, the report that the entry point was reached, not this state's
    // method of that name.
    noteOrRelease(*this, status, &DockUpdateInterface::onEnter);
    AIInternalMoveToState::onExit(status);
}

StateReturnType AIDockMoveToDockState::onEnter()
{
    const DockAndUnit found = dockAndUnit(*this);
    if (!found || refusedByClosedDock(found))
        return STATE_FAILURE;
    m_goalPosition = *found.unit->getPosition();
    found.dock->getDockPosition(*found.unit, m_goalPosition);
    if (found.dock->isAllowPassthroughType()) {
        ignoreAsObstacle(*this, dockMachineOf(*this).dock());
        m_adjustDestination = false; // the exact point
    }
    // Locked only once both refusals are behind, so a missing or closed dock returns with the lock
    // untouched.
    getMachine()->lock();
    return AIInternalMoveToState::onEnter();
}

StateReturnType AIDockMoveToDockState::update()
{
    // Stricter than the other drives: a dock that closes on the way stops the unit at once, and
    // the failure sends it to the exit point.
    const DockUpdateInterface* dock = dockMachineOf(*this).dockInterface();
    if (dock == nullptr || !dock->isDockOpen())
        return STATE_FAILURE;
    return AIInternalMoveToState::update();
}

void AIDockMoveToDockState::onExit(StateExitType status)
{
    noteOrRelease(*this, status, &DockUpdateInterface::onDock);
    // Undoes the lock of onEnter for each exit status, whether or not the dock still exists.
    getMachine()->unlock();
    AIInternalMoveToState::onExit(status);
}

StateReturnType AIDockMoveToExitState::onEnter()
{
    // A closed dock is not refused here, since a unit that is already inside must still be able to
    // get out.
    const DockAndUnit found = dockAndUnit(*this);
    if (!found)
        return STATE_FAILURE;
    m_goalPosition = *found.unit->getPosition();
    found.dock->getExitPosition(*found.unit, m_goalPosition);
    if (found.dock->isAllowPassthroughType()) {
        ignoreAsObstacle(*this, dockMachineOf(*this).dock());
        m_adjustDestination = false;
    }
    return AIInternalMoveToState::onEnter();
}

StateReturnType AIDockMoveToExitState::update()
{
    return dockMachineOf(*this).dock() != nullptr ? AIInternalMoveToState::update() : STATE_FAILURE;
}

void AIDockMoveToExitState::onExit(StateExitType status)
{
    // The dock hears of the departure whatever the status, so an interrupted drive out also counts
    // as having left.
    const DockAndUnit found = dockAndUnit(*this);
    if (found)
        found.dock->onExit(*found.unit);
    getMachine()->unlock();
    AIInternalMoveToState::onExit(status);
}

StateReturnType AIDockMoveToRallyState::onEnter()
{
    const AIDockMachine& machine = dockMachineOf(*this);
    const DockUpdateInterface* dock = machine.dockInterface();
    if (dock == nullptr)
        return STATE_FAILURE;
    // The dock object can be used unchecked, because dockInterface() has just found a module on
    // it.
    const ExitInterface* exit = dock->isRallyPointAfterDockType() ? machine.dock()->findExitInterface() : nullptr;
    const Coord3D* rally = exit != nullptr ? exit->getRallyPoint() : nullptr;
    // Nothing to drive to is a normal end: the dock type does not send its units on, it has no
    // exit interface, or no rally point is given.
    if (rally == nullptr)
        return STATE_SUCCESS;
    // The point is copied and this state has no update of its own, so the drive no longer depends
    // on the dock surviving.
    m_goalPosition = *rally;
    return AIInternalMoveToState::onEnter();
}

// ---------------------------------------------------------------------------------------------
// AIDockWaitForClearanceState

StateReturnType AIDockWaitForClearanceState::onEnter()
{
    m_waitStartFrame = now();
    return STATE_CONTINUE;
}

StateReturnType AIDockWaitForClearanceState::update()
{
    AIDockMachine& machine = dockMachineOf(*this);
    DockUpdateInterface* dock = machine.dockInterface();
    Object* unit = machine.getOwner();
    if (dock == nullptr || unit == nullptr)
        return STATE_FAILURE;
    if (!dock->isDockOpen()) {
        dock->cancelDock(*unit);
        return STATE_FAILURE;
    }
    // Tested before the time limit, so clearance given on the very frame the wait runs out still
    // lets the unit in.
    if (dock->isClearToEnter(*unit))
        return STATE_SUCCESS;
    // With a start at frame 1000 the limit is 1900: frame 1900 still waits and 1901 fails. No
    // cancelDock here; the release follows when AIDockState exits and halts this machine.
    if (m_waitStartFrame + MAX_WAIT_FRAMES < now())
        return STATE_FAILURE;
    return STATE_CONTINUE;
}

void AIDockWaitForClearanceState::onExit(StateExitType status)
{
    AIDockMachine& machine = dockMachineOf(*this);
    DockUpdateInterface* dock = machine.dockInterface();
    // A normal exit at an open dock keeps the reservation, because the entry or advance state that
    // follows builds on it. A reset or a closed dock gives it up.
    if (dock != nullptr && machine.getOwner() != nullptr && (status == EXIT_RESET || !dock->isDockOpen()))
        dock->cancelDock(*machine.getOwner());
}

void AIDockWaitForClearanceState::xfer(Xfer& xfer)
{
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);
    if (version >= 2)
        xfer.xferUnsignedInt(m_waitStartFrame);
    else if (xfer.mode() == XFER_MODE_LOAD)
        m_waitStartFrame = now();
}

// ---------------------------------------------------------------------------------------------
// AIDockProcessDockState

void AIDockProcessDockState::scheduleNextAction()
{
    // Without a supply truck interface the next action is due on the current frame, so the
    // following update acts. A truck with a delay of 30 at frame 500 gets 530 and acts on no
    // update before that.
    m_nextActionFrame = now();
    const AIDockMachine& machine = dockMachineOf(*this);
    const Object* unit = machine.getOwner();
    const AIUpdateInterface* ai = unit != nullptr ? unit->getAI() : nullptr;
    if (const SupplyTruckAIInterface* truck = ai != nullptr ? ai->getSupplyTruckInterface() : nullptr)
        m_nextActionFrame += truck->getActionDelayForDock(machine.dock());
}

Object* AIDockProcessDockState::findDrone()
{
    // The remembered id avoids a search of the player's teams on each action. It is kept as an id,
    // not a pointer, so a destroyed drone is noticed and a new search begins.
    if (m_droneId != INVALID_ID)
        if (Object* drone = stateMachineLogic().machineFindObject(m_droneId))
            return drone;
    m_droneId = INVALID_ID;
    const Object* unit = getMachineOwner();
    const Player* player = unit != nullptr ? unit->getControllingPlayer() : nullptr;
    if (player == nullptr)
        return nullptr;
    // Static, so the name is turned into its bit on the first call only.
    static const KindOfType droneKind = KindOfMaskType::bitOf("DRONE");
    Object* found = nullptr;
    player->forEachTeam([&](Team& team) {
        // The found test in the loop condition also makes the remaining teams fall through, since
        // the callback itself has no way to stop the walk. The first match therefore wins.
        for (Object* member = team.getFirstMember(); member != nullptr && found == nullptr;
             member = member->getNextTeamMember())
            if (member->hasKindOf(droneKind) && member->getProducerID() == unit->getID())
                found = member;
    });
    if (found != nullptr)
        m_droneId = found->getID();
    return found;
}

StateReturnType AIDockProcessDockState::onEnter()
{
    if (dockMachineOf(*this).dockInterface() == nullptr)
        return STATE_FAILURE;
    // Scheduling on entry makes a truck wait one full delay before its first action.
    scheduleNextAction();
    return STATE_CONTINUE;
}

StateReturnType AIDockProcessDockState::update()
{
    AIDockMachine& machine = dockMachineOf(*this);
    DockUpdateInterface* dock = machine.dockInterface();
    Object* unit = machine.getOwner();
    if (dock == nullptr || unit == nullptr)
        return STATE_FAILURE;
    if (now() < m_nextActionFrame)
        return STATE_CONTINUE;
    // The next action is timed from this frame before the present one runs. The drone passed on
    // below may be null when the unit has none.
    scheduleNextAction();
    Object* drone = findDrone();
    if (!dock->isDockOpen())
        return STATE_SUCCESS;
    return dock->action(*unit, drone) ? STATE_CONTINUE : STATE_SUCCESS;
}

void AIDockProcessDockState::onExit(StateExitType)
{
    getMachine()->unlock();
}

void AIDockProcessDockState::xfer(Xfer& xfer)
{
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);
    if (version >= 2) {
        xfer.xferUnsignedInt(m_nextActionFrame);
        xfer.xferObjectID(m_droneId);
    } else if (xfer.mode() == XFER_MODE_LOAD) {
        // No unsigned frame number is below zero, so the first update does not wait, and the
        // invalid id makes findDrone() search.
        m_nextActionFrame = 0;
        m_droneId = INVALID_ID;
    }
}

// ---------------------------------------------------------------------------------------------
// AIDockState

StateReturnType AIDockState::onEnter()
{
    Object* dock = getMachineGoalObject();
    if (dock == nullptr || dock->findDockUpdate() == nullptr)
        return STATE_FAILURE;
    Object* unit = getMachineOwner();
    // Set before the inner machine starts, because its states change this setting while they run.
    if (AIUpdate* ai = aiUpdateOf(unit))
        ai->setObstacleToIgnore(dock);
    m_dockMachine.reset(new AIDockMachine(unit));
    AIDockMachine* machine = m_dockMachine.get();
    // The goal must be in place before initDefaultState(), since DOCK_APPROACH looks up its dock
    // through it and would fail without one.
    machine->setGoalObject(dock);
    return machine->initDefaultState();
}

StateReturnType AIDockState::update()
{
    // Repeated at each update, so a change made to these settings elsewhere in between does not
    // last through the docking.
    if (AIUpdate* ai = aiUpdateOf(getMachineOwner())) {
        ai->setMovingAway(true);
        ai->setBlockedNeedsNewPath(false);
    }
    const StateReturnType result = m_dockMachine.update();
    return isStateSleep(result) ? STATE_CONTINUE : result;
}

void AIDockState::onExit(StateExitType)
{
    // The inner machine goes first, as its states may have set an obstacle of their own; the
    // settings below then leave the AI with none.
    m_dockMachine.haltAndRelease();
    if (AIUpdate* ai = aiUpdateOf(getMachineOwner())) {
        ai->setMovingAway(false);
        ai->setObstacleToIgnore(nullptr);
    }
}

bool AIDockState::isAttack() const
{
    // The two empty cases differ: no inner machine means no attack, while a machine without a
    // current state answers true.
    const AIDockMachine* machine = m_dockMachine.get();
    if (machine == nullptr)
        return false;
    const State* current = machine->getCurrentState();
    return current == nullptr || current->isAttack();
}

void AIDockState::xfer(Xfer& xfer)
{
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);
    m_dockMachine.xfer(xfer, getMachineOwner());
    xfer.xferBool(m_keptFlag);
}
