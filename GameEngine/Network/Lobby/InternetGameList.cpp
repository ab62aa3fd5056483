/*
 * Polls the rendezvous servers for their game listings and keeps the merged result. queryTick
 * records a pending query with a fresh nonce before sending it; takeListAnswer matches an answer
 * to that record, uses it up and swaps in that server's games; expireGames drops games that no
 * answer has renewed. Callers pass the same wrapping millisecond timer to all three, so ages are
 * compared as signed differences.
 */
#include "GameEngine/Network/Lobby/InternetGameList.h"

#include "GameEngine/Network/Lobby/InviteText.h"
#include "GameEngine/Network/Lobby/LobbyCodes.h"
#include "GameEngine/Network/Lobby/RendezvousSend.h"
#include "GameEngine/Network/Lobby/RendezvousServerList.h"
#include "Platform/Os/Clock.h"

#include <algorithm>

void InternetGameList::queryTick(uint32_t now, RendezvousServerList& servers, bool allowIPv6, Transport* lobbyTransport)
{
    if (lobbyTransport == nullptr || !(m_queryDue || Os::millisecondsReached(now, m_nextQueryTime)))
        return;
    m_queryDue = false;
    std::erase_if(m_pending, [&](const PendingQuery& query) {
        // The subtraction stays right across a timer wrap: sent at 0xFFFFFF00 and read at 0x100
        // gives an age of 512 ms.
        return static_cast<int32_t>(now - query.sentAt) > static_cast<int32_t>(QueryExpiryMs);
    });
    const std::vector<std::string>& list = servers.servers();
    if (list.empty()) {
        m_nextQueryTime = now + QueryRoundMs;
        return;
    }
    // Covers both the end of a round and a list that has shrunk since: with three servers the
    // indexes run 0, 1, 2, then 3 falls back to 0.
    const std::size_t index = m_nextServer < list.size() ? m_nextServer : 0;
    m_nextServer = index + 1;
    // Four servers give 1,250 ms between queries; fifty would give 100 ms, which is raised to 200.
    // Set before resolving, so a server that does not resolve loses its turn instead of being
    // tried again on every tick.
    m_nextQueryTime = now + std::max<uint32_t>(MinQueryIntervalMs, QueryRoundMs / uint32_t(list.size()));
    const std::string text = list[index]; // resolving may not change the list, but keep our own copy
    NetAddress server;
    if (!servers.resolveServer(text, allowIPv6, server))
        return;
    RendezvousMessage query;
    query.type = ListRequest;
    if (!newNonce(query.requestId))
        return;
    std::erase_if(m_pending, [&](const PendingQuery& pending) { return pending.serverText == text; });
    m_pending.push_back({text, server, query.requestId, now});
    sendRendezvous(lobbyTransport, query, server, QueryBytes);
}

bool InternetGameList::takeListAnswer(const RendezvousMessage& message, const NetAddress& from, uint32_t now)
{
    if (message.type != ListAnswer)
        return false;
    const auto query = std::find_if(m_pending.begin(), m_pending.end(), [&](const PendingQuery& pending) {
        return pending.nonce != 0 && pending.nonce == message.requestId && sameAddress(pending.server, from);
    });
    if (query == m_pending.end())
        return false;
    // Copied first, because the erase below invalidates the iterator.
    const std::string serverText = query->serverText;
    m_pending.erase(query);
    std::erase_if(m_games, [&](const InternetGame& game) { return game.serverText == serverText; });
    for (const GameListing& listing : message.listings) {
        if (m_games.size() >= MaxGames)
            break;
        InternetGame game;
        game.serverText = serverText;
        game.roomCode = listing.code;
        game.title = listing.title;
        game.hostName = listing.hostName;
        game.mapPath = listing.map;
        game.keyText = listing.tag;
        game.playerCount = listing.humanPlayers;
        game.usableSlotCount = listing.openSlots;
        game.versionStamp = listing.programCrc;
        game.dataStamp = listing.gameDataCrc;
        game.lastSeen = now;
        // A listing without a usable connect text, such as one with a three-character room code,
        // is left out, as nobody could join it.
        if (!connectTextOfGame(game).empty())
            m_games.push_back(std::move(game));
    }
    ++m_changeCount;
    return true;
}

bool InternetGameList::expireGames(uint32_t now)
{
    const std::size_t removed = std::erase_if(m_games, [&](const InternetGame& game) {
        return static_cast<int32_t>(now - game.lastSeen) > static_cast<int32_t>(GameExpiryMs);
    });
    if (removed == 0)
        return false;
    ++m_changeCount;
    return true;
}

void InternetGameList::clear()
{
    m_pending.clear();
    if (!m_games.empty()) {
        m_games.clear();
        ++m_changeCount;
    }
    m_nextQueryTime = 0;
    // A timer value of 0 need not count as reached on a wrapping timer, so the flag is what makes
    // the next query due.
    m_queryDue = true;
    m_nextServer = 0;
}

std::string InternetGameList::connectTextOfGame(const InternetGame& game)
{
    const std::string room = normaliseCode(game.roomCode, ROOM_CODE_LENGTH);
    const std::string key = normaliseCode(game.keyText, COMPACT_JOIN_CODE_LENGTH);
    if (room.empty() || key.empty())
        return {};
    return connectTextOfCode(game.serverText, room, key);
}
