#pragma once
// The lockstep lab with real network subsystems: each lab peer's transport moves into a Network set
// up as the lobby sets one up (init, local address, transport, setup, return window). A step advances
// the lab clock and runs one engine update of every peer in slot order: the network update and, when
// it released the frame, the peer's logic step (the test's onFrame sees the released command list,
// which is then destroyed, and the peer's frame counter advances), then the catch-up steps of a
// returning peer. No peer has a game client, so no frame tick is ever in a command list.
//
// Lockstep players are found by their side "player<slot>": the lab maps that side to player index
// <slot> while it exists.

#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Network/Network.h"
#include "Tests/Support/LockstepLab.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tests {

inline int32_t labPlayerIndexBySide(const char* side)
{
    if (side == nullptr || std::strncmp(side, "player", 6) != 0 || side[6] < '0' || side[6] > '7' || side[7] != 0)
        return -1;
    return side[6] - '0';
}

// Whether the host recorded exactly this call.
inline bool hasCall(const FakeLockstepHost& host, const std::string& call)
{
    return std::find(host.calls.begin(), host.calls.end(), call) != host.calls.end();
}

class NetworkLab {
public:
    NetworkLab(int peerCount, const NetConditionSettings& conditions, uint8_t spectators = 0)
        : lab(peerCount, conditions)
    {
        setPlayerIndexBySideSource(&labPlayerIndexBySide);
        for (int i = 0; i < peerCount; ++i) {
            LabPeer& peer = lab.peer(i);
            fillLabSetupRecords(lab, i, spectators);
            events.push_back(std::make_unique<GameLockstepEvents>(&peer.host));
            std::unique_ptr<Network> network = makeNetwork(peer.host);
            network->setLockstepEvents(events.back().get());
            networks.push_back(std::move(network));
            startNetwork(i, std::move(peer.transport));
        }
    }

    // The peer's network as the lab started it, at frame 0 with nothing queued, on the transport it
    // had (its sessions and keys go on): a fresh match without the cost of new keys and tables.
    void restartPeer(int slot)
    {
        std::unique_ptr<Transport> transport = network(slot).getConnectionManager()->detachTransport();
        host(slot).commands.destroyAllMessages();
        while (GameMessage* message = host(slot).stream.getFirstMessage())
            delete message; // unlinks itself
        host(slot).frame = 0;
        startNetwork(slot, std::move(transport));
    }
    ~NetworkLab()
    {
        networks.clear();
        setPlayerIndexBySideSource(nullptr);
    }

    Network& network(int slot) { return *networks[std::size_t(slot)]; }
    LabHost& host(int slot) { return lab.peer(slot).host; }
    int peerCount() const { return lab.peerCount(); }

    // One engine update of every peer that is not paused after `milliseconds`.
    void step(uint32_t milliseconds)
    {
        lab.clock().advanceMilliseconds(milliseconds);
        for (int i = 0; i < peerCount(); ++i)
            if ((paused & (1u << i)) == 0)
                updatePeer(i);
    }

    // Steps 10 ms at a time until peer 0 reached the frame (for at most 200 s).
    void runTo(uint32_t frame)
    {
        for (int i = 0; i < 20'000 && host(0).frame < frame; ++i)
            step(10);
    }

    // As the engine's update: the network update and, when it released the frame, the logic step;
    // then, for a returning peer far behind its stream, the steps the network runs back to back.
    void updatePeer(int slot)
    {
        network(slot).update();
        if (!network(slot).isFrameDataReady())
            return;
        logicStep(slot);
        network(slot).catchUp([this, slot] { logicStep(slot); });
    }

    // The logic consumes the released list; what it queues meanwhile is for the next update. Each
    // step takes logicStepMs of the lab clock.
    void logicStep(int slot)
    {
        LabHost& peerHost = host(slot);
        CommandList released;
        while (GameMessage* message = peerHost.commands.getFirstMessage())
            released.pushBack(message);
        if (onFrame)
            onFrame(slot, peerHost.frame, released);
        ++peerHost.frame;
        lab.clock().advanceMilliseconds(logicStepMs);
    }

    // Queues a local network message for the peer's next update, as the client would.
    GameMessage& queue(int slot, int32_t type)
    {
        auto* message = new GameMessage(type, slot);
        host(slot).commands.pushBack(message);
        return *message;
    }

    void startNetwork(int slot, std::unique_ptr<Transport> transport)
    {
        LabPeer& peer = lab.peer(slot);
        Network& started = network(slot);
        started.init();
        started.setLocalAddress(peer.address, LabPeer::Port);
        started.attachTransport(transport.release());
        started.setupFromGameInfo(&peer.host.game);
        started.setReturnWindow(60);
    }

    // Peers (bit per slot) that step() leaves out: a stalled or vanished player.
    uint32_t paused = 0;
    // Lab time a logic step takes.
    uint32_t logicStepMs = 0;

    // The logic step of a peer: its frame and the released command list.
    std::function<void(int slot, uint32_t frame, CommandList& commands)> onFrame;

    LockstepLab lab;
    std::vector<std::unique_ptr<GameLockstepEvents>> events;
    std::vector<std::unique_ptr<Network>> networks;
};

} // namespace Tests
