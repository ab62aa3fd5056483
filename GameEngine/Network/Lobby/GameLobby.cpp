/*
 * Runs the multiplayer lobby: finds players and games, carries chat, and drives joining, hosting
 * and the start countdown. An update() pass receives on the lobby transport (index 0) and, when
 * open, the game transport (index 1), drains them through decodeDatagram and dispatchDatagram into
 * plain and sealed handlers, then runs the timed work. Handlers can change the screen or replace a
 * transport, so both are tested again between steps. The peer table is given a raw pointer to the
 * game transport, so updatePeerTableContext must follow whenever that transport is opened, handed
 * over or dropped.
 */
#include "GameEngine/Network/Lobby/GameLobby.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/MultiplayerSettings.h"
#include "GameEngine/Common/NetworkInterface.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/Mods.h"
#include "GameEngine/Network/HostLookup.h"
#include "GameEngine/Network/HostResolver.h"
#include "GameEngine/Network/Lobby/LobbyMessageKinds.h"
#include "GameEngine/Network/Lobby/LobbyScreens.h"
#include "GameEngine/Network/Lobby/LobbyText.h"
#include "GameEngine/Network/PortMapper/PortMapper.h"
#include "GameEngine/Network/UdpSocket.h"
#include "Platform/Monocypher/Monocypher.h"
#include "Platform/Os/LocalInterfaces.h"
#include "Platform/Os/Processes.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::size_t LoginNameCharacters = 256;

// Reads the bytes as UTF-8, of which ASCII is a subset, so names from the operating system with
// other characters survive too.
UnicodeString unicodeFromAscii(const AsciiString& text)
{
    return unicodeFromUtf8(std::string_view(text.str(), static_cast<std::size_t>(text.getLength())));
}

// At most `count` UTF-16 units, never half of a surrogate pair.
UnicodeString leadingCharacters(const UnicodeString& text, int count)
{
    if (text.getLength() <= count)
        return text;
    int length = count;
    // Text longer than `count` has a unit after the cut, so a high surrogate in last place would
    // lose its partner. With count 10 and a pair on units 9 and 10, nine units remain.
    const char16_t last = text.getCharAt(length - 1);
    if (last >= 0xD800 && last <= 0xDBFF)
        --length;
    return UnicodeString(text.str(), length);
}

// Splits at spaces alone and drops empty words, so "/server  add x" with a double space still
// gives three words; blank text gives an empty list.
std::vector<std::string> wordsOf(const std::string& text)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ')
            ++at;
        const std::size_t start = at;
        while (at < text.size() && text[at] != ' ')
            ++at;
        if (at > start)
            words.emplace_back(text, start, at - start);
    }
    return words;
}

// The list box keeps a pointer per row; the player id is stored as the pointer's value and must
// never be dereferenced. Id 0 becomes null, which reads back as no selection.
const void* rowItemOf(uint32_t playerId)
{
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(playerId));
}

uint32_t playerIdOfRow(const void* item)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(item));
}

} // namespace

// Instances 1 to 8 on one machine each get a loopback address of their own: 3 gives 0x7F000003,
// that is 127.0.0.3. Other numbers give 0, which callers take as "no local instance".
uint32_t localInstanceAddress(int localInstance)
{
    return localInstance >= 1 && localInstance <= 8 ? 0x7F000000u + static_cast<uint32_t>(localInstance) : 0;
}

GameLobbyEnvironment GameLobbyEnvironment::fromEngine()
{
    GameLobbyEnvironment environment;
    environment.clock = &Os::systemClock();
    environment.sockets = &Os::systemSocketFactory();
    environment.interfaces = &Os::systemInterfaceQuery();
    // Without global data the environment keeps its own defaults for these fields.
    if (TheWritableGlobalData != nullptr) {
        environment.localInstance = TheWritableGlobalData->localNetworkTestCount;
        environment.relayOnly = TheWritableGlobalData->netRelayOnly;
        environment.serverSources.noRendezvous = TheWritableGlobalData->netNoRendezvous;
        environment.serverSources.switchText = TheWritableGlobalData->rendezvousEndpoints;
        environment.serverSources.userFolder = TheWritableGlobalData->getUserDataFolder();
    }
    // An unknown program folder leaves a path relative to the working directory rather than one
    // starting at the root.
    const std::string programFolder = Os::programFolder();
    environment.serverSources.shippedListPath =
        (programFolder.empty() ? std::string() : programFolder + "/") + "ProjectData/Network/Rendezvous.txt";
    return environment;
}

// Passes the local player's id whatever the name, so an emote that comes through the hook is drawn
// in the own-emote colour.
void GameLobby::LobbyChatHook::addChatLine(const UnicodeString& name, int32_t, const UnicodeString& line, int32_t kind)
{
    m_lobby.showChatLine(name, m_lobby.localId(), line, kind);
}

// A null service in the environment selects the system's one, so a caller can replace just the
// clock, sockets, interfaces or resolver. The services are held by reference and must outlive the
// lobby. An instance number outside 1 to 8 is stored as 0.
GameLobby::GameLobby(const GameLobbyEnvironment& environment)
    : m_clock(environment.clock != nullptr ? *environment.clock : Os::systemClock()),
      m_sockets(environment.sockets != nullptr ? *environment.sockets : Os::systemSocketFactory()),
      m_interfaces(environment.interfaces != nullptr ? *environment.interfaces : Os::systemInterfaceQuery()),
      m_localInstance(localInstanceAddress(environment.localInstance) != 0 ? environment.localInstance : 0),
      m_relayOnly(environment.relayOnly),
      m_serverList(environment.serverSources,
                   environment.resolver != nullptr ? *environment.resolver : HostResolver::instance())
{
    m_registration.setTargetFilter([this](const NetAddress& target) { return isOpeningTargetAllowed(target); });
    m_localId = m_bindAddress = localInstanceAddress(m_localInstance);
    // Must exist before resetSession() below, which uses the transport without a null test.
    m_lobbyTransport = std::make_unique<Transport>(m_clock, m_sockets);
    PortMapper& mapper = PortMapper::instance();
    m_mapperChangeSeen = mapper.changeCount();
    m_mapperStateSeen = mapper.ipv4State();
    m_pinholeStateSeen = mapper.ipv6State();
    m_queryLimiter.init(5, 10, 5, 10);
    m_chatLimiter.init(3, 10, 10, 20);
    resetSession();
}

// The lobby transport closes after reset(), because reset() may still broadcast the leave message
// through it. The global pointer is cleared last.
GameLobby::~GameLobby()
{
    PortMapper::instance().stop();
    reset();
    m_lobbyTransport->close();
    if (m_gameTransport)
        m_gameTransport->close();
    clearSingleton(TheGameLobby, this);
}

uint32_t GameLobby::now() const
{
    return m_clock.multimediaTimeMs();
}

LobbyScreens& GameLobby::screens() const
{
    return lobbyScreens();
}

bool GameLobby::screenChangePending() const
{
    return screens().screenChangePending();
}

// Both names start as "unknown" and keep that value when the system gives an error or an empty
// name.
void GameLobby::readMachineNames()
{
    m_loginName = "unknown";
    m_computerName = "unknown";
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // The strings of `entry` point into `buffer`, so the name is copied into m_loginName before
    // the buffer goes out of scope.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr && found->pw_name[0] != '\0')
        m_loginName =
            AsciiString(found->pw_name, static_cast<int>(std::min(std::strlen(found->pw_name), LoginNameCharacters)));
    // The zeroed array and the size less one guarantee a terminator even if the host name is cut.
    char host[256] = {};
    if (gethostname(host, sizeof(host) - 1) == 0 && host[0] != '\0')
        m_computerName = AsciiString(host, static_cast<int>(std::min(std::strlen(host), ComputerNameBytes)));
}

// Opens the lobby for use. The previous session is cleared while the old transport object still
// exists, then the port is reopened; the server list is read before setMode(), which comes last so
// that it starts from a complete state.
void GameLobby::init()
{
    dropGameTransport();
    resetSession();
    m_localId = defaultLocalAddress();
    reopenLobbyTransport();
    m_joinState = 0;
    m_inLobby = true;
    m_lobbyScreenActive = true;
    m_currentGame = nullptr;
    readMachineNames();
    m_serverList.reload();
    setMode(screens().requestedLobbyMode());
}

void GameLobby::reset()
{
    // The leave message goes out first, while the transport and session are still in place.
    if (m_inLobby && m_lobbyTransport)
        leaveLobby();
    deleteMatchNetwork();
    withdrawMatchRecord(m_currentGame);
    dropGameTransport();
    resetSession();
    // m_currentGame can point at an entry of m_games, so it is cleared before the list is emptied;
    // withdrawMatchRecord() above still needed it.
    m_currentGame = nullptr;
    m_games.clear();
    m_joinState = 0;
    m_inLobby = true;
    m_lobbyScreenActive = true;
    m_localId = defaultLocalAddress();
}

// Returns everything tied to one game or join to its initial state; the player and game lists, the
// mode and the bound address are untouched. It runs from the constructor, init() and reset(), so
// it has to work when no session was ever started.
void GameLobby::resetSession()
{
    resetGameFeed();
    stopWatching(true);
    stopReturning(true, nullptr);
    m_matchStartTime = 0;
    m_registration.stop(m_lobbyTransport.get());
    m_inviteText.clear();
    m_joinedInvite.clear();
    m_roomLookup = RoomLookup{};
    m_watching = false;
    m_returning = false;
    m_sessionId = 0;
    m_publicListing = false;
    m_joinAttempt = JoinAttempt{};
    m_hostState = HostState{};
    m_peerTable.reset();
    m_hasReturnToken = false;
    m_returnToken.fill(0);
    m_hostRevisionSeen = false;
    m_lastHostMessage = 0;
    m_lastHostSetupSequence = 0;
    m_publicLobbyEndpoint = WireAddress{};
    m_publicGameEndpoint = WireAddress{};
    m_countdownDue = 0;
    m_countdownValue = 0;
    // crypto_wipe is used because a plain memset of keys may be optimised away.
    crypto_wipe(&m_identityKeys, sizeof m_identityKeys);
    // An empty keep list ends the sessions of the previous game's peers.
    m_lobbyTransport->keepOnlyPeerSessions(nullptr, 0);
    // Comes after the session id and keys were cleared, so the peer table is given the new values.
    updatePeerTableContext();
}

// One pass of the lobby, at most once per PassIntervalMs. It does nothing while a screen change is
// pending or while watching or returning to a game. Any step may request a screen change, and the
// pass then ends at the next test instead of acting on a state that is being left.
void GameLobby::update()
{
    if (screenChangePending() || m_watching || m_returning)
        return;
    const uint32_t time = now();
    if (!elapsedAtLeast(time, m_lastPass, PassIntervalMs))
        return;
    m_lastPass = stampTime(time);

    if (inGame()) {
        for (int i = 0; i < MAX_SLOTS; ++i) {
            const GameSlot* slot = m_currentGame->slotAt(i);
            if (slot != nullptr && slot->isHumanPlayer())
                m_lobbyTransport->markPeerSession(slot->getAddress(), true);
        }
    }
    checkRouterStatus();

    // A failed receive is reported to the screen just while the lobby screen is active; the rest
    // of the pass goes on either way.
    if (!m_lobbyTransport->receive() && m_lobbyScreenActive)
        screens().setLobbySocketError(true);
    if (m_gameTransport)
        m_gameTransport->receive();

    drainTransport(*m_lobbyTransport, 0);
    if (screenChangePending())
        return;
    // Tested afresh, since a lobby message handled above may have opened, taken or dropped the
    // game transport.
    if (m_gameTransport) {
        drainTransport(*m_gameTransport, 1);
        if (screenChangePending())
            return;
    }

    // No announcements while a join is under way. A discovery answer also sets m_lastAnnounce and
    // so postpones this one.
    if (m_inLobby && !joinUnderWay() && elapsedAtLeast(time, m_lastAnnounce, AnnounceIntervalMs)) {
        m_lastAnnounce = stampTime(time);
        announcePlayer();
    }
    if (m_mode == 1 && m_inLobby && m_currentGame == nullptr)
        internetListingTick();

    joinTick();
    if (screenChangePending())
        return;
    hostUpdate();
    if (screenChangePending())
        return;
    memberUpdate();
    if (screenChangePending())
        return;

    showGameKey();

    const LobbyLists::Expired expired = m_games.expire(time, ListTimeoutMs, ListTimeoutMs, m_currentGame, m_localId);
    if (expired.playersChanged)
        onPlayerListChanged(m_games.firstPlayer());
    if (expired.gamesChanged)
        onGameListChanged(m_games.firstGame());

    // A due time of 0 means no countdown. The signed difference stays right when the millisecond
    // clock wraps: due at 0xFFFFFFF0 and now at 0x10 gives 32, so it is due.
    if (m_countdownDue != 0 && static_cast<int32_t>(time - m_countdownDue) >= 0) {
        if (m_countdownValue != 0) {
            countdownTick(static_cast<int32_t>(m_countdownValue));
        } else {
            // Cleared before the start, so the next pass does not find the same due time and start
            // the game again.
            cancelCountdown();
            startGameNow();
        }
    }

    if (elapsedAtLeast(time, m_lastRefreshHook, RefreshHookIntervalMs)) {
        m_lastRefreshHook = stampTime(time);
        periodicRefresh();
    }
}

// ---- Transports and local addresses

bool GameLobby::setBindAddress(uint32_t address)
{
    // Address 0 means all interfaces. The cached list is then marked as unread to force a fresh
    // query, because defaultLocalAddress() takes its first entry as this machine's id.
    m_bindAddress = address;
    if (address == 0) {
        m_localAddressesTime = 0;
        refreshLocalAddresses();
    }
    m_localId = defaultLocalAddress();
    // The port mapping is requested even if the transport did not open; the result tells the
    // caller about the opening alone.
    const bool opened = reopenLobbyTransport();
    requestPortMapping();
    return opened;
}

void GameLobby::setBindAddressText(const AsciiString& text)
{
    setBindAddress(resolveHostAddress(std::string_view(text.str(), static_cast<std::size_t>(text.getLength()))));
}

// Closes first, so that the port is free to be bound again, possibly on another address. The
// options below are set anew after each opening. IPv6 is left out for local instances, which are
// told apart by their 127.0.0.x addresses.
bool GameLobby::reopenLobbyTransport()
{
    m_lobbyTransport->close();
    TransportOptions options;
    options.withIPv6 = m_localInstance == 0;
    const bool opened = m_lobbyTransport->open(m_bindAddress, m_lobbyPort, options);
    m_lobbyTransport->setBroadcast(true);
    m_lobbyTransport->setPlainAllowed(true);
    m_lobbyTransport->setMaxPayload(MaxPayload);
    return opened;
}

// Reads the interfaces again when the list is older than AddressRefreshMs or was never read (time
// 0). Callers such as broadcast() can therefore call it for each message at little cost.
void GameLobby::refreshLocalAddresses()
{
    const uint32_t time = now();
    if (m_localAddressesTime != 0 &&
        static_cast<int32_t>(time - m_localAddressesTime) <= static_cast<int32_t>(AddressRefreshMs))
        return;
    m_localAddressesTime = stampTime(time);
    m_localAddresses.clear();
    for (const LocalIPv4Address& entry : listLocalIPv4Addresses(m_interfaces))
        m_localAddresses.push_back({entry.address, entry.prefixLength});
}

// The bound address wins, then the first interface's. The result is 0 when neither is known, and
// callers have to allow for that.
uint32_t GameLobby::defaultLocalAddress() const
{
    if (m_bindAddress != 0)
        return m_bindAddress;
    return m_localAddresses.empty() ? 0 : m_localAddresses.front().address;
}

// Does nothing when the transport is already open. A new one is kept in a local until it has
// opened, so after a failure m_gameTransport is still null and not a closed transport.
bool GameLobby::openGameTransport()
{
    if (!m_gameTransport) {
        auto transport = std::make_unique<Transport>(m_clock, m_sockets);
        TransportOptions options;
        options.withIPv6 = m_localInstance == 0;
        if (!transport->open(m_bindAddress, m_gamePort, options))
            return false;
        m_gameTransport = std::move(transport);
        updatePeerTableContext();
    }
    return true;
}

// Hands the open transport to the caller, who owns it from then on. The peer table is given null
// in its place, so it does not go on using a transport whose lifetime the lobby no longer
// controls.
std::unique_ptr<Transport> GameLobby::takeGameTransport()
{
    std::unique_ptr<Transport> taken = std::move(m_gameTransport);
    updatePeerTableContext();
    return taken;
}

void GameLobby::dropGameTransport()
{
    m_gameTransport.reset();
    updatePeerTableContext();
}

// Gives the peer table the values it works with. The transport is a raw pointer and the keys are
// passed by address, while the session id, player id and port are taken as they are now.
void GameLobby::updatePeerTableContext()
{
    m_peerTable.setContext(m_gameTransport.get(), &m_identityKeys, m_sessionId, m_localId, m_gamePort, m_relayOnly);
}

// On failure the keys are wiped, so no partly written pair stays behind.
bool GameLobby::makeIdentity()
{
    if (generateKeyPair(&m_identityKeys))
        return true;
    crypto_wipe(&m_identityKeys, sizeof m_identityKeys);
    return false;
}

// ---- Sending

std::size_t GameLobby::encodeCounted(const LobbyMessage& message, uint8_t* out, std::size_t size)
{
    const std::size_t length = encodeLobbyMessage(message, out, size);
    if (length != 0)
        ++m_messagesSent;
    return length;
}

bool GameLobby::sendEncoded(const uint8_t* bytes, std::size_t length, const NetAddress& to)
{
    return m_lobbyTransport->sendRaw(to, bytes, length);
}

// Sends one encoded message to the whole local network by one of two ways: to each local
// instance's own address, or to broadcast addresses. Mode 1 has no broadcast at all and gives
// false.
bool GameLobby::broadcast(const LobbyMessage& message)
{
    if (m_mode == 1)
        return false;
    uint8_t bytes[MaxLobbyMessageBytes];
    const std::size_t length = encodeCounted(message, bytes, sizeof bytes);
    if (length == 0)
        return false;
    // Instances on loopback are addressed one by one. The sender's own address is among them;
    // isOwnLobbyDatagram() lets the receiving side skip that copy.
    if (m_localInstance != 0) {
        bool sent = false;
        for (uint32_t instance = 1; instance <= 8; ++instance)
            sent = sendEncoded(bytes, length, makeIPv4Address(localInstanceAddress(int(instance)), m_lobbyPort));
        return sent;
    }
    if (m_bindAddress == 0) {
        refreshLocalAddresses();
        for (const LocalAddress& entry : m_localAddresses)
            if (entry.prefixLength >= 1 && entry.prefixLength <= 30)
                sendEncoded(bytes, length,
                            makeIPv4Address(entry.address | (0xFFFFFFFFu >> entry.prefixLength), m_lobbyPort));
    }
    // The limited broadcast goes out in either case, and with a bound address it is the sole send.
    return sendEncoded(bytes, length, makeIPv4Address(0xFFFFFFFFu, m_lobbyPort));
}

bool GameLobby::sendUnsealed(const LobbyMessage& message, const NetAddress& to)
{
    uint8_t bytes[MaxLobbyMessageBytes];
    const std::size_t length = encodeCounted(message, bytes, sizeof bytes);
    return length != 0 && sendEncoded(bytes, length, to);
}

// Seals the message for one peer on the lobby port. Id 0 (unknown) and the own id are refused
// before anything is encoded or counted.
bool GameLobby::sendToPeer(const LobbyMessage& message, uint32_t playerId)
{
    if (playerId == 0 || playerId == m_localId)
        return false;
    uint8_t bytes[MaxLobbyMessageBytes];
    const std::size_t length = encodeCounted(message, bytes, sizeof bytes);
    return length != 0 && m_lobbyTransport->sendSealed(playerId, m_lobbyPort, bytes, length);
}

// The host sits in entry 0 of the peer table; while its id is still 0, sendToPeer() refuses.
bool GameLobby::sendToHost(const LobbyMessage& message)
{
    return sendToPeer(message, m_peerTable.entry(0).peerId);
}

// Encodes once and seals the same bytes separately for each human seat with a session. `leaveOut`
// spares one player, and 0 spares nobody. True means the message was encoded and offered to the
// seats, not that each one got it.
bool GameLobby::sendToMembers(const LobbyMessage& message, uint32_t leaveOut)
{
    if (m_currentGame == nullptr)
        return false;
    uint8_t bytes[MaxLobbyMessageBytes];
    const std::size_t length = encodeCounted(message, bytes, sizeof bytes);
    if (length == 0)
        return false;
    for (int i = 0; i < MAX_SLOTS; ++i) {
        const GameSlot* slot = m_currentGame->slotAt(i);
        if (slot == nullptr || !slot->isHumanPlayer())
            continue;
        const uint32_t id = slot->getAddress();
        if (id != m_localId && id != leaveOut && m_lobbyTransport->hasPeerSession(id))
            m_lobbyTransport->sendSealed(id, m_lobbyPort, bytes, length);
    }
    return true;
}

void GameLobby::queryGames()
{
    LobbyMessage query;
    query.type = LobbyKind::LobbyQuery;
    query.protocolVersion = LANGameInfo::PROTOCOL_VERSION;
    broadcast(query);
}

void GameLobby::leaveLobby()
{
    LobbyMessage leave;
    leave.type = LobbyKind::LobbyLeave;
    broadcast(leave);
}

void GameLobby::announcePlayer()
{
    LobbyMessage present;
    present.type = LobbyKind::PlayerPresent;
    present.playerName = utf8FromUnicode(m_playerName);
    broadcast(present);
}

// Fills both lists with the addresses at which others may reach this machine: local, public as
// learned from outside, and the router's forwarded address. Each address goes into both lists with
// the port that belongs to it.
void GameLobby::collectOwnEndpoints(WireAddressList& lobbyEndpoints, WireAddressList& gameEndpoints) const
{
    lobbyEndpoints = WireAddressList{};
    gameEndpoints = WireAddressList{};
    const auto addBoth = [&](uint32_t address) {
        addCandidateAddress(lobbyEndpoints, wireFromNetAddress(makeIPv4Address(address, m_lobbyPort)));
        addCandidateAddress(gameEndpoints, wireFromNetAddress(makeIPv4Address(address, m_gamePort)));
    };
    if (const uint32_t local = defaultLocalAddress(); local != 0)
        addBoth(local);
    addCandidateAddress(lobbyEndpoints, m_publicLobbyEndpoint);
    addCandidateAddress(gameEndpoints, m_publicGameEndpoint);
    const PortMapper& mapper = PortMapper::instance();
    if (mapper.ipv4State() == PortMapper::Ipv4Forwarded && mapper.externalAddress() != 0)
        addBoth(mapper.externalAddress());
}

// A broadcast also comes back to its sender, and this recognises it by address and port. With a
// bound address just that one counts; otherwise the other local instances on 127.0.0.x would be
// taken for this one.
bool GameLobby::isOwnLobbyDatagram(const NetAddress& source) const
{
    if (source.family != NetFamilyIPv4 || source.port != m_lobbyPort)
        return false;
    const uint32_t address = ipv4Value(source);
    if (m_bindAddress != 0)
        return address == m_bindAddress;
    return isLoopback(source) || std::any_of(m_localAddresses.begin(), m_localAddresses.end(),
                                             [&](const LocalAddress& entry) { return entry.address == address; });
}

bool GameLobby::isServerAddress(const NetAddress& address) const
{
    // An address without an IP family is refused first, so it cannot match a relay or lookup
    // address that is still unset.
    if (address.family != NetFamilyIPv4 && address.family != NetFamilyIPv6)
        return false;
    return m_serverList.isResolvedServer(address) || sameAddress(address, m_peerTable.relayServer()) ||
           sameAddress(address, m_registration.server()) || sameAddress(address, m_roomLookup.server);
}

// Gives the seat of a human player, or -1. Id 0 finds no seat, so a datagram without a known
// sender cannot pass as a player.
int GameLobby::slotOfPlayer(uint32_t playerId) const
{
    if (m_currentGame == nullptr || playerId == 0)
        return -1;
    for (int i = 0; i < MAX_SLOTS; ++i) {
        const GameSlot* slot = m_currentGame->slotAt(i);
        if (slot != nullptr && slot->isHumanPlayer() && slot->getAddress() == playerId)
            return i;
    }
    return -1;
}

// ---- Dispatch

void GameLobby::drainTransport(Transport& transport, int index)
{
    RawDatagram datagram;
    for (std::size_t i = 0; i < MaxDatagramsPerDrain; ++i) {
        const Transport* current = index == 0 ? m_lobbyTransport.get() : m_gameTransport.get();
        // The order matters: a handler may have destroyed the transport behind `transport`, so its
        // address is compared with the current one before popRawDatagram() touches it.
        if (screenChangePending() || current != &transport || !transport.popRawDatagram(datagram))
            return;
        dispatchDatagram(datagram, index);
    }
}

// Gives true for a lobby message alone. A rendezvous message is handled right here and still gives
// false, so that the caller does not dispatch it a second time.
bool GameLobby::decodeDatagram(const RawDatagram& datagram, int index, LobbyMessage& message)
{
    if (datagram.length < 1 || static_cast<std::size_t>(datagram.length) > MaxRawDatagramBytes)
        return false;
    const std::size_t length = static_cast<std::size_t>(datagram.length);
    if (isRendezvousMessage(datagram.bytes, length)) {
        RendezvousMessage answer;
        // Server answers count if they arrive unsealed, directly and from a known server address;
        // the cheap tests come before decoding.
        if (!datagram.wasSealed && !datagram.viaRelay && isServerAddress(datagram.source) &&
            decodeRendezvousMessage(datagram.bytes, length, answer))
            onRendezvousMessage(answer, datagram, index);
        return false;
    }
    return isLobbyMessage(datagram.bytes, length) && decodeLobbyMessage(datagram.bytes, length, message);
}

// Sorts by kind: those below FirstSealed go to the plain handler, the rest need a sealed datagram
// on the lobby port. A sealed kind that arrives unsealed or on the game port is dropped.
void GameLobby::dispatchDatagram(const RawDatagram& datagram, int index)
{
    LobbyMessage message;
    if (!decodeDatagram(datagram, index, message))
        return;
    if (message.type < LobbyKind::FirstSealed)
        onPlainLobbyMessage(message, datagram, index);
    else if (datagram.wasSealed && index == 0)
        onSealedLobbyMessage(message, datagram, index);
}

// Picks the handler by the state the lobby is in, with watching and returning first, then a join,
// then a game. In each state the sender must be the peer expected there, and other messages are
// dropped.
void GameLobby::onSealedLobbyMessage(const LobbyMessage& message, const RawDatagram& datagram, int)
{
    const uint32_t sender = datagram.peerId;
    if (m_watching) {
        if (sender != 0 && sender == m_watch.hostId)
            onWatchStreamMessage(message, datagram);
        return;
    }
    if (m_returning) {
        if (sender != 0 && sender == m_rejoin.hostId)
            onReturnStreamMessage(message);
        return;
    }
    if (m_joinAttempt.active) {
        if (!m_joinAttempt.challengeTaken || sender != m_joinAttempt.hostId)
            return;
        // Datagrams can overtake each other, so sealed messages of the host that arrive before its
        // acceptance are kept, up to MaxEarlyMessages; later ones are dropped.
        if (message.type == LobbyKind::JoinAccepted)
            handleJoinAccepted(message, datagram);
        else if (m_joinAttempt.earlyMessages.size() < MaxEarlyMessages)
            m_joinAttempt.earlyMessages.push_back(datagram);
        return;
    }
    if (!inGame())
        return;
    const int seat = slotOfPlayer(sender);
    // The host listens to seats 1 and up, and a guest to seat 0 alone. The guest also compares the
    // sender with the peer table, so the seat list and the table must agree on who the host is.
    if (isHost()) {
        if (seat >= 1)
            handleMemberMessage(message, datagram, seat);
    } else if (seat == 0 && sender == m_peerTable.entry(0).peerId) {
        handleHostMessage(message, datagram);
    }
}

void GameLobby::onPlainLobbyMessage(const LobbyMessage& message, const RawDatagram& datagram, int index)
{
    if (index == 1) {
        // The game port carries only the sealed probes of the game's peer links.
        if (!datagram.wasSealed)
            return;
        if (message.type == LobbyKind::Probe) {
            m_peerTable.answerProbe(message, datagram);
            const int seat = slotOfPlayer(datagram.peerId);
            // A direct probe from a seated guest shows an address that reaches it. The host adds
            // it to that guest's list and, if it was added, marks the game info as changed.
            // Relayed probes are left out, as their source is not the guest's own address.
            if (isHost() && !datagram.viaRelay && message.gameId == m_sessionId && message.peerId == datagram.peerId &&
                seat >= 1 &&
                addCandidateAddress(m_peerTable.entry(seat).probeAddresses, wireFromNetAddress(datagram.source)))
                m_hostState.infoChanged = true;
        } else if (message.type == LobbyKind::ProbeAnswer) {
            m_peerTable.takeProbeAnswer(message, datagram);
        }
        return;
    }
    // On the lobby port the plain kinds must come unsealed and without a relay.
    if (datagram.wasSealed || datagram.viaRelay)
        return;
    // Mode 1 ignores the local network's kinds. The comparison relies on LobbyLeave having the
    // highest value among them.
    if (m_mode == 1 && message.type <= LobbyKind::LobbyLeave)
        return;
    const bool own = isOwnLobbyDatagram(datagram.source);
    const uint32_t sender = datagram.peerId;
    switch (message.type) {
    case LobbyKind::LobbyQuery:
        if (!own)
            answerDiscovery(datagram);
        break;
    case LobbyKind::GameAnnouncement:
        if (!own)
            onGameAnnouncement(message, datagram);
        break;
    case LobbyKind::PlayerPresent: {
        if (own || sender == m_localId || sender == 0)
            break;
        // Names are cleaned on arrival, and one with nothing left creates no entry.
        const UnicodeString name = playerNameFromUtf8(message.playerName);
        if (name.isEmpty())
            break;
        if (LobbyPlayer* player = m_games.addOrUpdatePlayer(sender, name, now()))
            onPlayerRenamed(player->address, name);
        break;
    }
    case LobbyKind::LobbyChat: {
        // The limiter is asked last, so messages dropped for another reason do not use up the
        // sender's allowance.
        if (own || !m_inLobby || sender == m_localId || !m_chatLimiter.allow(sender, now()))
            break;
        // Chat needs an earlier PlayerPresent from the same sender. The line appears under the
        // name in the list, not the one carried in the message.
        LobbyPlayer* player = m_games.findPlayer(sender);
        if (player == nullptr)
            break;
        player->lastHeard = now();
        showChatLine(player->name, player->address, unicodeFromUtf8(message.longText), clampChatKind(message.chatKind));
        break;
    }
    case LobbyKind::LobbyLeave:
        if (!own && m_inLobby && sender != m_localId && m_games.removePlayer(sender))
            onPlayerListChanged(m_games.firstPlayer());
        break;
    case LobbyKind::JoinHello: handleHello(message, datagram); break;
    case LobbyKind::JoinChallenge: handleChallenge(message, datagram); break;
    case LobbyKind::JoinRequest: handleJoinRequest(message, datagram); break;
    case LobbyKind::JoinRefused: handleJoinRefusal(message, datagram); break;
    default: break;
    }
}

// Queries from all senders share one bucket, so many of them cannot provoke an unlimited number of
// broadcasts. The answer goes to the network and not to the asker, which is why the datagram is
// not needed. During a join, or as a guest, there is no answer.
void GameLobby::answerDiscovery(const RawDatagram&)
{
    const uint32_t time = now();
    if (!m_queryLimiter.allow(DiscoveryBucketId, time))
        return;
    if (m_inLobby && !joinUnderWay()) {
        announcePlayer();
        m_lastAnnounce = stampTime(time);
    } else if (inGame() && isHost()) {
        announceGame();
    }
}

// Counts by source address; onGameAnnouncement() holds the result against MaxGamesPerSource.
std::size_t GameLobby::gamesListedFrom(const NetAddress& source) const
{
    std::size_t count = 0;
    for (const LANGameInfo* game = m_games.firstGame(); game != nullptr; game = game->nextGame)
        if (sameAddress(game->hostAddress, source))
            ++count;
    return count;
}

// Adds or refreshes a listing from a host's broadcast. The game id gives the list key, so repeated
// announcements update one entry. The own session, id 0, and announcements during a running game
// or outside the lobby are ignored.
void GameLobby::onGameAnnouncement(const LobbyMessage& message, const RawDatagram& datagram)
{
    if (message.gameId == 0 || message.gameId == m_sessionId)
        return;
    if (m_currentGame != nullptr && (m_currentGame->isInProgress() || !m_inLobby))
        return;
    const uint32_t time = now();
    const UnicodeString name = gameIdText(message.gameId);
    LANGameInfo* listed = m_games.findGame(name);
    // Another address may take over a listing just after its host was silent for more than
    // ListingHoldMs; at exactly ListingHoldMs the listing still holds.
    const bool fromListedHost = listed != nullptr && sameAddress(datagram.source, listed->hostAddress);
    if (listed != nullptr && !fromListedHost &&
        static_cast<int32_t>(time - listed->lastHeard) < int32_t(ListingHoldMs + 1))
        return;
    // One source may keep only a few listings, so no single machine fills the list with fakes.
    if (!fromListedHost && gamesListedFrom(datagram.source) >= MaxGamesPerSource)
        return;

    // A new game stays outside the list until its setup text has been read, so a bad text simply
    // discards it.
    std::unique_ptr<LANGameInfo> created;
    LANGameInfo* game = listed;
    if (game == nullptr) {
        if (m_games.gameCount() >= LobbyLists::MAX_GAMES)
            return;
        created = std::make_unique<LANGameInfo>();
        created->gameName = name;
        game = created.get();
    }
    if (!game->applyHostSetupText(message.longText, time)) {
        if (listed != nullptr) {
            // The current game may be this very entry; the pointer is cleared before removal
            // destroys it.
            if (listed == m_currentGame)
                m_currentGame = nullptr;
            m_games.removeGame(listed);
        }
    } else {
        game->setListedInProgress(message.flag);
        game->isPrivate = false;
        game->protocolVersion = message.protocolVersion;
        game->versionHash = foldStamp(message.programCrc);
        game->dataHash = foldStamp(message.gameDataCrc);
        game->setRendezvousIdentity(message.gameId, datagram.source, message.joinCodeBits.data());
        game->lastHeard = time;
        // A new entry passes into the list's ownership; a refreshed one is sorted again because
        // its contents may have changed.
        if (created)
            m_games.addGame(std::move(created));
        else
            m_games.sortGames();
    }
    onGameListChanged(m_games.firstGame());
}

// ---- Chat

void GameLobby::sendChat(const UnicodeString& text, int chatKind)
{
    if (!text.isEmpty() && text.getCharAt(0) == u'/') {
        handleSlashCommand(text);
        return;
    }
    const UnicodeString line = leadingCharacters(text, MaxChatCharacters);
    // Kinds outside 0 to ChatKindSystem become normal chat.
    const uint8_t kind = static_cast<uint8_t>(chatKind >= 0 && chatKind <= ChatKindSystem ? chatKind : ChatKindNormal);
    if ((m_inLobby || m_currentGame == nullptr) && m_mode == 1) {
        showSystemLine(gameText("ORV:InternetNoLobbyChat"));
        return;
    }
    if (inGame()) {
        LobbyMessage chat;
        chat.type = LobbyKind::GameChat;
        chat.chatKind = kind;
        chat.slot = static_cast<uint8_t>(std::max(m_currentGame->getLocalSlot(), 0));
        chat.longText = utf8FromUnicode(line);
        // A guest has a session with the host to speak through, so its line goes there; the host
        // writes to the members directly.
        if (isHost())
            sendToMembers(chat, 0);
        else
            sendToHost(chat);
    } else {
        LobbyMessage chat;
        chat.type = LobbyKind::LobbyChat;
        chat.chatKind = kind;
        chat.longText = utf8FromUnicode(line);
        chat.playerName = utf8FromUnicode(m_playerName);
        broadcast(chat);
    }
    showChatLine(m_playerName, m_localId, line, kind);
}

// Matches the command and its word count exactly and answers with a system line in most cases.
// Anything unmatched, such as "/server add" without a server, ends at the command help.
void GameLobby::handleSlashCommand(const UnicodeString& text)
{
    const std::vector<std::string> words = wordsOf(utf8FromUnicode(text));
    const std::string command = words.empty() ? std::string() : words.front();
    if (command == "/return") {
        if (!returnFromRejoinRecord())
            showSystemLine(gameText("ORV:ReturnNone"));
        return;
    }
    if (command == "/servers" || (command == "/server" && words.size() == 1)) {
        const std::vector<std::string> servers = serverTexts();
        if (servers.empty())
            showSystemLine(gameText("ORV:InternetNoServers"));
        for (const std::string& server : servers)
            showSystemLineWith("ORV:InternetServerEntry", AsciiString(server.c_str()));
        return;
    }
    if (command == "/server" && words.size() == 3 && (words[1] == "add" || words[1] == "remove")) {
        const bool add = words[1] == "add";
        const AsciiString server(words[2].c_str());
        // Result 0 means changed, 1 an unusable text, 3 a server that is not in the user's own
        // list; other values are shown as unchanged.
        switch (changeServerList(add, words[2])) {
        case 0: showSystemLineWith(add ? "ORV:InternetServerAdded" : "ORV:InternetServerRemoved", server); break;
        case 1: showSystemLineWith("ORV:InternetServerInvalid", server); break;
        case 3: showSystemLineWith("ORV:InternetServerNotOwn", server); break;
        default: showSystemLineWith("ORV:InternetServerUnchanged", server); break;
        }
        return;
    }
    if (command == "/public" || command == "/private") {
        if (!inGame() || !isHost()) {
            showSystemLine(gameText("ORV:InternetOnlyHost"));
            return;
        }
        setPublicListing(command == "/public");
        // Reads the member that setPublicListing() has just set, so the line shows the state in
        // force.
        showSystemLine(gameText(m_publicListing ? "ORV:InternetListed" : "ORV:InternetPrivate"));
        return;
    }
    showSystemLine(gameText("ORV:InternetCommands"));
}

void GameLobby::setPublicListing(bool listed)
{
    // Repeating the current setting does not disturb the registration.
    if (listed == m_publicListing)
        return;
    m_publicListing = listed;
    refreshRegistration();
}

// The lobby's state selects the chat box: lobby, game setup, or score screen. Without a lobby or
// game the line is dropped.
void GameLobby::showChatLine(const UnicodeString& name, uint32_t playerId, const UnicodeString& text, int chatKind)
{
    LobbyChatBox box;
    if (m_inLobby) {
        box = LobbyChatBox::LanLobby;
    } else if (m_currentGame == nullptr) {
        return;
    } else if (m_currentGame->isInProgress()) {
        // During a game lines are shown just when the shell is up, which is the score screen.
        if (!screens().isShellShown())
            return;
        box = LobbyChatBox::ScoreScreen;
    } else {
        box = LobbyChatBox::LanSetup;
    }
    if (chatKind == ChatKindEmote) {
        UnicodeString prefix = name;
        prefix += u" ";
        screens().addChatLine(box, prefix, text, playerId == m_localId ? OwnEmoteColor : EmoteColor, false);
        return;
    }
    if (chatKind == ChatKindSystem) {
        screens().addChatLine(box, UnicodeString(), text, WhiteColor, false);
        return;
    }
    // White stays when the name has no seat, the seat has no known colour or the settings are not
    // loaded.
    uint32_t color = WhiteColor;
    if (m_currentGame != nullptr && TheMultiplayerSettings != nullptr) {
        const int slotIndex = m_currentGame->findHumanSlotByName(name);
        if (const GameSlot* slot = m_currentGame->slotAt(slotIndex))
            if (const MultiplayerColorDefinition* definition = TheMultiplayerSettings->colorByIndex(slot->getColor()))
                color = definition->color;
    }
    UnicodeString prefix = u"[";
    prefix += name;
    prefix += u"] ";
    screens().addChatLine(box, prefix, text, color, true);
}

// The name passed here is never displayed, because showChatLine() gives system lines an empty
// prefix.
void GameLobby::showSystemLine(const UnicodeString& text)
{
    showChatLine(u"SYSTEM", m_localId, text, ChatKindSystem);
}

// The text behind `label` must take exactly one narrow string argument.
void GameLobby::showSystemLineWith(const char* label, const AsciiString& argument)
{
    UnicodeString line;
    line.format(gameText(label), argument.str());
    showSystemLine(line);
}

// Takes a new name in the lobby. During a join or outside the lobby m_playerName stays as it is,
// so a name cannot change while others know the player by the old one; a join merely redraws the
// list.
void GameLobby::setPlayerName(const UnicodeString& name)
{
    UnicodeString trimmed = name;
    trimmed.trim();
    const UnicodeString cleaned = cleanPlayerName(trimmed);
    if (joinUnderWay()) {
        onPlayerRenamed(m_localId, cleaned);
        return;
    }
    m_lastAnnounce = stampTime(now());
    if (!m_inLobby)
        return;
    m_playerName = cleaned;
    announcePlayer();
    refreshOwnPlayerEntry();
    onPlayerRenamed(m_localId, cleaned);
}

// Adds the computer and login names to the own entry; announcePlayer() sends the player name
// alone.
void GameLobby::refreshOwnPlayerEntry()
{
    if (LobbyPlayer* own = m_games.addOrUpdatePlayer(m_localId, m_playerName, now())) {
        own->computerName = unicodeFromAscii(m_computerName);
        own->loginName = unicodeFromAscii(m_loginName);
    }
}

void GameLobby::onPlayerRenamed(uint32_t, const UnicodeString&)
{
    onPlayerListChanged(m_games.firstPlayer());
}

// Rebuilds the box from the linked list. Rows may move, so the selection is remembered by player
// id and set again; if that player is gone, nothing is selected.
void GameLobby::onPlayerListChanged(LobbyPlayer* firstPlayer)
{
    if (!m_inLobby)
        return;
    LobbyListBox* box = screens().lobbyListBox(LobbyList::LanPlayers);
    if (box == nullptr)
        return;
    const uint32_t selected = playerIdOfRow(screens().selectedListBoxItem(box));
    screens().clearListBox(box);
    int selectedRow = -1;
    for (const LobbyPlayer* player = firstPlayer; player != nullptr; player = player->next) {
        const int row = screens().addListBoxRow(box, player->name, WhiteColor, rowItemOf(player->address));
        if (selected != 0 && player->address == selected)
            selectedRow = row;
    }
    if (selectedRow >= 0)
        screens().selectListBoxRow(box, selectedRow);
}

void GameLobby::onGameListChanged(LANGameInfo* firstGame)
{
    if (m_inLobby)
        fillGameListBox(screens().lobbyListBox(LobbyList::LanGames), firstGame);
}

// The offer to return to a game is shown in each mode, the other lines in mode 1 alone.
void GameLobby::showWelcome()
{
    UnicodeString leader;
    if (rejoinOffer(leader)) {
        UnicodeString line;
        line.format(gameText("ORV:ReturnOffer"), leader);
        showSystemLine(line);
    }
    if (m_mode != 1)
        return;
    showSystemLine(gameText("ORV:InternetWelcome"));
    if (serverTexts().empty())
        showSystemLine(gameText("ORV:InternetNoServers"));
    showSystemLine(gameText("ORV:InternetCommands"));
}

void GameLobby::showGameKey()
{
    // Called on each pass, and the request stays pending until the host's public key is known;
    // then the lines are shown once.
    if (!m_gameKeyPending || !inGame())
        return;
    const uint8_t* hostKey = m_currentGame->peerPublicKey(0);
    if (hostKey == nullptr)
        return;
    m_gameKeyPending = false;
    char code[JoinCodeLength + 1] = {};
    formatJoinCode(hostKey, code);
    UnicodeString line;
    // The text takes the code twice, hence the repeated argument; the casts pass the array as a
    // plain pointer.
    line.format(gameText(isHost() ? "ORV:LanGameKeyHost" : "ORV:LanGameKeyJoined"), static_cast<const char*>(code),
                static_cast<const char*>(code));
    showSystemLine(line);
    if (isHost()) {
        showInternetJoin(true);
        return;
    }
    const AsciiString hostMods = m_currentGame->getModList();
    const AsciiString localMods =
        TheArchiveFileSystem != nullptr ? TheArchiveFileSystem->mountedModList() : AsciiString();
    // A guest is told of the host's mods just when its own mounted list differs.
    if (modListsMatch(std::string_view(hostMods.str(), std::size_t(hostMods.getLength())),
                      std::string_view(localMods.str(), std::size_t(localMods.getLength()))))
        return;
    UnicodeString modsLine;
    modsLine.format(gameText("ORV:LanHostMods"), modListDisplayText(hostMods, gameText("ORV:ModsNoneShort")));
    showSystemLine(modsLine);
}

// ---- Lists and the rest of the table

LANGameInfo* GameLobby::findGameByName(const UnicodeString& name)
{
    return m_games.findGame(name);
}

LANGameInfo* GameLobby::gameAt(int index)
{
    // A negative index is caught before the conversion would turn it into a huge one.
    return index >= 0 ? m_games.gameAt(static_cast<std::size_t>(index)) : nullptr;
}

LobbyPlayer* GameLobby::findPlayer(uint32_t peerId)
{
    return m_games.findPlayer(peerId);
}

// The host is whoever holds seat 0, so the answer depends on m_localId matching the address stored
// in that seat.
bool GameLobby::isHost() const
{
    if (m_currentGame == nullptr)
        return false;
    const GameSlot* host = m_currentGame->slotAt(0);
    return host != nullptr && host->getAddress() == m_localId;
}

// Due time 0 is what update() reads as "no countdown"; the value is cleared along with it.
void GameLobby::cancelCountdown()
{
    m_countdownDue = 0;
    m_countdownValue = 0;
}

void GameLobby::announceGameNow()
{
    announceGame();
}

// Creates the lobby on the first call and gives the same one afterwards. The global pointer keeps
// it, and the destructor clears that pointer, so a later call can build a new one.
GameLobbyInterface* createGameLobby()
{
    if (TheGameLobby == nullptr)
        TheGameLobby = new GameLobby();
    return TheGameLobby;
}

// Null when there is no lobby or the global holds another implementation of the interface, so
// callers must test the result.
GameLobby* theGameLobby()
{
    return dynamic_cast<GameLobby*>(TheGameLobby);
}
