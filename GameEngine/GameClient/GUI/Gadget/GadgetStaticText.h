#pragma once
// The static text: one display string of its own (StaticTextData::text, apart from the window
// text) with centring and margins. It ignores input, but takes Tab and the arrow keys so the focus
// does not move from it.

#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"

WindowMsgHandledType GadgetStaticTextInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                           WindowMsgData data2);
WindowMsgHandledType GadgetStaticTextSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                            WindowMsgData data2);

// The font of the window's text and tooltip strings and of the record's string (GameWindow::setFont).
void staticTextSetFont(GameWindow* window, GameFont* font);
// The text of the record's string; empty without a record.
UnicodeString staticTextContents(const GameWindow* window);

// A new static text like the template (a STATICTEXT) under the parent, with the template's
// centring and offsets; none when either is none, the template is of another kind or creation
// fails. A non-empty label becomes the looked-up text.
GameWindow* staticTextCreateFromTemplate(const GameWindow* templateWindow, GameWindow* parent, const AsciiString& name,
                                         int32_t x, int32_t y, int32_t width, int32_t height, const AsciiString* label);
