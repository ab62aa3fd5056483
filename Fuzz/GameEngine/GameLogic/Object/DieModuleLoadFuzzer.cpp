// The save blocks of the die, collide and timed-removal modules: any bytes loaded into one of them
// on a live unit must load or be refused with a save code, a transfer status or an engine error
// code, never crash. A load that succeeds is followed by the post-load step, a contact, a death,
// the frames that run the modules, a save and a delete.
#include "Fuzz/GameEngine/GameLogic/Object/DieModuleLoadFuzz.h"
#include "Fuzz/Support/ModuleBlockLoad.h"
#include "Fuzz/Support/SteadyHeap.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/XferStatus.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    Fuzz::beginSteadyInput();
    static std::unique_ptr<Fuzz::DieModuleWorld> world = std::make_unique<Fuzz::DieModuleWorld>();
    Object* unit = world->place();
    Object* walker = world->walker();
    BehaviorModule& module = Fuzz::DieModuleWorld::module(*unit, data[0] % Fuzz::LOADED_DIE_MODULE_TAGS.size());
    if (Fuzz::loadModuleBlock(module, data + 1, size - 1, world->harness)) {
        if (CollideModuleInterface* collide = module.getCollide())
            collide->onCollide(walker, nullptr, nullptr);
        const ObjectID id = unit->getID();
        for (int frame = 0; frame < 3; ++frame)
            world->harness.runFrame();
        // A loaded lifetime may already have ended the unit (and its modules) in those frames.
        if (world->harness.logic.findObjectByID(id) != unit) {
            world->harness.logic.reset();
            Fuzz::endSteadyLogicInput(world->harness);
            return 0;
        }
        Tests::SnapshotXfer<Tests::RecordingXfer> out;
        module.xfer(out);
        if (DieModuleInterface* die = module.getDie()) {
            DamageInfo death;
            death.in.damageType = DAMAGE_EXPLOSION;
            death.in.deathType = DEATH_NORMAL;
            death.in.amount = 300.0f;
            die->onDie(death);
        }
    }
    world->harness.logic.reset();
    Fuzz::endSteadyLogicInput(world->harness);
    return 0;
}
