/*
 * Supplies the engine's time readings and the frame-time scale from state kept in this translation
 * unit. Clock readings go through engineClock(), except that currentTimeMs() switches to a
 * synthetic counter while the installed source answers true. The display's updateFrameTimeScale()
 * turns two successive currentTimeMs() readings into a factor that getFrameTimeScale() hands out
 * until the next update.
 */
#include "GameEngine/Common/System/FrameClock.h"

#include <algorithm>
#include <atomic>

namespace {

constexpr uint32_t FRAME_TIME_LIMIT_MS = 250;
constexpr float LOGIC_FRAME_MS = 33.0f;

std::atomic<Os::Clock*> installedClock{nullptr};

// Steady-clock origin of steadyMicroseconds(); UNSET until its first call.
constexpr uint64_t UNSET = ~uint64_t{0};
std::atomic<uint64_t> steadyOrigin{UNSET};

std::atomic<FixedTimeStepSource> fixedTimeStepSource{nullptr};
std::atomic<uint32_t> syntheticTimeMs{0};

// Frame-time scale: written by the display on the main thread.
struct FrameTimeScale {
    bool started = false;
    uint32_t previousMs = 0;
    std::atomic<float> scale{1.0f};
};

FrameTimeScale frameTimeScale;

} // namespace

Os::Clock& engineClock()
{
    Os::Clock* clock = installedClock.load();
    return clock != nullptr ? *clock : Os::systemClock();
}

void setEngineClock(Os::Clock* clock)
{
    installedClock.store(clock);
    // Origins taken from the old clock mean nothing on the new one, so both the steady origin and
    // the scale's previous reading are dropped.
    steadyOrigin.store(UNSET);
    frameTimeScale.started = false;
    frameTimeScale.scale.store(1.0f);
}

uint64_t steadyMicroseconds()
{
    const uint64_t now = engineClock().steadyMicroseconds();
    uint64_t origin = UNSET;
    // The first caller sets the origin; a racing first caller uses the winner's.
    if (steadyOrigin.compare_exchange_strong(origin, now)) {
        return 0;
    }
    return now - origin;
}

uint64_t monotonicNanoseconds()
{
    return engineClock().monotonicNanoseconds();
}

void setFixedTimeStepSource(FixedTimeStepSource source)
{
    fixedTimeStepSource.store(source);
}

void advanceFixedTimeStepClock(uint32_t logicPeriodMs)
{
    syntheticTimeMs.fetch_add(logicPeriodMs); // wraps modulo 2^32 like the real timer
}

uint32_t currentTimeMs()
{
    const FixedTimeStepSource source = fixedTimeStepSource.load();
    // The source is asked on each call, so the option can change at run time; the two clocks share
    // no origin.
    if (source != nullptr && source()) {
        return syntheticTimeMs.load();
    }
    return engineClock().multimediaTimeMs();
}

void updateFrameTimeScale()
{
    const uint32_t now = currentTimeMs();
    if (!frameTimeScale.started) {
        frameTimeScale.started = true;
        frameTimeScale.previousMs = now;
        frameTimeScale.scale.store(1.0f);
        return;
    }
    // The cap keeps a long stall from becoming a huge step: 66 ms gives 2.0, while 400 ms counts
    // as 250 and gives about 7.58.
    const uint32_t elapsed = std::min(Os::elapsedMilliseconds(now, frameTimeScale.previousMs), FRAME_TIME_LIMIT_MS);
    frameTimeScale.previousMs = now;
    frameTimeScale.scale.store(static_cast<float>(elapsed) / LOGIC_FRAME_MS);
}

float getFrameTimeScale()
{
    return frameTimeScale.scale.load();
}
