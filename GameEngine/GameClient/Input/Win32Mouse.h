#pragma once
// Win32Mouse: the mouse fed by the main window's mouse messages (WM_MOUSEMOVE, the button messages
// WM_LBUTTONDOWN..WM_MBUTTONDBLCLK, WM_MOUSEWHEEL, WM_MOUSEHWHEEL; Platform/Os/WindowMessages.h).
// onMouseMessage queues them in a ring of 256 (a move with the buttons of the waiting move replaces
// it; more are dropped); the client frame turns them into events with absolute positions.
//
// Runs without real input (-shotAfter, -shotEvery, -cameraPath, -testablauf, -echteEingabeAus)
// drop every message. While the scroll lock holds the cursor stays on its anchor and the messages
// carry a virtual point that moves by the cursor's movement, within half the client size around
// the anchor. While it lives it is TheWin32Mouse, where the window procedure finds it. Main thread.

#include "GameEngine/GameClient/Input/Mouse.h"
#include "Platform/Os/AniCursor.h"
#include "Platform/Os/Display.h"
#include "Platform/Os/WindowMessages.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Win32Mouse : public Mouse {
public:
    static constexpr int QUEUE_SIZE = 256;

    Win32Mouse();
    ~Win32Mouse() override;

    // Absolute positions from here on.
    void init() override;
    // Message, wParam, lParam (wheel points in client coordinates) and the time of the message
    // being pumped.
    void onMouseMessage(const Os::WindowMessage& message);

    // Puts the system cursor on a point of the client area (the scroll lock's return); none when
    // not set.
    void setCursorWarp(std::function<void(int32_t x, int32_t y)> warp) { m_warp = std::move(warp); }
    // The main window's focus: setting the scroll lock needs it; losing it ends the scroll lock.
    void setFocus(bool focused);
    // Asked each time the scroll lock is to be set: Controls.HideCursorWhileDragging (on unless the
    // setting says "no"). While it answers false the lock is not set and the cursor moves freely;
    // without a question the lock is always set.
    void setHideCursorWhileDragging(std::function<bool()> hide) { m_hideCursorWhileDragging = std::move(hide); }
    void setScrollLock(bool locked) override;

    int waitingCount() const;

    // Loads the cursor files of every cursor and direction ("Data\Cursors\<Texture>.ANI", or
    // "<Texture><d>.ANI" for each direction d of a cursor with 2 or more) from the game files into
    // colour cursors of the services, at cursorSizeFor(scalePercent, windowDpi). A texture name must
    // be one file-name component of A-Z, a-z, 0-9, '_' and '-' (others are refused and logged); a
    // file that is missing or not a cursor leaves its cursor empty (nothing shown for it). Without
    // services (a run without a window) no cursor is loaded. The cursors made before are given back
    // first; the services must outlive the mouse or the next load.
    void loadCursors(Os::DisplayServices* services, int32_t scalePercent, int32_t windowDpi);
    // Whether a cursor and direction has a loaded cursor.
    bool hasCursorImage(int32_t cursor, int32_t direction) const;
    // A texture name mod data may give: one component of [A-Za-z0-9_-].
    static bool isCursorFileName(const std::string& name);
    // Whether the cursor's texture name is one (isCursorFileName); a refused name is logged.
    static bool acceptsCursorTexture(const MouseCursorDef& def);
    // The direction the device mouse selects before it selects a cursor (0..7).
    void setDirection(int32_t direction) { m_direction = direction; }

    // Shows the cursor's image (none for cursor 0, while hidden, under the scroll lock); nothing
    // while the window has lost the focus.
    void setCursor(int32_t cursor) override;
    void setVisibility(bool visible) override;
    // Mouse::update, then the shown cursor's animation at the file's rates on the engine clock.
    void update() override;
    // The square size cursors load at: the Controls.CursorScale percent (when above 0), else the
    // main window's DPI as a percent of 96 when above 144 DPI; 32 pixels at 100%. 0 means the
    // file's own size (100% or no scaling).
    static int32_t cursorSizeFor(int32_t scalePercent, int32_t windowDpi);

protected:
    bool takeEvent(MouseEvent& event) override;

private:
    struct QueuedMessage {
        uint32_t message = 0; // 0: free slot
        uint64_t wParam = 0;
        int64_t lParam = 0;
        uint32_t time = 0;
    };

    static bool withoutRealInput();
    void translateEvent(const QueuedMessage& queued, MouseEvent& event) const;
    void endScrollLock();

    // One loaded cursor file: a colour cursor per frame, the frame of each step and its time.
    struct LoadedCursor {
        std::vector<Os::CursorImage*> frames;
        std::vector<uint32_t> sequence;
        std::vector<uint32_t> stepMs;
    };

    void showCurrentCursor();
    const LoadedCursor* currentImage() const;
    void releaseCursors();

    Os::DisplayServices* m_services = nullptr;
    std::array<LoadedCursor, CURSOR_COUNT * MAX_DIRECTIONS> m_images{};
    int32_t m_direction = 0;
    Os::CursorImage* m_shown = nullptr;
    uint32_t m_animationStart = 0;

    std::array<QueuedMessage, QUEUE_SIZE> m_queue{};
    int m_write = 0;
    int m_read = 0;
    bool m_lostFocus = false;
    ICoord2D m_anchor{0, 0};
    ICoord2D m_virtualPoint{0, 0};
    bool m_visibleBeforeLock = true;
    std::function<void(int32_t, int32_t)> m_warp;
    std::function<bool()> m_hideCursorWhileDragging;
};
