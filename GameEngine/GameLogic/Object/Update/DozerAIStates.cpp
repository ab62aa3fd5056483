/*
 * Drives a dozer's work with two nested state machines. The primary machine waits in idle until
 * the most recent task is to build, repair or fortify and the AI has no orders left, then enters
 * the state for that task. That state runs an action machine of its own, which picks a place,
 * moves there and does the work; a failed move leads back to picking. Tasks, their targets and
 * dock points live in the dozer's AI interface, while the goal object and position are passed
 * between the action states through their machine.
 */
#include "GameEngine/GameLogic/Object/Update/DozerAIStates.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/DozerAIUpdate.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/ActionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicSound.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>
#include <memory>

// Named, not anonymous: the library builds in unity chunks.
namespace DozerStates {

uint32_t frameNow()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

Object* objectById(ObjectID id)
{
    return TheGameLogic != nullptr && id != INVALID_ID ? TheGameLogic->findObjectByID(id) : nullptr;
}

// Answers null for a null object, an object without AI and an AI that is no dozer, so callers need
// just one check.
DozerAIInterface* dozerOf(Object* object)
{
    AIUpdateInterface* ai = object != nullptr ? object->getAI() : nullptr;
    return ai != nullptr ? ai->getDozerInterface() : nullptr;
}

bool isAIIdle(const Object* object)
{
    const AIUpdateInterface* ai = object != nullptr ? object->getAI() : nullptr;
    return ai != nullptr && ai->isIdle();
}

// An object whose AI is missing or takes no commands gets no order: the cast then gives null and
// the command is dropped.
void order(Object& object, const AICommandRecord& command)
{
    if (auto* orders = dynamic_cast<AICommandInterface*>(object.getAI()))
        orders->dispatchCommand(command);
}

void moveTo(Object& object, const Coord3D& position)
{
    AICommandRecord move(AICMD_MOVE_TO_POSITION, CMD_FROM_AI);
    move.position = position;
    order(object, move);
}

int modelCondition(const char* name)
{
    return ModelConditionFlags::bitOf(name);
}

// Objects off the map while the dozer is, on it while it is.
class SameMapStatus : public PartitionFilter {
public:
    explicit SameMapStatus(const Object& object) : m_object(object) {}
    bool allow(const Object& other) const override { return other.isOffMap() == m_object.isOffMap(); }

private:
    // Held by reference, so the filter must not outlive the object; the searches here build it on
    // the stack.
    const Object& m_object;
};

// The nearest own damaged structure within the bored range that the dozer may repair.
Object* nearestRepairable(Object& dozer, float range)
{
    if (ThePartitionManager == nullptr || TheActionManager == nullptr)
        return nullptr;
    KindOfMaskType structures;
    structures.set(KindOfMaskType::bitOf("STRUCTURE"));
    PartitionFilterAcceptByKindOf onlyStructures(structures, KindOfMaskType());
    PartitionFilterSamePlayer samePlayer(dozer.getControllingPlayer());
    SameMapStatus sameMap(dozer);
    // The list of filters ends with a null pointer, which must stay last when a filter is added.
    PartitionFilter* filters[] = {&samePlayer, &onlyStructures, &sameMap, nullptr};
    // The caller owns the iterator, and the unique_ptr frees it on each way out.
    std::unique_ptr<SimpleObjectIterator> found(ThePartitionManager->iterateObjectsNearPosition(
        *dozer.getPosition(), range, FROM_CENTER_2D, filters, ITER_FASTEST));
    if (found == nullptr)
        return nullptr;
    Object* best = nullptr;
    float bestDistance = 0.0f;
    // ITER_FASTEST promises no order by distance, so each candidate is compared. Of two equally
    // near structures the one found first stays.
    for (Object* other = found->first(); other != nullptr; other = found->next()) {
        if (!TheActionManager->canRepairObject(&dozer, other, CMD_FROM_AI))
            continue;
        const float distance = ThePartitionManager->distanceBetweenObjects(dozer, *other, FROM_CENTER_2D);
        if (best == nullptr || distance < bestDistance) {
            best = other;
            bestDistance = distance;
        }
    }
    return best;
}

// --- The primary machine's states ---

class DozerPrimaryIdleState : public State {
    MEMORY_POOL_GLUE(DozerPrimaryIdleState)
public:
    explicit DozerPrimaryIdleState(StateMachine* machine) : State(machine, "DozerPrimaryIdleState") {}

    StateReturnType onEnter() override
    {
        // The boredom clock starts anew with each entry, so a dozer that has just finished a task
        // does not look for work at once.
        m_lastBusyFrame = frameNow();
        m_listed = false;
        if (Object* dozer = getMachineOwner())
            setMineClearingDetail(*dozer, true);
        return STATE_CONTINUE;
    }
    void onExit(StateExitType) override { unlist(); }
    StateReturnType update() override;

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override
    {
        XferVersion version = 1;
        xfer.xferVersion(version, 1);
        xfer.xferUnsignedInt(m_lastBusyFrame);
        xfer.xferInt(m_idlePlayerIndex);
        xfer.xferBool(m_listed);
    }
    void loadPostProcess() override {}

private:
    void unlist()
    {
        // Removal uses the player index noted when the dozer was listed, so it leaves that
        // player's list even if its owner has changed since. Without the m_listed check a dozer
        // never listed would be removed with index -1.
        if (!m_listed)
            return;
        if (TheLogicToClient != nullptr)
            TheLogicToClient->uiRemoveIdleWorker(getMachineOwner(), m_idlePlayerIndex);
        m_idlePlayerIndex = -1;
        m_listed = false;
    }

    uint32_t m_lastBusyFrame = 0;
    int32_t m_idlePlayerIndex = -1;
    bool m_listed = false;
};

StateReturnType DozerPrimaryIdleState::update()
{
    Object* dozer = getMachineOwner();
    DozerAIInterface* tasks = dozerOf(dozer);
    if (dozer == nullptr || tasks == nullptr)
        return STATE_FAILURE;
    const bool idle = isAIIdle(dozer);
    // m_listed keeps the dozer from being added again in each idle frame; a dead dozer is not
    // listed, and the check below takes off one that dies while listed.
    if (idle && !m_listed && !dozer->isEffectivelyDead()) {
        const Player* player = dozer->getControllingPlayer();
        m_idlePlayerIndex = player != nullptr ? player->getPlayerIndex() : -1;
        if (TheLogicToClient != nullptr)
            TheLogicToClient->uiAddIdleWorker(dozer->getID());
        m_listed = true;
        setMineClearingDetail(*dozer, true);
    }
    if (m_listed && (!idle || dozer->isEffectivelyDead()))
        unlist();
    const uint32_t now = frameNow();
    if (!idle)
        m_lastBusyFrame = now;
    // With a bored time of 150 and the last busy frame 1000, the search first runs in frame 1151.
    // A pending task holds it back however long the dozer has stood idle.
    if (static_cast<float>(now - m_lastBusyFrame) > tasks->getBoredTime() && !tasks->isAnyTaskPending()) {
        // Restarting the clock even when nothing is found spaces the searches by the bored time
        // instead of repeating them each frame.
        m_lastBusyFrame = now;
        const float range = tasks->getBoredRange();
        // Repair comes first; the search for something to attack runs just when no structure
        // qualifies.
        if (Object* structure = nearestRepairable(*dozer, range)) {
            AICommandRecord repair(AICMD_REPAIR, CMD_FROM_AI);
            repair.object = structure;
            order(*dozer, repair);
        } else {
            setMineClearingDetail(*dozer, true);
            if (dozer->getAI() != nullptr && dozer->hasAnyWeapon() && ThePartitionManager != nullptr) {
                PartitionFilterRelationship others(*dozer, PartitionFilterRelationship::ALLOW_ENEMIES |
                                                               PartitionFilterRelationship::ALLOW_NEUTRAL);
                PartitionFilterPossibleToAttack attackable(ATTACK_NEW_TARGET, *dozer, CMD_FROM_DOZER);
                SameMapStatus sameMap(*dozer);
                PartitionFilter* filters[] = {&others, &attackable, &sameMap, nullptr};
                // Both searches share the bored range, but this one starts from the dozer object
                // and takes enemies and neutrals that the dozer may attack.
                if (Object* victim =
                        ThePartitionManager->closestObjectToObject(*dozer, range, FROM_CENTER_2D, filters)) {
                    AICommandRecord attack(AICMD_ATTACK_OBJECT, CMD_FROM_DOZER);
                    attack.object = victim;
                    attack.integer = 1;
                    order(*dozer, attack);
                }
            }
        }
    }
    return STATE_CONTINUE;
}

class DozerPrimaryGoingHomeState : public State {
    MEMORY_POOL_GLUE(DozerPrimaryGoingHomeState)
public:
    explicit DozerPrimaryGoingHomeState(StateMachine* machine) : State(machine, "DozerPrimaryGoingHomeState") {}
    // Fails on its first update, and since both exits of this state lead to idle, the dozer is
    // back there at once.
    StateReturnType update() override { return STATE_FAILURE; }
    void crc(Xfer&) override {}
    void xfer(Xfer&) override {}
    void loadPostProcess() override {}
};

// A state that works on one task: saves version byte 1 and the task number, then
// whatever the state adds.
class DozerTaskState : public State {
public:
    DozerTaskState(StateMachine* machine, const char* name, int32_t task) : State(machine, name), m_task(task) {}

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override
    {
        XferVersion version = 1;
        xfer.xferVersion(version, 1);
        // The task number comes before the data a derived state adds through xferAfterTask(). That
        // order is the save layout, so new fields belong after the existing ones.
        xferDozerTaskNumber(xfer, m_task);
        xferAfterTask(xfer);
    }
    void loadPostProcess() override {}

protected:
    virtual void xferAfterTask(Xfer&) {}

    int32_t m_task;
};

// Wraps a whole action machine as one state of the primary machine. The inner machine belongs to
// this state, is built with it for the same dozer and task, and is saved after the task number.
class DozerActionState : public DozerTaskState {
    MEMORY_POOL_GLUE(DozerActionState)
public:
    DozerActionState(StateMachine* machine, int32_t task)
        : DozerTaskState(machine, "DozerActionState", task),
          m_actionMachine(new DozerActionStateMachine(machine->getOwner(), task))
    {
        m_actionMachine->initDefaultState();
    }
    ~DozerActionState() override { delete m_actionMachine; }

    StateReturnType onEnter() override
    {
        DozerAIInterface* tasks = dozerOf(getMachineOwner());
        if (tasks == nullptr)
            return STATE_FAILURE;
        // The task is announced before the inner machine is reset. The reset matters because this
        // state object is used again for later tasks, and the machine would otherwise go on from
        // where the previous one ended.
        tasks->setCurrentTask(m_task);
        m_actionMachine->resetToDefaultState();
        return STATE_CONTINUE;
    }
    // The inner machine's result becomes this state's result, so its exit with success or failure
    // also ends the primary state.
    StateReturnType update() override { return m_actionMachine->update(); }
    void onExit(StateExitType) override
    {
        // Runs for each kind of exit, so an interrupted task does not stay marked as the current
        // one.
        if (DozerAIInterface* tasks = dozerOf(getMachineOwner()))
            tasks->setCurrentTask(DOZER_TASK_INVALID);
    }

private:
    void xferAfterTask(Xfer& xfer) override { xfer.xferSnapshot(m_actionMachine); }

    DozerActionStateMachine* m_actionMachine;
};

// --- The action machine's states ---

class DozerActionPickActionPosState : public DozerTaskState {
    MEMORY_POOL_GLUE(DozerActionPickActionPosState)
public:
    DozerActionPickActionPosState(StateMachine* machine, int32_t task)
        : DozerTaskState(machine, "DozerActionPickActionPosState", task)
    {}
    StateReturnType update() override;

private:
    void xferAfterTask(Xfer& xfer) override { xfer.xferInt(m_kept); }

    int32_t m_kept = 0;
};

StateReturnType DozerActionPickActionPosState::update()
{
    Object* dozer = getMachineOwner();
    AIUpdate* ai = aiUpdateOf(dozer);
    DozerAIInterface* tasks = dozerOf(dozer);
    if (ai == nullptr || tasks == nullptr)
        return STATE_FAILURE;
    Object* target = objectById(tasks->getTaskTarget(m_task));
    // The target is gone: the task is cancelled, and the failure ends the action machine.
    if (target == nullptr) {
        getMachine()->setGoalObject(nullptr);
        tasks->cancelTask(m_task);
        return STATE_FAILURE;
    }
    Coord3D position{};
    // A start dock point given for the task wins; otherwise a clear spot is searched around the
    // target.
    if (const Coord3D* start = tasks->getDockPoint(m_task, DOZER_DOCK_POINT_START)) {
        position = *start;
    } else {
        const float radius = target->getGeometryInfo().getBoundingSphereRadius();
        SpotSearchOptions options;
        // Equal radii limit the search to one ring at the edge of the target's bounding sphere.
        options.minRadius = radius;
        options.maxRadius = radius;
        // The angle points from the target to the dozer, so the search begins on the near side: a
        // dozer due east of the target (larger x, same y) gives 0.
        options.startAngle = std::atan2(dozer->getPosition()->y - target->getPosition()->y,
                                        dozer->getPosition()->x - target->getPosition()->x);
        // A limit this large lets no real height difference rule a spot out.
        options.maxHeightDifference = 1.0e10f;
        // With no clear spot, or no partition, the target's own position serves as the goal.
        if (ThePartitionManager == nullptr ||
            !ThePartitionManager->findClearPositionInRings(target->getPosition(), &options, &position))
            position = *target->getPosition();
        ai->setObstacleToIgnore(target);
    }
    // The goal object and position must be set before this state succeeds, because the move and
    // work states read them from the machine.
    getMachine()->setGoalObject(target);
    getMachine()->setGoalPosition(&position);
    // The target would otherwise block the way to a place right beside it.
    ai->setObstacleToIgnore(target);
    moveTo(*dozer, position);
    return STATE_SUCCESS;
}

class DozerActionMoveToActionPosState : public DozerTaskState {
    MEMORY_POOL_GLUE(DozerActionMoveToActionPosState)
public:
    DozerActionMoveToActionPosState(StateMachine* machine, int32_t task)
        : DozerTaskState(machine, "DozerActionMoveToActionPosState", task)
    {}
    StateReturnType update() override;
};

StateReturnType DozerActionMoveToActionPosState::update()
{
    Object* dozer = getMachineOwner();
    Object* goal = getMachine()->resolveGoalObject();
    DozerAIInterface* tasks = dozerOf(dozer);
    if (goal == nullptr || dozer == nullptr || tasks == nullptr)
        return STATE_FAILURE;
    const ObjectID self = dozer->getID();
    // A repair is taken when another object is the target's sole healer; INVALID_ID means nobody
    // is. A build is taken unless this dozer is the structure's noted builder. Other tasks are
    // never taken.
    const bool taken = m_task == DOZER_TASK_REPAIR
                           ? goal->getSoleHealingBenefactor() != INVALID_ID && goal->getSoleHealingBenefactor() != self
                           : m_task == DOZER_TASK_BUILD && goal->getBuilderID() != self;
    if (taken) {
        // The task is dropped as done by another. The failure leads back to picking a place, which
        // gives up in turn if the task no longer has a target.
        tasks->finishTask(m_task);
        getMachine()->setGoalObject(nullptr);
        return STATE_FAILURE;
    }
    // A radius of 40 gives max(70, 55) = 70, and a radius of 60 gives 75. The limit is generous
    // because the place may lie at the edge of a large structure.
    const float threshold = std::max(70.0f, dozer->getGeometryInfo().getBoundingSphereRadius() + 15.0f);
    const Coord3D* target = getMachine()->getGoalPosition();
    // The partition answers squared distances.
    const float squared = ThePartitionManager != nullptr
                              ? ThePartitionManager->distanceObjectToPosition(*dozer, *target, FROM_BOUNDINGSPHERE_2D)
                              : 0.0f;
    if (squared <= threshold * threshold) {
        if (m_task == DOZER_TASK_BUILD) {
            goal->clearModelConditionState(modelCondition("AWAITING_CONSTRUCTION"));
            goal->setModelConditionState(modelCondition("PARTIALLY_CONSTRUCTED"));
            goal->setModelConditionState(modelCondition("ACTIVELY_BEING_CONSTRUCTED"));
        }
        return STATE_SUCCESS;
    }
    // An idle AI short of the goal means that the move ended early; the failure makes the machine
    // pick a place and send the dozer again.
    return isAIIdle(dozer) ? STATE_FAILURE : STATE_CONTINUE;
}

class DozerActionDoActionState : public DozerTaskState {
    MEMORY_POOL_GLUE(DozerActionDoActionState)
public:
    DozerActionDoActionState(StateMachine* machine, int32_t task)
        : DozerTaskState(machine, "DozerActionDoActionState", task)
    {}

    StateReturnType onEnter() override
    {
        DozerAIInterface* tasks = dozerOf(getMachineOwner());
        if (tasks == nullptr)
            return STATE_FAILURE;
        m_enterFrame = frameNow();
        // Building starts from its first sub task on each entry, even if an earlier attempt got
        // further.
        if (m_task == DOZER_TASK_BUILD)
            tasks->setBuildSubTask(DOZER_SELECT_BUILD_DOCK_LOCATION);
        return STATE_CONTINUE;
    }
    StateReturnType update() override;

private:
    void xferAfterTask(Xfer& xfer) override { xfer.xferUnsignedInt(m_enterFrame); }
    StateReturnType build(Object& dozer, Object& structure, DozerAIInterface& tasks);
    StateReturnType repair(Object& dozer, Object& target, DozerAIInterface& tasks);

    uint32_t m_enterFrame = 0;
};

StateReturnType DozerActionDoActionState::update()
{
    Object* dozer = getMachineOwner();
    Object* goal = getMachine()->resolveGoalObject();
    DozerAIInterface* tasks = dozerOf(dozer);
    // Checked on each update, since the goal can be destroyed or the dozer lose its crew halfway
    // through the work.
    if (goal == nullptr || dozer == nullptr || dozer->getAI() == nullptr || tasks == nullptr ||
        dozer->isDisabledByType(DISABLED_UNMANNED))
        return STATE_FAILURE;
    StateReturnType result = STATE_CONTINUE;
    switch (m_task) {
    case DOZER_TASK_BUILD: result = build(*dozer, *goal, *tasks); break;
    case DOZER_TASK_REPAIR: result = repair(*dozer, *goal, *tasks); break;
    case DOZER_TASK_FORTIFY: break;
    default: return STATE_FAILURE;
    }
    // A finished or failed task has made its own final settings, so the line below applies just
    // while work goes on.
    if (result != STATE_CONTINUE)
        return result;
    setMineClearingDetail(*dozer, false);
    return STATE_CONTINUE;
}

StateReturnType DozerActionDoActionState::build(Object& dozer, Object& structure, DozerAIInterface& tasks)
{
    Player* player = dozer.getControllingPlayer();
    // Work stops when the structure and the dozer no longer belong to the same player.
    if (player != structure.getControllingPlayer())
        return STATE_FAILURE;
    // The sub tasks are tested one after another without else, so several can pass in one call.
    // Without an action point no move is ordered, and an idle dozer starts building in the same
    // frame.
    if (tasks.getBuildSubTask() == DOZER_SELECT_BUILD_DOCK_LOCATION) {
        if (const Coord3D* action = tasks.getDockPoint(m_task, DOZER_DOCK_POINT_ACTION))
            moveTo(dozer, *action);
        tasks.setBuildSubTask(DOZER_MOVING_TO_BUILD_DOCK_LOCATION);
    }
    // Idleness stands for arrival at the dock point; the distance is not measured.
    if (tasks.getBuildSubTask() == DOZER_MOVING_TO_BUILD_DOCK_LOCATION && isAIIdle(&dozer)) {
        tasks.setBuildSubTask(DOZER_DO_BUILD_AT_DOCK);
        // Tied to the change of sub task, so the sound starts once instead of in each building
        // frame.
        if (const ThingTemplate* thing = structure.getTemplate())
            tasks.startConstructionSound(thing->findPerUnitSound(AsciiString("UnderConstruction")), structure.getID());
    }
    if (tasks.getBuildSubTask() != DOZER_DO_BUILD_AT_DOCK)
        return STATE_CONTINUE;

    dozer.setModelConditionState(modelCondition("ACTIVELY_CONSTRUCTING"));
    const ThingTemplate* thing = structure.resolvedTemplate();
    const auto* side = dynamic_cast<const ProductionPlayer*>(player);
    // A build time below one frame counts as one frame (a time of 0 would divide by zero).
    const int32_t frames = std::max(thing != nullptr && side != nullptr ? thing->calcTimeForPlayer(*side) : 1, 1);
    // With 200 frames the structure gains 0.5 percent per frame, and a body of 1000 health gains
    // 5. Health is added and not set from the percentage, so damage taken during construction
    // stays missing at the end.
    structure.setConstructionPercent(structure.getConstructionPercent() + 100.0f / static_cast<float>(frames));
    if (BodyModuleInterface* body = structure.getBodyModule(); body != nullptr && body->getMaxHealth() > 0.0f)
        body->changeHealth(body->getMaxHealth() / static_cast<float>(frames));
    structure.setProducer(&dozer);
    // The move state compares this builder id with the dozer's own to tell whether the build has
    // been taken over.
    structure.setBuilder(&dozer);
    if (structure.getConstructionPercent() < 100.0f)
        return STATE_CONTINUE;

    // The construction status goes before the completion calls below, so the player and the
    // modules see a finished structure.
    structure.setStatus(
        objectStatusBit(OBJECT_STATUS_UNDER_CONSTRUCTION) | objectStatusBit(OBJECT_STATUS_RECONSTRUCTING), false);
    tasks.stopConstructionSound();
    structure.clearModelConditionState(modelCondition("AWAITING_CONSTRUCTION"));
    structure.clearModelConditionState(modelCondition("PARTIALLY_CONSTRUCTED"));
    structure.clearModelConditionState(modelCondition("ACTIVELY_BEING_CONSTRUCTED"));
    // The percentage is set to -1 and not left at 100, which sets a finished structure apart from
    // one still in progress.
    structure.setConstructionPercent(-1.0f);
    if (BodyModuleInterface* body = structure.getBodyModule())
        body->refreshDamageVisuals();
    if (player != nullptr) {
        player->onStructureCompleted(&dozer, structure, tasks.isRebuilding());
        // Create modules hear of completion after the player does, and just when the structure has
        // an owner.
        for (BehaviorModule* module : structure.getModules())
            if (CreateModuleInterface* create = module->getCreate())
                create->onBuildComplete();
    }
    structure.refreshSighting();
    structure.updateUpgradeModules();
    // Message, voice and radar event are feedback for the local player and change nothing in the
    // construction itself.
    if (dozer.isLocallyControlled() && TheLogicToClient != nullptr) {
        if (thing != nullptr) {
            UnicodeString name = thing->getDisplayName();
            // A template without a display name gets a placeholder text with its internal name
            // filled in.
            if (name.isEmpty())
                name.format(TheLogicToClient->lookupText(AsciiString("INI:MissingDisplayName")),
                            thing->getName().str());
            TheLogicToClient->uiMessage(AsciiString("DOZER:ConstructionComplete"), name);
        }
        playLogicSoundAttached(dozer.getTemplate()->findPerUnitSound(AsciiString("VoiceTaskComplete")), dozer);
        TheLogicToClient->radarAddEvent(1, *structure.getPosition(), 4.0f);
    }
    // The dozer leaves for the end dock point, or stays about where it is when the task has none.
    // The pathfinder may then adjust that goal before the move.
    Coord3D away = *dozer.getPosition();
    if (const Coord3D* end = tasks.getDockPoint(m_task, DOZER_DOCK_POINT_END))
        away = *end;
    if (GridPathfinder* pathfinder = GridPathfinder::installed())
        if (const AIUpdate* ai = aiUpdateOf(&dozer))
            pathfinder->adjustGoalForAttack(dozer, PathfindMover::of(ai->getLocomotorSet()), away);
    moveTo(dozer, away);
    // Finished after the end dock point has been read, because the point is looked up through the
    // task.
    tasks.finishTask(m_task);
    getMachine()->setGoalObject(nullptr);
    setMineClearingDetail(dozer, true);
    return STATE_SUCCESS;
}

StateReturnType DozerActionDoActionState::repair(Object& dozer, Object& target, DozerAIInterface& tasks)
{
    BodyModuleInterface* body = target.getBodyModule();
    // A target without a body counts as repaired, since there is nothing to heal; the task then
    // ends in success as it does at full health.
    if (body == nullptr || body->getHealth() >= body->getMaxHealth()) {
        if (dozer.isLocallyControlled() && TheLogicToClient != nullptr)
            TheLogicToClient->uiMessage(AsciiString("DOZER:RepairComplete"));
        tasks.finishTask(m_task);
        getMachine()->setGoalObject(nullptr);
        setMineClearingDetail(dozer, true);
        return STATE_SUCCESS;
    }
    const bool tower =
        target.getTemplate() != nullptr && target.getTemplate()->isKindOf(KindOfMaskType::bitOf("BRIDGE_TOWER"));
    if (tower)
        tasks.raiseBridgeScaffold(&target);
    dozer.setModelConditionState(modelCondition("ACTIVELY_CONSTRUCTING"));
    bool scaffoldMoving = false;
    if (tower)
        if (const BridgeTowerBehaviorInterface* link = target.findBridgeTowerInterface())
            if (const Object* bridge = objectById(link->getLinkedBridgeID()))
                if (const BridgeBehaviorInterface* behavior = bridge->findBridgeBehaviorInterface())
                    scaffoldMoving = behavior->isScaffoldMoving();
    // For any other target this stays false, and so it does when the linked bridge cannot be
    // found, so healing goes ahead.
    if (!scaffoldMoving) {
        // The rate is a share of the maximum health per second, spread over 30 frames: 0.03 with
        // 1000 health gives 30 per second, or 1 per frame.
        const float amount = tasks.getRepairHealthPerSecond() * body->getMaxHealth() / 30.0f;
        // Just one healer is accepted at a time. A refusal means that the target is in other
        // hands, so this dozer ends its task instead of waiting.
        if (!target.attemptHealingFromSoleBenefactor(amount, &dozer, 2)) {
            tasks.finishTask(m_task);
            getMachine()->setGoalObject(nullptr);
            return STATE_FAILURE;
        }
    }
    return STATE_CONTINUE;
}

} // namespace DozerStates

void xferDozerTaskNumber(Xfer& xfer, int32_t& task)
{
    xfer.xferInt(task);
    // Valid numbers run from 0 to DOZER_NUM_TASKS - 1. A load refuses others, because the number
    // is later used to look up the task's target and dock points.
    if (xfer.mode() == XFER_MODE_LOAD && (task < 0 || task >= DOZER_NUM_TASKS))
        throw XFER_STATUS_BAD_VALUE;
}

DozerPrimaryStateMachine::DozerPrimaryStateMachine(Object* owner) : StateMachine(owner, "DozerPrimaryStateMachine")
{
    // The table is shared by all these machines, so the conditions hold no dozer and ask the state
    // for its owner. As each compares the most recent task with a different value, at most one can
    // be true. The null entry ends the table.
    static const StateConditionInfo conditions[] = {
        {[](State* state, void*) {
             Object* dozer = state->getMachineOwner();
             const DozerAIInterface* tasks = DozerStates::dozerOf(dozer);
             // Waiting for an idle AI lets the orders in progress run out before the task begins.
             return tasks != nullptr && tasks->getMostRecentTask() == DOZER_TASK_BUILD && DozerStates::isAIIdle(dozer);
         },
         DOZER_PRIMARY_BUILD, nullptr},
        {[](State* state, void*) {
             Object* dozer = state->getMachineOwner();
             const DozerAIInterface* tasks = DozerStates::dozerOf(dozer);
             return tasks != nullptr && tasks->getMostRecentTask() == DOZER_TASK_REPAIR && DozerStates::isAIIdle(dozer);
         },
         DOZER_PRIMARY_REPAIR, nullptr},
        {[](State* state, void*) {
             Object* dozer = state->getMachineOwner();
             const DozerAIInterface* tasks = DozerStates::dozerOf(dozer);
             return tasks != nullptr && tasks->getMostRecentTask() == DOZER_TASK_FORTIFY &&
                    DozerStates::isAIIdle(dozer);
         },
         DOZER_PRIMARY_FORTIFY, nullptr},
        {nullptr, INVALID_STATE_ID, nullptr},
    };
    using namespace DozerStates;
    // Success and failure both lead back to idle from each primary state, so one task never passes
    // straight into another. The conditions are attached to idle alone.
    defineState(DOZER_PRIMARY_IDLE, new DozerPrimaryIdleState(this), DOZER_PRIMARY_IDLE, DOZER_PRIMARY_IDLE,
                conditions);
    defineState(DOZER_PRIMARY_BUILD, new DozerActionState(this, DOZER_TASK_BUILD), DOZER_PRIMARY_IDLE,
                DOZER_PRIMARY_IDLE);
    defineState(DOZER_PRIMARY_REPAIR, new DozerActionState(this, DOZER_TASK_REPAIR), DOZER_PRIMARY_IDLE,
                DOZER_PRIMARY_IDLE);
    defineState(DOZER_PRIMARY_FORTIFY, new DozerActionState(this, DOZER_TASK_FORTIFY), DOZER_PRIMARY_IDLE,
                DOZER_PRIMARY_IDLE);
    defineState(DOZER_PRIMARY_GOING_HOME, new DozerPrimaryGoingHomeState(this), DOZER_PRIMARY_IDLE, DOZER_PRIMARY_IDLE);
}

void DozerPrimaryStateMachine::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    StateMachine::xfer(xfer);
}

DozerActionStateMachine::DozerActionStateMachine(Object* owner, int32_t task)
    : StateMachine(owner, "DozerActionStateMachine"), m_task(task)
{
    using namespace DozerStates;
    defineState(DOZER_ACTION_PICK_ACTION_POS, new DozerActionPickActionPosState(this, task),
                DOZER_ACTION_MOVE_TO_ACTION_POS, EXIT_MACHINE_WITH_FAILURE);
    // Failure here goes back to picking a place and not out of the machine, so a blocked dozer
    // tries again; the way out is the failure of the picking state.
    defineState(DOZER_ACTION_MOVE_TO_ACTION_POS, new DozerActionMoveToActionPosState(this, task),
                DOZER_ACTION_DO_ACTION, DOZER_ACTION_PICK_ACTION_POS);
    defineState(DOZER_ACTION_DO_ACTION, new DozerActionDoActionState(this, task), EXIT_MACHINE_WITH_SUCCESS,
                EXIT_MACHINE_WITH_FAILURE);
}

void DozerActionStateMachine::xfer(Xfer& xfer)
{
    // A checksum run uses version 1 and so covers the task number without the inner state. Saves
    // use version 2; loading version 1 data leaves the machine in the state its constructor set
    // up.
    XferVersion version = xfer.mode() == XFER_MODE_CRC ? 1 : 2;
    xfer.xferVersion(version, 2);
    xferDozerTaskNumber(xfer, m_task);
    if (version >= 2)
        StateMachine::xfer(xfer);
}
