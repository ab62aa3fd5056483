/*
 * Queues the window's mouse messages in a ring, hands them out as mouse events through takeEvent,
 * and shows the cursor images read from ANI files. A ring slot whose message is 0 is free, which
 * tells writer and reader alike where to stop. Cursor images belong to the display services given
 * to loadCursors; setCursor, setVisibility and update choose the frame on show, kept in m_shown. A
 * scroll lock touches both halves: it hides the cursor, holds it at an anchor and reports a
 * virtual point in its place.
 */
#include "GameEngine/GameClient/Input/Win32Mouse.h"

#include "GameEngine/Common/CommandLineTarget.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/FileSystem/File.h"
#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/GameClient/GameClient.h"
#include "Platform/Os/Clock.h"

#include <algorithm>

Win32Mouse::Win32Mouse()
{
    TheWin32Mouse = this;
}

Win32Mouse::~Win32Mouse()
{
    releaseCursors();
    clearSingleton(TheWin32Mouse, this);
}

void Win32Mouse::releaseCursors()
{
    // The cursor on show is taken down first, so that no destroyed image stays in use.
    if (m_services != nullptr) {
        if (m_shown != nullptr)
            m_services->showCursor(nullptr);
        for (LoadedCursor& image : m_images)
            for (Os::CursorImage* frame : image.frames)
                m_services->destroyCursor(frame);
    }
    m_images.fill(LoadedCursor{});
    m_shown = nullptr;
}

bool Win32Mouse::isCursorFileName(const std::string& name)
{
    if (name.empty())
        return false;
    // The name becomes part of a path in loadCursors; without dots or separators it can only name
    // a file directly in Data\Cursors.
    for (const char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

bool Win32Mouse::acceptsCursorTexture(const MouseCursorDef& def)
{
    const std::string texture = def.texture.str();
    if (isCursorFileName(texture))
        return true;
    logText(LogCategory::Client, LogLevel::Warn,
            "cursor " + std::string(def.name.str()) + ": texture name \"" + texture +
                "\" refused (one name of letters, digits, '_' and '-' only)");
    return false;
}

void Win32Mouse::loadCursors(Os::DisplayServices* services, int32_t scalePercent, int32_t windowDpi)
{
    // Images have to go back to the services that made them, so this runs before m_services is
    // replaced.
    releaseCursors();
    m_services = services;
    if (m_services == nullptr || TheFileSystem == nullptr)
        return;
    const int32_t size = cursorSizeFor(scalePercent, windowDpi);
    int loaded = 0;
    for (int32_t cursor = 1; cursor < CURSOR_COUNT; ++cursor) {
        const MouseCursorDef& def = cursorDef(cursor);
        if (def.texture.isEmpty())
            continue;
        if (!acceptsCursorTexture(def))
            continue;
        const std::string texture = def.texture.str();
        // A cursor with one direction has no number in its file name: texture Move gives Move.ANI,
        // while 8 directions give Move0.ANI to Move7.ANI. A file that fails is logged and skipped,
        // and the others still load.
        for (int32_t direction = 0; direction < def.directions; ++direction) {
            const std::string file =
                "Data\\Cursors\\" + texture + (def.directions < 2 ? std::string() : std::to_string(direction)) + ".ANI";
            File* opened = TheFileSystem->openFile(file);
            std::size_t bytes = 0;
            const std::unique_ptr<char[]> content = opened != nullptr ? opened->readEntireAndClose(&bytes) : nullptr;
            std::string reason = "not found";
            const std::optional<Os::AniCursor> ani =
                content != nullptr ? Os::readAniCursor(reinterpret_cast<const uint8_t*>(content.get()), bytes, &reason)
                                   : std::nullopt;
            if (!ani) {
                logText(LogCategory::Client, LogLevel::Warn, "cursor file " + file + " not loaded: " + reason);
                continue;
            }
            LoadedCursor& image = m_images[static_cast<std::size_t>(cursor * MAX_DIRECTIONS + direction)];
            for (const Os::AniFrame& source : ani->frames) {
                const Os::AniFrame frame = size > 0 ? Os::scaleAniFrame(source, static_cast<uint32_t>(size)) : source;
                image.frames.push_back(m_services->createColourCursor(frame.bgra.data(), frame.width * 4, frame.width,
                                                                      frame.height, frame.hotX, frame.hotY));
            }
            // update uses one step number for both sequence and stepMs, so sequence needs an entry
            // for each step time. A rate of 6 jiffies becomes 100 ms, a rate of 0 becomes 1 ms.
            image.sequence = ani->sequence;
            // Rates are jiffies (1/60 s).
            for (const uint32_t jiffies : ani->rates)
                image.stepMs.push_back(std::max<uint32_t>(1, jiffies * 1000 / 60));
            ++loaded;
        }
    }
    logText(LogCategory::Client, LogLevel::Info, "cursor files loaded: " + std::to_string(loaded));
    showCurrentCursor();
}

bool Win32Mouse::hasCursorImage(int32_t cursor, int32_t direction) const
{
    if (cursor < 0 || cursor >= CURSOR_COUNT || direction < 0 || direction >= MAX_DIRECTIONS)
        return false;
    return !m_images[static_cast<std::size_t>(cursor * MAX_DIRECTIONS + direction)].frames.empty();
}

const Win32Mouse::LoadedCursor* Win32Mouse::currentImage() const
{
    const int32_t cursor = getCursor();
    if (cursor <= 0 || cursor >= CURSOR_COUNT)
        return nullptr;
    const int32_t direction = std::clamp(m_direction, 0, MAX_DIRECTIONS - 1);
    const LoadedCursor& image = m_images[static_cast<std::size_t>(cursor * MAX_DIRECTIONS + direction)];
    return image.frames.empty() ? nullptr : &image;
}

void Win32Mouse::showCurrentCursor()
{
    if (m_services == nullptr || m_lostFocus)
        return;
    const LoadedCursor* image = getVisibility() && !isScrollLocked() ? currentImage() : nullptr;
    Os::CursorImage* frame = nullptr;
    if (image != nullptr)
        frame = image->frames[image->sequence.empty() ? 0 : image->sequence.front()];
    // The animation restarts here even when its first frame is already on show; showCursor itself
    // is called only when the frame changes.
    m_animationStart = currentTimeMs();
    if (frame != m_shown) {
        m_shown = frame;
        m_services->showCursor(frame);
    }
}

void Win32Mouse::setCursor(int32_t cursor)
{
    const bool changed = cursor != getCursor();
    takeCursorText(cursor);
    Mouse::setCursor(cursor);
    // Setting the same cursor again must not restart its animation. With nothing on show it tries
    // again, since an earlier attempt may have found the cursor hidden or its images not yet
    // loaded.
    if (changed || m_shown == nullptr)
        showCurrentCursor();
}

void Win32Mouse::setVisibility(bool visible)
{
    Mouse::setVisibility(visible);
    showCurrentCursor();
}

void Win32Mouse::update()
{
    Mouse::update();
    const LoadedCursor* image = m_shown != nullptr ? currentImage() : nullptr;
    if (image == nullptr || image->sequence.size() < 2)
        return;
    uint64_t cycle = 0;
    for (const uint32_t ms : image->stepMs)
        cycle += ms;
    // The step follows from elapsed time, so a slow frame skips steps instead of slowing the
    // animation. With steps of 100, 100 and 200 ms and 650 ms elapsed, 650 % 400 leaves 250, which
    // passes two steps and ends 50 ms into step 2. The max avoids a division by zero for an image
    // without step times.
    uint64_t into = Os::elapsedMilliseconds(currentTimeMs(), m_animationStart) % std::max<uint64_t>(cycle, 1);
    std::size_t step = 0;
    while (step + 1 < image->stepMs.size() && into >= image->stepMs[step]) {
        into -= image->stepMs[step];
        ++step;
    }
    Os::CursorImage* frame = image->frames[image->sequence[step]];
    if (frame != m_shown) {
        m_shown = frame;
        m_services->showCursor(frame);
    }
}

void Win32Mouse::init()
{
    Mouse::init();
    // translateEvent reports points in the window, not distances moved.
    setAbsolutePositions(true);
}

bool Win32Mouse::withoutRealInput()
{
    // Screenshot, camera path and script runs shut out the real mouse too, whereas the keyboard
    // tests realInputOff alone.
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
    // Wheel messages lie outside this range and keep their own position.
    if (isScrollLocked() && message.message >= Os::WM_MOUSEMOVE && message.message <= Os::WM_MBUTTONDBLCLK) {
        if (message.message == Os::WM_MOUSEMOVE) {
            const ICoord2D point{Os::lowWordSigned(message.lParam), Os::highWordSigned(message.lParam)};
            if (point.x == m_anchor.x && point.y == m_anchor.y)
                return; // the cursor's own return to the anchor
            // The limits are the display's size, the client area's here.
            const IRegion2D area = limits();
            const int32_t halfWidth = (area.hi.x - area.lo.x) / 2;
            const int32_t halfHeight = (area.hi.y - area.lo.y) / 2;
            // Each move's distance from the anchor is added to the virtual point, then the cursor
            // is put back. With the anchor at (400, 300) in an 800 x 600 area, a move to (410,
            // 300) adds 10 to x, and the clamp keeps x within 0 to 800.
            m_virtualPoint.x =
                std::clamp(m_virtualPoint.x + point.x - m_anchor.x, m_anchor.x - halfWidth, m_anchor.x + halfWidth);
            m_virtualPoint.y =
                std::clamp(m_virtualPoint.y + point.y - m_anchor.y, m_anchor.y - halfHeight, m_anchor.y + halfHeight);
            if (m_warp)
                m_warp(m_anchor.x, m_anchor.y);
        } else if (message.message == Os::WM_RBUTTONUP) {
            // The lock ends here, but the release still gets the virtual point below, like the
            // moves before it.
            endScrollLock();
        }
        queued.lParam = Os::makeLParam(m_virtualPoint.x, m_virtualPoint.y);
    }

    // A move with the buttons of the move still waiting replaces it.
    if (queued.message == Os::WM_MOUSEMOVE) {
        // Adding QUEUE_SIZE - 1 steps back one slot without going negative. A slot already read
        // has message 0 and cannot match. Comparing wParam keeps moves with different buttons
        // apart, and looking only at the latest entry keeps a move from passing a click.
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
    return static_cast<int>(
        std::count_if(m_queue.begin(), m_queue.end(), [](const QueuedMessage& slot) { return slot.message != 0; }));
}

bool Win32Mouse::takeEvent(MouseEvent& event)
{
    QueuedMessage& slot = m_queue[static_cast<std::size_t>(m_read)];
    if (slot.message == 0)
        return false;
    translateEvent(slot, event);
    // Clearing the slot frees it for onMouseMessage and keeps a later move from being merged into
    // an event already taken.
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
        // The high word is signed: 0xFF88 reads as -120, one notch back.
        const int32_t rotation = static_cast<int16_t>((queued.wParam >> 16) & 0xFFFF);
        if (queued.message == Os::WM_MOUSEWHEEL)
            event.wheel = rotation;
        else
            event.horizontalWheel = rotation;
        break;
    }
    default: break;
    }
}

void Win32Mouse::setFocus(bool focused)
{
    // Set before the lock ends, so that the setVisibility call in endScrollLock does not show a
    // cursor for a window without focus.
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
    // The request can be refused without notice, so callers must ask isScrollLocked for the
    // result. With no callback set, locking is allowed.
    if (m_lostFocus || (m_hideCursorWhileDragging && !m_hideCursorWhileDragging()))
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
    // Reached by an unlock request, a right button release or lost focus. The flag must fall
    // before setVisibility, because showCurrentCursor shows nothing while the lock is on.
    Mouse::setScrollLock(false);
    if (m_warp)
        m_warp(m_anchor.x, m_anchor.y);
    setVisibility(m_visibleBeforeLock);
}

int32_t Win32Mouse::cursorSizeFor(int32_t scalePercent, int32_t windowDpi)
{
    // A result of 0 means the file's own size. 150 percent gives 48 pixels; 0 percent gives 0 at
    // 144 DPI, but at 192 DPI it becomes 200 percent and so 64 pixels.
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
