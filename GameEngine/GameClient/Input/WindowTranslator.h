#pragma once
// WindowTranslator (priority 10, the first of the client's chain): hands raw mouse and key input
// to the window manager's routing and destroys what a window used, so the selection, camera and
// command translators see only input no window took. No state.
//
// The slots it reads may be null: without an interface input is enabled and nothing is anchored or
// scrolling; without a view nothing holds the mouse lock; without a window manager nothing is used.

#include "GameEngine/Common/MessageStream/MessageStream.h"

#include <cstdint>

class WindowTranslator final : public GameMessageTranslator {
public:
    static constexpr int32_t PRIORITY = 10;

    TranslatorVerdict translate(GameMessage& message) override;

    // The window input message of a raw mouse message (WMSG_MOUSE_POSITION, the downs (double
    // clicks too), ups, drags, the wheel up or down by its notches); 0 for any other message.
    static uint32_t toWindowInput(const GameMessage& message);
};
