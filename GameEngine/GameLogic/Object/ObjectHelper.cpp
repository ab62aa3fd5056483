/*
 * Carries out the timed effects that helper modules put on their object. A starting call such as
 * doStatusDamage, doTempWeaponBonus or startDefectionTimer applies or records the effect and sets
 * the frame at which the helper wakes; update then ends it, or steps it on, and answers how long
 * to sleep. The effect itself lies on the object or its body, while the helper keeps only what it
 * needs to undo, time and save it. The helpers of one kind share a single data record, whose tag
 * key is set again whenever fixedData hands it out.
 */
#include "GameEngine/GameLogic/Object/ObjectHelper.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/MiscAudio.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/Settings/Xfer.h"

#include <stdexcept>

namespace {

// The one data record of a helper kind: no fields, the fixed tag.
class HelperModuleData : public ModuleData {
public:
    explicit HelperModuleData(const char* tag) : m_tag(tag) {}

    // The tag's key of the name-key generator in use: an engine made after another one (a second
    // engine loading a save) has its own keys, so a key kept from the first would name another tag.
    const ModuleData* withTag()
    {
        setModuleTagNameKey(m_tag.key());
        return this;
    }

private:
    LazyNameKey m_tag;
};

const ModuleData* helperData(HelperModuleData& data)
{
    return data.withTag();
}

// These records last until the program ends, so a helper's data pointer to one stays good for the
// helper's whole life. Their tag keys are not set at construction but in withTag.
HelperModuleData smcData("ModuleTag_SMCHelper");
HelperModuleData statusDamageData("ModuleTag_StatusDamageHelper");
HelperModuleData subdualDamageData("ModuleTag_SubdualDamageHelper");
HelperModuleData repulsorData("ModuleTag_RepulsorHelper");
HelperModuleData defectionData("ModuleTag_DefectionHelper");
HelperModuleData weaponStatusData("ModuleTag_WeaponStatusHelper");
HelperModuleData tempWeaponBonusData("ModuleTag_TempWeaponBonusHelper");
HelperModuleData firingTrackerData("ModuleTag_FiringTrackerHelper");

using LogicHelpers::currentFrame;

} // namespace

// The sound is named by a pointer to member, so a caller needs no MiscAudio object and the checks
// for a missing queue stay in one place.
void playMiscSound(const Object& object, AudioEventRTS MiscAudio::*sound)
{
    if (TheLogicAudioQueue == nullptr || TheLogicAudioQueue->getMiscAudio() == nullptr)
        return;
    const AudioEventRTS& chosen = TheLogicAudioQueue->getMiscAudio()->*sound;
    if (chosen.getEventName().isEmpty())
        return;
    // Only the copy is attached to the object; the shared entry stays free for the next caller.
    AudioEventRTS event(chosen);
    event.attachToObject(object.getID());
    TheLogicAudioQueue->addAudioEvent(event);
}

namespace {

// Nothing without a drawable.
void showWeaponBonusTint(const Object& object, bool tinted)
{
    if (object.getDrawable() == nullptr || TheLogicToClient == nullptr)
        return;
    DrawableRequest tint;
    tint.kind = DrawableRequest::SET_WEAPON_BONUS_TINT;
    tint.flag = tinted;
    TheLogicToClient->drawableRequest(object.getDrawable(), tint);
}

} // namespace

void ObjectHelper::xfer(Xfer& xfer)
{
    // Each class level writes its own version byte before its base part. A StatusDamageHelper thus
    // saves its version, the ObjectHelper version, the UpdateModule part and then its two fields.
    xferVersionAndBase<UpdateModule>(this, xfer);
}

ObjectSMCHelper::ObjectSMCHelper(Thing* thing, const ModuleData* data) : ObjectHelper(thing, data) {}
const ModuleData* ObjectSMCHelper::fixedData()
{
    return helperData(smcData);
}

StatusDamageHelper::StatusDamageHelper(Thing* thing, const ModuleData* data) : ObjectHelper(thing, data) {}
const ModuleData* StatusDamageHelper::fixedData()
{
    return helperData(statusDamageData);
}

SubdualDamageHelper::SubdualDamageHelper(Thing* thing, const ModuleData* data) : ObjectHelper(thing, data) {}
const ModuleData* SubdualDamageHelper::fixedData()
{
    return helperData(subdualDamageData);
}

ObjectRepulsorHelper::ObjectRepulsorHelper(Thing* thing, const ModuleData* data) : ObjectHelper(thing, data) {}
const ModuleData* ObjectRepulsorHelper::fixedData()
{
    return helperData(repulsorData);
}

ObjectDefectionHelper::ObjectDefectionHelper(Thing* thing, const ModuleData* data) : ObjectHelper(thing, data) {}
const ModuleData* ObjectDefectionHelper::fixedData()
{
    return helperData(defectionData);
}

ObjectWeaponStatusHelper::ObjectWeaponStatusHelper(Thing* thing, const ModuleData* data) : ObjectHelper(thing, data) {}
const ModuleData* ObjectWeaponStatusHelper::fixedData()
{
    return helperData(weaponStatusData);
}

TempWeaponBonusHelper::TempWeaponBonusHelper(Thing* thing, const ModuleData* data) : ObjectHelper(thing, data) {}
const ModuleData* TempWeaponBonusHelper::fixedData()
{
    return helperData(tempWeaponBonusData);
}

const ModuleData* FiringTracker::fixedData()
{
    return helperData(firingTrackerData);
}

// --- Special model condition ---

UpdateSleepTime ObjectSMCHelper::update()
{
    // No frame is compared: being woken is itself the sign that the condition is over, so the wake
    // frame must be set to its end.
    getObject()->clearSpecialModelConditionStates();
    return UPDATE_SLEEP_FOREVER;
}

void ObjectSMCHelper::xfer(Xfer& xfer)
{
    xferVersionAndBase<ObjectHelper>(this, xfer);
}

// --- Status damage ---

void StatusDamageHelper::doStatusDamage(ObjectStatusType status, float duration)
{
    if (status < 0 || status >= OBJECT_STATUS_COUNT)
        throw std::out_of_range("status damage: no such status");
    // Only one status is remembered. Without this the bit of the old one would stay set on the
    // object with nothing left to clear it.
    if (status != m_statusToHeal)
        clearStatusCondition();
    Object* object = getObject();
    object->setStatus(objectStatusBit(status), true);
    m_statusToHeal = status;
    // Converting a negative float to an unsigned type is undefined, so such a duration becomes 0
    // first, as does NaN. A duration of 45.9 started at frame 1000 gives 45 frames and the end
    // frame 1045.
    const auto frames = static_cast<uint32_t>(duration > 0.0f ? duration : 0.0f);
    m_frameToHeal = currentFrame() + frames;
    setWakeFrame(object, static_cast<UpdateSleepTime>(frames));
}

void StatusDamageHelper::clearStatusCondition()
{
    // With nothing held, no bit of the object is touched. The bit must be cleared before the
    // member is reset, as the member is the only record of which one it was.
    if (m_statusToHeal != 0)
        getObject()->setStatus(objectStatusBit(static_cast<ObjectStatusType>(m_statusToHeal)), false);
    m_statusToHeal = 0;
    m_frameToHeal = 0;
}

UpdateSleepTime StatusDamageHelper::update()
{
    // Trusts the wake frame set by doStatusDamage and does not look at m_frameToHeal, so the two
    // must be changed together.
    clearStatusCondition();
    return UPDATE_SLEEP_FOREVER;
}

void StatusDamageHelper::xfer(Xfer& xfer)
{
    xferVersionAndBase<ObjectHelper>(this, xfer);
    // The order and size of the fields are the save format; loading runs through the same calls.
    xfer.xferUser(&m_statusToHeal, sizeof(m_statusToHeal));
    xfer.xferUnsignedInt(m_frameToHeal);
}

// --- Subdual damage ---

void SubdualDamageHelper::notifySubdualDamage(float amount)
{
    // Healing is sent to the body as damage with a negative amount, and such an amount must not
    // restart the countdown.
    if (amount <= 0.0f)
        return;
    const BodyModuleInterface* body = getObject()->getBodyModule();
    // Without a body the countdown is 0, which makes the next update go back to sleep. New damage
    // starts the full wait again, so steady hits hold healing off.
    m_healingStepCountdown = body != nullptr ? body->getSubdualHealRate() : 0;
    setWakeFrame(getObject(), UPDATE_SLEEP_NONE);
}

UpdateSleepTime SubdualDamageHelper::update()
{
    BodyModuleInterface* body = getObject()->getBodyModule();
    // A heal rate of 0 would count down from 0 through the whole unsigned range without healing.
    if (body == nullptr || m_healingStepCountdown == 0)
        return UPDATE_SLEEP_FOREVER;
    // With a heal rate of 3 the updates count to 2, then 1, then 0, and the third one heals.
    if (--m_healingStepCountdown != 0)
        return UPDATE_SLEEP_NONE;
    // The rate is read again for each step, so a changed rate takes effect after the current
    // countdown.
    m_healingStepCountdown = body->getSubdualHealRate();
    DamageInfo heal;
    heal.in.damageType = DAMAGE_SUBDUAL_UNRESISTABLE;
    // The negative sign turns damage into healing: a heal amount of 10 is sent as -10.
    heal.in.amount = -body->getSubdualHealAmount();
    body->attemptDamage(heal);
    // Stays awake only while subdual damage is left and the rate is not 0; otherwise the helper
    // sleeps until notifySubdualDamage wakes it.
    return body->hasAnySubdualDamage() && m_healingStepCountdown != 0 ? UPDATE_SLEEP_NONE : UPDATE_SLEEP_FOREVER;
}

void SubdualDamageHelper::xfer(Xfer& xfer)
{
    xferVersionAndBase<ObjectHelper>(this, xfer);
    xfer.xferUnsignedInt(m_healingStepCountdown);
}

// --- Repulsor ---

UpdateSleepTime ObjectRepulsorHelper::update()
{
    getObject()->setStatus(objectStatusBit(OBJECT_STATUS_REPULSOR), false);
    return UPDATE_SLEEP_FOREVER;
}

void ObjectRepulsorHelper::xfer(Xfer& xfer)
{
    xferVersionAndBase<ObjectHelper>(this, xfer);
}

// --- Defection ---

void ObjectDefectionHelper::startDefectionTimer(uint32_t frames, bool withEffects)
{
    Object* object = getObject();
    // For any other object a wake frame still pending is dropped, and the stored frames and phase
    // stay as they were.
    if (!object->isUndetectedDefector()) {
        setWakeFrame(object, UPDATE_SLEEP_FOREVER);
        return;
    }
    const uint32_t now = currentFrame();
    m_defectionDetectionStart = now;
    m_doDefectorFX = withEffects;
    m_defectionDetectionEnd = now + frames;
    m_defectionDetectionFlashPhase = 0.0f;
    setWakeFrame(object, UPDATE_SLEEP_NONE);
}

UpdateSleepTime ObjectDefectionHelper::update()
{
    Object* object = getObject();
    if (!object->isUndetectedDefector())
        return UPDATE_SLEEP_FOREVER;
    Drawable* drawable = object->getDrawable();
    const uint32_t now = currentFrame();
    // Tested before death and firing, so a defector that fires on the very end frame still gets
    // the closing flash and ding.
    if (now >= m_defectionDetectionEnd) {
        object->setNeutralOverride(false);
        if (drawable != nullptr && m_doDefectorFX) {
            if (TheLogicToClient != nullptr)
                TheLogicToClient->drawableFlashAsSelected(drawable, RGBColor{1.0f, 1.0f, 1.0f});
            playMiscSound(*object, &MiscAudio::defectorTimerDingSound);
        }
        return UPDATE_SLEEP_FOREVER;
    }
    // Dying or firing ends the cover early, without flash or sound.
    if (object->isEffectivelyDead() || object->testStatus(OBJECT_STATUS_IS_FIRING_WEAPON)) {
        object->setNeutralOverride(false);
        return UPDATE_SLEEP_FOREVER;
    }
    if (!m_doDefectorFX)
        return UPDATE_SLEEP_NONE;
    // The phase is saved state: every peer steps it, with or without a drawable.
    const float before = m_defectionDetectionFlashPhase;
    // The end frame is still ahead here, so the unsigned difference cannot wrap and is at least 1.
    const float remaining = static_cast<float>(m_defectionDetectionEnd - now);
    // The phase moves by 0 with 300 frames left, by 0.25 with 150 and by almost 0.5 at the end.
    // With 600 left it moves by -0.5, so the phase can run below zero.
    const float after = before + (1.0f - remaining / FLASH_TURN_FRAMES) * 0.5f;
    m_defectionDetectionFlashPhase = after;
    const bool beforeOdd = (static_cast<int32_t>(before) & 1) != 0;
    const bool afterEven = (static_cast<int32_t>(after) & 1) == 0;
    // A step from 1.9 to 2.15 goes from odd to even and ticks; one from 2.9 to 3.15 does not.
    // Ticks are therefore two whole phases apart, which is 8 frames at 0.25 a frame.
    if (beforeOdd && afterEven && drawable != nullptr) {
        if (TheLogicToClient != nullptr)
            TheLogicToClient->drawableFlashAsSelected(drawable);
        playMiscSound(*object, &MiscAudio::defectorTimerTickSound);
    }
    return UPDATE_SLEEP_NONE;
}

void ObjectDefectionHelper::xfer(Xfer& xfer)
{
    xferVersionAndBase<ObjectHelper>(this, xfer);
    xfer.xferUnsignedInt(m_defectionDetectionStart);
    xfer.xferUnsignedInt(m_defectionDetectionEnd);
    xfer.xferReal(m_defectionDetectionFlashPhase);
    xfer.xferBool(m_doDefectorFX);
}

// --- Weapon status ---

UpdateSleepTime ObjectWeaponStatusHelper::update()
{
    getObject()->updateWeaponStatusRows();
    // Never sleeps, as the rows are refreshed each frame.
    return UPDATE_SLEEP_NONE;
}

void ObjectWeaponStatusHelper::prefetchForUpdate() const
{
    // The weapon set lies inside the object: its address needs no read of the object.
    if (const Object* object = getObject())
        object->prefetchForWeaponStatus();
}

// Reads the object's weapon set to find the weapons, so it gains most when prefetchForUpdate has
// run some time before it.
void ObjectWeaponStatusHelper::prefetchDependentsForUpdate() const
{
    // The weapons themselves, named by the weapon set.
    const Object* object = getObject();
    if (object == nullptr)
        return;
    // Empty slots are skipped. A prefetch is only a hint to the processor and changes no result.
    for (int32_t slot = 0; slot < WEAPONSLOT_COUNT; ++slot)
        if (const Weapon* weapon = object->getWeaponSet()->weaponInSlot(slot))
            __builtin_prefetch(weapon);
}

void ObjectWeaponStatusHelper::xfer(Xfer& xfer)
{
    xferVersionAndBase<ObjectHelper>(this, xfer);
}

// --- Temporary weapon bonus ---

void TempWeaponBonusHelper::doTempWeaponBonus(int32_t condition, uint32_t frames)
{
    // The same condition again keeps its place and only gets a new end: 90 frames started at frame
    // 200 end at 290, and renewed at 250 they end at 340.
    if (condition != m_currentBonus)
        clearTempWeaponBonus();
    Object* object = getObject();
    object->setWeaponBonusCondition(condition);
    m_currentBonus = condition;
    m_frameToRemove = currentFrame() + frames;
    showWeaponBonusTint(*object, true);
    setWakeFrame(object, static_cast<UpdateSleepTime>(frames));
}

void TempWeaponBonusHelper::clearTempWeaponBonus()
{
    // Without a held condition the tint request is not sent either, so doTempWeaponBonus may call
    // this when nothing is held.
    if (m_currentBonus == -1)
        return;
    Object* object = getObject();
    // Needs the held value, so it comes before the reset to -1.
    object->clearWeaponBonusCondition(m_currentBonus);
    m_currentBonus = -1;
    m_frameToRemove = 0;
    showWeaponBonusTint(*object, false);
}

UpdateSleepTime TempWeaponBonusHelper::update()
{
    // As with status damage, the wake frame decides and m_frameToRemove is not compared.
    clearTempWeaponBonus();
    return UPDATE_SLEEP_FOREVER;
}

void TempWeaponBonusHelper::xfer(Xfer& xfer)
{
    xferVersionAndBase<ObjectHelper>(this, xfer);
    // The tint is not part of the save; only the held condition and its end frame are.
    xfer.xferUser(&m_currentBonus, sizeof(m_currentBonus));
    xfer.xferUnsignedInt(m_frameToRemove);
}
