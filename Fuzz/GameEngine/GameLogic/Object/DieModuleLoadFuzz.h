#pragma once
// The world of the die, collide and timed-removal module load fuzzer and its seeds: one unit with
// a module of each save layout of those families (the effect-list die with its trigger, instant
// death, the crate and hole dies, the weapon and squish collides, the lifetime and deletion updates)
// on the logic's own classes. An input's first byte chooses the module (its value modulo the module
// count); the rest is that module's save block.

#include "Fuzz/Support/ModuleBlockLoad.h"
#include "GameEngine/GameLogic/Object/Collide/CollideModule.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ModuleBench.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Fuzz {

inline constexpr std::array<const char*, 8> LOADED_DIE_MODULE_TAGS = {
    "ModuleTag_FXDie",   "ModuleTag_Instant", "ModuleTag_Crate",    "ModuleTag_Hole",
    "ModuleTag_Collide", "ModuleTag_Squish",  "ModuleTag_Lifetime", "ModuleTag_Deletion"};

struct DieModuleWorld {
    DieModuleWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        trigger = harness.upgrades.addUpgrade("Upgrade_Fuzz");
        harness.loadDefinitions(
            "Weapon Zap\n  PrimaryDamage = 10\n  AttackRange = 100\n  DamageType = EXPLOSION\nEnd\n"
            "Object Walker\n  KindOf = INFANTRY\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n"
            "    InitialHealth = 100\n  End\nEnd\n"
            "Object Unit\n  KindOf = VEHICLE\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 300\n    InitialHealth = 300\n  End\n"
            "  Behavior = FXListDie ModuleTag_FXDie\n    StartsActive = No\n    TriggeredBy = Upgrade_Fuzz\n  End\n"
            "  Behavior = InstantDeathBehavior ModuleTag_Instant\n  End\n"
            "  Behavior = CreateCrateDie ModuleTag_Crate\n    CrateData = None\n  End\n"
            "  Behavior = RebuildHoleExposeDie ModuleTag_Hole\n    HoleName = Walker\n  End\n"
            "  Behavior = FireWeaponCollide ModuleTag_Collide\n    CollideWeapon = Zap\n    FireOnce = Yes\n  End\n"
            "  Behavior = SquishCollide ModuleTag_Squish\n  End\n"
            "  Behavior = LifetimeUpdate ModuleTag_Lifetime\n    MinLifetime = 3000\n    MaxLifetime = 5000\n  End\n"
            "  Behavior = DeletionUpdate ModuleTag_Deletion\n    MinLifetime = 4000\n    MaxLifetime = 6000\n  End\n"
            "End\n");
    }
    Object* place() { return harness.place("Unit", 1, {}); }
    Object* walker() { return harness.place("Walker", 2, {5.0f, 0.0f, 0.0f}); }
    static BehaviorModule& module(Object& unit, std::size_t index)
    {
        return *Tests::findModuleByTag(unit, LOADED_DIE_MODULE_TAGS[index]);
    }

    Tests::DamageTestHarness harness;
    UpgradeMaskType trigger;
};

// One seed per module: its selector byte, then its save after the trigger upgrade, a contact and a
// few frames.
inline std::vector<std::vector<uint8_t>> dieModuleSeeds()
{
    DieModuleWorld world;
    Object* unit = world.place();
    unit->giveUpgrade(world.trigger);
    Tests::findModuleByTag(*unit, "ModuleTag_Collide")->getCollide()->onCollide(world.walker(), nullptr, nullptr);
    for (int frame = 0; frame < 5; ++frame)
        world.harness.runFrame();
    return taggedModuleSeeds(*unit, LOADED_DIE_MODULE_TAGS);
}

} // namespace Fuzz
