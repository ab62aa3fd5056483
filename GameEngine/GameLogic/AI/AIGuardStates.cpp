/*
 * Runs three guard state machines, for a post, for retaliation and for a tunnel network, together
 * with the unit states that own them. A scan stores a target's id in the machine; the fighting
 * states look the id up again, fill in their exit conditions and then start a nested attack or
 * enter state that reads them. What a state returns selects its successor in the constructor
 * tables, typically from inner fight to outer fight, crate, return and idle. Targets also spread
 * through the team and the tunnel tracker. Owner states must set post and mode before starting
 * their machine.
 */
#include "GameEngine/GameLogic/AI/AIGuardStates.h"

#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/StateMachine/StateMachineLogic.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/RTS/TunnelTracker.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

using LogicHelpers::now;

// An invalid id gives null without a lookup, so callers can pass stored ids without testing them
// first.
Object* findMachineObject(ObjectID id)
{
    return id != INVALID_ID ? stateMachineLogic().machineFindObject(id) : nullptr;
}

const TAiData* aiData()
{
    return TheAI != nullptr ? &TheAI->getAiData() : nullptr;
}

// Frames between two scans of an idle guard. Without AI data it is zero, which makes a scan due on
// each update.
uint32_t scanRate()
{
    const TAiData* data = aiData();
    return data != nullptr ? data->guardEnemyScanRate : 0;
}

// The separate rate used while a guard drives back to its post.
uint32_t returnScanRate()
{
    const TAiData* data = aiData();
    return data != nullptr ? data->guardEnemyReturnScanRate : 0;
}

// The frame at which a chase that starts now ends.
uint32_t chaseEnd()
{
    const TAiData* data = aiData();
    return now() + (data != nullptr ? data->guardChaseUnitsFrames : 0);
}

// The object with the id while it is not effectively dead.
Object* liveMachineObject(ObjectID id)
{
    Object* object = findMachineObject(id);
    return object != nullptr && !object->isEffectivelyDead() ? object : nullptr;
}

float distanceSquared3D(const Coord3D& a, const Coord3D& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The unit's last damage, or null.
const DamageInfo* lastDamage(const Object* unit)
{
    const BodyModuleInterface* body = unit != nullptr ? unit->getBodyModule() : nullptr;
    return body != nullptr ? body->getLastDamageInfo() : nullptr;
}

// The source of the unit's last damage, or INVALID_ID.
ObjectID lastDamageSource(const Object* unit)
{
    const DamageInfo* damage = lastDamage(unit);
    return damage != nullptr ? damage->in.sourceID : INVALID_ID;
}

// Clears the target for the whole team, so mates that share it lose it as well.
void clearTeamTarget(const Object* unit)
{
    if (Team* team = unit != nullptr ? unit->getTeam() : nullptr)
        team->setTeamTarget(nullptr);
}

// Null for a unit without a controlling player; callers test for it.
TunnelTracker* tunnelTrackerOf(const Object& unit)
{
    const Player* player = unit.getControllingPlayer();
    return player != nullptr ? player->getTunnelTracker() : nullptr;
}

bool isEnterGuard(const Object& unit)
{
    return unit.getTemplate() != nullptr && unit.getTemplate()->isEnterGuard();
}

// A ground mover's goal moved to a nearby cell its locomotors can use.
void adjustForGroundMovement(Object& unit, Coord3D& goal)
{
    AIUpdate* ai = aiUpdateOf(&unit);
    GridPathfinder* pathfinder = GridPathfinder::installed();
    // Units that are not moving on the ground keep the exact goal.
    if (ai != nullptr && pathfinder != nullptr && ai->isDoingGroundMovement())
        pathfinder->adjustGoalNearby(unit, ai->getLocomotorSet(), goal, nullptr);
}

// Exit conditions around `centre` within `radius`; with EXIT_IF_CHASE_TIME_UP the chase starts now.
void setCircle(ExitConditions& conditions, int32_t flags, const Coord3D& centre, float radius)
{
    conditions.flags = flags;
    conditions.centre = centre;
    conditions.radiusSquared = radius * radius;
    // Without the flag the old end frame stays as it was; the exit test does not read it then.
    if ((flags & ExitConditions::EXIT_IF_CHASE_TIME_UP) != 0)
        conditions.chaseEndFrame = chaseEnd();
}

// A chase goes on while the target stands within `inner` (3D) of the centre.
void refreshChase(ExitConditions& conditions, const StateMachine& machine, float inner)
{
    const Object* target = machine.resolveGoalObject();
    // Pushes the deadline forward on each update while the target is close. Once the target gets
    // away the last deadline stands, and the chase ends after that many frames.
    if (target != nullptr && distanceSquared3D(*target->getPosition(), conditions.centre) <= inner * inner)
        conditions.chaseEndFrame = chaseEnd();
}

template <typename Machine>
Machine& machineOf(const State& state)
{
    // The cast is unchecked: Machine has to be the class whose constructor created the state.
    return *static_cast<Machine*>(state.getMachine());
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
    // The result is also null for a team that does not share its target, so such a team's target
    // never reaches the scans.
    if (team == nullptr || !team->isTeamTargetShared())
        return nullptr;
    return team->getTeamTarget();
}

// The null-ended filter list of a scan.
using GuardFilterList = PartitionFilterList<8>;

// The filters every guard scan starts with, by the unit's kind of guard: plain units look for
// attackable enemies; enter guards for neutral objects to enter; hijack guards for enemy vehicles
// to take. `withoutBuildings` adds the buildings filter to the plain list.
class GuardScanFilters {
public:
    // Builds all the filters but lists only those for the unit's kind. The list holds their
    // addresses, so this object has to stay in place until the scan is done.
    GuardScanFilters(const Object& unit, bool withoutBuildings)
        : m_enemies(unit, PartitionFilterRelationship::ALLOW_ENEMIES),
          m_neutral(unit, PartitionFilterRelationship::ALLOW_NEUTRAL),
          m_attackable(ATTACK_NEW_TARGET, unit, CMD_FROM_AI), m_enterable(unit, CMD_FROM_AI),
          m_hijackable(unit, CMD_FROM_AI), m_buildings(unit), m_sameMap(unit)
    {
        const ThingTemplate* thing = unit.getTemplate();
        const bool enterGuard = thing != nullptr && thing->isEnterGuard();
        const bool hijackGuard = thing != nullptr && thing->isHijackGuard();
        // Hijacking is looked at only for enter guards; a unit marked as hijack guard alone gets
        // the plain list.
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
        // Added for each kind of guard.
        list.add(&m_sameMap);
    }

    // The callers append their own filters. The longest case is a hijack guard's four plus the
    // area and flying filters, six of the list's eight.
    GuardFilterList list;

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
Object* closestAccepted(const Coord3D& centre, float radius, const GuardFilterList& filters)
{
    if (ThePartitionManager == nullptr)
        return nullptr;
    // The caller owns the returned iterator, hence the unique_ptr. It is sorted near to far, so
    // its first object is the closest.
    std::unique_ptr<SimpleObjectIterator> found(ThePartitionManager->iterateObjectsNearPosition(
        centre, radius, FROM_CENTER_2D, filters.get(), ITER_SORTED_NEAR_TO_FAR));
    return found != nullptr ? found->first() : nullptr;
}

// Tells whether the unit was hit by an enemy it may attack. Both strike-back tests go through here
// and differ only in whether the unit must be able to attack at this moment.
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
    // The attacker is forgotten before it is judged, so one hit triggers at most one strike back,
    // and a rejected attacker is not examined again on each update.
    body->clearLastAttacker();
    const Object* attacker = findMachineObject(attackerId);
    if (attacker == nullptr || owner->getRelationshipTo(attacker) != ENEMIES || attacker->isEffectivelyDead())
        return false;
    if (mustBeAbleToAttackNow && !owner->isAbleToAttack())
        return false;
    return isAttackAllowed(owner->getAbleToAttackSpecificObject(ATTACK_NEW_TARGET, attacker, CMD_FROM_AI));
}

// The scan sleep of an idle state: the frames until `nextScan`, at least one.
StateReturnType sleepUntil(uint32_t nextScan)
{
    // At frame 100 with a scan due at 130 this sleeps 30 frames. A scan already due gives 1, not
    // zero or a negative count.
    const uint32_t frame = now();
    return stateSleep(nextScan > frame ? static_cast<int32_t>(nextScan - frame) : 1);
}

// A random first delay spreads the scans of guards that entered the state in the same frame.
uint32_t randomScanDelay(uint32_t rate)
{
    return static_cast<uint32_t>(getLogicRandomInt(0, static_cast<int>(rate), __FILE__, __LINE__));
}

// The guard mode of the unit's AI module; SaveCode 6 outside the known modes.
int32_t loadedGuardMode(const Object* owner)
{
    // The mode is read from the unit's AI module, not from the machine's own saved data, and a
    // unit without one counts as normal. The range test relies on the modes being numbered without
    // gaps.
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
    // Only units with a jet interface can fail this test; others go on guarding without
    // ammunition.
    if (ai == nullptr || ai->getJetAIUpdateInterface() == nullptr)
        return false;
    return unit.isOutOfAmmo() && !unit.hasKindOf(projectile) && !isEnterGuard(unit);
}

} // namespace

// The distance within which a guard looks for targets. It differs from the outer range only by the
// inner flag, and both are zero without the AI.
float guardInnerRange(const Object& unit)
{
    return TheAI != nullptr ? TheAI->adjustedVisionRange(unit, VISION_GUARD | VISION_ATTITUDE | VISION_GUARD_INNER)
                            : 0.0f;
}

float guardOuterRange(const Object& unit)
{
    return TheAI != nullptr ? TheAI->adjustedVisionRange(unit, VISION_GUARD | VISION_ATTITUDE) : 0.0f;
}

bool attackedByAttackableEnemy(State* state, void*)
{
    return attackedByEnemy(state, true);
}

// Leaves out the question whether the unit can attack right now; whether it may attack this
// particular enemy is still asked.
bool tunnelGuardAttackedByEnemy(State* state, void*)
{
    return attackedByEnemy(state, false);
}

// ---------------------------------------------------------------------------------------------
// Exit conditions

bool ExitConditions::attackShouldEnd(const StateMachine& attackMachine) const
{
    // Looks the goal up anew on each call, so a target that has vanished shows up as null. The
    // attack then ends only if the flags say so.
    const Object* target = attackMachine.resolveGoalObject();
    if (target == nullptr)
        return (flags & EXIT_IF_NO_TARGET) != 0;
    // The deadline comes before the radius test, so running out of time ends the chase even with
    // the target inside the circle.
    if ((flags & EXIT_IF_CHASE_TIME_UP) != 0 && now() >= chaseEndFrame)
        return true;
    if ((flags & EXIT_IF_OUTSIDE_RADIUS) != 0)
        return horizontalDistanceSquared(*target->getPosition(), centre) > radiusSquared;
    return false;
}

// Adds a leash on the unit itself: the attack also ends when the unit strays beyond its inner
// range from the centre, even if the target is still inside the circle.
bool GuardRetaliateExitConditions::attackShouldEnd(const StateMachine& attackMachine) const
{
    const Object* target = attackMachine.resolveGoalObject();
    if (target == nullptr)
        return (flags & EXIT_IF_NO_TARGET) != 0;
    if ((flags & EXIT_IF_CHASE_TIME_UP) != 0 && now() >= chaseEndFrame)
        return true;
    // Without the radius flag the unit's own distance is not tested either.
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

// Only time ends a tunnel guard's attack, so the states have to set the end frame before they
// start one.
bool TunnelNetworkExitConditions::attackShouldEnd(const StateMachine&) const
{
    return now() >= chaseEndFrame;
}

// ---------------------------------------------------------------------------------------------
// States that fight

template <typename Conditions>
StateReturnType AIGuardAttackingState<Conditions>::startAttack(Object& target, bool follow)
{
    // The attack state gets the address of the conditions, not a copy. Changes made later to the
    // centre or the deadline therefore act on the running fight, and the conditions must be filled
    // in before this call.
    m_attack.reset(new AIAttackState(getMachine(), follow, true, false, &m_exitConditions));
    getMachine()->setGoalObject(&target);
    const StateReturnType status = m_attack->onEnter();
    // An attack that starts out asleep counts as started. If it could not start, success moves the
    // machine on as after a finished fight.
    return status == STATE_CONTINUE || isStateSleep(status) ? STATE_CONTINUE : STATE_SUCCESS;
}

// The counterpart of startAttack for guards that enter their target. It uses no exit conditions,
// so the enter state alone decides when it is over.
template <typename Conditions>
StateReturnType AIGuardAttackingState<Conditions>::startEnter(Object& target)
{
    m_enter.reset(new AIEnterState(getMachine()));
    getMachine()->setGoalObject(&target);
    return m_enter->onEnter() == STATE_CONTINUE ? STATE_CONTINUE : STATE_SUCCESS;
}

template <typename Conditions>
StateReturnType AIGuardAttackingState<Conditions>::update()
{
    // A state runs either an attack or an enter state. With neither there is nothing to wait for,
    // and success leads on.
    if (m_attack != nullptr)
        return m_attack->update();
    return m_enter != nullptr ? m_enter->update() : STATE_SUCCESS;
}

template <typename Conditions>
void AIGuardAttackingState<Conditions>::onExit(StateExitType status)
{
    // The nested state gets its own exit call before it is destroyed, so it can undo what it set
    // up.
    if (m_attack != nullptr) {
        m_attack->onExit(status);
        m_attack.reset();
    }
    if (m_enter != nullptr) {
        m_enter->onExit(status);
        m_enter.reset();
    }
    // Only states built with this setting clear the team's target as they leave.
    if (m_clearsTeamTarget)
        clearTeamTarget(getMachineOwner());
}

namespace {

// Used for the plain and the retaliate conditions. The order of the fields is the save format.
void xferExitConditions(Xfer& xfer, ExitConditions& conditions)
{
    xfer.xferInt(conditions.flags);
    xfer.xferCoord3D(conditions.centre);
    xfer.xferReal(conditions.radiusSquared);
    xfer.xferUnsignedInt(conditions.chaseEndFrame);
}

// Tunnel conditions save the end frame alone, as it is all their exit test reads.
void xferExitConditions(Xfer& xfer, TunnelNetworkExitConditions& conditions)
{
    xfer.xferUnsignedInt(conditions.chaseEndFrame);
}

} // namespace

// Saves the exit conditions and the running fight. Version 1 holds neither, so loading one leaves
// the loaded flag false and loadPostProcess starts the fight afresh.
template <typename Conditions>
void AIGuardAttackingState<Conditions>::xfer(Xfer& xfer)
{
    XferVersion version = 2;
    xfer.xferVersion(version, 2);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    if (loading) {
        m_loadedFight = false;
        m_attack.reset();
        m_enter.reset();
    }
    if (version < 2)
        return;
    xferExitConditions(xfer, m_exitConditions);

    // A presence flag goes ahead of each nested state, so the loader knows whether to build one
    // before reading its contents.
    bool hasAttack = m_attack != nullptr;
    xfer.xferBool(hasAttack);
    // A fight is kept only by the object that fights it: a machine without one cannot hold it.
    if (loading && hasAttack && getMachineOwner() == nullptr)
        throw XFER_STATUS_BAD_VALUE;
    if (hasAttack) {
        // Saved apart from the attack state because its constructor needs the value. On load it
        // starts false and is replaced by the stored one.
        bool follow = m_attack != nullptr && m_attack->followsVictim();
        xfer.xferBool(follow);
        if (loading)
            m_attack.reset(new AIAttackState(getMachine(), follow, true, false, &m_exitConditions));
        xfer.xferSnapshot(m_attack.get());
    }

    bool hasEnter = m_enter != nullptr;
    xfer.xferBool(hasEnter);
    if (loading && hasEnter && getMachineOwner() == nullptr)
        throw XFER_STATUS_BAD_VALUE;
    if (hasEnter) {
        // The object is created empty first; the snapshot call then fills it.
        if (loading)
            m_enter.reset(new AIEnterState(getMachine()));
        xfer.xferSnapshot(m_enter.get());
    }
    if (loading)
        m_loadedFight = true;
}

// Enters the current state again when the save held no fight, which finds the target by its stored
// id. States that are not current are left alone. The flag is cleared for the next load.
template <typename Conditions>
void AIGuardAttackingState<Conditions>::loadPostProcess()
{
    // A saved attack or enter state runs its own post-load step.
    if (!m_loadedFight && getMachine()->getCurrentState() == this)
        onEnter();
    m_loadedFight = false;
}

// The template bodies are in this source file, so each conditions type used elsewhere needs its
// instantiation here.
template class AIGuardAttackingState<ExitConditions>;
template class AIGuardAttackingState<GuardRetaliateExitConditions>;
template class AIGuardAttackingState<TunnelNetworkExitConditions>;

// ---------------------------------------------------------------------------------------------
// AIGuardMachine

AIGuardMachine::AIGuardMachine(Object* owner) : StateMachine(owner, "AIGuardMachine")
{
    // The entry with the null test ends the table.
    static const StateConditionInfo strikeBack[] = {
        {&attackedByAttackableEnemy, GUARD_ATTACK_AGGRESSOR, nullptr},
        {nullptr, INVALID_STATE_ID, nullptr},
    };
    defineState(GUARD_INNER, new AIGuardInnerState(this), GUARD_OUTER, GUARD_OUTER, strikeBack);
    // The first state after the object is entered on success, the second on failure. An idle guard
    // succeeds when it finds a target and fails when the object it guards has moved away.
    defineState(GUARD_IDLE, new AIGuardIdleState(this), GUARD_INNER, GUARD_RETURN, strikeBack);
    // Has no strike-back table, so a hit during the outer chase or the crate pick-up does not
    // switch targets.
    defineState(GUARD_OUTER, new AIGuardOuterState(this), GUARD_PICK_UP_CRATE, GUARD_PICK_UP_CRATE);
    // Failure here means that a target turned up on the way back, hence the step to the inner
    // fight.
    defineState(GUARD_RETURN, new AIGuardReturnState(this), GUARD_IDLE, GUARD_INNER, strikeBack);
    defineState(GUARD_PICK_UP_CRATE, new AIGuardPickUpCrateState(this), GUARD_RETURN, GUARD_RETURN);
    // The inner state follows in either case, so the guard deals with the stored target near its
    // post before it goes on.
    defineState(GUARD_ATTACK_AGGRESSOR, new AIGuardAttackAggressorState(this), GUARD_INNER, GUARD_INNER);
}

Object* AIGuardMachine::guardedObject() const
{
    return findMachineObject(m_guardedObjectId);
}

Coord3D AIGuardMachine::guardPoint() const
{
    // A guarded object moves its guard point along with it. Once it is gone the stored position
    // takes over.
    if (const Object* guarded = guardedObject())
        return *guarded->getPosition();
    return m_guardPosition;
}

// On success the target's id is stored in the machine; on failure the previous id stays.
bool AIGuardMachine::findGuardTarget()
{
    Object* unit = getOwner();
    if (unit == nullptr || !unit->isAbleToAttack())
        return false;
    // The team's shared target is taken without regard to range, area or filters.
    if (const Object* shared = teamSharedTarget(*unit)) {
        m_targetId = shared->getID();
        return true;
    }

    GuardScanFilters filters(*unit, false);
    Coord3D centre = guardPoint();
    float radius = guardInnerRange(*unit);
    // Declared outside the branch because the filter list keeps its address until the scan has
    // run.
    PartitionFilterPolygonTrigger inArea(m_guardArea);
    if (m_guardArea != nullptr) {
        // Nothing has entered or left any trigger area lately: nothing new can be inside.
        const uint32_t lastChange = TheGameLogic != nullptr ? TheGameLogic->getFrameObjectsChanged() : 0;
        // With the last change at frame 1000 and a scan rate of 30, scans up to frame 1030 still
        // search, and from 1031 on they stop here.
        if (now() > lastChange + scanRate())
            return false;
        filters.list.add(&inArea);
        // The search covers the circle around the area; the polygon filter then rejects what lies
        // inside the circle but outside the area.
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
    // The area is saved by its trigger name and looked up in the terrain on load, since a pointer
    // would mean nothing in another session.
    AsciiString areaName = m_guardArea != nullptr ? m_guardArea->getTriggerName() : AsciiString();
    xfer.xferAsciiString(areaName);
    if (loading) {
        m_guardArea = !areaName.isEmpty() && TheTerrainLogic != nullptr
                          ? TheTerrainLogic->getTriggerAreaByName(areaName)
                          : nullptr;
        // Not part of the stream, so the mode has to come from the unit.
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
    // The state can be updated before its sleep is over, so the time is checked again.
    if (now() < m_nextScanFrame)
        return sleepUntil(m_nextScanFrame);
    m_nextScanFrame = now() + scanRate();
    auto* machine = static_cast<AIGuardMachine*>(getMachine());
    // Success leads to the inner fight, which reads the id the scan has just stored.
    if (machine->findGuardTarget())
        return STATE_SUCCESS;
    if (const Object* guarded = machine->guardedObject()) {
        const Coord3D& position = *guarded->getPosition();
        const float dx = position.x - m_lastSeenPosition.x;
        const float dy = position.y - m_lastSeenPosition.y;
        // Each axis is compared on its own, so movement is measured by a square, not by a circle.
        if (dx * dx > MOVED_SQUARED || dy * dy > MOVED_SQUARED) {
            m_lastSeenPosition = position;
            // Failure leads to the return state, which drives to the guard point as it is now;
            // this is how a guard follows a moving object. The new position is stored first, so
            // the same move is not reported twice.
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
// The guard machine's fights, return and crate

StateReturnType AIGuardFightState::update()
{
    // Moves only the centre of the circle; the radius stays as set on entry.
    if (const Object* guarded = machineOf<AIGuardMachine>(*this).guardedObject())
        m_exitConditions.centre = *guarded->getPosition();
    return AIGuardAttackingState::update();
}

StateReturnType AIGuardInnerState::onEnter()
{
    const AIGuardMachine& machine = machineOf<AIGuardMachine>(*this);
    Object* target = liveMachineObject(machine.getTargetID());
    const Object* unit = getMachineOwner();
    // Without a living target success passes on to the outer state, which finds none either and
    // moves on to the crate.
    if (target == nullptr || unit == nullptr)
        return STATE_SUCCESS;
    if (isEnterGuard(*unit))
        return startEnter(*target);
    // The chase time flag is left out, so a fight within the inner range may last as long as it
    // needs.
    setCircle(m_exitConditions, ExitConditions::EXIT_IF_OUTSIDE_RADIUS | ExitConditions::EXIT_IF_NO_TARGET,
              machine.guardPoint(), guardInnerRange(*unit));
    return startAttack(*target, false);
}

StateReturnType AIGuardAttackAggressorState::onEnter()
{
    auto& machine = machineOf<AIGuardMachine>(*this);
    const Object* unit = getMachineOwner();
    // The latest attacker replaces the stored target. With no recorded source, the earlier target
    // is used.
    if (const ObjectID source = lastDamageSource(unit); source != INVALID_ID)
        machine.setTargetID(source);
    Object* target = liveMachineObject(machine.getTargetID());
    if (target == nullptr || unit == nullptr)
        return STATE_SUCCESS;
    setCircle(m_exitConditions, ExitConditions::EXIT_ALL, machine.guardPoint(), guardInnerRange(*unit));
    // The last argument lets the attack follow its victim; the inner and outer fights pass false.
    return startAttack(*target, true);
}

StateReturnType AIGuardOuterState::onEnter()
{
    const AIGuardMachine& machine = machineOf<AIGuardMachine>(*this);
    Object* target = liveMachineObject(machine.getTargetID());
    const Object* unit = getMachineOwner();
    // A guard told not to pursue skips the outer chase and goes straight on to the crate state.
    if (machine.getGuardMode() == GUARD_MODE_WITHOUT_PURSUIT || target == nullptr || unit == nullptr)
        return STATE_SUCCESS;
    const PolygonTrigger* area = machine.getGuardArea();
    // A large area may reach beyond the unit's own range, so the larger radius counts. With an
    // outer range of 150 and an area radius of 200 the chase may go out to 200.
    const float radius = area != nullptr ? std::max(guardOuterRange(*unit), area->getRadius()) : guardOuterRange(*unit);
    setCircle(m_exitConditions, ExitConditions::EXIT_ALL,
              area != nullptr ? area->getCenterPoint() : machine.guardPoint(), radius);
    return startAttack(*target, false);
}

StateReturnType AIGuardOuterState::update()
{
    if (m_attack == nullptr)
        return STATE_SUCCESS;
    if (const Object* guarded = machineOf<AIGuardMachine>(*this).guardedObject())
        m_exitConditions.centre = *guarded->getPosition();
    // Comes after the centre has been moved, because the target's distance is measured from it. A
    // target that stays within the inner range keeps the chase alive.
    refreshChase(m_exitConditions, *getMachine(), guardInnerRange(*getMachineOwner()));
    return m_attack->update();
}

StateReturnType AIGuardReturnStateBase::onEnter()
{
    m_nextScanFrame = now() + randomScanDelay(returnScanRate());
    Object* unit = getMachineOwner();
    if (unit == nullptr)
        return STATE_FAILURE;
    // The derived class names the post, so both kinds of return share this drive.
    Coord3D goal = post();
    adjustForGroundMovement(*unit, goal);
    // The goal has to be set before the base class is entered, which starts the drive towards it.
    m_goalPosition = goal;
    m_adjustDestination = true;
    return AIInternalMoveToState::onEnter();
}

StateReturnType AIGuardReturnStateBase::update()
{
    if (now() >= m_nextScanFrame) {
        m_nextScanFrame = now() + returnScanRate();
        // Failure means that a target was found. The machine tables lead from it to the inner
        // fight and break off the drive.
        if (scan())
            return STATE_FAILURE;
    }
    return AIInternalMoveToState::update();
}

void AIGuardReturnStateBase::xfer(Xfer& xfer)
{
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);
    xfer.xferUnsignedInt(m_nextScanFrame);
    // Version 2: the drive itself, without which a loaded guard would head for the map's origin.
    if (version >= 2)
        AIInternalMoveToState::xfer(xfer);
}

// A guarded area takes precedence over the guarded object and position; the guard returns to its
// centre.
Coord3D AIGuardReturnState::post() const
{
    const AIGuardMachine& machine = machineOf<AIGuardMachine>(*this);
    return machine.getGuardArea() != nullptr ? machine.getGuardArea()->getCenterPoint() : machine.guardPoint();
}

bool AIGuardReturnState::scan()
{
    return machineOf<AIGuardMachine>(*this).findGuardTarget();
}

// ---------------------------------------------------------------------------------------------
// AIGuardRetaliateMachine

AIGuardRetaliateMachine::AIGuardRetaliateMachine(Object* owner) : StateMachine(owner, "AIGuardRetaliateMachine")
{
    static const StateConditionInfo strikeBack[] = {
        {&attackedByAttackableEnemy, GUARD_ATTACK_AGGRESSOR, nullptr},
        {nullptr, INVALID_STATE_ID, nullptr},
    };
    // Both results lead back to the guard position: after the first fight the unit returns and
    // looks around from there.
    defineState(GUARD_ATTACK_AGGRESSOR, new AIGuardRetaliateAttackAggressorState(this), GUARD_RETURN, GUARD_RETURN);
    defineState(GUARD_RETURN, new AIGuardRetaliateReturnState(this), GUARD_IDLE, GUARD_INNER, strikeBack);
    // An idle scan without a target leaves the machine with success, which ends the retaliation.
    defineState(GUARD_IDLE, new AIGuardRetaliateIdleState(this), GUARD_INNER, EXIT_MACHINE_WITH_SUCCESS, strikeBack);
    defineState(GUARD_INNER, new AIGuardRetaliateInnerState(this), GUARD_OUTER, GUARD_OUTER);
    defineState(GUARD_OUTER, new AIGuardRetaliateOuterState(this), GUARD_PICK_UP_CRATE, GUARD_PICK_UP_CRATE);
    defineState(GUARD_PICK_UP_CRATE, new AIGuardPickUpCrateState(this), GUARD_RETURN, GUARD_RETURN);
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
    // Unlike the post guard's scan this leaves out buildings, so a unit that strikes back does not
    // go on to besiege a base.
    GuardScanFilters filters(*unit, true);
    // Searches around the stored guard position, not around the unit, which may still be on its
    // way back.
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
    // Older saves hold only the two fields below, without the state the machine was in.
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
    // Only the waiting time before the first scan keeps this state alive; the scan itself settles
    // whether the unit fights on or stops guarding.
    return static_cast<AIGuardRetaliateMachine*>(getMachine())->findRetaliateTarget() ? STATE_SUCCESS : STATE_FAILURE;
}

void AIGuardRetaliateIdleState::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    xfer.xferUnsignedInt(m_nextScanFrame);
}

// ---------------------------------------------------------------------------------------------
// The retaliate machine's fights and return

StateReturnType AIGuardRetaliateAttackAggressorState::onEnter()
{
    auto& machine = machineOf<AIGuardRetaliateMachine>(*this);
    const Object* unit = getMachineOwner();
    if (unit == nullptr)
        return STATE_SUCCESS;
    // A target named by the order comes first. The last damage is consulted only when there is
    // none.
    Object* target = findMachineObject(machine.getTargetID());
    if (target == nullptr) {
        const DamageInfo* damage = lastDamage(unit);
        // Healing is recorded as damage too, and a healer is no aggressor.
        if (damage == nullptr || damage->in.sourceID == INVALID_ID || damage->in.damageType == DAMAGE_HEALING)
            return STATE_SUCCESS;
        target = findMachineObject(damage->in.sourceID);
        if (target == nullptr)
            return STATE_SUCCESS;
        // Only an enemy is stored in the machine, where the inner and outer states would pick it
        // up.
        if (unit->getRelationshipTo(target) == ENEMIES)
            machine.setTargetID(target->getID());
    }
    // The widest circle of this machine. With an inner range of 100 and an outer one of 150 it is
    // 250, against 150 for the inner fight and 167.5 for the outer one.
    setCircle(m_exitConditions, ExitConditions::EXIT_ALL, machine.getGuardPosition(),
              guardOuterRange(*unit) + guardInnerRange(*unit));
    return startAttack(*target, false);
}

StateReturnType AIGuardRetaliateInnerState::onEnter()
{
    const AIGuardRetaliateMachine& machine = machineOf<AIGuardRetaliateMachine>(*this);
    Object* target = liveMachineObject(machine.getTargetID());
    const Object* unit = getMachineOwner();
    if (target == nullptr || unit == nullptr)
        return STATE_SUCCESS;
    if (isEnterGuard(*unit))
        return startEnter(*target);
    // No time limit applies here, only the circle and the loss of the target.
    setCircle(m_exitConditions, ExitConditions::EXIT_IF_OUTSIDE_RADIUS | ExitConditions::EXIT_IF_NO_TARGET,
              machine.getGuardPosition(), 1.5f * guardInnerRange(*unit));
    return startAttack(*target, false);
}

StateReturnType AIGuardRetaliateOuterState::onEnter()
{
    const AIGuardRetaliateMachine& machine = machineOf<AIGuardRetaliateMachine>(*this);
    Object* target = liveMachineObject(machine.getTargetID());
    const Object* unit = getMachineOwner();
    if (target == nullptr || unit == nullptr)
        return STATE_SUCCESS;
    setCircle(m_exitConditions, ExitConditions::EXIT_ALL, machine.getGuardPosition(),
              0.67f * (guardOuterRange(*unit) + guardInnerRange(*unit)));
    return startAttack(*target, false);
}

StateReturnType AIGuardRetaliateOuterState::update()
{
    if (m_attack == nullptr)
        return STATE_SUCCESS;
    // The centre is the fixed guard position, so unlike the post guard's outer fight nothing has
    // to be moved first.
    refreshChase(m_exitConditions, *getMachine(), guardInnerRange(*getMachineOwner()));
    return m_attack->update();
}

Coord3D AIGuardRetaliateReturnState::post() const
{
    return machineOf<AIGuardRetaliateMachine>(*this).getGuardPosition();
}

bool AIGuardRetaliateReturnState::scan()
{
    return machineOf<AIGuardRetaliateMachine>(*this).findRetaliateTarget();
}

// ---------------------------------------------------------------------------------------------
// AITNGuardMachine

Object* closestTunnel(const Player* player, const Coord3D& position)
{
    // Gives null without a player, a tracker or a tunnel that still exists, and callers take that
    // to mean there is no network to use.
    const TunnelTracker* tracker = player != nullptr ? player->getTunnelTracker() : nullptr;
    if (tracker == nullptr)
        return nullptr;
    Object* closest = nullptr;
    float closestDistance = 0.0f;
    for (ObjectID id : tracker->getTunnelIds()) {
        Object* tunnel = findMachineObject(id);
        // Ids of tunnels that no longer exist are passed over.
        if (tunnel == nullptr)
            continue;
        const float distance = horizontalDistanceSquared(*tunnel->getPosition(), position);
        // The strict comparison keeps the earlier tunnel in the list when two are equally far.
        if (closest == nullptr || distance < closestDistance) {
            closest = tunnel;
            closestDistance = distance;
        }
    }
    return closest;
}

AITNGuardMachine::AITNGuardMachine(Object* owner) : StateMachine(owner, "AITNGuardMachine")
{
    static const StateConditionInfo strikeBack[] = {
        {&tunnelGuardAttackedByEnemy, GUARD_ATTACK_AGGRESSOR, nullptr},
        {nullptr, INVALID_STATE_ID, nullptr},
    };
    defineState(GUARD_RETURN, new AITNGuardReturnState(this), GUARD_IDLE, GUARD_INNER, strikeBack);
    // Failure sends the guard back into a tunnel. There is no strike-back table here: an idle
    // guard learns of attacks through its scan of the network.
    defineState(GUARD_IDLE, new AITNGuardIdleState(this), GUARD_INNER, GUARD_RETURN);
    defineState(GUARD_INNER, new AITNGuardInnerState(this), GUARD_OUTER, GUARD_OUTER, strikeBack);
    defineState(GUARD_OUTER, new AITNGuardOuterState(this), GUARD_PICK_UP_CRATE, GUARD_PICK_UP_CRATE);
    defineState(GUARD_PICK_UP_CRATE, new AIGuardPickUpCrateState(this), GUARD_RETURN, GUARD_RETURN);
    // Returns to the tunnel after striking back, with no inner or outer fight in between.
    defineState(GUARD_ATTACK_AGGRESSOR, new AITNGuardAttackAggressorState(this), GUARD_RETURN, GUARD_RETURN);
}

// Looks for a target in a fixed order: the team's, the network's, then tunnel by tunnel what it
// aims at and who shot it last. The first hit wins, so the order of the tunnels matters.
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
    // A target another guard reported to the network is taken over without asking whether this
    // unit can attack it.
    if (const Object* shared = tracker->getSharedTarget()) {
        m_targetId = shared->getID();
        return true;
    }
    for (ObjectID id : tracker->getTunnelIds()) {
        const Object* tunnel = findMachineObject(id);
        if (tunnel == nullptr)
            continue;
        // The tunnel's own weapons already aim at someone.
        if (const AIUpdate* tunnelAI = aiUpdateOf(tunnel)) {
            // The goal object of the tunnel's own state machine tells what it is aiming at. It
            // counts only if it is an enemy of this unit.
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
        // Damage without effect or too old is ignored. With a scan rate of 30, a hit at frame 200
        // counts up to frame 229.
        if (damage == nullptr || damage->out.noEffect || body->getLastDamageFrame() + scanRate() <= now())
            continue;
        Object* source = findMachineObject(damage->in.sourceID);
        if (source == nullptr || unit->getRelationshipTo(source) != ENEMIES)
            continue;
        if (!isAttackAllowed(unit->getAbleToAttackSpecificObject(ATTACK_GUARD_RETALIATION, source, CMD_FROM_AI)))
            continue;
        m_targetId = source->getID();
        // An attacker found this way is passed on to the team and the network, so the other guards
        // find it in the first steps of their own scan.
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
    // As with the post guard, the mode comes from the unit and is not in the stream.
    if (xfer.mode() == XFER_MODE_LOAD)
        m_guardMode = loadedGuardMode(getOwner());
}

StateReturnType AITNGuardIdleState::onEnter()
{
    m_nextScanFrame = now() + randomScanDelay(scanRate());
    // Takes away the tunnel that the return state had set as the AI's goal.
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
    // Decides both branches below: a guard inside needs an exit before it can fight, one outside
    // can start at once.
    const bool inside = unit->getContainedBy() != nullptr;
    if (!machine->findTunnelTarget()) {
        // A guard left outside goes back into the network while there is one.
        if (!inside && closestTunnel(unit->getControllingPlayer(), *unit->getPosition()) != nullptr)
            return STATE_FAILURE;
        return sleepUntil(m_nextScanFrame);
    }
    const Object* target = findMachineObject(machine->getTargetID());
    // The target can vanish between being named and being looked up; the state simply stays and
    // scans again later.
    if (target == nullptr)
        return STATE_CONTINUE;
    if (!inside)
        return STATE_SUCCESS;

    // The guard leaves by the tunnel nearest to the target, whichever one it went in by.
    Object* tunnel = closestTunnel(unit->getControllingPlayer(), *target->getPosition());
    ContainModuleInterface* contain = tunnel != nullptr ? tunnel->getContain() : nullptr;
    ExitInterface* exit = contain != nullptr ? contain->getContainExitInterface() : nullptr;
    if (exit == nullptr)
        return STATE_FAILURE;
    // With a busy exit the guard stays inside and tries again at the next scan. Once out, it no
    // longer counts as inside, and a later scan returns success.
    if (!exit->isExitBusy())
        exit->exitObjectDirectly(unit);
    return STATE_CONTINUE;
}

void AITNGuardIdleState::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    xfer.xferUnsignedInt(m_nextScanFrame);
}

// ---------------------------------------------------------------------------------------------
// The tunnel machine's return and fights

StateReturnType AITNGuardReturnState::onEnter()
{
    m_nextScanFrame = now() + randomScanDelay(returnScanRate());
    Object* unit = getMachineOwner();
    if (unit == nullptr)
        return STATE_FAILURE;
    // A guard already inside is home, and success leads straight to idle.
    if (unit->getContainedBy() != nullptr)
        return STATE_SUCCESS;
    auto& machine = machineOf<AITNGuardMachine>(*this);
    // A team target found here cancels the way home; failure leads to the inner fight.
    if (const Object* shared = teamSharedTarget(*unit)) {
        machine.setTargetID(shared->getID());
        return STATE_FAILURE;
    }
    Object* tunnel = closestTunnel(unit->getControllingPlayer(), *unit->getPosition());
    if (tunnel == nullptr)
        return STATE_FAILURE;
    // Both the machine and the AI are given the tunnel before the enter state starts, which reads
    // its destination from the goal.
    getMachine()->setGoalObject(tunnel);
    if (AIUpdate* ai = aiUpdateOf(unit))
        ai->forceGoalObject(tunnel);
    return AIEnterState::onEnter();
}

StateReturnType AITNGuardReturnState::update()
{
    Object* unit = getMachineOwner();
    if (unit == nullptr)
        return STATE_FAILURE;
    const TunnelTracker* tracker = tunnelTrackerOf(*unit);
    const Object* shared = teamSharedTarget(*unit);
    // The team's target goes first, and the network's is asked for only without one.
    if (shared == nullptr && tracker != nullptr)
        shared = tracker->getSharedTarget();
    if (shared != nullptr) {
        machineOf<AITNGuardMachine>(*this).setTargetID(shared->getID());
        // Breaks off the drive; the id stored just before is what the inner state will fight.
        return STATE_FAILURE;
    }
    // In or not, the drive is over: idle sends a unit left outside to the nearest tunnel again.
    const StateReturnType status = AIEnterState::update();
    return status == STATE_CONTINUE || isStateSleep(status) ? status : STATE_SUCCESS;
}

void AITNGuardReturnState::xfer(Xfer& xfer)
{
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);
    if (version >= 2) {
        AIEnterState::xfer(xfer);
    } else {
        // Version 1: the drive and the tunnel's id, to which no wish was announced; the machine's
        // goal object still names the tunnel.
        AIInternalMoveToState::xfer(xfer);
        // Read only to keep the stream in step; the value is not used.
        ObjectID tunnelId = INVALID_ID;
        xfer.xferObjectID(tunnelId);
        m_containerId = INVALID_ID;
    }
    xfer.xferUnsignedInt(m_nextScanFrame);
}

StateReturnType AITNGuardInnerState::onEnter()
{
    Object* target = liveMachineObject(machineOf<AITNGuardMachine>(*this).getTargetID());
    if (target == nullptr)
        return STATE_SUCCESS;
    // The end frame is the only condition a tunnel guard's attack tests, so there is no circle to
    // set.
    m_exitConditions.chaseEndFrame = chaseEnd();
    return startAttack(*target, false);
}

StateReturnType AITNGuardInnerState::update()
{
    auto& machine = machineOf<AITNGuardMachine>(*this);
    const Object* unit = getMachineOwner();
    if (unit == nullptr)
        return STATE_FAILURE;
    TunnelTracker* tracker = tunnelTrackerOf(*unit);
    // Null also for a target that still exists but is effectively dead, which lets the guard
    // switch targets at once.
    const Object* fought = liveMachineObject(machine.getTargetID());
    const Object* teamTarget = teamSharedTarget(*unit);
    if (fought == nullptr) {
        // The target fell: another shared target keeps the fight going.
        const Object* next = teamTarget != nullptr ? teamTarget
                             : tracker != nullptr  ? tracker->getSharedTarget()
                                                   : nullptr;
        if (next != nullptr) {
            machine.setTargetID(next->getID());
            // The new target gets a full chase time of its own rather than what was left of the
            // old one's.
            m_exitConditions.chaseEndFrame = chaseEnd();
            return STATE_CONTINUE;
        }
    } else if (teamTarget != nullptr && teamTarget != fought) {
        // The team has moved on to another target, so the one fought until now is left to the
        // network for other guards to take over.
        if (tracker != nullptr)
            tracker->updateSharedTarget(fought);
        machine.setTargetID(teamTarget->getID());
    }
    return AIGuardAttackingState::update();
}

StateReturnType AITNGuardOuterState::onEnter()
{
    const AITNGuardMachine& machine = machineOf<AITNGuardMachine>(*this);
    Object* target = liveMachineObject(machine.getTargetID());
    if (machine.getGuardMode() == GUARD_MODE_WITHOUT_PURSUIT || target == nullptr)
        return STATE_SUCCESS;
    m_exitConditions.chaseEndFrame = chaseEnd();
    return startAttack(*target, false);
}

StateReturnType AITNGuardOuterState::update()
{
    if (m_attack == nullptr)
        return STATE_SUCCESS;
    const Object* unit = getMachineOwner();
    const Team* team = unit != nullptr ? unit->getTeam() : nullptr;
    // With both the goal and the stored target gone, the team's target becomes the goal and the
    // same attack state is entered again, still under the old deadline.
    if (getMachine()->resolveGoalObject() == nullptr &&
        findMachineObject(machineOf<AITNGuardMachine>(*this).getTargetID()) == nullptr && team != nullptr &&
        team->isTeamTargetShared()) {
        getMachine()->setGoalObject(team->getTeamTarget());
        return m_attack->onEnter();
    }
    return m_attack->update();
}

StateReturnType AITNGuardAttackAggressorState::onEnter()
{
    auto& machine = machineOf<AITNGuardMachine>(*this);
    const Object* unit = getMachineOwner();
    if (const ObjectID source = lastDamageSource(unit); source != INVALID_ID)
        machine.setTargetID(source);
    Object* target = liveMachineObject(machine.getTargetID());
    if (target == nullptr || unit == nullptr)
        return STATE_SUCCESS;
    // Makes the attacker the target of the network, so guards in other tunnels come out for it.
    if (TunnelTracker* tracker = tunnelTrackerOf(*unit))
        tracker->updateSharedTarget(target);
    m_exitConditions.chaseEndFrame = chaseEnd();
    return startAttack(*target, true);
}

StateReturnType AITNGuardAttackAggressorState::update()
{
    // The fire state belongs to the attack's inner machine, so that one has to be asked, and it
    // may not exist.
    const StateMachine* attack = m_attack != nullptr ? m_attack->getAttackMachine() : nullptr;
    const Object* unit = getMachineOwner();
    TunnelTracker* tracker = unit != nullptr ? tunnelTrackerOf(*unit) : nullptr;
    // Whom the guard is shooting at is the network's target.
    if (attack != nullptr && tracker != nullptr && attack->getCurrentStateID() == AttackStateMachine::FIRE_WEAPON)
        tracker->updateSharedTarget(findMachineObject(machineOf<AITNGuardMachine>(*this).getTargetID()));
    return AIGuardAttackingState::update();
}

// ---------------------------------------------------------------------------------------------
// The unit's guard states

template <typename Machine>
void AIGuardOwnerState<Machine>::onExit(StateExitType)
{
    // The guard machine goes first; after that the AI moves on from the kind of target it was
    // guarding.
    m_machine.release();
    if (AIUpdate* ai = aiUpdateOf(getMachineOwner()))
        ai->advanceGuardTargetKind();
}

template <typename Machine>
bool AIGuardOwnerState<Machine>::isAttack() const
{
    const Machine* machine = m_machine.get();
    if (machine == nullptr)
        return false;
    const State* current = machine->getCurrentState();
    // A machine that has no current state counts as attacking; otherwise the current state answers
    // for itself.
    return current == nullptr || current->isAttack();
}

template <typename Machine>
void AIGuardOwnerState<Machine>::xfer(Xfer& xfer)
{
    xferStateVersionOnly(xfer);
    // The nested machine is saved with the owner passed along, since loading may have to build it
    // anew.
    m_machine.xfer(xfer, getMachineOwner());
}

template <typename Machine>
StateReturnType AIGuardOwnerState<Machine>::updateHoldingOrders()
{
    AIUpdate* ai = aiUpdateOf(getMachineOwner());
    // Without an AI module there are no commands to hold, so the machine runs directly.
    if (ai == nullptr)
        return m_machine.updateLocked(*getMachine());
    // Commands given while the guard machine runs are held back, so an order cannot replace the
    // state in the middle of its own update.
    ai->holdCommandsWhileLocked();
    StateReturnType result = STATE_FAILURE;
    try {
        result = m_machine.updateLocked(*getMachine());
    } catch (...) {
        // The hold must not outlast an exception, or the unit would stay deaf to orders.
        ai->releaseHeldCommands(false);
        throw;
    }
    // When releasing the commands answers true, the machine's own result is dropped and the state
    // goes on; a success or failure would otherwise still be acted on after the new orders.
    return ai->releaseHeldCommands() ? STATE_CONTINUE : result;
}

// As for the fighting states, the bodies are only in this source file, so each machine type is
// instantiated here.
template class AIGuardOwnerState<AIGuardMachine>;
template class AIGuardOwnerState<AIGuardRetaliateMachine>;
template class AIGuardOwnerState<AITNGuardMachine>;

StateReturnType AIGuardState::onEnter()
{
    Object* unit = getMachineOwner();
    // Each entry builds a fresh machine, so nothing of an earlier guard order carries over.
    m_machine.reset(new AIGuardMachine(unit));
    AIGuardMachine* machine = m_machine.get();
    if (const AIUpdate* ai = aiUpdateOf(unit)) {
        switch (ai->getGuardTargetKind()) {
        case GUARD_TARGET_POSITION: machine->setGuardPosition(ai->getGuardPosition()); break;
        case GUARD_TARGET_OBJECT:
            // An object already gone is stored as an invalid id, and the guard point then falls
            // back to the machine's own position.
            machine->setGuardedObjectID(findMachineObject(ai->getGuardObject()) != nullptr ? ai->getGuardObject()
                                                                                           : INVALID_ID);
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
    // Starts with the way to the post, so a guard ordered from afar walks there first and scans on
    // the way.
    return machine->setState(GUARD_RETURN);
}

StateReturnType AIGuardState::update()
{
    const Object* unit = getMachineOwner();
    // Asked on each update, so a jet that fires its last round gives up guarding right away.
    if (unit == nullptr || isUnarmedJet(*unit))
        return STATE_FAILURE;
    return updateHoldingOrders();
}

bool AIGuardState::isGuardIdle() const
{
    const AIGuardMachine* machine = m_machine.get();
    // A machine that is not there or has no current state is not idle.
    const State* current = machine != nullptr ? machine->getCurrentState() : nullptr;
    return current != nullptr && current->isGuardIdle();
}

StateReturnType AIGuardRetaliateState::onEnter()
{
    m_machine.reset(new AIGuardRetaliateMachine(getMachineOwner()));
    AIGuardRetaliateMachine* machine = m_machine.get();
    // The place to return to is the goal position of the unit's machine on entry, and it stays
    // fixed for the whole retaliation.
    machine->setGuardPosition(*getMachineGoalPosition());
    // Without an aggressor the id stays unset, and the first fight takes the source of the last
    // damage.
    if (const Object* aggressor = getMachineGoalObject())
        machine->setTargetID(aggressor->getID());
    return machine->initDefaultState();
}

StateReturnType AIGuardRetaliateState::update()
{
    const Object* unit = getMachineOwner();
    if (unit == nullptr || isUnarmedJet(*unit))
        return STATE_FAILURE;
    // Runs the machine directly, without holding commands back as the other two guard states do.
    return m_machine.update();
}

StateReturnType AITunnelNetworkGuardState::onEnter()
{
    Object* unit = getMachineOwner();
    m_machine.reset(new AITNGuardMachine(unit));
    AITNGuardMachine* machine = m_machine.get();
    if (const AIUpdate* ai = aiUpdateOf(unit)) {
        // Taken from the AI whatever kind of target it guards; the tunnels themselves come from
        // the player's tracker.
        machine->setGuardPosition(ai->getGuardPosition());
        machine->setGuardMode(ai->getGuardMode());
    }
    if (machine->initDefaultState() == STATE_FAILURE)
        return STATE_FAILURE;
    // Entering the nearest tunnel comes first, and a guard already inside goes straight on to
    // idle.
    return machine->setState(GUARD_RETURN);
}

StateReturnType AITunnelNetworkGuardState::update()
{
    static const KindOfType projectile = KindOfMaskType::bitOf("PROJECTILE");
    const Object* unit = getMachineOwner();
    // Stricter than the jet test of the other guards: any unit out of ammunition gives up,
    // projectiles excepted.
    if (unit == nullptr || (unit->isOutOfAmmo() && !unit->hasKindOf(projectile)))
        return STATE_FAILURE;
    return updateHoldingOrders();
}
