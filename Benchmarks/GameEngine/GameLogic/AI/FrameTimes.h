#pragma once
// The mean and the worst of a run of logic frames, each timed on the steady clock; the line that
// states a goal and whether the run met it.

#include <chrono>
#include <cstdint>
#include <cstdio>

struct FrameTimes {
    double total = 0.0; // milliseconds
    double worst = 0.0;
    uint32_t worstFrame = 0; // counted from 0
    uint32_t frames = 0;

    // Runs one frame's `step` and records how long it took.
    template <class Step> void time(Step&& step)
    {
        const auto start = std::chrono::steady_clock::now();
        step();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total += ms;
        if (ms > worst) {
            worst = ms;
            worstFrame = frames;
        }
        ++frames;
    }
    double mean() const { return frames > 0 ? total / frames : 0.0; }
};

// "goal: <what> <value> <unit> (at most <limit>): met" or "... NOT MET".
inline void printGoal(const char* what, double value, double limit, const char* unit)
{
    std::printf("goal: %s %.3f %s (at most %.3f): %s\n", what, value, unit, limit, value <= limit ? "met" : "NOT MET");
}
