/*
 * Keeps a stock of boxes and passes them to docked supply trucks, one for each successful action()
 * call. The stock starts from the definition, can be replaced through setCashValue(), and is
 * reported to the drawable through notifySupplyLevel() after changes that leave the warehouse
 * standing. Crippling the dock also deals with the docker being served at that moment.
 */
#include "GameEngine/GameLogic/Object/Update/DockUpdate/SupplyWarehouseDockUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

void SupplyWarehouseDockUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    DockUpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"StartingBoxes", &INI::parseInt, nullptr,
         MODULE_DATA_OFFSET(SupplyWarehouseDockUpdateModuleData, startingBoxes)},
        {"DeleteWhenEmpty", &INI::parseBool, nullptr,
         MODULE_DATA_OFFSET(SupplyWarehouseDockUpdateModuleData, deleteWhenEmpty)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// getData() can be used here because the base class, which takes the module data, is built first.
SupplyWarehouseDockUpdate::SupplyWarehouseDockUpdate(Thing* thing, const ModuleData* moduleData)
    : DockUpdate(thing, moduleData), m_boxesStored(getData().startingBoxes)
{}

void SupplyWarehouseDockUpdate::notifySupplyLevel() const
{
    if (TheLogicToClient == nullptr)
        return;
    const int32_t boxes = m_boxesStored;
    const int32_t full = getData().startingBoxes;
    TheLogicToClient->drawableNotifySupplyLevel(getObject()->getDrawable(), boxes, full);
}

void SupplyWarehouseDockUpdate::onObjectCreated()
{
    notifySupplyLevel();
}

void SupplyWarehouseDockUpdate::setCashValue(int32_t amount)
{
    const int32_t perBox = TheWritableGlobalData != nullptr ? TheWritableGlobalData->valuePerSupplyBox : 100;
    // Rounds up: an amount of 250 at 100 per box gives (250 + 99) / 100 = 3 boxes, and 300 gives 3
    // as well. A box value of 0 or less gives an empty stock instead of a division by zero.
    m_boxesStored = perBox > 0 ? (amount + perBox - 1) / perBox : 0;
    notifySupplyLevel();
}

bool SupplyWarehouseDockUpdate::action(Object& docker, Object* drone)
{
    (void)drone;
    if (m_boxesStored <= 0)
        return false;
    Object* warehouse = getObject();
    const float reach = 2.0f * docker.getGeometryInfo().getBoundingCircleRadius();
    const float distance = ThePartitionManager != nullptr
                               ? ThePartitionManager->distanceBetweenObjects(*warehouse, docker, FROM_BOUNDINGSPHERE_2D)
                               : 0.0f;
    // The partition answers squared distances, so the reach is squared too: a radius of 10 gives a
    // reach of 20 and a limit of 400.
    if (distance > reach * reach) {
        Coord3D nudged = *docker.getPosition();
        nudged.x += static_cast<float>(getLogicRandomInt(-4, 4));
        nudged.y += static_cast<float>(getLogicRandomInt(-4, 4));
        docker.setPosition(nudged);
        return false;
    }
    AIUpdateInterface* ai = docker.getAI();
    SupplyTruckAIInterface* truck = ai != nullptr ? ai->getSupplyTruckInterface() : nullptr;
    // The box is taken off first because gainOneBox() is told how many remain. If the docker is no
    // supply truck or the truck refuses the box, it goes back into the stock.
    --m_boxesStored;
    if (truck == nullptr || !truck->gainOneBox(m_boxesStored)) {
        ++m_boxesStored;
        return false;
    }
    if (m_boxesStored > 0 || !getData().deleteWhenEmpty) {
        notifySupplyLevel();
        return true;
    }
    // The truck keeps the last box; false ends the action, as there is nothing left to serve.
    if (TheGameLogic != nullptr)
        TheGameLogic->destroyObject(warehouse);
    return false;
}

void SupplyWarehouseDockUpdate::setDockCrippled(bool crippled)
{
    // Restoring the dock leaves this null, so that just the flag changes.
    Object* docker = crippled && TheGameLogic != nullptr ? TheGameLogic->findObjectByID(getActiveDocker()) : nullptr;
    if (docker != nullptr) {
        AIUpdateInterface* ai = docker->getAI();
        SupplyTruckAIInterface* truck = ai != nullptr ? ai->getSupplyTruckInterface() : nullptr;
        if (!isDockerInside()) {
            if (truck != nullptr) {
                // The truck is still outside: it drops its present orders but keeps wanting a
                // supply run, so it can look for supplies again.
                ai->aiIdle(CMD_FROM_AI);
                truck->setWantsSupplyRun(true);
            }
        } else if (!docker->isUsingAirLocomotor()) {
            // A docker inside is killed whether or not it is a supply truck; one that moves by air
            // is spared.
            docker->kill(DAMAGE_UNRESISTABLE, DEATH_NORMAL);
        }
    }
    DockUpdate::setDockCrippled(crippled);
}

void SupplyWarehouseDockUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<DockUpdate>(this, xfer);
    xfer.xferInt(m_boxesStored);
    if (xfer.mode() == XFER_MODE_LOAD && m_boxesStored < 0)
        throw SAVE_CODE_INVALID_DATA;
}

void SupplyWarehouseDockUpdate::loadPostProcess()
{
    DockUpdate::loadPostProcess();
    notifySupplyLevel();
}
