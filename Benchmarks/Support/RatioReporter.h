#pragma once
// The console report of a benchmark program that also keeps each benchmark's last real time and
// counters, so that after the runs it can print a measured benchmark against its baseline of the
// same run. Ratios within one run stay comparable on a loaded machine where absolute times do not.
// With repetitions the medians are compared, or the best runs where a benchmark computes a "min"
// statistic (its fastest repetition).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred ||
                (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median" && run.aggregate_name != "min"))
                continue;
            Kept& kept = m_kept[run.benchmark_name()];
            kept.realTime = run.GetAdjustedRealTime();
            kept.cpuTime = run.GetAdjustedCPUTime();
            for (const auto& [name, counter] : run.counters)
                kept.counters[name] = counter.value;
        }
    }

    // "<measured> against <baseline>: <ratio> (goal: ...)" from real times, the smaller the better.
    void printTimeRatio(const char* measured, const char* baseline, double goalAtMost) const
    {
        const Kept* a = find(measured);
        const Kept* b = find(baseline);
        if (a == nullptr || b == nullptr || b->realTime <= 0.0)
            return;
        const double ratio = a->realTime / b->realTime;
        std::printf("%s against %s: time %.2f x (goal: at most %.2f x) %s\n", measured, baseline, ratio, goalAtMost,
                    ratio <= goalAtMost ? "met" : "NOT MET");
    }

    // The same from a rate counter (items or bytes per second), the larger the better.
    void printRateRatio(const char* measured, const char* baseline, const char* counter, double goalAtLeast) const
    {
        const double a = rate(measured, counter);
        const double b = rate(baseline, counter);
        if (a <= 0.0 || b <= 0.0)
            return;
        const double ratio = a / b;
        std::printf("%s against %s: %s %.2f x (goal: at least %.2f x) %s\n", measured, baseline, counter, ratio,
                    goalAtLeast, ratio >= goalAtLeast ? "met" : "NOT MET");
    }

    // The kept real time of a benchmark, in its time unit; 0 when it did not run.
    double realTime(const char* name) const
    {
        const Kept* kept = find(name);
        return kept != nullptr ? kept->realTime : 0.0;
    }

    // The kept processor time of a benchmark, in its time unit; 0 when it did not run.
    double cpuTime(const char* name) const
    {
        const Kept* kept = find(name);
        return kept != nullptr ? kept->cpuTime : 0.0;
    }

    double rate(const char* name, const char* counter) const
    {
        const Kept* kept = find(name);
        if (kept == nullptr)
            return 0.0;
        const auto found = kept->counters.find(counter);
        return found != kept->counters.end() ? found->second : 0.0;
    }

private:
    struct Kept {
        double realTime = 0.0;
        double cpuTime = 0.0;
        std::map<std::string, double> counters;
    };

    const Kept* find(const char* name) const
    {
        auto found = m_kept.find(std::string(name) + "_min");
        if (found == m_kept.end())
            found = m_kept.find(std::string(name) + "_median");
        if (found == m_kept.end())
            found = m_kept.find(name);
        return found != m_kept.end() ? &found->second : nullptr;
    }

    std::map<std::string, Kept> m_kept;
};

// Runs the benchmarks the command line selects with a RatioReporter, then `printRatios(reporter)`.
template <typename PrintRatios>
int runBenchmarksWithRatios(int argc, char** argv, PrintRatios printRatios)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
