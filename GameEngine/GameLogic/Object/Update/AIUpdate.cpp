/*
 * Runs a unit's AI: it takes orders, drives the state machine and saves and loads both. An order
 * enters through dispatchCommand, passes the hold and permission checks and reaches a handler that
 * sets the machine's goals and enters a state. update then runs that state, carries out a
 * requested stop, retries a delayed path request and calls the turret and locomotor steps,
 * returning how long the module may sleep. The machine is made by onObjectCreated, not by the
 * constructor, so handlers need that call first. After a load, loadPostProcess rebuilds what
 * xferBody could not restore directly.
 */
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/StateMachine/StateMachineLogic.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/AI/Path.h"
#include "GameEngine/GameLogic/AI/PathfindCell.h"
#include "GameEngine/GameLogic/AI/TurretAI.h"
#include "GameEngine/GameLogic/AI/UnitAIBits.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdateModuleData.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>

namespace {

using LogicHelpers::currentFrame;

using LogicHelpers::hasKind;
const UnitAIBits& kinds()
{
    return UnitAIBits::get();
}

bool isComputerControlled(const Object& object)
{
    const Player* player = object.getControllingPlayer();
    return player != nullptr && player->getPlayerType() == PLAYER_COMPUTER;
}

// Reads a 32-bit enumeration stored raw and checks it against lo..hi when loading.
template <class E>
void xferCheckedEnum(Xfer& xfer, E& value, int32_t lo, int32_t hi)
{
    int32_t raw = static_cast<int32_t>(value);
    // The word goes through a plain integer so that a bad value is refused before it becomes an E;
    // value keeps its old content when this throws. Both bounds are allowed: with the command
    // source's range of 0..4, a loaded 4 passes and a 5 throws. Other modes pass the value on
    // without a range test.
    xfer.xferInt(raw);
    if (xfer.mode() == XFER_MODE_LOAD) {
        if (raw < lo || raw > hi)
            throw SAVE_CODE_INVALID_DATA;
        value = static_cast<E>(raw);
    }
}

// Words of older save versions that nothing reads any more (written as 0 only by those versions).
void skipObsoleteWords(Xfer& xfer, int32_t count)
{
    // Every word skipped still takes its place in the stream, so leaving one out would shift all
    // the fields read after it. A count of 0 touches nothing, which lets callers pass a version
    // test as the count.
    for (int32_t i = 0; i < count; ++i) {
        int32_t ignored = 0;
        xfer.xferInt(ignored);
    }
}

} // namespace

// Gives null when there is no object, when it has no AI, or when its AI has no unit AI behind it.
// A caller can therefore pass the result of an object lookup straight in and test once.
AIUpdate* aiUpdateOf(const Object* object)
{
    AIUpdateInterface* ai = object != nullptr ? object->getAI() : nullptr;
    return ai != nullptr ? ai->getUnitAI() : nullptr;
}

// The state machine is still null when this returns, so the methods that may run before
// onObjectCreated test for it. Data without any locomotor set skips the choice, which is why code
// below also tests m_locomotors.current for null.
AIUpdate::AIUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    createTurrets();
    if (getData().hasAnyLocomotorSet())
        chooseLocomotorSet(LOCOMOTORSET_NORMAL);
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

AIUpdate::~AIUpdate()
{
    // The current locomotor is dropped without a delete of its own, and before the set is cleared,
    // so nothing can reach it through this module from here on.
    m_locomotors.current = nullptr;
    m_locomotors.set.clear();
    if (m_stateMachine != nullptr) {
        // Halting comes before the turrets and the path are destroyed, so whatever the machine
        // runs while halting still finds them. It finds no locomotor any more; helpers such as
        // setLocomotorFlags accept that.
        m_stateMachine->halt();
        delete m_stateMachine;
        m_stateMachine = nullptr;
    }
    destroyTurrets();
    delete m_path;
    m_path = nullptr;
}

AIStateMachine* AIUpdate::makeStateMachine()
{
    return new AIStateMachine(getObject(), "AIUpdateInterfaceMachine");
}

// A second call changes nothing. xferBody relies on this method to make the machine when a load
// arrives before the object is complete, and a later creation call must not replace the machine
// that the load filled.
void AIUpdate::onObjectCreated()
{
    if (m_stateMachine != nullptr)
        return;
    m_stateMachine = makeStateMachine();
    m_stateMachine->initDefaultState();
}

DisabledMaskType AIUpdate::getDisabledTypesToProcess() const
{
    return DisabledMaskType{1} << DISABLED_HELD;
}

// ---------------------------------------------------------------------------------------------
// Frame update

UpdateSleepTime AIUpdate::update()
{
    // While this flag is set wakeUpNow does nothing, because the sleep time returned at the end
    // settles the next wake. The completed waypoint is cleared here so that the test at the end
    // sees only one finished during this update.
    m_insideUpdate = true;
    m_completedWaypoint = nullptr;

    // Without a machine there is nothing to run, so the sleep starts at the longest value and the
    // later steps shorten it. The clamp keeps a state's answer within the range the scheduler's
    // sleep constants span before it is compared with other delays.
    int32_t sleep = m_stateMachine != nullptr ? static_cast<int32_t>(m_stateMachine->update()) : UPDATE_SLEEP_FOREVER;
    sleep = std::clamp(sleep, UPDATE_SLEEP_NONE, UPDATE_SLEEP_FOREVER);

    // requestStop only raises the flag; the work is done here, after the machine has run. A state
    // that asks for a stop and then starts a new movement in the same update cancels it, since
    // markMovementStarted lowers the flag again.
    if (m_stopRequested) {
        m_pathRetryFrame = 0;
        destroyPath();
        clearLocomotorGoal();
        Object& object = *getObject();
        static const int moving = ModelConditionFlags::bitOf("MOVING");
        object.clearModelConditionState(moving);
        // The stopped unit keeps a goal reservation where it stands: its reserved cell when that is
        // within 10 units, else the centre of the cell under it.
        Pathfinder* pathfinder = TheAI != nullptr ? TheAI->getPathfinder() : nullptr;
        Coord3D cell{};
        if (pathfinder != nullptr && pathfinder->goalCellPosition(object, cell)) {
            const Coord3D& at = *object.getPosition();
            const float dx = cell.x - at.x, dy = cell.y - at.y, dz = cell.z - at.z;
            m_stopPosition = cell;
            // The squared distance is compared with 10 squared, so no root is needed. A reserved
            // cell 6 units off in x and 8 in y at the same height gives 36 + 64 = 100, which
            // already counts as too far, and the unit's own position is snapped instead.
            if (dx * dx + dy * dy + dz * dz >= 100.0f) {
                m_stopPosition = at;
                pathfinder->snapToCellCentre(object, m_stopPosition);
            }
            m_stopSnapping = false;
            pathfinder->reserveGoalCells(object, m_stopPosition, object.getLayer());
        }
        m_stopRequested = false;
        m_ignoreObstacleID = INVALID_ID;
    }

    // Frame 0 means that no retry is pending. The retry itself can clear the frame or set a new
    // one, so it is tested again before it limits the sleep: with a retry due at frame 130 and the
    // current frame at 120, the module sleeps at most 10 frames.
    if (m_pathRetryFrame != 0 && currentFrame() >= m_pathRetryFrame)
        retryPathRequest();
    if (m_pathRetryFrame != 0)
        sleep = std::min<int32_t>(sleep, static_cast<int32_t>(m_pathRetryFrame - currentFrame()));
    sleep = updateTurrets(sleep);

    // markAsDead only sets the flag, and the change of state happens here once the machine is no
    // longer in the middle of its own update. The lock comes last because it holds the machine in
    // AI_DEAD; forceGoalObject shows that a locked machine must be unlocked before it is changed.
    // The sleep is set to none so the new state runs without delay.
    if (m_isDead && m_stateMachine != nullptr && m_stateMachine->getCurrentStateID() != AI_DEAD) {
        m_stateMachine->clear();
        m_stateMachine->setState(AI_DEAD);
        m_stateMachine->lock();
        sleep = UPDATE_SLEEP_NONE;
    }

    sleep = std::min(sleep, doLocomotor());

    m_insideUpdate = false;
    // A waypoint finished during this update overrides the sleep worked out above. The next update
    // clears m_completedWaypoint, so a long sleep here would leave it set for all that time.
    return m_completedWaypoint != nullptr ? UPDATE_SLEEP_NONE : sleep;
}

// Prefetching is a hint to the processor and changes no state. The addresses of the fields are
// taken without reading them, so this does not wait for the very cache lines it asks for.
void AIUpdate::prefetchForUpdate() const
{
    // The module's own fields of the frame (the cache lines after its start, which the scheduler
    // fetched) and what the frame reads of the object.
    __builtin_prefetch(&m_stateMachine);
    __builtin_prefetch(&m_insideUpdate);
    if (const Object* object = getObject())
        object->prefetchForMovement();
}

// This one has to read the pointers to fetch what they lead to, so it pays off only when
// prefetchForUpdate ran early enough for them to have arrived. Each pointer may be null and is
// tested first.
void AIUpdate::prefetchDependentsForUpdate() const
{
    // What those fields lead to: the machine, the locomotor and the object's physics module.
    if (m_stateMachine != nullptr)
        m_stateMachine->prefetchForUpdate();
    if (m_locomotors.current != nullptr)
        m_locomotors.current->prefetch();
    if (const PhysicsBehaviorInterface* physics = getObject() != nullptr ? getObject()->getPhysicsInterface() : nullptr)
        __builtin_prefetch(physics);
}

// The pathfinder needs the object to find the cells it holds, so they are given up while the
// object still exists. Skipping this would leave cells reserved for a unit that is gone.
void AIUpdate::onObjectBeingDestroyed()
{
    if (Pathfinder* pathfinder = TheAI != nullptr ? TheAI->getPathfinder() : nullptr)
        pathfinder->removeUnitReservations(*getObject());
}

// Marking the object effectively dead makes mayTakeCommand refuse further orders at once. The
// machine enters AI_DEAD in update, hence the wake-up; when this is called from inside update
// ahead of that step, the same pass makes the change and the wake-up does nothing.
void AIUpdate::markAsDead()
{
    m_isDead = true;
    getObject()->setEffectivelyDead(true);
    wakeUpNow();
}

void AIUpdate::wakeUpNow()
{
    if (!m_insideUpdate && getObject() != nullptr && getWakeFrameDelay() > UPDATE_SLEEP_NONE)
        setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

uint32_t AIUpdate::currentStateId() const
{
    return m_stateMachine != nullptr ? m_stateMachine->getCurrentStateID() : INVALID_STATE_ID;
}

// A missing machine or a machine without a state counts as idle. States other than AI_IDLE can
// also report themselves as idle.
bool AIUpdate::isIdle() const
{
    const State* state = m_stateMachine != nullptr ? m_stateMachine->getCurrentState() : nullptr;
    return state == nullptr || state->getID() == AI_IDLE || state->isIdle();
}

// Without a current state this answers true, as isIdle does, while isBusy answers false. The three
// are therefore not exclusive of one another for a unit whose machine has not been made yet.
bool AIUpdate::isAttacking() const
{
    const State* state = m_stateMachine != nullptr ? m_stateMachine->getCurrentState() : nullptr;
    return state == nullptr || state->isAttack();
}

bool AIUpdate::isBusy() const
{
    const State* state = m_stateMachine != nullptr ? m_stateMachine->getCurrentState() : nullptr;
    return state != nullptr && state->isBusy();
}

bool AIUpdate::landsAtDestination() const
{
    const Locomotor* locomotor = m_locomotors.current;
    return locomotor != nullptr &&
           (locomotor->getAppearance() == LOCO_HOVER || locomotor->getAppearance() == LOCO_WINGS);
}

// Idleness is decided first, so an idle unit with a locomotor goal still set answers false. A unit
// in any other state answers true once it has a locomotor goal or its movement has been marked as
// started.
bool AIUpdate::isBusyOrMoving() const
{
    if (isIdle())
        return false;
    return m_locomotorGoalType != LOCOMOTOR_GOAL_NONE || m_isMoving;
}

// Changes the goal even on a locked machine and leaves the lock as it was found. The machine must
// exist; retargetReplacedObject tests for it before calling.
void AIUpdate::forceGoalObject(const Object* object)
{
    const bool locked = m_stateMachine->isLocked();
    m_stateMachine->unlock();
    m_stateMachine->setGoalObject(object);
    if (locked)
        m_stateMachine->lock();
}

void AIUpdate::followExitProductionPath(const std::vector<Coord3D>& positions)
{
    const bool locked = m_stateMachine->isLocked();
    m_stateMachine->unlock();
    m_stateMachine->setGoalPath(positions);
    // The exit path runs as a temporary state with a frame limit and without clearing the machine
    // first, unlike an ordinary order. The goal path is set before the state is entered so that
    // the state finds it.
    m_stateMachine->setTemporaryState(AI_FOLLOW_EXIT_PATH, FOLLOW_EXIT_PATH_FRAMES);
    if (locked)
        m_stateMachine->lock();
}

// ---------------------------------------------------------------------------------------------
// Orders

bool AIUpdate::mayTakeCommand(const AICommandRecord& command) const
{
    // Death refuses everything, whatever the source. A sleeping unit of a computer player then
    // takes nothing but the one kind meant for it, even from scripts and other modules; an object
    // without a controlling player is not held back by its attitude. Data that forbids player
    // commands stops only CMD_FROM_PLAYER, so the same move sent with CMD_FROM_AI goes through.
    const Object* object = getObject();
    if (object->isEffectivelyDead())
        return false;
    if (isComputerControlled(*object) && m_attitude == ATTITUDE_SLEEP &&
        command.command != AICMD_MOVE_TO_POSITION_EVEN_IF_SLEEPING)
        return false;
    if (command.source != CMD_FROM_PLAYER)
        return true;
    return !getData().isForbidPlayerCommands();
}

void AIUpdate::dispatchCommand(const AICommandRecord& command)
{
    // Both conditions are needed: a hold has been counted and the machine is locked. The record is
    // copied because the caller's own is gone after the call. Holding comes before the permission
    // test, so releaseHeldCommands sends the order through here again and it is judged by the
    // unit's state at that time.
    if (m_commandHolds > 0 && m_stateMachine != nullptr && m_stateMachine->isLocked()) {
        m_heldCommands.push_back(command);
        return;
    }
    if (!mayTakeCommand(command))
        return;
    const int32_t kind = command.command;
    if (kind < 0 || kind >= AICMD_COUNT || kind == AICMD_RESERVED_8 || kind == AICMD_RESERVED_32)
        return;
    // A new guard order ends a running retaliation. This happens ahead of the guard handler's own
    // tests, so the retaliation ends even when that handler then turns the order down for an
    // immobile unit or a projectile.
    if ((kind == AICMD_GUARD_POSITION || kind == AICMD_GUARD_OBJECT || kind == AICMD_GUARD_AREA ||
         kind == AICMD_GUARD_TUNNEL_NETWORK) &&
        currentStateId() == AI_GUARD_RETALIATE)
        m_stateMachine->clear();

    const CommandSourceType source = command.source;
    switch (command.command) {
    case AICMD_MOVE_TO_POSITION:
    // The two kinds differ only in mayTakeCommand; once let through, the second is an ordinary
    // move.
    case AICMD_MOVE_TO_POSITION_EVEN_IF_SLEEPING: moveToPositionCommand(command.position, source); break;
    case AICMD_MOVE_TO_OBJECT: moveToObjectCommand(command.object, source); break;
    case AICMD_TIGHTEN_TO_POSITION: tightenToPositionCommand(command.position, source); break;
    case AICMD_MOVE_TO_POSITION_AND_EVACUATE: moveToPositionAndEvacuateCommand(command.position, source); break;
    case AICMD_MOVE_TO_POSITION_AND_EVACUATE_AND_EXIT:
        moveToPositionEvacuateAndExitCommand(command.position, source);
        break;
    case AICMD_IDLE: idleCommand(source); break;
    case AICMD_FOLLOW_WAYPOINT_PATH:
        followWaypointPathCommand(command.waypoint, AI_FOLLOW_WAYPOINT_PATH, source);
        break;
    case AICMD_FOLLOW_WAYPOINT_PATH_AS_TEAM:
        followWaypointPathCommand(command.waypoint, AI_FOLLOW_WAYPOINT_PATH_AS_TEAM, source);
        break;
    case AICMD_FOLLOW_WAYPOINT_PATH_EXACT:
        followWaypointPathCommand(command.waypoint, AI_FOLLOW_WAYPOINT_PATH_EXACT, source);
        break;
    case AICMD_FOLLOW_WAYPOINT_PATH_AS_TEAM_EXACT:
        followWaypointPathCommand(command.waypoint, AI_FOLLOW_WAYPOINT_PATH_AS_TEAM_EXACT, source);
        break;
    case AICMD_FOLLOW_PATH: followPositionListCommand(command.positionList, command.object, false, source); break;
    case AICMD_FOLLOW_EXIT_PATH: followPositionListCommand(command.positionList, command.object, true, source); break;
    case AICMD_ADD_WAYPOINT: addWaypointCommand(command.position, source); break;
    case AICMD_ATTACK_OBJECT: attackObjectCommand(command.object, command.integer, false, source); break;
    case AICMD_FORCE_ATTACK_OBJECT: attackObjectCommand(command.object, command.integer, true, source); break;
    case AICMD_GUARD_RETALIATE: guardRetaliateCommand(command.object, command.position, command.integer, source); break;
    case AICMD_ATTACK_TEAM: attackTeamCommand(command.team, command.integer, source); break;
    case AICMD_ATTACK_POSITION: attackPositionCommand(command.position, command.integer, source); break;
    case AICMD_ATTACK_MOVE_TO_POSITION: attackMoveToPositionCommand(command.position, command.integer, source); break;
    case AICMD_ATTACK_FOLLOW_WAYPOINT_PATH:
        attackFollowWaypointPathCommand(command.waypoint, command.integer, false, source);
        break;
    case AICMD_ATTACK_FOLLOW_WAYPOINT_PATH_AS_TEAM:
        attackFollowWaypointPathCommand(command.waypoint, command.integer, true, source);
        break;
    case AICMD_HUNT: huntCommand(source); break;
    case AICMD_DOCK: dockCommand(command.object, source); break;
    case AICMD_GUARD_POSITION: guardPositionCommand(command.position, command.integer, source); break;
    case AICMD_GUARD_OBJECT: guardObjectCommand(command.object, command.integer, source); break;
    case AICMD_GUARD_AREA: guardAreaCommand(command.polygon, command.integer, source); break;
    case AICMD_GUARD_TUNNEL_NETWORK: guardTunnelNetworkCommand(command.integer, source); break;
    case AICMD_ATTACK_AREA: attackAreaCommand(command.polygon, source); break;
    case AICMD_FACE_OBJECT: faceObjectCommand(command.object, source); break;
    case AICMD_FACE_POSITION: facePositionCommand(command.position, source); break;
    case AICMD_WANDER: wanderCommand(command.waypoint, source); break;
    case AICMD_WANDER_IN_PLACE: wanderInPlaceCommand(source); break;
    case AICMD_PANIC: panicCommand(command.waypoint, source); break;
    case AICMD_BUSY: busyCommand(source); break;
    case AICMD_MOVE_OUT_OF_THE_WAY: moveOutOfTheWayCommand(command.object, source); break;
    case AICMD_REPAIR: repairCommand(command.object, source); break;
    case AICMD_RESUME_CONSTRUCTION: resumeConstructionCommand(command.object, source); break;
    case AICMD_GET_HEALED: getHealedCommand(command.object, source); break;
    case AICMD_GET_REPAIRED: getRepairedCommand(command.object, source); break;
    case AICMD_ENTER: enterCommand(command.object, source); break;
    case AICMD_EXIT: exitCommand(command.object, false, source); break;
    case AICMD_EXIT_INSTANTLY: exitCommand(command.object, true, source); break;
    case AICMD_EVACUATE: evacuateCommand(command.integer, false, source); break;
    case AICMD_EVACUATE_INSTANTLY: evacuateCommand(command.integer, true, source); break;
    case AICMD_EXECUTE_RAILED_TRANSPORT: executeRailedTransportCommand(source); break;
    case AICMD_GO_PRONE: goProneCommand(command.damageInfo, source); break;
    case AICMD_HACK_INTERNET: hackInternetCommand(source); break;
    case AICMD_RAPPEL_INTO: rappelIntoCommand(command.object, command.position, source); break;
    case AICMD_COMBAT_DROP: combatDropCommand(command.object, command.position, source); break;
    case AICMD_COMMAND_BUTTON: commandButtonCommand(command.commandButton, source); break;
    case AICMD_COMMAND_BUTTON_POSITION:
        commandButtonPositionCommand(command.commandButton, command.position, source);
        break;
    case AICMD_COMMAND_BUTTON_OBJECT: commandButtonObjectCommand(command.commandButton, command.object, source); break;
    default: break;
    }
}

bool AIUpdate::isMobileUnit() const
{
    return getObject()->isMobile();
}

bool AIUpdate::isProjectile() const
{
    return hasKind(*getObject(), kinds().projectile);
}

// Position and object orders call this so that a block met on the old route does not count against
// the new one.
void AIUpdate::unblock()
{
    m_blockedFrames = 0;
    m_isBlocked = false;
    m_isBlockedAndStuck = false;
}

// The attack handlers call this after entering their state, so the limit goes to the weapon that
// is current by then. An object without a weapon ignores the limit.
void AIUpdate::applyShotLimit(int32_t maxShots) const
{
    if (Weapon* weapon = getObject()->getCurrentWeapon())
        weapon->setMaxShotCount(maxShots);
}

// Keeps a player's goal inside the map; goals from any other source are taken as they are and may
// lie beyond the edge. With an extent of 0..1000 and a partition cell size of 40 the margin is 20,
// so an x of 1010 becomes 980. For an airborne aircraft with a preferred height of 100 the margin
// grows to 100 and x becomes 900. The height of the position is not changed.
void AIUpdate::setGoalPositionClipped(const Coord3D* position, CommandSourceType source)
{
    if (position == nullptr || source != CMD_FROM_PLAYER || TheTerrainLogic == nullptr) {
        m_stateMachine->setGoalPosition(position);
        return;
    }
    Region3D extent{};
    TheTerrainLogic->getExtent(extent);
    float margin = TheWritableGlobalData != nullptr ? TheWritableGlobalData->partitionCellSize * 0.5f : 0.0f;
    // An aircraft in the air turns in wide circles: it stays its preferred height inside the edge.
    const Object& object = *getObject();
    if (m_locomotors.current != nullptr && hasKind(object, kinds().aircraft) && object.isSignificantlyAirborne())
        margin = std::max(margin, m_locomotors.current->getPreferredHeight());
    Coord3D clipped = *position;
    // The upper bound is never allowed below the lower one, as std::clamp requires. On a map 30
    // units wide with a margin of 20 the bounds would be 20 and 10; the max makes both 20, and the
    // goal lands there.
    clipped.x = std::clamp(clipped.x, extent.lo.x + margin, std::max(extent.lo.x + margin, extent.hi.x - margin));
    clipped.y = std::clamp(clipped.y, extent.lo.y + margin, std::max(extent.lo.y + margin, extent.hi.y - margin));
    m_stateMachine->setGoalPosition(&clipped);
}

// The source is stored before the state is entered, so code run on entry already sees who gave the
// order.
void AIUpdate::startState(StateID state, CommandSourceType source)
{
    m_lastCommandSource = source;
    m_stateMachine->setState(state);
}

// The goal is set after the machine is cleared, so clearing cannot take it away, and before the
// state is entered, so the state can use it from its first step. The other start helpers keep the
// same order.
void AIUpdate::startPositionOrder(const Coord3D& position, StateID state, CommandSourceType source)
{
    m_stateMachine->clear();
    setGoalPositionClipped(&position, source);
    unblock();
    startState(state, source);
}

void AIUpdate::startObjectOrder(const Object* object, StateID state, CommandSourceType source)
{
    m_stateMachine->clear();
    m_stateMachine->setGoalObject(object);
    unblock();
    startState(state, source);
}

void AIUpdate::startWaypointOrder(const Waypoint* waypoint, StateID state, CommandSourceType source)
{
    m_stateMachine->clear();
    m_stateMachine->setGoalWaypoint(waypoint);
    startState(state, source);
}

void AIUpdate::moveToPositionCommand(const Coord3D& position, CommandSourceType source)
{
    if (!isMobileUnit())
        return;
    // A move from the AI itself to a unit that is doing something is only an interlude: it runs as
    // a temporary state with a frame limit, the machine is not cleared and the last command source
    // stays that of the real order. The same move from a player or a script, or to an idle unit,
    // replaces what the unit was doing.
    if (!isIdle() && source == CMD_FROM_AI) {
        setGoalPositionClipped(&position, source);
        unblock();
        m_stateMachine->setTemporaryState(AI_MOVE_TO, AI_MOVE_TEMPORARY_FRAMES);
        return;
    }
    startPositionOrder(position, AI_MOVE_TO, source);
}

void AIUpdate::moveToObjectCommand(Object* object, CommandSourceType source)
{
    if (m_isDead || !isMobileUnit())
        return;
    startObjectOrder(object, AI_MOVE_TO, source);
}

void AIUpdate::moveToPositionAndEvacuateCommand(const Coord3D& position, CommandSourceType source)
{
    if (!isMobileUnit())
        return;
    startPositionOrder(position, AI_MOVE_AND_EVACUATE, source);
}

void AIUpdate::moveToPositionEvacuateAndExitCommand(const Coord3D& position, CommandSourceType source)
{
    if (!isMobileUnit())
        return;
    startPositionOrder(position, AI_MOVE_AND_EVACUATE_AND_EXIT, source);
}

void AIUpdate::idleCommand(CommandSourceType source)
{
    if (isProjectile())
        return;
    m_stateMachine->clear();
    m_stateMachine->setState(AI_IDLE);
    m_lastCommandSource = source;
}

void AIUpdate::tightenToPositionCommand(const Coord3D& position, CommandSourceType source)
{
    if (!isMobileUnit())
        return;
    m_stateMachine->clear();
    m_stateMachine->setGoalObject(nullptr);
    setGoalPositionClipped(&position, source);
    startState(AI_MOVE_AND_TIGHTEN, source);
}

void AIUpdate::followWaypointPathCommand(const Waypoint* waypoint, uint32_t stateId, CommandSourceType source)
{
    if (!isMobileUnit())
        return;
    startWaypointOrder(waypoint, stateId, source);
}

void AIUpdate::followPositionListCommand(const std::vector<Coord3D>& positions, Object* ignoreObject, bool exitPath,
                                         CommandSourceType source)
{
    if (!isMobileUnit())
        return;
    m_stateMachine->clear();
    // The last position doubles as the goal position. It is set directly, so the clipping of
    // player goals does not apply to a list. An empty list sets no goal position here.
    if (!positions.empty())
        m_stateMachine->setGoalPosition(&positions.back());
    m_stateMachine->setGoalPath(positions);
    m_lastCommandSource = source;
    // The ignored object is kept by ID, so it may disappear while the path is followed. It stays
    // in force until another path order replaces it or a stop is carried out in update.
    m_ignoreObstacleID = ignoreObject != nullptr ? ignoreObject->getID() : INVALID_ID;
    m_stateMachine->setState(exitPath ? AI_FOLLOW_EXIT_PATH : AI_FOLLOW_PATH);
}

// Extends the route of a unit already following a path, and otherwise starts a new one. A unit on
// its way to A that is given B gets the path A, B, so it still goes to A first; a standing unit
// gets B alone. Waiting for a path counts as moving, since the unit already has a goal by then.
void AIUpdate::addWaypointCommand(const Coord3D& position, CommandSourceType source)
{
    const bool moving = isBusyOrMoving() || m_waitingForPath;
    if (currentStateId() == AI_FOLLOW_PATH && m_stateMachine->getGoalPathSize() >= 1 && moving) {
        m_stateMachine->addToGoalPath(position);
        return;
    }
    std::vector<Coord3D> positions;
    if (moving)
        positions.push_back(*m_stateMachine->getGoalPosition());
    positions.push_back(position);
    followPositionListCommand(positions, nullptr, false, source);
}

// There is no mobility test, so an object that cannot move can still be told to attack. A null
// victim is refused before the machine is cleared, which leaves the current order running.
void AIUpdate::attackObjectCommand(Object* victim, int32_t maxShots, bool forced, CommandSourceType source)
{
    if (victim == nullptr)
        return;
    m_stateMachine->clear();
    m_stateMachine->setGoalObject(victim);
    startState(forced ? AI_FORCE_ATTACK_OBJECT : AI_ATTACK_OBJECT, source);
    applyShotLimit(maxShots);
}

void AIUpdate::guardRetaliateCommand(Object* victim, const Coord3D& position, int32_t maxShots,
                                     CommandSourceType source)
{
    if (victim == nullptr)
        return;
    m_stateMachine->clear();
    m_stateMachine->setGoalObject(victim);
    setGoalPositionClipped(&position, source);
    startState(AI_GUARD_RETALIATE, source);
    applyShotLimit(maxShots);
}

void AIUpdate::attackTeamCommand(Team* team, int32_t maxShots, CommandSourceType source)
{
    m_stateMachine->clear();
    m_stateMachine->setGoalTeam(team);
    startState(AI_ATTACK_SQUAD, source);
    applyShotLimit(maxShots);
}

void AIUpdate::attackPositionCommand(const Coord3D& position, int32_t maxShots, CommandSourceType source)
{
    // The retarget onto an enemy near the position (ContinueAttackRange) and the free spot of a
    // contact weapon join with the attack states.
    m_stateMachine->clear();
    // The old path is dropped at once, so the unit does not go on following it while the attack
    // state starts up.
    destroyPath();
    setGoalPositionClipped(&position, source);
    startState(AI_ATTACK_POSITION, source);
    // This order is about a place: whatever goal object the machine holds after entering the state
    // is removed, and the clipped position remains as the goal.
    m_stateMachine->setGoalObject(nullptr);
    applyShotLimit(maxShots);
}

void AIUpdate::attackMoveToPositionCommand(const Coord3D& position, int32_t maxShots, CommandSourceType source)
{
    if (m_isDead || !isMobileUnit())
        return;
    m_stateMachine->clear();
    setGoalPositionClipped(&position, source);
    startState(AI_ATTACK_MOVE_TO, source);
    applyShotLimit(maxShots);
}

void AIUpdate::attackFollowWaypointPathCommand(const Waypoint* waypoint, int32_t maxShots, bool asTeam,
                                               CommandSourceType source)
{
    if (m_isDead || !isMobileUnit())
        return;
    m_stateMachine->clear();
    m_stateMachine->setGoalWaypoint(waypoint);
    startState(asTeam ? AI_ATTACK_FOLLOW_WAYPOINT_PATH_AS_TEAM : AI_ATTACK_FOLLOW_WAYPOINT_PATH, source);
    applyShotLimit(maxShots);
}

void AIUpdate::huntCommand(CommandSourceType source)
{
    if (!isMobileUnit() || isProjectile())
        return;
    m_stateMachine->clear();
    startState(AI_HUNT, source);
}

void AIUpdate::dockCommand(Object* dock, CommandSourceType source)
{
    if (!isMobileUnit())
        return;
    m_stateMachine->clear();
    m_stateMachine->setGoalObject(dock);
    startState(AI_DOCK, source);
}

// Keeps one current kind and one waiting kind. Orders for a position, an object and an area given
// in a row, with no advance between them, leave the position as current and the area as next; the
// object's entry has been overwritten. One advanceGuardTargetKind then makes the area current and
// leaves nothing waiting.
void AIUpdate::noteGuardTargetKind(GuardTargetKind kind)
{
    if (m_guardTargetKind == GUARD_TARGET_NONE)
        m_guardTargetKind = kind;
    else
        m_nextGuardTargetKind = kind;
}

void AIUpdate::advanceGuardTargetKind()
{
    m_guardTargetKind = m_nextGuardTargetKind;
    m_nextGuardTargetKind = GUARD_TARGET_NONE;
}

void AIUpdate::guardPositionCommand(const Coord3D& position, int32_t mode, CommandSourceType source)
{
    if (!isMobileUnit() || isProjectile())
        return;
    noteGuardTargetKind(GUARD_TARGET_POSITION);
    // Moving a player's guard point off the map onto its edge joins with the terrain's edge query.
    m_guardPosition = position;
    m_guardMode = mode;
    m_stateMachine->clear();
    startState(AI_GUARD, source);
}

void AIUpdate::guardObjectCommand(Object* object, int32_t mode, CommandSourceType source)
{
    if (!isMobileUnit() || isProjectile())
        return;
    noteGuardTargetKind(GUARD_TARGET_OBJECT);
    m_guardMode = mode;
    m_guardObjectID = object != nullptr ? object->getID() : INVALID_ID;
    m_stateMachine->clear();
    startState(AI_GUARD, source);
}

void AIUpdate::guardAreaCommand(const PolygonTrigger* area, int32_t mode, CommandSourceType source)
{
    if (!isMobileUnit() || isProjectile())
        return;
    noteGuardTargetKind(GUARD_TARGET_AREA);
    m_guardArea = area;
    m_guardMode = mode;
    // The centre of the area also becomes the guard position, so code that works from a point has
    // one. A null area leaves the earlier position standing.
    if (area != nullptr)
        m_guardPosition = area->getCenterPoint();
    m_guardObjectID = INVALID_ID;
    m_stateMachine->clear();
    startState(AI_GUARD, source);
}

void AIUpdate::guardTunnelNetworkCommand(int32_t mode, CommandSourceType source)
{
    if (!isMobileUnit() || isProjectile())
        return;
    m_guardMode = mode;
    m_stateMachine->clear();
    startState(AI_GUARD_TUNNEL_NETWORK, source);
}

void AIUpdate::attackAreaCommand(const PolygonTrigger* area, CommandSourceType source)
{
    if (!isMobileUnit() || isProjectile())
        return;
    // Shares its field with guardAreaCommand, so an attack on an area replaces the area of an
    // earlier guard order.
    m_guardArea = area;
    m_stateMachine->clear();
    startState(AI_ATTACK_AREA, source);
}

void AIUpdate::faceObjectCommand(Object* object, CommandSourceType source)
{
    if (!isMobileUnit())
        return;
    startObjectOrder(object, AI_FACE_OBJECT, source);
}

void AIUpdate::facePositionCommand(const Coord3D& position, CommandSourceType source)
{
    if (!isMobileUnit())
        return;
    startPositionOrder(position, AI_FACE_POSITION, source);
}

void AIUpdate::wanderCommand(const Waypoint* waypoint, CommandSourceType source)
{
    if (!isMobileUnit())
        return;
    startWaypointOrder(waypoint, AI_WANDER, source);
}

void AIUpdate::wanderInPlaceCommand(CommandSourceType source)
{
    if (!isMobileUnit())
        return;
    m_stateMachine->clear();
    startState(AI_WANDER_IN_PLACE, source);
}

void AIUpdate::panicCommand(const Waypoint* waypoint, CommandSourceType source)
{
    if (!isMobileUnit())
        return;
    startWaypointOrder(waypoint, AI_PANIC, source);
}

void AIUpdate::busyCommand(CommandSourceType source)
{
    m_stateMachine->clear();
    startState(AI_BUSY, source);
}

// ---------------------------------------------------------------------------------------------
// Moods

uint32_t AIUpdate::getMoodFlags() const
{
    const Player* player = getObject()->getControllingPlayer();
    if (m_stateMachine == nullptr || player == nullptr)
        return 0;
    uint32_t flags = 0;
    if (player->getPlayerType() == PLAYER_HUMAN) {
        flags = MOOD_HUMAN;
    } else {
        flags = MOOD_COMPUTER;
        switch (m_attitude) {
        case ATTITUDE_SLEEP: flags |= MOOD_ATTITUDE_SLEEP; break;
        case ATTITUDE_PASSIVE: flags |= MOOD_ATTITUDE_PASSIVE; break;
        case ATTITUDE_ALERT: flags |= MOOD_ATTITUDE_ALERT; break;
        case ATTITUDE_AGGRESSIVE: flags |= MOOD_ATTITUDE_AGGRESSIVE; break;
        default: flags |= MOOD_ATTITUDE_NORMAL; break;
        }
    }
    // Exactly one of the three bits is added, and the order of the tests decides which. A unit
    // that has both an air surface and a turret gets 64, not 32.
    if ((m_locomotors.set.getValidSurfaces() & LOCOMOTORSURFACE_AIR) != 0)
        flags |= 64;
    else if (getData().getTurretData(0) != nullptr)
        flags |= 32;
    else
        flags |= 16;
    return flags;
}

// Only a human owner is exempt; an object without a player still goes through the table.
uint32_t AIUpdate::getMoodActionFlags(int32_t situation) const
{
    const Object& object = *getObject();
    if (hasKind(object, kinds().infantry) && hasKind(object, kinds().ignoredInGui))
        return MOOD_ACTION_ACT_NORMALLY;
    const Player* player = object.getControllingPlayer();
    if (player != nullptr && player->getPlayerType() == PLAYER_HUMAN)
        return MOOD_ACTION_ACT_NORMALLY;
    // Rows: situations 0..3; columns: sleep, passive, normal, alert, aggressive.
    static constexpr uint32_t table[4][5] = {
        {17, 33, 1, 65, 129},
        {18, 33, 1, 68, 132},
        {18, 1, 1, 1, 1},
        {18, 1, 1, 65, 129},
    };
    // Guards the table lookup: both indices must be in range before they are used. With situation
    // 1 and the alert attitude the lookup takes the second row and the fourth column and gives 68.
    if (situation < 0 || situation > 3 || m_attitude < ATTITUDE_SLEEP || m_attitude > ATTITUDE_AGGRESSIVE)
        return MOOD_ACTION_ACT_NORMALLY;
    return table[situation][m_attitude - ATTITUDE_SLEEP];
}

// The random flag does not move the check set here; it makes the interval after that check uneven.
// setNextMoodCheckFrame switches it off, for callers that want the plain rate afterwards.
void AIUpdate::resetMoodTimer()
{
    const uint32_t idleFrames = TheAI != nullptr ? TheAI->getAiData().forceIdleFrames : 0;
    m_nextMoodCheckFrame = currentFrame() + idleFrames;
    m_randomizeNextMoodCheck = true;
}

void AIUpdate::setNextMoodCheckFrame(uint32_t frame)
{
    m_nextMoodCheckFrame = frame;
    m_randomizeNextMoodCheck = false;
}

// Setting the timer to the current frame makes a check due at once, since the search only waits
// while the current frame is smaller than the stored one. A unit that is doing something keeps its
// timer.
void AIUpdate::wakeMoodCheckIfIdle()
{
    if (isIdle()) {
        m_nextMoodCheckFrame = currentFrame();
        m_randomizeNextMoodCheck = true;
    }
}

// Looks for something to attack and returns null when nothing suits or the unit may not look now.
// honourTimer limits how often the search runs and also narrows it; idleCheck applies the data's
// rules for units acquiring targets while idle. The cheap refusals come first, so a refused call
// does not use up the timer.
Object* AIUpdate::getNextMoodTarget(bool honourTimer, bool idleCheck)
{
    Object& object = *getObject();
    const uint32_t autoAcquire = getData().getAutoAcquireFlags();
    if (object.isEffectivelyDead() || object.testStatus(OBJECT_STATUS_USING_ABILITY))
        return nullptr;
    if (idleCheck && (autoAcquire & AAS_IDLE) == 0)
        return nullptr;
    if (isAttacking() && (autoAcquire & AAS_IDLE_NOT_WHILE_ATTACKING) != 0)
        return nullptr;
    // A stealthed unit searches only when its data allows it; a stealth granted by a special power
    // and a container whose occupants may fire join with the stealth and contain modules.
    if (idleCheck && object.testStatus(OBJECT_STATUS_STEALTHED) && (autoAcquire & AAS_IDLE_STEALTHED) == 0)
        return nullptr;

    if (honourTimer) {
        const uint32_t now = currentFrame();
        if (now < m_nextMoodCheckFrame)
            return nullptr;
        const int32_t rate = static_cast<int32_t>(getData().getMoodAttackCheckRate());
        // The timer moves on before the search, so a search that finds nothing also waits for the
        // full interval. With a rate of 30 the next check is 30 frames away; with the random flag
        // set it is shifted by up to 15 either way, which gives 15 to 45 frames and spreads out
        // units that began together. The number comes from the logic random sequence, so adding or
        // removing a draw changes the results of later ones.
        m_nextMoodCheckFrame = now + static_cast<uint32_t>(rate);
        if (m_randomizeNextMoodCheck) {
            const int32_t half = rate >> 1;
            m_nextMoodCheckFrame += static_cast<uint32_t>(getLogicRandomInt(-half, half, __FILE__, __LINE__));
            m_randomizeNextMoodCheck = false;
        }
    }

    if (TheAI == nullptr)
        return nullptr;
    const float range = TheAI->adjustedVisionRange(object, VISION_GUARD | VISION_ATTITUDE);
    if (range <= 0.0f)
        return nullptr;

    const uint32_t mood = getMoodFlags();
    if ((mood & MOOD_COMPUTER) != 0 && (mood & MOOD_ATTITUDE_PASSIVE) != 0) {
        // A passive unit only strikes back at whoever damaged it, never at a healer.
        const BodyModuleInterface* body = object.getBodyModule();
        const DamageInfo* last = body != nullptr ? body->getLastDamageInfo() : nullptr;
        if (last == nullptr || last->in.damageType == DAMAGE_HEALING || TheGameLogic == nullptr)
            return nullptr;
        // The search flags gathered below play no part in this answer; the vision range only had
        // to be above zero to get here.
        return TheGameLogic->findObjectByID(last->in.sourceID);
    }

    const TAiData& data = TheAI->getAiData();
    uint32_t flags = ENEMY_SEARCH_ATTACKABLE;
    if (data.attackUsesLineOfSight && hasKind(object, kinds().attackNeedsLineOfSight))
        flags |= ENEMY_SEARCH_LINE_OF_SIGHT;
    if (data.attackIgnoreInsignificantBuildings)
        flags |= ENEMY_SEARCH_SKIP_INSIGNIFICANT_BUILDINGS;
    if ((autoAcquire & AAS_IDLE_ATTACK_BUILDINGS) != 0)
        flags |= ENEMY_SEARCH_ALLOW_BUILDINGS;
    // A timed check accepts only enemies within attack range and, for a human owner, only those
    // out of the fog. An untimed call leaves both limits off and can return a target the unit must
    // first approach.
    if (honourTimer) {
        flags |= ENEMY_SEARCH_IN_ATTACK_RANGE;
        if ((mood & MOOD_HUMAN) != 0)
            flags |= ENEMY_SEARCH_UNFOGGED;
    }
    return TheAI->findClosestEnemy(object, range, flags, m_attackPriorityInfo, nullptr);
}

// Only the null case tells the old victim that it is no longer targeted. A caller that switches
// from one victim to another and wants the first one told must pass null in between. The stored ID
// is cleared last because the lookup of the old victim needs it.
void AIUpdate::setCurrentVictim(const Object* victim)
{
    if (victim != nullptr) {
        m_currentVictimID = victim->getID();
        return;
    }
    if (m_currentVictimID != INVALID_ID && TheGameLogic != nullptr)
        if (AIUpdate* released = aiUpdateOf(TheGameLogic->findObjectByID(m_currentVictimID)))
            released->notifyTargetedBy(getObject(), false);
    m_currentVictimID = INVALID_ID;
}

Object* AIUpdate::getAttackTargetObject() const
{
    return LogicHelpers::findObject(m_currentVictimID);
}

// ---------------------------------------------------------------------------------------------
// Waypoint queue

bool AIUpdate::queueWaypoint(const Coord3D& position)
{
    if (m_waypointCount >= MAX_WAYPOINTS)
        return false;
    m_waypointQueue[m_waypointCount++] = position;
    return true;
}

// The stored positions and the index are left in place. The count alone says which entries are
// valid, and executeWaypointQueue sets the index back to 0 before the queue is run again.
void AIUpdate::clearWaypointQueue()
{
    m_waypointCount = 0;
    m_executingWaypointQueue = false;
}

void AIUpdate::executeWaypointQueue()
{
    if (m_isDead || m_waypointCount == 0)
        return;
    m_waypointIndex = 0;
    m_executingWaypointQueue = true;
}

// ---------------------------------------------------------------------------------------------
// Locomotors

LocomotorSurfaceTypeMask AIUpdate::cellSurfaces() const
{
    const Object* object = getObject();
    const PathfindCell* cell = TheAI != nullptr && object != nullptr
                                   ? TheAI->gridPathfinder().cellAtWorld(object->getLayer(), *object->getPosition())
                                   : nullptr;
    return cell != nullptr ? GridPathfinder::surfacesForCellType(cell->getType())
                           : LOCOMOTORSURFACE_GROUND | LOCOMOTORSURFACE_AIR;
}

bool AIUpdate::chooseLocomotorSet(LocomotorSetType set)
{
    // The substituted type serves only the early return; the free function gets the type that was
    // asked for, and the upgraded flag inside m_locomotors. An upgraded unit already on
    // LOCOMOTORSET_NORMAL_UPGRADED that is asked for LOCOMOTORSET_NORMAL thus keeps its locomotors
    // instead of having them rebuilt.
    const LocomotorSetType wanted =
        set == LOCOMOTORSET_NORMAL && m_locomotors.upgraded ? LOCOMOTORSET_NORMAL_UPGRADED : set;
    if (wanted == m_locomotors.currentType)
        return true;
    return ::chooseLocomotorSet(m_locomotors, getData().getLocomotorTemplates(), set, cellSurfaces());
}

// The flag must be set before the choice, which reads it. When some other set is in use nothing
// changes now, and the upgrade takes effect the next time the normal set is chosen.
void AIUpdate::setUpgradedLocomotor(bool upgraded)
{
    m_locomotors.upgraded = upgraded;
    if (m_locomotors.currentType == LOCOMOTORSET_NORMAL || m_locomotors.currentType == LOCOMOTORSET_NORMAL_UPGRADED)
        chooseLocomotorSet(LOCOMOTORSET_NORMAL);
}

void AIUpdate::setLocomotorGoalPath()
{
    m_locomotorGoalType = LOCOMOTOR_GOAL_PATH;
    m_locomotorGoalData = Coord3D{};
}

void AIUpdate::setLocomotorGoalPosition(const Coord3D& position)
{
    m_locomotorGoalType = LOCOMOTOR_GOAL_POSITION;
    m_locomotorGoalData = position;
}

// The goal data is shared by the goal types, and an angle uses its x alone, with y and z left from
// an earlier goal. Read the data only together with m_locomotorGoalType.
void AIUpdate::setLocomotorGoalAngle(float angle)
{
    m_locomotorGoalType = LOCOMOTOR_GOAL_ANGLE;
    m_locomotorGoalData.x = angle;
}

void AIUpdate::clearLocomotorGoal()
{
    m_locomotorGoalType = LOCOMOTOR_GOAL_NONE;
}

// Switching on handles just the three flags tested here, each through its own setter, and passes
// over other bits. Switching off hands the whole mask to the locomotor.
void AIUpdate::setLocomotorFlags(uint32_t flags, bool on)
{
    Locomotor* locomotor = m_locomotors.current;
    if (locomotor == nullptr)
        return;
    if (!on) {
        locomotor->clearFlags(flags);
        return;
    }
    if (flags & Locomotor::PRECISE_Z_POS)
        locomotor->setUsePreciseZPos(true);
    if (flags & Locomotor::ULTRA_ACCURATE)
        locomotor->setUltraAccurate(true);
    if (flags & Locomotor::ALLOW_INVALID_POSITION)
        locomotor->setAllowInvalidPosition(true);
}

// Movement counts as ended at once, but the path, the locomotor goal and the MOVING model
// condition last until update reaches its stop step.
void AIUpdate::requestStop()
{
    m_stopRequested = true;
    m_isMoving = false;
}

void AIUpdate::markMovementStarted()
{
    m_isMoving = true;
    m_stopRequested = false;
    m_blockedFrames = 0;
    m_isBlockedAndStuck = false;
}

// Moves each reference to the old object over to the new one: the victim, the machine's goal and
// the targets of the turrets. The comparisons use IDs, so the old object may already be gone, but
// the new one must be findable by its ID. The machine's goal goes through forceGoalObject because
// the machine may be locked, and a turret keeps whether its target was forced.
void AIUpdate::retargetReplacedObject(ObjectID oldId, ObjectID newId)
{
    if (m_currentVictimID == oldId)
        m_currentVictimID = newId;
    if (m_stateMachine != nullptr && m_stateMachine->getGoalObjectID() == oldId && TheGameLogic != nullptr)
        forceGoalObject(TheGameLogic->findObjectByID(newId));
    for (TurretAI* turret : m_turrets)
        if (turret != nullptr && turret->getMachine()->getGoalObjectID() == oldId && TheGameLogic != nullptr)
            turret->setTargetObject(TheGameLogic->findObjectByID(newId), turret->isForcedTarget());
}

// ---------------------------------------------------------------------------------------------
// Save

XferVersion AIUpdate::xferVersionAndAIPart(Xfer& xfer, uint8_t currentVersion, bool forChecksum)
{
    // The caller's own version comes first in the stream, then the AI part with a version of its
    // own. The qualified calls run this class's versions even for an object of a derived class.
    // The version is returned so the caller can decide which of its later fields to read.
    XferVersion version = currentVersion;
    xfer.xferVersion(version, currentVersion);
    if (forChecksum)
        AIUpdate::crc(xfer);
    else
        AIUpdate::xfer(xfer);
    return version;
}

void AIUpdate::crc(Xfer& xfer)
{
    UpdateModule::crc(xfer);
    xferBody(xfer, CRC_VERSION);
}

void AIUpdate::xfer(Xfer& xfer)
{
    xferBody(xfer, CURRENT_VERSION);
}

// One body serves saving, loading and the checksum, so the order of these calls is the save
// format. A field added, removed or moved without a version test makes existing saves read wrongly
// from that point on. New fields belong at the end, under a higher version.
void AIUpdate::xferBody(Xfer& xfer, uint8_t writtenVersion)
{
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    const XferVersion version = xferVersionAndBase<UpdateModule>(this, xfer, writtenVersion);
    xfer.xferUnsignedInt(m_priorWaypointID);
    xfer.xferUnsignedInt(m_currentWaypointID);
    if (m_stateMachine == nullptr) {
        // A module saved before its object completed has no machine yet: make it now so the load
        // has one to fill.
        if (!loading)
            throw SAVE_CODE_INVALID_DATA;
        onObjectCreated();
    }
    xfer.xferSnapshot(m_stateMachine);
    xfer.xferBool(m_isDead);
    xfer.xferBool(m_isRecruitable);
    xfer.xferUnsignedInt(m_unnamedWord);
    xfer.xferObjectID(m_currentVictimID);
    xfer.xferReal(m_desiredSpeed);
    xferCheckedEnum(xfer, m_lastCommandSource, CMD_FROM_PLAYER, CMD_DEFAULT_SWITCH_WEAPON);
    xferCheckedEnum(xfer, m_nextGuardTargetKind, GUARD_TARGET_POSITION, GUARD_TARGET_NONE);
    xferCheckedEnum(xfer, m_guardTargetKind, GUARD_TARGET_POSITION, GUARD_TARGET_NONE);
    // The kind again followed by the guard position's x; the position itself comes next.
    xferCheckedEnum(xfer, m_guardTargetKind, GUARD_TARGET_POSITION, GUARD_TARGET_NONE);
    // A copy takes the repeated x, so the value read here is dropped and the position that follows
    // is the one that counts.
    float guardX = m_guardPosition.x;
    xfer.xferReal(guardX);
    xfer.xferCoord3D(m_guardPosition);
    xfer.xferObjectID(m_guardObjectID);

    // The area is stored by its trigger name, since a pointer means nothing in another session.
    // The terrain's areas must be in place before units are loaded; with no terrain the area loads
    // as null.
    AsciiString areaName = m_guardArea != nullptr ? m_guardArea->getTriggerName() : AsciiString();
    xfer.xferAsciiString(areaName);
    if (loading)
        m_guardArea = !areaName.isEmpty() && TheTerrainLogic != nullptr
                          ? TheTerrainLogic->getTriggerAreaByName(areaName)
                          : nullptr;
    // Priority sets are not looked up by name yet: a saved name loads as none.
    AsciiString priorityName;
    xfer.xferAsciiString(priorityName);
    if (loading)
        m_attackPriorityInfo = nullptr;

    // The count is read into a local and checked first, so a bad one never reaches the member that
    // bounds the loop over the fixed array.
    int32_t waypointCount = m_waypointCount;
    xfer.xferInt(waypointCount);
    if (loading && (waypointCount < 0 || waypointCount > MAX_WAYPOINTS))
        throw SAVE_CODE_INVALID_DATA;
    m_waypointCount = waypointCount;
    for (int32_t i = 0; i < m_waypointCount; ++i)
        xfer.xferCoord3D(m_waypointQueue[i]);
    xfer.xferInt(m_waypointIndex);
    if (loading && (m_waypointIndex < 0 || m_waypointIndex > MAX_WAYPOINTS))
        throw SAVE_CODE_INVALID_DATA;
    xfer.xferBool(m_executingWaypointQueue);
    int32_t completedID =
        m_completedWaypoint != nullptr ? m_completedWaypoint->getID() : static_cast<int32_t>(NO_COMPLETED_WAYPOINT_ID);
    xfer.xferInt(completedID);
    if (loading)
        m_completedWaypoint =
            completedID != static_cast<int32_t>(NO_COMPLETED_WAYPOINT_ID) && TheTerrainLogic != nullptr
                ? TheTerrainLogic->getWaypointByID(completedID)
                : nullptr;

    xfer.xferBool(m_waitingForPath);
    bool hasPath = m_path != nullptr;
    xfer.xferBool(hasPath);
    // The path made so far is deleted even when the save has none. The new one is stored in m_path
    // before it is filled, so the destructor still frees it if reading throws halfway.
    if (loading) {
        delete m_path;
        m_path = hasPath ? new Path() : nullptr;
    }
    if (hasPath)
        xfer.xferSnapshot(m_path);
    xfer.xferObjectID(m_pathGoalObjectID);
    xfer.xferCoord3D(m_requestedDestination);
    xfer.xferCoord3D(m_unnamedPosition);
    xfer.xferObjectID(m_ignoreObstacleID);
    xfer.xferReal(m_pathLookAhead);
    xfer.xferInt(m_reservedGoalCell.x);
    xfer.xferInt(m_reservedGoalCell.y);
    xfer.xferInt(m_reservedPositionCell.x);
    xfer.xferInt(m_reservedPositionCell.y);
    // A coordinate may run from -1, meaning no cell, to MAX_GRID_SIDE - 1. A single bad one resets
    // both cells before the throw.
    if (loading)
        for (const int32_t v :
             {m_reservedGoalCell.x, m_reservedGoalCell.y, m_reservedPositionCell.x, m_reservedPositionCell.y})
            if (v < -1 || v >= GridPathfinder::MAX_GRID_SIDE) {
                // The refused unit is still removed from the grid later: it must not name such a cell.
                m_reservedGoalCell = {-1, -1};
                m_reservedPositionCell = {-1, -1};
                throw SAVE_CODE_INVALID_DATA;
            }
    xfer.xferUnsignedInt(m_ignoreCollisionsUntil);
    xfer.xferUnsignedInt(m_pathRetryFrame);
    xfer.xferCoord3D(m_stopPosition);
    xfer.xferBool(m_stopSnapping);
    xfer.xferBool(m_isAttackPath);
    xfer.xferBool(m_pathReservesGoal);
    xfer.xferBool(m_isClosestPath);
    xfer.xferBool(m_isSafePath);
    xfer.xferBool(m_stopRequested);
    // The format holds this flag twice, and a load ends up with the second value. Dropping either
    // call would shift everything that follows.
    xfer.xferBool(m_isSafePath);
    xfer.xferBool(m_locomotors.upgraded);
    xfer.xferBool(m_movingAway);
    xfer.xferBool(m_randomizeNextMoodCheck);
    xfer.xferObjectID(m_repulsorID);
    xfer.xferObjectID(m_previousRepulsorID);
    skipObsoleteWords(xfer, version <= 2 ? 1 : 0);
    xfer.xferObjectID(m_movedAsideFor);
    xfer.xferObjectID(m_movedAsideForBefore);

    // The constructor has already chosen a locomotor set. It is removed here so that what the save
    // holds replaces it and is not added to it.
    if (loading) {
        m_locomotors.current = nullptr;
        m_locomotors.set.clear();
    }
    if (version >= 4) {
        m_locomotors.set.xferCurrentLocomotor(xfer, m_locomotors.current);
        xferCheckedEnum(xfer, m_locomotors.currentType, LOCOMOTORSET_INVALID, LOCOMOTORSET_COUNT - 1);
    } else {
        // Older saves name the set only; loadPostProcess chooses it again.
        AsciiString setName;
        xfer.xferAsciiString(setName);
        // LOCOMOTORSET_INVALID doubles as the sign that no name matched, so an unknown name ends
        // the load. The same value tells loadPostProcess that there is nothing to choose again.
        m_reloadLocomotorSet = LOCOMOTORSET_INVALID;
        for (int32_t set = 0; set < LOCOMOTORSET_COUNT; ++set)
            if (setName == LocomotorSetNames[set])
                m_reloadLocomotorSet = static_cast<LocomotorSetType>(set);
        if (m_reloadLocomotorSet == LOCOMOTORSET_INVALID)
            throw SAVE_CODE_INVALID_DATA;
    }
    xferCheckedEnum(xfer, m_locomotorGoalType, LOCOMOTOR_GOAL_NONE, LOCOMOTOR_GOAL_ANGLE);
    xfer.xferCoord3D(m_locomotorGoalData);
    xferTurrets(xfer);
    xfer.xferInt(m_recordedTurret);
    if (xfer.mode() == XFER_MODE_LOAD && (m_recordedTurret < -1 || m_recordedTurret > 1))
        throw SAVE_CODE_INVALID_DATA;
    xferCheckedEnum(xfer, m_attitude, ATTITUDE_SLEEP, ATTITUDE_AGGRESSIVE);
    xfer.xferUnsignedInt(m_nextMoodCheckFrame);
    // Together with the two other skips, a version 1 save holds 1 + 3 + 1 = 5 dead words and a
    // version 2 save 1 + 1 + 1 = 3. From version 3 on there are none.
    skipObsoleteWords(xfer, version == 1 ? 3 : version == 2 ? 1 : 0);
    xfer.xferObjectID(m_crateID);
    skipObsoleteWords(xfer, version <= 2 ? 1 : 0);

    // Fields that came with later versions are read only when the save has them; for an older one
    // the members keep the values they had before the load.
    if (version >= 5) {
        xfer.xferUnsignedInt(m_lastPathFrame);
        xfer.xferInt(m_blockedFrames);
        xfer.xferReal(m_speedCap);
        xfer.xferBool(m_isBlocked);
        xfer.xferBool(m_isBlockedAndStuck);
    }
    if (version >= 6) {
        xfer.xferReal(m_smoothedSpeedCap);
        xfer.xferInt(m_blockedInARow);
        xfer.xferInt(m_unblockedInARow);
        xfer.xferBool(m_isMoving);
        xfer.xferBool(m_closestApproach);
        xfer.xferBool(m_unnamedApproachFlag);
        xfer.xferInt(m_guardMode);
        xfer.xferInt(m_pathPositionIndex);
        xfer.xferInt(m_groupColumns);
    }
}

void AIUpdate::loadPostProcess()
{
    UpdateModule::loadPostProcess();
    // Marking the current type as invalid defeats the early return in chooseLocomotorSet. The load
    // emptied the set but left the type as it was, so asking for that same type would otherwise
    // return at once and leave the unit without a locomotor.
    if (m_reloadLocomotorSet != LOCOMOTORSET_INVALID) {
        m_locomotors.currentType = LOCOMOTORSET_INVALID;
        chooseLocomotorSet(m_reloadLocomotorSet);
        m_reloadLocomotorSet = LOCOMOTORSET_INVALID;
    }
    // The loaded cells are moved into locals and the members reset, so the unit holds nothing when
    // the pathfinder is asked to reserve them again. The members alone would not mark the cells in
    // the grid. Without a pathfinder the unit simply keeps no reservation.
    const ICoord2D goalCell = m_reservedGoalCell;
    const ICoord2D positionCell = m_reservedPositionCell;
    m_reservedGoalCell = {-1, -1};
    m_reservedPositionCell = {-1, -1};
    Pathfinder* pathfinder = TheAI != nullptr ? TheAI->getPathfinder() : nullptr;
    if (pathfinder == nullptr)
        return;
    Object& object = *getObject();
    // The goal cell is turned back into a world point a quarter of a cell in from its corner, so
    // the point lies clearly inside the cell and not on an edge shared with a neighbour. If the
    // cell size were 10, cell 7 would give 72.5, within 70..80.
    if (goalCell.x >= 0 && goalCell.y >= 0)
        pathfinder->reserveGoalCells(object,
                                     Coord3D{goalCell.x * PATHFIND_CELL_SIZE + PATHFIND_CELL_SIZE * 0.25f,
                                             goalCell.y * PATHFIND_CELL_SIZE + PATHFIND_CELL_SIZE * 0.25f,
                                             object.getPosition()->z},
                                     object.getLayer());
    if (positionCell.x >= 0 && positionCell.y >= 0)
        pathfinder->restorePositionReservation(object, positionCell);
}

// Holds are counted, so with two of them the first release only lowers the count and the second
// one acts. When no hold is left to count down, the list is still emptied. With run false the held
// orders are dropped; the result is true only when there were orders to dispatch, whether or not
// each was then accepted.
bool AIUpdate::releaseHeldCommands(bool run)
{
    if (m_commandHolds > 0 && --m_commandHolds > 0)
        return false;
    // The list is swapped out before anything is dispatched. An order can be held again while this
    // loop runs, and it then goes into the emptied member and not into the vector being walked.
    std::vector<AICommandRecord> held;
    held.swap(m_heldCommands);
    if (!run)
        return false;
    for (const AICommandRecord& command : held)
        dispatchCommand(command);
    return !held.empty();
}
