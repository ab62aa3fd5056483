#include "GameEngine/GameLogic/AI/AIGuardStates.h"

#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/StateMachine/StateMachineLogic.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/ModuleInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/PartitionFilters.h"
#include "GameEngine/GameLogic/Object/PartitionManager.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/RTS/TunnelTracker.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <array>
#include <memory>

namespace {

uint32_t now() { return stateMachineLogic().machineFrame(); }

Object* findObject(ObjectID id) { return id != INVALID_ID ? stateMachineLogic().machineFindObject(id) : nullptr; }

const TAiData* aiData() { return TheAI != nullptr ? &TheAI->getAiData() : nullptr; }

uint32_t scanRate()
{
    const TAiData* data = aiData();
    return data != nullptr ? data->guardEnemyScanRate : 0;
}

float horizontalDistanceSquared(const Coord3D& a, const Coord3D& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The team's shared target, when the team's prototype shares one and it lives.
Object* teamSharedTarget(const Object& unit)
{
    const Team* team = unit.getTeam();
    if (team == nullptr || !team->isTeamTargetShared())
        return nullptr;
    return team->getTeamTarget();
}

// The null-ended filter list of a scan.
class FilterList {
public:
    void add(PartitionFilter* filter) { m_filters[m_count++] = filter; }
    PartitionFilter* const* get() const { return m_filters.data(); }

private:
    std::array<PartitionFilter*, 8> m_filters{};
    std::size_t m_count = 0;
};

// The filters every guard scan starts with, by the unit's kind of guard: plain units look for
// attackable enemies; enter guards for neutral objects to enter; hijack guards for enemy vehicles
// to take. `withoutBuildings` adds the buildings filter to the plain list.
class GuardScanFilters {
public:
    GuardScanFilters(const Object& unit, bool withoutBuildings)
        : m_enemies(unit, PartitionFilterRelationship::ALLOW_ENEMIES),
          m_neutral(unit, PartitionFilterRelationship::ALLOW_NEUTRAL), m_attackable(ATTACK_NEW_TARGET, unit, CMD_FROM_AI),
          m_enterable(unit, CMD_FROM_AI), m_hijackable(unit, CMD_FROM_AI), m_buildings(unit), m_sameMap(unit)
    {
        const ThingTemplate* thing = unit.getTemplate();
        const bool enterGuard = thing != nullptr && thing->isEnterGuard();
        const bool hijackGuard = thing != nullptr && thing->isHijackGuard();
        if (!enterGuard) {
            list.add(&m_enemies);
            list.add(&m_attackable);
            if (withoutBuildings)
                list.add(&m_buildings);
        } else if (!hijackGuard) {
            list.add(&m_enterable);
            list.add(&m_neutral);
        } else {
            list.add(&m_enterable);
            list.add(&m_enemies);
            list.add(&m_hijackable);
        }
        list.add(&m_sameMap);
    }

    FilterList list;

private:
    PartitionFilterRelationship m_enemies;
    PartitionFilterRelationship m_neutral;
    PartitionFilterPossibleToAttack m_attackable;
    PartitionFilterPossibleToEnter m_enterable;
    PartitionFilterPossibleToHijack m_hijackable;
    PartitionFilterRejectBuildings m_buildings;
    PartitionFilterSameMapStatus m_sameMap;
};

// The accepted object nearest to the centre (2D centre distance) within the radius.
Object* closestAccepted(const Coord3D& centre, float radius, const FilterList& filters)
{
    if (ThePartitionManager == nullptr)
        return nullptr;
    std::unique_ptr<SimpleObjectIterator> found(ThePartitionManager->iterateObjectsNearPosition(
        centre, radius, FROM_CENTER_2D, filters.get(), ITER_SORTED_NEAR_TO_FAR));
    return found != nullptr ? found->first() : nullptr;
}

bool attackedByEnemy(State* state, bool mustBeAbleToAttackNow)
{
    Object* owner = state->getMachineOwner();
    if (owner == nullptr)
        return false;
    BodyModuleInterface* body = owner->getBodyModule();
    if (body == nullptr)
        return false;
    const ObjectID attackerId = body->getLastAttackerId();
    if (attackerId == INVALID_ID)
        return false;
    body->clearLastAttacker();
    const Object* attacker = findObject(attackerId);
    if (attacker == nullptr || owner->getRelationshipTo(attacker) != ENEMIES || attacker->isEffectivelyDead())
        return false;
    if (mustBeAbleToAttackNow && !owner->isAbleToAttack())
        return false;
    return isAttackAllowed(owner->getAbleToAttackSpecificObject(ATTACK_NEW_TARGET, attacker, CMD_FROM_AI));
}

// The scan sleep of an idle state: the frames until `nextScan`, at least one.
StateReturnType sleepUntil(uint32_t nextScan)
{
    const uint32_t frame = now();
    return stateSleep(nextScan > frame ? static_cast<int32_t>(nextScan - frame) : 1);
}

uint32_t randomScanDelay(uint32_t rate)
{
    return static_cast<uint32_t>(getLogicRandomInt(0, static_cast<int>(rate), __FILE__, __LINE__));
}

// The guard mode of the unit's AI module; SaveCode 6 outside the known modes.
int32_t loadedGuardMode(const Object* owner)
{
    const AIUpdate* ai = aiUpdateOf(owner);
    const int32_t mode = ai != nullptr ? ai->getGuardMode() : GUARD_MODE_NORMAL;
    if (mode < GUARD_MODE_NORMAL || mode > GUARD_MODE_FLYING_UNITS_ONLY)
        throw SAVE_CODE_INVALID_DATA;
    return mode;
}

// The jet test of the guard states: a jet with every weapon out of ammunition cannot guard (units
// that guard by entering are not asked, nor are projectiles).
bool isUnarmedJet(const Object& unit)
{
    static const KindOfType projectile = KindOfMaskType::bitOf("PROJECTILE");
    const AIUpdateInterface* ai = unit.getAI();
    if (ai == nullptr || ai->getJetAIUpdateInterface() == nullptr)
        return false;
    const ThingTemplate* thing = unit.getTemplate();
    return unit.isOutOfAmmo() && !unit.hasKindOf(projectile) && !(thing != nullptr && thing->isEnterGuard());
}

} // namespace

float guardInnerRange(const Object& unit)
{
    return TheAI != nullptr ? TheAI->adjustedVisionRange(unit, VISION_GUARD | VISION_ATTITUDE | VISION_GUARD_INNER)
                            : 0.0f;
}

float guardOuterRange(const Object& unit)
{
    return TheAI != nullptr ? TheAI->adjustedVisionRange(unit, VISION_GUARD | VISION_ATTITUDE) : 0.0f;
}

bool attackedByAttackableEnemy(State* state, void*) { return attackedByEnemy(state, true); }

bool tunnelGuardAttackedByEnemy(State* state, void*) { return attackedByEnemy(state, false); }

// ---------------------------------------------------------------------------------------------
// Exit conditions

bool ExitConditions::attackShouldEnd(const StateMachine& attackMachine) const
{
    const Object* target = attackMachine.resolveGoalObject();
    if (target == nullptr)
        return (flags & EXIT_IF_NO_TARGET) != 0;
    if ((flags & EXIT_IF_CHASE_TIME_UP) != 0 && now() >= chaseEndFrame)
        return true;
    if ((flags & EXIT_IF_OUTSIDE_RADIUS) != 0)
        return horizontalDistanceSquared(*target->getPosition(), centre) > radiusSquared;
    return false;
}

bool GuardRetaliateExitConditions::attackShouldEnd(const StateMachine& attackMachine) const
{
    const Object* target = attackMachine.resolveGoalObject();
    if (target == nullptr)
        return (flags & EXIT_IF_NO_TARGET) != 0;
    if ((flags & EXIT_IF_CHASE_TIME_UP) != 0 && now() >= chaseEndFrame)
        return true;
    if ((flags & EXIT_IF_OUTSIDE_RADIUS) == 0)
        return false;
    if (horizontalDistanceSquared(*target->getPosition(), centre) > radiusSquared)
        return true;
    const Object* unit = attackMachine.getOwner();
    if (unit == nullptr)
        return false;
    const float inner = guardInnerRange(*unit);
    return horizontalDistanceSquared(*unit->getPosition(), centre) > inner * inner;
}

bool TunnelNetworkExitConditions::attackShouldEnd(const StateMachine&) const { return now() >= chaseEndFrame; }

// ---------------------------------------------------------------------------------------------
// AIGuardMachine

AIGuardMachine::AIGuardMachine(Object* owner) : StateMachine(owner, "AIGuardMachine")
{
    static const StateConditionInfo strikeBack[] = {
        {&attackedByAttackableEnemy, GUARD_ATTACK_AGGRESSOR, nullptr},
        {nullptr, INVALID_STATE_ID, nullptr},
    };
    // The definition order of the guard states is inner, idle, outer, return, crate, aggressor
    // (inner is the default state); the others join with the move-to and attack states.
    defineState(GUARD_IDLE, new AIGuardIdleState(this), GUARD_INNER, GUARD_RETURN, strikeBack);
}

Object* AIGuardMachine::guardedObject() const { return findObject(m_guardedObjectId); }

Coord3D AIGuardMachine::guardPoint() const
{
    if (const Object* guarded = guardedObject())
        return *guarded->getPosition();
    return m_guardPosition;
}

bool AIGuardMachine::findGuardTarget()
{
    Object* unit = getOwner();
    if (unit == nullptr || !unit->isAbleToAttack())
        return false;
    if (const Object* shared = teamSharedTarget(*unit)) {
        m_targetId = shared->getID();
        return true;
    }

    GuardScanFilters filters(*unit, false);
    Coord3D centre = guardPoint();
    float radius = guardInnerRange(*unit);
    PartitionFilterPolygonTrigger inArea(m_guardArea);
    if (m_guardArea != nullptr) {
        // Nothing has entered or left any trigger area lately: nothing new can be inside.
        const uint32_t lastChange = TheGameLogic != nullptr ? TheGameLogic->getFrameObjectsChanged() : 0;
        if (now() > lastChange + scanRate())
            return false;
        filters.list.add(&inArea);
        radius = m_guardArea->getRadius();
        centre = m_guardArea->getCenterPoint();
    }
    PartitionFilterIsFlying flying;
    if (m_guardMode == GUARD_MODE_FLYING_UNITS_ONLY)
        filters.list.add(&flying);

    const Object* target = closestAccepted(centre, radius, filters.list);
    if (target == nullptr)
        return false;
    m_targetId = target->getID();
    return true;
}

void AIGuardMachine::xfer(Xfer& xfer)
{
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    if (version >= 2)
        StateMachine::xfer(xfer);
    xfer.xferObjectID(m_guardedObjectId);
    xfer.xferObjectID(m_targetId);
    xfer.xferCoord3D(m_guardPosition);
    AsciiString areaName = m_guardArea != nullptr ? m_guardArea->getTriggerName() : AsciiString();
    xfer.xferAsciiString(areaName);
    if (loading) {
        m_guardArea = !areaName.isEmpty() && TheTerrainLogic != nullptr ? TheTerrainLogic->getTriggerAreaByName(areaName)
                                                                        : nullptr;
        m_guardMode = loadedGuardMode(getOwner());
    }
}

// ---------------------------------------------------------------------------------------------
// AIGuardIdleState

StateReturnType AIGuardIdleState::onEnter()
{
    m_nextScanFrame = now() + randomScanDelay(scanRate());
    return STATE_CONTINUE;
}

StateReturnType AIGuardIdleState::update()
{
    if (now() < m_nextScanFrame)
        return sleepUntil(m_nextScanFrame);
    m_nextScanFrame = now() + scanRate();
    auto* machine = static_cast<AIGuardMachine*>(getMachine());
    if (machine->findGuardTarget())
        return STATE_SUCCESS;
    if (const Object* guarded = machine->guardedObject()) {
        const Coord3D& position = *guarded->getPosition();
        const float dx = position.x - m_lastSeenPosition.x;
        const float dy = position.y - m_lastSeenPosition.y;
        if (dx * dx > MOVED_SQUARED || dy * dy > MOVED_SQUARED) {
            m_lastSeenPosition = position;
            return STATE_FAILURE;
        }
    }
    return sleepUntil(m_nextScanFrame);
}

void AIGuardIdleState::xfer(Xfer& xfer)
{
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);
    xfer.xferUnsignedInt(m_nextScanFrame);
    // Version 2: the last seen position, without which a loaded object guard would return at once.
    if (version >= 2)
        xfer.xferCoord3D(m_lastSeenPosition);
    else if (xfer.mode() == XFER_MODE_LOAD)
        m_lastSeenPosition = Coord3D{};
}

// ---------------------------------------------------------------------------------------------
// AIGuardRetaliateMachine

AIGuardRetaliateMachine::AIGuardRetaliateMachine(Object* owner) : StateMachine(owner, "AIGuardRetaliateMachine")
{
    static const StateConditionInfo strikeBack[] = {
        {&attackedByAttackableEnemy, GUARD_ATTACK_AGGRESSOR, nullptr},
        {nullptr, INVALID_STATE_ID, nullptr},
    };
    // The definition order is aggressor (the default state), return, idle, inner, outer, crate;
    // the others join with the move-to and attack states.
    defineState(GUARD_IDLE, new AIGuardRetaliateIdleState(this), GUARD_INNER, EXIT_MACHINE_WITH_SUCCESS, strikeBack);
}

bool AIGuardRetaliateMachine::findRetaliateTarget()
{
    Object* unit = getOwner();
    if (unit == nullptr || !unit->isAbleToAttack())
        return false;
    if (const Object* shared = teamSharedTarget(*unit)) {
        m_targetId = shared->getID();
        return true;
    }
    GuardScanFilters filters(*unit, true);
    const Object* target = closestAccepted(m_guardPosition, guardInnerRange(*unit), filters.list);
    if (target == nullptr)
        return false;
    m_targetId = target->getID();
    return true;
}

void AIGuardRetaliateMachine::xfer(Xfer& xfer)
{
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);
    if (version >= 2)
        StateMachine::xfer(xfer);
    xfer.xferObjectID(m_targetId);
    xfer.xferCoord3D(m_guardPosition);
}

StateReturnType AIGuardRetaliateIdleState::onEnter()
{
    m_nextScanFrame = now() + randomScanDelay(scanRate());
    return STATE_CONTINUE;
}

StateReturnType AIGuardRetaliateIdleState::update()
{
    if (now() < m_nextScanFrame)
        return sleepUntil(m_nextScanFrame);
    m_nextScanFrame = now() + scanRate();
    return static_cast<AIGuardRetaliateMachine*>(getMachine())->findRetaliateTarget() ? STATE_SUCCESS : STATE_FAILURE;
}

void AIGuardRetaliateIdleState::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    xfer.xferUnsignedInt(m_nextScanFrame);
}

// ---------------------------------------------------------------------------------------------
// AITNGuardMachine

Object* closestTunnel(const Player* player, const Coord3D& position)
{
    const TunnelTracker* tracker = player != nullptr ? player->getTunnelTracker() : nullptr;
    if (tracker == nullptr)
        return nullptr;
    Object* closest = nullptr;
    float closestDistance = 0.0f;
    for (ObjectID id : tracker->getTunnelIds()) {
        Object* tunnel = findObject(id);
        if (tunnel == nullptr)
            continue;
        const float distance = horizontalDistanceSquared(*tunnel->getPosition(), position);
        if (closest == nullptr || distance < closestDistance) {
            closest = tunnel;
            closestDistance = distance;
        }
    }
    return closest;
}

AITNGuardMachine::AITNGuardMachine(Object* owner) : StateMachine(owner, "AITNGuardMachine")
{
    // The definition order is return (the default state), idle, inner, outer, crate, aggressor;
    // the others join with the enter and attack states.
    defineState(GUARD_IDLE, new AITNGuardIdleState(this), GUARD_INNER, GUARD_RETURN);
}

bool AITNGuardMachine::findTunnelTarget()
{
    Object* unit = getOwner();
    if (unit == nullptr)
        return false;
    if (const Object* shared = teamSharedTarget(*unit)) {
        m_targetId = shared->getID();
        return true;
    }
    const Player* player = unit->getControllingPlayer();
    TunnelTracker* tracker = player != nullptr ? player->getTunnelTracker() : nullptr;
    if (tracker == nullptr)
        return false;
    if (const Object* shared = tracker->getSharedTarget()) {
        m_targetId = shared->getID();
        return true;
    }
    for (ObjectID id : tracker->getTunnelIds()) {
        const Object* tunnel = findObject(id);
        if (tunnel == nullptr)
            continue;
        // The tunnel's own weapons already aim at someone.
        if (const AIUpdate* tunnelAI = aiUpdateOf(tunnel)) {
            const StateMachine* machine = tunnelAI->getStateMachine();
            const Object* aimed = machine != nullptr ? machine->resolveGoalObject() : nullptr;
            if (aimed != nullptr && unit->getRelationshipTo(aimed) == ENEMIES) {
                m_targetId = aimed->getID();
                return true;
            }
        }
        // Someone shot at the tunnel lately.
        const BodyModuleInterface* body = tunnel->getBodyModule();
        const DamageInfo* damage = body != nullptr ? body->getLastDamageInfo() : nullptr;
        if (damage == nullptr || damage->out.noEffect || body->getLastDamageFrame() + scanRate() <= now())
            continue;
        Object* source = findObject(damage->in.sourceID);
        if (source == nullptr || unit->getRelationshipTo(source) != ENEMIES)
            continue;
        if (!isAttackAllowed(unit->getAbleToAttackSpecificObject(ATTACK_GUARD_RETALIATION, source, CMD_FROM_AI)))
            continue;
        m_targetId = source->getID();
        if (Team* team = unit->getTeam())
            team->setTeamTarget(source);
        tracker->updateSharedTarget(source);
        return true;
    }
    return false;
}

void AITNGuardMachine::xfer(Xfer& xfer)
{
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);
    if (version >= 2)
        StateMachine::xfer(xfer);
    xfer.xferObjectID(m_targetId);
    xfer.xferCoord3D(m_guardPosition);
    if (xfer.mode() == XFER_MODE_LOAD)
        m_guardMode = loadedGuardMode(getOwner());
}

StateReturnType AITNGuardIdleState::onEnter()
{
    m_nextScanFrame = now() + randomScanDelay(scanRate());
    if (AIUpdate* ai = aiUpdateOf(getMachineOwner()))
        ai->forceGoalObject(nullptr);
    return STATE_CONTINUE;
}

StateReturnType AITNGuardIdleState::update()
{
    if (now() < m_nextScanFrame)
        return sleepUntil(m_nextScanFrame);
    m_nextScanFrame = now() + scanRate();
    Object* unit = getMachineOwner();
    if (unit == nullptr)
        return STATE_FAILURE;
    if (AIUpdate* ai = aiUpdateOf(unit))
        ai->forceGoalObject(nullptr);

    auto* machine = static_cast<AITNGuardMachine*>(getMachine());
    const bool inside = unit->getContainedBy() != nullptr;
    if (!machine->findTunnelTarget()) {
        // A guard left outside goes back into the network while there is one.
        if (!inside && closestTunnel(unit->getControllingPlayer(), *unit->getPosition()) != nullptr)
            return STATE_FAILURE;
        return sleepUntil(m_nextScanFrame);
    }
    const Object* target = findObject(machine->getTargetID());
    if (target == nullptr)
        return STATE_CONTINUE;
    if (!inside)
        return STATE_SUCCESS;

    Object* tunnel = closestTunnel(unit->getControllingPlayer(), *target->getPosition());
    ContainModuleInterface* contain = tunnel != nullptr ? tunnel->getContain() : nullptr;
    ExitInterface* exit = contain != nullptr ? contain->getContainExitInterface() : nullptr;
    if (exit == nullptr)
        return STATE_FAILURE;
    if (!exit->exitIsBlocked())
        exit->releaseThroughExit(unit);
    return STATE_CONTINUE;
}

void AITNGuardIdleState::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    xfer.xferUnsignedInt(m_nextScanFrame);
}

// ---------------------------------------------------------------------------------------------
// The unit's guard states

template <typename Machine> void AIGuardOwnerState<Machine>::onExit(StateExitType)
{
    m_machine.release();
    if (AIUpdate* ai = aiUpdateOf(getMachineOwner()))
        ai->advanceGuardTargetKind();
}

template <typename Machine> bool AIGuardOwnerState<Machine>::isAttack() const
{
    const Machine* machine = m_machine.get();
    if (machine == nullptr)
        return false;
    const State* current = machine->getCurrentState();
    return current == nullptr || current->isAttack();
}

template <typename Machine> void AIGuardOwnerState<Machine>::xfer(Xfer& xfer)
{
    xferStateVersionOnly(xfer);
    m_machine.xfer(xfer, getMachineOwner());
}

template class AIGuardOwnerState<AIGuardMachine>;
template class AIGuardOwnerState<AIGuardRetaliateMachine>;
template class AIGuardOwnerState<AITNGuardMachine>;

StateReturnType AIGuardState::onEnter()
{
    Object* unit = getMachineOwner();
    m_machine.reset(new AIGuardMachine(unit));
    AIGuardMachine* machine = m_machine.get();
    if (const AIUpdate* ai = aiUpdateOf(unit)) {
        switch (ai->getGuardTargetKind()) {
        case GUARD_TARGET_POSITION: machine->setGuardPosition(ai->getGuardPosition()); break;
        case GUARD_TARGET_OBJECT:
            machine->setGuardedObjectID(findObject(ai->getGuardObject()) != nullptr ? ai->getGuardObject() : INVALID_ID);
            break;
        case GUARD_TARGET_AREA: machine->setGuardArea(ai->getGuardArea()); break;
        default: break;
        }
        machine->setGuardMode(ai->getGuardMode());
    }
    if (machine->initDefaultState() == STATE_FAILURE)
        return STATE_FAILURE;
    if (Player* player = unit != nullptr ? unit->getControllingPlayer() : nullptr)
        player->noteGuardOrder();
    return machine->setState(GUARD_RETURN);
}

StateReturnType AIGuardState::update()
{
    const Object* unit = getMachineOwner();
    if (unit == nullptr || isUnarmedJet(*unit))
        return STATE_FAILURE;
    return m_machine.updateLocked(*getMachine());
}

bool AIGuardState::isGuardIdle() const
{
    const AIGuardMachine* machine = m_machine.get();
    const State* current = machine != nullptr ? machine->getCurrentState() : nullptr;
    return current != nullptr && current->isGuardIdle();
}

StateReturnType AIGuardRetaliateState::onEnter()
{
    m_machine.reset(new AIGuardRetaliateMachine(getMachineOwner()));
    AIGuardRetaliateMachine* machine = m_machine.get();
    machine->setGuardPosition(*getMachineGoalPosition());
    if (const Object* aggressor = getMachineGoalObject())
        machine->setTargetID(aggressor->getID());
    return machine->initDefaultState();
}

StateReturnType AIGuardRetaliateState::update()
{
    const Object* unit = getMachineOwner();
    if (unit == nullptr || isUnarmedJet(*unit))
        return STATE_FAILURE;
    return m_machine.update();
}

StateReturnType AITunnelNetworkGuardState::onEnter()
{
    Object* unit = getMachineOwner();
    m_machine.reset(new AITNGuardMachine(unit));
    AITNGuardMachine* machine = m_machine.get();
    if (const AIUpdate* ai = aiUpdateOf(unit)) {
        machine->setGuardPosition(ai->getGuardPosition());
        machine->setGuardMode(ai->getGuardMode());
    }
    if (machine->initDefaultState() == STATE_FAILURE)
        return STATE_FAILURE;
    return machine->setState(GUARD_RETURN);
}

StateReturnType AITunnelNetworkGuardState::update()
{
    static const KindOfType projectile = KindOfMaskType::bitOf("PROJECTILE");
    const Object* unit = getMachineOwner();
    if (unit == nullptr || (unit->isOutOfAmmo() && !unit->hasKindOf(projectile)))
        return STATE_FAILURE;
    return m_machine.updateLocked(*getMachine());
}

