#pragma once
// The lobby's record of the other players of the current game, one entry per slot: peer id, public
// key, the two three-entry address tables the host hands out, and a link timer. The table installs
// each peer's probe keys in the game transport, probes the peer's probe addresses until one answers,
// answers the probes of others, moves a peer to the relay when no probe is answered in time (or from
// the start when relay use is forced) and back when an answer arrives, and keeps the local side's
// relay registration alive.
//
// Probe keys are derived with the probe label and the game id, so probes of one game never open in
// another. Times are the 32-bit millisecond timer, compared by signed difference. Main thread only.

#include "GameEngine/Network/ByteBuffer.h"
#include "GameEngine/Network/KeyDerivation.h"
#include "GameEngine/Network/Lobby/LobbyCodes.h"
#include "GameEngine/Network/NetAddress.h"
#include "GameEngine/Network/RendezvousCodec.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class LANGameInfo;
class Transport;
struct RawDatagram;

// When a peer link is probed and when it goes through the relay.
class PeerLinkTimer {
public:
    static constexpr uint32_t ProbeIntervalMs = 500;
    static constexpr uint32_t ProbeWindowMs = 10'000;
    static constexpr uint32_t SlowProbeIntervalMs = 5'000;
    static constexpr uint32_t RelayDelayMs = 6'000;

    void start(uint32_t peerId, uint32_t probeValue, uint32_t now);
    // True when a probe is due now; the next one is then 500 ms on while unconfirmed within the first
    // 10 s, else 5 s on.
    bool probeDue(uint32_t now);
    // True (and the link relayed from then on) when the link should move to the relay now.
    bool shouldUseRelay(uint32_t now, bool relayAvailable, bool relayForced);
    // An answer carrying `value`: the link is confirmed. True when it leaves the relay with it.
    bool probeAnswered(uint32_t value, bool relayForced);

    uint32_t peerId() const { return m_peerId; }
    uint32_t probeValue() const { return m_probeValue; }
    uint32_t startTime() const { return m_start; }
    bool confirmed() const { return m_confirmed; }
    bool relayed() const { return m_relayed; }

private:
    uint32_t m_peerId = 0;
    uint32_t m_probeValue = 0;
    uint32_t m_start = 0;
    uint32_t m_nextProbe = 0;
    bool m_confirmed = false;
    bool m_relayed = false;
};

struct LobbyPeer {
    uint32_t peerId = 0; // 0: empty
    std::array<uint8_t, KeyBytes> publicKey{};
    WireAddressList knownAddresses{};
    WireAddressList probeAddresses{};
    PeerLinkTimer link;
};

class LobbyPeerTable {
public:
    static constexpr int EntryCount = 8;
    static constexpr uint32_t RelayRetryMs = 1'000;
    static constexpr uint32_t RelayRefreshMs = 15'000;

    // What the lobby hands the table whenever its game transport, identity, game or switches change.
    void setContext(Transport* transport, const KeyPair* localKeyPair, uint64_t gameId, uint32_t localPeerId,
                    uint16_t gamePort, bool relayForced);
    // Every entry and the relay registration cleared (the transport is not touched).
    void reset();

    int findPeer(uint32_t peerId) const;
    // The entry reset; its keys leave the transport only when no lower entry holds the same id.
    void resetPeer(int index);
    // Stores id and key and starts the link timer. False for a bad index or a null key, and false
    // without a change when the entry already holds this id and key. Installs the probe keys for
    // another peer when a transport and a key pair exist.
    bool setPeer(int index, uint32_t peerId, const uint8_t publicKey[KeyBytes], uint32_t now);
    LobbyPeer& entry(int index) { return m_peers[std::size_t(index)]; }
    const LobbyPeer& entry(int index) const { return m_peers[std::size_t(index)]; }

    // The probe tick; `relayNotice` gets the index of an entry moved to the relay (not when forced).
    void sendProbes(uint32_t now, const std::function<void(int)>& relayNotice);
    void answerProbe(const LobbyMessage& probe, const RawDatagram& packet);
    void takeProbeAnswer(const LobbyMessage& answer, const RawDatagram& packet);

    void setRelay(const NetAddress& server, const std::string& serverText, uint64_t token,
                  const std::array<uint8_t, 16>& ticket, uint32_t now);
    void keepRelayRegistration(uint32_t now);
    // The address the relay saw the local side at, or family none when the answer is not the awaited one.
    NetAddress takeRelayAnswer(const RendezvousMessage& answer, const NetAddress& from, uint32_t now);
    const NetAddress& relayServer() const { return m_relayServer; }
    bool relayConfirmed() const { return m_relayConfirmed; }
    uint64_t relayToken() const { return m_relayToken; }

    // Each human slot's peer key from the table (by the slot's address), cleared where none is held.
    void exportKeysToGame(LANGameInfo& game) const;

    uint64_t gameId() const { return m_gameId; }
    Transport* transport() const { return m_transport; }

private:
    bool sendSealedTo(uint32_t peerId, const NetAddress& to, const LobbyMessage& message);

    Transport* m_transport = nullptr;
    const KeyPair* m_localKeyPair = nullptr;
    uint64_t m_gameId = 0;
    uint32_t m_localPeerId = 0;
    uint16_t m_gamePort = 0;
    bool m_relayForced = false;
    std::array<LobbyPeer, EntryCount> m_peers{};
    NetAddress m_relayServer;
    std::string m_relayServerText;
    uint64_t m_relayToken = 0;
    std::array<uint8_t, 16> m_relayTicket{};
    bool m_relayConfirmed = false;
    uint32_t m_relayNextTime = 0;
    uint32_t m_relayNonce = 0;
};
