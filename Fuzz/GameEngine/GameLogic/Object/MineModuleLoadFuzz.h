#pragma once
// The world of the mine module load fuzzer and its seeds, on the logic's own classes: an area
// healer, a regenerating land mine whose creator is gone, an upgradable minefield layer, a poisoned
// trooper, a propaganda tower, a tech building, a reacting hull, a death-weapon bomb, a neutron
// bomb and a bunker buster, each beside a walker. An input's first byte chooses the object (its
// value modulo the type count); the rest is its module's save block.

#include "Fuzz/Support/ModuleBlockLoad.h"
#include "GameEngine/GameLogic/Object/Behavior/GenerateMinefieldBehavior.h"
#include "GameEngine/GameLogic/Object/Behavior/MinefieldBehavior.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ModuleBench.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Fuzz {

inline constexpr std::array<const char*, 10> LOADED_MINE_MODULE_TYPES = {
    "Healer", "Mine", "Layer", "Trooper", "Tower", "Derrick", "Hull", "Bomb", "Neutron", "Buster"};
inline constexpr const char* MINE_MODULE_TAG = "ModuleTag_Module";

struct MineModuleWorld {
    MineModuleWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.players.setRelation(1, 2, ENEMIES);
        harness.players.setRelation(2, 1, ENEMIES);
        harness.loadDefinitions(
            "Weapon MineBlast\n  PrimaryDamage = 10\n  PrimaryDamageRadius = 20\n  DamageType = EXPLOSION\nEnd\n"
            "Object Walker\n  KindOf = INFANTRY\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 60\n  End\nEnd\n"
            "Object Healer\n  KindOf = STRUCTURE\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 50\n  End\n"
            "  Behavior = AutoHealBehavior ModuleTag_Module\n    StartsActive = Yes\n    HealingAmount = 5\n"
            "    HealingDelay = 100\n    Radius = 50\n  End\nEnd\n"
            "Object Mine\n  KindOf = MINE\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 300\n    InitialHealth = 300\n  End\n"
            "  Behavior = MinefieldBehavior ModuleTag_Module\n    DetonationWeapon = MineBlast\n    NumVirtualMines = 3\n"
            "    Regenerates = Yes\n    DegenPercentPerSecondAfterCreatorDies = 5%\n    ScootFromStartingPointTime = 300\n"
            "  End\nEnd\n"
            // The layer's mines are wide, so its ring holds a dozen of them rather than a hundred.
            "Object FieldMine\n  KindOf = MINE\n  Geometry = CYLINDER\n  GeometryMajorRadius = 8\n  GeometryHeight = 2\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 300\n    InitialHealth = 300\n  End\n"
            "  Behavior = MinefieldBehavior ModuleTag_Module\n    DetonationWeapon = MineBlast\n    NumVirtualMines = 3\n"
            "    Regenerates = Yes\n  End\nEnd\n"
            "Object Layer\n  Geometry = CYLINDER\n  GeometryMajorRadius = 10\n  GeometryHeight = 5\n"
            "  Behavior = GenerateMinefieldBehavior ModuleTag_Module\n    MineName = FieldMine\n    UpgradedMineName = FieldMine\n"
            "    Upgradable = Yes\n    DistanceAroundObject = 20\n  End\nEnd\n"
            "Object Trooper\n  KindOf = INFANTRY\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "  Behavior = PoisonedBehavior ModuleTag_Module\n    PoisonDamageInterval = 100\n    PoisonDuration = 1000\n"
            "  End\nEnd\n"
            "Object Tower\n  KindOf = STRUCTURE\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "  Behavior = PropagandaTowerBehavior ModuleTag_Module\n    Radius = 50\n    DelayBetweenUpdates = 100\n"
            "  End\nEnd\n"
            "Object Derrick\n  KindOf = STRUCTURE\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "  Behavior = TechBuildingBehavior ModuleTag_Module\n  End\nEnd\n"
            "Object Hull\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "  Behavior = FireWeaponWhenDamagedBehavior ModuleTag_Module\n    StartsActive = Yes\n"
            "    ReactionWeaponPristine = MineBlast\n    ContinuousWeaponDamaged = MineBlast\n  End\nEnd\n"
            "Object Bomb\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "  Behavior = FireWeaponWhenDeadBehavior ModuleTag_Module\n    StartsActive = Yes\n"
            "    DeathWeapon = MineBlast\n  End\nEnd\n"
            "Object Neutron\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "  Behavior = NeutronBlastBehavior ModuleTag_Module\n  End\nEnd\n"
            "Object Buster\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 100\n    InitialHealth = 100\n  End\n"
            "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n"
            "  Behavior = BunkerBusterBehavior ModuleTag_Module\n    ShockwaveWeaponTemplate = MineBlast\n  End\nEnd\n");
    }
    // The object of that index, with a damaged walker beside it, after a poison hit; the layer has
    // laid its field, the mine has been set off once by the walker and is scooting.
    Object* place(std::size_t index)
    {
        Object* object = harness.place(LOADED_MINE_MODULE_TYPES[index], 1, {});
        Object* walker = harness.place("Walker", index == 0 ? 1 : 2, {5.0f, 0.0f, 0.0f});
        // The poison and the reactions get a hit, the layer its field.
        DamageInfo hit;
        hit.in.damageType = DAMAGE_POISON;
        hit.in.amount = 10.0f;
        object->attemptDamage(hit);
        if (auto* layer = Tests::DamageTestHarness::module<GenerateMinefieldBehavior>(object))
            layer->upgradeImplementation();
        if (auto* mine = Tests::DamageTestHarness::module<MinefieldBehavior>(object)) {
            mine->onCollide(walker, walker->getPosition(), nullptr);
            Coord3D start = *object->getPosition();
            start.x += 20.0f;
            mine->setScootParameters(start, *object->getPosition());
        }
        return object;
    }
    static BehaviorModule& module(Object& object) { return *Tests::findModuleByTag(object, MINE_MODULE_TAG); }

    Tests::DamageTestHarness harness;
};

// One seed per object: its selector byte, then its module's save after a few frames.
inline std::vector<std::vector<uint8_t>> mineModuleSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    for (std::size_t index = 0; index < LOADED_MINE_MODULE_TYPES.size(); ++index) {
        MineModuleWorld world;
        Object* object = world.place(index);
        for (int frame = 0; frame < 4; ++frame)
            world.harness.runFrame();
        Tests::SnapshotXfer<Tests::RecordingXfer> out;
        MineModuleWorld::module(*object).xfer(out);
        std::vector<uint8_t> seed{static_cast<uint8_t>(index)};
        seed.insert(seed.end(), out.bytes().begin(), out.bytes().end());
        seeds.push_back(seed);
    }
    return seeds;
}

} // namespace Fuzz
