// The bridge, bridge tower and scaffold piece modules' save blocks: any bytes loaded into one of them
// must load or be refused with a save code, a transfer status or an engine error code, never crash.
// A load that succeeds is followed by damage to the object, the frames that run it, the scaffold
// queries, a checksum, a save and a delete.
#include "Fuzz/GameEngine/GameLogic/Object/BridgeModuleLoadFuzz.h"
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
    static std::unique_ptr<Fuzz::BridgeModuleWorld> world = std::make_unique<Fuzz::BridgeModuleWorld>();
    Object* object = world->place(data[0]);
    const ObjectID id = object->getID();
    if (Fuzz::loadModuleBlock(Fuzz::BridgeModuleWorld::chosen(*object), data + 1, size - 1, world->harness)) {
        if (BridgeBehaviorInterface* bridge = object->findBridgeBehaviorInterface())
            (void)bridge->isScaffoldMoving();
        DamageInfo damage;
        damage.in.amount = 30.0f;
        object->attemptDamage(damage);
        for (int frame = 0; frame < 3 && object != nullptr; ++frame) {
            world->harness.runFrame();
            object = world->harness.logic.findObjectByID(id);
        }
        if (object != nullptr) {
            Tests::SnapshotXfer<Tests::RecordingXfer> crc;
            Fuzz::BridgeModuleWorld::chosen(*object).crc(crc);
            Tests::SnapshotXfer<Tests::RecordingXfer> out;
            Fuzz::BridgeModuleWorld::chosen(*object).xfer(out);
        }
    }
    world->harness.logic.reset();
    Fuzz::endSteadyLogicInput(world->harness);
    return 0;
}
