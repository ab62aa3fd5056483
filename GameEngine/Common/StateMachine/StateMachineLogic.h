#pragma once
// What the state machine framework asks of the game logic, which sits above it: the current logic
// frame, the object table, and an object's id and position. The game logic implements it and fills
// the slot TheStateMachineLogic while it exists; tests install a fake.
//
// The interface also holds the two transition depth counters of the logic instance (the nesting of
// State::checkForTransitions and State::checkForSleepTransitions). They are raised and lowered only
// through TransitionDepthGuard, so an exception thrown inside a transition cannot leave a counter
// raised, and two logic instances in one process never share one.
//
// Logic thread only.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"

#include <cstdint>

class Object;

class StateMachineLogicInterface {
public:
    virtual ~StateMachineLogicInterface() = default;

    // The logic frame being run (sleep times are measured against it).
    virtual uint32_t machineFrame() const = 0;
    // The live object of that id; null for INVALID_ID and for ids no object has.
    virtual Object* machineFindObject(ObjectID id) const = 0;
    virtual ObjectID machineObjectID(const Object& object) const = 0;
    virtual Coord3D machineObjectPosition(const Object& object) const = 0;

    // Nesting of the transition checks; see TransitionDepthGuard.
    int32_t& transitionDepth() { return m_transitionDepth; }
    int32_t& sleepTransitionDepth() { return m_sleepTransitionDepth; }

private:
    int32_t m_transitionDepth = 0;
    int32_t m_sleepTransitionDepth = 0;
};

// Raises a depth counter for the lifetime of the guard.
class TransitionDepthGuard {
public:
    explicit TransitionDepthGuard(int32_t& depth) : m_depth(depth) { ++m_depth; }
    ~TransitionDepthGuard() { --m_depth; }
    TransitionDepthGuard(const TransitionDepthGuard&) = delete;
    TransitionDepthGuard& operator=(const TransitionDepthGuard&) = delete;

    int32_t depth() const { return m_depth; }

private:
    int32_t& m_depth;
};

// Null while no game logic exists; a machine that runs, changes state or resolves its goal then
// throws ERROR_BUG.
extern StateMachineLogicInterface* TheStateMachineLogic;

// The slot's interface; ERROR_BUG while the slot is empty.
StateMachineLogicInterface& stateMachineLogic();
