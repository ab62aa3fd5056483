#pragma once
// The check box: no record; the selected state bit is the checked state. A left release counts
// only while the box is hilited (the mouse is over it); a right release unchecks a checked box.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"

WindowMsgHandledType GadgetCheckBoxInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                         WindowMsgData data2);
WindowMsgHandledType GadgetCheckBoxSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                          WindowMsgData data2);

// False for a none window.
bool checkBoxIsChecked(const GameWindow* window);
// Sets or clears the checked state, then WMSG_SELECTED (0) to the owner; nothing for none.
void checkBoxMark(GameWindow* window, bool checked);
// Inverts the checked state, then WMSG_SELECTED (0) to the owner; nothing for none.
void checkBoxToggle(GameWindow* window);

// A new check box like the template (a CHECKBOX) under the parent; none when either is none, the
// template is of another kind or creation fails. A non-empty label becomes the looked-up text.
GameWindow* checkBoxCreateFromTemplate(const GameWindow* templateWindow, GameWindow* parent, const AsciiString& name,
                                       int32_t x, int32_t y, int32_t width, int32_t height, const AsciiString* label);
// A new check box of the template's size in the template's parent, below the column of check boxes
// at the template's x, one step below the lowest: the smallest distance between two boxes of the
// column, or 1.5 x the height when that is smaller than the height or the column has one box. None
// when it would leave the parent or overlap a shown sibling (one overlapping the template aside).
// Hidden and disabled like the template.
GameWindow* checkBoxCreateBelow(const GameWindow* templateWindow, const AsciiString& name, const AsciiString* label);
