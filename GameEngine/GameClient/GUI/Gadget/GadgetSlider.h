#pragma once
// The sliders: an integer value between minVal and maxVal shown as the place of a thumb, a
// DRAGABLE push button that is the slider's first child. Horizontal values grow to the right
// (thumb x = (position - minVal) x pixelsPerUnit, at y 10), vertical values upward (thumb y =
// (maxVal - position) x pixelsPerUnit, at x 0); products are truncated.
//
// A slider whose track is no longer than its thumb (width 13 or less, height 16 or less) has
// pixelsPerUnit 0: dragging or clicking it sets minVal.
//
// Every change the user makes (track click, drag, arrow key) ends in WMSG_SLIDER_TRACK to the
// owner; WMSG_SLIDER_SET_VALUE and WMSG_SLIDER_SET_RANGE do not notify.

#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"

WindowMsgHandledType GadgetHorizontalSliderInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                                 WindowMsgData data2);
WindowMsgHandledType GadgetHorizontalSliderSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                                  WindowMsgData data2);
WindowMsgHandledType GadgetVerticalSliderInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                               WindowMsgData data2);
WindowMsgHandledType GadgetVerticalSliderSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                                WindowMsgData data2);

// Thumb pixels per unit of value for a track of `length` pixels (the slider's width or height)
// with a thumb of `thumbLength`: 0 when the track or the range is empty.
float sliderPixelsPerUnit(int32_t length, int32_t thumbLength, int32_t minVal, int32_t maxVal);
