#pragma once
// The device draw callbacks of the gadgets, a plain form (rectangles and lines in the look entries'
// colours) and an image form (the look entries' images stretched and tiled) per kind. Both draw
// the gadget's text. They draw in screen coordinates through the window manager's drawing helpers
// and the display; parts of compound gadgets (thumbs, arrow buttons, edit boxes, lists, panes) are
// child windows that draw themselves. A look colour of 0x00FFFFFF draws nothing.
//
// Main thread only.

#include "GameEngine/GameClient/GUI/GameWindow.h"

#include <cstdint>

void Y3DGadgetPushButtonDraw(GameWindow* window, WinInstanceData* instance);
void Y3DGadgetPushButtonImageDraw(GameWindow* window, WinInstanceData* instance);
void Y3DGadgetCheckBoxDraw(GameWindow* window, WinInstanceData* instance);
void Y3DGadgetCheckBoxImageDraw(GameWindow* window, WinInstanceData* instance);
void Y3DGadgetRadioButtonDraw(GameWindow* window, WinInstanceData* instance);
void Y3DGadgetRadioButtonImageDraw(GameWindow* window, WinInstanceData* instance);
void Y3DGadgetTabControlDraw(GameWindow* window, WinInstanceData* instance);
void Y3DGadgetTabControlImageDraw(GameWindow* window, WinInstanceData* instance);
void Y3DGadgetListBoxDraw(GameWindow* window, WinInstanceData* instance);
void Y3DGadgetListBoxImageDraw(GameWindow* window, WinInstanceData* instance);
void Y3DGadgetComboBoxDraw(GameWindow* window, WinInstanceData* instance);
void Y3DGadgetComboBoxImageDraw(GameWindow* window, WinInstanceData* instance);
// Also the vertical slider's plain form.
void Y3DGadgetHorizontalSliderDraw(GameWindow* window, WinInstanceData* instance);
void Y3DGadgetHorizontalSliderImageDraw(GameWindow* window, WinInstanceData* instance);
void Y3DGadgetVerticalSliderImageDraw(GameWindow* window, WinInstanceData* instance);
void Y3DGadgetProgressBarDraw(GameWindow* window, WinInstanceData* instance);
void Y3DGadgetProgressBarImageDraw(GameWindow* window, WinInstanceData* instance);
void Y3DGadgetStaticTextDraw(GameWindow* window, WinInstanceData* instance);
void Y3DGadgetStaticTextImageDraw(GameWindow* window, WinInstanceData* instance);
void Y3DGadgetTextEntryDraw(GameWindow* window, WinInstanceData* instance);
void Y3DGadgetTextEntryImageDraw(GameWindow* window, WinInstanceData* instance);

// A push button's data drawn over the rectangle (x, y, w, h): its overlay image, its clock while it
// was set in this client frame or the one before, and its extra border. Nothing without the data.
void drawPushButtonData(GameWindow* window, int32_t x, int32_t y, int32_t w, int32_t h);

// The caret's blink counter shared by all text entries (tests restart it).
void resetTextEntryCaretBlink();
