// The settings store against plain file work on the same bytes:
// - creating the store from a Settings.ini and State.ini that set every key, against reading both
//   files and cutting them into lines (goal: within 5x);
// - saving after every key changed, against Os::writeFileAtomically of the same bytes (goal:
//   within 1.2x; both sync the file and the folder).
// After the run the program prints both ratios.

#include "GameEngine/Settings/SettingsFiles.h"
#include "GameEngine/Settings/SettingsStore.h"
#include "Platform/Os/NativeFiles.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A folder of the benchmark's own, the store's source while the program runs.
class BenchmarkFolder final : public SettingsSource {
public:
    // Creating the folder also installs this object as the settings source, so it has to exist
    // before the store is first asked for.
    BenchmarkFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so afterwards pattern holds the name of the
        // folder really created.
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        // Callers append a file name directly to the folder, so the closing slash is needed.
        m_folder = pattern + "/";
        setSettingsSource(this);
    }
    ~BenchmarkFolder()
    {
        // The store goes first, while its source and folder still exist; the files are removed
        // last.
        SettingsStore::destroyInstance();
        setSettingsSource(nullptr);
        // With an error code remove_all reports failure instead of throwing, which in a destructor
        // would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::string userDataFolder() const override { return m_folder; }
    std::string legacyUserDataFolder() const override { return {}; }
    bool mustNotSave() const override { return false; }

private:
    std::string m_folder;
};

// Built on the first call and destroyed at program exit, so all benchmarks share one folder and
// one source.
BenchmarkFolder& folder()
{
    static BenchmarkFolder instance;
    return instance;
}

// A valid value of the row; `second` picks another one where the kind has one.
std::string valueFor(const SettingsKeyDef& row, bool second)
{
    switch (row.kind) {
    case SettingsKind::Bool: return second ? "no" : "yes";
    case SettingsKind::Int:
    case SettingsKind::Real:
        // With a range, the two values are its ends, so both are accepted as in range; without one
        // they are 1 and 2.
        return row.hasRange() ? std::to_string(static_cast<long long>(second ? row.maxValue : row.minValue))
                              : (second ? "2" : "1");
    case SettingsKind::Choice: {
        const std::string_view choices = row.choices;
        const std::size_t bar = choices.find('|');
        // For "low|mid|high" bar is 3: the first value is "low", the second starts at 4 and runs 7
        // - 3 - 1 = 3 characters, "mid". With "low|high" the second find gives npos, the length
        // becomes huge and substr cuts it at the end, "high". A single choice gives the same text
        // both times.
        return std::string(second && bar != std::string_view::npos
                               ? choices.substr(bar + 1, choices.find('|', bar + 1) - bar - 1)
                               : choices.substr(0, bar));
    }
    case SettingsKind::Text: return second ? "some other text" : "some text";
    case SettingsKind::Resolution: return second ? "1920 1080" : "1024 768";
    case SettingsKind::List: return second ? "10.0.0.1;10.0.0.2" : "10.0.0.3";
    }
    return {};
}

void setEveryKey(SettingsStore& store, bool second)
{
    for (const SettingsKeyDef& row : settingsKeyTable())
        store.setValue(row.key, valueFor(row, second));
}

// Writes a Settings.ini and a State.ini that set every key.
void writeFullFiles()
{
    // Called for its side effect: it installs the source before the store is touched.
    folder();
    // Dropping the store and both files makes the save below start from nothing an earlier
    // benchmark left behind.
    SettingsStore::destroyInstance();
    std::filesystem::remove(folder().userDataFolder() + "Settings.ini");
    std::filesystem::remove(folder().userDataFolder() + "State.ini");
    setEveryKey(SettingsStore::instance(), false);
    if (!SettingsStore::save())
        std::abort();
    SettingsStore::destroyInstance();
}

void BM_CreateStoreFromFullFiles(benchmark::State& state)
{
    writeFullFiles();
    // The timed part covers both creating and destroying the store, since the next pass needs a
    // fresh one.
    for (auto _ : state) {
        benchmark::DoNotOptimize(&SettingsStore::instance());
        SettingsStore::destroyInstance();
    }
}
BENCHMARK(BM_CreateStoreFromFullFiles)->Unit(benchmark::kMicrosecond);

void BM_ReadAndSplitFullFiles(benchmark::State& state)
{
    writeFullFiles();
    for (auto _ : state) {
        for (const char* name : SettingsStore::FileNames) {
            const std::string text = readWholeFile(folder().userDataFolder() + name);
            std::vector<std::string_view> lines;
            std::string_view rest = text;
            // For "a\nb" the first pass finds the feed at 1, stores "a" and leaves "b"; the second
            // finds none, stores "b" and empties rest, which ends the loop. The views point into
            // text, so they are valid only within this pass.
            while (!rest.empty()) {
                const std::size_t feed = rest.find('\n');
                lines.push_back(rest.substr(0, feed));
                rest.remove_prefix(feed == std::string_view::npos ? rest.size() : feed + 1);
            }
            benchmark::DoNotOptimize(lines.data());
        }
    }
}
BENCHMARK(BM_ReadAndSplitFullFiles)->Unit(benchmark::kMicrosecond);

void BM_SaveAfterChangingEveryKey(benchmark::State& state)
{
    writeFullFiles();
    SettingsStore& store = SettingsStore::instance();
    // The files already hold the first values, so the first timed save must write the second ones.
    bool second = true;
    for (auto _ : state) {
        // Only the save is measured; setting the keys happens with the clock stopped.
        state.PauseTiming();
        setEveryKey(store, second);
        second = !second;
        state.ResumeTiming();
        if (!SettingsStore::save())
            state.SkipWithError("save failed");
    }
    SettingsStore::destroyInstance();
}
BENCHMARK(BM_SaveAfterChangingEveryKey)->Unit(benchmark::kMicrosecond);

void BM_WriteSameBytesAtomically(benchmark::State& state)
{
    // The two images the save alternates between, written the same way.
    writeFullFiles();
    SettingsStore& store = SettingsStore::instance();
    std::vector<std::pair<std::string, std::string>> images[2];
    // Both images are built before the loop, so the timed part only writes. Index 0 holds the
    // first values, 1 the second.
    for (int second = 0; second < 2; ++second) {
        setEveryKey(store, second != 0);
        for (int file = 0; file < SETTINGS_FILE_COUNT; ++file)
            images[second].emplace_back(folder().userDataFolder() + SettingsStore::FileNames[file],
                                        store.document(file).text());
    }
    SettingsStore::destroyInstance();
    // Starts with the second image, in the same order as the save benchmark, and the xor then
    // alternates 1, 0, 1.
    int second = 1;
    for (auto _ : state) {
        for (const auto& [path, bytes] : images[second])
            if (!Os::writeFileAtomically(path, bytes))
                state.SkipWithError("write failed");
        second ^= 1;
    }
}
BENCHMARK(BM_WriteSameBytesAtomically)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's real time per iteration for the ratios.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // Aggregates and failed runs are left out. A name reported more than once keeps its last
        // time.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

// Prints nothing when either side has no time, for example when a filter left it out. Times are in
// each benchmark's own unit, so both sides must be registered with the same one.
void printRatio(const RatioReporter& reporter, const char* measured, const char* baseline, double goal)
{
    const auto a = reporter.times.find(measured);
    const auto b = reporter.times.find(baseline);
    if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0.0)
        return;
    const double ratio = a->second / b->second;
    // The unrounded ratio is compared: 1.204 against a goal of 1.2 prints as 1.20 but counts as
    // NOT MET.
    std::printf("%s / %s = %.2f (goal: at most %.1f) %s\n", measured, baseline, ratio, goal,
                ratio <= goal ? "met" : "NOT MET");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered functions exactly, or the lookup fails and the line is
    // silently missing. A missed goal is only printed; the exit code stays 0.
    printRatio(reporter, "BM_CreateStoreFromFullFiles", "BM_ReadAndSplitFullFiles", 5.0);
    printRatio(reporter, "BM_SaveAfterChangingEveryKey", "BM_WriteSameBytesAtomically", 1.2);
    benchmark::Shutdown();
    return 0;
}
