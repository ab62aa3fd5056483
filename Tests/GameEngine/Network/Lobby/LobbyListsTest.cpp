/*
 * Checks the lists of games and players that a lobby has heard of. Games are handed over as
 * unique_ptr and kept in a linked chain sorted by name, which walkGames follows from firstGame;
 * players are keyed by address. The tests cover order, unlinking, capacity and expiry by age, and
 * the raw pointers they keep stay usable while the list, or the pointer returned by removeGame,
 * owns the game.
 */
#include "GameEngine/Network/Lobby/LobbyLists.h"
#include "Tests/GameEngine/Common/GameSetup/SetupTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using LobbyListsTest = Tests::SetupWorld;

std::unique_ptr<LANGameInfo> gameNamed(const char16_t* name, uint32_t lastHeard = 0)
{
    auto game = std::make_unique<LANGameInfo>();
    game->gameName = name;
    game->lastHeard = lastHeard;
    return game;
}

std::vector<std::u16string> walkGames(const LobbyLists& lists)
{
    std::vector<std::u16string> names;
    for (const LANGameInfo* game = lists.firstGame(); game != nullptr; game = game->nextGame)
        names.emplace_back(game->gameName.str());
    return names;
}

// Insertion runs b, A, a. A goes before b, and a equals A without case, so it lands behind the
// earlier one: A, a, b.
TEST_F(LobbyListsTest, GamesSortIgnoringCaseAndStably)
{
    LobbyLists lists;
    LANGameInfo* upper = nullptr;
    for (const char16_t* name : {u"b", u"A", u"a"}) {
        LANGameInfo* added = lists.addGame(gameNamed(name));
        if (name[0] == u'A')
            upper = added;
    }
    EXPECT_EQ(walkGames(lists), (std::vector<std::u16string>{u"A", u"a", u"b"}));
    EXPECT_EQ(lists.firstGame(), upper);
    EXPECT_EQ(lists.addGame(nullptr), nullptr);

    lists.addGame(gameNamed(u"ABC"));
    EXPECT_EQ(lists.findGame(u"abc"), nullptr); // lookups compare exactly
    EXPECT_NE(lists.findGame(u"ABC"), nullptr);
}

TEST_F(LobbyListsTest, ARemovedGameIsUnlinkedAndItsNeighboursJoin)
{
    LobbyLists lists;
    for (const char16_t* name : {u"x", u"y", u"z"})
        lists.addGame(gameNamed(name));
    LANGameInfo* y = lists.findGame(u"y");
    // The returned pointer owns the game from here, so y still points at a live object when it is
    // compared below and passed to removeGame again.
    std::unique_ptr<LANGameInfo> removed = lists.removeGame(y);
    ASSERT_EQ(removed.get(), y);
    EXPECT_EQ(removed->nextGame, nullptr);
    EXPECT_EQ(lists.findGame(u"x")->nextGame, lists.findGame(u"z"));
    EXPECT_EQ(lists.removeGame(y), nullptr); // no longer listed
}

TEST_F(LobbyListsTest, AtMost64GamesAnd128Players)
{
    LobbyLists lists;
    for (int i = 0; i < 65; ++i) {
        // The 65 names run from '0' to 'p', all different, so the last is turned down for capacity
        // and not as a duplicate.
        const std::u16string name(1, char16_t(u'0' + i));
        LANGameInfo* added = lists.addGame(gameNamed(name.c_str()));
        EXPECT_EQ(added != nullptr, i < 64) << i;
    }
    for (uint32_t address = 1; address <= 128; ++address)
        ASSERT_NE(lists.addOrUpdatePlayer(address, u"p", 0), nullptr);
    EXPECT_EQ(lists.addOrUpdatePlayer(129, u"p", 0), nullptr);
    EXPECT_EQ(lists.findPlayer(129), nullptr);
    // Address 7 is already listed, so the full table updates it in place and the count stays 128.
    LobbyPlayer* updated = lists.addOrUpdatePlayer(7, u"Seven", 55);
    ASSERT_NE(updated, nullptr);
    EXPECT_EQ(updated->lastHeard, 55u);
    EXPECT_EQ(lists.playerCount(), 128u);
    EXPECT_TRUE(lists.removePlayer(7));
    EXPECT_FALSE(lists.removePlayer(7));
}

TEST_F(LobbyListsTest, ExpireKeepsTheLocalPlayerAndTheCurrentGameAcrossTheTimerWrap)
{
    LobbyLists lists;
    // Ages come from unsigned subtraction, which survives the wrap: 5000 - 0xFFFF0000 is 70,536
    // ms, past the 20,000 ms limit, while the fresh game stays below it.
    const uint32_t now = 5000; // the timer wrapped since the old entries were heard of
    LANGameInfo* current = lists.addGame(gameNamed(u"current", 0xFFFF0000u));
    lists.addGame(gameNamed(u"old", 0xFFFF0000u));
    lists.addGame(gameNamed(u"fresh", 0xFFFFF000u)); // 9,096 ms ago
    lists.addOrUpdatePlayer(1, u"me", 0xFFFF0000u);
    lists.addOrUpdatePlayer(2, u"gone", 0xFFFF0000u);
    lists.addOrUpdatePlayer(3, u"here", now);

    const LobbyLists::Expired expired = lists.expire(now, 20000, 20000, current, 1);
    EXPECT_TRUE(expired.gamesChanged);
    EXPECT_TRUE(expired.playersChanged);
    EXPECT_EQ(walkGames(lists), (std::vector<std::u16string>{u"current", u"fresh"}));
    EXPECT_NE(lists.findPlayer(1), nullptr);
    EXPECT_EQ(lists.findPlayer(2), nullptr);
    EXPECT_NE(lists.findPlayer(3), nullptr);

    // A second run at the same time finds nothing left to drop, so neither change flag is raised.
    const LobbyLists::Expired again = lists.expire(now, 20000, 20000, current, 1);
    EXPECT_FALSE(again.gamesChanged);
    EXPECT_FALSE(again.playersChanged);
}

} // namespace
