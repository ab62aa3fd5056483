// The save blocks of the gunship modules: any bytes loaded into the gunship's update or the pad's
// deployment update on a live object must load or be refused with a save code, a transfer status or
// an engine error code, never crash. A load that succeeds is followed by the interface queries, a
// steering of the reticle, frames over an enemy, a save and the object's deletion.
#include "Fuzz/GameEngine/GameLogic/Object/GunshipModuleLoadFuzz.h"
#include "Fuzz/Support/ModuleBlockLoad.h"
#include "Fuzz/Support/SmallQuarantine.h"
#include "Fuzz/Support/SteadyHeap.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Fuzz::beginSteadyInput();
    static std::unique_ptr<Fuzz::GunshipModuleWorld> world = std::make_unique<Fuzz::GunshipModuleWorld>();
    const std::size_t index = data[0] % Fuzz::LOADED_GUNSHIP_MODULES.size();
    Object* tank = world->harness.create("Tank", &world->harness.players.player(2).team);
    tank->setPosition({340.0f, 500.0f, 0.0f});
    world->harness.partition.records.at(tank)->shroudedStatus[1] = 1;
    Object* object = world->place(index, {740.0f, 500.0f, 0.0f});
    const ObjectID id = object->getID();
    BehaviorModule& module = Fuzz::GunshipModuleWorld::module(*object, index);
    if (Fuzz::loadModuleBlock(module, data + 1, size - 1, world->harness)) {
        SpecialPowerUpdateInterface* update = module.getSpecialPowerUpdate();
        (void)update->isActive();
        (void)update->isOverridableDestinationActive();
        (void)update->doesSpecialPowerUpdatePassScienceTest();
        const Coord3D reticle{900.0f, 900.0f, 0.0f};
        update->setSpecialPowerOverridableDestination(&reticle);
        for (int frame = 0; frame < 12; ++frame) {
            // A firing gattling lets the aim point walk (a loaded id may name any object).
            for (Object* other = world->harness.logic.getFirstObject(); other != nullptr;
                 other = other->getNextObject())
                other->setStatus(objectStatusBit(OBJECT_STATUS_IS_FIRING_WEAPON), true);
            world->harness.runCombatFrame();
        }
        // The frames may have removed the object (a departing gunship off the map).
        if (Object* alive = world->harness.logic.findObjectByID(id)) {
            Tests::SnapshotXfer<Tests::RecordingXfer> out;
            Fuzz::GunshipModuleWorld::module(*alive, index).xfer(out);
        }
    }
    world->harness.logic.reset();
    Fuzz::endSteadyLogicInput(world->harness);
    return 0;
}
