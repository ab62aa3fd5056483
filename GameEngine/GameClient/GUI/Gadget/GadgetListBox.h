#pragma once
// The list box: rows of cells (text or image) in one or more columns, scrolled by whole rows with an
// optional scroll bar (two arrow buttons and a vertical slider, child windows), one row or several
// selected. Its record is ListBoxData (GadgetData.h).
//
// Geometry, in list pixels: row i covers listHeight(i - 1) + 1 .. listHeight(i); the view shows
// displayPos .. displayPos + displayHeight. With a window text, a title line of one font height + 1
// sits above the rows. Everything here does nothing (or answers -1 / none) on a window that is not
// a list box. Main thread only.

#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"

class GameFont;
class Image;

// The twelve colours of a list box, in the order enabled, enabled selected, disabled, disabled
// selected, hilite, hilite selected (each a colour and a border).
struct ListBoxColors {
    Color enabled, enabledBorder, enabledSelected, enabledSelectedBorder;
    Color disabled, disabledBorder, disabledSelected, disabledSelectedBorder;
    Color hilite, hiliteBorder, hiliteSelected, hiliteSelectedBorder;
};

// ---- callbacks ----
WindowMsgHandledType GadgetListBoxInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);
WindowMsgHandledType GadgetListBoxMultiInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                             WindowMsgData data2);
WindowMsgHandledType GadgetListBoxSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                         WindowMsgData data2);

// ---- the list box's own operations ----
// New length n: rows that fit move over, the others lose their cells; a multi-selection list's
// selection is cleared. Heights are recomputed.
void listBoxSetLength(GameWindow* listBox, int32_t length);
// Scrolls by whole rows from the top visible row; with `update` displayPos moves and the slider
// follows. The slider's range is brought up to date either way.
void listBoxScrollRows(GameWindow* listBox, int32_t delta, bool update);
void listBoxComputeHeights(GameWindow* listBox);
// Puts a text cell at (row, column): row -1 appends; an occupied row without `overwrite` gets a
// new row inserted before it. Answers the row or -1.
int32_t listBoxAddTextCell(const UnicodeString& text, Color colour, int32_t row, int32_t column, GameWindow* listBox,
                           bool overwrite);
// The up button, down button and slider of a list box with a scroll bar.
void listBoxCreateScrollParts(GameWindow* listBox);
// The pixels of a column that takes `percent` (clamped to 0..100) of a row `rowWidth` pixels wide.
int32_t listBoxColumnPixels(int32_t rowWidth, int32_t percent);
void listBoxSetFont(GameWindow* listBox, GameFont* font);
// Look entries 0 and 1 of each state of the window get the colours.
void setListLookColors(GameWindow* window, const ListBoxColors& colors);
// Look entries 0 and 1 of each state get the colours; the slider's entry 0 of each state takes the
// list box's entry 0; the arrow buttons take the slider's entry 0 of each state, and their hilite
// entry 1 border the border of the thumb's hilite entry 1 (no colour without a thumb).
void listBoxSetColors(GameWindow* listBox, const ListBoxColors& colors);
void listBoxSetClickSound(GameWindow* listBox, bool on);
// "GUIComboBoxClick" when the list box has its click sound on.
void listBoxPlayClick(GameWindow* listBox);
// A single-selection list box: the next row after the selection (wrapping) whose first text starts
// with one of the characters becomes the selection and the top row, without notice. The three
// characters are those of one key in the shift states 0, 1 and 2. False when no row matches.
bool listBoxFindByCharacters(GameWindow* listBox, const char16_t (&characters)[3]);

// ---- operations other code calls ----
// An empty text is stored as " ". With scrollIfAtEnd, an addition while the end was in view keeps
// the end in view. Answers the row or -1.
int32_t listBoxAddText(GameWindow* listBox, const UnicodeString& text, Color colour, int32_t row = -1,
                       int32_t column = -1, bool overwrite = false);
// An image cell; row -1 appends. Answers the row or -1.
int32_t listBoxAddEntry(GameWindow* listBox, const Image* image, int32_t row, int32_t column, int32_t height,
                        int32_t width, bool overwrite, Color colour);
void listBoxClear(GameWindow* listBox);
void listBoxSelect(GameWindow* listBox, int32_t row);
void listBoxSelectMany(GameWindow* listBox, const int32_t* rows, int32_t count);
// Single selection: the selected row (-1 none), `rows` untouched. Multi selection: `rows` gets the
// selections array (ended by -1) and the answer is its first entry.
int32_t listBoxSelection(GameWindow* listBox, const int32_t** rows = nullptr);
int32_t listBoxEntryCount(const GameWindow* listBox);
int32_t listBoxColumnCount(const GameWindow* listBox);
int32_t listBoxColumnWidth(const GameWindow* listBox, int32_t column);
UnicodeString listBoxTextAt(GameWindow* listBox, int32_t row, int32_t column);
UnicodeString listBoxTextAndColorAt(GameWindow* listBox, Color* colour, int32_t row, int32_t column);
void* listBoxDataAt(GameWindow* listBox, int32_t row, int32_t column);
void listBoxSetDataAt(GameWindow* listBox, void* data, int32_t row, int32_t column);
int32_t listBoxTopVisibleRow(const GameWindow* listBox);
int32_t listBoxBottomVisibleRow(const GameWindow* listBox);
void listBoxSetTopVisibleRow(GameWindow* listBox, int32_t row);
// Row and column under the screen point, -1 for each that misses; answers the row.
int32_t listBoxRowColumnAt(const GameWindow* listBox, int32_t x, int32_t y, int32_t* row, int32_t* column);
