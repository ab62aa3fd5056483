#pragma once
// The world of the unit-action module load fuzzer and its seeds: a hazard cleaner sent to an area,
// a hurt computer unit beside a heal pad, a computer pilot beside his vehicle, a proximity trap
// among enemies and a unit hunting with a weapon button of its command set, on the logic's own
// classes (the units' AI is the harness's test AI). An input's
// first byte chooses the module (its value modulo the module count); the rest is that module's save
// block.

#include "Fuzz/Support/ModuleBlockLoad.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/CommandButtonHuntUpdate.h"
#include "GameEngine/GameLogic/Object/Update/UnitActionUpdates.h"
#include "Tests/Support/ModuleBench.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Fuzz {

struct LoadedUnitActionModule {
    const char* type;
    const char* tag;
};
inline constexpr std::array<LoadedUnitActionModule, 5> LOADED_UNIT_ACTION_MODULES = {{
    {"Cleaner", "ModuleTag_Cleanup"},
    {"Patient", "ModuleTag_Heal"},
    {"Pilot", "ModuleTag_Pilot"},
    {"Trap", "ModuleTag_Trap"},
    {"Hunter", "ModuleTag_Hunt"},
}};

struct UnitActionModuleWorld {
    UnitActionModuleWorld()
    {
        TheCommandButtonStore = &buttons;
        TheCommandSetStore = &sets;
        Tests::useLogicModuleKinds(harness.modules);
        harness.players.setRelation(0, 1, ENEMIES);
        harness.players.setRelation(1, 0, ENEMIES);
        harness.players.player(0).type = PLAYER_COMPUTER;
        harness.players.player(0).aiBaseCenter = Tests::DamageTestHarness::at({-100.0f, 0.0f, 0.0f});
        const char* body = "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 50\n  End\n";
        const char* ai = "  Behavior = TestAIUpdate ModuleTag_AI\n  End\n";
        harness.loadDefinitions(
            std::string(
                "Weapon Hose\n  PrimaryDamage = 1\n  AttackRange = 50\nEnd\n"
                "Weapon Charge\n  PrimaryDamage = 50\n  PrimaryDamageRadius = 30\n  DamageType = EXPLOSION\nEnd\n"
                "Object Hazard\n  KindOf = CLEANUP_HAZARD\n") +
            body +
            "End\nObject Pad\n  KindOf = HEAL_PAD STRUCTURE\nEnd\n"
            "Object Tank\n  KindOf = VEHICLE\n" +
            body +
            "End\n"
            "Object Walker\n  KindOf = INFANTRY\n" +
            body +
            "End\n"
            "Object Cleaner\n  KindOf = INFANTRY\n  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Hose\n  End\n" +
            body + ai +
            "  Behavior = CleanupHazardUpdate ModuleTag_Cleanup\n    ScanRate = 300\n    ScanRange = 100\n"
            "  End\nEnd\n"
            "Object Patient\n  KindOf = INFANTRY\n" +
            body + ai +
            "  Behavior = AutoFindHealingUpdate ModuleTag_Heal\n    ScanRate = 300\n    ScanRange = 100\n  End\nEnd\n"
            "Object Pilot\n  KindOf = INFANTRY\n" +
            body + ai +
            "  Behavior = PilotFindVehicleUpdate ModuleTag_Pilot\n    ScanRate = 100\n    ScanRange = 100\n  End\nEnd\n"
            "Object Trap\n  KindOf = MINE\n  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Hose\n"
            "    Weapon = SECONDARY Hose\n    Weapon = TERTIARY Hose\n  End\n" +
            body +
            "  Behavior = DemoTrapUpdate ModuleTag_Trap\n    DefaultProximityMode = Yes\n"
            "    ProximityModeWeaponSlot = SECONDARY\n    DetonationWeaponSlot = TERTIARY\n    IgnoreTargetTypes = MINE\n"
            "    TriggerDetonationRange = 40\n    ScanRate = 200\n    DetonationWeapon = Charge\n"
            "    DetonateWhenKilled = Yes\n  End\nEnd\n"
            "CommandButton Command_Hunt\n  Command = FIRE_WEAPON\n  WeaponSlot = SECONDARY\nEnd\n"
            "CommandSet HunterSet\n  1 = Command_Hunt\nEnd\n"
            "Object Hunter\n  KindOf = INFANTRY\n  CommandSet = HunterSet\n"
            "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Hose\n    Weapon = SECONDARY Hose\n  End\n" +
            body + ai + "  Behavior = CommandButtonHuntUpdate ModuleTag_Hunt\n  End\nEnd\n");
    }
    ~UnitActionModuleWorld()
    {
        harness.logic.reset();
        TheCommandButtonStore = nullptr;
        TheCommandSetStore = nullptr;
    }
    // The object of that module with its surroundings: a hazard, a heal pad, a vehicle and an enemy.
    Object* place(std::size_t index)
    {
        Object* object = harness.place(LOADED_UNIT_ACTION_MODULES[index].type, 0, {});
        harness.place("Hazard", -1, {30.0f, 0.0f, 0.0f});
        harness.place("Pad", 0, {0.0f, 40.0f, 0.0f});
        harness.place("Walker", 1, {60.0f, 0.0f, 0.0f});
        if (index == 0)
            Tests::DamageTestHarness::module<CleanupHazardUpdate>(object)->setCleanupAreaParameters(
                Tests::DamageTestHarness::at({80.0f, 0.0f, 0.0f}), 20.0f);
        if (index == 4)
            Tests::DamageTestHarness::module<CommandButtonHuntUpdate>(object)->setCommandButton(
                AsciiString("Command_Hunt"));
        return object;
    }
    static BehaviorModule& module(Object& object, std::size_t index)
    {
        return *Tests::findModuleByTag(object, LOADED_UNIT_ACTION_MODULES[index].tag);
    }

    // The stores come first: the definitions read into them, and they outlive the harness.
    CommandButtonStore buttons;
    CommandSetStore sets{buttons};
    Tests::DamageTestHarness harness;
};

// One seed per module: its selector byte, then its save after a few frames.
inline std::vector<std::vector<uint8_t>> unitActionModuleSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    for (std::size_t index = 0; index < LOADED_UNIT_ACTION_MODULES.size(); ++index) {
        UnitActionModuleWorld world;
        Object* object = world.place(index);
        for (int frame = 0; frame < 5; ++frame)
            world.harness.runFrame();
        seeds.push_back(moduleSeed(UnitActionModuleWorld::module(*object, index), index));
    }
    return seeds;
}

} // namespace Fuzz
