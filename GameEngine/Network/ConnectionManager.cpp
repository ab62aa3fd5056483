/*
 * Carries one peer's side of a lockstep match: it turns local actions into commands for the other
 * slots and turns arriving packets back into per-slot frame records the simulation can run.
 * Outgoing commands go through one peer acting as router, or straight to each recipient. Incoming
 * ones are checked for sender, acknowledged, deduplicated, processed and then stored or relayed.
 * Two lists track what is unfinished: commands handed to the router and commands relayed for
 * others. init comes first, then a transport, then setupFromGameInfo; after that update drives
 * everything, and removals keep the router order, stores and connections in step.
 */
#include "GameEngine/Network/ConnectionManager.h"

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/NetworkInterface.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Network/DisconnectManager.h"
#include "GameEngine/Network/KeyDerivation.h"
#include "GameEngine/Network/LockstepEvents.h"
#include "GameEngine/Network/LockstepHost.h"
#include "GameEngine/Network/NetCommandWrapperList.h"
#include "GameEngine/Network/NetPacket.h"
#include "GameEngine/Network/Transport.h"
#include "Platform/Os/NativeFiles.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include <string>

// A null events pointer selects the shared instance here and in setEvents, so m_events can be used
// without a check. The command lists and the disconnect manager do not exist until init has run.
ConnectionManager::ConnectionManager(LockstepHost& host, LockstepEvents* events)
    : m_host(host), m_events(events != nullptr ? events : &getLockstepEvents()), m_metrics(host)
{
    // -1 marks an unused place in the router order; used places stay packed at the front.
    m_packetRouterOrder.fill(-1);
}

ConnectionManager::~ConnectionManager()
{
    // The events object is called during destruction, so it has to outlive the manager.
    m_events->shutdown();
}

// Puts the manager back to the state before a match. The transport stays attached, and the
// spectator mask is cleared by setupFromGameInfo instead.
void ConnectionManager::init()
{
    for (auto& connection : m_connections)
        connection.reset();
    for (auto& store : m_frameStores)
        store.reset();
    // The lists are created once and then only emptied. Sending and acknowledging use them without
    // a null check, so init has to come before either.
    if (!m_pendingCommands)
        m_pendingCommands = std::make_unique<NetCommandList>();
    if (!m_relayedCommands)
        m_relayedCommands = std::make_unique<NetCommandList>();
    m_pendingCommands->reset();
    m_relayedCommands->reset();
    if (!m_wrappers)
        m_wrappers = std::make_unique<NetCommandWrapperList>();
    m_wrappers->reset();
    m_announcedFiles.clear();
    m_fileRecipients.clear();
    for (auto& progress : m_fileProgress)
        progress.clear();
    m_localSlot = -1;
    m_packetRouterSlot = 0;
    m_packetRouterOrder.fill(-1);
    // UINT32_MAX stands for no cushion measured yet; the first measured one is smaller and
    // replaces it.
    m_minimumCushion = UINT32_MAX;
    m_metrics.reset();
    m_latencyBySlot.fill(0.0f);
    // -1 means no frame rate is known for the slot, and findSlowestPlayer passes over it. A 0 here
    // would make an unheard slot look like the slowest.
    m_fpsBySlot.fill(-1);
    m_runAheadLowering = 0;
    m_runAheadMeasured = false;
    // While this is false, updateRunAhead does not wait for its interval, so the first decision or
    // report goes out on the first call.
    m_decided = false;
    m_lastDecisionTime = 0;
    m_recentCommandIds = {};
    // Zero matches no request, because resendFramesOnce stamps with the logic frame plus one.
    m_resendServedFrame = {};
    m_disconnectManager = std::make_unique<DisconnectManager>(*this, m_host);
    m_returnWindows = {};
    m_leftMask = 0;
    m_streamStartFrame = 0;
}

// Connections hold the transport as a plain pointer, so they are pointed at the new one first.
// Only then does the assignment destroy the previous transport.
void ConnectionManager::attachTransport(std::unique_ptr<Transport> transport)
{
    for (auto& connection : m_connections)
        if (connection)
            connection->setTransport(transport.get());
    m_transport = std::move(transport);
}

// Hands ownership to the caller. The connections lose their pointer first, since the caller may
// destroy the transport at once; until another is attached, update returns without doing anything.
std::unique_ptr<Transport> ConnectionManager::detachTransport()
{
    for (auto& connection : m_connections)
        if (connection)
            connection->setTransport(nullptr);
    return std::move(m_transport);
}

// The new transport is attached only after its port has opened, so on failure whatever was
// attached before stays in use.
bool ConnectionManager::openTransport(uint32_t localIPv4, const TransportOptions& options)
{
    auto transport = std::make_unique<Transport>(m_host.clock());
    if (!transport->open(localIPv4, m_localPort, options)) {
        logFormat(LogCategory::Net, LogLevel::Error, "The match's datagram port %u could not be opened",
                  unsigned(m_localPort));
        return false;
    }
    attachTransport(std::move(transport));
    return true;
}

void ConnectionManager::setEvents(LockstepEvents* events)
{
    m_events = events != nullptr ? events : &getLockstepEvents();
}

// Builds one connection per remote human and one frame store per human, the local player included;
// other slots stay empty. Session keys go straight into the transport and are not passed on by
// attachTransport, so the transport has to be attached before this runs.
void ConnectionManager::setupFromGameInfo()
{
    m_localSlot = -1;
    m_spectatorMask = 0;
    m_spectatorFrame = {};
    // m_localSlot takes this value only if the slot turns out to hold a human; otherwise it stays
    // -1, and the validSlot checks elsewhere skip the local work.
    const int setupLocal = m_host.localSlot();
    std::string withoutKeys;
    int remoteHumans = 0;
    int keyed = 0;
    for (int i = 0; i < SLOTS; ++i) {
        const std::optional<LockstepSetupSlot> record = m_host.setupSlot(i);
        if (!record || !record->human)
            continue;
        bool isLocal = false;
        if (i == setupLocal) {
            m_localSlot = i;
            // The local player gets no connection, so its name and address are kept here for
            // getPlayerName. That missing connection is also what makes sendCommand go direct when
            // this peer is the router.
            m_localUser = std::make_unique<User>(record->name, record->address, record->port);
            isLocal = true;
        } else {
            auto connection = std::make_unique<Connection>(m_host.clock());
            connection->init();
            connection->setTransport(m_transport.get());
            // The connection owns the User from here on.
            connection->setUser(new User(record->name, record->address, record->port));
            m_connections[i] = std::move(connection);
            ++remoteHumans;
            if (record->pairKey) {
                ++keyed;
                if (m_transport)
                    m_transport->addPeerSession(record->address, record->port, record->pairKey->data());
            } else {
                withoutKeys += (withoutKeys.empty() ? "" : ", ") + std::to_string(i);
            }
        }
        // A store exists for the local slot too: this peer's own commands wait in it for their
        // frame like those of the others.
        m_frameStores[i] = std::make_unique<FrameDataManager>(isLocal);
        m_frameStores[i]->reset();
        if (record->observer)
            m_spectatorMask |= slotBit(i);
    }
    // Plain traffic is allowed only when no remote human has a key. With two of three remotes
    // keyed, the third is merely logged and plain traffic is not switched on for its sake.
    if (remoteHumans > 0 && keyed == 0) {
        logFormat(LogCategory::Net, LogLevel::Info, "No session keys for any peer: this match runs unsealed");
        if (m_transport)
            m_transport->setPlainAllowed(true);
    } else if (!withoutKeys.empty()) {
        logFormat(LogCategory::Net, LogLevel::Error,
                  "No session keys for the slots %s: they cannot talk with this peer", withoutKeys.c_str());
    }
    m_packetRouterOrder.fill(-1);
    int next = 0;
    // Players come first in slot order, spectators after them, so a spectator routes only when no
    // player is left. With humans in slots 0, 2 and 3 and slot 2 observing, the order is 0, 3, 2,
    // then -1, and slot 0 routes.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < SLOTS; ++i)
            if (m_frameStores[i] && ((m_spectatorMask & slotBit(i)) != 0) == (pass == 1))
                m_packetRouterOrder[next++] = i;
    if (next > 0)
        m_packetRouterSlot = m_packetRouterOrder[0];
}

// One network step: receive, handle what came in, queue keep-alives, let each connection send,
// then flush. Without `full`, traffic still moves, but the disconnect manager and the check for
// lagging spectators are left out.
void ConnectionManager::update(bool full)
{
    if (!m_transport || m_localPort == 0)
        return;
    m_transport->receive();
    if (full) {
        if (m_disconnectManager)
            m_disconnectManager->update();
        checkSpectators();
    }
    // Intake comes before the send pass below, so acknowledgements and relayed commands it queues
    // can leave in this same update.
    readIncoming();

    const uint32_t now = m_host.clock().multimediaTimeMs();
    // Runs after the intake, so chunks that arrived just now have reached their record before its
    // age is judged.
    if (m_wrappers)
        m_wrappers->dropStale(now);
    // 0 means no cycle has started. Within a cycle, slot n is served once n spacings have passed,
    // which spreads the keep-alives instead of sending them all at once.
    if (m_keepAliveCycleStart == 0) {
        m_keepAliveCycleStart = now;
    } else {
        // The unsigned difference stays right when the millisecond timer wraps.
        const uint32_t elapsed = uint32_t(now - uint32_t(m_keepAliveCycleStart)) / KEEP_ALIVE_SPACING_MS;
        // A loop, not a single test, so a long pause is made up for: with the next slot at 1 and 3
        // spacings elapsed, slots 1, 2 and 3 are served in this update. Slots without a connection
        // are just counted past.
        while (uint32_t(m_keepAliveSlot) <= elapsed && m_keepAliveSlot < SLOTS) {
            if (m_connections[m_keepAliveSlot])
                sendNew(new NetKeepAliveCommandMsg(), slotBit(m_keepAliveSlot), true);
            ++m_keepAliveSlot;
        }
        if (m_keepAliveSlot >= SLOTS) {
            m_keepAliveSlot = 0;
            m_keepAliveCycleStart = now;
        }
    }

    const uint32_t frame = m_host.logicFrame();
    for (int i = 0; i < SLOTS; ++i) {
        if (m_connections[i]) {
            m_connections[i]->update();
            // A player who left keeps a quitting connection until its last commands are
            // acknowledged or the connection drops its queue; only then is it destroyed.
            if (m_connections[i]->isQuitting() && m_connections[i]->isQueueEmpty())
                m_connections[i].reset();
        }
        // processPlayerLeave sets the quit frame to the leave frame plus FRAMES_TO_KEEP + 1. Until
        // then the leaver's last frames stay readable, for example to answer a resend request.
        if (m_frameStores[i] && m_frameStores[i]->getIsQuitting() && m_frameStores[i]->getQuitFrame() == frame)
            m_frameStores[i].reset();
    }
    // Comes after all connections have handed over their packets, so nothing from this step waits
    // for the next one.
    m_transport->flush();
    m_transport->rebindIfNeeded();
}

// ---- Sending -------------------------------------------------------------------------------------

void ConnectionManager::sendNew(NetCommandMsg* command, uint8_t mask, bool direct)
{
    // Takes over the caller's reference: the command is stamped, queued and released here. A
    // caller that needs it afterwards has to retain it first, as sendAndHandleLocally does.
    command->setPlayerSlot(uint32_t(m_localSlot));
    // The id is what an acknowledgement names and what repeats are recognised by; a command
    // without one is sent once and not tracked.
    if (command->needsCommandId())
        command->setCommandId(nextCommandId());
    if (direct)
        sendCommandDirect(command, mask);
    else
        sendCommand(command, mask);
    command->release();
}

// The mask 0xFF includes the local slot, so the command also enters this peer's own store and runs
// here in the same frame as everywhere else.
void ConnectionManager::sendGameCommand(NetGameCommandMsg* command, uint32_t frame)
{
    command->setExecutionFrame(frame);
    sendNew(command, 0xFF, false);
}

void ConnectionManager::sendLocalLeave(uint32_t frame)
{
    auto* command = new NetPlayerLeaveCommandMsg();
    // Receivers reject a leave whose leaving slot differs from its issuer, so a peer can announce
    // only its own departure.
    command->setLeavingSlot(uint8_t(m_localSlot));
    command->setExecutionFrame(frame);
    sendNew(command, 0xFF, false);
}

void ConnectionManager::sendFrameInfo(uint32_t frame)
{
    // Tells the others how many commands this peer issued for the frame, which they record as the
    // expected count. It belongs after the frame's last command. A frame without commands is
    // announced as well, with count 0, so that the others need not wait for it.
    FrameDataManager* store = getFrameStore(m_localSlot);
    if (store == nullptr || store->getIsQuitting())
        return;
    auto* command = new NetFrameCommandMsg();
    command->setExecutionFrame(frame);
    command->setCommandCount(uint16_t(store->getCommandCount(frame)));
    m_metrics.addFrameSent();
    // The local slot is left out because its store counts its own commands itself.
    sendNew(command, allButLocal(), false);
}

void ConnectionManager::requestFrameResend(int slot, uint32_t frame)
{
    // Asks the slot that owes the frame or, if that slot is gone, the first other connected one.
    // With slot 3 gone, this peer in slot 0, and slots 1 and 2 connected, slot 1 is asked. With
    // nobody left, nothing is sent.
    int target = slot;
    if (!isLive(target)) {
        target = -1;
        for (int i = 0; i < SLOTS && target < 0; ++i)
            if (i != m_localSlot && isPlayerConnected(i))
                target = i;
    }
    if (target < 0)
        return;
    auto* command = new NetFrameResendRequestCommandMsg();
    command->setResendFrame(frame);
    sendNew(command, slotBit(target), true);
}

// Chat goes to each of the other slots whatever the recipient mask says. The mask travels inside
// the command and is handed to the events with the line, so the choice of who sees it falls at the
// receiver.
void ConnectionManager::sendChat(const UnicodeString& text, uint8_t recipientMask, uint32_t frame)
{
    auto* command = new NetChatCommandMsg();
    command->setChatText(text);
    command->setRecipientMask(recipientMask);
    command->setExecutionFrame(frame);
    command->setPlayerSlot(uint32_t(m_localSlot));
    command->setCommandId(nextCommandId());
    sendCommand(command, allButLocal());
    // Shows the line locally, because allButLocal keeps the command from coming back. The command
    // is still held here, which is why this method stamps and releases it itself rather than
    // through sendNew.
    processChat(*command);
    command->release();
}

void ConnectionManager::sendDisconnectChat(const UnicodeString& text)
{
    auto* command = new NetDisconnectChatCommandMsg();
    command->setChatText(text);
    // sendNew gives up one reference; this extra one keeps the command alive for the local display
    // below.
    command->retain();
    // Sent direct, so the line does not depend on the packet router being reachable.
    sendNew(command, allButLocal(), true);
    processDisconnectChat(*command);
    command->release();
}

void ConnectionManager::sendLoadProgress(uint8_t percent)
{
    // The local slot is not among the recipients, so its own progress is recorded here.
    if (validSlot(m_localSlot))
        m_host.setLoadProgress(m_localSlot, percent);
    auto* command = new NetProgressCommandMsg();
    command->setPercent(percent);
    sendNew(command, allButLocal(), false);
}

void ConnectionManager::sendLoadComplete()
{
    if (validSlot(m_localSlot))
        m_host.setPlayerLoaded(m_localSlot);
    auto* command = new NetCommandMsg();
    command->setCommandType(NET_COMMAND_LOAD_COMPLETE);
    sendNew(command, allButLocal(), false);
}

void ConnectionManager::sendTimeOutGameStart()
{
    m_host.stopWaitingForLoad();
    auto* command = new NetCommandMsg();
    command->setCommandType(NET_COMMAND_STOP_LOAD_WAIT);
    sendNew(command, allButLocal(), false);
}

void ConnectionManager::sendDisconnectFrame(uint32_t frame)
{
    auto* command = new NetDisconnectFrameCommandMsg();
    command->setDisconnectFrame(frame);
    sendAndHandleLocally(command);
}

void ConnectionManager::sendDisconnectScreenOff(uint32_t frame)
{
    auto* command = new NetDisconnectScreenOffCommandMsg();
    command->setResumeFrame(frame);
    sendAndHandleLocally(command);
}

void ConnectionManager::sendAndHandleLocally(NetCommandMsg* command)
{
    // The extra reference outlives sendNew, which releases one, so the disconnect manager can
    // still read the command.
    command->retain();
    sendNew(command, allButLocal(), true);
    // The local disconnect manager gets the same command as the other peers, so this player's own
    // statement counts in its bookkeeping too. Issuer and id are already set by sendNew at this
    // point.
    if (m_disconnectManager && validSlot(m_localSlot))
        m_disconnectManager->processDisconnectCommand(*command);
    command->release();
}

void ConnectionManager::disconnectLocalPlayer()
{
    // The steps must keep their order: queue the goodbye, force a send pass on each connection,
    // flush the transport, and only then remove the players. Removal destroys the connections
    // together with anything still queued in them.
    auto* command = new NetDisconnectPlayerCommandMsg();
    command->setTargetSlot(uint8_t(m_localSlot));
    sendNew(command, allButLocal(), true);
    // The goodbye goes now even where a packet left within the send interval: the connections go
    // with this call.
    for (auto& connection : m_connections)
        if (connection)
            connection->sendNow();
    if (m_transport)
        m_transport->flush();
    disconnectAll();
}

void ConnectionManager::sendCommand(NetCommandMsg* command, uint8_t mask)
{
    // With a router, a single copy goes out and the relay mask tells the router who else needs it.
    // Without a connection to one, which includes being the router oneself, each recipient gets
    // its own copy. In slot 1 with router 0, mask 0xFF stores the command locally and sends one
    // copy to slot 0 with mask 0xFD.
    Connection* router = getConnection(m_packetRouterSlot);
    if (command->bypassesRouter() || router == nullptr) {
        sendCommandDirect(command, mask);
        return;
    }
    if (validSlot(m_localSlot) && (mask & slotBit(m_localSlot)) != 0) {
        if (command->isFrameBound() && m_frameStores[m_localSlot])
            m_frameStores[m_localSlot]->addNetCommandMsg(command);
        // Clearing the local bit keeps the router from sending the command back to its issuer.
        mask &= uint8_t(~slotBit(m_localSlot));
    }
    router->sendNetCommandMsg(command, mask);
    // Kept until the acknowledgement says that the recipients have it, not just the router. If the
    // router goes before that, resendPendingCommands sends it again with this same mask.
    if (command->needsCommandId()) {
        if (NetCommandRef* ref = m_pendingCommands->addMessage(command))
            ref->setRelayMask(mask);
    }
}

void ConnectionManager::sendCommandDirect(NetCommandMsg* command, uint8_t mask)
{
    // The direct path stores a frame-bound command in the local store itself, as the routed path
    // does; callers need not care which one was taken.
    if (validSlot(m_localSlot) && (mask & slotBit(m_localSlot)) != 0 && m_frameStores[m_localSlot] &&
        command->isFrameBound())
        m_frameStores[m_localSlot]->addNetCommandMsg(command);
    // Each peer gets a copy whose mask names that peer alone, so it relays nothing further. In
    // slot 0, mask 0x0D queues a copy with mask 0x04 for slot 2 and one with 0x08 for slot 3.
    // Nothing enters the pending list: each connection resends its own copy.
    for (int i = 0; i < SLOTS; ++i)
        if ((mask & slotBit(i)) != 0 && i != m_localSlot && isLive(i))
            m_connections[i]->sendNetCommandMsg(command, slotBit(i));
}

void ConnectionManager::flushConnections()
{
    // An ordinary pass, so a connection still within its send interval may skip it;
    // disconnectLocalPlayer uses sendNow where that must not happen.
    for (auto& connection : m_connections)
        if (connection)
            connection->update();
    if (m_transport)
        m_transport->flush();
}

void ConnectionManager::resendPendingCommands()
{
    // Used after a change of router: the old one may have taken these commands without passing
    // them on. sendCommand looks up the router again, and if this peer has become the router, the
    // commands go straight to their recipients.
    for (NetCommandRef* ref = m_pendingCommands->getFirstMessage(); ref != nullptr; ref = ref->getNext())
        sendCommand(ref->getCommand(), ref->getRelayMask());
}

// ---- Acknowledgements ----------------------------------------------------------------------------

void ConnectionManager::sendAck(const NetCommandRef& ref)
{
    // The answer depends on whether others still need the command through this peer. If so, stage
    // 1 only stops the sender's resends, and stage 2 follows from completeRelayed. Router 0
    // getting mask 0xFD from slot 1 answers stage 1 while slot 2 or 3 is live; with just slots 0
    // and 1 in the match it answers both stages at once.
    const NetCommandMsg& command = *ref.getCommand();
    bool stillRelaying = false;
    for (int i = 0; i < SLOTS; ++i)
        if ((ref.getRelayMask() & slotBit(i)) != 0 && i != m_localSlot && isLive(i))
            stillRelaying = true;
    NetAckCommandMsg* ack = stillRelaying ? static_cast<NetAckCommandMsg*>(new NetAckStage1CommandMsg(command))
                                          : static_cast<NetAckCommandMsg*>(new NetAckBothCommandMsg(command));
    ack->setPlayerSlot(uint32_t(m_localSlot));
    Connection* target = nullptr;
    // The acknowledgement goes to whoever queued the copy that arrived. For a routed command
    // received by an ordinary peer that is the router; for the router itself, or a command that
    // bypasses it, that is the issuer.
    if (!command.bypassesRouter() && !isPacketRouter()) {
        if (validSlot(m_packetRouterSlot))
            target = m_connections[m_packetRouterSlot].get();
    } else {
        target = getConnection(int(command.getPlayerSlot()));
    }
    // Relay mask 0: an acknowledgement concerns its receiver alone and is not passed on.
    if (target != nullptr)
        target->sendNetCommandMsg(ack, 0);
    ack->release();
}

void ConnectionManager::processAck(const NetCommandMsg& ack)
{
    // One acknowledgement can settle up to three things: the copy queued for its sender, the
    // pending entry of a command handed to the router, and one recipient of a relayed command.
    const auto& acked = static_cast<const NetAckCommandMsg&>(ack);
    const int from = int(ack.getPlayerSlot());
    const int type = ack.getCommandType();
    if ((type == NET_COMMAND_ACK_BOTH || type == NET_COMMAND_ACK_STAGE1) && getConnection(from) != nullptr) {
        // `removed` owns the reference and has to stay in scope while `command` is read. The
        // lookup goes by the acknowledged id and issuer, so a late repeat finds nothing and
        // changes nothing here.
        const std::unique_ptr<NetCommandRef> removed = m_connections[from]->processAck(ack);
        const NetCommandMsg* command = removed ? removed->getCommand() : nullptr;
        // The round trip from the first datagram that carried the count to this: resends after a
        // loss are part of the delay the run-ahead must cover.
        if (command != nullptr && command->getCommandType() == NET_COMMAND_FRAME &&
            int(command->getPlayerSlot()) == m_localSlot && removed->getFirstSentTime() >= 0)
            m_metrics.addLatencySample(command->getExecutionFrame(), uint32_t(removed->getFirstSentTime()));
    }
    // Stage 1 says only that the router holds the command. The pending entry must survive it, or
    // the command would be lost if the router left before relaying.
    if (type != NET_COMMAND_ACK_BOTH && type != NET_COMMAND_ACK_STAGE2)
        return;
    if (NetCommandRef* pending =
            m_pendingCommands->findCommandById(acked.getAckedCommandId(), acked.getAckedPlayer())) {
        // The entry is unlinked before it is deleted, so the list does not point at freed memory.
        m_pendingCommands->removeMessage(pending);
        delete pending;
    }
    // Each recipient clears its own bit. A mask of 0x0C becomes 0x08 after slot 2 answers and 0
    // after slot 3, and at 0 the issuer is told.
    if (NetCommandRef* relayed =
            m_relayedCommands->findCommandById(acked.getAckedCommandId(), acked.getAckedPlayer())) {
        if (validSlot(from))
            relayed->setRelayMask(uint8_t(relayed->getRelayMask() & ~slotBit(from)));
        if (relayed->getRelayMask() == 0)
            completeRelayed(relayed);
    }
}

void ConnectionManager::completeRelayed(NetCommandRef* ref)
{
    // Takes over `ref` and destroys it; callers must not touch it afterwards. The deletion comes
    // last because `command` is read through it.
    m_relayedCommands->removeMessage(ref);
    const NetCommandMsg& command = *ref->getCommand();
    auto* stage2 = new NetAckStage2CommandMsg(command);
    stage2->setPlayerSlot(uint32_t(m_localSlot));
    // Stage 2 goes back to the issuer, which then drops the command from its pending list. The
    // mask with 7 keeps the shift within the eight bits of a relay mask.
    sendCommand(stage2, slotBit(int(command.getPlayerSlot()) & 7));
    stage2->release();
    delete ref;
}

void ConnectionManager::forgetRelayTarget(int slot)
{
    // A slot that is gone will not acknowledge anything more. Its bit is cleared in each relayed
    // command, and those that waited for it alone are completed, so their issuers are not left
    // waiting.
    NetCommandRef* ref = m_relayedCommands->getFirstMessage();
    while (ref != nullptr) {
        // Read before completeRelayed can delete the current entry.
        NetCommandRef* next = ref->getNext();
        ref->setRelayMask(uint8_t(ref->getRelayMask() & ~slotBit(slot)));
        if (ref->getRelayMask() == 0)
            completeRelayed(ref);
        ref = next;
    }
}

// ---- Intake --------------------------------------------------------------------------------------

uint32_t ConnectionManager::intakeHorizon() const
{
    // A peer that follows a stream plays the frames before its start frame from the stream: its
    // stores hold only frames from the start on.
    const uint32_t frame = m_host.logicFrame();
    // The later of the current frame and the stream's start frame, plus the window. At frame 100
    // with a stream start of 400, frames up to 400 + FRAME_WINDOW_AHEAD are accepted.
    return (frame > m_streamStartFrame ? frame : m_streamStartFrame) + FRAME_WINDOW_AHEAD;
}

void ConnectionManager::readIncoming()
{
    if (!m_transport)
        return;
    for (std::size_t i = 0; i < Transport::SlotCount; ++i) {
        TransportSlot& slot = m_transport->incomingSlot(i);
        // A length of 0 marks a free slot. It is set back to 0 once the commands have been parsed
        // out, so the packet is not read twice and the slot can be filled again.
        if (slot.payloadLength == 0)
            continue;
        const uint32_t peerId = slot.peerId;
        const std::unique_ptr<NetCommandList> commands = NetPacket(slot).getCommandList();
        slot.payloadLength = 0;
        for (NetCommandRef* ref = commands->getFirstMessage(); ref != nullptr; ref = ref->getNext()) {
            const NetCommandMsg& command = *ref->getCommand();
            // Has to come first: the code below uses the issuer as an array index without another
            // check.
            if (!isValidIncomingCommand(command))
                continue;
            const int issuer = int(command.getPlayerSlot());
            // A router never relays a peer's own commands back, and a plain address can be spoofed.
            if (issuer == m_localSlot)
                continue;
            // A player gone with an open return window speaks again only once admitted back.
            if (isAwaitingReturn(issuer))
                continue;
            const Connection* own = m_connections[issuer].get();
            const Connection* router = getConnection(m_packetRouterSlot);
            // A command counts only if the packet came from its issuer or from the router. One
            // issued by slot 2 but arriving from slot 3 while slot 0 routes is ignored without an
            // answer. On the router itself there is no router connection, so issuers can speak
            // only for themselves.
            const bool fromIssuer =
                own != nullptr && own->getUser() != nullptr && own->getUser()->getAddress() == peerId;
            const bool fromRouter =
                router != nullptr && router->getUser() != nullptr && router->getUser()->getAddress() == peerId;
            if (!fromIssuer && !fromRouter)
                continue;
            intake(*ref);
        }
    }
    // Comes after all packets, so a command whose last chunk arrived in this round is handled at
    // once.
    intakeReassembled();
}

void ConnectionManager::intake(NetCommandRef& ref)
{
    // The order matters here. What cannot be kept yet returns before the acknowledgement, so that
    // the sender tries again. The acknowledgement precedes the duplicate test, so a repeat whose
    // first answer was lost is answered once more but not carried out again.
    const NetCommandMsg& command = *ref.getCommand();
    // A frame the stores cannot hold yet: no answer, so the sender tries again later.
    if (command.isFrameBound() && command.getExecutionFrame() > intakeHorizon())
        return;
    // A chunk that would open a record past the caps goes unanswered and comes again later.
    if (command.getCommandType() == NET_COMMAND_WRAPPER && m_wrappers) {
        const auto& chunk = static_cast<const NetWrapperCommandMsg&>(command);
        const auto stored = m_wrappers->processWrapper(chunk, m_host.clock().multimediaTimeMs());
        if (stored == NetCommandWrapperList::DEFERRED)
            return;
        if (stored == NetCommandWrapperList::STORED)
            reportFileChunk(chunk);
    }
    if (command.needsCommandId())
        sendAck(ref);
    // processCommand returns true when the command is finished here. Otherwise relayCommand stores
    // it and passes it on, which is also how the router forwards single chunks of a large command.
    if (!isDuplicateCommand(command) && !processCommand(ref))
        relayCommand(ref, true);
}

void ConnectionManager::intakeReassembled()
{
    if (!m_wrappers)
        return;
    // These are whole commands rebuilt from chunks, so they skipped the checks in readIncoming and
    // are validated here before their issuer is used as an index.
    const std::unique_ptr<NetCommandList> ready = m_wrappers->getReadyCommands();
    for (NetCommandRef* ref = ready->getFirstMessage(); ref != nullptr; ref = ref->getNext()) {
        NetCommandMsg& command = *ref->getCommand();
        // Its chunks were checked for sender and acknowledged; the whole is checked like any command.
        // A frame-bound command beyond the window cannot come again (its chunks were answered): no
        // correct peer sends one, so it is dropped.
        if (!isValidIncomingCommand(command) || int(command.getPlayerSlot()) == m_localSlot ||
            command.getCommandType() == NET_COMMAND_WRAPPER || isAckType(command.getCommandType()))
            continue;
        if (command.isFrameBound() && command.getExecutionFrame() > intakeHorizon())
            continue;
        // The router relayed the chunks already; it only tracks the recipients' acknowledgements of
        // the whole. Any other receiver got it for itself alone.
        const uint8_t local = validSlot(m_localSlot) ? slotBit(m_localSlot) : 0;
        // On the router, collects the live slots other than this one that still need the command.
        // For mask 0xFD with slots 2 and 3 live and the router in slot 0, targets is 0x0C and the
        // reference keeps 0x0D.
        uint8_t targets = 0;
        if (isPacketRouter() && !command.bypassesRouter())
            for (int i = 0; i < SLOTS; ++i)
                if ((ref->getRelayMask() & slotBit(i)) != 0 && i != m_localSlot && isLive(i))
                    targets |= slotBit(i);
        ref->setRelayMask(uint8_t((ref->getRelayMask() & local) | targets));
        // Sent with the targets still in the mask, so the issuer gets stage 1 while recipients are
        // outstanding.
        sendAck(*ref);
        if (isDuplicateCommand(command) || processCommand(*ref))
            continue;
        // Cut down to the local bit, so relayCommand only stores the command here. With the
        // targets left in, the whole would be queued for slots that already got its chunks.
        ref->setRelayMask(uint8_t(ref->getRelayMask() & local));
        relayCommand(*ref, true);
        // Waits for the recipients to acknowledge the whole; the last answer sends stage 2 to the
        // issuer.
        if (targets != 0)
            if (NetCommandRef* kept = m_relayedCommands->addMessage(&command))
                kept->setRelayMask(targets);
    }
}

bool ConnectionManager::isValidIncomingCommand(const NetCommandMsg& command) const
{
    // Rejects values that later code uses as slot numbers without checking again. A rejected
    // command gets no acknowledgement.
    if (command.getPlayerSlot() >= uint32_t(SLOTS))
        return false;
    switch (command.getCommandType()) {
    case NET_COMMAND_ACK_BOTH:
    case NET_COMMAND_ACK_STAGE1:
    case NET_COMMAND_ACK_STAGE2: return static_cast<const NetAckCommandMsg&>(command).getAckedPlayer() < SLOTS;
    case NET_COMMAND_PLAYER_LEAVE:
        return static_cast<const NetPlayerLeaveCommandMsg&>(command).getLeavingSlot() == command.getPlayerSlot();
    case NET_COMMAND_RUN_AHEAD: {
        const auto& runAhead = static_cast<const NetRunAheadCommandMsg&>(command);
        // Both ends of the run-ahead range are included, and a frame rate of 0 is refused.
        return runAhead.getRunAhead() >= MIN_RUN_AHEAD && runAhead.getRunAhead() <= MAX_RUN_AHEAD &&
               runAhead.getFrameRate() >= 1;
    }
    case NET_COMMAND_DISCONNECT_PLAYER:
        return static_cast<const NetDisconnectPlayerCommandMsg&>(command).getTargetSlot() < SLOTS;
    case NET_COMMAND_DISCONNECT_VOTE:
        return static_cast<const NetDisconnectVoteCommandMsg&>(command).getTargetSlot() < SLOTS;
    case NET_COMMAND_REMOVE_PLAYER_VOTE:
        return static_cast<const NetRemovePlayerVoteCommandMsg&>(command).getTargetSlot() < SLOTS;
    case NET_COMMAND_PLAYER_RETURN:
        return static_cast<const NetPlayerReturnCommandMsg&>(command).getReturnSlot() < SLOTS;
    default: return true;
    }
}

bool ConnectionManager::isDuplicateCommand(const NetCommandMsg& command)
{
    // Calling this records the id, so it may run only once per arrival; a second call for the same
    // command would report a duplicate. Frame-bound commands and chunks are not tracked and give
    // false each time.
    if (!command.needsCommandId() || command.isFrameBound() || command.getCommandType() == NET_COMMAND_WRAPPER)
        return false;
    // Each issuer has its own ring, because the same id from two issuers means two different
    // commands. When the ring is full the oldest id is overwritten, so a repeat is recognised only
    // among the last RECENT_IDS ids.
    RecentIds& recent = m_recentCommandIds[command.getPlayerSlot() % SLOTS];
    for (uint64_t i = 0; i < recent.count; ++i)
        if (recent.ids[i] == command.getCommandId())
            return true;
    recent.ids[recent.head] = command.getCommandId();
    recent.head = (recent.head + 1) % RECENT_IDS;
    if (recent.count < RECENT_IDS)
        ++recent.count;
    return false;
}

bool ConnectionManager::processCommand(NetCommandRef& ref)
{
    // True means nothing more is to be done with the command. False hands it to relayCommand,
    // which stores it for its frame and passes it on to whoever the relay mask still names.
    NetCommandMsg& command = *ref.getCommand();
    const int type = command.getCommandType();
    const int issuer = int(command.getPlayerSlot());
    if (isAckType(type)) {
        processAck(command);
        return false;
    }
    // The issuer has no connection any more, so the player was removed; its command is neither
    // carried out nor relayed.
    if (!m_connections[issuer] && issuer != m_localSlot)
        return true;
    // Nobody waits for a remote spectator's frames, so its leave takes effect on arrival instead
    // of in an execution frame.
    if (type == NET_COMMAND_PLAYER_LEAVE && (m_spectatorMask & slotBit(issuer)) != 0 && issuer != m_localSlot) {
        processSpectatorLeave(ref);
        return true;
    }
    // The simulation has already run this frame, so the command can no longer take part in it.
    if (command.isFrameBound() && command.getExecutionFrame() < m_host.logicFrame())
        return true;
    switch (type) {
    case NET_COMMAND_FRAME: {
        const auto& frame = static_cast<const NetFrameCommandMsg&>(command);
        // Keeps the highest frame the spectator has announced, even if counts arrive out of order.
        // checkSpectators measures its lag from this.
        if ((m_spectatorMask & slotBit(issuer)) != 0 && frame.getExecutionFrame() > m_spectatorFrame[issuer])
            m_spectatorFrame[issuer] = frame.getExecutionFrame();
        if (m_frameStores[issuer])
            m_frameStores[issuer]->setExpectedCount(frame.getExecutionFrame(), frame.getCommandCount());
        // Clears the local bit so that relayCommand does not put the count itself into the store
        // as one of the frame's commands.
        if (validSlot(m_localSlot))
            ref.setRelayMask(uint8_t(ref.getRelayMask() & ~slotBit(m_localSlot)));
        return false;
    }
    case NET_COMMAND_PROGRESS:
    case NET_COMMAND_LOAD_COMPLETE:
    case NET_COMMAND_STOP_LOAD_WAIT:
        if (type == NET_COMMAND_PROGRESS)
            m_host.setLoadProgress(issuer, static_cast<const NetProgressCommandMsg&>(command).getPercent());
        else if (type == NET_COMMAND_LOAD_COMPLETE)
            m_host.setPlayerLoaded(issuer);
        else
            m_host.stopWaitingForLoad();
        // Already handled here; the remaining bits only say who else must get it.
        if (validSlot(m_localSlot))
            ref.setRelayMask(uint8_t(ref.getRelayMask() & ~slotBit(m_localSlot)));
        return false;
    case NET_COMMAND_RUN_AHEAD_METRICS: processRunAheadMetrics(command); return true;
    case NET_COMMAND_KEEP_ALIVE: return true;
    case NET_COMMAND_DISCONNECT_KEEP_ALIVE:
    case NET_COMMAND_DISCONNECT_PLAYER:
    case NET_COMMAND_PACKET_ROUTER_QUERY:
    case NET_COMMAND_PACKET_ROUTER_ACK:
    case NET_COMMAND_DISCONNECT_VOTE:
    case NET_COMMAND_DISCONNECT_FRAME:
    case NET_COMMAND_DISCONNECT_SCREEN_OFF:
        if (m_disconnectManager)
            m_disconnectManager->processDisconnectCommand(command);
        return true;
    case NET_COMMAND_DISCONNECT_CHAT: processDisconnectChat(command); return false;
    case NET_COMMAND_CHAT: processChat(command); return false;
    case NET_COMMAND_FILE: processFile(command); return true;
    case NET_COMMAND_FILE_ANNOUNCE: processFileAnnounce(command); return true;
    case NET_COMMAND_FILE_PROGRESS: processFileProgress(command); return true;
    // Served at most once per logic frame and slot, since one answer can mean many packets.
    case NET_COMMAND_FRAME_RESEND_REQUEST:
        resendFramesOnce(m_resendServedFrame, issuer,
                         static_cast<const NetFrameResendRequestCommandMsg&>(command).getResendFrame());
        return true;
    default: return false;
    }
}

void ConnectionManager::relayCommand(NetCommandRef& ref, bool store)
{
    // Stores the command if it is meant for this peer, queues a copy for each other slot named in
    // the mask, and remembers those slots until they acknowledge. `store` is false for a
    // spectator's leave, which does not wait for its frame.
    NetCommandMsg* command = ref.getCommand();
    const int issuer = int(command->getPlayerSlot());
    if (store && validSlot(m_localSlot) && (ref.getRelayMask() & slotBit(m_localSlot)) != 0 && m_frameStores[issuer] &&
        command->isFrameBound())
        m_frameStores[issuer]->addNetCommandMsg(command);
    // Collects only slots a copy was really queued for. Keeping the full mask would wait for
    // answers from slots that are gone, and the issuer would not get its stage 2.
    uint8_t relayed = 0;
    for (int i = 0; i < SLOTS; ++i) {
        if ((ref.getRelayMask() & slotBit(i)) != 0 && i != m_localSlot && isLive(i)) {
            // The mask names the receiver alone, so it does not relay the command again.
            m_connections[i]->sendNetCommandMsg(command, slotBit(i));
            relayed |= slotBit(i);
        }
    }
    if (relayed != 0 && command->needsCommandId()) {
        if (NetCommandRef* kept = m_relayedCommands->addMessage(command))
            kept->setRelayMask(relayed);
    }
    // If this arrival completed its frame, the distance to the current frame shows how much time
    // was to spare. Frame 130 complete while frame 122 runs gives a cushion of 8. The look-ahead
    // flag keeps the disconnect manager out of this test.
    if (command->isFrameBound() && allCommandsReady(command->getExecutionFrame(), true)) {
        const uint32_t cushion = command->getExecutionFrame() - m_host.logicFrame();
        if (cushion < m_minimumCushion)
            m_minimumCushion = cushion;
        m_metrics.addCushion(int32_t(cushion));
    }
}

uint8_t ConnectionManager::getWaitingSlots(uint32_t frame)
{
    // A slot's bit is set while its data for the frame is incomplete. Remote spectators, empty
    // slots and quitting stores are not waited for. If slots 1 and 3 are late, the result is 0x0A.
    uint8_t waiting = 0;
    for (int i = 0; i < SLOTS; ++i) {
        if (((m_spectatorMask & slotBit(i)) != 0 && i != m_localSlot) || !m_frameStores[i] ||
            m_frameStores[i]->getIsQuitting())
            continue;
        if (m_frameStores[i]->allCommandsReady(frame) != FRAMEDATA_READY)
            waiting |= slotBit(i);
    }
    return waiting;
}

bool ConnectionManager::allCommandsReady(uint32_t frame, bool lookAhead)
{
    // Stops at the first slot that is not ready, so `status` still holds that slot's result after
    // the loop. Remote spectators and leaving players do not hold up the frame.
    bool ready = true;
    FrameDataReturnType status = FRAMEDATA_READY;
    for (int i = 0; i < SLOTS && ready; ++i) {
        if ((m_spectatorMask & slotBit(i)) != 0 && i != m_localSlot)
            continue;
        if (!m_frameStores[i] || m_frameStores[i]->getIsQuitting())
            continue;
        status = m_frameStores[i]->allCommandsReady(frame);
        if (status == FRAMEDATA_NOTREADY) {
            ready = false;
        } else if (status == FRAMEDATA_RESEND) {
            // Even a look-ahead test sends this request.
            requestFrameResend(i, frame);
            ready = false;
        }
    }
    // The frame's remote records are discarded to take in the resent ones. The local record stays,
    // because resendFrames leaves out the asking slot's own commands.
    if (status == FRAMEDATA_RESEND)
        for (int i = 0; i < SLOTS; ++i)
            if (m_frameStores[i] && i != m_localSlot)
                m_frameStores[i]->resetFrame(frame);
    // Only the real test before running a frame reports to the disconnect manager. While the
    // disconnect screen is up the answer is false, which holds the game even though the commands
    // are there.
    if (ready && !lookAhead && m_disconnectManager) {
        m_disconnectManager->frameReady(m_host.logicFrame());
        return m_disconnectManager->isScreenOff();
    }
    return ready;
}

std::unique_ptr<NetCommandList> ConnectionManager::getFrameCommandList(uint32_t frame)
{
    // Gathers the frame's commands in slot order. Reading has a side effect: it also clears the
    // records FRAMES_TO_KEEP frames back, so frames are meant to be taken in ascending order as
    // they run.
    auto list = std::make_unique<NetCommandList>();
    for (int i = 0; i < SLOTS; ++i) {
        FrameDataManager* store = m_frameStores[i].get();
        if (store == nullptr)
            continue;
        // A player leaving at frame 200 gets the quit frame 200 + FRAMES_TO_KEEP + 1. The test is
        // false for frame 200, whose commands still run, and true from frame 201 on.
        if (store->getIsQuitting() && store->getQuitFrame() < frame + FRAMES_TO_KEEP + 1)
            continue;
        const NetCommandList* commands = store->getFrameCommandList(frame);
        if (commands == nullptr)
            continue;
        // Spectators do not act on the game: remote ones add nothing, and a local one adds only
        // its own leave.
        const bool spectator = (m_spectatorMask & slotBit(i)) != 0;
        if (spectator && i != m_localSlot)
            continue;
        for (NetCommandRef* ref = commands->getFirstMessage(); ref != nullptr; ref = ref->getNext()) {
            const NetCommandMsg* command = ref->getCommand();
            // Only the frame's own commands: a record reused for another frame never leaks into this one.
            if (command->getExecutionFrame() != frame)
                continue;
            if (spectator && command->getCommandType() != NET_COMMAND_PLAYER_LEAVE)
                continue;
            list->addMessage(ref->getCommand());
        }
    }
    // Frame 0's record is recycled too: a zeroed record left in the ring would read as ready and
    // empty when its slot comes round again.
    if (frame >= FRAMES_TO_KEEP)
        for (auto& store : m_frameStores)
            if (store)
                store->resetFrame(frame - FRAMES_TO_KEEP);
    return list;
}

void ConnectionManager::resendFrames(int slot, uint32_t frame)
{
    // Resends go from the requested frame up to, but not including, the current one. A start
    // before the oldest kept frame is raised to it, since those records have been cleared.
    const uint32_t current = m_host.logicFrame();
    // The comparison keeps the unsigned subtraction from wrapping in the first frames of a match.
    const uint32_t oldest = current > FRAMES_TO_KEEP ? current - FRAMES_TO_KEEP : 0;
    // A receiver takes a command only from its issuer or through the router: the router resends every
    // store, any other peer its own (what the receiver would drop is never acknowledged and would be
    // sent again and again).
    const bool router = isPacketRouter();
    for (uint32_t f = frame < oldest ? oldest : frame; f < current; ++f) {
        for (int i = 0; i < SLOTS; ++i) {
            FrameDataManager* store = m_frameStores[i].get();
            // The asking slot issued its own commands and does not need them back.
            if (store == nullptr || i == slot || (!router && i != m_localSlot))
                continue;
            if (const NetCommandList* commands = store->getFrameCommandList(f))
                for (NetCommandRef* ref = commands->getFirstMessage(); ref != nullptr; ref = ref->getNext())
                    if (ref->getCommand()->getExecutionFrame() == f)
                        sendCommandDirect(ref->getCommand(), slotBit(slot));
            // The frame's count follows its commands, so the receiver can tell when the record is
            // complete. It carries the original issuer's slot but a fresh id from this peer.
            auto* count = new NetFrameCommandMsg();
            count->setExecutionFrame(f);
            count->setCommandCount(uint16_t(store->getExpectedCount(f) < 0 ? 0 : store->getExpectedCount(f)));
            count->setPlayerSlot(uint32_t(i));
            count->setCommandId(nextCommandId());
            sendCommandDirect(count, slotBit(slot));
            count->release();
        }
    }
}

void ConnectionManager::resendFramesOnce(std::array<uint64_t, SLOTS>& servedFrames, int slot, uint32_t frame)
{
    // The added 1 keeps 0 free to mean never served. A request at frame 0 gets stamp 1 and is
    // answered; a second one from the same slot in that frame finds the same stamp and is ignored.
    const uint64_t stamp = uint64_t(m_host.logicFrame()) + 1;
    if (!isLive(slot) || servedFrames[slot] == stamp)
        return;
    servedFrames[slot] = stamp;
    resendFrames(slot, frame);
}

void ConnectionManager::zeroFrames(uint32_t firstFrame, uint32_t count)
{
    for (auto& store : m_frameStores)
        if (store)
            store->zeroFrames(firstFrame, count);
}

void ConnectionManager::destroyGameMessages()
{
    for (auto& store : m_frameStores)
        if (store)
            store->destroyGameMessages();
}

UnicodeString ConnectionManager::chatLine(const NetCommandMsg& command, const UnicodeString& text) const
{
    // An unknown slot has an empty name, so its line reads "[] text".
    UnicodeString line;
    line.format(u"[%ls] %ls", getPlayerName(int(command.getPlayerSlot())).str(), text.str());
    return line;
}

void ConnectionManager::processChat(const NetCommandMsg& command)
{
    const auto& chat = static_cast<const NetChatCommandMsg&>(command);
    m_events->chatReceived(int(command.getPlayerSlot()), uint8_t(chat.getRecipientMask()), m_localSlot,
                           chatLine(command, chat.getChatText()));
}

void ConnectionManager::processDisconnectChat(const NetCommandMsg& command)
{
    m_events->disconnectChatReceived(
        chatLine(command, static_cast<const NetDisconnectChatCommandMsg&>(command).getChatText()));
}

// ---- File transfer -------------------------------------------------------------------------------

namespace {

// Everything before the last '\' or '/'.
std::string_view folderPartOf(const AsciiString& path)
{
    // The result points into the path's own buffer, so it is valid only as long as that string
    // lives. "Maps\Alpine\Alpine.map" gives "Maps\Alpine", and a path without a separator gives an
    // empty view.
    const std::string_view text(path.str());
    const std::size_t slash = text.find_last_of("\\/");
    return slash == std::string_view::npos ? std::string_view() : text.substr(0, slash);
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    // Sizes are compared first because std::equal reads b for as long as a is. The casts are
    // needed since tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool startsNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalNoCase(text.substr(0, prefix.size()), prefix);
}

} // namespace

bool ConnectionManager::isTransferablePath(const AsciiString& portablePath)
{
    // Accepts just one shape: a map root, exactly one folder, and a file with a listed extension.
    // "Maps\Alpine\Alpine.map" passes, while "Maps\Alpine.map" fails for lack of a folder.
    const std::string_view path(portablePath.str());
    std::string_view rest;
    // 14 is the length of "UserData\Maps\" and 5 that of "Maps\"; what follows is the folder and
    // file name.
    if (startsNoCase(path, "UserData\\Maps\\"))
        rest = path.substr(14);
    else if (startsNoCase(path, "Maps\\"))
        rest = path.substr(5);
    else
        return false;
    // Two dots in a row are refused anywhere, even within a name such as "a..b". Refusing '/' and
    // ':' leaves the backslash as the one separator the next test has to count.
    if (rest.empty() || rest.find("..") != std::string_view::npos || rest.find_first_of("/:") != std::string_view::npos)
        return false;
    // The single backslash needs text on both sides, so "\a.map", "Alpine\" and anything with a
    // second folder level fail.
    const std::size_t slash = rest.find('\\');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == rest.size() ||
        rest.find('\\', slash + 1) != std::string_view::npos)
        return false;
    // The cast matters where char is signed: bytes from 128 up would otherwise be negative and
    // count as control characters.
    for (const char c : rest)
        if (static_cast<unsigned char>(c) < 32)
            return false;
    const std::string_view name = rest.substr(slash + 1);
    // The last dot decides, so "a.map.exe" is judged by ".exe" and refused.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    for (const char* extension : {".map", ".tga", ".ini", ".str", ".txt"})
        if (equalNoCase(name.substr(dot), extension))
            return true;
    return false;
}

bool ConnectionManager::acceptsFilePath(const AsciiString& portablePath, const AsciiString& realPath, int issuer) const
{
    // Files are taken only from slot 0 and only into the folder of the map being played. The check
    // runs for the announcement and again for the file itself. Without game data, nothing is
    // accepted.
    if (!isTransferablePath(portablePath) || issuer != 0)
        return false;
    const GameInfo* game = m_host.gameInfo();
    return game != nullptr && equalNoCase(folderPartOf(realPath), folderPartOf(game->getMap()));
}

bool ConnectionManager::readFileToSend(const AsciiString& realPath, uint8_t recipientMask, std::string& contents)
{
    // The size limit is the largest total the receiver's wrapper list takes. An empty or
    // unreadable file raises a notice and returns false, and the caller must not use `contents`
    // then.
    if (Os::readRegularFile(realPath.str(), NetCommandWrapperList::MAX_TOTAL_LENGTH, contents) ==
            Os::RegularFileRead::Read &&
        !contents.empty())
        return true;
    AsciiString text;
    text.format("Not sending file '%s' to %X\n", realPath.str(), unsigned(recipientMask));
    m_events->fileTransferNotice(text);
    return false;
}

uint16_t ConnectionManager::sendFileAnnounce(const AsciiString& realPath, uint8_t recipientMask)
{
    // Read only to learn whether the file can be sent; sendFile reads it again. The return value 0
    // means nothing was announced.
    std::string contents;
    if (!readFileToSend(realPath, recipientMask, contents))
        return 0;
    auto* announce = new NetFileAnnounceCommandMsg();
    announce->setPlayerSlot(uint32_t(m_localSlot));
    announce->setCommandId(nextCommandId());
    announce->setPath(realPath);
    announce->setRecipientMask(recipientMask);
    // A second id is drawn for the file itself. sendFile must use it as its command id, because
    // processFile looks the announcement up under that id.
    const uint16_t fileId = nextCommandId();
    announce->setFileId(fileId);
    // Recorded locally before it is sent, since progress reports for unknown file ids are ignored.
    processFileAnnounce(*announce);
    sendCommand(announce, allButLocal());
    announce->release();
    return fileId;
}

void ConnectionManager::sendFile(const AsciiString& realPath, uint8_t recipientMask, uint16_t fileId)
{
    std::string contents;
    if (!readFileToSend(realPath, recipientMask, contents))
        return;
    auto* file = new NetFileCommandMsg();
    file->setPlayerSlot(uint32_t(m_localSlot));
    // Uses the announced id rather than a new one; receivers also follow the progress of the
    // chunks under it.
    file->setCommandId(fileId);
    file->setPath(realPath);
    file->setFileData(reinterpret_cast<const uint8_t*>(contents.data()), uint32_t(contents.size()));
    sendCommand(file, recipientMask);
    file->release();
}

int32_t ConnectionManager::getFileProgress(int slot, const AsciiString& realPath)
{
    if (!validSlot(slot))
        return 0;
    // Progress is stored by file id, so the path is looked up first. A path that was not announced
    // yields 0, the same as a file that has not begun.
    for (const auto& [fileId, path] : m_announcedFiles)
        if (path.compare(realPath.str()) == 0)
            return m_fileProgress[slot][fileId]; // created with 0 when missing
    return 0;
}

void ConnectionManager::processFileAnnounce(const NetCommandMsg& command)
{
    const auto& announce = static_cast<const NetFileAnnounceCommandMsg&>(command);
    const AsciiString realPath = announce.getPath();
    if (!acceptsFilePath(announce.getPortablePath(), realPath, int(command.getPlayerSlot())))
        return;
    m_announcedFiles[announce.getFileId()] = realPath;
    m_fileRecipients[announce.getFileId()] = announce.getRecipientMask();
    // Slots that do not receive the file start at 100, so a wait for everybody to finish is not
    // held up by them. For mask 0x06, slots 1 and 2 start at 0 and the others at 100.
    for (int i = 0; i < SLOTS; ++i)
        m_fileProgress[i][announce.getFileId()] = (announce.getRecipientMask() & slotBit(i)) != 0 ? 0 : 100;
}

void ConnectionManager::processFile(const NetCommandMsg& command)
{
    const auto& file = static_cast<const NetFileCommandMsg&>(command);
    const AsciiString realPath = file.getPath();
    const auto announced = m_announcedFiles.find(command.getCommandId());
    // The file must carry the id and the path of an accepted announcement; otherwise it is dropped
    // without being written.
    if (announced == m_announcedFiles.end() || announced->second.compareNoCase(realPath.str()) != 0 ||
        !acceptsFilePath(file.getPortablePath(), realPath, int(command.getPlayerSlot())))
        return;
    // Written beside the target and moved into place only where nothing is yet: a host never replaces
    // the installed maps (or their map.ini) of the other players.
    std::string error;
    const std::string folder(folderPartOf(realPath));
    // The folder is created first. If that fails, writeNewFile is not called and `error` stays
    // empty, which is how the log line tells the two failures apart.
    if (!Os::createFolders(folder) ||
        !Os::writeNewFile(realPath.str(),
                          std::string_view(reinterpret_cast<const char*>(file.getFileData()), file.getFileLength()),
                          &error)) {
        logFormat(LogCategory::Net, LogLevel::Warn, "Received file %s not written: %s", realPath.str(),
                  error.empty() ? "cannot create its folder" : error.c_str());
        return;
    }
    // 100 is set only once the file is on disk; the local entry is updated here because the report
    // goes to the other slots alone.
    if (validSlot(m_localSlot))
        m_fileProgress[m_localSlot][command.getCommandId()] = 100;
    sendFileProgress(command.getCommandId(), 100);
}

void ConnectionManager::processFileProgress(const NetCommandMsg& command)
{
    const auto& progress = static_cast<const NetFileProgressCommandMsg&>(command);
    // Only files announced here get entries: a peer cannot grow the tables with made-up ids.
    if (m_announcedFiles.count(progress.getFileId()) == 0)
        return;
    // The limit is applied while the value is still unsigned. A report of 4000000000 becomes 100,
    // whereas converting it first would give a negative number.
    const int32_t percent = int32_t(std::min<uint32_t>(progress.getProgress(), 100));
    int32_t& entry = m_fileProgress[command.getPlayerSlot() % SLOTS][progress.getFileId()];
    // Progress does not go back: if 60 arrives after 80, the entry stays at 80.
    entry = std::max(entry, percent);
}

void ConnectionManager::reportFileChunk(const NetWrapperCommandMsg& chunk)
{
    // sendFile uses the file id as its command id, so the id of the wrapped command is the file
    // id. Chunks of other commands are not in the announced table and end here.
    const uint16_t fileId = chunk.getWrappedCommandId();
    if (!validSlot(m_localSlot) || m_announcedFiles.count(fileId) == 0)
        return;
    const int percent = m_wrappers->getPercentComplete(fileId);
    int32_t& entry = m_fileProgress[m_localSlot][fileId];
    // Reports only when the percentage has risen, so many small chunks within one percent cause
    // one message. 100 is left to processFile, which sends it after writing the file.
    if (percent > entry && percent < 100) {
        entry = percent;
        sendFileProgress(fileId, percent);
    }
}

void ConnectionManager::sendFileProgress(uint16_t fileId, int32_t percent)
{
    auto* progress = new NetFileProgressCommandMsg();
    progress->setFileId(fileId);
    progress->setProgress(uint32_t(percent));
    sendNew(progress, allButLocal(), false);
}

// ---- Queries -------------------------------------------------------------------------------------

UnicodeString ConnectionManager::getPlayerName(int slot) const
{
    // The local player has no connection, so the name comes from m_localUser. An empty result
    // means nobody is known in the slot, and removePlayer then raises no leave event.
    if (slot == m_localSlot && m_localUser)
        return m_localUser->getName();
    if (isLive(slot) && m_connections[slot]->getUser() != nullptr)
        return m_connections[slot]->getUser()->getName();
    return UnicodeString();
}

bool ConnectionManager::isPlayerConnected(int slot) const
{
    // The range check keeps slot -1 from counting as connected while m_localSlot is still -1.
    return (validSlot(slot) && slot == m_localSlot) || isLive(slot);
}

int ConnectionManager::getNumPlayers() const
{
    int count = 0;
    for (int i = 0; i < SLOTS; ++i)
        if (isPlayerConnected(i))
            ++count;
    return count;
}

int ConnectionManager::getNextPacketRouterSlot(int slot) const
{
    // Returns the candidate after `slot`, or -1 when it is last or not listed. removePlayer asks
    // before it takes the slot out of the order; afterwards the position would be gone.
    for (int i = 0; i + 1 < SLOTS; ++i)
        if (m_packetRouterOrder[i] == slot)
            return m_packetRouterOrder[i + 1];
    return -1;
}

bool ConnectionManager::areAllQueuesEmpty() const
{
    for (const auto& connection : m_connections)
        if (connection && !connection->isQueueEmpty())
            return false;
    return true;
}

uint32_t ConnectionManager::takeMinimumCushion()
{
    // Reading starts a new measurement. UINT32_MAX means no frame was completed since the last
    // call.
    const uint32_t cushion = m_minimumCushion;
    m_minimumCushion = UINT32_MAX;
    return cushion;
}

// ---- Removal -------------------------------------------------------------------------------------

// ---- Run-ahead pacing ----------------------------------------------------------------------------

void ConnectionManager::updateRunAhead(int runAhead, int frameRate, uint32_t executionFrame)
{
    // Ordinary peers report their measurements to the router; the router combines them into one
    // decision that takes effect in the same frame for everyone. Both happen at most once per
    // metrics interval.
    m_runAhead = runAhead;
    const uint32_t now = m_host.clock().multimediaTimeMs();
    const LockstepNetworkSettings& settings = m_host.networkSettings();
    // A negative interval is raised to 0 before the cast, as it would otherwise become a huge
    // unsigned wait.
    if (m_decided &&
        Os::elapsedMilliseconds(now, m_lastDecisionTime) <= uint32_t(std::max(settings.runAheadMetricsTime, 0)))
        return;
    if (!isPacketRouter()) {
        if (Connection* router = getConnection(m_packetRouterSlot)) {
            auto* report = new NetRunAheadMetricsCommandMsg();
            report->setPlayerSlot(uint32_t(m_localSlot));
            report->setCommandId(nextCommandId());
            report->setAverageLatency(m_metrics.getLatencyEstimate());
            report->setAverageFps(uint32_t(std::max(m_metrics.getAverageFPS(), 0)));
            router->sendNetCommandMsg(report, slotBit(m_packetRouterSlot));
            report->release();
        }
    } else if (validSlot(m_localSlot)) {
        // The router sends itself no report, so its own measurements go straight into the tables
        // that processRunAheadMetrics fills for the others.
        m_latencyBySlot[m_localSlot] = m_metrics.getLatencyEstimate();
        m_fpsBySlot[m_localSlot] = m_metrics.getAverageFPS();
        const SlowestPlayer slowest = findSlowestPlayer();
        const int32_t rate = decideFrameRate(slowest.fps, frameRate, settings.framesPerSecondLimit);
        RunAheadBounds bounds;
        bounds.minimum = MIN_RUN_AHEAD;
        bounds.maximum = MAX_RUN_AHEAD;
        bounds.slackPercent = settings.runAheadSlack;
        const int32_t target = computeRunAheadTarget(getRunAheadLatency(), rate, bounds);
        // The starting run-ahead holds until a round trip was measured; the first decision after
        // that moves to the measured target at once, later ones lower slowly.
        int32_t next = runAhead;
        if (m_metrics.hasMeasurement() && !m_runAheadMeasured) {
            next = target;
            m_runAheadLowering = 0;
            m_runAheadMeasured = true;
        } else if (m_runAheadMeasured) {
            next = lowerRunAheadSlowly(m_runAheadLowering, runAhead, target);
        }
        // Both commands below share this id because they are two forms of one decision. Their
        // masks do not overlap, so each slot gets only one of them.
        const uint16_t id = nextCommandId();
        const uint32_t byRunAhead = m_host.logicFrame() + uint32_t(runAhead);
        // Takes the later of two frames. At logic frame 1000 with run-ahead 12 and an execution
        // frame of 1010, the change is set for frame 1012.
        const uint32_t frame = byRunAhead > executionFrame ? byRunAhead : executionFrame;
        const uint8_t slowestBit = validSlot(slowest.slot) ? slotBit(slowest.slot) : 0;
        for (const bool forSlowest : {false, true}) {
            // With slot 3 slowest, the masks are 0xF7 and 0x08, and slot 3 gets a frame rate of
            // its own. If no slot has reported a rate, the first mask is 0xFF and the second,
            // being 0, is skipped.
            const uint8_t mask = forSlowest ? slowestBit : uint8_t(0xFF & ~slowestBit);
            if (mask == 0)
                continue;
            auto* decision = new NetRunAheadCommandMsg();
            decision->setPlayerSlot(uint32_t(m_localSlot));
            decision->setCommandId(id);
            decision->setExecutionFrame(frame);
            decision->setRunAhead(uint16_t(next));
            decision->setFrameRate(uint8_t(forSlowest ? slowestPlayerFrameRate(rate) : rate));
            sendCommand(decision, mask);
            decision->release();
        }
    }
    // Set for reporting peers as well, so both roles wait for the interval from now on.
    m_decided = true;
    m_lastDecisionTime = now;
}

void ConnectionManager::processRunAheadMetrics(const NetCommandMsg& report)
{
    const int slot = int(report.getPlayerSlot());
    if (!validSlot(slot) || !isPlayerConnected(slot))
        return;
    const auto& metrics = static_cast<const NetRunAheadMetricsCommandMsg&>(report);
    const float latency = metrics.getAverageLatency();
    // A peer's numbers are bounded before they affect everyone's pacing. A latency that is not
    // finite becomes 0, which getRunAheadLatency treats as unknown; others are held between 0 and
    // 10.
    m_latencyBySlot[slot] = std::isfinite(latency) ? std::clamp(latency, 0.0f, 10.0f) : 0.0f;
    // Limited while unsigned, so a huge value cannot turn negative and pass for the -1 that means
    // unknown.
    m_fpsBySlot[slot] = int32_t(std::min<uint32_t>(metrics.getAverageFps(), 100));
}

void ConnectionManager::setFrameGrouping(int64_t milliseconds)
{
    // A relayed command waits in the issuer's queue and again in the router's, so the router sends
    // twice as often: for a grouping of 60 ms it uses 30 ms.
    const int64_t interval = isPacketRouter() ? milliseconds / 2 : milliseconds;
    for (auto& connection : m_connections)
        if (connection)
            connection->setSendInterval(interval);
}

float ConnectionManager::getRunAheadLatency() const
{
    // Adds the two largest latencies, because a command between the two slowest peers crosses both
    // of their links by way of the router. Values of 0.08, 0.05 and 0.03 give 0.13. Spectators do
    // not count, since no frame waits for them.
    float largest = 0.0f;
    float second = 0.0f;
    for (int i = 0; i < SLOTS; ++i) {
        if ((m_spectatorMask & slotBit(i)) != 0 || (i != m_localSlot && !isLive(i)))
            continue;
        const float latency = m_latencyBySlot[i];
        if (latency <= 0.0f)
            continue;
        if (latency > largest) {
            // The former largest value moves down to second place; without this step it would be
            // lost.
            second = largest;
            largest = latency;
        } else if (latency > second) {
            second = latency;
        }
    }
    return largest + second;
}

ConnectionManager::SlowestPlayer ConnectionManager::findSlowestPlayer() const
{
    SlowestPlayer slowest;
    for (int i = 0; i < SLOTS; ++i) {
        // Remote spectators are left out, but the local slot counts even when it is observing.
        const bool counted = i == m_localSlot || (isLive(i) && (m_spectatorMask & slotBit(i)) == 0);
        if (!counted || m_fpsBySlot[i] == -1)
            continue;
        // The strict comparison keeps the lowest slot on a tie: rates of 30, 28 and 28 in slots 0,
        // 1 and 2 pick slot 1.
        if (slowest.slot < 0 || m_fpsBySlot[i] < slowest.fps)
            slowest = {m_fpsBySlot[i], i};
    }
    return slowest;
}

int32_t ConnectionManager::getSlotAverageFPS(int slot) const
{
    // -1 covers both an absent player and one whose rate is not known yet.
    if (!validSlot(slot) || (slot != m_localSlot && !m_connections[slot]))
        return -1;
    return m_fpsBySlot[slot];
}

int ConnectionManager::removePlayer(int slot)
{
    if (slot < 0 || slot >= SLOTS)
        return BAD_SLOT;
    // Fetched before the connection is destroyed, because the name lives in it.
    const UnicodeString name = getPlayerName(slot);
    if (!name.isEmpty() && m_connections[slot])
        m_events->playerLeft(slot, name);
    // Quitting stores and connections are spared: they still hold the leaver's last frames and
    // commands, and update destroys them when they are done. Others go at once.
    if (m_frameStores[slot] && !m_frameStores[slot]->getIsQuitting())
        m_frameStores[slot].reset();
    if (m_connections[slot] && !m_connections[slot]->isQuitting())
        m_connections[slot].reset();
    if (GameInfo* game = m_host.gameInfo())
        if (GameSlot* record = game->slotAt(slot))
            record->markLeft(int32_t(m_host.logicFrame()));
    int result = REMOVED;
    if (slot == m_packetRouterSlot) {
        // Has to precede the compaction below, which removes the slot whose successor is needed.
        // With the order 0, 2, 3 and slot 0 leaving, slot 2 becomes router and the order 2, 3
        // remains. The caller must answer ROUTER_CHANGED with resendPendingCommands.
        m_packetRouterSlot = getNextPacketRouterSlot(slot);
        result = ROUTER_CHANGED;
    }
    // Comes last, so a local player who was also the router is reported as REMOVED_LOCAL.
    if (slot == m_localSlot)
        result = REMOVED_LOCAL;
    for (int i = 0; i < SLOTS; ++i) {
        if (m_packetRouterOrder[i] != slot)
            continue;
        // Shifts the later candidates forward, so the used places stay packed and
        // getNextPacketRouterSlot does not meet a gap.
        for (int j = i; j + 1 < SLOTS; ++j)
            m_packetRouterOrder[j] = m_packetRouterOrder[j + 1];
        m_packetRouterOrder[SLOTS - 1] = -1;
        break;
    }
    if (slot != m_localSlot) {
        // Commands that waited for this slot's acknowledgement are released, and its half-received
        // large commands are dropped, since the missing chunks will not come.
        forgetRelayTarget(slot);
        if (m_wrappers)
            m_wrappers->removeIssuer(uint32_t(slot));
    }
    return result;
}

int ConnectionManager::processPlayerLeave(int slot)
{
    if (slot < 0 || slot >= SLOTS)
        return BAD_SLOT;
    logFormat(LogCategory::Net, LogLevel::Info, "Network: slot %d%s leaves at frame %u", slot,
              slot == m_localSlot ? " (this player)" : "", m_host.logicFrame());
    UnicodeString name;
    // Remembers that the player left on purpose; openReturnWindow gives such a slot no way back.
    m_leftMask |= slotBit(slot);
    if (slot != m_localSlot) {
        name = getPlayerName(slot);
        // Marked as quitting before removePlayer is called, which would otherwise destroy the
        // connection and store together with what they still hold.
        if (m_connections[slot])
            m_connections[slot]->setQuitting();
        if (m_frameStores[slot] && !m_frameStores[slot]->getIsQuitting())
            m_frameStores[slot]->setQuitFrame(m_host.logicFrame() + FRAMES_TO_KEEP + 1);
    } else {
        // A leaving router still delivers what it relays: it acknowledged those commands as held, so
        // their issuers no longer send them to anyone, and the others need them to reach the leave.
        const bool relaying = isPacketRouter();
        for (auto& connection : m_connections) {
            if (connection) {
                // An ordinary leaver has nothing to deliver for others, so only its own commands,
                // such as the leave itself, stay queued.
                if (!relaying)
                    connection->keepOnlyCommandsFrom(uint32_t(m_localSlot));
                connection->setQuitting();
            }
        }
    }
    const int result = removePlayer(slot);
    if (!name.isEmpty())
        m_events->playerLeft(slot, name);
    // The new router may not have what the old one was given, so the commands still pending are
    // sent to it.
    if (result == ROUTER_CHANGED)
        resendPendingCommands();
    m_events->refreshPlayerList();
    return result;
}

int ConnectionManager::processSpectatorLeave(NetCommandRef& ref)
{
    // Relayed first, while the spectator's slot and the present router are still in place. The
    // store flag is false because the leave is carried out right here.
    relayCommand(ref, false);
    const auto& leave = static_cast<const NetPlayerLeaveCommandMsg&>(*ref.getCommand());
    const int issuer = int(leave.getPlayerSlot());
    if (leave.getLeavingSlot() != issuer || !isPlayerConnected(issuer))
        return REMOVED;
    const int result = processPlayerLeave(issuer);
    if (result == ROUTER_CHANGED) {
        resendPendingCommands();
        return REMOVED;
    }
    return result;
}

void ConnectionManager::checkSpectators()
{
    // Remote spectators are not waited for, so one can fall behind without limit. It is removed
    // once its last announced frame lies more than the margin before the current one. With a
    // margin of 50, a spectator last heard at frame 1000 goes at frame 1051.
    if (m_spectatorMask == 0)
        return;
    const int runAhead = m_runAhead > MIN_RUN_AHEAD ? m_runAhead : MIN_RUN_AHEAD;
    // The margin is the length of the frame ring less the kept frames and room for twice the
    // run-ahead plus 8, so a longer run-ahead leaves a spectator less slack.
    const uint32_t margin = uint32_t(int(FRAME_DATA_LENGTH) - (2 * runAhead + 8) - int(FRAMES_TO_KEEP));
    for (int i = 0; i < SLOTS; ++i) {
        if ((m_spectatorMask & slotBit(i)) == 0 || i == m_localSlot || !isLive(i))
            continue;
        if (m_spectatorFrame[i] + margin < m_host.logicFrame()) {
            if (removePlayer(i) == ROUTER_CHANGED)
                resendPendingCommands();
            m_events->refreshPlayerList();
        }
    }
}

void ConnectionManager::disconnectAll()
{
    // The local slot keeps its store and its place in the router order.
    for (int i = 0; i < SLOTS; ++i)
        if (i != m_localSlot)
            removePlayer(i);
}

// ---- Disconnect handling -------------------------------------------------------------------------

uint32_t ConnectionManager::nextExecutionFrame()
{
    // Without a network object, the frame is estimated as the current one plus the run-ahead last
    // given to updateRunAhead.
    return m_network != nullptr ? m_network->getExecutionFrame() : m_host.logicFrame() + uint32_t(m_runAhead);
}

void ConnectionManager::updateDisconnectManager()
{
    if (m_disconnectManager)
        m_disconnectManager->frameReady(m_host.logicFrame());
}

void ConnectionManager::voteForPlayerDisconnect(int slot)
{
    if (m_disconnectManager)
        m_disconnectManager->castVote(m_disconnectManager->peerIndexOf(slot));
}

// ---- Return windows and returning players --------------------------------------------------------

void ConnectionManager::openReturnWindow(int slot)
{
    // No window opens for the local slot, for a player who left on purpose, or when the window
    // length is 0, which turns returns off.
    if (!validSlot(slot) || slot == m_localSlot || (m_leftMask & slotBit(slot)) != 0 || m_returnWindowFrames == 0)
        return;
    m_returnWindows[slot] = {true, m_host.logicFrame(), false};
}

void ConnectionManager::closeReturnWindow(int slot)
{
    if (validSlot(slot))
        m_returnWindows[slot] = {};
}

void ConnectionManager::expireReturnWindows(uint32_t frame, uint32_t executionFrame)
{
    // Only the router issues the command, so the match gets one destroy order with one execution
    // frame and not one from each peer.
    if (!isPacketRouter())
        return;
    for (int i = 0; i < SLOTS; ++i) {
        ReturnWindow& window = m_returnWindows[i];
        // `destroySent` limits this to once per window, as the window itself stays open until
        // closeReturnWindow. A window opened at frame 300 with a length of 600 expires at frame
        // 900. A slot that still has a connection is skipped.
        if (!window.open || window.destroySent || m_connections[i] || frame < window.start + m_returnWindowFrames)
            continue;
        window.destroySent = true;
        auto* destroy = new NetDestroyPlayerCommandMsg();
        destroy->setTargetSlot(uint32_t(i));
        destroy->setExecutionFrame(executionFrame);
        // The mask includes the local slot, so the router removes the player through its own
        // store, in the same frame as the others.
        sendNew(destroy, 0xFF, false);
    }
}

bool ConnectionManager::admitReturningPlayer(const NetPlayerReturnCommandMsg& command, uint32_t lastAnnouncedFrame)
{
    const int slot = command.getReturnSlot();
    const uint32_t returnFrame = command.getReturnFrame();
    // This copy is taken before the setup is changed below, so record->address is still the old
    // program's address when its session is removed.
    const std::optional<LockstepSetupSlot> record = m_host.setupSlot(slot);
    // Admits a player only into an open window, with the old connection and store both gone, and
    // before the return frame has been reached. On refusal nothing has been changed.
    if (!validSlot(slot) || !m_returnWindows[slot].open || m_connections[slot] || m_frameStores[slot] ||
        m_host.logicFrame() >= returnFrame || !record || !record->human)
        return false;

    // The identity is the returning program's new public key: it names the peer, and the seat's keys
    // are agreed from it (the old program's keys went with it). A setup that agrees no keys itself
    // keeps the ones it holds for the seat.
    const uint32_t peerId = peerIdentityFromKey(command.getReturnIdentity());
    const uint16_t port = command.getReturnPort();
    // Points into `record`, which lives until the end of the method; newly agreed keys replace it
    // below if there are any.
    const uint8_t* keys = record->pairKey ? record->pairKey->data() : nullptr;
    if (GameInfo* game = m_host.gameInfo()) {
        if (const uint8_t* agreed = game->setPeerPublicKey(slot, command.getReturnIdentity()))
            keys = agreed;
        if (GameSlot* setupRecord = game->slotAt(slot)) {
            setupRecord->setAddress(peerId);
            setupRecord->setPort(port);
            setupRecord->setDisconnected(false);
        }
    }
    if (m_transport) {
        if (record->address != peerId)
            m_transport->removePeerSession(record->address);
        if (keys != nullptr && !m_transport->addPeerSession(peerId, port, keys)) {
            // Other keys for the same peer: the old session gives way to the new one.
            m_transport->removePeerSession(peerId);
            if (!m_transport->addPeerSession(peerId, port, keys))
                logFormat(LogCategory::Net, LogLevel::Error,
                          "Network: the returning player of slot %d has no usable keys; its packets cannot be opened",
                          slot);
        }
        const uint8_t family = command.getEndpointFamily();
        // Any other family value means the command names no endpoint, and the transport is told
        // none.
        if (family == 4 || family == 6) {
            NetAddress endpoint;
            endpoint.family = family == 4 ? NetFamilyIPv4 : NetFamilyIPv6;
            std::memcpy(endpoint.address, command.getEndpointAddress(), sizeof(endpoint.address));
            endpoint.port = command.getEndpointPort();
            m_transport->learnPeerAddress(peerId, endpoint);
        }
    }

    auto connection = std::make_unique<Connection>(m_host.clock());
    connection->init();
    connection->setTransport(m_transport.get());
    connection->setUser(new User(record->name, peerId, port));
    m_connections[slot] = std::move(connection);
    auto store = std::make_unique<FrameDataManager>(false);
    store->reset();
    store->reset();
    // Frames before the return frame will not come from this player, so its store begins there.
    store->setStartFrame(returnFrame);
    m_frameStores[slot] = std::move(store);
    // The returning program numbers its commands afresh. Ids remembered from the old one could
    // match and make new commands look like repeats.
    m_recentCommandIds[slot] = {};
    m_latencyBySlot[slot] = 0.0f;
    m_fpsBySlot[slot] = -1;
    // Takes the first free place, behind the present candidates: an order of 0, 3 becomes 0, 3, 2.
    // The returning player therefore routes only after those already in the match. removePlayer
    // has taken out its earlier entry.
    for (int& candidate : m_packetRouterOrder) {
        if (candidate == -1) {
            candidate = slot;
            break;
        }
    }
    m_returnWindows[slot] = {};
    if (m_disconnectManager)
        m_disconnectManager->resetPlayer(slot);

    // Needs the new connection, since the frames are sent through it. Only the router does this,
    // because the receiver takes other players' commands from nobody else.
    if (isPacketRouter())
        replayRecentFrames(slot, returnFrame, lastAnnouncedFrame);
    m_events->playerReturned(slot, record->name);
    m_events->refreshPlayerList();
    return true;
}

void ConnectionManager::replayRecentFrames(int slot, uint32_t fromFrame, uint32_t lastAnnouncedFrame)
{
    // One past the last frame the ring can hold, whose oldest kept frame is the current one less
    // FRAMES_TO_KEEP. With 60 kept and a ring of 200, frame 1000 gives 1140. Early in a match the
    // subtraction wraps, but the addition brings it back: frame 10 gives 150.
    const uint32_t end = m_host.logicFrame() - FRAMES_TO_KEEP + FRAME_DATA_LENGTH;
    for (int j = 0; j < SLOTS; ++j) {
        FrameDataManager* store = m_frameStores[j].get();
        if (j == slot || store == nullptr || store->getIsQuitting())
            continue;
        const bool local = j == m_localSlot;
        for (uint32_t f = fromFrame; f < end; ++f) {
            if (const NetCommandList* commands = store->getFrameCommandList(f))
                for (NetCommandRef* ref = commands->getFirstMessage(); ref != nullptr; ref = ref->getNext())
                    if (ref->getCommand()->getExecutionFrame() == f)
                        sendCommandDirect(ref->getCommand(), slotBit(slot));
            // Local commands are counted in the store itself; for the other slots the count is the
            // one they announced, and it is negative while still unknown.
            const int32_t count = local ? int32_t(store->getCommandCount(f)) : store->getExpectedCount(f);
            // After the last announced frame, local commands may still be added, so a count sent
            // now could be too low. With 1010 announced last, the count for 1010 goes out and the
            // one for 1011 is left to the normal announcement. The commands themselves are sent
            // either way.
            if ((local && f > lastAnnouncedFrame) || count < 0)
                continue;
            auto* frameCount = new NetFrameCommandMsg();
            frameCount->setExecutionFrame(f);
            frameCount->setCommandCount(uint16_t(count));
            // Stamped with the slot that issued the frame, so the receiver records the count for
            // that player and not for the router.
            frameCount->setPlayerSlot(uint32_t(j));
            frameCount->setCommandId(nextCommandId());
            sendCommandDirect(frameCount, slotBit(slot));
            frameCount->release();
        }
    }
}

void ConnectionManager::buildSnapshot(ReturnSnapshot& snapshot) const
{
    // Captures what a returning peer needs to agree with the others: who is connected, the router
    // order and the open return windows. Players already on their way out are not reported as
    // connected.
    snapshot.frame = m_host.logicFrame();
    snapshot.connectedMask = 0;
    for (int i = 0; i < SLOTS; ++i) {
        if (isPlayerConnected(i) && m_frameStores[i] && !m_frameStores[i]->getIsQuitting())
            snapshot.connectedMask |= slotBit(i);
        const int candidate = m_packetRouterOrder[i];
        snapshot.routerCandidates[i] = validSlot(candidate) ? uint8_t(candidate) : ReturnSnapshot::NO_SLOT;
        // 0 stands for no open window, and applySnapshot reads it that way.
        snapshot.windowStarts[i] = m_returnWindows[i].open ? m_returnWindows[i].start : 0;
    }
    snapshot.streamSlotMask = 0;
    snapshot.packetRouter = validSlot(m_packetRouterSlot) ? uint8_t(m_packetRouterSlot) : ReturnSnapshot::NO_SLOT;
}

void ConnectionManager::applySnapshot(const ReturnSnapshot& snapshot)
{
    // Brings a peer set up from the original slots to the state of the running match. It can only
    // take slots away: connections and stores must already exist for the players who are still
    // there.
    GameInfo* game = m_host.gameInfo();
    for (int i = 0; i < SLOTS; ++i) {
        // The local slot is kept even if the snapshot does not list it as connected, which may be
        // so when it was taken before this player's return.
        if (i == m_localSlot || (snapshot.connectedMask & slotBit(i)) != 0)
            continue;
        m_connections[i].reset();
        m_frameStores[i].reset();
        if (GameSlot* record = game != nullptr ? game->slotAt(i) : nullptr)
            record->markLeft(int32_t(snapshot.frame));
    }
    for (int i = 0; i < SLOTS; ++i) {
        m_returnWindows[i] = {};
        // A window is taken over only for a slot that is not connected, with its original start
        // frame, so that it ends at the same time on every peer.
        if ((snapshot.connectedMask & slotBit(i)) == 0 && snapshot.windowStarts[i] != 0)
            m_returnWindows[i] = {true, snapshot.windowStarts[i], false};
        const uint8_t candidate = snapshot.routerCandidates[i];
        // Values outside the slot range, such as the no-slot mark, become -1, the empty mark used
        // here.
        m_packetRouterOrder[i] = candidate < SLOTS ? candidate : -1;
    }
    if (snapshot.packetRouter < SLOTS)
        m_packetRouterSlot = snapshot.packetRouter;
    m_events->refreshPlayerList();
}

void ConnectionManager::resetFrameStores()
{
    // Empties the records but keeps the stores, so the set of slots taking part does not change.
    for (auto& store : m_frameStores)
        if (store)
            store->reset();
}
