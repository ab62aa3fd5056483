#pragma once
// The world of the mine module load fuzzer and its seeds: an area healer and a regenerating land
// mine whose creator is gone, on the logic's own classes. An input's first byte chooses the object
// (its value modulo the type count); the rest is its module's save block.

#include "GameEngine/GameLogic/Object/Behavior/MinefieldBehavior.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Fuzz/Support/ModuleBlockLoad.h"
#include "Tests/Support/ModuleBench.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Fuzz {

inline constexpr std::array<const char*, 2> LOADED_MINE_MODULE_TYPES = {"Healer", "Mine"};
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
            "  End\nEnd\n");
    }
    // The object of that index, with a damaged walker beside it; the mine has been set off once by
    // it and is scooting.
    Object* place(std::size_t index)
    {
        Object* object = harness.place(LOADED_MINE_MODULE_TYPES[index], 1, {});
        Object* walker = harness.place("Walker", index == 0 ? 1 : 2, {5.0f, 0.0f, 0.0f});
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
