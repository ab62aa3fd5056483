#pragma once
// The world of the upgrade, create, income and die module load fuzzer and its seeds: one plant with
// an upgrade kind of each save layout (a plain kind, a kind holding a player contribution), a create
// module, automatic income, overcharge and a die module of each save layout (the frame's block, the
// special-power completion) on the logic's own classes. An input's first byte chooses
// the module (its value modulo the module count); the rest is that module's save block.

#include "Fuzz/Support/ModuleBlockLoad.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNeighbours.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ModuleBench.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Fuzz {

inline constexpr std::array<const char*, 8> LOADED_MODULE_TAGS = {
    "ModuleTag_MaxHealth", "ModuleTag_PowerPlant", "ModuleTag_Radar",   "ModuleTag_Create",
    "ModuleTag_Deposit",   "ModuleTag_Overcharge", "ModuleTag_KeepDie", "ModuleTag_CompletionDie"};

struct UpgradeModuleWorld {
    UpgradeModuleWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        upgrade = harness.upgrades.addUpgrade("Upgrade_Fuzz");
        harness.loadDefinitions(
            "Object Plant\n  KindOf = STRUCTURE\n  EnergyBonus = 5\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 300\n    InitialHealth = 300\n  End\n"
            "  Behavior = MaxHealthUpgrade ModuleTag_MaxHealth\n    TriggeredBy = Upgrade_Fuzz\n    AddMaxHealth = 50\n  End\n"
            "  Behavior = PowerPlantUpgrade ModuleTag_PowerPlant\n    TriggeredBy = Upgrade_Fuzz\n  End\n"
            "  Behavior = RadarUpgrade ModuleTag_Radar\n    TriggeredBy = Upgrade_Fuzz\n  End\n"
            "  Behavior = SupplyCenterCreate ModuleTag_Create\n  End\n"
            "  Behavior = AutoDepositUpdate ModuleTag_Deposit\n    DepositTiming = 100\n    DepositAmount = 10\n"
            "    InitialCaptureBonus = 20\n  End\n"
            "  Behavior = OverchargeBehavior ModuleTag_Overcharge\n    HealthPercentToDrainPerSecond = 10%\n"
            "    NotAllowedWhenHealthBelowPercent = 20%\n  End\n"
            "  Behavior = KeepObjectDie ModuleTag_KeepDie\n  End\n"
            "  Behavior = SpecialPowerCompletionDie ModuleTag_CompletionDie\n  End\nEnd\n");
    }
    Object* place() { return harness.place("Plant", 1, {}); }
    static BehaviorModule& module(Object& plant, std::size_t index)
    {
        return *Tests::findModuleByTag(plant, LOADED_MODULE_TAGS[index]);
    }

    Tests::DamageTestHarness harness;
    UpgradeMaskType upgrade;
};

// One seed per module: its selector byte, then its save after the upgrade, the overcharge, a creator
// for the completion die and a few frames.
inline std::vector<std::vector<uint8_t>> upgradeModuleSeeds()
{
    UpgradeModuleWorld world;
    Object* plant = world.place();
    plant->giveUpgrade(world.upgrade);
    Tests::findModuleByTag(*plant, "ModuleTag_Overcharge")->getOvercharge()->enable(true);
    dynamic_cast<SpecialPowerCompletionDieInterface&>(*Tests::findModuleByTag(*plant, "ModuleTag_CompletionDie"))
        .setCreator(ObjectID{3});
    for (BehaviorModule* module : plant->getModules())
        if (CreateModuleInterface* create = module->getCreate())
            create->onBuildComplete();
    for (int frame = 0; frame < 5; ++frame)
        world.harness.runFrame();
    return taggedModuleSeeds(*plant, LOADED_MODULE_TAGS);
}

} // namespace Fuzz
