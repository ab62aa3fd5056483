// The dock machine: waiting for clearance (time-out, move-up, a closing dock), processing at the
// action point (action delay of supply trucks, the unit's drone), the halt that releases the
// docker, and the saves.
#include "GameEngine/GameLogic/AI/AIDockStates.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdateModuleData.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/FakeStateMachineLogic.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/MemoryXfer.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace {

using namespace Tests;

// A dock with three approach slots (or unlimited ones) that answers from public fields.
// Also its own exit with an optional rally point, as a repair pad has.
class FakeDock : public BehaviorModule, public DockUpdateInterface, public ExitInterface {
    MODULE_GLUE(FakeDock, ModuleData)
public:
    FakeDock(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}

    DockUpdateInterface* getDockUpdate() override { return this; }
    ExitInterface* getExitUpdate() override { return this; }
    // The point is copied, so a caller may pass the address of a short-lived local; null clears
    // the rally point, and getRallyPoint() then returns null.
    void setRallyPoint(const Coord3D* position) override
    {
        rally = position != nullptr ? std::optional(*position) : std::nullopt;
    }
    const Coord3D* getRallyPoint() const override { return rally.has_value() ? &*rally : nullptr; }
    bool isRallyPointAfterDockType() const override { return repairPad; }
    std::optional<Coord3D> rally;
    bool repairPad = false;
    bool isDockOpen() const override { return accepting; }
    // Searches from the front and takes the first slot that is empty or already the docker's. With
    // slots 0 and 1 held by others, a third docker gets slot 2 at x = 20.
    bool reserveApproachPosition(Object& docker, Coord3D& position, int32_t& slot) override
    {
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (slots[i] == INVALID_ID || slots[i] == docker.getID()) {
                slots[i] = docker.getID();
                slot = static_cast<int32_t>(i);
                position = {10.0f * static_cast<float>(i), 0.0f, 0.0f};
                return true;
            }
        // A bounded dock with no slot to give refuses here and leaves position and slot as the
        // caller passed them.
        if (!unlimited)
            return false;
        // Both vectors grow together because the other methods index them with the same slot
        // number. The caller's position stays unchanged on this path.
        slots.push_back(docker.getID());
        reached.push_back(false);
        slot = static_cast<int32_t>(slots.size() - 1);
        return true;
    }
    bool advanceApproachPosition(Object& docker, Coord3D& position, int32_t& n) override
    {
        const auto i = static_cast<std::size_t>(n);
        // The test for n <= 0 comes first: at slot 0, i - 1 would wrap around to a huge index.
        if (n <= 0 || i >= slots.size() || slots[i - 1] != INVALID_ID)
            return false;
        slots[i - 1] = docker.getID();
        slots[i] = INVALID_ID;
        // Clearing both flags makes the docker arrive at its new slot before isClearToAdvance()
        // can answer true again.
        reached[i - 1] = reached[i] = false;
        position = {10.0f * static_cast<float>(i - 1), 0.0f, 0.0f};
        // n is the caller's own slot number, passed by reference, so a successful move from slot 2
        // leaves the caller holding 1.
        --n;
        return true;
    }
    bool isClearToAdvance(const Object& docker, int32_t n) const override
    {
        const auto i = static_cast<std::size_t>(n);
        // Three things must hold together: the docker owns slot n, has reached it, and finds slot
        // n - 1 empty. Slot 0 has nothing ahead and always gives false. The fake itself only
        // clears the reached flags; the tests set them to play an arrival.
        return n >= 1 && i < slots.size() && slots[i] == docker.getID() && reached[i] && slots[i - 1] == INVALID_ID;
    }
    bool isClearToEnter(const Object& docker) const override { return activeDocker == docker.getID(); }
    bool action(Object& docker, Object* drone) override
    {
        // A missing drone is logged as INVALID_ID, so the list has one entry per action and its
        // size doubles as the action count.
        actions.push_back(drone != nullptr ? drone->getID() : INVALID_ID);
        // True asks for more. The count already includes this action, so with actionsWanted at 0
        // even the first action returns false.
        return static_cast<int32_t>(actions.size()) < actionsWanted;
    }
    void cancelDock(Object& docker) override
    {
        // Each call is logged, even for a docker that holds no slot, so the tests can count
        // releases as well as see who was released.
        released.push_back(docker.getID());
        for (ObjectID& holder : slots)
            if (holder == docker.getID())
                holder = INVALID_ID;
    }

    bool accepting = true;
    bool unlimited = false;
    std::vector<ObjectID> slots{INVALID_ID, INVALID_ID, INVALID_ID};
    std::vector<bool> reached{false, false, false};
    // The one unit allowed to enter. Tests set it by hand; reserving a slot does not change it.
    ObjectID activeDocker = INVALID_ID;
    // Far above what the tests perform, so processing goes on until a test lowers it.
    int32_t actionsWanted = 1000;
    std::vector<ObjectID> actions; // the drone passed to each action
    std::vector<ObjectID> released;
};

class FakeSupplyTruck : public SupplyTruckAIInterface {
public:
    bool isAvailableForSupplying() const override { return true; }
    bool isCurrentlyFerryingSupplies() const override { return true; }
    // With a delay of 5, a truck that starts processing at frame 50 acts at 55 and 60.
    uint32_t getActionDelayForDock(const Object*) const override { return 5; }
};

// A machine running the dock state as the unit's machine would.
class DockHost : public StateMachine {
public:
    explicit DockHost(Object* owner) : StateMachine(owner, "DockHost")
    {
        // The two zeros name the states that follow success and failure, so a dock state that ends
        // either way lands in state 0, where the tests can see it.
        defineState(0, new ContinueState(this), 0, 0);
        defineState(14, new AIDockState(this), 0, 0);
    }
};

// Sets up one dock and one truck of the same team for each test. Most tests build their own
// AIDockMachine on the truck and call the current state's update() directly, which returns the
// state's answer without the machine acting on it. The same state can therefore be asked again
// after a success or failure.
class AIDockStatesTest : public ::testing::Test {
protected:
    AIDockStatesTest()
    {
        // The registry outlives the fixture, which is built anew for each test, so the row is
        // added just the first time.
        if (!theMemoryPoolRegistry().hasPoolSizeRow("FakeDock"))
            theMemoryPoolRegistry().addPoolSizeRow("FakeDock", 8, 8);
        // This has to come before the definitions are loaded, since the Dock object names FakeDock
        // as its behavior.
        h.modules.registerModuleKind(&FakeDock::createInstance, &createModuleDataOf<ModuleData>, MODULE_KIND_BEHAVIOR,
                                     "FakeDock", MODULE_IFACE_NONE);
        // The Hauler has the regular AI module, whereas the Truck's TestAIUpdate lets a test plug
        // in a supply truck interface.
        h.load("Object Hauler\n  KindOf = VEHICLE\n  Behavior = AIUpdateInterface ModuleTag_AI\n  End\nEnd\n");
        h.load("Object Dock\n  KindOf = STRUCTURE\n  Behavior = FakeDock ModuleTag_Dock\n  End\nEnd\n"
               "Object Truck\n  KindOf = VEHICLE\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
               "Object Drone\n  KindOf = DRONE VEHICLE\nEnd\n");
        Team* team = h.players.player(0).getDefaultTeam();
        dockObject = h.create("Dock", team);
        unit = h.create("Truck", team);
        // The dock is found through the object's own lookup and cast back to the fake, which gives
        // the tests its public fields.
        dock = dynamic_cast<FakeDock*>(dockObject->findDockUpdate());
        machine.setGoalObject(dockObject);
    }

    // Runs in the destructor body, so the logic is reset while the harness and the other members
    // still exist.
    ~AIDockStatesTest() override { h.logic.reset(); }

    // The cast is dereferenced unchecked. It holds because the fixture's unit is a Truck, whose AI
    // module is TestAIUpdate.
    TestAIUpdate& ai() { return *dynamic_cast<TestAIUpdate*>(unit->getAI()); }
    void setFrame(uint32_t frame) { h.logic.setFrame(frame); }
    State& state(StateID id) { return *machine.internalGetState(id); }

    LogicTestHarness h;
    Object* dockObject = nullptr;
    Object* unit = nullptr;
    FakeDock* dock = nullptr;
    // Has no owner; it just supplies state objects to state(), for a test that loads a state block
    // without running the machine.
    AIDockMachine machine{nullptr};
};

// The wait starts at frame 100. At 1000 exactly 900 frames have passed and the unit still waits;
// at 1001 the limit is exceeded and the state fails.
TEST_F(AIDockStatesTest, WaitEndsAfter900FramesAndAtTheDocksCall)
{
    AIDockMachine own(unit);
    own.setGoalObject(dockObject);
    setFrame(100);
    ASSERT_EQ(own.setState(DOCK_WAIT_FOR_CLEARANCE), STATE_CONTINUE);
    setFrame(1000);
    EXPECT_EQ(own.getCurrentState()->update(), STATE_CONTINUE);
    setFrame(1001);
    EXPECT_EQ(own.getCurrentState()->update(), STATE_FAILURE);

    // Frame 1001 is still current, so success here shows that clearance takes precedence over the
    // time-out.
    dock->activeDocker = unit->getID();
    EXPECT_EQ(own.getCurrentState()->update(), STATE_SUCCESS); // let in, even late

    // A dock that closes releases the waiting unit.
    dock->accepting = false;
    // The unit is still the active docker, so a closed dock outranks clearance. The single release
    // entry checked next also shows that the time-out above did not call cancelDock().
    EXPECT_EQ(own.getCurrentState()->update(), STATE_FAILURE);
    EXPECT_EQ(dock->released, std::vector<ObjectID>{unit->getID()});
}

TEST_F(AIDockStatesTest, AUnitInSlotThreeMovesUpWhenTheSlotAheadFreesAndItHasReachedItsOwn)
{
    AIDockMachine own(unit);
    own.setGoalObject(dockObject);
    Object* first = h.create("Truck");
    Object* second = h.create("Truck");
    Coord3D position{};
    int32_t slot = -1;
    // Reserving in this order gives slot 0 to first, 1 to second and 2 to the fixture's unit.
    for (Object* docker : {first, second, unit})
        ASSERT_TRUE(dock->reserveApproachPosition(*docker, position, slot));
    EXPECT_EQ(slot, 2);
    EXPECT_FALSE(dock->reserveApproachPosition(*h.create("Truck"), position, slot)); // the queue is full
    // The reservation was made on the dock directly, so the machine has to be told its slot by
    // hand.
    own.setApproachSlot(slot);
    own.setState(DOCK_WAIT_FOR_CLEARANCE);

    // Each move up takes the slot ahead and drives there (the drive is the move-to state's); its
    // arrival brings a new wait.
    const auto movesUp = [&] {
        const int32_t before = own.getApproachSlot();
        // The frame moves on before each update, so the wait that restarts after an arrival gets a
        // new start frame that can be told from the old one.
        setFrame(h.frame() + 1);
        own.update();
        // The slot number shows whether the unit moved: an unchanged number means it kept waiting.
        if (own.getApproachSlot() == before)
            return false;
        own.setState(DOCK_WAIT_FOR_CLEARANCE); // arrived
        return true;
    };
    dock->cancelDock(*second); // slot 1 frees, but the unit has not reached slot 2
    EXPECT_FALSE(movesUp());
    // Slot 1 is already free, so the missing arrival was the one thing holding the unit back; it
    // now moves from slot 2 to slot 1.
    dock->reached[2] = true;
    EXPECT_TRUE(movesUp());
    EXPECT_EQ(own.getApproachSlot(), 1);
    // Entering the state again must restart the time-out, or the time spent waiting in slot 2
    // would count against the wait in slot 1.
    EXPECT_EQ(static_cast<AIDockWaitForClearanceState*>(own.getCurrentState())->getWaitStartFrame(), h.frame());
    EXPECT_FALSE(movesUp()); // slot 0 is taken and slot 1 not reached
    dock->cancelDock(*first);
    // The flag is needed again because the move from slot 2 cleared the flags of both slots.
    dock->reached[1] = true;
    EXPECT_TRUE(movesUp());
    EXPECT_EQ(own.getApproachSlot(), 0);
    EXPECT_FALSE(movesUp()); // the front of the queue
}

TEST_F(AIDockStatesTest, AFullQueueEndsTheOrderAtOnce)
{
    // Hides the fixture's unit of the same name: this test uses a Hauler with the regular AI
    // module.
    Object* unit = h.create("Hauler", h.players.player(0).getDefaultTeam());
    Coord3D position{};
    int32_t slot = -1;
    // Three other trucks take the three slots, so the Hauler's reservation is refused when its
    // dock state starts.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(dock->reserveApproachPosition(*h.create("Truck"), position, slot));
    DockHost host(unit);
    host.setGoalObject(dockObject);
    host.setState(14);
    EXPECT_EQ(host.getCurrentStateID(), 0u); // failed: back to the host's state 0
}

TEST_F(AIDockStatesTest, ARepairPadWithARallyPointSendsTheUnitThereOtherwiseTheOrderEndsAtTheExit)
{
    // One mix of dock type and rally point, with whether the unit should drive on. A rally point
    // alone is not enough, nor is a repair pad alone.
    struct Case {
        bool repairPad;
        bool rallySet;
        bool toRally;
    };
    for (const Case& c : {Case{false, true, false}, Case{true, false, false}, Case{true, true, true}}) {
        dock->repairPad = c.repairPad;
        const Coord3D rally{300.0f, 40.0f, 0.0f};
        dock->setRallyPoint(c.rallySet ? &rally : nullptr);
        AIDockMachine own(unit);
        own.setGoalObject(dockObject);
        // The state is taken from the machine and entered directly, so its answer is seen before a
        // transition can replace it.
        auto& state = static_cast<AIDockMoveToRallyState&>(*own.internalGetState(DOCK_MOVE_TO_RALLY));
        // Without a rally point the order ends at once; with one the drive there starts.
        EXPECT_EQ(state.onEnter() != STATE_SUCCESS, c.toRally) << c.repairPad << c.rallySet;
        // The x of 300 belongs to the rally point, so the goal matches exactly when the state has
        // taken that point over.
        EXPECT_EQ(state.getGoalPosition().x == 300.0f, c.toRally) << c.repairPad << c.rallySet;
    }
}

TEST_F(AIDockStatesTest, UnlimitedSlotsNeverRefuse)
{
    dock->unlimited = true;
    Coord3D position{};
    int32_t slot = -1;
    // The first three trucks fill the built-in slots 0 to 2 and the other seven each add one,
    // which makes the last slot 9.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(dock->reserveApproachPosition(*h.create("Truck"), position, slot));
    EXPECT_EQ(slot, 9);
}

TEST_F(AIDockStatesTest, ASupplyTruckActsOncePerDelayOtherUnitsAtEveryUpdate)
{
    struct Case {
        bool truck;
        std::size_t actionsInElevenFrames;
    };
    FakeSupplyTruck truck;
    // Over frames 50 to 60 the truck acts at 55 and 60, twice in all. Without a supply truck
    // interface there is no delay, and each of the eleven updates acts.
    for (const Case& c : {Case{true, 2}, Case{false, 11}}) {
        // Both cases share the dock, so the first case's actions must not count towards the
        // second.
        dock->actions.clear();
        ai().supplyTruck = c.truck ? &truck : nullptr;
        AIDockMachine own(unit);
        own.setGoalObject(dockObject);
        setFrame(50);
        ASSERT_EQ(own.setState(DOCK_PROCESS_DOCK), STATE_CONTINUE);
        for (uint32_t frame = 50; frame <= 60; ++frame) {
            setFrame(frame);
            EXPECT_EQ(own.getCurrentState()->update(), STATE_CONTINUE);
        }
        EXPECT_EQ(dock->actions.size(), c.actionsInElevenFrames) << c.truck;
    }
}

TEST_F(AIDockStatesTest, TheUnitsOwnDroneGoesToEveryActionAndIsSearchedAgainAfterItDies)
{
    Team* team = h.players.player(0).getDefaultTeam();
    Object* strangersDrone = h.create("Drone", team);
    // This drone has the right kind and team but was produced by the dock, so the producer alone
    // tells it from the unit's own.
    strangersDrone->setProducer(dockObject);
    Object* drone = h.create("Drone", team);
    drone->setProducer(unit);
    AIDockMachine own(unit);
    own.setGoalObject(dockObject);
    own.setState(DOCK_PROCESS_DOCK);
    own.getCurrentState()->update();
    own.getCurrentState()->update();
    EXPECT_EQ(dock->actions, (std::vector<ObjectID>{drone->getID(), drone->getID()}));

    h.logic.destroyObject(drone);
    // Lets the logic run a frame after the destroy call, before a replacement appears.
    h.runFrame();
    Object* replacement = h.create("Drone", team);
    replacement->setProducer(unit);
    own.getCurrentState()->update();
    // The state had found the first drone earlier; once that one is gone it must search again
    // instead of passing on the old ID or none.
    EXPECT_EQ(dock->actions.back(), replacement->getID());

    // The dock's "enough" ends the processing; a closed dock ends it without an action.
    dock->actionsWanted = 0;
    // The action is still performed and logged, then returns false because the count is not below
    // 0; the state turns that into success.
    EXPECT_EQ(own.getCurrentState()->update(), STATE_SUCCESS);
    dock->accepting = false;
    const std::size_t actions = dock->actions.size();
    EXPECT_EQ(own.getCurrentState()->update(), STATE_SUCCESS);
    // An unchanged count proves that the closed dock was noticed before action() was called.
    EXPECT_EQ(dock->actions.size(), actions);
}

TEST_F(AIDockStatesTest, HaltReleasesTheDockerEvenOnALockedMachine)
{
    AIDockMachine own(unit);
    own.setGoalObject(dockObject);
    own.setState(DOCK_PROCESS_DOCK);
    // A lock normally guards the processing against state changes; halt() must still leave the
    // state, or the dock would keep the docker.
    own.lock();
    own.halt();
    EXPECT_EQ(own.getCurrentState(), nullptr);
    EXPECT_EQ(dock->released, std::vector<ObjectID>{unit->getID()});
    // Leaving the processing unlocks the machine.
    AIDockMachine other(unit);
    other.setGoalObject(dockObject);
    other.setState(DOCK_PROCESS_DOCK);
    other.lock();
    // Called on the state itself, so the unlocking can be credited to onExit() and not to halt().
    other.getCurrentState()->onExit(EXIT_NORMAL);
    EXPECT_FALSE(other.isLocked());
}

TEST_F(AIDockStatesTest, ASaveDuringProcessingKeepsTheNextActionAndTheDrone)
{
    FakeSupplyTruck truck;
    ai().supplyTruck = &truck;
    Object* drone = h.create("Drone", h.players.player(0).getDefaultTeam());
    drone->setProducer(unit);
    AIDockMachine own(unit);
    own.setGoalObject(dockObject);
    own.setApproachSlot(2);
    setFrame(70);
    own.setState(DOCK_PROCESS_DOCK);
    // Processing began at 70, so with the delay of 5 the first action falls due at 75 and sets the
    // next one to 80.
    setFrame(75);
    own.getCurrentState()->update(); // acts, next action at 80

    SnapshotXfer<RecordingXfer> save;
    own.xfer(save);
    // Gets no goal, slot or state by hand, so the values checked below come out of the saved
    // bytes.
    AIDockMachine loaded(unit);
    SnapshotXfer<ReplayXfer> load(save.bytes());
    loaded.xfer(load);
    auto& process = static_cast<AIDockProcessDockState&>(*loaded.getCurrentState());
    EXPECT_EQ(loaded.getCurrentStateID(), StateID{DOCK_PROCESS_DOCK});
    EXPECT_EQ(process.getNextActionFrame(), 80u);
    EXPECT_EQ(process.getDroneID(), drone->getID());
    EXPECT_EQ(loaded.getApproachSlot(), 2);
    // Saving the loaded machine again must give identical bytes, which also covers fields that
    // have no getter checked here.
    SnapshotXfer<RecordingXfer> again;
    loaded.xfer(again);
    EXPECT_EQ(again.bytes(), save.bytes());
}

TEST_F(AIDockStatesTest, BadApproachSlotAndOlderStateBlocksLoad)
{
    AIDockMachine own(unit);
    // The setter and the save both let -2 through; the range check happens on loading, where it
    // throws.
    own.setApproachSlot(-2);
    SnapshotXfer<RecordingXfer> save;
    own.xfer(save);
    AIDockMachine loaded(unit);
    SnapshotXfer<ReplayXfer> load(save.bytes());
    EXPECT_EQ(thrownSaveCode([&] { loaded.xfer(load); }), SAVE_CODE_INVALID_DATA);

    // A version-1 wait block waits from the current frame.
    setFrame(333);
    AIDockWaitForClearanceState& wait = static_cast<AIDockWaitForClearanceState&>(state(DOCK_WAIT_FOR_CLEARANCE));
    // The block holds just the version byte. There is no start frame to read, so the state must
    // take the current frame, 333.
    SnapshotXfer<ReplayXfer> versionOne(std::vector<uint8_t>{1});
    wait.xfer(versionOne);
    EXPECT_EQ(wait.getWaitStartFrame(), 333u);
}

TEST_F(AIDockStatesTest, ANewOrderEndsTheDockStateAndReleasesTheUnitEvenFromALockedDockMachine)
{
    Object* unit = h.create("Hauler", h.players.player(0).getDefaultTeam());
    DockHost host(unit);
    host.setGoalObject(unit);                     // no dock interface
    // The result is that of state 0, which the machine has already moved on to, so the failure
    // shows in the state ID and not in the return value.
    EXPECT_EQ(host.setState(14), STATE_CONTINUE); // failed at once: back in state 0
    EXPECT_EQ(host.getCurrentStateID(), 0u);

    host.setGoalObject(dockObject);
    host.setState(14);
    ASSERT_EQ(host.getCurrentStateID(), 14u);
    auto& dockState = static_cast<AIDockState&>(*host.getCurrentState());
    AIDockMachine* inner = dockState.getDockMachine();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getGoalObjectID(), dockObject->getID());
    // Jumps past the approach, because a locked machine in the middle of processing is the hardest
    // one to end.
    inner->setState(DOCK_PROCESS_DOCK);
    inner->lock();

    // The state saves with its machine.
    SnapshotXfer<RecordingXfer> save;
    dockState.xfer(save);
    DockHost other(unit);
    // The other host never entered state 14, so loading has to create the inner machine before it
    // can fill it.
    auto& loaded = static_cast<AIDockState&>(*other.internalGetState(14));
    SnapshotXfer<ReplayXfer> load(save.bytes());
    loaded.xfer(load);
    ASSERT_NE(loaded.getDockMachine(), nullptr);
    EXPECT_EQ(loaded.getDockMachine()->getCurrentStateID(), StateID{DOCK_PROCESS_DOCK});

    // Leaving the state deletes the inner machine, so the pointer named inner must not be used
    // from here on. dockState stays valid, since the host keeps its state objects.
    host.setState(0); // the new order
    EXPECT_EQ(dockState.getDockMachine(), nullptr);
    EXPECT_EQ(dock->released, std::vector<ObjectID>{unit->getID()});
}

// An inner machine whose only state ends its owner from inside the update, as an inner state that
// orders its own unit does.
class SelfEndingState : public State {
    MEMORY_POOL_GLUE(SelfEndingState)
public:
    SelfEndingState(StateMachine* machine, std::function<void()> endOwner)
        : State(machine, "SelfEndingState"), m_endOwner(std::move(endOwner))
    {}
    StateReturnType update() override
    {
        // The callback releases the machine that owns this state while this very call is still
        // running, so deleting it at once would destroy the object under the return below.
        m_endOwner();
        return STATE_CONTINUE; // still inside the machine that was released
    }
    void crc(Xfer&) override {}
    void xfer(Xfer&) override {}
    void loadPostProcess() override {}

private:
    std::function<void()> m_endOwner;
};

// Adds one to a caller's counter when destroyed, so a test can tell when a machine really goes and
// that it goes once. The counter must outlive the machine.
class CountedMachine : public StateMachine {
    MEMORY_POOL_GLUE(CountedMachine)
public:
    CountedMachine(Object* owner, int* destroyed, std::function<void()> endOwner)
        : StateMachine(owner, "CountedMachine"), m_destroyed(destroyed)
    {
        defineState(0, new SelfEndingState(this, std::move(endOwner)), 0, 0);
    }
    ~CountedMachine() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

TEST(InnerMachineOwnerTest, AMachineReleasedDuringItsOwnUpdateGoesWhenTheUpdateReturns)
{
    // Both classes allocate from named pools, whose rows must exist before the first object is
    // created.
    for (const char* pool : {"SelfEndingState", "CountedMachine"})
        if (!theMemoryPoolRegistry().hasPoolSizeRow(pool))
            theMemoryPoolRegistry().addPoolSizeRow(pool, 8, 8);
    FakeStateMachineLogic logic;
    InnerMachineOwner<CountedMachine> owner;
    int destroyed = 0;
    // Starts at -1 so that a callback that never ran cannot pass for one that saw no deletion.
    int destroyedInside = -1;
    owner.reset(new CountedMachine(nullptr, &destroyed, [&] {
        // Only detaches the machine, because its update is on the stack; the count read next is
        // still 0.
        owner.release();
        destroyedInside = destroyed;
        owner.reset(new CountedMachine(nullptr, &destroyed, [] {})); // the state entered again
    }));
    owner.get()->initDefaultState();
    // The old machine is deleted on return, giving a count of 1. The owner holds the replacement
    // by then, so it reports that the state goes on.
    EXPECT_EQ(owner.update(), STATE_CONTINUE);
    EXPECT_EQ(destroyedInside, 0);
    EXPECT_EQ(destroyed, 1);
    ASSERT_NE(owner.get(), nullptr); // the replacement took over
    // No update is running now, so the release deletes the replacement at once.
    owner.release();
    EXPECT_EQ(destroyed, 2);
    // An owner without a machine answers with failure instead of touching a null pointer.
    EXPECT_EQ(owner.update(), STATE_FAILURE);

    // Released from inside with nothing to take over: the update reports failure and the machine
    // is deleted once, on return.
    owner.reset(new CountedMachine(nullptr, &destroyed, [&] { owner.release(); }));
    EXPECT_EQ(owner.initDefaultState(), STATE_CONTINUE);
    EXPECT_EQ(owner.update(), STATE_FAILURE);
    EXPECT_EQ(owner.get(), nullptr);
    EXPECT_EQ(destroyed, 3);
    // Releasing an empty owner does nothing; the count stays at 3.
    owner.release();
    EXPECT_EQ(destroyed, 3);
}

} // namespace
