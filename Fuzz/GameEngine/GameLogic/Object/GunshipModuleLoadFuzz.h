#pragma once
// The world of the gunship module load fuzzer and its seeds: a gunship pad and a gunship with its
// gattling over an enemy on a 1000 x 1000 map, on the logic's own classes (the gunship's and the
// gattling's AI record their orders). An input's first byte chooses the module (its value modulo the
// module count: the gunship's update, the pad's deployment update); the rest is that module's save
// block.

#include "Fuzz/Support/ModuleBlockLoad.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/GameLogic/Object/GenericObjectCreationNugget.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Update/GunshipUpdate.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/ObjectCreationFakes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Fuzz {

struct LoadedGunshipModule {
    const char* type;
    const char* tag;
};
inline constexpr std::array<LoadedGunshipModule, 2> LOADED_GUNSHIP_MODULES = {
    LoadedGunshipModule{"Gunship", "ModuleTag_Gunship"}, LoadedGunshipModule{"GunshipPad", "ModuleTag_Deploy"}};

struct GunshipModuleWorld {
    static constexpr Coord3D TARGET{500.0f, 500.0f, 0.0f};

    GunshipModuleWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        if (!theMemoryPoolRegistry().hasPoolSizeRow("CommandRecordingAI"))
            theMemoryPoolRegistry().addPoolSizeRow("CommandRecordingAI", 256, 256);
        Tests::registerCreationFake<Tests::CommandRecordingAI>(harness.modules, MODULE_IFACE_UPDATE);
        harness.loadDefinitions(
            "SpecialPower PowerGunship\n  ReloadTime = 1000\nEnd\n"
            "Weapon Cannon\n  PrimaryDamage = 20\n  PrimaryDamageRadius = 10\n  AttackRange = 1000\nEnd\n"
            "Object Gattling\n  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Cannon\n  End\n"
            "  Behavior = TestCommandAI ModuleTag_AI\n  End\nEnd\n"
            "Object Gunship\n  KindOf = AIRCRAFT\n  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Cannon\n  End\n"
            "  Behavior = SpecialAbility ModuleTag_Power\n    SpecialPowerTemplate = PowerGunship\n"
            "    UpdateModuleStartsAttack = Yes\n  End\n"
            "  Behavior = SpectreGunshipUpdate ModuleTag_Gunship\n    SpecialPowerTemplate = PowerGunship\n"
            "    GattlingTemplateName = Gattling\n    OrbitTime = 2000\n    HowitzerFiringRate = 100\n"
            "    HowitzerWeaponTemplate = Cannon\n"
            "    AttackAreaDecal\n      Texture = Ring\n    End\n  End\n"
            "  Behavior = TestCommandAI ModuleTag_AI\n  End\n"
            "  Behavior = OpenContain ModuleTag_Contain\n  End\nEnd\n"
            "Object Tank\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1000\n    InitialHealth = 1000\n  End\nEnd\n"
            "Object GunshipPad\n  KindOf = STRUCTURE\n"
            "  Behavior = SpecialAbility ModuleTag_Power\n    SpecialPowerTemplate = PowerGunship\n"
            "    UpdateModuleStartsAttack = Yes\n  End\n"
            "  Behavior = SpectreGunshipDeploymentUpdate ModuleTag_Deploy\n    SpecialPowerTemplate = PowerGunship\n"
            "    GunshipTemplateName = Gunship\n    CreateLocation = CREATE_AT_EDGE_NEAR_TARGET\n  End\nEnd\n");
        harness.terrain.extent = Region3D{{0.0f, 0.0f, 0.0f}, {1000.0f, 1000.0f, 100.0f}};
        harness.players.setRelation(1, 2, ENEMIES);
        harness.players.setRelation(2, 1, ENEMIES);
    }
    Object* place(std::size_t index, const Coord3D& at)
    {
        Object* object = harness.create(LOADED_GUNSHIP_MODULES[index].type, &harness.players.player(1).team);
        object->setPosition(at);
        return object;
    }
    static BehaviorModule& module(Object& object, std::size_t index)
    {
        return *Tests::findModuleByTag(object, LOADED_GUNSHIP_MODULES[index].tag);
    }

    SpecialPowerStore powers;
    ScienceStore sciences;
    Tests::DamageTestHarness harness;
};

// One seed per module: its selector byte, then its save while the gunship circles over an enemy with
// its gattling firing and once the pad has sent its gunship.
inline std::vector<std::vector<uint8_t>> gunshipModuleSeeds()
{
    GunshipModuleWorld world;
    Object* tank = world.harness.create("Tank", &world.harness.players.player(2).team);
    tank->setPosition({340.0f, 500.0f, 0.0f});
    world.harness.partition.records.at(tank)->shroudedStatus[1] = 1;
    Object* gunship = world.place(0, {740.0f, 500.0f, 0.0f});
    Object* pad = world.place(1, {200.0f, 300.0f, 0.0f});
    world.harness.runFrame();
    for (Object* object : {gunship, pad})
        object->findSpecialPowerModule(TheSpecialPowerStore->findTemplate("PowerGunship"))
            ->doSpecialPowerAtLocation(&GunshipModuleWorld::TARGET, -100.0f, 0);
    const Coord3D reticle{340.0f, 500.0f, 0.0f};
    GunshipModuleWorld::module(*gunship, 0).getSpecialPowerUpdate()->setSpecialPowerOverridableDestination(&reticle);
    for (int frame = 0; frame < 12; ++frame)
        world.harness.runCombatFrame();
    std::vector<std::vector<uint8_t>> seeds;
    seeds.push_back(moduleSeed(GunshipModuleWorld::module(*gunship, 0), 0));
    seeds.push_back(moduleSeed(GunshipModuleWorld::module(*pad, 1), 1));
    return seeds;
}

} // namespace Fuzz
