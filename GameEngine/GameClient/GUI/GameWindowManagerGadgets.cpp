// The window manager's gadget creation.

#include "GameEngine/GameClient/GUI/GameWindowManager.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetCheckBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetProgressBar.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetPushButton.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetRadioButton.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetSlider.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTabControl.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetTextEntry.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngine/GameClient/GlobalLanguage.h"

#include <algorithm>

namespace {

// A horizontal slider's thumb: 13 x 16 at (0, 10); the track a vertical thumb takes up: 16.
constexpr int32_t CreatedThumbY = 10;
// Also the thumb length that createSlider hands to sliderPixelsPerUnit for a horizontal slider, so
// changing it moves the value scale as well as the button.
constexpr int32_t CreatedThumbWidth = 13;
constexpr int32_t CreatedThumbHeight = 16;
// Typing stops one unit short of this.
constexpr int16_t EntryCapacityLimit = 255;
// A maxTextLen of 255 is kept as it is, while 256 or more becomes 256. An entry asked to hold 300
// therefore takes 255 typed units, and one asked to hold 100 keeps its 100.
constexpr int16_t EntryCapacityLowered = 256;

// A new display string holding the text of `source` (none: empty); none without a manager.
DisplayString* copiedDisplayString(const DisplayString* source)
{
    if (TheDisplayStringManager == nullptr)
        return nullptr;
    DisplayString* string = TheDisplayStringManager->newDisplayString();
    // Just the text is carried over. The new object is separate from the source, so a gadget
    // record can hold it without sharing the caller's string.
    if (string != nullptr && source != nullptr)
        string->setText(source->getText());
    return string;
}

// The input method's candidate list of a text entry: 110 x 119, 128 rows.
constexpr int32_t CandidateListWidth = 110;
constexpr int32_t CandidateListHeight = 119;
constexpr int16_t CandidateListLength = 128;

// The languages whose input method composes characters from several keys.
bool languageComposesCharacters()
{
    if (TheGlobalLanguageData == nullptr)
        return false;
    // Wrapped in an AsciiString for its case-blind comparison, so "Japanese" and "japanese" both
    // count.
    const AsciiString name(TheGlobalLanguageData->languageName().c_str());
    for (const char* composing : {"japanese", "korean", "chinese"})
        if (name.compareNoCase(composing) == 0)
            return true;
    return false;
}

// A drop-down button's width.
constexpr int32_t DropDownWidth = 21;

// Fresh instance data of a combo box's part: owned by the combo box, with its tooltip.
WinInstanceData comboPartData(const GameWindow* combo, uint32_t style)
{
    // The tooltip label and delay come from the combo box, so pointing at the button, the edit box
    // or the list gives the same tooltip settings as pointing at the combo box itself.
    const WinInstanceData* own = combo->getInstanceData();
    WinInstanceData data;
    data.m_owner = const_cast<GameWindow*>(combo);
    // Mouse tracking is the one style bit passed down. The combo box's own kind bit must stay out,
    // because a part's kind is read from its style.
    data.m_style = style | (own->m_style & GWS_MOUSE_TRACK);
    data.m_tooltipString = own->m_tooltipString;
    data.m_tooltipDelay = own->m_tooltipDelay;
    return data;
}

// Runs after the parts are created and accepts a null part, since the creation of a part can fail
// without failing the combo box.
void giveComboTooltip(GameWindow* part, const GameWindow* combo)
{
    if (part == nullptr)
        return;
    part->setTooltipFunction(combo->getTooltipFunction());
    // comboPartData copies the tooltip's label. The resolved text lives in a display string and
    // has to be handed over separately, when there is one.
    if (const DisplayString* tooltip = combo->getInstanceData()->getTooltipDisplayString())
        part->setTooltipText(tooltip->getText());
}

} // namespace

// The shared first step of the gadget creators: it checks the kind, creates the window and wires
// up its callbacks. Records, looks and label text are left to the caller, which must test for null
// before using the result.
GameWindow* GameWindowManager::createGadgetWindow(GameWindow* parent, uint32_t status, int32_t x, int32_t y,
                                                  int32_t width, int32_t height, const WinInstanceData* instData,
                                                  uint32_t kindStyle, WindowSystemCallback system,
                                                  WindowInputCallback input, WindowDrawCallback imageDraw,
                                                  WindowDrawCallback plainDraw)
{
    // The caller's style must already name the kind. Data styled GWS_CHECK_BOX passed to
    // createPushButton yields null here, before any window exists, so nothing has to be undone.
    if (instData == nullptr || (instData->getStyle() & kindStyle) == 0)
        return nullptr;
    // The system callback goes in with the creation itself, while the input and draw callbacks are
    // set once the window exists.
    GameWindow* window = winCreate(parent, status, x, y, width, height, system, instData);
    if (window == nullptr)
        return nullptr;
    window->setInputFunction(input);
    // The choice is made once, from the status asked for at creation. Setting WIN_STATUS_IMAGE on
    // the window later does not by itself swap the draw function.
    window->setDrawFunction((status & WIN_STATUS_IMAGE) != 0 ? imageDraw : plainDraw);
    window->setOwner(parent);
    return window;
}

// Needs non-null instance data, which holds for its callers because createGadgetWindow has refused
// null by then. They call it after attaching the gadget's record and assigning its look, so the
// text arrives at a finished gadget. An empty label leaves the text alone.
void GameWindowManager::sendLabelText(GameWindow* window, const WinInstanceData* instData, bool entry)
{
    if (instData->m_textLabelString.isEmpty())
        return;
    // Text entries take their text through textEntryPut, because it belongs in the entry's own
    // record; the other gadgets go through setGadgetText.
    const UnicodeString text = labelToText(instData->m_textLabelString);
    if (entry)
        textEntryPut(window, text);
    else
        setGadgetText(window, text);
}

GameWindow* GameWindowManager::createPushButton(GameWindow* parent, uint32_t status, int32_t x, int32_t y,
                                                int32_t width, int32_t height, WinInstanceData* instData,
                                                GameFont* font, bool defaultLook)
{
    GameWindow* window =
        createGadgetWindow(parent, status, x, y, width, height, instData, GWS_PUSH_BUTTON, GadgetPushButtonSystem,
                           GadgetPushButtonInput, getPushButtonImageDrawFunc(), getPushButtonDrawFunc());
    if (window == nullptr)
        return nullptr;
    // A push button gets no gadget record, so its user-data slot starts out as null.
    window->setUserData(nullptr);
    assignDefaultGadgetLook(window, font, defaultLook);
    sendLabelText(window, instData, false);
    return window;
}

GameWindow* GameWindowManager::createCheckBox(GameWindow* parent, uint32_t status, int32_t x, int32_t y, int32_t width,
                                              int32_t height, WinInstanceData* instData, GameFont* font,
                                              bool defaultLook)
{
    GameWindow* window =
        createGadgetWindow(parent, status, x, y, width, height, instData, GWS_CHECK_BOX, GadgetCheckBoxSystem,
                           GadgetCheckBoxInput, getCheckBoxImageDrawFunc(), getCheckBoxDrawFunc());
    if (window == nullptr)
        return nullptr;
    // No record is attached for a check box; the look and the label complete it.
    assignDefaultGadgetLook(window, font, defaultLook);
    sendLabelText(window, instData, false);
    return window;
}

GameWindow* GameWindowManager::createRadioButton(GameWindow* parent, uint32_t status, int32_t x, int32_t y,
                                                 int32_t width, int32_t height, WinInstanceData* instData,
                                                 const RadioButtonData* data, GameFont* font, bool defaultLook)
{
    GameWindow* window =
        createGadgetWindow(parent, status, x, y, width, height, instData, GWS_RADIO_BUTTON, GadgetRadioButtonSystem,
                           GadgetRadioButtonInput, getRadioButtonImageDrawFunc(), getRadioButtonDrawFunc());
    if (window == nullptr)
        return nullptr;
    // The conditional makes a copy of the caller's record, or a default one when none is given, so
    // the caller's object can go away after the call.
    attachGadgetRecord(window, data != nullptr ? *data : RadioButtonData{});
    assignDefaultGadgetLook(window, font, defaultLook);
    sendLabelText(window, instData, false);
    return window;
}

GameWindow* GameWindowManager::createTabControl(GameWindow* parent, uint32_t status, int32_t x, int32_t y,
                                                int32_t width, int32_t height, WinInstanceData* instData,
                                                const TabControlData* data, GameFont* font, bool defaultLook)
{
    GameWindow* window =
        createGadgetWindow(parent, status, x, y, width, height, instData, GWS_TAB_CONTROL, GadgetTabControlSystem,
                           GadgetTabControlInput, getTabControlImageDrawFunc(), getTabControlDrawFunc());
    if (window == nullptr)
        return nullptr;
    // The record has to be attached before the three calls below, because they receive just the
    // window and must find the tab settings through it.
    TabControlData* own = attachGadgetRecord(window, data != nullptr ? *data : TabControlData{});
    // Whatever tab the given record names as active, a new control starts on pane 0, in step with
    // the tabControlShowPane call below.
    own->activeTab = 0;
    // The tab rectangle is worked out before the panes are made, and a pane can be shown only once
    // it exists, so these three calls keep their order.
    tabControlComputeTabRect(window);
    tabControlCreatePanes(window);
    tabControlShowPane(window, 0);
    assignDefaultGadgetLook(window, font, defaultLook);
    return window;
}

GameWindow* GameWindowManager::createSlider(GameWindow* parent, uint32_t status, int32_t x, int32_t y, int32_t width,
                                            int32_t height, WinInstanceData* instData, const SliderData* data,
                                            GameFont* font, bool defaultLook)
{
    // Tested here as well as in createGadgetWindow, because the style is read before that call.
    if (instData == nullptr)
        return nullptr;
    const uint32_t style = instData->getStyle();
    if ((style & (GWS_HORZ_SLIDER | GWS_VERT_SLIDER)) == 0)
        return nullptr;
    // If both slider bits are set, horizontal wins. This one flag then decides the callbacks, the
    // scale and the thumb, so they cannot disagree.
    const bool horizontal = (style & GWS_HORZ_SLIDER) != 0;
    // A slider becomes a tab stop whatever status the caller passed.
    status |= WIN_STATUS_TAB_STOP;

    WindowDrawCallback draw = nullptr;
    if (horizontal) {
        draw = (status & WIN_STATUS_IMAGE) != 0 ? getHorizontalSliderImageDrawFunc() : getHorizontalSliderDrawFunc();
    } else {
        // The scroll bar of a list box draws plain.
        const bool inListBox = parent != nullptr && (parent->getStyle() & GWS_SCROLL_LISTBOX) != 0;
        // The image version needs both WIN_STATUS_IMAGE and a parent that is not a list box. A
        // list box with images therefore still gets a plain scroll bar.
        draw = (status & WIN_STATUS_IMAGE) != 0 && !inListBox ? getVerticalSliderImageDrawFunc()
                                                              : getVerticalSliderDrawFunc();
    }
    // The draw function is already chosen, so it is passed for both the image and the plain case
    // and createGadgetWindow's own choice makes no difference.
    GameWindow* window = createGadgetWindow(
        parent, status, x, y, width, height, instData, horizontal ? GWS_HORZ_SLIDER : GWS_VERT_SLIDER,
        horizontal ? GadgetHorizontalSliderSystem : GadgetVerticalSliderSystem,
        horizontal ? GadgetHorizontalSliderInput : GadgetVerticalSliderInput, draw, draw);
    if (window == nullptr)
        return nullptr;

    SliderData* own = attachGadgetRecord(window, data != nullptr ? *data : SliderData{});
    // Equal ends would leave a range of zero for the scale computed next. A range of 5 to 5
    // becomes 5 to 6.
    if (own->minVal == own->maxVal)
        own->maxVal = own->minVal + 1;
    // The scale is taken along the direction of travel, from the slider's length and the thumb's
    // extent in that direction. It must follow the range correction above, since it uses both
    // ends.
    own->pixelsPerUnit = horizontal ? sliderPixelsPerUnit(width, CreatedThumbWidth, own->minVal, own->maxVal)
                                    : sliderPixelsPerUnit(height, CreatedThumbHeight, own->minVal, own->maxVal);

    // The thumb is a push button made as a child of the slider. No pointer to it is stored here;
    // the layout reader finds it again as the slider's first child, so a child created before it
    // would take its place there.
    WinInstanceData thumbData;
    thumbData.m_owner = window;
    thumbData.m_style = GWS_PUSH_BUTTON | (style & GWS_MOUSE_TRACK);
    // The thumb follows the slider's status, image drawing included, but drops the hidden flag and
    // can be dragged and used even when the slider was created disabled.
    const uint32_t thumbStatus =
        (window->getStatus() & ~static_cast<uint32_t>(WIN_STATUS_HIDDEN)) | WIN_STATUS_DRAGABLE | WIN_STATUS_ENABLED;
    // A horizontal thumb has the fixed size of the constants, while a vertical one follows the
    // slider's width: a slider 16 wide gets a thumb of 16 x 17 at its top.
    if (horizontal)
        createPushButton(window, thumbStatus, 0, CreatedThumbY, CreatedThumbWidth, CreatedThumbHeight, &thumbData,
                         nullptr, true);
    else
        createPushButton(window, thumbStatus, 0, 0, width, width + 1, &thumbData, nullptr, true);

    assignDefaultGadgetLook(window, font, defaultLook);
    return window;
}

GameWindow* GameWindowManager::createProgressBar(GameWindow* parent, uint32_t status, int32_t x, int32_t y,
                                                 int32_t width, int32_t height, WinInstanceData* instData,
                                                 GameFont* font, bool defaultLook)
{
    // The input callback is null: a progress bar reacts to no input of its own.
    GameWindow* window =
        createGadgetWindow(parent, status, x, y, width, height, instData, GWS_PROGRESS_BAR, GadgetProgressBarSystem,
                           nullptr, getProgressBarImageDrawFunc(), getProgressBarDrawFunc());
    if (window == nullptr)
        return nullptr;
    // The user-data slot carries the percentage itself, so this gadget must not be given a record
    // there.
    window->setUserData(nullptr); // 0 percent
    assignDefaultGadgetLook(window, font, defaultLook);
    return window;
}

GameWindow* GameWindowManager::createStaticText(GameWindow* parent, uint32_t status, int32_t x, int32_t y,
                                                int32_t width, int32_t height, WinInstanceData* instData,
                                                const StaticTextData* data, GameFont* font, bool defaultLook)
{
    // Changes the caller's instance data, not a copy, so static text is kept out of tab order.
    // Null is let through because createGadgetWindow refuses it just below.
    if (instData != nullptr)
        instData->m_style &= ~static_cast<uint32_t>(GWS_TAB_STOP);
    GameWindow* window =
        createGadgetWindow(parent, status, x, y, width, height, instData, GWS_STATIC_TEXT, GadgetStaticTextSystem,
                           GadgetStaticTextInput, getStaticTextImageDrawFunc(), getStaticTextDrawFunc());
    if (window == nullptr)
        return nullptr;
    StaticTextData own = data != nullptr ? *data : StaticTextData{};
    // The text pointer of the given record is replaced, not shared: the gadget starts with a new,
    // empty string, and its wording comes from the label at the end.
    own.text = copiedDisplayString(nullptr);
    // The wrap mode is read from the created window's status. The string can be null when there is
    // no display-string manager.
    if (own.text != nullptr)
        own.text->setWordWrapCentered((window->getStatus() & WIN_STATUS_WRAP_CENTERED) != 0);
    attachGadgetRecord(window, own);
    assignDefaultGadgetLook(window, font, defaultLook);
    sendLabelText(window, instData, false);
    return window;
}

GameWindow* GameWindowManager::createTextEntry(GameWindow* parent, uint32_t status, int32_t x, int32_t y, int32_t width,
                                               int32_t height, WinInstanceData* instData, const TextEntryData* data,
                                               GameFont* font, bool defaultLook)
{
    GameWindow* window =
        createGadgetWindow(parent, status, x, y, width, height, instData, GWS_ENTRY_FIELD, GadgetTextEntrySystem,
                           GadgetTextEntryInput, getTextEntryImageDrawFunc(), getTextEntryDrawFunc());
    if (window == nullptr)
        return nullptr;
    const TextEntryData given = data != nullptr ? *data : TextEntryData{};
    // A copy of the caller's settings in which the strings and the running state are replaced. The
    // three strings get objects of their own, so this entry and the caller's record do not edit
    // the same text.
    TextEntryData own = given;
    own.text = copiedDisplayString(given.text);
    own.maskedText = copiedDisplayString(given.maskedText);
    own.composition = copiedDisplayString(given.composition);
    // The caret starts behind the last character: a given text of 3 characters gives position 3,
    // and no text gives 0.
    own.charPos = given.text != nullptr ? given.text->getTextLength() : 0;
    // Half-finished input and the candidate list belong to a live entry, so they are cleared, not
    // taken over from a record that may have been in use.
    own.compositionLength = 0;
    own.pendingHighSurrogate = 0;
    own.candidateList = WindowRef{};
    if (own.maxTextLen > EntryCapacityLimit)
        own.maxTextLen = EntryCapacityLowered;
    TextEntryData* record = attachGadgetRecord(window, own);
    if (languageComposesCharacters()) {
        // The entry's height becomes the candidate list's y position. The list has no parent, so
        // destroying the entry's window has to be considered separately from it.
        GameWindow* candidates = createCandidateList(height);
        if (candidates == nullptr) {
            // An entry without its candidate list is not handed out in these languages; the window
            // made above is destroyed and the caller sees an ordinary failure.
            winDestroy(window);
            return nullptr;
        }
        // Written through the attached record, because `own` was only the source of that record.
        record->candidateList = refOf(candidates);
    }
    assignDefaultGadgetLook(window, font, defaultLook);
    sendLabelText(window, instData, true);
    return window;
}

GameWindow* GameWindowManager::createListBox(GameWindow* parent, uint32_t status, int32_t x, int32_t y, int32_t width,
                                             int32_t height, WinInstanceData* instData, const ListBoxData* data,
                                             GameFont* font, bool defaultLook)
{
    // Kept unchanged beside the working copy below, because the requested length and scroll bar
    // are still needed after the copy has been reset.
    const ListBoxData given = data != nullptr ? *data : ListBoxData{};
    const bool multi = given.multiSelect;
    // The multi-select setting picks the input callback at creation, so altering the flag in the
    // record later does not change how clicks are handled.
    GameWindow* window = createGadgetWindow(parent, status, x, y, width, height, instData, GWS_SCROLL_LISTBOX,
                                            GadgetListBoxSystem, multi ? GadgetListBoxMultiInput : GadgetListBoxInput,
                                            getListBoxImageDrawFunc(), getListBoxDrawFunc());
    if (window == nullptr)
        return nullptr;
    ListBoxData own = given;
    // Zero or negative column counts become 1, so columnWidth has at least the one element written
    // below.
    own.columns = std::max<int16_t>(own.columns, 1);
    // The list starts with no rows, and listBoxSetLength below gives it the requested length. The
    // length must read 0 until then, to agree with the empty row vector.
    own.listLength = 0;
    own.rows.clear();
    own.selections.clear();
    own.columnWidth.assign(static_cast<size_t>(own.columns), 0);
    // Old part references and the scroll-bar flag are dropped, so the record claims no parts
    // before listBoxCreateScrollParts has made them.
    own.upButton = own.downButton = own.slider = WindowRef{};
    own.scrollBar = false;
    own.displayPos = 0;
    // No row is selected; 0 would mean the first one.
    own.selectPos = -1;
    own.lastClickTime = 0;
    own.lastClickValid = false;
    own.totalHeight = 0;
    own.endPos = 0;
    const GameFont* titleFont = window->getFont() != nullptr ? window->getFont() : font;
    // A list with a title loses one font height of display space. With a height of 100 and a font
    // 12 high, that leaves 88; without title text or font the full 100 remain.
    own.displayHeight = height - (window->getTextLength() > 0 && titleFont != nullptr ? titleFont->height : 0);
    ListBoxData* record = attachGadgetRecord(window, own);
    listBoxSetLength(window, given.listLength);
    if (given.scrollBar)
        listBoxCreateScrollParts(window);

    // The scroll parts come first, because the slider's width reduces the room for columns.
    // Without a slider the reference resolves to nothing and the full width is used.
    const GameWindow* slider = resolve(record->slider);
    // The slider's width and a gap of 2 are taken off. A list 200 wide with a slider of 16 has 182
    // left for its columns.
    const int32_t usable = width - (slider != nullptr ? slider->getWidth() + 2 : 0);
    if (record->columns == 1) {
        record->columnWidth[0] = usable;
    } else {
        // Several columns need exactly one percentage each. Three columns with two percentages
        // destroy the new window and return null, so the loop below cannot read past the vector.
        if (record->columnWidthPercent.size() != static_cast<size_t>(record->columns)) {
            winDestroy(window);
            return nullptr;
        }
        for (int32_t i = 0; i < record->columns; ++i)
            record->columnWidth[i] = listBoxColumnPixels(usable, record->columnWidthPercent[i]);
    }
    assignDefaultGadgetLook(window, font, defaultLook);
    return window;
}

// Builds a hidden, parentless list box that takes no focus. The instance data and the record are
// locals, which works because createListBox stores a copy of the record.
GameWindow* GameWindowManager::createCandidateList(int32_t entryHeight)
{
    WinInstanceData data;
    data.m_style = GWS_SCROLL_LISTBOX | GWS_MOUSE_TRACK;
    ListBoxData record;
    record.listLength = CandidateListLength;
    record.columns = 1;
    // Together with the fixed row count this lets the list be refilled without its length being
    // managed by the entry.
    record.autoPurge = true;
    record.scrollBar = true;
    const uint32_t status = WIN_STATUS_ONE_LINE | WIN_STATUS_NO_FOCUS | WIN_STATUS_ABOVE | WIN_STATUS_HIDDEN;
    return createListBox(nullptr, status, 0, entryHeight, CandidateListWidth, CandidateListHeight, &data, &record,
                         nullptr, true);
}

GameWindow* GameWindowManager::createComboBox(GameWindow* parent, uint32_t status, int32_t x, int32_t y, int32_t width,
                                              int32_t height, WinInstanceData* instData, const ComboBoxData* data,
                                              GameFont* font, bool defaultLook)
{
    GameWindow* window =
        createGadgetWindow(parent, status, x, y, width, height, instData, GWS_COMBO_BOX, GadgetComboBoxSystem,
                           GadgetComboBoxInput, getComboBoxImageDrawFunc(), getComboBoxDrawFunc());
    if (window == nullptr)
        return nullptr;
    const ComboBoxData given = data != nullptr ? *data : ComboBoxData{};
    // Until the parts are made, the attached record still holds the caller's entryData and
    // listBoxData pointers. They are replaced further down by the records of the real parts and
    // must not outlive this call.
    ComboBoxData* own = attachGadgetRecord(window, given);
    own->keepListOpen = false;
    own->entryCount = 0;
    // The parts share the combo box's remaining status, such as image drawing, but not its border,
    // and they are not hidden merely because the combo box starts hidden.
    const uint32_t partStatus = window->getStatus() & ~static_cast<uint32_t>(WIN_STATUS_BORDER | WIN_STATUS_HIDDEN);

    // The button sits at the right end over the full height. In a combo box 120 wide it starts at
    // x 99 and covers the last 21 units.
    WinInstanceData buttonData = comboPartData(window, GWS_PUSH_BUTTON);
    GameWindow* button = createPushButton(window, partStatus | WIN_STATUS_ACTIVE | WIN_STATUS_ENABLED,
                                          width - DropDownWidth, 0, DropDownWidth, height, &buttonData, nullptr, true);

    WinInstanceData editData = comboPartData(window, GWS_ENTRY_FIELD);
    editData.m_textLabelString = "Entry";
    // A copy, because drawTextFromStart may be switched on below and the caller's record must stay
    // as it was.
    TextEntryData entry = given.entryData != nullptr ? *given.entryData : TextEntryData{};
    uint32_t editStatus = partStatus;
    if (!given.isEditable) {
        // A combo box that cannot be edited still has an edit box to show the chosen entry; it
        // just takes no input and draws its text from the beginning.
        editStatus |= WIN_STATUS_NO_INPUT;
        entry.drawTextFromStart = true;
    }
    // The edit box takes what the button leaves over. A combo box narrower than 21 gives it width
    // 0 instead of a negative one.
    GameWindow* edit = createTextEntry(window, editStatus, 0, 0, std::max(width - DropDownWidth, 0), height, &editData,
                                       &entry, font, false);

    WinInstanceData listData = comboPartData(window, GWS_SCROLL_LISTBOX | GWS_HORZ_SLIDER);
    // Besides the border and the hidden flag, the image flag is removed, so the list is created
    // with the plain draw function.
    const uint32_t listStatus =
        (window->getStatus() & ~static_cast<uint32_t>(WIN_STATUS_HIDDEN | WIN_STATUS_IMAGE | WIN_STATUS_BORDER)) |
        WIN_STATUS_ONE_LINE | WIN_STATUS_ABOVE;
    // Placed directly below the combo box, at y equal to its height. Its height here is the combo
    // box's own; the display-row setting is applied at the end.
    GameWindow* list =
        createListBox(window, listStatus, 0, height, width, height, &listData, given.listBoxData, font, false);
    if (list != nullptr) {
        // Hidden explicitly after creation, since the hidden flag was removed from its status.
        list->hide(true);
        listBoxSetClickSound(list, true);
    }

    own->dropDownButton = refOf(button);
    own->editBox = refOf(edit);
    own->listBox = refOf(list);
    // From here the record points at the parts' own records, not at the ones the caller lent.
    own->entryData = gadgetRecord<TextEntryData>(edit);
    own->listBoxData = gadgetRecord<ListBoxData>(list);
    for (GameWindow* part : {button, edit, list})
        giveComboTooltip(part, window);

    // These calls receive just the combo box, so they must come after its record refers to the
    // parts.
    comboBoxSetEditable(window, given.isEditable);
    comboBoxSetMaxChars(window, given.maxChars);
    comboBoxSetMaxDisplay(window, given.maxDisplay);
    assignDefaultGadgetLook(window, font, defaultLook);
    // The text colours are copied after the combo box's own look is final; copying earlier would
    // miss what assignDefaultGadgetLook sets.
    for (GameWindow* part : {edit, list}) {
        if (part == nullptr)
            continue;
        part->setEnabledTextColors(window->getEnabledTextColor(), window->getEnabledTextBorderColor());
        part->setDisabledTextColors(window->getDisabledTextColor(), window->getDisabledTextBorderColor());
        part->setHiliteTextColors(window->getHiliteTextColor(), window->getHiliteTextBorderColor());
    }
    // Leaves the combo box in its closed state, matching keepListOpen, which was cleared above.
    comboBoxHideList(window);
    return window;
}
