/*
 * Ties a supply truck's unit AI to its supply state machine and keeps the cargo count, preferred
 * dock and flags in a carrier part. Each update steps the supply machine before the AI and sleeps
 * for the shorter of the two times. Player orders leave marks for later: a dock order sets the
 * preferred dock, and an idle order holds the truck. Changes to the cargo are passed on to the
 * client's drawable. The preferred dock is saved by id and checked once loading is over.
 */
#include "GameEngine/GameLogic/Object/Update/SupplyTruckAIUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameLogic/AI/AIStateMachine.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/SupplyTruckAIStates.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/ResourceGatheringManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>

namespace SupplyTruckModule {

bool hasModuleNamed(const Object& object, const char* name)
{
    return TheNameKeyGenerator != nullptr &&
           object.findModuleByNameKey(TheNameKeyGenerator->nameToKey(name)) != nullptr;
}

} // namespace SupplyTruckModule

// Busy and regrouping do not count as a run, and a null machine reads as not being on one.
bool isSupplyMachineOnRun(const SupplyTruckStateMachine* machine)
{
    const StateID state = machine != nullptr ? machine->getCurrentStateID() : INVALID_STATE_ID;
    return state == SUPPLY_TRUCK_WANTS_TO_PICK_UP_OR_DELIVER_BOXES || state == SUPPLY_TRUCK_DOCKING;
}

void SupplyTruckAIUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    AIUpdateModuleData::buildFieldParse(chain);
    addSupplyCarrierFields<SupplyTruckAIUpdateModuleData>(chain);
}

// -------------------------------------------------------------------------------------------------
// The carrier's supply part

void SupplyCarrier::notifyDrawable(const Settings& settings) const
{
    if (TheLogicToClient != nullptr)
        TheLogicToClient->drawableNotifySupplyLevel(m_owner.getDrawable(), m_boxes, settings.maxBoxes);
}

// A full carrier refuses the box and returns false. When the source has none left, the depleted
// voice plays unless the next warehouse is close by.
bool SupplyCarrier::gainOneBox(const Settings& settings, float radius, int32_t boxesLeft)
{
    if (m_boxes >= settings.maxBoxes)
        return false;
    ++m_boxes;
    if (boxesLeft <= 0) {
        auto* player = gamePlayerOf(m_owner.getControllingPlayer());
        ResourceGatheringManager* docks = player != nullptr ? player->getResourceGatheringManager() : nullptr;
        const Object* other = docks != nullptr ? docks->chooseWarehouse(&m_owner) : nullptr;
        // Close by means a quarter of the search radius, compared squared: a radius of 200 gives
        // 50, so a squared distance up to 2500 silences the voice. Finding no other warehouse lets
        // it play.
        const float near = radius * 0.25f;
        const bool otherIsNear =
            other != nullptr && ThePartitionManager != nullptr &&
            ThePartitionManager->distanceBetweenObjects(m_owner, *other, FROM_CENTER_3D) <= near * near;
        if (!otherIsNear && !m_depletedVoice.getEventName().isEmpty() && TheLogicAudioQueue != nullptr) {
            m_depletedVoice.attachToObject(m_owner.getID());
            m_depletedVoice.setPlayingHandle(TheLogicAudioQueue->addAudioEvent(m_depletedVoice));
        }
    }
    notifyDrawable(settings);
    return true;
}

bool SupplyCarrier::loseOneBox(const Settings& settings)
{
    if (m_boxes <= 0)
        return false;
    --m_boxes;
    notifyDrawable(settings);
    return true;
}

void SupplyCarrier::dropAllBoxes(const Settings& settings)
{
    m_boxes = 0;
    notifyDrawable(settings);
}

uint32_t SupplyCarrier::actionDelayForDock(const Settings& settings, const Object* dock) const
{
    if (dock == nullptr)
        return 0;
    // The kind of dock is told by its modules. One with both would get the warehouse delay, which
    // is tested first; an object with neither gives 0.
    if (SupplyTruckModule::hasModuleNamed(*dock, "SupplyWarehouseDockUpdate"))
        return settings.warehouseActionDelay;
    if (SupplyTruckModule::hasModuleNamed(*dock, "SupplyCenterDockUpdate"))
        return settings.centerActionDelay;
    return 0;
}

float SupplyCarrier::searchRadius(const Settings& settings) const
{
    const Player* player = m_owner.getControllingPlayer();
    // Computer players search twice as far, 400 for a setting of 200, which also doubles the
    // closeness limit in gainOneBox. A carrier without a player uses the plain setting.
    const bool computer = player != nullptr && player->getPlayerType() == PLAYER_COMPUTER;
    return computer ? 2.0f * settings.warehouseScanDistance : settings.warehouseScanDistance;
}

void SupplyCarrier::xferFields(Xfer& xfer, const Settings& settings)
{
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    ObjectID dock = m_preferredDock;
    // A dock that no longer exists is written as INVALID_ID, because checkLoadedDock throws for
    // any other id it cannot find. m_preferredDock itself changes only on loading.
    if (!loading && (TheGameLogic == nullptr || TheGameLogic->findObjectByID(dock) == nullptr))
        dock = INVALID_ID;
    xfer.xferObjectID(dock);
    xfer.xferInt(m_boxes);
    if (loading && (m_boxes < 0 || m_boxes > settings.maxBoxes))
        throw XFER_STATUS_BAD_VALUE;
    xfer.xferBool(m_forcedWanting);
    if (loading)
        m_preferredDock = dock;
}

// Run after loading rather than in xferFields, so that the check does not depend on the dock being
// read in before this truck.
void SupplyCarrier::checkLoadedDock() const
{
    if (m_preferredDock != INVALID_ID &&
        (TheGameLogic == nullptr || TheGameLogic->findObjectByID(m_preferredDock) == nullptr))
        throw XFER_STATUS_BAD_VALUE;
}

// -------------------------------------------------------------------------------------------------
// The supply-truck interface of a carrier

uint32_t SupplyCarrierAI::getActionDelayForDock(const Object* dock) const
{
    return m_carrier.actionDelayForDock(carrierSettings(), dock);
}

bool SupplyCarrierAI::gainOneBox(int32_t boxesLeft)
{
    return m_carrier.gainOneBox(carrierSettings(), getWarehouseScanDistance(), boxesLeft);
}

bool SupplyCarrierAI::loseOneBox()
{
    return m_carrier.loseOneBox(carrierSettings());
}

bool SupplyCarrierAI::isOnSupplyRun() const
{
    return isSupplyMachineOnRun(carrierMachine());
}

float SupplyCarrierAI::getWarehouseScanDistance() const
{
    return m_carrier.searchRadius(carrierSettings());
}

// -------------------------------------------------------------------------------------------------
// The module

SupplyTruckAIUpdate::SupplyTruckAIUpdate(Thing* thing, const ModuleData* moduleData)
    : AIUpdate(thing, moduleData), SupplyCarrierAI(*getObject(), getData().supply.suppliesDepletedVoice)
{
    // This module owns the supply machine and deletes it in the destructor; the AI's own machine
    // from makeStateMachine is a separate one.
    m_supplyMachine = new SupplyTruckStateMachine(getObject());
    m_supplyMachine->initDefaultState();
}

SupplyTruckAIUpdate::~SupplyTruckAIUpdate()
{
    delete m_supplyMachine;
}

AIStateMachine* SupplyTruckAIUpdate::makeStateMachine()
{
    return new AIStateMachine(getObject(), "SupplyTruckAIUpdateMachine");
}

void SupplyTruckAIUpdate::dockCommand(Object* dock, CommandSourceType source)
{
    AIUpdate::dockCommand(dock, source);
    // The supply machine orders its docks with CMD_FROM_AI, so automatic runs do not replace the
    // player's choice.
    if (source == CMD_FROM_PLAYER && dock != nullptr)
        m_carrier.setPreferredDock(dock->getID());
}

void SupplyTruckAIUpdate::idleCommand(CommandSourceType source)
{
    // Without the hold, the idle AI would look like a finished dock to the docking state, which
    // would start another run. The busy state clears the flag on entry.
    if (source == CMD_FROM_PLAYER)
        m_carrier.setHeldBusy(true);
    AIUpdate::idleCommand(source);
}

UpdateSleepTime SupplyTruckAIUpdate::update()
{
    int32_t machine = static_cast<int32_t>(m_supplyMachine->update());
    // The result serves as a sleep time, so codes of 0 or below become 1 frame: with base 30 and
    // machine 0 the update sleeps for 1.
    if (machine <= 0)
        machine = 1;
    const int32_t base = static_cast<int32_t>(AIUpdate::update());
    return static_cast<UpdateSleepTime>(std::min(base, machine));
}

void SupplyTruckAIUpdate::crc(Xfer& xfer)
{
    xferBody(xfer, true);
}

void SupplyTruckAIUpdate::xfer(Xfer& xfer)
{
    xferBody(xfer, false);
}

void SupplyTruckAIUpdate::xferBody(Xfer& xfer, bool forChecksum)
{
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    if (forChecksum)
        AIUpdate::crc(xfer);
    else
        AIUpdate::xfer(xfer);
    xfer.xferSnapshot(m_supplyMachine);
    m_carrier.xferFields(xfer, carrierSettings());
    // The local starts from the current flag, so version 1 data, which has no such field, leaves
    // the flag unchanged.
    bool busy = m_carrier.heldBusy();
    if (version >= 2)
        xfer.xferBool(busy);
    m_carrier.setHeldBusy(busy);
}

void SupplyTruckAIUpdate::loadPostProcess()
{
    AIUpdate::loadPostProcess();
    m_carrier.checkLoadedDock();
}
