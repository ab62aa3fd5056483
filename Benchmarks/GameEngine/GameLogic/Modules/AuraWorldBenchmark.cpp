// The logic frame of 1,000 damaged infantry units among 40 area healers and 20 propaganda towers,
// for 300 logic frames, against the same units without the auras; the mean frame of each and
// their ratio are printed, a record of what the auras cost (no goal). Headless, on the module
// bench's harness; ORVANE_MODULE_BENCH_FRAMES shortens it.
#include "Benchmarks/GameEngine/GameLogic/AI/FrameTimes.h"
#include "Tests/Support/ModuleBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr uint32_t DEFAULT_FRAMES = 300;
constexpr int32_t UNITS = 1000;
constexpr int32_t HEALERS = 40;
constexpr int32_t TOWERS = 20;

uint32_t frameCount()
{
    const char* text = std::getenv("ORVANE_MODULE_BENCH_FRAMES");
    const long frames = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return frames > 0 ? static_cast<uint32_t>(frames) : DEFAULT_FRAMES;
}

// Units far from full health, so every heal lands; healers heal every 300 ms within 60 units,
// towers pulse every 500 ms over 80.
const char* const AURA_TYPES =
    "Weapon Rifle\n  PrimaryDamage = 5\n  AttackRange = 100\n  DamageType = SMALL_ARMS\nEnd\n"
    "Object Unit\n  KindOf = INFANTRY SCORE\n  WeaponSet\n    Conditions = None\n    Weapon = PRIMARY Rifle\n  End\n"
    "  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 1000000\n    InitialHealth = 10\n  End\nEnd\n"
    "Object Healer\n  KindOf = STRUCTURE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 500\n"
    "    InitialHealth = 500\n  End\n  Behavior = AutoHealBehavior ModuleTag_Heal\n    StartsActive = Yes\n"
    "    HealingAmount = 5\n    HealingDelay = 300\n    Radius = 60\n  End\nEnd\n"
    "Object Tower\n  KindOf = STRUCTURE\n  Body = ActiveBody ModuleTag_Body\n    MaxHealth = 500\n"
    "    InitialHealth = 500\n  End\n  Behavior = PropagandaTowerBehavior ModuleTag_Tower\n    Radius = 80\n"
    "    DelayBetweenUpdates = 500\n  End\nEnd\n";

FrameTimes runWorld(bool auras, uint32_t frames)
{
    FrameTimes times;
    Tests::DamageTestHarness harness;
    Tests::useLogicModuleKinds(harness.modules);
    harness.loadDefinitions(AURA_TYPES);
    for (int32_t i = 0; i < UNITS; ++i)
        harness.place("Unit", 1, {12.0f * static_cast<float>(i % 40), 12.0f * static_cast<float>(i / 40), 0.0f});
    if (auras) {
        for (int32_t i = 0; i < HEALERS; ++i)
            harness.place("Healer", 1, {60.0f * static_cast<float>(i % 8), 60.0f * static_cast<float>(i / 8), 0.0f});
        for (int32_t i = 0; i < TOWERS; ++i)
            harness.place("Tower", 1, {100.0f * static_cast<float>(i % 5), 75.0f * static_cast<float>(i / 5), 0.0f});
    }
    for (uint32_t frame = 0; frame < frames; ++frame)
        times.time([&] { harness.runFrame(); });
    return times;
}

void BM_AuraWorldFrame(benchmark::State& state)
{
    const uint32_t frames = frameCount();
    for (auto _ : state) {
        const FrameTimes withAuras = runWorld(true, frames);
        const FrameTimes baseline = runWorld(false, frames);
        const double ratio = baseline.mean() > 0.0 ? withAuras.mean() / baseline.mean() : 0.0;
        state.counters["mean_frame_ms"] = withAuras.mean();
        state.counters["baseline_mean_frame_ms"] = baseline.mean();
        state.counters["aura_ratio"] = ratio;
        std::printf(
            "%d units, %d area healers and %d propaganda towers, %u frames: mean frame %.3f ms, worst %.3f ms\n", UNITS,
            HEALERS, TOWERS, frames, withAuras.mean(), withAuras.worst);
        std::printf("the same units without auras: mean frame %.3f ms; aura ratio %.2f\n", baseline.mean(), ratio);
    }
}

} // namespace

BENCHMARK(BM_AuraWorldFrame)->Iterations(1)->Unit(benchmark::kMillisecond);
