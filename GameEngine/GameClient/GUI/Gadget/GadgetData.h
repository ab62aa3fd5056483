#pragma once
// The gadget records: what a gadget keeps in its window's user-data slot. A gadget is a GameWindow
// whose style carries the bit of its kind; its system callback frees the record, with every display
// string it owns, on WMSG_DESTROY. Images, fonts, windows and user data in a record are never
// owned: windows are held as WindowRefs and resolved on use.
//
// The creation operations of the window manager copy the caller's record (the creation record)
// and fill the run-time fields; the fields marked "run time" are ignored on the way in.
//
// Main thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

class CommandButton;
class DisplayString;
class Image;
class Player;

constexpr int32_t MAX_TAB_PANES = 8;

// ---- push button: made by the first setter that needs it ----
enum PushButtonClockKind : uint8_t {
    PUSH_BUTTON_CLOCK_NONE = 0,
    PUSH_BUTTON_CLOCK_PERCENT = 1,   // a percent clock over the button
    PUSH_BUTTON_CLOCK_REMAINING = 2, // a remaining-percent clock over the button
};

// What a push button stands for: nothing, a command button of the command bar, or a player of the
// observer list. Each getter answers only its own kind.
using PushButtonCommand = std::variant<std::monostate, const CommandButton*, Player*>;

struct PushButtonData {
    uint8_t clockKind = PUSH_BUTTON_CLOCK_NONE;
    int32_t clockFrame = 0; // client frame in which the clock was last set
    int32_t clockPercent = 0;
    Color clockColor = 0;
    bool drawBorder = false;
    Color borderColor = 0;
    PushButtonCommand command;
    const Image* overlayImage = nullptr;
    AsciiString altSound; // played on click instead of "GUIClick"; empty: "GUIClick"
};

// ---- radio button ----
// Buttons with the same screen and the same non-zero group exclude each other, wherever they sit
// in the window tree.
struct RadioButtonData {
    int32_t screen = 0;
    int32_t group = 0; // 0: no group
};

// ---- sliders ----
struct SliderData {
    int32_t minVal = 0;
    int32_t maxVal = 0;
    float pixelsPerUnit = 0.0f; // run time: thumb pixels per unit of value; 0 when the track is too short
    int32_t position = 0;       // run time
};

// ---- static text ----
struct StaticTextData {
    DisplayString* text = nullptr; // made by creation
    bool centeredX = false;
    bool centeredY = false;
    int32_t xOffset = 0;
    int32_t yOffset = 0;
};

// ---- text entry ----
struct TextEntryData {
    // Creation copies the texts of the record's strings into strings of its own.
    DisplayString* text = nullptr;
    DisplayString* maskedText = nullptr;  // one asterisk per UTF-16 unit of the text
    DisplayString* composition = nullptr; // the pending input-method composition
    bool secretText = false;              // the asterisks are drawn instead of the text
    bool numericalOnly = false;
    bool alphaNumericalOnly = false;
    bool asciiOnly = false;
    int16_t maxTextLen = 0; // typing stops at maxTextLen - 1 units; creation lowers above 255 to 256
    bool drawTextFromStart = false;
    WindowRef candidateList;           // the input method's candidate list, when the language composes
    int32_t charPos = 0;               // run time: UTF-16 units of the text (any length WMSG_ENTRY_SET_TEXT gives)
    int16_t compositionLength = 0;     // run time
    char16_t pendingHighSurrogate = 0; // run time: the first half of a pair still waiting for its second
};

// ---- tab control ----
enum TabEdge : int32_t {
    TAB_EDGE_TOP = 3,
    TAB_EDGE_RIGHT = 4,
    TAB_EDGE_LEFT = 5,
    TAB_EDGE_BOTTOM = 6,
};

enum TabOrientation : int32_t {
    TAB_ORIENTATION_CENTER = 0,
    TAB_ORIENTATION_START = 1,
    TAB_ORIENTATION_END = 2,
};

struct TabControlData {
    int32_t tabOrientation = TAB_ORIENTATION_CENTER;
    int32_t tabEdge = TAB_EDGE_TOP;
    int32_t tabWidth = 0;
    int32_t tabHeight = 0;
    int32_t tabCount = 0; // 0 to 8
    WindowRef subPanes[MAX_TAB_PANES];
    bool subPaneDisabled[MAX_TAB_PANES] = {};
    int32_t paneBorder = 0;
    int32_t activeTab = 0; // run time
    // The tab strip in window coordinates (computed).
    int32_t tabsLeft = 0;
    int32_t tabsRight = 0;
    int32_t tabsTop = 0;
    int32_t tabsBottom = 0;
};

// ---- list box and combo box (their behaviour joins with the list box) ----
enum ListBoxCellType : uint32_t {
    LISTBOX_EMPTY = 0,
    LISTBOX_TEXT = 1,
    LISTBOX_IMAGE = 2,
};

struct ListBoxCell {
    uint32_t cellType = LISTBOX_EMPTY;
    Color color = 0;
    DisplayString* text = nullptr; // LISTBOX_TEXT; the list box frees it
    const Image* image = nullptr;  // LISTBOX_IMAGE
    void* userData = nullptr;      // handed back untouched
    int32_t width = 0;             // images; below 1: the column width
    int32_t height = 0;            // images; below 1: the row height
};

struct ListBoxRow {
    int32_t listHeight = 0;         // bottom edge of the row in list pixels: the sum over rows 0..i of height + 1
    int16_t height = 0;             // pixels; 16-bit so that wrapped text taller than 127 pixels stays positive
    std::vector<ListBoxCell> cells; // `columns` cells; empty while the slot is empty
};

// The parameter of WMSG_LISTBOX_ADD_ENTRY; the colour travels as the message's second parameter.
struct ListBoxEntryRequest {
    int32_t row = -1;             // -1 appends
    int32_t column = -1;          // -1 means 0
    UnicodeString text;           // LISTBOX_TEXT
    const Image* image = nullptr; // LISTBOX_IMAGE
    int32_t cellType = LISTBOX_TEXT;
    bool overwrite = false;
    int32_t width = 0;
    int32_t height = 0;
};

// The cell address of WMSG_LISTBOX_GET_TEXT, WMSG_LISTBOX_GET_ITEM_DATA and
// WMSG_LISTBOX_SET_ITEM_DATA.
struct ListBoxCellAddress {
    int32_t column = 0;
    int32_t row = 0;
};

// What WMSG_LISTBOX_GET_TEXT writes.
struct ListBoxCellText {
    UnicodeString text;
    Color color = 0;
};

// Parameter 2 of WMSG_LISTBOX_RIGHT_CLICKED: the packed position's halves and the row (-1 none).
struct ListBoxRightClick {
    int32_t x = 0;
    int32_t y = 0;
    int32_t row = -1;
};

struct ListBoxData {
    int16_t listLength = 0;                  // 1 to 32767
    int16_t columns = 0;                     // 1 to 64
    std::vector<int32_t> columnWidthPercent; // one per column, or none
    bool autoScroll = false;
    bool autoPurge = false;
    bool scrollBar = false;
    bool multiSelect = false;
    bool forceSelect = false;
    bool scrollIfAtEnd = false;
    bool clickSound = false;
    std::vector<int32_t> columnWidth; // run time: pixels per column
    std::vector<ListBoxRow> rows;     // run time: `listLength` slots; slots from endPos on are empty
    WindowRef upButton;
    WindowRef downButton;
    WindowRef slider;
    int32_t totalHeight = 0;
    int16_t endPos = 0;
    int32_t selectPos = -1;
    // Multi selection: `listLength` + 1 entries, the selected rows in order, then -1s.
    std::vector<int32_t> selections;
    int32_t displayHeight = 0;
    uint32_t lastClickTime = 0;  // currentTimeMs() of the last left release
    bool lastClickValid = false; // run time: lastClickTime holds a click (0 is a valid reading)
    int32_t displayPos = 0;      // list pixel at the top of the view
};

struct ComboBoxData {
    bool isEditable = false;
    int32_t maxDisplay = 0;
    int32_t maxChars = 0;
    bool asciiOnly = false;
    bool lettersAndNumbers = false;
    ListBoxData* listBoxData = nullptr;
    TextEntryData* entryData = nullptr;
    bool keepListOpen = false;
    int32_t entryCount = 0;
    WindowRef dropDownButton;
    WindowRef editBox;
    WindowRef listBox;
};

// ---- the user-data slot ----
// The gadget record of the window, or none when the window is none or has none. The caller knows
// the kind (it checked the style).
template <typename Record>
Record* gadgetRecord(const GameWindow* window)
{
    return window != nullptr ? static_cast<Record*>(window->getUserData()) : nullptr;
}

// Puts a record of the window's own into its user-data slot (the slot must be empty).
template <typename Record>
Record* attachGadgetRecord(GameWindow* window, const Record& record)
{
    auto owned = std::make_unique<Record>(record);
    window->setUserData(owned.get());
    return owned.release();
}

// Frees the record in the window's user-data slot and empties the slot.
template <typename Record>
void freeGadgetRecord(GameWindow* window)
{
    std::unique_ptr<Record> owned(static_cast<Record*>(window->getUserData()));
    window->setUserData(nullptr);
}
