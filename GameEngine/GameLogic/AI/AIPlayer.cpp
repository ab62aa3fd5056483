/*
 * Drives a computer opponent frame by frame and moves its state through the save. The update
 * method runs its steps in a fixed order, and the base and team steps are gated by the player's
 * permissions and by countdowns held in the object. The team entries sit in a build queue and a
 * ready queue; each owns its work orders but only points at its team, and destroying an entry
 * activates the team it still points at, so code that drops an entry quietly must clear that
 * pointer first. Saving and loading share one path, from the player through the queues to the
 * entries and their orders, so the order of the transfer calls is the format itself.
 */
#include "GameEngine/GameLogic/AI/AIPlayer.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Map/BuildListInfo.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/GameTeam.h"
#include "GameEngine/GameLogic/RTS/GameTeamFactory.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

const ThingTemplate* AIPlayer::findThing(const AsciiString& name)
{
    return (TheThingFactory != nullptr && !name.isEmpty()) ? TheThingFactory->findTemplateByName(name) : nullptr;
}

Object* AIPlayer::findObject(ObjectID id)
{
    return (TheGameLogic != nullptr && id != INVALID_ID) ? TheGameLogic->findObjectByID(id) : nullptr;
}

int32_t AIPlayer::countDown(int32_t& frames)
{
    // Decrementing INT32_MIN would be signed overflow, which is undefined. Zero and negative
    // values still go down, so callers test the result with <= 0 or > 0 rather than for exactly 0.
    if (frames > INT32_MIN)
        --frames;
    return frames;
}

// --- WorkOrder --------------------------------------------------------------------------------------

bool WorkOrder::isWaitingToBuild() const
{
    return numCompleted < numRequired && factoryId == INVALID_ID;
}

void WorkOrder::xfer(Xfer& xfer)
{
    constexpr XferVersion currentVersion = 1;
    XferVersion version = currentVersion;
    xfer.xferVersion(version, currentVersion);
    // The template is saved by name, since a pointer means nothing in another session; a load
    // looks it up again, and a name the factory does not know leaves the order without a type.
    AsciiString name = thing != nullptr ? thing->getName() : AsciiString();
    xfer.xferAsciiString(name);
    if (xfer.mode() == XFER_MODE_LOAD)
        thing = (TheThingFactory != nullptr && !name.isEmpty()) ? TheThingFactory->findTemplateByName(name) : nullptr;
    xfer.xferObjectID(factoryId);
    xfer.xferInt(numCompleted);
    xfer.xferInt(numRequired);
    xfer.xferBool(required);
    xfer.xferBool(isResourceGatherer);
}

// --- TeamInQueue ------------------------------------------------------------------------------------

TeamInQueue::~TeamInQueue()
{
    // Runs whenever an entry is destroyed, including by an erase from a queue. A null team skips
    // it, which is how the teardown and removal code avoid touching a team that is going away.
    if (team != nullptr)
        team->setActive();
}

bool TeamInQueue::areBuildsComplete() const
{
    // Optional orders count here too: an order with 2 of 3 units holds the result at false whether
    // or not it is marked required.
    for (const WorkOrder& order : workOrders)
        if (order.numCompleted < order.numRequired)
            return false;
    return true;
}

bool TeamInQueue::isMissingRequiredUnits() const
{
    for (const WorkOrder& order : workOrders) {
        // An order has at most one unit in training, so a set factory id counts as one. With 3
        // required and 1 completed plus one in training, 3 > 2 means units are missing; with 2
        // completed, 3 > 3 fails and the order is covered.
        const int32_t inProduction = order.factoryId != INVALID_ID ? 1 : 0;
        if (order.required && order.numRequired > order.numCompleted + inProduction)
            return true;
    }
    return false;
}

bool TeamInQueue::isAnyInProduction() const
{
    for (const WorkOrder& order : workOrders)
        if (order.factoryId != INVALID_ID)
            return true;
    return false;
}

WorkOrder* TeamInQueue::creditProducedUnit(const Object& factory, const Object& unit)
{
    for (WorkOrder& order : workOrders) {
        if (order.factoryId != factory.getID() || order.numCompleted >= order.numRequired)
            continue;
        // Types are compared by name rather than by template pointer, so two template objects of
        // the same name match.
        if (order.thing == nullptr || unit.getTemplate() == nullptr ||
            order.thing->getName() != unit.getTemplate()->getName())
            continue;
        ++order.numCompleted;
        // Clearing the factory frees the order for its next unit: going from 1 to 2 of 3 makes
        // isWaitingToBuild true again, while reaching 3 of 3 leaves it finished.
        order.factoryId = INVALID_ID;
        return &order;
    }
    return nullptr;
}

void TeamInQueue::xfer(Xfer& xfer)
{
    constexpr XferVersion currentVersion = 1;
    XferVersion version = currentVersion;
    xfer.xferVersion(version, currentVersion);
    uint16_t count = static_cast<uint16_t>(workOrders.size());
    xfer.xferUnsignedShort(count);
    if (xfer.mode() == XFER_MODE_LOAD) {
        // Loaded orders are appended, so an entry that already holds some would end up with a
        // mixture; the load is refused instead.
        if (!workOrders.empty())
            throw XFER_STATUS_BAD_VALUE;
        for (uint16_t i = 0; i < count; ++i) {
            // Read in place of xferSnapshot: a loaded record is copied or dropped at once, so it must
            // not wait in the load's post-process list (it has no post-process step).
            WorkOrder order;
            order.xfer(xfer);
            // The check follows the full read of the order, so dropping it leaves the stream at
            // the start of the next one.
            if (order.thing == nullptr) {
                logFormat(LogCategory::Engine, LogLevel::Warn,
                          "computer opponent: a work order of an unknown unit type dropped at load");
                continue;
            }
            workOrders.push_back(order);
        }
    } else {
        for (WorkOrder& order : workOrders)
            xfer.xferSnapshot(&order);
    }
    xfer.xferBool(priorityBuild);
    // The team travels as its id, with 0 standing for none. On load the pointer is looked up in
    // the team factory, so the teams must exist there before this runs; otherwise it becomes null.
    uint32_t teamId = team != nullptr ? team->getTeamID() : 0;
    xfer.xferUser(&teamId, static_cast<int32_t>(sizeof(teamId)));
    if (xfer.mode() == XFER_MODE_LOAD)
        team = (teamId != 0 && TheTeamFactory != nullptr) ? TheTeamFactory->findTeamById(teamId) : nullptr;
    xfer.xferUnsignedInt(frameStarted);
    xfer.xferBool(activated);
    xfer.xferBool(reservedFlag);
    xfer.xferBool(isReinforcement);
    xfer.xferObjectID(reinforcementId);
}

// --- AIPlayer: life, steps and events ---------------------------------------------------------------

AIPlayer::AIPlayer(int32_t ownerIndex, bool skirmish, int32_t kind, int32_t personality, int32_t difficulty,
                   GamePlayer* owner)
    : m_player(owner), m_ownerIndex(ownerIndex), m_skirmish(skirmish), m_kind(kind), m_personality(personality),
      m_difficulty(difficulty)
{
    if (TheAI != nullptr)
        m_teamSeconds = static_cast<int32_t>(TheAI->getAiData().teamSeconds);
    // Starts the record at the current frame rather than at 0, so an opponent created mid-game
    // does not appear to have gone without a structure since frame 0.
    m_lastStructureFrame = frameNow();
    // A mission opponent builds no units until a script allows it.
    if (m_player != nullptr && !m_skirmish)
        m_player->setCanBuildUnits(false);
}

AIPlayer::~AIPlayer()
{
    // At teardown the teams may be gone already: the entries let go of them without touching them.
    for (TeamQueue* queue : {&m_teamBuildQueue, &m_teamReadyQueue})
        for (auto& entry : *queue)
            entry->team = nullptr;
}

uint32_t AIPlayer::frameNow()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

void AIPlayer::debugMessage(std::initializer_list<std::string_view> pieces, bool debugOnly)
{
    if (debugOnly && (TheWritableGlobalData == nullptr || TheWritableGlobalData->debugAI == 0))
        return;
    if (TheScriptEngine == nullptr)
        return;
    std::string text;
    for (std::string_view piece : pieces)
        text += piece;
    TheScriptEngine->appendDebugMessage(text.c_str());
}

void AIPlayer::update()
{
    // The steps below use m_player without a null check; in this class plays() is what guarantees
    // an owner.
    if (!plays())
        return;
    doBaseBuilding();
    checkReadyTeams();
    checkQueuedTeams();
    doTeamBuilding();
    doUpgradesAndSkills();
    updateRepairQueue();
}

void AIPlayer::doBaseBuilding()
{
    if (!m_player->getCanBuildBase())
        return;
    if (!m_structureBuildReady)
        capFirstDelay(m_structureDelay);
    // The delay counts only while not ready. From 2 it reaches 1 on the first frame and 0 on the
    // second, which sets readiness and clears the timer so that the step runs in that same frame.
    if (!m_structureBuildReady && countDown(m_structureDelay) <= 0) {
        m_structureBuildReady = true;
        m_structureTimer = 0;
    }
    if (countDown(m_structureTimer) > 0)
        return;
    if (m_structureBuildReady)
        processBaseBuilding();
    // A positive timer set during processBaseBuilding is kept; otherwise the full period starts
    // again.
    if (m_structureTimer <= 0)
        m_structureTimer = STRUCTURE_STEP_FRAMES;
}

void AIPlayer::doTeamBuilding()
{
    if (!m_player->getCanBuildUnits())
        return;
    if (!m_teamBuildReady)
        capFirstDelay(m_teamDelay);
    if (!m_teamBuildReady && countDown(m_teamDelay) <= 0) {
        m_teamBuildReady = true;
        m_teamTimer = 0;
    }
    if (countDown(m_teamTimer) > 0)
        return;
    // Production is checked on every team step, even while the opponent is not yet ready to choose
    // a new team.
    checkTeamProduction();
    if (m_teamBuildReady)
        processTeamBuilding();
    // Unlike the structure timer, this one is overwritten unconditionally, so a value set during
    // the step does not survive it.
    m_teamTimer = teamStepFrames();
}

void AIPlayer::processTeamBuilding()
{
    // A successful choice is followed by another production check at once, instead of one team
    // step later.
    if (selectTeamToBuild())
        checkTeamProduction();
}

void AIPlayer::removeTeamFromQueues(const GameTeam* team)
{
    if (team == nullptr)
        return;
    // The team is being destroyed: its entries forget it before they go.
    for (TeamQueue* queue : {&m_teamBuildQueue, &m_teamReadyQueue}) {
        for (auto it = queue->begin(); it != queue->end();) {
            if ((*it)->team == team) {
                (*it)->team = nullptr;
                // erase returns the following element, which keeps the iteration valid, and
                // destroys the entry; its team was cleared just before, so the destructor does not
                // activate a team being destroyed.
                it = queue->erase(it);
            } else {
                ++it;
            }
        }
    }
}

void AIPlayer::buildAIBaseDefense(bool)
{
    // This class builds nothing on request and only reports it. The message is not debug-only, so
    // it is sent whatever the DebugAI setting; an opponent that supports the request overrides the
    // method.
    debugMessage({"Error : Solo ai doesn't support buildAIBaseDefense. '"});
}

void AIPlayer::buildAIBaseDefenseStructure(const AsciiString&, bool)
{
    debugMessage({"Error : Solo ai doesn't support buildAIBaseDefenseStructure. '"});
}

void AIPlayer::buildSpecificAIBuilding(const AsciiString& name)
{
    debugMessage({"Error : Solo ai doesn't support BuildSpecificBuilding. '", name.str(), "' not built."});
}

// --- Save -------------------------------------------------------------------------------------------

void AIPlayer::xferQueue(Xfer& xfer, TeamQueue& queue, bool ready)
{
    uint16_t count = static_cast<uint16_t>(queue.size());
    xfer.xferUnsignedShort(count);
    if (xfer.mode() != XFER_MODE_LOAD) {
        for (auto& entry : queue)
            xfer.xferSnapshot(entry.get());
        return;
    }
    if (!queue.empty())
        throw XFER_STATUS_BAD_VALUE;
    for (uint16_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<TeamInQueue>();
        entry->xfer(xfer); // not xferSnapshot: a dropped entry must not wait for the post-process step

        // The entry has been read completely by now, so skipping it keeps the stream aligned. Its
        // team is null, so destroying it activates nothing.
        if (entry->team == nullptr) {
            logFormat(LogCategory::Engine, LogLevel::Warn,
                      "computer opponent %d: a %s entry of a team that no longer exists dropped at load", m_ownerIndex,
                      ready ? "ready" : "build");
            continue;
        }
        queue.push_back(std::move(entry));
    }
}

void AIPlayer::xfer(Xfer& xfer)
{
    constexpr XferVersion currentVersion = 2;
    XferVersion version = currentVersion;
    xfer.xferVersion(version, currentVersion);
    xferQueue(xfer, m_teamBuildQueue, false);
    xferQueue(xfer, m_teamReadyQueue, true);
    // A copy is transferred so that a load can compare the stored index with this player's own
    // without overwriting it.
    int32_t owner = m_ownerIndex;
    xfer.xferUser(&owner, static_cast<int32_t>(sizeof(owner)));
    if (owner != m_ownerIndex)
        throw XFER_STATUS_BAD_VALUE;
    xfer.xferBool(m_teamBuildReady);
    xfer.xferBool(m_structureBuildReady);
    xfer.xferInt(m_teamDelay);
    xfer.xferInt(m_structureDelay);
    xfer.xferInt(m_structureTimer);
    xfer.xferInt(m_teamTimer);
    xfer.xferInt(m_teamSeconds);
    xfer.xferObjectID(m_lastSupplySource);
    xfer.xferUnsignedInt(m_lastStructureFrame);
    xfer.xferUser(&m_difficulty, static_cast<int32_t>(sizeof(m_difficulty)));
    if (m_difficulty < 0 || m_difficulty > 2)
        throw XFER_STATUS_BAD_VALUE;
    xfer.xferInt(m_skillsetSelector);
    xfer.xferCoord3D(m_baseCenter);
    xfer.xferBool(m_baseCenterValid);
    xfer.xferReal(m_baseRadius);
    xfer.xferUser(m_structuresToRepair.data(), static_cast<int32_t>(sizeof(m_structuresToRepair)));
    xfer.xferObjectID(m_repairDozer);
    xfer.xferInt(m_structuresToRepairCount);
    // The array has room for two ids, so a count outside 0 to 2 is reset to 0 rather than failing
    // the load.
    if (m_structuresToRepairCount > 2 || m_structuresToRepairCount < 0)
        m_structuresToRepairCount = 0;
    xfer.xferBool(m_dozerQueuedForRepair);
    xfer.xferBool(m_dozerIsRepairing);
    xfer.xferInt(m_repairCountdown);
    // New fields go at the end behind a version test, so that older blocks still read correctly up
    // to this point.
    if (version >= 2) {
        xfer.xferCoord3D(m_repairDozerHome);
        xfer.xferInt(m_supplyCheckFrame);
        xfer.xferObjectID(m_attackedSupplyObject);
    }
}
