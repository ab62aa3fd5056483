// The warehouse crippling: the dock closes while the warehouse is really damaged and reopens when it
// is healed or reduced to rubble; hits postpone the self-repair, which stops at full health.

#include "GameEngine/GameLogic/Object/Behavior/SupplyWarehouseCripplingBehavior.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/DockUpdate/SupplyWarehouseDockUpdate.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

namespace {

using Tests::DamageTestHarness;

// SelfHealSupression 1000 ms (30 frames), a step of 10 every 3 frames.
const char* const WAREHOUSE =
    "Object Depot\n  KindOf = STRUCTURE SUPPLY_SOURCE\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
    "  Behavior = SupplyWarehouseDockUpdate ModuleTag_Dock\n    NumberApproachPositions = 2\n  End\n"
    "  Behavior = SupplyWarehouseCripplingBehavior ModuleTag_Crippling\n"
    "    SelfHealSupression = 1000\n    SelfHealDelay = 100\n    SelfHealAmount = 10\n  End\n"
    "End\n";

// A single depot with direct pointers to its dock and its crippling module, so that a test can
// hurt the object through its body and watch both modules react. The pointers belong to objects
// inside the harness and are valid only as long as it is.
struct CripplingWorld {
    CripplingWorld()
    {
        // Registering the kinds has to come before loading the definitions, which name the
        // modules, and the depot can be placed only once its type is known.
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(WAREHOUSE);
        depot = harness.place("Depot", 0, {});
        dock = DamageTestHarness::module<SupplyWarehouseDockUpdate>(depot);
        crippling = DamageTestHarness::module<SupplyWarehouseCripplingBehavior>(depot);
    }
    void hit(float amount)
    {
        // The depot has no armor in its definition, so the tests count on each hit taking its full
        // amount from the 100 health.
        DamageInfo damage;
        damage.in.damageType = DAMAGE_EXPLOSION;
        damage.in.amount = amount;
        depot->attemptDamage(damage);
    }
    void run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            harness.runFrame();
    }
    float health() const { return depot->getBodyModule()->getHealth(); }
    DamageTestHarness harness;
    Object* depot = nullptr;
    SupplyWarehouseDockUpdate* dock = nullptr;
    SupplyWarehouseCripplingBehavior* crippling = nullptr;
};

TEST(SupplyWarehouseCripplingTest, ReallyDamagedCripplesTheDockAndLeavingThatStateReopensIt)
{
    struct Case {
        const char* name;
        float healAfter; // 0: a second hit to rubble instead
    };
    // Each case gets a new world, since the first ends with a healed depot and the second with
    // rubble.
    for (const Case& test : {Case{"healed", 50.0f}, Case{"rubble", 0.0f}}) {
        CripplingWorld world;
        // 100 - 50 leaves 50, which is damaged but not yet really damaged.
        world.hit(50.0f);
        EXPECT_FALSE(world.dock->isDockCrippled()) << "damaged is not enough";
        // 50 - 42 leaves 8, low enough for BODY_REALLYDAMAGED. The state is asserted first,
        // because the dock check means nothing without it.
        world.hit(42.0f);
        ASSERT_EQ(world.depot->getBodyModule()->getDamageState(), BODY_REALLYDAMAGED);
        EXPECT_TRUE(world.dock->isDockCrippled()) << test.name;
        // Healing by 50 lifts the depot from 8 to 58, while the other case takes 100 from the
        // remaining 8 and ends at rubble. The dock must open again both ways.
        if (test.healAfter > 0.0f)
            world.depot->attemptHealing(test.healAfter, nullptr);
        else
            world.hit(100.0f);
        EXPECT_FALSE(world.dock->isDockCrippled()) << test.name;
    }
}

TEST(SupplyWarehouseCripplingTest, HitsPostponeTheSelfRepairWhichStopsAtFullHealth)
{
    CripplingWorld world;
    world.run(2);
    world.hit(25.0f);
    const uint32_t firstEnd = world.crippling->getHealingSuppressedUntil();
    // 1000 ms are 30 logic frames, counted from the frame of the hit.
    EXPECT_EQ(firstEnd, world.harness.frame() + 30u);
    // Only 20 of the 30 quiet frames pass before the next hit, so the first period is still
    // running when it is replaced. The end must move 20 frames on, not add up to 60.
    world.run(20);
    world.hit(10.0f);
    EXPECT_EQ(world.crippling->getHealingSuppressedUntil(), world.harness.frame() + 30u)
        << "the second hit postpones it";
    // 29 frames stop one short of the new end. Health is still 100 - 25 - 10 = 65.
    world.run(29);
    EXPECT_FLOAT_EQ(world.health(), 65.0f) << "no repair before the quiet time is over";
    // Two more frames cross the end and leave time for one step of 10, as the next is due three
    // frames later.
    world.run(2);
    EXPECT_FLOAT_EQ(world.health(), 75.0f);
    // Three more steps, three frames apart, would give 85, 95 and 105. The last is cut off at the
    // maximum of 100.
    world.run(3 * 3);
    EXPECT_FLOAT_EQ(world.health(), 100.0f);
    EXPECT_GE(world.crippling->getWakeFrameDelay(), 1000) << "asleep once at full health";
}

TEST(SupplyWarehouseCripplingTest, ContinuesIdenticallyAfterALoad)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = WAREHOUSE;
    bench.typeName = "Depot";
    bench.moduleTag = "ModuleTag_Crippling";
    bench.setup = [](DamageTestHarness&, Object& depot) {
        DamageInfo damage;
        damage.in.damageType = DAMAGE_EXPLOSION;
        // 95 damage leaves 5 health, so the module under test starts out crippled, with its quiet
        // time running.
        damage.in.amount = 95.0f;
        depot.attemptDamage(damage);
    };
    // The save falls at 35 frames, after the 30 quiet ones, when the repair is under way. By frame
    // 55 at most nine steps of 10 fit in, 95 health at best, so the depot is still being repaired
    // through the whole comparison.
    bench.framesBefore = 35;
    bench.framesAfter = 20;
    Tests::checkSaveRoundTrip(bench);
}

} // namespace
