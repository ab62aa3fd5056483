// The save blocks of the hazard-cleanup, heal-pad seeking, pilot, demolition-trap and hunting updates: any
// bytes loaded into one of them on a live object must load or be refused with a save code, a
// transfer status or an engine error code, never crash. A load that succeeds is followed by frames
// and, while the object lives (a loaded trap may go off and die), a save.
#include "Fuzz/GameEngine/GameLogic/Object/UnitActionModuleLoadFuzz.h"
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
    static std::unique_ptr<Fuzz::UnitActionModuleWorld> world = std::make_unique<Fuzz::UnitActionModuleWorld>();
    const std::size_t index = data[0] % Fuzz::LOADED_UNIT_ACTION_MODULES.size();
    Object* object = world->place(index);
    BehaviorModule& module = Fuzz::UnitActionModuleWorld::module(*object, index);
    const ObjectID id = object->getID();
    if (Fuzz::loadModuleBlock(module, data + 1, size - 1, world->harness)) {
        for (int frame = 0; frame < 4; ++frame)
            world->harness.runFrame();
        if (Object* alive = world->harness.logic.findObjectByID(id)) {
            Tests::SnapshotXfer<Tests::RecordingXfer> out;
            Fuzz::UnitActionModuleWorld::module(*alive, index).xfer(out);
        }
    }
    world->harness.logic.reset();
    Fuzz::endSteadyLogicInput(world->harness);
    return 0;
}
