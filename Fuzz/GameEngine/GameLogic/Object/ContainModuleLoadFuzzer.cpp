// The save blocks of the open, transport, garrison, tunnel, cave, heal, parachute, rider-change,
// mob-nexus, helix and overlord containers: any bytes loaded into one of them on a live container holding
// riders must load or be refused with a save code, a transfer status or an engine error code (the
// post-load step resolving the passengers included), never crash. A load that succeeds is followed
// by frames, a save, an emptying and the deletion of everything.
#include "Fuzz/GameEngine/GameLogic/Object/ContainModuleLoadFuzz.h"
#include "Fuzz/Support/ModuleBlockLoad.h"
#include "Fuzz/Support/SteadyHeap.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Fuzz::beginSteadyInput();
    static std::unique_ptr<Fuzz::ContainModuleWorld> world = std::make_unique<Fuzz::ContainModuleWorld>();
    Object* container = world->place(data[0] % Fuzz::LOADED_CONTAINER_TYPES.size());
    BehaviorModule& module = Fuzz::ContainModuleWorld::module(*container);
    if (Fuzz::loadModuleBlock(module, data + 1, size - 1, world->harness)) {
        for (int frame = 0; frame < 4; ++frame)
            world->harness.runFrame();
        Tests::SnapshotXfer<Tests::RecordingXfer> out;
        module.xfer(out);
        container->getContain()->removeAllContained(false);
    }
    world->harness.logic.reset();
    Fuzz::endSteadyLogicInput(world->harness);
    return 0;
}
