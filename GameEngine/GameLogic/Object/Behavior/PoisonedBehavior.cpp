/*
 * Poison damage turns into repeated damage ticks on the owner until a deadline passes or healing
 * ends it. The module sleeps while unpoisoned; startPoisonedEffects records the tick amount and
 * the absolute frames of the next tick and the end, then wakes it. From there update deals the
 * ticks, and sleepTime derives each wake-up from those two frames, where 0 means none is set.
 */
#include "GameEngine/GameLogic/Object/Behavior/PoisonedBehavior.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

namespace {

using LogicHelpers::currentFrame;
using LogicHelpers::framesAfter;

} // namespace

void PoisonedBehaviorModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"PoisonDamageInterval", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(PoisonedBehaviorModuleData, poisonDamageInterval)},
        {"PoisonDuration", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(PoisonedBehaviorModuleData, poisonDuration)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

PoisonedBehavior::PoisonedBehavior(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    setWakeFrame(getObject(), UPDATE_SLEEP_FOREVER);
}

UpdateSleepTime PoisonedBehavior::sleepTime() const
{
    // The second case covers an owner that died by its end frame: update leaves its poison state
    // set, and this lets the module sleep anyway.
    if (m_poisonEndFrame == 0 || m_poisonEndFrame == currentFrame())
        return UPDATE_SLEEP_FOREVER;
    return frameToSleepTime(m_nextTickFrame != 0 ? m_nextTickFrame : m_poisonEndFrame, m_poisonEndFrame);
}

void PoisonedBehavior::startPoisonedEffects(const DamageInfo& damage)
{
    if (damage.in.damageType != DAMAGE_POISON)
        return;
    const Data& data = getData();
    const uint32_t now = currentFrame();
    m_tickAmount = damage.out.actualDamageDealt;
    m_deathType = damage.in.deathType;
    m_poisonEndFrame = framesAfter(now, data.poisonDuration);
    const uint32_t nextTick = framesAfter(now, data.poisonDamageInterval);
    // A new dose moves the end but never delays a pending tick. With an interval of 10, poison at
    // frame 100 ticks at 110; a second dose at 105 would give 115, so 110 stays.
    if (m_nextTickFrame == 0 || m_nextTickFrame > nextTick)
        m_nextTickFrame = nextTick;
    getObject()->tellDrawable(DrawableRequest::SET_POISONED_TINT, true);
    setWakeFrame(getObject(), sleepTime());
}

// Leaves the wake frame alone: onHealing sets it itself, and update returns sleepTime, which is
// forever once the end frame is 0.
void PoisonedBehavior::stopPoisonedEffects()
{
    m_nextTickFrame = 0;
    m_poisonEndFrame = 0;
    m_tickAmount = 0.0f;
    getObject()->tellDrawable(DrawableRequest::SET_POISONED_TINT, false);
}

void PoisonedBehavior::onHealing(const DamageInfo*)
{
    if (!isPoisoned())
        return;
    stopPoisonedEffects();
    setWakeFrame(getObject(), UPDATE_SLEEP_FOREVER);
}

UpdateSleepTime PoisonedBehavior::update()
{
    if (m_poisonEndFrame == 0)
        return UPDATE_SLEEP_FOREVER;
    Object* object = getObject();
    const uint32_t now = currentFrame();
    if (m_nextTickFrame != 0 && now >= m_nextTickFrame) {
        DamageInfo tick;
        // Not DAMAGE_POISON, which startPoisonedEffects would take as a new dose, so that each
        // tick would prolong the poison.
        tick.in.damageType = DAMAGE_UNRESISTABLE;
        tick.in.damageFXType = DAMAGE_POISON;
        tick.in.deathType = m_deathType;
        tick.in.amount = m_tickAmount;
        m_nextTickFrame = framesAfter(now, getData().poisonDamageInterval);
        object->attemptDamage(tick);
    }
    // Tested after the tick, so a tick due on the end frame still lands.
    if (now >= m_poisonEndFrame && !object->isEffectivelyDead())
        stopPoisonedEffects();
    return sleepTime();
}

void PoisonedBehavior::xfer(Xfer& xfer)
{
    const XferVersion version = xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferUnsignedInt(m_nextTickFrame);
    xfer.xferUnsignedInt(m_poisonEndFrame);
    xfer.xferReal(m_tickAmount);
    // Version 1 saves hold no death type, so m_deathType keeps its present value.
    if (version < 2)
        return;
    xfer.xferInt(m_deathType);
    if (xfer.mode() == XFER_MODE_LOAD && (m_deathType < 0 || m_deathType >= DEATH_TYPE_COUNT))
        throw SAVE_CODE_INVALID_DATA;
}
