// Leaving a container: the exit wish, waiting for a transport in flight or a blocked exit, the
// door claim, leaving at once, and the wish withdrawn by a new order.
#include "GameEngine/GameLogic/AI/AIEnterExitStates.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/MemoryXfer.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace Tests;

// Checks how a rider's exit states ask the transport's AI, its container and its exit for
// permission to leave. The fixture hands the container a DoorExit whose two settings say whether
// the exit is busy and which door is free, and it sets the transport as the goal of the rider's
// state machine. Tests enter a state through the machine, call its update directly and then read
// the wishes the container noted and the releases the exit noted.
class DoorExit : public ExitInterface {
public:
    void setRallyPoint(const Coord3D*) override {}
    bool isExitBusy() const override { return blocked; }
    int32_t reserveExitDoor(const ThingTemplate*, const Object*) override { return freeDoor; }
    void exitObjectThroughDoor(Object* object, int32_t door) override { released.emplace_back(object->getID(), door); }
    bool blocked = false;
    // A negative door means that none can be reserved, which makes the exit state fail instead of
    // wait.
    int32_t freeDoor = 1;
    // Object id and door of each release, in order; the pair type is that of Wishes, so both lists
    // compare the same way.
    std::vector<std::pair<ObjectID, int32_t>> released;
};

class AIExitStatesTest : public ::testing::Test {
protected:
    AIExitStatesTest()
    {
        h.load("Object Transport\n  KindOf = VEHICLE\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
               "  Behavior = TestContain ModuleTag_Contain\n  End\nEnd\n"
               "Object Rider\n  KindOf = INFANTRY\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n");
        transport = h.create("Transport");
        rider = h.create("Rider");
        contain().exitInterface = &exit;
        machine = std::make_unique<AIStateMachine>(rider, "test");
        // The states look for their container in the goal object as they are entered, so it is set
        // before any setState.
        machine->setGoalObject(transport);
    }
    ~AIExitStatesTest() override
    {
        // The machine refers to the rider, which belongs to the logic, so the machine goes first.
        machine.reset();
        h.logic.reset();
    }

    TestContain& contain() { return *dynamic_cast<TestContain*>(transport->getContain()); }
    TestAIUpdate& transportAI() { return *dynamic_cast<TestAIUpdate*>(transport->getAI()); }
    using Wishes = std::vector<std::pair<ObjectID, int32_t>>;

    LogicTestHarness h;
    DoorExit exit;
    Object* transport = nullptr;
    Object* rider = nullptr;
    std::unique_ptr<AIStateMachine> machine;
};

TEST_F(AIExitStatesTest, ExitWaitsForTheTransportAndTheDoorThenLeaves)
{
    ASSERT_EQ(machine->setState(AI_EXIT), STATE_CONTINUE);
    // Entering the state only announces the wish; the release comes from a later update.
    EXPECT_EQ(contain().wishes, (Wishes{{rider->getID(), WISH_TO_EXIT}}));
    State& state = *machine->getCurrentState();

    transportAI().passengerExitStatus = PASSENGER_WAIT; // a helicopter in flight
    EXPECT_EQ(state.update(), STATE_CONTINUE);
    transportAI().passengerExitStatus = PASSENGER_MAY_EXIT;
    exit.blocked = true;
    EXPECT_EQ(state.update(), STATE_CONTINUE);
    EXPECT_TRUE(exit.released.empty());
    exit.blocked = false;
    exit.freeDoor = -1;
    EXPECT_EQ(state.update(), STATE_FAILURE);
    exit.freeDoor = 1;
    // The state is updated directly and not through the machine, so the failure above did not end
    // it and it can be tried again.
    EXPECT_EQ(state.update(), STATE_SUCCESS);
    EXPECT_EQ(exit.released, (Wishes{{rider->getID(), 1}}));

    // Without an exit interface the unit cannot leave.
    contain().exitInterface = nullptr;
    EXPECT_EQ(state.update(), STATE_FAILURE);
}

TEST_F(AIExitStatesTest, ExitInstantlyUsesDoorZeroAndANewOrderWithdrawsEveryWish)
{
    ASSERT_EQ(machine->setState(AI_EXIT_INSTANTLY), STATE_CONTINUE);
    // The release happened on entering, through door 0, although the exit offers door 1.
    EXPECT_EQ(exit.released, (Wishes{{rider->getID(), 0}}));
    EXPECT_EQ(machine->getCurrentState()->update(), STATE_SUCCESS);

    for (StateID order : {StateID{AI_EXIT}, StateID{AI_EXIT_INSTANTLY}}) {
        // Going idle first makes the next order a fresh entry. The wishes are cleared only
        // afterwards, because leaving the previous state adds a wish of its own.
        machine->setState(AI_IDLE);
        contain().wishes.clear();
        machine->setState(order);
        machine->setState(AI_IDLE); // the new order
        EXPECT_EQ(contain().wishes, (Wishes{{rider->getID(), WISH_TO_EXIT}, {rider->getID(), WISH_NEITHER}})) << order;
    }

    // No container: both fail at once.
    machine->setGoalObject(nullptr);
    EXPECT_EQ(machine->internalGetState(AI_EXIT)->onEnter(), STATE_FAILURE);
    EXPECT_EQ(machine->internalGetState(AI_EXIT_INSTANTLY)->onEnter(), STATE_FAILURE);
}

TEST_F(AIExitStatesTest, SavedContainerIdRoundTrips)
{
    machine->setState(AI_EXIT);
    auto& state = static_cast<AIExitState&>(*machine->getCurrentState());
    SnapshotXfer<RecordingXfer> save;
    state.xfer(save);
    AIStateMachine other(rider, "other");
    // The state is fetched but never entered, so the container id can only come from the loaded
    // bytes.
    auto& loaded = static_cast<AIExitState&>(*other.internalGetState(AI_EXIT));
    SnapshotXfer<ReplayXfer> load(save.bytes());
    loaded.xfer(load);
    EXPECT_EQ(loaded.getContainerID(), transport->getID());
}

} // namespace
