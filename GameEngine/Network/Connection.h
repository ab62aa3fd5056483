#pragma once
// One remote slot of a network game: the peer (User) and its send queue of lockstep commands. A send
// pass packs the due commands into packets for the peer and hands them to the packet sink (the
// datagram transport); commands with an id stay queued and go again every time more than 2000 ms
// have passed since their last sending, until the peer acknowledges them; all others leave the
// queue once sent.
//
// Passes follow the send interval, which batches commands; acknowledgements alone do not wait for it:
// they go in the next update, so the peer's round-trip measure holds no send interval of ours.
//
// Times are the 32-bit millisecond timer of the injected clock; differences are taken across its
// wrap. Only the network update uses connections; the scratch packet that tests whether a command
// fits is shared by all of them (released by releaseNetworkStatics).

#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/Network/NetCommandList.h"
#include "Platform/Os/Clock.h"

#include <cstdint>
#include <memory>

class PacketSink;

// A peer of the match: its name, its peer id (an IPv4 address read as a number, or a virtual id)
// and its port.
class User : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(User, "User")

public:
    User(const UnicodeString& name, uint32_t address, uint16_t port) : m_name(name), m_address(address), m_port(port) {}

    const UnicodeString& getName() const { return m_name; }
    void setName(const UnicodeString& name) { m_name = name; }
    uint32_t getAddress() const { return m_address; }
    uint16_t getPort() const { return m_port; }

private:
    UnicodeString m_name;
    uint32_t m_address;
    uint16_t m_port;
};

class Connection : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(Connection, "Connection")

public:
    static constexpr uint32_t RESEND_TIMEOUT_MS = 2000;
    static constexpr uint32_t QUIT_FLUSH_MS = 30000;
    // Longest send queue: a peer that never acknowledges cannot grow it further.
    static constexpr int MAX_QUEUED_COMMANDS = 4096;

    explicit Connection(Os::Clock& clock);
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Drops the user and the sink, empties the queue, send interval 1, never sent, not quitting.
    void init();
    // The sink is not owned.
    void setTransport(PacketSink* transport) { m_transport = transport; }
    // Keeps the user (owned), destroying the previous one.
    void setUser(User* user);
    User* getUser() const { return m_user.get(); }

    // Queues a command for the peer with the slots it must still be relayed to. A command too large
    // for one packet is queued as wrapper chunks, each with the same relay mask. False when nothing
    // was queued: the connection is quitting, the command is a duplicate of a queued one, or the
    // queue is full (logged once until it has room again).
    bool sendNetCommandMsg(NetCommandMsg* command, uint8_t relayMask);
    // One send pass; the number of packets handed to the sink (0 when the pass is skipped).
    int update();
    // A send pass now, within the send interval too: the last word before the connection goes.
    int sendNow();
    // For an acknowledgement of type 0 or 1: unlinks the first queued command with the acknowledged
    // id and issuer and returns its reference; null for other types or when none matches.
    std::unique_ptr<NetCommandRef> processAck(const NetCommandMsg& ack);
    // Destroys every queued command not issued by `slot`.
    void keepOnlyCommandsFrom(uint32_t slot);
    // From now no command is queued; 30 s later the queue is dropped.
    void setQuitting();
    bool isQuitting() const { return m_quitting; }
    bool isQueueEmpty() const { return m_sendQueue->isEmpty(); }
    int queuedCount() const { return m_queuedCount; }
    // Commands sent again because no acknowledgement came in time.
    uint64_t resentCount() const { return m_resentCount; }
    const NetCommandList& getSendQueue() const { return *m_sendQueue; }
    void setSendInterval(int64_t milliseconds) { m_sendInterval = milliseconds; }
    int64_t getSendInterval() const { return m_sendInterval; }

private:
    // Adds one command to the queue within the length limit; the new reference or null.
    NetCommandRef* enqueue(NetCommandMsg* command, uint8_t relayMask);
    // Packs every due command (only the acknowledgements with `acksOnly`) into packets for the peer;
    // the number of packets handed to the sink.
    int sendPass(uint32_t now, bool acksOnly);
    void unlinkQueued(NetCommandRef* reference);
    void removeQueued(NetCommandRef* reference);
    void clearQueue();

    Os::Clock& m_clock;
    bool m_quitting = false;
    uint32_t m_quitTime = 0;
    PacketSink* m_transport = nullptr;
    std::unique_ptr<User> m_user;
    std::unique_ptr<NetCommandList> m_sendQueue;
    int m_queuedCount = 0;
    uint64_t m_resentCount = 0;
    bool m_reportedFull = false;
    int64_t m_sendInterval = 1;
    int64_t m_lastSendTime = 0;
    // An acknowledgement is queued that no pass has sent yet.
    bool m_ackWaiting = false;
};

// Frees the scratch packet the connections share (engine shutdown).
void releaseConnectionScratchPacket();
