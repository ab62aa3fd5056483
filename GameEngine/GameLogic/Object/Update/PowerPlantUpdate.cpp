/*
 * Drives the rods from a single timed wake: extendRods sets the first condition and schedules the
 * wake, and update, run when it comes, swaps the conditions and goes back to sleep. m_extended
 * turns true at the request, not at the end of the wait, so areRodsExtended already answers true
 * while the rods are still moving.
 */
#include "GameEngine/GameLogic/Object/Update/PowerPlantUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/Settings/Xfer.h"

namespace {

const int POWER_PLANT_UPGRADING = ModelConditionFlags::bitOf("POWER_PLANT_UPGRADING");
const int POWER_PLANT_UPGRADED = ModelConditionFlags::bitOf("POWER_PLANT_UPGRADED");

} // namespace

void PowerPlantUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"RodsExtendTime", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(PowerPlantUpdateModuleData, rodsExtendTime)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

PowerPlantUpdate::PowerPlantUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    setWakeFrame(getObject(), UPDATE_SLEEP_FOREVER);
}

void PowerPlantUpdate::extendRods(bool extend)
{
    Object* object = getObject();
    if (!extend) {
        // Both bits go at once because the call may come before or after the swap in update.
        ModelConditionFlags both;
        both.set(POWER_PLANT_UPGRADING);
        both.set(POWER_PLANT_UPGRADED);
        object->clearModelConditionFlags(both);
        m_extended = false;
        setWakeFrame(object, UPDATE_SLEEP_FOREVER);
        return;
    }
    // Without this return a repeated call would set the upgrading condition on a finished plant
    // and start the wait again.
    if (m_extended)
        return;
    object->setModelConditionState(POWER_PLANT_UPGRADING);
    m_extended = true;
    setWakeFrame(object, static_cast<UpdateSleepTime>(getData().rodsExtendTime));
}

UpdateSleepTime PowerPlantUpdate::update()
{
    getObject()->clearAndSetModelConditionState(POWER_PLANT_UPGRADING, POWER_PLANT_UPGRADED);
    m_extended = true;
    return UPDATE_SLEEP_FOREVER;
}

void PowerPlantUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferBool(m_extended);
}
