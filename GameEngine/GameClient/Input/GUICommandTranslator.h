#pragma once
// GUICommandTranslator (priority 40): a pending command-bar command that waits for a spot or a
// target (attack-move, the three guards, evacuate, rally point, fire weapon, beacon) is carried out
// at the clicked point. While such a command is pending the left press is taken (no drag box
// starts); the click sends the command's order with its voice, keeps the selection for the next
// click and clears the command. Context commands and special powers are left to the command
// translator. Without a pending command every message passes. Main thread only.

#include "GameEngine/Common/MessageStream/MessageStream.h"

class GUICommandTranslator final : public GameMessageTranslator {
public:
    static constexpr int32_t PRIORITY = 40;
    TranslatorVerdict translate(GameMessage& message) override;
};
