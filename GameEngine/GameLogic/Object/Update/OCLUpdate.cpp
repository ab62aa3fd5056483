/*
 * Runs a repeating countdown of random length and, each time it ends, creates an object creation
 * list at the object or at the nearest map edge. resetTimer sets the start and end frames of the
 * interval, which update compares with the current frame and the two countdown getters report. In
 * faction mode the list depends on the owner's player template, and the countdown runs only while
 * a playable side owns the object and restarts when the owner changes.
 */
#include "GameEngine/GameLogic/Object/Update/OCLUpdate.h"

#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <strings.h>

namespace {

using LogicHelpers::currentFrame;

// The owner when it exists and plays a side.
const Player* countingOwner(const Object& object)
{
    const Player* player = object.getControllingPlayer();
    return player != nullptr && player->isPlayableSide() ? player : nullptr;
}

} // namespace

void OCLUpdateModuleData::parseFactionOCL(INI& ini, void*, void* store, const void*)
{
    // The equals sign and the colon separate tokens too, so "Faction:A OCL:B" yields the same four
    // tokens as the form with spaces.
    static const char* const separators = " \t=:";
    const char* faction = ini.nextTokenOrNull(separators);
    const char* factionName = faction != nullptr ? ini.nextTokenOrNull(separators) : nullptr;
    const char* ocl = factionName != nullptr ? ini.nextTokenOrNull(separators) : nullptr;
    const char* listName = ocl != nullptr ? ini.nextTokenOrNull(separators) : nullptr;
    // Each token is read only if the one before it exists, so testing the last one covers them
    // all. The keywords match in any case.
    if (listName == nullptr || strcasecmp(faction, "Faction") != 0 || strcasecmp(ocl, "OCL") != 0)
        ini.failAtLine("FactionOCL needs \"Faction <name> OCL <list>\"");
    FactionOCL entry;
    entry.faction = AsciiString(factionName);
    entry.creationList =
        findDefinition<ObjectCreationList>(DefinitionKind::OBJECT_CREATION_LIST, AsciiString(listName));
    // Each FactionOCL line appends an entry. chooseList takes the first match, so a second line
    // for the same faction has no effect.
    static_cast<std::vector<FactionOCL>*>(store)->push_back(entry);
}

void OCLUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"OCL", &INI::parseObjectCreationList, nullptr, MODULE_DATA_OFFSET(OCLUpdateModuleData, creationList)},
        {"FactionOCL", &OCLUpdateModuleData::parseFactionOCL, nullptr,
         MODULE_DATA_OFFSET(OCLUpdateModuleData, factionOCLs)},
        {"MinDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(OCLUpdateModuleData, minDelay)},
        {"MaxDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(OCLUpdateModuleData, maxDelay)},
        {"CreateAtEdge", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(OCLUpdateModuleData, createAtEdge)},
        {"FactionTriggered", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(OCLUpdateModuleData, factionTriggered)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

OCLUpdate::OCLUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData) {}

void OCLUpdate::resetTimer()
{
    const uint32_t now = currentFrame();
    // Sorting the two delays lets them be given in either order. At frame 1000 with both delays at
    // 300 frames, the next creation falls on frame 1300. The draw comes from the logic generator,
    // which has to stay in step on every peer.
    const int lo = static_cast<int>(std::min(getData().minDelay, getData().maxDelay));
    const int hi = static_cast<int>(std::max(getData().minDelay, getData().maxDelay));
    m_intervalStartFrame = now;
    m_nextCreationFrame = now + static_cast<uint32_t>(getLogicRandomInt(lo, hi, __FILE__, __LINE__));
}

uint32_t OCLUpdate::getRemainingFrames() const
{
    return m_nextCreationFrame - currentFrame();
}

float OCLUpdate::getCountdownFraction() const
{
    const float left = static_cast<float>(m_nextCreationFrame - currentFrame());
    const float interval = static_cast<float>(m_nextCreationFrame - m_intervalStartFrame);
    // Runs from 0 at the start to 1 when due: an interval from 1000 to 1400 gives 1 - 300 / 400 =
    // 0.25 at frame 1100. An empty interval counts as complete.
    return interval != 0.0f ? 1.0f - left / interval : 1.0f;
}

const ObjectCreationList* OCLUpdate::chooseList(const Player* owner) const
{
    // Without faction mode the one list serves every owner, and even an object with none.
    if (!getData().factionTriggered)
        return getData().creationList;
    if (owner == nullptr)
        return nullptr;
    const AsciiString faction = owner->getPlayerTemplateName();
    for (const OCLUpdateModuleData::FactionOCL& entry : getData().factionOCLs)
        if (!faction.isEmpty() && entry.faction == faction)
            return entry.creationList;
    // An owner whose faction has no entry gets no list, and update then creates nothing.
    return nullptr;
}

UpdateSleepTime OCLUpdate::update()
{
    Object* object = getObject();
    if (object == nullptr)
        return UPDATE_SLEEP_NONE;
    if (object->isDisabled()) {
        // Moving the due frame along with the clock keeps the number of remaining frames unchanged
        // while the object is disabled. This is also the behaviour when no global data exists.
        if (TheWritableGlobalData == nullptr || TheWritableGlobalData->oclUpdatePausedWhenDisabled)
            ++m_nextCreationFrame;
        return UPDATE_SLEEP_NONE;
    }
    const Player* owner = countingOwner(*object);
    if (getData().factionTriggered) {
        // An object that has been without a playable owner starts a full new countdown when it
        // gets one, even if it is the same player as before.
        if (m_waitingForOwner) {
            if (owner != nullptr) {
                m_ownerIndex = owner->getPlayerIndex();
                m_ownerColour = owner->getPlayerColor();
                m_waitingForOwner = false;
                resetTimer();
            }
        } else if (owner == nullptr) {
            m_waitingForOwner = true;
        } else if (owner->getPlayerIndex() != m_ownerIndex) {
            // A new owner, even one of the same colour, restarts the countdown.
            m_ownerIndex = owner->getPlayerIndex();
            m_ownerColour = owner->getPlayerColor();
            resetTimer();
        }
        if (m_waitingForOwner)
            return UPDATE_SLEEP_NONE;
    }
    // A creation that falls due during construction is held back and happens on the first active
    // update after the building is finished.
    if (currentFrame() < m_nextCreationFrame || object->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
        return UPDATE_SLEEP_NONE;
    // Zero means that no countdown has been started yet, so this pass only starts one instead of
    // creating at once.
    if (m_nextCreationFrame == 0) {
        resetTimer();
        return UPDATE_SLEEP_NONE;
    }
    // The next countdown starts even when no list is found below.
    resetTimer();
    // A copy, because the edge search overwrites it; the object's own position is still passed to
    // the list separately.
    Coord3D position = *object->getPosition();
    if (getData().createAtEdge && TheTerrainLogic != nullptr)
        TheTerrainLogic->findClosestEdgePoint(&position, *object->getPosition());
    if (const ObjectCreationList* list = chooseList(object->getControllingPlayer()))
        list->createAtPosition(object, &position, object->getPosition(), object->getOrientation(), 0);
    return UPDATE_SLEEP_NONE;
}

void OCLUpdate::xfer(Xfer& xfer)
{
    const XferVersion version = xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferUnsignedInt(m_nextCreationFrame);
    xfer.xferUnsignedInt(m_intervalStartFrame);
    xfer.xferBool(m_waitingForOwner);
    int32_t colour = static_cast<int32_t>(m_ownerColour);
    xfer.xferInt(colour);
    m_ownerColour = static_cast<uint32_t>(colour);
    if (version >= 2) {
        xfer.xferInt(m_ownerIndex);
        // -1 stands for no known owner and is the lowest index accepted.
        if (xfer.mode() == XFER_MODE_LOAD && m_ownerIndex < -1)
            throw SAVE_CODE_INVALID_DATA;
    } else if (xfer.mode() == XFER_MODE_LOAD) {
        // An older block knows the owner by colour only: the first player of that colour.
        m_ownerIndex = -1;
        // If several players share the colour, the lowest index wins. With no match the index
        // stays -1, so in faction mode the next playable owner seen by update counts as new and
        // restarts the countdown.
        for (int32_t index = 0; ThePlayerList != nullptr && index < ThePlayerList->getPlayerCount(); ++index) {
            const Player* player = ThePlayerList->getNthPlayer(index);
            if (player != nullptr && player->getPlayerColor() == m_ownerColour) {
                m_ownerIndex = index;
                break;
            }
        }
    }
}
