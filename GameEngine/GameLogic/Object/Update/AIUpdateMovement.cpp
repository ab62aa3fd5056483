// AIUpdate, the movement half: path requests and their scheduling through the pathfinder's request
// queue, the computations the queue calls back, the frame's movement step along the path and the
// collision rules that decide which of two units yields.
//
// Scheduling: a request made 3 or more frames after the last computation queues the unit at once;
// an earlier one (or one the full queue refuses) sets the retry frame, and the frame update queues
// the unit when that frame comes. Everything here runs on the logic thread and draws no random
// numbers.

#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"

#include "GameEngine/Common/GameSetup/GameInfo.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/AI/PathfindCell.h"
#include "GameEngine/GameLogic/AI/PathfindLayerEnum.h"
#include "GameEngine/GameLogic/AI/UnitAIBits.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr float STEER_ALIGNMENT_TOLERANCE = 0.10471976f; // 6 degrees
constexpr float NARROW_BLOCKING_CONE = 0.5890486f;
constexpr float WIDE_BLOCKING_CONE = 0.7853982f;
constexpr float RIGHT_ANGLE = HALF_PI;
// processCollision returns at once for this many frames after a stuck unit asks again for a path,
// which gives it time to push through whatever held it.
constexpr int32_t COLLISION_IGNORE_FRAMES = 60;
constexpr float STOP_SNAP_DISTANCE = 20.0f;
constexpr float STOP_SNAP_FRAMES = 30.0f;
// A contact weapon's path end this close to the target is moved onto it; one ending this close to
// the unit is no approach at all.
constexpr float CONTACT_GOAL_SNAP = 30.0f;
constexpr float CONTACT_NO_APPROACH = 10.0f;

// Without a game logic the frame reads as 0, so the frame comparisons below still have a value to
// work with.
uint32_t logicFrame()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

// One more frame on a blocked/unblocked counter; a count loaded from a save can sit at the top of
// the range, where it stays instead of wrapping.
void countFrame(int32_t& counter)
{
    if (counter < INT32_MAX)
        ++counter;
}

using LogicHelpers::hasKind;

using LogicHelpers::distanceSquared2D;

using LogicHelpers::distance3D;

// Looks at x and y only and counts the edges as inside. With no terrain loaded, every position is
// inside.
bool insideTerrainExtent(const Coord3D& position)
{
    if (TheTerrainLogic == nullptr)
        return true;
    Region3D extent{};
    TheTerrainLogic->getExtent(extent);
    return position.x >= extent.lo.x && position.x <= extent.hi.x && position.y >= extent.lo.y &&
           position.y <= extent.hi.y;
}

// Links every node of a path built by hand to the next one, so the unit steers through each.
void linkNodesInOrder(Path& path)
{
    // The walk stops at the last node, which has no next one to link. An empty path or one of a
    // single node is left as it is.
    for (PathNode* node = path.getFirstNode(); node != nullptr && node->getNext() != nullptr; node = node->getNext())
        node->setNextOptimized(node->getNext());
}

// The pathfinder's ignored obstacle for the length of one search.
class IgnoredObstacleScope {
public:
    IgnoredObstacleScope(GridPathfinder& pathfinder, ObjectID id) : m_pathfinder(pathfinder)
    {
        m_pathfinder.setIgnoreObstacleID(id);
    }
    // The end of the scope clears the obstacle instead of restoring an earlier one, so two scopes
    // on one pathfinder must not be nested: the inner one would end the outer one's exemption.
    ~IgnoredObstacleScope() { m_pathfinder.setIgnoreObstacleID(INVALID_ID); }
    // A copy would clear the obstacle when it is destroyed, while the original search could still
    // be running.
    IgnoredObstacleScope(const IgnoredObstacleScope&) = delete;
    IgnoredObstacleScope& operator=(const IgnoredObstacleScope&) = delete;

private:
    GridPathfinder& m_pathfinder;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Requests and scheduling

void AIUpdate::setObstacleToIgnore(const Object* object)
{
    m_ignoreObstacleID = object != nullptr ? object->getID() : INVALID_ID;
}

// Leaves m_blockedInARow alone: that count feeds the deadlock rule in processCollision and has to
// survive a new path.
void AIUpdate::clearBlockedState()
{
    m_blockedFrames = 0;
    m_isBlocked = false;
    m_isBlockedAndStuck = false;
}

void AIUpdate::schedulePathRequest(uint32_t retryFrames)
{
    const uint32_t now = logicFrame();
    // The distance is unsigned, and the second test lets a request through when the last
    // computation lies ahead of the present frame. With a spacing of 3 and a last computation at
    // frame 100, a request at 102 has to wait and one at 103 is queued.
    if (now - m_lastPathFrame >= PATH_REQUEST_SPACING || now < m_lastPathFrame) {
        GridPathfinder* pathfinder = GridPathfinder::installed();
        if (pathfinder == nullptr || pathfinder->queueForPath(getObject()->getID()))
            return;
        // A full queue: try again at the retry frame rather than waiting for ever.
    }
    // This frame has two readers: the retry that queues the unit later, and computeQueuedPath,
    // which keeps the request waiting as long as the frame lies ahead.
    m_pathRetryFrame = now + retryFrames;
    // The wake frame is only ever brought forward here; a unit due to wake sooner than the retry
    // keeps its earlier time. Nothing is rescheduled while the unit's own update is running.
    if (!m_insideUpdate && getObject() != nullptr && getWakeFrameDelay() > static_cast<UpdateSleepTime>(retryFrames))
        setWakeFrame(getObject(), static_cast<UpdateSleepTime>(retryFrames));
}

// The retry frame is cleared first, so a request withdrawn in the meantime, for instance by
// destroyPath, ends here without being queued. A queue that refuses the unit again sets a new
// retry frame.
void AIUpdate::retryPathRequest()
{
    m_pathRetryFrame = 0;
    if (!m_waitingForPath)
        return;
    GridPathfinder* pathfinder = GridPathfinder::installed();
    if (pathfinder != nullptr && !pathfinder->queueForPath(getObject()->getID()))
        m_pathRetryFrame = logicFrame() + PATH_RETRY_FRAMES;
}

// Every request sets all three kind flags, because computeQueuedPath tests safe, closest and
// attack in that order and a flag left over from an earlier request would pick the wrong search.
void AIUpdate::requestClosestPath(const Coord3D& destination)
{
    m_requestedDestination = destination;
    m_isClosestPath = true;
    m_isAttackPath = false;
    m_isSafePath = false;
    m_pathReservesGoal = true;
    m_pathGoalObjectID = INVALID_ID;
    m_waitingForPath = true;
    schedulePathRequest(PATH_RETRY_FRAMES);
}

// The victim is kept as an ID and looked up again when the queue calls back, since it may be gone
// by then; the destination then serves as the target.
void AIUpdate::requestAttackPath(ObjectID victim, const Coord3D& destination)
{
    m_requestedDestination = destination;
    m_isAttackPath = true;
    m_isClosestPath = false;
    m_isSafePath = false;
    m_pathReservesGoal = false;
    m_pathGoalObjectID = victim;
    m_waitingForPath = true;
    // Stops the unit from driving along its old path while it waits. The path itself stays,
    // because computeAttackPath may decide to keep it.
    clearLocomotorGoal();
    schedulePathRequest(PATH_RETRY_FRAMES);
}

void AIUpdate::requestPath(const Coord3D& destination, bool reserveGoalCells)
{
    m_requestedDestination = destination;
    m_isAttackPath = false;
    m_isClosestPath = false;
    m_isSafePath = false;
    m_pathReservesGoal = reserveGoalCells;
    m_pathGoalObjectID = INVALID_ID;
    // A stuck unit that asks again ignores collisions for a while. Clearing the flag also means
    // that computePath drops the old path and searches afresh instead of patching it, unless the
    // unit is marked stuck again before the queue reaches it.
    if (m_path != nullptr && m_isBlockedAndStuck) {
        m_ignoreCollisionsUntil = logicFrame() + COLLISION_IGNORE_FRAMES;
        clearBlockedState();
    }
    // A straight flight needs no grid search, so it is computed on the spot and bypasses the queue
    // and its spacing.
    if (hasLocomotorForSurface(LOCOMOTORSURFACE_AIR) && !isDoingGroundMovement()) {
        m_waitingForPath = false;
        computeAircraftPath(destination);
        return;
    }
    m_waitingForPath = true;
    schedulePathRequest(PLAIN_PATH_RETRY_FRAMES);
}

void AIUpdate::requestSafePath(ObjectID repulsor)
{
    // The search keeps away from two repulsors, the current one and the one before. Repeating the
    // same repulsor must not push out the older one: after A, B, B the pair is still B and A.
    if (m_repulsorID != repulsor)
        m_previousRepulsorID = m_repulsorID;
    m_repulsorID = repulsor;
    m_isSafePath = true;
    m_isAttackPath = false;
    m_isClosestPath = false;
    m_pathGoalObjectID = INVALID_ID;
    m_waitingForPath = true;
    schedulePathRequest(PATH_RETRY_FRAMES);
}

// ---------------------------------------------------------------------------------------------
// Computations

void AIUpdate::reserveGoalAtPathEnd()
{
    // Does nothing without a path, so callers may use it after a computation that succeeded
    // without producing one. The layer comes from the last node, so a path ending on a bridge
    // reserves cells on the bridge.
    GridPathfinder* pathfinder = GridPathfinder::installed();
    if (pathfinder == nullptr || m_path == nullptr || m_path->getLastNode() == nullptr)
        return;
    const PathNode* last = m_path->getLastNode();
    pathfinder->reserveGoalCells(*getObject(), last->getPosition(), last->getLayer());
}

// Called when the unit's turn in the queue comes. It runs the search the request flags select,
// then either leaves the request waiting for a retry or wakes the unit.
void AIUpdate::computeQueuedPath()
{
    // The request may have been withdrawn between queueing and this call, for example by
    // destroyPath.
    if (!m_waitingForPath)
        return;
    m_waitingForPath = false;
    Object& object = *getObject();
    GridPathfinder* pathfinder = GridPathfinder::installed();
    const PathfindMover mover = PathfindMover::of(m_locomotors.set);
    const bool ground = isDoingGroundMovement();

    if (pathfinder == nullptr) {
        // Without a grid every request is a straight line.
        computeAircraftPath(m_requestedDestination);
    } else if (m_isSafePath) {
        destroyPath();
        const Object* repulsor = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(m_repulsorID) : nullptr;
        const Object* previous = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(m_previousRepulsorID) : nullptr;
        // A repulsor that no longer exists is replaced by a fixed point at (-1000, -1000), and a
        // missing earlier one by the first point, so the search gets two positions in every case.
        const Coord3D first = repulsor != nullptr ? *repulsor->getPosition() : Coord3D{-1000.0f, -1000.0f, 0.0f};
        const Coord3D second = previous != nullptr ? *previous->getPosition() : first;
        const float radius = object.getVisionRange() + (TheAI != nullptr ? TheAI->getAiData().repulsedDistance : 0.0f);
        m_path = pathfinder->findSafePath(&object, mover, first, second, radius);
        m_lastPathFrame = logicFrame();
    } else if (m_isClosestPath) {
        // Only a unit moving on the ground asks for the closest cells; any other drops the request.
        if (ground) {
            destroyPath();
            Coord3D destination = m_requestedDestination;
            m_path = pathfinder->findClosestPath(&object, mover, *object.getPosition(), destination,
                                                 m_isBlockedAndStuck, 0.2f);
            if (m_path != nullptr)
                reserveGoalAtPathEnd();
            m_lastPathFrame = logicFrame();
        }
    } else {
        Coord3D destination = m_requestedDestination;
        bool done = false;
        if (m_isAttackPath) {
            Object* victim = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(m_pathGoalObjectID) : nullptr;
            if (computeAttackPath(victim, &destination)) {
                // computeAttackPath also succeeds when the unit can already fire from where it
                // stands. There is no path then, and the reservation does nothing.
                if (ground)
                    reserveGoalAtPathEnd();
                done = true;
            } else {
                // No attack path was found, so the request turns into a plain move to a spot near
                // the victim. The victim is ignored as an obstacle, since its own cells could
                // otherwise close off the goal. Without a victim the requested destination stands.
                m_isAttackPath = false;
                if (victim != nullptr) {
                    destination = *victim->getPosition();
                    pathfinder->adjustGoalForAttack(object, mover, destination);
                    m_ignoreObstacleID = victim->getID();
                }
            }
        }
        if (!done) {
            computePath(destination);
            if (m_pathReservesGoal && ground)
                reserveGoalAtPathEnd();
        }
    }

    // A search that gave up for now has put the retry frame ahead, while destroyPath has cleared
    // the waiting flag. Setting it again keeps the request alive until retryPathRequest picks it
    // up.
    if (logicFrame() < m_pathRetryFrame)
        m_waitingForPath = true;
    // The unit is woken whether or not a path was found, because doLocomotor may have put it to
    // sleep until this result.
    if (!m_waitingForPath)
        wakeUpNow();
}

// Computes a route to the position and installs it as the current path: a straight line where the
// grid has no say or the way is clear, a repaired path for a stuck unit, otherwise a full search
// with a fallback to the closest approach. Returns whether the unit has a path afterwards.
bool AIUpdate::computePath(const Coord3D& requested)
{
    Coord3D destination = requested;
    // A stuck unit keeps its path for the moment, since patchPath below repairs it instead of
    // starting over.
    if (!m_isBlockedAndStuck)
        destroyPath();
    Object& object = *getObject();
    if (hasLocomotorForSurface(LOCOMOTORSURFACE_AIR) && !isDoingGroundMovement())
        return computeAircraftPath(destination);
    m_closestApproach = false;
    // With both ends off the map the grid has no cells to search. If only one end is outside, as
    // for a unit entering the map, the search goes on.
    if (!insideTerrainExtent(*object.getPosition()) && !insideTerrainExtent(destination))
        return computeAircraftPath(destination);
    GridPathfinder* pathfinder = GridPathfinder::installed();
    if (pathfinder == nullptr)
        return computeAircraftPath(destination);

    // A unit leaving its producer first takes the straight line out and has allies cleared off it,
    // then searches for the goal of its state. Clearing m_movingAway makes this happen once. The
    // line remains the path if the search below finds nothing.
    if (currentStateId() == AI_FOLLOW_EXIT_PATH && m_movingAway) {
        if (computeAircraftPath(destination)) {
            pathfinder->moveAlliesOffLine(object, destination);
            m_movingAway = false;
            if (const Coord3D* goal = m_stateMachine->getGoalPosition())
                destination = *goal;
        }
    }

    const PathfindMover mover = PathfindMover::of(m_locomotors.set);
    const uint32_t surfaces = mover.surfaces;
    // Read after the exit step above, because computeAircraftPath clears the stuck flag and
    // replaces the path. It is kept in a local because the steps below change both of its inputs.
    const bool keptWhileBlocked = m_path != nullptr && m_isBlockedAndStuck;
    Path* found = nullptr;
    {
        // The exemption covers the line test and each search in this block, and ends before allies
        // are asked to move.
        IgnoredObstacleScope ignore(*pathfinder, m_ignoreObstacleID);
        const PathfindFootprint footprint = GridPathfinder::footprintOf(&object);
        // A clear straight line makes a search needless. The shortcut is left out when goal cells
        // are to be reserved, so such a request goes through the search even over open ground.
        if (!m_pathReservesGoal &&
            pathfinder->isLinePassable(&object, surfaces, object.getLayer(), *object.getPosition(), destination,
                                       footprint.radius, footprint.centerInCell, false, false)) {
            // computeAircraftPath keeps a path that already ends at the destination. Without this
            // the blocked path would survive as if it were the new straight line.
            if (keptWhileBlocked)
                destroyPath();
            return computeAircraftPath(destination);
        }
        // The layer follows from the destination's height, so that a point on a bridge is tested
        // against the deck and not the ground below it.
        const int32_t layer = TheTerrainLogic != nullptr ? TheTerrainLogic->layerClosestToHeight(destination)
                                                         : static_cast<int32_t>(LAYER_GROUND);
        const bool isCrusher = object.getCrusherLevel() > 0;
        const bool acceptable =
            pathfinder->validMovementPosition(isCrusher, surfaces, pathfinder->cellAtWorld(layer, destination));
        if (acceptable) {
            if (keptWhileBlocked)
                found = pathfinder->patchPath(&object, mover, *m_path, true);
            else
                found = pathfinder->findPath(&object, mover, *object.getPosition(), destination);
        }
        // A destination that is unacceptable or cannot be reached is approached as closely as
        // possible. A failed patch does not come here: it drops the path further down and waits
        // for a retry.
        if (found == nullptr && !keptWhileBlocked) {
            found = pathfinder->findClosestPath(&object, mover, *object.getPosition(), destination, m_isBlockedAndStuck,
                                                0.2f);
            m_closestApproach = true;
            // The diagnostic log's path failure (a query only: nothing here changes the search).
            if (TheGameLogic != nullptr && TheWritableGlobalData != nullptr &&
                !TheWritableGlobalData->diagnosticLogFile.empty()) {
                const bool reachable = pathfinder->isGoalReachable(mover, *object.getPosition(), destination);
                const PathNode* end = found != nullptr ? found->getLastNode() : nullptr;
                TheGameLogic->aiEventLog().writePathFailureLine(&object, &destination, acceptable, reachable,
                                                                end != nullptr ? &end->getPosition() : nullptr);
            }
        }
    }

    const uint32_t now = logicFrame();
    if (found != nullptr) {
        // Only the old path is deleted here, after patchPath has finished reading it. destroyPath
        // would also clear the locomotor goal, the waiting flag and the attack flag.
        delete m_path;
        m_path = found;
        // An ultra-accurate locomotor goes to the exact destination and not to the point where the
        // search ended. The contact weapon case in computeAttackPath switches this flag on before
        // it calls here.
        if (m_locomotors.current != nullptr && m_locomotors.current->getFlag(Locomotor::ULTRA_ACCURATE) &&
            m_path->getLastNode() != nullptr)
            m_path->updateLastNode(destination, m_path->getLastNode()->getLayer());
        setLocomotorGoalPath();
        if (!hasKind(object, UnitAIBits::get().noCollide))
            pathfinder->moveAlliesAwayFromPath(object, *m_path);
    } else if (keptWhileBlocked) {
        // The patch failed, so the unit gives up its path, halts and tries again later.
        // destroyPath clears the waiting flag, and the retry frame set below is what makes
        // computeQueuedPath raise it again.
        destroyPath();
        if (!m_insideUpdate && getWakeFrameDelay() > static_cast<UpdateSleepTime>(PLAIN_PATH_RETRY_FRAMES))
            setWakeFrame(getObject(), static_cast<UpdateSleepTime>(PLAIN_PATH_RETRY_FRAMES));
        m_pathRetryFrame = now + PLAIN_PATH_RETRY_FRAMES;
        m_stopPosition = *object.getPosition();
        pathfinder->snapToCellCentre(object, m_stopPosition);
        // The cell centre is recorded as the stop position, but the unit is not drawn towards it.
        m_stopSnapping = false;
        clearLocomotorGoal();
        clearBlockedState();
    }
    // Failures count as computations too, so a unit without a route is still held to the request
    // spacing.
    m_lastPathFrame = now;
    m_blockedFrames = 0;
    m_isBlockedAndStuck = false;
    return m_path != nullptr;
}

// Builds a direct path without any grid search. It also serves ground units when there is no grid,
// when both ends are off the map or when the straight line is clear. The result is always true.
bool AIUpdate::computeAircraftPath(const Coord3D& destination)
{
    const PathNode* last = m_path != nullptr ? m_path->getLastNode() : nullptr;
    // A path that already ends within half a unit of the destination, height included, is kept: a
    // goal that shifts by 0.3 causes no rebuild, one that shifts by 2 does.
    if (last == nullptr || distance3D(last->getPosition(), destination) > 0.5f) {
        destroyPath();
        Object& object = *getObject();
        GridPathfinder* pathfinder = GridPathfinder::installed();
        if (pathfinder != nullptr && hasKind(object, UnitAIBits::get().aircraft) &&
            !hasKind(object, UnitAIBits::get().projectile)) {
            m_path = pathfinder->getAircraftPath(&object, destination);
        } else {
            Coord3D start = *object.getPosition();
            // The start is put at the destination's height, so the line is level from the first
            // node on.
            start.z = destination.z;
            m_path = new Path();
            m_path->appendNode(start, object.getLayer());
            m_path->appendNode(destination, LAYER_GROUND);
            linkNodesInOrder(*m_path);
        }
    }
    // Needed for a kept path as well, since the locomotor may have been following another goal in
    // the meantime.
    setLocomotorGoalPath();
    m_lastPathFrame = logicFrame();
    clearBlockedState();
    return true;
}

// Finds a place from which the current weapon can hit the victim or, without one, the position.
// True with no path means the unit can attack from where it is; false sends computeQueuedPath to
// its plain move.
bool AIUpdate::computeAttackPath(const Object* victim, const Coord3D* destination)
{
    const uint32_t now = logicFrame();
    // A unit that is stuck right after a computation would probably get the same path again. It
    // keeps the one it has and ignores collisions for a time instead.
    if (now - m_lastPathFrame <= 2 && m_path != nullptr && m_isBlockedAndStuck) {
        m_ignoreCollisionsUntil = now + COLLISION_IGNORE_FRAMES;
        clearBlockedState();
        return true;
    }
    Object& object = *getObject();
    const Weapon* weapon = object.getCurrentWeapon();
    if ((victim == nullptr && destination == nullptr) || weapon == nullptr)
        return false;
    GridPathfinder* pathfinder = GridPathfinder::installed();
    if (pathfinder == nullptr)
        return false;
    // A given destination takes precedence over the victim's position. The test above guarantees
    // that at least one of them is set.
    Coord3D target = destination != nullptr ? *destination : *victim->getPosition();

    // Already in reach with a clear view: no path is needed.
    const bool reaches =
        victim != nullptr ? weapon->isVictimInRange(&object, victim) : weapon->isPositionInRange(&object, target);
    // The view is checked only for a ground unit whose target is not an airborne victim. Any other
    // unit in range counts as having a clear shot.
    if (reaches && (!isDoingGroundMovement() || (victim != nullptr && victim->isSignificantlyAirborne()) ||
                    !pathfinder->isAttackViewBlockedByObstacle(object, *object.getPosition(), victim, target))) {
        destroyPath();
        return true;
    }

    const PathfindMover mover = PathfindMover::of(m_locomotors.set);
    if (weapon->getTemplate() != nullptr && weapon->getTemplate()->isContactWeapon()) {
        // A contact weapon must touch: the unit walks onto the target itself.
        destroyPath();
        // Makes computePath put the end of its path on the exact target, where a contact weapon
        // needs it.
        if (m_locomotors.current != nullptr)
            m_locomotors.current->setUltraAccurate(true);
        computePath(target);
        if (m_path == nullptr || m_path->getLastNode() == nullptr)
            return false;
        const PathNode* last = m_path->getLastNode();
        // An end 25 units from the target is moved onto it; one 40 units away stays, because the
        // search was stopped well short of the target.
        if (distance3D(last->getPosition(), target) <= CONTACT_GOAL_SNAP)
            m_path->updateLastNode(target, last->getLayer());
        // The last node is read again because the step above may have moved it. A path ending next
        // to the unit would get it nowhere, so the attack path counts as failed.
        if (distance3D(m_path->getLastNode()->getPosition(), *object.getPosition()) <= CONTACT_NO_APPROACH) {
            destroyPath();
            return false;
        }
        return true;
    }

    int32_t targetLayer = LAYER_GROUND;
    if (TheTerrainLogic != nullptr) {
        if (victim != nullptr && hasKind(*victim, UnitAIBits::get().bridge)) {
            // A bridge is attacked at the nearer end of its deck.
            Coord3D first{};
            Coord3D second{};
            TheTerrainLogic->getBridgeAttackPoints(*victim, first, second);
            const Coord3D& at = *object.getPosition();
            // If both ends are equally far, the first is taken, so the choice does not depend on
            // anything else.
            target = partitionDistanceSquared(at, 0.0f, first, 0.0f, FROM_CENTER_3D, nullptr) <=
                             partitionDistanceSquared(at, 0.0f, second, 0.0f, FROM_CENTER_3D, nullptr)
                         ? first
                         : second;
        }
        targetLayer = victim != nullptr ? victim->getLayer() : TheTerrainLogic->layerClosestToHeight(target);
        // The target is put at the height of its layer, which replaces the height given by the
        // caller or by the victim's position.
        target.z = TheTerrainLogic->getLayerHeight(target.x, target.y, targetLayer);
    }
    if (targetLayer != LAYER_GROUND && object.isSignificantlyAirborne()) {
        // Over a bridge in the air: straight at the target, the deck is no obstacle.
        const PathNode* last = m_path != nullptr ? m_path->getLastNode() : nullptr;
        if (last == nullptr || distance3D(last->getPosition(), target) > 0.5f) {
            destroyPath();
            m_path = new Path();
            m_path->appendNode(*object.getPosition(), object.getLayer());
            m_path->appendNode(target, targetLayer);
            linkNodesInOrder(*m_path);
        }
    } else {
        destroyPath();
        {
            IgnoredObstacleScope ignore(*pathfinder, m_ignoreObstacleID);
            m_path = pathfinder->findAttackPath(&object, mover, *object.getPosition(), victim, target, weapon);
        }
        if (m_path != nullptr && m_path->getLastNode() != nullptr) {
            // An end the weapon cannot hit from, close to the unit, is no approach: the unit heads
            // for the closest reachable free cell at the target instead.
            const Coord3D end = m_path->getLastNode()->getPosition();
            // An end out of weapon range is still accepted when it is more than 30 units away,
            // because walking there brings the unit closer. An end 12 units away that cannot hit
            // is replaced by the search below.
            const bool hits = weapon->isGoalPositionWithinAttackRange(&object, end, victim, &target);
            if (!hits && distance3D(end, *object.getPosition()) <= 30.0f) {
                destroyPath();
                Coord3D goal = target;
                pathfinder->adjustGoalNearby(object, mover, goal, nullptr);
                m_path = pathfinder->findClosestPath(&object, mover, *object.getPosition(), goal, false, 0.2f);
            }
        }
        if (m_path == nullptr)
            return false;
        // Allies are moved only if the search reports them in the way, unlike computePath, which
        // asks them after each search that found a path.
        if (m_path->isBlockedByAllies() && !hasKind(object, UnitAIBits::get().noCollide))
            pathfinder->moveAlliesAwayFromPath(object, *m_path);
    }
    setLocomotorGoalPath();
    m_lastPathFrame = now;
    clearBlockedState();
    return true;
}

// Also withdraws a pending request. Code that drops the path but still wants a new one has to set
// m_waitingForPath after this call.
void AIUpdate::destroyPath()
{
    delete m_path;
    m_path = nullptr;
    m_waitingForPath = false;
    m_isAttackPath = false;
    clearLocomotorGoal();
}

// Takes ownership: the path is deleted by the next destroyPath. It must not be the path already
// held, which is deleted before the assignment. The locomotor goal is left cleared, so the caller
// has to set it for the unit to move.
void AIUpdate::setPath(Path* path)
{
    destroyPath();
    m_path = path;
}

// Builds a path from the unit's position along the first link of each waypoint, with every
// waypoint shifted by the same offset: with an offset of (10, -5), a waypoint at (100, 200)
// becomes (110, 195). Without a waypoint the path holds the start alone. The locomotor goal is
// left cleared.
void AIUpdate::buildPathFromWaypoints(const Waypoint* first, const Coord2D& offset)
{
    destroyPath();
    Object& object = *getObject();
    Path* path = new Path();
    Coord3D start = *object.getPosition();
    path->appendNode(start, LAYER_GROUND);
    int32_t count = 0;
    // The count limits waypoint chains that loop back on themselves, which would otherwise never
    // end.
    for (const Waypoint* waypoint = first; waypoint != nullptr && count < MAX_WAYPOINT_PATH_NODES;
         waypoint = waypoint->getLink(0), ++count) {
        Coord3D position = *waypoint->getLocation();
        position.x += offset.x;
        position.y += offset.y;
        // The last node is the end of the chain or the one at the limit. It alone is moved to a
        // cell centre, since the unit comes to rest there and merely passes the others.
        const bool last = waypoint->getLink(0) == nullptr || count + 1 == MAX_WAYPOINT_PATH_NODES;
        if (last)
            if (GridPathfinder* pathfinder = GridPathfinder::installed())
                pathfinder->snapToCellCentre(object, position);
        path->appendNode(position, LAYER_GROUND);
    }
    linkNodesInOrder(*path);
    m_path = path;
    m_waitingForPath = false;
    wakeUpNow();
}

// ---------------------------------------------------------------------------------------------
// Queries

bool AIUpdate::isPositionReachable(const Coord3D* position) const
{
    // Without a grid every position counts as reachable, in line with computeQueuedPath, which
    // then draws straight lines.
    if (position == nullptr)
        return false;
    GridPathfinder* pathfinder = GridPathfinder::installed();
    return pathfinder == nullptr ||
           pathfinder->isGoalReachable(m_locomotors.set, *getObject()->getPosition(), *position);
}

bool AIUpdate::mayZonesConnect(const Coord3D& position) const
{
    GridPathfinder* pathfinder = GridPathfinder::installed();
    return pathfinder == nullptr ||
           pathfinder->zonesMayConnect(PathfindMover::of(m_locomotors.set), *getObject()->getPosition(), position);
}

bool AIUpdate::hasLocomotorForSurface(LocomotorSurfaceTypeMask surface) const
{
    // True if any one of the surfaces in the mask is covered, so a mixed mask does not ask for all
    // of them.
    return (m_locomotors.set.getValidSurfaces() & surface) != 0;
}

bool AIUpdate::isDoingGroundMovement() const
{
    const Object& object = *getObject();
    // Comes before the air tests: an unmanned unit of this kind is treated as a ground unit
    // although its locomotors are made for the air.
    if (object.isDisabledByType(DISABLED_UNMANNED) && hasKind(object, UnitAIBits::get().producedAtHelipad))
        return true;
    // An exact comparison: a set that covers air and ground is not decided here but by its current
    // locomotor below.
    if (m_locomotors.set.getValidSurfaces() == LOCOMOTORSURFACE_AIR)
        return false;
    const Locomotor* locomotor = m_locomotors.current;
    if (locomotor == nullptr || (locomotor->getLegalSurfaces() & LOCOMOTORSURFACE_AIR) != 0)
        return false;
    if (object.isDisabledByType(DISABLED_HELD))
        return false;
    // Only a body in free flight above the ground leaves ground movement; its flag is read before
    // the terrain is asked for the height.
    const PhysicsBehaviorInterface* physics = physicsOf(object);
    return physics == nullptr || !physics->isInFreeFlight() || !(object.getHeightAboveTerrain() > 0.0f);
}

bool AIUpdate::usesRemainingPathDistance() const
{
    if (!isDoingGroundMovement() || m_pathLookAhead > 1.0f)
        return true;
    return m_locomotors.current != nullptr && m_locomotors.current->getAppearance() == LOCO_HOVER;
}

bool AIUpdate::isHoverOrWingsLocomotor() const
{
    const Locomotor* locomotor = m_locomotors.current;
    return locomotor != nullptr &&
           (locomotor->getAppearance() == LOCO_HOVER || locomotor->getAppearance() == LOCO_WINGS);
}

// When it returns false, the caller's point is unchanged.
bool AIUpdate::peekSteeringPoint(Coord3D& point) const
{
    GridPathfinder* pathfinder = GridPathfinder::installed();
    if (m_path == nullptr || pathfinder == nullptr)
        return false;
    const Object& object = *getObject();
    PathPointResult result;
    if (!m_path->peekPointOnPath(*pathfinder, &object, m_locomotors.set, *object.getPosition(), result))
        return false;
    point = result.posOnPath;
    return true;
}

// Gives the point to steer for and, if asked, the distance along the path. Without a grid both
// come from the remaining distance. On false neither output has been written.
bool AIUpdate::steeringPoint(Coord3D& point, float* distanceAlong)
{
    GridPathfinder* pathfinder = GridPathfinder::installed();
    if (m_path == nullptr || m_path->getFirstNode() == nullptr)
        return false;
    const Object& object = *getObject();
    if (pathfinder != nullptr) {
        PathPointResult result;
        m_path->computePointOnPath(*pathfinder, &object, m_locomotors.set, *object.getPosition(), result);
        point = result.posOnPath;
        if (distanceAlong != nullptr)
            *distanceAlong = result.distAlongPath;
        return true;
    }
    const float remaining = m_path->computeRemainingDistance(*object.getPosition(), &point);
    if (distanceAlong != nullptr)
        *distanceAlong = remaining;
    return true;
}

float AIUpdate::getLocomotorDistanceToGoal()
{
    // Zero therefore means either that the unit has arrived or that it is not following a path.
    if (m_locomotorGoalType != LOCOMOTOR_GOAL_PATH || m_path == nullptr || m_locomotors.current == nullptr)
        return 0.0f;
    const Object& object = *getObject();
    const Coord3D& position = *object.getPosition();
    const PathNode* last = m_path->getLastNode();
    if (isProjectile()) {
        if (last != nullptr)
            return distance3D(position, last->getPosition());
        const Coord3D* goal = m_stateMachine->getGoalPosition();
        return goal != nullptr ? distance3D(position, *goal) : 0.0f;
    }
    const float toLast = last != nullptr ? std::sqrt(distanceSquared2D(position, last->getPosition())) : 0.0f;
    if (usesRemainingPathDistance()) {
        Coord3D next{};
        // The straight distance to the last node is the upper limit here.
        return std::min(m_path->computeRemainingDistance(position, &next), toLast);
    }
    Coord3D point{};
    float along = 0.0f;
    steeringPoint(point, &along);
    // The larger of the two distances wins, except that close to the end the straight one is used.
    // With 50 along the path and 80 straight the result is 80, with 120 and 80 it is 120, and with
    // 6 and 4 it is 4.
    if (along < 10.0f || toLast > along)
        return toLast;
    return along;
}

bool AIUpdate::isNotAlignedWithPath()
{
    // A unit waiting for its path counts as not aligned, which keeps processCollision from calling
    // it stuck before it knows where to go.
    if (m_waitingForPath)
        return true;
    const Locomotor* locomotor = m_locomotors.current;
    // A locomotor that wanders swerves off its line on purpose, so its heading says nothing about
    // alignment.
    if ((locomotor != nullptr && locomotor->values().wanderWidthFactor > 0.0f) || m_path == nullptr)
        return false;
    Coord3D point{};
    if (!steeringPoint(point, nullptr))
        return false;
    const Object& object = *getObject();
    const float dx = point.x - object.getPosition()->x;
    const float dy = point.y - object.getPosition()->y;
    if (dx == 0.0f && dy == 0.0f)
        return false;
    float delta = std::atan2(dy, dx) - object.getOrientation();
    // Brings the difference into the range from -180 to 180 degrees. With a bearing of -170 and a
    // facing of 170 the raw value is -340, which becomes 20: a small turn and not almost a full
    // circle.
    while (delta > PI)
        delta -= TWO_PI;
    while (delta < -PI)
        delta += TWO_PI;
    return std::fabs(delta) > STEER_ALIGNMENT_TOLERANCE;
}

// ---------------------------------------------------------------------------------------------
// The movement step

UpdateSleepTime AIUpdate::doLocomotor()
{
    Object& object = *getObject();
    if (hasKind(object, UnitAIBits::get().immobile))
        return UPDATE_SLEEP_FOREVER;
    // A set of one locomotor keeps it once it is current, whatever the cell: the choice would find it
    // by its surfaces or else as the previous one.
    const Locomotor* previous = m_locomotors.current;
    if (m_locomotors.set.size() > 1 || (m_locomotors.set.size() == 1 && previous == nullptr))
        chooseCurrentLocomotor(m_locomotors, cellSurfaces(), previous != nullptr ? previous->getTemplate() : nullptr);

    // processCollision raises the flag between two steps. It is copied and reset here, so that the
    // unit counts as blocked next time only if a new collision says so.
    const bool blocked = m_isBlocked;
    if (blocked) {
        countFrame(m_blockedFrames);
        countFrame(m_blockedInARow);
        m_unblockedInARow = 0;
    } else {
        countFrame(m_unblockedInARow);
        m_blockedFrames = 0;
        // The run of blocked frames is forgotten only after more than 30 free ones. Units that
        // jostle, with short gaps between contacts, still build up to the deadlock limit.
        if (m_unblockedInARow > 30)
            m_blockedInARow = 0;
    }
    m_isBlocked = false;

    Locomotor* locomotor = m_locomotors.current;
    bool stillMoving = false;
    bool sleepForPath = false;
    // A dead unit is driven only if its locomotor is marked as working when dead.
    if (locomotor != nullptr && !(m_isDead && !locomotor->values().locomotorWorksWhenDead)) {
        // The speed of the goals that drive (holding needs none, nor the read of the body).
        const auto driveSpeed = [&] {
            const float limit = locomotor->getMaxSpeedForCondition(locomotorDamageState(object));
            return m_desiredSpeed < limit ? m_desiredSpeed : limit;
        };
        bool blockedFlag = false;
        switch (m_locomotorGoalType) {
        case LOCOMOTOR_GOAL_PATH: {
            if (m_path == nullptr) {
                // The goal is a path that has not been computed yet. The unit can sleep, because
                // computeQueuedPath wakes it when the search is done.
                sleepForPath = m_waitingForPath;
                break;
            }
            float speed = driveSpeed();
            Coord3D steer{};
            float along = 0.0f;
            GridPathfinder* pathfinder = GridPathfinder::installed();
            // On the ground the grid also yields the layer at the steering point, and the object's
            // layer is updated from it, which matters when driving on and off bridges.
            if (isDoingGroundMovement() && pathfinder != nullptr) {
                PathPointResult result;
                m_path->computePointOnPath(*pathfinder, &object, m_locomotors.set, *object.getPosition(), result);
                steer = result.posOnPath;
                along = result.distAlongPath;
                pathfinder->updateLayer(object, result.layer);
            } else {
                along = m_path->computeRemainingDistance(*object.getPosition(), &steer);
                // With no distance left the unit steers at the last node itself.
                if (m_path->getLastNode() != nullptr && along <= 0.0f)
                    steer = m_path->getLastNode()->getPosition();
            }
            // The cap closes in by steps. With a frame cap of 10 and a smoothed cap of 12 the
            // speed becomes 9.5, and one frame later, still blocked at 10, it is 9.025.
            if (blocked && speed > m_speedCap) {
                m_smoothedSpeedCap = 0.95f * std::min(m_speedCap, m_smoothedSpeedCap);
                speed = m_smoothedSpeedCap;
                blockedFlag = true;
            } else {
                // Once free, the cap grows by 5 percent a frame, starting from at least a fifth of
                // the wanted speed; otherwise a cap of 0 would never rise. With a cap of 4 and a
                // speed of 30 it becomes 1.05 * 6 = 6.3.
                if (m_smoothedSpeedCap < NO_SPEED_LIMIT)
                    m_smoothedSpeedCap = 1.05f * std::max(m_smoothedSpeedCap, 0.2f * speed);
                speed = std::min(m_smoothedSpeedCap, speed);
            }
            locomotor->driveTowards(object, steer, along + m_pathLookAhead, speed, &blockedFlag);
            m_stopSnapping = false;
            break;
        }
        case LOCOMOTOR_GOAL_POSITION: {
            blockedFlag = blocked;
            const float distance = std::sqrt(distanceSquared2D(*object.getPosition(), m_locomotorGoalData));
            locomotor->driveTowards(object, m_locomotorGoalData, distance, driveSpeed(), &blockedFlag);
            break;
        }
        // For an angle goal the x field of the goal data holds the angle and not a coordinate.
        case LOCOMOTOR_GOAL_ANGLE: locomotor->driveTowardsAngle(object, m_locomotorGoalData.x); break;
        case LOCOMOTOR_GOAL_NONE:
        default: {
            if (m_stopSnapping) {
                const Coord3D position = *object.getPosition();
                const float gapSquared = distanceSquared2D(position, m_stopPosition);
                const bool groundBound = isDoingGroundMovement();
                Coord3D placed = m_stopPosition;
                // Less than half a unit from the stop position the object is placed exactly on it
                // and the drift ends.
                if (gapSquared < 0.25f) {
                    m_stopSnapping = false;
                } else {
                    // Moves the object about 0.67 units a frame whatever the gap: at a gap of 10
                    // the fraction is 20 / 300, or 0.067. The lower limit of 1 keeps the fraction
                    // under 1, so the object cannot overshoot a near stop position.
                    const float fraction =
                        STOP_SNAP_DISTANCE / (STOP_SNAP_FRAMES * std::max(1.0f, std::sqrt(gapSquared)));
                    placed.x = position.x + (m_stopPosition.x - position.x) * fraction;
                    placed.y = position.y + (m_stopPosition.y - position.y) * fraction;
                    placed.z = position.z + (m_stopPosition.z - position.z) * fraction;
                }
                // On the ground the terrain decides the height, not the interpolated value, so the
                // object does not sink in or float on a slope.
                if (groundBound && TheTerrainLogic != nullptr)
                    placed.z = TheTerrainLogic->getGroundHeight(placed.x, placed.y);
                object.setPosition(placed);
            }
            stillMoving = locomotor->holdPosition(object);
            break;
        }
        }
        // The counter climbs past 1 only while the step was really held up. The test for more than
        // 30 blocked frames in blockedBy relies on this.
        if (m_blockedFrames > 1 && !blockedFlag)
            m_blockedFrames = 1;
        const bool airborneTarget =
            object.getHeightAboveTerrain() > static_cast<float>(locomotor->values().airborneTargetingHeight);
        object.setStatus(objectStatusBit(OBJECT_STATUS_AIRBORNE_TARGET), airborneTarget);
        // processCollision only lowers the cap, so it has to be lifted after each step or the
        // slowest contact ever met would limit the unit for good.
        m_speedCap = NO_SPEED_LIMIT;
    }

    if (sleepForPath)
        return UPDATE_SLEEP_FOREVER;
    // Any goal, or a drift towards the stop position, needs the next frame. An idle unit sleeps
    // once it neither moves nor was blocked.
    if (locomotor == nullptr || m_locomotorGoalType != LOCOMOTOR_GOAL_NONE || m_stopSnapping)
        return UPDATE_SLEEP_NONE;
    return stillMoving || blocked ? UPDATE_SLEEP_NONE : UPDATE_SLEEP_FOREVER;
}

// ---------------------------------------------------------------------------------------------
// Collisions

bool AIUpdate::isDeadlockFixActive() const
{
    if (TheGameInfo == nullptr)
        return true;
    // A negative start frame is raised to 0 before the conversion; -1 would otherwise turn into
    // the largest unsigned value and the rule would never start.
    return TheGameInfo->isDeadlockFixEnabled() &&
           logicFrame() >= static_cast<uint32_t>(std::max(0, TheGameInfo->getDeadlockFixFromFrame()));
}

void AIUpdate::stepAsideFor(Object* other)
{
    // The older entry has to be saved before it is overwritten. Both are set before the command
    // goes out, so whatever the command sets off already sees the new one.
    m_movedAsideForBefore = m_movedAsideFor;
    m_movedAsideFor = other != nullptr ? other->getID() : INVALID_ID;
    AICommandRecord command(AICMD_MOVE_OUT_OF_THE_WAY, CMD_FROM_AI);
    command.object = other;
    dispatchCommand(command);
}

// Decides what this unit does about touching the other. True is returned for a dead infantry unit
// that the other can crush and for blocked infantry in panic. Ordinary blocking returns false and
// is passed on through m_isBlocked, m_speedCap and the stuck flag, which the next movement step
// and path computation read.
bool AIUpdate::processCollision(Object* other)
{
    if (other == nullptr || logicFrame() < m_ignoreCollisionsUntil || m_movingAway)
        return false;
    AIUpdate* otherAI = aiUpdateOf(other);
    if (otherAI == nullptr || !isDoingGroundMovement() || !otherAI->isDoingGroundMovement())
        return false;
    Object& object = *getObject();
    const Coord3D& here = *object.getPosition();
    const Coord3D& there = *other->getPosition();

    // A unit at rest does not get blocked. It only has to deal with being run over or with
    // standing on top of another resting unit.
    if (!isBusyOrMoving()) {
        if (object.isEffectivelyDead() && hasKind(object, UnitAIBits::get().infantry) &&
            other->canCrushTarget(&object, 2))
            return true;
        if (otherAI->isBusyOrMoving())
            return false;
        // Two resting units less than 5 units apart are spread out: each of them that is idle gets
        // a free spot near its own position and is sent there.
        if (distanceSquared2D(here, there) < 25.0f && currentStateId() != AI_BUSY &&
            !object.testStatus(OBJECT_STATUS_USING_ABILITY)) {
            GridPathfinder* pathfinder = GridPathfinder::installed();
            for (AIUpdate* unit : {this, otherAI}) {
                if (!unit->isIdle() || pathfinder == nullptr)
                    continue;
                Coord3D spot = *unit->getObject()->getPosition();
                pathfinder->adjustGoalForAttack(*unit->getObject(), PathfindMover::of(unit->m_locomotors.set), spot);
                AICommandRecord command(AICMD_MOVE_TO_POSITION, CMD_FROM_AI);
                command.position = spot;
                unit->dispatchCommand(command);
            }
        }
        return false;
    }

    if (!blockedBy(other))
        return false;
    if (hasKind(object, UnitAIBits::get().infantry) && currentStateId() == AI_PANIC)
        return true;
    m_isBlocked = true;
    const bool otherMoves = otherAI->isBusyOrMoving();
    // The other unit is about to get a new path, so this one waits without a speed cap or a stuck
    // mark.
    if (otherMoves && otherAI->isWaitingForPath())
        return false;

    // The speed cap of the frame only ever goes down.
    Coord3D toOther{there.x - here.x, there.y - here.y, 0.0f};
    const Coord3D& otherFacing = *other->facingDirection2D();
    const Coord3D& ownFacing = *object.facingDirection2D();
    const float otherProjection = otherFacing.x * toOther.x + otherFacing.y * toOther.y;
    const float ownProjection = ownFacing.x * toOther.x + ownFacing.y * toOther.y;
    // A negative projection means the other unit faces back towards this one. Following it makes
    // no sense, so this unit stops: with the other 10 units ahead along x and facing (-1, 0) the
    // projection is -10.
    if (otherProjection < 0.0f) {
        m_speedCap = 0.0f;
    } else if (const PhysicsBehaviorInterface* physics = physicsOf(*other);
               physics != nullptr && ownProjection > 0.0f) {
        const float length = std::sqrt(toOther.x * toOther.x + toOther.y * toOther.y);
        const float otherAlong = length > 0.0f ? otherProjection / length : 0.0f;
        const float ownAlong = length > 0.0f ? ownProjection / length : 1.0f;
        // Matches the other unit's speed along the line between the two. If it moves at 20 and 60
        // degrees off that line while this unit heads straight at it, the cap is 20 * 0.5 / 1 =
        // 10, or 5.5 within one formation. The positive own projection required above keeps the
        // divisor from being zero.
        float cap = physics->speedMagnitude() * otherAlong / ownAlong;
        if (getFormationID() != 0 && getFormationID() == otherAI->getFormationID())
            cap *= 0.55f;
        m_speedCap = std::min(m_speedCap, cap);
    }

    const bool otherIsInfantry = hasKind(*other, UnitAIBits::get().infantry);
    const bool otherStepsAsideForMe =
        otherAI->currentStateId() == AI_MOVE_OUT_OF_THE_WAY && otherAI->getMovedAsideFor() == object.getID();
    // Left out are vehicles and other non-infantry that meet infantry not yet stepping aside for
    // them; that case is handled at the end, where the infantry is asked to move.
    if (otherStepsAsideForMe || !otherIsInfantry || hasKind(object, UnitAIBits::get().infantry)) {
        m_blockedFrames = std::max(m_blockedFrames, 1);
        // Two moving units can hold each other up for ever, since neither counts as standing.
        // After a long enough run this one is declared stuck, and the count restarts so that the
        // next deadlock has to build up again.
        if (isDeadlockFixActive() && otherMoves && m_blockedInARow > DEADLOCK_BLOCKED_FRAMES) {
            m_isBlockedAndStuck = true;
            m_blockedInARow = 0;
        } else if (isNotAlignedWithPath()) {
            // The unit is still turning onto its path and the contact may resolve itself, so the
            // blocked time starts over.
            m_blockedFrames = 1;
        } else if (!otherMoves) {
            m_isBlockedAndStuck = true;
        } else if (otherAI->blockedBy(&object) && !otherAI->isNotAlignedWithPath() && !hasPriorityOver(other)) {
            // Both block each other and the other one is already on its line, so the unit without
            // priority makes way.
            stepAsideFor(other);
        }
        return false;
    }
    if (other->testStatus(OBJECT_STATUS_USING_ABILITY))
        return false;
    if (otherAI->mayStepAside())
        otherAI->stepAsideFor(&object);
    return false;
}

// Tells whether the other unit stands in the way of this one. The answer is not symmetric, and
// processCollision asks it in both directions to recognise two units that block each other.
bool AIUpdate::blockedBy(const Object* other) const
{
    if (other == nullptr)
        return false;
    const Object& object = *getObject();
    const Coord3D& here = *object.getPosition();
    const Coord3D& there = *other->getPosition();
    // Within 10 units of its goal on both axes, a unit with reserved goal cells is blocked by
    // nobody, so it can finish its move in a crowd.
    if (m_reservedGoalCell.x >= 0 && m_stateMachine != nullptr) {
        const Coord3D* goal = m_stateMachine->getGoalPosition();
        if (goal != nullptr && std::fabs(goal->x - here.x) < 10.0f && std::fabs(goal->y - here.y) < 10.0f)
            return false;
    }
    if (object.canCrushTarget(other, 2))
        return false;
    const AIUpdate* otherAI = aiUpdateOf(other);
    if (otherAI == nullptr || !otherAI->isDoingGroundMovement())
        return false;
    if (hasKind(object, UnitAIBits::get().infantry) && hasKind(*other, UnitAIBits::get().infantry))
        return false;
    const float gapSquared = distanceSquared2D(here, there);
    // Less than 0.1 units apart there is no usable bearing between the two, so priority decides
    // instead of the angles below.
    if (gapSquared < 0.01f)
        return hasPriorityOver(other);

    const Coord3D& ownFacing = *object.facingDirection2D();
    const Coord3D& otherFacing = *other->facingDirection2D();
    const float facingDot = ownFacing.x * otherFacing.x + ownFacing.y * otherFacing.y;
    // After more than 30 blocked frames, units facing each other or crossing at a right angle no
    // longer block, which lets them pass through one another.
    if (m_blockedFrames > 30 && facingDot <= 0.0f)
        return false;
    auto relativeAngle = [](const Coord3D& from, float facing, const Coord3D& to) {
        float delta = std::atan2(to.y - from.y, to.x - from.x) - facing;
        while (delta > PI)
            delta -= TWO_PI;
        while (delta < -PI)
            delta += TWO_PI;
        return delta;
    };
    const float angle = relativeAngle(here, object.getOrientation(), there);
    if (angle > RIGHT_ANGLE || angle < -RIGHT_ANGLE)
        return false;
    const bool otherHasGoal = otherAI->getLocomotorGoalType() != LOCOMOTOR_GOAL_NONE;
    // Something 40 degrees off the facing blocks if it has a goal, since 40 is below 45, but not
    // if it stands still, where the limit is 33.75.
    const float cone = otherHasGoal ? WIDE_BLOCKING_CONE : NARROW_BLOCKING_CONE;
    bool blocks = std::fabs(angle) <= cone;
    if (!blocks) {
        const float otherCone = WIDE_BLOCKING_CONE;
        const float backAngle = relativeAngle(there, other->getOrientation(), here);
        const Coord3D hereNext{here.x + ownFacing.x, here.y + ownFacing.y, 0.0f};
        const Coord3D thereNext{there.x + otherFacing.x, there.y + otherFacing.y, 0.0f};
        // Catches units that converge side by side. With this one at (0, 0) facing (1, 0) and the
        // other at (0, 10) facing (0.8, -0.6), the other sees this one 53 degrees off its heading,
        // and one unit step each shrinks the squared gap from 100 to 88.4. It blocks unless this
        // unit has priority.
        blocks = facingDot > 0.0f && otherHasGoal && std::fabs(backAngle) > otherCone &&
                 distanceSquared2D(hereNext, thereNext) < gapSquared && !hasPriorityOver(other);
    }
    if (blocks && other->isEffectivelyDead())
        return false;
    return blocks;
}

bool AIUpdate::hasPriorityOver(const Object* other) const
{
    const Object& object = *getObject();
    const bool dozer = hasKind(object, UnitAIBits::get().dozer);
    const bool otherDozer = hasKind(*other, UnitAIBits::get().dozer);
    // Checked before the vehicle and infantry rules, so a dozer goes ahead of any other kind. Two
    // dozers are compared by the rules below.
    if (dozer != otherDozer)
        return dozer;
    if (hasKind(object, UnitAIBits::get().vehicle) && hasKind(*other, UnitAIBits::get().infantry))
        return true;
    if (hasKind(object, UnitAIBits::get().infantry) && hasKind(*other, UnitAIBits::get().vehicle))
        return false;
    const Coord3D& ownFacing = *object.facingDirection2D();
    const Coord3D& otherFacing = *other->facingDirection2D();
    if (ownFacing.x * otherFacing.x + ownFacing.y * otherFacing.y > 0.0f) {
        // The one ahead along the common heading goes first; the one behind yields.
        const float sumX = ownFacing.x + otherFacing.x;
        const float sumY = ownFacing.y + otherFacing.y;
        const float gapX = object.getPosition()->x - other->getPosition()->x;
        const float gapY = object.getPosition()->y - other->getPosition()->y;
        // With both facing (1, 0), this unit at x = 30 and the other at x = 10, the result is 20 *
        // 2 = 40, so this one goes first. Seen from the other unit the sign is reversed.
        return gapX * sumX + gapY * sumY > 0.0f;
    }
    // Without a common heading the lower ID wins, so both units reach the same verdict without
    // exchanging anything.
    return object.getID() < other->getID();
}
