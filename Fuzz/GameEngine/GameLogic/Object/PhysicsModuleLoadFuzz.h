#pragma once
// The world of the physics module load fuzzer and its seeds: a crate with the logic's own physics,
// topple and slow-death modules. An input's first byte chooses the module (modulo 7: physics,
// topple, slow death, helicopter, neutron missile, battle bus, jet); the rest is that module's save
// block.

#include "GameEngine/GameLogic/Object/Behavior/SlowDeathKinds.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Object/Update/ToppleUpdate.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ModuleBench.h"

#include <cstdint>
#include <vector>

namespace Fuzz {

struct PhysicsModuleWorld {
    PhysicsModuleWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions(
            "Object Crate\n  KindOf = VEHICLE\n  CrusherLevel = 2\n"
            "  Geometry = CYLINDER\n  GeometryMajorRadius = 3\n"
            "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 100\n  End\n"
            "  Behavior = PhysicsBehavior ModuleTag_Physics\n    Mass = 2\n"
            "    AllowBouncing = Yes\n  End\n"
            "  Behavior = ToppleUpdate ModuleTag_Topple\n    StumpName = Crate\n"
            "    KillStumpWhenToppled = Yes\n    ReorientToppledRubble = Yes\n  End\n"
            "  Behavior = SlowDeathBehavior ModuleTag_Death\n    SinkRate = 3\n    SinkDelay = 100\n"
            "    DestructionDelay = 2000\n    FlingForce = 5\n    FlingPitch = 45\n  End\n"
            "  Behavior = HelicopterSlowDeathBehavior ModuleTag_Heli\n    DestructionDelay = 9000\n"
            "    MinBladeFlyOffDelay = 50\n    MaxBladeFlyOffDelay = 100\n    MinSelfSpin = 20\n"
            "    MaxSelfSpin = 80\n    SelfSpinUpdateDelay = 50\n    SelfSpinUpdateAmount = 100\n"
            "    SpiralOrbitForwardSpeed = 20\n    SpiralOrbitTurnRate = 60\n"
            "    FinalRubbleObject = Crate\n  End\n"
            "  Behavior = NeutronMissileSlowDeathBehavior ModuleTag_Neutron\n    DestructionDelay = 9000\n"
            "    Blast1Enabled = Yes\n    Blast1Delay = 30\n    Blast1OuterRadius = 20\n"
            "    Blast1MaxDamage = 5\n    Blast1ToppleSpeed = 0.2\n  End\n"
            "  Behavior = BattleBusSlowDeathBehavior ModuleTag_Bus\n    ThrowForce = 4\n"
            "    EmptyHulkDestructionDelay = 100\n  End\n"
            "  Behavior = JetSlowDeathBehavior ModuleTag_Jet\n    DestructionDelay = 9000\n"
            "    RollRate = 0.05\n    RollRateDelta = 120%\n  End\nEnd\n");
    }
    static constexpr uint8_t MODULE_CHOICES = 7;
    static constexpr const char* SLOW_DEATH_TAGS[] = {"ModuleTag_Death", "ModuleTag_Heli", "ModuleTag_Neutron",
                                                      "ModuleTag_Bus", "ModuleTag_Jet"};
    Object* place(const Coord3D& offset = {}) { return harness.place("Crate", 1, offset); }
    static PhysicsBehavior& module(Object& crate) { return *dynamic_cast<PhysicsBehavior*>(crate.getPhysics()); }
    static ToppleUpdate& topple(Object& crate) { return *Tests::DamageTestHarness::module<ToppleUpdate>(&crate); }
    static BehaviorModule& chosen(Object& crate, uint8_t selector)
    {
        const uint8_t choice = selector % MODULE_CHOICES;
        if (choice == 0)
            return module(crate);
        if (choice == 1)
            return topple(crate);
        return *Tests::findModuleByTag(crate, SLOW_DEATH_TAGS[choice - 2]);
    }

    Tests::DamageTestHarness harness;
};

// Seeds: the physics block of a crate thrown up and spinning, saved in flight, and of one at rest;
// the topple block of a crate falling over and of an upright one; each slow-death block of a crate
// whose slow deaths all began and of one still alive.
inline std::vector<std::vector<uint8_t>> physicsModuleSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    PhysicsModuleWorld world;
    Object* thrown = world.place({0, 0, 10});
    Object* resting = world.place({20, 0, 0});
    PhysicsBehavior& physics = PhysicsModuleWorld::module(*thrown);
    physics.applyForce({3.0f, -2.0f, 40.0f});
    physics.setFirstAngularRate(0.05f);
    thrown->topple({1.0f, 1.0f, 0.0f}, 0.5f, 0);
    DamageInfo death;
    death.in.damageType = DAMAGE_EXPLOSION;
    for (const char* tag : PhysicsModuleWorld::SLOW_DEATH_TAGS)
        Tests::findModuleByTag(*thrown, tag)->getSlowDeath()->beginSlowDeath(&death);
    for (int frame = 0; frame < 5; ++frame)
        world.harness.runFrame();
    for (uint8_t selector = 0; selector < PhysicsModuleWorld::MODULE_CHOICES; ++selector)
        for (Object* crate : {thrown, resting}) {
            Tests::SnapshotXfer<Tests::RecordingXfer> out;
            PhysicsModuleWorld::chosen(*crate, selector).xfer(out);
            std::vector<uint8_t> seed{selector};
            seed.insert(seed.end(), out.bytes().begin(), out.bytes().end());
            seeds.push_back(seed);
        }
    return seeds;
}

} // namespace Fuzz
