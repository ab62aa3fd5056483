// The logic frame of 1,000 hidden infantry spread over a flat 200 x 200-cell map with the real
// partition, watched by 200 enemy detector towers (a scan every 30 frames over a sight of 200), for
// 300 logic frames; run once with the towers and once, as the baseline measured in the same run,
// without them. The mean and worst frame of each and their ratio are printed. Headless (no
// drawables). ORVANE_MODULE_BENCH_FRAMES shortens it.
#include "Benchmarks/GameEngine/GameLogic/AI/FrameTimes.h"
#include "Benchmarks/GameEngine/GameLogic/Modules/ModuleBenchWorld.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string_view>
#include <vector>

namespace {

constexpr int32_t HIDDEN_UNITS = 1000;
constexpr int32_t DETECTORS = 200;

const char* const DETECTOR_WORLD_TYPES =
    "Object Sneak\n  KindOf = INFANTRY\n  VisionRange = 100\n"
    "  Behavior = StealthUpdate ModuleTag_Stealth\n  End\nEnd\n"
    "Object Tower\n  KindOf = STRUCTURE IMMOBILE\n  VisionRange = 200\n"
    "  Behavior = StealthDetectorUpdate ModuleTag_Detector\n    DetectionRate = 1000\n  End\nEnd\n";

struct DetectorRun {
    FrameTimes times;
    uint32_t objects = 0;
    uint32_t detected = 0; // hidden units detected at the end
};

DetectorRun runDetectorWorld(bool withDetectors, uint32_t frames)
{
    using Tests::MixedAIWorld;
    DetectorRun run;
    {
        ModuleBenchWorld world(Tests::WorldPhysics::SAVED);
        MixedAIWorld& w = world.w;
        for (const ModuleKindBuild& build : logicModuleKindBuilds())
            if (std::string_view(build.name) == "StealthUpdate" ||
                std::string_view(build.name) == "StealthDetectorUpdate")
                w.h.logic.modules.registerModuleKind(build.instanceFactory, build.dataFactory, build.kindType,
                                                     build.name,
                                                     w.h.logic.modules.interfaceMaskOf(build.name, build.kindType));
        w.h.logic.load(DETECTOR_WORLD_TYPES);
        world.start();

        std::vector<Object*> hidden;
        for (int32_t i = 0; i < HIDDEN_UNITS; ++i)
            hidden.push_back(w.addStructure("Sneak", 2, 50.0f + 60.0f * static_cast<float>(i % 32),
                                            50.0f + 60.0f * static_cast<float>(i / 32)));
        if (withDetectors)
            for (int32_t i = 0; i < DETECTORS; ++i)
                w.addStructure("Tower", 1, 70.0f + 140.0f * static_cast<float>(i % 14),
                               70.0f + 140.0f * static_cast<float>(i / 14));
        world.partition.update();
        run.objects = world.objectCount();
        for (uint32_t frame = 0; frame < frames; ++frame)
            run.times.time([&] {
                w.advance();
                world.partition.update();
            });
        for (const Object* unit : hidden)
            run.detected += unit->testStatus(OBJECT_STATUS_DETECTED) ? 1 : 0;
    }
    return run;
}

void BM_DetectorWorldFrame(benchmark::State& state)
{
    const uint32_t frames = moduleBenchFrames();
    for (auto _ : state) {
        const DetectorRun watched = runDetectorWorld(true, frames);
        const DetectorRun baseline = runDetectorWorld(false, frames);
        const double mean = watched.times.mean();
        const double baseMean = baseline.times.mean();
        const double ratio = baseMean > 0.0 ? mean / baseMean : 0.0;
        state.counters["objects"] = watched.objects;
        state.counters["mean_frame_ms"] = mean;
        state.counters["baseline_mean_frame_ms"] = baseMean;
        state.counters["ratio_to_baseline"] = ratio;
        std::printf("%d detectors over %d hidden units, %u frames: mean frame %.3f ms, worst %.3f ms; %u units "
                    "detected at the end\n",
                    DETECTORS, HIDDEN_UNITS, frames, mean, watched.times.worst, watched.detected);
        std::printf("the same world without detectors: mean frame %.3f ms, worst %.3f ms; ratio of the means %.2f\n",
                    baseMean, baseline.times.worst, ratio);
    }
}

} // namespace

BENCHMARK(BM_DetectorWorldFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
