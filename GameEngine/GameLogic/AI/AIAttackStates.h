#pragma once
// The attack of one object or one position.
//  - AIAttackState (AI_ATTACK_POSITION, AI_ATTACK_OBJECT, AI_FORCE_ATTACK_OBJECT,
//    AI_ATTACK_AND_FOLLOW_OBJECT): chooses the weapon, watches the victim's team and the shot
//    allowance, and runs an inner AttackStateMachine that aims, fires and closes in.
//  - AttackStateMachine: 2 aim (the default), 3 fire, 0 close in (or wait or give up for units
//    that cannot move), 1 approach. Its conditions send aim and fire back to 0 when the victim is
//    out of reach or should be run over, and end the run when the victim cannot be attacked.
//  - AIAttackAimAtTargetState and AIAttackFireWeaponState; the fire state is also the fire state of
//    every turret, which takes the attack state's place as the party told about shots.
//  - InnerMachine: the owner of a composite state's inner machine. A state may be left from inside
//    its inner machine's update (an order given from a shot, a death); the machine is then halted
//    and deleted once its update has returned, never while one of its states is on the stack.
//
// Saves: AttackStateMachine version 1 (the StateMachine block); AIAttackState version 1 (has
// machine, initial victim position, the machine); aim version 1 (turns body, turning); fire the
// version byte. The force flags, the locked weapon and the victim's team are not saved: the attack
// state takes them again from the goal object and weapon set after loading.
//
// Logic thread only.

#include "GameEngine/Common/StateMachine/StateMachine.h"

#include <cstdint>

class Team;
class Weapon;

// How a fire state reports to the party it fires for (an attack state or a turret).
class NotifyWeaponFiredInterface {
public:
    virtual ~NotifyWeaponFiredInterface() = default;
    virtual void onWeaponFired() = 0;
    virtual void onNewVictim(Object* victim) = 0;
    virtual bool mayFireSlot(int32_t slot) const = 0;
    virtual bool targetsObject() const = 0;
    virtual const Coord3D* initialVictimPosition() const = 0;
};

// The owned inner machine of a composite state, with the deferred deletion every composite state
// needs (attack now; dock and guards use the same helper).
class InnerMachine {
public:
    InnerMachine() = default;
    ~InnerMachine();
    InnerMachine(const InnerMachine&) = delete;
    InnerMachine& operator=(const InnerMachine&) = delete;

    StateMachine* get() const { return m_machine; }
    // Takes the machine; a machine held before is released first.
    void reset(StateMachine* machine);
    // Deletes the machine, or, while its update runs, halts it and deletes it when the update returns.
    void release();
    // The machine's update; STATE_FAILURE when the machine was released from inside it (it is gone
    // then), STATE_FAILURE too without a machine.
    StateReturnType update();
    // The machine's initDefaultState, guarded the same way.
    StateReturnType initDefaultState();
    bool isUpdating() const { return m_updating != nullptr; }

private:
    // Runs one step of the machine marked as updating; a machine released meanwhile is deleted.
    StateReturnType run(StateReturnType (StateMachine::*step)());

    StateMachine* m_machine = nullptr;
    StateMachine* m_updating = nullptr;
    StateMachine* m_toDelete = nullptr;
};

class AttackStateMachine : public StateMachine {
    MEMORY_POOL_GLUE(AttackStateMachine)
public:
    enum : StateID { CHASE_TARGET = 0, APPROACH_TARGET = 1, AIM_AT_TARGET = 2, FIRE_WEAPON = 3 };

    // `attackState` may be null; the name is not kept.
    AttackStateMachine(Object* owner, NotifyWeaponFiredInterface* attackState, const char* name, bool follow,
                       bool attackingObject, bool forced);

    // The condition tests (the user value of cannotAttackVictim is the attack kind, 2 or 3).
    static bool outOfRangeOrBlocked(State* state, void* userData);
    static bool positionOutOfRangeOrBlocked(State* state, void* userData);
    static bool shouldCrushVictim(State* state, void* userData);
    static bool cannotAttackVictim(State* state, void* userData);
    static bool inRangeAndUnblocked(State* state, void* userData);
    // Whether range tests of `owner` must consider obstacles between it and the target.
    static bool mustCheckView(const Object& owner);

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}
};

class AIAttackState : public State, public NotifyWeaponFiredInterface {
    MEMORY_POOL_GLUE(AIAttackState)
public:
    // Ends the attack with success when it answers true; no state of the unit machine has one.
    using ExitTest = bool (*)(StateMachine* machine);

    AIAttackState(StateMachine* machine, bool follow, bool attackingObject, bool forced, ExitTest exitTest = nullptr);
    ~AIAttackState() override;

    StateReturnType onEnter() override;
    StateReturnType update() override;
    void onExit(StateExitType status) override;
    bool isAttack() const override { return true; }
    virtual bool isForcedAttack() const { return m_forced; }

    void onWeaponFired() override {}
    void onNewVictim(Object* victim) override;
    bool mayFireSlot(int32_t) const override { return true; }
    bool targetsObject() const override { return m_attackingObject; }
    const Coord3D* initialVictimPosition() const override { return &m_initialVictimPosition; }

    StateMachine* getAttackMachine() const { return m_attackMachine.get(); }

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override;

private:
    bool chooseWeapon();
    // Ends the attack on this victim: the goals forget it and the AI hears it is lost.
    void dropVictim(Object* victim);

    InnerMachine m_attackMachine;
    ExitTest m_exitTest = nullptr;
    const Team* m_victimTeam = nullptr;
    Coord3D m_initialVictimPosition{};
    const Weapon* m_lockedWeapon = nullptr;
    bool m_follow = false;
    bool m_attackingObject = false;
    bool m_forced = false;
};

class AIAttackAimAtTargetState : public State {
    MEMORY_POOL_GLUE(AIAttackAimAtTargetState)
public:
    static constexpr float MIN_AIM_TOLERANCE = 0.035f;

    AIAttackAimAtTargetState(StateMachine* machine, bool attackingObject, bool forced);

    StateReturnType onEnter() override;
    StateReturnType update() override;
    void onExit(StateExitType status) override;
    bool isAttack() const override { return true; }

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    bool m_attackingObject = false;
    bool m_turnsBody = false;
    bool m_turning = false;
    bool m_forced = false;
};

class AIAttackFireWeaponState : public State {
    MEMORY_POOL_GLUE(AIAttackFireWeaponState)
public:
    AIAttackFireWeaponState(StateMachine* machine, NotifyWeaponFiredInterface* report);

    StateReturnType onEnter() override;
    StateReturnType update() override;
    void onExit(StateExitType status) override;
    bool isAttack() const override { return true; }

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override { xferStateVersionOnly(xfer); }
    void loadPostProcess() override {}

private:
    // After a ContinueAttackRange weapon killed its victim: the dead victim's player's next object
    // near the first victim, or null.
    Object* findContinuationVictim(const Object& owner, const Object& dead, float range) const;

    NotifyWeaponFiredInterface* m_report = nullptr;
};
