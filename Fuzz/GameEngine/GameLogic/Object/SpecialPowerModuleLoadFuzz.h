#pragma once
// The world of the special-power module load fuzzer and its seeds: one building holding a plain
// power, a shared power with a public timer that starts paused, and a cash hack, on the logic's own
// classes. An input's first byte chooses the module (its value modulo the module count); the rest is
// that module's save block.

#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Fuzz/Support/ModuleBlockLoad.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ModuleBench.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Fuzz {

inline constexpr std::array<const char*, 3> LOADED_SPECIAL_POWER_TAGS = {"ModuleTag_Plain", "ModuleTag_Shared",
                                                                         "ModuleTag_Hack"};

struct SpecialPowerModuleWorld {
    SpecialPowerModuleWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(
            "SpecialPower PowerPlain\n  ReloadTime = 1000\nEnd\n"
            "SpecialPower PowerShared\n  ReloadTime = 2000\n  SharedSyncedTimer = Yes\n  PublicTimer = Yes\nEnd\n"
            "SpecialPower PowerHack\n  ReloadTime = 500\nEnd\n"
            "Object Post\n  KindOf = STRUCTURE\n"
            "  Behavior = SpecialAbility ModuleTag_Plain\n    SpecialPowerTemplate = PowerPlain\n  End\n"
            "  Behavior = SpecialAbility ModuleTag_Shared\n    SpecialPowerTemplate = PowerShared\n"
            "    StartsPaused = Yes\n  End\n"
            "  Behavior = CashHackSpecialPower ModuleTag_Hack\n    SpecialPowerTemplate = PowerHack\n"
            "    MoneyAmount = 100\n  End\nEnd\n"
            "Object Vault\n  KindOf = STRUCTURE\nEnd\n");
    }
    Object* place() { return harness.place("Post", 1, {}); }
    static BehaviorModule& module(Object& post, std::size_t index)
    {
        return *Tests::findModuleByTag(post, LOADED_SPECIAL_POWER_TAGS[index]);
    }

    SpecialPowerStore powers;
    ScienceStore sciences;
    Tests::DamageTestHarness harness;
};

// One seed per module: its selector byte, then its save after a use, a pause and a few frames.
inline std::vector<std::vector<uint8_t>> specialPowerModuleSeeds()
{
    SpecialPowerModuleWorld world;
    Object* post = world.place();
    Object* vault = world.harness.place("Vault", 2, {50.0f, 0.0f, 0.0f});
    world.harness.players.player(2).money = 500;
    for (int frame = 0; frame < 40; ++frame)
        world.harness.runFrame();
    for (BehaviorModule* module : post->getModules())
        if (SpecialPowerModuleInterface* power = module->getSpecialPower()) {
            power->onSpecialPowerCreation();
            power->doSpecialPowerAtObject(vault, 0);
        }
    Tests::findModuleByTag(*post, "ModuleTag_Plain")->getSpecialPower()->pauseCountdown(true);
    for (int frame = 0; frame < 5; ++frame)
        world.harness.runFrame();
    return taggedModuleSeeds(*post, LOADED_SPECIAL_POWER_TAGS);
}

} // namespace Fuzz
