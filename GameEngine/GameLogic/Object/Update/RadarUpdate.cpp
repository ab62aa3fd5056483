/*
 * Times the dish's extension: extendRadar stores an end frame and shows the extending state, and
 * update compares that frame with the logic clock and swaps the model condition once it has
 * passed.
 */
#include "GameEngine/GameLogic/Object/Update/RadarUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/Xfer.h"

namespace {

uint32_t radarUpdateNow()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

} // namespace

void RadarUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"RadarExtendTime", &INI::parseMillisecondsToFramesReal, nullptr,
         MODULE_DATA_OFFSET(RadarUpdateModuleData, radarExtendTime)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

void RadarUpdate::extendRadar()
{
    if (Object* object = getObject())
        object->setModelConditionState(MODELCONDITION_RADAR_EXTENDING);
    // The float duration is cut to whole frames. With 30.0 at frame 100, the stored end is 130.
    m_extendCompleteFrame = radarUpdateNow() + static_cast<uint32_t>(getData().radarExtendTime);
    m_extending = true;
}

UpdateSleepTime RadarUpdate::update()
{
    // The comparison is strict, so an end of 130 completes at frame 131. Zero means nothing is
    // pending, and the extended flag keeps the swap from happening twice.
    if (m_extendCompleteFrame != 0 && !m_radarExtended && radarUpdateNow() > m_extendCompleteFrame) {
        m_radarExtended = true;
        m_extendCompleteFrame = 0;
        if (Object* object = getObject())
            object->clearAndSetModelConditionState(MODELCONDITION_RADAR_EXTENDING, MODELCONDITION_RADAR_UPGRADED);
    }
    return UPDATE_SLEEP_NONE;
}

void RadarUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferUnsignedInt(m_extendCompleteFrame);
    xfer.xferBool(m_radarExtended);
    xfer.xferBool(m_extending);
}
