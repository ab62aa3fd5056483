// The commander's focus enemy: a followed beacon's enemy, the allied commanders' leader, the cost of
// each remembered enemy and the margins that keep a focus.

#include "Tests/GameEngine/GameLogic/AI/CommanderWorld.h"

namespace {

using namespace Tests;

// Commander 2 with an own hut at (100, 100) against the computers 1, 3 and 4 (each with a unit far
// off in the fog); player 5, allied with 2, has a hut at the same place.
class CommanderFocusTest : public CommanderWorld {
protected:
    CommanderFocusTest()
    {
        makePlayers(
            {{"PlyrOne", false}, {"PlyrTwo", false}, {"PlyrThree", false}, {"PlyrFour", false}, {"PlyrFive", false}});
        for (int32_t enemy : {1, 3, 4}) {
            relate(2, enemy, ENEMIES);
            relate(5, enemy, ENEMIES);
            unit(enemy, "Rover", 3900.0f, 3900.0f);
        }
        relate(2, 5, ALLIES);
        unit(2, "Hut", 100.0f, 100.0f);
        unit(5, "Hut", 100.0f, 100.0f);
    }
    // Runs the choice at `frame`; the KIFOKUS lines it wrote.
    std::vector<std::string> chooseAt(TestCommander& commander, uint32_t frame)
    {
        at(frame);
        commander.chooseFocusEnemy();
        return lines("KIFOKUS ");
    }
    using Lines = std::vector<std::string>;
};

TEST_F(CommanderFocusTest, AFollowedBeaconsEnemyComesFirstAtNoCost)
{
    TestCommander& self = commanderOf(2);
    self.remember(static_cast<ObjectID>(901), 1, {100.0f, 600.0f, 0.0f}, true); // the cheapest by score
    self.m_followBeaconFrame = 10;
    self.m_followBeaconEnemy = 3;
    EXPECT_EQ(chooseAt(self, 100), Lines{"KIFOKUS 100 spieler 2 gegner 3 vorher -1 grund markierung kosten 0"});
    EXPECT_EQ(self.getCurrentAIEnemy(), &player(3));
    EXPECT_TRUE(chooseAt(self, 101).empty()) << "the same player again writes nothing";

    // A beacon's enemy index of none or past the list names nobody: the score decides.
    for (int32_t none : {-1, 6}) {
        TestCommander& other = commanderOf(2);
        other.remember(static_cast<ObjectID>(901), 1, {100.0f, 600.0f, 0.0f}, true);
        other.m_followBeaconFrame = 10;
        other.m_followBeaconEnemy = none;
        EXPECT_EQ(chooseAt(other, 200), Lines{"KIFOKUS 200 spieler 2 gegner 1 vorher -1 grund wahl kosten 500"})
            << none;
    }
}

TEST_F(CommanderFocusTest, TheAlliedCommanderOfTheLowerIndexLeads)
{
    TestCommander& leader = commanderOf(2);
    TestCommander& follower = commanderOf(5);
    leader.remember(static_cast<ObjectID>(901), 1, {100.0f, 600.0f, 0.0f}, true);
    follower.remember(static_cast<ObjectID>(902), 3, {100.0f, 2000.0f, 0.0f}, true);

    // Without the leader's focus the follower scores by itself.
    EXPECT_EQ(chooseAt(follower, 100), Lines{"KIFOKUS 100 spieler 5 gegner 3 vorher -1 grund wahl kosten 1900"});
    EXPECT_EQ(chooseAt(leader, 101), Lines{"KIFOKUS 101 spieler 2 gegner 1 vorher -1 grund wahl kosten 500"});
    EXPECT_EQ(chooseAt(follower, 102), Lines{"KIFOKUS 102 spieler 5 gegner 1 vorher 3 grund buendnis kosten 0"});

    // A leader's focus that is no enemy of the follower's: the follower scores again.
    relate(5, 1, NEUTRAL);
    EXPECT_EQ(chooseAt(follower, 103), Lines{"KIFOKUS 103 spieler 5 gegner 3 vorher 1 grund wahl kosten 1900"});
}

TEST_F(CommanderFocusTest, OnlyRememberedEnemiesAreScoredAndStructuresAddNoValue)
{
    TestCommander& self = commanderOf(2);
    // Player 3 by a structure 1,000 away: cost 1,000. Player 1 by a unit of 900 500 away: the mean
    // enemy value is (900 + 0 + 0) / 3, so 1,500 x 900 / 300 + 500. Player 4 is remembered by
    // nothing: it is not scored (at the origin it would cost 141).
    self.remember(static_cast<ObjectID>(901), 3, {100.0f, 1100.0f, 0.0f}, true, 400.0f);
    self.remember(static_cast<ObjectID>(902), 1, {100.0f, 600.0f, 0.0f}, false, 900.0f);
    EXPECT_EQ(chooseAt(self, 100), Lines{"KIFOKUS 100 spieler 2 gegner 3 vorher -1 grund wahl kosten 1000"});
}

TEST_F(CommanderFocusTest, AFocusGivesWayOnlyToAClearlyCheaperEnemyAndSoonerOnlyUnderPressure)
{
    struct Case {
        const char* what;
        float distance;      // of player 3's structure; player 1's focus costs 2,000
        const char* presser; // a unit of player 3 visible at the own hut, or none
        uint32_t framesSinceChange;
        const char* line; // nullptr: the focus stays
    };
    const Case cases[] = {
        {"999 cheaper", 1001.0f, nullptr, 1350, nullptr},
        {"1,001 cheaper, too soon", 999.0f, nullptr, 1349, nullptr},
        {"1,001 cheaper", 999.0f, nullptr, 1350, "grund wechsel kosten 999"},
        {"pressure 1,999, too soon", 2000.0f, "Brute", 1349, nullptr},
        {"pressure 2,000, sooner", 2000.0f, "Heavy", 1349, "grund druck kosten 500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestCommander& self = commanderOf(2);
        self.remember(static_cast<ObjectID>(901), 1, {100.0f, 2100.0f, 0.0f}, true);
        self.remember(static_cast<ObjectID>(902), 3, {100.0f, 100.0f + c.distance, 0.0f}, true);
        at(1000);
        self.setFocusEnemy(&player(1), "wahl", 2000.0f);
        lines("KIFOKUS ");
        Object* presser = c.presser != nullptr ? unit(3, c.presser, 300.0f, 100.0f) : nullptr;
        see(2, 300.0f, 100.0f);
        const Lines written = chooseAt(self, 1000 + c.framesSinceChange);
        if (c.line == nullptr) {
            EXPECT_TRUE(written.empty());
            EXPECT_EQ(self.getCurrentAIEnemy(), &player(1));
        } else {
            ASSERT_EQ(written.size(), 1u);
            EXPECT_NE(written[0].find("gegner 3 vorher 1 " + std::string(c.line)), std::string::npos) << written[0];
        }
        if (presser != nullptr)
            kill(presser);
    }
}

TEST_F(CommanderFocusTest, TheChoiceIsMadeAtMostEvery150Frames)
{
    TestCommander& self = commanderOf(2);
    self.remember(static_cast<ObjectID>(901), 1, {100.0f, 2100.0f, 0.0f}, true);
    at(3000);
    EXPECT_EQ(self.getAIEnemy(), &player(1));
    self.remember(static_cast<ObjectID>(902), 3, {100.0f, 110.0f, 0.0f}, true); // far cheaper now
    self.m_focusChangeFrame = 0;
    at(3149);
    EXPECT_EQ(self.getAIEnemy(), &player(1));
    at(3150);
    EXPECT_EQ(self.getAIEnemy(), &player(3));
}

} // namespace
