#pragma once
// The standard message boxes: Ok, Ok/Cancel, Yes/No and the Yes/No quit box, their system
// callbacks and the sizing of a box to its text. A box's root window owns the record of its four
// callbacks (MessageBoxCallbacks); a pressed button runs its callback first and then destroys the
// box, whose record goes with the root when the window manager frees it. Main thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GUI/MessageBox.h"

// Each returns the box's root window (null when the layout cannot be loaded).
GameWindow* showOkMessageBox(const UnicodeString& title, const UnicodeString& text, GameWinMsgBoxFunc ok);
GameWindow* showOkCancelMessageBox(const UnicodeString& title, const UnicodeString& text, GameWinMsgBoxFunc ok,
                                   GameWinMsgBoxFunc cancel);
GameWindow* showYesNoMessageBox(const UnicodeString& title, const UnicodeString& text, GameWinMsgBoxFunc yes,
                                GameWinMsgBoxFunc no);
GameWindow* showQuitYesNoMessageBox(const UnicodeString& title, const UnicodeString& text, GameWinMsgBoxFunc yes,
                                    GameWinMsgBoxFunc no);

// An Ok box saying that the file (a path below the game data, "Maps/Duel/Duel.map") is missing, so
// that what the user asked for cannot be done; sized to its text.
GameWindow* showMissingFileMessageBox(const AsciiString& file);
// The same for a window layout (the name below Window/, "Menus/OptionsMenu.wnd"): what the shell
// shows for a screen it cannot load.
void showMissingLayoutMessageBox(const AsciiString& file);

// Grows or shrinks a box's message area to its text (at least three lines of its font), moving the
// windows below it by the same amount, and centres the visible buttons under the title.
void fitMessageBoxToText(GameWindow* box);

WindowMsgHandledType MessageBoxSystem(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);
WindowMsgHandledType QuitMessageBoxSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                          WindowMsgData data2);
