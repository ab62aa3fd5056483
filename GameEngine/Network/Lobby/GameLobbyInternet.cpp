// The lobby's internet side: its rendezvous server list and the chat commands that edit it, the
// internet game list, the hosted game's registration with its invite text and relay group, the
// room-code lookup of a join by invite text, and the relay information members receive.

#include "GameEngine/Network/Lobby/GameLobby.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Network/Lobby/InviteText.h"
#include "GameEngine/Network/Lobby/LobbyMessageKinds.h"
#include "GameEngine/Network/Lobby/LobbyText.h"
#include "GameEngine/Network/Lobby/RendezvousSend.h"
#include "Platform/Monocypher/Monocypher.h"
#include "Platform/Os/Clock.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t LookupDeadlineMs = 15'000;
constexpr uint32_t LookupIntervalMs = 1'000;
constexpr uint32_t QueriesPerServer = 3;
constexpr std::size_t AddressRequestBytes = 64;
constexpr std::size_t LookupRequestBytes = 256;
constexpr std::size_t MaxListedInternetGames = 64;

uint32_t dataStampOfEngine()
{
    return TheWritableGlobalData != nullptr ? TheWritableGlobalData->getGameDataCRC() : 0;
}

uint32_t programStampOfEngine()
{
    return TheWritableGlobalData != nullptr ? TheWritableGlobalData->getProgramCRC() : 0;
}

// 10/8, 172.16/12, 192.168/16, 100.64/10 and 169.254/16 by their prefix lengths.
int privatePrefixLength(uint32_t address)
{
    if ((address >> 24) == 10)
        return 8;
    if ((address >> 20) == 0xAC1)
        return 12;
    if ((address >> 16) == 0xC0A8 || (address >> 16) == 0xA9FE)
        return 16;
    if ((address >> 22) == (0x64400000u >> 22))
        return 10;
    return 0;
}

bool samePrefix(uint32_t a, uint32_t b, int length)
{
    const uint32_t mask = length <= 0 ? 0 : 0xFFFFFFFFu << (32 - length);
    return (a & mask) == (b & mask);
}

} // namespace

// ---- Server list

std::vector<std::string> GameLobby::serverTexts() const
{
    return m_serverList.servers();
}

int GameLobby::changeServerList(bool add, const std::string& server)
{
    return add ? m_serverList.addServer(server) : m_serverList.removeServer(server);
}

bool GameLobby::allowIPv6() const
{
    return m_lobbyTransport && m_lobbyTransport->hasIPv6();
}

// ---- Modes and the internet game list

void GameLobby::setMode(int mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    m_internetGames.clear();
    m_internetChangeSeen = m_internetGames.changeCount();
    while (LANGameInfo* game = m_games.firstGame()) {
        if (game == m_currentGame)
            m_currentGame = nullptr;
        m_games.removeGame(game);
    }
    onGameListChanged(nullptr);
}

void GameLobby::internetListingTick()
{
    const uint32_t time = now();
    m_internetGames.queryTick(time, m_serverList, allowIPv6(), m_lobbyTransport.get());
    m_internetGames.expireGames(time);
    syncInternetGames(time);
}

void GameLobby::syncInternetGames(uint32_t time)
{
    if (m_internetGames.changeCount() == m_internetChangeSeen)
        return;
    m_internetChangeSeen = m_internetGames.changeCount();
    const std::vector<InternetGame>& listed = m_internetGames.games();
    std::vector<std::string> texts;
    texts.reserve(listed.size());
    for (const InternetGame& game : listed)
        texts.push_back(InternetGameList::connectTextOfGame(game));

    for (std::size_t i = 0; i < m_games.gameCount();) {
        LANGameInfo* game = m_games.gameAt(i);
        const std::string text(game->connectText.str(), std::size_t(game->connectText.getLength()));
        if (game != m_currentGame && std::find(texts.begin(), texts.end(), text) == texts.end())
            m_games.removeGame(game);
        else
            ++i;
    }
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const InternetGame& entry = listed[i];
        if (texts[i].empty())
            continue;
        const UnicodeString name = unicodeFromUtf8(texts[i]);
        LANGameInfo* game = m_games.findGame(name);
        if (game == nullptr) {
            if (m_games.gameCount() >= MaxListedInternetGames)
                break;
            auto made = std::make_unique<LANGameInfo>();
            made->gameName = name;
            made->enterSetup();
            game = m_games.addGame(std::move(made));
            if (game == nullptr)
                break;
        }
        if (game == m_currentGame)
            continue;
        game->connectText = AsciiString(texts[i].c_str());
        game->setMapName(AsciiString(entry.mapPath.c_str()));
        game->protocolVersion = LANGameInfo::PROTOCOL_VERSION;
        game->versionHash = foldStamp(entry.versionStamp);
        game->dataHash = foldStamp(entry.dataStamp);
        game->lastHeard = time;
        for (int slot = 0; slot < MAX_SLOTS; ++slot) {
            LANGameSlot seat;
            if (slot == 0)
                seat.setState(SLOT_PLAYER, unicodeFromUtf8(entry.hostName));
            else if (slot < entry.playerCount)
                seat.setState(SLOT_PLAYER, u"?");
            else
                seat.setState(slot < entry.usableSlotCount ? SLOT_OPEN : SLOT_CLOSED);
            game->assignLANSlot(slot, seat);
        }
    }
    onGameListChanged(m_games.firstGame());
}

// ---- The hosted game's registration

void GameLobby::refreshRegistration()
{
    m_registration.refreshNow(now());
}

bool GameLobby::isOpeningTargetAllowed(const NetAddress& target) const
{
    if (target.family == NetFamilyIPv6)
        return (target.address[0] & 0xE0) == 0x20; // global unicast only
    if (target.family != NetFamilyIPv4)
        return false;
    const uint32_t address = ipv4Value(target);
    if (isLoopback(target))
        return m_localInstance != 0;
    if (isPublicIPv4(address))
        return true;
    const int prefix = privatePrefixLength(address);
    if (prefix == 0)
        return false; // multicast, broadcast, reserved
    // A private address only in a network of the host's own, and never that network's broadcast.
    const auto ownNetwork = [&](uint32_t own, int ownPrefix) {
        const uint32_t hostBits = ownPrefix >= 1 && ownPrefix <= 30 ? 0xFFFFFFFFu >> ownPrefix : 0;
        const bool ownBroadcast =
            hostBits != 0 && samePrefix(own, address, ownPrefix) && (address & hostBits) == hostBits;
        return samePrefix(own, address, prefix) && !ownBroadcast;
    };
    if (m_bindAddress != 0) {
        const auto bound = std::find_if(m_localAddresses.begin(), m_localAddresses.end(),
                                        [&](const LocalAddress& entry) { return entry.address == m_bindAddress; });
        return ownNetwork(m_bindAddress, bound != m_localAddresses.end() ? bound->prefixLength : 0);
    }
    return std::any_of(m_localAddresses.begin(), m_localAddresses.end(),
                       [&](const LocalAddress& entry) { return ownNetwork(entry.address, entry.prefixLength); });
}

int GameLobby::registerHostedGameInGame(uint32_t time)
{
    if (m_currentGame == nullptr)
        return HostedGameRegistration::Idle;
    RegistrationRecord record;
    record.hostName = utf8FromUnicode(m_playerName);
    collectOwnEndpoints(record.addresses[0], record.addresses[1]);
    record.listed = m_publicListing;
    record.mapPath = m_currentGame->getMap().str();
    record.joinCode = compactJoinCode(m_identityKeys.publicKey);
    for (int slot = 0; slot < MAX_SLOTS; ++slot) {
        const GameSlot* seat = m_currentGame->slotAt(slot);
        record.players += seat->hasPlayer() ? 1 : 0;
        record.usableSlots += seat->getState() != SLOT_CLOSED ? 1 : 0;
    }
    record.versionStamp = programStampOfEngine();
    record.dataStamp = dataStampOfEngine();
    const int result =
        m_registration.tick(time, m_serverList, allowIPv6(), record, m_lobbyTransport.get(), m_gameTransport.get());
    m_registration.punchTick(time, m_sessionId, m_lobbyTransport.get());
    return result;
}

void GameLobby::hostRendezvousStep(uint32_t time)
{
    switch (registerHostedGameInGame(time)) {
    case HostedGameRegistration::Refreshed: publishSeatedPlayers(); break;
    case HostedGameRegistration::NoServer: showSystemLine(gameText("ORV:LanInviteNone")); break;
    default: break;
    }
}

void GameLobby::publishSeatedPlayers()
{
    if (!isHost())
        return;
    std::vector<SeatedPlayer> seated;
    for (int slot = 0; slot < MAX_SLOTS; ++slot) {
        const GameSlot* seat = m_currentGame->slotAt(slot);
        if (seat->isHumanPlayer() && seat->getAddress() != 0 && seat->getAddress() == m_peerTable.entry(slot).peerId)
            seated.push_back({slot, seat->getAddress()});
    }
    m_registration.publishSeatedPlayers(seated, m_lobbyTransport.get());
}

void GameLobby::showInvite()
{
    m_inviteText = m_registration.connectText(compactJoinCode(m_identityKeys.publicKey));
    showSystemLineWith("ORV:LanInvite", AsciiString(m_inviteText.c_str()));
    logFormat(LogCategory::Net, LogLevel::Info, "lobby: invite %s", m_inviteText.c_str());
}

void GameLobby::handleRendezvousReply(const RendezvousMessage& message, const RawDatagram& datagram,
                                      bool overGameTransport)
{
    const uint32_t time = now();
    switch (m_registration.takeAnswer(message, datagram.source, overGameTransport, time, m_lobbyTransport.get())) {
    case HostedGameRegistration::NewlyRegistered:
        m_publicLobbyEndpoint = wireFromNetAddress(m_registration.publicAddress());
        showInvite();
        m_hostState.infoChanged = true;
        break;
    case HostedGameRegistration::RelayAllocated: {
        m_peerTable.setRelay(m_registration.server(), m_registration.serverText(), m_registration.relayToken(),
                             m_registration.relayTicket(0), time);
        for (int slot = 1; slot < MAX_SLOTS; ++slot) {
            const GameSlot* seat = m_currentGame->slotAt(slot);
            const uint32_t peer = m_peerTable.entry(slot).peerId;
            if (!seat->isHumanPlayer() || peer == 0 || seat->getAddress() != peer)
                continue;
            LobbyMessage info;
            info.type = LobbyKind::RelayInfo;
            info.text = m_registration.serverText();
            info.relayGroupId = m_registration.relayToken();
            info.relaySecret = m_registration.relayTicket(slot);
            sendToPeer(info, peer);
            crypto_wipe(info.relaySecret.data(), info.relaySecret.size());
        }
        break;
    }
    case HostedGameRegistration::ServersReceived:
        m_serverList.mergeLearnedServers(m_registration.serverText(), m_registration.learnedServers());
        break;
    default: break;
    }
    if (overGameTransport && m_registration.publicGameAddress().family != NetFamilyNone)
        m_publicGameEndpoint = wireFromNetAddress(m_registration.publicGameAddress());
}

// ---- The member's relay

void GameLobby::takeRelayInfo(const LobbyMessage& message)
{
    if (message.relayGroupId == 0)
        return;
    NetAddress server;
    if (!m_serverList.resolveServer(message.text, allowIPv6(), server))
        return;
    m_peerTable.setRelay(server, message.text, message.relayGroupId, message.relaySecret, now());
}

// ---- Joining by invite text

bool GameLobby::joinByText(std::string_view text)
{
    DirectConnectTarget target;
    if (!parseInviteText(text, target))
        return false;
    if (joinUnderWay()) {
        onJoinResult(JoinBusy, nullptr);
        return true;
    }
    if (!beginJoinAttempt())
        return true;
    m_joinedInvite.assign(text);
    m_joinAttempt.joinKind = 2;
    m_joinAttempt.expectedJoinCode = target.joinCode;
    RoomLookup lookup;
    lookup.active = true;
    lookup.roomCode = target.roomCode;
    const uint16_t port = target.serverPort != 0 ? target.serverPort : RENDEZVOUS_PORT;
    if (target.serverKind == NetEndpointAddress) {
        NetAddress server = target.serverAddress;
        server.port = port;
        lookup.servers.push_back(formatNetAddress(server, true));
    } else if (target.serverKind == NetEndpointHostName) {
        lookup.servers.push_back(target.serverHost + ":" + std::to_string(port));
    } else {
        lookup.servers = m_serverList.servers();
    }
    const uint32_t time = now();
    lookup.nextLookup = time;
    m_roomLookup = std::move(lookup);
    m_joinAttempt.deadline = time + LookupDeadlineMs;
    m_joinState = 2;
    if (m_roomLookup.servers.empty()) {
        endJoinAttempt(JoinNotFound);
        return true;
    }
    if (!newNonce(m_roomLookup.nonce)) {
        endJoinAttempt(JoinUnknown);
        return true;
    }
    lookupStep();
    return true;
}

void GameLobby::lookupStep()
{
    RoomLookup& lookup = m_roomLookup;
    const uint32_t time = now();
    if (!lookup.active || lookup.hostFound || !Os::millisecondsReached(time, lookup.nextLookup))
        return;
    if (lookup.queries >= QueriesPerServer) {
        ++lookup.index;
        lookup.queries = 0;
        lookup.server = NetAddress{};
    }
    while (lookup.server.family == NetFamilyNone) {
        if (lookup.index >= lookup.servers.size()) {
            endJoinAttempt(JoinNotFound);
            return;
        }
        if (!m_serverList.resolveServer(lookup.servers[lookup.index], allowIPv6(), lookup.server)) {
            lookup.server = NetAddress{};
            ++lookup.index;
        }
    }
    ++lookup.queries;
    lookup.nextLookup = time + LookupIntervalMs;

    RendezvousMessage address;
    address.type = RendezvousKind::AddressRequest;
    if (newNonce(lookup.addressNonce)) {
        address.requestId = lookup.addressNonce;
        sendRendezvous(m_gameTransport.get(), address, lookup.server, AddressRequestBytes);
    }
    RendezvousMessage request;
    request.type = RendezvousKind::LookupRequest;
    request.requestId = lookup.nonce;
    request.protocolVersion = LANGameInfo::PROTOCOL_VERSION;
    request.code = lookup.roomCode;
    collectOwnEndpoints(request.addressLists[0], request.addressLists[1]);
    sendRendezvous(m_lobbyTransport.get(), request, lookup.server, LookupRequestBytes);
}

void GameLobby::handleLookupReply(const RendezvousMessage& message, const RawDatagram& datagram)
{
    RoomLookup& lookup = m_roomLookup;
    if (!m_joinAttempt.active || !lookup.active || lookup.hostFound || message.requestId != lookup.nonce ||
        !sameAddress(datagram.source, lookup.server))
        return;
    if (message.type == RendezvousKind::LookupAnswer && message.code == lookup.roomCode) {
        std::vector<NetAddress> targets;
        for (const WireAddress& wire : message.addressLists[0]) {
            const NetAddress target = netAddressFromWire(wire);
            if (target.family != NetFamilyNone && target.port != 0 && targets.size() < 3)
                targets.push_back(target);
        }
        if (targets.empty())
            return;
        lookup.hostFound = true;
        m_joinAttempt.targets = std::move(targets);
        m_peerTable.entry(0).probeAddresses = message.addressLists[1];
        m_joinAttempt.nextSend = now();
        joinSendStep();
    } else if (message.type == RendezvousKind::Refusal) {
        lookup.queries = QueriesPerServer;
        lookup.nextLookup = now();
    }
}

// ---- The rendezvous dispatch

void GameLobby::onRendezvousMessage(const RendezvousMessage& message, const RawDatagram& datagram, int index)
{
    if (message.type == RendezvousKind::AddressAnswer) {
        if (m_roomLookup.addressNonce != 0 && message.requestId == m_roomLookup.addressNonce &&
            sameAddress(datagram.source, m_roomLookup.server)) {
            const NetAddress seen = netAddressFromWire(message.address);
            if (seen.family != NetFamilyNone)
                (index == 1 ? m_publicGameEndpoint : m_publicLobbyEndpoint) = message.address;
        }
        return;
    }
    if (message.type == RendezvousKind::RelayKeepAliveAnswer) {
        const NetAddress seen = m_peerTable.takeRelayAnswer(message, datagram.source, now());
        if (index == 1 && seen.family != NetFamilyNone && m_publicGameEndpoint.kind == WireAddressKindNone)
            m_publicGameEndpoint = wireFromNetAddress(seen);
        return;
    }
    if (index == 0 && m_internetGames.takeListAnswer(message, datagram.source, now()))
        return;
    if (isHost()) {
        handleRendezvousReply(message, datagram, index == 1);
        return;
    }
    if (index == 0 && m_joinAttempt.active)
        handleLookupReply(message, datagram);
}
