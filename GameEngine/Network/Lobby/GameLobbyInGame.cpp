// The lobby while a network game runs: the service pass on the lobby transport, its datagram intake,
// the host's game feed (the running replay, read as it grows, served to the feed peers as a reliable
// byte stream with frame marks) and the spectator's side of a watch (the feed written to its own
// replay file and played back live behind the players).

#include "GameEngine/Network/Lobby/GameLobby.h"

#include "GameEngine/Common/GameSetup/GameInfoText.h"
#include "GameEngine/Common/MapCache/MapCache.h"
#include "GameEngine/Common/NetworkInterface.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Network/KeyLabels.h"
#include "GameEngine/Network/Lobby/LANGameInfo.h"
#include "GameEngine/Network/Lobby/LobbyMatchStart.h"
#include "GameEngine/Network/Lobby/LobbyMessageKinds.h"
#include "GameEngine/Network/Lobby/LobbyText.h"
#include "GameEngine/Settings/Accessors/SettingsAccessors.h"
#include "Platform/Monocypher/Monocypher.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

// Turns the delay setting, given in seconds, into logic frames, the unit the feed's marks are kept
// in.
constexpr int LogicFramesPerSecond = 30;
// Upper clamp for the spectator delay; at 30 frames a second it comes to 18000 frames.
constexpr int MaxSpectatorDelaySeconds = 600;

// Spectators are refused only by the exact two-letter word "no" in upper or lower case. An empty
// value, "0" or "off" still admits them.
bool spectatorsRefused()
{
    const AsciiString value = getString("Network.AllowSpectators");
    const std::string_view text(value.str(), std::size_t(value.getLength()));
    // tolower is undefined for negative values, so each char is made unsigned first. The size test
    // comes first and keeps an empty value from being indexed.
    return text.size() == 2 && std::tolower(static_cast<unsigned char>(text[0])) == 'n' &&
           std::tolower(static_cast<unsigned char>(text[1])) == 'o';
}

// Compares two addresses with the ports zeroed on local copies, so two sockets on one machine
// count as the same host.
bool sameHost(const NetAddress& a, const NetAddress& b)
{
    NetAddress left = a, right = b;
    left.port = right.port = 0;
    return sameAddress(left, right);
}

// Folder and file name are joined as they stand, so any separator must already end the folder
// text. The spectator's writer, the map check and the playback all take their path from here and
// so agree on one file.
std::string watchedGamePath(LobbyMatchStart* game)
{
    return game != nullptr ? game->replayFolder() + watchedGameFile().str() : std::string();
}

} // namespace

AsciiString watchedGameFile()
{
    AsciiString name("WatchedGame");
    name += ".rep";
    return name;
}

// ---- The service pass

void GameLobby::serviceInGame()
{
    if (!m_lobbyTransport || !m_lobbyTransport->isOpen())
        return;
    // A lambda rather than a stored bool, because the state it reads can change while this pass
    // handles datagrams. It is asked again before the host's part of the work.
    const auto hosting = [this] { return m_currentGame != nullptr && !m_inLobby && !m_lobbyScreenActive && isHost(); };
    if (!hosting() && !m_watching && !m_returning)
        return;
    const uint32_t time = now();
    if (!elapsedAtLeast(time, m_inGamePass, PassIntervalMs))
        return;
    m_inGamePass = stampTime(time);

    // Intake comes before the updates: chunks taken in pollInGame are acknowledged by
    // updateWatching in the same pass, and feed peers that just acknowledged or left are up to
    // date when serveGameFeed runs.
    m_lobbyTransport->receive();
    pollInGame();
    if (m_watching)
        updateWatching(time);
    if (m_returning)
        updateReturning(time);
    if (!hosting())
        return;
    rotateCookieSecret(time);
    // A private game is left out of the announcements, while the registration and feed steps below
    // run for it too.
    if (!m_currentGame->isPrivate && elapsedAtLeast(time, m_hostState.lastAnnouncement, HostAnnounceMs))
        announceGame();
    registerHostedGameInGame(time);
    serveGameFeed(time);
}

void GameLobby::pollInGame()
{
    RawDatagram datagram;
    // The count is tested before the pop, so a datagram beyond the limit stays queued for the next
    // pass instead of being taken out and lost.
    for (std::size_t i = 0; i < MaxDatagramsPerDrain && m_lobbyTransport->popRawDatagram(datagram); ++i)
        takeInGameDatagram(datagram);
}

void GameLobby::takeInGameDatagram(const RawDatagram& datagram)
{
    LobbyMessage message;
    if (!decodeDatagram(datagram, 0, message))
        return;
    // Kinds below FirstSealed are the ones a stranger can send before a session exists. They are
    // taken only when they came unsealed and directly, and each is answered from the datagram
    // itself. The other kinds must have been sealed and are sorted by sender: the watched host,
    // the host being rejoined, a feed peer, and last a member that may have missed the start.
    if (message.type < LobbyKind::FirstSealed) {
        if (datagram.wasSealed || datagram.viaRelay)
            return;
        if (message.type == LobbyKind::LobbyQuery) {
            if (m_mode == 0 && !isOwnLobbyDatagram(datagram.source))
                answerDiscovery(datagram);
        } else if (message.type == LobbyKind::JoinHello) {
            handleHello(message, datagram);
        } else if (message.type == LobbyKind::JoinRequest) {
            handleJoinRequest(message, datagram);
        }
        return;
    }
    if (!datagram.wasSealed)
        return;
    const uint32_t sender = datagram.peerId;
    // Zero stands for "no host" once a watch has lost its link, so a sender id of zero must not be
    // allowed to match it.
    if (m_watching && sender != 0 && sender == m_watch.hostId) {
        onWatchStreamMessage(message, datagram);
        return;
    }
    if (m_returning && sender != 0 && sender == m_rejoin.hostId) {
        onReturnStreamMessage(message);
        return;
    }
    const uint32_t time = now();
    const int index = findFeedPeer(sender);
    if (index < 0) {
        answerMissedStart(message, sender, time);
        return;
    }
    FeedPeer& peer = m_feedPeers[std::size_t(index)];
    // Any sealed message from a feed peer counts as a sign of life, even a kind the switch
    // ignores. serveGameFeed removes the peer when this stamp grows too old.
    peer.lastHeard = stampTime(time);
    switch (message.type) {
    // The peer said goodbye itself, so none is sent back. The call erases the entry that peer
    // refers to, so nothing after the switch may touch it.
    case LobbyKind::Leave: removeFeedPeer(index, false); break;
    case LobbyKind::KeepAlive: answerKeepAlive(message, sender); break;
    case LobbyKind::StreamAck: peer.sender.acknowledge(message.values[0], time); break;
    case LobbyKind::CatchUpFrame:
        // Only a peer with a player seat and no ticket yet goes on to admission; spectators have a
        // negative slot and fall through.
        if (peer.slot >= 1 && peer.ticket == 0)
            admitReturningPlayer(index);
        break;
    case LobbyKind::ReturnStateAck:
        // The ticket is tested against zero first, so an acknowledgement carrying 0 cannot confirm
        // a peer that has not been given a ticket.
        if (peer.slot >= 1 && peer.ticket != 0 && peer.ticket == message.values[0])
            peer.confirmed = true;
        break;
    default: break;
    }
}

void GameLobby::rotateCookieSecret(uint32_t time)
{
    if (age(time, m_hostState.rotationTime) < int32_t(CookieRotationMs))
        return;
    std::array<uint8_t, 32> fresh{};
    // Secret and rotation time change only when random bytes were obtained. On failure the old
    // pair stays in force and the next pass tries again.
    if (fillRandom(fresh.data(), fresh.size())) {
        m_hostState.previousSecret = m_hostState.cookieSecret;
        m_hostState.cookieSecret = fresh;
        m_hostState.rotationTime = time;
    }
    // Clears the copy on the stack with Monocypher's wipe, since a plain memset before the return
    // may be optimised away.
    crypto_wipe(fresh.data(), fresh.size());
}

void GameLobby::answerMissedStart(const LobbyMessage& message, uint32_t sender, uint32_t time)
{
    // Only a member whose match has not started keeps sending the setup's keep-alives: it lost both
    // start messages, while the match waits for it. It is told again for a while after the start,
    // as long as the match's network still holds its seat.
    if (message.type != LobbyKind::KeepAlive || m_matchStartTime == 0 || !m_network || m_currentGame == nullptr ||
        !isHost() || age(time, m_matchStartTime) >= int32_t(MissedStartAnswerMs))
        return;
    const int seat = slotOfPlayer(sender);
    if (seat < 1 || !m_network->isPlayerConnected(seat))
        return;
    LobbyMessage start;
    start.type = LobbyKind::StartGame;
    sendToPeer(start, sender);
}

// ---- The host's feed

void GameLobby::refreshFeedSource()
{
    // The feed goes through three states: no file yet, a file open and growing, and complete. An
    // empty recording path means that nothing is being recorded, either not yet or no longer.
    if (m_feed.complete)
        return;
    LobbyMatchStart* game = lobbyMatchStart();
    const std::string name = game != nullptr ? game->recordingPath() : std::string();
    if (m_feed.file == nullptr) {
        if (name.empty()) {
            // With an empty buffer the recording has not begun, so the feed stays open and a later
            // pass asks again.
            m_feed.complete = !m_feed.buffer.empty();
            return;
        }
        m_feed.file = std::fopen(name.c_str(), "rb");
        // A recording that cannot be opened yet is no end of the feed; the next pass tries again.
        if (m_feed.file == nullptr)
            return;
    }
    // The buffer holds the file from its first byte, so its size is also the next read position.
    // The seek also clears the end-of-file state left by the previous pass, which could otherwise
    // keep fread from seeing bytes appended since.
    if (std::fseek(m_feed.file, long(m_feed.buffer.size()), SEEK_SET) == 0) {
        uint8_t block[FeedReadBlockBytes];
        while (m_feed.buffer.size() < FeedBufferLimit) {
            // The last block is shortened to the room left, so the buffer never grows past
            // FeedBufferLimit.
            const std::size_t wanted = std::min(sizeof block, FeedBufferLimit - m_feed.buffer.size());
            const std::size_t got = std::fread(block, 1, wanted, m_feed.file);
            if (got == 0)
                break;
            m_feed.buffer.insert(m_feed.buffer.end(), block, block + got);
        }
    }
    // Tested after the read, so bytes written just before the recording ended are still collected
    // before the file is closed.
    if (name.empty()) {
        std::fclose(m_feed.file);
        m_feed.file = nullptr;
        m_feed.complete = true;
    }
}

void GameLobby::serveGameFeed(uint32_t time)
{
    // Without peers nothing is read. The first peer's pass then loads the recording from its
    // beginning.
    if (m_feedPeers.empty())
        return;
    refreshFeedSource();
    LobbyMatchStart* game = lobbyMatchStart();
    const uint32_t frame = game != nullptr ? game->logicFrame() : 0;
    const uint32_t size = static_cast<uint32_t>(m_feed.buffer.size());
    if (!m_feed.complete)
        addFrameMark(m_feed.marks, size, frame);
    // Two bounds are worked out once for all peers: spectators are held back by the configured
    // frames, while returning players need the newest state to catch up.
    FrameMark delayed = delayedMark(m_feed.marks, m_feed.delayFrames);
    FrameMark latest = delayedMark(m_feed.marks, 0);
    if (m_feed.complete) {
        // The game has ended: everyone may have everything.
        delayed = {size, std::max(delayed.frame, frame)};
        latest = delayed;
    }
    // Runs backwards because removeFeedPeer erases the entry at i; the entries still to be visited
    // keep their indices.
    for (int i = int(m_feedPeers.size()) - 1; i >= 0; --i) {
        FeedPeer& peer = m_feedPeers[std::size_t(i)];
        if (age(time, peer.lastHeard) >= int32_t(FeedPeerSilenceMs)) {
            removeFeedPeer(i, true);
            continue;
        }
        const FrameMark& mark = peer.slot < 0 ? delayed : latest;
        bool sentNow = false;
        for (int chunk = 0; chunk < ChunksPerPeerAndPass; ++chunk) {
            uint32_t offset = 0, length = 0;
            if (!peer.sender.nextChunk(mark.offset, time, offset, length)) {
                // An idle message goes out only if this pass sent the peer nothing and its last
                // one is old enough.
                if (!sentNow && elapsedAtLeast(time, peer.lastSent, FeedIdleChunkMs))
                    sendEmptyChunk(peer, mark, time);
                break;
            }
            LobbyMessage data;
            data.type = LobbyKind::StreamData;
            // Each chunk carries its own offset, the end of what the peer may have so far, and the
            // frame that end stands for.
            data.values = {offset, mark.offset, mark.frame};
            // Set only when the recording is complete and this peer's bound reaches its end. The
            // spectator then takes values[1] as the final length.
            data.flag = m_feed.complete && mark.offset == size;
            // The sum is formed in size_t, so on a 64-bit build two 32-bit values cannot wrap and
            // slip past the check.
            if (length != 0 && std::size_t(offset) + length <= m_feed.buffer.size())
                data.streamData.assign(m_feed.buffer.begin() + std::ptrdiff_t(offset),
                                       m_feed.buffer.begin() + std::ptrdiff_t(offset + length));
            sendToPeer(data, peer.peerId);
            peer.lastSent = stampTime(time);
            sentNow = true;
        }
        if (peer.slot >= 1)
            serveReturningPlayer(peer, time);
    }
}

// Sends the bound without data: offset and bound are equal. It tells a peer that has everything
// about a new frame bound or the end, and keeps a quiet feed from looking like a lost host, which
// the spectator judges by silence.
void GameLobby::sendEmptyChunk(FeedPeer& peer, const FrameMark& mark, uint32_t time)
{
    LobbyMessage data;
    data.type = LobbyKind::StreamData;
    data.values = {mark.offset, mark.offset, mark.frame};
    data.flag = m_feed.complete && mark.offset == m_feed.buffer.size();
    sendToPeer(data, peer.peerId);
    peer.lastSent = stampTime(time);
}

int GameLobby::findFeedPeer(uint32_t peerId) const
{
    if (peerId == 0)
        return -1;
    for (std::size_t i = 0; i < m_feedPeers.size(); ++i)
        if (m_feedPeers[i].peerId == peerId)
            return int(i);
    return -1;
}

void GameLobby::removeFeedPeer(int index, bool tell)
{
    if (index < 0 || std::size_t(index) >= m_feedPeers.size())
        return;
    // A copy, not a reference: the id and name are needed after the entry has been erased.
    const FeedPeer peer = m_feedPeers[std::size_t(index)];
    // The goodbye must go out before the session is removed, as it is addressed through that peer
    // id.
    if (tell) {
        LobbyMessage leave;
        leave.type = LobbyKind::Leave;
        sendToPeer(leave, peer.peerId);
    }
    m_lobbyTransport->removePeerSession(peer.peerId);
    m_feedPeers.erase(m_feedPeers.begin() + index);
    // Only a spectator's departure is announced to the players; a peer with a seat leaves the feed
    // without this line.
    if (peer.slot < 0) {
        UnicodeString line;
        line.format(gameText("ORV:WatchStopped"), peer.name);
        noticeToPlayers(line);
    }
}

// Ends the feed for everyone. Each peer is told twice, as a lost datagram cannot be repeated once
// its session is gone. Replacing the whole FeedSource also clears delayRead, so the next feed
// reads the delay setting afresh.
void GameLobby::resetGameFeed()
{
    LobbyMessage leave;
    leave.type = LobbyKind::Leave;
    for (const FeedPeer& peer : m_feedPeers) {
        sendToPeer(leave, peer.peerId);
        sendToPeer(leave, peer.peerId);
        m_lobbyTransport->removePeerSession(peer.peerId);
    }
    m_feedPeers.clear();
    if (m_feed.file != nullptr)
        std::fclose(m_feed.file);
    m_feed = FeedSource{};
    m_spectatorAdmissions.clear();
}

void GameLobby::noticeToPlayers(const UnicodeString& text)
{
    if (!m_network || m_currentGame == nullptr)
        return;
    uint8_t mask = 0;
    // One bit per human seat: humans in seats 0 and 2 give 1 + 4 = 5. The mask has eight bits, so
    // seat numbers must stay below 8.
    for (int i = 0; i < MAX_SLOTS; ++i)
        if (const GameSlot* seat = m_currentGame->slotAt(i); seat != nullptr && seat->isHumanPlayer())
            mask = uint8_t(mask | (1u << i));
    m_network->sendChat(text, mask);
}

// ---- Spectators at the host

void GameLobby::acceptSpectator(const LobbyMessage& message, const RawDatagram& datagram, const JoinRecord& request)
{
    // The requester has no peer entry yet, so refusals go to the address the request came from.
    const auto refuse = [&](uint8_t reason) { sendRefusal(datagram.source, m_sessionId, reason, MaxRefusalBytes); };
    if (spectatorsRefused()) {
        refuse(JoinGameStarted);
        return;
    }
    // Read once per feed, so a changed setting does not move the delay under spectators already
    // watching. A value of 20 gives 600 frames, -5 gives 0, and 900 is cut to 600 seconds.
    if (!m_feed.delayRead) {
        const int seconds = std::clamp(getSettingInt("Network.SpectatorDelay", 0), 0, MaxSpectatorDelaySeconds);
        m_feed.delayFrames = uint32_t(seconds * LogicFramesPerSecond);
        m_feed.delayRead = true;
    }
    LobbyMatchStart* game = lobbyMatchStart();
    // Nothing can be served without a recording in progress or a file still open from one.
    if ((game == nullptr || game->recordingPath().empty()) && m_feed.file == nullptr) {
        refuse(JoinGameGone);
        return;
    }
    // One place stays free for every seat whose player may still come back, and one address gets
    // one admission in a while: strangers cannot fill the places a dropped player returns to.
    const uint32_t time = now();
    std::erase_if(m_spectatorAdmissions, [&](const SpectatorAdmission& admission) {
        return age(time, admission.time) >= int32_t(SpectatorAdmissionSpacingMs);
    });
    // Counts seats that may be returned to and are not already taken up by a feed peer. With two
    // such seats and one player already back on the feed, one place is held.
    std::size_t held = 0;
    for (int seat = 1; m_network && seat < MAX_SLOTS; ++seat)
        if (m_network->canPlayerReturn(seat) && std::none_of(m_feedPeers.begin(), m_feedPeers.end(),
                                                             [&](const FeedPeer& peer) { return peer.slot == seat; }))
            ++held;
    // Compared without the port, so asking again from another port of the same address is still
    // the same requester.
    const bool recent =
        std::any_of(m_spectatorAdmissions.begin(), m_spectatorAdmissions.end(),
                    [&](const SpectatorAdmission& admission) { return sameHost(admission.source, datagram.source); });
    if (m_feedPeers.size() + held >= MaxFeedPeers || recent) {
        refuse(JoinGameFull);
        return;
    }
    FeedPeer* added = addFeedPeer(message, datagram.source, playerNameFromUtf8(request.playerName));
    if (added == nullptr)
        return;
    FeedPeer& peer = *added;
    const uint32_t peerId = peer.peerId;
    if (m_spectatorAdmissions.size() < 64)
        m_spectatorAdmissions.push_back({datagram.source, stampTime(time)});
    sendSpectatorAcceptance(peerId);
    logFormat(LogCategory::Net, LogLevel::Info, "lobby: spectator %08X admitted", peerId);
    UnicodeString line;
    line.format(gameText("ORV:WatchStarted"), peer.name);
    noticeToPlayers(line);
}

// The peer id is sent back so that onWatchAccepted can check it against its own key. SpectatorSeat
// marks the acceptance as one without a player's seat.
void GameLobby::sendSpectatorAcceptance(uint32_t peerId)
{
    LobbyMessage accepted;
    accepted.type = LobbyKind::JoinAccepted;
    accepted.gameId = m_sessionId;
    accepted.slot = SpectatorSeat;
    accepted.peerId = peerId;
    sendToPeer(accepted, peerId);
}

// ---- The spectator

void GameLobby::onWatchAccepted(const LobbyMessage& message)
{
    JoinAttempt& attempt = m_joinAttempt;
    const uint32_t ownId = peerIdentityFromKey(m_identityKeys.publicKey);
    // An acceptance counts only for the running attempt, after its challenge, for the same game
    // and for this machine's own identity. An expectedGameId of zero puts no further limit on the
    // game.
    if (!attempt.active || !attempt.challengeTaken || message.gameId != attempt.gameId ||
        (attempt.expectedGameId != 0 && message.gameId != attempt.expectedGameId) || message.peerId != ownId)
        return;
    LobbyMatchStart* game = lobbyMatchStart();
    const std::string path = watchedGamePath(game);
    std::FILE* file = nullptr;
    if (game != nullptr && !game->replayFolder().empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(game->replayFolder(), ignored);
        file = std::fopen(path.c_str(), "wb");
    }
    // The file is opened before the watch state is touched, so a failure here ends only the join
    // attempt.
    if (file == nullptr) {
        endJoinAttempt(JoinUnknown);
        return;
    }
    if (m_watch.file != nullptr)
        std::fclose(m_watch.file);
    m_watch = WatchState{};
    m_watching = true;
    m_watch.hostId = attempt.hostId;
    m_watch.file = file;
    m_watch.lastHeard = stampTime(now());
    m_sessionId = message.gameId;
    m_joinState = 0;
    m_expectedHostKey = AsciiString();
    // attempt refers to m_joinAttempt, which the next line resets, so the waiting messages have to
    // be moved out first.
    std::vector<RawDatagram> early = std::move(attempt.earlyMessages);
    m_joinAttempt = JoinAttempt{};
    dropGameTransport();
    logFormat(LogCategory::Net, LogLevel::Info, "lobby: watching game %016llX",
              static_cast<unsigned long long>(m_sessionId));
    if (m_lobbyScreenActive)
        showSystemLine(gameText("ORV:WatchJoined"));
    // Handed on only now, when m_watching and the host id are set; before that they would not be
    // recognised as part of this watch.
    for (const RawDatagram& waiting : early)
        dispatchDatagram(waiting, 0);
}

void GameLobby::onWatchStreamMessage(const LobbyMessage& message, const RawDatagram& datagram)
{
    if (!m_watching || !datagram.wasSealed || datagram.peerId == 0 || datagram.peerId != m_watch.hostId)
        return;
    WatchState& watch = m_watch;
    watch.lastHeard = stampTime(now());
    if (message.type == LobbyKind::Leave) {
        // A goodbye makes the bytes received so far the end, unless a flagged chunk has already
        // given the real length, which must not be overwritten.
        if (!watch.endKnown) {
            watch.endKnown = true;
            watch.endOffset = watch.receiver.received;
        }
        m_lobbyTransport->removePeerSession(watch.hostId);
        watch.hostId = 0;
        return;
    }
    if (message.type != LobbyKind::StreamData)
        return;
    takeFeedChunk(message, watch.receiver, watch.file);
    // In a flagged chunk values[1] is the full length. It can lie beyond what has arrived, and the
    // watch is then not complete until the gap is filled.
    if (message.flag && !watch.endKnown) {
        watch.endKnown = true;
        watch.endOffset = message.values[1];
    }
    // Only noted here. updateWatching sends the acknowledgement after the drain, so one can cover
    // several chunks.
    watch.ackDue = true;
}

// Moves a watch through its stages once per pass: acknowledge and check the host, wait for
// something playable, start the playback, then feed it progress until it stops.
void GameLobby::updateWatching(uint32_t time)
{
    if (!m_watching)
        return;
    WatchState& watch = m_watch;
    LobbyMatchStart* game = lobbyMatchStart();
    if (watch.hostId != 0) {
        acknowledgeFeed(watch.hostId, watch.receiver, watch.ackDue, watch.lastAck, time);
        // Silence is treated like a goodbye: with 5000 bytes received the end becomes 5000, the
        // watch is complete at once, and the playback may run out what it has. Clearing hostId
        // stops further acknowledgements.
        if (age(time, watch.lastHeard) >= int32_t(FeedPeerSilenceMs) && !watch.endKnown) {
            watch.endKnown = true;
            watch.endOffset = watch.receiver.received;
            m_lobbyTransport->removePeerSession(watch.hostId);
            watch.hostId = 0;
            if (watch.playbackStarted && game != nullptr)
                game->showInGameMessage(gameText("ORV:WatchLost"));
        }
    }
    const bool complete = watch.endKnown && watch.receiver.received >= watch.endOffset;
    if (!watch.playbackStarted) {
        // A frame bound of zero means nothing may be played yet, so the pass waits. If the feed is
        // already complete, an empty one ends the watch, while one with data goes on to playback.
        if (watch.receiver.frameBound == 0) {
            if (!complete)
                return;
            if (watch.receiver.received == 0) {
                if (m_lobbyScreenActive)
                    showSystemLine(gameText("ORV:WatchLostBeforeStart"));
                stopWatching(false);
                return;
            }
        }
        // Asked only at this point because the map is named in the received replay itself, which
        // must hold its setup before it can be read.
        if (!watchedMapAvailable()) {
            if (m_lobbyScreenActive)
                showSystemLine(gameText("ORV:WatchNoMap"));
            stopWatching(true);
            return;
        }
        if (game == nullptr || !game->startLivePlayback(watchedGamePath(game))) {
            if (m_lobbyScreenActive)
                showSystemLine(gameText("ORV:WatchLostBeforeStart"));
            stopWatching(true);
            return;
        }
        watch.playbackStarted = true;
        // Cleared only after the playback has started, so the failure messages above can still
        // appear on the lobby screen.
        m_lobbyScreenActive = false;
        logFormat(LogCategory::Net, LogLevel::Info, "lobby: the watched game plays from frame bound %u",
                  watch.receiver.frameBound);
    }
    if (game != nullptr && game->isLivePlaybackRunning()) {
        // Passed on every pass: how far the playback may run, and whether that bound is the final
        // one.
        game->setLiveProgress(watch.receiver.frameBound, complete);
        return;
    }
    // Reached when the playback has ended or no match object is left. The host is told only while
    // the link to it still stands.
    stopWatching(watch.hostId != 0);
}

// Reads the setup text out of the watched replay and looks its map up in the refreshed cache. A
// missing match object, an unreadable setup and an absent cache count as no map, and the caller
// then ends the watch.
bool GameLobby::watchedMapAvailable()
{
    LobbyMatchStart* game = lobbyMatchStart();
    std::string text;
    if (game == nullptr || !game->replaySetupText(watchedGamePath(game), text))
        return false;
    LANGameInfo setup;
    if (!parseGameInfoText(&setup, text.c_str()) || TheMapCache == nullptr)
        return false;
    TheMapCache->refresh();
    return TheMapCache->entryForPath(setup.getMap().str()) != nullptr;
}

void GameLobby::stopWatching(bool tell)
{
    if (!m_watching)
        return;
    // Needs the host id, so it comes before the state is reset. The file is likewise closed first,
    // as the reset drops its pointer.
    leaveFeedHost(m_watch.hostId, tell);
    if (m_watch.file != nullptr)
        std::fclose(m_watch.file);
    m_watch = WatchState{};
    m_watching = false;
    m_sessionId = 0;
    logFormat(LogCategory::Net, LogLevel::Info, "lobby: the watch ended");
}
