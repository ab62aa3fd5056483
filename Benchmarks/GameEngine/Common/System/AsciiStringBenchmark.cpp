// AsciiString copies (a shared buffer and an atomic count) against std::string copies (a deep copy
// once the text outgrows the small-string buffer), for a short name and a typical path.

#include "GameEngine/Common/System/AsciiString.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const char* textOfLength(int length)
{
    static const std::string source(1024, 'p');
    return source.c_str() + source.size() - static_cast<std::size_t>(length);
}

void asciiStringCopy(benchmark::State& state)
{
    const AsciiString original(textOfLength(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        AsciiString copy = original;
        benchmark::DoNotOptimize(copy);
    }
}

void stdStringCopy(benchmark::State& state)
{
    const std::string original(textOfLength(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        std::string copy = original;
        benchmark::DoNotOptimize(copy);
    }
}

// Copy, then write to the copy: the shared buffer is copied at the first write.
void asciiStringCopyAndAppend(benchmark::State& state)
{
    const AsciiString original(textOfLength(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        AsciiString copy = original;
        copy += ".ini";
        benchmark::DoNotOptimize(copy);
    }
}

void stdStringCopyAndAppend(benchmark::State& state)
{
    const std::string original(textOfLength(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        std::string copy = original;
        copy += ".ini";
        benchmark::DoNotOptimize(copy);
    }
}

} // namespace

BENCHMARK(asciiStringCopy)->Arg(10)->Arg(64)->Arg(512);
BENCHMARK(stdStringCopy)->Arg(10)->Arg(64)->Arg(512);
BENCHMARK(asciiStringCopyAndAppend)->Arg(10)->Arg(64)->Arg(512);
BENCHMARK(stdStringCopyAndAppend)->Arg(10)->Arg(64)->Arg(512);
