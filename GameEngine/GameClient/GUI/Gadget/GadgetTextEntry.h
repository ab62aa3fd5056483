#pragma once
// The text entry: a one-line edit field that takes characters one UTF-16 unit at a time as
// WMSG_IME_CHAR, appends them at the end and removes the last with Backspace (no cursor movement).
// Its filters (numericalOnly, alphaNumericalOnly, asciiOnly) drop what they refuse silently; with
// maxTextLen n at most n - 1 units can be typed. Enter sends WMSG_ENTRY_DONE and every change
// WMSG_ENTRY_CHANGED to the owner. Keys it leaves alone (Ctrl or Alt held, Esc, F-keys, Home, End,
// Page Up/Down, Del) answer 0, so the parent and the key translators see them.
//
// A surrogate pair is taken whole or not at all: its first half waits until its second arrives
// (when both fit), a second half without a first is refused, and Backspace removes a pair. The
// text therefore never holds half a character.
//
// While the input-method manager (when it exists) is attached to the entry and composing, every
// input message is taken without effect.

#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"

WindowMsgHandledType GadgetTextEntryInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                          WindowMsgData data2);
WindowMsgHandledType GadgetTextEntrySystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                           WindowMsgData data2);

// The font of the window's text and tooltip strings and of the entry's text and masked text
// (GameWindow::setFont); the composition takes the window font when it is drawn.
void textEntrySetFont(GameWindow* window, GameFont* font);
// WMSG_ENTRY_GET_TEXT; empty when the window is none or not an ENTRYFIELD.
UnicodeString textEntryContents(GameWindow* window);
// WMSG_ENTRY_SET_TEXT with the text: stored whole, unfiltered, without a notification.
void textEntryPut(GameWindow* window, const UnicodeString& text);
