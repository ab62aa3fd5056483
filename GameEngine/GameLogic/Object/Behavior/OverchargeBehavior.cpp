/*
 * Switches a power plant's overcharge on and off and charges its health for it. enable is the
 * single switch: it moves the rods, sets the active flag, takes or gives back the energy bonus and
 * sets the wake frame. While active, update drains health each frame and calls enable(false) once
 * health falls under the limit. The bonus goes through the PlayerContribution base, which calls
 * back into contribute, so capture, disabling, deletion and loading share one record of who holds
 * it.
 */
#include "GameEngine/GameLogic/Object/Behavior/OverchargeBehavior.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/Settings/Xfer.h"

namespace {

// Logic frames to the second: the drain's fixed divisor.
constexpr float OVERCHARGE_FRAMES_PER_SECOND = 30.0f;

} // namespace

void OverchargeBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"HealthPercentToDrainPerSecond", &INI::parsePercentToReal, nullptr,
         MODULE_DATA_OFFSET(OverchargeBehaviorModuleData, healthPercentToDrainPerSecond)},
        {"NotAllowedWhenHealthBelowPercent", &INI::parsePercentToReal, nullptr,
         MODULE_DATA_OFFSET(OverchargeBehaviorModuleData, notAllowedWhenHealthBelowPercent)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// A new plant starts inactive, so it sleeps until enable wakes it.
OverchargeBehavior::OverchargeBehavior(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    setWakeFrame(getObject(), UPDATE_SLEEP_FOREVER);
}

// Called with adding true to give the bonus and false to withdraw it; the calls must balance or
// the player's energy drifts.
void OverchargeBehavior::contribute(Player& player, bool adding)
{
    adjustEnergyBonus(getObject(), player, adding);
}

void OverchargeBehavior::extendRods(bool extend)
{
    if (Object* object = getObject())
        for (BehaviorModule* module : object->getModules())
            if (PowerPlantUpdateInterface* plant = module->getPowerPlantUpdate())
                plant->extendRods(extend);
}

// Asking for the current state returns early, so a repeated call can't take the bonus twice.
void OverchargeBehavior::enable(bool on)
{
    if (on == m_active)
        return;
    Object* object = getObject();
    extendRods(on);
    m_active = on;
    if (on) {
        Player* player = object != nullptr ? object->getControllingPlayer() : nullptr;
        // A disabled plant records no holder but marks the contribution suspended, so the player
        // gains nothing yet.
        if (player != nullptr && object->isDisabled())
            setContributionRecord(nullptr, true); // the return to work gives it
        else
            holdContribution(player);
        setWakeFrame(object, UPDATE_SLEEP_NONE);
    } else {
        releaseContribution();
        setWakeFrame(object, UPDATE_SLEEP_FOREVER);
    }
}

UpdateSleepTime OverchargeBehavior::update()
{
    Object* object = getObject();
    if (!m_active || object == nullptr)
        return UPDATE_SLEEP_NONE;
    BodyModuleInterface* body = object->getBodyModule();
    if (body == nullptr)
        return UPDATE_SLEEP_NONE;
    const Data& data = getData();
    DamageInfo damage;
    damage.in.sourceID = object->getID();
    damage.in.damageType = DAMAGE_PENALTY;
    damage.in.deathType = DEATH_NORMAL;
    damage.in.damageFXType = DAMAGE_UNRESISTABLE;
    // The parsed percentage is a fraction: 1000 maximum health at 3% (0.03) a second gives 1000 *
    // 0.03 / 30 = 1 point a frame.
    damage.in.amount = body->getMaxHealth() * data.healthPercentToDrainPerSecond / OVERCHARGE_FRAMES_PER_SECOND;
    object->attemptDamage(damage);

    // The comparison is strict: with a limit of 50% and 1000 maximum health, the plant keeps
    // running at exactly 500.
    if (data.notAllowedWhenHealthBelowPercent * body->getMaxHealth() > body->getHealth()) {
        enable(false);
        const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
        if (TheLogicToClient != nullptr && local != nullptr && object->getControllingPlayer() == local) {
            TheLogicToClient->uiMessage(AsciiString("GUI:OverchargeExhausted"));
            TheLogicToClient->radarAddEvent(EXHAUSTED_RADAR_EVENT, *object->getPosition(), EXHAUSTED_RADAR_SECONDS);
        }
    }
    return UPDATE_SLEEP_NONE;
}

void OverchargeBehavior::onDelete()
{
    releaseContribution();
    m_active = false;
}

void OverchargeBehavior::onCapture(Player* oldOwner, Player* newOwner)
{
    (void)oldOwner;
    // A plant that holds nothing has no bonus to move, so the capture changes no one's energy.
    if (isContributionHeld())
        holdContribution(newOwner); // suspended while disabled: the return to work gives it
}

void OverchargeBehavior::onDisabledEdge(bool becomingDisabled)
{
    followDisabledEdge(getObject(), becomingDisabled);
}

void OverchargeBehavior::xfer(Xfer& xfer)
{
    const XferVersion version = xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferBool(m_active);
    // False tells the contribution code that this older block carries no record to read.
    xferContribution(xfer, version >= 2);
}

void OverchargeBehavior::loadPostProcess()
{
    UpdateModule::loadPostProcess();
    finishContributionLoad(getObject(), m_active, true);
    // The record already names the holder, so contribute is called directly to restore just the
    // energy.
    if (Player* holder = getContributionHolder())
        contribute(*holder, true);
}
