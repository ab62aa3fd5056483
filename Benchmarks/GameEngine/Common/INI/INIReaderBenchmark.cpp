// Reading a generated 20 MB definition text through the reader's field loop, beside a plain split
// of the same text into lines. Throughput is reported in bytes per second.
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/FileSystem/RAMFile.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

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

} // namespace
