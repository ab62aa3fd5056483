#pragma once
// HintSpyTranslator (priority 100): the hints of the selection and command translators, and the
// orders that leave a marker, become the interface's tooltip, cursor, drag rectangle and markers.
// The tooltip and command-cursor hints end here; the area selection and the orders go on. The fire
// bomb and vehicle-snipe hints have no interface operation and end at the dispatcher. Main thread.

#include "GameEngine/Common/MessageStream/MessageStream.h"

class HintSpyTranslator final : public GameMessageTranslator {
public:
    static constexpr int32_t PRIORITY = 100;
    TranslatorVerdict translate(GameMessage& message) override;
};
