#pragma once
// The world of the stealth module load fuzzer and its seeds: a hidden unit, a disguised spy, a
// detector tower, a stealth field, a spy centre, a power plant, a gate, an electromagnetic pulse and
// a leaflet drop next to enemies, on the logic's own classes. An input's first
// byte chooses the module (its value modulo the module count); the rest is that module's save block.

#include "Fuzz/Support/ModuleBlockLoad.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/PowerPlantUpdate.h"
#include "GameEngine/GameLogic/Object/Update/SpyVisionUpdate.h"
#include "GameEngine/GameLogic/Object/Update/StealthUpdate.h"
#include "Tests/Support/ModuleBench.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Fuzz {

struct LoadedStealthModule {
    const char* type;
    const char* tag;
};
inline constexpr std::array<LoadedStealthModule, 9> LOADED_STEALTH_MODULES = {{
    {"Sneak", "ModuleTag_Stealth"},
    {"Spy", "ModuleTag_Stealth"},
    {"Tower", "ModuleTag_Detector"},
    {"Field", "ModuleTag_Field"},
    {"Centre", "ModuleTag_Vision"},
    {"Plant", "ModuleTag_Rods"},
    {"Gate", "ModuleTag_Gate"},
    {"Pulse", "ModuleTag_EMP"},
    {"Leaflets", "ModuleTag_Leaflets"},
}};

struct StealthModuleWorld {
    StealthModuleWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.players.setRelation(0, 1, ENEMIES);
        harness.players.setRelation(1, 0, ENEMIES);
        const char* body = "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n";
        harness.loadDefinitions(
            std::string("Object Sneak\n  KindOf = INFANTRY STEALTH_GARRISON\n") + body +
            "  Behavior = StealthUpdate ModuleTag_Stealth\n    StealthDelay = 500\n"
            "    StealthForbiddenConditions = TAKING_DAMAGE NO_BLACK_MARKET\n  End\nEnd\n"
            "Object Spy\n  KindOf = INFANTRY\n" +
            body +
            "  Behavior = StealthUpdate ModuleTag_Stealth\n    DisguisesAsTeam = Yes\n"
            "    DisguiseTransitionTime = 300\n    DisguiseRevealTransitionTime = 300\n  End\nEnd\n"
            "Object Tower\n  KindOf = STRUCTURE\n  VisionRange = 150\n" +
            body +
            "  Behavior = StealthDetectorUpdate ModuleTag_Detector\n    DetectionRate = 300\n  End\nEnd\n"
            "Object Field\n  KindOf = IMMOBILE\n"
            "  Behavior = GrantStealthBehavior ModuleTag_Field\n    RadiusGrowRate = 2\n  End\nEnd\n"
            "Object Centre\n  KindOf = STRUCTURE\n" +
            body +
            "  Behavior = SpyVisionUpdate ModuleTag_Vision\n    SelfPowered = Yes\n    SelfPoweredDuration = 100\n"
            "    SelfPoweredInterval = 100\n  End\nEnd\n"
            "Object Plant\n  KindOf = STRUCTURE FS_POWER\n" +
            body +
            "  Behavior = PowerPlantUpdate ModuleTag_Rods\n    RodsExtendTime = 300\n  End\nEnd\n"
            "Object Gate\n  KindOf = STRUCTURE\n  VisionRange = 100\n"
            "  Geometry = BOX\n  GeometryMajorRadius = 20\n  GeometryMinorRadius = 2\n  GeometryHeight = 10\n" +
            body +
            "  Behavior = CheckpointUpdate ModuleTag_Gate\n  End\nEnd\n"
            "Object Pulse\n  KindOf = IMMOBILE\n" +
            body +
            "  Behavior = EMPUpdate ModuleTag_EMP\n    Lifetime = 300\n    StartFadeTime = 100\n"
            "    DisabledDuration = 300\n  End\nEnd\n"
            "Object Leaflets\n  KindOf = IMMOBILE\n" +
            body +
            "  Behavior = LeafletDropBehavior ModuleTag_Leaflets\n    Delay = 100\n    DisabledDuration = 300\n"
            "  End\nEnd\n");
    }
    // The object of that module with enemy sneaks around it (the spy wears one's look).
    Object* place(std::size_t index)
    {
        Object* object = harness.place(LOADED_STEALTH_MODULES[index].type, 0, {});
        Object* guard = harness.place("Sneak", 1, {40.0f, 0.0f, 0.0f});
        harness.place("Sneak", 0, {20.0f, 0.0f, 0.0f});
        if (index == 1)
            Tests::DamageTestHarness::module<StealthUpdate>(object)->startDisguise(guard);
        if (index == 4)
            Tests::DamageTestHarness::module<SpyVisionUpdate>(object)->activateSpyVision(0);
        if (index == 5)
            Tests::DamageTestHarness::module<PowerPlantUpdate>(object)->extendRods(true);
        return object;
    }
    static BehaviorModule& module(Object& object, std::size_t index)
    {
        return *Tests::findModuleByTag(object, LOADED_STEALTH_MODULES[index].tag);
    }

    Tests::DamageTestHarness harness;
};

// One seed per module: its selector byte, then its save after a few frames.
inline std::vector<std::vector<uint8_t>> stealthModuleSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    for (std::size_t index = 0; index < LOADED_STEALTH_MODULES.size(); ++index) {
        StealthModuleWorld world;
        Object* object = world.place(index);
        for (int frame = 0; frame < 6; ++frame)
            world.harness.runFrame();
        seeds.push_back(moduleSeed(StealthModuleWorld::module(*object, index), index));
    }
    return seeds;
}

} // namespace Fuzz
