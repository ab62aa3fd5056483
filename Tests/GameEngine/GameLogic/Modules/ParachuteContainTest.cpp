// The parachute: when it opens, what a shot-down rider suffers, landings in water, the empty
// parachute, what a rider does after landing, riders destroyed on the way in, and its save.

#include "GameEngine/GameLogic/Object/Contain/ParachuteContain.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using Tests::DamageTestHarness;

// Trooper has 90 health so that a 50% fall leaves exactly 45, and ParachuteOpenDist = 50 is behind
// the heights 100 and 250 in the opening test. The save test loads the same text.
const std::string PARACHUTE_TYPES =
    "Object Trooper\n  KindOf = INFANTRY\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 90\n    InitialHealth = 90\n  End\n"
    "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
    "Object Chute\n  KindOf = PARACHUTE\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 50\n    InitialHealth = 50\n  End\n"
    "  Behavior = ParachuteContain ModuleTag_Contain\n    ParachuteOpenDist = 50\n    PitchRateMax = 60\n"
    "    RollRateMax = 30\n  End\nEnd\n";

// Holds a single parachute drop; tests that compare cases build a new world for each, so nothing
// carries over. `chute` and `parachute` stay null until drop() has run, so land() may only follow
// it.
struct ParachuteWorld {
    ParachuteWorld()
    {
        // The module kinds go in before the definitions are loaded, because the text names modules
        // by kind.
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(PARACHUTE_TYPES);
    }
    // A trooper of player 0 hanging under a parachute released at `height`.
    Object* drop(float height)
    {
        chute = harness.place("Chute", 0, {0.0f, 0.0f, height});
        Object* trooper = harness.place("Trooper", 0, {0.0f, 0.0f, height});
        // EXPECT and not ASSERT, since a fatal gtest assertion cannot stand in a function that
        // returns a value.
        EXPECT_TRUE(chute->getContain()->isValidContainerFor(trooper, true));
        chute->getContain()->addToContain(trooper);
        parachute = dynamic_cast<ParachuteContain*>(chute->getContain());
        harness.runFrame(); // a new module first updates in the frame after
        return trooper;
    }
    // Stands in for touchdown: a collision with no other object, at the parachute's own position.
    void land() { parachute->onCollide(nullptr, chute->getPosition(), nullptr); }

    DamageTestHarness harness;
    Object* chute = nullptr;
    ParachuteContain* parachute = nullptr;
};

TEST(ParachuteContainTest, TheParachuteOpensOnceItHasFallenItsOpenDistanceBelowTheRaisedStart)
{
    struct Case {
        float height;
        float openedAt; // the height at which it first shows open
    };
    // From 30 the start is raised to 100, so the parachute already counts as having fallen 70,
    // more than 50, and opens without being moved. From 300 the start stays at 300 and it opens at
    // 250, after five steps of 10.
    for (const Case& drop : {Case{30.0f, 30.0f}, Case{300.0f, 250.0f}}) {
        ParachuteWorld world;
        Object* trooper = world.drop(drop.height);
        EXPECT_FALSE(world.chute->getContain()->isValidContainerFor(world.harness.place("Trooper", 0, {}), true))
            << "one rider only";
        world.harness.runFrame();
        EXPECT_FLOAT_EQ(world.parachute->getStartHeight(), drop.height < 100.0f ? 100.0f : drop.height)
            << "at least twice the open distance above the ground";
        float z = drop.height;
        // The height limit ends the loop if the parachute never opens; z is then 0 and the
        // comparison below fails instead of the test hanging.
        while (!world.parachute->isOpened() && z > 0.0f) {
            EXPECT_TRUE(trooper->getModelConditionFlags().test(ModelConditionFlags::bitOf("FREEFALL")));
            z -= 10.0f;
            // The test lowers the parachute itself, and the frame that follows lets the module see
            // the new height. Steps of 10 land exactly on 250, so the opening height can be
            // compared without a margin.
            world.chute->setPosition(DamageTestHarness::at({0.0f, 0.0f, z}));
            world.harness.runFrame();
        }
        EXPECT_FLOAT_EQ(z, drop.openedAt) << drop.height;
        EXPECT_TRUE(trooper->getModelConditionFlags().test(ModelConditionFlags::bitOf("PARACHUTING")));
        EXPECT_FALSE(world.chute->testStatus(OBJECT_STATUS_NO_COLLISIONS)) << "an open parachute with a rider lands";
    }
}

TEST(ParachuteContainTest, AShotDownParachuteDropsItsRiderWithFallingDamage)
{
    ParachuteWorld world;
    Object* trooper = world.drop(100.0f);
    world.harness.runFrame();
    // Killed after its first update but before landing. The rider must be both released and no
    // longer held, and loses half of its 90 health. The percentage is not set in PARACHUTE_TYPES,
    // so this relies on the default.
    world.chute->kill();
    EXPECT_EQ(trooper->getContainedBy(), nullptr);
    EXPECT_FALSE(trooper->isDisabledByType(DISABLED_HELD));
    EXPECT_FLOAT_EQ(trooper->getBodyModule()->getHealth(), 45.0f) << "FreeFallDamagePercent of 50%";
    // Fatal, because the next line dereferences the pointer.
    ASSERT_NE(trooper->getBodyModule()->getLastDamageInfo(), nullptr);
    EXPECT_EQ(trooper->getBodyModule()->getLastDamageInfo()->in.deathType, DEATH_SPLATTED);

    ParachuteWorld grounded;
    // The same kill at ground height: the rider is let go without a fall and keeps its full 90
    // health.
    Object* rider = grounded.drop(0.0f);
    grounded.chute->kill();
    EXPECT_FLOAT_EQ(rider->getBodyModule()->getHealth(), 90.0f) << "no fall from the ground";
}

TEST(ParachuteContainTest, ARiderLandingInShallowWaterDrowns)
{
    // The parachute is released at ground height, so a water level of 5 covers the landing point
    // and one of -20 lies below it. Only the first may kill the rider, while the parachute dies in
    // both.
    for (float waterLevel : {5.0f, -20.0f}) {
        ParachuteWorld world;
        world.harness.terrain.waterLevel = waterLevel;
        Object* trooper = world.drop(0.0f);
        world.land();
        EXPECT_EQ(trooper->getContainedBy(), nullptr);
        EXPECT_TRUE(world.chute->isEffectivelyDead()) << "the parachute dies at touchdown";
        EXPECT_EQ(trooper->isEffectivelyDead(), waterLevel > 0.0f) << waterLevel;
        if (waterLevel > 0.0f) {
            EXPECT_EQ(trooper->getBodyModule()->getLastDamageInfo()->in.deathType, DEATH_FLOODED);
        }
    }
}

TEST(ParachuteContainTest, AnEmptyParachuteDiesAtItsNextUpdate)
{
    ParachuteWorld world;
    // Placed directly and not through drop(), which would put a rider aboard.
    Object* chute = world.harness.place("Chute", 0, {0.0f, 0.0f, 200.0f});
    world.harness.runFrame();
    EXPECT_FALSE(chute->isEffectivelyDead()) << "not updated yet";
    world.harness.runFrame();
    EXPECT_TRUE(chute->isEffectivelyDead());
}

TEST(ParachuteContainTest, AComputerRiderHuntsAfterLandingAndAHumanOneIdles)
{
    for (PlayerType type : {PLAYER_COMPUTER, PLAYER_HUMAN}) {
        ParachuteWorld world;
        world.harness.players.player(0).type = type;
        Object* trooper = world.drop(0.0f);
        world.land();
        const auto& commands = DamageTestHarness::module<Tests::TestAIUpdate>(trooper)->commands;
        // Guards back() on an empty list. Only the last command is compared, so others may come
        // before it.
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(commands.back().command, type == PLAYER_COMPUTER ? AICMD_HUNT : AICMD_IDLE);
    }
}

TEST(ParachuteContainTest, NoRiderStaysAboardThatGoesAtTheEndOfTheFrame)
{
    // Under a parachute at an infinite height the rider is placed at a height that is not a number,
    // which destroys it on its way in; a parachute already destroyed takes no rider.
    for (const bool parachuteDestroyed : {false, true}) {
        ParachuteWorld world;
        const float height = parachuteDestroyed ? 100.0f : std::numeric_limits<float>::infinity();
        Object* chute = world.harness.place("Chute", 0, {0.0f, 0.0f, height});
        if (parachuteDestroyed)
            world.harness.logic.destroyObject(chute);
        // Placed at the origin, so a bad position can only come from the parachute.
        Object* trooper = world.harness.place("Trooper", 0, {});
        chute->getContain()->addToContain(trooper);
        // With the infinite height it is the rider that gets destroyed; with the destroyed
        // parachute the rider must survive and merely not be aboard.
        EXPECT_EQ(trooper->testStatus(OBJECT_STATUS_DESTROYED), !parachuteDestroyed) << parachuteDestroyed;
        EXPECT_EQ(trooper->getContainedBy(), nullptr) << parachuteDestroyed;
        // Count and list are checked separately, as a rider removed from one but left in the other
        // would still be reachable.
        EXPECT_EQ(chute->getContain()->getContainCount(), 0u) << parachuteDestroyed;
        EXPECT_TRUE(chute->getContain()->getContainedItemsList()->empty()) << parachuteDestroyed;
        // The destroyed objects go at the end of the frame; nothing may reach them after that.
        for (int frame = 0; frame < 3; ++frame)
            world.harness.runFrame();
    }
}

TEST(ContainModuleSaveTest, AParachuteResumesIdenticallyFromItsSave)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = PARACHUTE_TYPES;
    bench.typeName = "Chute";
    bench.moduleTag = "ModuleTag_Contain";
    // The bench supplies its own harness and parachute, so ParachuteWorld is not used. The
    // parachute is raised before the rider is added, which puts both at 300.
    bench.setup = [](DamageTestHarness& harness, Object& chute) {
        chute.setPosition(DamageTestHarness::at({0.0f, 0.0f, 300.0f}));
        chute.getContain()->addToContain(harness.place("Trooper", 0, {0.0f, 0.0f, 300.0f}));
        chute.getContain()->setDropTarget(DamageTestHarness::at({50.0f, 0.0f, 0.0f}));
    };
    // A new module does not update in its first frame, so two frames are needed for the save to
    // hold state from an update.
    bench.framesBefore = 2;
    bench.framesAfter = 10;
    Tests::checkSaveRoundTrip(bench);
}

} // namespace
