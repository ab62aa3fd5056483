#pragma once
// The world of the projectile module load fuzzer and its seeds: a gun, its target and an arcing
// shell in flight between them, on the logic's own classes. An input's first byte chooses the
// module (its value modulo the module count); the rest is that module's save block.

#include "GameEngine/GameLogic/Object/Behavior/DumbProjectileBehavior.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Fuzz/Support/ModuleBlockLoad.h"
#include "Tests/Support/ModuleBench.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Fuzz {

inline constexpr std::array<const char*, 1> PROJECTILE_MODULE_TAGS = {"ModuleTag_Flight"};

struct ProjectileModuleWorld {
    ProjectileModuleWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(
            "Weapon ShellGun\n  PrimaryDamage = 50\n  PrimaryDamageRadius = 5\n  AttackRange = 400\n"
            "  WeaponSpeed = 300\nEnd\n"
            "Object Gun\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
            "Object Shell\n  KindOf = PROJECTILE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1\n"
            "    InitialHealth = 1\n  End\n  Behavior = DumbProjectileBehavior ModuleTag_Flight\n"
            "    FirstHeight = 60\n    SecondHeight = 30\n    FirstPercentIndent = 30%\n    SecondPercentIndent = 70%\n"
            "    FlightPathAdjustDistPerSecond = 30\n  End\nEnd\n");
    }
    // A shell launched from a gun at another gun 200 units away.
    Object* place()
    {
        Object* gun = harness.place("Gun", 0, {});
        Object* target = harness.place("Gun", 1, {200.0f, 30.0f, 0.0f});
        Object* shell = harness.place("Shell", 0, {});
        const Coord3D aim = *target->getPosition();
        Tests::DamageTestHarness::module<DumbProjectileBehavior>(shell)->launchFrom(target, &aim, gun, 0, 0,
                                                                                   harness.weapon("ShellGun"), AsciiString());
        return shell;
    }
    static BehaviorModule& module(Object& shell, std::size_t index)
    {
        return *Tests::findModuleByTag(shell, PROJECTILE_MODULE_TAGS[index]);
    }

    Tests::DamageTestHarness harness;
};

// One seed per module: its selector byte, then its save a few frames into the flight.
inline std::vector<std::vector<uint8_t>> projectileModuleSeeds()
{
    ProjectileModuleWorld world;
    Object* shell = world.place();
    for (int frame = 0; frame < 4; ++frame)
        world.harness.runFrame();
    return taggedModuleSeeds(*shell, PROJECTILE_MODULE_TAGS);
}

} // namespace Fuzz
