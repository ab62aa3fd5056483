#pragma once
// The datagram transport: moves lockstep packets and lobby messages between this process and its
// peers over a UdpSocket. Fixed tables: 128 outgoing and 128 incoming slots of legacy datagrams, 16
// peer sessions that seal and open "ORV1" datagrams, a ring of 64 raw datagrams for the rendezvous
// and lobby messages, an optional relay, and per-second traffic counters over 30 seconds. Every
// received datagram is mapped to a peer id (address book or relay header) and passed through the
// rate limiter; the condition simulator can delay, drop and duplicate accepted datagrams.
//
// Plain and sealed traffic never mix: while a peer session is live and plain datagrams are not
// allowed, plain datagrams are dropped both ways. Trial openings of a sealed datagram under other
// peers' sessions (a peer whose address changed) are capped per receive pass: the datagrams that
// want one are sampled evenly (a reservoir of 64 drawn with the client generator) and tried at the
// end of the pass. A source whose trial failed in the last second only gets a place no other source
// wants. A flood of junk sources therefore cannot starve a peer that moved, wherever its datagram
// stands in the pass, and one bad datagram from its new address does not shut it out.
//
// Routes follow a peer only along validated paths: a sealed datagram of a peer from an address
// other than its route is accepted, but the route moves there only when a second datagram with a
// later counter arrives from that address before any from the old one. A replayed datagram (at most
// one per captured counter) therefore never moves a route, and peers need send nothing new for it.
//
// Keys once removed are retired for the process (see retirePacketKeys): a peer added again needs new
// keys, derived with the new game's context (pairKeyContext).
//
// One thread uses a transport (the network update or the lobby); no locks, no allocation per
// datagram outside the simulator. The object is large (about 420 KiB): keep it on the heap.

#include "GameEngine/Network/LegacyDatagram.h"
#include "GameEngine/Network/NetAddress.h"
#include "GameEngine/Network/NetConditionSimulator.h"
#include "GameEngine/Network/PacketSession.h"
#include "GameEngine/Network/PacketSink.h"
#include "GameEngine/Network/RateLimiter.h"
#include "GameEngine/Network/UdpSocket.h"
#include "Platform/Os/Clock.h"

#include <array>
#include <cstddef>
#include <cstdint>

class CommandLineTarget;

struct TransportSlot {
    uint8_t datagram[MaxLegacyDatagramBytes] = {};
    int32_t payloadLength = 0; // 0: free
    uint32_t peerId = 0;
    uint16_t port = 0;
    bool skipSession = false;   // outgoing: send without looking for a session
    bool arrivedSealed = false; // incoming: came inside a sealed datagram
};

struct PeerSessionSlot {
    uint32_t peerId = 0;
    uint16_t port = 0;
    bool live = false;
    PacketSession session;
    // An address the peer's sealed datagrams came from that the route does not lead to yet, and the
    // counter of the first datagram seen from it.
    bool hasPendingPath = false;
    NetAddress pendingPath;
    uint64_t pendingCounter = 0;
};

inline constexpr std::size_t MaxRawDatagramBytes = 1280;

struct RawDatagram {
    uint8_t bytes[MaxRawDatagramBytes] = {};
    int32_t length = 0;
    NetAddress source;
    uint32_t peerId = 0;
    bool wasSealed = false;
    bool viaRelay = false;
};

// Why a received datagram was refused: it does not parse (or names no peer), it is not authentic
// (no session opens it, or it is plain where only sealed traffic goes), its counter was seen before,
// or its source sends faster than the rate limiter allows.
enum class Refusal : uint8_t { Malformed, Forged, Replayed, RateLimited };
inline constexpr std::size_t RefusalKinds = 4;
using RefusalCounts = std::array<uint64_t, RefusalKinds>;

// What opening takes from the global data.
struct TransportOptions {
    bool withIPv6 = true;            // off for local test instances ("-netzLokal")
    NetConditionSettings conditions; // seed 0: the bound port XOR the process id
};
// The options the command-line switches ask for: each simulation setting below 1 taken as 0.
TransportOptions transportOptionsFrom(const CommandLineTarget& settings);

class Transport final : public PacketSink {
public:
    static constexpr std::size_t SlotCount = 128;
    static constexpr std::size_t SessionCount = 16;
    static constexpr std::size_t RawRingSize = 64;
    static constexpr std::size_t MaxRelayPeers = 8;
    static constexpr std::size_t StatisticSeconds = 30;
    static constexpr int DefaultMaxPayload = 476;
    static constexpr std::size_t ReceiveBufferBytes = 1334;
    static constexpr std::size_t MaxDatagramsPerPass = 1024;
    static constexpr std::size_t MaxTrialOpeningsPerPass = 64;
    static constexpr std::size_t FailedSourceMemory = 256; // sources whose trial opening failed
    static constexpr uint32_t FailedSourceForgetMs = 1000;
    static constexpr std::size_t MaxSealedDatagramBytes = 1058;
    static constexpr uint32_t RebindIntervalMs = 1000;
    static constexpr uint32_t PeerRate = 500, PeerBurst = 1000, SharedRate = 200, SharedBurst = 400;
    // Refused datagrams get at most one engine-log line per this time, with the counts since the last.
    static constexpr uint32_t RefusalReportIntervalMs = 10'000;

    explicit Transport(Os::Clock& clock = Os::systemClock(), Os::SocketFactory& sockets = Os::systemSocketFactory());
    ~Transport() override;
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // Opens the sockets (port 0: an ephemeral one; localPort() tells which). False, with the sockets
    // closed and nothing else changed, when they cannot be had. Frees every slot, empties the raw
    // ring, zeroes the traffic counters, configures the simulator and the rate limiter.
    bool open(uint32_t localIPv4, uint16_t port, const TransportOptions& options = {});
    // Clears the simulator queue, the sessions, the relay and the raw ring; closes the sockets.
    void close();
    // After "address not available", at most once a second: reopens on any address, the same port
    // when it can still be had, else a new one (routes are copied to it).
    void rebindIfNeeded();

    // Installs keys for a peer. A live session of the same peer keeps going when the keys are the
    // same (counters and window continue); other keys are refused (false) and the live ones stay:
    // remove the session first. False also when all 16 sessions are live, and for keys retired in
    // this process (a removed session's keys: installing them again would repeat nonces).
    bool addPeerSession(uint32_t peerId, uint16_t port, const uint8_t keys[64]);
    void removePeerSession(uint32_t peerId);
    // Removes every live session whose peer is not listed (all for a count of 0).
    void keepOnlyPeerSessions(const uint32_t* peerIds, std::size_t count);
    PeerSessionSlot* findPeerSession(uint32_t peerId);
    bool hasPeerSession(uint32_t peerId) const;
    int liveSessionCount() const { return m_liveSessionCount; }
    void markPeerSession(uint32_t peerId, bool trusted);
    void clearSessionMarks();

    // Queues a legacy datagram of 1..maxPayload bytes; false when it does not fit or 128 wait.
    bool queuePacket(uint32_t peerId, uint16_t port, const uint8_t* bytes, std::size_t length,
                     bool skipSession) override;
    // Sends what is queued; false when a datagram was kept back for "address not available".
    bool flush();
    bool sendToPeer(uint32_t peerId, uint16_t port, const uint8_t* bytes, std::size_t length);
    bool sendSealed(uint32_t peerId, uint16_t port, const uint8_t* bytes, std::size_t length);
    bool sendSealedTo(uint32_t peerId, const NetAddress& to, const uint8_t* bytes, std::size_t length);
    bool sendRaw(const NetAddress& to, const uint8_t* bytes, std::size_t length);

    // One receive pass; false when the last socket read reported an error.
    bool receive();
    TransportSlot& incomingSlot(std::size_t index) { return m_incoming[index]; }
    bool popRawDatagram(RawDatagram& out);
    // A receive pass and a flush; false when "address not available" held up either.
    bool update();

    double getIncomingBytesPerSecond() const;
    double getIncomingPacketsPerSecond() const;
    double getOutgoingBytesPerSecond() const;
    double getOutgoingPacketsPerSecond() const;
    double getRejectedBytesPerSecond() const;
    double getRejectedPacketsPerSecond() const;

    void setRelay(const NetAddress& relay, uint64_t sessionId, uint32_t localId);
    void setRelayPeer(uint32_t peerId, bool on);
    // 476 below 1, 1024 above 1024.
    void setMaxPayload(int payload);
    int maxPayload() const { return m_maxPayload; }
    void setPlainAllowed(bool allowed) { m_plainAllowed = allowed; }
    // Broadcast sends on the IPv4 socket; false when it is not open or refuses.
    bool setBroadcast(bool on) { return m_socket.setBroadcast(on); }
    void learnPeerAddress(uint32_t peerId, const NetAddress& address);
    bool hasIPv6() const { return m_socket.hasIPv6(); }
    bool isOpen() const { return m_socket.isOpen(); }
    uint16_t localPort() const { return m_localPort; }

    const RateLimiter& rateLimiter() const { return m_limiter; }
    const NetConditionSimulator& simulator() const { return m_simulator; }
    // Datagrams tried under the other peers' sessions so far (at most 64 per receive pass).
    uint64_t trialOpeningCount() const { return m_trialOpenings; }
    // Since the transport opened: datagrams received (accepted or refused), datagrams sent, and the
    // refusals by kind (indexed by Refusal).
    uint64_t receivedTotal() const { return m_totals[AcceptedPackets] + m_totals[RejectedPackets]; }
    uint64_t sentTotal() const { return m_totals[SentPackets]; }
    const RefusalCounts& refusals() const { return m_refusals; }

private:
    enum Counter {
        AcceptedBytes,
        AcceptedPackets,
        RejectedBytes,
        RejectedPackets,
        SentBytes,
        SentPackets,
        CounterCount
    };

    struct PassState {
        uint32_t now = 0;
        std::size_t trialCount = 0;   // places of m_trials in use
        uint32_t freshCandidates = 0; // datagrams from sources without a recent failed trial
    };
    // A sealed datagram that no session of its source opened, waiting for its trial opening.
    struct TrialCandidate {
        uint8_t bytes[MaxSealedDatagramBytes];
        std::size_t length = 0;
        NetAddress source;
        uint32_t ownPeerId = 0;            // the peer its source maps to; its session was tried already
        bool failedBefore = false;         // its source failed a trial in the last second
        Refusal refusal = Refusal::Forged; // why its own session refused it
    };
    struct FailedSource {
        NetAddress source;
        uint32_t time = 0;
    };

    void handleDatagram(uint8_t* bytes, std::size_t length, const NetAddress& source, PassState& pass);
    // The rest of a sealed datagram's way once a session opened it (the peer id is the opener's).
    void acceptSealed(const uint8_t* sealed, uint8_t* payload, std::size_t length, uint32_t peerId,
                      const NetAddress& source, bool viaRelay, const PassState& pass);
    // Offers a datagram for a trial opening in this pass (reservoir sampling); a datagram that finds
    // no place, or loses its place to another, is dropped.
    void offerTrial(const uint8_t* bytes, std::size_t length, const NetAddress& source, uint32_t ownPeerId,
                    Refusal refusal, PassState& pass);
    // Tries the sampled datagrams under the other live sessions.
    void runTrials(const PassState& pass);
    void rememberFailedTrial(const NetAddress& source, uint32_t now);
    bool failedTrialRecently(const NetAddress& source, uint32_t now) const;
    void forgetFailedTrials(const NetAddress& source);
    // Moves the peer's route to `source` once the path is validated (see the header comment).
    void followPath(PeerSessionSlot& slot, const NetAddress& source, uint64_t counter);
    // Enters the source of an accepted datagram in the address book.
    void enterSource(const NetAddress& source);
    void dropSession(PeerSessionSlot& slot);
    void acceptLegacy(uint8_t* bytes, std::size_t length, uint32_t peerId, const NetAddress& source, bool sealed,
                      bool viaRelay, const PassState& pass);
    void storeIncoming(const uint8_t* bytes, std::size_t length, uint32_t peerId, uint16_t port, bool sealed);
    void storeRaw(const uint8_t* bytes, std::size_t length, const NetAddress& source, uint32_t peerId, bool sealed,
                  bool viaRelay);
    // Seals 1..1024 bytes under the peer's live session; the sealed length or 0.
    std::size_t sealForPeer(uint32_t peerId, const uint8_t* bytes, std::size_t length, uint8_t* out,
                            std::size_t outSize);
    void reject(std::size_t bytes, Refusal refusal);
    // The refusals since the last line, in one engine-log line when the last is RefusalReportIntervalMs old.
    void reportRefusals(uint32_t now);
    void count(Counter counter, uint32_t amount)
    {
        m_traffic[counter][m_second] += amount;
        m_totals[counter] += amount;
    }
    void advanceSecond();
    double average(Counter counter) const;
    bool isRelayPeer(uint32_t peerId) const;
    bool openSockets(uint32_t localIPv4, uint16_t port);

    Os::Clock& m_clock;
    std::array<TransportSlot, SlotCount> m_outgoing{};
    std::array<TransportSlot, SlotCount> m_incoming{};
    uint16_t m_localPort = 0;
    UdpSocket m_socket;
    int m_maxPayload = DefaultMaxPayload;
    NetConditionSimulator m_simulator;
    bool m_withIPv6 = true;
    uint32_t m_lastRebind = 0;
    RateLimiter m_limiter;
    bool m_plainAllowed = false;
    std::array<PeerSessionSlot, SessionCount> m_sessions;
    int m_liveSessionCount = 0;
    std::array<RawDatagram, RawRingSize> m_raw{};
    std::size_t m_rawHead = 0;
    std::size_t m_rawCount = 0;
    NetAddress m_relayEndpoint;
    uint64_t m_relaySessionId = 0;
    uint32_t m_relayLocalId = 0;
    std::array<uint32_t, MaxRelayPeers> m_relayPeers{};
    std::size_t m_relayPeerCount = 0;
    std::array<std::array<uint32_t, StatisticSeconds>, CounterCount> m_traffic{};
    std::array<uint64_t, CounterCount> m_totals{};
    RefusalCounts m_refusals{};
    RefusalCounts m_refusalsReported{};
    bool m_refusalReported = false;
    uint32_t m_refusalReportTime = 0;
    std::size_t m_second = 0;
    uint32_t m_secondStart = 0;
    uint64_t m_trialOpenings = 0;
    std::array<FailedSource, FailedSourceMemory> m_failedSources{};
    std::size_t m_failedSourceCount = 0;
    std::size_t m_nextFailedSource = 0;
    std::array<TrialCandidate, MaxTrialOpeningsPerPass> m_trials;
};
