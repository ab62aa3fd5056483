/*
 * Steers the tactical camera from raw input: scrolling by right-button drag, arrow keys or screen
 * edge, turning with the middle button, zooming with the wheel, and stored views. For these three
 * scroll kinds the input messages start or stop the scroll and note the cursor, while frameTick
 * moves the view once per MSG_FRAME_TICK, scaled by the time passed. One kind runs at a time;
 * startScrolling and stopScrolling keep the interface flag, the view and mouse locks and the
 * cursor in step with it. Raw input is kept for the other translators, whereas the view bookmark
 * messages end here.
 */
#include "GameEngine/GameClient/Input/LookAtTranslator.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/MessageStream/GameMessage.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/Input/Mouse.h"
#include "GameEngine/GameClient/KeyDefs.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SettingsStore.h"

#include <algorithm>
#include <cmath>

namespace {

// The translator built last; instance() answers null once it is gone.
LookAtTranslator* g_instance = nullptr;

// The arrow keys held (process-wide, like the keyboard).
struct ArrowKeys {
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
    bool any() const { return up || down || left || right; }
};
ArrowKeys g_arrows;

constexpr float BaseScrollAmount = 100.0f;
constexpr int32_t EdgeBorder = 3;
constexpr int32_t MiddleClickPixels = 5;
// Counted in client frames, whereas RecentMouseFrames is compared with logic frames.
constexpr uint32_t MiddleClickFrames = 5;
constexpr uint32_t RecentMouseFrames = 30;
// One thirtieth of a second, the frame length at which a scroll step has its nominal size.
constexpr double FrameMicroseconds = 33333.333333333336;
// A gap of more than a quarter second counts as one nominal frame, so the view does not leap after
// a stall.
constexpr double LongestFrameMicroseconds = 250000.0;

ClientInGameUI* lookUI()
{
    // Null both without an interface and with one of another class, so callers test the result.
    return dynamic_cast<ClientInGameUI*>(TheInGameUI);
}

bool lookInputEnabled()
{
    return TheInGameUI == nullptr || TheInGameUI->getInputEnabled();
}

bool lookUISelecting()
{
    const ClientInGameUI* ui = lookUI();
    return ui != nullptr && ui->isSelecting();
}

uint32_t lookLogicFrame()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

// A speed setting that is not set (negative) falls back to the scroll factor.
float lookSpeedSetting(float setting)
{
    // Without global data the speed is 0 and the view stands still, whatever setting the caller
    // passes; callers pass -1 in that case.
    const GlobalData* data = TheWritableGlobalData;
    if (data == nullptr)
        return 0.0f;
    return setting < 0.0f ? data->keyboardScrollSpeedFactor : setting;
}

float lookHorizontalFactor()
{
    return TheWritableGlobalData != nullptr ? TheWritableGlobalData->horizontalScrollSpeedFactor : 1.0f;
}

float lookVerticalFactor()
{
    return TheWritableGlobalData != nullptr ? TheWritableGlobalData->verticalScrollSpeedFactor : 1.0f;
}

float lookCurveOf(float setting)
{
    // Maps 0 to 0, 0.5 to 0.25 and 1 to 1, which gives finer control at the slow end. Settings
    // above 1 count as 1.
    const float t = std::clamp(setting, 0.0f, 1.0f);
    return (2.0f * t * t * t + t) / 3.0f;
}

// Controls.MoveScrollAnchor: the drag anchor follows the cursor (off without a settings store).
bool lookMoveScrollAnchor()
{
    const SettingsStore* store = SettingsStore::existing();
    return store != nullptr && store->getValue("Controls.MoveScrollAnchor") == "yes";
}

int32_t lookDisplayWidth()
{
    return TheDisplay != nullptr ? static_cast<int32_t>(TheDisplay->width()) : 0;
}

int32_t lookDisplayHeight()
{
    return TheDisplay != nullptr ? static_cast<int32_t>(TheDisplay->height()) : 0;
}

} // namespace

LookAtTranslator::LookAtTranslator()
{
    g_instance = this;
    // The arrow flags outlive a translator, so a key held when the last one went away must not
    // scroll the new one.
    g_arrows = {};
}

LookAtTranslator::~LookAtTranslator()
{
    // A newer translator may have registered itself meanwhile; destroying the older one must not
    // remove it.
    if (g_instance == this)
        g_instance = nullptr;
}

LookAtTranslator* LookAtTranslator::instance()
{
    return g_instance;
}

float LookAtTranslator::scrollCurve(float factor, float amount, float setting)
{
    // With factor 1, amount 100 and setting 0.5 the step is 0.25 * 100 = 25 per nominal frame.
    return lookCurveOf(setting) * factor * amount;
}

float LookAtTranslator::dragCurve(float factor, float pixels, float unitComponent, float setting)
{
    const float f = lookCurveOf(setting);
    // The first part grows with the distance from the anchor, the second adds a small constant
    // push in the drag's direction. Factor 1, 40 pixels, unit component 1 and setting 0.5 give 2 *
    // 0.25 * 40 + 0.0625 = 20.0625.
    return 2.0f * f * factor * pixels + factor * unitComponent * f * f;
}

float LookAtTranslator::timeScaleOf(double microseconds)
{
    // A clock change can make the difference negative; a broken reading is not finite.
    if (!std::isfinite(microseconds) || microseconds <= 0.0 || microseconds > LongestFrameMicroseconds)
        return 1.0f;
    // At 60 frames a second a frame of about 16667 microseconds gives 0.5, so half the step is
    // made twice as often and the speed per second stays the same.
    return static_cast<float>(microseconds / FrameMicroseconds);
}

std::optional<ICoord2D> LookAtTranslator::getRMBScrollAnchor() const
{
    // m_anchor also serves the middle button and keeps its value after a drag, so it is handed out
    // during a drag scroll alone.
    if (m_scrolling && m_scrollKind == SCROLL_DRAG)
        return m_anchor;
    return std::nullopt;
}

bool LookAtTranslator::hasMouseMovedRecently()
{
    const uint32_t now = lookLogicFrame();
    // The logic frame has fallen behind the stamp, so the stamp belongs to an earlier count. With
    // 0 in its place, frames up to 30 answer true.
    if (m_lastMouseActivity > now)
        m_lastMouseActivity = 0; // a new game
    return m_lastMouseActivity + RecentMouseFrames >= now;
}

void LookAtTranslator::stampMouse()
{
    m_lastMouseActivity = lookLogicFrame();
}

// Does nothing while input is disabled, so m_scrolling may still be false afterwards. Callers
// first check that no scroll runs: a second start would overwrite the saved cursor with the one
// shown during the scroll.
void LookAtTranslator::startScrolling(int32_t kind)
{
    if (!lookInputEnabled())
        return;
    if (TheMouse != nullptr) {
        m_savedCursor = TheMouse->getCursor();
        if (kind == SCROLL_DRAG)
            TheMouse->setScrollLock(true);
    }
    m_scrolling = true;
    if (ClientInGameUI* ui = lookUI())
        ui->setScrolling(true);
    if (TheTacticalView != nullptr)
        TheTacticalView->setMouseLock(true);
    m_scrollKind = kind;
}

// Undoes startScrolling and puts back the cursor saved there, so it is called only while a scroll
// runs. The scroll lock is released for every kind, though only a drag sets it.
void LookAtTranslator::stopScrolling()
{
    m_scrolling = false;
    if (ClientInGameUI* ui = lookUI())
        ui->setScrolling(false);
    if (TheTacticalView != nullptr)
        TheTacticalView->setMouseLock(false);
    if (TheMouse != nullptr) {
        TheMouse->setScrollLock(false);
        TheMouse->setCursor(m_savedCursor);
    }
    m_scrollKind = SCROLL_NONE;
}

bool LookAtTranslator::edgeScrollAllowed() const
{
    const GlobalData* data = TheWritableGlobalData;
    if (data == nullptr)
        return true;
    // Refused in one case: a window with a border and without the edgeScrollInWindow setting. Full
    // screen and borderless windows allow it.
    return !data->windowed || data->borderless || data->edgeScrollInWindow;
}

void LookAtTranslator::frameTick()
{
    const uint64_t now = steadyMicroseconds();
    // A last time of 0 means no tick came before; the elapsed 0 then yields a scale of 1. Both
    // times become double before the subtraction, so a clock that went back gives a negative
    // number instead of a huge unsigned one.
    const double elapsed = m_lastFrameTime == 0 ? 0.0 : static_cast<double>(now) - static_cast<double>(m_lastFrameTime);
    const float timeScale = timeScaleOf(elapsed);
    m_lastFrameTime = now;

    ClientInGameUI* ui = lookUI();
    // The interface can end a scroll by clearing its own flag, which startScrolling had set; the
    // translator follows here on the next tick.
    if (m_scrolling && ui != nullptr && !ui->isScrolling()) {
        ui->setScrollAnchor({0, 0});
        stopScrolling();
    } else if (m_scrolling) {
        const GlobalData* data = TheWritableGlobalData;
        const float hFactor = lookHorizontalFactor();
        const float vFactor = lookVerticalFactor();
        float dx = 0.0f;
        float dy = 0.0f;
        switch (m_scrollKind) {
        case SCROLL_DRAG: {
            if (lookMoveScrollAnchor()) {
                const int32_t halfWidth = lookDisplayWidth() / 2;
                const int32_t halfHeight = lookDisplayHeight() / 2;
                // Keeps the anchor within half a display of the cursor. At width 1920, an anchor
                // at 100 and a cursor at 1500 move the anchor to 540, so the offset stops at 960
                // and turning back takes effect sooner.
                m_anchor.x = std::clamp(m_anchor.x, m_cursor.x - halfWidth, m_cursor.x + halfWidth);
                m_anchor.y = std::clamp(m_anchor.y, m_cursor.y - halfHeight, m_cursor.y + halfHeight);
            }
            const float px = static_cast<float>(m_cursor.x - m_anchor.x);
            const float py = static_cast<float>(m_cursor.y - m_anchor.y);
            float ux = px * hFactor;
            float uy = py * vFactor;
            const float length = std::sqrt(ux * ux + uy * uy);
            // With the cursor on the anchor the length is 0; dividing would give NaN, while the
            // untouched zeros give no movement.
            if (length != 0.0f) {
                ux /= length;
                uy /= length;
            }
            const float setting = lookSpeedSetting(data != nullptr ? data->dragScrollSpeed : -1.0f);
            dx = dragCurve(hFactor, px, ux, setting);
            dy = dragCurve(vFactor, py, uy, setting);
            break;
        }
        case SCROLL_KEY: {
            const float setting = lookSpeedSetting(data != nullptr ? data->keyboardScrollSpeed : -1.0f);
            const float sx = scrollCurve(hFactor, BaseScrollAmount, setting);
            const float sy = scrollCurve(vFactor, BaseScrollAmount, setting);
            // Opposite arrows cancel out. Two neighbouring arrows give the full step on both axes.
            if (g_arrows.up)
                dy -= sy;
            if (g_arrows.down)
                dy += sy;
            if (g_arrows.left)
                dx -= sx;
            if (g_arrows.right)
                dx += sx;
            break;
        }
        case SCROLL_SCREEN_EDGE: {
            const float setting = lookSpeedSetting(data != nullptr ? data->edgeScrollSpeed : -1.0f);
            const float sx = scrollCurve(hFactor, BaseScrollAmount, setting);
            const float sy = scrollCurve(vFactor, BaseScrollAmount, setting);
            // At width 1920 the columns 0 to 2 scroll left and 1917 to 1919 right; a corner
            // scrolls both ways. The border must match the test in mousePosition, which starts and
            // stops this scroll.
            if (m_cursor.y < EdgeBorder)
                dy -= sy;
            if (m_cursor.y >= lookDisplayHeight() - EdgeBorder)
                dy += sy;
            if (m_cursor.x < EdgeBorder)
                dx -= sx;
            if (m_cursor.x >= lookDisplayWidth() - EdgeBorder)
                dx += sx;
            break;
        }
        default: break;
        }
        // Above the camera ceiling the scroll grows with the height (the zoom-out allowance).
        float heightScale = 1.0f;
        // A ceiling of 300 and a height of 450 give 1.5. Below the ceiling the scale stays 1, so a
        // low camera is not slowed, and the test for a positive ceiling guards the division.
        if (data != nullptr && View::effectiveZoomLimit() > 1.0f && data->maxCameraHeight > 0.0f &&
            TheTacticalView != nullptr)
            heightScale = std::max(1.0f, TheTacticalView->getHeightAboveGround() / data->maxCameraHeight);
        dx *= timeScale * heightScale;
        dy *= timeScale * heightScale;
        // The interface gets the step cut to whole numbers, the view gets the fractions too, so a
        // slow scroll of 0.5 per frame still moves.
        if (ui != nullptr)
            ui->setScrollAnchor({static_cast<int32_t>(dx), static_cast<int32_t>(dy)});
        if (TheTacticalView != nullptr)
            TheTacticalView->scrollBy({dx, dy});
    } else if (ui != nullptr) {
        ui->setScrollAnchor({0, 0});
    }

    const GlobalData* data = TheWritableGlobalData;
    if (data != nullptr && data->saveReplayCamera && TheGameLogic != nullptr && TheTacticalView != nullptr &&
        TheMessageStream != nullptr &&
        (TheGameLogic->isSingleGameOrItsReplay() || TheGameLogic->getGameMode() == GAME_SKIRMISH)) {
        // Read after the scroll above, so the message carries this tick's view. Its arguments have
        // no names: position, angle, pitch, zoom, cursor and mouse pixel must be read in this
        // order.
        ViewLocation location;
        TheTacticalView->getLocation(&location);
        GameMessage* camera = TheMessageStream->newMessage(MSG_SET_REPLAY_CAMERA);
        camera->pushLocation(location.position);
        camera->pushReal(location.angle);
        camera->pushReal(location.pitch);
        camera->pushReal(location.zoom);
        camera->pushInteger(TheMouse != nullptr ? TheMouse->getCursor() : 0);
        camera->pushPixel(m_cursor);
    }
}

void LookAtTranslator::mousePosition(const ICoord2D& position)
{
    // Compared before m_cursor is overwritten; a message that repeats the old position does not
    // count as mouse activity.
    if (position.x != m_cursor.x || position.y != m_cursor.y) {
        stampMouse();
        m_cursorMoved = true;
    }
    m_cursor = position;
    // Input switched off during a scroll ends it here, whichever kind it is, and the middle-button
    // turn is skipped as well.
    if (!lookInputEnabled()) {
        if (m_scrolling)
            stopScrolling();
        return;
    }
    const bool atEdge = position.x < EdgeBorder || position.y < EdgeBorder ||
                        position.y >= lookDisplayHeight() - EdgeBorder || position.x >= lookDisplayWidth() - EdgeBorder;
    // A cursor that never moved has no place of its own (a run without a window keeps it at 0, 0).
    const bool allowed = m_cursorMoved && edgeScrollAllowed();
    // An edge scroll ends when the cursor leaves the border. A drag or arrow scroll is left alone
    // and also keeps an edge scroll from starting.
    if (m_scrolling && m_scrollKind == SCROLL_SCREEN_EDGE) {
        if (!atEdge || !allowed)
            stopScrolling();
    } else if (!m_scrolling && atEdge && allowed) {
        startScrolling(SCROLL_SCREEN_EDGE);
    }
    if (m_middleHeld && TheTacticalView != nullptr) {
        // Turns by 0.01 per pixel since the last position. The anchor then moves along, so 50
        // pixels turn the view by 0.5 in total, however many messages they arrive in.
        TheTacticalView->setAngle(TheTacticalView->getAngle() + static_cast<float>(position.x - m_anchor.x) * 0.01f);
        m_anchor = position;
    }
}

void LookAtTranslator::keyEvent(int32_t key, bool down)
{
    if (TheShell != nullptr && TheShell->isShellActive())
        return;
    switch (key) {
    case KEY_UP: g_arrows.up = down; break;
    case KEY_DOWN: g_arrows.down = down; break;
    case KEY_LEFT: g_arrows.left = down; break;
    case KEY_RIGHT: g_arrows.right = down; break;
    default: break;
    }
    // The flags above are updated even when this returns, so an arrow held through a drag or a
    // selection is known afterwards; the next key event, of any key, can then start the scroll.
    if (lookUISelecting() || (m_scrolling && m_scrollKind != SCROLL_KEY))
        return;
    if (g_arrows.any() && !m_scrolling)
        startScrolling(SCROLL_KEY);
    else if (!g_arrows.any() && m_scrolling)
        stopScrolling();
}

TranslatorVerdict LookAtTranslator::translate(GameMessage& message)
{
    const int32_t type = message.getType();
    switch (type) {
    case MSG_FRAME_TICK: frameTick(); return VERDICT_KEEP;
    case MSG_RAW_MOUSE_POSITION: mousePosition(message.pixelAt(0)); return VERDICT_KEEP;
    case MSG_RAW_MOUSE_RIGHT_BUTTON_DOWN:
        stampMouse();
        // Anchor and cursor start at the same point, so the drag begins with no offset even if no
        // position message came before.
        m_anchor = m_cursor = message.pixelAt(0);
        if (!lookUISelecting() && !m_scrolling)
            startScrolling(SCROLL_DRAG);
        return VERDICT_KEEP;
    case MSG_RAW_MOUSE_RIGHT_BUTTON_UP:
        stampMouse();
        if (m_scrolling && m_scrollKind == SCROLL_DRAG)
            stopScrolling();
        return VERDICT_KEEP;
    case MSG_RAW_MOUSE_MIDDLE_BUTTON_DOWN:
        stampMouse();
        m_middleHeld = true;
        // m_middlePress stays where the button went down for the click test, while m_anchor
        // follows the cursor during the turn.
        m_anchor = m_middlePress = m_cursor = message.pixelAt(0);
        m_middlePressFrame = TheGameClient != nullptr ? TheGameClient->frameNumber() : 0;
        return VERDICT_KEEP;
    case MSG_RAW_MOUSE_MIDDLE_BUTTON_UP: {
        stampMouse();
        m_middleHeld = false;
        const uint32_t frame = TheGameClient != nullptr ? TheGameClient->frameNumber() : 0;
        // A short press that barely moves is a click: pressed in frame 100, it still counts when
        // released in 104 but not in 105. Resetting the angle also takes back the small turn made
        // in between.
        if (std::abs(m_cursor.x - m_middlePress.x) <= MiddleClickPixels &&
            std::abs(m_cursor.y - m_middlePress.y) <= MiddleClickPixels &&
            frame - m_middlePressFrame < MiddleClickFrames && TheTacticalView != nullptr) {
            TheTacticalView->setAngleAndPitchToDefault();
            if (TheWritableGlobalData != nullptr)
                TheTacticalView->setHeightAboveGround(TheWritableGlobalData->maxCameraHeight);
        }
        return VERDICT_KEEP;
    }
    case MSG_RAW_MOUSE_WHEEL: {
        stampMouse();
        // The mouse posts the fine rotation as its own message once it has seen one.
        if ((TheMouse == nullptr || !TheMouse->hasSeenFineWheel()) && TheTacticalView != nullptr) {
            // The sign picks the direction, so one loop at most runs: 2 zooms in twice, -2 zooms
            // out twice.
            const int32_t notches = message.integerAt(1);
            for (int32_t i = 0; i < notches; ++i)
                TheTacticalView->zoomIn();
            for (int32_t i = 0; i > notches; --i)
                TheTacticalView->zoomOut();
        }
        return VERDICT_KEEP;
    }
    case MSG_RAW_MOUSE_WHEEL_FINE:
        stampMouse();
        // A wheel notch is 120 units, so a fine rotation of 60 zooms by half a step.
        if (TheTacticalView != nullptr)
            TheTacticalView->zoomBySteps(static_cast<float>(message.integerAt(1)) / 120.0f);
        return VERDICT_KEEP;
    case MSG_RAW_MOUSE_HWHEEL: {
        stampMouse();
        const GlobalData* data = TheWritableGlobalData;
        const float setting = lookSpeedSetting(data != nullptr ? data->keyboardScrollSpeed : -1.0f);
        // One full notch with factor 1 and setting 0.5 scrolls 25 * 1 * 4 = 100. The message
        // stands for a distance, not a speed, so it is applied at once and without the time scale.
        const float dx = scrollCurve(lookHorizontalFactor(), BaseScrollAmount, setting) *
                         (static_cast<float>(message.integerAt(1)) / 120.0f) * 4.0f;
        if (TheTacticalView != nullptr)
            TheTacticalView->scrollBy({dx, 0.0f});
        return VERDICT_KEEP;
    }
    case MSG_RAW_KEY_DOWN:
    case MSG_RAW_KEY_UP: keyEvent(message.integerAt(0), type == MSG_RAW_KEY_DOWN); return VERDICT_KEEP;
    // The scroll ends first, which restores the cursor and frees the locks; the message itself
    // goes on.
    case MSG_META_OPTIONS:
        if (m_scrolling)
            stopScrolling();
        return VERDICT_KEEP;
    default: break;
    }
    if (type >= MSG_META_SAVE_VIEW1 && type <= MSG_META_SAVE_VIEW8) {
        // Relies on the eight message types being consecutive: the third gives index 2, and the
        // label shows it as 3.
        const int32_t index = type - MSG_META_SAVE_VIEW1;
        if (TheTacticalView != nullptr)
            TheTacticalView->getLocation(&m_bookmarks[index]);
        if (ClientInGameUI* ui = lookUI())
            ui->messageLabel(AsciiString("GUI:BookmarkXSet"), index + 1);
        return VERDICT_DESTROY;
    }
    // Uses the same numbering as saving, so the third view message restores the slot the third
    // save message filled.
    if (type >= MSG_META_VIEW_VIEW1 && type <= MSG_META_VIEW_VIEW8) {
        if (TheTacticalView != nullptr)
            TheTacticalView->setLocation(&m_bookmarks[type - MSG_META_VIEW_VIEW1]);
        return VERDICT_DESTROY;
    }
    return VERDICT_KEEP;
}
