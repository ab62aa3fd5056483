// One commander decision step (its steps in the update's order, the planner's per-frame work left
// out) on worlds of 1,000 and 2,000 objects with every feature on, against the same step with every
// feature switched off (word 0xFFFF) in the same run. The step walks the object list about fifteen
// times. The goals: the full step at most 20 times the switched-off one, and at 2,000 objects below
// 2 ms, a logic frame's share. Both are printed; nothing here is a test.
#include "Benchmarks/GameEngine/GameLogic/AI/FrameTimes.h"
#include "Tests/GameEngine/GameLogic/AI/CommanderGrowthFixture.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int32_t STEPS = 40;
constexpr uint32_t STEP_FRAMES = 150;
constexpr double RATIO_GOAL = 20.0;
constexpr double STEP_GOAL_MS = 2.0;

class StepWorld : public Tests::CommanderGrowthFixture {
public:
    void TestBody() override {}

    // The commander's own base with its factories, its units, the human's army and structures, and
    // neutral supply and technology, spread over 8,000 x 8,000.
    void populate(int32_t objects)
    {
        for (const char* factory : {"RaidYard", "Den", "Shed", "Factory", "Builder", "Depot"})
            own(factory, 1000.0f, 1000.0f);
        const char* const ownTypes[] = {"Raider1", "Sapper", "Hacker", "Rifle", "Carrier"};
        const char* const theirTypes[] = {"Rifle", "Tank", "Heavy", "Turret"};
        for (int32_t i = 6; i < objects; ++i) {
            const float x = static_cast<float>((i * 379) % 7600) + 200.0f;
            const float y = static_cast<float>((i * 613) % 7600) + 200.0f;
            switch (i % 10) {
            case 0: warehouse(x, y, 5000); break;
            case 1: neutral(i % 20 == 1 ? "Derrick" : "Lab", x, y); break;
            case 2:
            case 3:
            case 4:
                own(ownTypes[i % 5], 1000.0f + static_cast<float>(i % 400), 1000.0f + static_cast<float>(i % 300));
                break;
            default: theirs(theirTypes[i % 4], x, y); break;
            }
        }
        money(50000);
    }

    void decisionStep(Tests::GrowthCommander& player)
    {
        player.updateSightings();
        player.updateEnemyModel();
        player.buildDetector();
        player.buildBaseDefenses();
        player.getAIEnemy();
        player.updateScouting();
        player.guardSuperweapon();
        player.defendBase();
        player.updateBeacons();
        player.checkBuildOrders();
        player.runAllyHelpStep();
        player.stepAttack();
        player.updateRaid();
        player.updateEconomy();
        player.buildExtraWarFactory();
        if (player.isProductionGateOpen(harness.logic.getFrame())) {
            player.buyUpgrade();
            player.produceUnits();
        }
    }

    double timeSteps(uint32_t featuresOff)
    {
        useSetup(10000, featuresOff);
        at(18000);
        Tests::GrowthCommander& player = grower();
        FrameTimes steps;
        for (int32_t step = 0; step < STEPS; ++step) {
            at(18000 + static_cast<uint32_t>(step) * STEP_FRAMES);
            steps.time([&] { decisionStep(player); });
        }
        log.lines();                  // the lines of the run go
        return steps.processorMean(); // the thread's processor time: other programs on the core do not count
    }
};

void BM_CommanderStep(benchmark::State& state)
{
    const auto objects = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        StepWorld world;
        world.populate(objects);
        const double off = world.timeSteps(0xFFFF);
        const double on = world.timeSteps(0);
        const double ratio = off > 0.0 ? on / off : 0.0;
        state.counters["step_ms"] = on;
        state.counters["off_ms"] = off;
        state.counters["ratio"] = ratio;
        std::printf(
            "commander decision step over %d objects (processor time): every feature on %.3f ms, every feature off %.3f ms, ratio %.2f\n",
            objects, on, off, ratio);
        printGoal("full step against the switched-off step", ratio, RATIO_GOAL, "times");
        if (objects >= 2000)
            printGoal("full step at 2,000 objects", on, STEP_GOAL_MS, "ms");
    }
}

} // namespace

BENCHMARK(BM_CommanderStep)->Arg(1000)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);
