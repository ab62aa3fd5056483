// Unit movement at army size, on the movement test harness (real grid, request queue, unit AI,
// locomotors; a simple body per unit). Each case runs once and reports per-frame counters in ms:
//  - ArmyAcrossTheMap: 400 units ordered across a 512 x 512 cell map in batches of 40 a frame;
//    the mean and worst frame of the request queue (AI::update's pathfinder part) and of the
//    module updates. The harness's partition records only, so there is no partition pass to time.
//  - ArmyToAnUnreachableCell: 200 units ordered to one cell on a plateau behind cliffs; the worst
//    frame (goal: within half of the 16.7 ms logic frame).
#include "Benchmarks/GameEngine/GameLogic/AI/FrameTimes.h"
#include "Tests/Support/MovementHarness.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct QueueAndModuleTimes {
    double queueSum = 0.0, queueWorst = 0.0, modulesSum = 0.0, modulesWorst = 0.0, frameWorst = 0.0;
    int frames = 0;
    double frameMean() const { return (queueSum + modulesSum) / std::max(1, frames); }
};

// Like MovementHarness::step, with the queue and the modules timed apart.
void timedStep(Tests::MovementHarness& m, QueueAndModuleTimes& times)
{
    const Clock::time_point start = Clock::now();
    m.pathfinder.processPathfindQueue();
    const double queue = millisecondsSince(start);
    const Clock::time_point modulesStart = Clock::now();
    m.h.logic.runFrame();
    const double modules = millisecondsSince(modulesStart);
    m.moveBodies();
    m.h.logic.queue.flush(); // the client's part, between frames: not timed
    times.queueSum += queue;
    times.modulesSum += modules;
    times.queueWorst = std::max(times.queueWorst, queue);
    times.modulesWorst = std::max(times.modulesWorst, modules);
    times.frameWorst = std::max(times.frameWorst, queue + modules);
    ++times.frames;
}

void report(benchmark::State& state, const QueueAndModuleTimes& times)
{
    state.counters["queue_mean_ms"] = times.queueSum / std::max(1, times.frames);
    state.counters["queue_worst_ms"] = times.queueWorst;
    state.counters["modules_mean_ms"] = times.modulesSum / std::max(1, times.frames);
    state.counters["modules_worst_ms"] = times.modulesWorst;
    state.counters["frame_worst_ms"] = times.frameWorst;
}

void BM_ArmyAcrossTheMap(benchmark::State& state)
{
    for (auto _ : state) {
        Tests::MovementHarness m;
        m.setFlatMap(512, 512);
        // The whole map is playable (the harness's terrain keeps a smaller default area).
        m.h.terrain.boundary = Region2D{{0.0f, 0.0f}, {5120.0f, 5120.0f}};
        std::vector<AIUpdate*> army;
        for (int i = 0; i < 400; ++i)
            army.push_back(&m.place(i % 3 == 0 ? "Tank" : "Trooper", 100.0f + 12.0f * static_cast<float>(i % 20),
                                    100.0f + 12.0f * static_cast<float>(i / 20)));
        QueueAndModuleTimes times;
        for (int frame = 0; frame < 600; ++frame) {
            for (int i = frame * 40; i < std::min(400, frame * 40 + 40); ++i)
                m.order(*army[static_cast<std::size_t>(i)], 4800.0f - 12.0f * static_cast<float>(i % 20),
                        4800.0f - 12.0f * static_cast<float>(i / 20));
            timedStep(m, times);
        }
        report(state, times);
        std::printf(
            "army of 400 across the map, 600 frames: mean frame %.3f ms (queue %.3f, modules %.3f), worst frame "
            "%.3f ms (queue %.3f)\n",
            times.frameMean(), times.queueSum / times.frames, times.modulesSum / times.frames, times.frameWorst,
            times.queueWorst);
        printGoal("army across the map worst frame", times.frameWorst, 16.7, "ms");
        printGoal("army across the map mean frame", times.frameMean(), 6.0, "ms");
        std::printf("world CRC after 600 frames: %08X\n", m.h.logic.logic.getCRC());
    }
}

void BM_ArmyToAnUnreachableCell(benchmark::State& state)
{
    for (auto _ : state) {
        Tests::MovementHarness m;
        std::vector<std::string> rows(128, std::string(128, '0'));
        for (int y = 60; y < 68; ++y)
            for (int x = 60; x < 68; ++x)
                rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = '9';
        m.setMap(rows);
        std::vector<AIUpdate*> army;
        for (int i = 0; i < 200; ++i)
            army.push_back(&m.place(i % 3 == 0 ? "Tank" : "Trooper", 50.0f + 12.0f * static_cast<float>(i % 20),
                                    50.0f + 12.0f * static_cast<float>(i / 20)));
        for (AIUpdate* ai : army)
            m.order(*ai, 640.0f, 640.0f);
        QueueAndModuleTimes times;
        for (int frame = 0; frame < 300; ++frame)
            timedStep(m, times);
        report(state, times);
        std::printf("world CRC after 300 frames: %08X\n", m.h.logic.logic.getCRC());
    }
}

} // namespace

BENCHMARK(BM_ArmyAcrossTheMap)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArmyToAnUnreachableCell)->Iterations(1)->Unit(benchmark::kMillisecond);
