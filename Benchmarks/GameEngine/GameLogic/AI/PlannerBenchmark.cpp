// The commander planner's job against its logic-thread share: computePlan over snapshots of 2,000
// and 4,000 object records with 200 candidate types, beside gatherInputs over the same world (the
// pass over every object the logic thread pays at each start). The goals: the plan at most 20 times
// the snapshot, and in absolute terms far inside the 15 frames (500 ms) its result waits. Both are
// printed; nothing here is a test.
#include "Benchmarks/GameEngine/GameLogic/AI/FrameTimes.h"
#include "Tests/GameEngine/GameLogic/AI/PlannerFixture.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int32_t CANDIDATES = 200;
constexpr int32_t ROUNDS = 10;
constexpr double RATIO_GOAL = 20.0;
constexpr double WINDOW_MS = 500.0;

void BM_PlannerPlan(benchmark::State& state)
{
    const auto objects = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        Tests::PlannerWorld w;
        w.harness.loadDefinitions(
            Tests::plannerType("Refinery", "STRUCTURE CASH_GENERATOR", 900, 1500, "Concrete", nullptr));
        buildTypeTable(w.harness.things->firstTemplate(), w.table, w.indexById, w.templates);
        auto& players = w.harness.players;
        for (auto [a, b] : {std::pair{1, 2}, std::pair{2, 1}, std::pair{1, 3}, std::pair{3, 1}}) {
            players.setRelation(a, b, ENEMIES);
        }
        players.setRelation(1, 4, ALLIES);
        players.setRelation(4, 1, ALLIES);
        // Four players' armies, bases and refineries spread over an 8,000 x 8,000 map, every object in view.
        const char* const types[] = {"Rifleman", "Tank",   "Bomber",   "Rifleman", "Tank",
                                     "Depot",    "Bunker", "Rifleman", "Refinery", "Launcher"};
        std::vector<ObjectID> squad;
        for (int32_t i = 0; i < objects; ++i) {
            const int32_t player = 1 + i % 4;
            const char* type = types[(i / 4) % 10];
            const float x = static_cast<float>((i * 379) % 7600) - 100.0f;
            const float y = static_cast<float>((i * 613) % 7600) - 100.0f;
            Object* object = w.harness.place(type, player, {x, y, 0.0f});
            if (player == 1 && squad.size() < 60 && !w.record(type).isStructure)
                squad.push_back(object->getID());
        }
        for (const auto& [object, record] : w.harness.partition.records)
            record->shroudedStatus.fill(1);
        w.harness.terrain.extent = Region3D{{0.0f, 0.0f, 0.0f}, {8000.0f, 8000.0f, 100.0f}};
        std::vector<PlannerCandidate> candidates;
        for (int32_t i = 0; i < CANDIDATES; ++i)
            candidates.push_back({i % w.table.typeCount(), 100 + i});

        AIPlanner planner;
        planner.bindToPlayer(players.player(1), 0);
        planner.setInputs(candidates, -1, squad, std::vector<ObjectID>(squad.begin(), squad.begin() + 10));
        FrameTimes gather;
        FrameTimes plan;
        PlannerResult result;
        for (int32_t round = 0; round < ROUNDS; ++round) {
            gather.time([&] { planner.gatherInputs(players.player(1), 300); });
            plan.time([&] { result = computePlan(planner.inputs(), w.table); });
        }
        const double ratio = gather.mean() > 0.0 ? plan.mean() / gather.mean() : 0.0;
        state.counters["plan_ms"] = plan.mean();
        state.counters["gather_ms"] = gather.mean();
        state.counters["ratio"] = ratio;
        std::printf(
            "planner over %d objects (%zu records, %d candidates): computePlan %.3f ms (worst %.3f), gatherInputs %.3f ms, "
            "ratio %.2f; %zu types ranked, attack target %u, raid target %u\n",
            objects, planner.inputs().objects.size(), CANDIDATES, plan.mean(), plan.worst, gather.mean(), ratio,
            result.counterScores.size(), result.attackChoiceId, result.raidChoiceId);
        printGoal("computePlan against gatherInputs", ratio, RATIO_GOAL, "times");
        printGoal("computePlan inside the 15-frame window", plan.worst, WINDOW_MS, "ms");
        w.harness.logic.reset();
    }
}

} // namespace

BENCHMARK(BM_PlannerPlan)->Arg(2000)->Arg(4000)->Iterations(1)->Unit(benchmark::kMillisecond);
