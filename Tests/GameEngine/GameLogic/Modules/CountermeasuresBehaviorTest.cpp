// Flares: asleep until the upgrade, volleys fanned over the arc and thrown backward by a slow
// aircraft, reports with nothing left, the flare a missile chases, a volley due while the module did
// not run, and the save.

#include "GameEngine/GameLogic/Object/Behavior/CountermeasuresBehavior.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using Tests::DamageTestHarness;

// The given fields land inside the CountermeasuresBehavior block, so each must be a full line
// ending in a newline; the closing End lines follow here. The flare has a physics module because
// the volley pushes it.
std::string jetTypes(const std::string& fields)
{
    return "Object Flare\n  Behavior = PhysicsBehavior ModuleTag_Physics\n    Mass = 1\n  End\nEnd\n"
           "Object Missile\n  KindOf = PROJECTILE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1\n  End\nEnd\n"
           "Object Jet\n  KindOf = AIRCRAFT\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n  End\n"
           "  Behavior = PhysicsBehavior ModuleTag_Physics\n    Mass = 1\n  End\n"
           "  Behavior = CountermeasuresBehavior ModuleTag_Flares\n    TriggeredBy = Upgrade_Flares\n"
           "    FlareTemplateName = Flare\n" +
           fields + "  End\nEnd\n";
}

// One jet of player 0 at the origin, with its flare module at hand. The module starts without its
// upgrade, so a test calls upgrade() when it wants flares.
struct JetWorld {
    explicit JetWorld(const std::string& fields)
    {
        // Module kinds and the upgrade are registered before the load, because the jet's
        // definition names both.
        Tests::useLogicModuleKinds(harness.modules);
        harness.upgrades.addUpgrade("Upgrade_Flares");
        harness.load(jetTypes(fields));
        jet = harness.place("Jet", 0, {});
        // Set by hand: this jet has no AI module that could take it into the air.
        jet->setStatus(objectStatusBit(OBJECT_STATUS_AIRBORNE_TARGET), true);
        flares = DamageTestHarness::module<CountermeasuresBehavior>(jet);
    }
    // Applies the upgrade a frame into the game (a reaction due at frame 0 would read as none).
    void upgrade()
    {
        run(1);
        flares->forceApply();
    }
    void run(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
            harness.runFrame();
    }
    // Each call places another missile of player 1, 300 ahead of the jet, so repeated calls report
    // different missiles.
    Object* missile() { return harness.place("Missile", 1, {300.0f, 0.0f, 0.0f}); }
    DamageTestHarness harness;
    Object* jet = nullptr;
    CountermeasuresBehavior* flares = nullptr;
};

// Two volleys of 3 make 6 flares in all. The 1000 ms between them are 30 frames, and an evasion
// rate of 100% takes chance out of the diversion.
const char* const ONE_VOLLEY = "    VolleySize = 3\n    VolleyArcAngle = 30\n    NumberOfVolleys = 2\n"
                               "    DelayBetweenVolleys = 1000\n    EvasionRate = 100%\n    VolleyVelocityFactor = 2\n";

TEST(CountermeasuresBehaviorTest, TheModuleSleepsUntilItsUpgradeWakesItForTheNextFrame)
{
    JetWorld world(ONE_VOLLEY);
    world.run(3);
    EXPECT_FALSE(world.flares->isActive());
    EXPECT_GT(world.flares->getWakeFrame(), world.harness.frame() + 100000) << "asleep for good";
    // Reported while still asleep: the report is remembered without waking the module, and the
    // volley follows after the upgrade.
    world.flares->reportMissileForCountermeasures(world.missile());
    world.run(5);
    EXPECT_TRUE(world.flares->getFlares().empty()) << "no volley before the upgrade";
    world.upgrade();
    EXPECT_TRUE(world.flares->isActive());
    EXPECT_EQ(world.flares->getWakeFrame(), world.harness.frame() + 1);
    world.run(2);
    EXPECT_EQ(world.flares->getFlares().size(), 3u) << "the pending reaction fires once awake";
}

TEST(CountermeasuresBehaviorTest, AVolleyFansOverTheArcAndASlowJetThrowsItBackward)
{
    JetWorld world(ONE_VOLLEY);
    world.upgrade();
    world.flares->reportMissileForCountermeasures(world.missile());
    world.run(2);
    ASSERT_EQ(world.flares->getFlares().size(), 3u);
    // The jet stands still facing +x: each flare is pushed backward at 10 x 2, turned by -30, 0, +30
    // degrees.
    const float angles[] = {-PI / 6.0f, 0.0f, PI / 6.0f};
    for (size_t i = 0; i < 3; ++i) {
        const Object* flare = world.harness.logic.findObjectByID(world.flares->getFlares()[i]);
        ASSERT_NE(flare, nullptr);
        const auto* physics = dynamic_cast<const ::PhysicsBehavior*>(flare->getPhysics());
        ASSERT_NE(physics, nullptr);
        // The flare's mass is 1, so its acceleration equals the force of the push.
        const Coord3D push = physics->getAcceleration();
        // For the first flare at -30 degrees this is about (-17.3, +10), for the middle one (-20,
        // 0), and the third mirrors the first in y.
        EXPECT_NEAR(push.x, -20.0f * std::cos(angles[i]), 1e-3f) << i;
        EXPECT_NEAR(push.y, -20.0f * std::sin(angles[i]), 1e-3f) << i;
    }
    // 6 flares at the start less the 3 thrown; those 3 are the active ones.
    EXPECT_EQ(world.flares->getAvailable(), 3u);
    EXPECT_EQ(world.flares->getActive(), 3u);
}

// One volley of one flare and no reload time, so the supply runs out after a single reaction.
TEST(CountermeasuresBehaviorTest, MissilesReportedWithNothingLeftAreNeverDiverted)
{
    JetWorld world("    VolleySize = 1\n    NumberOfVolleys = 1\n    EvasionRate = 100%\n");
    world.upgrade();
    // Even with an evasion rate of 100% there must be a flare in the air to divert to.
    EXPECT_EQ(world.flares->calcCountermeasureToDivertTo(*world.missile()), INVALID_ID) << "no flare yet";
    world.flares->reportMissileForCountermeasures(world.missile());
    world.run(2);
    ASSERT_EQ(world.flares->getFlares().size(), 1u);
    EXPECT_EQ(world.flares->calcCountermeasureToDivertTo(*world.missile()), world.flares->getFlares()[0]);
    // The only flare burns out: nothing is left and nothing is in the air.
    world.harness.logic.destroyObject(world.harness.logic.findObjectByID(world.flares->getFlares()[0]));
    // Gives the module frames to notice that its flare is gone and drop it from the active count.
    world.run(2);
    ASSERT_EQ(world.flares->getActive(), 0u);
    world.flares->reportMissileForCountermeasures(world.missile());
    // Both missiles count as reported, but the second met an empty supply, so the diverted count
    // stays at 1.
    EXPECT_EQ(world.flares->getReported(), 2u);
    EXPECT_EQ(world.flares->getDiverted(), 1u);
    EXPECT_EQ(world.flares->calcCountermeasureToDivertTo(*world.missile()), INVALID_ID);
}

TEST(CountermeasuresBehaviorTest, AVolleyDueWhileTheModuleDidNotRunStillFires)
{
    JetWorld world(ONE_VOLLEY);
    world.upgrade();
    world.flares->reportMissileForCountermeasures(world.missile());
    world.run(2);
    ASSERT_EQ(world.flares->getFlares().size(), 3u);
    // Disabled over the frame of the second volley (30 frames on).
    world.jet->setDisabled(DISABLED_EMP);
    // Runs past the due frame, 30 after the first volley, while the module is held by the EMP.
    world.run(35);
    EXPECT_EQ(world.flares->getFlares().size(), 3u);
    world.jet->clearDisabled(DISABLED_EMP);
    // The due frame has passed by now. A module that fired only on the exact frame would lose the
    // volley; it must fire once the frame is reached or behind it.
    world.run(2);
    EXPECT_EQ(world.flares->getFlares().size(), 6u);
    EXPECT_EQ(world.flares->getAvailable(), 0u);
}

TEST(CountermeasuresBehaviorTest, ASaveResumesTheVolleysAndTheReload)
{
    Tests::ModuleBenchCase bench;
    // The upgrade has to exist before the definitions load, since TriggeredBy names it.
    bench.beforeLoad = [](DamageTestHarness& harness) { harness.upgrades.addUpgrade("Upgrade_Flares"); };
    bench.definitions = jetTypes("    VolleySize = 2\n    VolleyArcAngle = 20\n    NumberOfVolleys = 2\n"
                                 "    DelayBetweenVolleys = 200\n    EvasionRate = 100%\n    ReloadTime = 500\n");
    bench.typeName = "Jet";
    bench.moduleTag = "ModuleTag_Flares";
    // Arms the module and reports a missile before the first bench frame, so the volleys are
    // already under way when the save is taken.
    bench.setup = [](DamageTestHarness& harness, Object& jet) {
        jet.setStatus(objectStatusBit(OBJECT_STATUS_AIRBORNE_TARGET), true);
        auto* flares = DamageTestHarness::module<CountermeasuresBehavior>(&jet);
        flares->forceApply();
        flares->reportMissileForCountermeasures(harness.place("Missile", 1, {300.0f, 0.0f, 0.0f}));
    };
    // Split after both volleys, while the reload is pending.
    bench.framesBefore = 10;
    // The volleys are 200 ms, or 6 frames, apart, so both are out by frame 10. The reload of 500
    // ms, or 15 frames, then falls within these 20.
    bench.framesAfter = 20;
    Tests::checkSaveRoundTrip(bench);
    // Guards the round trip against proving nothing: if the module's bytes stayed the same after
    // the split, no reload would have been tested.
    const Tests::ModuleBenchRun run = Tests::runModuleBench(bench);
    EXPECT_NE(run.frames.front().moduleBytes, run.frames.back().moduleBytes) << "the reload happened after the split";
}

} // namespace
