// The commander's combat step: scattering a clumped army, kiting away from shorter-ranged enemies,
// focus fire by danger per health, and the superweapon targets and guards.

#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/GameLogic/AI/AICommanderPlayer.h"
#include "Tests/GameEngine/GameLogic/AI/CommanderFightFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace Tests;

// Checks the commander's decisions in a fight on two levels. Scattering, kiting and focus fire are
// first tested as static functions on a small hand-made type table and unit records, where each
// distance and damage value can be set exactly. Later tests run whole steps with placed objects
// and compare the orders given and the log lines. The second fixture below does the same for
// choosing a superweapon's target and guarding the own superweapon, where a remembered wait or
// guard list changes what the next call does.
class CommanderCombatTest : public ::testing::Test, public CommanderFightFixture {};

using Record = AICommanderPlayer::CombatUnitRecord;

// A type table without armours: per type its range, splash radius, health and one damage per second
// against every ground and air target.
struct HandTypes {
    // One row of the hand-made table. Its place in the list is the type number that the unit
    // records refer to.
    struct Type {
        float range;
        float radius;
        float health;
        float damage;
    };
    // Builds the records and the damage values side by side, in the same order, so that both can
    // be found with the same type number.
    explicit HandTypes(const std::vector<Type>& types)
    {
        // Without armours a type needs just two damage values, one for ground and one for air
        // targets. They must be pushed in pairs, or the rows of all later types would shift.
        table.armourCount = 0;
        for (const Type& type : types) {
            PlannerTypeRecord record;
            record.maxHealth = type.health;
            record.maxRange = type.range;
            record.maxDamageRadius = type.radius;
            table.typeRecords.push_back(record);
            // Damages of 10, 50 and 117 are stored as 10, 10, 50, 50, 117, 117.
            table.damageMatrix.push_back(type.damage);
            table.damageMatrix.push_back(type.damage);
        }
    }
    PlannerTypeTable table;
};

// Puts the values into the order of the record, where health comes before the position. Health and
// speed are last here so that they can be left out; a unit without a given speed has 0.
Record unit(uint32_t id, int32_t type, float x, float y, float health = 100.0f, float speed = 0.0f)
{
    return Record{static_cast<ObjectID>(id), type, health, x, y, speed};
}

// The own unit comes first, then its target, as in the lists that assignCombatTargets returns.
AICommanderPlayer::CombatAssignment assigned(uint32_t own, uint32_t enemy)
{
    return {static_cast<ObjectID>(own), static_cast<ObjectID>(enemy)};
}

TEST_F(CommanderCombatTest, ClumpedArmiesSpreadOverRingsWhenSplashCarriesTheNearbyDamage)
{
    // 0: an army unit; 1: a splash gun of radius 40 and range 300; 2: a plain gun; 3: harmless.
    const HandTypes hand({{150.0f, 0.0f, 100.0f, 10.0f},
                          {300.0f, 40.0f, 500.0f, 50.0f},
                          {300.0f, 0.0f, 500.0f, 117.0f},
                          {0.0f, 0.0f, 100.0f, 0.0f}});
    const std::vector<Record> army{unit(7, 0, 1000.0f, 1000.0f), unit(8, 0, 1030.0f, 1000.0f),
                                   unit(9, 0, 1060.0f, 1000.0f)};
    const std::vector<Record> pair{army[0], army[1]};

    const std::vector<Record> splash{unit(20, 1, 1830.0f, 1000.0f)}; // 800 from the centre: 500 + its range
    // The army's centre is (1030, 1000). The spacing is 1.5 times the splash radius of 40; one
    // step further out the gun no longer counts.
    EXPECT_EQ(AICommanderPlayer::scatterSpacing(hand.table, army, splash, false), 60.0f);
    EXPECT_EQ(AICommanderPlayer::scatterSpacing(hand.table, army, {unit(20, 1, 1831.0f, 1000.0f)}, false), 0.0f);
    // Splash of 50 against 117 plain is below 30 %; 50 against 116 is not.
    EXPECT_EQ(AICommanderPlayer::scatterSpacing(hand.table, army, {splash[0], unit(21, 2, 1100.0f, 1000.0f)}, false),
              0.0f);
    // The share of splash in the nearby damage is 50 / 167, or 29.9 %, with the first table and 50
    // / 166, or 30.1 %, with this one.
    const HandTypes less(
        {{150.0f, 0.0f, 100.0f, 10.0f}, {300.0f, 40.0f, 500.0f, 50.0f}, {300.0f, 0.0f, 500.0f, 116.0f}});
    EXPECT_EQ(AICommanderPlayer::scatterSpacing(less.table, army, {splash[0], unit(21, 2, 1100.0f, 1000.0f)}, false),
              60.0f);
    // A superweapon about to fire: at least 150, even without splash.
    EXPECT_EQ(AICommanderPlayer::scatterSpacing(hand.table, army, {unit(22, 3, 1100.0f, 1000.0f)}, true), 150.0f);

    EXPECT_FALSE(AICommanderPlayer::isClumped(pair, 60.0f)) << "two units never scatter";
    // Neighbours are 30 apart, which is below 0.7 x 60 = 42.
    EXPECT_TRUE(AICommanderPlayer::isClumped(army, 60.0f));
    EXPECT_FALSE(AICommanderPlayer::isClumped(army, 42.0f)) << "30 apart is not below 0.7 x 42";

    // The places come back in the order of the units passed in. Ring 1 lies one spacing from the
    // centre at (1030, 1000), so its west slot is at 970 and its east slot at 1090.
    const std::vector<Coord3D> places = AICommanderPlayer::scatterPositions(army, 60.0f);
    ASSERT_EQ(places.size(), 3u);
    EXPECT_FLOAT_EQ(places[1].x, 1030.0f) << "the unit at the centre stays";
    EXPECT_FLOAT_EQ(places[1].y, 1000.0f);
    EXPECT_NEAR(places[0].x, 970.0f, 0.01f) << "ring 1, the slot at its bearing (west)";
    EXPECT_NEAR(places[0].y, 1000.0f, 0.01f);
    EXPECT_NEAR(places[2].x, 1090.0f, 0.01f) << "ring 1, east";
    EXPECT_NEAR(places[2].y, 1000.0f, 0.01f);

    // Two units preferring one slot: the lower id takes it, the other the next slot (f + 1).
    const std::vector<Record> crowd{unit(30, 0, 1000.0f, 1000.0f), unit(31, 0, 1000.0f, 1000.0f),
                                    unit(32, 0, 1030.0f, 1000.0f), unit(33, 0, 1030.0f, 1000.0f)};
    const std::vector<Coord3D> crowded = AICommanderPlayer::scatterPositions(crowd, 60.0f);
    // Centre (1015, 1000); all four 15 away: 30 goes to the centre, 31 to the west slot 3, 32 to
    // the east slot 0, 33 to slot 1 at 60 degrees.
    EXPECT_NEAR(crowded[0].x, 1015.0f, 0.01f);
    // With all four equally far from the centre the lower id goes first, so 30 takes the centre.
    // For 31 the west slot is still free, at 1015 - 60.
    EXPECT_NEAR(crowded[1].x, 955.0f, 0.01f);
    EXPECT_NEAR(crowded[2].x, 1075.0f, 0.01f);
    // At 60 degrees the slot is 60 x 0.5 = 30 to the east and about 52 up. The slots of ring 1 are
    // 60 degrees apart, which makes six of them.
    EXPECT_NEAR(crowded[3].x, 1015.0f + 30.0f, 0.01f);
    EXPECT_NEAR(crowded[3].y, 1000.0f + 60.0f * std::sin(3.14159265f / 3.0f), 0.01f);
}

TEST_F(CommanderCombatTest, UnitsKiteFromClearlyShorterRangedEnemiesThatAreNotFaster)
{
    // 0: range 300 (the unit); 1: range 200; 2: range 210; 3: range 200 but unable to hurt.
    const HandTypes hand({{300.0f, 0.0f, 100.0f, 10.0f},
                          {200.0f, 0.0f, 100.0f, 10.0f},
                          {210.0f, 0.0f, 100.0f, 10.0f},
                          {200.0f, 0.0f, 100.0f, 0.0f}});
    // The speed of 30 sets the limit for the enemies below: 1.1 x 30 = 33 may still be kited from,
    // 33.5 may not.
    const Record self = unit(1, 0, 1000.0f, 1000.0f, 100.0f, 30.0f);
    struct Case {
        Record enemy;
        bool kites;
        const char* what;
    };
    // Each refused case breaks one condition and keeps the others, so a failure points to the rule
    // concerned. The distance of 260 is the enemy's range of 200 plus 60.
    const Case cases[] = {
        {unit(2, 1, 1260.0f, 1000.0f, 100.0f, 33.0f), true, "range 200 within 260, 1.1 x as fast"},
        {unit(2, 1, 1261.0f, 1000.0f, 100.0f, 10.0f), false, "beyond 260"},
        {unit(2, 2, 1100.0f, 1000.0f, 100.0f, 10.0f), false, "range 210 is not below 0.7 x 300"},
        {unit(2, 1, 1100.0f, 1000.0f, 100.0f, 33.5f), false, "faster than 1.1 x its speed"},
        {unit(2, 3, 1100.0f, 1000.0f, 100.0f, 10.0f), false, "cannot hurt it"},
    };
    for (const Case& c : cases) {
        Coord3D to{};
        EXPECT_EQ(AICommanderPlayer::kiteDestination(hand.table, self, {c.enemy}, to), c.kites) << c.what;
        if (c.kites) {
            // 0.9 x 300 is 270. From the enemy at 1260 that gives x 990, so the unit backs off by
            // 10 on the line leading away from the enemy.
            EXPECT_NEAR(to.x, c.enemy.x - 270.0f, 0.01f) << "to 0.9 x its range from the enemy";
            EXPECT_NEAR(to.y, 1000.0f, 0.01f);
        }
    }
    // The nearer of two; on equal distance the lower id.
    Coord3D to{};
    // Both enemies are 200 away and the higher id is listed first, so taking the first of the list
    // would give the wrong answer. ASSERT, because the position is read next.
    ASSERT_TRUE(AICommanderPlayer::kiteDestination(hand.table, self,
                                                   {unit(9, 1, 1000.0f, 1200.0f), unit(5, 1, 1000.0f, 800.0f)}, to));
    EXPECT_NEAR(to.y, 800.0f + 270.0f, 0.01f);
}

TEST_F(CommanderCombatTest, FocusFireGoesToTheMostDangerousPerHealthWithJustEnoughUnits)
{
    // 0: own gunner (120 per second, range 300, 100 health); 1: an enemy of 400 health dealing 30;
    // 2: a harmless enemy.
    const HandTypes hand({{300.0f, 0.0f, 100.0f, 120.0f}, {100.0f, 0.0f, 400.0f, 30.0f}, {0.0f, 0.0f, 100.0f, 0.0f}});
    // The units are out of id order on purpose of the check: 13 is listed first and stands nearest
    // to enemy 42, yet 11 and 12 are expected to go, so the lower ids are taken first.
    const std::vector<Record> own{unit(13, 0, 1000.0f, 1000.0f, 50.0f), unit(11, 0, 1000.0f, 1010.0f, 50.0f),
                                  unit(12, 0, 1000.0f, 1020.0f, 50.0f)};
    // The danger per health is 30 / 400 for enemy 42 and 0 for the two harmless ones, of which 41
    // has less health left. Enemy 42 is listed last, so the order of the list cannot explain the
    // result.
    const std::vector<Record> enemies{unit(40, 2, 1200.0f, 1000.0f, 100.0f), unit(41, 2, 1200.0f, 1000.0f, 50.0f),
                                      unit(42, 1, 1300.0f, 1000.0f, 400.0f)};
    using Pair = AICommanderPlayer::CombatAssignment;
    // The 400-health enemy needs 100 per second: two half-health gunners (60 each) go, the third
    // takes the weaker harmless enemy; the other harmless one gets none.
    EXPECT_EQ(AICommanderPlayer::assignCombatTargets(hand.table, own, enemies, 100.0f, 4.0f),
              (std::vector<Pair>{assigned(11, 42), assigned(12, 42), assigned(13, 41)}));
    // Reach is the range + 100: 400 from the enemy is in, 400.1 is not.
    EXPECT_EQ(
        AICommanderPlayer::assignCombatTargets(hand.table, own, {unit(42, 1, 1400.0f, 1020.0f, 400.0f)}, 100.0f, 4.0f),
        (std::vector<Pair>{assigned(12, 42)}));
    // Unit 12 is level with the enemy and 401 away, and the other two are a little further, so all
    // are out of reach.
    EXPECT_TRUE(
        AICommanderPlayer::assignCombatTargets(hand.table, own, {unit(42, 1, 1401.0f, 1020.0f, 400.0f)}, 100.0f, 4.0f)
            .empty());
}

TEST_F(CommanderCombatTest, AnEnemySuperweaponAboutToFireScattersTheArmyUnlessCombatIsOff)
{
    std::vector<Object*> army{place("Rifle", computer(), 1000.0f, 1000.0f),
                              place("Rifle", computer(), 1030.0f, 1000.0f),
                              place("Rifle", computer(), 1060.0f, 1000.0f)};
    Object* launcher = place("Launcher", enemy(), 1500.0f, 1500.0f);
    TestSpecialPower* power = nullptr;
    // The test power is found among the launcher's modules by its type, so the loop does not
    // depend on their order.
    for (BehaviorModule* module : launcher->getModules())
        if (auto* found = dynamic_cast<TestSpecialPower*>(module))
            power = found;
    // Fatal, since every case below writes to the power through this pointer.
    ASSERT_NE(power, nullptr);
    std::vector<ObjectID> ids;
    for (Object* member : army)
        ids.push_back(member->getID());

    struct Case {
        uint32_t off;
        uint32_t readyFrame; // the step runs at frame 1,000
        bool scatters;
    };
    // The first power is ready at once, so the switched-off combat step alone keeps the army
    // still. The others show the limit: 450 frames ahead scatters, 451 does not.
    const Case cases[] = {{0x80, 1000, false}, {0, 1451, false}, {0, 1450, true}};
    for (const Case& c : cases) {
        log.global.aiFeaturesOff = c.off;
        power->readyFrame = c.readyFrame;
        FightingCommander& fighting = remake(2, 0);
        fighting.attackWith(ids, 2);
        // Drops the orders received so far, so that the lists below hold what the combat step
        // gives.
        for (Object* member : army)
            ai(member).commands.clear();
        harness.logic.setFrame(1000);
        fighting.updateCombat();
        const std::vector<std::string> lines = linesStarting("KIGEFECHT ");
        if (!c.scatters) {
            EXPECT_TRUE(lines.empty()) << c.readyFrame;
            EXPECT_TRUE(ai(army[0]).commands.empty()) << c.readyFrame;
            continue;
        }
        // The whole list is compared: one line for the scattering, with the spacing of 150 for a
        // superweapon, and one that sums up the step.
        EXPECT_EQ(lines, (std::vector<std::string>{
                             "KIGEFECHT 1000 spieler 2 verteilen einheiten 3 abstand 150 superwaffe 1",
                             "KIGEFECHT 1000 spieler 2 lage fokus 0 abstand 0 verteilt 3 eigene 3 feinde 1"}));
        ASSERT_EQ(ai(army[2]).commands.size(), 1u);
        EXPECT_EQ(ai(army[2]).commands[0].command, AICMD_MOVE_TO_POSITION);
        EXPECT_EQ(ai(army[2]).commands[0].source, CMD_FROM_AI);
        // The centre is at x 1030 and the spacing 150, so the eastern unit goes to 1180.
        EXPECT_NEAR(ai(army[2]).commands[0].position.x, 1180.0f, 0.01f);
        // The next step comes 15 frames later; no second scattering within 300 frames.
        harness.logic.setFrame(1014);
        fighting.updateCombat();
        harness.logic.setFrame(1015);
        fighting.updateCombat();
        // Still the one order from frame 1,000, neither repeated nor replaced by the two later
        // calls.
        EXPECT_EQ(ai(army[2]).commands.size(), 1u);
    }
}

} // namespace

namespace {

using namespace Tests;

// Asks the commander for superweapon targets and guards directly, with one power owned by the
// fixture that outlives the calls using its address.
class CommanderSuperweaponTest : public ::testing::Test, public CommanderFightFixture {
protected:
    CommanderSuperweaponTest()
    {
        // The name turns up in the expected log lines, so the two must be changed together.
        m_power.definition().name = AsciiString("PowerStrike");
        m_power.definition().type = 0;
    }
    // Asks for a target against the enemy player and passes on the answer. A result of true does
    // not yet mean fire: while waiting the position is zero.
    bool target(Coord3D& at, float radius = 100.0f)
    {
        return commander().computeSuperweaponTarget(&m_power, &at, enemy().getPlayerIndex(), radius);
    }
    SpecialPowerTemplate m_power;
};

TEST_F(CommanderSuperweaponTest, ASmallClusterWaitsThenFiresAtTheBestClusterAndTiesGoToTheLowerId)
{
    // The three objects are within 10 of each other and the radius is 100, so a strike on either
    // Armour hits the same units and both sums are 800. The own Guard between them counts against
    // the strike.
    Object* first = place("Armour", enemy(), 3000.0f, 3000.0f);
    place("Armour", enemy(), 3010.0f, 3000.0f);
    place("Guard", computer(), 3005.0f, 3000.0f);
    harness.logic.setFrame(500);
    // Starts away from zero, so that the zeros below must have been written by the call.
    Coord3D at{1.0f, 1.0f, 1.0f};
    ASSERT_TRUE(target(at));
    EXPECT_EQ(at.x, 0.0f) << "waiting answers the zero position";
    EXPECT_EQ(at.y, 0.0f);
    EXPECT_EQ(linesStarting("KISUPERWAFFE "),
              (std::vector<std::string>{"KISUPERWAFFE 500 spieler 2 macht PowerStrike warten wert 800"}));
    // The wait began at frame 500 and lasts 2,700 frames, so 3,199 still waits and 3,200 fires at
    // the same small cluster.
    harness.logic.setFrame(3199);
    ASSERT_TRUE(target(at));
    EXPECT_EQ(at.x, 0.0f);
    EXPECT_TRUE(linesStarting("KISUPERWAFFE ").empty()) << "the wait is written once";
    harness.logic.setFrame(3200);
    ASSERT_TRUE(target(at));
    EXPECT_EQ(at.x, 3000.0f) << "equal sums: the lower id";
    EXPECT_EQ(linesStarting("KISUPERWAFFE "),
              (std::vector<std::string>{"KISUPERWAFFE 3200 spieler 2 macht PowerStrike gegner 3 ziel_id " +
                                        std::to_string(first->getID()) + " wert 800 radius 100"}));
    // Firing clears the start of the wait, so a later small cluster begins a new one.
    EXPECT_EQ(commander().superweaponWaitFrame(), 0u);
}

TEST_F(CommanderSuperweaponTest, AnAttackFiresAtOnceAndOwnClustersNeverWin)
{
    place("Guard", computer(), 1000.0f, 1000.0f);
    place("Guard", computer(), 1010.0f, 1000.0f);
    Object* lone = place("Rifle", enemy(), 2000.0f, 2000.0f);
    place("Guard", computer(), 2100.0f, 2000.0f); // outside the radius of 40 (the least)
    // No units are needed, the attack stage is enough: a target worth 500, less than the 800 that
    // had to wait above, is fired at without delay.
    commander().attackWith({}, 2);
    harness.logic.setFrame(700);
    Coord3D at{};
    // The radius of 10 is raised to the least of 40, which the log line shows. The Guard 100 away
    // stays outside and does not lower the sum.
    ASSERT_TRUE(target(at, 10.0f));
    EXPECT_EQ(at.x, 2000.0f);
    EXPECT_EQ(linesStarting("KISUPERWAFFE "),
              (std::vector<std::string>{"KISUPERWAFFE 700 spieler 2 macht PowerStrike gegner 3 ziel_id " +
                                        std::to_string(lone->getID()) + " wert 500 radius 40"}));

    // Beside two own guards the lone rifle's sum is negative: no cluster wins, the skirmish
    // opponent's search answers and no line is written.
    lone->setPosition({1005.0f, 1010.0f, 0.0f});
    // The result is not checked, because the answer now comes from the other search. The missing
    // line is what shows that no cluster was chosen.
    target(at, 100.0f);
    EXPECT_TRUE(linesStarting("KISUPERWAFFE ").empty());
}

TEST_F(CommanderSuperweaponTest, GuardsAreListedUpToTheirValueAndOnlyFarIdleOnesMove)
{
    commander().placeBase({1000.0f, 1000.0f, 0.0f}, 300.0f);
    place("Launcher", computer(), 1000.0f, 1000.0f);
    // Each Gunner is worth 700. Two give 1,400, short of the guard value of 1,500, so the third is
    // taken as well and the sum ends at 2,100.
    Object* near = place("Gunner", computer(), 1150.0f, 1000.0f);    // 150 away
    Object* far = place("Gunner", computer(), 1000.0f, 1400.0f);     // 400 away
    Object* further = place("Gunner", computer(), 1500.0f, 1000.0f); // reaches the guard value of 1,500
    Object* spare = place("Gunner", computer(), 1600.0f, 1000.0f);   // not needed any more
    harness.logic.setFrame(100);

    commander().guardSuperweapon(); // no superweapon limit in this game
    EXPECT_TRUE(commander().getSuperweaponGuards().empty());
    EXPECT_TRUE(linesStarting("KISUPERWACHE ").empty());

    harness.logic.setSuperweaponLimit(1);
    commander().guardSuperweapon();
    // Compared in order: the guards are listed from the nearest outwards, which is why the one at
    // 600 is left over.
    EXPECT_EQ(commander().getSuperweaponGuards(),
              (std::vector<ObjectID>{near->getID(), far->getID(), further->getID()}));
    EXPECT_TRUE(ai(near).commands.empty()) << "within 200: listed, not moved";
    ASSERT_EQ(ai(far).commands.size(), 1u);
    EXPECT_EQ(ai(far).commands[0].command, AICMD_ATTACK_MOVE_TO_POSITION);
    EXPECT_EQ(
        linesStarting("KISUPERWACHE "),
        (std::vector<std::string>{"KISUPERWACHE 100 spieler 2 superwaffe Launcher wachen 3 geschickt 2 wert 2100"}));

    // Without units near the base: one line with 0 guards, then none.
    EXPECT_TRUE(ai(spare).commands.empty());
    // Sends the units far from the base so that none qualifies as a guard, which has to empty the
    // list kept from the call before.
    for (Object* unit : {near, far, further, spare})
        unit->setPosition({3500.0f, 3500.0f, 0.0f});
    commander().guardSuperweapon();
    EXPECT_EQ(linesStarting("KISUPERWACHE "),
              (std::vector<std::string>{"KISUPERWACHE 100 spieler 2 superwaffe Launcher wachen 0 geschickt 0 wert 0"}));
    // The state is the same as in the call before, so the line about missing guards must not be
    // repeated.
    commander().guardSuperweapon();
    EXPECT_TRUE(linesStarting("KISUPERWACHE ").empty());
}

} // namespace
