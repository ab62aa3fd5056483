#pragma once
// Two states of the AI state machine that act on the unit's body rather than on its orders:
//  - AIDeadState (AI_DEAD): holds a dying unit while its death plays: the drawable shows DYING, the
//    locomotor goal is dropped every frame, and an infantry corpse slides to a stop (its horizontal
//    speed falls to 0.8 of itself each frame);
//  - AIRappelState (AI_RAPPEL_INTO): lowers a CAN_RAPPEL unit on a rope to the layer under it or
//    onto the roof of the goal structure. On an enemy-held structure it kills up to two enemy
//    occupants (and dies itself after two), then enters when the structure takes it, or is set down
//    beside the structure and walks to a free spot.
//
// The descent never stalls: with no gravity or no desired speed it still goes down at
// MIN_DESCENT_SPEED a frame.
//
// Save: AIDeadState the version byte 1; AIRappelState version 1, descent speed, destination height,
// target-is-a-structure flag.
//
// Logic thread only.

#include "GameEngine/Common/StateMachine/StateMachine.h"

class AIDeadState : public State {
    MEMORY_POOL_GLUE(AIDeadState)
public:
    // The share of its horizontal speed a dead infantry unit keeps each frame.
    static constexpr float CORPSE_SLIDE_FACTOR = 0.8f;

    explicit AIDeadState(StateMachine* machine) : State(machine, "AIDeadState") {}
    StateReturnType onEnter() override;
    void onExit(StateExitType status) override;
    StateReturnType update() override;
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override { xferStateVersionOnly(xfer); }
    void loadPostProcess() override {}
};

class AIRappelState : public State {
    MEMORY_POOL_GLUE(AIRappelState)
public:
    // Frames a second times the rope factor: |gravity| x 75 is the fastest descent.
    static constexpr float GRAVITY_DESCENT_FACTOR = 30.0f * 2.5f;
    // The slowest descent, units a frame, so a unit never hangs on its rope.
    static constexpr float MIN_DESCENT_SPEED = 0.5f;
    // Enemy occupants killed at most; the rappeller dies with the second.
    static constexpr int32_t MAX_OCCUPANT_KILLS = 2;

    explicit AIRappelState(StateMachine* machine) : State(machine, "AIRappelState") {}
    StateReturnType onEnter() override;
    void onExit(StateExitType status) override;
    StateReturnType update() override;
    float getDescentSpeed() const { return m_descentSpeed; }
    float getDestinationHeight() const { return m_destinationHeight; }
    bool targetsStructure() const { return m_targetIsStructure; }

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    StateReturnType landOnStructure(Object& object, Object& target);

    float m_descentSpeed = 0.0f;
    float m_destinationHeight = 0.0f;
    bool m_targetIsStructure = false;
};
