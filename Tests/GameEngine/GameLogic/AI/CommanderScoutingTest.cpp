// The commander's scout: when one goes out, which unit it is, when it gets a new target, and the
// enemy base as sightings and start positions give it.

#include "Tests/GameEngine/GameLogic/AI/CommanderWorld.h"

#include "GameEngine/GameLogic/Object/Update/AICommand.h"

namespace {

using namespace Tests;

// Commander 2 with its base at (500, 500), radius 300, against player 1; start positions 1 at
// (1500, 500) and 2 at (500, 1500), as far from the base.
class CommanderScoutingTest : public CommanderWorld {
protected:
    CommanderScoutingTest() : self(start())
    {
        self.placeBase({500.0f, 500.0f, 0.0f}, 300.0f);
        self.setStartPositions({{1, {1500.0f, 500.0f, 0.0f}}, {2, {500.0f, 1500.0f, 0.0f}}});
    }
    TestCommander& start()
    {
        makePlayers({{"PlyrOne", true}, {"PlyrTwo", false}});
        relate(1, 2, ENEMIES);
        unit(1, "Rover", 3900.0f, 3900.0f);
        return commanderOf(2);
    }
    // The last order of the unit: its kind and place.
    static const AICommandRecord& lastOrder(Object* unit) { return aiOf(unit).commands.back(); }

    TestCommander& self;
};

TEST_F(CommanderScoutingTest, NobodyGoesOutBeforeFrame900OrWithFewerThanThreeCandidates)
{
    std::vector<Object*> idle = units(2, "Rover", 2, 600.0f, 500.0f);
    Object* busy = unit(2, "Rover", 600.0f, 500.0f);
    aiOf(busy).idle = false;
    unit(2, "Rover", 600.0f, 2100.0f); // beyond the base's radius + 1,200
    at(900);
    self.updateScouting();
    EXPECT_EQ(self.m_scoutId, INVALID_ID) << "two candidates";
    aiOf(busy).idle = true;
    at(899);
    self.updateScouting();
    EXPECT_EQ(self.m_scoutId, INVALID_ID) << "too early";
    at(900);
    self.updateScouting();
    Object* scout = firstListed({idle[0], idle[1], busy});
    ASSERT_EQ(self.m_scoutId, scout->getID()) << "the first of equals";
    EXPECT_EQ(lastOrder(scout).command, AICMD_MOVE_TO_POSITION);
    EXPECT_EQ(lastOrder(scout).source, CMD_FROM_AI);
    EXPECT_EQ(lastOrder(scout).position.x, 1500.0f) << "the first of equally near starts";
    EXPECT_EQ(lines("KIAUFKLAERUNG "),
              std::vector<std::string>{"KIAUFKLAERUNG 900 spieler 2 spaeher Rover ziel 1500 500"});
    EXPECT_TRUE(self.isAssignedUnit(scout->getID()));
}

TEST_F(CommanderScoutingTest, AVehicleIsTakenBeforeAnyInfantryThenTheCheaperOne)
{
    unit(2, "Grunt", 600.0f, 500.0f);
    unit(2, "Rover", 600.0f, 500.0f);
    unit(2, "Trooper", 600.0f, 500.0f);
    Object* buggy = unit(2, "Buggy", 600.0f, 500.0f);
    unit(2, "Heavy", 600.0f, 500.0f);
    at(1000);
    self.updateScouting();
    EXPECT_EQ(self.m_scoutId, buggy->getID());
}

TEST_F(CommanderScoutingTest, AnIdleOrLongSentScoutGetsTheNearestTargetFromWhereItStands)
{
    std::vector<Object*> rovers = units(2, "Rover", 3, 600.0f, 500.0f);
    Object* scout = firstListed(rovers);
    at(1000);
    self.updateScouting();
    ASSERT_EQ(self.m_scoutId, scout->getID());
    lines("KIAUFKLAERUNG ");

    // On its way (fogged target, moving): no new order, even at 4,500 frames.
    aiOf(scout).idle = false;
    scout->setPosition({600.0f, 1300.0f, 0.0f});
    at(5500);
    self.updateScouting();
    EXPECT_EQ(aiOf(scout).commands.size(), 1u);
    // Idle before the target: sent on from where it stands, to the start now nearer.
    aiOf(scout).idle = true;
    at(5560);
    self.updateScouting();
    ASSERT_EQ(aiOf(scout).commands.size(), 2u);
    EXPECT_EQ(lastOrder(scout).position.y, 1500.0f);
    EXPECT_EQ(self.m_scoutOrderFrame, 5560u);
    // Moving, but the order is older than 4,500 frames: renewed.
    aiOf(scout).idle = false;
    at(5560 + 4500);
    self.updateScouting();
    EXPECT_EQ(aiOf(scout).commands.size(), 2u);
    at(5560 + 4501);
    self.updateScouting();
    EXPECT_EQ(aiOf(scout).commands.size(), 3u);
    EXPECT_EQ(lines("KIAUFKLAERUNG "),
              (std::vector<std::string>{"KIAUFKLAERUNG 5560 spieler 2 spaeher Rover ziel 500 1500",
                                        "KIAUFKLAERUNG 10061 spieler 2 spaeher Rover ziel 500 1500"}));

    // Every start seen (the scout stands at its target): home, and free again.
    self.m_seenStartPositions = 3;
    aiOf(scout).idle = true;
    at(10200);
    self.updateScouting();
    EXPECT_EQ(lastOrder(scout).position.x, 500.0f);
    EXPECT_EQ(lastOrder(scout).position.y, 500.0f);
    EXPECT_EQ(self.m_scoutId, INVALID_ID);
    EXPECT_EQ(lines("KIAUFKLAERUNG "), std::vector<std::string>{"KIAUFKLAERUNG 10200 spieler 2 fertig einheit Rover"});
}

TEST_F(CommanderScoutingTest, TheEnemyBaseComesFromSightingsThenFromUnseenStarts)
{
    const Coord3D from{500.0f, 500.0f, 0.0f};
    Coord3D found{};
    ObjectID id = INVALID_ID;
    // Start 2 is unseen: it answers while nothing of the player is remembered.
    self.m_seenStartPositions = 1;
    ASSERT_TRUE(self.locatePlayerBase(player(1), from, found, id));
    EXPECT_EQ(found.y, 1500.0f);
    EXPECT_EQ(id, INVALID_ID);

    // Every start seen: the units' plain mean, then the nearest structure (the lower id of equals).
    self.m_seenStartPositions = 3;
    EXPECT_FALSE(self.locatePlayerBase(player(1), from, found, id)) << "neither sightings nor unseen starts";
    self.remember(static_cast<ObjectID>(50), 1, {1000.0f, 2000.0f, 0.0f}, false, 900.0f);
    self.remember(static_cast<ObjectID>(51), 1, {2000.0f, 3000.0f, 0.0f}, false, 100.0f);
    self.remember(static_cast<ObjectID>(52), 2, {100.0f, 100.0f, 0.0f}, true); // another owner's
    ASSERT_TRUE(self.locatePlayerBase(player(1), from, found, id));
    EXPECT_EQ(found.x, 1500.0f);
    EXPECT_EQ(found.y, 2500.0f);
    EXPECT_EQ(id, INVALID_ID);
    self.remember(static_cast<ObjectID>(61), 1, {500.0f, 1500.0f, 0.0f}, true);
    self.remember(static_cast<ObjectID>(60), 1, {1500.0f, 500.0f, 0.0f}, true);
    self.remember(static_cast<ObjectID>(62), 1, {3000.0f, 500.0f, 0.0f}, true);
    ASSERT_TRUE(self.locatePlayerBase(player(1), from, found, id));
    EXPECT_EQ(id, static_cast<ObjectID>(60));
    EXPECT_EQ(found.x, 1500.0f);
}

} // namespace
