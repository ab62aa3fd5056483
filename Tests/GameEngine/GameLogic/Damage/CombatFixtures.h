#pragma once
// Definitions of the combat tests: armors, weapons and armed types on flat ground.
//  - armors: Plating (everything halved, SNIPER immune), Thin (full damage);
//  - weapons: Cannon (40 damage, range 150, no projectile, 10 frames between shots), Rifle (15
//    damage), Slow (WeaponSpeed 100 per second), Blast (radius 20, ENEMIES only), Cone (radius 50,
//    RadiusDamageAngle 90), Suicide (SUICIDE without radius), Laser (a laser, scatter 30, radii 5),
//    Bonus (HistoricBonusCount 3 firing Blast), Mortar (MinimumAttackRange 40), Shock (a shock wave);
//  - Rover: a trainable VEHICLE with the Cannon, Plating, 200 health and physics, ExperienceRequired
//    0 100 200 400; Trooper: INFANTRY with the Rifle, 100 health, worth 50 experience; Post: a
//    STRUCTURE; each dies through DestroyDie.
namespace Tests {

inline const char* combatDefinitions()
{
    return "Armor Plating\n  Armor = Default 50%\n  Armor = SNIPER 0%\nEnd\n"
           "Armor Thin\nEnd\n"
           "Weapon Cannon\n  PrimaryDamage = 40\n  AttackRange = 150\n  DelayBetweenShots = 333\n"
           "  DamageType = ARMOR_PIERCING\nEnd\n"
           "Weapon Rifle\n  PrimaryDamage = 15\n  AttackRange = 100\n  DamageType = SMALL_ARMS\nEnd\n"
           "Weapon Slow\n  PrimaryDamage = 10\n  AttackRange = 200\n  WeaponSpeed = 100\nEnd\n"
           "Weapon Blast\n  PrimaryDamage = 20\n  PrimaryDamageRadius = 20\n  AttackRange = 200\n"
           "  RadiusDamageAffects = ENEMIES\nEnd\n"
           "Weapon Cone\n  PrimaryDamage = 20\n  PrimaryDamageRadius = 50\n  AttackRange = 200\n"
           "  RadiusDamageAngle = 90\n  RadiusDamageAffects = ENEMIES NEUTRALS ALLIES\nEnd\n"
           "Weapon Suicide\n  PrimaryDamage = 5\n  AttackRange = 200\n  RadiusDamageAffects = SUICIDE\nEnd\n"
           "Weapon Laser\n  PrimaryDamage = 10\n  PrimaryDamageRadius = 5\n  SecondaryDamageRadius = 5\n"
           "  AttackRange = 200\n  ScatterRadius = 30\n  LaserName = Beam\n  RadiusDamageAffects = ENEMIES NEUTRALS\nEnd\n"
           "Weapon Bonus\n  PrimaryDamage = 1\n  AttackRange = 200\n  HistoricBonusCount = 3\n"
           "  HistoricBonusTime = 3000\n  HistoricBonusRadius = 30\n  HistoricBonusWeapon = Blast\nEnd\n"
           "Weapon Mortar\n  PrimaryDamage = 10\n  AttackRange = 200\n  MinimumAttackRange = 40\n"
           "  ProjectileDetonationFX = DetonationFX\n  FireFX = MuzzleFX\nEnd\n"
           "Weapon Shock\n  PrimaryDamage = 1\n  PrimaryDamageRadius = 100\n  AttackRange = 200\n"
           "  ShockWaveAmount = 10\n  ShockWaveRadius = 100\n  ShockWaveTaperOff = 0.5\n"
           "  RadiusDamageAffects = ENEMIES NEUTRALS\nEnd\n"
           "Object Rover\n  KindOf = VEHICLE SELECTABLE\n  IsTrainable = Yes\n"
           "  ExperienceRequired = 0 100 200 400\n  ExperienceValue = 20 40 60 80\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 5\n  GeometryHeight = 4\n"
           "  ArmorSet\n    Conditions = None\n    Armor = Plating\n  End\n"
           "  ArmorSet\n    Conditions = PLAYER_UPGRADE\n    Armor = Thin\n  End\n"
           "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Cannon\n  End\n"
           "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 200\n  End\n"
           "  Behavior = DestroyDie ModuleTag_Die\n  End\n"
           "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
           "End\n"
           "Object Trooper\n  KindOf = INFANTRY SELECTABLE\n  IsTrainable = Yes\n"
           "  ExperienceValue = 50 60 70 80\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 4\n"
           "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Rifle\n  End\n"
           "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 100\n  End\n"
           "  Behavior = DestroyDie ModuleTag_Die\n  End\n"
           "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
           "End\n"
           "Object Post\n  KindOf = STRUCTURE MP_COUNT_FOR_VICTORY\n"
           "  Geometry = CYLINDER\n  GeometryMajorRadius = 10\n  GeometryHeight = 10\n"
           "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 500\n  End\n"
           "End\n"
           "Object Beam\n  KindOf = INERT\nEnd\n";
}

} // namespace Tests
