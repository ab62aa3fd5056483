#pragma once
// The lobby's two lists: the games it knows and the players present in the LAN lobby. Each is kept
// sorted by name ignoring letter case (stable: equal names keep their order) and each entry links to
// the next (the screens walk the lists along the links). Lookups by name compare exactly.
//
// Main thread only.

#include "GameEngine/Network/Lobby/LANGameInfo.h"
#include "GameEngine/Network/Lobby/LobbyPlayer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class LobbyLists {
public:
    static constexpr std::size_t MAX_GAMES = 64;
    static constexpr std::size_t MAX_PLAYERS = 128;

    struct Expired {
        bool gamesChanged = false;
        bool playersChanged = false;
    };

    LobbyLists() = default;
    LobbyLists(const LobbyLists&) = delete;
    LobbyLists& operator=(const LobbyLists&) = delete;

    // Takes a new game (callers look its name up first); null adds nothing, and so does a full list
    // (the game is destroyed). Gives the listed game or null.
    LANGameInfo* addGame(std::unique_ptr<LANGameInfo> game);
    // Hands a listed game back to the caller, its link cleared; null when it is not listed.
    std::unique_ptr<LANGameInfo> removeGame(const LANGameInfo* game);
    LANGameInfo* findGame(const UnicodeString& name) const;
    LANGameInfo* firstGame() const { return m_games.empty() ? nullptr : m_games.front().get(); }
    std::size_t gameCount() const { return m_games.size(); }
    LANGameInfo* gameAt(std::size_t index) const { return index < m_games.size() ? m_games[index].get() : nullptr; }

    LobbyPlayer* findPlayer(uint32_t address) const;
    // Creates the player when missing (not while 128 are listed: null), sets name and time.
    LobbyPlayer* addOrUpdatePlayer(uint32_t address, const UnicodeString& name, uint32_t now);
    bool removePlayer(uint32_t address);
    LobbyPlayer* firstPlayer() const { return m_players.empty() ? nullptr : m_players.front().get(); }
    std::size_t playerCount() const { return m_players.size(); }

    // Drops every game but `keepGame` and every player but `keepAddress` unheard of for at least the
    // time-out (signed 32-bit difference of the millisecond timer).
    Expired expire(uint32_t now, uint32_t gameTimeout, uint32_t playerTimeout, const LANGameInfo* keepGame,
                   uint32_t keepAddress);
    void clear();

    void sortGames();
    void sortPlayers();

private:
    std::vector<std::unique_ptr<LANGameInfo>> m_games;
    std::vector<std::unique_ptr<LobbyPlayer>> m_players;
};
