/*
 * Runs two reactions to damage that meet only in the warehouse's health. A hit moves the
 * suppression deadline and reschedules the update, which then heals in steps and sets its own next
 * wake-up. Body state changes separately switch the dock between crippled and usable. The wake
 * frame, not the stored healing frame, decides when a healing step runs.
 */
#include "GameEngine/GameLogic/Object/Behavior/SupplyWarehouseCripplingBehavior.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/Xfer.h"

namespace {

uint32_t cripplingNow()
{
    // Without a game logic the clock reads 0, so deadlines are then counted from frame 0.
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

} // namespace

void SupplyWarehouseCripplingBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"SelfHealSupression", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(SupplyWarehouseCripplingBehaviorModuleData, selfHealSupression)},
        {"SelfHealDelay", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(SupplyWarehouseCripplingBehaviorModuleData, selfHealDelay)},
        {"SelfHealAmount", &INI::parseReal, nullptr,
         MODULE_DATA_OFFSET(SupplyWarehouseCripplingBehaviorModuleData, selfHealAmount)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

SupplyWarehouseCripplingBehavior::SupplyWarehouseCripplingBehavior(Thing* thing, const ModuleData* moduleData)
    : UpdateModule(thing, moduleData)
{
    // Nothing needs healing yet; onDamage sets the first real wake-up.
    setWakeFrame(getObject(), UPDATE_SLEEP_FOREVER);
}

void SupplyWarehouseCripplingBehavior::onDamage(const DamageInfo* damage)
{
    (void)damage;
    // The deadline must be renewed first, because the sleep is computed from it. With a
    // suppression of 90, a hit on frame 100 gives 190 and a sleep of 90; another on frame 150
    // moves it to 240.
    resetSelfHealSuppression();
    setWakeFrame(getObject(), static_cast<UpdateSleepTime>(m_healingSuppressedUntil - cripplingNow()));
}

void SupplyWarehouseCripplingBehavior::onBodyDamageStateChange(const DamageInfo* damage, BodyDamageType oldState,
                                                               BodyDamageType newState)
{
    (void)damage;
    // Entering the state is tested first, and leaving it in either direction reopens the dock.
    // Changes between two other states don't touch it.
    if (newState == BODY_REALLYDAMAGED)
        crippleDock();
    else if (oldState == BODY_REALLYDAMAGED)
        uncrippleDock();
}

void SupplyWarehouseCripplingBehavior::resetSelfHealSuppression()
{
    m_healingSuppressedUntil = cripplingNow() + getData().selfHealSupression;
    m_nextHealingFrame = m_healingSuppressedUntil;
}

void SupplyWarehouseCripplingBehavior::setDockCrippled(bool crippled)
{
    // A warehouse without a dock update is left alone.
    if (DockUpdateInterface* dock = getObject()->findDockUpdate())
        dock->setDockCrippled(crippled);
}

void SupplyWarehouseCripplingBehavior::crippleDock()
{
    setDockCrippled(true);
}

void SupplyWarehouseCripplingBehavior::uncrippleDock()
{
    setDockCrippled(false);
}

UpdateSleepTime SupplyWarehouseCripplingBehavior::update()
{
    const Data& data = getData();
    m_nextHealingFrame = cripplingNow() + data.selfHealDelay;
    Object* warehouse = getObject();
    warehouse->attemptHealing(data.selfHealAmount, warehouse);
    const BodyModuleInterface* body = warehouse->getBodyModule();
    // Health is compared after the healing step, so the step that fills it also ends the cycle
    // until the next hit.
    if (body != nullptr && body->getHealth() != body->getMaxHealth())
        return static_cast<UpdateSleepTime>(data.selfHealDelay);
    return UPDATE_SLEEP_FOREVER;
}

void SupplyWarehouseCripplingBehavior::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    // Both values are absolute frame numbers, not remaining times, and their order is part of the
    // save layout.
    xfer.xferUnsignedInt(m_healingSuppressedUntil);
    xfer.xferUnsignedInt(m_nextHealingFrame);
}
