/*
 * Brings an attacking unit into firing position: one state closes in on a victim or a position,
 * the other chases a victim that is moving away. Both build on a shared base that starts the move,
 * steers it to the target's current position on each update, notices a lost target and tests for
 * obstacles in the line of fire. isVictimFleeing divides the work: when it holds, the approach
 * ends with success on entry, while the pursuit starts and continues only as long as it holds. In
 * both, startMoving on entry comes before the steerTo calls of update, and turret retargeting
 * comes last.
 */
#include "GameEngine/GameLogic/AI/AIAttackApproachStates.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/StateMachine/StateMachineLogic.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/AIStates.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"
#include "GameEngine/Settings/Xfer.h"

#include <cmath>

namespace {

bool isComputerUnit(const Object& object)
{
    const Player* player = object.getControllingPlayer();
    return player != nullptr && player->getPlayerType() == PLAYER_COMPUTER;
}

// A disguised unit does not count as hidden even while stealthed and undetected, so an attack on
// it goes on.
bool isHidden(const Object& victim)
{
    return victim.testStatus(OBJECT_STATUS_STEALTHED) && !victim.testStatus(OBJECT_STATUS_DETECTED) &&
           !victim.testStatus(OBJECT_STATUS_DISGUISED);
}

// A computer unit outside a hunt or a retaliation leaves flying aircraft alone.
bool skipsAirborneAircraft(const Object& owner, const Object& victim, const StateMachine* unitMachine)
{
    // Without a state machine there is no state to exempt the unit, so the answer is false and the
    // aircraft stays a valid target.
    if (!isComputerUnit(owner) || unitMachine == nullptr)
        return false;
    const StateID state = unitMachine->getCurrentStateID();
    return state != AI_GUARD_RETALIATE && state != AI_HUNT && aiHasKindOf(victim, "AIRCRAFT") &&
           victim.testStatus(OBJECT_STATUS_AIRBORNE_TARGET);
}

} // namespace

// True when a chase makes sense: the victim moves slower than the attacker's top speed, but not at
// a crawl, and does not head towards the attacker. The attacker needs a turret for its current
// weapon, since it fires while driving; a victim without physics never counts as fleeing.
bool isVictimFleeing(const Object& attacker, const Object& victim, const Weapon& weapon)
{
    const PhysicsBehaviorInterface* physics = physicsOf(victim);
    const AIUpdate* ai = aiUpdateOf(&attacker);
    if (physics == nullptr || ai == nullptr || ai->turretForCurrentWeapon() == -1)
        return false;
    // A computer unit that can crush the victim chases it whatever its speed or heading, so this
    // comes before the distance and speed tests.
    if (TheAI != nullptr && TheAI->getAiData().aiCrushesInfantry && isComputerUnit(attacker) &&
        attacker.canCrushTarget(&victim, 2))
        return true;
    const Coord3D* a = attacker.getPosition();
    const Coord3D* v = victim.getPosition();
    const float dx = v->x - a->x;
    const float dy = v->y - a->y;
    // The 2.5 units of slack let the chase go slightly inside the minimum range. With a minimum of
    // 40 the limit is 37.5: centres 60 apart with radii 10 and 15 leave a gap of 35, which is too
    // close to chase.
    const float minimum = weapon.getTemplate()->getMinimumAttackRange() - 2.5f;
    if (minimum > 0.0f) {
        const float gap = GameMath::sqrt(dx * dx + dy * dy) - attacker.getGeometryInfo().getBoundingCircleRadius() -
                          victim.getGeometryInfo().getBoundingCircleRadius();
        if (gap < minimum)
            return false;
    }
    const Locomotor* locomotor = ai->getCurrentLocomotor();
    // A missing locomotor or body gives a top speed of 0, and then no speed can pass the final
    // test. Damage counts, because the limit is taken for the attacker's current damage state.
    const float top = locomotor != nullptr && attacker.getBodyModule() != nullptr
                          ? locomotor->getMaxSpeedForCondition(attacker.getBodyModule()->getDamageState())
                          : 0.0f;
    const float speed = physics->signedForwardSpeed();
    const float facing = victim.getOrientation();
    // Dot product of the victim's facing with the line from attacker to victim. For a victim 100
    // units along +x, facing 0 gives 100 (moving off) and facing pi gives -100 (coming closer).
    // Zero, a sideways course, still counts as away.
    const float away = GameMath::cos(facing) * dx + GameMath::sin(facing) * dy;
    // With a top speed of 30 the victim must move at 3 or more and below 30; a faster one could
    // not be caught, and a slower one is left to the approach.
    return speed < top && speed >= top / 10.0f && away >= 0.0f;
}

// ---------------------------------------------------------------------------------------------
// AIAttackCloseInState

AIAttackCloseInState::AIAttackCloseInState(StateMachine* machine, const char* name, bool follow, bool attackingObject,
                                           bool forced)
    : AIInternalMoveToState(machine, name), m_follow(follow), m_attackingObject(attackingObject), m_forced(forced)
{}

// The goal and the adjust flag must be set before the base onEnter, which starts the move with
// them. A result other than STATE_CONTINUE, even immediate success, counts as not started.
bool AIAttackCloseInState::startMoving(const Coord3D& point)
{
    if (ownerAI() == nullptr || !getMachineOwner()->isMobile())
        return false;
    m_goalPosition = point;
    m_adjustDestination = !m_attackingObject; // a victim's cells are not the unit's to reserve
    return AIInternalMoveToState::onEnter() == STATE_CONTINUE;
}

// Only a failed move gives false. Arrival reported by the base still counts as steering, so the
// caller decides by weapon range when the state ends.
bool AIAttackCloseInState::steerTo(const Coord3D& point)
{
    if (ownerAI() == nullptr || !getMachineOwner()->isMobile())
        return false;
    m_goalPosition = point;
    return AIInternalMoveToState::update() != STATE_FAILURE;
}

bool AIAttackCloseInState::targetVanished()
{
    if (!getMachine()->isGoalObjectDestroyed())
        return false;
    if (AIUpdate* ai = aiUpdateOf(getMachineOwner())) {
        // The AI is told of the loss before its current victim is cleared.
        ai->onAttackTargetLost();
        ai->setCurrentVictim(nullptr);
    }
    return true;
}

// Obstacles matter only to ground movers shooting at something not significantly airborne;
// otherwise, or without a pathfinder, the shot counts as clear.
bool AIAttackCloseInState::hasClearShot(const Object* victim, const Coord3D& target) const
{
    const Object* owner = getMachineOwner();
    const AIUpdateInterface* ai = owner->getAI();
    if (ai == nullptr || !ai->isDoingGroundMovement() || (victim != nullptr && victim->isSignificantlyAirborne()))
        return true;
    auto* pathfinder = GridPathfinder::installed();
    return pathfinder == nullptr ||
           !pathfinder->isAttackViewBlockedByObstacle(*owner, *owner->getPosition(), victim, target);
}

// Lets the turret engage another target while the hull keeps moving. Callers clear
// m_retargetTurret first when the turret must stay on the victim.
void AIAttackCloseInState::retargetTurret()
{
    if (!m_retargetTurret)
        return;
    AIUpdate* ai = aiUpdateOf(getMachineOwner());
    const int32_t turret = ai != nullptr ? ai->turretForCurrentWeapon() : -1;
    if (turret < 0)
        return;
    if (Object* target = ai->getNextMoodTarget(true, false))
        ai->setTurretTargetObject(turret, target, m_forced);
}

void AIAttackCloseInState::xfer(Xfer& xfer)
{
    // The order of the transfers is the save layout, base state first; a new field needs a higher
    // version and must be read only from saves that have it.
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    AIInternalMoveToState::xfer(xfer);
    xfer.xferCoord3D(m_lastTargetPosition);
    xfer.xferBool(m_follow);
    xfer.xferBool(m_attackingObject);
    xfer.xferBool(m_plainPath);
    xfer.xferBool(m_retargetTurret);
}

// ---------------------------------------------------------------------------------------------
// AIAttackApproachTargetState

AIAttackApproachTargetState::AIAttackApproachTargetState(StateMachine* machine, bool follow, bool attackingObject,
                                                         bool forced)
    : AIAttackCloseInState(machine, "AIAttackApproachTargetState", follow, attackingObject, forced)
{}

StateReturnType AIAttackApproachTargetState::onEnter()
{
    Object* owner = getMachineOwner();
    AIUpdate* ai = aiUpdateOf(owner);
    if (getMachine()->isGoalObjectDestroyed())
        return STATE_SUCCESS;
    m_lastTargetPosition = Coord3D{};
    Object* victim = getMachineGoalObject();
    const Coord3D target = victim != nullptr ? *victim->getPosition() : *getMachineGoalPosition();
    if (victim != nullptr) {
        const Weapon* weapon = owner->getCurrentWeapon();
        if (weapon == nullptr)
            return STATE_FAILURE;
        if (weapon->isVictimInRange(owner, victim) && hasClearShot(victim, target))
            return STATE_SUCCESS;
        const StateMachine* unitMachine = ai != nullptr ? ai->getStateMachine() : nullptr;
        if (skipsAirborneAircraft(*owner, *victim, unitMachine))
            return STATE_FAILURE;
        // A player's unit acting on an AI-issued order does not drive after its victim unless it
        // is retaliating from guard or has a contact weapon, which must touch to hit.
        if (ai != nullptr && !isComputerUnit(*owner) && ai->getLastCommandSource() == CMD_FROM_AI &&
            unitMachine != nullptr && unitMachine->getCurrentStateID() != AI_GUARD_RETALIATE &&
            !weapon->getTemplate()->isContactWeapon())
            return STATE_FAILURE;
        // Success here leaves a fleeing victim to the pursuit, whose entry makes the same test.
        if (isVictimFleeing(*owner, *victim, *weapon))
            return STATE_SUCCESS;
    } else if (ai != nullptr) {
        // When attacking a position, the old path is dropped before the new move starts.
        ai->destroyPath();
    }
    if (ai != nullptr) {
        const int32_t turret = ai->turretForCurrentWeapon();
        if (turret >= 0) {
            if (victim != nullptr)
                ai->setTurretTargetObject(turret, victim, m_forced);
            else
                ai->setTurretTargetPosition(turret, &target);
        }
    }
    return startMoving(target) ? STATE_CONTINUE : STATE_FAILURE;
}

StateReturnType AIAttackApproachTargetState::update()
{
    Object* owner = getMachineOwner();
    AIUpdate* ai = aiUpdateOf(owner);
    if (targetVanished())
        return STATE_FAILURE;
    m_plainPath = true;
    Object* victim = getMachineGoalObject();
    const Weapon* weapon = owner->getCurrentWeapon();
    StateReturnType result = STATE_CONTINUE;
    if (victim == nullptr) {
        const Coord3D& target = *getMachineGoalPosition();
        if (weapon != nullptr && weapon->isPositionInRange(owner, target) && hasClearShot(nullptr, target))
            return STATE_SUCCESS;
        if (!steerTo(target))
            return STATE_FAILURE;
    } else {
        if (skipsAirborneAircraft(*owner, *victim, ai != nullptr ? ai->getStateMachine() : nullptr) ||
            isHidden(*victim))
            return STATE_FAILURE;
        if (ai != nullptr)
            ai->setCurrentVictim(victim);
        const bool inRange = weapon != nullptr && weapon->isVictimInRange(owner, victim);
        // Contact weapons skip the obstacle test. If the move towards a victim fails, the state
        // still ends with success, unlike the position case above, where it fails.
        if (inRange && (weapon->getTemplate()->isContactWeapon() || hasClearShot(victim, *victim->getPosition())))
            result = STATE_SUCCESS;
        else if (!steerTo(*victim->getPosition()))
            result = STATE_SUCCESS;
        m_lastTargetPosition = *victim->getPosition();
        // A following unit turns success back into STATE_CONTINUE against a victim that can move,
        // so it keeps up even when in range. Such an approach ends only through the failure
        // returns above. Clearing the flag keeps the turret on this victim.
        if (m_follow && m_attackingObject && !aiHasKindOf(*victim, "IMMOBILE") && owner->isMobile() &&
            result != STATE_CONTINUE) {
            result = STATE_CONTINUE;
            m_retargetTurret = false;
        }
    }
    retargetTurret();
    return result;
}

void AIAttackApproachTargetState::onExit(StateExitType status)
{
    AIInternalMoveToState::onExit(status);
    m_retargetTurret = false;
}

// ---------------------------------------------------------------------------------------------
// AIAttackPursueTargetState

AIAttackPursueTargetState::AIAttackPursueTargetState(StateMachine* machine, bool follow, bool attackingObject,
                                                     bool forced)
    : AIAttackCloseInState(machine, "AIAttackPursueTargetState", follow, attackingObject, forced)
{}

// Nearly every reason not to chase returns success, meaning there is nothing to pursue; only a
// missing weapon is a failure.
StateReturnType AIAttackPursueTargetState::onEnter()
{
    Object* owner = getMachineOwner();
    AIUpdate* ai = aiUpdateOf(owner);
    if (aiHasKindOf(*owner, "PROJECTILE") || getMachine()->isGoalObjectDestroyed() || !m_attackingObject)
        return STATE_SUCCESS;
    if (ai != nullptr && !isComputerUnit(*owner) && ai->getLastCommandSource() == CMD_FROM_AI &&
        ai->getStateMachine() != nullptr && ai->getStateMachine()->getCurrentStateID() != AI_GUARD_RETALIATE)
        return STATE_SUCCESS;
    m_lastTargetPosition = Coord3D{};
    Object* victim = getMachineGoalObject();
    if (victim == nullptr)
        return STATE_SUCCESS;
    const Weapon* weapon = owner->getCurrentWeapon();
    if (weapon == nullptr)
        return STATE_FAILURE;
    if (!isVictimFleeing(*owner, *victim, *weapon))
        return STATE_SUCCESS;
    const int32_t turret = ai != nullptr ? ai->turretForCurrentWeapon() : -1;
    if (turret < 0)
        return STATE_SUCCESS;
    ai->setTurretTargetObject(turret, victim, m_forced);
    // A move that cannot start also gives success here, whereas the approach reports failure.
    return startMoving(*victim->getPosition()) ? STATE_CONTINUE : STATE_SUCCESS;
}

StateReturnType AIAttackPursueTargetState::update()
{
    Object* owner = getMachineOwner();
    AIUpdate* ai = aiUpdateOf(owner);
    if (targetVanished())
        return STATE_FAILURE;
    m_plainPath = false;
    Object* victim = getMachineGoalObject();
    if (victim == nullptr || isHidden(*victim))
        return STATE_FAILURE;
    if (ai != nullptr)
        ai->setCurrentVictim(victim);
    const Weapon* weapon = owner->getCurrentWeapon();
    if (weapon == nullptr)
        return STATE_FAILURE;
    // Checked again on each update, so the chase stops once the victim halts, turns back, outruns
    // the attacker or comes inside the minimum range.
    if (!isVictimFleeing(*owner, *victim, *weapon))
        return STATE_SUCCESS; // the chase is over; the approach takes it from here
    if (!steerTo(*victim->getPosition()))
        return STATE_FAILURE;
    m_lastTargetPosition = *victim->getPosition();
    const int32_t turret = ai != nullptr ? ai->turretForCurrentWeapon() : -1;
    if (turret < 0)
        return STATE_SUCCESS;
    // Being in range does not end the pursuit: the turret is aimed at the victim while the unit
    // keeps driving. Out of range, retargetTurret may give the turret something else to shoot at.
    if (weapon->isVictimInRange(owner, victim)) {
        ai->setTurretTargetObject(turret, victim, m_forced);
        m_retargetTurret = false;
    }
    retargetTurret();
    return STATE_CONTINUE;
}

void AIAttackPursueTargetState::onExit(StateExitType status)
{
    AIInternalMoveToState::onExit(status);
    m_retargetTurret = false;
}
