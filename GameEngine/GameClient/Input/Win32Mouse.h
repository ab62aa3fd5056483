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
#include "Platform/Os/WindowMessages.h"

#include <array>
#include <cstdint>
#include <functional>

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
    void setScrollLock(bool locked) override;

    int waitingCount() const;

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

    std::array<QueuedMessage, QUEUE_SIZE> m_queue{};
    int m_write = 0;
    int m_read = 0;
    bool m_lostFocus = false;
    ICoord2D m_anchor{0, 0};
    ICoord2D m_virtualPoint{0, 0};
    bool m_visibleBeforeLock = true;
    std::function<void(int32_t, int32_t)> m_warp;
};
