#pragma once
// GameWindowManager ("TheWindowManager"): owns every GameWindow. It keeps the top-level windows in
// z-order (the head is the topmost), the stack of modal windows, the windows holding keyboard
// focus, mouse capture, the current drag and the open popup; it routes mouse and key input from the
// window translator down to the window under the mouse or the focus window and up through the
// parents; it draws the tree in three layers; and it frees destroyed windows through a queue at the
// next update, so a callback may destroy its own window.
//
// Window pointers are good for one call. A holder across frames keeps a WindowRef (a window and its
// serial number), which answers none once the window is queued for destruction. A message to a
// queued window is dropped (WMSG_DESTROY excepted).
//
// Results are 0 on success; -1 no memory or wrong modal window, -2 no window given, -3 window not
// where expected or index out of range, -4 capture already held.
//
// The device manager (Y3DGameWindowManager) makes the windows and answers the draw functions. The
// base makes no windows (winCreate answers none).
//
// Main thread only; no locks.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class DefinitionLoader;
class GameFont;
class GameWindowTransitionsHandler;
class WindowLayout;
class Image;
struct ComboBoxData;
struct ListBoxData;
struct RadioButtonData;
struct SliderData;
struct StaticTextData;
struct TabControlData;
struct TextEntryData;

// One entry of the modal stack (pool "ModalWindow"); only top-level windows are modal.
class ModalWindow : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(ModalWindow, "ModalWindow")

public:
    ModalWindow() = default;
    GameWindow* window = nullptr;
    ModalWindow* next = nullptr;
};

// What loadWindowFile reports of a layout file besides its windows.
struct WindowLayoutInfo {
    LayoutCallback initFunc = nullptr; // none when not named or not found
    LayoutCallback updateFunc = nullptr;
    LayoutCallback shutdownFunc = nullptr;
    AsciiString initNameString; // empty when not named; "[None]" in files of version 1 or lower
    AsciiString updateNameString;
    AsciiString shutdownNameString;
    std::vector<GameWindow*> windows; // the top-level windows in file order
};

// The looks a layout file gives the parts of gadgets (enabled, disabled, hilite of each part, nine
// entries each). They carry over from window to window and from file to file: a gadget whose file
// does not name them gets the last ones read. Images live for the run, so the pointers stay good.
enum LayoutPartLook : int32_t {
    LAYOUT_PART_LISTBOX_UP_BUTTON,
    LAYOUT_PART_LISTBOX_DOWN_BUTTON,
    LAYOUT_PART_LISTBOX_SLIDER,
    LAYOUT_PART_SLIDER_THUMB,
    LAYOUT_PART_COMBOBOX_DROP_DOWN_BUTTON,
    LAYOUT_PART_COMBOBOX_EDIT_BOX,
    LAYOUT_PART_COMBOBOX_LIST_BOX,
    LAYOUT_PART_COUNT,
};
struct LayoutPartLooks {
    // [part][0 enabled, 1 disabled, 2 hilite][entry]
    WinDrawData looks[LAYOUT_PART_COUNT][3][WinInstanceData::MAX_DRAW_DATA];
};

// A window kept beyond one call: resolved through the manager on use.
struct WindowRef {
    uint32_t serial = 0; // 0: none
    bool operator==(const WindowRef&) const = default;
};

class GameWindowManager : public SubsystemInterface {
public:
    GameWindowManager();
    // Destroys every window and frees the queue, then the transition handler.
    ~GameWindowManager() override;

    // Creates the transition handler ("TheTransitionHandler") when there is none, reads
    // "Data\INI\WindowTransitions.ini" once through the definition loader (when set and the file
    // exists) and initialises the handler.
    void init() override;
    // destroyAllWindows, then the handler's reset.
    void reset() override;
    // Frees the destroy queue, then advances the transitions.
    void update() override;
    // The reader of the transitions file (null: init reads nothing). Set before init.
    void setDefinitionLoader(DefinitionLoader* definitions) { m_definitions = definitions; }
    GameWindowTransitionsHandler* transitionHandler() const { return m_transitions.get(); }

    // ---- device ----
    // A new window of the device's class; none when it cannot make one (the base makes none).
    virtual GameWindow* allocateWindow() { return nullptr; }
    // The gadgets' device draw functions, image draw then plain draw of each kind (the device's
    // window manager gives them; the base has none).
    virtual WindowDrawCallback getPushButtonImageDrawFunc() { return nullptr; }
    virtual WindowDrawCallback getPushButtonDrawFunc() { return nullptr; }
    virtual WindowDrawCallback getCheckBoxImageDrawFunc() { return nullptr; }
    virtual WindowDrawCallback getCheckBoxDrawFunc() { return nullptr; }
    virtual WindowDrawCallback getRadioButtonImageDrawFunc() { return nullptr; }
    virtual WindowDrawCallback getRadioButtonDrawFunc() { return nullptr; }
    virtual WindowDrawCallback getTabControlImageDrawFunc() { return nullptr; }
    virtual WindowDrawCallback getTabControlDrawFunc() { return nullptr; }
    virtual WindowDrawCallback getListBoxImageDrawFunc() { return nullptr; }
    virtual WindowDrawCallback getListBoxDrawFunc() { return nullptr; }
    virtual WindowDrawCallback getComboBoxImageDrawFunc() { return nullptr; }
    virtual WindowDrawCallback getComboBoxDrawFunc() { return nullptr; }
    virtual WindowDrawCallback getHorizontalSliderImageDrawFunc() { return nullptr; }
    virtual WindowDrawCallback getHorizontalSliderDrawFunc() { return nullptr; }
    virtual WindowDrawCallback getVerticalSliderImageDrawFunc() { return nullptr; }
    virtual WindowDrawCallback getVerticalSliderDrawFunc() { return nullptr; }
    virtual WindowDrawCallback getProgressBarImageDrawFunc() { return nullptr; }
    virtual WindowDrawCallback getProgressBarDrawFunc() { return nullptr; }
    virtual WindowDrawCallback getStaticTextImageDrawFunc() { return nullptr; }
    virtual WindowDrawCallback getStaticTextDrawFunc() { return nullptr; }
    virtual WindowDrawCallback getTextEntryImageDrawFunc() { return nullptr; }
    virtual WindowDrawCallback getTextEntryDrawFunc() { return nullptr; }
    virtual WindowDrawCallback getDefaultDraw() { return GameWinDefaultDraw; }
    virtual WindowSystemCallback getDefaultSystem() { return GameWinDefaultSystem; }
    virtual WindowInputCallback getDefaultInput() { return GameWinDefaultInput; }
    virtual WindowTooltipCallback getDefaultTooltip() { return GameWinDefaultTooltip; }

    // ---- what the logic and the view ask ----
    // Sends WMSG_SELECTED of the window `buttonName` to the window `parentName` (both full names,
    // "OptionsMenu.wnd:ButtonBack"); false when the parent is not open.
    virtual bool sendGadgetSelected(const AsciiString& parentName, const AsciiString& buttonName);
    // A message box with an Ok button (showMessageBoxText); title and text are game-text labels, a
    // `detail` not empty is shown as it stands on a line below the text.
    virtual void messageBoxOk(const AsciiString& titleLabel, const AsciiString& textLabel, const std::string& detail);
    // The loading background of a game start (a layout); nothing until layouts exist.
    virtual void showLoadingBackground(const AsciiString& layoutName) { (void)layoutName; }
    // True for a shown, enabled window that takes mouse input under the pixel, unless it and every
    // ancestor are see-through.
    virtual bool coversWorldAt(const ICoord2D& pixel) const;

    // ---- windows ----
    // A new window under `parent` (topmost child) or in the top-level list just below the modal
    // windows; none when the device makes none or the parent is queued for destruction.
    virtual GameWindow* winCreate(GameWindow* parent, uint32_t status, int32_t x, int32_t y, int32_t width,
                                  int32_t height, WindowSystemCallback system, const WinInstanceData* instData);
    // Queues the window and its subtree for destruction at the next update.
    virtual int32_t winDestroy(GameWindow* window);
    virtual void destroyAllWindows();
    virtual GameWindow* getWindowList() const { return m_windowList; }
    virtual void hideWindowRange(GameWindow* start, int32_t firstId, int32_t lastId, bool hide);
    virtual void enableWindowRange(GameWindow* start, int32_t firstId, int32_t lastId, bool enable);
    // The window is hiding: focus (kept as the saved focus), modality and capture move away.
    virtual void windowHiding(GameWindow* window);
    // The window is showing again: the saved focus comes back when nothing took focus meanwhile.
    virtual void windowShowing(GameWindow* window);
    virtual void drawWindows();

    // ---- gadgets ----
    // Each makes a gadget of its kind: the instance data's style must carry the kind's bit (else
    // none, nothing made); the window gets the kind's callbacks (the image draw with IMAGE status),
    // the parent as owner, a copy of the gadget record, the default look (the font always, the
    // looks and colours with `defaultLook`) and, for buttons and texts, the text label widened as
    // its text. None when the window cannot be made. A none record counts as a default one.
    virtual GameWindow* createPushButton(GameWindow* parent, uint32_t status, int32_t x, int32_t y, int32_t width,
                                         int32_t height, WinInstanceData* instData, GameFont* font, bool defaultLook);
    virtual GameWindow* createCheckBox(GameWindow* parent, uint32_t status, int32_t x, int32_t y, int32_t width,
                                       int32_t height, WinInstanceData* instData, GameFont* font, bool defaultLook);
    virtual GameWindow* createRadioButton(GameWindow* parent, uint32_t status, int32_t x, int32_t y, int32_t width,
                                          int32_t height, WinInstanceData* instData, const RadioButtonData* data,
                                          GameFont* font, bool defaultLook);
    // With the tab strip computed, the eight panes made and pane 0 shown.
    virtual GameWindow* createTabControl(GameWindow* parent, uint32_t status, int32_t x, int32_t y, int32_t width,
                                         int32_t height, WinInstanceData* instData, const TabControlData* data,
                                         GameFont* font, bool defaultLook);
    // HORZSLIDER or VERTSLIDER; TABSTOP status; the thumb push button made; a range of one value
    // widened to two.
    virtual GameWindow* createSlider(GameWindow* parent, uint32_t status, int32_t x, int32_t y, int32_t width,
                                     int32_t height, WinInstanceData* instData, const SliderData* data, GameFont* font,
                                     bool defaultLook);
    virtual GameWindow* createProgressBar(GameWindow* parent, uint32_t status, int32_t x, int32_t y, int32_t width,
                                          int32_t height, WinInstanceData* instData, GameFont* font, bool defaultLook);
    // Clears the TABSTOP style of the given instance data first.
    virtual GameWindow* createStaticText(GameWindow* parent, uint32_t status, int32_t x, int32_t y, int32_t width,
                                         int32_t height, WinInstanceData* instData, const StaticTextData* data,
                                         GameFont* font, bool defaultLook);
    // The rows sized to the record's listLength, displayHeight and the column widths set, and the
    // scroll parts made with scrollBar. Several columns without percentages: none, and the window
    // already made is destroyed.
    virtual GameWindow* createListBox(GameWindow* parent, uint32_t status, int32_t x, int32_t y, int32_t width,
                                      int32_t height, WinInstanceData* instData, const ListBoxData* data,
                                      GameFont* font, bool defaultLook);
    // With its drop-down button, edit box and (hidden) list made from the record's creation records.
    virtual GameWindow* createComboBox(GameWindow* parent, uint32_t status, int32_t x, int32_t y, int32_t width,
                                       int32_t height, WinInstanceData* instData, const ComboBoxData* data,
                                       GameFont* font, bool defaultLook);
    // A maxTextLen above 255 becomes 256.
    virtual GameWindow* createTextEntry(GameWindow* parent, uint32_t status, int32_t x, int32_t y, int32_t width,
                                        int32_t height, WinInstanceData* instData, const TextEntryData* data,
                                        GameFont* font, bool defaultLook);
    // The font (the given one; else the language's default window font when it names one; else
    // "Times New Roman" 14); with `defaultLook` also the built-in looks and text colours of the
    // window's kind.
    virtual void assignDefaultGadgetLook(GameWindow* window, GameFont* font, bool defaultLook);

    // ---- layout scripts (GameWindowManagerLayouts.cpp) ----
    // Reads the layout script and creates its windows. A name without a backslash is looked up as
    // "Window\" plus the name (260 bytes at most), one with a backslash as it is (259 at most). The
    // first top-level window made, or none; a file that cannot be opened or is refused (said in the
    // engine log) leaves `info` untouched.
    virtual GameWindow* loadWindowFile(const AsciiString& fileName, WindowLayoutInfo* info = nullptr);
    // The reader over a script already in memory (what loadWindowFile does after reading the file);
    // `source` names it in the engine log.
    GameWindow* loadWindowText(std::string_view text, WindowLayoutInfo* info,
                               std::string_view source = "a layout text");
    // The reader keeps its callback names per file read, so there is nothing left to release; kept
    // for the manager's creation and destruction.
    void freeLayoutReaderNames() {}
    // A layout from the pool with the file loaded (WindowLayout::load); none, the layout freed,
    // when loading fails.
    virtual WindowLayout* loadLayout(const AsciiString& fileName);
    LayoutPartLooks& layoutPartLooks() { return m_layoutPartLooks; }

    // ---- message boxes (GameWindowManagerMessageBox.cpp) ----
    // A modal box from "Menus/QuitMessageBox.wnd" (quitBox) or "Menus/MessageBox.wnd": resized
    // (its children scaled) when width and height are above 0, moved when x and y are 0 or more,
    // the buttons of `buttonFlags` (MSG_BOX_YES, _NO, _CANCEL, _OK) shown in the layout's places,
    // the title and message set. The pressed button's callback runs and the box goes. The box's
    // root, or none for flags 0 or a layout that does not load.
    virtual GameWindow* showMessageBox(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t buttonFlags,
                                       const UnicodeString& title, const UnicodeString& message, void (*yesCallback)(),
                                       void (*noCallback)(), void (*okCallback)(), void (*cancelCallback)(),
                                       bool quitBox);
    GameWindow* showMessageBoxText(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t buttonFlags,
                                   const UnicodeString& title, const UnicodeString& message, void (*yesCallback)(),
                                   void (*noCallback)(), void (*okCallback)(), void (*cancelCallback)())
    {
        return showMessageBox(x, y, width, height, buttonFlags, title, message, yesCallback, noCallback, okCallback,
                              cancelCallback, false);
    }

    // ---- focus, tab list, routing ----
    virtual void focusNextInTabList(GameWindow* current);
    virtual void focusPrevInTabList(GameWindow* current);
    // Takes the list's windows (the given list is emptied).
    virtual void setTabList(std::vector<GameWindow*>& list);
    virtual void clearTabList() { m_tabList.clear(); }
    // `message` a mouse message; position and movement in screen pixels. 1 when a window used it.
    virtual int32_t routeMouseInput(uint32_t message, const ICoord2D* position, const ICoord2D* movement);
    // 1 when a window used the key.
    virtual int32_t routeKeyInput(uint8_t key, uint8_t state);
    virtual GameWindow* getFocus() const { return m_keyboardFocus; }
    virtual int32_t setFocus(GameWindow* window);
    virtual void setDragWindow(GameWindow* window) { m_dragWindow = window; }
    virtual GameWindow* getDragWindow() const { return m_dragWindow; }
    virtual void setPopupOwner(GameWindow* window);
    GameWindow* getPopupOwner() const { return m_popupOwner; }
    GameWindow* getMouseOverWindow() const { return m_mouseOver; }
    // True when the window and every ancestor are enabled; false for none.
    virtual bool isEnabled(const GameWindow* window) const;
    // True when the window or an ancestor is hidden; true for none.
    virtual bool isHidden(const GameWindow* window) const;
    virtual void addChild(GameWindow* child, GameWindow* parent);
    virtual void addChildAtEnd(GameWindow* child, GameWindow* parent);
    virtual WindowMsgHandledType sendSystemMessage(GameWindow* window, uint32_t message, WindowMsgData data1,
                                                   WindowMsgData data2);
    virtual WindowMsgHandledType sendInputMessage(GameWindow* window, uint32_t message, WindowMsgData data1,
                                                  WindowMsgData data2);
    // Depth first from `start` (the top-level head for none): each window of its sibling chain,
    // then its children.
    virtual GameWindow* getWindowById(GameWindow* start, int32_t id) const;

    // ---- capture and modality ----
    virtual int32_t setCapture(GameWindow* window);
    virtual int32_t releaseCapture(GameWindow* window);
    virtual GameWindow* getCapture() const { return m_mouseCapture; }
    virtual int32_t setModal(GameWindow* window);
    virtual int32_t unsetModal(GameWindow* window);
    GameWindow* getTopModal() const { return m_modalHead != nullptr ? m_modalHead->window : nullptr; }

    // ---- drawing helpers (through TheDisplay; nothing without a display) ----
    virtual void drawImage(const Image* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           Color colour = 0xFFFFFFFFu);
    virtual void fillRect(Color colour, float width, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    virtual void openRect(Color colour, float width, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    virtual void drawLine(Color colour, float width, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    virtual Color makeColor(int32_t red, int32_t green, int32_t blue, int32_t alpha) const;
    virtual const Image* findImage(const AsciiString& name) const;
    virtual int32_t fontHeight(const GameFont* font) const;
    // Classified in the "C.UTF-8" locale whatever the process locale is.
    virtual bool isDigit(char16_t character) const;
    virtual bool isAscii(char16_t character) const;
    virtual bool isAlphaNumeric(char16_t character) const;
    virtual void formatText(const UnicodeString& text, int32_t x, int32_t y, int32_t width, int32_t height)
    {
        (void)text, (void)x, (void)y, (void)width, (void)height;
    }
    // Answers 0 by 0.
    virtual void getTextSize(const GameFont* font, const UnicodeString& text, int32_t* width, int32_t* height) const;
    // The label's bytes widened one character per byte.
    virtual UnicodeString labelToText(const AsciiString& label) const;
    virtual GameFont* findFont(const AsciiString& name, int32_t pointSize, bool bold) const;
    virtual GameWindow* getWindowUnderCursor(int32_t x, int32_t y, bool ignoreEnabled = false) const;

    // ---- window references ----
    WindowRef refOf(const GameWindow* window) const;
    // The window, or none once it was queued for destruction.
    GameWindow* resolve(WindowRef ref) const;
    // Windows waiting in the destroy queue.
    int32_t queuedWindowCount() const;

    // ---- the tree, for GameWindow ----
    // Unlinks the window from its parent's child list or the top-level list.
    void unlinkWindow(GameWindow* window);
    // Inserts a top-level window after the last modal window of the list, or at the head.
    void linkBelowModals(GameWindow* window);
    bool isInWindowList(const GameWindow* window) const;

private:
    // The creation steps every gadget shares: none when the style lacks `kindStyle`.
    GameWindow* createGadgetWindow(GameWindow* parent, uint32_t status, int32_t x, int32_t y, int32_t width,
                                   int32_t height, const WinInstanceData* instData, uint32_t kindStyle,
                                   WindowSystemCallback system, WindowInputCallback input, WindowDrawCallback imageDraw,
                                   WindowDrawCallback plainDraw);
    // The instance data's text label, widened, as WMSG_SET_TEXT (or, for an entry, WMSG_ENTRY_SET_TEXT).
    void sendLabelText(GameWindow* window, const WinInstanceData* instData, bool entry);
    // A text entry's top-level, hidden candidate list for the input method.
    GameWindow* createCandidateList(int32_t entryHeight);
    // The language's default window font when it names one, else "Times New Roman" 14.
    GameFont* defaultWindowFont() const;

    void freeDestroyQueue();
    // Clears every reference the manager keeps to the window.
    void forgetWindow(GameWindow* window);
    bool isModal(const GameWindow* window) const;
    // Offers the input to the window and then each ancestor; the first that used it, or none.
    GameWindow* offerInput(GameWindow* target, uint32_t message, WindowMsgData position);
    void dragTo(GameWindow* window, ICoord2D movement);
    void showTooltip(GameWindow* window, WindowMsgData position);
    // The window under the pointer, told of its leaving and its coming.
    void noteMouseOver(GameWindow* target, WindowMsgData position);
    void drawWindow(GameWindow* window);
    GameWindow* deepestUnder(GameWindow* from, int32_t x, int32_t y, bool ignoreEnabled) const;

    GameWindow* m_windowList = nullptr; // the topmost
    GameWindow* m_windowTail = nullptr;
    GameWindow* m_destroyList = nullptr;
    GameWindow* m_mouseOver = nullptr;
    GameWindow* m_mouseCapture = nullptr;
    GameWindow* m_keyboardFocus = nullptr;
    GameWindow* m_savedFocus = nullptr;
    ModalWindow* m_modalHead = nullptr;
    GameWindow* m_dragWindow = nullptr;
    GameWindow* m_popupOwner = nullptr;
    std::vector<GameWindow*> m_tabList;
    // Serial numbers of the live windows (not queued); only for WindowRef look-ups, never iterated.
    std::unordered_map<uint32_t, GameWindow*> m_liveWindows;
    uint32_t m_nextSerial = 1;
    LayoutPartLooks m_layoutPartLooks;
    DefinitionLoader* m_definitions = nullptr;
    std::unique_ptr<GameWindowTransitionsHandler> m_transitions;
    bool m_transitionsRead = false;
};

// The two pass-to-parent system callbacks of the function lexicon.
WindowMsgHandledType PassMessagesToParentSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                                WindowMsgData data2);
WindowMsgHandledType PassSelectedButtonsToParentSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                                       WindowMsgData data2);
