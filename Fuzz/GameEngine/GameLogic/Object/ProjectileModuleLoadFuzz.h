#pragma once
// The world of the projectile module load fuzzer and its seeds: an arcing shell in flight between
// two guns, an aircraft with flares, a projectile stream, a sticky bomb on a target, a smart bomb,
// a falling crate, a boat, a prone-capable rifleman, the weapon-linked updates and a superweapon
// missile leaving its silo, on the logic's own classes. An input's first byte chooses the module (its
// value modulo the module count); the rest is that module's save block.

#include "Fuzz/Support/ModuleBlockLoad.h"
#include "GameEngine/GameLogic/Object/Behavior/CountermeasuresBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/DumbProjectileBehavior.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/NeutronMissileUpdate.h"
#include "GameEngine/GameLogic/Object/Update/ProjectileSupportUpdates.h"
#include "Tests/Support/ModuleBench.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Fuzz {

// A set of slots of PROJECTILE_MODULES, one bit per slot index.
using ProjectileSlots = uint32_t;
constexpr ProjectileSlots slotBit(std::size_t index)
{
    return ProjectileSlots{1} << index;
}

struct ProjectileModuleSlot {
    const char* type;
    const char* tag;
    // The other slots whose objects this one acts on or is acted on by in the frames after a load,
    // beyond those made for every input.
    ProjectileSlots neighbours;
};

// The first entry is the shell in flight; the others stand about the map.
inline constexpr std::array<ProjectileModuleSlot, 13> PROJECTILE_MODULES = {{
    {"Shell", "ModuleTag_Flight", 0},
    {"Jet", "ModuleTag_Flares", slotBit(0) | slotBit(11)},   // the shell comes at it, the laser shoots at it
    {"Stream", "ModuleTag_Stream", slotBit(0) | slotBit(4)}, // its two darts
    {"Bomb", "ModuleTag_Sticky", 0},
    {"SmartBomb", "ModuleTag_Homing", 0},
    {"Crate", "ModuleTag_Height", 0},
    {"Boat", "ModuleTag_Float", 0},
    {"Rifleman", "ModuleTag_Prone", 0},
    {"Aura", "ModuleTag_Fire", 0},
    {"Scorcher", "ModuleTag_OCL", 0},
    {"Banner", "ModuleTag_Bonus", slotBit(11)}, // a weapon it lends its bonus to, beside the aura's
    {"Defender", "ModuleTag_Laser", 0},
    {"Missile", "ModuleTag_Missile", 0},
}};
inline constexpr ProjectileSlots ALL_PROJECTILE_SLOTS = slotBit(PROJECTILE_MODULES.size()) - 1;

// Made for every input: the jet (the shell's target of countermeasures, the laser's target), the
// missile's launch, the aura's hits and the bodies that a loaded module's shots hurt and kill (the
// jet, the crate, the rifleman, which lies down when hit) reach code that no loaded module reaches
// on its own.
inline constexpr ProjectileSlots ALWAYS_MADE_PROJECTILE_SLOTS =
    slotBit(1) | slotBit(5) | slotBit(7) | slotBit(8) | slotBit(12);

// The slots one input of the slot at `index` makes: its own, its neighbours and those always made.
constexpr ProjectileSlots projectileSlotsFor(std::size_t index)
{
    return slotBit(index) | PROJECTILE_MODULES[index].neighbours | ALWAYS_MADE_PROJECTILE_SLOTS;
}

struct ProjectileModuleWorld {
    ProjectileModuleWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.upgrades.addUpgrade("Upgrade_Flares");
        harness.loadDefinitions(
            "Weapon ShellGun\n  PrimaryDamage = 50\n  PrimaryDamageRadius = 5\n  AttackRange = 400\n"
            "  WeaponSpeed = 300\nEnd\n"
            "Weapon Zapper\n  PrimaryDamage = 1\n  PrimaryDamageRadius = 10\n  AttackRange = 100\n"
            "  DelayBetweenShots = 100\nEnd\n"
            "Object Gun\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
            "Object Shell\n  KindOf = PROJECTILE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1\n"
            "    InitialHealth = 1\n  End\n  Behavior = DumbProjectileBehavior ModuleTag_Flight\n"
            "    FirstHeight = 60\n    SecondHeight = 30\n    FirstPercentIndent = 30%\n    SecondPercentIndent = 70%\n"
            "    FlightPathAdjustDistPerSecond = 30\n  End\nEnd\n"
            "Object Flare\n  Behavior = PhysicsBehavior ModuleTag_Physics\n    Mass = 1\n  End\nEnd\n"
            "Object Jet\n  KindOf = AIRCRAFT\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n  End\n"
            "  Behavior = PhysicsBehavior ModuleTag_Physics\n    Mass = 1\n  End\n"
            "  Behavior = CountermeasuresBehavior ModuleTag_Flares\n    TriggeredBy = Upgrade_Flares\n"
            "    FlareTemplateName = Flare\n    VolleySize = 2\n    NumberOfVolleys = 2\n    DelayBetweenVolleys = 100\n"
            "    EvasionRate = 100%\n    ReloadTime = 300\n  End\nEnd\n"
            "Object Stream\n  Behavior = ProjectileStreamUpdate ModuleTag_Stream\n  End\nEnd\n"
            "Object Bomb\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1\n  End\n"
            "  Behavior = StickyBombUpdate ModuleTag_Sticky\n    GeometryBasedDamageWeapon = Zapper\n  End\nEnd\n"
            "Object SmartBomb\n  Behavior = SmartBombTargetHomingUpdate ModuleTag_Homing\n  End\nEnd\n"
            "Object Crate\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 10\n    InitialHealth = 10\n  End\n"
            "  Behavior = HeightDieUpdate ModuleTag_Height\n    TargetHeight = 5\n    OnlyWhenMovingDown = Yes\n"
            "    TargetHeightIncludesStructures = Yes\n  End\nEnd\n"
            "Object Boat\n  Behavior = FloatUpdate ModuleTag_Float\n    Enabled = Yes\n  End\nEnd\n"
            "Object Rifleman\n  KindOf = INFANTRY\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n"
            "    InitialHealth = 100\n  End\n  Behavior = ProneUpdate ModuleTag_Prone\n  End\nEnd\n"
            "Object Aura\n  Behavior = FireWeaponUpdate ModuleTag_Fire\n    Weapon = Zapper\n  End\nEnd\n"
            "Object Scorcher\n  Behavior = FireOCLAfterWeaponCooldownUpdate ModuleTag_OCL\n  End\nEnd\n"
            "Object Banner\n  Behavior = WeaponBonusUpdate ModuleTag_Bonus\n    BonusConditionType = ENTHUSIASTIC\n"
            "    BonusDuration = 1000\n    BonusDelay = 100\n    BonusRange = 50\n  End\nEnd\n"
            "Object Defender\n  Behavior = PointDefenseLaserUpdate ModuleTag_Laser\n    WeaponTemplate = Zapper\n"
            "    PrimaryTargetTypes = AIRCRAFT\n    ScanRate = 100\n    ScanRange = 200\n  End\nEnd\n"
            "Object Missile\n  KindOf = PROJECTILE\n  Geometry = SPHERE\n  GeometryMajorRadius = 5\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 10\n    InitialHealth = 10\n  End\n"
            "  Behavior = NeutronMissileUpdate ModuleTag_Missile\n    TargetFromDirectlyAbove = 100\n"
            "    MaxTurnRate = 300\n    SpecialSpeedTime = 200\n    SpecialSpeedHeight = 50\n"
            "    SpecialJitterDistance = 2\n  End\nEnd\n");
        harness.players.setRelation(0, 1, ENEMIES);
        harness.players.setRelation(1, 0, ENEMIES);
    }
    // The objects of `slots`, in PROJECTILE_MODULES order (null for a slot left out), among two guns:
    // the shell launched at a gun 200 units away, the rest busy (flares on, a stream of two darts,
    // the bomb on the far gun). Each object has the id it has in the whole world, so the seeds'
    // saved ids name the same objects whichever slots are made.
    std::vector<Object*> place(ProjectileSlots slots)
    {
        Object* gun = harness.place("Gun", 0, {});
        Object* target = harness.place("Gun", 1, {200.0f, 30.0f, 0.0f});
        std::vector<Object*> objects;
        for (std::size_t index = 0; index < PROJECTILE_MODULES.size(); ++index) {
            if ((slots & slotBit(index)) == 0) {
                harness.logic.allocateObjectID();
                objects.push_back(nullptr);
                continue;
            }
            objects.push_back(harness.place(PROJECTILE_MODULES[index].type, 0, {40.0f, 40.0f, 20.0f}));
        }
        const Coord3D aim = *target->getPosition();
        if (Object* shell = objects[0]) {
            shell->setPosition(*gun->getPosition());
            Tests::DamageTestHarness::module<DumbProjectileBehavior>(shell)->launchFrom(
                target, &aim, gun, 0, 0, harness.weapon("ShellGun"), AsciiString());
        }
        if (Object* jet = objects[1]) {
            jet->setStatus(objectStatusBit(OBJECT_STATUS_AIRBORNE_TARGET), true);
            Tests::DamageTestHarness::module<CountermeasuresBehavior>(jet)->forceApply();
            if (objects[0] != nullptr)
                jet->reportMissileForCountermeasures(objects[0]);
        }
        if (objects[2] != nullptr && objects[0] != nullptr && objects[4] != nullptr) {
            auto* stream = Tests::DamageTestHarness::module<ProjectileStreamUpdate>(objects[2]);
            stream->addProjectile(gun->getID(), objects[0]->getID(), target->getID(), aim);
            stream->addProjectile(gun->getID(), objects[4]->getID(), INVALID_ID, aim);
        }
        if (objects[3] != nullptr)
            Tests::DamageTestHarness::module<StickyBombUpdate>(objects[3])->initStickyBomb(target, nullptr, nullptr);
        if (objects[4] != nullptr)
            Tests::DamageTestHarness::module<SmartBombTargetHomingUpdate>(objects[4])->setTargetPosition(aim);
        if (objects[12] != nullptr)
            Tests::DamageTestHarness::module<NeutronMissileUpdate>(objects[12])
                ->launchFrom(target, &aim, gun, 0, 0, nullptr, AsciiString());
        return objects;
    }
    static BehaviorModule& module(Object& object, std::size_t index)
    {
        return *Tests::findModuleByTag(object, PROJECTILE_MODULES[index].tag);
    }

    Tests::DamageTestHarness harness;
};

// One seed per module: its selector byte, then its save a few frames into the flight.
inline std::vector<std::vector<uint8_t>> projectileModuleSeeds()
{
    ProjectileModuleWorld world;
    const std::vector<Object*> objects = world.place(ALL_PROJECTILE_SLOTS);
    for (int frame = 0; frame < 4; ++frame)
        world.harness.runCombatFrame();
    std::vector<std::vector<uint8_t>> seeds;
    for (std::size_t index = 0; index < PROJECTILE_MODULES.size(); ++index) {
        Tests::SnapshotXfer<Tests::RecordingXfer> out;
        ProjectileModuleWorld::module(*objects[index], index).xfer(out);
        std::vector<uint8_t> seed{static_cast<uint8_t>(index)};
        seed.insert(seed.end(), out.bytes().begin(), out.bytes().end());
        seeds.push_back(seed);
    }
    return seeds;
}

} // namespace Fuzz
