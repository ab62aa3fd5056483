// The model draw's best state for 1,000 distinct model-condition sets: scored afresh (a new record
// whose cache is empty, made outside the timing) against the same sets answered by the record's
// cache. The data has 40 condition states of one to four conditions each, as a large unit's draw
// does. The rate ratio is printed after the runs; goal: the cached lookups at least 5 x faster.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Benchmarks/Support/RatioReporter.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawModuleKinds.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DModelDrawModuleData.h"
#include "Tests/GameEngineDevice/Y3DDevice/DefinitionReading.h"

namespace {

constexpr int QUERIES = 1000;
constexpr int STATES = 40;

// Builds one ModelDraw block as INI text: a default state, then STATES condition states whose
// models are named m0 to m39, so that each state can be told from the others.
std::string definition()
{
    std::mt19937 random(7);
    std::string text = "ModelDraw\n  DefaultConditionState\n    Model = base\n  End\n";
    for (int state = 0; state < STATES; ++state) {
        text += "  ConditionState =";
        // The count cycles through 1, 2, 3, 4. State 5 gets 1 + 5 % 4 = 2 conditions, at indexes
        // 35 and 48, each taken modulo the number of condition names so the lookup stays inside
        // the table.
        const int count = 1 + state % 4;
        for (int i = 0; i < count; ++i)
            text += std::string(" ") + ModelConditionNames[(state * 7 + i * 13) % MODEL_CONDITION_COUNT];
        text += "\n    Model = m" + std::to_string(state) + "\n  End\n";
    }
    return text + "End\n";
}

// Hand-over slot between the parse callback, which captures nothing and so has no other place to
// leave its record, and readData, which takes the record out again. It is empty between calls.
std::unique_ptr<ModuleData>& made()
{
    static std::unique_ptr<ModuleData> data;
    return data;
}

std::unique_ptr<Y3DModelDrawModuleData> readData()
{
    static const BlockParse blocks[] = {
        {"ModelDraw", [](INI& ini) { made().reset(createModelDrawModuleData(&ini)); }},
        {nullptr, nullptr},
    };
    // The text is built once, but parsed again on every call, so each caller gets a record of its
    // own that no earlier lookup has touched.
    static const std::string text = definition();
    std::string detail;
    if (Tests::readDefinitions(blocks, text, "Bench.ini", &detail) != 0)
        std::abort();
    // release() empties the slot and makes the caller the only owner. The downcast relies on the
    // callback having stored what createModelDrawModuleData made.
    return std::unique_ptr<Y3DModelDrawModuleData>(static_cast<Y3DModelDrawModuleData*>(made().release()));
}

// The sets must differ from each other: a repeated one would be answered from the cache in
// BM_ScoredStates and would not be scored. The fixed seed gives both benchmarks the same sets in
// every run.
const std::vector<ModelConditionFlags>& queries()
{
    static const std::vector<ModelConditionFlags> sets = [] {
        std::mt19937 random(11);
        std::vector<ModelConditionFlags> all;
        while (all.size() < QUERIES) {
            ModelConditionFlags flags;
            // The same condition can be drawn twice and then sets one bit only, so a set holds one
            // to five conditions.
            for (int i = 0; i < 5; ++i)
                flags.set(static_cast<int>(random() % MODEL_CONDITION_COUNT));
            bool seen = false;
            for (const ModelConditionFlags& other : all)
                seen = seen || other == flags;
            if (!seen)
                all.push_back(flags);
        }
        return all;
    }();
    return sets;
}

void BM_ScoredStates(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Y3DModelDrawModuleData> data = readData();
        state.ResumeTiming();
        for (const ModelConditionFlags& flags : queries())
            benchmark::DoNotOptimize(data->findBestState(flags));
        // Freeing the record and its filled cache is kept out of the time, like the parsing above.
        state.PauseTiming();
        data.reset();
        state.ResumeTiming();
    }
    // kIsRate divides the total by the measured time: 20 iterations are 20,000 lookups, and over
    // half a second that is 40,000 a second. main finds the counter by this name.
    state.counters["lookups"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * QUERIES, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScoredStates)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CachedStates(benchmark::State& state)
{
    std::unique_ptr<Y3DModelDrawModuleData> data = readData();
    // This untimed pass puts every set into the cache, so the timed loop below meets no set for
    // the first time.
    for (const ModelConditionFlags& flags : queries())
        data->findBestState(flags);
    for (auto _ : state)
        for (const ModelConditionFlags& flags : queries())
            benchmark::DoNotOptimize(data->findBestState(flags));
    state.counters["lookups"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * QUERIES, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CachedStates)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    NameKeyGenerator keys;
    // The global points at a local of main, so it is set before the benchmarks parse anything and
    // cleared before the local goes out of scope.
    TheNameKeyGenerator = &keys;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Repetitions(5) adds "/repeats:5" to the reported names, so a changed repetition count has to
    // be changed here too.
    reporter.printRateRatio("BM_CachedStates/repeats:5", "BM_ScoredStates/repeats:5", "lookups", 5.0);
    benchmark::Shutdown();
    TheNameKeyGenerator = nullptr;
}
