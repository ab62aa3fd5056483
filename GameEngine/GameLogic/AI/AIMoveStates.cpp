/*
 * Runs the movement states of a unit's AI state machine, from an ordinary walk to a goal to
 * wandering, fleeing, evacuating on arrival and leaving the game. The shared base state does the
 * real work: on entry it settles the goal and asks the AI module for a path, and on each update it
 * waits for that path, follows it, replans when blocked or when the goal has shifted, and reports
 * arrival. The derived states set the goal and the adjust flag first and then hand over to the
 * base. Several replace the path request, which the base calls both on entry and when replanning,
 * to limit or skip new paths. Exit stops the unit and undoes whatever the state had set on the
 * object or the machine.
 */
#include "GameEngine/GameLogic/AI/AIMoveStates.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/AI/PathfindCell.h"
#include "GameEngine/GameLogic/AI/PathfindLayerEnum.h"
#include "GameEngine/GameLogic/AI/UnitAIBits.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>

namespace {

using LogicHelpers::currentFrame;

using LogicHelpers::hasKind;

using LogicHelpers::distanceSquared2D;

using LogicHelpers::layerAt;

void issue(Object& object, const AICommandRecord& command)
{
    if (AIUpdate* ai = aiUpdateOf(&object))
        ai->dispatchCommand(command);
}

} // namespace

// Extends a finished path by one node. The old end is remembered before the append because its
// optimized link must lead to the new node; otherwise a walk along the optimized links would stop
// at the old end.
void appendToPathEnd(Path& path, const Coord3D& position, int32_t layer)
{
    PathNode* previous = path.getLastNode();
    path.appendNode(position, layer);
    // If the append left the last node unchanged, linking would make that node its own successor,
    // so it is skipped.
    if (previous != nullptr && path.getLastNode() != previous)
        previous->setNextOptimized(path.getLastNode());
}

// Rate-limited search for a repulsor within vision range. The countdown belongs to the caller and
// is changed here, so a caller has to pass the same variable on each call.
bool repulsorNear(Object& object, int32_t& countdown, int32_t interval)
{
    if (!hasKind(object, UnitAIBits::get().canBeRepulsed))
        return false;
    // The search runs once the countdown drops below zero. Starting from 0, the first call
    // searches at once; with an interval of 10, the next ten calls return false and the eleventh
    // searches again. A false result can therefore also mean that no search was made.
    if (--countdown >= 0)
        return false;
    countdown = interval;
    return TheAI != nullptr && TheAI->findClosestRepulsor(object, object.getVisionRange()) != nullptr;
}

// ---------------------------------------------------------------------------------------------
// AIInternalMoveToState

AIInternalMoveToState::AIInternalMoveToState(StateMachine* machine, const char* name) : State(machine, name) {}

AIUpdate* AIInternalMoveToState::ownerAI() const
{
    return aiUpdateOf(getMachineOwner());
}

// The goal may be shifted only if the unit is not parachuting, its AI permits it and this state
// still has its own flag set. One refusal is enough, and the answer can change between updates.
bool AIInternalMoveToState::mayAdjustGoal() const
{
    const Object* object = getMachineOwner();
    if (object != nullptr && object->testStatus(OBJECT_STATUS_PARACHUTING))
        return false;
    const AIUpdate* ai = ownerAI();
    if (ai != nullptr && !ai->mayAdjustDestination())
        return false;
    return m_adjustDestination;
}

// Plays the start sound if the template has one and falls back to the loop sound otherwise, so the
// two are not played together. Both come in a damaged variant, used once the body state is worse
// than BODY_DAMAGED.
void AIInternalMoveToState::startMoveSound()
{
    m_moveSoundHandle = 0;
    const Object* object = getMachineOwner();
    const ThingTemplate* thing = object != nullptr ? object->resolvedTemplate() : nullptr;
    if (thing == nullptr || TheLogicAudioQueue == nullptr)
        return;
    const BodyModuleInterface* body = object->getBodyModule();
    const bool damaged = body != nullptr && body->getDamageState() > BODY_DAMAGED;
    const AudioEventRTS& start = thing->getAudio(damaged ? TTAUDIO_soundMoveStartDamaged : TTAUDIO_soundMoveStart);
    const AudioEventRTS& loop = thing->getAudio(damaged ? TTAUDIO_soundMoveLoopDamaged : TTAUDIO_soundMoveLoop);
    const bool isStart = !start.getEventName().isEmpty();
    const AudioEventRTS& chosen = isStart ? start : loop;
    if (chosen.getEventName().isEmpty())
        return;
    AudioEventRTS event(chosen);
    event.attachToObject(object->getID());
    const AudioHandle handle = TheLogicAudioQueue->addAudioEvent(event);
    // Only a loop has to be stopped later, so only its handle is kept. A start sound leaves the
    // handle at 0 and stopMoveSound lets it play out.
    if (!isStart)
        m_moveSoundHandle = static_cast<int32_t>(handle);
}

void AIInternalMoveToState::stopMoveSound()
{
    if (m_moveSoundHandle != 0 && TheLogicAudioQueue != nullptr)
        TheLogicAudioQueue->removeAudioEvent(static_cast<AudioHandle>(m_moveSoundHandle));
    m_moveSoundHandle = 0;
}

// Derived states must have set m_goalPosition and m_adjustDestination before calling this, since
// both are used here to reserve cells and to request the path.
StateReturnType AIInternalMoveToState::onEnter()
{
    // Cleared before the early return below, so that a failed entry leaves no stale handle for
    // onExit to remove.
    m_moveSoundHandle = 0;
    Object* object = getMachineOwner();
    AIUpdate* ai = ownerAI();
    // Picks up a request that a derived state made just before calling this. States whose
    // requestNewPath does not set the flag itself depend on it to wait for their path.
    m_waitingForPath = ai != nullptr && ai->isWaitingForPath();
    if (object == nullptr || object->testStatus(OBJECT_STATUS_IMMOBILE))
        return STATE_FAILURE;
    if (ai != nullptr) {
        if (Locomotor* locomotor = ai->getCurrentLocomotor()) {
            locomotor->restartNearGoalTimer();
            // An ultra accurate locomotor has to reach the exact point, so the goal is neither
            // shifted here nor in the path request that follows.
            if (locomotor->getFlag(Locomotor::ULTRA_ACCURATE))
                m_adjustDestination = false;
        }
        ai->markMovementStarted();
    }

    GridPathfinder* pathfinder = GridPathfinder::installed();
    const PhysicsBehaviorInterface* physics = physicsOf(*object);
    if (physics != nullptr && physics->isDrivingForceActive()) {
        const PathfindCell* cell =
            pathfinder != nullptr ? pathfinder->cellAtWorld(object->getLayer(), *object->getPosition()) : nullptr;
        // A position without a cell counts as climbing here, provided a pathfinder is installed;
        // without one the unit is shown as moving.
        const bool climbing = pathfinder != nullptr && (cell == nullptr || cell->getType() == CELL_CLIFF);
        object->setModelConditionState(climbing ? UnitAIBits::get().climbing : UnitAIBits::get().moving);
    } else if (hasKind(*object, UnitAIBits::get().dozer) && hasKind(*object, UnitAIBits::get().harvester)) {
        object->setModelConditionState(UnitAIBits::get().moving);
    }

    // Beyond the checks in mayAdjustGoal, this also leaves out objects with the RIDER8 status,
    // whose goal is not shifted or reserved at this point.
    if (!object->testStatus(OBJECT_STATUS_PARACHUTING) && (ai == nullptr || ai->mayAdjustDestination()) &&
        m_adjustDestination && !object->testStatus(OBJECT_STATUS_RIDER8) && pathfinder != nullptr && ai != nullptr) {
        // The nearby adjustment takes the locomotor set into account; snapping to a free cell is
        // the fallback when it finds nothing. The reservation comes last because it must cover the
        // goal as finally adjusted.
        if (!pathfinder->adjustGoalNearby(*object, ai->getLocomotorSet(), m_goalPosition, nullptr))
            pathfinder->snapGoalToFreeCell(*object, m_goalPosition);
        pathfinder->reserveGoalCells(*object, m_goalPosition, layerAt(m_goalPosition));
    }

    if (!requestNewPath()) {
        if (ai != nullptr)
            ai->requestStop();
        return STATE_FAILURE;
    }
    if (ai != nullptr) {
        ai->setPathLookAhead(0.0f);
        // Lifts any speed limit left from an earlier move. A caller that wants a limit has to set
        // it after this method returns, as AIMoveToState does for formations.
        ai->setDesiredSpeed(AIUpdate::NO_SPEED_LIMIT);
    }
    startMoveSound();
    return STATE_CONTINUE;
}

// Default request: ask for a path to the current goal and mark the state as waiting. Returning
// false makes the caller fail the state; returning true does not mean that a path exists yet.
bool AIInternalMoveToState::requestNewPath()
{
    AIUpdate* ai = ownerAI();
    if (ai == nullptr)
        return false;
    m_waitingForPath = true;
    ai->requestPath(m_goalPosition, mayAdjustGoal());
    ai->markMovementStarted();
    return true;
}

bool AIInternalMoveToState::goalMoved(const Coord3D& pathGoal) const
{
    // Unmoved while the goal stays within a tenth of the remaining distance of where it was.
    const Object* object = getMachineOwner();
    // Both sides are squared, so 0.01 stands for a tenth. With the unit 200 away from the goal,
    // the goal must have moved more than 20 from where the path was aimed; at 50 away, more than 5
    // is enough. The owner is not tested for null, so callers must have done that.
    return distanceSquared2D(m_goalPosition, pathGoal) >
           0.01f * distanceSquared2D(*object->getPosition(), m_goalPosition);
}

StateReturnType AIInternalMoveToState::update()
{
    Object* object = getMachineOwner();
    AIUpdate* ai = ownerAI();
    if (object == nullptr || ai == nullptr)
        return STATE_FAILURE;
    const uint32_t now = currentFrame();
    GridPathfinder* pathfinder = GridPathfinder::installed();

    if (m_waitingForPath) {
        // Restarted on each waiting frame, so the delay before testing for a moved goal counts
        // from the path's arrival and not from its request.
        m_pathFrame = now;
        if (ai->isWaitingForPath())
            return STATE_CONTINUE;
        // The AI has stopped waiting but holds no path, so the search found nothing and the move
        // fails.
        if (ai->getPath() == nullptr)
            return STATE_FAILURE;
        // Remembers which goal this path was made for; goalMoved later compares the live goal with
        // it.
        m_pathGoalPosition = m_goalPosition;
        m_waitingForPath = false;
        if (pathfinder != nullptr) {
            // The path may end somewhere other than the requested goal, so the reservation moves
            // to the cells of its real last node. If the goal may not be adjusted, the unit gives
            // up its reservation.
            const PathNode* last = ai->getPath()->getLastNode();
            if (mayAdjustGoal() && last != nullptr)
                pathfinder->reserveGoalCells(*object, last->getPosition(), last->getLayer());
            else
                pathfinder->removeGoalReservation(*object);
        }
    }

    bool replan = ai->isBlocked() || ai->getPath() == nullptr;
    if (ai->getBlockedFrames() > BLOCKED_REPLAN_FRAMES) {
        replan = true;
        m_blockedReplanFrame = now;
    }

    // Model conditions: CLIMBING or RAPPELLING on a cliff cell away from the cliff's edge.
    int wanted = UnitAIBits::get().moving;
    const PathfindCell* cell =
        pathfinder != nullptr ? pathfinder->cellAtWorld(object->getLayer(), *object->getPosition()) : nullptr;
    if (cell != nullptr && cell->getType() == CELL_CLIFF && !cell->isNearCliff()) {
        wanted = UnitAIBits::get().climbing;
        object->clearModelConditionState(UnitAIBits::get().rappelling);
    }
    // After a long enough block the unit drops its moving condition, so it does not appear to walk
    // on the spot. The condition returns on the first update with a lower blocked count.
    if (ai->getBlockedFrames() > BLOCKED_STILL_FRAMES) {
        object->clearModelConditionState(UnitAIBits::get().moving);
    } else if (wanted == UnitAIBits::get().moving) {
        object->clearModelConditionState(UnitAIBits::get().climbing);
        object->clearModelConditionState(UnitAIBits::get().rappelling);
        object->setModelConditionState(wanted);
    } else {
        object->setModelConditionState(UnitAIBits::get().moving);
        object->setModelConditionState(wanted);
    }

    // For a flying projectile the path counts as very old, which removes the delay and has the
    // goal tested for movement on practically every update, so it can follow a moving target.
    if (ai->hasLocomotorForSurface(LOCOMOTORSURFACE_AIR) && !ai->isDoingGroundMovement() &&
        hasKind(*object, UnitAIBits::get().projectile))
        m_pathFrame = 0;
    if (ai->getPath() != nullptr)
        ai->setLocomotorGoalPath();

    // A block or a lost path replans at once. A shifted goal replans only after the path has
    // reached a minimum age, which keeps a steadily moving target from causing a new request on
    // each frame.
    if (replan || (now - m_pathFrame > GOAL_MOVED_REPLAN_FRAMES && goalMoved(m_pathGoalPosition))) {
        if (!requestNewPath())
            return STATE_FAILURE;
        // With no older path to follow, the unit waits for the new one. If one is still there, it
        // goes on along it in the meantime.
        if (ai->getPath() == nullptr)
            return STATE_CONTINUE;
        ai->setLocomotorGoalPath();
    }

    const float distance = ai->getLocomotorDistanceToGoal();
    const Locomotor* locomotor = ai->getCurrentLocomotor();
    if (locomotor == nullptr || distance >= locomotor->getCloseEnoughDist())
        return STATE_CONTINUE;
    // On the ground, the locomotor's own distance is not enough: the unit must also be near the
    // path's last node, measured in 2D, or near the goal if there is no node. This can hold back
    // success after the close-enough test has passed.
    if (ai->isDoingGroundMovement()) {
        const PathNode* last = ai->getPath() != nullptr ? ai->getPath()->getLastNode() : nullptr;
        const Coord3D& end = last != nullptr ? last->getPosition() : m_goalPosition;
        if (distanceSquared2D(*object->getPosition(), end) > ARRIVAL_NODE_DISTANCE * ARRIVAL_NODE_DISTANCE)
            return STATE_CONTINUE;
    }
    if (mayAdjustGoal())
        ai->clearLocomotorGoal();
    return STATE_SUCCESS;
}

void AIInternalMoveToState::onExit(StateExitType)
{
    stopMoveSound();
    Object* object = getMachineOwner();
    AIUpdate* ai = ownerAI();
    if (ai == nullptr || object == nullptr)
        return;
    ai->requestStop();
    const Locomotor* locomotor = ai->getCurrentLocomotor();
    // An ultra accurate ground unit on a team that ends less than 10 units from its goal (100 is
    // the squared distance) stops exactly on it, with snapping off. At 8 units away, 64 is below
    // 100 and this applies. It follows requestStop so that it refines a stop already requested.
    if (object->getTeam() != nullptr && ai->isDoingGroundMovement() && locomotor != nullptr &&
        locomotor->getFlag(Locomotor::ULTRA_ACCURATE) &&
        distanceSquared2D(m_goalPosition, *object->getPosition()) < 100.0f) {
        ai->setStopPosition(m_goalPosition);
        ai->setStopSnapping(false);
    }
}

// Derived states call this before transferring their own fields. The order of the fields is the
// layout of the saved data, so moving one would misread existing saves.
void AIInternalMoveToState::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    xfer.xferCoord3D(m_goalPosition);
    xfer.xferInt(m_goalLayer);
    xfer.xferBool(m_waitingForPath);
    xfer.xferCoord3D(m_pathGoalPosition);
    xfer.xferUnsignedInt(m_pathFrame);
    xfer.xferUnsignedInt(m_blockedReplanFrame);
    xfer.xferBool(m_adjustDestination);
}

// ---------------------------------------------------------------------------------------------
// AIMoveToState

Coord3D AIMoveToState::goalObjectPosition(const Object& goal) const
{
    Coord3D position = *goal.getPosition();
    const Object* object = getMachineOwner();
    if (object != nullptr && hasKind(*object, UnitAIBits::get().projectile)) {
        const float half = goal.getGeometryInfo().getBoundingCircleRadius() * 0.5f;
        position.z += half;
        if (position.z > goal.getPosition()->z)
            position.z += half;
    }
    return position;
}

StateReturnType AIMoveToState::onEnter()
{
    m_adjustDestination = true;
    AIUpdate* ai = ownerAI();
    const Object* goal = getMachineGoalObject();
    // When the goal is the very obstacle the AI is ignoring, the goal stays at that object and is
    // not shifted to a free cell beside it.
    if (goal != nullptr && ai != nullptr && goal->getID() == ai->getIgnoredObstacleID())
        m_adjustDestination = false;
    if (goal != nullptr)
        m_goalPosition = goalObjectPosition(*goal);
    else if (const Coord3D* position = getMachineGoalPosition())
        m_goalPosition = *position;
    const StateReturnType status = AIInternalMoveToState::onEnter();
    // Has to follow the base entry, which removes the speed limit. A unit with a formation then
    // keeps to its group's speed.
    if (AIGroup* group = ai != nullptr && ai->getFormationID() != 0 ? ai->getGroup() : nullptr)
        ai->setDesiredSpeed(group->getSpeed());
    return status;
}

StateReturnType AIMoveToState::update()
{
    Object* object = getMachineOwner();
    AIUpdate* ai = ownerAI();
    if (object == nullptr || ai == nullptr)
        return STATE_FAILURE;
    // When the unit's mood asks for it and this state allows conversion, an attack-move to the
    // same goal is dispatched and takes the place of this frame's movement step.
    if (m_mayConvert && (ai->getMoodActionFlags(1) & MOOD_ACTION_IGNORE_MOVE_TARGETS) != 0) {
        AICommandRecord command(AICMD_ATTACK_MOVE_TO_POSITION, CMD_FROM_AI);
        command.position = m_goalPosition;
        command.integer = 2147483647;
        ai->dispatchCommand(command);
        return STATE_CONTINUE;
    }
    const bool projectile = hasKind(*object, UnitAIBits::get().projectile);
    // A goal object is tracked anew on each update, so the base sees its movement through
    // goalMoved. A unit that is no projectile and has only a goal position keeps the goal settled
    // on entry, including any shift to a free cell.
    if (const Object* goal = getMachineGoalObject()) {
        m_goalPosition = *goal->getPosition();
        if (projectile) {
            m_goalPosition.z += goal->getGeometryInfo().getBoundingCircleRadius() * 0.5f;
            // A target above the projectile is overshot by the height difference to make it climb
            // more steeply: at height 50 with an aim point of 80, the goal becomes 110.
            if (m_goalPosition.z > object->getPosition()->z)
                m_goalPosition.z += m_goalPosition.z - object->getPosition()->z;
        }
        const PhysicsBehaviorInterface* goalPhysics = physicsOf(*goal);
        const PhysicsBehaviorInterface* ownPhysics = physicsOf(*object);
        if (goalPhysics != nullptr && ownPhysics != nullptr && !goal->testStatus(OBJECT_STATUS_IMMOBILE)) {
            const Coord3D velocity = goalPhysics->getVelocity();
            const float speed = goalPhysics->speedMagnitude();
            // The velocity is divided by the speed below, so a target at rest must be left out.
            if (speed > 0.0f) {
                const float dx = m_goalPosition.x - object->getPosition()->x;
                const float dy = m_goalPosition.y - object->getPosition()->y;
                const float dz = m_goalPosition.z - object->getPosition()->z;
                // Leads the target by half the distance it covers while the unit closes in. For a
                // target speed of 10, a distance of 200 and an own speed of 20, the lead is 10 *
                // 0.5 * 200 / 20 = 50. The floor of 5 avoids division by zero and keeps a unit
                // that is barely moving from aiming extremely far ahead.
                const float lead = speed * 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz) /
                                   std::max(5.0f, ownPhysics->speedMagnitude());
                m_goalPosition.x += velocity.x / speed * lead;
                m_goalPosition.y += velocity.y / speed * lead;
                m_goalPosition.z += velocity.z / speed * lead;
            }
        }
    } else if (projectile) {
        if (const Coord3D* position = getMachineGoalPosition()) {
            // Starts again from the machine's position on each update; otherwise the height
            // difference added below would pile up from frame to frame.
            m_goalPosition = *position;
            if (m_goalPosition.z > object->getPosition()->z)
                m_goalPosition.z += m_goalPosition.z - object->getPosition()->z;
        }
    }
    return AIInternalMoveToState::update();
}

// ---------------------------------------------------------------------------------------------
// AIMoveAndTightenState and AIMoveAwayFromRepulsorsState

StateReturnType AIMoveAndTightenState::onEnter()
{
    // Off during entry, so the base does not move or reserve the chosen goal. The update turns it
    // on once the path has arrived.
    m_adjustDestination = false;
    m_replanBudget = 1;
    m_waitingToEnableAdjust = true;
    Object* object = getMachineOwner();
    AIUpdate* ai = ownerAI();
    if (object == nullptr || ai == nullptr)
        return STATE_FAILURE;
    if (GridPathfinder* pathfinder = GridPathfinder::installed())
        pathfinder->removeGoalReservation(*object);
    if (const Coord3D* position = getMachineGoalPosition())
        m_goalPosition = *position;
    // The group's move chose this goal for closing ranks; the AI module has no path kind of its own
    // for that, so the unit takes an ordinary path to the goal.
    ai->requestPath(m_goalPosition, false);
    return AIInternalMoveToState::onEnter();
}

// An unblocked unit reports success without a new request, so the path asked for in onEnter stays
// in use. A blocked unit may request one adjustable path; when it is blocked again after that, the
// move fails.
bool AIMoveAndTightenState::requestNewPath()
{
    AIUpdate* ai = ownerAI();
    if (ai == nullptr)
        return false;
    if (!ai->isBlocked())
        return true;
    if (m_replanBudget < 1)
        return false;
    --m_replanBudget;
    m_waitingForPath = true;
    ai->requestPath(m_goalPosition, true);
    return true;
}

StateReturnType AIMoveAndTightenState::update()
{
    AIUpdate* ai = ownerAI();
    // Must run before the base update, which in this same call accepts the path and, with the flag
    // now set, reserves the cells at its end.
    if (m_waitingToEnableAdjust && ai != nullptr && ai->getPath() != nullptr && !ai->isWaitingForPath()) {
        m_adjustDestination = true;
        m_waitingToEnableAdjust = false;
    }
    return AIInternalMoveToState::update();
}

void AIMoveAndTightenState::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    AIInternalMoveToState::xfer(xfer);
    xfer.xferInt(m_replanBudget);
    xfer.xferBool(m_waitingToEnableAdjust);
}

StateReturnType AIMoveAwayFromRepulsorsState::onEnter()
{
    m_adjustDestination = false;
    Object* object = getMachineOwner();
    AIUpdate* ai = ownerAI();
    const Object* repulsor =
        object != nullptr && TheAI != nullptr ? TheAI->findClosestRepulsor(*object, object->getVisionRange()) : nullptr;
    if (repulsor == nullptr || ai == nullptr)
        return STATE_FAILURE;
    ai->chooseLocomotorSet(LOCOMOTORSET_PANIC);
    object->setModelConditionState(UnitAIBits::get().panicking);
    m_replanBudget = 1;
    m_waitingToEnableAdjust = true;
    if (GridPathfinder* pathfinder = GridPathfinder::installed())
        pathfinder->removeGoalReservation(*object);
    // Requested before the base entry, which takes over the AI's waiting state. The goal is
    // unknown until this path arrives.
    ai->requestSafePath(repulsor->getID());
    return AIInternalMoveToState::onEnter();
}

// Makes no request of its own. The base entry uses up the single budget, so the first later replan
// returns false and ends the state: the unit gets one escape path per entry.
bool AIMoveAwayFromRepulsorsState::requestNewPath()
{
    if (m_replanBudget < 1)
        return false;
    --m_replanBudget;
    return true;
}

StateReturnType AIMoveAwayFromRepulsorsState::update()
{
    AIUpdate* ai = ownerAI();
    if (m_waitingToEnableAdjust && ai != nullptr && ai->getPath() != nullptr && !ai->isWaitingForPath()) {
        // The end of the escape path becomes the goal before the base records it as the path's
        // goal, so the path does not look outdated to goalMoved.
        if (const PathNode* last = ai->getPath()->getLastNode())
            m_goalPosition = last->getPosition();
        m_adjustDestination = false;
        m_waitingToEnableAdjust = false;
    }
    return AIInternalMoveToState::update();
}

void AIMoveAwayFromRepulsorsState::onExit(StateExitType status)
{
    AIInternalMoveToState::onExit(status);
    if (Object* object = getMachineOwner())
        object->clearModelConditionState(UnitAIBits::get().panicking);
}

// ---------------------------------------------------------------------------------------------
// AIMoveOutOfTheWayState

StateReturnType AIMoveOutOfTheWayState::onEnter()
{
    m_adjustDestination = true;
    AIUpdate* ai = ownerAI();
    // The AI must already hold a path when this state starts, since the goal is read from the end
    // of that path.
    if (ai == nullptr || ai->getPath() == nullptr || ai->getPath()->getLastNode() == nullptr)
        return STATE_FAILURE;
    m_goalPosition = ai->getPath()->getLastNode()->getPosition();
    return AIInternalMoveToState::onEnter();
}

// Keeps the AI's current path and only sets the waiting flag, so that the next update accepts it
// afresh. A blocked unit is marked as moving away and its request for a new path is withdrawn.
bool AIMoveOutOfTheWayState::requestNewPath()
{
    m_waitingForPath = true;
    AIUpdate* ai = ownerAI();
    if (ai != nullptr && ai->isBlocked()) {
        ai->setMovingAway(true);
        ai->setBlockedNeedsNewPath(false);
    }
    return true;
}

StateReturnType AIMoveOutOfTheWayState::update()
{
    const Object* object = getMachineOwner();
    // A dead unit no longer stands in the way, so this counts as success and not as failure.
    if (object == nullptr || object->isEffectivelyDead())
        return STATE_SUCCESS;
    return AIInternalMoveToState::update();
}

void AIMoveOutOfTheWayState::onExit(StateExitType status)
{
    AIInternalMoveToState::onExit(status);
    if (AIUpdate* ai = ownerAI()) {
        ai->destroyPath();
        ai->setMovingAway(false);
        ai->clearMovedAsideFor();
    }
}

// ---------------------------------------------------------------------------------------------
// AIMoveAndEvacuateState

StateReturnType AIMoveAndEvacuateState::onEnter()
{
    // The machine stays locked for as long as this state runs; onExit releases it.
    getMachine()->lock();
    if (const Coord3D* position = getMachineGoalPosition())
        m_savedGoalPosition = *position;
    m_adjustDestination = true;
    if (const Object* goal = getMachineGoalObject())
        m_goalPosition = *goal->getPosition();
    else
        m_goalPosition = m_savedGoalPosition;
    return AIInternalMoveToState::onEnter();
}

StateReturnType AIMoveAndEvacuateState::update()
{
    Object* object = getMachineOwner();
    if (object == nullptr || object->isEffectivelyDead())
        return STATE_FAILURE;
    const StateReturnType status = AIInternalMoveToState::update();
    // Any end of the move leads to evacuation, a failed one included, so passengers also get out
    // when the goal cannot be reached.
    if (status == STATE_CONTINUE)
        return status;
    if (object->isEffectivelyDead())
        return STATE_FAILURE;
    AICommandRecord command(AICMD_EVACUATE, CMD_FROM_AI);
    command.integer = 0;
    issue(*object, command);
    return status;
}

void AIMoveAndEvacuateState::onExit(StateExitType status)
{
    getMachine()->unlock();
    // Puts back the goal position saved on entry, whatever happened to the machine's goal during
    // the move.
    getMachine()->setGoalPosition(&m_savedGoalPosition);
    AIInternalMoveToState::onExit(status);
}

void AIMoveAndEvacuateState::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    AIInternalMoveToState::xfer(xfer);
    xfer.xferCoord3D(m_savedGoalPosition);
}

// ---------------------------------------------------------------------------------------------
// AIMoveAndDeleteState

StateReturnType AIMoveAndDeleteState::onEnter()
{
    m_adjustDestination = false;
    getMachine()->lock();
    if (const Object* goal = getMachineGoalObject())
        m_goalPosition = *goal->getPosition();
    else if (const Coord3D* position = getMachineGoalPosition())
        m_goalPosition = *position;
    // The extra node can only be added once a path exists, so the update does it when the path has
    // arrived.
    m_appendFinalPoint = true;
    return AIInternalMoveToState::onEnter();
}

StateReturnType AIMoveAndDeleteState::update()
{
    Object* object = getMachineOwner();
    AIUpdate* ai = ownerAI();
    if (object == nullptr || ai == nullptr || object->isEffectivelyDead())
        return STATE_FAILURE;
    // The final point may lie where the unit could not normally stand, so the current locomotor is
    // told on each update to accept such positions.
    if (Locomotor* locomotor = ai->getCurrentLocomotor())
        locomotor->setAllowInvalidPosition(true);
    if (m_appendFinalPoint && !ai->isWaitingForPath() && ai->getPath() != nullptr) {
        if (TheTerrainLogic != nullptr)
            m_goalPosition.z = TheTerrainLogic->getGroundHeight(m_goalPosition.x, m_goalPosition.y);
        // Leads the unit from the end of the found path straight to the goal at ground height.
        // This comes before the base update because arrival is measured against the last node.
        appendToPathEnd(*ai->getPath(), m_goalPosition, LAYER_GROUND);
        m_appendFinalPoint = false;
    }
    const StateReturnType status = AIInternalMoveToState::update();
    // The object is destroyed when the move ends, whether it arrived or failed, so a unit without
    // a usable path does not stay behind.
    if (status != STATE_CONTINUE && TheGameLogic != nullptr)
        TheGameLogic->destroyObject(object);
    return status;
}

void AIMoveAndDeleteState::onExit(StateExitType status)
{
    getMachine()->unlock();
    AIInternalMoveToState::onExit(status);
}

void AIMoveAndDeleteState::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    AIInternalMoveToState::xfer(xfer);
    xfer.xferBool(m_appendFinalPoint);
}

// ---------------------------------------------------------------------------------------------
// AIPickUpCrateState

StateReturnType AIPickUpCrateState::onEnter()
{
    const Object* crate = getMachineGoalObject();
    if (crate == nullptr)
        return STATE_FAILURE;
    m_adjustDestination = true;
    m_goalPosition = *crate->getPosition();
    // The move itself does not start here; the update counts this delay down first and then runs
    // the base entry.
    m_startDelay = START_DELAY;
    return STATE_CONTINUE;
}

StateReturnType AIPickUpCrateState::update()
{
    if (m_startDelay == 0)
        return AIInternalMoveToState::update();
    const int32_t was = m_startDelay--;
    // The call that takes the counter from 1 to 0 starts the move and returns the result of that
    // entry, so a failure ends the state. With 3 left, two calls only wait, the third starts the
    // move and the fourth is the first to advance it.
    return was == 1 ? AIInternalMoveToState::onEnter() : STATE_CONTINUE;
}

void AIPickUpCrateState::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    AIInternalMoveToState::xfer(xfer);
    xfer.xferInt(m_startDelay);
    // A negative counter would go on falling without passing 1, and the move would never start, so
    // values outside 0 to START_DELAY are rejected.
    if (m_startDelay < 0 || m_startDelay > START_DELAY)
        throw SAVE_CODE_INVALID_DATA;
    // The base has already transferred the goal, so it appears twice in the data. This second copy
    // is part of the layout and is the one that remains after loading.
    xfer.xferCoord3D(m_goalPosition);
}

// ---------------------------------------------------------------------------------------------
// AIWanderInPlaceState

void AIWanderInPlaceState::pickGoal()
{
    const AIUpdate* ai = ownerAI();
    const Locomotor* locomotor = ai != nullptr ? ai->getCurrentLocomotor() : nullptr;
    // The radius is counted in steps of 10 units: a wanderAboutPointRadius of 42 gives 4 steps, so
    // each axis is offset by a multiple of 10 up to 40 either way. Without a locomotor it is 3
    // steps.
    const int32_t radius = locomotor != nullptr
                               ? static_cast<int32_t>(std::lround(locomotor->values().wanderAboutPointRadius / 10.0f))
                               : 3;
    const int32_t a = getLogicRandomInt(-radius, radius, __FILE__, __LINE__);
    const int32_t b = getLogicRandomInt(-radius, radius, __FILE__, __LINE__);
    // Offsets start from the fixed centre and not from the last goal, so the unit does not drift
    // away over time.
    m_goalPosition = m_wanderCentre;
    m_goalPosition.x += 10.0f * static_cast<float>(a);
    m_goalPosition.y += 10.0f * static_cast<float>(b);
}

StateReturnType AIWanderInPlaceState::onEnter()
{
    Object* object = getMachineOwner();
    AIUpdate* ai = ownerAI();
    if (object == nullptr)
        return STATE_FAILURE;
    m_wanderCentre = *object->getPosition();
    // Comes before pickGoal, which reads the wander radius from the current locomotor.
    if (ai != nullptr)
        ai->chooseLocomotorSet(LOCOMOTORSET_WANDER);
    pickGoal();
    m_checkCountdown = 0;
    // Gives an interval from 10 to 17 depending on the id, so that units which start together do
    // not all keep searching on the same frames; id 13 gives 15.
    m_checkInterval = 10 + static_cast<int32_t>(object->getID() % 8);
    return AIInternalMoveToState::onEnter();
}

StateReturnType AIWanderInPlaceState::update()
{
    const StateReturnType status = AIInternalMoveToState::update();
    Object* object = getMachineOwner();
    if (ownerAI() == nullptr || object == nullptr)
        return STATE_FAILURE;
    if (repulsorNear(*object, m_checkCountdown, m_checkInterval))
        return STATE_FAILURE;
    // Arrival and failure are treated alike: a new goal is picked and the move restarts. The state
    // therefore does not finish by itself, but ends with a failure when a repulsor is near or the
    // owner or its AI is gone.
    if (status != STATE_CONTINUE) {
        pickGoal();
        AIInternalMoveToState::onEnter();
    }
    return STATE_CONTINUE;
}

void AIWanderInPlaceState::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    AIInternalMoveToState::xfer(xfer);
    xfer.xferCoord3D(m_wanderCentre);
    xfer.xferInt(m_checkInterval);
    xfer.xferInt(m_checkCountdown);
}
