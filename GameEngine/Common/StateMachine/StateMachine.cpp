/*
 * Runs state machines: a machine owns its states by id, keeps at most one current, and drives it
 * through onEnter, update and onExit. The status a state returns goes to its transition checks,
 * which may call back into internalSetState, so one update can pass through several states. A
 * sleep status sets a wake-up frame, and until then only the state's conditions are tested. Goals,
 * the lock and the current state are saved with the machine and restored without entering or
 * leaving a state.
 */
#include "GameEngine/Common/StateMachine/StateMachine.h"

#include "GameEngine/Common/StateMachine/StateMachineLogic.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

// ---------------------------------------------------------------------------------------------
// State

State::State(StateMachine* machine, const char* name) : m_machine(machine)
{
    (void)name;
}

Object* State::getMachineOwner() const
{
    return m_machine->getOwner();
}

Object* State::getMachineGoalObject() const
{
    return m_machine->resolveGoalObject();
}

const Coord3D* State::getMachineGoalPosition() const
{
    return m_machine->getGoalPosition();
}

// Conditions are tested in the order they were defined and the first that holds wins, so that
// order is a priority.
StateReturnType State::checkConditions(StateReturnType whenNoneHolds)
{
    for (const StateConditionInfo& condition : m_transitions) {
        if (!condition.test(this, condition.userData))
            continue;
        // Leaving the machine through a condition keeps this state current.
        if (condition.toStateID == EXIT_MACHINE_WITH_SUCCESS)
            return STATE_SUCCESS;
        if (condition.toStateID == EXIT_MACHINE_WITH_FAILURE)
            return STATE_FAILURE;
        return m_machine->internalSetState(condition.toStateID);
    }
    return whenNoneHolds;
}

StateReturnType State::checkForTransitions(StateReturnType status)
{
    // This function and internalSetState call each other, so a ring of states that each finish in
    // onEnter would recurse without end. The guard counts the nesting and the limit turns such a
    // ring into a failure.
    TransitionDepthGuard guard(stateMachineLogic().transitionDepth());
    if (guard.depth() >= MAX_TRANSITION_DEPTH)
        return STATE_FAILURE;

    if (status == STATE_SUCCESS || status == STATE_FAILURE) {
        const StateID target = status == STATE_SUCCESS ? m_successStateID : m_failureStateID;
        // The target, not the state's own status, decides what the machine reports: a state that
        // fails with EXIT_MACHINE_WITH_SUCCESS as its failure target ends the machine with
        // STATE_SUCCESS. Moving to the done id runs onExit and leaves no current state.
        if (target == EXIT_MACHINE_WITH_SUCCESS || target == EXIT_MACHINE_WITH_FAILURE) {
            m_machine->internalSetState(MACHINE_DONE_STATE_ID);
            return target == EXIT_MACHINE_WITH_SUCCESS ? STATE_SUCCESS : STATE_FAILURE;
        }
        return m_machine->internalSetState(target);
    }
    if (status != STATE_CONTINUE)
        return STATE_CONTINUE;
    return checkConditions(STATE_CONTINUE);
}

// Lets a sleeping state still leave through a condition. When none holds, the sleep length goes
// back unchanged; nesting is counted apart from the ordinary transitions.
StateReturnType State::checkForSleepTransitions(StateReturnType sleepFrames)
{
    TransitionDepthGuard guard(stateMachineLogic().sleepTransitionDepth());
    if (guard.depth() >= MAX_TRANSITION_DEPTH)
        return STATE_FAILURE;

    return checkConditions(sleepFrames);
}

// For states with no data of their own; the version still takes its place in the stream.
void xferStateVersionOnly(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
}

void ContinueState::xfer(Xfer& xfer)
{
    xferStateVersionOnly(xfer);
}
void FailureState::xfer(Xfer& xfer)
{
    xferStateVersionOnly(xfer);
}
void SuccessState::xfer(Xfer& xfer)
{
    xferStateVersionOnly(xfer);
}

// ---------------------------------------------------------------------------------------------
// StateMachine

StateMachine::StateMachine(Object* owner, const char* name) : m_owner(owner)
{
    (void)name;
}

StateMachine::~StateMachine()
{
    // The current state gets its onExit while every state still exists; deletion comes after.
    if (m_currentState != nullptr)
        m_currentState->onExit(EXIT_RESET);
    makeCurrent(nullptr);
    for (auto& entry : m_states)
        delete entry.second;
    for (State* state : m_surplusStates)
        delete state;
}

// The machine takes ownership of the state, even when the id is already taken. The first id
// defined becomes the default if none is set yet.
void StateMachine::defineState(StateID id, State* state, StateID successID, StateID failureID,
                               const StateConditionInfo* conditions)
{
    if (!m_states.emplace(id, state).second)
        m_surplusStates.push_back(state); // the first definition of an id stays in force
    state->m_id = id;
    state->m_successStateID = successID;
    state->m_failureStateID = failureID;
    // Zero-based order of definition, duplicates included: with two states in the map and one
    // surplus, the latest gets 2 + 1 - 1 = 2.
    state->m_definitionIndex = static_cast<uint32_t>(m_states.size() + m_surplusStates.size() - 1);
    if (conditions != nullptr) {
        // The condition array must end with an entry whose test is null.
        for (; conditions->test != nullptr; ++conditions)
            state->m_transitions.push_back(*conditions);
    }
    if (state == m_currentState)
        makeCurrent(state); // it may have gained conditions
    if (m_defaultStateID == INVALID_STATE_ID)
        m_defaultStateID = id;
}

// An unknown id quietly gives the default state; it throws only when that is missing too.
State* StateMachine::internalGetState(StateID id)
{
    if (auto found = m_states.find(id); found != m_states.end())
        return found->second;
    if (auto found = m_states.find(m_defaultStateID); found != m_states.end())
        return found->second;
    throw ERROR_TEMPLATE_MISSING;
}

StateReturnType StateMachine::internalSetState(StateID id)
{
    m_sleepTill = 0;
    State* next = nullptr;
    if (id != MACHINE_DONE_STATE_ID) {
        if (id == INVALID_STATE_ID) {
            id = m_defaultStateID;
            if (id == INVALID_STATE_ID)
                return STATE_FAILURE;
        }
        // Looked up before onExit, so a throw here leaves the old state current and not yet
        // exited.
        next = internalGetState(id);
    }

    if (m_currentState != nullptr)
        m_currentState->onExit(EXIT_NORMAL);
    makeCurrent(next);
    if (next == nullptr)
        return STATE_CONTINUE;

    StateReturnType status = next->onEnter();
    // onEnter may itself clear or halt the machine, so the current state is read again before use.
    if (m_currentState == nullptr)
        return STATE_FAILURE;
    if (m_currentState != next)
        status = STATE_CONTINUE; // onEnter moved the machine on itself
    if (isStateSleep(status)) {
        // Entering at frame 100 with a sleep of 5 gives 105: the update at 104 still sleeps with 1
        // frame left, and the one at 105 runs the state.
        m_sleepTill = stateMachineLogic().machineFrame() + static_cast<uint32_t>(status);
        return m_currentState->checkForSleepTransitions(status);
    }
    return m_currentState->checkForTransitions(status);
}

StateReturnType StateMachine::update()
{
    const uint32_t now = stateMachineLogic().machineFrame();
    if (m_sleepTill != 0 && now < m_sleepTill) {
        if (m_currentState == nullptr)
            return STATE_FAILURE;
        const StateReturnType sleep = stateSleep(static_cast<int32_t>(m_sleepTill - now));
        // The + 1 stands for the level the skipped guard would have added, so both paths give up
        // at the same depth.
        if (!m_currentStateHasConditions) // what checkForSleepTransitions answers without conditions
            return stateMachineLogic().sleepTransitionDepth() + 1 >= MAX_TRANSITION_DEPTH ? STATE_FAILURE : sleep;
        return m_currentState->checkForSleepTransitions(sleep);
    }
    m_sleepTill = 0;
    if (m_currentState == nullptr)
        return STATE_FAILURE;

    State* const updated = m_currentState;
    StateReturnType status = updated->update();
    if (m_currentState == nullptr)
        return STATE_FAILURE;
    // The state changed during its own update, so its status no longer applies. The new state's
    // conditions are checked instead, and any sleep set on entering it stays.
    if (m_currentState != updated)
        status = STATE_CONTINUE;
    if (isStateSleep(status)) {
        m_sleepTill = now + static_cast<uint32_t>(status);
        return m_currentState->checkForSleepTransitions(status);
    }
    return m_currentState->checkForTransitions(status);
}

// The lock stops only outside requests; transitions made by the states go straight to
// internalSetState.
StateReturnType StateMachine::setState(StateID id)
{
    if (m_locked)
        return STATE_CONTINUE;
    return internalSetState(id);
}

void StateMachine::clear()
{
    if (m_locked)
        return;
    if (m_currentState != nullptr)
        m_currentState->onExit(EXIT_RESET);
    // The goals are wiped after onExit, which can therefore still read them.
    makeCurrent(nullptr);
    m_goalObjectID = INVALID_ID;
    m_goalPosition = Coord3D{};
}

// Works only after initDefaultState has run once. The state is left with EXIT_RESET and the goals
// are lost before the default is entered again.
StateReturnType StateMachine::resetToDefaultState()
{
    if (m_locked || !m_defaultStateEntered)
        return STATE_FAILURE;
    StateMachine::clear();
    return internalSetState(m_defaultStateID);
}

StateReturnType StateMachine::initDefaultState()
{
    if (m_defaultStateEntered)
        return STATE_FAILURE;
    // Set before entering, so a call from within the default state's onEnter is refused.
    m_defaultStateEntered = true;
    return internalSetState(m_defaultStateID);
}

// Drops the current state without its onExit. Afterwards update reports failure, and setState,
// clear and the goal setters change nothing.
void StateMachine::halt()
{
    m_locked = true;
    makeCurrent(nullptr);
}

void StateMachine::setGoalObject(const Object* object)
{
    if (m_locked)
        return;
    if (object == nullptr) {
        // Only the object is forgotten; the last goal position stays.
        m_goalObjectID = INVALID_ID;
        return;
    }
    const StateMachineLogicInterface& logic = stateMachineLogic();
    // Keeping the id rather than the pointer lets a destroyed goal resolve to null. The position
    // is copied as it is now and doesn't follow the object.
    m_goalObjectID = logic.machineObjectID(*object);
    m_goalPosition = logic.machineObjectPosition(*object);
}

void StateMachine::setGoalPosition(const Coord3D* position)
{
    if (m_locked || position == nullptr)
        return;
    m_goalPosition = *position;
}

Object* StateMachine::resolveGoalObject() const
{
    if (m_goalObjectID == INVALID_ID)
        return nullptr;
    return stateMachineLogic().machineFindObject(m_goalObjectID);
}

// Tells a lost goal from no goal: without an id the answer is false.
bool StateMachine::isGoalObjectDestroyed() const
{
    return m_goalObjectID != INVALID_ID && resolveGoalObject() == nullptr;
}

void StateMachine::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;

    xfer.xferUnsignedInt(m_sleepTill);

    // The default state is fixed by the machine's definitions: a loaded one must name a state.
    StateID defaultID = m_defaultStateID;
    xfer.xferUnsignedInt(defaultID);
    if (loading) {
        // A machine with states must load a default it defines, and one without states must load
        // none.
        if (defaultID != INVALID_STATE_ID ? m_states.count(defaultID) == 0 : !m_states.empty())
            throw SAVE_CODE_INVALID_DATA;
        m_defaultStateID = defaultID;
    }

    StateID currentID = getCurrentStateID();
    xfer.xferUnsignedInt(currentID);
    if (loading) {
        // Made current without onEnter or onExit; an id without a state gives the default state,
        // and a machine saved without a current state has none.
        if (currentID != INVALID_STATE_ID && m_states.empty())
            throw SAVE_CODE_INVALID_DATA;
        // Machines with this flag reject an unknown id instead of falling back to the default
        // state.
        if (m_refusesUnknownLoadedStates && currentID != INVALID_STATE_ID && m_states.count(currentID) == 0)
            throw XFER_STATUS_BAD_VALUE;
        makeCurrent(m_states.empty() || currentID == INVALID_STATE_ID ? nullptr : internalGetState(currentID));
    }

    // A checksum covers only one state; saves carry them all. The flag is in the stream, so a load
    // follows whichever form was written.
    bool allStates = xfer.mode() != XFER_MODE_CRC;
    xfer.xferBool(allStates);
    if (allStates) {
        int32_t count = static_cast<int32_t>(m_states.size());
        xfer.xferInt(count);
        if (loading && count != static_cast<int32_t>(m_states.size()))
            throw SAVE_CODE_INVALID_DATA;
        // Ids are matched position by position, so a load needs the same set of states in the same
        // order.
        for (auto& [id, state] : m_states) {
            StateID savedID = id;
            xfer.xferUnsignedInt(savedID);
            if (loading && savedID != id)
                throw SAVE_CODE_INVALID_DATA;
            xfer.xferSnapshot(state);
        }
    } else if (!m_states.empty()) {
        // A checksum never changes the machine: without a current state it reads the default
        // state's snapshot without making it current; a load makes the default state current.
        State* state = m_currentState != nullptr ? m_currentState : internalGetState(m_defaultStateID);
        if (loading)
            makeCurrent(state);
        xfer.xferSnapshot(state);
    }

    xfer.xferObjectID(m_goalObjectID);
    xfer.xferCoord3D(m_goalPosition);
    xfer.xferBool(m_locked);
    xfer.xferBool(m_defaultStateEntered);
}
