#pragma once
// Object types of the logic tests, read through LogicTestHarness::load, and map-property
// dictionaries built in code.

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyDictionary.h"

#include <functional>

namespace Tests {

// Tank: an armed VEHICLE with a body and one scripted update module; Crate: unarmed, nothing but a
// body named "InactiveBody"; Bush: SHRUBBERY; Soldier: CAN_BE_REPULSED INFANTRY with a test AI;
// Variant: one build variation (TankB); Clock: two scripted update modules of phases 2 and 1.
inline const char* logicObjectTypes()
{
    return "Object Tank\n"
           "  KindOf = VEHICLE SELECTABLE\n"
           "  VisionRange = 150\n"
           "  ShroudClearingRange = -1\n"
           "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY TankGun\n  End\n"
           "  Body = ActiveBody ModuleTag_Body\n  End\n"
           "  Behavior = ScriptedUpdate ModuleTag_Tick\n    Sleep = 1\n  End\n"
           "End\n"
           "Object TankB\n"
           "  KindOf = VEHICLE\n"
           "End\n"
           "Object Variant\n"
           "  KindOf = VEHICLE\n"
           "  BuildVariations = TankB\n"
           "End\n"
           "Object Crate\n"
           "  VisionRange = 40\n"
           "  ShroudClearingRange = -2\n"
           "  Body = InactiveBody ModuleTag_Body\n  End\n"
           "End\n"
           "Object Bush\n"
           "  KindOf = SHRUBBERY\n"
           "End\n"
           "Object Soldier\n"
           "  KindOf = INFANTRY CAN_BE_REPULSED SELECTABLE\n"
           "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n"
           "End\n"
           "Object Clock\n"
           "  Behavior = ScriptedUpdate ModuleTag_Late\n    Phase = 2\n    Sleep = 3\n  End\n"
           "  Behavior = ScriptedUpdate ModuleTag_Early\n    Phase = 1\n    Sleep = 3\n  End\n"
           "End\n"
           "Object Ticker\n"
           "  Behavior = ScriptedUpdate ModuleTag_Tick\n    RandomSleepMax = 5\n  End\n"
           "End\n";
}

// A map object's properties, filled by `fill` with the dictionary and the name-key generator.
// Weapons: Rifle (a clip of 3 reloading in 1000 ms, three scatter points), Cannon (a projectile and
// a delay between 100 and 200 ms), Pistol (nothing set), Sniper (a clip of 3 that is not reloaded
// by itself, a pre-attack per clip), Slow (a 250 ms delay and a template bonus of +50 % rate of fire
// while GARRISONED), Blade (a contact weapon), Mortar (a minimum range).
inline const char* logicWeapons()
{
    return "Weapon Rifle\n"
           "  PrimaryDamage = 10\n  AttackRange = 100\n  ClipSize = 3\n  ClipReloadTime = 1000\n"
           "  ScatterTarget = X:1 Y:0\n  ScatterTarget = X:0 Y:1\n  ScatterTarget = X:-1 Y:0\n"
           "  ScatterTargetScalar = 10\n"
           "End\n"
           "Weapon Cannon\n"
           "  PrimaryDamage = 50\n  AttackRange = 200\n  ProjectileObject = Shell\n"
           "  DelayBetweenShots = Min 100 Max 200\n"
           "End\n"
           "Weapon Pistol\n"
           "End\n"
           "Weapon Sniper\n"
           "  PrimaryDamage = 80\n  AttackRange = 300\n  ClipSize = 3\n  AutoReloadsClip = No\n"
           "  PreAttackDelay = 500\n  PreAttackType = PER_CLIP\n  SuspendFXDelay = 1000\n"
           "End\n"
           "Weapon Slow\n"
           "  PrimaryDamage = 5\n  AttackRange = 12.5\n  DelayBetweenShots = 250\n"
           "  WeaponBonus = GARRISONED RATE_OF_FIRE 150%\n"
           "End\n"
           "Weapon Blade\n"
           "  PrimaryDamage = 5\n  AttackRange = 12\n  MinimumAttackRange = 2\n"
           "End\n"
           "Weapon Mortar\n"
           "  PrimaryDamage = 30\n  AttackRange = 100\n  MinimumAttackRange = 10\n"
           "End\n";
}

// Armed types over logicWeapons(): Gunner (one set, conditioned on ELITE), Rover (a plain set and a
// VETERAN set of two weapons sharing their reload time), Bunker (a TestContain STRUCTURE of radius 10); Rover's radius is 5.
inline const char* weaponObjectTypes()
{
    return "Object Gunner\n"
           "  KindOf = INFANTRY\n"
           "  WeaponSet\n    Conditions = ELITE\n    Weapon = PRIMARY Rifle\n  End\n"
           "End\n"
           "Object Rover\n"
           "  KindOf = VEHICLE\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n  GeometryHeight = 4\n"
           "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Pistol\n  End\n"
           "  WeaponSet\n    Conditions = VETERAN\n    Weapon = PRIMARY Rifle\n    Weapon = SECONDARY Cannon\n"
           "    ShareWeaponReloadTime = Yes\n  End\n"
           "End\n"
           "Object Bunker\n"
           "  KindOf = STRUCTURE\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 10\n  GeometryHeight = 10\n"
           "  Behavior = TestContain ModuleTag_Contain\n  End\n"
           "End\n";
}

inline NameKeyDictionary mapProperties(const std::function<void(NameKeyDictionary&, NameKeyGenerator&)>& fill)
{
    NameKeyDictionary properties;
    fill(properties, *TheNameKeyGenerator);
    return properties;
}

} // namespace Tests
