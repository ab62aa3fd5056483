#pragma once
// Clock service: the only source of time for the engine. Frames, timers, double clicks and network
// time-outs all read time through a Clock, so tests can replace it (Tests/Support/FakeClock.h) and
// drive time by hand.
//
// The simulation must NOT read any clock: logic state advances by logic frames only. Time read here
// differs between peers and between a run and its replay; a value taken from a clock that reaches
// the logic, its CRC or a save breaks determinism. Clocks are for pacing, timing statistics, the
// interface and the network layer.

#include <cstdint>

namespace Os {

// Frequency of performanceCounter(): the counter counts nanoseconds.
inline constexpr std::int64_t PerformanceFrequency = 1'000'000'000;

// Elapsed milliseconds between two readings of the 32-bit millisecond timer, taken modulo 2^32 so a
// reading after the wrap (about every 49.7 days) still gives the right difference. Valid for spans
// shorter than 2^32 ms.
constexpr std::uint32_t elapsedMilliseconds(std::uint32_t later, std::uint32_t earlier)
{
    return later - earlier;
}

// True when the 32-bit millisecond timer value `now` is at or past `deadline`, across the wrap.
// Valid while the two lie less than 2^31 ms (about 24.8 days) apart.
constexpr bool millisecondsReached(std::uint32_t now, std::uint32_t deadline)
{
    return static_cast<std::int32_t>(now - deadline) >= 0;
}

// Two clicks on the same thing within this many milliseconds are a double click. Linux has no
// system-wide double-click time, so the engine uses the common default.
inline constexpr std::uint32_t DoubleClickTimeMs = 500;

// A local calendar time as the operating system's time record holds it.
struct LocalTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;     // 1 to 12
    std::uint16_t dayOfWeek = 0; // 0 Sunday to 6 Saturday
    std::uint16_t day = 0;       // 1 to 31
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;
};

class Clock {
public:
    virtual ~Clock() = default;

    // The wall-clock time in the user's time zone (save-game dates, file names). Not steady: it
    // jumps with the system's clock. The default reads the system's clock.
    virtual LocalTime localTime() const;

    // Monotonic nanoseconds from a fixed, arbitrary origin; never goes back. Timing statistics.
    virtual std::uint64_t monotonicNanoseconds() const = 0;

    // Microseconds on the same steady clock (monotonicNanoseconds() / 1000).
    std::uint64_t steadyMicroseconds() const { return monotonicNanoseconds() / 1000; }

    // The 32-bit millisecond multimedia timer: milliseconds on the steady clock, modulo 2^32.
    // Take differences with elapsedMilliseconds()/millisecondsReached(), never with `<`.
    std::uint32_t multimediaTimeMs() const { return static_cast<std::uint32_t>(monotonicNanoseconds() / 1'000'000); }

    // High-resolution counter in ticks of PerformanceFrequency (nanoseconds).
    std::int64_t performanceCounter() const { return static_cast<std::int64_t>(monotonicNanoseconds()); }
    static constexpr std::int64_t performanceFrequency() { return PerformanceFrequency; }

    // Blocks the calling thread for at least `milliseconds`; 0 gives up the rest of the time slice.
    virtual void sleepMilliseconds(std::uint32_t milliseconds) = 0;

    // Lets another ready thread run.
    virtual void yieldThread() = 0;
};

// The operating system's steady clock (CLOCK_MONOTONIC, nanosleep, sched_yield). Stateless and
// thread-safe.
class SystemClock final : public Clock {
public:
    std::uint64_t monotonicNanoseconds() const override;
    void sleepMilliseconds(std::uint32_t milliseconds) override;
    void yieldThread() override;
};

// The process's one SystemClock. The engine keeps its current Clock in its singleton record and
// installs this one outside tests.
Clock& systemClock();

// Asks for a 1 ms timer resolution for the whole run. The Linux timers already have it: no-op.
void beginOneMillisecondTimerResolution();
void endOneMillisecondTimerResolution();

} // namespace Os
