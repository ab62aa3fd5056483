// The windowed Duel game at 800 x 600 on this machine's software Vulkan driver (Mesa's CPU renderer),
// the program run as scripts/run.sh runs it, against a computer opponent, one logic frame per client
// frame (-fixedTimeStep) and no frame limit, so that the driver sets the pace. Three runs in one
// folder share the driver's shader cache: the first (30 frames) fills it, the second ends after
// SHORT_FRAMES frames and the third after LONG_FRAMES, so start-up, the map load and the shader
// compiles cancel out of the difference of the last two. Reported for the frames in between: client
// frames per second of wall time and processor time per frame (every thread of the program and of
// the driver), with the goal line (at least 20 frames a second).
//
// Needs a display: xvfb-run -a -s "-screen 0 1024x768x24" DuelFrameBenchmarks
#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Benchmarks/Support/RatioReporter.h"
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/TempFolder.h"

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
constexpr int SHORT_FRAMES = 60;
constexpr int LONG_FRAMES = 240;
constexpr double GOAL_FRAMES_PER_SECOND = 20.0;

double Children_Cpu_Seconds()
{
  rusage usage = {};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A run folder like the one scripts/run.sh makes: the program, its shader compiler and shaders, the
// sample data linked in, and home and cache folders of its own.
class DuelRun {
public:
  DuelRun()
  {
    const std::filesystem::path built(ORVANE_TC_PROGRAM);
    std::filesystem::copy_file(built, folder.path("OrvaneTC"));
    for (const char* entry : {"liborvane_hlsl.so", "shaders"})
      std::filesystem::create_symlink(built.parent_path() / entry, folder.path(entry));
    for (const char* entry : {"Data", "Maps", "Window", "Art", "langdata.dat"})
      std::filesystem::create_symlink(std::filesystem::path(ORVANE_SAMPLE_DATA) / entry, folder.path(entry));
    folder.makeFolder("ProjectData");
    std::filesystem::create_symlink(std::filesystem::path(ORVANE_SAMPLE_DATA) / "ProjectData" / "Text",
                                    folder.path("ProjectData/Text"));
    std::filesystem::create_symlink(built.parent_path() / "ProjectData" / "Textures", folder.path("ProjectData/Textures"));
    for (const char* entry : {"home", "run", "cache"}) folder.makeFolder(entry);
  }

  // One run that ends after `frames` frames: its wall and processor seconds, or an error text.
  struct Result {
    double wallSeconds = 0.0;
    double cpuSeconds = 0.0;
    std::string error;
  };
  Result Run(int frames) const
  {
    Tests::ChildRun child;
    child.program = folder.path("OrvaneTC");
    child.arguments = {"-win",         "-xres", std::to_string(WIDTH), "-yres", std::to_string(HEIGHT), "-vulkan",
                       "-karte",       "Maps\\Duel\\Duel.map",         "-skirmishAI", "2", "-fixedTimeStep",
                       "-noFPSLimit",  "-quitAfter", std::to_string(frames)};
    child.environment = {{"HOME", folder.path("home")},
                         {"XDG_RUNTIME_DIR", folder.path("run")},
                         {"XDG_CONFIG_HOME", folder.path("home/.config")},
                         {"XDG_CACHE_HOME", folder.path("cache")},
                         {"MESA_SHADER_CACHE_DIR", folder.path("cache/mesa")},
                         {"MESA_SHADER_CACHE_DISABLE", std::nullopt},
                         {"SDL_AUDIODRIVER", "dummy"},
                         {"VK_ICD_FILENAMES", "/usr/share/vulkan/icd.d/lvp_icd.x86_64.json"},
                         {"VK_INSTANCE_LAYERS", std::nullopt},
                         {"WAYLAND_DISPLAY", std::nullopt}};
    child.outputFile = folder.path("output.txt");
    child.timeoutSeconds = 1200;
    const double cpuBefore = Children_Cpu_Seconds();
    const auto start = std::chrono::steady_clock::now();
    const Tests::ChildResult result = Tests::runChild(child);
    Result measured;
    measured.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measured.cpuSeconds = Children_Cpu_Seconds() - cpuBefore;
    if (result.timedOut || result.exitCode != 0) {
      measured.error = "the program ended with " + std::to_string(result.exitCode) +
                       (result.timedOut ? " (timed out)" : "") + ": " + result.output.substr(0, 400);
    }
    return measured;
  }

private:
  Tests::TempFolder folder;
};

void BM_DuelClientFrame(benchmark::State& state)
{
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("needs a display: run under xvfb-run -a -s \"-screen 0 1024x768x24\"");
    return;
  }
  for (auto _ : state) {
    const DuelRun run;
    const DuelRun::Result warm = run.Run(30);
    const DuelRun::Result shorter = warm.error.empty() ? run.Run(SHORT_FRAMES) : warm;
    const DuelRun::Result longer = shorter.error.empty() ? run.Run(LONG_FRAMES) : shorter;
    if (!longer.error.empty()) {
      state.SkipWithError(longer.error.c_str());
      return;
    }
    const double frames = LONG_FRAMES - SHORT_FRAMES;
    const double wall = longer.wallSeconds - shorter.wallSeconds;
    const double cpu = longer.cpuSeconds - shorter.cpuSeconds;
    state.SetIterationTime(wall / frames);
    state.counters["frames_per_second"] = wall > 0.0 ? frames / wall : 0.0;
    state.counters["cpu_ms_per_frame"] = cpu * 1000.0 / frames;
    state.counters["wall_ms_per_frame"] = wall * 1000.0 / frames;
  }
  cpu_set_t cores;
  CPU_ZERO(&cores);
  state.counters["cores"] = ::sched_getaffinity(0, sizeof(cores), &cores) == 0 ? CPU_COUNT(&cores) : 0;
}
BENCHMARK(BM_DuelClientFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  return runBenchmarksWithRatios(argc, argv, [](const RatioReporter& reporter) {
    const char* const name = "BM_DuelClientFrame/iterations:1/manual_time";
    const double rate = reporter.rate(name, "frames_per_second");
    if (rate <= 0.0) return;
    std::printf("Duel client frames at %d x %d on the software driver: %.1f a second, %.0f ms of processor time "
                "each (goal: at least %.0f a second) %s\n",
                WIDTH, HEIGHT, rate, reporter.rate(name, "cpu_ms_per_frame"), GOAL_FRAMES_PER_SECOND,
                rate >= GOAL_FRAMES_PER_SECOND ? "met" : "NOT MET");
  });
}
