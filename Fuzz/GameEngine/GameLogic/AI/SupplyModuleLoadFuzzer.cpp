// The supply truck's save blocks: any bytes loaded as a supply-truck AI module or as its supply
// machine, on a live truck, must load or be refused with a save code, a transfer status or an
// engine error code, never crash or leave a box count or state outside its range. A load that
// succeeds runs a few frames, a checksum and a save.
//
// The first input byte chooses: bit 1 picks the block (module, supply machine); bit 0 even, the
// next two bytes give how much of a valid block (a truck with three boxes that wants a supply run)
// comes before the rest of the input; odd, the bytes are the whole block.
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Update/SupplyTruckAIStates.h"
#include "GameEngine/GameLogic/Object/Update/SupplyTruckAIUpdate.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"
#include "Fuzz/Support/SteadyHeap.h"
#include "Fuzz/Support/ValidPrefix.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ScenarioRunner.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace Tests;

enum Block : std::size_t { MODULE_BLOCK = 0, MACHINE_BLOCK = 1, BLOCK_COUNT = 2 };

std::unique_ptr<ScenarioRunner> makeWorld()
{
    auto world = std::make_unique<ScenarioRunner>();
    world->loadLocomotors("Locomotor Wheels\n  Surfaces = GROUND\n  Speed = 30\nEnd\n");
    world->loadTypes("Object Truck\n  KindOf = VEHICLE HARVESTER\n"
                     "  Geometry = CYLINDER\n  GeometryMajorRadius = 4\n  GeometryHeight = 4\n"
                     "  Body = ActiveBody ModuleTag_Body\n  End\n"
                     "  Behavior = SupplyTruckAIUpdate ModuleTag_AI\n    MaxBoxes = 5\n"
                     "    SupplyWarehouseActionDelay = 500\n  End\n"
                     "  Locomotor = SET_NORMAL Wheels\nEnd\n");
    world->setFlatMap(32, 32);
    world->run(1);
    return world;
}

SupplyTruckAIUpdate& truckOf(Object& object)
{
    return dynamic_cast<SupplyTruckAIUpdate&>(ScenarioRunner::ai(object));
}

// A truck with three boxes that was asked to want a supply run, a few frames on.
SupplyTruckAIUpdate& loadedTruck(ScenarioRunner& world, float x)
{
    SupplyTruckAIUpdate& truck = truckOf(*world.place("Truck", 1, x, 60.0f));
    for (int box = 0; box < 3; ++box)
        truck.gainOneBox(10);
    truck.setWantsSupplyRun(true);
    world.run(5);
    truck.setWantsSupplyRun(true);
    return truck;
}

template <typename Save> std::vector<uint8_t> saved(Save save)
{
    SnapshotXfer<RecordingXfer> out;
    save(out);
    return out.bytes();
}

const std::array<std::vector<uint8_t>, BLOCK_COUNT>& validBlocks()
{
    static const std::array<std::vector<uint8_t>, BLOCK_COUNT> blocks = [] {
        std::unique_ptr<ScenarioRunner> world = makeWorld();
        SupplyTruckAIUpdate& truck = loadedTruck(*world, 60.0f);
        std::array<std::vector<uint8_t>, BLOCK_COUNT> made = {
            saved([&](Xfer& xfer) { truck.xfer(xfer); }),
            saved([&](Xfer& xfer) { xfer.xferSnapshot(truck.getSupplyMachine()); }),
        };
        world->h.logic.logic.reset();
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

    static std::unique_ptr<ScenarioRunner> world = makeWorld();
    SupplyTruckAIUpdate& truck = loadedTruck(*world, 100.0f);
    bool loaded = false;
    try {
        SnapshotXfer<ReplayXfer> in(bytes);
        if (block == MODULE_BLOCK)
            truck.xfer(in);
        else
            in.xferSnapshot(truck.getSupplyMachine());
        if (block == MODULE_BLOCK)
            truck.loadPostProcess();
        loaded = true;
    } catch (SaveCode) {
    } catch (XferStatus) {
    } catch (ErrorCode) {
    }
    if (loaded) {
        world->h.logic.logic.rebuildSleepyHeap({});
        truck.getStateMachine()->unlock();
        if (block == MACHINE_BLOCK)
            truck.loadPostProcess();
        world->run(3);
        SnapshotXfer<RecordingXfer> crc;
        truck.crc(crc);
        SnapshotXfer<RecordingXfer> out;
        truck.xfer(out);
    }
    world->h.logic.logic.reset();
    Fuzz::endSteadyLogicInput(world->h.logic);
    return 0;
}
