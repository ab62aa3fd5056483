#pragma once
// The world of the stealth module load fuzzer and its seeds: a hidden unit, a disguised spy, a
// detector tower and a stealth field next to enemies, on the logic's own classes. An input's first
// byte chooses the module (its value modulo the module count); the rest is that module's save block.

#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/StealthUpdate.h"
#include "Fuzz/Support/ModuleBlockLoad.h"
#include "Tests/Support/ModuleBench.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Fuzz {

struct LoadedStealthModule {
    const char* type;
    const char* tag;
};
inline constexpr std::array<LoadedStealthModule, 4> LOADED_STEALTH_MODULES = {{
    {"Sneak", "ModuleTag_Stealth"},
    {"Spy", "ModuleTag_Stealth"},
    {"Tower", "ModuleTag_Detector"},
    {"Field", "ModuleTag_Field"},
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
            "Object Spy\n  KindOf = INFANTRY\n" + body +
            "  Behavior = StealthUpdate ModuleTag_Stealth\n    DisguisesAsTeam = Yes\n"
            "    DisguiseTransitionTime = 300\n    DisguiseRevealTransitionTime = 300\n  End\nEnd\n"
            "Object Tower\n  KindOf = STRUCTURE\n  VisionRange = 150\n" + body +
            "  Behavior = StealthDetectorUpdate ModuleTag_Detector\n    DetectionRate = 300\n  End\nEnd\n"
            "Object Field\n  KindOf = IMMOBILE\n"
            "  Behavior = GrantStealthBehavior ModuleTag_Field\n    RadiusGrowRate = 2\n  End\nEnd\n");
    }
    // The object of that module with enemy sneaks around it (the spy wears one's look).
    Object* place(std::size_t index)
    {
        Object* object = harness.place(LOADED_STEALTH_MODULES[index].type, 0, {});
        Object* guard = harness.place("Sneak", 1, {40.0f, 0.0f, 0.0f});
        harness.place("Sneak", 0, {20.0f, 0.0f, 0.0f});
        if (index == 1)
            Tests::DamageTestHarness::module<StealthUpdate>(object)->startDisguise(guard);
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
