#pragma once
// The world of the physics module load fuzzer and its seeds: a crate with the logic's own physics
// and topple modules. An input's first byte chooses the module (even: physics, odd: topple); the
// rest is that module's save block.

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
        harness.loadDefinitions("Object Crate\n  KindOf = VEHICLE\n  CrusherLevel = 2\n"
                                "  Geometry = CYLINDER\n  GeometryMajorRadius = 3\n"
                                "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 100\n  End\n"
                                "  Behavior = PhysicsBehavior ModuleTag_Physics\n    Mass = 2\n"
                                "    AllowBouncing = Yes\n  End\n"
                                "  Behavior = ToppleUpdate ModuleTag_Topple\n    StumpName = Crate\n"
                                "    KillStumpWhenToppled = Yes\n    ReorientToppledRubble = Yes\n  End\nEnd\n");
    }
    Object* place(const Coord3D& offset = {}) { return harness.place("Crate", 1, offset); }
    static PhysicsBehavior& module(Object& crate) { return *dynamic_cast<PhysicsBehavior*>(crate.getPhysics()); }
    static ToppleUpdate& topple(Object& crate) { return *Tests::DamageTestHarness::module<ToppleUpdate>(&crate); }
    static BehaviorModule& chosen(Object& crate, uint8_t selector)
    {
        return selector % 2 == 0 ? static_cast<BehaviorModule&>(module(crate)) : topple(crate);
    }

    Tests::DamageTestHarness harness;
};

// Seeds: the physics block of a crate thrown up and spinning, saved in flight, and of one at rest;
// the topple block of a crate falling over and of an upright one.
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
    for (int frame = 0; frame < 5; ++frame)
        world.harness.runFrame();
    for (uint8_t selector : {0, 1})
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
