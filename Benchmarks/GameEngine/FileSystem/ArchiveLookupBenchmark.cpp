// Mounting a .big archive of 10,000 entries and 100,000 name lookups in the mounted archives,
// against a std::unordered_map of the same names as the baseline; the lookup ratio is printed after
// the runs (goal: at most 1.5 x).
#include "Benchmarks/Support/RatioReporter.h"
#include "GameEngine/FileSystem/ArchiveFileSystem.h"
#include "GameEngine/FileSystem/BigSource.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Builds a .big archive image in memory from generated names, mounts it through BigSource into an
// ArchiveFileSystem, and times the mount and the lookups separately. The archive and the hash map
// are asked the same names in the same order. After the runs, main picks the two lookup results by
// their registered names, so renaming a benchmark function means changing the strings there too.
constexpr int ENTRY_COUNT = 10'000;
constexpr int LOOKUP_COUNT = 100'000;

std::vector<std::string> entryNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < ENTRY_COUNT; ++i)
        names.push_back("Data\\INI\\Object\\Faction" + std::to_string(i % 17) + "\\Unit" + std::to_string(i) + ".ini");
    return names;
}

// Layout: a 16-byte header (tag, total size, entry count, data start), then per entry an offset, a
// size and a zero-terminated name, then one byte of data per entry.
std::string bigArchive(const std::vector<std::string>& names)
{
    // Writes the most significant byte first: 10,000 (0x2710) becomes 00 00 27 10.
    auto put = [](std::string& out, uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>((value >> shift) & 0xFF);
    };
    uint32_t directory = 16;
    // Each directory entry takes 4 bytes of offset, 4 of size, the name and its terminator, hence
    // 9 plus the name. The sum is where the data begins, which the offsets below depend on.
    for (const std::string& name : names)
        directory += 9 + static_cast<uint32_t>(name.size());
    std::string out = "BIGF";
    put(out, directory + static_cast<uint32_t>(names.size()));
    put(out, static_cast<uint32_t>(names.size()));
    put(out, directory);
    for (std::size_t i = 0; i < names.size(); ++i) {
        put(out, directory + static_cast<uint32_t>(i));
        put(out, 1);
        out += names[i];
        out += '\0';
    }
    out.append(names.size(), 'x');
    return out;
}

// Lookups spelled as callers do: mixed case, both separators; every fifth one misses.
std::vector<std::string> lookupNames(const std::vector<std::string>& names)
{
    std::vector<std::string> lookups;
    for (int i = 0; i < LOOKUP_COUNT; ++i) {
        // 7919 shares no factor with 10,000, so each run of 10,000 lookups visits every name once,
        // in scattered order. The largest product, 99,999 * 7919, is about 792 million and still
        // fits an int.
        std::string name = names[(i * 7919) % ENTRY_COUNT];
        if (i % 5 == 0)
            name += ".missing";
        if (i % 2 == 0)
            for (char& c : name)
                c = c == '\\' ? '/' : static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        lookups.push_back(std::move(name));
    }
    return lookups;
}

void BM_MountArchiveOf10000Entries(benchmark::State& state)
{
    // Built before the loop, so the timing covers the mount and the file system's construction and
    // destruction, not the making of the image.
    const std::string bytes = bigArchive(entryNames());
    for (auto _ : state) {
        ArchiveFileSystem archives;
        archives.mountSource(
            Engine::Vfs::BigSource::mount("bench.big", std::make_shared<Engine::Vfs::MemoryByteSource>(bytes)),
            MountGroup::BaseArchive);
        benchmark::DoNotOptimize(archives.snapshot()->index().size());
    }
}
BENCHMARK(BM_MountArchiveOf10000Entries)->Unit(benchmark::kMillisecond);

void BM_ArchiveLookups100000(benchmark::State& state)
{
    const std::vector<std::string> names = entryNames();
    ArchiveFileSystem archives;
    archives.mountSource(
        Engine::Vfs::BigSource::mount("bench.big", std::make_shared<Engine::Vfs::MemoryByteSource>(bigArchive(names))),
        MountGroup::BaseArchive);
    const std::vector<std::string> lookups = lookupNames(names);
    for (auto _ : state) {
        int found = 0;
        for (const std::string& name : lookups)
            found += archives.doesFileExist(name) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ArchiveLookups100000)->Unit(benchmark::kMillisecond);

// Baseline: exact-spelling lookups in a plain hash map (no case folding, no snapshot).
void BM_UnorderedMapLookups100000(benchmark::State& state)
{
    const std::vector<std::string> names = entryNames();
    std::unordered_map<std::string, int> map;
    for (std::size_t i = 0; i < names.size(); ++i)
        map.emplace(names[i], static_cast<int>(i));
    const std::vector<std::string> lookups = lookupNames(names);
    for (auto _ : state) {
        // The even lookups were respelled and every fifth has a suffix, so 40,000 of the 100,000
        // match here.
        int found = 0;
        for (const std::string& name : lookups)
            found += map.count(name) != 0 ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_UnorderedMapLookups100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(argc, argv, [](const RatioReporter& reporter) {
        reporter.printTimeRatio("BM_ArchiveLookups100000", "BM_UnorderedMapLookups100000", 1.5);
    });
}
