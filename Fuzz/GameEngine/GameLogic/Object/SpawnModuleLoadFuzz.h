#pragma once
// The world of the spawn module load fuzzer and its seeds: a carrier and a drone that serves it with
// both slave kinds, on the logic's own classes. An input's first byte chooses the module (its value
// modulo the module count); the rest is that module's save block.

#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ModuleInterfaces.h"
#include "Fuzz/Support/ModuleBlockLoad.h"
#include "Tests/Support/ModuleBench.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Fuzz {

inline constexpr std::array<const char*, 2> LOADED_SPAWN_MODULE_TAGS = {"ModuleTag_Slaved", "ModuleTag_Mob"};

struct SpawnModuleWorld {
    SpawnModuleWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(
            "Object Carrier\n  KindOf = VEHICLE\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
            "Object Drone\n  KindOf = DRONE\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 20\n    InitialHealth = 20\n  End\n"
            "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
            "  Behavior = SlavedUpdate ModuleTag_Slaved\n    GuardMaxRange = 30\n    GuardWanderRange = 10\n"
            "    AttackRange = 100\n    ScoutRange = 50\n    RepairRange = 15\n    RepairRatePerSecond = 30\n"
            "    RepairWhenBelowHealth% = 50\n    RepairMinReadyTime = 100\n    RepairMaxReadyTime = 300\n"
            "    RepairMinWeldTime = 500\n    RepairMaxWeldTime = 1000\n  End\n"
            "  Behavior = MobMemberSlavedUpdate ModuleTag_Mob\n    MustCatchUpRadius = 10\n    Squirrelliness = 0.5\n"
            "    CatchUpCrisisBailTime = 30\n  End\nEnd\n");
    }
    // The drone, attached to a carrier at 60% health.
    Object* place()
    {
        Object* carrier = harness.place("Carrier", 1, {});
        carrier->getBodyModule()->changeHealth(-40.0f);
        Object* drone = harness.place("Drone", 1, {5.0f, 0.0f, 0.0f});
        for (const char* tag : LOADED_SPAWN_MODULE_TAGS)
            Tests::findModuleByTag(*drone, tag)->getSlavedUpdate()->attachToMaster(carrier);
        return drone;
    }
    static BehaviorModule& module(Object& object, std::size_t index)
    {
        return *Tests::findModuleByTag(object, LOADED_SPAWN_MODULE_TAGS[index]);
    }

    Tests::DamageTestHarness harness;
};

// One seed per module: its selector byte, then its save with a master attached and a few frames run.
inline std::vector<std::vector<uint8_t>> spawnModuleSeeds()
{
    SpawnModuleWorld world;
    Object* drone = world.place();
    for (int frame = 0; frame < 8; ++frame)
        world.harness.runFrame();
    return taggedModuleSeeds(*drone, LOADED_SPAWN_MODULE_TAGS);
}

} // namespace Fuzz
