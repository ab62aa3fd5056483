/*
 * Drives a hole that has a worker rebuild a structure on its spot. update() polls a small state
 * machine made of a worker id, a structure id and a countdown that runs only while there is no
 * worker. beginRebuild() starts the countdown, sendWorker() and putToWork() carry it on to a
 * structure, and the loss of either object sends it back to the countdown. Worker and structure
 * are held by id and looked up again at each use, as either may be destroyed between two updates.
 */
#include "GameEngine/GameLogic/Object/Behavior/RebuildHoleBehavior.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationNeighbours.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/ProjectileSupportUpdates.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

namespace {

// Gives null for INVALID_ID, so callers can pass an id that was never set.
Object* findLive(ObjectID id)
{
    return TheGameLogic != nullptr && id != INVALID_ID ? TheGameLogic->findObjectByID(id) : nullptr;
}

// Accepts null, so the result of findLive() can be passed straight in.
void destroy(Object* object)
{
    if (object != nullptr && TheGameLogic != nullptr)
        TheGameLogic->destroyObject(object);
}

// WorkerObjectName, with where it was read for the post-load check.
void parseWorkerObjectName(INI& ini, void* instance, void* store, const void*)
{
    auto& data = *static_cast<RebuildHoleBehaviorModuleData*>(instance);
    *static_cast<AsciiString*>(store) = AsciiString(ini.nextToken());
    data.workerObjectNameFile = ini.getFilename();
    data.workerObjectNameLine = ini.getLineNumber();
}

// A saved template name: empty for none, else the type it names (a name without one refuses the load).
void xferTemplateName(Xfer& xfer, const ThingTemplate*& thing)
{
    // One string serves both directions: filled from the pointer when saving, overwritten by the
    // stored name when loading.
    AsciiString name = thing != nullptr ? thing->getName() : AsciiString();
    xfer.xferAsciiString(name);
    if (xfer.mode() != XFER_MODE_LOAD)
        return;
    // Cleared first, so an empty stored name leaves no template instead of the one held before the
    // load.
    thing = nullptr;
    if (name.isEmpty())
        return;
    thing = TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(name) : nullptr;
    if (thing == nullptr)
        throw SAVE_CODE_INVALID_DATA;
}

} // namespace

void RebuildHoleBehaviorModuleData::checkNamesAfterLoad() const
{
    checkObjectTypeName(workerObjectName, workerObjectNameFile, workerObjectNameLine);
}

void RebuildHoleBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = RebuildHoleBehaviorModuleData;
    static const FieldParse table[] = {
        {"WorkerObjectName", &parseWorkerObjectName, nullptr, MODULE_DATA_OFFSET(D, workerObjectName)},
        {"WorkerRespawnDelay", &INI::parseMillisecondsToFramesReal, nullptr, MODULE_DATA_OFFSET(D, workerRespawnDelay)},
        {"HoleHealthRegen%PerSecond", &INI::parsePercentToReal, nullptr,
         MODULE_DATA_OFFSET(D, holeHealthRegenPerSecond)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

RebuildHoleBehavior::RebuildHoleBehavior(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

// Does nothing to the world without a worker. Clearing the id also matters to update(), which
// would otherwise take the dismissed worker for a lost one and restart the countdown.
void RebuildHoleBehavior::dismissWorker()
{
    destroy(findLive(m_workerID));
    m_workerID = INVALID_ID;
}

int32_t RebuildHoleBehavior::respawnDelayFrames() const
{
    // The fraction is cut off: 31.5 frames become 31. A zero or negative delay gives 0.
    return getData().workerRespawnDelay > 0.0f ? static_cast<int32_t>(getData().workerRespawnDelay) : 0;
}

void RebuildHoleBehavior::restartWorkerCountdown()
{
    m_workerCountdown = respawnDelayFrames();
    // Undoes the mask that putToWork() set.
    getObject()->setStatus(objectStatusBit(OBJECT_STATUS_MASKED), false);
}

void RebuildHoleBehavior::beginRebuild(const ThingTemplate* building, ObjectID formerStructure)
{
    // Set before any worker can start, since putToWork() hands this template to
    // buildStructureAt().
    m_templateToRebuild = building;
    m_formerStructureID = formerStructure;
    dismissWorker();
    restartWorkerCountdown();
}

// The losses are handled first, so the later steps work with ids that are either valid or cleared.
// The finished structure is looked for last, as putToWork() may have set its id in this same
// update.
UpdateSleepTime RebuildHoleBehavior::update()
{
    Object& hole = *getObject();
    // An id without an object means the worker was lost. The structure id is kept, so the
    // replacement resumes that reconstruction.
    if (m_workerID != INVALID_ID && findLive(m_workerID) == nullptr) {
        m_workerID = INVALID_ID;
        restartWorkerCountdown();
    }
    // Without its structure the worker goes too, and the next one starts a fresh reconstruction
    // after the delay.
    if (m_rebuildingStructureID != INVALID_ID && findLive(m_rebuildingStructureID) == nullptr) {
        dismissWorker();
        restartWorkerCountdown();
        m_rebuildingStructureID = INVALID_ID;
    }
    // A countdown of 3 runs 2, 1, 0 and sends the worker on the third update. A value of 0 means
    // no countdown is running, so it is never decremented below that. The other branch asks a
    // worker that has no structure yet.
    if (m_workerID == INVALID_ID && m_workerCountdown != 0 && --m_workerCountdown == 0)
        sendWorker();
    else if (Object* worker = findLive(m_workerID); worker != nullptr && m_rebuildingStructureID == INVALID_ID)
        putToWork(*worker);
    // A thirtieth of the rate per update: 900 maximum health at 0.1 a second heals 900 * 0.1 / 30
    // = 3.
    if (const BodyModuleInterface* body = hole.getBodyModule();
        body != nullptr && body->getHealth() < body->getMaxHealth())
        hole.attemptHealing(body->getMaxHealth() * getData().holeHealthRegenPerSecond / 30.0f, &hole);
    Object* structure = findLive(m_rebuildingStructureID);
    if (structure != nullptr && !structure->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION)) {
        // The name has to move while the hole still exists.
        if (TheScriptEngine != nullptr)
            TheScriptEngine->transferObjectName(hole, *structure);
        dismissWorker();
        destroy(&hole);
    }
    return UPDATE_SLEEP_NONE;
}

void RebuildHoleBehavior::sendWorker()
{
    Object& hole = *getObject();
    // Looked up once and kept; the save stores it by name.
    if (m_workerTemplate == nullptr && TheThingFactory != nullptr)
        m_workerTemplate = TheThingFactory->findTemplateByName(getData().workerObjectName);
    Object* worker = m_workerTemplate != nullptr && TheThingFactory != nullptr
                         ? TheThingFactory->createObject(m_workerTemplate, hole.getTeam())
                         : nullptr;
    if (worker == nullptr)
        return;
    worker->setPosition(*hole.getPosition());
    // Stored before the work starts, so from here on update() and dismissWorker() know this
    // worker.
    m_workerID = worker->getID();
    putToWork(*worker);
}

// Reached from sendWorker() for a new worker and from update() for one that has started nothing
// yet.
void RebuildHoleBehavior::putToWork(Object& worker)
{
    Object& hole = *getObject();
    AIUpdateInterface* ai = worker.getAI();
    if (ai == nullptr)
        return;
    Object* structure = findLive(m_rebuildingStructureID);
    // A structure already exists when this worker replaces one that died, so it resumes instead of
    // building a second one.
    if (structure != nullptr) {
        if (auto* orders = dynamic_cast<AICommandInterface*>(ai))
            orders->commandResumeConstruction(structure, CMD_FROM_AI);
    } else {
        structure = ai->buildStructureAt(m_templateToRebuild, *hole.getPosition(), hole.getOrientation(),
                                         hole.getControllingPlayer(), true);
    }
    // A worker that started nothing is asked again on the next update.
    if (structure == nullptr)
        return;
    // Also done on a resume: the hole was unmasked while no worker was there, so new attackers may
    // have picked it.
    handOverTo(*structure);
    m_rebuildingStructureID = structure->getID();
    structure->setProducer(&hole);
    worker.setStatus(objectStatusBit(OBJECT_STATUS_UNSELECTABLE), true);
    // Stays set until restartWorkerCountdown() clears it.
    hole.setStatus(objectStatusBit(OBJECT_STATUS_MASKED), true);
    if (TheGameLogic != nullptr) {
        const Player* owner = hole.getControllingPlayer();
        // One bit per player with the owner's left out: for index 2 the mask is 0xFFFB. Without an
        // owner all 16 bits are set.
        const uint16_t others = owner != nullptr ? static_cast<uint16_t>(~(1u << owner->getPlayerIndex())) : 0xFFFF;
        TheGameLogic->deselectObject(&hole, others, true);
    }
}

void RebuildHoleBehavior::handOverTo(Object& structure)
{
    const Object& hole = *getObject();
    retargetEveryAI(hole.getID(), structure.getID());
    if (TheGameLogic == nullptr)
        return;
    static const KindOfType mine = KindOfMaskType::bitOf("MINE");
    static const LazyNameKey stickyBombKey("StickyBombUpdate");
    // Goes through every object in the game, with the kind test first so that the module lookup is
    // made for mines only.
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr; object = object->getNextObject()) {
        if (!object->hasKindOf(mine))
            continue;
        // A mine without the module gives null here and is passed over.
        auto* bomb = dynamic_cast<StickyBombUpdate*>(object->findModuleByNameKey(stickyBombKey.key()));
        if (bomb != nullptr && bomb->getTargetObject() == &hole)
            bomb->setTargetObject(&structure);
    }
}

void RebuildHoleBehavior::onDie(const DamageInfo&)
{
    dismissWorker();
    destroy(getObject());
}

// Covers a hole that is removed without dying; after onDie() the worker id is already cleared and
// nothing is left to do.
void RebuildHoleBehavior::onDelete()
{
    dismissWorker();
}

void RebuildHoleBehavior::xfer(Xfer& xfer)
{
    const XferVersion version = xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferObjectID(m_workerID);
    xfer.xferObjectID(m_rebuildingStructureID);
    // A version 1 block has no such id, and reading one would shift all the fields after it.
    if (version >= 2)
        xfer.xferObjectID(m_formerStructureID);
    uint32_t countdown = static_cast<uint32_t>(m_workerCountdown);
    xfer.xferUnsignedInt(countdown);
    // The countdown starts at the whole frames of the delay and only falls.
    if (xfer.mode() == XFER_MODE_LOAD) {
        // With a delay of 90 frames, 0 to 90 are accepted. A negative count would appear here as a
        // huge unsigned number and be refused as well.
        if (countdown > static_cast<uint32_t>(respawnDelayFrames()))
            throw SAVE_CODE_INVALID_DATA;
        m_workerCountdown = static_cast<int32_t>(countdown);
    }
    xferTemplateName(xfer, m_workerTemplate);
    xferTemplateName(xfer, m_templateToRebuild);
}
