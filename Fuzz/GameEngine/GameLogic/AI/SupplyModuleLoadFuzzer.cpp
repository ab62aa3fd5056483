// The supply truck's save blocks: any bytes loaded as a supply-truck AI module or as its supply
// machine, on a live truck, must load or be refused with a save code, a transfer status or an
// engine error code, never crash or leave a box count or state outside its range. A load that
// succeeds runs a few frames, a checksum and a save.
//
// The first input byte chooses: bit 1 picks the block (module, supply machine); bit 0 even, the
// next two bytes give how much of a valid block (a truck with three boxes that wants a supply run)
// comes before the rest of the input; odd, the bytes are the whole block.
#include "Fuzz/GameEngine/GameLogic/AI/AIModuleLoadFuzz.h"
#include "GameEngine/GameLogic/Object/Update/SupplyTruckAIStates.h"
#include "GameEngine/GameLogic/Object/Update/SupplyTruckAIUpdate.h"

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

const std::array<std::vector<uint8_t>, BLOCK_COUNT>& validBlocks()
{
    static const std::array<std::vector<uint8_t>, BLOCK_COUNT> blocks = [] {
        std::unique_ptr<ScenarioRunner> world = makeWorld();
        SupplyTruckAIUpdate& truck = loadedTruck(*world, 60.0f);
        std::array<std::vector<uint8_t>, BLOCK_COUNT> made = {
            Fuzz::savedBlock([&](Xfer& xfer) { truck.xfer(xfer); }),
            Fuzz::savedBlock([&](Xfer& xfer) { xfer.xferSnapshot(truck.getSupplyMachine()); }),
        };
        world->h.logic.logic.reset();
        return made;
    }();
    return blocks;
}

// A loaded truck; its module block's post-load step resolves the preferred dock and may refuse it.
struct TruckSubject {
    SupplyTruckAIUpdate& truck;

    explicit TruckSubject(ScenarioRunner& world) : truck(loadedTruck(world, 100.0f)) {}
    AIUpdate& module() { return truck; }
    void load(std::size_t block, Xfer& in)
    {
        if (block == MODULE_BLOCK) {
            truck.xfer(in);
            truck.loadPostProcess();
        } else {
            in.xferSnapshot(truck.getSupplyMachine());
        }
    }
    void settle(std::size_t block)
    {
        if (block == MACHINE_BLOCK)
            truck.loadPostProcess();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return Fuzz::loadAIModuleInput(
        data, size, validBlocks(),
        []() -> ScenarioRunner& {
            static std::unique_ptr<ScenarioRunner> world = makeWorld();
            return *world;
        },
        [](ScenarioRunner& world) { return std::make_unique<TruckSubject>(world); });
}
