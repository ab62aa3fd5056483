#pragma once
// The in-game chat: a one-line window ("InGameChat.wnd": a text entry, a label naming the
// recipients and a clear button) over the battlefield of a network game. A line goes to the allies
// or to everyone through the network's chat send; a slash, the word "remove" or "kick" and a player
// name starts a vote to remove that player instead.
//
// The chat keeps a few process-wide values: its windows (none until first opened), the recipient
// choice (0 allies, 1 everyone), the line kept while the window is closed and a just-sent flag.
// Without a network nothing is sent. Main thread only.

#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"

#include <cstdint>

enum InGameChatType : int32_t { INGAME_CHAT_ALLIES = 0, INGAME_CHAT_EVERYONE = 1 };

// Shows the chat window (loads it the first time) with the focus on its entry, to everyone.
void openInGameChat();
// Opens a closed chat, else sends the typed line and closes the chat. The call right after a send
// is swallowed, so the key press that sent the line does not open the chat again.
void sendInGameChat();
// Chooses the recipients (0 allies, 1 everyone) and updates the label.
void setInGameChatType(int32_t recipients);
int32_t inGameChatType();
// Keeps the typed line for the next opening, hides and disables the window and its entry and takes
// the keyboard focus away.
void closeInGameChat();
bool isInGameChatOpen();
// Destroys the chat window and forgets the windows and the kept line.
void destroyInGameChat();
// Forgets the windows and the kept line without destroying them (their window manager goes).
void forgetInGameChat();
// A "/remove <name>" or "/kick <name>" line (word in any case) starts a removal; true when taken.
bool runChatCommand(const UnicodeString& line);
// Starts a vote to remove the connected player of that name (any case; the first match is used).
void requestPlayerRemoval(const UnicodeString& name);

// Callbacks of the chat window (named in "InGameChat.wnd").
WindowMsgHandledType InGameChatInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);
WindowMsgHandledType InGameChatSystem(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);
