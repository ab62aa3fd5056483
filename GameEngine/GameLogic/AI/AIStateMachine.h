#pragma once
// AIStateMachine: the state machine every unit's AI module (AIUpdate) owns and runs. On top of the
// generic machine it carries the goal data that orders hand to their states (a goal path of
// positions, a goal waypoint and a squad of targets), can run one temporary state in front of the
// current state for a bounded number of frames, and wakes its AI module whenever its state changes.
//
// State ids are fixed (AIStateType); a state change to an id whose state is not defined enters the
// default state AI_IDLE. The machine defines all 41 states in the fixed definition order kept in the
// constructor, so a save lists them in that order.
//
// Save (version 1): the StateMachine block; the goal path (count, positions; loading appends); the
// goal waypoint's name (empty: none, and loading keeps the current one; an unknown name: none); a
// squad flag and the squad; the temporary state's id (INVALID_STATE_ID: none) with its snapshot;
// the temporary state's end frame. The checksum and loadPostProcess add nothing.
//
// Logic thread only.

#include "GameEngine/Common/StateMachine/StateMachine.h"

#include <cstdint>
#include <vector>

class Squad;
class Team;
class Waypoint;

enum AIStateType : StateID {
    AI_IDLE = 0,
    AI_MOVE_TO = 1,
    AI_FOLLOW_WAYPOINT_PATH_AS_TEAM = 2,
    AI_FOLLOW_WAYPOINT_PATH = 3,
    AI_FOLLOW_WAYPOINT_PATH_AS_TEAM_EXACT = 4,
    AI_FOLLOW_WAYPOINT_PATH_EXACT = 5,
    AI_FOLLOW_PATH = 6,
    AI_FOLLOW_EXIT_PATH = 7,
    AI_WAIT = 8,
    AI_ATTACK_POSITION = 9,
    AI_ATTACK_OBJECT = 10,
    AI_FORCE_ATTACK_OBJECT = 11,
    AI_ATTACK_AND_FOLLOW_OBJECT = 12,
    AI_DEAD = 13,
    AI_DOCK = 14,
    AI_ENTER = 15,
    AI_GUARD = 16,
    AI_HUNT = 17,
    AI_WANDER = 18,
    AI_PANIC = 19,
    AI_ATTACK_SQUAD = 20,
    AI_GUARD_TUNNEL_NETWORK = 21,
    AI_MOVE_OUT_OF_THE_WAY = 23,
    AI_MOVE_AND_TIGHTEN = 24,
    AI_MOVE_AND_EVACUATE = 25,
    AI_MOVE_AND_EVACUATE_AND_EXIT = 26,
    AI_MOVE_AND_DELETE = 27,
    AI_ATTACK_AREA = 28,
    AI_ATTACK_MOVE_TO = 30,
    AI_ATTACK_FOLLOW_WAYPOINT_PATH = 31,
    AI_ATTACK_FOLLOW_WAYPOINT_PATH_AS_TEAM = 32,
    AI_FACE_OBJECT = 33,
    AI_FACE_POSITION = 34,
    AI_RAPPEL_INTO = 35,
    AI_EXIT = 37,
    AI_PICK_UP_CRATE = 38,
    AI_MOVE_AWAY_FROM_REPULSORS = 39,
    AI_WANDER_IN_PLACE = 40,
    AI_BUSY = 41,
    AI_EXIT_INSTANTLY = 42,
    AI_GUARD_RETALIATE = 43,
};

class AIStateMachine : public StateMachine {
    MEMORY_POOL_GLUE_WITH_NAME(AIStateMachine, "AIStateMachine")
public:
    // A temporary state runs at most this many frames.
    static constexpr int32_t MAX_TEMPORARY_STATE_FRAMES = 1800;

    // The name is for readers of the code only and is not kept.
    AIStateMachine(Object* owner, const char* name);
    ~AIStateMachine() override;

    // The temporary state first: while it continues and its end frame has not passed, the current
    // state gets no update; otherwise it is exited (EXIT_NORMAL) and the machine runs as usual.
    StateReturnType update() override;
    // The base clear (nothing when locked), then the goal path, waypoint and squad go even on a
    // locked machine, and the AI module wakes. The temporary state is kept.
    void clear() override;
    // The base reset, then the AI module always wakes.
    StateReturnType resetToDefaultState() override;
    // The base setState; the AI module wakes when the requested id differs from the current one
    // (also on a locked machine, which ignores the change).
    StateReturnType setState(StateID id) override;

    void setGoalPath(const std::vector<Coord3D>& path) { m_goalPath = path; }
    // Appends unless the last position equals it exactly.
    void addToGoalPath(const Coord3D& position);
    // Null outside 0..count-1.
    const Coord3D* getGoalPathPosition(int32_t index) const;
    int32_t getGoalPathSize() const { return static_cast<int32_t>(m_goalPath.size()); }
    void setGoalWaypoint(const Waypoint* waypoint) { m_goalWaypoint = waypoint; }
    const Waypoint* getGoalWaypoint() const { return m_goalWaypoint; }
    // Creates the squad when there is none, then fills it with the team's members.
    void setGoalTeam(const Team* team);
    Squad* getGoalSquad() const { return m_squad; }

    // Runs the state of `id` (the default state for an undefined id) in front of the current state
    // for at most min(frameLimit, 1800) frames. A running temporary state is exited with EXIT_RESET
    // first. An entry status other than STATE_CONTINUE ends it at once and is returned.
    StateReturnType setTemporaryState(StateID id, int32_t frameLimit);
    // Exits the running temporary state (EXIT_RESET), if any; the current state carries on.
    void endTemporaryState();
    State* getTemporaryState() const { return m_temporaryState; }
    StateID getTemporaryStateID() const
    {
        return m_temporaryState != nullptr ? m_temporaryState->getID() : INVALID_STATE_ID;
    }
    uint32_t getTemporaryStateEndFrame() const { return m_temporaryStateEndFrame; }

    // Hints the parts of the machine its update reads into the cache.
    void prefetchForUpdate() const
    {
        StateMachine::prefetchForUpdate();
        __builtin_prefetch(&m_temporaryState);
    }

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    void wakeOwnerAI() const;

    std::vector<Coord3D> m_goalPath;
    const Waypoint* m_goalWaypoint = nullptr;
    Squad* m_squad = nullptr;
    State* m_temporaryState = nullptr;
    uint32_t m_temporaryStateEndFrame = 0;
};
