#pragma once
// Y3DMouse: the window's mouse with the device layer's four ways of showing the cursor, chosen by
// Mouse.ini's CursorMode (the redraw mode):
//   0  the system cursor of Win32Mouse, with the direction frame of a `Directions` cursor while the
//      map scrolls;
//   1  the cursor's model, drawn by the 2D scene through a cursor camera (orthographic with
//      OrthoCamera), turned with the scroll direction;
//   2  the cursor's image, drawn by the display at mouse - hot spot;
//   3  a hardware cursor from up to 21 texture frames ("<Texture>.tga", or "<Texture>0000.tga" ...
//      for Frames above 1), animated at FPS by the cursor thread "Mouse".
//
// Threads: every cursor operation holds the mouse's lock. The cursor thread runs only in mode 3, with
// a 1 ms pause per loop; it advances the animation and, when the frame changes, posts an SDL user
// event. It never touches the render core or SDL video: the main thread sets the hardware cursor's
// image and position in its own draw. The thread is stopped (3,000 ms, then detached and logged,
// never killed) before frames and models are released: by every redraw-mode change and by the
// destructor.
//
// Everything the mouse asks of the device goes through `CursorDevice` (the render device, the asset
// manager, the 2D scene, SDL); tests give a fake. Client state: the logic never reads it.

#include "GameEngine/GameClient/Input/Win32Mouse.h"
#include "Platform/Os/Threads.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CameraClass;
class Image;
class Matrix3D;

namespace Os {
class Clock;
}

// One loaded frame of a hardware cursor (the level-0 surface of a texture).
class CursorFrame {
public:
    virtual ~CursorFrame() = default;
    // Width and height in pixels.
    virtual ICoord2D size() const = 0;
};

// One cursor's model in the 2D scene.
class CursorModel {
public:
    virtual ~CursorModel() = default;
    virtual void setTransform(const Matrix3D& transform) = 0;
    // Plays the model's animation (once, or looping).
    virtual void setAnimation(const std::string& name, bool loop) = 0;
    // Starts the animation over, to play once.
    virtual void playAnimationOnce() = 0;
    virtual bool hasAnimation() const = 0;
};

class CursorDevice {
public:
    virtual ~CursorDevice() = default;
    // The render device is up.
    virtual bool ready() const = 0;
    virtual bool windowed() const = 0;
    // The texture's level-0 surface; null when the texture is missing. Main thread.
    virtual std::unique_ptr<CursorFrame> loadFrame(const std::string& textureFile) = 0;
    virtual void setHardwareCursorImage(const CursorFrame& frame, int32_t hotX, int32_t hotY) = 0;
    virtual void showHardwareCursor(bool show) = 0;
    virtual void setHardwareCursorPosition(int32_t x, int32_t y) = 0;
    // The window system's own cursor (SDL_ShowCursor).
    virtual void showSystemCursor(bool show) = 0;
    // Wakes the main thread for a changed frame; safe from any thread.
    virtual void postCursorFrameChanged() = 0;
    // The mouse position in window coordinates (the window system's mouse state).
    virtual void mousePosition(int32_t& x, int32_t& y) const = 0;
    // Mode 1: a model at `scale` placed at (0, 0, -1); null for an unknown model.
    virtual std::unique_ptr<CursorModel> createModel(const std::string& name, float scale) = 0;
    virtual bool hasAnimation(const std::string& name) = 0;
    // Draws the model through the camera in the 2D scene; false without a scene.
    virtual bool renderModel(CursorModel& model, CameraClass& camera) = 0;
    // Mode 2: the image collection's image.
    virtual const Image* findImage(const std::string& name) = 0;
};

class Y3DMouse : public Win32Mouse {
public:
    static constexpr int32_t MAX_FRAMES = 21;
    static constexpr uint32_t THREAD_STOP_MS = 3000;
    static constexpr uint32_t MAX_LOG_EVENTS = 20000;
    // The longest texture file name a frame may have.
    static constexpr std::size_t MAX_FRAME_NAME = 259;
    enum RedrawMode : int32_t { RM_SYSTEM = 0, RM_MODEL = 1, RM_IMAGE = 2, RM_HARDWARE = 3 };

    // Without a device the render device, the asset manager, the display's 2D scene and SDL.
    explicit Y3DMouse(std::unique_ptr<CursorDevice> device = nullptr);
    ~Y3DMouse() override;

    // Win32Mouse init, the redraw mode from CursorMode, cursor 2 ("Arrow"); the thread in mode 3.
    void init() override;
    void reset() override;
    void draw() override;
    void setCursor(int32_t cursor) override;
    // In modes 1 to 3 the system cursor stays hidden: the base's visibility and cursor animation
    // apply in mode 0 only.
    void setVisibility(bool visible) override;
    void update() override;
    void setRedrawMode(int32_t mode);
    int32_t redrawMode() const;

    // Loads the cursor's frames unless loaded (true) or it has none (Frames 0: false).
    bool loadCursorFrames(int32_t cursor);
    // Every cursor's model and animation, and the cursor camera.
    void loadCursorModels();

    // The clock of the animation and the cursor log (the engine clock when not set).
    void setClock(Os::Clock* clock) { m_clock = clock; }
    // The scroll direction while the map scrolls (the in-game interface's when not set).
    void setScrollDirection(std::function<bool(float& dx, float& dy)> direction)
    {
        m_scrollDirection = std::move(direction);
    }

    // ---- state the tests and the display read (under the lock) ----
    int32_t direction() const;
    int32_t hardwareCursor() const;
    int32_t frameCount() const;
    int32_t currentFrame() const;
    int32_t modelCursor() const;
    int32_t imageCursor() const;
    bool threadRunning() const;
    bool logOpenFailed() const;
    CameraClass* cursorCamera() const { return m_camera; }
    // How many texture frames were fetched so far.
    uint32_t frameLoads() const;
    // Computes the direction frame (0 .. D - 1) of a scroll along (dx, dy) for D directions.
    static int32_t directionFrame(float dx, float dy, int32_t directions);

private:
    bool onCursorThread() const { return std::this_thread::get_id() == m_threadId.load(); }
    Os::Clock& clock() const;
    uint32_t nowMs() const;
    void startThread();
    void stopThread();
    void releaseFrames();
    void releaseModels();
    void releaseImages();
    bool scrollDirection(float& dx, float& dy) const;
    void logEvent(const char* name, int32_t from, int32_t to);
    void logSecond();
    bool openLog();
    void drawHardware();
    void drawImageCursor();
    void drawModelCursor();
    void applyCursor(int32_t cursor);

    std::unique_ptr<CursorDevice> m_device;
    mutable std::recursive_mutex m_lock;
    std::unique_ptr<Os::JoinableThread> m_thread;
    std::atomic<std::thread::id> m_threadId{};
    Os::Clock* m_clock = nullptr;
    std::function<bool(float&, float&)> m_scrollDirection;

    int32_t m_mode = RM_SYSTEM;
    int32_t m_current = 0; // the cursor last set here (the base's, kept under the lock)
    int32_t m_direction = 0;
    int32_t m_hardwareCursor = 0;
    std::array<std::unique_ptr<CursorFrame>, MAX_FRAMES> m_frames{};
    int32_t m_framesOf = 0;                            // the cursor whose frames are loaded (0: none)
    std::array<bool, CURSOR_COUNT> m_textureRefused{}; // said in the log once per cursor
    int32_t m_hotX = 0;
    int32_t m_hotY = 0;
    int32_t m_frameCount = 0;
    float m_framePosition = 0.0f;
    int32_t m_currentFrame = 0;
    bool m_frameImagePending = false;
    uint32_t m_lastFrameTime = 0;
    float m_framesPerMs = 0.001f;
    bool m_drawing = false;
    uint32_t m_frameLoads = 0;

    CameraClass* m_camera = nullptr;
    int32_t m_modelCursor = 0;
    int32_t m_imageCursor = 0;
    std::array<std::unique_ptr<CursorModel>, CURSOR_COUNT> m_models{};
    bool m_modelsLoaded = false;
    std::array<const Image*, CURSOR_COUNT> m_images{};
    bool m_imagesLoaded = false;

    // The cursor log (-logCursor).
    std::FILE* m_log = nullptr;
    bool m_logOpenFailed = false;
    uint32_t m_logEvents = 0;
    uint32_t m_logSecondStart = 0;
    bool m_logSecondStarted = false;
    uint32_t m_countDraws = 0;
    uint32_t m_countSetCursor = 0;
    uint32_t m_countChanges = 0;
    uint32_t m_countResets = 0;
    uint32_t m_countFrames = 0;
};
