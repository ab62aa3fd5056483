#pragma once
// The closing-in states of the attack machine: AIAttackApproachTargetState (states 0 and 1) drives
// the unit until its weapon reaches the victim (or position) with a clear line of fire, and
// AIAttackPursueTargetState (state 0 of object attacks) chases a victim that runs away from a
// turreted unit, matching its speed once within range.
//
// Both are move-to states (AIInternalMoveToState): they drive along requested paths toward the
// victim's current position, re-planning when it has moved and the last path is over 10 frames old.
//
// Saves (version 1): the move-to record; last target position, follow, targets object, plain-path
// flag, retarget-turret flag.
//
// Logic thread only.

#include "GameEngine/Common/StateMachine/StateMachine.h"
#include "GameEngine/GameLogic/AI/AIMoveStates.h"

#include <cstdint>

class Weapon;

// Whether `victim` runs away from `attacker`, whose turret could catch it (see the source).
bool isVictimFleeing(const Object& attacker, const Object& victim, const Weapon& weapon);

// What the approach and the pursuit share.
class AIAttackCloseInState : public AIInternalMoveToState {
public:
    AIAttackCloseInState(StateMachine* machine, const char* name, bool follow, bool attackingObject, bool forced);
    bool isAttack() const override { return true; }

    void xfer(Xfer& xfer) override;

protected:
    // Starts the move toward the point; false when the unit cannot move or no path can be asked for.
    bool startMoving(const Coord3D& point);
    // One step of the move toward the point (its latest position); false when the move failed.
    bool steerTo(const Coord3D& point);
    // A goal object that no longer exists: the AI hears the target is lost and forgets its victim.
    bool targetVanished();
    // The turret of the current weapon follows the mood target while the flag is set.
    void retargetTurret();
    // Whether the unit, standing where it is, may fire at the victim (or position) now.
    bool hasClearShot(const Object* victim, const Coord3D& target) const;

    Coord3D m_lastTargetPosition{};
    bool m_follow = false;
    bool m_attackingObject = false;
    bool m_plainPath = false;
    bool m_retargetTurret = true;
    bool m_forced = false;
};

class AIAttackApproachTargetState : public AIAttackCloseInState {
    MEMORY_POOL_GLUE(AIAttackApproachTargetState)
public:
    AIAttackApproachTargetState(StateMachine* machine, bool follow, bool attackingObject, bool forced);
    StateReturnType onEnter() override;
    StateReturnType update() override;
    void onExit(StateExitType status) override;
};

class AIAttackPursueTargetState : public AIAttackCloseInState {
    MEMORY_POOL_GLUE(AIAttackPursueTargetState)
public:
    AIAttackPursueTargetState(StateMachine* machine, bool follow, bool attackingObject, bool forced);
    StateReturnType onEnter() override;
    StateReturnType update() override;
    void onExit(StateExitType status) override;
};
