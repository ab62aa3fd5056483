/*
 * Keeps a hijacker tied to the vehicle he rides and puts him back into play once that vehicle is
 * gone. The riding flags and the vehicle's id are set from outside; update() then either follows
 * the vehicle or, when the id no longer finds an object, calls release(). Following records the
 * vehicle's position and whether it was airborne, because release() needs both when there is no
 * vehicle left to ask. After release the flags are clear and update() does nothing until
 * setRiding() starts a new ride.
 */
#include "GameEngine/GameLogic/Object/Update/HijackerUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>

namespace {

using LogicHelpers::findObject;

// The bits that release() clears in one call.
constexpr uint64_t RIDER_STATUS = objectStatusBit(OBJECT_STATUS_UNSELECTABLE) |
                                  objectStatusBit(OBJECT_STATUS_NO_COLLISIONS) | objectStatusBit(OBJECT_STATUS_MASKED);

} // namespace

void HijackerUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"AttachToTargetBone", &INI::parseAsciiString, nullptr,
         MODULE_DATA_OFFSET(HijackerUpdateModuleData, attachToTargetBone)},
        {"ParachuteName", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(HijackerUpdateModuleData, parachuteName)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

void HijackerUpdate::setTargetObject(const Object* vehicle)
{
    // An id is kept instead of a pointer, so a destroyed vehicle shows up as a failed lookup and
    // not as a dangling pointer.
    m_targetID = vehicle != nullptr ? vehicle->getID() : INVALID_ID;
}

void HijackerUpdate::setRiding(bool riding)
{
    m_active = riding;
    m_inVehicle = riding;
}

UpdateSleepTime HijackerUpdate::update()
{
    if (!m_active)
        return UPDATE_SLEEP_NONE;
    // Active but not in a vehicle means there is nothing to follow or release; only a stale
    // airborne mark is dropped.
    if (!m_inVehicle) {
        m_ejectInTheAir = false;
        return UPDATE_SLEEP_NONE;
    }
    if (const Object* vehicle = findObject(m_targetID)) {
        followVehicle(*vehicle);
        return UPDATE_SLEEP_NONE;
    }
    // release() reads m_ejectInTheAir to decide on a parachute, so the flag may be cleared only
    // afterwards.
    release();
    m_ejectInTheAir = false;
    return UPDATE_SLEEP_NONE;
}

void HijackerUpdate::followVehicle(const Object& vehicle)
{
    Object* hijacker = getObject();
    hijacker->setPosition(*vehicle.getPosition());
    m_ejectInTheAir = vehicle.isSignificantlyAirborne();
    m_ejectPosition = *vehicle.getPosition();
    ExperienceTracker* own = hijacker->getExperienceTracker();
    ExperienceTracker* ridden = vehicle.getExperienceTracker();
    if (own != nullptr && ridden != nullptr) {
        // Veterancy flows both ways: a level 1 hijacker in a level 3 vehicle becomes 3, and a
        // level 2 hijacker lifts a level 0 vehicle to 2. If either has no tracker, neither
        // changes.
        const int32_t level = std::max(own->getVeterancyLevel(), ridden->getVeterancyLevel());
        own->setVeterancyLevel(level, true);
        ridden->setVeterancyLevel(level, true);
    }
}

void HijackerUpdate::release()
{
    Object* hijacker = getObject();
    if (ThePartitionManager != nullptr)
        ThePartitionManager->addObject(*hijacker);
    hijacker->tellDrawable(DrawableRequest::SET_HIDDEN, false);
    hijacker->setStatus(RIDER_STATUS, false);
    // The cast yields null for an object without an AI or with one that takes no commands; the
    // order is then skipped.
    if (auto* orders = dynamic_cast<AICommandInterface*>(hijacker->getAI()))
        orders->issueCommandType5(CMD_FROM_AI);
    // The type stays null unless the last ride ended in the air, a factory exists and a parachute
    // is named; the hijacker then simply stays where he is.
    const ThingTemplate* parachuteType =
        m_ejectInTheAir && TheThingFactory != nullptr && !getData().parachuteName.isEmpty()
            ? TheThingFactory->findTemplateByName(getData().parachuteName)
            : nullptr;
    if (parachuteType != nullptr) {
        if (Object* parachute = TheThingFactory->createObject(parachuteType, hijacker->getTeam())) {
            // The parachute is moved to the last recorded vehicle position before it takes the
            // hijacker in.
            parachute->setPosition(m_ejectPosition);
            ContainModuleInterface* contain = parachute->getContain();
            if (contain != nullptr && contain->isValidContainerFor(hijacker, true))
                contain->addToContain(hijacker);
        }
    }
    // Ends the ride: with m_active false, the next update() returns at its first test. The eject
    // position keeps its last value.
    m_targetID = INVALID_ID;
    m_active = false;
    m_inVehicle = false;
}

void HijackerUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferObjectID(m_targetID);
    xfer.xferCoord3D(m_ejectPosition);
    xfer.xferBool(m_active);
    xfer.xferBool(m_inVehicle);
    xfer.xferBool(m_ejectInTheAir);
}

void HijackerUpdate::loadPostProcess()
{
    UpdateModule::loadPostProcess();
    // The lookup is made here and not in xfer(), when the vehicle may not have been loaded yet.
    // The riding flags stay as loaded.
    if (findObject(m_targetID) == nullptr)
        m_targetID = INVALID_ID;
}
