// The road buffer's load of a 400-segment network (20 roads of 20 segments, 120 units each) over
// ground of flat terraces with steps between them: meshed with row decimation against the same
// network with every row kept, in one run. Printed: the ratio of times (goal: at most 1.5 x) and of
// vertices (goal: at most half).
#include "Benchmarks/Support/RatioReporter.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/TerrainRoads.h"
#include "GameEngine/Common/Map/MapObject.h"
#include "GameEngine/Common/Map/WorldHeightMap.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DRoadBuffer.h"
#include "Tests/Support/MapFixtures.h"
#include "Tools/MapWriter/MapWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The network reaches x = 20 + 20 * 120 = 2420 and y = 60 + 19 * 120 + 10 = 2350. At 10 world
// units a cell, 260 cells span 2600, so more or longer roads need a larger side.
constexpr int32_t SIDE = 260;
constexpr int32_t ROADS = 20;
constexpr int32_t SEGMENTS = 20;
constexpr float LENGTH = 120.0f;

struct Network {
    Network()
    {
        // Both globals are in place before the map is read, and they point at members of this
        // object, so they are valid only while it lives.
        TheWritableGlobalData = &global;
        TheTerrainRoads = &roads;
        TerrainRoadType* lane = roads.newRoad("Lane");
        lane->texture = "Lane.tga";
        lane->roadWidth = 24.0f;
        lane->roadWidthInTexture = 1.0f;
        // Terraces 16 cells wide, one step of 6 height units between neighbours.
        std::vector<uint8_t> heights(static_cast<std::size_t>(SIDE) * SIDE);
        // The bands run diagonally because the height depends on x + y, so a road along x crosses
        // an edge every 16 cells. Sums 0, 16, 32 and 48 give heights 20, 26, 32 and 38; at 64 the
        // pattern starts again at 20.
        for (int32_t y = 0; y < SIDE; ++y)
            for (int32_t x = 0; x < SIDE; ++x)
                heights[static_cast<std::size_t>(y) * SIDE + x] = static_cast<uint8_t>(20 + 6 * (((x + y) / 16) % 4));
        MapWriter writer;
        writer.setHeights(SIDE, SIDE, 4, heights);
        for (int32_t road = 0; road < ROADS; ++road) {
            const float y = 60.0f + 120.0f * static_cast<float>(road);
            for (int32_t k = 0; k < SEGMENTS; ++k) {
                const float x = 20.0f + LENGTH * static_cast<float>(k);
                // A segment is two consecutive objects, its start with the POINT1 flag and then
                // its end with POINT2, which makes 800 objects for the 400 segments. Odd segments
                // slant 10 units sideways over their length; even ones run straight along x.
                writer.addObject({"Lane", {x, y, 0.0f}, 0.0f, MapObject::FILE_FLAG_ROAD_POINT1, {}});
                writer.addObject({"Lane",
                                  {x + LENGTH, y + 10.0f * static_cast<float>(k % 2), 0.0f},
                                  0.0f,
                                  MapObject::FILE_FLAG_ROAD_POINT2,
                                  {}});
            }
        }
        // Heights and roads pass through the map writer and reader, so the network arrives as map
        // data would and is not put together by hand.
        map = Tests::readMap(writer.write());
    }
    // The body runs before the members are destroyed, so neither global is left pointing at a dead
    // object.
    ~Network()
    {
        TheTerrainRoads = nullptr;
        TheWritableGlobalData = nullptr;
    }
    // Declared first, so the scope is opened before the other members are made and closed after
    // the map is gone.
    Tests::MapReadScope scope;
    GlobalData global;
    TerrainRoadCollection roads;
    std::unique_ptr<WorldHeightMap> map;
};

// Both benchmarks share this network, so their vertex counts can be compared. It is built on first
// use, which loadRoads does ahead of its timed loop.
Network& network()
{
    static Network n;
    return n;
}

void loadRoads(benchmark::State& state, bool decimate)
{
    Network& n = network();
    Y3DRoadBuffer buffer;
    buffer.setHeightMap(n.map.get());
    // The mode is chosen before the first load, since it decides which rows the meshing keeps. It
    // is the only difference between the two benchmarks.
    buffer.setRowDecimation(decimate);
    for (auto _ : state)
        buffer.loadRoads();
    state.counters["segments"] = static_cast<double>(buffer.segments().size());
    // A plain counter, not a rate: it is the count the buffer holds after the last load,
    // independent of the time taken.
    state.counters["vertices"] = static_cast<double>(buffer.totalVertices());
}

void BM_LoadRoadsDecimated(benchmark::State& state)
{
    loadRoads(state, true);
}
BENCHMARK(BM_LoadRoadsDecimated)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LoadRoadsEveryRow(benchmark::State& state)
{
    loadRoads(state, false);
}
BENCHMARK(BM_LoadRoadsEveryRow)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTimeRatio("BM_LoadRoadsDecimated/repeats:5", "BM_LoadRoadsEveryRow/repeats:5", 1.5);
    const double kept = reporter.rate("BM_LoadRoadsDecimated/repeats:5", "vertices");
    const double all = reporter.rate("BM_LoadRoadsEveryRow/repeats:5", "vertices");
    // With no vertices in the full mesh there is nothing to divide by, and the line is left out.
    // Otherwise 3,000 of 10,000 would print 0.30 x and "met". A missed goal is only printed; the
    // exit code stays 0.
    if (all > 0.0)
        std::printf("BM_LoadRoadsDecimated/repeats:5 against BM_LoadRoadsEveryRow/repeats:5: vertices %.0f of %.0f, "
                    "%.2f x (goal: at most 0.50 x) %s\n",
                    kept, all, kept / all, kept / all <= 0.5 ? "met" : "NOT MET");
    benchmark::Shutdown();
    return 0;
}
