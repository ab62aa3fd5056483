#pragma once
// LookAtTranslator (priority 60): the tactical camera from input. Scrolling with the right button
// held (drag), at the screen edge (once the cursor has moved: a run without a window keeps it at
// 0, 0) and with the arrow keys, at a speed that follows the real frame time; turning with the
// middle button (a click without moving resets the camera); zooming with the wheel; the horizontal
// wheel scrolls; eight camera bookmarks; and, while the camera is recorded in replays, one camera
// record per frame. Every message is kept except the bookmark keys.
//
// The game client registers the translator it creates as the process's look-at translator
// (instance()); the replay camera asks it whether the player is using the mouse. Main thread only.

#include "GameEngine/Common/MessageStream/MessageStream.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/GameClient/View.h"

#include <cstdint>
#include <optional>

class LookAtTranslator final : public GameMessageTranslator {
public:
    static constexpr int32_t PRIORITY = 60;
    static constexpr int32_t BOOKMARK_COUNT = 8;

    enum ScrollKind : int32_t { SCROLL_NONE = 0, SCROLL_DRAG = 1, SCROLL_KEY = 2, SCROLL_SCREEN_EDGE = 3 };

    LookAtTranslator();
    ~LookAtTranslator() override;
    LookAtTranslator(const LookAtTranslator&) = delete;
    LookAtTranslator& operator=(const LookAtTranslator&) = delete;

    // The process's look-at translator (the one the game client registered), or null.
    static LookAtTranslator* instance();

    TranslatorVerdict translate(GameMessage& message) override;

    // The anchor while scrolling by right-button drag, else none.
    std::optional<ICoord2D> getRMBScrollAnchor() const;
    // The mouse was moved, clicked or turned within the last 30 logic frames.
    bool hasMouseMovedRecently();
    void setCursorPosition(const ICoord2D& position) { m_cursor = position; }
    // Scrolling and the middle button are forgotten (a script takes input away).
    void resetModes()
    {
        m_scrolling = false;
        m_middleHeld = false;
    }

    bool isScrolling() const { return m_scrolling; }
    int32_t scrollKind() const { return m_scrollKind; }
    const ViewLocation& bookmark(int32_t index) const { return m_bookmarks[index]; }

    // The speed curves: f = (2t³ + t) / 3 of the setting clamped to 0..1.
    static float scrollCurve(float factor, float amount, float setting);
    static float dragCurve(float factor, float pixels, float unitComponent, float setting);
    // The frame-time scale of a measured frame: 1.0 for 0, above 250 ms, negative or not finite, else
    // the frame's share of 1/30 s.
    static float timeScaleOf(double microseconds);

private:
    void startScrolling(int32_t kind);
    void stopScrolling();
    void frameTick();
    void mousePosition(const ICoord2D& position);
    void keyEvent(int32_t key, bool down);
    void stampMouse();
    bool edgeScrollAllowed() const;

    ICoord2D m_anchor{0, 0};
    ICoord2D m_middlePress{0, 0};
    uint32_t m_middlePressFrame = 0;
    ICoord2D m_cursor{0, 0};
    bool m_cursorMoved = false; // the screen edge scrolls only once the cursor has moved
    bool m_scrolling = false;
    int32_t m_scrollKind = SCROLL_NONE;
    bool m_middleHeld = false;
    ViewLocation m_bookmarks[BOOKMARK_COUNT];
    uint32_t m_lastMouseActivity = 0;
    uint64_t m_lastFrameTime = 0;
    int32_t m_savedCursor = 0;
};
