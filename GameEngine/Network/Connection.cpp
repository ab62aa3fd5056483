/*
 * Queues commands for one peer, packs them into packets and repeats them until they are
 * acknowledged. sendNetCommandMsg queues a command, split into chunks if it is too large for a
 * packet; update and sendNow then run sendPass, which hands packets to the transport. Commands
 * that need an id stay queued until processAck removes them, while the others leave once packed.
 * The queue, its count and the flag for waiting acknowledgements must stay in step, so single
 * removals go through unlinkQueued. Nothing is sent until both a transport and a user are set.
 */
#include "GameEngine/Network/Connection.h"

#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Network/NetPacket.h"
#include "GameEngine/Network/PacketSink.h"

namespace {

// Tests whether a command fits into one packet; shared by every connection.
NetPacket* scratchPacket = nullptr;

// Created on first use and kept for later probes. After releaseConnectionScratchPacket the next
// probe simply creates another one. There is no locking, so probes must not run on two threads at
// once.
NetPacket& theScratchPacket()
{
    if (scratchPacket == nullptr)
        scratchPacket = new NetPacket;
    return *scratchPacket;
}

bool fitsIntoOnePacket(NetCommandMsg* command, uint8_t relayMask)
{
    NetPacket& packet = theScratchPacket();
    packet.reset();
    NetCommandRef probe(command);
    probe.setRelayMask(relayMask);
    const bool fits = packet.addCommand(&probe);
    packet.reset();
    return fits;
}

} // namespace

void releaseConnectionScratchPacket()
{
    delete scratchPacket;
    scratchPacket = nullptr;
}

Connection::Connection(Os::Clock& clock) : m_clock(clock), m_sendQueue(std::make_unique<NetCommandList>()) {}

Connection::~Connection() = default;

void Connection::init()
{
    m_user.reset();
    m_transport = nullptr;
    clearQueue();
    m_sendInterval = 1;
    m_lastSendTime = 0;
    m_quitting = false;
    m_quitTime = 0;
}

// Takes ownership of the user and lets go of the one held before, so the caller must not delete
// it.
void Connection::setUser(User* user)
{
    m_user.reset(user);
}

NetCommandRef* Connection::enqueue(NetCommandMsg* command, uint8_t relayMask)
{
    // The warning is logged once per full spell; unlinkQueued rearms it when the count drops below
    // the maximum.
    if (m_queuedCount >= MAX_QUEUED_COMMANDS) {
        if (!m_reportedFull) {
            m_reportedFull = true;
            logFormat(LogCategory::Net, LogLevel::Warn,
                      "Send queue of the peer on port %u is full (%d commands): refusing commands until it drains",
                      unsigned(m_user ? m_user->getPort() : 0), MAX_QUEUED_COMMANDS);
        }
        return nullptr;
    }
    NetCommandRef* reference = m_sendQueue->addMessage(command);
    if (reference == nullptr)
        return nullptr;
    reference->setRelayMask(relayMask);
    ++m_queuedCount;
    if (isAckType(command->getCommandType()))
        m_ackWaiting = true;
    return reference;
}

// Takes the reference out of the list but does not delete it, so the caller becomes responsible
// for it. removeQueued is the variant that also deletes.
void Connection::unlinkQueued(NetCommandRef* reference)
{
    m_sendQueue->removeMessage(reference);
    if (--m_queuedCount < MAX_QUEUED_COMMANDS)
        m_reportedFull = false;
}

void Connection::removeQueued(NetCommandRef* reference)
{
    unlinkQueued(reference);
    delete reference;
}

void Connection::clearQueue()
{
    m_sendQueue->reset();
    // Emptying the list bypasses unlinkQueued, so the count and both flags are reset by hand.
    m_queuedCount = 0;
    m_reportedFull = false;
    m_ackWaiting = false;
}

bool Connection::sendNetCommandMsg(NetCommandMsg* command, uint8_t relayMask)
{
    if (m_quitting || command == nullptr)
        return false;
    if (fitsIntoOnePacket(command, relayMask))
        return enqueue(command, relayMask) != nullptr;

    NetCommandRef whole(command);
    whole.setRelayMask(relayMask);
    bool queuedAny = false;
    for (const std::unique_ptr<NetPacket>& packet : splitCommand(whole)) {
        const std::unique_ptr<NetCommandList> chunks = packet->getCommandList();
        for (NetCommandRef* chunk = chunks->getFirstMessage(); chunk != nullptr; chunk = chunk->getNext()) {
            // The packet form of a chunk carries no frame: keep the wrapped command's.
            chunk->getCommand()->setExecutionFrame(command->getExecutionFrame());
            // enqueue stands on the left of the || so that it runs for each chunk; the other way
            // round, the first success would short-circuit the rest. The result is true if at
            // least one chunk was queued.
            queuedAny = enqueue(chunk->getCommand(), relayMask) != nullptr || queuedAny;
        }
    }
    return queuedAny;
}

int Connection::update()
{
    const uint32_t now = m_clock.multimediaTimeMs();
    // After setQuitting the queue keeps being sent for QUIT_FLUSH_MS; past that, whatever is left
    // is dropped.
    if (m_quitting && Os::elapsedMilliseconds(now, m_quitTime) > QUIT_FLUSH_MS) {
        clearQueue();
        return 0;
    }
    // Acknowledgements do not wait for the send interval. With an interval of 50 and the last full
    // pass 20 ms ago, a waiting acknowledgement goes out now and other commands stay queued.
    if (int64_t(Os::elapsedMilliseconds(now, uint32_t(m_lastSendTime))) < m_sendInterval)
        return m_ackWaiting ? sendPass(now, true) : 0;
    return sendPass(now, false);
}

// Skips the interval and the quit deadline, but commands sent recently still wait for their resend
// timeout.
int Connection::sendNow()
{
    return sendPass(m_clock.multimediaTimeMs(), false);
}

int Connection::sendPass(uint32_t now, bool acksOnly)
{
    if (m_transport == nullptr || m_user == nullptr)
        return 0;

    auto isDue = [now, acksOnly](const NetCommandRef& reference) {
        if (acksOnly && !isAckType(reference.getCommand()->getCommandType()))
            return false;
        // -1 marks a command not sent yet. It is tested first because the cast below would turn it
        // into 4294967295, an ordinary clock value.
        return reference.getLastSentTime() == -1 ||
               Os::elapsedMilliseconds(now, uint32_t(reference.getLastSentTime())) > RESEND_TIMEOUT_MS;
    };
    // Set again below for an acknowledgement that does not get out in this pass.
    m_ackWaiting = false;

    int packets = 0;
    NetCommandRef* next = m_sendQueue->getFirstMessage();
    bool accepted = true;
    while (next != nullptr && accepted) {
        const std::unique_ptr<NetPacket> packet(new NetPacket);
        packet->setDestination(m_user->getAddress(), m_user->getPort());
        while (next != nullptr) {
            NetCommandRef* reference = next;
            // Fetched before the reference is handled, because removeQueued may delete it below.
            next = reference->getNext();
            if (!isDue(*reference))
                continue;
            // The command that does not fit waits for a later pass.
            if (!packet->addCommand(reference)) {
                // next already points past this command, so the following packet starts with the
                // one after it and the loop always advances. Its sent time is untouched, which
                // leaves it due in the next pass.
                m_ackWaiting = m_ackWaiting || isAckType(reference->getCommand()->getCommandType());
                break;
            }
            if (reference->getLastSentTime() != -1)
                ++m_resentCount;
            // A command with an id is stamped and kept, so it becomes due again after
            // RESEND_TIMEOUT_MS unless processAck takes it out first.
            if (reference->getCommand()->needsCommandId())
                reference->setLastSentTime(now);
            else
                removeQueued(reference);
        }
        // The packet stays empty when none of the remaining commands was due. A refusal by the
        // transport ends the whole pass.
        if (packet->getNumCommands() > 0) {
            ++packets;
            accepted = m_transport->queuePacket(packet->getAddress(), packet->getPort(), packet->getData(),
                                                std::size_t(packet->getLength()), false);
            // A pass of acknowledgements alone leaves the batching of the other commands as it was.
            if (!acksOnly)
                m_lastSendTime = now;
        }
    }
    // Acknowledgements the sink refused, or that stand behind a command that did not fit.
    for (NetCommandRef* reference = next; reference != nullptr && !m_ackWaiting; reference = reference->getNext())
        m_ackWaiting = isAckType(reference->getCommand()->getCommandType());
    return packets;
}

std::unique_ptr<NetCommandRef> Connection::processAck(const NetCommandMsg& ack)
{
    const int32_t type = ack.getCommandType();
    // The cast below relies on this check: only these two types are read as NetAckCommandMsg.
    if (type != NET_COMMAND_ACK_BOTH && type != NET_COMMAND_ACK_STAGE1)
        return nullptr;
    const auto& fields = static_cast<const NetAckCommandMsg&>(ack);
    // Both the id and the player must match. A repeated acknowledgement finds nothing and returns
    // null, since the first one removed the command.
    NetCommandRef* reference = m_sendQueue->findCommandById(fields.getAckedCommandId(), fields.getAckedPlayer());
    if (reference == nullptr)
        return nullptr;
    // Unlinked rather than removed, because the reference is handed to the caller, who now owns
    // it.
    unlinkQueued(reference);
    return std::unique_ptr<NetCommandRef>(reference);
}

void Connection::keepOnlyCommandsFrom(uint32_t slot)
{
    for (NetCommandRef* reference = m_sendQueue->getFirstMessage(); reference != nullptr;) {
        // Read before removeQueued can delete the reference.
        NetCommandRef* next = reference->getNext();
        if (reference->getCommand()->getPlayerSlot() != slot)
            removeQueued(reference);
        reference = next;
    }
}

void Connection::setQuitting()
{
    m_quitting = true;
    // Starts the flush period that update measures; a second call starts it afresh. New commands
    // are refused from here on until init clears the flag.
    m_quitTime = m_clock.multimediaTimeMs();
}
