// The save blocks of the upgrade, create, income and die modules: any bytes loaded into one of them on a
// live plant must load or be refused with a save code, a transfer status or an engine error code,
// never crash. A load that succeeds is followed by the post-load step, the frames that run the
// modules, a checksum, a save, a capture and a delete. (A loaded contribution record names what the
// player's own save counted; the fuzz players count nothing, so their totals are not checked.)
#include "Fuzz/GameEngine/GameLogic/Object/UpgradeModuleLoadFuzz.h"
#include "Fuzz/Support/ModuleBlockLoad.h"
#include "Fuzz/Support/SmallQuarantine.h"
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
    static std::unique_ptr<Fuzz::UpgradeModuleWorld> world = std::make_unique<Fuzz::UpgradeModuleWorld>();
    Object* plant = world->place();
    BehaviorModule& module = Fuzz::UpgradeModuleWorld::module(*plant, data[0] % Fuzz::LOADED_MODULE_TAGS.size());
    if (Fuzz::loadModuleBlock(module, data + 1, size - 1, world->harness)) {
        for (int frame = 0; frame < 3; ++frame)
            world->harness.runFrame();
        Tests::SnapshotXfer<Tests::RecordingXfer> crc;
        module.crc(crc);
        Tests::SnapshotXfer<Tests::RecordingXfer> out;
        module.xfer(out);
        plant->setTeam(&world->harness.players.player(2).team);
        world->harness.logic.destroyObject(plant);
    }
    world->harness.logic.reset();
    for (int32_t index = 0; index < 3; ++index) {
        world->harness.players.player(index).energyProduction = 0;
        world->harness.players.player(index).radars = 0;
        world->harness.players.player(index).disableProofRadars = 0;
    }
    Fuzz::endSteadyLogicInput(world->harness);
    return 0;
}
