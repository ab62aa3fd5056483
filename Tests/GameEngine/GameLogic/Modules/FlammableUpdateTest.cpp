// Flammable objects: flame damage against the limit with its expiry, the fire's end (burnt out or
// ready again), self damage, the flammable filter on the real module, and fire spreading to the
// nearest flammable neighbour within range.

#include "GameEngine/GameLogic/Object/Update/FlammableUpdate.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ThrownErrorCode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tests::DamageTestHarness;

// Returns the text for a Tree with a flammable module and a Rock without one, so Rock can stand
// for an object that cannot burn. Both arguments are pasted in as they are, so pass whole field
// lines that end in a newline.
std::string treeDefinition(const std::string& flammable, const std::string& spread = "")
{
    std::string text = "Object Tree\n  KindOf = SHRUBBERY\n"
                       "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1000\n    InitialHealth = 1000\n  End\n"
                       "  Behavior = FlammableUpdate ModuleTag_Flammable\n" +
                       flammable + "  End\n";
    // An empty spread leaves FireSpreadUpdate out altogether, so those trees have no module that
    // passes the fire on.
    if (!spread.empty())
        text += "  Behavior = FireSpreadUpdate ModuleTag_Spread\n" + spread + "  End\n";
    return text + "End\nObject Rock\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n  End\nEnd\n";
}

struct FireWorld {
    explicit FireWorld(const std::string& flammable, const std::string& spread = "")
    {
        // The module kinds come first because the text loaded next names them.
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(treeDefinition(flammable, spread));
        tree = harness.place("Tree", -1, {});
        fire = DamageTestHarness::module<FlammableUpdate>(tree);
    }
    // Sends one hit through the object's normal damage path, so the flammable module sees it as it
    // would in play. The type can be changed to try damage other than flame.
    static void burn(Object* object, float amount, int32_t type = DAMAGE_FLAME)
    {
        DamageInfo damage;
        damage.in.damageType = type;
        damage.in.deathType = DEATH_NORMAL;
        damage.in.amount = amount;
        object->attemptDamage(damage);
    }
    void run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            harness.runFrame();
    }
    DamageTestHarness harness;
    Object* tree = nullptr;
    FlammableUpdate* fire = nullptr;
};

TEST(FlammableUpdateTest, FlameDamageAddsUpAgainstTheLimitUntilItExpires)
{
    struct Case {
        const char* name;
        int gap;
        int32_t secondType;
        bool ignites;
    };
    // The fields set just AflameDuration, so the limit and the expiry are the module's defaults.
    // Two hits of 10 light the tree if the second comes within 60 frames; at 61 the first no
    // longer counts.
    const Case cases[] = {
        {"60 frames apart", 60, DAMAGE_FLAME, true},
        {"61 frames apart", 61, DAMAGE_FLAME, false},
        {"a particle beam counts", 5, DAMAGE_PARTICLE_BEAM, true},
        {"an explosion does not", 5, DAMAGE_EXPLOSION, false},
    };
    for (const Case& c : cases) {
        // 10000 ms are 300 frames at 30 per second. A tree lit by the first hit alone would still
        // be aflame at the check, so the two cases that expect no fire also show that 10 is below
        // the limit.
        FireWorld world("    AflameDuration = 10000\n");
        ASSERT_NE(world.fire, nullptr);
        // In the first frames of a game too: the quiet time counts from the last flame damage.
        FireWorld::burn(world.tree, 10.0f);
        world.run(c.gap);
        FireWorld::burn(world.tree, 10.0f, c.secondType);
        EXPECT_EQ(world.tree->testStatus(OBJECT_STATUS_AFLAME), c.ignites) << c.name;
        EXPECT_EQ(world.fire->getFlammabilityStatus(), c.ignites ? FLAMMABILITY_AFLAME : FLAMMABILITY_NORMAL) << c.name;
    }
}

TEST(FlammableUpdateTest, AFireBurnsOutForGoodOnlyOnceTheObjectIsBurned)
{
    struct Case {
        const char* name;
        const char* fields;
        int frames;
        FlammabilityStatusType after;
        bool burned;
    };
    // Each run goes past the deciding frame. Case one burns the object at frame 30 and ends at 60,
    // so 61 frames are run. In case two the fire is out at 30, long before the 90 frames of its
    // BurnedDelay. In case three a duration of 0 still burns after 300 frames, and the BurnedDelay
    // of 0 has not marked the object burned.
    const Case cases[] = {
        {"burned while aflame", "    BurnedDelay = 1000\n    AflameDuration = 2000\n", 61, FLAMMABILITY_BURNED, true},
        {"out before it burned", "    BurnedDelay = 3000\n    AflameDuration = 1000\n", 31, FLAMMABILITY_NORMAL, false},
        {"a duration of 0 never ends", "    BurnedDelay = 0\n    AflameDuration = 0\n", 300, FLAMMABILITY_AFLAME,
         false},
    };
    for (const Case& c : cases) {
        FireWorld world(c.fields);
        // Lights the tree directly, so the damage limit plays no part here.
        world.fire->tryToIgnite();
        world.run(c.frames);
        EXPECT_EQ(world.fire->getFlammabilityStatus(), c.after) << c.name;
        EXPECT_EQ(world.tree->testStatus(OBJECT_STATUS_BURNED), c.burned) << c.name;
        EXPECT_EQ(world.tree->testStatus(OBJECT_STATUS_AFLAME), c.after == FLAMMABILITY_AFLAME) << c.name;
        // Only a fire that went out without burning the object may start again.
        world.fire->tryToIgnite();
        // Both ways of starting a fire are tried, the direct call and flame damage. A burned
        // object must refuse both, while the endless fire passes because it is still aflame.
        FireWorld::burn(world.tree, 100.0f);
        EXPECT_EQ(world.tree->testStatus(OBJECT_STATUS_AFLAME), c.after != FLAMMABILITY_BURNED) << c.name;
    }
}

TEST(FlammableUpdateTest, AnAflameObjectDamagesItselfWithFireAtItsInterval)
{
    // 500 ms are 15 frames and 3000 ms are 90, so the fire lasts well beyond the 46 frames that
    // are run.
    FireWorld world("    AflameDuration = 3000\n    AflameDamageDelay = 500\n    AflameDamageAmount = 5\n");
    world.fire->tryToIgnite();
    // Read after the ignition, so the difference is the periodic damage alone: 3 times 5 makes 15.
    const float start = world.tree->getBodyModule()->getHealth();
    world.run(46); // damage at 15, 30 and 45 frames after ignition
    EXPECT_EQ(world.tree->getBodyModule()->getHealth(), start - 15.0f);
    const DamageInfo* last = world.tree->getBodyModule()->getLastDamageInfo();
    EXPECT_EQ(last->in.damageType, DAMAGE_FLAME);
    EXPECT_EQ(last->in.deathType, DEATH_BURNED);
    // The burning object is named as the source of its own damage.
    EXPECT_EQ(last->in.sourceID, world.tree->getID());
}

TEST(FlammableUpdateTest, TheFlammableFilterAsksTheRealModule)
{
    // The object burns after 3 frames and the fire ends after 30, so the 40 frames below go past
    // both.
    FireWorld world("    BurnedDelay = 100\n    AflameDuration = 1000\n");
    Object* rock = world.harness.place("Rock", -1, {50.0f, 0.0f, 0.0f});
    const PartitionFilterFlammable filter;
    EXPECT_TRUE(filter.allow(*world.tree));
    EXPECT_FALSE(filter.allow(*rock)) << "no flammable module";
    world.fire->tryToIgnite();
    EXPECT_FALSE(filter.allow(*world.tree)) << "aflame";
    world.run(40);
    // An aflame tree is refused too, so the state has to be certain before the next check can
    // speak for burned objects.
    ASSERT_EQ(world.fire->getFlammabilityStatus(), FLAMMABILITY_BURNED);
    EXPECT_FALSE(filter.allow(*world.tree)) << "burned";
}

TEST(FlammableUpdateTest, FireSpreadsToTheNearestFlammableNeighbourWithinRange)
{
    // Equal minimum and maximum delays leave nothing to chance: a try comes after 3 frames, within
    // the 5 that are run.
    FireWorld world("    AflameDuration = 100000\n", "    MinSpreadDelay = 100\n    MaxSpreadDelay = 100\n"
                                                     "    SpreadTryRange = 50\n");
    // The rock is the closest at 10 but cannot burn, so the tree at 30 has to be picked within the
    // range of 50. The other tree is 80 from the first and about 85 from the second, so the second
    // cannot light it either.
    Object* rock = world.harness.place("Rock", -1, {10.0f, 0.0f, 0.0f});
    Object* near = world.harness.place("Tree", -1, {30.0f, 0.0f, 0.0f});
    Object* far = world.harness.place("Tree", -1, {0.0f, 80.0f, 0.0f});
    world.fire->tryToIgnite();
    world.run(5);
    EXPECT_TRUE(near->testStatus(OBJECT_STATUS_AFLAME)) << "the nearest flammable object in range";
    EXPECT_FALSE(rock->testStatus(OBJECT_STATUS_AFLAME));
    EXPECT_FALSE(far->testStatus(OBJECT_STATUS_AFLAME)) << "out of range of the first tree";
}

TEST(DamageModuleSaveTest, FlammableAndFireSpreadUpdatesResumeAndRefuseABadStatus)
{
    Tests::ModuleBenchCase bench;
    // In frames the tree is burned after 9, the fire ends after 18 and damage comes every 3. The
    // 30 frames after the split therefore take in the end of the fire.
    bench.definitions = treeDefinition("    BurnedDelay = 300\n    AflameDuration = 600\n    AflameDamageDelay = 100\n"
                                       "    AflameDamageAmount = 3\n",
                                       "    MinSpreadDelay = 100\n    MaxSpreadDelay = 300\n    SpreadTryRange = 40\n");
    bench.typeName = "Tree";
    bench.setup = [](DamageTestHarness& harness, Object& tree) {
        // A neighbour at 20, inside the range of 40, gives the spread module something to light.
        harness.place("Tree", -1, {20.0f, 0.0f, 0.0f});
        DamageTestHarness::module<FlammableUpdate>(&tree)->tryToIgnite();
    };
    bench.framesAfter = 30;
    for (const char* tag : {"ModuleTag_Flammable", "ModuleTag_Spread"}) {
        bench.moduleTag = tag;
        Tests::checkSaveRoundTrip(bench);
    }
    bench.moduleTag = "ModuleTag_Flammable";
    std::vector<uint8_t> bad = Tests::runModuleBench(bench).savedAtSplit;
    // Six fields of 4 bytes make 24. Counting from the end keeps the offset independent of
    // whatever is written before them.
    const size_t status = bad.size() - 24; // status, three frames, damage left, last frame
    // Proves that the offset really hits the status before the byte is changed.
    ASSERT_EQ(bad[status], FLAMMABILITY_AFLAME);
    bad[status] = 3;
    FireWorld world("");
    EXPECT_EQ(Tests::thrownXferStatus([&] { Tests::loadBytes(*world.fire, bad); }), XFER_STATUS_BAD_VALUE);
}

} // namespace
