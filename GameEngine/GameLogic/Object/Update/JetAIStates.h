#pragma once
// The machines of airfield aircraft (JetAIUpdate): the unit AI's machine with every state of its
// own (ids below 1000) plus the airfield states.
//
// JetAIStateMachine (runway aircraft):
//   1011 return for landing -> 1006, failure 1012      1002 await runway (take-off) -> 1003
//   1003 taxi space to runway -> 1004                  1004 pause before take-off -> 1005
//   1005 take-off roll -> idle                         1006 await runway (landing) -> 1007
//   1007 landing -> 1008                               1008 taxi runway to space -> 1009
//   1001 taxi hangar to space -> 1009                  1009 turn to the space's orientation -> 1010
//   1010 re-arm -> idle                                1012 fly home -> 1013, failure 1012
//   1013 circle the dead airfield -> idle
// Every other failure leads to idle.
//
// HeliAIStateMachine (no runway): 1011 -> 1006 (succeeds at once) -> 1009 (helicopters skip it) ->
// 1007 (vertical descent) -> 1010 -> idle; 1002 (succeeds at once) -> 1005 (vertical climb) -> idle;
// 1001 taxi hangar to space -> idle; 1012 and 1013 as above.
//
// Saves: the machine saves as AIStateMachine does. Await runway, park orientation and the instant
// states write a version byte 1; circling its version byte 2 and the search countdown; taxi, return and fly-home states the move-to data;
// the take-off roll the follow-path data, then (its version 2, after a version byte) the captured
// maximum lift and speed and the touch-down flag; the pause its version byte 1 and its five
// fields; re-arming its version byte 1 and two frames; the vertical state its version byte 1, two
// path points, next point, spot and orientation. A loaded next point outside 0..2 is
// XFER_STATUS_BAD_VALUE.
//
// Logic thread only.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"

#include <cstdint>

struct ParkingPlaceInfo;

enum JetAIStateID : StateID {
    JET_TAXI_FROM_HANGAR = 1001,
    JET_TAKEOFF_AWAIT_RUNWAY = 1002,
    JET_TAXI_TO_TAKEOFF = 1003,
    JET_PAUSE_BEFORE_TAKEOFF = 1004,
    JET_TAKEOFF = 1005,
    JET_LANDING_AWAIT_RUNWAY = 1006,
    JET_LANDING = 1007,
    JET_TAXI_TO_PARKING = 1008,
    JET_ORIENT_FOR_PARKING = 1009,
    JET_RELOAD_AMMO = 1010,
    JET_RETURN_FOR_LANDING = 1011,
    JET_RETURNING_TO_DEAD_AIRFIELD = 1012,
    JET_CIRCLING_DEAD_AIRFIELD = 1013,
};

class JetAIStateMachine : public AIStateMachine {
    MEMORY_POOL_GLUE_WITH_NAME(JetAIStateMachine, "JetAIStateMachine")
public:
    explicit JetAIStateMachine(Object* owner);
};

class HeliAIStateMachine : public AIStateMachine {
    MEMORY_POOL_GLUE_WITH_NAME(HeliAIStateMachine, "HeliAIStateMachine")
public:
    explicit HeliAIStateMachine(Object* owner);
};

// The lift cap of the take-off roll: with a speed ramp (`speedForMaxLift` above 0) speed /
// (speedForMaxLift x maxSpeed), else (1 - distance / runwayLength) squared, clamped to 0..1, times
// `maxLift`. A divisor not above 0 gives full lift.
float takeoffLiftCap(float maxLift, float maxSpeed, float speedForMaxLift, float speed, float distance,
                     float runwayLength);

// The corner of a taxi path between the line through the parking spot along the parking
// orientation and the line through the prep point across it, at the mean height of the two; false
// (no corner) when the prep point lies within pi/128 of straight ahead of the space.
bool taxiCorner(const ParkingPlaceInfo& info, Coord3D& corner);
