#pragma once
// The lockstep lab: N peers in one process, each with its own host (frame counter, message stream,
// command list, game setup), its own real Transport and one Connection to every other peer. The
// transports talk over an in-memory datagram switch (DatagramSwitch: sockets deliver to each other
// by bound address, one 127.0.0.x per peer), seal with packet keys agreed at run time, and each runs
// its own network condition simulator seeded per peer. One FakeClock drives everything; step(ms)
// advances it and runs the peers in slot order, so the same seeds give the same run.
//
// What a peer does with a received command is the test's (LabPeer::onCommand).

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Network/Connection.h"
#include "GameEngine/Network/ConnectionManager.h"
#include "GameEngine/Network/KeyDerivation.h"
#include "GameEngine/Network/LegacyDatagram.h"
#include "GameEngine/Network/LockstepEvents.h"
#include "GameEngine/Network/NetPacket.h"
#include "GameEngine/Network/RendezvousCodec.h"
#include "GameEngine/Network/Transport.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/FakeLockstepHost.h"

#include <array>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Tests {

// Datagram sockets that deliver to each other by bound IPv4 address and port, and a log of every
// datagram sent (time, source, destination, length). LAN segments (addSegment) carry broadcasts: a
// datagram to a segment's directed broadcast address reaches every socket of the segment bound to
// that port, one to 255.255.255.255 every socket of the sender's segment (every socket for a sender
// bound to any address); sockets bound to any address on the port get both. The sender gets its own
// broadcast back, as from a real interface. A host may bind several ports (the lobby's two). A relay
// node (addRelay) answers relay registrations ("ORT" kind 15, with kind 16 naming the address it saw)
// and forwards "ORR" datagrams of a group to the registered recipient, as the relay server does.
class DatagramSwitch final : public Os::SocketFactory {
public:
    struct Sent {
        uint32_t time = 0;
        uint32_t from = 0, to = 0;
        uint16_t fromPort = 0, toPort = 0;
        std::size_t length = 0;
        bool operator==(const Sent&) const = default;
    };

    explicit DatagramSwitch(const Os::Clock& clock) : m_clock(clock) {}

    std::unique_ptr<Os::DatagramSocket> createDatagramSocket(Os::SocketFamily family, int& error) override
    {
        if (family != Os::SocketFamily::IPv4) {
            error = Os::SocketErrorFamilyNotSupported;
            return nullptr;
        }
        return std::make_unique<Socket>(*this);
    }
    std::unique_ptr<Os::StreamSocket> createStreamSocket(Os::SocketFamily, int& error) override
    {
        error = Os::SocketErrorFamilyNotSupported;
        return nullptr;
    }

    const std::vector<Sent>& log() const { return m_log; }
    void clearLog() { m_log.clear(); }
    // While capturing, every datagram sent is kept with its bytes (also one lost on a cut).
    struct Captured {
        uint32_t from = 0, to = 0;
        std::vector<uint8_t> bytes;
    };
    void setCapture(bool on) { m_capture = on; }
    const std::vector<Captured>& captured() const { return m_captured; }
    void clearCaptured() { m_captured.clear(); }
    void addSegment(uint32_t network, uint8_t prefixLength) { m_segments.push_back({network, prefixLength}); }
    void addRelay(uint32_t address, uint16_t port) { m_relay = {address, port}; }
    // Datagrams the relay node forwarded.
    std::size_t relayed() const { return m_relayedCount; }
    // Datagrams from one address to another are lost on the way (logged as sent) while cut.
    void setCut(uint32_t from, uint32_t to, bool cut)
    {
        if (cut)
            m_cuts.insert({from, to});
        else
            m_cuts.erase({from, to});
    }

private:
    struct Datagram {
        std::vector<uint8_t> bytes;
        Os::SocketAddress source;
    };
    static uint64_t keyOf(const Os::SocketAddress& address) { return uint64_t(valueOf(address)) << 16 | address.port; }
    static uint32_t valueOf(const Os::SocketAddress& address)
    {
        return uint32_t(address.address[0]) << 24 | uint32_t(address.address[1]) << 16 |
               uint32_t(address.address[2]) << 8 | address.address[3];
    }

    class Socket final : public Os::DatagramSocket {
    public:
        explicit Socket(DatagramSwitch& owner) : m_owner(owner) {}
        ~Socket() override
        {
            if (m_bound)
                m_owner.m_sockets.erase(keyOf(m_local));
        }
        bool bind(const Os::SocketAddress& local) override
        {
            if (m_owner.m_sockets.count(keyOf(local)) != 0 || local.port == 0) {
                m_error = Os::SocketErrorAddressInUse;
                return false;
            }
            m_local = local;
            m_bound = true;
            m_owner.m_sockets[keyOf(local)] = this;
            return true;
        }
        uint16_t localPort() const override { return m_local.port; }
        Os::SocketReadiness waitReady(Os::SocketWait, uint32_t) override { return Os::SocketReadiness::Ready; }
        int lastError() const override { return m_error; }
        bool setOption(Os::SocketOption, int) override { return true; }
        int receive(uint8_t* buffer, std::size_t size, Os::ReceivedDatagram& from) override
        {
            if (m_inbox.empty()) {
                m_error = Os::SocketErrorWouldBlock;
                return -1;
            }
            Datagram next = std::move(m_inbox.front());
            m_inbox.pop_front();
            if (next.bytes.size() > size) {
                m_error = Os::SocketErrorMessageSize;
                return -1;
            }
            std::memcpy(buffer, next.bytes.data(), next.bytes.size());
            from = Os::ReceivedDatagram{};
            from.source = next.source;
            return int(next.bytes.size());
        }
        int send(const uint8_t* bytes, std::size_t length, const Os::SocketAddress& to, const Os::PacketInfo*) override
        {
            m_owner.m_log.push_back(
                {m_owner.m_clock.multimediaTimeMs(), valueOf(m_local), valueOf(to), m_local.port, to.port, length});
            if (m_owner.m_capture)
                m_owner.m_captured.push_back(
                    {valueOf(m_local), valueOf(to), std::vector<uint8_t>(bytes, bytes + length)});
            if (m_owner.m_cuts.count({valueOf(m_local), valueOf(to)}) != 0)
                return int(length);
            if (m_owner.m_relay && valueOf(to) == m_owner.m_relay->first && to.port == m_owner.m_relay->second) {
                m_owner.relay(m_local, bytes, length);
                return int(length);
            }
            for (Socket* target : m_owner.receiversOf(m_local, to))
                target->m_inbox.push_back({std::vector<uint8_t>(bytes, bytes + length), m_local});
            return int(length);
        }

    private:
        friend class DatagramSwitch;
        DatagramSwitch& m_owner;
        Os::SocketAddress m_local;
        bool m_bound = false;
        int m_error = Os::SocketErrorNone;
        std::deque<Datagram> m_inbox;
    };

    struct Segment {
        uint32_t network = 0;
        uint8_t prefixLength = 0;
        uint32_t mask() const { return prefixLength == 0 ? 0 : 0xFFFFFFFFu << (32 - prefixLength); }
        bool holds(uint32_t address) const { return (address & mask()) == (network & mask()); }
        uint32_t broadcastAddress() const { return network | ~mask(); }
    };

    // The sockets a datagram to `to` reaches: the one bound there, or the broadcast's receivers.
    std::vector<Socket*> receiversOf(const Os::SocketAddress& from, const Os::SocketAddress& to)
    {
        const uint32_t target = valueOf(to);
        const uint32_t sender = valueOf(from);
        const Segment* segment = nullptr;
        for (const Segment& candidate : m_segments)
            if (target == 0xFFFFFFFFu ? candidate.holds(sender) : candidate.broadcastAddress() == target)
                segment = &candidate;
        std::vector<Socket*> receivers;
        if (segment == nullptr && target != 0xFFFFFFFFu) {
            const auto found = m_sockets.find(keyOf(to));
            if (found != m_sockets.end())
                receivers.push_back(found->second);
            return receivers;
        }
        for (const auto& [key, socket] : m_sockets) {
            const uint32_t address = uint32_t(key >> 16);
            if (uint16_t(key) != to.port)
                continue;
            if (address == 0 || (segment != nullptr ? segment->holds(address) : sender == 0))
                receivers.push_back(socket);
        }
        return receivers;
    }

    void deliver(const Os::SocketAddress& from, const Os::SocketAddress& to, std::vector<uint8_t> bytes)
    {
        const auto target = m_sockets.find(keyOf(to));
        if (target != m_sockets.end())
            target->second->m_inbox.push_back({std::move(bytes), from});
    }
    void relay(const Os::SocketAddress& from, const uint8_t* bytes, std::size_t length)
    {
        Os::SocketAddress self;
        const uint32_t relayAddress = m_relay->first;
        const uint8_t address[4] = {uint8_t(relayAddress >> 24), uint8_t(relayAddress >> 16),
                                    uint8_t(relayAddress >> 8), uint8_t(relayAddress)};
        std::memcpy(self.address, address, 4);
        self.port = m_relay->second;
        RendezvousMessage registration;
        if (decodeRendezvousMessage(bytes, length, registration) && registration.type == 15) {
            m_relayMembers[{registration.relayGroupId, registration.relayPeerId}] = from;
            RendezvousMessage answer;
            answer.type = 16;
            answer.requestId = registration.requestId;
            answer.relayGroupId = registration.relayGroupId;
            answer.flag = true;
            answer.address.kind = WireAddressKindIPv4;
            std::memcpy(answer.address.address, from.address, 4);
            answer.address.port = from.port;
            std::vector<uint8_t> out(MaxRendezvousMessageBytes);
            out.resize(encodeRendezvousMessage(answer, out.data(), out.size()));
            deliver(self, from, std::move(out));
            return;
        }
        RelayHeader header;
        if (!decodeRelayHeader(bytes, length, header))
            return;
        const auto recipient = m_relayMembers.find({header.relayGroupId, header.recipientId});
        if (recipient == m_relayMembers.end())
            return;
        ++m_relayedCount;
        deliver(self, recipient->second, std::vector<uint8_t>(bytes, bytes + length));
    }

    const Os::Clock& m_clock;
    std::optional<std::pair<uint32_t, uint16_t>> m_relay;
    std::map<std::pair<uint64_t, uint32_t>, Os::SocketAddress> m_relayMembers;
    std::size_t m_relayedCount = 0;
    std::vector<Segment> m_segments;
    std::map<uint64_t, Socket*> m_sockets;
    std::set<std::pair<uint32_t, uint32_t>> m_cuts;
    std::vector<Sent> m_log;
    bool m_capture = false;
    std::vector<Captured> m_captured;
};

// A game setup whose packet keys are the ones the lab agreed; a slot's public key set anew agrees
// its keys from the peer's own key pair, as the lobby's setup does.
class LabGameInfo final : public GameInfo {
public:
    const uint8_t* pairKey(int slot) const override
    {
        return slot >= 0 && slot < MAX_SLOTS && m_hasKey[slot] ? m_keys[slot].data() : nullptr;
    }
    const uint8_t* setPeerPublicKey(int slot, const uint8_t* key32) override
    {
        if (slot < 0 || slot >= MAX_SLOTS || key32 == nullptr || m_own == nullptr)
            return nullptr;
        uint8_t context[PairKeyContextBytes];
        pairKeyContext(uint32_t(getSeed()), m_ownSlot, slot, context);
        m_hasKey[slot] = deriveSessionKeys(*m_own, key32, context, sizeof(context), m_keys[slot].data());
        return pairKey(slot);
    }
    void setOwnKeys(const KeyPair* own, int slot) { m_own = own, m_ownSlot = slot; }
    void setPairKey(int slot, const uint8_t keys[PacketKeyPairBytes])
    {
        std::memcpy(m_keys[slot].data(), keys, PacketKeyPairBytes);
        m_hasKey[slot] = true;
    }

private:
    std::array<std::array<uint8_t, PacketKeyPairBytes>, MAX_SLOTS> m_keys{};
    std::array<bool, MAX_SLOTS> m_hasKey{};
    const KeyPair* m_own = nullptr;
    int m_ownSlot = 0;
};

class LabHost final : public FakeLockstepHost {
public:
    MessageStream* messageStream() override { return &stream; }
    CommandList* commandList() override { return &commands; }
    GameInfo* gameInfo() override { return &game; }

    MessageStream stream;
    CommandList commands;
    LabGameInfo game;
};

struct LabPeer {
    static constexpr uint16_t Port = 8088;

    int slot = 0;
    uint32_t address = 0; // 127.0.0.(slot + 1)
    LabHost host;
    std::unique_ptr<Transport> transport;
    KeyPair keys;
    std::array<std::unique_ptr<Connection>, MAX_SLOTS> connections;
    // A received command, with the slot it came from (the reference belongs to the packet's list).
    std::function<void(LabPeer& self, int fromSlot, NetCommandRef& command)> onCommand;

    Connection& connectionTo(int other) { return *connections[other]; }
};

class LockstepLab {
public:
    // `conditions` applies to every peer's receive side; peer i's simulator seed is conditions.seed + i.
    LockstepLab(int peerCount, const NetConditionSettings& conditions) : m_switch(m_clock)
    {
        m_clock.setMultimediaTimeMs(1'000);
        const uint32_t setupSeed = 0x5EED0000u + conditions.seed;
        for (int i = 0; i < peerCount; ++i) {
            auto peer = std::make_unique<LabPeer>();
            peer->slot = i;
            peer->address = 0x7F000001u + uint32_t(i);
            peer->host.clockInUse = &m_clock;
            peer->host.local = i;
            peer->host.game.setSeed(int32_t(setupSeed));
            peer->transport = std::make_unique<Transport>(m_clock, m_switch);
            TransportOptions options;
            options.withIPv6 = false;
            options.conditions = conditions;
            options.conditions.seed = conditions.seed + uint32_t(i);
            if (!peer->transport->open(peer->address, LabPeer::Port, options) || !generateKeyPair(&peer->keys))
                throw std::runtime_error("lab peer could not be set up");
            peer->host.game.setOwnKeys(&peer->keys, i);
            m_peers.push_back(std::move(peer));
        }
        for (auto& peer : m_peers) {
            for (auto& other : m_peers) {
                if (other == peer)
                    continue;
                uint8_t context[PairKeyContextBytes];
                pairKeyContext(setupSeed, peer->slot, other->slot, context);
                uint8_t keys[PacketKeyPairBytes];
                if (!deriveSessionKeys(peer->keys, other->keys.publicKey, context, sizeof(context), keys))
                    throw std::runtime_error("lab keys could not be agreed");
                peer->host.game.setPairKey(other->slot, keys);
                if (!peer->transport->addPeerSession(other->address, LabPeer::Port,
                                                     peer->host.game.pairKey(other->slot)))
                    throw std::runtime_error("lab session could not be added");
                auto connection = std::make_unique<Connection>(m_clock);
                connection->init();
                connection->setTransport(peer->transport.get());
                UnicodeString name;
                name.format(u"player%d", other->slot);
                connection->setUser(new User(name, other->address, LabPeer::Port));
                peer->connections[other->slot] = std::move(connection);
            }
        }
    }

    LabPeer& peer(int slot) { return *m_peers[slot]; }
    int peerCount() const { return int(m_peers.size()); }
    FakeClock& clock() { return m_clock; }
    const std::vector<DatagramSwitch::Sent>& datagramLog() const { return m_switch.log(); }
    // While cut, everything peer `from` sends to peer `to` is lost.
    void setCut(int from, int to, bool cut) { m_switch.setCut(peer(from).address, peer(to).address, cut); }
    // A new transport on the lab's wire (a peer that starts again), unsealed and without IPv6.
    std::unique_ptr<Transport> openTransport(uint32_t address)
    {
        auto transport = std::make_unique<Transport>(m_clock, m_switch);
        TransportOptions options;
        options.withIPv6 = false;
        if (!transport->open(address, LabPeer::Port, options))
            return nullptr;
        return transport;
    }

    // Advances the clock, then for each peer in slot order: receive, hand each received command to
    // onCommand, run every connection's send pass, flush.
    void step(uint32_t milliseconds)
    {
        m_clock.advanceMilliseconds(milliseconds);
        for (auto& peer : m_peers) {
            peer->transport->receive();
            for (std::size_t i = 0; i < Transport::SlotCount; ++i) {
                TransportSlot& slot = peer->transport->incomingSlot(i);
                if (slot.payloadLength == 0)
                    continue;
                const int from = slotOfAddress(slot.peerId);
                const std::unique_ptr<NetCommandList> commands = NetPacket(slot).getCommandList();
                slot.payloadLength = 0;
                if (from < 0 || !peer->onCommand)
                    continue;
                for (NetCommandRef* ref = commands->getFirstMessage(); ref != nullptr; ref = ref->getNext())
                    peer->onCommand(*peer, from, *ref);
            }
            for (auto& connection : peer->connections)
                if (connection)
                    connection->update();
            peer->transport->flush();
        }
    }

    // The simulators' totals over every peer.
    NetConditionSimulator::Statistics conditionTotals() const
    {
        NetConditionSimulator::Statistics total;
        for (const auto& peer : m_peers) {
            const NetConditionSimulator::Statistics& s = peer->transport->simulator().statistics();
            total.received += s.received;
            total.lost += s.lost;
            total.duplicated += s.duplicated;
            total.delivered += s.delivered;
        }
        return total;
    }

private:
    int slotOfAddress(uint32_t address) const
    {
        for (const auto& peer : m_peers)
            if (peer->address == address)
                return peer->slot;
        return -1;
    }

    FakeClock m_clock;
    DatagramSwitch m_switch;
    std::vector<std::unique_ptr<LabPeer>> m_peers;
};

// Names every lab peer a human in peer `index`'s setup records, with its lab address and the keys the
// lab agreed; the slots of `spectators` (bit per slot) are observers.
inline void fillLabSetupRecords(LockstepLab& lab, int index, uint8_t spectators)
{
    LabPeer& peer = lab.peer(index);
    for (int j = 0; j < lab.peerCount(); ++j) {
        LockstepSetupSlot record;
        record.human = true;
        record.name.format(u"player%d", j);
        record.address = lab.peer(j).address;
        record.port = LabPeer::Port;
        record.observer = (spectators & (1u << j)) != 0;
        if (const uint8_t* keys = peer.host.game.pairKey(j)) {
            record.pairKey.emplace();
            std::memcpy(record.pairKey->data(), keys, record.pairKey->size());
        }
        peer.host.slots[j] = record;
    }
}

// The lab's peers run by connection managers, as the network update will: each peer's transport
// moves into its manager, and a step advances the clock and runs every manager's update in slot
// order. The setup records name every peer a human with its lab address and agreed keys.
class ManagedLockstepLab {
public:
    ManagedLockstepLab(int peerCount, const NetConditionSettings& conditions, uint8_t spectators = 0)
        : lab(peerCount, conditions)
    {
        for (int i = 0; i < peerCount; ++i) {
            LabPeer& peer = lab.peer(i);
            fillLabSetupRecords(lab, i, spectators);
            events.push_back(std::make_unique<GameLockstepEvents>(&peer.host));
            auto manager = std::make_unique<ConnectionManager>(peer.host, events.back().get());
            manager->init();
            manager->attachTransport(std::move(peer.transport));
            manager->setLocalPort(LabPeer::Port);
            managers.push_back(std::move(manager));
        }
    }

    // Sets up every manager from its setup records (tests may change the records first).
    void setup()
    {
        for (auto& manager : managers)
            manager->setupFromGameInfo();
    }

    ConnectionManager& manager(int slot) { return *managers[std::size_t(slot)]; }
    LabHost& host(int slot) { return lab.peer(slot).host; }

    void step(uint32_t milliseconds)
    {
        lab.clock().advanceMilliseconds(milliseconds);
        for (auto& manager : managers)
            manager->update(true);
    }

    void setFrame(uint32_t frame)
    {
        for (int i = 0; i < lab.peerCount(); ++i)
            lab.peer(i).host.frame = frame;
    }

    LockstepLab lab;
    std::vector<std::unique_ptr<GameLockstepEvents>> events;
    std::vector<std::unique_ptr<ConnectionManager>> managers;
};

// Places one command in `to`'s transport as if it had arrived from the address of `fromAddressOf`,
// and lets the manager read it; false when the command does not fit into one packet.
inline bool deliver(ManagedLockstepLab& lab, int to, int fromAddressOf, NetCommandMsg& command, uint8_t relayMask)
{
    NetCommandRef ref(&command);
    ref.setRelayMask(relayMask);
    NetPacket packet;
    if (!packet.addCommand(&ref))
        return false;
    TransportSlot& slot = lab.manager(to).getTransport()->incomingSlot(0);
    std::memcpy(slot.datagram + LegacyHeaderBytes, packet.getData(), std::size_t(packet.getLength()));
    slot.payloadLength = packet.getLength();
    slot.peerId = lab.lab.peer(fromAddressOf).address;
    slot.port = LabPeer::Port;
    lab.manager(to).readIncoming();
    return true;
}

// Whether the connection's queue holds an acknowledgement of the command (id and issuer).
inline bool acknowledged(const Connection* connection, const NetCommandMsg& command)
{
    if (connection == nullptr)
        return false;
    for (NetCommandRef* ref = connection->getSendQueue().getFirstMessage(); ref != nullptr; ref = ref->getNext()) {
        const NetCommandMsg* queued = ref->getCommand();
        if (isAckType(queued->getCommandType())) {
            const auto* ack = static_cast<const NetAckCommandMsg*>(queued);
            if (ack->getAckedCommandId() == command.getCommandId() && ack->getAckedPlayer() == command.getPlayerSlot())
                return true;
        }
    }
    return false;
}

} // namespace Tests
