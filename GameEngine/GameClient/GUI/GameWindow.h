#pragma once
// GameWindow: one rectangle of the 2D interface (a screen, a panel or a gadget), and the shared
// vocabulary of the window system: WinInstanceData, the status and style bits, the gadget state
// bits, the window messages with their parameters, the callback kinds and the default callbacks.
//
// Windows are made and destroyed only by the window manager (TheWindowManager); the class is
// abstract and the device's window (Y3DGameWindow, pool "Y3DGameWindow") is the one made. A window
// pointer is valid for the call that handed it out: a holder across frames keeps a WindowRef
// (GameWindowManager.h) or the window's id and resolves it on use.
//
// Operations answer 0 on success; -3 for a look index above 8 or a missing out-pointer.
//
// Main thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Common/System/UnicodeString.h"

#include <cstdint>

class DisplayString;
class GameFont;
class GameWindow;
class Image;
class VideoBuffer;
class WindowLayout;
class WinInstanceData;

// ---- window status bits (the names layout scripts use) ----
enum WindowStatus : uint32_t {
    WIN_STATUS_NONE = 0,
    WIN_STATUS_ACTIVE = 0x1,
    WIN_STATUS_TOGGLE = 0x2,
    WIN_STATUS_DRAGABLE = 0x4,
    WIN_STATUS_ENABLED = 0x8,
    WIN_STATUS_HIDDEN = 0x10,
    WIN_STATUS_ABOVE = 0x20,
    WIN_STATUS_BELOW = 0x40,
    WIN_STATUS_IMAGE = 0x80,
    WIN_STATUS_TAB_STOP = 0x100,
    WIN_STATUS_NO_INPUT = 0x200,
    WIN_STATUS_NO_FOCUS = 0x400,
    WIN_STATUS_DESTROYED = 0x800,
    WIN_STATUS_BORDER = 0x1000,
    WIN_STATUS_SMOOTH_TEXT = 0x2000,
    WIN_STATUS_ONE_LINE = 0x4000,
    WIN_STATUS_NO_FLUSH = 0x8000,
    WIN_STATUS_SEE_THRU = 0x10000,
    WIN_STATUS_RIGHT_CLICK = 0x20000,
    WIN_STATUS_WRAP_CENTERED = 0x40000,
    WIN_STATUS_CHECK_LIKE = 0x80000,
    WIN_STATUS_HOTKEY_TEXT = 0x100000,
    WIN_STATUS_USE_OVERLAY_STATES = 0x200000,
    WIN_STATUS_NOT_READY = 0x400000,
    WIN_STATUS_FLASHING = 0x800000,
    WIN_STATUS_ALWAYS_COLOR = 0x1000000,
    WIN_STATUS_ON_MOUSE_DOWN = 0x2000000,
};

// ---- window style bits: the kind of window ----
enum GameWindowStyle : uint32_t {
    GWS_PUSH_BUTTON = 0x1,
    GWS_RADIO_BUTTON = 0x2,
    GWS_CHECK_BOX = 0x4,
    GWS_VERT_SLIDER = 0x8,
    GWS_HORZ_SLIDER = 0x10,
    GWS_SCROLL_LISTBOX = 0x20,
    GWS_ENTRY_FIELD = 0x40,
    GWS_STATIC_TEXT = 0x80,
    GWS_PROGRESS_BAR = 0x100,
    GWS_USER_WINDOW = 0x200,
    GWS_MOUSE_TRACK = 0x400,
    GWS_ANIMATED = 0x800,
    GWS_TAB_STOP = 0x1000,
    GWS_TAB_CONTROL = 0x2000,
    GWS_TAB_PANE = 0x4000,
    GWS_COMBO_BOX = 0x8000,
};

// ---- gadget state bits of WinInstanceData::m_state (the other bits belong to the gadgets) ----
enum WindowState : uint32_t {
    WIN_STATE_HILITED = 0x2,  // mouse over or focused
    WIN_STATE_SELECTED = 0x4, // pressed, ticked
};

// The status and style names in bit order (bit n is entry n), as layout scripts write them; each
// list ends with null.
extern const char* const WindowStatusNames[];
extern const char* const WindowStyleNames[];

// ---- window messages ----
// Two pointer-sized parameters. A parameter never carries a pointer that outlives the call.
using WindowMsgData = uintptr_t;
using WindowMsgHandledType = int32_t;
constexpr WindowMsgHandledType MSG_IGNORED = 0;
constexpr WindowMsgHandledType MSG_HANDLED = 1;

// Message numbers: input messages 5 to 25 go to the input callback, system messages (1, 2, 23 and
// 16384 to 16432) to the system callback. Mouse messages carry the packed position in parameter 1
// and 0 in parameter 2.
enum WindowMessageNumber : uint32_t {
    WMSG_CREATE = 1,
    WMSG_DESTROY = 2,
    WMSG_LEFT_DOWN = 5,
    WMSG_LEFT_UP = 6,
    WMSG_LEFT_DRAG = 8,
    WMSG_MIDDLE_DOWN = 9,
    WMSG_MIDDLE_UP = 10,
    WMSG_MIDDLE_DRAG = 12,
    WMSG_RIGHT_DOWN = 13,
    WMSG_RIGHT_UP = 14,
    WMSG_RIGHT_DRAG = 16,
    WMSG_MOUSE_ENTERING = 17,
    WMSG_MOUSE_LEAVING = 18,
    WMSG_WHEEL_UP = 19,
    WMSG_WHEEL_DOWN = 20,
    WMSG_KEY = 21,
    WMSG_CHILD_CREATED = 22,
    WMSG_INPUT_FOCUS = 23,
    WMSG_MOUSE_POSITION = 24,
    WMSG_IME_CHAR = 25,
    WMSG_BUTTON_DRAG = 16384,
    WMSG_SET_TEXT = 16385,
    WMSG_GET_TEXT = 16386,
    WMSG_FOCUS_CHANGED = 16387,
    WMSG_RESIZED = 16388,
    WMSG_POPUP_CLOSED = 16389,
    WMSG_GADGET_ENTERING = 16390,
    WMSG_GADGET_LEAVING = 16391,
    WMSG_SELECTED = 16392,
    WMSG_SELECTED_RIGHT = 16393,
    WMSG_RADIO_SET_CHECK = 16394,
    WMSG_SLIDER_TRACK = 16395,
    WMSG_SLIDER_SET_VALUE = 16396,
    WMSG_SLIDER_SET_RANGE = 16397,
    WMSG_SLIDER_DONE = 16398,
    WMSG_LISTBOX_ADD_ENTRY = 16399,
    WMSG_LISTBOX_DELETE_ENTRY = 16400,
    WMSG_LISTBOX_RESET = 16401,
    WMSG_LISTBOX_SELECTED = 16402,
    WMSG_LISTBOX_DOUBLE_CLICKED = 16403,
    WMSG_LISTBOX_RIGHT_CLICKED = 16404,
    WMSG_LISTBOX_SET_SELECTION = 16405,
    WMSG_LISTBOX_GET_SELECTION = 16406,
    WMSG_LISTBOX_TOGGLE_MULTI_SELECTION = 16407,
    WMSG_LISTBOX_GET_TEXT = 16408,
    WMSG_LISTBOX_SET_UP_BUTTON = 16409,
    WMSG_LISTBOX_SET_DOWN_BUTTON = 16410,
    WMSG_LISTBOX_SET_SLIDER = 16411,
    WMSG_LISTBOX_DELETE_TOP_ROWS = 16412,
    WMSG_LISTBOX_SET_TOP = 16413,
    WMSG_LISTBOX_GET_ITEM_DATA = 16414,
    WMSG_LISTBOX_SET_ITEM_DATA = 16415,
    WMSG_COMBOBOX_ADD_ENTRY = 16416,
    WMSG_COMBOBOX_UNUSED = 16417,
    WMSG_COMBOBOX_RESET = 16418,
    WMSG_COMBOBOX_SELECTED = 16419,
    WMSG_COMBOBOX_GET_TEXT = 16420,
    WMSG_COMBOBOX_SET_TEXT = 16421,
    WMSG_COMBOBOX_GET_ITEM_DATA = 16423,
    WMSG_COMBOBOX_SET_ITEM_DATA = 16424,
    WMSG_COMBOBOX_GET_SELECTION = 16425,
    WMSG_COMBOBOX_SET_SELECTION = 16426,
    WMSG_COMBOBOX_EDIT_CHANGED = 16427,
    WMSG_ENTRY_GET_TEXT = 16428,
    WMSG_ENTRY_SET_TEXT = 16429,
    WMSG_ENTRY_DONE = 16430,
    WMSG_ENTRY_CHANGED = 16431,
    WMSG_PROGRESS_SET_PERCENT = 16432,
};

// A screen position packed into one parameter: x in the low 16 bits, y in the high 16 bits.
constexpr WindowMsgData packPosition(int32_t x, int32_t y)
{
    return static_cast<WindowMsgData>((static_cast<uint32_t>(x) & 0xFFFFu) |
                                      ((static_cast<uint32_t>(y) & 0xFFFFu) << 16));
}
constexpr int32_t unpackX(WindowMsgData packed)
{
    return static_cast<int16_t>(static_cast<uint32_t>(packed) & 0xFFFFu);
}
constexpr int32_t unpackY(WindowMsgData packed)
{
    return static_cast<int16_t>((static_cast<uint32_t>(packed) >> 16) & 0xFFFFu);
}
// A pointer handed as a parameter for the length of one call.
template <typename T>
WindowMsgData pointerParameter(T* pointer)
{
    return reinterpret_cast<WindowMsgData>(pointer);
}
template <typename T>
T* parameterPointer(WindowMsgData data)
{
    return reinterpret_cast<T*>(data);
}

// ---- callback kinds ----
using WindowSystemCallback = WindowMsgHandledType (*)(GameWindow* window, uint32_t message, WindowMsgData data1,
                                                      WindowMsgData data2);
// 1: the input was used (routing stops); 0: not used (the manager offers it to the parent).
using WindowInputCallback = WindowMsgHandledType (*)(GameWindow* window, uint32_t message, WindowMsgData data1,
                                                     WindowMsgData data2);
using WindowDrawCallback = void (*)(GameWindow* window, WinInstanceData* instance);
using WindowTooltipCallback = void (*)(GameWindow* window, WinInstanceData* instance, uint32_t mousePosition);
using LayoutCallback = void (*)(WindowLayout* layout, void* userData);

// The defaults: the system and input callbacks answer 0 to everything, the draw and tooltip
// callbacks do nothing.
WindowMsgHandledType GameWinDefaultSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                          WindowMsgData data2);
WindowMsgHandledType GameWinDefaultInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                         WindowMsgData data2);
void GameWinDefaultDraw(GameWindow* window, WinInstanceData* instance);
void GameWinDefaultTooltip(GameWindow* window, WinInstanceData* instance, uint32_t mousePosition);
// Swallows input: 0 for WMSG_KEY and WMSG_MOUSE_POSITION (the parent sees them), 1 for every other
// message. A left release first ends a drag selection of the tactical view and the in-game
// interface (each only when it exists).
WindowMsgHandledType GameWinBlockInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);

// ---- colours (0xAARRGGBB; 0x00FFFFFF is no colour) ----
constexpr Color WIN_COLOR_UNDEFINED = 0x00FFFFFFu;
void splitColor(Color colour, uint8_t* red, uint8_t* green, uint8_t* blue, uint8_t* alpha);
// The four channels divided by 255.
void colorToFloats(Color colour, float* red, float* green, float* blue, float* alpha);
// Red, green and blue each lowered by channel × percent / 100 (integer division), alpha kept;
// unchanged for percent 0 or less or 90 or more.
Color darkenColor(Color colour, int32_t percent);

// One look: an image and/or a fill and border colour.
struct WinDrawData {
    const Image* image = nullptr;
    Color color = WIN_COLOR_UNDEFINED;
    Color borderColor = WIN_COLOR_UNDEFINED;
};

struct TextDrawData {
    Color color = WIN_COLOR_UNDEFINED;
    Color borderColor = WIN_COLOR_UNDEFINED;
};

// What a layout script says about one window; embedded in every window.
class WinInstanceData {
public:
    static constexpr int32_t MAX_DRAW_DATA = 9;

    WinInstanceData();
    virtual ~WinInstanceData() = default;
    // Copies every field; the strings are shared and the display-string and video-buffer pointers
    // copied as they are (GameWindow::setInstanceData restores a window's own display strings).
    WinInstanceData(const WinInstanceData&) = default;
    WinInstanceData& operator=(const WinInstanceData&) = default;

    // Looks to no image and no colour, the three text pairs to no colour, ids and bits to 0, labels
    // and name emptied, tooltip delay -1, image offset 0, no font, both display strings handed back
    // to the display-string manager, no video buffer. The composition colours and the header
    // template name are left alone.
    void init();
    // Take a display string from TheDisplayStringManager on first use and set its text.
    void setText(const UnicodeString& text);
    void setTooltipText(const UnicodeString& text);
    void setVideoBuffer(VideoBuffer* buffer) { m_videoBuffer = buffer; }

    uint32_t getStyle() const { return m_style; }
    uint32_t getState() const { return m_state; }
    uint32_t getStatus() const { return m_status; }
    GameWindow* getOwner() const { return m_owner; }
    DisplayString* getTextDisplayString() const { return m_text; }
    DisplayString* getTooltipDisplayString() const { return m_tooltip; }
    UnicodeString getText() const;
    UnicodeString getTooltipText() const;
    int32_t getTextLength() const;
    VideoBuffer* getVideoBuffer() const { return m_videoBuffer; }

    int32_t m_id = 0;
    uint32_t m_state = 0;
    uint32_t m_style = 0;
    uint32_t m_status = 0;
    GameWindow* m_owner = nullptr;
    WinDrawData m_enabledDrawData[MAX_DRAW_DATA];
    WinDrawData m_disabledDrawData[MAX_DRAW_DATA];
    WinDrawData m_hiliteDrawData[MAX_DRAW_DATA];
    TextDrawData m_enabledText;
    TextDrawData m_disabledText;
    TextDrawData m_hiliteText;
    TextDrawData m_imeCompositeText{0, 0};
    ICoord2D m_imageOffset{0, 0};
    GameFont* m_font = nullptr;
    AsciiString m_textLabelString;
    AsciiString m_decoratedNameString;
    AsciiString m_tooltipString;
    AsciiString m_headerTemplateName;
    int32_t m_tooltipDelay = -1;
    DisplayString* m_text = nullptr;
    DisplayString* m_tooltip = nullptr;
    VideoBuffer* m_videoBuffer = nullptr;
};

class GameWindow : public MemoryPoolObject {
public:
    ~GameWindow() override;

    // ---- device operations ----
    virtual void drawBorder() = 0;
    // Stores the text in the instance data's text display string (made on demand).
    virtual int32_t setText(const UnicodeString& text);
    // Stores the font and hands it to the window's gadget by style (list box, combo box, text
    // entry, static text); any other window sets it on its text and tooltip strings.
    virtual void setFont(GameFont* font);

    // ---- position and size ----
    int32_t setPosition(int32_t x, int32_t y);
    int32_t getPosition(int32_t* x, int32_t* y) const;
    int32_t getScreenPosition(int32_t* x, int32_t* y) const;
    // Sets size and corners, then sends WMSG_RESIZED (w, h) to the window's system callback.
    int32_t setSize(int32_t width, int32_t height);
    int32_t getSize(int32_t* width, int32_t* height) const;
    int32_t getWidth() const { return m_size.x; }
    int32_t getHeight() const { return m_size.y; }
    const IRegion2D& getRegion() const { return m_region; }

    // ---- status ----
    // Ors the bits in; answers the old status.
    uint32_t setStatus(uint32_t bits);
    int32_t clearStatus(uint32_t bits);
    uint32_t getStatus() const { return m_status; }
    uint32_t getStyle() const { return m_instData.m_style; }
    // ENABLED on or off on the window and every descendant.
    int32_t enable(bool on);
    // HIDDEN on or off; the manager moves focus, modality and capture.
    int32_t hide(bool on);
    bool isHidden() const { return (m_status & WIN_STATUS_HIDDEN) != 0; }
    bool isEnabledBit() const { return (m_status & WIN_STATUS_ENABLED) != 0; }
    void setState(uint32_t state) { m_instData.m_state = state; }
    uint32_t getState() const { return m_instData.m_state; }

    // ---- tree ----
    // True unless a shown child of `parent` other than `excluded` overlaps the rectangle (parent
    // coordinates, edges exclusive); a child that wholly contains `excluded` does not count.
    static bool isAreaFree(const GameWindow* parent, const GameWindow* excluded, int32_t x, int32_t y, int32_t width,
                           int32_t height);
    int32_t bringToTop();
    int32_t setParent(GameWindow* parent);
    bool isAncestorOf(const GameWindow* child) const;
    // Screen point inside the window, edges included.
    bool pointInWindow(int32_t x, int32_t y) const;
    // The deepest qualifying child under the screen point (see the .cpp); this window when none.
    GameWindow* findEnabledChildAtPoint(int32_t x, int32_t y, bool ignoreEnableCheck = false,
                                        bool playDisabledSound = false);
    // The deepest visible child under the point, enabled or not; this window when none.
    GameWindow* findChildAtPoint(int32_t x, int32_t y);

    // ---- text and font ----
    int32_t getTextLength() const { return m_instData.getTextLength(); }
    UnicodeString getText() const { return m_instData.getText(); }
    int32_t setTooltipText(const UnicodeString& text);
    GameFont* getFont() const { return m_instData.m_font; }
    // Fits the text of a static text, push button or check box into its width: while it is too
    // wide the font steps down one point, to no less than the first size not above 7/10 of the
    // window's (that one is kept even when it does not fit). Then the children (not those of list
    // and combo boxes). Nothing without a display-string manager and a font library.
    void shrinkTextToFit();
    // Keeps the window's own display strings, copies the data over, puts them back, clears the
    // video buffer, then copies the given data's non-empty text and tooltip text in.
    int32_t setInstanceData(const WinInstanceData* data);
    WinInstanceData* getInstanceData() { return &m_instData; }
    const WinInstanceData* getInstanceData() const { return &m_instData; }

    // ---- looks (index 0..8; -3 above) ----
    int32_t setEnabledImage(int32_t index, const Image* image);
    int32_t setEnabledColor(int32_t index, Color colour);
    int32_t setEnabledBorderColor(int32_t index, Color colour);
    int32_t setDisabledImage(int32_t index, const Image* image);
    int32_t setDisabledColor(int32_t index, Color colour);
    int32_t setDisabledBorderColor(int32_t index, Color colour);
    int32_t setHiliteImage(int32_t index, const Image* image);
    int32_t setHiliteColor(int32_t index, Color colour);
    int32_t setHiliteBorderColor(int32_t index, Color colour);
    void setEnabledTextColors(Color colour, Color borderColour);
    void setDisabledTextColors(Color colour, Color borderColour);
    void setHiliteTextColors(Color colour, Color borderColour);
    void setIMECompositeTextColors(Color colour, Color borderColour);
    Color getEnabledTextColor() const { return m_instData.m_enabledText.color; }
    Color getEnabledTextBorderColor() const { return m_instData.m_enabledText.borderColor; }
    Color getDisabledTextColor() const { return m_instData.m_disabledText.color; }
    Color getDisabledTextBorderColor() const { return m_instData.m_disabledText.borderColor; }
    Color getHiliteTextColor() const { return m_instData.m_hiliteText.color; }
    Color getHiliteTextBorderColor() const { return m_instData.m_hiliteText.borderColor; }
    Color getIMECompositeTextColor() const { return m_instData.m_imeCompositeText.color; }
    Color getIMECompositeBorderColor() const { return m_instData.m_imeCompositeText.borderColor; }

    // ---- callbacks (none installs the manager's default; none as tooltip means no tooltip) ----
    int32_t setInputFunction(WindowInputCallback input);
    int32_t setSystemFunction(WindowSystemCallback system);
    int32_t setDrawFunction(WindowDrawCallback draw);
    int32_t setTooltipFunction(WindowTooltipCallback tooltip);
    WindowInputCallback getInputFunction() const { return m_input; }
    WindowSystemCallback getSystemFunction() const { return m_system; }
    WindowDrawCallback getDrawFunction() const { return m_draw; }
    WindowTooltipCallback getTooltipFunction() const { return m_tooltip; }

    // ---- the rest ----
    // None makes the window its own owner.
    int32_t setOwner(GameWindow* owner);
    GameWindow* getOwner() const { return m_instData.m_owner; }
    int32_t setId(int32_t id);
    int32_t getId() const { return m_instData.m_id; }
    void setUserData(void* data) { m_userData = data; }
    void* getUserData() const { return m_userData; }
    int32_t setCursorPosition(int32_t x, int32_t y);
    int32_t getCursorPosition(int32_t* x, int32_t* y) const;
    GameWindow* getParent() const { return m_parent; }
    GameWindow* getFirstChild() const { return m_child; }
    GameWindow* getNext() const { return m_next; }
    GameWindow* getPrev() const { return m_prev; }
    void setLayout(WindowLayout* layout) { m_layout = layout; }
    WindowLayout* getLayout() const { return m_layout; }
    void setNextInLayout(GameWindow* next) { m_nextLayout = next; }
    void setPrevInLayout(GameWindow* prev) { m_prevLayout = prev; }
    GameWindow* getNextInLayout() const { return m_nextLayout; }
    GameWindow* getPrevInLayout() const { return m_prevLayout; }
    // The manager's serial number of this window (WindowRef).
    uint32_t getSerial() const { return m_serial; }

protected:
    GameWindow();

private:
    friend class GameWindowManager;

    void normalizeRegion();

    uint32_t m_status = 0;
    ICoord2D m_size{0, 0};
    IRegion2D m_region{{0, 0}, {0, 0}}; // lo: x, y; hi: right, bottom (relative to the parent)
    int32_t m_cursorX = 0;
    int32_t m_cursorY = 0;
    void* m_userData = nullptr;
    WinInstanceData m_instData;
    WindowInputCallback m_input = nullptr;
    WindowSystemCallback m_system = nullptr;
    WindowDrawCallback m_draw = nullptr;
    WindowTooltipCallback m_tooltip = nullptr;
    GameWindow* m_next = nullptr;
    GameWindow* m_prev = nullptr;
    GameWindow* m_parent = nullptr;
    GameWindow* m_child = nullptr;
    GameWindow* m_nextLayout = nullptr;
    GameWindow* m_prevLayout = nullptr;
    WindowLayout* m_layout = nullptr;
    uint32_t m_serial = 0;
};
