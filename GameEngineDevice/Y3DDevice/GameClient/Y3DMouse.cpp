/*
 * Shows the mouse cursor in one of four redraw modes and, in hardware mode, animates it from a
 * second thread. Cursor changes go through applyCursor, which updates the per-mode state; draw
 * calls it again for the current cursor and then runs the drawing step of the mode. Main thread
 * and cursor thread share that state under one recursive lock, and onCursorThread keeps device
 * work on the main thread. setRedrawMode must stop the thread, release the old mode's resources,
 * start the thread if needed and re-apply the cursor, in that order.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DMouse.h"

#include "BaseLib/Matrix3D.h"
#include "BaseLib/Vector3.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "Platform/Os/Clock.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"

#include <algorithm>
#include <cmath>
#include <functional>

std::unique_ptr<CursorDevice> makeRenderCursorDevice();

namespace {

// The cursor shown after init and by a destroyed mouse.
constexpr int32_t ArrowCursor = 2;
// Between two "SEKUNDE" lines of the cursor log.
constexpr uint32_t LogSecondMs = 1000;

// A hot spot from the cursor data, clamped into a frame of the given size (kept when the size is
// not known).
ICoord2D hotSpotInside(const ICoord2D& hot, const ICoord2D& size)
{
    // The last valid pixel is extent - 1: in a 32 pixel frame a hot spot of 40 becomes 31 and -3
    // becomes 0. An extent of 0 leaves the value alone, which also keeps std::clamp from getting
    // an upper bound below its lower one.
    const auto inside = [](int32_t value, int32_t extent) {
        return extent > 0 ? std::clamp(value, 0, extent - 1) : value;
    };
    return ICoord2D{inside(hot.x, size.x), inside(hot.y, size.y)};
}

} // namespace

Y3DMouse::Y3DMouse(std::unique_ptr<CursorDevice> device) : m_device(std::move(device))
{
    if (m_device == nullptr)
        m_device = makeRenderCursorDevice();
}

// The lock is taken twice with stopThread between the two scopes: a thread waiting for the lock in
// draw could not end while this thread held it.
Y3DMouse::~Y3DMouse()
{
    {
        std::lock_guard guard(m_lock);
        if (m_log != nullptr) {
            std::fclose(m_log);
            m_log = nullptr;
        }
    }
    // The thread ends before anything it could read is released.
    stopThread();
    std::lock_guard guard(m_lock);
    if (m_device->ready())
        m_device->showHardwareCursor(false);
    m_device->showSystemCursor(true);
    releaseFrames();
    releaseModels();
    releaseImages();
    if (m_camera != nullptr) {
        m_camera->Release_Ref();
        m_camera = nullptr;
    }
}

Os::Clock& Y3DMouse::clock() const
{
    return m_clock != nullptr ? *m_clock : engineClock();
}

uint32_t Y3DMouse::nowMs() const
{
    return clock().multimediaTimeMs();
}

void Y3DMouse::init()
{
    Win32Mouse::init();
    {
        std::lock_guard guard(m_lock);
        // Set before setRedrawMode, so that its first applyCursor(0) already runs in the
        // configured mode and not in the default one.
        m_mode = std::clamp(settings().cursorMode, int32_t{RM_SYSTEM}, int32_t{RM_HARDWARE});
    }
    setRedrawMode(settings().cursorMode);
    setCursor(ArrowCursor);
}

void Y3DMouse::reset()
{
    Win32Mouse::reset();
}

void Y3DMouse::setVisibility(bool visible)
{
    std::lock_guard guard(m_lock);
    if (m_mode == RM_SYSTEM)
        Win32Mouse::setVisibility(visible);
    else
        Mouse::setVisibility(visible);
}

void Y3DMouse::update()
{
    std::lock_guard guard(m_lock);
    if (m_mode == RM_SYSTEM)
        Win32Mouse::update();
    else
        Mouse::update();
}

int32_t Y3DMouse::redrawMode() const
{
    std::lock_guard guard(m_lock);
    return m_mode;
}

int32_t Y3DMouse::direction() const
{
    std::lock_guard guard(m_lock);
    return m_direction;
}

int32_t Y3DMouse::hardwareCursor() const
{
    std::lock_guard guard(m_lock);
    return m_hardwareCursor;
}

int32_t Y3DMouse::frameCount() const
{
    std::lock_guard guard(m_lock);
    return m_frameCount;
}

int32_t Y3DMouse::currentFrame() const
{
    std::lock_guard guard(m_lock);
    return m_currentFrame;
}

int32_t Y3DMouse::modelCursor() const
{
    std::lock_guard guard(m_lock);
    return m_modelCursor;
}

int32_t Y3DMouse::imageCursor() const
{
    std::lock_guard guard(m_lock);
    return m_imageCursor;
}

uint32_t Y3DMouse::frameLoads() const
{
    std::lock_guard guard(m_lock);
    return m_frameLoads;
}

bool Y3DMouse::logOpenFailed() const
{
    std::lock_guard guard(m_lock);
    return m_logOpenFailed;
}

// Takes no lock, unlike the getters above. startThread and stopThread change m_thread without it
// too, so call this from the thread that changes the redraw mode.
bool Y3DMouse::threadRunning() const
{
    return m_thread != nullptr && m_thread->running();
}

// ---- the cursor thread ----

void Y3DMouse::startThread()
{
    if (threadRunning())
        return;
    m_thread.reset();
    m_thread = std::make_unique<Os::JoinableThread>(
        "Mouse",
        [this](const std::atomic<bool>& stop) {
            // Stored by the thread itself before its first draw, so onCursorThread is already true
            // in every draw made from this loop.
            m_threadId = std::this_thread::get_id();
            while (!stop.load()) {
                draw();
                // The pause uses the system clock even when setClock gave another one; that clock
                // drives only the animation and the log times.
                Os::systemClock().sleepMilliseconds(1);
            }
        },
        [](std::string_view line) {
            const std::string text(line);
            logFormat(LogCategory::Client, LogLevel::Warn, "%s", text.c_str());
        });
}

void Y3DMouse::stopThread()
{
    if (m_thread == nullptr)
        return;
    // Not under the lock: the thread's draw takes it.
    m_thread->stop(THREAD_STOP_MS);
    m_thread.reset();
    // A default id equals that of no running thread, so onCursorThread is false for every caller
    // until the next start.
    m_threadId = std::thread::id{};
}

// ---- the cursor log ----

bool Y3DMouse::openLog()
{
    if (m_log != nullptr)
        return true;
    // A failed open is remembered, since logEvent comes here for each event and would otherwise
    // try the file again every time.
    if (m_logOpenFailed || TheWritableGlobalData == nullptr || TheWritableGlobalData->cursorLogFile.empty())
        return false;
    m_log = std::fopen(TheWritableGlobalData->cursorLogFile.c_str(), "w");
    if (m_log == nullptr) {
        m_logOpenFailed = true; // never tried again
        return false;
    }
    m_logSecondStart = nowMs();
    m_logSecondStarted = true;
    return true;
}

void Y3DMouse::logEvent(const char* name, int32_t from, int32_t to)
{
    // The limit counts event lines only. Once it is reached the file stays open and logSecond goes
    // on writing its lines.
    if (m_logEvents >= MAX_LOG_EVENTS || !openLog())
        return;
    ++m_logEvents;
    // A thread id has no portable number, so its hash is printed; it serves only to tell the
    // threads apart.
    std::fprintf(m_log, "%s ms=%u von=%d nach=%d modus=%d thread=%lu\n", name, nowMs(), from, to, m_mode,
                 static_cast<unsigned long>(std::hash<std::thread::id>{}(std::this_thread::get_id())));
    std::fflush(m_log);
}

void Y3DMouse::logSecond()
{
    // Does not open the log itself: the lines per second begin only after a first event has opened
    // the file.
    if (m_log == nullptr)
        return;
    ++m_countDraws;
    const uint32_t now = nowMs();
    if (!m_logSecondStarted) {
        m_logSecondStarted = true;
        m_logSecondStart = now;
    }
    if (Os::elapsedMilliseconds(now, m_logSecondStart) < LogSecondMs)
        return;
    // The counts cover the time since the previous line, which is at least 1000 ms and longer when
    // draws are rare. The setCursor count includes the applyCursor call that each draw makes, and
    // the first line can also hold calls from before the log was opened.
    std::fprintf(m_log, "SEKUNDE ms=%u bilder=%u setCursor=%u wechsel=%u neu_gesetzt=%u animbilder=%u modus=%d\n", now,
                 m_countDraws, m_countSetCursor, m_countChanges, m_countResets, m_countFrames, m_mode);
    std::fflush(m_log);
    m_logSecondStart = now;
    m_countDraws = m_countSetCursor = m_countChanges = m_countResets = m_countFrames = 0;
}

// ---- loading and releasing ----

bool Y3DMouse::loadCursorFrames(int32_t cursor)
{
    std::lock_guard guard(m_lock);
    // Cursor 0 and numbers out of range count as loaded, which also keeps them away from cursorDef
    // below. A cursor whose files all failed has m_frameCount 0 and is fetched again on the next
    // call.
    if (cursor <= 0 || cursor >= CURSOR_COUNT || (cursor == m_framesOf && m_frameCount > 0))
        return true;
    const MouseCursorDef& def = cursorDef(cursor);
    if (def.frames <= 0)
        return false;
    // A reference into the array, so a refusal sticks: later calls return here without asking
    // acceptsCursorTexture again.
    bool& refused = m_textureRefused[static_cast<std::size_t>(cursor)];
    if (refused || !acceptsCursorTexture(def)) {
        refused = true;
        return false;
    }
    releaseFrames();
    const std::string texture = def.texture.str();
    const auto fetch = [this](const std::string& name) {
        if (name.size() > MAX_FRAME_NAME) {
            logFormat(LogCategory::Client, LogLevel::Warn, "Cursor frame name of %zu characters skipped (at most %zu)",
                      name.size(), MAX_FRAME_NAME);
            return;
        }
        ++m_frameLoads;
        // Only frames that loaded take a slot, so the array has no gaps. If the second of three
        // files is missing, the first and third sit in slots 0 and 1 and m_frameCount is 2.
        if (std::unique_ptr<CursorFrame> frame = m_device->loadFrame(name))
            m_frames[static_cast<std::size_t>(m_frameCount++)] = std::move(frame);
    };
    if (def.frames == 1) {
        fetch(texture + ".tga");
    } else {
        // The cap keeps the index inside m_frames: a definition with 30 frames loads files 0000 to
        // 0020.
        const int32_t count = std::min(def.frames, MAX_FRAMES);
        char number[16];
        for (int32_t i = 0; i < count; ++i) {
            std::snprintf(number, sizeof number, "%04d", i);
            fetch(texture + number + ".tga");
        }
    }
    m_framesOf = cursor;
    return true;
}

void Y3DMouse::releaseFrames()
{
    for (std::unique_ptr<CursorFrame>& frame : m_frames)
        frame.reset();
    m_frameCount = 0;
    m_framesOf = 0;
}

void Y3DMouse::loadCursorModels()
{
    std::lock_guard guard(m_lock);
    // Creating models is main thread work. m_modelsLoaded stays false on this path, which
    // applyCursor checks after the call.
    if (onCursorThread())
        return;
    const Settings& s = settings();
    // Set before the loop, so a model that could not be created is not tried again until
    // releaseModels clears the flag. The camera below is rebuilt on every call.
    if (!m_modelsLoaded) {
        m_modelsLoaded = true;
        for (int32_t c = 1; c < CURSOR_COUNT; ++c) {
            const MouseCursorDef& def = cursorDef(c);
            if (def.model.isEmpty())
                continue;
            const float scale = def.modelScale * (s.orthoCamera ? s.orthoZoom : 1.0f);
            m_models[static_cast<std::size_t>(c)] = m_device->createModel(def.model.str(), scale);
        }
        for (int32_t c = 1; c < CURSOR_COUNT; ++c) {
            const MouseCursorDef& def = cursorDef(c);
            CursorModel* model = m_models[static_cast<std::size_t>(c)].get();
            if (!def.animation.isEmpty() && model != nullptr && m_device->hasAnimation(def.animation.str()))
                model->setAnimation(def.animation.str(), def.loop);
        }
    }
    if (m_camera != nullptr)
        m_camera->Release_Ref();
    m_camera = new CameraClass();
    Matrix3D placement;
    // The eye is at (0, 1, 1) and the view plane reaches 1 unit each way, so the orthographic view
    // covers x from -1 to 1 and y from 0 to 2. drawModelCursor relies on these ranges.
    placement.Set_Translation(Vector3(0.0f, 1.0f, 1.0f));
    m_camera->Set_Transform(placement);
    m_camera->Set_View_Plane(Vector2(-1.0f, -1.0f), Vector2(1.0f, 1.0f));
    m_camera->Set_Clip_Planes(0.995f, 20.0f);
    if (s.orthoCamera)
        m_camera->Set_Projection_Type(CameraClass::ORTHO);
}

void Y3DMouse::releaseModels()
{
    for (std::unique_ptr<CursorModel>& model : m_models)
        model.reset();
    m_modelsLoaded = false;
    m_modelCursor = 0;
}

void Y3DMouse::releaseImages()
{
    // These are borrowed pointers, so they are only cleared; frames and models, in contrast, are
    // owned and destroyed.
    m_images.fill(nullptr);
    m_imagesLoaded = false;
    m_imageCursor = 0;
}

// ---- choosing the cursor ----

int32_t Y3DMouse::directionFrame(float dx, float dy, int32_t directions)
{
    if (directions < 2)
        return 0;
    const float length = std::hypot(dx, dy);
    // Written as a negation so that a NaN length returns 0 as well.
    if (!(length > 0.0f))
        return 0;
    const float angle = std::fmod(std::atan2(dy / length, dx / length) + TWO_PI, TWO_PI);
    // Adding 0.5 rounds to the nearest sector. With 8 directions, (0, 1) has the angle PI/2 and
    // gives 2.5, so frame 2. An angle of 350 degrees gives about 8.28, so 8, which the next line
    // wraps to frame 0.
    const int32_t frame = static_cast<int32_t>(angle / (TWO_PI / static_cast<float>(directions)) + 0.5f);
    return frame >= directions ? 0 : frame;
}

bool Y3DMouse::scrollDirection(float& dx, float& dy) const
{
    dx = dy = 0.0f;
    // A direction function that was set replaces the interface completely: when it returns false,
    // the interface is not asked.
    if (m_scrollDirection)
        return m_scrollDirection(dx, dy);
    ICoord2D amount{0, 0};
    if (TheInGameUI == nullptr || !TheInGameUI->getScrollAmount(amount))
        return false;
    dx = static_cast<float>(amount.x);
    dy = static_cast<float>(amount.y);
    return true;
}

void Y3DMouse::setCursor(int32_t cursor)
{
    std::lock_guard guard(m_lock);
    applyCursor(cursor);
}

// Expects the lock to be held. It also runs on every draw, from either thread, so a repeated call
// with the same cursor must stay cheap and must not restart an animation.
void Y3DMouse::applyCursor(int32_t cursor)
{
    const bool thread = onCursorThread();
    ++m_countSetCursor;
    if (cursor != m_current) {
        ++m_countChanges;
        logEvent("WECHSEL", m_current, cursor);
    }
    m_direction = 0;
    const bool validCursor = cursor >= 0 && cursor < CURSOR_COUNT;

    if (m_mode == RM_SYSTEM) {
        m_hardwareCursor = m_modelCursor = m_imageCursor = 0;
        float dx = 0.0f;
        float dy = 0.0f;
        if (validCursor && cursorDef(cursor).directions >= 2 && scrollDirection(dx, dy))
            m_direction = directionFrame(dx, dy, cursorDef(cursor).directions);
        if (!thread) {
            setDirection(m_direction);
            m_device->showSystemCursor(true);
            Win32Mouse::setCursor(cursor);
        }
        m_current = cursor;
        return;
    }

    // The base takes the cursor (its text and its system image, hidden below) on the main thread.
    if (!thread)
        Win32Mouse::setCursor(cursor);
    // The usual exit in hardware mode once the cursor is up. In the model and image modes
    // m_hardwareCursor is 0, so there only a repeated cursor 0 leaves here.
    if (cursor == m_current && cursor == m_hardwareCursor)
        return;

    if (m_mode == RM_HARDWARE) {
        ++m_countResets;
        logEvent("NEU_GESETZT", m_current, cursor);
        if (!thread)
            m_device->showSystemCursor(false);
        // While the device is not ready, m_hardwareCursor keeps its old value. As long as that
        // differs from m_current, each draw gets past the early return and tries again.
        if (m_device->ready() && validCursor) {
            if (!thread) {
                m_device->showHardwareCursor(false);
                if (cursor != m_hardwareCursor) {
                    releaseFrames();
                    loadCursorFrames(cursor);
                }
            }
            if (m_frameCount > 0 && m_framesOf == cursor && m_frames[0] != nullptr) {
                const MouseCursorDef& def = cursorDef(cursor);
                const ICoord2D hot = hotSpotInside(def.hotSpot, m_frames[0]->size());
                m_hotX = hot.x;
                m_hotY = hot.y;
                // Frames per millisecond: 20 FPS becomes 0.02, so one frame lasts 50 ms. Position
                // and time start afresh here, which gives frame 0 its full duration.
                m_framesPerMs = def.fps / 1000.0f;
                m_framePosition = 0.0f;
                m_currentFrame = 0;
                if (thread) {
                    // The cursor thread only leaves a note; the image is set by drawHardware in
                    // the main thread's next draw, which clears the flag.
                    m_frameImagePending = true;
                    m_device->postCursorFrameChanged();
                } else {
                    m_device->setHardwareCursorImage(*m_frames[0], m_hotX, m_hotY);
                    m_device->showHardwareCursor(true);
                    m_frameImagePending = false;
                }
                m_hardwareCursor = cursor;
                m_lastFrameTime = nowMs();
            }
        }
    } else if (m_mode == RM_IMAGE) {
        if (!thread)
            m_device->showSystemCursor(false);
        m_hardwareCursor = m_modelCursor = 0;
        m_imageCursor = validCursor ? cursor : 0;
        if (validCursor) {
            m_hotX = cursorDef(cursor).hotSpot.x;
            m_hotY = cursorDef(cursor).hotSpot.y;
        }
    } else if (m_mode == RM_MODEL) {
        if (!thread)
            m_device->showSystemCursor(false);
        m_hardwareCursor = m_imageCursor = 0;
        // Only a real change gets in, so the applyCursor of each draw does not start a play-once
        // animation over.
        if (cursor != m_modelCursor) {
            if (!m_modelsLoaded)
                loadCursorModels();
            if (m_modelsLoaded) {
                m_modelCursor = validCursor ? cursor : 0;
                CursorModel* model = validCursor ? m_models[static_cast<std::size_t>(cursor)].get() : nullptr;
                if (model != nullptr && !cursorDef(cursor).loop && model->hasAnimation())
                    model->playAnimationOnce();
            }
        }
    }
    m_current = cursor;
}

// Call this without holding the lock. It is recursive, so an outer hold would survive the inner
// scopes and block the cursor thread's draw while stopThread waits for it.
void Y3DMouse::setRedrawMode(int32_t mode)
{
    int32_t remembered = 0;
    {
        std::lock_guard guard(m_lock);
        remembered = m_current;
        // Done before m_mode changes, so the mode being left takes its own cursor down; in
        // hardware mode that hides the cursor and drops its frames.
        applyCursor(0);
        m_mode = std::clamp(mode, int32_t{RM_SYSTEM}, int32_t{RM_HARDWARE});
    }
    if (mode != RM_HARDWARE)
        stopThread();
    {
        std::lock_guard guard(m_lock);
        switch (m_mode) {
        case RM_SYSTEM:
            releaseFrames();
            releaseModels();
            releaseImages();
            m_hardwareCursor = m_modelCursor = m_imageCursor = 0;
            break;
        case RM_MODEL:
            releaseFrames();
            releaseImages();
            m_hardwareCursor = m_imageCursor = 0;
            loadCursorModels();
            break;
        case RM_IMAGE:
            releaseFrames();
            releaseModels();
            m_hardwareCursor = m_modelCursor = m_imageCursor = 0;
            if (!onCursorThread() && !m_imagesLoaded) {
                m_imagesLoaded = true;
                for (int32_t c = 0; c < CURSOR_COUNT; ++c)
                    if (!cursorDef(c).image.isEmpty())
                        m_images[static_cast<std::size_t>(c)] = m_device->findImage(cursorDef(c).image.str());
            }
            break;
        default:
            releaseModels();
            releaseImages();
            // In hardware mode the applyCursor(0) above dropped the frames but left this number as
            // it was. With 0 here the remembered cursor counts as new, and its frames are loaded
            // again.
            m_hardwareCursor = 0;
            break;
        }
    }
    if (m_mode == RM_HARDWARE)
        startThread();
    std::lock_guard guard(m_lock);
    // Going through 0 makes the remembered cursor a change for applyCursor, so the new mode sets
    // it up from the start.
    applyCursor(0);
    applyCursor(remembered);
}

// ---- drawing ----

void Y3DMouse::draw()
{
    std::lock_guard guard(m_lock);
    logSecond();
    m_drawing = true;
    // Re-applying the current cursor keeps the scroll direction up to date in system mode and
    // repeats a hardware set-up that could not be finished before.
    applyCursor(m_current);
    // Whatever the base did since (scroll lock, focus), the frame's own cursor stands alone.
    if (m_mode != RM_SYSTEM && !onCursorThread())
        m_device->showSystemCursor(false);
    if (m_mode == RM_HARDWARE)
        drawHardware();
    else if (m_mode == RM_IMAGE && !onCursorThread())
        drawImageCursor();
    else if (m_mode == RM_MODEL && !onCursorThread())
        drawModelCursor();
    if (!onCursorThread()) {
        drawCursorText();
        if (getVisibility())
            drawTooltip();
    }
    m_drawing = false;
}

void Y3DMouse::drawHardware()
{
    if (m_hardwareCursor == 0 || !m_device->ready())
        return;
    const bool thread = onCursorThread();
    if (!thread) {
        m_device->showHardwareCursor(true);
        // Only in full screen is the position passed on by hand, once per main thread draw.
        if (!m_device->windowed()) {
            int32_t x = 0;
            int32_t y = 0;
            m_device->mousePosition(x, y);
            m_device->setHardwareCursorPosition(x, y);
        }
    }
    if (m_frameCount > 1) {
        const uint32_t now = nowMs();
        const float passed = static_cast<float>(Os::elapsedMilliseconds(now, m_lastFrameTime));
        // The fraction is kept, so steps of 1 ms add up. With 4 frames at 20 FPS, position 3.5
        // plus 50 ms gives 4.5, which wraps to 0.5 and shows frame 0. Both threads advance the
        // same position and time under the lock, so drawing from two threads does not double the
        // speed.
        m_framePosition = std::fmod(passed * m_framesPerMs + m_framePosition, static_cast<float>(m_frameCount));
        m_lastFrameTime = now;
        const int32_t frame = static_cast<int32_t>(m_framePosition);
        if (frame != m_currentFrame && frame >= 0 && frame < m_frameCount) {
            ++m_countFrames;
            m_currentFrame = frame;
            m_frameImagePending = true;
            if (thread)
                m_device->postCursorFrameChanged();
        }
    }
    // m_currentFrame is read only now, so if the thread moved on several frames since the last
    // main thread draw, just the newest one is set.
    if (!thread && m_frameImagePending && m_frames[static_cast<std::size_t>(m_currentFrame)] != nullptr) {
        m_device->setHardwareCursorImage(*m_frames[static_cast<std::size_t>(m_currentFrame)], m_hotX, m_hotY);
        m_frameImagePending = false;
    }
}

void Y3DMouse::drawImageCursor()
{
    if (m_imageCursor <= 0 || m_imageCursor >= CURSOR_COUNT || TheDisplay == nullptr)
        return;
    const Image* image = m_images[static_cast<std::size_t>(m_imageCursor)];
    if (image == nullptr)
        return;
    // applyCursor stored the hot spot unclamped for this mode; here the image size is at hand.
    // With the mouse at x 100 and a hot spot of 16, a 32 pixel image spans 84 to 116.
    const ICoord2D hot = hotSpotInside(ICoord2D{m_hotX, m_hotY}, image->getImageSize());
    const int32_t left = state().x - hot.x;
    const int32_t top = state().y - hot.y;
    TheDisplay->drawImage(image, left, top, left + image->getImageSize().x, top + image->getImageSize().y, 0xFFFFFFFFu,
                          DRAW_IMAGE_ALPHA);
}

void Y3DMouse::drawModelCursor()
{
    if (m_camera == nullptr || !getVisibility() || m_modelCursor <= 0 || m_modelCursor >= CURSOR_COUNT ||
        TheDisplay == nullptr)
        return;
    CursorModel* model = m_models[static_cast<std::size_t>(m_modelCursor)].get();
    if (model == nullptr)
        return;
    // At least 1, because both are divisors below.
    const float width = static_cast<float>(std::max<uint32_t>(1, TheDisplay->width()));
    const float height = static_cast<float>(std::max<uint32_t>(1, TheDisplay->height()));
    const float mx = static_cast<float>(state().x);
    const float my = static_cast<float>(state().y);
    float x = 0.0f;
    float y = 0.0f;
    if (settings().orthoCamera) {
        // Maps pixels to the camera's ranges, with y turned upwards: on an 800 x 600 display,
        // pixel (400, 600) gives (0, 0) and pixel (0, 0) gives (-1, 2).
        x = 2.0f * mx / width - 1.0f;
        y = 2.0f * (height - my) / height;
    } else {
        // The ray from the camera through the pixel, to the plane z = -1.
        Vector3 onPlane;
        m_camera->Un_Project_Pixel(onPlane, mx, my);
        const Vector3 eye = m_camera->Get_Transform().Get_Translation();
        const float dz = onPlane.Z - eye.Z;
        // The factor that stretches the ray to z = -1. With the eye at z 1 and a point at z 0, dz
        // is -1 and t is 2, so the offsets from the eye double. A ray parallel to the plane gets 0
        // and stays at the eye.
        const float t = dz != 0.0f ? (-1.0f - eye.Z) / dz : 0.0f;
        x = eye.X + (onPlane.X - eye.X) * t;
        y = eye.Y + (onPlane.Y - eye.Y) * t;
    }
    Matrix3D transform;
    transform.Set_Translation(Vector3(x, y, -1.0f));
    float dx = 0.0f;
    float dy = 0.0f;
    if (scrollDirection(dx, dy)) {
        const float length = std::hypot(dx, dy);
        if (length > 0.0f) {
            dx /= length;
            dy /= length;
        }
        // Screen y grows downwards, hence -dy. Scrolling up, (0, -1), gives PI/2 - PI/2 = 0 and
        // leaves the model unturned; scrolling right, (1, 0), gives -PI/2, a quarter turn
        // clockwise.
        transform.Rotate_Z(std::atan2(-dy, dx) - PI / 2.0f);
    }
    model->setTransform(transform);
    m_device->renderModel(*model, *m_camera);
}
