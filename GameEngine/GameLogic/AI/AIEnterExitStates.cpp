#include "GameEngine/GameLogic/AI/AIEnterExitStates.h"

#include "GameEngine/Common/StateMachine/StateMachineLogic.h"
#include "GameEngine/GameLogic/Object/ModuleInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/Settings/Xfer.h"

namespace {

// Announces the exit wish to the container when it has a contain module; the id of the container
// told, else INVALID_ID.
ObjectID announceExit(Object& unit, Object& container)
{
    ContainModuleInterface* contain = container.getContain();
    if (contain == nullptr)
        return INVALID_ID;
    contain->noteEntryOrExitWish(&unit, WISH_TO_EXIT);
    return container.getID();
}

// Withdraws the wish announced to the container of that id, while it lives with a contain module.
void withdrawWish(Object* unit, ObjectID containerId)
{
    if (containerId == INVALID_ID || unit == nullptr)
        return;
    Object* container = stateMachineLogic().machineFindObject(containerId);
    if (container == nullptr || container->getContain() == nullptr)
        return;
    container->getContain()->noteEntryOrExitWish(unit, WISH_NEITHER);
}

// The unit has left once its machine moved on from the state (the release ordered something new).
StateReturnType leftUnlessStillCurrent(const State& state)
{
    return state.getMachine()->getCurrentState() == &state ? STATE_SUCCESS : STATE_CONTINUE;
}

void xferContainerId(Xfer& xfer, ObjectID& id)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    xfer.xferObjectID(id);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// AIExitState

StateReturnType AIExitState::onEnter()
{
    m_containerId = INVALID_ID;
    Object* container = getMachineGoalObject();
    if (container == nullptr)
        return STATE_FAILURE;
    m_containerId = announceExit(*getMachineOwner(), *container);
    return STATE_CONTINUE;
}

StateReturnType AIExitState::update()
{
    Object* container = getMachineGoalObject();
    if (container == nullptr)
        return STATE_FAILURE;
    Object* unit = getMachineOwner();
    // A transport in flight keeps its passengers until it may let them go.
    if (const AIUpdateInterface* containerAI = container->getAI())
        if (containerAI->getPassengerExitStatus(unit) == PASSENGER_WAIT)
            return STATE_CONTINUE;
    ContainModuleInterface* contain = container->getContain();
    ExitInterface* exit = contain != nullptr ? contain->getContainExitInterface() : nullptr;
    if (exit == nullptr)
        return STATE_FAILURE;
    if (exit->exitIsBlocked())
        return STATE_CONTINUE;
    const int32_t door = exit->claimDoor(unit->getTemplate(), unit);
    if (door < 0)
        return STATE_FAILURE;
    exit->releaseThroughDoor(unit, door);
    return leftUnlessStillCurrent(*this);
}

void AIExitStateBase::onExit(StateExitType) { withdrawWish(getMachineOwner(), m_containerId); }

void AIExitStateBase::xfer(Xfer& xfer) { xferContainerId(xfer, m_containerId); }

// ---------------------------------------------------------------------------------------------
// AIExitInstantlyState

StateReturnType AIExitInstantlyState::onEnter()
{
    m_containerId = INVALID_ID;
    Object* container = getMachineGoalObject();
    if (container == nullptr)
        return STATE_FAILURE;
    Object* unit = getMachineOwner();
    m_containerId = announceExit(*unit, *container);
    ContainModuleInterface* contain = container->getContain();
    ExitInterface* exit = contain != nullptr ? contain->getContainExitInterface() : nullptr;
    if (exit == nullptr)
        return STATE_FAILURE;
    exit->releaseThroughDoor(unit, 0);
    return STATE_CONTINUE;
}

StateReturnType AIExitInstantlyState::update() { return leftUnlessStillCurrent(*this); }
