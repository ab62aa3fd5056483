#include "GameEngine/Network/Transport.h"

#include "GameEngine/Common/CommandLineTarget.h"
#include "GameEngine/Network/PeerAddressBook.h"
#include "GameEngine/Network/RendezvousCodec.h"
#include "Platform/Monocypher/Monocypher.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace {

uint32_t atLeastZero(int32_t value)
{
    return value < 1 ? 0u : uint32_t(value);
}

bool isSealedDatagram(const uint8_t* bytes, std::size_t length)
{
    return length >= SealedOverheadBytes && std::memcmp(bytes, SealedDatagramTag, sizeof(SealedDatagramTag)) == 0;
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
    const bool withIPv6 = m_withIPv6;
    m_withIPv6 = options.withIPv6;
    if (!openSockets(localIPv4, port)) {
        m_withIPv6 = withIPv6;
        return false;
    }
    for (TransportSlot& slot : m_outgoing)
        slot.payloadLength = 0;
    for (TransportSlot& slot : m_incoming)
        slot.payloadLength = 0;
    m_rawHead = m_rawCount = 0;
    m_traffic = {};
    m_second = 0;
    m_secondStart = m_clock.multimediaTimeMs();
    m_lastRebind = m_secondStart;
    m_localPort = m_socket.port();
    NetConditionSettings conditions = options.conditions;
    if (conditions.seed == 0)
        conditions.seed = uint32_t(m_localPort) ^ uint32_t(::getpid());
    m_simulator.configure(conditions);
    m_limiter.init(PeerRate, PeerBurst, SharedRate, SharedBurst);
    return true;
}

void Transport::close()
{
    m_simulator.clear();
    for (PeerSessionSlot& slot : m_sessions) {
        resetPacketSession(slot.session);
        slot.live = false;
        slot.peerId = 0;
        slot.port = 0;
    }
    m_liveSessionCount = 0;
    m_relayEndpoint = NetAddress{};
    m_relaySessionId = 0;
    m_relayLocalId = 0;
    m_relayPeerCount = 0;
    m_socket.close();
    m_rawHead = m_rawCount = 0;
}

void Transport::rebindIfNeeded()
{
    if (!m_socket.addressNotAvailable())
        return;
    const uint32_t now = m_clock.multimediaTimeMs();
    if (Os::elapsedMilliseconds(now, m_lastRebind) < RebindIntervalMs)
        return;
    m_lastRebind = now;
    const uint16_t oldPort = m_localPort;
    if (!openSockets(0, oldPort) && !openSockets(0, 0))
        return;
    m_localPort = m_socket.port();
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
    return const_cast<Transport*>(this)->findPeerSession(peerId) != nullptr;
}

bool Transport::addPeerSession(uint32_t peerId, uint16_t port, const uint8_t keys[64])
{
    const uint32_t now = m_clock.multimediaTimeMs();
    if (PeerSessionSlot* live = findPeerSession(peerId)) {
        const bool same = (crypto_verify32(live->session.sendKey, keys) | crypto_verify32(live->session.receiveKey, keys + 32)) == 0;
        if (!same)
            return false;
        m_limiter.setTrusted(peerId, true, now);
        return true;
    }
    for (PeerSessionSlot& slot : m_sessions) {
        if (slot.live)
            continue;
        slot.live = true;
        slot.peerId = peerId;
        slot.port = port;
        installPacketKeys(slot.session, keys);
        ++m_liveSessionCount;
        m_limiter.setTrusted(peerId, true, now);
        return true;
    }
    return false;
}

void Transport::removePeerSession(uint32_t peerId)
{
    PeerSessionSlot* slot = findPeerSession(peerId);
    if (slot == nullptr)
        return;
    resetPacketSession(slot->session);
    slot->live = false;
    slot->peerId = 0;
    slot->port = 0;
    --m_liveSessionCount;
    m_limiter.setTrusted(peerId, false, m_clock.multimediaTimeMs());
}

void Transport::keepOnlyPeerSessions(const uint32_t* peerIds, std::size_t count)
{
    for (PeerSessionSlot& slot : m_sessions) {
        if (!slot.live)
            continue;
        const bool listed = peerIds != nullptr && std::find(peerIds, peerIds + count, slot.peerId) != peerIds + count;
        if (!listed)
            removePeerSession(slot.peerId);
    }
}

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
    if (bytes == nullptr || length < 1 || length > std::size_t(m_maxPayload))
        return false;
    for (TransportSlot& slot : m_outgoing) {
        if (slot.payloadLength != 0)
            continue;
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

void Transport::advanceSecond()
{
    const uint32_t now = m_clock.multimediaTimeMs();
    if (Os::elapsedMilliseconds(now, m_secondStart) <= 1000)
        return;
    m_secondStart = now;
    m_second = (m_second + 1) % StatisticSeconds;
    for (auto& ring : m_traffic)
        ring[m_second] = 0;
}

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
        PeerSessionSlot* session =
            m_liveSessionCount > 0 && !slot.skipSession ? findPeerSession(slot.peerId) : nullptr;
        const uint8_t* out = slot.datagram;
        std::size_t outLength = length;
        if (session != nullptr) {
            outLength = sealPacket(session->session, slot.datagram, length, sealed);
            out = sealed;
        } else if (m_liveSessionCount > 0 && !m_plainAllowed) {
            outLength = 0; // no plain datagrams while sessions are live
        }
        if (outLength == 0) {
            slot.payloadLength = 0;
            continue;
        }
        if (sendToPeer(slot.peerId, slot.port, out, outLength)) {
            count(SentPackets, 1);
            count(SentBytes, uint32_t(outLength));
            slot.payloadLength = 0;
        } else if (m_socket.addressNotAvailable()) {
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
    if (!address || (address->family == NetFamilyIPv6 && !m_socket.hasIPv6()))
        return false;
    return m_socket.send(bytes, length, *address) > 0;
}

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

void Transport::reject(std::size_t bytes)
{
    count(RejectedPackets, 1);
    count(RejectedBytes, uint32_t(bytes));
}

void Transport::storeRaw(const uint8_t* bytes, std::size_t length, const NetAddress& source, uint32_t peerId,
                         bool sealed, bool viaRelay)
{
    if (length < 1 || length > MaxRawDatagramBytes)
        return;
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

std::ptrdiff_t Transport::openSealed(const uint8_t* bytes, std::size_t length, uint8_t* out, std::size_t outSize,
                                     uint32_t& peerId, bool viaRelay, const NetAddress& source, PassState& pass)
{
    PeerSessionSlot* own = findPeerSession(peerId);
    if (own != nullptr) {
        const std::ptrdiff_t opened = openPacket(own->session, bytes, length, {out, outSize}, false);
        if (opened >= 0)
            return opened;
    }
    if (viaRelay)
        return -1;
    // A peer whose address changed: try the other sessions quietly, within the pass's cap, and
    // once per source.
    for (std::size_t i = 0; i < pass.failedSourceCount; ++i) {
        if (sameAddress(pass.failedSources[i], source))
            return -1;
    }
    if (pass.trialsLeft == 0)
        return -1;
    --pass.trialsLeft;
    ++m_trialOpenings;
    for (PeerSessionSlot& slot : m_sessions) {
        if (!slot.live || &slot == own)
            continue;
        const std::ptrdiff_t opened = openPacket(slot.session, bytes, length, {out, outSize}, true);
        if (opened >= 0) {
            peerId = slot.peerId;
            return opened;
        }
    }
    if (pass.failedSourceCount < pass.failedSources.size())
        pass.failedSources[pass.failedSourceCount++] = source;
    return -1;
}

void Transport::acceptLegacy(uint8_t* bytes, std::size_t length, uint32_t peerId, const NetAddress& source,
                             bool sealed, bool viaRelay, const PassState& pass)
{
    if (!decodeLegacyDatagram(bytes, length)) {
        reject(length);
        return;
    }
    if (!sealed && !viaRelay)
        PeerAddressBook::instance().setRoute(peerId, m_localPort, source);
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
    if (m_relaySessionId != 0 && sameAddress(source, m_relayEndpoint) && isRelayDatagram(bytes, length)) {
        RelayHeader header;
        if (!decodeRelayHeader(bytes, length, header) || header.relayGroupId != m_relaySessionId ||
            header.recipientId != m_relayLocalId || header.senderId == 0) {
            reject(length);
            return;
        }
        peerId = header.senderId;
        bytes += RelayHeaderBytes;
        length -= RelayHeaderBytes;
        viaRelay = true;
        if (length == 0) {
            reject(length);
            return;
        }
    } else {
        peerId = PeerAddressBook::instance().idForSource(source, m_localPort);
    }

    if (peerId == 0 || !m_limiter.allow(peerId, pass.now)) {
        reject(length);
        return;
    }
    if (!viaRelay && isRendezvousMessage(bytes, length)) {
        storeRaw(bytes, length, source, peerId, false, false);
        return;
    }
    if (isSealedDatagram(bytes, length)) {
        if (length > MaxSealedDatagramBytes) {
            reject(length);
            return;
        }
        uint8_t payload[MaxSealedDatagramBytes];
        const std::ptrdiff_t opened =
            openSealed(bytes, length, payload, sizeof(payload), peerId, viaRelay, source, pass);
        if (opened < 1 || std::size_t(opened) > MaxLegacyDatagramBytes) {
            reject(length);
            return;
        }
        if (!viaRelay)
            PeerAddressBook::instance().setRoute(peerId, m_localPort, source);
        if (isLobbyMessage(payload, std::size_t(opened))) {
            storeRaw(payload, std::size_t(opened), source, peerId, true, viaRelay);
            return;
        }
        acceptLegacy(payload, std::size_t(opened), peerId, source, true, viaRelay, pass);
        return;
    }
    if (isLobbyMessage(bytes, length)) {
        storeRaw(bytes, length, source, peerId, false, viaRelay);
        return;
    }
    if ((m_liveSessionCount > 0 && !m_plainAllowed) || length > MaxLegacyDatagramBytes) {
        reject(length);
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
    for (std::size_t i = 0; i < MaxDatagramsPerPass; ++i) {
        NetAddress source;
        const int got = m_socket.receive(buffer, sizeof(buffer), source);
        if (got < 0)
            result = false;
        if (got <= 0)
            break;
        handleDatagram(buffer, std::size_t(got), source, pass);
    }
    if (m_simulator.settings().active()) {
        for (TransportSlot& slot : m_incoming) {
            if (slot.payloadLength != 0)
                continue;
            PendingDatagram due;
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
    return !(m_socket.addressNotAvailable() && (!received || !flushed));
}

// ---- Statistics and settings ----

double Transport::average(Counter counter) const
{
    uint64_t sum = 0;
    for (std::size_t i = 0; i < StatisticSeconds; ++i) {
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
        if (it == end && m_relayPeerCount < MaxRelayPeers)
            m_relayPeers[m_relayPeerCount++] = peerId;
    } else if (it != end) {
        std::copy(it + 1, end, it);
        --m_relayPeerCount;
    }
}

void Transport::setMaxPayload(int payload)
{
    m_maxPayload = payload < 1 ? DefaultMaxPayload : std::min(payload, int(MaxLegacyPayloadBytes));
}

void Transport::learnPeerAddress(uint32_t peerId, const NetAddress& address)
{
    if (peerId != 0 && (address.family == NetFamilyIPv4 || address.family == NetFamilyIPv6))
        PeerAddressBook::instance().setRoute(peerId, m_localPort, address);
}
