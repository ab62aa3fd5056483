#include "GameEngine/GameLogic/AI/AIAttackMoveStates.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/StateMachine/StateMachineLogic.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/AIStates.h"
#include "GameEngine/GameLogic/AI/Squad.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/PartitionFilters.h"
#include "GameEngine/GameLogic/Object/PartitionManager.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/Settings/Xfer.h"

namespace {

constexpr float SEARCH_RANGE = 9999.9f;

uint32_t now() { return stateMachineLogic().machineFrame(); }

bool outOfAmmunition(const Object& object) { return object.isOutOfAmmo() && !aiHasKindOf(object, "PROJECTILE"); }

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
    // The crate pick-up state (38) joins both inner machines with the movement states.
    defineState(AI_IDLE, new AIIdleState(this, false), AI_IDLE, AI_IDLE);
    defineState(AI_ATTACK_OBJECT, new AIAttackState(this, false, true, false), AI_IDLE, AI_IDLE);
}

AIAttackThenIdleStateMachine::AIAttackThenIdleStateMachine(Object* owner, const char* name) : StateMachine(owner, name)
{
    defineState(AI_ATTACK_OBJECT, new AIAttackState(this, false, true, false), AI_IDLE, AI_IDLE);
    defineState(AI_IDLE, new AIIdleState(this, false), AI_IDLE, AI_IDLE);
}

// ---------------------------------------------------------------------------------------------
// Hunt and area attacks

StateReturnType AIScanAndAttackState::onEnter()
{
    m_inner.reset(new AIAttackThenIdleStateMachine(getMachineOwner(), "AIAttackThenIdleStateMachine"));
    m_nextScanFrame = now() + static_cast<uint32_t>(getLogicRandomInt(0, static_cast<int>(SCAN_INTERVAL), __FILE__, __LINE__));
    return m_inner.initDefaultState();
}

void AIScanAndAttackState::onExit(StateExitType)
{
    m_inner.release();
}

bool AIScanAndAttackState::isAttack() const { return innerStateAttacks(m_inner.get()); }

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
        if (outOfAmmunition(*getMachineOwner()))
            return STATE_FAILURE;
        m_nextScanFrame = now() + SCAN_INTERVAL;
        if (const StateReturnType status = scan(); status != STATE_CONTINUE)
            return status;
    }
    const StateReturnType status = m_inner.updateLocked(*getMachine());
    return isStateSleep(status) ? STATE_CONTINUE : status;
}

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
        if (victim == nullptr && allHunt)
            victim = TheAI->findClosestEnemy(*owner, SEARCH_RANGE, ENEMY_SEARCH_ATTACKABLE, nullptr, nullptr);
        if (commonTarget) {
            if (teamTarget != nullptr && priorities != nullptr &&
                (victim == nullptr ||
                 priorities->priorityOf(victim->getTemplate()) <= priorities->priorityOf(teamTarget->getTemplate())))
                victim = teamTarget;
            team->setTeamTarget(victim);
        }
    }
    attackVictim(victim);
    if (player != nullptr && !allHunt && m_inner.get()->getCurrentStateID() == AI_IDLE && victim == nullptr)
        return STATE_SUCCESS;
    return STATE_CONTINUE;
}

void AIHuntState::onExit(StateExitType status)
{
    AIScanAndAttackState::onExit(status);
    getMachineOwner()->releaseWeaponLock(LOCKED_TEMPORARILY);
}

StateReturnType AIAttackAreaState::scan()
{
    Object* owner = getMachineOwner();
    AIUpdate* ai = aiUpdateOf(owner);
    // The area of an attack-area order is kept where the guard orders keep theirs.
    const PolygonTrigger* area = ai != nullptr ? ai->getGuardArea() : nullptr;
    if (area == nullptr)
        return STATE_FAILURE;
    PartitionFilterPolygonTrigger inArea(area);
    Object* victim = TheAI != nullptr ? TheAI->findClosestEnemy(*owner, SEARCH_RANGE, ENEMY_SEARCH_ATTACKABLE,
                                                                 ai->getAttackPriorityInfo(), &inArea)
                                      : nullptr;
    m_inner.get()->setGoalObject(victim);
    if (victim == nullptr)
        return STATE_SUCCESS;
    attackVictim(victim);
    return STATE_CONTINUE;
}

// ---------------------------------------------------------------------------------------------
// Squad attacks

bool AIAttackSquadState::isAttack() const { return innerStateAttacks(m_inner.get()); }

Object* AIAttackSquadState::chooseVictim()
{
    Object* owner = getMachineOwner();
    auto* unitMachine = dynamic_cast<AIStateMachine*>(getMachine());
    Squad* squad = unitMachine != nullptr ? unitMachine->getGoalSquad() : nullptr;
    if (squad == nullptr)
        return nullptr;
    AIUpdate* ai = aiUpdateOf(owner);
    if (ai != nullptr && (ai->getMoodFlags() & MOOD_COMPUTER) != 0) {
        if (ai->getAttitude() == ATTITUDE_SLEEP)
            return nullptr;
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
    const int32_t mode = ai != nullptr && ai->getLastCommandSource() == CMD_FROM_PLAYER ? 2
                         : player != nullptr                                            ? player->getDifficulty()
                                                                                        : 1;
    if (mode == 0) {
        const std::vector<Object*>& live = squad->collectLiveMembers();
        if (live.empty())
            return nullptr;
        return live[static_cast<std::size_t>(getLogicRandomInt(0, static_cast<int>(live.size()) - 1, __FILE__, __LINE__))];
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
    m_inner.get()->setGoalObject(chooseVictim());
    return m_inner.initDefaultState();
}

StateReturnType AIAttackSquadState::update()
{
    if (m_inner.get() == nullptr)
        return STATE_FAILURE;
    const StateReturnType status = m_inner.update();
    if (m_inner.get() == nullptr)
        return STATE_FAILURE;
    if (m_inner.get()->getCurrentStateID() != AI_IDLE)
        return isStateSleep(status) ? STATE_CONTINUE : status;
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
