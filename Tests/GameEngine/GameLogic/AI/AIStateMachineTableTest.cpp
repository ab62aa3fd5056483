// The unit machine's states against their table: every id with its class and its success and
// failure targets, in the fixed definition order, AI_IDLE the default state and the ids without a
// state entering it.
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "Tests/Support/LogicTestHarness.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using namespace Tests;

// One expected machine entry. The test compares a row with the live state through classOf(),
// getSuccessStateID(), getFailureStateID() and the row's own position in TABLE, so moving a row
// changes what is expected.
struct Row {
    StateID id;
    // Compared as text with the demangled dynamic type, so it has to be spelled exactly as the
    // class is declared. Several ids may share one class, such as the four that use AIAttackState.
    const char* className;
    StateID success;
    // Differs from `success` in just two rows: AI_WANDER and AI_PANIC end in AI_IDLE but fail into
    // AI_MOVE_AWAY_FROM_REPULSORS.
    StateID failure;
};

// In definition order.
constexpr Row TABLE[] = {
    {AI_IDLE, "AIIdleState", AI_IDLE, AI_IDLE},
    {AI_MOVE_TO, "AIMoveToState", AI_IDLE, AI_IDLE},
    {AI_MOVE_OUT_OF_THE_WAY, "AIMoveOutOfTheWayState", AI_IDLE, AI_IDLE},
    {AI_MOVE_AND_TIGHTEN, "AIMoveAndTightenState", AI_IDLE, AI_IDLE},
    {AI_MOVE_AWAY_FROM_REPULSORS, "AIMoveAwayFromRepulsorsState", AI_WANDER_IN_PLACE, AI_WANDER_IN_PLACE},
    {AI_WANDER_IN_PLACE, "AIWanderInPlaceState", AI_MOVE_AWAY_FROM_REPULSORS, AI_MOVE_AWAY_FROM_REPULSORS},
    {AI_ATTACK_MOVE_TO, "AIAttackMoveToState", AI_IDLE, AI_IDLE},
    {AI_ATTACK_FOLLOW_WAYPOINT_PATH_AS_TEAM, "AIAttackFollowWaypointPathState", AI_IDLE, AI_IDLE},
    {AI_ATTACK_FOLLOW_WAYPOINT_PATH, "AIAttackFollowWaypointPathState", AI_IDLE, AI_IDLE},
    {AI_FOLLOW_WAYPOINT_PATH_AS_TEAM, "AIFollowWaypointPathState", AI_IDLE, AI_IDLE},
    {AI_FOLLOW_WAYPOINT_PATH, "AIFollowWaypointPathState", AI_IDLE, AI_IDLE},
    {AI_FOLLOW_WAYPOINT_PATH_AS_TEAM_EXACT, "AIFollowWaypointPathExactState", AI_IDLE, AI_IDLE},
    {AI_FOLLOW_WAYPOINT_PATH_EXACT, "AIFollowWaypointPathExactState", AI_IDLE, AI_IDLE},
    {AI_FOLLOW_PATH, "AIFollowPathState", AI_IDLE, AI_IDLE},
    {AI_FOLLOW_EXIT_PATH, "AIFollowPathState", AI_IDLE, AI_IDLE},
    {AI_MOVE_AND_EVACUATE, "AIMoveAndEvacuateState", AI_IDLE, AI_IDLE},
    {AI_MOVE_AND_EVACUATE_AND_EXIT, "AIMoveAndEvacuateState", AI_MOVE_AND_DELETE, AI_MOVE_AND_DELETE},
    {AI_MOVE_AND_DELETE, "AIMoveAndDeleteState", AI_IDLE, AI_IDLE},
    {AI_WAIT, "AIWaitState", AI_IDLE, AI_IDLE},
    {AI_ATTACK_POSITION, "AIAttackState", AI_IDLE, AI_IDLE},
    {AI_ATTACK_OBJECT, "AIAttackState", AI_IDLE, AI_IDLE},
    {AI_FORCE_ATTACK_OBJECT, "AIAttackState", AI_IDLE, AI_IDLE},
    {AI_ATTACK_AND_FOLLOW_OBJECT, "AIAttackState", AI_IDLE, AI_IDLE},
    {AI_ATTACK_SQUAD, "AIAttackSquadState", AI_IDLE, AI_IDLE},
    {AI_WANDER, "AIWanderState", AI_IDLE, AI_MOVE_AWAY_FROM_REPULSORS},
    {AI_PANIC, "AIPanicState", AI_IDLE, AI_MOVE_AWAY_FROM_REPULSORS},
    {AI_DEAD, "AIDeadState", AI_IDLE, AI_IDLE},
    {AI_DOCK, "AIDockState", AI_IDLE, AI_IDLE},
    {AI_ENTER, "AIEnterState", AI_IDLE, AI_IDLE},
    {AI_EXIT, "AIExitState", AI_IDLE, AI_IDLE},
    {AI_EXIT_INSTANTLY, "AIExitInstantlyState", AI_IDLE, AI_IDLE},
    {AI_GUARD, "AIGuardState", AI_IDLE, AI_IDLE},
    {AI_GUARD_TUNNEL_NETWORK, "AITunnelNetworkGuardState", AI_IDLE, AI_IDLE},
    {AI_GUARD_RETALIATE, "AIGuardRetaliateState", AI_IDLE, AI_IDLE},
    {AI_HUNT, "AIHuntState", AI_IDLE, AI_IDLE},
    {AI_ATTACK_AREA, "AIAttackAreaState", AI_IDLE, AI_IDLE},
    {AI_FACE_OBJECT, "AIFaceState", AI_IDLE, AI_IDLE},
    {AI_FACE_POSITION, "AIFaceState", AI_IDLE, AI_IDLE},
    {AI_PICK_UP_CRATE, "AIPickUpCrateState", AI_IDLE, AI_IDLE},
    {AI_RAPPEL_INTO, "AIRappelState", AI_IDLE, AI_IDLE},
    {AI_BUSY, "AIBusyState", AI_IDLE, AI_IDLE},
};

// Gives the readable class name of the object behind the reference. If demangling fails the
// mangled name is returned, so a mismatch still prints something useful.
std::string classOf(const State& state)
{
    // On a reference to a polymorphic class typeid reports the dynamic type: a State& bound to an
    // AIWaitState yields AIWaitState, not State.
    const char* mangled = typeid(state).name();
    int status = 0;
    // With a null buffer the function allocates the result with malloc, and the caller has to
    // release it with free, not delete.
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // The text is copied into the string before the buffer is freed; keeping `plain` itself would
    // leave a dangling pointer.
    std::string name = status == 0 && plain != nullptr ? plain : mangled;
    // free accepts null, so the failed case needs no branch.
    std::free(plain);
    return name;
}

// Builds a machine directly over one created unit, so the states can be inspected without any
// order or frame update being run.
class AIStateMachineTableTest : public ::testing::Test {
protected:
    AIStateMachineTableTest()
    {
        // The definition has to be loaded before create("Grunt") can find it by name.
        h.load("Object Grunt\n  KindOf = INFANTRY\n  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n");
        machine = std::make_unique<AIStateMachine>(h.create("Grunt"), "table");
    }
    // The machine refers to an object that lives in the harness, so it goes first. The explicit
    // reset holds even if the two members are reordered.
    ~AIStateMachineTableTest() override { machine.reset(); }

    LogicTestHarness h;
    std::unique_ptr<AIStateMachine> machine;
};

// Walks TABLE once, comparing each state with its row, then checks that no two ids share a state
// object and that undefined ids fall back to the idle state.
TEST_F(AIStateMachineTableTest, EveryStateHasItsClassItsTransitionsAndItsPlaceInTheDefinitionOrder)
{
    // Pins the number of rows, because a row dropped from the end of the table would otherwise go
    // unnoticed by the loop.
    ASSERT_EQ(std::size(TABLE), 41u);
    ASSERT_EQ(machine->getDefaultStateID(), AI_IDLE);
    // The fallback for an undefined id is this very object, so comparing pointers with it reveals
    // an id that has no state.
    const State* idle = machine->internalGetState(AI_IDLE);
    uint32_t place = 0;
    for (const Row& row : TABLE) {
        const State* state = machine->internalGetState(row.id);
        // Stops at the first missing state, since the checks below would otherwise compare the
        // idle state with another id's row. AI_IDLE itself is exempt.
        ASSERT_TRUE(row.id == AI_IDLE || state != idle)
            << "id " << row.id << " (" << row.className << ") enters AI_IDLE";
        EXPECT_EQ(state->getID(), row.id);
        EXPECT_EQ(classOf(*state), row.className) << "id " << row.id;
        EXPECT_EQ(state->getSuccessStateID(), row.success) << "id " << row.id;
        EXPECT_EQ(state->getFailureStateID(), row.failure) << "id " << row.id;
        // The macro evaluates its arguments once, so `place` advances by one per row: AI_IDLE is
        // expected at 0, AI_MOVE_TO at 1 and AI_BUSY, the last of 41 rows, at 40.
        EXPECT_EQ(state->getDefinitionIndex(), place++) << "id " << row.id << " is out of its definition order";
    }

    // Each id has a state of its own, and the ids without one enter AI_IDLE.
    for (const Row& a : TABLE)
        for (const Row& b : TABLE)
            if (a.id < b.id) {
                // The `<` visits each pair once, 41 * 40 / 2 = 820 pairs. This catches two ids of
                // the same class, such as AI_FACE_OBJECT and AI_FACE_POSITION, being served by one
                // shared object.
                EXPECT_NE(machine->internalGetState(a.id), machine->internalGetState(b.id)) << a.id << " " << b.id;
            }
    for (StateID undefined : {22u, 29u, 36u, 44u, 1000u})
        EXPECT_EQ(machine->internalGetState(undefined), idle) << undefined;
}

} // namespace
