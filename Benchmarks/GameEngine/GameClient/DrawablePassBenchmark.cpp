// The game client's drawable pass over 10,000 drawables (one logic frame each iteration) against a
// plain walk of the same list; the pass ratio is printed after the run.
#include "Benchmarks/Support/RatioReporter.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GameClient.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// Fills a GameClient with drawables made from one template, then times either its update() or a
// bare walk along the same linked list. Each benchmark builds its own Scene, which also publishes
// the client through TheGameClient for as long as the drawables live. The main here also reports
// on the particle-step and display-string benchmarks, whose own files have no main.
constexpr int DrawableCount = 10000;

// A client without a display (nothing draws) holding the drawables.
class PassClient : public GameClient {
protected:
    std::unique_ptr<Display> newDisplay() override { return nullptr; }
};

// The template is declared before the client, so it is destroyed after it and outlasts the
// drawables made from it.
struct Scene {
    Scene()
    {
        TheGameClient = &client;
        for (int i = 0; i < DrawableCount; ++i)
            client.allocateDrawable(&thing, 0);
    }
    ~Scene()
    {
        // Relies on each discard taking the head off the list; otherwise the loop would not end.
        // The global is cleared only once the list is empty.
        while (client.drawableListHead() != nullptr)
            client.discardDrawable(client.drawableListHead());
        TheGameClient = nullptr;
    }
    ThingTemplate thing;
    PassClient client;
};

void BM_DrawablePass10000(benchmark::State& state)
{
    Scene scene;
    uint32_t frame = 0;
    for (auto _ : state) {
        // The frame number rises before each update, so no two successive passes run on the same
        // frame.
        scene.client.setFrame(++frame);
        scene.client.update();
    }
}
BENCHMARK(BM_DrawablePass10000)->Unit(benchmark::kMicrosecond);

void BM_PlainWalk10000(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        int visited = 0;
        for (Drawable* drawable = scene.client.drawableListHead(); drawable != nullptr; drawable = drawable->next()) {
            benchmark::DoNotOptimize(drawable->getObject());
            ++visited;
        }
        benchmark::DoNotOptimize(visited);
    }
}
BENCHMARK(BM_PlainWalk10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(argc, argv, [](const RatioReporter& reporter) {
        reporter.printTimeRatio("BM_DrawablePass10000", "BM_PlainWalk10000", 3.0);
        reporter.printTimeRatio("BM_ParticleStep5000", "BM_PlainParticleLoop5000", 1.5);
        // 0.1 is the goal of unchanged draws being at least ten times faster, written as a time
        // ratio.
        reporter.printTimeRatio("BM_UnchangedStringDraws1000", "BM_ChangedStringDraws1000", 0.1);
        const double step = reporter.cpuTime("BM_ParticleStep5000"); // microseconds
        if (step > 0.0)
            std::printf("BM_ParticleStep5000: %.1f us a step (goal: under 500 us) %s\n", step,
                        step < 500.0 ? "met" : "NOT MET");
    });
}
