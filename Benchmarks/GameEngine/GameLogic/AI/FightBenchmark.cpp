// The frame cost of a fight: 100 turreted tanks against 100, two blocks of 10 x 10 tanks 240 apart
// (beyond their weapons' reach of 150), each tank ordered to attack-move through the other block,
// for 600 logic frames on a flat written map with the real partition. The mean and the worst frame
// are reported, and the cost per unit and frame beside the 1.7 us that 10,000 objects at 30 frames a
// second in half a core allow (a fighting unit costs more than the average object; no limit is
// set). The run is headless (no drawables).
#include "Benchmarks/GameEngine/GameLogic/AI/FrameTimes.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "Tests/Support/CombatWorld.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr int32_t TANKS_PER_PLAYER = 100;
constexpr int32_t COLUMNS = 10;
constexpr uint32_t FRAMES = 600;
constexpr double OBJECT_BUDGET_US = 1.7;
constexpr double UNIT_GOAL_US = 4.0; // a fighting unit's goal

void BM_FightFrame(benchmark::State& state)
{
    for (auto _ : state) {
        Tests::CombatWorld w;
        w.h.loadDefinitions(
            "Weapon Cannon\n  PrimaryDamage = 10\n  AttackRange = 150\n  DelayBetweenShots = 1000\nEnd\n");
        w.loadTypes(Tests::CombatWorld::tank("Tank", "Cannon"));
        w.setFlatMap(100, 40);
        w.h.ai.data.guardOuterModifierAI = 1.0f;
        w.h.ai.data.guardOuterModifierHuman = 1.0f;
        for (auto [a, b] : {std::pair{1, 2}, std::pair{2, 1}}) {
            w.h.players.setRelation(a, b, ENEMIES);
            w.h.players.player(a).type = PLAYER_COMPUTER; // no fog between them
        }

        CellPartitionManager grid;
        PartitionManager* previousPartition = ThePartitionManager;
        ThePartitionManager = &grid;
        grid.initGrid(40.0f);
        TheThingClient = nullptr;

        for (int32_t player = 1; player <= 2; ++player) {
            const bool west = player == 1;
            for (int32_t i = 0; i < TANKS_PER_PLAYER; ++i) {
                const float x = (west ? 200.0f : 620.0f) + 20.0f * static_cast<float>(i % COLUMNS);
                const float y = 100.0f + 20.0f * static_cast<float>(i / COLUMNS);
                Object* tank = w.place("Tank", player, x, y, west ? 0.0f : static_cast<float>(M_PI));
                AICommandRecord order(AICMD_ATTACK_MOVE_TO_POSITION, CMD_FROM_PLAYER);
                order.position = {west ? x + 500.0f : x - 500.0f, y, 0.0f};
                order.integer = 0x7FFFFFFF;
                Tests::CombatWorld::ai(tank).dispatchCommand(order);
            }
        }
        grid.update();

        FrameTimes times;
        double unitFrames = 0.0;
        for (uint32_t frame = 0; frame < FRAMES; ++frame) {
            int32_t live = 0;
            for (Object* object = w.h.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
                ++live;
            unitFrames += live;
            times.time([&] {
                w.step();
                grid.update();
            });
        }
        int32_t survivors = 0;
        for (Object* object = w.h.logic.getFirstObject(); object != nullptr; object = object->getNextObject())
            ++survivors;
        const double mean = times.mean();
        const double perUnit = unitFrames > 0.0 ? times.total * 1000.0 / unitFrames : 0.0;
        state.counters["mean_frame_ms"] = mean;
        state.counters["worst_frame_ms"] = times.worst;
        state.counters["us_per_unit"] = perUnit;
        std::printf(
            "fight of %d against %d turreted tanks, %u frames, %d left: mean frame %.3f ms, worst frame %.3f ms "
            "(frame %u), %.3f us per unit and frame (an average object may take %.1f us)\n",
            TANKS_PER_PLAYER, TANKS_PER_PLAYER, FRAMES, survivors, mean, times.worst, times.worstFrame, perUnit,
            OBJECT_BUDGET_US);
        std::printf("fight: mean processor time of a frame %.3f ms\n", times.processorMean());
        printGoal("fight cost per unit and frame", perUnit, UNIT_GOAL_US, "us");
        std::printf("world CRC after %u frames: %08X\n", FRAMES, w.h.logic.getCRC());

        w.h.logic.reset(); // the units leave the grid while it exists
        ThePartitionManager = previousPartition;
    }
}

} // namespace

BENCHMARK(BM_FightFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
