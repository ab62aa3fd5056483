/*
 * Turns repair, build and other orders into up to one pending target per task, and lets a primary
 * state machine work through them. Orders enter through dispatchCommand or constructStructure and
 * end in assignTask, which stores the target, the order frame and the dock points, then resets the
 * machine so that its idle state can choose again through getMostRecentTask. Tasks end through
 * finishTask, abortTask or cancelTask, each doing more than the one before. update runs the base
 * AI first and the machine after it. The checksum and the save share xferBody, so the order of its
 * fields is the stored format.
 */
#include "GameEngine/GameLogic/Object/Update/DozerAIUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/DozerAIStates.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <string_view>

namespace DozerModule {

KindOfType kindBit(const char* name)
{
    return KindOfMaskType::bitOf(name);
}

// An object without a template has no kinds, so the answer is false rather than an error.
bool hasKind(const Object& object, const char* name)
{
    const ThingTemplate* thing = object.getTemplate();
    return thing != nullptr && thing->isKindOf(kindBit(name));
}

// Callers hold IDs rather than pointers, because a target can vanish between frames; expect null
// here for an unset ID, or when no game logic exists.
Object* findObject(ObjectID id)
{
    return TheGameLogic != nullptr && id != INVALID_ID ? TheGameLogic->findObjectByID(id) : nullptr;
}

// Stamps new tasks. Without game logic the stamp is 0, which getMostRecentTask treats as no order.
uint32_t currentFrame()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

int modelCondition(const char* name)
{
    return ModelConditionFlags::bitOf(name);
}

bool isValidTask(int32_t task)
{
    return task >= 0 && task < DOZER_NUM_TASKS;
}

} // namespace DozerModule

// The flag's index is looked up by name on the first call and kept for the rest of the run.
void setMineClearingDetail(Object& object, bool on)
{
    static const int32_t flag = [] {
        int32_t index = 0;
        while (index < WEAPONSET_COUNT && std::string_view(WeaponSetFlagNames[index]) != "MINE_CLEARING_DETAIL")
            ++index;
        return index;
    }();
    // The search stops at WEAPONSET_COUNT when the name is not in the table. That index is no
    // flag, so the call then leaves the object as it is.
    if (flag == WEAPONSET_COUNT)
        return;
    if (on)
        object.setWeaponSetFlag(flag);
    else
        object.clearWeaponSetFlag(flag);
}

// The base fields are added first and this module's own table second. The row of nulls ends the
// table, so new fields go above it.
void DozerAIUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    AIUpdateModuleData::buildFieldParse(chain);
    using D = DozerAIUpdateModuleData;
    static const FieldParse table[] = {
        {"RepairHealthPercentPerSecond", &INI::parsePercentToReal, nullptr,
         MODULE_DATA_OFFSET(D, repairHealthPercentPerSecond)},
        {"BoredTime", &INI::parseMillisecondsToFramesReal, nullptr, MODULE_DATA_OFFSET(D, boredTime)},
        {"BoredRange", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, boredRange)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

DozerAIUpdate::DozerAIUpdate(Thing* thing, const ModuleData* moduleData) : AIUpdate(thing, moduleData)
{
    createPrimaryMachine();
}

DozerAIUpdate::~DozerAIUpdate()
{
    stopConstructionSound();
    delete m_primaryMachine;
    for (Task& task : m_tasks)
        task.target = INVALID_ID;
}

// Does nothing once a machine exists, so the constructor, the order paths, update and loading can
// all call it before they use the machine. The default state is entered here, so a new machine is
// ready to run.
void DozerAIUpdate::createPrimaryMachine()
{
    if (m_primaryMachine != nullptr)
        return;
    m_primaryMachine = new DozerPrimaryStateMachine(getObject());
    m_primaryMachine->initDefaultState();
}

DozerPrimaryStateMachine* DozerAIUpdate::getPrimaryMachine()
{
    createPrimaryMachine();
    return m_primaryMachine;
}

// The data value applies as it is to human players. For a computer player it is scaled by the AI
// data: a range of 150 with a modifier of 2 gives 300.
float DozerAIUpdate::getBoredRange() const
{
    float range = getData().boredRange;
    const Object* self = getObject();
    const Player* player = self != nullptr ? self->getControllingPlayer() : nullptr;
    if (player != nullptr && player->getPlayerType() == PLAYER_COMPUTER && TheAI != nullptr)
        range *= TheAI->getAiData().aiDozerBoredRadiusModifier;
    return range;
}

// -------------------------------------------------------------------------------------------------
// Orders

void DozerAIUpdate::dispatchCommand(const AICommandRecord& command)
{
    Object* self = getObject();
    // Cleared before the command is judged, so even a refused order takes the unit out of its
    // working pose.
    self->clearModelConditionState(DozerModule::modelCondition("ACTIVELY_CONSTRUCTING"));
    if (!mayTakeCommand(command))
        return;
    createPrimaryMachine();
    dispatchAccepted(command);
    onCommandAccepted();
}

// Repair and resume orders become tasks, a request to make way may be ignored while working, and
// the rest goes to the base AI. A player's order also ends the current task, while an order from
// another source leaves it stored for the machine to return to.
void DozerAIUpdate::dispatchAccepted(const AICommandRecord& command)
{
    switch (command.command) {
    case AICMD_REPAIR:
    case AICMD_RESUME_CONSTRUCTION:
        // The primary machine leaves idle only while the AI is idle, so a unit without a current
        // task is stopped first. Otherwise an earlier move would hold up the new task.
        if (m_currentTask == DOZER_TASK_INVALID)
            AIUpdate::dispatchCommand(AICommandRecord(AICMD_IDLE, CMD_FROM_AI));
        if (command.command == AICMD_REPAIR)
            repairCommand(command.object, command.source);
        else
            resumeConstructionCommand(command.object, command.source);
        return;
    case AICMD_MOVE_OUT_OF_THE_WAY:
        if (!holdsTaskAgainstMoveOutOfTheWay())
            break;
        // A unit that holds its task gives way only when the object in the command is another
        // dozer, or when it has no current task. In other cases the request is dropped and the
        // unit keeps its place.
        if ((command.object != nullptr && DozerModule::hasKind(*command.object, "DOZER")) ||
            m_currentTask == DOZER_TASK_INVALID)
            AIUpdate::dispatchCommand(command);
        return;
    default: break;
    }
    const bool fromPlayer = command.source == CMD_FROM_PLAYER;
    // Only the current task is cancelled. Another pending task keeps its target, and the idle
    // state can take it up once the AI is idle again.
    if (fromPlayer && m_currentTask != DOZER_TASK_INVALID)
        cancelTask(m_currentTask);
    AIUpdate::dispatchCommand(command);
    // Needed after the dispatch as well, because without a current task cancelTask was not called
    // and the machine was not reset.
    if (fromPlayer && m_primaryMachine != nullptr)
        m_primaryMachine->resetToDefaultState();
}

// The order is dropped without a sign to the caller if any test fails.
void DozerAIUpdate::repairCommand(Object* structure, CommandSourceType source)
{
    if (!acceptsRepairOrder(structure) || TheActionManager == nullptr)
        return;
    if (!TheActionManager->canRepairObject(getObject(), structure, source))
        return;
    // A structure takes one healer at a time: the order is accepted if nobody is healing it or if
    // this unit already is.
    const ObjectID healer = structure->getSoleHealingBenefactor();
    if (healer == INVALID_ID || healer == getObject()->getID())
        assignTask(DOZER_TASK_REPAIR, structure);
}

void DozerAIUpdate::resumeConstructionCommand(Object* structure, CommandSourceType source)
{
    if (structure != nullptr && TheActionManager != nullptr &&
        TheActionManager->canResumeBuilding(getObject(), structure, source))
        assignTask(DOZER_TASK_BUILD, structure);
}

// Keeps a repeated click from restarting a repair under way, since assignTask would cancel the
// task and choose a new dock position. Outside a repair, or when the old target is gone, any
// object is accepted here.
bool DozerAIUpdate::acceptsRepairOrder(const Object* object) const
{
    if (object == nullptr)
        return false;
    if (m_currentTask != DOZER_TASK_REPAIR)
        return true;
    const Object* current = DozerModule::findObject(m_tasks[DOZER_TASK_REPAIR].target);
    if (current == nullptr)
        return true;
    if (current == object)
        return false;
    // The towers of one bridge count as one repair job, because the task stores the chosen tower
    // and not the bridge. Changing to a tower is accepted only if it links to a different bridge.
    if (DozerModule::hasKind(*current, "BRIDGE_TOWER") && DozerModule::hasKind(*object, "BRIDGE_TOWER")) {
        const BridgeTowerBehaviorInterface* mine = current->findBridgeTowerInterface();
        const BridgeTowerBehaviorInterface* theirs = object->findBridgeTowerInterface();
        return mine != nullptr && theirs != nullptr && mine->getLinkedBridgeID() != theirs->getLinkedBridgeID();
    }
    return true;
}

// -------------------------------------------------------------------------------------------------
// Construction

Object* DozerAIUpdate::constructStructure(const ThingTemplate* what, const Coord3D& position, float angle,
                                          Player* owner, bool isRebuild)
{
    // Stored before the checks, so it reflects the latest request even when no structure results.
    m_isRebuild = isRebuild;
    createPrimaryMachine();
    if (what == nullptr || owner == nullptr)
        return nullptr;
    Object* self = getObject();
    // A rebuild skips the placement test here and the payment below. The other checks still apply,
    // and null means that nothing was created or charged.
    if (!isRebuild && !mayPlaceStructure(what, position, angle, owner))
        return nullptr;
    uint64_t status = objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION);
    if (isRebuild)
        status |= objectStatusBit(OBJECT_STATUS_RECONSTRUCTING);
    Object* structure =
        TheThingFactory != nullptr ? TheThingFactory->createObject(what, owner->getDefaultTeam(), status) : nullptr;
    if (structure == nullptr)
        return nullptr;
    structure->setProducer(self);
    structure->setBuilder(self);
    onStructureStarted(*structure);
    // Money is taken only after the object exists, so a failed creation costs nothing. Computer
    // players skip the placement test but still pay.
    if (!isRebuild)
        owner->withdrawMoney(what->calcCostForPlayer(dynamic_cast<const ProductionPlayer*>(owner)), true);

    // The structure must stand in place before the terrain is flattened around it. Flattening can
    // change the ground level, so the height is read afterwards and the position set a second
    // time.
    structure->setPosition(position);
    structure->setFacingAngle(angle);
    if (TheTerrainLogic != nullptr) {
        TheTerrainLogic->flattenTerrain(*structure);
        Coord3D grounded = position;
        grounded.z = TheTerrainLogic->getGroundHeight(position.x, position.y);
        structure->setPosition(grounded);
    }
    // Registered after the final position is set, so that the pathfinder marks the ground the
    // structure really occupies.
    if (Pathfinder* pathfinder = TheAI != nullptr ? TheAI->getPathfinder() : nullptr)
        pathfinder->updateObstacleForObject(*structure, true);
    owner->logBuildOrder(self, structure);

    structure->setConstructionPercent(0.0f);
    // Brings health to exactly 1 through a relative change: a body with 500 health gets 1 - 500 =
    // -499.
    if (BodyModuleInterface* body = structure->getBodyModule())
        body->changeHealth(1.0f - body->getHealth());
    structure->clearModelConditionState(DozerModule::modelCondition("PARTIALLY_CONSTRUCTED"));
    structure->clearModelConditionState(DozerModule::modelCondition("ACTIVELY_BEING_CONSTRUCTED"));
    structure->setModelConditionState(DozerModule::modelCondition("AWAITING_CONSTRUCTION"));
    // Last, because the dock points are worked out from the structure's final position. The
    // structure is returned even if no task could be assigned.
    assignTask(DOZER_TASK_BUILD, structure);
    return structure;
}

bool DozerAIUpdate::mayPlaceStructure(const ThingTemplate* what, const Coord3D& position, float angle, Player* owner)
{
    // Computer players bypass both the build permission and the placement test, so their callers
    // must supply a usable position.
    if (owner->getPlayerType() == PLAYER_COMPUTER)
        return true;
    Object* self = getObject();
    if (TheBuildAssistant == nullptr || TheBuildAssistant->canMakeUnit(self, what) != BuildAssistant::CANMAKE_OK)
        return false;
    // The dozer's own placement: terrain, clear path, objects and shroud (23).
    return TheBuildAssistant->checkPlacement(position, what, angle, 0x17, self, nullptr) == BuildAssistant::LBC_OK;
}

// -------------------------------------------------------------------------------------------------
// Tasks

int32_t DozerAIUpdate::getMostRecentTask() const
{
    int32_t result = DOZER_TASK_INVALID;
    uint32_t best = 0;
    for (int32_t task = 0; task < DOZER_NUM_TASKS; ++task) {
        const Task& entry = m_tasks[task];
        if (entry.target == INVALID_ID || entry.orderFrame == 0)
            continue;
        if (task == DOZER_TASK_BUILD || entry.orderFrame > best) {
            result = task;
            best = entry.orderFrame;
        }
    }
    return result;
}

// Looks at the stored ID only, so a task whose target has since been destroyed still counts as
// pending until something ends it.
bool DozerAIUpdate::isTaskPending(int32_t task) const
{
    return DozerModule::isValidTask(task) && m_tasks[task].target != INVALID_ID;
}

ObjectID DozerAIUpdate::getTaskTarget(int32_t task) const
{
    return DozerModule::isValidTask(task) ? m_tasks[task].target : INVALID_ID;
}

// Can still give the frame of a task that has ended; ask isTaskPending whether it is live.
uint32_t DozerAIUpdate::getTaskOrderFrame(int32_t task) const
{
    return DozerModule::isValidTask(task) ? m_tasks[task].orderFrame : 0;
}

bool DozerAIUpdate::isAnyTaskPending() const
{
    return isTaskPending(DOZER_TASK_BUILD) || isTaskPending(DOZER_TASK_REPAIR) || isTaskPending(DOZER_TASK_FORTIFY);
}

// Searches for a clear spot around a point half the target's major radius from its centre, on the
// side facing the unit. With the target at (0,0,0), a radius of 40 and the unit at (100,0,0), the
// search starts at (20,0,0). On failure the position is still filled with that start point, so a
// caller that can live with a rough spot may ignore the result.
bool DozerAIUpdate::findActionPosition(const Object& target, Coord3D& position) const
{
    const Object& self = *getObject();
    const Coord3D& centre = *target.getPosition();
    Coord3D direction{self.getPosition()->x - centre.x, self.getPosition()->y - centre.y,
                      self.getPosition()->z - centre.z};
    const float length =
        GameMath::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (length > 0.0f) {
        direction.x /= length;
        direction.y /= length;
        direction.z /= length;
    } else {
        // The unit stands exactly on the target's centre, so there is no direction to normalise;
        // the search then starts at the centre itself.
        direction = {};
    }
    const float reach = target.getGeometryInfo().getMajorRadius() * 0.5f;
    const Coord3D start{centre.x + direction.x * reach, centre.y + direction.y * reach, centre.z + direction.z * reach};
    const Locomotor* locomotor = getCurLocomotor();
    const bool airborne = locomotor != nullptr && (locomotor->getLegalSurfaces() & LOCOMOTORSURFACE_AIR) != 0;
    SpotSearchOptions options;
    options.minRadius = 0.0f;
    options.maxRadius = 100.0f;
    options.startAngle = SpotSearchOptions::RANDOM_START_ANGLE;
    // A flying unit is not bound by ground height, and it may work directly above the target, so
    // the target does not block the spot.
    options.maxHeightDifference = airborne ? 1.0e10f : 10.0f;
    options.ignoredObject = airborne ? &target : nullptr;
    options.placedObject = &self;
    if (ThePartitionManager != nullptr && ThePartitionManager->findClearPositionInRings(&start, &options, &position))
        return true;
    position = start;
    return false;
}

// An ordinary target is returned as it is, even when no clear spot was found. For a bridge the
// unit docks at one of its four towers instead, the nearest with a clear and reachable spot. Null
// means that no tower qualified, and actionPosition is then unchanged.
Object* DozerAIUpdate::findDockingTarget(Object& target, Coord3D& actionPosition)
{
    const BridgeBehaviorInterface* bridge =
        DozerModule::hasKind(target, "BRIDGE") ? target.findBridgeBehaviorInterface() : nullptr;
    if (bridge == nullptr) {
        findActionPosition(target, actionPosition);
        return &target;
    }
    const Coord3D& here = *getObject()->getPosition();
    GridPathfinder* pathfinder = GridPathfinder::installed();
    Object* best = nullptr;
    float bestDistance = 1.0e10f;
    for (int32_t corner = 0; corner < 4; ++corner) {
        Object* tower = DozerModule::findObject(bridge->towerIdFor(corner));
        Coord3D spot{};
        if (tower == nullptr || !findActionPosition(*tower, spot))
            continue;
        // Without an installed pathfinder this test is skipped, and a clear spot is enough.
        if (pathfinder != nullptr && !pathfinder->isGoalReachable(getLocomotorSet(), here, spot))
            continue;
        const float dx = spot.x - here.x;
        const float dy = spot.y - here.y;
        const float distance = dx * dx + dy * dy;
        // Compares squared distances, which gives the same order without a square root. Equal
        // distances keep the earlier corner.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = tower;
            actionPosition = spot;
        }
    }
    return best;
}

// Replaces the pending entry of this task and makes the machine choose again. Build and repair
// also get dock points; fortify stores only the target and the frame. An invalid task number or a
// null target changes nothing.
void DozerAIUpdate::assignTask(int32_t task, Object* target)
{
    if (target == nullptr || !DozerModule::isValidTask(task))
        return;
    Object* docking = target;
    if (task == DOZER_TASK_BUILD || task == DOZER_TASK_REPAIR) {
        // The old task must end before the new one is stored, because cancelling clears the target
        // and the dock points of the same slot. If no dock is then found, the old task stays
        // cancelled.
        if (isTaskPending(task))
            cancelTask(task);
        Coord3D action{};
        docking = findDockingTarget(*target, action);
        if (docking == nullptr)
            return;
        if (task == DOZER_TASK_BUILD)
            docking->setBuilder(getObject());
        m_dockPoints[task][DOZER_DOCK_POINT_START] = {true, action};
        m_dockPoints[task][DOZER_DOCK_POINT_ACTION] = {true, action};
        // The end point lies beyond the action point, straight away from the dock and level with
        // it, so the unit steps clear when done. With the dock at (0,0), the action point at
        // (20,0) and a back-off of 5, it is (25,0). If the two coincide, the direction is zero and
        // the end point equals the action point.
        Coord3D away{action.x - docking->getPosition()->x, action.y - docking->getPosition()->y, 0.0f};
        const float length = GameMath::sqrt(away.x * away.x + away.y * away.y);
        if (length > 0.0f) {
            away.x /= length;
            away.y /= length;
        }
        const float backOff = getBackOffDistance();
        m_dockPoints[task][DOZER_DOCK_POINT_END] = {
            true, {action.x + away.x * backOff, action.y + away.y * backOff, action.z}};
    }
    // Stores the docking object, which for a bridge is the chosen tower. Later lookups must go
    // through the tower's link to reach the bridge.
    m_tasks[task] = {docking->getID(), DozerModule::currentFrame()};
    if (m_primaryMachine != nullptr)
        m_primaryMachine->resetToDefaultState();
    onTaskAssigned();
}

// The fullest way to end a task: the record is cleared, the AI is told to idle and the machine
// returns to its default state. An invalid task number still resets the machine.
void DozerAIUpdate::cancelTask(int32_t task)
{
    abortTask(task);
    if (m_primaryMachine != nullptr)
        m_primaryMachine->resetToDefaultState();
}

// Clears the record alone and gives no order, so it suits work that ended by itself or a unit that
// is being removed.
void DozerAIUpdate::finishTask(int32_t task)
{
    if (!DozerModule::isValidTask(task))
        return;
    // Called while the target and dock points are still set, so the hook can read them.
    onTaskEnded(task);
    m_tasks[task].target = INVALID_ID;
    for (DockPoint& point : m_dockPoints[task])
        point.valid = false;
}

// Clears the record and stops the AI, but leaves the primary machine in its present state.
void DozerAIUpdate::abortTask(int32_t task)
{
    if (!DozerModule::isValidTask(task))
        return;
    finishTask(task);
    stopAfterAbort();
}

void DozerAIUpdate::stopAfterAbort()
{
    // Goes straight to the base class, so the idle order skips this class's own command handling
    // and cannot end another task.
    AIUpdate::dispatchCommand(AICommandRecord(AICMD_IDLE, CMD_FROM_AI));
}

void DozerAIUpdate::onTaskEnded(int32_t task)
{
    if (task == DOZER_TASK_BUILD || task == DOZER_TASK_REPAIR)
        getObject()->clearModelConditionState(DozerModule::modelCondition("ACTIVELY_CONSTRUCTING"));
}

// The pointer leads into this module's own storage. A later assignTask can change what it points
// at, so copy the position if it must outlast the task.
const Coord3D* DozerAIUpdate::getDockPoint(int32_t task, int32_t point) const
{
    if (!DozerModule::isValidTask(task) || point < 0 || point >= DOZER_NUM_DOCK_POINTS)
        return nullptr;
    const DockPoint& entry = m_dockPoints[task][point];
    return entry.valid ? &entry.position : nullptr;
}

void DozerAIUpdate::onDelete()
{
    for (int32_t task = 0; task < DOZER_NUM_TASKS; ++task) {
        // Must come before finishTask, which forgets the target's ID. Otherwise the structure
        // would go on looking as if it were being worked on.
        if (Object* target = DozerModule::findObject(m_tasks[task].target))
            target->clearModelConditionState(DozerModule::modelCondition("ACTIVELY_BEING_CONSTRUCTED"));
        // The dozer is going: its tasks end without the idle order a cancel gives (an order would
        // wake a module the logic may already have taken out of its schedule).
        if (isTaskPending(task))
            finishTask(task);
    }
    AIUpdate::onDelete();
}

// -------------------------------------------------------------------------------------------------
// Bridges and sound

void DozerAIUpdate::raiseBridgeScaffold(Object* tower)
{
    const BridgeTowerBehaviorInterface* link = tower != nullptr ? tower->findBridgeTowerInterface() : nullptr;
    Object* bridge = link != nullptr ? DozerModule::findObject(link->getLinkedBridgeID()) : nullptr;
    if (BridgeBehaviorInterface* behavior = bridge != nullptr ? bridge->findBridgeBehaviorInterface() : nullptr)
        behavior->raiseScaffold();
}

void DozerAIUpdate::lowerBridgeScaffold(Object* tower)
{
    const BridgeTowerBehaviorInterface* link = tower != nullptr ? tower->findBridgeTowerInterface() : nullptr;
    Object* bridge = link != nullptr ? DozerModule::findObject(link->getLinkedBridgeID()) : nullptr;
    if (BridgeBehaviorInterface* behavior = bridge != nullptr ? bridge->findBridgeBehaviorInterface() : nullptr)
        behavior->dismantleScaffold();
}

// Works on a copy, so the caller's sound is neither attached nor given a handle. Without a queue
// or an event name the handle is 0, which stopConstructionSound reads as nothing playing.
AudioHandle DozerAIUpdate::startConstructionSound(const AudioEventRTS& sound, ObjectID object)
{
    m_constructionSound = sound;
    m_constructionSound.attachToObject(object);
    const AudioHandle handle = TheLogicAudioQueue != nullptr && !sound.getEventName().isEmpty()
                                   ? TheLogicAudioQueue->addAudioEvent(m_constructionSound)
                                   : 0;
    m_constructionSound.setPlayingHandle(handle);
    return handle;
}

void DozerAIUpdate::stopConstructionSound()
{
    if (TheLogicAudioQueue != nullptr && m_constructionSound.getPlayingHandle() != 0)
        TheLogicAudioQueue->removeAudioEvent(m_constructionSound.getPlayingHandle());
    // Zeroing the handle makes a second stop harmless, as when the destructor calls this after the
    // work has already ended.
    m_constructionSound.setPlayingHandle(0);
}

// -------------------------------------------------------------------------------------------------
// Update and save

UpdateSleepTime DozerAIUpdate::update()
{
    createPrimaryMachine();
    AIUpdate::update();
    Object* self = getObject();
    // A dying unit still gets its base update, but its tasks no longer advance.
    if (self->isEffectivelyDead())
        return UPDATE_SLEEP_NONE;
    if (m_currentTask == DOZER_TASK_INVALID)
        setMineClearingDetail(*self, true);
    // The right to repair is tested again each update, since the target can change or disappear
    // while the unit works. It comes before the machine runs, so the machine does not spend this
    // update on a repair that is no longer allowed.
    if (m_currentTask == DOZER_TASK_REPAIR) {
        Object* target = DozerModule::findObject(m_tasks[DOZER_TASK_REPAIR].target);
        if (TheActionManager == nullptr || !TheActionManager->canRepairObject(self, target, getLastCommandSource()))
            cancelTask(DOZER_TASK_REPAIR);
    }
    m_primaryMachine->update();
    return UPDATE_SLEEP_NONE;
}

void DozerAIUpdate::crc(Xfer& xfer)
{
    xferBody(xfer, CRC_VERSION, CURRENT_VERSION, true);
}

// In checksum mode this writes the same data as crc, so both entry points agree on the result.
void DozerAIUpdate::xfer(Xfer& xfer)
{
    const bool checksum = xfer.mode() == XFER_MODE_CRC;
    xferBody(xfer, checksum ? CRC_VERSION : CURRENT_VERSION, CURRENT_VERSION, checksum);
}

// Reads and writes share this one sequence, so a field moved or inserted here changes the format
// for both. The construction sound is not part of it. A bad value throws midway, with the earlier
// fields already loaded.
XferVersion DozerAIUpdate::xferBody(Xfer& xfer, uint8_t writtenVersion, uint8_t newestVersion, bool forChecksum)
{
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    XferVersion version = writtenVersion;
    xfer.xferVersion(version, newestVersion);
    if (forChecksum)
        AIUpdate::crc(xfer);
    else
        AIUpdate::xfer(xfer);

    int32_t taskCount = DOZER_NUM_TASKS;
    xfer.xferInt(taskCount);
    // The count is stored so that a save made with a different number of tasks is refused, instead
    // of shifting the fields that follow.
    if (loading && taskCount != DOZER_NUM_TASKS)
        throw XFER_STATUS_BAD_VALUE;
    for (Task& task : m_tasks) {
        xfer.xferObjectID(task.target);
        xfer.xferUnsignedInt(task.orderFrame);
    }
    // The machine must exist before the snapshot, because loading fills it in place.
    createPrimaryMachine();
    xfer.xferSnapshot(m_primaryMachine);
    xfer.xferInt(m_currentTask);
    // DOZER_TASK_INVALID is accepted, as it means that no task is running.
    if (loading && (m_currentTask < DOZER_TASK_INVALID || m_currentTask >= DOZER_NUM_TASKS))
        throw XFER_STATUS_BAD_VALUE;
    int32_t rows = DOZER_NUM_TASKS;
    xfer.xferInt(rows);
    if (loading && rows != DOZER_NUM_TASKS)
        throw XFER_STATUS_BAD_VALUE;
    for (auto& row : m_dockPoints)
        for (DockPoint& point : row) {
            xfer.xferBool(point.valid);
            xfer.xferCoord3D(point.position);
        }
    xfer.xferInt(m_buildSubTask);
    if (loading && (m_buildSubTask < DOZER_SELECT_BUILD_DOCK_LOCATION || m_buildSubTask > DOZER_DO_BUILD_AT_DOCK))
        throw XFER_STATUS_BAD_VALUE;
    // Tests the version read from the save, so data older than version 2 leaves m_isRebuild as it
    // was.
    if (version >= 2)
        xfer.xferBool(m_isRebuild);
    return version;
}
