/*
 * Runs a list box from two window callbacks, one for mouse and keyboard input and one for system
 * messages, with helper functions that other code calls. The helpers that add, clear, select and
 * read mostly send a system message to the list, whose handler edits the ListBoxData record in the
 * window's user-data slot. All scrolling rests on two values: each row's bottom edge in list
 * pixels and displayPos, the list pixel at the top of the view. A change to the rows must
 * therefore be followed by a new pass over the heights, which also realigns the view and the
 * slider. Selection changes made by input or by message are reported to the owner, so code there
 * can run before the handler returns.
 */
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetSlider.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngine/GameClient/KeyDefs.h"
#include "Platform/Os/Clock.h"

#include <algorithm>
#include <limits>

namespace {

// Text cells wrap this many pixels inside their column.
constexpr int32_t CellWrapInset = 7;
// Row heights are stored in 16 bits, so a taller cell is cut to 32767 instead of wrapping round to
// a negative height.
constexpr int16_t MaxRowHeight = std::numeric_limits<int16_t>::max();
// Scroll parts: arrow buttons 21 x 22, the slider 21 wide, 23 pixels in from the right edge.
constexpr int32_t ScrollPartInset = 23;
constexpr int32_t ScrollPartWidth = 21;
constexpr int32_t ArrowHeight = 22;

// Gate for nearly all entry points: a null window or one without the list box style gives null.
// The style has to be tested first, because the user-data slot is untyped and the cast would read
// another gadget's record as a ListBoxData.
ListBoxData* listData(const GameWindow* window)
{
    if (window == nullptr || (window->getStyle() & GWS_SCROLL_LISTBOX) == 0)
        return nullptr;
    return gadgetRecord<ListBoxData>(window);
}

int32_t fontHeight(const GameWindow* window)
{
    const GameFont* font = window->getFont();
    return font != nullptr ? font->height : 0;
}

bool hasTitle(const GameWindow* window)
{
    return window->getTextLength() > 0;
}

bool oneLine(const GameWindow* window)
{
    return (window->getStatus() & WIN_STATUS_ONE_LINE) != 0;
}

// A slot counts as used only below endPos and with cells present. The range test comes first so
// that a negative or too large row never indexes the vector.
bool rowInUse(const ListBoxData& data, int32_t row)
{
    return row >= 0 && row < data.endPos && !data.rows[row].cells.empty();
}

// The first list pixel of a row.
int32_t rowTop(const ListBoxData& data, int32_t row)
{
    // The extra pixel is the gap counted into every bottom edge. With two rows of height 14 the
    // bottoms are 15 and 30, so row 1 starts at 16 and a row 2 would start at 31.
    return row < 1 ? 0 : data.rows[row - 1].listHeight + 1;
}

int32_t viewBottom(const ListBoxData& data)
{
    return data.displayPos + data.displayHeight;
}

int32_t textHeight(const GameWindow* window, const DisplayString* text)
{
    // A one-line list, or a cell whose string could not be made, takes the plain font height;
    // otherwise the string is measured, so wrapped text yields a taller row.
    if (oneLine(window) || text == nullptr)
        return fontHeight(window);
    int32_t height = 0;
    text->getSize(nullptr, &height);
    return height;
}

int32_t cellHeight(const GameWindow* window, const ListBoxCell& cell)
{
    if (cell.cellType == LISTBOX_TEXT)
        return textHeight(window, cell.text);
    // An image with no height of its own takes the font height, and one with a height gets one
    // pixel more: an image of 20 makes a cell of 21. Empty cells count 0 and leave the row's
    // height to its other cells.
    if (cell.cellType == LISTBOX_IMAGE)
        return cell.height < 1 ? fontHeight(window) : cell.height + 1;
    return 0;
}

int16_t clampedRowHeight(int32_t height)
{
    return static_cast<int16_t>(std::clamp<int32_t>(height, 0, MaxRowHeight));
}

void freeCellString(ListBoxCell& cell)
{
    giveBackDisplayString(cell.text);
}

// Gives the strings back before the row is overwritten, because the cells hold plain pointers and
// would otherwise lose them. The slot ends with no cells and a bottom edge of 0, which is the form
// rowInUse treats as empty.
void emptyRow(ListBoxRow& row)
{
    for (ListBoxCell& cell : row.cells)
        freeCellString(cell);
    row = ListBoxRow{};
}

// Makes cells only for a slot that has none, so existing cells keep their contents. At least one
// cell is made even when the record has no columns.
void giveCells(const ListBoxData& data, ListBoxRow& row)
{
    if (row.cells.empty())
        row.cells.assign(static_cast<size_t>(std::max<int16_t>(data.columns, 1)), ListBoxCell{});
}

void clearSelection(ListBoxData& data)
{
    data.selectPos = -1;
    std::fill(data.selections.begin(), data.selections.end(), -1);
}

// The multi selection's entries before its end marker.
size_t selectionCount(const ListBoxData& data)
{
    // The search stops at the first -1, which a multi-selection list has because its array is one
    // entry longer than the list. A single-selection list with an empty array counts 0.
    return static_cast<size_t>(std::find(data.selections.begin(), data.selections.end(), -1) - data.selections.begin());
}

void removeSelection(ListBoxData& data, int32_t row)
{
    // Only the part before the end marker is compacted, then the tail is refilled with -1.
    // Removing 3 from 1, 3, 5, -1 gives 1, 5, -1, -1, and the order of the remaining rows is kept.
    auto end = data.selections.begin() + static_cast<std::ptrdiff_t>(selectionCount(data));
    auto kept = std::remove(data.selections.begin(), end, row);
    std::fill(kept, data.selections.end(), -1);
}

// Appends or removes the row from the multi selection; the array always keeps its end marker.
void toggleSelection(ListBoxData& data, int32_t row)
{
    const size_t count = selectionCount(data);
    if (std::find(data.selections.begin(), data.selections.begin() + static_cast<std::ptrdiff_t>(count), row) !=
        data.selections.begin() + static_cast<std::ptrdiff_t>(count)) {
        removeSelection(data, row);
        return;
    }
    // The last entry is kept for the marker: a list of 3 rows has 4 entries, so at most 3 rows can
    // be stored. When there is no room the row is simply not added.
    if (count + 1 < data.selections.size())
        data.selections[count] = row;
}

// Rows from `from` on moved by `by` (removed rows already left the selection).
void shiftSelection(ListBoxData& data, int32_t from, int32_t by)
{
    // Both the single selection and the array are moved, so the same rows stay selected after an
    // insertion or removal. When rows are removed, the caller must first drop them from the
    // selection, or a stale index would be shifted onto another row.
    if (data.selectPos >= from)
        data.selectPos += by;
    for (size_t i = 0; i < selectionCount(data); ++i)
        if (data.selections[i] >= from)
            data.selections[i] += by;
}

void dropFromSelection(ListBoxData& data, int32_t row)
{
    if (data.selectPos == row)
        data.selectPos = -1;
    removeSelection(data, row);
}

int32_t rowAtListPixel(const ListBoxData& data, int32_t pixel)
{
    for (int32_t i = 0; i < data.endPos; ++i) {
        // Once the previous row ends below the view, no later row can be on screen, so the search
        // gives up early. With bottoms 15, 30 and 45, pixel 20 finds row 1, the first whose bottom
        // is greater.
        if (i > 0 && data.rows[i - 1].listHeight > viewBottom(data))
            return -1;
        if (data.rows[i].listHeight > pixel)
            return i;
    }
    return -1;
}

int32_t rowUnderPoint(const GameWindow* window, WindowMsgData packed)
{
    int32_t row = -1;
    listBoxRowColumnAt(window, unpackX(packed), unpackY(packed), &row, nullptr);
    return row;
}

// The slider's range follows the rows; with `sendValue` its thumb follows displayPos.
void syncSlider(ListBoxData& data, bool sendValue)
{
    GameWindow* slider = gadgetPart(data.slider);
    SliderData* bar = slider != nullptr ? gadgetRecord<SliderData>(slider) : nullptr;
    if (bar == nullptr)
        return;
    // The range is the height that does not fit plus 3 pixels. A total of 160 in a view of 100
    // gives a maximum of 63, and a list that fits gives 0.
    bar->maxVal = std::max(0, data.totalHeight - data.displayHeight + 3);
    const GameWindow* thumb = slider->getFirstChild();
    const int32_t track = slider->getHeight() - (thumb != nullptr ? thumb->getHeight() : 0);
    // Rows that fit give maximum 0: the thumb stays at the top and nothing divides by the range.
    bar->pixelsPerUnit = bar->maxVal > 0 ? static_cast<float>(track) / static_cast<float>(bar->maxVal) : 0.0f;
    // The slider counts the opposite way to the list: its maximum stands for the top of the list.
    // With a maximum of 63, displayPos 0 sends 63 and displayPos 43 sends 20. WMSG_SLIDER_TRACK
    // turns the value back.
    if (sendValue && TheWindowManager != nullptr)
        TheWindowManager->sendSystemMessage(slider, WMSG_SLIDER_SET_VALUE,
                                            static_cast<WindowMsgData>(bar->maxVal - data.displayPos), 0);
}

// The first row whose bottom lies below displayPos; 0 when none.
int32_t topRow(const ListBoxData& data)
{
    for (int32_t i = 0; i < data.endPos; ++i)
        if (data.rows[i].listHeight > data.displayPos)
            return i;
    return 0;
}

// Walks up from the last row to the first one that ends at or above the view's bottom. If it ends
// above, the row after it is the one cut by the edge and is the answer, unless there is none. With
// bottoms 15, 30, 45 and a view bottom of 40, row 1 ends at 30 and the answer is row 2. An empty
// list answers 0.
int32_t bottomRow(const ListBoxData& data)
{
    for (int32_t i = data.endPos - 1; i >= 0; --i) {
        const int32_t bottom = data.rows[i].listHeight;
        if (bottom == viewBottom(data))
            return i;
        if (bottom < viewBottom(data))
            return i == data.endPos - 1 ? i : i + 1;
    }
    return 0;
}

// Moves the view by whole rows, counted from the row now at its top, and puts displayPos exactly
// on a row's first pixel. A delta of 0 therefore realigns: with bottoms 15, 30, 45 and displayPos
// 20, the top row is 1 and displayPos becomes 16. Without update the view stays put and only the
// slider's range is renewed.
void scrollRows(ListBoxData& data, int32_t delta, bool update)
{
    int32_t target = topRow(data) + delta;
    if (target < 0)
        target = 0;
    else
        target = std::min<int32_t>(target, data.endPos - 1);
    if (update)
        data.displayPos = target < 1 ? 0 : data.rows[target - 1].listHeight + 1;
    syncSlider(data, update);
}

// Rebuilds every bottom edge from the cells: heights 14, 14 and 28 give bottoms 15, 30 and 59 and
// a total of 59. It has to run after rows are added, removed or rewrapped, since the scrolling and
// hit tests read the stored bottoms.
void computeHeights(const GameWindow* window, ListBoxData& data)
{
    int32_t sum = 0;
    for (int32_t i = 0; i < data.endPos; ++i) {
        ListBoxRow& row = data.rows[i];
        if (row.cells.empty())
            continue;
        int32_t height = 0;
        for (const ListBoxCell& cell : row.cells)
            height = std::max(height, cellHeight(window, cell));
        row.height = clampedRowHeight(height);
        sum += row.height + 1;
        row.listHeight = sum;
    }
    data.totalHeight = sum;
    // The old displayPos may now fall inside a row or beyond the end, so the view is snapped to a
    // row start and the slider gets the new range.
    scrollRows(data, 0, true);
}

// Scrolls until the row lies wholly in the view (or the view stops moving).
void scrollRowIntoView(ListBoxData& data, int32_t row)
{
    for (;;) {
        const int32_t before = data.displayPos;
        // Moves one row per pass and compares displayPos with its value before the step, so a row
        // that is already in view leaves the loop at once.
        if (rowTop(data, row) < data.displayPos)
            scrollRows(data, -1, true);
        else if (data.rows[row].listHeight > viewBottom(data))
            scrollRows(data, +1, true);
        if (data.displayPos == before)
            break;
    }
    scrollRows(data, 0, true);
}

void setTop(ListBoxData& data, int32_t row)
{
    row = std::clamp<int32_t>(row, 0, std::max<int32_t>(data.endPos - 1, 0));
    data.displayPos = rowTop(data, row);
    // Near the end the view is pulled back so that it does not run past the last row. With ten
    // rows of height 14, a total of 150 and a view of 100, asking for row 8 first gives 121, then
    // 50, and the final realignment gives 46, the top of row 3.
    if (viewBottom(data) >= data.totalHeight)
        data.displayPos = std::max(0, data.totalHeight - data.displayHeight);
    scrollRows(data, 0, true);
}

// Removes the rows [0, count) or one row, moving the later ones up.
void removeRows(ListBoxData& data, int32_t first, int32_t count)
{
    // The rows leave the selection while their indexes are still the old ones; only then are the
    // later rows moved and the later indexes lowered. Removing row 2 while row 5 is selected
    // leaves 4 selected.
    for (int32_t i = first; i < first + count; ++i) {
        emptyRow(data.rows[i]);
        dropFromSelection(data, i);
    }
    // The emptied slots travel to the end of the used range, so the slots from endPos on stay
    // empty. The bottoms that move along are still the old ones, so the caller has to recompute
    // the heights.
    std::rotate(data.rows.begin() + first, data.rows.begin() + first + count, data.rows.begin() + data.endPos);
    data.endPos = static_cast<int16_t>(data.endPos - count);
    shiftSelection(data, first + count, -count);
}

void insertRowBefore(ListBoxData& data, int32_t row)
{
    // The free slot at endPos is rotated into place and the rows from there on move down by one.
    // The caller must have checked that endPos is below listLength, or there is no slot to rotate.
    std::rotate(data.rows.begin() + row, data.rows.begin() + data.endPos, data.rows.begin() + data.endPos + 1);
    data.rows[row] = ListBoxRow{};
    ++data.endPos;
    shiftSelection(data, row, +1);
}

// A null array, a count below 1, or a first row outside the list clears the selection and is still
// reported. For a single-selection list, a first row inside the list but not in use changes
// nothing and reports nothing.
void setSelection(GameWindow* window, ListBoxData& data, const int32_t* rows, int32_t count)
{
    const int32_t first = rows != nullptr && count > 0 ? rows[0] : -1;
    if (first < 0 || first >= data.listLength) {
        clearSelection(data);
    } else if (data.multiSelect) {
        clearSelection(data);
        size_t stored = 0;
        // Rows are taken until the first one that is invalid or not in use; those after it are
        // ignored. Storing also stops one entry short of the array's size so that the -1 marker
        // survives.
        for (int32_t i = 0; i < count && i < data.endPos; ++i) {
            const int32_t row = rows[i];
            if (row < 0 || row >= data.listLength || !rowInUse(data, row) || stored + 1 >= data.selections.size())
                break;
            data.selections[stored++] = row;
        }
    } else {
        if (!rowInUse(data, first))
            return;
        data.selectPos = first;
        const GameWindow* parent = window->getParent();
        // A list inside a combo box keeps its scroll position here. Any other list scrolls just
        // far enough to show the chosen row.
        if (parent == nullptr || (parent->getStyle() & GWS_COMBO_BOX) == 0) {
            const int32_t bottom = data.rows[first].listHeight;
            if (bottom < data.displayPos) {
                setTop(data, first);
            } else if (bottom > viewBottom(data)) {
                // Aligns the row's bottom with the bottom of the view: a bottom of 150 in a view
                // of 100 gives 50, which the next step snaps to a row start. Row 0 is shown from
                // its top instead.
                data.displayPos = first == 0 ? 0 : bottom - data.displayHeight;
                scrollRows(data, 0, true);
            }
        }
    }
    // After a multi selection selectPos is -1, so the owner gets -1 and has to ask for the array
    // to learn which rows are selected.
    notifyGadgetOwner(window, WMSG_LISTBOX_SELECTED, static_cast<WindowMsgData>(data.selectPos));
}

// Unlike text, an image never pushes rows down: a row in use has its cell replaced in place, and a
// row at or past endPos becomes an append. Returns -1 for a bad row or column or a full list.
int32_t addImageCell(GameWindow* window, ListBoxData& data, const ListBoxEntryRequest& request, Color colour)
{
    int32_t row = request.row;
    const int32_t column = request.column == -1 ? 0 : request.column;
    if (column < 0 || column >= data.columns || row >= data.listLength || row < -1)
        return -1;
    if (row == -1 || row >= data.endPos) {
        if (data.endPos >= data.listLength)
            return -1;
        row = data.endPos++;
    }
    ListBoxRow& slot = data.rows[row];
    giveCells(data, slot);
    ListBoxCell& cell = slot.cells[column];
    freeCellString(cell);
    // The caller's data on the cell outlives the change of content, so it is saved before the
    // whole cell is overwritten. The old string is given back first, because the new cell holds no
    // pointer to it.
    void* const userData = cell.userData;
    cell = ListBoxCell{LISTBOX_IMAGE, colour, nullptr, request.image, userData, request.width, request.height};
    computeHeights(window, data);
    return row;
}

int32_t addEntry(GameWindow* window, ListBoxData& data, const ListBoxEntryRequest& request, Color colour)
{
    ListBoxEntryRequest q = request;
    if (q.row >= data.listLength || q.row < -1)
        return -1;
    // A row past the used ones is treated as an append, so no gap of empty slots can arise: row 8
    // in a list of 5 entries becomes row 5.
    if (q.row >= data.endPos)
        q.row = -1;
    const bool append = q.row == -1;
    const bool inserts = append || (rowInUse(data, q.row) && !q.overwrite);
    // Only an entry that needs a new slot can find the list full; an overwrite goes through. A
    // full list either refuses the entry or, with autoPurge, drops its first row to make room.
    if (inserts && data.endPos >= data.listLength) {
        if (!data.autoPurge || data.endPos < 1)
            return -1;
        TheWindowManager->sendSystemMessage(window, WMSG_LISTBOX_DELETE_TOP_ROWS, 1, 0);
        if (!append)
            q.row = std::max(0, q.row - 1); // the row it named moved up with the others
    }
    int32_t row = -1;
    if (q.cellType == LISTBOX_TEXT)
        row = listBoxAddTextCell(q.text, colour, q.row, q.column, window, q.overwrite);
    else if (q.cellType == LISTBOX_IMAGE)
        row = addImageCell(window, data, q, colour);
    if (row < 0)
        return -1;
    if (data.autoScroll) {
        // An append watches the last row, any other entry the row it landed in. The view moves
        // down row by row until that row's bottom lies above the view's bottom.
        const int32_t watched = append ? data.endPos - 1 : row;
        while (data.rows[watched].listHeight >= viewBottom(data)) {
            const int32_t before = data.displayPos;
            scrollRows(data, +1, true);
            if (data.displayPos == before)
                break; // a row taller than the view never fits
        }
    }
    // Overwriting the selected row clears the selection, as its content has changed. Inserting in
    // front of the selected row has already moved selectPos on by one, so that selection normally
    // stays.
    if (!data.multiSelect && request.row == data.selectPos && request.row != -1)
        data.selectPos = -1;
    return row;
}

void resize(GameWindow* window, ListBoxData& data, int32_t width, int32_t height)
{
    GameWindow* up = gadgetPart(data.upButton);
    GameWindow* down = gadgetPart(data.downButton);
    GameWindow* slider = gadgetPart(data.slider);
    const int32_t upHeight = up != nullptr ? up->getHeight() : 0;
    if (up != nullptr)
        up->setPosition(width - up->getWidth() - 2, 2);
    if (down != nullptr)
        down->setPosition(width - down->getWidth() - 2, height - down->getHeight() - 2);
    if (slider != nullptr) {
        // Leaves 2 pixels outside each arrow and 1 between arrow and slider. With height 200 and
        // arrows of 22 the slider is 150 high and starts at 25, so it ends at 175 and the down
        // arrow starts at 176.
        slider->setSize(slider->getWidth(), std::max(height - 2 * upHeight - 6, 0));
        slider->setPosition(width - slider->getWidth() - 2, upHeight + 3);
    }
    data.displayHeight = hasTitle(window) ? height - fontHeight(window) : height;
    const int32_t usable = width - (slider != nullptr ? slider->getWidth() : 0);
    // A single column takes all the width the slider leaves. Several columns are recomputed only
    // when both the widths and the percentages have one value per column; otherwise the old widths
    // stay.
    if (data.columns == 1 && !data.columnWidth.empty()) {
        data.columnWidth[0] = usable;
    } else if (data.columns > 1 && data.columnWidth.size() == static_cast<size_t>(data.columns) &&
               data.columnWidthPercent.size() == static_cast<size_t>(data.columns)) {
        for (int32_t i = 0; i < data.columns; ++i)
            data.columnWidth[i] = listBoxColumnPixels(usable, data.columnWidthPercent[i]);
    }
    // The view height is already updated here, so the realignment and the slider range use the new
    // size.
    computeHeights(window, data);
}

// A single-selection list's left release.
void clickRow(GameWindow* window, ListBoxData& data, WindowMsgData position)
{
    const int32_t s = data.selectPos;
    const int32_t r = rowUnderPoint(window, position);
    const uint32_t now = currentTimeMs();
    // The second click of a pair counts when it hits the selected row, or when nothing is selected
    // and it hits a row in use. The latter covers a first click that switched the row off: the row
    // is then no longer selected, yet the pair is still a double click.
    if (data.lastClickValid && Os::elapsedMilliseconds(now, data.lastClickTime) < Os::DoubleClickTimeMs &&
        (r == s || (s == -1 && rowInUse(data, r)))) {
        data.lastClickValid = false;
        data.lastClickTime = 0;
        notifyGadgetOwner(window, WMSG_LISTBOX_DOUBLE_CLICKED, static_cast<WindowMsgData>(s != -1 ? s : r));
    }
    int32_t selected = -1;
    if (r >= 0)
        selected = r == s && !data.forceSelect ? -1 : r;
    if (selected == -1 && data.forceSelect)
        selected = s;
    data.selectPos = selected;
    data.lastClickTime = now;
    data.lastClickValid = true;
}

void moveSelection(ListBoxData& data, bool down)
{
    if (data.endPos < 1)
        return;
    // With nothing selected, either direction starts at row 0. At the first and last row the
    // selection stays where it is and does not wrap round.
    if (data.selectPos == -1)
        data.selectPos = 0;
    else if (down && data.selectPos < data.endPos - 1)
        ++data.selectPos;
    else if (!down && data.selectPos > 0)
        --data.selectPos;
    scrollRowIntoView(data, data.selectPos);
}

void rightClick(GameWindow* window, WindowMsgData position)
{
    if (TheWindowManager != nullptr)
        TheWindowManager->setFocus(window);
    // The click record lives on this stack frame, so its pointer is only good during the
    // notification; an owner that needs the values later has to copy them.
    ListBoxRightClick click{unpackX(position), unpackY(position), -1};
    listBoxRowColumnAt(window, click.x, click.y, &click.row, nullptr);
    notifyGadgetOwner(window, WMSG_LISTBOX_RIGHT_CLICKED, pointerParameter(&click));
}

// The input both kinds answer alike; true when handled.
bool sharedInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgHandledType& answer)
{
    switch (message) {
    case WMSG_LEFT_DRAG:
        if ((window->getStyle() & GWS_MOUSE_TRACK) != 0)
            notifyGadgetOwner(window, WMSG_BUTTON_DRAG, 0);
        break;
    case WMSG_MOUSE_ENTERING:
    case WMSG_MOUSE_LEAVING: trackGadgetMouse(window, message, 0); break;
    case WMSG_RIGHT_UP: rightClick(window, data1); break;
    default: return false;
    }
    answer = MSG_HANDLED;
    return true;
}

void freeListBox(GameWindow* window)
{
    ListBoxData* data = listData(window);
    if (data == nullptr)
        return;
    // The strings are given back first, while the record still lists them. Freeing the record
    // alone would drop the plain pointers in its cells.
    for (ListBoxRow& row : data->rows)
        emptyRow(row);
    freeGadgetRecord<ListBoxData>(window);
}

} // namespace

// Input for a single-selection list. The shared cases run first, which is why the right button's
// release does not appear in the switch below.
WindowMsgHandledType GadgetListBoxInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2)
{
    ListBoxData* data = listData(window);
    if (data == nullptr || TheWindowManager == nullptr)
        return MSG_IGNORED;
    WindowMsgHandledType answer = MSG_IGNORED;
    if (sharedInput(window, message, data1, answer))
        return answer;
    switch (message) {
    case WMSG_LEFT_DOWN:
    case WMSG_RIGHT_DOWN: listBoxPlayClick(window); return MSG_HANDLED;
    case WMSG_LEFT_UP:
        TheWindowManager->setFocus(window);
        clickRow(window, *data, data1);
        notifyGadgetOwner(window, WMSG_LISTBOX_SELECTED, static_cast<WindowMsgData>(data->selectPos));
        return MSG_HANDLED;
    case WMSG_WHEEL_UP:
        if (data->endPos > 0)
            scrollRows(*data, -1, true);
        return MSG_HANDLED;
    case WMSG_WHEEL_DOWN:
        // Stops as soon as the last row's bottom is in view. Scrolling up needs no such test,
        // because the target row is clamped at 0.
        if (data->endPos > 0 && data->rows[data->endPos - 1].listHeight > viewBottom(*data))
            scrollRows(*data, +1, true);
        return MSG_HANDLED;
    case WMSG_KEY: {
        const bool press = isKeyPress(data2);
        // Handled keys answer MSG_HANDLED for press and release alike, although only one of the
        // two acts. Moving keys act on the press, Enter and Space on the release.
        switch (data1) {
        case KEY_TAB:
        case KEY_RIGHT:
            if (press)
                TheWindowManager->focusNextInTabList(window);
            return MSG_HANDLED;
        case KEY_LEFT:
            if (press)
                TheWindowManager->focusPrevInTabList(window);
            return MSG_HANDLED;
        case KEY_ENTER:
        case KEY_SPACE:
            if ((data2 & KEY_BIT_UP) != 0) {
                listBoxPlayClick(window);
                notifyGadgetOwner(window, WMSG_LISTBOX_DOUBLE_CLICKED, static_cast<WindowMsgData>(data->selectPos));
            }
            return MSG_HANDLED;
        case KEY_UP:
        case KEY_DOWN:
            if (press) {
                moveSelection(*data, data1 == KEY_DOWN);
                notifyGadgetOwner(window, WMSG_LISTBOX_SELECTED, static_cast<WindowMsgData>(data->selectPos));
            }
            return MSG_HANDLED;
        default:
            // The first-letter search needs the keyboard's characters of the key
            // (listBoxFindByCharacters); it joins when the keyboard can tell them.
            return MSG_IGNORED;
        }
    }
    default: return MSG_IGNORED;
    }
}

// Input for a multi-selection list: a click toggles one row and leaves the others selected. The
// keyboard does nothing here; Tab is merely swallowed.
WindowMsgHandledType GadgetListBoxMultiInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                             WindowMsgData data2)
{
    (void)data2;
    ListBoxData* data = listData(window);
    if (data == nullptr || TheWindowManager == nullptr)
        return MSG_IGNORED;
    WindowMsgHandledType answer = MSG_IGNORED;
    if (sharedInput(window, message, data1, answer))
        return answer;
    switch (message) {
    case WMSG_LEFT_DOWN: listBoxPlayClick(window); return MSG_HANDLED;
    case WMSG_LEFT_UP: {
        TheWindowManager->setFocus(window);
        const int32_t row = rowUnderPoint(window, data1);
        if (row >= 0)
            toggleSelection(*data, row);
        // The owner gets the row that was clicked, not the selection, and cannot tell from it
        // whether the row was switched on or off. A click on no row sends -1 and leaves the
        // selection as it was.
        notifyGadgetOwner(window, WMSG_LISTBOX_SELECTED, static_cast<WindowMsgData>(row));
        return MSG_HANDLED;
    }
    case WMSG_WHEEL_UP:
        // In this list the wheel depends on the arrow buttons: without them it is handled but
        // scrolls nothing.
        if (gadgetPart(data->upButton) != nullptr && data->displayPos > 0)
            scrollRows(*data, -1, true);
        return MSG_HANDLED;
    case WMSG_WHEEL_DOWN:
        if (gadgetPart(data->downButton) != nullptr && viewBottom(*data) <= data->totalHeight)
            scrollRows(*data, +1, true);
        return MSG_HANDLED;
    case WMSG_KEY: return data1 == KEY_TAB ? MSG_HANDLED : MSG_IGNORED;
    default: return MSG_IGNORED;
    }
}

WindowMsgHandledType GadgetListBoxSystem(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2)
{
    // Destroying is answered before the record and the window manager are checked, so the record
    // is freed even if the manager is already gone. It also does no harm on a window that has no
    // record.
    if (message == WMSG_DESTROY) {
        freeListBox(window);
        return MSG_HANDLED;
    }
    if (message == WMSG_CREATE)
        return MSG_HANDLED;
    ListBoxData* data = listData(window);
    if (data == nullptr || TheWindowManager == nullptr)
        return MSG_IGNORED;
    switch (message) {
    case WMSG_INPUT_FOCUS: answerGadgetFocus(window, data1, data2); return MSG_HANDLED;
    case WMSG_SET_TEXT: setTextFromMessage(window, data1); return MSG_HANDLED;
    case WMSG_RESIZED:
        resize(window, *data, static_cast<int32_t>(data1), static_cast<int32_t>(data2));
        return MSG_HANDLED;
    case WMSG_BUTTON_DRAG:
    case WMSG_SELECTED: {
        // Both arrow presses and drags held on an arrow arrive here with the sending child as the
        // first parameter. A child that is neither arrow is ignored, so the message is not
        // claimed.
        const GameWindow* child = parameterPointer<const GameWindow>(data1);
        if (child != nullptr && child == gadgetPart(data->upButton)) {
            if (data->displayPos > 0)
                scrollRows(*data, -1, true);
        } else if (child != nullptr && child == gadgetPart(data->downButton)) {
            if (viewBottom(*data) <= data->totalHeight)
                scrollRows(*data, +1, true);
        } else {
            return MSG_IGNORED;
        }
        return MSG_HANDLED;
    }
    case WMSG_SLIDER_TRACK: {
        const SliderData* bar = gadgetRecord<SliderData>(gadgetPart(data->slider));
        const int32_t maxVal = bar != nullptr ? bar->maxVal : 0;
        // Undoes the reversal in syncSlider. For a total of 160, a view of 100 and a maximum of
        // 63, value 63 gives 0 and value 20 gives 43, while value 0 is held at 61 by the second
        // bound. The position is not snapped to a row, so dragging moves the list by pixels.
        const int32_t pos = std::min(maxVal - static_cast<int32_t>(data2), data->totalHeight - data->displayHeight + 1);
        data->displayPos = std::max(0, pos);
        return MSG_HANDLED;
    }
    case WMSG_LISTBOX_ADD_ENTRY: {
        const auto* request = parameterPointer<const ListBoxEntryRequest>(data1);
        if (request == nullptr)
            return static_cast<WindowMsgHandledType>(-1);
        // The row index travels back as the message's answer, with -1 for failure; senders cast it
        // to int32_t again.
        return static_cast<WindowMsgHandledType>(addEntry(window, *data, *request, static_cast<Color>(data2)));
    }
    case WMSG_LISTBOX_DELETE_ENTRY: {
        const int32_t row = static_cast<int32_t>(data1);
        if (row >= 0 && row < data->endPos) {
            removeRows(*data, row, 1);
            computeHeights(window, *data);
        }
        return MSG_HANDLED;
    }
    case WMSG_LISTBOX_RESET: {
        for (ListBoxRow& row : data->rows)
            emptyRow(row);
        const bool keepScroll = data1 == 1;
        if (!keepScroll)
            data->displayPos = 0;
        // The selection and the counters are cleared before the slider is updated, because its
        // range is worked out from totalHeight.
        clearSelection(*data);
        data->totalHeight = 0;
        data->endPos = 0;
        // The kept scroll stays where it was; the slider takes the empty list's range.
        if (keepScroll)
            syncSlider(*data, true);
        else
            scrollRows(*data, 0, true);
        return MSG_HANDLED;
    }
    case WMSG_LISTBOX_SET_SELECTION:
        setSelection(window, *data, parameterPointer<const int32_t>(data1), static_cast<int32_t>(data2));
        return MSG_HANDLED;
    case WMSG_LISTBOX_GET_SELECTION:
        if (data2 != 0) {
            if (data->multiSelect)
                *parameterPointer<const int32_t*>(data2) = data->selections.data();
            else
                *parameterPointer<int32_t>(data2) = data->selectPos;
        }
        return MSG_HANDLED;
    case WMSG_LISTBOX_TOGGLE_MULTI_SELECTION: {
        const int32_t row = static_cast<int32_t>(static_cast<intptr_t>(data1));
        if (!data->multiSelect)
            return MSG_HANDLED;
        // A negative row clears the whole selection, and an empty slot is ignored. No notification
        // is sent for either, nor for a toggle made this way.
        if (row < 0)
            clearSelection(*data);
        else if (row < data->listLength && !data->rows[row].cells.empty())
            toggleSelection(*data, row);
        return MSG_HANDLED;
    }
    case WMSG_LISTBOX_GET_TEXT: {
        const auto* at = parameterPointer<const ListBoxCellAddress>(data1);
        auto* out = parameterPointer<ListBoxCellText>(data2);
        if (at == nullptr || out == nullptr)
            return MSG_HANDLED;
        *out = ListBoxCellText{};
        // The answer was blanked just above, so an address outside the list, an empty slot or an
        // image cell yields empty text and colour 0.
        if (at->column >= 0 && at->column < data->columns && at->row >= 0 && at->row < data->listLength &&
            !data->rows[at->row].cells.empty()) {
            const ListBoxCell& cell = data->rows[at->row].cells[at->column];
            if (cell.cellType == LISTBOX_TEXT && cell.text != nullptr)
                *out = ListBoxCellText{cell.text->getText(), cell.color};
        }
        return MSG_HANDLED;
    }
    case WMSG_LISTBOX_SET_UP_BUTTON:
        data->upButton = TheWindowManager->refOf(parameterPointer<GameWindow>(data1));
        return MSG_HANDLED;
    case WMSG_LISTBOX_SET_DOWN_BUTTON:
        data->downButton = TheWindowManager->refOf(parameterPointer<GameWindow>(data1));
        return MSG_HANDLED;
    case WMSG_LISTBOX_SET_SLIDER:
        data->slider = TheWindowManager->refOf(parameterPointer<GameWindow>(data1));
        return MSG_HANDLED;
    case WMSG_LISTBOX_DELETE_TOP_ROWS: {
        const int32_t count = static_cast<int32_t>(data1);
        if (count < 1 || data->endPos < count)
            return MSG_HANDLED;
        removeRows(*data, 0, count);
        // The moved rows still carry their old bottoms here, and the scroll relies on that. With
        // rows of height 14 and displayPos 76 (row 5), removing one row gives top row 4 and target
        // 3, whose old start is 61. The new heights then make 61 the start of row 4, the former
        // row 5, so the view stays on the same row. Recomputing first would break this.
        if (data->displayPos >= 1)
            scrollRows(*data, -count, true);
        computeHeights(window, *data);
        return MSG_HANDLED;
    }
    case WMSG_LISTBOX_SET_TOP: setTop(*data, static_cast<int32_t>(data1)); return MSG_HANDLED;
    case WMSG_LISTBOX_GET_ITEM_DATA:
    case WMSG_LISTBOX_SET_ITEM_DATA: {
        const auto* at = parameterPointer<const ListBoxCellAddress>(data1);
        // Tests the address once for both messages. A read of an absent cell writes null, so the
        // caller's variable is set either way, and a write to one is dropped.
        const bool present = at != nullptr && at->column >= 0 && at->column < data->columns && rowInUse(*data, at->row);
        if (message == WMSG_LISTBOX_GET_ITEM_DATA) {
            if (data2 != 0)
                *parameterPointer<void*>(data2) = present ? data->rows[at->row].cells[at->column].userData : nullptr;
        } else if (present) {
            data->rows[at->row].cells[at->column].userData = reinterpret_cast<void*>(data2);
        }
        return MSG_HANDLED;
    }
    default: return MSG_IGNORED;
    }
}

// ---- the list box's own operations ----

void listBoxSetLength(GameWindow* listBox, int32_t length)
{
    ListBoxData* data = listData(listBox);
    if (data == nullptr || data->columns < 1 || length < 0)
        return;
    length = std::min<int32_t>(length, std::numeric_limits<int16_t>::max());
    // The strings of the rows being cut off have to be given back before the resize destroys their
    // cells. When the list grows the loop does not run.
    for (int32_t i = length; i < static_cast<int32_t>(data->rows.size()); ++i)
        emptyRow(data->rows[i]);
    data->rows.resize(static_cast<size_t>(length));
    data->listLength = static_cast<int16_t>(length);
    // Rows in use beyond the new length are gone.
    data->endPos = static_cast<int16_t>(std::min<int32_t>(data->endPos, length));
    if (data->selectPos >= length)
        data->selectPos = -1;
    // The array is rebuilt for the new length plus its end marker, which drops the whole multi
    // selection, even for rows that remain.
    if (data->multiSelect)
        data->selections.assign(static_cast<size_t>(length) + 1, -1);
    computeHeights(listBox, *data);
}

void listBoxScrollRows(GameWindow* listBox, int32_t delta, bool update)
{
    if (ListBoxData* data = listData(listBox))
        scrollRows(*data, delta, update);
}

void listBoxComputeHeights(GameWindow* listBox)
{
    if (ListBoxData* data = listData(listBox))
        computeHeights(listBox, *data);
}

// Puts text into a cell and returns its row, or -1 for a bad address or a full list. A row of -1
// or past the end appends; a used row is written in place with overwrite, and otherwise gets a new
// row inserted before it. To fill a second column of a row, the caller therefore has to pass
// overwrite.
int32_t listBoxAddTextCell(const UnicodeString& text, Color colour, int32_t row, int32_t column, GameWindow* listBox,
                           bool overwrite)
{
    ListBoxData* data = listData(listBox);
    if (data == nullptr || column >= data->columns || column < -1 || row >= data->listLength || row < -1)
        return -1;
    if (column == -1)
        column = 0;
    bool isNew = false;
    if (row == -1 || row >= data->endPos) {
        if (data->endPos >= data->listLength)
            return -1;
        row = data->endPos++;
    } else if (!data->rows[row].cells.empty() && !overwrite) {
        if (data->endPos >= data->listLength)
            return -1;
        insertRowBefore(*data, row);
        isNew = true;
    }
    ListBoxRow& slot = data->rows[row];
    if (slot.cells.empty()) {
        giveCells(*data, slot);
        isNew = true;
    }
    ListBoxCell& cell = slot.cells[column];
    // Only the display fields are set, so userData stays on an overwritten cell, and an existing
    // display string is reused rather than replaced.
    cell.cellType = LISTBOX_TEXT;
    cell.color = colour;
    cell.image = nullptr;
    if (cell.text == nullptr && TheDisplayStringManager != nullptr)
        cell.text = TheDisplayStringManager->newDisplayString();
    if (cell.text != nullptr) {
        // The wrap width is set before the text is measured for the row height. A column of 150
        // pixels wraps at 143; a one-line list sets no wrap.
        if (!oneLine(listBox))
            cell.text->setWordWrap(data->columnWidth[column] - CellWrapInset);
        cell.text->setFont(listBox->getFont());
        cell.text->setText(text);
    }
    if (!overwrite) {
        computeHeights(listBox, *data);
        return row;
    }
    // An overwrite only grows the row; the later rows keep their bottoms.
    const int32_t grown = textHeight(listBox, cell.text);
    const int32_t old = slot.height;
    if (grown > old) {
        // A slot filled for the first time has no bottom yet and starts from the row above. With a
        // previous bottom of 30 and text 14 high, the growth is 14 plus the 1-pixel gap and the
        // bottom becomes 45. A row that was already there has its gap counted, so growing from 14
        // to 28 adds 14.
        int32_t bottom = slot.listHeight;
        if (bottom == 0 && row > 0)
            bottom = data->rows[row - 1].listHeight;
        const int32_t by = grown - old + (isNew ? 1 : 0);
        slot.height = clampedRowHeight(grown);
        slot.listHeight = bottom + by;
        data->totalHeight += by;
        scrollRows(*data, 0, true);
    }
    return row;
}

// Builds the two arrows and the slider as children owned by the list box and stores references to
// them. Sizes come from the window as it is now; later changes go through WMSG_RESIZED.
void listBoxCreateScrollParts(GameWindow* listBox)
{
    ListBoxData* data = listData(listBox);
    if (data == nullptr || TheWindowManager == nullptr)
        return;
    const uint32_t track = listBox->getStyle() & GWS_MOUSE_TRACK;
    // The parts take over the list's status, but not its hidden, no-input and border bits, so a
    // list that is hidden while being built still gets visible, working parts.
    const uint32_t status =
        (listBox->getStatus() & ~static_cast<uint32_t>(WIN_STATUS_HIDDEN | WIN_STATUS_NO_INPUT | WIN_STATUS_BORDER)) |
        WIN_STATUS_ACTIVE | WIN_STATUS_ENABLED | WIN_STATUS_IMAGE;
    const int32_t f = fontHeight(listBox);
    const bool t = hasTitle(listBox);
    const int32_t w = listBox->getWidth();
    const int32_t h = listBox->getHeight();
    const int32_t x = w - ScrollPartInset;

    WinInstanceData button;
    button.m_owner = listBox;
    button.m_style = GWS_PUSH_BUTTON | track;
    GameWindow* up = TheWindowManager->createPushButton(listBox, status, x, t ? f + 3 : 2, ScrollPartWidth, ArrowHeight,
                                                        &button, nullptr, true);
    WinInstanceData downData = button;
    GameWindow* down = TheWindowManager->createPushButton(listBox, status, x, h - 24, ScrollPartWidth, ArrowHeight,
                                                          &downData, nullptr, true);
    WinInstanceData sliderData;
    sliderData.m_owner = listBox;
    sliderData.m_style = GWS_VERT_SLIDER | track;
    const SliderData range{};
    // A title moves the slider down by its height plus 1 and shortens it by the same amount, so
    // its lower end stays at h - 25, one pixel above the down arrow.
    GameWindow* slider =
        TheWindowManager->createSlider(listBox, status, x, t ? f + 26 : 25, ScrollPartWidth,
                                       std::max((t ? h - f - 1 : h) - 50, 0), &sliderData, &range, nullptr, true);
    if (SliderData* bar = gadgetRecord<SliderData>(slider)) {
        bar->minVal = 0;
        bar->maxVal = 0;
    }
    data->upButton = TheWindowManager->refOf(up);
    data->downButton = TheWindowManager->refOf(down);
    data->slider = TheWindowManager->refOf(slider);
    data->scrollBar = true;
}

int32_t listBoxColumnPixels(int32_t rowWidth, int32_t percent)
{
    // The product is formed in 64 bits so that a large width cannot overflow, and the division
    // rounds down: 33 percent of 300 is 99, so three such columns fill 297 pixels.
    return static_cast<int32_t>(int64_t{rowWidth} * std::clamp(percent, 0, 100) / 100);
}

void listBoxSetFont(GameWindow* listBox, GameFont* font)
{
    ListBoxData* data = listData(listBox);
    WinInstanceData* own = listBox != nullptr ? listBox->getInstanceData() : nullptr;
    if (own == nullptr)
        return;
    // The title and tooltip strings get the font even when the window is not a list box; only the
    // cells need the record. The row heights are not recomputed here, so the caller should follow
    // with listBoxComputeHeights.
    if (own->getTextDisplayString() != nullptr)
        own->getTextDisplayString()->setFont(font);
    if (own->getTooltipDisplayString() != nullptr)
        own->getTooltipDisplayString()->setFont(font);
    if (data == nullptr)
        return;
    for (ListBoxRow& row : data->rows)
        for (ListBoxCell& cell : row.cells)
            if (cell.cellType == LISTBOX_TEXT && cell.text != nullptr)
                cell.text->setFont(font);
}

void listBoxSetClickSound(GameWindow* listBox, bool on)
{
    if (ListBoxData* data = listData(listBox))
        data->clickSound = on;
}

void listBoxPlayClick(GameWindow* listBox)
{
    const ListBoxData* data = listData(listBox);
    if (data != nullptr && data->clickSound)
        playGadgetSound("GUIComboBoxClick");
}

// Selects the next row whose first text cell begins with one of the three characters. The owner is
// not notified, so a caller that wants that has to do it after a true result.
bool listBoxFindByCharacters(GameWindow* listBox, const char16_t (&characters)[3])
{
    ListBoxData* data = listData(listBox);
    if (data == nullptr || data->multiSelect || data->endPos < 1)
        return false;
    for (int32_t tried = 0; tried < data->endPos; ++tried) {
        // Starts after the selected row and wraps round, so repeated searches step through the
        // matches. With 5 rows and row 3 selected the order is 4, 0, 1, 2, 3; with none selected
        // it starts at 0.
        const int32_t row = (data->selectPos + 1 + tried) % data->endPos;
        const DisplayString* key = nullptr;
        for (const ListBoxCell& cell : data->rows[row].cells)
            if (cell.cellType == LISTBOX_TEXT && cell.text != nullptr) {
                key = cell.text;
                break;
            }
        if (key == nullptr || key->getTextLength() < 1)
            continue;
        const char16_t first = key->getText().getCharAt(0);
        if (first != characters[0] && first != characters[1] && first != characters[2])
            continue;
        data->selectPos = row;
        setTop(*data, row);
        listBoxPlayClick(listBox);
        return true;
    }
    return false;
}

// ---- operations other code calls ----

int32_t listBoxAddText(GameWindow* listBox, const UnicodeString& text, Color colour, int32_t row, int32_t column,
                       bool overwrite)
{
    ListBoxData* data = listData(listBox);
    if (data == nullptr || TheWindowManager == nullptr)
        return -1;
    ListBoxEntryRequest request;
    // Empty text is stored as one space, so reading the cell back gives a space and not an empty
    // string.
    request.text = text.isEmpty() ? UnicodeString(u" ") : text;
    request.row = row;
    request.column = column;
    request.overwrite = overwrite;
    request.cellType = LISTBOX_TEXT;
    request.width = -1;
    request.height = -1;
    // Room and bottom row are noted before the message is sent, because adding the entry, and any
    // purge it causes, changes both.
    const bool hadRoom = data->listLength > data->endPos;
    const int32_t before = bottomRow(*data);
    const int32_t added = static_cast<int32_t>(TheWindowManager->sendSystemMessage(
        listBox, WMSG_LISTBOX_ADD_ENTRY, pointerParameter(&request), static_cast<WindowMsgData>(colour)));
    // Follows the new entry only if the view was at the end. With room, the new row must come
    // right after the old bottom row; in a full list the purge moved everything up by one, so it
    // must have the same index. With 10 slots full and row 9 at the bottom, the new entry is again
    // row 9.
    if (data->scrollIfAtEnd && added >= 0 && ((hadRoom && added - before == 1) || (!hadRoom && added - before == 0))) {
        const int32_t after = bottomRow(*data);
        if (data->rows[after].listHeight >= viewBottom(*data) - 5)
            scrollRows(*data, added - after + 1, true);
    }
    return added;
}

int32_t listBoxAddEntry(GameWindow* listBox, const Image* image, int32_t row, int32_t column, int32_t height,
                        int32_t width, bool overwrite, Color colour)
{
    if (listData(listBox) == nullptr || TheWindowManager == nullptr)
        return -1;
    ListBoxEntryRequest request;
    request.image = image;
    request.row = row;
    request.column = column;
    request.height = height;
    request.width = width;
    request.overwrite = overwrite;
    request.cellType = LISTBOX_IMAGE;
    return static_cast<int32_t>(TheWindowManager->sendSystemMessage(
        listBox, WMSG_LISTBOX_ADD_ENTRY, pointerParameter(&request), static_cast<WindowMsgData>(colour)));
}

void listBoxClear(GameWindow* listBox)
{
    if (listData(listBox) != nullptr && TheWindowManager != nullptr)
        TheWindowManager->sendSystemMessage(listBox, WMSG_LISTBOX_RESET, 0, 0);
}

// A null array or a count below 1 clears the selection. The array is read while the message is
// handled.
void listBoxSelectMany(GameWindow* listBox, const int32_t* rows, int32_t count)
{
    if (listData(listBox) != nullptr && TheWindowManager != nullptr)
        TheWindowManager->sendSystemMessage(listBox, WMSG_LISTBOX_SET_SELECTION, pointerParameter(rows),
                                            static_cast<WindowMsgData>(count));
}

void listBoxSelect(GameWindow* listBox, int32_t row)
{
    // The address of the parameter is enough, as the row is copied into the record during the
    // call. Row -1 clears the selection.
    listBoxSelectMany(listBox, &row, 1);
}

int32_t listBoxSelection(GameWindow* listBox, const int32_t** rows)
{
    const ListBoxData* data = listData(listBox);
    if (data == nullptr || TheWindowManager == nullptr)
        return -1;
    if (!data->multiSelect) {
        int32_t selected = -1;
        TheWindowManager->sendSystemMessage(listBox, WMSG_LISTBOX_GET_SELECTION, 0, pointerParameter(&selected));
        return selected;
    }
    const int32_t* selections = nullptr;
    TheWindowManager->sendSystemMessage(listBox, WMSG_LISTBOX_GET_SELECTION, 0, pointerParameter(&selections));
    // The pointer leads into the list's record and must not be freed or kept across a change of
    // length. For a single-selection list rows is not written at all, so a caller should set it
    // beforehand.
    if (rows != nullptr)
        *rows = selections;
    return selections != nullptr ? selections[0] : -1;
}

int32_t listBoxEntryCount(const GameWindow* listBox)
{
    const ListBoxData* data = listData(listBox);
    return data != nullptr ? data->endPos : 0;
}

int32_t listBoxColumnCount(const GameWindow* listBox)
{
    const ListBoxData* data = listData(listBox);
    return data != nullptr ? data->columns : 0;
}

int32_t listBoxColumnWidth(const GameWindow* listBox, int32_t column)
{
    const ListBoxData* data = listData(listBox);
    if (data == nullptr || column < 0 || column >= static_cast<int32_t>(data->columnWidth.size()))
        return 0;
    return data->columnWidth[column];
}

UnicodeString listBoxTextAndColorAt(GameWindow* listBox, Color* colour, int32_t row, int32_t column)
{
    // The colour is set before any early return, so the caller gets 0 together with the empty text
    // when the window or address is not usable.
    if (colour != nullptr)
        *colour = 0;
    if (listData(listBox) == nullptr || TheWindowManager == nullptr || row == -1 || column == -1)
        return UnicodeString();
    const ListBoxCellAddress at{column, row};
    ListBoxCellText out;
    TheWindowManager->sendSystemMessage(listBox, WMSG_LISTBOX_GET_TEXT, pointerParameter(&at), pointerParameter(&out));
    if (colour != nullptr)
        *colour = out.color;
    return out.text;
}

UnicodeString listBoxTextAt(GameWindow* listBox, int32_t row, int32_t column)
{
    return listBoxTextAndColorAt(listBox, nullptr, row, column);
}

void* listBoxDataAt(GameWindow* listBox, int32_t row, int32_t column)
{
    if (listData(listBox) == nullptr || TheWindowManager == nullptr)
        return nullptr;
    const ListBoxCellAddress at{column, row};
    // Starts as null, so the answer is also null if the handler does not write to it. A null
    // result can therefore mean no cell or a cell without data.
    void* found = nullptr;
    TheWindowManager->sendSystemMessage(listBox, WMSG_LISTBOX_GET_ITEM_DATA, pointerParameter(&at),
                                        pointerParameter(&found));
    return found;
}

void listBoxSetDataAt(GameWindow* listBox, void* data, int32_t row, int32_t column)
{
    if (listData(listBox) == nullptr || TheWindowManager == nullptr)
        return;
    const ListBoxCellAddress at{column, row};
    TheWindowManager->sendSystemMessage(listBox, WMSG_LISTBOX_SET_ITEM_DATA, pointerParameter(&at),
                                        pointerParameter(data));
}

int32_t listBoxTopVisibleRow(const GameWindow* listBox)
{
    const ListBoxData* data = listData(listBox);
    return data != nullptr ? topRow(*data) : 0;
}

int32_t listBoxBottomVisibleRow(const GameWindow* listBox)
{
    const ListBoxData* data = listData(listBox);
    return data != nullptr ? bottomRow(*data) : 0;
}

void listBoxSetTopVisibleRow(GameWindow* listBox, int32_t row)
{
    if (ListBoxData* data = listData(listBox))
        scrollRows(*data, row - topRow(*data), true);
}

// Takes a point in screen coordinates and returns the row, also through the pointer if given.
// Either pointer may be null, and both results are -1 until something is found.
int32_t listBoxRowColumnAt(const GameWindow* listBox, int32_t x, int32_t y, int32_t* row, int32_t* column)
{
    if (row != nullptr)
        *row = -1;
    if (column != nullptr)
        *column = -1;
    const ListBoxData* data = listData(listBox);
    if (data == nullptr)
        return -1;
    int32_t left = 0;
    int32_t top = 0;
    listBox->getScreenPosition(&left, &top);
    // Turns the screen position into a list pixel: a point 10 pixels below the window's top with
    // displayPos 46 is pixel 56. A title takes up its font height plus 1 pixel above the rows,
    // which is subtracted next.
    int32_t pixel = y - top + data->displayPos;
    if (hasTitle(listBox))
        pixel -= fontHeight(listBox) + 1;
    const int32_t found = rowAtListPixel(*data, pixel);
    if (row != nullptr)
        *row = found;
    if (column != nullptr) {
        int32_t edge = 0;
        for (int32_t c = 0; c < static_cast<int32_t>(data->columnWidth.size()); ++c) {
            // Adds up the column widths until the right edge lies past the point. With widths 100
            // and 50, an offset of 120 gives column 1, and an offset of 150 or more, such as over
            // the scroll bar, leaves -1. The column is found independently of the row.
            edge += data->columnWidth[c];
            if (edge > x - left) {
                *column = c;
                break;
            }
        }
    }
    return found;
}

// ---- colours ----

namespace {

void setLookPair(WinDrawData& look, Color colour, Color border)
{
    look.color = colour;
    look.borderColor = border;
}

void copyLookColours(WinDrawData& to, const WinDrawData& from)
{
    setLookPair(to, from.color, from.borderColor);
}

} // namespace

void setListLookColors(GameWindow* window, const ListBoxColors& c)
{
    if (window == nullptr)
        return;
    WinInstanceData* look = window->getInstanceData();
    // In each state, entry 0 holds the colours of the normal look and entry 1 those of the
    // selected one. Only the colours change; the other fields of the entries are left alone.
    setLookPair(look->m_enabledDrawData[0], c.enabled, c.enabledBorder);
    setLookPair(look->m_enabledDrawData[1], c.enabledSelected, c.enabledSelectedBorder);
    setLookPair(look->m_disabledDrawData[0], c.disabled, c.disabledBorder);
    setLookPair(look->m_disabledDrawData[1], c.disabledSelected, c.disabledSelectedBorder);
    setLookPair(look->m_hiliteDrawData[0], c.hilite, c.hiliteBorder);
    setLookPair(look->m_hiliteDrawData[1], c.hiliteSelected, c.hiliteSelectedBorder);
}

void listBoxSetColors(GameWindow* listBox, const ListBoxColors& c)
{
    if (listBox == nullptr)
        return;
    // The list's own colours have to be set first, because the slider copies them from here and
    // the arrows then copy them from the slider.
    setListLookColors(listBox, c);
    const WinInstanceData* own = listBox->getInstanceData();

    // The record is taken without the style test that listData makes, so the window passed in has
    // to be a list box.
    const ListBoxData* data = gadgetRecord<ListBoxData>(listBox);
    if (data == nullptr || TheWindowManager == nullptr)
        return;
    GameWindow* slider = TheWindowManager->resolve(data->slider);
    // Without a slider the arrows are left unchanged as well, since their colours come from it.
    if (slider == nullptr)
        return;
    WinInstanceData* bar = slider->getInstanceData();
    copyLookColours(bar->m_enabledDrawData[0], own->m_enabledDrawData[0]);
    copyLookColours(bar->m_disabledDrawData[0], own->m_disabledDrawData[0]);
    copyLookColours(bar->m_hiliteDrawData[0], own->m_hiliteDrawData[0]);
    const GameWindow* thumb = slider->getFirstChild();
    // The arrows' second highlighted entry takes its border from the slider's first child, and
    // WIN_COLOR_UNDEFINED when the slider has none.
    const Color thumbBorder =
        thumb != nullptr ? thumb->getInstanceData()->m_hiliteDrawData[1].borderColor : WIN_COLOR_UNDEFINED;
    for (const WindowRef ref : {data->upButton, data->downButton}) {
        // The arrows are held as references and resolved on use; one that no longer exists is
        // skipped and the other still gets its colours.
        GameWindow* arrow = TheWindowManager->resolve(ref);
        if (arrow == nullptr)
            continue;
        WinInstanceData* look = arrow->getInstanceData();
        copyLookColours(look->m_enabledDrawData[0], bar->m_enabledDrawData[0]);
        copyLookColours(look->m_disabledDrawData[0], bar->m_disabledDrawData[0]);
        copyLookColours(look->m_hiliteDrawData[0], bar->m_hiliteDrawData[0]);
        look->m_hiliteDrawData[1].borderColor = thumbBorder;
    }
}
