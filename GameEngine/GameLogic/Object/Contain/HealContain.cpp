/*
 * Heals passengers by a share on each update and lets them out through the container's exit
 * interface once their time is up. The clock is the frame at which the passenger was contained,
 * kept on the passenger itself, so this class saves no state of its own.
 */
#include "GameEngine/GameLogic/Object/Contain/HealContain.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/Xfer.h"

void HealContainModuleData::buildFieldParse(FieldParseChain& chain)
{
    OpenContainModuleData::buildFieldParse(chain);
    using D = HealContainModuleData;
    static const FieldParse table[] = {
        {"TimeForFullHeal", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, framesForFullHeal)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

HealContain::HealContain(Thing* thing, const ModuleData* moduleData) : OpenContain(thing, moduleData) {}

bool HealContain::healPassenger(Object& passenger)
{
    const BodyModuleInterface* body = passenger.getBodyModule();
    if (body == nullptr)
        return false;
    const uint32_t fullHeal = getData().framesForFullHeal;
    const uint32_t now = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
    // With 100 frames and 200 maximum health a passenger gains 2 per update; after 100 frames
    // inside it gets the full 200, so rounding in the shares cannot leave it short.
    const bool done = now - passenger.getContainedByFrame() >= fullHeal;
    // No time for a full heal heals at once rather than dividing by it.
    const float maxHealth = body->getMaxHealth();
    passenger.attemptHealing(done ? maxHealth : maxHealth / static_cast<float>(fullHeal), getObject());
    return done;
}

UpdateSleepTime HealContain::update()
{
    const UpdateSleepTime sleep = OpenContain::update();
    // Walks a copy, because an exit can take the passenger out of m_contained during the loop.
    const std::list<Object*> passengers = m_contained;
    for (Object* passenger : passengers) {
        if (!healPassenger(*passenger))
            continue;
        ExitInterface* exit = getContainExitInterface();
        const int32_t door = exit->reserveExitDoor(passenger->getTemplate(), passenger);
        // Without a free door the passenger stays inside; healPassenger reports it done again next
        // update, so the exit is retried.
        if (door != ExitInterface::DOOR_NONE_AVAILABLE)
            exit->exitObjectThroughDoor(passenger, door);
    }
    return sleep;
}

void HealContain::xfer(Xfer& xfer)
{
    xferVersionAndBase<OpenContain>(this, xfer);
}
