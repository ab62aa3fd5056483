// The dozer's save blocks: any bytes loaded as a dozer AI module, as its primary task machine or as
// one of its action machines, on a live dozer, must load or be refused with a save code, a transfer
// status or an engine error code, never crash or index its tasks, dock points or states outside
// their ranges. A load that succeeds runs a few frames, a checksum and a save.
//
// The first input byte chooses: bits 1 and up pick the block (module, primary machine, action
// machine, modulo 3); bit 0 even, the next two bytes give how much of a valid block (a dozer
// building a structure) comes before the rest of the input; odd, the bytes are the whole block.
#include "Fuzz/GameEngine/GameLogic/AI/AIModuleLoadFuzz.h"
#include "GameEngine/GameLogic/Object/Update/DozerAIStates.h"
#include "GameEngine/GameLogic/Object/Update/DozerAIUpdate.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace Tests;

enum Block : std::size_t { MODULE_BLOCK = 0, PRIMARY_BLOCK = 1, ACTION_BLOCK = 2, BLOCK_COUNT = 3 };

std::unique_ptr<ScenarioRunner> makeWorld()
{
    auto world = std::make_unique<ScenarioRunner>();
    world->loadLocomotors("Locomotor Tracks\n  Surfaces = GROUND\n  Speed = 30\nEnd\n");
    world->loadTypes(
        "Object Dozer\n  KindOf = VEHICLE DOZER\n"
        "  Geometry = CYLINDER\n  GeometryMajorRadius = 4\n  GeometryHeight = 4\n"
        "  Body = ActiveBody ModuleTag_Body\n  End\n"
        "  Behavior = DozerAIUpdate ModuleTag_AI\n    RepairHealthPercentPerSecond = 10%\n"
        "    BoredTime = 500\n    BoredRange = 80\n  End\n"
        "  Locomotor = SET_NORMAL Tracks\nEnd\n"
        "Object Hut\n  KindOf = STRUCTURE IMMOBILE\n  BuildTime = 1\n"
        "  Geometry = BOX\n  GeometryMajorRadius = 10\n  GeometryMinorRadius = 10\n  GeometryHeight = 10\n"
        "  Body = StructureBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n");
    // 16 x 16 cells hold both dozers and their huts; the zones of the map, worked out again for
    // each input's hut, took half of the time on 32 x 32.
    world->setFlatMap(16, 16);
    world->h.logic.players.player(1).type = PLAYER_COMPUTER; // the placement checks are the assistant's
    world->run(1);
    return world;
}

DozerAIUpdate& dozerOf(Object& object)
{
    return dynamic_cast<DozerAIUpdate&>(ScenarioRunner::ai(object));
}

// A dozer ordered to build a hut, a few frames on (without their checksums: this is each input's
// set-up, and a checksum after every frame took two fifths of it).
DozerAIUpdate& buildingDozer(ScenarioRunner& world, float x)
{
    DozerAIUpdate& dozer = dozerOf(*world.place("Dozer", 1, x, 60.0f));
    dozer.constructStructure(world.h.logic.thing("Hut"), {x + 40.0f, 60.0f, 0.0f}, 0.0f,
                             &world.h.logic.players.player(1), false);
    for (int frame = 0; frame < 20; ++frame)
        world.advance();
    return dozer;
}

const std::array<std::vector<uint8_t>, BLOCK_COUNT>& validBlocks()
{
    static const std::array<std::vector<uint8_t>, BLOCK_COUNT> blocks = [] {
        std::unique_ptr<ScenarioRunner> world = makeWorld();
        DozerAIUpdate& dozer = buildingDozer(*world, 60.0f);
        DozerActionStateMachine action(dozer.getObject(), DOZER_TASK_BUILD);
        action.initDefaultState();
        std::array<std::vector<uint8_t>, BLOCK_COUNT> made = {
            Fuzz::savedBlock([&](Xfer& xfer) { dozer.xfer(xfer); }),
            Fuzz::savedBlock([&](Xfer& xfer) { xfer.xferSnapshot(dozer.getPrimaryMachine()); }),
            Fuzz::savedBlock([&](Xfer& xfer) { xfer.xferSnapshot(&action); }),
        };
        world->h.logic.logic.reset();
        return made;
    }();
    return blocks;
}

// A building dozer and a repair action machine of its own (which goes before the dozer).
struct DozerSubject {
    DozerAIUpdate& dozer;
    std::unique_ptr<DozerActionStateMachine> action;

    DozerSubject(ScenarioRunner& world, std::size_t)
        : dozer(buildingDozer(world, 100.0f)),
          action(std::make_unique<DozerActionStateMachine>(dozer.getObject(), DOZER_TASK_REPAIR))
    {
        action->initDefaultState();
    }
    AIUpdate& module() { return dozer; }
    void load(std::size_t block, Xfer& in)
    {
        switch (block) {
        case MODULE_BLOCK: dozer.xfer(in); break;
        case PRIMARY_BLOCK: in.xferSnapshot(dozer.getPrimaryMachine()); break;
        default: in.xferSnapshot(action.get()); break;
        }
    }
    void settle(std::size_t block)
    {
        dozer.loadPostProcess();
        if (block == ACTION_BLOCK)
            action->update();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return Fuzz::loadAIModuleInput<DozerSubject>(data, size, validBlocks(), &makeWorld);
}
