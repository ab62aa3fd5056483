#pragma once
// Small window callbacks used over a running game: the communicator popup ("PopupCommunicator.wnd",
// modal with an Ok button, deleted on Ok), the in-game popup message ("InGamePopupMessage.wnd", a box
// sized to the message the in-game interface holds; a pausing one is modal and closes locally, any
// other closes through the message stream so every player's logic clears it on the same frame), the
// extended message box (button callbacks that may keep the box open), the replay control bar, the
// promotion window ("ValdorsExpPoints.wnd") and the clean-up of pasted text. Main thread only.

#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"

#include <cstdint>

class WindowLayout;

void PopupCommunicatorInit(WindowLayout* layout, void* userData);
WindowMsgHandledType PopupCommunicatorInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                            WindowMsgData data2);
WindowMsgHandledType PopupCommunicatorSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                             WindowMsgData data2);

void InGamePopupMessageInit(WindowLayout* layout, void* userData);
WindowMsgHandledType InGamePopupMessageInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                             WindowMsgData data2);
WindowMsgHandledType InGamePopupMessageSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                              WindowMsgData data2);

// The user data of a message box window whose system callback is ExtendedMessageBoxSystem, made with
// new by whoever creates the box; the callback deletes it when the window is destroyed. A button
// callback gets `user` and answers true to keep the box open.
struct ExtendedMessageBoxCallbacks {
    using Callback = bool (*)(void* user);
    Callback yes = nullptr;
    Callback no = nullptr;
    Callback ok = nullptr;
    Callback cancel = nullptr;
    void* user = nullptr;
};
WindowMsgHandledType ExtendedMessageBoxSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                              WindowMsgData data2);

WindowMsgHandledType ReplayControlSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                         WindowMsgData data2);

WindowMsgHandledType ValdorsExpPointsInput(GameWindow* window, uint32_t message, WindowMsgData data1,
                                           WindowMsgData data2);
WindowMsgHandledType ValdorsExpPointsSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                            WindowMsgData data2);

// The first line of a pasted text: up to the first carriage return or line feed, tabs as spaces,
// other control characters dropped, white space trimmed at both ends (singleLineText).
UnicodeString firstLineForPaste(const UnicodeString& text);
