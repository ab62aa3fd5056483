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
//
// Saves: AttackStateMachine version 1 (the StateMachine block); AIAttackState version 1 (has
// machine, initial victim position, the machine); aim version 1 (turns body, turning); fire the
// version byte. The force flags, the locked weapon and the victim's team are not saved: the attack
// state takes them again from the goal object and weapon set after loading.
//
// Logic thread only.

#include "GameEngine/Common/StateMachine/StateMachine.h"
#include "GameEngine/GameLogic/AI/InnerMachineOwner.h"

#include <cstdint>

class AttackExitConditionsInterface;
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
    // `exitConditions` (not owned; the states of the unit machine have none) end the attack with
    // success when they answer true.
    AIAttackState(StateMachine* machine, bool follow, bool attackingObject, bool forced,
                  const AttackExitConditionsInterface* exitConditions = nullptr);
    ~AIAttackState() override;

    StateReturnType onEnter() override;
    StateReturnType update() override;
    void onExit(StateExitType status) override;
    bool isAttack() const override { return true; }
    virtual bool isForcedAttack() const { return m_forced; }
    bool followsVictim() const { return m_follow; }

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

    InnerMachineOwner<AttackStateMachine> m_attackMachine;
    const AttackExitConditionsInterface* m_exitConditions = nullptr;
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
