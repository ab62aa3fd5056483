/*
 * Leads units along a list of points or a chain of linked waypoints, one leg at a time. The base
 * move-to state drives to m_goalPosition; when its update stops returning STATE_CONTINUE, the
 * states here choose the next point, set goal, look-ahead and end adjustment, and ask for a new
 * path. The exact variant instead has one path built through the chain on entry. Wandering and
 * panicking reuse the waypoint steps with a random offset per leg. The goal has to be set before
 * the base's onEnter runs, and flags set on the AI or locomotor are taken back in onExit.
 */
#include "GameEngine/GameLogic/AI/AIFollowStates.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/AI/PathfindLayerEnum.h"
#include "GameEngine/GameLogic/AI/UnitAIBits.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>

namespace {

using LogicHelpers::hasKind;

using LogicHelpers::distance2D;

using LogicHelpers::layerAt;

// A projectile's locomotor takes the goal's own height.
void followGoalHeight(Object& object, AIUpdate& ai)
{
    // The setting stays on the locomotor, so the onExit of the path and waypoint states switches
    // it off again.
    if (hasKind(object, UnitAIBits::get().projectile))
        if (Locomotor* locomotor = ai.getCurrentLocomotor())
            locomotor->setUsePreciseZPos(true);
}

// A pointer means nothing in a save, so the waypoint travels as its id, with NO_WAYPOINT_ID for
// none. On load the id is looked up in the terrain, whose waypoints must therefore be there
// already; otherwise the result is null.
void xferWaypoint(Xfer& xfer, const Waypoint*& waypoint)
{
    uint32_t id =
        waypoint != nullptr ? static_cast<uint32_t>(waypoint->getID()) : AIFollowWaypointPathState::NO_WAYPOINT_ID;
    xfer.xferUnsignedInt(id);
    if (xfer.mode() == XFER_MODE_LOAD)
        waypoint = id != AIFollowWaypointPathState::NO_WAYPOINT_ID && TheTerrainLogic != nullptr
                       ? TheTerrainLogic->getWaypointByID(static_cast<int32_t>(id))
                       : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// AIFollowPathState

float AIFollowPathState::lookAheadFrom(int32_t index) const
{
    const auto* machine = static_cast<const AIStateMachine*>(getMachine());
    const Coord3D* here = machine->getGoalPathPosition(index);
    const Coord3D* next = machine->getGoalPathPosition(index + 1);
    // No leg follows this point, so there is nothing to look ahead to.
    if (here == nullptr || next == nullptr)
        return 0.0f;
    float distance = distance2D(*here, *next);
    // When the route goes on beyond the next point, the arrival distance is added. With points 200
    // apart the result is 200 before the last point and 200 plus ARRIVAL_NODE_DISTANCE earlier on.
    if (machine->getGoalPathPosition(index + 2) != nullptr)
        distance += AIInternalMoveToState::ARRIVAL_NODE_DISTANCE;
    return distance;
}

StateReturnType AIFollowPathState::onEnter()
{
    m_index = 0;
    auto* machine = static_cast<AIStateMachine*>(getMachine());
    Object* object = getMachineOwner();
    AIUpdate* ai = ownerAI();
    const Coord3D* first = machine->getGoalPathPosition(0);
    if (first == nullptr || object == nullptr || ai == nullptr)
        return STATE_FAILURE;
    // Must be in place before the base's onEnter, which starts the move to m_goalPosition.
    m_goalPosition = *first;
    ai->setPathPositionIndex(0);
    // On an exit path the unit counts as moving away, does not ask for a new path when blocked,
    // and takes the first point as it is.
    if (getID() == AI_FOLLOW_EXIT_PATH) {
        ai->setMovingAway(true);
        ai->setBlockedNeedsNewPath(false);
        m_adjustDestination = false;
    }
    const StateReturnType status = AIInternalMoveToState::onEnter();
    // Units in a formation take the group's speed so that they stay together; a formation id of 0
    // means none.
    if (AIGroup* group = ai->getFormationID() != 0 ? ai->getGroup() : nullptr)
        ai->setDesiredSpeed(group->getSpeed());
    // A point in between is driven to exactly as given. Only the last point may be shifted to a
    // free place, and it has no look-ahead. A path of one point goes straight to the second
    // branch.
    if (machine->getGoalPathPosition(1) != nullptr) {
        ai->setPathLookAhead(lookAheadFrom(0));
        m_adjustDestination = false;
    } else {
        m_adjustDestination = m_adjustAtEnd;
        ai->setPathLookAhead(0.0f);
        followGoalHeight(*object, *ai);
    }
    return status;
}

StateReturnType AIFollowPathState::update()
{
    auto* machine = static_cast<AIStateMachine*>(getMachine());
    Object* object = getMachineOwner();
    AIUpdate* ai = ownerAI();
    if (object == nullptr || ai == nullptr)
        return STATE_FAILURE;
    // Puts the current point back as the machine's goal before the base's update works with it.
    machine->setGoalPosition(&m_goalPosition);
    const StateReturnType status = AIInternalMoveToState::update();
    if (status == STATE_CONTINUE)
        return status;
    // A failed leg is tried again for as long as the budget lasts; after that a failure moves on
    // like an arrival. With a budget of 2, the third failure gives the point up and goes to the
    // next one.
    if (status == STATE_FAILURE && m_retryBudget > 0)
        --m_retryBudget;
    else
        ++m_index;
    // Passes over points the unit is practically standing on, which would otherwise cost a path
    // search each. The loop also ends when the list runs out, and the null test below then reports
    // success.
    while (const Coord3D* position = machine->getGoalPathPosition(m_index)) {
        if (distance2D(*position, *object->getPosition()) >= SKIP_DISTANCE)
            break;
        ++m_index;
    }
    ai->setPathPositionIndex(m_index);
    // The ignored obstacle belonged to the finished leg and must not carry over to the next.
    ai->setObstacleToIgnore(nullptr);
    const Coord3D* position = machine->getGoalPathPosition(m_index);
    if (position == nullptr)
        return STATE_SUCCESS;
    ai->markMovementStarted();
    m_goalPosition = *position;
    if (machine->getGoalPathPosition(m_index + 1) != nullptr) {
        ai->setPathLookAhead(lookAheadFrom(m_index));
        m_adjustDestination = false;
    } else {
        // The last point is adjusted for units on the ground, or for others too when
        // m_alwaysAdjustAtEnd is set; m_adjustAtEnd has to be set in both cases.
        m_adjustDestination = m_adjustAtEnd && (m_alwaysAdjustAtEnd || ai->isDoingGroundMovement());
        if (mayAdjustGoal()) {
            GridPathfinder* pathfinder = GridPathfinder::installed();
            if (pathfinder != nullptr) {
                // May move m_goalPosition, so the cells are reserved after it and not before. If
                // no place is found nearby, the whole state fails.
                if (!pathfinder->adjustGoalNearby(*object, ai->getLocomotorSet(), m_goalPosition, nullptr))
                    return STATE_FAILURE;
                pathfinder->reserveGoalCells(*object, m_goalPosition, layerAt(m_goalPosition));
            }
        }
        followGoalHeight(*object, *ai);
    }
    // The goal has changed, and the path in hand still leads to the previous point.
    requestNewPath();
    return STATE_CONTINUE;
}

// Takes back what onEnter and update set, whatever ended the state. The position index -1 says
// that no path is being followed.
void AIFollowPathState::onExit(StateExitType status)
{
    AIInternalMoveToState::onExit(status);
    if (AIUpdate* ai = ownerAI()) {
        ai->setMovingAway(false);
        if (Locomotor* locomotor = ai->getCurrentLocomotor())
            locomotor->setUsePreciseZPos(false);
        ai->setPathPositionIndex(-1);
    }
}

// The order of these calls is the save format. The points are not written here, since they belong
// to the machine; the index is enough to go on.
void AIFollowPathState::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    AIInternalMoveToState::xfer(xfer);
    xfer.xferInt(m_index);
    xfer.xferBool(m_adjustAtEnd);
    xfer.xferBool(m_alwaysAdjustAtEnd);
}

// ---------------------------------------------------------------------------------------------
// AIFollowWaypointPathState

void AIFollowWaypointPathState::computeGoal(const Waypoint& waypoint)
{
    Object* object = getMachineOwner();
    AIUpdate* ai = ownerAI();
    GridPathfinder* pathfinder = GridPathfinder::installed();
    Coord3D position = *waypoint.getLocation();
    int32_t layer = LAYER_GROUND;
    // A waypoint on a wall takes the wall's height and layer. Without this the ground height below
    // would be used.
    if (pathfinder != nullptr && pathfinder->isPointOnWall(position)) {
        position.z = pathfinder->getWallHeight();
        layer = LAYER_WALL;
    }

    // Sums up to five legs ahead, starting from 1: three legs of 100 give 301. The limit also ends
    // the walk on a route that loops. It follows link 0, while advance() draws among all links, so
    // at a fork the value is an estimate.
    float lookAhead = 1.0f;
    const Waypoint* from = &waypoint;
    for (int32_t leg = 0; leg < 5 && from->getLink(0) != nullptr; ++leg) {
        lookAhead += distance2D(*from->getLocation(), *from->getLink(0)->getLocation());
        from = from->getLink(0);
    }
    if (ai != nullptr)
        ai->setPathLookAhead(lookAhead);

    // The end of the route may be shifted to a free place; points on the way are passed as they
    // are.
    if (waypoint.getNumLinks() == 0) {
        m_adjustDestination = true;
        if (object != nullptr && ai != nullptr)
            followGoalHeight(*object, *ai);
    } else {
        m_adjustDestination = false;
    }

    // The offset keeps a unit's place in its group: with an offset of (30, -10), a waypoint at
    // (500, 500) becomes a goal at (530, 490).
    m_goalPosition = position;
    m_goalPosition.x += m_groupOffset.x;
    m_goalPosition.y += m_groupOffset.y;
    // The ground height is read at the shifted point. On a wall, an offset that leads off it is
    // dropped and the waypoint itself is used. The pathfinder cannot be null there, because the
    // wall layer is set only when one exists.
    if (layer == LAYER_GROUND) {
        if (TheTerrainLogic != nullptr)
            m_goalPosition.z = TheTerrainLogic->getGroundHeight(m_goalPosition.x, m_goalPosition.y);
    } else if (!pathfinder->isPointOnWall(m_goalPosition)) {
        m_goalPosition = position;
    }
    m_goalLayer = layer;

    if (TheTerrainLogic == nullptr)
        return;
    Region3D extent{};
    TheTerrainLogic->getExtent(extent);
    const auto inside = [&extent](const Coord3D& p) {
        return p.x > extent.lo.x && p.x < extent.hi.x && p.y > extent.lo.y && p.y < extent.hi.y;
    };
    // Only the offset carried the goal over the edge, so it is pulled back inside by
    // MAP_EDGE_CLAMP. A waypoint that itself lies outside is not clamped. The comparisons are
    // strict, so a point exactly on the edge counts as outside.
    if (inside(position) && !inside(m_goalPosition)) {
        m_goalPosition.x = std::clamp(m_goalPosition.x, extent.lo.x + MAP_EDGE_CLAMP, extent.hi.x - MAP_EDGE_CLAMP);
        m_goalPosition.y = std::clamp(m_goalPosition.y, extent.lo.y + MAP_EDGE_CLAMP, extent.hi.y - MAP_EDGE_CLAMP);
    }
    // What is still outside was placed there on purpose by the route. The unit is allowed to leave
    // the map, no adjustment pulls the goal back, and update() appends the point to the path
    // later.
    if (!inside(m_goalPosition)) {
        m_adjustDestination = false;
        if (ai != nullptr)
            if (Locomotor* locomotor = ai->getCurrentLocomotor())
                locomotor->setAllowInvalidPosition(true);
        m_offMapEnd = true;
    }
}

StateReturnType AIFollowWaypointPathState::onEnter()
{
    auto* machine = static_cast<AIStateMachine*>(getMachine());
    Object* object = getMachineOwner();
    AIUpdate* ai = ownerAI();
    if (object == nullptr || ai == nullptr)
        return STATE_FAILURE;
    m_offMapEnd = false;
    m_previousWaypoint = nullptr;
    m_currentWaypoint = machine->getGoalWaypoint();
    // A unit moving as a team may come without a waypoint of its own; it then takes the team's
    // below.
    if (m_currentWaypoint == nullptr && !m_asTeam)
        return STATE_FAILURE;
    if (m_currentWaypoint != nullptr)
        machine->setGoalPosition(m_currentWaypoint->getLocation());
    m_delayFrames = 0;
    m_groupOffset = Coord2D{};
    float speed = AIUpdate::NO_SPEED_LIMIT;
    Team* team = object->getTeam();
    // With a waypoint of its own the unit sets the team's course and measures its offset from the
    // group's centre: at (130, 90) with the centre at (100, 100) that is (30, -10). A unit that
    // joins the team's waypoint in the other branch keeps a zero offset and no speed limit.
    if (m_asTeam && m_currentWaypoint != nullptr) {
        if (team != nullptr)
            team->setCurrentWaypoint(m_currentWaypoint);
        if (AIGroup* group = ai->getGroup()) {
            speed = group->getSpeed();
            Coord3D centre{};
            if (group->getCenter(centre))
                m_groupOffset = Coord2D{object->getPosition()->x - centre.x, object->getPosition()->y - centre.y};
        }
    } else if (m_asTeam) {
        m_currentWaypoint = team != nullptr ? team->getCurrentWaypoint() : nullptr;
    }
    if (m_currentWaypoint == nullptr)
        return STATE_FAILURE;
    // Sets the goal, the layer, the look-ahead and perhaps m_offMapEnd, which the lines below
    // depend on.
    computeGoal(*m_currentWaypoint);
    // Held across the base's onEnter and written back after it, so that the value from computeGoal
    // stands whatever the base sets.
    const float lookAhead = ai->getPathLookAhead();
    const StateReturnType status = AIInternalMoveToState::onEnter();
    ai->setDesiredSpeed(speed);
    ai->setPathLookAhead(lookAhead);
    if (m_currentWaypoint->getNumLinks() > 0) {
        m_adjustDestination = false;
        return status;
    }
    // An end beyond the map's edge stays where it is: the path ends inside and the point is
    // appended once the path is there.
    m_adjustDestination = ai->isDoingGroundMovement() && !m_offMapEnd;
    // Adjusts first and reserves after, so that the cells held are those of the final goal.
    if (mayAdjustGoal()) {
        GridPathfinder* pathfinder = GridPathfinder::installed();
        if (pathfinder != nullptr) {
            if (!pathfinder->adjustGoalNearby(*object, ai->getLocomotorSet(), m_goalPosition, nullptr))
                return STATE_FAILURE;
            pathfinder->reserveGoalCells(*object, m_goalPosition, m_goalLayer);
        }
    }
    followGoalHeight(*object, *ai);
    return status;
}

// Moves one waypoint on. At the end of the chain it returns null with the last waypoint in
// m_previousWaypoint, which the callers report as completed; the machine's goal position then
// stays as it was. The AI learns both ids in either case.
const Waypoint* AIFollowWaypointPathState::advance()
{
    const Waypoint* next = nullptr;
    // The bounds are inclusive, so with three links the draw is 0, 1 or 2. The number comes from
    // the logic generator, and an added or dropped draw shifts the results of later ones.
    if (m_currentWaypoint != nullptr && m_currentWaypoint->getNumLinks() > 0)
        next =
            m_currentWaypoint->getLink(getLogicRandomInt(0, m_currentWaypoint->getNumLinks() - 1, __FILE__, __LINE__));
    m_previousWaypoint = m_currentWaypoint;
    m_currentWaypoint = next;
    if (next != nullptr)
        getMachine()->setGoalPosition(next->getLocation());
    if (AIUpdate* ai = ownerAI())
        ai->setWaypointIDs(m_previousWaypoint != nullptr ? static_cast<uint32_t>(m_previousWaypoint->getID())
                                                         : AIUpdate::NO_WAYPOINT_ID,
                           next != nullptr ? static_cast<uint32_t>(next->getID()) : AIUpdate::NO_WAYPOINT_ID);
    return next;
}

// Needs an owner, its AI and a current waypoint, which update() has checked. False means that no
// place was found near the goal, and the caller ends the state with a failure.
bool AIFollowWaypointPathState::startLeg()
{
    Object* object = getMachineOwner();
    AIUpdate* ai = ownerAI();
    computeGoal(*m_currentWaypoint);
    GridPathfinder* pathfinder = GridPathfinder::installed();
    if (mayAdjustGoal() && ai->isDoingGroundMovement() && pathfinder != nullptr &&
        !pathfinder->adjustGoalNearby(*object, ai->getLocomotorSet(), m_goalPosition, nullptr))
        return false;
    // The start of movement is marked before the new path is requested, as in the path state's
    // update; the goal's cells are reserved last, for the goal as adjusted.
    ai->markMovementStarted();
    requestNewPath();
    if (mayAdjustGoal() && pathfinder != nullptr)
        pathfinder->reserveGoalCells(*object, m_goalPosition, m_goalLayer);
    return true;
}

StateReturnType AIFollowWaypointPathState::update()
{
    Object* object = getMachineOwner();
    AIUpdate* ai = ownerAI();
    if (object == nullptr || ai == nullptr || m_currentWaypoint == nullptr)
        return STATE_FAILURE;
    if (m_delayFrames > 0) {
        --m_delayFrames;
        return STATE_CONTINUE;
    }
    getMachine()->setGoalPosition(m_currentWaypoint->getLocation());
    // When the unit's mood says so, the move is handed over to an attacking follow order. It
    // starts from the current waypoint, so the route goes on from here and not from its beginning.
    if (m_mayTurnIntoAttack && (ai->getMoodActionFlags(1) & MOOD_ACTION_IGNORE_MOVE_TARGETS) != 0) {
        AICommandRecord command(
            m_asTeam ? AICMD_ATTACK_FOLLOW_WAYPOINT_PATH_AS_TEAM : AICMD_ATTACK_FOLLOW_WAYPOINT_PATH, CMD_FROM_AI);
        command.waypoint = m_currentWaypoint;
        command.integer = 2147483647;
        ai->dispatchCommand(command);
        return STATE_CONTINUE;
    }
    // Waits until the path has arrived, since there is no end to append to before that. Clearing
    // the flag keeps the point from being appended again in the next frame.
    if (m_offMapEnd && !ai->isWaitingForPath() && ai->getPath() != nullptr) {
        appendToPathEnd(*ai->getPath(), m_goalPosition, LAYER_GROUND);
        m_offMapEnd = false;
    }
    Team* team = object->getTeam();
    // Another member has moved the team on, so this unit drops its leg and follows. If the team
    // has no waypoint any more, the route is done.
    if (m_asTeam && team != nullptr && team->getCurrentWaypoint() != m_currentWaypoint) {
        m_previousWaypoint = m_currentWaypoint;
        m_currentWaypoint = team->getCurrentWaypoint();
        if (m_currentWaypoint == nullptr)
            return STATE_SUCCESS;
        if (!startLeg())
            return STATE_FAILURE;
    }

    const StateReturnType status = AIInternalMoveToState::update();
    if (status == STATE_CONTINUE) {
        // For a computer player's team, the group's centre near the goal counts as arrival, so
        // stragglers do not hold up the team. The reach grows with the team: 10 members and a
        // fudge distance of 5 give 50 units.
        bool groupNear = false;
        const Player* player = object->getControllingPlayer();
        Coord3D centre{};
        uint32_t count = 0;
        if (m_asTeam && player != nullptr && player->isComputerPlayer() && team != nullptr && TheAI != nullptr &&
            AIGroup::getTeamCenter(*team, centre, count)) {
            const float reach = static_cast<float>(count) * TheAI->getAiData().skirmishGroupFudgeDistance;
            groupNear = distance2D(centre, m_goalPosition) <= reach;
        }
        if (!groupNear)
            return STATE_CONTINUE;
    }

    // Reached by an arrival, a failed leg or a near group alike, so a leg that fails leads on to
    // the next waypoint and does not end the route.
    if (advance() == nullptr) {
        ai->setCompletedWaypoint(m_previousWaypoint);
        return STATE_SUCCESS;
    }
    // Tells the other members, whose own update() notices the difference and starts the same leg.
    if (m_asTeam && team != nullptr)
        team->setCurrentWaypoint(m_currentWaypoint);
    return startLeg() ? STATE_CONTINUE : STATE_FAILURE;
}

void AIFollowWaypointPathState::onExit(StateExitType status)
{
    AIInternalMoveToState::onExit(status);
    if (AIUpdate* ai = ownerAI())
        if (Locomotor* locomotor = ai->getCurrentLocomotor()) {
            locomotor->setUsePreciseZPos(false);
            locomotor->setUltraAccurate(false);
        }
}

// Separate from xfer so that the wander state can write this block inside its own. The order is
// the save format, and m_unusedReal keeps its place in it.
void AIFollowWaypointPathState::xferWaypoints(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    AIInternalMoveToState::xfer(xfer);
    xfer.xferReal(m_groupOffset.x);
    xfer.xferReal(m_groupOffset.y);
    xfer.xferReal(m_unusedReal);
    xfer.xferInt(m_delayFrames);
    xferWaypoint(xfer, m_currentWaypoint);
    xferWaypoint(xfer, m_previousWaypoint);
    xfer.xferBool(m_offMapEnd);
}

void AIFollowWaypointPathState::xfer(Xfer& xfer)
{
    xferWaypoints(xfer);
}

// ---------------------------------------------------------------------------------------------
// AIFollowWaypointPathExactState

StateReturnType AIFollowWaypointPathExactState::onEnter()
{
    auto* machine = static_cast<AIStateMachine*>(getMachine());
    Object* object = getMachineOwner();
    AIUpdate* ai = ownerAI();
    const Waypoint* first = machine->getGoalWaypoint();
    if (first == nullptr || object == nullptr || ai == nullptr)
        return STATE_FAILURE;
    machine->setGoalPosition(first->getLocation());
    Coord2D offset{};
    float speed = AIUpdate::NO_SPEED_LIMIT;
    // As a team, the whole path is shifted by the unit's offset from the group's centre, and the
    // group's speed applies. Alone, the offset is zero.
    if (AIGroup* group = m_asTeam ? ai->getGroup() : nullptr) {
        speed = group->getSpeed();
        Coord3D centre{};
        if (group->getCenter(centre))
            offset = Coord2D{object->getPosition()->x - centre.x, object->getPosition()->y - centre.y};
    }
    ai->setMovingAway(true);
    ai->setBlockedNeedsNewPath(false);
    m_adjustDestination = false;
    m_goalPosition = *first->getLocation();
    const StateReturnType status = AIInternalMoveToState::onEnter();
    // Comes after the base's onEnter, so that the path through the chain takes the place of a move
    // to the first waypoint.
    ai->buildPathFromWaypoints(first, offset);
    m_lastWaypoint = first;
    if (Locomotor* locomotor = ai->getCurrentLocomotor())
        locomotor->setAllowInvalidPosition(true);
    ai->setDesiredSpeed(speed);
    return status;
}

StateReturnType AIFollowWaypointPathExactState::update()
{
    // Both flags are renewed in each frame. onEnter set the goal to the first waypoint; it is
    // moved to the path's end before the base's update, so the base works toward the end of the
    // whole chain.
    if (AIUpdate* ai = ownerAI()) {
        ai->setMovingAway(true);
        ai->setBlockedNeedsNewPath(false);
        // The built path's end is the goal.
        if (ai->getPath() != nullptr && ai->getPath()->getLastNode() != nullptr)
            m_goalPosition = ai->getPath()->getLastNode()->getPosition();
    }
    return AIInternalMoveToState::update();
}

// Reports the stored waypoint as completed on any exit, then takes back the moving-away flag and
// the permission to stand on invalid positions.
void AIFollowWaypointPathExactState::onExit(StateExitType status)
{
    AIInternalMoveToState::onExit(status);
    if (AIUpdate* ai = ownerAI()) {
        ai->setCompletedWaypoint(m_lastWaypoint);
        ai->setMovingAway(false);
        if (Locomotor* locomotor = ai->getCurrentLocomotor())
            locomotor->setAllowInvalidPosition(false);
    }
}

void AIFollowWaypointPathExactState::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    AIInternalMoveToState::xfer(xfer);
    xferWaypoint(xfer, m_lastWaypoint);
}

// ---------------------------------------------------------------------------------------------
// AIWanderState and AIPanicState

void AIWanderState::drawOffset()
{
    const AIUpdate* ai = ownerAI();
    const Locomotor* locomotor = ai != nullptr ? ai->getCurrentLocomotor() : nullptr;
    const float factor = locomotor != nullptr ? locomotor->values().wanderWidthFactor : 0.0f;
    // Without a wander width the offset stays as it was, and no random numbers are used up.
    if (factor <= 0.0f)
        return;
    // Rounded, but at least 1. A factor of 2.6 gives 3, so both offsets are multiples of 10 from
    // -30 to 30; a factor of 0.3 still gives 1.
    const int32_t width = std::max<int32_t>(1, static_cast<int32_t>(std::lround(factor)));
    // Two statements fix which draw becomes x and which becomes y.
    const int32_t a = getLogicRandomInt(-width, width, __FILE__, __LINE__);
    const int32_t b = getLogicRandomInt(-width, width, __FILE__, __LINE__);
    m_groupOffset = Coord2D{10.0f * static_cast<float>(a), 10.0f * static_cast<float>(b)};
}

// The reset shows only when drawOffset leaves the offset alone; with a positive width factor it is
// overwritten anyway. Panic passes false and so keeps an earlier offset in that case.
StateReturnType AIWanderState::enterWandering(bool resetOffset)
{
    Object* object = getMachineOwner();
    AIUpdate* ai = ownerAI();
    m_currentWaypoint = static_cast<AIStateMachine*>(getMachine())->getGoalWaypoint();
    m_previousWaypoint = nullptr;
    if (m_currentWaypoint == nullptr || object == nullptr || ai == nullptr)
        return STATE_FAILURE;
    if (resetOffset)
        m_groupOffset = Coord2D{};
    // The offset has to be drawn before computeGoal adds it to the waypoint.
    drawOffset();
    m_checkCountdown = 0;
    // Gives 10 to 17, depending on the id, so that units that start together do not all check in
    // the same frame. Id 21 gives 10 + 5 = 15.
    m_checkInterval = 10 + static_cast<int32_t>(object->getID() % 8);
    computeGoal(*m_currentWaypoint);
    const float lookAhead = ai->getPathLookAhead();
    const StateReturnType status = AIInternalMoveToState::onEnter();
    ai->setPathLookAhead(lookAhead);
    return status;
}

StateReturnType AIWanderState::onEnter()
{
    return enterWandering(true);
}

StateReturnType AIWanderState::update()
{
    Object* object = getMachineOwner();
    AIUpdate* ai = ownerAI();
    if (object == nullptr || ai == nullptr)
        return STATE_FAILURE;
    const StateReturnType status = AIInternalMoveToState::update();
    // Asked after the base's update and before its result is used, so a repulsor nearby ends the
    // state even in the frame of an arrival.
    if (repulsorNear(*object, m_checkCountdown, m_checkInterval))
        return STATE_FAILURE;
    // goesOnAfter decides which results lead to the next waypoint. For the others the state stays
    // active and keeps its current waypoint.
    if (status == STATE_CONTINUE || !goesOnAfter(status))
        return STATE_CONTINUE;
    if (advance() == nullptr) {
        ai->setCompletedWaypoint(m_previousWaypoint);
        return STATE_SUCCESS;
    }
    // Each leg gets a new offset, so the unit strays differently from waypoint to waypoint. Unlike
    // startLeg(), this neither adjusts the goal nor reserves cells.
    drawOffset();
    computeGoal(*m_currentWaypoint);
    requestNewPath();
    return STATE_CONTINUE;
}

// The waypoint block carries its own version number inside this one, followed by the two counters
// of the repulsor check.
void AIWanderState::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    xferWaypoints(xfer);
    xfer.xferInt(m_checkInterval);
    xfer.xferInt(m_checkCountdown);
}

StateReturnType AIPanicState::onEnter()
{
    const StateReturnType status = enterWandering(false);
    // A state that failed to start does not show the panicking look.
    if (status != STATE_FAILURE)
        if (Object* object = getMachineOwner())
            object->setModelConditionState(UnitAIBits::get().panicking);
    return status;
}

// Clears the condition on any exit, also when entering failed and it was not set by this state.
void AIPanicState::onExit(StateExitType status)
{
    if (Object* object = getMachineOwner())
        object->clearModelConditionState(UnitAIBits::get().panicking);
    AIInternalMoveToState::onExit(status);
}
