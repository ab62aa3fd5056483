// The wake-up heap against waking every module every frame: 5,000 objects whose scripted module
// sleeps 1 to 30 frames (a logic-random draw per run). A sleeping module costs nothing: a frame of
// the heap runs about 1/15 of the modules, each with an O(log n) reschedule.
#include "Tests/Support/LogicFixtures.h"
#include "Tests/Support/LogicTestHarness.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int OBJECT_COUNT = 5000;

const char* const SLEEPER_TYPE = "Object Sleeper\n"
                                 "  KindOf = SHRUBBERY\n"
                                 "  Body = InactiveBody ModuleTag_Body\n  End\n"
                                 "  Behavior = ScriptedUpdate ModuleTag_Sleep\n    RandomSleepMax = 30\n  End\n"
                                 "End\n";

void fillHarness(Tests::LogicTestHarness& harness)
{
    harness.load(SLEEPER_TYPE);
    for (int i = 0; i < OBJECT_COUNT; ++i)
        harness.create("Sleeper");
}

void BM_WakeUpHeapFrame(benchmark::State& state)
{
    Tests::LogicTestHarness harness;
    fillHarness(harness);
    for (auto _ : state) {
        harness.runFrame();
        Tests::LogicTestHarness::trace().clear();
    }
}
BENCHMARK(BM_WakeUpHeapFrame);

// Baseline: every module's update every frame, in object order.
void BM_EveryModuleEveryFrame(benchmark::State& state)
{
    Tests::LogicTestHarness harness;
    fillHarness(harness);
    std::vector<UpdateModule*> modules;
    for (Object* object = harness.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
        for (BehaviorModule* module : object->getModules())
            if (auto* update = dynamic_cast<Tests::ScriptedUpdate*>(module))
                modules.push_back(update);
    for (auto _ : state) {
        for (UpdateModule* module : modules)
            benchmark::DoNotOptimize(module->update());
        harness.logic.setFrame(harness.logic.getFrame() + 1);
        Tests::LogicTestHarness::trace().clear();
    }
}
BENCHMARK(BM_EveryModuleEveryFrame);

} // namespace
