/*
 * Keeps the other players' keys and finds a working path to each, direct or through a relay.
 * setContext comes first, then setPeer installs a transport session and starts the link timer.
 * Regular calls to sendProbes and keepRelayRegistration drive the timing, while takeProbeAnswer
 * and takeRelayAnswer feed replies back. The peer's timer decides on the path, and the table
 * passes that decision to the transport.
 */
#include "GameEngine/Network/Lobby/LobbyPeerTable.h"

#include "GameEngine/Network/KeyLabels.h"
#include "GameEngine/Network/Lobby/LANGameInfo.h"
#include "GameEngine/Network/Lobby/LobbyMessageKinds.h"
#include "GameEngine/Network/Transport.h"
#include "Platform/Monocypher/Monocypher.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t RendezvousRelayRegister = 15;
constexpr uint8_t RendezvousRelayAnswer = 16;

// The signed difference keeps the order right across the timer's wrap, for times less than 2^31 ms
// apart.
bool timeReached(uint32_t now, uint32_t when)
{
    return static_cast<int32_t>(now - when) >= 0;
}

bool isProbeAddress(const WireAddress& address)
{
    return address.kind == WireAddressKindIPv4 || address.kind == WireAddressKindIPv6;
}

} // namespace

// ---- PeerLinkTimer

void PeerLinkTimer::start(uint32_t peerId, uint32_t probeValue, uint32_t now)
{
    *this = PeerLinkTimer{};
    m_peerId = peerId;
    m_probeValue = probeValue;
    m_start = now;
    // The first probe is due at once.
    m_nextProbe = now;
}

bool PeerLinkTimer::probeDue(uint32_t now)
{
    // Peer id 0 marks a timer that was never started.
    if (m_peerId == 0 || !timeReached(now, m_nextProbe))
        return false;
    // The short interval holds while the peer is unconfirmed and inside the window. After that
    // probing slows down but goes on.
    const bool early = !m_confirmed && static_cast<int32_t>(now - m_start) < static_cast<int32_t>(ProbeWindowMs);
    // Counted from now and not from the missed due time, so a late call does not cause a burst of
    // probes.
    m_nextProbe = now + (early ? ProbeIntervalMs : SlowProbeIntervalMs);
    return true;
}

bool PeerLinkTimer::shouldUseRelay(uint32_t now, bool relayAvailable, bool relayForced)
{
    if (m_peerId == 0 || m_relayed || !relayAvailable)
        return false;
    // An unforced relay waits out the delay and is not used once a direct answer has arrived. A
    // forced one skips both conditions.
    if (!relayForced && (m_confirmed || static_cast<int32_t>(now - m_start) < static_cast<int32_t>(RelayDelayMs)))
        return false;
    // Remembered so that the switch is reported once and not on each call.
    m_relayed = true;
    return true;
}

bool PeerLinkTimer::probeAnswered(uint32_t value, bool relayForced)
{
    if (m_peerId == 0 || value != m_probeValue)
        return false;
    m_confirmed = true;
    // True tells the caller to take the peer off the relay. A direct answer that comes late still
    // does this, and m_confirmed then keeps an unforced relay from being chosen again.
    if (m_relayed && !relayForced) {
        m_relayed = false;
        return true;
    }
    return false;
}

// ---- LobbyPeerTable

void LobbyPeerTable::setContext(Transport* transport, const KeyPair* localKeyPair, uint64_t gameId,
                                uint32_t localPeerId, uint16_t gamePort, bool relayForced)
{
    // The pointers are kept, not what they point to, so both objects must outlive their use here.
    // The ids and the key pair go into the sessions made by setPeer, so they must be set before
    // it.
    m_transport = transport;
    m_localKeyPair = localKeyPair;
    m_gameId = gameId;
    m_localPeerId = localPeerId;
    m_gamePort = gamePort;
    m_relayForced = relayForced;
}

void LobbyPeerTable::reset()
{
    // Clears the table and the relay state; the values from setContext stay.
    m_peers.fill(LobbyPeer{});
    m_relayServer = NetAddress{};
    m_relayServerText.clear();
    m_relayToken = 0;
    m_relayTicket.fill(0);
    m_relayConfirmed = false;
    m_relayNextTime = 0;
    m_relayNonce = 0;
}

int LobbyPeerTable::findPeer(uint32_t peerId) const
{
    // Empty entries hold peer id 0, so looking for 0 must not match one of them.
    if (peerId == 0)
        return -1;
    for (int i = 0; i < EntryCount; ++i)
        if (m_peers[std::size_t(i)].peerId == peerId)
            return i;
    return -1;
}

void LobbyPeerTable::resetPeer(int index)
{
    if (index < 0 || index >= EntryCount)
        return;
    LobbyPeer& peer = m_peers[std::size_t(index)];
    // The session belongs to the first entry with this id. With peer 7 in entries 2 and 5,
    // resetting entry 5 leaves the session alone.
    if (peer.peerId != 0 && m_transport != nullptr && findPeer(peer.peerId) == index) {
        m_transport->removePeerSession(peer.peerId);
        m_transport->setRelayPeer(peer.peerId, false);
    }
    peer = LobbyPeer{};
}

bool LobbyPeerTable::setPeer(int index, uint32_t peerId, const uint8_t publicKey[KeyBytes], uint32_t now)
{
    if (index < 0 || index >= EntryCount || publicKey == nullptr)
        return false;
    LobbyPeer& peer = m_peers[std::size_t(index)];
    // The same peer with the same key keeps its session and its running timer, so repeated calls
    // do not restart probing.
    if (peer.peerId == peerId && std::memcmp(peer.publicKey.data(), publicKey, KeyBytes) == 0)
        return false;
    // Drawn before the entry is touched, so a failure leaves the old peer in place.
    uint32_t probeValue = 0;
    if (!newNonce(probeValue))
        return false; // no random source: no probe value that others cannot guess
    peer.peerId = peerId;
    std::memcpy(peer.publicKey.data(), publicKey, KeyBytes);
    peer.link.start(peerId, probeValue, now);
    // The local player is listed for its key but needs no session with itself.
    if (peerId == m_localPeerId || m_transport == nullptr || m_localKeyPair == nullptr)
        return true;
    uint8_t context[sizeof(ProbeContextLabel) + 8];
    std::memcpy(context, ProbeContextLabel, sizeof(ProbeContextLabel));
    // The game id goes in lowest byte first, so 0x0102 gives 02 01 and six zeros. Both players
    // must build the same bytes to derive matching keys, and another game id gives other keys.
    for (int i = 0; i < 8; ++i)
        context[sizeof(ProbeContextLabel) + std::size_t(i)] = uint8_t(m_gameId >> (8 * i));
    uint8_t keys[PacketKeyPairBytes];
    if (deriveSessionKeys(*m_localKeyPair, publicKey, context, sizeof(context), keys)) {
        m_transport->removePeerSession(peerId);
        m_transport->addPeerSession(peerId, m_gamePort, keys);
    }
    // Clears the key copy from the stack whether or not the derivation worked; a plain memset here
    // could be optimised away.
    crypto_wipe(keys, sizeof(keys));
    return true;
}

bool LobbyPeerTable::sendSealedTo(uint32_t peerId, const NetAddress& to, const LobbyMessage& message)
{
    uint8_t bytes[MaxLobbyMessageBytes];
    const std::size_t length = encodeLobbyMessage(message, bytes, sizeof(bytes));
    // Length 0 means the message could not be encoded. The transport is not checked here, so
    // callers must do it.
    return length != 0 && m_transport->sendSealedTo(peerId, to, bytes, length);
}

void LobbyPeerTable::sendProbes(uint32_t now, const std::function<void(int)>& relayNotice)
{
    if (m_transport == nullptr)
        return;
    for (int i = 0; i < EntryCount; ++i) {
        LobbyPeer& peer = m_peers[std::size_t(i)];
        if (peer.peerId == 0 || peer.peerId == m_localPeerId)
            continue;
        // Runs before the probe check because the switch has its own timing. It needs a confirmed
        // registration, and a forced relay gives no notice.
        if (peer.link.shouldUseRelay(now, m_relayConfirmed, m_relayForced)) {
            m_transport->setRelayPeer(peer.peerId, true);
            if (!m_relayForced && relayNotice)
                relayNotice(i);
        }
        if (!peer.link.probeDue(now))
            continue;
        LobbyMessage probe;
        probe.type = LobbyKind::Probe;
        probe.gameId = m_gameId;
        probe.peerId = m_localPeerId;
        probe.values[0] = peer.link.probeValue();
        uint8_t bytes[MaxLobbyMessageBytes];
        const std::size_t length = encodeLobbyMessage(probe, bytes, sizeof(bytes));
        if (length == 0)
            continue;
        // The same probe goes to all usable addresses of the peer, and also while it is relayed,
        // which is how a direct path can still be found.
        for (const WireAddress& address : peer.probeAddresses)
            if (isProbeAddress(address))
                m_transport->sendSealedTo(peer.peerId, netAddressFromWire(address), bytes, length);
    }
}

void LobbyPeerTable::answerProbe(const LobbyMessage& probe, const RawDatagram& packet)
{
    // The peer id inside the message must match the one the transport gives for the packet, so a
    // player cannot speak for another.
    if (m_transport == nullptr || m_gameId == 0 || probe.gameId != m_gameId || probe.peerId != packet.peerId)
        return;
    LobbyMessage answer;
    answer.type = LobbyKind::ProbeAnswer;
    answer.gameId = m_gameId;
    answer.peerId = m_localPeerId;
    // The value goes back unchanged, as the asker compares it with the one its timer holds.
    answer.values[0] = probe.values[0];
    if (packet.viaRelay) {
        uint8_t bytes[MaxLobbyMessageBytes];
        const std::size_t length = encodeLobbyMessage(answer, bytes, sizeof(bytes));
        if (length != 0)
            m_transport->sendSealed(packet.peerId, m_gamePort, bytes, length);
        return;
    }
    // A direct probe is answered to the address it came from, even if that is not among the peer's
    // listed addresses.
    sendSealedTo(packet.peerId, packet.source, answer);
}

void LobbyPeerTable::takeProbeAnswer(const LobbyMessage& answer, const RawDatagram& packet)
{
    // An answer through the relay says nothing about the direct path, so it is dropped.
    if (m_transport == nullptr || answer.gameId != m_gameId || answer.peerId != packet.peerId || packet.viaRelay)
        return;
    const int index = findPeer(packet.peerId);
    if (index < 0)
        return;
    PeerLinkTimer& link = m_peers[std::size_t(index)].link;
    // Read before probeAnswered changes it, so that the address is learnt from the first valid
    // answer and later ones do not move it.
    const bool wasConfirmed = link.confirmed();
    const bool leavesRelay = link.probeAnswered(answer.values[0], m_relayForced);
    if (!wasConfirmed && link.confirmed())
        m_transport->learnPeerAddress(packet.peerId, packet.source);
    if (leavesRelay)
        m_transport->setRelayPeer(packet.peerId, false);
}

void LobbyPeerTable::setRelay(const NetAddress& server, const std::string& serverText, uint64_t token,
                              const std::array<uint8_t, 16>& ticket, uint32_t now)
{
    // The same relay announced again keeps its confirmation and schedule.
    if (token == m_relayToken && sameAddress(server, m_relayServer) && ticket == m_relayTicket)
        return;
    m_relayServer = server;
    m_relayServerText = serverText;
    m_relayToken = token;
    m_relayTicket = ticket;
    // A changed relay has to confirm again, and its registration is due at once.
    m_relayConfirmed = false;
    m_relayNextTime = now;
}

void LobbyPeerTable::keepRelayRegistration(uint32_t now)
{
    if (m_transport == nullptr || m_relayToken == 0 || !timeReached(now, m_relayNextTime))
        return;
    uint32_t nonce = 0;
    // The due time has not moved yet, so the next call tries again.
    if (!newNonce(nonce))
        return;
    // Replaces the previous nonce, so an answer to an older registration no longer counts.
    m_relayNonce = nonce;
    RendezvousMessage registration;
    registration.type = RendezvousRelayRegister;
    registration.requestId = nonce;
    registration.relayGroupId = m_relayToken;
    registration.relayPeerId = m_localPeerId;
    registration.relaySecret = m_relayTicket;
    registration.flag = true;
    uint8_t bytes[MaxRendezvousMessageBytes];
    if (const std::size_t length = encodeRendezvousMessage(registration, bytes, sizeof(bytes)))
        m_transport->sendRaw(m_relayServer, bytes, length);
    // Repeats at the retry interval until an answer arrives, then at the refresh interval.
    m_relayNextTime = now + (m_relayConfirmed ? RelayRefreshMs : RelayRetryMs);
}

NetAddress LobbyPeerTable::takeRelayAnswer(const RendezvousMessage& answer, const NetAddress& from, uint32_t now)
{
    // The answer must come from the relay's own address and repeat both the latest nonce and the
    // token; otherwise the empty address is returned.
    if (m_transport == nullptr || answer.type != RendezvousRelayAnswer || m_relayToken == 0 ||
        answer.requestId != m_relayNonce || !sameAddress(from, m_relayServer) || answer.relayGroupId != m_relayToken)
        return NetAddress{};
    // The first valid answer hands the relay to the transport and lets sendProbes move peers onto
    // it. Later answers just report the address.
    if (!m_relayConfirmed) {
        m_relayConfirmed = true;
        m_relayNextTime = now + RelayRefreshMs;
        m_transport->setRelay(m_relayServer, m_relayToken, m_localPeerId);
    }
    return netAddressFromWire(answer.address);
}

void LobbyPeerTable::exportKeysToGame(LANGameInfo& game) const
{
    for (int slot = 0; slot < EntryCount; ++slot) {
        const GameSlot* gameSlot = game.slotAt(slot);
        // A human slot's address holds the peer id, so keys are matched by id and not by position:
        // a slot with address 7 gets the key of peer 7 from whichever entry holds it. Other slots
        // store null.
        const int index = gameSlot != nullptr && gameSlot->isHumanPlayer() ? findPeer(gameSlot->getAddress()) : -1;
        game.storePeerPublicKey(slot, index >= 0 ? m_peers[std::size_t(index)].publicKey.data() : nullptr);
    }
}
