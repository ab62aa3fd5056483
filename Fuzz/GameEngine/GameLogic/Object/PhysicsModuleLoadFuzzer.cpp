// The physics and topple modules' save blocks: any bytes loaded into one of them on a live crate must
// load or be refused with a save code, a transfer status or an engine error code, never crash. A
// load that succeeds is followed by the post-load step, contacts with a second crate, the frames
// that move it, a checksum, a save and a delete.
#include "Fuzz/GameEngine/GameLogic/Object/PhysicsModuleLoadFuzz.h"
#include "Fuzz/Support/ModuleBlockLoad.h"
#include "Fuzz/Support/SteadyHeap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Fuzz::beginSteadyInput();
    static std::unique_ptr<Fuzz::PhysicsModuleWorld> world = std::make_unique<Fuzz::PhysicsModuleWorld>();
    Object* crate = world->place();
    Object* neighbour = world->place({2, 0, 0});
    const ObjectID neighbourID = neighbour->getID();
    const uint8_t selector = data[0];
    if (Fuzz::loadModuleBlock(Fuzz::PhysicsModuleWorld::chosen(*crate, selector), data + 1, size - 1, world->harness)) {
        // A loaded NaN position destroys the crate: it is looked up again after every frame.
        const ObjectID crateID = crate->getID();
        for (int frame = 0; frame < 3 && crate != nullptr; ++frame) {
            const Coord3D normal{1.0f, 0.0f, 0.0f};
            Fuzz::PhysicsModuleWorld::module(*crate).onCollide(neighbour, crate->getPosition(), &normal);
            Fuzz::PhysicsModuleWorld::topple(*crate).onCollide(neighbour, crate->getPosition(), &normal);
            world->harness.runFrame();
            crate = world->harness.logic.findObjectByID(crateID);
            if (world->harness.logic.findObjectByID(neighbourID) == nullptr)
                break;
        }
        if (crate != nullptr) {
            Tests::SnapshotXfer<Tests::RecordingXfer> crc;
            Fuzz::PhysicsModuleWorld::chosen(*crate, selector).crc(crc);
            Tests::SnapshotXfer<Tests::RecordingXfer> out;
            Fuzz::PhysicsModuleWorld::chosen(*crate, selector).xfer(out);
        }
    }
    world->harness.logic.reset();
    Fuzz::endSteadyLogicInput(world->harness);
    return 0;
}
