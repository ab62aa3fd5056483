#pragma once
// The credits screen ("Menus/CreditsMenu.wnd", pushed by the main menu's Credits button): a credits
// manager made and loaded for the visit scrolls Data\INI\Credits.ini over the screen (its device
// draw callback draws them), the music stops and the "Credits" event plays; the end of the lines or
// Esc pops the screen, whose shutdown is always immediate and deletes the manager. Main thread only.

#include "GameEngine/GameClient/GUI/GameWindow.h"

class WindowLayout;

void CreditsMenuInit(WindowLayout* layout, void* userData);
void CreditsMenuUpdate(WindowLayout* layout, void* userData);
void CreditsMenuShutdown(WindowLayout* layout, void* userData);
WindowMsgHandledType CreditsMenuSystem(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);
WindowMsgHandledType CreditsMenuInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);
