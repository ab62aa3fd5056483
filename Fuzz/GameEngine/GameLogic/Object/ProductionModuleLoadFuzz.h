#pragma once
// The world of the production module load fuzzer and its seeds: a factory with the production
// queue and each of the four production exits, and the unit type it trains, on the logic's own
// classes. An input's first byte chooses the module (its value modulo the module count); the rest is
// that module's save block.

#include "Fuzz/Support/ModuleBlockLoad.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ModuleBench.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Fuzz {

inline constexpr std::array<const char*, 5> LOADED_PRODUCTION_MODULE_TAGS = {
    "ModuleTag_Production", "ModuleTag_Queue", "ModuleTag_Default", "ModuleTag_Supply", "ModuleTag_Spawn"};

struct ProductionModuleWorld {
    ProductionModuleWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(
            "Object Trooper\n  KindOf = INFANTRY\n  BuildCost = 100\n  BuildTime = 0.2\n"
            "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
            "Object Factory\n  KindOf = STRUCTURE\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "  Behavior = ProductionUpdate ModuleTag_Production\n    NumDoorAnimations = 2\n"
            "    DoorOpeningTime = 100\n    DoorWaitOpenTime = 100\n    DoorCloseTime = 100\n"
            "    QuantityModifier = Trooper 2\n  End\n"
            "  Behavior = QueueProductionExitUpdate ModuleTag_Queue\n    ExitDelay = 100\n    InitialBurst = 1\n  End\n"
            "  Behavior = DefaultProductionExitUpdate ModuleTag_Default\n  End\n"
            "  Behavior = SupplyCenterProductionExitUpdate ModuleTag_Supply\n  End\n"
            "  Behavior = SpawnPointProductionExitUpdate ModuleTag_Spawn\n    SpawnPointBoneName = Spawn\n  End\n"
            "End\n");
        harness.players.player(1).money = 1000000;
    }
    Object* place() { return harness.place("Factory", 1, {}); }
    static BehaviorModule& module(Object& factory, std::size_t index)
    {
        return *Tests::findModuleByTag(factory, LOADED_PRODUCTION_MODULE_TAGS[index]);
    }

    Tests::DamageTestHarness harness;
};

// One seed per module: its selector byte, then its save with two entries queued, a rally point set
// and a few frames run.
inline std::vector<std::vector<uint8_t>> productionModuleSeeds()
{
    ProductionModuleWorld world;
    Object* factory = world.place();
    ProductionUpdateInterface* production = factory->findProductionUpdate();
    for (int entry = 0; entry < 2; ++entry)
        production->queueCreateUnit(world.harness.thing("Trooper"), production->requestUniqueUnitID());
    const Coord3D rally{260.0f, 230.0f, 0.0f};
    for (std::size_t index = 1; index < 4; ++index)
        ProductionModuleWorld::module(*factory, index).getExitUpdate()->setRallyPoint(&rally);
    for (int frame = 0; frame < 8; ++frame)
        world.harness.runFrame();
    return taggedModuleSeeds(*factory, LOADED_PRODUCTION_MODULE_TAGS);
}

} // namespace Fuzz
