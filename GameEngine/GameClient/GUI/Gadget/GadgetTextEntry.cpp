/*
 * Turns key, character and focus messages into edits of a record that holds the text, an optional
 * masked copy and a count of UTF-16 units. Typing goes through typeUnit, Backspace through
 * eraseLastCharacter and whole texts through setEntryText, and each keeps count and masked copy in
 * step with the text. The input callback notifies the owner of a change only when the edit reports
 * one. The system callback follows the focus, attaching and detaching the input-method manager
 * with it, and gives the strings back on destruction. textEntryContents and textEntryPut reach the
 * record by message, not directly.
 */
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/IMEManagerInterface.h"
#include "GameEngine/GameClient/KeyDefs.h"

namespace {

// Enter is recognised as this character in WMSG_IME_CHAR, not as a key in WMSG_KEY.
constexpr char16_t EntryCarriageReturn = 13;
constexpr char16_t EntryMaskCharacter = u'*';
// Caps Lock and F1 to F10.
constexpr WindowMsgData FirstPassedFunctionKey = 58;
constexpr WindowMsgData LastPassedFunctionKey = 68;

// UTF-16 writes a character above U+FFFF as a high unit followed by a low one, for example U+1F600
// as D83D DE00.
bool isHighSurrogateUnit(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogateUnit(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// A composition in another window does not count, and without a manager the answer is false.
bool imeComposingIn(const GameWindow* window)
{
    return TheIMEManager != nullptr && TheIMEManager->isAttachedWindow(window) && TheIMEManager->isComposing();
}

// The masked copy gets one mask character per unit, so a surrogate pair shows as two. That keeps
// both strings equally long and lets removeLastEntryUnit take one unit from each. The caller has
// checked that there is room.
void appendEntryUnit(TextEntryData& data, char16_t unit)
{
    if (data.text != nullptr)
        data.text->appendChar(unit);
    if (data.maskedText != nullptr)
        data.maskedText->appendChar(EntryMaskCharacter);
    ++data.charPos;
}

// Callers must make sure that charPos is above 0, since the count is lowered without a check.
void removeLastEntryUnit(TextEntryData& data)
{
    if (data.text != nullptr)
        data.text->removeLastChar();
    if (data.maskedText != nullptr)
        data.maskedText->removeLastChar();
    --data.charPos;
}

// The filters add up: a unit must pass each one that is switched on. The manager is used without a
// null check here, which relies on GadgetTextEntryInput having returned early when there is none.
bool passesFilters(const TextEntryData& data, char16_t unit)
{
    const GameWindowManager* manager = TheWindowManager;
    if (data.numericalOnly && !manager->isDigit(unit))
        return false;
    if (data.alphaNumericalOnly && !manager->isAlphaNumeric(unit))
        return false;
    if (data.asciiOnly && !manager->isAscii(unit))
        return false;
    return true;
}

// One typed UTF-16 unit: true when the text changed.
bool typeUnit(TextEntryData& data, char16_t unit)
{
    // The waiting half is taken out and cleared before anything else, so it lasts only until the
    // next unit. If that unit is refused or is not a second half, the waiting one is dropped with
    // it.
    const char16_t pendingHigh = data.pendingHighSurrogate;
    data.pendingHighSurrogate = 0;
    if (!passesFilters(data, unit))
        return false;
    if (isHighSurrogateUnit(unit)) {
        // Room for both halves is checked now. With maxTextLen 10 the limit is 9 units: at charPos
        // 7 the pair fits, at 8 it is dropped although a single unit would still fit. The text has
        // not changed yet, hence the false below.
        if (data.charPos + 2 <= data.maxTextLen - 1)
            data.pendingHighSurrogate = unit;
        return false;
    }
    if (isLowSurrogateUnit(unit)) {
        if (pendingHigh == 0)
            return false;
        // No second check for room is needed: the other edits clear the waiting half, so charPos
        // is still what it was when the half was stored.
        appendEntryUnit(data, pendingHigh);
        appendEntryUnit(data, unit);
        return true;
    }
    // With maxTextLen 10, a unit typed at charPos 8 is taken and brings the count to 9; the next
    // one is refused.
    if (data.charPos >= data.maxTextLen - 1)
        return false;
    appendEntryUnit(data, unit);
    return true;
}

// Backspace: the last character, both halves of a pair.
bool eraseLastCharacter(TextEntryData& data)
{
    data.pendingHighSurrogate = 0;
    // While a composition has a length, Backspace leaves the committed text alone.
    if (data.compositionLength != 0 || data.charPos <= 0)
        return false;
    const UnicodeString text = data.text != nullptr ? data.text->getText() : UnicodeString();
    const int32_t length = text.getLength();
    // Worked out before the first removal, because it looks at the last two units of the unchanged
    // text. The test of charPos keeps the second removal from taking the count below 0.
    const bool pair = length >= 2 && isLowSurrogateUnit(text.getCharAt(length - 1)) &&
                      isHighSurrogateUnit(text.getCharAt(length - 2)) && data.charPos >= 2;
    removeLastEntryUnit(data);
    if (pair)
        removeLastEntryUnit(data);
    return true;
}

void setEntryText(TextEntryData& data, const UnicodeString& text)
{
    if (data.text != nullptr)
        data.text->setText(text);
    // The length is not compared with maxTextLen. After a longer text, typing is refused until
    // Backspace has brought the count below the limit.
    data.charPos = text.getLength();
    data.pendingHighSurrogate = 0;
    if (data.composition != nullptr)
        data.composition->setText(UnicodeString());
    // Has to be reset together with the composition string, or eraseLastCharacter would go on
    // refusing Backspace.
    data.compositionLength = 0;
    if (data.maskedText != nullptr) {
        UnicodeString masked;
        for (int32_t i = 0; i < data.charPos; ++i)
            masked.concat(EntryMaskCharacter);
        data.maskedText->setText(masked);
    }
}

// Tab and the arrows move the focus from the entry, or from its combo box when it is one's edit box.
GameWindow* entryFocusAnchor(GameWindow* window)
{
    GameWindow* parent = window->getParent();
    return parent != nullptr && (parent->getStyle() & GWS_COMBO_BOX) != 0 ? parent : window;
}

WindowMsgHandledType textEntryKeyInput(GameWindow* window, TextEntryData* data, WindowMsgData key, WindowMsgData state)
{
    // Tested before the focus keys, so Tab or an arrow with Ctrl or Alt held is passed on instead
    // of moving the focus.
    if ((state & (KEY_BIT_LCTRL | KEY_BIT_RCTRL | KEY_BIT_LALT | KEY_BIT_RALT)) != 0)
        return MSG_IGNORED;
    if (key >= FirstPassedFunctionKey && key <= LastPassedFunctionKey)
        return MSG_IGNORED;
    // Must come before the switch, whose default case would swallow Tab and the arrows.
    if (moveTabFocusForKey(entryFocusAnchor(window), key, state))
        return MSG_HANDLED;
    switch (key) {
    case KEY_ESC:
    case KEY_F11:
    case KEY_F12:
    case KEY_HOME:
    case KEY_PGUP:
    case KEY_END:
    case KEY_PGDN:
    case KEY_DEL: return MSG_IGNORED;
    case KEY_BACKSPACE:
        // The key's release is claimed as well, but only a press erases, and the owner hears
        // nothing when there was nothing to erase.
        if (isKeyPress(state) && data != nullptr && eraseLastCharacter(*data))
            notifyGadgetOwner(window, WMSG_ENTRY_CHANGED, 0);
        return MSG_HANDLED;
    default:
        // Characters arrive as WMSG_IME_CHAR.
        return MSG_HANDLED;
    }
}

} // namespace

WindowMsgHandledType GadgetTextEntryInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                          WindowMsgData data2)
{
    if (window == nullptr || TheWindowManager == nullptr)
        return MSG_IGNORED;
    if (imeComposingIn(window))
        return MSG_HANDLED;
    TextEntryData* data = gadgetRecord<TextEntryData>(window);
    switch (message) {
    case WMSG_LEFT_DOWN:
        window->setState(window->getState() | WIN_STATE_HILITED);
        TheWindowManager->setFocus(window);
        return MSG_HANDLED;
    case WMSG_LEFT_DRAG:
        if ((window->getStyle() & GWS_MOUSE_TRACK) != 0)
            notifyGadgetOwner(window, WMSG_BUTTON_DRAG, 0);
        return MSG_HANDLED;
    case WMSG_MOUSE_ENTERING:
    case WMSG_MOUSE_LEAVING: trackGadgetMouse(window, message, 0); return MSG_HANDLED;
    case WMSG_KEY: return textEntryKeyInput(window, data, data1, data2);
    case WMSG_IME_CHAR: {
        const auto unit = static_cast<char16_t>(data1);
        // Enter leaves the text as it is but drops a waiting first half, so that half cannot join
        // a unit typed later. A zero unit is claimed without any effect.
        if (unit == EntryCarriageReturn) {
            if (data != nullptr)
                data->pendingHighSurrogate = 0;
            notifyGadgetOwner(window, WMSG_ENTRY_DONE, 0);
        } else if (unit != 0 && data != nullptr && typeUnit(*data, unit)) {
            notifyGadgetOwner(window, WMSG_ENTRY_CHANGED, 0);
        }
        return MSG_HANDLED;
    }
    default: return MSG_IGNORED;
    }
}

WindowMsgHandledType GadgetTextEntrySystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                           WindowMsgData data2)
{
    if (window == nullptr)
        return MSG_IGNORED;
    TextEntryData* data = gadgetRecord<TextEntryData>(window);
    switch (message) {
    case WMSG_CREATE: return MSG_HANDLED;
    case WMSG_DESTROY:
        if (data != nullptr) {
            // Strings and candidate list are released while the record still exists, since it
            // holds the only pointers and the reference used to reach them.
            giveBackDisplayString(data->text);
            giveBackDisplayString(data->maskedText);
            giveBackDisplayString(data->composition);
            if (TheWindowManager != nullptr)
                if (GameWindow* list = TheWindowManager->resolve(data->candidateList))
                    TheWindowManager->winDestroy(list);
            freeGadgetRecord<TextEntryData>(window);
        }
        return MSG_HANDLED;
    case WMSG_INPUT_FOCUS: {
        // The same two bits are set on gain and cleared on loss, so other state bits survive.
        constexpr uint32_t focusBits = WIN_STATE_HILITED | WIN_STATE_SELECTED;
        if (data1 != 0) {
            if (TheIMEManager != nullptr)
                TheIMEManager->attachWindow(window);
            window->setState(window->getState() | focusBits);
        } else {
            window->setState(window->getState() & ~focusBits);
            if (data != nullptr) {
                if (TheWindowManager != nullptr)
                    if (GameWindow* list = TheWindowManager->resolve(data->candidateList))
                        list->hide(true);
                // An unfinished composition is thrown away with the focus; its length goes to 0
                // too, so that Backspace works when the focus returns.
                if (data->composition != nullptr)
                    data->composition->setText(UnicodeString());
                data->compositionLength = 0;
            }
            // Another window may have attached itself to the manager already, and detaching
            // without this test would cut that one off.
            if (TheIMEManager != nullptr && TheIMEManager->isAttachedWindow(window))
                TheIMEManager->detachWindow();
        }
        // Sent after the state has been updated, so an owner that looks at the entry sees the new
        // one. The step through uint32_t keeps a negative id from being sign-extended if the
        // message data is wider than 32 bits.
        if (TheWindowManager != nullptr)
            TheWindowManager->sendSystemMessage(gadgetOwner(window), WMSG_FOCUS_CHANGED, data1,
                                                static_cast<WindowMsgData>(static_cast<uint32_t>(window->getId())));
        if (bool* accepted = parameterPointer<bool>(data2))
            *accepted = true;
        return MSG_HANDLED;
    }
    case WMSG_ENTRY_GET_TEXT:
        // The output is overwritten with an empty string when there is no record or text, so the
        // caller never keeps an old value.
        if (UnicodeString* out = parameterPointer<UnicodeString>(data2))
            *out = data != nullptr && data->text != nullptr ? data->text->getText() : UnicodeString();
        return MSG_HANDLED;
    case WMSG_ENTRY_SET_TEXT:
        if (const UnicodeString* text = parameterPointer<const UnicodeString>(data1))
            if (data != nullptr)
                setEntryText(*data, *text);
        return MSG_HANDLED;
    default: return MSG_IGNORED;
    }
}

void textEntrySetFont(GameWindow* window, GameFont* font)
{
    if (window == nullptr)
        return;
    const WinInstanceData* instance = window->getInstanceData();
    if (DisplayString* text = instance->getTextDisplayString())
        text->setFont(font);
    if (DisplayString* tooltip = instance->getTooltipDisplayString())
        tooltip->setFont(font);
    if (const TextEntryData* data = gadgetRecord<TextEntryData>(window)) {
        if (data->text != nullptr)
            data->text->setFont(font);
        if (data->maskedText != nullptr)
            data->maskedText->setFont(font);
    }
}

UnicodeString textEntryContents(GameWindow* window)
{
    UnicodeString text;
    if (window == nullptr || TheWindowManager == nullptr || (window->getStyle() & GWS_ENTRY_FIELD) == 0)
        return text;
    // The message carries the address of a local string, which works because the call fills it
    // before it returns.
    TheWindowManager->sendSystemMessage(window, WMSG_ENTRY_GET_TEXT, 0, pointerParameter(&text));
    return text;
}

void textEntryPut(GameWindow* window, const UnicodeString& text)
{
    // The style is not checked here, unlike in textEntryContents, so a window of another kind
    // receives the message and its own callback decides.
    if (window != nullptr && TheWindowManager != nullptr)
        TheWindowManager->sendSystemMessage(window, WMSG_ENTRY_SET_TEXT, pointerParameter(&text), 0);
}
