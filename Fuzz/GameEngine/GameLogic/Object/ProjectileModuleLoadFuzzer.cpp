// The save blocks of the projectile modules: any bytes loaded into one of them on a shell in flight
// must load or be refused with a save code, a transfer status or an engine error code, never crash.
// A load that succeeds is followed by frames (the flight goes on or ends), a save of a shell still
// flying and the deletion of everything.
#include "Fuzz/GameEngine/GameLogic/Object/ProjectileModuleLoadFuzz.h"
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
    static std::unique_ptr<Fuzz::ProjectileModuleWorld> world = std::make_unique<Fuzz::ProjectileModuleWorld>();
    Object* shell = world->place();
    const ObjectID shellId = shell->getID();
    const std::size_t index = data[0] % Fuzz::PROJECTILE_MODULE_TAGS.size();
    if (Fuzz::loadModuleBlock(Fuzz::ProjectileModuleWorld::module(*shell, index), data + 1, size - 1, world->harness)) {
        for (int frame = 0; frame < 4; ++frame)
            world->harness.runCombatFrame();
        // A shell that blew up on the way is gone.
        if (Object* flying = world->harness.logic.findObjectByID(shellId)) {
            Tests::SnapshotXfer<Tests::RecordingXfer> out;
            Fuzz::ProjectileModuleWorld::module(*flying, index).xfer(out);
        }
    }
    world->harness.logic.reset();
    Fuzz::endSteadyLogicInput(world->harness);
    return 0;
}
