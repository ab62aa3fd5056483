// The physics module run for real: a body at rest sleeps until a force wakes it, a driving force
// leaves only sideways pushes acting, ground friction brings a slide to rest, and a body saved in
// mid-flight continues identically after its load.
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

namespace {

const char* crateDefinition()
{
    return "Object Crate\n"
           "  KindOf = VEHICLE\n"
           "  Behavior = PhysicsBehavior ModuleTag_Physics\n    Mass = 2\n  End\n"
           "End\n";
}

class PhysicsBehaviorTest : public ::testing::Test {
protected:
    PhysicsBehaviorTest()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(crateDefinition());
        crate = harness.create("Crate", harness.players.player(0).getDefaultTeam());
        crate->setPosition(Coord3D{50.0f, 50.0f, 0.0f});
        physics = dynamic_cast<PhysicsBehavior*>(physicsOf(*crate));
    }
    bool asleep() const { return physics->getWakeFrame() > harness.logic.getFrame() + 1000; }

    Tests::DamageTestHarness harness;
    Object* crate = nullptr;
    PhysicsBehavior* physics = nullptr;
};

TEST_F(PhysicsBehaviorTest, ARestingBodySleepsUntilAForceWakesIt)
{
    ASSERT_NE(physics, nullptr);
    harness.runFrame();
    harness.runFrame();
    EXPECT_TRUE(asleep());
    EXPECT_EQ(crate->getPosition()->x, 50.0f);

    physics->applyForce({4.0f, 0.0f, 0.0f}); // mass 2: 2 a frame
    EXPECT_EQ(physics->getWakeFrame(), harness.logic.getFrame() + 1);
    harness.runFrame();
    harness.runFrame();
    EXPECT_GT(crate->getPosition()->x, 50.0f);
    EXPECT_EQ(crate->getPosition()->z, 0.0f); // gravity keeps it on the ground
}

TEST_F(PhysicsBehaviorTest, ADrivingForceLeavesOnlySidewaysPushesForTenFrames)
{
    ASSERT_NE(physics, nullptr);
    crate->setFacingAngle(0.0f); // facing +x
    physics->applyDrivingForce({0.0f, 0.0f, 0.0f});
    physics->applyForce({6.0f, 4.0f, 0.0f});
    EXPECT_EQ(physics->getAcceleration().x, 0.0f);
    EXPECT_FLOAT_EQ(physics->getAcceleration().y, 2.0f);
    EXPECT_TRUE(physics->isDrivingForceActive());
    for (int frame = 0; frame < PhysicsBehavior::DRIVING_FORCE_FRAMES; ++frame)
        harness.runFrame();
    EXPECT_FALSE(physics->isDrivingForceActive());
    physics->applyForce({6.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(physics->getAcceleration().x, 3.0f);
}

TEST_F(PhysicsBehaviorTest, GroundFrictionBringsASlideToRest)
{
    ASSERT_NE(physics, nullptr);
    physics->applyForce({20.0f, 0.0f, 0.0f});
    harness.runFrame();
    const float first = crate->getPosition()->x;
    for (int frame = 0; frame < 150; ++frame)
        harness.runFrame();
    EXPECT_GT(crate->getPosition()->x, first);
    EXPECT_EQ(physics->getVelocity().x, 0.0f);
    EXPECT_TRUE(asleep());
}

TEST(PhysicsBehaviorSave, ABodySavedInMidFlightContinuesIdentically)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = crateDefinition();
    bench.typeName = "Crate";
    bench.moduleTag = "ModuleTag_Physics";
    bench.setup = [](Tests::DamageTestHarness&, Object& crate) {
        crate.setPosition(Coord3D{50.0f, 50.0f, 0.0f});
        auto* physics = dynamic_cast<PhysicsBehavior*>(physicsOf(crate));
        ASSERT_NE(physics, nullptr);
        physics->setAllowBouncing(true);
        physics->applyForce({3.0f, -2.0f, 40.0f}); // thrown up and sideways, spinning
        physics->setFirstAngularRate(0.05f);
        physics->setThirdAngularRate(0.02f);
    };
    bench.framesBefore = 5;
    bench.framesAfter = 40; // lands and bounces after the split
    Tests::checkSaveRoundTrip(bench);
}

} // namespace
