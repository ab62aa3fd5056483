#pragma once
// The world of the body save fuzzer and its seeds: a unit of each saved body kind (active,
// structure, undead) on the logic's own body classes. An input's first byte chooses the kind (its
// value modulo the kind count); the rest is the body's save block.

#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ModuleBench.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Fuzz {

inline constexpr std::array<const char*, 3> SAVED_BODY_KINDS = {"ActiveBody", "StructureBody", "UndeadBody"};

struct BodyWorld {
    BodyWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        std::string text = "Armor Half\n  Armor = Default 50%\n  Armor = HEALING 200%\nEnd\n";
        for (const char* kind : SAVED_BODY_KINDS)
            text += std::string("Object ") + kind +
                    "Unit\n  KindOf = VEHICLE\n"
                    "  ArmorSet\n    Conditions = None\n    Armor = Half\n  End\n"
                    "  Body = " +
                    kind +
                    " ModuleTag_Body\n    MaxHealth = 200\n    InitialHealth = 200\n"
                    "    SubdualDamageCap = 300\n  End\nEnd\n";
        harness.loadDefinitions(text);
    }
    Object* place(std::size_t kind)
    {
        return harness.place((std::string(SAVED_BODY_KINDS[kind]) + "Unit").c_str(), 0, {});
    }
    static BehaviorModule& body(Object& unit) { return *Tests::findModuleByTag(unit, "ModuleTag_Body"); }

    Tests::DamageTestHarness harness;
};

// One seed per kind: its selector byte, then the save of a damaged, partly subdued body.
inline std::vector<std::vector<uint8_t>> bodySaveSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    BodyWorld world;
    for (std::size_t kind = 0; kind < SAVED_BODY_KINDS.size(); ++kind) {
        Object* unit = world.place(kind);
        DamageInfo damage;
        damage.in.damageType = DAMAGE_EXPLOSION;
        damage.in.amount = 150.0f;
        unit->attemptDamage(damage);
        DamageInfo subdual;
        subdual.in.damageType = DAMAGE_SUBDUAL_UNRESISTABLE;
        subdual.in.amount = 40.0f;
        unit->attemptDamage(subdual);
        unit->getBodyModule()->setArmorSetFlag(3);
        Tests::SnapshotXfer<Tests::RecordingXfer> out;
        BodyWorld::body(*unit).xfer(out);
        std::vector<uint8_t> seed{static_cast<uint8_t>(kind)};
        seed.insert(seed.end(), out.bytes().begin(), out.bytes().end());
        seeds.push_back(seed);
    }
    return seeds;
}

} // namespace Fuzz
