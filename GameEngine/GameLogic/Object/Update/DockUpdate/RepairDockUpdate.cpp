/*
 * Heals a docked unit at a fixed rate that is worked out on its first action() call and kept,
 * together with its id, until it is at full health. Both values are saved, so a repair goes on at
 * the same rate after a load.
 */
#include "GameEngine/GameLogic/Object/Update/DockUpdate/RepairDockUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>

void RepairDockUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    DockUpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"TimeForFullHeal", &INI::parseMillisecondsToFramesReal, nullptr,
         MODULE_DATA_OFFSET(RepairDockUpdateModuleData, framesForFullHeal)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

RepairDockUpdate::RepairDockUpdate(Thing* thing, const ModuleData* moduleData) : DockUpdate(thing, moduleData) {}

bool RepairDockUpdate::action(Object& docker, Object* drone)
{
    const BodyModuleInterface* body = docker.getBodyModule();
    if (body == nullptr)
        return false;
    // The rate comes from the damage at the start: 300 missing health over 150 frames gives 2 per
    // frame. Damage taken during the repair does not raise it, so the repair then lasts longer.
    if (m_lastRepair == INVALID_ID) {
        m_lastRepair = docker.getID();
        // No time for a full repair repairs in one frame rather than dividing by it.
        const float frames = std::max(getData().framesForFullHeal, 1.0f);
        m_healthPerFrame = (body->getMaxHealth() - body->getHealth()) / frames;
    }
    // Full health ends the action; clearing the id makes the next docker get a rate of its own.
    if (body->getHealth() >= body->getMaxHealth()) {
        m_lastRepair = INVALID_ID;
        return false;
    }
    docker.attemptHealing(m_healthPerFrame, getObject());
    if (drone != nullptr)
        if (const BodyModuleInterface* droneBody = drone->getBodyModule())
            drone->attemptHealing(droneBody->getMaxHealth(), getObject());
    return true;
}

void RepairDockUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<DockUpdate>(this, xfer);
    xfer.xferObjectID(m_lastRepair);
    xfer.xferReal(m_healthPerFrame);
    // The negated test also refuses NaN.
    if (xfer.mode() == XFER_MODE_LOAD && !(m_healthPerFrame >= 0.0f && std::isfinite(m_healthPerFrame)))
        throw SAVE_CODE_INVALID_DATA;
}
