#pragma once
// A Clock driven by the test: time stands still until the test advances it; sleeping advances it by
// the time asked for and records the request. Reading and advancing the time are safe from several
// threads (a worker reads while the test advances); sleeping is for one thread.

#include "Platform/Os/Clock.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Tests {

class FakeClock final : public Os::Clock {
public:
    explicit FakeClock(std::uint64_t startNanoseconds = 0) : m_now(startNanoseconds) {}

    std::uint64_t monotonicNanoseconds() const override { return m_now.load(); }

    void sleepMilliseconds(std::uint32_t milliseconds) override
    {
        m_sleeps.push_back(milliseconds);
        advanceMilliseconds(milliseconds);
    }

    void yieldThread() override { ++m_yields; }

    // The local time stands where the test puts it.
    Os::LocalTime localTime() const override { return m_localTime; }
    void setLocalTime(const Os::LocalTime& time) { m_localTime = time; }

    void setNanoseconds(std::uint64_t now) { m_now = now; }
    void advanceNanoseconds(std::uint64_t delta) { m_now += delta; }
    void advanceMicroseconds(std::uint64_t delta) { m_now += delta * 1'000u; }
    void advanceMilliseconds(std::uint64_t delta) { m_now += delta * 1'000'000u; }

    // Places the clock so multimediaTimeMs() reads `milliseconds` (for tests across the 2^32 wrap).
    void setMultimediaTimeMs(std::uint32_t milliseconds) { m_now = std::uint64_t{milliseconds} * 1'000'000u; }

    const std::vector<std::uint32_t>& sleeps() const { return m_sleeps; }
    int yields() const { return m_yields; }

private:
    std::atomic<std::uint64_t> m_now;
    std::vector<std::uint32_t> m_sleeps;
    int m_yields = 0;
    Os::LocalTime m_localTime{2026, 3, 6, 14, 9, 30, 5, 250};
};

} // namespace Tests
