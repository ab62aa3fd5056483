// Returning to a running network game: the member's return record (written at the match start, read
// by "/return"), the host's admission of a returning player into the game feed and the network, and
// the returning side.

#include "GameEngine/Network/Lobby/GameLobby.h"

#include "GameEngine/Common/GameSetup/GameInfoText.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/NetworkInterface.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Network/KeyDerivation.h"
#include "GameEngine/Network/KeyLabels.h"
#include "GameEngine/Network/Lobby/LANGameInfo.h"
#include "GameEngine/Network/Lobby/LobbyMatchStart.h"
#include "GameEngine/Network/Lobby/LobbyMessageKinds.h"
#include "GameEngine/Network/Lobby/LobbyText.h"
#include "GameEngine/Network/Lobby/RejoinRecord.h"
#include "GameEngine/Network/Network.h"
#include "GameEngine/Network/ReturnSnapshot.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"
#include "Platform/Monocypher/Monocypher.h"
#include "Platform/Os/NativeFiles.h"
#include "Platform/Os/UserSecrets.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>

namespace {

std::string userDataFolder()
{
    return TheWritableGlobalData != nullptr ? TheWritableGlobalData->getUserDataFolder() : std::string();
}

// The lockstep state of a ReturnState message and back; the ticket is the state's frame.
LobbyMessage returnStateMessage(uint32_t ticket, const uint8_t bytes[ReturnSnapshot::BYTES])
{
    const ReturnSnapshot snapshot = ReturnSnapshot::fromBytes(bytes);
    LobbyMessage state;
    state.type = LobbyKind::ReturnState;
    state.values[0] = ticket;
    state.smallValues = {snapshot.connectedMask, snapshot.streamSlotMask, snapshot.packetRouter};
    std::copy(snapshot.routerCandidates.begin(), snapshot.routerCandidates.end(), state.stateBytes.begin());
    std::copy(snapshot.windowStarts.begin(), snapshot.windowStarts.end(), state.stateValues.begin());
    state.stateShorts = {snapshot.runAhead, snapshot.frameRate};
    return state;
}

ReturnSnapshot snapshotOfMessage(const LobbyMessage& state)
{
    ReturnSnapshot snapshot;
    snapshot.frame = state.values[0];
    snapshot.connectedMask = state.smallValues[0];
    snapshot.streamSlotMask = state.smallValues[1];
    snapshot.packetRouter = state.smallValues[2];
    std::copy(state.stateBytes.begin(), state.stateBytes.end(), snapshot.routerCandidates.begin());
    std::copy(state.stateValues.begin(), state.stateValues.end(), snapshot.windowStarts.begin());
    snapshot.runAhead = state.stateShorts[0];
    snapshot.frameRate = state.stateShorts[1];
    return snapshot;
}

bool isUsableEndpoint(const WireAddress& address)
{
    return address.kind == WireAddressKindIPv4 || address.kind == WireAddressKindIPv6;
}

} // namespace

AsciiString returnGameFile()
{
    AsciiString name("ReturnGame");
    name += ".rep";
    return name;
}

// ---- The return record

std::string GameLobby::rejoinRecordPath() const
{
    const std::string folder = userDataFolder();
    return folder.empty() ? std::string() : folder + RejoinRecordName;
}

int64_t GameLobby::currentSeconds() const
{
    return int64_t(std::time(nullptr));
}

void GameLobby::writeRejoinRecord()
{
    LANGameInfo* game = m_currentGame;
    if (game == nullptr || isHost() || !m_hasReturnToken)
        return;
    const int seat = game->getLocalSlot();
    const uint8_t* hostKey = game->peerPublicKey(0);
    const NetAddress& host = game->hostAddress;
    if (seat < 1 || seat >= MAX_SLOTS || m_peerTable.entry(0).peerId == 0 || hostKey == nullptr ||
        (host.family != NetFamilyIPv4 && host.family != NetFamilyIPv6))
        return;
    const std::string folder = userDataFolder();
    const std::string path = rejoinRecordPath();
    if (path.empty())
        return;

    uint8_t session[8];
    for (int i = 0; i < 8; ++i)
        session[i] = uint8_t(m_sessionId >> (8 * i));
    std::string sessionText = hexLower(session, sizeof session);
    std::string tokenText = hexLower(m_returnToken.data(), m_returnToken.size());
    std::string keyText = compactJoinCode(hostKey);
    std::optional<std::string> sessionSealed = Os::protectForUser(folder, sessionText);
    std::optional<std::string> tokenSealed = Os::protectForUser(folder, tokenText);
    std::optional<std::string> keySealed = Os::protectForUser(folder, keyText);
    crypto_wipe(session, sizeof session);
    crypto_wipe(sessionText.data(), sessionText.size());
    crypto_wipe(tokenText.data(), tokenText.size());
    crypto_wipe(keyText.data(), keyText.size());
    if (!sessionSealed || !tokenSealed || !keySealed) {
        logFormat(LogCategory::Net, LogLevel::Warn,
                  "lobby: the return record's values could not be protected; none written");
        return;
    }
    const GameSlot* leader = game->slotAt(0);
    std::string text;
    text += "Session=" + *sessionSealed + "\n";
    text += "Slot=" + std::to_string(seat) + "\n";
    text += "Token=" + *tokenSealed + "\n";
    text += "Host=" + formatNetAddress(host, true) + "\n";
    text += "Key=" + *keySealed + "\n";
    text += "Invite=" + m_joinedInvite + "\n";
    text += "Leader=" + (leader != nullptr ? utf8FromUnicode(leader->getName()) : std::string()) + "\n";
    text += "Time=" + std::to_string(static_cast<long long>(currentSeconds())) + "\n";
    std::string error;
    if (!Os::writeFileAtomically(path, text, &error, Os::FileAccess::OwnerOnly))
        logFormat(LogCategory::Net, LogLevel::Warn, "lobby: no return record: %s", error.c_str());
}

bool GameLobby::rejoinOffer(UnicodeString& leader)
{
    leader = UnicodeString();
    KeyValueList pairs;
    const std::string path = rejoinRecordPath();
    if (path.empty() || !readKeyValueFile(path, pairs))
        return false;
    if (!isRejoinOfferTime(rejoinRecordTime(pairs), currentSeconds()))
        return false;
    if (const std::string* name = findKeyValue(pairs, "Leader"))
        leader = unicodeFromUtf8(*name);
    return true;
}

bool GameLobby::returnFromRejoinRecord()
{
    KeyValueList pairs;
    const std::string path = rejoinRecordPath();
    if (path.empty() || !readKeyValueFile(path, pairs))
        return false;
    RejoinTarget target;
    const bool valid = rejoinTargetFromRecord(pairs, userDataFolder(), target);
    const auto wipe = [&] { crypto_wipe(target.token.data(), target.token.size()); };
    if (!valid) {
        wipe();
        return false;
    }
    if (joinUnderWay() || m_returning || !m_inLobby) {
        wipe();
        onJoinResult(JoinBusy, nullptr);
        return true;
    }
    if (!target.invite.empty()) {
        m_expectedHostKey = AsciiString();
        if (!joinByText(target.invite)) {
            wipe();
            return false;
        }
    } else {
        m_expectedHostKey = AsciiString(target.hostKeyCode.c_str());
        joinByAddress(target.host);
    }
    if (m_joinAttempt.active) {
        m_joinAttempt.joinKind = JoinKindReturn;
        m_joinAttempt.expectedGameId = target.sessionId;
        m_joinAttempt.returningSlot = uint8_t(target.seat);
        m_joinAttempt.expectedJoinCode = target.hostKeyCode;
        m_returnToken = target.token;
        logFormat(LogCategory::Net, LogLevel::Info, "lobby: returning to seat %d", target.seat);
    }
    wipe();
    return true;
}

void GameLobby::deleteRejoinRecord()
{
    const std::string path = rejoinRecordPath();
    if (!path.empty())
        Os::removeFile(path);
}

// ---- The feed's receivers and feeders

GameLobby::FeedPeer* GameLobby::addFeedPeer(const LobbyMessage& request, const NetAddress& source,
                                            const UnicodeString& name)
{
    const uint32_t peerId = peerIdentityFromKey(request.publicKey.data());
    uint8_t keys[PacketKeyPairBytes];
    const bool derived =
        deriveSessionKeys(m_identityKeys, request.publicKey.data(), reinterpret_cast<const uint8_t*>(LobbyContextLabel),
                          sizeof(LobbyContextLabel), keys);
    const bool keyed = derived && m_lobbyTransport->addPeerSession(peerId, m_lobbyPort, keys);
    crypto_wipe(keys, sizeof keys);
    if (!derived)
        return nullptr; // no answer: the requester's attempt runs out
    if (!keyed) {
        sendRefusal(source, m_sessionId, JoinGameFull, MaxRefusalBytes);
        return nullptr;
    }
    m_lobbyTransport->learnPeerAddress(peerId, source);
    m_lobbyTransport->markPeerSession(peerId, true);
    FeedPeer& peer = m_feedPeers.emplace_back();
    peer.peerId = peerId;
    peer.name = name;
    peer.lastHeard = stampTime(now());
    return &peer;
}

void GameLobby::takeFeedChunk(const LobbyMessage& message, FeedReceiver& receiver, std::FILE* copy)
{
    if (!message.streamData.empty()) {
        std::vector<uint8_t> contiguous;
        receiver.takeChunk(message.values[0], message.streamData.data(), uint32_t(message.streamData.size()),
                           contiguous);
        if (!contiguous.empty() && copy != nullptr) {
            std::fwrite(contiguous.data(), 1, contiguous.size(), copy);
            std::fflush(copy);
        }
    }
    receiver.takeMark({message.values[1], message.values[2]});
}

void GameLobby::acknowledgeFeed(uint32_t hostId, const FeedReceiver& receiver, bool& ackDue, uint32_t& lastAck,
                                uint32_t time)
{
    if (!(ackDue && elapsedAtLeast(time, lastAck, WatchAckDueMs)) && !elapsedAtLeast(time, lastAck, WatchAckIntervalMs))
        return;
    LobbyMessage ack;
    ack.type = LobbyKind::StreamAck;
    ack.values[0] = receiver.received;
    sendToPeer(ack, hostId);
    lastAck = stampTime(time);
    ackDue = false;
}

void GameLobby::leaveFeedHost(uint32_t hostId, bool tell)
{
    if (hostId == 0)
        return;
    if (tell) {
        LobbyMessage leave;
        leave.type = LobbyKind::Leave;
        sendToPeer(leave, hostId);
        sendToPeer(leave, hostId);
    }
    m_lobbyTransport->removePeerSession(hostId);
}

// ---- The host's side

void GameLobby::acceptReturningPlayer(const LobbyMessage& message, const RawDatagram& datagram,
                                      const JoinRecord& request)
{
    const uint32_t peerId = peerIdentityFromKey(message.publicKey.data());
    if (const int index = findFeedPeer(peerId); index >= 0 && m_feedPeers[std::size_t(index)].slot >= 1) {
        // The acceptance was lost: the same again, never a second feed place.
        resendReturnAccept(m_feedPeers[std::size_t(index)]);
        return;
    }
    const auto refuse = [&](uint8_t reason) { sendRefusal(datagram.source, m_sessionId, reason, MaxRefusalBytes); };
    const int seat = request.returningSlot;
    LobbyMatchStart* game = lobbyMatchStart();
    const bool seatFed =
        std::any_of(m_feedPeers.begin(), m_feedPeers.end(), [&](const FeedPeer& peer) { return peer.slot == seat; });
    bool tokenMatches = false;
    if (seat >= 1 && seat < MAX_SLOTS) {
        const std::array<uint8_t, 16>& token = m_hostState.returnTokens[std::size_t(seat)];
        const std::array<uint8_t, 16> none{};
        // Constant time, and a seat that never got a token has none to match.
        tokenMatches = crypto_verify16(token.data(), request.returnToken.data()) == 0 &&
                       crypto_verify16(token.data(), none.data()) != 0;
    }
    const GameSlot* slot = seat >= 1 && seat < MAX_SLOTS ? m_currentGame->slotAt(seat) : nullptr;
    if (!tokenMatches || slot == nullptr || !slot->isHumanPlayer() || !m_network || !m_currentGame->isInProgress() ||
        seatFed || !m_network->canPlayerReturn(seat) ||
        ((game == nullptr || game->recordingPath().empty()) && m_feed.file == nullptr) ||
        m_feedPeers.size() >= MaxFeedPeers) {
        refuse(JoinGameGone);
        return;
    }
    FeedPeer* added = addFeedPeer(message, datagram.source, slot->getName());
    if (added == nullptr)
        return;
    FeedPeer& peer = *added;
    peer.slot = seat;
    peer.publicKey = message.publicKey;
    peer.endpointTables = request.addressLists;
    const WireAddress source = wireFromNetAddress(datagram.source);
    peer.endpoint = pickEndpoint(request.addressLists[1], source);
    if (!isUsableEndpoint(peer.endpoint)) {
        peer.endpoint = source;
        peer.endpoint.port = m_gamePort;
    }
    resendReturnAccept(peer);
    logFormat(LogCategory::Net, LogLevel::Info, "lobby: player %08X returns to seat %d", peerId, seat);
    UnicodeString line;
    line.format(gameText("ORV:ReturnComing"), peer.name);
    noticeToPlayers(line);
}

void GameLobby::resendReturnAccept(const FeedPeer& peer)
{
    LobbyMessage accepted;
    accepted.type = LobbyKind::JoinAccepted;
    accepted.gameId = m_sessionId;
    accepted.slot = uint8_t(peer.slot);
    accepted.peerId = peer.peerId;
    accepted.flag = true;
    sendToPeer(accepted, peer.peerId);
    sendPeerInfo(peer.peerId);
}

void GameLobby::admitReturningPlayer(int index)
{
    FeedPeer& peer = m_feedPeers[std::size_t(index)];
    if (peer.slot < 1 || peer.ticket != 0)
        return;
    ReturnEndpoint endpoint;
    endpoint.family = peer.endpoint.kind;
    std::memcpy(endpoint.address.data(), peer.endpoint.address, endpoint.address.size());
    endpoint.port = peer.endpoint.port;
    // The host's keys with the seat are agreed from the returning program's new public key before its
    // network admits the seat (the old program's keys are gone with it).
    if (m_currentGame != nullptr)
        m_currentGame->setPeerPublicKey(peer.slot, peer.publicKey.data());
    uint32_t frameCount = 0;
    const uint32_t ticket = m_network ? m_network->sendPlayerReturn(peer.slot, peer.publicKey.data(),
                                                                    peer.endpoint.port, endpoint, frameCount)
                                      : 0;
    if (ticket == 0) {
        logFormat(LogCategory::Net, LogLevel::Info, "lobby: the network refused the return to seat %d", peer.slot);
        removeFeedPeer(index, true);
        return;
    }
    peer.ticket = ticket;
    peer.ticketData = frameCount;
    logFormat(LogCategory::Net, LogLevel::Info, "lobby: seat %d admitted back at frame %u", peer.slot, ticket);
}

void GameLobby::serveReturningPlayer(FeedPeer& peer, uint32_t time)
{
    if (peer.slot < 1 || peer.ticket == 0 || peer.confirmed || !m_network)
        return;
    if (!peer.seatLive) {
        if (!m_network->isPlayerConnected(peer.slot))
            return;
        peer.seatLive = true;
        m_peerTable.setPeer(peer.slot, peer.peerId, peer.publicKey.data(), time);
        LobbyPeer& entry = m_peerTable.entry(peer.slot);
        entry.knownAddresses = peer.endpointTables[0];
        entry.probeAddresses = peer.endpointTables[1];
    }
    if (!elapsedAtLeast(time, peer.lastTicketSent, ReturnTicketIntervalMs))
        return;
    LobbyMessage ticket;
    ticket.type = LobbyKind::ReturnTicket;
    ticket.values[0] = peer.ticket;
    ticket.values[1] = peer.ticketData;
    ticket.smallValues[0] = uint8_t(m_network->getPacketRouterSlot());
    sendToPeer(ticket, peer.peerId);
    uint8_t state[ReturnSnapshot::BYTES];
    if (m_network->getReturnSnapshot(peer.slot, state))
        sendToPeer(returnStateMessage(peer.ticket, state), peer.peerId);
    peer.lastTicketSent = stampTime(time);
}

// ---- The returning side

void GameLobby::onReturnAccepted(const LobbyMessage& message)
{
    JoinAttempt& attempt = m_joinAttempt;
    const uint32_t ownId = peerIdentityFromKey(m_identityKeys.publicKey);
    if (!attempt.active || !attempt.challengeTaken || attempt.joinKind != JoinKindReturn ||
        message.gameId != attempt.expectedGameId || message.gameId != attempt.gameId || message.peerId != ownId ||
        message.slot != attempt.returningSlot || message.slot < 1 || message.slot >= MAX_SLOTS)
        return;
    LobbyMatchStart* start = lobbyMatchStart();
    const std::string folder = start != nullptr ? start->replayFolder() : std::string();
    std::FILE* writer = nullptr;
    std::FILE* reader = nullptr;
    if (!folder.empty() && Os::createFolders(folder)) {
        const std::string path = folder + returnGameFile().str();
        writer = std::fopen(path.c_str(), "wb");
        reader = writer != nullptr ? std::fopen(path.c_str(), "rb") : nullptr;
        if (reader == nullptr && writer != nullptr) {
            std::fclose(writer);
            writer = nullptr;
        }
    }
    if (writer == nullptr) {
        endJoinAttempt(JoinUnknown);
        return;
    }
    closeRejoinFiles();
    const uint32_t time = now();
    m_rejoin = RejoinState{};
    m_returning = true;
    m_rejoin.hostId = attempt.hostId;
    m_rejoin.seat = message.slot;
    m_rejoin.writer = writer;
    m_rejoin.reader = reader;
    m_rejoin.lastHeard = stampTime(time);
    m_rejoin.hostEndpoint = wireFromNetAddress(attempt.hostAddress);
    m_sessionId = message.gameId;
    m_localId = ownId;
    updatePeerTableContext();
    m_peerTable.setPeer(0, attempt.hostId, attempt.hostKey.data(), time);
    m_peerTable.setPeer(message.slot, ownId, m_identityKeys.publicKey, time);
    m_joinState = 0;
    m_expectedHostKey = AsciiString();
    std::vector<RawDatagram> early = std::move(attempt.earlyMessages);
    m_joinAttempt = JoinAttempt{};
    logFormat(LogCategory::Net, LogLevel::Info, "lobby: returning to seat %d of game %016llX", m_rejoin.seat,
              static_cast<unsigned long long>(m_sessionId));
    if (m_lobbyScreenActive)
        showSystemLine(gameText("ORV:ReturnJoined"));
    for (const RawDatagram& waiting : early)
        dispatchDatagram(waiting, 0);
}

void GameLobby::onReturnStreamMessage(const LobbyMessage& message)
{
    if (!m_returning)
        return;
    RejoinState& rejoin = m_rejoin;
    rejoin.lastHeard = stampTime(now());
    switch (message.type) {
    case LobbyKind::SlotKey:
        // The own seat is this program's with its new key, whatever the host still lists for it.
        if (!rejoin.gameStarted && message.slot != rejoin.seat)
            applyPeerInfo(message);
        break;
    case LobbyKind::Leave:
        m_lobbyTransport->removePeerSession(rejoin.hostId);
        rejoin.hostId = 0;
        stopReturning(false, "ORV:ReturnRefused");
        break;
    case LobbyKind::StreamData:
        takeFeedChunk(message, rejoin.receiver, rejoin.writer);
        rejoin.ackDue = true;
        break;
    case LobbyKind::ReturnTicket:
        if (rejoin.ticket == 0 && message.values[0] != 0) {
            rejoin.ticket = message.values[0];
            if (m_network && m_network->isStreaming())
                m_network->setStreamStart(message.values[0], message.values[1], message.smallValues[0]);
        }
        break;
    case LobbyKind::ReturnState:
        if (rejoin.ticket != 0 && message.values[0] == rejoin.ticket) {
            if (!rejoin.completed && m_network) {
                m_network->applyStreamSnapshot(snapshotOfMessage(message));
                rejoin.completed = true;
            }
            LobbyMessage ack;
            ack.type = LobbyKind::ReturnStateAck;
            ack.values[0] = rejoin.ticket;
            sendToPeer(ack, rejoin.hostId);
        }
        break;
    default: break;
    }
}

void GameLobby::updateReturning(uint32_t time)
{
    if (!m_returning)
        return;
    RejoinState& rejoin = m_rejoin;
    if (rejoin.hostId != 0) {
        acknowledgeFeed(rejoin.hostId, rejoin.receiver, rejoin.ackDue, rejoin.lastAck, time);
        if (age(time, rejoin.lastHeard) >= int32_t(FeedPeerSilenceMs)) {
            stopReturning(false, "ORV:ReturnLost");
            return;
        }
    }
    LobbyMatchStart* start = lobbyMatchStart();
    if (!rejoin.gameStarted) {
        if (!rejoin.headerRead && rejoin.reader != nullptr && rejoin.receiver.received > 0 && start != nullptr &&
            std::fseek(rejoin.reader, 0, SEEK_SET) == 0) {
            std::string text;
            if (start->readReplayStart(rejoin.reader, text)) {
                const long position = std::ftell(rejoin.reader);
                rejoin.headerRead = position > 0;
                rejoin.gameText = text;
                rejoin.readPosition = uint32_t(std::max(position, 0L));
            }
        }
        if (rejoin.reader != nullptr)
            std::clearerr(rejoin.reader); // the file keeps growing
        if (!rejoin.headerRead)
            return;
        if (rejoin.startWait == 0)
            rejoin.startWait = stampTime(time);
        if (age(time, rejoin.startWait) <= int32_t(ReturnStartWaitMs))
            return;
        if (startReturnedGame())
            m_rejoin.gameStarted = true;
        else
            stopReturning(true, "ORV:ReturnLostBeforeStart");
        return;
    }
    if (!m_network || start == nullptr || !start->isGameRunning()) {
        stopReturning(true, nullptr);
        return;
    }
    if (!m_network->isStreaming()) {
        start->showInGameMessage(gameText("ORV:ReturnBack"));
        logFormat(LogCategory::Net, LogLevel::Info, "lobby: back in the game at frame %u", start->logicFrame());
        stopReturning(true, nullptr);
        return;
    }
    const uint32_t bound = rejoin.receiver.frameBound;
    if (rejoin.ticket == 0 && bound != 0 && bound <= start->logicFrame() + CatchUpWithinFrames &&
        elapsedAtLeast(time, rejoin.lastCatchUp, CatchUpIntervalMs)) {
        LobbyMessage caughtUp;
        caughtUp.type = LobbyKind::CatchUpFrame;
        caughtUp.values[0] = start->logicFrame();
        sendToPeer(caughtUp, rejoin.hostId);
        rejoin.lastCatchUp = stampTime(time);
    }
}

bool GameLobby::startReturnedGame()
{
    LobbyMatchStart* start = lobbyMatchStart();
    if (start == nullptr)
        return false;
    RejoinState& rejoin = m_rejoin;
    auto created = std::make_unique<LANGameInfo>();
    created->gameName = gameIdText(m_sessionId);
    created->setLocalAddress(m_localId);
    created->enterSetup();
    if (!parseGameInfoText(created.get(), rejoin.gameText))
        return false;
    created->setLocalAddress(m_localId);
    const NetAddress hostAddress = netAddressFromWire(rejoin.hostEndpoint);
    for (int seat = 0; seat < MAX_SLOTS; ++seat) {
        LANGameSlot* slot = created->getLANSlot(seat);
        if (slot == nullptr || !slot->isHumanPlayer())
            continue;
        if (seat == rejoin.seat) {
            slot->setAddress(m_localId);
            slot->setPort(m_gamePort);
            created->storePeerPublicKey(seat, m_identityKeys.publicKey);
            continue;
        }
        const LobbyPeer& entry = m_peerTable.entry(seat);
        if (entry.peerId == 0)
            continue;
        slot->setAddress(entry.peerId);
        created->storePeerPublicKey(seat, entry.publicKey.data());
        WireAddress endpoint;
        if (seat == 0) {
            endpoint = pickEndpoint(entry.probeAddresses, rejoin.hostEndpoint);
            // The host is reached where the lobby reached it; its table gives the game port.
            const uint16_t port = isUsableEndpoint(endpoint) ? endpoint.port : slot->getPort();
            endpoint = rejoin.hostEndpoint;
            endpoint.port = port;
        } else {
            endpoint = pickEndpoint(entry.probeAddresses, entry.knownAddresses[0]);
        }
        if (isUsableEndpoint(endpoint) && m_gameTransport) {
            slot->setPort(endpoint.port);
            m_gameTransport->learnPeerAddress(entry.peerId, netAddressFromWire(endpoint));
        }
    }
    if (created->getLocalSlot() != rejoin.seat)
        return false;
    uint8_t joinKey[JoinKeyBytes];
    joinKeyOfKey(m_peerTable.entry(0).publicKey.data(), joinKey);
    created->setRendezvousIdentity(m_sessionId, hostAddress, joinKey);
    if (TheMapCache != nullptr)
        TheMapCache->refresh();
    if (TheMapCache == nullptr || TheMapCache->entryForPath(created->getMap().str()) == nullptr) {
        showSystemLine(gameText("ORV:WatchNoMap"));
        return false;
    }
    LANGameInfo* game = m_games.addGame(std::move(created));
    if (game == nullptr)
        return false;
    m_currentGame = game;
    m_inLobby = false;
    m_lobbyScreenActive = false;

    deleteMatchNetwork();
    m_network = start->makeNetwork();
    if (!m_network)
        return false;
    m_network->init();
    if (std::unique_ptr<Transport> transport = takeGameTransport()) {
        // The peer links of the return sealed this port under their own keys; the others speak to
        // the returned seat under the match's keys agreed from its new public key, which the
        // network installs and a live session of other keys would keep out.
        transport->keepOnlyPeerSessions(nullptr, 0);
        m_network->setLocalAddress(m_localId, m_gamePort);
        m_network->attachTransport(transport.release());
    } else {
        m_network->setLocalAddress(m_bindAddress, m_gamePort);
        m_network->initTransport();
    }
    game->setLocalKeyPair(reinterpret_cast<const uint8_t*>(&m_identityKeys));
    TheGameInfo = game;
    start->setMatchRecord(game);
    m_network->setupFromGameInfo(game);
    m_network->setReturnWindow(uint32_t(std::clamp(getSettingInt("Network.ReturnWindow", 300), 0, 3'600)));
    m_network->beginStream(&m_streamFeed);
    TheNetwork = m_network.get();

    start->endRunningGame();
    game->startGame(0);
    if (TheWritableGlobalData != nullptr) {
        TheWritableGlobalData->pendingMapName = game->getMap();
        TheWritableGlobalData->useFPSLimit = false;
    }
    start->postNewGame();
    seedLogicRandom(uint32_t(game->getSeed()));
    logFormat(LogCategory::Net, LogLevel::Info, "lobby: the returned game starts on seat %d", rejoin.seat);
    return true;
}

void GameLobby::closeRejoinFiles()
{
    if (m_rejoin.writer != nullptr)
        std::fclose(m_rejoin.writer);
    if (m_rejoin.reader != nullptr)
        std::fclose(m_rejoin.reader);
    m_rejoin.writer = m_rejoin.reader = nullptr;
}

void GameLobby::stopReturning(bool tell, const char* label)
{
    if (!m_returning)
        return;
    leaveFeedHost(m_rejoin.hostId, tell);
    closeRejoinFiles();
    const bool started = m_rejoin.gameStarted;
    const bool streaming = m_network && m_network->isStreaming();
    m_rejoin = RejoinState{};
    m_returning = false;
    LobbyMatchStart* start = lobbyMatchStart();
    if (label != nullptr) {
        if (started && start != nullptr)
            start->showInGameMessage(gameText(label));
        else if (m_lobbyScreenActive)
            showSystemLine(gameText(label));
    }
    if (!started) {
        if (m_lobbyScreenActive)
            m_sessionId = 0;
        deleteRejoinRecord();
    }
    if (started && streaming && start != nullptr)
        start->postClearGameData();
    logFormat(LogCategory::Net, LogLevel::Info, "lobby: the return ended");
}

ReturnFeed& GameLobby::streamFeed()
{
    return m_streamFeed;
}

uint32_t GameLobby::StreamFeed::availableFrames()
{
    const RejoinState& rejoin = m_lobby.m_rejoin;
    if (!m_lobby.m_returning || !rejoin.headerRead || rejoin.broken)
        return 0;
    return rejoin.receiver.frameBound;
}

void GameLobby::StreamFeed::appendFrames(uint32_t frame, CommandList& commands, ConnectionManager&)
{
    RejoinState& rejoin = m_lobby.m_rejoin;
    LobbyMatchStart* start = lobbyMatchStart();
    if (!m_lobby.m_returning || !rejoin.headerRead || rejoin.broken || rejoin.reader == nullptr || start == nullptr)
        return;
    std::FILE* reader = rejoin.reader;
    if (std::fseek(reader, long(rejoin.readPosition), SEEK_SET) != 0)
        return;
    for (;;) {
        if (!rejoin.framePending) {
            uint8_t bytes[4];
            if (std::fread(bytes, 1, sizeof bytes, reader) != sizeof bytes)
                break;
            rejoin.pendingFrame =
                uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
            rejoin.framePending = true;
            rejoin.readPosition += sizeof bytes;
        }
        if (rejoin.pendingFrame > frame)
            break;
        if (!start->readRecordedCommand(reader, commands)) {
            rejoin.broken = true;
            break;
        }
        rejoin.framePending = false;
        rejoin.readPosition = uint32_t(std::ftell(reader));
    }
    std::clearerr(reader);
}
