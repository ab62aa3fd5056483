// Sighting: the look of an object for its allies and spies, its value and threat, undoing with the
// applied values, the shroud-clearing range at the origin and a bad spying player.
#include "Tests/Support/LogicFixtures.h"
#include "Tests/Support/LogicTestHarness.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace Tests;

class ObjectSightingTest : public ::testing::Test {
protected:
    ObjectSightingTest() { harness.load(logicObjectTypes()); }
    LogicTestHarness harness;
};

TEST_F(ObjectSightingTest, TheLookCoversAlliesAndSpiesAndIsUndoneWithItsOwnValues)
{
    FakePlayerList& players = harness.players;
    players.setRelation(0, 3, ALLIES);
    Object* tank = harness.create("Tank", players.player(0).getDefaultTeam());
    tank->setPosition({10.0f, 20.0f, 0.0f});
    harness.partition.areaCalls.clear();
    tank->refreshSighting();
    // Vision 150, no build cost or threat: value and threat carry 0.
    EXPECT_EQ(harness.partition.areaCalls,
              (std::vector<std::string>{"look 10.0 20.0 150.0 0 0009", "value+ 10.0 20.0 150.0 0 0001",
                                        "threat+ 10.0 20.0 150.0 0 0001"}));

    // A spy joins: the old look is undone where it was made, the new one includes the spy.
    harness.partition.areaCalls.clear();
    tank->setPosition({30.0f, 20.0f, 0.0f});
    tank->setVisionSpiedBy(true, 5);
    ASSERT_GE(harness.partition.areaCalls.size(), 2u);
    EXPECT_EQ(harness.partition.areaCalls[0], "unlook 10.0 20.0 150.0 0 0009");
    EXPECT_EQ(harness.partition.areaCalls[1], "look 30.0 20.0 150.0 0 0029");

    // A second spying of the same player changes no look; only the last stop does.
    harness.partition.areaCalls.clear();
    tank->setVisionSpiedBy(true, 5);
    tank->setVisionSpiedBy(false, 5);
    EXPECT_TRUE(harness.partition.areaCalls.empty());
    tank->setVisionSpiedBy(false, 5);
    EXPECT_EQ(tank->getSpiedByMask(), 0);
    EXPECT_EQ(tank->getSighting(Object::SIGHTING_LOOK).playerMask, 0x0009);

    EXPECT_THROW(tank->setVisionSpiedBy(true, 16), std::out_of_range);
    EXPECT_THROW(tank->setVisionSpiedBy(true, -1), std::out_of_range);
}

TEST_F(ObjectSightingTest, ARangeChangeAtTheOriginIsOnlyStoredAndDestructionLooksNoMore)
{
    Object* tank = harness.create("Tank", harness.players.player(0).getDefaultTeam());
    tank->setPosition({0.0f, 0.0f, 0.0f});
    harness.partition.areaCalls.clear();
    tank->setShroudClearingRange(80.0f);
    EXPECT_EQ(tank->getShroudClearingRange(), 80.0f);
    EXPECT_TRUE(harness.partition.areaCalls.empty());

    tank->setPosition({5.0f, 0.0f, 0.0f});
    tank->setShroudClearingRange(90.0f);
    EXPECT_EQ(harness.partition.areaCalls.front(), "look 5.0 0.0 90.0 0 0001");

    harness.partition.areaCalls.clear();
    harness.logic.destroyObject(tank);
    EXPECT_EQ(harness.partition.areaCalls.front(), "unlook 5.0 0.0 90.0 0 0001");
    EXPECT_FALSE(tank->getSighting(Object::SIGHTING_LOOK).active);
}

} // namespace

namespace {

using namespace Tests;

TEST_F(ObjectSightingTest, AStealthedTypeThatRevealsItselfToAllShowsTheRevealOnlyWhenDetected)
{
    harness.load("Object Beacon\n  KindOf = STRUCTURE\n  VisionRange = 40\n  ShroudClearingRange = 40\n"
                 "  ShroudRevealToAllRange = 25\nEnd\n");
    harness.players.setRelation(0, 1, ENEMIES);
    Object* beacon = harness.create("Beacon", harness.players.player(0).getDefaultTeam());
    beacon->setPosition({8.0f, 8.0f, 0.0f});
    beacon->setStatus(objectStatusBit(OBJECT_STATUS_STEALTHED), true);
    EXPECT_FALSE(beacon->getSighting(Object::SIGHTING_REVEAL_TO_ALL).active);
    EXPECT_TRUE(beacon->getSighting(Object::SIGHTING_LOOK).active);
    beacon->setStatus(objectStatusBit(OBJECT_STATUS_DETECTED), true);
    const Object::SightingInfo& reveal = beacon->getSighting(Object::SIGHTING_REVEAL_TO_ALL);
    EXPECT_TRUE(reveal.active);
    EXPECT_EQ(reveal.radius, 25.0f);
    EXPECT_EQ(reveal.playerMask & 0x0001, 0); // not its own player
    EXPECT_NE(reveal.playerMask & 0x0002, 0);
}

// A passenger of a transport looks out of nothing; a garrison's occupants look out of it.
TEST_F(ObjectSightingTest, APassengerLooksOutOfAGarrisonButNotOutOfATransport)
{
    harness.load(weaponObjectTypes());
    Object* tank = harness.create("Tank", harness.players.player(0).getDefaultTeam());
    Object* carrier = harness.create("Bunker", harness.players.player(0).getDefaultTeam());
    auto* contain = dynamic_cast<TestContain*>(carrier->getContain());
    ASSERT_NE(contain, nullptr);
    tank->setPosition({10.0f, 20.0f, 0.0f});
    tank->friend_setContainedBy(carrier);

    harness.partition.areaCalls.clear();
    tank->refreshSighting();
    EXPECT_FALSE(tank->getSighting(Object::SIGHTING_LOOK).active);
    for (const std::string& call : harness.partition.areaCalls)
        EXPECT_NE(call.rfind("look ", 0), 0u) << call;

    contain->garrisonable = true;
    harness.partition.areaCalls.clear();
    tank->refreshSighting();
    EXPECT_TRUE(tank->getSighting(Object::SIGHTING_LOOK).active);
    ASSERT_FALSE(harness.partition.areaCalls.empty());
    EXPECT_EQ(harness.partition.areaCalls.front(), "look 10.0 20.0 150.0 0 0001");
    tank->friend_setContainedBy(nullptr);
}

} // namespace
