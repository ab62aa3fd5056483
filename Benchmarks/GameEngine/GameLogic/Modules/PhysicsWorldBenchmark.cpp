// The logic frame of 2,000 moving units on a flat 200 x 200-cell map with the real partition, for
// 300 logic frames: 1,000 tracked crushers (crusher level 2) and 1,000 riflemen (crushable level 0)
// of two enemy sides, ordered across the map through each other in batches of 100 a frame. Run
// once on the physics module with the partition's contact pass (pushes, crushing, the unit AI's
// contact handling) and once, as the baseline, on the recording stand-in body that only follows
// the locomotors; the mean and worst frame of each, their ratio and the share of the 33.3 ms logic
// frame are printed. The run is headless (no drawables). ORVANE_MODULE_BENCH_FRAMES shortens it.
// On a shared machine a whole run can be slowed by other programs, so the two worlds run in turn
// twice and each is judged by its run of the lower mean.
#include "Benchmarks/GameEngine/GameLogic/AI/FrameTimes.h"
#include "Benchmarks/GameEngine/GameLogic/Modules/ModuleBenchWorld.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

constexpr double FRAME_MS = 33.3;
constexpr int32_t PER_SIDE = 1000;
constexpr int32_t ROUNDS = 2;

struct WorldRun {
    FrameTimes times;
    uint32_t units = 0;
    uint32_t crushed = 0; // riflemen a crusher drove over
    uint32_t crc = 0;     // the light CRC after the last frame
};

WorldRun runWorld(Tests::WorldPhysics physics, uint32_t frames)
{
    using Tests::MixedAIWorld;
    WorldRun run;
    {
        ModuleBenchWorld world(physics);
        MixedAIWorld& w = world.w;
        CellPartitionManager& partition = world.partition;
        w.h.logic.load(MixedAIWorld::unit("Crusher", "VEHICLE", 4, "Tracks", "  CrusherLevel = 2\n") +
                       MixedAIWorld::unit("Walker", "INFANTRY", 2, "Legs", "  CrushableLevel = 0\n"));
        world.start();
        w.contacts = [&partition] { partition.update(); };

        std::vector<Object*> crushers, walkers;
        for (int32_t i = 0; i < PER_SIDE; ++i) {
            const float x = 200.0f + 16.0f * static_cast<float>(i % 50);
            const float y = static_cast<float>(i / 50);
            crushers.push_back(w.add("Crusher", 1, x, 200.0f + 16.0f * y));
            walkers.push_back(w.add("Walker", 2, x, 1200.0f + 12.0f * y));
        }
        partition.update();
        for (int32_t batch = 0; batch < PER_SIDE / 100; ++batch)
            w.at(1 + static_cast<uint32_t>(batch), [&w, crushers, walkers, batch] {
                for (int32_t i = 100 * batch; i < 100 * (batch + 1); ++i) {
                    w.order(MixedAIWorld::ai(crushers[i]), crushers[i]->getPosition()->x, 1500.0f);
                    w.order(MixedAIWorld::ai(walkers[i]), walkers[i]->getPosition()->x, 300.0f);
                }
            });
        run.units = world.objectCount();
        const std::vector<ObjectID> walkerIds = [&walkers] {
            std::vector<ObjectID> ids;
            for (const Object* walker : walkers)
                ids.push_back(walker->getID());
            return ids;
        }();
        for (uint32_t frame = 0; frame < frames; ++frame)
            run.times.time([&] { w.advance(); });
        run.crc = w.h.logic.logic.getCRC();
        for (ObjectID id : walkerIds) {
            Object* walker = w.h.logic.logic.findObjectByID(id);
            bool crushed = walker == nullptr;
            if (walker != nullptr)
                for (const DamageInfo& damage : Tests::LocomotorHarness::body(*walker).damageTaken)
                    crushed = crushed || damage.in.damageType == DAMAGE_CRUSH;
            run.crushed += crushed ? 1 : 0;
        }
    }
    return run;
}

void BM_PhysicsWorldFrame(benchmark::State& state)
{
    const uint32_t frames = moduleBenchFrames();
    for (auto _ : state) {
        WorldRun physics = runWorld(Tests::WorldPhysics::REAL, frames);
        WorldRun baseline = runWorld(Tests::WorldPhysics::SAVED, frames);
        for (int32_t round = 1; round < ROUNDS; ++round) {
            WorldRun again = runWorld(Tests::WorldPhysics::REAL, frames);
            if (again.times.mean() < physics.times.mean())
                physics = again;
            again = runWorld(Tests::WorldPhysics::SAVED, frames);
            if (again.times.mean() < baseline.times.mean())
                baseline = again;
        }
        const double mean = physics.times.mean();
        const double baseMean = baseline.times.mean();
        const double ratio = baseMean > 0.0 ? mean / baseMean : 0.0;
        const double worstRatio = baseline.times.worst > 0.0 ? physics.times.worst / baseline.times.worst : 0.0;
        state.counters["units"] = physics.units;
        state.counters["mean_frame_ms"] = mean;
        state.counters["worst_frame_ms"] = physics.times.worst;
        state.counters["baseline_mean_frame_ms"] = baseMean;
        state.counters["ratio_to_baseline"] = ratio;
        state.counters["share_of_frame"] = mean / FRAME_MS;
        std::printf("%u units on the physics module with contacts, %u frames: mean frame %.3f ms, worst %.3f ms "
                    "(frame %u); %u riflemen driven over\n",
                    physics.units, frames, mean, physics.times.worst, physics.times.worstFrame, physics.crushed);
        std::printf("the same world on the recording body: mean frame %.3f ms, worst %.3f ms\n", baseMean,
                    baseline.times.worst);
        std::printf(
            "ratio to the recording body: mean %.2f, worst %.2f; share of the %.1f ms logic frame: mean %.1f%%, "
            "worst %.1f%%\n",
            ratio, worstRatio, FRAME_MS, 100.0 * mean / FRAME_MS, 100.0 * physics.times.worst / FRAME_MS);
        std::printf("mean processor time of a frame: %.3f ms, on the recording body %.3f ms (ratio %.2f)\n",
                    physics.times.processorMean(), baseline.times.processorMean(),
                    baseline.times.processorMean() > 0.0
                        ? physics.times.processorMean() / baseline.times.processorMean()
                        : 0.0);
        printGoal("physics world mean frame to the recording body's", ratio, 1.3, "x");
        std::printf("world CRC after %u frames: %08X (recording body %08X)\n", frames, physics.crc, baseline.crc);
    }
}

} // namespace

BENCHMARK(BM_PhysicsWorldFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
