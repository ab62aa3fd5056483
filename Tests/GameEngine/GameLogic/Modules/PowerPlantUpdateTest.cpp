// The power plant's rods: extension, a repeated extension, retraction during the extension, and the
// save.

#include "GameEngine/GameLogic/Object/Update/PowerPlantUpdate.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

namespace {

using Tests::DamageTestHarness;

const int UPGRADING = ModelConditionFlags::bitOf("POWER_PLANT_UPGRADING");
const int UPGRADED = ModelConditionFlags::bitOf("POWER_PLANT_UPGRADED");

// The first test expects this 1000 extend time to be over after 31 frames, so the frame counts in
// the other tests depend on it.
const char* const PLANT = "Object Plant\n  KindOf = STRUCTURE FS_POWER\n"
                          "  Behavior = PowerPlantUpdate ModuleTag_Rods\n    RodsExtendTime = 1000\n  End\nEnd\n";

struct PlantWorld {
    PlantWorld()
    {
        // Runs before the definitions load, since PLANT names a module kind that has to be known
        // by then.
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(PLANT);
        plant = harness.place("Plant", 0, {});
        rods = DamageTestHarness::module<PowerPlantUpdate>(plant);
    }
    void run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            harness.runFrame();
    }
    bool has(int condition) const { return plant->getModelConditionFlags().test(condition); }
    DamageTestHarness harness;
    // Both pointers are borrowed from the harness; this struct never deletes them.
    Object* plant = nullptr;
    PowerPlantUpdate* rods = nullptr;
};

TEST(PowerPlantUpdateTest, ASecondExtensionChangesNothing)
{
    PlantWorld world;
    ASSERT_EQ(world.plant->findModuleByNameKey(world.rods->getModuleNameKey())->getPowerPlantUpdate(), world.rods);
    world.rods->extendRods(true);
    EXPECT_TRUE(world.has(UPGRADING));
    // Taken before any frame runs, so a restarted extension would show up as a later wake frame.
    const uint32_t wake = world.rods->getWakeFrame();
    world.run(10);
    world.rods->extendRods(true); // does not restart the extension
    EXPECT_EQ(world.rods->getWakeFrame(), wake);
    // 10 + 21 = 31 frames since the first call, but only 21 since the second.
    world.run(21);
    EXPECT_FALSE(world.has(UPGRADING));
    EXPECT_TRUE(world.has(UPGRADED));
    // With the rods already out, another call must not bring back the upgrading state.
    world.rods->extendRods(true);
    EXPECT_FALSE(world.has(UPGRADING));
}

TEST(PowerPlantUpdateTest, RetractingDuringTheExtensionClearsBothAndTheWake)
{
    PlantWorld world;
    world.rods->extendRods(true);
    world.run(5);
    world.rods->extendRods(false);
    EXPECT_FALSE(world.has(UPGRADING));
    EXPECT_FALSE(world.has(UPGRADED));
    EXPECT_FALSE(world.rods->areRodsExtended());
    // 5 + 40 = 45 frames, well past the 31 that complete an extension, so a wake left pending
    // would set UPGRADED here.
    world.run(40);
    EXPECT_FALSE(world.has(UPGRADED));
}

TEST(PowerPlantUpdateTest, ContinuesIdenticallyAfterALoad)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = PLANT;
    bench.typeName = "Plant";
    bench.moduleTag = "ModuleTag_Rods";
    bench.setup = [](DamageTestHarness&, Object& plant) {
        DamageTestHarness::module<PowerPlantUpdate>(&plant)->extendRods(true);
    };
    // The save falls at frame 10, in mid-extension; 30 more frames reach 40, so the completion
    // happens after the load.
    bench.framesBefore = 10;
    bench.framesAfter = 30;
    Tests::checkSaveRoundTrip(bench);
}

} // namespace
