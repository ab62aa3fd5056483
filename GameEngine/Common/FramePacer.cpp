/*
 * Turns clock readings into the answers a main loop needs: how many logic steps to run, whether a
 * picture may be drawn in between, and whether to wait. beginPass alone adds time to m_accumulated
 * and, with restart, moves m_lastPass; renderBlend and pace only read them, so their answers build
 * on the latest beginPass. Drawing has its own mark, m_lastRender, so a render limit leaves the
 * logic steps alone.
 */
#include "GameEngine/Common/FramePacer.h"

#include <algorithm>

FramePacer::FramePacer(Os::Clock& clock) : m_clock(clock)
{
    restart();
}

void FramePacer::restart()
{
    m_lastPass = m_clock.monotonicNanoseconds();
    m_lastRender = m_lastPass;
    m_accumulated = 0;
}

uint64_t FramePacer::logicPeriodNanoseconds() const
{
    return m_logicRate < 1 ? 0 : 1'000'000'000ull / static_cast<uint64_t>(m_logicRate);
}

int FramePacer::beginPass(bool behind)
{
    const uint64_t now = m_clock.monotonicNanoseconds();
    const uint64_t elapsed =
        std::min<uint64_t>(now - m_lastPass, MaxPassNanoseconds) * static_cast<uint64_t>(m_fastForward);
    m_lastPass = now;
    if (m_fixedTimeStep || m_logicRate < 1) {
        m_accumulated = 0;
        return 1;
    }
    const uint64_t period = logicPeriodNanoseconds();
    m_accumulated += elapsed;
    if (behind) {
        // The forced step is paid for when a whole period is there; the values are unsigned, so a
        // plain subtraction could wrap.
        m_accumulated = m_accumulated >= period ? m_accumulated - period : 0;
        return 1;
    }
    const int maxSteps = MaxStepsPerFactor * m_fastForward;
    int steps = 0;
    while (m_accumulated >= period && steps < maxSteps) {
        m_accumulated -= period;
        ++steps;
    }
    // At rate 45 a period is 22,222,222 ns: a 250 ms pass holds 11 periods, runs 4 steps, and the
    // remaining 161 ms are dropped here.
    if (m_accumulated >= period)
        m_accumulated = 0;
    return steps;
}

float FramePacer::renderBlend() const
{
    const uint64_t period = logicPeriodNanoseconds();
    if (m_fixedTimeStep || period == 0)
        return 1.0f;
    return std::clamp(static_cast<float>(static_cast<double>(m_accumulated) / static_cast<double>(period)), 0.0f, 1.0f);
}

bool FramePacer::renderFrameDue() const
{
    if (m_renderLimit <= 0)
        return true;
    const uint64_t renderPeriod = 1'000'000'000ull / static_cast<uint64_t>(m_renderLimit);
    return m_clock.monotonicNanoseconds() - m_lastRender >= renderPeriod;
}

void FramePacer::markRenderFrame()
{
    m_lastRender = m_clock.monotonicNanoseconds();
}

bool FramePacer::pace()
{
    if (m_fixedTimeStep || m_logicRate < 1)
        return false;
    const uint64_t now = m_clock.monotonicNanoseconds();
    const uint64_t period = logicPeriodNanoseconds();
    // Previews the time since beginPass without storing it, because the next beginPass measures
    // that span again from m_lastPass.
    const uint64_t due = m_accumulated + std::min<uint64_t>(now - m_lastPass, MaxPassNanoseconds);
    uint64_t remaining = due >= period ? 0 : period - due;
    if (m_renderLimit > 0) {
        const uint64_t renderPeriod = 1'000'000'000ull / static_cast<uint64_t>(m_renderLimit);
        const uint64_t sinceRender = now - m_lastRender;
        remaining = std::min(remaining, sinceRender >= renderPeriod ? 0 : renderPeriod - sinceRender);
    }
    if (remaining == 0)
        return false;
    if (remaining > SleepThresholdNanoseconds)
        m_clock.sleepMilliseconds(1);
    else
        m_clock.yieldThread();
    return true;
}
