/*
 * Keeps running measurements of frame rate, round trip and frame margin, and turns such figures
 * into a run-ahead, a frame rate, a send interval and a frame time. Both histories are rings whose
 * averages are corrected in place: the value that leaves is subtracted, the new one added. Round
 * trips also feed a smoother, which replaces the plain average once it has a sample. The free
 * functions hold no state; the lowering counter belongs to the caller.
 */
#include "GameEngine/Network/FrameMetrics.h"

#include "GameEngine/Network/LockstepHost.h"

#include <algorithm>
#include <cmath>
#include <limits>

void LatencySmoother::addSample(float seconds)
{
    if (!std::isfinite(seconds) || seconds < 0.0f || seconds > 10.0f)
        return;
    if (count == 0) {
        mean = seconds;
        deviation = seconds * 0.5f;
        count = 1;
        return;
    }
    // Measured against the old mean, so it must be updated before the mean. After a first sample
    // of 0.2 s (deviation 0.1), a sample of 0.4 s gives deviation 0.125 and mean 0.225.
    deviation = std::fabs(mean - seconds) * 0.25f + deviation * 0.75f;
    mean = mean * 0.875f + seconds * 0.125f;
    if (count < std::numeric_limits<uint32_t>::max())
        ++count;
}

namespace {
// A history length from the settings; a non-positive setting would leave nothing to average over.
std::size_t historyLength(int32_t setting)
{
    return setting > 0 ? std::size_t(setting) : 1;
}
} // namespace

FrameMetrics::FrameMetrics(LockstepHost& host) : m_host(host)
{
    const LockstepNetworkSettings& settings = host.networkSettings();
    m_fpsHistory.assign(historyLength(settings.fpsHistoryLength), 0.0f);
    m_latencyHistory.assign(historyLength(settings.latencyHistoryLength), 0.0f);
    m_cushionLength = uint32_t(historyLength(settings.cushionHistoryLength));
}

// Rings and averages must be set to matching values together, since later samples only adjust the
// averages by differences.
void FrameMetrics::reset()
{
    std::fill(m_fpsHistory.begin(), m_fpsHistory.end(), 30.0f);
    std::fill(m_latencyHistory.begin(), m_latencyHistory.end(), 0.2f);
    m_averageFps = 30.0f;
    m_averageLatency = 0.2f;
    m_smoother.reset();
    m_worstRoundTrip = 0.0f;
    m_fpsIndex = 0;
    m_cushionIndex = 0;
    m_minimumCushion = -1;
}

void FrameMetrics::addFrameSent()
{
    const uint64_t now = m_host.clock().multimediaTimeMs();
    if (now - m_lastFpsSampleTime >= 1000) {
        const float length = float(m_fpsHistory.size());
        float sample = m_host.displayFrameRate();
        if (!std::isfinite(sample) || sample <= 0.0f)
            sample = 30.0f;
        m_averageFps -= m_fpsHistory[std::size_t(m_fpsIndex)] / length;
        m_fpsHistory[std::size_t(m_fpsIndex)] = sample;
        m_averageFps += sample / length;
        m_fpsIndex = int32_t((std::size_t(m_fpsIndex) + 1) % m_fpsHistory.size());
        m_lastFpsSampleTime = now;
    }
}

void FrameMetrics::addLatencySample(uint32_t frame, uint32_t departureMs)
{
    const uint32_t now = m_host.clock().multimediaTimeMs();
    const float rtt = float(Os::elapsedMilliseconds(now, departureMs)) / 1000.0f;
    // The slot follows from the frame, so a second sample for one frame replaces the first in the
    // plain average.
    const std::size_t i = frame % m_latencyHistory.size();
    const float length = float(m_latencyHistory.size());
    m_averageLatency -= m_latencyHistory[i] / length;
    m_latencyHistory[i] = rtt;
    m_averageLatency += rtt / length;
    m_smoother.addSample(rtt);
    if (rtt <= 10.0f) // what the smoother takes
        m_worstRoundTrip = std::max(m_worstRoundTrip, rtt);
}

void FrameMetrics::addCushion(int32_t frames)
{
    m_cushionIndex = (m_cushionIndex + 1) % m_cushionLength;
    // The sample that wraps the index opens the new window, so an old low margin does not linger.
    if (m_cushionIndex == 0)
        m_minimumCushion = -1;
    if (m_minimumCushion == -1 || frames < m_minimumCushion)
        m_minimumCushion = frames;
}

float FrameMetrics::getLatencyEstimate() const
{
    if (m_smoother.count > 0)
        return m_smoother.mean + 2.0f * m_smoother.deviation;
    return m_averageLatency;
}

int32_t computeRunAheadTarget(float latency, int32_t frameRate, const RunAheadBounds& bounds)
{
    if (!std::isfinite(latency) || latency < 0.0f)
        latency = 0.0f;
    latency = std::min(latency, 10.0f);
    const int32_t rate = std::max(frameRate, 1);
    // With the default bounds, 0.4 s at 30 fps gives 6.6 frames, rounded up to 7, plus 2 extra: 9.
    const double frames = double(latency) * 0.5 * double(rate) * (1.0 + double(bounds.slackPercent) / 100.0);
    const int32_t target = int32_t(std::ceil(frames)) + bounds.extraFrames;
    return std::clamp(target, bounds.minimum, bounds.maximum);
}

int32_t lowerRunAheadSlowly(int32_t& counter, int32_t current, int32_t target)
{
    if (target >= current) {
        counter = 0;
        return target;
    }
    // Lowering does not clear the counter. With each result fed back as current, 20 moves towards
    // 10 as 20, 20, 20, 15, 13, 12, 11, 10.
    ++counter;
    if (counter < 4)
        return current;
    return current - std::max((current - target) / 2, 1);
}

int32_t decideFrameRate(int32_t slowest, int32_t current, int32_t limit)
{
    int32_t rate = slowest;
    // At a current rate of 30, 27 to 29 keep 30, while 26 is taken as it is.
    if (slowest < current && slowest >= current * 9 / 10)
        rate = current;
    rate = std::max(rate, 5);
    // Applied after the floor, so a limit below 5 wins.
    if (limit > 0)
        rate = std::min(rate, limit);
    return rate;
}

int32_t slowestPlayerFrameRate(int32_t decided)
{
    int32_t rate = decided * 11 / 10;
    // Below 10 the integer tenth is 0: 5 would stay 5, and becomes 6 here.
    if (rate == decided)
        rate = decided + 1;
    return std::min(rate, 30);
}

int32_t frameGroupingInterval(int32_t runAhead, int32_t frameRate)
{
    const int64_t ms = int64_t(runAhead) * 1000 / std::max(frameRate, 1) / 2;
    return int32_t(std::clamp<int64_t>(ms, 1, 500));
}

int64_t frameTicks(int64_t frequency, int32_t frameRate, int32_t runAhead, int32_t slackPercent, int32_t cushion)
{
    int64_t ticks = frequency / std::max(frameRate, 1);
    if (float(slackPercent) / 100.0f * float(runAhead) > float(uint32_t(cushion)))
        ticks += ticks / 10;
    return ticks;
}

int64_t advanceFrameTime(int64_t nextFrameTime, int64_t now, int64_t ticks)
{
    // With ticks of 100 and a frame time of 1000, now = 1200 still gives 1100, but 1201 restarts
    // at 1201. Advancing from the planned time keeps small delays from adding up.
    if (nextFrameTime + 2 * ticks < now)
        return now;
    return nextFrameTime + ticks;
}
