/*
 * Reads Linux time for the engine: the real-time clock, broken down by time zone, for calendar
 * dates, and the monotonic clock for everything measured. Sleeping and yielding go straight to the
 * scheduler, and no state is kept between calls.
 */
#include "Platform/Os/Clock.h"

#include <cerrno>
#include <ctime>
#include <sched.h>

namespace Os {

LocalTime Clock::localTime() const
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm parts{};
    const std::time_t seconds = now.tv_sec;
    ::localtime_r(&seconds, &parts);
    LocalTime time;
    // std::tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    time.year = static_cast<std::uint16_t>(parts.tm_year + 1900);
    time.month = static_cast<std::uint16_t>(parts.tm_mon + 1);
    time.dayOfWeek = static_cast<std::uint16_t>(parts.tm_wday);
    time.day = static_cast<std::uint16_t>(parts.tm_mday);
    time.hour = static_cast<std::uint16_t>(parts.tm_hour);
    time.minute = static_cast<std::uint16_t>(parts.tm_min);
    time.second = static_cast<std::uint16_t>(parts.tm_sec);
    time.milliseconds = static_cast<std::uint16_t>(now.tv_nsec / 1'000'000);
    return time;
}

std::uint64_t SystemClock::monotonicNanoseconds() const
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}

void SystemClock::sleepMilliseconds(std::uint32_t milliseconds)
{
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    // nanosleep rejects a nanosecond part of a full second or more, hence the split: 1500 ms
    // becomes 1 s and 500,000,000 ns.
    timespec remaining{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1'000'000L};
    // A signal cuts nanosleep short; sleep the rest.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

void SystemClock::yieldThread()
{
    sched_yield();
}

Clock& systemClock()
{
    static SystemClock clock;
    return clock;
}

void beginOneMillisecondTimerResolution() {}
void endOneMillisecondTimerResolution() {}

} // namespace Os
