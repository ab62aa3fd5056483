/*
 * Runs an attack as one state machine nested in another. AIAttackState belongs to the unit's own
 * machine: it checks the exit conditions, ammunition, victim and weapon, then updates an inner
 * AttackStateMachine that aims, fires and closes the distance. Aiming leads to firing and firing
 * leads back to aiming, while condition tables divert both states to CHASE_TARGET when the target
 * is out of range or hidden. The goal is held by both machines and must agree, so changes of
 * victim are copied from one to the other. The fire state reports shots and replacement victims
 * back to AIAttackState through NotifyWeaponFiredInterface.
 */
#include "GameEngine/GameLogic/AI/AIAttackStates.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/StateMachine/StateMachineLogic.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIAttackApproachStates.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/AIStates.h"
#include "GameEngine/GameLogic/AI/AttackExitConditions.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdateModuleData.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/Weapon/AttackTypes.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// The bit is looked up by name on the first call and kept in a static, so later calls cost no
// lookup.
int attackingCondition()
{
    static const int bit = ModelConditionFlags::bitOf("ATTACKING");
    return bit;
}

bool aiIsProjectile(const Object& object)
{
    return aiHasKindOf(object, "PROJECTILE");
}

// An object without an AI counts as commanded by the AI, so the attack tests that need a source
// get one in every case.
CommandSourceType lastCommandSource(const Object* object)
{
    const AIUpdate* ai = aiUpdateOf(object);
    return ai != nullptr ? ai->getLastCommandSource() : CMD_FROM_AI;
}

// Packs a number into the user data pointer of a condition row. The pointer is never dereferenced;
// cannotAttackVictim casts it back to an AbleToAttackType.
void* userValue(intptr_t value)
{
    return reinterpret_cast<void*>(value);
}

// The garrison the object shoots from, which places it at its firing points (the enclosing
// garrisons, whose firing positions the attack test also uses); null otherwise.
ContainModuleInterface* firingGarrisonOf(const Object& object)
{
    const Object* container = object.getContainedBy();
    ContainModuleInterface* contain = container != nullptr ? container->getContain() : nullptr;
    return contain != nullptr && contain->isGarrisonable() && contain->isEnclosingContainerFor(&object) ? contain
                                                                                                        : nullptr;
}

// Each row names a test, the state to go to when it holds, and the user data passed to the test. A
// row with a null test ends the table, so new rows belong above it.
const StateConditionInfo OBJECT_CONDITIONS[] = {
    {&AttackStateMachine::outOfRangeOrBlocked, AttackStateMachine::CHASE_TARGET, nullptr},
    {&AttackStateMachine::shouldCrushVictim, AttackStateMachine::CHASE_TARGET, nullptr},
    {&AttackStateMachine::cannotAttackVictim, EXIT_MACHINE_WITH_FAILURE, userValue(ATTACK_CONTINUED_TARGET)},
    {nullptr, INVALID_STATE_ID, nullptr},
};

// Differs from the unforced table in two ways: the attack test uses the forced attack type, and it
// stands before the crush test instead of after it.
const StateConditionInfo FORCED_OBJECT_CONDITIONS[] = {
    {&AttackStateMachine::outOfRangeOrBlocked, AttackStateMachine::CHASE_TARGET, nullptr},
    {&AttackStateMachine::cannotAttackVictim, EXIT_MACHINE_WITH_FAILURE, userValue(ATTACK_CONTINUED_TARGET_FORCED)},
    {&AttackStateMachine::shouldCrushVictim, AttackStateMachine::CHASE_TARGET, nullptr},
    {nullptr, INVALID_STATE_ID, nullptr},
};

// A position cannot die, change sides or be crushed, so range and view are the only reasons to
// interrupt aiming or firing at it.
const StateConditionInfo POSITION_CONDITIONS[] = {
    {&AttackStateMachine::positionOutOfRangeOrBlocked, AttackStateMachine::CHASE_TARGET, nullptr},
    {nullptr, INVALID_STATE_ID, nullptr},
};

const StateConditionInfo PORTABLE_WAIT_CONDITIONS[] = {
    {&AttackStateMachine::inRangeAndUnblocked, AttackStateMachine::AIM_AT_TARGET, nullptr},
    {nullptr, INVALID_STATE_ID, nullptr},
};

} // namespace

// ---------------------------------------------------------------------------------------------
// AttackStateMachine

AttackStateMachine::AttackStateMachine(Object* owner, NotifyWeaponFiredInterface* attackState, const char* name,
                                       bool follow, bool attackingObject, bool forced)
    : StateMachine(owner, name)
{
    // The forced flag matters to the choice only for object attacks; a forced attack on a position
    // still gets POSITION_CONDITIONS.
    const StateConditionInfo* conditions = !attackingObject ? POSITION_CONDITIONS
                                           : forced         ? FORCED_OBJECT_CONDITIONS
                                                            : OBJECT_CONDITIONS;
    // The two ids after the state are where success and failure lead. Failed aiming ends the whole
    // attack.
    defineState(AIM_AT_TARGET, new AIAttackAimAtTargetState(this, attackingObject, forced), FIRE_WEAPON,
                EXIT_MACHINE_WITH_FAILURE, conditions);
    // Success and failure both return to aiming, so a shot that could not be fired is retried
    // after a new aim and does not end the attack.
    defineState(FIRE_WEAPON, new AIAttackFireWeaponState(this, attackState), AIM_AT_TARGET, AIM_AT_TARGET, conditions);

    if (owner != nullptr && aiHasKindOf(*owner, "IMMOBILE")) {
        // An owner that cannot move has no way to close the distance, so a target that leaves
        // range or view ends the attack with failure. APPROACH_TARGET can stay undefined, since
        // only the pursuing state below leads to it.
        defineState(CHASE_TARGET, new FailureState(this), EXIT_MACHINE_WITH_FAILURE, EXIT_MACHINE_WITH_FAILURE);
    } else if (owner != nullptr && aiHasKindOf(*owner, "PORTABLE_STRUCTURE") && aiHasKindOf(*owner, "CAN_ATTACK")) {
        // The structure stays where it is and waits; PORTABLE_WAIT_CONDITIONS sends it back to
        // aiming once the target is in range and in view.
        defineState(CHASE_TARGET, new ContinueState(this), EXIT_MACHINE_WITH_FAILURE, EXIT_MACHINE_WITH_FAILURE,
                    PORTABLE_WAIT_CONDITIONS);
    } else if (attackingObject) {
        // Pursuit hands over to the approach whether it succeeds or fails, so only a failed
        // approach gives up on the victim.
        defineState(CHASE_TARGET, new AIAttackPursueTargetState(this, follow, true, forced), APPROACH_TARGET,
                    APPROACH_TARGET);
        defineState(APPROACH_TARGET, new AIAttackApproachTargetState(this, follow, true, forced), AIM_AT_TARGET,
                    EXIT_MACHINE_WITH_FAILURE);
    } else {
        // A fixed position needs no pursuit, so both ids get an approach state with the same
        // transitions, and CHASE_TARGET leads straight to aiming.
        defineState(CHASE_TARGET, new AIAttackApproachTargetState(this, follow, false, forced), AIM_AT_TARGET,
                    EXIT_MACHINE_WITH_FAILURE);
        defineState(APPROACH_TARGET, new AIAttackApproachTargetState(this, follow, false, forced), AIM_AT_TARGET,
                    EXIT_MACHINE_WITH_FAILURE);
    }
}

// Tells whether obstacles between owner and target matter. Ground movers, immobile owners, owners
// without an AI and passengers of structures need a clear view. Other passengers need it unless
// their container has the airborne status: a soldier in a flying transport skips the test, one in
// a landed transport does not.
bool AttackStateMachine::mustCheckView(const Object& owner)
{
    const AIUpdateInterface* ai = owner.getAI();
    if (ai == nullptr || ai->isDoingGroundMovement())
        return true;
    if (aiHasKindOf(owner, "IMMOBILE") || aiHasKindOf(owner, "SPAWNS_ARE_THE_WEAPONS"))
        return true;
    if (const Object* container = owner.getContainedBy())
        return aiHasKindOf(*container, "STRUCTURE") || !container->testStatus(OBJECT_STATUS_AIRBORNE_TARGET);
    return false;
}

// Condition for object attacks. A missing victim or weapon gives false, so it starts no chase; the
// aim and fire states deal with those cases themselves.
bool AttackStateMachine::outOfRangeOrBlocked(State* state, void*)
{
    Object* owner = state->getMachineOwner();
    const Object* victim = state->getMachine()->resolveGoalObject();
    const Weapon* weapon = owner != nullptr ? owner->getCurrentWeapon() : nullptr;
    if (victim == nullptr || weapon == nullptr)
        return false;
    bool blocked = false;
    // Contact weapons and significantly airborne victims skip the view test, and so does a game
    // without an installed pathfinder. The view then counts as clear and range alone decides.
    if (!weapon->getTemplate()->isContactWeapon() && mustCheckView(*owner) && !victim->isSignificantlyAirborne())
        if (GridPathfinder* pathfinder = GridPathfinder::installed())
            blocked = pathfinder->isAttackViewBlockedByObstacle(*owner, *owner->getPosition(), victim,
                                                                *victim->getPosition());
    // Active leech range overrides both tests: the attacker stays and keeps attacking even if the
    // victim has moved away or behind an obstacle.
    if (weapon->isLeechRangeActive())
        return false;
    if (blocked)
        return true;
    return !weapon->isVictimInRange(owner, victim);
}

// Needs a goal position in the machine, which AIAttackState::onEnter sets before the inner machine
// starts. Unlike the object version, it makes no exception for contact weapons or leech range.
bool AttackStateMachine::positionOutOfRangeOrBlocked(State* state, void*)
{
    Object* owner = state->getMachineOwner();
    const Weapon* weapon = owner != nullptr ? owner->getCurrentWeapon() : nullptr;
    if (weapon == nullptr)
        return false;
    const Coord3D& target = *state->getMachine()->getGoalPosition();
    if (mustCheckView(*owner))
        if (GridPathfinder* pathfinder = GridPathfinder::installed())
            if (pathfinder->isAttackViewBlockedByObstacle(*owner, *owner->getPosition(), nullptr, target))
                return true;
    return !weapon->isPositionInRange(owner, target);
}

// Sends the attacker into a chase although the victim may already be in range, so that it drives
// over it. This needs a computer player, the aiCrushesInfantry setting, a turret for the current
// weapon and a victim that is not inside a container.
bool AttackStateMachine::shouldCrushVictim(State* state, void*)
{
    const Object* owner = state->getMachineOwner();
    const Object* victim = state->getMachine()->resolveGoalObject();
    if (owner == nullptr || victim == nullptr || victim->getContainedBy() != nullptr)
        return false;
    const AIUpdate* ai = aiUpdateOf(owner);
    if (ai == nullptr || ai->turretForCurrentWeapon() == -1)
        return false;
    if (TheAI == nullptr || !TheAI->getAiData().aiCrushesInfantry)
        return false;
    const Player* player = owner->getControllingPlayer();
    if (player == nullptr || player->getPlayerType() != PLAYER_COMPUTER)
        return false;
    return owner->canCrushTarget(victim, 2) && !aiHasKindOf(*owner, "DONT_AUTO_CRUSH_INFANTRY");
}

// Ends the attack when the owner can no longer attack at all, or may not attack this victim. It is
// tested again during aiming and firing, so permission lost in mid-attack also counts.
bool AttackStateMachine::cannotAttackVictim(State* state, void* userData)
{
    const Object* owner = state->getMachineOwner();
    const Object* victim = state->getMachine()->resolveGoalObject();
    if (owner == nullptr || victim == nullptr)
        return false;
    if (!owner->isAbleToAttack())
        return true;
    const auto type = static_cast<AbleToAttackType>(reinterpret_cast<intptr_t>(userData));
    return !isAttackAllowed(owner->getAbleToAttackSpecificObject(type, victim, lastCommandSource(owner), -1));
}

// Exact opposite of outOfRangeOrBlocked, so a missing victim or weapon gives true here and ends
// the wait instead of prolonging it for a target that is gone.
bool AttackStateMachine::inRangeAndUnblocked(State* state, void* userData)
{
    return !outOfRangeOrBlocked(state, userData);
}

void AttackStateMachine::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    StateMachine::xfer(xfer);
}

// ---------------------------------------------------------------------------------------------
// AIAttackState

AIAttackState::AIAttackState(StateMachine* machine, bool follow, bool attackingObject, bool forced,
                             const AttackExitConditionsInterface* exitConditions)
    : State(machine, "AIAttackState"), m_exitConditions(exitConditions), m_follow(follow),
      m_attackingObject(attackingObject), m_forced(forced)
{}

AIAttackState::~AIAttackState() = default;

// Picks the weapon again for the current victim, at entry and on each update that gets that far,
// so the choice can change as the fight goes on. An object attack without a victim fails before
// any weapon is touched.
bool AIAttackState::chooseWeapon()
{
    Object* owner = getMachineOwner();
    const Object* victim = m_attackingObject ? getMachineGoalObject() : nullptr;
    if (m_attackingObject && victim == nullptr)
        return false;
    const CommandSourceType source = lastCommandSource(owner);
    if (TheWritableGlobalData != nullptr && TheWritableGlobalData->weaponChoiceLikeValdors) {
        // In this mode the result of the choice is ignored and a position attack keeps the weapon
        // it has. update still catches a missing weapon by testing the current one for null.
        if (victim != nullptr)
            owner->chooseBestWeaponForTarget(victim, PREFER_MOST_DAMAGE, source);
        owner->updateWeaponStatusRows();
        return true;
    }
    const bool chosen = owner->chooseBestWeaponForTarget(victim, PREFER_MOST_DAMAGE, source);
    owner->updateWeaponStatusRows();
    return chosen;
}

StateReturnType AIAttackState::onEnter()
{
    Object* owner = getMachineOwner();
    AIUpdate* ai = aiUpdateOf(owner);
    // A mood that forbids normal action ends the state as a success before any machine or status
    // is set up.
    if (ai != nullptr && (ai->getMoodActionFlags(2) & MOOD_ACTION_ACT_NORMALLY) == 0)
        return STATE_SUCCESS;
    if (m_exitConditions != nullptr && m_exitConditions->attackShouldEnd(*getMachine()))
        return STATE_SUCCESS;
    // Projectiles are exempt from the ammunition test here and in update, so one that reports no
    // ammunition can still carry out its attack.
    if (owner->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION) || (owner->isOutOfAmmo() && !aiIsProjectile(*owner)))
        return STATE_FAILURE;

    auto* inner = new AttackStateMachine(owner, this, "AIAttackMachine", m_follow, m_attackingObject, m_forced);
    m_attackMachine.reset(inner);
    if (m_attackingObject) {
        Object* victim = getMachineGoalObject();
        if (victim == nullptr || victim->isEffectivelyDead()) {
            if (ai != nullptr)
                ai->onAttackTargetLost();
            return STATE_FAILURE;
        }
        // The team is kept so that update can notice a change of sides. The position is copied,
        // not followed: the search for a next victim is centred on where this one stood at the
        // start.
        m_victimTeam = victim->getTeam();
        inner->setGoalObject(victim);
        m_initialVictimPosition = *victim->getPosition();
    } else {
        inner->setGoalPosition(getMachineGoalPosition());
        m_initialVictimPosition = *getMachineGoalPosition();
    }

    if (!chooseWeapon())
        return STATE_FAILURE;
    Weapon* weapon = owner->getCurrentWeapon();
    if (weapon != nullptr) {
        // Raises the limit to the largest 32-bit signed value, since update fails the attack once
        // the limit is below 1.
        weapon->setMaxShotCount(0x7FFFFFFF);
        // Only weapons that carry on to further victims get this status. The fire state clears it
        // after the first shot, and onExit clears it in case no shot was fired.
        if (weapon->getTemplate()->getContinueAttackRange() > 0.0f)
            owner->setStatus(objectStatusBit(OBJECT_STATUS_IGNORING_STEALTH), true);
    }
    // Remembers a weapon that was locked at the start; update fails if another one becomes
    // current. Null means no lock, which leaves the choice free.
    m_lockedWeapon = owner->getWeaponSet()->isCurrentlyLocked() ? weapon : nullptr;

    // The inner machine starts only after its goal and the weapon are set, because the aim state
    // reads both on entry. An attack that ends at once never shows the attacking status or model
    // condition.
    const StateReturnType status = m_attackMachine.initDefaultState();
    if (status == STATE_CONTINUE) {
        owner->setStatus(objectStatusBit(OBJECT_STATUS_IS_ATTACKING), true);
        owner->setModelConditionState(attackingCondition());
    }
    return status;
}

// The team target is cleared only if it is this victim, so a target the team has since picked
// stays. The AI is told of the loss last, when the goal is already empty.
void AIAttackState::dropVictim(Object* victim)
{
    AIUpdate* ai = aiUpdateOf(getMachineOwner());
    if (ai != nullptr)
        ai->forceGoalObject(nullptr);
    else
        getMachine()->setGoalObject(nullptr);
    if (Team* team = getMachineOwner()->getTeam(); team != nullptr && team->getTeamTarget() == victim)
        team->setTeamTarget(nullptr);
    if (ai != nullptr)
        ai->onAttackTargetLost();
}

StateReturnType AIAttackState::update()
{
    Object* owner = getMachineOwner();
    AIUpdate* ai = aiUpdateOf(owner);
    if (m_exitConditions != nullptr && m_exitConditions->attackShouldEnd(*getMachine()))
        return STATE_SUCCESS;
    if (owner->isOutOfAmmo() && !aiIsProjectile(*owner))
        return STATE_FAILURE;
    if (m_attackMachine.get() == nullptr)
        return STATE_FAILURE;

    if (m_attackingObject) {
        Object* victim = getMachineGoalObject();
        if (victim == nullptr || victim->isEffectivelyDead()) {
            if (ai != nullptr)
                ai->onAttackTargetLost();
            // A victim that dies during the attack means success, whereas onEnter reports failure
            // for one that was already dead.
            return STATE_SUCCESS;
        }
        if (ai != nullptr)
            ai->setCurrentVictim(victim);
        // The victim changed teams, for example by capture. m_victimTeam is not updated, so this
        // test repeats on later updates for as long as the teams differ.
        if (victim->getTeam() != m_victimTeam) {
            bool stop = owner->getRelationshipTo(victim) != ENEMIES;
            // A victim that still counts as an enemy is also dropped if it is an empty garrison
            // building that cannot attack and is itself neutral to the owner. With one occupant
            // left, getContainCount gives 1 and the attack goes on.
            if (!stop && ai != nullptr && !aiHasKindOf(*victim, "CAN_ATTACK")) {
                const ContainModuleInterface* contain = victim->getContain();
                stop = contain != nullptr && contain->isGarrisonable() && contain->getContainCount() == 0 &&
                       victim->getRelationshipTo(owner) == NEUTRAL;
            }
            if (stop) {
                dropVictim(victim);
                return STATE_FAILURE;
            }
        }
        // Something else may have changed the outer goal since the last update; the inner states
        // read their own machine's goal, so it is brought into line before they run.
        if (m_attackMachine.get()->getGoalObjectID() != victim->getID())
            m_attackMachine.get()->setGoalObject(victim);
    }

    if (!chooseWeapon())
        return STATE_FAILURE;
    const Weapon* weapon = owner->getCurrentWeapon();
    if ((m_lockedWeapon != nullptr && weapon != m_lockedWeapon) || weapon == nullptr || weapon->getMaxShotCount() < 1)
        return STATE_FAILURE;

    const StateReturnType status = m_attackMachine.update();
    // A sleep request from an inner state is turned into STATE_CONTINUE. Passing it on could
    // suspend this state too, and with it the checks above for death, ammunition and change of
    // sides.
    return isStateSleep(status) ? STATE_CONTINUE : status;
}

void AIAttackState::onExit(StateExitType)
{
    m_attackMachine.release();
    Object* owner = getMachineOwner();
    if (owner == nullptr) // a machine loaded without its object (a damaged save) has nothing to reset
        return;
    // Clears the aiming and firing statuses as well, which the inner states set, so none of them
    // outlasts the attack whichever inner state was active.
    owner->setStatus(objectStatusBit(OBJECT_STATUS_IS_FIRING_WEAPON) | objectStatusBit(OBJECT_STATUS_IS_ATTACKING) |
                         objectStatusBit(OBJECT_STATUS_IS_AIMING_WEAPON) |
                         objectStatusBit(OBJECT_STATUS_IGNORING_STEALTH),
                     false);
    owner->clearModelConditionState(attackingCondition());
    owner->clearLeechRangeModeForAllWeapons();
    if (AIUpdate* ai = aiUpdateOf(owner)) {
        ai->setCurrentVictim(nullptr);
        // Both turrets are released, because linked turrets are aimed together.
        for (int32_t turret = 0; turret < 2; ++turret)
            ai->setTurretTargetObject(turret, nullptr, false);
        ai->forceGoalObject(nullptr);
    }
}

// Called by the fire state when it moves on to another victim. Both goals must change: if the
// outer one kept the dead victim, the next update would report success and stop. The initial
// position stays, so repeated continuations search around the same point and do not creep across
// the map.
void AIAttackState::onNewVictim(Object* victim)
{
    if (AIUpdate* ai = aiUpdateOf(getMachineOwner()))
        ai->forceGoalObject(victim);
    else
        getMachine()->setGoalObject(victim);
    if (m_attackMachine.get() != nullptr)
        m_attackMachine.get()->setGoalObject(victim);
}

// The presence flag comes first, so that loading knows whether machine data follows. On load the
// machine is built from the constructor's flags before its snapshot is read into it. The order of
// these calls is the save format.
void AIAttackState::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    bool hasMachine = m_attackMachine.get() != nullptr;
    xfer.xferBool(hasMachine);
    xfer.xferCoord3D(m_initialVictimPosition);
    if (!hasMachine)
        return;
    if (xfer.mode() == XFER_MODE_LOAD && m_attackMachine.get() == nullptr)
        m_attackMachine.reset(
            new AttackStateMachine(getMachineOwner(), this, "AIAttackMachine", m_follow, m_attackingObject, m_forced));
    xfer.xferSnapshot(m_attackMachine.get());
}

// The victim's team and the locked weapon are pointers that xfer does not save, so they are worked
// out again from the goal object and the weapon set.
void AIAttackState::loadPostProcess()
{
    const Object* victim = getMachineGoalObject();
    m_victimTeam = victim != nullptr ? victim->getTeam() : nullptr;
    Object* owner = getMachineOwner();
    m_lockedWeapon =
        owner != nullptr && owner->getWeaponSet()->isCurrentlyLocked() ? owner->getCurrentWeapon() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// AIAttackAimAtTargetState

AIAttackAimAtTargetState::AIAttackAimAtTargetState(StateMachine* machine, bool attackingObject, bool forced)
    : State(machine, "AIAttackAimAtTargetState"), m_attackingObject(attackingObject), m_forced(forced)
{}

StateReturnType AIAttackAimAtTargetState::onEnter()
{
    Object* owner = getMachineOwner();
    AIUpdate* ai = aiUpdateOf(owner);
    const Locomotor* locomotor = ai != nullptr ? ai->getCurrentLocomotor() : nullptr;
    // A minimum speed of zero means the unit can stand still and turn on the spot. Others must
    // keep moving, and update steers them towards the target instead.
    m_turnsBody = locomotor != nullptr && locomotor->getTemplate()->values().minSpeed == 0.0f;
    const Weapon* weapon = owner->getCurrentWeapon();
    if (weapon == nullptr)
        return STATE_FAILURE;

    Object* victim = m_attackingObject ? getMachineGoalObject() : nullptr;
    const Coord3D* position = getMachineGoalPosition();
    // A garrison that fires for its passengers answers the range test: it moves the passenger to
    // the firing point that faces the target.
    bool inRange = false;
    // This is more than a query: the garrison may move the passenger to another firing point, so
    // it is called once on entry and not on each update.
    if (ContainModuleInterface* garrison = firingGarrisonOf(*owner))
        inRange = victim != nullptr ? garrison->positionPassengerToFireAtObject(owner, weapon, victim)
                                    : garrison->positionPassengerToFireAtPosition(owner, weapon, *position);
    else
        inRange =
            victim != nullptr ? weapon->isVictimInRange(owner, victim) : weapon->isPositionInRange(owner, *position);
    AIUpdate* victimAI = aiUpdateOf(victim);
    if (victimAI != nullptr)
        victimAI->notifyTargetedBy(owner, true);

    // Linked turrets all take the same target, whichever of them holds the current weapon.
    if (ai != nullptr && ai->getData().areTurretsLinked()) {
        for (int32_t turret = 0; turret < 2; ++turret) {
            if (victim != nullptr)
                ai->setTurretTargetObject(turret, victim, m_forced);
            else
                ai->setTurretTargetPosition(turret, position);
        }
    } else {
        const int32_t turret = ai != nullptr ? ai->turretForCurrentWeapon() : -1;
        if (turret < 0) {
            // A contact weapon without a turret needs no turning once in range, so aiming succeeds
            // at once, unless the victim's AI asks attackers to hold fire.
            if (weapon->getTemplate()->isContactWeapon() && inRange &&
                (victimAI == nullptr || !victimAI->asksAttackersToHoldFire()))
                return STATE_SUCCESS;
        } else if (victim != nullptr) {
            ai->setTurretTargetObject(turret, victim, m_forced);
        } else {
            ai->setTurretTargetPosition(turret, position);
        }
    }
    // The state is entered again after each shot, so a turn begun during an earlier aim must not
    // count in onExit.
    m_turning = false;
    owner->setStatus(objectStatusBit(OBJECT_STATUS_IS_AIMING_WEAPON), true);
    return STATE_CONTINUE;
}

StateReturnType AIAttackAimAtTargetState::update()
{
    Object* owner = getMachineOwner();
    if (!owner->hasAnyWeapon())
        return STATE_FAILURE;
    Object* victim = m_attackingObject ? getMachineGoalObject() : nullptr;
    if (m_attackingObject && (victim == nullptr || victim->isEffectivelyDead()))
        return STATE_FAILURE;
    const Coord3D target = victim != nullptr ? *victim->getPosition() : *getMachineGoalPosition();

    AIUpdate* ai = aiUpdateOf(owner);
    const int32_t turret = ai != nullptr ? ai->turretForCurrentWeapon() : -1;
    if (turret >= 0) {
        if (victim != nullptr)
            ai->setTurretTargetObject(turret, victim, m_forced);
        else
            ai->setTurretTargetPosition(turret, &target);
        // A turret that can turn does the aiming itself, and the body is left alone. A fixed
        // turret, with a turn rate of 0, falls through and the whole body has to face the target.
        if (ai->getTurretTurnRate(turret) != 0.0f)
            return STATE_CONTINUE;
    }

    const float angle = aiSignedAngleTo(*owner, target);
    const Weapon* weapon = owner->getCurrentWeapon();
    // The weapon may widen the tolerance but not narrow it below MIN_AIM_TOLERANCE. If the result
    // is 0.5, an angle of -0.3 is close enough and aiming succeeds; at an orientation of 1.0, an
    // angle of 0.6 sets the goal angle to 1.6 and the turn goes on.
    const float tolerance =
        std::max(MIN_AIM_TOLERANCE, weapon != nullptr ? weapon->getTemplate()->getAcceptableAimDelta() : 0.0f);
    if (ai != nullptr) {
        if (!m_turnsBody) {
            ai->setLocomotorGoalPosition(target);
        } else if (std::fabs(angle) > tolerance) {
            ai->setLocomotorGoalAngle(owner->getOrientation() + angle);
            m_turning = true;
        }
    }
    if (std::fabs(angle) < tolerance) {
        if (victim == nullptr)
            return STATE_SUCCESS;
        if (AIUpdate* victimAI = aiUpdateOf(victim)) {
            victimAI->notifyTargetedBy(owner, true);
            // The aim is good but the victim asks for a pause, so the state stays here and asks
            // again on the next update.
            if (victimAI->asksAttackersToHoldFire())
                return STATE_CONTINUE;
        }
        return STATE_SUCCESS;
    }
    // Only a held owner that is not yet facing the target reaches the range test. It fails if the
    // target is out of range, so aiming does not go on without end.
    if (!owner->isDisabledByType(DISABLED_HELD))
        return STATE_CONTINUE;
    if (weapon == nullptr)
        return STATE_FAILURE;
    const bool inRange =
        victim != nullptr ? weapon->isVictimInRange(owner, victim) : weapon->isPositionInRange(owner, target);
    return inRange ? STATE_CONTINUE : STATE_FAILURE;
}

void AIAttackAimAtTargetState::onExit(StateExitType)
{
    Object* owner = getMachineOwner();
    // The locomotor goal is cleared only if this state started a turn, so movement ordered
    // elsewhere is not cancelled.
    if (m_turnsBody && m_turning)
        if (AIUpdate* ai = aiUpdateOf(owner))
            ai->clearLocomotorGoal();
    owner->setStatus(objectStatusBit(OBJECT_STATUS_IS_AIMING_WEAPON), false);
}

// Both flags are saved because onEnter does not run again for a loaded state, and onExit needs
// them to stop a turn in progress.
void AIAttackAimAtTargetState::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    xfer.xferBool(m_turnsBody);
    xfer.xferBool(m_turning);
}

// ---------------------------------------------------------------------------------------------
// AIAttackFireWeaponState

AIAttackFireWeaponState::AIAttackFireWeaponState(StateMachine* machine, NotifyWeaponFiredInterface* report)
    : State(machine, "AIAttackFireWeaponState"), m_report(report)
{}

StateReturnType AIAttackFireWeaponState::onEnter()
{
    Object* owner = getMachineOwner();
    // Failure leads back to aiming, not out of the attack.
    if (const AIUpdate* ai = aiUpdateOf(owner);
        ai != nullptr && (ai->getMoodActionFlags(2) & MOOD_ACTION_ACT_NORMALLY) == 0)
        return STATE_FAILURE;
    Object* victim = getMachineGoalObject();
    // On a team that shares its target, the first member to fire sets it; a target already chosen
    // is left alone.
    if (Team* team = owner->getTeam();
        team != nullptr && team->isTeamTargetShared() && team->getTeamTarget() == nullptr && victim != nullptr)
        team->setTeamTarget(victim);
    owner->setStatus(objectStatusBit(OBJECT_STATUS_IS_FIRING_WEAPON), true);
    owner->preFireCurrentWeapon(victim);
    return STATE_CONTINUE;
}

// Returns the nearest object around the first victim's starting position that the owner may
// attack, belongs to the dead victim's player and passes the map status filter, or null. The
// caller must already have checked m_report.
Object* AIAttackFireWeaponState::findContinuationVictim(const Object& owner, const Object& dead, float range) const
{
    const Coord3D* centre = m_report->initialVictimPosition();
    if (ThePartitionManager == nullptr || centre == nullptr)
        return nullptr;
    PartitionFilterPossibleToAttack attackable(ATTACK_NEW_TARGET, owner, lastCommandSource(&owner));
    PartitionFilterSamePlayer samePlayer(dead.getControllingPlayer());
    PartitionFilterSameMapStatus sameMap(owner);
    PartitionFilter* filters[] = {&attackable, &samePlayer, &sameMap, nullptr};
    // The filter list ends with a null entry. Results are sorted from near to far, so first() is
    // the closest one, and the iterator is owned here and must be deleted.
    SimpleObjectIterator* found = ThePartitionManager->iterateObjectsNearPosition(*centre, range, FROM_CENTER_2D,
                                                                                  filters, ITER_SORTED_NEAR_TO_FAR);
    if (found == nullptr)
        return nullptr;
    Object* next = found->first();
    delete found;
    return next;
}

StateReturnType AIAttackFireWeaponState::update()
{
    if (m_report == nullptr)
        return STATE_FAILURE;
    Object* owner = getMachineOwner();
    Object* victim = getMachineGoalObject();
    if (m_report->targetsObject() && (victim == nullptr || victim->isEffectivelyDead()))
        return STATE_FAILURE;

    int32_t slot = 0;
    Weapon* weapon = owner->getCurrentWeapon(&slot);
    if (weapon == nullptr)
        return STATE_FAILURE;
    const WeaponStatus status = weapon->getStatus();
    // The weapon is still in the wind-up begun by preFireCurrentWeapon, so the state waits. Any
    // status other than ready after that fails and returns to aiming.
    if (status == PRE_ATTACK)
        return STATE_CONTINUE;
    if (status != READY_TO_FIRE || !m_report->mayFireSlot(slot))
        return STATE_FAILURE;

    owner->updateWeaponStatusRows();
    AIUpdate* ai = aiUpdateOf(owner);
    if (m_report->targetsObject()) {
        owner->fireCurrentWeapon(victim);
        // If the AI's current victim is no longer the one just fired at, the inner goal follows
        // the AI, so the next aim uses the right target.
        if (ai != nullptr && ai->getCurrentVictimID() != INVALID_ID && ai->getCurrentVictimID() != victim->getID())
            getMachine()->setGoalObject(stateMachineLogic().machineFindObject(ai->getCurrentVictimID()));
        owner->setStatus(objectStatusBit(OBJECT_STATUS_IGNORING_STEALTH), false);
        const float range = weapon->getTemplate()->getContinueAttackRange();
        // Tested after the shot, since that shot may have finished the victim. A mine that is
        // masked also counts as finished, though it is not dead.
        const bool finished = victim->testStatus(OBJECT_STATUS_DESTROYED) || victim->isEffectivelyDead() ||
                              (aiHasKindOf(*victim, "MINE") && victim->testStatus(OBJECT_STATUS_MASKED));
        // With a range of 100, a finished victim is replaced by the nearest candidate within 100
        // of the starting position. With a range of 0 no search is made, and AIAttackState ends
        // the attack when it finds its victim dead.
        if (range > 0.0f && finished) {
            if (Object* next = findContinuationVictim(*owner, *victim, range)) {
                getMachine()->setGoalObject(next);
                m_report->onNewVictim(next);
            }
        }
    } else {
        const Coord3D target = *getMachineGoalPosition();
        if (ai != nullptr && ai->getData().areTurretsLinked()) {
            // With linked turrets each filled weapon slot fires at the position, not just the
            // current one; empty slots are skipped.
            for (int32_t each = 0; each < WEAPONSLOT_COUNT; ++each) {
                Weapon* linked = owner->getWeaponSet()->weaponInSlot(each);
                if (linked == nullptr)
                    continue;
                if (linked->fireWeaponAtPosition(owner, target, nullptr))
                    owner->releaseWeaponLock(LOCKED_TEMPORARILY);
                owner->notifyFiringTrackerShotFired(*linked, INVALID_ID);
            }
        } else {
            owner->fireCurrentWeaponAtPosition(target);
        }
        owner->setStatus(objectStatusBit(OBJECT_STATUS_IGNORING_STEALTH), false);
    }
    m_report->onWeaponFired();
    return STATE_SUCCESS;
}

void AIAttackFireWeaponState::onExit(StateExitType)
{
    Object* owner = getMachineOwner();
    owner->setStatus(objectStatusBit(OBJECT_STATUS_IS_FIRING_WEAPON) | objectStatusBit(OBJECT_STATUS_IGNORING_STEALTH),
                     false);
    // The state can be left during the wind-up, for instance when the target moves out of range
    // and a condition starts a chase. Cancelling keeps a half-finished wind-up from carrying over
    // into the next attempt.
    if (Weapon* weapon = owner->getCurrentWeapon(); weapon != nullptr && weapon->getStatus() == PRE_ATTACK)
        weapon->cancelPreAttack();
}
