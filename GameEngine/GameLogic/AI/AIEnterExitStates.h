#pragma once
// The states that take a unit out of its container (the AI state machine's goal object):
//  - AIExitState (AI_EXIT): announces the wish to leave, waits while the container's AI says so (a
//    transport helicopter in flight) or its exit is blocked, claims a door and leaves through it.
//  - AIExitInstantlyState (AI_EXIT_INSTANTLY): announces the wish and leaves through door 0 at once.
// Both withdraw the wish when they are left, whatever the reason. The enter state, which drives to
// the container, joins with the move-to states.
//
// Saves (version 1): the id of the container the wish was announced to.
//
// Logic thread only.

#include "GameEngine/Common/StateMachine/StateMachine.h"

#include <cstdint>

// What both exit states share: the container the unit announced its exit from, whose wish is
// withdrawn when the state ends, and its save.
class AIExitStateBase : public State {
public:
    ObjectID getContainerID() const { return m_containerId; }

    void onExit(StateExitType status) override;
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

protected:
    AIExitStateBase(StateMachine* machine, const char* name) : State(machine, name) {}

    ObjectID m_containerId = INVALID_ID;
};

class AIExitState : public AIExitStateBase {
    MEMORY_POOL_GLUE(AIExitState)
public:
    explicit AIExitState(StateMachine* machine) : AIExitStateBase(machine, "AIExitState") {}

    StateReturnType onEnter() override;
    StateReturnType update() override;
};

class AIExitInstantlyState : public AIExitStateBase {
    MEMORY_POOL_GLUE(AIExitInstantlyState)
public:
    explicit AIExitInstantlyState(StateMachine* machine) : AIExitStateBase(machine, "AIExitInstantlyState") {}

    StateReturnType onEnter() override;
    StateReturnType update() override;
};
