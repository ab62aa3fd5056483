#pragma once
// The world of the damage-module load fuzzer and its seeds: one burning depot with a module of each
// save layout of the damage-state, fire, geometry and vision families (the damage-state effects,
// the bone effects with their damage module, flammability and fire spread, the plain and the
// firestorm geometry, the shroud range) on the logic's own classes, beside a flammable neighbour.
// An input's first byte chooses the module (its value modulo the module count); the rest is that
// module's save block.

#include "Fuzz/Support/ModuleBlockLoad.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/FlammableUpdate.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ModuleBench.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Fuzz {

inline constexpr std::array<const char*, 8> LOADED_DAMAGE_MODULE_TAGS = {
    "ModuleTag_DamageFX", "ModuleTag_BoneFX",   "ModuleTag_BoneFXDamage", "ModuleTag_Flammable",
    "ModuleTag_Spread",   "ModuleTag_Geometry", "ModuleTag_Firestorm",    "ModuleTag_Vision"};

struct DamageModuleWorld {
    DamageModuleWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(
            "Object Depot\n  KindOf = STRUCTURE\n  ShroudClearingRange = 200\n"
            "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 400\n    InitialHealth = 400\n  End\n"
            "  Behavior = TransitionDamageFX ModuleTag_DamageFX\n"
            "    DamagedFXList1 = loc X:1 Y:0 Z:0 fxlist FX_A\n"
            "    ReallyDamagedParticleSystem1 = bone Fire randombone Yes psys Smoke\n  End\n"
            "  Behavior = BoneFXUpdate ModuleTag_BoneFX\n"
            "    PristineFXList1 = bone:Fire01 onlyonce:no 100 300 fxlist:FX_A\n"
            "    DamagedOCL1 = bone:Fire01 onlyonce:yes 0 0 ocl:None\n"
            "    DamagedParticleSystem2 = bone:Fire02 onlyonce:no 100 200 psys:Smoke\n  End\n"
            "  Behavior = BoneFXDamage ModuleTag_BoneFXDamage\n  End\n"
            "  Behavior = FlammableUpdate ModuleTag_Flammable\n    BurnedDelay = 300\n    AflameDuration = 600\n"
            "    AflameDamageDelay = 100\n    AflameDamageAmount = 3\n  End\n"
            "  Behavior = FireSpreadUpdate ModuleTag_Spread\n    MinSpreadDelay = 100\n    MaxSpreadDelay = 200\n"
            "    SpreadTryRange = 40\n  End\n"
            "  Behavior = DynamicGeometryInfoUpdate ModuleTag_Geometry\n    InitialMajorRadius = 5\n"
            "    FinalMajorRadius = 20\n    TransitionTime = 300\n    ReverseAtTransitionTime = Yes\n  End\n"
            "  Behavior = FirestormDynamicGeometryInfoUpdate ModuleTag_Firestorm\n    InitialMajorRadius = 10\n"
            "    FinalMajorRadius = 30\n    TransitionTime = 200\n    ReverseAtTransitionTime = Yes\n"
            "    ParticleSystem1 = Flames\n    ScorchSize = 20\n    DamageAmount = 1\n  End\n"
            "  Behavior = DynamicShroudClearingRangeUpdate ModuleTag_Vision\n    ShrinkDelay = 500\n"
            "    ShrinkTime = 300\n    GrowDelay = 100\n    GrowTime = 200\n    GrowInterval = 100\n"
            "    ChangeInterval = 100\n    FinalVision = 30\n"
            "    GridDecalTemplate\n      Texture = Ring\n    End\n  End\n"
            "End\n");
    }
    Object* place() { return harness.place("Depot", 1, {}); }
    Object* neighbour() { return harness.place("Depot", 2, {20.0f, 0.0f, 0.0f}); }
    static BehaviorModule& module(Object& depot, std::size_t index)
    {
        return *Tests::findModuleByTag(depot, LOADED_DAMAGE_MODULE_TAGS[index]);
    }
    static void damage(Object& depot, float amount)
    {
        DamageInfo damage;
        damage.in.damageType = DAMAGE_FLAME;
        damage.in.deathType = DEATH_NORMAL;
        damage.in.amount = amount;
        depot.attemptDamage(damage);
    }

    Tests::NamedFXLists lists;
    Tests::DamageTestHarness harness;
};

// One seed per module: its selector byte, then its save after a fire, a worse damage state and a
// few frames.
inline std::vector<std::vector<uint8_t>> damageModuleSeeds()
{
    DamageModuleWorld world;
    Object* depot = world.place();
    world.neighbour();
    DamageModuleWorld::damage(*depot, 150.0f);
    for (int frame = 0; frame < 8; ++frame)
        world.harness.runFrame();
    return taggedModuleSeeds(*depot, LOADED_DAMAGE_MODULE_TAGS);
}

} // namespace Fuzz
