#pragma once
// ChinookAIStateMachine: the transport helicopter's machine (ChinookAIUpdate), the unit AI's machine
// with every state of its own (ids below 1000) plus these, defined in this order:
//   1001 take off -> idle              1002 land -> idle
//   1012 fly over the target -> 1013   1013 combat drop -> idle
//   1003 fly to an airfield -> 1002    1004 fly to unload -> 1005
//   1005 land -> 1006                  1006 unload -> 1001
//   1014 remember the start -> 1007    1007 fly to unload -> 1008     1008 land -> 1009
//   1009 unload -> 1010                1010 take off -> 1011          1011 head off the map -> idle
// Every failure leads to idle.
//
// The combat drop hangs one rope per pair of bones "RopeStartNN"/"RopeEndNN" (01 and up, at most 32
// and NumRopes) of the logic's bone source; each rope lets a CAN_RAPPEL passenger go when its next
// drop frame has come (and, with WaitForRopesToDrop, once it hangs full length), then waits a logic
// random delay in [PerRopeDelayMin, PerRopeDelayMax]. Rope visuals are client requests only.
//
// Saves: take-off or landing writes its version byte 1, destination and landing flag; the move to
// a building its version byte 1 and three heights (nothing of its base); the combat drop version 2:
// the rope count, then per rope the drawable id (always 0: the client's handle is never saved),
// transform, fall speed, current and full length, next drop frame and rappellers; record creation
// its version byte 1; evacuate and head-off save nothing. A rope count above NumRopes (or 32), or a
// load into a drop whose ropes are not empty, is refused.
//
// Logic thread only.

#include "GameEngine/GameLogic/AI/AIStateMachine.h"

enum ChinookAIStateID : StateID {
    CHINOOK_TAKING_OFF_STATE = 1001,
    CHINOOK_LANDING_STATE = 1002,
    CHINOOK_MOVE_TO_AIRFIELD = 1003,
    CHINOOK_MOVE_TO_AND_EVACUATE = 1004,
    CHINOOK_LAND_AND_EVACUATE = 1005,
    CHINOOK_EVACUATE = 1006,
    CHINOOK_MOVE_TO_AND_EVACUATE_AND_EXIT = 1007,
    CHINOOK_LAND_AND_EVACUATE_AND_EXIT = 1008,
    CHINOOK_EVACUATE_AND_EXIT = 1009,
    CHINOOK_TAKE_OFF_AND_EXIT = 1010,
    CHINOOK_HEAD_OFF_MAP = 1011,
    CHINOOK_MOVE_TO_BUILDING = 1012,
    CHINOOK_COMBAT_DROP = 1013,
    CHINOOK_RECORD_CREATION = 1014,
};

class ChinookAIStateMachine : public AIStateMachine {
    MEMORY_POOL_GLUE_WITH_NAME(ChinookAIStateMachine, "ChinookAIStateMachine")
public:
    // Ropes a drop hangs at most, whatever NumRopes says.
    static constexpr int32_t MAX_ROPES = 32;

    explicit ChinookAIStateMachine(Object* owner);
};

// The number of ropes of a combat-drop state, -1 for any other state (tests and diagnostics).
int32_t chinookRopeCount(const State* state);
