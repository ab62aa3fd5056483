#pragma once
// The combo box: an edit box (a text entry) with a drop-down button at its right end and a list box
// that opens below the edit box. All three are children of the combo box, owned by it. While its
// list is open the combo box is the window manager's popup owner; the manager closing the popup
// closes the list. Choosing a row copies its text and colour into the edit box and tells the owner
// (WMSG_COMBOBOX_SELECTED, parameter 2 = 0); typing into the edit box clears the list's selection
// and tells the owner (WMSG_COMBOBOX_EDIT_CHANGED). Its record is ComboBoxData (GadgetData.h).
//
// Everything here does nothing (or answers -1 / none) on a window that is not a combo box. Main
// thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"

class GameFont;

WindowMsgHandledType GadgetComboBoxInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                         WindowMsgData data2);
WindowMsgHandledType GadgetComboBoxSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                          WindowMsgData data2);

// ---- the combo box's own operations ----
void comboBoxSetEditable(GameWindow* comboBox, bool editable);
void comboBoxSetMaxChars(GameWindow* comboBox, int32_t count);
void comboBoxSetMaxDisplay(GameWindow* comboBox, int32_t count);
// The list box and the edit box take the font, and the combo box's own text and tooltip strings.
void comboBoxSetFont(GameWindow* comboBox, GameFont* font);
// The text-colour setters of a combo box hand the pair to its list box and edit box.
void comboBoxPassEnabledTextColors(GameWindow* comboBox, Color colour, Color border);
void comboBoxPassDisabledTextColors(GameWindow* comboBox, Color colour, Color border);
void comboBoxPassHiliteTextColors(GameWindow* comboBox, Color colour, Color border);
void comboBoxPassImeTextColors(GameWindow* comboBox, Color colour, Color border);
// Look entries 0 and 1 of each state of the combo box, its edit box and its drop-down button get
// the colours; the list box takes them through listBoxSetColors.
void comboBoxSetColors(GameWindow* comboBox, const ListBoxColors& colors);
void comboBoxHideList(GameWindow* comboBox);
// Steps the font down one point at a time (to 7/10 of its size at most) until the widest entry fits
// the edit box.
void comboBoxFitFont(GameWindow* comboBox);
// Widens the combo box a pixel at a time, first to the right, then to the left, while the place is
// free in its parent, until the widest entry fits.
void comboBoxWiden(GameWindow* comboBox);
// A combo box like the template, sized for the texts, at the first free place near the template
// (below, then beside, then above it); none when there is no free place.
GameWindow* comboBoxCreateFitted(const GameWindow* templateWindow, const AsciiString& name, const UnicodeString* texts,
                                 int32_t count);
GameWindow* comboBoxCreateFromTemplate(const GameWindow* templateWindow, GameWindow* parent, const AsciiString& name,
                                       int32_t x, int32_t y, int32_t width, int32_t height);

// ---- operations other code calls ----
// The entry's row, -1 when the window is none or the list is full.
int32_t comboBoxAddText(GameWindow* comboBox, const UnicodeString& text, Color colour);
void comboBoxClear(GameWindow* comboBox);
void comboBoxSelect(GameWindow* comboBox, int32_t index, bool notify);
int32_t comboBoxSelection(GameWindow* comboBox);
int32_t comboBoxEntryCount(const GameWindow* comboBox);
void* comboBoxDataAt(GameWindow* comboBox, int32_t index);
void comboBoxSetDataAt(GameWindow* comboBox, int32_t index, void* data);
UnicodeString comboBoxEditText(GameWindow* comboBox);
void comboBoxSetEditText(GameWindow* comboBox, const UnicodeString& text);
void comboBoxCloseList(GameWindow* comboBox);
