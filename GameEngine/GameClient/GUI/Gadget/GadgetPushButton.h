#pragma once
// The push button: the selected state bit is the pressed state (CHECK_LIKE buttons keep it as a
// toggle), the hilited bit follows the mouse or the focus. ON_MOUSE_DOWN makes the press the click;
// RIGHT_CLICK (read from the instance data's status) lets the right button click too. Its record,
// PushButtonData, exists only after one of the setters below made it.
//
// Push buttons are also the parts of other gadgets: the thumb of a slider, the arrows of a list
// box, the drop-down button of a combo box; their owner is the compound gadget.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"

WindowMsgHandledType GadgetPushButtonInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                           WindowMsgData data2);
WindowMsgHandledType GadgetPushButtonSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                            WindowMsgData data2);

// Every operation does nothing for a none window.
// clockKind 2 with the percent and colour, in the client's current frame (0 without a client).
void pushButtonSetClock(GameWindow* window, int32_t percent, Color colour);
// A none image on a button without a record makes no record.
void pushButtonSetOverlayImage(GameWindow* window, const Image* image);
void pushButtonSetBorder(GameWindow* window, Color colour, bool drawBorder);
void pushButtonSetAltSound(GameWindow* window, const AsciiString& eventName);
// The command button the button stands for (none clears the slot).
void pushButtonSetCommand(GameWindow* window, const CommandButton* command);
// The player the button stands for (none clears the slot).
void pushButtonSetPlayer(GameWindow* window, Player* player);
// The command button, or none when the button has no record or stands for something else.
const CommandButton* pushButtonCommand(const GameWindow* window);
// The player, or none when the button has no record or stands for something else.
Player* pushButtonPlayer(const GameWindow* window);
// Sets or clears the CHECK_LIKE status, then sets or clears the selected bit.
void pushButtonSetCheckLike(GameWindow* window, bool checkLike, bool pressed);
// Only on a CHECK_LIKE button: selected when the flag is true; no notification.
void pushButtonSetChecked(GameWindow* window, bool checked);

// A new push button like the template (a PUSHBUTTON) under the parent; none when either is none,
// the template is of another kind or creation fails. A non-empty label becomes the looked-up text.
GameWindow* pushButtonCreateFromTemplate(const GameWindow* templateWindow, GameWindow* parent, const AsciiString& name,
                                         int32_t x, int32_t y, int32_t width, int32_t height, const AsciiString* label);
