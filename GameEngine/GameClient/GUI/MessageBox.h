#pragma once
// Message boxes: the record of the four button callbacks a box's root window keeps as user data,
// and the button flags of GameWindowManager::showMessageBox. The boxes' system callbacks
// ("MessageBoxSystem" and "QuitMessageBoxSystem") belong to the shell menus, which bind them in the
// function lexicon; they run the pressed button's callback, destroy the box and free the record with
// the root.

#include <cstdint>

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
