/*
 * Turns absolute wake frames into relative delays and hands them to the game logic, which
 * reschedules the module at the current frame plus the delay. Loading repairs the saved schedule
 * word so that the module can be filed again.
 */
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>

namespace {

using LogicHelpers::currentFrame;

} // namespace

void UpdateModule::setWakeFrame(Object* object, UpdateSleepTime delay)
{
    if (TheGameLogic != nullptr)
        TheGameLogic->rescheduleUpdateModule(object, this, currentFrame() + static_cast<uint32_t>(delay));
}

void UpdateModule::setWakeFrameAbsolute(uint32_t frame)
{
    Object* object = getObject();
    if (object != nullptr && object->testStatus(OBJECT_STATUS_DESTROYED))
        return;
    // The sentinel is tested before the subtraction: at frame 100 it would otherwise become the
    // finite delay 0x3FFFFF9B.
    if (frame == 0 || frame == static_cast<uint32_t>(UPDATE_SLEEP_FOREVER))
        setWakeFrame(object, UPDATE_SLEEP_FOREVER);
    else
        setWakeFrame(object, static_cast<UpdateSleepTime>(frame - currentFrame()));
}

UpdateSleepTime UpdateModule::getWakeFrameDelay() const
{
    const uint32_t now = currentFrame();
    const uint32_t wake = getWakeFrame();
    return wake > now ? static_cast<UpdateSleepTime>(wake - now) : UPDATE_SLEEP_NONE;
}

UpdateSleepTime UpdateModule::frameToSleepTime(uint32_t frame1, uint32_t frame2, uint32_t frame3, uint32_t frame4)
{
    const uint32_t now = currentFrame();
    const uint32_t nearest = std::min({frame1, frame2, frame3, frame4});
    // One past frame hides the later ones: at frame 100, frames 90 and 130 give 1, not 30.
    return nearest > now ? static_cast<UpdateSleepTime>(nearest - now) : UPDATE_SLEEP_NONE;
}

void UpdateModule::xfer(Xfer& xfer)
{
    xferVersionAndBase<BehaviorModule>(this, xfer);
    xfer.xferUnsignedInt(m_nextCallFrameAndPhase);
    if (xfer.mode() == XFER_MODE_LOAD) {
        // A saved word 401 (frame 100, phase 1) becomes 402 in a module of phase 2.
        m_nextCallFrameAndPhase = (m_nextCallFrameAndPhase & ~3u) | static_cast<uint32_t>(getUpdatePhase() & 3);
        m_indexInLogic = -1;
    }
}
