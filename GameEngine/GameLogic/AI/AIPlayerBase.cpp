// AIPlayer: keeping the base standing — the structure step, dozer builds and the placement search,
// the choice and production of dozers, completed structures, the repair queue and the structures
// that scripts add near a team or for a special power.

#include "GameEngine/GameLogic/AI/AIPlayer.h"

#include "GameEngine/Common/Map/BuildListInfo.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/AI/GridPathfinder.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

using LogicHelpers::kindOf;

// Checks only that no enemy object overlaps the footprint. buildStructureWithDozer uses it as the
// minimum: failing it drops the attempt, while failing PLACE_FULL merely starts a search for
// another spot.
constexpr uint32_t PLACE_ENEMY_FREE = BuildAssistant::NO_ENEMY_OBJECT_OVERLAP; // 0x20
constexpr uint32_t PLACE_FULL =
    BuildAssistant::TERRAIN_RESTRICTIONS | BuildAssistant::CLEAR_PATH | BuildAssistant::NO_OBJECT_OVERLAP; // 7
constexpr uint32_t PLACE_NO_OVERLAP = BuildAssistant::NO_OBJECT_OVERLAP;                                   // 4
// The search limits bound the side of the searched square, not its radius. With 100 the largest
// ring has a side of 80, so points lie at most 40 from the start along either axis.
constexpr float DOZER_SEARCH_LIMIT = 100.0f;
constexpr float SKIRMISH_DOZER_SEARCH_LIMIT = 1200.0f;
constexpr float SCRIPT_SEARCH_LIMIT = 400.0f;
constexpr int32_t REPAIR_CHECK_FRAMES = 30;

// Null when the object has no AI or its AI is not a dozer's. A non-null result therefore proves
// that getAI() is non-null too, which findDozer relies on.
DozerAIInterface* dozerOf(Object& object)
{
    AIUpdateInterface* ai = object.getAI();
    return ai != nullptr ? ai->getDozerInterface() : nullptr;
}

AICommandInterface* ordersOf(Object& object)
{
    // A dynamic_cast of a null pointer yields null, so an object without AI and one whose AI takes
    // no commands look the same to callers, who test the result before giving orders.
    return dynamic_cast<AICommandInterface*>(object.getAI());
}

// The real product or quotient of the pacing data, truncated and held within the int range.
int32_t truncated(double value)
{
    // Clamping has to come before the cast, because converting a double outside the int32_t range
    // is undefined behaviour.
    return static_cast<int32_t>(std::clamp(value, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

// Whether the object stands damaged and can be repaired (any object with a body).
bool isDamaged(const Object& object)
{
    // An object without a body counts as undamaged, so repairStructure ignores it.
    const BodyModuleInterface* body = object.getBodyModule();
    return body != nullptr && body->getDamageState() != BODY_PRISTINE;
}

} // namespace

int32_t AIPlayer::checkPlacement(const Coord3D& position, const ThingTemplate* thing, float angle, uint32_t options,
                                 const Object* builder) const
{
    // Without a build assistant the answer is a refusal, so callers that compare with LBC_OK place
    // nothing.
    if (TheBuildAssistant == nullptr)
        return BuildAssistant::LBC_RESTRICTED_TERRAIN;
    return TheBuildAssistant->checkPlacement(position, thing, angle, options | BuildAssistant::NO_PLACEMENT_MARKS,
                                             builder, m_player);
}

// --- The structure step -----------------------------------------------------------------------------

void AIPlayer::processBaseBuilding()
{
    if (!m_structureBuildReady || TheGameLogic == nullptr)
        return;
    const uint32_t now = frameNow();
    for (BuildListInfo* entry = m_player->getBuildList(); entry != nullptr; entry = entry->getNext()) {
        const ThingTemplate* thing = findThing(entry->templateName);
        if (thing == nullptr)
            continue;
        // Must run before the rebuild wait is tested: it clears the ID of a lost structure and
        // stamps the time from which that wait is counted.
        if (Object* standing = checkEntryObject(*entry, now)) {
            if (standing->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION)) {
                Object* builder = findObject(standing->getBuilderID());
                // The original builder is gone, so another dozer takes over. findDozer may return
                // null and queue a new dozer instead; resumeConstruction then does nothing and a
                // later pass tries again.
                if (builder == nullptr)
                    builder = findDozer(*standing->getPosition());
                resumeConstruction(builder, *standing);
            }
        }
        if (isWaitingForRebuild(*entry, now))
            continue;
        // An entry is skipped when its rebuild allowance is used up or when its object still
        // stands, be it a structure or a rebuild hole.
        if (entry->numRebuilds == 0 || findObject(entry->objectID) != nullptr)
            continue;
        // A failed start, for want of a dozer, money or a legal place, moves on to the next entry,
        // so one blocked structure does not hold up the rest of the list.
        Object* started = buildStructureWithDozer(thing, *entry);
        if (started == nullptr)
            continue;
        noteStructureStarted(*entry, *started);
        return;
    }
}

// Returns the entry's object if it still exists and belongs to this player. Otherwise it resets
// the entry and returns null. The caller gets null even when a rebuild hole was found, but the
// entry then carries the hole's ID.
Object* AIPlayer::checkEntryObject(BuildListInfo& entry, uint32_t now)
{
    if (entry.objectID == INVALID_ID || TheGameLogic == nullptr)
        return nullptr;
    static const KindOfType rebuildHole = kindOf("REBUILD_HOLE");
    Object* standing = findObject(entry.objectID);
    if (standing == nullptr) {
        // The old ID is kept aside because the entry is cleared before the scan, and holes are
        // matched by the ID of the structure they replace.
        const ObjectID lost = entry.objectID;
        entry.objectID = INVALID_ID;
        // Zero means that no wait is pending, so one is added: a loss noticed on frame 0 is stored
        // as 1 and still starts the delay.
        entry.objectTimestamp = now + 1;
        // A rebuild hole standing for the lost structure takes its place.
        for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
            if (!object->hasKindOf(rebuildHole))
                continue;
            const RebuildHoleBehaviorInterface* hole = object->findRebuildHoleInterface();
            // With the hole's ID in the entry, isWaitingForRebuild returns false and
            // processBaseBuilding finds a standing object, so no dozer is sent to build on the
            // same site while the hole exists.
            if (hole != nullptr && hole->getFormerStructureID() == lost)
                entry.objectID = object->getID();
        }
        return nullptr;
    }
    // A structure that has passed to another player is treated as lost, and its rebuild delay
    // starts now.
    if (standing->getControllingPlayer() != m_player) {
        entry.objectID = INVALID_ID;
        entry.objectTimestamp = now + 1;
        return nullptr;
    }
    return standing;
}

void AIPlayer::resumeConstruction(Object* builder, Object& structure)
{
    if (builder != nullptr)
        if (AICommandInterface* orders = ordersOf(*builder))
            orders->commandResumeConstruction(&structure, CMD_FROM_AI);
}

// Tells whether the delay after a loss is still running, and clears the timestamp once it has
// passed. From then on a failed build attempt can be repeated without a new wait.
bool AIPlayer::isWaitingForRebuild(BuildListInfo& entry, uint32_t now) const
{
    if (entry.objectID != INVALID_ID || entry.objectTimestamp == 0)
        return false;
    static const TAiDataValues defaults;
    const TAiDataValues& data = TheAI != nullptr ? TheAI->getAiData() : defaults;
    // Seconds become frames at 30 per second, in 64 bits so that the sum cannot wrap. With a
    // timestamp of 101 and a delay of 10 seconds, due is 401: frame 400 still waits, frame 401
    // does not.
    const int64_t due = int64_t{entry.objectTimestamp} + int64_t{data.rebuildDelayTimeSeconds} * 30;
    if (int64_t{now} < due)
        return true;
    entry.objectTimestamp = 0;
    return false;
}

// Books a successful start: it uses up one rebuild and sets the pause before the next structure,
// scaled by the player's money after the start.
void AIPlayer::noteStructureStarted(BuildListInfo& entry, const Object& started)
{
    static const TAiDataValues defaults;
    const TAiDataValues& data = TheAI != nullptr ? TheAI->getAiData() : defaults;
    entry.objectID = started.getID();
    // 0xFFFFFFFF stands for unlimited rebuilds and is not counted down; the test for zero prevents
    // a wrap into that value.
    if (entry.numRebuilds != 0 && entry.numRebuilds != 0xFFFFFFFFu)
        --entry.numRebuilds;
    m_structureBuildReady = false;
    m_structureDelay = truncated(static_cast<double>(data.structureSeconds * 30.0f));
    const int64_t money = m_player->getMoneyAmount();
    // The rate divides the delay, so a rate above 1 shortens it and one below 1 lengthens it. With
    // structureSeconds at 10 the delay is 300 frames; a rate of 0.5 makes it 600, a rate of 2
    // makes it 150. Rates of zero or less leave it unscaled, which also avoids a division by zero.
    if (money < data.poor && data.structuresPoorRate > 0.0f)
        m_structureDelay =
            truncated(static_cast<double>(static_cast<float>(m_structureDelay) / data.structuresPoorRate));
    else if (money > data.wealthy && data.structuresWealthyRate > 0.0f)
        m_structureDelay =
            truncated(static_cast<double>(static_cast<float>(m_structureDelay) / data.structuresWealthyRate));
    m_lastStructureFrame = frameNow();
}

// Finds a dozer, checks the cost, settles on a position, makes sure the dozer can get there and
// then has it start the structure. Null means nothing was started, and the caller goes on to its
// next entry.
Object* AIPlayer::buildStructureWithDozer(const ThingTemplate* thing, BuildListInfo& entry)
{
    // The dozer is looked up before the money is checked, so a player without any dozer gets one
    // queued even while the structure itself is too expensive.
    Object* dozer = findDozer(entry.location);
    if (dozer == nullptr || thing == nullptr)
        return nullptr;
    if (thing->calcCostForPlayer(m_player) > m_player->getMoneyAmount())
        return nullptr;
    Coord3D target = entry.location;
    // The entry's z is a height above the ground, not an absolute one: ground at 12 and an entry z
    // of 0 give a target z of 12.
    target.z =
        (TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(target.x, target.y) : 0.0f) + entry.location.z;
    AIUpdateInterface* ai = dozer->getAI();
    if (ai == nullptr)
        return nullptr;
    // An enemy object on the planned spot ends the attempt here, before any search for an
    // alternative.
    if (checkPlacement(target, thing, entry.angle, PLACE_ENEMY_FREE, dozer) != BuildAssistant::LBC_OK)
        return nullptr;
    if (checkPlacement(target, thing, entry.angle, PLACE_FULL, dozer) != BuildAssistant::LBC_OK) {
        debugMessage({thing->getName().str(), " - Dozer unable to place.  Attempting to adjust position."});
        // The search works on a copy. If it finds nothing, the planned spot is still used despite
        // failing the full check, provided that no enemy object overlaps it.
        Coord3D adjusted = target;
        const float limit = isSkirmishAI() ? SKIRMISH_DOZER_SEARCH_LIMIT : DOZER_SEARCH_LIMIT;
        if (findPlacement(thing, adjusted, entry.angle, limit, dozer, isSkirmishAI()))
            target = adjusted;
        else if (checkPlacement(target, thing, entry.angle, PLACE_ENEMY_FREE, dozer) != BuildAssistant::LBC_OK)
            return nullptr;
    }
    Pathfinder* pathfinder = TheAI != nullptr ? TheAI->getPathfinder() : nullptr;
    const AIUpdate* mover = aiUpdateOf(dozer);
    // Without a pathfinder the target counts as reachable, so the dozer is not moved by force.
    const bool reachable =
        pathfinder == nullptr ||
        (mover != nullptr ? pathfinder->isGoalReachable(mover->getLocomotorSet(), *dozer->getPosition(), target)
                          : pathfinder->isGoalReachable(*dozer, *dozer->getPosition(), target));
    if (!reachable) {
        debugMessage({thing->getName().str(), " - Dozer unable to reach building.  Teleporting."});
        // The dozer is put on the building site itself, since an order to drive there could not be
        // carried out.
        dozer->setPosition(target);
    }
    Object* structure = ai->buildStructureAt(thing, target, entry.angle, m_player, false);
    if (structure != nullptr) {
        // The entry is linked to the new structure at once, so the next pass sees it as standing
        // and, if work stops, can resume it.
        entry.objectID = structure->getID();
        entry.objectTimestamp = frameNow() + 1;
        entry.underConstruction = true;
        debugMessage({thing->getName().str(), " - Building started."}, true);
    }
    return structure;
}

// Tests points on the outlines of growing squares around the start and stops at the first one that
// passes the full check. position is written only on success, so callers keep their original on
// failure. The optional checks counter is raised once per tested point.
bool AIPlayer::findPlacement(const ThingTemplate* thing, Coord3D& position, float angle, float limit,
                             const Object* builder, bool skirmishSpacing, int32_t* checks) const
{
    constexpr float RING_STEP = 20.0f;
    constexpr float POINT_STEP = 10.0f;
    const Coord3D start = position;
    const auto legal = [&](float x, float y) {
        if (checks != nullptr)
            ++*checks;
        // The height of the start is kept for every candidate; the ground under the new point is
        // not looked up.
        const Coord3D point{x, y, start.z};
        if (checkPlacement(point, thing, angle, PLACE_FULL, builder) != BuildAssistant::LBC_OK)
            return false;
        position = point;
        return true;
    };
    for (float side = 0.0f; side < limit; side += RING_STEP) {
        // Skirmish spacing doubles both steps. Together with the loop's own increment the sides
        // run 20, 60, 100 and so on, instead of 0, 20, 40, and points along an edge lie 20 apart
        // instead of 10.
        if (skirmishSpacing)
            side += RING_STEP;
        const float half = side / 2.0f;
        const float low = start.x - half;
        for (float x = low; x <= start.x + half; x += POINT_STEP) {
            if (skirmishSpacing)
                x += POINT_STEP;
            // One pass over x covers the two edges of constant y; the loop below does the same for
            // the two edges of constant x.
            if (legal(x, start.y - half) || legal(x, start.y - half + side))
                return true;
        }
        for (float y = start.y - half; y <= start.y + half; y += POINT_STEP) {
            if (skirmishSpacing)
                y += POINT_STEP;
            if (legal(start.x - half, y) || legal(start.x - half + side, y))
                return true;
        }
    }
    return false;
}

// --- Dozers -----------------------------------------------------------------------------------------

Object* AIPlayer::findDozer(const Coord3D& position)
{
    if (TheGameLogic == nullptr)
        return nullptr;
    static const KindOfType dozerKind = kindOf("DOZER");
    Object* nearest = nullptr;
    float nearestDistance = 0.0f;
    Object* firstBusy = nullptr;
    bool anyCandidate = false;
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
        // A dead dozer that lingers (no death module removes it) builds nothing.
        if (object->getControllingPlayer() != m_player || !object->hasKindOf(dozerKind) || object->isEffectivelyDead())
            continue;
        DozerAIInterface* dozer = dozerOf(*object);
        if (dozer == nullptr)
            continue;
        const bool idle = !dozer->isAnyTaskPending();
        if (idle) {
            const SupplyTruckAIInterface* truck = object->getAI()->getSupplyTruckInterface();
            // An idle dozer that also gathers supplies is left to that work and does not count as
            // a candidate. A player with nothing but such gatherers therefore gets a separate
            // dozer queued.
            if (truck != nullptr && (truck->isOnSupplyRun() || truck->wantsSupplyRun()))
                continue;
        }
        // The dozer held by the repair queue is reserved, so construction cannot take it away
        // halfway through a repair.
        if (object->getID() == m_repairDozer)
            continue;
        // Set before the build test on purpose: a dozer that is building cannot be returned, but
        // its existence prevents another from being queued.
        anyCandidate = true;
        if (dozer->isTaskPending(DOZER_TASK_BUILD))
            continue;
        if (!idle) {
            if (firstBusy == nullptr)
                firstBusy = object;
            continue;
        }
        const float dx = object->getPosition()->x - position.x;
        const float dy = object->getPosition()->y - position.y;
        // The squared distance in the ground plane is enough for a comparison and saves the square
        // root.
        const float distance = dx * dx + dy * dy;
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = object;
            nearestDistance = distance;
        }
    }
    if (!anyCandidate) {
        queueDozer();
        return nullptr;
    }
    return nearest != nullptr ? nearest : firstBusy;
}

// Scope guard: the player's former setting is read in the initialiser list, before the body
// overwrites it, and the destructor puts it back on whichever path the scope is left.
AIPlayer::CanBuildUnitsForced::CanBuildUnitsForced(GamePlayer& player)
    : m_player(player), m_former(player.getCanBuildUnits())
{
    m_player.setCanBuildUnits(true);
}

AIPlayer::CanBuildUnitsForced::~CanBuildUnitsForced()
{
    m_player.setCanBuildUnits(m_former);
}

// Takes the first template of the given kind for which a factory is found and puts a one-unit
// priority entry at the front of the team queue. Returns the queued order, or null if no template
// has a factory; factoryOut is written only on success.
WorkOrder* AIPlayer::queueServiceUnit(const char* kind, bool busyAllowed, bool resourceGatherer, const char* what,
                                      Object** factoryOut)
{
    if (TheThingFactory == nullptr)
        return nullptr;
    const KindOfType bit = kindOf(kind);
    for (const ThingTemplate* thing = TheThingFactory->firstTemplate(); thing != nullptr;
         thing = thing->friend_getNextTemplate()) {
        if (!thing->isKindOf(bit))
            continue;
        Object* factory = findFactory(thing, busyAllowed);
        if (factory == nullptr)
            continue;
        WorkOrder order;
        order.thing = thing;
        order.numRequired = 1;
        order.required = true;
        order.isResourceGatherer = resourceGatherer;
        auto entry = std::make_unique<TeamInQueue>();
        entry->workOrders.push_back(order);
        entry->priorityBuild = true;
        entry->frameStarted = frameNow();
        entry->team = dynamic_cast<GameTeam*>(m_player->getDefaultTeam());
        m_teamBuildQueue.push_front(std::move(entry));
        debugMessage({what, factory->getTemplate()->getName().str()});
        m_teamTimer = 0;
        *factoryOut = factory;
        // The local order was copied into the entry and the entry was moved into the queue, so the
        // pointer has to be taken from there. It stays valid only while that entry and its order
        // list are left unchanged.
        return &m_teamBuildQueue.front()->workOrders.front();
    }
    return nullptr;
}

// Queues one dozer and starts its training at the factory found.
void AIPlayer::queueDozer()
{
    static const KindOfType dozerKind = kindOf("DOZER");
    // findDozer can ask for a dozer pass after pass, so an order already waiting blocks a second
    // one. Orders for resource gatherers do not count, as those units are meant for supplies.
    for (const auto& entry : m_teamBuildQueue)
        for (const WorkOrder& order : entry->workOrders)
            if (order.thing != nullptr && order.thing->isKindOf(dozerKind) && !order.isResourceGatherer)
                return;
    // Has to outlive both the factory search and the start of training, so that both run with unit
    // building allowed.
    CanBuildUnitsForced allowed(*m_player);
    Object* factory = nullptr;
    WorkOrder* order = queueServiceUnit("DOZER", true, false, "DOZER - building one at the ", &factory);
    if (order != nullptr) {
        // queueServiceUnit has just pushed its entry to the front, so this is the new order's
        // team. It may be null, in which case an empty name is passed.
        const GameTeam* team = m_teamBuildQueue.front()->team;
        startTraining(*order, true, team != nullptr ? team->getPrototype().getName() : AsciiString());
    }
}

// --- Completed structures ---------------------------------------------------------------------------

void AIPlayer::onStructureCompleted(Object*, Object& structure)
{
    if (!plays())
        return;
    m_structureTimer = 0;
    m_teamTimer = 0;
    for (BuildListInfo* entry = m_player->getBuildList(); entry != nullptr; entry = entry->getNext()) {
        if (entry->objectID != structure.getID())
            continue;
        entry->underConstruction = false;
        completeStructure(*entry, structure);
        return;
    }
    // A structure raised by a rebuild hole takes over the hole's entry, without the entry's properties.
    for (BuildListInfo* entry = m_player->getBuildList(); entry != nullptr; entry = entry->getNext()) {
        const ThingTemplate* thing = findThing(entry->templateName);
        if (thing == nullptr || !thing->isSameTypeAs(structure.getTemplate()))
            continue;
        const Object* hole = findObject(entry->objectID);
        const RebuildHoleBehaviorInterface* rebuild = hole != nullptr ? hole->findRebuildHoleInterface() : nullptr;
        // The same type alone is not enough, since several entries may share a template; the hole
        // must name this very structure as the one it is rebuilding.
        if (rebuild != nullptr && rebuild->getRebuildingStructureID() == structure.getID()) {
            entry->objectID = structure.getID();
            return;
        }
    }
}

// --- Repairs ----------------------------------------------------------------------------------------

void AIPlayer::repairStructure(ObjectID structure)
{
    constexpr int32_t MAX_STRUCTURES_TO_REPAIR = 2;
    const Object* object = findObject(structure);
    if (object == nullptr || !isDamaged(*object))
        return;
    for (int32_t i = 0; i < m_structuresToRepairCount; ++i)
        if (m_structuresToRepair[static_cast<std::size_t>(i)] == structure)
            return;
    if (m_structuresToRepairCount < MAX_STRUCTURES_TO_REPAIR)
        m_structuresToRepair[static_cast<std::size_t>(m_structuresToRepairCount++)] = structure;
}

// Advances the repairs by one step at a time: pick a dozer, order the repair, wait until it is
// done, then go on to the next structure or send the dozer home. The state between calls lies in
// m_repairDozer and m_dozerIsRepairing, and slot 0 is the structure being worked on.
void AIPlayer::updateRepairQueue()
{
    if (m_structuresToRepairCount <= 0)
        return;
    if (countDown(m_repairCountdown) > 0)
        return;
    m_repairCountdown = REPAIR_CHECK_FRAMES;
    // Shifts the second slot into the first and empties the second; this is right only for a queue
    // of two.
    const auto dropFirst = [this] {
        m_structuresToRepair[0] = m_structuresToRepair[1];
        m_structuresToRepair[1] = INVALID_ID;
        --m_structuresToRepairCount;
    };
    while (m_structuresToRepairCount > 0 && findObject(m_structuresToRepair[0]) == nullptr)
        dropFirst();
    if (m_structuresToRepairCount == 0)
        return;
    // Cannot be null: the loop above stopped at a first slot whose object exists.
    Object* structure = findObject(m_structuresToRepair[0]);
    if (m_repairDozer == INVALID_ID) {
        m_dozerIsRepairing = false;
        if (m_dozerQueuedForRepair)
            return;
        if (Object* dozer = findDozer(*structure->getPosition())) {
            m_repairDozer = dozer->getID();
            // Remembers where the dozer stood, as the place to return to when no base centre is
            // known.
            m_repairDozerHome = *dozer->getPosition();
            if (AICommandInterface* orders = ordersOf(*dozer))
                orders->commandRepair(structure, CMD_FROM_AI);
            m_dozerIsRepairing = true;
        } else {
            // findDozer queues a dozer itself only if there is no candidate. This call also covers
            // the case where all candidates are building, and the duplicate test in queueDozer
            // prevents a second order.
            queueDozer();
            m_dozerQueuedForRepair = true;
        }
        return;
    }
    Object* dozer = findObject(m_repairDozer);
    // The dozer was lost. Clearing the countdown lets a replacement be chosen without waiting out
    // the 30 frames.
    if (dozer == nullptr) {
        m_repairDozer = INVALID_ID;
        m_repairCountdown = 0;
        return;
    }
    DozerAIInterface* tasks = dozerOf(*dozer);
    if (tasks == nullptr)
        return;
    AICommandInterface* orders = ordersOf(*dozer);
    // Reached when the same dozer has finished one structure and another has moved up into slot 0.
    if (!m_dozerIsRepairing) {
        if (orders != nullptr)
            orders->commandRepair(structure, CMD_FROM_AI);
        m_dozerIsRepairing = true;
        return;
    }
    if (tasks->isAnyTaskPending())
        return;
    // The dozer has no task left but the damage remains, for example after an interruption or a
    // new hit, so the order is given again.
    if (isDamaged(*structure)) {
        if (orders != nullptr)
            orders->commandRepair(structure, CMD_FROM_AI);
        return;
    }
    // The structure is whole. m_repairDozer is kept, so the dozer stays reserved for the next
    // repair.
    dropFirst();
    m_dozerIsRepairing = false;
    if (m_structuresToRepairCount > 0 || orders == nullptr)
        return;
    Coord3D home = m_baseCenterValid ? m_baseCenter : m_repairDozerHome;
    Pathfinder* grid = TheAI != nullptr ? TheAI->getPathfinder() : nullptr;
    // The goal is adjusted for this dozer's locomotor before the move is ordered, as the base
    // centre itself may be occupied or impassable.
    if (const AIUpdate* ai = aiUpdateOf(dozer); grid != nullptr && ai != nullptr)
        grid->adjustGoalNearby(*dozer, ai->getLocomotorSet(), home, nullptr);
    orders->commandMoveToPosition(home, CMD_FROM_AI);
}

// --- Structures that scripts place ------------------------------------------------------------------

void AIPlayer::buildSpecificBuildingNearestTeam(const AsciiString& name, const Team* team)
{
    const ThingTemplate* thing = findThing(name);
    const Object* first = team != nullptr ? team->getFirstMember() : nullptr;
    if (thing == nullptr || first == nullptr || m_player == nullptr)
        return;
    Coord3D position = *first->getPosition();
    const float angle = thing->getPlacementViewAngle();
    // The wanted spot has to pass only the overlap test, whereas points from findPlacement must
    // pass the full check.
    if (checkPlacement(position, thing, angle, PLACE_NO_OVERLAP, nullptr) != BuildAssistant::LBC_OK) {
        debugMessage(
            {name.str(), " - buildSpecificBuildingNearestTeam unable to place.  Attempting to adjust position."});
        if (!findPlacement(thing, position, angle, SCRIPT_SEARCH_LIMIT, nullptr, false))
            return;
    }
    // buildStructureWithDozer treats an entry's z as a height above the ground, so zero puts the
    // building at ground level.
    position.z = 0.0f;
    m_player->addToPriorityBuildList(name, position, angle);
}

// position is both the wanted spot and the result: unchanged if it is already free of overlaps,
// moved if the search finds a place, and zeroed on failure. Callers must go by the return value,
// since the zeroed position is itself a valid coordinate.
bool AIPlayer::calcClosestConstructionZoneLocation(const ThingTemplate* thing, Coord3D* position)
{
    if (thing == nullptr || position == nullptr)
        return false;
    const float angle = thing->getPlacementViewAngle();
    if (checkPlacement(*position, thing, angle, PLACE_NO_OVERLAP, nullptr) == BuildAssistant::LBC_OK)
        return true;
    debugMessage({thing->getName().str(),
                  " - calcClosestConstructionZoneLocation unable to place.  Attempting to adjust position."});
    if (findPlacement(thing, *position, angle, SCRIPT_SEARCH_LIMIT, nullptr, false))
        return true;
    *position = Coord3D{};
    return false;
}
