// Victory conditions of multiplayer matches: who is listed, when the match is over, who won, and
// what a defeat does at the start of a match and later.
#include "GameEngine/GameLogic/System/VictoryConditions.h"
#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "Tests/Support/LogicFrameFakes.h"
#include "Tests/Support/LogicTestHarness.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using namespace Tests;

// The three types separate the parts of the rule: a structure that counts, a structure that does
// not, and a unit.
const char* victoryTypes()
{
    return "Object Base\n  KindOf = STRUCTURE MP_COUNT_FOR_VICTORY\nEnd\n"
           "Object Hut\n  KindOf = STRUCTURE\nEnd\n"
           "Object Rover\n  KindOf = VEHICLE\nEnd\n";
}

// A test calls play() first, because the factions decide who is listed, then start(), and after
// that kill() and updateAt() as needed. The tests' answers about the local side are those of
// player 1.
class VictoryConditionsTest : public ::testing::Test {
protected:
    VictoryConditionsTest()
    {
        harness.load(victoryTypes());
        // TheRecorder is a global, so the old one is kept and put back by the destructor before
        // the recorder member goes away.
        m_oldRecorder = TheRecorder;
        TheRecorder = &recorder;
        recorder.multiplayer = true;
        victory.init();
    }
    ~VictoryConditionsTest() override { TheRecorder = m_oldRecorder; }

    // The given players take part (faction set, each with a Base); the others have no faction.
    void play(std::initializer_list<int32_t> indices)
    {
        // Every faction is cleared first, so a player from an earlier pass of a looping test is
        // not listed again by accident.
        for (int32_t i = 0; i < FakePlayerList::PLAYER_COUNT; ++i)
            harness.players.player(i).faction.clear();
        for (int32_t i : indices) {
            harness.players.player(i).faction = "FactionTest";
            // Stored under the player's index for kill(), which therefore works only for players
            // named in the latest play().
            bases[static_cast<std::size_t>(i)] = harness.create("Base", &harness.players.player(i).team);
        }
    }
    // A relation has a direction, and an alliance needs both.
    void ally(int32_t a, int32_t b)
    {
        harness.players.setRelation(a, b, ALLIES);
        harness.players.setRelation(b, a, ALLIES);
    }
    void start()
    {
        victory.listPlayers();
        victory.setVictoryConditions(VictoryConditions::VICTORY_CONDITION_STRUCTURES);
    }
    // The object is only queued for removal here, yet it stops counting at once: most tests update
    // straight after this without calling processDestroyList().
    void kill(int32_t player) { harness.logic.destroyObject(bases[static_cast<std::size_t>(player)]); }
    Player* player(int32_t index) { return &harness.players.player(index); }
    // Runs the victory check alone, not a whole logic frame, so a test can jump to any frame
    // number.
    void updateAt(uint32_t frame)
    {
        harness.logic.setFrame(frame);
        victory.update();
    }

    LogicTestHarness harness;
    FakeRecorder recorder;
    VictoryConditions victory;
    std::array<Object*, 16> bases{};

private:
    RecorderClass* m_oldRecorder;
};

TEST_F(VictoryConditionsTest, OutsideMultiplayerNothingHappensAndEveryAnswerIsFalse)
{
    // Switched off before start(), so the players are listed under the single-player rule. Killing
    // player 2 would otherwise leave one side and end the match.
    recorder.multiplayer = false;
    play({1, 2});
    start();
    kill(2);
    updateAt(5);
    EXPECT_EQ(harness.players.player(2).markedDefeated, 0);
    for (int32_t p : {1, 2}) {
        EXPECT_FALSE(victory.isWinner(player(p)));
        EXPECT_FALSE(victory.isLoser(player(p)));
    }
    EXPECT_FALSE(victory.localSideWon());
    EXPECT_FALSE(victory.localSideLost());
    EXPECT_FALSE(victory.isLocalPlayerOut());
    // Frame 0 stands for a match that has not ended.
    EXPECT_EQ(victory.gameOverFrame(), 0u);
}

TEST_F(VictoryConditionsTest, WhenTheMatchIsOverByTheAlliancesOfTheAlivePlayers)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> mutual;
        std::vector<std::pair<int32_t, int32_t>> oneWay;
        bool over;
    };
    const Case cases[] = {
        {"all mutually allied", {{1, 2}, {1, 3}, {2, 3}}, {}, true},
        // Only the first alive player is compared with the others.
        {"second and third allied with the first, enemies of each other", {{1, 2}, {1, 3}}, {}, true},
        {"allied one way only", {{1, 3}}, {{1, 2}}, false},
        {"nobody allied", {}, {}, false},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so the objects, the victory state and the relations are all
        // put back. ally() only adds alliances, so without the loop below those of the first case
        // would leak into the next ones.
        harness.logic.reset();
        victory.reset();
        for (int32_t a = 0; a < 16; ++a)
            for (int32_t b = 0; b < 16; ++b)
                harness.players.setRelation(a, b, a == b ? ALLIES : ENEMIES);
        play({1, 2, 3});
        for (auto [a, b] : c.mutual)
            ally(a, b);
        // Only the direction from a to b is set. In the third case player 1 regards 2 as an ally
        // but 2 still regards 1 as an enemy, so the match goes on.
        for (auto [a, b] : c.oneWay)
            harness.players.setRelation(a, b, ALLIES);
        start();
        updateAt(7);
        EXPECT_EQ(victory.isGameOver(), c.over) << c.what;
        EXPECT_EQ(victory.gameOverFrame(), c.over ? 7u : 0u) << c.what;
        EXPECT_EQ(victory.localSideWon(), c.over) << c.what;
        EXPECT_FALSE(victory.localSideLost()) << c.what;
    }
}

TEST_F(VictoryConditionsTest, OneListedPlayerWinsAtTheFirstUpdateAndTheRestAreNeverListed)
{
    play({1, 4});
    // Overrides what play() set: player 4 has a Base but a civilian faction, and player 2 has a
    // proper faction but observes. That leaves player 1 as the only one listed.
    harness.players.player(4).faction = "FactionCivilian";
    harness.players.player(2).faction = "FactionTest";
    harness.players.player(2).observer = true;
    start();
    updateAt(3);
    EXPECT_TRUE(victory.isGameOver());
    EXPECT_TRUE(victory.isWinner(player(1)));
    EXPECT_FALSE(victory.isWinner(player(4)));
    // Once the match is over, a player who has not won counts as a loser, listed or not. A null
    // player is neither.
    EXPECT_TRUE(victory.isLoser(player(4)));
    EXPECT_FALSE(victory.isLoser(nullptr));
    // An unlisted player allied with an alive listed one has won too.
    ally(1, 5);
    EXPECT_TRUE(victory.isWinner(player(5)));
    // Losing is not the same as being defeated: an unlisted player is never marked.
    EXPECT_EQ(harness.players.player(4).markedDefeated, 0);
}

TEST_F(VictoryConditionsTest, AllDefeatedInOneFrameEndsTheMatchWithoutAWinner)
{
    play({1, 2});
    start();
    // An update with both alive comes first, so the end at frame 11 is due to the two defeats and
    // not to the listing.
    updateAt(10);
    ASSERT_FALSE(victory.isGameOver());
    kill(1);
    kill(2);
    updateAt(11);
    EXPECT_TRUE(victory.isGameOver());
    EXPECT_FALSE(victory.isWinner(player(1)));
    EXPECT_FALSE(victory.isWinner(player(2)));
    EXPECT_TRUE(victory.localSideLost());
    EXPECT_TRUE(victory.isLocalPlayerOut());
    EXPECT_EQ(harness.players.player(1).markedDefeated, 1);
    EXPECT_EQ(harness.players.player(2).markedDefeated, 1);
    // markedDefeated counts the calls, so a second handling would show as 2.
    updateAt(12);
    EXPECT_EQ(harness.players.player(2).markedDefeated, 1) << "a defeat is handled once";
}

TEST_F(VictoryConditionsTest, ADefeatAtTheStartIsSilentButStillMarksThePlayerOut)
{
    for (uint32_t frame : {0u, 1u, 2u}) {
        harness.logic.reset();
        victory.reset();
        harness.client.interfaceCalls.clear();
        harness.client.uiMessages.clear();
        harness.client.hasInGameUI = true;
        play({1, 2, 3});
        // Leaves players 1 and 2 as the listed ones; player 3 keeps its Base but no longer takes
        // part.
        harness.players.player(3).faction.clear();
        harness.players.player(2).faction = "FactionTest";
        harness.players.player(2).displayName = UnicodeString(u"Ann");
        // The fake player keeps its defeat from the previous pass, so it is cleared before the
        // next one.
        harness.players.player(2).defeated = false;
        harness.players.player(2).markedDefeated = 0;
        // Killed before start(), so player 2 is listed but has nothing left at the first update.
        kill(2);
        start();
        updateAt(frame);
        // The interface calls wait in the queue and reach the client only when it is flushed.
        harness.queue.flush();
        EXPECT_EQ(harness.players.player(2).markedDefeated, 1) << frame;
        // Frames 0 and 1 are silent; at frame 2 the message and the decal refresh appear. The
        // diplomacy list is refreshed in both cases, after the decals.
        const bool loud = frame > 1;
        EXPECT_EQ(harness.client.uiMessages.size(), loud ? 1u : 0u) << frame;
        std::vector<std::string> expected;
        if (loud)
            expected.push_back("refreshFakeStructureDecals");
        expected.push_back("populateDiplomacyPlayerList");
        EXPECT_EQ(harness.client.interfaceCalls, expected) << frame;
    }
}

TEST_F(VictoryConditionsTest, OnlyALivingStructureThatCountsForVictoryKeepsAPlayerIn)
{
    play({1, 2});
    start();
    Team* team = &harness.players.player(2).team;
    harness.create("Rover", team);
    harness.create("Hut", team);
    EXPECT_FALSE(victory.isPlayerOut(player(2)));
    Object* base = bases[2];
    // Setting the status by hand shows that a destroyed Base stops counting while it is still a
    // team member. Clearing it brings the player back in, so the answer is worked out at each call
    // and not remembered.
    base->setStatus(objectStatusBit(OBJECT_STATUS_DESTROYED), true);
    EXPECT_TRUE(victory.isPlayerOut(player(2))) << "units and an uncounted structure";
    base->setStatus(objectStatusBit(OBJECT_STATUS_DESTROYED), false);
    EXPECT_FALSE(victory.isPlayerOut(player(2)));
    // Under the word 3 any non-projectile member counts.
    victory.setVictoryConditions(3);
    // The Base is really removed this time, so the Rover and the Hut alone keep the player in.
    kill(2);
    harness.logic.processDestroyList();
    EXPECT_FALSE(victory.isPlayerOut(player(2)));
    EXPECT_FALSE(victory.isPlayerOut(nullptr));
}

TEST_F(VictoryConditionsTest, OnlyAComputerSlotRecordsTheFrameItsDefeatedPlayerLeft)
{
    GameInfo setup;
    std::array<GameSlot, MAX_SLOTS> slots;
    for (int i = 0; i < MAX_SLOTS; ++i)
        setup.attachSlot(i, &slots[static_cast<std::size_t>(i)]);
    slots[1].setState(SLOT_PLAYER, UnicodeString(u"Human"), 2);
    slots[2].setState(SLOT_MED_AI, UnicodeString(u"Computer"), 3);
    GameInfo* previous = TheGameInfo;
    TheGameInfo = &setup;
    play({1, 2, 3});
    start();
    // Both players fall in the same update, so only the kind of slot can explain the different
    // frames. Player 3 stays alive.
    kill(1);
    kill(2);
    updateAt(40);
    // Restored before the checks, because setup is a local that the global must not outlive.
    TheGameInfo = previous;
    EXPECT_EQ(harness.players.player(1).markedDefeated, 1);
    EXPECT_EQ(harness.players.player(2).markedDefeated, 1);
    EXPECT_EQ(slots[1].getFrameLeft(), 0) << "a human slot";
    EXPECT_EQ(slots[2].getFrameLeft(), 40) << "a computer slot";
}

// A player's members on any of its teams count, not only those of its default team.
TEST_F(VictoryConditionsTest, AStructureOnAnyOfThePlayersTeamsKeepsItIn)
{
    play({1, 2});
    start();
    FakeTeam second(&harness.players.player(2), "teamSecond");
    harness.players.player(2).otherTeams.push_back(&second);
    Object* base = harness.create("Base", &second);
    // Removes the Base of the default team, which leaves only the one on the second team.
    kill(2);
    harness.logic.processDestroyList();
    EXPECT_FALSE(victory.isPlayerOut(player(2))) << "the Base of its second team";
    updateAt(5);
    EXPECT_FALSE(victory.isGameOver());
    // The fake team is a local, so its Base and the player's pointer to it are both removed before
    // it goes out of scope.
    harness.logic.destroyObject(base);
    harness.logic.processDestroyList();
    harness.players.player(2).otherTeams.clear();
}

TEST_F(VictoryConditionsTest, AnUnlistedLocalPlayerWatches)
{
    // Player 1, the local one, is left out.
    play({2, 3});
    start();
    EXPECT_TRUE(victory.isLocalObserver());
    harness.queue.flush();
    EXPECT_EQ(harness.client.interfaceCalls, (std::vector<std::string>{"radarForceOn"}));
    EXPECT_FALSE(victory.isLocalPlayerOut());
    updateAt(5);
    EXPECT_FALSE(victory.localSideLost());
    // Player 2 is now the only one alive and wins. The local player is not its ally, so its side
    // has lost, but it was never in the match and so is not out.
    kill(3);
    updateAt(6);
    EXPECT_TRUE(victory.isGameOver());
    EXPECT_FALSE(victory.localSideWon());
    EXPECT_TRUE(victory.localSideLost());
    EXPECT_FALSE(victory.isLocalPlayerOut());
}

// A loaded match lists its players anew and takes the saved state: a defeat handled before the save
// is not handled again, and the match stays over from the frame it ended.
TEST_F(VictoryConditionsTest, ARestoredStateHandlesNoDefeatAgainAndKeepsTheEnd)
{
    play({1, 2});
    start();
    updateAt(10);
    kill(2);
    updateAt(11);
    ASSERT_TRUE(victory.isGameOver());
    ASSERT_EQ(harness.players.player(2).markedDefeated, 1);
    // Taken after the defeat was handled, so it carries both that fact and the end frame.
    const VictoryState saved = victory.savedState();

    victory.reset();
    start();
    // Comes after start(), which lists the players anew. Player 2 still has no Base, so without
    // the saved state the update at frame 12 would mark it a second time and set the end to 12
    // instead of 11.
    victory.restoreState(saved);
    updateAt(12);
    EXPECT_EQ(harness.players.player(2).markedDefeated, 1) << "a defeat is handled once";
    EXPECT_TRUE(victory.isGameOver());
    EXPECT_EQ(victory.gameOverFrame(), 11u);
    EXPECT_TRUE(victory.isWinner(player(1)));
    EXPECT_EQ(victory.getVictoryConditions(), VictoryConditions::VICTORY_CONDITION_STRUCTURES);
}

} // namespace
