#pragma once
// DeliverPayloadStateMachine: one delivery of a payload aircraft (DeliverPayloadAIUpdate), beside
// its unit AI machine. Every state fails at once when its object has no AI module of that kind.
//
//   id state                    success  failure  other
//   0  approach                 1        2
//   1  delivering               4        2
//   2  consider new approach    0        4        -> 3 while outside the map
//   3  recover from off map     0        0
//   4  head off map             5        5
//   5  clean up                 done     done
//
// Saves: the machine writes version 1 and the StateMachine block. States: approach and clean up
// version 1; delivering version 1, frames left, drop begun; consider new approach version 1,
// attempts (0 .. max attempts + 1, else XFER_STATUS_BAD_VALUE); recover version 1, re-entry frame;
// head off map version 2 with the exit heading (version 1 loads a zero heading).
//
// Logic thread only.

#include "GameEngine/Common/StateMachine/StateMachine.h"

#include <cstdint>

enum DeliverPayloadStateID : StateID {
    DELIVER_PAYLOAD_APPROACH = 0,
    DELIVER_PAYLOAD_DELIVERING = 1,
    DELIVER_PAYLOAD_CONSIDER_NEW_APPROACH = 2,
    DELIVER_PAYLOAD_RECOVER_FROM_OFF_MAP = 3,
    DELIVER_PAYLOAD_HEAD_OFF_MAP = 4,
    DELIVER_PAYLOAD_CLEAN_UP = 5,
};

class DeliverPayloadStateMachine : public StateMachine {
    MEMORY_POOL_GLUE_WITH_NAME(DeliverPayloadStateMachine, "DeliverPayloadStateMachine")
public:
    explicit DeliverPayloadStateMachine(Object* owner);
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}
};

// Frames the recover state waits off the map are cut to this (about 6 hours of play), so a turn
// rate or speed near zero cannot push the re-entry frame past the frame counter.
inline constexpr uint32_t MAX_OFF_MAP_FRAMES = 1u << 20;
