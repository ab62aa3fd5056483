#pragma once
// Mouse ("TheMouse"): applies the frame's mouse events to one mouse state (position, three
// buttons, wheels), derives presses, releases, double clicks and drags, and posts them as raw mouse
// messages on the message stream for the translators. It keeps the cursor in use, the tooltip
// beside the cursor (shown once the mouse has rested for the delay) and the tolerances by which
// the translators tell a click from a drag. Win32Mouse fills the events from window messages.
//
// Raw messages and their arguments: MSG_RAW_MOUSE_POSITION (position, modifiers); the button
// downs, double clicks and ups (position, modifiers, event time); the drags (position, movement,
// modifiers); MSG_RAW_MOUSE_WHEEL (position, notches, modifiers); MSG_RAW_MOUSE_WHEEL_FINE and
// MSG_RAW_MOUSE_HWHEEL (position, raw rotation, modifiers). Modifiers are the keyboard's.
//
// Positions are back-buffer pixels; times are the 32-bit millisecond message time. The mouse is
// client state: the logic never reads its positions or times. Main thread.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/UnicodeString.h"

#include <array>
#include <cstdint>

enum MouseButtonState : int32_t { MBS_UP = 0, MBS_DOWN = 1, MBS_DOUBLE_CLICK = 2 };
enum MouseButtonEvent : int32_t { MBE_NONE = 0, MBE_DOWN, MBE_UP, MBE_DOUBLE_CLICK, MBE_DRAG };

struct MouseButton {
    int32_t state = MBS_UP;
    int32_t event = MBE_NONE; // state only
    // In an event the client frame it was taken in (0: the event does not concern the button); in
    // the state the input frame of the button's last change.
    int32_t frame = 0;
};

// One mouse event, and the shape of the mouse state.
struct MouseEvent {
    int32_t x = 0;
    int32_t y = 0;
    int32_t time = 0;
    // Event: raw rotation (120 per notch). State: the whole notches of the event times 120.
    int32_t wheel = 0;
    int32_t fineWheel = 0;       // state: the event's raw rotation
    int32_t horizontalWheel = 0; // raw rotation
    int32_t deltaX = 0;          // state only
    int32_t deltaY = 0;
    MouseButton left;
    MouseButton right;
    MouseButton middle;
};

class DefinitionLoader;
class DisplayString;
class INI;

// One cursor of "Data\INI\Mouse.ini" (a MouseCursor block).
struct MouseCursorDef {
    AsciiString name;
    AsciiString cursorText; // string-table label beside the cursor
    RGBAColorInt cursorTextColor{0, 0, 0, 255};
    RGBAColorInt cursorTextDropColor{0, 0, 0, 255};
    AsciiString texture; // base name of the cursor file
    AsciiString image;
    AsciiString model;
    AsciiString animation;
    float modelScale = 1.0f;
    bool loop = true;
    ICoord2D hotSpot{16, 16};
    int32_t frames = 1;
    float fps = 20.0f;
    int32_t directions = 1; // 1..8: one file per direction from 2 on
};

class Mouse : public SubsystemInterface {
public:
    static constexpr int CURSOR_COUNT = 40;
    // The most cursor directions (one file each).
    static constexpr int MAX_DIRECTIONS = 8;
    static constexpr const char* MouseIniFile = "Data\\INI\\Mouse.ini";
    static constexpr int EVENT_COUNT = 256;
    static constexpr int WHEEL_STEP = 120;
    // The cursor shown while the game is paused ("Arrow").
    static constexpr int32_t PAUSE_CURSOR = 2;

    Mouse();
    ~Mouse() override;

    // Events and states cleared, limits 799 x 599, cursor 2.
    void init() override;
    // Clears the cursor text and the wheel remainder.
    void reset() override;
    // Input frame + 1, then the frame's events (takeEvent until none or 256).
    void update() override;

    // Applies the frame's events and posts their raw messages (after the position of the previous
    // frame's end and the tooltip timing); events are read but not applied without a stream.
    virtual void postRawMessages();
    virtual void setPosition(int32_t x, int32_t y);
    // Limits 0..display width and 0..display height.
    virtual void fitToDisplay();
    virtual void capture() {}
    virtual void releaseCapture() {}

    // The cursor in use; 0 shows none.
    virtual void setCursor(int32_t cursor) { m_currentCursor = cursor; }
    int32_t getCursor() const { return m_currentCursor; }
    virtual bool getVisibility() const { return m_visible; }
    virtual void setVisibility(bool visible) { m_visible = visible; }
    // The base records the flag; the Windows mouse pins the cursor while it holds.
    virtual void setScrollLock(bool locked) { m_scrollLock = locked; }
    bool isScrollLocked() const { return m_scrollLock; }
    // A fine wheel rotation came in (the fine-wheel message carries the zoom from then on).
    bool hasSeenFineWheel() const { return m_fineWheelSeen; }

    // The tooltip beside the cursor: shown after `delayMs` of rest (-1: TooltipDelayTime); an empty
    // text hides it.
    virtual void showCursorText(const UnicodeString& text, int32_t delayMs, const Color* colour, float widthFactor);
    // Hides the tooltip and restarts its delay from now.
    void restartTooltipDelay();
    bool isTooltipShown() const { return m_tooltipShown && !m_tooltipEmpty; }
    const UnicodeString& tooltipText() const { return m_tooltipText; }
    // The tooltip's text and background colours (0xAARRGGBB) and its wrap width in pixels.
    Color tooltipTextColour() const { return m_tooltipTextColour; }
    Color tooltipBackgroundColour() const { return m_tooltipBackColour; }
    int32_t tooltipWrapWidth() const { return m_tooltipWrap; }
    // Recreates the tooltip string with the tooltip font (the language's when it names one, else
    // TooltipFontName/Size/IsBold) and a wrap of 120; the font size follows the display width.
    void refreshTooltipFont();

    // The text drawn centred on the cursor, with its colours when given (0xAARRGGBB).
    void setCursorText(const UnicodeString& text, const Color* colour, const Color* shadowColour);
    const UnicodeString& cursorText() const;
    Color cursorTextColour() const { return m_cursorTextColour; }
    Color cursorTextShadowColour() const { return m_cursorTextShadowColour; }
    // Drawn by the device's mouse: the tooltip beside the cursor (hidden, empty, during a script's
    // screen fade or without a display: nothing), and the cursor text centred on the cursor.
    void drawTooltip();
    void drawCursorText();

    // Whether two positions and times are one click: both distances at most DragTolerance and
    // the time between at most DragToleranceMS.
    bool withinClickTolerance(const ICoord2D& a, const ICoord2D& b, uint32_t timeA, uint32_t timeB) const;

    const MouseEvent& state() const { return m_state; }
    int eventCount() const { return m_eventCount; }
    uint32_t inputFrame() const { return m_inputFrame; }
    IRegion2D limits() const { return {{m_minX, m_minY}, {m_maxX, m_maxY}}; }

    // The "Mouse" block.
    struct Settings {
        AsciiString tooltipFontName{"Times New Roman"};
        int32_t tooltipFontSize = 12;
        bool tooltipFontIsBold = false;
        bool tooltipAnimateBackground = true;
        int32_t tooltipFillTime = 50;  // ms, read as at least 1
        int32_t tooltipDelayTime = 50; // ms
        RGBAColorInt tooltipTextColor{220, 220, 220, 255};
        RGBAColorInt tooltipHighlightColor{255, 255, 0, 255};
        RGBAColorInt tooltipShadowColor{0, 0, 0, 255};
        RGBAColorInt tooltipBackgroundColor{20, 20, 0, 127};
        RGBAColorInt tooltipBorderColor{0, 0, 0, 255};
        float tooltipWidth = 0.15f; // fraction of the display width
        int32_t cursorMode = 1;
        bool useTooltipAltTextColor = false;
        bool useTooltipAltBackColor = false;
        bool adjustTooltipAltColor = false;
        bool orthoCamera = false;
        float orthoZoom = 1.0f;
        uint32_t dragTolerance = 0; // pixels
        uint32_t dragTolerance3D = 0;
        uint32_t dragToleranceMs = 0;
    };
    // Reads "Data\INI\Mouse.ini" (its Mouse and MouseCursor blocks) and logs the cursor count.
    void readMouseIni(DefinitionLoader* definitions);
    // The cursor number of a name (case ignored); -1 for an empty or unknown name.
    static int32_t cursorIndexOf(const char* name);
    const MouseCursorDef& cursorDef(int32_t cursor) const { return m_cursors[static_cast<std::size_t>(cursor)]; }
    // How many MouseCursor blocks the last read gave.
    int cursorsRead() const { return m_cursorsRead; }
    Settings& settings() { return m_settings; }
    const Settings& settings() const { return m_settings; }

protected:
    // The oldest waiting event; false when none waits.
    virtual bool takeEvent(MouseEvent& event)
    {
        (void)event;
        return false;
    }
    // Applies one event to the state (position, wheel, buttons, deltas).
    void applyEvent(const MouseEvent& event, bool firstOfFrame);
    void setAbsolutePositions(bool absolute) { m_absolutePositions = absolute; }
    // Before a cursor other than the current one is shown: its definition's CursorText looked up
    // in the string table (an empty label clears the text) with its text and shadow colours.
    void takeCursorText(int32_t cursor);

private:
    void postEventMessages(uint32_t modifiers);
    static void readMouseBlock(INI& ini, void* store);
    static void readCursorBlock(INI& ini, void* store);

    Settings m_settings;
    std::array<MouseCursorDef, CURSOR_COUNT> m_cursors{};
    int m_cursorsRead = 0;
    std::array<MouseEvent, EVENT_COUNT> m_events{};
    int m_eventCount = 0;
    MouseEvent m_state;
    MouseEvent m_previous;
    int32_t m_minX = 0;
    int32_t m_maxX = 799;
    int32_t m_minY = 0;
    int32_t m_maxY = 599;
    uint32_t m_inputFrame = 0;
    int32_t m_wheelRemainder = 0;
    bool m_scrollLock = false;
    bool m_fineWheelSeen = false;
    bool m_absolutePositions = false;
    bool m_visible = true;
    bool m_updating = false;
    int32_t m_currentCursor = PAUSE_CURSOR;

    UnicodeString m_tooltipText;
    bool m_tooltipShown = false;
    bool m_tooltipEmpty = true;
    int32_t m_tooltipDelayOverride = -1;
    float m_tooltipWidthFactor = 1.0f;
    int32_t m_tooltipFillWidth = 0;
    uint32_t m_tooltipFillStart = 0;
    uint32_t m_lastMoveTime = 0;
    int32_t m_tooltipWrap = 120;
    Color m_tooltipTextColour = 0xFFDCDCDCu;
    Color m_tooltipBackColour = 0x7F141400u;
    // The display manager's strings, made at init when it exists; freed with the mouse.
    DisplayString* m_tooltipString = nullptr;
    DisplayString* m_cursorTextString = nullptr;
    Color m_cursorTextColour = 0xFFFFFFFFu;
    Color m_cursorTextShadowColour = 0xFFFFFFFFu;
};
