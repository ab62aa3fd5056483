#pragma once
// The progress bar: its percentage (0 to 100, 0 at creation) sits in the window's user-data slot;
// it keeps the manager's default input callback.

#include "GameEngine/GameClient/GUI/GameWindow.h"

WindowMsgHandledType GadgetProgressBarSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                             WindowMsgData data2);

// WMSG_PROGRESS_SET_PERCENT: a percentage outside 0..100 keeps the old one.
void progressBarSetPercent(GameWindow* window, int32_t percent);
// The percentage held; 0 for none.
int32_t progressBarPercent(const GameWindow* window);
