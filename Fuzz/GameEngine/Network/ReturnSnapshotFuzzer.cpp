// A return snapshot as the lobby hands it to a joining peer: 52 bytes applied to a streaming peer of
// a three-slot match whose stream starts at the snapshot's frame. Whatever the bytes, the router and
// its candidates stay slots 0..7 or empty, the byte form reads back as it was written, and the peer
// goes on updating.
#include "Fuzz/Support/FuzzCheck.h"
#include "Fuzz/Support/ScratchEngineLog.h"
#include "GameEngine/Network/ConnectionManager.h"
#include "GameEngine/Network/ReturnFeed.h"
#include "Tests/Support/NetworkLab.h"

#include <cstdint>
#include <cstring>

using Fuzz::check;

namespace {

struct EmptyFeed final : ReturnFeed {
    uint32_t availableFrames() override { return 0; }
    void appendFrames(uint32_t, CommandList&, ConnectionManager&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size != ReturnSnapshot::BYTES)
        return -1;
    const ReturnSnapshot snapshot = ReturnSnapshot::fromBytes(data);
    uint8_t again[ReturnSnapshot::BYTES];
    snapshot.toBytes(again);
    check(std::memcmp(again, data, 15) == 0 && std::memcmp(again + 16, data + 16, ReturnSnapshot::BYTES - 16) == 0);

    // One lab for the run (keys and transports are made once); each input starts its match afresh.
    // The engine log goes to a scratch file and the hosts' records are emptied: nothing the run keeps
    // grows (libFuzzer scans the heap after every input that kept memory).
    Fuzz::useScratchEngineLog();
    static Tests::NetworkLab lab(3, {});
    for (int slot = 0; slot < 3; ++slot) {
        lab.restartPeer(slot);
        lab.host(slot).calls.clear();
    }
    Network& network = lab.network(2);
    EmptyFeed feed;
    network.beginStream(&feed);
    network.setStreamStart(snapshot.frame == 0 ? 1 : snapshot.frame, 4, 0);
    network.applyStreamSnapshot(snapshot);
    const ConnectionManager& manager = *network.getConnectionManager();
    check(manager.getPacketRouterSlot() >= -1 && manager.getPacketRouterSlot() < ConnectionManager::SLOTS);
    for (int i = 0; i < ConnectionManager::SLOTS; ++i)
        check(manager.getPacketRouterCandidate(i) >= -1 &&
              manager.getPacketRouterCandidate(i) < ConnectionManager::SLOTS);
    check(network.getRunAhead() >= ConnectionManager::MIN_RUN_AHEAD &&
          network.getRunAhead() <= ConnectionManager::MAX_RUN_AHEAD);
    for (int i = 0; i < 3; ++i)
        lab.step(40);
    return 0;
}
