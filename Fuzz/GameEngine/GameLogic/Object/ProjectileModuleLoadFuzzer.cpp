// The save blocks of the projectile, countermeasure, projectile-support, height, float, prone and
// weapon-linked and superweapon missile modules: any bytes loaded into one of them on a busy object (a shell in flight, an
// aircraft with its flares on, ...) must load or be refused with a save code, a transfer status or an
// engine error code, never crash. A load that succeeds is followed by frames, a save of the object
// when it still exists and the deletion of everything.
#include "Fuzz/GameEngine/GameLogic/Object/ProjectileModuleLoadFuzz.h"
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
    static std::unique_ptr<Fuzz::ProjectileModuleWorld> world = std::make_unique<Fuzz::ProjectileModuleWorld>();
    const std::size_t index = data[0] % Fuzz::PROJECTILE_MODULES.size();
    // Only the objects the module's frames involve are made, each with its id of the whole world.
    Object* object = world->place(Fuzz::projectileSlotsFor(index))[index];
    const ObjectID id = object->getID();
    if (Fuzz::loadModuleBlock(Fuzz::ProjectileModuleWorld::module(*object, index), data + 1, size - 1,
                              world->harness)) {
        for (int frame = 0; frame < 4; ++frame)
            world->harness.runCombatFrame();
        // A shell that blew up or a bomb whose target died is gone.
        if (Object* still = world->harness.logic.findObjectByID(id)) {
            Tests::SnapshotXfer<Tests::RecordingXfer> out;
            Fuzz::ProjectileModuleWorld::module(*still, index).xfer(out);
        }
    }
    world->harness.logic.reset();
    Fuzz::endSteadyLogicInput(world->harness);
    return 0;
}
