// The save blocks of the supply warehouse, supply centre and repair docks: any bytes loaded into one of them
// on a live dock with trucks in its line must load or be refused with a save code, a transfer status
// or an engine error code, never crash. A load that succeeds is followed by frames in which every
// truck of the line asks the dock for its place and points and docks, and, while the dock lives (an
// emptied warehouse may remove itself), a save.
#include "Fuzz/GameEngine/GameLogic/Object/DockModuleLoadFuzz.h"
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
    static std::unique_ptr<Fuzz::DockModuleWorld> world = std::make_unique<Fuzz::DockModuleWorld>();
    Object* dock = world->place(data[0] % Fuzz::LOADED_DOCK_TYPES.size());
    const ObjectID id = dock->getID();
    if (Fuzz::loadModuleBlock(Fuzz::DockModuleWorld::module(*dock), data + 1, size - 1, world->harness)) {
        for (int frame = 0; frame < 4; ++frame) {
            Object* alive = world->harness.logic.findObjectByID(id);
            if (alive == nullptr)
                break;
            DockUpdate& frameOf = *Tests::DamageTestHarness::module<DockUpdate>(alive);
            for (int32_t place = 0; place < frameOf.getApproachPositionCount(); ++place) {
                Object* truck = world->harness.logic.findObjectByID(frameOf.getApproachOccupant(place));
                if (truck == nullptr)
                    continue;
                Coord3D position;
                int32_t slot = place;
                frameOf.isClearToAdvance(*truck, slot);
                frameOf.advanceApproachPosition(*truck, position, slot);
                frameOf.getEnterPosition(*truck, position);
            }
            if (Object* docker = world->harness.logic.findObjectByID(frameOf.getActiveDocker())) {
                if (frameOf.isDockerInside())
                    frameOf.action(*docker, nullptr);
                else
                    frameOf.cancelDock(*docker);
            }
            world->harness.runFrame();
        }
        if (Object* alive = world->harness.logic.findObjectByID(id)) {
            Tests::SnapshotXfer<Tests::RecordingXfer> out;
            Fuzz::DockModuleWorld::module(*alive).xfer(out);
        }
    }
    world->harness.logic.reset();
    Fuzz::endSteadyLogicInput(world->harness);
    return 0;
}
