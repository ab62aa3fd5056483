// The save blocks of the superweapon and strategy-building modules: any bytes loaded into one of
// them on a live building must load or be refused with a save code, a transfer status or an engine
// error code, never crash. A load that succeeds is followed by the power-update queries, frames, a
// save and the building's deletion.
#include "Fuzz/GameEngine/GameLogic/Object/SuperweaponModuleLoadFuzz.h"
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
    static std::unique_ptr<Fuzz::SuperweaponModuleWorld> world = std::make_unique<Fuzz::SuperweaponModuleWorld>();
    const std::size_t index = data[0] % Fuzz::SUPERWEAPON_FIXTURE_COUNT;
    Object* object = world->place(index);
    const ObjectID id = object->getID();
    BehaviorModule& module = Fuzz::SuperweaponModuleWorld::module(*object, index);
    if (Fuzz::loadModuleBlock(module, data + 1, size - 1, world->harness)) {
        if (SpecialPowerUpdateInterface* update = module.getSpecialPowerUpdate()) {
            (void)update->isActive();
            (void)update->getCommandOption();
            (void)update->isPowerCurrentlyInUse(nullptr);
        }
        for (int frame = 0; frame < 4; ++frame)
            world->harness.runFrame();
        if (Object* alive = world->harness.logic.findObjectByID(id)) {
            Tests::SnapshotXfer<Tests::RecordingXfer> out;
            Fuzz::SuperweaponModuleWorld::module(*alive, index).xfer(out);
            world->harness.logic.destroyObject(alive);
            world->harness.logic.processDestroyList();
        }
    }
    world->harness.logic.reset();
    Tests::FakePlayer& player = world->harness.players.player(1);
    player.battlePlanCounts = {};
    player.battlePlans = 0;
    player.handedBattlePlanBonuses.clear();
    Fuzz::endSteadyLogicInput(world->harness);
    return 0;
}
