#pragma once
// The radio button: the selected state bit is the chosen state. Choosing one tells the owner first
// (while the previously chosen button is still selected), then unchecks every other radio button
// of the same screen and the same non-zero group anywhere in the window tree, then selects itself.
// The unchecked buttons and their owners are not told.

#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"

WindowMsgHandledType GadgetRadioButtonInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                            WindowMsgData data2);
WindowMsgHandledType GadgetRadioButtonSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                             WindowMsgData data2);

// Sends WMSG_RADIO_SET_CHECK with a non-zero notify flag whatever the flag: the button is chosen and
// the owner notified unless it was chosen already.
void radioButtonMark(GameWindow* window, bool flag);
// Clears the selected bit of every radio button but `chosen` whose group and screen are the given
// ones, in every top-level window from the topmost and all their descendants.
void radioGroupUncheckOthers(int32_t group, int32_t screen, const GameWindow* chosen);
