// 200 DDS textures (128 × 128 BC1 with their mip chains, art-writer files) loaded on the render core
// over the CPU fake back end, 20 requested per frame: foreground-only loads (every read on the
// render thread) against the background loader (reads on the loader thread, the render thread
// locks and hands over) in the same run. Each reports the render thread's time per frame (the
// requests and the loader's update; the wait between frames is not counted), and the file's own
// main prints their ratio. The background loader is meant to cost the render thread less per frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Benchmarks/Support/RatioReporter.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/TextureLoader.h"
#include "Tests/Support/FakeGpuLibraryFront.h"
#include "Tests/Support/TempFolder.h"
#include "Tools/ArtWriter/ArtWriter.h"

namespace {

constexpr int TEXTURES = 200;
constexpr int PER_FRAME = 20;
// Frames allowed for the background loads to finish before the run counts as failed. Each run has a
// fixed number of loads (the manual time per frame is far below a run's real time).
constexpr int MAX_FRAMES = 5000;

using Clock = std::chrono::steady_clock;

// The art-writer files, written once per run.
const std::vector<std::string>& Texture_Files()
{
    static const std::vector<std::string> files = [] {
        // A folder of this process's own, removed when the program ends.
        static const Tests::TempFolder folder;
        const std::filesystem::path dir = folder.path();
        std::vector<std::string> paths;
        for (int i = 0; i < TEXTURES; ++i) {
            ArtWriter::DdsDescription description;
            description.width = 128;
            description.height = 128;
            description.format = 71; // BC1
            description.mipLevels = 0;
            description.levels = {ArtWriter::Fill::Solid({uint8_t(i), uint8_t(255 - i), 64, 255})};
            const std::string path = (dir / ("texture" + std::to_string(i) + ".dds")).string();
            ArtWriter::Write_File(path, ArtWriter::Write_Dds(description));
            paths.push_back(path);
        }
        return paths;
    }();
    return files;
}

// The library front on the fake back end with the loader's request entries installed.
struct LoaderDevice {
    LoaderDevice()
    {
        front.Bind();
        front.Start(64, 64);
        TextureLoaderHooks hooks;
        hooks.requestForeground = TextureLoader::Request_Foreground_Load;
        hooks.requestBackground = TextureLoader::Request_Background_Load;
        hooks.forgetTask = TextureLoader::Forget_Task;
        TextureClass::Set_Loader_Hooks(hooks);
    }
    ~LoaderDevice()
    {
        TextureClass::Set_Loader_Hooks({});
        TextureLoader::Stop();
        TextureLoader::Free_Queues();
        front.Release();
    }
    FakeGpuLibraryFront front;
};

// Textures of the files that ask for nothing until requested.
std::vector<TextureClass*> Quiet_Textures()
{
    const TextureLoaderHooks hooks = TextureClass::Get_Loader_Hooks();
    TextureClass::Set_Loader_Hooks({});
    std::vector<TextureClass*> textures;
    for (const std::string& path : Texture_Files())
        textures.push_back(new TextureClass(path.c_str(), path.c_str(), 0, 0, true, true));
    TextureClass::Set_Loader_Hooks(hooks);
    return textures;
}

bool All_Ready(const std::vector<TextureClass*>& textures)
{
    for (TextureClass* texture : textures)
        if (!texture->Is_Ready())
            return false;
    return true;
}

// Frames of requests and loader updates; the render thread's time per frame.
void Run_Frames(benchmark::State& state, bool background)
{
    LoaderDevice device;
    if (background)
        TextureLoader::Start();
    for (auto _ : state) {
        std::vector<TextureClass*> textures = Quiet_Textures();
        Clock::duration renderThread{};
        int frames = 0;
        for (; frames < MAX_FRAMES; ++frames) {
            const bool requesting = frames * PER_FRAME < TEXTURES;
            if (!requesting && All_Ready(textures))
                break;
            const Clock::time_point start = Clock::now();
            if (requesting) {
                for (int i = frames * PER_FRAME; i < (frames + 1) * PER_FRAME; ++i) {
                    if (background)
                        TextureLoader::Request_Background_Load(textures[size_t(i)]);
                    else
                        TextureLoader::Request_Foreground_Load(textures[size_t(i)]);
                }
            }
            TextureLoader::Update(nullptr);
            renderThread += Clock::now() - start;
            // The rest of a frame, for the loader thread to read in.
            if (background)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!All_Ready(textures))
            state.SkipWithError("the loads did not finish");
        state.SetIterationTime(std::chrono::duration<double>(renderThread).count() / std::max(frames, 1));
        state.counters["frames"] = frames;
        for (TextureClass* texture : textures)
            texture->Release_Ref();
    }
}

void BM_BackgroundLoaderFrames(benchmark::State& state)
{
    Run_Frames(state, true);
}
BENCHMARK(BM_BackgroundLoaderFrames)->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);

void BM_ForegroundOnlyFrames(benchmark::State& state)
{
    Run_Frames(state, false);
}
BENCHMARK(BM_ForegroundOnlyFrames)->UseManualTime()->Iterations(10)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(argc, argv, [](const RatioReporter& reporter) {
        reporter.printTimeRatio("BM_BackgroundLoaderFrames/iterations:10/manual_time",
                                "BM_ForegroundOnlyFrames/iterations:10/manual_time", 1.0);
    });
}
