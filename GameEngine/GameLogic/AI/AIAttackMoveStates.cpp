/*
 * Runs the orders that fight while doing something else; each state hands the shooting to an inner
 * state machine and watches whether that machine is idle. Hunt and area attacks share one update
 * that scans for a victim at intervals and then steps the inner machine, while the squad attack
 * picks its next victim only once the inner machine has gone idle. The two moving attacks call
 * AIMovingAttack::fight first in each step and drive on only when it returns false. Victims travel
 * as the inner machine's goal object, which is set before the attack state is started.
 */
#include "GameEngine/GameLogic/AI/AIAttackMoveStates.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/StateMachine/StateMachineLogic.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/AIStates.h"
#include "GameEngine/GameLogic/AI/Squad.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"
#include "GameEngine/Settings/Xfer.h"

namespace {

// The area attack uses the same radius as the hunt, so what confines it is the polygon filter and
// not this range.
constexpr float SEARCH_RANGE = 9999.9f;

using LogicHelpers::now;

// Projectiles never count as empty here, so lack of ammunition does not end a scan state they are
// in.
bool outOfAmmunition(const Object& object)
{
    return object.isOutOfAmmo() && !aiHasKindOf(object, "PROJECTILE");
}

// A jet whose weapons that reload at its base are all empty: it goes home rather than on.
bool jetOutOfBaseAmmunition(const Object& object)
{
    const AIUpdateInterface* ai = object.getAI();
    if (ai == nullptr || ai->getJetAIUpdateInterface() == nullptr)
        return false;
    // Tells a jet whose base-reloaded weapons are all empty from one that has no such weapon; the
    // latter yields false and carries on with its order.
    bool any = false;
    for (int32_t slot = 0; slot < WEAPONSLOT_COUNT; ++slot) {
        Weapon* weapon = object.getWeaponSet()->weaponInSlot(slot);
        if (weapon == nullptr || weapon->getTemplate() == nullptr ||
            weapon->getTemplate()->getReloadType() != RETURN_TO_BASE_TO_RELOAD)
            continue;
        // One slot in any other status is enough to keep the jet going: with slot 0 empty and slot
        // 1 still usable the answer is false.
        if (weapon->getStatus() != OUT_OF_AMMO)
            return false;
        any = true;
    }
    return any;
}

// A missing machine means no attack, which is the case for the hunt, area and squad states outside
// onEnter and onExit.
bool innerStateAttacks(const StateMachine* inner)
{
    if (inner == nullptr)
        return false;
    const State* state = inner->getCurrentState();
    return state == nullptr || state->isAttack();
}

} // namespace

AIAttackMoveStateMachine::AIAttackMoveStateMachine(Object* owner, const char* name) : StateMachine(owner, name)
{
    // Both the attack and the crate pick-up lead back to idle however they end, and fight() relies
    // on that to notice that an attack is over.
    defineState(AI_IDLE, new AIIdleState(this, false), AI_IDLE, AI_IDLE);
    defineState(AI_PICK_UP_CRATE, new AIPickUpCrateState(this), AI_IDLE, AI_IDLE);
    defineState(AI_ATTACK_OBJECT, new AIAttackState(this, false, true, false), AI_IDLE, AI_IDLE);
}

AIAttackThenIdleStateMachine::AIAttackThenIdleStateMachine(Object* owner, const char* name) : StateMachine(owner, name)
{
    defineState(AI_ATTACK_OBJECT, new AIAttackState(this, false, true, false), AI_IDLE, AI_IDLE);
    defineState(AI_PICK_UP_CRATE, new AIPickUpCrateState(this), AI_IDLE, AI_IDLE);
    defineState(AI_IDLE, new AIIdleState(this, false), AI_IDLE, AI_IDLE);
}

// ---------------------------------------------------------------------------------------------
// Hunt and area attacks

StateReturnType AIScanAndAttackState::onEnter()
{
    m_inner.reset(new AIAttackThenIdleStateMachine(getMachineOwner(), "AIAttackThenIdleStateMachine"));
    // The random offset spreads the searches of units that got the order in the same frame. A
    // state entered at frame 100 scans first somewhere from 100 to 130, then 30 frames after each
    // scan.
    m_nextScanFrame =
        now() + static_cast<uint32_t>(getLogicRandomInt(0, static_cast<int>(SCAN_INTERVAL), __FILE__, __LINE__));
    return m_inner.initDefaultState();
}

void AIScanAndAttackState::onExit(StateExitType)
{
    m_inner.release();
}

bool AIScanAndAttackState::isAttack() const
{
    return innerStateAttacks(m_inner.get());
}

// The goal is replaced even while an attack runs, and a null victim clears it, but the attack
// state is entered only from idle. A scan therefore never restarts a running attack.
void AIScanAndAttackState::attackVictim(Object* victim)
{
    StateMachine* inner = m_inner.get();
    inner->setGoalObject(victim);
    if (victim != nullptr && inner->getCurrentStateID() == AI_IDLE)
        inner->setState(AI_ATTACK_OBJECT);
}

void AIScanAndAttackState::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    bool hasMachine = m_inner.get() != nullptr;
    xfer.xferBool(hasMachine);
    // On load the flag has just been overwritten from the save, so a machine may have to be built
    // before its record can be read into it.
    if (hasMachine) {
        if (xfer.mode() == XFER_MODE_LOAD && m_inner.get() == nullptr)
            m_inner.reset(new AIAttackThenIdleStateMachine(getMachineOwner(), "AIAttackThenIdleStateMachine"));
        xfer.xferSnapshot(m_inner.get());
    }
    xfer.xferUnsignedInt(m_nextScanFrame);
}

StateReturnType AIScanAndAttackState::update()
{
    if (m_inner.get() == nullptr)
        return STATE_FAILURE;
    if (now() >= m_nextScanFrame) {
        // Ammunition is tested on scan frames only, so a unit that runs empty between two scans
        // stays in the state until the next one.
        if (outOfAmmunition(*getMachineOwner()))
            return STATE_FAILURE;
        m_nextScanFrame = now() + SCAN_INTERVAL;
        if (const StateReturnType status = scan(); status != STATE_CONTINUE)
            return status;
    }
    const StateReturnType status = m_inner.updateLocked(*getMachine());
    // A sleep asked for by the inner machine is not passed on, since this state must keep being
    // updated to reach its next scan frame.
    return isStateSleep(status) ? STATE_CONTINUE : status;
}

// A shared team target is taken without a search when the unit has no attack priorities. Otherwise
// the closest enemy is searched for and then weighed against the team's target.
StateReturnType AIHuntState::scan()
{
    Object* owner = getMachineOwner();
    AIUpdate* ai = aiUpdateOf(owner);
    const AttackPriorityInfo* priorities = ai != nullptr ? ai->getAttackPriorityInfo() : nullptr;
    Team* team = owner->getTeam();
    const bool commonTarget = team != nullptr && team->isTeamTargetShared();
    Object* teamTarget = commonTarget ? team->getTeamTarget() : nullptr;
    const Player* player = owner->getControllingPlayer();
    const bool allHunt = player != nullptr && player->isAllUnitsHunting();

    Object* victim = nullptr;
    if (teamTarget != nullptr && priorities == nullptr) {
        victim = teamTarget;
    } else if (TheAI != nullptr) {
        victim = TheAI->findClosestEnemy(*owner, SEARCH_RANGE, ENEMY_SEARCH_ATTACKABLE, priorities, nullptr);
        // When all units hunt, a second search without priorities lets the unit find enemies that
        // the first one passed over.
        if (victim == nullptr && allHunt)
            victim = TheAI->findClosestEnemy(*owner, SEARCH_RANGE, ENEMY_SEARCH_ATTACKABLE, nullptr, nullptr);
        if (commonTarget) {
            // A tie goes to the team's target: if both have priority 5 the team's target wins,
            // while a found enemy of priority 6 against 5 is kept and becomes the new team target.
            if (teamTarget != nullptr && priorities != nullptr &&
                (victim == nullptr ||
                 priorities->priorityOf(victim->getTemplate()) <= priorities->priorityOf(teamTarget->getTemplate())))
                victim = teamTarget;
            // Null is written only when the team had no target already, because an existing one
            // replaces a missing victim just above.
            team->setTeamTarget(victim);
        }
    }
    attackVictim(victim);
    // The hunt ends only after the inner machine has gone idle, so a running attack may finish
    // first. A unit without a controlling player keeps scanning.
    if (player != nullptr && !allHunt && m_inner.get()->getCurrentStateID() == AI_IDLE && victim == nullptr)
        return STATE_SUCCESS;
    return STATE_CONTINUE;
}

void AIHuntState::onExit(StateExitType status)
{
    AIScanAndAttackState::onExit(status);
    // Done after the inner machine is released, so that a temporary lock taken during its attack
    // does not outlast the hunt.
    getMachineOwner()->releaseWeaponLock(LOCKED_TEMPORARILY);
}

StateReturnType AIAttackAreaState::scan()
{
    Object* owner = getMachineOwner();
    AIUpdate* ai = aiUpdateOf(owner);
    // The area of an attack-area order is kept where the guard orders keep theirs.
    const PolygonTrigger* area = ai != nullptr ? ai->getGuardArea() : nullptr;
    // A unit without an AI also leaves here, as its area stays null; the search below can
    // therefore use ai without another test.
    if (area == nullptr)
        return STATE_FAILURE;
    PartitionFilterPolygonTrigger inArea(area);
    Object* victim = TheAI != nullptr ? TheAI->findClosestEnemy(*owner, SEARCH_RANGE, ENEMY_SEARCH_ATTACKABLE,
                                                                ai->getAttackPriorityInfo(), &inArea)
                                      : nullptr;
    // Set before the null test so that the inner machine does not keep an old goal. Unlike the
    // hunt, an empty area ends the state at once, even if the inner machine is not idle.
    m_inner.get()->setGoalObject(victim);
    if (victim == nullptr)
        return STATE_SUCCESS;
    attackVictim(victim);
    return STATE_CONTINUE;
}

// ---------------------------------------------------------------------------------------------
// Squad attacks

bool AIAttackSquadState::isAttack() const
{
    return innerStateAttacks(m_inner.get());
}

Object* AIAttackSquadState::chooseVictim()
{
    Object* owner = getMachineOwner();
    // Only an AIStateMachine carries a goal squad; under any other machine there is no victim.
    auto* unitMachine = dynamic_cast<AIStateMachine*>(getMachine());
    Squad* squad = unitMachine != nullptr ? unitMachine->getGoalSquad() : nullptr;
    if (squad == nullptr)
        return nullptr;
    AIUpdate* ai = aiUpdateOf(owner);
    if (ai != nullptr && (ai->getMoodFlags() & MOOD_COMPUTER) != 0) {
        if (ai->getAttitude() == ATTITUDE_SLEEP)
            return nullptr;
        // A passive computer unit only strikes back: it gets the source of its last damage,
        // whether or not that object belongs to the squad.
        if (ai->getAttitude() == ATTITUDE_PASSIVE) {
            const BodyModuleInterface* body = owner->getBodyModule();
            const DamageInfo* last = body != nullptr ? body->getLastDamageInfo() : nullptr;
            return last != nullptr ? stateMachineLogic().machineFindObject(last->in.sourceID) : nullptr;
        }
    }

    const auto closestMember = [&]() -> Object* {
        if (ThePartitionManager == nullptr)
            return nullptr;
        PartitionFilterAcceptOnSquad onSquad(squad);
        PartitionFilterSameMapStatus sameMap(*owner);
        PartitionFilter* filters[] = {&onSquad, &sameMap, nullptr};
        return ThePartitionManager->closestObjectToObject(*owner, 1000000.0f, FROM_CENTER_2D, filters);
    };
    if (TheScriptEngine != nullptr && TheScriptEngine->isSquadVictimClosestFirst())
        return closestMember();

    const Player* player = owner->getControllingPlayer();
    // A player's direct order always gives mode 2, the first live member. Otherwise the player's
    // difficulty decides: 0 picks a random member, 1 the closest and 2 the first. Without a player
    // the closest is taken, and any other value finds nobody.
    const int32_t mode = ai != nullptr && ai->getLastCommandSource() == CMD_FROM_PLAYER ? 2
                         : player != nullptr                                            ? player->getDifficulty()
                                                                                        : 1;
    if (mode == 0) {
        const std::vector<Object*>& live = squad->collectLiveMembers();
        if (live.empty())
            return nullptr;
        // Both bounds are inclusive, so four live members give an index from 0 to 3. The empty
        // test above keeps the upper bound from becoming -1.
        return live[static_cast<std::size_t>(
            getLogicRandomInt(0, static_cast<int>(live.size()) - 1, __FILE__, __LINE__))];
    }
    if (mode == 1)
        return closestMember();
    if (mode == 2) {
        const std::vector<Object*>& live = squad->collectLiveMembers();
        return live.empty() ? nullptr : live.front();
    }
    return nullptr;
}

StateReturnType AIAttackSquadState::onEnter()
{
    m_inner.reset(new AIAttackThenIdleStateMachine(getMachineOwner(), "AIAttackMachine"));
    // The goal must be in place before the default state starts, because this machine begins with
    // the attack.
    m_inner.get()->setGoalObject(chooseVictim());
    return m_inner.initDefaultState();
}

StateReturnType AIAttackSquadState::update()
{
    if (m_inner.get() == nullptr)
        return STATE_FAILURE;
    const StateReturnType status = m_inner.update();
    // The unit's machine is not locked during this update, so an order given from inside the
    // attack can exit this state and release the inner machine. Hence the second test.
    if (m_inner.get() == nullptr)
        return STATE_FAILURE;
    if (m_inner.get()->getCurrentStateID() != AI_IDLE)
        return isStateSleep(status) ? STATE_CONTINUE : status;
    // Once the inner machine is idle its status no longer matters: whether the last attack
    // succeeded or failed, the next member is tried, and the state succeeds when none is left.
    Object* victim = chooseVictim();
    if (victim == nullptr)
        return STATE_SUCCESS;
    m_inner.get()->setGoalObject(victim);
    m_inner.get()->setState(AI_ATTACK_OBJECT);
    return STATE_CONTINUE;
}

void AIAttackSquadState::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    bool hasMachine = m_inner.get() != nullptr;
    xfer.xferBool(hasMachine);
    if (!hasMachine)
        return;
    if (xfer.mode() == XFER_MODE_LOAD && m_inner.get() == nullptr)
        m_inner.reset(new AIAttackThenIdleStateMachine(getMachineOwner(), "AIAttackMachine"));
    xfer.xferSnapshot(m_inner.get());
}

// ---------------------------------------------------------------------------------------------
// Moving attacks

AIMovingAttack::AIMovingAttack(Object* owner, const char* name)
{
    // This machine lives as long as its owning state, unlike those of the scan and squad states,
    // so the moving attacks set it to idle on exit instead of releasing it.
    m_inner.reset(new AIAttackMoveStateMachine(owner, name));
    m_inner.initDefaultState();
}

void AIMovingAttack::reset()
{
    StateMachine* inner = m_inner.get();
    inner->clear();
    inner->setState(AI_IDLE);
}

bool AIMovingAttack::isAttack() const
{
    return innerStateAttacks(m_inner.get());
}

bool AIMovingAttack::fight(State& outer, CommandSourceType* savedSource, bool& attackEnded)
{
    Object* owner = outer.getMachineOwner();
    AIUpdate* ai = aiUpdateOf(owner);
    StateMachine* inner = m_inner.get();
    attackEnded = false;
    if (ai == nullptr || inner == nullptr)
        return false;
    const auto idle = [inner] { return inner->getCurrentState() == nullptr || inner->getCurrentStateID() == AI_IDLE; };
    if (!idle()) {
        // The outer state is still a move, so its locomotor goal and the MOVING condition are
        // cleared on every step of the attack to hold the unit in place.
        ai->clearLocomotorGoal();
        static const int moving = ModelConditionFlags::bitOf("MOVING");
        owner->clearModelConditionState(moving);
        m_inner.update();
        if (outer.getMachine()->getCurrentState() != &outer)
            return true; // an order given from inside the attack replaced this state
        if (!idle())
            return true;
        // Given back before a new target is looked for, so the move goes on under the source of
        // the original order if none is found.
        if (savedSource != nullptr)
            ai->setLastCommandSource(*savedSource);
        attackEnded = true;
    }
    // After an attack that ended in this very step the timer is ignored, so the unit can turn to
    // its next target without a pause.
    Object* victim = ai->getNextMoodTarget(!attackEnded, false);
    if (victim == nullptr)
        return false;
    if (savedSource != nullptr)
        ai->requestStop();
    inner->setGoalObject(victim);
    inner->setState(AI_ATTACK_OBJECT);
    // Set after the attack has started. The original source is not lost, since the caller saved it
    // on entry and not at each fight.
    if (savedSource != nullptr)
        ai->setLastCommandSource(CMD_FROM_AI);
    return true;
}

AIAttackMoveToState::AIAttackMoveToState(StateMachine* machine)
    : AIMoveToState(machine, "AIAttackMoveToState"), m_attack(machine->getOwner(), "AIAttackMoveMachine")
{
    setMayConvert(false);
}

StateReturnType AIAttackMoveToState::onEnter()
{
    m_attack.reset();
    const AIUpdate* ai = ownerAI();
    // Must be read on entry, before any fight changes the unit's command source to CMD_FROM_AI.
    m_savedSource = ai != nullptr ? ai->getLastCommandSource() : CMD_FROM_AI;
    m_resumeBudget = RESUME_BUDGET;
    m_resumeFrame = 0;
    return AIMoveToState::onEnter();
}

StateReturnType AIAttackMoveToState::update()
{
    Object* owner = getMachineOwner();
    if (owner == nullptr || ownerAI() == nullptr)
        return STATE_FAILURE;
    // Tested before the fight, so a jet with empty base-reloaded weapons ends the order even in
    // the middle of an attack.
    if (jetOutOfBaseAmmunition(*owner))
        return STATE_SUCCESS;
    bool attackEnded = false;
    if (m_attack.fight(*this, &m_savedSource, attackEnded))
        return STATE_CONTINUE;

    const uint32_t frame = now();
    // The unit waits here between a stop and its resumption, but it can still fight because
    // fight() ran first. An attack that ends during the wait does not shorten it.
    if (m_resumeFrame > frame)
        return STATE_CONTINUE;
    // With a stop at frame 1000 the move is planned again at exactly 1090. If a fight covers that
    // frame the equality is missed, but attackEnded then brings the unit here.
    if (frame == m_resumeFrame || attackEnded) {
        // A new path from where the unit stands, asked for at once.
        AIMoveToState::onEnter();
        m_pathGoalPosition = Coord3D{-100.0f, -100.0f, -100.0f};
        // The unsigned value wraps to 4294967286, so a 32-bit difference from frame 1090 gives
        // 1100 and the last path counts as old.
        m_pathFrame = static_cast<uint32_t>(-10);
    }
    const StateReturnType status = AIMoveToState::update();
    if (status != STATE_SUCCESS && status != STATE_FAILURE)
        return status;
    const float dx = owner->getPosition()->x - m_pathGoalPosition.x;
    const float dy = owner->getPosition()->y - m_pathGoalPosition.y;
    // Applies to successful and failed moves alike. Squares are compared to spare the root: dx 48
    // and dy 64 give 6400, exactly the limit, so the move resumes. With the budget used up, the
    // move's own result is returned.
    if (m_resumeBudget > 0 && dx * dx + dy * dy >= RESUME_DISTANCE * RESUME_DISTANCE) {
        --m_resumeBudget;
        m_resumeFrame = frame + RESUME_DELAY;
        return STATE_CONTINUE;
    }
    return status;
}

void AIAttackMoveToState::onExit(StateExitType status)
{
    // Takes the inner machine out of a running attack before the move itself is closed.
    if (StateMachine* inner = m_attack.get())
        inner->setState(AI_IDLE);
    AIMoveToState::onExit(status);
}

void AIAttackMoveToState::xfer(Xfer& xfer)
{
    XferVersion version = 2;
    xfer.xferVersion(version, 2);
    AIMoveToState::xfer(xfer);
    // Version 1 records hold neither field, so loading one leaves both members as they are and
    // goes straight on to the inner machine.
    if (version >= 2) {
        xfer.xferUnsignedInt(m_resumeFrame);
        xfer.xferInt(m_resumeBudget);
    }
    m_attack.xfer(xfer);
}

AIAttackFollowWaypointPathState::AIAttackFollowWaypointPathState(StateMachine* machine, bool asTeam)
    : AIFollowWaypointPathState(machine, asTeam, "AIAttackFollowWaypointPathState"),
      m_attack(machine->getOwner(), "AIAttackFollowMachine")
{
    m_mayTurnIntoAttack = false;
}

StateReturnType AIAttackFollowWaypointPathState::onEnter()
{
    m_attack.reset();
    return AIFollowWaypointPathState::onEnter();
}

StateReturnType AIAttackFollowWaypointPathState::update()
{
    bool attackEnded = false;
    // Without a saved source the unit is not told to stop for an attack, and its command source
    // stays unchanged throughout.
    if (m_attack.fight(*this, nullptr, attackEnded))
        return STATE_CONTINUE;
    // The fight cleared the locomotor goal, so the way to the current waypoint is worked out and
    // requested again before the following continues.
    if (attackEnded && m_currentWaypoint != nullptr) {
        computeGoal(*m_currentWaypoint);
        requestNewPath();
    }
    return AIFollowWaypointPathState::update();
}

void AIAttackFollowWaypointPathState::onExit(StateExitType status)
{
    if (StateMachine* inner = m_attack.get())
        inner->setState(AI_IDLE);
    AIFollowWaypointPathState::onExit(status);
}

void AIAttackFollowWaypointPathState::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    AIFollowWaypointPathState::xfer(xfer);
    m_attack.xfer(xfer);
}
