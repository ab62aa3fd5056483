#include "Platform/Os/Clock.h"

#include <cerrno>
#include <ctime>
#include <sched.h>

namespace Os {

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
