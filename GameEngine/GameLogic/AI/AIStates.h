#pragma once
// The simple states of the AI state machine:
//  - AIIdleState (AI_IDLE): where a unit rests between orders. Entering draws one logic random
//    initial sleep in 0..60 and resets the mood timer; the first update clears the locomotor goal
//    and the current victim, and every update sleeps 60 frames (plus the initial sleep the first
//    time), flees repulsors and, when the state looks for targets, orders an attack on the next mood
//    target. A mood check due sooner shortens the sleep and keeps the random part for next time.
//  - AIFaceState (AI_FACE_OBJECT, AI_FACE_POSITION): turns the unit until it faces its goal within
//    0.035 radians; a locomotor with MinSpeed 0 turns in place, others drive towards the point.
//  - AIWaitState (AI_WAIT) and AIBusyState (AI_BUSY): hold the unit; busy answers isBusy.
//
// Logic thread only.

#include "GameEngine/Common/StateMachine/StateMachine.h"

#include <cstdint>

class Object;

// Helpers of the unit AI's states.
// The angle from the object's facing to the point, positive to the left.
float aiSignedAngleTo(const Object& object, const Coord3D& point);
// Whether the object's type has the KindOf bit of that name.
bool aiHasKindOf(const Object& object, const char* kind);

class AIIdleState : public State {
    MEMORY_POOL_GLUE(AIIdleState)
public:
    // The sleep of every idle update, before the random initial part.
    static constexpr int32_t IDLE_SLEEP_FRAMES = 60;
    static constexpr int32_t MAX_INITIAL_SLEEP = 60;

    AIIdleState(StateMachine* machine, bool looksForTargets);

    StateReturnType onEnter() override;
    StateReturnType update() override;
    bool isIdle() const override { return true; }

    uint16_t getInitialSleep() const { return m_initialSleep; }
    // For tests and save repair only: the random part of the next update's sleep.
    void setInitialSleep(uint16_t frames) { m_initialSleep = frames; }

    void crc(Xfer&) override {}
    // Version 1: initial sleep (unsigned 16-bit), looks for targets, must do initial check.
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    void doInitialCheck();

    uint16_t m_initialSleep = 0xFFFF;
    bool m_looksForTargets = true;
    bool m_mustDoInitialCheck = false;
};

class AIFaceState : public State {
    MEMORY_POOL_GLUE(AIFaceState)
public:
    // Faced within this many radians the state succeeds.
    static constexpr float FACING_TOLERANCE = 0.035f;

    AIFaceState(StateMachine* machine, bool faceGoalObject);

    StateReturnType onEnter() override;
    StateReturnType update() override;
    bool turnsInPlace() const { return m_turnInPlace; }

    void crc(Xfer&) override {}
    // Version 1: turn in place.
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    bool m_faceGoalObject = false;
    bool m_turnInPlace = false;
};

class AIWaitState : public State {
    MEMORY_POOL_GLUE(AIWaitState)
public:
    explicit AIWaitState(StateMachine* machine) : State(machine, "AIWaitState") {}
    StateReturnType update() override { return STATE_CONTINUE; }
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override { xferStateVersionOnly(xfer); }
    void loadPostProcess() override {}
};

class AIBusyState : public State {
    MEMORY_POOL_GLUE(AIBusyState)
public:
    explicit AIBusyState(StateMachine* machine) : State(machine, "AIBusyState") {}
    StateReturnType update() override { return STATE_CONTINUE; }
    bool isBusy() const override { return true; }
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override { xferStateVersionOnly(xfer); }
    void loadPostProcess() override {}
};
