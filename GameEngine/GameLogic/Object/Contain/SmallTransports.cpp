/*
 * Adds one rule each to two transports by wrapping the TransportContain hooks. The hacking one
 * orders each boarder with an AI to hack, and the railed one ties leaving to its dock's open
 * state, so riders wait until the dock opens.
 */
#include "GameEngine/GameLogic/Object/Contain/SmallTransports.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AICommand.h"
#include "GameEngine/Settings/Xfer.h"

InternetHackContain::InternetHackContain(Thing* thing, const ModuleData* moduleData)
    : TransportContain(thing, moduleData)
{}

void InternetHackContain::onContaining(Object* object, bool wasSelected)
{
    // The base boards the rider first, so the hack order reaches a unit that is already held and
    // counted.
    TransportContain::onContaining(object, wasSelected);
    if (object == nullptr)
        return;
    if (AICommandInterface* commands = commandInterfaceOf(*object))
        commands->dispatchCommand(AICommandRecord(AICMD_HACK_INTERNET, CMD_FROM_AI));
}

void InternetHackContain::xfer(Xfer& xfer)
{
    xferVersionAndBase<TransportContain>(this, xfer);
}

RailedTransportContain::RailedTransportContain(Thing* thing, const ModuleData* moduleData)
    : TransportContain(thing, moduleData)
{}

bool RailedTransportContain::isRiderFreeToExit(const Object* object) const
{
    (void)object;
    // Looked up on each call, so a change of the dock's state counts at once.
    const DockUpdateInterface* dock = getObject()->findDockUpdate();
    return dock == nullptr || dock->isDockOpen();
}

void RailedTransportContain::onRemoving(Object* object)
{
    TransportContain::onRemoving(object);
    // Read after the base has run, so zero means the last rider has just left.
    if (getContainCount() != 0)
        return;
    if (DockUpdateInterface* dock = getObject()->findDockUpdate())
        dock->setDockOpen(true);
}

void RailedTransportContain::exitObjectThroughDoor(Object* object, int32_t door)
{
    (void)object;
    (void)door;
}

void RailedTransportContain::xfer(Xfer& xfer)
{
    xferVersionAndBase<TransportContain>(this, xfer);
}
