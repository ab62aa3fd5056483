// The save blocks of the special-power modules: any bytes loaded into one of them on a live building
// must load or be refused with a save code, a transfer status or an engine error code, never crash.
// A load that succeeds is followed by the readiness queries, an unpause and an initiation (for the
// special-ability update its queries), frames, a save and the building's deletion.
#include "Fuzz/GameEngine/GameLogic/Object/PowerModuleLoadFuzz.h"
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
    static std::unique_ptr<Fuzz::PowerModuleWorld> world = std::make_unique<Fuzz::PowerModuleWorld>();
    Object* post = world->place();
    const std::size_t index = data[0] % Fuzz::LOADED_SPECIAL_POWER_TAGS.size();
    const ObjectID id = post->getID();
    BehaviorModule& module = Fuzz::PowerModuleWorld::module(*post, index);
    if (Fuzz::loadModuleBlock(module, data + 1, size - 1, world->harness)) {
        if (SpecialPowerModuleInterface* power = module.getSpecialPower()) {
            (void)power->isReady();
            (void)power->getPercentReady();
            (void)power->getReadyFrame();
            power->pauseCountdown(false);
            power->doSpecialPower(0);
        } else if (SpecialPowerUpdateInterface* ability = module.getSpecialPowerUpdate()) {
            (void)ability->isActive();
            (void)ability->isPowerCurrentlyInUse(nullptr);
            (void)ability->getSpecialObjectCount();
            (void)ability->findSpecialObjectOnTarget(post);
        }
        for (int frame = 0; frame < 3; ++frame)
            world->harness.runFrame();
        // The frames may have removed the post (an ability's special object may name it).
        if (Object* alive = world->harness.logic.findObjectByID(id)) {
            Tests::SnapshotXfer<Tests::RecordingXfer> out;
            Fuzz::PowerModuleWorld::module(*alive, index).xfer(out);
            world->harness.logic.destroyObject(alive);
        }
    }
    world->harness.logic.reset();
    world->harness.players.player(1).sharedReadyFrames.clear();
    Fuzz::endSteadyLogicInput(world->harness);
    return 0;
}
