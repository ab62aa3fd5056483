// The hacker, deploy-style, assault-transport, transport and wander AI modules on a real grid:
// payments and pack times, deploy reversals, the assault team, the attack relay, the wanderer's
// steps, and their saves.

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/StoredAICommand.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AssaultTransportAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DeployStyleAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/HackInternetAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/TransportAndWanderAIUpdate.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "Tests/GameEngine/Common/Thing/ModuleTestSupport.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/MovementHarness.h"
#include "Tests/Support/ThrownErrorCode.h"
#include "Tests/Support/UnitKindAIFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Tests::LoadMemoryXfer;
using Tests::MovementHarness;
using Tests::SaveMemoryXfer;

// Frames of the types below: unpack 9 (300 ms), pack 15, pay every 6 frames, 3 inside.
const char* const UNIT_KIND_TYPES =
    "Object Hacker\n  KindOf = INFANTRY\n  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 4\n"
    "  Body = ActiveBody ModuleTag_Body\n  End\n"
    "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
    "  Behavior = HackInternetAIUpdate ModuleTag_AI\n    UnpackTime = 300\n    PackTime = 500\n"
    "    CashUpdateDelay = 200\n    CashUpdateDelayFast = 100\n  End\n"
    "  Locomotor = SET_NORMAL Legs\nEnd\n"
    "Object Bunker\n  KindOf = STRUCTURE IMMOBILE\n  Geometry = BOX\n  GeometryMajorRadius = 10\n"
    "  GeometryMinorRadius = 10\n  GeometryHeight = 5\n  Body = ActiveBody ModuleTag_Body\n  End\n"
    "  Behavior = TransportContain ModuleTag_Contain\n    Slots = 11\n  End\nEnd\n"
    "Object Carrier\n  KindOf = VEHICLE\n  Geometry = BOX\n  GeometryMajorRadius = 8\n  GeometryMinorRadius = 4\n"
    "  GeometryHeight = 4\n  Body = ActiveBody ModuleTag_Body\n  End\n"
    "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
    "  Behavior = AssaultTransportAIUpdate ModuleTag_AI\n    MembersGetHealedAtLifeRatio = 0.5\n  End\n"
    "  Behavior = TransportContain ModuleTag_Contain\n    Slots = 11\n  End\n"
    "  Locomotor = SET_NORMAL Tracks\nEnd\n"
    "Object CallingCarrier\n  KindOf = VEHICLE CAN_ATTACK\n"
    "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY CallGun\n  End\n"
    "  Geometry = BOX\n  GeometryMajorRadius = 8\n  GeometryMinorRadius = 4\n"
    "  GeometryHeight = 4\n  Body = ActiveBody ModuleTag_Body\n  End\n"
    "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
    "  Behavior = AssaultTransportAIUpdate ModuleTag_AI\n    MembersGetHealedAtLifeRatio = 0.5\n  End\n"
    "  Behavior = TransportContain ModuleTag_Contain\n    Slots = 4\n  End\n"
    "  Locomotor = SET_NORMAL Tracks\nEnd\n"
    "Object Ferry\n  KindOf = VEHICLE\n  Geometry = BOX\n  GeometryMajorRadius = 8\n  GeometryMinorRadius = 4\n"
    "  GeometryHeight = 4\n  Body = ActiveBody ModuleTag_Body\n  End\n"
    "  Behavior = TransportAIUpdate ModuleTag_AI\n  End\n"
    "  Behavior = TransportContain ModuleTag_Contain\n    Slots = 5\n    PassengersAllowedToFire = Yes\n  End\n"
    "  Locomotor = SET_NORMAL Tracks\nEnd\n"
    "Object ClosedFerry\n  KindOf = VEHICLE\n  Geometry = BOX\n  GeometryMajorRadius = 8\n  GeometryMinorRadius = 4\n"
    "  GeometryHeight = 4\n  Body = ActiveBody ModuleTag_Body\n  End\n"
    "  Behavior = TransportAIUpdate ModuleTag_AI\n  End\n"
    "  Behavior = TransportContain ModuleTag_Contain\n    Slots = 5\n  End\n"
    "  Locomotor = SET_NORMAL Tracks\nEnd\n"
    "Object Turret\n  KindOf = PORTABLE_STRUCTURE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n"
    "  GeometryHeight = 4\n  Body = ActiveBody ModuleTag_Body\n  End\n"
    "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\nEnd\n"
    "Object Crate2\n  KindOf = INFANTRY\n  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 4\n"
    "  Body = ActiveBody ModuleTag_Body\n  End\nEnd\n"
    "Object Wanderer\n  KindOf = INFANTRY\n  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 4\n"
    "  Body = ActiveBody ModuleTag_Body\n  End\n  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
    "  Behavior = WanderAIUpdate ModuleTag_AI\n  End\n  Locomotor = SET_NORMAL Legs\nEnd\n"
    "Object DeployGun\n  KindOf = VEHICLE CAN_ATTACK\n  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY TestGun\n  End\n"
    "  Geometry = BOX\n  GeometryMajorRadius = 6\n  GeometryMinorRadius = 4\n  GeometryHeight = 4\n"
    "  Body = ActiveBody ModuleTag_Body\n  End\n  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
    "  Behavior = DeployStyleAIUpdate ModuleTag_AI\n    UnpackTime = 1000\n    PackTime = 2000\n  End\n"
    "  Locomotor = SET_NORMAL Tracks\nEnd\n"
    "Object TurretGun\n  KindOf = VEHICLE CAN_ATTACK\n  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY TestGun\n  End\n"
    "  Geometry = BOX\n  GeometryMajorRadius = 6\n  GeometryMinorRadius = 4\n  GeometryHeight = 4\n"
    "  Body = ActiveBody ModuleTag_Body\n  End\n  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
    "  Behavior = DeployStyleAIUpdate ModuleTag_AI\n    UnpackTime = 1000\n    PackTime = 2000\n"
    "    TurretsMustCenterBeforePacking = Yes\n"
    "    Turret\n      TurretTurnRate = 60\n      ControlledWeaponSlots = PRIMARY\n    End\n  End\n"
    "  Locomotor = SET_NORMAL Tracks\nEnd\n"
    "Object DeployTruck\n  KindOf = VEHICLE\n  Geometry = BOX\n  GeometryMajorRadius = 6\n  GeometryMinorRadius = 4\n"
    "  GeometryHeight = 4\n  Body = ActiveBody ModuleTag_Body\n  End\n  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
    "  Behavior = DeployStyleAIUpdate ModuleTag_AI\n    UnpackTime = 1000\n    PackTime = 2000\n  End\n"
    "  Locomotor = SET_NORMAL Tracks\nEnd\n";

// Shared world for the grid tests below. The constructor sets it up once per test, make() places
// units on it, and steps() or framesUntil() run it forward. An order given between steps is acted
// on by the unit's update in the next step, so the tests' frame counts depend on where the order
// falls between steps.
class UnitKindWorld : public ::testing::Test {
protected:
    // The order matters: the real module classes are registered first, then the weapons are
    // loaded, then the object types that name both. Both data members already exist when this body
    // runs.
    UnitKindWorld()
    {
        // The harness's recording bodies and physics stay: only these kinds get their real classes.
        for (const char* kind : {"HackInternetAIUpdate", "DeployStyleAIUpdate", "AssaultTransportAIUpdate",
                                 "TransportAIUpdate", "WanderAIUpdate", "TransportContain"})
            Tests::useLogicModuleKind(m.h.logic.modules, kind);
        // A parse error puts its text in `message`, which is printed with the failure. EXPECT is
        // used because gtest's ASSERT macros return from the function, which a constructor does
        // not allow.
        std::string message;
        EXPECT_EQ(
            Tests::loadDefinitionText(
                definitionBlockTable(),
                "Weapon TestGun\n  PrimaryDamage = 1\n  AttackRange = 200\n  DelayBetweenShots = 400\n  AntiGround = Yes\nEnd\n"
                "Weapon CallGun\n  PrimaryDamage = 0\n  AttackRange = 200\n  DamageType = DEPLOY\n"
                "  AntiGround = Yes\nEnd\n",
                &message, INI_LOAD_NORMAL, "Weapon.ini"),
            ErrorCode{})
            << message;
        m.h.logic.load(UNIT_KIND_TYPES);
        m.setFlatMap(60, 60);
        // A relation is set for one direction at a time, so both are needed for players 0 and 1 to
        // be enemies of each other. The tests give their targets to player 1 and leave attackers
        // with the default player 0.
        m.h.logic.players.setRelation(0, 1, ENEMIES);
        m.h.logic.players.setRelation(1, 0, ENEMIES);
    }
    // Creates the object on the player's default team and then moves it to ground height 0. It has
    // not been updated yet, so tests usually step once before giving orders.
    Object* make(const char* type, float x, float y, int32_t player = 0)
    {
        Object* object = m.h.logic.create(type, m.h.logic.players.player(player).getDefaultTeam());
        object->setPosition({x, y, 0.0f});
        return object;
    }
    template <typename T>
    T& ai(Object* object)
    {
        // T must be the class the object's type really gets from its Behavior line. The cast
        // result is dereferenced unchecked, so a wrong T gives a null reference rather than a test
        // failure.
        return *dynamic_cast<T*>(aiUpdateOf(object));
    }
    void steps(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            m.step();
    }
    // Frames until the AI's state is `state` (at most `limit`), or -1.
    int framesUntil(AIUpdate& unit, StateID state, int limit = 200)
    {
        // The state is read before each step, so a unit already there gives 0, and the result is
        // the number of steps taken. The state after the last step is not read: with limit 5 the
        // largest result is 4.
        for (int frame = 0; frame < limit; ++frame) {
            if (unit.currentStateId() == state)
                return frame;
            m.step();
        }
        return -1;
    }
    // Sent as a player's order, through the same dispatch as any other command, so the state
    // changes at once without a step.
    void hack(AIUpdate& unit) { unit.dispatchCommand(AICommandRecord(AICMD_HACK_INTERNET, CMD_FROM_PLAYER)); }
    // A deploy-style unit of `type` at (100, 100), after its first update ordered by a player to
    // attack an enemy at (x, y).
    DeployStyleAIUpdate& deployerAttacking(const char* type, float x, float y)
    {
        // The step comes before the order, so on return the order is given but no update has acted
        // on it. The deploy state first changes in the caller's next step. The target belongs to
        // player 1 and the unit to player 0.
        Object* unit = make(type, 100, 100);
        Object* target = make("Crate2", x, y, 1);
        auto& deploy = ai<DeployStyleAIUpdate>(unit);
        m.step();
        deploy.commandAttackObject(target, 1000, CMD_FROM_PLAYER);
        return deploy;
    }

    // Declared before the weapon store, so it is built first and destroyed last.
    MovementHarness m;
    WeaponStore weapons;
};

// ---------------------------------------------------------------------------------------------
// Hacker

TEST(HackInternetAITest, PaymentsByVeterancyFallBackAndAreNeverZero)
{
    // No grid is needed here: the amounts are worked out from the module's data alone, so nothing
    // is stepped.
    Tests::DamageTestHarness harness;
    Tests::useLogicModuleKinds(harness.modules);
    // Zero sets no amounts at all. Gaps sets only the regular and elite ones, which leaves the
    // level after each of them to fall back.
    harness.load("Object Zero\n  Behavior = HackInternetAIUpdate ModuleTag_AI\n  End\nEnd\n"
                 "Object Gaps\n  Behavior = HackInternetAIUpdate ModuleTag_AI\n    RegularCashAmount = 5\n"
                 "    EliteCashAmount = 10\n    PackUnpackVariationFactor = -0.25\n  End\nEnd\n");
    auto& zero = *dynamic_cast<HackInternetAIUpdate*>(aiUpdateOf(harness.place("Zero", 0, {})));
    auto& gaps = *dynamic_cast<HackInternetAIUpdate*>(aiUpdateOf(harness.place("Gaps", 0, {})));
    // For Gaps, level 1 has no amount and takes level 0's 5, and level 3 takes level 2's 10. Level
    // 7 does not fall back to the highest amount but gives the floor of 1. Zero gives 1
    // throughout, since no payment may be 0.
    const struct {
        int32_t level;
        uint32_t zero, gaps;
    } cases[] = {{0, 1, 5}, {1, 1, 5}, {2, 1, 10}, {3, 1, 10}, {7, 1, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(zero.cashAmountFor(c.level), c.zero) << "level " << c.level;
        EXPECT_EQ(gaps.cashAmountFor(c.level), c.gaps) << "level " << c.level;
    }
    // The script gives -0.25, and the stored data holds 0.25.
    EXPECT_FLOAT_EQ(gaps.getData().packUnpackVariationFactor, 0.25f) << "a negative factor reads as its size";
}

// The Hacker type sets no cash amounts, so each payment is the floor of 1.
TEST_F(UnitKindWorld, HackerUnpacksExactlyThenPaysOneWhenAmountsAreZero)
{
    Object* hacker = make("Hacker", 100, 100, 1);
    auto& unit = ai<HackInternetAIUpdate>(hacker);
    m.step();
    hack(unit);
    EXPECT_EQ(unit.currentStateId(), HACK_UNPACKING);
    // Variation factor 0: 9 frames counted down, then the tenth update succeeds.
    EXPECT_EQ(framesUntil(unit, HACK_HACKING), 10);
    auto& player = m.h.logic.players.player(1);
    // Reaching the hacking state pays nothing by itself; the delay must run out first.
    EXPECT_TRUE(player.deposits.empty());
    // CashUpdateDelay is 200 ms, or 6 frames: six updates count down and the seventh pays.
    // Comparing the whole list also shows that there was exactly one payment.
    steps(7);
    EXPECT_EQ(player.deposits, std::vector<uint32_t>{1}) << "the first payment after the 6-frame delay";
    EXPECT_EQ(player.moneyEarned, 1u);
}

// Being inside changes two things: the fast cash delay is used, and packing takes no time.
// Unpacking is not shortened, so hacking still starts after 10 steps.
TEST_F(UnitKindWorld, HackerInsideAContainerPacksAtOnceAndIsPaidFast)
{
    Object* bunker = make("Bunker", 200, 200, 1);
    Object* hacker = make("Hacker", 200, 200, 1);
    bunker->getContain()->addToContain(hacker);
    auto& unit = ai<HackInternetAIUpdate>(hacker);
    m.step();
    hack(unit);
    ASSERT_EQ(framesUntil(unit, HACK_HACKING), 10);
    auto& player = m.h.logic.players.player(1);
    // Sixteen steps tell the two delays apart: the fast one pays at steps 4, 8, 12 and 16, while
    // the normal cycle of 7 would pay only at 7 and 14.
    steps(4 * 4); // a payment every 4 updates (3 frames counted down, then the payment)
    EXPECT_EQ(player.deposits.size(), 4u);
    unit.dispatchCommand(AICommandRecord(AICMD_IDLE, CMD_FROM_PLAYER));
    EXPECT_EQ(unit.currentStateId(), HACK_PACKING);
    // Outside, the 500 ms pack time would hold it in the packing state for 15 frames.
    EXPECT_LE(framesUntil(unit, AI_IDLE, 5), 2) << "no pack time inside";
}

// An order given while hacking cannot start until the gear is packed, so it is stored as the
// pending command. There is one such slot, and a later order overwrites it.
TEST_F(UnitKindWorld, HackerCarriesOutOnlyTheLastOrderGivenWhilePacking)
{
    auto& unit = ai<HackInternetAIUpdate>(make("Hacker", 100, 100));
    m.step();
    hack(unit);
    ASSERT_EQ(framesUntil(unit, HACK_HACKING), 10);
    // The order is held back and packing starts at once. The unit must not count as idle
    // meanwhile, or it would look free for other work while an order is waiting.
    m.order(unit, 300, 100);
    EXPECT_EQ(unit.currentStateId(), HACK_PACKING);
    EXPECT_FALSE(unit.isIdle()) << "a pending order";
    // Two of the 15 pack frames pass, so the second order arrives while packing is still going on.
    steps(2);
    m.order(unit, 100, 300);
    ASSERT_TRUE(unit.isCommandPending());
    EXPECT_FLOAT_EQ(unit.getPendingCommand().position.y, 300.0f);
    // The limit of 40 leaves ample room for the rest of the 15 pack frames. The slot is emptied
    // when the order is carried out, so it does not run twice.
    ASSERT_GE(framesUntil(unit, AI_MOVE_TO, 40), 0);
    EXPECT_FALSE(unit.isCommandPending());
    EXPECT_FLOAT_EQ(unit.getStateMachine()->getGoalPosition()->x, 100.0f) << "the second order, not the first";
    EXPECT_FLOAT_EQ(unit.getStateMachine()->getGoalPosition()->y, 300.0f);
}

// Being disabled must freeze the countdown, not just withhold the money. Thirty frames would
// otherwise cover four payments of 7 updates each.
TEST_F(UnitKindWorld, HackedHackerNeitherCountsDownNorEarns)
{
    Object* hacker = make("Hacker", 100, 100, 1);
    auto& unit = ai<HackInternetAIUpdate>(hacker);
    m.step();
    hack(unit);
    ASSERT_EQ(framesUntil(unit, HACK_HACKING), 10);
    hacker->setDisabled(DISABLED_HACKED);
    steps(30);
    EXPECT_TRUE(m.h.logic.players.player(1).deposits.empty());
    hacker->clearDisabled(DISABLED_HACKED);
    // The countdown resumes where it stopped: 6 frames and the payment.
    steps(8);
    EXPECT_EQ(m.h.logic.players.player(1).deposits.size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Deploy-style

TEST_F(UnitKindWorld, DeployOrderedToMoveHalfWayPacksInTheTimeSpent)
{
    // The target is 150 away and TestGun reaches 200, so the unit can deploy where it stands
    // instead of driving closer first.
    auto& unit = deployerAttacking("DeployGun", 250, 100);
    Object* gun = unit.getObject();
    m.step();
    ASSERT_EQ(unit.getDeployState(), DEPLOY_UNPACKING);
    // The update ran in the frame before the one the clock now shows, hence the -1. The 30 is the
    // UnpackTime of 1000 ms in frames.
    EXPECT_EQ(unit.getTransitionEnd(), m.frame() - 1 + 30);
    EXPECT_EQ(unit.getStateMachine()->getTemporaryStateID(), static_cast<StateID>(AI_BUSY))
        << "held busy while unpacking";
    // Together with the step above, 15 of the 30 unpacking frames have gone by when the move order
    // comes.
    steps(14);
    m.order(unit, 100, 400);
    const uint32_t ordered = m.frame();
    int packedAfter = -1;
    // The limit of 80 is longer than a full 60-frame pack, so a pack that was not shortened gives
    // a real number that fails the upper bound below. A result of -1 means that it was never
    // stowed.
    for (int frame = 0; frame < 80 && packedAfter < 0; ++frame) {
        m.step();
        if (unit.getDeployState() == DEPLOY_STOWED)
            packedAfter = static_cast<int>(m.frame() - ordered);
    }
    EXPECT_GE(packedAfter, 14);
    EXPECT_LE(packedAfter, 19) << "about the 15 frames spent unpacking, not the 60 of a full pack";
    EXPECT_FALSE(gun->testStatus(OBJECT_STATUS_DEPLOYED));
}

TEST_F(UnitKindWorld, DeployInRangeDeploysAndMarksTheStatus)
{
    auto& unit = deployerAttacking("DeployGun", 250, 100);
    // One step starts the unpacking and 30 frames complete it, with one step to spare.
    steps(32);
    EXPECT_EQ(unit.getDeployState(), DEPLOY_DEPLOYED);
    EXPECT_TRUE(unit.getObject()->testStatus(OBJECT_STATUS_DEPLOYED));
}

// A turret has to return to its natural position before packing. While it does, nothing has been
// folded away yet, so a new attack can go straight back to deployed without unpacking again.
TEST_F(UnitKindWorld, DeployCentresItsTurretBeforePackingAndRedeploysForAnEnemyMeanwhile)
{
    auto& unit = deployerAttacking("TurretGun", 100, 250); // a quarter turn from the gun's heading
    // The helper returns only the AI, so the target is found again through the attack goal. It is
    // needed for the second attack order.
    Object* target = TheGameLogic->findObjectByID(unit.getStateMachine()->getGoalObjectID());
    ASSERT_NE(target, nullptr);
    // Long enough for the 30-frame unpacking and for the turret to swing round afterwards.
    steps(100);
    const int32_t turret = unit.turretForCurrentWeapon();
    ASSERT_GE(turret, 0);
    ASSERT_EQ(unit.getDeployState(), DEPLOY_DEPLOYED);
    ASSERT_FALSE(unit.isTurretInNaturalPosition(turret)) << "the turret turned to the target";

    m.order(unit, 400, 100);
    m.step();
    EXPECT_EQ(unit.getDeployState(), DEPLOY_CENTERING_TURRET);
    // The turret has started back but has not arrived, so the attack order interrupts the
    // centring.
    steps(3);
    unit.commandAttackObject(target, 1000, CMD_FROM_PLAYER);
    m.step();
    EXPECT_EQ(unit.getDeployState(), DEPLOY_DEPLOYED) << "an enemy in range deploys it again at once";

    // Gives the turret time to turn to the target again; otherwise the next centring could have
    // almost no way to go and the count below would prove nothing.
    steps(60);
    m.order(unit, 400, 100);
    int centring = 0;
    // Counts the frames spent centring until packing begins. The limit of 200 ends the loop if
    // packing never starts, and the check after it then fails.
    for (int frame = 0; frame < 200 && unit.getDeployState() != DEPLOY_PACKING; ++frame) {
        m.step();
        if (unit.getDeployState() == DEPLOY_CENTERING_TURRET)
            ++centring;
    }
    ASSERT_EQ(unit.getDeployState(), DEPLOY_PACKING);
    EXPECT_GT(centring, 5) << "it waited for the turret";
    EXPECT_TRUE(unit.isTurretInNaturalPosition(turret));
}

TEST_F(UnitKindWorld, DeployWithoutWeaponOnlyWhenGuardingIdle)
{
    // DeployTruck has no weapon set, so even an attack order on a target 20 away gives it no
    // reason to deploy.
    auto& unit = deployerAttacking("DeployTruck", 120, 100);
    Object* truck = unit.getObject();
    steps(10);
    EXPECT_EQ(unit.getDeployState(), DEPLOY_STOWED);
    AICommandRecord guard(AICMD_GUARD_POSITION, CMD_FROM_PLAYER);
    // The guarded point is the truck's own position, so it has nowhere to drive and goes straight
    // to guarding idle.
    guard.position = *truck->getPosition();
    unit.dispatchCommand(guard);
    // Forty steps cover the 30 of unpacking, but the check accepts either unpacking or deployed.
    steps(40);
    EXPECT_NE(unit.getDeployState(), DEPLOY_STOWED) << "guarding idle deploys it";
}

// The states are set by hand on chosen frames, with no update in between, so each end frame can be
// worked out exactly. With false the change takes its full time; with true it reverses the change
// under way and depends on how much of that is left.
TEST_F(UnitKindWorld, DeployReversalEarlyInTheGameEndsAtASaneFrame)
{
    auto& unit = ai<DeployStyleAIUpdate>(make("DeployGun", 100, 100));
    m.h.logic.logic.setFrame(2);
    unit.setDeployState(DEPLOY_PACKING, false);
    // Frame 2 plus the full 60 frames of packing.
    EXPECT_EQ(unit.getTransitionEnd(), 62u);
    m.h.logic.logic.setFrame(5);
    // 57 frames of packing left, more than the 30 of unpacking: nothing left to unpack.
    unit.setDeployState(DEPLOY_UNPACKING, true);
    // The sum would be 5 + 30 - 57 = -22. Frames are unsigned, so that would wrap to a huge number
    // and the unit would stay in transition almost for ever. The result stops at the current frame
    // instead.
    EXPECT_EQ(unit.getTransitionEnd(), 5u);
    m.h.logic.logic.setFrame(50);
    // A change that is not a reversal takes the full 60 frames whatever the state before it, so
    // packing ends at frame 110. At frame 100 that leaves the 10 used below.
    unit.setDeployState(DEPLOY_PACKING, false);
    m.h.logic.logic.setFrame(100);
    unit.setDeployState(DEPLOY_UNPACKING, true); // 10 left: 20 to unpack
    EXPECT_EQ(unit.getTransitionEnd(), 120u);
}

TEST_F(UnitKindWorld, DeployOlderBlockLoadsStowed)
{
    auto& unit = ai<DeployStyleAIUpdate>(make("DeployGun", 100, 100));
    m.step();
    // Saved as deployed, so the old block has to reset the state for the stowed check to pass. A
    // load that left the state alone would fail.
    unit.setDeployState(DEPLOY_DEPLOYED, false);
    SaveMemoryXfer current;
    unit.xfer(current);
    // Version 1: the unit AI's part, then bool, unsigned int, 4 raw bytes and two command blocks.
    std::vector<uint8_t> old(current.bytes().begin(), current.bytes().end() - 8);
    // The block begins with its version byte, which decides how the tail is read.
    old[0] = 1;
    SaveMemoryXfer tail;
    bool flag = true;
    // A nonzero frame, so the end frame of 0 checked below shows that the old value is read past
    // and not taken over.
    uint32_t frame = 77;
    uint8_t raw[4] = {1, 2, 3, 4};
    tail.xferBool(flag);
    tail.xferUnsignedInt(frame);
    tail.xferUser(raw, 4);
    StoredAICommand first, second;
    first.xfer(tail);
    second.xfer(tail);
    old.insert(old.end(), tail.bytes().begin(), tail.bytes().end());
    LoadMemoryXfer in(old);
    unit.xfer(in);
    EXPECT_EQ(unit.getDeployState(), DEPLOY_STOWED);
    EXPECT_EQ(unit.getTransitionEnd(), 0u);

    std::vector<uint8_t> bad = current.bytes();
    // This is the low byte of the 4-byte deploy state, which starts 8 bytes before the end.
    bad[bad.size() - 8] = 5; // a deploy state beyond centring the turret
    LoadMemoryXfer badIn(bad);
    EXPECT_EQ(Tests::thrownXferStatus([&] { unit.xfer(badIn); }), XFER_STATUS_BAD_VALUE);
}

// ---------------------------------------------------------------------------------------------
// Assault transport

TEST_F(UnitKindWorld, AssaultTeamHoldsTenAndLosesAMemberGivenAnotherOrder)
{
    Object* carrier = make("Carrier", 300, 300);
    std::vector<Object*> riders;
    // The carrier has 11 slots, so all the riders fit and the team's limit of ten is what keeps
    // the last one out.
    for (int i = 0; i < 11; ++i) {
        riders.push_back(make("Hacker", 300, 300));
        carrier->getContain()->addToContain(riders.back());
    }
    auto& unit = ai<AssaultTransportAIUpdate>(carrier);
    m.step();
    m.step(); // a new object's modules first run in the frame after the one that made it
    EXPECT_EQ(unit.getMemberCount(), 10);
    EXPECT_FALSE(unit.isMember(riders[10]->getID())) << "no eleventh member";
    EXPECT_TRUE(aiUpdateOf(riders[0])->isInAssaultTeam());
    // A member outside the transport (one still inside would be recruited again at once).
    carrier->getContain()->removeFromContain(riders[3], false);
    // Leaving the transport does not end membership; only the order that follows does.
    m.step();
    EXPECT_TRUE(unit.isMember(riders[3]->getID()));
    // The order itself goes to the rider. The transport drops it from the team in its next update,
    // and in that same step recruits the eleventh rider, so the count is 10 again.
    aiUpdateOf(riders[3])->dispatchCommand(AICommandRecord(AICMD_IDLE, CMD_FROM_PLAYER));
    m.step();
    EXPECT_FALSE(unit.isMember(riders[3]->getID()));
    EXPECT_FALSE(aiUpdateOf(riders[3])->isInAssaultTeam());
    // The eleventh takes the free place, recruited late.
    EXPECT_TRUE(unit.isMember(riders[10]->getID()));
    EXPECT_EQ(unit.getMemberCount(), 10);
}

TEST_F(UnitKindWorld, AssaultMembersOfADeadTransportCarryOnItsAttackMove)
{
    Object* carrier = make("Carrier", 300, 300);
    auto& unit = ai<AssaultTransportAIUpdate>(carrier);
    m.step();
    // The attack move is given before there is any member, and it is the order the rider takes
    // over later.
    unit.commandAttackMoveToPosition({500, 300, 0}, 100, CMD_FROM_PLAYER);
    Object* rider = make("Hacker", 300, 300);
    carrier->getContain()->addToContain(rider);
    m.step();
    ASSERT_TRUE(unit.isMember(rider->getID()));
    // The rider is put outside before the transport dies, so it is a member standing free when the
    // order is handed on.
    carrier->getContain()->removeFromContain(rider, false);
    unit.markAsDead();
    m.step();
    AIUpdate& member = *aiUpdateOf(rider);
    EXPECT_EQ(member.currentStateId(), AI_ATTACK_MOVE_TO);
    // The handed-on order keeps the player as its source, as if the player had given it to the
    // rider directly.
    EXPECT_EQ(member.getLastCommandSource(), CMD_FROM_PLAYER);
    EXPECT_FLOAT_EQ(member.getStateMachine()->getGoalPosition()->x, 500.0f);
    EXPECT_FALSE(member.isInAssaultTeam());
}

TEST_F(UnitKindWorld, AssaultCallToAttackSendsTheHealthyMembersOut)
{
    Object* carrier = make("CallingCarrier", 300, 300);
    Object* target = make("Crate2", 450, 300, 1);
    Object* rider = make("Hacker", 300, 300);
    carrier->getContain()->addToContain(rider);
    auto& unit = ai<AssaultTransportAIUpdate>(carrier);
    steps(2);
    ASSERT_TRUE(unit.isMember(rider->getID()));
    Weapon* call = carrier->getCurrentWeapon();
    ASSERT_NE(call, nullptr);
    // The weapon is loaded and fired by hand, so the test does not depend on the carrier's AI
    // aiming or waiting. CallGun does no damage; its DEPLOY damage type is what makes the shot a
    // call to attack.
    call->loadAmmoNow(carrier);
    call->fireWeapon(carrier, target, nullptr);
    // The target is set by the shot itself, before any step. The members are sent out in the
    // transport's next update.
    EXPECT_EQ(unit.getDesignatedTarget(), target->getID()) << "the deploying shot names the target";
    m.step();
    // Full health is above the MembersGetHealedAtLifeRatio of 0.5, so the rider is fit to go.
    EXPECT_EQ(aiUpdateOf(rider)->currentStateId(), static_cast<StateID>(AI_EXIT)) << "a member at full health goes out";
    EXPECT_EQ(aiUpdateOf(rider)->getLastCommandSource(), CMD_FROM_AI);
}

TEST_F(UnitKindWorld, AssaultBlockWithElevenMembersIsRefused)
{
    auto& unit = ai<AssaultTransportAIUpdate>(make("Carrier", 300, 300));
    m.step();
    SaveMemoryXfer out;
    unit.xfer(out);
    std::vector<uint8_t> bytes = out.bytes();
    // After the count (no members): destination 12, target 4, two integers 8, two flags, initialised.
    const std::size_t countAt = bytes.size() - 27 - 4;
    const int32_t eleven = 11;
    // Eleven is one more than a team can hold. The load must refuse the count before it reads
    // members into a team with room for ten.
    std::memcpy(bytes.data() + countAt, &eleven, 4);
    LoadMemoryXfer in(bytes);
    EXPECT_EQ(Tests::thrownXferStatus([&] { unit.xfer(in); }), XFER_STATUS_BAD_VALUE);
}

// ---------------------------------------------------------------------------------------------
// Transport and wanderer

TEST_F(UnitKindWorld, TransportRelaysPlayersAttacksToPassengersThatMayFire)
{
    Object* target = make("Crate2", 400, 400, 1);
    Object* ferry = make("Ferry", 300, 300);
    Object* closed = make("ClosedFerry", 200, 200);
    Object* rider = make("Hacker", 300, 300);
    Object* turret = make("Turret", 300, 300);
    Object* hackedTurret = make("Turret", 300, 300);
    Object* crate = make("Crate2", 300, 300); // no AI
    Object* shut = make("Hacker", 200, 200);
    // The crate boards first, so the relay meets a passenger without AI before the ones that
    // should get the order.
    for (Object* passenger : {crate, rider, turret, hackedTurret})
        ferry->getContain()->addToContain(passenger);
    closed->getContain()->addToContain(shut);
    hackedTurret->setDisabled(DISABLED_HACKED);
    m.step();

    // Every unit with an AI starts from a script's order, so a relayed order shows in its source.
    for (Object* unit : {ferry, closed, rider, turret, hackedTurret, shut})
        aiUpdateOf(unit)->setLastCommandSource(CMD_FROM_SCRIPT);
    const auto source = [](Object* object) { return aiUpdateOf(object)->getLastCommandSource(); };

    // An attack chosen by the transport's own AI is for itself alone; only orders from a player or
    // a script are passed on.
    aiUpdateOf(ferry)->commandForceAttackObject(target, 3, CMD_FROM_AI);
    EXPECT_EQ(source(ferry), CMD_FROM_AI) << "the transport carries out its own choice";
    EXPECT_EQ(source(rider), CMD_FROM_SCRIPT) << "and relays nothing of it";

    aiUpdateOf(ferry)->commandAttackObject(target, 3, CMD_FROM_PLAYER);
    // The closed ferry gets the position form of the order, while the open one got the object
    // form.
    aiUpdateOf(closed)->issuePositionCommand(*target->getPosition(), 3, CMD_FROM_PLAYER);
    EXPECT_EQ(source(ferry), CMD_FROM_PLAYER);
    EXPECT_EQ(source(rider), CMD_FROM_PLAYER) << "past the passenger without AI";
    EXPECT_EQ(source(turret), CMD_FROM_PLAYER);
    EXPECT_EQ(source(hackedTurret), CMD_FROM_SCRIPT) << "a disabled portable structure is left out";
    EXPECT_EQ(source(closed), CMD_FROM_PLAYER);
    EXPECT_EQ(source(shut), CMD_FROM_SCRIPT) << "its passengers may not fire";

    // The two roles are swapped: the turret can act again and the rider is disabled. Only portable
    // structures are left out when disabled, so both should now get the order.
    hackedTurret->clearDisabled(DISABLED_HACKED);
    rider->setDisabled(DISABLED_HACKED);
    // The source is reset to something other than script, since the next order comes from a script
    // and the earlier starting value would hide a missing relay.
    for (Object* unit : {rider, hackedTurret})
        aiUpdateOf(unit)->setLastCommandSource(CMD_FROM_AI);
    aiUpdateOf(ferry)->issuePositionCommand(*target->getPosition(), 3, CMD_FROM_SCRIPT);
    EXPECT_EQ(source(hackedTurret), CMD_FROM_SCRIPT) << "a script's order is relayed with its source";
    EXPECT_EQ(source(rider), CMD_FROM_SCRIPT) << "a disabled passenger of another kind still gets the order";
}

TEST_F(UnitKindWorld, WandererStepsOnAlongGrowingXAndY)
{
    Object* wanderer = make("Wanderer", 100, 100);
    AIUpdate& unit = *aiUpdateOf(wanderer);
    int moves = 0;
    Coord3D from = *wanderer->getPosition();
    for (int frame = 0; frame < 400; ++frame) {
        // Idleness is read before the step, so a move seen after it is counted once, in the step
        // where it starts.
        const bool wasIdle = unit.isIdle();
        m.step();
        if (wasIdle && unit.currentStateId() == AI_MOVE_TO) {
            const Coord3D& goal = *unit.getStateMachine()->getGoalPosition();
            // `from` is still the last resting place, because it is not updated in a step that
            // ends in a move. The offset is therefore the wanderer's chosen step, which lies
            // between 5 and 50 on each axis and is never negative.
            const float dx = goal.x - from.x;
            const float dy = goal.y - from.y;
            EXPECT_GE(dx, 5.0f);
            EXPECT_LE(dx, 50.0f);
            EXPECT_GE(dy, 5.0f);
            EXPECT_LE(dy, 50.0f);
            ++moves;
        }
        if (unit.isIdle())
            from = *wanderer->getPosition();
    }
    EXPECT_GE(moves, 3) << "a step each time it comes to rest";
}

// ---------------------------------------------------------------------------------------------
// Saves

TEST(UnitKindSaveTest, BlocksRoundTripAndMidTransitionRunsOnAlike)
{
    for (const Tests::ModuleBenchCase& bench : Tests::unitKindAIBenches()) {
        // Adds the type name to each failure message, since all the benches share the one check.
        SCOPED_TRACE(bench.typeName);
        Tests::checkSaveRoundTrip(bench);
    }
}

} // namespace
