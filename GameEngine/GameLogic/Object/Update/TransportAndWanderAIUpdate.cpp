/*
 * Gives two unit kinds their own behaviour on top of the unit AI. For the transport, the
 * overridden attack commands pack their arguments into a command record, pass it to the riders
 * through one shared relay, and then run the base command for the transport itself. The wanderer
 * acts in its update instead: when idle it issues itself a short move, then lets the base update
 * run. Neither keeps state of its own, so both save just the base AI part.
 */
#include "GameEngine/GameLogic/Object/Update/TransportAndWanderAIUpdate.h"

#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/Settings/Xfer.h"

#include <list>

namespace {

// A portable structure that is out of action takes no relayed order.
bool isDisabledPortableStructure(const Object& passenger)
{
    static const KindOfType portable = KindOfMaskType::bitOf("PORTABLE_STRUCTURE");
    return passenger.hasKindOf(portable) &&
           (passenger.isDisabledByType(DISABLED_HACKED) || passenger.isDisabledByType(DISABLED_EMP) ||
            passenger.isDisabledByType(DISABLED_PARALYZED) || passenger.isDisabledByType(DISABLED_SUBDUED));
}

} // namespace

TransportAIUpdate::TransportAIUpdate(Thing* thing, const ModuleData* moduleData) : AIUpdate(thing, moduleData) {}

AIStateMachine* TransportAIUpdate::makeStateMachine()
{
    return new AIStateMachine(getObject(), "TransportAIUpdateMachine");
}

void TransportAIUpdate::relayToPassengers(const AICommandRecord& command) const
{
    // The answer about firing covers the whole load, not one rider. Orders the AI gives itself
    // stop here too, so a target the transport picks on its own is not forced on its riders.
    const ContainModuleInterface* contain = getObject()->getContain();
    if (contain == nullptr || !contain->isPassengerAllowedToFire(INVALID_ID) ||
        (command.source != CMD_FROM_PLAYER && command.source != CMD_FROM_SCRIPT))
        return;
    const std::list<Object*>* passengers = contain->getContainedItemsList();
    if (passengers == nullptr)
        return;
    // A copy: an order may change the list (a passenger leaving to attack).
    const std::list<Object*> riders = *passengers;
    for (Object* passenger : riders) {
        if (isDisabledPortableStructure(*passenger))
            continue;
        // A rider without an AI is skipped and the loop goes on to the next one.
        if (AIUpdate* ai = aiUpdateOf(passenger))
            ai->dispatchCommand(command);
    }
}

void TransportAIUpdate::attackObjectCommand(Object* victim, int32_t maxShots, bool forced, CommandSourceType source)
{
    // The record gets no forced flag; the command kind carries that choice to the riders.
    AICommandRecord command(forced ? AICMD_FORCE_ATTACK_OBJECT : AICMD_ATTACK_OBJECT, source);
    command.object = victim;
    command.integer = maxShots;
    relayToPassengers(command);
    AIUpdate::attackObjectCommand(victim, maxShots, forced, source);
}

void TransportAIUpdate::attackPositionCommand(const Coord3D& position, int32_t maxShots, CommandSourceType source)
{
    AICommandRecord command(AICMD_ATTACK_POSITION, source);
    command.position = position;
    command.integer = maxShots;
    relayToPassengers(command);
    AIUpdate::attackPositionCommand(position, maxShots, source);
}

void TransportAIUpdate::xfer(Xfer& xfer)
{
    xferVersionAndAIPart(xfer, CURRENT_VERSION, false);
}

// -------------------------------------------------------------------------------------------------

WanderAIUpdate::WanderAIUpdate(Thing* thing, const ModuleData* moduleData) : AIUpdate(thing, moduleData) {}

AIStateMachine* WanderAIUpdate::makeStateMachine()
{
    return new AIStateMachine(getObject(), "WanderAIUpdateMachine");
}

UpdateSleepTime WanderAIUpdate::update()
{
    if (isIdle()) {
        // Both draws use the shared logic random sequence, so their number and order must stay as
        // they are for a game to replay alike. From (100, 200), draws of 5 and 50 give a move to
        // (105, 250).
        const int32_t dx = getLogicRandomInt(MIN_STEP, MAX_STEP, __FILE__, __LINE__);
        const int32_t dy = getLogicRandomInt(MIN_STEP, MAX_STEP, __FILE__, __LINE__);
        const Coord3D& here = *getObject()->getPosition();
        commandMoveToPosition({here.x + static_cast<float>(dx), here.y + static_cast<float>(dy), here.z}, CMD_FROM_AI);
    }
    (void)AIUpdate::update();
    // The base update's sleep time is dropped on purpose: sleeping would delay the idle test that
    // starts the next step.
    return UPDATE_SLEEP_NONE;
}

void WanderAIUpdate::xfer(Xfer& xfer)
{
    xferVersionAndAIPart(xfer, CURRENT_VERSION, false);
}
