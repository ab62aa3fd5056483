#pragma once
// The world of the unit-kind AI load fuzzer and its seeds: the hacker, the deploy-style gun and the
// assault transport of the save test's fixtures, on a world set up once per process. An input's
// first byte chooses the fixture (its value modulo the table's size); the rest is that module's
// save block.

#include "Fuzz/Support/ModuleBlockLoad.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ModuleBench.h"
#include "Tests/Support/UnitKindAIFixtures.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace Fuzz {

struct UnitKindAIFixture {
    const char* name; // of its seed
    const char* type;
    void (*prepare)(Tests::DamageTestHarness& harness, Object& object);
    uint32_t framesBeforeSeed;
};

inline const UnitKindAIFixture UNIT_KIND_AI_FIXTURES[] = {
    {"Hacker", "UkHacker", &Tests::prepareUnitKindHacker, 20},
    {"DeployStyle", "UkGun", &Tests::prepareUnitKindGun, 15},
    {"AssaultTransport", "UkCarrier", &Tests::prepareUnitKindCarrier, 3},
};
inline constexpr std::size_t UNIT_KIND_AI_FIXTURE_COUNT = std::size(UNIT_KIND_AI_FIXTURES);

struct UnitKindAIWorld {
    UnitKindAIWorld()
    {
        Tests::useLogicModuleKinds(harness.modules);
        harness.load(Tests::UNIT_KIND_AI_DEFINITIONS);
    }
    Object* place(std::size_t index)
    {
        const UnitKindAIFixture& fixture = UNIT_KIND_AI_FIXTURES[index];
        Object* object = harness.place(fixture.type, 0, {});
        fixture.prepare(harness, *object);
        return object;
    }
    static BehaviorModule& module(Object& object, std::size_t)
    {
        return *Tests::findModuleByTag(object, "ModuleTag_AI");
    }
    Tests::DamageTestHarness harness;
};

// One seed per fixture: its selector byte, then the module's save after the fixture's frames.
inline std::vector<std::vector<uint8_t>> unitKindAISeeds()
{
    return fixtureSeeds<UnitKindAIWorld>(UNIT_KIND_AI_FIXTURES);
}

} // namespace Fuzz
