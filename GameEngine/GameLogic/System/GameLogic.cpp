/*
 * Keeps the objects of a match from registration to deletion and runs their update modules when
 * they are due. Registered objects sit in a linked list, in a table indexed by object id, and,
 * through their update modules, in a heap keyed by wake frame and phase. Each run of a module
 * yields its next key. Destruction has two steps: an object is first marked and queued, and
 * processDestroyList later takes it out of heap, list and table before deleting it. init builds
 * the owned subsystems and publishes them in their globals, while reset empties the registry and
 * resets the published ones.
 */
#include "GameEngine/GameLogic/System/GameLogic.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/FatalError.h"
#include "GameEngine/Common/System/FloatingPoint.h"
#include "GameEngine/Common/System/LogLine.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Map/Y3DTerrainLogic.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/GhostObject.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActions.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptConditions.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"
#include "GameEngine/GameLogic/System/LogicTimingReport.h"
#include "Platform/Os/Clock.h"

#include <algorithm>

namespace {

// Reported for a heap place out of range; INDEX_MISMATCH is for a place that holds another module,
// or for an unlinked object's module that has a place at all.
constexpr const char* ILLEGAL_INDEX = "fatal error! sleepy update module illegal index.\n";
constexpr const char* INDEX_MISMATCH = "fatal error! sleepy update module index mismatch.\n";

// Packs frame and phase so that one integer comparison orders by frame first and phase second:
// frame 100 with phase 2 gives 100 * 4 + 2 = 402, before frame 101 with phase 0 at 404. The frame
// is capped before the shift because the phase takes two of the 32 bits.
uint32_t scheduleWord(uint32_t wakeFrame, const UpdateModule& module)
{
    return (std::min(wakeFrame, GameLogic::MAX_WAKE_FRAME) << 2) | static_cast<uint32_t>(module.getUpdatePhase() & 3);
}

// The modules of an object that take part in the schedule.
UpdateModule* asUpdateModule(BehaviorModule* module)
{
    // The cast gives null for a module of another kind, and callers use that to skip it.
    return dynamic_cast<UpdateModule*>(module);
}

} // namespace

GameLogic::GameLogic()
{
    resizeIDTable(INITIAL_ID_TABLE_SIZE);
    // Each global is claimed only when it is free, so a second instance does not displace the
    // first.
    if (TheGameLogic == nullptr)
        TheGameLogic = this;
    if (TheThingLogic == nullptr)
        TheThingLogic = this;
    if (TheStateMachineLogic == nullptr)
        TheStateMachineLogic = this;
}

GameLogic::~GameLogic()
{
    // Objects go first, while the owned subsystems and the globals are still there for the code
    // that their destruction runs. The globals that name this instance are given up last.
    destroyAllObjects();
    deleteOwnedSubsystems();
    clearSingleton(TheThingLogic, static_cast<ThingLogicInterface*>(this));
    clearSingleton(TheStateMachineLogic, static_cast<StateMachineLogicInterface*>(this));
    clearSingleton(TheGameLogic, this);
}

ObjectID GameLogic::machineObjectID(const Object& object) const
{
    return object.getID();
}

Coord3D GameLogic::machineObjectPosition(const Object& object) const
{
    return *object.getPosition();
}

namespace {

// Replaces an owned subsystem: the old one leaves its slot (when the slot still names it) and is
// deleted; a new one is published. A none leaves the slot as it is.
template <typename T, typename Slot>
void replaceOwned(std::unique_ptr<T>& owned, std::unique_ptr<T> replacement, Slot*& slot)
{
    // The slot is given up before the old subsystem is deleted, so nothing reaches a
    // half-destroyed one through the global. The replacement is an argument and was therefore
    // built earlier, while the old one was still published.
    if (owned != nullptr)
        clearSingleton(slot, static_cast<Slot*>(owned.get()));
    owned = std::move(replacement);
    if (owned != nullptr)
        slot = owned.get();
}

} // namespace

// init hands the result of each of these factories to replaceOwned, which takes ownership. A null
// result publishes nothing, which is why users test the globals first.
std::unique_ptr<PartitionManager> GameLogic::createPartitionManager()
{
    return std::make_unique<CellPartitionManager>();
}
std::unique_ptr<GhostObjectManager> GameLogic::createGhostObjectManager()
{
    return std::make_unique<GhostObjectManager>();
}
std::unique_ptr<TerrainLogic> GameLogic::createTerrainLogic()
{
    return std::make_unique<Y3DTerrainLogic>();
}
std::unique_ptr<ScriptActionsInterface> GameLogic::createScriptActions()
{
    return std::make_unique<ScriptActions>();
}
std::unique_ptr<ScriptConditionsInterface> GameLogic::createScriptConditions()
{
    return std::make_unique<ScriptConditions>();
}
std::unique_ptr<ScriptEngine> GameLogic::createScriptEngine()
{
    return std::make_unique<GameScriptEngine>();
}

void GameLogic::deleteOwnedSubsystems()
{
    // An empty replacement means delete only: the slot is cleared and no successor is published.
    replaceOwned(m_terrainLogic, {}, TheTerrainLogic);
    replaceOwned(m_ghostObjectManager, {}, TheGhostObjectManager);
    replaceOwned(m_partitionManager, {}, ThePartitionManager);
    replaceOwned(m_scriptActions, {}, TheScriptActions);
    replaceOwned(m_scriptConditions, {}, TheScriptConditions);
    replaceOwned(m_scriptEngine, {}, TheScriptEngine);
    replaceOwned(m_statsCollector, {}, TheStatsCollector);
}

// Takes ownership, and null removes the current collector. reset drops the collector too, so one
// meant for the next match has to be set after reset.
void GameLogic::setStatsCollector(std::unique_ptr<StatsCollector> collector)
{
    replaceOwned(m_statsCollector, std::move(collector), TheStatsCollector);
}

void GameLogic::init()
{
    resetFloatingPointState();
    // Old objects are destroyed before the managers below are replaced, so their cleanup still
    // meets the managers they were registered with.
    resetRegistry();
    m_mapWidth = m_mapHeight = 64.0f;
    replaceOwned(m_partitionManager, createPartitionManager(), ThePartitionManager);
    replaceOwned(m_ghostObjectManager, createGhostObjectManager(), TheGhostObjectManager);
    replaceOwned(m_terrainLogic, createTerrainLogic(), TheTerrainLogic);
    replaceOwned(m_scriptActions, createScriptActions(), TheScriptActions);
    replaceOwned(m_scriptConditions, createScriptConditions(), TheScriptConditions);
    replaceOwned(m_scriptEngine, createScriptEngine(), TheScriptEngine);
    // Initialised only after the other subsystems are published, so that the script engine can
    // find them through their globals.
    if (TheScriptEngine != nullptr)
        TheScriptEngine->init();
    m_lastLogicCRC = 0;
    m_paused = false;
    std::fill(std::begin(m_slotLoaded), std::end(m_slotLoaded), false);
    std::fill(std::begin(m_slotProgressTime), std::end(m_slotProgressTime), 0u);
    m_stopWaitingForLoads = false;
    m_inUpdate = false;
    resetMatchSettings();
}

// Shared by init and reset, so a setting that must not leak from one match into the next belongs
// here.
void GameLogic::resetMatchSettings()
{
    m_scoreKeepingEnabled = true;
    std::fill(std::begin(m_scriptFlags), std::end(m_scriptFlags), true);
    m_hulkLifetimeOverride = -1;
    m_rankPoints = 0;
    m_graceEndFrame = 0;
}

// Keeps the owned subsystems and resets them through their globals, except the stats collector,
// which is deleted. Each global is tested because a subsystem may be absent.
void GameLogic::reset()
{
    m_buildableOverrides.clear();
    m_commandButtonOverrides.clear();
    m_paused = false;
    resetFloatingPointState();
    // Must come before the manager resets: destroying objects still calls into the AI and other
    // published systems, which should hold their data until then.
    resetRegistry();
    if (TheGhostObjectManager != nullptr)
        TheGhostObjectManager->reset();
    if (ThePartitionManager != nullptr)
        ThePartitionManager->reset();
    if (TheTerrainLogic != nullptr)
        TheTerrainLogic->reset();
    if (TheAI != nullptr)
        TheAI->reset();
    if (TheScriptEngine != nullptr)
        TheScriptEngine->reset();
    // The strings of the map that is going away.
    if (TheGameText != nullptr)
        TheGameText->unloadMapStrings();
    m_lastLogicCRC = 0;
    std::fill(std::begin(m_slotLoaded), std::end(m_slotLoaded), false);
    std::fill(std::begin(m_slotProgressTime), std::end(m_slotProgressTime), 0u);
    m_stopWaitingForLoads = false;
    replaceOwned(m_statsCollector, {}, TheStatsCollector);
    m_mapWidth = m_mapHeight = 64.0f;
    // The water and weather overrides a map added are dropped by the engine's own reset.
    resetMatchSettings();
}

void GameLogic::resetRegistry()
{
    // Destruction comes first because it looks up places in the heap and slots in the table, both
    // of which are emptied next.
    destroyAllObjects();
    clearSleepyHeap();
    if (m_objectTableSize == INITIAL_ID_TABLE_SIZE) {
        // Only the used part can hold entries: if the highest id was 500, the used end is 501 and
        // slots 0 to 500 are cleared.
        std::fill_n(m_objectTable.get(), m_objectTableUsedEnd, nullptr);
    } else {
        m_objectTable.reset(); // the grown table goes before the small one is made
        // The used end has to be 0 here, since resizeIDTable copies that many entries from the old
        // table, which no longer exists.
        m_objectTableSize = m_objectTableUsedEnd = 0;
        resizeIDTable(INITIAL_ID_TABLE_SIZE);
    }
    m_objectTableUsedEnd = 0;
    // Ids and frames restart together. An id kept from before the reset may later name a different
    // object.
    m_nextObjectID = static_cast<ObjectID>(1);
    m_frame = 0;
    m_frameObjectsChanged = 0;
}

// --- Objects and ids ---

Object* GameLogic::newObject(const ThingTemplate* thing, uint64_t statusBits, Team* team)
{
    return new Object(thing, statusBits, team);
}

// The order matters: modules get onCreate first, then the object enters the partition, and
// initObject runs last with both done.
void GameLogic::finishObjectCreation(Object& object)
{
    for (BehaviorModule* module : object.getModules())
        if (CreateModuleInterface* create = module->getCreate())
            create->onCreate();
    if (ThePartitionManager != nullptr)
        ThePartitionManager->addObject(object);
    object.initObject();
}

void GameLogic::removeUpgrade(Object& object, const UpgradeMaskType& upgrade)
{
    object.removeUpgrade(upgrade);
}

ObjectID GameLogic::allocateObjectID()
{
    // MAX_OBJECT_ID itself is still handed out; the counter then stands one above it and the next
    // call throws.
    if (m_nextObjectID > MAX_OBJECT_ID)
        throw ERROR_BUG; // out of ids: never wrap into ids still in use
    const ObjectID id = m_nextObjectID;
    m_nextObjectID = static_cast<ObjectID>(m_nextObjectID + 1);
    return id;
}

void GameLogic::setNextObjectID(ObjectID id)
{
    // One above the maximum is accepted because it is the counter's valid state once all ids are
    // spent.
    if (id > MAX_OBJECT_ID + 1)
        throw ERROR_BUG;
    m_nextObjectID = id;
}

void GameLogic::addObjectToIDTable(Object* object)
{
    const ObjectID id = object->getID();
    if (id > MAX_OBJECT_ID)
        throw ERROR_BUG;
    std::size_t size = m_objectTableSize;
    // Doubles until the id fits, then resizes once: a table of 1000 slots asked for id 4500 goes
    // through 2000 and 4000 to 8000. A size of 0 starts from the initial size, as doubling it
    // would never end.
    while (id >= size)
        size = size == 0 ? INITIAL_ID_TABLE_SIZE : size * 2;
    if (size != m_objectTableSize)
        resizeIDTable(size);
    m_objectTable[id] = object;
    // A high-water mark, one past the largest id stored. Removing an object does not lower it;
    // only resetRegistry does.
    m_objectTableUsedEnd = std::max(m_objectTableUsedEnd, std::size_t(id) + 1);
}

void GameLogic::resizeIDTable(std::size_t size)
{
    // calloc delivers the slots zeroed, so ids without an object read as null. The memory must go
    // back through free, hence the custom deleter.
    std::unique_ptr<Object*[], FreeIDTable> table(static_cast<Object**>(std::calloc(size, sizeof(Object*))));
    // Thrown before any member changes, so the old table stays valid when memory runs out.
    if (!table)
        throw ERROR_OUT_OF_MEMORY;
    std::copy_n(m_objectTable.get(), std::min(size, m_objectTableUsedEnd), table.get());
    m_objectTable = std::move(table);
    m_objectTableSize = size;
}

void GameLogic::removeObjectFromIDTable(Object* object)
{
    // The slot is cleared only if it still names this object, so an entry that another object has
    // taken over under the same id survives.
    if (object != nullptr && object->getID() < m_objectTableSize && m_objectTable[object->getID()] == object)
        m_objectTable[object->getID()] = nullptr;
}

// After this the object is in list, table and heap together. rescheduleUpdateModule relies on
// that: for a listed object it treats a module without a valid heap place as fatal.
void GameLogic::registerObject(Object* object)
{
    object->prependToList(&m_objectList);
    addObjectToIDTable(object);
    for (BehaviorModule* module : object->getModules())
        if (UpdateModule* update = asUpdateModule(module))
            insertIntoHeap(update);
}

uint32_t GameLogic::getObjectCount() const
{
    // Walks the whole list, so the cost grows with the object count. Objects marked destroyed
    // count until processDestroyList deletes them.
    uint32_t count = 0;
    for (const Object* object = m_objectList; object != nullptr; object = object->getNextObject())
        ++count;
    return count;
}

void GameLogic::markDestroyed(Object* object)
{
    // Set before any hook runs, so a destroyObject call for the same object from within those
    // hooks returns at once instead of queueing it twice.
    object->setStatus(objectStatusBit(OBJECT_STATUS_DESTROYED), true);
    if (AIUpdateInterface* ai = object->getAI()) {
        ai->onObjectBeingDestroyed();
        ai->destroyPath();
    }
    // Only queued: the object stays in list, table and heap, and pointers to it remain valid until
    // processDestroyList.
    m_destroyList.push_back(object);
    object->onDestroy();
    static const KindOfType wallWalker = KindOfMaskType::bitOf("WALK_ON_TOP_OF_WALL");
    if (object->hasKindOf(wallWalker) && TheAI != nullptr)
        if (Pathfinder* pathfinder = TheAI->getPathfinder())
            pathfinder->removeWallPiece(*object);
    const UpgradeMaskType& upgrades = object->getObjectCompletedUpgradeMask();
    // The control bar is refreshed only when a locally controlled object with at least one
    // completed upgrade goes; or-ing both words tests the whole mask at once.
    if ((upgrades.words[0] | upgrades.words[1]) != 0 && object->isLocallyControlled() && TheLogicToClient != nullptr)
        TheLogicToClient->controlBarMarkUIDirty();
}

void GameLogic::destroyObject(Object* object)
{
    // Null and already marked objects are ignored, which keeps each object in the destroy list at
    // most once and so prevents a double delete.
    if (object == nullptr || object->testStatus(OBJECT_STATUS_DESTROYED))
        return;
    markDestroyed(object);
}

void GameLogic::destroyAllObjects()
{
    // Marking does not unlink, so the next pointer stays good during the walk. Unlike
    // destroyObject, this deletes before it returns.
    for (Object* object = m_objectList; object != nullptr; object = object->getNextObject())
        if (!object->testStatus(OBJECT_STATUS_DESTROYED))
            markDestroyed(object);
    processDestroyList();
}

void GameLogic::logDestroyedObject(const Object& object) const
{
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    static const KindOfType aircraft = KindOfMaskType::bitOf("AIRCRAFT");
    static const KindOfType vehicle = KindOfMaskType::bitOf("VEHICLE");
    static const KindOfType infantry = KindOfMaskType::bitOf("INFANTRY");
    const char* kind = "object";
    // The first match wins, so an object that is both structure and vehicle is logged as a
    // structure.
    if (object.hasKindOf(structure))
        kind = "structure";
    else if (object.hasKindOf(aircraft))
        kind = "aircraft";
    else if (object.hasKindOf(vehicle))
        kind = "vehicle";
    else if (object.hasKindOf(infantry))
        kind = "infantry";
    const ThingTemplate* thing = object.resolvedTemplate();
    const Coord3D* position = object.getPosition();
    logAction(m_frame, kind, thing != nullptr ? thing->getName().str() : "", position->x, position->y, position->z);
}

void GameLogic::processDestroyList()
{
    // Destructors may destroy more objects: they join the end of the list and go in this pass.
    for (std::size_t i = 0; i < m_destroyList.size(); ++i) {
        // The pointer is copied out and the loop counts by index because the list may grow, and
        // move its storage, while an object is being deleted.
        Object* object = m_destroyList[i];
        // The modules must leave the heap before the delete, or the heap would keep dangling
        // pointers. Logging also needs the living object.
        removeModulesOfObject(object);
        logDestroyedObject(*object);
        object->removeFromList(&m_objectList);
        removeObjectFromIDTable(object);
        delete object;
    }
    m_destroyList.clear();
}

// --- Drawables ---

void GameLogic::bindObjectAndDrawable(Object* object, Drawable* drawable)
{
    // The client is told the object's id, while the logic object stores the drawable pointer. A
    // null object unbinds the drawable with INVALID_ID; a null drawable sends no request and only
    // clears the object's side.
    if (drawable != nullptr && TheLogicToClient != nullptr) {
        DrawableRequest request;
        request.kind = DrawableRequest::SET_OBJECT;
        request.objectId = object != nullptr ? object->getID() : INVALID_ID;
        TheLogicToClient->drawableRequest(drawable, request);
    }
    if (object != nullptr)
        object->setDrawable(drawable);
}

void GameLogic::createDrawableForObject(Object* object)
{
    if (object == nullptr || TheThingFactory == nullptr)
        return;
    bindObjectAndDrawable(object, TheThingFactory->createDrawable(object->getTemplate(), 0));
}

void GameLogic::destroyDrawableOfObject(Object* object)
{
    // The object's pointer is cleared only when the factory reports the drawable destroyed;
    // otherwise the binding stays as it was.
    if (object == nullptr || TheThingFactory == nullptr || !TheThingFactory->destroyDrawable(object->getDrawable()))
        return;
    object->setDrawable(nullptr);
}

// --- Wake-up heap ---

void GameLogic::clearSleepyHeap()
{
    m_sleepyHeap.clear();
}

void GameLogic::appendToHeap(UpdateModule* module)
{
    // Adds without restoring heap order, so the heap must not be used until build has run. For a
    // single module in a working heap use insertIntoHeap.
    m_sleepyHeap.append(module, module->friend_getNextCallFrameAndPhase());
}

void GameLogic::insertIntoHeap(UpdateModule* module)
{
    // A word below 4 has frame 0, meaning no wake frame was chosen yet. Such a module becomes due
    // in the current frame, but at least in frame 1: at frame 0 with phase 2 the word is 1 * 4 + 2
    // = 6. A wake frame set before registration is kept.
    if (module->friend_getNextCallFrameAndPhase() < 4)
        module->friend_setNextCallFrameAndPhase(scheduleWord(std::max<uint32_t>(m_frame, 1), *module));
    m_sleepyHeap.push(module, module->friend_getNextCallFrameAndPhase());
}

void GameLogic::removeModulesOfObject(const Object* object)
{
    // Collected in scan order, removed in reverse order, each from where it stands then (an earlier
    // removal's rebalance may have moved it); however many modules the object has. The heap holds
    // exactly the update modules of the linked objects, so the object's own modules, ordered by their
    // places, are what a scan of the heap would collect; only when a place is out of date (a module
    // whose save was loaded in place until the heap is rebuilt) is the heap scanned.
    std::vector<UpdateModule*> found;
    bool placed = true;
    for (BehaviorModule* behavior : object->getModules()) {
        UpdateModule* module = asUpdateModule(behavior);
        if (module == nullptr)
            continue;
        const int32_t index = module->friend_getIndexInLogic();
        // A place counts only if it is in range and really holds this module; a single stale one
        // discards the shortcut for the whole object.
        if (index < 0 || index >= static_cast<int32_t>(m_sleepyHeap.size()) || m_sleepyHeap.itemAt(index) != module) {
            placed = false;
            break;
        }
        found.push_back(module);
    }
    if (placed) {
        // Sorting by place gives the sequence a front-to-back scan would give, so both ways remove
        // in the same order and leave the same heap layout.
        std::sort(found.begin(), found.end(), [](const UpdateModule* a, const UpdateModule* b) {
            return a->friend_getIndexInLogic() < b->friend_getIndexInLogic();
        });
    } else {
        // Drops what was gathered before the stale place turned up, or those modules would be
        // listed twice.
        found.clear();
        for (UpdateModule* module : m_sleepyHeap.items())
            if (module->getObject() == object)
                found.push_back(module);
    }
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        int32_t index = (*it)->friend_getIndexInLogic();
        // A module whose save was loaded in place has lost its index: take it from where it stands.
        const std::vector<UpdateModule*>& modules = m_sleepyHeap.items();
        if (index < 0 || index >= static_cast<int32_t>(modules.size()) ||
            modules[static_cast<std::size_t>(index)] != *it)
            index = static_cast<int32_t>(std::find(modules.begin(), modules.end(), *it) - modules.begin());
        m_sleepyHeap.removeAt(index);
    }
}

void GameLogic::rescheduleUpdateModule(Object* object, UpdateModule* module, uint32_t newWakeFrame)
{
    // The running module's next wake comes from the return value of its update, which would
    // overwrite anything set here.
    if (module == m_currentUpdateModule)
        return;
    const uint32_t oldWake = module->getWakeFrame();
    if (newWakeFrame == oldWake)
        return;
    // A module still due in this frame is not pushed to the next: at frame 50, a request to move
    // from 50 to 51 is ignored, the module runs in 50 and its own result sets the next wake.
    if (m_frame != 0 && oldWake == m_frame && newWakeFrame == m_frame + 1)
        return;
    const uint32_t word = scheduleWord(newWakeFrame, *module);
    const int32_t index = module->friend_getIndexInLogic();
    if (object != nullptr && object->isInList(&m_objectList)) {
        // The range is tested before the place is read. A listed object's module must stand
        // exactly where its index says, since rekey works on that place alone.
        if (index < 0 || index >= static_cast<int32_t>(m_sleepyHeap.size()))
            releaseCrash(ILLEGAL_INDEX);
        if (m_sleepyHeap.itemAt(static_cast<std::size_t>(index)) != module)
            releaseCrash(INDEX_MISMATCH);
        // The word is stored twice, in the module and as the heap's key, and both must change
        // together.
        module->friend_setNextCallFrameAndPhase(word);
        m_sleepyHeap.rekey(index, word);
    } else {
        // A module of an unlinked object must have no place. Only its word is stored, and
        // insertIntoHeap picks it up when the object is registered.
        if (index != -1)
            releaseCrash(INDEX_MISMATCH);
        module->friend_setNextCallFrameAndPhase(word);
    }
}

void GameLogic::updateSleepyModules()
{
    const uint32_t now = m_frame;
    while (!m_sleepyHeap.empty()) {
        // The shift drops the phase. At frame 100 the key 402 is due (402 / 4 gives 100), while
        // 404 belongs to frame 101 and ends the loop, because the top holds the smallest key.
        if ((m_sleepyHeap.keyAt(0) >> 2) > now)
            break;
        // The module stays in the heap while it runs. destroyObject only marks, so a module may
        // destroy its own object, but processDestroyList or destroyAllObjects must not run from
        // within an update, as module and object are used again afterwards.
        UpdateModule* module = m_sleepyHeap.itemAt(0);
        // The next module to run is one of the top's children, the ones after it most likely their
        // children and grandchildren: three levels of hints go down the heap while this one runs,
        // each level fetching what the level below it had fetched into reach (hints only: no effect
        // on the order or the results). The loop itself reads the object's disabled states first.
        const std::vector<UpdateModule*>& modules = m_sleepyHeap.items();
        const std::size_t size = modules.size();
        // Places 1 and 2 are the children of the top, 3 to 6 the next level and 7 to 14 the one
        // after. The size tests keep a small heap from being read past its end.
        for (std::size_t below = 1; below < 3 && below < size; ++below) {
            modules[below]->prefetchDependentsForUpdate();
            if (const Object* next = modules[below]->getObject())
                next->prefetchDisabledFlags();
        }
        for (std::size_t below = 3; below < 7 && below < size; ++below)
            modules[below]->prefetchForUpdate();
        for (std::size_t below = 7; below < 15 && below < size; ++below)
            __builtin_prefetch(modules[below]);
        // This value also stands when the update is skipped for a disabled object, so the module
        // is rescheduled with the shortest sleep and does not wait for a wake-up call.
        UpdateSleepTime sleep = UPDATE_SLEEP_NONE;
        const Object* object = module->getObject();
        const DisabledMaskType disabled = object != nullptr ? object->getDisabledFlags() : 0;
        // A disabled object's module still runs if it handles at least one of the disabled types
        // now set; the others need not match.
        if (disabled == 0 || (disabled & module->getDisabledTypesToProcess()) != 0) {
            m_currentUpdateModule = module;
            if (m_timing == nullptr) {
                // The maximum raises any smaller result to UPDATE_SLEEP_NONE, so a module cannot
                // schedule itself earlier than that.
                sleep = std::max(module->update(), UPDATE_SLEEP_NONE);
            } else {
                const uint64_t started = clock().monotonicNanoseconds();
                sleep = std::max(module->update(), UPDATE_SLEEP_NONE);
                const ThingTemplate* thing = object != nullptr ? object->resolvedTemplate() : nullptr;
                // Nanoseconds divided by 1e6 are milliseconds: 2500000 is recorded as 2.5.
                m_timing->addModuleUpdate(module->getModuleNameKey(),
                                          static_cast<double>(clock().monotonicNanoseconds() - started) / 1e6, now,
                                          thing != nullptr ? thing->getName().str() : nullptr);
            }
            m_currentUpdateModule = nullptr;
        }
        // At frame 100 a sleep of 30 gives wake frame 130, and with phase 1 the word 130 * 4 + 1 =
        // 521.
        const uint32_t wake = std::min(now + static_cast<uint32_t>(sleep), MAX_WAKE_FRAME);
        const uint32_t word = scheduleWord(wake, *module);
        module->friend_setNextCallFrameAndPhase(word);
        // The update may have made or woken a module that is due before this one (a lower phase in
        // this frame): that module now stands at the top and this one below it. The new key goes
        // where this module stands, so the other one runs next in this loop.
        const int32_t index = module->friend_getIndexInLogic();
        if (index < 0 || index >= static_cast<int32_t>(m_sleepyHeap.size()))
            releaseCrash(ILLEGAL_INDEX);
        m_sleepyHeap.rekey(index, word);
    }
}

void GameLogic::rebuildSleepyHeap(const std::vector<UpdateModule*>& savedOrder)
{
    clearSleepyHeap();
    // Saved modules are appended first and in their saved order, so build starts from the layout
    // that was saved.
    for (UpdateModule* module : savedOrder) {
        if (module->friend_getIndexInLogic() != -1)
            continue; // named twice
        appendToHeap(module);
    }
    // Catches update modules that the saved order does not name; without this pass they would
    // never run.
    for (Object* object = m_objectList; object != nullptr; object = object->getNextObject())
        for (BehaviorModule* behavior : object->getModules())
            if (UpdateModule* module = asUpdateModule(behavior);
                module != nullptr && module->friend_getIndexInLogic() == -1)
                appendToHeap(module);
    // Heap order is established once, after all appends; until then the top need not be the module
    // due first.
    m_sleepyHeap.build();
}
