#pragma once
// The states that move a unit through a series of points, on top of AIInternalMoveToState:
//  - AIFollowPathState (AI_FOLLOW_PATH, AI_FOLLOW_EXIT_PATH): the machine's goal path, one leg per
//    position; positions within 10 units are skipped; a failed leg is tried again up to 10 times
//    in the state's life (the budget is not saved and not refilled at enter);
//  - AIFollowWaypointPathState (AI_FOLLOW_WAYPOINT_PATH[_AS_TEAM]): a chain of map waypoints, one
//    path search per leg, branches chosen with the logic random; as a team the members share the
//    team's current waypoint;
//  - AIFollowWaypointPathExactState (AI_FOLLOW_WAYPOINT_PATH[_AS_TEAM]_EXACT): one path built
//    straight through every waypoint;
//  - AIWanderState and AIPanicState (AI_WANDER, AI_PANIC): a waypoint chain with a random offset per
//    leg, broken off when a repulsor comes near.
//
// The goal of a waypoint: its position (on a wall top when it lies on a wall), plus the group
// offset; a goal pushed out of the map by the offset is clamped 10 units inside; a waypoint outside
// the map is reached by a path ending inside, to which the waypoint itself is appended.
//
// Save: version byte 1, the move-state record, then the own fields; waypoints as their ids
// (2147483647 for none; an unknown id loads as none).
//
// Logic thread only.

#include "GameEngine/GameLogic/AI/AIMoveStates.h"

class Waypoint;

class AIFollowPathState : public AIInternalMoveToState {
    MEMORY_POOL_GLUE(AIFollowPathState)
public:
    static constexpr int32_t RETRY_BUDGET = 10;
    // Positions nearer than this (2D) to the unit are skipped.
    static constexpr float SKIP_DISTANCE = 10.0f;

    AIFollowPathState(StateMachine* machine, const char* name) : AIInternalMoveToState(machine, name) {}
    StateReturnType onEnter() override;
    StateReturnType update() override;
    void onExit(StateExitType status) override;
    void setAdjustAtEnd(bool adjust, bool always)
    {
        m_adjustAtEnd = adjust;
        m_alwaysAdjustAtEnd = always;
    }
    int32_t getRetryBudget() const { return m_retryBudget; }
    int32_t getIndex() const { return m_index; }
    void xfer(Xfer& xfer) override;

private:
    // The look-ahead from position `index` over the next leg (plus 40 when another follows).
    float lookAheadFrom(int32_t index) const;

    int32_t m_index = 0;
    bool m_adjustAtEnd = true;
    bool m_alwaysAdjustAtEnd = false;
    int32_t m_retryBudget = RETRY_BUDGET;
};

class AIFollowWaypointPathState : public AIInternalMoveToState {
    MEMORY_POOL_GLUE(AIFollowWaypointPathState)
public:
    // Where a goal pushed off the map by the group offset is clamped to, inside the map's extent.
    static constexpr float MAP_EDGE_CLAMP = 10.0f;
    // A missing waypoint in the save.
    static constexpr uint32_t NO_WAYPOINT_ID = 2147483647;

    AIFollowWaypointPathState(StateMachine* machine, bool asTeam, const char* name = "AIFollowWaypointPathState")
        : AIInternalMoveToState(machine, name), m_asTeam(asTeam)
    {}
    StateReturnType onEnter() override;
    StateReturnType update() override;
    void onExit(StateExitType status) override;
    const Waypoint* getCurrentWaypoint() const { return m_currentWaypoint; }
    const Coord2D& getGroupOffset() const { return m_groupOffset; }
    bool hasOffMapEnd() const { return m_offMapEnd; }
    void xfer(Xfer& xfer) override;

protected:
    // Sets the goal, adjusting and look-ahead for `waypoint` (see the file comment).
    void computeGoal(const Waypoint& waypoint);
    // The next waypoint: one of the current waypoint's links drawn with the logic random (null at
    // the end); the current one becomes the previous one.
    const Waypoint* advance();
    // The common part of moving on to `next` after advance(); false when goal adjustment fails.
    bool startLeg();
    void xferWaypoints(Xfer& xfer);

    Coord2D m_groupOffset{};
    float m_unusedReal = 0.0f;
    int32_t m_delayFrames = 0;
    const Waypoint* m_currentWaypoint = nullptr;
    const Waypoint* m_previousWaypoint = nullptr;
    bool m_offMapEnd = false;
    bool m_asTeam = false;
    bool m_mayTurnIntoAttack = true;
};

class AIFollowWaypointPathExactState : public AIInternalMoveToState {
    MEMORY_POOL_GLUE(AIFollowWaypointPathExactState)
public:
    AIFollowWaypointPathExactState(StateMachine* machine, bool asTeam)
        : AIInternalMoveToState(machine, "AIFollowWaypointPathExactState"), m_asTeam(asTeam)
    {}
    StateReturnType onEnter() override;
    StateReturnType update() override;
    void onExit(StateExitType status) override;
    void xfer(Xfer& xfer) override;

private:
    const Waypoint* m_lastWaypoint = nullptr;
    bool m_asTeam = false;
};

class AIWanderState : public AIFollowWaypointPathState {
    MEMORY_POOL_GLUE(AIWanderState)
public:
    explicit AIWanderState(StateMachine* machine, const char* name = "AIWanderState")
        : AIFollowWaypointPathState(machine, false, name)
    {}
    StateReturnType onEnter() override;
    StateReturnType update() override;
    void xfer(Xfer& xfer) override;

protected:
    // Enter of both: the goal waypoint, a new offset (added to the kept one when not reset), the
    // repulsor check interval, then the move-to enter.
    StateReturnType enterWandering(bool resetOffset);
    // The random offset of the next leg, from the locomotor's WanderWidthFactor.
    void drawOffset();
    // Whether a result other than continue moves the unit on to its next waypoint.
    virtual bool goesOnAfter(StateReturnType status) const { return status != STATE_CONTINUE; }

    int32_t m_checkInterval = 0;
    int32_t m_checkCountdown = 0;
};

class AIPanicState : public AIWanderState {
    MEMORY_POOL_GLUE(AIPanicState)
public:
    explicit AIPanicState(StateMachine* machine) : AIWanderState(machine, "AIPanicState") {}
    StateReturnType onEnter() override;
    void onExit(StateExitType status) override;

protected:
    bool goesOnAfter(StateReturnType status) const override { return status == STATE_SUCCESS; }
};
