#pragma once
// The rules every gadget follows, and the gadget operations shared by all kinds.
//
// Notifications go to the gadget's owner (the instance data's owner; the window itself when it has
// none) through the window manager's system messages, with parameter 1 the gadget. For
// WMSG_SELECTED and WMSG_SELECTED_RIGHT parameter 2 is the packed mouse position when a mouse
// button caused it, the key scan code when a key did, and 0 when an operation did. Gadget commands
// answer 1 when handled and 0 when the message is not one of the gadget's.
//
// Everything here does nothing without TheWindowManager. Main thread only.

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"

#include <cstdint>

class FunctionLexicon;

// ---- shared rules, for the gadgets' callbacks ----
GameWindow* gadgetOwner(const GameWindow* gadget);
// Sends the message to the gadget's owner with parameter 1 the gadget.
WindowMsgHandledType notifyGadgetOwner(GameWindow* gadget, uint32_t message, WindowMsgData data2);
// A key message's state says the key went down (KEY_BIT_DOWN).
bool isKeyPress(WindowMsgData state);
// With MOUSETRACK: WMSG_MOUSE_ENTERING sets the hilited bit and sends WMSG_GADGET_ENTERING,
// WMSG_MOUSE_LEAVING clears it and sends WMSG_GADGET_LEAVING, parameter 2 `data2`.
void trackGadgetMouse(GameWindow* gadget, uint32_t message, WindowMsgData data2);
// WMSG_INPUT_FOCUS as most gadgets answer it: the hilited bit follows the flag, the owner gets
// WMSG_FOCUS_CHANGED (flag, id) and the focus is accepted.
void answerGadgetFocus(GameWindow* gadget, WindowMsgData flag, WindowMsgData acceptedFlag);
// The same answer from a gadget that accepts the focus only when it is gaining it.
void answerGadgetFocusWhenGained(GameWindow* gadget, WindowMsgData flag, WindowMsgData acceptedFlag);
// Tab, Right and Down move the keyboard focus on through the tab list from `from`, Up and Left back
// (on a key press only; nothing without a window manager). Answers false, doing nothing, for every
// other key.
bool moveTabFocusForKey(GameWindow* from, WindowMsgData key, WindowMsgData state);
// WMSG_SET_TEXT: the window takes the text parameter 1 points to (nothing for a null parameter).
void setTextFromMessage(GameWindow* window, WindowMsgData text);
// A part a gadget keeps (an arrow button, a slider, a list): none when it is gone or there is no
// window manager.
GameWindow* gadgetPart(WindowRef ref);
// Plays the audio event through TheAudio (nothing without it).
void playGadgetSound(const AsciiString& eventName);

// ---- operations other code calls ----
// WMSG_SET_TEXT with the text.
void setGadgetText(GameWindow* window, const UnicodeString& text);

// The instance data of a gadget made at run time from a template gadget: the template's, with the
// template's display strings and video buffer left out, no owner, state 0, the given name (and its
// name key as id), the label as text label (or none) and no tooltip label.
WinInstanceData instanceDataFromTemplate(const GameWindow* templateWindow, const AsciiString& name,
                                         const AsciiString* label);
// The status of a gadget made from the template: the template's without HIDDEN, with ENABLED.
uint32_t statusFromTemplate(const GameWindow* templateWindow);
// A label given for a gadget made from a template becomes its text, looked up in the game text.
void applyTemplateLabel(GameWindow* window, const AsciiString* label);

// Binds the gadgets' system and input callbacks to their lexicon rows.
void bindGadgetFunctions(FunctionLexicon& lexicon);
