// Geometry over time: the start after the delay, the linear change over the transition time, the
// single run back, and the firestorm's effects, burns and scorch mark.

#include "GameEngine/Common/Thing/Geometry.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/DynamicGeometryInfoUpdate.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/RecordingDamageParticles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Tests::DamageTestHarness;

// The Grower's own radius and height are 1, unlike the initial values the tests set, so a radius
// of 1 shows that the module has not touched it yet. `kind` must name the same class that
// GeometryWorld is instantiated with, or the module lookup would not fit.
std::string growerDefinition(const std::string& kind, const std::string& fields)
{
    return "Object Grower\n  Geometry = CYLINDER\n  GeometryMajorRadius = 1\n  GeometryHeight = 1\n"
           "  Behavior = " +
           kind + " ModuleTag_Geometry\n" + fields +
           "  End\nEnd\n"
           "Object Victim\n  Geometry = CYLINDER\n  GeometryMajorRadius = 1\n  GeometryHeight = 1\n"
           "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n";
}

template <typename Module>
struct GeometryWorld {
    GeometryWorld(const std::string& kind, const std::string& fields)
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(growerDefinition(kind, fields));
        grower = harness.place("Grower", 0, {});
        module = DamageTestHarness::module<Module>(grower);
        harness.runFrame(); // the frame of the creation: the module runs from the next one on
    }
    // Runs `count` frames, each running the module once.
    void update(int count)
    {
        for (int run = 0; run < count; ++run)
            harness.runFrame();
        // Carries out what the frames queued, so that a test can read the recorded effects right
        // after the update.
        harness.queue.flush();
    }
    float radius() const { return grower->getGeometryInfo().getMajorRadius(); }
    DamageTestHarness harness;
    Object* grower = nullptr;
    Module* module = nullptr;
};

// Spread over 30 frames, this adds 1 to the radius and 0.5 to the height each frame.
const char* const Growth = "    InitialMajorRadius = 10\n    FinalMajorRadius = 40\n"
                           "    InitialHeight = 5\n    FinalHeight = 20\n";

TEST(DynamicGeometryTest, TheChangeStartsAfterItsDelayAndTakesItsTransitionTime)
{
    struct Case {
        const char* name;
        const char* delay;
        bool startsOnTheFirstUpdate;
    };
    // At 30 frames a second, 33 ms is one frame. The constructor has already run the creation
    // frame, so that delay is over by the first update, while 66 ms leaves one more frame to wait.
    const Case cases[] = {
        {"no delay", "0", true},
        {"one frame", "33", true},
        {"two frames", "66", false},
    };
    for (const Case& c : cases) {
        GeometryWorld<DynamicGeometryInfoUpdate> world("DynamicGeometryInfoUpdate",
                                                       std::string(Growth) + "    InitialDelay = " + c.delay + "\n");
        ASSERT_NE(world.module, nullptr);
        world.update(1);
        EXPECT_EQ(world.module->isStarted(), c.startsOnTheFirstUpdate) << c.name;
        EXPECT_EQ(world.radius(), c.startsOnTheFirstUpdate ? 10.0f : 1.0f) << c.name;
    }
    // 30 frames of change: the final values on the 31st changing frame.
    GeometryWorld<DynamicGeometryInfoUpdate> world("DynamicGeometryInfoUpdate",
                                                   std::string(Growth) + "    TransitionTime = 1000\n");
    // The first update only sets the initial values, so the 16th is 15 frames into the change: the
    // radius is 10 + 30 * 15 / 30 = 25 and the height 5 + 15 * 15 / 30 = 12.5.
    world.update(16);
    EXPECT_EQ(world.radius(), 25.0f) << "half way after 15 of 30 frames";
    EXPECT_EQ(world.grower->getGeometryInfo().getHeight(), 12.5f);
    // Thirty updates are 29 frames of change, a radius of about 39; the 31st completes it.
    world.update(14);
    EXPECT_LT(world.radius(), 40.0f);
    EXPECT_FALSE(world.module->isFinished());
    world.update(1);
    EXPECT_EQ(world.radius(), 40.0f);
    EXPECT_TRUE(world.module->isFinished());
    world.update(5);
    EXPECT_EQ(world.radius(), 40.0f);
}

TEST(DynamicGeometryTest, AReversingChangeRunsBackOnceAndAZeroTimeTakesOneFrame)
{
    GeometryWorld<DynamicGeometryInfoUpdate> world(
        "DynamicGeometryInfoUpdate",
        std::string(Growth) + "    TransitionTime = 1000\n    ReverseAtTransitionTime = Yes\n");
    world.update(31);
    EXPECT_EQ(world.radius(), 40.0f);
    EXPECT_TRUE(world.module->isReversed());
    // The way back starts again from 40 and also takes 31 updates: 16 of them bring the radius to
    // 25, and 15 more to 10.
    world.update(16);
    EXPECT_EQ(world.radius(), 25.0f);
    world.update(15);
    EXPECT_EQ(world.radius(), 10.0f);
    EXPECT_TRUE(world.module->isFinished());
    // Longer than a whole run of 31 updates, so a second turn would show.
    world.update(40);
    EXPECT_EQ(world.radius(), 10.0f) << "only once";

    GeometryWorld<DynamicGeometryInfoUpdate> instant("DynamicGeometryInfoUpdate",
                                                     std::string(Growth) + "    TransitionTime = 0\n");
    instant.update(2);
    EXPECT_EQ(instant.radius(), 40.0f);
    // With a transition time of 0 the share of time passed could become 0 / 0, which is NaN in
    // floating point and would end up in the geometry.
    EXPECT_FALSE(std::isnan(instant.grower->getGeometryInfo().getHeight()));
}

// Equal initial and final radii keep the footprint at 30, so the burns do not depend on the phase.
// The 300 ms are 9 frames until the change turns back. Particle slots 1, 2 and 16 leave a gap
// between them that must not stop the last one from being lit.
const char* const Firestorm = "    InitialMajorRadius = 30\n    FinalMajorRadius = 30\n    TransitionTime = 300\n"
                              "    ReverseAtTransitionTime = Yes\n    ParticleSystem1 = Flames\n"
                              "    ParticleSystem2 = Smoke\n    ParticleSystem16 = Embers\n    ParticleOffsetZ = 7\n"
                              "    ScorchSize = 50\n    DamageAmount = 2\n";

TEST(DynamicGeometryTest, AFirestormBurnsWithinItsFootprintAndBelowItsCeiling)
{
    struct Case {
        const char* name;
        std::string fields;
        float victimHeight;
        float damagePerUpdate;
    };
    // Fields appended after the shared ones replace them, which is how the last case gets its
    // radius of 0.
    const Case cases[] = {
        {"every frame with a delay of 0", Firestorm, 10.0f, 2.0f},
        {"above the ceiling", Firestorm, 30.0f, 0.0f},
        {"radius 0", std::string(Firestorm) + "    InitialMajorRadius = 0\n    FinalMajorRadius = 0\n", 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // Declared before the world, so it is destroyed after it and outlasts the modules that
        // report to it.
        Tests::RecordingDamageParticles particles;
        GeometryWorld<FirestormDynamicGeometryInfoUpdate> world("FirestormDynamicGeometryInfoUpdate", c.fields);
        ASSERT_NE(world.module, nullptr);
        Object* victim = world.harness.place("Victim", 1, {5.0f, 0.0f, c.victimHeight});
        Object* outside = world.harness.place("Victim", 1, {300.0f, 0.0f, 0.0f});
        world.update(5);
        // Five updates at 2 damage leave 90 of 100; a case without damage leaves the full 100.
        EXPECT_EQ(victim->getBodyModule()->getHealth(), 100.0f - 5 * c.damagePerUpdate) << c.name;
        EXPECT_EQ(outside->getBodyModule()->getHealth(), 100.0f) << c.name;
        // The Grower's type has no body, so the burning must work without one on the burning
        // object itself.
        EXPECT_EQ(world.grower->getBodyModule(), nullptr);
    }
}

TEST(DynamicGeometryTest, AFirestormLightsItsSystemsOnceAndScorchesOnceWhenItTurnsBack)
{
    Tests::RecordingDamageParticles particles;
    GeometryWorld<FirestormDynamicGeometryInfoUpdate> world("FirestormDynamicGeometryInfoUpdate", Firestorm);
    world.update(2);
    const std::string x = Tests::RecordingDamageParticles::whole(world.grower->getPosition()->x);
    // Two updates leave one create for each named system but two radius calls, so the radius is
    // passed on again after the systems are lit.
    EXPECT_EQ(particles.calls, (std::vector<std::string>{"create 0 Flames " + x + " 7", "create 0 Smoke " + x + " 7",
                                                         "create 0 Embers " + x + " 7", "radius 0 30", "radius 0 30"}));
    EXPECT_TRUE(world.harness.client.scorchMarks.empty());
    // The turn comes at about the tenth update and the way back takes about ten more, so 32
    // updates in all cover both the turn and the end.
    world.update(30);
    ASSERT_EQ(world.harness.client.scorchMarks.size(), 1u);
    EXPECT_EQ(world.harness.client.scorchMarks[0].second, 50.0f);
    world.update(20);
    EXPECT_EQ(world.harness.client.scorchMarks.size(), 1u) << "once";
}

TEST(DamageModuleSaveTest, GeometryUpdatesResumeTheirChange)
{
    for (const auto& [kind, fields] :
         {std::pair{"DynamicGeometryInfoUpdate", std::string(Growth) +
                                                     "    InitialDelay = 100\n    TransitionTime = 500\n"
                                                     "    ReverseAtTransitionTime = Yes\n"},
          std::pair{"FirestormDynamicGeometryInfoUpdate",
                    std::string(Firestorm) + "    DelayBetweenDamageFrames = 100\n"}}) {
        Tests::ModuleBenchCase bench;
        bench.definitions = growerDefinition(kind, fields);
        bench.typeName = "Grower";
        bench.moduleTag = "ModuleTag_Geometry";
        // A victim 5 units away gives the firestorm something to burn, so the round trip covers
        // its damage timing as well as its geometry.
        bench.setup = [](DamageTestHarness& harness, Object&) { harness.place("Victim", 1, {5.0f, 0.0f, 0.0f}); };
        bench.framesAfter = 20;
        Tests::checkSaveRoundTrip(bench);
    }
}

} // namespace
