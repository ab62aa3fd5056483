// The payload aircraft's save blocks: any bytes loaded as its delivery AI module or as its delivery
// machine, on an aircraft in the middle of a drop, must load or be refused with a save code, a
// transfer status or an engine error code, never crash or leave a dive state, a drop count or a
// machine state outside their ranges. A load that succeeds runs a few frames, a checksum and a save.
//
// The first input byte chooses: bit 1 picks the block (module, machine); bit 0 even, the next two
// bytes give how much of a valid block (the aircraft of the delivery tests, dropping its cargo)
// comes before the rest of the input; odd, the bytes are the whole block. The world is set up once
// per process.
#include "Fuzz/Support/AircraftBlockLoad.h"
#include "Fuzz/Support/ModuleBlockLoad.h"
#include "Fuzz/Support/SteadyHeap.h"
#include "Fuzz/Support/ValidPrefix.h"
#include "GameEngine/GameLogic/Object/Update/DeliverPayloadAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DeliverPayloadStates.h"
#include "Tests/Support/DeliveryFixtures.h"
#include "Tests/Support/MemoryXfer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace Tests;

enum Block : std::size_t { MODULE_BLOCK = 0, MACHINE_BLOCK = 1, BLOCK_COUNT = 2 };

// A plane with two cargo units over its target, its doors open after the first drop.
DeliverPayloadAIUpdate& dropping(DeliveryWorld& world)
{
    DeliverPayloadAIUpdate& ai = world.plane(100.0f, 300.0f, 2);
    const Coord3D target{300.0f, 300.0f, 0.0f};
    ai.deliverPayload(target, target, bombRun(2));
    world.flyTo(ai, 290.0f, 300.0f);
    world.runner.run(2);
    return ai;
}

const std::array<std::vector<uint8_t>, BLOCK_COUNT>& validBlocks()
{
    static const auto blocks = Fuzz::blocksSavedFrom(DeliveryWorld("    DoorDelay = 0\n"), [](auto& world) {
        DeliverPayloadAIUpdate& ai = dropping(world);
        return std::array<std::vector<uint8_t>, BLOCK_COUNT>{
            Fuzz::savedBytes([&](Xfer& xfer) { ai.xfer(xfer); }),
            Fuzz::savedBytes([&](Xfer& xfer) { xfer.xferSnapshot(ai.getDeliveryMachine()); }),
        };
    });
    return blocks;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return Fuzz::aircraftBlockInput(data, size, &validBlocks, [](std::size_t block, const std::vector<uint8_t>& bytes) {
        static std::unique_ptr<DeliveryWorld> world = std::make_unique<DeliveryWorld>("    DoorDelay = 0\n");
        DeliverPayloadAIUpdate& ai = dropping(*world);
        if (ai.getDeliveryMachine() == nullptr)
            __builtin_trap();
        Fuzz::loadAircraftBlock(
            world->runner, ai, block == MODULE_BLOCK ? nullptr : ai.getDeliveryMachine(), bytes, [&] {
                if (ai.getDiveState() < DIVE_PENDING || ai.getDiveState() > DIVE_OVER)
                    __builtin_trap();
                if (ai.getVisibleItemsDropped() < 0 || ai.getVisibleItemsDropped() > ai.getParams().visibleNumBones)
                    __builtin_trap();
                if (ai.getDeliveryMachine() != nullptr &&
                    ai.getDeliveryMachine()->getCurrentStateID() != INVALID_STATE_ID &&
                    ai.getDeliveryMachine()->getCurrentStateID() > DELIVER_PAYLOAD_CLEAN_UP)
                    __builtin_trap();
            });
    });
}
