// The logic frame of a mixed world of 10,000 objects on a flat 400 x 200-cell map with the real
// partition, for 600 logic frames: 1,500 structures (1,499 blocks and a depot), two idle armies of
// 3,895 armed units each far apart, 400 riflemen moved across the map in batches of 40 a frame and
// back from frame 300, 200 turreted tanks fighting in pairs, 100 guards and ten trucks queueing at
// the depot's three slots. The mean and the worst frame are reported against the 16.7 ms logic
// frame. The run is headless (no drawables). ORVANE_AI_BENCH_FRAMES shortens it.
#include "Benchmarks/GameEngine/GameLogic/AI/FrameTimes.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "Tests/Support/MixedAIWorld.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t DEFAULT_FRAMES = 600;
constexpr double FRAME_MS = 16.7;
constexpr double MEAN_GOAL_MS = 8.0; // half the logic frame, with room for the client
// With the depot that populate() adds, these come to 10,000 objects: 1,499 + 2 x 3,895 + 400 + 200
// + 100 + 10 + 1. Changing one count changes the size the results are quoted for.
constexpr int32_t STRUCTURES = 1499, IDLE_PER_PLAYER = 3895, MOVERS = 400, FIGHTERS = 200, GUARDS = 100, TRUCKS = 10;

// Unset, non-numeric, zero and negative values all fall back to the default, because strtol gives
// 0 when it finds no digits. A run much shorter than 300 frames ends before the movers are sent
// back.
uint32_t frameCount()
{
    const char* text = std::getenv("ORVANE_AI_BENCH_FRAMES");
    const long frames = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return frames > 0 ? static_cast<uint32_t>(frames) : DEFAULT_FRAMES;
}

// Column offset of item i in a block filled row by row; row() gives the matching offset down the
// block. With 35 columns and a step of 40, item 37 lies at (80, 40).
float grid(int32_t i, int32_t columns, float step)
{
    return step * static_cast<float>(i % columns);
}
float row(int32_t i, int32_t columns, float step)
{
    return step * static_cast<float>(i / columns);
}

void populate(Tests::MixedAIWorld& w)
{
    using Tests::MixedAIWorld;
    for (int32_t i = 0; i < STRUCTURES; ++i)
        w.addStructure("Block", 0, 1300.0f + grid(i, 35, 40.0f), 1200.0f + row(i, 35, 40.0f));
    // The blocks span x 100 to 1090 and 2900 to 3890, which leaves 1,810 between the nearest
    // columns of the two armies.
    for (int32_t player = 1; player <= 2; ++player) {
        const float left = player == 1 ? 100.0f : 2900.0f;
        for (int32_t i = 0; i < IDLE_PER_PLAYER; ++i)
            w.add("Rifleman", player, left + grid(i, 100, 10.0f), 100.0f + row(i, 100, 10.0f));
    }
    std::vector<Object*> movers, fighters, guards, trucks;
    for (int32_t i = 0; i < MOVERS; ++i)
        movers.push_back(w.add("Rifleman", 1, 1300.0f + grid(i, 20, 20.0f), 600.0f + row(i, 20, 20.0f)));
    // Items 2k and 2k + 1 become one pair: opposite players, the same y, 200 apart in x. Items 4
    // and 5 both stand at y 120, at x 1850 and 2050. The attack orders below rely on this
    // adjacency.
    for (int32_t i = 0; i < FIGHTERS; ++i)
        fighters.push_back(w.add("TurretTank", 1 + i % 2, i % 2 == 0 ? 1850.0f : 2050.0f, 100.0f + row(i, 2, 10.0f)));
    for (int32_t i = 0; i < GUARDS; ++i)
        guards.push_back(w.add("Rifleman", 2, 2300.0f + grid(i, 10, 10.0f), 600.0f + row(i, 10, 10.0f)));
    Object* depot = w.addStructure("Depot", 1, 2600.0f, 1100.0f);
    for (int32_t i = 0; i < TRUCKS; ++i)
        trucks.push_back(w.add("Truck", 1, 2300.0f + 20.0f * static_cast<float>(i), 1050.0f));

    // The division is whole, so MOVERS has to stay a multiple of 40 or the last movers get no
    // order. The callbacks copy the vector of pointers because they outlive this function's
    // locals; w is held by reference and must outlive them.
    for (int32_t batch = 0; batch < MOVERS / 40; ++batch)
        w.at(1 + static_cast<uint32_t>(batch), [&w, movers, batch] {
            for (int32_t i = 40 * batch; i < 40 * (batch + 1); ++i)
                w.order(MixedAIWorld::ai(movers[i]), 2100.0f + grid(i, 20, 10.0f), 700.0f + row(i, 20, 10.0f));
        });
    // The targets repeat the placement formula, so each mover is sent back to its own starting
    // spot: mover 25 starts at (1400, 620), goes to (2150, 710) and returns.
    for (int32_t batch = 0; batch < MOVERS / 40; ++batch)
        w.at(300 + static_cast<uint32_t>(batch), [&w, movers, batch] {
            for (int32_t i = 40 * batch; i < 40 * (batch + 1); ++i)
                w.order(MixedAIWorld::ai(movers[i]), 1300.0f + grid(i, 20, 20.0f), 600.0f + row(i, 20, 20.0f));
        });
    w.at(2, [fighters] {
        // Each tank of a pair gets its own order against the other. The bound i + 1 keeps the
        // partner's index in range.
        for (std::size_t i = 0; i + 1 < fighters.size(); i += 2) {
            MixedAIWorld::attack(fighters[i], fighters[i + 1]);
            MixedAIWorld::attack(fighters[i + 1], fighters[i]);
        }
    });
    w.at(3, [guards] {
        for (Object* guard : guards)
            MixedAIWorld::guardPosition(guard, {2350.0f, 650.0f, 0.0f});
    });
    w.at(4, [trucks, depot] {
        for (Object* truck : trucks)
            MixedAIWorld::dock(truck, depot);
    });
}

void BM_MixedWorldFrame(benchmark::State& state)
{
    const uint32_t frames = frameCount();
    for (auto _ : state) {
        GlobalData global;
        global.partitionCellSize = 40.0f;
        GlobalData* previousGlobal = TheWritableGlobalData;
        TheWritableGlobalData = &global;
        // The results are declared outside the inner block because they are reported after the
        // world and the partition are gone.
        FrameTimes times;
        uint32_t objects = 0;
        uint32_t crc = 0;
        {
            Tests::MixedAIWorld w;
            w.setFlatMap(400, 200);
            w.h.logic.ai.data.guardOuterModifierAI = 1.0f;
            w.h.logic.ai.data.guardOuterModifierHuman = 1.0f;
            w.h.terrain.boundary = Region2D{{0.0f, 0.0f}, {4000.0f, 2000.0f}};
            CellPartitionManager partition;
            PartitionManager* previousPartition = ThePartitionManager;
            ThePartitionManager = &partition;
            partition.init();
            TheThingClient = nullptr; // headless: the frame is the logic's own work
            populate(w);
            // Run once before the loop, so this first pass over the newly placed objects is not
            // charged to frame 0.
            partition.update();
            // Counted before the fighting starts, so the reported figure is the starting
            // population.
            for (const Object* object = w.h.logic.logic.getFirstObject(); object != nullptr;
                 object = object->getNextObject())
                ++objects;

            for (uint32_t frame = 0; frame < frames; ++frame)
                times.time([&] { w.advance(); });
            // Taken before the reset, while the world still holds its final state.
            crc = w.h.logic.logic.getCRC();
            // The partition is declared after the world and so is destroyed first; without this
            // reset the world's objects would outlive it.
            w.h.logic.logic.reset(); // the objects leave the partition while it exists
            ThePartitionManager = previousPartition;
        }
        TheWritableGlobalData = previousGlobal;
        state.counters["objects"] = objects;
        const double mean = times.mean();
        const double worst = times.worst;
        state.counters["mean_frame_ms"] = mean;
        state.counters["worst_frame_ms"] = worst;
        state.counters["frame_ms"] = FRAME_MS;
        std::printf("mixed world of %u objects, %u frames: mean frame %.3f ms, worst frame %.3f ms (frame %u); "
                    "the logic frame is %.1f ms: mean %s, worst %s\n",
                    objects, frames, mean, worst, times.worstFrame, FRAME_MS, mean < FRAME_MS ? "within" : "OVER",
                    worst < FRAME_MS ? "within" : "OVER");
        std::printf("mixed world: mean processor time of a frame %.3f ms\n", times.processorMean());
        // Stricter than the line above: a mean of 12 ms prints "within" there but misses this
        // goal.
        printGoal("mixed world mean frame", mean, MEAN_GOAL_MS, "ms");
        // Measures evenness, not speed: a mean of 5 ms with a worst frame of 9 ms gives 1.8 and
        // meets it. A zero mean gives 0 instead of dividing by zero.
        printGoal("mixed world worst frame to mean", mean > 0.0 ? worst / mean : 0.0, 2.0, "x");
        std::printf("world CRC after %u frames: %08X\n", frames, crc);
    }
}

} // namespace

// One iteration already covers the whole run of frames. The benchmark's own time also includes
// building the world, so the per-frame figures are in the counters.
BENCHMARK(BM_MixedWorldFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
