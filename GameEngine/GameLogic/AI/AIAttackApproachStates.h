#pragma once
// The closing-in states of the attack machine: AIAttackApproachTargetState (states 0 and 1) drives
// the unit until its weapon reaches the victim (or position) with a clear line of fire, and
// AIAttackPursueTargetState (state 0 of object attacks) chases a victim that runs away from a
// turreted unit, matching its speed once within range.
//
// TODO(merge): both stand on AIAttackMoveBase, a thin local stand-in that steers through the AI
// module's locomotor goal; they move onto the path-following move-to base state when that lands,
// which brings the path requests, re-planning every 10 frames and the base record of their saves.
//
// Saves (version 1): last target position, last re-plan frame, follow, targets object, plain-path
// flag, retarget-turret flag.
//
// Logic thread only.

#include "GameEngine/Common/StateMachine/StateMachine.h"

#include <cstdint>

class Weapon;

// Whether `victim` runs away from `attacker`, whose turret could catch it (see the source).
bool isVictimFleeing(const Object& attacker, const Object& victim, const Weapon& weapon);

class AIAttackMoveBase : public State {
public:
    AIAttackMoveBase(StateMachine* machine, const char* name, bool follow, bool attackingObject, bool forced);
    bool isAttack() const override { return true; }

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

protected:
    // Steers toward the point; false when the unit cannot move.
    bool steerTo(const Coord3D& point);
    void stopSteering();
    // A goal object that no longer exists: the AI hears the target is lost and forgets its victim.
    bool targetVanished();
    // The turret of the current weapon follows the mood target while the flag is set.
    void retargetTurret();
    // Whether the unit, standing where it is, may fire at the victim (or position) now.
    bool hasClearShot(const Object* victim, const Coord3D& target) const;

    Coord3D m_lastTargetPosition{};
    uint32_t m_lastReplanFrame = 0;
    bool m_follow = false;
    bool m_attackingObject = false;
    bool m_plainPath = false;
    bool m_retargetTurret = true;
    bool m_forced = false;
};

class AIAttackApproachTargetState : public AIAttackMoveBase {
    MEMORY_POOL_GLUE(AIAttackApproachTargetState)
public:
    AIAttackApproachTargetState(StateMachine* machine, bool follow, bool attackingObject, bool forced);
    StateReturnType onEnter() override;
    StateReturnType update() override;
    void onExit(StateExitType status) override;
};

class AIAttackPursueTargetState : public AIAttackMoveBase {
    MEMORY_POOL_GLUE(AIAttackPursueTargetState)
public:
    AIAttackPursueTargetState(StateMachine* machine, bool follow, bool attackingObject, bool forced);
    StateReturnType onEnter() override;
    StateReturnType update() override;
    void onExit(StateExitType status) override;
};
