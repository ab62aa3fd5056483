#include "GameEngine/GameLogic/AI/AIDockStates.h"

#include "GameEngine/Common/StateMachine/StateMachineLogic.h"
#include "GameEngine/GameLogic/Object/ModuleInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

namespace {

uint32_t now() { return stateMachineLogic().machineFrame(); }

AIDockMachine& dockMachineOf(const State& state) { return *static_cast<AIDockMachine*>(state.getMachine()); }

// The transition of the waiting unit: the dock lets it move up one slot.
bool mayMoveUp(State* state, void*)
{
    const AIDockMachine& machine = dockMachineOf(*state);
    const DockUpdateInterface* dock = machine.dockInterface();
    const Object* unit = machine.getOwner();
    return dock != nullptr && unit != nullptr && dock->mayMoveUp(*unit, machine.getApproachSlot());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// AIDockMachine

AIDockMachine::AIDockMachine(Object* owner) : StateMachine(owner, "AIDockMachine")
{
    static const StateConditionInfo moveUp[] = {
        {&mayMoveUp, DOCK_ADVANCE_POSITION, nullptr},
        {nullptr, INVALID_STATE_ID, nullptr},
    };
    // The states are defined in id order, DOCK_APPROACH first (the default state); the driving
    // states join with the move-to states.
    defineState(DOCK_WAIT_FOR_CLEARANCE, new AIDockWaitForClearanceState(this), DOCK_MOVE_TO_ENTRY,
                EXIT_MACHINE_WITH_FAILURE, moveUp);
    defineState(DOCK_PROCESS_DOCK, new AIDockProcessDockState(this), DOCK_MOVE_TO_EXIT, DOCK_MOVE_TO_EXIT);
}

DockUpdateInterface* AIDockMachine::dockInterface() const
{
    const Object* object = dock();
    return object != nullptr ? object->findDockUpdate() : nullptr;
}

void AIDockMachine::halt()
{
    if (DockUpdateInterface* dockUpdate = dockInterface())
        if (getOwner() != nullptr)
            dockUpdate->releaseDocker(*getOwner());
    StateMachine::halt();
}

void AIDockMachine::xfer(Xfer& xfer)
{
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);
    StateMachine::xfer(xfer);
    xfer.xferInt(m_approachSlot);
    if (xfer.mode() == XFER_MODE_LOAD && m_approachSlot < -1)
        throw SAVE_CODE_INVALID_DATA;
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
    if (!dock->isAcceptingDockers()) {
        dock->releaseDocker(*unit);
        return STATE_FAILURE;
    }
    if (dock->mayEnterNow(*unit))
        return STATE_SUCCESS;
    if (m_waitStartFrame + MAX_WAIT_FRAMES < now())
        return STATE_FAILURE;
    return STATE_CONTINUE;
}

void AIDockWaitForClearanceState::onExit(StateExitType status)
{
    AIDockMachine& machine = dockMachineOf(*this);
    DockUpdateInterface* dock = machine.dockInterface();
    if (dock != nullptr && machine.getOwner() != nullptr && (status == EXIT_RESET || !dock->isAcceptingDockers()))
        dock->releaseDocker(*machine.getOwner());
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
    m_nextActionFrame = now();
    const AIDockMachine& machine = dockMachineOf(*this);
    const Object* unit = machine.getOwner();
    const AIUpdateInterface* ai = unit != nullptr ? unit->getAI() : nullptr;
    if (const SupplyTruckAIInterface* truck = ai != nullptr ? ai->getSupplyTruckInterface() : nullptr)
        m_nextActionFrame += truck->getActionDelayForDock(machine.dock());
}

Object* AIDockProcessDockState::findDrone()
{
    if (m_droneId != INVALID_ID)
        if (Object* drone = stateMachineLogic().machineFindObject(m_droneId))
            return drone;
    m_droneId = INVALID_ID;
    const Object* unit = getMachineOwner();
    const Player* player = unit != nullptr ? unit->getControllingPlayer() : nullptr;
    if (player == nullptr)
        return nullptr;
    static const KindOfType droneKind = KindOfMaskType::bitOf("DRONE");
    Object* found = nullptr;
    player->forEachTeam([&](Team& team) {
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
    scheduleNextAction();
    Object* drone = findDrone();
    if (!dock->isAcceptingDockers())
        return STATE_SUCCESS;
    return dock->performDockAction(*unit, drone) ? STATE_CONTINUE : STATE_SUCCESS;
}

void AIDockProcessDockState::onExit(StateExitType) { getMachine()->unlock(); }

void AIDockProcessDockState::xfer(Xfer& xfer)
{
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);
    if (version >= 2) {
        xfer.xferUnsignedInt(m_nextActionFrame);
        xfer.xferObjectID(m_droneId);
    } else if (xfer.mode() == XFER_MODE_LOAD) {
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
    if (AIUpdate* ai = aiUpdateOf(unit))
        ai->setObstacleToIgnore(dock->getID());
    m_dockMachine.reset(new AIDockMachine(unit));
    AIDockMachine* machine = m_dockMachine.get();
    machine->setGoalObject(dock);
    return machine->initDefaultState();
}

StateReturnType AIDockState::update()
{
    if (AIUpdate* ai = aiUpdateOf(getMachineOwner()))
        ai->setMovingAway(true);
    const StateReturnType result = m_dockMachine.update();
    return isStateSleep(result) ? STATE_CONTINUE : result;
}

void AIDockState::onExit(StateExitType)
{
    m_dockMachine.haltAndRelease();
    if (AIUpdate* ai = aiUpdateOf(getMachineOwner())) {
        ai->setMovingAway(false);
        ai->setObstacleToIgnore(INVALID_ID);
    }
}

bool AIDockState::isAttack() const
{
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
