#pragma once
// The world of the rail and missile load fuzzer and its seeds: the guided missile, the railroad
// locomotive and the railed transport of the save test's fixtures, on a world whose track and path
// waypoints are laid once. An input's first byte chooses the fixture (its value modulo the table's
// size); the rest is that module's save block.

#include "Fuzz/Support/ModuleBlockLoad.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/RailAndMissileFixtures.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace Fuzz {

struct RailAndMissileFixture {
    const char* name; // of its seed
    const char* type;
    const char* tag;
    void (*prepare)(Tests::DamageTestHarness& harness, Object& object);
    uint32_t framesBeforeSeed;
};

inline const RailAndMissileFixture RAIL_AND_MISSILE_FIXTURES[] = {
    {"Missile", "RailMissile", "ModuleTag_AI", &Tests::prepareRailMissile, 6},
    {"Locomotive", "RailLocomotive", "ModuleTag_Rail", &Tests::prepareRailLocomotive, 40},
    {"RailedTransport", "RailShuttle", "ModuleTag_AI", &Tests::prepareRailShuttle, 3},
};
inline constexpr std::size_t RAIL_AND_MISSILE_FIXTURE_COUNT = std::size(RAIL_AND_MISSILE_FIXTURES);

struct RailAndMissileWorld {
    RailAndMissileWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(Tests::RAIL_AND_MISSILE_DEFINITIONS);
        Tests::layRailWaypoints(harness);
    }
    Object* place(std::size_t index)
    {
        const RailAndMissileFixture& fixture = RAIL_AND_MISSILE_FIXTURES[index];
        Object* object = harness.place(fixture.type, 0, {});
        fixture.prepare(harness, *object);
        return object;
    }
    static BehaviorModule& module(Object& object, std::size_t index)
    {
        return *Tests::findModuleByTag(object, RAIL_AND_MISSILE_FIXTURES[index].tag);
    }
    Tests::DamageTestHarness harness;
};

// One seed per fixture: its selector byte, then the module's save after the fixture's frames.
inline std::vector<std::vector<uint8_t>> railAndMissileSeeds()
{
    return fixtureSeeds<RailAndMissileWorld>(RAIL_AND_MISSILE_FIXTURES);
}

} // namespace Fuzz
