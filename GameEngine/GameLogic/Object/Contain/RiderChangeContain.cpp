/*
 * Turns a vehicle into a different one depending on who rides it: the rider's type selects an
 * entry that sets the vehicle's model condition, weapons, status, command set and locomotor.
 * onContaining first sends out the rider already aboard and then applies the new entry, while
 * onRemoving takes back the flags of the old one. The two share m_inBoarding, which tells a swap
 * from a real departure. After a real departure the vehicle starts to scuttle, accepts nobody and
 * is killed by update once the delay is over.
 */
#include "GameEngine/GameLogic/Object/Contain/RiderChangeContain.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <cstddef>

namespace {

uint32_t riderNow()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

// An unknown name ends the parse, so no negative index reaches the casts to enum types made later.
int32_t lookupOrThrow(const char* token, const char* const* names)
{
    const int32_t index = INI::lookupNameIndex(token, names);
    if (index < 0)
        throw ERROR_BAD_INI;
    return index;
}

// Needs its own check because a failed lookup is reported as MODELCONDITION_INVALID.
int32_t modelConditionOrThrow(const char* token)
{
    const int32_t bit = ModelConditionFlags::bitOf(token);
    if (bit == MODELCONDITION_INVALID)
        throw ERROR_BAD_INI;
    return bit;
}

// The client's selection moves from one object to the other when the first one is selected: a new
// selected group of the second, and with `deselectFirst` the first leaves the selection.
void handOverSelection(const Object& from, ObjectID to, bool deselectFirst)
{
    if (TheLogicToClient == nullptr || from.getDrawable() == nullptr)
        return;
    TheLogicToClient->drawableHandOverSelection(from.getDrawable(), from.getID(), to, deselectFirst);
}

} // namespace

// The six tokens have a fixed order. Four are checked here, but the template name and the command
// set are stored as text: a misspelt template raises no error in this function and just fails to
// match in entryFor.
void RiderChangeContainModuleData::parseRiderEntry(INI& ini, void* instance, void* store, const void* userData)
{
    (void)instance;
    (void)userData;
    auto* entry = static_cast<RiderEntry*>(store);
    entry->templateName = ini.nextToken();
    entry->modelCondition = modelConditionOrThrow(ini.nextToken());
    entry->weaponSetFlag = lookupOrThrow(ini.nextToken(), WeaponSetFlagNames);
    entry->objectStatus = lookupOrThrow(ini.nextToken(), ObjectStatusNames);
    entry->commandSet = ini.nextToken();
    entry->locomotorSet = lookupOrThrow(ini.nextToken(), LocomotorSetNames);
}

void RiderChangeContainModuleData::parseModelConditionIndex(INI& ini, void* instance, void* store, const void* userData)
{
    (void)instance;
    (void)userData;
    *static_cast<int32_t*>(store) = modelConditionOrThrow(ini.nextToken());
}

void RiderChangeContainModuleData::buildFieldParse(FieldParseChain& chain)
{
    TransportContainModuleData::buildFieldParse(chain);
    using D = RiderChangeContainModuleData;
    // Entry N lies N - 1 entry sizes behind the start of the array, so Rider3 is written at riders
    // + 2 * sizeof(RiderEntry). The array must hold at least eight entries.
    constexpr int32_t riders = MODULE_DATA_OFFSET(D, riders);
    constexpr int32_t entry = static_cast<int32_t>(sizeof(RiderEntry));
    static const FieldParse table[] = {
        {"Rider1", &D::parseRiderEntry, nullptr, riders + 0 * entry},
        {"Rider2", &D::parseRiderEntry, nullptr, riders + 1 * entry},
        {"Rider3", &D::parseRiderEntry, nullptr, riders + 2 * entry},
        {"Rider4", &D::parseRiderEntry, nullptr, riders + 3 * entry},
        {"Rider5", &D::parseRiderEntry, nullptr, riders + 4 * entry},
        {"Rider6", &D::parseRiderEntry, nullptr, riders + 5 * entry},
        {"Rider7", &D::parseRiderEntry, nullptr, riders + 6 * entry},
        {"Rider8", &D::parseRiderEntry, nullptr, riders + 7 * entry},
        {"ScuttleDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, scuttleDelay)},
        {"ScuttleStatus", &D::parseModelConditionIndex, nullptr, MODULE_DATA_OFFSET(D, scuttleStatus)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

RiderChangeContain::RiderChangeContain(Thing* thing, const ModuleData* moduleData) : TransportContain(thing, moduleData)
{}

// The first entry of the same type wins, so of two entries for one type the later has no effect.
// Null means that this object may not ride; isValidContainerFor relies on that.
const RiderChangeContainModuleData::RiderEntry* RiderChangeContain::entryFor(const Object& rider) const
{
    if (TheThingFactory == nullptr || rider.getTemplate() == nullptr)
        return nullptr;
    for (const RiderChangeContainModuleData::RiderEntry& entry : getData().riders) {
        if (entry.templateName.isEmpty())
            continue;
        const ThingTemplate* named = TheThingFactory->findTemplateByName(entry.templateName);
        if (named != nullptr && rider.getTemplate()->isSameTypeAs(named))
            return &entry;
    }
    return nullptr;
}

// Null when nobody is aboard, otherwise the first in the list.
Object* RiderChangeContain::getRiderObject() const
{
    return m_contained.empty() ? nullptr : m_contained.front();
}

// Capacity is left out on purpose, with false passed to the base class: a full vehicle must still
// accept a new rider, because onContaining sends the old one out. A scuttling vehicle takes
// nobody, or the rider would board something about to be killed.
bool RiderChangeContain::isValidContainerFor(const Object* object, bool checkCapacity) const
{
    (void)checkCapacity;
    if (object == nullptr || !TransportContain::isValidContainerFor(object, false) || isScuttling())
        return false;
    return entryFor(*object) != nullptr;
}

void RiderChangeContain::onContaining(Object* object, bool wasSelected)
{
    Object* vehicle = getObject();
    // Covers the evacuation below. A removal that happens before the flag is cleared counts as
    // part of the swap and does not start the scuttling in onRemoving.
    m_inBoarding = true;
    // While the initial payload is still being created nobody is sent out.
    if (isPayloadCreated())
        if (AICommandInterface* commands = commandInterfaceOf(*vehicle)) {
            AICommandRecord evacuate(AICMD_EVACUATE_INSTANTLY, CMD_FROM_AI);
            evacuate.integer = 1;
            commands->dispatchCommand(evacuate);
        }
    if (object != nullptr && vehicle->getDrawable() != nullptr)
        handOverSelection(*object, vehicle->getID(), false);
    // Applied after the evacuation, because onRemoving clears the old rider's flags and would also
    // clear those that the new entry shares with it.
    if (const RiderChangeContainModuleData::RiderEntry* entry = object != nullptr ? entryFor(*object) : nullptr) {
        vehicle->setModelConditionState(entry->modelCondition);
        vehicle->setWeaponSetFlag(entry->weaponSetFlag);
        vehicle->setStatus(objectStatusBit(static_cast<ObjectStatusType>(entry->objectStatus)));
        vehicle->setCommandSetOverride(entry->commandSet);
        if (TheLogicToClient != nullptr)
            TheLogicToClient->controlBarMarkUIDirty();
        if (auto* ai = dynamic_cast<AIUpdate*>(vehicle->getAI()))
            ai->chooseLocomotorSet(static_cast<LocomotorSetType>(entry->locomotorSet));
        // A stealthed vehicle is revealed when a rider gets on.
        if (vehicle->testStatus(OBJECT_STATUS_STEALTHED) && vehicle->getStealth() != nullptr)
            vehicle->getStealth()->markRevealed(0);
        // Veterancy moves with the rider. Take an old rider who gave the vehicle level 1 and a new
        // one of level 3: the old one leaves with 1, the vehicle drops to 0 and then takes 3, and
        // the new rider is set to 0 so that the rank exists only once.
        if (ExperienceTracker* experience = vehicle->getExperienceTracker())
            experience->setVeterancyLevel(object->getVeterancyLevel(), false);
        if (ExperienceTracker* experience = object->getExperienceTracker())
            experience->setExperienceAndLevel(0, false);
    }
    TransportContain::onContaining(object, wasSelected);
    m_inBoarding = false;
}

// Serves both a swap and a real departure; the two part at the m_inBoarding test, after the entry
// has been taken back.
void RiderChangeContain::onRemoving(Object* object)
{
    Object* vehicle = getObject();
    if (object == nullptr)
        return;
    // The rider of a dead vehicle is destroyed with it, and nothing is restored or handed over.
    if (vehicle->isEffectivelyDead()) {
        if (TheGameLogic != nullptr)
            TheGameLogic->destroyObject(object);
        return;
    }
    if (isPayloadCreated())
        TransportContain::onRemoving(object);
    if (const RiderChangeContainModuleData::RiderEntry* entry = entryFor(*object)) {
        vehicle->clearModelConditionState(entry->modelCondition);
        vehicle->clearModelConditionState(ModelConditionFlags::bitOf("DOOR_1_CLOSING"));
        vehicle->clearWeaponSetFlag(entry->weaponSetFlag);
        vehicle->setStatus(objectStatusBit(static_cast<ObjectStatusType>(entry->objectStatus)), false);
        // The reverse of boarding: the rider takes the level the vehicle has now, including what
        // was gained during the ride, and the vehicle goes back to zero. The rider must be served
        // first, as the reset wipes the level.
        if (object->getControllingPlayer() != nullptr) {
            if (ExperienceTracker* experience = object->getExperienceTracker())
                experience->setVeterancyLevel(vehicle->getVeterancyLevel(), false);
            if (ExperienceTracker* experience = vehicle->getExperienceTracker())
                experience->setExperienceAndLevel(0, false);
        }
    }
    if (m_inBoarding)
        return;
    // The selection follows the rider only for the local player. Unlike at boarding, the vehicle
    // also leaves the selection, since it becomes unselectable below.
    if (vehicle->isLocallyControlled() && object->getDrawable() != nullptr)
        handOverSelection(*vehicle, object->getID(), true);
    // From here on isValidContainerFor refuses riders, and update counts the delay from this
    // frame.
    m_scuttling = true;
    m_scuttleStartFrame = riderNow();
    vehicle->setStatus(objectStatusBit(OBJECT_STATUS_UNSELECTABLE));
    vehicle->setModelConditionState(getData().scuttleStatus);
    // A vehicle that is busy or moving is not frozen, so it does not stop dead under the departing
    // rider.
    const AIUpdateInterface* ai = vehicle->getAI();
    if (ai == nullptr || !ai->isBusyOrMoving())
        vehicle->setStatus(objectStatusBit(OBJECT_STATUS_IMMOBILE));
}

UpdateSleepTime RiderChangeContain::update()
{
    // The delay is in frames, converted from milliseconds at parse time. A scuttle begun at frame
    // 1000 with a delay of 90 kills the vehicle in the first update at frame 1090 or later.
    if (isScuttling() && riderNow() >= m_scuttleStartFrame + getData().scuttleDelay)
        getObject()->kill(DAMAGE_UNRESISTABLE, DEATH_TOPPLED);
    return TransportContain::update();
}

void RiderChangeContain::xfer(Xfer& xfer)
{
    // The version read here decides below whether the scuttle fields are in the data.
    const XferVersion version = xferVersionAndBase<TransportContain>(this, xfer);
    // The payload flag is the transport's own; this copy only keeps the block's layout.
    bool payloadCreated = isPayloadCreated();
    // On loading, the value goes into the local copy and is dropped, but it must still be read or
    // the fields behind it would shift.
    xfer.xferBool(payloadCreated);
    xfer.xferInt(m_savedExtraSlots);
    xfer.xferUnsignedInt(m_savedValue);
    // Data of version 1 ends before the scuttle fields, so a load sets them to a vehicle that is
    // not scuttling.
    if (version >= 2) {
        xfer.xferBool(m_scuttling);
        xfer.xferUnsignedInt(m_scuttleStartFrame);
    } else if (xfer.mode() == XFER_MODE_LOAD) {
        m_scuttling = false;
        m_scuttleStartFrame = 0;
    }
}
