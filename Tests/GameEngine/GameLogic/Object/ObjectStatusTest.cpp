// Status side effects: unchanged words, the defined bits, the repulsor wake-up, mines under a
// structure whose construction state changes, and the script status's disabled states.
#include "Tests/Support/LogicFixtures.h"
#include "Tests/Support/LogicTestHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace Tests;

// Both types are made at the origin unless moved. The depot's box reaches 20 from there, so a new
// mine of radius 2 lies under it, while one moved to 500, 500 does not.
const char* const STATUS_TYPES = "Object Depot\n"
                                 "  KindOf = STRUCTURE\n"
                                 "  Geometry = BOX\n  GeometryMajorRadius = 20\n  GeometryMinorRadius = 20\n"
                                 "  GeometryHeight = 10\n"
                                 "End\n"
                                 "Object Mine\n"
                                 "  KindOf = MINE\n"
                                 "  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 1\n"
                                 "End\n";

class ObjectStatusTest : public ::testing::Test {
protected:
    ObjectStatusTest()
    {
        harness.load(logicObjectTypes());
        harness.load(STATUS_TYPES);
    }
    LogicTestHarness harness;
};

TEST_F(ObjectStatusTest, OnlyAChangedWordHasEffectsAndClearingKeepsTheDefinedBits)
{
    const uint64_t construction = objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION);
    Object* depot = harness.create("Depot", harness.players.player(0).getDefaultTeam(), construction);
    Object* mine = harness.create("Mine", harness.players.player(0).getDefaultTeam());
    depot->setStatus(construction, true); // already set: nothing
    EXPECT_EQ(harness.logic.getDestroyListSize(), 0u);
    EXPECT_FALSE(mine->testStatus(OBJECT_STATUS_DESTROYED));

    // Setting REPULSOR wakes the repulsor helper 60 frames on; setting it again changes nothing.
    harness.ai.data.enableRepulsors = true;
    // The soldier has to be made after repulsors are enabled, because the helper is chosen at
    // construction; otherwise getHelper would return null.
    Object* soldier = harness.create("Soldier");
    UpdateModule* repulsor = soldier->getHelper(HELPER_REPULSOR);
    ASSERT_NE(repulsor, nullptr);
    harness.logic.setFrame(10);
    soldier->setStatus(objectStatusBit(OBJECT_STATUS_REPULSOR), true);
    EXPECT_EQ(repulsor->getWakeFrame(), 70u);
    // A second wake-up from here would give 20 + 60 = 80, so a wake frame still at 70 shows that
    // the unchanged word was skipped.
    harness.logic.setFrame(20);
    soldier->setStatus(objectStatusBit(OBJECT_STATUS_REPULSOR), true);
    EXPECT_EQ(repulsor->getWakeFrame(), 70u);

    depot->setStatus(uint64_t{0xF} << 45, true);                      // bits above 44 are stored as given...
    // The depot never had REPULSOR, yet this call changes its word: 0xF << 45 set bits 45 to 48,
    // and the masking done by a clearing takes them out.
    depot->setStatus(objectStatusBit(OBJECT_STATUS_REPULSOR), false); // ...and a clearing drops them
    EXPECT_EQ(depot->getStatusBits() >> 45, 0u);
}

TEST_F(ObjectStatusTest, FinishingConstructionRemovesOnlyFriendlyMinesUnderneathSilently)
{
    FakePlayerList& players = harness.players;
    // The relation must stand before the construction bit is cleared, since that is when the mines
    // underneath are sorted into friendly and enemy.
    players.setRelation(0, 1, ENEMIES);
    const uint64_t construction = objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION);
    Object* depot = harness.create("Depot", players.player(0).getDefaultTeam(), construction);
    Object* friendly = harness.create("Mine", players.player(0).getDefaultTeam());
    Object* enemy = harness.create("Mine", players.player(1).getDefaultTeam());
    Object* away = harness.create("Mine", players.player(0).getDefaultTeam());
    away->setPosition({500.0f, 500.0f, 0.0f});
    // The ID is copied now because processDestroyList deletes the mine, after which the friendly
    // pointer must not be read.
    const ObjectID friendlyId = friendly->getID();

    // The clearing marks the friendly mine as destroyed at once, but the mine stays allocated
    // until the destroy list is processed, so its status can still be tested.
    depot->setStatus(construction, false);
    EXPECT_TRUE(friendly->testStatus(OBJECT_STATUS_DESTROYED));
    EXPECT_FALSE(enemy->testStatus(OBJECT_STATUS_DESTROYED)); // killed, once damage exists
    EXPECT_FALSE(away->testStatus(OBJECT_STATUS_DESTROYED));
    harness.logic.processDestroyList();
    EXPECT_EQ(harness.logic.findObjectByID(friendlyId), nullptr);
}

TEST_F(ObjectStatusTest, TheScriptStatusSwitchesTheScriptDisabledStates)
{
    Object* tank = harness.create("Tank");
    tank->setScriptStatus(Object::SCRIPT_STATUS_DISABLED | Object::SCRIPT_STATUS_UNSELLABLE, true);
    EXPECT_TRUE(tank->isDisabledByType(DISABLED_SCRIPT_DISABLED));
    EXPECT_FALSE(tank->isDisabledByType(DISABLED_SCRIPT_UNDERPOWERED));
    EXPECT_EQ(tank->getDisabledUntil(DISABLED_SCRIPT_DISABLED), Object::UNTIL_CLEARED);
    tank->setScriptStatus(Object::SCRIPT_STATUS_UNPOWERED, true);
    EXPECT_TRUE(tank->isDisabledByType(DISABLED_SCRIPT_UNDERPOWERED));
    // Both bits go in one call. UNSELLABLE stays set and has no disabled state of its own, so the
    // tank as a whole is no longer disabled.
    tank->setScriptStatus(Object::SCRIPT_STATUS_DISABLED | Object::SCRIPT_STATUS_UNPOWERED, false);
    EXPECT_FALSE(tank->isDisabled());
    EXPECT_EQ(tank->getScriptStatus(), Object::SCRIPT_STATUS_UNSELLABLE);
}

} // namespace
