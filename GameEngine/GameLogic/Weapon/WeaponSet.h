#pragma once
// WeaponSet: the weapons an object carries. It is built from the object type's weapon set that
// best matches the object's weapon-set flags and rebuilt when they change; it keeps the slot in
// use, a lock on that choice, and summary masks of its weapons.

#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h"
#include "GameEngine/GameLogic/Weapon/AttackTypes.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/Settings/Snapshot.h"

#include <cstdint>

class Object;

enum WeaponLockType : int32_t { NOT_LOCKED = 0, LOCKED_TEMPORARILY = 1, LOCKED_PERMANENTLY = 2 };

class WeaponSet : public Snapshot {
public:
    WeaponSet() = default;
    ~WeaponSet() override;
    WeaponSet(const WeaponSet&) = delete;
    WeaponSet& operator=(const WeaponSet&) = delete;

    // Chooses the object type's set for the object's weapon-set flags; a different set than the
    // current one replaces every weapon with a fresh one of the new set, reloaded at once.
    void updateWeaponSet(const Object* object);

    // Makes the best weapon against `victim` current: for an order from `source`, usable against
    // the victim's category and pitch, with a damage estimate above 0; a slot preferring the
    // victim's kind wins unless out of ammunition; a ready weapon before one that is not. Without
    // a victim slot 0 becomes current; a locked set keeps its slot. False when no weapon qualified.
    bool chooseBestWeaponForTarget(const Object* object, const Object* victim, WeaponChoiceCriteria criteria,
                                   CommandSourceType source);
    // Whether `source` can attack `victim` at all: never a dead, masked, unattackable, enclosed or
    // unseen victim, nor a non-enemy unless forced (a player's order may attack a targetable
    // non-ally, and any order a mine that is no ally); then the weapon-use test at its position.
    CanAttackResult getAbleToAttackSpecificObject(AbleToAttackType type, const Object* source, const Object* victim,
                                                  CommandSourceType commandSource, int32_t slot) const;
    // Whether the weapons (or the passengers allowed to fire, or the spawned units) can be used
    // against `victim` or, without one, `position`; `slot` -1 for any slot.
    CanAttackResult getAbleToUseWeaponAgainstTarget(AbleToAttackType type, const Object* source, const Object* victim,
                                                    const Coord3D* position, CommandSourceType commandSource,
                                                    int32_t slot) const;

    Weapon* weaponInSlot(int32_t slot) const
    {
        return slot >= 0 && slot < WEAPONSLOT_COUNT ? m_weapons[slot] : nullptr;
    }
    Weapon* getCurrentWeapon() const { return m_weapons[m_currentSlot]; }
    int32_t getCurrentSlot() const { return m_currentSlot; }
    WeaponLockType getWeaponLock() const { return m_lock; }
    bool isCurrentlyLocked() const { return m_lock != NOT_LOCKED; }
    const WeaponTemplateSet* getCurrentTemplateSet() const { return m_currentSet; }
    uint32_t getFilledSlots() const { return m_filledSlots; }
    uint32_t getTotalAntiMask() const { return m_totalAntiMask; }
    uint64_t getDamageTypes() const { return m_damageTypes; }
    bool hasPitchLimitedWeapon() const { return m_hasPitchLimit; }
    bool hasDamagingWeapon() const { return m_hasDamageWeapon; }
    bool hasAnyWeapon() const { return m_filledSlots != 0; }

    // False for NOT_LOCKED, a slot outside 0..2 or an empty slot. A temporary lock does not replace
    // a permanent one, yet the call reports success.
    bool lockWeaponSlot(int32_t slot, WeaponLockType lock);
    // Clears a permanent lock, or a temporary one with the temporary kind; answers the lock before.
    WeaponLockType releaseWeaponLock(WeaponLockType lock);

    void reloadAllAmmo(const Object* object, bool now);
    void onWeaponBonusChange(const Object* object);
    void clearLeechRangeModeForAllWeapons();
    // Every weapon present is OUT_OF_AMMO (true for an empty set).
    bool isOutOfAmmo() const;
    bool isSharedReloadTime() const { return m_currentSet != nullptr && m_currentSet->isShareWeaponReloadTime(); }
    // Gives every weapon this next-shot frame and status (weapons that share their reload time).
    void setNextShotForAll(uint32_t frame, WeaponStatus status);
    const Weapon* findAmmoPipShowingWeapon() const;
    const Weapon* findWaypointFollowingCapableWeapon() const;

    // The model conditions of `slot` in a status row (0 none, 1 firing, 2 between shots,
    // 3 reloading, 4 pre-attack).
    static ModelConditionFlags modelConditionsForSlotStatus(int32_t slot, int32_t row);

    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    void freeWeapons();

    const WeaponTemplateSet* m_currentSet = nullptr;
    Weapon* m_weapons[WEAPONSLOT_COUNT] = {};
    int32_t m_currentSlot = PRIMARY_WEAPON;
    WeaponLockType m_lock = NOT_LOCKED;
    uint32_t m_filledSlots = 0;
    uint32_t m_totalAntiMask = 0;
    uint64_t m_damageTypes = 0;
    bool m_hasPitchLimit = false;
    bool m_hasDamageWeapon = false;
};
