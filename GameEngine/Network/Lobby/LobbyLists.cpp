/*
 * Owns the lobby's games and players in two vectors and keeps them sorted and linked. Operations
 * that add, remove or rename an entry end in a sort, which also rebuilds the links that the
 * screens follow. The entries live on the heap, so sorting moves their owners but leaves raw
 * pointers to them valid until the entry is removed.
 */
#include "GameEngine/Network/Lobby/LobbyLists.h"

#include "GameEngine/Common/GameSetup/NameCompare.h"

#include <algorithm>

namespace {

// The unsigned difference survives the timer's wrap: now 5 and lastHeard 0xFFFFFFFB give 10. A
// lastHeard slightly ahead of now gives a negative age, which is not stale. Time-outs must stay
// below 2^31.
bool isStale(uint32_t now, uint32_t lastHeard, uint32_t timeout)
{
    return static_cast<int32_t>(now - lastHeard) >= static_cast<int32_t>(timeout);
}

// Stable sort by name ignoring case, then each entry links to the next.
template <typename Entry, typename Name, typename Link>
void sortAndLink(std::vector<std::unique_ptr<Entry>>& entries, Name name, Link link)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const auto& a, const auto& b) { return compareNamesNoCase(name(*a), name(*b)) < 0; });
    // Links are written after the sort because they follow the final order; the last entry links
    // to null.
    for (std::size_t i = 0; i < entries.size(); ++i)
        link(*entries[i]) = i + 1 < entries.size() ? entries[i + 1].get() : nullptr;
}

} // namespace

void LobbyLists::sortGames()
{
    sortAndLink(
        m_games, [](const LANGameInfo& game) -> const UnicodeString& { return game.gameName; },
        [](LANGameInfo& game) -> LANGameInfo*& { return game.nextGame; });
}

void LobbyLists::sortPlayers()
{
    sortAndLink(
        m_players, [](const LobbyPlayer& player) -> const UnicodeString& { return player.name; },
        [](LobbyPlayer& player) -> LobbyPlayer*& { return player.next; });
}

LANGameInfo* LobbyLists::addGame(std::unique_ptr<LANGameInfo> game)
{
    if (game == nullptr || m_games.size() >= MAX_GAMES)
        return nullptr;
    // Kept before the move, since sorting may put the game at any position.
    LANGameInfo* added = game.get();
    m_games.push_back(std::move(game));
    sortGames();
    return added;
}

std::unique_ptr<LANGameInfo> LobbyLists::removeGame(const LANGameInfo* game)
{
    const auto found =
        std::find_if(m_games.begin(), m_games.end(), [&](const auto& entry) { return entry.get() == game; });
    if (found == m_games.end())
        return nullptr;
    // Ownership is taken out first, as erasing the element would otherwise destroy the game.
    std::unique_ptr<LANGameInfo> removed = std::move(*found);
    m_games.erase(found);
    removed->nextGame = nullptr;
    // The order is still right, but the game before the removed one must link past it.
    sortGames();
    return removed;
}

LANGameInfo* LobbyLists::findGame(const UnicodeString& name) const
{
    for (const auto& game : m_games)
        if (game->gameName == name)
            return game.get();
    return nullptr;
}

LobbyPlayer* LobbyLists::findPlayer(uint32_t address) const
{
    for (const auto& player : m_players)
        if (player->address == address)
            return player.get();
    return nullptr;
}

LobbyPlayer* LobbyLists::addOrUpdatePlayer(uint32_t address, const UnicodeString& name, uint32_t now)
{
    LobbyPlayer* player = findPlayer(address);
    if (player == nullptr) {
        // The limit applies to new players; one already listed is still refreshed when the list is
        // full.
        if (m_players.size() >= MAX_PLAYERS)
            return nullptr;
        player = m_players.emplace_back(std::make_unique<LobbyPlayer>()).get();
        player->address = address;
    }
    player->name = name;
    player->lastHeard = now;
    // A new name can change the player's place even when nobody was added.
    sortPlayers();
    return player;
}

bool LobbyLists::removePlayer(uint32_t address)
{
    const auto found = std::find_if(m_players.begin(), m_players.end(),
                                    [&](const auto& player) { return player->address == address; });
    if (found == m_players.end())
        return false;
    // Destroys the player, so pointers from findPlayer to it end here.
    m_players.erase(found);
    sortPlayers();
    return true;
}

LobbyLists::Expired LobbyLists::expire(uint32_t now, uint32_t gameTimeout, uint32_t playerTimeout,
                                       const LANGameInfo* keepGame, uint32_t keepAddress)
{
    Expired result;
    const std::size_t games = m_games.size();
    // The kept game is matched by pointer, the kept player by address; a null keepGame spares
    // none.
    std::erase_if(m_games, [&](const auto& game) {
        return game.get() != keepGame && isStale(now, game->lastHeard, gameTimeout);
    });
    const std::size_t players = m_players.size();
    std::erase_if(m_players, [&](const auto& player) {
        return player->address != keepAddress && isStale(now, player->lastHeard, playerTimeout);
    });
    result.gamesChanged = m_games.size() != games;
    result.playersChanged = m_players.size() != players;
    // Erasing leaves links to destroyed games in the survivors, so they must be rebuilt before
    // anyone walks the list.
    if (result.gamesChanged)
        sortGames();
    if (result.playersChanged)
        sortPlayers();
    return result;
}

void LobbyLists::clear()
{
    m_games.clear();
    m_players.clear();
}
