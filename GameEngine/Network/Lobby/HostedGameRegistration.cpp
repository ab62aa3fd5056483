/*
 * Keeps a hosted game registered with a rendezvous server under a room code and tells the caller
 * through result codes what has changed. start arms it, and tick then picks a server, draws the
 * code and host token and sends the registration, again and again. takeAnswer matches the server's
 * replies to the stored nonces and sets the state that the next tick reads. Opening requests fill
 * a list of targets that punchTick sends probes to, and publishSeatedPlayers asks for a relay once
 * registered. stop withdraws the registration and clears everything.
 */
#include "GameEngine/Network/Lobby/HostedGameRegistration.h"

#include "GameEngine/Network/KeyDerivation.h"
#include "GameEngine/Network/Lobby/InviteText.h"
#include "GameEngine/Network/Lobby/LobbyMessageKinds.h"
#include "GameEngine/Network/Lobby/RendezvousSend.h"
#include "GameEngine/Network/Lobby/RendezvousServerList.h"
#include "GameEngine/Network/Transport.h"
#include "Platform/Monocypher/Monocypher.h"
#include "Platform/Os/Clock.h"

#include <algorithm>

namespace {

constexpr uint8_t RoomCodeTaken = 1;

// The limit counts bytes, not characters.
std::string cut(const std::string& text, std::size_t bytes)
{
    return text.substr(0, std::min(text.size(), bytes));
}

bool newNonceFrom(RandomSource random, uint32_t& out)
{
    return newNonce(out, random);
}

bool isZero(const std::array<uint8_t, 16>& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

} // namespace

// Brings back the state before the first registration. The random source and the target filter are
// left as they are. Zero nonces, a zero relay token and zero tickets each mean "not drawn yet" to
// the other methods.
void HostedGameRegistration::reset()
{
    m_active = false;
    m_registered = false;
    m_server = NetAddress{};
    m_serverText.clear();
    m_roomCode.clear();
    // crypto_wipe is used for the secrets because an ordinary clear may be optimized away.
    crypto_wipe(m_hostToken.data(), m_hostToken.size());
    m_registerNonce = 0;
    m_nextTime = 0;
    m_serverIndex = 0;
    m_failures = 0;
    m_punchTargets.clear();
    m_relayToken = 0;
    crypto_wipe(m_relayTickets.data(), sizeof m_relayTickets);
    m_relayNonce = 0;
    m_relayAllocated = false;
    m_serverListAsked = false;
    m_serverListNonce = 0;
    m_learnedServers.clear();
    m_publicAddress = NetAddress{};
    m_publicGameAddress = NetAddress{};
}

// Setting the next time to now makes the first tick send at once. With active false this only
// clears the state.
void HostedGameRegistration::start(bool active, uint32_t now)
{
    reset();
    m_active = active;
    m_nextTime = now;
}

// Before registration the retry timing is left alone, so calls from here cannot speed up the count
// of failures.
void HostedGameRegistration::refreshNow(uint32_t now)
{
    if (m_registered)
        m_nextTime = now;
}

int HostedGameRegistration::tick(uint32_t now, RendezvousServerList& servers, bool allowIPv6,
                                 const RegistrationRecord& record, Transport* lobbyTransport, Transport* gameTransport)
{
    if (!m_active || !Os::millisecondsReached(now, m_nextTime))
        return Idle;
    // The count rises with each unanswered send and is tested before the next, so a server gets
    // UnansweredLimit + 1 tries; a limit of 3 would give four. Clearing the text makes the loop
    // below resolve the next entry.
    if (!m_registered && m_failures > UnansweredLimit) {
        ++m_serverIndex;
        m_failures = 0;
        m_serverText.clear();
    }
    while (m_serverText.empty()) {
        const std::vector<std::string>& list = servers.servers();
        // With the list used up the registration switches itself off, and later ticks return Idle
        // until start is called again.
        if (m_serverIndex >= list.size()) {
            m_active = false;
            return NoServer;
        }
        const std::string text = list[m_serverIndex];
        if (servers.resolveServer(text, allowIPv6, m_server))
            m_serverText = text;
        else
            ++m_serverIndex;
    }
    // Code and token are drawn together, so emptying the code also replaces the token. If the
    // random source fails, m_nextTime stays put and the next tick tries again.
    if (m_roomCode.empty()) {
        uint32_t value = 0;
        if (!newNonceFrom(m_random, value) || !m_random(m_hostToken.data(), m_hostToken.size()))
            return Idle;
        m_roomCode = roomCodeFromValue(value);
    }
    // The nonce is kept over all repeats, so a late answer to an earlier send still matches.
    if (m_registerNonce == 0 && !newNonceFrom(m_random, m_registerNonce))
        return Idle;

    RendezvousMessage message;
    message.type = RendezvousKind::Registration;
    message.requestId = m_registerNonce;
    message.protocolVersion = ProtocolVersion;
    message.code = m_roomCode;
    message.secret = m_hostToken;
    message.publicFlag = record.listed;
    message.listing.title = cut(record.hostName, HostNameBytes);
    message.listing.hostName = message.listing.title;
    message.listing.map = cut(record.mapPath, MapPathBytes);
    message.listing.tag = cut(record.joinCode, COMPACT_JOIN_CODE_LENGTH);
    message.listing.humanPlayers = record.players;
    message.listing.openSlots = record.usableSlots;
    message.listing.programCrc = record.versionStamp;
    message.listing.gameDataCrc = record.dataStamp;
    message.addressLists = record.addresses;
    // The same registration goes out over both transports, with the flag telling them apart. The
    // answers then give the public address of each one.
    message.flag = false;
    sendRendezvous(lobbyTransport, message, m_server, 0);
    message.flag = true;
    sendRendezvous(gameTransport, message, m_server, 0);
    // Only the message's copy is wiped; m_hostToken is needed for refreshes, the relay request and
    // stop.
    crypto_wipe(message.secret.data(), message.secret.size());

    // Until the answer comes, each send counts as a failure and the shorter cycle of RetryMs
    // applies. Once registered, refreshes are not counted.
    if (!m_registered) {
        ++m_failures;
        m_nextTime = now + RetryMs;
        return Registering;
    }
    m_nextTime = now + RefreshMs;
    return Refreshed;
}

void HostedGameRegistration::punchTick(uint32_t now, uint64_t gameId, Transport* lobbyTransport)
{
    // Targets whose window has ended are removed first, so they get no further probe.
    std::erase_if(m_punchTargets,
                  [&](const PunchTarget& target) { return Os::millisecondsReached(now, target.until); });
    for (PunchTarget& target : m_punchTargets) {
        if (!Os::millisecondsReached(now, target.nextSend))
            continue;
        LobbyMessage probe;
        probe.type = LobbyKind::Probe;
        probe.gameId = gameId;
        uint8_t bytes[MaxLobbyMessageBytes];
        if (lobbyTransport != nullptr)
            if (const std::size_t length = encodeLobbyMessage(probe, bytes, sizeof(bytes)))
                lobbyTransport->sendRaw(target.address, bytes, length);
        // The next time is counted from now, so a late call sends one probe and does not catch up
        // on those it missed. It moves on even without a transport.
        target.nextSend = now + PunchIntervalMs;
    }
}

int HostedGameRegistration::takeAnswer(const RendezvousMessage& message, const NetAddress& from, bool overGameTransport,
                                       uint32_t now, Transport* lobbyTransport)
{
    // Only the server in use is heard. A late reply from one given up earlier is ignored, although
    // the register nonce is still the same.
    if (!m_active || !sameAddress(from, m_server))
        return 0;
    switch (message.type) {
    case RendezvousKind::RegistrationAnswer: {
        if (message.requestId != m_registerNonce || message.code != m_roomCode)
            return 0;
        // An answer over the game transport only supplies the public game address. Registration
        // itself counts through the lobby transport alone.
        if (overGameTransport) {
            m_publicGameAddress = netAddressFromWire(message.address);
            return 0;
        }
        m_publicAddress = netAddressFromWire(message.address);
        // Answers to refreshes still update the public address above but do not report the
        // registration as new again.
        if (m_registered)
            return 0;
        m_registered = true;
        m_failures = 0;
        m_nextTime = now + RefreshMs;
        // The server list is asked for once after start. If no nonce can be drawn,
        // m_serverListAsked stays false.
        if (!m_serverListAsked && newNonceFrom(m_random, m_serverListNonce)) {
            m_serverListAsked = true;
            RendezvousMessage request;
            request.type = RendezvousKind::ServerListRequest;
            request.requestId = m_serverListNonce;
            sendRendezvous(lobbyTransport, request, m_server, ServerListBytes);
        }
        return NewlyRegistered;
    }
    case RendezvousKind::OpeningRequest:
        if (overGameTransport || !m_registered || message.code != m_roomCode)
            return 0;
        for (const WireAddress& wire : message.addressLists[0]) {
            // The cap counts the targets still waiting from earlier requests too, so a long
            // address list cannot grow the probing beyond MaxPunchTargets.
            if (m_punchTargets.size() >= MaxPunchTargets)
                break;
            const NetAddress target = netAddressFromWire(wire);
            if (target.family == NetFamilyNone || target.port == 0 || (m_targetFilter && !m_targetFilter(target)))
                continue;
            // With the next send set to now, the following punchTick probes the target at once.
            m_punchTargets.push_back({target, now + PunchWindowMs, now});
        }
        return 0;
    case RendezvousKind::ServerListAnswer:
        if (overGameTransport || m_serverListNonce == 0 || message.requestId != m_serverListNonce)
            return 0;
        // Zero closes the question, so a second copy of the answer is ignored.
        m_serverListNonce = 0;
        m_learnedServers = message.servers;
        return ServersReceived;
    case RendezvousKind::RelayAnswer:
        if (overGameTransport || m_relayNonce == 0 || message.requestId != m_relayNonce ||
            message.relayGroupId != m_relayToken)
            return 0;
        m_relayAllocated = true;
        return RelayAllocated;
    case RendezvousKind::Refusal:
        if (overGameTransport)
            return 0;
        if (!m_registered && message.requestId == m_registerNonce) {
            // A taken code keeps the server and has tick draw a new code and token. Any other
            // refusal sets the count past the limit, so tick moves to the next server. In both
            // cases it does so without waiting for the retry time.
            if (message.status == RoomCodeTaken)
                m_roomCode.clear();
            else
                m_failures = UnansweredLimit + 1;
            m_nextTime = now;
        } else if (m_relayNonce != 0 && message.requestId == m_relayNonce) {
            m_relayNonce = 0;
        }
        return 0;
    default: return 0;
    }
}

void HostedGameRegistration::publishSeatedPlayers(const std::vector<SeatedPlayer>& seated, Transport* lobbyTransport)
{
    if (!m_registered || seated.size() < 2)
        return;
    RendezvousMessage request;
    request.type = RendezvousKind::RelayRequest;
    for (const SeatedPlayer& player : seated) {
        if (player.slot < 0 || player.slot >= int(m_relayTickets.size()) ||
            request.relayTokens.size() >= MaxRelayTokens)
            continue;
        std::array<uint8_t, 16>& ticket = m_relayTickets[std::size_t(player.slot)];
        // A zero ticket has not been drawn. One drawn earlier is kept, so a slot's token stays the
        // same over repeated calls. After a failed draw the bytes are zeroed again, so half-filled
        // data is not taken for a ticket next time.
        if (isZero(ticket) && !m_random(ticket.data(), ticket.size())) {
            ticket.fill(0);
            continue;
        }
        RelayTokenEntry entry;
        entry.peerId = player.peerId;
        // The server receives a token derived from the ticket, not the ticket itself.
        deriveRelayToken(ticket.data(), entry.token.data());
        request.relayTokens.push_back(entry);
    }
    // Zero stands for "no group", so the draw repeats until it gives another value, which is then
    // kept for later calls.
    while (m_relayToken == 0)
        if (!m_random(&m_relayToken, sizeof m_relayToken)) {
            m_relayToken = 0;
            return;
        }
    // Each request gets a new nonce, so only the answer to the latest one is accepted.
    if (!newNonceFrom(m_random, m_relayNonce))
        return;
    request.requestId = m_relayNonce;
    request.code = m_roomCode;
    request.secret = m_hostToken;
    request.relayGroupId = m_relayToken;
    sendRendezvous(lobbyTransport, request, m_server, 0);
    crypto_wipe(request.secret.data(), request.secret.size());
}

// Empty until the server has confirmed the room code, as an unconfirmed code may still be refused
// and replaced.
std::string HostedGameRegistration::connectText(std::string_view joinCode) const
{
    return m_registered ? connectTextOfCode(m_serverText, m_roomCode, joinCode) : std::string();
}

void HostedGameRegistration::stop(Transport* lobbyTransport)
{
    // The withdrawal needs the server, code and token, so it is sent before reset clears them. An
    // unconfirmed registration is dropped without a message.
    if (m_registered) {
        RendezvousMessage message;
        message.type = RendezvousKind::Unregistration;
        message.code = m_roomCode;
        message.secret = m_hostToken;
        if (newNonceFrom(m_random, message.requestId))
            sendRendezvous(lobbyTransport, message, m_server, 0);
        crypto_wipe(message.secret.data(), message.secret.size());
    }
    reset();
}
