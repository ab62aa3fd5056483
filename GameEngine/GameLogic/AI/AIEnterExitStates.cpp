/*
 * Moves units into and out of containers. On entry the states announce the unit's wish to the
 * container and keep its id; ContainerWishState withdraws the wish by that id when the state
 * exits. Leaving goes through the container's exit interface, either waiting for a door or at
 * once. Entering follows the container until the unit stands within its footprint and then adds
 * it, or turns into an attack when entry is refused and the container is an enemy.
 */
#include "GameEngine/GameLogic/AI/AIEnterExitStates.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/StateMachine/StateMachineLogic.h"
#include "GameEngine/Common/Thing/Geometry.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/Settings/Xfer.h"

#include <type_traits>

namespace {

// Announces the wish to the container when it has a contain module; the id of the container told,
// else INVALID_ID.
ObjectID announceWish(Object& unit, Object& container, EntryOrExitWish wish)
{
    // An INVALID_ID result is stored like any other and tells withdrawWish() later that there is
    // nothing to take back.
    ContainModuleInterface* contain = container.getContain();
    if (contain == nullptr)
        return INVALID_ID;
    contain->noteEntryOrExitWish(&unit, wish);
    return container.getID();
}

// Withdraws the wish announced to the container of that id, while it lives with a contain module.
void withdrawWish(Object* unit, ObjectID containerId)
{
    if (containerId == INVALID_ID || unit == nullptr)
        return;
    // Looked up by id because the container may have been destroyed since the wish was announced,
    // which would leave a stored pointer dangling.
    Object* container = stateMachineLogic().machineFindObject(containerId);
    if (container == nullptr || container->getContain() == nullptr)
        return;
    container->getContain()->noteEntryOrExitWish(unit, WISH_NEITHER);
}

// The unit has left once its machine moved on from the state (the release ordered something new).
StateReturnType leftUnlessStillCurrent(const State& state)
{
    // Success is reported only while this state is still the current one. If the release has
    // already put the machine into another state, STATE_CONTINUE keeps this old result from ending
    // the new one.
    return state.getMachine()->getCurrentState() == &state ? STATE_SUCCESS : STATE_CONTINUE;
}

// Entry allowed by the action manager, the container's capacity aside.
bool mayEnter(const Object& unit, const Object& container, const AIUpdate* ai)
{
    // A unit without an AI module is judged as if the AI had given the order. Without an action
    // manager entry is refused.
    const CommandSourceType source = ai != nullptr ? ai->getLastCommandSource() : CMD_FROM_AI;
    return TheActionManager != nullptr &&
           TheActionManager->canEnterObject(&unit, &container, source, ENTER_WITHOUT_CAPACITY_CHECK);
}

// The container's footprint radius: its major radius, the minor one for a box.
float footprintRadius(const Object& container)
{
    // For a box with radii 20 and 10 this gives 10, a circle that stays inside the narrow sides,
    // so a unit beside the box does not count as on it.
    const GeometryInfo& geometry = container.getGeometryInfo();
    return geometry.getGeomType() == GEOMETRY_BOX ? geometry.getMinorRadius() : geometry.getMajorRadius();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// ContainerWishState

template <typename Base>
void ContainerWishState<Base>::onExit(StateExitType status)
{
    // The id is left in place afterwards; the onEnter of each state built on this resets it before
    // a new wish.
    Base::onExit(status);
    withdrawWish(this->getMachineOwner(), m_containerId);
}

template <typename Base>
void ContainerWishState<Base>::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    // With plain State as base the block is just version and id; with the move-to base its data
    // lies between the two. The condition is resolved at compile time, so no call to State::xfer
    // is generated.
    if constexpr (!std::is_same_v<Base, State>)
        Base::xfer(xfer);
    // Saved so that a wish announced before saving can still be withdrawn after loading.
    xfer.xferObjectID(m_containerId);
}

template <typename Base>
void ContainerWishState<Base>::loadPostProcess()
{
    if constexpr (!std::is_same_v<Base, State>)
        Base::loadPostProcess();
}

// The member bodies live in this source file, so each base in use has to be instantiated here; a
// further one without its line would fail to link.
template class ContainerWishState<State>;
template class ContainerWishState<AIInternalMoveToState>;

// ---------------------------------------------------------------------------------------------
// AIExitState

StateReturnType AIExitState::onEnter()
{
    // Reset first, so that a failure below does not make onExit withdraw a wish from the container
    // of an earlier run.
    m_containerId = INVALID_ID;
    Object* container = getMachineGoalObject();
    if (container == nullptr)
        return STATE_FAILURE;
    m_containerId = announceWish(*getMachineOwner(), *container, WISH_TO_EXIT);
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
    // A busy exit is only a delay and is tried again at the next update, whereas a negative door
    // number below means refusal and ends the state.
    if (exit->isExitBusy())
        return STATE_CONTINUE;
    const int32_t door = exit->reserveExitDoor(unit->getTemplate(), unit);
    if (door < 0)
        return STATE_FAILURE;
    // The release can give the unit new orders and so change its machine's state, which is why the
    // result is worked out afterwards.
    exit->exitObjectThroughDoor(unit, door);
    return leftUnlessStillCurrent(*this);
}

// ---------------------------------------------------------------------------------------------
// AIExitInstantlyState

StateReturnType AIExitInstantlyState::onEnter()
{
    m_containerId = INVALID_ID;
    Object* container = getMachineGoalObject();
    if (container == nullptr)
        return STATE_FAILURE;
    Object* unit = getMachineOwner();
    // Announced before the exit interface is checked; if that is missing, the stored id still lets
    // onExit withdraw the wish.
    m_containerId = announceWish(*unit, *container, WISH_TO_EXIT);
    ContainModuleInterface* contain = container->getContain();
    ExitInterface* exit = contain != nullptr ? contain->getContainExitInterface() : nullptr;
    if (exit == nullptr)
        return STATE_FAILURE;
    // Door 0 is used directly, without the passenger status, busy and reservation steps of
    // AIExitState.
    exit->exitObjectThroughDoor(unit, 0);
    // Success is left to update(), which ends the state if the release has not already moved the
    // machine on.
    return STATE_CONTINUE;
}

StateReturnType AIExitInstantlyState::update()
{
    return leftUnlessStillCurrent(*this);
}

// ---------------------------------------------------------------------------------------------
// AIEnterState

StateReturnType AIEnterState::onEnter()
{
    m_containerId = INVALID_ID;
    Object* container = getMachineGoalObject();
    Object* unit = getMachineOwner();
    AIUpdate* ai = ownerAI();
    if (container == nullptr || !mayEnter(*unit, *container, ai))
        return STATE_FAILURE;
    m_goalPosition = *container->getPosition();
    m_containerId = announceWish(*unit, *container, WISH_TO_ENTER);
    if (ai != nullptr) {
        // The destination is the container itself, so as an obstacle it would block its own path.
        // This and the locomotor setting are undone in onExit.
        ai->setObstacleToIgnore(container);
        // The last steps cross the container's own cells.
        if (Locomotor* locomotor = ai->getCurrentLocomotor())
            locomotor->setAllowInvalidPosition(true);
    }
    // Keeps the goal at the container's exact position; a goal shifted to a free spot nearby could
    // lie outside the footprint tested in update().
    m_adjustDestination = false;
    return AIInternalMoveToState::onEnter();
}

StateReturnType AIEnterState::update()
{
    Object* container = getMachineGoalObject();
    if (container == nullptr)
        return STATE_FAILURE;
    Object* unit = getMachineOwner();
    // A height of exactly zero counts as on the ground for both objects.
    const bool unitOnGround = unit->cachedHeightAboveTerrain() <= 0.0f;
    const bool containerAloft = container->cachedHeightAboveTerrain() > 0.0f;
    // A transport carried aloft by another cannot be reached from the ground.
    if (container->getContainedBy() != nullptr && containerAloft && unitOnGround)
        return STATE_FAILURE;

    // Refreshed at each update because the container may move while the unit is on its way.
    m_goalPosition = *container->getPosition();
    AIUpdate* ai = ownerAI();
    if (ai != nullptr)
        ai->forceGoalObject(container);

    // Permission is asked again each time, as it can be lost during the approach. Capacity is left
    // out of the question, so a full container does not cause a refusal here.
    if (!mayEnter(*unit, *container, ai))
        return attackInstead(*unit, *container);
    if (unit->isDisabledByType(DISABLED_HELD))
        return STATE_SUCCESS;
    const StateReturnType status = AIInternalMoveToState::update();
    if (status != STATE_SUCCESS)
        return status;
    // Below a hovering container the unit waits for it to come down.
    if (containerAloft && unitOnGround)
        return STATE_CONTINUE;
    // Measured in the ground plane, with squares to spare the root. With radius 10, offsets 6 and
    // 7 give 85 < 100 and the unit is added; 6 and 8 give exactly 100 and it is not. The state
    // succeeds in both cases, so success alone does not prove that the unit is inside.
    const float dx = unit->getPosition()->x - container->getPosition()->x;
    const float dy = unit->getPosition()->y - container->getPosition()->y;
    const float radius = footprintRadius(*container);
    if (dx * dx + dy * dy < radius * radius)
        if (ContainModuleInterface* contain = container->getContain())
            contain->addToContain(unit);
    return STATE_SUCCESS;
}

StateReturnType AIEnterState::attackInstead(Object& unit, Object& container)
{
    AIUpdate* ai = ownerAI();
    if (ai == nullptr || unit.getRelationshipTo(&container) != ENEMIES || TheActionManager == nullptr)
        return STATE_FAILURE;
    // The attack keeps the source of the entry order, so it is judged and carried out as coming
    // from the same giver.
    const CommandSourceType source = ai->getLastCommandSource();
    if (!isAttackAllowed(TheActionManager->classifyAttackOn(&unit, &container, source, ATTACK_NEW_TARGET)))
        return STATE_FAILURE;
    AICommandRecord attack(AICMD_ATTACK_OBJECT, source);
    attack.object = &container;
    attack.integer = 2147483647;
    ai->dispatchCommand(attack);
    // The dispatched command decides what the unit does next, so this state reports neither
    // success nor failure.
    return STATE_CONTINUE;
}

void AIEnterState::onExit(StateExitType status)
{
    // The container becomes an obstacle again and invalid positions are barred once more, whether
    // the unit got in or gave up.
    if (AIUpdate* ai = ownerAI()) {
        ai->setObstacleToIgnore(nullptr);
        if (Locomotor* locomotor = ai->getCurrentLocomotor())
            locomotor->setAllowInvalidPosition(false);
    }
    // Runs the move-to exit first and then withdraws the wish to enter.
    ContainerWishState::onExit(status);
}
