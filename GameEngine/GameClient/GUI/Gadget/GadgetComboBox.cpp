/*
 * Runs a combo box made of an edit box, a drop-down button and a list box, held as window
 * references in its ComboBoxData record. Messages from these parts reach the system procedure,
 * which opens or closes the list, copies a chosen row into the edit box and notifies the owner.
 * Opening grows the combo box window to make room for the list, and closing shrinks it back to the
 * edit box's height. The calls at the end mostly wrap system messages, while the fitting and
 * creation code measures text to choose fonts, widths and free places.
 */
#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngine/GameClient/KeyDefs.h"

#include <algorithm>
#include <limits>

namespace {

// The list's rows are the font height + 2; the list 4 pixels more.
constexpr int32_t ComboRowPadding = 2;
constexpr int32_t ComboListPadding = 4;
// A list sized while its scroll bar is hidden is this much wider.
constexpr int32_t HiddenScrollBarWidening = 16;
constexpr int32_t DisabledTextDarkening = 25;
// Bounds both the entry count and the length the list may grow to.
constexpr int32_t MaxListLength = std::numeric_limits<int16_t>::max();

// The style is checked before the record is read, so a null window or another kind of gadget gives
// null instead of a record read as the wrong type. The functions below rely on this as their only
// check of the window.
ComboBoxData* comboData(const GameWindow* window)
{
    if (window == nullptr || (window->getStyle() & GWS_COMBO_BOX) == 0)
        return nullptr;
    return gadgetRecord<ComboBoxData>(window);
}

// A missing window or font counts as height 0, so a list height is then made of padding alone.
int32_t heightOfFont(const GameWindow* window)
{
    const GameFont* font = window != nullptr ? window->getFont() : nullptr;
    return font != nullptr ? font->height : 0;
}

// With a font height of 12, five rows take 5 * (12 + 2) + 4 = 74 pixels. The font is the list's
// own, not the combo box's.
int32_t listHeightFor(const GameWindow* list, int32_t rows)
{
    return rows * (heightOfFont(list) + ComboRowPadding) + ComboListPadding;
}

// Shows or hides the list's arrow buttons and slider.
void showScrollParts(GameWindow* list, bool show)
{
    const ListBoxData* data = gadgetRecord<ListBoxData>(list);
    if (data == nullptr)
        return;
    for (const WindowRef ref : {data->upButton, data->downButton, data->slider})
        if (GameWindow* part = gadgetPart(ref))
            part->hide(!show);
}

// Rows the open list shows; the scroll parts are shown only when there are more entries.
int32_t shownRows(const ComboBoxData& data, GameWindow* list)
{
    // Not a pure query: it also switches the scroll parts. With maxDisplay 5, three entries give 3
    // rows and no scroll parts, while eight give 5 rows with them.
    const bool fits = data.entryCount <= data.maxDisplay;
    showScrollParts(list, !fits);
    return fits ? data.entryCount : data.maxDisplay;
}

void openList(GameWindow* combo, ComboBoxData& data, GameWindow* list)
{
    // The list must be shown before the combo box grows. The WMSG_RESIZED handler lays the parts
    // out only while the list is hidden, and would otherwise stretch the edit box over the whole
    // enlarged height.
    list->hide(false);
    combo->bringToTop();
    const int32_t width = combo->getWidth();
    const int32_t height = combo->getHeight();
    const int32_t listHeight = listHeightFor(list, shownRows(data, list));
    combo->setSize(width, height + listHeight);
    // The list sits directly under the closed combo box, whose height was read before the
    // enlargement. A combo box 20 high with a 74 pixel list becomes 94 high, with the list at y
    // 20.
    list->setPosition(0, height);
    list->setSize(width, listHeight);
}

void closeList(GameWindow* combo, const ComboBoxData& data)
{
    GameWindow* list = gadgetPart(data.listBox);
    if (list == nullptr || list->isHidden())
        return;
    // Hidden before the resize, so that WMSG_RESIZED lays out the edit box, button and list again
    // for the closed size.
    list->hide(true);
    const GameWindow* edit = gadgetPart(data.editBox);
    // The edit box keeps the closed height while the list is open, so it serves as the record of
    // the height to return to.
    combo->setSize(combo->getWidth(), edit != nullptr ? edit->getHeight() : combo->getHeight());
}

void toggleList(GameWindow* combo, ComboBoxData& data)
{
    GameWindow* list = gadgetPart(data.listBox);
    if (list == nullptr)
        return;
    // The combo box becomes the popup owner whether the list is about to open or close; a later
    // WMSG_POPUP_CLOSED then closes the list.
    TheWindowManager->setPopupOwner(combo);
    if (list->isHidden())
        openList(combo, data, list);
    else
        closeList(combo, data);
}

int32_t addEntry(GameWindow* combo, ComboBoxData& data, const UnicodeString& text, Color colour)
{
    GameWindow* list = gadgetPart(data.listBox);
    ListBoxData* rows = gadgetRecord<ListBoxData>(list);
    if (rows == nullptr || data.entryCount >= MaxListLength)
        return -1;
    // Counted before the row is added, so the list is lengthened in time. With length 10, the
    // tenth entry brings the count to 10 and doubles the length to 20, capped at MaxListLength.
    ++data.entryCount;
    if (data.entryCount >= rows->listLength)
        listBoxSetLength(list, std::min(MaxListLength, rows->listLength * 2));
    const int32_t row = listBoxAddText(list, text, colour, -1, 0, true);
    if (row < 0) {
        // Takes the early count back so that entryCount matches the rows in the list; a length
        // already doubled stays.
        --data.entryCount;
        return -1;
    }
    // Taken separately from shownRows because the width depends on it too: without scroll parts
    // the list is made 16 pixels wider than the combo box.
    const bool fits = data.entryCount <= data.maxDisplay;
    const int32_t shown = shownRows(data, list);
    const GameWindow* edit = gadgetPart(data.editBox);
    list->setPosition(0, edit != nullptr ? edit->getHeight() : 0);
    list->setSize(combo->getWidth() + (fits ? HiddenScrollBarWidening : 0), listHeightFor(list, shown));
    return row;
}

// A row of the list was chosen (or the selection cleared, row -1).
void rowChosen(GameWindow* combo, ComboBoxData& data, int32_t row)
{
    // The flag spares the list from one closing only. It is used up here, even by a cleared
    // selection, so the next choice closes the list as usual.
    if (data.keepListOpen)
        data.keepListOpen = false;
    else
        closeList(combo, data);
    // A cleared selection leaves the edit text alone and sends the owner nothing. Typing relies on
    // this, since WMSG_ENTRY_CHANGED clears the selection and must not lose the typed text.
    if (row == -1)
        return;
    GameWindow* list = gadgetPart(data.listBox);
    GameWindow* edit = gadgetPart(data.editBox);
    Color colour = 0;
    const UnicodeString text = listBoxTextAndColorAt(list, &colour, row, 0);
    if (edit != nullptr) {
        // The edit box takes over the row's colour but keeps its enabled border colour, which is
        // also used for the disabled look.
        const Color border = edit->getEnabledTextBorderColor();
        edit->setEnabledTextColors(colour, border);
        edit->setDisabledTextColors(darkenColor(colour, DisabledTextDarkening), border);
        textEntryPut(edit, text);
    }
    notifyGadgetOwner(combo, WMSG_COMBOBOX_SELECTED, 0);
}

// Measures the rows with a temporary display string in the given font, so fonts can be tried
// without changing the list. Gives 0 for an empty list or when no display string can be had, which
// callers take as text that fits.
int32_t widestEntry(const ComboBoxData& data, GameFont* font)
{
    GameWindow* list = gadgetPart(data.listBox);
    int32_t widest = 0;
    DisplayString* probe = TheDisplayStringManager != nullptr ? TheDisplayStringManager->newDisplayString() : nullptr;
    if (probe == nullptr)
        return 0;
    probe->setFont(font);
    for (int32_t row = 0; row < data.entryCount; ++row) {
        probe->setText(listBoxTextAt(list, row, 0));
        widest = std::max(widest, probe->getWidth());
    }
    // The display string came from the manager and has to go back to it, or each measurement would
    // leave one behind.
    TheDisplayStringManager->freeDisplayString(probe);
    return widest;
}

int32_t widestText(const UnicodeString* texts, int32_t count, GameFont* font)
{
    DisplayString* probe = TheDisplayStringManager != nullptr ? TheDisplayStringManager->newDisplayString() : nullptr;
    if (probe == nullptr)
        return 0;
    probe->setFont(font);
    int32_t widest = 0;
    for (int32_t i = 0; i < count; ++i) {
        probe->setText(texts[i]);
        widest = std::max(widest, probe->getWidth());
    }
    TheDisplayStringManager->freeDisplayString(probe);
    return widest;
}

// The width the widest text needs: the combo box's width less its edit box's, plus the text with
// a twelfth of margin.
int32_t neededWidth(int32_t comboWidth, int32_t widest, int32_t editWidth)
{
    // Solves the text space rule of comboBoxFitFont, width - width / 12 - 2, for the width. For a
    // combo box of 120, an edit box of 100 and text of 130, (1560 + 24) / 11 is 144 and the result
    // 165. The edit box then gets 145, which leaves 145 - 12 - 2 = 131 for the text.
    return comboWidth + (widest * 12 + 24) / 11 - editWidth + 1;
}

// Copies the enabled, disabled and hilite draw data and nothing else; text colours and fonts are
// not touched. Either side may be null, so callers can pass parts without checking them.
void copyLooks(GameWindow* to, const GameWindow* from)
{
    if (to == nullptr || from == nullptr)
        return;
    WinInstanceData* target = to->getInstanceData();
    const WinInstanceData* source = from->getInstanceData();
    std::copy(std::begin(source->m_enabledDrawData), std::end(source->m_enabledDrawData),
              std::begin(target->m_enabledDrawData));
    std::copy(std::begin(source->m_disabledDrawData), std::end(source->m_disabledDrawData),
              std::begin(target->m_disabledDrawData));
    std::copy(std::begin(source->m_hiliteDrawData), std::end(source->m_hiliteDrawData),
              std::begin(target->m_hiliteDrawData));
}

// Takes the setter as a member pointer, so the four public colour functions share one walk over
// the list and the edit box. The combo box window's own colours stay as they are.
void passTextColors(GameWindow* comboBox, void (GameWindow::*set)(Color, Color), Color colour, Color border)
{
    const ComboBoxData* data = comboData(comboBox);
    if (data == nullptr)
        return;
    for (const WindowRef ref : {data->listBox, data->editBox})
        if (GameWindow* part = gadgetPart(ref))
            (part->*set)(colour, border);
}

} // namespace

WindowMsgHandledType GadgetComboBoxInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2)
{
    ComboBoxData* data = comboData(window);
    if (data == nullptr || TheWindowManager == nullptr)
        return MSG_IGNORED;
    switch (message) {
    case WMSG_LEFT_UP:
        // Drops a leftover request to keep the list open, so the next chosen row closes it.
        data->keepListOpen = false;
        playGadgetSound("GUIClick");
        toggleList(window, *data);
        return MSG_HANDLED;
    case WMSG_LEFT_DRAG:
        if ((window->getStyle() & GWS_MOUSE_TRACK) != 0)
            notifyGadgetOwner(window, WMSG_BUTTON_DRAG, 0);
        return MSG_HANDLED;
    case WMSG_KEY:
        // Tab movement comes first; other keys go to the edit box, whose answer becomes the combo
        // box's own.
        if (moveTabFocusForKey(window, data1, data2))
            return MSG_HANDLED;
        return TheWindowManager->sendInputMessage(gadgetPart(data->editBox), WMSG_KEY, data1, data2);
    // Consumed without effect, so that they do not pass on to the parent.
    case WMSG_RIGHT_UP:
    case WMSG_WHEEL_UP:
    case WMSG_WHEEL_DOWN: return MSG_HANDLED;
    default: return MSG_IGNORED;
    }
}

WindowMsgHandledType GadgetComboBoxSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                          WindowMsgData data2)
{
    // Answered before the record is looked up, so these succeed even for a window that has no
    // record.
    if (message == WMSG_CREATE || message == WMSG_BUTTON_DRAG || message == WMSG_COMBOBOX_UNUSED)
        return MSG_HANDLED;
    if (message == WMSG_DESTROY) {
        // Closes whatever popup is open, this combo box's list included.
        if (TheWindowManager != nullptr)
            TheWindowManager->setPopupOwner(nullptr);
        // Freed only after the popup is closed, because closing the list still reads the record.
        if (comboData(window) != nullptr)
            freeGadgetRecord<ComboBoxData>(window);
        return MSG_HANDLED;
    }
    ComboBoxData* data = comboData(window);
    if (data == nullptr || TheWindowManager == nullptr)
        return MSG_IGNORED;
    GameWindow* list = gadgetPart(data->listBox);
    GameWindow* edit = gadgetPart(data->editBox);
    const GameWindow* child = parameterPointer<GameWindow>(data1);
    switch (message) {
    case WMSG_INPUT_FOCUS: {
        // The combo box answers for itself, then passes the focus message on to the edit box. The
        // edit box's answer lands in a local and is dropped, so it cannot change the one already
        // given.
        answerGadgetFocus(window, data1, data2);
        bool accepted = false;
        if (edit != nullptr)
            TheWindowManager->sendSystemMessage(edit, WMSG_INPUT_FOCUS, data1, pointerParameter(&accepted));
        return MSG_HANDLED;
    }
    case WMSG_SET_TEXT: setTextFromMessage(window, data1); return MSG_HANDLED;
    case WMSG_RESIZED: {
        // An open list means the resize came from the list being opened, and the parts must keep
        // their closed layout.
        if (list == nullptr || !list->isHidden())
            return MSG_HANDLED;
        const int32_t width = static_cast<int32_t>(data1);
        const int32_t height = static_cast<int32_t>(data2);
        list->setSize(width, height);
        GameWindow* button = gadgetPart(data->dropDownButton);
        const int32_t buttonWidth = button != nullptr ? button->getWidth() : 0;
        // The button keeps its width at the right edge and the edit box gets the rest. At width
        // 120 with a button of 20, the button goes to x 100 and the edit box is 100 wide.
        if (button != nullptr)
            button->setPosition(width - buttonWidth, 0);
        if (edit != nullptr) {
            edit->setPosition(0, 0);
            edit->setSize(width - buttonWidth, height);
        }
        return MSG_HANDLED;
    }
    case WMSG_POPUP_CLOSED: closeList(window, *data); return MSG_HANDLED;
    case WMSG_SELECTED:
        if (child != nullptr && child == gadgetPart(data->dropDownButton)) {
            data->keepListOpen = false;
            toggleList(window, *data);
        }
        return MSG_HANDLED;
    case WMSG_LISTBOX_SELECTED:
        // Other list boxes' messages are ignored. The row travels as message data, and the signed
        // conversion brings a cleared selection back as -1.
        if (child != nullptr && child == list)
            rowChosen(window, *data, static_cast<int32_t>(static_cast<intptr_t>(data2)));
        return MSG_HANDLED;
    case WMSG_COMBOBOX_ADD_ENTRY: {
        const UnicodeString* text = parameterPointer<const UnicodeString>(data1);
        return static_cast<WindowMsgHandledType>(
            text != nullptr ? addEntry(window, *data, *text, static_cast<Color>(data2)) : -1);
    }
    case WMSG_COMBOBOX_RESET:
        listBoxClear(list);
        if (edit != nullptr)
            textEntryPut(edit, UnicodeString());
        // The count is kept apart from the list's rows, so it has to be reset together with them.
        data->entryCount = 0;
        return MSG_HANDLED;
    case WMSG_COMBOBOX_GET_TEXT:
        if (UnicodeString* out = parameterPointer<UnicodeString>(data2))
            *out = edit != nullptr ? textEntryContents(edit) : UnicodeString();
        return MSG_HANDLED;
    case WMSG_COMBOBOX_SET_TEXT:
        if (const UnicodeString* text = parameterPointer<const UnicodeString>(data1);
            text != nullptr && edit != nullptr)
            textEntryPut(edit, *text);
        return MSG_HANDLED;
    case WMSG_COMBOBOX_GET_ITEM_DATA:
        if (void** out = parameterPointer<void*>(data2))
            *out = listBoxDataAt(list, static_cast<int32_t>(data1), 0);
        return MSG_HANDLED;
    case WMSG_COMBOBOX_SET_ITEM_DATA:
        listBoxSetDataAt(list, reinterpret_cast<void*>(data2), static_cast<int32_t>(data1), 0);
        return MSG_HANDLED;
    case WMSG_COMBOBOX_GET_SELECTION:
        if (int32_t* out = parameterPointer<int32_t>(data2))
            *out = list != nullptr ? listBoxSelection(list) : -1;
        return MSG_HANDLED;
    case WMSG_COMBOBOX_SET_SELECTION:
        // Set before the selection is made, because rowChosen reads the flag when the list reports
        // the row. A hidden list needs no such protection.
        if (list != nullptr && !list->isHidden() && data2 == 1)
            data->keepListOpen = true;
        listBoxSelect(list, static_cast<int32_t>(static_cast<intptr_t>(data1)));
        return MSG_HANDLED;
    case WMSG_ENTRY_DONE:
        // Finishing the text entry counts as a choice: the owner gets the same message as for a
        // chosen row.
        if (child != nullptr && child == edit) {
            closeList(window, *data);
            notifyGadgetOwner(window, WMSG_COMBOBOX_SELECTED, 0);
        }
        return MSG_HANDLED;
    case WMSG_ENTRY_CHANGED:
        notifyGadgetOwner(window, WMSG_COMBOBOX_EDIT_CHANGED, 0);
        if (list != nullptr) {
            // Typed text no longer stands for a row, so the selection is cleared. The explicit
            // closeList covers the case where rowChosen is told to keep the list open.
            listBoxSelect(list, -1);
            closeList(window, *data);
        }
        return MSG_HANDLED;
    default: return MSG_IGNORED;
    }
}

// ---- the combo box's own operations ----

void comboBoxSetEditable(GameWindow* comboBox, bool editable)
{
    ComboBoxData* data = comboData(comboBox);
    GameWindow* edit = data != nullptr ? gadgetPart(data->editBox) : nullptr;
    if (edit == nullptr)
        return;
    // Only the edit box stops taking input; the drop-down button and the list still work, so a
    // choice from the list remains possible.
    data->isEditable = editable;
    if (editable)
        edit->clearStatus(WIN_STATUS_NO_INPUT);
    else
        edit->setStatus(WIN_STATUS_NO_INPUT);
}

void comboBoxSetMaxChars(GameWindow* comboBox, int32_t count)
{
    ComboBoxData* data = comboData(comboBox);
    if (data == nullptr)
        return;
    // The record keeps the count as given, while the edit box holds 16 bits and gets it clamped:
    // 40000 becomes 32767 and -5 becomes 0.
    data->maxChars = count;
    if (TextEntryData* entry = gadgetRecord<TextEntryData>(gadgetPart(data->editBox)))
        entry->maxTextLen = static_cast<int16_t>(std::clamp<int32_t>(count, 0, std::numeric_limits<int16_t>::max()));
}

// Does not resize the list by itself; the new limit counts from the next time the list is opened
// or an entry is added.
void comboBoxSetMaxDisplay(GameWindow* comboBox, int32_t count)
{
    if (ComboBoxData* data = comboData(comboBox))
        data->maxDisplay = count;
}

void comboBoxSetFont(GameWindow* comboBox, GameFont* font)
{
    if (comboBox == nullptr)
        return;
    const WinInstanceData* own = comboBox->getInstanceData();
    if (DisplayString* text = own->getTextDisplayString())
        text->setFont(font);
    if (DisplayString* tooltip = own->getTooltipDisplayString())
        tooltip->setFont(font);
    const ComboBoxData* data = comboData(comboBox);
    if (data == nullptr)
        return;
    // The list's font also sets its row height, so the list height follows at the next opening or
    // added entry.
    for (const WindowRef ref : {data->listBox, data->editBox})
        if (GameWindow* part = gadgetPart(ref))
            part->setFont(font);
}

void comboBoxPassEnabledTextColors(GameWindow* comboBox, Color colour, Color border)
{
    passTextColors(comboBox, &GameWindow::setEnabledTextColors, colour, border);
}

void comboBoxPassDisabledTextColors(GameWindow* comboBox, Color colour, Color border)
{
    passTextColors(comboBox, &GameWindow::setDisabledTextColors, colour, border);
}

void comboBoxPassHiliteTextColors(GameWindow* comboBox, Color colour, Color border)
{
    passTextColors(comboBox, &GameWindow::setHiliteTextColors, colour, border);
}

void comboBoxPassImeTextColors(GameWindow* comboBox, Color colour, Color border)
{
    passTextColors(comboBox, &GameWindow::setIMECompositeTextColors, colour, border);
}

void comboBoxSetColors(GameWindow* comboBox, const ListBoxColors& c)
{
    if (comboBox == nullptr)
        return;
    // Without a record only the combo box window itself is coloured.
    const ComboBoxData* data = gadgetRecord<ComboBoxData>(comboBox);
    GameWindow* parts[] = {comboBox, nullptr, nullptr};
    if (data != nullptr) {
        parts[1] = gadgetPart(data->editBox);
        parts[2] = gadgetPart(data->dropDownButton);
    }
    for (GameWindow* part : parts)
        setListLookColors(part, c);
    if (data != nullptr)
        listBoxSetColors(gadgetPart(data->listBox), c);
}

// Closes the list directly, without a message, so it works without a window manager too.
void comboBoxHideList(GameWindow* comboBox)
{
    if (const ComboBoxData* data = comboData(comboBox))
        closeList(comboBox, *data);
}

void comboBoxFitFont(GameWindow* comboBox)
{
    const ComboBoxData* data = comboData(comboBox);
    GameWindow* edit = data != nullptr ? gadgetPart(data->editBox) : nullptr;
    GameFont* font = comboBox != nullptr ? comboBox->getFont() : nullptr;
    if (edit == nullptr || gadgetPart(data->listBox) == nullptr || font == nullptr || TheWindowManager == nullptr)
        return;
    // The space for text inside the edit box: a width of 100 leaves 100 - 8 - 2 = 90.
    const int32_t available = edit->getWidth() - edit->getWidth() / 12 - 2;
    const int32_t smallest = font->pointSize * 7 / 10;
    GameFont* current = font;
    // Steps down one point at a time to at most about 70 percent of the original size: from 12
    // points the floor is 12 * 7 / 10 = 8. At the floor, or when a smaller font cannot be found,
    // the loop ends even if the text is still too wide.
    while (widestEntry(*data, current) > available && current->pointSize > smallest) {
        GameFont* smaller = TheWindowManager->findFont(current->nameString, current->pointSize - 1, current->bold);
        if (smaller == nullptr)
            break;
        current = smaller;
    }
    if (current != font)
        comboBox->setFont(current);
}

void comboBoxWiden(GameWindow* comboBox)
{
    const ComboBoxData* data = comboData(comboBox);
    GameWindow* parent = comboBox != nullptr ? comboBox->getParent() : nullptr;
    const GameWindow* edit = data != nullptr ? gadgetPart(data->editBox) : nullptr;
    if (parent == nullptr || edit == nullptr || gadgetPart(data->listBox) == nullptr || comboBox->getFont() == nullptr)
        return;
    const int32_t needed = neededWidth(comboBox->getWidth(), widestEntry(*data, comboBox->getFont()), edit->getWidth());
    int32_t x = 0;
    int32_t y = 0;
    comboBox->getPosition(&x, &y);
    int32_t w = comboBox->getWidth();
    const int32_t h = comboBox->getHeight();
    if (needed <= w)
        return;
    const int32_t startX = x;
    const int32_t startW = w;
    // Grows to the right first, one pixel per step. Each test covers the box as it would be after
    // the step, with 3 pixels of margin around it: w + 7 is the new width w + 1 plus 6.
    while (w < needed && parent->getWidth() >= x + w + 4 &&
           GameWindow::isAreaFree(parent, comboBox, x - 3, y - 3, w + 7, h + 6))
        ++w;
    // Whatever is still missing is gained on the left. Moving x down while w goes up keeps the
    // right edge in place.
    while (w < needed && x - 4 >= 0 && GameWindow::isAreaFree(parent, comboBox, x - 4, y - 3, w + 7, h + 6)) {
        --x;
        ++w;
    }
    // A partial gain is kept when the full width cannot be reached.
    if (x != startX || w != startW) {
        comboBox->setPosition(x, y);
        comboBox->setSize(w, h);
    }
}

GameWindow* comboBoxCreateFromTemplate(const GameWindow* templateWindow, GameWindow* parent, const AsciiString& name,
                                       int32_t x, int32_t y, int32_t width, int32_t height)
{
    const ComboBoxData* model = comboData(templateWindow);
    if (model == nullptr || TheWindowManager == nullptr)
        return nullptr;
    WinInstanceData instance = instanceDataFromTemplate(templateWindow, name, nullptr);
    ListBoxData list;
    // Ten rows are only the starting length; addEntry doubles it as entries come in.
    list.listLength = 10;
    list.columns = 1;
    list.scrollBar = true;
    list.forceSelect = true;
    TextEntryData entry;
    entry.maxTextLen =
        static_cast<int16_t>(std::clamp<int32_t>(model->maxChars, 0, std::numeric_limits<int16_t>::max()));
    entry.asciiOnly = model->asciiOnly;
    entry.alphaNumericalOnly = model->lettersAndNumbers;
    ComboBoxData record;
    record.maxDisplay = model->maxDisplay;
    record.maxChars = model->maxChars;
    record.asciiOnly = model->asciiOnly;
    record.lettersAndNumbers = model->lettersAndNumbers;
    // Both pointers refer to locals of this function, so they are valid only until it returns.
    record.listBoxData = &list;
    record.entryData = &entry;
    GameWindow* combo = TheWindowManager->createComboBox(parent, statusFromTemplate(templateWindow), x, y, width,
                                                         height, &instance, &record, instance.m_font, false);
    if (combo == nullptr)
        return nullptr;
    combo->setId(instance.m_id);
    const ComboBoxData* made = comboData(combo);
    copyLooks(combo, templateWindow);
    copyLooks(gadgetPart(made->dropDownButton), gadgetPart(model->dropDownButton));
    copyLooks(gadgetPart(made->editBox), gadgetPart(model->editBox));
    const ListBoxData* fromList = gadgetRecord<ListBoxData>(gadgetPart(model->listBox));
    const ListBoxData* toList = gadgetRecord<ListBoxData>(gadgetPart(made->listBox));
    copyLooks(gadgetPart(made->listBox), gadgetPart(model->listBox));
    // The scroll parts belong to the list's record, not to the combo box's, so their looks need
    // this second lookup on both sides.
    if (fromList != nullptr && toList != nullptr) {
        copyLooks(gadgetPart(toList->upButton), gadgetPart(fromList->upButton));
        copyLooks(gadgetPart(toList->downButton), gadgetPart(fromList->downButton));
        GameWindow* toSlider = gadgetPart(toList->slider);
        const GameWindow* fromSlider = gadgetPart(fromList->slider);
        copyLooks(toSlider, fromSlider);
        // The slider's first child is a window with draw data of its own, which copying the slider
        // does not cover.
        if (toSlider != nullptr && fromSlider != nullptr)
            copyLooks(toSlider->getFirstChild(), fromSlider->getFirstChild());
    }
    comboBoxSetMaxDisplay(combo, model->maxDisplay);
    return combo;
}

GameWindow* comboBoxCreateFitted(const GameWindow* templateWindow, const AsciiString& name, const UnicodeString* texts,
                                 int32_t count)
{
    const ComboBoxData* model = comboData(templateWindow);
    GameWindow* parent = templateWindow != nullptr ? templateWindow->getParent() : nullptr;
    if (model == nullptr || parent == nullptr)
        return nullptr;
    int32_t px = 0, py = 0;
    templateWindow->getPosition(&px, &py);
    int32_t w = templateWindow->getWidth();
    const int32_t h = templateWindow->getHeight();
    const int32_t pw = parent->getWidth();
    const int32_t ph = parent->getHeight();
    int32_t parentScreenX = 0, parentScreenY = 0;
    parent->getScreenPosition(&parentScreenX, &parentScreenY);
    GameFont* font = templateWindow->getFont();
    const GameWindow* edit = gadgetPart(model->editBox);

    if (count < 1) {
        // With no texts to measure, room is reserved for the largest list the template would show.
        count = model->maxDisplay;
    } else {
        if (texts != nullptr && edit != nullptr && font != nullptr) {
            const int32_t needed = neededWidth(w, widestText(texts, count, font), edit->getWidth());
            // Limited to the parent's width less 6, which leaves the 3 pixels of margin the search
            // below asks for on each side.
            if (needed > w)
                w = std::min(needed, pw - 6);
        }
        count = std::min(count, model->maxDisplay);
    }
    const int32_t listHeight = font != nullptr ? count * (font->height + ComboRowPadding) + ComboListPadding : 0;
    const int32_t screenHeight = TheDisplay != nullptr ? static_cast<int32_t>(TheDisplay->height()) : 0;
    // True when the place is free. The area with its 3 pixel margin must be clear in the parent,
    // and the opened list must still end on the screen; without a known screen height the second
    // test is passed over. The list may cover siblings, as it is not part of the area.
    const auto taken = [&](int32_t cx, int32_t cy) {
        const bool fitsScreen = screenHeight == 0 || screenHeight >= parentScreenY + cy + listHeight + h;
        return fitsScreen && GameWindow::isAreaFree(parent, templateWindow, cx - 3, cy - 3, w + 6, h + 6);
    };
    bool found = false;
    int32_t cx = 0;
    int32_t cy = 0;
    // Below the template, leftwards from its x, then rightwards.
    for (int32_t pass = 0; pass < 2 && !found; ++pass)
        for (cy = py + h + 3; ph >= cy + h + 3 && !found; cy += 2) {
            if (pass == 0) {
                // From the template's x in steps of 8 while the left margin holds: x 20 tries 20,
                // 12 and 4.
                for (cx = px; cx >= 3; cx -= 8)
                    if ((found = taken(cx, cy)))
                        break;
            } else {
                // Starts one step to the right, since the first pass has already tried the
                // template's own x at each height.
                for (cx = px + 8; pw >= cx + w + 3; cx += 8)
                    if ((found = taken(cx, cy)))
                        break;
            }
            // Leaves before the loop adds 2 to cy, so cx and cy still hold the free place that was
            // found.
            if (found)
                break;
        }
    // Beside it, to the right.
    if (!found)
        for (cy = py, cx = px + w + 3; pw >= cx + w + 3; cx += 8)
            if ((found = taken(cx, cy)))
                break;
    // Above it.
    if (!found)
        for (cy = py - h - 3; cy >= 3 && !found; cy -= 2) {
            // Above the template the search goes leftwards only.
            for (cx = px; cx > 2; cx -= 8)
                if ((found = taken(cx, cy)))
                    break;
            if (found)
                break;
        }
    // Nothing has been created yet at this point, so giving up needs no cleanup.
    if (!found)
        return nullptr;
    GameWindow* combo = comboBoxCreateFromTemplate(templateWindow, parent, name, cx, cy, w, h);
    if (combo == nullptr)
        return nullptr;
    // The new combo box takes over the template's hidden and disabled states, so it does not show
    // up in a group that is currently hidden.
    if (templateWindow->isHidden())
        combo->hide(true);
    if (!templateWindow->isEnabledBit())
        combo->enable(false);
    return combo;
}

// ---- operations other code calls ----

int32_t comboBoxAddText(GameWindow* comboBox, const UnicodeString& text, Color colour)
{
    if (comboData(comboBox) == nullptr || TheWindowManager == nullptr)
        return -1;
    // The text travels as a pointer and the row comes back as the message's result, -1 when the
    // entry could not be added.
    return static_cast<int32_t>(TheWindowManager->sendSystemMessage(
        comboBox, WMSG_COMBOBOX_ADD_ENTRY, pointerParameter(&text), static_cast<WindowMsgData>(colour)));
}

void comboBoxClear(GameWindow* comboBox)
{
    if (comboData(comboBox) != nullptr && TheWindowManager != nullptr)
        TheWindowManager->sendSystemMessage(comboBox, WMSG_COMBOBOX_RESET, 0, 0);
}

// notify decides only whether an open list stays open after the selection. The message to the
// owner comes from rowChosen and does not depend on it.
void comboBoxSelect(GameWindow* comboBox, int32_t index, bool notify)
{
    if (comboData(comboBox) != nullptr && TheWindowManager != nullptr)
        TheWindowManager->sendSystemMessage(comboBox, WMSG_COMBOBOX_SET_SELECTION, static_cast<WindowMsgData>(index),
                                            notify ? 1 : 0);
}

int32_t comboBoxSelection(GameWindow* comboBox)
{
    // Starts at -1, so a window that is no combo box reads the same as one with nothing selected.
    int32_t selected = -1;
    if (comboData(comboBox) != nullptr && TheWindowManager != nullptr)
        TheWindowManager->sendSystemMessage(comboBox, WMSG_COMBOBOX_GET_SELECTION, 0, pointerParameter(&selected));
    return selected;
}

int32_t comboBoxEntryCount(const GameWindow* comboBox)
{
    const ComboBoxData* data = comboData(comboBox);
    return data != nullptr ? data->entryCount : 0;
}

// The result is null for a window that is no combo box; the handler otherwise fills it from column
// 0 of the row.
void* comboBoxDataAt(GameWindow* comboBox, int32_t index)
{
    void* found = nullptr;
    if (comboData(comboBox) != nullptr && TheWindowManager != nullptr)
        TheWindowManager->sendSystemMessage(comboBox, WMSG_COMBOBOX_GET_ITEM_DATA, static_cast<WindowMsgData>(index),
                                            pointerParameter(&found));
    return found;
}

void comboBoxSetDataAt(GameWindow* comboBox, int32_t index, void* data)
{
    if (comboData(comboBox) != nullptr && TheWindowManager != nullptr)
        TheWindowManager->sendSystemMessage(comboBox, WMSG_COMBOBOX_SET_ITEM_DATA, static_cast<WindowMsgData>(index),
                                            pointerParameter(data));
}

// The handler writes into this local through a pointer; when no message can be sent, the text
// stays empty.
UnicodeString comboBoxEditText(GameWindow* comboBox)
{
    UnicodeString text;
    if (comboData(comboBox) != nullptr && TheWindowManager != nullptr)
        TheWindowManager->sendSystemMessage(comboBox, WMSG_COMBOBOX_GET_TEXT, 0, pointerParameter(&text));
    return text;
}

// Writes straight to the edit box without a system message, so unlike its reading counterpart it
// does not need the window manager.
void comboBoxSetEditText(GameWindow* comboBox, const UnicodeString& text)
{
    const ComboBoxData* data = comboData(comboBox);
    if (data != nullptr)
        textEntryPut(gadgetPart(data->editBox), text);
}

// Goes through the same message as a popup closed from outside, and so does nothing when the list
// is already hidden.
void comboBoxCloseList(GameWindow* comboBox)
{
    if (comboData(comboBox) != nullptr && TheWindowManager != nullptr)
        TheWindowManager->sendSystemMessage(comboBox, WMSG_POPUP_CLOSED, 0, 0);
}
