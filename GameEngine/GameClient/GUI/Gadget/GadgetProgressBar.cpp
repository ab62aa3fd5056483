/*
 * Keeps a progress bar's percentage directly in the window's user-data pointer, so no record is
 * allocated or freed; the setter goes through the system message, whose handler does the range
 * check, and the getter reads the slot back.
 */
#include "GameEngine/GameClient/GUI/Gadget/GadgetProgressBar.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"

WindowMsgHandledType GadgetProgressBarSystem(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData)
{
    if (window == nullptr || message != WMSG_PROGRESS_SET_PERCENT)
        return MSG_IGNORED;
    // The percentage sits in the low 32 bits as a signed number: -1 is sent as 0xFFFFFFFF, becomes
    // -1 again here and fails the range test.
    const auto percent = static_cast<int32_t>(static_cast<uint32_t>(data1));
    if (percent >= 0 && percent <= 100)
        window->setUserData(reinterpret_cast<void*>(static_cast<uintptr_t>(percent)));
    return MSG_HANDLED;
}

void progressBarSetPercent(GameWindow* window, int32_t percent)
{
    if (window != nullptr && TheWindowManager != nullptr)
        TheWindowManager->sendSystemMessage(window, WMSG_PROGRESS_SET_PERCENT,
                                            static_cast<WindowMsgData>(static_cast<uint32_t>(percent)), 0);
}

int32_t progressBarPercent(const GameWindow* window)
{
    return window != nullptr ? static_cast<int32_t>(reinterpret_cast<uintptr_t>(window->getUserData())) : 0;
}
