#pragma once
// The world of the spawn module load fuzzer and its seeds: a carrier that spawns escorts, a drone
// that serves it with both slave kinds and stands in a horde, a hole rebuilding a carrier with an
// escort as its worker, and two linked formation pieces, one sliding, on the logic's own classes. An input's
// first byte chooses the module (its value modulo the module count); the rest is that module's save
// block.

#include "Fuzz/Support/ModuleBlockLoad.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpawnSlavedInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ModuleBench.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Fuzz {

// The drone's two slave modules, the carrier's spawner, the drone's horde module, the hole's, then
// the sliding piece's.
inline constexpr std::array<const char*, 6> LOADED_SPAWN_MODULE_TAGS = {
    "ModuleTag_Slaved", "ModuleTag_Mob", "ModuleTag_Spawn", "ModuleTag_Horde", "ModuleTag_Hole", "ModuleTag_Tensile"};

struct SpawnModuleWorld {
    SpawnModuleWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(
            "Object Carrier\n  KindOf = VEHICLE\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
            "  Behavior = SpawnBehavior ModuleTag_Spawn\n    SpawnNumber = 2\n    SpawnReplaceDelay = 300\n"
            "    SpawnTemplateName = Escort\n    AggregateHealth = Yes\n    SpawnedRequireSpawner = Yes\n  End\n"
            "  Behavior = DefaultProductionExitUpdate ModuleTag_Exit\n  End\nEnd\n"
            "Object Escort\n  KindOf = DRONE\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 20\n    InitialHealth = 20\n  End\n"
            "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
            "  Behavior = SlavedUpdate ModuleTag_Slaved\n    GuardMaxRange = 30\n  End\nEnd\n"
            "Object Drone\n  KindOf = DRONE\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 20\n    InitialHealth = 20\n  End\n"
            "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
            "  Behavior = SlavedUpdate ModuleTag_Slaved\n    GuardMaxRange = 30\n    GuardWanderRange = 10\n"
            "    AttackRange = 100\n    ScoutRange = 50\n    RepairRange = 15\n    RepairRatePerSecond = 30\n"
            "    RepairWhenBelowHealth% = 50\n    RepairMinReadyTime = 100\n    RepairMaxReadyTime = 300\n"
            "    RepairMinWeldTime = 500\n    RepairMaxWeldTime = 1000\n  End\n"
            "  Behavior = MobMemberSlavedUpdate ModuleTag_Mob\n    MustCatchUpRadius = 10\n    Squirrelliness = 0.5\n"
            "    CatchUpCrisisBailTime = 30\n  End\n"
            "  Behavior = HordeUpdate ModuleTag_Horde\n    Count = 2\n    Radius = 20\n    UpdateRate = 100\n  End\nEnd\n"
            "Object Hole\n  KindOf = STRUCTURE\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 50\n  End\n"
            "  Behavior = RebuildHoleBehavior ModuleTag_Hole\n    WorkerObjectName = Escort\n"
            "    WorkerRespawnDelay = 200\n  End\nEnd\n"
            "Object Piece\n  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n  GeometryHeight = 2\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "  Behavior = TensileFormationUpdate ModuleTag_Tensile\n  End\nEnd\n");
    }
    // A carrier at 60% health, a drone attached to it by both slave modules and a hole that began
    // rebuilding a carrier, and a damaged piece beside an undamaged one.
    void place()
    {
        carrier = harness.place("Carrier", 1, {});
        carrier->getBodyModule()->changeHealth(-40.0f);
        drone = harness.place("Drone", 1, {5.0f, 0.0f, 0.0f});
        for (std::size_t index = 0; index < 2; ++index)
            Tests::findModuleByTag(*drone, LOADED_SPAWN_MODULE_TAGS[index])->getSlavedUpdate()->attachToMaster(carrier);
        hole = harness.place("Hole", 1, {-40.0f, 0.0f, 0.0f});
        Tests::findModuleByTag(*hole, LOADED_SPAWN_MODULE_TAGS[4])
            ->getRebuildHole()
            ->beginRebuild(carrier->getTemplate(), carrier->getID());
        piece = harness.place("Piece", 1, {0.0f, 40.0f, 0.0f});
        harness.place("Piece", 1, {12.0f, 40.0f, 0.0f});
        piece->getBodyModule()->setDamageState(BODY_DAMAGED);
    }
    Object& owner(std::size_t index) const
    {
        return index == 2 ? *carrier : index == 4 ? *hole : index == 5 ? *piece : *drone;
    }
    BehaviorModule& module(std::size_t index) const
    {
        return *Tests::findModuleByTag(owner(index), LOADED_SPAWN_MODULE_TAGS[index]);
    }

    Tests::DamageTestHarness harness;
    Object* carrier = nullptr;
    Object* drone = nullptr;
    Object* hole = nullptr;
    Object* piece = nullptr;
};

// One seed per module: its selector byte, then its save with the drone attached and the carrier's
// own slaves made.
inline std::vector<std::vector<uint8_t>> spawnModuleSeeds()
{
    SpawnModuleWorld world;
    world.place();
    for (int frame = 0; frame < 20; ++frame)
        world.harness.runFrame();
    std::vector<std::vector<uint8_t>> seeds;
    for (std::size_t index = 0; index < LOADED_SPAWN_MODULE_TAGS.size(); ++index) {
        Tests::SnapshotXfer<Tests::RecordingXfer> out;
        world.module(index).xfer(out);
        std::vector<uint8_t> seed{static_cast<uint8_t>(index)};
        seed.insert(seed.end(), out.bytes().begin(), out.bytes().end());
        seeds.push_back(seed);
    }
    return seeds;
}

} // namespace Fuzz
