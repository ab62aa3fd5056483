// The windowed Duel game at 800 x 600 on this machine's software Vulkan driver (Mesa's CPU renderer),
// the program run as scripts/run.sh runs it, against a computer opponent, one logic frame per client
// frame (-fixedTimeStep) and no frame limit, so that the driver sets the pace. Three runs in one
// folder share the driver's shader cache: the first (30 frames) fills it, the second ends after
// SHORT_FRAMES frames and the third after LONG_FRAMES, so start-up, the map load and the shader
// compiles cancel out of the difference of the last two. Reported for the frames in between: client
// frames per second of wall time and processor time per frame (every thread of the program and of
// the driver), with the goal line (at least 20 frames a second).
//
// The first run also counts with pipeline statistics queries (-passStatistics) what each pass of
// the frame shades: the fragments per window pixel of the terrain, the water, the shadow volumes,
// the models and so on, for the frames between its two last statistics lines (60 to 120, after
// the map's fade-in). The queries cut the frame into pieces, so only the untimed run has them.
//
// Needs a display: xvfb-run -a -s "-screen 0 1024x768x24" DuelFrameBenchmarks
#include <benchmark/benchmark.h>

#include <sched.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Benchmarks/Support/RatioReporter.h"
#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/TempFolder.h"

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
constexpr int SHORT_FRAMES = 60;
constexpr int LONG_FRAMES = 240;
constexpr double GOAL_FRAMES_PER_SECOND = 20.0;
constexpr int STATISTICS_FRAMES = 120;
constexpr int STATISTICS_INTERVAL = 60;

// The passes of the program's statistics line, in its order, and what the benchmark calls them.
struct PassName {
    const char* logged;
    const char* shown;
};
constexpr PassName PASSES[] = {{"gelaende", "terrain"},
                               {"wasser", "water"},
                               {"schattenvolumen", "shadow volumes"},
                               {"projektionsschatten", "projected shadows"},
                               {"modelle", "models"},
                               {"partikel", "particles"},
                               {"hitze", "heat-haze copy"},
                               {"oberflaeche", "2D pass"},
                               {"sonstiges", "other"}};
constexpr size_t PASS_COUNT = sizeof(PASSES) / sizeof(PASSES[0]);

// One statistics line: the frames it sums and per pass the fragments a frame shades on average.
struct PassLine {
    double frames = 0.0;
    double fragments[PASS_COUNT] = {};
};

bool Read_Pass_Line(const std::string& line, PassLine& out)
{
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word != "PASSSTATISTIK" || !(words >> word) || word != "bilder" || !(words >> out.frames))
        return false;
    std::string name;
    while (words >> name) {
        std::string label;
        double fragments = 0.0;
        double vertices = 0.0;
        double triangles = 0.0;
        if (!(words >> label >> fragments >> label >> vertices >> label >> triangles))
            return false;
        for (size_t pass = 0; pass < PASS_COUNT; ++pass)
            if (name == PASSES[pass].logged)
                out.fragments[pass] = fragments;
    }
    return true;
}

// Per pass the fragments per window pixel of one frame between the log's two last statistics lines.
std::string Pass_Fragments(const std::string& logFile, double perPass[PASS_COUNT])
{
    std::ifstream log(logFile);
    std::vector<PassLine> lines;
    for (std::string line; std::getline(log, line);) {
        const size_t at = line.find("PASSSTATISTIK");
        PassLine read;
        if (at != std::string::npos && Read_Pass_Line(line.substr(at), read))
            lines.push_back(read);
    }
    if (lines.size() < 2)
        return "the run logged " + std::to_string(lines.size()) + " pass statistics lines, not 2";
    const PassLine& before = lines[lines.size() - 2];
    const PassLine& after = lines.back();
    const double frames = after.frames - before.frames;
    if (frames <= 0.0)
        return "no frame of the statistics run was read back";
    for (size_t pass = 0; pass < PASS_COUNT; ++pass) {
        perPass[pass] = (after.fragments[pass] * after.frames - before.fragments[pass] * before.frames) / frames /
                        (double(WIDTH) * double(HEIGHT));
    }
    return {};
}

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
        std::filesystem::create_symlink(built.parent_path() / "ProjectData" / "Textures",
                                        folder.path("ProjectData/Textures"));
        for (const char* entry : {"home", "run", "cache"})
            folder.makeFolder(entry);
    }

    // One run that ends after `frames` frames: its wall and processor seconds, or an error text.
    struct Result {
        double wallSeconds = 0.0;
        double cpuSeconds = 0.0;
        std::string error;
    };
    Result Run(int frames, const std::vector<std::string>& extra = {}) const
    {
        Tests::ChildRun child;
        child.program = folder.path("OrvaneTC");
        child.arguments = {"-win",
                           "-xres",
                           std::to_string(WIDTH),
                           "-yres",
                           std::to_string(HEIGHT),
                           "-vulkan",
                           "-karte",
                           "Maps\\Duel\\Duel.map",
                           "-skirmishAI",
                           "2",
                           "-fixedTimeStep",
                           "-noFPSLimit",
                           "-quitAfter",
                           std::to_string(frames)};
        child.arguments.insert(child.arguments.end(), extra.begin(), extra.end());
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

    std::string path(const char* name) const { return folder.path(name); }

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
        // The first run fills the shader cache and counts the passes' fragments.
        const std::string passLog = run.path("passes.txt");
        const DuelRun::Result warm =
            run.Run(STATISTICS_FRAMES, {"-passStatistics", std::to_string(STATISTICS_INTERVAL), "-crcLog", passLog});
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
        double perPass[PASS_COUNT] = {};
        const std::string missing = Pass_Fragments(passLog, perPass);
        if (!missing.empty()) {
            state.SkipWithError(missing.c_str());
            return;
        }
        double total = 0.0;
        for (size_t pass = 0; pass < PASS_COUNT; ++pass) {
            state.counters[std::string("fragments_per_pixel_") + PASSES[pass].logged] = perPass[pass];
            total += perPass[pass];
        }
        state.counters["fragments_per_pixel"] = total;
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
        if (rate <= 0.0)
            return;
        std::printf("Duel client frames at %d x %d on the software driver: %.1f a second, %.0f ms of processor time "
                    "each (goal: at least %.0f a second) %s\n",
                    WIDTH, HEIGHT, rate, reporter.rate(name, "cpu_ms_per_frame"), GOAL_FRAMES_PER_SECOND,
                    rate >= GOAL_FRAMES_PER_SECOND ? "met" : "NOT MET");
        std::printf("Fragments shaded per window pixel in a Duel frame: %.2f;",
                    reporter.rate(name, "fragments_per_pixel"));
        for (const PassName& pass : PASSES) {
            std::printf(" %s %.3f", pass.shown,
                        reporter.rate(name, (std::string("fragments_per_pixel_") + pass.logged).c_str()));
        }
        std::printf("\n");
    });
}
