// The supply carriers' save blocks: any bytes loaded as a supply-truck AI module or its supply
// machine, on a live truck, or as a worker AI module or its role machine, on a live worker, must
// load or be refused with a save code, a transfer status or an engine error code, never crash or
// leave a box count or state outside its range. A load that succeeds runs a few frames, a checksum
// and a save.
//
// The first input byte chooses: bits 1 and up pick the block (truck module, truck machine, worker
// module, worker role machine, modulo 4); bit 0 even, the next two bytes give how much of a valid
// block (a carrier with three boxes that wants a supply run) comes before the rest of the input;
// odd, the bytes are the whole block.
#include "Fuzz/GameEngine/GameLogic/AI/AIModuleLoadFuzz.h"
#include "GameEngine/GameLogic/Object/Update/SupplyTruckAIStates.h"
#include "GameEngine/GameLogic/Object/Update/SupplyTruckAIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/WorkerAIUpdate.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace Tests;

enum Block : std::size_t {
    MODULE_BLOCK = 0,
    MACHINE_BLOCK = 1,
    WORKER_MODULE_BLOCK = 2,
    WORKER_MACHINE_BLOCK = 3,
    BLOCK_COUNT = 4,
};

std::unique_ptr<ScenarioRunner> makeWorld()
{
    auto world = std::make_unique<ScenarioRunner>();
    world->loadLocomotors("Locomotor Wheels\n  Surfaces = GROUND\n  Speed = 30\nEnd\n");
    world->loadTypes("Object Truck\n  KindOf = VEHICLE HARVESTER\n"
                     "  Geometry = CYLINDER\n  GeometryMajorRadius = 4\n  GeometryHeight = 4\n"
                     "  Body = ActiveBody ModuleTag_Body\n  End\n"
                     "  Behavior = SupplyTruckAIUpdate ModuleTag_AI\n    MaxBoxes = 5\n"
                     "    SupplyWarehouseActionDelay = 500\n  End\n"
                     "  Locomotor = SET_NORMAL Wheels\nEnd\n"
                     "Object Worker\n  KindOf = INFANTRY DOZER HARVESTER\n"
                     "  Geometry = CYLINDER\n  GeometryMajorRadius = 3\n  GeometryHeight = 6\n"
                     "  Body = ActiveBody ModuleTag_Body\n  End\n"
                     "  Behavior = WorkerAIUpdate ModuleTag_AI\n    MaxBoxes = 5\n"
                     "    SupplyWarehouseActionDelay = 500\n    RepairHealthPercentPerSecond = 10%\n  End\n"
                     "  Locomotor = SET_NORMAL Wheels\nEnd\n");
    world->setFlatMap(32, 32);
    world->run(1);
    return world;
}

template <typename Carrier>
Carrier& carrierOf(Object& object)
{
    return dynamic_cast<Carrier&>(ScenarioRunner::ai(object));
}

// A carrier with three boxes that was asked to want a supply run, a few frames on.
template <typename Carrier>
Carrier& loadedCarrier(ScenarioRunner& world, const char* type, float x)
{
    Carrier& carrier = carrierOf<Carrier>(*world.place(type, 1, x, 60.0f));
    for (int box = 0; box < 3; ++box)
        carrier.gainOneBox(10);
    carrier.setWantsSupplyRun(true);
    world.run(5);
    carrier.setWantsSupplyRun(true);
    return carrier;
}

const std::array<std::vector<uint8_t>, BLOCK_COUNT>& validBlocks()
{
    static const std::array<std::vector<uint8_t>, BLOCK_COUNT> blocks = [] {
        std::unique_ptr<ScenarioRunner> world = makeWorld();
        SupplyTruckAIUpdate& truck = loadedCarrier<SupplyTruckAIUpdate>(*world, "Truck", 60.0f);
        WorkerAIUpdate& worker = loadedCarrier<WorkerAIUpdate>(*world, "Worker", 120.0f);
        std::array<std::vector<uint8_t>, BLOCK_COUNT> made = {
            Fuzz::savedBlock([&](Xfer& xfer) { truck.xfer(xfer); }),
            Fuzz::savedBlock([&](Xfer& xfer) { xfer.xferSnapshot(truck.getSupplyMachine()); }),
            Fuzz::savedBlock([&](Xfer& xfer) { worker.xfer(xfer); }),
            Fuzz::savedBlock([&](Xfer& xfer) { xfer.xferSnapshot(worker.getWorkerMachine()); }),
        };
        world->h.logic.logic.reset();
        return made;
    }();
    return blocks;
}

// A loaded truck or worker, as the block asks; a module block's post-load step resolves the
// preferred dock and may refuse it.
struct CarrierSubject {
    AIUpdate* carrier;
    bool worker;

    CarrierSubject(ScenarioRunner& world, std::size_t block) : worker(block >= WORKER_MODULE_BLOCK)
    {
        if (worker)
            carrier = &loadedCarrier<WorkerAIUpdate>(world, "Worker", 100.0f);
        else
            carrier = &loadedCarrier<SupplyTruckAIUpdate>(world, "Truck", 100.0f);
    }
    AIUpdate& module() { return *carrier; }
    void load(std::size_t block, Xfer& in)
    {
        switch (block) {
        case MACHINE_BLOCK: in.xferSnapshot(dynamic_cast<SupplyTruckAIUpdate*>(carrier)->getSupplyMachine()); break;
        case WORKER_MACHINE_BLOCK: in.xferSnapshot(dynamic_cast<WorkerAIUpdate*>(carrier)->getWorkerMachine()); break;
        default:
            carrier->xfer(in);
            carrier->loadPostProcess();
            break;
        }
    }
    void settle(std::size_t block)
    {
        if (block == MACHINE_BLOCK || block == WORKER_MACHINE_BLOCK)
            carrier->loadPostProcess();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return Fuzz::loadAIModuleInput<CarrierSubject>(data, size, validBlocks(), &makeWorld);
}
