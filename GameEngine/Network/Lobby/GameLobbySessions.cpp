// The lobby's game sessions: hosting a game, the join handshake on both sides, the host's and the
// member's ticks and the session messages between them.

#include "GameEngine/Network/Lobby/GameLobby.h"

#include "GameEngine/Common/GameSetup/GameInfoText.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/Version.h"
#include "GameEngine/Network/KeyLabels.h"
#include "GameEngine/Network/Lobby/LobbyMessageKinds.h"
#include "GameEngine/Network/Lobby/LobbyScreens.h"
#include "GameEngine/Network/Lobby/LobbySetupRules.h"
#include "GameEngine/Network/Lobby/LobbyText.h"
#include "GameEngine/Network/PeerAddressBook.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"
#include "GameEngine/Settings/SettingsStore.h"
#include "Platform/Monocypher/Monocypher.h"

#include <algorithm>
#include <cstring>

namespace {

// Used in both directions: by the host for a member's seat and by a member for the host. With a
// keepalive every 2,000 ms, about seven in a row have to go missing before a player is dropped.
constexpr uint32_t SilentPlayerMs = 15'000;
constexpr uint32_t SetupBroadcastMs = 5'000;
constexpr uint32_t KeepAliveMs = 2'000;
// Counts from the start of the attempt and covers hellos and requests together. At one hello every
// 300 ms an unanswered attempt sends about 27 of them.
constexpr uint32_t JoinDeadlineMs = 8'000;
constexpr uint32_t HelloIntervalMs = 300;
constexpr uint32_t RequestIntervalMs = 500;
constexpr uint32_t CountdownStepMs = 1'000;
constexpr uint32_t MaxCountdownSeconds = 60;
constexpr std::size_t VersionLabelBytes = 80;
constexpr int HighestJoinResult = 14;

// Compares by signed difference, so it works across the wrap of the millisecond clock: now 5 and
// when 0xFFFFFFFB differ by 10, which is due. The two times must lie less than 2^31 ms apart.
bool due(uint32_t now, uint32_t when)
{
    return static_cast<int32_t>(now - when) >= 0;
}

std::string versionLabel()
{
    const Version& version = programVersion();
    std::string label = std::string(version.getAsciiVersion().str()) + " " + version.getAsciiBuildText().str();
    // The limit counts bytes, not characters, and keeps the label's share of a join record or
    // refusal bounded.
    if (label.size() > VersionLabelBytes)
        label.resize(VersionLabelBytes);
    return label;
}

// The folded 16-bit form goes into the game's own record in createGame. The handshake and the
// announcements carry the full value from programStamp, so the two must not be compared with each
// other.
uint16_t localVersionStamp()
{
    return TheWritableGlobalData != nullptr ? foldStamp(TheWritableGlobalData->getProgramCRC()) : 0;
}

uint32_t programStamp()
{
    return TheWritableGlobalData != nullptr ? TheWritableGlobalData->getProgramCRC() : 0;
}

uint32_t dataStamp()
{
    return TheWritableGlobalData != nullptr ? TheWritableGlobalData->getGameDataCRC() : 0;
}

// The 32-bit serial comparison: `revision` is older than `newest`.
bool olderRevision(uint32_t revision, uint32_t newest)
{
    // Revision 0xFFFFFFFF against newest 1 gives a difference of 2 and so counts as older across
    // the wrap. An equal revision is not older, which lets the host's periodic repeat of the same
    // setup through.
    return revision != newest && static_cast<int32_t>(newest - revision) > 0;
}

UnicodeString unicodeOfAscii(const AsciiString& text)
{
    return unicodeFromUtf8(std::string_view(text.str(), std::size_t(text.getLength())));
}

} // namespace

// Overwrites the seat's token, so the one given to an earlier occupant no longer matches. It has
// to run before sendAcceptance, which copies the token from the same place.
bool GameLobby::newReturnToken(int seat)
{
    if (seat < 0 || seat >= MAX_SLOTS)
        return false;
    std::array<uint8_t, 16>& token = m_hostState.returnTokens[std::size_t(seat)];
    if (fillRandom(token.data(), token.size()))
        return true;
    // Without a random source there is no token others cannot guess: none (the seat is refused).
    token.fill(0);
    return false;
}

// ---- Hosting

void GameLobby::createGame(const UnicodeString&, bool isPrivate)
{
    // A public game is refused while another game is current; a private one may go on. Both are
    // refused during a join attempt, which uses the same transport and session state.
    if (joinUnderWay() || (!isPrivate && m_currentGame != nullptr)) {
        onCreateResult(JoinBusy);
        return;
    }
    dropGameTransport();
    resetSession();
    if (!openGameTransport()) {
        onCreateResult(JoinUnknown);
        return;
    }
    uint64_t gameId = 0;
    bool random = makeIdentity();
    // Zero is drawn again because an id of 0 in a hello means any game, as when joining by
    // address. The loop also ends when the random source fails.
    while (random && gameId == 0)
        random = fillRandom(&gameId, sizeof gameId);
    random = random && fillRandom(m_hostState.cookieSecret.data(), m_hostState.cookieSecret.size());
    if (!random) {
        // No random source: no key pair, game id or cookie that others cannot predict.
        dropGameTransport();
        resetSession();
        onCreateResult(JoinUnknown);
        return;
    }
    const uint32_t time = now();
    // Until the first rotation both secrets are the same, so the second cookie test in
    // handleJoinRequest works with a drawn secret from the start.
    m_hostState.previousSecret = m_hostState.cookieSecret;
    m_hostState.rotationTime = time;
    m_hostState.revision = 1;
    m_publicListing = false;
    m_inLobby = false;
    // From here the player is known by an id derived from the public key and not by the local
    // address. Both ids are set before the peer table context is updated, and the seat and peer
    // entries below use the new one.
    m_localId = peerIdentityFromKey(m_identityKeys.publicKey);
    m_sessionId = gameId;
    updatePeerTableContext();

    auto game = std::make_unique<LANGameInfo>();
    game->setSeed(static_cast<int32_t>(time));
    game->setLocalAddress(m_localId);
    game->enterSetup();
    game->gameName = gameIdText(gameId);
    LANGameSlot* host = game->getLANSlot(0);
    host->setState(SLOT_PLAYER, m_playerName, m_localId);
    host->setPort(m_gamePort);
    host->player.loginName = unicodeOfAscii(m_loginName);
    host->player.computerName = unicodeOfAscii(m_computerName);
    host->lastHeard = time;
    game->storePeerPublicKey(0, m_identityKeys.publicKey);
    m_peerTable.setPeer(0, m_localId, m_identityKeys.publicKey, time);
    uint8_t joinKey[JoinKeyBytes];
    joinKeyOfKey(m_identityKeys.publicKey, joinKey);
    // The host passes an empty address for itself. A member stores the address its challenge came
    // from in the same place.
    game->setRendezvousIdentity(gameId, NetAddress{}, joinKey);
    game->protocolVersion = LANGameInfo::PROTOCOL_VERSION;
    game->versionHash = localVersionStamp();
    game->dataHash = TheWritableGlobalData != nullptr ? foldStamp(TheWritableGlobalData->getGameDataCRC()) : 0;
    game->setMap(getPreferredMap(false));
    game->adjustSlotsForMap(); // seats open up to the map's players
    game->isPrivate = isPrivate;
    game->lastHeard = time;
    m_gameKeyPending = true;
    m_registration.start(!m_serverList.servers().empty(), time);
    // The list takes ownership and m_currentGame merely points into it. That is why quitGame
    // clears the pointer before it removes the game.
    m_currentGame = m_games.addGame(std::move(game));
    if (m_currentGame == nullptr) { // the list is full of other games
        m_inLobby = true;
        dropGameTransport();
        resetSession();
        m_localId = defaultLocalAddress();
        onCreateResult(JoinUnknown);
        return;
    }
    onCreateResult(0);
}

// The host's tick while the game is being set up; it stops once the match runs. Departed and
// silent players are dealt with first, so the texts and keys sent further down describe the seats
// that are left.
void GameLobby::hostUpdate()
{
    if (!inGame() || !isHost() || m_currentGame->isInProgress())
        return;
    const uint32_t time = now();
    rotateCookieSecret(time);
    pruneDepartedPeers();
    for (int slot = 1; slot < MAX_SLOTS; ++slot) {
        // A seat last heard exactly 15,000 ms ago is kept, one at 15,001 ms is dropped.
        const LANGameSlot* seat = m_currentGame->getLANSlot(slot);
        if (!seat->isHumanPlayer() || age(time, seat->lastHeard) <= int32_t(SilentPlayerMs))
            continue;
        // Built before removeMember, which opens the seat that the name is read from.
        UnicodeString line;
        line.format(gameText("LAN:PlayerDropped"), seat->getName());
        removeMember(slot, true);
        showChatLine(UnicodeString(), m_localId, line, ChatKindSystem);
        // Removing a player calls back into the screens and can end the game. The loop must then
        // stop before it reads m_currentGame again.
        if (screenChangePending() || !inGame())
            return;
    }
    if (!m_currentGame->isPrivate && elapsedAtLeast(time, m_hostState.lastAnnouncement, HostAnnounceMs))
        announceGame();
    // The repeat lets a member that lost a setup text or a key catch up. sendSetupText restarts
    // the interval itself, even when it went to a single member.
    if (elapsedAtLeast(time, m_hostState.lastSetupBroadcast, SetupBroadcastMs)) {
        sendSetupText(0);
        sendPeerInfo(0);
    }
    if (m_hostState.infoChanged) {
        // Cleared before sending, so a change made meanwhile is kept for the next tick. Several
        // seat changes between two ticks cost one round of messages.
        m_hostState.infoChanged = false;
        sendPeerInfo(0);
        publishSeatedPlayers();
    }
    hostRendezvousStep(time);
    m_peerTable.sendProbes(time, [this](int index) { showRelayNotice(index); });
    m_peerTable.keepRelayRegistration(time);
}

// Called back by the peer table's probes with an entry index. The seat is looked up by identity
// because the player may have moved or left since the entry was made; without a seat there is no
// name to show.
void GameLobby::showRelayNotice(int index)
{
    const int seat = slotOfPlayer(m_peerTable.entry(index).peerId);
    if (seat < 0)
        return;
    showSystemLineWith("ORV:LanRelayUsed",
                       AsciiString(utf8FromUnicode(m_currentGame->slotAt(seat)->getName()).c_str()));
}

// Takes a human player out of seats 1 and up; the host's seat 0 is refused. The notice goes out
// while the peer's session still exists. pruneDepartedPeers then finds the entry without its
// player, sends a Leave of its own and drops the session, so with notify set the member gets two
// chances to hear of it.
void GameLobby::removeMember(int slot, bool notify)
{
    if (slot < 1 || slot >= MAX_SLOTS || !inGame() || !isHost())
        return;
    LANGameSlot* seat = m_currentGame->getLANSlot(slot);
    if (!seat->isHumanPlayer())
        return;
    const UnicodeString name = seat->getName();
    if (notify) {
        LobbyMessage leave;
        leave.type = LobbyKind::Leave;
        sendToPeer(leave, seat->getAddress());
    }
    seat->setState(SLOT_OPEN);
    pruneDepartedPeers();
    onPlayerLeft(name);
    // The earlier acceptances were given for another set of players, so they are taken back before
    // the new setup goes out.
    m_currentGame->resetAccepted();
    sendSetupChange(hostSetupText(), false, 0);
}

void GameLobby::removePlayer(const UnicodeString& name)
{
    if (!inGame() || !isHost())
        return;
    const int slot = m_currentGame->findHumanSlotByName(name);
    // Slot 0 is left out, so the host cannot remove itself by name.
    if (slot >= 1)
        removeMember(slot, true);
}

// Brings the peer table back in line with the seats. When a player moved from seat 2 to seat 4,
// slotOfPlayer still finds it: the session stays and just entry 2 is reset. A player found in no
// seat gets a Leave, and then its session goes; the other way round there would be no session to
// send it through.
void GameLobby::pruneDepartedPeers()
{
    if (!inGame() || !isHost())
        return;
    for (int slot = 1; slot < MAX_SLOTS; ++slot) {
        const uint32_t recorded = m_peerTable.entry(slot).peerId;
        const GameSlot* seat = m_currentGame->slotAt(slot);
        if (recorded == 0 || (seat->isHumanPlayer() && seat->getAddress() == recorded))
            continue;
        if (slotOfPlayer(recorded) < 0) {
            LobbyMessage leave;
            leave.type = LobbyKind::Leave;
            sendToPeer(leave, recorded);
            m_lobbyTransport->removePeerSession(recorded);
        }
        m_peerTable.resetPeer(slot);
        m_currentGame->getLANSlot(slot)->lastHeard = 0;
        m_hostState.infoChanged = true;
    }
}

// Sends one SlotKey message for each seated human, to a single peer or, with target 0, to the
// members. A receiver gets from it the key and addresses it needs to reach the other players
// directly.
void GameLobby::sendPeerInfo(uint32_t target)
{
    if (m_currentGame == nullptr)
        return;
    for (int slot = 0; slot < MAX_SLOTS; ++slot) {
        const GameSlot* seat = m_currentGame->slotAt(slot);
        const LobbyPeer& peer = m_peerTable.entry(slot);
        // Seat and table entry must name the same player, or a key would be announced for a seat
        // that someone else has taken.
        if (!seat->isHumanPlayer() || peer.peerId == 0 || seat->getAddress() != peer.peerId)
            continue;
        LobbyMessage info;
        info.type = LobbyKind::SlotKey;
        info.slot = static_cast<uint8_t>(slot);
        info.peerId = peer.peerId;
        info.publicKey = peer.publicKey;
        // The host's own endpoints are collected afresh at each sending, while the other players'
        // come from the peer table.
        if (slot == 0 && isHost()) {
            collectOwnEndpoints(info.addressLists[0], info.addressLists[1]);
        } else {
            info.addressLists[0] = peer.knownAddresses;
            info.addressLists[1] = peer.probeAddresses;
        }
        if (target != 0)
            sendToPeer(info, target);
        else
            sendToMembers(info, 0);
    }
}

// The formatted text is kept and sent again under the current revision until it is emptied. Code
// that changes the setup has to replace or clear it, or members go on receiving the old text.
void GameLobby::sendSetupText(uint32_t target)
{
    if (m_currentGame == nullptr)
        return;
    if (m_hostState.setupText.isEmpty())
        m_hostState.setupText = formatGameInfoText(m_currentGame);
    LobbyMessage setup;
    setup.type = LobbyKind::SetupText;
    setup.values[0] = m_hostState.revision;
    setup.longText = m_hostState.setupText.str();
    if (target != 0)
        sendToPeer(setup, target);
    else
        sendToMembers(setup, 0);
    m_hostState.lastSetupBroadcast = stampTime(now());
}

void GameLobby::announceGame()
{
    if (!inGame() || !isHost() || m_currentGame->isPrivate)
        return;
    LobbyMessage message;
    message.type = LobbyKind::GameAnnouncement;
    message.protocolVersion = LANGameInfo::PROTOCOL_VERSION;
    message.gameId = m_sessionId;
    message.programCrc = programStamp();
    message.gameDataCrc = dataStamp();
    joinKeyOfKey(m_identityKeys.publicKey, message.joinCodeBits.data());
    message.gameTitle = utf8FromUnicode(m_currentGame->gameName);
    message.playerName = utf8FromUnicode(m_playerName);
    // A longer map path is left out of its own field and the announcement still goes out.
    const AsciiString& map = m_currentGame->getMap();
    if (map.getLength() <= 160)
        message.map = map.str();
    // openSlots carries the seats that are not closed, taken ones included. A host, one other
    // player, two open seats and the rest closed give 2 and 4.
    int occupied = 0, usable = 0;
    for (int slot = 0; slot < MAX_SLOTS; ++slot) {
        const GameSlot* seat = m_currentGame->slotAt(slot);
        occupied += seat->hasPlayer() ? 1 : 0;
        usable += seat->getState() != SLOT_CLOSED ? 1 : 0;
    }
    message.humanPlayers = static_cast<uint8_t>(occupied);
    message.openSlots = static_cast<uint8_t>(usable);
    message.flag = m_currentGame->isInProgress();
    message.longText = formatGameInfoText(m_currentGame).str();
    broadcast(message);
    m_hostState.lastAnnouncement = stampTime(now());
}

// Handles one message from a seated member. The seat's time is renewed before the type is looked
// at, so even a message that is then ignored keeps the member from being dropped as silent.
void GameLobby::handleMemberMessage(const LobbyMessage& message, const RawDatagram& datagram, int seat)
{
    const uint32_t time = now();
    m_currentGame->touchSlot(seat, time);
    const bool started = m_currentGame->isInProgress();
    const uint32_t sender = datagram.peerId;
    switch (message.type) {
    case LobbyKind::SetupRequest:
        if (!started)
            onSetupChange(sender, seat, AsciiString(message.text.c_str()));
        break;
    // Once a countdown runs, a withdrawn acceptance is ignored, while a new one still counts until
    // the match starts.
    case LobbyKind::Accept:
        if (!started && (message.flag || m_countdownDue == 0))
            onAcceptReceived(sender, message.flag);
        break;
    // The checksum ties the status to the current map. An answer about the previous map that
    // arrives after a change is dropped.
    case LobbyKind::MapStatus:
        if (!started && mapStatusChecksum(m_currentGame->getMap()) == message.values[0])
            onMapStatus(sender, message.flag);
        break;
    case LobbyKind::GameChat: {
        if (!m_chatLimiter.allow(sender, time))
            break;
        const int kind = clampChatKind(message.chatKind);
        showChatLine(m_currentGame->slotAt(seat)->getName(), sender, unicodeFromUtf8(message.longText), kind);
        // The host puts in the seat it knows the sender by and the clamped kind, whatever the
        // message said. Receivers take the speaker's name from that seat number.
        LobbyMessage relayed = message;
        relayed.slot = static_cast<uint8_t>(seat);
        relayed.chatKind = static_cast<uint8_t>(kind);
        sendToMembers(relayed, sender);
        break;
    }
    case LobbyKind::Leave: removeMember(seat, false); break;
    case LobbyKind::KeepAlive: answerKeepAlive(message, sender); break;
    default: break;
    }
}

// Returns the member's own time value unchanged. handleHostMessage has no case for the answer: its
// arrival alone renews m_lastHostMessage and keeps the member from giving up on the host.
void GameLobby::answerKeepAlive(const LobbyMessage& keepAlive, uint32_t sender)
{
    LobbyMessage answer;
    answer.type = LobbyKind::KeepAliveAnswer;
    answer.values[0] = keepAlive.values[0];
    sendToPeer(answer, sender);
}

// Runs one step of the countdown. With 3 seconds left it sends 3, keeps 2 for the next step and
// makes that due in 1,000 ms. Negative input counts as 0, and at 0 the kept value stays 0 instead
// of wrapping.
void GameLobby::countdownTick(int32_t secondsLeft)
{
    if (!inGame() || !isHost())
        return;
    const uint32_t seconds = secondsLeft > 0 ? uint32_t(secondsLeft) : 0;
    m_countdownDue = stampTime(now() + CountdownStepMs);
    m_countdownValue = seconds > 0 ? seconds - 1 : 0;
    sendPeerInfo(0);
    LobbyMessage countdown;
    countdown.type = LobbyKind::StartCountdown;
    countdown.values[0] = seconds;
    sendToMembers(countdown, 0);
    onCountdown(static_cast<int32_t>(seconds));
}

// The order matters: members ignore SlotKey and SetupText once their match has started, so keys
// and setup go out before StartGame. The host starts itself last.
void GameLobby::startGameNow()
{
    if (!inGame() || !isHost())
        return;
    m_peerTable.exportKeysToGame(*m_currentGame);
    sendPeerInfo(0);
    // Accept and StartGame carry no revision: the setup right before them, so a member that lost a
    // setup text starts from the host's.
    sendSetupChange(hostSetupText(), false, 0);
    LobbyMessage start;
    start.type = LobbyKind::StartGame;
    // Sent twice in case one is lost. A second copy does nothing, as handleHostMessage takes
    // StartGame just while the match has not started.
    sendToMembers(start, 0);
    sendToMembers(start, 0);
    startGame();
}

// ---- The host's side of the handshake

bool GameLobby::sendRefusal(const NetAddress& to, uint64_t gameId, uint8_t reason, std::size_t sizeLimit)
{
    // Refusals share one bucket whatever address asked, so their total rate is bounded and some
    // requests get no answer.
    if (!m_queryLimiter.allow(DiscoveryBucketId, now()))
        return false;
    LobbyMessage refusal;
    refusal.type = LobbyKind::JoinRefused;
    refusal.reason = reason;
    refusal.protocolVersion = LANGameInfo::PROTOCOL_VERSION;
    refusal.gameId = gameId;
    refusal.versionText = versionLabel();
    uint8_t bytes[MaxLobbyMessageBytes];
    std::size_t length = encodeLobbyMessage(refusal, bytes, sizeof bytes);
    // Shortens the version text until the message fits. At 130 bytes with a limit of 100, a
    // 50-byte text is cut to 20. If the message is too long even without the text, nothing is
    // sent.
    while (length > sizeLimit && !refusal.versionText.empty()) {
        refusal.versionText.resize(refusal.versionText.size() -
                                   std::min(refusal.versionText.size(), length - sizeLimit));
        length = encodeLobbyMessage(refusal, bytes, sizeof bytes);
    }
    if (length == 0 || length > sizeLimit)
        return false;
    ++m_messagesSent;
    return sendEncoded(bytes, length, to);
}

// Answers a hello without storing anything about the sender. What the host must know later is
// bound into the cookie, which the joiner returns and handleJoinRequest computes again.
void GameLobby::handleHello(const LobbyMessage& message, const RawDatagram& datagram)
{
    if (!inGame() || !isHost())
        return;
    // The sender's address is not proven yet, so a refusal here may not be longer than the hello
    // it answers.
    const std::size_t helloBytes = static_cast<std::size_t>(datagram.length);
    if (message.protocolVersion != LANGameInfo::PROTOCOL_VERSION) {
        sendRefusal(datagram.source, message.gameId, JoinOtherVersion, helloBytes);
        return;
    }
    if (message.gameId != 0 && message.gameId != m_sessionId) {
        sendRefusal(datagram.source, message.gameId, JoinGameGone, helloBytes);
        return;
    }
    LobbyMessage challenge;
    challenge.type = LobbyKind::JoinChallenge;
    challenge.gameId = m_sessionId;
    std::memcpy(challenge.publicKey.data(), m_identityKeys.publicKey, KeyBytes);
    // The joiner's nonce goes back so that handleChallenge can tell the answer to its own hello
    // from others.
    challenge.nonce = message.nonce;
    addressTag(m_hostState.cookieSecret.data(), m_sessionId, message.publicKey.data(), message.nonce.data(),
               wireFromNetAddress(datagram.source), challenge.addressTag.data());
    sendUnsealed(challenge, datagram.source);
}

// Works from cheap to costly: the cookie, then the sealed box, then repeats, versions, name and
// seat. A failed cookie or box gets no answer, later failures get a refusal. Session, token and
// seat come last, so a refusal before them has nothing to undo.
void GameLobby::handleJoinRequest(const LobbyMessage& message, const RawDatagram& datagram)
{
    if (!inGame() || !isHost() || message.gameId != m_sessionId)
        return;
    // The cookie: made by this host for this key, nonce and address in the last one or two rotations.
    const WireAddress source = wireFromNetAddress(datagram.source);
    uint8_t cookie[AddressTagBytes];
    addressTag(m_hostState.cookieSecret.data(), m_sessionId, message.publicKey.data(), message.nonce.data(), source,
               cookie);
    if (!tagsEqual(cookie, message.addressTag.data())) {
        addressTag(m_hostState.previousSecret.data(), m_sessionId, message.publicKey.data(), message.nonce.data(),
                   source, cookie);
        if (!tagsEqual(cookie, message.addressTag.data()))
            return;
    }
    std::vector<uint8_t> body;
    JoinRecord request;
    if (!openJoinBox(m_identityKeys, message.publicKey.data(), message.nonce.data(), message.joinBox.data(),
                     message.joinBox.size(), body) ||
        !decodeJoinRecord(body.data(), body.size(), request))
        return;
    const uint32_t memberId = peerIdentityFromKey(message.publicKey.data());
    const uint32_t time = now();

    // A member already seated with this key lost its acceptance: the same seat and token again.
    const int seated = slotOfPlayer(memberId);
    // The id is much shorter than the key, so two keys can share one. The full key is compared
    // before a seat and its token are given again.
    if (seated >= 1 && m_peerTable.entry(seated).peerId == memberId &&
        std::memcmp(m_peerTable.entry(seated).publicKey.data(), message.publicKey.data(), KeyBytes) == 0) {
        sendAcceptance(memberId, seated);
        sendSetupText(memberId);
        sendPeerInfo(memberId);
        m_currentGame->touchSlot(seated, time);
        return;
    }
    // A spectator that lost its acceptance: the same acceptance again, no second feed place.
    if (const int feed = findFeedPeer(memberId); feed >= 0 && m_feedPeers[std::size_t(feed)].slot < 0) {
        sendSpectatorAcceptance(memberId);
        return;
    }
    // The cookie has shown that the sender receives at this address, so the limit is
    // MaxRefusalBytes and no longer the size of the request.
    const auto refuse = [&](uint8_t reason) { sendRefusal(datagram.source, m_sessionId, reason, MaxRefusalBytes); };
    if (request.protocolVersion != LANGameInfo::PROTOCOL_VERSION || request.programCrc != programStamp()) {
        refuse(JoinOtherVersion);
        return;
    }
    if (request.gameDataCrc != dataStamp()) {
        refuse(JoinOtherData);
        return;
    }
    if (request.joinKind == JoinKindReturn) {
        acceptReturningPlayer(message, datagram, request);
        return;
    }
    const UnicodeString name = playerNameFromUtf8(request.playerName);
    // A name the setup text cannot carry, or an identity that is seated already (under another key
    // too) or the host's own: never merged into a seat.
    if (name.isEmpty() || !isCleanPlayerName(name) || seated >= 0 || memberId == m_localId) {
        refuse(JoinUnknown);
        return;
    }
    const bool running = m_currentGame->isInProgress();
    // Kind 1, sent for a listed game that is running, asks to watch and is refused before the
    // start. Kind 2, sent by joinByAddress, watches a running match and otherwise goes on to take
    // a seat.
    if (request.joinKind == 1 || (request.joinKind == 2 && running)) {
        if (running)
            acceptSpectator(message, datagram, request);
        else
            refuse(JoinGameGone);
        return;
    }
    if (running) {
        refuse(JoinGameStarted);
        return;
    }
    // Observers do not count against the map's players, but their names still count as taken. The
    // newcomer gets the lowest open seat from 1 up.
    int players = 0;
    int open = -1;
    for (int slot = 0; slot < MAX_SLOTS; ++slot) {
        const GameSlot* seat = m_currentGame->slotAt(slot);
        if (seat->isHumanPlayer() && seat->getName() == name) {
            refuse(JoinDuplicateName);
            return;
        }
        if (seat->hasPlayer() && !seat->isObserver())
            ++players;
        if (slot >= 1 && open < 0 && seat->isOpen())
            open = slot;
    }
    const MapCacheEntry* map =
        TheMapCache != nullptr ? TheMapCache->entryForPath(m_currentGame->getMap().str()) : nullptr;
    // On a map for four, four players who are not observers make the game full even if a seat is
    // open. A map missing from the cache limits by MAX_SLOTS alone.
    const int limit = map != nullptr ? int(map->numPlayers) : MAX_SLOTS;
    if (players >= limit || open < 0) {
        refuse(JoinGameFull);
        return;
    }
    uint8_t keys[PacketKeyPairBytes];
    bool keyed =
        deriveSessionKeys(m_identityKeys, message.publicKey.data(), reinterpret_cast<const uint8_t*>(LobbyContextLabel),
                          sizeof(LobbyContextLabel), keys);
    keyed = keyed && m_lobbyTransport->addPeerSession(memberId, m_lobbyPort, keys);
    // Wiped on success and failure alike, as soon as the transport has had them.
    crypto_wipe(keys, sizeof keys);
    if (!keyed) {
        // The transport holds other keys for this identity, or none are left: not seated.
        refuse(JoinUnknown);
        return;
    }
    // The session was added just above, so it has to be removed again if the token fails;
    // otherwise it would remain for someone without a seat.
    if (!newReturnToken(open)) {
        m_lobbyTransport->removePeerSession(memberId);
        refuse(JoinUnknown);
        return;
    }
    // Messages to a peer are sent by id, so the address must be known before sendAcceptance.
    m_lobbyTransport->learnPeerAddress(memberId, datagram.source);

    LANGameSlot newcomer;
    newcomer.setState(SLOT_PLAYER, name, memberId);
    newcomer.setPort(m_gamePort);
    newcomer.lastHeard = time;
    // The seat, the stored key and the peer entry must name the same player. pruneDepartedPeers
    // treats a mismatch as a departure.
    m_currentGame->assignLANSlot(open, newcomer);
    m_currentGame->storePeerPublicKey(open, message.publicKey.data());
    m_peerTable.setPeer(open, memberId, message.publicKey.data(), time);
    LobbyPeer& peer = m_peerTable.entry(open);
    // Cleared first so that nothing from an earlier occupant is left. The address the request came
    // from goes in before the ones the newcomer reported about itself.
    peer.knownAddresses = WireAddressList{};
    peer.probeAddresses = WireAddressList{};
    addCandidateAddress(peer.knownAddresses, source);
    for (const WireAddress& address : request.addressLists[0])
        addCandidateAddress(peer.knownAddresses, address);
    for (const WireAddress& address : request.addressLists[1])
        addCandidateAddress(peer.probeAddresses, address);
    m_currentGame->touchSlot(open, time);
    sendAcceptance(memberId, open);
    // Makes the next hostUpdate send the peer info again and publish the players. The call below
    // spares the members that wait.
    m_hostState.infoChanged = true;
    onPlayerSeated(open, name);
    sendPeerInfo(0);
}

// Also used when a member asks again, so it sends the seat's existing token and does not make a
// new one. The id lets the member check that the acceptance is meant for it.
void GameLobby::sendAcceptance(uint32_t memberId, int seat)
{
    LobbyMessage accepted;
    accepted.type = LobbyKind::JoinAccepted;
    accepted.gameId = m_sessionId;
    accepted.slot = static_cast<uint8_t>(seat);
    accepted.peerId = memberId;
    accepted.returnToken = m_hostState.returnTokens[std::size_t(seat)];
    sendToPeer(accepted, memberId);
}

// ---- The joining side

bool GameLobby::beginJoinAttempt()
{
    // Clears the last session and prepares keys, nonce and transport for a new attempt. When it
    // returns false, endJoinAttempt has already reported the failure, so callers just return.
    dropGameTransport();
    resetSession();
    m_localId = defaultLocalAddress();
    m_joinAttempt = JoinAttempt{};
    m_joinAttempt.active = true;
    m_joinFailureDetail = UnicodeString();
    if (!makeIdentity() || !fillRandom(m_joinAttempt.nonce.data(), m_joinAttempt.nonce.size())) {
        endJoinAttempt(JoinUnknown);
        return false;
    }
    // Due at once, so the caller's first joinSendStep sends without waiting for a tick.
    m_joinAttempt.nextSend = now();
    if (!openGameTransport() || !m_gameTransport->isOpen()) {
        endJoinAttempt(JoinUnknown);
        return false;
    }
    return true;
}

void GameLobby::joinListedGame(LANGameInfo* game)
{
    if (joinUnderWay() || !m_inLobby) {
        onJoinResult(JoinBusy, game);
        return;
    }
    if (game != nullptr && !game->connectText.isEmpty()) {
        joinByText(std::string_view(game->connectText.str(), std::size_t(game->connectText.getLength())));
        return;
    }
    if (game == nullptr || game->gameId == 0 || game->hostAddress.family == NetFamilyNone) {
        onJoinResult(JoinGameGone, game);
        return;
    }
    // Copied first: beginJoinAttempt resets the session, and the listing is not read again after
    // it.
    const uint64_t gameId = game->gameId;
    const NetAddress host = game->hostAddress;
    std::array<uint8_t, JoinKeyBytes> joinKey{};
    std::memcpy(joinKey.data(), game->joinKey, JoinKeyBytes);
    const bool running = game->isInProgress();
    if (!beginJoinAttempt())
        return;
    m_joinAttempt.targets = {host};
    m_joinAttempt.joinKind = running ? 1 : 0;
    // The first id makes challenges from other games count for nothing. The second lets
    // endJoinAttempt find the listing again for its result.
    m_joinAttempt.expectedGameId = gameId;
    m_joinAttempt.joinedGameId = gameId;
    m_joinAttempt.hasJoinKey = true;
    m_joinAttempt.joinKey = joinKey;
    // 1 stands for a listed game and 2 for a join by address. The state decides whether a timeout
    // shows the no-answer detail and whether the joined game is marked private; 0 means no join.
    m_joinState = 1;
    m_joinAttempt.deadline = now() + JoinDeadlineMs;
    joinSendStep();
}

// Ids from 0xF0000000 to 0xFEFFFFFF are looked up in the address book, other non-zero ids are
// taken as IPv4 addresses. An unknown id or 0 leaves an empty address, which joinByAddress turns
// into JoinGameGone. Port 0 becomes the lobby port there.
void GameLobby::joinByPeerId(uint32_t peerId)
{
    NetAddress address;
    if (peerId >= 0xF0000000u && peerId <= 0xFEFFFFFFu) {
        address = PeerAddressBook::instance().addressOfId(peerId).value_or(NetAddress{});
    } else if (peerId != 0) {
        address = makeIPv4Address(peerId, 0);
    }
    joinByAddress(address);
}

void GameLobby::joinByAddress(const NetAddress& target)
{
    if (target.family != NetFamilyIPv4 && target.family != NetFamilyIPv6) {
        onJoinResult(JoinGameGone, nullptr);
        return;
    }
    if (joinUnderWay()) {
        onJoinResult(JoinBusy, nullptr);
        return;
    }
    NetAddress address = target;
    if (address.port == 0)
        address.port = m_lobbyPort;
    // Read before the attempt begins, because endJoinAttempt empties the field. An empty code
    // later means that handleChallenge makes no comparison with it.
    const AsciiString expectedKey = m_expectedHostKey;
    if (!beginJoinAttempt())
        return;
    m_joinAttempt.targets = {address};
    m_joinAttempt.joinKind = 2;
    m_joinAttempt.expectedJoinCode = expectedKey.str();
    m_joinState = 2;
    m_joinAttempt.deadline = now() + JoinDeadlineMs;
    joinSendStep();
}

// Checks the deadline before anything is sent. The room lookup may end the attempt, hence the
// second test of active, and while it has found no target there is nobody to send to.
void GameLobby::joinTick()
{
    if (!m_joinAttempt.active)
        return;
    const uint32_t time = now();
    if (due(time, m_joinAttempt.deadline)) {
        const bool byRoomCode = m_roomLookup.active;
        if (!byRoomCode && !m_joinAttempt.challengeTaken && m_joinState == 2) {
            m_joinFailureDetail.format(gameText("ORV:LanNoAnswer"), int(m_lobbyPort), int(m_gamePort));
        }
        // A lookup that did not find the host gives JoinNotFound. A host that was found but did
        // not complete the handshake gives JoinTimeout.
        endJoinAttempt(byRoomCode && !m_roomLookup.hostFound ? JoinNotFound : JoinTimeout);
        return;
    }
    if (m_roomLookup.active) {
        lookupStep();
        if (!m_joinAttempt.active)
            return;
    }
    if (!m_joinAttempt.targets.empty())
        joinSendStep();
}

// Sends in two phases: a hello to every target until one challenge is taken, then the encoded
// request to that host alone. The request is repeated byte for byte, so a lost request or
// acceptance is made good by the next one.
void GameLobby::joinSendStep()
{
    const uint32_t time = now();
    if (!m_joinAttempt.active || !due(time, m_joinAttempt.nextSend))
        return;
    if (!m_joinAttempt.challengeTaken) {
        LobbyMessage hello;
        hello.type = LobbyKind::JoinHello;
        hello.protocolVersion = LANGameInfo::PROTOCOL_VERSION;
        hello.gameId = m_joinAttempt.expectedGameId;
        std::memcpy(hello.publicKey.data(), m_identityKeys.publicKey, KeyBytes);
        hello.nonce = m_joinAttempt.nonce;
        for (const NetAddress& target : m_joinAttempt.targets)
            sendUnsealed(hello, target);
        m_joinAttempt.nextSend = time + HelloIntervalMs;
        return;
    }
    if (!m_joinAttempt.request.empty())
        m_lobbyTransport->sendRaw(m_joinAttempt.hostAddress, m_joinAttempt.request.data(),
                                  m_joinAttempt.request.size());
    m_joinAttempt.nextSend = time + RequestIntervalMs;
}

bool GameLobby::isJoinTarget(const NetAddress& address) const
{
    return std::any_of(m_joinAttempt.targets.begin(), m_joinAttempt.targets.end(),
                       [&](const NetAddress& target) { return sameAddress(target, address); });
}

// The first fitting challenge settles host, key and game for the attempt. The nonce and the target
// list sort out answers to something else.
void GameLobby::handleChallenge(const LobbyMessage& message, const RawDatagram& datagram)
{
    JoinAttempt& attempt = m_joinAttempt;
    if (!attempt.active || attempt.targets.empty() || !isJoinTarget(datagram.source) ||
        message.nonce != attempt.nonce || (attempt.expectedGameId != 0 && message.gameId != attempt.expectedGameId))
        return;
    // Several hellos can be on their way before the first answer, so more challenges may follow.
    // One with the same cookie is dropped, or each copy would build and send the request again.
    if (attempt.challengeTaken) {
        // A later challenge: only a new cookie of the same host and key.
        if (!sameAddress(datagram.source, attempt.hostAddress) || message.publicKey != attempt.hostKey ||
            message.addressTag == attempt.cookie)
            return;
        attempt.cookie = message.addressTag;
        attempt.request.clear();
    } else {
        // Both comparisons come before the host's values are stored, so after a mismatch no peer
        // session exists that would have to be removed.
        if (!attempt.expectedJoinCode.empty() &&
            !matchJoinCode(attempt.expectedJoinCode.c_str(), message.publicKey.data())) {
            endJoinAttempt(JoinHostKeyMismatch);
            return;
        }
        if (attempt.hasJoinKey) {
            uint8_t joinKey[JoinKeyBytes];
            joinKeyOfKey(message.publicKey.data(), joinKey);
            if (std::memcmp(joinKey, attempt.joinKey.data(), JoinKeyBytes) != 0) {
                endJoinAttempt(JoinHostKeyMismatch);
                return;
            }
        }
        attempt.hostKey = message.publicKey;
        attempt.cookie = message.addressTag;
        attempt.hostAddress = datagram.source;
        attempt.gameId = message.gameId;
        // Set before the session is added: from here on endJoinAttempt removes the session for
        // hostId, which is filled in on the next line.
        attempt.challengeTaken = true;
        attempt.hostId = peerIdentityFromKey(attempt.hostKey.data());
        uint8_t keys[PacketKeyPairBytes];
        // The context label must be the one the host uses in handleJoinRequest, or the two sides
        // would derive different keys.
        bool keyed =
            deriveSessionKeys(m_identityKeys, attempt.hostKey.data(),
                              reinterpret_cast<const uint8_t*>(LobbyContextLabel), sizeof(LobbyContextLabel), keys);
        keyed = keyed && m_lobbyTransport->addPeerSession(attempt.hostId, m_lobbyPort, keys);
        crypto_wipe(keys, sizeof keys);
        if (!keyed) {
            endJoinAttempt(JoinUnknown);
            return;
        }
        m_lobbyTransport->learnPeerAddress(attempt.hostId, attempt.hostAddress);
    }

    JoinRecord body;
    body.playerName = utf8FromUnicode(m_playerName);
    body.protocolVersion = LANGameInfo::PROTOCOL_VERSION;
    body.programCrc = programStamp();
    body.gameDataCrc = dataStamp();
    body.versionText = versionLabel();
    collectOwnEndpoints(body.addressLists[0], body.addressLists[1]);
    body.joinKind = attempt.joinKind;
    if (attempt.joinKind == JoinKindReturn) {
        // The seat and token of the earlier session travel inside the sealed box and not in the
        // open part of the request.
        body.returningSlot = attempt.returningSlot;
        body.returnToken = m_returnToken;
    }
    uint8_t plain[MaxJoinRecordBytes];
    const std::size_t plainLength = encodeJoinRecord(body, plain, sizeof plain);
    LobbyMessage request;
    request.type = LobbyKind::JoinRequest;
    request.gameId = attempt.gameId;
    std::memcpy(request.publicKey.data(), m_identityKeys.publicKey, KeyBytes);
    request.nonce = attempt.nonce;
    request.addressTag = attempt.cookie;
    const bool sealed = plainLength != 0 && sealJoinBox(m_identityKeys, attempt.hostKey.data(), attempt.nonce.data(),
                                                        plain, plainLength, request.joinBox);
    // Wiped because the plain record can hold the return token.
    crypto_wipe(plain, sizeof plain);
    uint8_t bytes[MaxLobbyMessageBytes];
    // A length of 0 stands for any failure so far: the record, the box or the message itself.
    const std::size_t length = sealed ? encodeCounted(request, bytes, sizeof bytes) : 0;
    if (length == 0) {
        endJoinAttempt(JoinUnknown);
        return;
    }
    attempt.request.assign(bytes, bytes + length);
    // The last hello moved the next sending up to 300 ms ahead; this lets the request go out now.
    attempt.nextSend = now();
    joinSendStep();
}

void GameLobby::handleJoinRefusal(const LobbyMessage& message, const RawDatagram& datagram)
{
    const JoinAttempt& attempt = m_joinAttempt;
    if (!attempt.active || attempt.targets.empty())
        return;
    // A refusal is plain and echoes no nonce: before the challenge only a target's counts, after it
    // only one from the host that names the challenge's game.
    if (attempt.challengeTaken) {
        if (!sameAddress(datagram.source, attempt.hostAddress) || message.gameId != attempt.gameId)
            return;
    } else if (!isJoinTarget(datagram.source) ||
               (attempt.expectedGameId != 0 && message.gameId != attempt.expectedGameId)) {
        return;
    }
    // Reasons above 14 are unknown here. A reason of 0 is replaced too, further down, because 0
    // tells onJoinResult that the join succeeded.
    int reason = message.reason > HighestJoinResult ? JoinUnknown : message.reason;
    if (reason == JoinOtherVersion) {
        m_joinFailureDetail.format(gameText("ORV:LanVersionDetail"), message.versionText.c_str(),
                                   int(message.protocolVersion), versionLabel().c_str(),
                                   int(LANGameInfo::PROTOCOL_VERSION));
    }
    endJoinAttempt(reason == 0 ? JoinUnknown : reason);
}

// Turns the attempt into a session. Acceptances of spectators and returning players branch off
// first, as they do not follow the seat rules checked below.
void GameLobby::handleJoinAccepted(const LobbyMessage& message, const RawDatagram&)
{
    JoinAttempt& attempt = m_joinAttempt;
    if (!attempt.active || !attempt.challengeTaken)
        return;
    if (message.slot == SpectatorSeat) {
        onWatchAccepted(message);
        return;
    }
    if (message.flag) {
        if (attempt.joinKind == JoinKindReturn)
            onReturnAccepted(message);
        return;
    }
    const uint32_t ownId = peerIdentityFromKey(m_identityKeys.publicKey);
    // Seat 0 belongs to the host, and the id must be the one made from this attempt's own key. A
    // message that fails is ignored and the attempt goes on.
    if ((attempt.expectedGameId != 0 && message.gameId != attempt.expectedGameId) || message.gameId != attempt.gameId ||
        message.slot < 1 || message.slot >= MAX_SLOTS || message.peerId != ownId)
        return;
    const uint32_t time = now();
    const int seat = message.slot;
    m_sessionId = message.gameId;
    m_localId = ownId;
    updatePeerTableContext();

    const UnicodeString name = gameIdText(message.gameId);
    // The game may be listed already from an announcement, and then that entry is used. Otherwise
    // one is added, which fails when the list is full.
    LANGameInfo* game = m_games.findGame(name);
    if (game == nullptr) {
        auto created = std::make_unique<LANGameInfo>();
        created->gameName = name;
        game = m_games.addGame(std::move(created));
        if (game == nullptr) {
            endJoinAttempt(JoinUnknown);
            return;
        }
    }
    if (!game->isInSetup()) {
        // Taken as text before enterSetup and applied after it, so that what the listing knew is
        // there until the host's own setup text arrives.
        const AsciiString text = formatGameInfoText(game);
        game->enterSetup();
        game->applyHostSetupText(text.str(), time);
    }
    game->setLocalAddress(ownId);
    LANGameSlot* host = game->getLANSlot(0);
    // The host's name may not be known yet, so a placeholder holds the seat. In both cases the
    // seat gets the id made from the host's key.
    if (!host->isHumanPlayer())
        host->setState(SLOT_PLAYER, u"?", attempt.hostId);
    else
        host->setState(SLOT_PLAYER, host->getName(), attempt.hostId);
    LANGameSlot* own = game->getLANSlot(seat);
    own->setState(SLOT_PLAYER, m_playerName, ownId);
    own->setPort(m_gamePort);
    own->player.loginName = unicodeOfAscii(m_loginName);
    own->player.computerName = unicodeOfAscii(m_computerName);
    own->lastHeard = time;
    game->storePeerPublicKey(0, attempt.hostKey.data());
    game->storePeerPublicKey(seat, m_identityKeys.publicKey);
    uint8_t joinKey[JoinKeyBytes];
    joinKeyOfKey(attempt.hostKey.data(), joinKey);
    game->setRendezvousIdentity(message.gameId, attempt.hostAddress, joinKey);
    game->isPrivate = m_joinState == 2;
    m_peerTable.setPeer(0, attempt.hostId, attempt.hostKey.data(), time);
    m_peerTable.setPeer(seat, ownId, m_identityKeys.publicKey, time);
    m_returnToken = message.returnToken;
    m_hasReturnToken = true;
    m_currentGame = game;
    m_inLobby = false;
    // Starts the silence clock now and makes the first keepalive due at the next memberUpdate.
    m_lastHostMessage = time;
    m_nextKeepAlive = time;
    m_lastHostSetupSequence = 0;
    m_joinState = 0;
    m_expectedHostKey = AsciiString();
    m_gameKeyPending = true;
    const NetAddress hostAddress = attempt.hostAddress;
    // Messages that arrived ahead of the acceptance are moved out before the attempt is cleared.
    // They are dispatched once m_currentGame is set, and the loop stops if one of them has ended
    // the game.
    std::vector<RawDatagram> early = std::move(attempt.earlyMessages);
    m_joinAttempt = JoinAttempt{};
    rememberRemoteHost(hostAddress, host->getName());
    onJoinResult(0, game);
    for (const RawDatagram& waiting : early) {
        if (screenChangePending() && m_currentGame == nullptr)
            break;
        dispatchDatagram(waiting, 0);
    }
}

void GameLobby::rememberRemoteHost(const NetAddress& host, const UnicodeString& hostName)
{
    // The stored entry has no port, so a host on another port could not be found again from it.
    // IPv6 hosts are not stored either.
    if (host.family != NetFamilyIPv4 || host.port != LobbyPort)
        return;
    std::vector<AsciiString> remotes = getRemoteIPs();
    if (remotes.empty())
        return;
    AsciiString entry;
    const uint32_t a = ipv4Value(host);
    entry.format("%d.%d.%d.%d:%s", int(a >> 24), int((a >> 16) & 0xFF), int((a >> 8) & 0xFF), int(a & 0xFF),
                 utf8FromUnicode(hostName).c_str());
    // Replaces the first entry and leaves the rest alone. An empty list was left empty above.
    remotes.front() = entry;
    setRemoteIPs(remotes);
    saveUserSettings();
}

// The common way out of a failed attempt. The session and the listing are looked up while the
// attempt still holds their ids, then everything is cleared. The result comes last, so the
// receiver finds no join under way and may start another.
void GameLobby::endJoinAttempt(int code)
{
    if (m_joinAttempt.challengeTaken)
        m_lobbyTransport->removePeerSession(m_joinAttempt.hostId);
    LANGameInfo* game =
        m_joinAttempt.joinedGameId != 0 ? findGameByName(gameIdText(m_joinAttempt.joinedGameId)) : nullptr;
    m_joinAttempt = JoinAttempt{};
    m_roomLookup = RoomLookup{};
    dropGameTransport();
    m_joinState = 0;
    m_localId = defaultLocalAddress();
    m_expectedHostKey = AsciiString();
    logFormat(LogCategory::Net, LogLevel::Info, "lobby: join attempt ended with %d", code);
    onJoinResult(code, game);
}

// ---- The member's side

void GameLobby::memberUpdate()
{
    if (!inGame() || isHost() || m_currentGame->isInProgress())
        return;
    const uint32_t time = now();
    const uint32_t hostId = m_peerTable.entry(0).peerId;
    // The keepalive renews this member's seat at the host, and its answer renews m_lastHostMessage
    // here.
    if (due(time, m_nextKeepAlive)) {
        LobbyMessage keepAlive;
        keepAlive.type = LobbyKind::KeepAlive;
        keepAlive.values[0] = time;
        sendToPeer(keepAlive, hostId);
        m_nextKeepAlive = time + KeepAliveMs;
    }
    if (age(time, m_lastHostMessage) <= int32_t(SilentPlayerMs)) {
        // Until the first setup text the local seats may not show the other players, and keys that
        // arrived earlier would be thrown away. After it, an entry whose player no longer holds
        // the seat is reset.
        if (m_hostRevisionSeen) {
            for (int slot = 1; slot < MAX_SLOTS; ++slot) {
                const uint32_t recorded = m_peerTable.entry(slot).peerId;
                const GameSlot* seat = m_currentGame->slotAt(slot);
                if (recorded != 0 && recorded != m_localId &&
                    !(seat->isHumanPlayer() && seat->getAddress() == recorded))
                    m_peerTable.resetPeer(slot);
            }
        }
        m_peerTable.sendProbes(time, [this](int index) { showRelayNotice(index); });
        m_peerTable.keepRelayRegistration(time);
        return;
    }
    // The game is left first, so the line appears in the lobby and carries the id used there.
    quitGame();
    showChatLine(UnicodeString(), m_localId, gameText("LAN:HostNotResponding"), ChatKindSystem);
}

// Steps that need the game come first. The pointer is then cleared before removeGame, as the list
// owns the object. Callers must not use m_currentGame afterwards.
void GameLobby::quitGame()
{
    if (!inGame())
        return;
    onHostLeft();
    deleteMatchNetwork();
    LANGameInfo* game = m_currentGame;
    withdrawMatchRecord(game);
    m_currentGame = nullptr;
    m_games.removeGame(game);
    m_inLobby = true;
    m_localId = defaultLocalAddress();
    dropGameTransport();
    resetSession();
    refreshOwnPlayerEntry();
}

void GameLobby::handleHostMessage(const LobbyMessage& message, const RawDatagram&)
{
    const uint32_t time = now();
    m_lastHostMessage = time;
    const bool started = m_currentGame->isInProgress();
    const uint32_t hostId = m_peerTable.entry(0).peerId;
    switch (message.type) {
    case LobbyKind::SetupText: {
        const uint32_t revision = message.values[0];
        // The first setup text is taken whatever its revision. After that an older one, overtaken
        // on its way, is dropped so that it cannot undo a newer setup.
        if (started || (m_hostRevisionSeen && olderRevision(revision, m_lastHostSetupSequence)))
            break;
        m_lastHostSetupSequence = revision;
        m_hostRevisionSeen = true;
        onSetupChange(hostId, 0, AsciiString(message.longText.c_str()));
        break;
    }
    case LobbyKind::SlotKey:
        if (!started)
            applyPeerInfo(message);
        break;
    case LobbyKind::Accept:
        if (!started)
            onAcceptReceived(hostId, message.flag);
        break;
    case LobbyKind::GameChat: {
        // Chat reaches members through the host, so the limiter counts the whole game's lines
        // against the host's id. The seat number is checked before it is used as an index.
        if (message.slot >= MAX_SLOTS || !m_chatLimiter.allow(hostId, time))
            break;
        const GameSlot* speaker = m_currentGame->slotAt(message.slot);
        if (speaker->isHumanPlayer())
            showChatLine(speaker->getName(), speaker->getAddress(), unicodeFromUtf8(message.longText),
                         clampChatKind(message.chatKind));
        break;
    }
    case LobbyKind::StartCountdown:
        if (!started && message.values[0] <= MaxCountdownSeconds)
            onCountdown(static_cast<int32_t>(message.values[0]));
        break;
    case LobbyKind::StartGame:
        if (!started)
            startGame();
        break;
    case LobbyKind::Leave:
        if (!started) // a running match's players leave through the lockstep network
            quitGame();
        break;
    case LobbyKind::RelayInfo:
        if (!started)
            takeRelayInfo(message);
        break;
    default: break;
    }
}

// Takes a player's key and addresses from the host. The id must follow from the key, the member's
// own entry is left alone, and seat 0 may get new addresses but not another identity.
void GameLobby::applyPeerInfo(const LobbyMessage& message)
{
    const int slot = message.slot;
    if (slot >= MAX_SLOTS || message.peerId != peerIdentityFromKey(message.publicKey.data()) ||
        message.peerId == m_localId || (slot == 0 && message.peerId != m_peerTable.entry(0).peerId))
        return;
    // A player that changed seats would otherwise stay in its old entry too, and a lookup by id
    // could find the wrong one.
    for (int other = 1; other < MAX_SLOTS; ++other)
        if (other != slot && m_peerTable.entry(other).peerId == message.peerId)
            m_peerTable.resetPeer(other);
    m_peerTable.setPeer(slot, message.peerId, message.publicKey.data(), now());
    // Both lists replace the stored ones, so addresses the host no longer sends disappear.
    m_peerTable.entry(slot).knownAddresses = message.addressLists[0];
    m_peerTable.entry(slot).probeAddresses = message.addressLists[1];
}
