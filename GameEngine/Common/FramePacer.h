#pragma once
// Frame pacing of the main loop: how many logic steps a pass runs, the blend of the render-only
// frames between logic steps, and the wait before the next pass.
//
// Per pass the real time since the previous pass is clamped to 250 ms and multiplied by the
// fast-forward factor, then added to an accumulator; one logic step runs per logic period in it,
// at most 4 × the factor steps a pass, and an accumulator still a period behind after the last
// step is reset (the loop gives up catching up rather than spiralling). At a logic rate below 1 one
// logic step runs per pass. With the fixed time step every pass runs exactly one step and never
// waits.
//
// All time comes from the clock given; it is pacing only and never reaches the simulation.

#include "Platform/Os/Clock.h"

#include <cstdint>

class FramePacer {
public:
    static constexpr uint64_t MaxPassNanoseconds = 250'000'000; // 250 ms
    static constexpr int MaxStepsPerFactor = 4;
    static constexpr uint64_t SleepThresholdNanoseconds = 2'000'000; // sleep 1 ms above 2 ms left

    explicit FramePacer(Os::Clock& clock);

    // Logic steps per second; below 1: one step per pass.
    void setLogicRate(int framesPerSecond) { m_logicRate = framesPerSecond; }
    int logicRate() const { return m_logicRate; }
    // At least 1.
    void setFastForwardFactor(int factor) { m_fastForward = factor < 1 ? 1 : factor; }
    int fastForwardFactor() const { return m_fastForward; }
    void setFixedTimeStep(bool fixed) { m_fixedTimeStep = fixed; }
    // Render frames per second between logic steps; 0 = no limit.
    void setRenderFrameLimit(int framesPerSecond) { m_renderLimit = framesPerSecond < 0 ? 0 : framesPerSecond; }

    // Starts measuring from now with an empty accumulator.
    void restart();

    // Measures the time since the previous pass and returns the logic steps this pass runs. With
    // `behind` (a replay or network that is late) one step runs at once whatever the timer says.
    int beginPass(bool behind = false);

    // Elapsed fraction of the running logic period, 0..1 (1 at a rate below 1 and with the fixed
    // time step).
    float renderBlend() const;

    // Whether a render-only frame is due (always without a render limit); markRenderFrame records
    // one drawn now.
    bool renderFrameDue() const;
    void markRenderFrame();

    // Waits once toward the next logic step or, with a render limit, the next render frame when
    // that comes first: sleeps 1 ms when more than 2 ms remain, else yields. Returns false without
    // waiting when nothing remains (or with the fixed time step or a rate below 1).
    bool pace();

    uint64_t accumulatedNanoseconds() const { return m_accumulated; }
    uint64_t logicPeriodNanoseconds() const;

private:
    Os::Clock& m_clock;
    int m_logicRate = 45;
    int m_fastForward = 1;
    int m_renderLimit = 0;
    bool m_fixedTimeStep = false;
    uint64_t m_lastPass = 0;
    uint64_t m_lastRender = 0;
    uint64_t m_accumulated = 0;
};
