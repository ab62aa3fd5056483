/*
 * Drives a supply carrier's round trip between warehouse and supply centre as small states joined
 * by condition tables. The states hold no data of their own: they change flags on the unit's
 * supply-truck interface and give orders to its unit AI, and the conditions watch both to pick the
 * next state. A run passes from wanting, where a dock is ordered, through busy to docking, and
 * back to wanting once the AI is idle again. When no dock can be chosen, the truck regroups near
 * one of its player's structures and then tries again.
 */
#include "GameEngine/GameLogic/Object/Update/SupplyTruckAIStates.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/ResourceGatheringManager.h"
#include "GameEngine/Settings/Xfer.h"

// Named, not anonymous: the library builds in unity chunks.
namespace SupplyTruckStates {

// Squared distance between bounding circles within which a regrouping truck stays where it is.
constexpr float REGROUP_CLOSE_ENOUGH_SQUARED = 15.0f * 15.0f;
constexpr float REGROUP_SEARCH_RADIUS = 100.0f;

AIUpdate* aiOf(const Object* object)
{
    return object != nullptr ? dynamic_cast<AIUpdate*>(const_cast<Object*>(object)->getAI()) : nullptr;
}

// A missing owner, AI or interface yields null, so the conditions built on this read as false for
// a unit that is not a supply carrier.
SupplyTruckAIInterface* truckOf(const Object* object)
{
    AIUpdate* ai = aiOf(object);
    return ai != nullptr ? ai->getSupplyTruckInterface() : nullptr;
}

bool isAIIdle(const State* state)
{
    const AIUpdate* ai = aiOf(state->getMachineOwner());
    return ai != nullptr && ai->isIdle();
}

bool isAIDocking(const State* state)
{
    const AIUpdate* ai = aiOf(state->getMachineOwner());
    return ai != nullptr && ai->currentStateId() == AI_DOCK;
}

bool isHeldBusy(State* state, void*)
{
    const SupplyTruckAIInterface* truck = truckOf(state->getMachineOwner());
    return truck != nullptr && truck->isHeldBusy();
}

bool wantsRun(State* state, void*)
{
    const SupplyTruckAIInterface* truck = truckOf(state->getMachineOwner());
    return truck != nullptr && truck->wantsSupplyRun();
}

bool aiIdle(State* state, void*)
{
    return isAIIdle(state);
}

bool aiDocking(State* state, void*)
{
    return isAIDocking(state);
}

// Without an AI both tests are false, so this condition is true, unlike the others here, which are
// false in that case.
bool aiNeitherIdleNorDocking(State* state, void*)
{
    return !isAIIdle(state) && !isAIDocking(state);
}

bool mayCarryAndAIIdle(State* state, void*)
{
    const SupplyTruckAIInterface* truck = truckOf(state->getMachineOwner());
    return truck != nullptr && truck->isCurrentlyFerryingSupplies() && isAIIdle(state);
}

bool lastOrderFromPlayer(State* state, void*)
{
    const AIUpdate* ai = aiOf(state->getMachineOwner());
    return ai != nullptr && ai->getLastCommandSource() == CMD_FROM_PLAYER;
}

void xferVersionOne(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
}

// Clearing the flag on entry uses up the hold that led here; if it stayed set, the idle state's
// held-busy condition would send the truck straight back. The state does not end by itself, so its
// condition table has to move the truck on.
class SupplyTruckBusyState : public State {
    MEMORY_POOL_GLUE(SupplyTruckBusyState)
public:
    explicit SupplyTruckBusyState(StateMachine* machine) : State(machine, "SupplyTruckBusyState") {}
    StateReturnType onEnter() override
    {
        if (SupplyTruckAIInterface* truck = truckOf(getMachineOwner()))
            truck->setHoldBusy(false);
        return STATE_CONTINUE;
    }
    StateReturnType update() override { return STATE_CONTINUE; }
    void crc(Xfer&) override {}
    void xfer(Xfer&) override {}
    void loadPostProcess() override {}
};

class SupplyTruckIdleState : public State {
    MEMORY_POOL_GLUE(SupplyTruckIdleState)
public:
    explicit SupplyTruckIdleState(StateMachine* machine) : State(machine, "SupplyTruckIdleState") {}
    StateReturnType onEnter() override
    {
        if (AIUpdate* ai = aiOf(getMachineOwner()))
            if (WorkerAIInterface* worker = ai->getWorkerInterface())
                worker->takeBuilderRole();
        return STATE_CONTINUE;
    }
    StateReturnType update() override { return STATE_CONTINUE; }
    void crc(Xfer&) override {}
    void xfer(Xfer&) override {}
    void loadPostProcess() override {}
};

// Entering uses up the request; otherwise the idle state could later start another run from the
// same one.
class SupplyTruckWantsToPickUpOrDeliverBoxesState : public State {
    MEMORY_POOL_GLUE(SupplyTruckWantsToPickUpOrDeliverBoxesState)
public:
    explicit SupplyTruckWantsToPickUpOrDeliverBoxesState(StateMachine* machine)
        : State(machine, "SupplyTruckWantsToPickUpOrDeliverBoxesState")
    {}
    StateReturnType onEnter() override
    {
        if (SupplyTruckAIInterface* truck = truckOf(getMachineOwner()))
            truck->setWantsSupplyRun(false);
        return STATE_CONTINUE;
    }
    StateReturnType update() override
    {
        Object* owner = getMachineOwner();
        AIUpdate* ai = aiOf(owner);
        const SupplyTruckAIInterface* truck = truckOf(owner);
        if (ai == nullptr || truck == nullptr || !truck->isCurrentlyFerryingSupplies())
            return STATE_FAILURE;
        auto* player = gamePlayerOf(owner->getControllingPlayer());
        ResourceGatheringManager* docks = player != nullptr ? player->getResourceGatheringManager() : nullptr;
        Object* target = nullptr;
        // One box is enough to head for a supply centre: 0 boxes choose a warehouse, 1 or more a
        // centre, even below capacity. Without a player or a gathering manager the target stays
        // null, and the failure leads to regrouping.
        if (docks != nullptr)
            target = truck->getNumberBoxes() < 1 ? docks->chooseWarehouse(owner) : docks->chooseSupplyCenter(owner);
        if (target == nullptr)
            return STATE_FAILURE;
        // The order goes to the unit AI and this state ends at once; from busy, the docking
        // condition picks the truck up while the AI is in its dock state.
        ai->commandDock(target, CMD_FROM_AI);
        return STATE_SUCCESS;
    }
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override { xferVersionOne(xfer); }
    void loadPostProcess() override {}
};

class RegroupingState : public State {
    MEMORY_POOL_GLUE(RegroupingState)
public:
    explicit RegroupingState(StateMachine* machine) : State(machine, "RegroupingState") {}
    StateReturnType onEnter() override;
    StateReturnType update() override { return isAIIdle(this) ? STATE_SUCCESS : STATE_CONTINUE; }
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override { xferVersionOne(xfer); }
    void loadPostProcess() override {}
};

// Sends the truck toward its player's structures, and fails into busy when there is no player, AI,
// target or clear spot. Success is left to update, which reports it when the AI is idle and so
// returns the truck to wanting.
StateReturnType RegroupingState::onEnter()
{
    Object* owner = getMachineOwner();
    auto* player = owner != nullptr ? gamePlayerOf(owner->getControllingPlayer()) : nullptr;
    AIUpdate* ai = aiOf(owner);
    if (player == nullptr || ai == nullptr)
        return STATE_FAILURE;
    ai->setObstacleToIgnore(nullptr);
    if (truckOf(owner) == nullptr)
        return STATE_FAILURE;

    Object* target = nullptr;
    // The order is the preference: a distant cash generator wins over a nearby command centre,
    // because the loop stops at the first kind that has a match.
    for (const char* kind : {"CASH_GENERATOR", "COMMANDCENTER", "STRUCTURE"}) {
        KindOfMaskType required;
        required.set(KindOfMaskType::bitOf(kind));
        target = player->findClosestObjectMatching(owner, required, KindOfMaskType());
        if (target != nullptr)
            break;
    }
    if (target == nullptr || ThePartitionManager == nullptr)
        return STATE_FAILURE;
    // The distance is compared squared: 14 units give 196, below 225, so no move is ordered and
    // update succeeds as soon as the AI is idle.
    if (ThePartitionManager->distanceBetweenObjects(*owner, *target, FROM_BOUNDINGSPHERE_2D) <
        REGROUP_CLOSE_ENOUGH_SQUARED)
        return STATE_CONTINUE;

    SpotSearchOptions options;
    options.minRadius = 0.0f;
    options.maxRadius = REGROUP_SEARCH_RADIUS;
    options.startAngle = SpotSearchOptions::RANDOM_START_ANGLE;
    // A limit this large in effect turns the height test off.
    options.maxHeightDifference = 1.0e10f;
    options.ignoredObject = nullptr;
    options.placedObject = owner;
    Coord3D spot{};
    if (!ThePartitionManager->findClearPositionInRings(target->getPosition(), &options, &spot))
        return STATE_FAILURE;
    // Given as an AI order because a last command from the player is the condition that ends
    // regrouping and moves the truck to busy.
    ai->commandMoveToPosition(spot, CMD_FROM_AI);
    return STATE_CONTINUE;
}

class DockingState : public State {
    MEMORY_POOL_GLUE(DockingState)
public:
    explicit DockingState(StateMachine* machine) : State(machine, "DockingState") {}
    StateReturnType onEnter() override
    {
        if (SupplyTruckAIInterface* truck = truckOf(getMachineOwner()))
            truck->setWantsSupplyRun(false);
        return STATE_CONTINUE;
    }
    StateReturnType update() override { return STATE_CONTINUE; }
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override { xferVersionOne(xfer); }
    void loadPostProcess() override {}
};

} // namespace SupplyTruckStates

SupplyTruckStateMachine::SupplyTruckStateMachine(Object* owner) : StateMachine(owner, "SupplyTruckStateMachine")
{
    using namespace SupplyTruckStates;
    static const StateConditionInfo busy[] = {
        {&aiIdle, SUPPLY_TRUCK_IDLE, nullptr},
        {&aiDocking, SUPPLY_TRUCK_DOCKING, nullptr},
        {nullptr, INVALID_STATE_ID, nullptr},
    };
    static const StateConditionInfo idle[] = {
        {&isHeldBusy, SUPPLY_TRUCK_BUSY, nullptr},
        {&wantsRun, SUPPLY_TRUCK_WANTS_TO_PICK_UP_OR_DELIVER_BOXES, nullptr},
        {&aiDocking, SUPPLY_TRUCK_DOCKING, nullptr},
        {&aiNeitherIdleNorDocking, SUPPLY_TRUCK_BUSY, nullptr},
        {nullptr, INVALID_STATE_ID, nullptr},
    };
    static const StateConditionInfo wants[] = {
        {&aiDocking, SUPPLY_TRUCK_DOCKING, nullptr},
        {&aiNeitherIdleNorDocking, SUPPLY_TRUCK_BUSY, nullptr},
        {nullptr, INVALID_STATE_ID, nullptr},
    };
    static const StateConditionInfo regrouping[] = {
        {&lastOrderFromPlayer, SUPPLY_TRUCK_BUSY, nullptr},
        {nullptr, INVALID_STATE_ID, nullptr},
    };
    // After a player's idle order the first two rows can both hold, as the AI is idle and the
    // truck may still be ferrying. The hold is listed first so that the stop wins over another
    // run.
    static const StateConditionInfo docking[] = {
        {&isHeldBusy, SUPPLY_TRUCK_BUSY, nullptr},
        {&mayCarryAndAIIdle, SUPPLY_TRUCK_WANTS_TO_PICK_UP_OR_DELIVER_BOXES, nullptr},
        {&aiNeitherIdleNorDocking, SUPPLY_TRUCK_BUSY, nullptr},
        {nullptr, INVALID_STATE_ID, nullptr},
    };
    // The two state ids after the state object are the targets for success and failure. Busy, idle
    // and docking return STATE_CONTINUE from both onEnter and update, so they leave through their
    // tables instead.
    defineState(SUPPLY_TRUCK_BUSY, new SupplyTruckBusyState(this), SUPPLY_TRUCK_BUSY, SUPPLY_TRUCK_BUSY, busy);
    defineState(SUPPLY_TRUCK_IDLE, new SupplyTruckIdleState(this), SUPPLY_TRUCK_BUSY, SUPPLY_TRUCK_BUSY, idle);
    defineState(SUPPLY_TRUCK_WANTS_TO_PICK_UP_OR_DELIVER_BOXES, new SupplyTruckWantsToPickUpOrDeliverBoxesState(this),
                SUPPLY_TRUCK_BUSY, SUPPLY_TRUCK_REGROUPING, wants);
    defineState(SUPPLY_TRUCK_REGROUPING, new RegroupingState(this), SUPPLY_TRUCK_WANTS_TO_PICK_UP_OR_DELIVER_BOXES,
                SUPPLY_TRUCK_BUSY, regrouping);
    defineState(SUPPLY_TRUCK_DOCKING, new DockingState(this), SUPPLY_TRUCK_BUSY, SUPPLY_TRUCK_BUSY, docking);
}

// Loading runs the same calls as saving, so the version has to stay ahead of the base block.
void SupplyTruckStateMachine::xfer(Xfer& xfer)
{
    SupplyTruckStates::xferVersionOne(xfer);
    StateMachine::xfer(xfer);
}
