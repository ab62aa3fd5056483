// The module bench on a built kind: a unit's AI saved mid-way continues identically.
#include "Tests/Support/ModuleBench.h"

#include <gtest/gtest.h>

namespace {

TEST(ModuleBenchTest, AnAIModuleReloadedMidWayContinuesIdentically)
{
    Tests::ModuleBenchCase bench;
    bench.definitions = "Object Rover\n"
                        "  KindOf = VEHICLE SELECTABLE\n"
                        "  Behavior = AIUpdateInterface ModuleTag_AI\n  End\n"
                        "End\n";
    bench.typeName = "Rover";
    bench.moduleTag = "ModuleTag_AI";
    bench.setup = [](Tests::DamageTestHarness&, Object& rover) { rover.setPosition(Coord3D{50.0f, 50.0f, 0.0f}); };
    Tests::checkSaveRoundTrip(bench);
}

} // namespace
