/*
 * Lets objects catch fire, burn for a time and pass the fire on, through two cooperating modules.
 * FlammableUpdate counts flame damage until its limit is used up; tryToIgnite then marks the
 * object aflame, plans the frames of the burn and wakes the module. It also starts the object's
 * FireSpreadUpdate, which at random intervals drops embers and calls tryToIgnite on the closest
 * flammable neighbour. Both modules sleep until an ignition, and the AFLAME status ties them
 * together.
 */
#include "GameEngine/GameLogic/Object/Update/FlammableUpdate.h"

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "GameEngine/GameLogic/Partition/PartitionFilters.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <algorithm>

namespace {

using LogicHelpers::currentFrame;

// The modules find each other by these names: a burning object looks up its own spreader, and a
// spreader looks up the neighbour's flammable module.
const LazyNameKey FIRE_SPREAD_MODULE("FireSpreadUpdate");
const LazyNameKey FLAMMABLE_MODULE("FlammableUpdate");

} // namespace

// --- FlammableUpdate ---

void FlammableUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"BurnedDelay", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(FlammableUpdateModuleData, burnedDelay)},
        {"AflameDuration", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(FlammableUpdateModuleData, aflameDuration)},
        {"AflameDamageDelay", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(FlammableUpdateModuleData, aflameDamageDelay)},
        {"AflameDamageAmount", &INI::parseInt, nullptr,
         MODULE_DATA_OFFSET(FlammableUpdateModuleData, aflameDamageAmount)},
        {"BurningSoundName", &INI::parseAudioEvent, nullptr,
         MODULE_DATA_OFFSET(FlammableUpdateModuleData, burningSound)},
        {"FlameDamageLimit", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(FlammableUpdateModuleData, flameDamageLimit)},
        {"FlameDamageExpiration", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(FlammableUpdateModuleData, flameDamageExpiration)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

// Sleeps from the start, since the damage count is kept in onDamage and needs no updates;
// tryToIgnite sets the wake frame.
FlammableUpdate::FlammableUpdate(Thing* thing, const ModuleData* moduleData)
    : UpdateModule(thing, moduleData), m_flameDamageLeft(getData().flameDamageLimit)
{
    setWakeFrame(getObject(), UPDATE_SLEEP_FOREVER);
}

// Keeps a budget of flame damage that refills after a pause. With a limit of 20 and an expiration
// of 60 frames, 12 damage at frame 100 leaves 8, and 12 more at frame 150 ignites the object. Had
// the second hit come at frame 161, the budget would have been refilled first and 8 would be left.
void FlammableUpdate::onDamage(const DamageInfo* damage)
{
    if (damage == nullptr || (damage->in.damageType != DAMAGE_FLAME && damage->in.damageType != DAMAGE_PARTICLE_BEAM))
        return;
    const uint32_t frame = currentFrame();
    // Measured from the last flame damage, so the first frames of a game (before the expiration time
    // has passed once) keep what was dealt.
    if (frame - m_lastFlameDamageFrame > getData().flameDamageExpiration)
        m_flameDamageLeft = getData().flameDamageLimit;
    // Updated before the status test, so flame damage to a burning object also postpones the
    // refill.
    m_lastFlameDamageFrame = frame;
    const Object* object = getObject();
    if (object == nullptr || object->testStatus(OBJECT_STATUS_AFLAME) || object->testStatus(OBJECT_STATUS_BURNED))
        return;
    // Counts the damage actually dealt, not the amount asked for.
    m_flameDamageLeft -= damage->out.actualDamageDealt;
    if (m_flameDamageLeft <= 0.0f)
        tryToIgnite();
}

// Called when the budget is used up and also by another object's FireSpreadUpdate, which bypasses
// the flame damage limit. Only the NORMAL state ignites, so a second call does not restart a burn,
// and a BURNED object does not catch fire again.
void FlammableUpdate::tryToIgnite()
{
    Object* object = getObject();
    if (m_status != FLAMMABILITY_NORMAL || object == nullptr)
        return;
    static const int aflame = ModelConditionFlags::bitOf("AFLAME");
    // The status has to be set before startFireSpreading below, which does nothing for an object
    // that is not AFLAME.
    object->setStatus(objectStatusBit(OBJECT_STATUS_AFLAME));
    if (BodyModuleInterface* body = object->getBodyModule())
        body->setAflame(true);
    object->setModelConditionState(aflame);
    const FlammableUpdateModuleData& data = getData();
    if (!data.burningSound.getEventName().isEmpty() && TheLogicAudioQueue != nullptr) {
        AudioEventRTS sound(data.burningSound);
        sound.attachToObject(object->getID());
        m_burningSoundHandle = TheLogicAudioQueue->addAudioEvent(sound);
    }
    if (auto* spread = dynamic_cast<FireSpreadUpdate*>(object->findModuleByNameKey(FIRE_SPREAD_MODULE.key())))
        spread->startFireSpreading();
    // Set before calcSleepTime is asked, since it answers with an endless sleep in the other
    // states.
    m_status = FLAMMABILITY_AFLAME;
    const uint32_t frame = currentFrame();
    m_aflameEndFrame = frame + data.aflameDuration;
    // 0 means not planned, here and for the damage frame. Ignited at frame 1000 with a duration of
    // 150, a burned delay of 90 and a damage delay of 30, the object gets 1150, 1090 and 1030 and
    // first wakes after 30 frames.
    m_burnedFrame = data.burnedDelay != 0 ? frame + data.burnedDelay : 0;
    m_damageFrame = data.aflameDamageDelay != 0 ? frame + data.aflameDamageDelay : 0;
    setWakeFrame(object, calcSleepTime());
}

// Sleeps until the nearest planned event, or forever when the object is not burning or the end of
// the burn has been reached. An AflameDuration of 0 puts that end on the ignition frame, so no
// wake-up is planned.
UpdateSleepTime FlammableUpdate::calcSleepTime() const
{
    const uint32_t frame = currentFrame();
    if (m_status != FLAMMABILITY_AFLAME || m_aflameEndFrame <= frame)
        return UPDATE_SLEEP_FOREVER;
    uint32_t next = m_aflameEndFrame;
    // Frames that have passed or are 0 are skipped, so the result is at least 1.
    for (const uint32_t planned : {m_burnedFrame, m_damageFrame})
        if (planned > frame)
            next = std::min(next, planned);
    return static_cast<UpdateSleepTime>(next - frame);
}

void FlammableUpdate::stopBurningSound()
{
    if (m_burningSoundHandle != 0 && TheLogicAudioQueue != nullptr)
        TheLogicAudioQueue->removeAudioEvent(m_burningSoundHandle);
    // Cleared even without an audio queue, so a later call has nothing to remove.
    m_burningSoundHandle = 0;
}

UpdateSleepTime FlammableUpdate::update()
{
    Object* object = getObject();
    if (object == nullptr)
        return UPDATE_SLEEP_FOREVER;
    const FlammableUpdateModuleData& data = getData();
    const uint32_t frame = currentFrame();
    if (m_damageFrame != 0 && m_damageFrame <= frame) {
        // The next hit is planned from the current frame. For a fire from 1000 to 1150 with a hit
        // every 30 frames, the fifth and last hit lands at 1150, just before the fire goes out in
        // the same update.
        m_damageFrame = frame + data.aflameDamageDelay;
        DamageInfo damage;
        damage.in.damageType = DAMAGE_FLAME;
        damage.in.deathType = DEATH_BURNED;
        damage.in.sourceID = object->getID();
        damage.in.amount = static_cast<float>(data.aflameDamageAmount);
        object->attemptDamage(damage);
    }
    // Comes before the end-of-fire test, which reads the BURNED status: when both fall on the same
    // frame, the object ends as BURNED and not as NORMAL.
    if (m_burnedFrame != 0 && m_burnedFrame <= frame) {
        static const int smoldering = ModelConditionFlags::bitOf("SMOLDERING");
        object->setStatus(objectStatusBit(OBJECT_STATUS_BURNED));
        object->setModelConditionState(smoldering);
        m_burnedFrame = 0;
    }
    if (m_status == FLAMMABILITY_AFLAME && m_aflameEndFrame != 0 && m_aflameEndFrame <= frame &&
        data.aflameDuration != 0) {
        static const int aflame = ModelConditionFlags::bitOf("AFLAME");
        // A fire that ends before its burned delay returns to NORMAL, so the object can ignite
        // again; BURNED rules that out.
        m_status = object->testStatus(OBJECT_STATUS_BURNED) ? FLAMMABILITY_BURNED : FLAMMABILITY_NORMAL;
        stopBurningSound();
        object->setStatus(objectStatusBit(OBJECT_STATUS_AFLAME), false);
        if (BodyModuleInterface* body = object->getBodyModule())
            body->setAflame(false);
        object->clearModelConditionState(aflame);
    }
    return calcSleepTime();
}

void FlammableUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    int32_t status = m_status;
    xfer.xferInt(status);
    // The number is checked before the cast, so a value outside the states does not reach
    // m_status.
    if (status < FLAMMABILITY_NORMAL || status > FLAMMABILITY_BURNED)
        throw XFER_STATUS_BAD_VALUE;
    m_status = static_cast<FlammabilityStatusType>(status);
    // These are absolute frame numbers, so they fit only a game whose frame counter is restored
    // with them.
    xfer.xferUnsignedInt(m_aflameEndFrame);
    xfer.xferUnsignedInt(m_burnedFrame);
    xfer.xferUnsignedInt(m_damageFrame);
    xfer.xferReal(m_flameDamageLeft);
    xfer.xferUnsignedInt(m_lastFlameDamageFrame);
}

// --- FireSpreadUpdate ---

void FireSpreadUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    static const FieldParse table[] = {
        {"OCLEmbers", &INI::parseObjectCreationList, nullptr,
         MODULE_DATA_OFFSET(FireSpreadUpdateModuleData, oclEmbers)},
        {"MinSpreadDelay", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(FireSpreadUpdateModuleData, minSpreadDelay)},
        {"MaxSpreadDelay", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(FireSpreadUpdateModuleData, maxSpreadDelay)},
        {"SpreadTryRange", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(FireSpreadUpdateModuleData, spreadTryRange)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
}

FireSpreadUpdate::FireSpreadUpdate(Thing* thing, const ModuleData* moduleData) : UpdateModule(thing, moduleData)
{
    setWakeFrame(getObject(), UPDATE_SLEEP_FOREVER);
}

// Puts the two settings in order first, so a swapped pair such as 90 and 30 still draws between 30
// and 90. The floor of 1 turns a drawn 0 into a wait of one frame.
UpdateSleepTime FireSpreadUpdate::spreadDelay() const
{
    const FireSpreadUpdateModuleData& data = getData();
    const int lo = static_cast<int>(std::min(data.minSpreadDelay, data.maxSpreadDelay));
    const int hi = static_cast<int>(std::max(data.minSpreadDelay, data.maxSpreadDelay));
    return std::max(1, getLogicRandomInt(lo, hi, __FILE__, __LINE__));
}

void FireSpreadUpdate::startFireSpreading()
{
    Object* object = getObject();
    if (object != nullptr && object->testStatus(OBJECT_STATUS_AFLAME))
        setWakeFrame(object, spreadDelay());
}

UpdateSleepTime FireSpreadUpdate::update()
{
    Object* object = getObject();
    // Once the fire is out the module goes back to sleep, and a new ignition wakes it through
    // startFireSpreading.
    if (object == nullptr || !object->testStatus(OBJECT_STATUS_AFLAME))
        return UPDATE_SLEEP_FOREVER;
    const FireSpreadUpdateModuleData& data = getData();
    if (data.oclEmbers != nullptr)
        data.oclEmbers->createAtObject(object, nullptr);
    // A SpreadTryRange of 0 still drops embers but tries no neighbour.
    if (data.spreadTryRange != 0.0f && ThePartitionManager != nullptr) {
        PartitionFilterFlammable flammable;
        // The list ends with a null pointer and holds the address of a local filter, so it must
        // not be used beyond this block.
        PartitionFilter* const filters[] = {&flammable, nullptr};
        Object* neighbour =
            ThePartitionManager->closestObjectToObject(*object, data.spreadTryRange, FROM_CENTER_3D, filters);
        // One neighbour is tried each time, and tryToIgnite ignores it unless its state is NORMAL.
        if (neighbour != nullptr)
            if (auto* fire = dynamic_cast<FlammableUpdate*>(neighbour->findModuleByNameKey(FLAMMABLE_MODULE.key())))
                fire->tryToIgnite();
    }
    // A fresh delay is drawn after each try, so the intervals vary while the fire lasts.
    return spreadDelay();
}
