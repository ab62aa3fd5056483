#pragma once
// Run-ahead pacing: what each player measures about its own match (frame rate, the network round
// trip of its frames' command counts, the margin with which frames complete) and the pure rules the
// packet router turns the players' reports into a new run-ahead and frame rate with.
//
// The round trip runs from the moment the datagram carrying a count leaves to the moment its
// acknowledgement arrives. The wait in the send queue before it leaves is not network latency: it is
// the send interval, which the run-ahead itself sets, and counting it would raise the run-ahead that
// lengthens it.
//
// Main thread only.

#include <cstdint>
#include <vector>

class LockstepHost;

// Smoothed round-trip time: a mean and a mean deviation, each an exponential average.
struct LatencySmoother {
    float mean = 0.0f;
    float deviation = 0.0f;
    uint32_t count = 0;

    // Ignores samples that are not finite, below 0 or above 10 seconds.
    void addSample(float seconds);
    void reset() { *this = LatencySmoother{}; }
};

class FrameMetrics {
public:
    // The history lengths are the host's settings at this moment and stay fixed afterwards.
    explicit FrameMetrics(LockstepHost& host);
    virtual ~FrameMetrics() = default;

    // 30 fps and 0.2 s everywhere, no smoothed sample, no cushion.
    void reset();
    // A local frame count was queued; samples the frame rate at most once a second.
    void addFrameSent();
    // The count of `frame` was acknowledged; its datagram left at `departureMs` (the clock's 32-bit
    // millisecond timer).
    void addLatencySample(uint32_t frame, uint32_t departureMs);
    // A round trip has been measured since the reset.
    bool hasMeasurement() const { return m_smoother.count > 0; }
    // The longest round trip the smoother took since the reset, seconds.
    float getWorstRoundTrip() const { return m_worstRoundTrip; }
    // A frame-bound command completed its frame `frames` before it runs.
    void addCushion(int32_t frames);

    int32_t getAverageFPS() const { return int32_t(m_averageFps); }
    // Seconds: smoothed mean + 2 deviations once a sample was smoothed, else the running average.
    float getLatencyEstimate() const;
    // Smallest cushion of the current window; -1 none.
    int32_t getMinimumCushion() const { return m_minimumCushion; }

private:
    LockstepHost& m_host;
    std::vector<float> m_fpsHistory;
    uint64_t m_lastFpsSampleTime = 0;
    int32_t m_fpsIndex = 0;
    float m_averageFps = 30.0f;
    std::vector<float> m_latencyHistory;
    float m_averageLatency = 0.2f;
    LatencySmoother m_smoother;
    float m_worstRoundTrip = 0.0f;
    uint32_t m_cushionIndex = 0;
    int32_t m_minimumCushion = -1;
    uint32_t m_cushionLength = 10;
};

struct RunAheadBounds {
    int32_t minimum = 6;
    int32_t maximum = 64;
    int32_t slackPercent = 10;
    int32_t extraFrames = 2;
};

// Frames of run-ahead that cover half the latency L (seconds) at frame rate F with the slack margin,
// plus the extra frames, within the bounds. L outside 0..10 (or not finite) is clamped (0 for not
// finite); F is at least 1.
int32_t computeRunAheadTarget(float latency, int32_t frameRate, const RunAheadBounds& bounds);
// Raises to the target at once; lowers only from the fourth lower target in a row, by half the gap
// (at least 1) each time. `counter` counts the lower targets since the last result that was not lower.
int32_t lowerRunAheadSlowly(int32_t& counter, int32_t current, int32_t target);
// The frame rate the router decides on from the slowest player's rate: a drop of less than a tenth
// keeps the current rate; at least 5; at most `limit` when that is positive.
int32_t decideFrameRate(int32_t slowest, int32_t current, int32_t limit);
// The rate the slowest player is told: a tenth more (at least one more), at most 30.
int32_t slowestPlayerFrameRate(int32_t decided);
// The connections' send interval in ms for a run-ahead and frame rate: half the run-ahead's time,
// 1..500.
int32_t frameGroupingInterval(int32_t runAhead, int32_t frameRate);
// The frame clock's frame time in performance-counter ticks: frequency / rate, a tenth longer while
// the cushion (taken unsigned, so -1 never counts) is below slack percent of the run-ahead.
int64_t frameTicks(int64_t frequency, int32_t frameRate, int32_t runAhead, int32_t slackPercent, int32_t cushion);
// The next frame time after a frame was released at `now`: a clock more than two frame times behind
// restarts at now (no burst of catch-up frames), else it advances by one frame time.
int64_t advanceFrameTime(int64_t nextFrameTime, int64_t now, int64_t ticks);
