// The save blocks of the damage-state, fire, geometry and vision modules: any bytes loaded into one
// of them on a live depot must load or be refused with a save code, a transfer status or an engine
// error code, never crash. A load that succeeds is followed by the post-load step, a flame damage
// that worsens the depot's state, the frames that run the modules, a save and a delete.
#include "Fuzz/GameEngine/GameLogic/Object/DamageModuleLoadFuzz.h"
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
    static std::unique_ptr<Fuzz::DamageModuleWorld> world = std::make_unique<Fuzz::DamageModuleWorld>();
    Object* depot = world->place();
    world->neighbour();
    const std::size_t index = data[0] % Fuzz::LOADED_DAMAGE_MODULE_TAGS.size();
    if (Fuzz::loadModuleBlock(Fuzz::DamageModuleWorld::module(*depot, index), data + 1, size - 1, world->harness)) {
        const ObjectID id = depot->getID();
        Fuzz::DamageModuleWorld::damage(*depot, 150.0f);
        for (int frame = 0; frame < 3; ++frame)
            world->harness.runFrame();
        world->harness.queue.flush();
        // The depot's own fire may have burnt it down in those frames.
        if (world->harness.logic.findObjectByID(id) == depot) {
            Tests::SnapshotXfer<Tests::RecordingXfer> out;
            Fuzz::DamageModuleWorld::module(*depot, index).xfer(out);
        }
    }
    world->harness.logic.reset();
    Fuzz::endSteadyLogicInput(world->harness);
    return 0;
}
