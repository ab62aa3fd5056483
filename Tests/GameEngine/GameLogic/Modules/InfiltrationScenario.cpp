// The sample infiltrator (its type read from the sample data) hides standing still, walks up to an
// enemy sample detector tower and stops there: the tower reveals it within one detection period of
// its hiding. It walks away out of the tower's sight, stops, and hides again. The logic gives the
// same CRCs with and without drawables.

#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/SampleDefinitions.h"
#include "Tests/Support/ScenarioRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr uint32_t FRAMES = 1500;
constexpr uint32_t WALK_IN = 80;
constexpr uint32_t WALK_OUT = 700;
constexpr float TOWER_X = 320.0f;
constexpr float ROW_Y = 320.0f;

struct InfiltrationRun {
    std::vector<uint32_t> crcs;
    bool hiddenAtStart = false;
    std::optional<uint32_t> hidNearTower;  // the first frame it was stealthed within the tower's sight
    std::optional<uint32_t> detectedFrame; // the first frame after that it was detected
    bool hiddenAtEnd = false;
};

bool hidden(const Object& unit)
{
    return unit.testStatus(OBJECT_STATUS_STEALTHED) && !unit.testStatus(OBJECT_STATUS_DETECTED);
}

InfiltrationRun infiltrate(const char* source, bool drawables)
{
    InfiltrationRun run;
    Tests::ScenarioRunner s;
    Tests::useLogicModuleKinds(s.h.logic.modules);
    s.h.logic.players.setRelation(0, 1, ENEMIES);
    s.h.logic.players.setRelation(1, 0, ENEMIES);
    s.loadLocomotors(Tests::sampleFile(source, "Locomotor.ini"));
    s.loadTypes(Tests::objectBlock(Tests::sampleFile(source, "Object/SampleStructures.ini"), "SampleDetectorTower") +
                Tests::objectBlock(Tests::sampleFile(source, "Object/SampleUnits.ini"), "SampleInfiltrator"));
    s.setFlatMap(64, 64);
    ThingClientInterface* client = TheThingClient;
    if (!drawables)
        TheThingClient = nullptr;
    Object* tower = s.place("SampleDetectorTower", 0, TOWER_X, ROW_Y);
    Object* infiltrator = s.place("SampleInfiltrator", 1, 40.0f, ROW_Y);
    TheThingClient = client;
    EXPECT_EQ(tower->getDrawable() != nullptr, drawables);
    const float sight = tower->getVisionRange();

    s.at(WALK_IN, [&] { s.ai(*infiltrator).commandMoveToPosition({TOWER_X - sight / 2, ROW_Y, 0}, CMD_FROM_PLAYER); });
    s.at(WALK_OUT, [&] { s.ai(*infiltrator).commandMoveToPosition({40.0f, ROW_Y, 0}, CMD_FROM_PLAYER); });
    for (uint32_t frame = 0; frame < FRAMES; ++frame) {
        run.crcs.push_back(s.step());
        if (frame + 1 == WALK_IN)
            run.hiddenAtStart = hidden(*infiltrator);
        const float away = TOWER_X - infiltrator->getPosition()->x;
        if (frame > WALK_IN && frame < WALK_OUT && away < sight) {
            if (!run.hidNearTower && infiltrator->testStatus(OBJECT_STATUS_STEALTHED))
                run.hidNearTower = frame;
            if (run.hidNearTower && !run.detectedFrame && infiltrator->testStatus(OBJECT_STATUS_DETECTED))
                run.detectedFrame = frame;
        }
    }
    run.hiddenAtEnd = hidden(*infiltrator) && TOWER_X - infiltrator->getPosition()->x > sight;
    return run;
}

TEST(InfiltrationScenario, HiddenDetectedAndHiddenAgain)
{
    const char* source = std::getenv("ORVANE_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const InfiltrationRun drawn = infiltrate(source, true);
    EXPECT_TRUE(drawn.hiddenAtStart) << "hidden two seconds after it last moved";
    ASSERT_TRUE(drawn.hidNearTower.has_value()) << "it stopped within the tower's sight and hid";
    ASSERT_TRUE(drawn.detectedFrame.has_value());
    EXPECT_LE(*drawn.detectedFrame - *drawn.hidNearTower, 31u) << "detected within one detection period";
    EXPECT_TRUE(drawn.hiddenAtEnd) << "hidden again out of the tower's sight";
    EXPECT_EQ(infiltrate(source, false).crcs, drawn.crcs) << "the same CRCs without drawables";
}

} // namespace
