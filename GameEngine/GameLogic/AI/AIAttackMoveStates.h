#pragma once
// States that attack whatever they find while doing something else, through an inner machine that
// holds an attack state:
//  - AIHuntState (AI_HUNT): every 30 frames the closest attackable enemy anywhere (or the team's
//    common target); idle when none is left unless the player has all units hunt;
//  - AIAttackAreaState (AI_ATTACK_AREA): the same inside the unit's attack area;
//  - AIAttackSquadState (AI_ATTACK_SQUAD): the members of the machine's squad one after the other;
//  - AIAttackMoveToState (AI_ATTACK_MOVE_TO): moves as AIMoveToState and fights the targets it
//    meets; a move that ends 80 or more from its goal resumes up to 5 times, 90 frames after each
//    stop, and the move is planned again at once after every attack;
//  - AIAttackFollowWaypointPathState (AI_ATTACK_FOLLOW_WAYPOINT_PATH[_AS_TEAM]): follows the
//    waypoints as AIFollowWaypointPathState and fights on the way.
// Inner machines: AIAttackMoveStateMachine (0 idle first, then 38 crate pick-up, 10 attack) for the
// moving attacks and AIAttackThenIdleStateMachine (10 attack first, then 38, 0 idle) for hunt, area
// and squad. Both save as StateMachine.
//
// Hunt and area lock the unit's machine while their inner machine runs, so an order given from
// inside it does not switch the unit's machine under them.
//
// Saves (version 1): hunt and area: has inner machine, the machine, the next scan frame; squad:
// has inner machine, the machine; waypoint attack: the waypoint-following record, the machine.
// Attack-move (version 2): the move record, the resume frame and budget, the machine. The command
// source an attack-move keeps while it fights is not saved.
//
// Logic thread only.

#include "GameEngine/Common/StateMachine/StateMachine.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h"
#include "GameEngine/GameLogic/AI/AIAttackStates.h"
#include "GameEngine/GameLogic/AI/AIFollowStates.h"
#include "GameEngine/GameLogic/AI/AIMoveStates.h"
#include "GameEngine/GameLogic/AI/InnerMachineOwner.h"

#include <cstdint>

class AIAttackMoveStateMachine : public StateMachine {
    MEMORY_POOL_GLUE(AIAttackMoveStateMachine)
public:
    AIAttackMoveStateMachine(Object* owner, const char* name);
};

class AIAttackThenIdleStateMachine : public StateMachine {
    MEMORY_POOL_GLUE(AIAttackThenIdleStateMachine)
public:
    AIAttackThenIdleStateMachine(Object* owner, const char* name);
};

// The common part of hunt and area attacks.
class AIScanAndAttackState : public State {
public:
    static constexpr uint32_t SCAN_INTERVAL = 30;

    AIScanAndAttackState(StateMachine* machine, const char* name) : State(machine, name) {}
    StateReturnType onEnter() override;
    // Every 30 frames a scan (fail when out of ammunition), then the inner machine with the unit's
    // machine locked.
    StateReturnType update() override;
    void onExit(StateExitType status) override;
    // The inner machine's current state attacks (true without a current state).
    bool isAttack() const override;
    uint32_t getNextScanFrame() const { return m_nextScanFrame; }
    StateMachine* getInnerMachine() const { return m_inner.get(); }

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

protected:
    // The scan's choice of a victim; anything but STATE_CONTINUE ends the state.
    virtual StateReturnType scan() = 0;
    // Makes the victim the inner machine's goal and starts the attack when the machine idles.
    void attackVictim(Object* victim);

    InnerMachineOwner<AIAttackThenIdleStateMachine> m_inner;
    uint32_t m_nextScanFrame = 0;
};

class AIHuntState : public AIScanAndAttackState {
    MEMORY_POOL_GLUE(AIHuntState)
public:
    explicit AIHuntState(StateMachine* machine) : AIScanAndAttackState(machine, "AIHuntState") {}
    void onExit(StateExitType status) override;

protected:
    StateReturnType scan() override;
};

class AIAttackAreaState : public AIScanAndAttackState {
    MEMORY_POOL_GLUE(AIAttackAreaState)
public:
    explicit AIAttackAreaState(StateMachine* machine) : AIScanAndAttackState(machine, "AIAttackAreaState") {}

protected:
    StateReturnType scan() override;
};

class AIAttackSquadState : public State {
    MEMORY_POOL_GLUE(AIAttackSquadState)
public:
    explicit AIAttackSquadState(StateMachine* machine) : State(machine, "AIAttackSquadState") {}
    StateReturnType onEnter() override;
    StateReturnType update() override;
    void onExit(StateExitType) override { m_inner.release(); }
    bool isAttack() const override;
    StateMachine* getInnerMachine() const { return m_inner.get(); }

    // The next member of the unit machine's squad to attack, or null.
    Object* chooseVictim();

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    InnerMachineOwner<AIAttackThenIdleStateMachine> m_inner;
};

// The fight of the moving attacks: while the inner machine attacks, the unit holds still and the
// inner machine runs; once it idles again a new target is looked for.
class AIMovingAttack {
public:
    AIMovingAttack(Object* owner, const char* name);
    StateMachine* get() const { return m_inner.get(); }
    // Clears the inner machine and makes it idle.
    void reset();
    // One step of the fight of `outer`: the running attack (the unit held still), then a new mood
    // target once the inner machine idles (the timer honoured unless an attack has just ended).
    // With `savedSource` the unit is stopped for a new attack, the attack runs as the AI's command
    // and the saved source is given back after it. True while the unit fights (the caller
    // continues), false when it may move on; `attackEnded` tells whether an attack ended now.
    bool fight(State& outer, CommandSourceType* savedSource, bool& attackEnded);
    bool isAttack() const;
    void xfer(Xfer& xfer) { xfer.xferSnapshot(m_inner.get()); }

private:
    InnerMachineOwner<AIAttackMoveStateMachine> m_inner;
};

class AIAttackMoveToState : public AIMoveToState {
    MEMORY_POOL_GLUE(AIAttackMoveToState)
public:
    static constexpr int32_t RESUME_BUDGET = 5;
    static constexpr uint32_t RESUME_DELAY = 90;
    // A move ended this far (2D) or farther from the path goal resumes.
    static constexpr float RESUME_DISTANCE = 80.0f;

    explicit AIAttackMoveToState(StateMachine* machine);
    StateReturnType onEnter() override;
    StateReturnType update() override;
    void onExit(StateExitType status) override;
    bool isAttack() const override { return m_attack.isAttack(); }
    StateMachine* getInnerMachine() const { return m_attack.get(); }
    int32_t getResumeBudget() const { return m_resumeBudget; }
    uint32_t getResumeFrame() const { return m_resumeFrame; }

    void xfer(Xfer& xfer) override;

private:
    CommandSourceType m_savedSource = CMD_FROM_AI;
    AIMovingAttack m_attack;
    uint32_t m_resumeFrame = 0;
    int32_t m_resumeBudget = RESUME_BUDGET;
};

class AIAttackFollowWaypointPathState : public AIFollowWaypointPathState {
    MEMORY_POOL_GLUE(AIAttackFollowWaypointPathState)
public:
    AIAttackFollowWaypointPathState(StateMachine* machine, bool asTeam);
    StateReturnType onEnter() override;
    StateReturnType update() override;
    void onExit(StateExitType status) override;
    bool isAttack() const override { return m_attack.isAttack(); }
    StateMachine* getInnerMachine() const { return m_attack.get(); }

    void xfer(Xfer& xfer) override;

private:
    AIMovingAttack m_attack;
};
