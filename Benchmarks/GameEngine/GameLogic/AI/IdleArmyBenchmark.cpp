// The frame cost of an idle army: 10,000 armed units with the unit AI, 5,000 for each of two enemy
// players, standing 10 apart in two blocks 1,200 apart (far beyond their vision of 100), for 600
// logic frames on a flat written map with the real partition. Every unit searches for enemies from
// idle on its mood timer. Each unit has a body at rest (a physics module that is not moving), as every
// unit of the game data has: without one, the locomotor cannot tell that a unit stands still and its
// AI module runs every frame. The budget is a quarter of the 16.7 ms logic frame; the mean and the
// worst frame are reported against it. The run is headless (no drawables).
#include "Benchmarks/GameEngine/GameLogic/AI/FrameTimes.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "Tests/Support/PhysicsStub.h"
#include "Tests/Support/ScenarioRunner.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// A body at rest: the physics module kind every unit has, answering as a unit that stands still.
class RestingBody : public BehaviorModule, public Tests::PhysicsStub {
    MODULE_GLUE_WITH_NAMES(RestingBody, ModuleData, "PhysicsBehavior", "RestingBody")
public:
    RestingBody(Thing* thing, const ModuleData* data) : BehaviorModule(thing, data) {}
};

constexpr int32_t UNITS_PER_PLAYER = 5000;
constexpr int32_t COLUMNS = 100; // 100 x 50 units a block
constexpr uint32_t DEFAULT_FRAMES = 600;

// ORVANE_AI_BENCH_FRAMES shortens the run for profiling under an instruction counter.
uint32_t frameCount()
{
    const char* text = std::getenv("ORVANE_AI_BENCH_FRAMES");
    const long frames = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return frames > 0 ? static_cast<uint32_t>(frames) : DEFAULT_FRAMES;
}
constexpr double BUDGET_MS = 16.7 / 4.0;

void BM_IdleArmyFrame(benchmark::State& state)
{
    const uint32_t frames = frameCount();
    for (auto _ : state) {
        Tests::ScenarioRunner s;
        if (!theMemoryPoolRegistry().hasPoolSizeRow("RestingBody"))
            theMemoryPoolRegistry().addPoolSizeRow("RestingBody", 16384, 1024);
        s.h.logic.modules.registerModuleKind(&RestingBody::createInstance, &createModuleDataOf<ModuleData>,
                                             MODULE_KIND_BEHAVIOR, RestingBody::KIND_NAME, MODULE_IFACE_NONE);
        s.loadLocomotors("Locomotor Legs\n  Surfaces = GROUND\n  Speed = 20\n  Appearance = TWO_LEGS\nEnd\n");
        s.loadTypes("Object Grunt\n"
                    "  KindOf = INFANTRY\n  VisionRange = 100\n"
                    "  Geometry = CYLINDER\n  GeometryMajorRadius = 2\n  GeometryHeight = 4\n"
                    "  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Rifle\n  End\n"
                    "  Body = ActiveBody ModuleTag_Body\n  End\n"
                    "  Behavior = AIUpdateInterface ModuleTag_AI\n    AutoAcquireEnemiesWhenIdle = YES\n  End\n"
                    "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
                    "  Locomotor = SET_NORMAL Legs\n"
                    "End\n");
        s.setFlatMap(340, 60);
        s.h.logic.ai.data.guardOuterModifierAI = 1.0f;
        s.h.logic.ai.data.guardOuterModifierHuman = 1.0f;
        for (auto [a, b] : {std::pair{1, 2}, std::pair{2, 1}})
            s.h.logic.players.setRelation(a, b, ENEMIES);

        GlobalData global;
        global.partitionCellSize = 40.0f;
        GlobalData* previousGlobal = TheWritableGlobalData;
        TheWritableGlobalData = &global;
        s.h.terrain.boundary = Region2D{{0.0f, 0.0f}, {3400.0f, 600.0f}};
        CellPartitionManager grid;
        PartitionManager* previousPartition = ThePartitionManager;
        ThePartitionManager = &grid;
        grid.init();

        // Headless: no drawables, so the frame is the logic's own work (the tests' recording
        // client would dominate it with its own bookkeeping).
        TheThingClient = nullptr;
        for (int32_t player = 1; player <= 2; ++player) {
            const float left = player == 1 ? 25.0f : 2225.0f;
            for (int32_t i = 0; i < UNITS_PER_PLAYER; ++i)
                s.place("Grunt", player, left + 10.0f * static_cast<float>(i % COLUMNS),
                        45.0f + 10.0f * static_cast<float>(i / COLUMNS));
        }
        grid.update();

        FrameTimes times;
        for (uint32_t frame = 0; frame < frames; ++frame)
            times.time([&] { s.advance(); });
        const double mean = times.mean();
        state.counters["mean_frame_ms"] = mean;
        state.counters["worst_frame_ms"] = times.worst;
        state.counters["budget_ms"] = BUDGET_MS;
        std::printf("idle army of %d units, %u frames: mean frame %.3f ms (budget %.3f ms, %s), worst frame %.3f ms "
                    "(frame %u)\n",
                    2 * UNITS_PER_PLAYER, frames, mean, BUDGET_MS, mean <= BUDGET_MS ? "within" : "OVER", times.worst,
                    times.worstFrame);
        std::printf("idle army: mean processor time of a frame %.3f ms\n", times.processorMean());
        printGoal("idle army mean frame", mean, BUDGET_MS, "ms");
        std::printf("world CRC after %u frames: %08X\n", frames, s.h.logic.logic.getCRC());

        s.h.logic.logic.reset(); // the units leave the grid while it exists
        ThePartitionManager = previousPartition;
        TheWritableGlobalData = previousGlobal;
    }
}

} // namespace

BENCHMARK(BM_IdleArmyFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
