// Changing sides: an open defection, an undetected one, the refusals, and the capture consequences
// of an open team change.
#include "Tests/Support/LogicFixtures.h"
#include "Tests/Support/LogicTestHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace Tests;

// Moves tanks between two players through defect() and checks the resulting side, relationships
// and capture effects. The fixture loads the object types and makes players 0 and 1 enemies both
// ways, so a change of side shows as a changed relationship. One test covers an accepted
// defection, open and undetected; the other puts one tank through the refused states in turn and
// ends with the same call succeeding.
class ObjectDefectTest : public ::testing::Test {
protected:
    ObjectDefectTest()
    {
        harness.load(logicObjectTypes());
        players.setRelation(0, 1, ENEMIES);
        players.setRelation(1, 0, ENEMIES);
    }
    LogicTestHarness harness;
    FakePlayerList& players = harness.players;
};

TEST_F(ObjectDefectTest, AnOpenDefectionChangesSidesAndAnUndetectedOneIsNeutralToAllAndAnAllyToAll)
{
    Object* defector = harness.create("Tank", players.player(0).getDefaultTeam());
    Object* enemy = harness.create("Tank", players.player(1).getDefaultTeam());
    // Set beforehand so that its absence after the capture proves defect() cleared it.
    defector->setScriptStatus(Object::SCRIPT_STATUS_UNSELLABLE, true);
    // A time of 0 makes the defection open at once; the 300 frames given to the spy below leave it
    // undetected.
    defector->defect(players.player(1).getDefaultTeam(), 0);
    EXPECT_EQ(defector->getControllingPlayer(), &players.player(1));
    EXPECT_FALSE(defector->isUndetectedDefector());
    EXPECT_EQ(defector->getRelationshipTo(enemy), ALLIES);
    EXPECT_EQ(defector->getScriptStatus() & Object::SCRIPT_STATUS_UNSELLABLE, 0); // captured: sellable again
    // The control bar request waits in the queue, so the client's counter is read after the flush.
    harness.queue.flush();
    EXPECT_EQ(harness.client.controlBarDirty, 1);

    Object* spy = harness.create("Tank", players.player(0).getDefaultTeam());
    spy->defect(players.player(1).getDefaultTeam(), 300);
    EXPECT_TRUE(spy->isUndetectedDefector());
    // The two directions differ while the spy is undetected: it sees its new side as neutral,
    // while that side already sees it as an ally.
    EXPECT_EQ(spy->getRelationshipTo(enemy), NEUTRAL);
    EXPECT_EQ(enemy->getRelationshipTo(spy), ALLIES);
    EXPECT_EQ(defector->getRelationshipTo(spy), ALLIES);
}

TEST_F(ObjectDefectTest, DefectionIsRefusedWhileContainedBuildingOrToTheOwnTeam)
{
    Object* tank = harness.create("Tank", players.player(0).getDefaultTeam());
    tank->defect(players.player(0).getDefaultTeam(), 0);
    EXPECT_EQ(tank->getControllingPlayer(), &players.player(0));

    tank->setStatus(objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION), true);
    tank->defect(players.player(1).getDefaultTeam(), 0);
    EXPECT_EQ(tank->getControllingPlayer(), &players.player(0));
    // Lifted again so that the next refusal can come from the container alone.
    tank->setStatus(objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION), false);

    Object* carrier = harness.create("Tank", players.player(0).getDefaultTeam());
    tank->onContainedBy(carrier);
    EXPECT_TRUE(tank->testStatus(OBJECT_STATUS_UNSELECTABLE));
    tank->defect(players.player(1).getDefaultTeam(), 0);
    EXPECT_EQ(tank->getControllingPlayer(), &players.player(0));
    tank->onReleasedFromContainer();
    EXPECT_FALSE(tank->testStatus(OBJECT_STATUS_UNSELECTABLE));
    // The same call as before the release now succeeds, which ties the refusal to being contained.
    tank->defect(players.player(1).getDefaultTeam(), 0);
    EXPECT_EQ(tank->getControllingPlayer(), &players.player(1));
}

} // namespace
