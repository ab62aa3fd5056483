#pragma once
// The world of the special-power module load fuzzer and its seeds: one building holding a plain
// power, a shared power with a public timer that starts paused, a cash hack, and a special-ability
// update preparing a cash hack on a vault, on the logic's own classes (the ability's AI records its
// orders). An input's first byte chooses the module (its value modulo the module count); the rest is
// that module's save block.

#include "Fuzz/Support/ModuleBlockLoad.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/GameLogic/Object/GenericObjectCreationNugget.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ObjectCreationFakes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Fuzz {

inline constexpr std::array<const char*, 4> LOADED_SPECIAL_POWER_TAGS = {"ModuleTag_Plain", "ModuleTag_Shared",
                                                                         "ModuleTag_Hack", "ModuleTag_Ability"};

struct PowerModuleWorld {
    PowerModuleWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        if (!theMemoryPoolRegistry().hasPoolSizeRow("CommandRecordingAI"))
            theMemoryPoolRegistry().addPoolSizeRow("CommandRecordingAI", 256, 256);
        Tests::registerCreationFake<Tests::CommandRecordingAI>(harness.modules, MODULE_IFACE_UPDATE);
        harness.loadDefinitions(
            "SpecialPower PowerPlain\n  ReloadTime = 1000\nEnd\n"
            "SpecialPower PowerShared\n  ReloadTime = 2000\n  SharedSyncedTimer = Yes\n  PublicTimer = Yes\nEnd\n"
            "SpecialPower PowerHack\n  ReloadTime = 500\nEnd\n"
            "SpecialPower PowerSteal\n  Enum = SPECIAL_BLACKLOTUS_STEAL_CASH_HACK\n  ReloadTime = 500\nEnd\n"
            "Object Post\n  KindOf = STRUCTURE\n"
            "  Behavior = SpecialAbility ModuleTag_Plain\n    SpecialPowerTemplate = PowerPlain\n  End\n"
            "  Behavior = SpecialAbility ModuleTag_Shared\n    SpecialPowerTemplate = PowerShared\n"
            "    StartsPaused = Yes\n  End\n"
            "  Behavior = CashHackSpecialPower ModuleTag_Hack\n    SpecialPowerTemplate = PowerHack\n"
            "    MoneyAmount = 100\n  End\n"
            "  Behavior = SpecialAbility ModuleTag_Steal\n    SpecialPowerTemplate = PowerSteal\n  End\n"
            "  Behavior = SpecialAbilityUpdate ModuleTag_Ability\n    SpecialPowerTemplate = PowerSteal\n"
            "    PreparationTime = 10000\n    PackTime = 300\n    FleeRangeAfterCompletion = 50\n  End\n"
            "  Behavior = TestCommandAI ModuleTag_AI\n  End\nEnd\n"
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
    PowerModuleWorld world;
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
    const SpecialPowerTemplate* steal = TheSpecialPowerStore->findTemplate("PowerSteal");
    Tests::findModuleByTag(*post, "ModuleTag_Ability")
        ->getSpecialPowerUpdate()
        ->initiateIntentToDoSpecialPower(steal, vault, nullptr, nullptr, 0);
    for (int frame = 0; frame < 5; ++frame)
        world.harness.runFrame();
    return taggedModuleSeeds(*post, LOADED_SPECIAL_POWER_TAGS);
}

} // namespace Fuzz
