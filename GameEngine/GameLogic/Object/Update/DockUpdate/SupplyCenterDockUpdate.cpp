/*
 * Empties a docked supply truck in a single action() call and pays the owner of the centre. The
 * boxes and the truck's upgrade boost are added up first; a sum of nothing ends the call before
 * money, stealth or floating text are touched. action() answers false on each path, so it never
 * asks for another round.
 */
#include "GameEngine/GameLogic/Object/Update/DockUpdate/SupplyCenterDockUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/StealthUpdate.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/Settings/Xfer.h"

void SupplyCenterDockUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    DockUpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"GrantTemporaryStealth", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(SupplyCenterDockUpdateModuleData, grantTemporaryStealthFrames)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

SupplyCenterDockUpdate::SupplyCenterDockUpdate(Thing* thing, const ModuleData* moduleData)
    : DockUpdate(thing, moduleData)
{}

bool SupplyCenterDockUpdate::action(Object& docker, Object* drone)
{
    (void)drone;
    AIUpdateInterface* ai = docker.getAI();
    SupplyTruckAIInterface* truck = ai != nullptr ? ai->getSupplyTruckInterface() : nullptr;
    if (truck == nullptr)
        return false;
    const int32_t perBox = TheWritableGlobalData != nullptr ? TheWritableGlobalData->valuePerSupplyBox : 100;
    int32_t sum = 0;
    // loseOneBox() answers false once no box is left, which ends the loop. Three boxes at 100 each
    // with a boost of 30 make a sum of 330.
    while (truck->loseOneBox())
        sum += perBox;
    sum += truck->getUpgradedSupplyBoost();
    if (sum <= 0)
        return false;

    Object* centre = getObject();
    Player* player = centre->getControllingPlayer();
    if (player != nullptr) {
        player->depositMoney(static_cast<uint32_t>(sum), true);
        player->addMoneyEarned(static_cast<uint32_t>(sum));
    }
    // The state is read before the stealth call below, so the text decision rests on how the
    // centre stood when the truck delivered.
    const bool stealthed = centre->testStatus(OBJECT_STATUS_STEALTHED);
    grantSupplyCenterStealth(*centre, docker, getData().grantTemporaryStealthFrames);

    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    // The amount would give a hidden centre away, so it is shown for an unstealthed centre, to the
    // centre's own player, or once the centre has been detected.
    if (player != nullptr && TheLogicToClient != nullptr &&
        (!stealthed || player == local || centre->testStatus(OBJECT_STATUS_DETECTED))) {
        Coord3D position = *docker.getPosition();
        // The text starts at ground height beneath the docker, whatever the docker's own height.
        position.z = TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(position.x, position.y) : 0.0f;
        TheLogicToClient->uiCashText(sum, position, player->getPlayerColor());
    }
    return false;
}

void SupplyCenterDockUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<DockUpdate>(this, xfer);
}
