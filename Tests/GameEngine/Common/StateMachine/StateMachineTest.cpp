// The state machine framework: one table of the machine's rules (default state, sleeping, exits,
// self transitions, the depth limit, halt and lock, goals, duplicate ids), the depth guards, and the
// save with its checks.
#include "GameEngine/Common/StateMachine/StateMachine.h"

#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/FakeStateMachineLogic.h"
#include "Tests/Support/MemoryXfer.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// A state whose answers the test sets; it writes "enter 5", "exit 5 normal", "update 5" and
// "destroy 5" into the machine's log.
class ProbeState : public State {
    MEMORY_POOL_GLUE(ProbeState)
public:
    // The log is held by reference and the destructor still writes to it, so it has to outlive the
    // machine that owns the state.
    ProbeState(StateMachine* machine, Log& log) : State(machine, "ProbeState"), m_log(log) {}
    ~ProbeState() override { m_log.push_back("destroy " + std::to_string(getID())); }

    StateReturnType onEnter() override
    {
        m_log.push_back("enter " + std::to_string(getID()));
        // An unset function counts as CONTINUE, so a test sets only the answers it is about.
        return enter ? enter() : STATE_CONTINUE;
    }
    void onExit(StateExitType how) override
    {
        m_log.push_back("exit " + std::to_string(getID()) + (how == EXIT_NORMAL ? " normal" : " reset"));
    }
    StateReturnType update() override
    {
        m_log.push_back("update " + std::to_string(getID()));
        return step ? step() : STATE_CONTINUE;
    }
    void crc(Xfer&) override {}
    // Writes a version byte and the four bytes of value, the 1 + 4 in the checksum test. That
    // count also shows that the machine goes through xfer for a checksum, since crc is empty.
    void xfer(Xfer& xfer) override
    {
        xferStateVersionOnly(xfer);
        xfer.xferInt(value);
    }
    void loadPostProcess() override {}

    std::function<StateReturnType()> enter;
    std::function<StateReturnType()> step;
    int32_t value = 0;

private:
    Log& m_log;
};

class ProbeMachine : public StateMachine {
public:
    explicit ProbeMachine(Log& log) : StateMachine(nullptr, "ProbeMachine"), m_log(log) {}

    // The machine takes ownership of the state, even when the id is already in use. The returned
    // pointer is for setting the state's answers and is good only as long as the machine lives.
    ProbeState* define(StateID id, StateID success = INVALID_STATE_ID, StateID failure = INVALID_STATE_ID,
                       const StateConditionInfo* conditions = nullptr)
    {
        auto* state = new ProbeState(this, m_log);
        defineState(id, state, success, failure, conditions);
        return state;
    }

private:
    Log& m_log;
};

// Condition data for a state: counts how often it is asked and answers with a value the test
// picks. A condition entry holds a plain function, the state to go to and a user pointer, so test
// is static and finds its object through that pointer. An empty entry ends each list.
struct Conditions {
    int tests = 0;
    bool holds = false;
    static bool test(State*, void* user)
    {
        auto* self = static_cast<Conditions*>(user);
        ++self->tests;
        return self->holds;
    }
};

class StateMachineTest : public ::testing::Test {
protected:
    // Registers the size of the pool named ProbeState before the tests create such states.
    // FrameworkTable inherits this, so it runs once for each of the two suites.
    static void SetUpTestSuite() { theMemoryPoolRegistry().addPoolSizeRow("ProbeState", 32, 32); }

    Tests::FakeStateMachineLogic logic;
    Log log;
};

// One rule of the machine. The name becomes part of the test's name, so it must be unique and
// consist of characters googletest accepts, which excludes spaces.
struct FrameworkCase {
    const char* name;
    std::function<void(Tests::FakeStateMachineLogic&, Log&)> run;
};

const FrameworkCase FRAMEWORK_CASES[] = {
    {"FirstDefinedStateIsDefaultAndUnknownIdsFallBackToIt",
     [](Tests::FakeStateMachineLogic&, Log& log) {
         ProbeMachine machine(log);
         machine.define(5);
         machine.define(7);
         EXPECT_EQ(machine.getDefaultStateID(), 5u);
         // State 6 was not defined, so the machine enters its default state 5 and reports that
         // state's answer, not an error.
         EXPECT_EQ(machine.setState(6), STATE_CONTINUE);
         EXPECT_EQ(machine.getCurrentStateID(), 5u);
         EXPECT_EQ(log, (Log{"enter 5"}));
     }},
    {"DefaultStateOfAnEmptyMachineFails",
     [](Tests::FakeStateMachineLogic&, Log& log) {
         ProbeMachine machine(log);
         // With no state defined there is no default to fall back to, so entering and updating
         // both fail and nothing is logged.
         EXPECT_EQ(machine.setState(INVALID_STATE_ID), STATE_FAILURE);
         EXPECT_EQ(machine.update(), STATE_FAILURE);
         EXPECT_TRUE(log.empty());
     }},
    {"SleepingStateIsNotUpdatedButItsConditionsAreTested",
     [](Tests::FakeStateMachineLogic& logic, Log& log) {
         Conditions never;
         const StateConditionInfo conditions[] = {{&Conditions::test, 7, &never}, {}};
         ProbeMachine machine(log);
         machine.define(5, INVALID_STATE_ID, INVALID_STATE_ID, conditions)->enter = [] { return stateSleep(3); };
         machine.define(7);
         logic.frame = 100;
         // Entered at frame 100 with a sleep of 3, the state wakes at frame 103. Each update
         // before that returns the frames left: 2 at 101 and 1 at 102.
         EXPECT_EQ(machine.initDefaultState(), stateSleep(3));
         logic.frame = 101;
         EXPECT_EQ(machine.update(), stateSleep(2));
         logic.frame = 102;
         EXPECT_EQ(machine.update(), stateSleep(1));
         // Asked once on entry and once in each of the two updates during the sleep.
         EXPECT_EQ(never.tests, 3);
         logic.frame = 103;
         EXPECT_EQ(machine.update(), STATE_CONTINUE);
         // The single update entry is from frame 103; the two calls before it did not reach the
         // state.
         EXPECT_EQ(log, (Log{"enter 5", "update 5"}));
     }},
    {"ASleepingStateWithoutConditionsAnswersItsSleepOrFailureAtTheDepthLimit",
     [](Tests::FakeStateMachineLogic& logic, Log& log) {
         Conditions never;
         const StateConditionInfo conditions[] = {{&Conditions::test, 5, &never}, {}};
         ProbeMachine machine(log);
         machine.define(5)->enter = [] { return stateSleep(4); };
         machine.define(7, INVALID_STATE_ID, INVALID_STATE_ID, conditions)->enter = [] { return stateSleep(4); };
         logic.frame = 10;
         EXPECT_EQ(machine.initDefaultState(), stateSleep(4));
         logic.frame = 11;
         EXPECT_EQ(machine.update(), stateSleep(3));
         logic.sleepTransitionDepth() = MAX_TRANSITION_DEPTH - 1; // inside the 19th nested check
         // The counter stands one below the limit, so the check made by this update reaches it. A
         // failure is reported where the same call would otherwise give the sleep left.
         EXPECT_EQ(machine.update(), STATE_FAILURE);
         // The test raised the counter by hand, so it also has to lower it, or the next transition
         // would fail as well.
         logic.sleepTransitionDepth() = 0;
         // The next state's conditions are tested while it sleeps.
         EXPECT_EQ(machine.setState(7), stateSleep(4));
         logic.frame = 12;
         EXPECT_EQ(machine.update(), stateSleep(3));
         // Once on entering state 7 at frame 11 and once in the update at frame 12. State 5 has no
         // conditions, so its updates add nothing.
         EXPECT_EQ(never.tests, 2);
         EXPECT_EQ(log, (Log{"enter 5", "exit 5 normal", "enter 7"}));
     }},
    {"ConditionExitKeepsTheStateButSuccessExitLeavesNone",
     [](Tests::FakeStateMachineLogic&, Log& log) {
         Conditions exits{0, true};
         const StateConditionInfo conditions[] = {{&Conditions::test, EXIT_MACHINE_WITH_SUCCESS, &exits}, {}};
         ProbeMachine byCondition(log);
         byCondition.define(1, INVALID_STATE_ID, INVALID_STATE_ID, conditions);
         byCondition.initDefaultState();
         EXPECT_EQ(byCondition.update(), STATE_SUCCESS);
         // An exit taken by a condition ends the machine's run with success but leaves state 1
         // current. The second machine exits through the success link of its state, which calls
         // onExit and leaves no current state. Code that reads the current state after an exit has
         // to expect both.
         EXPECT_EQ(byCondition.getCurrentStateID(), 1u);

         ProbeMachine bySuccess(log);
         bySuccess.define(1, EXIT_MACHINE_WITH_SUCCESS)->step = [] { return STATE_SUCCESS; };
         bySuccess.initDefaultState();
         EXPECT_EQ(bySuccess.update(), STATE_SUCCESS);
         EXPECT_EQ(bySuccess.getCurrentState(), nullptr);
         EXPECT_EQ(log.back(), "exit 1 normal");
     }},
    {"StateSucceedingIntoItselfIsExitedAndEnteredAgain",
     [](Tests::FakeStateMachineLogic&, Log& log) {
         ProbeMachine machine(log);
         // The success link points back to state 3. The state is left and entered afresh, but not
         // updated a second time in the same call, so the update ends with the answer of onEnter
         // instead of looping.
         machine.define(3, 3)->step = [] { return STATE_SUCCESS; };
         machine.initDefaultState();
         log.clear();
         EXPECT_EQ(machine.update(), STATE_CONTINUE);
         EXPECT_EQ(log, (Log{"update 3", "exit 3 normal", "enter 3"}));
     }},
    {"StatesEnteringEachOtherStopAtTheTwentiethCheck",
     [](Tests::FakeStateMachineLogic& logic, Log& log) {
         ProbeMachine machine(log);
         machine.define(1, 2)->enter = [] { return STATE_SUCCESS; };
         machine.define(2, 1)->enter = [] { return STATE_SUCCESS; };
         EXPECT_EQ(machine.initDefaultState(), STATE_FAILURE);
         // The call enters 1, 2, 1 and so on, each entry succeeding at once into the other state.
         // The twentieth entered state is not left again, so there is one exit fewer than entries,
         // 39 lines in all.
         EXPECT_EQ(log.size(), 20u + 19u); // 20 entries, 19 exits between them
         // The counter belongs to the logic and not to the machine, so a value left behind would
         // shorten the chains of later transitions.
         EXPECT_EQ(logic.transitionDepth(), 0);
     }},
    {"AnEntryThatSwitchesTheMachineCountsAsContinue",
     [](Tests::FakeStateMachineLogic&, Log& log) {
         ProbeMachine machine(log);
         // The state switches the machine to 2 from inside its own onEnter and then reports
         // success. By then it is no longer current, so its success link to 3 must not be
         // followed; doing so would throw away the switch it had just made.
         machine.define(1, 3)->enter = [&machine] {
             machine.setState(2);
             return STATE_SUCCESS;
         };
         machine.define(2);
         machine.define(3);
         EXPECT_EQ(machine.initDefaultState(), STATE_CONTINUE);
         EXPECT_EQ(machine.getCurrentStateID(), 2u);
         EXPECT_EQ(log, (Log{"enter 1", "exit 1 normal", "enter 2"}));
     }},
    {"HaltIgnoresSetStateButNotTheFirstDefaultEntry",
     [](Tests::FakeStateMachineLogic&, Log& log) {
         ProbeMachine machine(log);
         machine.define(1);
         machine.define(2);
         machine.halt();
         // The ignored call still answers CONTINUE, so the return value does not show whether the
         // state changed.
         EXPECT_EQ(machine.setState(2), STATE_CONTINUE);
         EXPECT_EQ(machine.getCurrentState(), nullptr);
         EXPECT_EQ(machine.resetToDefaultState(), STATE_FAILURE);
         // The first entry into the default state works even though the machine is locked. It
         // works once: the second call fails, and the lock is still in place afterwards.
         EXPECT_EQ(machine.initDefaultState(), STATE_CONTINUE);
         EXPECT_EQ(machine.getCurrentStateID(), 1u);
         EXPECT_EQ(machine.initDefaultState(), STATE_FAILURE);
         EXPECT_TRUE(machine.isLocked());
     }},
    {"NullGoalObjectKeepsThePositionAndClearZeroesIt",
     [](Tests::FakeStateMachineLogic& logic, Log& log) {
         logic.ids[0] = static_cast<ObjectID>(42);
         logic.positions[0] = {10.0f, 20.0f, 3.0f};
         logic.alive[0] = true;
         ProbeMachine machine(log);
         machine.define(1);
         machine.initDefaultState();
         machine.setGoalObject(logic.object(0));
         EXPECT_EQ(machine.getGoalObjectID(), static_cast<ObjectID>(42));
         EXPECT_EQ(machine.resolveGoalObject(), logic.object(0));
         // The machine keeps the goal's id, so it notices that the object is gone when the logic
         // no longer finds it.
         logic.alive[0] = false;
         EXPECT_TRUE(machine.isGoalObjectDestroyed());
         machine.setGoalObject(nullptr);
         // Having no goal object is not the same as having a destroyed one. The position last
         // taken from the object stays usable until clear sets it to zero.
         EXPECT_FALSE(machine.isGoalObjectDestroyed());
         EXPECT_EQ(*machine.getGoalPosition(), (Coord3D{10.0f, 20.0f, 3.0f}));
         machine.clear();
         EXPECT_EQ(*machine.getGoalPosition(), Coord3D{});
         EXPECT_EQ(log.back(), "exit 1 reset");
     }},
    {"DuplicateIdKeepsTheFirstStateAndDestroysTheSecondWithTheMachine",
     [](Tests::FakeStateMachineLogic&, Log& log) {
         {
             ProbeMachine machine(log);
             ProbeState* first = machine.define(4);
             ProbeState* second = machine.define(4);
             machine.setState(4);
             EXPECT_EQ(machine.getCurrentState(), first);
             EXPECT_EQ(second->getID(), 4u);
             log.clear();
         }
         // The machine first leaves its current state with a reset exit and then destroys both
         // states, including the second, which could not be reached by its id.
         EXPECT_EQ(log, (Log{"exit 4 reset", "destroy 4", "destroy 4"}));
     }},
    {"LockedMachineIgnoresChangesOfStateAndGoal",
     [](Tests::FakeStateMachineLogic&, Log& log) {
         ProbeMachine machine(log);
         machine.define(1);
         machine.define(2);
         machine.initDefaultState();
         const Coord3D goal{1.0f, 2.0f, 3.0f};
         machine.setGoalPosition(&goal);
         machine.lock();
         const Coord3D other{9.0f, 9.0f, 9.0f};
         // Ignored without a sign, as are setState and clear below: the first goal and state 1 are
         // still there when the lock is lifted.
         machine.setGoalPosition(&other);
         EXPECT_EQ(machine.setState(2), STATE_CONTINUE);
         machine.clear();
         EXPECT_EQ(machine.getCurrentStateID(), 1u);
         EXPECT_EQ(*machine.getGoalPosition(), goal);
         machine.unlock();
         EXPECT_EQ(machine.resetToDefaultState(), STATE_CONTINUE);
         // The reset leaves state 1 and enters it again although it was already current. The calls
         // made under the lock left no trace.
         EXPECT_EQ(log, (Log{"enter 1", "exit 1 reset", "enter 1"}));
     }},
};

class FrameworkTable : public StateMachineTest, public ::testing::WithParamInterface<FrameworkCase> {};

TEST_P(FrameworkTable, Case)
{
    GetParam().run(logic, log);
}

INSTANTIATE_TEST_SUITE_P(Rules, FrameworkTable, ::testing::ValuesIn(FRAMEWORK_CASES),
                         [](const ::testing::TestParamInfo<FrameworkCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(StateMachineTest, AnExceptionInsideATransitionLeavesNoDepthRaised)
{
    // State 1 falls asleep, its condition holds at once and leads to state 2, whose onEnter
    // throws. The exception therefore passes through the sleeping check and the transition inside
    // it, and both counters have to come down while it unwinds.
    Conditions always{0, true};
    const StateConditionInfo conditions[] = {{&Conditions::test, 2, &always}, {}};
    ProbeMachine machine(log);
    machine.define(1, INVALID_STATE_ID, INVALID_STATE_ID, conditions)->enter = [] { return stateSleep(5); };
    machine.define(2, 2)->enter = []() -> StateReturnType { throw std::runtime_error("refused"); };
    EXPECT_THROW(machine.initDefaultState(), std::runtime_error);
    EXPECT_EQ(logic.transitionDepth(), 0);
    EXPECT_EQ(logic.sleepTransitionDepth(), 0);
}

TEST_F(StateMachineTest, WithoutAGameLogicARunningMachineIsAnError)
{
    ProbeMachine machine(log);
    machine.define(1);
    TheStateMachineLogic = nullptr;
    EXPECT_THROW(machine.initDefaultState(), ErrorCode);
    // Put back before the machine and the fixture are torn down. EXPECT_THROW goes on after a
    // failure, so this line is reached even then.
    TheStateMachineLogic = &logic;
}

// --- Save ---

std::vector<uint8_t> save(StateMachine& machine)
{
    Tests::SnapshotXfer<Tests::RecordingXfer> xfer;
    machine.xfer(xfer);
    return xfer.bytes();
}

// Takes the bytes by value because the reader keeps them; the caller's copy stays whole for later
// comparisons. Saving and loading go through the same machine.xfer, and the kind of Xfer decides
// the direction.
void load(StateMachine& machine, std::vector<uint8_t> bytes)
{
    Tests::SnapshotXfer<Tests::ReplayXfer> xfer(std::move(bytes));
    machine.xfer(xfer);
}

TEST_F(StateMachineTest, SaveLoadSaveKeepsCurrentStateSleepGoalsAndStateData)
{
    ProbeMachine original(log);
    original.define(2);
    original.define(9)->value = 77;
    logic.frame = 40;
    original.initDefaultState();
    original.setState(9);
    const Coord3D goal{5.0f, 6.0f, 7.0f};
    original.setGoalPosition(&goal);
    original.lock();
    const std::vector<uint8_t> bytes = save(original);

    // The save does not create states, so the same ids have to be defined before loading.
    ProbeMachine loaded(log);
    loaded.define(2);
    ProbeState* nine = loaded.define(9);
    log.clear();
    load(loaded, bytes);
    EXPECT_TRUE(log.empty()); // no onEnter or onExit
    EXPECT_EQ(loaded.getCurrentStateID(), 9u);
    EXPECT_EQ(nine->value, 77);
    EXPECT_TRUE(loaded.isLocked());
    EXPECT_TRUE(loaded.isDefaultStateEntered());
    // Saving again and comparing all bytes also covers the goal and the sleep, which are not
    // checked one by one.
    EXPECT_EQ(save(loaded), bytes);
}

TEST_F(StateMachineTest, ALoadedSleepingStateTestsItsConditions)
{
    Conditions never;
    const StateConditionInfo conditions[] = {{&Conditions::test, 2, &never}, {}};
    ProbeMachine original(log);
    original.define(2);
    original.define(9, INVALID_STATE_ID, INVALID_STATE_ID, conditions)->enter = [] { return stateSleep(5); };
    logic.frame = 40;
    original.initDefaultState();
    original.setState(9);

    ProbeMachine loaded(log);
    loaded.define(2);
    loaded.define(9, INVALID_STATE_ID, INVALID_STATE_ID, conditions);
    // Starts the machine in a state without conditions, so a load that kept what it knew about the
    // old current state would not test those of state 9.
    loaded.initDefaultState(); // current state 2, without conditions
    load(loaded, save(original));
    // The original machine shares this counter and has already raised it on entering state 9.
    never.tests = 0;
    logic.frame = 41;
    // Entered at frame 40 with a sleep of 5, the state wakes at frame 45, so 4 frames are left at
    // frame 41 in the loaded machine too.
    EXPECT_EQ(loaded.update(), stateSleep(4));
    EXPECT_EQ(never.tests, 1);
}

TEST_F(StateMachineTest, LoadRefusesADifferentStateCountOrId)
{
    ProbeMachine original(log);
    original.define(2);
    original.define(9);
    const std::vector<uint8_t> bytes = save(original);
    // A refused load throws its SaveCode; this turns it into a return value, so that refusal and
    // success can be compared alike.
    const auto loadCode = [&bytes](StateMachine& machine) {
        try {
            load(machine, bytes);
        } catch (SaveCode code) {
            return code;
        }
        return SAVE_CODE_OK;
    };

    ProbeMachine fewer(log);
    fewer.define(2);
    EXPECT_EQ(loadCode(fewer), SAVE_CODE_INVALID_DATA);

    // The number of states is right here, so only the comparison of the ids can refuse the load.
    ProbeMachine otherIds(log);
    otherIds.define(2);
    otherIds.define(8);
    EXPECT_EQ(loadCode(otherIds), SAVE_CODE_INVALID_DATA);

    ProbeMachine same(log);
    same.define(2);
    same.define(9);
    EXPECT_EQ(loadCode(same), SAVE_CODE_OK);
}

TEST_F(StateMachineTest, ChecksumOfAMachineWithoutCurrentStateChangesNothing)
{
    ProbeMachine machine(log);
    // Saving must not run the machine: an update would take this success and change its state.
    // With no current state, the default state's data is written in its place.
    machine.define(2)->step = [] { return STATE_SUCCESS; };
    // Adds up the sizes handed to the Xfer instead of keeping bytes, so the sum shows which fields
    // went into the checksum.
    struct Counting : Tests::SnapshotXfer<Tests::MemoryXfer> {
        Counting() : SnapshotXfer(XFER_MODE_CRC) {}
        void xferImplementation(void*, int32_t bytes) override { total += bytes; }
        int32_t total = 0;
    } checksum;
    machine.xfer(checksum);
    EXPECT_EQ(machine.getCurrentState(), nullptr);
    // version, sleep, default, current, flag, the default state's version and value, goal id,
    // goal position, locked, entered
    EXPECT_EQ(checksum.total, 1 + 4 + 4 + 4 + 1 + (1 + 4) + 4 + 12 + 1 + 1);
}

TEST_F(StateMachineTest, ReadyMadeStatesAnswerTheirCodeAndSaveAVersionByte)
{
    class Machine : public StateMachine {
    public:
        Machine() : StateMachine(nullptr, "ReadyMade")
        {
            defineState(1, new ContinueState(this), INVALID_STATE_ID, INVALID_STATE_ID);
            defineState(2, new FailureState(this), INVALID_STATE_ID, EXIT_MACHINE_WITH_FAILURE);
            defineState(3, new SuccessState(this), EXIT_MACHINE_WITH_SUCCESS, INVALID_STATE_ID);
        }
    } machine;
    EXPECT_EQ(machine.setState(1), STATE_CONTINUE);
    EXPECT_EQ(machine.update(), STATE_CONTINUE);
    // The failure is acted on during setState itself: the link leads out of the machine, so the
    // call returns FAILURE and no state is current.
    EXPECT_EQ(machine.setState(2), STATE_FAILURE);
    EXPECT_EQ(machine.getCurrentState(), nullptr);
    EXPECT_EQ(machine.setState(3), STATE_SUCCESS);
    Tests::RecordingXfer xfer;
    // This state is not handed to defineState, so it stays a local that the machine does not
    // destroy.
    ContinueState state(&machine);
    state.xfer(xfer);
    EXPECT_EQ(xfer.bytes(), (std::vector<uint8_t>{1}));
}

} // namespace
