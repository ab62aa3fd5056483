#pragma once
// The device display's per-frame bookkeeping, kept apart from the device so that every rule is
// driven by plain values in tests: letterbox fade and bars, the movie's place on the screen, the
// frame-rate ring, time-multiplier pacing, the distance entry of the effect record, the capture
// schedule (-shotAfter, -shotEvery, -shotEveryDraw) and its file names, the numbered screenshot
// name, the DRAWSTATS / TEXSTATS / CAMERA lines, the terrain LOD benchmark and the model list file.
//
// Everything here is client-side presentation: nothing of it may feed the simulation (the frame
// rate and clocks it reads are wall-clock values that differ between machines).
//
// Main thread.

#include "GameEngine/Common/System/GameType.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Display;
namespace Os {
class Clock;
}

namespace DisplayFrame {

// ---- letterbox ----
// Height of each bar: (int)((height − width × 0.5625) × 0.5); 0 or less draws nothing.
int32_t letterboxBarHeight(int32_t width, int32_t height);

// The bars fade in over one second after letterboxing starts and out over one second after it ends.
class LetterboxFade {
public:
    // Letterboxing on or off from `nowMs`; a repeat of the current state changes nothing.
    void set(bool on, uint32_t nowMs);
    bool isOn() const { return m_on; }
    // Advances the fade to `nowMs` and answers the bar alpha 0..255 (0: no bars this frame).
    int32_t step(uint32_t nowMs);
    float fade() const { return m_fade; }

private:
    bool m_on = false;
    float m_fade = 0.0f;
    uint32_t m_changeMs = 0;
};

// The two bars over `display` (its size) in black at `alpha` (0..255), drawn with clipping off and
// the clip state kept; nothing for alpha 0 or bars of no height.
void drawLetterBoxBars(Display& display, int32_t alpha);

// ---- movie ----
// Where a movie of aspect width ÷ height goes on a width × height screen: kept in aspect and centred
// when the screen's aspect differs by more than 0.01, else (and for any size below 1) the screen.
IRegion2D movieRect(int32_t width, int32_t height, int32_t movieWidth, int32_t movieHeight);

// ---- frame rate ----
// A ring of the last 30 instantaneous rates; a gap above 0.5 s stores nothing.
class FrameRateMeter {
public:
    static constexpr int32_t SAMPLES = 30;
    static constexpr double LONGEST_GAP_SECONDS = 0.5;
    // One call per measured frame with the counter now; the first call only remembers it.
    void measure(int64_t counter, int64_t frequency);
    // The average of the stored samples; `fallback` before the first one.
    float average(float fallback) const { return m_count > 0 ? m_average : fallback; }
    int32_t sampleCount() const { return m_count; }

private:
    std::array<double, SAMPLES> m_samples{};
    int32_t m_next = 0;
    int32_t m_count = 0;
    float m_average = 0.0f;
    int64_t m_last = 0;
    bool m_started = false;
};

// ---- pacing ----
// In a camera move slowed by a time multiplier above 1, only every multiplier-th call draws.
class TimeMultiplierPacer {
public:
    // True when this call draws.
    bool drawsThisCall(int32_t multiplier);

private:
    int32_t m_countdown = 0;
};

// What one pass of the frame draws: nothing (a redraw request, a fast-forwarded replay's frame
// that is not one in 30, the gap between the intro movies and the main menu), the loading frame
// (the interface and the mouse over the load screen while a map loads) or the whole frame.
enum class PassContent : uint8_t { NOTHING, LOADING, FULL };
struct PassFacts {
    int32_t kind = 0;
    bool fastForwardSkip = false;
    bool afterIntro = false;
    bool mapLoading = false;
};
PassContent passContent(const PassFacts& facts);

// Whether the frame draws another pass: a frozen full frame repeats while a camera move is not done,
// unless the game is paused or the script engine holds it (both not asked while a map loads).
struct RepeatFacts {
    int32_t kind = 0;
    bool frozen = false;
    bool mapLoading = false;
    bool paused = false;
    bool scriptHolds = false; // the script debug window holds the game, or script time is frozen
    bool viewExists = false;
    bool cameraMoveFinished = true;
};
bool repeatsPass(const RepeatFacts& facts);

// The passes of one frame while a camera move holds time: each waits (sleeping 1 ms at a time)
// until PASS_GAP_MS have passed since the last drawn time, while the frame limit is on. The first
// pass of a frame never waits.
class PassPacer {
public:
    static constexpr uint32_t PASS_GAP_MS = 29;
    void startFrame(uint32_t nowMs) { m_lastDrawnMs = nowMs - (PASS_GAP_MS + 1); }
    // `limitOn` is asked again after each sleep (the limit may be switched off meanwhile).
    void waitForPass(Os::Clock& clock, const std::function<bool()>& limitOn);

private:
    uint32_t m_lastDrawnMs = 0;
};

// ---- frozen frames and the animation clock ----
// A frame is frozen while time is held (a camera move holding it, the script debug window, frozen
// script time, pause) and, for frame kinds other than 2, when its client frame number is the one
// seen last.
class FrameFreeze {
public:
    bool step(bool held, int32_t kind, uint32_t clientFrame);

private:
    bool m_seen = false;
    uint32_t m_lastFrame = 0;
};

// The renderer's animation clock, advanced by the client frame duration on every frame that is not
// frozen and not a render-only one (kind 2). Between logic steps the value handed on runs ahead by
// the blend fraction of a frame; a render-only frame first sets the renderer back to the value last
// handed on, so that its frame delta is the time since the last drawn frame.
class AnimationClock {
public:
    struct Settings {
        uint32_t values[2] = {};
        int32_t count = 0; // values for the renderer's clock, in order
        // The water's animation follows the blend between logic steps (not on redraw requests):
        // the fraction, 0 unless interpolating with time running.
        bool stepsWater = false;
        float waterFraction = 0.0f;
    };
    Settings step(int32_t kind, bool frozen, bool held, bool interpolating, float fraction, int32_t durationMs);
    void advance(int32_t durationMs) { m_clockMs += static_cast<uint32_t>(std::max(durationMs, 0)); }
    uint32_t clockMs() const { return m_clockMs; }

private:
    uint32_t m_clockMs = 0;
    bool m_hasPrevious = false;
    uint32_t m_previousMs = 0;
};

// The frame's dynamic detail level: `chosen` (the detail manager's choice for the measured frame
// rate) while a game runs with the dynamic level on and the clock not fixed (-fixedTimeStep), else
// 3 (very high). The level only shapes what this machine shows.
int32_t dynamicLodLevel(bool dynamicOn, bool gameRuns, bool fixedTimeStep, int32_t chosen);

// The effect record's distance entry: 1500 × (height ÷ maxHeight) when the zoom limit is above 1,
// maxHeight above 0 and the ratio above 1; otherwise 1500.
float distanceEntry(bool viewExists, float heightAboveGround, float maxCameraHeight, float zoomLimit);

// ---- captures ----
struct CaptureRequest {
    uint32_t frame = 0;  // the number in the name
    uint32_t actual = 0; // the frame the capture was taken at
    const char* kind = "shot";
};

struct CaptureSwitches {
    std::vector<int32_t> after; // -shotAfter, in the order given (at most 32 are used)
    int32_t every = 0;          // -shotEvery N (logic frames)
    int32_t everyDraw = 0;      // -shotEveryDraw N (drawn frames)
    bool any() const { return !after.empty() || every > 0 || everyDraw > 0; }
};

// The state of the frame the schedule looks at.
struct CaptureFrame {
    uint32_t clientFrame = 0;
    bool logicRuns = false; // a game logic exists and is not in game mode 6
    uint32_t logicFrame = 0;
    bool keyRange = false; // a camera path with key points limits -shotEvery to [firstKey, lastKey]
    uint32_t firstKey = 0;
    uint32_t lastKey = 0;
};

class CaptureSchedule {
public:
    static constexpr std::size_t MAX_AFTER = 32;
    // The captures of one drawn frame, in the order they are taken.
    std::vector<CaptureRequest> frame(const CaptureSwitches& switches, const CaptureFrame& state);
    // The -shotAfter frames not taken yet, in the order given (at the end of a run: the lost ones).
    std::vector<uint32_t> untaken(const CaptureSwitches& switches) const;

private:
    uint32_t m_drawCounter = 0;
    std::array<bool, MAX_AFTER> m_taken{};
    int64_t m_lastEveryIndex = 0;
};

// "<folder>\<kind>_<frame, six digits>.bmp", or without folder "<kind>_<frame>.bmp" (game path text).
std::string captureFileName(std::string_view folder, std::string_view kind, uint32_t frame);
// "SHOT frame <frame> actual <actual> clock <ms> <file>", with " failed" after a lost save.
std::string shotLine(const CaptureRequest& request, uint32_t clockMs, std::string_view file, bool saved);

// ---- numbered screenshots ----
// The next free "sshotNNN.bmp" in `folder` (the folder's text then the name, at most 1,023
// characters, the name cut to fit): counts `counter` up past every name whose path `exists` answers.
// Returns the name; `path` gets the whole path.
std::string nextScreenShotName(int32_t& counter, std::string_view folder,
                               const std::function<bool(const std::string&)>& exists, std::string* path);

// ---- model list file ----
// The names of a list file: every non-empty line not starting with ';' (line ends CR LF or LF).
std::vector<std::string> modelListNames(std::string_view text);

// ---- log lines ----
// A line due every `interval` client frames, the first at once.
class DueFrame {
public:
    // True when `clientFrame` reached the due frame; the next is then clientFrame + interval.
    bool reached(uint32_t clientFrame, int32_t interval);

private:
    bool m_started = false;
    uint32_t m_next = 0;
};

class DrawStatsLog {
public:
    // Every drawn frame adds the last frame's figures.
    void add(double drawCalls, double triangles, double vertices);
    // When the client frame reached the next due frame (the first at once): the line, and the next
    // due frame becomes clientFrame + interval; the sums restart. Empty otherwise.
    std::string due(uint32_t clientFrame, uint32_t logicFrame, int32_t interval, float zoom, float height);

private:
    double m_calls = 0.0, m_triangles = 0.0, m_vertices = 0.0;
    int32_t m_frames = 0;
    DueFrame m_due;
};

struct TextureStatsFigures {
    int32_t count = 0;
    uint64_t bytes = 0;
    int32_t compressedCount = 0;
    uint64_t compressedBytes = 0;
    uint64_t texels = 0;
    int32_t largestEdge = 0;
    int32_t withoutMips = 0;
    int32_t pending = 0;
    uint64_t freeTextureMemory = 0;
};
// Due pacing as DrawStatsLog's; the line or empty.
class TextureStatsLog {
public:
    std::string due(uint32_t clientFrame, uint32_t logicFrame, int32_t interval, const TextureStatsFigures& figures);

private:
    DueFrame m_due;
};

struct CameraFigures {
    uint32_t logicFrame = 0;
    float eye[3] = {};
    float ground = 0.0f;        // terrain height under the eye
    float nearClearance = 0.0f; // the lowest of the near plane's 25 points over the terrain
    float nearDistance = 0.0f;
    float zoom = 0.0f;
    float pitchRadians = 0.0f;
};
// The CAMERA line; empty for an eye with |x| + |y| + |z| of 1e30 or more (or not finite).
std::string cameraLine(const CameraFigures& figures);

// ---- terrain LOD benchmark ----
// Levels 7, 6 and 3 are tried; `frameMs(level, frame)` draws one terrain-only frame at that level
// and answers its time. The first level whose average is below the target wins; none gives 1. Each
// frame time and each level's average are handed to `log` ("{:.2f}ms ", "\n LOD {:d}, time {:.2f}ms\n").
int32_t runTerrainLodBenchmark(float targetMs, const std::function<double(int32_t level, int32_t frame)>& frameMs,
                               const std::function<void(const std::string&)>& log);

// ---- video buffers ----
// The format of a movie buffer (VideoBuffer::Type) given the device's texture formats: the first
// supported of X8R8G8B8, R8G8B8, R5G6B5, X1R5G5B5 while the first intro movie starts, R5G6B5 for
// every other movie; TYPE_UNKNOWN when the device has none of them.
int32_t videoBufferFormat(bool firstIntro, const std::function<bool(int32_t type)>& supported);

// ---- saturating screen values ----
// A screen coordinate from a float: non-finite values give 0 and `finite` false; others are
// rounded toward zero and held within ±2^30.
int32_t screenInt(float value, bool* finite = nullptr);

} // namespace DisplayFrame
