// Reading a generated 20 MB definition text through the reader's field loop, with field tables of
// the engine's sizes, beside a plain split of the same text into lines. Throughput is reported in
// bytes per second, and after the runs the reader's throughput against the split's as a ratio (the
// goal is 1 : 4 or better). The ratio compares each side's fastest of several repetitions: on a
// shared host the processor under the reader is at times slowed by its neighbours for seconds on
// end, which slows the compute-bound reader but not the memory-bound split, so single runs would
// measure the neighbours rather than the code.
#include "Benchmarks/Support/RatioReporter.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/FileSystem/RAMFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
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
    int32_t filler = 0;
};

// A field table the size of the engine's large ones (346 rows for objects, 114 for weapons): the
// fields the text uses sit spread over it, the other rows are named fillers.
class FieldTable {
public:
    FieldTable(int rowCount, std::vector<FieldParse> used)
    {
        const int spacing = rowCount / static_cast<int>(used.size() + 1);
        for (int row = 0, next = 0; row < rowCount; ++row) {
            if (next < static_cast<int>(used.size()) && row == spacing * (next + 1)) {
                m_rows.push_back(used[static_cast<std::size_t>(next++)]);
                continue;
            }
            m_names.push_back(std::make_unique<std::string>("UnusedField" + std::to_string(row)));
            m_rows.push_back({m_names.back()->c_str(), INI::parseInt, nullptr, offsetof(Definition, filler)});
        }
        m_rows.push_back({nullptr, nullptr, nullptr, 0});
    }
    const FieldParse* rows() const { return m_rows.data(); }

private:
    std::vector<std::unique_ptr<std::string>> m_names;
    std::vector<FieldParse> m_rows;
};

const FieldParse* objectFields()
{
    static const FieldTable table(346, {
                                           {"HitPoints", INI::parseInt, nullptr, offsetof(Definition, hitPoints)},
                                           {"Speed", INI::parsePerSecond, nullptr, offsetof(Definition, speed)},
                                           {"DisplayName", INI::parseAsciiString, nullptr, offsetof(Definition, name)},
                                           {"Offset", INI::parseCoord3D, nullptr, offsetof(Definition, offset)},
                                       });
    return table.rows();
}

const FieldParse* weaponFields()
{
    static const FieldTable table(114,
                                  {
                                      {"Delay", INI::parseMillisecondsToFrames, nullptr, offsetof(Definition, delay)},
                                      {"Damage", INI::parseInt, nullptr, offsetof(Definition, hitPoints)},
                                  });
    return table.rows();
}

void objectBlock(INI& ini)
{
    Definition definition;
    ini.nextToken();
    ini.parseFields(&definition, objectFields());
    benchmark::DoNotOptimize(definition.hitPoints);
}

void weaponBlock(INI& ini)
{
    Definition definition;
    ini.nextToken();
    ini.parseFields(&definition, weaponFields());
    benchmark::DoNotOptimize(definition.delay);
}

const BlockParse Blocks[] = {{"Object", objectBlock}, {"Weapon", weaponBlock}, {nullptr, nullptr}};

const std::string& definitionText()
{
    static const std::string text = [] {
        std::string out;
        out.reserve(21 << 20);
        for (int i = 0; out.size() < (20u << 20); ++i) {
            out += "; unit " + std::to_string(i) + "\r\nObject Unit" + std::to_string(i) + "\r\n";
            out += "  HitPoints = " + std::to_string(100 + i % 900) + "\r\n";
            out += "  Speed     = 30.5 ; per second\r\n";
            out += "  DisplayName = \"Unit Number " + std::to_string(i) + "\"\r\n";
            out += "  Offset    = X:1.5 Y:-2 Z:0.25\r\n";
            out += "End\r\n\r\nWeapon Gun" + std::to_string(i) + "\r\n";
            out += "  Delay     = " + std::to_string(i % 5000) + "\r\n";
            out += "  Damage    = " + std::to_string(10 + i % 90) + "\r\n";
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
double fastest(const std::vector<double>& times)
{
    return times.empty() ? 0.0 : *std::min_element(times.begin(), times.end());
}

constexpr int Repetitions = 9; // the names below carry it

BENCHMARK(BM_ReadDefinitions)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(Repetitions)
    ->ComputeStatistics("min", fastest);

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
BENCHMARK(BM_SplitLinesBaseline)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(Repetitions)
    ->ComputeStatistics("min", fastest);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(argc, argv, [](const RatioReporter& reporter) {
        // Processor milliseconds over the same text, as the byte rates count; the "min" statistic of a
        // rate counter would be the slowest run, so the rates come from the fastest times.
        const double readerMs = reporter.cpuTime("BM_ReadDefinitions/repeats:9");
        const double baselineMs = reporter.cpuTime("BM_SplitLinesBaseline/repeats:9");
        const double mebibytes = static_cast<double>(definitionText().size()) / 1048576.0;
        const double reader = readerMs > 0.0 ? mebibytes * 1000.0 / readerMs : 0.0;
        const double baseline = baselineMs > 0.0 ? mebibytes * 1000.0 / baselineMs : 0.0;
        if (reader > 0.0 && baseline > 0.0)
            std::printf(
                "Reader against line splitting, fastest of each: 1 : %.2f (%.0f MiB/s against %.0f MiB/s; goal 1 : 4 or better) %s\n",
                baseline / reader, reader, baseline, baseline / reader <= 4.0 ? "met" : "NOT MET");
    });
}
