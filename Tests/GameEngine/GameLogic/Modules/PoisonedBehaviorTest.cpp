// PoisonedBehavior's lingering ticks and TechBuildingBehavior's capture look, on real bodies.

#include "GameEngine/GameLogic/Object/Behavior/PoisonedBehavior.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tests::DamageTestHarness;

// Poison ticks of 10 every 500 ms (15 frames) for 3000 ms (90 frames).
const char* const POISON_TYPES =
    "Object Trooper\n  KindOf = INFANTRY\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 200\n"
    "    InitialHealth = 200\n  End\n  Behavior = PoisonedBehavior ModuleTag_Poison\n    PoisonDamageInterval = 500\n"
    "    PoisonDuration = 3000\n  End\nEnd\n"
    "Object Derrick\n  KindOf = STRUCTURE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n"
    "    InitialHealth = 100\n  End\n  Behavior = TechBuildingBehavior ModuleTag_Tech\n  End\nEnd\n";

// Test world with one Trooper of player 1 at 200 health. hit() sends damage through the same
// attemptDamage path as any attacker, and tickFrames() then steps the harness clock and reports
// when health dropped.
struct PoisonWorld {
    PoisonWorld()
    {
        // The module kinds are registered before load(), because the definitions name
        // PoisonedBehavior and TechBuildingBehavior and those names must resolve while the types
        // are read.
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(POISON_TYPES);
        trooper = harness.place("Trooper", 1, {});
    }
    PoisonedBehavior* poison() const { return DamageTestHarness::module<PoisonedBehavior>(trooper); }
    float health() const { return trooper->getBodyModule()->getHealth(); }
    void hit(float amount, int32_t type = DAMAGE_POISON, int32_t deathType = DEATH_POISONED)
    {
        DamageInfo damage;
        damage.in.damageType = type;
        damage.in.deathType = deathType;
        damage.in.amount = amount;
        trooper->attemptDamage(damage);
    }
    // The frames after the hit on which the trooper lost health, over `frames` frames.
    std::vector<uint32_t> tickFrames(uint32_t hitFrame, int frames)
    {
        // Health is compared around each runFrame(), and the frame number is read before the call,
        // so a loss is filed under the frame that ran. With a hit on frame 1, a loss while frame
        // 16 runs is recorded as 15.
        std::vector<uint32_t> ticks;
        for (int frame = 0; frame < frames; ++frame) {
            const float before = health();
            const uint32_t running = harness.frame();
            harness.runFrame();
            if (health() < before)
                ticks.push_back(running - hitFrame);
        }
        return ticks;
    }
    DamageTestHarness harness;
    Object* trooper = nullptr;
};

TEST(PoisonedBehaviorTest, APoisonHitTicksSixTimesThenWearsOff)
{
    PoisonWorld world;
    world.harness.runFrame();
    const uint32_t hitFrame = world.harness.frame();
    world.hit(10.0f);
    ASSERT_EQ(world.health(), 190.0f);
    // 90 frames of poison at one tick per 15 frames gives six ticks, the one on the last frame
    // included. Watching 120 frames would also reveal a seventh at 105.
    EXPECT_EQ(world.tickFrames(hitFrame, 120), (std::vector<uint32_t>{15, 30, 45, 60, 75, 90}));
    // 200 less the hit's own 10 and six ticks of 10 leaves 130.
    EXPECT_EQ(world.health(), 130.0f);
    EXPECT_FALSE(world.poison()->isPoisoned());
    const DamageInfo* last = world.trooper->getBodyModule()->getLastDamageInfo();
    ASSERT_NE(last, nullptr);
    // The tick's damage type differs from the hit's, and the poison look travels separately in
    // damageFXType. A tick is therefore not itself a DAMAGE_POISON hit.
    EXPECT_EQ(last->in.damageType, DAMAGE_UNRESISTABLE);
    EXPECT_EQ(last->in.damageFXType, DAMAGE_POISON) << "a tick shows as poison";

    world.hit(10.0f, DAMAGE_EXPLOSION);
    EXPECT_FALSE(world.poison()->isPoisoned()) << "only poison lingers";
}

TEST(PoisonedBehaviorTest, ASecondHitRestartsTheDurationWithoutDelayingTheDueTick)
{
    PoisonWorld world;
    const uint32_t hitFrame = world.harness.frame();
    world.hit(10.0f);
    for (int frame = 0; frame < 10; ++frame)
        world.harness.runFrame();
    world.hit(20.0f);
    // The second hit lands 10 frames after the first. It moves the end of the poison from frame 90
    // to frame 100 but leaves the tick due at 15 in place; the tick after 90 would fall at 105,
    // past the end.
    EXPECT_EQ(world.poison()->getNextTickFrame(), hitFrame + 15);
    // Ticks of the second hit's 20 until 90 frames after it (frame 100).
    EXPECT_EQ(world.tickFrames(hitFrame, 130), (std::vector<uint32_t>{15, 30, 45, 60, 75, 90}));
    // Every tick uses the second hit's 20, even the one already due when it landed: 200 - 10 - 20
    // - 120 = 50.
    EXPECT_EQ(world.health(), 200.0f - 10.0f - 20.0f - 6 * 20.0f);
}

TEST(PoisonedBehaviorTest, HealingEndsThePoisonAndATickKillsWithTheHitsDeathType)
{
    PoisonWorld world;
    world.hit(10.0f);
    world.trooper->attemptHealing(5.0f, nullptr);
    EXPECT_FALSE(world.poison()->isPoisoned());
    const float healed = world.health();
    // Forty frames span the ticks that would have come 15 and 30 frames after the hit, so
    // unchanged health shows that healing cancelled them.
    for (int frame = 0; frame < 40; ++frame)
        world.harness.runFrame();
    EXPECT_EQ(world.health(), healed);

    // The hit of 100 leaves the trooper alive, and its first tick, 15 frames later, deals another
    // 100 and kills. The death type checked below is therefore the one the tick carried over from
    // the hit.
    world.hit(100.0f, DAMAGE_POISON, DEATH_POISONED_BETA);
    for (int frame = 0; frame < 20; ++frame)
        world.harness.runFrame();
    EXPECT_TRUE(world.trooper->isEffectivelyDead());
    EXPECT_EQ(world.trooper->getBodyModule()->getLastDamageInfo()->in.deathType, DEATH_POISONED_BETA);
}

TEST(PoisonedBehaviorTest, TechBuildingsShowCapturedWhileASideOwnsThemAndTurnNeutralWhenDestroyed)
{
    PoisonWorld world;
    // Player 0 stands for the neutral side here: a derrick it owns does not look captured, and a
    // destroyed derrick goes back to it.
    world.harness.players.player(0).playable = false;
    static const int captured = ModelConditionFlags::bitOf("CAPTURED");
    Object* derrick = world.harness.place("Derrick", 0, {50.0f, 0.0f, 0.0f});
    world.harness.runFrame();
    EXPECT_FALSE(derrick->getModelConditionFlags().test(captured));

    derrick->setTeam(&world.harness.players.player(1).team);
    // Changing the team does not touch the look by itself; the flag appears once frames have run.
    // Destruction further down clears it at once, with no frame in between.
    EXPECT_FALSE(derrick->getModelConditionFlags().test(captured));
    world.harness.runFrame();
    world.harness.runFrame();
    EXPECT_TRUE(derrick->getModelConditionFlags().test(captured));

    derrick->kill();
    EXPECT_FALSE(derrick->getModelConditionFlags().test(captured));
    EXPECT_EQ(derrick->getControllingPlayer(), &world.harness.players.player(0));
}

TEST(PoisonedBehaviorTest, SavesRoundTripOnTheBench)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = POISON_TYPES;
    bench.typeName = "Trooper";
    bench.moduleTag = "ModuleTag_Poison";
    // The split at 20 frames falls between the ticks at 15 and 30, so the next tick and the
    // remaining duration have to survive the save for the 40 frames afterwards to match.
    bench.framesBefore = 20;
    bench.framesAfter = 40;
    bench.setup = [](DamageTestHarness&, Object& trooper) {
        DamageInfo damage;
        damage.in.damageType = DAMAGE_POISON;
        damage.in.deathType = DEATH_EXPLODED;
        damage.in.amount = 10.0f;
        trooper.attemptDamage(damage);
    };
    Tests::checkSaveRoundTrip(bench);

    Tests::ModuleBenchCase derrick;
    derrick.definitions = POISON_TYPES;
    derrick.typeName = "Derrick";
    derrick.moduleTag = "ModuleTag_Tech";
    Tests::checkSaveRoundTrip(derrick);
}

} // namespace
