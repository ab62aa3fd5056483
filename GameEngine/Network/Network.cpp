/*
 * Runs one lockstep match from the local peer's side. Local network messages are pulled out of the
 * host's command list and sent stamped with an execution frame some frames ahead; update() later
 * releases a frame once its commands are ready and the clock allows, and puts them back into that
 * list or acts on them here. The state goes from Idle to Running when the logic reaches frame 1,
 * then over Leaving and Left to Closed, with quitGame() jumping straight to Closed; Streaming
 * takes its frames from a stream source instead. init() has to come before the set-up calls, since
 * most methods do nothing or return a default while there is no connection manager.
 */
#include "GameEngine/Network/Network.h"

#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Network/ConnectionManager.h"
#include "GameEngine/Network/FrameMetrics.h"
#include "GameEngine/Network/LockstepEvents.h"
#include "GameEngine/Network/LockstepHost.h"
#include "GameEngine/Network/NetCommandList.h"
#include "GameEngine/Network/NetCommandMsg.h"
#include "GameEngine/Network/ReturnFeed.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Both markers are themselves outside the range. The same test picks the messages to send in
// processLocalMessages() and the received ones handOverFrame() lets into the game.
bool isNetworkMessageType(int32_t type)
{
    return type > MSG_BEGIN_NETWORK_MESSAGES && type < MSG_END_NETWORK_MESSAGES;
}
} // namespace

std::unique_ptr<Network> makeNetwork(LockstepHost& host)
{
    return std::make_unique<Network>(host);
}

Network::Network(LockstepHost& host) : m_host(host) {}

Network::~Network()
{
    teardown();
}

// Runs from init() as well as the destructor, so it has to cope with an object that never had a
// manager. The summary comes first because its figures are read from the manager and its
// transport.
void Network::teardown()
{
    logMatchSummary();
    if (m_connectionManager) {
        m_connectionManager->destroyGameMessages();
        m_connectionManager.reset();
    }
}

// Starts over for a new match. The events pointer, local address, transport options and return
// window length are not reset, so values set earlier carry over into the new manager or the later
// initTransport().
void Network::init()
{
    teardown();
    m_connectionManager = std::make_unique<ConnectionManager>(m_host, m_events);
    m_connectionManager->init();
    m_connectionManager->setNetwork(this);
    m_connectionManager->setReturnWindowFrames(m_returnWindowFrames);
    m_lastIntakeFrame = 0;
    // Kept to at most half the frame window, even if the minimum run-ahead were larger.
    m_runAhead = std::min(std::max(MIN_RUN_AHEAD, INITIAL_RUN_AHEAD), FRAME_WINDOW / 2);
    m_frameRate = INITIAL_FRAME_RATE;
    // With a run-ahead of 10 both counters start at 9: the first frame that can be given commands,
    // and the first one announced, is 10. setupFromGameInfo() deals with frames 1 to 9.
    m_executionFrame = uint32_t(m_runAhead - 1);
    m_lastAnnouncedFrame = uint32_t(m_runAhead - 1);
    m_frameReady = false;
    m_state = Idle;
    m_matchStarted = false;
    m_lowestRunAhead = m_highestRunAhead = m_loggedRunAhead = m_runAhead;
    m_runAheadLogged = false;
    m_clockFrequency = Os::Clock::performanceFrequency();
    m_nextFrameTime = 0;
    m_sawCRCMismatch = false;
    m_removeVotes = {};
    m_streamSource = nullptr;
    m_streamStartFrame = 0;
    m_snapshotApplied = false;
    m_streamSlotMask = 0;
    m_streamDepartureMask = 0;
    m_returnFrames = {};
    m_returnSnapshots = {};
    m_snapshotValidMask = 0;
}

// The frame new local commands are stamped with. It never moves back within a match: if the
// run-ahead drops from 14 to 10 at logic frame 101, the result stays 115 until frame 106 gives
// 116. Otherwise a command could be stamped for a frame already announced as complete.
uint32_t Network::getExecutionFrame()
{
    const uint32_t candidate = m_host.logicFrame() + uint32_t(m_runAhead);
    if (m_executionFrame < candidate)
        m_executionFrame = candidate;
    return m_executionFrame;
}

// ---- One update ----------------------------------------------------------------------------------

void Network::runFrameBookkeeping()
{
    const uint32_t current = m_host.logicFrame();
    if (m_state == Idle) {
        if (current != 1)
            return;
        m_state = Running;
        m_matchStarted = true;
        if (m_connectionManager)
            m_connectionManager->getFrameCommandList(0); // frame 0's commands are never executed
    }
    // At most one intake per logic frame, however often update() is called while that frame waits
    // to be released.
    if (m_state != Running || int32_t(current) == m_lastIntakeFrame)
        return;
    const uint32_t execution = getExecutionFrame();
    // Announces the frames that can get no more local commands, so the execution frame itself is
    // left out. If the run-ahead grows from 10 to 14 after frame 100, where 109 was the last
    // announced, frame 101 has execution frame 115 and announces 110 to 114 in one go; a skipped
    // frame would leave the others waiting. After a drop the loop does nothing until the execution
    // frame rises again.
    for (uint32_t f = m_lastAnnouncedFrame + 1; f < execution; ++f) {
        if (m_connectionManager)
            m_connectionManager->sendFrameInfo(f);
        m_lastAnnouncedFrame = f;
    }
    m_lastIntakeFrame = int32_t(current);
}

// Commands sent earlier in this pass may carry frame b, so the leave goes one frame later. At
// logic frame 100 with run-ahead 10 the leave is for 111, and 110 and 111 are announced here
// because the bookkeeping stops once the state is no longer Running. The leave is sent before its
// own frame is announced.
void Network::beginLeaving()
{
    const uint32_t b = getExecutionFrame();
    if (m_connectionManager) {
        m_connectionManager->sendLocalLeave(b + 1);
        m_connectionManager->sendFrameInfo(b);
        m_connectionManager->sendFrameInfo(b + 1);
    }
    m_lastAnnouncedFrame = b;
    m_state = Leaving;
}

void Network::processLocalMessages()
{
    // The bookkeeping runs once per pass whether or not the client put a message of its own into the
    // list: a peer without a client (a headless one) must still announce its frames.
    runFrameBookkeeping();
    CommandList* list = m_host.commandList();
    if (list == nullptr)
        return;
    // The successor is fetched first because the message may be deleted. Network messages are
    // removed in every state but sent only while Running, so none takes effect locally without its
    // round through the lockstep. handOverFrame() appends released commands to this same list, so
    // the host must have consumed them before the next update(), or they would be sent again.
    for (GameMessage* message = list->getFirstMessage(); message != nullptr;) {
        GameMessage* next = message->next();
        if (isNetworkMessageType(message->getType())) {
            if (m_state == Running && m_connectionManager)
                m_connectionManager->sendGameCommand(new NetGameCommandMsg(*message), getExecutionFrame());
            delete message; // unlinks it from the list
        } else if (message->getType() == MSG_CLEAR_GAME_DATA && m_state == Running) {
            // The message itself stays in the list. Network messages behind it are deleted unsent,
            // as the state is now Leaving.
            beginLeaving();
        }
        message = next;
    }
}

void Network::liteUpdate()
{
    if (m_connectionManager)
        m_connectionManager->update(m_state != Idle && m_state != Streaming);
}

// Call this only when the frame could otherwise run: a true result normally uses up the time slot
// by moving m_nextFrameTime on.
bool Network::frameClockAllows()
{
    const uint32_t current = m_host.logicFrame();
    if (m_connectionManager && m_connectionManager->getSpectatorMask() != 0) {
        const int local = m_connectionManager->getLocalSlot();
        const bool localSpectator = local >= 0 && (m_connectionManager->getSpectatorMask() & (1u << local)) != 0;
        // Asks for commands well past the run-ahead: at frame 100 with run-ahead 10, readiness is
        // tested for frame 115. Returning here leaves m_nextFrameTime untouched.
        if (localSpectator && m_connectionManager->allCommandsReady(current + uint32_t(m_runAhead) + 5, true))
            return true; // a spectator far behind the players catches up unpaced
    }
    const int64_t now = m_host.clock().performanceCounter();
    const int32_t cushion = m_connectionManager ? m_connectionManager->metrics().getMinimumCushion() : -1;
    const int32_t slack = m_connectionManager ? m_host.networkSettings().runAheadSlack : 0;
    const int64_t ticks = frameTicks(m_clockFrequency, m_frameRate, m_runAhead, slack, cushion);
    if (now < m_nextFrameTime)
        return false;
    m_nextFrameTime = advanceFrameTime(m_nextFrameTime, now, ticks);
    return true;
}

// Needs a connection manager; update() checks for one. Commands other than game commands are
// carried out here, at their execution frame, so that peers change run-ahead or drop a player on
// the same logic frame. A game command with a type outside the network range is dropped.
void Network::handOverFrame(uint32_t frame)
{
    const std::unique_ptr<NetCommandList> commands = m_connectionManager->getFrameCommandList(frame);
    CommandList* list = m_host.commandList();
    for (NetCommandRef* ref = commands->getFirstMessage(); ref != nullptr; ref = ref->getNext()) {
        const NetCommandMsg& command = *ref->getCommand();
        if (command.getCommandType() == NET_COMMAND_GAME) {
            const auto& game = static_cast<const NetGameCommandMsg&>(command);
            if (isNetworkMessageType(game.getMessageType()) && list != nullptr)
                list->pushBack(game.toGameMessage());
        } else {
            processFrameCommand(command);
        }
    }
}

// One pass: take in local messages, service the connections, then try to release the current logic
// frame. Each early return leaves m_frameReady false, so the same frame is tried again on the next
// call.
void Network::update()
{
    m_frameReady = false;
    processLocalMessages();
    if (m_state == Running && m_connectionManager) {
        m_connectionManager->updateRunAhead(m_runAhead, m_frameRate, getExecutionFrame());
        m_connectionManager->expireReturnWindows(m_host.logicFrame(), getExecutionFrame() + 1);
    }
    liteUpdate();
    // The local leave has been executed, but the connections stay up until the queues are empty,
    // so that what is still queued can go out before disconnectAll().
    if (m_state == Left && m_connectionManager && m_connectionManager->areAllQueuesEmpty()) {
        logMatchSummary();
        m_connectionManager->disconnectAll();
        if (MessageStream* stream = m_host.messageStream())
            stream->newMessage(MSG_CLEAR_GAME_DATA);
        m_state = Closed;
    }
    const uint32_t current = m_host.logicFrame();
    // Idle and Closed do not wait for commands and are paced by the clock alone. Idle depends on
    // this: the logic has to get from frame 0 to frame 1 before the match can start.
    if (m_state != Idle && m_state != Closed) {
        if (!m_connectionManager)
            return;
        const bool ready =
            m_state == Streaming ? isStreamFrameReady(current) : m_connectionManager->allCommandsReady(current, false);
        if (!ready)
            return;
        m_connectionManager->updateDisconnectManager();
    }
    // Tested after readiness, since asking the clock first would spend a time slot on a frame that
    // cannot run yet. A stream buffer that is ahead skips the clock altogether.
    if (!isStreamBufferAhead() && !frameClockAllows())
        return;
    if (m_state == Streaming) {
        CommandList* list = m_host.commandList();
        if (m_streamSource != nullptr && list != nullptr && m_connectionManager)
            m_streamSource->appendFrames(current, *list, *m_connectionManager);
        noteStreamProgress(current);
    } else if (m_state != Idle && m_connectionManager) {
        // Departures collected so far are applied as a frame is released, before its commands are
        // carried out.
        m_streamSlotMask &= uint8_t(~m_streamDepartureMask);
        m_streamDepartureMask = 0;
        handOverFrame(current);
        takeReturnSnapshots(current);
    }
    m_frameReady = true;
}

// ---- Engine log ----------------------------------------------------------------------------------

void Network::noteRunAhead()
{
    // The extremes are updated before the early return, so the match summary also covers changes
    // that were not logged.
    m_lowestRunAhead = std::min(m_lowestRunAhead, m_runAhead);
    m_highestRunAhead = std::max(m_highestRunAhead, m_runAhead);
    const uint32_t now = m_host.clock().multimediaTimeMs();
    // Compares with the last logged value, not the previous one, so a slow drift still shows:
    // after 10 was logged, 11 and 12 stay silent and 13 is logged. The interval counts only once a
    // line has been written, because m_runAheadLogTime has no meaning before that.
    if (std::abs(m_runAhead - m_loggedRunAhead) <= 2 ||
        (m_runAheadLogged && Os::elapsedMilliseconds(now, m_runAheadLogTime) < RUN_AHEAD_LOG_INTERVAL_MS))
        return;
    logFormat(LogCategory::Net, LogLevel::Info, "Network: run-ahead %d frames (was %d) at %d frames a second, frame %u",
              m_runAhead, m_loggedRunAhead, m_frameRate, m_host.logicFrame());
    m_loggedRunAhead = m_runAhead;
    m_runAheadLogged = true;
    m_runAheadLogTime = now;
}

// Reached from teardown(), update() and quitGame(); clearing m_matchStarted keeps it to one line
// per match, and a match that never got to frame 1 has none.
void Network::logMatchSummary()
{
    if (!m_connectionManager || !m_matchStarted)
        return;
    m_matchStarted = false;
    const Transport* transport = m_connectionManager->getTransport();
    const RefusalCounts refused = transport != nullptr ? transport->refusals() : RefusalCounts{};
    const auto count = [](uint64_t value) { return static_cast<unsigned long long>(value); };
    logFormat(
        LogCategory::Net, LogLevel::Info,
        "Network: match ended at frame %u: %llu datagrams in, %llu out; refused %llu malformed, %llu forged, %llu replayed, "
        "%llu rate-limited; run-ahead %d to %d frames; worst round trip %.0f ms",
        m_host.logicFrame(), count(transport != nullptr ? transport->receivedTotal() : 0),
        count(transport != nullptr ? transport->sentTotal() : 0), count(refused[0]), count(refused[1]),
        count(refused[2]), count(refused[3]), m_lowestRunAhead, m_highestRunAhead,
        double(m_connectionManager->metrics().getWorstRoundTrip()) * 1000.0);
}

// ---- Released commands ---------------------------------------------------------------------------

void Network::processFrameCommand(const NetCommandMsg& command)
{
    if (!m_connectionManager)
        return;
    switch (command.getCommandType()) {
    case NET_COMMAND_PLAYER_LEAVE: {
        const int slot = static_cast<const NetPlayerLeaveCommandMsg&>(command).getLeavingSlot();
        const bool local = slot == m_connectionManager->getLocalSlot();
        // Makes a repeated leave harmless: the local one counts until the state is Left or Closed,
        // another player's only while he is still connected.
        if ((local && m_state != Left && m_state != Closed) ||
            (!local && m_connectionManager->isPlayerConnected(slot))) {
            if (m_connectionManager->processPlayerLeave(slot) == ConnectionManager::REMOVED_LOCAL)
                m_state = Left;
            // A player who left is out of the match on every peer that stays, at the frame of his
            // leave, whether or not his own surrender reached us: otherwise the others play on
            // against a side nobody commands and nobody can win. An ally still takes his assets.
            if (!local)
                postSelfDestruct(slot, true);
        }
        break;
    }
    case NET_COMMAND_RUN_AHEAD: {
        const auto& decision = static_cast<const NetRunAheadCommandMsg&>(command);
        m_runAhead = decision.getRunAhead();
        m_frameRate = decision.getFrameRate();
        m_connectionManager->setFrameGrouping(frameGroupingInterval(m_runAhead, m_frameRate));
        noteRunAhead();
        break;
    }
    case NET_COMMAND_DESTROY_PLAYER: {
        const uint32_t slot = static_cast<const NetDestroyPlayerCommandMsg&>(command).getTargetSlot();
        // The slot is unsigned, so this one test also stops values that would turn negative in the
        // casts below. A player who is still connected is not destroyed.
        if (slot > 7 || m_connectionManager->isPlayerConnected(int(slot)))
            break;
        if (m_connectionManager->hasReturnWindow(int(slot))) {
            m_connectionManager->closeReturnWindow(int(slot));
            m_connectionManager->events().returnClosed(int(slot));
        }
        postSelfDestruct(int(slot), false);
        break;
    }
    case NET_COMMAND_REMOVE_PLAYER_VOTE:
        processRemoveVote(static_cast<const NetRemovePlayerVoteCommandMsg&>(command));
        break;
    case NET_COMMAND_PLAYER_RETURN:
        // Returns are run by the host (slot 0), which admits the returning player in the lobby.
        if (command.getPlayerSlot() == 0)
            processPlayerReturn(static_cast<const NetPlayerReturnCommandMsg&>(command));
        break;
    default: break;
    }
}

// Goes straight into the local command list rather than over the network, because each peer posts
// it for itself when it executes the frame. Slot 3 is looked up as side "player3", whose player
// index need not be 3; with no such side nothing is posted.
void Network::postSelfDestruct(int slot, bool flag)
{
    AsciiString side;
    side.format("player%d", slot);
    const int32_t index = playerIndexBySide(side.str());
    CommandList* list = m_host.commandList();
    if (index < 0 || list == nullptr)
        return;
    auto* message = new GameMessage(MSG_SELF_DESTRUCT, index);
    message->pushBoolean(flag);
    list->pushBack(message);
}

// Leaves at once, without the agreed leave frame and the wait for empty queues that beginLeaving()
// leads to. The self-destruct is queued ahead of the message that clears the game.
void Network::quitGame()
{
    logMatchSummary();
    if (m_connectionManager)
        m_connectionManager->disconnectLocalPlayer();
    if (MessageStream* stream = m_host.messageStream()) {
        stream->newMessage(MSG_SELF_DESTRUCT)->pushBoolean(true);
        stream->newMessage(MSG_CLEAR_GAME_DATA);
    }
    m_state = Closed;
}

void Network::setSawCRCMismatch()
{
    m_sawCRCMismatch = true;
    m_host.reportCRCMismatch();
}

// ---- Set-up and forwarding -----------------------------------------------------------------------

void Network::setLocalAddress(uint32_t address, uint16_t port)
{
    m_localAddress = address;
    if (m_connectionManager)
        m_connectionManager->setLocalPort(port);
}

// Takes ownership: without a connection manager the transport is deleted on return.
void Network::attachTransport(Transport* transport)
{
    std::unique_ptr<Transport> owned(transport);
    if (m_connectionManager)
        m_connectionManager->attachTransport(std::move(owned));
}

void Network::initTransport()
{
    if (m_connectionManager)
        m_connectionManager->openTransport(m_localAddress, m_transportOptions);
}

void Network::setLockstepEvents(LockstepEvents* events)
{
    m_events = events;
    if (m_connectionManager)
        m_connectionManager->setEvents(events);
}

void Network::setupFromGameInfo(GameInfo* setup)
{
    if (setup == nullptr || !m_connectionManager)
        return;
    m_connectionManager->setupFromGameInfo();
    m_connectionManager->destroyGameMessages();
    // No peer announces the frames before the first execution frame, so they are set up here or
    // the match would wait for them. With run-ahead 10 the call is for 1 and 9, and the
    // bookkeeping goes on from 10. It follows destroyGameMessages() so that the clearing does not
    // come after it.
    m_connectionManager->zeroFrames(1, uint32_t(m_runAhead - 1));
}

int32_t Network::getPacketArrivalCushion()
{
    return m_connectionManager ? int32_t(m_connectionManager->takeMinimumCushion()) : -1;
}

// Chat is stamped with an execution frame like a game command, but is not limited to the Running
// state; only Streaming keeps it back.
void Network::sendChat(const UnicodeString& text, uint8_t recipientMask)
{
    if (m_connectionManager && m_state != Streaming)
        m_connectionManager->sendChat(text, recipientMask, getExecutionFrame());
}

void Network::sendDisconnectChat(const UnicodeString& text)
{
    if (m_connectionManager)
        m_connectionManager->sendDisconnectChat(text);
}

void Network::sendFile(const AsciiString& path, uint8_t recipientMask, uint16_t fileId)
{
    if (m_connectionManager)
        m_connectionManager->sendFile(path, recipientMask, fileId);
}

uint16_t Network::sendFileAnnounce(const AsciiString& path, uint8_t recipientMask)
{
    return m_connectionManager ? m_connectionManager->sendFileAnnounce(path, recipientMask) : 0;
}

int32_t Network::getFileTransferProgress(int32_t slot, const AsciiString& path)
{
    return m_connectionManager ? m_connectionManager->getFileProgress(slot, path) : 0;
}

bool Network::areAllQueuesEmpty() const
{
    return !m_connectionManager || m_connectionManager->areAllQueuesEmpty();
}

bool Network::isPacketRouter() const
{
    return m_connectionManager && m_connectionManager->isPacketRouter();
}

// Without a manager the result is 8, which matches none of the slots 0 to 7.
int32_t Network::getPacketRouterSlot() const
{
    return m_connectionManager ? m_connectionManager->getPacketRouterSlot() : 8;
}

// Shared by the six getters below, which pass the Transport method to call; gives 0 while there is
// no manager or no transport.
float Network::trafficStatistic(double (Transport::*statistic)() const) const
{
    const Transport* transport = m_connectionManager ? m_connectionManager->getTransport() : nullptr;
    return transport != nullptr ? float((transport->*statistic)()) : 0.0f;
}

float Network::getIncomingBytesPerSecond() const
{
    return trafficStatistic(&Transport::getIncomingBytesPerSecond);
}
float Network::getIncomingPacketsPerSecond() const
{
    return trafficStatistic(&Transport::getIncomingPacketsPerSecond);
}
float Network::getOutgoingBytesPerSecond() const
{
    return trafficStatistic(&Transport::getOutgoingBytesPerSecond);
}
float Network::getOutgoingPacketsPerSecond() const
{
    return trafficStatistic(&Transport::getOutgoingPacketsPerSecond);
}
float Network::getRejectedBytesPerSecond() const
{
    return trafficStatistic(&Transport::getRejectedBytesPerSecond);
}
float Network::getRejectedPacketsPerSecond() const
{
    return trafficStatistic(&Transport::getRejectedPacketsPerSecond);
}

void Network::updateLoadProgress(int32_t percent)
{
    // Clamped before the cast because a uint8_t would wrap: 300 is sent as 255, not 44, and -5 as
    // 0.
    if (m_connectionManager && m_state != Streaming)
        m_connectionManager->sendLoadProgress(uint8_t(std::clamp(percent, 0, 255)));
}

void Network::loadProgressComplete()
{
    if (m_connectionManager && m_state != Streaming)
        m_connectionManager->sendLoadComplete();
}

void Network::sendTimeOutGameStart()
{
    if (m_connectionManager && m_state != Streaming)
        m_connectionManager->sendTimeOutGameStart();
}

int32_t Network::getLocalPlayerSlot() const
{
    return m_connectionManager ? m_connectionManager->getLocalSlot() : 49;
}

UnicodeString Network::getPlayerName(int32_t slot) const
{
    if (!m_connectionManager)
        return UnicodeString();
    // The local name is given out only while Running, so it is already empty during Leaving, when
    // isPlayerConnected() still reports the local player as connected.
    if (slot == m_connectionManager->getLocalSlot() && m_state != Running)
        return UnicodeString();
    return m_connectionManager->getPlayerName(slot);
}

int32_t Network::getNumPlayers() const
{
    return m_connectionManager ? m_connectionManager->getNumPlayers() : -1;
}

int32_t Network::getAverageFPS() const
{
    return m_connectionManager ? m_connectionManager->metrics().getAverageFPS() : 0;
}

int32_t Network::getSlotAverageFPS(int32_t slot) const
{
    return m_connectionManager ? m_connectionManager->getSlotAverageFPS(slot) : -1;
}

bool Network::isPlayerConnected(int32_t slot) const
{
    if (!m_connectionManager)
        return false;
    // The local player is judged by the match state instead of the manager: he counts as connected
    // until his leave has been executed, and not yet while Idle.
    if (slot == m_connectionManager->getLocalSlot())
        return m_state == Running || m_state == Leaving;
    return m_connectionManager->isPlayerConnected(slot);
}

void Network::notifyOthersOfCurrentFrame()
{
    if (m_connectionManager)
        m_connectionManager->sendDisconnectFrame(m_host.logicFrame());
}

void Network::notifyOthersOfNewFrame(uint32_t frame)
{
    if (m_connectionManager)
        m_connectionManager->sendDisconnectScreenOff(frame);
}
