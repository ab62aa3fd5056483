/*
 * Ends an object after a random delay. Both constructors and both setLifetimeRange methods go
 * through armEnd, which draws the delay, records the end frame and schedules the wake-up. The
 * update methods compare no frames: being woken is itself the signal, so they end the object at
 * once and then sleep forever. The recorded end frame is kept for the getter and the save.
 */
#include "GameEngine/GameLogic/Object/Update/LifetimeUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>

// DeletionUpdateModuleData inherits this function and both fields, so the two modules read the
// same keys and share this table.
void LifetimeUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"MinLifetime", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(LifetimeUpdateModuleData, minFrames)},
        {"MaxLifetime", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(LifetimeUpdateModuleData, maxFrames)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

void TimedEndUpdate::armEnd(uint32_t minFrames, uint32_t maxFrames)
{
    const int lo = static_cast<int>(std::min(minFrames, maxFrames));
    const int hi = static_cast<int>(std::max(minFrames, maxFrames));
    // The draw covers both bounds, and a result of 0 becomes 1. For a range of 0 to 0 the object
    // therefore still lives until the next frame.
    const int frames = std::max(1, getLogicRandomInt(lo, hi, __FILE__, __LINE__));
    m_dieFrame = (TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0) + static_cast<uint32_t>(frames);
    setWakeFrame(getObject(), frames);
}

void TimedEndUpdate::xferTimedEnd(Xfer& xfer, XferVersion currentVersion)
{
    XferVersion version = currentVersion;
    xfer.xferVersion(version, currentVersion);
    if (version < 2) {
        XferVersion shared = 1;
        xfer.xferVersion(shared, 1);
    }
    UpdateModule::xfer(xfer);
    xfer.xferUnsignedInt(m_dieFrame);
}

LifetimeUpdate::LifetimeUpdate(Thing* thing, const ModuleData* moduleData) : TimedEndUpdate(thing, moduleData)
{
    uint32_t minFrames = getData().minFrames;
    uint32_t maxFrames = getData().maxFrames;
    static const KindOfType hulk = KindOfMaskType::bitOf("HULK");
    const Object* object = getObject();
    // An override of -1 means that none is set. Any other value fixes both bounds, so an override
    // of 90 gives exactly 90 frames, while 0 ends the hulk one frame later.
    if (TheGameLogic != nullptr && TheGameLogic->getHulkLifetimeOverride() != -1 && object != nullptr &&
        object->hasKindOf(hulk))
        minFrames = maxFrames = static_cast<uint32_t>(std::max(0, TheGameLogic->getHulkLifetimeOverride()));
    armEnd(minFrames, maxFrames);
}

UpdateSleepTime LifetimeUpdate::update()
{
    if (Object* object = getObject())
        object->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
    return UPDATE_SLEEP_FOREVER;
}

DeletionUpdate::DeletionUpdate(Thing* thing, const ModuleData* moduleData) : TimedEndUpdate(thing, moduleData)
{
    armEnd(getData().minFrames, getData().maxFrames);
}

UpdateSleepTime DeletionUpdate::update()
{
    if (TheGameLogic != nullptr)
        TheGameLogic->destroyObject(getObject());
    return UPDATE_SLEEP_FOREVER;
}
