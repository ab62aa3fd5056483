// The save block of the orbital beam cannon: any bytes loaded into it on a live building must load
// or be refused with a save code, a transfer status or an engine error code, never crash. A load that
// succeeds is followed by its queries, a steering order, frames (with its client effects drawn by no
// client), a save and the building's deletion.
#include "Fuzz/GameEngine/GameLogic/Object/UplinkCannonLoadFuzz.h"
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
    static std::unique_ptr<Fuzz::UplinkCannonWorld> world = std::make_unique<Fuzz::UplinkCannonWorld>();
    Object* building = world->place();
    const std::size_t index = data[0] % Fuzz::LOADED_UPLINK_TAGS.size();
    const ObjectID id = building->getID();
    BehaviorModule& module = Fuzz::UplinkCannonWorld::module(*building, index);
    if (Fuzz::loadModuleBlock(module, data + 1, size - 1, world->harness)) {
        ParticleUplinkCannonUpdate& uplink = Fuzz::UplinkCannonWorld::uplink(*building);
        (void)uplink.isActive();
        (void)uplink.isPowerCurrentlyInUse(nullptr);
        (void)uplink.currentBeamWidth();
        const Coord3D away = Tests::DamageTestHarness::at({50.0f, 50.0f, 0.0f});
        uplink.setSpecialPowerOverridableDestination(&away);
        for (int frame = 0; frame < 4; ++frame) {
            world->harness.runFrame();
            world->harness.queue.flush();
        }
        if (Object* alive = world->harness.logic.findObjectByID(id)) {
            Tests::SnapshotXfer<Tests::RecordingXfer> out;
            Fuzz::UplinkCannonWorld::module(*alive, index).xfer(out);
            world->harness.logic.destroyObject(alive);
        }
    }
    world->harness.logic.reset();
    Fuzz::endSteadyLogicInput(world->harness);
    return 0;
}
