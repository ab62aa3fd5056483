#pragma once
// The states that take a unit into or out of a container (the AI state machine's goal object):
//  - AIEnterState (AI_ENTER): announces the wish to enter, drives to the container and follows it
//    while it moves, and is taken in on arrival when it stands inside the container's footprint
//    radius. A container it may no longer enter that has become an enemy is attacked instead, when
//    the unit can attack it. A unit held in place (DISABLED_HELD) finishes at once.
//  - AIExitState (AI_EXIT): announces the wish to leave, waits while the container's AI says so (a
//    transport helicopter in flight) or its exit is blocked, claims a door and leaves through it.
//  - AIExitInstantlyState (AI_EXIT_INSTANTLY): announces the wish and leaves through door 0 at once.
// Each withdraws the wish when it is left, whatever the reason.
//
// Saves (version 1): the exit states the id of the container the wish was announced to; the enter
// state its move-to data, then that id.
//
// Logic thread only.

#include "GameEngine/Common/StateMachine/StateMachine.h"
#include "GameEngine/GameLogic/AI/AIMoveStates.h"

#include <cstdint>

// What the enter and exit states share: the container the unit announced its wish to, whose wish is
// withdrawn when the state ends (after the base's own exit), and the save: version 1, the base's
// data (none for State), the container's id. Built for State and AIInternalMoveToState.
template <typename Base>
class ContainerWishState : public Base {
public:
    ObjectID getContainerID() const { return m_containerId; }

    void onExit(StateExitType status) override;
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;

protected:
    ContainerWishState(StateMachine* machine, const char* name) : Base(machine, name) {}

    ObjectID m_containerId = INVALID_ID;
};

extern template class ContainerWishState<State>;
extern template class ContainerWishState<AIInternalMoveToState>;

class AIExitState : public ContainerWishState<State> {
    MEMORY_POOL_GLUE(AIExitState)
public:
    explicit AIExitState(StateMachine* machine) : ContainerWishState(machine, "AIExitState") {}

    StateReturnType onEnter() override;
    StateReturnType update() override;
};

class AIExitInstantlyState : public ContainerWishState<State> {
    MEMORY_POOL_GLUE(AIExitInstantlyState)
public:
    explicit AIExitInstantlyState(StateMachine* machine) : ContainerWishState(machine, "AIExitInstantlyState") {}

    StateReturnType onEnter() override;
    StateReturnType update() override;
};

class AIEnterState : public ContainerWishState<AIInternalMoveToState> {
    MEMORY_POOL_GLUE(AIEnterState)
public:
    explicit AIEnterState(StateMachine* machine) : ContainerWishState(machine, "AIEnterState") {}

    StateReturnType onEnter() override;
    void onExit(StateExitType status) override;
    StateReturnType update() override;

private:
    // The enemy container the unit may not enter becomes the target of an attack order when the
    // unit can attack it: STATE_CONTINUE (the order replaces this state); else STATE_FAILURE.
    StateReturnType attackInstead(Object& unit, Object& container);
};
