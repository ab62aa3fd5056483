#pragma once
// The in-game quit menu (Esc during a game): return, options, save/load, restart or surrender, and
// exit, each choice confirmed in a message box. Two layouts, the full one and the one without
// saving (network games and replays), each loaded on first use and kept until destroyQuitMenu.
// Main thread only.

#include "GameEngine/GameClient/GUI/GameWindow.h"

// Shows the menu, or hides it when shown; closes the options screen or the save/load popup opened
// from it first. Refused while a movie plays, a game is being started, the end-of-game countdown
// runs or the disconnect screen is up.
void toggleQuitMenu();
// A game ends: the shown menu hides.
void hideQuitMenu();
// Forgets the confirmation box and destroys both layouts; a later toggle loads them again.
void destroyQuitMenu();
// The options screen opened from the menu closed: the menu shows again.
void restoreQuitMenuAfterOptions();
bool isQuitMenuVisible();

WindowMsgHandledType QuitMenuSystem(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);

// The disconnect screen's owner answers whether it is shown (none set: never).
using ShellStateQuery = bool (*)();
void setDisconnectScreenQuery(ShellStateQuery query);
