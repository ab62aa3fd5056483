#include "GameEngine/GameLogic/Weapon/WeaponSet.h"

#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/GameLogic/Weapon/WeaponTemplate.h"
#include "GameEngine/Settings/Xfer.h"

#include <strings.h>

namespace {

// A bit set saved by the names of its bits: version 1, the count of set bits, the names. A CRC
// transfer takes the raw value.
void xferNamedBits(Xfer& xfer, uint64_t& bits, const char* const* names, int count)
{
    if (xfer.mode() == XFER_MODE_CRC) {
        int64_t raw = static_cast<int64_t>(bits);
        xfer.xferInt64(raw);
        bits = static_cast<uint64_t>(raw);
        return;
    }
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    if (xfer.mode() == XFER_MODE_SAVE) {
        int32_t setBits = 0;
        for (int bit = 0; bit < count; ++bit)
            setBits += (bits >> bit) & 1u ? 1 : 0;
        xfer.xferInt(setBits);
        for (int bit = 0; bit < count; ++bit) {
            if ((bits >> bit) & 1u) {
                AsciiString name(names[bit]);
                xfer.xferAsciiString(name);
            }
        }
    } else if (xfer.mode() == XFER_MODE_LOAD) {
        int32_t setBits = 0;
        xfer.xferInt(setBits);
        if (setBits < 0 || setBits > count)
            throw XFER_STATUS_BAD_VALUE;
        bits = 0;
        for (int32_t index = 0; index < setBits; ++index) {
            AsciiString name;
            xfer.xferAsciiString(name);
            int found = -1;
            for (int bit = 0; bit < count && found < 0; ++bit) {
                if (strcasecmp(names[bit], name.str()) == 0)
                    found = bit;
            }
            if (found < 0)
                throw XFER_STATUS_UNKNOWN_NAME;
            bits |= uint64_t{1} << found;
        }
    } else {
        throw XFER_STATUS_BAD_MODE;
    }
}

} // namespace

WeaponSet::~WeaponSet()
{
    freeWeapons();
}

void WeaponSet::freeWeapons()
{
    for (Weapon*& weapon : m_weapons) {
        delete weapon;
        weapon = nullptr;
    }
}

void WeaponSet::updateWeaponSet(const Object* object)
{
    const ThingTemplate* type = object != nullptr ? object->getTemplate() : nullptr;
    if (type == nullptr)
        return;
    const WeaponTemplateSet* chosen = type->findWeaponTemplateSet(object->getWeaponSetFlags());
    if (chosen == nullptr || chosen == m_currentSet)
        return;
    if (!chosen->isWeaponLockSharedAcrossSets()) {
        releaseWeaponLock(LOCKED_PERMANENTLY);
        m_currentSlot = PRIMARY_WEAPON;
    }
    m_filledSlots = 0;
    m_totalAntiMask = 0;
    m_damageTypes = 0;
    m_hasPitchLimit = false;
    m_hasDamageWeapon = false;
    for (int slot = WEAPONSLOT_COUNT - 1; slot >= 0; --slot) {
        delete m_weapons[slot];
        m_weapons[slot] = nullptr;
        const WeaponTemplate* weapon = chosen->getNth(static_cast<WeaponSlotType>(slot));
        if (weapon == nullptr)
            continue;
        if (weapon->getDamageType() < 0 || weapon->getDamageType() >= DAMAGE_TYPE_COUNT)
            throw ERROR_BUG;
        m_weapons[slot] = new Weapon(weapon, slot);
        m_weapons[slot]->loadAmmoNow(object);
        m_filledSlots |= 1u << slot;
        m_totalAntiMask |= weapon->getAntiMask();
        m_damageTypes |= uint64_t{1} << weapon->getDamageType();
        if (m_weapons[slot]->isPitchLimited())
            m_hasPitchLimit = true;
        if (m_weapons[slot]->isDamageWeapon())
            m_hasDamageWeapon = true;
    }
    m_currentSet = chosen;
}

Weapon* WeaponSet::weaponInSlot(int32_t slot) const
{
    return slot >= 0 && slot < WEAPONSLOT_COUNT ? m_weapons[slot] : nullptr;
}

bool WeaponSet::lockWeaponSlot(int32_t slot, WeaponLockType lock)
{
    // The slot may come from a peer's order: anything outside the three slots is refused.
    if (lock == NOT_LOCKED || slot < 0 || slot >= WEAPONSLOT_COUNT || m_weapons[slot] == nullptr)
        return false;
    if (lock == LOCKED_PERMANENTLY || m_lock != LOCKED_PERMANENTLY) {
        m_lock = lock;
        m_currentSlot = slot;
    }
    return true;
}

WeaponLockType WeaponSet::releaseWeaponLock(WeaponLockType lock)
{
    const WeaponLockType previous = m_lock;
    if (lock == LOCKED_PERMANENTLY || (lock == LOCKED_TEMPORARILY && m_lock == LOCKED_TEMPORARILY))
        m_lock = NOT_LOCKED;
    return previous;
}

void WeaponSet::reloadAllAmmo(const Object* object, bool now)
{
    for (Weapon* weapon : m_weapons) {
        if (weapon == nullptr)
            continue;
        if (now)
            weapon->loadAmmoNow(object);
        else
            weapon->reloadAmmo(object);
    }
}

void WeaponSet::onWeaponBonusChange(const Object* object)
{
    for (Weapon* weapon : m_weapons) {
        if (weapon != nullptr)
            weapon->onWeaponBonusChange(object);
    }
}

void WeaponSet::clearLeechRangeModeForAllWeapons()
{
    for (Weapon* weapon : m_weapons) {
        if (weapon != nullptr)
            weapon->clearLeechRangeMode();
    }
}

bool WeaponSet::isOutOfAmmo() const
{
    for (Weapon* weapon : m_weapons) {
        if (weapon != nullptr && weapon->getStatus() != OUT_OF_AMMO)
            return false;
    }
    return true;
}

void WeaponSet::setNextShotForAll(uint32_t frame, WeaponStatus status)
{
    for (Weapon* weapon : m_weapons) {
        if (weapon != nullptr)
            weapon->setNextShot(frame, status);
    }
}

const Weapon* WeaponSet::findAmmoPipShowingWeapon() const
{
    for (const Weapon* weapon : m_weapons) {
        if (weapon != nullptr && weapon->getTemplate()->isShowsAmmoPips())
            return weapon;
    }
    return nullptr;
}

const Weapon* WeaponSet::findWaypointFollowingCapableWeapon() const
{
    for (int slot = WEAPONSLOT_COUNT - 1; slot >= 0; --slot) {
        if (m_weapons[slot] != nullptr && m_weapons[slot]->getTemplate()->isCapableOfFollowingWaypoints())
            return m_weapons[slot];
    }
    return nullptr;
}

ModelConditionFlags WeaponSet::modelConditionsForSlotStatus(int32_t slot, int32_t row)
{
    static const char* const rowNames[4] = {"FIRING_", "BETWEEN_FIRING_SHOTS_", "RELOADING_", "PREATTACK_"};
    ModelConditionFlags flags;
    if (row <= 0 || row > 4 || slot < 0 || slot >= WEAPONSLOT_COUNT)
        return flags;
    const char letter[2] = {static_cast<char>('A' + slot), '\0'};
    const std::string condition = std::string(rowNames[row - 1]) + letter;
    const std::string using_ = std::string("USING_WEAPON_") + letter;
    flags.set(ModelConditionFlags::bitOf(condition.c_str()));
    flags.set(ModelConditionFlags::bitOf(using_.c_str()));
    return flags;
}

void WeaponSet::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);

    AsciiString typeName;
    uint64_t conditions = 0;
    if (m_currentSet != nullptr) {
        if (m_currentSet->getOwner() == nullptr)
            throw ERROR_BAD_INI;
        typeName = m_currentSet->getOwner()->getName();
        conditions = m_currentSet->getConditions();
    }
    xfer.xferAsciiString(typeName);
    xferNamedBits(xfer, conditions, WeaponSetFlagNames, WEAPONSET_COUNT);
    if (xfer.mode() == XFER_MODE_LOAD) {
        m_currentSet = nullptr;
        if (!typeName.isEmpty()) {
            const ThingTemplate* type = TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(typeName) : nullptr;
            if (type == nullptr)
                throw ERROR_BAD_INI;
            m_currentSet = type->findWeaponTemplateSet(static_cast<WeaponSetFlags>(conditions));
            if (m_currentSet == nullptr)
                throw ERROR_BAD_INI;
        }
    }

    for (int slot = 0; slot < WEAPONSLOT_COUNT; ++slot) {
        bool present = m_weapons[slot] != nullptr;
        xfer.xferBool(present);
        if (!present)
            continue;
        if (xfer.mode() == XFER_MODE_LOAD && m_weapons[slot] == nullptr) {
            // A weapon in a slot needs the set it came from.
            if (m_currentSet == nullptr)
                throw XFER_STATUS_BAD_VALUE;
            const WeaponTemplate* weapon = m_currentSet->getNth(static_cast<WeaponSlotType>(slot));
            if (weapon == nullptr)
                weapon = m_currentSet->getNth(PRIMARY_WEAPON);
            m_weapons[slot] = TheWeaponStore != nullptr ? TheWeaponStore->createWeapon(weapon, slot) : new Weapon(weapon, slot);
        }
        xfer.xferSnapshot(m_weapons[slot]);
    }

    int32_t currentSlot = m_currentSlot;
    int32_t lock = m_lock;
    xfer.xferInt(currentSlot);
    xfer.xferInt(lock);
    if (currentSlot < 0 || currentSlot >= WEAPONSLOT_COUNT || lock < NOT_LOCKED || lock > LOCKED_PERMANENTLY)
        throw XFER_STATUS_BAD_VALUE;
    m_currentSlot = currentSlot;
    m_lock = static_cast<WeaponLockType>(lock);
    xfer.xferUnsignedInt(m_filledSlots);
    int32_t anti = static_cast<int32_t>(m_totalAntiMask);
    xfer.xferInt(anti);
    m_totalAntiMask = static_cast<uint32_t>(anti);
    xfer.xferBool(m_hasPitchLimit);
    xfer.xferBool(m_hasDamageWeapon);
    if (xfer.mode() == XFER_MODE_LOAD && m_currentSet == nullptr && m_filledSlots != 0)
        throw XFER_STATUS_BAD_VALUE;
    xferNamedBits(xfer, m_damageTypes, DamageTypeNames, DAMAGE_TYPE_COUNT);
}
