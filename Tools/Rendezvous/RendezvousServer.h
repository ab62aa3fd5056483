#pragma once
// The rendezvous and relay server: answers the "ORT" requests of game lobbies (address discovery,
// hosted game registrations, room-code lookups, game and server lists, relay groups and their
// keep-alives) and forwards "ORR" relay datagrams between the bound members of one relay group.
//
// The handler is pure: datagrams come in through handleDatagram() with their source, answers leave
// through a DatagramSink, time comes from an Os::Clock and log lines go to a LogSink. Nothing here
// owns a socket (RendezvousService.h runs it over one).
//
// Rules the handler keeps for every source, spoofed or not:
// - an answer is never longer than the request that caused it, and an opening request (kind 8) to a
//   host never longer than the lookup that caused it, so the server cannot amplify a spoofed request;
// - the tables have fixed bounds (registrations, relay groups, members a group) and requests are
//   rate limited per source address, opening requests per room;
// - a relay member stays bound to the address of its first confirmed keep-alive until its lease runs
//   out, so a ticket seen on the path cannot take its traffic over;
// - tokens, tickets and digests never reach the log.
//
// Refusals (kind 17) carry one of the codes below. Used by one thread.

#include "GameEngine/Network/NetAddress.h"
#include "GameEngine/Network/RateLimiter.h"
#include "GameEngine/Network/RendezvousCodec.h"
#include "Platform/Os/Clock.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

inline constexpr uint32_t RendezvousProtocolVersion = 8;
inline constexpr uint16_t RendezvousServerPort = 8090;

// Kind 17 status codes.
inline constexpr uint8_t RefusalMalformed = 0;
inline constexpr uint8_t RefusalRoomTaken = 1;
inline constexpr uint8_t RefusalUnknownRoom = 2;
inline constexpr uint8_t RefusalWrongToken = 3;
inline constexpr uint8_t RefusalOtherVersion = 4;
inline constexpr uint8_t RefusalTableFull = 5;

class DatagramSink {
public:
    virtual ~DatagramSink() = default;
    virtual void sendDatagram(const uint8_t* bytes, std::size_t length, const NetAddress& to) = 0;
};

using LogSink = std::function<void(const std::string& line)>;

struct RendezvousServerConfig {
    static constexpr std::size_t MaxRegistrations = 4096;
    static constexpr std::size_t MaxRelayGroups = 1024;
    static constexpr uint32_t RegistrationLifetimeMilliseconds = 60'000;
    static constexpr uint32_t OpeningRequestsPerSecond = 4;

    uint32_t leaseMilliseconds = 60'000; // a relay member's binding after its last keep-alive or datagram
    uint32_t statsMilliseconds = 30'000; // between two counter lines
    // Requests a second and burst per source address; sources beyond the limiter's slots share one
    // bucket. A rate of 0 turns limiting off (benchmarks).
    uint32_t sourceRate = 20, sourceBurst = 40, sharedRate = 2000, sharedBurst = 4000;
    std::vector<std::string> servers; // endpoint texts handed out in server-list answers
};

struct RendezvousCounters {
    uint64_t requests = 0; // "ORT" datagrams taken past the rate limit
    uint64_t answers = 0;  // datagrams sent, opening requests included
    uint64_t refusals = 0; // kind 17 sent
    uint64_t drops = 0;    // datagrams not answered: rate limit, unreadable, not allowed, size rule
    uint64_t relayedDatagrams = 0;
    uint64_t relayedBytes = 0;
};

class RendezvousServer {
public:
    struct Registration {
        std::array<uint8_t, 16> token{};
        bool listed = false;
        GameListing listing;
        std::array<WireAddressList, 2> addressLists{}; // lobby port, game port, as the host gave them
        NetAddress seenLobby;                          // where its registrations over each transport came from
        NetAddress seenGame;
        uint32_t lastRefresh = 0;
        uint64_t refreshOrder = 0; // rises with every refresh: the list order
        uint32_t openingWindowStart = 0;
        uint32_t openingsInWindow = 0;
    };

    struct RelayMember {
        uint32_t peerId = 0;
        std::array<uint8_t, 16> digest{};
        bool bound = false;
        NetAddress address;
        uint32_t leaseEnd = 0;
    };

    struct RelayGroup {
        std::string roomCode;             // the registration that asked for it
        std::vector<RelayMember> members; // at most 8
        uint32_t lastActive = 0;          // its request or a member's keep-alive or datagram; silent groups go
    };

    RendezvousServer(Os::Clock& clock, DatagramSink& sink, LogSink log, RendezvousServerConfig config = {});

    // One received datagram and its source.
    void handleDatagram(const uint8_t* bytes, std::size_t length, const NetAddress& from);
    // Expires old entries (at most once a second) and writes the counter line when it is due. Cheap:
    // the socket loop calls it after every datagram.
    void update();

    const RendezvousCounters& counters() const { return m_counters; }
    std::size_t registrationCount() const { return m_registrations.size(); }
    std::size_t relayGroupCount() const { return m_groups.size(); }
    const Registration* findRegistration(const std::string& roomCode) const;
    const RelayGroup* findRelayGroup(uint64_t relayToken) const;
    // A hash over every table entry, to see whether a request changed anything.
    uint64_t tableFingerprint() const;
    // The counter line update() logs.
    std::string counterLine() const;

private:
    uint32_t now() const { return m_clock.multimediaTimeMs(); }
    void expire(uint32_t now);
    bool registrationLive(const Registration& registration, uint32_t now) const;
    bool memberLive(const RelayMember& member, uint32_t now) const;

    void handleRequest(const RendezvousMessage& request, std::size_t requestLength, const NetAddress& from);
    void handleRelayDatagram(const uint8_t* bytes, std::size_t length, const NetAddress& from);
    void answerAddress(const RendezvousMessage& request, std::size_t limit, const NetAddress& from);
    void registerGame(const RendezvousMessage& request, std::size_t limit, const NetAddress& from);
    void unregisterGame(const RendezvousMessage& request, std::size_t limit, const NetAddress& from);
    void lookUpGame(const RendezvousMessage& request, std::size_t limit, const NetAddress& from);
    void listGames(const RendezvousMessage& request, std::size_t limit, const NetAddress& from);
    void listServers(const RendezvousMessage& request, std::size_t limit, const NetAddress& from);
    void createRelayGroup(const RendezvousMessage& request, std::size_t limit, const NetAddress& from);
    void keepRelayPlace(const RendezvousMessage& request, std::size_t limit, const NetAddress& from);

    // Encodes and sends when the message fits within `limit` bytes; else counts a drop.
    bool send(const RendezvousMessage& message, std::size_t limit, const NetAddress& to);
    void refuse(const RendezvousMessage& request, uint8_t status, std::size_t limit, const NetAddress& to);

    Os::Clock& m_clock;
    DatagramSink& m_sink;
    LogSink m_log;
    RendezvousServerConfig m_config;
    RateLimiter m_limiter;
    std::map<std::string, Registration> m_registrations; // by room code
    std::map<uint64_t, RelayGroup> m_groups;             // by relay token
    RendezvousCounters m_counters;
    uint64_t m_refreshCounter = 0;
    uint32_t m_lastSweep = 0;
    uint32_t m_lastStats = 0;
};
