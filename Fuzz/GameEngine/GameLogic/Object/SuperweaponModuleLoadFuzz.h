#pragma once
// The world of the superweapon module load fuzzer and its seeds: a table of fixtures, each one
// object type with the module under test, the definitions it needs and the step that brings it into
// a state worth saving (a strategy centre in search and destroy, a launcher waiting to close
// its doors after a firing), on the logic's own classes. An input's first byte chooses the fixture
// (its value modulo the table's size); the rest is that module's save block. A fixture is added
// with one row.

#include "Fuzz/Support/ModuleBlockLoad.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/BattlePlanUpdate.h"
#include "Tests/Support/ModuleBench.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace Fuzz {

struct SuperweaponFixture {
    const char* name; // of its seed
    const char* type; // the object holding the module
    const char* tag;  // the module's tag
    // Powers (read once into the world's power store) and the other definitions of the fixture.
    const char* powers;
    const char* definitions;
    // Brings the placed object (of player 1, whose enemy is player 2) into the state that is saved.
    void (*prepare)(Tests::DamageTestHarness& harness, Object& object);
};

// The fixtures, one row each; a new row needs nothing else.
inline const SuperweaponFixture SUPERWEAPON_FIXTURES[] = {
    {"StrategyCenter", "FuzzStrategyCenter", "ModuleTag_Plans",
     "SpecialPower FuzzPlanPower\n  Enum = SPECIAL_CHANGE_BATTLE_PLANS\nEnd\n",
     "Weapon FuzzCenterGun\n  PrimaryDamage = 1\n  AttackRange = 150\nEnd\n"
     "Object FuzzStrategyCenter\n  KindOf = STRUCTURE IMMOBILE\n  VisionRange = 100\n"
     "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY FuzzCenterGun\n  End\n"
     "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1000\n    InitialHealth = 1000\n  End\n"
     "  Behavior = AIUpdateInterface ModuleTag_AI\n    Turret\n      TurretTurnRate = 180\n"
     "      ControlledWeaponSlots = PRIMARY\n    End\n  End\n"
     "  Behavior = SpecialAbility ModuleTag_Power\n    SpecialPowerTemplate = FuzzPlanPower\n  End\n"
     "  Behavior = BattlePlanUpdate ModuleTag_Plans\n    SpecialPowerTemplate = FuzzPlanPower\n"
     "    BombardmentPlanAnimationTime = 100\n    HoldTheLinePlanAnimationTime = 100\n"
     "    SearchAndDestroyPlanAnimationTime = 100\n    TransitionIdleTime = 100\n"
     "    BattlePlanChangeParalyzeTime = 100\n    ValidMemberKindOf = VEHICLE\n"
     "    StrategyCenterHoldTheLineMaxHealthScalar = 2.0\n    StrategyCenterSearchAndDestroySightRangeScalar = 2.0\n"
     "    SearchAndDestroyPlanIdleLoopSoundName = FuzzLoop\n    VisionObjectName = FuzzEye\n  End\n"
     "  Behavior = StealthDetectorUpdate ModuleTag_Detector\n    InitiallyDisabled = Yes\n  End\nEnd\n"
     "Object FuzzTank\n  KindOf = VEHICLE\n"
     "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\nEnd\n"
     "Object FuzzEye\n  KindOf = INERT\nEnd\n",
     [](Tests::DamageTestHarness& harness, Object& center) {
         harness.place("FuzzTank", 1, {40.0f, 0.0f, 0.0f});
         Tests::DamageTestHarness::module<BattlePlanUpdate>(&center)->initiateIntentToDoSpecialPower(
             TheSpecialPowerStore->findTemplate("FuzzPlanPower"), nullptr, nullptr, nullptr,
             BattlePlanUpdateModuleData::OPTION_THREE);
     }},
    {"Launcher", "FuzzLauncher", "ModuleTag_Doors", "SpecialPower FuzzLaunchPower\n  ReloadTime = 1000\nEnd\n",
     "Object FuzzLauncher\n  KindOf = STRUCTURE\n"
     "  Behavior = SpecialAbility ModuleTag_Power\n    SpecialPowerTemplate = FuzzLaunchPower\n  End\n"
     "  Behavior = MissileLauncherBuildingUpdate ModuleTag_Doors\n    SpecialPowerTemplate = FuzzLaunchPower\n"
     "    DoorOpenTime = 300\n    DoorWaitOpenTime = 300\n    DoorCloseTime = 500\n"
     "    DoorOpenIdleAudio = FuzzHum\n  End\nEnd\n",
     [](Tests::DamageTestHarness&, Object& launcher) {
         if (SpecialPowerModuleInterface* power =
                 Tests::findModuleByTag(launcher, "ModuleTag_Power")->getSpecialPower())
             power->doSpecialPower(0);
     }},
};
inline constexpr std::size_t SUPERWEAPON_FIXTURE_COUNT = std::size(SUPERWEAPON_FIXTURES);

struct SuperweaponModuleWorld {
    SuperweaponModuleWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.players.setRelation(1, 2, ENEMIES);
        harness.players.setRelation(2, 1, ENEMIES);
        for (const SuperweaponFixture& fixture : SUPERWEAPON_FIXTURES)
            harness.loadDefinitions(std::string(fixture.powers) + fixture.definitions);
        harness.globalData.battlePlanRevealsStrategyCenter = true;
    }
    Object* place(std::size_t index)
    {
        const SuperweaponFixture& fixture = SUPERWEAPON_FIXTURES[index];
        Object* object = harness.place(fixture.type, 1, {});
        fixture.prepare(harness, *object);
        return object;
    }
    static BehaviorModule& module(Object& object, std::size_t index)
    {
        return *Tests::findModuleByTag(object, SUPERWEAPON_FIXTURES[index].tag);
    }

    SpecialPowerStore powers;
    ScienceStore sciences;
    Tests::DamageTestHarness harness;
};

// One seed per fixture: its selector byte, then the module's save a few frames after the fixture's
// step.
inline std::vector<std::vector<uint8_t>> superweaponModuleSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    for (std::size_t index = 0; index < SUPERWEAPON_FIXTURE_COUNT; ++index) {
        SuperweaponModuleWorld world;
        Object* object = world.place(index);
        for (int frame = 0; frame < 6; ++frame)
            world.harness.runFrame();
        seeds.push_back(moduleSeed(SuperweaponModuleWorld::module(*object, index), index));
    }
    return seeds;
}

} // namespace Fuzz
