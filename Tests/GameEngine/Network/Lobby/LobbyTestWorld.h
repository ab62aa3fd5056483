/*
 * Tests derive from LobbyWorld, which owns one simulated clock and one switch shared by the lobby
 * and the neighbours it makes. A test calls makeLobby, adds neighbours, sends messages from them
 * and calls pass, which moves the time and runs one lobby update. What the lobby did is then read
 * from the counters and vectors of TestLobby, whose recording overrides note a call first and
 * then, depending on the step, hand it to the base class always, on request or not at all.
 * enterGame bypasses the join exchange and puts the lobby straight into a game in setup.
 */
#pragma once
// The lobby on the datagram switch: a GameLobby under a fake clock that starts just before the 32-bit
// millisecond timer wraps, the scripted screens, a table of interface addresses, and other machines'
// lobby ports as plain transports that send what a test writes. TestLobby opens the lobby's state to
// the tests and counts the calls into the steps later sessions fill.

#include "GameEngine/Common/GameSetup/GameInfoText.h"
#include "GameEngine/Network/Lobby/GameLobby.h"
#include "GameEngine/Network/Lobby/LobbyMessageKinds.h"
#include "GameEngine/Network/PeerAddressBook.h"
#include "Platform/Os/LocalInterfaces.h"
#include "Tests/GameEngine/Common/GameSetup/SetupTestSupport.h"
#include "Tests/Support/LockstepLab.h"
#include "Tests/Support/ScriptedLobbyScreens.h"

#include <cstring>
#include <memory>
#include <vector>

namespace Tests {

// Answers interface questions from a list the test fills, so results do not depend on the machine
// running the tests. Until add is called the list is empty.
class TableInterfaceQuery final : public Os::InterfaceQuery {
public:
    void add(uint32_t address, uint8_t prefixLength)
    {
        Os::InterfaceAddress entry;
        // Indices follow the order of insertion and start at 2: the first entry gets 2, the second
        // 3.
        entry.interfaceIndex = uint32_t(entries.size() + 2);
        entry.up = true;
        entry.prefixLength = prefixLength;
        // The address goes in most significant byte first, whatever the byte order of the machine:
        // 0x0A000001 becomes 10, 0, 0, 1.
        const uint8_t bytes[4] = {uint8_t(address >> 24), uint8_t(address >> 16), uint8_t(address >> 8),
                                  uint8_t(address)};
        std::memcpy(entry.address, bytes, 4);
        entries.push_back(entry);
    }
    std::vector<Os::InterfaceAddress> ipv4Addresses() override { return entries; }
    std::vector<Os::InterfaceAddress> ipv6Addresses() override { return {}; }
    // No preferred source is ever reported, so code under test has to manage with the table alone.
    std::optional<uint32_t> preferredIPv4Source() override { return std::nullopt; }

    std::vector<Os::InterfaceAddress> entries;
};

class TestLobby final : public GameLobby {
public:
    explicit TestLobby(const GameLobbyEnvironment& environment) : GameLobby(environment) {}

    using GameLobby::m_appActive;
    using GameLobby::m_countdownDue;
    using GameLobby::m_countdownValue;
    using GameLobby::m_currentGame;
    using GameLobby::m_feedPeers;
    using GameLobby::m_gameKeyPending;
    using GameLobby::m_games;
    using GameLobby::m_hostState;
    using GameLobby::m_inLobby;
    using GameLobby::m_joinAttempt;
    using GameLobby::m_lastHostSetupSequence;
    using GameLobby::m_lobbyScreenActive;
    using GameLobby::m_matchStartTime;
    using GameLobby::m_mode;
    using GameLobby::m_network;
    using GameLobby::m_peerTable;
    using GameLobby::m_publicListing;
    using GameLobby::m_publicLobbyEndpoint;
    using GameLobby::m_sessionId;
    using GameLobby::m_watch;
    using GameLobby::onWatchStreamMessage;

    using GameLobby::m_hasReturnToken;
    using GameLobby::m_identityKeys;
    using GameLobby::m_joinFailureDetail;
    using GameLobby::m_joinState;
    using GameLobby::m_playerName;
    using GameLobby::m_rejoin;
    using GameLobby::m_returnToken;
    using GameLobby::onReturnStreamMessage;
    using GameLobby::returnFromRejoinRecord;

    // The wall clock in seconds since 1970; 0: the system's.
    int64_t wallSeconds = 0;
    // Zero is the marker for "not set", so a test can fix any second except 1970's very first one.
    int64_t currentSeconds() const override { return wallSeconds != 0 ? wallSeconds : GameLobby::currentSeconds(); }

    // Governs onJoinResult, onCreateResult, onPlayerSeated, onSetupChange, onCountdown,
    // onMapStatus and startGame. While it is false these are recorded and end there, so a test
    // sees that the step was reached without its effects. startGameNow and the message handlers
    // ignore the flag and always run the base version.
    bool passOn = false; // the recorded steps run the lobby's own too
    int starts = 0;
    int registrationRefreshes = 0;
    int handled = 0; // session, join and rendezvous messages handed on
    int joinRequests = 0;
    std::vector<int> joinResults;
    std::vector<int> createResults;
    std::vector<int> seated;
    std::vector<std::string> setupChanges;
    std::vector<int32_t> countdowns; // seconds
    std::vector<uint32_t> countdownTimes;
    std::vector<std::pair<uint32_t, bool>> mapStatus;
    int gamesStarted = 0;
    std::vector<uint8_t> hostKinds; // session messages from the host, in order

    void startGameNow() override
    {
        ++starts;
        GameLobby::startGameNow();
    }
    void onJoinResult(int32_t result, LANGameInfo* game) override
    {
        joinResults.push_back(result);
        if (passOn)
            GameLobby::onJoinResult(result, game);
    }
    void onCreateResult(int32_t result) override
    {
        createResults.push_back(result);
        if (passOn)
            GameLobby::onCreateResult(result);
    }
    void onPlayerSeated(int slot, const UnicodeString& name) override
    {
        seated.push_back(slot);
        if (passOn)
            GameLobby::onPlayerSeated(slot, name);
    }
    void onSetupChange(uint32_t playerId, int slot, const AsciiString& text) override
    {
        setupChanges.emplace_back(text.str());
        if (passOn)
            GameLobby::onSetupChange(playerId, slot, text);
    }
    void onCountdown(int32_t seconds) override
    {
        countdowns.push_back(seconds);
        // Pushed together with the seconds, so the same index in both vectors describes the same
        // call.
        countdownTimes.push_back(now());
        if (passOn)
            GameLobby::onCountdown(seconds);
    }
    void onMapStatus(uint32_t playerId, bool hasMap) override
    {
        mapStatus.emplace_back(playerId, hasMap);
        if (passOn)
            GameLobby::onMapStatus(playerId, hasMap);
    }
    void startGame() override
    {
        ++gamesStarted;
        if (passOn)
            GameLobby::startGame();
    }
    void handleJoinRequest(const LobbyMessage& message, const RawDatagram& datagram) override
    {
        ++joinRequests;
        GameLobby::handleJoinRequest(message, datagram);
    }
    // Counted only; the base version is not run, whatever passOn says.
    void refreshRegistration() override { ++registrationRefreshes; }
    void handleHostMessage(const LobbyMessage& message, const RawDatagram& datagram) override
    {
        ++handled;
        // Noted before the base class looks at the message, so a message it goes on to ignore is
        // still in the list.
        hostKinds.push_back(message.type);
        GameLobby::handleHostMessage(message, datagram);
    }
    void handleMemberMessage(const LobbyMessage& message, const RawDatagram& datagram, int seat) override
    {
        ++handled;
        GameLobby::handleMemberMessage(message, datagram, seat);
    }
    void handleJoinAccepted(const LobbyMessage& message, const RawDatagram& datagram) override
    {
        ++handled;
        GameLobby::handleJoinAccepted(message, datagram);
    }
    // Rendezvous messages are counted; with routeRendezvous they go on to the lobby's own handling.
    bool routeRendezvous = false;
    void onRendezvousMessage(const RendezvousMessage& message, const RawDatagram& datagram, int index) override
    {
        ++handled;
        if (routeRendezvous)
            GameLobby::onRendezvousMessage(message, datagram, index);
    }
    // The port mapper: requests are recorded, never started; its values are the test's.
    std::vector<PortMapperSettings> mappingRequests;
    MapperStatus mapper;
    std::vector<std::string> mapperLines;
    // Does not call the base class. A test plays the mapper's part by changing mapper and
    // mapperLines, which the two getters below return as they stand at the time of the call.
    void startPortMapper(const PortMapperSettings& settings) override { mappingRequests.push_back(settings); }
    MapperStatus mapperStatus() const override { return mapper; }
    std::vector<std::string> mapperLog() const override { return mapperLines; }
    using GameLobby::checkRouterStatus;
    using GameLobby::isOpeningTargetAllowed;
    using GameLobby::m_internetGames;

    // A game in setup the lobby is in: slot 0 holds the host `hostId`, slot 1 the local player when
    // not hosting; further humans as given (slot, id, name).
    LANGameInfo* enterGame(uint32_t hostId, std::vector<std::pair<int, uint32_t>> others = {},
                           const char* map = "Maps\\Foo\\Foo.map")
    {
        // Built by hand, with no message sent or received. The list of other humans is taken by
        // value because the local player may be appended to it.
        auto game = std::make_unique<LANGameInfo>();
        game->gameName = u"0000000000000001";
        game->enterSetup();
        game->setMap(map);
        game->getLANSlot(0)->setState(SLOT_PLAYER, u"Hostname", hostId);
        // When hosting, the local id already sits in slot 0 and must not be seated twice.
        // Otherwise slot 1 is taken by the local player, so callers should give further humans
        // slots from 2 up.
        if (hostId != localId())
            others.emplace_back(1, localId());
        for (const auto& [slot, id] : others) {
            // The name is P and one digit, slot 3 giving "P3"; this works for slots 0 to 9.
            const std::u16string name = std::u16string(u"P") + char16_t(u'0' + slot);
            game->getLANSlot(slot)->setState(SLOT_PLAYER, UnicodeString(name.c_str()), id);
        }
        game->setLocalAddress(localId());
        // Ownership moves into the game list here and the local pointer is empty afterwards, so
        // later code must use the pointer addGame returned.
        m_currentGame = m_games.addGame(std::move(game));
        m_inLobby = false;
        // Only the host's entry gets an id. A test that needs peer entries for the other humans
        // has to fill them in itself.
        m_peerTable.entry(0).peerId = hostId;
        return m_currentGame;
    }
};

// Another machine's lobby port on the switch.
struct LobbyNeighbour {
    uint32_t address = 0;
    std::unique_ptr<Transport> transport;

    bool send(const LobbyMessage& message, uint32_t to, uint16_t port = GameLobby::LobbyPort) const
    {
        uint8_t bytes[MaxLobbyMessageBytes];
        // A length of 0 means the message could not be encoded; nothing is sent then and the
        // result is false.
        const std::size_t length = encodeLobbyMessage(message, bytes, sizeof bytes);
        return length != 0 && transport->sendRaw(makeIPv4Address(to, port), bytes, length);
    }
    // Bypasses the encoder, so a test can send cut or malformed datagrams that send could not
    // produce. The target is always the standard lobby port.
    bool sendBytes(const std::vector<uint8_t>& bytes, uint32_t to) const
    {
        return transport->sendRaw(makeIPv4Address(to, GameLobby::LobbyPort), bytes.data(), bytes.size());
    }
};

class LobbyWorld : public SetupWorld {
protected:
    static constexpr uint32_t Local1 = 0x7F000001u;
    // 0xFFFFFFFF - 4999 is 0xFFFFEC78; adding 5000 ms brings the 32-bit value to exactly 0. Tests
    // that run longer than that therefore also exercise time comparisons across the wrap.
    static constexpr uint32_t StartMs = 0xFFFFFFFFu - 4'999u; // the timer wraps 5 s in

    LobbyWorld() : net(clock) { clock.setMultimediaTimeMs(StartMs); }
    ~LobbyWorld() override
    {
        // The lobby goes first, while the global pointer, the address book, the switch and the
        // clock still exist. Clearing the global afterwards keeps it from pointing at a destroyed
        // object.
        lobby.reset();
        TheGameLobby = nullptr;
        PeerAddressBook::release(); // the routes of this test's peers must not reach the next test
    }

    // A lobby as the LAN lobby screen makes it: created, installed, initialised, bound.
    TestLobby& makeLobby(int localInstance = 1, bool bind = true)
    {
        GameLobbyEnvironment environment;
        environment.clock = &clock;
        environment.sockets = &net;
        environment.interfaces = &interfaces;
        environment.localInstance = localInstance;
        // The environment holds pointers to this fixture's members, so the lobby must not outlive
        // the fixture. A second call destroys the previous lobby and invalidates the reference
        // returned for it.
        lobby = std::make_unique<TestLobby>(environment);
        // Installed before init, so code that init reaches through the global finds this lobby.
        TheGameLobby = lobby.get();
        lobby->init();
        if (bind)
            lobby->setBindAddress(localInstanceAddress(localInstance));
        return *lobby;
    }

    LobbyNeighbour& neighbour(uint32_t address, uint16_t port = GameLobby::LobbyPort)
    {
        // Each neighbour has its own heap allocation, so references handed out earlier stay valid
        // when the vector grows.
        auto& added = neighbours.emplace_back(std::make_unique<LobbyNeighbour>());
        added->address = address;
        added->transport = std::make_unique<Transport>(clock, net);
        TransportOptions options;
        options.withIPv6 = false;
        // A failed bind throws, which fails the test at its cause instead of letting later sends
        // go missing.
        if (!added->transport->open(address, port, options))
            throw std::runtime_error("neighbour could not bind");
        added->transport->setPlainAllowed(true);
        return *added;
    }

    // Advances the clock and runs one pass.
    void pass(uint32_t milliseconds = GameLobby::PassIntervalMs)
    {
        // The clock moves first, so work due at the new time is seen by this very update. A large
        // step is still a single update: pass(5000) jumps 5 seconds and updates once.
        clock.advanceMilliseconds(milliseconds);
        lobby->update();
    }

    static LobbyMessage present(const char* name)
    {
        LobbyMessage message;
        message.type = LobbyKind::PlayerPresent;
        message.playerName = name;
        return message;
    }
    static LobbyMessage chat(const std::string& text, uint8_t kind = 0)
    {
        LobbyMessage message;
        message.type = LobbyKind::LobbyChat;
        message.playerName = "whoever";
        message.chatKind = kind;
        message.longText = text;
        return message;
    }
    // A host's announcement of game `gameId` with a setup text that parses.
    LobbyMessage announcement(uint64_t gameId, const char* hostName = "Host")
    {
        LANGameInfo host;
        host.enterSetup();
        host.setSeed(0x01020304);
        host.setMap(FOO_MAP);
        host.getLANSlot(0)->setState(
            SLOT_PLAYER, UnicodeString(std::u16string(hostName, hostName + std::strlen(hostName)).c_str()), 0x0A000001);
        LobbyMessage message;
        message.type = LobbyKind::GameAnnouncement;
        message.protocolVersion = 8;
        message.gameId = gameId;
        message.playerName = hostName;
        // The text comes from the real formatter applied to a real game, so it follows any change
        // of the format.
        message.longText = formatGameInfoText(&host).str();
        return message;
    }

    // Declaration order matters: the switch is constructed with the clock, so the clock must come
    // first. Members are destroyed in reverse, so the neighbours' transports go before the switch
    // and clock they use.
    FakeClock clock;
    DatagramSwitch net;
    TableInterfaceQuery interfaces;
    ScriptedLobbyScreens screens;
    std::unique_ptr<TestLobby> lobby;
    std::vector<std::unique_ptr<LobbyNeighbour>> neighbours;
};

} // namespace Tests
