// The object's side of its timed effects: the special model condition, status damage, temporary
// weapon bonuses, the defection timer and the weapon-status rows, each carried out by its helper
// (ObjectHelper.h).

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectHelper.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"

#include <array>
#include <string>

namespace {

using LogicHelpers::currentFrame;

int specialCheering()
{
    // The name is looked up on the first call and the bit is kept for later ones.
    static const int bit = ModelConditionFlags::bitOf("SPECIAL_CHEERING");
    return bit;
}

// Every weapon-status condition of a slot: PREATTACK, FIRING, BETWEEN_FIRING_SHOTS, RELOADING and
// USING_WEAPON with the slot's letter.
const ModelConditionFlags& weaponStatusClearSet(int32_t slot)
{
    // Built once on first use and then handed out by reference, which spares the string work on
    // each weapon update. The slot must lie between 0 and WEAPONSLOT_COUNT - 1, as it indexes the
    // array directly.
    static const auto sets = [] {
        std::array<ModelConditionFlags, WEAPONSLOT_COUNT> result;
        for (int32_t index = 0; index < WEAPONSLOT_COUNT; ++index)
            for (const char* prefix :
                 {"PREATTACK_", "FIRING_", "BETWEEN_FIRING_SHOTS_", "RELOADING_", "USING_WEAPON_"}) {
                // The letter follows from the slot number: index 0 gives names such as FIRING_A
                // and RELOADING_A.
                const std::string name = std::string(prefix) + static_cast<char>('A' + index);
                result[index].set(ModelConditionFlags::bitOf(name.c_str()));
            }
        return result;
    }();
    return sets[slot];
}

} // namespace

void Object::setSpecialModelConditionState(int condition, uint32_t frames)
{
    clearModelConditionState(specialCheering());
    m_specialModelConditionUntil = 0;
    setModelConditionState(condition);
    // An absolute frame, at least one ahead: at frame 100, a length of 30 gives 130, and a length
    // of 0 gives 101. Zero in this field means no special condition is running.
    m_specialModelConditionUntil = currentFrame() + (frames != 0 ? frames : 1);
    // The helper is woken on exactly the stored frame, so the two must be set together.
    if (UpdateModule* helper = m_helpers[HELPER_SPECIAL_MODEL_CONDITION])
        helper->setWakeFrameAbsolute(m_specialModelConditionUntil);
}

void Object::clearSpecialModelConditionStates()
{
    clearModelConditionState(specialCheering());
    m_specialModelConditionUntil = 0;
}

void Object::doStatusDamage(ObjectStatusType status, float duration)
{
    // The cast is unchecked, so this helper slot may hold only a StatusDamageHelper or null.
    // Without a helper the request is dropped.
    if (auto* helper = static_cast<StatusDamageHelper*>(m_helpers[HELPER_STATUS_DAMAGE]))
        helper->doStatusDamage(status, duration);
}

void Object::doTempWeaponBonus(int32_t condition, uint32_t frames)
{
    // Same rule as for status damage: the slot's index fixes the helper's type, and null means no
    // bonus.
    if (auto* helper = static_cast<TempWeaponBonusHelper*>(m_helpers[HELPER_TEMP_WEAPON_BONUS]))
        helper->doTempWeaponBonus(condition, frames);
}

// Sets the flag that relationshipByRules reads, without changing team. Zero frames clears it
// again, and the timer is told in both cases. Unlike defect, it passes false as the timer's second
// argument.
void Object::setUndetectedDefectorTimed(uint32_t frames)
{
    setPrivateFlag(PRIVATE_UNDETECTED_DEFECTOR, frames != 0);
    if (auto* helper = static_cast<ObjectDefectionHelper*>(m_helpers[HELPER_DEFECTION]))
        helper->startDefectionTimer(frames, false);
}

// Works out a row from 0 to 4 for each weapon slot and changes the model only where the row
// differs from the stored one. Slots other than the current one get row 0 whatever their weapon is
// doing.
void Object::updateWeaponStatusRows()
{
    const int32_t currentSlot = m_weaponSet.getCurrentSlot();
    const uint32_t now = currentFrame();
    for (int32_t slot = 0; slot < WEAPONSLOT_COUNT; ++slot) {
        Weapon* weapon = m_weaponSet.weaponInSlot(slot);
        if (weapon == nullptr) {
            m_weaponStatusRows[slot] = 0;
            continue;
        }
        const WeaponStatus status = weapon->getStatus();
        int8_t row = 0;
        // The order matters: a shot on this very frame gives row 1 before the attack status is
        // looked at, so the firing pose shows even if the attack has just ended.
        if (slot != currentSlot)
            row = 0;
        else if (weapon->getLastShotFrame() == now)
            row = 1;
        else if (!testStatus(OBJECT_STATUS_IS_ATTACKING))
            row = 0;
        else {
            // Indexed by the numeric value of WeaponStatus, so the table must follow the order of
            // that enum: BETWEEN gives 2, RELOADING gives 3 and PRE_ATTACK gives 4.
            static constexpr int8_t rowOfStatus[5] = {0, 0, 2, 3,
                                                      4}; // READY, OUT_OF_AMMO, BETWEEN, RELOADING, PRE_ATTACK
            row = status >= 0 && status <= PRE_ATTACK ? rowOfStatus[status] : 0;
            // A ready weapon that is still aiming or firing takes row 2, as between shots, instead
            // of dropping to the idle row in the middle of an attack.
            if (row == 0 && status == READY_TO_FIRE &&
                (testStatus(OBJECT_STATUS_IS_AIMING_WEAPON) || testStatus(OBJECT_STATUS_IS_FIRING_WEAPON)))
                row = 2;
        }
        // Sent before the unchanged-row test below, because ammunition can change while the row
        // stays the same.
        if (m_drawable != nullptr && TheLogicToClient != nullptr) {
            DrawableRequest ammo;
            ammo.kind = DrawableRequest::SET_AMMO_DISPLAY;
            // A reloading clip is shown as empty, whatever count the weapon reports.
            ammo.values[0] = status == RELOADING_CLIP ? 0 : static_cast<int32_t>(weapon->getRemainingAmmo());
            ammo.values[1] = weapon->getTemplate()->getClipSize();
            ammo.values[2] = slot;
            TheLogicToClient->drawableRequest(m_drawable, ammo);
        }
        if (row == m_weaponStatusRows[slot])
            continue;
        m_weaponStatusRows[slot] = row;
        // All of the slot's status conditions are cleared as the new row's are set, so no pose of
        // the previous row remains.
        changeModelConditions(weaponStatusClearSet(slot), WeaponSet::modelConditionsForSlotStatus(slot, row));
        // Fits the animation to the time left: finishing at frame 130 with now at 118 sends 12.
        // The comparison also keeps the unsigned subtraction from wrapping below zero.
        if (row == 4 && weapon->getPreAttackFinishedFrame() > now && m_drawable != nullptr &&
            TheLogicToClient != nullptr) {
            DrawableRequest animation;
            animation.kind = DrawableRequest::SET_ANIMATION_FRAMES;
            animation.values[0] = static_cast<int32_t>(weapon->getPreAttackFinishedFrame() - now);
            TheLogicToClient->drawableRequest(m_drawable, animation);
        }
    }
}

void Object::showCurrentWeaponFiring()
{
    if (m_drawable == nullptr)
        return;
    const int32_t slot = m_weaponSet.getCurrentSlot();
    // Uses row 1, the one updateWeaponStatusRows gives for a shot on the current frame, and
    // applies it at once instead of waiting for that update.
    changeModelConditions(weaponStatusClearSet(slot), WeaponSet::modelConditionsForSlotStatus(slot, 1));
}
