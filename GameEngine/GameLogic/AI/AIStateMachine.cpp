/*
 * Builds the unit's state table and adds goal data, one temporary state and wake-ups of the AI
 * module to the generic StateMachine. Goal path, waypoint and squad are kept here for the states
 * to read, while the overridden transitions run the base step first and wake the owner's AI
 * afterwards. On update a running temporary state gets the frame before the current state does.
 * Temporary states are borrowed from the same table, so they are exited but not deleted here; the
 * squad is the one object this class deletes itself.
 */
#include "GameEngine/GameLogic/AI/AIStateMachine.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/StateMachine/StateMachineLogic.h"
#include "GameEngine/GameLogic/AI/AIAttackMoveStates.h"
#include "GameEngine/GameLogic/AI/AIAttackStates.h"
#include "GameEngine/GameLogic/AI/AIDeadRappelStates.h"
#include "GameEngine/GameLogic/AI/AIDockStates.h"
#include "GameEngine/GameLogic/AI/AIEnterExitStates.h"
#include "GameEngine/GameLogic/AI/AIFollowStates.h"
#include "GameEngine/GameLogic/AI/AIGuardStates.h"
#include "GameEngine/GameLogic/AI/AIStates.h"
#include "GameEngine/GameLogic/AI/Squad.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>

AIStateMachine::AIStateMachine(Object* owner, const char* name) : StateMachine(owner, name)
{
    // Every state of the unit machine, in its definition order; AI_IDLE, defined first, is the
    // default state.
    defineState(AI_IDLE, new AIIdleState(this, true), AI_IDLE, AI_IDLE);
    // The two ids after the state name what follows when it ends; AI_IDLE twice sends the unit
    // back to rest however the state finished.
    defineState(AI_MOVE_TO, new AIMoveToState(this), AI_IDLE, AI_IDLE);
    defineState(AI_MOVE_OUT_OF_THE_WAY, new AIMoveOutOfTheWayState(this), AI_IDLE, AI_IDLE);
    defineState(AI_MOVE_AND_TIGHTEN, new AIMoveAndTightenState(this), AI_IDLE, AI_IDLE);
    // This state and AI_WANDER_IN_PLACE name each other as follow-up, so the pair alternates until
    // something else changes the state.
    defineState(AI_MOVE_AWAY_FROM_REPULSORS, new AIMoveAwayFromRepulsorsState(this), AI_WANDER_IN_PLACE,
                AI_WANDER_IN_PLACE);
    defineState(AI_WANDER_IN_PLACE, new AIWanderInPlaceState(this), AI_MOVE_AWAY_FROM_REPULSORS,
                AI_MOVE_AWAY_FROM_REPULSORS);
    defineState(AI_ATTACK_MOVE_TO, new AIAttackMoveToState(this), AI_IDLE, AI_IDLE);
    defineState(AI_ATTACK_FOLLOW_WAYPOINT_PATH_AS_TEAM, new AIAttackFollowWaypointPathState(this, true), AI_IDLE,
                AI_IDLE);
    defineState(AI_ATTACK_FOLLOW_WAYPOINT_PATH, new AIAttackFollowWaypointPathState(this, false), AI_IDLE, AI_IDLE);
    defineState(AI_FOLLOW_WAYPOINT_PATH_AS_TEAM, new AIFollowWaypointPathState(this, true), AI_IDLE, AI_IDLE);
    defineState(AI_FOLLOW_WAYPOINT_PATH, new AIFollowWaypointPathState(this, false), AI_IDLE, AI_IDLE);
    defineState(AI_FOLLOW_WAYPOINT_PATH_AS_TEAM_EXACT, new AIFollowWaypointPathExactState(this, true), AI_IDLE,
                AI_IDLE);
    defineState(AI_FOLLOW_WAYPOINT_PATH_EXACT, new AIFollowWaypointPathExactState(this, false), AI_IDLE, AI_IDLE);
    // The two path states share one class and differ here just in id and name, so a change to
    // AIFollowPathState touches both.
    defineState(AI_FOLLOW_PATH, new AIFollowPathState(this, "AIFollowPathState"), AI_IDLE, AI_IDLE);
    defineState(AI_FOLLOW_EXIT_PATH, new AIFollowPathState(this, "AIFollowExitPathState"), AI_IDLE, AI_IDLE);
    defineState(AI_MOVE_AND_EVACUATE, new AIMoveAndEvacuateState(this), AI_IDLE, AI_IDLE);
    // Same class as AI_MOVE_AND_EVACUATE; the follow-up id alone makes this variant go on to
    // delete the unit after unloading.
    defineState(AI_MOVE_AND_EVACUATE_AND_EXIT, new AIMoveAndEvacuateState(this), AI_MOVE_AND_DELETE,
                AI_MOVE_AND_DELETE);
    defineState(AI_MOVE_AND_DELETE, new AIMoveAndDeleteState(this), AI_IDLE, AI_IDLE);
    defineState(AI_WAIT, new AIWaitState(this), AI_IDLE, AI_IDLE);
    // Read down these four entries, the flags are: follow the target, the target is an object,
    // force the attack. A position attack sets none of them.
    defineState(AI_ATTACK_POSITION, new AIAttackState(this, false, false, false), AI_IDLE, AI_IDLE);
    defineState(AI_ATTACK_OBJECT, new AIAttackState(this, false, true, false), AI_IDLE, AI_IDLE);
    defineState(AI_FORCE_ATTACK_OBJECT, new AIAttackState(this, false, true, true), AI_IDLE, AI_IDLE);
    defineState(AI_ATTACK_AND_FOLLOW_OBJECT, new AIAttackState(this, true, true, false), AI_IDLE, AI_IDLE);
    defineState(AI_ATTACK_SQUAD, new AIAttackSquadState(this), AI_IDLE, AI_IDLE);
    // Wander and panic have two different follow-ups: one ending rests the unit, the other sends
    // it away from repulsors.
    defineState(AI_WANDER, new AIWanderState(this), AI_IDLE, AI_MOVE_AWAY_FROM_REPULSORS);
    defineState(AI_PANIC, new AIPanicState(this), AI_IDLE, AI_MOVE_AWAY_FROM_REPULSORS);
    defineState(AI_DEAD, new AIDeadState(this), AI_IDLE, AI_IDLE);
    defineState(AI_DOCK, new AIDockState(this), AI_IDLE, AI_IDLE);
    defineState(AI_ENTER, new AIEnterState(this), AI_IDLE, AI_IDLE);
    defineState(AI_EXIT, new AIExitState(this), AI_IDLE, AI_IDLE);
    defineState(AI_EXIT_INSTANTLY, new AIExitInstantlyState(this), AI_IDLE, AI_IDLE);
    defineState(AI_GUARD, new AIGuardState(this), AI_IDLE, AI_IDLE);
    defineState(AI_GUARD_TUNNEL_NETWORK, new AITunnelNetworkGuardState(this), AI_IDLE, AI_IDLE);
    defineState(AI_GUARD_RETALIATE, new AIGuardRetaliateState(this), AI_IDLE, AI_IDLE);
    defineState(AI_HUNT, new AIHuntState(this), AI_IDLE, AI_IDLE);
    defineState(AI_ATTACK_AREA, new AIAttackAreaState(this), AI_IDLE, AI_IDLE);
    defineState(AI_FACE_OBJECT, new AIFaceState(this, true), AI_IDLE, AI_IDLE);
    defineState(AI_FACE_POSITION, new AIFaceState(this, false), AI_IDLE, AI_IDLE);
    defineState(AI_PICK_UP_CRATE, new AIPickUpCrateState(this), AI_IDLE, AI_IDLE);
    defineState(AI_RAPPEL_INTO, new AIRappelState(this), AI_IDLE, AI_IDLE);
    defineState(AI_BUSY, new AIBusyState(this), AI_IDLE, AI_IDLE);
}

AIStateMachine::~AIStateMachine()
{
    delete m_squad;
}

void AIStateMachine::wakeOwnerAI() const
{
    if (getOwner() != nullptr && getOwner()->getAI() != nullptr)
        getOwner()->getAI()->wakeUpNow();
}

StateReturnType AIStateMachine::update()
{
    // The temporary state is updated before its time is checked. Entered on frame 100 with a limit
    // of 30 its end frame is 130: it still holds the machine on frame 130, and on frame 131 it
    // gets a last update, is exited, and the current state runs in that same frame.
    if (m_temporaryState != nullptr) {
        const StateReturnType status = m_temporaryState->update();
        if (m_temporaryStateEndFrame >= stateMachineLogic().machineFrame() && status == STATE_CONTINUE)
            return STATE_CONTINUE;
        // The member is cleared before onExit runs, so an exit that starts or ends a temporary
        // state does not exit this one a second time.
        State* ended = m_temporaryState;
        m_temporaryState = nullptr;
        ended->onExit(EXIT_NORMAL);
    }
    return StateMachine::update();
}

void AIStateMachine::clear()
{
    StateMachine::clear();
    // These go after the base clear, so whatever the base step runs can still read the old goals.
    m_goalPath.clear();
    m_goalWaypoint = nullptr;
    delete m_squad;
    m_squad = nullptr;
    wakeOwnerAI();
}

StateReturnType AIStateMachine::resetToDefaultState()
{
    const StateReturnType result = StateMachine::resetToDefaultState();
    wakeOwnerAI();
    return result;
}

StateReturnType AIStateMachine::setState(StateID id)
{
    // Read before the base call, which may already have changed the current state. The comparison
    // uses the requested id, so an undefined id that lands in the default state still wakes the
    // AI.
    const StateID previous = getCurrentStateID();
    const StateReturnType result = StateMachine::setState(id);
    if (previous != id)
        wakeOwnerAI();
    return result;
}

void AIStateMachine::addToGoalPath(const Coord3D& position)
{
    if (!m_goalPath.empty()) {
        // Exact float comparison against the last position alone: A, A, B is stored as A, B, while
        // A, B, A keeps its three entries.
        const Coord3D& last = m_goalPath.back();
        if (last.x == position.x && last.y == position.y && last.z == position.z)
            return;
    }
    m_goalPath.push_back(position);
}

const Coord3D* AIStateMachine::getGoalPathPosition(int32_t index) const
{
    if (index < 0 || index >= getGoalPathSize())
        return nullptr;
    return &m_goalPath[static_cast<std::size_t>(index)];
}

void AIStateMachine::setGoalTeam(const Team* team)
{
    if (m_squad == nullptr)
        m_squad = new Squad();
    m_squad->setFromTeam(team, true);
}

StateReturnType AIStateMachine::setTemporaryState(StateID id, int32_t frameLimit)
{
    // Looked up before the running one is ended. Asking for the state that is already running
    // therefore restarts it: exit with EXIT_RESET, then a fresh onEnter.
    State* state = internalGetState(id);
    endTemporaryState();
    // Set before onEnter, so code called during the entry already sees this state as the temporary
    // one; its end frame is written after a successful entry.
    m_temporaryState = state;
    const StateReturnType status = state->onEnter();
    if (status != STATE_CONTINUE) {
        m_temporaryState = nullptr;
        state->onExit(EXIT_NORMAL);
        return status;
    }
    // A limit of 5000 is cut to 1800, so a temporary state cannot hold back the current one
    // without end.
    const int32_t frames = std::min(frameLimit, MAX_TEMPORARY_STATE_FRAMES);
    m_temporaryStateEndFrame = stateMachineLogic().machineFrame() + static_cast<uint32_t>(frames);
    return STATE_CONTINUE;
}

void AIStateMachine::endTemporaryState()
{
    if (m_temporaryState == nullptr)
        return;
    State* replaced = m_temporaryState;
    m_temporaryState = nullptr;
    replaced->onExit(EXIT_RESET);
}

void AIStateMachine::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;

    StateMachine::xfer(xfer);

    int32_t count = getGoalPathSize();
    // The count goes first because the load loop runs by it; a negative one is rejected before a
    // position is read.
    xfer.xferInt(count);
    if (loading && count < 0)
        throw SAVE_CODE_INVALID_DATA;
    for (int32_t i = 0; i < count; ++i) {
        Coord3D position = loading ? Coord3D{} : m_goalPath[static_cast<std::size_t>(i)];
        xfer.xferCoord3D(position);
        if (loading)
            m_goalPath.push_back(position);
    }

    // The waypoint is saved by name, since its address means nothing in a later session; loading
    // looks it up in the terrain's waypoints.
    AsciiString waypointName = m_goalWaypoint != nullptr ? m_goalWaypoint->getName() : AsciiString();
    xfer.xferAsciiString(waypointName);
    if (loading && !waypointName.isEmpty())
        m_goalWaypoint = TheTerrainLogic != nullptr ? TheTerrainLogic->getWaypointByName(waypointName) : nullptr;

    bool hasSquad = m_squad != nullptr;
    xfer.xferBool(hasSquad);
    if (hasSquad) {
        // The squad must exist before its snapshot can be read into it; one that is already there
        // is reused.
        if (loading && m_squad == nullptr)
            m_squad = new Squad();
        xfer.xferSnapshot(m_squad);
    }

    StateID temporaryID = getTemporaryStateID();
    xfer.xferUnsignedInt(temporaryID);
    // The pointer is restored from the id first, because the snapshot that follows is read into
    // that state. onEnter is not run here: the snapshot brings back the fields an entry would have
    // set.
    if (loading)
        m_temporaryState = temporaryID != INVALID_STATE_ID ? internalGetState(temporaryID) : nullptr;
    if (m_temporaryState != nullptr)
        xfer.xferSnapshot(m_temporaryState);
    xfer.xferUnsignedInt(m_temporaryStateEndFrame);
}
