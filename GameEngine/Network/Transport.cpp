/*
 * Carries a game's datagrams between peers over one socket, sealed under per-peer session keys
 * where a session exists. Outgoing packets wait in slots until flush seals and sends them, through
 * the relay for peers listed there and otherwise to the address book's route. receive sorts each
 * arriving datagram by its leading bytes: rendezvous and lobby messages go into the raw ring,
 * lockstep packets into the incoming slots, by way of the condition simulator when that is active.
 * Sealed datagrams that do not open under their sender's session are kept and tried under the
 * other sessions at the end of the pass. update runs receive before flush; open has to succeed
 * before either does any work.
 */
#include "GameEngine/Network/Transport.h"

#include "GameEngine/Common/CommandLineTarget.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Network/PeerAddressBook.h"
#include "GameEngine/Network/RendezvousCodec.h"
#include "Platform/Monocypher/Monocypher.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace {

// Negative settings count as 0; a bare cast would turn -5 into 4294967291.
uint32_t atLeastZero(int32_t value)
{
    return value < 1 ? 0u : uint32_t(value);
}

// Tests length and tag only, the length first so that memcmp reads bytes that arrived. Whether the
// datagram is genuine is decided later by openPacket.
bool isSealedDatagram(const uint8_t* bytes, std::size_t length)
{
    return length >= SealedOverheadBytes && std::memcmp(bytes, SealedDatagramTag, sizeof(SealedDatagramTag)) == 0;
}

// The counter of a sealed datagram (bytes 4..11, little-endian).
uint64_t sealedCounter(const uint8_t* bytes)
{
    uint64_t counter = 0;
    // Bytes 2C 01 followed by six zeros give 0x2C + 0x01 * 256 = 300. The cast to 64 bits comes
    // before the shift because the upper bytes move by up to 56 bits.
    for (std::size_t i = 0; i < 8; ++i)
        counter |= uint64_t(bytes[4 + i]) << (8 * i);
    return counter;
}

} // namespace

TransportOptions transportOptionsFrom(const CommandLineTarget& settings)
{
    TransportOptions options;
    options.withIPv6 = settings.localNetworkTestCount == 0;
    options.conditions.delay = atLeastZero(settings.netDelayMs);
    options.conditions.jitter = atLeastZero(settings.netJitterMs);
    options.conditions.loss = atLeastZero(settings.netLossPercent);
    options.conditions.duplicate = atLeastZero(settings.netDuplicatePercent);
    options.conditions.reorder = atLeastZero(settings.netReorderPercent);
    options.conditions.seed = settings.netSeed;
    return options;
}

Transport::Transport(Os::Clock& clock, Os::SocketFactory& sockets) : m_clock(clock), m_socket(sockets, clock) {}

Transport::~Transport()
{
    close();
}

bool Transport::openSockets(uint32_t localIPv4, uint16_t port)
{
    return m_socket.open(localIPv4, port, m_withIPv6);
}

bool Transport::open(uint32_t localIPv4, uint16_t port, const TransportOptions& options)
{
    // The old setting is kept because openSockets reads the member, not an argument; a failed open
    // puts it back and returns before queues, counters and limiter are reset.
    const bool withIPv6 = m_withIPv6;
    m_withIPv6 = options.withIPv6;
    if (!openSockets(localIPv4, port)) {
        m_withIPv6 = withIPv6;
        return false;
    }
    // A payload length of 0 is what marks a slot as free, so this empties both queues without
    // touching their bytes.
    for (TransportSlot& slot : m_outgoing)
        slot.payloadLength = 0;
    for (TransportSlot& slot : m_incoming)
        slot.payloadLength = 0;
    m_rawHead = m_rawCount = 0;
    m_traffic = {};
    m_totals = {};
    m_refusals = {};
    m_refusalsReported = {};
    m_refusalReported = false;
    m_second = 0;
    m_secondStart = m_clock.multimediaTimeMs();
    // Counting from the opening time means the first rebind can happen only after a full
    // RebindIntervalMs.
    m_lastRebind = m_secondStart;
    m_localPort = m_socket.port();
    NetConditionSettings conditions = options.conditions;
    // A seed of 0 asks for one derived here, so that two processes on one machine usually lose and
    // delay different packets: port 8088 and process 4242 give 3850. Any other seed is used as
    // given, which makes a run repeatable.
    if (conditions.seed == 0)
        conditions.seed = uint32_t(m_localPort) ^ uint32_t(::getpid());
    m_simulator.configure(conditions);
    m_limiter.init(PeerRate, PeerBurst, SharedRate, SharedBurst);
    return true;
}

// Ends every session through dropSession, so their keys are retired too, and forgets the relay and
// the failed sources. Packets still in the outgoing and incoming slots stay until the next
// successful open.
void Transport::close()
{
    m_simulator.clear();
    for (PeerSessionSlot& slot : m_sessions) {
        if (slot.live)
            dropSession(slot);
    }
    // dropSession does not change the count, so it is set once for the whole table.
    m_liveSessionCount = 0;
    m_relayEndpoint = NetAddress{};
    m_relaySessionId = 0;
    m_relayLocalId = 0;
    m_relayPeerCount = 0;
    m_socket.close();
    m_rawHead = m_rawCount = 0;
    m_failedSourceCount = m_nextFailedSource = 0;
}

// Reopens the socket after its local address has gone away, for example when a network interface
// changed. Does nothing while the socket does not report that.
void Transport::rebindIfNeeded()
{
    if (!m_socket.addressNotAvailable())
        return;
    const uint32_t now = m_clock.multimediaTimeMs();
    if (Os::elapsedMilliseconds(now, m_lastRebind) < RebindIntervalMs)
        return;
    // Set before the attempt, so a failed rebind also waits a full interval before the next one.
    m_lastRebind = now;
    const uint16_t oldPort = m_localPort;
    // The old port is tried first because peers already send to it; port 0 then lets the system
    // choose a free one. Local address 0 binds to every interface instead of the one that was
    // lost.
    if (!openSockets(0, oldPort) && !openSockets(0, 0))
        return;
    m_localPort = m_socket.port();
    // Routes are looked up by local port, so those learned under the old port would not be found
    // under the new one without this copy.
    if (m_localPort != oldPort)
        PeerAddressBook::instance().copyRoutes(oldPort, m_localPort);
}

// ---- Peer sessions ----

PeerSessionSlot* Transport::findPeerSession(uint32_t peerId)
{
    for (PeerSessionSlot& slot : m_sessions) {
        if (slot.live && slot.peerId == peerId)
            return &slot;
    }
    return nullptr;
}

bool Transport::hasPeerSession(uint32_t peerId) const
{
    // The cast only shares the search with the non-const version; nothing is modified.
    return const_cast<Transport*>(this)->findPeerSession(peerId) != nullptr;
}

// Installs a session from 64 key bytes, the send key in the first 32 and the receive key in the
// last 32. Returns true with the peer trusted, or false for different keys on a live peer, retired
// keys or a full table.
bool Transport::addPeerSession(uint32_t peerId, uint16_t port, const uint8_t keys[64])
{
    const uint32_t now = m_clock.multimediaTimeMs();
    if (PeerSessionSlot* live = findPeerSession(peerId)) {
        // Repeating a call with the same keys leaves the running session and its counters alone.
        // crypto_verify32 returns 0 for equal keys, and the single | makes both comparisons run
        // whatever the first one finds.
        const bool same =
            (crypto_verify32(live->session.sendKey, keys) | crypto_verify32(live->session.receiveKey, keys + 32)) == 0;
        if (!same)
            return false;
        m_limiter.setTrusted(peerId, true, now);
        return true;
    }
    // Keys retired by dropSession are refused, so an ended session does not start again under its
    // old keys.
    if (packetKeysRetired(keys))
        return false;
    for (PeerSessionSlot& slot : m_sessions) {
        if (slot.live)
            continue;
        slot.live = true;
        slot.peerId = peerId;
        slot.port = port;
        slot.hasPendingPath = false;
        installPacketKeys(slot.session, keys);
        ++m_liveSessionCount;
        m_limiter.setTrusted(peerId, true, now);
        // Balanced by the unpin in dropSession; each installed session holds one pin.
        PeerAddressBook::instance().pin(peerId);
        return true;
    }
    return false;
}

// Clears one slot but leaves m_liveSessionCount and the limiter's mark to the caller. The keys are
// retired before the session holding them is reset, and the peer is unpinned before its id is
// cleared.
void Transport::dropSession(PeerSessionSlot& slot)
{
    retirePacketKeys(slot.session);
    resetPacketSession(slot.session);
    PeerAddressBook::instance().unpin(slot.peerId);
    slot.live = false;
    slot.peerId = 0;
    slot.port = 0;
    slot.hasPendingPath = false;
}

void Transport::removePeerSession(uint32_t peerId)
{
    PeerSessionSlot* slot = findPeerSession(peerId);
    if (slot == nullptr)
        return;
    dropSession(*slot);
    --m_liveSessionCount;
    m_limiter.setTrusted(peerId, false, m_clock.multimediaTimeMs());
}

void Transport::keepOnlyPeerSessions(const uint32_t* peerIds, std::size_t count)
{
    for (PeerSessionSlot& slot : m_sessions) {
        if (!slot.live)
            continue;
        // A null list keeps nobody, so every session is removed. Removing inside the loop is
        // possible because slots are cleared in place and do not move.
        const bool listed = peerIds != nullptr && std::find(peerIds, peerIds + count, slot.peerId) != peerIds + count;
        if (!listed)
            removePeerSession(slot.peerId);
    }
}

// Changes only the rate limiter's mark; no session has to exist for the peer.
void Transport::markPeerSession(uint32_t peerId, bool trusted)
{
    m_limiter.setTrusted(peerId, trusted, m_clock.multimediaTimeMs());
}

void Transport::clearSessionMarks()
{
    m_limiter.clearTrustedMarks();
}

// ---- Sending ----

bool Transport::queuePacket(uint32_t peerId, uint16_t port, const uint8_t* bytes, std::size_t length, bool skipSession)
{
    // The limit is the adjustable m_maxPayload, which setMaxPayload keeps within
    // MaxLegacyPayloadBytes.
    if (bytes == nullptr || length < 1 || length > std::size_t(m_maxPayload))
        return false;
    for (TransportSlot& slot : m_outgoing) {
        if (slot.payloadLength != 0)
            continue;
        // Only the plain form is built here. Sealing waits for flush, so a session added or
        // removed in between decides how the packet leaves.
        encodeLegacyDatagram(bytes, length, slot.datagram);
        slot.payloadLength = int32_t(length);
        slot.peerId = peerId;
        slot.port = port;
        slot.skipSession = skipSession;
        slot.arrivedSealed = false;
        return true;
    }
    return false;
}

// Moves the statistics to the next slot once more than 1000 ms have passed: at 1000 ms it stays,
// at 1001 ms it moves. One call moves at most one slot, however long the gap.
void Transport::advanceSecond()
{
    const uint32_t now = m_clock.multimediaTimeMs();
    if (Os::elapsedMilliseconds(now, m_secondStart) <= 1000)
        return;
    m_secondStart = now;
    m_second = (m_second + 1) % StatisticSeconds;
    // The slot still holds counts from the previous trip round the ring, so it is cleared in every
    // counter before new ones are added.
    for (auto& ring : m_traffic)
        ring[m_second] = 0;
}

// Sends every queued packet. Returns false when the socket is closed or a packet had to be kept
// because the local address is gone.
bool Transport::flush()
{
    if (!m_socket.isOpen())
        return false;
    bool result = true;
    advanceSecond();
    uint8_t sealed[MaxLegacyDatagramBytes + SealedOverheadBytes];
    for (TransportSlot& slot : m_outgoing) {
        if (slot.payloadLength == 0)
            continue;
        const std::size_t length = std::size_t(slot.payloadLength) + LegacyHeaderBytes;
        // Without live sessions the search is skipped. skipSession leaves session null even for a
        // peer that has one, so the packet is then treated as plain.
        PeerSessionSlot* session = m_liveSessionCount > 0 && !slot.skipSession ? findPeerSession(slot.peerId) : nullptr;
        const uint8_t* out = slot.datagram;
        std::size_t outLength = length;
        if (session != nullptr) {
            outLength = sealPacket(session->session, slot.datagram, length, sealed);
            out = sealed;
        } else if (m_liveSessionCount > 0 && !m_plainAllowed) {
            outLength = 0; // no plain datagrams while sessions are live
        }
        // Reached when sealing failed or plain sending is not allowed; the packet is dropped, not
        // retried.
        if (outLength == 0) {
            slot.payloadLength = 0;
            continue;
        }
        if (sendToPeer(slot.peerId, slot.port, out, outLength)) {
            count(SentPackets, 1);
            count(SentBytes, uint32_t(outLength));
            slot.payloadLength = 0;
        } else if (m_socket.addressNotAvailable()) {
            // The slot stays occupied so the packet can go out after a rebind. It still holds the
            // plain datagram, which the next flush seals afresh. Other send failures drop the
            // packet, so one unreachable peer does not fill the queue.
            result = false;
        } else {
            slot.payloadLength = 0;
        }
    }
    return result;
}

bool Transport::isRelayPeer(uint32_t peerId) const
{
    return std::find(m_relayPeers.begin(), m_relayPeers.begin() + m_relayPeerCount, peerId) !=
           m_relayPeers.begin() + m_relayPeerCount;
}

// Chooses the way to a peer: the relay if one is set and lists the peer, otherwise the address
// book's route. Callers do the counting, with the length before the relay header: 500 bytes
// through the relay put 520 on the wire and count as 500.
bool Transport::sendToPeer(uint32_t peerId, uint16_t port, const uint8_t* bytes, std::size_t length)
{
    if (bytes == nullptr || length == 0)
        return false;
    if (m_relaySessionId != 0 && isRelayPeer(peerId)) {
        if (length > MaxSealedDatagramBytes)
            return false;
        uint8_t relayed[RelayHeaderBytes + MaxSealedDatagramBytes];
        encodeRelayHeader(RelayHeader{m_relaySessionId, m_relayLocalId, peerId}, relayed);
        std::memcpy(relayed + RelayHeaderBytes, bytes, length);
        return m_socket.send(relayed, length + RelayHeaderBytes, m_relayEndpoint) > 0;
    }
    const std::optional<NetAddress> address = PeerAddressBook::instance().resolve(peerId, m_localPort, port);
    // An IPv6 route cannot be used when only the IPv4 socket is open.
    if (!address || (address->family == NetFamilyIPv6 && !m_socket.hasIPv6()))
        return false;
    return m_socket.send(bytes, length, *address) > 0;
}

// Seals the bytes as they are, without the legacy header that queuePacket adds. The receiving side
// therefore expects a lobby message inside; anything else is decoded as a legacy datagram. Returns
// 0 if nothing was sealed.
std::size_t Transport::sealForPeer(uint32_t peerId, const uint8_t* bytes, std::size_t length, uint8_t* out,
                                   std::size_t outSize)
{
    PeerSessionSlot* session = findPeerSession(peerId);
    if (session == nullptr || bytes == nullptr || length < 1 || length > MaxLegacyPayloadBytes)
        return 0;
    return sealPacket(session->session, bytes, length, {out, outSize});
}

bool Transport::sendSealed(uint32_t peerId, uint16_t port, const uint8_t* bytes, std::size_t length)
{
    uint8_t sealed[MaxLegacyPayloadBytes + SealedOverheadBytes];
    const std::size_t sealedLength = sealForPeer(peerId, bytes, length, sealed, sizeof(sealed));
    if (sealedLength == 0 || !sendToPeer(peerId, port, sealed, sealedLength))
        return false;
    count(SentPackets, 1);
    count(SentBytes, uint32_t(sealedLength));
    return true;
}

// Sends to the given address, bypassing both relay and address book, and leaves the peer's stored
// route unchanged.
bool Transport::sendSealedTo(uint32_t peerId, const NetAddress& to, const uint8_t* bytes, std::size_t length)
{
    uint8_t sealed[MaxLegacyPayloadBytes + SealedOverheadBytes];
    const std::size_t sealedLength = sealForPeer(peerId, bytes, length, sealed, sizeof(sealed));
    if (sealedLength == 0 || m_socket.send(sealed, sealedLength, to) <= 0)
        return false;
    count(SentPackets, 1);
    count(SentBytes, uint32_t(sealedLength));
    return true;
}

bool Transport::sendRaw(const NetAddress& to, const uint8_t* bytes, std::size_t length)
{
    if (bytes == nullptr || length < 1 || length > MaxRawDatagramBytes || m_socket.send(bytes, length, to) <= 0)
        return false;
    count(SentPackets, 1);
    count(SentBytes, uint32_t(length));
    return true;
}

// ---- Receiving ----

void Transport::reject(std::size_t bytes, Refusal refusal)
{
    count(RejectedPackets, 1);
    count(RejectedBytes, uint32_t(bytes));
    ++m_refusals[std::size_t(refusal)];
}

void Transport::reportRefusals(uint32_t now)
{
    // The first refusal is reported at once, later ones at most once per interval. Nothing is
    // logged while the counts stand still.
    if (m_refusals == m_refusalsReported ||
        (m_refusalReported && Os::elapsedMilliseconds(now, m_refusalReportTime) < RefusalReportIntervalMs))
        return;
    RefusalCounts since{};
    for (std::size_t i = 0; i < RefusalKinds; ++i)
        since[i] = m_refusals[i] - m_refusalsReported[i];
    // The numbers are picked by Refusal value, so the order of the words here has to follow the
    // order of that enum.
    logFormat(
        LogCategory::Net, LogLevel::Warn,
        "Network: refused datagrams since the last report: %llu malformed, %llu forged, %llu replayed, %llu rate-limited",
        static_cast<unsigned long long>(since[0]), static_cast<unsigned long long>(since[1]),
        static_cast<unsigned long long>(since[2]), static_cast<unsigned long long>(since[3]));
    m_refusalsReported = m_refusals;
    m_refusalReported = true;
    m_refusalReportTime = now;
}

void Transport::storeRaw(const uint8_t* bytes, std::size_t length, const NetAddress& source, uint32_t peerId,
                         bool sealed, bool viaRelay)
{
    if (length < 1 || length > MaxRawDatagramBytes)
        return;
    // A full ring gives up its oldest entry. With head 5 the head moves to 6, and head + count
    // then wraps round to place 5, the one just freed.
    if (m_rawCount == RawRingSize) {
        m_rawHead = (m_rawHead + 1) % RawRingSize;
        --m_rawCount;
    }
    RawDatagram& raw = m_raw[(m_rawHead + m_rawCount) % RawRingSize];
    std::memcpy(raw.bytes, bytes, length);
    raw.length = int32_t(length);
    raw.source = source;
    raw.peerId = peerId;
    raw.wasSealed = sealed;
    raw.viaRelay = viaRelay;
    ++m_rawCount;
}

bool Transport::popRawDatagram(RawDatagram& out)
{
    if (m_rawCount == 0)
        return false;
    out = m_raw[m_rawHead];
    m_rawHead = (m_rawHead + 1) % RawRingSize;
    --m_rawCount;
    return true;
}

// Takes the first free slot. When all are taken the datagram is dropped, although acceptLegacy has
// already counted it as accepted.
void Transport::storeIncoming(const uint8_t* bytes, std::size_t length, uint32_t peerId, uint16_t port, bool sealed)
{
    for (TransportSlot& slot : m_incoming) {
        if (slot.payloadLength != 0)
            continue;
        std::memcpy(slot.datagram, bytes, length);
        slot.payloadLength = int32_t(length - LegacyHeaderBytes);
        slot.peerId = peerId;
        slot.port = port;
        slot.arrivedSealed = sealed;
        slot.skipSession = false;
        return;
    }
}

bool Transport::failedTrialRecently(const NetAddress& source, uint32_t now) const
{
    for (std::size_t i = 0; i < m_failedSourceCount; ++i) {
        const FailedSource& failed = m_failedSources[i];
        if (sameAddress(failed.source, source) && Os::elapsedMilliseconds(now, failed.time) < FailedSourceForgetMs)
            return true;
    }
    return false;
}

void Transport::rememberFailedTrial(const NetAddress& source, uint32_t now)
{
    // Once the memory is full, the oldest entry is overwritten.
    m_failedSources[m_nextFailedSource] = FailedSource{source, now};
    m_nextFailedSource = (m_nextFailedSource + 1) % FailedSourceMemory;
    m_failedSourceCount = std::min(m_failedSourceCount + 1, FailedSourceMemory);
}

void Transport::forgetFailedTrials(const NetAddress& source)
{
    for (std::size_t i = 0; i < m_failedSourceCount; ++i) {
        // The entry is blanked, not removed, so the ring's count and write position stay valid.
        if (sameAddress(m_failedSources[i].source, source))
            m_failedSources[i].source = NetAddress{};
    }
}

// Keeps a datagram that did not open under its sender's own session for runTrials. Places are
// limited because each candidate may cost one opening per live session.
void Transport::offerTrial(const uint8_t* bytes, std::size_t length, const NetAddress& source, uint32_t ownPeerId,
                           Refusal refusal, PassState& pass)
{
    const bool failedBefore = failedTrialRecently(source, pass.now);
    std::size_t place = pass.trialCount;
    if (place == MaxTrialOpeningsPerPass) {
        // Full. A source that failed recently takes no place from another; a fresh one first takes
        // the place of such a source, else competes evenly with the other fresh ones (after k fresh
        // offers every one of them holds a place with chance 64 / k).
        if (failedBefore) {
            reject(length, refusal);
            return;
        }
        const auto old = std::find_if(m_trials.begin(), m_trials.end(),
                                      [](const TrialCandidate& candidate) { return candidate.failedBefore; });
        if (old != m_trials.end()) {
            place = std::size_t(old - m_trials.begin());
        } else {
            // With 64 places held by fresh candidates, the 65th fresh offer draws from 0 to 64: 0
            // to 63 replaces that place, 64 loses. That is a chance of 64 in 65.
            place = std::size_t(getClientRandomInt(0, int(pass.freshCandidates)));
            if (place >= MaxTrialOpeningsPerPass) {
                // A losing offer still counts, otherwise the next one would draw from too small a
                // range and have too good a chance.
                ++pass.freshCandidates;
                reject(length, refusal);
                return;
            }
        }
        // The displaced datagram is counted as refused now, with its own reason, since runTrials
        // will not see it.
        reject(m_trials[place].length, m_trials[place].refusal);
    } else {
        ++pass.trialCount;
    }
    if (!failedBefore)
        ++pass.freshCandidates;
    TrialCandidate& candidate = m_trials[place];
    // Copied because receive reuses its buffer for the next datagram. handleDatagram has already
    // held the length to MaxSealedDatagramBytes.
    std::memcpy(candidate.bytes, bytes, length);
    candidate.length = length;
    candidate.source = source;
    candidate.ownPeerId = ownPeerId;
    candidate.failedBefore = failedBefore;
    candidate.refusal = refusal;
}

void Transport::runTrials(const PassState& pass)
{
    uint8_t payload[MaxSealedDatagramBytes];
    for (std::size_t i = 0; i < pass.trialCount; ++i) {
        const TrialCandidate& candidate = m_trials[i];
        ++m_trialOpenings;
        uint32_t opener = 0;
        std::ptrdiff_t opened = -1;
        for (PeerSessionSlot& slot : m_sessions) {
            // The sender's own session was already tried in handleDatagram.
            if (!slot.live || slot.peerId == candidate.ownPeerId)
                continue;
            opened = openPacket(slot.session, candidate.bytes, candidate.length, {payload, sizeof(payload)}, true);
            if (opened >= 0) {
                opener = slot.peerId;
                break;
            }
        }
        if (opened < 0) {
            // Remembering the source puts its next datagrams behind fresh ones when places run
            // short.
            rememberFailedTrial(candidate.source, pass.now);
            reject(candidate.length, candidate.refusal);
            continue;
        }
        // One genuine datagram clears the source's record, even if its content is refused just
        // below.
        forgetFailedTrials(candidate.source);
        if (opened < 1 || std::size_t(opened) > MaxLegacyDatagramBytes) {
            reject(candidate.length, Refusal::Malformed);
            continue;
        }
        acceptSealed(candidate.bytes, payload, std::size_t(opened), opener, candidate.source, false, pass);
    }
}

void Transport::acceptSealed(const uint8_t* sealed, uint8_t* payload, std::size_t length, uint32_t peerId,
                             const NetAddress& source, bool viaRelay, const PassState& pass)
{
    // Through a relay the source is the relay's address, which says nothing about the peer's own
    // path. The session exists, because it has just opened this datagram.
    if (!viaRelay)
        followPath(*findPeerSession(peerId), source, sealedCounter(sealed));
    if (isLobbyMessage(payload, length)) {
        storeRaw(payload, length, source, peerId, true, viaRelay);
        return;
    }
    acceptLegacy(payload, length, peerId, source, true, viaRelay, pass);
}

// Moves a peer's route only after two datagrams from the new address with rising counters. With
// the route at A, counter 100 from B makes B pending and 101 from B switches to it. A datagram
// from A in between cancels B, and one from a third address replaces it.
void Transport::followPath(PeerSessionSlot& slot, const NetAddress& source, uint64_t counter)
{
    PeerAddressBook& book = PeerAddressBook::instance();
    const std::optional<NetAddress> current = book.resolve(slot.peerId, m_localPort, slot.port);
    // Nowhere to send yet, or the way it already goes: nothing to validate.
    if (!current || sameAddress(*current, source)) {
        book.setRoute(slot.peerId, m_localPort, source);
        slot.hasPendingPath = false;
        return;
    }
    if (slot.hasPendingPath && sameAddress(slot.pendingPath, source)) {
        if (counter > slot.pendingCounter) {
            book.setRoute(slot.peerId, m_localPort, source);
            slot.hasPendingPath = false;
        } else {
            // An older datagram arrived late. Its counter becomes the new mark: after 100 and then
            // 90, a 95 is enough to switch.
            slot.pendingCounter = counter;
        }
        return;
    }
    slot.hasPendingPath = true;
    slot.pendingPath = source;
    slot.pendingCounter = counter;
}

// Callers enter an IPv6 source only after the datagram has passed their format check, so
// unrecognised traffic adds no entries to the book.
void Transport::enterSource(const NetAddress& source)
{
    if (source.family == NetFamilyIPv6)
        PeerAddressBook::instance().idForAddress(source);
}

void Transport::acceptLegacy(uint8_t* bytes, std::size_t length, uint32_t peerId, const NetAddress& source, bool sealed,
                             bool viaRelay, const PassState& pass)
{
    if (!decodeLegacyDatagram(bytes, length)) {
        reject(length, Refusal::Malformed);
        return;
    }
    // Sealed datagrams have had their route handled by followPath, and relayed ones carry the
    // relay's address, so only plain direct ones set the route here.
    if (!sealed && !viaRelay) {
        enterSource(source);
        PeerAddressBook::instance().setRoute(peerId, m_localPort, source);
    }
    count(AcceptedPackets, 1);
    count(AcceptedBytes, uint32_t(length));
    if (m_simulator.settings().active())
        m_simulator.submit(bytes, length, peerId, source.port, pass.now, sealed ? 1 : 0);
    else
        storeIncoming(bytes, length, peerId, source.port, sealed);
}

void Transport::handleDatagram(uint8_t* bytes, std::size_t length, const NetAddress& source, PassState& pass)
{
    uint32_t peerId = 0;
    bool viaRelay = false;
    // A relay header counts only when it comes from the configured relay; from elsewhere the same
    // bytes are handled as an ordinary datagram.
    if (m_relaySessionId != 0 && sameAddress(source, m_relayEndpoint) && isRelayDatagram(bytes, length)) {
        RelayHeader header;
        if (!decodeRelayHeader(bytes, length, header) || header.relayGroupId != m_relaySessionId ||
            header.recipientId != m_relayLocalId || header.senderId == 0) {
            reject(length, Refusal::Malformed);
            return;
        }
        peerId = header.senderId;
        // From here on the checks see the inner datagram, and the limiter charges the sender named
        // in the header, not the relay.
        bytes += RelayHeaderBytes;
        length -= RelayHeaderBytes;
        viaRelay = true;
        if (length == 0) {
            reject(length, Refusal::Malformed);
            return;
        }
    } else {
        peerId = PeerAddressBook::instance().idForSource(source, m_localPort);
    }

    if (peerId == 0) {
        reject(length, Refusal::Malformed);
        return;
    }
    // Placed before any opening, so a flooding peer is turned away without the cost of decryption.
    if (!m_limiter.allow(peerId, pass.now)) {
        reject(length, Refusal::RateLimited);
        return;
    }
    // Accepted plain even while sessions are live. Inside a relay header such a message is not
    // recognised here and goes on to the later tests.
    if (!viaRelay && isRendezvousMessage(bytes, length)) {
        enterSource(source);
        storeRaw(bytes, length, source, peerId, false, false);
        return;
    }
    if (isSealedDatagram(bytes, length)) {
        if (length > MaxSealedDatagramBytes) {
            reject(length, Refusal::Malformed);
            return;
        }
        uint8_t payload[MaxSealedDatagramBytes];
        PeerSessionSlot* own = findPeerSession(peerId);
        // openPacket reports failure only as a negative number, so the reason is read from which
        // session counter rose during the call. Without an own session the refusal stays Forged.
        const uint64_t replayedBefore = own != nullptr ? own->session.replayedCount : 0;
        const uint64_t malformedBefore = own != nullptr ? own->session.malformedCount : 0;
        const std::ptrdiff_t opened =
            own != nullptr ? openPacket(own->session, bytes, length, {payload, sizeof(payload)}, false) : -1;
        Refusal refusal = Refusal::Forged;
        if (own != nullptr && own->session.replayedCount != replayedBefore)
            refusal = Refusal::Replayed;
        else if (own != nullptr && own->session.malformedCount != malformedBefore)
            refusal = Refusal::Malformed;
        if (opened < 0 && !viaRelay) {
            // Perhaps a peer whose address changed: tried under the other sessions at the end of the pass.
            offerTrial(bytes, length, source, peerId, refusal, pass);
            return;
        }
        if (opened < 0) {
            reject(length, refusal);
            return;
        }
        if (opened < 1 || std::size_t(opened) > MaxLegacyDatagramBytes) {
            reject(length, Refusal::Malformed);
            return;
        }
        acceptSealed(bytes, payload, std::size_t(opened), peerId, source, viaRelay, pass);
        return;
    }
    if (isLobbyMessage(bytes, length)) {
        if (!viaRelay)
            enterSource(source);
        // A plain lobby message is passed on with wasSealed false, so the reader can tell it from
        // one that came through a session.
        storeRaw(bytes, length, source, peerId, false, viaRelay);
        return;
    }
    // Once any session is live, plain lockstep packets are refused unless m_plainAllowed is set.
    // The test stands after the lobby and rendezvous branches so that those still get through.
    if (m_liveSessionCount > 0 && !m_plainAllowed) {
        reject(length, Refusal::Forged);
        return;
    }
    if (length > MaxLegacyDatagramBytes) {
        reject(length, Refusal::Malformed);
        return;
    }
    acceptLegacy(bytes, length, peerId, source, false, viaRelay, pass);
}

bool Transport::receive()
{
    if (!m_socket.isOpen())
        return false;
    PassState pass;
    pass.now = m_clock.multimediaTimeMs();
    bool result = true;
    uint8_t buffer[ReceiveBufferBytes];
    // The limit keeps a flood from holding the caller in this loop; what is left waits in the
    // socket for the next pass.
    for (std::size_t i = 0; i < MaxDatagramsPerPass; ++i) {
        NetAddress source;
        const int got = m_socket.receive(buffer, sizeof(buffer), source);
        if (got < 0)
            result = false;
        if (got <= 0)
            break;
        handleDatagram(buffer, std::size_t(got), source, pass);
    }
    // Trials run after the loop so that all datagrams of the pass compete for the places, and
    // before the report so that their refusals are included.
    runTrials(pass);
    reportRefusals(pass.now);
    if (m_simulator.settings().active()) {
        for (TransportSlot& slot : m_incoming) {
            if (slot.payloadLength != 0)
                continue;
            PendingDatagram due;
            // A datagram is taken from the simulator only once a free slot is found; with no slot
            // free it stays there for a later pass.
            if (!m_simulator.takeDue(pass.now, due))
                break;
            std::memcpy(slot.datagram, due.bytes.data(), due.bytes.size());
            slot.payloadLength = int32_t(due.bytes.size() - LegacyHeaderBytes);
            slot.peerId = due.peerId;
            slot.port = due.value;
            slot.arrivedSealed = due.flag != 0;
        }
    }
    return result;
}

bool Transport::update()
{
    const bool received = receive();
    const bool flushed = flush();
    // False only when the local address is gone and receiving or sending failed; other socket
    // errors do not show in the result.
    return !(m_socket.addressNotAvailable() && (!received || !flushed));
}

// ---- Statistics and settings ----

double Transport::average(Counter counter) const
{
    uint64_t sum = 0;
    for (std::size_t i = 0; i < StatisticSeconds; ++i) {
        // The running second is incomplete and would pull the average down, so it is left out and
        // the divisor is one less than the ring size. Just after opening, the unused seconds count
        // as zero.
        if (i != m_second)
            sum += m_traffic[counter][i];
    }
    return double(sum) / double(StatisticSeconds - 1);
}

double Transport::getIncomingBytesPerSecond() const
{
    return average(AcceptedBytes);
}

double Transport::getIncomingPacketsPerSecond() const
{
    return average(AcceptedPackets);
}

double Transport::getOutgoingBytesPerSecond() const
{
    return average(SentBytes);
}

double Transport::getOutgoingPacketsPerSecond() const
{
    return average(SentPackets);
}

double Transport::getRejectedBytesPerSecond() const
{
    return average(RejectedBytes);
}

double Transport::getRejectedPacketsPerSecond() const
{
    return average(RejectedPackets);
}

// A session id of 0 turns the relay off for both sending and receiving; the list of relayed peers
// is kept.
void Transport::setRelay(const NetAddress& relay, uint64_t sessionId, uint32_t localId)
{
    m_relayEndpoint = relay;
    m_relaySessionId = sessionId;
    m_relayLocalId = localId;
}

void Transport::setRelayPeer(uint32_t peerId, bool on)
{
    const auto end = m_relayPeers.begin() + m_relayPeerCount;
    const auto it = std::find(m_relayPeers.begin(), end, peerId);
    if (on) {
        // A peer already listed is not added twice, and a full list ignores the request.
        if (it == end && m_relayPeerCount < MaxRelayPeers)
            m_relayPeers[m_relayPeerCount++] = peerId;
    } else if (it != end) {
        // Closes the gap so the first m_relayPeerCount entries stay the valid ones: removing 7
        // from 5, 7, 9 leaves 5, 9.
        std::copy(it + 1, end, it);
        --m_relayPeerCount;
    }
}

void Transport::setMaxPayload(int payload)
{
    // Values below 1 restore the default and larger ones are capped, so an encoded packet fits its
    // slot.
    m_maxPayload = payload < 1 ? DefaultMaxPayload : std::min(payload, int(MaxLegacyPayloadBytes));
}

void Transport::learnPeerAddress(uint32_t peerId, const NetAddress& address)
{
    // Sets the route at once, without the two-datagram check of followPath. Peer id 0 means
    // unknown and is ignored, as is an address of no known family.
    if (peerId != 0 && (address.family == NetFamilyIPv4 || address.family == NetFamilyIPv6))
        PeerAddressBook::instance().setRoute(peerId, m_localPort, address);
}
