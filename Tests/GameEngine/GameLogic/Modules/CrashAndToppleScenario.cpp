// The sample rover (its type read from the sample data, a crusher of level 2) drives through a row
// of sample trees on the physics module with a contact pass: each tree falls away from it and
// leaves its stump; a second rover dropped from 60 takes falling damage, which is logged. Two runs
// give the same checksum at every frame.
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Object/Update/ToppleUpdate.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/PairContactPass.h"
#include "Tests/Support/SampleTypes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int TREES = 5;
constexpr uint32_t FRAMES = 240;

struct ScenarioRun {
    std::vector<uint32_t> crcs;
    int fallenTrees = 0;
    int stumps = 0;
    float fallingDamage = 0.0f;
};

ScenarioRun runScenario()
{
    ScenarioRun run;
    SpecialPowerStore powers; // the power the sample saboteur holds, by name
    Tests::DamageTestHarness harness;
    Tests::useLogicModuleKinds(harness.modules);
    harness.loadDefinitions("SpecialPower SpecialAbilitySampleCapture\nEnd\n");
    if (!Tests::loadSampleTypesWithoutAI(harness, {"Armor.ini", "Weapon.ini", "Object/SampleUnits.ini"})) {
        ADD_FAILURE() << "ORVANE_SOURCE_DIR is not set";
        return run;
    }
    Object* rover = harness.place("SampleRover", 1, {0, 0, 0});
    rover->setFacingAngle(0.0f);
    std::vector<Object*> trees;
    for (int i = 0; i < TREES; ++i)
        trees.push_back(harness.place("SampleTree", -1, {40.0f + 30.0f * static_cast<float>(i), 0, 0}));
    Object* dropped = harness.place("SampleRover", 2, {0, 200, 60});
    const ObjectID droppedId = dropped->getID();
    const float droppedHealth = dropped->getBodyModule()->getHealth();
    PhysicsBehaviorInterface* physics = physicsOf(*rover);
    if (physics == nullptr) {
        ADD_FAILURE() << "the sample rover has no physics module";
        return run;
    }
    for (uint32_t frame = 0; frame < FRAMES; ++frame) {
        // The rover's engine: a push along its facing while it is slower than 6 a frame.
        if (physics->speedMagnitude() < 6.0f)
            physics->applyDrivingForce({150.0f, 0.0f, 0.0f});
        harness.runFrame();
        Tests::pairContactPass(harness.logic, 20.0f);
        run.crcs.push_back(harness.logic.getCRC());
    }
    for (Object* tree : trees)
        if (const auto* topple = Tests::DamageTestHarness::module<ToppleUpdate>(tree);
            topple != nullptr && topple->getState() != ToppleUpdate::TOPPLE_UPRIGHT) {
            ++run.fallenTrees;
            run.stumps += harness.logic.findObjectByID(topple->getStump()) != nullptr ? 1 : 0;
            // Each fell away from the rover, which came from the west.
            EXPECT_GT(topple->getDirection().x, 0.9f);
        }
    if (const Object* landed = harness.logic.findObjectByID(droppedId))
        run.fallingDamage = droppedHealth - landed->getBodyModule()->getHealth();
    EXPECT_GT(rover->getPosition()->x, 40.0f + 30.0f * TREES) << "the rover drove through the row";
    return run;
}

TEST(CrashAndToppleScenario, TreesFallAndDropDamageIsLogged)
{
    const ScenarioRun first = runScenario();
    const ScenarioRun second = runScenario();
    EXPECT_EQ(first.fallenTrees, TREES);
    EXPECT_EQ(first.stumps, TREES);
    EXPECT_GT(first.fallingDamage, 0.0f);
    std::printf("crash and topple: %d of %d trees fell, %d stumps left; the rover dropped from 60 took %.1f "
                "falling damage\n",
                first.fallenTrees, TREES, first.stumps, first.fallingDamage);
    ASSERT_EQ(first.crcs.size(), FRAMES);
    EXPECT_EQ(first.crcs, second.crcs);
    EXPECT_EQ(second.fallingDamage, first.fallingDamage);
}

} // namespace
