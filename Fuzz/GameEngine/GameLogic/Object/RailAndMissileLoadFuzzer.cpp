// The save blocks of the guided missile, the railroad car and the railed transport: any bytes loaded
// into one of them on a live object must load or be refused with a save code, a transfer status or
// an engine error code, never crash. A load that succeeds is followed by frames (a locomotive
// rebuilds its track and takes its cars), a save and the deletion of what the fixture made.
#include "Fuzz/GameEngine/GameLogic/Object/RailAndMissileLoadFuzz.h"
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
    static std::unique_ptr<Fuzz::RailAndMissileWorld> world = std::make_unique<Fuzz::RailAndMissileWorld>();
    const std::size_t index = data[0] % Fuzz::RAIL_AND_MISSILE_FIXTURE_COUNT;
    Object* object = world->place(index);
    const ObjectID id = object->getID();
    BehaviorModule& module = Fuzz::RailAndMissileWorld::module(*object, index);
    if (Fuzz::loadModuleBlock(module, data + 1, size - 1, world->harness)) {
        for (int frame = 0; frame < 4; ++frame)
            world->harness.runFrame();
        if (Object* alive = world->harness.logic.findObjectByID(id)) {
            Tests::SnapshotXfer<Tests::RecordingXfer> out;
            Fuzz::RailAndMissileWorld::module(*alive, index).xfer(out);
        }
    }
    // Everything the input made goes (a train's carriages included); the waypoints stay.
    world->harness.logic.reset();
    Fuzz::endSteadyLogicInput(world->harness);
    return 0;
}
