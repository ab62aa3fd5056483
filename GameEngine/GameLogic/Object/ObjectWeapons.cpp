// The object's weapon operations: queries over its weapon set, firing the current weapon, the
// firing display and countermeasures.

#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectHelper.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/Weapon/Weapon.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"

#include <stdexcept>

// The slot is written only when the set holds a weapon, so after a null result the caller's
// variable still has its old value.
Weapon* Object::getCurrentWeapon(int32_t* slot) const
{
    if (!m_weaponSet.hasAnyWeapon())
        return nullptr;
    if (slot != nullptr)
        *slot = m_weaponSet.getCurrentSlot();
    return m_weaponSet.getCurrentWeapon();
}

bool Object::canDealDamageType(int32_t damageType) const
{
    // Checked before the shift below, because shifting by a negative count or by the mask's full
    // width or more is undefined. For damage type 3 the mask moves right by three places and bit 0
    // then answers.
    if (damageType < 0 || damageType >= DAMAGE_TYPE_COUNT)
        throw std::out_of_range("canDealDamageType: no such damage type");
    return (m_weaponSet.getDamageTypes() >> damageType) & 1u;
}

float Object::getLargestWeaponRange() const
{
    // Stays at -1 when no slot holds a weapon, which lets a caller tell an unarmed object from one
    // whose weapon has range 0.
    float largest = -1.0f;
    for (int32_t slot = 0; slot < WEAPONSLOT_COUNT; ++slot)
        if (const Weapon* weapon = m_weaponSet.weaponInSlot(slot)) {
            const float range = weapon->getAttackRange(this);
            if (range > largest)
                largest = range;
        }
    return largest;
}

uint32_t Object::getLastShotFiredFrame() const
{
    // Remains 0 when there is no weapon or none reports a later frame.
    uint32_t latest = 0;
    for (int32_t slot = 0; slot < WEAPONSLOT_COUNT; ++slot)
        if (const Weapon* weapon = m_weaponSet.weaponInSlot(slot);
            weapon != nullptr && weapon->getLastShotFrame() > latest)
            latest = weapon->getLastShotFrame();
    return latest;
}

// Both outputs are written only on a true result; on false they are left as the caller passed
// them.
bool Object::getAmmoPipShowingInfo(int32_t& clipSize, int32_t& ammoInClip) const
{
    const Weapon* shown = m_weaponSet.findAmmoPipShowingWeapon();
    if (shown == nullptr)
        return false;
    auto* weapon = const_cast<Weapon*>(shown); // the status read brings the weapon's state up to date
    clipSize = weapon->getTemplate()->getClipSize();
    // The status is asked for before the count, so the count is read from a weapon already brought
    // up to date. While the clip reloads, 0 is shown whatever count the weapon holds.
    ammoInClip = weapon->getStatus() == RELOADING_CLIP ? 0 : static_cast<int32_t>(weapon->getRemainingAmmo());
    return true;
}

void Object::fireCurrentWeapon(Object* victim)
{
    Weapon* weapon = getCurrentWeapon();
    if (victim == nullptr || weapon == nullptr || weapon->getStatus() != READY_TO_FIRE)
        return;
    // A true result means this shot started a reload, and that ends a temporary weapon lock. The
    // lock is kept while the clip still has shots.
    const bool reloading = weapon->fireWeapon(this, victim, nullptr);
    notifyFiringTrackerShotFired(*weapon, victim->getID());
    if (reloading)
        m_weaponSet.releaseWeaponLock(LOCKED_TEMPORARILY);
    setNeutralOverride(false);
}

void Object::fireCurrentWeaponAtPosition(const Coord3D& position)
{
    Weapon* weapon = getCurrentWeapon();
    if (weapon == nullptr || weapon->getStatus() != READY_TO_FIRE)
        return;
    const bool reloading = weapon->fireWeaponAtPosition(this, position, nullptr);
    // A shot at the ground has no victim, so the tracker gets INVALID_ID in place of an object's
    // ID.
    notifyFiringTrackerShotFired(*weapon, INVALID_ID);
    if (reloading)
        m_weaponSet.releaseWeaponLock(LOCKED_TEMPORARILY);
    setNeutralOverride(false);
}

void Object::preFireCurrentWeapon(const Object* victim)
{
    Weapon* weapon = getCurrentWeapon();
    const uint32_t now = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
    // Pre-fire may start one frame ahead of the shot. With the next shot possible at frame 100,
    // frame 98 returns here (99 < 100) and frame 99 goes on.
    if (weapon == nullptr || now + 1 < weapon->getPossibleNextShotFrame())
        return;
    weapon->preFireWeapon(this, victim);
    setNeutralOverride(false);
}

void Object::notifyFiringTrackerShotFired(const Weapon& weapon, ObjectID victim)
{
    // The cast is unchecked, so this helper slot must hold a FiringTracker or null; with null the
    // shot goes unrecorded.
    if (auto* tracker = static_cast<FiringTracker*>(m_helpers[HELPER_FIRING_TRACKER]))
        tracker->shotFired(weapon, victim);
}

void Object::reportMissileForCountermeasures(Object* missile)
{
    // Each module that offers countermeasures hears of the missile, not just the first one found.
    for (BehaviorModule* module : m_modules)
        if (CountermeasuresBehaviorInterface* countermeasures = module->getCountermeasures())
            countermeasures->reportMissileForCountermeasures(missile);
}

ObjectID Object::calculateCountermeasureToDivertTo(const Object& victim) const
{
    if (m_ai == nullptr)
        return INVALID_ID;
    // The victim's countermeasures make the choice, with this object passed in as the one to
    // divert. INVALID_ID means there is nothing to divert to.
    CountermeasuresBehaviorInterface* countermeasures = victim.findCountermeasures();
    return countermeasures != nullptr ? countermeasures->calcCountermeasureToDivertTo(*this) : INVALID_ID;
}

bool Object::hasActiveCountermeasures() const
{
    const CountermeasuresBehaviorInterface* countermeasures = findCountermeasures();
    return countermeasures != nullptr && countermeasures->isActive();
}
