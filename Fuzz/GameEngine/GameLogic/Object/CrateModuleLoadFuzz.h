#pragma once
// The world of the crate module load fuzzer and its seeds: the crate kinds and the unit actions built
// on them, each on its own fixture (a money crate, a salvage crate, a hijacker riding an enemy tank,
// a saboteur sent to a supply centre, a terrorist sent to a truck, ...) among enemies, on the logic's
// own classes. An input's first byte chooses the fixture (its value modulo the fixture count); the
// rest is that fixture's module's save block. A fixture is one row of LOADED_CRATE_MODULES; its
// `prepare` (may be null) puts the module in the state its seed is saved in.

#include "Fuzz/Support/ModuleBlockLoad.h"
#include "GameEngine/GameLogic/Object/Collide/CrateCollide.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "Tests/Support/ModuleBench.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Fuzz {

class CrateModuleWorld;

struct LoadedCrateModule {
    const char* type;
    const char* tag;
    void (*prepare)(CrateModuleWorld& world, Object& object);
};

// The unit of the fixture sent to an enemy object of `targetType` that it touches once.
void sendToTarget(CrateModuleWorld& world, Object& unit, const char* targetType);
inline void sendToTank(CrateModuleWorld& world, Object& unit)
{
    sendToTarget(world, unit, "Tank");
}
inline void sendToTruck(CrateModuleWorld& world, Object& unit)
{
    sendToTarget(world, unit, "Truck");
}
inline void sendToDepot(CrateModuleWorld& world, Object& unit)
{
    sendToTarget(world, unit, "Depot");
}

inline constexpr std::array<LoadedCrateModule, 8> LOADED_CRATE_MODULES = {{
    {"MoneyCrate", "ModuleTag_Crate", nullptr},
    {"SalvageCrate", "ModuleTag_Crate", nullptr},
    {"UnitCrate", "ModuleTag_Crate", nullptr},
    {"VeterancyCrate", "ModuleTag_Crate", nullptr},
    {"Hijacker", "ModuleTag_Hijacker", &sendToTank},
    {"Hijacker", "ModuleTag_Hijack", nullptr},
    {"Terrorist", "ModuleTag_CarBomb", &sendToTruck},
    {"Saboteur", "ModuleTag_Sabotage", &sendToDepot},
}};

class CrateModuleWorld {
public:
    CrateModuleWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.players.setRelation(1, 2, ENEMIES);
        harness.players.setRelation(2, 1, ENEMIES);
        harness.players.player(2).money = 300;
        const std::string body =
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n";
        const std::string ai = "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n";
        harness.loadDefinitions(
            "Weapon Boom\nEnd\n"
            "Object Walker\n  KindOf = INFANTRY\n  IsTrainable = Yes\n  ExperienceRequired = 0 10 20 30\n" +
            body + ai +
            "End\n"
            "Object MoneyCrate\n  KindOf = CRATE\n  Behavior = MoneyCrateCollide ModuleTag_Crate\n"
            "    MoneyProvided = 100\n  End\nEnd\n"
            "Object SalvageCrate\n  KindOf = CRATE\n  Behavior = SalvageCrateCollide ModuleTag_Crate\n  End\nEnd\n"
            "Object UnitCrate\n  KindOf = CRATE\n  Behavior = UnitCrateCollide ModuleTag_Crate\n    UnitCount = 2\n"
            "    UnitName = Walker\n  End\nEnd\n"
            "Object VeterancyCrate\n  KindOf = CRATE\n  Behavior = VeterancyCrateCollide ModuleTag_Crate\n"
            "    EffectRange = 40\n  End\nEnd\n"
            "Object Chute\n  KindOf = PARACHUTE\n  Behavior = ParachuteContain ModuleTag_Contain\n  End\nEnd\n"
            "Object Tank\n  KindOf = VEHICLE\n" +
            body + ai +
            "  Behavior = EjectPilotDie ModuleTag_Eject\n  End\nEnd\n"
            "Object Truck\n  KindOf = VEHICLE\n" +
            body + ai +
            "  WeaponSet\n    Conditions = CARBOMB\n    Weapon = PRIMARY Boom\n  End\nEnd\n"
            "Object Depot\n  KindOf = STRUCTURE FS_SUPPLY_CENTER\n" +
            body +
            "End\n"
            "Object Hijacker\n  KindOf = INFANTRY\n" +
            body + ai +
            "  Behavior = ConvertToHijackedVehicleCrateCollide ModuleTag_Hijack\n  End\n"
            "  Behavior = HijackerUpdate ModuleTag_Hijacker\n    ParachuteName = Chute\n  End\nEnd\n"
            "Object Terrorist\n  KindOf = INFANTRY\n" +
            body + ai +
            "  Behavior = ConvertToCarBombCrateCollide ModuleTag_CarBomb\n  End\nEnd\n"
            "Object Saboteur\n  KindOf = INFANTRY\n" +
            body + ai +
            "  Behavior = SabotageSupplyCenterCrateCollide ModuleTag_Sabotage\n    BuildingPickup = Yes\n"
            "    StealCashAmount = 50\n  End\nEnd\n");
    }
    // The fixture's object of player 1 with walkers of both sides around it.
    Object* place(std::size_t index)
    {
        Object* object = harness.place(LOADED_CRATE_MODULES[index].type, 1, {});
        harness.place("Walker", 1, {20.0f, 0.0f, 0.0f});
        harness.place("Walker", 2, {-20.0f, 0.0f, 0.0f});
        if (LOADED_CRATE_MODULES[index].prepare != nullptr)
            LOADED_CRATE_MODULES[index].prepare(*this, *object);
        return object;
    }
    static BehaviorModule& module(Object& object, std::size_t index)
    {
        return *Tests::findModuleByTag(object, LOADED_CRATE_MODULES[index].tag);
    }

    Tests::DamageTestHarness harness;
};

inline void sendToTarget(CrateModuleWorld& world, Object& unit, const char* targetType)
{
    Object* target = world.harness.place(targetType, 2, {10.0f, 0.0f, 0.0f});
    Tests::DamageTestHarness::module<AIUpdate>(&unit)->forceGoalObject(target);
    Tests::DamageTestHarness::module<CrateCollide>(&unit)->onCollide(target, nullptr, nullptr);
}

// One seed per fixture: its selector byte, then its module's save as the fixture left it (a unit
// used up by its action is saved before its removal).
inline std::vector<std::vector<uint8_t>> crateModuleSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    for (std::size_t index = 0; index < LOADED_CRATE_MODULES.size(); ++index) {
        CrateModuleWorld world;
        Object* object = world.place(index);
        seeds.push_back(moduleSeed(CrateModuleWorld::module(*object, index), index));
    }
    return seeds;
}

} // namespace Fuzz
