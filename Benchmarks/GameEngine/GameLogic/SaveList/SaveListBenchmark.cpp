// Listing the save folder reads the header and the information block of each file and stops there,
// so 50 saves that each embed a 4 MiB map list about as fast as 50 saves without one (goal: within
// 1.2 x).
#include "Benchmarks/Support/RatioReporter.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/System/GameState.h"
#include "GameEngine/Settings/XferSave.h"
#include "Platform/Os/NativeFiles.h"
#include "Tests/Support/TempFolder.h"
#include "Tests/Support/UserDataEnvironment.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int SAVES = 50;
constexpr int32_t MAP_BYTES = 4 << 20;

// A save folder of its own with 50 saves, each with a map block of `mapBytes`.
class SaveFolder {
public:
    explicit SaveFolder(int32_t mapBytes) : m_global(Tests::userDataEnvironment(m_documents))
    {
        TheWritableGlobalData = &m_global;
        state.addBlock(AsciiString("CHUNK_GameState"), &state);
        state.addBlock(AsciiString("CHUNK_GameStateMap"), &state);
        Os::createFolders(state.saveFolder().str());
        const std::vector<uint8_t> map(static_cast<std::size_t>(mapBytes), 0x5A);
        for (int i = 0; i < SAVES; ++i) {
            AsciiString name;
            name.format("%08d.sav", i);
            XferSave out;
            out.open(state.savePath(name));
            AsciiString text("TQSAVE");
            out.xferAsciiString(text);
            int32_t version = 1;
            out.xferInt(version);
            text = "Jan 1 2026 00:00:00 x64";
            out.xferAsciiString(text);
            text = "CHUNK_GameState";
            out.xferAsciiString(text);
            out.beginBlock();
            state.xfer(out);
            out.endBlock();
            text = "CHUNK_GameStateMap";
            out.xferAsciiString(text);
            out.beginBlock();
            if (!map.empty())
                out.xferUser(const_cast<uint8_t*>(map.data()), mapBytes);
            out.endBlock();
            text = "SG_EOF";
            out.xferAsciiString(text);
            out.close();
        }
    }
    ~SaveFolder() { TheWritableGlobalData = nullptr; }

    GameState state;

private:
    Tests::TempFolder m_documents;
    GlobalData m_global;
};

void listSaves(benchmark::State& run, int32_t mapBytes)
{
    SaveFolder folder(mapBytes);
    for (auto _ : run) {
        folder.state.listSaveGames();
        benchmark::DoNotOptimize(folder.state.saveList().size());
    }
    if (folder.state.saveList().size() != static_cast<std::size_t>(SAVES))
        run.SkipWithError("not every save was listed");
}

void BM_ListSavesWith4MiBMaps(benchmark::State& run)
{
    listSaves(run, MAP_BYTES);
}
void BM_ListSavesWithoutMaps(benchmark::State& run)
{
    listSaves(run, 0);
}

// One listing a run, nine runs: the medians are compared (a single listing takes about a
// millisecond, where the machine's noise is of the same size).
BENCHMARK(BM_ListSavesWith4MiBMaps)->Iterations(1)->Repetitions(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListSavesWithoutMaps)->Iterations(1)->Repetitions(9)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(argc, argv, [](const RatioReporter& reporter) {
        reporter.printTimeRatio("BM_ListSavesWith4MiBMaps/iterations:1/repeats:9",
                                "BM_ListSavesWithoutMaps/iterations:1/repeats:9", 1.2);
    });
}
