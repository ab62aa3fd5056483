// Turrets of the unit AI module: idle timing and scans, turning, losing a target, sweeping fire,
// the disabled sleep, the module's sleep with turrets, the construction error and the save.
#include "GameEngine/GameLogic/AI/TurretAI.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/AIStates.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdateModuleData.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/Settings/SaveCode.h"
#include "Tests/Support/DamageTestHarness.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

namespace {

using namespace Tests;

// Builds the definition of a vehicle with one primary weapon and one turret. The caller's lines go
// inside the Turret block, so each must end with a newline. The leading std::string turns the
// chain of literals into string concatenation.
std::string turretUnit(const char* name, const std::string& turret)
{
    return std::string("Object ") + name +
           "\n  KindOf = VEHICLE\n  VisionRange = 100\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n  GeometryHeight = 4\n"
           "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Cannon\n  End\n"
           "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 200\n  End\n"
           "  Behavior = AIUpdateInterface ModuleTag_AI\n    Turret\n" +
           turret + "    End\n  End\nEnd\n";
}

// The tests place units, move the frame counter by hand and call update() themselves, so a turret
// acts just when a test tells it to. The helpers read turret 0 of a unit's AI module; Target is
// defined without such a module and serves as a victim or a bare owner.
class TurretAITest : public ::testing::Test {
protected:
    TurretAITest()
    {
        // The weapon is loaded before the units that name it. Its delay of 333 ms is about 10
        // frames at 30 a second, longer than the three sweep frames, so a second shot does not
        // fall into the sweep being measured.
        h.loadDefinitions("Weapon Cannon\n  PrimaryDamage = 1\n  AttackRange = 150\n  DelayBetweenShots = 333\nEnd\n");
        h.load(turretUnit("Tank", "      TurretTurnRate = 180\n      ControlledWeaponSlots = PRIMARY\n"
                                  "      RecenterTime = 1000\n") +
               turretUnit("Scanner", "      ControlledWeaponSlots = PRIMARY\n      MinIdleScanInterval = 100\n"
                                     "      MaxIdleScanInterval = 100\n") +
               turretUnit("Sweeper", "      TurretTurnRate = 1800\n      ControlledWeaponSlots = PRIMARY\n"
                                     "      TurretFireAngleSweep = PRIMARY 20\n") +
               turretUnit("Sleeper", "      ControlledWeaponSlots = PRIMARY\n      InitiallyDisabled = Yes\n") +
               // Immobile, so no locomotor keeps its module awake.
               std::regex_replace(turretUnit("Emplacement",
                                             "      TurretTurnRate = 180\n      ControlledWeaponSlots = PRIMARY\n"
                                             "      RecenterTime = 1000\n"),
                                  std::regex("VEHICLE"), "STRUCTURE IMMOBILE") +
               "Object Target\n  KindOf = VEHICLE\n"
               "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 100\n  End\nEnd\n");
        // The hostility is set in both directions. Player 3 gets no relation here, which the test
        // of a target changing team uses.
        h.players.setRelation(1, 2, ENEMIES);
        h.players.setRelation(2, 1, ENEMIES);
    }

    Object* place(const char* type, int32_t player, const Coord3D& offset) { return h.place(type, player, offset); }
    static AIUpdate& ai(Object* object) { return *aiUpdateOf(object); }
    static TurretAI& turret(Object* object) { return *ai(object).getTurretAI(0); }
    static StateID turretState(Object* object) { return turret(object).getMachine()->getCurrentStateID(); }
    void setFrame(uint32_t frame) { h.logic.setFrame(frame); }
    uint32_t frame() const { return h.logic.getFrame(); }

    DamageTestHarness h;
};

TEST_F(TurretAITest, IdleScanTimingAndAZeroScanPassesToHold)
{
    // The default intervals put the first scan 9,999,999 frames away.
    Object* tank = place("Tank", 1, {0, 0, 0});
    const auto* idle = static_cast<TurretAIIdleState*>(turret(tank).getMachine()->getCurrentState());
    ASSERT_EQ(turretState(tank), StateID{TURRETAI_IDLE});
    EXPECT_EQ(idle->getNextScanFrame(), frame() + 9999999u);

    // Scan angles 0 and 0: the scan state hands straight over to hold.
    Object* scanner = place("Scanner", 1, {0, 50, 0});
    // The scan interval of 100 ms is 3 frames, so the scan is due now. wakeNow is needed because
    // update() on a sleeping turret just returns the sleep that is left.
    setFrame(frame() + 3);
    turret(scanner).wakeNow();
    turret(scanner).update();
    EXPECT_EQ(turretState(scanner), StateID{TURRETAI_HOLD});
}

TEST_F(TurretAITest, TurningStepsOrSnapsOntoTheTarget)
{
    // 180 degrees a second is pi / 30, about 0.1047 radians a frame. So 0.05 is reached within one
    // step, 0.5 is not, and half the rate gives 0.0524.
    const float step = 180.0f * PI / 180.0f / 30.0f;
    struct Case {
        float desired, factor, tolerance;
        float angle;
        bool turning, result;
    } cases[] = {
        {0.05f, 1.0f, 0.0f, 0.05f, false, true},          // step beyond the rest: snaps, not turning
        {0.5f, 1.0f, 0.0f, step, true, false},            // one step toward it
        {-0.5f, 0.5f, 0.0f, -0.5f * step, true, false},   // half rate, the other way
        {0.5f, 1.0f, 0.5f, step, true, true},             // within the tolerance counts as there
        {TWO_PI + 0.05f, 1.0f, 0.0f, 0.05f, false, true}, // normalised first
    };
    for (const Case& c : cases) {
        // A new tank for each case, so each turn starts from angle 0.
        Object* tank = place("Tank", 1, {0, 0, 0});
        TurretAI& t = turret(tank);
        EXPECT_EQ(t.turnTowards(c.desired, c.factor, c.tolerance), c.result) << c.desired;
        EXPECT_NEAR(t.getAngle(), c.angle, 1e-5f) << c.desired;
        EXPECT_EQ(t.isTurning(), c.turning) << c.desired;
    }
}

TEST_F(TurretAITest, ATargetChangingTeamIsDroppedHeldAndRecentered)
{
    Object* tank = place("Tank", 1, {0, 0, 0});
    Object* victim = place("Target", 2, {0, 100, 0});
    TurretAI& t = turret(tank);
    t.setTargetObject(victim, false);
    ASSERT_EQ(turretState(tank), StateID{TURRETAI_AIM});
    t.update();
    // The target is 90 degrees to the left and one update turns 6 of them, so the turret is still
    // on its way.
    EXPECT_TRUE(t.isTurning());

    // The target is alive and within the range of 150, so the change of team is what makes the
    // turret let go. It compares the victim's team with the one noted when the target was set.
    victim->setTeam(&h.players.player(3).team);
    setFrame(frame() + 1);
    t.update();
    EXPECT_EQ(turretState(tank), StateID{TURRETAI_HOLD});
    const uint32_t holdUntil = static_cast<TurretAIHoldTurretState*>(t.getMachine()->getCurrentState())->getHoldUntil();
    EXPECT_EQ(holdUntil, frame() + 30u);

    // One frame early the turret still holds; at holdUntil itself it moves on. Waking it both
    // times makes the hold time decide, and not the turret's own sleep.
    setFrame(holdUntil - 1);
    t.wakeNow();
    t.update();
    EXPECT_EQ(turretState(tank), StateID{TURRETAI_HOLD});
    setFrame(holdUntil);
    t.wakeNow();
    t.update();
    EXPECT_EQ(turretState(tank), StateID{TURRETAI_RECENTER});
    // The turret got just a few degrees away, and even the full 90 would take 15 frames at this
    // rate; the 40 bound the loop if it does not arrive.
    for (int i = 0; i < 40 && turretState(tank) != TURRETAI_IDLE; ++i) {
        setFrame(frame() + 1);
        t.update();
    }
    EXPECT_EQ(turretState(tank), StateID{TURRETAI_IDLE});
    EXPECT_FLOAT_EQ(t.getAngle(), 0.0f);
}

TEST_F(TurretAITest, ASweepingWeaponSwingsForThreeFramesAfterEachShot)
{
    const float sweep = 20.0f * PI / 180.0f;
    Object* tank = place("Sweeper", 1, {0, 0, 0});
    Object* victim = place("Target", 2, {0, 100, 0}); // straight left of the body: r = pi/2
    TurretAI& t = turret(tank);
    t.setTargetObject(victim, false);
    // Without a recent shot the turret turns to r itself, then fires.
    for (int i = 0; i < 10 && t.getSweepUntil() == 0; ++i) {
        setFrame(frame() + 1);
        t.update();
    }
    EXPECT_NEAR(t.getAngle(), PI / 2, 1e-4f);
    // The shot opens three frames of sweeping between r - s and r + s.
    ASSERT_EQ(t.getSweepUntil(), frame() + 3);
    float lowest = 10.0f, highest = -10.0f;
    // 1800 degrees a second is 60 a frame, more than the 40 between the two ends of the sweep. The
    // turret can therefore cross from end to end in one frame, and three frames are enough to see
    // both.
    for (int i = 0; i < 3; ++i) {
        setFrame(frame() + 1);
        t.wakeNow();
        t.update();
        lowest = std::min(lowest, t.getAngle());
        highest = std::max(highest, t.getAngle());
        EXPECT_LE(std::fabs(t.getAngle() - PI / 2), sweep + 1e-4f);
    }
    EXPECT_NEAR(highest, PI / 2 + sweep, 1e-4f);
    EXPECT_NEAR(lowest, PI / 2 - sweep, 1e-4f);
}

TEST_F(TurretAITest, ADisabledTurretSleepsUntilEnabled)
{
    Object* tank = place("Sleeper", 1, {0, 0, 0});
    TurretAI& t = turret(tank);
    EXPECT_FALSE(ai(tank).isTurretEnabled(0));
    EXPECT_EQ(t.update(), TurretAI::SLEEP_FOREVER);
    setFrame(frame() + 100);
    // The wake frame stays where it was set, so 100 frames later update() returns the rest of the
    // sleep and not a new full one.
    EXPECT_EQ(t.update(), TurretAI::SLEEP_FOREVER - 100);
    ai(tank).setTurretEnabled(0, true);
    EXPECT_EQ(t.getNextWakeFrame(), frame());
    EXPECT_LT(t.update(), TurretAI::SLEEP_FOREVER);

    // A recentering turret finishes even when disabled.
    t.turnTowards(1.0f, 100.0f, 0.0f);
    // The factor of 100 has moved the turret away from 0 in one call. Disabling comes before the
    // recentre order, so the way back is made entirely by a disabled turret.
    ai(tank).setTurretEnabled(0, false);
    ai(tank).recenterTurret(0);
    for (int i = 0; i < 300 && turretState(tank) == TURRETAI_RECENTER; ++i) {
        setFrame(frame() + 1);
        t.update();
    }
    EXPECT_EQ(turretState(tank), StateID{TURRETAI_IDLE});
    EXPECT_FLOAT_EQ(t.getAngle(), 0.0f);
}

TEST_F(TurretAITest, TheModuleSleepsTheShortestOfMachineAndTurrets)
{
    Object* tank = place("Emplacement", 1, {0, 0, 0});
    AIUpdate& module = ai(tank);
    // The mood check also limits how long the module may sleep. Put 1000 frames off, it cannot be
    // the shortest of the times compared here.
    module.setNextMoodCheckFrame(frame() + 1000);
    // The idle machine sleeps 60 frames; the holding turret (RecenterTime 30 frames) wakes sooner.
    static_cast<AIIdleState*>(module.getStateMachine()->getCurrentState())->setInitialSleep(0);
    turret(tank).getMachine()->setState(TURRETAI_HOLD);
    EXPECT_EQ(module.update(), 30);
}

TEST_F(TurretAITest, ATurretWithoutControlledSlotsIsADefinitionError)
{
    // Default data controls no weapon slot, and the constructor itself refuses it, so no turret
    // comes into being. Target is needed just as the owner.
    const TurretAIData data;
    Object* target = place("Target", 2, {0, 0, 0});
    EXPECT_EQ(thrownErrorCode([&] { TurretAI turret(target, &data, 0); }), ERROR_BAD_INI);
}

TEST_F(TurretAITest, ALoadedTurretResumesItsStateAndAngle)
{
    Object* tank = place("Tank", 1, {0, 0, 0});
    Object* victim = place("Target", 2, {0, 100, 0});
    TurretAI& t = turret(tank);
    t.setTargetObject(victim, true);
    // One update turns the turret a step away from 0, the angle at which a newly placed tank
    // starts. Otherwise a load that skipped the angle would pass unnoticed.
    t.update();
    const std::vector<uint8_t> bytes = savedBytes(t);

    Object* copy = place("Tank", 1, {0, 0, 0});
    loadBytes(turret(copy), bytes);
    EXPECT_EQ(turretState(copy), StateID{TURRETAI_AIM});
    EXPECT_FLOAT_EQ(turret(copy).getAngle(), t.getAngle());
    EXPECT_TRUE(turret(copy).isForcedTarget());
    EXPECT_EQ(turret(copy).getTargetTeam(), victim->getTeam());
    EXPECT_EQ(savedBytes(turret(copy)), bytes);

    // A target kind outside 0..2 is refused.
    std::vector<uint8_t> bad = bytes;
    Object* third = place("Tank", 1, {0, 0, 0});
    // The sum is 14, the index of the kind counted from 0: two single bytes, then three values of
    // 4 bytes each.
    bad[1 + 1 + 4 + 4 + 4] = 7; // version, machine version, angle, pitch, sweep-until, then the kind
    EXPECT_EQ(thrownSaveCode([&] { loadBytes(turret(third), bad); }), SAVE_CODE_INVALID_DATA);
}

} // namespace
