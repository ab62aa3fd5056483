// The firing tracker: bursts of shots at one victim, the continuous-fire states they lead to, the
// looping fire sound and the idle reload.

#include "GameEngine/GameLogic/Object/ObjectHelper.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/INI/WeaponBonusSet.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponSet.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"
#include "GameEngine/Settings/Xfer.h"

namespace {

// Frames between the two steps of a spin-down (FAST or MEAN to SLOW, SLOW to none).
constexpr uint32_t COOL_DOWN_STEP = 30;

using LogicHelpers::currentFrame;

// Bits are looked up by name at call time, so the names used below have to match entries in the
// model condition table.
int conditionBit(const char* name)
{
    return ModelConditionFlags::bitOf(name);
}

} // namespace

FiringTracker::FiringTracker(Thing* thing, const ModuleData* data) : UpdateModule(thing, data) {}

// A loop may still be held when the tracker goes, and update, which otherwise ends it, will not
// run again.
FiringTracker::~FiringTracker()
{
    if (m_loopingSoundHandle != AHSV_NoSound && TheLogicAudioQueue != nullptr)
        TheLogicAudioQueue->removeAudioEvent(m_loopingSoundHandle);
}

// Zero for a null victim or one other than the current target. The count can include shots at an
// earlier victim, because shotFired carries it across a quick change of target.
int32_t FiringTracker::getNumConsecutiveShotsAtVictim(const Object* victim) const
{
    return victim != nullptr && victim->getID() == m_victimID ? m_consecutiveShots : 0;
}

// Order matters here: the shot is counted against the old coast deadline, then the deadlines are
// renewed, and only then is the continuous-fire state judged from the new count. speedUp and
// coolDown do not check the owner, so they rely on the null test made here.
void FiringTracker::shotFired(const Weapon& weapon, ObjectID victim)
{
    Object* owner = getObject();
    const WeaponTemplate* thing = weapon.getTemplate();
    if (owner == nullptr || thing == nullptr)
        return;
    const uint32_t now = currentFrame();

    const Object* target =
        victim != INVALID_ID && TheGameLogic != nullptr ? TheGameLogic->findObjectByID(victim) : nullptr;
    // The bonus sits on the shooter but describes the target of its latest shot, so it is set or
    // cleared again with each shot. A shot without a living victim clears it.
    const bool faerieFire = target != nullptr && target->testStatus(OBJECT_STATUS_FAERIE_FIRE);
    if (faerieFire && !owner->testWeaponBonusCondition(WEAPONBONUSCONDITION_TARGET_FAERIE_FIRE))
        owner->setWeaponBonusCondition(WEAPONBONUSCONDITION_TARGET_FAERIE_FIRE);
    else if (!faerieFire && owner->testWeaponBonusCondition(WEAPONBONUSCONDITION_TARGET_FAERIE_FIRE))
        owner->clearWeaponBonusCondition(WEAPONBONUSCONDITION_TARGET_FAERIE_FIRE);

    if (victim == m_victimID) {
        ++m_consecutiveShots;
    } else {
        m_victimID = victim;
        // Changing victim before the coast deadline keeps the burst going: 4 shots at one victim,
        // then a quick switch, counts as 5. After the deadline, or with a deadline of 0, the new
        // victim starts at 1.
        m_consecutiveShots = now < m_frameToStartCooldown ? m_consecutiveShots + 1 : 1;
    }
    // Each such shot pushes the reload further out, so it happens only after a pause. A weapon
    // without an idle reload leaves a pending deadline as it is.
    if (thing->getAutoReloadWhenIdleFrames() != 0)
        m_frameToForceReload = now + thing->getAutoReloadWhenIdleFrames();
    // The coast starts at the earliest next shot, not at this one, so a slow weapon does not lose
    // its burst between shots. With the next shot possible at frame 110 and a coast of 20, the
    // deadline is 130. Zero means no deadline.
    m_frameToStartCooldown = thing->getContinuousFireCoastFrames() != 0
                                 ? weapon.getPossibleNextShotFrame() + thing->getContinuousFireCoastFrames()
                                 : 0;

    // The comparison is strict: with one = 2 and two = 5, the third shot of a burst reaches MEAN
    // and the sixth reaches FAST. A count below the threshold of the current state, as after a
    // late change of victim, drops it through coolDown, which also resets the count to 0.
    const int32_t one = thing->getContinuousFireOneShotsNeeded();
    const int32_t two = thing->getContinuousFireTwoShotsNeeded();
    if (owner->testWeaponBonusCondition(WEAPONBONUSCONDITION_CONTINUOUS_FIRE_MEAN)) {
        if (m_consecutiveShots < one)
            coolDown();
        else if (m_consecutiveShots > two)
            speedUp();
    } else if (owner->testWeaponBonusCondition(WEAPONBONUSCONDITION_CONTINUOUS_FIRE_FAST)) {
        if (m_consecutiveShots < two)
            coolDown();
    } else if (m_consecutiveShots > one) {
        speedUp();
    }

    // The sound-stop frame is logic state (it decides when the tracker wakes): it follows the
    // weapon's loop time alone, alike with or without audio. Only the queue calls need the queue.
    const AudioEventRTS& sound = thing->getFireSound();
    const bool audible = TheLogicAudioQueue != nullptr && !sound.getEventName().isEmpty();
    if (thing->getFireSoundLoopTime() != 0) {
        if (audible) {
            // A loop that is still playing is kept and just gets a later stop frame; one that has
            // ended is started afresh.
            const bool running =
                m_frameToStopLoopingSound != 0 && TheLogicAudioQueue->isHandlePlaying(m_loopingSoundHandle);
            if (!running) {
                AudioEventRTS loop(sound);
                loop.attachToObject(owner->getID());
                m_loopingSoundHandle = TheLogicAudioQueue->addAudioEvent(loop);
            }
        }
        // With a loop time of 10 and shots at frames 100 and 106, the stop frame moves from 110 to
        // 116, so the sound runs on without a gap.
        m_frameToStopLoopingSound = now + thing->getFireSoundLoopTime();
    } else {
        if (audible) {
            AudioEventRTS once(sound);
            once.attachToObject(owner->getID());
            TheLogicAudioQueue->addAudioEvent(once);
        }
        m_frameToStopLoopingSound = 0;
    }
    // The tracker may be sleeping forever, so the new deadlines count only once the wake frame is
    // set again.
    setWakeFrame(owner, pendingSleep());
}

// Moves up one step, to MEAN or from MEAN to FAST, and does nothing at FAST. The weapon bonus and
// the model condition change together, so what the unit shows matches how it fires.
void FiringTracker::speedUp()
{
    Object* owner = getObject();
    ModelConditionFlags clear;
    ModelConditionFlags set;
    if (owner->testWeaponBonusCondition(WEAPONBONUSCONDITION_CONTINUOUS_FIRE_FAST))
        return;
    if (owner->testWeaponBonusCondition(WEAPONBONUSCONDITION_CONTINUOUS_FIRE_MEAN)) {
        const ThingTemplate* type = owner->resolvedTemplate();
        // One branch is a temporary, so the conditional yields a temporary too; binding it to a
        // const reference keeps it alive to the end of the block.
        const AudioEventRTS& voice = type != nullptr ? type->findPerUnitSound("VoiceRapidFire") : AudioEventRTS();
        if (!voice.getEventName().isEmpty() && TheLogicAudioQueue != nullptr) {
            AudioEventRTS rapid(voice);
            rapid.setPosition(owner->getPosition());
            TheLogicAudioQueue->addAudioEvent(rapid);
        }
        owner->setWeaponBonusCondition(WEAPONBONUSCONDITION_CONTINUOUS_FIRE_FAST);
        owner->clearWeaponBonusCondition(WEAPONBONUSCONDITION_CONTINUOUS_FIRE_MEAN);
        set.set(conditionBit("CONTINUOUS_FIRE_FAST"));
        clear.set(conditionBit("CONTINUOUS_FIRE_SLOW"));
        clear.set(conditionBit("CONTINUOUS_FIRE_MEAN"));
    } else {
        owner->setWeaponBonusCondition(WEAPONBONUSCONDITION_CONTINUOUS_FIRE_MEAN);
        owner->clearWeaponBonusCondition(WEAPONBONUSCONDITION_CONTINUOUS_FIRE_FAST);
        set.set(conditionBit("CONTINUOUS_FIRE_MEAN"));
        clear.set(conditionBit("CONTINUOUS_FIRE_SLOW"));
        clear.set(conditionBit("CONTINUOUS_FIRE_FAST"));
    }
    owner->changeModelConditions(clear, set);
}

// The first call drops MEAN or FAST straight to SLOW; a call with neither set clears SLOW and the
// deadline, which ends the spin-down. Both forget the victim and the count, so the next shot
// starts a new burst at 1.
void FiringTracker::coolDown()
{
    Object* owner = getObject();
    const bool wasFiring = owner->testWeaponBonusCondition(WEAPONBONUSCONDITION_CONTINUOUS_FIRE_MEAN) ||
                           owner->testWeaponBonusCondition(WEAPONBONUSCONDITION_CONTINUOUS_FIRE_FAST);
    owner->clearWeaponBonusCondition(WEAPONBONUSCONDITION_CONTINUOUS_FIRE_MEAN);
    owner->clearWeaponBonusCondition(WEAPONBONUSCONDITION_CONTINUOUS_FIRE_FAST);
    ModelConditionFlags clear;
    ModelConditionFlags set;
    clear.set(conditionBit("CONTINUOUS_FIRE_MEAN"));
    clear.set(conditionBit("CONTINUOUS_FIRE_FAST"));
    if (wasFiring) {
        set.set(conditionBit("CONTINUOUS_FIRE_SLOW")); // the barrels spin down
    } else {
        clear.set(conditionBit("CONTINUOUS_FIRE_SLOW"));
        m_frameToStartCooldown = 0;
    }
    owner->changeModelConditions(clear, set);
    m_consecutiveShots = 0;
    m_victimID = INVALID_ID;
}

UpdateSleepTime FiringTracker::pendingSleep() const
{
    if (m_frameToStopLoopingSound == 0 && m_frameToStartCooldown == 0 && m_frameToForceReload == 0)
        return UPDATE_SLEEP_FOREVER;
    // A deadline of 0 means not pending. Passed on unchanged it would look like a frame long past,
    // so it becomes the sleep-forever value.
    const auto orNever = [](uint32_t frame) {
        return frame != 0 ? frame : static_cast<uint32_t>(UPDATE_SLEEP_FOREVER);
    };
    return frameToSleepTime(orNever(m_frameToStopLoopingSound), orNever(m_frameToStartCooldown),
                            orNever(m_frameToForceReload));
}

UpdateSleepTime FiringTracker::update()
{
    Object* owner = getObject();
    const uint32_t now = currentFrame();
    if (m_frameToForceReload != 0 && now >= m_frameToForceReload) {
        owner->getWeaponSet()->reloadAllAmmo(owner, true);
        m_frameToForceReload = 0;
    }
    if (m_frameToStopLoopingSound != 0 && now >= m_frameToStopLoopingSound) {
        if (m_loopingSoundHandle != AHSV_NoSound && TheLogicAudioQueue != nullptr)
            TheLogicAudioQueue->removeAudioEvent(m_loopingSoundHandle);
        m_loopingSoundHandle = AHSV_NoSound;
        m_frameToStopLoopingSound = 0;
    }
    // The comparison is strict, so the deadline frame itself still belongs to the coast.
    if (m_frameToStartCooldown != 0 && m_frameToStartCooldown < now) {
        // The next step is armed before coolDown, because the second step sets the deadline to 0.
        // In the other order the spin-down would re-arm itself without end.
        m_frameToStartCooldown = now + COOL_DOWN_STEP;
        coolDown();
        return COOL_DOWN_STEP;
    }
    return pendingSleep();
}

void FiringTracker::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    // The order of these fields is the layout of the stored data, for reading as well as writing.
    xfer.xferInt(m_consecutiveShots);
    xfer.xferObjectID(m_victimID);
    xfer.xferUnsignedInt(m_frameToStartCooldown);
}
