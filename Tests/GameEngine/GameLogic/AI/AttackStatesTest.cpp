// The attack of one target: the attack machine's layouts and conditions, the attack state's victim
// rules, aiming, the retarget of a ContinueAttackRange weapon, sleeping computer units, and the
// deferred deletion of an inner machine left from inside its own update.
#include "GameEngine/GameLogic/AI/AIAttackApproachStates.h"
#include "GameEngine/GameLogic/AI/AIAttackMoveStates.h"
#include "GameEngine/GameLogic/AI/AIAttackStates.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/Squad.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdateModuleData.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "Tests/Support/CombatWorld.h"
#include "Tests/Support/DamageTestHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using namespace Tests;

// Puts extra at object level, after the weapon set, and aiFields inside the AI module. Both are
// pasted in as they are, so each must bring its own indentation and end in a newline, or its last
// line would run into the next.
std::string unit(const char* name, const char* kinds, const char* weapon, const std::string& extra,
                 const std::string& aiFields = "")
{
    return std::string("Object ") + name + "\n  KindOf = " + kinds +
           "\n  VisionRange = 300\n  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 4\n"
           "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY " +
           weapon + "\n  End\n" + extra +
           "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 100\n  End\n"
           "  Behavior = DestroyDie ModuleTag_Die\n  End\n"
           "  Behavior = AIUpdateInterface ModuleTag_AI\n" +
           aiFields + "  End\nEnd\n";
}

// Controls the PRIMARY slot, the one slot that unit() fills, so the turret of the Tank type
// carries its Cannon.
const char* const turret = "    Turret\n      TurretTurnRate = 180\n      ControlledWeaponSlots = PRIMARY\n    End\n";

class AttackStatesTest : public ::testing::Test {
protected:
    AttackStatesTest()
    {
        // The Cannon leaves out AcceptableAimDelta to get the default tolerance. Its damage of 1
        // against 100 health keeps victims alive while states are tested, whereas the Chain's 1000
        // kills a Soldier at one hit.
        h.loadDefinitions("Weapon Cannon\n  PrimaryDamage = 1\n  AttackRange = 150\n  DelayBetweenShots = 333\nEnd\n"
                          "Weapon Aimer\n  PrimaryDamage = 1\n  AttackRange = 150\n  AcceptableAimDelta = 10\nEnd\n"
                          "Weapon Chain\n  PrimaryDamage = 1000\n  AttackRange = 150\n  ContinueAttackRange = 60\nEnd\n"
                          "Weapon Leech\n  PrimaryDamage = 1\n  AttackRange = 50\n  LeechRangeWeapon = Yes\n"
                          "  PreAttackDelay = 1000\nEnd\n");
        // Soldier and House have no weapon and no AI module, so they are passive victims. The
        // Soldier's CrushableLevel of 0 lies below the Tank's CrusherLevel of 2, which the
        // crushing tests rely on.
        h.load(unit("Gunner", "VEHICLE CAN_ATTACK", "Cannon", "") + unit("Pointer", "VEHICLE CAN_ATTACK", "Aimer", "") +
               unit("Chainer", "VEHICLE CAN_ATTACK", "Chain", "") + unit("Leecher", "VEHICLE CAN_ATTACK", "Leech", "") +
               unit("Tank", "VEHICLE CAN_ATTACK", "Cannon", "  CrusherLevel = 2\n", turret) +
               unit("Bunker", "STRUCTURE IMMOBILE CAN_ATTACK", "Cannon", "") +
               unit("Tent", "PORTABLE_STRUCTURE CAN_ATTACK", "Cannon", "") +
               "Object House\n  KindOf = STRUCTURE\n  Geometry = BOX\n  GeometryMajorRadius = 10\n"
               "  GeometryMinorRadius = 10\n  GeometryHeight = 10\n"
               "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 1000\n  End\n"
               "  Behavior = TestContain ModuleTag_Contain\n  End\nEnd\n" +
               "Object Soldier\n  KindOf = INFANTRY SELECTABLE\n  CrushableLevel = 0\n"
               "  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 4\n"
               "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 100\n  End\n"
               "  Behavior = DestroyDie ModuleTag_Die\n  End\n"
               "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\nEnd\n");
        // Sets all six ordered pairs, as 1 toward 2 and 2 toward 1 are separate entries. Tests
        // then loosen the one direction they are about.
        for (int a : {1, 2, 3})
            for (int b : {1, 2, 3})
                if (a != b) {
                    h.players.setRelation(a, b, ENEMIES);
                }
    }

    Object* place(const char* type, int32_t player, const Coord3D& offset) { return h.place(type, player, offset); }
    // Dereferences without a test, so it is meant for the types built by unit(); Soldier and House
    // define no AI module.
    static AIUpdate& ai(Object* object) { return *aiUpdateOf(object); }
    // Goes through the unit's AI as a real order does, with its checks. Tests that need one state
    // of the attack build an AttackStateMachine themselves instead.
    static void attack(Object* attacker, Object* victim, AICommandType kind = AICMD_ATTACK_OBJECT,
                       CommandSourceType source = CMD_FROM_PLAYER)
    {
        AICommandRecord order(kind, source);
        order.object = victim;
        order.integer = 0x7FFFFFFF;
        ai(attacker).dispatchCommand(order);
    }
    void step() { h.runCombatFrame(); }

    DamageTestHarness h;
};

TEST_F(AttackStatesTest, AVictimThatLeavesTheEnemiesEndsTheAttackNextUpdate)
{
    // The first row is the control: the victim changes its team there too but stays an enemy, so
    // the change of team alone must not end the attack.
    const struct {
        Relationship towardNewTeam;
        StateID expected;
    } cases[] = {{ENEMIES, AI_ATTACK_OBJECT}, {NEUTRAL, AI_IDLE}, {ALLIES, AI_IDLE}};
    for (const auto& c : cases) {
        h.players.setRelation(1, 3, c.towardNewTeam);
        Object* gunner = place("Gunner", 1, {0, 0, 0});
        Object* victim = place("Soldier", 2, {50, 0, 0});
        attack(gunner, victim);
        ASSERT_EQ(ai(gunner).currentStateId(), StateID{AI_ATTACK_OBJECT});
        victim->setTeam(&h.players.player(3).team);
        // Updates the machine directly and once, so the result shows that the very next update
        // notices the change and not some later one.
        ai(gunner).getStateMachine()->update();
        EXPECT_EQ(ai(gunner).currentStateId(), c.expected) << c.towardNewTeam;
        if (c.expected == AI_IDLE) {
            EXPECT_EQ(ai(gunner).getStateMachine()->getGoalObjectID(), INVALID_ID);
        }
    }
}

TEST_F(AttackStatesTest, AnEmptyGarrisonableBuildingThatTurnsNeutralIsNoLongerAttacked)
{
    // Only the first row ends the attack. Each of the other three changes one condition of it, so
    // each condition is shown to be needed: garrisonable, empty, and an owner that is no enemy of
    // the attacker.
    const struct {
        bool garrisonable;
        bool occupied;
        Relationship newOwnerTowardAttacker;
        StateID expected;
    } cases[] = {{true, false, NEUTRAL, AI_IDLE},
                 {true, true, NEUTRAL, AI_ATTACK_OBJECT},
                 {false, false, NEUTRAL, AI_ATTACK_OBJECT},
                 {true, false, ENEMIES, AI_ATTACK_OBJECT}};
    for (const auto& c : cases) {
        // This is the direction from the new owner to the attacker. The opposite one stays ENEMIES
        // from the fixture, so the rule of the previous test cannot be what ends the attack.
        h.players.setRelation(3, 1, c.newOwnerTowardAttacker); // the attacker still counts player 3 an enemy
        Object* gunner = place("Gunner", 1, {0, 0, 0});
        Object* house = place("House", 2, {80, 0, 0});
        auto* contain = DamageTestHarness::module<TestContain>(house);
        contain->garrisonable = c.garrisonable;
        if (c.occupied)
            contain->contained.push_back(place("Soldier", 2, {80, 0, 0}));
        attack(gunner, house);
        ASSERT_EQ(ai(gunner).currentStateId(), StateID{AI_ATTACK_OBJECT});
        house->setTeam(&h.players.player(3).team);
        ai(gunner).getStateMachine()->update();
        EXPECT_EQ(ai(gunner).currentStateId(), c.expected) << c.garrisonable << c.occupied << c.newOwnerTowardAttacker;
        contain->contained.clear();
    }
}

// Uses a CombatWorld instead of the fixture, since the case depends on a map and a pathfinder that
// knows the wall.
TEST(AttackLineOfSightTest, AGroundAttackerNeedingSightChasesPastAWallWhileARiderInTheAirAims)
{
    // Blocked, the aim gives way to the chase (0), which may hand the victim on to the approach (1)
    // around the wall at once.
    const struct {
        const char* attacker;
        bool wall;
        bool airborneTransport;
        bool aims;
    } cases[] = {{"Sniper", true, false, false},
                 {"Sniper", false, false, true},
                 {"Rider", true, true, true},
                 {"Rider", true, false, false}};
    for (const auto& c : cases) {
        CombatWorld w;
        w.h.loadDefinitions("Weapon Rifle\n  PrimaryDamage = 1\n  AttackRange = 150\nEnd\n");
        std::string rider = CombatWorld::unit("Rider", "INFANTRY CAN_ATTACK ATTACK_NEEDS_LINE_OF_SIGHT", "Rifle");
        // Takes the locomotor line out of the generated text; 32 is its length with the two
        // leading spaces and the newline. Should the helper word that line differently, find gives
        // npos and replace throws, so the mismatch cannot pass unseen.
        rider.replace(rider.find("  Locomotor = SET_NORMAL Tracks\n"), 32, "");
        w.loadTypes(CombatWorld::unit("Sniper", "VEHICLE CAN_ATTACK ATTACK_NEEDS_LINE_OF_SIGHT", "Rifle") + rider +
                    "Object Wall\n  KindOf = STRUCTURE IMMOBILE\n  Geometry = BOX\n  GeometryMajorRadius = 5\n"
                    "  GeometryMinorRadius = 30\n  GeometryHeight = 20\nEnd\n"
                    "Object Transport\n  KindOf = VEHICLE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 6\n"
                    "  GeometryHeight = 4\n  Behavior = TestContain ModuleTag_Contain\n  End\nEnd\n");
        w.setFlatMap(40, 30);
        // The global switch goes together with the ATTACK_NEEDS_LINE_OF_SIGHT kind that both
        // attackers carry.
        w.h.ai.data.attackUsesLineOfSight = true;
        w.h.players.setRelation(1, 2, ENEMIES);
        // Attacker and victim are 120 apart with a range of 150, and the wall stands halfway at x
        // 160. Range is never the obstacle, so the outcome depends on sight alone.
        Object* attacker = w.place(c.attacker, 1, 100.0f, 150.0f);
        Object* victim = w.place("Sniper", 2, 220.0f, 150.0f);
        if (c.wall)
            w.pathfinder.updateObstacleForObject(*w.place("Wall", 0, 160.0f, 150.0f), true);
        Object* transport = w.place("Transport", 1, 100.0f, 150.0f);
        // The transport is there in every case, also around the Sniper, so the last two rows
        // differ in nothing but its airborne status.
        transport->setStatus(objectStatusBit(OBJECT_STATUS_AIRBORNE_TARGET), c.airborneTransport);
        attacker->friend_setContainedBy(transport);
        CombatWorld::ai(attacker).setLastCommandSource(CMD_FROM_PLAYER);

        AttackStateMachine machine(attacker, nullptr, "test", false, true, false);
        machine.setGoalObject(victim);
        // Entering the default state can already hand over to another one, so the state is read
        // without a single update.
        machine.initDefaultState();
        const StateID reached = machine.getCurrentStateID();
        EXPECT_EQ(reached == AttackStateMachine::AIM_AT_TARGET, c.aims) << c.attacker << c.wall << c.airborneTransport;
        if (!c.aims) {
            EXPECT_LE(reached, StateID{AttackStateMachine::APPROACH_TARGET}) << c.attacker;
        }
        // The link was set by hand without the transport's container knowing of it, so it is also
        // undone by hand before the world is torn down.
        attacker->friend_setContainedBy(nullptr);
    }
}

TEST_F(AttackStatesTest, ASleepingComputerUnitNeitherAttacksNorFires)
{
    h.players.player(1).type = PLAYER_COMPUTER;
    Object* gunner = place("Gunner", 1, {0, 0, 0});
    Object* victim = place("Soldier", 2, {50, 0, 0});
    ai(gunner).setAttitude(ATTITUDE_SLEEP);
    attack(gunner, victim);
    EXPECT_NE(ai(gunner).currentStateId(), StateID{AI_ATTACK_OBJECT});

    // Its fire state refuses too, and a normal attitude fires.
    for (int32_t attitude : {ATTITUDE_SLEEP, ATTITUDE_NORMAL}) {
        ai(gunner).setAttitude(attitude);
        // A machine built here gets past the refusal of the order tested above, and setState
        // forces it straight into firing. What remains to be seen is whether the fire state itself
        // stays or gives way.
        AttackStateMachine machine(gunner, nullptr, "test", false, true, false);
        machine.setGoalObject(victim);
        machine.initDefaultState();
        machine.setState(AttackStateMachine::FIRE_WEAPON);
        EXPECT_EQ(machine.getCurrentStateID() == AttackStateMachine::FIRE_WEAPON, attitude == ATTITUDE_NORMAL)
            << attitude;
    }
}

TEST_F(AttackStatesTest, AimingSucceedsStrictlyInsideAToleranceOfAtLeast0035)
{
    // Ten degrees are about 0.1745 radians, so 0.170 is inside and 0.180 outside. The rows for the
    // Gunner lie in the same way on both sides of 0.035.
    const struct {
        const char* attacker;
        float angle;
        bool aimed;
    } cases[] = {
        {"Gunner", 0.030f, true}, // no AcceptableAimDelta: 0.035
        {"Gunner", 0.040f, false},
        {"Pointer", 0.170f, true}, // AcceptableAimDelta 10 degrees
        {"Pointer", 0.180f, false},
    };
    for (const auto& c : cases) {
        Object* attacker = place(c.attacker, 1, {0, 0, 0});
        // Placed on a circle of radius 100, well within the range of 150, so that the angle is the
        // one thing that varies.
        Object* victim = place("Soldier", 2, {100.0f * std::cos(c.angle), 100.0f * std::sin(c.angle), 0});
        AttackStateMachine machine(attacker, nullptr, "test", false, true, false);
        machine.setGoalObject(victim);
        // Makes sure the machine is still aiming, so that the step to FIRE_WEAPON can be put down
        // to the one update that follows.
        ASSERT_EQ(machine.initDefaultState(), STATE_CONTINUE);
        machine.update();
        EXPECT_EQ(machine.getCurrentStateID() == AttackStateMachine::FIRE_WEAPON, c.aimed) << c.attacker << c.angle;
    }
}

TEST_F(AttackStatesTest, AContinueAttackRangeWeaponGoesOnWithTheSamePlayersNextObject)
{
    Object* chainer = place("Chainer", 1, {0, 0, 0});
    Object* first = place("Soldier", 2, {100, 0, 0});
    Object* other = place("Soldier", 3, {110, 0, 0});   // another player's: never chosen
    // It is 40 from the first victim. The other player's soldier is just 10 away and would win if
    // owners did not count; the last one is 80 away and out of reach.
    Object* second = place("Soldier", 2, {100, 40, 0}); // within 60 of the first victim
    place("Soldier", 2, {100, 80, 0});                  // beyond it
    (void)other;
    attack(chainer, first);
    const ObjectID secondId = second->getID();
    // Stops as soon as the goal changes. Going on could kill the second victim too, and the
    // soldier at y 80 is 40 from that one, so the goal might move on again before the check.
    for (int i = 0; i < 5 && ai(chainer).getStateMachine()->getGoalObjectID() != secondId; ++i) {
        ai(chainer).getStateMachine()->update();
        step();
    }
    EXPECT_EQ(ai(chainer).getStateMachine()->getGoalObjectID(), secondId);
    EXPECT_EQ(ai(chainer).currentStateId(), StateID{AI_ATTACK_OBJECT});
}

TEST_F(AttackStatesTest, MachineLayoutsFollowTheAttackerAndTheAttack)
{
    Object* bunker = place("Bunker", 1, {0, 0, 0});
    AttackStateMachine immobile(bunker, nullptr, "test", false, true, false);
    // States are asked for by number here: 0 is the chase, 1 the approach, 2 the aim. An attacker
    // that cannot move has a plain failure in place of the chase.
    EXPECT_NE(dynamic_cast<FailureState*>(immobile.internalGetState(0)), nullptr);
    EXPECT_EQ(immobile.internalGetState(1), immobile.internalGetState(2)); // undefined: the default

    Object* tent = place("Tent", 1, {0, 0, 0});
    AttackStateMachine portable(tent, nullptr, "test", false, true, false);
    EXPECT_NE(dynamic_cast<ContinueState*>(portable.internalGetState(0)), nullptr);

    Object* gunner = place("Gunner", 1, {0, 0, 0});
    // The fourth argument is true here and makes state 0 a pursuit; the fifth tells an attack on
    // an object from one on a position.
    AttackStateMachine object(gunner, nullptr, "test", true, true, false);
    EXPECT_NE(dynamic_cast<AIAttackPursueTargetState*>(object.internalGetState(0)), nullptr);
    EXPECT_NE(dynamic_cast<AIAttackApproachTargetState*>(object.internalGetState(1)), nullptr);

    // An attack on a position has nothing to chase, so 0 and 1 are both approaches: two separate
    // state objects that lead to the same states on success and failure.
    AttackStateMachine position(gunner, nullptr, "test", false, false, false);
    auto* first = dynamic_cast<AIAttackApproachTargetState*>(position.internalGetState(0));
    auto* second = dynamic_cast<AIAttackApproachTargetState*>(position.internalGetState(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->getSuccessStateID(), second->getSuccessStateID());
    EXPECT_EQ(first->getFailureStateID(), second->getFailureStateID());
}

TEST_F(AttackStatesTest, AnImmobileAttackerOutOfRangeEndsWithFailure)
{
    Object* bunker = place("Bunker", 1, {0, 0, 0});
    Object* victim = place("Soldier", 2, {400, 0, 0});
    AttackStateMachine machine(bunker, nullptr, "test", false, true, false);
    machine.setGoalObject(victim);
    // At 400 against a range of 150 the aim gives way at once to state 0, which is the
    // FailureState for this attacker. The failure therefore comes back from initDefaultState
    // itself, before any update.
    EXPECT_EQ(machine.initDefaultState(), STATE_FAILURE);
}

TEST_F(AttackStatesTest, AnActiveLeechRangeNeverCountsAsOutOfRange)
{
    Object* leecher = place("Leecher", 1, {0, 0, 0});
    Object* victim = place("Soldier", 2, {400, 0, 0});
    AttackStateMachine machine(leecher, nullptr, "test", false, true, false);
    machine.setGoalObject(victim);
    // The state is fetched but not entered, since the condition just needs a state of the machine
    // to work from.
    State* aim = machine.internalGetState(AttackStateMachine::AIM_AT_TARGET);
    // First shows that 400 is out of range for this weapon with its 50, so that the false below
    // can only come from the leech range.
    EXPECT_TRUE(AttackStateMachine::outOfRangeOrBlocked(aim, nullptr));
    // Called directly, as the weapon would not get to fire from this distance. It switches the
    // leech range on; nothing has moved between the two checks.
    leecher->getCurrentWeapon()->preFireWeapon(leecher, victim);
    ASSERT_TRUE(leecher->getCurrentWeapon()->isLeechRangeActive());
    EXPECT_FALSE(AttackStateMachine::outOfRangeOrBlocked(aim, nullptr));
}

// The tank meets the needs of the crush in both passes, with a turret, a CrusherLevel and an
// infantry victim. The type of its player is what decides.
TEST_F(AttackStatesTest, OnlyAComputerTurretUnitRunsItsInfantryVictimOver)
{
    for (PlayerType type : {PLAYER_COMPUTER, PLAYER_HUMAN}) {
        h.players.player(1).type = type;
        Object* tank = place("Tank", 1, {0, 0, 0});
        Object* victim = place("Soldier", 2, {50, 0, 0});
        AttackStateMachine machine(tank, nullptr, "test", false, true, false);
        machine.setGoalObject(victim);
        State* aim = machine.internalGetState(AttackStateMachine::AIM_AT_TARGET);
        EXPECT_EQ(AttackStateMachine::shouldCrushVictim(aim, nullptr), type == PLAYER_COMPUTER) << type;
        // A gunner without a turret never crushes.
        Object* gunner = place("Gunner", 1, {0, 0, 0});
        AttackStateMachine plain(gunner, nullptr, "test", false, true, false);
        plain.setGoalObject(victim);
        EXPECT_FALSE(AttackStateMachine::shouldCrushVictim(plain.internalGetState(2), nullptr));
    }
}

// With a masked victim the order of the tests becomes visible. The forced machine checks the
// victim first and fails; the other one finds it crushable first and goes to the chase.
TEST_F(AttackStatesTest, AForcedAttackTestsTheVictimBeforeCrushing)
{
    h.players.player(1).type = PLAYER_COMPUTER;
    Object* tank = place("Tank", 1, {0, 0, 0});
    Object* victim = place("Soldier", 2, {50, 0, 0});
    victim->setStatus(objectStatusBit(OBJECT_STATUS_MASKED), true); // never attackable
    for (bool forced : {true, false}) {
        AttackStateMachine machine(tank, nullptr, "test", false, true, forced);
        machine.setGoalObject(victim);
        const StateReturnType result = machine.initDefaultState();
        if (forced)
            EXPECT_EQ(result, STATE_FAILURE);
        else
            EXPECT_EQ(machine.getCurrentStateID(), StateID{AttackStateMachine::CHASE_TARGET});
    }
}

// Adds what hunting and squad attacks need to the fixture: orders without a victim, and access to
// the inner machine in which such a state runs its attack.
class HuntAndSquadTest : public AttackStatesTest {
protected:
    void order(Object* unit, AICommandType kind, CommandSourceType source = CMD_FROM_PLAYER, Team* team = nullptr)
    {
        AICommandRecord command(kind, source);
        command.team = team;
        command.integer = 0x7FFFFFFF;
        ai(unit).dispatchCommand(command);
    }
    // Gives null when the unit is in neither of the two states, so a caller should have checked
    // the outer state before using the result.
    static StateMachine* inner(Object* unit)
    {
        State* state = ai(unit).getStateMachine()->getCurrentState();
        if (auto* hunt = dynamic_cast<AIScanAndAttackState*>(state))
            return hunt->getInnerMachine();
        if (auto* squad = dynamic_cast<AIAttackSquadState*>(state))
            return squad->getInnerMachine();
        return nullptr;
    }
    // Runs the unit's machine up to the first scan.
    void runToScan(Object* unit)
    {
        // The cast is unchecked: the unit must already be in its hunt, so the order comes first.
        const auto* hunt = static_cast<AIScanAndAttackState*>(ai(unit).getStateMachine()->getCurrentState());
        // Sets the clock to the scan instead of running up to 30 frames. It has to come before the
        // update, which compares the two.
        h.logic.setFrame(hunt->getNextScanFrame());
        ai(unit).getStateMachine()->update();
    }
};

TEST_F(HuntAndSquadTest, TheFirstScanComesWithinThirtyFrames)
{
    // Repeats with eight hunters, because one sample would say little about a range. Both ends
    // count: at frame 100, anything from 100 to 130 passes.
    for (int i = 0; i < 8; ++i) {
        Object* hunter = place("Gunner", 1, {0, 0, 0});
        order(hunter, AICMD_HUNT);
        ASSERT_EQ(ai(hunter).currentStateId(), StateID{AI_HUNT});
        const uint32_t next =
            static_cast<AIScanAndAttackState*>(ai(hunter).getStateMachine()->getCurrentState())->getNextScanFrame();
        EXPECT_GE(next, h.logic.getFrame());
        EXPECT_LE(next, h.logic.getFrame() + 30);
    }
}

// No unit of another player is placed, and the hunter left from the first pass belongs to the same
// player. The scan finds nothing in either pass, so the flag alone decides.
TEST_F(HuntAndSquadTest, AHunterStopsWithoutEnemiesUnlessAllUnitsHunt)
{
    for (bool allHunt : {false, true}) {
        h.players.player(1).allUnitsHunt = allHunt;
        Object* hunter = place("Gunner", 1, {0, 0, 0});
        order(hunter, AICMD_HUNT);
        runToScan(hunter);
        EXPECT_EQ(ai(hunter).currentStateId(), allHunt ? StateID{AI_HUNT} : StateID{AI_IDLE}) << allHunt;
    }
}

TEST_F(HuntAndSquadTest, AHunterGoesForTheClosestEnemyAnywhere)
{
    h.players.setRelation(1, 3, NEUTRAL);
    Object* hunter = place("Gunner", 1, {0, 0, 0});
    // At 20 it is far closer than the enemies at 500 and 600, so a search that ignored relations
    // would take it.
    place("Soldier", 3, {20, 0, 0});                  // closer, not an enemy
    Object* enemy = place("Soldier", 2, {0, 500, 0}); // far beyond vision and weapon range
    place("Soldier", 2, {600, 0, 0});
    order(hunter, AICMD_HUNT);
    runToScan(hunter);
    EXPECT_EQ(ai(hunter).currentStateId(), StateID{AI_HUNT});
    // The victim is the goal of the inner machine, while the unit's own machine stays in AI_HUNT
    // and can scan again later.
    EXPECT_EQ(inner(hunter)->getGoalObjectID(), enemy->getID());
    EXPECT_EQ(inner(hunter)->getCurrentStateID(), StateID{AI_ATTACK_OBJECT});
}

TEST_F(HuntAndSquadTest, ATeamTargetWithoutPrioritiesIsAttackedWithoutASearch)
{
    h.players.setRelation(1, 3, NEUTRAL); // a search would never pick it
    Object* hunter = place("Gunner", 1, {0, 0, 0});
    // Neutral and at 60, while an enemy stands at 20. A search would pass it over on both counts,
    // so a goal with its ID must come from the team.
    Object* target = place("Soldier", 3, {60, 0, 0});
    place("Soldier", 2, {20, 0, 0}); // the closest enemy
    FakeTeam& team = h.players.player(1).team;
    team.sharesTarget = true;
    team.teamTarget = target;
    order(hunter, AICMD_HUNT);
    runToScan(hunter);
    EXPECT_EQ(inner(hunter)->getGoalObjectID(), target->getID());
    // The team belongs to the fixture and would keep the pointer, so the target is cleared before
    // the objects go.
    team.sharesTarget = false;
    team.teamTarget = nullptr;
}

TEST_F(HuntAndSquadTest, TheSquadVictimDependsOnWhoOrderedTheAttack)
{
    FakeTeam& squad = h.players.player(2).team;
    // Near is placed first but does not lead the list of live members, so for a player's order the
    // expected victim is the one at 120 and not the one at 30.
    Object* near = place("Soldier", 2, {30, 0, 0});
    Object* far = place("Soldier", 2, {120, 0, 0});
    const struct {
        CommandSourceType source;
        int32_t difficulty;
        const char* expected;                                                  // "first" live member, or "none"
    } cases[] = {{CMD_FROM_PLAYER, 1, "first"}, {CMD_FROM_SCRIPT, 7, "none"}}; // difficulty 7 picks nobody
    for (const auto& c : cases) {
        // Set before the order, since the victim is chosen when the attack on the squad begins.
        h.players.player(1).difficulty = c.difficulty;
        Object* gunner = place("Gunner", 1, {0, 0, 0});
        order(gunner, AICMD_ATTACK_TEAM, c.source, &squad);
        const std::vector<Object*> members = squad.members();
        // Without members the "none" case would end idle for lack of victims and show nothing
        // about the difficulty.
        ASSERT_FALSE(members.empty());
        const std::string expected = c.expected;
        if (expected == "none") {
            ai(gunner).getStateMachine()->update();
            EXPECT_EQ(ai(gunner).currentStateId(), StateID{AI_IDLE});
            continue;
        }
        ASSERT_EQ(ai(gunner).currentStateId(), StateID{AI_ATTACK_SQUAD}) << c.source;
        const Object* first = ai(gunner).getStateMachine()->getGoalSquad()->collectLiveMembers().front();
        // Guards the premise of the test: if the closest soldier were also the first, choosing by
        // distance would pass as well.
        ASSERT_NE(first, near); // the closest member is not the first: the rules differ
        EXPECT_EQ(inner(gunner)->getGoalObjectID(), first->getID()) << c.source;
    }
    (void)far;
}

} // namespace
