// The payload aircraft's save blocks: any bytes loaded as its delivery AI module or as its delivery
// machine, on an aircraft in the middle of a drop, must load or be refused with a save code, a
// transfer status or an engine error code, never crash or leave a dive state, a drop count or a
// machine state outside their ranges. A load that succeeds runs a few frames, a checksum and a save.
//
// The first input byte chooses: bit 1 picks the block (module, machine); bit 0 even, the next two
// bytes give how much of a valid block (the aircraft of the delivery tests, dropping its cargo)
// comes before the rest of the input; odd, the bytes are the whole block. The world is set up once
// per process.
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameLogic/Object/Update/DeliverPayloadAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DeliverPayloadStates.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Fuzz/Support/SteadyHeap.h"
#include "Fuzz/Support/ModuleBlockLoad.h"
#include "Fuzz/Support/ValidPrefix.h"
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
    static const std::array<std::vector<uint8_t>, BLOCK_COUNT> blocks = [] {
        DeliveryWorld world("    DoorDelay = 0\n");
        DeliverPayloadAIUpdate& ai = dropping(world);
        std::array<std::vector<uint8_t>, BLOCK_COUNT> made = {
            Fuzz::savedBytes([&](Xfer& xfer) { ai.xfer(xfer); }),
            Fuzz::savedBytes([&](Xfer& xfer) { xfer.xferSnapshot(ai.getDeliveryMachine()); }),
        };
        world.runner.h.logic.logic.reset();
        return made;
    }();
    return blocks;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Fuzz::beginSteadyInput();
    const auto block = static_cast<Block>((data[0] >> 1) % BLOCK_COUNT);
    const std::vector<uint8_t> bytes = Fuzz::withValidPrefix(data, size, validBlocks()[block]);

    static std::unique_ptr<DeliveryWorld> world = std::make_unique<DeliveryWorld>("    DoorDelay = 0\n");
    DeliverPayloadAIUpdate& ai = dropping(*world);
    if (ai.getDeliveryMachine() == nullptr)
        __builtin_trap();
    bool loaded = false;
    try {
        SnapshotXfer<ReplayXfer> in(bytes);
        if (block == MODULE_BLOCK)
            ai.xfer(in);
        else
            in.xferSnapshot(ai.getDeliveryMachine());
        loaded = true;
    } catch (SaveCode) {
    } catch (XferStatus) {
    } catch (ErrorCode) {
    }
    if (loaded) {
        if (ai.getDiveState() < DIVE_PENDING || ai.getDiveState() > DIVE_OVER)
            __builtin_trap();
        if (ai.getVisibleItemsDropped() < 0 || ai.getVisibleItemsDropped() > ai.getParams().visibleNumBones)
            __builtin_trap();
        if (ai.getDeliveryMachine() != nullptr &&
            ai.getDeliveryMachine()->getCurrentStateID() != INVALID_STATE_ID &&
            ai.getDeliveryMachine()->getCurrentStateID() > DELIVER_PAYLOAD_CLEAN_UP)
            __builtin_trap();
        world->runner.h.logic.logic.rebuildSleepyHeap({});
        try {
            ai.loadPostProcess();
            world->runner.run(3);
            SnapshotXfer<RecordingXfer> crc;
            ai.crc(crc);
            SnapshotXfer<RecordingXfer> out;
            ai.xfer(out);
        } catch (XferStatus) {
        } catch (SaveCode) {
        }
    }
    world->runner.h.logic.logic.reset();
    Fuzz::endSteadyLogicInput(world->runner.h.logic);
    return 0;
}
