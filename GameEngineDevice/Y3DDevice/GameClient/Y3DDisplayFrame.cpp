/*
 * Works out the per-frame decisions of the display: what a pass draws, when it runs, how the
 * letterbox fades, which captures fall due and what the log lines say. Apart from the letterbox
 * bars, which are painted through the Display passed in, nothing here draws; results go back as
 * plain values, and clocks, file checks and device queries come in as arguments or callbacks. The
 * small classes carry state from one call to the next, so their step-like methods belong in the
 * frame loop and a repeated call can change the answer. The free functions keep no state between
 * calls.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDisplayFrame.h"

#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/VideoBuffer.h"
#include "Platform/Os/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace DisplayFrame {

namespace {

constexpr float DEFAULT_DISTANCE = 1500.0f;
constexpr uint32_t FADE_MS = 1000;
// A float holds 2^30 exactly, which it cannot do for INT32_MAX, so the clamped value always
// converts to int32_t. It also leaves headroom: two such values can be added without overflow
// unless both sit at the same limit.
constexpr float SCREEN_LIMIT = 1073741824.0f; // 2^30

} // namespace

// NaN and infinities become 0, and `finite` (which may be null) tells that 0 from a real one.
// Fractions are cut towards zero.
int32_t screenInt(float value, bool* finite)
{
    const bool ok = std::isfinite(value);
    if (finite != nullptr)
        *finite = ok;
    if (!ok)
        return 0;
    return static_cast<int32_t>(std::clamp(value, -SCREEN_LIMIT, SCREEN_LIMIT));
}

// ---- letterbox ----

int32_t letterboxBarHeight(int32_t width, int32_t height)
{
    // 0.5625 is 9/16, so the bars leave a 16:9 picture. 1024 x 768 gives (768 - 576) / 2 = 96;
    // 1920 x 1080 gives 0; 2560 x 1080 gives -180, which the bar drawing takes as no bars.
    return screenInt((static_cast<float>(height) - static_cast<float>(width) * 0.5625f) * 0.5f);
}

void LetterboxFade::set(bool on, uint32_t nowMs)
{
    // Asking again for the current state must not restart the fade, so callers may repeat the
    // request every frame.
    if (on == m_on)
        return;
    m_on = on;
    m_changeMs = nowMs;
}

// Returns the bars' alpha, 0 to 255. 500 ms after switching on it is 127; 250 ms after switching
// off it is 191.
int32_t LetterboxFade::step(uint32_t nowMs)
{
    // 32-bit milliseconds: the difference stays right across the wrap.
    const float elapsed = static_cast<float>(nowMs - m_changeMs) / static_cast<float>(FADE_MS);
    if (m_on) {
        // std::min yields exactly 1.0f at the end, so the comparison is reliable. Once full, the
        // fade no longer looks at the clock; otherwise the bars would fade in anew when the
        // millisecond difference wraps after about 49 days.
        if (m_fade != 1.0f)
            m_fade = std::min(elapsed, 1.0f);
    } else {
        if (m_fade == 0.0f)
            return 0;
        m_fade = std::max(1.0f - elapsed, 0.0f);
    }
    return static_cast<int32_t>(m_fade * 255.0f);
}

void drawLetterBoxBars(Display& display, int32_t alpha)
{
    const auto w = static_cast<int32_t>(display.width());
    const auto h = static_cast<int32_t>(display.height());
    const int32_t bar = letterboxBarHeight(w, h);
    if (alpha <= 0 || bar <= 0)
        return;
    // Only the top byte is set: black with the fade as its alpha.
    const uint32_t colour = static_cast<uint32_t>(std::min(alpha, 255)) << 24;
    const bool clipping = display.isClippingEnabled();
    // A clip region left on by other drawing could cut the bars, so clipping goes off here and
    // returns to the caller's state afterwards.
    display.enableClipping(false);
    display.drawFillRect(0, 0, w, bar, colour);
    display.drawFillRect(0, h - bar, w, bar, colour);
    display.enableClipping(clipping);
}

// ---- movie ----

IRegion2D movieRect(int32_t width, int32_t height, int32_t movieWidth, int32_t movieHeight)
{
    // The region holds two corners, not a corner and a size. The full screen is also the answer
    // for empty sizes, which keeps the divisions below from a zero divisor.
    IRegion2D whole{{0, 0}, {width, height}};
    if (width < 1 || height < 1 || movieWidth < 1 || movieHeight < 1)
        return whole;
    const float aspect = static_cast<float>(movieWidth) / static_cast<float>(movieHeight);
    const float screen = static_cast<float>(width) / static_cast<float>(height);
    // Shapes within 0.01 of each other fill the screen, which avoids thin borders from rounding. A
    // 640 x 480 movie on 1920 x 1080 becomes 1440 wide, from x 240 to 1680.
    if (screen > aspect + 0.01f) {
        const int32_t across = static_cast<int32_t>(static_cast<float>(height) * aspect);
        const int32_t left = (width - across) / 2;
        return IRegion2D{{left, 0}, {left + across, height}};
    }
    // The movie is wider than the screen: 1280 x 720 on 1024 x 768 becomes 576 high, from y 96 to
    // 672.
    if (screen < aspect - 0.01f) {
        const int32_t down = static_cast<int32_t>(static_cast<float>(width) / aspect);
        const int32_t top = (height - down) / 2;
        return IRegion2D{{0, top}, {width, top + down}};
    }
    return whole;
}

// ---- frame rate ----

void FrameRateMeter::measure(int64_t counter, int64_t frequency)
{
    if (m_started && frequency > 0) {
        const double dt = static_cast<double>(counter - m_last) / static_cast<double>(frequency);
        // A zero or backward step has no usable rate, and a long gap such as a load would distort
        // the average, so neither becomes a sample.
        if (dt > 0.0 && dt <= LONGEST_GAP_SECONDS) {
            m_samples[static_cast<std::size_t>(m_next)] = 1.0 / dt;
            m_next = (m_next + 1) % SAMPLES;
            m_count = std::min(m_count + 1, SAMPLES);
            double sum = 0.0;
            for (int32_t i = 0; i < m_count; ++i)
                sum += m_samples[static_cast<std::size_t>(i)];
            // This is the mean of the rates, not frames over total time: gaps of 10 ms and 30 ms
            // give (100 + 33.3) / 2 = 66.7.
            m_average = static_cast<float>(sum / m_count);
        }
    }
    m_started = true;
    // Taken even when the sample was dropped, so the next gap is measured from this call and not
    // from before the pause.
    m_last = counter;
}

// ---- pacing ----

void PassPacer::waitForPass(Os::Clock& clock, const std::function<bool()>& limitOn)
{
    uint32_t now = clock.multimediaTimeMs();
    // The limit is asked for again on every turn, so switching it off ends a wait already under
    // way.
    while (limitOn() && Os::elapsedMilliseconds(now, m_lastDrawnMs) < PASS_GAP_MS) {
        clock.sleepMilliseconds(1);
        now = clock.multimediaTimeMs();
    }
    // The time after the wait is kept, so the gap runs from one released pass to the next.
    m_lastDrawnMs = now;
}

bool FrameFreeze::step(bool held, int32_t kind, uint32_t clientFrame)
{
    bool frozen = held;
    // Render-only passes share the client frame of the pass before them. They neither compare nor
    // record it, or each of them would count as frozen.
    if (kind != 2) {
        frozen = frozen || (m_seen && clientFrame == m_lastFrame);
        m_seen = true;
        m_lastFrame = clientFrame;
    }
    return frozen;
}

AnimationClock::Settings AnimationClock::step(int32_t kind, bool frozen, bool held, bool interpolating, float fraction,
                                              int32_t durationMs)
{
    // The clock moves before it is read, and only for passes that belong to a logic step;
    // render-only passes add a fraction on top instead.
    if (!frozen && kind != 2)
        advance(durationMs);
    uint32_t value = m_clockMs;
    // With a clock of 1000, a duration of 33 and a fraction of 0.5 the value is 1016. m_clockMs
    // itself stays untouched, so fractions do not add up over passes.
    if (interpolating && !held)
        value += static_cast<uint32_t>(std::max(0, static_cast<int32_t>(static_cast<float>(durationMs) * fraction)));
    Settings settings;
    // A render-only pass gets two values, the last rendered time and then the new one. The first
    // is left out when it lies ahead, so the pair never runs backwards.
    if (kind == 2 && m_hasPrevious && m_previousMs <= value)
        settings.values[settings.count++] = m_previousMs;
    settings.values[settings.count++] = value;
    // Kind 1 renders nothing, so the previous value must stay that of the last rendered pass.
    if (kind != 1) {
        m_hasPrevious = true;
        m_previousMs = value;
        settings.stepsWater = true;
        settings.waterFraction = interpolating && !held ? fraction : 0.0f;
    }
    return settings;
}

// The chosen level counts only when all three conditions hold; in every other case the level is 3.
int32_t dynamicLodLevel(bool dynamicOn, bool gameRuns, bool fixedTimeStep, int32_t chosen)
{
    return dynamicOn && gameRuns && !fixedTimeStep ? chosen : 3;
}

PassContent passContent(const PassFacts& facts)
{
    // These tests come before the loading test, so a skipped pass stays empty even while a map
    // loads.
    if (facts.kind == 1 || facts.fastForwardSkip || facts.afterIntro)
        return PassContent::NOTHING;
    return facts.mapLoading ? PassContent::LOADING : PassContent::FULL;
}

// Only a frozen full frame with a view and an unfinished camera move is repeated. A pause or a
// script hold ends the repeating, except while a map loads.
bool repeatsPass(const RepeatFacts& facts)
{
    if (!facts.frozen || facts.kind != 0 || !facts.viewExists || facts.cameraMoveFinished)
        return false;
    return facts.mapLoading || !(facts.paused || facts.scriptHolds);
}

// With a multiplier of 3 the calls go draw, skip, skip, draw. A change to another multiplier above
// 1 takes effect after the running countdown; 1 or less clears it and draws at once.
bool TimeMultiplierPacer::drawsThisCall(int32_t multiplier)
{
    if (multiplier <= 1) {
        m_countdown = 0;
        return true;
    }
    if (m_countdown > 0) {
        --m_countdown;
        return false;
    }
    m_countdown = multiplier - 1;
    return true;
}

float distanceEntry(bool viewExists, float heightAboveGround, float maxCameraHeight, float zoomLimit)
{
    // The negated comparisons also catch NaN, and the height test rules out a zero divisor.
    if (!viewExists || !(zoomLimit > 1.0f) || !(maxCameraHeight > 0.0f))
        return DEFAULT_DISTANCE;
    const float ratio = heightAboveGround / maxCameraHeight;
    // The distance only grows: height 450 with a maximum of 300 gives 1500 * 1.5 = 2250, while any
    // ratio up to 1 leaves 1500.
    return ratio > 1.0f && std::isfinite(ratio) ? DEFAULT_DISTANCE * ratio : DEFAULT_DISTANCE;
}

// ---- captures ----

std::vector<CaptureRequest> CaptureSchedule::frame(const CaptureSwitches& switches, const CaptureFrame& state)
{
    std::vector<CaptureRequest> taken;
    if (switches.everyDraw > 0) {
        ++m_drawCounter;
        if (m_drawCounter % static_cast<uint32_t>(switches.everyDraw) == 0)
            taken.push_back({m_drawCounter, state.clientFrame, "draw"});
    }
    // m_taken has room for MAX_AFTER entries, so list entries beyond that are ignored, here and in
    // `untaken`.
    const std::size_t listed = std::min(switches.after.size(), MAX_AFTER);
    for (std::size_t i = 0; i < listed; ++i) {
        const int32_t asked = switches.after[i];
        // A listed frame that was jumped over is still due later, so the request carries both the
        // frame asked for and the one drawn.
        if (m_taken[i] || asked < 0 || static_cast<uint32_t>(asked) > state.clientFrame)
            continue;
        m_taken[i] = true;
        taken.push_back({static_cast<uint32_t>(asked), state.clientFrame, "shot"});
        // One listed capture per call; a second one due waits for the next call. The interval
        // capture below is put off too, and as its index is not advanced it can still follow while
        // the interval lasts.
        return taken;
    }
    if (switches.every > 0 && state.logicRuns) {
        const uint32_t f = state.logicFrame;
        if (state.keyRange && (f < state.firstKey || f > state.lastKey))
            return taken;
        // The interval number keeps several draws of one logic frame from capturing twice. With
        // every = 30, logic frame 65 has index 2 and is filed under frame 60 with 65 as the actual
        // frame.
        const int64_t index = static_cast<int64_t>(f / static_cast<uint32_t>(switches.every));
        if (index > m_lastEveryIndex) {
            m_lastEveryIndex = index;
            taken.push_back({f - f % static_cast<uint32_t>(switches.every), f, "shot"});
        }
    }
    return taken;
}

std::vector<uint32_t> CaptureSchedule::untaken(const CaptureSwitches& switches) const
{
    std::vector<uint32_t> frames;
    const std::size_t listed = std::min(switches.after.size(), MAX_AFTER);
    for (std::size_t i = 0; i < listed; ++i)
        if (!m_taken[i] && switches.after[i] >= 0)
            frames.push_back(static_cast<uint32_t>(switches.after[i]));
    return frames;
}

std::string captureFileName(std::string_view folder, std::string_view kind, uint32_t frame)
{
    // Sixteen bytes just fit the longest case: underscore, ten digits, ".bmp" and the terminator.
    // Frame 42 gives "_000042.bmp".
    char number[16];
    std::snprintf(number, sizeof(number), "_%06u.bmp", frame);
    std::string name;
    if (!folder.empty()) {
        name.append(folder);
        name.push_back('\\');
    }
    name.append(kind);
    name.append(number);
    return name;
}

std::string shotLine(const CaptureRequest& request, uint32_t clockMs, std::string_view file, bool saved)
{
    char head[96];
    std::snprintf(head, sizeof(head), "SHOT frame %u actual %u clock %u ", request.frame, request.actual, clockMs);
    std::string line(head);
    // The file name is appended outside the fixed buffer, so a long path is not cut.
    line.append(file);
    if (!saved)
        line.append(" failed");
    return line;
}

// ---- numbered screenshots ----

std::string nextScreenShotName(int32_t& counter, std::string_view folder,
                               const std::function<bool(const std::string&)>& exists, std::string* path)
{
    constexpr std::size_t PATH_LIMIT = 1023;
    std::string name;
    std::string whole;
    do {
        char text[32];
        std::snprintf(text, sizeof(text), "sshot%03d.bmp", counter);
        // The counter moves past every name tried, so the next call does not probe the same files
        // again. It stops at INT32_MAX, which also ends the loop.
        if (counter < INT32_MAX)
            ++counter;
        name = text;
        // The folder is joined as it stands, so it must bring its own trailing separator. Folder
        // and name together stay within PATH_LIMIT.
        whole.assign(folder.substr(0, std::min(folder.size(), PATH_LIMIT)));
        whole.append(name.substr(0, PATH_LIMIT - whole.size()));
    } while (exists && exists(whole) && counter < INT32_MAX);
    if (path != nullptr)
        *path = whole;
    return name;
}

// ---- model list file ----

std::vector<std::string> modelListNames(std::string_view text)
{
    std::vector<std::string> names;
    names.reserve(16);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Files with CR LF line ends leave a '\r' that would otherwise become part of the name.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty() && line.front() == ';')
            continue;
        if (!line.empty())
            names.emplace_back(line);
    }
    return names;
}

// ---- log lines ----

bool DueFrame::reached(uint32_t clientFrame, int32_t interval)
{
    // The first call with a positive interval is due at once. With interval 100, frame 5 is due
    // and the next is 105; if the frames jump to 130, the one after is 230.
    if (interval <= 0 || (m_started && clientFrame < m_next))
        return false;
    m_started = true;
    m_next = clientFrame + static_cast<uint32_t>(interval);
    return true;
}

void DrawStatsLog::add(double drawCalls, double triangles, double vertices)
{
    m_calls += drawCalls;
    m_triangles += triangles;
    m_vertices += vertices;
    ++m_frames;
}

std::string DrawStatsLog::due(uint32_t clientFrame, uint32_t logicFrame, int32_t interval, float zoom, float height)
{
    if (!m_due.reached(clientFrame, interval))
        return {};
    // Averages are per added frame; the 1 avoids a division by zero when nothing was added since
    // the last line.
    const double frames = m_frames > 0 ? m_frames : 1;
    char line[256];
    std::snprintf(
        line, sizeof(line),
        "DRAWSTATS frame %u logic %u bilder %d zeichnungen %.0f dreiecke %.0f ecken %.0f zoom %.3f hoehe %.0f",
        clientFrame, logicFrame, m_frames, m_calls / frames, m_triangles / frames, m_vertices / frames,
        static_cast<double>(zoom), static_cast<double>(height));
    // Cleared only after a line was made, so calls that are not due keep collecting.
    m_calls = m_triangles = m_vertices = 0.0;
    m_frames = 0;
    return line;
}

std::string TextureStatsLog::due(uint32_t clientFrame, uint32_t logicFrame, int32_t interval,
                                 const TextureStatsFigures& f)
{
    if (!m_due.reached(clientFrame, interval))
        return {};
    constexpr double MB = 1048576.0;
    char line[320];
    std::snprintf(line, sizeof(line),
                  "TEXSTATS frame %u logic %u count %d mb %.1f dxt %d dxtmb %.1f mtexel %.1f maxedge %d nomip %d "
                  "pending %d freemb %.0f",
                  clientFrame, logicFrame, f.count, static_cast<double>(f.bytes) / MB, f.compressedCount,
                  static_cast<double>(f.compressedBytes) / MB, static_cast<double>(f.texels) / 1000000.0, f.largestEdge,
                  f.withoutMips, f.pending, static_cast<double>(f.freeTextureMemory) / MB);
    return line;
}

std::string cameraLine(const CameraFigures& c)
{
    const float reach = std::fabs(c.eye[0]) + std::fabs(c.eye[1]) + std::fabs(c.eye[2]);
    // Written as a negation so that NaN is refused along with huge or infinite positions.
    if (!(reach < 1e30f))
        return {};
    char line[320];
    std::snprintf(line, sizeof(line),
                  "CAMERA %u eye %.1f %.1f %.1f ground %.1f clearance %.2f nearplane %.2f near %.1f zoom %.3f "
                  "pitch %.1f",
                  c.logicFrame, static_cast<double>(c.eye[0]), static_cast<double>(c.eye[1]),
                  static_cast<double>(c.eye[2]), static_cast<double>(c.ground),
                  static_cast<double>(c.eye[2] - c.ground), static_cast<double>(c.nearClearance),
                  static_cast<double>(c.nearDistance), static_cast<double>(c.zoom),
                  static_cast<double>(c.pitchRadians * 180.0f / PI));
    return line;
}

// ---- terrain LOD benchmark ----

int32_t runTerrainLodBenchmark(float targetMs, const std::function<double(int32_t level, int32_t frame)>& frameMs,
                               const std::function<void(const std::string&)>& log)
{
    static constexpr int32_t LEVELS[] = {7, 6, 3}; // MAX, NO_WATER, HALF_CLOUDS
    constexpr int32_t MAX_TRIALS = 10;
    constexpr int32_t FRAMES = 20;
    int32_t best = 1; // MIN
    int32_t trials = 0;
    char text[64];
    // Levels are tried from the highest down, and the first whose average beats the target wins;
    // if none does, the result stays 1.
    for (const int32_t level : LEVELS) {
        if (trials++ >= MAX_TRIALS)
            break;
        double sum = 0.0;
        int32_t summed = 0;
        for (int32_t frame = 1; frame <= FRAMES; ++frame) {
            const double ms = frameMs ? frameMs(level, frame) : 0.0;
            std::snprintf(text, sizeof(text), "%.2fms ", ms);
            if (log)
                log(text);
            // The first five frames after a level change are logged but kept out of the average.
            if (frame >= 6) {
                sum += ms;
                ++summed;
            }
            // Ends a hopeless trial early, with a limit that rises per frame: for a 30 ms target,
            // over 240 ms at frame 8 and over 480 ms at frame 12. The slow frame is already in the
            // sum.
            if (frame >= 8 && ms / static_cast<double>(frame - 4) > 2.0 * targetMs)
                break;
        }
        const double average = summed > 0 ? sum / summed : 0.0;
        std::snprintf(text, sizeof(text), "\n LOD %d, time %.2fms\n", level, average);
        if (log)
            log(text);
        if (average < targetMs) {
            best = std::max(best, level);
            break;
        }
    }
    return best;
}

int32_t videoBufferFormat(bool firstIntro, const std::function<bool(int32_t type)>& supported)
{
    static constexpr int32_t ORDER[] = {VideoBuffer::TYPE_X8R8G8B8, VideoBuffer::TYPE_R8G8B8, VideoBuffer::TYPE_R5G6B5,
                                        VideoBuffer::TYPE_X1R5G5B5};
    for (const int32_t type : ORDER)
        if (supported && supported(type))
            return firstIntro ? type : int32_t(VideoBuffer::TYPE_R5G6B5);
    return VideoBuffer::TYPE_UNKNOWN;
}

} // namespace DisplayFrame
