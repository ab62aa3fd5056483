#pragma once
// SupplyTruckStateMachine: decides when a supply carrier looks for a dock. It reaches its unit only
// through Object::getAI() and the AI's supply-truck interface, so the worker runs the same machine.
//
// States (the first defined, busy, is the default):
//   1 busy      clears the held-busy flag; AI idle -> 0, AI docking -> 4
//   0 idle      hands a worker back to building; held busy -> 1, wanting -> 2, docking -> 4,
//               AI neither idle nor docking -> 1
//   2 wants     clears the wanting flag; docks at the chosen warehouse (no boxes) or supply centre
//               (boxes) and succeeds to 1, or fails to 3; docking -> 4, AI neither idle nor docking -> 1
//   3 regroup   walks near the nearest cash generator, else command centre, else structure of the
//               player (no move within 15 units between bounding circles); AI idle -> 2; failure -> 1;
//               a player's order -> 1
//   4 docking   clears the wanting flag; held busy -> 1, AI idle -> 2, AI neither idle nor docking -> 1
// "Docking" is the unit AI in AI_DOCK (14).
//
// Saves: the machine writes its version byte 1 and the StateMachine block; the wants, regroup and
// docking states write a version byte 1, busy and idle nothing.
//
// Logic thread only.

#include "GameEngine/Common/StateMachine/StateMachine.h"

#include <cstdint>

enum SupplyTruckStateID : StateID {
    SUPPLY_TRUCK_IDLE = 0,
    SUPPLY_TRUCK_BUSY = 1,
    SUPPLY_TRUCK_WANTS_TO_PICK_UP_OR_DELIVER_BOXES = 2,
    SUPPLY_TRUCK_REGROUPING = 3,
    SUPPLY_TRUCK_DOCKING = 4,
};

class SupplyTruckStateMachine : public StateMachine {
    MEMORY_POOL_GLUE_WITH_NAME(SupplyTruckStateMachine, "SupplyTruckStateMachine")
public:
    explicit SupplyTruckStateMachine(Object* owner);
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}
};
