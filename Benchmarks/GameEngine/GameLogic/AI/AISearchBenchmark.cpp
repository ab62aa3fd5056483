// The enemy search over 1,000 candidates: with an attack-priority set (every candidate scored)
// against the plain closest search over the same arena.
#include "GameEngine/GameLogic/AI/AI.h"
#include "Tests/Support/SearchArena.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int CANDIDATES = 1000;
constexpr float RANGE = 400.0f;

struct Arena {
    Arena()
    {
        scout = arena.place("Scout", 1, 200.0f, 200.0f);
        const char* types[] = {"Grunt", "Sixer", "Brute", "Dud"};
        // A 40 x 25 lattice of enemies 9 apart around the scout.
        for (int i = 0; i < CANDIDATES; ++i)
            arena.place(types[i % 4], 2, 20.0f + static_cast<float>(i % 40) * 9.0f,
                        80.0f + static_cast<float>(i / 40) * 9.0f);
        set.priorities = {{"Grunt", 5}, {"Sixer", 6}, {"Brute", 10}, {"Dud", 0}};
        arena.ai().data.attackPriorityDistanceModifier = 50.0f;
    }
    Tests::SearchArena arena;
    Tests::NamedPrioritySet set;
    Object* scout = nullptr;
};

void BM_FindClosestEnemyWithPriorities(benchmark::State& state)
{
    Arena a;
    for (auto _ : state)
        benchmark::DoNotOptimize(a.arena.ai().findClosestEnemy(*a.scout, RANGE, 0, &a.set, nullptr));
}

void BM_FindClosestEnemyPlain(benchmark::State& state)
{
    Arena a;
    for (auto _ : state)
        benchmark::DoNotOptimize(a.arena.ai().findClosestEnemy(*a.scout, RANGE, 0, nullptr, nullptr));
}

} // namespace

BENCHMARK(BM_FindClosestEnemyPlain);
BENCHMARK(BM_FindClosestEnemyWithPriorities);
