// Trigger areas: entering and leaving, the records kept after a frame, and the five-area limit.
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "Tests/Support/LogicFixtures.h"
#include "Tests/Support/LogicTestHarness.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

using namespace Tests;

class ObjectTriggerAreaTest : public ::testing::Test {
protected:
    ObjectTriggerAreaTest() { harness.load(logicObjectTypes()); }
    void moveTo(Object* object, uint32_t frame, float x, float y)
    {
        harness.logic.setFrame(frame);
        object->setPosition({x, y, 0.0f});
    }
    LogicTestHarness harness;
    RectangleTrigger a{0, 0, 100, 100};
    RectangleTrigger b{0, 0, 20, 20};
    RectangleTrigger c{0, 0, 50, 50};
};

TEST_F(ObjectTriggerAreaTest, RecordsOfAreasLeftAreDroppedOnALaterFrame)
{
    harness.terrain.triggers = {&a, &b, &c};
    FakeTeam* team = static_cast<FakeTeam*>(harness.players.player(0).getDefaultTeam());
    Object* tank = harness.create("Tank", team);
    moveTo(tank, 1, 10.5f, 10.5f);
    EXPECT_TRUE(tank->didEnterTriggerArea(&a));
    EXPECT_TRUE(tank->didEnterTriggerArea(&b));
    EXPECT_TRUE(tank->isInTriggerArea(&c));
    EXPECT_EQ(team->enteredOrExited, 3);

    moveTo(tank, 2, 30.0f, 30.0f); // leaves B
    EXPECT_TRUE(tank->didExitTriggerArea(&b));
    EXPECT_FALSE(tank->isInTriggerArea(&b));
    EXPECT_FALSE(tank->didEnterTriggerArea(&a)); // entered on frame 1, cleared on frame 2
    harness.logic.setFrame(3);
    EXPECT_TRUE(tank->didExitTriggerArea(&b)); // the next frame still sees it
    harness.logic.setFrame(4);
    EXPECT_FALSE(tank->didExitTriggerArea(&b));

    moveTo(tank, 4, 31.0f, 30.0f); // compacted to A and C, flags cleared
    EXPECT_TRUE(tank->isInTriggerArea(&a));
    EXPECT_TRUE(tank->isInTriggerArea(&c));
    harness.logic.setFrame(2);
    EXPECT_FALSE(tank->didExitTriggerArea(&b));

    // A move within the same whole cell tests nothing.
    const int before = team->enteredOrExited;
    moveTo(tank, 5, 31.9f, 30.2f);
    EXPECT_EQ(team->enteredOrExited, before);
}

TEST_F(ObjectTriggerAreaTest, ASixthNestedAreaIsIgnoredWithOneWarningPerRun)
{
    std::deque<RectangleTrigger> nested; // triggers are not copied: they stay where they were made
    for (int i = 0; i < 7; ++i)
        nested.emplace_back(0, 0, 100 + i, 100 + i);
    for (const RectangleTrigger& trigger : nested)
        harness.terrain.triggers.push_back(&trigger);
    Object* first = harness.create("Tank");
    Object* second = harness.create("Tank");
    moveTo(first, 1, 5.0f, 5.0f);
    moveTo(second, 1, 5.0f, 5.0f);
    EXPECT_TRUE(first->isInTriggerArea(&nested[4]));
    EXPECT_FALSE(first->isInTriggerArea(&nested[5]));
    EXPECT_FALSE(second->isInTriggerArea(&nested[6]));
    EXPECT_EQ(harness.scripts.debugMessages,
              std::vector<std::string>{"***WARNING - Too many nested trigger areas. ***"});
}

} // namespace
