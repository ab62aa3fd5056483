// PropagandaTowerBehavior: the aura's heal, its sole claim across two towers, the bonus conditions
// and their removal, and the save of the tracked list.

#include "GameEngine/GameLogic/Object/Behavior/PropagandaTowerBehavior.h"
#include "GameEngine/Common/INI/WeaponBonusSet.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tests::DamageTestHarness;

// The player who owns the towers and the fighters they should help; the enemy fighter belongs to
// player 2.
constexpr int32_t TOWER_SIDE = 1;

// Towers pulsing every 100 ms (3 frames) over 50 units; fighters of 300 health with a rifle.
const char* const TOWER_TYPES =
    "Weapon Rifle\n  PrimaryDamage = 5\n  AttackRange = 100\n  DamageType = SMALL_ARMS\nEnd\n"
    "Object Tower\n  KindOf = STRUCTURE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 500\n"
    "    InitialHealth = 500\n  End\n  Behavior = PropagandaTowerBehavior ModuleTag_Tower\n    Radius = 50\n"
    "    DelayBetweenUpdates = 100\n  End\nEnd\n"
    "Object Fighter\n  KindOf = INFANTRY SCORE\n  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Rifle\n  End\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 300\n    InitialHealth = 100\n  End\nEnd\n";

// Holds just the types. Each test places its own towers and fighters, since their number, owner
// and distance are what it is about.
struct TowerWorld {
    TowerWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(TOWER_TYPES);
    }
    void run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            harness.runFrame();
    }
    static float health(const Object* object) { return object->getBodyModule()->getHealth(); }
    // This condition shows that an object is under an aura, separately from its health, so the
    // tests can tell the bonus from the heal.
    static bool enthusiastic(const Object* object)
    {
        return object->testWeaponBonusCondition(WEAPONBONUSCONDITION_ENTHUSIASTIC);
    }
    DamageTestHarness harness;
};

TEST(PropagandaTowerBehaviorTest, OnePercentASecondHealsATenthAFrameAndTwoTowersHealOnce)
{
    TowerWorld world;
    world.harness.place("Tower", TOWER_SIDE, {});
    world.harness.place("Tower", TOWER_SIDE, {20.0f, 0.0f, 0.0f});
    // At 10 units along x the fighter is 10 from both towers and well inside their radius of 50;
    // the other, at 200, is 180 from the nearer tower.
    Object* fighter = world.harness.place("Fighter", TOWER_SIDE, {10.0f, 0.0f, 0.0f});
    Object* outside = world.harness.place("Fighter", TOWER_SIDE, {200.0f, 0.0f, 0.0f});
    // Five frames go past the first 3-frame pulse, so the fighter is already being healed when its
    // starting health is read.
    world.run(5);
    ASSERT_TRUE(TowerWorld::enthusiastic(fighter));
    const float before = TowerWorld::health(fighter);
    world.run(10);
    // One percent of 300 health is 3 a second, or 0.1 in each of 30 frames, so ten frames give
    // 1.0. If both towers healed, the gain would be 2.0. The tolerance covers the rounding of
    // repeated float additions.
    EXPECT_NEAR(TowerWorld::health(fighter) - before, 1.0f, 1e-3f) << "0.1 a frame, from one tower only";
    EXPECT_EQ(TowerWorld::health(outside), 100.0f);
    EXPECT_FALSE(TowerWorld::enthusiastic(outside));
}

TEST(PropagandaTowerBehaviorTest, SellingOrDisablingTakesTheBonusAtOnceBeingHeldDoesNot)
{
    // The function changes the tower, and keeps says whether the fighter should still have the
    // bonus one frame later.
    struct Case {
        const char* name;
        std::function<void(Object&)> act;
        bool keeps;
    };
    const Case cases[] = {
        {"held", [](Object& tower) { tower.setDisabled(DISABLED_HELD); }, true},
        {"EMP", [](Object& tower) { tower.setDisabled(DISABLED_EMP); }, false},
        {"sold", [](Object& tower) { tower.setStatus(objectStatusBit(OBJECT_STATUS_SOLD)); }, false},
    };
    for (const Case& test : cases) {
        TowerWorld world;
        Object* tower = world.harness.place("Tower", TOWER_SIDE, {});
        Object* fighter = world.harness.place("Fighter", TOWER_SIDE, {10.0f, 0.0f, 0.0f});
        world.run(5);
        ASSERT_TRUE(TowerWorld::enthusiastic(fighter)) << test.name;
        test.act(*tower);
        // One frame is shorter than the 3 between pulses, so the bonus must go as a result of the
        // change itself.
        world.run(1);
        EXPECT_EQ(TowerWorld::enthusiastic(fighter), test.keeps) << test.name;
    }
}

TEST(PropagandaTowerBehaviorTest, ObjectsThatLeaveLoseTheBonusAtTheNextPulse)
{
    TowerWorld world;
    world.harness.place("Tower", TOWER_SIDE, {});
    Object* fighter = world.harness.place("Fighter", TOWER_SIDE, {10.0f, 0.0f, 0.0f});
    // Inside the radius at 12 units, so only its owner keeps it from getting the bonus.
    Object* enemy = world.harness.place("Fighter", 2, {12.0f, 0.0f, 0.0f});
    world.run(5);
    ASSERT_TRUE(TowerWorld::enthusiastic(fighter));
    EXPECT_FALSE(TowerWorld::enthusiastic(enemy));
    fighter->setPosition(DamageTestHarness::at({300.0f, 0.0f, 0.0f}));
    // Four frames contain at least one pulse of the 3-frame cycle, whatever point of it the move
    // fell on. The bonus may last until then, unlike when the tower itself is disabled.
    world.run(4);
    EXPECT_FALSE(TowerWorld::enthusiastic(fighter));
}

TEST(PropagandaTowerBehaviorTest, TheTrackedListSavesInItsOrder)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = TOWER_TYPES;
    bench.typeName = "Tower";
    bench.moduleTag = "ModuleTag_Tower";
    bench.setup = [](DamageTestHarness& harness, Object& tower) {
        tower.setPosition(DamageTestHarness::at({}));
        // The fighters stand 5, 10 and 15 units along x from the tower, all within its radius of
        // 50.
        for (int index = 0; index < 3; ++index)
            harness.place("Fighter", 0, {5.0f + 5.0f * static_cast<float>(index), 0.0f, 0.0f});
    };
    // A 16-bit count of 3 and three ids close the block.
    const std::vector<uint8_t> saved = Tests::runModuleBench(bench).savedAtSplit;
    // Two bytes of count and three ids of four bytes make 14, the least that the index 13 below
    // needs.
    ASSERT_GE(saved.size(), 2u + 3u * 4u);
    // Counted from the end, the ids take bytes 0 to 11, so 12 is the high byte of the count and 13
    // the low one, stored low byte first. The shift binds tighter than the or, so bytes 3 and 0
    // give 3 | 0 << 8 = 3.
    EXPECT_EQ(saved.rbegin()[13] | saved.rbegin()[12] << 8, 3) << "three fighters tracked";
    // The count is checked first because a round trip would also succeed with an empty list, which
    // has no order to keep.
    Tests::checkSaveRoundTrip(bench);
}

} // namespace
