#pragma once
// A hosted game registered with one rendezvous server of the lobby's list, so internet players can
// find it by its room code: the registration is sent over both transports (the server learns the
// public endpoint of each) every 1,000 ms until answered, then every 15,000 ms; after three
// unanswered ones the next server of the list is taken. Once registered it asks the server once for
// further servers, opens the host's router towards joining players the server announces (a plain
// probe every 300 ms for 3 s to each) and asks for a relay group for the seated players.
//
// Answers count only from the server in use, with the nonce, room code and token of this
// registration. Opening targets pass the lobby's filter (no private, loopback, multicast or
// broadcast address unless the host sits in that network). Main thread only.

#include "GameEngine/Network/ByteBuffer.h"
#include "GameEngine/Network/Lobby/LobbyCodes.h"
#include "GameEngine/Network/NetAddress.h"
#include "GameEngine/Network/RendezvousCodec.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class RendezvousServerList;
class Transport;

// What the host registers (built by the lobby from its current game).
struct RegistrationRecord {
    std::string hostName;                       // UTF-8
    std::array<WireAddressList, 2> addresses{}; // lobby port, game port
    bool listed = false;
    std::string mapPath;
    std::string joinCode; // the host's compact join code
    uint8_t players = 0;
    uint8_t usableSlots = 0;
    uint32_t versionStamp = 0;
    uint32_t dataStamp = 0;
};

struct SeatedPlayer {
    int slot = 0;
    uint32_t peerId = 0;
};

class HostedGameRegistration {
public:
    static constexpr uint32_t ProtocolVersion = 8;
    static constexpr uint32_t RetryMs = 1'000;
    static constexpr uint32_t RefreshMs = 15'000;
    static constexpr uint32_t UnansweredLimit = 2; // more than this many moves on
    static constexpr std::size_t MaxPunchTargets = 12;
    static constexpr uint32_t PunchWindowMs = 3'000;
    static constexpr uint32_t PunchIntervalMs = 300;
    static constexpr std::size_t ServerListBytes = 1'100;
    static constexpr std::size_t HostNameBytes = 48;
    static constexpr std::size_t MapPathBytes = 160;

    // tick results
    static constexpr int Idle = 0;
    static constexpr int Registering = 1;
    static constexpr int Refreshed = 2;
    static constexpr int NoServer = 3;
    // takeAnswer results
    static constexpr int NewlyRegistered = 1;
    static constexpr int RelayAllocated = 2;
    static constexpr int ServersReceived = 3;

    using TargetFilter = std::function<bool(const NetAddress&)>;

    explicit HostedGameRegistration(RandomSource random = fillRandom) : m_random(random) {}

    void setTargetFilter(TargetFilter filter) { m_targetFilter = std::move(filter); }
    void start(bool active, uint32_t now);
    void refreshNow(uint32_t now);
    int tick(uint32_t now, RendezvousServerList& servers, bool allowIPv6, const RegistrationRecord& record,
             Transport* lobbyTransport, Transport* gameTransport);
    void punchTick(uint32_t now, uint64_t gameId, Transport* lobbyTransport);
    int takeAnswer(const RendezvousMessage& message, const NetAddress& from, bool overGameTransport, uint32_t now,
                   Transport* lobbyTransport);
    void publishSeatedPlayers(const std::vector<SeatedPlayer>& seated, Transport* lobbyTransport);
    // The invite text while registered; else empty.
    std::string connectText(std::string_view joinCode) const;
    void stop(Transport* lobbyTransport);

    bool active() const { return m_active; }
    bool registered() const { return m_registered; }
    const NetAddress& server() const { return m_server; }
    const std::string& serverText() const { return m_serverText; }
    const std::string& roomCode() const { return m_roomCode; }
    uint64_t relayToken() const { return m_relayToken; }
    const std::array<uint8_t, 16>& relayTicket(int slot) const { return m_relayTickets[std::size_t(slot)]; }
    const std::vector<std::string>& learnedServers() const { return m_learnedServers; }
    const NetAddress& publicAddress() const { return m_publicAddress; }
    const NetAddress& publicGameAddress() const { return m_publicGameAddress; }
    std::size_t punchTargetCount() const { return m_punchTargets.size(); }

private:
    struct PunchTarget {
        NetAddress address;
        uint32_t until = 0;
        uint32_t nextSend = 0;
    };

    void reset();

    RandomSource m_random;
    TargetFilter m_targetFilter;
    bool m_active = false;
    bool m_registered = false;
    NetAddress m_server;
    std::string m_serverText;
    std::string m_roomCode;
    std::array<uint8_t, 16> m_hostToken{};
    uint32_t m_registerNonce = 0;
    uint32_t m_nextTime = 0;
    std::size_t m_serverIndex = 0;
    uint32_t m_failures = 0;
    std::vector<PunchTarget> m_punchTargets;
    uint64_t m_relayToken = 0;
    std::array<std::array<uint8_t, 16>, 8> m_relayTickets{};
    uint32_t m_relayNonce = 0;
    bool m_relayAllocated = false;
    bool m_serverListAsked = false;
    uint32_t m_serverListNonce = 0;
    std::vector<std::string> m_learnedServers;
    NetAddress m_publicAddress;
    NetAddress m_publicGameAddress;
};
