// The save blocks of the slave modules, the spawner, the horde module, the rebuild hole and the
// formation piece: any bytes loaded into one of them on a live drone, carrier, hole or piece must
// load or be refused with a save code, a transfer status or an engine error code, never crash. A load that succeeds is followed by
// the post-load step, the frames that run the module, a save while its object lives, and a delete.
#include "Fuzz/GameEngine/GameLogic/Object/SpawnModuleLoadFuzz.h"
#include "Fuzz/Support/ModuleBlockLoad.h"
#include "Fuzz/Support/SmallQuarantine.h"
#include "Fuzz/Support/SteadyHeap.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Fuzz::beginSteadyInput();
    static std::unique_ptr<Fuzz::SpawnModuleWorld> world = std::make_unique<Fuzz::SpawnModuleWorld>();
    world->place();
    const std::size_t index = data[0] % Fuzz::LOADED_SPAWN_MODULE_TAGS.size();
    const ObjectID id = world->owner(index).getID();
    if (Fuzz::loadModuleBlock(world->module(index), data + 1, size - 1, world->harness)) {
        for (int frame = 0; frame < 8; ++frame)
            world->harness.runFrame();
        // The frames may have removed the owner (a rebuilt hole goes, a slide ends as rubble).
        if (world->harness.logic.findObjectByID(id) != nullptr) {
            Tests::SnapshotXfer<Tests::RecordingXfer> out;
            world->module(index).xfer(out);
        }
    }
    world->harness.logic.reset();
    Fuzz::endSteadyLogicInput(world->harness);
    return 0;
}
