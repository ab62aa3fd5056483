// The sorting renderer's pool sort against std::sort on 20,000 pool records, with random, sorted,
// reversed and equal keys. After the run the program prints our time against std::sort's for each
// kind (goal: at most 1.5 x on random keys, at most 3 x on the others).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Benchmarks/Support/RatioReporter.h"
#include "Renderer/YY3D2/Common/renderdevice/SortingRenderer.h"

namespace {

constexpr uint32_t RECORD_COUNT = 20000;

// The values serve as benchmark arguments and as indices into KIND_NAMES, so both lists must keep
// the same order. RANDOM and EQUAL also bound the registered range and the loop in main.
enum Kind { RANDOM, SORTED, REVERSED, EQUAL };
const char* const KIND_NAMES[] = {"Random", "Sorted", "Reversed", "Equal"};

std::vector<SortingPoolRecord> Make_Records(Kind kind)
{
    std::vector<SortingPoolRecord> records(RECORD_COUNT);
    uint32_t seed = 12345;
    for (uint32_t i = 0; i < RECORD_COUNT; ++i) {
        seed = seed * 1664525u + 1013904223u;
        float key = 0.0f;
        switch (kind) {
        // The upper 24 bits of the seed fit a float exactly; divided by 2^24 they lie in [0, 1),
        // giving keys above -1000 and up to 0. The sorted keys climb from -1000 to about -0.05,
        // and the reversed ones fall from 0 to about -999.95.
        case RANDOM: key = -1000.0f * float(seed >> 8) / float(1u << 24); break;
        case SORTED: key = float(i) * 0.05f - 1000.0f; break;
        case REVERSED: key = -float(i) * 0.05f; break;
        case EQUAL: key = -50.0f; break;
        }
        // The largest index is 19999 + 2 = 20001, which still fits 16 bits.
        records[i] = {{uint16_t(i), uint16_t(i + 1), uint16_t(i + 2)}, uint16_t(i % 4096), key};
    }
    return records;
}

void BM_PoolSort(benchmark::State& state)
{
    const std::vector<SortingPoolRecord> source = Make_Records(Kind(state.range(0)));
    std::vector<SortingPoolRecord> records;
    for (auto _ : state) {
        // Sorting is done in place, so each pass needs a new copy; without it, all passes after
        // the first would sort ordered data. The copy is timed in both benchmarks and so is part
        // of the ratio.
        records = source;
        Sort_Pool_Records(records.data(), RECORD_COUNT);
        benchmark::DoNotOptimize(records.data());
    }
}

void BM_StdSort(benchmark::State& state)
{
    const std::vector<SortingPoolRecord> source = Make_Records(Kind(state.range(0)));
    std::vector<SortingPoolRecord> records;
    for (auto _ : state) {
        records = source;
        std::sort(records.begin(), records.end(),
                  [](const SortingPoolRecord& a, const SortingPoolRecord& b) { return a.key < b.key; });
        benchmark::DoNotOptimize(records.data());
    }
}

// DenseRange includes both ends, giving the arguments 0 to 3.
BENCHMARK(BM_PoolSort)->DenseRange(RANDOM, EQUAL)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdSort)->DenseRange(RANDOM, EQUAL)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(argc, argv, [](const RatioReporter& reporter) {
        for (int kind = RANDOM; kind <= EQUAL; ++kind) {
            // The library appends the argument to the name, so random keys are reported as
            // "BM_PoolSort/0".
            const std::string ours = "BM_PoolSort/" + std::to_string(kind);
            const std::string theirs = "BM_StdSort/" + std::to_string(kind);
            std::printf("%s keys: ", KIND_NAMES[kind]);
            reporter.printTimeRatio(ours.c_str(), theirs.c_str(), kind == RANDOM ? 1.5 : 3.0);
        }
    });
}
