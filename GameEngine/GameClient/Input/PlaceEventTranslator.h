#pragma once
// PlaceEventTranslator (priority 30): finishes a building placement the interface started. The
// left button anchors the building at the press point; moving the cursor 5 pixels or more from the
// anchor sets the end point (the facing, or a wall line's far end); the click then checks the
// builder's money and limits and the legality of the spot and sends the build order. A refused
// money or limit check keeps the placement waiting; an illegal spot releases the anchor and keeps
// the building pending; a dead builder cancels. It runs before the command-button and selection
// translators, so a click that places a building neither selects nor orders.
//
// Stateless: the placement lives in the interface. Main thread only.

#include "GameEngine/Common/MessageStream/MessageStream.h"

#include <cstdint>

class PlaceEventTranslator final : public GameMessageTranslator {
public:
    static constexpr int32_t PRIORITY = 30;
    // The anchor's end point follows the cursor from this distance on (pixels).
    static constexpr float END_POINT_DISTANCE = 5.0f;
    // The legality test's options: every check but the quick path search (0x20 no enemy overlap
    // included, 0x08 left out).
    static constexpr uint32_t PLACEMENT_CHECKS = 0xDF;

    TranslatorVerdict translate(GameMessage& message) override;

private:
    TranslatorVerdict click();
};
