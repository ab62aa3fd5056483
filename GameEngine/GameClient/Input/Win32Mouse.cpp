#include "GameEngine/GameClient/Input/Win32Mouse.h"

#include "GameEngine/Common/CommandLineTarget.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GameClient.h"

#include <algorithm>

Win32Mouse::Win32Mouse()
{
    TheWin32Mouse = this;
}

Win32Mouse::~Win32Mouse()
{
    if (TheWin32Mouse == this)
        TheWin32Mouse = nullptr;
}

void Win32Mouse::init()
{
    Mouse::init();
    setAbsolutePositions(true);
}

bool Win32Mouse::withoutRealInput()
{
    const GlobalData* data = TheWritableGlobalData;
    if (data == nullptr)
        return false;
    // No automation run opens an input gate yet: its input stays closed for the whole run.
    return !data->screenshotFrames.empty() || data->screenshotEvery != 0 || !data->cameraPathFile.empty() ||
           !data->automationScript.empty() || data->realInputOff;
}

void Win32Mouse::onMouseMessage(const Os::WindowMessage& message)
{
    if (withoutRealInput())
        return;
    QueuedMessage queued{message.message, message.wParam, message.lParam, message.time};
    if (isScrollLocked() && message.message >= Os::WM_MOUSEMOVE && message.message <= Os::WM_MBUTTONDBLCLK) {
        if (message.message == Os::WM_MOUSEMOVE) {
            const ICoord2D point{Os::lowWordSigned(message.lParam), Os::highWordSigned(message.lParam)};
            if (point.x == m_anchor.x && point.y == m_anchor.y)
                return; // the cursor's own return to the anchor
            // The limits are the display's size, the client area's here.
            const IRegion2D area = limits();
            const int32_t halfWidth = (area.hi.x - area.lo.x) / 2;
            const int32_t halfHeight = (area.hi.y - area.lo.y) / 2;
            m_virtualPoint.x = std::clamp(m_virtualPoint.x + point.x - m_anchor.x, m_anchor.x - halfWidth,
                                          m_anchor.x + halfWidth);
            m_virtualPoint.y = std::clamp(m_virtualPoint.y + point.y - m_anchor.y, m_anchor.y - halfHeight,
                                          m_anchor.y + halfHeight);
            if (m_warp)
                m_warp(m_anchor.x, m_anchor.y);
        } else if (message.message == Os::WM_RBUTTONUP) {
            endScrollLock();
        }
        queued.lParam = Os::makeLParam(m_virtualPoint.x, m_virtualPoint.y);
    }

    // A move with the buttons of the move still waiting replaces it.
    if (queued.message == Os::WM_MOUSEMOVE) {
        QueuedMessage& last = m_queue[static_cast<std::size_t>((m_write + QUEUE_SIZE - 1) % QUEUE_SIZE)];
        if (last.message == Os::WM_MOUSEMOVE && last.wParam == queued.wParam) {
            last.lParam = queued.lParam;
            last.time = queued.time;
            return;
        }
    }
    QueuedMessage& slot = m_queue[static_cast<std::size_t>(m_write)];
    if (slot.message != 0)
        return; // 256 waiting
    slot = queued;
    m_write = (m_write + 1) % QUEUE_SIZE;
}

int Win32Mouse::waitingCount() const
{
    return static_cast<int>(std::count_if(m_queue.begin(), m_queue.end(),
                                          [](const QueuedMessage& slot) { return slot.message != 0; }));
}

bool Win32Mouse::takeEvent(MouseEvent& event)
{
    QueuedMessage& slot = m_queue[static_cast<std::size_t>(m_read)];
    if (slot.message == 0)
        return false;
    translateEvent(slot, event);
    slot = QueuedMessage{};
    m_read = (m_read + 1) % QUEUE_SIZE;
    return true;
}

void Win32Mouse::translateEvent(const QueuedMessage& queued, MouseEvent& event) const
{
    event = MouseEvent{};
    event.x = Os::lowWordSigned(queued.lParam);
    event.y = Os::highWordSigned(queued.lParam);
    event.time = static_cast<int32_t>(queued.time);
    const int32_t frame = TheGameClient != nullptr ? static_cast<int32_t>(TheGameClient->frameNumber()) : 1;
    // A client at frame 0 still marks the button.
    const int32_t marked = frame != 0 ? frame : 1;
    const auto button = [&](MouseButton& record, int32_t state) {
        record.state = state;
        record.frame = marked;
    };
    switch (queued.message) {
    case Os::WM_LBUTTONDOWN: button(event.left, MBS_DOWN); break;
    case Os::WM_LBUTTONUP: button(event.left, MBS_UP); break;
    case Os::WM_LBUTTONDBLCLK: button(event.left, MBS_DOUBLE_CLICK); break;
    case Os::WM_RBUTTONDOWN: button(event.right, MBS_DOWN); break;
    case Os::WM_RBUTTONUP: button(event.right, MBS_UP); break;
    case Os::WM_RBUTTONDBLCLK: button(event.right, MBS_DOUBLE_CLICK); break;
    case Os::WM_MBUTTONDOWN: button(event.middle, MBS_DOWN); break;
    case Os::WM_MBUTTONUP: button(event.middle, MBS_UP); break;
    case Os::WM_MBUTTONDBLCLK: button(event.middle, MBS_DOUBLE_CLICK); break;
    case Os::WM_MOUSEWHEEL:
    case Os::WM_MOUSEHWHEEL: {
        const int32_t rotation = static_cast<int16_t>((queued.wParam >> 16) & 0xFFFF);
        if (queued.message == Os::WM_MOUSEWHEEL)
            event.wheel = rotation;
        else
            event.horizontalWheel = rotation;
        break;
    }
    default:
        break;
    }
}

void Win32Mouse::setFocus(bool focused)
{
    m_lostFocus = !focused;
    if (!focused && isScrollLocked())
        endScrollLock();
}

void Win32Mouse::setScrollLock(bool locked)
{
    if (locked == isScrollLocked())
        return;
    if (!locked) {
        endScrollLock();
        return;
    }
    if (m_lostFocus)
        return;
    // The cursor's position (back-buffer pixels are client pixels here) becomes the anchor.
    m_anchor = ICoord2D{state().x, state().y};
    m_virtualPoint = m_anchor;
    m_visibleBeforeLock = getVisibility();
    Mouse::setScrollLock(true);
    setVisibility(false);
}

void Win32Mouse::endScrollLock()
{
    Mouse::setScrollLock(false);
    if (m_warp)
        m_warp(m_anchor.x, m_anchor.y);
    setVisibility(m_visibleBeforeLock);
}

int32_t Win32Mouse::cursorSizeFor(int32_t scalePercent, int32_t windowDpi)
{
    constexpr int32_t BaseDpi = 96;
    constexpr int32_t ScalingAboveDpi = 144;
    constexpr int32_t BaseSize = 32;
    int32_t percent = scalePercent;
    if (percent <= 0) {
        if (windowDpi <= ScalingAboveDpi)
            return 0;
        percent = windowDpi * 100 / BaseDpi;
    }
    return percent == 100 ? 0 : percent * BaseSize / 100;
}
