#pragma once
// The world of the physics module load fuzzer and its seeds: a tumbling crate with the logic's own
// physics module on a flat map. An input is the module's save block.

#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "Tests/Support/MemoryXfer.h"
#include "Tests/Support/ModuleBench.h"

#include <cstdint>
#include <vector>

namespace Fuzz {

struct PhysicsModuleWorld {
    PhysicsModuleWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.loadDefinitions("Object Crate\n  KindOf = VEHICLE\n  CrusherLevel = 1\n"
                                "  Geometry = CYLINDER\n  GeometryMajorRadius = 3\n"
                                "  Body = DamageBody ModuleTag_Body\n    MaxHealth = 100\n  End\n"
                                "  Behavior = PhysicsBehavior ModuleTag_Physics\n    Mass = 2\n"
                                "    AllowBouncing = Yes\n  End\nEnd\n");
    }
    Object* place(const Coord3D& offset = {}) { return harness.place("Crate", 1, offset); }
    static PhysicsBehavior& module(Object& crate) { return *dynamic_cast<PhysicsBehavior*>(crate.getPhysics()); }

    Tests::DamageTestHarness harness;
};

// Seeds: the block of a crate thrown up and spinning, saved in flight, and of one at rest.
inline std::vector<std::vector<uint8_t>> physicsModuleSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    PhysicsModuleWorld world;
    Object* thrown = world.place({0, 0, 10});
    Object* resting = world.place({20, 0, 0});
    PhysicsBehavior& physics = PhysicsModuleWorld::module(*thrown);
    physics.applyForce({3.0f, -2.0f, 40.0f});
    physics.setFirstAngularRate(0.05f);
    for (int frame = 0; frame < 5; ++frame)
        world.harness.runFrame();
    for (Object* crate : {thrown, resting}) {
        Tests::SnapshotXfer<Tests::RecordingXfer> out;
        PhysicsModuleWorld::module(*crate).xfer(out);
        seeds.push_back(out.bytes());
    }
    return seeds;
}

} // namespace Fuzz
