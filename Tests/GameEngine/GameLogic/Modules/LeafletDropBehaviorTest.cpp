// Leaflet drops: the delayed first drop and the repeats, the drop on death, who is disabled, and
// the save.

#include "GameEngine/GameLogic/Object/Behavior/LeafletDropBehavior.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tests::DamageTestHarness;

// Defined ahead of the types below, which read it while they are built: strings at namespace scope
// in one source file are constructed in the order they are written.
const std::string LEAFLET_BODY =
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n";

const std::string LEAFLET_TYPES =
    "Object Drop\n  KindOf = IMMOBILE\n" + LEAFLET_BODY +
    "  Behavior = LeafletDropBehavior ModuleTag_Leaflets\n    Delay = 3000\n    DisabledDuration = 1000\n"
    "    AffectRadius = 100\n  End\nEnd\n"
    "Object Rifleman\n  KindOf = INFANTRY\n" +
    LEAFLET_BODY +
    "End\n"
    "Object Jeep\n  KindOf = VEHICLE\n" +
    LEAFLET_BODY +
    "End\n"
    "Object Depot\n  KindOf = STRUCTURE\n" +
    LEAFLET_BODY + "End\n";

// Player 0 owns the drop at the origin, and players 0 and 1 are enemies both ways. The module
// pointer is taken from the placed object, so the definitions must be loaded and the drop placed
// first.
struct LeafletWorld {
    LeafletWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.players.setRelation(0, 1, ENEMIES);
        harness.players.setRelation(1, 0, ENEMIES);
        harness.loadDefinitions(LEAFLET_TYPES);
        drop = harness.place("Drop", 0, {});
        leaflets = DamageTestHarness::module<LeafletDropBehavior>(drop);
    }
    // Stops with the given frame current but its update still to run; one more runFrame() carries
    // it out. A frame already reached runs nothing.
    void runTo(uint32_t frame)
    {
        while (harness.logic.getFrame() < frame)
            harness.runFrame();
    }
    static bool disabled(const Object* object) { return object->isDisabledByType(DISABLED_EMP); }
    static uint32_t disabledUntil(const Object* object) { return object->getDisabledUntil(DISABLED_EMP); }

    DamageTestHarness harness;
    Object* drop = nullptr;
    LeafletDropBehavior* leaflets = nullptr;
};

TEST(LeafletDropBehaviorTest, DropsFromItsDelayAtEveryUpdateAndRenewsTheDisabledPeriod)
{
    LeafletWorld world;
    Object* rifleman = world.harness.place("Rifleman", 1, {30.0f, 0.0f, 0.0f});
    Object* jeep = world.harness.place("Jeep", 1, {-30.0f, 0.0f, 0.0f});
    Object* depot = world.harness.place("Depot", 1, {0.0f, 30.0f, 0.0f});
    Object* own = world.harness.place("Jeep", 0, {0.0f, -30.0f, 0.0f});
    Object* far = world.harness.place("Jeep", 1, {300.0f, 0.0f, 0.0f});
    const uint32_t dropFrame = world.leaflets->getDropFrame();
    // 3000 ms at 30 frames a second is 90 frames, counted from the drop's creation.
    ASSERT_EQ(dropFrame, world.harness.logic.getFrame() + 90);
    world.runTo(dropFrame);
    EXPECT_FALSE(LeafletWorld::disabled(rifleman)) << "not before the drop frame";
    world.harness.runFrame();
    EXPECT_TRUE(LeafletWorld::disabled(rifleman)) << "the update of the drop frame drops";
    EXPECT_TRUE(LeafletWorld::disabled(jeep));
    // The depot and the player's own jeep stand 30 from the drop, well inside the radius of 100,
    // so only kind and owner spare them. The far jeep is an enemy vehicle, spared by its distance
    // of 300.
    EXPECT_FALSE(LeafletWorld::disabled(depot));
    EXPECT_FALSE(LeafletWorld::disabled(own));
    EXPECT_FALSE(LeafletWorld::disabled(far));
    const uint32_t first = LeafletWorld::disabledUntil(rifleman);
    world.harness.runFrame();
    // One frame later the end moves by exactly one: the period is neither added to what remains
    // nor left alone while the unit is still disabled.
    EXPECT_EQ(LeafletWorld::disabledUntil(rifleman), first + 1) << "each drop sets the period anew";
}

TEST(LeafletDropBehaviorTest, DeathDropsAgain)
{
    LeafletWorld world;
    Object* rifleman = world.harness.place("Rifleman", 1, {30.0f, 0.0f, 0.0f});
    // Frame 10 is far short of the 90-frame delay, so the timed drop can't be what disables the
    // rifleman. No frame runs after the kill: the drop happens within that call.
    world.runTo(10);
    world.drop->kill();
    EXPECT_TRUE(LeafletWorld::disabled(rifleman)) << "a death before the drop frame drops";
}

TEST(LeafletDropBehaviorTest, ContinuesIdenticallyAfterALoad)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = LEAFLET_TYPES;
    bench.typeName = "Drop";
    bench.moduleTag = "ModuleTag_Leaflets";
    bench.setup = [](DamageTestHarness& harness, Object&) {
        harness.players.setRelation(0, 1, ENEMIES);
        harness.place("Rifleman", 1, {30.0f, 0.0f, 0.0f});
    };
    // The save falls within the delay, with about 70 frames left. The 90 frames that follow
    // therefore cover the rest of the wait, the first drop and some repeats.
    bench.framesBefore = 20;
    bench.framesAfter = 90;
    Tests::checkSaveRoundTrip(bench);
}

} // namespace
