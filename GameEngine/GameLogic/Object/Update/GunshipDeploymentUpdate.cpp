/*
 * Answers a fired power by putting a new gunship on the map and handing it the job.
 * initiateIntentToDoSpecialPower checks the request and calls sendGunship, which takes its edge
 * point from startPoint, creates and places the gunship, fires the gunship's own power module and
 * selects it for the player. m_gunshipID is the state kept between calls and the one field of its
 * own that xfer saves. No step waits for a later frame, so the whole launch is finished when the
 * call returns.
 */
#include "GameEngine/GameLogic/Object/Update/GunshipDeploymentUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/CommandButton.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Object/Update/GunshipUpdate.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/Xfer.h"

namespace {

using LogicHelpers::currentFrame;
using LogicHelpers::findObject;
using LogicHelpers::isLocalPlayer;

// The position of a name in this list is the number stored in createLocation, so the order has to
// match GunshipCreateLocation: CREATE_AT_EDGE_NEAR_TARGET is third and gives 2.
const char* const gunshipCreateLocationNames[] = {"CREATE_AT_EDGE_NEAR_SOURCE", "CREATE_AT_EDGE_FARTHEST_FROM_SOURCE",
                                                  "CREATE_AT_EDGE_NEAR_TARGET", "CREATE_AT_EDGE_FARTHEST_FROM_TARGET",
                                                  nullptr};

} // namespace

void SpectreGunshipDeploymentUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = SpectreGunshipDeploymentUpdateModuleData;
    static const FieldParse table[] = {
        {"GunshipTemplateName", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, gunshipTemplateName)},
        {"RequiredScience", &INI::parseScience, nullptr, MODULE_DATA_OFFSET(D, requiredScience)},
        {"SpecialPowerTemplate", &INI::parseSpecialPowerTemplate, nullptr, MODULE_DATA_OFFSET(D, specialPower)},
        {"AttackAreaRadius", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, attackAreaRadius)},
        {"CreateLocation", &INI::parseNameIndex, gunshipCreateLocationNames, MODULE_DATA_OFFSET(D, createLocation)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

SpectreGunshipDeploymentUpdate::SpectreGunshipDeploymentUpdate(Thing* thing, const ModuleData* moduleData)
    : SpecialPowerUpdateModule(thing, moduleData)
{
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

DisabledMaskType SpectreGunshipDeploymentUpdate::getDisabledTypesToProcess() const
{
    return GUNSHIP_DISABLED_TYPES_TO_RUN_UNDER;
}

// Finds the building's module for the configured power, not the gunship's. The result is null when
// no power is configured or the building has no module for it, so callers test it before use.
SpecialPowerModuleInterface* SpectreGunshipDeploymentUpdate::powerModule() const
{
    return getData().specialPower != nullptr ? getObject()->findSpecialPowerModule(getData().specialPower) : nullptr;
}

// NEAR and FARTHEST are measured from the building for the SOURCE values and from the fired
// location for the TARGET values. Without terrain logic the location itself comes back, and the
// gunship then starts right over its target.
Coord3D SpectreGunshipDeploymentUpdate::startPoint(const Coord3D& location) const
{
    Coord3D edge = location;
    if (TheTerrainLogic == nullptr)
        return edge;
    const Coord3D& building = *getObject()->getPosition();
    switch (getData().createLocation) {
    case GUNSHIP_CREATE_AT_EDGE_NEAR_SOURCE: TheTerrainLogic->findClosestEdgePoint(&edge, building); break;
    case GUNSHIP_CREATE_AT_EDGE_FARTHEST_FROM_SOURCE: TheTerrainLogic->findFarthestEdgePoint(&edge, building); break;
    case GUNSHIP_CREATE_AT_EDGE_NEAR_TARGET: TheTerrainLogic->findClosestEdgePoint(&edge, location); break;
    // Takes GUNSHIP_CREATE_AT_EDGE_FARTHEST_FROM_TARGET, the default of the module data, and also
    // a number outside the enum.
    default: TheTerrainLogic->findFarthestEdgePoint(&edge, location); break;
    }
    return edge;
}

// Works in a fixed order: create, place, turn, remember the id, fire the power, select. The
// gunship has to stand at its start point before its power fires, because SpectreGunshipUpdate
// creates its decals at the gunship's position and steers from there.
void SpectreGunshipDeploymentUpdate::sendGunship(const Coord3D& location, uint32_t commandOptions)
{
    Object& building = *getObject();
    const ThingTemplate* gunshipType = TheThingFactory != nullptr && !getData().gunshipTemplateName.isEmpty()
                                           ? TheThingFactory->findTemplateByName(getData().gunshipTemplateName)
                                           : nullptr;
    Object* gunship = gunshipType != nullptr ? TheThingFactory->createObject(gunshipType, building.getTeam()) : nullptr;
    if (gunship == nullptr)
        return;
    gunship->setProducer(&building);
    Coord3D start = startPoint(location);
    // The locomotor's preferred height is absolute, not above the ground; without one the gunship
    // starts on the ground at the edge.
    const AIUpdate* ai = aiUpdateOf(gunship);
    const Locomotor* locomotor = ai != nullptr ? ai->getCurLocomotor() : nullptr;
    if (locomotor != nullptr)
        start.z = locomotor->getPreferredHeight();
    else if (TheTerrainLogic != nullptr)
        start.z = TheTerrainLogic->getGroundHeight(start.x, start.y);
    gunship->setPosition(start);
    // The angle runs from the start point to the target in the ground plane: a start at (0, 0) and
    // a target at (100, 100) give a quarter of pi.
    gunship->setFacingAngle(GameMath::atan2(location.y - start.y, location.x - start.x));
    m_gunshipID = gunship->getID();

    // A gunship without a module for this power is still placed and selected, but gets no target
    // from here. The command options are passed on, so COMMAND_OPTION_DO_NOT_USE also reaches the
    // gunship's own update.
    if (SpecialPowerModuleInterface* power = gunship->findSpecialPowerModule(getData().specialPower)) {
        power->markSpecialPowerTriggered(&location);
        power->doSpecialPowerAtLocation(&location, NO_FACING, commandOptions);
    }

    // The gunship alone becomes the player's selection; the local player's client follows.
    Player* player = building.getControllingPlayer();
    // The selection mask has 16 bits, one per player index: index 3 gives 8. An index outside 0 to
    // 15 has no bit, so the selection is skipped while the gunship flies on.
    if (player == nullptr || TheGameLogic == nullptr || player->getPlayerIndex() < 0 || player->getPlayerIndex() >= 16)
        return;
    TheGameLogic->selectObject(gunship, true, static_cast<uint16_t>(1u << player->getPlayerIndex()), false);
    if (isLocalPlayer(player) && TheLogicToClient != nullptr) {
        // Deselecting has to come first, or it would drop the gunship again.
        TheLogicToClient->uiDeselectAllDrawables();
        TheLogicToClient->uiSelectDrawableOf(gunship->getID());
    }
}

// Refuses a call without a location or for another power. The null test on power comes first so
// that a module with no configured power does not match a null request.
bool SpectreGunshipDeploymentUpdate::initiateIntentToDoSpecialPower(const SpecialPowerTemplate* power, const Object*,
                                                                    const Coord3D* location, const Waypoint*,
                                                                    uint32_t commandOptions)
{
    if (power == nullptr || power != getData().specialPower || location == nullptr)
        return false;
    SpecialPowerModuleInterface* buildingPower = powerModule();
    // With this option the building's power is made ready at the current frame before it is marked
    // triggered below.
    if ((commandOptions & COMMAND_OPTION_DO_NOT_USE) != 0 && buildingPower != nullptr)
        buildingPower->setReadyFrame(currentFrame());
    const Coord3D target = *location;
    // An earlier gunship carries on by itself.
    if (findObject(m_gunshipID) != nullptr)
        m_gunshipID = INVALID_ID;
    sendGunship(target, commandOptions);
    if (buildingPower != nullptr)
        buildingPower->markSpecialPowerTriggered(&target);
    return true;
}

// The launch runs from initiateIntentToDoSpecialPower, so there is no timer or state to advance
// here; the method just picks the sleep time.
UpdateSleepTime SpectreGunshipDeploymentUpdate::update()
{
    const Object& building = *getObject();
    if (building.testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION) || building.testStatus(OBJECT_STATUS_SOLD) ||
        building.isEffectivelyDead())
        return UPDATE_SLEEP_FOREVER;
    return UPDATE_SLEEP_NONE;
}

// The id follows the version and UpdateModule's part. Saving and loading share these calls, so
// their order is the save format.
void SpectreGunshipDeploymentUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferObjectID(m_gunshipID);
}
