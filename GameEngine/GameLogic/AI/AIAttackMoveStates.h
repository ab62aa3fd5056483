#pragma once
// States that attack whatever they find while doing something else, through an inner machine that
// holds an attack state:
//  - AIHuntState (AI_HUNT): every 30 frames the closest attackable enemy anywhere (or the team's
//    common target); idle when none is left unless the player has all units hunt;
//  - AIAttackAreaState (AI_ATTACK_AREA): the same inside the unit's attack area;
//  - AIAttackSquadState (AI_ATTACK_SQUAD): the members of the machine's squad one after the other.
// Inner machines: AIAttackMoveStateMachine (0 idle first, then 10 attack) for moving attacks and
// AIAttackThenIdleStateMachine (10 attack first, then 0 idle) for the three states here. Both
// save as StateMachine.
//
// Hunt and area lock the unit's machine while their inner machine runs, so an order given from
// inside it does not switch the unit's machine under them.
//
// Saves (version 1): hunt and area: has inner machine, the machine, the next scan frame; squad:
// has inner machine, the machine.
//
// Logic thread only.

#include "GameEngine/Common/StateMachine/StateMachine.h"
#include "GameEngine/GameLogic/AI/AIAttackStates.h"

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
