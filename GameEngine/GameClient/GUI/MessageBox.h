#pragma once
// Message boxes: the record of the four button callbacks a box's root window keeps as user data,
// and the boxes' system callbacks (lexicon rows "MessageBoxSystem" and "QuitMessageBoxSystem").
// Pressing a button calls its callback (none: nothing) and destroys the box; the record is freed
// with the root. GameWindowManager::showMessageBox builds the boxes.

#include "GameEngine/GameClient/GUI/GameWindow.h"

class FunctionLexicon;

using GameWinMsgBoxFunc = void (*)();

// Button flags of showMessageBox (low 16 bits).
enum MessageBoxButtons : uint32_t {
    MSG_BOX_YES = 0x1,
    MSG_BOX_NO = 0x2,
    MSG_BOX_CANCEL = 0x4,
    MSG_BOX_OK = 0x8,
};

struct MessageBoxCallbacks {
    GameWinMsgBoxFunc yesCallback = nullptr;
    GameWinMsgBoxFunc noCallback = nullptr;
    GameWinMsgBoxFunc okCallback = nullptr;
    GameWinMsgBoxFunc cancelCallback = nullptr;
};

WindowMsgHandledType MessageBoxSystem(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2);
WindowMsgHandledType QuitMessageBoxSystem(GameWindow* window, uint32_t message, WindowMsgData data1,
                                          WindowMsgData data2);

// Binds the two rows; called by the FunctionLexicon constructor.
void bindMessageBoxFunctions(FunctionLexicon& lexicon);
