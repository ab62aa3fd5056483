// The computer opponent's placement search: a search that finds no legal place within the ring
// limit 1,200 (every point fails the build assistant's flatness check on a sloped map, after the
// full footprint sampling) against one legality check at a point, in one run. The search runs
// inside one logic frame. Counters: checks made per search, microseconds per search, nanoseconds
// per single check, and the ratio search time / (checks made x single check time); the goal is a
// ratio of at most 1.2 (the ring walk adds under 20 % to its checks).
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/GameLogic/AI/AIPlayer.h"
#include "GameEngine/GameLogic/System/GameBuildAssistant.h"
#include "Tests/Support/LogicTestHarness.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace {

using Clock = std::chrono::steady_clock;

void BM_OpponentPlacementFailingSearch(benchmark::State& state)
{
    Tests::LogicTestHarness harness;
    GlobalData global;
    GlobalData* previousGlobal = TheWritableGlobalData;
    TheWritableGlobalData = &global;
    global.allowedHeightVariationForBuilding = 5.0f;
    harness.load(
        "Object Depot\n  KindOf = STRUCTURE IMMOBILE\n"
        "  Geometry = BOX\n  GeometryMajorRadius = 20\n  GeometryMinorRadius = 20\n  GeometryHeight = 10\nEnd\n");
    harness.terrain.extent = Region3D{{0.0f, 0.0f, 0.0f}, {4000.0f, 4000.0f, 100.0f}};
    harness.terrain.largestExtent = harness.terrain.extent;
    harness.terrain.height = [](float x, float) { return 0.5f * x; };
    GameBuildAssistant assistant;
    BuildAssistant* previousAssistant = TheBuildAssistant;
    TheBuildAssistant = &assistant;
    const ThingTemplate* depot = harness.thing("Depot");
    const AIPlayer opponent(0, false, 0, 0, 1);
    const Coord3D centre{2000.0f, 2000.0f, 0.0f};

    double searchSeconds = 0.0;
    double checkSeconds = 0.0;
    int64_t checksMade = 0;
    int64_t searches = 0;
    for (auto _ : state) {
        Coord3D position = centre;
        int32_t checks = 0;
        const auto searchStart = Clock::now();
        const bool found = opponent.findPlacement(depot, position, 0.0f, 1200.0f, nullptr, false, &checks);
        const auto searchEnd = Clock::now();
        benchmark::DoNotOptimize(found);
        // The same number of single checks at the start point.
        int32_t failed = 0;
        const auto checkStart = Clock::now();
        for (int32_t i = 0; i < checks; ++i)
            failed += assistant.checkPlacement(centre, depot, 0.0f, 0x107u, nullptr, nullptr) != BuildAssistant::LBC_OK
                          ? 1
                          : 0;
        const auto checkEnd = Clock::now();
        benchmark::DoNotOptimize(failed);
        searchSeconds += std::chrono::duration<double>(searchEnd - searchStart).count();
        checkSeconds += std::chrono::duration<double>(checkEnd - checkStart).count();
        checksMade += checks;
        ++searches;
    }
    if (searches > 0 && checksMade > 0) {
        const double perCheck = checkSeconds / static_cast<double>(checksMade);
        state.counters["checks_per_search"] = static_cast<double>(checksMade) / static_cast<double>(searches);
        state.counters["search_us"] = searchSeconds / static_cast<double>(searches) * 1e6;
        state.counters["check_ns"] = perCheck * 1e9;
        state.counters["ratio"] = searchSeconds / (static_cast<double>(checksMade) * perCheck);
        state.counters["search_share_of_frame"] = searchSeconds / static_cast<double>(searches) / (1.0 / 30.0);
    }
    TheBuildAssistant = previousAssistant;
    TheWritableGlobalData = previousGlobal;
}

BENCHMARK(BM_OpponentPlacementFailingSearch)->Unit(benchmark::kMillisecond);

} // namespace
