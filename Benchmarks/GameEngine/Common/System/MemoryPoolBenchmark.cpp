// Engine allocators against the system heap: a named pool, the size-bucket allocator behind
// allocateBytesZeroed, and the global operator new, each taking and returning a batch of blocks.
// The engine's blocks are zero-filled; calloc is the like-for-like system baseline, malloc the
// cheapest one.

#include "Benchmarks/Support/RatioReporter.h"
#include "GameEngine/Common/System/GameMemory.h"
#include "GameEngine/Common/System/MemoryPool.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <new>
#include <string>

namespace {

constexpr int BATCH = 64;

template <typename Allocate, typename Free>
void runBatches(benchmark::State& state, Allocate allocate, Free release)
{
    const std::size_t bytes = std::size_t(state.range(0));
    std::array<void*, BATCH> blocks{};
    for (auto _ : state) {
        for (void*& block : blocks) {
            block = allocate(bytes);
            benchmark::DoNotOptimize(block);
        }
        for (void* block : blocks)
            release(block);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
}

void BM_MemoryPool(benchmark::State& state)
{
    // One pool per size and thread, big enough for a batch: the steady state of a warmed-up pool.
    MemoryPool pool("BenchmarkPool" + std::to_string(state.range(0)), std::size_t(state.range(0)), BATCH, BATCH);
    runBatches(
        state, [&](std::size_t) { return pool.allocateBlockZeroed(); }, [&](void* b) { pool.freeBlock(b); });
}

void BM_SizeBuckets(benchmark::State& state)
{
    runBatches(state, allocateBytesZeroed, freeBytes);
}

void BM_GlobalNew(benchmark::State& state)
{
    runBatches(
        state, [](std::size_t n) { return ::operator new(n); }, [](void* b) { ::operator delete(b); });
}

void BM_Calloc(benchmark::State& state)
{
    runBatches(
        state, [](std::size_t n) { return std::calloc(1, n); }, std::free);
}

void BM_Malloc(benchmark::State& state)
{
    runBatches(state, std::malloc, std::free);
}

} // namespace

BENCHMARK(BM_MemoryPool)->RangeMultiplier(4)->Range(16, 1024);
BENCHMARK(BM_SizeBuckets)->RangeMultiplier(4)->Range(16, 1024);
BENCHMARK(BM_GlobalNew)->RangeMultiplier(4)->Range(16, 1024);
BENCHMARK(BM_Calloc)->RangeMultiplier(4)->Range(16, 1024);
BENCHMARK(BM_Malloc)->RangeMultiplier(4)->Range(16, 1024);
// Four threads on the size buckets (through their thread caches) against the system heap's
// per-thread caches.
BENCHMARK(BM_SizeBuckets)->Arg(64)->Threads(4);
BENCHMARK(BM_Malloc)->Arg(64)->Threads(4);

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(argc, argv, [](const RatioReporter& reporter) {
        reporter.printRateRatio("BM_SizeBuckets/64", "BM_Malloc/64", "items_per_second", 0.0);
        reporter.printRateRatio("BM_SizeBuckets/64/threads:4", "BM_Malloc/64/threads:4", "items_per_second", 0.8);
    });
}
