#pragma once
// The mean and the worst of a run of logic frames, each timed on the steady clock, and the mean of
// the thread's processor time (on a shared machine the steady clock also counts the time other
// programs had the core); the line that states a goal and whether the run met it.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>

struct FrameTimes {
    double total = 0.0;          // milliseconds
    double processorTotal = 0.0; // milliseconds of this thread's processor time
    double worst = 0.0;
    uint32_t worstFrame = 0; // counted from 0
    uint32_t frames = 0;

    // Runs one frame's `step` and records how long it took.
    template <class Step>
    void time(Step&& step)
    {
        const double processorStart = threadProcessorMilliseconds();
        const auto start = std::chrono::steady_clock::now();
        step();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        processorTotal += threadProcessorMilliseconds() - processorStart;
        total += ms;
        if (ms > worst) {
            worst = ms;
            worstFrame = frames;
        }
        ++frames;
    }
    double mean() const { return frames > 0 ? total / frames : 0.0; }
    double processorMean() const { return frames > 0 ? processorTotal / frames : 0.0; }

    static double threadProcessorMilliseconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
    }
};

// "goal: <what> <value> <unit> (at most <limit>): met" or "... NOT MET".
inline void printGoal(const char* what, double value, double limit, const char* unit)
{
    std::printf("goal: %s %.3f %s (at most %.3f): %s\n", what, value, unit, limit, value <= limit ? "met" : "NOT MET");
}
