// The save blocks of the auto-heal and land-mine modules: any bytes loaded into one of them on a
// live object must load or be refused with a save code, a transfer status or an engine error code,
// never crash. A load that succeeds is followed by frames with contacts, a save while the object
// stands and the deletion of everything.
#include "Fuzz/GameEngine/GameLogic/Object/MineModuleLoadFuzz.h"
#include "Fuzz/Support/ModuleBlockLoad.h"
#include "Fuzz/Support/SmallQuarantine.h"
#include "Fuzz/Support/SteadyHeap.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Fuzz::beginSteadyInput();
    static std::unique_ptr<Fuzz::MineModuleWorld> world = std::make_unique<Fuzz::MineModuleWorld>();
    Object* object = world->place(data[0] % Fuzz::LOADED_MINE_MODULE_TYPES.size());
    BehaviorModule& module = Fuzz::MineModuleWorld::module(*object);
    if (Fuzz::loadModuleBlock(module, data + 1, size - 1, world->harness)) {
        // A contact may spend the mine's last virtual mine and remove it: the object is looked up
        // again after every frame.
        const ObjectID id = object->getID();
        Object* walker = world->harness.place("Walker", 2, {1.0f, 0.0f, 0.0f});
        for (int frame = 0; frame < 4 && object != nullptr; ++frame) {
            if (CollideModuleInterface* collide = module.getCollide())
                collide->onCollide(walker, walker->getPosition(), nullptr);
            world->harness.runFrame();
            object = world->harness.logic.findObjectByID(id);
        }
        if (object != nullptr) {
            Tests::SnapshotXfer<Tests::RecordingXfer> out;
            module.xfer(out);
        }
    }
    world->harness.logic.reset();
    Fuzz::endSteadyLogicInput(world->harness);
    return 0;
}
