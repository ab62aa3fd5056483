// Unit AI scenarios on a real pathfinding grid: idle units settle on and reserve their goal cells,
// give them back when they go, and equal scenarios run with equal checksums.
#include "Tests/Support/ScenarioRunner.h"

#include <gtest/gtest.h>

namespace {

using namespace Tests;

const char* locomotors()
{
    return "Locomotor Legs\n  Surfaces = GROUND\n  Speed = 20\nEnd\n";
}

const char* types()
{
    return "Object Grunt\n"
           "  KindOf = INFANTRY\n  VisionRange = 100\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 4\n"
           "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Rifle\n  End\n"
           "  Body = ActiveBody ModuleTag_Body\n  End\n"
           "  Behavior = AIUpdateInterface ModuleTag_AI\n    AutoAcquireEnemiesWhenIdle = YES\n  End\n"
           "  Locomotor = SET_NORMAL Legs\n"
           "End\n";
}

void prepare(ScenarioRunner& s)
{
    s.loadLocomotors(locomotors());
    s.loadTypes(types());
    s.setFlatMap(40, 40);
}

ObjectID goalUnitAt(ScenarioRunner& s, int32_t x, int32_t y)
{
    const PathfindCell* cell = s.pathfinder.cellAt(LAYER_GROUND, x, y);
    return cell != nullptr ? cell->getGoalUnitID(s.pathfinder.getInfoPool()) : INVALID_ID;
}

TEST(AIScenarioTest, IdleUnitSettlesOnItsGoalCellAndGivesItBackWhenItGoes)
{
    ScenarioRunner s;
    prepare(s);
    Object* grunt = s.place("Grunt", 1, 53.0f, 57.0f);
    Object* late = nullptr;
    s.at(5, [&] { late = s.place("Grunt", 1, 83.0f, 87.0f); });
    s.run(10);

    // Placed in frame 0, settled onto the centre of cell (5, 5); placed in frame 5, only reserved.
    EXPECT_EQ(grunt->getPosition()->x, 55.0f);
    EXPECT_EQ(grunt->getPosition()->y, 55.0f);
    EXPECT_EQ(goalUnitAt(s, 5, 5), grunt->getID());
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->getPosition()->x, 83.0f);
    EXPECT_EQ(goalUnitAt(s, 8, 8), late->getID());

    s.at(s.frame(), [&] { s.h.logic.logic.destroyObject(grunt); });
    s.step();
    EXPECT_EQ(goalUnitAt(s, 5, 5), INVALID_ID);
    EXPECT_EQ(goalUnitAt(s, 8, 8), late->getID());
}

TEST(AIScenarioTest, EqualScenariosRunWithEqualChecksums)
{
    const auto play = [] {
        ScenarioRunner s;
        prepare(s);
        for (int32_t i = 0; i < 6; ++i)
            s.place("Grunt", 1 + i % 2, 43.0f + 50.0f * static_cast<float>(i), 203.0f);
        s.at(30, [&s] {
            AIUpdate& first = ScenarioRunner::ai(*s.h.logic.logic.getFirstObject());
            first.dispatchCommand(AICommandRecord(AICMD_BUSY, CMD_FROM_SCRIPT));
        });
        return s.run(120);
    };
    const std::vector<uint32_t> first = play();
    const std::vector<uint32_t> second = play();
    ASSERT_EQ(first.size(), 120u);
    EXPECT_EQ(first, second);
    EXPECT_NE(first[0], first[1]); // the units settle onto their cells in frame 1
}

} // namespace
