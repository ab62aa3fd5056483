// Reading a generated 20 MB definition text through the reader's field loop, beside a plain split
// of the same text into lines. Throughput is reported in bytes per second, and after the runs the
// reader's throughput against the split's as a ratio (the goal is 1 : 4 or better).
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/FileSystem/RAMFile.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Definition {
    int32_t hitPoints = 0;
    float speed = 0.0f;
    uint32_t delay = 0;
    AsciiString name;
    Coord3D offset;
};

const FieldParse DefinitionFields[] = {
    {"HitPoints", INI::parseInt, nullptr, offsetof(Definition, hitPoints)},
    {"Speed", INI::parsePerSecond, nullptr, offsetof(Definition, speed)},
    {"Delay", INI::parseMillisecondsToFrames, nullptr, offsetof(Definition, delay)},
    {"DisplayName", INI::parseAsciiString, nullptr, offsetof(Definition, name)},
    {"Offset", INI::parseCoord3D, nullptr, offsetof(Definition, offset)},
    {nullptr, nullptr, nullptr, 0},
};

void definitionBlock(INI& ini)
{
    Definition definition;
    ini.nextToken();
    ini.parseFields(&definition, DefinitionFields);
    benchmark::DoNotOptimize(definition.hitPoints);
}

const BlockParse Blocks[] = {{"Object", definitionBlock}, {nullptr, nullptr}};

const std::string& definitionText()
{
    static const std::string text = [] {
        std::string out;
        out.reserve(21 << 20);
        for (int i = 0; out.size() < (20u << 20); ++i) {
            out += "; unit " + std::to_string(i) + "\r\nObject Unit" + std::to_string(i) + "\r\n";
            out += "  HitPoints = " + std::to_string(100 + i % 900) + "\r\n";
            out += "  Speed     = 30.5 ; per second\r\n";
            out += "  Delay     = " + std::to_string(i % 5000) + "\r\n";
            out += "  DisplayName = \"Unit Number " + std::to_string(i) + "\"\r\n";
            out += "  Offset    = X:1.5 Y:-2 Z:0.25\r\n";
            out += "End\r\n\r\n";
        }
        return out;
    }();
    return text;
}

void BM_ReadDefinitions(benchmark::State& state)
{
    const std::string& text = definitionText();
    for (auto _ : state) {
        auto bytes = std::make_unique<char[]>(text.size());
        std::memcpy(bytes.get(), text.data(), text.size());
        auto* file = new RAMFile;
        file->openFromBuffer("Bench.ini", std::move(bytes), text.size());
        INI ini(Blocks);
        ini.loadOpenFile(file, "Bench.ini", INI_LOAD_NORMAL, nullptr);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadDefinitions)->Unit(benchmark::kMillisecond);

// Baseline: a copy of the text split into lines at each newline.
void BM_SplitLinesBaseline(benchmark::State& state)
{
    const std::string& text = definitionText();
    for (auto _ : state) {
        auto bytes = std::make_unique<char[]>(text.size());
        std::memcpy(bytes.get(), text.data(), text.size());
        std::size_t lines = 0;
        const char* p = bytes.get();
        const char* const end = p + text.size();
        while (p < end) {
            const void* newline = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            p = newline != nullptr ? static_cast<const char*>(newline) + 1 : end;
            ++lines;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SplitLinesBaseline)->Unit(benchmark::kMillisecond);

// The console report, keeping each benchmark's last bytes per second for the ratio.
class RateKeepingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const auto rate = run.counters.find("bytes_per_second");
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && rate != run.counters.end())
                m_rates[run.benchmark_name()] = rate->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    double rate(const std::string& name) const
    {
        const auto found = m_rates.find(name);
        return found != m_rates.end() ? found->second : 0.0;
    }

private:
    std::map<std::string, double> m_rates;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RateKeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double reader = reporter.rate("BM_ReadDefinitions");
    const double baseline = reporter.rate("BM_SplitLinesBaseline");
    if (reader > 0.0 && baseline > 0.0)
        std::printf("Reader against line splitting: 1 : %.2f (%.0f MiB/s against %.0f MiB/s; goal 1 : 4 or better)\n",
                    baseline / reader, reader / 1048576.0, baseline / 1048576.0);
    return 0;
}
