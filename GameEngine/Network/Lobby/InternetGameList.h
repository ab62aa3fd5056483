#pragma once
// The games rendezvous servers list for the internet lobby. The servers of the lobby's list are
// asked in turn (every server about every 5 s, never faster than one query each 200 ms); each
// server's answer replaces its games as a whole, and a game no answer repeated for 30 s goes. Every
// change the lobby should see raises changeCount. At most 256 games; answers are taken only from
// the address that was asked, with the nonce of its newest query. Main thread only.

#include "GameEngine/Network/NetAddress.h"
#include "GameEngine/Network/RendezvousCodec.h"

#include <cstdint>
#include <string>
#include <vector>

class RendezvousServerList;
class Transport;

struct InternetGame {
    std::string serverText;
    std::string roomCode; // <= 8, as the server gave them
    std::string title;    // <= 64
    std::string hostName; // <= 64
    std::string mapPath;  // <= 160
    std::string keyText;  // <= 8
    uint8_t playerCount = 0;
    uint8_t usableSlotCount = 0;
    uint32_t versionStamp = 0;
    uint32_t dataStamp = 0;
    uint32_t lastSeen = 0;
};

class InternetGameList {
public:
    static constexpr std::size_t MaxGames = 256;
    static constexpr uint32_t QueryRoundMs = 5'000;
    static constexpr uint32_t MinQueryIntervalMs = 200;
    static constexpr uint32_t QueryExpiryMs = 5'000;
    static constexpr uint32_t GameExpiryMs = 30'000;
    static constexpr std::size_t QueryBytes = 1'100;
    static constexpr uint8_t ListRequest = 9;
    static constexpr uint8_t ListAnswer = 10;

    // Nothing without a transport or before the next query is due.
    void queryTick(uint32_t now, RendezvousServerList& servers, bool allowIPv6, Transport* lobbyTransport);
    // True when it answered a pending query (nothing else then handles it).
    bool takeListAnswer(const RendezvousMessage& message, const NetAddress& from, uint32_t now);
    // Removes games last listed more than 30 s ago; true when one went.
    bool expireGames(uint32_t now);
    void clear();

    // The invite text of a listed game: its room code and key normalised, and its server; empty
    // when either code is not valid.
    static std::string connectTextOfGame(const InternetGame& game);

    const std::vector<InternetGame>& games() const { return m_games; }
    uint32_t changeCount() const { return m_changeCount; }

private:
    struct PendingQuery {
        std::string serverText;
        NetAddress server;
        uint32_t nonce = 0;
        uint32_t sentAt = 0;
    };

    std::vector<PendingQuery> m_pending;
    std::vector<InternetGame> m_games;
    uint32_t m_changeCount = 0;
    uint32_t m_nextQueryTime = 0;
    bool m_queryDue = true; // the first query goes at once, whatever the timer reads
    std::size_t m_nextServer = 0;
};
