#pragma once
// Three small shell screens: the single-player screen ("SinglePlayerMenu.wnd": new game, load,
// back), the modal campaign difficulty box ("DifficultySelect.wnd": easy, medium, hard, Ok,
// Cancel) and the message-of-the-day window ("MOTD.wnd", its close button). Main thread only.

#include "GameEngine/GameClient/GUI/GameWindow.h"

#include <cstdint>

class WindowLayout;

void SinglePlayerMenuInit(WindowLayout* layout, void* userData);
void SinglePlayerMenuUpdate(WindowLayout* layout, void* userData);
void SinglePlayerMenuShutdown(WindowLayout* layout, void* userData);
WindowMsgHandledType SinglePlayerMenuSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                            WindowMsgData data2);
WindowMsgHandledType SinglePlayerMenuInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                           WindowMsgData data2);

// The box's owner loads "Menus/DifficultySelect.wnd"; its Init preselects the stored difficulty
// (clamped to 0..2; the script engine's without one) and makes the box modal.
void DifficultySelectInit(WindowLayout* layout, void* userData);
WindowMsgHandledType DifficultySelectSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                            WindowMsgData data2);
WindowMsgHandledType DifficultySelectInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                           WindowMsgData data2);
// The box's chosen difficulty (0 easy, 1 medium, 2 hard).
int32_t difficultySelectChoice();

WindowMsgHandledType MOTDSystem(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);
