#pragma once
// State and StateMachine: the generic state machine every behaviour of the simulation is built on.
// A machine holds its states by numeric id and runs exactly one current state (or none). It moves
// to another state when the current one answers STATE_SUCCESS or STATE_FAILURE (its success or
// failure target) or when one of its transition conditions holds, lets a state sleep for a number of
// logic frames (conditions are still tested every frame), and carries a goal object and goal
// position its states share.
//
// Transitions nest: a state entered by a transition is entered and checked at once, so a chain of
// states that end at once runs within one frame until the depth limit (19 nested checks proceed,
// the 20th answers STATE_FAILURE) stops it.
//
// A locked machine ignores setState, clear, resetToDefaultState, setGoalObject and setGoalPosition;
// owners and states lock a machine to hold it where it is.
//
// Save (StateMachine::xfer, version 1): sleep-until frame, default state id, current state id
// (INVALID_STATE_ID for none), an all-states flag (true in a save, false in a checksum), then with
// the flag every state's id and snapshot in ascending id order after their count, without it only
// the current state's snapshot; then goal object id, goal position, locked, default state entered.
// A load whose state count or ids differ from the machine's own throws SAVE_CODE_INVALID_DATA.
//
// Logic thread only; the frame and objects come from TheStateMachineLogic.

#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Settings/Snapshot.h"

#include <cstdint>
#include <map>
#include <vector>

class Object;
class StateMachine;
class State;

// Results of onEnter, update and the machine's update: the three codes, or a positive number of
// frames to sleep.
enum StateReturnType : int32_t {
    STATE_CONTINUE = 0,
    STATE_SUCCESS = -1,
    STATE_FAILURE = -2,
};

inline bool isStateSleep(StateReturnType status)
{
    return status > 0;
}
inline StateReturnType stateSleep(int32_t frames)
{
    return static_cast<StateReturnType>(frames);
}

enum StateExitType : int32_t {
    EXIT_NORMAL = 0, // the machine moves to another state or to none
    EXIT_RESET = 1,  // the machine is cleared, reset or destroyed
};

using StateID = uint32_t;
// No state; as the target of a state change: the default state.
inline constexpr StateID INVALID_STATE_ID = 999999;
// As the target of a state change: leave the current state, make none current.
inline constexpr StateID MACHINE_DONE_STATE_ID = 999998;
// As a transition target: end the machine's run with STATE_SUCCESS or STATE_FAILURE.
inline constexpr StateID EXIT_MACHINE_WITH_SUCCESS = 9998;
inline constexpr StateID EXIT_MACHINE_WITH_FAILURE = 9999;

// Nested transition checks beyond this depth answer STATE_FAILURE.
inline constexpr int32_t MAX_TRANSITION_DEPTH = 20;

using StateTransitionFunc = bool (*)(State* state, void* userData);

// One transition condition; an array of them ends with an entry whose test is null.
struct StateConditionInfo {
    StateTransitionFunc test = nullptr;
    StateID toStateID = INVALID_STATE_ID;
    void* userData = nullptr;
};

// A state. State itself has no pool: every concrete state class has glue of its own.
class State : public MemoryPoolObject, public Snapshot {
public:
    // The name is for readers of the code only and is not kept.
    State(StateMachine* machine, const char* name);
    ~State() override = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    virtual StateReturnType onEnter() { return STATE_CONTINUE; }
    virtual void onExit(StateExitType) {}
    virtual StateReturnType update() = 0;
    virtual bool isIdle() const { return false; }
    virtual bool isAttack() const { return false; }
    virtual bool isGuardIdle() const { return false; }
    virtual bool isBusy() const { return false; }

    // Called by the machine after onEnter and update with their status.
    StateReturnType checkForTransitions(StateReturnType status);
    // Called while the state sleeps: the conditions only; none holding gives `sleepFrames`.
    StateReturnType checkForSleepTransitions(StateReturnType sleepFrames);
    bool hasConditions() const { return !m_transitions.empty(); }

    StateMachine* getMachine() const { return m_machine; }
    StateID getID() const { return m_id; }
    StateID getSuccessStateID() const { return m_successStateID; }
    StateID getFailureStateID() const { return m_failureStateID; }
    // The state's place among its machine's definitions, counted from 0 (the default state).
    uint32_t getDefinitionIndex() const { return m_definitionIndex; }
    Object* getMachineOwner() const;
    Object* getMachineGoalObject() const;
    const Coord3D* getMachineGoalPosition() const;

private:
    friend class StateMachine;

    // Tests the conditions in order; the first that holds decides (an exit target answers its code
    // and keeps the state current, another target changes state). None holding: `whenNoneHolds`.
    StateReturnType checkConditions(StateReturnType whenNoneHolds);

    StateID m_id = INVALID_STATE_ID;
    StateID m_successStateID = INVALID_STATE_ID;
    StateID m_failureStateID = INVALID_STATE_ID;
    uint32_t m_definitionIndex = 0;
    std::vector<StateConditionInfo> m_transitions;
    StateMachine* m_machine = nullptr;
};

class StateMachine : public MemoryPoolObject, public Snapshot {
    MEMORY_POOL_GLUE_WITH_NAME(StateMachine, "StateMachinePool")
public:
    // The name is for readers of the code only and is not kept.
    StateMachine(Object* owner, const char* name);
    // Exits the current state with EXIT_RESET, then destroys every state (surplus ones included).
    ~StateMachine() override;
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    // One logic frame: the current state's update unless it sleeps; the result of the last check.
    virtual StateReturnType update();
    // Unless locked: the current state exits with EXIT_RESET, none is current, goal object and
    // position are zeroed. The sleep-until frame is kept.
    virtual void clear();
    // STATE_FAILURE without change when locked or the default state was never entered; else clear
    // and enter the default state.
    virtual StateReturnType resetToDefaultState();
    // Enters the default state the first time (the lock is not consulted); STATE_FAILURE after that.
    virtual StateReturnType initDefaultState();
    // STATE_CONTINUE without change when locked; else internalSetState.
    virtual StateReturnType setState(StateID id);
    // Locks the machine and makes no state current without calling onExit.
    virtual void halt();

    void lock() { m_locked = true; }
    void unlock() { m_locked = false; }
    bool isLocked() const { return m_locked; }

    // Unless locked: the object's id and position, or with null only the id 0 (the position stays).
    void setGoalObject(const Object* object);
    // Unless locked or null: copies the position.
    void setGoalPosition(const Coord3D* position);
    // The live object with the goal object id; null for id 0 or when none has it.
    Object* resolveGoalObject() const;
    // True when a goal object id is set and no object has it.
    bool isGoalObjectDestroyed() const;

    Object* getOwner() const { return m_owner; }
    State* getCurrentState() const { return m_currentState; }
    StateID getCurrentStateID() const { return m_currentState != nullptr ? m_currentState->getID() : INVALID_STATE_ID; }
    StateID getDefaultStateID() const { return m_defaultStateID; }
    const Coord3D* getGoalPosition() const { return &m_goalPosition; }
    ObjectID getGoalObjectID() const { return m_goalObjectID; }
    uint32_t getSleepTill() const { return m_sleepTill; }
    bool isDefaultStateEntered() const { return m_defaultStateEntered; }

    // Hints the parts of the machine its update reads into the cache.
    void prefetchForUpdate() const
    {
        __builtin_prefetch(this);
        __builtin_prefetch(&m_currentState);
    }

    // The state defined under the id; the default state when there is none; ERROR_TEMPLATE_MISSING
    // when there is no default state either.
    State* internalGetState(StateID id);
    // The engine of the machine: exits the current state, enters the next and checks it.
    StateReturnType internalSetState(StateID id);

    void crc(Xfer& xfer) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

protected:
    // Adds a state (owned from now on). An id already in use keeps its first state; the new one is
    // only destroyed with the machine. `conditions` is an array ended by a null test, or null. The
    // first state defined is the default state.
    void defineState(StateID id, State* state, StateID successID, StateID failureID,
                     const StateConditionInfo* conditions = nullptr);
    // A loaded current state id that names no state of the machine is XFER_STATUS_BAD_VALUE rather
    // than the default state (machines whose saves must name one of their own states).
    void refuseUnknownLoadedStates() { m_refusesUnknownLoadedStates = true; }

private:
    // Every change of the current state goes through here.
    void makeCurrent(State* state)
    {
        m_currentState = state;
        m_currentStateHasConditions = state != nullptr && state->hasConditions();
    }

    std::map<StateID, State*> m_states;
    std::vector<State*> m_surplusStates;
    Object* m_owner = nullptr;
    uint32_t m_sleepTill = 0;
    StateID m_defaultStateID = INVALID_STATE_ID;
    State* m_currentState = nullptr;
    // Whether the current state has transition conditions: a sleeping state without any has
    // nothing to check, and its frame need not read the state.
    bool m_currentStateHasConditions = false;
    ObjectID m_goalObjectID = INVALID_ID;
    Coord3D m_goalPosition;
    bool m_locked = false;
    bool m_defaultStateEntered = false;
    bool m_refusesUnknownLoadedStates = false;
};

// Ready-made states: onEnter and update answer STATE_CONTINUE, STATE_FAILURE or STATE_SUCCESS.
// Their save is the version byte 1.
class ContinueState : public State {
    MEMORY_POOL_GLUE(ContinueState)
public:
    explicit ContinueState(StateMachine* machine) : State(machine, "ContinueState") {}
    StateReturnType onEnter() override { return STATE_CONTINUE; }
    StateReturnType update() override { return STATE_CONTINUE; }
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}
};

class FailureState : public State {
    MEMORY_POOL_GLUE(FailureState)
public:
    explicit FailureState(StateMachine* machine) : State(machine, "FailureState") {}
    StateReturnType onEnter() override { return STATE_FAILURE; }
    StateReturnType update() override { return STATE_FAILURE; }
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}
};

class SuccessState : public State {
    MEMORY_POOL_GLUE(SuccessState)
public:
    explicit SuccessState(StateMachine* machine) : State(machine, "SuccessState") {}
    StateReturnType onEnter() override { return STATE_SUCCESS; }
    StateReturnType update() override { return STATE_SUCCESS; }
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}
};

// The save of a state without data of its own: the version byte 1.
void xferStateVersionOnly(Xfer& xfer);

// A state that sleeps between scans until m_nextScanFrame (a logic frame). Base is State or a
// state class of one machine kind; each derived state saves the frame in its own xfer.
template <typename Base = State>
class IdleScanState : public Base {
public:
    using Base::Base;

    uint32_t getNextScanFrame() const { return m_nextScanFrame; }

    void crc(Xfer&) override {}
    void loadPostProcess() override {}

protected:
    uint32_t m_nextScanFrame = 0;
};
