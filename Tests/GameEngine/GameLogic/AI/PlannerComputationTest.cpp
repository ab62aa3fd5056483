// The planner's computation: the type table from the weapon and armour definitions, the battle
// forecasts, the counts and armies of a plan, the counter ranking, the target choices and the input
// checksum.

#include "GameEngine/GameLogic/AI/AIPlanner.h"
#include "Tests/GameEngine/GameLogic/AI/PlannerFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Tests;

TEST(PlannerComputationTest, TheTypeTableRatesEachWeaponByItsDefinition)
{
    PlannerWorld w;
    EXPECT_EQ(w.table.armourCount, 3);
    struct Case {
        const char* attacker;
        int32_t column; // -1: no armour; else the armour of the named type
        const char* armourOf;
        int32_t targetClass;
        float perSecond;
    };
    const Case cases[] = {
        {"Rifleman", -1, nullptr, 0, 10.0f}, // 10 every 30 frames
        {"Rifleman", 0, "Tank", 0, 2.5f},    // plate takes a quarter of small arms
        {"Rifleman", 0, "Depot", 0, 5.0f},   // concrete takes half
        {"Rifleman", -1, nullptr, 1, 0.0f},  // ground weapon only
        {"Tank", -1, nullptr, 0, 40.0f},     // three shots of 60 per 90 + 3 x 15 frames
        {"Bomber", -1, nullptr, 0, 5.0f},    // a tenth of a blast at its own position
        {"Bomber", 0, "Rifleman", 0, 2.5f},  // flesh takes half an explosion
        {"Bomber", -1, nullptr, 1, 0.0f},    // the subdual weapon adds nothing
        {"Bunker", -1, nullptr, 0, 100.0f / 90.0f * 30.0f},
        {"Bunker", -1, nullptr, 1, 20.0f}, // the anti-air gun
        {"Bunker", 0, "Depot", 1, 10.0f},
        {"Depot", -1, nullptr, 0, 0.0f},
    };
    for (const Case& c : cases) {
        const int32_t column = c.column < 0 ? 0 : w.column(c.armourOf);
        EXPECT_NEAR(w.element(c.attacker, column, c.targetClass), c.perSecond, 1e-4f)
            << c.attacker << " against " << (c.armourOf != nullptr ? c.armourOf : "no armour") << " class "
            << c.targetClass;
    }
    EXPECT_FLOAT_EQ(w.record("Bunker").maxRange, 397.5f);
    EXPECT_FLOAT_EQ(w.record("Bunker").maxDamageRadius, 40.0f);
    EXPECT_FLOAT_EQ(w.record("Bomber").maxRange, 17.5f); // not the subdual weapon's 897.5
    EXPECT_FLOAT_EQ(w.record("Tank").maxHealth, 400.0f);
    EXPECT_FLOAT_EQ(w.record("Tank").cost, 800.0f);
    EXPECT_TRUE(w.record("Bomber").isAircraft);
    EXPECT_EQ(w.record("Bomber").armourIndex, -1);
    EXPECT_TRUE(w.record("Depot").isStructure);
    EXPECT_FALSE(w.table.isArmed(w.type("Depot")));
    EXPECT_TRUE(isSuperweaponTemplate(w.harness.thing("Launcher")));
    EXPECT_FALSE(isSuperweaponTemplate(w.harness.thing("Depot")));
}

TEST(PlannerComputationTest, HarmlessWeaponsAddNothing)
{
    PlannerWorld w;
    w.harness.loadDefinitions(
        "Weapon Medic\n  PrimaryDamage = 30\n  DamageType = HEALING\n  AttackRange = 100\nEnd\n"
        "Weapon Hacker\n  PrimaryDamage = 30\n  DamageType = HACK\n  AttackRange = 100\nEnd\n"
        "Weapon Dud\n  PrimaryDamage = 0\n  AttackRange = 100\nEnd\n"
        "Weapon Stunner\n  PrimaryDamage = 30\n  DamageType = SUBDUAL_BUILDING\n  AttackRange = 100\nEnd\n" +
        plannerType("Healer", "INFANTRY", 100, 100, nullptr, "Medic") +
        plannerType("Hack", "INFANTRY", 100, 100, nullptr, "Hacker") +
        plannerType("Duds", "INFANTRY", 100, 100, nullptr, "Dud") +
        plannerType("Stun", "INFANTRY", 100, 100, nullptr, "Stunner") +
        "Object ScudStormSilo\n  KindOf = STRUCTURE\nEnd\n");
    buildTypeTable(w.harness.things->firstTemplate(), w.table, w.indexById, w.templates);
    for (const char* name : {"Healer", "Hack", "Duds", "Stun"}) {
        EXPECT_FALSE(w.table.isArmed(w.type(name))) << name;
        EXPECT_EQ(w.record(name).maxRange, 0.0f) << name;
    }
    EXPECT_TRUE(isSuperweaponTemplate(w.harness.thing("ScudStormSilo"))); // by its name
}

TEST(PlannerComputationTest, BattleForecasts)
{
    PlannerWorld w;
    struct Case {
        const char* name;
        PlannerArmy first;
        PlannerArmy second;
        int32_t winner;
        float restFirst;
        float restSecond;
        float ratio;
    };
    const Case cases[] = {
        {"nobody can hurt the other", w.army({{"Depot", 1000.0f}}), w.army({{"Launcher", 1000.0f}}), -1, 1.0f, 1.0f,
         0.0f},
        {"equal attrition", w.army({{"Rifleman", 100.0f}}), w.army({{"Militia", 100.0f}}), -1, 0.0f, 0.0f, 1.0f},
        {"one-sided damage", w.army({{"Rifleman", 100.0f}}), w.army({{"Depot", 1000.0f}}), 0, 1.0f, 0.0f, 1000000.0f},
        {"four times the attrition", w.army({{"Rifleman", 200.0f}}), w.army({{"Rifleman", 100.0f}}), 0, 0.8660254f,
         0.0f, 4.0f},
        {"a quarter of the attrition", w.army({{"Rifleman", 100.0f}}), w.army({{"Rifleman", 200.0f}}), 1, 0.0f,
         0.8660254f, 0.25f},
        {"no first army", {}, w.army({{"Rifleman", 100.0f}}), 1, 0.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const BattleForecast forecast = predictBattle(w.table, c.first, c.second);
        EXPECT_EQ(forecast.winner, c.winner) << c.name;
        EXPECT_NEAR(forecast.restFirst, c.restFirst, 1e-5f) << c.name;
        EXPECT_NEAR(forecast.restSecond, c.restSecond, 1e-5f) << c.name;
        EXPECT_NEAR(forecast.ratio, c.ratio, 1e-4f) << c.name;
    }

    // The fight at a target and its success factor.
    const TargetFight open = forecastAtTarget(w.table, w.army({{"Rifleman", 100.0f}}), {});
    EXPECT_EQ(open.winner, 0);
    EXPECT_FLOAT_EQ(open.ratio, 1000000.0f);
    EXPECT_FLOAT_EQ(open.success, 1.5f);
    const TargetFight won = forecastAtTarget(w.table, w.army({{"Rifleman", 200.0f}}), w.army({{"Rifleman", 100.0f}}));
    EXPECT_EQ(won.winner, 0);
    EXPECT_NEAR(won.success, 1.366025f, 1e-5f);
    const TargetFight lost = forecastAtTarget(w.table, w.army({{"Rifleman", 100.0f}}), w.army({{"Rifleman", 200.0f}}));
    EXPECT_EQ(lost.winner, 1);
    EXPECT_LE(lost.success, 0.1f);
    EXPECT_NEAR(lost.success, 0.025f, 1e-6f);
}

TEST(PlannerComputationTest, CountsArmiesAndTheFocusEnemy)
{
    PlannerWorld w;
    PlannerInputs block = PlannerWorld::inputs({
        w.object(1, "Rifleman", PLANNER_OWN, 1, 1000, 1000),
        w.object(2, "Depot", PLANNER_OWN, 1, 900, 900),
        w.object(3, "Rifleman", PLANNER_OWN, 1, 1000, 1100, PLANNER_FLAG_WORKER),
        w.object(4, "Rifleman", PLANNER_ALLY, 4, 1200, 1000),
        w.object(5, "Depot", PLANNER_ALLY, 4, 1300, 1000),
        w.object(6, "Tank", PLANNER_ENEMY, 2, 5000, 5000),
        w.object(7, "Depot", PLANNER_ENEMY, 2, 6000, 6000),
        w.object(8, "Bunker", PLANNER_ENEMY, 2, 6100, 6000),
        w.object(9, "Tank", PLANNER_ENEMY, 3, 2000, 6000),
        w.object(10, nullptr, PLANNER_OTHER, -1, 3000, 3000, PLANNER_FLAG_SUPPLY_SOURCE),
    });
    block.attackSquad = {1};
    PlannerResult plan = computePlan(block, w.table);
    EXPECT_EQ(plan.inputFrame, 300u);
    EXPECT_EQ(plan.ownUnitCount, 1);
    EXPECT_EQ(plan.ownUnitValue, 100);
    EXPECT_EQ(plan.ownStructureCount, 1);
    EXPECT_EQ(plan.allyUnitValue, 100);
    EXPECT_EQ(plan.enemyUnitCount, 2);
    EXPECT_EQ(plan.enemyUnitValue, 1600);
    EXPECT_EQ(plan.enemyStructureCount, 2);
    EXPECT_EQ(plan.supplySourceCount, 1);
    EXPECT_EQ(plan.enemyHealth, 400 + 400 + 800); // both tanks and the bunker; the unarmed depot is no defence

    block.focusEnemy = 3;
    plan = computePlan(block, w.table);
    EXPECT_EQ(plan.enemyHealth, 400);
    EXPECT_EQ(plan.enemyUnitCount, 2);  // counts cover every enemy
    EXPECT_EQ(plan.attackChoiceId, 0u); // player 3 has no structure

    // An unarmed enemy structure stays a target.
    block = PlannerWorld::inputs(
        {w.object(1, "Rifleman", PLANNER_OWN, 1, 1000, 1000), w.object(7, "Depot", PLANNER_ENEMY, 2, 2000, 1000)});
    block.attackSquad = {1};
    plan = computePlan(block, w.table);
    EXPECT_EQ(plan.enemyStructureCount, 1);
    EXPECT_EQ(plan.enemyHealth, 0);
    EXPECT_EQ(plan.attackChoiceId, 7u);
    EXPECT_EQ(plan.attackChoiceX, 2000);
    EXPECT_EQ(plan.attackChoiceWinner, 0);
    EXPECT_TRUE(plan.counterScores.empty()); // no enemy army and no armed structure
}

TEST(PlannerComputationTest, CounterScoresRankCandidatesAgainstTheEnemy)
{
    PlannerWorld w;
    PlannerInputs block = PlannerWorld::inputs({w.object(6, "Tank", PLANNER_ENEMY, 2, 5000, 5000)});
    block.candidates = {{w.type("Militia"), 100}, {w.type("Rifleman"), 100}, {w.type("Tank"), 400},
                        {w.type("Bomber"), 600},  {w.type("Depot"), 500},    {-1, 100}};
    const PlannerResult plan = computePlan(block, w.table);
    // Bomber: the tank cannot hit it (600 s) and it deals 5 per second: sqrt(600 x 5 / 400) / 600.
    // Tank: 400 / 40 s and 40 / 400 per second: sqrt(10 x 0.1) / 800, at half the price. Rifleman
    // and Militia: sqrt(100 / 40 x 2.5 / 400) / 100, tied, the lower type first. The depot cannot
    // hurt a tank; no type scores nothing.
    ASSERT_EQ(plan.counterScores.size(), 4u);
    EXPECT_EQ(plan.counterScores[0].typeIndex, w.type("Bomber"));
    EXPECT_NEAR(plan.counterScores[0].score, 0.0045644f, 1e-6f);
    EXPECT_EQ(plan.counterScores[1].typeIndex, w.type("Tank"));
    EXPECT_NEAR(plan.counterScores[1].score, 0.0025f, 1e-6f);
    const int32_t lower = std::min(w.type("Rifleman"), w.type("Militia"));
    EXPECT_EQ(plan.counterScores[2].typeIndex, lower);
    EXPECT_EQ(plan.counterScores[3].typeIndex, w.type("Rifleman") + w.type("Militia") - lower);
    EXPECT_NEAR(plan.counterScores[2].score, 0.00125f, 1e-6f);
    EXPECT_EQ(plan.counterScores[2].score, plan.counterScores[3].score);

    // The price replaces the nominal cost only when it is above 0.
    block.candidates = {{w.type("Tank"), 0}};
    EXPECT_NEAR(computePlan(block, w.table).counterScores.at(0).score, 0.00125f, 1e-6f);
    block.candidates = {{w.type("Tank"), 800}};
    EXPECT_NEAR(computePlan(block, w.table).counterScores.at(0).score, 0.00125f, 1e-6f);
}

TEST(PlannerComputationTest, TargetChoices)
{
    PlannerWorld w;
    const PlannerResult defaults;

    // Without a squad the threat grid is still measured; the raid fields stay at their defaults.
    PlannerInputs block = PlannerWorld::inputs({w.object(8, "Bunker", PLANNER_ENEMY, 2, 6000, 6000)});
    PlannerResult plan = computePlan(block, w.table);
    EXPECT_NEAR(plan.threatMax, 100.0f / 90.0f * 30.0f, 1e-3f);
    EXPECT_EQ(plan.attackChoiceId, 0u);
    EXPECT_EQ(plan.attackChoiceWinner, -1);
    EXPECT_EQ(plan.attackPlaceWinner, -1);
    EXPECT_EQ(plan.raidChoiceId, defaults.raidChoiceId);
    EXPECT_EQ(plan.raidChoiceWinner, defaults.raidChoiceWinner);
    EXPECT_EQ(plan.raidPlaceWinner, defaults.raidPlaceWinner);
    EXPECT_EQ(plan.raidLocalEnemyHealth, defaults.raidLocalEnemyHealth);

    struct Case {
        const char* name;
        const char* westType;
        uint32_t westFlags;
        uint32_t chosen;
    };
    // Two structures 1,000 west (id 9, listed first) and east (id 5) of the squad, no threat.
    const Case cases[] = {
        {"equal scores choose the lower id", "Depot", 0, 5},
        {"a superweapon counts three times its cost", "Launcher", PLANNER_FLAG_SUPERWEAPON, 9},
    };
    for (const Case& c : cases) {
        block = PlannerWorld::inputs({w.object(1, "Rifleman", PLANNER_OWN, 1, 4000, 4000),
                                      w.object(9, c.westType, PLANNER_ENEMY, 2, 3000, 4000, c.westFlags),
                                      w.object(5, "Depot", PLANNER_ENEMY, 2, 5000, 4000)});
        block.attackSquad = {1};
        EXPECT_EQ(computePlan(block, w.table).attackChoiceId, c.chosen) << c.name;
    }

    // A member without a planner type moves the centre but adds nothing to the squad: the enemy
    // 600 east of the centre (1,100 from the rifleman) is the local force, fought one against one.
    block = PlannerWorld::inputs({w.object(1, "Rifleman", PLANNER_OWN, 1, 1000, 1000),
                                  w.object(2, nullptr, PLANNER_OWN, 1, 2000, 1000),
                                  w.object(6, "Rifleman", PLANNER_ENEMY, 2, 2100, 1000)});
    block.attackSquad = {2, 1};
    plan = computePlan(block, w.table);
    EXPECT_EQ(plan.attackLocalEnemyHealth, 100);
    EXPECT_EQ(plan.attackPlaceWinner, -1); // equal attrition
    EXPECT_FLOAT_EQ(plan.attackPlaceRatio, 1.0f);

    // The raid looks only at the economy; the attack at structures.
    block = PlannerWorld::inputs({w.object(1, "Tank", PLANNER_OWN, 1, 1000, 1000),
                                  w.object(6, "Depot", PLANNER_ENEMY, 2, 1500, 1000),
                                  w.object(7, "Depot", PLANNER_ENEMY, 2, 3000, 1000, PLANNER_FLAG_ECONOMIC),
                                  w.object(8, "Rifleman", PLANNER_ENEMY, 2, 3500, 1000, PLANNER_FLAG_WORKER)});
    block.attackSquad = {1};
    block.raidSquad = {1};
    plan = computePlan(block, w.table);
    EXPECT_EQ(plan.attackChoiceId, 6u);
    EXPECT_EQ(plan.raidChoiceId, 7u);
    EXPECT_EQ(plan.raidChoiceX, 3000);
    EXPECT_EQ(plan.raidChoiceWinner, 0);
}

TEST(PlannerComputationTest, TheChecksumFoldsTheListedWords)
{
    PlannerInputs block;
    block.frame = 300;
    block.playerIndex = 1;
    block.money = 5000;
    block.focusEnemy = -1;
    block.extentX = 8000;
    block.extentY = 8000;
    block.attackSquad = {11};
    block.candidates = {{2, 150}};
    block.objects = {{11, 1, 0, 0x82, 100, 1000, 2000, 1000, 0}, {12, 2, 2, 0x1, 500, 3000, 2500, 500, 4}};
    // 32-bit FNV-1a over the words, least significant byte first, worked out apart from the engine.
    EXPECT_EQ(plannerInputChecksum(block), 0xF7B21BBFu);
    block.objects[1].healthPermille = 499;
    EXPECT_NE(plannerInputChecksum(block), 0xF7B21BBFu);
}

TEST(PlannerComputationTest, AnObjectFromTheBaseTemplateMapsToTheOverridesType)
{
    PlannerWorld w;
    w.harness.players.setRelation(1, 2, ENEMIES);
    Object* before = w.harness.place("Rifleman", 1, {0, 0, 0});
    w.harness.loadDefinitions("Object Rifleman\n  BuildCost = 150\nEnd\n", INI_LOAD_OVERRIDE);
    Object* after = w.harness.place("Rifleman", 1, {20, 0, 0});
    AIPlanner planner;
    planner.bindToPlayer(w.harness.players.player(1), 0);
    planner.gatherInputs(w.harness.players.player(1), 10);
    ASSERT_EQ(planner.inputs().objects.size(), 2u);
    const int32_t type = planner.typeIndexOf(after->resolvedTemplate());
    EXPECT_GE(type, 0);
    EXPECT_EQ(planner.typeIndexOf(before->getTemplate()), type);
    for (const PlannerObjectRecord& record : planner.inputs().objects) {
        EXPECT_EQ(record.typeIndex, type);
        EXPECT_EQ(record.buildCost, 150);
    }
    EXPECT_FLOAT_EQ(planner.typeTable().typeRecords[static_cast<std::size_t>(type)].cost, 150.0f);
}

} // namespace
