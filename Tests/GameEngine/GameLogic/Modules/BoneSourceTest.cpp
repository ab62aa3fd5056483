// The logic's bones: the table form answers per model-condition state, and the object's bone
// queries answer from it or keep the "no bone" answer.
#include "GameEngine/Common/Thing/BoneSource.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "Tests/Support/LogicTestHarness.h"

#include <gtest/gtest.h>

namespace {

using Tests::LogicTestHarness;

Matrix3D at(float x, float y, float z)
{
    Matrix3D transform;
    transform.Set_Translation({x, y, z});
    return transform;
}

class BoneSourceTest : public ::testing::Test {
protected:
    // Registers two states for Factory and none for Shed, so the tests can tell a type without an
    // entry from a bone without one. Launch bones are given only by day and turret angles only by
    // night, which shows that the chosen state answers alone and nothing is filled in from the
    // other.
    BoneSourceTest()
    {
        harness.load("Object Factory\n  KindOf = STRUCTURE\nEnd\n"
                     "Object Shed\n  KindOf = STRUCTURE\nEnd\n");
        ModelConditionFlags night;
        night.set(MODELCONDITION_NIGHT);
        // Day: two exits; night: three, the first elsewhere.
        table.addState(
            {"Factory", {}, {{"ExitStart01", at(10, 0, 0)}, {"EXITSTART02", at(20, 0, 0)}}, {{0, {at(1, 0, 5)}}}, {}});
        table.addState({"Factory",
                        night,
                        {{"ExitStart01", at(-10, 0, 0)}, {"ExitStart02", at(20, 0, 0)}, {"ExitStart03", at(30, 0, 0)}},
                        {},
                        {{0, 0.5f, 0.25f}}});
        TheBoneSource = &table;
    }
    // Clears the global before the members are destroyed, because it points at the table inside
    // this fixture.
    ~BoneSourceTest() override { TheBoneSource = nullptr; }

    BoneTable table;
    LogicTestHarness harness;
};

TEST_F(BoneSourceTest, NumberedBonesFollowTheModelConditionState)
{
    Object* factory = harness.create("Factory");
    factory->setPosition(Coord3D{100.0f, 200.0f, 0.0f});

    Coord3D positions[4];
    // The last argument chooses world positions: 100 + 10 gives 110. Four are asked for, but the
    // numbering ends after 02, so two come back.
    ASSERT_EQ(factory->getBonePositions("ExitStart", 4, positions, nullptr, true), 2);
    EXPECT_FLOAT_EQ(positions[0].x, 110.0f);
    EXPECT_FLOAT_EQ(positions[1].x, 120.0f); // names compare ignoring case
    EXPECT_FLOAT_EQ(positions[1].y, 200.0f);
    // Here the limit of one cuts the answer short, and without the world flag the position stays
    // relative to the factory.
    EXPECT_EQ(factory->getBonePositions("ExitStart", 1, positions, nullptr, false), 1);
    EXPECT_FLOAT_EQ(positions[0].x, 10.0f);

    factory->setModelConditionState(MODELCONDITION_NIGHT);
    ASSERT_EQ(factory->getBonePositions("ExitStart", 4, positions, nullptr, false), 3);
    EXPECT_FLOAT_EQ(positions[0].x, -10.0f);
    EXPECT_FLOAT_EQ(positions[2].x, 30.0f);

    // Launch bones and turrets come from the chosen state as well.
    EXPECT_EQ(table.getBarrelCount(*factory->getTemplate(), factory->getModelConditionFlags(), 0), 0);
    float angle = 0.0f;
    float pitch = 0.0f;
    // Turret 0 exists only in the night state, so a true answer proves that the lookup used the
    // current flags.
    EXPECT_TRUE(table.getTurretRestAngles(*factory->getTemplate(), factory->getModelConditionFlags(), 0, angle, pitch));
    EXPECT_FLOAT_EQ(angle, 0.5f);
    // Dropping the night flag brings back the day state, and with it the single barrel.
    factory->clearModelConditionState(MODELCONDITION_NIGHT);
    EXPECT_EQ(table.getBarrelCount(*factory->getTemplate(), factory->getModelConditionFlags(), 0), 1);
    Matrix3D launch;
    // The day state holds one launch bone for slot 0, so index 1 finds nothing.
    EXPECT_FALSE(table.findLaunchBone(*factory->getTemplate(), factory->getModelConditionFlags(), 0, 1, launch));
}

TEST_F(BoneSourceTest, ATypeOrBoneTheSourceDoesNotKnowKeepsTheNoBoneAnswer)
{
    Object* shed = harness.create("Shed");
    shed->setPosition(Coord3D{5.0f, 6.0f, 0.0f});
    Coord3D positions[2];
    EXPECT_EQ(shed->getBonePositions("ExitStart", 2, positions, nullptr, true), 0);

    Object* factory = harness.create("Factory");
    factory->setPosition(Coord3D{1.0f, 2.0f, 0.0f});
    Coord3D position{};
    // A bone that isn't found answers false but still writes a position, the object's own: x goes
    // from 0 to 1.
    EXPECT_FALSE(factory->getSingleBonePosition("Chimney", &position, nullptr));
    EXPECT_FLOAT_EQ(position.x, 1.0f);
    // The known bone adds its day offset to the factory's place, 1 + 10 = 11.
    EXPECT_TRUE(factory->getSingleBonePosition("ExitStart01", &position, nullptr));
    EXPECT_FLOAT_EQ(position.x, 11.0f);
    EXPECT_FALSE(factory->getTurretBonePosition(0, "ExitStart01", &position, nullptr)); // no turret by day

    // The factory has bones in the table, so a count of 0 here comes from the absent source alone.
    TheBoneSource = nullptr;
    EXPECT_EQ(factory->getBonePositions("ExitStart", 2, positions, nullptr, true), 0);
}

} // namespace
