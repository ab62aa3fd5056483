// What starting a sound costs the thread that runs the audio device: the pass that starts a 5-minute
// stereo music track (44,100 Hz mp3) against the pass that starts a short sound effect (100 ms) read
// from its file, as at its first play. The track's start should cost at most 2 x the effect's and
// under 5 ms. The start of the effect once it is cached is measured as well (no goal). Everything
// runs with two job workers, as the engine has them; each iteration times only the starting pass
// (the stop that follows is untimed), as processor time of the device's thread. The track's
// decoding is handed to a worker in that pass; the later pass that makes its voice is not timed,
// and a run ends by checking, untimed, that a worker does decode the first block.
#include "Benchmarks/Support/RatioReporter.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/JobSystem.h"
#include "Tests/GameEngineDevice/XAudio2Device/AudioDeviceSupport.h"
#include "Tests/Support/MediaFixtures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

namespace {

class StartBench {
public:
    StartBench()
    {
        TheJobSystem = &m_jobs;
        audio.device->init();
        audio.fake->bufferReferences = nullptr;
        audio.fake->recordCalls = false;
        Tests::MediaSound track;
        track.encoder = "libmp3lame";
        track.sampleRate = 44100;
        track.channels = 2;
        track.seconds = 5 * 60;
        track.bitRate = 128000;
        audio.folder.makeFolder("Audio/Music");
        Tests::writeMedia(audio.folder.path("Audio/Music/Track.mp3"), "mp3", nullptr, &track);
        AudioEventInfo& music = *audio.device->newEventInfo("Track");
        music.m_soundType = AT_Music;
        music.m_volume = 1.0f;
        music.m_filename = "Track.mp3";
        audio.soundEffect("Click");
        audio.soundEffect("Clack");
    }
    ~StartBench() { TheJobSystem = nullptr; }

    // The processor time this thread spends in the pass that starts `name` (seconds), then stops it
    // untimed. Processor time leaves out the waits of a loaded machine, which are not the pass's work.
    double startPass(const char* name)
    {
        const AudioHandle handle = audio.play(name);
        const double begin = threadSeconds();
        audio.pass();
        const double end = threadSeconds();
        audio.device->killEventImmediately(handle);
        audio.pass();
        return end - begin;
    }
    // Untimed: starts `name` and runs passes until its voice exists, which needs a worker to have
    // decoded the first block (the passes themselves never decode with workers present).
    bool voiceComesFromAWorker(const char* name)
    {
        const AudioHandle handle = audio.play(name);
        audio.pass();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (audio.fake->liveSources().empty() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            audio.pass();
        }
        const bool made = !audio.fake->liveSources().empty();
        audio.device->killEventImmediately(handle);
        audio.pass();
        return made;
    }
    static double threadSeconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    }

    Tests::AudioDeviceHarness audio;

private:
    JobSystem m_jobs{2};
};

StartBench& bench()
{
    static StartBench made;
    return made;
}

void BM_StartFiveMinuteTrack(benchmark::State& state)
{
    StartBench& b = bench();
    for (auto _ : state)
        state.SetIterationTime(b.startPass("Track"));
    if (b.audio.device->logged("plays Track stream") == 0)
        state.SkipWithError("the track did not start");
    else if (!b.voiceComesFromAWorker("Track"))
        state.SkipWithError("no worker decoded the track's first block");
}
BENCHMARK(BM_StartFiveMinuteTrack)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_StartShortEffect(benchmark::State& state)
{
    StartBench& b = bench();
    b.startPass("Click"); // decoded once; later starts find it cached
    for (auto _ : state)
        state.SetIterationTime(b.startPass("Click"));
    if (b.audio.device->logged("plays Click 2D") == 0)
        state.SkipWithError("the effect did not start");
}
BENCHMARK(BM_StartShortEffect)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_StartShortEffectFromItsFile(benchmark::State& state)
{
    StartBench& b = bench();
    // Room for one of the two effects: each start evicts the other and reads its own file again.
    AudioFileCache& cache = b.audio.device->fileCache();
    const uint32_t limit = cache.maxBytes();
    b.startPass("Click");
    cache.setMaxBytes(static_cast<uint32_t>(cache.usedBytes()));
    bool click = true; // the first start is the other effect's
    for (auto _ : state) {
        click = !click;
        state.SetIterationTime(b.startPass(click ? "Click" : "Clack"));
    }
    cache.setMaxBytes(limit);
    if (b.audio.device->logged("plays Clack 2D") == 0)
        state.SkipWithError("the effect did not start");
}
BENCHMARK(BM_StartShortEffectFromItsFile)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

// The ratio lines of these benchmarks (called by the program's main).
void printStreamStartRatios(const RatioReporter& reporter)
{
    reporter.printTimeRatio("BM_StartFiveMinuteTrack/manual_time", "BM_StartShortEffectFromItsFile/manual_time", 2.0);
    const double microseconds = reporter.realTime("BM_StartFiveMinuteTrack/manual_time");
    if (microseconds > 0.0)
        std::printf("BM_StartFiveMinuteTrack: %.3f ms per start (goal: under 5 ms) %s\n", microseconds / 1000.0,
                    microseconds < 5000.0 ? "met" : "NOT MET");
}
