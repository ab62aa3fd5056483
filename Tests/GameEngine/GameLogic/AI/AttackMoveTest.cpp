// Attack-move on a real grid with moving, fighting units: the resume budget of a move that ends far
// from its goal, the fight on the way and the move planned again after it, the fight along a
// waypoint path, and a fight of ten tanks against ten that ends alike on two runs.
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/AI/AIAttackMoveStates.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "Tests/Support/CombatWorld.h"
#include "Tests/Support/MemoryXfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace Tests;

// Two full hits of 50 use up the 100 health of the Target type below, so a fight with it is short.
// The placements in the tests are chosen against the range of 150.
const char* const weapons =
    "Weapon Cannon\n  PrimaryDamage = 50\n  AttackRange = 150\n  DelayBetweenShots = 300\nEnd\n";

// Must run before anything is placed, because it loads the weapon and object types that the tests
// name in place().
void prepare(CombatWorld& w)
{
    w.h.loadDefinitions(weapons);
    // Target has neither a weapon nor an AI module, so it cannot shoot back or drive off.
    // DestroyDie takes it out of the world at death, which is why the tests can read a failed
    // findObjectByID as a kill.
    w.loadTypes(CombatWorld::tank("Tank", "Cannon") +
                "Object Target\n  KindOf = VEHICLE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 4\n"
                "  GeometryHeight = 4\n  Body = DamageBody ModuleTag_Body\n    MaxHealth = 100\n  End\n"
                "  Behavior = DestroyDie ModuleTag_Die\n  End\nEnd\n");
    w.h.ai.data.guardOuterModifierAI = w.h.ai.data.guardOuterModifierHuman = 1.0f;
    // A relation has a direction, so each side needs its own entry. Without the second one the
    // tanks of player 2 would not count player 1 as an enemy in the ten against ten fight.
    w.h.players.setRelation(1, 2, ENEMIES);
    w.h.players.setRelation(2, 1, ENEMIES);
}

void attackMove(Object* unit, const Coord3D& goal)
{
    AICommandRecord order(AICMD_ATTACK_MOVE_TO_POSITION, CMD_FROM_PLAYER);
    order.position = goal;
    order.integer = 0x7FFFFFFF;
    CombatWorld::ai(unit).dispatchCommand(order);
}

// Gives null as soon as the unit's machine is in a state of another type, which the tests read as
// the end of the move. Ask again after each step instead of keeping the pointer, since a step can
// leave the state.
AIAttackMoveToState* attackMoveState(Object* unit)
{
    return dynamic_cast<AIAttackMoveToState*>(CombatWorld::ai(unit).getStateMachine()->getCurrentState());
}

TEST(AttackMoveTest, AMoveEndedFarFromItsGoalResumesFiveTimesNinetyFramesApart)
{
    // The ridge fills columns 20 to 22 of every row, so there is no way around it, and it lies
    // between the start at x 150 and the goal at x 330. The flat case shows that an arrival near
    // the goal spends nothing.
    const struct {
        bool walled; // a ridge between the unit and its goal: the path ends 100 or more short
        int resumes;
    } cases[] = {{true, 5}, {false, 0}};
    for (const auto& c : cases) {
        CombatWorld w;
        prepare(w);
        std::vector<std::string> rows(20, std::string(40, '0'));
        if (c.walled)
            for (std::string& row : rows)
                row.replace(20, 3, "999");
        w.setMap(rows);
        Object* tank = w.place("Tank", 1, 150.0f, 100.0f);
        attackMove(tank, {330.0f, 100.0f, 0.0f});
        // The frames of each stop (a budget spent) and of each new path asked for after one.
        std::vector<uint32_t> stops;
        // Filled in step with stops: entry i is the first path request seen after stop i, so the
        // two lists can be subtracted pairwise at the end.
        std::vector<uint32_t> replans;
        int32_t budget = AIAttackMoveToState::RESUME_BUDGET;
        AIUpdate& ai = CombatWorld::ai(tank);
        // Five waits of 90 frames take 450, which leaves the other half of the 900 for driving and
        // finding paths.
        for (int i = 0; i < 900 && attackMoveState(tank) != nullptr; ++i) {
            // Read before the step, because the step moves the clock on. The state sets its resume
            // frame from the frame the step runs in, so a later reading would shift the sums
            // below.
            const uint32_t frame = w.frame();
            w.step();
            const AIAttackMoveToState* state = attackMoveState(tank);
            if (state == nullptr)
                break;
            // A changed budget is the sign of a stop. The frame of the stop itself is never tested
            // for a new path, because that test sits in the else branch.
            if (state->getResumeBudget() != budget) {
                budget = state->getResumeBudget();
                stops.push_back(frame);
                EXPECT_EQ(state->getResumeFrame(), frame + AIAttackMoveToState::RESUME_DELAY);
            } else if (replans.size() < stops.size() && ai.isWaitingForPath()) {
                replans.push_back(frame);
            }
        }
        EXPECT_EQ(attackMoveState(tank), nullptr) << "the move ends once the budget is spent";
        ASSERT_EQ(static_cast<int>(stops.size()), c.resumes) << c.walled;
        // Has to be an ASSERT, since the loop below indexes replans by the length of stops.
        ASSERT_EQ(replans.size(), stops.size());
        for (std::size_t i = 0; i < stops.size(); ++i)
            EXPECT_EQ(replans[i] - stops[i], AIAttackMoveToState::RESUME_DELAY) << i;
        const float dx = tank->getPosition()->x - 330.0f;
        // Compares both ways: behind the ridge the tank must end at least RESUME_DISTANCE away, on
        // flat ground nearer than that.
        EXPECT_EQ(std::fabs(dx) >= AIAttackMoveToState::RESUME_DISTANCE, c.walled) << dx;
    }
}

TEST(AttackMoveTest, ASaveKeepsTheResumeBudgetAndFrameFromVersionTwoOn)
{
    CombatWorld w;
    prepare(w);
    std::vector<std::string> rows(20, std::string(40, '0'));
    for (std::string& row : rows)
        row.replace(20, 3, "999");
    w.setMap(rows);
    Object* tank = w.place("Tank", 1, 150.0f, 100.0f);
    attackMove(tank, {330.0f, 100.0f, 0.0f});
    // Runs until the first resume is spent. Before that the budget and the resume frame would
    // equal those of a fresh state, and a load that skipped them would go unnoticed.
    for (int i = 0; i < 300 && attackMoveState(tank)->getResumeBudget() == AIAttackMoveToState::RESUME_BUDGET; ++i)
        w.step();
    const AIAttackMoveToState* saved = attackMoveState(tank);
    ASSERT_EQ(saved->getResumeBudget(), AIAttackMoveToState::RESUME_BUDGET - 1);
    SnapshotXfer<RecordingXfer> out;
    attackMoveState(tank)->xfer(out);
    const std::vector<uint8_t> bytes = out.bytes();
    ASSERT_EQ(bytes[0], 2);

    // The version byte, the move record (its own version byte and 38 bytes), then the resume
    // frame and budget; a version 1 record has neither and keeps what the state holds.
    constexpr std::size_t RESUME_AT = 1 + 39;
    std::vector<uint8_t> older = bytes;
    older[0] = 1;
    // Bytes 40 to 47 go: four for the frame and four for the budget. Together with the version
    // byte set to 1 this gives the older record.
    older.erase(older.begin() + RESUME_AT, older.begin() + RESUME_AT + 8);
    for (const bool current : {true, false}) {
        // A new unit for each load, so that the second does not start from values the first left.
        // Its goal has y 50 where the saved one has y 100, so the last check can tell a loaded
        // move record from the unit's own.
        Object* other = w.place("Tank", 1, 150.0f, 50.0f);
        attackMove(other, {330.0f, 50.0f, 0.0f});
        AIAttackMoveToState* loaded = attackMoveState(other);
        SnapshotXfer<ReplayXfer> in(current ? bytes : older);
        loaded->xfer(in);
        EXPECT_EQ(loaded->getResumeBudget(), current ? saved->getResumeBudget() : AIAttackMoveToState::RESUME_BUDGET);
        EXPECT_EQ(loaded->getResumeFrame(), current ? saved->getResumeFrame() : 0u);
        EXPECT_EQ(loaded->getGoalPosition().y, saved->getGoalPosition().y) << "the move record came first";
    }
}

TEST(AttackMoveTest, AnAttackMoveFightsOnTheWayAndThenPlansItsMoveAgainAtOnce)
{
    CombatWorld w;
    prepare(w);
    w.setFlatMap(60, 30);
    Object* tank = w.place("Tank", 1, 100.0f, 150.0f);
    Object* target = w.place("Target", 2, 230.0f, 150.0f);
    // Kept as an ID because the object is destroyed during the test and the pointer must not be
    // used after that.
    const ObjectID targetId = target->getID();
    attackMove(tank, {500.0f, 150.0f, 0.0f});
    AIUpdate& ai = CombatWorld::ai(tank);
    ASSERT_NE(attackMoveState(tank), nullptr);

    bool fought = false;
    bool planned = false;
    for (int i = 0; i < 400 && !planned; ++i) {
        w.step();
        const AIAttackMoveToState* state = attackMoveState(tank);
        ASSERT_NE(state, nullptr) << "frame " << w.frame();
        // The unit's own machine stays in the attack-move state throughout. The fight runs in the
        // inner machine, so that is where the attack and its goal object show.
        if (state->getInnerMachine()->getCurrentStateID() == AI_ATTACK_OBJECT) {
            fought = true;
            EXPECT_EQ(state->getInnerMachine()->getGoalObjectID(), targetId);
            EXPECT_EQ(ai.getLastCommandSource(), CMD_FROM_AI) << "the fight runs as the AI's own";
            EXPECT_TRUE(state->isAttack());
        } else if (fought) {
            // The frame the attack ended: the order's source is back and a new path is on its way.
            EXPECT_EQ(w.h.logic.findObjectByID(targetId), nullptr);
            EXPECT_EQ(ai.getLastCommandSource(), CMD_FROM_PLAYER);
            EXPECT_TRUE(ai.isWaitingForPath());
            planned = true;
        }
    }
    ASSERT_TRUE(planned);
    // The second leg starts from the new plan and needs its own frames; the loop ends early once
    // the move is over.
    for (int i = 0; i < 1200 && attackMoveState(tank) != nullptr; ++i)
        w.step();
    EXPECT_LT(std::fabs(tank->getPosition()->x - 500.0f), 20.0f) << "it went on to its goal";
}

TEST(AttackMoveTest, AnAttackAlongWaypointsFightsUnderTheOrdersSourceAndGoesOn)
{
    CombatWorld w;
    prepare(w);
    w.setFlatMap(60, 30);
    Waypoint start(1, AsciiString("Start"), {110.0f, 150.0f, 0.0f}, {}, {}, {}, false);
    Waypoint end(2, AsciiString("End"), {500.0f, 150.0f, 0.0f}, {}, {}, {}, false);
    // The link leads from start to end, and end has none of its own, so the path finishes there.
    // The order carries just the address of start, so both waypoints must outlive the run.
    start.addLink(&end);
    Object* tank = w.place("Tank", 1, 100.0f, 150.0f);
    const ObjectID targetId = w.place("Target", 2, 230.0f, 150.0f)->getID();
    AICommandRecord order(AICMD_ATTACK_FOLLOW_WAYPOINT_PATH, CMD_FROM_PLAYER);
    order.waypoint = &start;
    order.integer = 0x7FFFFFFF;
    AIUpdate& ai = CombatWorld::ai(tank);
    ai.dispatchCommand(order);
    ASSERT_EQ(ai.currentStateId(), StateID{AI_ATTACK_FOLLOW_WAYPOINT_PATH});
    const auto* state = static_cast<AIAttackFollowWaypointPathState*>(ai.getStateMachine()->getCurrentState());

    bool fought = false;
    for (int i = 0; i < 1200 && ai.currentStateId() == AI_ATTACK_FOLLOW_WAYPOINT_PATH; ++i) {
        w.step();
        // The outer state is tested first because the step may have ended it. The inner machine is
        // read through a pointer taken before the loop, which stands for the current state only
        // while that ID holds.
        if (ai.currentStateId() == AI_ATTACK_FOLLOW_WAYPOINT_PATH &&
            state->getInnerMachine()->getCurrentStateID() == AI_ATTACK_OBJECT) {
            fought = true;
            // Differs from the attack-move above, where the source changes to CMD_FROM_AI for the
            // length of the fight.
            EXPECT_EQ(ai.getLastCommandSource(), CMD_FROM_PLAYER);
        }
    }
    EXPECT_TRUE(fought);
    EXPECT_EQ(w.h.logic.findObjectByID(targetId), nullptr);
    EXPECT_EQ(ai.currentStateId(), StateID{AI_IDLE});
    EXPECT_LT(std::fabs(tank->getPosition()->x - 500.0f), 20.0f) << "it went on to the last waypoint";
}

struct FightResult {
    std::vector<uint32_t> crcs;
    std::vector<ObjectID> survivors;
    uint32_t lastDeathFrame = 0;
};

FightResult fightTenAgainstTen()
{
    FightResult result;
    // Seeded before the world is built, so that any random number drawn during setup is also the
    // same in both runs.
    seedRandom(7);
    CombatWorld w;
    prepare(w);
    w.setFlatMap(60, 40);
    std::vector<Object*> tanks;
    for (int32_t i = 0; i < 20; ++i) {
        const bool west = i < 10;
        // Tanks i and i + 10 share a row: 3 and 13 both stand at y 170, 300 apart and facing each
        // other, which is twice the weapon range. They must drive before they can fire.
        const float y = 110.0f + 20.0f * static_cast<float>(i % 10);
        tanks.push_back(
            w.place("Tank", west ? 1 : 2, west ? 150.0f : 450.0f, y, west ? 0.0f : static_cast<float>(M_PI)));
    }
    // Orders go out in a second loop, once all twenty tanks stand, so none is given while part of
    // the enemy line is still absent.
    for (int32_t i = 0; i < 20; ++i)
        attackMove(tanks[static_cast<std::size_t>(i)],
                   {i < 10 ? 450.0f : 150.0f, 110.0f + 20.0f * static_cast<float>(i % 10), 0.0f});
    std::size_t alive = tanks.size();
    // Runs the full 900 frames even after the fight is decided, so both runs give the same number
    // of checksums.
    for (int f = 0; f < 900; ++f) {
        result.crcs.push_back(w.step());
        std::size_t now = 0;
        for (Object* object = w.h.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
            ++now;
        // A death is seen as a change in the number of objects in the world, with the twenty tanks
        // as the starting count.
        if (now != alive) {
            alive = now;
            result.lastDeathFrame = w.frame();
        }
    }
    for (Object* object = w.h.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
        result.survivors.push_back(object->getID());
    return result;
}

TEST(AttackMoveTest, TenTanksAgainstTenEndAlikeOnTwoRuns)
{
    const FightResult first = fightTenAgainstTen();
    const FightResult second = fightTenAgainstTen();
    EXPECT_GT(first.lastDeathFrame, 0u) << "they fought";
    EXPECT_LT(first.survivors.size(), 20u);
    EXPECT_EQ(first.survivors, second.survivors);
    EXPECT_EQ(first.lastDeathFrame, second.lastDeathFrame);
    // The strictest check: it compares the value of every frame, so runs that drift apart and
    // still end with the same survivors fail here.
    EXPECT_EQ(first.crcs, second.crcs);
}

} // namespace
