/*
 * Implements the tree node of the 2D interface: geometry, status bits, looks, text and callbacks
 * of one rectangle, plus the default callbacks and colour helpers that go with it. Positions are
 * stored relative to the parent, so hit tests first add up the parent chain to get screen
 * coordinates. Anything that touches the window lists, focus or message delivery goes through
 * TheWindowManager, while text and looks live in the embedded instance data. Most setters store
 * their value first and then notify the manager or the gadget, so the receiver already sees the
 * new state. The manager may be absent: callbacks then fall back to the defaults defined here, and
 * relinking operations answer -3.
 */
#include "GameEngine/GameClient/GUI/GameWindow.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/Manager/AudioManager.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameClient/Input/SelectionTranslator.h"
#include "GameEngine/GameClient/View.h"

#include <algorithm>
#include <utility>

// The position in the list is the bit number, so entries must stay in step with WindowStatus:
// "HIDDEN" is entry 4 and 1 << 4 is 0x10, WIN_STATUS_HIDDEN. Inserting a name in the middle would
// shift the meaning of every later one.
const char* const WindowStatusNames[] = {"ACTIVE",        "TOGGLE",
                                         "DRAGABLE",      "ENABLED",
                                         "HIDDEN",        "ABOVE",
                                         "BELOW",         "IMAGE",
                                         "TABSTOP",       "NOINPUT",
                                         "NOFOCUS",       "DESTROYED",
                                         "BORDER",        "SMOOTH_TEXT",
                                         "ONE_LINE",      "NO_FLUSH",
                                         "SEE_THRU",      "RIGHT_CLICK",
                                         "WRAP_CENTERED", "CHECK_LIKE",
                                         "HOTKEY_TEXT",   "USE_OVERLAY_STATES",
                                         "NOT_READY",     "FLASHING",
                                         "ALWAYS_COLOR",  "ON_MOUSE_DOWN",
                                         nullptr};

// Same rule against GameWindowStyle: "COMBOBOX" is entry 15, 0x8000. "TABSTOP" is in both lists
// with different bits, entry 8 (0x100) as a status and entry 12 (0x1000) as a style, so a name
// must be looked up in the right list.
const char* const WindowStyleNames[] = {"PUSHBUTTON",    "RADIOBUTTON", "CHECKBOX",   "VERTSLIDER",  "HORZSLIDER",
                                        "SCROLLLISTBOX", "ENTRYFIELD",  "STATICTEXT", "PROGRESSBAR", "USER",
                                        "MOUSETRACK",    "ANIMATED",    "TABSTOP",    "TABCONTROL",  "TABPANE",
                                        "COMBOBOX",      nullptr};

// ---- default callbacks ----

WindowMsgHandledType GameWinDefaultSystem(GameWindow*, uint32_t, WindowMsgData, WindowMsgData)
{
    return MSG_IGNORED;
}

WindowMsgHandledType GameWinDefaultInput(GameWindow*, uint32_t, WindowMsgData, WindowMsgData)
{
    return MSG_IGNORED;
}

void GameWinDefaultDraw(GameWindow*, WinInstanceData*) {}

void GameWinDefaultTooltip(GameWindow*, WinInstanceData*, uint32_t) {}

WindowMsgHandledType GameWinBlockInput(GameWindow*, uint32_t message, WindowMsgData, WindowMsgData)
{
    // These two are let through before anything else, so that the parent is still offered keys and
    // pointer positions while clicks stop here.
    if (message == WMSG_KEY || message == WMSG_MOUSE_POSITION)
        return MSG_IGNORED;
    // The release is answered as handled below, so the parents are not offered it; the selection
    // state therefore has to be reset here or it would stay on after the button is up.
    if (message == WMSG_LEFT_UP) {
        // A drag selection that began in the world ends here.
        if (SelectionTranslator* selection = SelectionTranslator::current()) {
            selection->setLeftButtonHeld(false);
            selection->setDragSelecting(false);
        }
        if (TheTacticalView != nullptr)
            TheTacticalView->setMouseLock(false);
        if (TheInGameUI != nullptr) {
            TheInGameUI->setSelecting(false);
            TheInGameUI->endAreaSelectHint();
        }
    }
    return MSG_HANDLED;
}

// ---- colours ----

void splitColor(Color colour, uint8_t* red, uint8_t* green, uint8_t* blue, uint8_t* alpha)
{
    // Each out-pointer is optional. The cast keeps the low 8 bits after the shift: 0x80FF4020
    // gives alpha 0x80, red 0xFF, green 0x40, blue 0x20.
    if (alpha != nullptr)
        *alpha = static_cast<uint8_t>(colour >> 24);
    if (red != nullptr)
        *red = static_cast<uint8_t>(colour >> 16);
    if (green != nullptr)
        *green = static_cast<uint8_t>(colour >> 8);
    if (blue != nullptr)
        *blue = static_cast<uint8_t>(colour);
}

void colorToFloats(Color colour, float* red, float* green, float* blue, float* alpha)
{
    // Locals take all four channels, so the caller may still pass null for those it does not want.
    // A channel of 255 becomes 1.0 and 51 becomes 0.2.
    uint8_t r = 0, g = 0, b = 0, a = 0;
    splitColor(colour, &r, &g, &b, &a);
    if (red != nullptr)
        *red = r / 255.0f;
    if (green != nullptr)
        *green = g / 255.0f;
    if (blue != nullptr)
        *blue = b / 255.0f;
    if (alpha != nullptr)
        *alpha = a / 255.0f;
}

Color darkenColor(Color colour, int32_t percent)
{
    // Outside 1 to 89 the colour comes back untouched, so 90 or 100 does not give black but no
    // darkening at all.
    if (percent <= 0 || percent >= 90)
        return colour;
    uint8_t r = 0, g = 0, b = 0, a = 0;
    splitColor(colour, &r, &g, &b, &a);
    // The product is computed as int, so it cannot overflow a byte, and with percent below 90 the
    // result stays between 0 and 255. At 25 percent, 200 becomes 200 - 5000 / 100 = 150; a channel
    // of 3 stays 3, because 75 / 100 rounds down to 0.
    auto darken = [percent](uint8_t channel) { return static_cast<uint32_t>(channel - channel * percent / 100); };
    return (static_cast<uint32_t>(a) << 24) | (darken(r) << 16) | (darken(g) << 8) | darken(b);
}

// ---- instance data ----

namespace {

// The string, made on first use; none without a display-string manager.
DisplayString* madeOnDemand(DisplayString*& string)
{
    // The parameter is a reference to the owner's pointer, so the new string is stored in the
    // field and the next call reuses it. Callers must check the result, which is null when there
    // is neither a string nor a manager.
    if (string == nullptr && TheDisplayStringManager != nullptr)
        string = TheDisplayStringManager->newDisplayString();
    return string;
}

bool validLook(int32_t index)
{
    // Valid indices are 0 to 8; -1 and 9 are both refused, which keeps the look setters inside
    // their arrays.
    return index >= 0 && index < WinInstanceData::MAX_DRAW_DATA;
}

} // namespace

WinInstanceData::WinInstanceData() = default;

void WinInstanceData::init()
{
    for (int32_t i = 0; i < MAX_DRAW_DATA; ++i) {
        m_enabledDrawData[i] = WinDrawData{};
        m_disabledDrawData[i] = WinDrawData{};
        m_hiliteDrawData[i] = WinDrawData{};
    }
    m_enabledText = TextDrawData{};
    m_disabledText = TextDrawData{};
    m_hiliteText = TextDrawData{};
    m_id = 0;
    m_state = 0;
    m_style = 0;
    m_status = 0;
    m_owner = nullptr;
    m_textLabelString.clear();
    m_tooltipString.clear();
    m_decoratedNameString.clear();
    m_tooltipDelay = -1;
    m_imageOffset = ICoord2D{0, 0};
    m_font = nullptr;
    // Display strings come from the manager's pool of strings and are handed back rather than
    // deleted or merely forgotten.
    giveBackDisplayString(m_text);
    giveBackDisplayString(m_tooltip);
    m_videoBuffer = nullptr;
}

void WinInstanceData::setText(const UnicodeString& text)
{
    // Without a display-string manager and an existing string the text is dropped silently. Empty
    // text is stored like any other, and it too creates the string on first use.
    if (DisplayString* string = madeOnDemand(m_text))
        string->setText(text);
}

void WinInstanceData::setTooltipText(const UnicodeString& text)
{
    if (DisplayString* string = madeOnDemand(m_tooltip))
        string->setText(text);
}

UnicodeString WinInstanceData::getText() const
{
    // Reading does not create a string: a window that was never given text answers an empty one,
    // and getTextLength answers 0.
    return m_text != nullptr ? m_text->getText() : UnicodeString();
}

UnicodeString WinInstanceData::getTooltipText() const
{
    return m_tooltip != nullptr ? m_tooltip->getText() : UnicodeString();
}

int32_t WinInstanceData::getTextLength() const
{
    return m_text != nullptr ? m_text->getTextLength() : 0;
}

// ---- window ----

GameWindow::GameWindow()
{
    // A new window has callable input, system and draw callbacks from the start; the tooltip
    // callback stays null, which means no tooltip.
    if (TheWindowManager != nullptr) {
        m_input = TheWindowManager->getDefaultInput();
        m_system = TheWindowManager->getDefaultSystem();
        m_draw = TheWindowManager->getDefaultDraw();
    } else {
        m_input = GameWinDefaultInput;
        m_system = GameWinDefaultSystem;
        m_draw = GameWinDefaultDraw;
    }
}

GameWindow::~GameWindow()
{
    // The instance data's own destructor is defaulted and releases neither display string, so the
    // window has to return both here.
    giveBackDisplayString(m_instData.m_text);
    giveBackDisplayString(m_instData.m_tooltip);
}

void GameWindow::normalizeRegion()
{
    // The far corner is derived from the size, then each axis is put in order. With lo.x 100 and
    // width -30, hi.x is first 70, and the swap leaves 70 to 100; m_size keeps the -30.
    m_region.hi.x = m_region.lo.x + m_size.x;
    m_region.hi.y = m_region.lo.y + m_size.y;
    if (m_region.lo.x > m_region.hi.x)
        std::swap(m_region.lo.x, m_region.hi.x);
    if (m_region.lo.y > m_region.hi.y)
        std::swap(m_region.lo.y, m_region.hi.y);
}

int32_t GameWindow::setPosition(int32_t x, int32_t y)
{
    m_region.lo.x = x;
    m_region.lo.y = y;
    normalizeRegion();
    return 0;
}

int32_t GameWindow::getPosition(int32_t* x, int32_t* y) const
{
    if (x == nullptr || y == nullptr)
        return -3;
    *x = m_region.lo.x;
    *y = m_region.lo.y;
    return 0;
}

int32_t GameWindow::getScreenPosition(int32_t* x, int32_t* y) const
{
    if (x == nullptr || y == nullptr)
        return -3;
    // Each window's corner is relative to its parent, so the sum up to the root is the screen
    // position: a button at (10, 5) in a panel at (100, 200) is at (110, 205). The window's own
    // corner is included.
    int32_t sumX = 0;
    int32_t sumY = 0;
    for (const GameWindow* window = this; window != nullptr; window = window->m_parent) {
        sumX += window->m_region.lo.x;
        sumY += window->m_region.lo.y;
    }
    *x = sumX;
    *y = sumY;
    return 0;
}

int32_t GameWindow::setSize(int32_t width, int32_t height)
{
    // The near corner stays put and the far one moves. Size and region are both updated before the
    // message goes out, so a system callback that lays out children on WMSG_RESIZED reads the new
    // dimensions.
    m_size = ICoord2D{width, height};
    m_region.hi.x = m_region.lo.x + width;
    m_region.hi.y = m_region.lo.y + height;
    if (TheWindowManager != nullptr)
        TheWindowManager->sendSystemMessage(this, WMSG_RESIZED, static_cast<WindowMsgData>(width),
                                            static_cast<WindowMsgData>(height));
    return 0;
}

int32_t GameWindow::getSize(int32_t* width, int32_t* height) const
{
    if (width == nullptr || height == nullptr)
        return -3;
    *width = m_size.x;
    *height = m_size.y;
    return 0;
}

uint32_t GameWindow::setStatus(uint32_t bits)
{
    // This is the window's own status word, separate from m_status in the instance data; isHidden
    // and isEnabledBit read this one. The old value lets a caller see which bits were already set.
    const uint32_t old = m_status;
    m_status |= bits;
    return old;
}

int32_t GameWindow::clearStatus(uint32_t bits)
{
    m_status &= ~bits;
    return 0;
}

int32_t GameWindow::enable(bool on)
{
    if (on)
        m_status |= WIN_STATUS_ENABLED;
    else
        m_status &= ~WIN_STATUS_ENABLED;
    // The recursion covers the whole subtree and overwrites each descendant's bit, so a child
    // disabled on its own before the call is enabled again by enable(true) on an ancestor.
    for (GameWindow* child = m_child; child != nullptr; child = child->m_next)
        child->enable(on);
    return 0;
}

int32_t GameWindow::hide(bool on)
{
    // The bit changes before the manager is told, so the manager sees the window in its new state.
    // Children keep their own bit; findEnabledChildAtPoint leaves them out because it does not
    // descend into a hidden child.
    if (on) {
        m_status |= WIN_STATUS_HIDDEN;
        if (TheWindowManager != nullptr)
            TheWindowManager->windowHiding(this);
    } else {
        m_status &= ~WIN_STATUS_HIDDEN;
        if (TheWindowManager != nullptr)
            TheWindowManager->windowShowing(this);
    }
    return 0;
}

int32_t GameWindow::bringToTop()
{
    if (TheWindowManager == nullptr)
        return -3;
    if (m_parent != nullptr) {
        // The parent is remembered before unlinking, so that adding the window back does not
        // depend on what m_parent holds after the unlink. Removing and re-adding is what changes
        // its place among its siblings.
        GameWindow* parent = m_parent;
        TheWindowManager->unlinkWindow(this);
        TheWindowManager->addChild(this, parent);
        return 0;
    }
    // A window without a parent must already be in the manager's list; otherwise it is refused
    // before any link is touched.
    if (!TheWindowManager->isInWindowList(this))
        return -3;
    TheWindowManager->unlinkWindow(this);
    // A raised top-level window goes below the modal ones, so it cannot cover an open modal
    // window.
    TheWindowManager->linkBelowModals(this);
    return 0;
}

int32_t GameWindow::setParent(GameWindow* parent)
{
    if (TheWindowManager == nullptr)
        return -3;
    // The window leaves its present list before it enters another, since it has just one pair of
    // sibling links. A null parent makes it a top-level window.
    TheWindowManager->unlinkWindow(this);
    if (parent != nullptr)
        TheWindowManager->addChild(this, parent);
    else
        TheWindowManager->linkBelowModals(this);
    return 0;
}

bool GameWindow::isAncestorOf(const GameWindow* child) const
{
    if (child == nullptr)
        return false;
    // The walk starts at the child's parent, so a window is not its own ancestor.
    for (const GameWindow* up = child->m_parent; up != nullptr; up = up->m_parent)
        if (up == this)
            return true;
    return false;
}

bool GameWindow::pointInWindow(int32_t x, int32_t y) const
{
    int32_t left = 0;
    int32_t top = 0;
    getScreenPosition(&left, &top);
    // Both edges count: a window at x 10 with width 5 accepts 10 to 15. Two windows that touch
    // therefore share the edge, and in a search the one earlier in the child list wins.
    return x >= left && x <= left + m_size.x && y >= top && y <= top + m_size.y;
}

GameWindow* GameWindow::findEnabledChildAtPoint(int32_t x, int32_t y, bool ignoreEnableCheck, bool playDisabledSound)
{
    // Down from the topmost child: an enabled child under the point (any, with the flag) becomes the
    // new start; a disabled one is passed over, with the refusal sound when asked.
    GameWindow* start = this;
    // The search does not back up: once a child is entered, its later siblings are out, and if
    // nothing inside it qualifies, that child is the answer. This window itself is not tested
    // against the point. A child reaching outside its parent is found only where the parent is hit
    // as well.
    for (GameWindow* child = start->m_child; child != nullptr;) {
        if (!child->isHidden() && child->pointInWindow(x, y)) {
            if (ignoreEnableCheck || child->isEnabledBit()) {
                start = child;
                child = start->m_child;
                continue;
            }
            // The walk goes on to the next sibling after a disabled hit, so a window beneath can
            // still be found, and several disabled children under the point each ask for the
            // sound. Their own children are not searched.
            if (playDisabledSound && TheAudio != nullptr)
                TheAudio->addAudioEvent(AudioEventRTS(AsciiString("GUIClickDisabled")));
        }
        child = child->m_next;
    }
    return start;
}

GameWindow* GameWindow::findChildAtPoint(int32_t x, int32_t y)
{
    return findEnabledChildAtPoint(x, y, true, false);
}

int32_t GameWindow::setText(const UnicodeString& text)
{
    m_instData.setText(text);
    return 0;
}

int32_t GameWindow::setTooltipText(const UnicodeString& text)
{
    m_instData.setTooltipText(text);
    return 0;
}

void GameWindow::setFont(GameFont* font)
{
    // Stored before the gadget is called, and kept for windows of every style. The style bits are
    // tested in a fixed order and the first match returns, so a window with several of them is
    // treated as one kind of gadget; the display strings at the end are set directly just for the
    // remaining windows.
    m_instData.m_font = font;
    // A gadget takes the font itself (its text parts).
    const uint32_t style = m_instData.m_style;
    if ((style & GWS_COMBO_BOX) != 0) {
        comboBoxSetFont(this, font);
        return;
    }
    if ((style & GWS_SCROLL_LISTBOX) != 0) {
        listBoxSetFont(this, font);
        return;
    }
    if ((style & GWS_ENTRY_FIELD) != 0) {
        textEntrySetFont(this, font);
        return;
    }
    if ((style & GWS_STATIC_TEXT) != 0) {
        staticTextSetFont(this, font);
        return;
    }
    // Strings that do not exist yet are skipped here, not created.
    if (m_instData.m_text != nullptr)
        m_instData.m_text->setFont(font);
    if (m_instData.m_tooltip != nullptr)
        m_instData.m_tooltip->setFont(font);
}

int32_t GameWindow::setInstanceData(const WinInstanceData* data)
{
    if (data == nullptr)
        return -2;
    // The copy below overwrites every field, including the two display-string pointers. Without
    // saving them the window would lose its own strings and share those of the source, and both
    // would later hand back the same ones.
    DisplayString* const text = m_instData.m_text;
    DisplayString* const tooltip = m_instData.m_tooltip;
    // Id, owner, style, font and state are replaced too, so values set earlier through setId,
    // setOwner or setFont are lost. The copied m_status stays in the instance data and does not
    // change the window's own status word.
    m_instData = *data;
    m_instData.m_text = text;
    m_instData.m_tooltip = tooltip;
    m_instData.m_videoBuffer = nullptr;
    // Text is copied by value into the window's own string. When the source has none, the window
    // keeps the text it had before the call; it is not cleared.
    if (data->m_text != nullptr && !data->m_text->getText().isEmpty())
        setText(data->m_text->getText());
    if (data->m_tooltip != nullptr && !data->m_tooltip->getText().isEmpty())
        setTooltipText(data->m_tooltip->getText());
    return 0;
}

// Generates one setter per look array and field, all with the same range check: a bad index
// answers -3 and changes nothing. The setters write the instance data and do not pass the value on
// to a gadget's parts.
#define ORVANE_LOOK_SETTER(Name, array, field, Type)    \
    int32_t GameWindow::Name(int32_t index, Type value) \
    {                                                   \
        if (!validLook(index))                          \
            return -3;                                  \
        m_instData.array[index].field = value;          \
        return 0;                                       \
    }
ORVANE_LOOK_SETTER(setEnabledImage, m_enabledDrawData, image, const Image*)
ORVANE_LOOK_SETTER(setEnabledColor, m_enabledDrawData, color, Color)
ORVANE_LOOK_SETTER(setEnabledBorderColor, m_enabledDrawData, borderColor, Color)
ORVANE_LOOK_SETTER(setDisabledImage, m_disabledDrawData, image, const Image*)
ORVANE_LOOK_SETTER(setDisabledColor, m_disabledDrawData, color, Color)
ORVANE_LOOK_SETTER(setDisabledBorderColor, m_disabledDrawData, borderColor, Color)
ORVANE_LOOK_SETTER(setHiliteImage, m_hiliteDrawData, image, const Image*)
ORVANE_LOOK_SETTER(setHiliteColor, m_hiliteDrawData, color, Color)
ORVANE_LOOK_SETTER(setHiliteBorderColor, m_hiliteDrawData, borderColor, Color)
#undef ORVANE_LOOK_SETTER

// The combo box's list and edit box take the same pairs when the combo box exists.
void GameWindow::setEnabledTextColors(Color colour, Color borderColour)
{
    // The window's own pair is kept even for a combo box, since the getters read it from here.
    // Forwarding depends on the style bit, so a window that gets its combo box style later has its
    // colours stored but not passed on by this call.
    m_instData.m_enabledText = TextDrawData{colour, borderColour};
    if ((m_instData.m_style & GWS_COMBO_BOX) != 0)
        comboBoxPassEnabledTextColors(this, colour, borderColour);
}

void GameWindow::setDisabledTextColors(Color colour, Color borderColour)
{
    m_instData.m_disabledText = TextDrawData{colour, borderColour};
    if ((m_instData.m_style & GWS_COMBO_BOX) != 0)
        comboBoxPassDisabledTextColors(this, colour, borderColour);
}

void GameWindow::setHiliteTextColors(Color colour, Color borderColour)
{
    m_instData.m_hiliteText = TextDrawData{colour, borderColour};
    if ((m_instData.m_style & GWS_COMBO_BOX) != 0)
        comboBoxPassHiliteTextColors(this, colour, borderColour);
}

void GameWindow::setIMECompositeTextColors(Color colour, Color borderColour)
{
    m_instData.m_imeCompositeText = TextDrawData{colour, borderColour};
    if ((m_instData.m_style & GWS_COMBO_BOX) != 0)
        comboBoxPassImeTextColors(this, colour, borderColour);
}

int32_t GameWindow::setInputFunction(WindowInputCallback input)
{
    // Null means the default, taken from the manager at the time of the call, with the same
    // fallback as in the constructor; the stored pointer is thus not left null by a null argument.
    m_input = input != nullptr
                  ? input
                  : (TheWindowManager != nullptr ? TheWindowManager->getDefaultInput() : GameWinDefaultInput);
    return 0;
}

int32_t GameWindow::setSystemFunction(WindowSystemCallback system)
{
    m_system = system != nullptr
                   ? system
                   : (TheWindowManager != nullptr ? TheWindowManager->getDefaultSystem() : GameWinDefaultSystem);
    return 0;
}

int32_t GameWindow::setDrawFunction(WindowDrawCallback draw)
{
    m_draw = draw != nullptr ? draw
                             : (TheWindowManager != nullptr ? TheWindowManager->getDefaultDraw() : GameWinDefaultDraw);
    return 0;
}

int32_t GameWindow::setTooltipFunction(WindowTooltipCallback tooltip)
{
    // Unlike the other three callbacks, null is stored as it is, so whoever calls the tooltip
    // callback has to check it first.
    m_tooltip = tooltip;
    return 0;
}

int32_t GameWindow::setOwner(GameWindow* owner)
{
    // After this call the owner is not null. Before it, the field is null unless instance data
    // supplied an owner.
    m_instData.m_owner = owner != nullptr ? owner : this;
    return 0;
}

int32_t GameWindow::setId(int32_t id)
{
    m_instData.m_id = id;
    return 0;
}

int32_t GameWindow::setCursorPosition(int32_t x, int32_t y)
{
    m_cursorX = x;
    m_cursorY = y;
    return 0;
}

int32_t GameWindow::getCursorPosition(int32_t* x, int32_t* y) const
{
    if (x == nullptr || y == nullptr)
        return -3;
    *x = m_cursorX;
    *y = m_cursorY;
    return 0;
}

bool GameWindow::isAreaFree(const GameWindow* parent, const GameWindow* excluded, int32_t x, int32_t y, int32_t width,
                            int32_t height)
{
    // With no parent there are no siblings to collide with, so every rectangle is free.
    if (parent == nullptr)
        return true;
    int32_t ex = 0, ey = 0;
    // The comparison uses parent-relative positions, so the excluded window has to be a child of
    // the same parent for the containment test to mean anything.
    if (excluded != nullptr)
        excluded->getPosition(&ex, &ey);
    for (const GameWindow* child = parent->getFirstChild(); child != nullptr; child = child->getNext()) {
        if (child == excluded || child->isHidden())
            continue;
        int32_t cx = 0, cy = 0;
        child->getPosition(&cx, &cy);
        const int32_t cw = child->getWidth();
        const int32_t ch = child->getHeight();
        // A frame behind the excluded window does not count.
        if (excluded != nullptr && cx <= ex && cy <= ey && cx + cw >= ex + excluded->getWidth() &&
            cy + ch >= ey + excluded->getHeight())
            continue;
        // The strict comparisons let rectangles touch: a child from x 0 to 10 leaves a rectangle
        // starting at x 10 free, while one starting at 9 overlaps if the vertical spans also
        // cross. This differs from pointInWindow, where edges count.
        if (x < cx + cw && cx < x + width && y < cy + ch && cy < y + height)
            return false;
    }
    return true;
}
