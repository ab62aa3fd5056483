#pragma once
// The world of the contain module load fuzzer and its seeds: a bunker with the open container, a
// transport, a garrisoned house, a tunnel, a cave, a healing hut, a parachute, a rider vehicle, a
// mob nexus, a helix with a turret on top and an overlord with a pillbox on top, each holding the riflemen it admits of two, on the
// logic's own classes (the tunnel and the cave on fresh networks for each container). An input's
// first byte chooses the container (its value modulo the container count); the rest is that
// module's save block.

#include "Fuzz/Support/ModuleBlockLoad.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/TunnelTracker.h"
#include "GameEngine/GameLogic/System/CaveSystem.h"
#include "Tests/Support/ModuleBench.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Fuzz {

inline constexpr std::array<const char*, 11> LOADED_CONTAINER_TYPES = {
    "Bunker", "Carrier", "House", "Tunnel", "Cave", "Hut", "Chute", "Bike", "Nexus", "Helix", "Overlord"};
inline constexpr const char* CONTAIN_MODULE_TAG = "ModuleTag_Contain";

struct ContainModuleWorld {
    ContainModuleWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.globalData.maxTunnelCapacity = 5;
        harness.loadDefinitions(
            "Object Rifleman\n  KindOf = INFANTRY\n  TransportSlotCount = 1\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "  Behavior = TestAIUpdate ModuleTag_AI\n  End\nEnd\n"
            "Object Bunker\n  KindOf = STRUCTURE\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "  Behavior = OpenContain ModuleTag_Contain\n    NumberOfExitPaths = 3\n    DamagePercentToUnits = 50%\n  End\n"
            "End\n"
            "Object Carrier\n  KindOf = VEHICLE\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "  Behavior = TransportContain ModuleTag_Contain\n    Slots = 5\n    InitialPayload = Rifleman 1\n"
            "    ExitDelay = 300\n    HealthRegen%PerSec = 5\n  End\n"
            "End\n"
            "Object House\n  KindOf = STRUCTURE\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "  Behavior = GarrisonContain ModuleTag_Contain\n    ContainMax = 5\n    HealObjects = Yes\n  End\n"
            "End\n"
            "Object Tunnel\n  KindOf = STRUCTURE\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "  Behavior = TunnelContain ModuleTag_Contain\n    TimeForFullHeal = 1000\n  End\n"
            "End\n"
            "Object Cave\n  KindOf = STRUCTURE\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "  Behavior = CaveContain ModuleTag_Contain\n    CaveIndex = 2\n  End\n"
            "End\n"
            "Object Hut\n  KindOf = STRUCTURE\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "  Behavior = HealContain ModuleTag_Contain\n    TimeForFullHeal = 1000\n  End\n"
            "End\n"
            "Object Chute\n  KindOf = PARACHUTE\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "  Behavior = ParachuteContain ModuleTag_Contain\n    ParachuteOpenDist = 50\n    PitchRateMax = 40\n  End\n"
            "End\n"
            "Object Bike\n  KindOf = VEHICLE\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "  Behavior = RiderChangeContain ModuleTag_Contain\n    Slots = 2\n"
            "    Rider1 = Rifleman RIDER1 WEAPON_RIDER1 CAN_ATTACK BikeCommands SET_NORMAL\n"
            "    ScuttleDelay = 500\n    ScuttleStatus = RIDER8\n  End\n"
            "End\n"
            "Object Nexus\n  KindOf = STRUCTURE\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "  Behavior = MobNexusContain ModuleTag_Contain\n    Slots = 4\n    HealthRegen%PerSec = 10\n  End\n"
            "End\n"
            "Object Turret\n  KindOf = PORTABLE_STRUCTURE\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "End\n"
            "Object Helix\n  KindOf = VEHICLE\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "  Behavior = HelixContain ModuleTag_Contain\n    Slots = 4\n    PayloadTemplateName = Turret\n  End\n"
            "End\n"
            "Object Pillbox\n  KindOf = PORTABLE_STRUCTURE\n  TransportSlotCount = 1\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "  Behavior = GarrisonContain ModuleTag_Contain\n    ContainMax = 3\n  End\n"
            "End\n"
            "Object Overlord\n  KindOf = VEHICLE\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "  Behavior = OverlordContain ModuleTag_Contain\n    Slots = 4\n"
            "    AllowInsideKindOf = INFANTRY PORTABLE_STRUCTURE\n    PayloadTemplateName = Pillbox\n  End\n"
            "End\n");
    }
    // The container of that index with two riflemen inside.
    Object* place(std::size_t index)
    {
        // The networks of the last input named objects that are gone.
        tunnels = std::make_unique<TunnelTracker>();
        harness.players.player(1).tunnelTracker = tunnels.get();
        caves.reset();
        caves = std::make_unique<CaveSystem>();
        Object* container = harness.place(LOADED_CONTAINER_TYPES[index], 1, {});
        if (CreateModuleInterface* create = module(*container).getCreate())
            create->onBuildComplete();
        for (int rider = 0; rider < 2; ++rider)
            if (Object* rifleman = harness.place("Rifleman", 1, {20.0f, 0.0f, 0.0f});
                container->getContain()->isValidContainerFor(rifleman, true))
                container->getContain()->addToContain(rifleman);
        return container;
    }
    static BehaviorModule& module(Object& container) { return *Tests::findModuleByTag(container, CONTAIN_MODULE_TAG); }

    std::unique_ptr<TunnelTracker> tunnels;
    std::unique_ptr<CaveSystem> caves;
    Tests::DamageTestHarness harness;
};

// One seed per container: its selector byte, then its save with its riders inside and a few frames
// run (one rider of the bunker has walked out).
inline std::vector<std::vector<uint8_t>> containModuleSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    for (std::size_t index = 0; index < LOADED_CONTAINER_TYPES.size(); ++index) {
        ContainModuleWorld world;
        Object* container = world.place(index);
        if (index == 0)
            container->getContain()->getContainExitInterface()->exitObjectThroughDoor(
                container->getContain()->getContainedItemsList()->front(), 0);
        for (int frame = 0; frame < 4; ++frame)
            world.harness.runFrame();
        Tests::SnapshotXfer<Tests::RecordingXfer> out;
        ContainModuleWorld::module(*container).xfer(out);
        std::vector<uint8_t> seed{static_cast<uint8_t>(index)};
        seed.insert(seed.end(), out.bytes().begin(), out.bytes().end());
        seeds.push_back(seed);
    }
    return seeds;
}

} // namespace Fuzz
